// Identical needle points: a zero move i >= 1 of a sewing element repeats
// needle point i-1. Finding runs of such points, classifying them by the
// commands they carry, and deleting them (commands at the deleted points
// move to the point before the run).
#pragma once

#include "app/document.h"
#include "app/elements.h"

struct IdenticalPointsState {
  // 1 while the element pointer stands on a needle point.
  int pointerOnNeedle = 0;
};
extern IdenticalPointsState g_IdenticalPointsState;
inline int& g_PointerOnNeedle = g_IdenticalPointsState.pointerOnNeedle;

namespace sq5 {

// Run codes of ClassifyZeroRun.
enum ZeroRunCode {
  kZeroRunNone = 0,        // step `start` is not zero
  kZeroRunPlain = 1,
  kZeroRunCommands = 2,    // commands at points of the run
  kZeroRunSpeed = 3,       // a sewing-speed command among them
  kZeroRunEndSpeed = 4,    // at the element's end with a speed command
  kZeroRunWholeElement = 5 // every move of the element is zero
};

bool IsZeroStep(const CSewing& element, int i);
// Number of needle points of an element that every per-point array holds.
int UsableNeedleCount(const CSewing& element);

// Classifies the run of zero moves that starts at needle `start`.
int ClassifyZeroRun(const CSewing& element, int start, int* runLength);

// Deletes the run (codes 1 to 4; 0 and 5 delete nothing and give 0).
// Commands at the run's points are linked after the chain at the point
// before the run; of several sewing-speed commands there only the last
// stays, and the element's speed commands are put in order again. The
// change flags gain 0x40 (points deleted), with commands 0xC0. Returns the
// number of points deleted, or -1 on failure.
int DeleteZeroRun(CVRD42KDoc& doc, int code, CSewing* element, int start, int runLength);

// What the command asks of the window while it works.
class IdenticalPointsObserver {
 public:
  virtual ~IdenticalPointsObserver() = default;
  // A run starts at needle `start` of the element (mark it).
  virtual void RunFound(CSewing* /*element*/, int /*start*/) {}
  // The needle total changed or a run was handled.
  virtual void RunHandled() {}
  // The first deletion of the command is about to happen (write the undo
  // snapshot).
  virtual void BeforeFirstDeletion() {}
};

// The observer of the command itself: the run found becomes the current
// needle point (the view's overlay marks it at the next repaint), the
// needle total is shown after each run, and the first deletion writes the
// undo snapshot and starts the change flags afresh.
class IdenticalCommandObserver : public IdenticalPointsObserver {
 public:
  explicit IdenticalCommandObserver(const CVRD42KDoc& doc) : doc_(doc) {}
  void RunFound(CSewing* element, int start) override;
  void RunHandled() override;
  void BeforeFirstDeletion() override;

 private:
  const CVRD42KDoc& doc_;
};

// Shows the needle total of the document in the bar ("%7d") and keeps it in
// g_TotalStitchCount.
void ShowNeedleTotal(const CVRD42KDoc& doc);
// The data position of needle `needle` of an element.
IntPoint NeedleDataPosition(const CSewing& element, int needle);

// Command 1310: marks the identical points, asks for the mode (dialog 1121,
// which writes g_IdenticalPointMode), confirms deleting all of them and
// runs the deletion; always releases its tool at the end.
void OnToolDeleteIdenticalPoints();
// Template of the identical-point options dialog.
inline constexpr int kIdenticalPointDialog = 1121;

// The deletion of command 1310 over every sewing element other than feeds,
// with the confirmations of g_IdenticalPointMode through the tool host.
// Returns the number of runs deleted, -1 when a deletion failed.
int RunIdenticalPointDeletion(CVRD42KDoc& doc, IdenticalPointsObserver* observer);

// Number of runs of identical points in the sewing elements other than
// feeds (consecutive zero moves count once).
int CountIdenticalRuns(const CVRD42KDoc& doc);

// After machine data is read: deletes every run of zero moves in feeds
// without asking (a feed whose moves are all zero stays). Returns the number
// of runs found, -1 on a failed deletion.
int RemoveZeroFeedRuns(CVRD42KDoc& doc);

}  // namespace sq5
