// The dialog-bar commands the main frame handles itself: the grid pitch
// and grid switches, the sewing pitch and speed of new sewing data, the
// absolute/relative option buttons and the exclusive display modes. The
// frame forwards the notifications here; the texts, messages and button
// states go back through the tool host.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "view/view_globals.h"

// Globals of the bars (1/0 flags unless noted); the grid pitch, grid snap,
// sewing pitch and speed are fields of the pattern settings.
inline int& g_EditAddAbsolute = g_ViewState.editAddAbsolute;
inline int& g_EditMoveAbsolute = g_ViewState.editMoveAbsolute;
inline int& g_EditDeleteAbsolute = g_ViewState.editDeleteAbsolute;
inline int& g_JunctionNonLinked = g_ViewState.junctionNonLinked;
inline int& g_CommandPositionEveryTime = g_ViewState.commandPositionEveryTime;
inline int& g_InputPointRelative = g_ViewState.inputPointRelative;
inline int& g_PresserIncrementMode = g_ViewState.presserIncrementMode;
// Step of the digitizer's two-point registration that follows the mouse
// pick (0 first digitizer point expected, 1 second, 2 done); the digitizer
// input reads it, the reference-point button starts it at 0.
inline int& g_DigitizerRegStep = g_ViewState.digitizerRegStep;

namespace sq5 {

// Control ids of the bar buttons.
enum BarControl {
  kBtnGridDisplay = 527, kBtnGridSnap = 533, kSpinGrid = 618,
  kSpinSewingPitch = 542, kSpinSewingSpeed = 424,
  kBtnAddMode = 679, kBtnMoveMode = 681, kBtnDeleteMode = 871,
  kBtnJunction = 874, kBtnCommandPosition = 877, kBtnInputRelative = 682,
  kBtnPresserMode = 948,
  kBtnTensionColours = 952, kBtnPresserColours = 951, kBtnDistance = 953,
  kBtnCommandCopy = 876, kBtnEmphasis = 25018, kBtnCommandMove = 880,
};

// The grid edit's text: 1 not an unsigned decimal (or empty); 2 out of
// range (minimum and maximum in mm set); 3 not a multiple of the
// resolution (pitch rounded to the nearest one); 0 exact (pitch set).
int ParseGridPitch(const std::string& text, double* minimum, double* maximum,
                   int* pitch);
// The reaction of every caller that applies a grid pitch: messages 4 and
// 41, confirmation 19. True when the pitch was applied (stored in
// g_GridPitch and written back into the grid field).
bool ApplyGridText(const std::string& text);
// Enter in the grid edit; returns whether the key goes on to the field.
bool OnGridEnter(const std::string& text);
void OnGridDisplayButton(bool pressed, const std::string& text);
void OnGridSnapButton(bool pressed, const std::string& text);
// Spin of the grid pitch: delta > 0 lowers the pitch.
void OnGridSpin(int delta, const std::string& text);
void OnSewingPitchSpin(int delta);
void OnSewingSpeedSpin(int delta);
// The push-like option buttons (679, 681, 871, 874, 877, 682, 948).
void OnOptionButton(int id, bool pressed);
// The caption index (bar-text table) the option button shows.
int OptionCaption(int id, bool pressed);
// The exclusive display modes; returns false when refused (the button is
// released again).
bool OnDisplayModeButton(int id, bool pressed);

// The seven push-like option buttons, in the order ReadCommandBarOptions
// takes their checked states.
inline constexpr int kOptionButtonCount = 7;
inline constexpr std::array<int, kOptionButtonCount> kOptionButtonIds = {
    kBtnAddMode, kBtnMoveMode, kBtnDeleteMode, kBtnJunction,
    kBtnCommandPosition, kBtnInputRelative, kBtnPresserMode};

// Whether the edit document holds no shape, sewing element or point shape.
bool EditDocumentIsEmpty();
// Refills the dialog-bar fields from the current settings (pitch and speed
// of new sewing data, grid pitch, needle count, the reference and increment
// values, the grid and option buttons) and releases the tools; after a new
// pattern, an open and a read.
void ShowDialogBarValues(int keep);

// Digitizer bar: change the input reference point (633), end the
// digitizer input (631).
void OnChangeInputReference();
void OnEndDigitizerInput();

}  // namespace sq5

// Brings the option flags into line with the buttons' checked states
// (checked counts as pressed; in the order of sq5::kOptionButtonIds) and returns
// the caption index (bar-text table) each button is to show.
std::array<int, sq5::kOptionButtonCount> ReadCommandBarOptions(
    const std::array<bool, sq5::kOptionButtonCount>& checked);

// Reference-point pick mode of the digitizer: the pointer is switched on
// (the view hands clicks to the two-point pick), menus and toolbars are
// locked; switching it off unlocks them and greys the data items of an
// empty pattern. Either way the bar's coordinate fields are cleared.
void SetPickMode(int on);
