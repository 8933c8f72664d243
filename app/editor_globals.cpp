/*
 * Defines the state objects behind the editor's global reference names, restores their start
 * values, and looks up message texts.
 */
#include "app/editor_globals.h"
#include "platform/state_reset.h"

UndoRecords g_UndoRecords;
EditorState g_EditorState;
InstanceState g_InstanceState;

void ResetUndoState() { g_UndoRecords = UndoRecords{}; }

CVRD42KDoc* GetEditDoc() { return g_EditDoc; }


namespace {

// Callers keep n below the table's length, which is unknown here.
const char* TableText(TextTable table, int n) {
  if (table == nullptr || n < 0 || table[n] == nullptr) return "";
  return table[n];
}

}  // namespace

const char* GetMessageText(int n) { return TableText(g_MessageTable, n); }
const char* GetConfirmText(int n) { return TableText(g_ConfirmTable, n); }

namespace {
const sq5::StateReset kEditorReset("app/editor", sq5::kStateOrderApp, [] {
  // Assigning in place keeps references such as g_UndoState bound to live storage.
  g_UndoRecords = UndoRecords{};
  g_EditorState = EditorState{};
  g_InstanceState = InstanceState{};
});
}  // namespace
