// Field rules of the sewing-condition dialog: the default pitches and
// widths, speeds, editing preferences, reader options, reference values
// and the interface language. The form holds the texts as typed and the
// radio indexes; CommitSewingConditionForm checks every field in the fixed
// order and, only when all pass, writes the globals and the 24 keys of
// section [NUI_DLG] and [LANG] LANG_SEL.
#pragma once

#include <string>

namespace sq5 {

// Control ids.
enum SewingConditionControl {
  kNuiSpeed = 400, kNuiSpeedSpin = 404, kNuiFeedSpeed = 414, kNuiLanguage = 416,
  kNuiSewPitch = 408, kNuiSewPitchSpin = 410, kNuiFeedPitch = 423, kNuiFeedPitchSpin = 425,
  kNuiZigzagPitch = 427, kNuiZigzagWidth = 428, kNuiSatinPitch = 430, kNuiHZigzagPitch = 444,
  kNuiTatamiPitch = 431, kNuiStaggeredPitch = 432, kNuiStaggeredWidth = 437,
  kNuiCornerRadius = 440, kNuiAngle = 1319, kNuiPltP1X = 1320, kNuiPltP1Y = 1321,
  kNuiPltP2X = 1322, kNuiPltP2Y = 1323, kNuiCharWidth = 1324, kNuiCharHeight = 1325,
  kNuiActiveBase = 689, kNuiActive2 = 1328, kNuiPresserBase = 690, kNuiMcnReset = 539,
};

struct SewingConditionForm {
  // Texts by field.
  std::string speed, sewPitch, feedPitch, zigzagPitch, zigzagWidth, satinPitch, hZigzagPitch,
      tatamiPitch, staggeredPitch, staggeredWidth, cornerRadius, angle;
  std::string pltP1X, pltP1Y, pltP2X, pltP2Y, charWidth, charHeight;
  std::string activeBase, active2, presserBase;
  int feedSpeedIndex = 0;  // entry i shows 50 - i
  // Radio indexes (0 the first radio of the group).
  int confirmWindow = 0;     // 433 show / 435 hide
  int addAfter = 0;          // 638 after / 640 before
  int cutCopy = 0;           // 644 yes / 647 no
  int save = 0;              // 713 save / 714 do not
  int presserIncrement = 0;  // 462 increment / 466 absolute
  int dxfSpline = 0;         // 1317 / 1318
  int vdtJoin = 0;           // 386 / 389
  int needleDisplay = 0;     // 391 standard / 393 emphasis
  int pfatOffset = 0;        // 715 keep / 716 do not
  int mcnReset = 0;          // check box 539
  int language = -1;         // index in the language-name table, -1 none
};

// The form as the globals and the settings file hold it; *languageAtOpen
// receives [LANG] LANG_SEL as read.
SewingConditionForm LoadSewingConditionForm(int* languageAtOpen);

struct SewingConditionResult {
  int failedControl = 0;         // 0 when committed
  bool languageChanged = false;  // message 532 was shown
};
SewingConditionResult CommitSewingConditionForm(void* owner, SewingConditionForm* form,
                                                int languageAtOpen);

// The up-down controls. Each reads its text (an empty text does nothing),
// checks its class (false with the class message shown) and writes the
// stepped value back only when it lies within the bounds. A positive delta
// lowers, any other raises.
bool StepSpeedText(void* owner, std::string* text, int delta, int largestSpeed);
bool StepPitchText(void* owner, std::string* text, int delta, double resolutionMm,
                   int minimumUnits, int maximumUnits);

}  // namespace sq5
