#include "machinedata/ui/serial_link_windows.h"

#include <QApplication>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QWindow>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/command_ids.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/user_host.h"
#include "dialogs/ui/dialog_form.h"
#include "machinedata/device_io.h"
#include "machinedata/rom_operations.h"
#include "machinedata/ui/mis_online_dlg.h"
#include "app/message_tables.h"
#include "machinedata/file_formats.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/ui/dialog_registry.h"
#include "view/ui/file_filters.h"
#include "view/ui/myfiledlg.h"
#include "machinedata/serial_settings.h"
#include "view/command_router.h"
#include "view/tool_host.h"

namespace sq5 {

namespace {

// Texts of the transfer window and of the ROM wait windows (dialog texts).
constexpr int kOnlineTextBase = 33000;  // 0 caption, 1 "sending"
constexpr int kRomWaitTextBase = 19100;  // + 0 the caption, + RomWaitText the text
enum RomWaitText { kWaitReading = 1, kWaitWriting = 2, kWaitConnecting = 3, kWaitErasing = 4 };

SerialPortOpener OnlinePortOpener(int comNumber) {
  const std::string path = ComPortDevicePath(comNumber);
  return [path] { return OpenSerialDevice(path); };
}

// A modeless window that says the link is busy while a synchronous
// operation runs on the UI thread. It is drawn, title and text, before the
// operation starts: the UI thread then waits on the writer and paints
// nothing. With a target on the writer it says "connecting" until the
// writer's port is open, then the operation's own text.
class RomWaitWindow {
 public:
  RomWaitWindow(QWidget* parent, RomWaitText text, RomTarget* target = nullptr)
      : window_(new QDialog(parent)), text_(text) {
    window_->setObjectName(QStringLiteral("ROMMSG_DLG"));
    window_->setWindowTitle(DialogText(kRomWaitTextBase));
    auto* layout = new QVBoxLayout(window_);
    const bool connecting = target != nullptr && target->writer;
    label_ = new QLabel(DialogText(kRomWaitTextBase + (connecting ? kWaitConnecting : text)), window_);
    layout->addWidget(label_);
    window_->setModal(false);
    window_->show();
    ShowNow();
    if (connecting) target->connected = [this] { ShowText(text_); };
  }
  ~RomWaitWindow() { delete window_; }
  RomWaitWindow(const RomWaitWindow&) = delete;
  RomWaitWindow& operator=(const RomWaitWindow&) = delete;

 private:
  void ShowText(int text) {
    label_->setText(DialogText(kRomWaitTextBase + text));
    window_->adjustSize();
    ShowNow();
  }

  // Lets the window system map the window (up to a fifth of a second) and
  // paints it at once.
  void ShowNow() {
    QElapsedTimer waited;
    waited.start();
    QApplication::processEvents();
    while (window_->windowHandle() != nullptr && !window_->windowHandle()->isExposed() &&
           waited.elapsed() < 200)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    window_->repaint();
    QApplication::processEvents();
  }

  QDialog* window_;
  QLabel* label_ = nullptr;
  RomWaitText text_;
};

sq5::Clock* g_linkClock = nullptr;

sq5::Clock& LinkClock() { return g_linkClock != nullptr ? *g_linkClock : SystemClock(); }

}  // namespace

RomTarget RomWriterTarget() {
  RomTarget target;
  target.writer = true;
  target.settings = LoadRomSettings();
  const std::string path = ComPortDevicePath(target.settings.comm);
  target.openPort = [path] { return OpenSerialDevice(path); };
  target.portName = ComPortDescription(target.settings.comm);
  target.clock = &LinkClock();
  target.confirm = [](int n) {
    const int answer = HostConfirm(n, n == kConfirmDeleteRomData ? 4 : 1);
    return answer == 1 || answer == 6;  // OK or Yes
  };
  return target;
}

bool ReportRomResult(const RomTarget& target, int result) {
  if (result == 0 || result == kRomCancelled) return result != 0;
  std::string text = result > 0 ? GetMessageText(result) : "";
  if (!target.detail.empty() && (result == kMsgRomLink || result == kMsgFileFaulty)) text += target.detail;
  // A failure at the writer's port names the port tried.
  if (target.writer && !target.portName.empty() && (result == kMsgRomLink || result == kMsgComPortOpen))
    text += "\n\n" + target.portName;
  if (result > 0) HostMessageText(result, text);
  return true;
}

CMisOnlineMsg::CMisOnlineMsg(QWidget* parent, std::unique_ptr<OnlineTransfer> transfer)
    : QDialog(parent) {
  setWindowTitle(DialogText(kOnlineTextBase));
  auto* layout = new QVBoxLayout(this);
  text_ = new QLabel(DialogText(kOnlineTextBase + 1), this);
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 1000);
  progress_->setValue(0);
  layout->addWidget(text_);
  layout->addWidget(progress_);
  transfer_ = transfer.get();
  // The worker reports through queued calls: every widget is touched on
  // the UI thread only. A guarded pointer drops calls that arrive after
  // the window is gone.
  QPointer<CMisOnlineMsg> self(this);
  transfer_->onProgress = [self](uint32_t sent, uint32_t total) {
    QMetaObject::invokeMethod(
        qApp, [self, sent, total] { if (self) self->OnProgress(sent, total); }, Qt::QueuedConnection);
  };
  worker_ = std::make_unique<OnlineTransferWorker>(std::move(transfer), [self](OnlineResult r) {
    QMetaObject::invokeMethod(qApp, [self, r] { if (self) self->OnEnd(r); }, Qt::QueuedConnection);
  });
}

