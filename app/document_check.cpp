// Checks of a pattern just read from a file: whatever the editor relies on
// without looking (array sizes, needle and segment indexes, one owner per
// object) is verified here once, so that a damaged file is refused instead
// of being trusted.
#include <string>
#include <unordered_set>

#include "app/document.h"

namespace {

[[noreturn]] void Refuse(const std::string& what) {
  throw CArchiveException(CArchiveException::badIndex, what);
}

void CheckMltLine(const CMltLine& e) {
  if (e.segmentKinds.size() != e.segmentCount || e.segmentCounts.size() != e.segmentCount)
    Refuse("segment table sizes differ from its count");
  for (int32_t count : e.segmentCounts)
    if (count < 0) Refuse("negative segment point count");
}

void CheckShape(const CShape& e) {
  if (e.pointCount < 0 || e.displayPoints.size() != size_t(e.pointCount) ||
      e.points.size() != size_t(e.pointCount))
    Refuse("shape point arrays differ from its point count");
  if (e.sewingCount != uint8_t(e.sewings.size())) Refuse("shape sewing count differs");
  for (const CSewing* sewing : e.sewings)
    if (sewing == nullptr) Refuse("empty entry in a shape's sewing elements");
  if (e.segmentTable != nullptr) {
    int64_t sum = 0;
    for (int32_t count : e.segmentTable->segmentCounts) sum += count;
    if (sum != e.pointCount) Refuse("segment point counts do not add up to the shape's points");
  }
}

void CheckPntShape(const CPntShape& e) {
  if (e.pointCount < 0 || e.displayPoints.size() != size_t(e.pointCount) ||
      e.points.size() != size_t(e.pointCount))
    Refuse("point shape arrays differ from its point count");
}

void CheckSewing(const CSewing& e) {
  size_t n = size_t(e.needleCount);
  if (e.needleCount < 0 || e.displayPoints.size() != n || e.pointCodes.size() != n ||
      e.steps.size() != n)
    Refuse("sewing element arrays differ from its needle count");
  if (e.chainHeads.size() != e.chainNeedleIndexes.size() ||
      e.commandPointCount != uint8_t(e.chainHeads.size()))
    Refuse("command point arrays differ from their count");
  for (const CMachine* head : e.chainHeads)
    if (head == nullptr) Refuse("empty command chain head");
  for (int32_t index : e.chainNeedleIndexes)
    if (index < 0 || index >= e.needleCount) Refuse("command needle index outside the element");
}

void CheckMachine(const CMachine& e) {
  if (e.owner != nullptr && e.needleIndex != -1 &&
      (e.needleIndex < 0 || e.needleIndex >= e.owner->needleCount))
    Refuse("command needle index outside its element");
}

void CheckObject(const CObject* object) {
  const CRuntimeClass* cls = object->GetRuntimeClass();
  if (cls == &CShape::runtimeClass) CheckShape(*static_cast<const CShape*>(object));
  else if (cls == &CMltLine::runtimeClass) CheckMltLine(*static_cast<const CMltLine*>(object));
  else if (cls == &CPntShape::runtimeClass) CheckPntShape(*static_cast<const CPntShape*>(object));
  else if (cls == &CSewing::runtimeClass) CheckSewing(*static_cast<const CSewing*>(object));
  else if (cls == &CMachine::runtimeClass) CheckMachine(*static_cast<const CMachine*>(object));
}

// Records one owner of an object; a second owner would delete it twice.
void Own(std::unordered_set<const CObject*>& owned, const CObject* object) {
  if (object != nullptr && !owned.insert(object).second)
    Refuse(std::string("a ") + object->GetRuntimeClass()->m_lpszClassName +
           " is owned twice");
}

}  // namespace

namespace sq5 {

std::vector<CObject*> CheckLoadedPattern(const CVRD42KDoc& doc,
                                         const std::vector<CObject*>& loaded, size_t first) {
  for (size_t i = first; i < loaded.size(); ++i) CheckObject(loaded[i]);

  std::unordered_set<const CObject*> owned;
  owned.reserve(loaded.size() - first);
  for (const CShape* shape : doc.shapeList) {
    Own(owned, shape);
    Own(owned, shape->segmentTable);
  }
  for (const CPntShape* shape : doc.pointShapeList) Own(owned, shape);
  for (const CSewing* sewing : doc.sewingList) {
    Own(owned, sewing);
    Own(owned, sewing->attribute);
  }
  for (const CMachine* command : doc.commandList) Own(owned, command);

  std::vector<CObject*> unowned;
  for (size_t i = first; i < loaded.size(); ++i)
    if (owned.count(loaded[i]) == 0) unowned.push_back(loaded[i]);
  return unowned;
}

}  // namespace sq5
