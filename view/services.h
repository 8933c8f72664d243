// What the view, the frame and the start-up sequence use of the modules
// above them: the editing tools, undo and layers, the machine-data readers
// and writers, the input aids and the template sewing. Those modules
// install their functions at start-up; until one is installed its slot
// keeps the plain default written beside it here (nothing to read, nothing
// to save, no port open), so the editor runs and is testable on its own.
#pragma once

#include <functional>
#include <string>

class CVRD42KDoc;
class CSewing;

// State of the machine-data browsing and of the current source file, kept
// by the input and output code.
extern int g_BrowseResume;        // cleared after every launcher run
extern int g_BrowseDevice[2];     // 1 hard disk, 2 floppy, 3 media card
extern int g_CurrentMedium;       // 0 pattern file, 1 HD, 2 FD, 3 ROM, 4 media
extern int g_RepeatRead;
extern int g_DeviceReadState;
extern int g_DocumentSourceFlag;
extern int g_OpenCommandState;
extern int g_FileFormat;          // 1 native pattern, 10/16 machine data, ...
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

namespace sq5 {

// The keyboard windows of the input aids.
enum KeyboardInputKind { kKeyboardAddMoveDialog = 2, kKeyboardCoordinateWindow = 3 };

struct ViewServices {
  // ---- Machine data, media and transfer --------------------------------
  // Reads the pattern chosen in the last input dialog: 0 read, 1..99
  // failed or cancelled (show the dialog again), 100+ browse goes on.
  std::function<int()> readPatternFromDevice;
  // Browses the medium of the last input dialog: 1, 2 nothing taken, 3 a
  // file is being previewed, other values done.
  std::function<int()> readFromMedia;
  std::function<void()> repeatLastReadCommand;
  // Warns when the data or work folder cannot be written; 1 when it warned.
  std::function<int()> checkDataFolderWritable;
  // 0 when the pattern can be written back in place, else a reason that
  // forces Save As.
  std::function<int(int flag)> getSaveAsReason;
  // 0 saved, -1 cancelled, -2 the caller still writes companions and
  // document; other values: ask again.
  std::function<int(int flag)> savePatternAs;
  // Companion files of a pattern file (save 1 / load 0); -2 cancelled,
  // -1 error, 0 done.
  std::function<int(const char* path, int save, int layerFlag)>
      saveLoadCompanionFiles;
  // Writes the pattern back to its device; 0 when written.
  std::function<int(int flag)> writePatternToDevice;
  // Preview list of a machine-data browse.
  std::function<int()> nextPreviewNumber;   // -1 at the end
  std::function<int()> prevPreviewNumber;   // -1 at the start
  std::function<int()> hasNextPreview;
  std::function<int()> hasPrevPreview;
  std::function<void()> clearPreviewList;
  // Builds the machine-data path of pattern number n; non-zero when it
  // cannot.
  std::function<int(int number)> buildMachineDataPath;
  std::function<void()> deletePreviewTempFile;
  std::function<int()> previewTempFileMissing;
  std::function<void()> restoreEditorStateAfterPreview;
  std::function<void()> destroyPreviewSnapshot;
  // Copies the pattern settings into (1) or out of (0) the document.
  std::function<void(int toDocument, CVRD42KDoc* doc)> exchangeDocumentSettings;

  // ---- Input aids ------------------------------------------------------
  std::function<void()> closeDigitizerPort;
  std::function<void()> discardBackgroundBitmap;
  // Two-point pick of a new digitizer reference point: the view's click.
  std::function<void(int x, int y)> pickTwoPoints;
  // Whether the keyboard window of the kind is open and takes input now.
  std::function<int(int kind)> keyboardInputAccepted;
  // The coordinate window refills its rows from the edited element and
  // shows the page of row n (-1: none).
  std::function<void(int row)> fillKeyboardRowsFromSelection;
  // The add/move dialog shows the cursor offset from its reference point.
  std::function<void()> showCursorOffset;

