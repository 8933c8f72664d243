// The hand-over between the view's launcher loop, preview bar and start-up
// sequence and the machine-data reads, the template command and the input
// aids above it: which browse to resume, which read is repeated, the
// preview buttons, the template request. The view itself writes and reads
// these fields, so they are kept here until the view reaches them through
// the modules' providers.
#pragma once

// The values below in one struct (fields in the order of the names); the
// names are references into it.
struct ModuleState {
  int browseResume = 0;  // cleared after every launcher run
  int browseDevice[2]{0, 0};  // 1 hard disk, 2 floppy, 3 media card
  int repeatRead = 0;
  int deviceReadState = 0;
  int previewHasPrev = 0;
  int previewHasNext = 0;
  int digitizerPending = 0;
  int templateRequest = 0;  // 2 new pattern, 5 read data
  int templateSelection[2]{0, 0};
  int templateCancelled = 0;
};
extern ModuleState g_ModuleState;

// Machine-data browsing and the current source file, kept by the input and
// output code.
inline int& g_BrowseResume = g_ModuleState.browseResume;
inline int (&g_BrowseDevice)[2] = g_ModuleState.browseDevice;
inline int& g_RepeatRead = g_ModuleState.repeatRead;
inline int& g_DeviceReadState = g_ModuleState.deviceReadState;
inline int& g_PreviewHasPrev = g_ModuleState.previewHasPrev;
inline int& g_PreviewHasNext = g_ModuleState.previewHasNext;

// Input aids.
inline int& g_DigitizerPending = g_ModuleState.digitizerPending;

// Template sewing.
inline int& g_TemplateRequest = g_ModuleState.templateRequest;
inline int (&g_TemplateSelection)[2] = g_ModuleState.templateSelection;
inline int& g_TemplateCancelled = g_ModuleState.templateCancelled;
