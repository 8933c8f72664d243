#include "input/ui/keyboard_window.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

#include "app/current_setting_block.h"
#include "app/editor_globals.h"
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
#include "view/tool_ids.h"
#include "view/view_globals.h"
#include "platform/ui/window_place.h"

using namespace sq5;

namespace {

constexpr int kPagingControls[] = {kPageFirst, kPageBack10, kPageBack1, kPageOn1, kPageOn10,
                                   kPageLast};

std::string Format3(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

bool IsMark(const std::string& box) { return box == "*" || box == ">"; }

bool IsCircleShapePointEdit() {
  const int kind = GetKeyboardInputKind();
  if (g_ToolState != kStateShape ||
      (g_SubTool != kSubAddShapePoint && g_SubTool != kSubDeleteShapePoint))
    return false;
  if (kind != kKindAddPoints && kind != kKindDeletePoints) return false;
  return g_PickedShape != nullptr && g_PickedShape->kind == 2;
}

}  // namespace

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
    boxes_[r] = button(kFirstRowBox + 3 * r, QString());
    boxes_[r]->setCheckable(true);
    boxes_[r]->setEnabled(false);
    connect(boxes_[r], &QPushButton::clicked, this, [this, r] { OnRowBox(r); });
    grid->addWidget(boxes_[r], r + 1, 1);
    for (int side = 0; side < 2; ++side) {
      auto* edit = new QLineEdit(this);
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
    const int id = kPagingControls[i];
    connect(b, &QPushButton::clicked, this, [this, id] { OnPaging(id); });
    if (i == 3) {
      pageEdit_ = NewEdit(kPageEdit, 5);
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
  EnablePaging(false);
  g_KeyboardWindow = this;
  sq5::PlaceToolWindow(this, "CKeybord_DLG");
}

CKeybord_DLG::~CKeybord_DLG() {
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
  rows_.Reset();
  Refresh(true, keepFocus != 0);
}

void CKeybord_DLG::FillKeyboardRowsFromSelection(int index) {
  rows_.FillFromSelection(index);
  Refresh(true, false);
  // Kind 3: the moving point's row takes the focus.
  if (GetKeyboardInputKind() == kKindMovePoint && rows_.current >= 0) FocusRowX(rows_.current);
  if (GetKeyboardInputKind() == kKindMoveSet && g_ToolStep == sq5::kStepTakePoint)
    EnablePaging(false);
}

void CKeybord_DLG::Refresh(bool focusNewRow, bool keepFocus) {
  ShowPage();
  UpdateRowControls(true, focusNewRow, keepFocus);
  UpdateRowStates();
  CheckIndex(modes_, g_KeyboardCoordMode == 1 ? 1 : 0);
}

void CKeybord_DLG::ShowPage() {
  for (int r = 0; r < kPageRows; ++r) {
    const PageRow row = rows_.Row(r);
    boxes_[r]->setText(QString::fromStdString(row.box));
    xs_[r]->setText(UiText(row.x));
    ys_[r]->setText(UiText(row.y));
    xs_[r]->setModified(false);
    ys_[r]->setModified(false);
    labels_[r]->setVisible(row.label);
    labels_[r]->setText(row.label ? QStringLiteral("G") : QString());
    labels_[r]->setStyleSheet(row.label ? QStringLiteral("color: rgb(255,255,255); background: rgb(128,128,128);")
                                        : QString());
  }
  total_->setText(QString::number(rows_.size()));
}

void CKeybord_DLG::EnablePaging(bool on) {
  for (int id : kPagingControls) Control(id)->setEnabled(on);
  pageEdit_->setEnabled(on);
  if (!on) pageEdit_->clear();
}

void CKeybord_DLG::UpdateRowControls(bool resetAddDelete, bool focusNewRow, bool keepFocus) {
  const int kind = GetKeyboardInputKind();
  if (resetAddDelete) {
    add_->setChecked(false);
    delete_->setChecked(false);
  }
  const bool addDelete = kind == kKindPointList && rows_.size() >= 1;
  add_->setEnabled(addDelete);
  delete_->setEnabled(addDelete);
  if (!addDelete) {
    add_->setChecked(false);
    delete_->setChecked(false);
  }
  EnablePaging(rows_.size() > kPageRows);
  const bool noOk = rows_.size() == 0 || IsCircleShapePointEdit();
  ok_->setEnabled(!noOk);
  ok_->setDefault(!noOk);
  close_->setDefault(noOk);
  if (!keepFocus) (noOk ? close_ : ok_)->setFocus();
  for (int r = 0; r < kPageRows; ++r) {
    const bool inList = !boxes_[r]->text().isEmpty();
    boxes_[r]->setEnabled(inList);
    xs_[r]->setEnabled(inList);
    ys_[r]->setEnabled(inList);
    if (!inList) boxes_[r]->setChecked(false);
    if (inList && focusNewRow && IsMark(boxes_[r]->text().toStdString())) xs_[r]->setFocus();
  }
}

void CKeybord_DLG::UpdateRowStates() {
  const int kind = GetKeyboardInputKind();
  for (int r = 0; r < kPageRows; ++r) {
    bool writable = true, checked = false;
    const int i = IndexOfRow(r);
    if (i >= 0 && i < rows_.size()) {
      const PosXY& row = rows_.rows[i];
      if (!row.mark.empty()) {
        checked = true;
      } else if (row.state == PosXY::kPlain ||
                 (row.state == PosXY::kNewOrMoveSet && kind == kKindAddPoints)) {
        checked = i == rows_.checked && rows_.editState != 0;
        writable = row.state == PosXY::kNewOrMoveSet || kind == kKindRepeat ||
                   (kind == kKindPointList && rows_.editState != 1);
      } else if (row.state == PosXY::kNewOrMoveSet && kind == kKindMoveSet) {
        checked = true;
        writable = false;
      } else if (row.state == PosXY::kNewOrMoveSet || row.state == PosXY::kAnchor) {
        checked = true;
      } else {
        checked = true;
        writable = false;
      }
      boxes_[r]->setChecked(checked || (i == rows_.checked && row.mark.empty()));
    }
    for (QLineEdit* e : {xs_[r], ys_[r]}) {
      e->setReadOnly(!writable);
      e->setFocusPolicy(writable ? Qt::StrongFocus : Qt::ClickFocus);
    }
  }
}

// --- typing ---------------------------------------------------------------------

int CKeybord_DLG::RowOf(QObject* edit, bool* isX) const {
  for (int r = 0; r < kPageRows; ++r) {
    if (edit == xs_[r]) {
      *isX = true;
      return r;
    }
    if (edit == ys_[r]) {
      *isX = false;
      return r;
    }
  }
  return -1;
}

bool CKeybord_DLG::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == pageEdit_) {
        OnPageNumberEnter();
        return true;
      }
      bool isX = false;
      const int r = RowOf(watched, &isX);
      if (r >= 0) {
        if (isX) OnEnterX(r);
        else OnEnterY(r);
        return true;
      }
    }
  } else if (event->type() == QEvent::FocusOut) {
    bool isX = false;
    const int r = RowOf(watched, &isX);
    if (r >= 0) KeepTypedText(r);
  } else if (event->type() == QEvent::FocusIn) {
    bool isX = false;
    const int r = RowOf(watched, &isX);
    if (r >= 0 && IndexOfRow(r) < rows_.size() && !programmaticFocus_ && !OnRowEditFocus(r, isX))
      return false;
    if (watched == pageEdit_) {
      if (!CommitPendingRow()) return false;
      rows_.checked = -1;
      rows_.editState = 0;
    }
  }
  return FormDialog::eventFilter(watched, event);
}

