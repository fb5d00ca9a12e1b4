// What the import finds beside its document: images read without angles (no DJI
// block, XMP that exiv2 cannot decode), entries it leaves out, and several camera
// models in one folder. Each is data in PlanState::importFindings and one warning box.
#include "exifimport.h"
#include "fakes.h"
#include "papywizard.h"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(s.XMLTEXT.contains(xml_lineR(0, 0, 2, false, QStringLiteral("2024:05:01 10:00:00"))));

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

}  // namespace
