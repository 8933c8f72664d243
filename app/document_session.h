// The document session: the decisions of opening, saving, Save As and
// closing the pattern (which questions are asked, what is written where,
// when the modified flag clears), kept apart from the window. The main
// frame and the view call it. It asks its questions through the user host
// and writes the companion files through their registry
// (app/companion_files.h). The Save As dialog and the device writer it
// calls as the providers of app/save_providers.h; what else it needs of the
// window and of the modules above the core (the bitmap underlay, the state
// of the editing tools, the first layer, the window title) it asks the
// provided SessionProvider, so its table of decisions runs and is tested
// without Qt.
//
// Files are read and written through the file-format registry
// (app/file_formats.h) by their extension; a path whose extension no
// format claims is the editor's own pattern document.
#pragma once

#include <string>
#include <vector>

#include "app/file_formats.h"
#include "app/save_providers.h"
#include "platform/providers.h"

class CVRD42KDoc;
struct FileFormat;
struct FileFormatOptions;

namespace sq5 {

// The questions the session asks the user through the user host
// (app/user_host.h); the answers are the message box's (kIdYes, kIdNo,
// kIdCancel of platform/message_box.h).
enum class SessionQuestion {
  kCloseEditedBitmap,   // the bitmap underlay has unsaved edits: close it? Yes/No
  kSaveBeforeClosing,   // the pattern changed: save and close? Yes/No/Cancel
  kSaveChanges,         // New, Open, Close: the pattern changed: save it?
                        // Yes/No/Cancel (the layer's name first while two
                        // layers are edited)
  kOverwrite,           // File > Save: overwrite the file? Yes/No/Cancel
  kSaveUnchanged,       // File > Save, nothing changed: save anyway? Yes/No
};

// Outcomes of the save commands.
enum class SaveOutcome {
  kWritten,
  kNotWritten,  // nothing to write, or the user said No
  kCancelled,
  kFailed,      // a write failed; what was written stays written
};

// What the session needs of the window and the modules above the core; the
// main frame provides it.
class SessionProvider : public Provider {
 public:
  virtual bool BitmapEdited() = 0;
  virtual bool BitmapUnderlayLoaded() = 0;
  // A tool input, a preview or an exclusive display mode holds the window
  // open.
  virtual bool EditingHoldsOpen() = 0;
  // Back to layer 1 with that layer's own save questions; 0 to go on.
  virtual int ReturnToFirstLayer() = 0;
  // Save As wrote the pattern to g_DataFilePath, which is now its file:
  // the window title names it.
  virtual void SavedUnderNewName() {}
  // The Open command carried out on the file of the start-up record
  // (g_StartupFile) into the edited layer: 0 opened, 1 refused (the
  // reader's message shown), -1 not opened (the save question before it
  // was cancelled, or there is no window to open it in).
  virtual int OpenStartupFile() = 0;
};

// Without a frame: no bitmap, nothing holds the pattern open and the first
// layer is the edited one.
class PlaceholderSessionProvider final : public SessionProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  bool BitmapEdited() override { return false; }
  bool BitmapUnderlayLoaded() override { return false; }
  bool EditingHoldsOpen() override { return false; }
  int ReturnToFirstLayer() override { return 0; }
  int OpenStartupFile() override { return -1; }
};

SQ5_PROVIDER(SessionProvider, PlaceholderSessionProvider, "document session");

class DocumentSession {
 public:
  // Closing the main window: whether it may close, after the questions
  // and the save they lead to.
  bool MayClose();
  // File > Save: a changed pattern is written back to its file or device
  // (after the overwrite question), or goes through Save As when it has no
  // place of its own; an unchanged one only when a bitmap underlay is
  // loaded and the user wants it.
  SaveOutcome Save();
  // File > Save As, until saved or cancelled.
  SaveOutcome SaveAs();
  // File > DXF export, until written or cancelled: a drawing leaves the
  // pattern as it was; a name of another kind is saved as Save As saves it.
  SaveOutcome ExportDxf();
  // Before a command puts another pattern in place of this one: the
  // edited bitmap and a changed pattern are offered for saving (Yes saves
  // it where it came from or through Save As, No goes on). False when the
  // user cancelled or the save failed. `closing` (File > Close): Cancel
  // also forgets the layer-2 link of a pattern whose layer 2 was emptied.
  bool OfferSave(bool closing = false);
  // Writes the pattern where it came from, without questions: companion
  // files and document for a file, the device writer for a medium (also
  // the save of a layer when two-layer editing ends).
  SaveOutcome SaveInPlace();

