/*
 * Turns a waypoint mission into the bytes of a KMZ archive without touching the disk. kmzArchive
 * is the way in: it first has the two XML documents of the archive built as byte arrays, then
 * packs them with libzip into a memory buffer and copies that buffer out. The two documents draw
 * on the same helpers for the mission settings, the point and the shot actions, so a change there
 * reaches both and they stay in agreement. The route is two waypoints at the same coordinates and
 * different heights, and the photos are all taken at the first.
 */
#include "mission_kmz.h"

#include "numbers.h"

#include <QXmlStreamWriter>

#include <zip.h>

#include <memory>

const char* const kWpmlNamespace = "http://www.dji.com/wpmz/1.0.2";

namespace {

const char* const KML_NAMESPACE = "http://www.opengis.net/kml/2.2";
// Flight speeds, m/s: the route's waypoints lie a metre apart.
const char* const SPEED = "5";

// The model numbers WPML names for the catalogue's aircraft that fly its missions;
// the others are left to the app that loads the file.
struct DroneModel {
    const char* camera;
    int drone;
    int subType;
    int payload;  // -1: none named
};
const DroneModel DRONES[] = {
    {"M3E", 77, 0, 66},
    {"MMI4", 68, 0, -1},
};

// The match is exact, letter case included. Null is an ordinary result: the mission is then
// written without any drone or payload block.
const DroneModel* droneOf(const QString& camera)
{
    for (const DroneModel& d : DRONES)
        if (camera == QLatin1String(d.camera))
            return &d;
    return nullptr;
}

// Writes elements by namespace address and leaves the prefixes to QXmlStreamWriter. The
// constructor leaves kml and Document open and finish() closes them, so open and close calls in
// between must balance. The byte array is written to as the calls come and must outlive this
// object.
class Kml {
public:
    explicit Kml(QByteArray* out) : w_(out)
    {
        w_.setAutoFormatting(true);
        w_.setAutoFormattingIndent(2);
        w_.writeStartDocument();
        // Namespaces declared before the first element is started apply to that element, so both
        // land on the kml root and hold for the whole document.
        w_.writeDefaultNamespace(QLatin1String(KML_NAMESPACE));
        w_.writeNamespace(QLatin1String(kWpmlNamespace), QStringLiteral("wpml"));
        w_.writeStartElement(QLatin1String(KML_NAMESPACE), QStringLiteral("kml"));
        w_.writeStartElement(QLatin1String(KML_NAMESPACE), QStringLiteral("Document"));
    }
    void finish()
    {
        w_.writeEndElement();
        w_.writeEndElement();
        w_.writeEndDocument();
    }
    void open(const char* wpmlName) { w_.writeStartElement(QLatin1String(kWpmlNamespace), QLatin1String(wpmlName)); }
    void openKml(const char* name) { w_.writeStartElement(QLatin1String(KML_NAMESPACE), QLatin1String(name)); }
    void close() { w_.writeEndElement(); }
    void value(const char* wpmlName, const QString& text)
    {
        w_.writeTextElement(QLatin1String(kWpmlNamespace), QLatin1String(wpmlName), text);
    }
    void value(const char* wpmlName, const char* text) { value(wpmlName, QLatin1String(text)); }
    void value(const char* wpmlName, double number) { value(wpmlName, missionNumber(number)); }
    // A literal 0 is an exact match for int, so it lands here and not in the const char* overload
    // as a null pointer.
    void value(const char* wpmlName, int number) { value(wpmlName, QString::number(number)); }
    void kmlValue(const char* name, const QString& text)
    {
        w_.writeTextElement(QLatin1String(KML_NAMESPACE), QLatin1String(name), text);
    }

private:
    QXmlStreamWriter w_;
};

void missionConfig(Kml& k, const WaypointMission& m)
{
    k.open("missionConfig");
    k.value("flyToWaylineMode", "safely");
    // The pilot decides what follows the panorama; a lost link brings the aircraft home.
    k.value("finishAction", "noAction");
    k.value("exitOnRCLost", "executeLostAction");
    k.value("executeRCLostAction", "goBack");
    k.value("takeOffSecurityHeight", 20);
    k.value("globalTransitionalSpeed", SPEED);
    // For M3E this gives drone 77, sub-type 0 and payload 66; for MMI4 drone 68 and sub-type 0
    // with no payload block, its payload being -1.
    if (const DroneModel* d = droneOf(m.camera)) {
        k.open("droneInfo");
        k.value("droneEnumValue", d->drone);
        k.value("droneSubEnumValue", d->subType);
        k.close();
        if (d->payload >= 0) {
            k.open("payloadInfo");
            k.value("payloadEnumValue", d->payload);
            k.value("payloadPositionIndex", 0);
            k.close();
        }
    }
    k.close();
}

void point(Kml& k, const MissionPlace& p)
{
    k.openKml("Point");
    // KML puts longitude before latitude. The height is not part of the point; the placemarks
    // carry it in elements of their own.
    k.kmlValue("coordinates", missionNumber(p.longitude, 8) + QLatin1Char(',') + missionNumber(p.latitude, 8));
    k.close();
}

// Leaves two elements open, the action and its parameter block, so that the values written next
// fall inside the block. Every call needs its endAction, which closes both.
void action(Kml& k, int id, const char* func)
{
    k.open("action");
    k.value("actionId", id);
    k.value("actionActuatorFunc", func);
    k.open("actionActuatorFuncParam");
}

void endAction(Kml& k)
{
    k.close();
    k.close();
}

// Writes one action group per shot, all bound to waypoint 0 and started by reaching it. Within a
// group the order matters: turn the aircraft, tilt the gimbal, wait for things to settle, then
// take the photo.
void shotGroups(Kml& k, const WaypointMission& m)
{
    double heading = 0.0;
    for (int i = 0; i < m.shots.size(); ++i) {
        const double h = missionHeading(m.shots[i].yaw, MissionFormat::Kmz);
        // Takes the shorter way round from the previous heading. The floored remainder keeps the
        // difference within 0 to 360 even when it is negative: from 170 to -170 it is 20, so
        // clockwise; from 0 to -90 it is 270, so counterclockwise. Exactly 180 goes clockwise, as
        // does the first shot, which has no previous heading here.
        const bool clockwise = i == 0 || num::flooredMod(h - heading, 360.0) <= 180.0;
        heading = h;
        k.open("actionGroup");
        k.value("actionGroupId", i);
        k.value("actionGroupStartIndex", 0);
        k.value("actionGroupEndIndex", 0);
        k.value("actionGroupMode", "sequence");
        k.open("actionTrigger");
        k.value("actionTriggerType", "reachPoint");
        k.close();

        action(k, 0, "rotateYaw");
        k.value("aircraftHeading", h);
        k.value("aircraftPathMode", clockwise ? "clockwise" : "counterClockwise");
        endAction(k);

        action(k, 1, "gimbalRotate");
        k.value("gimbalHeadingYawBase", "north");
        k.value("gimbalRotateMode", "absoluteAngle");
        // Only pitch is enabled on the gimbal; the yaw of the shot comes from the aircraft's turn
        // in the action before.
        k.value("gimbalPitchRotateEnable", 1);
        k.value("gimbalPitchRotateAngle", m.shots[i].pitch);
        k.value("gimbalRollRotateEnable", 0);
        k.value("gimbalRollRotateAngle", 0);
        k.value("gimbalYawRotateEnable", 0);
        k.value("gimbalYawRotateAngle", 0);
        k.value("gimbalRotateTimeEnable", 0);
        k.value("gimbalRotateTime", 0);
        k.value("payloadPositionIndex", 0);
        endAction(k);

        action(k, 2, "hover");
        k.value("hoverTime", kMissionSettleSeconds);
        endAction(k);

        action(k, 3, "takePhoto");
        k.value("payloadPositionIndex", 0);
        // Suffixes count from 1 while the group ids count from 0, so group 0 takes the picture
        // marked shot1.
        k.value("fileSuffix", QStringLiteral("shot%1").arg(i + 1));
        k.value("useGlobalPayloadLensIndex", 0);
        endAction(k);

        k.close();
    }
}

// The heights of the route's two waypoints.
double heightOf(const WaypointMission& m, int index) { return m.place.height + index * kKmzEndStep; }

}  // namespace

