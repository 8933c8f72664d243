// Globals of the settings module and their start values.
#include "app/settings.h"

#include <cstring>

#include "app/current_setting_block.h"
#include "app/editor_globals.h"
#include "platform/state_reset.h"

// Fills what the in-class initialisers can't express: flags from index kMcnKindFlagCount onwards
// start at 0, and both band tables share the colour of their row.
SettingsState::SettingsState() {
  for (int i = 0; i < kMcnPrintFlagCount; ++i) {
    mcnPrintFlags[i] = i < kMcnKindFlagCount ? 1 : 0;
  }
  for (int i = 0; i < kColourBandCount; ++i) {
    const ColourBandDefault& d = g_ColourBandDefaults[i];
    // Red takes the lowest byte, so 176, 0, 224 packs to 0xE000B0.
    const uint32_t colour = static_cast<uint32_t>(d.red) |
                            static_cast<uint32_t>(d.green) << 8 |
                            static_cast<uint32_t>(d.blue) << 16;
    colourBandAt[i] = {d.atFrom, d.atTo, colour};
    colourBandNa[i] = {d.naFrom, d.naTo, colour};
  }
}

SettingsState g_SettingsState;
int32_t& g_MediaDriveWork = g_CurrentSettings.mediaDriveWork;

void sq5::ResetOptionDefaults() {
  // A newly built state supplies the values, so each default stays written in one place only.
  const SettingsState fresh;
  g_CutCopyPickPosition = fresh.cutCopyPickPosition;
  g_DxfSplineMode = fresh.dxfSplineMode;
  g_SplineCornerAngle = fresh.splineCornerAngle;
  g_VdtJoinElements = fresh.vdtJoinElements;
  g_PltP1 = fresh.pltP1;
  g_PltP2 = fresh.pltP2;
  g_PltCharWidth = fresh.pltCharWidth;
  g_PltCharHeight = fresh.pltCharHeight;
  g_PerforationOffsetMode = fresh.perforationOffsetMode;
  g_PerforationOffset = fresh.perforationOffset;
}

void ResetSettingsGlobals() {
  // Assigning in place keeps the g_ references valid, since they are bound to this object's
  // members.
  g_SettingsState = SettingsState{};
  // This slot lies in g_CurrentSettings, so the assignment above doesn't reach it.
  g_MediaDriveWork = 0;
  ResetUndoState();
  g_EditorState = EditorState{};
}

namespace {
const sq5::StateReset kSettingsReset("app/settings", sq5::kStateOrderApp, [] { ResetSettingsGlobals(); });
}  // namespace
