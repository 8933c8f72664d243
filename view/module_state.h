// State of the modules above the view (machine data, input aids, template
// sewing) and of the editing shared with the tools. It is kept here, not in
// machinedata/, input/, templates/ or editing/, because the view itself
// reads and writes it (the preview bar, the start-up sequence, the input
// dispatch and the reference spins): a global lives at the lowest layer
// that reads it, and the modules above reach it from there.
#pragma once

// Machine-data browsing and the current source file, kept by the input and
// output code.
extern int g_BrowseResume;        // cleared after every launcher run
extern int g_BrowseDevice[2];     // 1 hard disk, 2 floppy, 3 media card
extern int g_CurrentMedium;       // 0 pattern file, 1 HD, 2 FD, 3 ROM, 4 media
extern int g_RepeatRead;
extern int g_DeviceReadState;
extern int g_DocumentSourceFlag;
extern int g_OpenCommandState;
extern int g_FileFormat;          // 1 native pattern, 10/16 machine data, ...
// The format code the pattern was loaded or last saved with (0 none): what
// decides whether Save writes in place.
extern int g_DocFileFormat;
extern int g_PreviewHasPrev;
extern int g_PreviewHasNext;
extern int g_PointerNeedleMark;

// Input aids.
extern int g_DigitizerPending;
extern int g_BitmapEdited;        // the background bitmap has unsaved edits

// Template sewing.
extern int g_TemplateRequest;     // 2 new pattern, 5 read data
extern int g_TemplateSelection[2];
extern int g_TemplateGuard;       // 0 while start-up sends command 1292
extern int g_TemplateCancelled;
extern int g_TemplateRunBusy;

// Editing state shared with the tools.
extern int g_EditChangeFlags;     // 0x40 points deleted, 0x80/0xC0 commands
extern int g_SewingDataChanged;
// Set by the undo engine when a layer's step count reaches its warning
// limit; the view shows message 535 once and clears it.
extern int g_UndoLimitReached[2];