void CKeybord_DLG::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (focusWidget() == ok_ || focusWidget() == nullptr) OnOK();
    else if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b != nullptr && !b->isCheckable())
      b->click();
    return;
  }
  if (event->key() == Qt::Key_Escape) return;  // the Esc button and Close are the ways
  FormDialog::keyPressEvent(event);
}

void CKeybord_DLG::KeepTypedText(int r) {
  const int i = IndexOfRow(r);
  if (i < 0 || i >= rows_.size() || xs_[r]->isReadOnly()) return;
  const std::string x = CodePageText(xs_[r]->text()), y = CodePageText(ys_[r]->text());
  if ((x.empty() && y.empty()) || (!xs_[r]->isModified() && !ys_[r]->isModified())) return;
  rows_.rows[i].xText = x;
  rows_.rows[i].yText = y;
  if (rows_.rows[i].mark.empty() && rows_.editState != 1) {
    rows_.editState = 3;
    rows_.checked = i;
  }
}

bool CKeybord_DLG::OnRowEditFocus(int r, bool x) {
  const int i = IndexOfRow(r);
  if (IsCircleShapePointEdit()) {
    boxes_[r]->setChecked(false);
    close_->setFocus();
    return false;
  }
  if (!CanFocusRowEdit(r, x)) {
    switch (CommitBeforeRowFocus(i)) {
      case RowCommit::kNothing:
        RefocusEditedRow();
        return false;
      case RowCommit::kFailed:
        return false;
      case RowCommit::kDone:
        // The commit rebuilt the page: the edit takes the focus again.
        if (i - rows_.first >= 0 && i - rows_.first < kPageRows) {
          programmaticFocus_ = true;
          QLineEdit* edit = x ? xs_[i - rows_.first] : ys_[i - rows_.first];
          edit->setFocus();
          programmaticFocus_ = false;
        }
        break;
    }
  }
  const int kind = GetKeyboardInputKind();
  QPushButton* box = boxes_[r];
  const bool mark = IsMark(box->text().toStdString());
  if (box->isChecked()) {
    if (box->text() == QLatin1String("*") || (kind == kKindAddPoints && box->text() == QLatin1String(">"))) {
      rows_.checked = -1;
      rows_.editState = 0;
    }
  } else if (box->isEnabled() && !mark) {
    // Focusing an unchecked row checks it, as a click on its box would
    // (a pick of its point for the tools that pick).
    programmaticFocus_ = true;
    box->setChecked(true);
    OnRowBox(r);
    programmaticFocus_ = false;
    if (g_KeyboardWindow != this) return false;
    const int now = i - rows_.first;
    if (now < 0 || now >= kPageRows || !boxes_[now]->isChecked()) {
      RefocusEditedRow();
      return false;
    }
    if (!(kind == kKindAddPoints && rows_.editState == 0)) {
      programmaticFocus_ = true;
      (x ? xs_[now] : ys_[now])->setFocus();
      programmaticFocus_ = false;
    }
  }
  rows_.focused = i;
  focusedX_ = x;
  return true;
}

