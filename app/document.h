// The pattern document: a version byte, the pattern header and the element
// lists, stored as an archive file. Three classes: CVRD42KDoc (layer 1, the
// view's document), CLAY2Doc (layer 2) and CSUBDoc (sub-patterns read for
// insertion).
#pragma once

#include <cstdint>
#include <vector>

#include "app/elements.h"
#include "app/pattern_header.h"
#include "kernel/step_reach.h"
#include "platform/archive_document.h"
#include "platform/archive_list.h"

namespace sq5 {
struct LoadedDisplaySummaries;
}  // namespace sq5

// The file-format version written by this program.
inline constexpr uint8_t kDocumentVersion = 6;

class CVRD42KDoc : public CDocument {
 public:
  CVRD42KDoc();
  ~CVRD42KDoc() override;

  int OnNewDocument() override;
  // Reads the file; the values derived from the elements (total stitch
  // count, display points no single zoom gives) are set from them
  // (sq5::RepairDerivedValues). Returns 1, or 0 when the file is refused.
  int OnOpenDocument(const char* path) override;
  // The elements deleted and the picture under the pattern released, unless
  // it is kept (app/image_layer.h).
  void DeleteContents() override;
  void Serialize(CArchive& ar) override;

  // Sets the header to its reset values. Returns 0.
  int ResetHeader();
  // Copies g_PatternSettings into the header (texts bounded by their field,
  // the three companion paths cleared first). Returns 0.
  int CopySettingsToHeader();
  // Copies the header of an opened document into g_PatternSettings: the
  // lengths of versions 1 and 2 turned into 0.001 mm, what the version does
  // not hold left as it is, the pattern's model made current when the model
  // table has it, and the zero values that later versions added filled in
  // for that model. Returns 0.
  int CopyHeaderToSettings();
  // Documents of versions 1 and 2 hold lengths in 0.01 mm: turns the
  // header's lengths (those the version holds) and the length fields of
  // every sewing element's attribute into 0.001 mm. Runs once per loaded
  // document; later calls, and documents of version 3 on, change nothing.
  // Returns 0.
  int UpgradeDocumentUnits();
  // Writes the local time into the created date (new pattern) or the
  // updated date of g_PatternSettings. Returns 0.
  int StampDate();
  // Fills the extents and the date of g_PatternSettings and copies them
  // into the header: what every save of the pattern does first.
  void PrepareForSave();
  // Saves to g_DataFilePath after filling the extents, the date and the
  // header. Returns 0 on success, 1 on failure.
  int SaveToCurrentPath();
  // Bounding box of the sewing elements with the layer origin. Returns 0;
  // 1 with zero corners when there is no sewing element.
  int GetSewingBounds(IntPoint* upper, IntPoint* lower) const;
  // Bounding box of shapes, point shapes and sewing elements (with the layer
  // origin when withOrigin is set). Returns 0; 1 with zero corners when all
  // three lists are empty.
  int GetDataBounds(int withOrigin, IntPoint* upper, IntPoint* lower) const;
  // The origin the bounds include: the layer's offset in the layer-2
  // document, else (0, 0).
  IntPoint LayerOrigin() const;

  uint8_t version = 0;
  // Set once the lengths of a version 1 or 2 document are in 0.001 mm
  // (never stored; cleared by every load).
  bool unitsUpgraded = false;
  PatternHeader header{};
  CTypedPtrList<CShape*> shapeList;
  CTypedPtrList<CSewing*> sewingList;
  CTypedPtrList<CPntShape*> pointShapeList;
  CTypedPtrList<CMachine*> commandList;
  CTypedPtrList<CMachine*> backupCommandList;  // never stored
  // Objects of a loaded file that no list, shape or sewing element owns
  // (referenced only); the document deletes them with its contents.
  std::vector<CObject*> unownedObjects;

 protected:
  // Stores or loads the header and the lists (everything but the start-up
  // flag step).
  void SerializeDocument(CArchive& ar);
  // Deletes every element of the five lists and the unowned objects.
  void DeleteElements();
  void AbandonLoad(CArchive& ar) override;

 private:
  // While a file is opened: where the load puts the summaries of the
  // elements' display points for the check that follows it.
  sq5::LoadedDisplaySummaries* loadedDisplay_ = nullptr;
};

// The layer-2 document.
class CLAY2Doc : public CVRD42KDoc {};

// The document sub-patterns are read into.
class CSUBDoc : public CVRD42KDoc {
 public:
  int OnNewDocument() override;
  void DeleteContents() override;
  void Serialize(CArchive& ar) override;
};

