/*
 * Turns digitizer samples into pointer moves and tool clicks. HandleDigitizerSample filters a
 * sample, converts its position with DigitizerToPattern, moves the pointer and only then passes a
 * changed button to OnButton, so a press acts at the position of its own packet. What button 1
 * does depends on the calibration state and on the number of picked pattern points: it sets the
 * origin, the axis, a registration point, or clicks. The calibration sits in one global state
 * without a lock, while the picked points and the registration step are globals of the editor.
 */
#include "input/digitizer_mode.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "kernel/rounding.h"
#include "view/bar_commands.h"
#include "view/input_dispatch.h"
#include "view/tool_host.h"
#include "view/view_globals.h"
#include "platform/state_reset.h"

namespace sq5 {

DigitizerModeState g_DigitizerModeState;

void ResetDigitizerModeState() { g_DigitizerModeState = DigitizerModeState{}; }

namespace {
const StateReset kDigitizerModeReset("input/digitizer", kStateOrderInput,
                                      [] { ResetDigitizerModeState(); });
}  // namespace

namespace {

// Both limits are raw counts of 0.1 mm and apply to each axis separately: 100 mm for a jump, 1 mm
// around the origin.
constexpr int kJumpLimit = 1000;
constexpr int kOriginTolerance = 10;

DigitizerModeState& S() { return g_DigitizerModeState; }

IntPoint LayerOffset() {
  return g_ActiveLayer == 2 ? IntPoint{g_Layer2Offset.x, g_Layer2Offset.y} : IntPoint{0, 0};
}

void Rotate(double a, double x, double y, double* rx, double* ry) {
  *rx = std::cos(a) * x - std::sin(a) * y;
  *ry = std::sin(a) * x + std::cos(a) * y;
}

void EndRegistration() {
  g_PickPointCount = 0;
  SetPickMode(0);
  HostRedraw();
}

void Register(IntPoint d1, IntPoint d2) {
  HostBeep();
  const double m = S().magnification / 100.0;
  const IntPoint layer = LayerOffset();
  // The picked pattern points, without the layer offset, in 0.1 mm.
  const auto counts = [&](IntPoint p) {
    // g_Resolution is micrometres per pattern unit, so 500 units at resolution 10 are 5000
    // micrometres, or 50 counts.
    return IntPoint{TruncateTolerant(static_cast<double>(p.x - layer.x) * g_Resolution / 100.0),
                    TruncateTolerant(static_cast<double>(p.y - layer.y) * g_Resolution / 100.0)};
  };
  const IntPoint p1 = counts(g_TwoPickPoints[0]), p2 = counts(g_TwoPickPoints[1]);
  const double px = p2.x - p1.x, py = p2.y - p1.y;
  const double dx = d2.x - d1.x, dy = d2.y - d1.y;
  // The pattern distance is scaled to the size of the drawing before the 5 percent comparison.
  // 1000 counts at 200 percent become 2000: a digitized length of 2100 passes (limit 1995), one of
  // 2110 is refused (limit 2004.5).
  const double patternLength = RoundHalfAway(std::hypot(px, py) * m);
  const double digitizerLength = std::hypot(dx, dy);
  if (digitizerLength == 0 || patternLength < 0.95 * digitizerLength ||
      patternLength > 1.05 * digitizerLength) {
    // The previous calibration stays in force.
    HostMessage(kMsgPointInvalid);
    g_DigitizerRegStep = 0;
    EndRegistration();
    return;
  }
  const double angle = std::atan2(py, px) - std::atan2(dy, dx);
  double rx = 0, ry = 0;
  // Finds the raw position of pattern point 0,0 by walking back from d1 along p1, scaled and
  // turned into digitizer axes. Without rotation, d1 = (500, 300), p1 = (100, 50) and 200 percent
  // give the origin (300, 200), and converting d1 yields p1 again.
  Rotate(-angle, -std::trunc(p1.x * m), -std::trunc(p1.y * m), &rx, &ry);
  S().angle = angle;
  S().origin = {static_cast<int>(std::trunc(d1.x + rx)), static_cast<int>(std::trunc(d1.y + ry))};
  S().calibState = 2;
  g_DigitizerRegStep = 2;
  EndRegistration();
}

void OnButton(int button) {
  DigitizerModeState& s = S();
  if (button == 1) {
    if (s.calibState == 0) {
      s.origin = s.transformed;
      s.calibState = 1;
      HostBeep();
    } else if (s.calibState == 1) {
      if (std::abs(s.transformed.x) <= kOriginTolerance &&
          std::abs(s.transformed.y) <= kOriginTolerance) {
        HostMessage(kMsgOriginIsReference);
      } else {
        // In state 1 positions are raw minus origin, not yet rotated. The negated direction turns
        // this point onto the positive X axis: (100, 100) gives -45 degrees.
        s.angle = std::atan2(-static_cast<double>(s.transformed.y), s.transformed.x);
        s.calibState = 2;
        HostBeep();
      }
    } else if (g_PickPointCount == 0) {
      const IntPoint layer = LayerOffset();
      // The click uses the cursor, where the pointer was last put, and not the transformed
      // position, which also follows one-count jitter. The cursor is kept without the layer
      // offset, so it is added here.
      DispatchLeftClick(nullptr, kSourceDigitizer, s.cursor.x + layer.x, s.cursor.y + layer.y);
    } else if (g_PickPointCount == 3) {
      if (g_DigitizerRegStep == 0) {
        g_DigitizerRegStep = 1;
        HostBeep();
      } else if (g_DigitizerRegStep == 1) {
        Register(s.regPoints[0], s.regPoints[1]);
      }
    }
  } else if (button == 4) {
    if (s.calibState == 2 && g_PickPointCount == 0)
      ViewInput().UndoLastInputPoint();
  } else if (button == 8) {
    if (s.calibState == 2 && g_PickPointCount == 0) CancelTool(nullptr, kSourceDigitizer);
  }
}

}  // namespace

int CheckMagnificationText(const char* text, int* value) {
  const size_t n = text == nullptr ? 0 : std::strlen(text);
  if (n == 0 || n > 5) return kMsgDrawingScale;
  int v = 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return kMsgDrawingScale;
    // At most five digits keep this below 100000, so it cannot overflow; leading zeros are
    // accepted.
    v = v * 10 + (text[i] - '0');
  }
  // 0 would later divide the traced distances.
  if (v == 0) return kMsgDrawingScale;
  *value = v;
  return 0;
}

