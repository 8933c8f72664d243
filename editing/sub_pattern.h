// Sub-patterns: another pattern file added to the edited one (command
// 1281). The file is read through the format registry (pattern documents,
// machine data, ROM images, DAT, VDT, VD2, PLT, DXF) into a sub-pattern
// document of its own, converted there to the edited pattern's model and
// resolution, and handed to the placement (tool state 30): the user names
// the sewing element after which its elements follow, then places copies
// of them with the mouse (each commit a copy; the sub-pattern stays
// placeable until the state ends).
//
// The edited document is never touched by the reading: the read data is
// prepared in the sub-pattern document while it stands in for the edited
// one, and every setting and global the readers and the conversion change
// (model, resolution, file names, formats, the current element, the change
// flags) is put back in every outcome.
#pragma once

#include <string>

#include "app/elements.h"
#include "view/tool.h"

class CVRD42KDoc;
class CSUBDoc;

namespace sq5 {

Tool& PlaceSubPatternTool();

// The sub-pattern of the last successful add (null before one; replaced,
// and the old one freed, by the next).
CSUBDoc* SubPatternDocument();

// Command 1281 after the file was chosen: reads `path`, prepares it and
// starts the placement. With `medium` (1 hard disk, 2 floppy, 3 ROM
// writer, 4 media card: the file dialog's device panel) `path` is the name
// typed there, a pattern number and the kind's extension, read from that
// device through the machine-data module. The messages of a refusal are
// shown (the reader's, 278 nothing to add, then 277); the edited pattern
// and every setting stay as they were. A picture that a DXF read made of
// its picture layers becomes the pattern's picture when the sub-pattern is
// added and is dropped otherwise. 0 placement started, 1 failed.
int AddSubPattern(const std::string& path, int medium = 0);

// Reads the file into `doc` through its format (the checks of the open
// command first; the parameter data of the template models is refused with
// message 340). 0 read; 1 refused (message shown).
int ReadSubPatternFile(const std::string& path, CVRD42KDoc& doc);
// The same for a pattern of a device (g_CurrentMedium becomes `medium`;
// the caller restores it): DXF and PLT are refused (336, 550), M3 asks the
// series. 0 read; 1 refused (message shown).
int ReadSubPatternFromDevice(int medium, const std::string& name, CVRD42KDoc& doc);

// In the edit document that holds the read data: the feeds at the head of
// the sewing list and the pattern-level commands go. 1 (message 278) when
// nothing is left to add.
int PrepareSubPatternData(CVRD42KDoc& doc);

// Hands the sub-pattern's elements to the placement: the selection, its box
// and the grab point (the first sewing element's start). 0, or 1 when the
// sub-pattern holds no element.
int StartSubPatternPlacement();

}  // namespace sq5
