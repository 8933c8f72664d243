/*
 * Reads and writes a pattern document, keeps its header in step with the global g_PatternSettings,
 * owns its elements and works out its bounds. Saving runs from SaveToCurrentPath through
 * PrepareForSave, which brings the settings into the header, to SerializeDocument, which writes
 * the newest form. Loading runs from OnOpenDocument through SerializeDocument, where a hook sums
 * up objects as the archive reads them, and ends with repairing the derived values. Store and load
 * helpers come in pairs that must name the same fields in the same order. CopyHeaderToSettings
 * then scales old lengths and fills what an old version lacks.
 */
#include "app/document.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "app/document_check.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/image_layer.h"
#include "app/range_checks.h"
#include "app/text_checks.h"
#include "kernel/rounding.h"
#include "platform/clock.h"
#include "platform/path_helpers.h"
#include "app/model_table.h"
#include "app/pitch_clamp.h"
#include "app/settings.h"

namespace {

// The objects and classes a document's lists store: the elements, the
// shapes' segment tables and the sewing elements' attributes (an object
// only referenced is one of them or grows the count), and the classes.
size_t StoredObjectCount(const CVRD42KDoc& doc) {
  // A shape with a segment table counts as two objects, so three shapes of which one has a table
  // add 4. The total is handed to ReserveObjects before the lists are written.
  size_t count = 16 + size_t(doc.pointShapeList.GetCount()) + size_t(doc.commandList.GetCount());
  for (const CShape* shape : doc.shapeList) count += shape->segmentTable != nullptr ? 2 : 1;
  for (const CSewing* sewing : doc.sewingList) count += sewing->attribute != nullptr ? 2 : 1;
  return count;
}

// Writes the whole array, including the bytes behind a terminator, so the field's size in the
// header is its size in the file: changing it changes the format.
template <size_t N>
void WriteText(CArchive& ar, const char (&text)[N]) {
  ar.Write(text, N);
}
// Reads count bytes into the front of a text field; the rest keeps its value.
template <size_t N>
void ReadText(CArchive& ar, char (&text)[N], size_t count = N) {
  // The count is held to the field, so a larger one cannot write past its end. A shorter one
  // serves older forms: version 2 stores 21 bytes of the model name.
  ar.ReadExact(text, std::min(count, N));
}

// The order of the pointers is the order in the file, and the matching LoadInts call must list the
// same fields in the same order.
void StoreInts(CArchive& ar, std::initializer_list<const int32_t*> values) {
  for (const int32_t* v : values) ar.WriteValue(*v);
}
void LoadInts(CArchive& ar, std::initializer_list<int32_t*> values) {
  for (int32_t* v : values) *v = ar.ReadValue<int32_t>();
}

// Header fields from the sewing area to the pattern-level chain; the same
// form in every version.
void StoreMiddle(CArchive& ar, const PatternHeader& h) {
  // This order and these widths are the format that LoadMiddle reads back. The flags clampReverse
  // and feedSpeedDefault take one byte, which is why they break up the runs of 32-bit values.
  StoreInts(ar, {&h.sewingAreaX, &h.sewingAreaY, &h.canvasWidth, &h.canvasHeight,
                 &h.scrollPosX, &h.scrollPosY});
  ar.WriteValue(h.dataMaxPoint);
  ar.WriteValue(h.dataMinPoint);
  ar.WriteValue(h.patternOrigin);
  ar.WriteValue(h.clampReverse);
  StoreInts(ar, {&h.minSewPitch, &h.maxSewPitch, &h.minFeedPitch, &h.maxFeedPitch,
                 &h.maxSewSpeed, &h.pitchNormal});
  ar.WriteValue(h.feedSpeedDefault);
  StoreInts(ar, {&h.pitchFeed, &h.pitchZigzag, &h.widthZigzag, &h.pitchSatin, &h.pitchTatami,
                 &h.spare, &h.offsetDistance, &h.offsetValue2, &h.gridPitch, &h.gridShown,
                 &h.gridSnap, &h.totalStitchCount});
  // The chain head goes out ahead of the four lists, so a load meets its first command here,
  // before the command list is read.
  ar.WriteObject(h.docCommandHead);
  ar.WriteValue(h.machineDataCode);
}

void LoadMiddle(CArchive& ar, PatternHeader& h) {
  LoadInts(ar, {&h.sewingAreaX, &h.sewingAreaY, &h.canvasWidth, &h.canvasHeight,
                &h.scrollPosX, &h.scrollPosY});
  h.dataMaxPoint = ar.ReadValue<IntPoint>();
  h.dataMinPoint = ar.ReadValue<IntPoint>();
  h.patternOrigin = ar.ReadValue<IntPoint>();
  h.clampReverse = ar.ReadValue<uint8_t>();
  LoadInts(ar, {&h.minSewPitch, &h.maxSewPitch, &h.minFeedPitch, &h.maxFeedPitch,
                &h.maxSewSpeed, &h.pitchNormal});
  h.feedSpeedDefault = ar.ReadValue<uint8_t>();
  LoadInts(ar, {&h.pitchFeed, &h.pitchZigzag, &h.widthZigzag, &h.pitchSatin, &h.pitchTatami,
                &h.spare, &h.offsetDistance, &h.offsetValue2, &h.gridPitch, &h.gridShown,
                &h.gridSnap, &h.totalStitchCount});
  h.docCommandHead = static_cast<CMachine*>(ar.ReadObject(&CMachine::runtimeClass));
  h.machineDataCode = ar.ReadValue<int32_t>();
}

// Management texts, print set-up, edit area and the staggered and corner
// values (version 2 on).
void StoreManagement(CArchive& ar, const PatternHeader& h) {
  WriteText(ar, h.comment);
  WriteText(ar, h.createdDate);
  WriteText(ar, h.createdBy);
  WriteText(ar, h.updatedDate);
  WriteText(ar, h.updatedBy);
  // Both 16-bit fields are widened to 32 bits in the file. LoadManagement keeps the low half: -1
  // is written as 0xFFFFFFFF and comes back as 0xFFFF, which is -1 again.
  ar.WriteValue(int32_t(h.paperSize));
  ar.WriteValue(int32_t(h.orientation));
  ar.Write(h.margins, sizeof h.margins);
  ar.Write(h.printFlags, sizeof h.printFlags);
  StoreInts(ar, {&h.sewingLineWidth, &h.shapeLineWidth});
  ar.Write(h.editArea, sizeof h.editArea);
  StoreInts(ar, {&h.pitchStaggered, &h.widthStaggered, &h.cornerRadius});
}

void LoadManagement(CArchive& ar, PatternHeader& h) {
  ReadText(ar, h.comment);
  ReadText(ar, h.createdDate);
  ReadText(ar, h.createdBy);
  ReadText(ar, h.updatedDate);
  ReadText(ar, h.updatedBy);
  h.paperSize = int16_t(uint16_t(ar.ReadValue<uint32_t>() & 0xFFFF));
  h.orientation = int16_t(uint16_t(ar.ReadValue<uint32_t>() & 0xFFFF));
  ar.ReadExact(h.margins, sizeof h.margins);
  ar.ReadExact(h.printFlags, sizeof h.printFlags);
  LoadInts(ar, {&h.sewingLineWidth, &h.shapeLineWidth});
  ar.ReadExact(h.editArea, sizeof h.editArea);
  LoadInts(ar, {&h.pitchStaggered, &h.widthStaggered, &h.cornerRadius});
}

// Companion files and reference values (versions 3, 4 and 5 on).
void StoreCompanions(CArchive& ar, const PatternHeader& h) {
  WriteText(ar, h.bitmapFile);
  ar.WriteValue(h.bitmapPosition);
  WriteText(ar, h.templateFile);
  StoreInts(ar, {&h.activeTensionBase, &h.activeTensionBaseMin, &h.activeTensionBaseMax,
                 &h.presserHeightBase, &h.presserHeightBaseMin, &h.presserHeightBaseMax});
  ar.WriteValue(h.gridPrinted);
  StoreInts(ar, {&h.gridPrintStyle, &h.gridPrintInterval, &h.gridPrintColour,
                 &h.pitchHorizontalZigzag});
  WriteText(ar, h.layerFile);
  ar.WriteValue(h.layerOffset);
}

void LoadCompanions(CArchive& ar, PatternHeader& h, int version) {
  // The versions add up: a version 3 file gives the tension values but stops before the presser
  // heights. Fields that a version does not hold keep what the header had, and
  // CopyHeaderToSettings later passes over them. StoreCompanions needs no such tests because
  // saving uses the newest form.
  if (version >= 3) {
    ReadText(ar, h.bitmapFile);
    h.bitmapPosition = ar.ReadValue<IntPoint>();
    ReadText(ar, h.templateFile);
    LoadInts(ar, {&h.activeTensionBase, &h.activeTensionBaseMin, &h.activeTensionBaseMax});
  }
  if (version >= 4)
    LoadInts(ar, {&h.presserHeightBase, &h.presserHeightBaseMin, &h.presserHeightBaseMax});
  if (version >= 5) {
    h.gridPrinted = ar.ReadValue<uint32_t>();
    LoadInts(ar, {&h.gridPrintStyle, &h.gridPrintInterval, &h.gridPrintColour,
                  &h.pitchHorizontalZigzag});
    ReadText(ar, h.layerFile);
    h.layerOffset = ar.ReadValue<IntPoint>();
  }
}

// Reads the version byte and the two names. Returns the version (1 for the
// oldest form, whose first byte already belongs to the series name).
uint8_t LoadNames(CArchive& ar, PatternHeader& h) {
  // Bytes 2 to 6 are version numbers; another value, such as 65 for the letter A, is taken as the
  // first character of a ten-character series name. The other nine characters follow, and the
  // terminator is set here because that form does not store one.
  uint8_t version = ar.ReadValue<uint8_t>();
  if (version == 2) {
    ReadText(ar, h.seriesName);
    ReadText(ar, h.modelName, 21);
  } else if (version >= 3 && version <= 6) {
    ReadText(ar, h.seriesName);
    ReadText(ar, h.modelName);
  } else {
    h.seriesName[0] = char(version);
    ar.ReadExact(h.seriesName + 1, 9);
    h.seriesName[10] = 0;
    ReadText(ar, h.modelName, 10);
    version = 1;
  }
  return version;
}

template <class T>
void StoreList(CArchive& ar, const CTypedPtrList<T*>& list) {
  ar.WriteCount(uint32_t(list.GetCount()));
  for (T* element : list) ar.WriteObject(element);
}

template <class T>
void LoadList(CArchive& ar, CTypedPtrList<T*>& list) {
  uint32_t count = ar.ReadCountOf(2);
  for (uint32_t i = 0; i < count; ++i) {
    // The class passed here is what the cast below relies on. An empty entry is refused because
    // the loops over the lists use their elements without a null test.
    CObject* object = ar.ReadObject(&T::runtimeClass);
    if (object == nullptr)
      throw CArchiveException(CArchiveException::badClass,
                              std::string("empty entry in the list of ") +
                                  T::runtimeClass.m_lpszClassName);
    list.AddTail(static_cast<T*>(object));
  }
}

template <class T>
void Include(bool& any, IntPoint& upper, IntPoint& lower, const T& e) {
  // The first element sets the box outright. Starting from the zeros instead would stretch it to
  // the origin: an element from 100 to 200 would give 0 to 200.
  if (!any) {
    upper = e.maxPoint;
    lower = e.minPoint;
    any = true;
    return;
  }
  upper.x = std::max(upper.x, e.maxPoint.x);
  upper.y = std::max(upper.y, e.maxPoint.y);
  lower.x = std::min(lower.x, e.minPoint.x);
  lower.y = std::min(lower.y, e.minPoint.y);
}

// Widens a box that already holds something; on an unset box its zeros would count as a point.
void IncludePoint(IntPoint& upper, IntPoint& lower, IntPoint p) {
  upper.x = std::max(upper.x, p.x);
  upper.y = std::max(upper.y, p.y);
  lower.x = std::min(lower.x, p.x);
  lower.y = std::min(lower.y, p.y);
}

// Copies a text of the settings into a header field as a zero-terminated
// string, cut to the field when the source carries no terminator in it.
template <size_t N>
void CopyText(char (&to)[N], const char (&from)[N]) {
  // At most N - 1 characters are copied, leaving room for the terminator: eleven spaces in an
  // 11-byte field become ten and a zero. Bytes of the target behind the terminator keep their old
  // values.
  size_t length = strnlen(from, N - 1);
  std::memcpy(to, from, length);
  to[length] = 0;
}

}  // namespace

