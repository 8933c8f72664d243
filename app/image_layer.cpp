/*
 * A scope object sets a flag in the shared document state, and the release step consults it before
 * calling the picture's provider.
 */
#include "app/image_layer.h"

#include "app/document_globals.h"

namespace sq5 {

// The old value is saved before the overwrite, so scopes can nest.
KeepImageLayer::KeepImageLayer(bool keep) : before_(g_DocumentState.keepImageLayer) {
  g_DocumentState.keepImageLayer = keep;
}
KeepImageLayer::~KeepImageLayer() { g_DocumentState.keepImageLayer = before_; }

bool ImageLayerKept() { return g_DocumentState.keepImageLayer; }

void ReleaseDocumentImageLayer() {
  if (!g_DocumentState.keepImageLayer) Provided<ImageLayerProvider>().Release();
}

}  // namespace sq5
