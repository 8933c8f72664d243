// Field rules of the sewing-attribute dialogs that confirm or change the
// attributes of a sewing element when a sewing tool creates it: normal,
// zigzag, satin, area-tatami, staggered and horizontal-zigzag sewing,
// back-tack, multiple sewing, offset shape, feed, repeat and corner arc.
// A form holds the typed texts by control id and the radio (or combo)
// indexes by the id of the group's first control; Open gives the start
// values, Commit checks in the fixed order and, only when all pass, writes
// the current-setting block. Commit returns 0, or the control id of the
// failing field (its message already shown).
#pragma once

#include <map>
#include <string>

#include "app/current_setting_block.h"

namespace sq5 {

enum class AttributeDialog {
  Normal,      // SB_TUN_DLG
  Zigzag,      // SB_ZIG_DLG
  Satin,       // SB_SAT_DLG
  Tatami,      // SB_RTT_DLG
  Staggered,   // SB_CHID_DLG
  HZigzag,     // SB_SUIZIG_DLG
  BackTack,    // SB_GYA_DLG
  Multiple,    // SB_TAJYUNUI_DLG
  Offset,      // SB_OFFSET_DLG
  Feed,        // SB_KROKR_DLG
  Repeat,      // SB_REPEAT_DLG
  Corner,      // SB_CORN_DLG
};

struct AttributeForm {
  std::map<int, std::string> texts;  // edit control -> text
  std::map<int, int> choices;        // first radio of a group, or combo -> index
  // Normal sewing: whether the pitch-division and shape-point options
  // (and the angle) take part.
  bool optionsEnabled = false;

  std::string& text(int control) { return texts[control]; }
  int choice(int control) const {
    auto it = choices.find(control);
    return it != choices.end() ? it->second : 0;
  }
};

// What the openers hand over (the element being worked on).
using AttributeInputs = DialogInputs;

AttributeForm OpenAttributeForm(AttributeDialog dialog, const AttributeInputs& inputs);
int CommitAttributeForm(void* owner, AttributeDialog dialog, AttributeForm* form,
                        const AttributeInputs& inputs);

// The offset up-down: steps by the resolution within [resolution, 256 mm];
// false (message 4) for a malformed text.
bool StepOffsetText(void* owner, std::string* text, int delta, double resolutionMm);

}  // namespace sq5
