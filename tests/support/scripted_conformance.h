// Test doubles of the providers of the model rules (app/model_conformance.h)
// and of the rescale (app/rescale.h). A test scripts the members it needs
// through the accessors of ScriptedConformance or ScriptedRescale, which
// install that double when it is reached; a member left empty does what the
// provider installed before the double does (the placeholder when none
// was). Renew() puts the providers of its group back to their placeholders
// and forgets every script (fixtures' set-up and tear-down).
#pragma once

#include <functional>
#include <memory>

#include "app/model_conformance.h"
#include "app/rescale.h"
#include "platform/providers.h"

namespace sq5_test {

// The double of one interface: the provider it stands in front of does
// what the script leaves open.
template <class Interface>
class ScriptedDouble : public Interface {
 public:
  // Installing is left to Install(), so a double that is built but not yet reached changes nothing
  // for the code under test.
  ScriptedDouble() = default;
  // Runs after the scripts of the derived class are gone, so nothing may call the interface on a
  // double that is being destroyed. Renew() meets this by resetting the providers first.
  ~ScriptedDouble() override { sq5::UninstallProvider<Interface>(*this); }
  // A copy would have its own address but the same previous_, so Install() and the destructor
  // would take it for another double. Deleting the copy also rules out moves.
  ScriptedDouble(const ScriptedDouble&) = delete;
  ScriptedDouble& operator=(const ScriptedDouble&) = delete;

  // Installs the double over the provider installed now (once).
  void Install() {
    Interface& current = sq5::Provided<Interface>();
    // Without this return a second Install() would make the double its own fallback, and a member
    // left empty would call itself without end.
    if (&current == this) return;
    // Set before the double goes in, so that the first call arriving through the provider already
    // finds its fallback.
    previous_ = &current;
    sq5::InstallProvider<Interface>(*this);
  }

 protected:
  // With previous_ null, before the first Install(), calls go to placeholder_. Afterwards they go
  // to the provider found by Install(), which may itself be a placeholder held elsewhere.
  Interface& fallback() { return previous_ != nullptr ? *previous_ : placeholder_; }

 private:
  // Not owned: the provider stood in front of must live as long as empty members of this double
  // can be called.
  Interface* previous_ = nullptr;
  typename sq5::ProviderTraits<Interface>::Placeholder placeholder_;
};

// A script replaces the provider's work and is not added to it. The members are independent too:
// scripting canShiftPresserIncrements alone still sends ShiftPresserIncrements to the fallback.
class ScriptedConformanceView final : public ScriptedDouble<sq5::ConformanceViewProvider> {
 public:
  int CanShiftPresserIncrements(int reference) override {
    return canShiftPresserIncrements ? canShiftPresserIncrements(reference)
                                     : fallback().CanShiftPresserIncrements(reference);
  }
  void ShiftPresserIncrements(int reference) override {
    shiftPresserIncrements ? shiftPresserIncrements(reference)
                           : fallback().ShiftPresserIncrements(reference);
  }
  int ValidatePresserIncrement(int value, int show) override {
    return validatePresserIncrement ? validatePresserIncrement(value, show)
                                    : fallback().ValidatePresserIncrement(value, show);
  }
  void MakeCurrent(int kind, CObject* element) override {
    makeCurrent ? makeCurrent(kind, element) : fallback().MakeCurrent(kind, element);
  }

  std::function<int(int)> canShiftPresserIncrements;
  std::function<void(int)> shiftPresserIncrements;
  std::function<int(int, int)> validatePresserIncrement;
  std::function<void(int, CObject*)> makeCurrent;
};

class ScriptedConformanceEditing final : public ScriptedDouble<sq5::ConformanceEditingProvider> {
 public:
  void SplitElementsAtSpeedCommands() override {
    splitElementsAtSpeedCommands ? splitElementsAtSpeedCommands()
                                 : fallback().SplitElementsAtSpeedCommands();
  }
  int CleanSplineShapes(CVRD42KDoc* doc) override {
    return cleanSplineShapes ? cleanSplineShapes(doc) : fallback().CleanSplineShapes(doc);
  }

