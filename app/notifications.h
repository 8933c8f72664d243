// The one notification channel of the editor: a lower layer tells what
// changed, and the windows above it that care subscribe. Nothing is asked
// and nothing is returned; a question goes elsewhere.
//
// Delivery is synchronous, on the publishing thread, to the subscribers of
// the kind in the order they subscribed. A subscriber may drop its own or
// another subscription while a notice is delivered (a dropped one is not
// called again, even within that delivery); a subscription made during a
// delivery takes the next notice.
#pragma once

#include <cstdint>
#include <functional>

namespace sq5 {

enum class Notice : int {
  DocumentChanged,
  SelectionChanged,
  UndoStateChanged,
  LayerSwitched,
  ModelChanged,
  ToolChanged,
  PatternRestored,
  StateReset,
};

// Which part of a kind changed, with its new value.
//
// UndoStateChanged: the Undo or Redo command became available (value 1)
// or not (0).
inline constexpr int kUndoCommand = 0;
inline constexpr int kRedoCommand = 1;
// DocumentChanged:
//   kDocumentData: whether the commands that need pattern data are greyed
//     (value 1: greyed, no data or a mode that refuses them; 0: enabled);
//   kEditMenuMode: the Edit menu's items follow an edit mode (value: the
//     mode; 2 after a pattern was opened or changed);
//   kDocumentCommands: the machine commands changed (the command
//     information window refills);
//   kBackgroundBitmap: the background bitmap under the pattern was shown
//     (value 1) or discarded (0).
inline constexpr int kDocumentData = 0;
inline constexpr int kEditMenuMode = 1;
//   kPatternConformed: a model check changed the pattern (the view
//     repaints).
inline constexpr int kDocumentCommands = 2;
inline constexpr int kBackgroundBitmap = 3;
inline constexpr int kPatternConformed = 4;
//   kPatternRead: a pattern was read into the edited layer as its file
//     (view/pattern_read.h): the title names the file and the view starts
//     at the pattern (nothing to undo, menus, current element, Initial
//     display).
inline constexpr int kPatternRead = 5;
// SelectionChanged:
//   kCurrentElement: the current element or its points changed (the element
//     information window refills).
inline constexpr int kCurrentElement = 0;
// LayerSwitched:
//   kActiveLayer: the active layer is shown (value: the layer number, 1 or 2);
//   kLayerMenus: the menus, toolbars and Undo/Redo follow the newly active
//     layer.
//   kFirstLayer2: layer 2 is entered for the first time (its view share
//     starts afresh; the tools are released);
//   kLayerSwapped: the layers were swapped (bars, display points, title,
//     tool state, information windows, markers, repaint);
//   kLayer2Emptied: the layer-2 document was emptied (the extents follow).
//   kLayerStateStored, kLayerStateRestored: the per-layer state of the
//     layer index of the value (0 or 1) was stored (restored) by the view;
//     the modules above keep their own share of it (StoreLayerViewState,
//     app/layers.h).
inline constexpr int kActiveLayer = 0;
inline constexpr int kLayerMenus = 1;
inline constexpr int kFirstLayer2 = 2;
inline constexpr int kLayerSwapped = 3;
inline constexpr int kLayer2Emptied = 4;
inline constexpr int kLayerStateStored = 5;
inline constexpr int kLayerStateRestored = 6;
// ToolChanged:
//   kDigitizerInput: the digitizer input mode ended (value 0; its bar goes);
//   kToolSelection: a tool was selected or released (the keyboard windows
//     follow it);
//   kBitmapRegistration: the bitmap registration (state 40) ended (value 0;
//     the bitmap window's buttons work again);
//   kPromptShown: the status bar's prompt is prompt n of the prompt table
//     (value n; -1 clears it; app/message_tables.h gives its text).
inline constexpr int kDigitizerInput = 0;
inline constexpr int kToolSelection = 1;
inline constexpr int kBitmapRegistration = 2;
inline constexpr int kPromptShown = 3;
// PatternRestored: the edit document was loaded back from a snapshot (the
// value is the undo mode of app/undo.h) or a failed rescale put the pattern
// back, in this order within one restore:
//   kRestoreLoaded: title, bars, display points and the last element;
//   (then the recorded element is made current)
//   kRestoreRefresh: selection and markers reset, menus, extents, scroll
//     sizes;
//   kRestoreFinished: tool resets, repaint, keyboard window;
//   kRescaleUndone: a failed rescale restored the pattern (the current
//     element and the display points are chosen again).
inline constexpr int kRestoreLoaded = 0;
inline constexpr int kRestoreRefresh = 1;
inline constexpr int kRestoreFinished = 2;
inline constexpr int kRescaleUndone = 3;
// StateReset: the editor globals were reset (ResetEditorGlobals; value:
// partial 1 or full 0), after their own resets: the frame ends its input
// (digitizer bar, two-point pick, port), the template data goes.
//   kEditingStateReset: within ResetEditorGlobals, right after the view
//     reset its editing state and before the settings' own resets (value:
//     partial 1 or full 0): the keyboard switches go back to their start.
inline constexpr int kEditorGlobalsReset = 0;
inline constexpr int kEditingStateReset = 1;

// ModelChanged:
//   kResolutionChanging: the pattern's resolution is about to change to
//     the value (g_Resolution still holds the old one; the background
//     bitmap keeps its physical place);
//   kPatternRescaled: the pattern was converted to the new resolution (the
//     total stitch count is shown again).
//   kPresserReference: the presser-height reference of the read pattern
//     (value) is shown;
//   kPresserLimits: the limits of the presser-height reference follow the
//     pattern's presser increments.
inline constexpr int kResolutionChanging = 0;
inline constexpr int kPatternRescaled = 1;
inline constexpr int kPresserReference = 2;
//   kTensionReferenceShown, kTensionIncrementShown: the active-tension
//     reference (increment) value of the model's limits is shown in its
//     field of the active-tension bar (value: the value).
inline constexpr int kPresserLimits = 3;
inline constexpr int kTensionReferenceShown = 4;
inline constexpr int kTensionIncrementShown = 5;

struct Notification {
  Notice kind = Notice::DocumentChanged;
  int part = 0;
  int value = 0;
};

using NotificationHandler = std::function<void(const Notification&)>;

// A subscription: its handler is called until Drop() or until the token
// goes (move-only).
class Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&& other) noexcept : id_(other.id_) { other.id_ = 0; }
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Drop(); }

  void Drop();
  bool Active() const { return id_ != 0; }

 private:
  friend Subscription Subscribe(Notice kind, NotificationHandler handler);
  explicit Subscription(std::uint64_t id) : id_(id) {}
  std::uint64_t id_ = 0;
};

[[nodiscard]] Subscription Subscribe(Notice kind, NotificationHandler handler);

void Publish(const Notification& notice);
inline void Publish(Notice kind, int part = 0, int value = 0) { Publish(Notification{kind, part, value}); }

// The publishers' shorthands.
inline void PublishDocumentData(int grey) { Publish(Notice::DocumentChanged, kDocumentData, grey); }
inline void PublishEditMenuMode(int mode) { Publish(Notice::DocumentChanged, kEditMenuMode, mode); }
inline void PublishCommandsChanged() { Publish(Notice::DocumentChanged, kDocumentCommands); }
inline void PublishCurrentElementChanged() { Publish(Notice::SelectionChanged, kCurrentElement); }

// The number of live subscriptions of a kind.
int SubscriberCount(Notice kind);

}  // namespace sq5
