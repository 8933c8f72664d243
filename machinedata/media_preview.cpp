/*
 * Lets the user look through the machine data of one kind without losing the pattern being edited.
 * ReadFromMedia drives the whole path: it stashes the document and editor state, resets the
 * globals, lists the pattern numbers, finds the requested one and reads it as the current pattern.
 * The request, the list and its cursor live in g_DeviceFileState, while the saved editor state is
 * a snapshot owned here. The document must be reopened from the work file before the snapshot is
 * applied, because the command head is looked up in the reopened list.
 */
#include "machinedata/media_preview.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/file_formats.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/text_checks.h"
#include "app/user_host.h"
#include "machinedata/conversion_state.h"
#include "machinedata/device_files.h"
#include "machinedata/device_io.h"
#include "machinedata/file_formats.h"
#include "machinedata/hex_image.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/state_reset.h"
#include "view/bar_preview.h"
#include "view/editor_context.h"
#include "view/tool_host.h"
#include "view/tool_selector.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can have.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

DeviceFileState& S() { return g_DeviceFileState; }

// A prefix test without regard to case: "hex" and any longer name beginning with it count as image
// kinds.
bool IsImageKind(const std::string& kind) {
  const std::string k = Upper(kind);
  return k.rfind("QJ", 0) == 0 || k.rfind("HEX", 0) == 0;
}

// What the preview saves of the editor around the pattern being edited.
struct PreviewSnapshot {
  PatternSettings settings{};
  char dataFilePath[sizeof g_DataFilePath] = {};
  char dataFileName[sizeof g_DataFileName] = {};
  char deviceText[sizeof g_DeviceText] = {};
  int dataFileFlag = 0, fileFormat = 0, docFileFormat = 0, medium = 0;
  int modified = 0, newPattern = 0, modelIndex = 0;
  double zoom = 1.0;
  int scrollX = 0, scrollY = 0, canvasWidth = 0, canvasHeight = 0;
  // Kept as a position counted from 1, with 0 for none, because the document is read back from the
  // work file and a pointer to one of its former commands would no longer hold.
  int commandHeadIndex = 0;
};
// Null when no editor state is saved.
std::unique_ptr<PreviewSnapshot> g_snapshot;

// The snapshot of a preview that was left open is dropped.
const StateReset kPreviewReset("machinedata/media preview", kStateOrderMachineData,
                               [] { g_snapshot.reset(); });

// Position counted from 1; 0 stands for a null command and for one that is not in the list.
int CommandIndex(const CVRD42KDoc& doc, const CMachine* command) {
  if (command == nullptr) return 0;
  int i = 1;
  for (const CMachine* c : doc.commandList) {
    if (c == command) return i;
    ++i;
  }
  return 0;
}

// The inverse of CommandIndex: since counting starts at 1, index 0 matches nothing and gives null,
// as does an index past the end.
CMachine* CommandAt(const CVRD42KDoc& doc, int index) {
  int i = 1;
  for (CMachine* c : doc.commandList)
    if (i++ == index) return c;
  return nullptr;
}

// The slots in use of a ROM image file.
std::vector<int> ImageSlots(const std::string& path) {
  std::vector<int> slots;
  std::string hex;
  if (!ReadWholeFile(path, &hex)) return slots;
  // Reading an image sets these globals, and a number without a pattern leaves an error code. They
  // are saved so that probing 99 numbers leaves no trace.
  const int type = g_DataMachineType, kind = g_HeaderKindByte, code = g_DataErrorCode;
  // Starts at 1 because ReadHexImage takes 0 as "the first used entry", which would list a pattern
  // under a number that is not its own. The slots come out in ascending order.
  for (int n = 1; n <= 99; ++n) {
    std::string data;
    if (ReadHexImage(hex, n, &data)) slots.push_back(n);
  }
  g_DataMachineType = type;
  g_HeaderKindByte = kind;
  g_DataErrorCode = code;
  return slots;
}

}  // namespace

