#include "app/document_session.h"

#include <cstring>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/file_formats.h"
#include "app/layers.h"
#include "app/settings.h"
#include "platform/message_box.h"

namespace sq5 {

namespace {

void CopyPath(char* target, size_t capacity, const std::string& path) {
  std::strncpy(target, path.c_str(), capacity - 1);
  target[capacity - 1] = '\0';
}

}  // namespace

// Companion files beside the current path, then the document itself.
// False when either fails; what was written stays written.
bool DocumentSession::SaveFileWithCompanions() {
  if (GetEditDoc() == nullptr) return false;
  if (host_.SaveCompanionFiles(g_DataFilePath) != 0) return false;
  return WriteCurrentDocument();
}

// Save As until it saved, was cancelled or chose a path that the session
// writes; other results ask again. A saved pattern is no longer new nor
// changed.
SaveOutcome DocumentSession::SaveAsLoop() {
  for (;;) {
    switch (host_.SaveAs()) {
      case SaveAsDialogResult::kSaved:
        break;
      case SaveAsDialogResult::kCancelled:
        return SaveOutcome::kCancelled;
      case SaveAsDialogResult::kPathChosen:
        if (!SaveFileWithCompanions()) return SaveOutcome::kFailed;
        break;
      case SaveAsDialogResult::kAskAgain:
        continue;
    }
    g_NewPattern = 0;
    g_PatternModified = 0;
    return SaveOutcome::kWritten;
  }
}

// The pattern goes back where it came from. A medium this code does not
// know goes through Save As, so that a save never ends without writing.
SaveOutcome DocumentSession::SaveInPlace() {
  const int medium = host_.CurrentMedium();
  if (medium < 0 || medium > 4) return SaveAsLoop();
  const bool written =
      medium == 0 ? SaveFileWithCompanions() : host_.WriteToDevice() == 0;
  if (!written) return SaveOutcome::kFailed;
  g_PatternModified = 0;
  return SaveOutcome::kWritten;
}

bool DocumentSession::MayClose() {
  if (host_.EditingHoldsOpen()) return false;
  if (host_.ReturnToFirstLayer() != 0) return false;
  if (host_.BitmapEdited() && host_.Ask(SessionQuestion::kCloseEditedBitmap) != kIdYes)
    return false;
  if (!g_PatternModified) return true;
  const int answer = host_.Ask(SessionQuestion::kSaveBeforeClosing);
  if (answer == kIdNo) return true;
  if (answer == kIdYes) {
    // Yes: the pattern goes back where it came from, or through Save As
    // when it has no place of its own.
    const bool saveAs = g_NewPattern || host_.SaveAsReason() != 0;
    return (saveAs ? SaveAsLoop() : SaveInPlace()) == SaveOutcome::kWritten;
  }
  // Cancel (and a box closed without an answer): the layer-2 link chosen
  // for this pattern is forgotten while layer 2 holds nothing.
  if (g_ActiveLayer == 1 && !g_Layer2InUse) g_Layer2FilePath[0] = '\0';
  return false;
}

SaveOutcome DocumentSession::Save() {
  if (g_PatternModified) {
    // A new pattern, one that cannot go back in place and an older
    // document file are written through Save As.
    if (g_NewPattern || host_.SaveAsReason() != 0 || IsOlderDocumentName(g_DataFilePath))
      return SaveAsLoop();
    const int answer = host_.Ask(SessionQuestion::kOverwrite);
    if (answer == kIdCancel) return SaveOutcome::kCancelled;
    if (answer != kIdYes) return SaveOutcome::kNotWritten;
    return SaveInPlace();
  }
  // Unchanged: only the editor's own file with a bitmap underlay, on
  // request.
  if (host_.CurrentFileFormat() != 1 || !host_.BitmapUnderlayLoaded())
    return SaveOutcome::kNotWritten;
  if (host_.Ask(SessionQuestion::kSaveUnchanged) != kIdYes) return SaveOutcome::kNotWritten;
  return SaveInPlace();
}

SaveOutcome DocumentSession::SaveAs() { return SaveAsLoop(); }

int ReadDocumentFile(const std::string& path, CVRD42KDoc& doc, std::string* failure) {
  failure->clear();
  const FileFormat& format = FileFormatOrDocument(path);
  if (format.read == nullptr) return kMsgDocumentUnreadable;
  {
    // Reading empties the document first: a file that turns out to be
    // damaged must not cost the pattern being edited, so it is read on its
    // own before the edited document is replaced. The probe leaves the
    // edited document's image layer alone.
    CVRD42KDoc probe;
    void (*release)() = CVRD42KDoc::releaseImageLayer;
    CVRD42KDoc::releaseImageLayer = nullptr;
    const int read = format.read(path, probe, FileFormatOptions{});
    CVRD42KDoc::releaseImageLayer = release;
    if (read != 0) {
      *failure = probe.LastFailure();
      return read;
    }
  }
  const int read = format.read(path, doc, FileFormatOptions{});
  if (read != 0) {
    *failure = doc.LastFailure();
    doc.OnNewDocument();
  }
  return read;
}

void RecordOpenedDocument(const std::string& path, const std::string& folder) {
  CopyPath(g_DataFilePath, sizeof g_DataFilePath, path);
  CopyPath(g_HdDataFolder, sizeof g_HdDataFolder, folder);
  g_NewPattern = 0;
  g_PatternModified = 0;
}

bool WriteCurrentDocument() {
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return false;
  doc->PrepareForSave();
  char path[sizeof g_DataFilePath + 1];
  std::memcpy(path, g_DataFilePath, sizeof g_DataFilePath);
  path[sizeof g_DataFilePath] = 0;
  return WriteLayerPatternFile(path) != 0;
}

bool IsOlderDocumentName(const std::string& path) {
  if (path.size() < 3) return false;
  std::string last = path.substr(path.size() - 3);
  for (char& c : last)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return last == "VRD" || last == "VR2";
}

}  // namespace sq5
