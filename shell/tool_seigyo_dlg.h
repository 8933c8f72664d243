// The toolbar display dialog (TOOL_SEIGYO, template 166): one check box per
// bar in three groups, each set from whether its bar is shown; the choice
// whether the bar positions are saved on close. OK shows and hides the bars
// and writes [TOOLBAR] THOZON and EMPHASIS; Cancel changes nothing.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QRadioButton;
class QWidget;

// A check box of the dialog: its control id, the bar it shows and the id of
// its caption in the dialog texts.
struct ToolSeigyoBox {
  int controlId;
  int barId;
  int group;  // 0 standard, 1 sub-toolbars, 2 information
};
// The check boxes in window order (the digitizer bar has none).
const std::vector<ToolSeigyoBox>& ToolSeigyoBoxes();

class TOOL_SEIGYO : public QDialog {
  Q_OBJECT
 public:
  // barOf gives the bar window of a bar id (null when there is none).
  TOOL_SEIGYO(QWidget* parent, std::function<QWidget*(int barId)> barOf);

  QCheckBox* box(int controlId) const;
  QRadioButton* radio(int controlId) const;

  // OK: applies the boxes and the position choice, then closes.
  void accept() override;
  void OnHelp();

 private:
  void Apply();

  std::function<QWidget*(int)> barOf_;
  std::map<int, QCheckBox*> boxes_;
  QRadioButton* save_ = nullptr;
  QRadioButton* noSave_ = nullptr;
};