  // An empty function is what marks a member as not scripted, so assigning nullptr hands that one
  // member back to the fallback without a Renew().
  std::function<void()> splitElementsAtSpeedCommands;
  std::function<int(CVRD42KDoc*)> cleanSplineShapes;
};

// Each result goes back to the caller unchanged. Since fallback() is protected, a script that also
// wants the provider's own answer has to capture that provider itself.
class ScriptedOutputChecks final : public ScriptedDouble<sq5::OutputCheckProvider> {
 public:
  int CheckCoordinateRange(CVRD42KDoc* doc, int show) override {
    return checkCoordinateRange ? checkCoordinateRange(doc, show)
                                : fallback().CheckCoordinateRange(doc, show);
  }
  int CheckCommandsBeforeSave(CVRD42KDoc* doc) override {
    return checkCommandsBeforeSave ? checkCommandsBeforeSave(doc)
                                   : fallback().CheckCommandsBeforeSave(doc);
  }

  std::function<int(CVRD42KDoc*, int)> checkCoordinateRange;
  std::function<int(CVRD42KDoc*)> checkCommandsBeforeSave;
};

class ScriptedStandardTables final : public ScriptedDouble<sq5::StandardTableProvider> {
 public:
  int BuildEasingTable(CVRD42KDoc* doc) override {
    return buildEasingTable ? buildEasingTable(doc) : fallback().BuildEasingTable(doc);
  }
  int BuildSeamTable(CVRD42KDoc* doc) override {
    return buildSeamTable ? buildSeamTable(doc) : fallback().BuildSeamTable(doc);
  }

  std::function<int(CVRD42KDoc*)> buildEasingTable;
  std::function<int(CVRD42KDoc*)> buildSeamTable;
};

class ScriptedRescaleEditing final : public ScriptedDouble<sq5::RescaleEditingProvider> {
 public:
  int GetShapeExtent(CShape* shape) override {
    return getShapeExtent ? getShapeExtent(shape) : fallback().GetShapeExtent(shape);
  }
  int ComputeSewingSteps(CShape* shape, CSewing* e, const sq5::SewingPitches& p,
                         int resolution) override {
    return computeSewingSteps ? computeSewingSteps(shape, e, p, resolution)
                              : fallback().ComputeSewingSteps(shape, e, p, resolution);
  }
  int RegenerateSewing(CSewing* e, const sq5::SewingPitches& p, int resolution) override {
    return regenerateSewing ? regenerateSewing(e, p, resolution)
                            : fallback().RegenerateSewing(e, p, resolution);
  }
  void RebuildDependentSewing(CSewing* e) override {
    rebuildDependentSewing ? rebuildDependentSewing(e) : fallback().RebuildDependentSewing(e);
  }
  // Scripted apart from MergeCommandBackup(): a test that wants neither call to reach the provider
  // has to set both members.
  void BackupCommands() override {
    backupCommands ? backupCommands() : fallback().BackupCommands();
  }
  void MergeCommandBackup() override {
    mergeCommandBackup ? mergeCommandBackup() : fallback().MergeCommandBackup();
  }

  std::function<int(CShape*)> getShapeExtent;
  // The pitches arrive as a reference to the caller's object, so a script that records them for a
  // check after the call should store a copy.
  std::function<int(CShape*, CSewing*, const sq5::SewingPitches&, int)> computeSewingSteps;
  std::function<int(CSewing*, const sq5::SewingPitches&, int)> regenerateSewing;
  std::function<void(CSewing*)> rebuildDependentSewing;
  std::function<void()> backupCommands;
  std::function<void()> mergeCommandBackup;
};

class ScriptedRescaleView final : public ScriptedDouble<sq5::RescaleViewProvider> {
 public:
  int SewingLinkClass(const CSewing* e) override {
    return sewingLinkClass ? sewingLinkClass(e) : fallback().SewingLinkClass(e);
  }
  void RelinkFeedElements() override {
    relinkFeedElements ? relinkFeedElements() : fallback().RelinkFeedElements();
  }
  void RestackCommandMarks(CSewing* e) override {
    restackCommandMarks ? restackCommandMarks(e) : fallback().RestackCommandMarks(e);
  }
  void ShowErrorMessage(int code) override {
    showErrorMessage ? showErrorMessage(code) : fallback().ShowErrorMessage(code);
  }

