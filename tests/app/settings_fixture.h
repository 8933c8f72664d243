// A settings file in a fresh folder and a one-model table for the tests of
// the settings module.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_hooks.h"
#include "app/settings_profile.h"
#include "platform/providers.h"
#include "platform/temp_dir.h"
#include "tests/support/reset_all_state.h"

class SettingsTest : public ::testing::Test {
 protected:
  // State is reset before the profile name and the model table are set, since a later reset could
  // wipe them again. No settings file exists yet at the end, so a test that never calls WriteIni
  // runs against an absent file.
  void SetUp() override {
    sq5_test::ResetAllState();
    SetProfileName(dir_.File("SQ-5v5.INI"));
    models_[0] = {};
    std::strcpy(models_[0].seriesName, "UXM");
    std::strcpy(models_[0].modelName, "UXM-1010");
    models_[0].machineType = 10;
    models_[0].editArea[0] = -50000;
    models_[0].editArea[1] = 30000;
    models_[0].editArea[2] = 50000;
    models_[0].editArea[3] = -30000;
    models_[0].sewingAreaWidth = 100000;
    models_[0].sewingAreaHeight = 60000;
    models_[0].largestPitch = 12.7f;
    models_[0].resolution = 0.1f;
    models_[0].maxSewSpeed = 2700;
    models_[0].activeTensionDefault = 35;
    // The second model takes over what is not set again below, such as machine type 10 and speed
    // 2700. Only its names, resolution and largest pitch differ.
    models_[1] = models_[0];
    std::strcpy(models_[1].seriesName, "QJ");
    std::strcpy(models_[1].modelName, "QJ-0502");
    models_[1].resolution = 0.05f;
    models_[1].largestPitch = 10.0f;
    // The global points into this fixture, so it is good only while the test object lives. The
    // count has to match the array, because it bounds the index.
    g_ModelTable = models_;
    g_ModelCount = 2;
    g_ModelIndex = 0;
    ResetSettingsProviders();
  }
  void TearDown() override {
    ResetSettingsProviders();
    sq5_test::ResetAllState();
    SetProfileName("");
  }

  // Runs at both ends of a test, so that a provider installed by one test cannot answer in the
  // next.
  static void ResetSettingsProviders() {
    sq5::ResetProvider<sq5::EditingStateResetProvider>();
    sq5::ResetProvider<sq5::TemplateStateProvider>();
  }

  void WriteIni(const std::string& text) {
    sq5test::WriteText(dir_.File("SQ-5v5.INI"), text);
  }
  std::string ReadIni() { return sq5test::ReadText(dir_.File("SQ-5v5.INI")); }

  sq5test::TempDir dir_;
  MachineModelRecord models_[2];
};
