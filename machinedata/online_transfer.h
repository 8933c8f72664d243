// The online transfer of one vector-data file to a machine over a serial
// port: connection start, the file as one piece (a single-packet frame, or
// a begin record and packets, each answered "$OK"), on "$NO" the file again
// in blocks of the next smaller size, the machine's status after each
// piece; DLE grants, ACK and NAK with resends, reply time-outs.
//
// One object runs one transfer on the thread that calls Run (the worker of
// OnlineTransferWorker): that thread opens, uses and closes the port, and
// the reply and grant timers are deadlines it checks itself, so the port
// has exactly one owner. Another thread only asks it to stop (Cancel) and
// receives its progress and result through callbacks called on the worker.
// No Qt; messages are error-table numbers for the caller to show.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "machinedata/online_frame.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

// The settings of section ONLINE.
struct OnlineSettings {
  int comm = 1;
  int speed = 115200;
  int dataLength = 8;
  int parity = 0;
  int stopBit = 0;        // 1 two stop bits, else one
  int timeoutSeconds = 8;  // reply time-out
  int waitMs = 10;         // pause before every write
};

inline constexpr uint32_t kOnlineMaxFileSize = 3276800;

// Reads the file to send into `image`: 0, or the message number (425 no
// status, 432 empty, 421 too large, 171 cannot be opened, 167 short read).
int LoadSendFile(const std::string& path, std::vector<uint8_t>* image);

// Opens the port of a transfer (the device of COM n); null when it cannot
// be opened.
using SerialPortOpener = std::function<std::unique_ptr<sq5::SerialPort>()>;

struct OnlineResult {
  bool finished = false;  // the machine accepted the whole file
  int message = 0;        // error-table number of a failure, 0 when finished
};

class OnlineTransfer {
 public:
  OnlineTransfer(SerialPortOpener opener, sq5::Clock& clock, const OnlineSettings& settings,
                 std::vector<uint8_t> image);

  // Called on the worker with the bytes of the file handed to the port so
  // far and the file size.
  std::function<void(uint32_t sent, uint32_t total)> onProgress;

  // Runs the whole transfer on the calling thread; the port is closed when
  // it returns.
  OnlineResult Run();
  // Asks Run to stop (any thread); Run then closes the port and returns
  // with the message it has, or 177 when the stop came from a time-out.
  void Cancel() { cancel_.store(true); }

  // Protocol states.
  enum State { kIdle = 0, kConnecting = 1, kAwaitingOk = 2, kAwaitingStatus = 3 };

 private:
  enum Step { kGoOn, kFail, kDone };

  Step ReceiveAndDispatch();
  Step HandleMachineReply(const ReceivedFrame& frame);
  Step StartDataTransfer();
  Step SendNextPacket();
  Step ChooseBlockSize();
  bool WriteBytes(const uint8_t* data, size_t count);
  bool SendCurrentFrame();
  bool SendAck();
  bool SendNak();
  bool Resend();
  void MakeCurrent(const std::vector<uint8_t>& frame);
  Step Fail(int message);
  void ArmReplyTimer();
  void ReportProgress(uint32_t sentInPiece);
  // After a finished transfer the last ACK is let out before the close;
  // otherwise both queues are dropped.
  void ClosePort(bool finished = false);

  SerialPortOpener opener_;
  sq5::Clock& clock_;
  OnlineSettings settings_;
  std::vector<uint8_t> image_;
  std::unique_ptr<sq5::SerialPort> port_;
  std::atomic<bool> cancel_{false};

  CMisOnlineForward forward_;
  State state_ = kIdle;
  int message_ = 0;
  bool finished_ = false;
  // Blocks.
  int blockSizeIndex_ = 0;
  uint32_t blockSize_ = 0;
  uint32_t bytesAssigned_ = 0;
  uint32_t blocksAssigned_ = 0;
  uint32_t blockCount_ = 0;
  uint32_t pieceOffset_ = 0;
  // The last data frame the PC sent (what a NAK from the machine resends).
  std::vector<uint8_t> current_;
  int currentSends_ = 0;
  int naksSent_ = 0;
  // Receiving.
  std::vector<uint8_t> received_;
  bool grant_ = false;
  int invalidFrames_ = 0;
  int beginAnswer_ = -1;
  uint32_t nextPacket_ = 1;
  uint32_t packetCount_ = 0;
  int startAttempts_ = 0;
  // Timers as deadlines of the clock (0 not armed).
  int64_t replyDeadline_ = 0;
  int64_t grantDeadline_ = 0;
};

// Runs an OnlineTransfer on a thread of its own. The destructor asks the
// transfer to stop and joins the thread, so the port is closed before the
// worker object is gone. `onEnd` is called once on the worker thread after
// the port has been closed.
class OnlineTransferWorker {
 public:
  OnlineTransferWorker(std::unique_ptr<OnlineTransfer> transfer,
                       std::function<void(OnlineResult)> onEnd);
  ~OnlineTransferWorker();
  OnlineTransferWorker(const OnlineTransferWorker&) = delete;
  OnlineTransferWorker& operator=(const OnlineTransferWorker&) = delete;

  // False when the thread could not be created (message 500).
  bool Start();
  void Cancel();
  // Waits for the worker to end.
  void Join();

 private:
  std::unique_ptr<OnlineTransfer> transfer_;
  std::function<void(OnlineResult)> onEnd_;
  std::thread thread_;
};
