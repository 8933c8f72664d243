#include "exchange/vector_format.h"
#include "machinedata/file_formats.h"

namespace {

int ReadVdt(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&) {
  return sq5::ImportVector(path, doc, sq5::kVectorVdt, nullptr);
}
int ReadVd2(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&) {
  return sq5::ImportVector(path, doc, sq5::kVectorVd2, nullptr);
}
int WriteVdt(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&) {
  return sq5::ExportVector(path, doc, sq5::kVectorVdt);
}
int WriteVd2(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions&) {
  return sq5::ExportVector(path, doc, sq5::kVectorVd2);
}

}  // namespace

void RegisterVectorFormats() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterFileFormat({"vector", ".VDT", ReadVdt, WriteVdt});
  RegisterFileFormat({"vector 2", ".VD2", ReadVd2, WriteVd2});
}
