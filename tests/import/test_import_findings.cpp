// What the import finds beside its document: images read without angles (no DJI
// block, XMP that exiv2 cannot decode), entries it leaves out, and several camera
// models in one folder. Each is data in PlanState::importFindings and one warning box.
#include "dji_fixture.h"
#include "exifimport.h"
#include "fakes.h"
#include "metadata_process.h"
#include "papywizard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TagMap djiTags(const char* model, const char* gimbalYaw, const char* gimbalPitch, const char* flightYaw)
{
    return TagMap{{QLatin1String(tagkey::MODEL), QLatin1String(model)},
        {QLatin1String(tagkey::DATE_TIME), QStringLiteral("2024:05:01 10:00:00")},
        {QLatin1String(tagkey::DJI_FIRST.gimbalYaw), QLatin1String(gimbalYaw)},
        {QLatin1String(tagkey::DJI_FIRST.gimbalPitch), QLatin1String(gimbalPitch)},
        {QLatin1String(tagkey::DJI_FIRST.flightYaw), QLatin1String(flightYaw)}};
}

// EXIF only: a phone picture named like a DJI one, or an edited copy without its XMP.
TagMap exifOnly(const char* model)
{
    return TagMap{{QLatin1String(tagkey::MODEL), QLatin1String(model)},
        {QLatin1String(tagkey::DATE_TIME), QStringLiteral("2024:05:01 10:00:00")}};
}

const Box* findingsBox(const RecordingHost& host)
{
    for (const Box& box : host.boxes)
        if (box.title == QLatin1String(findingtext::TITLE))
            return &box;
    return nullptr;
}

// A picture without any DJI angles stands at the documented 0/0, and is named as
// read without them; a DJI block whose angles are 0 is no such image.
TEST(ImportFindings, ImagesWithoutDjiAnglesAreListedAsReadWithoutThem)
{
    FakeFolder f;
    f.add(QStringLiteral("DJI_0001.JPG"), FakeImage{djiTags("FC220", "+10.0", "-20.0", "+30.0")});
    f.add(QStringLiteral("DJI_0002.JPG"), FakeImage{exifOnly("FC220")});
    f.add(QStringLiteral("DJI_0003.JPG"), FakeImage{djiTags("FC220", "0", "0", "0")});
    PlanState s;
    ASSERT_EQ(f.run(s), ImportOutcome::Succeeded);

    EXPECT_EQ(s.importFindings.withoutAngles,
        (QVector<NamedReason>{{QStringLiteral("DJI_0002.JPG"), QStringLiteral("no DJI gimbal angles")}}));
    ASSERT_EQ(s.plan.shots.size(), 3);
    EXPECT_EQ(s.plan.shots[1].noAngles, QStringLiteral("no DJI gimbal angles"));
    EXPECT_EQ(s.plan.shots[1].yaw, 0.0);
    EXPECT_EQ(s.plan.shots[1].pitch, 0.0);
    EXPECT_TRUE(s.plan.shots[2].noAngles.isEmpty());
    EXPECT_TRUE(s.XMLTEXT.contains(importedEntry(0, 0, 2, false, QStringLiteral("2024:05:01 10:00:00"))));

    const Box* box = findingsBox(f.host);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->kind, QStringLiteral("warning"));
    EXPECT_EQ(box->text.toStdString(),
        "Read without angles, placed at yaw 0 pitch 0: DJI_0002.JPG (no DJI gimbal angles).");
    EXPECT_EQ(f.host.events.last(), QStringLiteral("status"));

    // A folder with nothing to say shows no box, and an import forgets what the last found.
    FakeFolder plain(QStringLiteral("/flights/f2"));
    plain.add(QStringLiteral("DJI_0001.JPG"), FakeImage{djiTags("FC220", "+1", "-2", "+3")});
    plain.add(QStringLiteral("DJI_0002.JPG"), FakeImage{djiTags("FC220", "+4", "-5", "+6")});
    ASSERT_EQ(plain.run(s), ImportOutcome::Succeeded);
    EXPECT_TRUE(plain.host.boxes.isEmpty());
    EXPECT_TRUE(s.importFindings.nothingToSay());
    EXPECT_TRUE(s.importFindings.withoutAngles.isEmpty());
}

