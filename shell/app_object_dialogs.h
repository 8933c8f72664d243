// The about box and the version box of the application.
#pragma once

#include <QDialog>

// About box: the program's name, its icon, a version line, OK.
class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

// Version box (the view's version command): product name and version.
class VER_DLG : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 187;
  explicit VER_DLG(QWidget* parent = nullptr);
};

// Registers the version box under its template, so that the version
// command opens it.
void RegisterVersionDialog();
