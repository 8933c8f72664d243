// The main frame's answer to the core's questions (app/user_host.h): the
// message boxes through the message box primitive (the application object
// installs the Qt box there), owned by the view; the registered dialogs and
// windows (platform/ui/dialog_registry.h) over the view; the events
// served while a long piece of work waits; the printing's default printer.
// It keeps the numbers of the messages and confirmations it
// showed, in order (the tests and the replay tool read them).
#pragma once

#include <vector>

#include "app/user_host.h"

class CVRD42KView;

class FrameUserHost final : public sq5::UserHost {
 public:
  // Installs itself; uninstalls itself when it goes.
  explicit FrameUserHost(CVRD42KView* view);
  ~FrameUserHost() override;
  FrameUserHost(const FrameUserHost&) = delete;
  FrameUserHost& operator=(const FrameUserHost&) = delete;

  int Message(int k, const std::string& text, std::string_view caption) override;
  int Confirm(int k, const std::string& text, int buttons, std::string_view caption) override;
  int RunDialog(int d) override;
  bool HasWindow(int w) override;
  int RunWindow(int w, const sq5::WindowRequest& request) override;
  int OpenWindow(int w) override;
  void CloseWindow(int w) override;
  void KeepWindowsPainting() override;
  bool HasDefaultPrinter() override;

  const std::vector<int>& shownMessages() const { return shown_; }

 private:
  CVRD42KView* view_;
  std::vector<int> shown_;
};