// An XMP packet that is no XML (stands for one exiv2 gives up on): exiv2's reason
// reaches the import, also through a helper process.
QByteArray withXmpPacket(const QByteArray& jpeg, const QByteArray& packet)
{
    const QByteArray id("http://ns.adobe.com/xap/1.0/\0", 29);
    const int length = 2 + id.size() + packet.size();
    QByteArray segment("\xff\xe1", 2);
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(id).append(packet);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

const QByteArray kBrokenXmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                              "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                              "rdf:about=\"\" xmlns:drone-dji=\"http://www.dji.com/drone-dji/1.0/\" "
                              "drone-dji:GimbalYawDegree=\"+10.0\"></rdf:RDF></x:xmpmeta>";

// A TIFF (as a DNG is) whose only tag is an XMP packet, which TIFF lets be of any size.
QByteArray tiffWithXmp(const QByteArray& packet)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const auto u16 = [&](quint16 v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            tiff.append(char((v >> (8 * i)) & 0xff));
    };
    u16(1);    // one entry
    u16(700);  // XMLPacket
    u16(1);    // BYTE
    u32(static_cast<quint32>(packet.size()));
    u32(8 + 2 + 12 + 4);
    u32(0);  // no further directory
    return tiff + packet;
}

// 200,000 nested elements: the XMP toolkit refuses them, the EXIF is still read.
TEST(ImportFindings, DeeplyNestedXmpIsReadWithoutAngles)
{
    QTemporaryDir dir;
    const int depth = 200000;
    const QByteArray packet = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                              "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                              "rdf:about=\"\" xmlns:a=\"a/\"><a:b>"
        + QByteArray("<a:c>").repeated(depth) + "x" + QByteArray("</a:c>").repeated(depth)
        + "</a:b></rdf:Description></rdf:RDF></x:xmpmeta>";
    const QString file = dir.filePath(QStringLiteral("DJI_0001.DNG"));
    ASSERT_TRUE(fixture::writeFile(file, tiffWithXmp(packet)));
    const ImageMetadata image = Exiv2MetadataReader().read(file);
    ASSERT_TRUE(image.readable) << image.error.toStdString();
    EXPECT_TRUE(image.xmpError.startsWith(QStringLiteral("XMP Toolkit error 201"))) << image.xmpError.toStdString();
}

TEST(ImportFindings, XmpExiv2CannotDecodeGivesItsReason)
{
    QTemporaryDir dir;
    const QByteArray jpeg = fixture::tagged(fixture::jpegBytes(32, 24),
        {{QStringLiteral("Exif.Image.Model"), QStringLiteral("FC220")},
            {QStringLiteral("Exif.Image.DateTime"), QStringLiteral("2024:05:01 10:00:00")}});
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("DJI_0001.JPG")), withXmpPacket(jpeg, kBrokenXmp)));
    ASSERT_TRUE(fixture::writeDjiJpeg(dir.filePath(QStringLiteral("DJI_0002.JPG")),
        fixture::djiShot(QStringLiteral("FC220"), QStringLiteral("2024:05:01 10:00:05"), QStringLiteral("+1"),
            QStringLiteral("-2"), QStringLiteral("+3"), QStringLiteral("0"), QStringLiteral("+5"))));

    const Exiv2MetadataReader exiv2;
    const ImageMetadata broken = exiv2.read(dir.filePath(QStringLiteral("DJI_0001.JPG")));
    ASSERT_TRUE(broken.readable) << broken.error.toStdString();
    EXPECT_EQ(broken.tags.value(QLatin1String(tagkey::MODEL)), QStringLiteral("FC220")) << "the EXIF still counts";
    EXPECT_TRUE(broken.xmpError.startsWith(QStringLiteral("XMP Toolkit error 201"))) << broken.xmpError.toStdString();
    EXPECT_TRUE(exiv2.read(dir.filePath(QStringLiteral("DJI_0002.JPG"))).xmpError.isEmpty());

    const SystemFileFacts facts(QStringLiteral("Linux"));
    const FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    PlanState s;
    RecordingHost host;
    ASSERT_EQ(runImport(s, dir.path(), host, exiv2, facts, clock), ImportOutcome::Succeeded);
    ASSERT_EQ(s.importFindings.withoutAngles.size(), 1);
    EXPECT_EQ(s.importFindings.withoutAngles[0].name, QStringLiteral("DJI_0001.JPG"));
    EXPECT_EQ(s.importFindings.withoutAngles[0].reason, QStringLiteral("its XMP could not be read: ") + broken.xmpError);
    EXPECT_TRUE(s.XMLTEXT.contains(importedEntry(0, 0, 1, false, QStringLiteral("2024:05:01 10:00:00"))));
    const Box* box = findingsBox(host);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text.contains(QStringLiteral("DJI_0001.JPG (its XMP could not be read: XMP Toolkit error 201")))
        << box->text.toStdString();

