// The template engine on the build's own model table, control files and
// generators, with a private work folder per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/master_table_reader.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "platform/child_process.h"
#include "tests/support/numbered_messages.h"
#include "tests/support/reset_all_state.h"
#include "templates/template_state.h"
#include "templates/tool_run.h"

namespace sq5_test {

inline const std::string kBinFolder = SQ5_BINARY_DIR "/bin";

class TemplateFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    messages_.Install();
    sq5::SetModelMasterFolder(kBinFolder);
    ASSERT_EQ(LoadModelMaster(), 0);
    work_ = sq5::MakePrivateFolder(::testing::TempDir().empty() ? "/tmp" : ::testing::TempDir(),
                                   "sq5-template-test-");
    ASSERT_FALSE(work_.empty());
    g_TemplateFiles.programFolder = kBinFolder;
    g_TemplateFiles.runParent = work_;
    RemoveTemplateRunFolder();
    InitTemplateState();
    ASSERT_EQ(LoadControlFiles(), 0);
  }
  void TearDown() override {
    RemoveTemplateRunFolder();
    // Tests make folders of their own in it (template and data folders).
    std::error_code ignored;
    std::filesystem::remove_all(work_, ignored);
    sq5::SetModelMasterFolder("");
    ResetAllState();
  }

  static int ModelOfCode(int code) {
    for (int i = 0; i < g_ModelCount; ++i)
      if (g_ModelTable[i].modelCode == code) return i;
    return -1;
  }

  // Makes the model of the kind current and selects the main slot.
  void UseModel(int kind) {
    g_ModelIndex = ModelOfCode(kind == kTemplateKfn ? 101 : 201);
    ASSERT_GE(g_ModelIndex, 0);
    ASSERT_EQ(SelectTemplateContext(1), 1);
  }

  // The pending table from the control file's row of `pattern`, nothing
  // flagged to be sent.
  void PrepareFromControl(int kind, int pattern, ParamTable& t, bool sendAll = false) {
    ASSERT_EQ(ReadControlFiles(kind, kSecValues, nullptr), 1);
    const ParamTable& c = *ControlTable(kind);
    InitParamTable(t);
    t.S = c.S;
    t.M = c.M;
    t.P = 1;
    t.sewNumbers = c.sewNumbers;
    t.machineNumbers = c.machineNumbers;
    t.sewDefs = c.sewDefs;
    t.machineDefs = c.machineDefs;
    t.rows = {c.rows.at(static_cast<size_t>(pattern))};
    t.machineValues = c.machineValues;
    t.allocated = kSecNumbers | kSecDefs | kSecValues;
    ASSERT_EQ(AllocParamTable(kSecFlags, t), 1);
    t.SetShapeNumber(static_cast<int16_t>(pattern));
    if (sendAll) {
      for (ParamFlag& f : t.sewFlags) f.mode = 1;
      for (ParamFlag& f : t.machineFlags) f.mode = 1;
    }
  }

  std::string work_;
  NumberedMessages messages_;
};

}  // namespace sq5_test
