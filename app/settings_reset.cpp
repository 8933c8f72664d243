// Resetting the globals of one open pattern.
#include <cstring>

#include "app/current_setting_block.h"
#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/notifications.h"
#include "app/settings.h"
#include "app/settings_hooks.h"
#include "app/settings_profile.h"
#include "platform/profile_file.h"

namespace {

// "A:" for [FD] FD_DRIVE 0, "B:" for 1 ...; a value outside the 26 letters
// is taken as drive A.
void FloppyDeviceText(const sq5::ProfileDocument& profile,
                      char (&text)[kDeviceTextSize]) {
  // A missing key reads as 0 and gives "A:"; 2 gives "C:", while 26 or -1 falls back to "A:". The
  // three stores need kDeviceTextSize to be at least 3.
  int drive = profile.GetInt("FD", "FD_DRIVE", 0);
  if (drive < 0 || drive > 25) drive = 0;
  text[0] = static_cast<char>('A' + drive);
  text[1] = ':';
  text[2] = '\0';
}

// Texts are emptied by their first byte alone; what follows the terminator stays in the buffer.
// Numbers go to 0 except the feed speed, the grid pitch and the machine data code, which start at
// 50, 10 and 10.
void ResetPatternSettings() {
  PatternSettings& s = g_PatternSettings;
  s.seriesName[0] = s.modelName[0] = '\0';
  s.comment[0] = '\0';
  s.createdDate[0] = s.createdBy[0] = '\0';
  s.updatedDate[0] = s.updatedBy[0] = '\0';
  s.machineType = s.resolution = 0;
  s.sewingAreaX = s.sewingAreaY = 0;
  s.minSewPitch = s.maxSewPitch = s.minFeedPitch = s.maxFeedPitch = 0;
  s.maxSewSpeed = 0;
  s.pitchNormal = s.pitchFeed = s.pitchZigzag = s.widthZigzag = 0;
  s.pitchSatin = s.pitchTatami = s.pitchHorizontalZigzag = 0;
  for (int32_t& v : s.editArea) v = 0;
  s.pitchStaggered = s.widthStaggered = s.cornerRadius = 0;
  s.totalStitchCount = 0;
  s.activeTensionBase = s.activeTensionBaseMin = s.activeTensionBaseMax = 0;
  s.activeTension2Base = s.activeTension2BaseMin = 0;
  s.activeTension2BaseMax = 0;
  s.clampReverse = 0;
  s.feedSpeedDefault = 50;
  s.gridPitch = 10;
  s.docCommandHead = nullptr;
  s.machineDataCode = 10;
  SetNewPatternPrintFields(s);
}

// Element 0 holds the band whose keys carry number 1. The two tables differ in their keys and
// default limits but share the default colours.
void ReadColourBands(const sq5::ProfileDocument& profile, bool na,
                     ColourBand (&bands)[kColourBandCount]) {
  for (int i = 0; i < kColourBandCount; ++i) {
    const ColourBandDefault& d = g_ColourBandDefaults[i];
    const int band = i + 1;
    const auto read = [&](const char* suffix, int fallback) {
      return profile.GetInt("IROWAKE", ColourBandKey(na, band, suffix),
                            fallback);
    };
    bands[i].from = read("_F", na ? d.naFrom : d.atFrom);
    bands[i].to = read("_T", na ? d.naTo : d.atTo);
    // Masking to eight bits keeps a component out of its neighbours' bytes: 256 becomes 0 and -1
    // becomes 255.
    const uint32_t red = static_cast<uint32_t>(read("_RCOL", d.red)) & 0xFF;
    const uint32_t green = static_cast<uint32_t>(read("_GCOL", d.green)) & 0xFF;
    const uint32_t blue = static_cast<uint32_t>(read("_BCOL", d.blue)) & 0xFF;
    // Red sits in the lowest byte, so red 1, green 2, blue 3 give 0x030201.
    bands[i].colour = red | green << 8 | blue << 16;
  }
}

}  // namespace

// The settings file is loaded once, so the device text, the colour bands and the two modes come
// from the same reading. The editing state is reset and announced first; the second notice waits
// until the globals below hold their new values. A non-zero `partial` spares only the two grid
// flags here and is otherwise passed on.
void ResetEditorGlobals(int partial) {
  const sq5::ProfileDocument profile =
      sq5::ProfileFile(GetProfileName()).Load();
  sq5::Provided<sq5::EditingStateResetProvider>().ResetEditingState(partial);
  sq5::Publish(sq5::Notice::StateReset, sq5::kEditingStateReset, partial);
  if (partial == 0) {
    g_GridShown = 0;
    g_GridSnap = 0;
  }
  // The transform settings and the delete mode start afresh with every
  // pattern: the delete dialog offers deletion at absolute positions.
  g_ScaleMode = 1;
  g_ScaleX = g_ScaleY = 100.0;
  g_ScaleReference = g_RotateReference = 1;
  g_RotateAngle = 0.0;
  g_MoveMode = 1;
  g_DeleteKeepAbsolute = 1;
  FloppyDeviceText(profile, g_DeviceText);
  ResetPatternSettings();
  g_Zoom = 0.0;
  ReadColourBands(profile, false, g_ColourBandAt);
  ReadColourBands(profile, true, g_ColourBandNa);
  g_NeutralDisplayColour = 160u | 160u << 8 | 160u << 16;
  // The offset of layer 2 is kept when another layer is active or when the preview is shown.
  if (g_ActiveLayer == 2 && !sq5::Provided<sq5::LayerViewStateProvider>().PreviewShown()) {
    g_Layer2Offset = {0, 0};
    g_Layer2OffsetMm[0] = g_Layer2OffsetMm[1] = 0.0;
  }
  // The stored value is inverted: 1 in the file gives mode 0, and anything else, including a
  // missing key, gives mode 1. The same holds for the second mode.
  g_Active1Mode = profile.GetInt("NUI_DLG", "ACTIVE1_MODE", 0) == 1 ? 0 : 1;
  g_Active2Mode = profile.GetInt("NUI_DLG", "ACTIVE2_MODE", 0) == 1 ? 0 : 1;
  sq5::Publish(sq5::Notice::StateReset, sq5::kEditorGlobalsReset, partial);
}

// Loads the file on each call, so a changed FD_DRIVE shows without a reset of the editor globals.
void GetFloppyDeviceText(char (&text)[kDeviceTextSize]) {
  FloppyDeviceText(sq5::ProfileFile(GetProfileName()).Load(), text);
}
