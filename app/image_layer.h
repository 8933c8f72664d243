// The picture under the pattern that a DXF import makes of its picture
// layers. The exchange module provides it when it registers the DXF format;
// without it no picture can exist, and there is nothing to release, hand
// over or show.
//
// The edited document releases the picture when it empties itself
// (CVRD42KDoc::DeleteContents): the picture shown goes, and a picture that
// a read made and has not handed over yet takes its place. A document that
// empties itself while a KeepImageLayer lives leaves the picture alone (the
// probe of a file read, the restore of an undo step that keeps the picture,
// a pattern read on the side).
#pragma once

#include "kernel/kernel_types.h"
#include "platform/providers.h"

namespace sq5 {

class ImageLayerProvider : public Provider {
 public:
  // The picture shown released; a picture a read made and did not hand
  // over yet takes its place.
  virtual void Release() = 0;
  // Whether a read made a picture that was not handed over yet; discard
  // true drops it (a sub-pattern read asks it: its document does not take
  // the picture).
  virtual bool Pending(bool discard) = 0;
  // The picture's rectangle in data units with the margin m; false while
  // no picture is in use (the view's extents hold the picture).
  virtual bool Bounds(int m, IntPoint* upper, IntPoint* lower) = 0;
  // Sets the picture's in-use flag (undo and redo switch it off while they
  // restore a step); the previous state is returned.
  virtual bool SwitchInUse(bool inUse) = 0;
};

class PlaceholderImageLayerProvider final : public ImageLayerProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  void Release() override {}
  bool Pending(bool) override { return false; }
  bool Bounds(int, IntPoint*, IntPoint*) override { return false; }
  bool SwitchInUse(bool) override { return false; }
};

SQ5_PROVIDER(ImageLayerProvider, PlaceholderImageLayerProvider, "image layer");

// While it lives, whether a document that empties itself keeps the picture
// (true) or releases it (false); afterwards it is as it was before.
class KeepImageLayer {
 public:
  explicit KeepImageLayer(bool keep = true);
  ~KeepImageLayer();
  KeepImageLayer(const KeepImageLayer&) = delete;
  KeepImageLayer& operator=(const KeepImageLayer&) = delete;

 private:
  bool before_;
};
// Whether the picture is kept now.
bool ImageLayerKept();

// What the edited document does when it empties itself: the provided
// picture released, unless it is kept.
void ReleaseDocumentImageLayer();

}  // namespace sq5
