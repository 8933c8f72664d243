#include "app/layers.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

#include "app/document.h"
#include "app/file_formats.h"
#include "app/document_globals.h"
#include "app/document_session.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/user_host.h"
#include "app/notifications.h"
#include "app/range_checks.h"
#include "app/save_providers.h"
#include "app/text_checks.h"
#include "app/user_host.h"
#include "kernel/rounding.h"
#include "platform/path_helpers.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/startup.h"
#include "app/model_table.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/state_reset.h"

namespace sq5 {

namespace {

// The core's share of a layer's stored state (the pattern settings are
// kept in g_Layer1PatternSettings / g_Layer2PatternSettings).
struct CoreLayerState {
  int patternModified = 0;
  int newPattern = 1;
  int modelIndex = 0;
  // Each layer's pattern has its own file and format: what Save does with
  // it and whether its companions and link are written.
  int fileFormat = 0;
  int docFileFormat = 0;
  char dataFilePath[sizeof g_DataFilePath] = "";
};
CoreLayerState g_stored[2];

// The offset a close keeps for layer 1's save (SwitchLayer modes 0, 1).
struct {
  bool kept = false;
  IntPoint offset{0, 0};
} g_keptOffset;

std::unique_ptr<CLAY2Doc> g_layer2Document;

PatternSettings& StoredSettings(int index) {
  return index == 0 ? g_Layer1PatternSettings : g_Layer2PatternSettings;
}

void StoreCore(int index) {
  StoredSettings(index) = g_PatternSettings;
  CoreLayerState& s = g_stored[index];
  s.patternModified = g_PatternModified;
  s.newPattern = g_NewPattern;
  s.modelIndex = g_ModelIndex;
  s.fileFormat = g_FileFormat;
  s.docFileFormat = g_DocFileFormat;
  std::memcpy(s.dataFilePath, g_DataFilePath, sizeof s.dataFilePath);
}

void RestoreCore(int index) {
  g_PatternSettings = StoredSettings(index);
  const CoreLayerState& s = g_stored[index];
  g_PatternModified = s.patternModified;
  g_NewPattern = s.newPattern;
  g_ModelIndex = s.modelIndex;
  g_FileFormat = s.fileFormat;
  g_DocFileFormat = s.docFileFormat;
  std::memcpy(g_DataFilePath, s.dataFilePath, sizeof g_DataFilePath);
}

void Message(int n) { UserMessage(n, GetMessageText(n)); }

void CopyText(char* to, size_t size, const char* from) {
  std::strncpy(to, from, size - 1);
  to[size - 1] = '\0';
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Whether path lies on the drive of letter: "X:" in front, or under the
// folder the drive is mounted at.
bool OnDrive(const std::string& path, char letter) {
  if (path.size() >= 2 && path[1] == ':' &&
      std::toupper(static_cast<unsigned char>(path[0])) == letter)
    return true;
  const std::string mount = GetDriveMountPoint(letter);
  if (mount.empty()) return false;
  const std::string folder = mount.back() == '/' ? mount : mount + "/";
  return path.compare(0, folder.size(), folder) == 0;
}

char DriveLetter(const char* section, const char* key) {
  int drive = ProfileFile(GetProfileName()).Load().GetInt(section, key, 0);
  if (drive < 0 || drive > 25) drive = 0;
  return static_cast<char>('A' + drive);
}

// Moves every element of the layer-2 document and the extents and origin
// of the settings by (dx, dy).
void MoveDocument(CVRD42KDoc& doc, IntPoint d) {
  const auto move = [d](IntPoint& p) { p = {p.x + d.x, p.y + d.y}; };
  for (CShape* s : doc.shapeList) {
    move(s->maxPoint);
    move(s->minPoint);
    move(s->startPoint);
    move(s->endPoint);
    if (!s->points.empty()) move(s->points[0]);
  }
  for (CPntShape* p : doc.pointShapeList) {
    move(p->maxPoint);
    move(p->minPoint);
    for (IntPoint& q : p->points) move(q);
  }
  for (CSewing* s : doc.sewingList) {
    move(s->maxPoint);
    move(s->minPoint);
    move(s->startPoint);
    move(s->endPoint);
  }
  move(g_DataMaxPoint);
  move(g_DataMinPoint);
  move(g_PatternOrigin);
  doc.header.dataMaxPoint = g_DataMaxPoint;
  doc.header.dataMinPoint = g_DataMinPoint;
  doc.header.patternOrigin = g_PatternOrigin;
}

void UpdateOffsetMm() {
  g_Layer2OffsetMm[0] = g_Layer2Offset.x * static_cast<double>(g_Resolution) / 1000.0;
  g_Layer2OffsetMm[1] = g_Layer2Offset.y * static_cast<double>(g_Resolution) / 1000.0;
}

// Runs write with layer 2 moved back by its offset meanwhile.
template <class Fn>
int WithOffsetRemoved(bool device, Fn write) {
  const bool shifted = g_ActiveLayer == 2;
  const IntPoint offset = g_Layer2Offset;
  if (shifted) {
    MoveLayer2Data(-offset.x, -offset.y);
    if (device) g_LayerOffsetRemoved = 1;
  }
  const int result = write();
  if (shifted) {
    MoveLayer2Data(offset.x, offset.y);
    if (device) g_LayerOffsetRemoved = 0;
  }
  return result;
}

// The running needle number of needle `index` of element in doc (feeds not
// counted); 0 when the element is not in the list.
long long RunningNumber(const CVRD42KDoc& doc, const CSewing* element, int index) {
  long long before = 0;
  for (const CSewing* s : doc.sewingList) {
    if (s == element) return before + index + 1;
    if (s->kind != kSewFeed) before += s->needleCount;
  }
  return 0;
}

// As the save command: companion files and the pattern, layer 2 without
// its offset, or the device the pattern came from. 0 saved.
int SaveLayerInPlace() {
  if (DocumentSession* session = ActiveDocumentSession())
    return session->SaveInPlace() == SaveOutcome::kWritten ? 0 : 1;
  return WriteCurrentDocument() ? 0 : 1;
}

// The save of the active, modified layer after Yes: in place, or through
// Save As until it saved or was cancelled. 0 saved, -1 not.
int SaveAnsweredLayer() {
  const bool saveAs =
      g_NewPattern != 0 || Provided<MachineDataOutputProvider>().GetSaveAsReason(0) != 0;
  if (!saveAs) {
    if (SaveLayerInPlace() != 0) return -1;
    g_PatternModified = 0;
    return 0;
  }
  // Save As as the command runs it: a chosen name that is not written
  // gives the pattern back its own file and the dialog comes again.
  if (DocumentSession* session = ActiveDocumentSession()) {
    if (session->SaveAs() != SaveOutcome::kWritten) return -1;
  } else {
    for (;;) {
      const int r = Provided<SaveAsProvider>().SavePatternAs(0);
      if (r == kSaveAsSaved) break;
      if (r == kSaveAsCancelled) return -1;
      // The editor's own document was chosen: it is written there with its
      // companion files, as File > Save As writes it.
      if (r == kSaveAsCallerWrites && SaveLayerInPlace() == 0) break;
    }
  }
  CopyText(g_Layer2FilePath, sizeof g_Layer2FilePath, g_DataFilePath);
  return 0;
}

// Step 5 of SwitchLayer: the save prompt of the active, modified layer.
// 0 go on, otherwise the result to return. On the way back to the start
// window (mode 2), which empties the layer whatever comes, the question
// has no Cancel and comes again after a save that failed or was
// cancelled, until the layer is saved or the user says No.
// A layer-2 file that cannot be linked keeps nobody from leaving: layer
// 1's own save says so and writes no link.
int SaveActiveLayer(int mode) {
  if (g_PatternModified == 0) return 0;
  for (;;) {
    const int answer = AskSaveLayerChanges(0, mode == 2 ? 1 : 0);
    if (answer == kIdCancel) return -1;
    if (answer != kIdYes) return 0;
    const int saved = SaveAnsweredLayer();
    if (saved == 0 || mode != 2) return saved;
  }
}

// Whether the layer-2 document holds anything to link.
bool Layer2HoldsData() {
  const CVRD42KDoc* doc = g_Layer2Doc;
  return doc != nullptr && (!doc->shapeList.IsEmpty() || !doc->sewingList.IsEmpty() ||
                            !doc->pointShapeList.IsEmpty() || !doc->commandList.IsEmpty());
}

}  // namespace

namespace {
// The stored share of both layers back to its start and the second layer's
// document freed (the editor state forgets the pointer to it).
const StateReset kLayersReset("app/layers", kStateOrderApp, [] {
  g_stored[0] = CoreLayerState{};
  g_stored[1] = CoreLayerState{};
  g_keptOffset = {};
  g_layer2Document.reset();
});
}  // namespace

CLAY2Doc* CreateLayer2Document() {
  g_layer2Document = std::make_unique<CLAY2Doc>();
  g_layer2Document->OnNewDocument();
  std::memset(&g_Layer2PatternSettings, 0, sizeof g_Layer2PatternSettings);
  g_stored[1] = CoreLayerState{};
  return g_layer2Document.get();
}

const IntPoint* KeptLayerOffset() { return g_keptOffset.kept ? &g_keptOffset.offset : nullptr; }

KeptLayerOffsetScope::~KeptLayerOffsetScope() { g_keptOffset = {}; }

int StoredPatternModified(int layerIndex) {
  return g_stored[layerIndex == 1 ? 1 : 0].patternModified;
}

void SetStoredPatternModified(int layerIndex) { g_stored[layerIndex == 1 ? 1 : 0].patternModified = 1; }

void StoreLayerViewState(int layerIndex) {
  Provided<LayerViewStateProvider>().StoreViewState(layerIndex);
  Publish(Notice::LayerSwitched, kLayerStateStored, layerIndex);
}

void RestoreLayerViewState(int layerIndex) {
  Provided<LayerViewStateProvider>().RestoreViewState(layerIndex);
  Publish(Notice::LayerSwitched, kLayerStateRestored, layerIndex);
}

}  // namespace sq5

CVRD42KDoc* GetLayerDoc() {
  return g_ActiveLayer == 2 ? g_Layer1Doc : static_cast<CVRD42KDoc*>(g_Layer2Doc);
}

IntPoint GetLayerOffset(IntPoint* out, int scaled) {
  IntPoint result{0, 0};
  if (g_ActiveLayer == 2 && !sq5::Provided<sq5::LayerViewStateProvider>().PreviewShown()) {
    result = g_Layer2Offset;
    if (scaled != 0)
      result = {RoundHalfAway(result.x * g_Zoom), RoundHalfAway(result.y * g_Zoom)};
  }
  if (out != nullptr) *out = result;
  return result;
}

int ToggleActiveLayer(int internal) {
  if (sq5::Provided<sq5::LayerWindowProvider>().EndBusyInput() != 0) return -1;
  sq5::Provided<sq5::LayerViewStateProvider>().FinishCurrentInput(1);
  if (g_ActiveLayer != 1 && g_ActiveLayer != 2) return -2;
  g_ActiveLayer = g_ActiveLayer == 1 ? 2 : 1;
  sq5::Publish(sq5::Notice::LayerSwitched, sq5::kActiveLayer, g_ActiveLayer);
  SwapLayerState(internal);
  RefreshLayerMenus();
  return 0;
}

void SwapLayerState(int internal) {
  const int entering = g_ActiveLayer == 2 ? 1 : 0;
  const int leaving = 1 - entering;
  sq5::Provided<sq5::LayerViewStateProvider>().ShareViewState(g_ShowBothLayers != 0 && internal == 0);
  for (int i = 0; i < 2; ++i) {
    sq5::StoredSettings(i).gridShown = g_GridShown;
    sq5::StoredSettings(i).gridSnap = g_GridSnap;
  }
  sq5::StoreCore(leaving);
  sq5::StoreLayerViewState(leaving);
  if (entering == 1 && g_Layer2InUse == 0) {
    sq5::Publish(sq5::Notice::LayerSwitched, sq5::kFirstLayer2);
    const int model = sq5::g_stored[0].modelIndex;
    const uint8_t clampReverse = g_Layer1PatternSettings.clampReverse;
    ResetEditorGlobals(1);
    LoadSewingConditionSettings(model, clampReverse);
    if (g_Layer2Doc != nullptr) g_Layer2Doc->OnNewDocument();
    sq5::Publish(sq5::Notice::LayerSwitched, sq5::kLayer2Emptied);
    g_NewPattern = 1;
    g_PatternModified = 0;
    g_DataFilePath[0] = '\0';
    g_FileFormat = 0;
    g_DocFileFormat = 0;
    g_Layer2InUse = 1;
  } else {
    sq5::RestoreCore(entering);
    sq5::RestoreLayerViewState(entering);
  }
  g_EditDoc = entering == 1 ? static_cast<CVRD42KDoc*>(g_Layer2Doc) : g_Layer1Doc;
  sq5::Publish(sq5::Notice::LayerSwitched, sq5::kLayerSwapped);
}

void RefreshLayerMenus() { sq5::Publish(sq5::Notice::LayerSwitched, sq5::kLayerMenus); }

int SwitchLayer(int mode) {
  using sq5::Message;
  if (g_Layer2InUse == 0) return mode == 2 ? 2 : 0;
  // The close empties layer 2 before layer 1 is saved: the save links it
  // with the offset it had.
  if (mode == 0 || mode == 1) sq5::g_keptOffset = {true, g_Layer2Offset};
  // A layer-2 file that cannot be linked does not hold the user here: the
  // save of layer 1 that may follow says so and saves without the link.
  if (mode == 1) {
    if (g_ActiveLayer == 2) {
      sq5::CopyText(g_Layer2FilePath, sizeof g_Layer2FilePath, g_DataFilePath);
    } else if (sq5::StoredPatternModified(1) != 0) {
      ToggleActiveLayer(1);
    } else {
      ClearLayer2();
      return 0;
    }
  } else {
    if (g_ActiveLayer == 2) return 0;
    if (sq5::StoredPatternModified(1) != 0) {
      if (mode == 2) Message(sq5::kMsgSwitchToLayer2);
      ToggleActiveLayer(1);
    } else {
      ClearLayer2();
      return mode == 2 ? 2 : 0;
    }
  }
  if (const int saved = sq5::SaveActiveLayer(mode); saved != 0) return saved;
  ClearLayer2();
  if (mode != 2) ToggleActiveLayer(1);
  return 0;
}

void ClearLayer2() {
  if (g_Layer2Doc != nullptr) g_Layer2Doc->OnNewDocument();
  g_Layer2InUse = 0;
  g_Layer2Offset = {0, 0};
  g_Layer2OffsetMm[0] = g_Layer2OffsetMm[1] = 0.0;
  sq5::g_stored[1] = sq5::CoreLayerState{};
}

void NoteLayer2File() {
  if (g_ActiveLayer == 2) sq5::CopyText(g_Layer2FilePath, sizeof g_Layer2FilePath, g_DataFilePath);
}

int CanLinkLayerFile() {
  if (g_SaveLayerRelations != 1) return 1;
  // An empty layer 2 has nothing to link.
  if (g_Layer2FilePath[0] == '\0') return g_Layer2InUse != 0 && sq5::Layer2HoldsData() ? -1 : 0;
  if (sq5::Provided<sq5::LayerViewStateProvider>().StoredMedium(1) == 3) return -1;
  const std::string path = g_Layer2FilePath;
  if (sq5::OnDrive(path, sq5::DriveLetter("FD", "FD_DRIVE")) ||
      sq5::OnDrive(path, sq5::DriveLetter("MEDIA", "MEDIA_DRIVE_WK")))
    return -1;
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return -1;
  const std::string extension = sq5::Upper(path.substr(dot));
  return extension == ".SQD" || extension == ".M3" || extension == ".VD2" ||
                 extension == ".VDT"
             ? 0
             : -1;
}

int AskSaveLayerChanges(int overwrite, int noCancel) {
  std::string text;
  if (g_Layer2InUse != 0) text = g_ActiveLayer == 2 ? "[Layer 2] " : "[Layer 1] ";
  // The overwrite question names the file it overwrites.
  text += overwrite != 0 ? sq5::TextNamingFile(GetConfirmText(sq5::kConfirmOverwriteChanged), g_DataFilePath)
                         : std::string(GetConfirmText(sq5::kConfirmSaveChanges));
  // The file layer 1 links is being opened into layer 2: the open goes on
  // whatever the answer.
  const bool yesNo = noCancel == 1 || g_StartupFile.linkedLayerOpen != 0;
  return sq5::UserConfirm(overwrite != 0 ? sq5::kConfirmOverwriteChanged : sq5::kConfirmSaveChanges, text,
                         yesNo ? sq5::kMbYesNo : sq5::kMbYesNoCancel);
}

void MoveLayer2Data(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  if (g_Layer2Doc != nullptr) sq5::MoveDocument(*g_Layer2Doc, {dx, dy});
  sq5::UpdateOffsetMm();
}

int WriteLayerPatternFile(const char* path, int* message) {
  int ignored = 0;
  int& why = message != nullptr ? *message : ignored;
  why = sq5::kMsgSystemIo;
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 0;
  // A format that is only read (a plot) is never written.
  const FileFormat& format = FileFormatOrDocument(path);
  if (format.write == nullptr) {
    why = sq5::kMsgKindNotWritable;
    return 0;
  }
  return sq5::WithOffsetRemoved(false, [&] {
    why = format.write(path, *doc, FileFormatOptions{});
    return why == 0 ? 1 : 0;
  });
}

int WriteLayerPatternToDevice(int argument) {
  return sq5::WithOffsetRemoved(true, [&] {
    return sq5::Provided<sq5::MachineDataOutputProvider>().WritePatternToDevice(argument);
  });
}

CSewing* FindMatchingNeedlePoint(CSewing* element, int index, IntPoint* viewPoint,
                                 IntPoint* dataPoint) {
  CVRD42KDoc* doc = GetEditDoc();
  CVRD42KDoc* other = GetLayerDoc();
  if (element == nullptr || element->kind == kSewFeed || doc == nullptr || other == nullptr ||
      doc->sewingList.IsEmpty())
    return nullptr;
  const long long number = sq5::RunningNumber(*doc, element, index);
  if (number <= 0) return nullptr;
  long long before = 0;
  for (CSewing* s : other->sewingList) {
    if (s->kind == kSewFeed) continue;
    if (before + s->needleCount >= number) {
      const size_t k = static_cast<size_t>(number - before - 1);
      if (viewPoint != nullptr && k < s->displayPoints.size()) *viewPoint = s->displayPoints[k];
      if (dataPoint != nullptr) {
        IntPoint p = s->startPoint;
        for (size_t i = 1; i <= k && i < s->steps.size(); ++i)
          p = {p.x + s->steps[i].x, p.y + s->steps[i].y};
        *dataPoint = p;
      }
      return s;
    }
    before += s->needleCount;
  }
  return nullptr;
}
