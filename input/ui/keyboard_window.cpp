// The keyboard coordinate window built and placed, and a page of its rows
// shown with the controls enabled, checked and writable as the tool's
// keyboard kind says.
#include "input/ui/keyboard_window.h"

#include <QAbstractScrollArea>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/current_setting_block.h"
#include "app/document.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "app/startup.h"
#include "dialogs/ui/keyboard_controls.h"
#include "editing/editing_state.h"
#include "input/keyboard_input.h"
#include "platform/message_box.h"
#include "view/command_router.h"
#include "view/identical_points.h"
#include "view/input_dispatch.h"
#include "view/input_status.h"
#include "view/tool_host.h"
#include "view/tool.h"
#include "view/tool_table.h"
#include "view/tool_ids.h"
#include "view/view_globals.h"
#include "view/zoom.h"
#include "platform/ui/window_place.h"

using namespace sq5;

namespace {

// In the order shown from left to right; the constructor pairs each entry with the glyph of the
// same index.
constexpr int kPagingControls[] = {kPageFirst, kPageBack10, kPageBack1, kPageOn1, kPageOn10,
                                   kPageLast};

// Half the side of the square kept in sight around a point entered: its
// mark and a little room to see where the next one goes.
constexpr int kPointRoom = 12;

// Where on the screen a data point of the view is drawn.
QPoint OnScreen(QWidget* surface, IntPoint p) {
  int px = 0, py = 0;
  ModelToDevice(p.x, p.y, &px, &py);
  return surface->mapToGlobal(QPoint(px, py));
}

// The drawing surface of the view the window belongs to.
QWidget* Surface(QWidget* view) {
  // A scroll area draws in its viewport, so mapping from the area itself would be off by its
  // frame.
  auto* area = qobject_cast<QAbstractScrollArea*>(view);
  return area != nullptr ? area->viewport() : view;
}

}  // namespace

// The rectangles are in screen coordinates, as the placement of a top-level window needs them.
// Without a parent view the list is empty.
std::vector<QRect> CKeybord_DLG::PointsInSight(bool withPattern) const {
  std::vector<QRect> rects;
  QWidget* view = parentWidget();
  if (view == nullptr) return rects;
  QWidget* surface = Surface(view);
  // Entered points start at slot 1, so the highest usable index is the table size less one, and
  // the count is held to it.
  const int count = std::min<int>(g_InputPointCount, static_cast<int>(g_InputPoints.size()) - 1);
  for (int i = 1; i <= count; ++i) {
    const QPoint at = OnScreen(surface, g_InputPoints[static_cast<size_t>(i)]);
    // The point lies in the middle pixel: 12 on either side plus itself make a square of 25.
    rects.emplace_back(at - QPoint(kPointRoom, kPointRoom), QSize(2 * kPointRoom + 1, 2 * kPointRoom + 1));
  }
  const CVRD42KDoc* doc = GetEditDoc();
  IntPoint upper{}, lower{};
  // A result of 0 means that the bounds were filled in. The corners are normalized because the
  // direction of the y axis on the screen may swap top and bottom.
  if (withPattern && doc != nullptr && doc->GetDataBounds(0, &upper, &lower) == 0)
    rects.push_back(QRect(OnScreen(surface, {lower.x, upper.y}), OnScreen(surface, {upper.x, lower.y}))
                        .normalized()
                        .adjusted(-kPointRoom, -kPointRoom, kPointRoom, kPointRoom));
  return rects;
}

// g_EditArea holds two corners as x, y, x, y, which are divided by the resolution to get model
// units: 1004 at a resolution of 10 becomes 100. A resolution that is not positive counts as 1,
// which avoids a division by zero.
QRect CKeybord_DLG::EditAreaOnScreen() const {
  QWidget* view = parentWidget();
  if (view == nullptr) return {};
  QWidget* surface = Surface(view);
  const double r = g_Resolution > 0 ? g_Resolution : 1;
  const auto at = [&](int x, int y) {
    return OnScreen(surface, {static_cast<int32_t>(std::lround(g_EditArea[x] / r)),
                              static_cast<int32_t>(std::lround(g_EditArea[y] / r))});
  };
  return QRect(at(0, 1), at(2, 3)).normalized();
}

bool CKeybord_DLG::IsMark(const std::string& box) { return box == "*" || box == ">"; }

