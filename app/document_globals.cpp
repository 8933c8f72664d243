#include "app/document_globals.h"

int g_StartupDone = 0;
int g_NewPattern = 0;
int g_PatternModified = 0;
char g_DataFilePath[512] = {};
