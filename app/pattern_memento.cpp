#include "app/pattern_memento.h"

#include "app/document.h"
#include "app/document_globals.h"
#include "app/image_layer.h"
#include "platform/archive.h"

namespace sq5 {

namespace {

// The stored form of doc; storing stamps the version byte, which is put
// back, so the pattern itself stays untouched.
bool Store(CVRD42KDoc& doc, std::vector<unsigned char>* bytes) {
  const uint8_t version = doc.version;
  bool stored = true;
  try {
    MemoryArchiveStream stream(bytes);
    CArchive ar(stream, CArchive::store);
    doc.Serialize(ar);
    ar.Flush();
  } catch (...) {
    stored = false;
  }
  doc.version = version;
  return stored;
}

}  // namespace

bool PatternMemento::Take(CVRD42KDoc& doc, bool verify) {
  bytes_.clear();
  if (!Store(doc, &bytes_)) return false;
  // The copy must read back, or the way back would lose the pattern.
  if (verify && !ReadsBack()) return false;
  version_ = doc.version;
  unitsUpgraded_ = doc.unitsUpgraded;
  settings_ = g_PatternSettings;
  hadCommandHead_ = g_DocCommandHead != nullptr;
  return true;
}

bool PatternMemento::ReadsBack() const {
  CSUBDoc probe;
  MemoryArchiveStream check(bytes_.data(), bytes_.size());
  CArchive in(check, CArchive::load);
  return probe.LoadFromArchive(in) != 0;
}

bool PatternMemento::Matches(CVRD42KDoc& doc) const {
  std::vector<unsigned char> now;
  return doc.version == version_ && Store(doc, &now) && now == bytes_;
}

void PatternMemento::Restore(CVRD42KDoc& doc, bool keepImageLayer) const {
  const int startup = g_StartupDone;
  {
    const KeepImageLayer keep(keepImageLayer || ImageLayerKept());
    doc.DeleteContents();
    MemoryArchiveStream stream(bytes_.data(), bytes_.size());
    CArchive ar(stream, CArchive::load);
    doc.LoadFromArchive(ar);
  }
  doc.version = version_;
  // The lengths read back are those of the pattern, already in 0.001 mm
  // when it was an old version's: never turned again.
  doc.unitsUpgraded = unitsUpgraded_;
  g_StartupDone = startup;
  g_PatternSettings = settings_;
  g_DocCommandHead = hadCommandHead_ ? doc.header.docCommandHead : nullptr;
}

}  // namespace sq5
