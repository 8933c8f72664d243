/*
 * Ties each command-position dialog to its radio buttons and turns the chosen button into an
 * insertion code. A dialog is found by class name, its layout gives the list of radios, and a
 * radio's place in that list is the index that PositionCode translates. Nothing but this order
 * links PositionRadios and PositionCode, so the two have to change together.
 */
#include "dialogs/command_positions.h"

#include <cstring>

#include "app/command_ids.h"

namespace sq5 {

const std::vector<PositionDialogEntry>& PositionDialogs() {
  using L = PositionLayout;
  // Built on the first call and kept until the program ends, so pointers into it stay valid.
  // Captions are the template id times 100 (135 gives 13500) up to template 372; the larger
  // templates take 65260 to 65268, above the shared texts, which end at 65240 + 15 = 65255.
  static const std::vector<PositionDialogEntry> entries = {
      {"SB_STOP_DLG", 135, 13500, L::Four, 25002, cmd::kStop},
      {"SB_ITOK_DLG", 137, 13700, L::Four, 25003, cmd::kThreadTrim},
      {"SB_KLMP_DLG", 139, 13900, L::Four, 25004, cmd::kClampReverse},
      {"SB_GAOUT_DLG", 147, 14700, L::Four, 25006, cmd::kExternalOutput},
      {"SB_GAIN_DLG", 152, 15200, L::Four, 25008, cmd::kExternalInput},
      {"SB_MARK1_DLG", 156, 15600, L::Four, 25010, cmd::kMark1},
      {"SB_MARK2_DLG", 174, 17400, L::Four, 25011, cmd::kMark2},
      {"SB_DILY_DLG", 154, 15400, L::Four, 25012, cmd::kDelay},
      {"SB_1SPN_DLG", 145, 14500, L::Four, 25014, cmd::kOneRotation},
      {"SB_D3ITO_DLG", 157, 15700, L::Four, 25015, cmd::kThirdTension},
      {"SB_COLCH_DLG", 158, 15800, L::Four, 25016, cmd::kColourChange},
      {"SB_AREAKBN_DLG", 212, 21200, L::Four, 26002, cmd::kAreaDivision},
      {"SB_ACTIVE_DLG", 210, 21000, L::Five, 26001, cmd::kActiveTension},
      {"SB_ACTIVE2_DLG", 1332, 65260, L::Five, 40011, cmd::kActiveTension2},
      {"SB_HARISPN_DLG", 1110, 65261, L::Five, 31005, cmd::kNeedleBarRotation},
      {"SB_MISSTOP_DLG", 1113, 65262, L::Five, 31002, cmd::kMachineStop},
      {"SB_NAKAOSAEICHI_DLG", 372, 37200, L::Five, 31001, cmd::kPresserIncrement},
      {"SB_NUNOATSUKENCHI_DLG", 1334, 65263, L::Five, 40013, cmd::kThicknessDetection},
      {"SB_OPTION1_DLG", 1336, 65264, L::Five, 40015, cmd::kOption1},
      {"SB_OPTION2_DLG", 1338, 65265, L::Five, 40017, cmd::kOption2},
      {"SB_KARAOSAE_DLG", 5000, 65266, L::Feed, 40001, cmd::kPresserLiftFeed},
      {"SB_KARASPEED_DLG", 1112, 65267, L::Feed, 31004, cmd::kFeedSpeed},
      {"SB_NIUSPEED_DLG", 1111, 65268, L::Speed, 31003, cmd::kSewingSpeed},
      {"SB_MESKUDO_DLG", 213, 21300, L::Knife, 26003, cmd::kKnifeDrive},
      {"SB_ISEKOMI_DLG", 214, 21400, L::Easing, 26004, cmd::kEasingAmount},
  };
  return entries;
}

// Compares names exactly, case included; className must not be null. The result points into the
// static table, so the caller must not free it. An unknown name gives null.
const PositionDialogEntry* FindPositionDialog(const char* className) {
  for (const PositionDialogEntry& entry : PositionDialogs())
    if (std::strcmp(entry.className, className) == 0) return &entry;
  return nullptr;
}

std::vector<PositionRadio> PositionRadios(PositionLayout layout) {
  // A control id alone does not tell the place: 382 is after an element in Four, but the start of
  // the element in Five.
  switch (layout) {
    case PositionLayout::Four:
      return {{382, kPosAfterElement}, {383, kPosAfterNeedle}, {384, kPosFeedPoint},
              {388, kPosAfterCommand}};
    case PositionLayout::Five:
      return {{382, kPosElementStart}, {383, kPosAfterElement}, {384, kPosAfterNeedle},
              {390, kPosFeedPoint}, {388, kPosAfterCommand}};
    case PositionLayout::Feed:
      return {{382, kPosFeedStart}, {383, kPosFeedPoint}, {384, kPosAfterCommand}};
    case PositionLayout::Speed:
      return {{382, kPosElementStart}, {384, kPosAfterNeedle}, {388, kPosAfterCommand}};
    case PositionLayout::Knife:
      return {{384, kPosAfterElement}, {388, kPosAfterNeedle}, {390, kPosFeedPoint},
              {412, kPosAfterCommand}};
    case PositionLayout::Easing:
      return {{382, kPosAllElements}, {383, kPosOneElement}};
  }
  return {};
}

int PositionCode(PositionLayout layout, int index) {
  // A place has the same code in whichever layout offers it, and both kinds of start share 4.
  // Index 1 of Speed is radio 384, after needle-point data, and gives 1; index 1 of Feed is the
  // feed point and gives 2.
  static constexpr int kFive[] = {4, 0, 1, 2, 3};
  static constexpr int kFeed[] = {4, 2, 3};
  static constexpr int kSpeed[] = {4, 1, 3};
  switch (layout) {
    case PositionLayout::Four:
    case PositionLayout::Knife: return index >= 0 && index <= 3 ? index : -1;
    case PositionLayout::Five: return index >= 0 && index <= 4 ? kFive[index] : -1;
    case PositionLayout::Feed: return index >= 0 && index <= 2 ? kFeed[index] : -1;
    case PositionLayout::Speed: return index >= 0 && index <= 2 ? kSpeed[index] : -1;
    case PositionLayout::Easing: return -1;
  }
  return -1;
}

}  // namespace sq5
