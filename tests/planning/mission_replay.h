/*
 * Turns each format into plain values (Litchi rows, a tree of XML nodes, QGroundControl items) and
 * then steps through them with a small model of heading, gimbal and time, which yields the photos
 * and the broken rules. flyLitchi and flyQgc take the raw bytes and call their own reader, while a
 * KMZ has to pass through unzip and parseXml before flyWpml gets the root node. Most broken rules
 * are noted without stopping the flight, so one run can show several; only an unusable header or
 * document frame ends it early. A value nobody has set stays NaN and travels into the photo as
 * such.
 */
#pragma once
// Readers of the three mission formats, written from their documentation and sharing
// nothing with the writers, and a replay of each as the aircraft would fly it: where
// it is, where its nose and its gimbal point at each photo, and how long it stood
// still before. What breaks a format's rules on the way is collected as problems.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace replay {

// Stands for "not known". Every ordered comparison with NaN is false, so a range check has to be
// written as !(x >= a && x <= b) if it is to catch it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Filled by position in the flights below, so the order of the fields must not change.
struct Photo {
    double heading = kNaN;  // where the camera looks, degrees from north
    double pitch = kNaN;
    double latitude = kNaN;
    double longitude = kNaN;
    // Metres above take-off or home, as the file gives them.
    double height = kNaN;
};

struct Flight {
    std::vector<Photo> photos;
    QStringList problems;
};

// The smaller angle between two headings, 0 to 180. 350 and 10 differ by 340, so the result is
// min(340, 20) = 20. The fmod folds differences of a whole turn or more, so -90 and 270 count as
// equal.
inline double circularGap(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// Metres between two points given as latitude, longitude (degrees) and height (a
// flat earth is exact enough for the metres a stack spans).
inline double distance3d(double lat1, double lon1, double h1, double lat2, double lon2, double h2)
{
    const double kPi = 3.14159265358979323846;
    // A degree of latitude is about 111320 m, so 0.00001 degrees is about 1.1 m.
    const double north = (lat2 - lat1) * 111320.0;
    // Degrees of longitude shrink with the cosine of the latitude: at 60 degrees one is only about
    // 55660 m. The mean latitude of both points is used, so swapping them gives the same distance.
    const double east = (lon2 - lon1) * 111320.0 * std::cos((lat1 + lat2) / 2 * kPi / 180);
    return std::sqrt(north * north + east * east + (h2 - h1) * (h2 - h1));
}

// Only ever clears *ok and never sets it, so one flag can gather the outcome of many fields; the
// caller must start it at true. Text that is no number, the empty text included, gives 0.
inline double toNumber(const QString& text, bool* ok)
{
    bool good = false;
    const double v = text.trimmed().toDouble(&good);
    if (!good)
        *ok = false;
    return v;
}

// ---------------------------------------------------------------- Litchi CSV

// The documented columns, in order.
inline QStringList litchiColumns()
{
    // Spelling and order both count, because readLitchi compares the whole header with this list.
    // It comes to 8 + 15 * 2 + 8 = 46 columns.
    QStringList c = {QStringLiteral("latitude"),     QStringLiteral("longitude"),  QStringLiteral("altitude(m)"),
                     QStringLiteral("heading(deg)"), QStringLiteral("curvesize(m)"), QStringLiteral("rotationdir"),
                     QStringLiteral("gimbalmode"),   QStringLiteral("gimbalpitchangle")};
    for (int i = 1; i <= 15; ++i)
        c << QStringLiteral("actiontype%1").arg(i) << QStringLiteral("actionparam%1").arg(i);
    c << QStringLiteral("altitudemode") << QStringLiteral("speed(m/s)") << QStringLiteral("poi_latitude")
      << QStringLiteral("poi_longitude") << QStringLiteral("poi_altitude(m)") << QStringLiteral("poi_altitudemode")
      << QStringLiteral("photo_timeinterval") << QStringLiteral("photo_distinterval");
    return c;
}

struct LitchiRow {
    std::map<QString, double> value;
    // at() throws for an unknown column instead of quietly adding a zero as the map's own []
    // would. readLitchi fills every column, so only a misspelled name can fail here.
    double operator[](const char* column) const { return value.at(QLatin1String(column)); }
};

inline std::vector<LitchiRow> readLitchi(const QByteArray& csv, QStringList* problems)
{
    std::vector<LitchiRow> rows;
    // Skipping empty parts keeps the final line break from counting as a row. A carriage return
    // would stay on the last column name and make the header check fail.
    const QStringList lines = QString::fromUtf8(csv).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList columns = litchiColumns();
    if (lines.isEmpty() || lines[0].split(QLatin1Char(',')) != columns) {
        // value(0) gives an empty string for an empty file, where lines[0] would be out of range.
        problems->append(QStringLiteral("the header is not Litchi's: ") + lines.value(0));
        return rows;
    }
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(QLatin1Char(','));
        if (f.size() != columns.size()) {
            problems->append(QStringLiteral("line %1 has %2 fields").arg(i + 1).arg(f.size()));
            continue;
        }
        LitchiRow row;
        bool ok = true;
        for (int c = 0; c < columns.size(); ++c)
            row.value[columns[c]] = toNumber(f[c], &ok);
        if (!ok)
            problems->append(QStringLiteral("line %1 holds a field that is no number").arg(i + 1));
        // A row with an unreadable field is still kept, with 0 in that field, so the waypoints
        // after it keep their numbers.
        rows.push_back(row);
    }
    return rows;
}

