/*
 * Converts the print settings of a pattern to the page set-up form and back, and steps its number
 * fields. LoadPageSetupForm turns stored codes into list indexes and CommitPageSetupForm reverses
 * this, so a change to one mapping has to be made in both. The step functions check only the text
 * they change, while the commit checks the margins and the spacing again before it stores.
 * CommitMcnPrintFlags stands apart and updates the program's own flags in memory and in the
 * settings profile.
 */
#include "dialogs/page_setup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/message_ids.h"
#include "app/settings_profile.h"
#include "app/text_checks.h"

namespace sq5 {
namespace {

std::string Cut(const std::string& text, size_t n) { return text.substr(0, n); }

bool IsUnsigned(const std::string& text) {
  return IsUnsignedText(text.c_str(), static_cast<int>(text.size())) != 0;
}
bool IsDecimal(const std::string& text) {
  return IsDecimalText(text.c_str(), static_cast<int>(text.size())) != 0;
}

// The margin check (compared unsigned, so a negative value fails too).
bool MarginInRange(long value) { return value >= 0 && value <= 50; }
// The bounds are floats like the value, so a typed 0.1 equals the lower bound and passes.
bool SpacingInRange(float value) { return !(value < 0.1f) && !(value > 1000.0f); }

std::string Format1(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

PageSetupForm LoadPageSetupForm(const PatternSettings& pattern) {
  // A page never set up (an imported or machine-data pattern) shows the
  // page a new pattern has, which is also what it prints on.
  PatternSettings s = pattern;
  // Fills in the local copy, so opening the dialog does not change the pattern.
  if (!HasPageSetup(s)) SetNewPatternPrintFields(s);
  PageSetupForm f;
  // Another paper code shows as -1, and the commit then leaves the stored paper size as it was.
  f.paperIndex = s.paperSize == 9 ? 0 : s.paperSize == 12 ? 1 : s.paperSize == 8 ? 2 : -1;
  f.orientationIndex = s.orientation == 1 ? 0 : 1;
  f.left = std::to_string(s.margins[0]);
  f.top = std::to_string(s.margins[1]);
  f.right = std::to_string(s.margins[2]);
  f.bottom = std::to_string(s.margins[3]);
  f.axes = s.printFlags[0] != 0;
  f.editArea = s.printFlags[1] != 0;
  f.needlePoints = s.printFlags[2] != 0;
  // Stored as 1 for monochrome and 2 for colour; a value other than 1 shows as colour.
  f.colourIndex = s.printFlags[3] == 1 ? 1 : 0;
  f.managementInfo = s.printFlags[4] != 0;
  f.sewingWidthIndex = s.sewingLineWidth - 1;
  f.shapeWidthIndex = s.shapeLineWidth - 1;
  f.grid = s.gridPrinted != 0;
  f.gridShapeIndex = s.gridPrintStyle != 0 ? 1 : 0;
  // The interval is stored in tenths of a millimetre: 25 shows as "2.5".
  f.spacing = Format1(s.gridPrintInterval / 10.0);
  f.gridColour = static_cast<uint32_t>(s.gridPrintColour);
  return f;
}

int StepMargin(std::string* text, int delta) {
  const std::string t = Cut(*text, 7);
  if (!IsUnsigned(t)) return kMsgPositiveInteger;
  // At 50 a raise gives 51 and at 0 a lowering gives -1; both fail the range check and leave the
  // text alone.
  const long value = std::atol(t.c_str()) + (delta <= 0 ? 1 : -1);
  if (!MarginInRange(value)) return kMsgMarginRange;
  *text = std::to_string(value);
  return 0;
}

int StepGridSpacing(std::string* text, int delta) {
  const std::string t = Cut(*text, 7);
  if (!IsDecimal(t)) return kMsgPositiveReal;
  const float value = static_cast<float>(std::atof(t.c_str())) + (delta <= 0 ? 0.1f : -0.1f);
  if (!SpacingInRange(value)) return kMsgSpacingRange;
  *text = Format1(value);
  return 0;
}

int CommitPageSetupForm(const PageSetupForm& form, PatternSettings* settings, int* message) {
  *message = 0;
  // Only the first characters of a text count: two for a margin, enough for the largest value 50,
  // and six for the spacing, enough for "1000.0".
  const std::string top = Cut(form.top, 2), bottom = Cut(form.bottom, 2);
  const std::string left = Cut(form.left, 2), right = Cut(form.right, 2);
  const std::string spacing = Cut(form.spacing, 6);
  // An empty field has no control id to report, so -1 is returned, with the same message for the
  // spacing as for the margins.
  for (const std::string* field : {&top, &bottom, &left, &right, &spacing})
    if (field->empty()) {
      *message = kMsgPositiveInteger;
      return -1;
    }
  const struct {
    const std::string* text;
    int control;
  } margins[] = {{&top, kPsMarginTop}, {&bottom, kPsMarginBottom}, {&left, kPsMarginLeft},
                 {&right, kPsMarginRight}};
  for (const auto& m : margins) {
    if (!IsUnsigned(*m.text)) {
      *message = kMsgPositiveInteger;
      return m.control;
    }
    if (!MarginInRange(std::atol(m.text->c_str()))) {
      *message = kMsgMarginRange;
      return m.control;
    }
  }
  if (!IsDecimal(spacing)) {
    *message = kMsgPositiveReal;
    return kPsGridSpacing;
  }
  const float value = static_cast<float>(std::atof(spacing.c_str()));
  if (!SpacingInRange(value)) {
    *message = kMsgSpacingRange;
    return kPsGridSpacing;
  }
  PatternSettings& s = *settings;
  // The factor slightly above 10 offsets the float's error before the cast cuts: 0.7 is held as
  // 0.69999999, which times 10 would give 6, but here gives 7.
  s.gridPrintInterval = static_cast<int32_t>(static_cast<double>(value) * 10.0001);
  if (form.paperIndex >= 0 && form.paperIndex <= 2)
    s.paperSize = static_cast<int16_t>(form.paperIndex == 0 ? 9 : form.paperIndex == 1 ? 12 : 8);
  s.orientation = static_cast<int16_t>(form.orientationIndex == 0 ? 1 : 2);
  // The stored order is left, top, right, bottom, unlike the order in which the margins were
  // checked.
  s.margins[0] = std::atoi(left.c_str());
  s.margins[1] = std::atoi(top.c_str());
  s.margins[2] = std::atoi(right.c_str());
  s.margins[3] = std::atoi(bottom.c_str());
  s.printFlags[0] = form.axes ? 1 : 0;
  s.printFlags[1] = form.editArea ? 1 : 0;
  s.printFlags[2] = form.needlePoints ? 1 : 0;
  s.printFlags[3] = form.colourIndex == 0 ? 2 : 1;
  s.printFlags[4] = form.managementInfo ? 1 : 0;
  s.sewingLineWidth = form.sewingWidthIndex + 1;
  s.shapeLineWidth = form.shapeWidthIndex + 1;
  s.gridPrinted = form.grid ? 1 : 0;
  s.gridPrintStyle = form.gridShapeIndex == 1 ? 1 : 0;
  s.gridPrintColour = static_cast<int32_t>(form.gridColour);
  return 0;
}

void CommitMcnPrintFlags(const int (&flags)[kMcnPrintFlagCount]) {
  for (int i = 0; i < kMcnPrintFlagCount; ++i) {
    g_McnPrintFlags[i] = flags[i];
    WriteProfileInt("MCN_OUT_DLG", g_McnPrintKeyNames[i], flags[i]);
  }
}

}  // namespace sq5