bool CKeybord_DLG::CanFocusRowEdit(int r, bool x) {
  const int i = IndexOfRow(r);
  if (i < 0 || i >= rows_.size()) return false;
  const bool readOnly = (x ? xs_[r] : ys_[r])->isReadOnly();
  const auto uncheckOtherNumbered = [this, r] {
    for (int o = 0; o < kPageRows; ++o)
      if (o != r && !IsMark(boxes_[o]->text().toStdString())) boxes_[o]->setChecked(false);
  };
  switch (GetKeyboardInputKind()) {
    case kKindPointList:
    case kKindOnePoint:
    case kKindRepeat:
      if (readOnly) return false;
      if (rows_.editState != 0) return i == rows_.checked || rows_.rows[i].mark == ">";
      uncheckOtherNumbered();
      return true;
    case kKindAddPoints:
      if (g_ToolPickPending == 0) return true;
      if (readOnly) return false;
      if (rows_.editState != 0) return i == rows_.checked;
      uncheckOtherNumbered();
      return true;
    case kKindMovePoint:
      return g_ToolPickPending == 0 || !readOnly;
    case kKindMoveSet:
      return g_ToolStep != sq5::kStepTakePoint || !readOnly;
    case kKindDeletePoints:
    case kKindPickNeedle:
      return true;
    default:
      return false;
  }
}