// Tool state, subtool and keyboard kind must all agree before the picked shape is looked at, and
// having no picked shape gives false.
bool CKeybord_DLG::IsCircleShapePointEdit() {
  const int kind = GetKeyboardInputKind();
  if (g_ToolState != kStateShape ||
      (g_SubTool != kSubAddShapePoint && g_SubTool != kSubDeleteShapePoint))
    return false;
  if (kind != kKindAddPoints && kind != kKindDeletePoints) return false;
  return g_PickedShape != nullptr && g_PickedShape->kind == 2;
}

// The cast gives null both when no window is registered and when the registered object is of
// another class.
CKeybord_DLG* KeyboardWindow() { return qobject_cast<CKeybord_DLG*>(g_KeyboardWindow); }

CKeybord_DLG::CKeybord_DLG(QWidget* view) : FormDialog(view, "CKeybord_DLG", 31700, 8002) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  const auto button = [this](int control, const QString& text) {
    auto* b = new QPushButton(text, this);
    Name(b, control);
    b->setAutoDefault(false);
    return b;
  };
  auto* top = new QHBoxLayout;
  layout->addLayout(top);
  modes_ = new QButtonGroup(this);
  for (auto [control, text] : {std::pair{kAbsolute, 1}, std::pair{kRelative, 2}}) {
    QRadioButton* radio = NewRadio(control, text, modes_);
    connect(radio, &QRadioButton::clicked, this, &CKeybord_DLG::OnMode);
    top->addWidget(radio);
  }
  CheckIndex(modes_, g_KeyboardCoordMode == 1 ? 1 : 0);
  QPushButton* esc = button(kEsc, Text(3));
  connect(esc, &QPushButton::clicked, this, &CKeybord_DLG::OnEsc);
  top->addWidget(esc);
  QPushButton* back = button(kBackSp, Text(4));
  connect(back, &QPushButton::clicked, this, &CKeybord_DLG::OnBackSp);
  top->addWidget(back);
  auto* edits = new QHBoxLayout;
  layout->addLayout(edits);
  add_ = button(kAdd, Text(5));
  add_->setCheckable(true);
  connect(add_, &QPushButton::clicked, this, &CKeybord_DLG::OnAddClicked);
  edits->addWidget(add_);
  delete_ = button(kDelete, Text(6));
  delete_->setCheckable(true);
  connect(delete_, &QPushButton::clicked, this, &CKeybord_DLG::OnDeleteClicked);
  edits->addWidget(delete_);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  grid->addWidget(NewLabel(7), 0, 1);
  grid->addWidget(NewLabel(8), 0, 2);
  grid->addWidget(NewLabel(9), 0, 3);
  for (int r = 0; r < kPageRows; ++r) {
    labels_[r] = new QLabel(this);
    Name(labels_[r], kFirstLabel + r);
    labels_[r]->setAlignment(Qt::AlignCenter);
    labels_[r]->hide();
    grid->addWidget(labels_[r], r + 1, 0);
    // Each row uses three consecutive control ids, for the box, X and Y: row 2 has 843, 844 and
    // 845. Code that finds controls by id depends on this spacing.
    boxes_[r] = button(kFirstRowBox + 3 * r, QString());
    boxes_[r]->setCheckable(true);
    // Rows start disabled; UpdateRowControls enables those that have a list entry.
    boxes_[r]->setEnabled(false);
    connect(boxes_[r], &QPushButton::clicked, this, [this, r] { OnRowBox(r); });
    grid->addWidget(boxes_[r], r + 1, 1);
    boxes_[r]->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    for (int side = 0; side < 2; ++side) {
      auto* edit = new QLineEdit(this);
      // As wide as a coordinate in mm needs: the window stays small, so that
      // it finds a place beside the points being typed.
      edit->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("-00000.000")) + 16);
      Name(edit, kFirstRowBox + 3 * r + 1 + side);
      edit->setAlignment(Qt::AlignRight);
      edit->setEnabled(false);
      edit->installEventFilter(this);
      (side == 0 ? xs_ : ys_)[r] = edit;
      grid->addWidget(edit, r + 1, 2 + side);
    }
  }
  auto* paging = new QHBoxLayout;
  layout->addLayout(paging);
  const char* const glyphs[] = {"|<", "<<", "<", ">", ">>", ">|"};
  for (int i = 0; i < 6; ++i) {
    QPushButton* b = button(kPagingControls[i], QString::fromLatin1(glyphs[i]));
    b->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral(">>|")) + 16);
    // Copied into a local so that the lambda keeps its own id after the loop has moved on.
    const int id = kPagingControls[i];
    connect(b, &QPushButton::clicked, this, [this, id] { OnPaging(id); });
    // The page number edit goes in front of the fourth button, between the three that page back
    // and the three that page on.
    if (i == 3) {
      pageEdit_ = NewEdit(kPageEdit, 5);
      pageEdit_->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
      pageEdit_->setAlignment(Qt::AlignRight);
      pageEdit_->installEventFilter(this);
      paging->addWidget(pageEdit_);
    }
    paging->addWidget(b);
  }
  paging->addWidget(new QLabel(QStringLiteral("/"), this));
  total_ = new QLabel(QStringLiteral("0"), this);
  Name(total_, kTotal);
  paging->addWidget(total_);
  auto* bottom = new QHBoxLayout;
  layout->addLayout(bottom);
  close_ = button(2, Text(10));
  connect(close_, &QPushButton::clicked, this, &CKeybord_DLG::OnCancel);
  bottom->addWidget(close_);
  ok_ = button(1, Text(11));
  ok_->setEnabled(false);
  connect(ok_, &QPushButton::clicked, this, &CKeybord_DLG::OnOK);
  bottom->addWidget(ok_);
  QPushButton* help = button(kHelp, Text(12));
  help->setObjectName(QStringLiteral("help"));
  connect(help, &QPushButton::clicked, this, [this] { ::ShowHelpTopic(helpTopic()); });
  bottom->addWidget(help);
  // Has to follow the creation of the paging buttons and pageEdit_, since it reaches all of them.
  EnablePaging(false);
  g_KeyboardWindow = this;
  // Placed once for the whole input, where it hides neither the pattern
  // nor the points entered, and where it can, none of the edit area where
  // the points typed go (beside the view when no corner inside it is
  // clear); it does not move for a point typed.
  sq5::PlaceToolWindowBeside(this, "CKeybord_DLG", PointsInSight(true), {EditAreaOnScreen()});
}

