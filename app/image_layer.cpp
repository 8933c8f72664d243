#include "app/image_layer.h"

namespace sq5 {

namespace {
bool g_keepImageLayer = false;
}  // namespace

KeepImageLayer::KeepImageLayer(bool keep) : before_(g_keepImageLayer) { g_keepImageLayer = keep; }
KeepImageLayer::~KeepImageLayer() { g_keepImageLayer = before_; }

bool ImageLayerKept() { return g_keepImageLayer; }

void ReleaseDocumentImageLayer() {
  if (!g_keepImageLayer) Provided<ImageLayerProvider>().Release();
}

}  // namespace sq5
