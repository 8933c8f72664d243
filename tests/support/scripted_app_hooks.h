// Test doubles of the providers the application core asks of the modules
// above it: the layer engine's (app/layers.h) and the settings' (app/
// settings_hooks.h). A double installs itself over the provider installed
// when it is made and puts that one back when it goes (the placeholder when
// there was none); a member left empty does what that provider does.
//
//   sq5_test::ScriptedLayerViewState view;
//   view.previewShown = [] { return true; };
#pragma once

#include <functional>

#include "app/layers.h"
#include "app/settings_hooks.h"
#include "platform/providers.h"

namespace sq5_test {

template <class Interface>
class ScriptedOver : public Interface {
 public:
  ScriptedOver() : previous_(&sq5::Provided<Interface>()) { sq5::InstallProvider<Interface>(*this); }
  ~ScriptedOver() override {
    if (&sq5::Provided<Interface>() != this) return;  // reset or replaced meanwhile
    if (previous_->IsPlaceholder())
      sq5::UninstallProvider<Interface>(*this);
    else
      sq5::InstallProvider<Interface>(*previous_);
  }
  ScriptedOver(const ScriptedOver&) = delete;
  ScriptedOver& operator=(const ScriptedOver&) = delete;

 protected:
  // What a member left empty does.
  Interface& previous() { return *previous_; }

 private:
  Interface* previous_;
};

class ScriptedLayerViewState final : public ScriptedOver<sq5::LayerViewStateProvider> {
 public:
  void FinishCurrentInput(int keepSelection) override {
    finishCurrentInput ? finishCurrentInput(keepSelection) : previous().FinishCurrentInput(keepSelection);
  }
  void StoreViewState(int layerIndex) override {
    storeViewState ? storeViewState(layerIndex) : previous().StoreViewState(layerIndex);
  }
  void RestoreViewState(int layerIndex) override {
    restoreViewState ? restoreViewState(layerIndex) : previous().RestoreViewState(layerIndex);
  }
  void ShareViewState(bool geometry) override {
    shareViewState ? shareViewState(geometry) : previous().ShareViewState(geometry);
  }
  int StoredMedium(int layerIndex) override {
    return storedMedium ? storedMedium(layerIndex) : previous().StoredMedium(layerIndex);
  }
  bool PreviewShown() override { return previewShown ? previewShown() : previous().PreviewShown(); }

  std::function<void(int)> finishCurrentInput;
  std::function<void(int)> storeViewState;
  std::function<void(int)> restoreViewState;
  std::function<void(bool)> shareViewState;
  std::function<int(int)> storedMedium;
  std::function<bool()> previewShown;
};

class ScriptedEditingStateReset final : public ScriptedOver<sq5::EditingStateResetProvider> {
 public:
  void ResetEditingState(int partial) override {
    resetEditingState ? resetEditingState(partial) : previous().ResetEditingState(partial);
  }

  std::function<void(int)> resetEditingState;
};

class ScriptedTemplateState final : public ScriptedOver<sq5::TemplateStateProvider> {
 public:
  void InitTemplateState() override {
    initTemplateState ? initTemplateState() : previous().InitTemplateState();
  }

  std::function<void()> initTemplateState;
};

}  // namespace sq5_test
