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

// The settings module's state. A fresh value holds the start values: the
// options' defaults, every model switch of the print flags on, the colour
// bands of the settings file's defaults.
struct SettingsState {
  SettingsState();

  // Model and view values set with the sewing conditions.
  int originalModelIndex = 0;
  int viewWidth = 0;   // sewing-area width in machine units
  int viewHeight = 0;  // sewing-area height in machine units

  // Options read from the settings file at start-up.
  int cutCopyPickPosition = 1;
  int dxfSplineMode = 0;
  int splineCornerAngle = 160;
  int splineCornerAngleWork = 160;  // copy the HPGL and spline dialogs use
  int vdtJoinElements = 0;
  IntPoint pltP1 = {-2000000, -2000000};
  IntPoint pltP2 = {2000000, 2000000};
  int pltCharWidth = 185;
  int pltCharHeight = 269;
  int perforationOffsetMode = 0;
  RealPoint perforationOffset = {0.0, 0.0};  // mm
  int needleDisplayEmphasis = 0;
  int mcnResetMode = 0;
  int mcnPrintFlags[kMcnPrintFlagCount] = {};
  int active1Mode = 1;
  int active2Mode = 1;
  ColourBand colourBandAt[kColourBandCount] = {};
  ColourBand colourBandNa[kColourBandCount] = {};
  uint32_t neutralDisplayColour = 160u | 160u << 8 | 160u << 16;  // grey

  // Paths and devices.
  char hdDataFolder[sq5::kPathBufferSize] = "";
  char uxmRomFileName[kRomFileNameMax + 1] = "";
  char uxmRomFileExt[kRomFileExtMax + 1] = "";
  char qjRomFileName[kRomFileNameMax + 1] = "";
  char qjRomFileExt[kRomFileExtMax + 1] = "";
  char deviceText[kDeviceTextSize] = "A:";  // floppy drive, e.g. "A:"
  OsVersionInfo osVersionInfo = {};

  // The work folder of this running copy; every work file lies in it and
  // carries the instance number as three digits.
  char workFolder[sq5::kPathBufferSize] = "";

  // The result of the last read or write of the settings file (0 done).
  int lastProfileError = 0;
};

extern SettingsState g_SettingsState;

inline int& g_OriginalModelIndex = g_SettingsState.originalModelIndex;
inline int& g_ViewWidth = g_SettingsState.viewWidth;
inline int& g_ViewHeight = g_SettingsState.viewHeight;
inline int& g_CutCopyPickPosition = g_SettingsState.cutCopyPickPosition;
inline int& g_DxfSplineMode = g_SettingsState.dxfSplineMode;
inline int& g_SplineCornerAngle = g_SettingsState.splineCornerAngle;
inline int& g_SplineCornerAngleWork = g_SettingsState.splineCornerAngleWork;
inline int& g_VdtJoinElements = g_SettingsState.vdtJoinElements;
inline IntPoint& g_PltP1 = g_SettingsState.pltP1;
inline IntPoint& g_PltP2 = g_SettingsState.pltP2;
inline int& g_PltCharWidth = g_SettingsState.pltCharWidth;
inline int& g_PltCharHeight = g_SettingsState.pltCharHeight;
inline int& g_PerforationOffsetMode = g_SettingsState.perforationOffsetMode;
inline RealPoint& g_PerforationOffset = g_SettingsState.perforationOffset;
inline int& g_NeedleDisplayEmphasis = g_SettingsState.needleDisplayEmphasis;
inline int& g_McnResetMode = g_SettingsState.mcnResetMode;
inline auto& g_McnPrintFlags = g_SettingsState.mcnPrintFlags;
inline int& g_Active1Mode = g_SettingsState.active1Mode;
inline int& g_Active2Mode = g_SettingsState.active2Mode;
inline auto& g_ColourBandAt = g_SettingsState.colourBandAt;
inline auto& g_ColourBandNa = g_SettingsState.colourBandNa;
inline uint32_t& g_NeutralDisplayColour = g_SettingsState.neutralDisplayColour;
inline auto& g_HdDataFolder = g_SettingsState.hdDataFolder;
inline auto& g_UxmRomFileName = g_SettingsState.uxmRomFileName;
inline auto& g_UxmRomFileExt = g_SettingsState.uxmRomFileExt;
inline auto& g_QjRomFileName = g_SettingsState.qjRomFileName;
inline auto& g_QjRomFileExt = g_SettingsState.qjRomFileExt;
inline auto& g_DeviceText = g_SettingsState.deviceText;
extern int32_t& g_MediaDriveWork;  // slot 37 of g_CurrentSettings
inline OsVersionInfo& g_OsVersionInfo = g_SettingsState.osVersionInfo;
inline auto& g_WorkFolder = g_SettingsState.workFolder;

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
// The normal-sewing pitch (0.001 mm) that LoadSewingConditionSettings
// gives the model `modelIndex` (the condition of the settings file, fitted
// to the model), without applying anything; 0 for no model.
int SewingConditionPitch(int modelIndex);
// Resets the globals of one open pattern; 0 also resets the switches that
// otherwise survive a close.
void ResetEditorGlobals(int partial);
// First step of the second start-up phase; `viewDocument` is the view's
// document.
void LoadMachineOutputSettings(CVRD42KDoc* viewDocument);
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
// The work file the online connection writes the edited pattern to before
// it sends it: "MIS_ONL_AWFNAME" with the instance number as three digits
// and ".VDT", in the work folder, so that two running copies never share
// it. Empty when the path does not fit a path buffer.
std::string OnlineWorkFilePath();
