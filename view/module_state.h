// State of the modules above the view (machine data, input aids, template
// sewing) and of the editing shared with the tools. It is kept here, not in
// machinedata/, input/, templates/ or editing/, because the view itself
// reads and writes it (the preview bar, the start-up sequence, the input
// dispatch and the reference spins): a global lives at the lowest layer
// that reads it, and the modules above reach it from there.
#pragma once

// The values below in one struct (fields in the order of the names); the
// names are references into it.
struct ModuleState {
  int browseResume = 0;  // cleared after every launcher run
  int browseDevice[2]{0, 0};  // 1 hard disk, 2 floppy, 3 media card
  int currentMedium = 0;  // 0 pattern file, 1 HD, 2 FD, 3 ROM, 4 media
  int repeatRead = 0;
  int deviceReadState = 0;
  int documentSourceFlag = 0;
  int openCommandState = 0;
  int fileFormat = 0;  // 1 native pattern, 10/16 machine data, ...
  int docFileFormat = 0;
  int previewHasPrev = 0;
  int previewHasNext = 0;
  int pointerNeedleMark = 0;
  int digitizerPending = 0;
  int bitmapEdited = 0;  // the background bitmap has unsaved edits
  int templateRequest = 0;  // 2 new pattern, 5 read data
  int templateSelection[2]{0, 0};
  int templateGuard = 1;  // 0 while start-up sends command 1292
  int templateCancelled = 0;
  int templateRunBusy = 0;
  int editChangeFlags = 0;  // 0x40 points deleted, 0x80/0xC0 commands
  int sewingDataChanged = 0;
  int undoLimitReached[2]{0, 0};
};
extern ModuleState g_ModuleState;

// Machine-data browsing and the current source file, kept by the input and
// output code.
inline int& g_BrowseResume = g_ModuleState.browseResume;
inline int (&g_BrowseDevice)[2] = g_ModuleState.browseDevice;
inline int& g_CurrentMedium = g_ModuleState.currentMedium;
inline int& g_RepeatRead = g_ModuleState.repeatRead;
inline int& g_DeviceReadState = g_ModuleState.deviceReadState;
inline int& g_DocumentSourceFlag = g_ModuleState.documentSourceFlag;
inline int& g_OpenCommandState = g_ModuleState.openCommandState;
inline int& g_FileFormat = g_ModuleState.fileFormat;
// The format code the pattern was loaded or last saved with (0 none): what
// decides whether Save writes in place.
inline int& g_DocFileFormat = g_ModuleState.docFileFormat;
inline int& g_PreviewHasPrev = g_ModuleState.previewHasPrev;
inline int& g_PreviewHasNext = g_ModuleState.previewHasNext;
inline int& g_PointerNeedleMark = g_ModuleState.pointerNeedleMark;

// Input aids.
inline int& g_DigitizerPending = g_ModuleState.digitizerPending;
inline int& g_BitmapEdited = g_ModuleState.bitmapEdited;

// Template sewing.
inline int& g_TemplateRequest = g_ModuleState.templateRequest;
inline int (&g_TemplateSelection)[2] = g_ModuleState.templateSelection;
inline int& g_TemplateGuard = g_ModuleState.templateGuard;
inline int& g_TemplateCancelled = g_ModuleState.templateCancelled;
inline int& g_TemplateRunBusy = g_ModuleState.templateRunBusy;

// Editing state shared with the tools.
inline int& g_EditChangeFlags = g_ModuleState.editChangeFlags;
inline int& g_SewingDataChanged = g_ModuleState.sewingDataChanged;
// Set by the undo engine when a layer's step count reaches its warning
// limit; the view shows message 535 once and clears it.
inline int (&g_UndoLimitReached)[2] = g_ModuleState.undoLimitReached;
