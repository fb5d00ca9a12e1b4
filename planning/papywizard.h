#pragma once
// Writers of the Papywizard preset XML that the stitchers read. Each takes the text
// built so far and returns it with its complete lines appended.
#include <QString>

class Clock;
struct PlanState;

// Header of a generated plan (grids and GO4 patterns). ave is the number of rows plus one.
QString xmlheader(const PlanState& s, const QString& xml, int aho, int ave, int cut_h_real, int cut_v_real);

// Header of a generic mission built from imported images. model, lens and COOR come
// from the images and are escaped, as are the start and end times.
QString xmlheaderG(const PlanState& s, const QString& xml, const QString& model, const QString& lens, int count,
                   const QString& COOR);

// Entry of one planned shot, yaw normalised to [-180, 180) and everything truncated.
// With s.AEB on it writes three entries, brackets 1-3, with the ids
// (counter - 1) * 3 + bracket, so every picture keeps an id of its own.
QString xml_line(const PlanState& s, const Clock& clock, const QString& xml, double x, double y, double counter);

// Entry of one imported image; the brackets cycle 1-3 with AEB, date is escaped.
QString xml_lineR(const QString& xml, double x, double y, int counter, bool AEB, const QString& date);

// Escapes & < > " so outside texts keep the document well-formed.
QString xmlEscaped(const QString& text);

// Comment and closing lines of the shot list (each ends in a line feed).
namespace xmlcomment {
extern const char* const NEW_ROW;
extern const char* const LEFT_TO_RIGHT;
extern const char* const RIGHT_TO_LEFT;
extern const char* const NADIR;
extern const char* const ZENITH_2;
extern const char* const ZENITH_5;
extern const char* const ZENITH_9;
extern const char* const ZENITH_OSMO;
extern const char* const CLOSING;  // "</shoot>\n</papywizard>\n"
}  // namespace xmlcomment