void CKeybord_DLG::RefocusEditedRow() {
  int r = -1;
  if (GetKeyboardInputKind() == kKindMoveSet) {
    for (int o = 0; o < kPageRows && r < 0; ++o)
      if (IndexOfRow(o) < rows_.size() && !(focusedX_ ? xs_[o] : ys_[o])->isReadOnly()) r = o;
  } else if (rows_.focused >= rows_.first && rows_.focused - rows_.first < kPageRows) {
    r = rows_.focused - rows_.first;
  }
  programmaticFocus_ = true;
  if (r < 0) {
    ok_->setFocus();
  } else {
    QLineEdit* edit = focusedX_ ? xs_[r] : ys_[r];
    edit->setFocus();
    edit->selectAll();
  }
  programmaticFocus_ = false;
}

CKeybord_DLG::RowCommit CKeybord_DLG::CommitBeforeRowFocus(int index) {
  const int kind = GetKeyboardInputKind();
  int pending = -1;
  if (((kind == kKindPointList || kind == kKindRepeat) && rows_.editState == 3) ||
      kind == kKindAddPoints) {
    const int r = index - rows_.first;
    if (kind == kKindAddPoints && r >= 0 && r < kPageRows &&
        (xs_[r]->isReadOnly() || ys_[r]->isReadOnly())) {
      // A row that cannot be typed in only ends the editing.
      rows_.editState = 0;
      return RowCommit::kNothing;
    }
    if (kind == kKindAddPoints && rows_.editState == 0) return RowCommit::kNothing;
    pending = rows_.checked;
  } else if (kind == kKindMovePoint && rows_.current >= 0 && index != rows_.current) {
    // The moving point is handed over only when its row was typed in.
    const int r = rows_.current - rows_.first;
    if (r < 0 || r >= kPageRows || (!xs_[r]->isModified() && !ys_[r]->isModified()))
      return RowCommit::kNothing;
    pending = rows_.current;
  }
  if (pending < 0 || pending == index) return RowCommit::kNothing;
  const int r = pending - rows_.first;
  programmaticFocus_ = true;
  bool done = r >= 0 && r < kPageRows && ValidatePair(r);
  if (done) {
    Store(r);
    done = SubmitRow(pending);
  }
  if (!done && g_KeyboardWindow == this && kind != kKindMovePoint) FocusRowX(pending);
  programmaticFocus_ = false;
  return done ? RowCommit::kDone : RowCommit::kFailed;
}

bool CKeybord_DLG::ValidateValue(int r, bool x) {
  QLineEdit* edit = x ? xs_[r] : ys_[r];
  const int i = IndexOfRow(r);
  const std::string text = TrimBlanks(CodePageText(edit->text()));
  if (text.empty()) return true;
  const bool relative = g_KeyboardCoordMode == 1 && i >= 1 && i < rows_.size();
  const double base = relative ? (x ? rows_.rows[i - 1].x : rows_.rows[i - 1].y) : 0.0;
  const CoordCheckResult result = CheckTypedCoordinate(text, base);
  int message = 0;
  switch (result.check) {
    case CoordCheck::kNotNumber: message = 235; break;
    case CoordCheck::kTooManyDecimals: message = 420; break;
    case CoordCheck::kOutOfRange: message = 233; break;
    default: break;
  }
  if (message != 0) {
    ok_->setFocus();
    HostMessage(message);
    edit->setFocus();
    edit->selectAll();
    return false;
  }
  double v = result.value;
  if (result.check == CoordCheck::kOffGrid) {
    if (HostConfirm(108, kMbOkCancel) != kIdOk) {
      edit->setFocus();
      edit->selectAll();
      return false;
    }
    v = result.gridValue;
  }
  edit->setText(UiText(Format3(relative ? v - base : v)));
  edit->setModified(true);
  return true;
}

