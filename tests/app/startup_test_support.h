// Test support for the start-up and master-table tests: a complete language
// bundle written into a test folder (every text "T<id>", so a message shows
// as the id of its string), and a message box that records what it shows.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/message_tables.h"
#include "platform/message_box.h"
#include "platform/temp_dir.h"
#include "resources/qres_writer.h"

namespace sq5test {

// Every block of the message tables with the count a bundle carries.
inline std::vector<std::pair<int, int>> MessageBlocks() {
  std::vector<std::pair<int, int>> blocks = {{10000, 1}, {10005, 73}};
  for (int i = 0; i <= 30; ++i) blocks.push_back({10100 + 10 * i, 1});
  blocks.push_back({10583, 2});
  for (int i = 31; i < 49; ++i) blocks.push_back({10100 + 10 * i, 1});
  const int rest[][2] = {{10586, 2},  {10590, 11}, {10610, 2},  {10620, 5},
                         {10630, 10}, {10650, 12}, {10680, 30}, {10730, 7},
                         {10750, 7},  {10780, 7},  {10800, 7},  {10820, 9},
                         {10840, 13}, {10880, 4},  {10890, 3},  {10910, 4},
                         {10920, 36}, {10990, 20}, {11020, 4},  {11040, 600},
                         {12000, 180}, {12300, 16}, {12330, 18}, {12390, 1},
                         {12420, 3},  {12450, 1},  {12460, 11}, {12500, 8},
                         {12530, 51}, {12600, 3}};
  for (const auto& r : rest) blocks.push_back({r[0], r[1]});
  return blocks;
}

// Writes the bundle of `language` (1, 2, 3) with the given version text.
// `counts` replaces the count text of chosen blocks.
inline void WriteTestBundle(const std::string& folder, int language,
                            const std::string& version = "3.41",
                            const std::map<int, std::string>& counts = {}) {
  std::string table;
  for (const auto& [block, count] : MessageBlocks()) {
    const auto changed = counts.find(block);
    table += std::to_string(block) + "\t" +
             (changed != counts.end() ? changed->second : std::to_string(count)) +
             "\n";
    for (int i = 1; i <= count; ++i) {
      const int id = block + i;
      table += std::to_string(id) + "\t" +
               (id == 10001 ? version : "T" + std::to_string(id)) + "\n";
    }
  }
  WriteBytes(folder + "/" + sq5::LanguageBundleFileName(language),
             BuildQres({{"bundle.txt", "codepage\t932\n"},
                        {"strings/all.txt", table}}));
}

// The text of message k in a test bundle.
inline std::string MessageId(int k) { return "T" + std::to_string(11041 + k); }

// Records every message box while it lives.
class RecordedMessages {
 public:
  RecordedMessages() {
    previous_ = sq5::SetMessageBoxHandler(
        [this](void*, const std::string& text, const std::string&, int) {
          shown.push_back(text);
          return sq5::kIdOk;
        });
  }
  ~RecordedMessages() { sq5::SetMessageBoxHandler(previous_); }
  RecordedMessages(const RecordedMessages&) = delete;
  RecordedMessages& operator=(const RecordedMessages&) = delete;

  std::vector<std::string> shown;

 private:
  sq5::MessageBoxHandler previous_;
};

}  // namespace sq5test
