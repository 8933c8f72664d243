#include "app/document_session.h"

#include <cstring>
#include <utility>

#include "app/companion_files.h"
#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/file_formats.h"
#include "app/image_layer.h"
#include "app/layers.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/undo.h"
#include "app/user_host.h"
#include "platform/message_box.h"
#include "platform/resource_text.h"

namespace sq5 {

namespace {

void CopyPath(char* target, size_t capacity, const std::string& path) {
  std::strncpy(target, path.c_str(), capacity - 1);
  target[capacity - 1] = '\0';
}

// Moves the elements, the header and the version of `from` into `to`,
// whose own contents are deleted first; `from` is left empty. Whether the
// lengths of an old version were already turned into 0.001 mm goes with
// the header, so that they are never turned twice.
void TakeDocumentContents(CVRD42KDoc& from, CVRD42KDoc& to) {
  to.DeleteContents();
  for (CShape* s : from.shapeList) to.shapeList.AddTail(s);
  for (CSewing* s : from.sewingList) to.sewingList.AddTail(s);
  for (CPntShape* s : from.pointShapeList) to.pointShapeList.AddTail(s);
  for (CMachine* c : from.commandList) to.commandList.AddTail(c);
  for (CMachine* c : from.backupCommandList) to.backupCommandList.AddTail(c);
  from.shapeList.RemoveAll();
  from.sewingList.RemoveAll();
  from.pointShapeList.RemoveAll();
  from.commandList.RemoveAll();
  from.backupCommandList.RemoveAll();
  to.unownedObjects = std::move(from.unownedObjects);
  from.unownedObjects.clear();
  to.version = from.version;
  to.unitsUpgraded = from.unitsUpgraded;
  to.header = from.header;
  from.header.docCommandHead = nullptr;
  to.SetTitle(from.GetTitle());
  to.SetPathName(from.GetPathName());
  to.SetModifiedFlag(from.IsModified());
}

// The pattern file could not be written (a full disk, a folder that takes
// no file): the message and the system's reason are shown.
void ReportWriteFailure(int message, const std::string& reason) {
  std::string text = GetMessageText(message);
  std::string shown;
  if (!reason.empty() && Utf8ToUiCodePage(CurrentUiCodePage(), reason, &shown))
    text += (text.empty() ? "" : "\n\n") + shown;
  UserMessage(message, text);
}

}  // namespace

int DocumentSession::SaveAsReason() {
  return Provided<MachineDataOutputProvider>().GetSaveAsReason(0);
}

// A pattern read from a plain file of a format that is only read (a plot)
// has no place of its own to go back to.
bool DocumentSession::NotWritableInPlace() {
  return g_CurrentMedium == 0 && FileFormatOrDocument(g_DataFilePath).write == nullptr;
}

// Companion files beside the current path, then the document itself.
// A companion that failed (-1, its message shown) does not keep the
// pattern from being written; a second-layer link that cannot be saved
// (-2) writes nothing. clearBitmapLink 1 (Save As): a layer-2 pattern
// forgets the bitmap link it was opened with; 0 (in place) keeps it. False
// when the document was not written; what was written stays written.
bool DocumentSession::SaveFileWithCompanions(int clearBitmapLink) {
  companionFailed_ = false;
  if (GetEditDoc() == nullptr) return false;
  const int companions = SaveLoadCompanionFiles(g_DataFilePath, 1, clearBitmapLink);
  if (companions != 0 && companions != -1) return false;
  companionFailed_ = companions == -1;
  int message = 0;
  std::string reason;
  if (WriteCurrentDocument(&message, &reason)) return true;
  ReportWriteFailure(message, reason);
  return false;
}

// Save As until it saved or was cancelled: a refused name and a path
// that could not be written (a missing or read-only folder, a full disk:
// its message shown) bring the dialog back, the pattern keeping the file
// it had meanwhile. A saved pattern is no longer new nor changed.
SaveOutcome DocumentSession::SaveAsLoop(bool dxfExport) {
  for (;;) {
    before_ = {g_DataFilePath, g_CurrentMedium, g_FileFormat, g_DocFileFormat};
    switch (dxfExport ? dialog().ExportDxf() : dialog().SavePatternAs(0)) {
      case kSaveAsExported:
        return SaveOutcome::kWritten;
      case kSaveAsSaved:
        break;
      case kSaveAsCancelled:
        return SaveOutcome::kCancelled;
      case kSaveAsCallerWrites:
        if (!SaveFileWithCompanions(1)) {
          CopyPath(g_DataFilePath, sizeof g_DataFilePath, before_.path);
          g_CurrentMedium = before_.medium;
          g_FileFormat = before_.format;
          g_DocFileFormat = before_.docFormat;
          continue;
        }
        // A saved pattern starts a new history of edits, as every write does.
        ResetUndoAndRedo();
        break;
      default:  // kSaveAsAskAgain
        continue;
    }
    g_NewPattern = 0;
    g_PatternModified = 0;
    NoteLayer2File();
    host().SavedUnderNewName();
    return SaveOutcome::kWritten;
  }
}

// The pattern goes back where it came from. A medium this code does not
// know goes through Save As, so that a save never ends without writing.
SaveOutcome DocumentSession::SaveInPlace() {
  const int medium = g_CurrentMedium;
  if (medium < 0 || medium > 4) return SaveAsLoop();
  // A pattern of the floppy or media drive goes to the drive set now.
  if ((medium == 2 || medium == 4) &&
      Provided<MachineDataOutputProvider>().AimAtCurrentDrive(medium) != 0)
    return SaveOutcome::kFailed;
  // A layer-2 pattern goes to the device without its offset.
  const bool written = medium == 0 ? SaveFileWithCompanions(0) : WriteLayerPatternToDevice(0) == 0;
  if (!written) return SaveOutcome::kFailed;
  NoteLayer2File();
  g_PatternModified = 0;
  ResetUndoAndRedo();
  return SaveOutcome::kWritten;
}

namespace {
DocumentSession* g_activeSession = nullptr;
}  // namespace

DocumentSession* ActiveDocumentSession() { return g_activeSession; }
void SetActiveDocumentSession(DocumentSession* session) { g_activeSession = session; }

int DocumentSession::Ask(SessionQuestion question) {
  using Q = SessionQuestion;
  if (question == Q::kOverwrite) return AskSaveLayerChanges(1, 0);
  if (question == Q::kSaveChanges) return AskSaveLayerChanges(0, 0);
  const int confirmation = question == Q::kCloseEditedBitmap ? kConfirmCloseEditedBitmap
                           : question == Q::kSaveBeforeClosing ? kConfirmSaveOnExit
                                                               : kConfirmOverwriteChanged;
  const int buttons = question == Q::kSaveBeforeClosing ? kMbYesNoCancel : kMbYesNo;
  // Saving an unchanged pattern overwrites its file: the question names it.
  const std::string text = question == Q::kSaveUnchanged
                               ? TextNamingFile(GetConfirmText(confirmation), g_DataFilePath)
                               : std::string(GetConfirmText(confirmation));
  return UserConfirm(confirmation, text, buttons);
}

// Yes to a save question: the pattern goes back where it came from, or
// through Save As when it has no place of its own. A companion that was
// not written leaves the pattern in place, so that the user sees what was
// said before it goes.
bool DocumentSession::SaveOnYes() {
  const bool saveAs = g_NewPattern || SaveAsReason() != 0 || NotWritableInPlace();
  companionFailed_ = false;
  return (saveAs ? SaveAsLoop() : SaveInPlace()) == SaveOutcome::kWritten && !companionFailed_;
}

// Cancel to the save question of a close (and a box closed without an
// answer): the close has let layer 2 go already, but its file stays the one
// the pattern links, with the offset it had, as after a save that failed
// or a Save As cancelled: the next save of the pattern links it, and the
// two layers open together again.
void DocumentSession::KeepUnusedLayer2Link() {
  if (g_ActiveLayer == 1 && !g_Layer2InUse && g_Layer2FilePath[0] != '\0') RecordLayerLink(true);
}

bool DocumentSession::OfferSave(bool closing) {
  // The bitmap underlay is layer 1's: a pattern of layer 2 leaves it.
  if (g_ActiveLayer == 1 && host().BitmapEdited() && Ask(SessionQuestion::kCloseEditedBitmap) != kIdYes)
    return false;
  if (!g_PatternModified) return true;
  const int answer = Ask(SessionQuestion::kSaveChanges);
  if (answer == kIdNo) return true;
  if (answer == kIdYes) return SaveOnYes();
  if (closing) KeepUnusedLayer2Link();
  return false;
}

bool DocumentSession::MayClose() {
  if (host().EditingHoldsOpen()) return false;
  const KeptLayerOffsetScope keptOffset;
  if (host().ReturnToFirstLayer() != 0) return false;
  if (host().BitmapEdited() && Ask(SessionQuestion::kCloseEditedBitmap) != kIdYes)
    return false;
  if (!g_PatternModified) return true;
  const int answer = Ask(SessionQuestion::kSaveBeforeClosing);
  if (answer == kIdNo) return true;
  if (answer == kIdYes) return SaveOnYes();
  KeepUnusedLayer2Link();
  return false;
}

SaveOutcome DocumentSession::Save() {
  if (g_PatternModified) {
    // A new pattern, one that cannot go back in place and an older
    // document file are written through Save As.
    if (g_NewPattern || SaveAsReason() != 0 || IsOlderDocumentName(g_DataFilePath) ||
        NotWritableInPlace())
      return SaveAsLoop();
    const int answer = Ask(SessionQuestion::kOverwrite);
    if (answer == kIdCancel) return SaveOutcome::kCancelled;
    if (answer != kIdYes) return SaveOutcome::kNotWritten;
    return SaveInPlace();
  }
  // Unchanged: only the editor's own file with a bitmap underlay, on
  // request.
  if (g_FileFormat != 1 || !host().BitmapUnderlayLoaded())
    return SaveOutcome::kNotWritten;
  if (Ask(SessionQuestion::kSaveUnchanged) != kIdYes) return SaveOutcome::kNotWritten;
  return SaveInPlace();
}

SaveOutcome DocumentSession::SaveAs() { return SaveAsLoop(); }

SaveOutcome DocumentSession::ExportDxf() { return SaveAsLoop(true); }

int ReadDocumentFile(const std::string& path, CVRD42KDoc& doc, std::string* failure,
                     std::vector<FileNotice>* notices) {
  FileFormatOptions options;
  options.notices = notices;
  return ReadDocumentFile(path, doc, failure, options, nullptr);
}

int ReadDocumentFile(const std::string& path, CVRD42KDoc& doc, std::string* failure,
                     const FileFormatOptions& options, const FileFormat* chosen) {
  failure->clear();
  const FileFormat& format = chosen != nullptr ? *chosen : FileFormatOrDocument(path);
  if (format.read == nullptr) return kMsgFileFormat;
  // Reading empties the document first: a file that turns out to be
  // damaged must not cost the pattern being edited, so it is read on its
  // own and only a complete read replaces the edited document. It is read
  // once: a format that asks the user (the plot's pages) asks once. The
  // probe leaves the edited document's image layer alone.
  // Only the edited document owns the image layer: the probe neither
  // releases it while it is read nor when it goes.
  const bool keptBefore = ImageLayerKept();
  // An import applies the model it reads for (its sewing conditions, edit
  // area and resolution) before it knows whether the file is usable: a
  // refused file leaves the pattern being edited its own settings.
  const PatternSettings settings = g_PatternSettings;
  const int model = g_ModelIndex, originalModel = g_OriginalModelIndex;
  const int viewWidth = g_ViewWidth, viewHeight = g_ViewHeight;
  int read = 0;
  {
    const KeepImageLayer keep;
    CVRD42KDoc probe;
    // What the reader has to show after a success is handed on only when
    // the file became the pattern.
    FileFormatOptions local = options;
    std::vector<FileNotice> shown;
    local.notices = &shown;
    read = format.read(path, probe, local);
    if (read == 0 && options.accept != nullptr) read = options.accept(probe);
    // A spline without a usable step refuses the file.
    if (read == 0 && Provided<ReadRepairProvider>().CleanSplines(probe) < 0)
      read = kMsgInvalidSpline;
    if (read == 0 && options.notices != nullptr)
      options.notices->insert(options.notices->end(), shown.begin(), shown.end());
    if (read != 0) {
      *failure = probe.LastFailure();
      g_PatternSettings = settings;
      g_ModelIndex = model;
      g_OriginalModelIndex = originalModel;
      g_ViewWidth = viewWidth;
      g_ViewHeight = viewHeight;
    } else {
      // The edited document releases its picture as it would outside.
      const KeepImageLayer asBefore(keptBefore);
      TakeDocumentContents(probe, doc);
    }
  }
  // Data of other programs and machines: the shapes follow the sewing read.
  if (read == 0 && format.read != PatternDocumentFormat().read)
    Provided<ReadRepairProvider>().SyncShapeEnds(doc);
  return read;
}

void RecordOpenedDocument(const std::string& path, const std::string& folder) {
  CopyPath(g_DataFilePath, sizeof g_DataFilePath, path);
  CopyPath(g_HdDataFolder, sizeof g_HdDataFolder, folder);
  g_NewPattern = 0;
  g_PatternModified = 0;
}

bool WriteCurrentDocument(int* message, std::string* reason) {
  int ignored = 0;
  int& why = message != nullptr ? *message : ignored;
  why = kMsgSystemIo;
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return false;
  doc->PrepareForSave();
  char path[sizeof g_DataFilePath + 1];
  std::memcpy(path, g_DataFilePath, sizeof g_DataFilePath);
  path[sizeof g_DataFilePath] = 0;
  if (WriteLayerPatternFile(path, &why) != 0) {
    NoteLayer2File();
    return true;
  }
  if (reason != nullptr) *reason = doc->LastFailure();
  return false;
}

bool IsOlderDocumentName(const std::string& path) {
  if (path.size() < 3) return false;
  std::string last = path.substr(path.size() - 3);
  for (char& c : last)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return last == "VRD" || last == "VR2";
}

}  // namespace sq5