// Flies the uploads one after the other. `trustWaypoint`: the aircraft arrives at a
// waypoint with the waypoint's heading and gimbal pitch (heading mode "custom",
// gimbal interpolation); without it, it arrives pointing nowhere known, and only
// the actions can aim it.
inline Flight flyLitchi(const QVector<QByteArray>& uploads, bool trustWaypoint, double settleMs)
{
    Flight flight;
    for (int u = 0; u < uploads.size(); ++u) {
        const std::vector<LitchiRow> rows = readLitchi(uploads[u], &flight.problems);
        // A rejected header leaves no rows, so it is reported here a second time as 0 waypoints.
        if (rows.size() < 2 || rows.size() > 99)
            flight.problems.append(QStringLiteral("upload %1 has %2 waypoints").arg(u + 1).arg(rows.size()));
        for (size_t w = 0; w < rows.size(); ++w) {
            const LitchiRow& r = rows[w];
            const QString at = QStringLiteral("upload %1 waypoint %2: ").arg(u + 1).arg(w + 1);
            // The distance is checked only within one upload; the next upload may begin where the
            // last one ended.
            if (w > 0) {
                const LitchiRow& p = rows[w - 1];
                const double d = distance3d(p["latitude"], p["longitude"], p["altitude(m)"], r["latitude"],
                                            r["longitude"], r["altitude(m)"]);
                if (d < 0.6 || d > 1999)
                    flight.problems.append(at + QStringLiteral("%1 m from the one before").arg(d));
            }
            if (r["altitudemode"] != 0 || r["curvesize(m)"] != 0 || r["gimbalmode"] != 2)
                flight.problems.append(at + QStringLiteral("not above take-off, curved, or not interpolating"));
            if (r["altitude(m)"] < -200 || r["altitude(m)"] > 500)
                flight.problems.append(at + QStringLiteral("altitude beyond -200..500"));
            if (r["heading(deg)"] < 0 || r["heading(deg)"] > 360)
                flight.problems.append(at + QStringLiteral("heading beyond 0..360"));
            if (r["latitude"] < -90 || r["latitude"] > 90 || r["longitude"] < -180 || r["longitude"] > 180)
                flight.problems.append(at + QStringLiteral("no place on earth"));
            // The aim starts afresh at every waypoint and nothing is carried over from the one
            // before. Without trust, a photo that lacks its own turn or pitch action therefore
            // keeps NaN there, which shows the missing aim to whoever compares the photos.
            double heading = trustWaypoint ? r["heading(deg)"] : kNaN;
            double pitch = trustWaypoint ? r["gimbalpitchangle"] : kNaN;
            // With trust the aircraft counts as aimed and still on arrival, so a photo may be the
            // first action. Without it a long enough stay must come first.
            bool settled = trustWaypoint;
            for (int a = 1; a <= 15; ++a) {
                const int type = int(r.value.at(QStringLiteral("actiontype%1").arg(a)));
                const double param = r.value.at(QStringLiteral("actionparam%1").arg(a));
                switch (type) {
                // An unused action slot.
                case -1:
                    break;
                case 0:
                    if (param < 0 || param > 32767)
                        flight.problems.append(at + QStringLiteral("a stay of %1 ms").arg(param));
                    // Assigned, not accumulated: each stay is judged alone. With settleMs at 1000,
                    // two stays of 500 do not settle, and a short stay after a long one undoes it.
                    settled = param >= settleMs;
                    break;
                case 1:
                    if (!settled)
                        flight.problems.append(at + QStringLiteral("a photo without a stay after the aim"));
                    // Recorded even after a problem, so the number and order of the photos stay
                    // comparable with the plan. A photo leaves the aircraft settled, so several
                    // may follow one stay.
                    flight.photos.push_back(
                        Photo{heading, pitch, r["latitude"], r["longitude"], r["altitude(m)"]});
                    break;
                case 4:
                    if (param < 0 || param > 360)
                        flight.problems.append(at + QStringLiteral("a turn to %1").arg(param));
                    heading = param;
                    // Any new aim voids an earlier stay, which is why the stay has to come between
                    // the last aim and the photo.
                    settled = false;
                    break;
                case 5:
                    pitch = param;
                    settled = false;
                    break;
                default:
                    flight.problems.append(at + QStringLiteral("action type %1").arg(type));
                }
            }
        }
    }
    return flight;
}

