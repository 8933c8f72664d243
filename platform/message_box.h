// The message box that core code shows through: the window layer installs
// the handler that really shows it; without one the text goes to standard
// error and the box answers with its first button. Texts are CP932.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sq5 {

// Button sets and answers, with the values of the Windows message box.
enum MessageBoxButtons { kMbOk = 0, kMbOkCancel = 1, kMbYesNoCancel = 3,
                         kMbYesNo = 4 };
enum MessageBoxAnswer { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

using MessageBoxHandler = std::function<int(
    void* owner, const std::string& text, const std::string& caption,
    int buttons)>;

// Installs a handler (an empty one restores the default); returns the
// handler that was installed before.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Shows a box and returns the answer.
int ShowMessageBox(void* owner, std::string_view text,
                   std::string_view caption, int buttons);

}  // namespace sq5
