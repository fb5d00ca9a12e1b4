// Preloaded into a metadata helper (LD_PRELOAD): the file CUT_UNDER_MAPPING names is
// cut to 0 bytes right after it is mapped, as a card copied again over the folder
// cuts a TIFF under exiv2's mapping. The SIGBUS that follows puts the file's bytes
// back before the helper dies of it, so that the next helper meets the same.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char cutPath[4096];
// The file's bytes before the cut (files this small only: the test's).
char cutBytes[64 * 1024];
ssize_t cutSize = -1;

void putBackAndDie(int signal)
{
    const int fd = cutSize >= 0 ? ::open(cutPath, O_WRONLY | O_TRUNC) : -1;
    if (fd >= 0) {
        (void)!::write(fd, cutBytes, static_cast<size_t>(cutSize));
        ::close(fd);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void cutIfWanted(void* mapped, int fd)
{
    const char* wanted = std::getenv("CUT_UNDER_MAPPING");
    if (mapped == MAP_FAILED || fd < 0 || !wanted)
        return;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, cutPath, sizeof cutPath - 1);
    if (n <= 0)
        return;
    cutPath[n] = '\0';
    struct stat status {};
    if (std::strcmp(cutPath, wanted) != 0 || ::fstat(fd, &status) != 0 ||
        status.st_size > static_cast<off_t>(sizeof cutBytes))
        return;
    cutSize = ::pread(fd, cutBytes, static_cast<size_t>(status.st_size), 0);
    ::signal(SIGBUS, putBackAndDie);
    (void)!::truncate(cutPath, 0);
}

using Mmap = void* (*)(void*, size_t, int, int, int, off_t);

}  // namespace

extern "C" void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset)
{
    static const auto real = reinterpret_cast<Mmap>(::dlsym(RTLD_NEXT, "mmap"));
    void* mapped = real(address, length, protection, flags, fd, offset);
    cutIfWanted(mapped, fd);
    return mapped;
}

extern "C" void* mmap64(void* address, size_t length, int protection, int flags, int fd, off_t offset)
{
    static const auto real = reinterpret_cast<Mmap>(::dlsym(RTLD_NEXT, "mmap64"));
    void* mapped = real(address, length, protection, flags, fd, offset);
    cutIfWanted(mapped, fd);
    return mapped;
}
