/*
 * Extends Qt's own file dialog with a panel of device buttons and with handling of the file type
 * list. The constructor builds everything; the caller then runs DoModal and reads GetPathName and
 * GetFileExt. The device buttons act at once by writing the global g_CurrentMedium, whether or not
 * the dialog is accepted later. Choosing a file type rewrites the extension in the name field and
 * may set remembered_, which GetFileExt prefers to the extension of the selected name.
 */
#include "view/ui/myfiledlg.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "app/message_tables.h"
#include "platform/code_page.h"
#include "platform/resource_text.h"
#include "app/document_globals.h"
#include "app/startup.h"

namespace {

// Texts of the device panel (template 179).
QString PanelText(int n) {
  // Panel text n has the id 17900 + n, so n = 3 reads 17903; a missing text gives an empty string.
  const std::string* text = sq5::ActiveLanguageLibrary().TextUtf8("dialogs", 17900 + n);
  return text ? QString::fromStdString(*text) : QString();
}

// The table holds its titles in the interface code page, so they pass through UTF-8 on the way to
// a QString. Entry 0 is the open title, entry 1 the save title.
QString TitleText(int n) {
  std::string utf8;
  sq5::UiCodePageToUtf8(sq5::CurrentUiCodePage(), sq5::TableTextAt(g_DialogTitleTable, n), &utf8);
  return QString::fromStdString(utf8);
}

}  // namespace

MYFILEDLG::MYFILEDLG(QWidget* parent, bool open, const QString& folder, const QStringList& filters,
                     const QString& fileName)
    : QFileDialog(parent) {
  setObjectName(QStringLiteral("MYFILEDLG"));
  // The grid layout and the named child widgets used further down exist only in Qt's own dialog,
  // so this has to be set before they are looked up.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  setDirectory(folder);
  setNameFilters(filters);
  setWindowTitle(TitleText(open ? 0 : 1));
  if (!fileName.isEmpty()) selectFile(fileName);
  // The device panel beside the file list.
  auto* panel = new QGroupBox(PanelText(0), this);
  panel->setObjectName(QStringLiteral("devicePanel"));
  auto* column = new QVBoxLayout(panel);
  // The two lines tell how to read by pattern number: an open dialog's
  // alone.
  if (open) {
    auto* lines = new QLabel(PanelText(1) + QLatin1Char('\n') + PanelText(2), panel);
    lines->setObjectName(QStringLiteral("devicePanelLines"));
    column->addWidget(lines);
  }
  // H/D, F/D, MEDIA (the media card, medium 4) and ROM, by the medium
  // each stands for.
  const struct {
    int id, medium, text;
  } buttons[kDeviceButtons] = {{539, 1, 3}, {543, 2, 4}, {549, 4, 7}, {548, 3, 5}};
  for (int i = 0; i < kDeviceButtons; ++i) {
    devices_[i] = new QPushButton(PanelText(buttons[i].text), panel);
    devices_[i]->setObjectName(QStringLiteral("ctl%1").arg(buttons[i].id));
    devices_[i]->setProperty("medium", buttons[i].medium);
    devices_[i]->setCheckable(true);
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter could
    // press a device button instead of accepting the dialog.
    devices_[i]->setAutoDefault(false);
    column->addWidget(devices_[i]);
    // Copied into a local so the lambda holds the value; the buttons table is gone once the
    // constructor returns.
    const int medium = buttons[i].medium;
    connect(devices_[i], &QPushButton::toggled, this,
            [this, medium](bool checked) { OnDevice(medium, checked); });
  }
  auto* help = new QPushButton(PanelText(6), panel);
  help->setObjectName(QStringLiteral("ctl477"));
  help->setAutoDefault(false);
  column->addWidget(help);
  // The help topic follows from the window title, not from a stored flag: the open title gives
  // 4003, anything else 4008. Changing the title therefore changes the topic.
  connect(help, &QPushButton::clicked, this, [this] {
    ::ShowHelpTopic(windowTitle() == TitleText(0) ? 4003 : 4008);
  });
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
  connect(this, &QFileDialog::filterSelected, this, &MYFILEDLG::OnTypeChange);
  // The type list shows its entries whole (their extensions are what the
  // user chooses by), within the screen.
  if (auto* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
    types->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    types->view()->setTextElideMode(Qt::ElideNone);
    // Widens the popup list to its longest entry, independently of the width of the closed box.
    types->view()->setMinimumWidth(types->view()->sizeHintForColumn(0));
    int width = sizeHint().width();
    if (const QScreen* screen = parent != nullptr ? parent->screen() : this->screen())
      width = std::min(width, screen->availableGeometry().width());
    // Only ever widens. A hint of 900 on an 800-pixel screen gives 800, and a dialog already that
    // wide is left alone.
    if (width > this->width()) resize(width, height());
  }
}

// Returns 2, not 0, when the dialog is not accepted, so callers must compare with 1 instead of
// testing for non-zero.
int MYFILEDLG::DoModal() { return exec() == QDialog::Accepted ? 1 : 2; }

QString MYFILEDLG::GetPathName() const {
  const QStringList files = selectedFiles();
  return files.isEmpty() ? QString() : files.front();
}

// The extension comes without its dot. Only the part after the last slash is searched, so a dot in
// a folder name is not mistaken for one.
QString MYFILEDLG::GetFileExt() const {
  if (!remembered_.isEmpty()) return remembered_;
  const QString name = GetPathName().section(QLatin1Char('/'), -1);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1);
}

// The name field takes the last pattern's extension, while remembered_ keeps the first one's when
// there are several. With "X.Y" typed, "Data (*.A *.B)" turns the field into "X.B" and GetFileExt
// returns "A"; "Data (*.A)" gives "X.A" and clears remembered_.
void MYFILEDLG::OnTypeChange(const QString& filter) {
  auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (edit == nullptr) return;
  QString name = edit->text();
  if (name.isEmpty()) {
    remembered_.clear();
    return;
  }
  // The patterns of the entry: "description (*.A *.B)".
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(([^)]*)\\)")).match(filter);
  if (!m.hasMatch()) return;
  const QStringList patterns = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (patterns.isEmpty()) return;
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  const QString last = patterns.back();
  const QString extension = last.mid(last.lastIndexOf(QLatin1Char('.')));
  if (patterns.size() > 1) {
    const QString first = patterns.front();
    remembered_ = first.mid(first.indexOf(QLatin1Char('.')) + 1);
  } else {
    remembered_.clear();
  }
  // A wildcard extension such as ".*" cannot be appended, so the typed name stays whole;
  // remembered_ has already been updated by then.
  if (extension.contains(QLatin1Char('*'))) return;
  edit->setText(name + extension);
}

// Makes the buttons exclusive but, unlike radio buttons, lets the pressed one be released, which
// sets the medium to 0.
void MYFILEDLG::OnDevice(int medium, bool checked) {
  if (!checked) {
    if (g_CurrentMedium == medium) g_CurrentMedium = 0;
    return;
  }
  g_CurrentMedium = medium;
  for (QPushButton* button : devices_) {
    if (button->property("medium").toInt() == medium) continue;
    // Keeps the release of the other buttons from calling back into this slot through toggled.
    const QSignalBlocker block(button);
    button->setChecked(false);
  }
}
