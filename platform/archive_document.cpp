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
    if (fd >= 0) close(fd);
    SetFailure(CArchiveException::genericException,
               std::string("cannot open ") + path + ": " + std::strerror(errno));
    return 0;
  }
  DeleteContents();
  SetModifiedFlag(true);
  sq5::FileArchiveStream stream(closer.file);
  CArchive ar(stream, CArchive::load);
  if (LoadFromArchive(ar) == 0) return 0;
  pathName_ = path;
  SetModifiedFlag(false);
  return 1;
}

int CDocument::OnSaveDocument(const char* path) {
  SetFailure(CArchiveException::none, "");
  std::string temp = std::string(path) + ".~XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    SetFailure(CArchiveException::genericException,
               std::string("cannot create a file beside ") + path + ": " + std::strerror(errno));
    return 0;
  }
  struct stat existing;
  fchmod(fd, stat(path, &existing) == 0 ? (existing.st_mode & 07777) : 0644);
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    close(fd);
    std::remove(temp.c_str());
    SetFailure(CArchiveException::genericException, "cannot write the file");
    return 0;
  }
  bool written = false;
  try {
    sq5::FileArchiveStream stream(file);
    CArchive ar(stream, CArchive::store);
    Serialize(ar);
    ar.Flush();
    written = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    if (!written)
      SetFailure(CArchiveException::genericException, std::string("write error: ") + std::strerror(errno));
  } catch (const CArchiveException& e) {
    SetFailure(e.m_cause, e.Describe());
  } catch (const std::bad_alloc&) {
    SetFailure(CArchiveException::genericException, "out of memory");
  }
  if (std::fclose(file) != 0 && written) {
    written = false;
    SetFailure(CArchiveException::genericException, std::string("write error: ") + std::strerror(errno));
  }
  if (written && std::rename(temp.c_str(), path) != 0) {
    written = false;
    SetFailure(CArchiveException::genericException,
               std::string("cannot replace ") + path + ": " + std::strerror(errno));
  }
  if (!written) {
    std::remove(temp.c_str());
    return 0;
  }
  pathName_ = path;
  SetModifiedFlag(false);
  return 1;
}
