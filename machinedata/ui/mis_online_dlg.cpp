/*
 * Lets the user send either the pattern being edited or a saved file over the serial link.
 * CMisOnline keeps the choice in its path, where an empty path stands for the edited pattern, and
 * its OK button stays disabled until one of the two choice handlers has called Chosen.
 * RunOnlineConnection shows the dialog, has the callback write the edited pattern to a work file
 * if that was chosen, and passes the resulting path to SendFileOnline.
 */
#include "machinedata/ui/mis_online_dlg.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "machinedata/ui/serial_link_windows.h"
#include "platform/file_system.h"
#include "view/ui/file_filters.h"

using namespace sq5;

namespace {

// With second set, only vector2Output counts; otherwise either flag is enough. The table and index
// are tested first, so no loaded table or no valid model means false.
bool ModelTakesVectorData(bool second) {
  if (g_ModelTable == nullptr || g_ModelIndex < 0 || g_ModelIndex >= g_ModelCount) return false;
  const MachineModelRecord& m = g_ModelTable[g_ModelIndex];
  return second ? m.vector2Output != 0 : m.vectorOutput != 0 || m.vector2Output != 0;
}

}  // namespace

CMisOnline::CMisOnline(QWidget* parent) : FormDialog(parent, "CMisOnline", kTextBase, kHelpTopic) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewLabel(1));
  auto* buttons = new QHBoxLayout;
  auto* edited = new QPushButton(Text(2), this);
  Name(edited, 872);
  auto* saved = new QPushButton(Text(3), this);
  Name(saved, 873);
  buttons->addWidget(edited);
  buttons->addWidget(saved);
  layout->addLayout(buttons);
  QLabel* send = NewLabel(4);
  Name(send, 933);
  layout->addWidget(send);
  auto* row = new QHBoxLayout;
  QLabel* what = NewLabel(5);
  Name(what, 932);
  chosenLabel_ = new QLabel(this);
  Name(chosenLabel_, 875);
  row->addWidget(what);
  row->addWidget(chosenLabel_, 1);
  layout->addLayout(row);
  statics_[0] = send;
  statics_[1] = what;
  QDialogButtonBox* box = NewButtons(layout, 6, 7, 8);
  (void)box;
  // What describes the choice starts disabled together with OK; Chosen enables both once there is
  // something to send.
  for (QWidget* w : {static_cast<QWidget*>(send), static_cast<QWidget*>(what),
                     static_cast<QWidget*>(chosenLabel_)})
    w->setEnabled(false);
  if (QWidget* ok = Control(1)) ok->setEnabled(false);
  // The pattern being edited can go only when it has sewing and the model
  // takes vector data.
  CVRD42KDoc* doc = GetEditDoc();
  edited->setEnabled(doc != nullptr && !doc->sewingList.IsEmpty() && ModelTakesVectorData(false));
  connect(edited, &QPushButton::clicked, this, &CMisOnline::OnEditedData);
  connect(saved, &QPushButton::clicked, this, &CMisOnline::OnSavedData);
  // Held as a replaceable function, which OnSavedData calls. A cancelled file dialog gives an
  // empty string.
  chooseFile = [this] {
    const QString file = QFileDialog::getOpenFileName(
        this, UiText(GetDialogTitleText(2)), QString::fromLocal8Bit(GetHdDataFolder()),
        OnlineFileFilters().join(QStringLiteral(";;")));
    return file.toLocal8Bit().toStdString();
  };
}

void CMisOnline::Chosen(const QString& label) {
  chosenLabel_->setText(label);
  for (QWidget* w : statics_) w->setEnabled(true);
  chosenLabel_->setEnabled(true);
  if (QWidget* ok = Control(1)) ok->setEnabled(true);
}

void CMisOnline::OnEditedData() {
  // Drops a file picked earlier, which would otherwise be sent in place of the edited pattern.
  path_.clear();
  Chosen(UiText(GetConfirmText(kConfirmDataBeingEdited)));
}

void CMisOnline::OnSavedData() {
  const std::string file = chooseFile ? chooseFile() : std::string();
  // Cancelling the file dialog keeps the previous choice and the data folder.
  if (file.empty()) return;
  // The folder of the chosen file becomes the data folder of the dialogs.
  const QFileInfo info(QString::fromLocal8Bit(file.c_str()));
  const std::string folder = info.absolutePath().toLocal8Bit().toStdString();
  // strncpy adds no terminator when the source fills the count, so the buffer is zeroed and its
  // last byte left alone; a longer folder is cut.
  std::memset(g_HdDataFolder, 0, sizeof g_HdDataFolder);
  std::strncpy(g_HdDataFolder, folder.c_str(), sizeof g_HdDataFolder - 1);
  path_ = file;
  Chosen(info.fileName());
}

namespace sq5 {

QStringList OnlineFileFilters() {
  // One entry a description and pattern pair ("Vector files (*.VDT)|*.VDT|").
  std::string pairs = TableTextAt(g_VectorFilterTable, 0);
  if (ModelTakesVectorData(true)) pairs += TableTextAt(g_VectorFilterTable, 1);
  return DialogFilters(pairs);
}

int RunOnlineConnection(QWidget* parent,
                        const std::function<bool(const std::string& path)>& writeEditedPattern) {
  std::string path;
  bool temporary = false;
  for (;;) {
    // A new dialog for each pass, so a choice whose writing failed is not carried over.
    CMisOnline dialog(parent);
    if (dialog.DoModal() != 1) return 0;
    if (!dialog.path().empty()) {
      path = dialog.path();
      break;
    }
    path = std::string(g_WorkFolder) + "/" + kOnlineWorkFileName;
    // If there is no callback or it fails, the loop opens the dialog again; the way out is then a
    // cancel or another choice.
    if (writeEditedPattern && writeEditedPattern(path)) {
      temporary = true;
      break;
    }
  }
  const int sent = SendFileOnline(parent, path);
  // Only the work file is removed, whatever the result of sending; a file the user picked stays.
  if (temporary) RemoveFile(path);
  return sent;
}

}  // namespace sq5