CKeybord_DLG::~CKeybord_DLG() {
  // After OnCancel the deletion is still pending and a new window may have registered itself, so
  // only its own entry is cleared.
  if (g_KeyboardWindow == this) g_KeyboardWindow = nullptr;
}

void CKeybord_DLG::OnCancel() {
  g_KeyboardWindow = nullptr;
  // Not close(): closing asks reject(), which lands here again, and the
  // nested close would be refused, leaving the window open.
  hide();
  deleteLater();
}

// --- building and showing -------------------------------------------------------

void CKeybord_DLG::ResetKeyboardRows(int keepFocus) {
  // A nonzero keepFocus stops the focus from going to OK or Close, but a marked row on the page
  // still takes it.
  rows_.Reset();
  Refresh(true, keepFocus != 0);
}

// The special cases come after Refresh because Refresh sets both the focus and the paging buttons
// itself. Done earlier, the focus on the moving row and the disabled paging would be overwritten.
void CKeybord_DLG::FillKeyboardRowsFromSelection(int index) {
  rows_.FillFromSelection(index);
  Refresh(true, false);
  // Kind 3: the moving point's row takes the focus.
  if (GetKeyboardInputKind() == kKindMovePoint && rows_.current >= 0) FocusRowX(rows_.current);
  if (GetKeyboardInputKind() == kKindMoveSet && sq5::CurrentTool().TakesInputPoints(true))
    EnablePaging(false);
}

// The order matters: UpdateRowControls tells used rows from unused ones by the box text ShowPage
// has just written, and UpdateRowStates then settles the check marks and the read-only state.
void CKeybord_DLG::Refresh(bool focusNewRow, bool keepFocus) {
  ShowPage();
  UpdateRowControls(true, focusNewRow, keepFocus);
  UpdateRowStates();
  CheckIndex(modes_, g_KeyboardCoordMode == 1 ? 1 : 0);
}

// Rewrites all ten rows from the list, so text typed but not yet stored is lost; callers store or
// commit it first where it matters.
void CKeybord_DLG::ShowPage() {
  for (int r = 0; r < kPageRows; ++r) {
    const PageRow row = rows_.Row(r);
    boxes_[r]->setText(QString::fromStdString(row.box));
    xs_[r]->setText(UiText(row.x));
    ys_[r]->setText(UiText(row.y));
    // Text filled in by the program counts as unmodified, so the modified flag stands for typing
    // alone.
    xs_[r]->setModified(false);
    ys_[r]->setModified(false);
    labels_[r]->setVisible(row.label);
    labels_[r]->setText(row.label ? QStringLiteral("G") : QString());
    labels_[r]->setStyleSheet(row.label ? QStringLiteral("color: rgb(255,255,255); background: rgb(128,128,128);")
                                        : QString());
  }
  total_->setText(QString::number(rows_.size()));
}