// snprintf cuts text that is too long for its field and still ends it with a zero.
void SetPreviewRequest(const std::string& kindName, const std::string& fileName) {
  std::snprintf(S().previewKind, sizeof S().previewKind, "%s", kindName.c_str());
  std::snprintf(S().previewName, sizeof S().previewName, "%s", fileName.c_str());
  S().previewRequested = 1;
}

// Accepts a name made of the kind's prefix, exactly three characters for the number, a dot and the
// kind's extension, in either case. With a four-letter prefix the digits stand at 4 to 6 and the
// dot at 7; "012" there gives 12.
int PreviewNumberOfName(const std::string& fileName, const std::string& kindName, int medium) {
  const std::string name = Upper(fileName);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || medium == 3 || IsImageKind(kindName)) return 0;
  const std::string kind = Upper(kindName);
  const std::string prefix = DataKindPrefix(kind);
  if (prefix.empty() || prefix == "VRD0" || name.compare(0, prefix.size(), prefix) != 0) return 0;
  // These two kinds share the extension M3, so their files are told apart by the prefix alone.
  const bool floppyData = kind.rfind("UXM", 0) == 0 || kind.rfind("ZLX", 0) == 0;
  const std::string ext = floppyData ? "M3" : kind;
  if (name.substr(dot + 1) != ext || dot != prefix.size() + 3) return 0;
  const std::string digits = name.substr(prefix.size(), 3);
  if (!IsSignedText(digits.c_str(), 3)) return 0;
  const int number = std::atoi(digits.c_str());
  // Drops "000" and negative readings, leaving 0 free to mean that the file is not of this kind.
  return number >= 1 && number <= 999 ? number : 0;
}

// Works from g_DataFilePath, so the path of the request must be built first. For an image kind
// that file itself is searched; for other kinds only its folder matters.
int BuildPreviewList() {
  ClearPreviewList();
  const std::string kind = S().previewKind;
  if (IsImageKind(kind)) {
    if (g_CurrentMedium == 3) {
      // The slots of the ROM itself come over the ROM writer link.
      ShowDataMessage(kMsgTypeNotSupported);
      return 1;
    }
    S().previewNumbers = ImageSlots(g_DataFilePath);
    return 0;
  }
  std::string folder = g_DataFilePath;
  const size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? "." : folder.substr(0, slash);
  std::vector<std::string> names;
  // A folder that cannot be listed counts as an empty list, not as a failure, so the caller goes
  // on to its question and message.
  if (!ListFolder(folder, &names)) return 0;
  std::vector<int> numbers;
  for (const std::string& name : names) {
    if (!IsRegularFile(folder + "/" + name)) continue;
    const int number = PreviewNumberOfName(name, kind, g_CurrentMedium);
    if (number > 0) numbers.push_back(number);
  }
  // The cursor steps by position, so next, previous and "from the first number" follow the numbers
  // only in a sorted list.
  std::sort(numbers.begin(), numbers.end());
  S().previewNumbers = std::move(numbers);
  return 0;
}

int HasPrevPreview() { return S().previewCursor != 0 ? 1 : 0; }
int HasNextPreview() {
  // The size is made an int before the subtraction: an empty list gives -1 and so no next entry,
  // where an unsigned size would wrap to a huge value.
  const int last = static_cast<int>(S().previewNumbers.size()) - 1;
  return S().previewCursor < last ? 1 : 0;
}
// Gives -1 when the cursor points at no entry, as with an empty list.
int CurrentPreviewNumber() {
  const auto& list = S().previewNumbers;
  const int c = S().previewCursor;
  return c >= 0 && c < static_cast<int>(list.size()) ? list[static_cast<size_t>(c)] : -1;
}
// With the numbers 3, 7, 12 and the cursor at 0, calls give 7, then 12, then -1 with the cursor
// still at 2.
int NextPreviewNumber() {
  if (!HasNextPreview()) return -1;
  ++S().previewCursor;
  return CurrentPreviewNumber();
}
int PrevPreviewNumber() {
  if (S().previewCursor <= 0 || S().previewNumbers.empty()) return -1;
  --S().previewCursor;
  return CurrentPreviewNumber();
}
int FindPreviewIndex(int number) {
  const auto& list = S().previewNumbers;
  const auto it = std::find(list.begin(), list.end(), number);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}
