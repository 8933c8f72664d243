// The document base: the open, save and new steps that read and write a
// document as an archive file. Failures of the archive are caught here and
// turn into a 0 result; the reason stays readable for the caller's message.
#pragma once

#include <string>

#include "platform/archive.h"

class CDocument {
 public:
  CDocument() = default;
  virtual ~CDocument() = default;
  CDocument(const CDocument&) = delete;
  CDocument& operator=(const CDocument&) = delete;

  // Empties the document and forgets its path. Returns 1.
  virtual int OnNewDocument();
  // Empties the document and reads the file at path. Returns 1 on success;
  // 0 when the file cannot be opened or is refused (the document is then
  // empty).
  virtual int OnOpenDocument(const char* path);
  // Writes the document to a temporary file beside path and renames it over
  // path, so a failed save leaves the old file as it was. Returns 1 or 0.
  virtual int OnSaveDocument(const char* path);
  virtual void DeleteContents() {}
  virtual void Serialize(CArchive& ar);

  // Reads the document from an open archive as the open step does: a
  // refused archive leaves the document empty and returns 0.
  int LoadFromArchive(CArchive& ar);

  void SetTitle(const std::string& title) { title_ = title; }
  const std::string& GetTitle() const { return title_; }
  void SetPathName(const std::string& path) { pathName_ = path; }
  const std::string& GetPathName() const { return pathName_; }
  void SetModifiedFlag(bool modified = true) { modified_ = modified; }
  bool IsModified() const { return modified_; }

  // Why the last open or save failed (empty after a success), and the
  // archive's cause (CArchiveException::none when it was not the archive).
  const std::string& LastFailure() const { return lastFailure_; }
  int LastFailureCause() const { return lastFailureCause_; }
  // The system's error (errno value) of the last failed save's write,
  // 0 when the save did not fail on the system (or succeeded).
  int LastFailureError() const { return lastFailureError_; }

 protected:
  // Called when loading failed part-way: drops every pointer the document
  // holds to objects of the archive, then lets the archive delete them.
  virtual void AbandonLoad(CArchive& ar);
  void SetFailure(int cause, const std::string& text);

 private:
  std::string title_;
  std::string pathName_;
  bool modified_ = false;
  std::string lastFailure_;
  int lastFailureCause_ = CArchiveException::none;
  int lastFailureError_ = 0;
};