// ---------------------------------------------------------------- DJI WPML KMZ

inline std::map<std::string, QByteArray> unzip(const QByteArray& archive, QString* error)
{
    // Keyed by the entry's name in the archive. *error is written only on failure, so the caller
    // should pass it empty and look at it even when entries come back: one that cannot be read in
    // full is still stored at its stated size.
    std::map<std::string, QByteArray> out;
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 tells libzip not to free the buffer. It reads the caller's bytes in place, so the
    // archive must stay unchanged until zip_close.
    zip_source_t* src = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &zerr);
    // ZIP_CHECKCONS makes the opening fail when the archive's headers contradict each other,
    // instead of reading on leniently.
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &zerr) : nullptr;
    if (!z) {
        *error = QString::fromLocal8Bit(zip_error_strerror(&zerr));
        // libzip takes over the source only when the opening succeeds; after a failure it still
        // belongs to us. On the good path zip_close releases it.
        if (src)
            zip_source_free(src);
        zip_error_fini(&zerr);
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray bytes(int(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (!f || zip_fread(f, bytes.data(), st.size) != zip_int64_t(st.size))
            *error = QStringLiteral("cannot read %1").arg(QString::fromUtf8(st.name));
        if (f)
            zip_fclose(f);
        out[st.name] = bytes;
    }
    zip_close(z);
    return out;
}

// Elements are found by namespace and name together, so a document declaring another namespace
// looks as if its elements were absent.
constexpr const char* kKmlNs = "http://www.opengis.net/kml/2.2";
constexpr const char* kWpmlNs = "http://www.dji.com/wpmz/1.0.2";

// Owns its children by value. The pointers that all() and one() return lead into that tree and
// hold only while it lives and is not changed.
struct Node {
    QString ns;
    QString name;
    QString text;
    std::vector<Node> children;

    // The children of that name in the wpml namespace (or KML's with kml = true).
    std::vector<const Node*> all(const char* n, bool kml = false) const
    {
        std::vector<const Node*> out;
        for (const Node& c : children)
            if (c.name == QLatin1String(n) && c.ns == QLatin1String(kml ? kKmlNs : kWpmlNs))
                out.push_back(&c);
        return out;
    }
    // Null when the element is missing and also when it occurs more than once, so a duplicate is
    // never silently resolved to the first.
    const Node* one(const char* n, bool kml = false) const
    {
        const auto a = all(n, kml);
        return a.size() == 1 ? a[0] : nullptr;
    }
    QString textOf(const char* n) const
    {
        const Node* c = one(n);
        return c ? c->text.trimmed() : QString();
    }
    // NaN for an element that is missing, doubled, empty or not numeric.
    double numberOf(const char* n) const
    {
        bool ok = true;
        const double v = toNumber(textOf(n), &ok);
        return ok ? v : kNaN;
    }
};

inline bool parseXml(const QByteArray& bytes, Node* root, QString* error)
{
    QXmlStreamReader r(bytes);
    // The path from the root to the innermost open element. Adding a child may move the children
    // of that innermost element, but none of those is on the path then, so the pointers stay
    // valid.
    std::vector<Node*> open;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            Node n;
            n.ns = r.namespaceUri().toString();
            n.name = r.name().toString();
            if (open.empty()) {
                *root = n;
                open.push_back(root);
            } else {
                open.back()->children.push_back(n);
                open.push_back(&open.back()->children.back());
            }
        } else if (r.isEndElement()) {
            open.pop_back();
        } else if (r.isCharacters() && !open.empty()) {
            // Text can arrive in several pieces and includes the indentation between child
            // elements; textOf trims it when it is read.
            open.back()->text += r.text();
        }
    }
    // An error also ends the loop above. The root may then hold part of the document and should
    // not be used.
    if (r.hasError()) {
        *error = QStringLiteral("line %1: %2").arg(r.lineNumber()).arg(r.errorString());
        return false;
    }
    return true;
}

