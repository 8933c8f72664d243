// Each layer's pattern keeps the device text, file name and slot it came
// from: Save writes layer 1 back to its own ROM slot and in its own format
// after layer 2 was read from another slot or file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/document.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "machinedata/device_files.h"
#include "view/bar_preview.h"
#include "tests/support/reset_all_state.h"

namespace {

class LayerDataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    model_.resolution = 0.1f;
    model_.largestPitch = 3.0f;
    std::strcpy(model_.modelName, "M1");
    g_ModelTable = &model_;
    g_ModelCount = 1;
    g_ModelIndex = 0;
    g_ActiveLayer = 1;
    g_Layer1Doc = g_EditDoc = &doc1_;
    g_Layer2Doc = sq5::CreateLayer2Document();
    sq5::ChainDataFileIntoLayerSwitch();
  }
  void TearDown() override { sq5_test::ResetAllState(); }

  static void SetFile(const char* device, const char* path, const char* name, int slot) {
    std::snprintf(g_DeviceText, sizeof g_DeviceText, "%s", device);
    std::snprintf(g_DataFilePath, sizeof g_DataFilePath, "%s", path);
    std::snprintf(g_DataFileName, sizeof g_DataFileName, "%s", name);
    g_DataFileFlag = slot;
  }
  static void ExpectFile(const char* device, const char* path, const char* name, int slot) {
    EXPECT_STREQ(g_DeviceText, device);
    EXPECT_STREQ(g_DataFilePath, path);
    EXPECT_STREQ(g_DataFileName, name);
    EXPECT_EQ(g_DataFileFlag, slot);
  }

  MachineModelRecord model_{};
  CVRD42KDoc doc1_;
};

TEST_F(LayerDataFileTest, EachLayerKeepsItsOwnDeviceNameAndSlot) {
  SetFile("ROM", "/work/UXM11ROM.HEX", "UXM11ROM.HEX", 5);
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  // Layer 2 entered afresh has no file of its own.
  EXPECT_STREQ(g_DataFilePath, "");
  EXPECT_STREQ(g_DataFileName, "");
  EXPECT_EQ(g_DataFileFlag, 0);
  SetFile("", "/hd/VDT/VD000012.VDT", "VD000012.VDT", 0);
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  ExpectFile("ROM", "/work/UXM11ROM.HEX", "UXM11ROM.HEX", 5);
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  ExpectFile("", "/hd/VDT/VD000012.VDT", "VD000012.VDT", 0);
  // Layer 2 let go and entered again: afresh, layer 1 untouched.
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  ClearLayer2();
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  EXPECT_STREQ(g_DataFileName, "");
  EXPECT_EQ(g_DataFileFlag, 0);
  ASSERT_EQ(ToggleActiveLayer(1), 0);
  ExpectFile("ROM", "/work/UXM11ROM.HEX", "UXM11ROM.HEX", 5);
}

}  // namespace
