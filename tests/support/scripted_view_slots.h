// Test doubles of the view's input services (view/input_dispatch.h). A
// double puts itself in front of the services in use when it is made; a
// member the test leaves empty does what those services do (the view's
// own when no other double was in front). When the double goes, the
// services it found are put back. ResetViewInputProviders() takes every
// double away: the view's own services again.
#pragma once

#include <functional>

#include "view/input_dispatch.h"

namespace sq5_test {

class ScriptedInputServices final : public sq5::InputServices {
 public:
  ScriptedInputServices() : previous_(&sq5::ViewInput()) {
    replaced_ = sq5::ReplaceViewInput(this);
  }
  ~ScriptedInputServices() override {
    if (&sq5::ViewInput() == this) sq5::ReplaceViewInput(replaced_);
  }
  ScriptedInputServices(const ScriptedInputServices&) = delete;
  ScriptedInputServices& operator=(const ScriptedInputServices&) = delete;

  void UndoLastInputPoint() override {
    undoLastInputPoint ? undoLastInputPoint() : previous_->UndoLastInputPoint();
  }
  void MovePointer(int code) override {
    movePointer ? movePointer(code) : previous_->MovePointer(code);
  }
  int DocumentHasData() override {
    return documentHasData ? documentHasData() : previous_->DocumentHasData();
  }
  void DetectSnapPoint(int zx, int zy) override {
    detectSnapPoint ? detectSnapPoint(zx, zy) : previous_->DetectSnapPoint(zx, zy);
  }
  void DetectDistanceSnapPoint(int zx, int zy) override {
    detectDistanceSnapPoint ? detectDistanceSnapPoint(zx, zy)
                            : previous_->DetectDistanceSnapPoint(zx, zy);
  }
  int HasSelection() override { return hasSelection ? hasSelection() : previous_->HasSelection(); }

  std::function<void()> undoLastInputPoint;
  std::function<void(int code)> movePointer;
  std::function<int()> documentHasData;
  std::function<void(int zx, int zy)> detectSnapPoint;
  std::function<void(int zx, int zy)> detectDistanceSnapPoint;
  std::function<int()> hasSelection;

 private:
  sq5::InputServices* previous_;  // what an empty member does
  sq5::InputServices* replaced_;  // null: the view's own
};

// Every double taken away: the view's own input services.
inline void ResetViewInputProviders() { sq5::ReplaceViewInput(nullptr); }

}  // namespace sq5_test
