#include "app/editor_globals.h"

UndoRecords g_UndoRecords;
EditorState g_EditorState;
InstanceState g_InstanceState;

void ResetUndoState() { g_UndoRecords = UndoRecords{}; }

CVRD42KDoc* GetEditDoc() { return g_EditDoc; }

TextTable g_MessageTable = nullptr;
TextTable g_ConfirmTable = nullptr;

namespace {

const char* TableText(TextTable table, int n) {
  if (table == nullptr || n < 0 || table[n] == nullptr) return "";
  return table[n];
}

}  // namespace

const char* GetMessageText(int n) { return TableText(g_MessageTable, n); }
const char* GetConfirmText(int n) { return TableText(g_ConfirmTable, n); }