// --- construction and contents -------------------------------------------

CVRD42KDoc::CVRD42KDoc() { RegisterElementClasses(); }

// Frees the elements but leaves the image layer, which DeleteContents releases.
CVRD42KDoc::~CVRD42KDoc() { DeleteElements(); }

// An object must be reachable by one route only: through one list, as the segment table of one
// shape or as the attribute of one sewing element. A second route would delete it twice. Emptying
// the lists makes a repeated call harmless, which AbandonLoad and the destructor rely on.
void CVRD42KDoc::DeleteElements() {
  sq5::ArrayArena::FreeRun run;  // the arrays' blocks leave their chunks a run at a time
  for (CShape* shape : shapeList) {
    delete shape->segmentTable;
    delete shape;
  }
  shapeList.RemoveAll();
  for (CPntShape* shape : pointShapeList) delete shape;
  pointShapeList.RemoveAll();
  for (CSewing* sewing : sewingList) {
    delete sewing->attribute;
    delete sewing;
  }
  sewingList.RemoveAll();
  for (CMachine* command : commandList) delete command;
  commandList.RemoveAll();
  for (CMachine* command : backupCommandList) delete command;
  backupCommandList.RemoveAll();
  for (CObject* object : unownedObjects) delete object;
  unownedObjects.clear();
  // The chain head was one of the commands.
  header.docCommandHead = nullptr;
}