QByteArray wpmlTemplateKml(const WaypointMission& m)
{
    QByteArray out;
    Kml k(&out);
    k.value("author", "zorvane");
    missionConfig(k, m);
    k.openKml("Folder");
    k.value("templateType", "waypoint");
    k.value("templateId", 0);
    k.open("waylineCoordinateSysParam");
    k.value("coordinateMode", "WGS84");
    k.value("heightMode", "relativeToStartPoint");
    k.close();
    k.value("autoFlightSpeed", SPEED);
    k.value("globalHeight", m.place.height);
    k.value("caliFlightEnable", 0);
    k.value("gimbalPitchMode", "manual");
    k.open("globalWaypointHeadingParam");
    k.value("waypointHeadingMode", "fixed");
    k.value("waypointHeadingPathMode", "followBadArc");
    k.close();
    k.value("globalWaypointTurnMode", "toPointAndStopWithDiscontinuityCurvature");
    k.value("globalUseStraightLine", 0);
    for (int index = 0; index < 2; ++index) {
        k.openKml("Placemark");
        point(k, m.place);
        k.value("index", index);
        k.value("ellipsoidHeight", heightOf(m, index));
        k.value("height", heightOf(m, index));
        // Each placemark uses its own height, since the global one equals that of the first
        // waypoint only. Speed, heading and turn mode do come from the global values above.
        k.value("useGlobalHeight", 0);
        k.value("useGlobalSpeed", 1);
        k.value("useGlobalHeadingParam", 1);
        k.value("useGlobalTurnParam", 1);
        if (index == 0)
            shotGroups(k, m);
        k.close();
    }
    k.close();
    k.finish();
    return out;
}

