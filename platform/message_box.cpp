/*
 * Keeps one process-wide handler behind a mutex and sends each box to it, or prints the box to
 * standard error when none is installed.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <mutex>

#include "platform/code_page.h"

namespace sq5 {
namespace {

std::mutex g_handlerMutex;
MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}

int FirstButton(int buttons) {
  return (buttons == kMbYesNo || buttons == kMbYesNoCancel) ? kIdYes : kIdOk;
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(g_handlerMutex);
  MessageBoxHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

int ShowMessageBox(void* owner, std::string_view text,
                   std::string_view caption, int buttons) {
  MessageBoxHandler handler;
  {
    // Only the copy is made under the lock. The handler runs after it is released, so it may show
    // another box or install a handler without deadlock.
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    handler = Handler();
  }
  if (handler) {
    return handler(owner, std::string(text), std::string(caption), buttons);
  }
  std::fprintf(stderr, "%s: %s\n", Cp932ToUtf8(caption).c_str(),
               Cp932ToUtf8(text).c_str());
  return FirstButton(buttons);
}

}  // namespace sq5
