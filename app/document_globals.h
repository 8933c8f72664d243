// Editor state that the pattern document reads and writes.
#pragma once

#include <cstdint>


// 0 until the second start-up phase has run, 1 once it has, 10 when a
// document was read before it ran (the next phase call then ends the program).
extern int g_StartupDone;
// 1 while the edited pattern has no file of its own yet.
extern int g_NewPattern;
// 1 when the pattern was changed since it was last saved.
extern int g_PatternModified;
// Full path of the current data file.
extern char g_DataFilePath[512];