// Unlike the template, this document has no global heading or turn settings to refer to, so each
// placemark spells out its speed, heading and turn in full.
QByteArray wpmlWaylines(const WaypointMission& m)
{
    QByteArray out;
    Kml k(&out);
    missionConfig(k, m);
    k.openKml("Folder");
    k.value("templateId", 0);
    k.value("executeHeightMode", "relativeToStartPoint");
    k.value("waylineId", 0);
    k.value("autoFlightSpeed", SPEED);
    for (int index = 0; index < 2; ++index) {
        k.openKml("Placemark");
        point(k, m.place);
        k.value("index", index);
        k.value("executeHeight", heightOf(m, index));
        k.value("waypointSpeed", SPEED);
        k.open("waypointHeadingParam");
        k.value("waypointHeadingMode", "fixed");
        k.value("waypointHeadingPathMode", "followBadArc");
        k.close();
        k.open("waypointTurnParam");
        k.value("waypointTurnMode", "toPointAndStopWithDiscontinuityCurvature");
        k.value("waypointTurnDampingDist", 0);
        k.close();
        if (index == 0)
            shotGroups(k, m);
        k.close();
    }
    k.close();
    k.finish();
    return out;
}

namespace {

// The message is copied into the returned string, so the caller may release the error or the
// archive straight afterwards, but not before.
QString zipReason(zip_error_t* error)
{
    return QStringLiteral("cannot make the KMZ archive: %1").arg(QString::fromLocal8Bit(zip_error_strerror(error)));
}

QString zipReason(zip_t* archive) { return zipReason(zip_get_error(archive)); }

// A fixed time in the archive (1 January 2026, 00:00, MS-DOS form), so that the same
// mission gives the same bytes.
constexpr zip_uint16_t DOS_TIME = 0;
// The year since 1980 sits from bit 9 up, the month from bit 5 and the day in the lowest five
// bits: 46 * 512 + 32 + 1 = 23585.
constexpr zip_uint16_t DOS_DATE = ((2026 - 1980) << 9) | (1 << 5) | 1;

}  // namespace

// On failure returns false with the reason in `error` and leaves `bytes` as it was; `bytes` is
// assigned only once the whole archive has been read back.
bool kmzArchive(const WaypointMission& mission, QByteArray* bytes, QString* error)
{
    // These arrays must live until zip_close: libzip is handed pointers to their data, not copies,
    // and reads them only when the archive is closed.
    const QByteArray files[] = {wpmlTemplateKml(mission), wpmlWaylines(mission)};
    const char* const names[] = {"wpmz/template.kml", "wpmz/waylines.wpml"};

    zip_error_t zerr;
    zip_error_init(&zerr);
    std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> target(zip_source_buffer_create(nullptr, 0, 0, &zerr),
                                                                   zip_source_free);
    if (!target) {
        *error = zipReason(&zerr);
        zip_error_fini(&zerr);
        return false;
    }
    zip_source_keep(target.get());  // the archive's close must leave the written bytes
    // On success the archive takes over one of the two references to the buffer and gives it up on
    // close or discard; the other stays with `target`, which frees it on return.
    zip_t* archive = zip_open_from_source(target.get(), ZIP_TRUNCATE, &zerr);
    if (!archive) {
        *error = zipReason(&zerr);
        zip_error_fini(&zerr);
        zip_source_free(target.get());  // the reference zip_open_from_source did not take
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        zip_source_t* src = zip_source_buffer(archive, files[i].constData(), zip_uint64_t(files[i].size()), 0);
        const zip_int64_t index = src ? zip_file_add(archive, names[i], src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            *error = zipReason(archive);
            // zip_file_add takes the source over only when it succeeds, so after a failure it
            // still has to be freed here. Past this point it belongs to the archive, and
            // discarding the archive is enough.
            if (src)
                zip_source_free(src);
            zip_discard(archive);
            return false;
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) < 0
            || zip_file_set_dostime(archive, zip_uint64_t(index), DOS_TIME, DOS_DATE, 0) < 0) {
            *error = zipReason(archive);
            zip_discard(archive);
            return false;
        }
    }
    // The compression and writing happen here. A failed close leaves the archive allocated, so its
    // error can still be read before it is discarded.
    if (zip_close(archive) < 0) {
        *error = zipReason(archive);
        zip_discard(archive);
        return false;
    }

    zip_stat_t st;
    // The size is known only after the close has written the archive, and the buffer has to be
    // opened again for reading.
    if (zip_source_stat(target.get(), &st) < 0 || zip_source_open(target.get()) < 0) {
        *error = zipReason(zip_source_error(target.get()));
        return false;
    }
    QByteArray out(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t n = zip_source_read(target.get(), out.data(), st.size);
    zip_source_close(target.get());
    // The array was left uninitialized, so a short read, or the -1 of a failed one, must not pass
    // as a result.
    if (n != zip_int64_t(st.size)) {
        *error = zipReason(zip_source_error(target.get()));
        return false;
    }
    *bytes = out;
    return true;
}
