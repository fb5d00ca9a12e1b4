// Names proposed for the documents beside a plan's own: short, without spaces or
// signs, after the plan or the folder, while the plan's own documents keep theirs.
#include "document_names.h"
#include "generators.h"
#include "plan_setup.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(DocumentNames, ShortNamesAfterThePlanOrTheFolder)
{
    const FixedClock clock(plantest::fixedMoment());
    PlanState s = plantest::makeState(plantest::Settings{});
    // The columns and rows as the window's read-out takes them from its sliders.
    s.COLUMNS = 8;
    s.ROWS = 4;
    shootColumnWise(s, clock, s.COLUMNS, s.ROWS);
    const QString planXml = s.XMLFILE;
    ASSERT_TRUE(planXml.contains(QStringLiteral(" FOH="))) << "the plan's own name stays the long one";
    const QString folder = QFileInfo(planXml).path();

    struct Case {
        const char* name;
        QString imported;
        const char* expected;  // the file name in the plan's folder
    };
    const Case cases[] = {
        {"a plan", QString(), "MAV-8x4-extra.csv"},
        {"an imported pano folder", QStringLiteral("/media/card/DCIM/PANORAMA/100_0001"), "100_0001-extra.csv"},
        {"a folder named with spaces and signs", QStringLiteral("/home/u/my flight=2 (west)"), "my-flight-2-west-extra.csv"},
        {"a folder of signs only", QStringLiteral("/home/u/==="), "zorvane-extra.csv"},
        {"a folder starting with a dot", QStringLiteral("/home/u/.hidden pano"), "hidden-pano-extra.csv"},
        {"a folder in another script", QStringLiteral("/home/u/Полёт 1"), "Полёт-1-extra.csv"},
    };
    for (const Case& c : cases) {
        const QString path = newDocumentPath(s, c.imported, QStringLiteral("/start"), QStringLiteral("-extra.csv"));
        EXPECT_EQ(path.toStdString(), (folder + QLatin1Char('/') + QString::fromUtf8(c.expected)).toStdString()) << c.name;
        EXPECT_FALSE(QFileInfo(path).fileName().contains(QLatin1Char(' '))) << c.name;
        EXPECT_FALSE(QFileInfo(path).fileName().contains(QLatin1Char('='))) << c.name;
    }
    EXPECT_EQ(s.XMLFILE, planXml);

    // Before any plan the start folder holds it.
    PlanState bare;
    EXPECT_EQ(newDocumentPath(bare, QString(), QStringLiteral("/start"), QStringLiteral("-compare.txt")).toStdString(),
              "/start/zorvane-compare.txt");
}

}  // namespace
