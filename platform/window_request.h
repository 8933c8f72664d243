// What a window of the window layer is given when the core runs it through
// the user host (app/user_host.h) and the window registry
// (platform/ui/dialog_registry.h): a file's path and two numbers whose
// meaning the window names (the ROM writer's windows: the image, the ROM
// type and the pattern's slot).
#pragma once

#include <string>

namespace sq5 {

struct WindowRequest {
  std::string path;
  int kind = 0;
  int number = 0;
};

// The answer of a window that is not there.
inline constexpr int kNoWindow = -2;

}  // namespace sq5
