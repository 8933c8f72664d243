// A tool host and user host with scripted answers that records what the
// core asked of the window and of the user.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/user_host.h"
#include "platform/message_box.h"
#include "view/tool_host.h"

namespace sq5::test {

// Registers itself as both hosts for as long as it lives, so a test only has to create one before
// running the code under test. Calls are recorded in public members, and replies come from queues
// the test fills beforehand.
class ScriptedHost : public ToolHost, public UserHost {
 public:
  ScriptedHost() {
    InstallProvider<ToolHost>(*this);
    SetUserHost(this);
  }
  ~ScriptedHost() override {
    ResetProvider<ToolHost>();
    // The user host is cleared only while it is still this object, so one set later stays in
    // place.
    if (CurrentUserHost() == this) SetUserHost(nullptr);
  }

  void Beep() override { ++beeps; }
  void StandardBeep() override { ++standardBeeps; }
  // Takes nothing from the scripted answers, so a message between two confirmations does not shift
  // them.
  int Message(int k, const std::string& text, std::string_view) override {
    messages.push_back(k);
    messageTexts.push_back(text);
    return kIdOk;
  }
  int Confirm(int k, const std::string& text, int, std::string_view) override {
    confirmations.push_back(k);
    confirmationTexts.push_back(text);
    // With nothing queued the reply is kIdOk, so a test that needs Yes or No must queue it.
    if (answers.empty()) return kIdOk;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  int RunDialog(int d) override {
    dialogs.push_back(d);
    // Runs before the result is read, so the callback can still queue the result of this very
    // dialog.
    if (onDialog) onDialog(d);
    // An unscripted dialog ends as cancelled; a test queues 1 for OK.
    if (dialogResults.empty()) return 2;
    const int result = dialogResults.front();
    dialogResults.pop_front();
    return result;
  }
  void ShowGuidance(int step) override { guidance.push_back(step); }
  void ShowPrompt(int n) override { prompts.push_back(n); }
  void SetBarField(int field, const std::string& text) override { fields[field] = text; }
  void LockMenus(int lock) override { menusLocked = lock; }
  void LockToolbars(int lock) override { toolbarsLocked = lock; }
  void SetButtonChecked(int command, bool checked) override { buttons[command] = checked; }
  void SetButtonEnabled(int command, bool enabled) override { enabled_[command] = enabled; }
  void Redraw() override { ++redraws; }
  void SetScrollState(int w, int h, int x, int y) override {
    scrollW = w; scrollH = h; scrollX = x; scrollY = y;
  }
  int ClientWidth() const override { return clientWidth; }
  int ClientHeight() const override { return clientHeight; }
  int ScrollBarExtent() const override { return 16; }

  int beeps = 0;
  int standardBeeps = 0;
  int redraws = 0;
  std::vector<int> messages;
  std::vector<std::string> messageTexts;
  std::vector<int> confirmations;
  std::vector<std::string> confirmationTexts;
  // Used up from the front, one per confirmation: with No then Yes queued, the first question gets
  // No and the second Yes.
  std::deque<int> answers;
  std::vector<int> dialogs;
  std::deque<int> dialogResults;
  // Runs while a dialog is "shown" (what the user would change in it).
  std::function<void(int)> onDialog;
  std::vector<int> guidance;
  std::vector<int> prompts;
  // Holds just the latest text per field. Check for an unwritten field with count, because reading
  // a missing key with [] inserts an empty entry.
  std::map<int, std::string> fields;
  std::map<int, bool> buttons;
  std::map<int, bool> enabled_;
  int menusLocked = 0;
  int toolbarsLocked = 0;
  int scrollW = 0, scrollH = 0, scrollX = 0, scrollY = 0;
  int clientWidth = 800;
  int clientHeight = 600;
};

}  // namespace sq5::test
