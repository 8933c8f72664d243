#pragma once

namespace sq5 {

// The settings every start reads once the work folder is known: the
// first-run defaults written, the bitmap colours, the hard-disk folder, the
// ROM file names and the media drive. Shared by the editor's start and the
// replay tool's start of the frame.
void LoadStartSettings();

}  // namespace sq5
