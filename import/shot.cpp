/*
 * Turns the tags of one image into the values the import places it by. computeShot() reads angles,
 * altitude and position, picks yaw and pitch by the kind of camera, holds them within kMaxAngle
 * and only then derives the preview point. Camera codes come from a table and a few prefix rules,
 * which modelName() combines. modelCodesOf() searches the table backwards and asks modelName() to
 * confirm each hit, so it lists no model that would be recognised as another camera. Nothing is
 * kept between calls.
 */
#include "shot.h"

#include "camera.h"
#include "numbers.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

// One camera may have several rows; where a model is repeated, the order of the rows decides.
struct ModelEntry {
    const char* model;
    const char* camera;
};

// In lookup order; the repeats of FC8282 and FC8284 are never reached, and FC3582 is
// answered by the prefix rule before its own entry.
const std::array<ModelEntry, 35> MODELS = {{
    {"FC1102", "SPA"},   {"FC200", "P2V"},     {"FC220", "MAV"},    {"FC2204", "ZOO"},   {"FC300C", "P3"},
    {"FC300S", "P3P"},   {"FC300E", "P3P"},    {"FC300X", "P3P"},   {"FC300XW", "P3A"},  {"FC330", "P4"},
    {"FC350", "X3"},     {"FC350H", "X3O"},    {"FC350Z", "X3OZ"},  {"FC550", "X5"},     {"FC550RAW", "X5"},
    {"FC6310", "P4P"},   {"FC6510", "X4S"},    {"FC6520", "X5S"},   {"FC6540", "X7"},    {"L1D-20c", "HAS"},
    {"FC7203", "MMI"},   {"FC7303", "MMI"},    {"FC3170", "AI2"},   {"L2D-20c", "HAS2"}, {"FC3411", "AIS"},
    {"FC3582", "MMI3"},  {"FC8482", "MMI4"},   {"FC8282", "AI3"},   {"FC8284", "AI3T"},  {"L3D-100c", "M4P"},
    {"FC9284", "M4PT"},  {"FC4382", "M4PT"},   {"FC8282", "AI3"},   {"FC8284", "AI3T"},  {"FC9313", "MMI4"},
}};

}  // namespace

QStringList modelCodesOf(const QString& code)
{
    QStringList codes;
    // contains() drops repeated rows, and modelName() must give the same code back. For "MMI3" the
    // list stays empty: its one row is FC3582, which modelName() answers with "MMI".
    for (const ModelEntry& e : MODELS)
        if (code == QLatin1String(e.camera) && !codes.contains(QLatin1String(e.model)) &&
            modelName(QLatin1String(e.model)) == code)
            codes << QLatin1String(e.model);
    return codes;
}

namespace {

QString firstExactMatch(const QString& model)
{
    for (const ModelEntry& e : MODELS)
        if (model == QLatin1String(e.model))
            return QString::fromLatin1(e.camera);
    return QString();
}

// No value means that no rule applies and the table decides. "OSM" has no row in the table, so
// this is the one way to it.
std::optional<QString> prefixRule(const QString& model)
{
    if (model.startsWith(QLatin1String("FC7203")) || model.startsWith(QLatin1String("FC3582")))
        return QStringLiteral("MMI");
    if (model.startsWith(QLatin1String("OSMO")))
        return QStringLiteral("OSM");
    if (model.startsWith(QLatin1String("FC550")))
        return QStringLiteral("X5");
    return std::nullopt;
}

double heldAngle(double value) { return std::clamp(value, -kMaxAngle, kMaxAngle); }

// A value that no tag set prints as the integer 0; one that was read, as a decimal.
QString valueText(const std::optional<double>& v) { return v ? num::decimalText(*v) : QStringLiteral("0"); }

}  // namespace

QString modelName(const QString& model)
{
    // The prefix rules are tried right after the exact test of every entry, so they
    // already answer at the first entry, before any other exact match.
    for (const ModelEntry& e : MODELS) {
        if (model == QLatin1String(e.model))
            return firstExactMatch(model);
        if (const std::optional<QString> code = prefixRule(model))
            return *code;
    }
    // Neither a row nor a prefix fits. The comparisons are case-sensitive, so "fc3411" ends here
    // too.
    return QString();
}

QString recognitionModelText(const QString& model)
{
    // "FC2204" with one NUL has 7 characters and is cut to "FC2204"; "FC220" with one NUL has 6
    // and keeps it.
    if (model.size() > 6) {
        const int nul = model.indexOf(QChar(0));
        if (nul >= 0)
            return model.left(nul);
    }
    return model;
}

bool isGimbalCamera(const QString& kamera) { return cameraTraits(kamera).gimbalYaw; }

