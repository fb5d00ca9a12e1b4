// Arbitrary bytes as an image file, through exiv2 and the import's code path of
// importedImageEntry: the read, the shot computation and the document they end up in.
#include "clock.h"
#include "exifimport.h"
#include "fuzz_checks.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

class QuietHost : public ImportHost {
public:
    void status(const QString&) override {}
    void information(const QString&, const QString&) override {}
    void warning(const QString&, const QString&) override {}
    void selectCameraRow(int) override {}
    void recomputeLens() override {}
};

struct Folder {
    QTemporaryDir dir;
    QString first = dir.filePath(QStringLiteral("DJI_0001.JPG"));
    QString second = dir.filePath(QStringLiteral("DJI_0002.DNG"));
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One folder for the whole run; the second name is a hard link to the first, so
    // one write gives the import two images with the same bytes.
    static Folder folder;
    {
        QFile f(folder.first);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    static const bool linked = ::link(QFile::encodeName(folder.first).constData(),
                                      QFile::encodeName(folder.second).constData()) == 0;
    if (!linked)
        std::abort();

    static Exiv2MetadataReader reader;
    QuietHost host;
    PlanState s;
    s.PLATFORM = QStringLiteral("Linux");
    static const FixedClock clock(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    static const SystemFileFacts facts(QStringLiteral("Linux"));
    const ImportOutcome outcome = runImport(s, folder.dir.path(), host, reader, facts, clock);
    checkShots(s.plan.shots);
    checkPosition(s.GPS_POSITION);
    if (outcome == ImportOutcome::Succeeded) {
        checkDocument(s.XMLTEXT);
        checkEntries(s.XMLTEXT);
    }

    // The gimbal path of the computation for the same file.
    s.CAMERA = QStringLiteral("OSM");
    const ImageMetadata image = reader.read(folder.first);
    if (image.pixelWidth < 0 || image.pixelHeight < 0)
        fuzzFail("negative picture size", folder.first);
    for (auto it = image.tags.constBegin(); it != image.tags.constEnd(); ++it)
        if (std::find(std::begin(tagkey::ALL), std::end(tagkey::ALL), it.key().toStdString()) == std::end(tagkey::ALL))
            fuzzFail("a tag the import does not use", it.key());
    const QString entry = importedImageEntry(s, folder.first, 1, QString(), true, image, host);
    if (!entry.isEmpty())
        checkEntries(entry);
    return 0;
}
