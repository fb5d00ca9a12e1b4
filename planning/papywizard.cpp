#include "papywizard.h"

#include "clock.h"
#include "numbers.h"
#include "planstate.h"
#include "zorvane_config.h"

namespace xmlcomment {
const char* const NEW_ROW = "<!-- >>>>>>>> new row >>>>>>>> -->\n";
const char* const LEFT_TO_RIGHT = "<!-- >>>>>>>> left to right  >>>>>>>> -->\n";
const char* const RIGHT_TO_LEFT = "<!-- <<<<<<<< right to left  <<<<<<<< -->\n";
const char* const NADIR = "<!-- <<<<<<<< NADIR  <<<<<<<< -->\n";
const char* const ZENITH_2 = "<!-- <<<<<<<< 2 ZENITH  <<<<<<<< -->\n";
const char* const ZENITH_5 = "<!-- <<<<<<<< 5 ZENITH  <<<<<<<< -->\n";
const char* const ZENITH_9 = "<!-- <<<<<<<< 9 ZENITH  <<<<<<<< -->\n";
const char* const ZENITH_OSMO = "<!-- <<<<<<<< ZENITH  <<<<<<<< -->\n";
const char* const CLOSING = "</shoot>\n</papywizard>\n";
}  // namespace xmlcomment

namespace {

QString quoted(const QString& value) { return QLatin1Char('"') + value + QLatin1Char('"'); }

// The stitchers place images by the 35 mm focal length; the header rounds it half up.
QString equivalentFocalText(const PlanState& s) { return num::intText(num::truncToInt(s.FOCAL * s.CROP + 0.5)); }

QString pictureCountText(const PlanState& s) { return s.AEB ? QStringLiteral("3") : QStringLiteral("1"); }

// The 25 header lines; the generic mission differs only in the four lines it passes in.
QString headerLines(const PlanState& s, const QString& title, const QString& gps, const QString& sensorCoef,
                    const QString& focal)
{
    QString out;
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n");
    out += QStringLiteral("<papywizard version=\"c\">\n");
    out += QStringLiteral("<header>\n");
    out += QStringLiteral("<general>\n");
    out += QStringLiteral("    <title>") + title + QStringLiteral("</title>\n");
    out += QStringLiteral("    <gps>") + gps + QStringLiteral("</gps>\n");
    // The maker label and notice are build settings; a "&" in them must not break the document.
    out += QStringLiteral("    <comment>generated from ") + xmlEscaped(QStringLiteral(ZORVANE_MAKER_LABEL))
        + QStringLiteral(" zorvane Pro ") + s.VERSION + QStringLiteral(" ")
        + xmlEscaped(QStringLiteral(ZORVANE_COPYRIGHT)) + QStringLiteral(" on platform ") + s.PLATFORM
        + QStringLiteral("</comment>\n");
    out += QStringLiteral("</general>\n");
    out += QStringLiteral("<shooting mode=\"preset\">\n");
    out += QStringLiteral("    <headOrientation>up</headOrientation>\n");
    out += s.MAVP ? QStringLiteral("    <cameraOrientation>portrait</cameraOrientation>\n")
                  : QStringLiteral("    <cameraOrientation>landscape</cameraOrientation>\n");
    out += QStringLiteral("    <stabilizationDelay>0</stabilizationDelay>\n");
    out += QStringLiteral("    <counter>10</counter>\n");
    // LD holds the capture date of the last imported image after an import, so it is
    // outside text like the other image values.
    out += QStringLiteral("    <startTime>") + xmlEscaped(s.FD) + QStringLiteral("</startTime>\n");
    out += QStringLiteral("    <endTime>") + xmlEscaped(s.LD) + QStringLiteral("</endTime>\n");
    out += QStringLiteral("</shooting>\n");
    out += QStringLiteral("<camera>\n");
    out += QStringLiteral("    <timeValue>1</timeValue>\n");
    out += QStringLiteral("    <bracketing nbPicts=") + quoted(pictureCountText(s)) + QStringLiteral("/><sensor coef=")
        + quoted(sensorCoef) + QStringLiteral(" ratio=") + quoted(s.RATIO) + QStringLiteral("/>\n");
    out += QStringLiteral("</camera>\n");
    out += QStringLiteral("<lens type=\"rectilinear\">\n");
    out += QStringLiteral("    <focal>") + focal + QStringLiteral("</focal>\n");
    out += QStringLiteral("</lens>\n");
    out += QStringLiteral("<preset>") + s.GRID_DIRECTION + QStringLiteral(" ") + s.KAMERA + QStringLiteral(" Raster ")
        + s.RASTER + QStringLiteral(" ") + equivalentFocalText(s) + QStringLiteral("mm</preset></header>\n");
    out += QStringLiteral("<shoot>\n");
    return out;
}

QString pictLines(int bracket, long long id, const QString& time, const QString& pitch, const QString& roll,
                  const QString& yaw)
{
    return QStringLiteral("<pict bracket=") + quoted(num::intText(bracket)) + QStringLiteral(" id=")
        + quoted(num::intText(id)) + QStringLiteral(">\n") + QStringLiteral("    <time>") + time
        + QStringLiteral("</time>\n") + QStringLiteral("    <position pitch=") + quoted(pitch)
        + QStringLiteral(" roll=") + quoted(roll) + QStringLiteral(" yaw=") + quoted(yaw)
        + QStringLiteral("/></pict>\n");
}

// Stitchers expect yaws in [-180, 180).
QString yawText(double x) { return num::intText(num::truncToInt(num::flooredMod(x + 540, 360) - 180)); }

}  // namespace