bool CKeybord_DLG::ValidatePair(int r) {
  if (ys_[r]->isModified()) rows_.edited = 1;
  if (!ValidateValue(r, true) || !ValidateValue(r, false)) return false;
  for (QLineEdit* e : {xs_[r], ys_[r]})
    if (TrimBlanks(CodePageText(e->text())).empty()) {
      e->setFocus();
      return false;
    }
  return true;
}

void CKeybord_DLG::Store(int r) {
  const double x = std::strtod(CodePageText(xs_[r]->text()).c_str(), nullptr);
  const double y = std::strtod(CodePageText(ys_[r]->text()).c_str(), nullptr);
  rows_.StoreTyped(IndexOfRow(r), x, y);
}

bool CKeybord_DLG::IsRowEditable(int index) {
  if (index < 0 || index >= rows_.size()) return false;
  const bool numbered = rows_.rows[index].mark.empty();
  const bool alreadyPending = rows_.checked == index && rows_.editState == 3;
  switch (GetKeyboardInputKind()) {
    case kKindPointList:
    case kKindOnePoint:
    case kKindRepeat:
      if (numbered && !alreadyPending && rows_.editState != 1) {
        rows_.editState = 3;
        rows_.checked = index;
      }
      return true;
    case kKindAddPoints:
      if (rows_.rows[index].mark != ">" && !alreadyPending) {
        rows_.editState = 3;
        rows_.checked = index;
      }
      return true;
    case kKindMovePoint:
    case kKindMoveSet:
      return index == rows_.current;
    default:
      return false;
  }
}

void CKeybord_DLG::OnEnterX(int r) {
  const int i = IndexOfRow(r);
  rows_.edited = xs_[r]->isModified() ? 1 : 0;
  const bool editable = IsRowEditable(i);
  if (!editable || ValidateValue(r, true)) {
    ys_[r]->setFocus();
    ys_[r]->selectAll();
  }
}

void CKeybord_DLG::OnEnterY(int r) {
  const int i = IndexOfRow(r);
  if (!IsRowEditable(i)) return;
  if (!ValidatePair(r)) return;
  Store(r);
  Submit(i);
}

bool CKeybord_DLG::Rejected() const { return g_EditRefused == 1 || g_ClickRefused == 1; }

void CKeybord_DLG::FocusRowX(int index) {
  const int r = index - rows_.first;
  if (r < 0 || r >= kPageRows) {
    ok_->setFocus();
    return;
  }
  xs_[r]->setFocus();
  xs_[r]->selectAll();
}

void CKeybord_DLG::Click(int index, bool moving) {
  const PosXY row = rows_.rows[index];
  g_EditRefused = 0;
  g_ClickRefused = 0;
  if (moving) rows_.dispatch = 1;
  DispatchLeftClick(nullptr, kSourceKeyboardWindow, ConvertMmToUnits(row.x), ConvertMmToUnits(row.y));
  rows_.dispatch = 0;
  activateWindow();
  if (Rejected()) FocusRowX(index);
}

void CKeybord_DLG::Submit(int index) {
  const int kind = GetKeyboardInputKind();
  switch (kind) {
    case kKindPointList:
    case kKindOnePoint:
    case kKindRepeat:
      if (rows_.editState == 0) {
        Click(index, false);
      } else if (rows_.editState == 1) {
        InsertTyped(index);
      } else if (rows_.editState == 3) {
        if (Correct(index)) {
          const int next = std::min(index + 1, rows_.size() - 1);
          if (next - rows_.first >= kPageRows) {
            ++rows_.first;
            Refresh(false, true);
          }
          FocusRowX(next);
        }
      }
      break;
    case kKindAddPoints:
      if (rows_.editState == 3) {
        if (!Correct(index)) FocusRowX(index);
      } else {
        Click(index, false);
      }
      break;
    case kKindMovePoint:
      Click(index, true);
      break;
    case kKindMoveSet:
      Click(index, false);
      break;
    default:
      break;
  }
}

