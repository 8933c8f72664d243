// Globals of the settings module and their start values.
#include "app/settings.h"

#include <cstring>

#include "app/current_setting_block.h"
#include "app/editor_globals.h"
#include "app/settings_hooks.h"

int g_OriginalModelIndex = 0;
int g_ViewWidth = 0;
int g_ViewHeight = 0;

int g_CutCopyPickPosition = 1;
int g_DxfSplineMode = 0;
int g_SplineCornerAngle = 160;
int g_SplineCornerAngleWork = 160;
int g_VdtJoinElements = 0;
IntPoint g_PltP1 = {-2000000, -2000000};
IntPoint g_PltP2 = {2000000, 2000000};
int g_PltCharWidth = 185;
int g_PltCharHeight = 269;
int g_PerforationOffsetMode = 0;
RealPoint g_PerforationOffset = {0.0, 0.0};
int g_NeedleDisplayEmphasis = 0;
int g_McnResetMode = 0;
int g_McnPrintFlags[kMcnPrintFlagCount];
int g_Active1Mode = 1;
int g_Active2Mode = 1;
ColourBand g_ColourBandAt[kColourBandCount];
ColourBand g_ColourBandNa[kColourBandCount];
uint32_t g_NeutralDisplayColour = 160u | 160u << 8 | 160u << 16;

char g_HdDataFolder[sq5::kPathBufferSize] = "";
char g_UxmRomFileName[kRomFileNameMax + 1] = "";
char g_UxmRomFileExt[kRomFileExtMax + 1] = "";
char g_QjRomFileName[kRomFileNameMax + 1] = "";
char g_QjRomFileExt[kRomFileExtMax + 1] = "";
int32_t& g_MediaDriveWork = g_CurrentSettings.mediaDriveWork;
char g_DeviceText[kDeviceTextSize] = "A:";
OsVersionInfo g_OsVersionInfo = {};

char g_WorkFolder[sq5::kPathBufferSize] = "";

SettingsHooks g_SettingsHooks;

void sq5::ResetOptionDefaults() {
  g_CutCopyPickPosition = 1;
  g_DxfSplineMode = 0;
  g_SplineCornerAngle = 160;
  g_VdtJoinElements = 0;
  g_PltP1 = {-2000000, -2000000};
  g_PltP2 = {2000000, 2000000};
  g_PltCharWidth = 185;
  g_PltCharHeight = 269;
  g_PerforationOffsetMode = 0;
  g_PerforationOffset = {0.0, 0.0};
}

void ResetSettingsGlobals() {
  g_OriginalModelIndex = g_ViewWidth = g_ViewHeight = 0;
  sq5::ResetOptionDefaults();
  g_SplineCornerAngleWork = 160;
  g_NeedleDisplayEmphasis = g_McnResetMode = 0;
  for (int i = 0; i < kMcnPrintFlagCount; ++i) {
    g_McnPrintFlags[i] = i < kMcnKindFlagCount ? 1 : 0;
  }
  g_Active1Mode = g_Active2Mode = 1;
  for (int i = 0; i < kColourBandCount; ++i) {
    const ColourBandDefault& d = g_ColourBandDefaults[i];
    const uint32_t colour = static_cast<uint32_t>(d.red) |
                            static_cast<uint32_t>(d.green) << 8 |
                            static_cast<uint32_t>(d.blue) << 16;
    g_ColourBandAt[i] = {d.atFrom, d.atTo, colour};
    g_ColourBandNa[i] = {d.naFrom, d.naTo, colour};
  }
  g_NeutralDisplayColour = 160u | 160u << 8 | 160u << 16;
  g_HdDataFolder[0] = '\0';
  g_UxmRomFileName[0] = g_UxmRomFileExt[0] = '\0';
  g_QjRomFileName[0] = g_QjRomFileExt[0] = '\0';
  g_MediaDriveWork = 0;
  std::strcpy(g_DeviceText, "A:");
  std::memset(&g_OsVersionInfo, 0, sizeof g_OsVersionInfo);
  g_WorkFolder[0] = '\0';

  ResetUndoState();
  g_UndoAvailable = g_RedoAvailable = 0;
  g_ActiveLayer = 1;
  g_Layer1Doc = g_EditDoc = nullptr;
  g_Layer2Doc = nullptr;
  g_Layer2Offset = {0, 0};
  g_Layer2OffsetMm[0] = g_Layer2OffsetMm[1] = 0.0;
  g_Layer2InUse = 0;
  g_ShowBothLayers = 0;
  g_ShowRelationPoints = g_SaveLayerRelations = 1;
  g_Layer2FilePath[0] = '\0';
  g_LayerOffsetRemoved = 0;
  g_Zoom = 0.0;
  g_PltErrorLogPath[0] = '\0';
}

namespace {
// The tables above start with their defaults rather than zeros.
const bool g_settingsGlobalsReady = (ResetSettingsGlobals(), true);
}  // namespace