  std::function<int(const CSewing*)> sewingLinkClass;
  std::function<void()> relinkFeedElements;
  std::function<void(CSewing*)> restackCommandMarks;
  // Receives the code just as the caller passed it, so a script can collect the codes in order and
  // the test can compare the list afterwards.
  std::function<void(int)> showErrorMessage;
};

// The four providers of the model rules.
class ScriptedConformance {
 public:
  // Without Renew() here the accessors would dereference null pointers. It also means that
  // building this object resets the four providers, whoever had installed something in them.
  ScriptedConformance() { Renew(); }

  // The reference is good until the next Renew(), which destroys the double behind it; fetch it
  // again afterwards.
  ScriptedConformanceView& view() { return Installed(*view_); }
  ScriptedConformanceEditing& editing() { return Installed(*editing_); }
  ScriptedOutputChecks& outputChecks() { return Installed(*outputChecks_); }
  ScriptedStandardTables& tables() { return Installed(*tables_); }

  // Every provider of the model rules back to its placeholder, every script
  // forgotten.
  void Renew() {
    // The resets come before the new doubles: each assignment below destroys an old double, which
    // by then must no longer be the installed provider.
    sq5::ResetProvider<sq5::ConformanceViewProvider>();
    sq5::ResetProvider<sq5::ConformanceEditingProvider>();
    sq5::ResetProvider<sq5::OutputCheckProvider>();
    sq5::ResetProvider<sq5::StandardTableProvider>();
    view_ = std::make_unique<ScriptedConformanceView>();
    editing_ = std::make_unique<ScriptedConformanceEditing>();
    outputChecks_ = std::make_unique<ScriptedOutputChecks>();
    tables_ = std::make_unique<ScriptedStandardTables>();
  }

 private:
  template <class Double>
  static Double& Installed(Double& d) {
    // Done at every access, so a double that another provider has since covered goes back on top,
    // with that provider as its new fallback.
    d.Install();
    return d;
  }

  std::unique_ptr<ScriptedConformanceView> view_;
  std::unique_ptr<ScriptedConformanceEditing> editing_;
  std::unique_ptr<ScriptedOutputChecks> outputChecks_;
  std::unique_ptr<ScriptedStandardTables> tables_;
};

// The two providers of the rescale.
class ScriptedRescale {
 public:
  // Resets the rescale providers only; scripts held by a ScriptedConformance stay in force, and
  // the reverse holds as well.
  ScriptedRescale() { Renew(); }

  ScriptedRescaleEditing& editing() { return Installed(*editing_); }
  ScriptedRescaleView& view() { return Installed(*view_); }

  // Both rescale providers back to their placeholders, every script
  // forgotten.
  void Renew() {
    sq5::ResetProvider<sq5::RescaleEditingProvider>();
    sq5::ResetProvider<sq5::RescaleViewProvider>();
    // The new double is complete before the old one is destroyed. It is not installed here; that
    // waits for editing().
    editing_ = std::make_unique<ScriptedRescaleEditing>();
    view_ = std::make_unique<ScriptedRescaleView>();
  }

 private:
  template <class Double>
  static Double& Installed(Double& d) {
    d.Install();
    return d;
  }

  std::unique_ptr<ScriptedRescaleEditing> editing_;
  std::unique_ptr<ScriptedRescaleView> view_;
};

}  // namespace sq5_test