void CVRD42KDoc::DeleteContents() {
  DeleteElements();
  // The picture under the pattern of a DXF import (app/image_layer.h).
  sq5::ReleaseDocumentImageLayer();
  CDocument::DeleteContents();
}

// Cleans up after a load that did not finish. The pointers must go before DeleteLoadedObjects, or
// DeleteContents would delete the same objects again. Backup commands stay in their list, so
// DeleteContents still deletes them.
void CVRD42KDoc::AbandonLoad(CArchive& ar) {
  // Every element came from the archive: drop the pointers, then let the
  // archive delete each object once.
  shapeList.RemoveAll();
  pointShapeList.RemoveAll();
  sewingList.RemoveAll();
  commandList.RemoveAll();
  unownedObjects.clear();
  header.docCommandHead = nullptr;
  ar.DeleteLoadedObjects();
  DeleteContents();
}

// When the base class refuses, the function returns before the title and header are touched.
int CVRD42KDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return 0;
  SetTitle("Patern1");
  ResetHeader();
  DeleteContents();
  return 1;
}

int CVRD42KDoc::OnOpenDocument(const char* path) {
  // The elements' display points summed up as they are read, while they
  // are in the cache, for the check after the load.
  sq5::LoadedDisplaySummaries display;
  // Clears loadedDisplay_ on every way out, a failed open or an exception included, because it
  // points to a local that ends with this function. A pointer left behind would make a later load
  // write into dead memory.
  struct Summaries {
    sq5::LoadedDisplaySummaries*& to;
    ~Summaries() { to = nullptr; }
  } summaries{loadedDisplay_};
  loadedDisplay_ = &display;
  if (!CDocument::OnOpenDocument(path)) return 0;
  loadedDisplay_ = nullptr;
  // A file's values that the pattern derives from its elements are taken
  // from the elements (an undo snapshot, the editor's own copy, is taken
  // back as it was).
  sq5::RepairDerivedValues(*this, display);
  return 1;
}

