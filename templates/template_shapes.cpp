/*
 * Holds the fixed tables that tie a shape to its pattern number, dialog pages and field layout,
 * for button sewing and buttonholes. Each table is built once, on first use, from a compact list
 * of enabled shapes, and the lookups return pointers into it that stay valid for the rest of the
 * program. A shape row names a layout by index, and TemplateLayout turns that into the array of
 * field slots. Layouts of one kind share their slot numbering; a field that a layout lacks is
 * marked with kind 255 instead of being removed.
 */
#include "templates/template_shapes.h"

#include <array>
#include <initializer_list>

#include "templates/template_state.h"

namespace {

// ---- Button sewing ------------------------------------------------------------

struct YvkEnabled {
  // Series and shape together give the table row, 13 * series + shape; the other members are
  // copied into that row.
  int series, shape, layout, combo, page0, page1;
};
// For example, {1, 6, 4, 5, 1097, 1107} fills row 13 + 6 = 19 with layout 4, combo 5 and pages
// 1097 and 1107.
const YvkEnabled kYvkEnabled[] = {
    {0, 0, 0, 0, 1107, 1106},  {0, 1, 1, 1, 1088, 1104},  {0, 3, 1, 2, 1091, 1104},
    {0, 4, 1, 3, 1093, 1104},  {0, 6, 2, 4, 1096, 1105},  {1, 1, 3, 0, 1089, 1107},
    {1, 2, 3, 1, 1090, 1107},  {1, 3, 3, 2, 1092, 1107},  {1, 4, 3, 3, 1094, 1107},
    {1, 5, 3, 4, 1095, 1107},  {1, 6, 4, 5, 1097, 1107},  {1, 7, 3, 6, 1098, 1107},
    {1, 8, 3, 7, 1099, 1107},  {1, 9, 3, 8, 1100, 1107},  {1, 10, 5, 9, 1101, 1107},
    {1, 11, 5, 10, 1102, 1107}, {1, 12, 5, 11, 1103, 1107}};

// The rows are filled in two passes: defaults for all 26 series and shape pairs, then the enabled
// ones over them. The static table is built by the first call.
const std::array<TemplateShapeDef, kYvkPatterns>& YvkShapes() {
  static const std::array<TemplateShapeDef, kYvkPatterns> table = [] {
    std::array<TemplateShapeDef, kYvkPatterns> t{};
    for (int s = 0; s < 2; ++s)
      for (int k = 0; k < 13; ++k) {
        TemplateShapeDef& d = t[static_cast<size_t>(13 * s + k)];
        d.shape = static_cast<int16_t>(k);
        // In both series this equals the row index, so pattern 19 is row 19: series 1, shape 6.
        d.pattern = static_cast<int16_t>(s == 0 ? k : 13 + k);
        d.image = k;
        d.pages[0] = d.pages[1] = 1107;
      }
    // Pairs not listed, such as series 0 shape 2, keep page 1107 and are not enabled here.
    for (const YvkEnabled& e : kYvkEnabled) {
      TemplateShapeDef& d = t[static_cast<size_t>(13 * e.series + e.shape)];
      d.enabled = 1;
      d.layout = static_cast<int16_t>(e.layout);
      d.combo = e.combo;
      d.pages[0] = e.page0;
      d.pages[1] = e.page1;
    }
    return t;
  }();
  return table;
}

// Describes a field with an edit control. Its kind is 0; a caller that needs another kind changes
// it afterwards.
TemplateFieldDef Edit(int number, int slot, int editId, int page, int limit, int flags, int sw,
                      int label) {
  TemplateFieldDef f;
  f.number = static_cast<int16_t>(number);
  f.kind = 0;
  f.limit = static_cast<uint8_t>(limit);
  f.switchDependent = static_cast<uint8_t>(sw);
  f.slot = slot;
  f.page = page;
  f.flags = flags;
  f.editId = editId;
  f.label = label;
  return f;
}

// For a radio field `limit` holds the number of buttons, and radioIds keeps the ids in the order
// given. The lists used here have two or three ids, which radioIds must have room for.
TemplateFieldDef Radio(int number, int kind, int slot, int page, std::initializer_list<int> ids, int sw,
                       int label) {
  TemplateFieldDef f;
  f.number = static_cast<int16_t>(number);
  f.kind = static_cast<uint8_t>(kind);
  f.radio = 1;
  f.limit = static_cast<uint8_t>(ids.size());
  f.switchDependent = static_cast<uint8_t>(sw);
  f.slot = slot;
  f.page = page;
  int i = 0;
  for (int id : ids) f.radioIds[i++] = id;
  f.label = label;
  return f;
}

// A field with a slot but no control: page, control id and label are not set here.
TemplateFieldDef NoControl(int number, int kind, int slot, int flags) {
  TemplateFieldDef f;
  f.number = static_cast<int16_t>(number);
  f.kind = static_cast<uint8_t>(kind);
  f.limit = 5;
  f.slot = slot;
  f.flags = flags;
  return f;
}

constexpr int kDec = kFieldDecimal;
constexpr int kYvkLabel = 65471;       // slots 0..18 of layouts 1-5
constexpr int kYvkShankLabel = 65490;  // slots 1..5 of layout 0

using YvkLayout = std::array<TemplateFieldDef, kYvkSlots>;

// Builds the full set of slots that the layouts then thin out. The shank form uses parameters 11
// to 15 in slots 1 to 5, the other form 6 to 10, which matches the values BuildYvk reads for
// pattern 0 and for the rest.
YvkLayout YvkBase(bool shank) {
  YvkLayout l{};
  const int p0 = shank ? 1 : 0;
  // Slots 0 and 15 exist in both forms but move to page 1 for the shank.
  l[0] = Edit(5, 0, 745, p0, 5, 0, 0, kYvkLabel + 0);
  for (int i = 1; i <= 5; ++i)
    l[static_cast<size_t>(i)] = shank ? Edit(10 + i, i, 750 + i, 1, 10, kDec, 0, kYvkShankLabel + i - 1)
                                      : Edit(5 + i, i, 745 + i, 0, 10, kDec, 0, kYvkLabel + i);
  l[6] = Radio(16, 0, 6, 1, {757, 758}, 0, kYvkLabel + 6);
  // Slot i holds parameter 10 + i: slot 7 is parameter 17 and slot 14 is parameter 24. All eight
  // are marked as switch dependent.
  for (int i = 7; i <= 14; ++i)
    l[static_cast<size_t>(i)] = Edit(10 + i, i, 752 + i, 1, 10, kDec, 1, kYvkLabel + i);
  l[15] = Edit(27, 15, 773, p0, 10, 0, 0, kYvkLabel + 15);
  l[16] = Edit(28, 16, 774, 1, 10, 0, 1, kYvkLabel + 16);
  l[17] = NoControl(25, 3, 17, kFieldTension);
  l[18] = NoControl(26, 3, 18, kFieldTension);
  return l;
}

const std::array<YvkLayout, 6>& YvkLayouts() {
  static const std::array<YvkLayout, 6> layouts = [] {
    std::array<YvkLayout, 6> a{};
    a[0] = YvkBase(true);
    for (int i = 1; i <= 5; ++i) a[static_cast<size_t>(i)] = YvkBase(false);
    // Marking with 255 keeps the array positions, so a slot number means the same field in layouts
    // 1 to 5.
    auto absent = [&](int layout, std::initializer_list<int> slots) {
      for (int s : slots) a[static_cast<size_t>(layout)][static_cast<size_t>(s)].kind = 255;
    };
    auto range = [&](int layout, int from, int to) {
      for (int s = from; s <= to; ++s) a[static_cast<size_t>(layout)][static_cast<size_t>(s)].kind = 255;
    };
    // Layout 2 belongs to shape 6, whose two holes need no x spacing; slot 1 is parameter 6 and
    // slot 5 parameter 10.
    absent(2, {1, 5});
    // Layouts 3 to 5 serve series 1 and drop parameter 10 (slot 5), 16 (slot 6) and 17 to 24
    // (slots 7 to 14).
    range(3, 5, 14);
    absent(3, {16});
    absent(4, {1, 16});
    range(4, 5, 14);
    // Slot 2 is parameter 7, which BuildYvk does not use for patterns 23 to 25, the ones with this
    // layout.
    absent(5, {2, 16});
    range(5, 5, 14);
    return a;
  }();
  return layouts;
}

// ---- Buttonhole ---------------------------------------------------------------

struct KfnEnabled {
  // Here the row index and the pattern number differ: index 1 is pattern 2 and index 2 is pattern
  // 1. One must not be used for the other.
  int index, pattern, layout, combo, page0, page2;
};
const KfnEnabled kKfnEnabled[] = {
    {0, 0, 0, 0, 221, 1085},    {1, 2, 1, 1, 1056, 1085},   {2, 1, 2, 2, 1055, 1085},
    {3, 6, 3, 3, 1060, 1085},   {4, 8, 3, 4, 1062, 1085},   {7, 3, 4, 5, 1057, 1086},
    {8, 5, 5, 6, 1059, 1086},   {9, 4, 6, 7, 1058, 1086},   {10, 7, 7, 8, 1061, 1086},
    {21, 15, 8, 9, 1069, 1086}, {22, 17, 7, 10, 1071, 1086}, {23, 16, 9, 11, 1070, 1086},
    {24, 18, 10, 12, 1072, 1086}, {28, 10, 8, 13, 1064, 1086}, {29, 12, 7, 14, 1066, 1086},
    {30, 11, 9, 15, 1065, 1086}, {31, 13, 10, 16, 1067, 1086}, {32, 14, 10, 17, 1068, 1086},
    {35, 20, 0, 18, 1074, 1085}, {36, 22, 1, 19, 1076, 1085}, {37, 21, 2, 20, 1075, 1085},
    {38, 23, 3, 21, 1077, 1085}, {42, 25, 11, 22, 1079, 1085}, {43, 27, 12, 23, 1081, 1085},
    {44, 26, 13, 24, 1080, 1085}, {45, 28, 14, 25, 1082, 1085}};

const std::array<TemplateShapeDef, kKfnRows>& KfnShapes() {
  static const std::array<TemplateShapeDef, kKfnRows> table = [] {
    std::array<TemplateShapeDef, kKfnRows> t{};
    for (int i = 0; i < kKfnRows; ++i) {
      TemplateShapeDef& d = t[static_cast<size_t>(i)];
      // Index 49 gets shape -1 instead of its own number.
      d.shape = static_cast<int16_t>(i == 49 ? -1 : i);
      d.image = i;
    }
    for (const KfnEnabled& e : kKfnEnabled) {
      TemplateShapeDef& d = t[static_cast<size_t>(e.index)];
      d.pattern = static_cast<int16_t>(e.pattern);
      d.enabled = 1;
      d.layout = static_cast<int16_t>(e.layout);
      d.combo = e.combo;
      d.pages[0] = e.page0;
      // The second and fourth pages are the same for all enabled shapes; the first and third come
      // from the list.
      d.pages[1] = 1084;
      d.pages[2] = e.page2;
      d.pages[3] = 1087;
    }
    // These rows have a pattern and a first page but are not enabled. Their patterns 9, 19, 24 and
    // 29 are the ones without end codes in KfnEnds, so a caller that finds such a row must still
    // look at `enabled`.
    const int disabled[4][3] = {{11, 9, 1063}, {25, 19, 1073}, {39, 24, 1078}, {46, 29, 1083}};
    for (const auto& r : disabled) {
      TemplateShapeDef& d = t[static_cast<size_t>(r[0])];
      d.pattern = static_cast<int16_t>(r[1]);
      d.pages[0] = r[2];
    }
    return t;
  }();
  return table;
}

constexpr int kKfnLabel = 65410;  // slot n -> 65410 + n

using KfnLayout = std::array<TemplateFieldDef, kKfnSlots>;

// Builds the full buttonhole field set. A number is unique only together with its kind: slots 0
// and 22 both have number 2, with kinds 0 and 2.
KfnLayout KfnBase() {
  KfnLayout l{};
  // Each entry is parameter number, edit id and flags; its position is the slot. The number is
  // slot + 2 up to slot 17, but parameter 20 is left out, so slot 18 is parameter 21. Whole-number
  // fields get limit 5, decimal ones 10.
  const int page0[21][3] = {{2, 742, kDec}, {3, 743, kDec}, {4, 744, kDec}, {5, 745, kDec},
                            {6, 746, 0},    {7, 747, kDec}, {8, 748, kDec}, {9, 749, kDec},
                            {10, 750, kDec}, {11, 751, kDec}, {12, 752, kDec}, {13, 753, kDec},
                            {14, 754, kDec}, {15, 755, 0},  {16, 756, kDec}, {17, 759, kDec},
                            {18, 760, kDec}, {19, 761, 0},  {21, 763, kDec}, {22, 764, kDec},
                            {23, 765, kDec}};
  for (int i = 0; i < 21; ++i)
    l[static_cast<size_t>(i)] = Edit(page0[i][0], i, page0[i][1], 0, page0[i][2] ? 10 : 5, page0[i][2], 0,
                                     kKfnLabel + i);
  l[21] = Radio(1, 2, 21, 1, {739, 740}, 0, kKfnLabel + 21);
  l[22] = Radio(2, 2, 22, 1, {767, 770, 771}, 0, kKfnLabel + 22);
  l[23] = Edit(26, 23, 772, 1, 10, kDec, 0, kKfnLabel + 23);
  l[24] = Edit(27, 24, 773, 1, 5, 0, 1, kKfnLabel + 24);
  l[25] = Edit(28, 25, 774, 1, 10, kDec, 1, kKfnLabel + 25);
  // Slot i is parameter 3 + i, so these are 29 to 35; from slot 29 (parameter 32) they are switch
  // dependent.
  for (int i = 26; i <= 32; ++i)
    l[static_cast<size_t>(i)] = Edit(3 + i, i, 749 + i, 1, 10, kDec, i >= 29 ? 1 : 0, kKfnLabel + i);
  l[33] = Radio(38, 0, 33, 1, {785, 786}, 1, kKfnLabel + 33);
  l[34] = Edit(39, 34, 787, 1, 10, kDec, 1, kKfnLabel + 34);
  l[35] = Edit(40, 35, 788, 1, 10, kDec, 1, kKfnLabel + 35);
  const int page2[9][2] = {{52, 0}, {53, kDec}, {54, kDec}, {55, kDec}, {56, kDec},
                           {57, kDec}, {58, 0}, {59, kDec}, {60, kDec}};
  // Fills slots 36 to 44 with parameters 52 to 60 and edit ids 800 to 808.
  for (int i = 0; i < 9; ++i)
    l[static_cast<size_t>(36 + i)] = Edit(page2[i][0], 36 + i, 800 + i, 2, page2[i][1] ? 10 : 5, page2[i][1],
                                          0, kKfnLabel + 36 + i);
  l[45] = Radio(61, 0, 45, 3, {810, 811}, 0, kKfnLabel + 45);
  l[46] = Radio(62, 0, 46, 3, {813, 814}, 0, kKfnLabel + 46);
  l[47] = Radio(63, 0, 47, 3, {816, 817}, 0, kKfnLabel + 47);
  l[48] = Edit(13, 48, 831, 3, 10, kDec, 0, kKfnLabel + 48);
  // Number 13 is also in slot 11 with kind 0; kind 1 keeps the two apart.
  l[48].kind = 1;
  l[49] = Edit(37, 49, 783, 3, 10, 0, 0, kKfnLabel + 49);
  l[50] = Edit(64, 50, 818, 3, 10, 0, 0, kKfnLabel + 50);
  // Slots 51 to 58 take parameters 41 to 48 and edit ids 789 to 796.
  for (int i = 0; i < 8; ++i)
    l[static_cast<size_t>(51 + i)] = Edit(41 + i, 51 + i, 789 + i, 3, 5, kFieldTension, 0, kKfnLabel + 51 + i);
  l[59] = NoControl(1, 4, 59, kFieldTension);
  l[60] = NoControl(3, 4, 60, kFieldTension);
  return l;
}

const std::array<KfnLayout, 15>& KfnLayouts() {
  static const std::array<KfnLayout, 15> layouts = [] {
    std::array<KfnLayout, 15> a{};
    // Inclusive slot ranges that each layout lacks, indexed by layout. Layout 0 drops slots 10 to
    // 17, which are parameters 12 to 19. Layout 2, used for pattern 1, keeps slots 12 to 15, the
    // parameters 14 to 17 that BuildKfn needs for an eyelet end.
    const std::initializer_list<std::pair<int, int>> absent[15] = {
        {{10, 17}},           {{7, 7}, {10, 15}},          {{7, 7}, {10, 11}, {16, 17}},
        {{7, 7}, {10, 15}, {17, 17}}, {{6, 6}, {10, 15}},  {{6, 15}, {18, 18}},
        {{6, 11}, {18, 18}},  {{6, 15}},                   {{6, 6}, {10, 15}, {17, 17}},
        {{6, 11}, {17, 17}},  {{6, 15}, {17, 17}},         {{12, 17}},
        {{7, 9}, {12, 15}},   {{7, 9}, {16, 17}},          {{7, 9}, {12, 15}, {17, 17}}};
    for (int i = 0; i < 15; ++i) {
      // Every layout starts from its own full copy, so marking slots absent in one does not touch
      // the others.
      a[static_cast<size_t>(i)] = KfnBase();
      for (auto [from, to] : absent[i])
        for (int s = from; s <= to; ++s) a[static_cast<size_t>(i)][static_cast<size_t>(s)].kind = 255;
    }
    return a;
  }();
  return layouts;
}

}  // namespace

