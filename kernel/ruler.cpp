// Step and tick layout of the view's ruler and scale bar.
#include "kernel/ruler.h"
#include "kernel/rounding.h"

#include <cmath>


namespace {

// trunc(x) as an int, saturated (NaN gives 0).
int TruncInt(double x) {
  // NaN is the one value unequal to itself; it must be caught here because converting it to int is
  // undefined.
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return 2147483647;
  if (x <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(x);
}

}  // namespace

int ChooseRulerStep(double x, int* digit, double* spacing, int* decade) {
  *decade = -100;
  if (x < 0.01) return 1;
  int d = 0;
  double unit = 0.0;
  int dec = 0;
  if (x <= 0.05) {
    // The factor slightly above 100 tips halves upwards: 0.015 becomes 1.5015 and gives digit 2.
    d = RoundHalfAway(x * 100.1), unit = 0.01, dec = -2;
  } else if (x <= 0.1) {
    // Between digit 5 and digit 1 of the next decade the choice changes at the midpoint; the later
    // bands repeat this.
    if (x < 0.075) d = 5, unit = 0.01, dec = -2;
    else d = 1, unit = 0.1, dec = -1;
  } else if (x <= 0.5) {
    d = RoundHalfAway(x * 10.01), unit = 0.1, dec = -1;
  } else if (x <= 1.0) {
    if (x < 0.75) d = 5, unit = 0.1, dec = -1;
    else d = 1, unit = 1.0, dec = 0;
  } else if (x <= 5.0) {
    // For x = 3.2 the digit is 3 and the spacing 3 * 50 / 3.2 = 46.875 pixels.
    d = RoundHalfAway(x), unit = 1.0, dec = 0;
  } else if (x <= 10.0) {
    if (x < 7.5) d = 5, unit = 1.0, dec = 0;
    else d = 1, unit = 10.0, dec = 1;
  } else if (x <= 50.0) {
    d = RoundHalfAway(x / 10.0), unit = 10.0, dec = 1;
  } else if (x <= 100.0) {
    if (x < 75.0) d = 5, unit = 10.0, dec = 1;
    else d = 1, unit = 100.0, dec = 2;
  } else if (x <= 500.0) {
    d = RoundHalfAway(x / 100.0), unit = 100.0, dec = 2;
  } else if (x <= 1000.0) {
    if (x < 750.0) d = 5, unit = 100.0, dec = 2;
    else d = 1, unit = 1000.0, dec = 3;
  } else if (x <= 3000.0) {
    d = RoundHalfAway(x / 1000.0), unit = 1000.0, dec = 3;
  } else {
    return 1;  // above 3000, and NaN
  }
  *digit = d;
  *spacing = d * 50 * unit / x;
  *decade = dec;
  return 0;
}

int ComputeRulerTicks(RulerLayout* l) {
  if (l->clientWidth < 200 || l->clientHeight < 200) return 1;
  if (!(l->zoom > 0.0) || l->resolution <= 0) return 1;  // no mapping to millimetres
  const double zoom = l->zoom;
  const double res = l->resolution;
  const double x0 = (RoundHalfAway((l->canvasWidth / -2) / zoom) * res +
                     l->viewOffsetX / zoom * res) /
                    1000.0;
  const double y0 = (RoundHalfAway((l->canvasHeight / 2) / zoom) * res -
                     l->viewOffsetY / zoom * res) /
                    1000.0;
  int xDigit = 0, yDigit = 0, xDecade = 0, yDecade = 0;
  double xSpacing = 0.0, ySpacing = 0.0;
  const double xMm = l->clientWidth / zoom * res / 1000.0;
  const double yMm = l->clientHeight / zoom * res / 1000.0;
  // Both arguments reduce to 50 * res / (zoom * 1000), so the axes normally agree: zoom 0.5 and
  // resolution 100 give 10 mm, a step of 10 mm every 50 pixels. The layout has one decade for both
  // axes, so differing ones are refused.
  if (ChooseRulerStep(xMm * 50.0 / l->clientWidth, &xDigit, &xSpacing, &xDecade) != 0 ||
      ChooseRulerStep(yMm * 50.0 / l->clientHeight, &yDigit, &ySpacing, &yDecade) != 0 ||
      xDecade != yDecade) {
    return 1;
  }
  // The refusals lie above this point, so a return of 1 leaves the out fields unchanged.
  l->decade = xDecade;
  const double o = x0 * zoom / res * 1000.0;
  // Truncation already rounds up for negative values; the extra 1 does so from zero on. With
  // spacing 50, o = -400 gives -376 / 50, so b = -7, and o = 100 gives 124 / 50, so b = 3.
  const int b = TruncInt((o + 24.0) / xSpacing) + (o >= 0.0 ? 1 : 0);
  l->firstLabelX = b * xDigit;
  l->firstPositionX = l->canvasWidth / 2 - l->viewOffsetX + b * xSpacing;
  l->digitX = xDigit;
  l->spacingX = xSpacing;
  const double u = y0 * zoom / res * 1000.0;
  // Mirrors the x axis, because y grows upwards: the first tick lies below the top edge. With u =
  // 300 and spacing 50, d = 5.
  const int d = TruncInt((u - 24.0) / ySpacing) - (u <= 0.0 ? 1 : 0);
  l->firstLabelY = d * yDigit;
  l->firstPositionY = l->canvasHeight / 2 - l->viewOffsetY - d * ySpacing;
  // Negative because labels decrease down the screen.
  l->digitY = -yDigit;
  l->spacingY = ySpacing;
  return 0;
}