  // ---- Template sewing -------------------------------------------------
  // Reads both control files; 0 done, -1 failed (it showed its message).
  std::function<int()> loadControlFiles;
  std::function<void()> resetTemplateData;
  std::function<void(int flag)> commitTemplateSettings;

  // ---- Undo and layers ---------------------------------------------------
  // Undo snapshot of the edited layer (mode 0 before an edit).
  std::function<int(int mode)> saveUndoSnapshot;
  std::function<void()> refreshUndo;
  std::function<void(int)> refreshRedo;
  // Makes layer n the edited one, with its own save prompts; non-zero when
  // the switch was refused.
  std::function<int(int layer)> switchLayer;

  // ---- Editing tools -----------------------------------------------------
  // Puts an element's speed commands in order (insert 0: no new command).
  std::function<void(CSewing*, int insert, int speed)> setElementSpeed;
  // Frees the point-group selection.
  std::function<void()> freePointSelection;

  // ---- View state, menus and windows ------------------------------------
  // Makes the last element of the edit document current.
  std::function<void()> selectLastElement;
  // Chooses a valid current element after the document changed.
  std::function<void()> selectAfterDelete;
  // The Edit menu's items for a mode (2: after a pattern was opened).
  std::function<void(int mode)> setEditMenuState;
  // Hides the digitizer dialog bar.
  std::function<void()> hideDigitizerBar;
  // Refill the element and command information windows (nothing when they
  // are closed).
  std::function<void()> refreshElementInfo;
  std::function<void()> refreshCommandInfo;
  // Reverses the sewing direction of the selected elements.
  std::function<void()> reverseSelectedElements;
  // Cut (copy 0) and copy (copy 1): starts the area selection.
  std::function<void(int copy)> beginAreaSelection;
  // Paste of the selection, and the commit of a sub-pattern placement.
  std::function<void(int mode)> pasteSelection;
  std::function<void(int mode)> commitSelectionMove;
  // Empties the three selection lists.
  std::function<void()> clearSelectionLists;
  // Delete command (1133): the delete dialog and removal of the selection.
  std::function<void()> deleteSelection;
  // The sewing-order dialog: opened (command 20003), its list rebuilt.
  std::function<void()> openSewingOrderDialog;
  std::function<void()> rebuildSewingOrderList;

  // ---- Undo steps --------------------------------------------------------
  // Greys (0) or enables (1) Undo and Redo.
  std::function<void(int)> enableUndo;
  std::function<void(int)> enableRedo;
  // Whether the edited layer's current undo step is its newest one.
  std::function<int()> undoAtNewestStep;

  // ---- Menus ---------------------------------------------------------------
  // Greys (1) or enables (0) the commands that need pattern data.
  std::function<void(int grey)> enableDataMenus;

  // ---- Windows of other modules -------------------------------------------
  std::function<void()> templateCommand;       // 1292
  std::function<void()> startDigitizerInput;   // 1206
  std::function<void()> openKeyboardWindow;    // 1207
  std::function<void()> toggleKeyboardDialog;  // 1256
  std::function<void()> openBitmapWindow;      // 1293
  std::function<void()> openLayerWindow;       // 1311
  std::function<void()> openNeedlePointTrace;  // 1315
  std::function<void()> onlineConnection;      // 1294
  // Transform commands of the whole pattern or the selection.
  std::function<void()> scaleCommand;          // 1208
  std::function<void()> rotateCommand;         // 1209
  std::function<void()> mirrorCommand;         // 1210
  std::function<void()> translateCommand;      // 1211
};

// The installed services; every slot is set (defaults where nothing else
// was installed).
ViewServices& Services();
// Puts every slot back to its default (tests, a new start).
void ResetViewServices();

// The last sewing element becomes current, else the last shape, else the
// last point shape (the default of selectLastElement).
void SelectLastElementOf(const CVRD42KDoc& doc);

// Whether the model of index i is one of the two template-sewing models
// (model code 101 or 201).
int IsModelCode101or201(int modelIndex);

}  // namespace sq5