const TemplateShapeDef* YvkShapeRow(int row) {
  if (row < 0 || row >= kYvkPatterns) return nullptr;
  return &YvkShapes()[static_cast<size_t>(row)];
}

// The result points to the first of TemplateSlotCount(kind) fields. An unknown kind or a layout
// outside 0 to 5 or 0 to 14 gives null.
const TemplateFieldDef* TemplateLayout(int kind, int layout) {
  if (kind == kTemplateYvk && layout >= 0 && layout < 6) return YvkLayouts()[static_cast<size_t>(layout)].data();
  if (kind == kTemplateKfn && layout >= 0 && layout < 15) return KfnLayouts()[static_cast<size_t>(layout)].data();
  return nullptr;
}

int TemplateSlotCount(int kind) { return kind == kTemplateKfn ? kKfnSlots : kind == kTemplateYvk ? kYvkSlots : 0; }

const TemplateShapeDef* GetYvkShapeDef(int series, int shape, const TemplateFieldDef** layout) {
  // Cleared before the range check, so a failed lookup does not leave the caller an old layout
  // pointer. The other lookups do the same.
  if (layout != nullptr) *layout = nullptr;
  if (series < 0 || series > 1 || shape < 0 || shape > 12) return nullptr;
  // The checks above keep the row between 0 and 25, so the row pointer can be used without a null
  // test. Shapes that are not enabled are returned as well.
  const TemplateShapeDef* d = YvkShapeRow(13 * series + shape);
  if (layout != nullptr) *layout = TemplateLayout(kTemplateYvk, d->layout);
  return d;
}

