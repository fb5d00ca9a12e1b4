#include "generators.h"

#include "camera.h"
#include "clock.h"
#include "numbers.h"
#include "papywizard.h"
#include "planstate.h"

#include <algorithm>
#include <cmath>

namespace {

// The Spark's gimbal cannot look up: its rows and nadir shot follow rules of their own.
bool hasDownwardRows(const PlanState& s) { return cameraTraits(s.CAMERA).downwardRows; }
bool isLitchi(const PlanState& s) { return s.GRID_DIRECTION == GridDirection::Litchi; }
bool isOsmo(const PlanState& s) { return s.GIMBAL == Gimbal::Osmo; }

long long truncated(double value) { return num::truncToInt(value); }

// The values both generators derive before they lay out a single shot.
struct Grid {
    double wb = 0;  // horizontal angle of view
    double wh = 0;  // vertical angle of view
    double PH = 0;  // vertical span to cover
    int aho = 0;    // columns
    int ave = 0;    // rows
    double wbc = 0;
    double whc = 0;  // pitch step between rows
    int cut_h_real = 0;
    int cut_v_real = 0;
    double step_tm = 0;  // yaw step between columns
    double start = 0;    // angle from the zenith down to the first row
};

Grid deriveGrid(const PlanState& s, int h, int v)
{
    Grid g;
    g.wb = num::roundTo(optics::angleOfView(s.SENSOR_WIDTH, s.FOCAL), 2);
    g.wh = num::roundTo(optics::angleOfView(s.SENSOR_HEIGHT, s.FOCAL), 2);
    const double PB = 360;
    g.PH = verticalSpan(s, g.wh, SpanUse::Generator);
    g.aho = h;
    g.ave = v + 1;
    g.wbc = optics::stepAngle(PB, g.wb, h - 1);
    g.whc = hasDownwardRows(s) ? 30 : optics::stepAngle(g.PH, g.wh, v);
    g.cut_h_real = static_cast<int>(truncated((1 - g.wbc / g.wb) * 100));
    g.cut_v_real = static_cast<int>(truncated((1 - g.whc / g.wh) * 100));
    g.step_tm = num::roundTo(360.0 / g.aho, 2);
    g.start = isOsmo(s) ? 0 : 90 - s.MAX_TILT;
    return g;
}

// The file names and the CSV title give the 35 mm focal length truncated, unlike the XML.
QString truncatedEquivalentFocal(const PlanState& s) { return num::intText(truncated(s.FOCAL * s.CROP)); }

QString csvTitle(const PlanState& s, const Grid& g, const QString& layoutWords)
{
    return gridDirectionWord(s.GRID_DIRECTION) + layoutWords + s.CAMERA + QStringLiteral(" ") + num::intText(g.aho) + QStringLiteral("x")
        + num::intText(g.ave - 1) + QStringLiteral(" ") + num::intText(truncated(s.OVERLAP)) + QStringLiteral("% ")
        + truncatedEquivalentFocal(s) + QStringLiteral("mm;;;FOH;") + num::decimalText(g.wb) + QStringLiteral(";FOV;")
        + num::decimalText(g.wh) + QStringLiteral(";PIXH;") + num::intText(truncated(360 / g.wb * s.PIXEL_WIDTH))
        + QStringLiteral(";PIXV;") + num::intText(truncated(180 / g.wh * s.PIXEL_HEIGHT)) + QStringLiteral("\nYAW;PITCH\n");
}

QString baseName(const PlanState& s, const Clock& clock, const Grid& g, const QString& layoutWords)
{
    return s.documentsFolder + QStringLiteral("/") + gridDirectionWord(s.GRID_DIRECTION) + layoutWords + s.CAMERA + QStringLiteral(" ")
        + truncatedEquivalentFocal(s) + QStringLiteral("mm ") + num::intText(g.aho) + QStringLiteral("x")
        + num::intText(g.ave - 1) + QStringLiteral(" gimbal=") + gimbalWord(s.GIMBAL) + QStringLiteral(" grid=") + rasterWord(s.RASTER)
        + QStringLiteral(" FOH=") + num::decimalText(g.wh) + QStringLiteral(" nadir=") + num::flagText(s.NADIR)
        + QStringLiteral(" zenith=") + num::intText(s.ZENITH_SHOTS) + fileStampText(clock.now());
}

// Appends each shot to the outputs that describe the plan: the texts and the shot list.
class PlanWriter {
public:
    PlanWriter(PlanState& s, const Clock& clock, double hfov, double vfov) : s_(s), clock_(clock)
    {
        s_.plan = Plan{Lens{hfov, vfov, s.PIXEL_WIDTH, s.PIXEL_HEIGHT}, {}};
    }

    void comment(const char* line) { s_.XMLTEXT += QLatin1String(line); }

    // A shot of the grid itself takes the next id.
    void gridShot(double xmlYaw, double csvYaw, double pitch, ShotPoint point)
    {
        ++counter;
        shot(xmlYaw, csvYaw, pitch, counter, point);
    }