CMisOnlineMsg::~CMisOnlineMsg() {
  // Stops and joins the worker: the port is closed by its owner before the
  // window goes.
  worker_.reset();
}

OnlineResult CMisOnlineMsg::RunTransfer() {
  if (!worker_->Start()) {
    result_ = {false, kMsgNoThread};
    return result_;
  }
  exec();
  worker_->Join();
  return result_;
}

void CMisOnlineMsg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CMisOnlineMsg::OnProgress(uint32_t sent, uint32_t total) {
  if (total > 0) progress_->setValue(static_cast<int>(static_cast<uint64_t>(sent) * 1000 / total));
}

void CMisOnlineMsg::OnEnd(OnlineResult result) {
  result_ = result;
  done(result.finished ? QDialog::Accepted : QDialog::Rejected);
}

int SendFileOnline(QWidget* parent, const std::string& path, SerialPortOpener opener,
                   sq5::Clock& clock, const OnlineSettings& settings, const std::string& portName) {
  std::vector<uint8_t> image;
  if (const int message = LoadSendFile(path, &image)) {
    HostMessage(message);
    return 0;
  }
  auto transfer = std::make_unique<OnlineTransfer>(std::move(opener), clock, settings, std::move(image));
  OnlineResult result;
  {
    CMisOnlineMsg window(parent, std::move(transfer));
    result = window.RunTransfer();
  }
  // The one message of the transfer, shown after its window and port are
  // closed.
  if (result.finished) {
    HostMessageText(kMsgOwnText, GetConfirmText(kConfirmTransferFinished));
    return 1;
  }
  if (result.message != 0) {
    // The machine is reached through the port: the message names it.
    std::string text = GetMessageText(result.message);
    if (!portName.empty()) text += "\n\n" + portName;
    HostMessageText(result.message, text);
  }
  return 0;
}

int SendFileOnline(QWidget* parent, const std::string& path) {
  const OnlineSettings settings = LoadOnlineSettings();
  return SendFileOnline(parent, path, OnlinePortOpener(settings.comm), LinkClock(), settings,
                        ComPortDescription(settings.comm));
}

bool ReadRomToHexFile(QWidget* parent, const std::string& path, int romType) {
  if (const int refused = CheckTargetFileCreatable(path)) {
    HostMessage(refused);
    return true;
  }
  RomTarget target = RomWriterTarget();
  int result;
  {
    RomWaitWindow wait(parent, kWaitReading, &target);
    result = CopyRomToHexFile(target, romType, path);
  }
  return ReportRomResult(target, result);
}

bool TransferHexFileToRom(QWidget* parent, const std::string& path) {
  if (const int refused = CheckTargetFileCreatable(path)) {
    HostMessage(refused);
    return true;
  }
  RomTarget target = RomWriterTarget();
  int result;
  {
    RomWaitWindow wait(parent, kWaitWriting, &target);
    result = WriteHexFileToRom(target, path);
  }
  return ReportRomResult(target, result);
}

void SetSerialLinkClock(sq5::Clock* clock) { g_linkClock = clock; }

int TransferImageToRomWriter(QWidget* parent, const std::string& imagePath, int romType) {
  std::string image;
  if (!::ReadWholeFile(imagePath, &image)) {
    HostMessage(kMsgOpenError);
    return kMsgOpenError;
  }
  RomTarget target = RomWriterTarget();
  int result;
  {
    RomWaitWindow wait(parent, kWaitWriting, &target);
    result = TransferPatternToRom(target, romType, image);
  }
  ReportRomResult(target, result);
  return result;
}

int ReadRomWriterPattern(QWidget* parent, const std::string& imagePath, int romType, int slot) {
  RomTarget target = RomWriterTarget();
  std::string image;
  int result;
  {
    RomWaitWindow wait(parent, kWaitReading, &target);
    result = ReadRomPattern(target, romType, slot, &image);
  }
  if (result == 0 && ReplaceFile(imagePath, image) != 0) result = kMsgOpenError;
  ReportRomResult(target, result);
  return result;
}