#ifdef ZORVANE_TEST_HELPERS
    const ProcessMetadataReader helper(QStringLiteral(ZORVANE_TEST_HELPERS), {QStringLiteral("exiv2")}, MapReader());
    EXPECT_EQ(helper.read(dir.filePath(QStringLiteral("DJI_0001.JPG"))).xmpError, broken.xmpError);
#endif
}

// Entries named like images that are not read are named, with the reason.
TEST(ImportFindings, EntriesLeftOutAreNamed)
{
    QTemporaryDir dir;
    const auto at = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
    FakeFolder f(dir.path());
    const SystemFileFacts facts(QStringLiteral("Linux"));
    for (const char* name : {"DJI_0001.JPG", "DJI_0004.JPG"}) {
        ASSERT_TRUE(fixture::writeFile(at(name), "image"));
        f.reader.images.insert(at(name), FakeImage{djiTags("FC220", "+1", "-2", "+3")});
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("DJI_0002.JPG")).constData(), 0600), 0);
    ASSERT_EQ(::symlink("gone.jpg", QFile::encodeName(at("DJI_0003.JPG")).constData()), 0);
    PlanState s;
    ASSERT_EQ(runImport(s, dir.path(), f.host, f.reader, facts, f.clock), ImportOutcome::Succeeded);
    EXPECT_EQ(s.importFindings.leftOut,
        (QVector<NamedReason>{{QStringLiteral("DJI_0002.JPG"), QStringLiteral("not a regular file")},
            {QStringLiteral("DJI_0003.JPG"), QStringLiteral("not found: a link to nothing, or removed")}}));
    EXPECT_EQ(f.reader.calls, (QStringList{QStringLiteral("read ") + at("DJI_0001.JPG"),
                                  QStringLiteral("read ") + at("DJI_0004.JPG")}));
    const Box* box = findingsBox(f.host);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text.toStdString(),
        "Left out, not read: DJI_0002.JPG (not a regular file) and DJI_0003.JPG (not found: a link to nothing, or "
        "removed).");
}

// A refused folder names its images that are not on this device: ten, then a count.
TEST(ImportFindings, ARefusedFolderNamesTenImagesAndCountsTheRest)
{
    FakeFolder f;
    QStringList empty;
    for (int i = 1; i <= 13; ++i) {
        empty << QStringLiteral("DJI_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        f.add(empty.back(), FakeImage{}, FakeEntry{true, 0, 0});
    }
    PlanState s;
    ASSERT_EQ(f.run(s), ImportOutcome::Refused);
    EXPECT_EQ(s.importFindings.cloudImages, empty);
    ASSERT_EQ(f.host.boxes.size(), 1);
    EXPECT_TRUE(f.host.boxes[0].text.endsWith(
        QStringLiteral("Not on this device:\n") + QStringList(empty.mid(0, 10)).join(QLatin1Char('\n'))
        + QStringLiteral("\nand 3 more")))
        << f.host.boxes[0].text.toStdString();
    EXPECT_TRUE(f.reader.calls.isEmpty());
}

// Two cameras in one folder: both named, each with its number of images read.
TEST(ImportFindings, SeveralCameraModelsAreCounted)
{
    FakeFolder f;
    for (int i = 1; i <= 5; ++i)
        f.add(QStringLiteral("DJI_%1.JPG").arg(i),
            FakeImage{djiTags(i == 2 || i == 5 ? "L1D-20c" : "FC220", "+1", "-2", "+3")});
    FakeImage unreadable{djiTags("FC6310", "+1", "-2", "+3")};
    unreadable.readable = false;
    f.add(QStringLiteral("DJI_6.JPG"), unreadable);
    // Padding NULs do not make a model of their own.
    f.add(QStringLiteral("DJI_7.JPG"), FakeImage{djiTags("L1D-20c\0\0", "+1", "-2", "+3")});
    f.reader.images[f.facts.folder() + QStringLiteral("/DJI_7.JPG")].tags[QLatin1String(tagkey::MODEL)] =
        QStringLiteral("L1D-20c") + QChar(0) + QChar(0);
    PlanState s;
    ASSERT_EQ(f.run(s), ImportOutcome::Succeeded);
    EXPECT_EQ(s.importFindings.models,
        (QVector<ModelCount>{{QStringLiteral("FC220"), 3}, {QStringLiteral("L1D-20c"), 3}}));
    const Box* box = findingsBox(f.host);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text.toStdString(),
        "2 camera models in one folder: FC220 (3 images) and L1D-20c (3 images); the document describes them with "
        "one lens.");
}

}  // namespace