    void shot(double xmlYaw, double csvYaw, double pitch, int id, ShotPoint point)
    {
        // Appending to the texts held keeps a plan linear in its number of shots.
        s_.XMLTEXT += plannedEntries(s_, clock_, xmlYaw, pitch, id);
        s_.CSVTEXT += csvLine(csvYaw, pitch);
        Shot shot;
        shot.pictures = plannedPictures(s_.AEB, id);
        shot.yaw = xmlYaw;
        shot.pitch = pitch;
        shot.roll = s_.ROLL;
        shot.point = point;
        s_.plan.shots.append(shot);
    }

    int counter = 0;

private:
    PlanState& s_;
    const Clock& clock_;
};

ShotPoint point(double x, double y) { return ShotPoint{x, y}; }

// Zenith blocks of the drone: both generators number them alike and differ only in
// where the ring starts and where its CSV yaws start.
void droneZenith(PlanWriter& w, const PlanState& s, double xw, double csvRingStart, double twoZenithCsvYaw)
{
    const double S = s.SCALE;
    const double px = static_cast<double>(truncated(xw * S));
    if (s.ZENITH_INDEX == 1) {
        w.comment(xmlcomment::ZENITH_2);
        ++w.counter;
        w.shot(xw, twoZenithCsvYaw, 90, w.counter, ShotPoint{px, 0.0});
        ++w.counter;
        w.shot(xw + 90, xw + 90, 90, w.counter, ShotPoint{px + 90 * S, 0.0});
    } else if (s.ZENITH_INDEX == 2 || s.ZENITH_INDEX == 3) {
        const bool five = s.ZENITH_INDEX == 2;
        w.comment(five ? xmlcomment::ZENITH_5 : xmlcomment::ZENITH_9);
        const int ring = five ? 4 : 8;
        const double step = five ? 90 : 45;
        const double pitch = five ? 60 : 75;
        ++w.counter;
        for (int i = 0; i < ring; ++i) {
            w.shot(xw + step * i, csvRingStart + step * i, pitch, w.counter,
                   ShotPoint{px + step * i * S, (90 - pitch) * S});
            ++w.counter;
        }
        w.shot(xw, xw, 90, w.counter, ShotPoint{px, 0.0});
    }
}

}  // namespace

QString csvLine(double x, double y)
{
    return num::intText(truncated(x)) + QStringLiteral(";") + num::intText(truncated(y)) + QStringLiteral("\n");
}

void shootColumnWise(PlanState& s, const Clock& clock, int h, int v)
{
    const Grid g = deriveGrid(s, h, v);
    const double S = s.SCALE;
    const bool spark = hasDownwardRows(s);
    const bool osmo = isOsmo(s);
    const bool tarvioLinear = s.GRID_DIRECTION == GridDirection::TarvioLinear;
    PlanWriter w(s, clock, g.wb, g.wh);

    const QString base = baseName(s, clock, g, QStringLiteral(" up down "));
    s.XMLFILE = base + QStringLiteral(".xml");
    s.CSVFILE = base + QStringLiteral(".csv");
    s.SVGFILE = base + QStringLiteral(".svg");

    s.XMLTEXT = xmlheader(s, g.aho, g.ave, g.cut_h_real, g.cut_v_real);
    s.CSVTEXT = csvTitle(s, g, QStringLiteral(" up down "));

    double xw = 0;
    for (int x = 0; x < g.aho; ++x) {
        w.comment(xmlcomment::NEW_ROW);
        const double px = static_cast<double>(truncated(xw * S));
        for (int y = 0; y < g.ave; ++y) {
            double yw = g.start + g.whc * y;
            if (osmo) {
                // The hand-held gimbal starts 30 below the horizon and tilts up.
                yw = yw - 30;
                if (yw != 90)
                    w.gridShot(xw, xw, yw, point(px, static_cast<double>(truncated((90 - yw) * S))));
                continue;
            }
            const bool inBounds = spark ? (5 < yw && yw < 175) : (0 < yw && yw < 179);
            // tarvio thins the ring next to the nadir to every other column.
            const bool kept = y < g.ave - 2 || (y == g.ave - 2 && x % 2 == 0) || isLitchi(s);
            if (inBounds && kept)
                w.gridShot(xw, xw, 90 - yw, point(px, static_cast<double>(truncated(yw * S))));
            if (tarvioLinear && x == 0 && y == g.ave - 1 && s.NADIR) {
                w.comment(xmlcomment::NADIR);
                w.gridShot(xw, xw, spark ? -85 : -90, point(px, (spark ? 175 : 180) * S));
            }
        }
        xw = xw + g.step_tm;
    }

    // Reserved for the first tail shot; when none is written the id stays unused.
    ++w.counter;
    if (!osmo) {
        if (s.NADIR && !tarvioLinear) {
            w.comment(xmlcomment::NADIR);
            if (spark)
                w.shot(0, 0, -85, w.counter, point(0, 175 * S));
            else
                w.shot(-180, -180, -90, w.counter, point(static_cast<double>(truncated(-180 * S)), 180 * S));
        }
        droneZenith(w, s, 0, 0, g.step_tm / 2);
    } else if (s.ZENITH_INDEX == 1) {
        w.comment(xmlcomment::ZENITH_OSMO);
        w.shot(0, 0, 90, w.counter, point(0, 0));
        ++w.counter;
        w.shot(90, 90, 90, w.counter, point(static_cast<double>(truncated(90 * S)), 0));
    }

    s.XMLTEXT += QLatin1String(xmlcomment::CLOSING);
}

