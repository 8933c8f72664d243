#include "app/file_formats.h"

#include "app/document.h"
#include "app/settings.h"

namespace {

const FileFormat kPatternDocument = {"document", ".SQD .VRD .VR2", ReadPatternDocument,
                                     WritePatternDocument};

std::vector<FileFormat>& Registry() {
  static std::vector<FileFormat> formats = {kPatternDocument};
  return formats;
}

}  // namespace

std::string UpperExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ext;
}

const std::vector<FileFormat>& FileFormats() { return Registry(); }

void RegisterFileFormat(const FileFormat& format) {
  // Registering the same format again (a second frame, a second start) keeps
  // one entry.
  for (const FileFormat& known : Registry())
    if (known.read == format.read && known.write == format.write &&
        std::string(known.name) == format.name && std::string(known.extensions) == format.extensions)
      return;
  Registry().push_back(format);
}

const FileFormat* FindFileFormat(const std::string& path) {
  const std::string ext = UpperExtension(path);
  if (ext.empty()) return nullptr;
  const std::vector<FileFormat>& formats = Registry();
  for (auto it = formats.rbegin(); it != formats.rend(); ++it) {
    const std::string list = std::string(" ") + it->extensions + " ";
    if (list.find(" " + ext + " ") != std::string::npos) return &*it;
  }
  return nullptr;
}

const FileFormat& PatternDocumentFormat() { return kPatternDocument; }

const FileFormat& FileFormatOrDocument(const std::string& path) {
  const FileFormat* format = FindFileFormat(path);
  return format != nullptr ? *format : kPatternDocument;
}

int OpenFormatCode(const std::string& path) {
  const std::string ext = UpperExtension(path);
  if (ext == ".SQD" || ext == ".VRD" || ext == ".VR2") return 1;
  if (ext == ".DXF") return 20;
  if (ext == ".PLT") return 50;
  if (ext == ".VDT") return 30;
  if (ext == ".VD2") return 31;
  if (ext == ".DAT") return 40;
  if (ext == ".M3" || ext.size() < 2) return 10;
  // The ROM images: the extensions the settings give them.
  if (ext == UpperExtension(std::string(".") + g_UxmRomFileExt)) return 11;
  if (ext == UpperExtension(std::string(".") + g_QjRomFileExt)) return 16;
  return 10;
}

int ReadPatternDocument(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&) {
  if (!doc.OnOpenDocument(path.c_str())) return kMsgDocumentUnreadable;
  // Every reader hands over lengths in 0.001 mm.
  doc.UpgradeDocumentUnits();
  return 0;
}

int WritePatternDocument(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&) {
  return doc.OnSaveDocument(path.c_str()) ? 0 : kMsgDocumentWriteFailed;
}
