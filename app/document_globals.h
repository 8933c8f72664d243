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
};

extern DocumentState g_DocumentState;

inline int& g_StartupDone = g_DocumentState.startupDone;
inline int& g_NewPattern = g_DocumentState.newPattern;
inline int& g_PatternModified = g_DocumentState.patternModified;
inline auto& g_DataFilePath = g_DocumentState.dataFilePath;
