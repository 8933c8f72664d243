// The command-position dialogs: before the user clicks where a
// machine-control command goes, the command's dialog asks which kind of
// place the click means. Every dialog is one of a few radio layouts; the
// dialog stores the radio index in g_CommandInsertPosition and the view
// turns it into the insertion code. This table names every dialog, its
// template, layout, help topic and the view command that opens it.
#pragma once

#include <vector>

namespace sq5 {

enum class PositionLayout {
  Four,    // after element data, after needle-point data, feed point, after a command
  Five,    // start of element data first, then the four
  Feed,    // start of feed data, feed point, after a command
  Speed,   // start of element data, after needle-point data, after a command
  Knife,   // knife kind, then the four places
  Easing,  // all elements or one element
};

// Texts shared by the dialogs (dialog texts kPositionTextBase + n).
inline constexpr int kPositionTextBase = 65240;
enum PositionText {
  kPosGroup = 0, kPosAfterElement, kPosAfterNeedle, kPosFeedPoint, kPosAfterCommand,
  kPosElementStart, kPosFeedStart, kPosCentreKnife, kPosCornerKnife, kPosKnifeGroup,
  kPosAllElements, kPosOneElement, kPosEasingGroup, kPosOk, kPosCancel, kPosHelp,
};

struct PositionRadio {
  int control;
  int text;  // PositionText
};

struct PositionDialogEntry {
  const char* className;
  int templateId;
  int captionId;  // dialog text of the caption
  PositionLayout layout;
  int helpTopic;
  int command;    // the view command that opens it (and its registry id)
};

const std::vector<PositionDialogEntry>& PositionDialogs();
const PositionDialogEntry* FindPositionDialog(const char* className);
// The position radios of a layout in template order (the knife's kind
// radios and the easing targets are separate).
std::vector<PositionRadio> PositionRadios(PositionLayout layout);
// The insertion code of a radio index of the layout (-1 for the easing
// dialog, whose index is a target).
int PositionCode(PositionLayout layout, int index);

}  // namespace sq5