int ReadRomWriterDirectory(QWidget* parent, int romType, std::vector<uint8_t>* memory) {
  RomTarget target = RomWriterTarget();
  int result;
  {
    RomWaitWindow wait(parent, kWaitReading, &target);
    result = ReadRomDirectory(target, romType, memory);
  }
  ReportRomResult(target, result);
  return result;
}

int EraseRomWriter(QWidget* parent, int romType) {
  RomTarget target = RomWriterTarget();
  int result;
  {
    RomWaitWindow wait(parent, kWaitErasing, &target);
    result = EraseRom(target, romType);
  }
  ReportRomResult(target, result);
  return result;
}

int DeleteRomNumbers(QWidget* parent, const std::string& imagePath, int romType, int first, int last) {
  RomTarget target = imagePath.empty() ? RomWriterTarget() : RomTarget{};
  target.imagePath = imagePath;
  int result;
  {
    RomWaitWindow wait(parent, kWaitWriting, &target);
    result = DeleteRomPatterns(target, romType, first, last);
  }
  ReportRomResult(target, result);
  return result;
}

namespace {

// The filter of the HEX-file commands: the two ROM image kinds by the
// extensions of the settings, each marked by a pattern no file matches.
QStringList HexFileFilters() {
  const auto text = [](int i) { return std::string(GetFileFilterText(0, i - 1)); };
  const std::string uxm = g_UxmRomFileExt;
  const std::string qj = g_QjRomFileExt;
  std::string pairs;
  if (!uxm.empty()) pairs += text(4) + uxm + text(5) + "*.K[-;" + text(6) + uxm + text(7);
  if (!qj.empty()) pairs += text(8) + qj + text(9) + "*.K-];" + text(10) + qj + text(11);
  return DialogFilters(pairs + "|");
}

// The HEX-file commands: the program's file dialog (a save dialog to read
// the device into a file, an open dialog to write a file into it), then
// the command body, the dialog again while the body fails.
void RunHexFileCommand(bool readDevice) {
  ResetToolState(2);
  QWidget* parent = QApplication::activeWindow();
  for (;;) {
    MYFILEDLG dialog(parent, !readDevice, QString::fromLocal8Bit(GetHdDataFolder()), HexFileFilters());
    if (readDevice) dialog.setWindowTitle(UiText(GetDialogTitleText(1)));
    if (dialog.DoModal() != 1) return;
    const QString chosen = dialog.GetPathName();
    const QFileInfo info(chosen);
    const std::string folder = info.absolutePath().toLocal8Bit().toStdString();
    std::snprintf(g_HdDataFolder, sizeof g_HdDataFolder, "%s", folder.c_str());
    // The kind by the chosen file's extension; one extension for both
    // kinds: the user says which is meant.
    const QString ext = dialog.GetFileExt().toUpper();
    const QString uxm = QString::fromLocal8Bit(g_UxmRomFileExt).toUpper();
    const QString qj = QString::fromLocal8Bit(g_QjRomFileExt).toUpper();
    int romType = 11;
    if (uxm == qj) {
      if (readDevice) {
        const int answer = HostConfirm(kConfirmAsUxm11, kMbYesNoCancel);
        if (answer == kIdCancel) return;
        romType = answer == kIdYes ? 11 : 16;
      }
    } else if (ext == qj) {
      romType = 16;
    }
    QString path = chosen;
    const QString kindExt = romType == 11 ? uxm : qj;
    if (info.suffix().toUpper() != kindExt && !kindExt.isEmpty())
      path += QLatin1Char('.') + QString::fromLocal8Bit(romType == 11 ? g_UxmRomFileExt : g_QjRomFileExt);
    const std::string target = path.toLocal8Bit().toStdString();
    const bool failed = readDevice ? ReadRomToHexFile(parent, target, romType)
                                   : TransferHexFileToRom(parent, target);
    if (!failed) return;
  }
}

}  // namespace

void RegisterSerialLinkCommands() {
  RegisterCommandHandler(cmd::kHexFileInput, [] { RunHexFileCommand(true); });
  RegisterCommandHandler(cmd::kHexFileTransfer, [] { RunHexFileCommand(false); });
  // The windows the machine data run through the user host; each opens
  // over the active window.
  RegisterWindow(kWindowOnlineConnection, [](QWidget*, const WindowRequest&) {
    ResetToolState(2);
    return RunOnlineConnection(QApplication::activeWindow(),
                               [](const std::string& path) { return WriteOnlineWorkFile(path); });
  });
  RegisterWindow(kWindowRomTransfer, [](QWidget*, const WindowRequest& r) {
    return TransferImageToRomWriter(QApplication::activeWindow(), r.path, r.kind) == 0 ? 0 : -1;
  });
  RegisterWindow(kWindowRomRead, [](QWidget*, const WindowRequest& r) {
    return ReadRomWriterPattern(QApplication::activeWindow(), r.path, r.kind, r.number) == 0 ? 0 : -1;
  });
}

}  // namespace sq5
