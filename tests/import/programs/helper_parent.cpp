// Starts a metadata helper (the program and arguments it is given) and then waits to
// be killed, so a test can see whether the helper outlives the program that started it.
#include "metadata_process.h"

#include <QCoreApplication>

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

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fputs("usage: helper_parent PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    const NoImages none;
    const ProcessMetadataReader reader(arguments.at(1), arguments.mid(2), none);
    std::puts("started");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
