// Feeds arbitrary text as the machine-model master table SQMST.MTS: each
// line is split and checked field by field (with the fold-information file
// looked up in a folder that holds two of them), then the whole file is
// loaded into the model table and models are looked up in it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/master_table_reader.h"
#include "app/model_table.h"
#include "platform/message_box.h"

namespace {

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    char pattern[] = "/tmp/mts_fuzz_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return std::string();
    const std::string dir = pattern;
    static const uint8_t kFold[] = {1, 2, 3, 4};
    WriteFile(dir + "/FOLD1.DAT", kFold, sizeof kFold);
    WriteFile(dir + "/fold2.inf", kFold, 0);
    sq5::SetMessageBoxHandler(
        [](void*, const std::string&, const std::string&, int) { return sq5::kIdOk; });
    sq5::SetModelMasterFolder(dir);
    return dir;
  }();
  if (folder.empty()) return 0;

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const auto fields = sq5::SplitModelLine(text.substr(start, end - start));
    if (fields.size() > static_cast<size_t>(kModelFieldCount)) std::abort();
    ParsedModelLine parsed;
    const ModelLineResult result = ValidateModelLine(fields, true, folder, &parsed);
    if (result == ModelLineResult::kValid) {
      if (parsed.group < 0 || parsed.group >= kModelGroupCount) std::abort();
      const char* fold = parsed.record.foldInfoFile;
      if (fold[0] != '\0' && std::strncmp(fold, folder.c_str(), folder.size()) != 0) {
        std::abort();  // a fold-information file outside the folder
      }
    }
    start = end + 1;
  }

  WriteFile(folder + "/" + kModelMasterFileName, data, size);
  sq5::ResetModelTable();
  if (LoadModelMaster() == 0) {
    for (int i = 0; i < g_ModelCount; ++i) {
      PatternHeader header{};
      std::snprintf(header.seriesName, sizeof header.seriesName, "%s", g_ModelTable[i].seriesName);
      std::snprintf(header.modelName, sizeof header.modelName, "%s", g_ModelTable[i].modelName);
      header.machineType = g_ModelTable[i].machineType;
      (void)IsDocModelInMaster(header);
    }
  }
  sq5::ResetModelTable();
  return 0;
}