// --- the stored form -------------------------------------------------------

void CVRD42KDoc::Serialize(CArchive& ar) {
  SerializeDocument(ar);
  // Moves the startup state on when a load finds it at 0. CSUBDoc::Serialize goes straight to
  // SerializeDocument and so leaves it alone.
  if (ar.IsLoading() && g_StartupDone == 0) g_StartupDone = 10;
}

void CVRD42KDoc::SerializeDocument(CArchive& ar) {
  PatternHeader& h = header;
  if (ar.IsStoring()) {
    // Saving changes the document's own version too, so later version tests see the form just
    // written and not the one the pattern was read from.
    version = kDocumentVersion;
    ar.WriteValue(version);
    WriteText(ar, h.seriesName);
    WriteText(ar, h.modelName);
    StoreInts(ar, {&h.machineType, &h.resolution});
    StoreMiddle(ar, h);
    StoreManagement(ar, h);
    StoreCompanions(ar, h);
    ar.ReserveObjects(StoredObjectCount(*this));
    StoreList(ar, shapeList);
    StoreList(ar, pointShapeList);
    StoreList(ar, sewingList);
    StoreList(ar, commandList);
    return;
  }
  sq5::ArrayArena arrays;  // the elements' arrays from a few chunks (kernel/small_vector.h)
  // The archive may already hold objects read before this document; the mark tells
  // CheckLoadedPattern where this document's begin.
  size_t first = ar.LoadedObjects().size();
  // The lengths about to be read are in the file's units again, so UpgradeDocumentUnits must be
  // free to scale them once.
  unitsUpgraded = false;
  version = LoadNames(ar, h);
  // The arrays of the sewing elements summed up for the checks as each
  // element is read, while they are still in the cache (read again after
  // the load, the elements of a large pattern lie far apart).
  std::vector<sq5::LoadedSewingSummary> sewings;
  // And, when the file is opened, every element's display points (see
  // OnOpenDocument); each object's own checks are taken then too
  // (sq5::LoadedObjectChecks), from the header's commands on.
  struct Summaries {
    std::vector<sq5::LoadedSewingSummary>& sewings;
    sq5::LoadedDisplaySummaries* display;
    sq5::LoadedObjectChecks checks;
  } summaries{sewings, loadedDisplay_, {}};
  // Needs the version from LoadNames and must be set before the first object is read, which
  // already happens in LoadMiddle with the chain head.
  summaries.checks.lengthFactor = sq5::UnitsOfLoadedHeader(version, false).lengths;
  // Declared after the summaries and so destroyed before them: if a read throws, the archive loses
  // the callback before its context goes.
  struct Hook {
    CArchive& ar;
    ~Hook() { ar.SetObjectLoadedHook(nullptr, nullptr); }
  } hook{ar};
  // The callback captures nothing, since it is passed with a separate context pointer; its state
  // travels through that pointer to the summaries.
  ar.SetObjectLoadedHook(
      [](CObject* object, void* context) {
        auto& to = *static_cast<Summaries*>(context);
        to.checks.Loaded(*object, to.sewings, to.display);
      },
      &summaries);
  h.machineType = ar.ReadValue<int32_t>();
  // Versions 1 and 2 hold the resolution in one signed byte, later ones in 32 bits. Reading the
  // wrong width would shift all that follows.
  h.resolution = version <= 2 ? ar.ReadValue<int8_t>() : ar.ReadValue<int32_t>();
  LoadMiddle(ar, h);
  if (version >= 2) LoadManagement(ar, h);
  LoadCompanions(ar, h, version);
  sq5::CheckHeaderValues(h, sq5::UnitsOfLoadedHeader(version, false));
  // Objects that the header's command chain refers to may have been read, and summed up, before
  // their list. The mark separates them: with three shapes read that way it is 3, and the
  // summaries of shapes first read by the list itself start at index 3. The point shapes and
  // sewing elements get such marks too.
  if (loadedDisplay_ != nullptr) loadedDisplay_->shapeListFrom = loadedDisplay_->shapes.size();
  LoadList(ar, shapeList);
  if (loadedDisplay_ != nullptr)
    loadedDisplay_->pointShapeListFrom = loadedDisplay_->pointShapes.size();
  LoadList(ar, pointShapeList);
  if (loadedDisplay_ != nullptr) loadedDisplay_->sewingListFrom = loadedDisplay_->sewings.size();
  summaries.checks.sewingListFrom = sewings.size();
  LoadList(ar, sewingList);
  LoadList(ar, commandList);
  ar.SetObjectLoadedHook(nullptr, nullptr);
  // Runs once all four lists are filled, because it compares them with the objects the archive
  // read. What it returns becomes the document's to delete in DeleteElements.
  unownedObjects = sq5::CheckLoadedPattern(*this, ar.LoadedObjects(), first, sewings, &summaries.checks);
  if (loadedDisplay_ != nullptr) {
    loadedDisplay_->listsAsLoaded = summaries.checks.listsAsLoaded;
    loadedDisplay_->stitches = summaries.checks.stitches;
  }
}

