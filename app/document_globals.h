// Editor state that the pattern document reads and writes.
#pragma once

#include <cstdint>

struct DocumentState {
  // 0 until the second start-up phase has run, 1 once it has, 10 when a
  // document was read before it ran (the next phase call then ends the
  // program).
  int startupDone = 0;
  // 1 while the edited pattern has no file of its own yet.
  int newPattern = 0;
  // 1 when the pattern was changed since it was last saved.
  int patternModified = 0;
  // Full path of the current data file.
  char dataFilePath[512] = {};
  // Where the pattern came from: 0 a pattern file, 1 hard disk, 2 floppy,
  // 3 ROM, 4 media card.
  int currentMedium = 0;
  // The format code of the current file (1 native pattern, 10/16 machine
  // data, ...).
  int fileFormat = 0;
  // The format code the pattern was loaded or last saved with (0 none):
  // what decides whether Save writes in place.
  int docFileFormat = 0;
  // True while a KeepImageLayer (app/image_layer.h) lives: a document that
  // empties itself leaves the picture under the pattern alone.
  bool keepImageLayer = false;
};

extern DocumentState g_DocumentState;

inline int& g_StartupDone = g_DocumentState.startupDone;
inline int& g_NewPattern = g_DocumentState.newPattern;
inline int& g_PatternModified = g_DocumentState.patternModified;
inline auto& g_DataFilePath = g_DocumentState.dataFilePath;
inline int& g_CurrentMedium = g_DocumentState.currentMedium;
inline int& g_FileFormat = g_DocumentState.fileFormat;
inline int& g_DocFileFormat = g_DocumentState.docFileFormat;
