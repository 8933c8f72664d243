// The DAT writer: the frame of every file (program-start line, first block,
// block numbering, end block) and the vector data of data kinds 410, 423
// and 424; the record writers of the parameter kinds use its blocks.
#pragma once

#include <string>

#include "app/document.h"
#include "app/model_table.h"

// The text being written and its block numbering.
struct DatOutput {
  std::string text;
  int blockNumber = 0;
  int blockStep = 10;
  int lineLength = 0;
  int format = 410;
};

// Ends the current line, adds the block step and writes "N%05d" and a tab.
// 0 when the number would exceed 99999 (code 135), else 1.
int StartDatBlock(DatOutput& out);
// Appends a word to the current block and counts it in the line length.
void AppendDatWord(DatOutput& out, const std::string& word);

// Writes doc as a DAT text of data kind `format` (410, 421 to 424) for the
// model. 0, or the number of the message that says why it failed (the
// writer's own messages, 392 or 393).
int WriteStandardFormat(CVRD42KDoc& doc, int format, const MachineModelRecord* model,
                        std::string* text);

// The DAT code of a command kind ("" for none); null for a kind of 30 or
// more.
const char* CommandKindToDatCode(int kind);
// Shows message 143 once when a command of doc has a kind the data kind
// does not carry. Returns 1.
int CheckCommandsForStandardFormat(const CVRD42KDoc& doc, int format, int showMessage);
// 1 when the element ends with an area division (a feed: in any chain).
int HasAreaDivisionCommand(const CSewing& element);
