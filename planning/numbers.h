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

}  // namespace num
