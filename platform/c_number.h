// Number conversions in the manner of the C library's atof, atol and atoi,
// but independent of the process locale (a GUI toolkit may switch
// LC_NUMERIC to one whose decimal point is a comma) and saturating instead
// of overflowing.
#pragma once

namespace sq5 {

// Leading white space, optional sign, a decimal number with an optional
// fraction and exponent; 0.0 when there is no number. Reads up to the first
// byte that cannot continue the number.
double AtofC(const char* text);
// Leading white space, optional sign, decimal digits; saturates at the
// range of long; 0 when there are no digits.
long AtolC(const char* text);
// As AtolC, saturated to the range of int.
int AtoiC(const char* text);

}  // namespace sq5
