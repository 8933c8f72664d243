/*
 * Keeps three maps from a number to callbacks: dialogs, windows that run and return a result, and
 * modeless windows with an open and a close function. Modules fill the maps, and callers reach a
 * dialog or window through its id alone. Dialog ids are kept apart from window ids, and one window
 * id may stand in both window maps.
 */
#include "platform/ui/dialog_registry.h"

#include <map>

namespace sq5 {
namespace {
std::map<int, DialogRunner>& Runners() {
  static std::map<int, DialogRunner> runners;
  return runners;
}
}  // namespace

void RegisterDialog(int templateId, DialogRunner runner) {
  // Assignment replaces an earlier runner of the same id, so the last registration counts.
  Runners()[templateId] = std::move(runner);
}

int RunRegisteredDialog(int templateId, QWidget* parent) {
  auto it = Runners().find(templateId);
  if (it == Runners().end() || !it->second) return 2;
  // The runner is called where it sits in the map, so its entry must stay until it returns.
  return it->second(parent);
}

bool HasRegisteredDialog(int templateId) { return Runners().count(templateId) != 0; }

void UnregisterDialog(int templateId) { Runners().erase(templateId); }

std::vector<int> RegisteredDialogIds() {
  std::vector<int> ids;
  // The map iterates by ascending key, which gives the increasing order without a sort.
  for (const auto& [id, runner] : Runners())
    if (runner) ids.push_back(id);
  return ids;
}

namespace {
std::map<int, WindowRunner>& Windows() {
  static std::map<int, WindowRunner> windows;
  return windows;
}
std::map<int, ModelessWindow>& ModelessWindows() {
  static std::map<int, ModelessWindow> windows;
  return windows;
}
}  // namespace

void RegisterWindow(int id, WindowRunner runner) { Windows()[id] = std::move(runner); }

bool HasRegisteredWindow(int id) {
  auto it = Windows().find(id);
  return it != Windows().end() && it->second;
}

int RunRegisteredWindow(int id, QWidget* parent, const WindowRequest& request) {
  auto it = Windows().find(id);
  if (it == Windows().end() || !it->second) return kNoWindow;
  return it->second(parent, request);
}

void RegisterModelessWindow(int id, ModelessWindow window) {
  ModelessWindows()[id] = std::move(window);
}

int OpenRegisteredWindow(int id, QWidget* parent) {
  auto it = ModelessWindows().find(id);
  if (it == ModelessWindows().end() || !it->second.open) return kNoWindow;
  // Folds the bool into 1 or 0, leaving kNoWindow to mean that there was nothing to call.
  return it->second.open(parent) ? 1 : 0;
}

void CloseRegisteredWindow(int id) {
  auto it = ModelessWindows().find(id);
  if (it != ModelessWindows().end() && it->second.close) it->second.close();
}

void UnregisterWindow(int id) {
  // An id may be in either map or both; erasing an absent key does nothing.
  Windows().erase(id);
  ModelessWindows().erase(id);
}

std::vector<int> RegisteredWindowIds() {
  std::vector<int> ids;
  for (const auto& [id, runner] : Windows())
    if (runner) ids.push_back(id);
  return ids;
}

std::vector<int> RegisteredModelessWindowIds() {
  std::vector<int> ids;
  for (const auto& [id, window] : ModelessWindows())
    if (window.open) ids.push_back(id);
  return ids;
}

}  // namespace sq5
