// Storage of the pattern settings blocks and the names of the current
// block's members.
#include "app/pattern_header.h"
#include "platform/state_reset.h"

// The current block. The names below are references into it, not copies, so a write through a name
// changes the block, and assigning a whole block changes what every name reads.
PatternSettings g_PatternSettings{};
// The two layer blocks have storage of their own and none of the names below refer to them. Their
// settings show through those names only once they are put into g_PatternSettings.
PatternSettings g_Layer1PatternSettings{};
PatternSettings g_Layer2PatternSettings{};

// A reference to an array keeps its length, so sizeof gives 11 here and not the size of a pointer.
// The bound must match the member's declaration.
char (&g_SeriesName)[11] = g_PatternSettings.seriesName;
char (&g_ModelName)[64] = g_PatternSettings.modelName;
int32_t& g_MachineType = g_PatternSettings.machineType;
int32_t& g_Resolution = g_PatternSettings.resolution;
int32_t& g_SewingAreaX = g_PatternSettings.sewingAreaX;
int32_t& g_SewingAreaY = g_PatternSettings.sewingAreaY;
int32_t& g_CanvasWidth = g_PatternSettings.canvasWidth;
int32_t& g_CanvasHeight = g_PatternSettings.canvasHeight;
int32_t& g_ScrollPosX = g_PatternSettings.scrollPosX;
int32_t& g_ScrollPosY = g_PatternSettings.scrollPosY;
IntPoint& g_DataMaxPoint = g_PatternSettings.dataMaxPoint;
IntPoint& g_DataMinPoint = g_PatternSettings.dataMinPoint;
IntPoint& g_PatternOrigin = g_PatternSettings.patternOrigin;
uint8_t& g_ClampReverse = g_PatternSettings.clampReverse;
int32_t& g_MinSewPitch = g_PatternSettings.minSewPitch;
int32_t& g_MaxSewPitch = g_PatternSettings.maxSewPitch;
int32_t& g_MinFeedPitch = g_PatternSettings.minFeedPitch;
int32_t& g_MaxFeedPitch = g_PatternSettings.maxFeedPitch;
int32_t& g_MaxSewSpeed = g_PatternSettings.maxSewSpeed;
int32_t& g_PitchNormal = g_PatternSettings.pitchNormal;
uint8_t& g_FeedSpeedDefault = g_PatternSettings.feedSpeedDefault;
int32_t& g_PitchFeed = g_PatternSettings.pitchFeed;
int32_t& g_PitchZigzag = g_PatternSettings.pitchZigzag;
int32_t& g_WidthZigzag = g_PatternSettings.widthZigzag;
int32_t& g_PitchSatin = g_PatternSettings.pitchSatin;
int32_t& g_PitchTatami = g_PatternSettings.pitchTatami;
int32_t& g_GridPitch = g_PatternSettings.gridPitch;
int32_t& g_GridShown = g_PatternSettings.gridShown;
int32_t& g_GridSnap = g_PatternSettings.gridSnap;
int32_t& g_TotalStitchCount = g_PatternSettings.totalStitchCount;
CMachine*& g_DocCommandHead = g_PatternSettings.docCommandHead;
// Bound to the 32-bit member machineDataCode, so a write through this name stores a whole int32_t,
// not one byte.
int32_t& g_PatternKindByte = g_PatternSettings.machineDataCode;
char (&g_PatternComment)[257] = g_PatternSettings.comment;
char (&g_CreatedDate)[32] = g_PatternSettings.createdDate;
char (&g_CreatedBy)[257] = g_PatternSettings.createdBy;
char (&g_UpdatedDate)[32] = g_PatternSettings.updatedDate;
char (&g_UpdatedBy)[257] = g_PatternSettings.updatedBy;
int32_t (&g_EditArea)[4] = g_PatternSettings.editArea;
int32_t& g_PitchStaggered = g_PatternSettings.pitchStaggered;
int32_t& g_WidthStaggered = g_PatternSettings.widthStaggered;
int32_t& g_CornerRadius = g_PatternSettings.cornerRadius;
// The reference to which kind-15 values are added; its two limits below are filled by
// UpdateActiveTensionLimits.
int32_t& g_ActiveTensionBase = g_PatternSettings.activeTensionBase;
int32_t& g_ActiveTensionBaseMin = g_PatternSettings.activeTensionBaseMin;
int32_t& g_ActiveTensionBaseMax = g_PatternSettings.activeTensionBaseMax;
int32_t& g_ActiveTension2Base = g_PatternSettings.activeTension2Base;
// Filled by UpdateActiveTension2Limits from GetPresserHeightRange, which works on tension totals
// and does not touch the presser-height limits below.
int32_t& g_ActiveTension2BaseMin = g_PatternSettings.activeTension2BaseMin;
int32_t& g_ActiveTension2BaseMax = g_PatternSettings.activeTension2BaseMax;
int32_t& g_PresserHeightBase = g_PatternSettings.presserHeightBase;
int32_t& g_PresserHeightBaseMin = g_PatternSettings.presserHeightBaseMin;
int32_t& g_PresserHeightBaseMax = g_PatternSettings.presserHeightBaseMax;
int32_t& g_PitchHorizontalZigzag = g_PatternSettings.pitchHorizontalZigzag;

// Accepts just these three codes. SetNewPatternPrintFields stores 9, so a block it has filled
// passes.
bool HasPageSetup(const PatternSettings& s) {
  return s.paperSize == 8 || s.paperSize == 9 || s.paperSize == 12;
}

// Writes the print fields alone and leaves the rest of the block as it was, so it can be applied
// to a block that already holds pattern settings.
void SetNewPatternPrintFields(PatternSettings& s) {
  s.paperSize = 9;    // A4
  s.orientation = 2;  // landscape
  for (int32_t& m : s.margins) m = 10;
  for (uint32_t& f : s.printFlags) f = 1;
  s.sewingLineWidth = 2;
  s.shapeLineWidth = 1;
  s.gridPrinted = 1;
  s.gridPrintStyle = 0;
  s.gridPrintInterval = 100;
  s.gridPrintColour = 0;
}

namespace {
// Assigns fresh values in place, so the references above stay bound to the same storage. All three
// blocks go together, which keeps a layer's old settings from outliving the current ones. The
// print values of SetNewPatternPrintFields are not applied here.
const sq5::StateReset kPatternSettingsReset("app/pattern settings", sq5::kStateOrderApp, [] {
  g_PatternSettings = PatternSettings{};
  g_Layer1PatternSettings = PatternSettings{};
  g_Layer2PatternSettings = PatternSettings{};
});
}  // namespace
