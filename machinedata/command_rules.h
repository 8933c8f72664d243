// Machine-command rules: which command may follow which in a chain, which
// command kinds each family of machine types carries, the order check with
// its repairs, the filtered copy of the commands a machine-data file is
// written from, and the per-element output kind the writers choose record
// codes by.
#pragma once

#include <vector>

#include "app/document.h"
#include "app/model_table.h"

// CommandOrderTable[row][kind]: 1 when `kind` may follow a command of kind
// `row`; rows 0, 15 and 16 also stand for the start of the pattern-level
// chain, of a chain on a feed and of a chain on any other element.
extern const int CommandOrderTable[17][17];
// CommandCarryTable[group][kind]: 1 when the type group can write the kind.
extern const int CommandCarryTable[5][15];

// Type group of a machine type for CommandCarryTable; -1 for none.
int CommandTypeGroup(int machineType);
// True when the machine type can write the command kind.
bool IsCommandCarried(int machineType, int kind);

// The trim-at-end rule of a model: non-zero when the last element must end
// with a thread trim. The master table has no column for it; every model
// uses 0 (no trim required at the end).
int TrimAtEndRule(const MachineModelRecord* model);

struct SavedCommands;
// Order check of every chain of doc. mode 0: silent (readers), the
// chains' markers laid out after; 1: asks before repairing (writers, on
// the copies PrepareCommandsForOutput made). 1 passed; 0 failed (code 136).
// `prepared`: what PrepareCommandsForOutput saved of doc; only the
// elements it found chains on can hold copies, and only they are looked
// at (a pattern of many elements without commands is not gone over).
int CheckCommandOrder(CVRD42KDoc& doc, int mode, const MachineModelRecord* model,
                      const SavedCommands* prepared = nullptr);
int IsCommandChainAllowed(CVRD42KDoc& doc, CMachine* head, int startCode, int mode,
                          const MachineModelRecord* model);
void SortCommandChain(CMachine* anyCommand);
void RemoveDuplicateCommands(CVRD42KDoc& doc, CMachine* anyCommand);

// Thread trims before feeds, after a change of model: by the model's
// trim-before-feed rule (2 no check, 1 ask before inserting, other values
// only the end check) a thread trim is added at the end of every sewing
// element that is followed by a feed or a jump without one, and at the end
// of the pattern. 1 done, 0 cancelled (confirmations 44 and 40).
int CheckCommandsBeforeSave(CVRD42KDoc& doc, const MachineModelRecord* model);
// Adds a thread trim at the last needle point of element: after the chain
// hanging there, or as a new chain. 1, or 0 with 167.
int InsertThreadTrimBeforeFeed(CVRD42KDoc& doc, CSewing* element);

// The commands as they were before PrepareCommandsForOutput.
struct SavedCommands {
  CMachine* docHead = nullptr;
  struct Chains {
    CSewing* sewing;
    uint8_t count;
    std::vector<CMachine*> heads;
    std::vector<int32_t> indexes;
  };
  std::vector<Chains> chains;
  std::vector<CMachine*> commands;  // the document's command list
  // The document's elements in its order, where the prepare pass listed
  // them (a large pattern's, scanned in parallel); else empty. The writer
  // takes them instead of walking the list again.
  std::vector<CSewing*> elements;
  bool active = false;
};

// Replaces every chain by a copy that holds only the kinds the machine type
// carries (all kinds when filter is 0). A pattern-level chain left empty
// becomes null. 1, or 0 with code 167 (the document is then restored).
int PrepareCommandsForOutput(CVRD42KDoc& doc, int machineType, int filter, SavedCommands* saved);
// Puts the saved commands back and deletes the copies. Returns 1.
int RestoreCommandsAfterOutput(CVRD42KDoc& doc, SavedCommands* saved);
void CopyMachineCommandFields(const CMachine& source, CMachine& target);
// Before machine data are written: a leading stop becomes a second origin
// (or the reverse for types 9 to 12), then thread trims and stops leave the
// pattern-level chain.
void AlignFirstCommandToMachineType(CVRD42KDoc& doc, int machineType);

// Output kinds: 1 line, 2 circle, 3 arc, 4 stitches, 5 spline, 6 feed,
// 7 compound curve, 11 back-tack stitches (type 0).
struct ElementOutput {
  int kind = 4;
  int pitch = 0;      // 0.001 mm
  int sewSpeed = 0;   // stitches per minute, 0 replaced by the maximum
  int feedSpeed = 0;  // feed-speed code
};
// 1 with the element's output kind, or 0 for kinds without one.
int GetElementOutputKind(const CSewing& element, int dataType, int maxSpeed, ElementOutput* out);

// Edit-area check of one element; asks once (confirmation 43) and clears
// askAllowed. 1 go on, 0 cancelled.
int CheckExtentFitsModelArea(const CSewing& element, const MachineModelRecord* model,
                             int* askAllowed);
// The same in two halves, for a writer that looks at the element before it
// asks: whether its extent lies within the model's edit area (true without
// a model), and the question asked once when it does not.
bool ExtentFitsModelArea(const CSewing& element, const MachineModelRecord* model);
int AskUnlessWithinModelArea(bool within, int* askAllowed);