const TemplateShapeDef* FindYvkShapeDefByPattern(int pattern, const TemplateFieldDef** layout) {
  if (layout != nullptr) *layout = nullptr;
  for (const TemplateShapeDef& d : YvkShapes())
    if (d.pattern == pattern) {
      if (layout != nullptr) *layout = TemplateLayout(kTemplateYvk, d.layout);
      return &d;
    }
  return nullptr;
}

const TemplateShapeDef* FindKfnShapeDefByIndex(int index, const TemplateFieldDef** layout) {
  if (layout != nullptr) *layout = nullptr;
  // The index is the table row, not the pattern number; use the search by pattern for the latter.
  if (index < 0 || index >= kKfnRows) return nullptr;
  const TemplateShapeDef* d = &KfnShapes()[static_cast<size_t>(index)];
  if (layout != nullptr) *layout = TemplateLayout(kTemplateKfn, d->layout);
  return d;
}

const TemplateShapeDef* FindKfnShapeDefByPattern(int pattern, const TemplateFieldDef** layout) {
  if (layout != nullptr) *layout = nullptr;
  // A negative number stands for no pattern and is refused before the search, so it cannot match a
  // row.
  if (pattern < 0) return nullptr;
  for (const TemplateShapeDef& d : KfnShapes())
    if (d.pattern == pattern) {
      if (layout != nullptr) *layout = TemplateLayout(kTemplateKfn, d.layout);
      return &d;
    }
  return nullptr;
}
