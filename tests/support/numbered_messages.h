// Message and confirmation tables whose text k is "M<k>" and "C<k>", and a
// recorder of the boxes shown: the tests read which messages came, in
// order, and script the answers of confirmations by number.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/editor_globals.h"
#include "platform/message_box.h"

namespace sq5_test {

class NumberedMessages {
 public:
  NumberedMessages() {
    for (int k = 0; k < kCount; ++k) {
      messageTexts_[k] = "M" + std::to_string(k);
      confirmTexts_[k] = "C" + std::to_string(k);
      messages_[k] = messageTexts_[k].data();
      confirms_[k] = confirmTexts_[k].data();
    }
    savedMessages_ = g_MessageTable;
    savedConfirms_ = g_ConfirmTable;
    Install();
    previous_ = sq5::SetMessageBoxHandler(
        [this](void*, const std::string& text, const std::string&, int) {
          shown.push_back(text);
          const auto it = answers.find(text);
          return it != answers.end() ? it->second : defaultAnswer;
        });
  }
  ~NumberedMessages() {
    sq5::SetMessageBoxHandler(previous_);
    if (g_MessageTable == messages_.data()) g_MessageTable = savedMessages_;
    if (g_ConfirmTable == confirms_.data()) g_ConfirmTable = savedConfirms_;
  }
  NumberedMessages(const NumberedMessages&) = delete;
  NumberedMessages& operator=(const NumberedMessages&) = delete;

  // Puts the tables in place again: a fixture that holds this object calls
  // it after sq5_test::ResetAllState(), which empties the message tables.
  void Install() {
    g_MessageTable = messages_.data();
    g_ConfirmTable = confirms_.data();
  }

  // The answer of confirmation k (sq5::kIdYes, kIdNo, kIdOk, kIdCancel).
  void Answer(int k, int answer) { answers["C" + std::to_string(k)] = answer; }

  std::vector<std::string> shown;  // "M<k>" / "C<k>" in order
  std::map<std::string, int> answers;
  int defaultAnswer = sq5::kIdOk;

 private:
  static constexpr int kCount = 700;
  std::vector<std::string> messageTexts_ = std::vector<std::string>(kCount);
  std::vector<std::string> confirmTexts_ = std::vector<std::string>(kCount);
  std::vector<char*> messages_ = std::vector<char*>(kCount);
  std::vector<char*> confirms_ = std::vector<char*>(kCount);
  TextTable savedMessages_ = nullptr;
  TextTable savedConfirms_ = nullptr;
  sq5::MessageBoxHandler previous_;
};

}  // namespace sq5_test