// The cursor goes back together with the list; left above 0 it would make HasPrevPreview report an
// entry in an empty list.
void ClearPreviewList() {
  S().previewNumbers.clear();
  S().previewCursor = 0;
}

// Keeps only the extension of the request and puts the new number before it: the request "5.M3"
// with number 12 gives "12.M3". On medium 3 the number also goes into g_DataFileFlag.
int BuildPreviewPath(int number) {
  const std::string request = S().previewName;
  const size_t dot = request.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : request.substr(dot);
  if (g_CurrentMedium == 3) g_DataFileFlag = number;
  return BuildMachineDataPath(S().previewKind, std::to_string(number) + ext, kPathForReading, 0);
}

// The document is written first, so a failed write returns before any earlier snapshot is
// replaced. With previewWithoutDocument at 1, or without a document, only the editor state is
// saved.
int StashDocumentForPreview() {
  CVRD42KDoc* doc = GetEditDoc();
  if (S().previewWithoutDocument != 1 && doc != nullptr) {
    // Has to come before the write, since the work file takes its content from doc.
    Editor().machineDataInput().ExchangeDocumentSettings(1, doc);
    const std::string path = PreviewWorkFilePath();
    if (path.empty() || WritePatternDocument(path, *doc, FileFormatOptions{}) != 0) {
      ShowDataMessage(kMsgSystemIo);
      return 1;
    }
  }
  auto snapshot = std::make_unique<PreviewSnapshot>();
  snapshot->settings = g_PatternSettings;
  std::memcpy(snapshot->dataFilePath, g_DataFilePath, sizeof g_DataFilePath);
  std::memcpy(snapshot->dataFileName, g_DataFileName, sizeof g_DataFileName);
  std::memcpy(snapshot->deviceText, g_DeviceText, sizeof g_DeviceText);
  snapshot->dataFileFlag = g_DataFileFlag;
  snapshot->fileFormat = g_FileFormat;
  snapshot->docFileFormat = g_DocFileFormat;
  snapshot->medium = g_CurrentMedium;
  snapshot->modified = g_PatternModified;
  snapshot->newPattern = g_NewPattern;
  snapshot->modelIndex = g_ModelIndex;
  snapshot->zoom = g_Zoom;
  snapshot->scrollX = g_ScrollPosX;
  snapshot->scrollY = g_ScrollPosY;
  snapshot->canvasWidth = g_CanvasWidth;
  snapshot->canvasHeight = g_CanvasHeight;
  snapshot->commandHeadIndex = doc != nullptr ? CommandIndex(*doc, g_DocCommandHead) : 0;
  g_snapshot = std::move(snapshot);
  return 0;
}

// Does nothing without a snapshot. The snapshot is kept afterwards; DestroyPreviewSnapshot
// releases it.
void RestoreEditorStateAfterPreview() {
  if (!g_snapshot) return;
  const PreviewSnapshot& s = *g_snapshot;
  g_PatternSettings = s.settings;
  std::memcpy(g_DataFilePath, s.dataFilePath, sizeof g_DataFilePath);
  std::memcpy(g_DataFileName, s.dataFileName, sizeof g_DataFileName);
  std::memcpy(g_DeviceText, s.deviceText, sizeof g_DeviceText);
  g_DataFileFlag = s.dataFileFlag;
  g_FileFormat = s.fileFormat;
  g_DocFileFormat = s.docFileFormat;
  g_CurrentMedium = s.medium;
  g_PatternModified = s.modified;
  g_NewPattern = s.newPattern;
  // An index that has no record in the model table is not put back, so g_ModelIndex keeps its
  // present value.
  if (GetModelRecord(s.modelIndex) != nullptr) g_ModelIndex = s.modelIndex;
  g_Zoom = s.zoom;
  g_ScrollPosX = s.scrollX;
  g_ScrollPosY = s.scrollY;
  g_CanvasWidth = s.canvasWidth;
  g_CanvasHeight = s.canvasHeight;
  // Looks the position up in the document open now, which is why the reopening must come first.
  if (CVRD42KDoc* doc = GetEditDoc()) g_DocCommandHead = CommandAt(*doc, s.commandHeadIndex);
}

