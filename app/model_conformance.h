// The rules that bind a pattern to a machine model and an output format:
// the warnings after a file was read (CheckModelLimits), the refusals,
// questions and conversions before machine data is written
// (ConformPatternToModel), and the small repairs of read data
// (SanitizeLoadedPattern). All work on the edited document (GetEditDoc).
//
// The file format and the edit flags are the editor's own (g_FileFormat,
// g_EditChangeFlags, g_SewingDataChanged). What belongs to the view, the
// editing tools and the output code (element deletion and splitting, the
// presser-increment rules, the checks of the output writers) is reached
// through ConformanceHooks; the view installs them. An unset hook is taken
// as "nothing to do" (checks pass, nothing is split or shown). The new
// presser reference, its limits and the repaint after a check changed the
// pattern are told on the notification channel (ModelChanged
// kPresserReference and kPresserLimits, DocumentChanged kPatternConformed).
#pragma once

#include <functional>

class CObject;
class CSewing;
class CShape;
class CMachine;
class CVRD42KDoc;

namespace sq5 {

struct ConformanceHooks {
  // Non-zero when an element leaves the machine type's coordinate range
  // (the check shows its own message when show is set).
  std::function<int(CVRD42KDoc*, int show)> checkCoordinateRange;
  // The speed-command split of the sewing elements.
  std::function<void()> splitElementsAtSpeedCommands;
  // The command questions before output: 0 when the user cancelled.
  std::function<int(CVRD42KDoc*)> checkCommandsBeforeSave;
  // Tables of the sewing-standard variants: negative failed, positive asks.
  std::function<int(CVRD42KDoc*)> buildEasingTable;
  std::function<int(CVRD42KDoc*)> buildSeamTable;
  // Presser-increment rules (kind 20).
  std::function<int(int reference)> canShiftPresserIncrements;
  std::function<int(int reference)> shiftPresserIncrements;
  std::function<int(int value, int show)> validatePresserIncrement;
  // The spline clean-up of a read document: negative on failure.
  std::function<int(CVRD42KDoc*)> cleanSplineShapes;
  // The element (kind 1 shape, 2 sewing element) becomes current.
  std::function<void(int kind, CObject* element)> makeCurrent;
};
extern ConformanceHooks g_ConformanceHooks;

// Results of ConformPatternToModel.
enum ConformResult {
  kConformOk = 0,
  kConformCoordinates = 1,
  kConformNoSewing = 2,
  kConformSamePoint = 3,
  kConformTrimAfterFeed = 4,
  kConformPlainModelCommands = 5,
  kConformActiveTension = 6,
  kConformCommandCheck = 7,
  kConformZigzagNotAllowed = 8,
  kConformBackTack = 9,
  kConformEmptySection = 10,
  kConformStandardCommands = 11,
  kConformStopParameters = 12,
  kConformSpeedSplit = 14,
  kConformPresser = 15,
  kConformEdgeZigzag = 16,
  kConformSewingRange = 17,
  kConformVectorLength = 18,
  kConformPitch = 19,
};

// Unlinks a command from its chain and the document's command list and
// frees it.
void DeleteMachineCommand(CVRD42KDoc& doc, CMachine* command);
// 1 when the pattern holds a zigzag or staggered element.
int HasZigzagElements(const CVRD42KDoc& doc);
// 2 when a speed command (22, 23) lies on a needle point other than an
// element's first, 1 when there are any, else 0.
int CountSpeedCommands(const CVRD42KDoc& doc);
// 1 when a back-tack element's single/double field equals kind.
int HasBackTackOfKind(const CVRD42KDoc& doc, int kind);

}  // namespace sq5

// Active-tension values against a model (index into g_ModelTable).
int IsOutsideActiveTensionRange(int index, int value);
int ValidateActiveTensionValue(int index, int value, int show);
int IsIncrementOutOfRange(int value);
int ValidateActiveTension2Increment(int index, int value, int show);

// Pattern checks on the edited document: 9 found, 0 not, 1 no sewing
// element (where the check says so).
int HasSamePointNeedleDrops();
int HasTrimAfterFeed();
int HasCommandsBeyondPlainModel(int mode);
int DeleteCommandsBeyondPlainModel();
int HasCommandsBeyondStandardFormat(int mode);
int DeleteCommandsBeyondStandardFormat();
int HasStopParameters();
int ResetStopParameters();
int HasRepeatedSpeedCommands();
int RemoveRepeatedSpeedCommands();
// 1 when a step of a sewing element exceeds g_MaxSewPitch on an axis.
int HasStepBeyondMaxPitch(const CVRD42KDoc& doc);
// 1 an element's box, 2 the origin beyond 0xFFFFF; else 0.
int CheckSewingRange(CVRD42KDoc& doc);
// 1 a sewing element, 2 a feed beyond the limit; else 0.
int CheckVectorElementLengths(CVRD42KDoc& doc, int limit);

// Repairs of read data.
int DeleteZeroStepFeeds();
void MaskByteCommandParameters();
void FixFeedPitches();

// After a file was read (apply 1) or a sub-pattern added (apply 0):
// warnings and the reference values. Returns 0.
int CheckModelLimits(int index, int reference, int increment, int presserReference,
                     int apply, int vectorVersion);
// Before machine data is written: 0 when it may be written, else a
// ConformResult. A refusal leaves the document as it was, except for the
// active-tension and presser clamps the user accepted (each after its own
// undo snapshot).
int ConformPatternToModel(int index);
// After a file was opened: 0, or 1 when the spline clean-up failed.
int SanitizeLoadedPattern(CVRD42KDoc* document);
