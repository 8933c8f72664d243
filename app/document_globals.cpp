/*
 * Defines the shared document state and registers its reset to defaults.
 */
#include "app/document_globals.h"
#include "platform/state_reset.h"

DocumentState g_DocumentState;

namespace {
// Assigns in place, so the header's references stay bound.
const sq5::StateReset kDocumentReset("app/document", sq5::kStateOrderApp,
                                     [] { g_DocumentState = DocumentState{}; });
}  // namespace
