// The settings file's loaders and writers, the reset of the editor's
// globals, the data folder, and the work folder of a running copy with its
// clean-up at exit.
#pragma once

#include <cstdint>

#include "app/pattern_header.h"
#include "app/settings_keys.h"
#include "kernel/kernel_types.h"
#include "platform/paths.h"

class CVRD42KDoc;

// One colour band of the display conditions: values from..to are drawn in
// colour (red | green << 8 | blue << 16).
struct ColourBand {
  int32_t from;
  int32_t to;
  uint32_t colour;
};

// Operating-system identification read at start-up.
struct OsVersionInfo {
  char systemName[65];
  char release[65];
  char version[65];
  char machine[65];
};

inline constexpr int kRomFileNameMax = 240;  // characters of a ROM file name
inline constexpr int kRomFileExtMax = 3;     // characters of its extension
inline constexpr int kDeviceTextSize = 8;    // "A:" and its terminator

// Model and view values set with the sewing conditions.
extern int g_OriginalModelIndex;
extern int g_ViewWidth;   // sewing-area width in machine units
extern int g_ViewHeight;  // sewing-area height in machine units

// Options read from the settings file at start-up.
extern int g_CutCopyPickPosition;
extern int g_DxfSplineMode;
extern int g_SplineCornerAngle;
extern int g_SplineCornerAngleWork;  // copy the HPGL and spline dialogs use
extern int g_VdtJoinElements;
extern IntPoint g_PltP1;
extern IntPoint g_PltP2;
extern int g_PltCharWidth;
extern int g_PltCharHeight;
extern int g_PerforationOffsetMode;
extern RealPoint g_PerforationOffset;  // mm
extern int g_NeedleDisplayEmphasis;
extern int g_McnResetMode;
extern int g_McnPrintFlags[kMcnPrintFlagCount];
extern int g_Active1Mode;
extern int g_Active2Mode;
extern ColourBand g_ColourBandAt[kColourBandCount];
extern ColourBand g_ColourBandNa[kColourBandCount];
extern uint32_t g_NeutralDisplayColour;  // grey (160, 160, 160)

// Paths and devices.
extern char g_HdDataFolder[sq5::kPathBufferSize];
extern char g_UxmRomFileName[kRomFileNameMax + 1];
extern char g_UxmRomFileExt[kRomFileExtMax + 1];
extern char g_QjRomFileName[kRomFileNameMax + 1];
extern char g_QjRomFileExt[kRomFileExtMax + 1];
extern int32_t& g_MediaDriveWork;  // slot 37 of g_CurrentSettings
extern char g_DeviceText[kDeviceTextSize];  // floppy drive, e.g. "A:"
extern OsVersionInfo g_OsVersionInfo;

// The work folder of this running copy; every work file lies in it and
// carries the instance number as three digits.
extern char g_WorkFolder[sq5::kPathBufferSize];

// Puts every global of this module, of the undo and layer state and the
// work folder back to its start value (for a fresh start and for tests).
void ResetSettingsGlobals();

namespace sq5 {
// Puts the options of the settings dialog (cut/copy pick position, DXF
// splines, spline corner angle, element joining, plotter area and
// characters, perforation offset) back to their defaults.
void ResetOptionDefaults();
}  // namespace sq5

// Makes a model current and sets the sewing conditions, fitted to it.
void LoadSewingConditionSettings(int modelIndex, uint8_t clampReverse);
// Resets the globals of one open pattern; 0 also resets the switches that
// otherwise survive a close.
void ResetEditorGlobals(int partial);
// First step of the second start-up phase; `viewDocument` is the view's
// document.
void LoadMachineOutputSettings(CVRD42KDoc* viewDocument);
// Start values of the saved editor-state records before a file preview.
void ResetDialogDefaults();
// The floppy drive's text from [FD] FD_DRIVE: "A:" for 0, "B:" for 1 ...
void GetFloppyDeviceText(char (&text)[kDeviceTextSize]);

// Start-up steps. Each returns 0, or an errno value when a write to the
// settings file failed (the program goes on with the values in memory).
int WriteDefaultProfile();
int EnsureBitmapWhiteDefaults();
void LoadRomFileNames();
void LoadMachineSettings();

// The data folder: the remembered one while it exists, else [HD] HD_PATH.
// The result is g_HdDataFolder.
char* GetHdDataFolder();

// The mount point of a drive letter ([DRIVES] <letter>), empty when none.
std::string GetDriveMountPoint(char letter);
// A path with a drive letter ("A:\\P001.DAT") turned into the mounted
// file's path; false when the drive has no mount point.
bool MapDevicePath(const char* path, std::string* result);

// Gives this running copy its number (g_InstanceNumber), the counter being
// kept in the user's cache folder and mirrored in [MULTI] MULTI-CNT.
int AcquireInstanceNumber();
// Drops the instance locks (the end of the application).
void ReleaseInstanceNumber();
// Sets and creates g_WorkFolder for the instance number (the user's cache
// folder, "work" and the number as three digits) and the HPGL error-log
// path. Returns 0 or an errno value.
int PrepareWorkFolder();
// Deletes this copy's work files (and the HPGL error log) from the work
// folder; files of other instances stay.
void CleanWorkFolder();