void BeginDigitizerCalibration(int magnification) {
  const int keepRegStep = g_DigitizerRegStep;
  ResetDigitizerModeState();
  g_DigitizerRegStep = keepRegStep;
  S().magnification = magnification > 0 ? magnification : 100;
  S().calibState = 0;
}

IntPoint DigitizerToPattern(IntPoint raw) {
  const DigitizerModeState& s = S();
  double x = raw.x, y = raw.y;
  if (s.calibState >= 1) {
    x -= s.origin.x;
    y -= s.origin.y;
  }
  if (s.calibState < 2) return {static_cast<int>(x), static_cast<int>(y)};
  const double m = s.magnification / 100.0;
  const double r = g_Resolution > 0 ? g_Resolution : 1;
  double rx = 0, ry = 0;
  Rotate(s.angle, x, y, &rx, &ry);
  // A count is 100 micrometres, divided by the drawing's scale and the unit size. 200 counts at
  // 200 percent and resolution 10 give 200 * 100 / (2 * 10) = 1000 units, or 10 mm.
  return {RoundHalfAway(rx * 100.0 / (m * r)), RoundHalfAway(ry * 100.0 / (m * r))};
}

void DropDigitizerSamples(const std::vector<DigitizerSample>& samples) {
  for (const DigitizerSample& sample : samples)
    if (sample.afterIdle) S().resumePending = true;
}

void HandleDigitizerSample(const DigitizerSample& sample,
                           const std::function<void(int x, int y)>& movePointer) {
  DigitizerModeState& s = S();
  const IntPoint raw{sample.x, sample.y};
  const bool afterIdle = sample.afterIdle || s.resumePending;
  s.resumePending = false;
  // Jump filter: a position far from the last one is noise, unless the
  // link was idle before it.
  if (!afterIdle &&
      (std::abs(raw.x - s.lastRaw.x) > kJumpLimit || std::abs(raw.y - s.lastRaw.y) > kJumpLimit))
    return;
  // A sample dropped by the filter has changed neither lastRaw nor lastButton: the next one is
  // still measured from the last accepted position, and a button change is noticed then.
  if (raw.x != s.lastRaw.x || raw.y != s.lastRaw.y) {
    const int dx = std::abs(raw.x - s.lastRaw.x), dy = std::abs(raw.y - s.lastRaw.y);
    s.lastRaw = raw;
    if (s.calibState == 2 && g_PickPointCount == 3 && g_DigitizerRegStep >= 0 &&
        g_DigitizerRegStep <= 1)
      s.regPoints[g_DigitizerRegStep] = raw;
    const IntPoint t = DigitizerToPattern(raw);
    // A change of a single count does not move the pointer, so a resting digitizer cursor does not
    // make it tremble.
    if (dx > 1 || dy > 1 || afterIdle) {
      s.cursor = t;
      if (movePointer) {
        const IntPoint layer = LayerOffset();
        movePointer(t.x + layer.x, t.y + layer.y);
      }
    }
    s.transformed = t;
  }
  // Only a change of the button acts. Packets repeated while it is held do nothing more, and the
  // release, button 0, makes the next press count again.
  if (sample.button != s.lastButton) {
    const int button = sample.button;
    s.lastButton = button;
    OnButton(button);
  }
}

}  // namespace sq5