QString xmlEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString xmlheader(const PlanState& s, const QString& xml, int aho, int ave, int cut_h_real, int cut_v_real)
{
    QString title = s.GRID_DIRECTION + QStringLiteral(" ") + s.KAMERA;
    const bool shortTitle
        = s.GRID_DIRECTION == QLatin1String("DJI GO4") || s.GRID_DIRECTION == QLatin1String("GENERIC");
    if (!shortTitle) {
        // Plans have always been titled " + 1 Nadir ", with or without the nadir shot.
        title += QStringLiteral(" ") + num::intText(aho) + QStringLiteral("x") + num::intText(ave - 1)
            + QStringLiteral(" + 1 Nadir ") + num::intText(s.ZENIT) + QStringLiteral(" Zenith ")
            + equivalentFocalText(s) + QStringLiteral("mm CUTH ") + num::intText(cut_h_real) + QStringLiteral("% CUTV ")
            + num::intText(cut_v_real) + QStringLiteral("%");
    }
    return xml
        + headerLines(s, title, QStringLiteral(" generic coordinates "), num::decimalText(num::roundTo(s.CROP, 1)),
                      num::intText(num::truncToInt(s.FOCAL + 0.5)));
}

QString xmlheaderG(const PlanState& s, const QString& xml, const QString& model, const QString& lens, int count,
                   const QString& COOR)
{
    const QString lensText = xmlEscaped(lens);
    const QString title = lensText + QStringLiteral("mm model ") + xmlEscaped(model) + QStringLiteral(" CAM ")
        + s.KAMERA + QStringLiteral(" ") + num::intText(count) + QStringLiteral(" pictures");
    return xml + headerLines(s, title, xmlEscaped(COOR), QStringLiteral("1"), lensText);
}

QString xml_line(const PlanState& s, const Clock& clock, const QString& xml, double x, double y, double counter)
{
    const QString yaw = yawText(x);
    const QString pitch = num::intText(num::truncToInt(y));
    const QString roll = num::intText(s.ROLL);
    const long long id = num::truncToInt(counter);

    QString out = xml;
    out += pictLines(1, s.AEB ? (id - 1) * 3 + 1 : id, stampText(clock.now()), pitch, roll, yaw);
    if (s.AEB) {
        // Hugin refuses a pict whose id is below its position in the list, so the
        // three exposures of a shot get ids of their own.
        for (int bracket = 2; bracket <= 3; ++bracket)
            out += pictLines(bracket, (id - 1) * 3 + bracket, stampText(clock.now()), pitch, roll, yaw);
    }
    return out;
}

QString xml_lineR(const QString& xml, double x, double y, int counter, bool AEB, const QString& date)
{
    int bracket = 1;
    if (AEB) {
        bracket = counter % 3;
        if (bracket == 0)
            bracket = 3;
    }
    return xml
        + pictLines(bracket, counter, xmlEscaped(date), num::intText(num::truncToInt(y)), QStringLiteral("0"),
                    yawText(x));
}
