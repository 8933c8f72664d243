#include "platform/archive_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/file_lock.h"

namespace {

// Closes a C stream on every path out of a scope.
struct FileCloser {
  std::FILE* file;
  ~FileCloser() {
    if (file != nullptr) std::fclose(file);
  }
};

}  // namespace

void CDocument::Serialize(CArchive&) {}

void CDocument::SetFailure(int cause, const std::string& text) {
  lastFailureCause_ = cause;
  lastFailure_ = text;
}

int CDocument::OnNewDocument() {
  DeleteContents();
  pathName_.clear();
  SetModifiedFlag(false);
  SetFailure(CArchiveException::none, "");
  return 1;
}

void CDocument::AbandonLoad(CArchive& ar) {
  DeleteContents();
  ar.DeleteLoadedObjects();
}

int CDocument::LoadFromArchive(CArchive& ar) {
  SetFailure(CArchiveException::none, "");
  try {
    Serialize(ar);
    return 1;
  } catch (const CArchiveException& e) {
    SetFailure(e.m_cause, e.Describe());
  } catch (const std::bad_alloc&) {
    SetFailure(CArchiveException::genericException, "out of memory");
  }
  AbandonLoad(ar);
  return 0;
}

int CDocument::OnOpenDocument(const char* path) {
  // A FIFO or a device named as a document is refused, never waited on.
  const int fd = sq5::OpenRegularFile(path, O_RDONLY);
  FileCloser closer{fd >= 0 ? fdopen(fd, "rb") : nullptr};
  if (closer.file == nullptr) {
    const int error = errno;
    if (fd >= 0) close(fd);
    SetFailure(CArchiveException::genericException,
               std::string("cannot open ") + path + ": " + sq5::FileErrorText(error));
    return 0;
  }
  // The archive first: a large file's reader starts on its first bytes
  // while the document's old contents are freed.
  sq5::FileArchiveStream stream(closer.file);
  CArchive ar(stream, CArchive::load);
  DeleteContents();
  SetModifiedFlag(true);
  if (LoadFromArchive(ar) == 0) return 0;
  pathName_ = path;
  SetModifiedFlag(false);
  return 1;
}

int CDocument::OnSaveDocument(const char* path) {
  SetFailure(CArchiveException::none, "");
  lastFailureError_ = 0;
  // Written beside the file and renamed over it (sq5::ReplaceFileWith): a
  // failed save leaves the file as it was, a read-only file is not replaced.
  bool archiveFailed = false;
  const int rc = sq5::ReplaceFileWith(path, [&](std::FILE* file) {
    sq5::FileArchiveStream stream(file);
    try {
      CArchive ar(stream, CArchive::store);
      Serialize(ar);
      ar.Flush();
      return 0;
    } catch (const CArchiveException& e) {
      SetFailure(e.m_cause, e.Describe());
    } catch (const std::bad_alloc&) {
      SetFailure(CArchiveException::genericException, "out of memory");
    }
    archiveFailed = true;
    // A write the system refused (a full disk) hands on its error.
    return stream.WriteError() != 0 ? stream.WriteError() : EIO;
  });
  if (rc != 0) {
    // The system's error, unless the archive refused the document itself.
    if (!archiveFailed || rc != EIO) lastFailureError_ = rc;
    if (!archiveFailed)
      SetFailure(CArchiveException::genericException, sq5::WriteFailureText(path, rc));
    return 0;
  }
  pathName_ = path;
  SetModifiedFlag(false);
  return 1;
}
