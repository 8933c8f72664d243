// Where a pattern is saved besides its own file: the Save As dialog that
// chooses the place (provided by the main frame) and the machine-data
// writer that writes it back to a device (provided by machinedata). The
// document session (app/document_session.h) and the layer switch
// (app/layers.h) call them directly; the view reaches them through the
// editor context (view/editor_context.h).
#pragma once

#include "platform/providers.h"

namespace sq5 {

// Result of a Save As.
enum SaveAsResult : int {
  kSaveAsSaved = 0,
  kSaveAsCancelled = -1,
  // A path was chosen; the caller writes the companion files and the
  // document to it.
  kSaveAsCallerWrites = -2,
  // The DXF export wrote the drawing; the pattern keeps its own file.
  kSaveAsExported = -3,
  // The name was refused (its message shown): the dialog is shown again.
  kSaveAsAskAgain = 1,
};

// ---- Save As: the dialog that chooses where a pattern goes
class SaveAsProvider : public Provider {
 public:
  virtual SaveAsResult SavePatternAs(int flag) = 0;
  // File > DXF export: the save dialog with the DXF entry; a DXF name is
  // written as a drawing (kSaveAsExported), any other name as Save As
  // writes it.
  virtual SaveAsResult ExportDxf() { return kSaveAsCancelled; }
};

// ---- Machine data output: write back
class MachineDataOutputProvider : public Provider {
 public:
  // Warns when the data or work folder cannot be written; 1 when it warned.
  virtual int CheckDataFolderWritable() = 0;
  // 0 when the pattern can be written back in place, else a reason that
  // forces Save As.
  virtual int GetSaveAsReason(int flag) = 0;
  // Writes the pattern back to its device; 0 when written.
  virtual int WritePatternToDevice(int flag) = 0;
  // Save in place to the floppy or media drive: the pattern's file goes to
  // the drive the settings name now. 0 done, 1 not (message shown).
  virtual int AimAtCurrentDrive(int medium) {
    (void)medium;
    return 0;
  }
  // Save As with a device of the file dialog's panel: writes the pattern
  // as pattern number `fileName` (extension `ext`, upper case; for DAT
  // data the kind chosen: "D[-" vector data, "D-]" parameter data). 0
  // written, 1 not (message shown).
  virtual int WriteNamedToDevice(const char* fileName, const char* ext) {
    (void)fileName;
    (void)ext;
    return 1;
  }
};

// Without a frame there is no Save As dialog: it is cancelled.
class PlaceholderSaveAsProvider final : public SaveAsProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  SaveAsResult SavePatternAs(int) override { return kSaveAsCancelled; }
};

// Without a writer the pattern's own file is the only place it is saved to.
class PlaceholderMachineDataOutputProvider final : public MachineDataOutputProvider {
 public:
  bool IsPlaceholder() const override { return true; }
  int CheckDataFolderWritable() override { return 0; }
  int GetSaveAsReason(int) override { return 0; }
  int WritePatternToDevice(int) override { return 1; }
};

SQ5_PROVIDER(MachineDataOutputProvider, PlaceholderMachineDataOutputProvider, "machine data output");
SQ5_PROVIDER(SaveAsProvider, PlaceholderSaveAsProvider, "save as");

}  // namespace sq5
