// Globals of the settings module and their start values.
#include "app/settings.h"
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
int g_MediaDriveWork = 0;
char g_DeviceText[kDeviceTextSize] = "A:";
OsVersionInfo g_OsVersionInfo = {};

char g_WorkFolder[sq5::kPathBufferSize] = "";

SettingsHooks g_SettingsHooks;
