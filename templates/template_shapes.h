// The shape tables and page layouts of the two template models: which
// shapes are offered, their pattern numbers, combo positions and pages,
// and where each field of a template page sits and what it edits.
#pragma once

#include <cstdint>

struct TemplateFieldDef {
  int16_t number = 0;
  uint8_t kind = 255;  // 0 sewing, 1 machine, 2 special, 3/4 without control, 255 absent
  uint8_t radio = 0;   // 1 a radio group
  uint8_t limit = 0;   // text limit, or number of buttons
  uint8_t switchDependent = 0;
  int slot = 0;
  int page = -1;
  int flags = 0;  // bit 24 decimal, bit 0 active tension
  int editId = 0;
  int radioIds[5] = {};
  int label = 0;  // text id of the label ("dialogs"), 0 none
};

inline constexpr int kFieldDecimal = 1 << 24;
inline constexpr int kFieldTension = 1;

struct TemplateShapeDef {
  int16_t shape = 0;
  int16_t pattern = -1;
  int16_t enabled = 0;
  int16_t layout = -1;
  int combo = -1;
  int image = 0;
  int pages[4] = {};
};

inline constexpr int kYvkSlots = 19;
inline constexpr int kKfnSlots = 61;
inline constexpr int kYvkPatterns = 26;
inline constexpr int kKfnRows = 50;

// Button sewing: series 0/1, shape 0..12; null outside.
const TemplateShapeDef* GetYvkShapeDef(int series, int shape, const TemplateFieldDef** layout);
const TemplateShapeDef* FindYvkShapeDefByPattern(int pattern, const TemplateFieldDef** layout);
const TemplateShapeDef* YvkShapeRow(int row);  // 0..25
// Buttonhole: shape index 0..49.
const TemplateShapeDef* FindKfnShapeDefByIndex(int index, const TemplateFieldDef** layout);
const TemplateShapeDef* FindKfnShapeDefByPattern(int pattern, const TemplateFieldDef** layout);
const TemplateFieldDef* TemplateLayout(int kind, int layout);
int TemplateSlotCount(int kind);

// Text ids of the radio buttons (off, on; single, normal double, cross).
inline constexpr int kTextRadioOff = 65496;
inline constexpr int kTextRadioOn = 65497;
inline constexpr int kTextSingle = 65498;
inline constexpr int kTextNormalDouble = 65499;
inline constexpr int kTextCrossDouble = 65500;
