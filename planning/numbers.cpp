#include "numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace num {

QString intText(long long value) { return QString::number(value); }

QString flagText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString decimalText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");

    // Shortest round-trip digits in scientific form: d.ddddde[+-]x
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    const int exponent = std::atoi(sci.c_str() + ePos + 1);

    std::string sign;
    if (!mantissa.empty() && mantissa[0] == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits.push_back(c);

    std::string out;
    if (value != 0.0 && (exponent < -4 || exponent >= 16)) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        char expBuf[16];
        std::snprintf(expBuf, sizeof expBuf, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += expBuf;
    } else if (exponent < 0) {
        out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        const size_t intDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            out = digits + std::string(intDigits - digits.size(), '0') + ".0";
        } else {
            out = digits.substr(0, intDigits) + "." + digits.substr(intDigits);
        }
    }
    return QString::fromStdString(sign + out);
}

long long truncToInt(double value)
{
    // A value outside the integer range (or NaN) has no integer text; keep the
    // conversion defined rather than let it be undefined behaviour.
    if (std::isnan(value))
        return 0;
    if (value >= 9.2e18)
        return 9200000000000000000LL;
    if (value <= -9.2e18)
        return -9200000000000000000LL;
    return static_cast<long long>(std::trunc(value));
}

double roundTo(double value, int places)
{
    if (!std::isfinite(value))
        return value;
    // glibc's printf converts the exact binary value and rounds ties to even,
    // which is the rounding the texts need; strtod gives the nearest double back.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", places, value);
    return std::strtod(buf, nullptr);
}

long long roundToInt(double value) { return truncToInt(std::nearbyint(value)); }

double flooredMod(double value, double divisor)
{
    double mod = std::fmod(value, divisor);
    if (mod != 0.0) {
        if ((divisor < 0) != (mod < 0))
            mod += divisor;
    } else {
        mod = std::copysign(0.0, divisor);
    }
    return mod;
}

double angleValue(double degrees)
{
    // + 0.0 makes a negative zero a zero: no file should say -0.0.
    return roundTo(degrees, 9) + 0.0;
}

double yawHalfTurns(double yaw)
{
    double y = flooredMod(angleValue(yaw), 360);
    if (y > 180)
        y -= 360;
    return angleValue(y);
}

double yawFullTurn(double yaw)
{
    const double y = angleValue(flooredMod(angleValue(yaw), 360));
    return y >= 360 ? 0.0 : y;
}

}  // namespace num
