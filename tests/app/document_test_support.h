// Shared helpers of the document tests: fixture paths, loading from bytes,
// and a sample pattern built in memory.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/document.h"

namespace doctest {

// The element at `index` of a document list.
template <class T>
T* At(CTypedPtrList<T*>& list, int index) {
  return list.GetAt(list.FindIndex(index));
}

inline std::string FixturePath(const std::string& name) {
  return std::string(SQ5_SOURCE_DIR) + "/tests/fixtures/documents/" + name;
}

inline std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<unsigned char> Fixture(const std::string& name) {
  return ReadFile(FixturePath(name));
}

// Loads bytes into doc as the open step does. Returns 1 or 0.
inline int LoadBytes(CVRD42KDoc& doc, const std::vector<unsigned char>& bytes) {
  doc.DeleteContents();
  sq5::MemoryArchiveStream stream(bytes.data(), bytes.size());
  CArchive ar(stream, CArchive::load);
  return doc.LoadFromArchive(ar);
}

inline std::vector<unsigned char> SaveBytes(CVRD42KDoc& doc) {
  std::vector<unsigned char> bytes;
  sq5::MemoryArchiveStream stream(&bytes);
  CArchive ar(stream, CArchive::store);
  doc.Serialize(ar);
  ar.Flush();
  return bytes;
}

inline int32_t IntAt(const std::vector<unsigned char>& bytes, size_t offset) {
  int32_t v;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

// A sewing element of kind with needle drops from start by the given moves
// (moves[0] is step 0).
inline CSewing* MakeSewing(uint8_t kind, CObject* attribute, IntPoint start,
                           const std::vector<IntPoint>& steps) {
  CSewing* s = NewSewing();
  s->flag = 1;
  s->kind = kind;
  s->attribute = attribute;
  s->needleCount = int32_t(steps.size());
  s->steps = steps;
  IntPoint p = start;
  s->maxPoint = s->minPoint = start;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) p = {p.x + steps[i].x, p.y + steps[i].y};
    s->displayPoints.push_back({p.x * 3, p.y * 3});
    s->pointCodes.push_back(int32_t(i % 3));
    s->maxPoint = {std::max(s->maxPoint.x, p.x), std::max(s->maxPoint.y, p.y)};
    s->minPoint = {std::min(s->minPoint.x, p.x), std::min(s->minPoint.y, p.y)};
  }
  s->startPoint = start;
  s->endPoint = p;
  return s;
}

}  // namespace doctest
