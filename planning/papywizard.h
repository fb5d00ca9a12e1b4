#pragma once
// Writers of the Papywizard preset XML that the stitchers read. Each returns complete
// lines, each ended by a line feed.
#include "plan.h"

#include <QString>
#include <QVector>

class Clock;
struct PlanState;

// Header of a generated plan (grids and GO4 patterns). ave is the number of rows plus one.
QString xmlheader(const PlanState& s, int aho, int ave, int cut_h_real, int cut_v_real);

// Header of a generic mission built from imported images. model, lens and GPS_POSITION come
// from the images and are escaped, as are the start and end times.
QString xmlheaderG(const PlanState& s, const QString& model, const QString& lens, int count,
                   const QString& position);

// The document entries of planned shot number id: with AEB three, brackets 1-3, with
// the ids (id - 1) * 3 + bracket, so every picture keeps an id of its own.
QVector<Picture> plannedPictures(bool aeb, int id);

// Entries of one planned shot (its plannedPictures), yaw normalised to [-180, 180) and
// everything truncated.
QString plannedEntries(const PlanState& s, const Clock& clock, double x, double y, int id);

// Bracket number of imported image number counter: 1-3 in turn with AEB, else 1.
int importedBracket(int counter, bool aeb);

// Entry of one imported image; the brackets cycle 1-3 with AEB, date is escaped.
QString importedEntry(double x, double y, int counter, bool AEB, const QString& date);

// True when the text is a Papywizard document, edited or not: its first element,
// after any declaration, comments and blank lines, is <papywizard>. Later faults in
// the text do not count; a text that is no XML at all, or starts with another
// element, is no document.
bool isPapywizardDocument(const QString& text);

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
