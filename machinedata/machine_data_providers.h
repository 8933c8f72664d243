// The machine-data providers of the editor context: reading from devices
// with the preview list, writing to devices, the save-in-place reason, the
// companion files and the writable-folder check. The frame and the replay
// tool install them at start (InstallMachineDataProviders).
#pragma once

#include "view/editor_context.h"

namespace sq5 {

class MachineDataInput final : public MachineDataInputProvider {
 public:
  int ReadPatternFromDevice() override;
  int ReadFromMedia() override;
  void RepeatLastReadCommand() override;
  int NextPreviewNumber() override;
  int PrevPreviewNumber() override;
  int HasNextPreview() override;
  int HasPrevPreview() override;
  void ClearPreviewList() override;
  int BuildMachineDataPath(int number) override;
  void DeletePreviewTempFile() override;
  int PreviewTempFileMissing() override;
  void RestoreEditorStateAfterPreview() override;
  void DestroyPreviewSnapshot() override;
  int CheckFileBeforeOpen(const char* path, int* modelIndex) override;
  int ReadNamedFromDevice(const char* fileName, const char* ext) override;
  int ReadPlainFile(const char* path, int format) override;
  int SetDeviceFileFromName(const char* fileName, const char* ext) override;
  int ReadDeviceFileInto(CVRD42KDoc* doc) override;
  void OnlineConnection() override;
  int BrowseResume() override;
  void SetBrowseResume(int resume) override;
  int BrowseDevice() override;
  void SetBrowseDevice(int device) override;
  int RepeatRead() override;
  void SetRepeatRead(int repeat) override;
  int DeviceReadState() override;
  void SetDeviceReadState(int state) override;
  int PreviewHasPrev() override;
  void SetPreviewHasPrev(int has) override;
  int PreviewHasNext() override;
  void SetPreviewHasNext(int has) override;
};

class MachineDataOutput final : public MachineDataOutputProvider {
 public:
  int CheckDataFolderWritable() override;
  int GetSaveAsReason(int flag) override;
  int WritePatternToDevice(int flag) override;
  int WriteNamedToDevice(const char* fileName, const char* ext) override;
  int AimAtCurrentDrive(int medium) override;
};

// Installs both providers where the context holds placeholders (the
// objects live as long as the program).
void InstallMachineDataProviders();

}  // namespace sq5