int CSUBDoc::OnNewDocument() { return CDocument::OnNewDocument() ? 1 : 0; }

// Unlike CVRD42KDoc::DeleteContents, this keeps the image layer, so emptying such a document does
// not take the picture away.
void CSUBDoc::DeleteContents() {
  DeleteElements();
  CDocument::DeleteContents();
}

void CSUBDoc::Serialize(CArchive& ar) { SerializeDocument(ar); }

// --- header operations -----------------------------------------------------

int CVRD42KDoc::ResetHeader() {
  // The old header is copied first because the machine type, offsets, grid values and stitch count
  // survive the reset.
  PatternHeader& h = header;
  PatternHeader kept = h;
  h = PatternHeader{};
  // Version 0 is below every stored form, so UpgradeDocumentUnits leaves a fresh header's lengths
  // alone.
  version = 0;
  // The texts are filled with spaces to the last byte and have no terminator, so code that reads
  // them must stop at the field's size, as CopyText does.
  std::memset(h.seriesName, ' ', sizeof h.seriesName);
  std::memset(h.modelName, ' ', sizeof h.modelName);
  h.machineDataCode = 10;
  std::memset(h.comment, ' ', sizeof h.comment);
  std::memset(h.createdDate, ' ', sizeof h.createdDate);
  std::memset(h.createdBy, ' ', sizeof h.createdBy);
  std::memset(h.updatedDate, ' ', sizeof h.updatedDate);
  std::memset(h.updatedBy, ' ', sizeof h.updatedBy);
  for (int32_t& margin : h.margins) margin = 10;
  h.sewingLineWidth = 2;
  h.shapeLineWidth = 1;
  h.gridPrintColour = 0x00FFFFFF;
  h.machineType = kept.machineType;
  h.offsetDistance = kept.offsetDistance;
  h.offsetValue2 = kept.offsetValue2;
  h.gridPitch = kept.gridPitch;
  h.gridShown = kept.gridShown;
  h.gridSnap = kept.gridSnap;
  h.totalStitchCount = kept.totalStitchCount;
  return 0;
}

