// Test doubles of the view's input providers (view/input_dispatch.h). A
// double installs itself when it is made, over the provider installed
// then; a member the test leaves empty does what that provider does (the
// placeholder when none was). When the double goes, the provider it found
// is put back. ResetViewInputProviders() puts the three input providers
// back to their placeholders (the view's input without any module).
#pragma once

#include <functional>

#include "platform/providers.h"
#include "view/input_dispatch.h"

namespace sq5_test {

// Installs itself over the provider of Interface found when it is made,
// and puts that one back when it goes.
template <class Interface>
class ScriptedSlot : public Interface {
 public:
  ScriptedSlot(const ScriptedSlot&) = delete;
  ScriptedSlot& operator=(const ScriptedSlot&) = delete;

 protected:
  ScriptedSlot() : previous_(&sq5::Provided<Interface>()) { sq5::InstallProvider<Interface>(*this); }
  ~ScriptedSlot() override {
    if (&sq5::Provided<Interface>() != this) return;
    if (previous_->IsPlaceholder()) sq5::UninstallProvider<Interface>(*this);
    else sq5::InstallProvider<Interface>(*previous_);
  }
  // What a member left empty does.
  Interface& fallback() { return *previous_; }

 private:
  Interface* previous_;
};

class ScriptedInputServices final : public ScriptedSlot<sq5::InputServicesProvider> {
 public:
  void UndoLastInputPoint() override {
    undoLastInputPoint ? undoLastInputPoint() : fallback().UndoLastInputPoint();
  }
  void MovePointer(int code) override {
    movePointer ? movePointer(code) : fallback().MovePointer(code);
  }
  int DocumentHasData() override {
    return documentHasData ? documentHasData() : fallback().DocumentHasData();
  }
  bool PickAtCursor(int vx, int vy) override {
    return pickAtCursor ? pickAtCursor(vx, vy) : fallback().PickAtCursor(vx, vy);
  }
  void DetectSnapPoint(int zx, int zy) override {
    detectSnapPoint ? detectSnapPoint(zx, zy) : fallback().DetectSnapPoint(zx, zy);
  }
  void DetectDistanceSnapPoint(int zx, int zy) override {
    detectDistanceSnapPoint ? detectDistanceSnapPoint(zx, zy)
                            : fallback().DetectDistanceSnapPoint(zx, zy);
  }

  std::function<void()> undoLastInputPoint;
  std::function<void(int code)> movePointer;
  std::function<int()> documentHasData;
  std::function<bool(int vx, int vy)> pickAtCursor;
  std::function<void(int zx, int zy)> detectSnapPoint;
  std::function<void(int zx, int zy)> detectDistanceSnapPoint;
};

class ScriptedSelectionInput final : public ScriptedSlot<sq5::SelectionInputProvider> {
 public:
  int HasSelection() override { return hasSelection ? hasSelection() : fallback().HasSelection(); }
  void ToggleSelectionAt(void* context, int vx, int vy) override {
    toggleSelectionAt ? toggleSelectionAt(context, vx, vy)
                      : fallback().ToggleSelectionAt(context, vx, vy);
  }
  void FinishCurrentInput(int keepSelection) override {
    finishCurrentInput ? finishCurrentInput(keepSelection)
                       : fallback().FinishCurrentInput(keepSelection);
  }

  std::function<int()> hasSelection;
  std::function<void(void* context, int vx, int vy)> toggleSelectionAt;
  std::function<void(int keepSelection)> finishCurrentInput;
};

// The view's input providers back to their placeholders.
inline void ResetViewInputProviders() {
  sq5::ResetProvider<sq5::InputServicesProvider>();
  sq5::ResetProvider<sq5::SelectionInputProvider>();
  sq5::ResetProvider<sq5::EditingInputProvider>();
}

}  // namespace sq5_test
