#include "view/module_state.h"

int g_BrowseResume = 0;
int g_BrowseDevice[2] = {0, 0};
int g_CurrentMedium = 0;
int g_RepeatRead = 0;
int g_DeviceReadState = 0;
int g_DocumentSourceFlag = 0;
int g_OpenCommandState = 0;
int g_FileFormat = 0;
int g_DocFileFormat = 0;
int g_PreviewHasPrev = 0;
int g_PreviewHasNext = 0;
int g_PointerNeedleMark = 0;
int g_DigitizerPending = 0;
int g_BitmapEdited = 0;
int g_TemplateRequest = 0;
int g_TemplateSelection[2] = {0, 0};
int g_TemplateGuard = 1;
int g_TemplateCancelled = 0;
int g_TemplateRunBusy = 0;
int g_EditChangeFlags = 0;
int g_SewingDataChanged = 0;
int g_UndoLimitReached[2] = {0, 0};