namespace {

// Every field the header and the settings block share, from one to the
// other (texts bounded by their field).
template <class From, class To>
void CopyPatternFields(const From& s, To& h) {
  // Serves both directions, so a field added to the header and the settings needs one line here.
  // If older files lack it, CopyHeaderToSettings must also keep its previous value. The array
  // copies take their size from the target, so both sides must have equal arrays.
  CopyText(h.seriesName, s.seriesName);
  CopyText(h.modelName, s.modelName);
  h.machineType = s.machineType;
  h.resolution = s.resolution;
  h.sewingAreaX = s.sewingAreaX;
  h.sewingAreaY = s.sewingAreaY;
  h.canvasWidth = s.canvasWidth;
  h.canvasHeight = s.canvasHeight;
  h.scrollPosX = s.scrollPosX;
  h.scrollPosY = s.scrollPosY;
  h.dataMaxPoint = s.dataMaxPoint;
  h.dataMinPoint = s.dataMinPoint;
  h.patternOrigin = s.patternOrigin;
  h.clampReverse = s.clampReverse;
  h.minSewPitch = s.minSewPitch;
  h.maxSewPitch = s.maxSewPitch;
  h.minFeedPitch = s.minFeedPitch;
  h.maxFeedPitch = s.maxFeedPitch;
  h.maxSewSpeed = s.maxSewSpeed;
  h.pitchNormal = s.pitchNormal;
  h.feedSpeedDefault = s.feedSpeedDefault;
  h.pitchFeed = s.pitchFeed;
  h.pitchZigzag = s.pitchZigzag;
  h.widthZigzag = s.widthZigzag;
  h.pitchSatin = s.pitchSatin;
  h.pitchTatami = s.pitchTatami;
  h.spare = s.spare;
  h.offsetDistance = s.offsetDistance;
  h.offsetValue2 = s.offsetValue2;
  h.gridPitch = s.gridPitch;
  h.gridShown = s.gridShown;
  h.gridSnap = s.gridSnap;
  h.totalStitchCount = s.totalStitchCount;
  // Copies the pointer, not the command, which still belongs to its document.
  h.docCommandHead = s.docCommandHead;
  h.machineDataCode = s.machineDataCode;
  CopyText(h.comment, s.comment);
  CopyText(h.createdDate, s.createdDate);
  CopyText(h.createdBy, s.createdBy);
  CopyText(h.updatedDate, s.updatedDate);
  CopyText(h.updatedBy, s.updatedBy);
  h.paperSize = s.paperSize;
  h.orientation = s.orientation;
  std::memcpy(h.margins, s.margins, sizeof h.margins);
  std::memcpy(h.printFlags, s.printFlags, sizeof h.printFlags);
  h.sewingLineWidth = s.sewingLineWidth;
  h.shapeLineWidth = s.shapeLineWidth;
  std::memcpy(h.editArea, s.editArea, sizeof h.editArea);
  h.pitchStaggered = s.pitchStaggered;
  h.widthStaggered = s.widthStaggered;
  h.cornerRadius = s.cornerRadius;
  CopyText(h.bitmapFile, s.bitmapFile);
  h.bitmapPosition = s.bitmapPosition;
  CopyText(h.templateFile, s.templateFile);
  h.activeTensionBase = s.activeTensionBase;
  h.activeTensionBaseMin = s.activeTensionBaseMin;
  h.activeTensionBaseMax = s.activeTensionBaseMax;
  h.presserHeightBase = s.presserHeightBase;
  h.presserHeightBaseMin = s.presserHeightBaseMin;
  h.presserHeightBaseMax = s.presserHeightBaseMax;
  h.gridPrinted = s.gridPrinted;
  h.gridPrintStyle = s.gridPrintStyle;
  h.gridPrintInterval = s.gridPrintInterval;
  h.gridPrintColour = s.gridPrintColour;
  h.pitchHorizontalZigzag = s.pitchHorizontalZigzag;
  CopyText(h.layerFile, s.layerFile);
  h.layerOffset = s.layerOffset;
}

}  // namespace

int CVRD42KDoc::CopySettingsToHeader() {
  PatternHeader& h = header;
  // CopyText leaves the bytes behind the terminator as they were, and WriteText stores the whole
  // field. Clearing first keeps the rest of a longer, earlier name out of the file.
  std::memset(h.bitmapFile, 0, sizeof h.bitmapFile);
  std::memset(h.templateFile, 0, sizeof h.templateFile);
  std::memset(h.layerFile, 0, sizeof h.layerFile);
  CopyPatternFields(g_PatternSettings, h);
  return 0;
}

namespace {

// Multiplies in 64 bits and holds the result to 32: 300000000 becomes 2147483647 instead of
// wrapping to a negative length.
void TimesTen(int32_t* length) {
  *length = static_cast<int32_t>(std::clamp<int64_t>(int64_t{*length} * 10, INT32_MIN, INT32_MAX));
}

}  // namespace

