// The pattern as it is, kept in memory: the edit document's stored form,
// the pattern settings and the pattern-level command chain. Putting it back
// gives the document byte for byte; a copy is put back only when it reads
// back (checked when it is taken, or before it is put back), so the way back
// never loses the pattern.
#pragma once

#include <cstdint>
#include <vector>

#include "app/pattern_header.h"

class CVRD42KDoc;

namespace sq5 {

class PatternMemento {
 public:
  // False when the document cannot be stored or (verify) its copy does not
  // read back; the document is unchanged either way.
  bool Take(CVRD42KDoc& doc, bool verify = true);
  // Whether the copy reads back (checked by Take when it verified).
  bool ReadsBack() const;
  // Whether doc's stored form is the copy's (the settings are not
  // compared).
  bool Matches(CVRD42KDoc& doc) const;
  // Puts the copy back into doc and the settings. keepImageLayer: the
  // image layer of the DXF import stays (it is not part of the copy).
  void Restore(CVRD42KDoc& doc, bool keepImageLayer = false) const;
  // Puts back the settings only (the document kept its stored form).
  void RestoreSettings() const { g_PatternSettings = settings_; }

 private:
  std::vector<unsigned char> bytes_;
  uint8_t version_ = 0;
  bool unitsUpgraded_ = false;
  PatternSettings settings_{};
  bool hadCommandHead_ = false;
};

}  // namespace sq5
