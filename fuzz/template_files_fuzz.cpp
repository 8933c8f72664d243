// Feeds arbitrary bytes, as a file, to the readers of the template models:
// a parameter table (control or template file) whole and by row, the
// template-file reader against a control table, the merge of a template
// with its control layout, and the generators' result files (the summary
// read after a run and the stream turned into elements). The first byte
// chooses the model kind, the row and the read's scope.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/document.h"
#include "fuzz/machinedata_models.h"
#include "machinedata/conversion_state.h"
#include "templates/param_table.h"
#include "templates/template_files.h"
#include "templates/template_state.h"
#include "templates/tool_convert.h"
#include "templates/tool_run.h"

namespace {

constexpr int kAll = kSecCounts | kSecHeader | kSecNumbers | kSecDefs | kSecValues;

// A small control table of the kind's layout: two sewing parameters, one
// machine parameter, three rows.
void SmallControl(ParamTable& t) {
  InitParamTable(t);
  t.S = 2;
  t.M = 1;
  t.P = 3;
  AllocParamTable(kSecNumbers | kSecDefs | kSecValues | kSecFlags, t);
  t.sewNumbers = {1, 2};
  t.machineNumbers = {1};
  for (ParamDef& d : t.sewDefs) d = ParamDef{0, 100, 1, 0, 1, 0};
  for (ParamDef& d : t.machineDefs) d = ParamDef{0, 100, 1, 0, 1, 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallFuzzModels();
  if (size < 1) return 0;
  const int kind = data[0] & 1 ? kTemplateYvk : kTemplateKfn;
  const int row = (data[0] >> 1) & 7;
  const int scope = (data[0] >> 4) % 3;
  static const std::string path = "/tmp/sq5_template_files_fuzz_" + std::to_string(getpid()) + ".TP";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  ParamTable read;
  InitParamTable(read);
  if (ReadParamTableFile(path, kAll, read) == 1 && AllocParamTable(kSecFlags, read) == 1) {
    // The file as a template merged into its own layout and into a small
    // control table, and the small one into the file's.
    ParamTable control;
    SmallControl(control);
    for (int mode : {1, 2}) {
      ParamTable tp = read;
      (void)MergeTemplateWithControl(tp, read, row, mode);
      tp = read;
      (void)MergeTemplateWithControl(tp, control, row % 3, mode);
      ParamTable small = control;
      if (read.P > 0) (void)MergeTemplateWithControl(small, read, row % read.P, mode);
    }
  }
  ParamTable one;
  InitParamTable(one);
  (void)ReadParamTableFileRow(path, kSecCounts | kSecNumbers | kSecDefs | kSecValues, row, one);

  // The template reader, with the kind's control table in memory.
  ParamTable* control = ControlTable(kind);
  if (control != nullptr) {
    SmallControl(*control);
    g_TemplateFiles.programFolder = "/nonexistent";
    ParamTable t;
    InitParamTable(t);
    std::string text;
    (void)ReadTemplateFile(t, path, kind, scope, &text);
    InitParamTable(*control);
  }

  // The generators' results.
  ToolWordTable words;
  InitToolWordTable(kind, words);
  ToolResultStats stats;
  (void)ReadToolResultFile(path, words, stats);
  if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
    static CSUBDoc* doc = new CSUBDoc;
    doc->OnNewDocument();
    // As the template run does: the elements go into this document.
    NewDocumentForImport(*doc);
    ParamTable table;
    SmallControl(table);
    ToolConversion conv;
    conv.doc = doc;
    conv.modelIndex = 0;
    conv.resultUnit = 0.1;
    (void)ConvertToolStream(in, words, ToolKindTableOf(kind), table, conv);
    FreeToolConversion(conv);
    std::fclose(in);
    doc->DeleteContents();
  }
  std::remove(path.c_str());
  return 0;
}