// Flies one of the two documents: the waypoints in index order, at each the action
// groups that take effect there in id order, each group's actions in id order.
inline Flight flyWpml(const Node& kml, bool waylines, double settleSeconds)
{
    Flight flight;
    auto problem = [&](const QString& p) { flight.problems.append((waylines ? "waylines: " : "template: ") + p); };
    const Node* document = kml.name == QLatin1String("kml") && kml.ns == QLatin1String(kKmlNs)
                               ? kml.one("Document", true)
                               : nullptr;
    const Node* folder = document ? document->one("Folder", true) : nullptr;
    if (!folder) {
        problem(QStringLiteral("no kml/Document/Folder"));
        return flight;
    }
    if (!document->one("missionConfig"))
        problem(QStringLiteral("no mission configuration"));
    // The waylines document states its height mode in the folder itself, the template one level
    // deeper in waylineCoordinateSysParam.
    if (waylines ? folder->textOf("executeHeightMode") != QLatin1String("relativeToStartPoint")
                 : (!folder->one("waylineCoordinateSysParam")
                    || folder->one("waylineCoordinateSysParam")->textOf("heightMode")
                           != QLatin1String("relativeToStartPoint")))
        problem(QStringLiteral("heights are not above the take-off point"));
    const auto placemarks = folder->all("Placemark", true);
    if (placemarks.size() < 2)
        problem(QStringLiteral("fewer than 2 waypoints"));
    // Counts group ids over all waypoints, whereas the map inside the loop holds one waypoint's
    // groups.
    std::map<int, int> groupIds;
    // Unlike in flyLitchi, the aim lives outside the loop and carries over to the next waypoint
    // until an action changes it.
    double heading = kNaN;
    double pitch = kNaN;
    for (size_t w = 0; w < placemarks.size(); ++w) {
        const Node& pm = *placemarks[w];
        // Indices run from 0. A missing one reads as NaN, which differs from every number and so
        // is reported too.
        if (pm.numberOf("index") != double(w))
            problem(QStringLiteral("waypoint %1 has index %2").arg(w).arg(pm.textOf("index")));
        const Node* point = pm.one("Point", true);
        // KML writes longitude before latitude. Exactly two values are accepted, because the
        // height has an element of its own.
        const QStringList lonLat =
            point && point->one("coordinates", true) ? point->one("coordinates", true)->text.trimmed().split(',')
                                                     : QStringList();
        bool ok = lonLat.size() == 2;
        const double lon = toNumber(lonLat.value(0), &ok);
        const double lat = toNumber(lonLat.value(1), &ok);
        const double height = pm.numberOf(waylines ? "executeHeight" : "height");
        if (!ok || std::isnan(height))
            problem(QStringLiteral("waypoint %1 has no place").arg(w));
        // Groups by id; the ids are unique in the file.
        std::map<int, const Node*> groups;
        for (const Node* g : pm.all("actionGroup")) {
            const int id = int(g->numberOf("actionGroupId"));
            // The count is read before it is raised, so the first use passes as 0 and each later
            // one is reported.
            if (groupIds[id]++)
                problem(QStringLiteral("action group id %1 twice").arg(id));
            if (g->numberOf("actionGroupStartIndex") > w || g->numberOf("actionGroupEndIndex") < w)
                problem(QStringLiteral("group %1 does not take effect at its waypoint").arg(id));
            if (g->textOf("actionGroupMode") != QLatin1String("sequence") || !g->one("actionTrigger")
                || g->one("actionTrigger")->textOf("actionTriggerType") != QLatin1String("reachPoint"))
                problem(QStringLiteral("group %1 does not run in sequence on arrival").arg(id));
            // The map sorts by id, which gives the order of running whatever the order in the
            // file; the actions below are sorted the same way.
            groups[id] = g;
        }
        // Arriving at a new waypoint ends any standing still. Within the waypoint the state passes
        // from group to group, so a hover in one group can serve a photo in the next.
        bool settled = false;
        for (const auto& idGroup : groups) {
            std::map<int, const Node*> actions;
            for (const Node* a : idGroup.second->all("action"))
                actions[int(a->numberOf("actionId"))] = a;
            for (const auto& idAction : actions) {
                const Node& a = *idAction.second;
                const QString func = a.textOf("actionActuatorFunc");
                const Node* p = a.one("actionActuatorFuncParam");
                if (!p) {
                    problem(QStringLiteral("an action without parameters"));
                    continue;
                }
                if (func == QLatin1String("rotateYaw")) {
                    const double h = p->numberOf("aircraftHeading");
                    // Negated so that a missing heading, read as NaN, is reported as well.
                    // Headings here run from -180 to 180 but in Litchi from 0 to 360, so compare
                    // photos with circularGap: -90 and 270 are the same direction.
                    if (!(h >= -180 && h <= 180))
                        problem(QStringLiteral("a heading of %1").arg(h));
                    const QString mode = p->textOf("aircraftPathMode");
                    if (mode != QLatin1String("clockwise") && mode != QLatin1String("counterClockwise"))
                        problem(QStringLiteral("a turn without a direction"));
                    heading = h;
                    settled = false;
                } else if (func == QLatin1String("gimbalRotate")) {
                    if (p->textOf("gimbalRotateMode") != QLatin1String("absoluteAngle"))
                        problem(QStringLiteral("a gimbal turn that is not absolute"));
                    // An axis that is not enabled keeps its angle, whatever angle the action
                    // carries.
                    if (p->numberOf("gimbalPitchRotateEnable") == 1)
                        pitch = p->numberOf("gimbalPitchRotateAngle");
                    // A gimbal yaw relative to north takes the camera off the nose.
                    if (p->numberOf("gimbalYawRotateEnable") == 1)
                        heading = p->numberOf("gimbalYawRotateAngle");
                    settled = false;
                } else if (func == QLatin1String("hover")) {
                    // In seconds, where Litchi's stay is in milliseconds. A missing time is NaN,
                    // and the comparison then leaves the aircraft unsettled.
                    settled = p->numberOf("hoverTime") >= settleSeconds;
                } else if (func == QLatin1String("takePhoto")) {
                    if (!settled)
                        problem(QStringLiteral("a photo without a hover after the aim"));
                    flight.photos.push_back(Photo{heading, pitch, lat, lon, height});
                } else {
                    problem(QStringLiteral("action ") + func);
                }
            }
        }
    }
    return flight;
}