void DestroyPreviewSnapshot() { g_snapshot.reset(); }

// An empty work file path counts as missing too.
bool PreviewTempFileMissing() {
  const std::string path = PreviewWorkFilePath();
  return path.empty() || !PathExists(path);
}

void DeletePreviewTempFile() {
  const std::string path = PreviewWorkFilePath();
  if (!path.empty()) RemoveFile(path);
}

int ReadFromMedia() {
  // Must come before the tools are released and the globals reset, as it records the state that
  // these steps destroy.
  if (StashDocumentForPreview() != 0) return kMediaAbandoned;
  // These three describe the read that was asked for, not the pattern being left, so they are
  // carried across the reset.
  const int flag = g_DataFileFlag;
  char deviceText[sizeof g_DeviceText];
  std::memcpy(deviceText, g_DeviceText, sizeof deviceText);
  const int medium = g_CurrentMedium;
  sq5::PublishCommandsChanged();
  ReleaseAllTools(0);
  ResetEditorGlobals(0);
  g_DataFileFlag = flag;
  std::memcpy(g_DeviceText, deviceText, sizeof deviceText);
  g_CurrentMedium = medium;

  int result = kMediaRestored;
  BuildMachineDataPath(S().previewKind, S().previewName, kPathForReading, 0);
  // A result of 1 means the message was already shown; it skips both branches below and leads to
  // the restore with kMediaRestored.
  const int listed = BuildPreviewList();
  if (listed < 0) {
    result = kMediaAbandoned;
  } else if (listed == 0) {
    // The requested number: the slot on the ROM writer, else the typed one.
    const std::string request = S().previewName;
    // "12.M3" gives "12"; without a dot the whole name is taken.
    const std::string numberText = request.substr(0, request.rfind('.'));
    // Stays -1 when the name is not a number. No listed number is below 1, so -1 is not found and
    // leads to the question below.
    int requested = -1;
    if (medium == 3) requested = g_DataFileFlag;
    else if (!numberText.empty() && IsSignedText(numberText.c_str(), static_cast<int>(numberText.size())))
      requested = std::atoi(numberText.c_str());
    const int index = FindPreviewIndex(requested);
    bool ready = index >= 0;
    if (ready) {
      S().previewCursor = index;
      ready = BuildPreviewPath(requested) == 0;
    } else {
      const std::string text = std::string(GetMessageText(kMsgFileMissing)) + "\n" +
                               GetConfirmText(kConfirmPreviewFromFirst);
      if (UserConfirm(kConfirmPreviewFromFirst, text, kMbOkCancel) != kIdOk) {
        result = kMediaDeclined;
      } else if (S().previewNumbers.empty()) {
        ShowDataMessage(kMsgNothingOfKind);
      } else {
        S().previewCursor = 0;
        ready = BuildPreviewPath(S().previewNumbers.front()) == 0;
      }
    }
    if (ready) {
      // Taken after the cursor has been set, so the preview bar starts with the right buttons for
      // this entry.
      g_PreviewHasPrev = HasPrevPreview();
      g_PreviewHasNext = HasNextPreview();
      const int read = ReadPatternFromDevice();
      // Set again so that the medium of the request holds whatever the read left there.
      g_CurrentMedium = medium;
      if (read == kReadDone) {
        // The preview window (the user host's; without one the pattern is
        // shown in the view only). A preview window that cannot be shown is
        // a failed preview: the pattern of before comes back.
        if (UserOpenWindow(kWindowMachineDataPreview) != 0) return kMediaPreviewShown;
        ShowDataMessage(kMsgPreviewFailed);
      }
    }
  }
  // Reached whenever no preview is shown; a shown preview returns above and keeps the list for
  // stepping.
  ClearPreviewList();
  if (result == kMediaRestored || result == kMediaDeclined) {
    // When the saved pattern cannot be reopened the result changes to abandoned, so a caller must
    // not take it that the former pattern is back.
    if (RestoreBrowsedDocument() != 0) return kMediaAbandoned;
    g_PreviewState = 0;
    HostRedraw();
  }
  return result;
}

}  // namespace sq5
