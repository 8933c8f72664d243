// The view's machine-data commands: reading from the hard disk (1234), the
// floppy disk (1221) and the media drive (1290), with the preview browsing
// of their dialogs, and writing to them (1235, 1222, 1291); the model and
// series choices the reading asks for; the preview window.
#pragma once

class CVRD42KView;

namespace sq5 {

// Registers the commands and the dialogs with the view (at frame creation).
void RegisterMachineDataCommands(CVRD42KView* view);

// The device read command: the save check, the read dialog until a pattern
// was read, the preview chosen or the dialog cancelled.
void OnDeviceInput(CVRD42KView* view, int device);
// The device write command: the write dialog until written or cancelled.
void OnDeviceOutput(CVRD42KView* view, int device);

}  // namespace sq5