// Switching paging off also empties the page number, so no stale number stays in a disabled edit.
void CKeybord_DLG::EnablePaging(bool on) {
  for (int id : kPagingControls) Control(id)->setEnabled(on);
  pageEdit_->setEnabled(on);
  if (!on) pageEdit_->clear();
}

// Decides which controls are usable from the keyboard kind, the list size and the box texts on the
// page. ShowPage must have run for the current list before this.
void CKeybord_DLG::UpdateRowControls(bool resetAddDelete, bool focusNewRow, bool keepFocus) {
  const int kind = GetKeyboardInputKind();
  if (resetAddDelete) {
    add_->setChecked(false);
    delete_->setChecked(false);
  }
  // Points can be inserted or deleted only in a point list that has at least one row.
  const bool addDelete = kind == kKindPointList && rows_.size() >= 1;
  add_->setEnabled(addDelete);
  delete_->setEnabled(addDelete);
  if (!addDelete) {
    add_->setChecked(false);
    delete_->setChecked(false);
  }
  // Paging needs more rows than one page holds: ten rows leave it off, eleven turn it on.
  EnablePaging(rows_.size() > kPageRows);
  // With an empty list or a circle there is nothing to confirm, so Close takes over from OK as the
  // default button and as the focus target.
  const bool noOk = rows_.size() == 0 || IsCircleShapePointEdit();
  ok_->setEnabled(!noOk);
  ok_->setDefault(!noOk);
  close_->setDefault(noOk);
  if (!keepFocus) (noOk ? close_ : ok_)->setFocus();
  for (int r = 0; r < kPageRows; ++r) {
    // An empty box text marks a page row beyond the end of the list.
    const bool inList = !boxes_[r]->text().isEmpty();
    boxes_[r]->setEnabled(inList);
    xs_[r]->setEnabled(inList);
    ys_[r]->setEnabled(inList);
    if (!inList) boxes_[r]->setChecked(false);
    // Comes after the edits are enabled, since a disabled widget cannot take the focus, and after
    // the OK/Close choice, which it overrides.
    if (inList && focusNewRow && IsMark(boxes_[r]->text().toStdString())) xs_[r]->setFocus();
  }
}

// Works out for each page row whether its box is checked and its edits accept typing. Page rows
// outside the list keep their box as it is; UpdateRowControls has already disabled them.
void CKeybord_DLG::UpdateRowStates() {
  const int kind = GetKeyboardInputKind();
  for (int r = 0; r < kPageRows; ++r) {
    bool writable = true, checked = false;
    const int i = IndexOfRow(r);
    if (i >= 0 && i < rows_.size()) {
      const PosXY& row = rows_.rows[i];
      // A marked row is where a new point is typed, so it is checked and stays writable in
      // whatever kind is active.
      if (!row.mark.empty()) {
        checked = true;
      } else if (row.state == PosXY::kPlain ||
                 (row.state == PosXY::kNewOrMoveSet && kind == kKindAddPoints)) {
        checked = i == rows_.checked && rows_.editState != 0;
        // In a point list the existing rows can be corrected except in add mode (editState 1),
        // when the marked row is the one to fill.
        writable = row.state == PosXY::kNewOrMoveSet || kind == kKindRepeat ||
                   (kind == kKindPointList && rows_.editState != 1);
      } else if (row.state == PosXY::kNewOrMoveSet && kind == kKindMoveSet) {
        // Members of the set being moved show as picked, and their coordinates cannot be typed
        // over.
        checked = true;
        writable = false;
      } else if (row.state == PosXY::kNewOrMoveSet || row.state == PosXY::kAnchor) {
        checked = true;
      } else {
        checked = true;
        writable = false;
      }
      // The row the user has selected stays checked even where the state rules alone would leave
      // it unchecked.
      boxes_[r]->setChecked(checked || (i == rows_.checked && row.mark.empty()));
    }
    for (QLineEdit* e : {xs_[r], ys_[r]}) {
      e->setReadOnly(!writable);
      // Tab passes over read-only edits, while a mouse click can still focus them.
      e->setFocusPolicy(writable ? Qt::StrongFocus : Qt::ClickFocus);
    }
  }
}
