/*
 * Builds the Papywizard XML as text, piece by piece, from the planning state and the values passed
 * in. A document is a header, then one block of pict entries per shot, then xmlcomment::CLOSING;
 * the header leaves the papywizard and shoot elements open, so the text is well-formed only once
 * CLOSING follows. Both header writers go through headerLines, and planned and imported entries
 * both go through pictLines, so the two kinds of document keep one layout. Nothing is stored
 * between calls: the caller numbers the shots and joins the pieces in order.
 */
#include "papywizard.h"

#include "clock.h"
#include "numbers.h"
#include "planstate.h"
#include "zorvane_config.h"

#include <QXmlStreamReader>

namespace xmlcomment {
// A const at namespace scope is local to its file by default; the extern declarations in
// papywizard.h, included above, make these visible to the other files.
const char* const NEW_ROW = "<!-- >>>>>>>> new row >>>>>>>> -->\n";
const char* const LEFT_TO_RIGHT = "<!-- >>>>>>>> left to right  >>>>>>>> -->\n";
const char* const RIGHT_TO_LEFT = "<!-- <<<<<<<< right to left  <<<<<<<< -->\n";
const char* const NADIR = "<!-- <<<<<<<< NADIR  <<<<<<<< -->\n";
const char* const ZENITH_2 = "<!-- <<<<<<<< 2 ZENITH  <<<<<<<< -->\n";
const char* const ZENITH_5 = "<!-- <<<<<<<< 5 ZENITH  <<<<<<<< -->\n";
const char* const ZENITH_9 = "<!-- <<<<<<<< 9 ZENITH  <<<<<<<< -->\n";
const char* const ZENITH_OSMO = "<!-- <<<<<<<< ZENITH  <<<<<<<< -->\n";
// Closes the two elements that headerLines leaves open, the inner one first.
const char* const CLOSING = "</shoot>\n</papywizard>\n";
}  // namespace xmlcomment

