// sq5-dump [--kind KIND] FILE: prints a pattern document as canonical
// text and exits 0, or prints why the file is refused and exits 1 (2 for a
// usage error). The kind is taken from --kind or else from the file's
// extension; files of unknown extension are read as pattern documents.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/document.h"
#include "app/document_dump.h"
#include "app/master_table_reader.h"
#include "app/message_ids.h"
#include "tools/tool_messages.h"

namespace {

// Reads the file into text; returns false with the reason in text.
using DumpFunction = bool (*)(const char* path, std::string& text);

bool DumpPatternDocument(const char* path, std::string& text) {
  CSUBDoc doc;  // reads like the main document without touching start-up state
  if (!doc.OnOpenDocument(path)) {
    text = doc.LastFailure();
    return false;
  }
  // The editor's check of a document read: its model must be in the model
  // table (a file of another kind reads as a document of no known model).
  if (LoadModelMaster() != 0) {
    text = std::string("the model table ") + kModelMasterFileName + " in " + sq5::ModelMasterFolder() +
           " cannot be read";
    return false;
  }
  if (AcceptDocumentModel(doc) != 0) {
    text = "message " + std::to_string(sq5::kMsgTypeNotSupported) + ": the pattern's model (" +
           std::string(doc.header.seriesName, strnlen(doc.header.seriesName, sizeof doc.header.seriesName)) +
           " " + std::string(doc.header.modelName, strnlen(doc.header.modelName, sizeof doc.header.modelName)) +
           ", type " + std::to_string(doc.header.machineType) + ", resolution " +
           std::to_string(doc.header.resolution) + ") is not in the model table";
    return false;
  }
  text = sq5::DumpDocument(doc);
  return true;
}

struct FileKind {
  const char* name;
  const char* extensions;  // upper case, separated by spaces
  DumpFunction dump;
};

// Every file kind the dump reads. Pattern documents come first: they are the
// default for unknown extensions.
const FileKind kKinds[] = {
    {"document", ".SQD .VRD .VR2 .TMP", DumpPatternDocument},
};

std::string UpperExtension(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* dot = std::strrchr(slash != nullptr ? slash : path, '.');
  std::string ext = dot != nullptr ? dot : "";
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return ext;
}

const FileKind* KindByName(const char* name) {
  for (const FileKind& kind : kKinds)
    if (std::strcmp(kind.name, name) == 0) return &kind;
  return nullptr;
}

bool ListedExtension(const FileKind& kind, const char* path) {
  const std::string ext = UpperExtension(path);
  const std::string list = std::string(" ") + kind.extensions + " ";
  return !ext.empty() && list.find(" " + ext + " ") != std::string::npos;
}

const FileKind* KindByExtension(const char* path) {
  for (const FileKind& kind : kKinds)
    if (ListedExtension(kind, path)) return &kind;
  return &kKinds[0];
}

int Usage() {
  std::fprintf(stderr, "usage: sq5-dump [--kind KIND] FILE\nkinds:");
  for (const FileKind& kind : kKinds) std::fprintf(stderr, " %s", kind.name);
  std::fprintf(stderr, "\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const FileKind* kind = nullptr;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc) {
      kind = KindByName(argv[++i]);
      if (kind == nullptr) return Usage();
    } else if (path == nullptr && argv[i][0] != '-') {
      path = argv[i];
    } else {
      return Usage();
    }
  }
  if (path == nullptr) return Usage();
  // The messages of the bundle beside the program: what the model table's
  // reader would show in a box goes to standard error.
  sq5tools::LoadToolMessages("sq5-dump");
  if (kind == nullptr) kind = KindByExtension(path);
  std::string text;
  if (!kind->dump(path, text)) {
    std::fprintf(stderr, "sq5-dump: %s: refused as %s: %s\n", path, kind->name, text.c_str());
    // Machine data, plots, drawings and the like are printed once the
    // editor's reader has made a pattern document of them.
    if (KindByExtension(path) == &kKinds[0] && !ListedExtension(kKinds[0], path))
      std::fprintf(stderr, "sq5-dump: to print a file of another kind: sq5-convert %s x.SQD; sq5-dump x.SQD\n",
                   path);
    return 1;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
