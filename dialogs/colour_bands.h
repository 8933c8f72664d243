// The field rules of the display-colour dialog: two classifications (the
// active-tension values "AT" and the presser-height increments "NA"), 20
// bands each, every band a range from..to (0 to 999) with a colour. OK
// checks all 40 bands, then stores them in the globals and in section
// [IROWAKE] of the settings file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sq5 {

inline constexpr int kBandsPerGroup = 20;
inline constexpr int kBandRows = 2 * kBandsPerGroup;  // AT 0..19, NA 20..39

struct ColourBandRow {
  std::string from;  // the texts as typed ("" for an unused end)
  std::string to;
  int red = 0, green = 0, blue = 0;
  bool fromError = false;  // painted red until the next OK re-checks it
  bool toError = false;
};

using ColourBandForm = std::array<ColourBandRow, kBandRows>;

// The form as the globals hold it (an end of -1 shows as an empty text).
ColourBandForm LoadColourBandForm();
// Checks the form in the fixed order (characters, range 0..999, order,
// overlap within each group), flags the failing fields and returns the
// error-table message of the first failing step (already shown), or 0
// after the bands were stored in the globals and the settings file.
int CommitColourBandForm(void* owner, ColourBandForm* form);

}  // namespace sq5