namespace sq5 {

// Checks a freshly loaded pattern (counts against arrays, needle and segment
// indexes, single ownership) and returns the loaded objects that nothing
// owns. Throws CArchiveException when the pattern is damaged.
std::vector<CObject*> CheckLoadedPattern(const CVRD42KDoc& doc,
                                         const sq5::LoadedObjectTable& loaded, size_t first);

// What the checks need of a sewing element's arrays, taken while they are
// fresh from the file (see CArchive::SetObjectLoadedHook): the farthest its
// needle points reach from its start and where it ends. Only elements whose
// steps lie outside the object in a block of their own are summed up: the
// others are walked at the end, reading no more than their object. The
// reach is kept in 32 bits, each value held to the 32-bit range (a reach
// held there lies beyond the coordinate limit from any start within it, so
// such an element is walked, as one without a summary).
struct LoadedSewingSummary {
  const CSewing* sewing = nullptr;
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0, endX = 0, endY = 0;  // of the steps' running sums

  void SetReach(const StepReach& r);
  StepReach Reach() const { return StepReach{minX, maxX, minY, maxY, endX, endY}; }
};
LoadedSewingSummary SummarizeLoadedSewing(const CSewing& sewing);
// Appends the summary of `sewing` to `summaries` when it is one to be summed up.
void AddLoadedSewingSummary(std::vector<LoadedSewingSummary>& summaries, const CSewing& sewing);
// The checks of each object's own values and arrays, taken as soon as it is
// read (see CArchive::SetObjectLoadedHook), while it is in the cache. An
// object whose check reads another object that may not be read whole yet
// (a command's owner, an attribute that refers to objects) waits for the
// end of the load. Nothing is refused here: the checks after the load
// refuse the file, naming what they name now.
struct LoadedObjectChecks {
  int lengthFactor = 1;  // sq5::UnitsOfLoadedHeader(...).lengths
  bool refused = false;  // an object's check refused it
  size_t seen = 0;        // objects handed to Check
  // Where the summaries of the sewing elements the sewing list read itself
  // begin (those before were read as other objects referred to them).
  size_t sewingListFrom = 0;
  std::vector<const CObject*> waiting;
  void Check(const CObject& object);
  void Check(const CObject& object, const CRuntimeClass* cls);  // cls: the object's class
  void Check(const CShape& shape);
  void Check(const CSewing& sewing);

  // Everything the load takes of an object just read, with one dispatch by
  // its class: Check, its summaries (a sewing element's steps to `sewings`,
  // display points to `display` when there) and Follow.
  void Loaded(const CObject& object, std::vector<LoadedSewingSummary>& sewings,
              LoadedDisplaySummaries* display);
  // The last attribute read and its class (a sewing element's attribute,
  // read just before it, is not asked its class again).
  const CObject* attributeRead = nullptr;
  const CRuntimeClass* attributeReadClass = nullptr;

  // Taken in load order for the checks after the load, which rely on them
  // only when the lists turn out to hold every loaded element in load order
  // (CheckLoadedPattern sets `listsAsLoaded`): then each part (a shape's
  // segment table, a sewing element's attribute) read just before its
  // owner and owned by it is owned once, and the needle points walked and
  // drops counted over the loaded sewing elements are the sewing list's.
  // Saves every element being read again from memory after the load.
  const CObject* lastTable = nullptr;      // read and not yet owned
  const CObject* lastAttribute = nullptr;  // read and not yet owned
  size_t partsRead = 0, partsOwned = 0;
  bool partsInOrder = true;  // every part owned was the last one read
  IntPoint needleAt{0, 0};
  bool needlesWithin = true;  // every needle point so far within the limit
  int64_t stitches = 0;       // needle drops of every element but feeds
  bool listsAsLoaded = false;
  // Follows an object read (after Check); `reach`: the summary of a sewing
  // element's steps just taken, or null.
  void Follow(const CObject& object, const CRuntimeClass* cls, const LoadedSewingSummary* reach);
  void Follow(const CShape& shape);
  void Follow(const CSewing& sewing, const LoadedSewingSummary* reach);
  void FollowAttribute(const CObject& attribute, const CRuntimeClass* cls);
};

// The same checks with the summaries of the sewing elements as they were
// loaded (in load order): an element whose summary is at hand is not read
// again; the others are checked from their arrays, with the same result.
// With `early` (the checks taken as the objects were read) only the
// objects that waited are checked again, unless one was refused.
std::vector<CObject*> CheckLoadedPattern(const CVRD42KDoc& doc,
                                         const sq5::LoadedObjectTable& loaded, size_t first,
                                         const std::vector<LoadedSewingSummary>& sewings,
                                         LoadedObjectChecks* early = nullptr);

}  // namespace sq5
