// Arbitrary tag values through the whole import: camera recognition, the shot
// computation, the writers and the document checks. The bytes are split at 0xFF
// into the values of the import's tags, in the order of tagkey::ALL; the first byte
// picks the options.
#include "clock.h"
#include "exifimport.h"
#include "fakes.h"
#include "fuzz_checks.h"
#include "papywizard.h"
#include "shot.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

// Either UTF-8 (as exiv2's texts arrive) or raw UTF-16 units, lone surrogates and
// all, so the XML checks see every character a QString can hold.
QString textOf(const uint8_t* p, size_t n, bool raw16)
{
    if (!raw16)
        return QString::fromUtf8(reinterpret_cast<const char*>(p), static_cast<int>(n));
    QString s;
    for (size_t i = 0; i + 1 < n; i += 2)
        s.append(QChar(static_cast<ushort>(p[i] | (p[i + 1] << 8))));
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    TagMap tags;
    size_t key = 0, start = 1;
    for (size_t i = 1; i <= size && key < std::size(tagkey::ALL); ++i) {
        if (i == size || data[i] == 0xFF) {
            tags.insert(QString::fromLatin1(tagkey::ALL[key++]), textOf(data + start, i - start, flags & 0x40));
            start = i + 1;
        }
    }

    FakeFacts facts(QStringLiteral("Linux"), QStringLiteral("/f"));
    MapReader reader;
    RecordingHost host;
    const int images = 1 + (flags & 0x03);
    for (int i = 0; i < images; ++i)
        reader.images.insert(facts.add(QStringLiteral("DJI_%1.JPG").arg(i)),
                             FakeImage{tags, !(flags & 0x10) || i > 0, false, 4000, 3000});
    PlanState s;
    s.PLATFORM = QStringLiteral("Linux");
    s.AEB = flags & 0x04;
    static const FixedClock clock(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    const ImportOutcome outcome = runImport(s, facts.folder(), host, reader, facts, clock);

    checkShots(s.plan.shots);
    checkPosition(s.GPS_POSITION);
    if (outcome == ImportOutcome::Succeeded) {
        checkDocument(s.XMLTEXT);
        checkEntries(s.XMLTEXT);
    }

    // The gimbal cameras and the OSMO take other paths through the computation.
    for (const char* code : {"HAS", "OSM"}) {
        const ShotValues shot = computeShot(tags, QString::fromLatin1(code));
        checkPosition(shot.GPS_POSITION);
        checkPoints({shot.point});
        if (!(std::fabs(shot.roll) <= kMaxAngle))
            fuzzFail("roll not held", QString::number(shot.roll));
        const QString entryLine = importedEntry(shot.yaw, shot.pitch, 1, false, QString());
        checkEntries(entryLine);
    }
    return 0;
}