void shootRowWise(PlanState& s, const Clock& clock, int h, int v)
{
    s.XMLTEXT.clear();
    s.CSVTEXT.clear();
    s.JSTEXT = QStringLiteral("var yaw_angle;\n");

    const Grid g = deriveGrid(s, h, v);
    const double S = s.SCALE;
    const bool spark = hasDownwardRows(s);
    const bool litchi = isLitchi(s);
    PlanWriter w(s, clock, g.wb, g.wh);
    auto addJs = [&s](const QString& line) { s.JSTEXT += line + QLatin1Char('\n'); };

    const QString base = baseName(s, clock, g, QStringLiteral(" "));
    s.XMLFILE = base + QStringLiteral(".xml");
    s.JSFILE = base + QStringLiteral(".js");
    s.CSVFILE = base + QStringLiteral(".csv");
    s.SVGFILE = base + QStringLiteral(".svg");

    s.XMLTEXT = xmlheader(s, g.aho, g.ave, g.cut_h_real, g.cut_v_real);
    s.CSVTEXT = csvTitle(s, g, QStringLiteral(" "));

    const double start = 90 - s.MAX_TILT;
    for (int y = 0; y < g.ave; ++y) {
        const double yw = start + g.whc * y;
        // Fewer pictures towards the poles, by the cosine of the row's pitch.
        const double ring = g.aho * std::cos((90 - yw) * M_PI / 180);
        int aho_tm = litchi ? static_cast<int>(std::min<long long>(truncated(ring + 1.0), g.aho))
                            : static_cast<int>(truncated(ring + 0.5));
        if (aho_tm < 1)
            aho_tm = aho_tm + 1;
        // Rows past the nadir (the Spark's fixed 30 degree steps) can still be below
        // one; they get no shot, but their step must not divide by zero.
        aho_tm = std::max(aho_tm, 1);
        const double step_tm = num::roundTo(360.0 / aho_tm, 2);
        double xw = litchi ? num::roundTo(step_tm / 2, 2) : 0;
        // Rows turn alternately, the first one left to right.
        const bool leftToRight = y % 2 == 0;

        if (yw < 180) {
            const QString p = num::intText(90 - truncated(yw));
            const QString turn
                = leftToRight ? QStringLiteral("  yawRight(yaw_angle, ") : QStringLiteral("  yawLeft(yaw_angle, ");
            addJs(QStringLiteral("pitchGimbal(") + p + QStringLiteral(");"));
            addJs(QStringLiteral("yaw_angle = ") + num::intText(truncated(360.0 / aho_tm)) + QStringLiteral(";"));
            addJs(QStringLiteral("for (var count = 0; count < ") + num::intText(aho_tm)
                  + QStringLiteral("; count++) {"));
            addJs(QStringLiteral("  takePhoto();"));
            addJs(turn + p + QStringLiteral(");"));
            addJs(QStringLiteral("}"));
        }
        w.comment(leftToRight ? xmlcomment::LEFT_TO_RIGHT : xmlcomment::RIGHT_TO_LEFT);
        if (yw == 180)
            continue;

        // The split plan turns the row at pitch 30 half around in the stitcher only.
        const bool split = s.SPLIT && yw == 60;
        const double py = static_cast<double>(truncated(yw * S));
        for (int c = 0; c < aho_tm; ++c) {
            double a = xw;
            if (a > 360)
                a = a - 360;
            if (spark ? yw < 175 : yw < 179) {
                if (leftToRight)
                    w.gridShot(split ? a - 180 : a, a, 90 - yw, point(static_cast<double>(truncated(a * S)), py));
                else
                    w.gridShot(split ? 360 - a + 180 : 360 - a, 360 - a, 90 - yw,
                               point((360 - static_cast<double>(truncated(a))) * S, py));
            }
            xw = xw + step_tm;
        }
    }

    const double ringStep = num::roundTo(360.0 / g.aho, 2);
    const double xw = litchi ? -180 : 0;
    ++w.counter;
    if (s.NADIR) {
        w.comment(xmlcomment::NADIR);
        w.shot(xw, xw, spark ? -85 : -90, w.counter,
               point(static_cast<double>(truncated(xw * S)), (spark ? 175 : 180) * S));
        addJs(spark ? QStringLiteral("pitchGimbal(-85);") : QStringLiteral("pitchGimbal(-90);"));
        addJs(QStringLiteral("takePhoto();"));
        addJs(QStringLiteral("pitchGimbal(0);"));
    }
    droneZenith(w, s, xw, ringStep / 2, xw);

    s.XMLTEXT += QLatin1String(xmlcomment::CLOSING);
}
