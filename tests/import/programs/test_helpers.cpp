// Programs the import tests start as processes of their own:
//   test_helpers parent PROGRAM [ARGUMENT...]
//     starts PROGRAM as a metadata helper and waits to be killed, so a test can see
//     whether the helper outlives the program that started it;
//   test_helpers exiv2
//     the program's own metadata helper, reading through exiv2;
//   test_helpers serve
//     a metadata helper that answers every path with a readable image whose model is
//     the file's name, and stops (SIGSTOP, as if exiv2 hung) at a name holding "STOP".
#include "metadata_process.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

struct NoImages : MetadataReader {
    ImageMetadata read(const QString&) const override
    {
        ImageMetadata image;
        image.error = QStringLiteral("no images here");
        return image;
    }
};

struct NamedImages : MetadataReader {
    ImageMetadata read(const QString& path) const override
    {
        if (path.contains(QLatin1String("STOP")))
            ::raise(SIGSTOP);
        ImageMetadata image;
        image.readable = true;
        image.tags.insert(QLatin1String(tagkey::MODEL), QFileInfo(path).fileName());
        return image;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("serve"))
        return serveMetadataReads(NamedImages());
    if (arguments.value(1) == QLatin1String("exiv2"))
        return serveMetadataReads(Exiv2MetadataReader());
    if (arguments.value(1) == QLatin1String("parent") && arguments.size() > 2) {
        const NoImages none;
        const ProcessMetadataReader reader(arguments.at(2), arguments.mid(3), none);
        std::puts("started");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    std::fputs("usage: test_helpers parent PROGRAM [ARGUMENT...] | serve | exiv2\n", stderr);
    return 2;
}
