// Feeds arbitrary bytes to the pattern document reader: it must refuse
// damaged input through its failure result, never crash or read out of
// bounds. Loaded documents are dumped and stored again to reach those paths
// with whatever the reader accepted.
#include <cstddef>
#include <cstdint>

#include "app/document.h"
#include "app/document_dump.h"
#include "app/document_globals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CSUBDoc* doc = new CSUBDoc;
  doc->DeleteContents();
  sq5::MemoryArchiveStream stream(data, size);
  CArchive ar(stream, CArchive::load);
  if (doc->LoadFromArchive(ar) == 1) {
    (void)sq5::DumpDocument(*doc);
    std::vector<unsigned char> bytes;
    sq5::MemoryArchiveStream sink(&bytes);
    CArchive out(sink, CArchive::store);
    doc->Serialize(out);
    out.Flush();
  }
  doc->DeleteContents();
  return 0;
}
