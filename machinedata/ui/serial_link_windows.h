// The windows of the serial links.
//
// SendFileOnline: the online transfer of one vector-data file to the
// machine. The transfer runs on a worker thread that owns the port from
// opening to closing; this window only shows the progress it is sent
// (queued onto the UI thread), shows the one message at the end and
// closes. Enter and Esc do nothing: the protocol or its time-out ends it.
//
// ReadRomToHexFile / TransferHexFileToRom: the HEX-file commands through
// the ROM writer, with a wait window while the link works.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machinedata/online_transfer.h"
#include "machinedata/rom_operations.h"

class QLabel;
class QProgressBar;

namespace sq5 {

// Sends the file at `path` (VDT or VD2) to the machine of [ONLINE]. 1 when
// the machine accepted it, 0 after a failure (message shown).
int SendFileOnline(QWidget* parent, const std::string& path);
// The same with a port opener and clock of the caller's choosing (tests);
// a failure of the link names `portName` after its text.
int SendFileOnline(QWidget* parent, const std::string& path, SerialPortOpener opener,
                   sq5::Clock& clock, const OnlineSettings& settings,
                   const std::string& portName = std::string());

// The HEX-file commands: true when they failed (the message was shown).
// The file is checked first: it exists or can be made (a missing folder is
// made).
bool ReadRomToHexFile(QWidget* parent, const std::string& path, int romType);
bool TransferHexFileToRom(QWidget* parent, const std::string& path);

// Gives the HEX-file commands (1283 read the device into a file, 1284
// write a file into the device) their handlers: the file dialog, then the
// command body. Registers the windows the machine data run through the user
// host: the online-connection command and the ROM writer's hand-over of the
// device read and write (kWindowRomRead, kWindowRomTransfer), each with its
// wait window.
void RegisterSerialLinkCommands();

// The ROM writer of the settings ([ROM], the port of "COM n") as the target
// of the ROM operations, with the questions asked of the user.
RomTarget RomWriterTarget();
// Shows the message of a failed ROM operation (with its detail); true when
// it failed (a question the user declined counts, with no message).
bool ReportRomResult(const RomTarget& target, int result);

// The ROM writer's directory (with its wait window) and the erase of the
// whole device: 0, or the failure's message (shown).
int ReadRomWriterDirectory(QWidget* parent, int romType, std::vector<uint8_t>* memory);
int EraseRomWriter(QWidget* parent, int romType);
// Deletes the numbers first..last of the ROM writer or of the image file
// `imagePath` (empty: the writer): 0, or the failure's message (shown).
int DeleteRomNumbers(QWidget* parent, const std::string& imagePath, int romType, int first, int last);

// The clock of both links (null: the system clock). Tests put a fast
// clock in so the links' pauses and time-outs take milliseconds.
void SetSerialLinkClock(sq5::Clock* clock);

// The ROM writer's hand-over of one pattern: the single-pattern image at
// `imagePath` put into the device, or pattern `slot` of the device taken
// out into an image at `imagePath`. 0, or the failure's message (shown).
int TransferImageToRomWriter(QWidget* parent, const std::string& imagePath, int romType);
int ReadRomWriterPattern(QWidget* parent, const std::string& imagePath, int romType, int slot);

// The transfer window (template 330; its caption names the transfer).
class CMisOnlineMsg : public QDialog {
  Q_OBJECT

 public:
  CMisOnlineMsg(QWidget* parent, std::unique_ptr<OnlineTransfer> transfer);
  ~CMisOnlineMsg() override;
  // Runs the transfer; the result of the worker.
  OnlineResult RunTransfer();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override {}

 private:
  void OnProgress(uint32_t sent, uint32_t total);
  void OnEnd(OnlineResult result);

  QLabel* text_ = nullptr;
  QProgressBar* progress_ = nullptr;
  std::unique_ptr<OnlineTransferWorker> worker_;
  OnlineTransfer* transfer_ = nullptr;
  OnlineResult result_;
};

}  // namespace sq5