// ---------------------------------------------------------------- QGroundControl plan

struct PlanItem {
    int command = 0;
    int frame = 0;
    // The seven MAVLink parameters counted from 0, so p[4], p[5] and p[6] are latitude, longitude
    // and height where the command has a place. NaN is a parameter left open.
    double p[7] = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
};

inline std::vector<PlanItem> readQgcPlan(const QByteArray& json, QStringList* problems)
{
    std::vector<PlanItem> items;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    const QJsonObject plan = doc.object();
    // A failed parse gives an empty object, whose missing values read as an empty string and 0, so
    // these lookups need no guard of their own.
    if (err.error != QJsonParseError::NoError || plan.value(QLatin1String("fileType")).toString() != QLatin1String("Plan")
        || plan.value(QLatin1String("version")).toInt() != 1) {
        problems->append(QStringLiteral("no plan file: ") + err.errorString());
        return items;
    }
    const QJsonObject mission = plan.value(QLatin1String("mission")).toObject();
    if (mission.value(QLatin1String("version")).toInt() != 2
        || mission.value(QLatin1String("plannedHomePosition")).toArray().size() != 3)
        problems->append(QStringLiteral("no mission of version 2 with a home position"));
    for (const QJsonValue& v : mission.value(QLatin1String("items")).toArray()) {
        const QJsonObject o = v.toObject();
        PlanItem item;
        item.command = o.value(QLatin1String("command")).toInt();
        item.frame = o.value(QLatin1String("frame")).toInt();
        const QJsonArray params = o.value(QLatin1String("params")).toArray();
        if (o.value(QLatin1String("type")).toString() != QLatin1String("SimpleItem") || params.size() != 7
            || !o.value(QLatin1String("autoContinue")).toBool())
            problems->append(QStringLiteral("item %1 is no simple item of 7 parameters").arg(items.size() + 1));
        // JSON has no NaN, so a plan writes null for a parameter left open. Parameters missing
        // from a short list stay NaN as well.
        for (int i = 0; i < 7 && i < params.size(); ++i)
            item.p[i] = params[i].isNull() ? kNaN : params[i].toDouble();
        // Faulty items are kept too, so the item numbers in flyQgc's problems match the places in
        // the file.
        items.push_back(item);
    }
    return items;
}

