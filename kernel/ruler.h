// Step and tick layout of the view's ruler and scale bar.
#pragma once

struct RulerLayout {
  // in
  int clientWidth;
  int clientHeight;
  int viewOffsetX;
  int viewOffsetY;
  int canvasWidth;
  int canvasHeight;
  double zoom;
  int resolution;  // 0.001 mm per unit
  // out
  int firstLabelX;
  double firstPositionX;
  int digitX;
  double spacingX;
  int firstLabelY;
  double firstPositionY;
  int digitY;
  double spacingY;
  int decade;
};

// Tick step for x millimetres per 50 pixels: digit x 10^decade mm every
// spacing pixels. Returns 0, or 1 when x is below 0.01 or above 3000.
int ChooseRulerStep(double x, int* digit, double* spacing, int* decade);

// Fills the out fields of the layout. Returns 0, or 1 when no layout is
// possible.
int ComputeRulerTicks(RulerLayout* layout);