bool CKeybord_DLG::SubmitRow(int index) {
  switch (GetKeyboardInputKind()) {
    case kKindMovePoint:
      Click(index, true);
      return !Rejected();
    case kKindMoveSet:
    case kKindDeletePoints:
    case kKindPickNeedle:
      return true;
    case kKindPointList:
    case kKindAddPoints:
    case kKindOnePoint:
    case kKindRepeat:
      return rows_.editState == 3 ? Correct(index) : true;
    default:
      return false;
  }
}

bool CKeybord_DLG::CommitPendingRow() {
  const int kind = GetKeyboardInputKind();
  int index = -1;
  if (((kind == kKindPointList || kind == kKindOnePoint || kind == kKindRepeat) &&
       rows_.editState == 3) ||
      (kind == kKindAddPoints && rows_.editState != 0)) {
    index = rows_.checked;
  } else if (kind == kKindMovePoint && rows_.current >= 0) {
    // The moving point is handed over only when its row was typed in.
    const int r = rows_.current - rows_.first;
    if (r < 0 || r >= kPageRows || (!xs_[r]->isModified() && !ys_[r]->isModified())) return true;
    index = rows_.current;
  } else {
    return true;
  }
  const int r = index - rows_.first;
  if (index < 0 || r < 0 || r >= kPageRows) return false;
  ok_->setFocus();
  if (!ValidatePair(r)) return false;
  Store(r);
  return SubmitRow(index);
}

// --- direct edits of the tool's input points --------------------------------------

void CKeybord_DLG::AfterTableEdit(int focusIndex) {
  add_->setChecked(false);
  rows_.checked = -1;
  rows_.editState = 0;
  HostRedraw();
  const PosXY last = rows_.size() > 0 ? rows_.rows.back() : PosXY{};
  rows_.Rebuild(last);
  ShowPage();
  UpdateRowControls(true, false, false);
  UpdateRowStates();
  if (focusIndex >= 0) FocusRowX(focusIndex);
}

void CKeybord_DLG::InsertTyped(int index) {
  const PosXY row = rows_.rows[index];
  const PointEdit result = InsertInputPoint(index, row.x, row.y);
  if (result != PointEdit::kDone) {
    if (result == PointEdit::kTableFull) HostMessage(92);
    else HostBeep();
    FocusRowX(index);
    return;
  }
  AfterTableEdit(index);
}

bool CKeybord_DLG::Correct(int index) {
  const PosXY row = rows_.rows[index];
  int t = index;
  if (GetKeyboardInputKind() == kKindAddPoints) {
    const int c = rows_.current;
    t = rows_.newRow == 0 ? c - index - 1 : index - c - 1;
  }
  const PointEdit result = CorrectInputPoint(t, row.x, row.y);
  if (result != PointEdit::kDone) {
    HostBeep();
    FocusRowX(index);
    return false;
  }
  AfterTableEdit(-1);
  return true;
}

// --- buttons ----------------------------------------------------------------------

void CKeybord_DLG::OnOK() {
  const int kind = GetKeyboardInputKind();
  const auto finish = [this] {
    g_EditRefused = 0;
    g_ClickRefused = 0;
    CancelTool(nullptr, kSourceKeyboardWindow);
    activateWindow();
    if (Rejected()) FocusRowX(rows_.focused >= 0 ? rows_.focused : rows_.current);
  };
  const auto commitChecked = [this] {
    const int r = rows_.checked - rows_.first;
    if (rows_.checked < 0 || r < 0 || r >= kPageRows || !ValidatePair(r)) return;
    Store(r);
    Correct(rows_.checked);
  };
  switch (kind) {
    case kKindPointList:
    case kKindOnePoint:
    case kKindRepeat:
      if (rows_.editState == 0) finish();
      else if (rows_.editState == 3) commitChecked();
      break;
    case kKindAddPoints:
      if (rows_.editState == 0) finish();
      else commitChecked();
      break;
    case kKindMovePoint: {
      const int r = rows_.current - rows_.first;
      if (rows_.current >= 0 && r >= 0 && r < kPageRows && ValidatePair(r)) {
        Store(r);
        SubmitRow(rows_.current);
      }
      break;
    }
    case kKindMoveSet:
    case kKindDeletePoints:
    case kKindPickNeedle:
      finish();
      break;
    default:
      break;
  }
}

