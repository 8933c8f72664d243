// The pattern header stored at the front of every pattern document, and the
// settings block that holds the same values while the pattern is edited.
//
// Texts are raw CP932 bytes, zero-terminated within their field when the
// program wrote them (older files may fill a name field completely).
// Positions are machine units; pitches, widths, the sewing area and the edit
// area are 0.001 mm.
#pragma once

#include <cstdint>

#include "kernel/kernel_types.h"

class CMachine;

struct PatternHeader {
  char seriesName[11];            // machine series of the model
  char modelName[64];             // machine model name
  int32_t machineType;            // selects the machine-data format
  int32_t resolution;             // 0.001 mm per machine unit
  int32_t sewingAreaX;            // sewing-area size, 0.001 mm
  int32_t sewingAreaY;
  int32_t canvasWidth;            // drawing canvas, view units
  int32_t canvasHeight;
  int32_t scrollPosX;
  int32_t scrollPosY;
  IntPoint dataMaxPoint;          // upper corner of the data extents
  IntPoint dataMinPoint;          // lower corner of the data extents
  IntPoint patternOrigin;
  uint8_t clampReverse;           // 1 when the pattern uses clamp reverse
  int32_t minSewPitch;
  int32_t maxSewPitch;
  int32_t minFeedPitch;
  int32_t maxFeedPitch;
  int32_t maxSewSpeed;
  int32_t pitchNormal;
  uint8_t feedSpeedDefault;       // feed speed code
  int32_t pitchFeed;
  int32_t pitchZigzag;
  int32_t widthZigzag;
  int32_t pitchSatin;
  int32_t pitchTatami;
  int32_t spare;                  // copied and stored, read by nothing
  int32_t offsetDistance;         // first value shown by the offset dialogs
  int32_t offsetValue2;           // stored and copied only
  int32_t gridPitch;
  int32_t gridShown;
  int32_t gridSnap;
  int32_t totalStitchCount;
  CMachine* docCommandHead;       // head of the pattern-level command chain
  int32_t machineDataCode;        // 10 after a reset or a resolution change
  char comment[257];
  char createdDate[32];           // "%Y/%m/%d %H:%M:%S"
  char createdBy[257];
  char updatedDate[32];
  char updatedBy[257];
  int16_t paperSize;              // 9 A4, 12 B4, 8 A3
  int16_t orientation;            // 1 portrait, 2 landscape
  int32_t margins[4];             // left, top, right, bottom, mm
  uint32_t printFlags[5];         // axes, edit size, needle points, colour mode, management info
  int32_t sewingLineWidth;        // list position in the print dialog, from 1
  int32_t shapeLineWidth;
  int32_t editArea[4];            // left (upper-left x), top, right, bottom
  int32_t pitchStaggered;
  int32_t widthStaggered;
  int32_t cornerRadius;
  char bitmapFile[513];           // companion background bitmap, empty when none
  IntPoint bitmapPosition;
  char templateFile[513];         // companion template data, empty when none
  int32_t activeTensionBase;
  int32_t activeTensionBaseMin;
  int32_t activeTensionBaseMax;
  int32_t presserHeightBase;
  int32_t presserHeightBaseMin;
  int32_t presserHeightBaseMax;
  uint32_t gridPrinted;
  int32_t gridPrintStyle;         // 0 crosses, 1 lattice
  int32_t gridPrintInterval;      // 0.1 mm
  int32_t gridPrintColour;        // RGB value
  int32_t pitchHorizontalZigzag;
  char layerFile[513];            // pattern linked as the second layer
  IntPoint layerOffset;           // offset of the second layer when linked
};

