// Feeds arbitrary bytes to the language bundle reader: the resource archive
// (header, tree, names, data) and, through a bundle file on disk, the
// bundle description and every text table with its code-page conversion.
// A damaged bundle must be refused with a reason, never read outside it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/resource_bundle.h"
#include "platform/resource_qres.h"

namespace {

// Visits the folders and files below `folder` by name. The reader bounds
// the tree's depth; a name that is empty or holds a '/' names no deeper
// folder by path, so it is not followed.
void Walk(const sq5::QresArchive& archive, const std::string& folder, int depth) {
  if (depth > 40) std::abort();
  for (const std::string& name : archive.FileNames(folder)) {
    const std::string path = folder.empty() ? name : folder + "/" + name;
    (void)archive.File(path);
  }
  for (const std::string& name : archive.FolderNames(folder)) {
    if (name.empty() || name.find('/') != std::string::npos) continue;
    Walk(archive, folder.empty() ? name : folder + "/" + name, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  sq5::QresArchive archive;
  std::string error;
  if (archive.Open(bytes, &error)) {
    Walk(archive, "", 0);
    (void)archive.File("bundle.txt");
  } else if (error.empty()) {
    std::abort();  // a refusal always says why
  }

  static const std::string path = [] {
    char pattern[] = "/tmp/bundle_fuzz_XXXXXX";
    return mkdtemp(pattern) ? std::string(pattern) + "/SQ-5_ENG.rcc" : std::string();
  }();
  if (path.empty()) return 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  sq5::LanguageLibrary library;
  error.clear();
  if (!library.Load(path, &error)) {
    if (error.empty() || library.IsLoaded()) std::abort();
    return 0;
  }
  std::string text;
  for (const std::string& kind : library.Kinds()) {
    for (int id : library.Ids(kind)) {
      if (library.Text(kind, id) == nullptr || library.TextUtf8(kind, id) == nullptr) {
        std::abort();
      }
      if (kind == "strings" && !library.LoadString(id, &text)) std::abort();
    }
  }
  return 0;
}