void CKeybord_DLG::OnEsc() {
  if (g_ToolState == kStateNeedlePointTrace) return;
  const int kind = GetKeyboardInputKind();
  if (kind != kKindRepeat) {
    if (rows_.current < 0) return;
    for (int r = 0; r < kPageRows; ++r) {
      xs_[r]->clear();
      ys_[r]->clear();
    }
  }
  CancelFunction(0);
  ResetKeyboardRows(0);
}

void CKeybord_DLG::OnBackSp() {
  const int checked = rows_.checked;
  const int state = rows_.editState;
  rows_.checked = -1;
  rows_.editState = 0;
  if (GetKeyboardInputKind() == kKindPointList && state == 1 && rows_.newRow >= 0) {
    rows_.rows.erase(rows_.rows.begin() + rows_.newRow);
    rows_.newRow = -1;
    HostRedraw();
    AfterTableEdit(checked);
    return;
  }
  UndoLastInputPoint();
  if (g_KeyboardWindow == this) FillKeyboardRowsFromSelection(-1);
}

void CKeybord_DLG::OnAddClicked() {
  if (delete_->isChecked()) {
    add_->setChecked(false);
    return;
  }
  if (!add_->isChecked()) {
    add_->setChecked(true);  // it leaves add mode only by an insert or BackSp
    return;
  }
  if (!rows_.BeginAdd(rows_.checked)) {
    add_->setChecked(false);
    return;
  }
  ShowPage();
  UpdateRowControls(false, true, false);
  UpdateRowStates();
  FocusRowX(rows_.newRow);
  EnablePaging(false);
}

void CKeybord_DLG::OnDeleteClicked() {
  if (add_->isChecked()) {
    delete_->setChecked(false);
    return;
  }
  const int b = rows_.checked;
  if (!delete_->isChecked()) return;
  if (rows_.editState != 0 || b < 0 || b >= g_InputPointCount) {
    delete_->setChecked(false);
    return;
  }
  if (g_ShowConfirmWindow == 1 && HostConfirm(110, kMbOkCancel) != kIdOk) {
    delete_->setChecked(false);
    return;
  }
  rows_.editState = 2;
  DeleteInputPoint(b);
  delete_->setChecked(false);
  if (rows_.first > 0 && rows_.size() - 1 < rows_.first + kPageRows) --rows_.first;
  const int row = b - rows_.first;
  AfterTableEdit(-1);
  if (row >= 0 && row < kPageRows) {
    xs_[row]->setFocus();
    xs_[row]->selectAll();
  }
}

