// The benchmarks' plot-made pattern: a plot of 500 strokes, each 20 passes
// of 200 mm back and forth 0.5 mm apart, at an angle of up to 35 degrees
// from the horizontal, spread over 240 x 150 mm (plotter units of 25 um).
// Imported on UXM-2516 (normal sewing at 2 mm) it is a pattern of about
// 1,010,000 needle drops in 500 elements of about 2,000 each: few elements
// of many drops, whose polylines reach across much of the view.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace sq5bench {

inline std::string PlotOfPasses(int strokes = 500, int passes = 20) {
  uint64_t state = 20261218;
  auto next = [&state](double range) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0 * range;
  };
  constexpr double kUnitsPerMm = 40.0, kPass = 200.0, kApart = 0.5;
  constexpr double kAreaWidth = 240.0, kAreaHeight = 150.0, kPi = 3.14159265358979323846;
  std::string text = "IN;SP1;";
  char buffer[64];
  for (int s = 0; s < strokes; ++s) {
    const double angle = (next(70.0) - 35.0) * kPi / 180.0;
    const double ux = std::cos(angle), uy = std::sin(angle);  // along a pass
    const double nx = -uy, ny = ux;                           // to the next pass
    const double side = (passes - 1) * kApart;
    // The stroke's box, then its place inside the area.
    const double xs[4] = {0, kPass * ux, side * nx, kPass * ux + side * nx};
    const double ys[4] = {0, kPass * uy, side * ny, kPass * uy + side * ny};
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
      minX = std::fmin(minX, xs[i]), maxX = std::fmax(maxX, xs[i]);
      minY = std::fmin(minY, ys[i]), maxY = std::fmax(maxY, ys[i]);
    }
    const double x0 = next(kAreaWidth - (maxX - minX)) - minX;
    const double y0 = next(kAreaHeight - (maxY - minY)) - minY;
    for (int p = 0; p < passes; ++p) {
      const double bx = x0 + p * kApart * nx, by = y0 + p * kApart * ny;
      const double ends[2][2] = {{bx, by}, {bx + kPass * ux, by + kPass * uy}};
      const int first = p % 2, second = 1 - first;
      if (p == 0) {
        std::snprintf(buffer, sizeof buffer, "PU%d,%d;PD", int(std::lround(ends[first][0] * kUnitsPerMm)),
                      int(std::lround(ends[first][1] * kUnitsPerMm)));
        text += buffer;
      } else {
        std::snprintf(buffer, sizeof buffer, "%d,%d,", int(std::lround(ends[first][0] * kUnitsPerMm)),
                      int(std::lround(ends[first][1] * kUnitsPerMm)));
        text += buffer;
      }
      std::snprintf(buffer, sizeof buffer, "%d,%d%s", int(std::lround(ends[second][0] * kUnitsPerMm)),
                    int(std::lround(ends[second][1] * kUnitsPerMm)), p + 1 == passes ? ";" : ",");
      text += buffer;
    }
  }
  return text + "PU;SP0;";
}

}  // namespace sq5bench