// Brings the lengths of version 1 and 2 files to the units of later ones, so a pitch of 30 becomes
// 300. The flag makes further calls do nothing; without it every CopyHeaderToSettings would
// multiply again. Line widths, margins and scroll positions are not scaled.
int CVRD42KDoc::UpgradeDocumentUnits() {
  if (version < 1 || version > 2 || unitsUpgraded) return 0;
  unitsUpgraded = true;
  PatternHeader& h = header;
  for (int32_t* length : {&h.resolution, &h.sewingAreaX, &h.sewingAreaY, &h.minSewPitch,
                          &h.maxSewPitch, &h.minFeedPitch, &h.maxFeedPitch, &h.pitchNormal,
                          &h.pitchFeed, &h.pitchZigzag, &h.widthZigzag, &h.pitchSatin,
                          &h.pitchTatami, &h.spare, &h.offsetDistance, &h.offsetValue2,
                          &h.gridPitch})
    TimesTen(length);
  // The edit area and the staggered values came with version 2.
  if (version == 2)
    for (int32_t* length : {&h.editArea[0], &h.editArea[1], &h.editArea[2], &h.editArea[3],
                            &h.pitchStaggered, &h.widthStaggered, &h.cornerRadius})
      TimesTen(length);
  // The kind decides which attribute class is expected; an element for which AttributeAs gives
  // null is passed over. An attribute must belong to one element, as a shared one would be scaled
  // twice.
  for (CSewing* s : sewingList) {
    switch (s->kind) {
      case kSewFeed:
        if (auto* a = s->AttributeAs<CAtrGap>()) TimesTen(&a->pitch);
        break;
      case kSewNormal:
        if (auto* a = s->AttributeAs<CAtrNormal>()) TimesTen(&a->pitch);
        break;
      case kSewZigzag:
      case kSewStaggered:
        if (auto* a = s->AttributeAs<CAtrJigzag>()) {
          TimesTen(&a->normalPitch);
          TimesTen(&a->zigzagPitch);
          TimesTen(&a->width);
        }
        break;
      case kSewSatin:
      case kSewHorizontalZigzag:
        if (auto* a = s->AttributeAs<CAtrSaten>()) {
          TimesTen(&a->normalPitch);
          TimesTen(&a->satinPitch);
        }
        break;
      case kSewAreaTatami:
        if (auto* a = s->AttributeAs<CAtrTatami>()) {
          TimesTen(&a->normalPitch);
          TimesTen(&a->tatamiPitch);
        }
        break;
      default:
        break;
    }
  }
  return 0;
}

// Scaling comes first so that the settings receive current units. All fields are then copied, and
// those the file's version lacks are put back from the snapshot: a version 3 file sets the tension
// but leaves the presser heights and the printed grid as they were.
int CVRD42KDoc::CopyHeaderToSettings() {
  UpgradeDocumentUnits();
  PatternSettings& s = g_PatternSettings;
  const PatternSettings before = s;
  CopyPatternFields(header, s);
  // What an older version does not hold keeps its current value.
  if (version < 2) {
    std::memcpy(s.comment, before.comment, sizeof s.comment);
    std::memcpy(s.createdDate, before.createdDate, sizeof s.createdDate);
    std::memcpy(s.createdBy, before.createdBy, sizeof s.createdBy);
    std::memcpy(s.updatedDate, before.updatedDate, sizeof s.updatedDate);
    std::memcpy(s.updatedBy, before.updatedBy, sizeof s.updatedBy);
    s.paperSize = before.paperSize;
    s.orientation = before.orientation;
    std::memcpy(s.margins, before.margins, sizeof s.margins);
    std::memcpy(s.printFlags, before.printFlags, sizeof s.printFlags);
    s.sewingLineWidth = before.sewingLineWidth;
    s.shapeLineWidth = before.shapeLineWidth;
    std::memcpy(s.editArea, before.editArea, sizeof s.editArea);
    s.pitchStaggered = before.pitchStaggered;
    s.widthStaggered = before.widthStaggered;
    s.cornerRadius = before.cornerRadius;
  }
  if (version < 3) {
    std::memcpy(s.bitmapFile, before.bitmapFile, sizeof s.bitmapFile);
    s.bitmapPosition = before.bitmapPosition;
    std::memcpy(s.templateFile, before.templateFile, sizeof s.templateFile);
    s.activeTensionBase = before.activeTensionBase;
    s.activeTensionBaseMin = before.activeTensionBaseMin;
    s.activeTensionBaseMax = before.activeTensionBaseMax;
  }
  if (version < 4) {
    s.presserHeightBase = before.presserHeightBase;
    s.presserHeightBaseMin = before.presserHeightBaseMin;
    s.presserHeightBaseMax = before.presserHeightBaseMax;
  }
  if (version < 5) {
    s.gridPrinted = before.gridPrinted;
    s.gridPrintStyle = before.gridPrintStyle;
    s.gridPrintInterval = before.gridPrintInterval;
    s.gridPrintColour = before.gridPrintColour;
    s.pitchHorizontalZigzag = before.pitchHorizontalZigzag;
    std::memcpy(s.layerFile, before.layerFile, sizeof s.layerFile);
    s.layerOffset = before.layerOffset;
  }
  // The model the pattern was made for becomes current.
  for (int i = 0; i < g_ModelCount; ++i) {
    // The two names and the machine type must all agree, and the first match wins. Without a match
    // the current model stays, and the defaults below come from it. The names can be compared as
    // strings because CopyText has terminated them.
    const MachineModelRecord& r = g_ModelTable[i];
    if (std::strcmp(r.seriesName, s.seriesName) == 0 &&
        std::strcmp(r.modelName, s.modelName) == 0 && r.machineType == s.machineType) {
      g_ModelIndex = g_OriginalModelIndex = i;
      break;
    }
  }
  if (s.resolution <= 0) {
    // A header without a resolution (a file not written by the editor)
    // cannot be drawn or edited: the current model's values take its place.
    LoadSewingConditionSettings(g_ModelIndex, s.clampReverse);
  }
  // Looked up after the search above, so the limits are those of the pattern's own model when it
  // was found. Without a model the pattern's resolution serves and the largest pitch is 0.
  const MachineModelRecord* model = GetModelRecord(g_ModelIndex);
  const double resolution = model ? model->resolution * kMmToMicron : s.resolution;
  const double largest = model ? model->largestPitch * kMmToMicron : 0.0;
  const auto fitted = [&](int value, double maximum) {
    int out = 0;
    ClampToPitchMultiple(static_cast<float>(value), resolution, maximum, &out);
    return out;
  };
  // Zero stands for a value not set. The staggered pitch and width may reach twice the model's
  // largest pitch, the horizontal zigzag pitch only once.
  if (s.pitchStaggered == 0) s.pitchStaggered = fitted(2000, 2 * largest);
  if (s.widthStaggered == 0) s.widthStaggered = fitted(10000, 2 * largest);
  if (s.cornerRadius == 0) s.cornerRadius = 5000;
  if (s.pitchHorizontalZigzag == 0) s.pitchHorizontalZigzag = fitted(500, largest);
  // Replaces the tension base put back from the snapshot above; its minimum and maximum keep their
  // previous values.
  if (version <= 2 && model != nullptr) s.activeTensionBase = model->activeTensionDefault;
  return 0;
}