// Flies the items. `commandsRunWithTheNavItemBefore`: the commands that follow a
// navigation item run when that item starts and it then lasts its time (ArduPilot);
// without it each item runs when the one before is done (PX4). Each photo must come
// the settle time after its aim has turned the aircraft at the asked rate, and the
// next aim only the settle time after the photo.
inline Flight flyQgc(const QByteArray& json, bool commandsRunWithTheNavItemBefore, double settle)
{
    Flight flight;
    const std::vector<PlanItem> items = readQgcPlan(json, &flight.problems);
    // Seconds of commanded waiting only. Neither the flight between places nor a turn moves this
    // clock; a turn only pushes aimedAt ahead, so the plan needs explicit delays to cover it.
    double now = 0.0;     // when the current command runs
    double navEnd = 0.0;  // when the current navigation item is done (ArduPilot)
    double heading = kNaN, gimbalPitch = kNaN, gimbalYaw = kNaN;
    bool yawToNorth = false;
    // Far in the past, so the first aim and the first photo have nothing to wait for. A photo
    // before any aim passes the time check but carries NaN angles.
    double aimedAt = -1e9, lastPhoto = -1e9;
    double lat = kNaN, lon = kNaN, height = kNaN;
    bool arrived = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const PlanItem& it = items[i];
        const QString at = QStringLiteral("item %1: ").arg(i + 1);
        // MAVLink's waypoint, return to launch, take-off and delay.
        const bool nav = it.command == 16 || it.command == 20 || it.command == 22 || it.command == 93;
        double lasts = 0.0;
        if (it.command == 16 || it.command == 22) {
            if (it.frame != 3)
                flight.problems.append(at + QStringLiteral("not above home"));
            lat = it.p[4], lon = it.p[5], height = it.p[6];
            // A take-off sets the place but does not count as arriving, so a photo needs a
            // waypoint first. A delay leaves this state as it is.
            arrived = it.command == 16;
            lasts = it.command == 16 ? it.p[0] : 0.0;
        } else if (it.command == 93) {
            if (it.p[1] != -1 || it.p[2] != -1 || it.p[3] != -1)
                flight.problems.append(at + QStringLiteral("a delay until a time of day"));
            lasts = it.p[0];
        } else if (it.command == 20) {
            arrived = false;
        }
        if (nav) {
            // Take a delay of 3 s, then one of 5 s, from time 0. ArduPilot runs the commands after
            // the first at 0 and those after the second at 3, with navEnd at 8. PX4 runs them at 3
            // and at 8.
            if (commandsRunWithTheNavItemBefore) {
                now = navEnd;
                navEnd = now + lasts;
            } else {
                now += lasts;
            }
            continue;
        }
        if (it.frame != 2)
            flight.problems.append(at + QStringLiteral("a command in a frame of its own"));
        switch (it.command) {
        case 115: {  // CONDITION_YAW: angle, rate, direction, relative
            // A relative turn adds to the current heading and may leave 0..360: 350 plus 20 gives
            // 370. circularGap and the fmod at the photo fold it back to 10.
            const double target = it.p[3] == 1 ? heading + it.p[0] * (it.p[2] == -1 ? -1 : 1) : it.p[0];
            if (!(it.p[0] >= 0 && it.p[0] <= 360) || !(it.p[1] > 0))
                flight.problems.append(at + QStringLiteral("a turn to %1 at %2/s").arg(it.p[0]).arg(it.p[1]));
            // From an unknown heading the longest possible turn is assumed, half a circle.
            const double turn = std::isnan(heading) ? 180.0 : circularGap(heading, target);
            if (now < lastPhoto + settle)
                flight.problems.append(at + QStringLiteral("a turn before the photo is done"));
            // Turning from 0 to 90 at 30 degrees a second takes 3 s, so an aim at time 10 is done
            // at 13, and with 2 s to settle the photo may come from 15 on. The maximum keeps an
            // earlier aim that ends later.
            aimedAt = std::max(aimedAt, now + turn / it.p[1]);
            heading = target;
            break;
        }
        case 1000:  // DO_GIMBAL_MANAGER_PITCHYAW: pitch, yaw, rates, flags, -, gimbal
            if (now < lastPhoto + settle)
                flight.problems.append(at + QStringLiteral("a gimbal move before the photo is done"));
            gimbalPitch = it.p[0];
            gimbalYaw = it.p[1];
            // With this flag bit set the gimbal's yaw is measured from north; otherwise it is
            // measured from the nose.
            yawToNorth = (int(it.p[4]) & 16) != 0;
            // The gimbal move itself is given no time, but it must not cut short a turn still
            // under way, hence the maximum.
            aimedAt = std::max(aimedAt, now);
            break;
        case 2000:  // IMAGE_START_CAPTURE: camera, interval, count, number
            if (it.p[1] != 0 || it.p[2] != 1)
                flight.problems.append(at + QStringLiteral("not one picture"));
            if (!arrived)
                flight.problems.append(at + QStringLiteral("a picture away from the place"));
            if (now < aimedAt + settle)
                flight.problems.append(at + QStringLiteral("a picture %1 s after its aim").arg(now - aimedAt));
            // A yaw from the nose is added to the heading and folded: nose 350 and gimbal 20 give
            // 730, which becomes 10. The extra 360 lifts a negative sum: 10 and -30 give 340.
            flight.photos.push_back(
                Photo{yawToNorth ? gimbalYaw : std::fmod(heading + gimbalYaw + 360.0, 360.0), gimbalPitch, lat, lon, height});
            // Holds the next turn or gimbal move back until the settle time has passed.
            lastPhoto = now;
            break;
        default:
            flight.problems.append(at + QStringLiteral("command %1").arg(it.command));
        }
    }
    return flight;
}

}  // namespace replay