void CKeybord_DLG::OnRowBox(int r) {
  const int i = IndexOfRow(r);
  QPushButton* box = boxes_[r];
  if (i < 0 || i >= rows_.size()) {
    box->setChecked(false);
    return;
  }
  if (IsCircleShapePointEdit()) {
    box->setChecked(false);
    close_->setFocus();
    return;
  }
  const int kind = GetKeyboardInputKind();
  const PosXY row = rows_.rows[i];
  const bool nowChecked = box->isChecked();
  if (!row.mark.empty()) {
    box->setChecked(true);
    if (rows_.editState == 3 && !CommitPendingRow()) return;
    if (rows_.editState == 0)
      for (int o = 0; o < kPageRows; ++o)
        if (o != r && !IsMark(boxes_[o]->text().toStdString())) boxes_[o]->setChecked(false);
    rows_.checked = -1;
    if (rows_.editState != 1) rows_.editState = 0;
    FocusRowX(i);
    return;
  }
  switch (kind) {
    case kKindPointList:
    case kKindOnePoint:
    case kKindRepeat:
      if (rows_.editState == 3 && rows_.checked != i) {
        box->setChecked(!nowChecked);
        if (!CommitPendingRow()) return;
        box->setChecked(nowChecked);
      } else if (rows_.editState != 0) {
        box->setChecked(!nowChecked);
        return;
      }
      if (nowChecked) {
        for (int o = 0; o < kPageRows; ++o)
          if (o != r && !IsMark(boxes_[o]->text().toStdString())) boxes_[o]->setChecked(false);
        rows_.checked = i;
        rows_.focused = i;
        FocusRowX(i);
      } else {
        rows_.checked = -1;
      }
      return;
    case kKindAddPoints:
    case kKindMovePoint:
    case kKindMoveSet:
    case kKindDeletePoints: {
      if (kind == kKindMovePoint && g_ToolPickPending) {
        box->setChecked(!nowChecked);
        return;
      }
      if (kind == kKindMoveSet && g_ToolStep == sq5::kStepTakePoint) {
        box->setChecked(!nowChecked);
        return;
      }
      if (kind == kKindAddPoints && !nowChecked) return;
      rows_.dispatch = 1;
      g_KeyboardPickedIndex = i;
      g_EditRefused = 0;
      g_ClickRefused = 0;
      DispatchButtonUp(nullptr, kSourceKeyboardWindow, ConvertMmToScreen(row.x),
                       ConvertMmToScreen(row.y));
      g_KeyboardPickedIndex = -1;
      rows_.dispatch = 0;
      activateWindow();
      if (Rejected()) box->setChecked(false);
      return;
    }
    case kKindPickNeedle:
      // Under the easing-amount tool only row "1" may be picked, and only
      // while nothing is picked.
      if (g_SubTool == kSubEasing &&
          (box->text() != QLatin1String("1") || g_ToolPickPending != 0)) {
        box->setChecked(!nowChecked);
        return;
      }
      rows_.dispatch = 1;
      g_KeyboardPickedIndex = i;
      if (!g_ToolPickPending) {
        g_ToolPickPending = 1;
        if (g_SubTool != kSubEasing) g_PointerOnNeedle = 1;
      }
      g_CurNeedleIndex = i;
      ViewInput().MovePointer(4);
      g_KeyboardPickedIndex = -1;
      rows_.dispatch = 0;
      if (g_ShowBothLayers == 1) HostRedraw();
      return;
    default:
      box->setChecked(false);
      return;
  }
}

void CKeybord_DLG::OnPaging(int button) {
  if (!CommitPendingRow()) return;
  rows_.first = PageFirstRow(button, rows_.first, rows_.size());
  ShowPage();
  UpdateRowStates();
  rows_.checked = -1;
  rows_.editState = 0;
}

void CKeybord_DLG::OnPageNumberEnter() {
  const std::string text = TrimBlanks(CodePageText(pageEdit_->text()));
  if (text.empty()) return;
  if (text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) {
    HostMessage(235);
    pageEdit_->setFocus();
    return;
  }
  int n = std::atoi(text.c_str());
  if (n > rows_.size()) {
    n = rows_.size();
    pageEdit_->setText(QString::number(n));
  }
  rows_.first = PageStartFor(n - 1, rows_.size());
  ShowPage();
  UpdateRowStates();
}

void CKeybord_DLG::OnMode() {
  const int mode = CheckedIndex(modes_) == 1 ? 1 : 0;
  if (mode == g_KeyboardCoordMode) return;
  g_KeyboardCoordMode = mode;
  if (rows_.size() > 0) {
    ShowPage();
    UpdateRowStates();
  }
  // Add mode survives the switch: its ">" row still says where the next
  // point goes.
  if (rows_.editState == 1) return;
  if (rows_.checked >= 0) {
    const int r = rows_.checked - rows_.first;
    if (r >= 0 && r < kPageRows) boxes_[r]->setChecked(true);
  } else if (GetKeyboardInputKind() == kKindPointList) {
    rows_.checked = -1;
    rows_.editState = 0;
  }
}
