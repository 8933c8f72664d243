// The interpretation of the normalised DAT word stream: vector data become
// sewing elements with their shapes and attributes, and machine-control
// commands; the parameter-data kinds go to their interpreters.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/document.h"
#include "app/model_table.h"
#include "exchange/dat_text.h"
#include "kernel/kernel_types.h"

// What one interpretation reads with: the target model's values.
struct DatReadContext {
  CVRD42KDoc* doc = nullptr;
  const MachineModelRecord* model = nullptr;
  int resolution = 100;       // 0.001 mm per data unit
  double resolutionMm = 0.1;  // the model record's value (single precision)
  int maxSpeed = 0;
  int smallestPitch = 100;    // 0.001 mm
  int largestPitch = 12700;   // 0.001 mm
  int feedPitch = 0;          // 0.001 mm, the pitch of the feeds built
  int faultyGroups = 0;       // vector data
  int skippedRecords = 0;     // table parser
};

extern DatReadContext g_DatRead;

// The largest coordinate the reader takes on each axis, in units of the
// model it reads for (message 161 beyond it).
inline constexpr double kDatLargestCoordinate = 1048575.0;

// The needle moves the reader makes of a chain of points (the first
// absolute, each further one a step) at `pitch` in units of the model: an
// arc chain for kShapeArc, a spline for kShapeOpenSpline, else a line,
// divided as the model divides its pitch (as model 1 without one). The
// kernel's result; the moves and their codes in `moves` and `codes`, `*n`
// of them.
KernelResult StitchDatChain(int shapeKind, double pitch, int count, const IntPoint* points,
                            const MachineModelRecord* model, std::vector<IntPoint>* moves,
                            std::vector<int>* codes, int* n);

// Messages the reader and the writer show without failing (329, 346, 143,
// 149, 341): the message table's text, without a caption, through the user
// host (app/user_host.h).
void ShowDatNotice(int message);

// Interprets the vector text (410, 423, 424) or hands the parameter text to
// its interpreter (421, 422). 1 on success, 0 on failure (code in
// g_DataErrorCode, 144 turned into 320). valueOut: the reference value.
int InterpretStandardFormat(DatText& vectorText, DatText& parameterText, int reference,
                            int* valueOut);

// The number of faulty groups (0 or more), or -1 on failure.
int InterpretVectorData(DatText& text);

// Shared by the command handlers (dat_commands.cpp) ---------------------------

CSewing* LastDatSewing();
CMachine* LastDatCommand();
// Passes over the words of a group up to the next G or M code, crossing
// line ends (each clears the per-line flags). 1, or -1 at the end.
int SkipDatGroup(DatText& text);

// Machine-control codes: kind 9 (G04), 8 (G36), 7 (G38, G39), 3 (M20),
// 4 (M22), 15 (M61), 16 (M64), 17 (M75). The file stands after the code.
// 0, 1 (skipped, counted) or -1.
int InterpretDatCommandCode(DatText& text, size_t codeAt, int kind);
// Colour change and easing amount at the start of the last element. 0 or -1.
int AddDatColourAndEasing();
// M26 (the file stands after the code). 0, 1 or -1.
int InterpretDatReverseSewing(DatText& text, size_t codeAt);
// Completes a waiting reverse-sewing element with the element just built.
int ResolvePendingReverseSewing();
// Finishing step: a reverse element after a feed takes the feed's end.
int SnapEndsToReverseSewing(CVRD42KDoc& doc);
