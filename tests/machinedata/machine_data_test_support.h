// Writing a document as machine data of a type and reading it back, through
// the same conversion functions the file formats use.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/document.h"
#include "machinedata/class1.h"
#include "machinedata/command_rules.h"
#include "machinedata/conversion_state.h"
#include "machinedata/file_formats.h"
#include "machinedata/hex_image.h"

namespace sq5test {

// A machine type with binary data and a model of the table with that type
// (null for type 9, which no model has: the model kept for it is used).
struct TypeCase {
  int type;
  const char* model;
};

// Every machine type with binary data, for parameterised suites.
inline auto EveryDataType() {
  return ::testing::Values(TypeCase{9, nullptr}, TypeCase{10, "UXM-0604"},
                           TypeCase{11, "UXM-1010"}, TypeCase{12, "UXM-2210"},
                           TypeCase{14, "UXM-1306"}, TypeCase{15, "UXM-2516"},
                           TypeCase{16, "QJ-0502"}, TypeCase{2, "ZLX-1306"},
                           TypeCase{3, "ZLX-3020"});
}
inline std::string DataTypeName(const ::testing::TestParamInfo<TypeCase>& info) {
  return "Type" + std::to_string(info.param.type);
}

// The bytes of doc as machine data of `type` (with `model`, or for type 9,
// which no model of the table has, the model kept for it). 0 or a message.
inline int WriteFor(CVRD42KDoc& doc, int type, const char* model, std::string* bytes) {
  if (model != nullptr)
    return ConvertToMachineData(doc, FindModelByName(model), type == 11 || type == 16, bytes);
  g_ForcedDataModel = DataKindModelIndex(type);
  SavedCommands saved;
  PrepareCommandsForOutput(doc, type, 1, &saved);
  AlignFirstCommandToMachineType(doc, type);
  RecordSink out;
  const int ok = WriteMachineDataClass1(out, doc, type);
  RestoreCommandsAfterOutput(doc, &saved);
  g_ForcedDataModel = -1;
  *bytes = out.bytes();
  return ok ? 0 : g_DataErrorCode;
}

inline int ReadFor(const std::string& bytes, int type, CVRD42KDoc* back) {
  FileFormatOptions options;
  return ConvertFromMachineData(bytes, type == 11 || type == 16, type, options, *back);
}

inline int WriteAndRead(CVRD42KDoc& doc, int type, const char* model, CVRD42KDoc* back,
                        std::string* written = nullptr) {
  std::string bytes;
  const int code = WriteFor(doc, type, model, &bytes);
  if (code != 0) return code;
  if (written != nullptr) *written = bytes;
  return ReadFor(bytes, type, back);
}

}  // namespace sq5test