double osmoPitch(double gimbalPitch)
{
    // The pitch is folded into a half turn around the horizon, then its sign is turned: -30 gives
    // 240, 60 after the modulo, -30 after the subtraction and 30 as the result.
    const double r = num::roundTo(num::flooredMod(gimbalPitch + 270, 180) - 90, 1);
    // Negating a zero would give -0.0, hence the separate case.
    return r == 0.0 ? 0.0 : -r;
}

ShotPoint previewPoint(double yaw, double pitch)
{
    // Counted like the planners' points, from yaw 0 on (the painter's half turn puts
    // yaw 0 in the middle), and wrapped into the preview's width.
    const double degrees = num::flooredMod(static_cast<double>(num::roundToInt(heldAngle(yaw) + 180)) + 180, 360);
    // Yaw 0 gives x 0, yaw 90 gives 135 and yaw -90 gives 405; x stays below 540.
    const double x = degrees * 1.5;
    // Pitch 90 lies at y 0, the horizon at 135 and pitch -90 at 270.
    const double y = static_cast<double>(num::roundToInt((90 - heldAngle(pitch)) * 1.5));
    return ShotPoint{x, y};
}

ShotValues computeShot(const TagMap& tags, const QString& kamera)
{
    double gimbalYaw = 0, gimbalPitch = 0, gimbalRoll = 0, flightYaw = 0, flightPitch = 0;
    bool hasAngles = false;
    std::optional<double> latitude, longitude, altitude;
    bool altitudeRead = false;
    auto tag = [&](const char* key) { return check_key(tags, QLatin1String(key)); };

    // A block without a gimbal yaw changes nothing. One that has it replaces all the values of an
    // earlier block, even those it lacks itself.
    auto readBlock = [&](const tagkey::DjiBlock& block) {
        if (tag(block.gimbalYaw).isEmpty())
            return;
        hasAngles = true;
        altitude = safe_float(tag(block.relativeAltitude));
        altitudeRead = parseDecimal(tag(block.relativeAltitude)).has_value();
        gimbalYaw = safe_float(tag(block.gimbalYaw));
        gimbalPitch = safe_float(tag(block.gimbalPitch));
        gimbalRoll = safe_float(tag(block.gimbalRoll));
        flightYaw = safe_float(tag(block.flightYaw));
        flightPitch = safe_float(tag(block.flightPitch));
    };
    readBlock(tagkey::DJI_FIRST);
    // Read last, so the second block wins when both carry a gimbal yaw.
    readBlock(tagkey::DJI_SECOND);

    const QString latText = tag(tagkey::LATITUDE);
    if (!latText.isEmpty()) {
        const QString lonText = tag(tagkey::LONGITUDE);
        if (!lonText.isEmpty()) {
            const std::optional<double> lat = gps2value(latText);
            const std::optional<double> lon = gps2value(lonText);
            // Both coordinates must be readable; half a position is dropped.
            if (lat && lon) {
                latitude = lat;
                longitude = lon;
                // South and west lie below zero; a zero stays unsigned.
                if (tag(tagkey::LATITUDE_REF).trimmed() == QLatin1String("S") && *latitude != 0.0)
                    latitude = -*latitude;
                if (tag(tagkey::LONGITUDE_REF).trimmed() == QLatin1String("W") && *longitude != 0.0)
                    longitude = -*longitude;
            }
        }
    }

    ShotValues shot;
    shot.hasAngles = hasAngles;
    if (isGimbalCamera(kamera)) {
        shot.yaw = gimbalYaw;
        shot.pitch = cameraTraits(kamera).handHeldPitch ? osmoPitch(gimbalPitch) : gimbalPitch;
    } else {
        shot.yaw = flightYaw;
        // A gimbal pitch of exactly 0 gives way to a steep aircraft pitch: flight pitch 45 is
        // used, while at 30 the pitch stays 0.
        shot.pitch = (gimbalPitch == 0.0 && flightPitch > 30) ? flightPitch : gimbalPitch;
    }
    shot.yaw = heldAngle(shot.yaw);
    shot.pitch = heldAngle(shot.pitch);
    shot.roll = heldAngle(gimbalRoll);
    shot.point = previewPoint(shot.yaw, shot.pitch);
    // Longitude comes first. An image without any of these tags gives "0° 0° 0m".
    shot.GPS_POSITION = valueText(longitude) + QStringLiteral("\u00B0 ") + valueText(latitude) + QStringLiteral("\u00B0 ") +
                valueText(altitude) + QStringLiteral("m");
    shot.latitude = latitude;
    shot.longitude = longitude;
    // The position text shows whatever safe_float() gave, but the altitude is passed on only if
    // its text parsed as a decimal.
    if (altitudeRead)
        shot.relativeAltitude = altitude;
    return shot;
}