// The same fields in the same order, with the three active-tension-2 values
// (never stored in a document) after the active-tension range.
struct PatternSettings {
  char seriesName[11];
  char modelName[64];
  int32_t machineType;
  int32_t resolution;
  int32_t sewingAreaX;
  int32_t sewingAreaY;
  int32_t canvasWidth;
  int32_t canvasHeight;
  int32_t scrollPosX;
  int32_t scrollPosY;
  IntPoint dataMaxPoint;
  IntPoint dataMinPoint;
  IntPoint patternOrigin;
  uint8_t clampReverse;
  int32_t minSewPitch;
  int32_t maxSewPitch;
  int32_t minFeedPitch;
  int32_t maxFeedPitch;
  int32_t maxSewSpeed;
  int32_t pitchNormal;
  uint8_t feedSpeedDefault;
  int32_t pitchFeed;
  int32_t pitchZigzag;
  int32_t widthZigzag;
  int32_t pitchSatin;
  int32_t pitchTatami;
  int32_t spare;
  int32_t offsetDistance;
  int32_t offsetValue2;
  int32_t gridPitch;
  int32_t gridShown;
  int32_t gridSnap;
  int32_t totalStitchCount;
  CMachine* docCommandHead;
  int32_t machineDataCode;
  char comment[257];
  char createdDate[32];
  char createdBy[257];
  char updatedDate[32];
  char updatedBy[257];
  int16_t paperSize;
  int16_t orientation;
  int32_t margins[4];
  uint32_t printFlags[5];
  int32_t sewingLineWidth;
  int32_t shapeLineWidth;
  int32_t editArea[4];
  int32_t pitchStaggered;
  int32_t widthStaggered;
  int32_t cornerRadius;
  char bitmapFile[513];
  IntPoint bitmapPosition;
  char templateFile[513];
  int32_t activeTensionBase;
  int32_t activeTensionBaseMin;
  int32_t activeTensionBaseMax;
  int32_t activeTension2Base;     // not stored in documents
  int32_t activeTension2BaseMin;  // not stored in documents
  int32_t activeTension2BaseMax;  // not stored in documents
  int32_t presserHeightBase;
  int32_t presserHeightBaseMin;
  int32_t presserHeightBaseMax;
  uint32_t gridPrinted;
  int32_t gridPrintStyle;
  int32_t gridPrintInterval;
  int32_t gridPrintColour;
  int32_t pitchHorizontalZigzag;
  char layerFile[513];
  IntPoint layerOffset;
};

// The current pattern's settings block and the saved block of each layer.
// Whether the pattern's page was ever set up: the page set-up writes a
// paper size of 8 (A3), 9 (A4) or 12 (B4); a pattern made by an import, a
// conversion or a machine-data read holds 0 there and 0 in every other
// print field.
bool HasPageSetup(const PatternSettings& s);
// The print fields of a new pattern: A4 landscape, margins of 10 mm, every
// print flag on, sewing lines 2 and shape lines 1 wide, the grid printed
// as crosses every 10 mm in black.
void SetNewPatternPrintFields(PatternSettings& s);

// All start zero-filled.
extern PatternSettings g_PatternSettings;
extern PatternSettings g_Layer1PatternSettings;
extern PatternSettings g_Layer2PatternSettings;

// The members of the current block under the names the editing code uses.
extern char (&g_SeriesName)[11];
extern char (&g_ModelName)[64];
extern int32_t& g_MachineType;
extern int32_t& g_Resolution;
extern int32_t& g_SewingAreaX;
extern int32_t& g_SewingAreaY;
extern int32_t& g_CanvasWidth;
extern int32_t& g_CanvasHeight;
extern int32_t& g_ScrollPosX;
extern int32_t& g_ScrollPosY;
extern IntPoint& g_DataMaxPoint;
extern IntPoint& g_DataMinPoint;
extern IntPoint& g_PatternOrigin;
extern uint8_t& g_ClampReverse;
extern int32_t& g_MinSewPitch;
extern int32_t& g_MaxSewPitch;
extern int32_t& g_MinFeedPitch;
extern int32_t& g_MaxFeedPitch;
extern int32_t& g_MaxSewSpeed;
extern int32_t& g_PitchNormal;
extern uint8_t& g_FeedSpeedDefault;
extern int32_t& g_PitchFeed;
extern int32_t& g_PitchZigzag;
extern int32_t& g_WidthZigzag;
extern int32_t& g_PitchSatin;
extern int32_t& g_PitchTatami;
extern int32_t& g_GridPitch;
extern int32_t& g_GridShown;
extern int32_t& g_GridSnap;
extern int32_t& g_TotalStitchCount;
extern CMachine*& g_DocCommandHead;
extern int32_t& g_PatternKindByte;  // kind byte of the machine-data header line
extern char (&g_PatternComment)[257];
extern char (&g_CreatedDate)[32];
extern char (&g_CreatedBy)[257];
extern char (&g_UpdatedDate)[32];
extern char (&g_UpdatedBy)[257];
extern int32_t (&g_EditArea)[4];
extern int32_t& g_PitchStaggered;
extern int32_t& g_WidthStaggered;
extern int32_t& g_CornerRadius;
extern int32_t& g_ActiveTensionBase;
extern int32_t& g_ActiveTensionBaseMin;
extern int32_t& g_ActiveTensionBaseMax;
extern int32_t& g_ActiveTension2Base;
extern int32_t& g_ActiveTension2BaseMin;
extern int32_t& g_ActiveTension2BaseMax;
extern int32_t& g_PresserHeightBase;
extern int32_t& g_PresserHeightBaseMin;
extern int32_t& g_PresserHeightBaseMax;
extern int32_t& g_PitchHorizontalZigzag;
