/*
 * Moves the display-colour bands between two global tables, a form of texts and the settings file.
 * Committing checks the form in passes over its rows and stops at the first pass that fails. Later
 * passes rely on earlier ones: the order and overlap passes convert texts without checking them
 * again, and the overlap pass uses the values as array indexes. The globals are written after the
 * last pass, and the settings file is then filled from the globals.
 */
#include "dialogs/colour_bands.h"

#include <cstdlib>
#include <vector>

#include "app/message_ids.h"
#include "app/range_checks.h"
#include "app/text_checks.h"
#include "kernel/rounding.h"
#include "app/settings.h"
#include "app/settings_keys.h"
#include "app/settings_profile.h"
#include "dialogs/field_checks.h"
#include "platform/profile_file.h"

namespace sq5 {
namespace {

// Row 25, for example, is entry 5 of g_ColourBandNa. The result is a reference, so the commit
// writes the global itself.
ColourBand& GlobalBand(int row) {
  return row < kBandsPerGroup ? g_ColourBandAt[row] : g_ColourBandNa[row - kBandsPerGroup];
}

// -1 marks an empty end, as in the globals. It is unambiguous only after the range check has
// refused negative numbers.
int ValueOf(const std::string& text) {
  return text.empty() ? -1 : static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// Applies a check to every non-empty end; true when none failed.
template <typename Check>
bool CheckEnds(ColourBandForm* form, Check check) {
  bool ok = true;
  for (ColourBandRow& row : *form) {
    // Clears marks left by an earlier pass or OK. The loop visits every row even after a failure,
    // so all failing fields are marked together.
    row.fromError = row.toError = false;
    if (!row.from.empty() && !check(row.from)) row.fromError = true;
    if (!row.to.empty() && !check(row.to)) row.toError = true;
    ok = ok && !row.fromError && !row.toError;
  }
  return ok;
}

}  // namespace

ColourBandForm LoadColourBandForm() {
  ColourBandForm form;
  for (int i = 0; i < kBandRows; ++i) {
    const ColourBand& band = GlobalBand(i);
    ColourBandRow& row = form[i];
    row.from = band.from == -1 ? std::string() : std::to_string(band.from);
    row.to = band.to == -1 ? std::string() : std::to_string(band.to);
    row.red = static_cast<int>(band.colour & 0xFF);
    row.green = static_cast<int>((band.colour >> 8) & 0xFF);
    row.blue = static_cast<int>((band.colour >> 16) & 0xFF);
  }
  return form;
}

int CommitColourBandForm(void* owner, ColourBandForm* form) {
  // 1. Characters.
  if (!CheckEnds(form, [](const std::string& t) { return IsIntegerText(t.c_str(), 0) != 0; })) {
    ShowErrorMessage(owner, kMsgPositiveInteger);
    return kMsgPositiveInteger;
  }
  // 2. Range 0..999 (the message names the same range).
  if (!CheckEnds(form, [](const std::string& t) {
        const int v = ValueOf(t);
        return v >= 0 && v <= 999;
      })) {
    ShowErrorMessage(owner, kMsgBandRange);
    return kMsgBandRange;
  }
  // 3.-4. Order: both ends given and to not below from.
  bool ordered = true;
  for (ColourBandRow& row : *form) {
    const int from = ValueOf(row.from), to = ValueOf(row.to);
    if (from == -1 && to == -1) continue;
    // A single -1 here means one end is missing. 10 to 5 fails too, while 5 to 5 passes as a band
    // of one value.
    if (from == -1 || to == -1 || to < from) {
      row.fromError = row.toError = true;
      ordered = false;
    }
  }
  if (!ordered) {
    ShowErrorMessage(owner, kMsgBandReversed);
    return kMsgBandReversed;
  }
  // 5. Overlap within each group.
  bool overlap = false;
  for (int group = 0; group < 2; ++group) {
    // A new table per group lets an AT band and an NA band cover the same values. Its 1000 entries
    // fit the checked range 0..999.
    std::vector<int> used(1000, 0);
    for (int i = group * kBandsPerGroup; i < (group + 1) * kBandsPerGroup; ++i) {
      ColourBandRow& row = (*form)[i];
      const int from = ValueOf(row.from), to = ValueOf(row.to);
      if (from == -1) continue;
      // Both ends belong to the band, so 0..10 followed by 10..20 collides at 10. Only the later
      // row is marked.
      for (int v = from; v <= to; ++v) {
        if (used[v] != 0) {
          row.fromError = row.toError = true;
          overlap = true;
          break;
        }
        used[v] = 1;
      }
    }
  }
  if (overlap) {
    ShowErrorMessage(owner, kMsgBandOverlap);
    return kMsgBandOverlap;
  }
  // 6. Commit.
  for (int i = 0; i < kBandRows; ++i) {
    const ColourBandRow& row = (*form)[i];
    ColourBand& band = GlobalBand(i);
    band.from = ValueOf(row.from);
    band.to = ValueOf(row.to);
    // Red takes the lowest byte: red 255, green 128, blue 0 gives 0x0080FF.
    band.colour = static_cast<uint32_t>(row.red & 0xFF) |
                  static_cast<uint32_t>(row.green & 0xFF) << 8 |
                  static_cast<uint32_t>(row.blue & 0xFF) << 16;
  }
  ProfileFile(GetProfileName()).Update([](ProfileDocument& doc) {
    for (int i = 0; i < kBandRows; ++i) {
      const bool na = i >= kBandsPerGroup;
      // Numbering restarts at 1 in each group, so row 20 is NA band 1.
      const int number = (na ? i - kBandsPerGroup : i) + 1;
      const ColourBand& band = GlobalBand(i);
      doc.SetInt("IROWAKE", ColourBandKey(na, number, "_F"), band.from);
      doc.SetInt("IROWAKE", ColourBandKey(na, number, "_T"), band.to);
      doc.SetInt("IROWAKE", ColourBandKey(na, number, "_RCOL"), band.colour & 0xFF);
      doc.SetInt("IROWAKE", ColourBandKey(na, number, "_GCOL"), (band.colour >> 8) & 0xFF);
      doc.SetInt("IROWAKE", ColourBandKey(na, number, "_BCOL"), (band.colour >> 16) & 0xFF);
    }
    return true;
  });
  return 0;
}

}  // namespace sq5
