// The point list of the keyboard coordinate window: one row per point of
// the current tool, built for the keyboard input kind (the tool's input
// points, or the points of the current element), shown ten rows at a
// time. The window (input/ui) shows what this model says; the model knows
// no widget.
#pragma once

#include <string>
#include <vector>

namespace sq5 {

// One row. Positions in mm in the document's frame, the active layer's
// offset included.
struct PosXY {
  enum State { kPlain = 0, kNewOrMoveSet = 15, kAnchor = 47, kToDelete = 63, kChosen = 79 };
  int state = kPlain;
  std::string mark;           // "*" next point, ">" point to insert, "" numbered row
  bool secondOrigin = false;  // the row's label shows "G"
  bool preset = false;        // a "*" row shows its stored position
  double x = 0, y = 0;
  std::string xText, yText;   // typed and not yet submitted
};

// What one of the ten page rows shows.
struct PageRow {
  bool inList = false;
  std::string box;  // the check box text: "*", ">" or the row number
  std::string x, y;
  bool label = false;  // the second-origin label "G"
};

inline constexpr int kPageRows = 10;

class KeyboardRowList {
 public:
  std::vector<PosXY> rows;
  int first = 0;      // list index shown in page row 1
  int current = -1;   // the tool's current point
  int checked = -1;   // the numbered row the user checked
  int newRow = -1;    // the ">" row of add mode
  int focused = -1;   // the row whose edit last had the focus
  int editState = 0;  // 0 idle, 1 add mode, 2 deleting, 3 a numbered row changed
  int edited = 0;     // a submitted row's text was changed by typing
  int dispatch = 0;   // 1 while the window itself hands a point to the view

  int size() const { return static_cast<int>(rows.size()); }
  // The empty list of the current kind (an input ends or starts).
  void Reset();
  // The list from the tool's current points; the page shows `index`
  // (-1: the page the kind's rule picks).
  void FillFromSelection(int index);
  // Rebuilt after the window changed the tool's input points itself; the
  // new "*" row takes the texts of `record`.
  void Rebuild(const PosXY& record);

  // Page row r (0..9) as shown in the current coordinate mode.
  PageRow Row(int r) const;
  // The position a row's typed texts stand for (mm, absolute): relative
  // mode adds the previous row, absolute mode the layer offset.
  void StoreTyped(int index, double x, double y);
  // The previous row's stored position (relative mode's base of row i).
  double BaseX(int index) const;
  double BaseY(int index) const;
  // Starts add mode after checked row b: false when it cannot.
  bool BeginAdd(int b);

 private:
  void Clear();
  void AddInputPointRows();
  void AddElementRows();
  // Kind 5 with a pick: the selected rows marked for deletion.
  void FillForDeletePoints();
  // Kinds 4 and 9 with a pick: the moving set and its anchor.
  void FillForMoveSet();
};

// The active layer's offset in mm (0 on layer 1).
double LayerOffsetMmX();
double LayerOffsetMmY();

}  // namespace sq5
