#include "app/file_formats.h"

#include <cerrno>

#include "app/document.h"
#include "app/document_check.h"
#include "app/message_ids.h"
#include "app/settings.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"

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
    if (known.read == format.read && known.write == format.write && known.scan == format.scan &&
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

int FileErrorMessage(int error, bool writing, const std::string& path) {
  switch (error) {
    case ENOENT:
      return writing ? sq5::kMsgFolderNotFound : sq5::kMsgFileMissing;
    case ENOTDIR:
      return sq5::kMsgFolderNotFound;
    case ENAMETOOLONG:
      return sq5::kMsgBadPath;
    case EACCES: case EPERM: case EROFS:
      if (!writing) return sq5::kMsgNoAccess;
      // A read-only file, or a folder that takes no file (whatever the
      // file in it allows).
      return sq5::IsFolderWriteRefusal(path, error) ? sq5::kMsgWriteProtected : sq5::kMsgReadOnlyFile;
    case EISDIR: case sq5::kNotRegularFile:
      return writing ? sq5::kMsgFileNotCreated : sq5::kMsgFileUnreadable;
    case ENOSPC: case EDQUOT: case EFBIG:
      return writing ? sq5::kMsgDiskFull : sq5::kMsgFileSizeExceeded;
    case EMFILE: case ENFILE:
      return sq5::kMsgTooManyOpenFiles;
    default:
      return writing ? sq5::kMsgSystemIo : sq5::kMsgOpenError;
  }
}

namespace {

// The document's failure text is set by its open and save steps; a reader
// or writer of another format that fills the document records the
// system's reason through the same member (named through a class of its
// own, which may name the base's protected member).
struct FailureText : CDocument {
  using CDocument::SetFailure;
};

// Records the system's reason for a failed read or write in the document.
void RecordFailure(CDocument& doc, int cause, const std::string& text) {
  void (CDocument::*set)(int, const std::string&) = &FailureText::SetFailure;
  (doc.*set)(cause, text);
}

bool IsFileFailure(const CDocument& doc, const char* prefix) {
  return doc.LastFailureCause() == CArchiveException::genericException &&
         doc.LastFailure().rfind(prefix, 0) == 0;
}

}  // namespace

int FileFailure(CVRD42KDoc& doc, const std::string& path, int error, bool writing) {
  RecordFailure(doc, CArchiveException::genericException,
                writing ? sq5::WriteFailureText(path, error)
                        : "cannot read " + path + ": " + sq5::FileErrorText(error));
  return FileErrorMessage(error, writing, path);
}

void RecordWriteRefusal(CVRD42KDoc& doc, const std::string& text) {
  RecordFailure(doc, CArchiveException::genericException, text);
}

int ReadPatternDocument(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&) {
  if (!doc.OnOpenDocument(path.c_str())) {
    // A file that cannot be opened is not a format error: the message names
    // why, the document's failure holds the system's text.
    if (IsFileFailure(doc, "cannot open "))
      if (const int error = sq5::OpenForReadingError(path)) return FileErrorMessage(error, false, path);
    return sq5::kMsgFileFormat;
  }
  // Every reader hands over lengths in 0.001 mm. The reader has already
  // judged an old version's lengths as they are once ten times larger
  // (sq5::UnitsOfLoadedHeader), so the upgrade gives none beyond its range.
  doc.UpgradeDocumentUnits();
  return 0;
}

int WritePatternDocument(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&) {
  // Only what the reader takes back is written: a length beyond its range
  // (header or sewing attribute) refuses the save, naming the field, and
  // the file stays as it was.
  try {
    sq5::CheckDocumentLengths(doc);
  } catch (const CArchiveException& e) {
    RecordFailure(doc, e.m_cause, e.Describe());
    return sq5::kMsgSystemIo;
  }
  if (doc.OnSaveDocument(path.c_str())) return 0;
  // A write the system refused (a full disk: message 153) says why.
  if (doc.LastFailureError() != 0) return FileErrorMessage(doc.LastFailureError(), true, path);
  if (IsFileFailure(doc, "cannot write "))
    if (const int error = sq5::WriteTargetError(path)) return FileErrorMessage(error, true, path);
  return sq5::kMsgSystemIo;
}
