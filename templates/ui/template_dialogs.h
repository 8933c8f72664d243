// The template dialogs of the two template models: CDlgTpYVK1 (button
// sewing, dialog 220: series, shape, two pages) and CDlgTpKFN1 (buttonhole,
// dialog 219: shape, four pages). Both are built from the shape tables and
// page layouts; what they decide is in templates/template_dialog.h. Their
// pages are TemplatePropertyPage objects, one kind per page resource.
#pragma once

#include <QWidget>
#include <vector>

#include "dialogs/ui/dialog_form.h"
#include "templates/template_dialog.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

// One property page: the fields of a layout that sit on one page, with
// their labels; named after its page class (CPPgYVK1P01S, CPPgKFN1MES ...).
class TemplatePropertyPage : public QWidget {
  Q_OBJECT

 public:
  // `pattern`: the shape's pattern number (its pictures and, on the flowing
  // bar-tack pages, the labels of the two offsets).
  TemplatePropertyPage(QWidget* parent, int resource, int kind, int page, const TemplateFieldDef* layout,
                       int pattern);
  int resource() const { return resource_; }
  bool hasFields() const { return fields_ > 0; }
  // The page class of a page resource of a model.
  static const char* ClassName(int kind, int resource);

 signals:
  // 1 the under-sewing switch, 2 the shank-wrapping switch, 3 the marble width.
  void PageEvent(int event);

 private:
  int resource_;
  int fields_ = 0;
};

class TemplateDialog : public sq5::FormDialog {
  Q_OBJECT

 public:
  TemplateDialog(QWidget* parent, int kind);

  void OnOK() override;
  void OnCancel() override;
  void OnPreview();
  void OnOpenTemplate();
  void OnSaveTemplate();
  // A series (button sewing) or shape choice changed.
  void OnSeries(int series);
  void OnShapeChange();

  int kind() const { return kind_; }
  const TemplateShapeDef* currentRow() const { return row_; }
  QTabWidget* tabs() const { return tabs_; }
  // The combo of the series shown (button sewing) or the shape combo.
  QComboBox* shapeCombo() const;

 protected:
  void reject() override { OnCancel(); }

 private:
  int CreatePages(int mode, int keep);
  void DestroyPages();
  void LoadPageValues();
  void StorePageValues();
  void ShowPage(int tab);
  int SwitchSelection() const;
  void EnableSwitchedFields(int state);
  void OnPageEvent(int event);
  void UpdateNotes();
  void SelectShape(const TemplateShapeDef& row);
  void SaveDialogSettings();
  // Runs OK or Preview; true when the dialog may end.
  bool Run(bool preview);
  QWidget* FieldWidget(int slot) const;

  int kind_;
  int series_ = 0;
  int previousSeries_ = 0;
  int switchState_ = -1;
  const TemplateShapeDef* row_ = nullptr;
  const TemplateFieldDef* layout_ = nullptr;
  QComboBox* combos_[2] = {nullptr, nullptr};
  QButtonGroup* seriesGroup_ = nullptr;
  QButtonGroup* registration_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  std::vector<TemplatePropertyPage*> pages_;
};

class CDlgTpYVK1 : public TemplateDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 220;
  static constexpr int kTextBase = 22000;
  explicit CDlgTpYVK1(QWidget* parent);
};

class CDlgTpKFN1 : public TemplateDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 219;
  static constexpr int kTextBase = 21900;
  explicit CDlgTpKFN1(QWidget* parent);
};

// Installs the template sewing into the editor: the provider, the two
// dialogs (with `mainWindow` as parent) and the preview bar as registered
// dialogs and window (platform/ui/dialog_registry.h).
void InstallTemplateDialogs(QWidget* mainWindow);
void UninstallTemplateDialogs();
