// The keyboard coordinate window (template 317, modeless): the points of
// the current tool as a list of X/Y rows in mm, ten rows a page, in which
// the user types new points, corrects, adds and deletes points, or picks a
// point of the current element. The list itself is input/keyboard_rows.h;
// this window shows it and turns typing and buttons into tool input.
#pragma once

#include <QRect>

#include <array>
#include <string>
#include <vector>

#include "dialogs/ui/dialog_form.h"
#include "input/keyboard_rows.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

class CKeybord_DLG : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 317;
  enum Controls {
    kAbsolute = 834, kRelative = 835, kEsc = 836, kBackSp = 403, kAdd = 832, kDelete = 833,
    kFirstRowBox = 837, kFirstLabel = 935, kPageEdit = 869, kTotal = 870, kHelp = 906,
  };
  explicit CKeybord_DLG(QWidget* view);
  ~CKeybord_DLG() override;

  // The empty list of the current kind (an input ended or started).
  void ResetKeyboardRows(int keepFocus);
  // The list from the tool's points; the page shows `index` (-1: the
  // kind's own page).
  void FillKeyboardRowsFromSelection(int index);
  // Nonzero when the submitted row's text was changed by typing.
  int HasEditedRow() const { return rows_.edited; }
  const sq5::KeyboardRowList& rows() const { return rows_; }

  QPushButton* RowBox(int r) const { return boxes_[r]; }
  QLineEdit* RowX(int r) const { return xs_[r]; }
  QLineEdit* RowY(int r) const { return ys_[r]; }

 public slots:
  void OnOK() override;
  void OnCancel() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override { OnCancel(); }

 private:
  void ShowPage();
  void UpdateRowControls(bool resetAddDelete, bool focusNewRow, bool keepFocus);
  void UpdateRowStates();
  void EnablePaging(bool on);
  void Refresh(bool focusNewRow, bool keepFocus);
  int RowOf(QObject* edit, bool* isX) const;
  int IndexOfRow(int r) const { return rows_.first + r; }
  // Checks one edit of page row r and rewrites it; false when invalid.
  bool ValidateValue(int r, bool x);
  // Both edits of page row r valid and filled.
  bool ValidatePair(int r);
  void Store(int r);
  void Submit(int index);
  bool SubmitRow(int index);
  bool CommitPendingRow();
  bool IsRowEditable(int index);
  void Click(int index, bool moving);
  bool Rejected() const;
  // A row box text of a new point ("*") or of where the next one goes (">").
  static bool IsMark(const std::string& box);
  // The tool adds or deletes shape points of a circle (no OK then).
  static bool IsCircleShapePointEdit();
  void InsertTyped(int index);
  bool Correct(int index);
  void AfterTableEdit(int focusIndex);
  void FocusRowX(int index);
  void OnEnterX(int r);
  void OnEnterY(int r);
  void OnRowBox(int r);
  void OnPaging(int button);
  void OnPageNumberEnter();
  void OnMode();
  void OnEsc();
  void OnBackSp();
  void OnAddClicked();
  void OnDeleteClicked();
  void KeepTypedText(int r);
  // Before another row's edit takes the focus: the row typed in is handed
  // over first.
  enum class RowCommit { kNothing, kDone, kFailed };
  RowCommit CommitBeforeRowFocus(int index);
  // Whether the edit (page row r, X or Y) may take the focus now, by the
  // tool's keyboard kind; may uncheck the other numbered rows.
  bool CanFocusRowEdit(int r, bool x);
  // The focus back to the row being edited (the edit last focused there),
  // or to OK when there is none.
  void RefocusEditedRow();
  // An edit of page row r gained the focus from the user.
  bool OnRowEditFocus(int r, bool x);
  // The screen rectangles the window leaves in sight: the points the tool
  // holds and, with `withPattern`, the box of the pattern edited.
  std::vector<QRect> PointsInSight(bool withPattern) const;
  // The model's edit area on the screen, where points may still be typed.
  QRect EditAreaOnScreen() const;

  bool programmaticFocus_ = false;
  bool focusedX_ = true;  // the focused row's edit last focused was X

  sq5::KeyboardRowList rows_;
  std::array<QPushButton*, sq5::kPageRows> boxes_{};
  std::array<QLineEdit*, sq5::kPageRows> xs_{};
  std::array<QLineEdit*, sq5::kPageRows> ys_{};
  std::array<QLabel*, sq5::kPageRows> labels_{};
  QButtonGroup* modes_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* close_ = nullptr;
  QLineEdit* pageEdit_ = nullptr;
  QLabel* total_ = nullptr;
};

// The open keyboard coordinate window, null when none.
CKeybord_DLG* KeyboardWindow();