int CVRD42KDoc::StampDate() {
  const std::tm local = sq5::LocalTime(std::time(nullptr));
  // Writes into the settings, so the date reaches the file only if CopySettingsToHeader follows.
  // The text takes 20 bytes with its terminator. When strftime returns 0 the buffer's content is
  // unspecified, hence the empty string.
  char* target = g_NewPattern ? g_PatternSettings.createdDate : g_PatternSettings.updatedDate;
  if (std::strftime(target, sizeof g_PatternSettings.createdDate, "%Y/%m/%d %H:%M:%S", &local) ==
      0)
    target[0] = 0;
  return 0;
}

// The copy to the header must come last, because the bounds and the date are first put into the
// settings. It also overwrites header fields that were changed directly.
void CVRD42KDoc::PrepareForSave() {
  GetSewingBounds(&g_PatternSettings.dataMaxPoint, &g_PatternSettings.dataMinPoint);
  StampDate();
  CopySettingsToHeader();
}

int CVRD42KDoc::SaveToCurrentPath() {
  PrepareForSave();
  // One byte longer than the global path, so that a path filling its whole array still gets a
  // terminator.
  char path[sizeof g_DataFilePath + 1];
  std::memcpy(path, g_DataFilePath, sizeof g_DataFilePath);
  path[sizeof g_DataFilePath] = 0;
  // The result is turned round: 0 means saved, 1 means failed.
  return OnSaveDocument(path) ? 0 : 1;
}

// --- bounds ----------------------------------------------------------------

IntPoint CVRD42KDoc::LayerOrigin() const {
  // A document of the second layer starts at that layer's offset, any other at zero.
  return dynamic_cast<const CLAY2Doc*>(this) != nullptr ? g_Layer2Offset : IntPoint{0, 0};
}

// Returns 0 with the box, or 1 with both corners zero when there are no sewing elements. The
// layer's origin is always drawn in: an element from 100 to 200 with its origin at 0 gives 0 to
// 200.
int CVRD42KDoc::GetSewingBounds(IntPoint* upper, IntPoint* lower) const {
  bool any = false;
  IntPoint hi{0, 0}, lo{0, 0};
  for (const CSewing* sewing : sewingList) Include(any, hi, lo, *sewing);
  if (!any) {
    *upper = *lower = IntPoint{0, 0};
    return 1;
  }
  IncludePoint(hi, lo, LayerOrigin());
  *upper = hi;
  *lower = lo;
  return 0;
}

// Takes in shapes and point shapes as well as sewing elements, and the origin only on request. In
// an empty document the origin is ignored: the result is 1 and both corners are zero.
int CVRD42KDoc::GetDataBounds(int withOrigin, IntPoint* upper, IntPoint* lower) const {
  bool any = false;
  IntPoint hi{0, 0}, lo{0, 0};
  for (const CShape* shape : shapeList) Include(any, hi, lo, *shape);
  for (const CPntShape* shape : pointShapeList) Include(any, hi, lo, *shape);
  for (const CSewing* sewing : sewingList) Include(any, hi, lo, *sewing);
  if (!any) {
    *upper = *lower = IntPoint{0, 0};
    return 1;
  }
  if (withOrigin) IncludePoint(hi, lo, LayerOrigin());
  *upper = hi;
  *lower = lo;
  return 0;
}
