#include "machinedata/ui/serial_link_windows.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/command_ids.h"
#include "app/editor_globals.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "dialogs/ui/dialog_form.h"
#include "machinedata/rom_operations.h"
#include "machinedata/serial_settings.h"
#include "view/command_router.h"
#include "view/tool_host.h"

namespace sq5 {

namespace {

// Texts of the transfer window and of the ROM wait windows (dialog texts).
constexpr int kOnlineTextBase = 33000;  // 0 caption, 1 "sending"
constexpr int kRomWaitTextBase = 19100;  // 0 caption, 1 reading, 2 writing, 3 connecting

SerialPortOpener OnlinePortOpener(int comNumber) {
  const std::string path = ComPortDevicePath(comNumber);
  return [path] { return OpenSerialDevice(path); };
}

// A modeless window that says the link is busy while a synchronous
// operation runs on the UI thread.
class RomWaitWindow {
 public:
  RomWaitWindow(QWidget* parent, int text) : window_(new QDialog(parent)) {
    window_->setWindowTitle(DialogText(kRomWaitTextBase));
    auto* layout = new QVBoxLayout(window_);
    layout->addWidget(new QLabel(DialogText(kRomWaitTextBase + text), window_));
    window_->setModal(false);
    window_->show();
    QApplication::processEvents();
  }
  ~RomWaitWindow() { delete window_; }
  RomWaitWindow(const RomWaitWindow&) = delete;
  RomWaitWindow& operator=(const RomWaitWindow&) = delete;

 private:
  QDialog* window_;
};

RomTarget WriterTarget() {
  RomTarget target;
  target.writer = true;
  target.settings = LoadRomSettings();
  const std::string path = ComPortDevicePath(target.settings.comm);
  target.openPort = [path] { return OpenSerialDevice(path); };
  target.clock = &SystemClock();
  target.confirm = [](int n) {
    const int answer = HostConfirm(n, n == kRomConfirmOverwriteDevice ? 4 : 1);
    return answer == 1 || answer == 6;  // OK or Yes
  };
  return target;
}

// Shows the message of a failed ROM operation; true when it failed.
bool ReportRom(const RomTarget& target, int result) {
  if (result == 0 || result == kRomCancelled) return result != 0;
  if (!target.detail.empty() && (result == kRomMsgLink || result == kRomMsgFaulty))
    HostMessageText(result, std::string(GetMessageText(result)) + target.detail);
  else if (result > 0)
    HostMessage(result);
  return true;
}

}  // namespace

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
    result_ = {false, kOnlineMsgNoThread};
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
                   sq5::Clock& clock, const OnlineSettings& settings) {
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
    HostMessageText(0, GetConfirmText(kOnlineConfirmFinished));
    return 1;
  }
  if (result.message != 0) HostMessage(result.message);
  return 0;
}

int SendFileOnline(QWidget* parent, const std::string& path) {
  const OnlineSettings settings = LoadOnlineSettings();
  return SendFileOnline(parent, path, OnlinePortOpener(settings.comm), SystemClock(), settings);
}

bool ReadRomToHexFile(QWidget* parent, const std::string& path, int romType) {
  RomTarget target = WriterTarget();
  int result;
  {
    RomWaitWindow wait(parent, 1);
    result = CopyRomToHexFile(target, romType, path);
  }
  return ReportRom(target, result);
}

bool TransferHexFileToRom(QWidget* parent, const std::string& path) {
  RomTarget target = WriterTarget();
  int result;
  {
    RomWaitWindow wait(parent, 2);
    result = WriteHexFileToRom(target, path);
  }
  return ReportRom(target, result);
}

void RegisterSerialLinkCommands() {
  RegisterCommandHandler(cmd::kHexFileInput, [] {
    const int romType = g_MachineType == 16 ? 16 : 11;
    const QString path = QFileDialog::getSaveFileName(
        QApplication::activeWindow(), QString(), QString::fromLocal8Bit(GetHdDataFolder()),
        romType == 16 ? QStringLiteral("*.QJ") : QStringLiteral("*.HEX"));
    if (!path.isEmpty()) ReadRomToHexFile(QApplication::activeWindow(), path.toLocal8Bit().toStdString(), romType);
  });
  RegisterCommandHandler(cmd::kHexFileTransfer, [] {
    const QString path = QFileDialog::getOpenFileName(
        QApplication::activeWindow(), QString(), QString::fromLocal8Bit(GetHdDataFolder()),
        QStringLiteral("*.HEX *.QJ"));
    if (!path.isEmpty()) TransferHexFileToRom(QApplication::activeWindow(), path.toLocal8Bit().toStdString());
  });
}

}  // namespace sq5