 private:
  SaveOutcome SaveAsLoop(bool dxfExport = false);
  bool SaveOnYes();
  static void KeepUnusedLayer2Link();
  int Ask(SessionQuestion question);
  bool SaveFileWithCompanions(int clearBitmapLink);
  bool NotWritableInPlace();
  static SessionProvider& host() { return Provided<SessionProvider>(); }
  static SaveAsProvider& dialog() { return Provided<SaveAsProvider>(); }
  // 0 when the pattern can be written back where it came from, else the
  // reason that forces Save As.
  static int SaveAsReason();

  // The pattern's file before the Save As dialog named another (path,
  // medium, format state): a chosen path that was not written gives it
  // back.
  struct {
    std::string path;
    int medium = 0, format = 0, docFormat = 0;
  } before_;
  // The last save wrote the pattern but a companion file (template,
  // bitmap) failed, its message shown.
  bool companionFailed_ = false;
};

// The main frame's session, which the commands of the modules above the
// view use for their save questions (null while there is no frame).
DocumentSession* ActiveDocumentSession();
void SetActiveDocumentSession(DocumentSession* session);

// The read repairs, beside the file formats: the repairs of the shapes of
// a file just read, provided by the editing module.
class ReadRepairProvider : public Provider {
 public:
  // The spline clean-up, negative when a spline holds no usable step (the
  // file is then refused with message 183).
  virtual int CleanSplines(CVRD42KDoc& doc) = 0;
  // For every format but the pattern document: the shape ends moved onto
  // the sewing read (it shows its own message when it corrected a shape).
  virtual int SyncShapeEnds(CVRD42KDoc& doc) = 0;
};

// Without the editing module the shapes are taken as read.
class PlaceholderReadRepairProvider final : public ReadRepairProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int CleanSplines(CVRD42KDoc&) override { return 0; }
  int SyncShapeEnds(CVRD42KDoc&) override { return 0; }
};

SQ5_PROVIDER(ReadRepairProvider, PlaceholderReadRepairProvider, "read repairs");

// Reads the file at path into doc through its format. The file is read on
// its own first, so a file that is refused costs the pattern in doc
// nothing: then the result is the message number and *failure what was
// wrong with the file (empty when the message says it all). 0 when doc
// holds the file.
// The messages a successful read still has to show go into *notices
// (when given).
int ReadDocumentFile(const std::string& path, CVRD42KDoc& doc, std::string* failure,
                     std::vector<FileNotice>* notices = nullptr);
// The same with the options of the format's reader (the model, the slot of
// a ROM image, where the notices go) and the format given (null: by the
// path's extension).
int ReadDocumentFile(const std::string& path, CVRD42KDoc& doc, std::string* failure,
                     const FileFormatOptions& options, const FileFormat* format);
// The file just read is the current one: its path and folder, not new, not
// changed.
void RecordOpenedDocument(const std::string& path, const std::string& folder);
// Writes the edit document to g_DataFilePath through its format, after the
// extents, the date stamp and the settings went into its header (as
// CVRD42KDoc::SaveToCurrentPath). True when written; otherwise the message
// and the system's reason, when asked for.
bool WriteCurrentDocument(int* message = nullptr, std::string* reason = nullptr);
// The extension of path (upper case, without the dot) is VRD or VR2: an
// older document, which File > Save writes anew through Save As.
bool IsOlderDocumentName(const std::string& path);

}  // namespace sq5
