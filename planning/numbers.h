#pragma once
// The number rules every written text follows: files, titles and messages must
// show the same digits for the same double everywhere in the program.
#include <QString>

namespace num {

// Plain decimal digits, leading minus for negatives.
QString intText(long long value);

// Shortest digits that read back as the same double; positional with at least one
// digit after the point, exponent form (1e-05, 1e+16) below 0.0001 and from 1e16 up.
QString decimalText(double value);

// "True" or "False".
QString flagText(bool value);

// Drops the fraction toward zero.
long long truncToInt(double value);

// Rounds the exact value of the double to `places` decimals, exact ties to even,
// and returns the double nearest to that decimal.
double roundTo(double value, int places);

// Rounds to an integer, ties to even (2.5 -> 2, 3.5 -> 4).
long long roundToInt(double value);

// Remainder with the sign of the divisor ((-30) mod 360 = 330).
double flooredMod(double value, double divisor);

// A computed angle as the files that hold angles write it: the double nearest to the
// angle rounded to 9 decimals, a billionth of a degree, far below what any gimbal or
// lens tells apart. The sums the generators make then read as the numbers they stand
// for (102.85, not 102.85000000000002); a value read from a file keeps its digits.
double angleValue(double degrees);

// The yaw as angleValue in (-180, 180]: -180 and 360 are 180 and 0.
double yawHalfTurns(double yaw);

// The yaw as angleValue in [0, 360): -90 and 360 are 270 and 0.
double yawFullTurn(double yaw);

}  // namespace num
