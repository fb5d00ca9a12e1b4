// The stitch's own reckoning: how far the metadata was off once the overall rotation
// is taken out, and reading back the projects Hugin's tools write.
#include "orientation_error.h"
#include "pto_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::string str(const QByteArray& s) { return s.toStdString(); }

// A sphere run's positions, the zenith and nadir included, where yaw and roll trade places.
QVector<PtoOrientation> sphereRun()
{
    QVector<PtoOrientation> run;
    for (int pitch : {-60, -30, 0, 30})
        for (int yaw = -180; yaw < 180; yaw += 60)
            run.append({double(yaw), double(pitch), 0.0});
    run.append({0.0, -90.0, 0.0});
    run.append({40.0, 90.0, 0.0});
    return run;
}

}  // namespace

TEST(OrientationError, TheOverallRotationIsTakenOutAndWhatIsLeftIsMeasured)
{
    const QVector<PtoOrientation> truth = sphereRun();
    const struct {
        const char* name;
        double heading;    // added to every yaw
        int moved;         // the one picture off by `offBy` degrees of pitch (-1: none)
        double offBy;
        double median, largest, overall;
    } cases[] = {
        {"the same orientations", 0.0, -1, 0.0, 0.0, 0.0, 0.0},
        {"a heading error alone", 30.0, -1, 0.0, 0.0, 0.0, 30.0},
        {"one picture off", 0.0, 7, 2.0, 0.0, 2.0, 0.0},
        {"one picture off under a heading error", -45.0, 7, 2.0, 0.0, 2.0, 45.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVector<PtoOrientation> metadata = truth;
        for (int i = 0; i < metadata.size(); ++i) {
            // Near the poles the heading turns the roll as much as the yaw: compared
            // as rotations, both forms are the same.
            if (std::abs(metadata[i].pitch) == 90.0)
                metadata[i].roll += metadata[i].pitch > 0 ? -c.heading : c.heading;
            else
                metadata[i].yaw += c.heading;
        }
        if (c.moved >= 0)
            metadata[c.moved].pitch += c.offBy;
        const OrientationError e = orientationError(metadata, truth);
        // One picture of 26 pulls the overall rotation by a 26th of its error.
        EXPECT_NEAR(e.medianDegrees, c.median, 0.2);
        EXPECT_NEAR(e.largestDegrees, c.largest, 0.2);
        EXPECT_NEAR(e.overallDegrees, c.overall, 0.2);
    }
    const OrientationError none = orientationError({}, {});
    EXPECT_EQ(none.largestDegrees, 0.0);
}

TEST(PtoText, OrientationsControlPointsAndSizeAsHuginWritesThem)
{
    const QByteArray pto = "p f2 w3000 h1500 v360 n\"TIFF_m c:LZW\"\n"
                           "i w320 h240 f0 v71.6 r-0.9 p-0.2 y-176.5 TrX0 n\"a y9.jpg\"\n"
                           "i w320 h240 f0 v=0 r=0 p=0 y=0 TrX0 n\"b.jpg\"\n"
                           "i w320 h240 f0 v=0 r1.5e-3 p-35 y12 n\"c.jpg\"\n"
                           "c n0 N1 x1 y2 X3 Y4 t0\nc n1 N2 x1 y2 X3 Y4 t0\n";
    const QVector<PtoOrientation> o = ptoOrientations(pto);
    ASSERT_EQ(o.size(), 3);
    EXPECT_DOUBLE_EQ(o[0].yaw, -176.5);
    EXPECT_DOUBLE_EQ(o[1].yaw, -176.5);  // linked to image 0
    EXPECT_DOUBLE_EQ(o[1].pitch, -0.2);
    EXPECT_DOUBLE_EQ(o[2].roll, 1.5e-3);
    EXPECT_DOUBLE_EQ(o[2].pitch, -35.0);
    EXPECT_EQ(ptoControlPoints(pto), 2);
    EXPECT_EQ(ptoPanoramaSize(pto), QSize(3000, 1500));
}

TEST(PtoText, AProjectMovedToAnotherFolderStillFindsItsImages)
{
    const QByteArray pto = "p f2 w3000 h1500 v360\n"
                           "i w320 h240 f0 y0 n\"../../card/100_0001/DJI 0001.JPG\"\n"
                           "i w320 h240 f0 y0 n../../card/100_0001/it\"s.JPG\n"
                           "i w320 h240 f0 y0 n\"fused_0003.tif\"\n"
                           "c n0 N1 x1 y2 X3 Y4 t0\n";
    const QByteArray moved = ptoRebased(pto, QStringLiteral("/out/.stitch-100_0001-abc"), QStringLiteral("/out"),
        QStringLiteral("/out/.stitch-100_0001-abc"), QStringLiteral("/out/100_0001-fused"));
    EXPECT_EQ(str(moved), "p f2 w3000 h1500 v360\n"
                          "i w320 h240 f0 y0 n\"../card/100_0001/DJI 0001.JPG\"\n"
                          "i w320 h240 f0 y0 n../card/100_0001/it\"s.JPG\n"
                          "i w320 h240 f0 y0 n\"100_0001-fused/fused_0003.tif\"\n"
                          "c n0 N1 x1 y2 X3 Y4 t0\n");
}
