/*
 * Translates the planning enums into the words used in documents and file names, and the mode word
 * back into its direction through the same table.
 */
#include "planstate.h"

#include <array>
#include <utility>

namespace {

// Both lookups read this table, so a new direction needs an entry here and a larger array size.
const std::array<std::pair<GridDirection, const char*>, 6> kGridDirectionWords{{
    {GridDirection::None, ""},
    {GridDirection::Litchi, "Litchi"},
    {GridDirection::TarvioLinear, "tarvioLinear"},
    {GridDirection::TarvioSpherical, "tarvioSpherical"},
    {GridDirection::DjiGo4, "DJI GO4"},
    {GridDirection::Generic, "GENERIC"},
}};

}  // namespace

QString gridDirectionWord(GridDirection direction)
{
    for (const auto& [d, word] : kGridDirectionWords)
        if (d == direction)
            return QLatin1String(word);
    return QString();
}

// The match is exact, case included: "litchi" gives None.
GridDirection gridDirectionNamed(const QString& word)
{
    for (const auto& [d, w] : kGridDirectionWords)
        if (word == QLatin1String(w))
            return d;
    return GridDirection::None;
}

QString rasterWord(Raster raster)
{
    return raster == Raster::Linear ? QStringLiteral("linear") : QStringLiteral("spherical");
}

QString gimbalWord(Gimbal gimbal) { return gimbal == Gimbal::Drone ? QStringLiteral("drone") : QStringLiteral("osmo"); }
