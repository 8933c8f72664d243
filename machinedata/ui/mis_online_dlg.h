// The online-connection dialog CMisOnline (template 329): the user picks
// what goes to the machine, the pattern being edited or a saved vector
// file. RunOnlineConnection is the whole command: the choice, the edited
// pattern written as a vector file in the work folder by the caller's
// writer (shown again while that write fails), the transfer, and the
// temporary file removed.
#pragma once

#include <QStringList>
#include <functional>
#include <string>

#include "dialogs/ui/dialog_form.h"

class QLabel;
class QPushButton;

class CMisOnline : public sq5::FormDialog {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 329;
  static constexpr int kTextBase = 32900;
  static constexpr int kHelpTopic = 8005;

  explicit CMisOnline(QWidget* parent = nullptr);
  // The file chosen; empty for the pattern being edited.
  const std::string& path() const { return path_; }
  void OnEditedData();
  void OnSavedData();
  // What the saved-data button would open (tests answer the file dialog).
  std::function<std::string()> chooseFile;

 private:
  void Chosen(const QString& label);
  std::string path_;
  QLabel* chosenLabel_ = nullptr;
  QWidget* statics_[2] = {};
};

namespace sq5 {

// The file types of the saved-file choice: vector files, and vector-2 files
// when the current model takes them.
QStringList OnlineFileFilters();

// The name of the edited pattern's file in the work folder.
inline constexpr char kOnlineWorkFileName[] = "MIS_ONL_AWFNAME.VDT";

// The online-connection command. `writeEditedPattern` writes the pattern
// being edited as vector data to the path it is given and answers whether
// it was written (it shows its own message otherwise). 1 when the machine
// accepted a file.
int RunOnlineConnection(QWidget* parent,
                        const std::function<bool(const std::string& path)>& writeEditedPattern);

}  // namespace sq5
