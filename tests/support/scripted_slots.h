// Test doubles of the providers that the windows of the dialogs module (the
// trace window, the rotation dialog, the perforation dialog's generator)
// and the DXF import's picture give the layers below them. A double installs
// itself when it is made, over the provider installed before, and puts that
// one back (or the placeholder) when it goes; a member left empty does what
// the provider before it does.
#pragma once

#include <functional>

#include "app/image_layer.h"
#include "dialogs/sewing_changes.h"
#include "editing/needle_trace_tool.h"
#include "editing/transforms.h"
#include "platform/providers.h"

namespace sq5_test {

template <class Interface>
class ScriptedSlot : public Interface {
 public:
  ScriptedSlot()
      : previous_(sq5::HoldsPlaceholder<Interface>() ? nullptr : &sq5::Provided<Interface>()) {
    sq5::InstallProvider<Interface>(*this);
  }
  ~ScriptedSlot() override {
    if (&sq5::Provided<Interface>() != this) return;
    if (previous_ != nullptr)
      sq5::InstallProvider<Interface>(*previous_);
    else
      sq5::UninstallProvider<Interface>(*this);
  }
  ScriptedSlot(const ScriptedSlot&) = delete;
  ScriptedSlot& operator=(const ScriptedSlot&) = delete;

 protected:
  // What a member left empty does.
  Interface& fallback() { return previous_ != nullptr ? *previous_ : placeholder_; }

 private:
  Interface* previous_;
  typename sq5::ProviderTraits<Interface>::Placeholder placeholder_;
};

// The trace window: a scripted end stands for an open window that ends the
// trace (its result is the window's, which the tool does not use).
class ScriptedTraceWindow final : public ScriptedSlot<sq5::TraceWindowProvider> {
 public:
  bool EndTrace() override {
    if (!endTrace) return fallback().EndTrace();
    endTrace();
    return true;
  }
  std::function<int()> endTrace;
};

// The rotation dialog: a scripted end stands for the dialog that takes the
// tentative rotation back.
class ScriptedTentativeRotation final : public ScriptedSlot<sq5::TentativeRotationProvider> {
 public:
  bool EndTentativeRotation() override {
    if (!endTentativeRotation) return fallback().EndTentativeRotation();
    endTentativeRotation();
    return true;
  }
  std::function<void()> endTentativeRotation;
};

class ScriptedPerforationGenerator final
    : public ScriptedSlot<sq5::PerforationGeneratorProvider> {
 public:
  int GeneratePerforationPattern() override {
    return generate ? generate() : fallback().GeneratePerforationPattern();
  }
  std::function<int()> generate;
};

class ScriptedImageLayer final : public ScriptedSlot<sq5::ImageLayerProvider> {
 public:
  void Release() override { release ? release() : fallback().Release(); }
  bool Pending(bool discard) override {
    return pending ? pending(discard) : fallback().Pending(discard);
  }
  bool Bounds(int m, IntPoint* upper, IntPoint* lower) override {
    return bounds ? bounds(m, upper, lower) : fallback().Bounds(m, upper, lower);
  }
  bool SwitchInUse(bool inUse) override {
    return switchInUse ? switchInUse(inUse) : fallback().SwitchInUse(inUse);
  }
  std::function<void()> release;
  std::function<bool(bool)> pending;
  std::function<bool(int, IntPoint*, IntPoint*)> bounds;
  std::function<bool(bool)> switchInUse;
};

}  // namespace sq5_test
