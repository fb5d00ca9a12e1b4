// The texts of what an import found beside its document, and how the coverage view
// names images read without angles.
#include "coverage.h"
#include "import_findings.h"

#include <gtest/gtest.h>

namespace {

// Numbering starts at 1, so the last name carries the count: names(3) ends in DJI_3.JPG, and
// names(0) is an empty list.
QStringList names(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("DJI_%1.JPG").arg(i);
    return out;
}

// The rows sit on both sides of the limit of ten names. With 10 files the "and" comes before the
// last name; with 11 it moves to the count of the rest, and 250 files leave 250 - 10 = 240 more.
TEST(ImportFindingTexts, NameTenFilesThenCountTheRest)
{
    const struct {
        int count;
        const char* text;
    } cases[] = {
        {0, ""},
        {1, "DJI_1.JPG"},
        {2, "DJI_1.JPG and DJI_2.JPG"},
        {10, "DJI_1.JPG, DJI_2.JPG, DJI_3.JPG, DJI_4.JPG, DJI_5.JPG, DJI_6.JPG, DJI_7.JPG, DJI_8.JPG, DJI_9.JPG and "
             "DJI_10.JPG"},
        {11, "DJI_1.JPG, DJI_2.JPG, DJI_3.JPG, DJI_4.JPG, DJI_5.JPG, DJI_6.JPG, DJI_7.JPG, DJI_8.JPG, DJI_9.JPG, "
             "DJI_10.JPG and 1 more"},
        {250, "DJI_1.JPG, DJI_2.JPG, DJI_3.JPG, DJI_4.JPG, DJI_5.JPG, DJI_6.JPG, DJI_7.JPG, DJI_8.JPG, DJI_9.JPG, "
              "DJI_10.JPG and 240 more"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findingtext::namedFiles(names(c.count)).toStdString(), c.text) << c.count;
}

TEST(ImportFindingTexts, OneLinePerKindFoundAndOneBoxForAll)
{
    ImportFindings f;
    EXPECT_TRUE(f.nothingToSay());
    EXPECT_TRUE(findingtext::lines(f).isEmpty());
    f.models = {{QStringLiteral("FC220"), 4}};
    EXPECT_TRUE(f.nothingToSay()) << "one model is no finding";
    EXPECT_TRUE(findingtext::lines(f).isEmpty());

    // A second entry turns the models into a finding, even though its name is empty. It is printed
    // as "no model", and its count of 1 checks the singular "1 image" beside "4 images".
    f.models.append({QString(), 1});
    f.withoutAngles = {{QStringLiteral("DJI_0002.JPG"), QStringLiteral("no DJI gimbal angles")}};
    f.leftOut = {{QStringLiteral("DJI_0500.JPG"), QStringLiteral("not a regular file")}};
    EXPECT_FALSE(f.nothingToSay());
    const QStringList lines = findingtext::lines(f);
    // This must stop the test on a wrong size, because the checks below index lines[0] to
    // lines[2]. Their order is fixed by the texts, not by the order in which the fields were
    // filled above.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].toStdString(), "Left out, not read: DJI_0500.JPG (not a regular file)");
    EXPECT_EQ(lines[1].toStdString(), "Read without angles, placed at yaw 0 pitch 0: DJI_0002.JPG (no DJI gimbal angles)");
    EXPECT_EQ(lines[2].toStdString(),
        "2 camera models in one folder: FC220 (4 images) and no model (1 image); the document describes them with "
        "one lens");
    // The lines carry no closing full stop of their own; the box adds one after each and a blank
    // line between them.
    EXPECT_EQ(findingtext::boxText(f), lines.join(QStringLiteral(".\n\n")) + QLatin1Char('.'));
}

// An empty noAngles stands for an image whose angles were read, so yaw 0 and pitch 0 then count as
// reported values.
Shot imported(const char* file, double yaw, double pitch, const char* noAngles = "")
{
    Shot s;
    s.pictures = {Picture{1, 1}};
    s.yaw = yaw;
    s.pitch = pitch;
    s.file = QLatin1String(file);
    s.noAngles = QLatin1String(noAngles);
    return s;
}

// Isolated warnings are dropped so that the exact lists and counts below depend only on the angle
// warnings.
QStringList warningTexts(const Plan& plan)
{
    const Coverage c = computeCoverage(plan);
    QStringList out;
    for (const ImportWarning& w : importWarnings(plan, c))
        if (w.kind != ImportWarningKind::Isolated)
            out << importWarningText(w, plan, c);
    return out;
}

// Images that carry no angles are named with the import's reason, and are no sign of
// the firmware fault that writes 0 for every angle.
TEST(ImportFindingTexts, TheCoverageViewNamesImagesReadWithoutAngles)
{
    const Lens lens{84.0, 63.0, 4000, 3000};
    // Images 1 and 3 report zeros without a reason, which is enough for the firmware warning;
    // image 2 is named separately.
    const Plan mixed{lens,
        {imported("/f/DJI_0001.JPG", 0, 0), imported("/f/DJI_0002.JPG", 0, 0, "no DJI gimbal angles"),
            imported("/f/DJI_0003.JPG", 0, 0)}};
    EXPECT_EQ(warningTexts(mixed),
        (QStringList{QStringLiteral("All images report yaw 0 and pitch 0: the aircraft wrote no gimbal angles (a "
                                    "known firmware fault)"),
            QStringLiteral("DJI_0002.JPG: read without angles (no DJI gimbal angles), placed at yaw 0 pitch 0")}));

    // Image 1 at yaw 30, pitch -10 rules out the firmware warning, so the zeros of image 3 get a
    // warning of their own.
    const Plan phone{lens,
        {imported("/f/DJI_0001.JPG", 30, -10), imported("/f/DJI_0002.JPG", 0, 0, "no DJI gimbal angles"),
            imported("/f/DJI_0003.JPG", 0, 0)}};
    EXPECT_EQ(warningTexts(phone),
        (QStringList{
            QStringLiteral("DJI_0002.JPG: read without angles (no DJI gimbal angles), placed at yaw 0 pitch 0"),
            QStringLiteral("DJI_0003.JPG: no usable angles, yaw and pitch read as 0")}));

    // With a reason on both images, no reported zeros remain to point to the firmware, leaving one
    // warning per image.
    const Plan none{lens,
        {imported("/f/DJI_0001.JPG", 0, 0, "no DJI gimbal angles"), imported("/f/DJI_0002.JPG", 0, 0, "no DJI gimbal angles")}};
    EXPECT_EQ(warningTexts(none).size(), 2);
    EXPECT_FALSE(warningTexts(none).join(QLatin1Char('\n')).contains(QLatin1String("firmware")));
}

}  // namespace
