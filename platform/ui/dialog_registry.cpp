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
  Runners()[templateId] = std::move(runner);
}

int RunRegisteredDialog(int templateId, QWidget* parent) {
  auto it = Runners().find(templateId);
  if (it == Runners().end() || !it->second) return 2;
  return it->second(parent);
}

bool HasRegisteredDialog(int templateId) { return Runners().count(templateId) != 0; }

}  // namespace sq5