namespace {

// Adds the quotes only and escapes nothing, so text from outside must be escaped before it gets
// here.
QString quoted(const QString& value) { return QLatin1Char('"') + value + QLatin1Char('"'); }

// The stitchers place images by the 35 mm focal length; the header rounds it half up.
QString equivalentFocalText(const PlanState& s) { return num::intText(num::truncToInt(s.FOCAL * s.CROP + 0.5)); }

// Must agree with plannedPictures, which writes three entries per shot with AEB and one without.
QString pictureCountText(const PlanState& s) { return s.AEB ? QStringLiteral("3") : QStringLiteral("1"); }

// The 25 header lines; the generic mission differs only in the four lines it passes in.
QString headerLines(const PlanState& s, const QString& title, const QString& gps, const QString& sensorCoef,
                    const QString& focal)
{
    // title, gps, sensorCoef and focal go in as they are; the callers escape whatever comes from
    // an image.
    QString out;
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n");
    out += QStringLiteral("<papywizard version=\"c\">\n");
    out += QStringLiteral("<header>\n");
    out += QStringLiteral("<general>\n");
    out += QStringLiteral("    <title>") + title + QStringLiteral("</title>\n");
    out += QStringLiteral("    <gps>") + gps + QStringLiteral("</gps>\n");
    // The maker label and notice are build settings; a "&" in them must not break the document.
    out += QStringLiteral("    <comment>generated from ") + QStringLiteral(ZORVANE_MAKER_LABEL).toHtmlEscaped()
        + QStringLiteral(" zorvane Pro ") + s.VERSION + QStringLiteral(" ")
        + QStringLiteral(ZORVANE_COPYRIGHT).toHtmlEscaped() + QStringLiteral(" on platform ") + s.PLATFORM
        + QStringLiteral("</comment>\n");
    out += QStringLiteral("</general>\n");
    out += QStringLiteral("<shooting mode=\"preset\">\n");
    out += QStringLiteral("    <headOrientation>up</headOrientation>\n");
    out += s.PORTRAIT ? QStringLiteral("    <cameraOrientation>portrait</cameraOrientation>\n")
                  : QStringLiteral("    <cameraOrientation>landscape</cameraOrientation>\n");
    out += QStringLiteral("    <stabilizationDelay>0</stabilizationDelay>\n");
    out += QStringLiteral("    <counter>10</counter>\n");
    // LD holds the capture date of the last imported image after an import, so it is
    // outside text like the other image values.
    out += QStringLiteral("    <startTime>") + s.START_TIME.toHtmlEscaped() + QStringLiteral("</startTime>\n");
    out += QStringLiteral("    <endTime>") + s.END_TIME.toHtmlEscaped() + QStringLiteral("</endTime>\n");
    out += QStringLiteral("</shooting>\n");
    out += QStringLiteral("<camera>\n");
    out += QStringLiteral("    <timeValue>1</timeValue>\n");
    // The sensor coefficient is the crop factor for a planned grid and a plain 1 for a generic
    // mission.
    out += QStringLiteral("    <bracketing nbPicts=") + quoted(pictureCountText(s)) + QStringLiteral("/><sensor coef=")
        + quoted(sensorCoef) + QStringLiteral(" ratio=") + quoted(s.RATIO) + QStringLiteral("/>\n");
    out += QStringLiteral("</camera>\n");
    out += QStringLiteral("<lens type=\"rectilinear\">\n");
    out += QStringLiteral("    <focal>") + focal + QStringLiteral("</focal>\n");
    out += QStringLiteral("</lens>\n");
    // The preset names the 35 mm equivalent focal length, while the focal element above holds the
    // text the caller chose. The header element ends on this same line.
    out += QStringLiteral("<preset>") + gridDirectionWord(s.GRID_DIRECTION) + QStringLiteral(" ") + s.CAMERA
        + QStringLiteral(" Raster ") + rasterWord(s.RASTER) + QStringLiteral(" ") + equivalentFocalText(s) + QStringLiteral("mm</preset></header>\n");
    out += QStringLiteral("<shoot>\n");
    return out;
}

// time must arrive escaped, and pitch, roll and yaw already formatted.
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

QString xmlheader(const PlanState& s, int aho, int ave, int cut_h_real, int cut_v_real)
{
    QString title = gridDirectionWord(s.GRID_DIRECTION) + QStringLiteral(" ") + s.CAMERA;
    // These two modes are titled by mode word and camera alone, without grid size, zenith count or
    // cuts.
    const bool shortTitle
        = s.GRID_DIRECTION == GridDirection::DjiGo4 || s.GRID_DIRECTION == GridDirection::Generic;
    // ave counts one more than the rows, so aho 8 and ave 7 are titled "8x6".
    if (!shortTitle) {
        // Plans have always been titled " + 1 Nadir ", with or without the nadir shot.
        title += QStringLiteral(" ") + num::intText(aho) + QStringLiteral("x") + num::intText(ave - 1)
            + QStringLiteral(" + 1 Nadir ") + num::intText(s.ZENITH_SHOTS) + QStringLiteral(" Zenith ")
            + equivalentFocalText(s) + QStringLiteral("mm CUTH ") + num::intText(cut_h_real) + QStringLiteral("% CUTV ")
            + num::intText(cut_v_real) + QStringLiteral("%");
    }
    // The focal length here is the lens's own, rounded half up (8.8 + 0.5 = 9.3 gives 9), and the
    // crop factor keeps one decimal (1.53 gives "1.5").
    return headerLines(s, title, QStringLiteral(" generic coordinates "), num::decimalText(num::roundTo(s.CROP, 1)),
                      num::intText(num::truncToInt(s.FOCAL + 0.5)));
}

QString xmlheaderG(const PlanState& s, const QString& model, const QString& lens, int count,
                   const QString& position)
{
    // Escaped once and used for both the title and the focal element; escaping it again would turn
    // "&amp;" into "&amp;amp;".
    const QString lensText = lens.toHtmlEscaped();
    const QString title = lensText + QStringLiteral("mm model ") + model.toHtmlEscaped() + QStringLiteral(" CAM ")
        + s.CAMERA + QStringLiteral(" ") + num::intText(count) + QStringLiteral(" pictures");
    return headerLines(s, title, position.toHtmlEscaped(), QStringLiteral("1"), lensText);
}

QVector<Picture> plannedPictures(bool aeb, int id)
{
    if (!aeb)
        return {Picture{id, 1}};
    // Hugin refuses a pict whose id is below its position in the list, so the three
    // exposures of a shot get ids of their own.
    QVector<Picture> out;
    // Shot 1 gets ids 1, 2, 3 and shot 2 gets 4, 5, 6. Shot numbers therefore have to start at 1:
    // an id of 0 would give -2, -1 and 0.
    for (int bracket = 1; bracket <= 3; ++bracket)
        out.append(Picture{(id - 1) * 3 + bracket, bracket});
    return out;
}

QString plannedEntries(const PlanState& s, const Clock& clock, double x, double y, int id)
{
    // A planned yaw may lie beyond 180: 270 + 540 = 810, mod 360 is 90, less 180 is -90.
    const QString yaw = yawText(x);
    // Truncation goes toward zero, so -45.7 becomes -45, not -46.
    const QString pitch = num::intText(num::truncToInt(y));
    const QString roll = num::intText(s.ROLL);
    QString out;
    // The clock is read anew for each picture, while the angles are shared by all exposures of the
    // shot.
    for (const Picture& picture : plannedPictures(s.AEB, id))
        out += pictLines(picture.bracket, picture.id, stampText(clock.now()), pitch, roll, yaw);
    return out;
}

int importedBracket(int counter, bool aeb)
{
    if (!aeb)
        return 1;
    // Counters run from 1: 1, 2, 3, 4 give brackets 1, 2, 3, 1. The remainder 0 marks the third
    // exposure of a set.
    const int bracket = counter % 3;
    return bracket == 0 ? 3 : bracket;
}

QString importedEntry(double x, double y, int counter, bool AEB, const QString& date)
{
    // The counter serves directly as the id, since each imported image is a single entry, unlike a
    // planned shot with AEB. The roll is written as 0 whatever the image had.
    return pictLines(importedBracket(counter, AEB), counter, date.toHtmlEscaped(), num::intText(num::truncToInt(y)),
                     QStringLiteral("0"), yawText(x));
}

bool isPapywizardDocument(const QString& text)
{
    QXmlStreamReader reader(text);
    // A parse error also makes atEnd true, so text that is no XML, or is empty, leaves the loop
    // and returns false.
    while (!reader.atEnd()) {
        // The first element decides at once, so nothing after it is parsed.
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.name() == QLatin1String("papywizard");
    }
    return false;
}
