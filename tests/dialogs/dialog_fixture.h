// The world of a dialog test: one machine model of the test's own (largest
// speed 3000, resolution 0.1 mm, pitches 0.1 to 12.7 mm, feed 0.1 to
// 20 mm), message tables whose text k reads "M<k>" followed by the
// conversions the real text carries (so the formatted numbers show), a
// settings file of its own, and message boxes that are recorded and
// answered from a script. Everything is put back when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/current_setting_block.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "tests/support/reset_all_state.h"

namespace sq5_test {

class DialogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    // Messages: "M<k>" and the conversions of the texts that carry them.
    const std::map<int, std::string> formats = {
        {43, " %.3f %.3f"}, {44, " %.3f %.3f"}, {45, " %.3f %.3f"}, {46, " %.3f %.3f"},
        {47, " %.3f %.3f"}, {103, " %.3f %.3f"}, {274, " %.3f %.3f"}, {275, " %.3f %.3f"},
        {488, " %.3f %.3f"}, {96, " %d %d"}, {307, " %d %d"}, {555, " %d %d"},
        {551, " %d %d"}, {552, " %.3f %.3f"}, {562, " %d"}, {561, " %.1f %.1f"},
        {493, " %d"}, {302, " %d %d"}, {9, " %.3f %.3f"}, {300, " %d %d"},
        {557, " %d %d"}, {479, " %d %d"}, {558, " %d %d"}, {559, " %d %d"}, {560, " %d %d"}};
    for (int k = 0; k < 600; ++k) {
      auto it = formats.find(k);
      messageTexts_.push_back("M" + std::to_string(k) + (it != formats.end() ? it->second : ""));
    }
    for (int k = 0; k < 180; ++k) confirmTexts_.push_back("C" + std::to_string(k));
    for (std::string& t : messageTexts_) messages_.push_back(t.data());
    for (std::string& t : confirmTexts_) confirms_.push_back(t.data());
    g_MessageTable = messages_.data();
    g_ConfirmTable = confirms_.data();

    model_.maxSewSpeed = 3000;
    model_.resolution = 0.1f;
    g_ModelTable = &model_;
    g_ModelCount = 1;
    g_ModelIndex = 0;
    g_MinSewPitch = 100;
    g_MaxSewPitch = 12700;
    g_MinFeedPitch = 100;
    g_MaxFeedPitch = 20000;
    g_MaxSewSpeed = 3000;
    g_PatternModified = 0;

    folder_ = std::filesystem::temp_directory_path() /
              ("sq5_dialogs_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    savedProfile_ = GetProfileName();
    SetProfileName((folder_ / "SQ-5v5.INI").string());

    previousBox_ = sq5::SetMessageBoxHandler(
        [this](void*, const std::string& text, const std::string&, int) {
          boxes.push_back(text);
          if (answers.empty()) return static_cast<int>(sq5::kIdOk);
          const int answer = answers.front();
          answers.pop_front();
          return answer;
        });
  }

  void TearDown() override {
    sq5::SetMessageBoxHandler(previousBox_);
    SetProfileName(savedProfile_);
    std::filesystem::remove_all(folder_);
    ResetAllState();  // forgets the fixture's own message and model tables
  }

  // A key of the test's settings file (the default when absent).
  int Key(const char* section, const char* key, int fallback = -12345) {
    return GetProfileInt(section, key, fallback);
  }
  bool FileHoldsKey(const char* section, const char* key) {
    return GetProfileString(section, key, "\x01") != "\x01";
  }

  std::vector<std::string> boxes;  // texts of the boxes shown, in order
  std::deque<int> answers;         // answers, first first (OK when empty)
  MachineModelRecord model_{};
  std::filesystem::path folder_;

 private:
  std::vector<std::string> messageTexts_, confirmTexts_;
  std::vector<char*> messages_, confirms_;
  std::string savedProfile_;
  sq5::MessageBoxHandler previousBox_;
};

}  // namespace sq5_test
