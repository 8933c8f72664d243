// The rules that bind a pattern to a machine model and an output format:
// the warnings after a file was read (CheckModelLimits), the refusals,
// questions and conversions before machine data is written
// (ConformPatternToModel), and the small repairs of read data
// (SanitizeLoadedPattern). All work on the edited document (GetEditDoc).
//
// The file format and the edit flags are the editor's own (g_FileFormat,
// g_EditChangeFlags, g_SewingDataChanged). What belongs to higher modules is
// reached through providers (platform/providers.h), one per module that
// provides it: the view's presser-increment rules and current element
// (ConformanceViewProvider), the editing tools' speed-command split and
// spline clean-up (ConformanceEditingProvider), the machine-data checks
// before output (OutputCheckProvider) and the exchange formats' easing and
// seam tables (StandardTableProvider). Their placeholders take everything as
// "nothing to do": checks pass, nothing is split, shifted or shown. The new
// presser reference, its limits and the repaint after a check changed the
// pattern are told on the notification channel (ModelChanged
// kPresserReference and kPresserLimits, DocumentChanged kPatternConformed).
#pragma once

#include "platform/providers.h"

class CObject;
class CSewing;
class CShape;
class CMachine;
class CVRD42KDoc;

namespace sq5 {

// The view: the presser-increment rules (kind 20) and the element a check
// makes current.
class ConformanceViewProvider : public Provider {
 public:
  // 1 when the reference plus every presser increment stays in range, 0
  // when the increments would have to be shifted.
  virtual int CanShiftPresserIncrements(int reference) = 0;
  // Clamps the increments to the reference (after an undo snapshot).
  virtual void ShiftPresserIncrements(int reference) = 0;
  // The reference when it is valid, else 0 (with a message when show is
  // set).
  virtual int ValidatePresserIncrement(int value, int show) = 0;
  // The element (kind 1 shape, 2 sewing element) becomes current.
  virtual void MakeCurrent(int kind, CObject* element) = 0;
};

// Nothing to shift, every reference kept, nothing made current.
class PlaceholderConformanceViewProvider final : public ConformanceViewProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int CanShiftPresserIncrements(int) override { return 1; }
  void ShiftPresserIncrements(int) override {}
  int ValidatePresserIncrement(int value, int) override { return value; }
  void MakeCurrent(int, CObject*) override {}
};

// The editing tools: the speed-command split and the spline clean-up.
class ConformanceEditingProvider : public Provider {
 public:
  // Splits the sewing elements at their inner speed commands.
  virtual void SplitElementsAtSpeedCommands() = 0;
  // The spline clean-up of a read document: negative on failure.
  virtual int CleanSplineShapes(CVRD42KDoc* document) = 0;
};

// Nothing split, nothing cleaned.
class PlaceholderConformanceEditingProvider final : public ConformanceEditingProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  void SplitElementsAtSpeedCommands() override {}
  int CleanSplineShapes(CVRD42KDoc*) override { return 0; }
};

// The machine-data checks before output.
class OutputCheckProvider : public Provider {
 public:
  // Non-zero when an element leaves the machine type's coordinate range
  // (the check shows its own message when show is set).
  virtual int CheckCoordinateRange(CVRD42KDoc* document, int show) = 0;
  // The command questions before output: 0 when the user cancelled.
  virtual int CheckCommandsBeforeSave(CVRD42KDoc* document) = 0;
};

// Every check passes.
class PlaceholderOutputCheckProvider final : public OutputCheckProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int CheckCoordinateRange(CVRD42KDoc*, int) override { return 0; }
  int CheckCommandsBeforeSave(CVRD42KDoc*) override { return 1; }
};

// The exchange formats: the tables of the sewing-standard variants.
class StandardTableProvider : public Provider {
 public:
  // Negative failed, positive asks (an empty section), 0 built.
  virtual int BuildEasingTable(CVRD42KDoc* document) = 0;
  virtual int BuildSeamTable(CVRD42KDoc* document) = 0;
};

// Both tables built without a question.
class PlaceholderStandardTableProvider final : public StandardTableProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int BuildEasingTable(CVRD42KDoc*) override { return 0; }
  int BuildSeamTable(CVRD42KDoc*) override { return 0; }
};

SQ5_PROVIDER(ConformanceViewProvider, PlaceholderConformanceViewProvider,
             "conformance: presser increments and current element");
SQ5_PROVIDER(ConformanceEditingProvider, PlaceholderConformanceEditingProvider,
             "conformance: speed split and spline clean-up");
SQ5_PROVIDER(OutputCheckProvider, PlaceholderOutputCheckProvider, "output checks");
SQ5_PROVIDER(StandardTableProvider, PlaceholderStandardTableProvider, "easing and seam tables");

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
// The element rule of CheckSewingRange: the number (from 1, feeds counted)
// of the first sewing element whose box reaches beyond 0xFFFFF, else 0.
int ElementBeyondSewingRange(const CVRD42KDoc& doc);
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
