/*
 * Sends one file image to a machine over a serial port and reacts to its replies until the file is
 * taken, a limit is reached or the transfer is cancelled. Run polls the port; ReceiveAndDispatch
 * sorts input by its first byte, and HandleMachineReply uses state_ to pick the next step for a
 * complete frame. A piece is the whole file or, after "$NO", one block from ChooseBlockSize. New
 * data frames pass through MakeCurrent before SendCurrentFrame, because current_ is what a NAK
 * repeats. The worker runs this on its own thread and stops it through an atomic flag.
 */
#include "machinedata/online_transfer.h"

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "app/message_ids.h"
#include "platform/file_lock.h"

namespace {

// Block sizes, largest first; 0 ends the table.
constexpr uint32_t kBlockSizes[] = {32768000, 16384000, 8192000, 4096000, 2048000, 1024000,
                                    524288,   262144,   131072,  65536,   32768,   16384,
                                    8192,     4096,     2048,    1024,    0};
// Counts the closing 0 too, so kBlockSizeCount - 1 is the index of that 0 and the limit for
// blockSizeIndex_.
constexpr int kBlockSizeCount = sizeof kBlockSizes / sizeof kBlockSizes[0];

constexpr int kPollMs = 100;
constexpr int kGrantMs = 3000;
constexpr int kOpenSettleMs = 500;
constexpr int kDrainMs = 1000;
constexpr int kReadChunk = 1024;
// Includes the first send, so a frame is resent at most twice.
constexpr int kMaxSends = 3;
constexpr int kMaxNaks = 3;
constexpr int kMaxInvalidFrames = 3;
constexpr int kMaxStarts = 3;
// The block header keeps the block counts as low bytes; 256 would be stored as 0.
constexpr int kMaxBlocks = 255;

bool StartsWith(const std::vector<uint8_t>& payload, const char* text) {
  const size_t n = std::strlen(text);
  return payload.size() >= n && std::memcmp(payload.data(), text, n) == 0;
}

}  // namespace

// The image is cleared first, so a failed load leaves it empty rather than holding an earlier
// file.
int LoadSendFile(const std::string& path, std::vector<uint8_t>* image) {
  image->clear();
  std::string data;
  const int error = sq5::ReadWholeFile(path, &data, kOnlineMaxFileSize);
  if (error == EFBIG) return sq5::kMsgTransferTooLarge;
  if (error == ENOENT || error == ENOTDIR || error == EISDIR || error == sq5::kNotRegularFile)
    return sq5::kMsgNoFileStatus;
  if (error == ENOMEM) return sq5::kMsgMemory;
  if (error != 0) return sq5::kMsgOpenError;
  if (data.empty()) return sq5::kMsgEmptySourceFile;
  image->assign(data.begin(), data.end());
  return 0;
}

OnlineTransfer::OnlineTransfer(SerialPortOpener opener, sq5::Clock& clock,
                               const OnlineSettings& settings, std::vector<uint8_t> image)
    : opener_(std::move(opener)), clock_(clock), settings_(settings), image_(std::move(image)) {
  // The frame builder works from a pointer into image_, so image_ must not be resized or replaced
  // while the transfer lives.
  forward_.SetData(image_.data(), static_cast<uint32_t>(image_.size()));
  received_.reserve(kOnlineReceiveCapacity);
}

OnlineResult OnlineTransfer::Run() {
  port_ = opener_ ? opener_() : nullptr;
  if (!port_) return {false, sq5::kMsgComPortOpen};
  sq5::SerialLineSettings line;
  line.baud = settings_.speed;
  line.dataBits = settings_.dataLength;
  line.parity = settings_.parity;
  line.stopBits = settings_.stopBit == 1 ? 2 : 1;
  line.ctsFlowControl = true;
  if (!port_->Configure(line)) {
    ClosePort();
    return {false, sq5::kMsgComPortOpen};
  }
  // Drops bytes queued before the transfer, so that old input is not taken for the machine's first
  // reply.
  port_->Purge();
  clock_.SleepMs(kOpenSettleMs);

  state_ = kConnecting;
  startAttempts_ = 0;
  MakeCurrent(forward_.BuildSessionStartFrame());
  grant_ = false;
  Step step = kGoOn;
  if (!SendCurrentFrame()) step = Fail(sq5::kMsgMachineFailed);
  if (step == kGoOn) port_->SetDtr(true);

  // A cancel ends the loop without calling Fail, so the result is unfinished and carries message 0
  // unless a failure was recorded before.
  while (step == kGoOn && !cancel_.load()) {
    const int waiting = port_->BytesWaiting();
    if (waiting < 0) {
      step = Fail(sq5::kMsgMachineRefused);  // the port read failed
      break;
    }
    // Deadlines are checked only when no input waits, so a reply already in the queue is handled
    // even if its time has just run out.
    if (waiting == 0) {
      const int64_t now = clock_.NowMs();
      if (grantDeadline_ != 0 && now >= grantDeadline_) {
        grantDeadline_ = 0;
        grant_ = false;  // a frame that starts later needs a new DLE
      }
      if (replyDeadline_ == 0) ArmReplyTimer();  // never wait without a limit
      if (now >= replyDeadline_) {
        grantDeadline_ = 0;
        step = Fail(sq5::kMsgTimeout);
        break;
      }
      clock_.SleepMs(kPollMs);
      continue;
    }
    // Input stops the reply timer. Paths that do not arm it again are covered by the idle branch
    // above, which arms it at the next empty poll.
    replyDeadline_ = 0;
    step = ReceiveAndDispatch();
  }
  ClosePort(step == kDone && finished_);
  if (step == kDone && finished_) {
    if (onProgress) onProgress(static_cast<uint32_t>(image_.size()), static_cast<uint32_t>(image_.size()));
    return {true, 0};
  }
  return {false, message_};
}

// Does nothing without a port, so a second call is harmless. DTR is lowered before the close,
// while the port can still be controlled.
void OnlineTransfer::ClosePort(bool finished) {
  if (!port_) return;
  // A write returns with its bytes still queued: dropping the output queue
  // at once would take the ACK of the machine's final status with it.
  if (finished)
    port_->Drain(kDrainMs);
  else
    port_->Purge();
  port_->SetDtr(false);
  port_->Close();
  port_.reset();
}

// Returns kFail so that a caller can record the message and leave in one statement; a later call
// replaces the message.
OnlineTransfer::Step OnlineTransfer::Fail(int message) {
  message_ = message;
  replyDeadline_ = 0;
  return kFail;
}

void OnlineTransfer::ArmReplyTimer() {
  // The cast comes before the multiplication so that the product is 64-bit; 8 seconds gives a
  // deadline 8000 ms from now.
  replyDeadline_ = clock_.NowMs() + static_cast<int64_t>(settings_.timeoutSeconds) * 1000;
}

// Keeps a copy, so building another frame does not change what Resend sends, and gives the new
// frame a fresh send count.
void OnlineTransfer::MakeCurrent(const std::vector<uint8_t>& frame) {
  current_ = frame;
  currentSends_ = 0;
}

bool OnlineTransfer::WriteBytes(const uint8_t* data, size_t count) {
  clock_.SleepMs(settings_.waitMs);
  if (port_->Write(data, static_cast<int>(count))) return true;
  port_->Purge();  // clear the port's error state
  return false;
}

// Only a successful write counts as a send and starts the wait for a reply.
bool OnlineTransfer::SendCurrentFrame() {
  if (!WriteBytes(current_.data(), current_.size())) return false;
  ArmReplyTimer();
  ++currentSends_;
  return true;
}

bool OnlineTransfer::SendAck() {
  if (!WriteBytes(&kOnlineAck, 1)) return false;
  // An ACK ends a run of NAKs, so kMaxNaks limits NAKs sent with no ACK between them.
  naksSent_ = 0;
  return true;
}

// The NAK byte goes out on its own: the last data frame stays what a NAK
// from the machine resends.
bool OnlineTransfer::SendNak() {
  if (!WriteBytes(&kOnlineNak, 1)) {
    Fail(sq5::kMsgMachineFailed);
    return false;
  }
  ArmReplyTimer();
  // The third NAK in a row is still written, but then ends the transfer.
  if (++naksSent_ >= kMaxNaks) {
    Fail(sq5::kMsgTransferLinkFailed);
    return false;
  }
  return true;
}

bool OnlineTransfer::Resend() {
  if (currentSends_ >= kMaxSends) {
    Fail(sq5::kMsgTransferLinkFailed);
    return false;
  }
  if (!SendCurrentFrame()) {
    Fail(sq5::kMsgMachineFailed);
    return false;
  }
  return true;
}

void OnlineTransfer::ReportProgress(uint32_t sentInPiece) {
  // Adds the piece's place in the file: 496 bytes into a block that starts at 1024000 report
  // 1024496. After "$NO" the count starts again from the beginning of the file.
  if (onProgress) onProgress(pieceOffset_ + sentInPiece, static_cast<uint32_t>(image_.size()));
}

OnlineTransfer::Step OnlineTransfer::ReceiveAndDispatch() {
  uint8_t chunk[kReadChunk];
  const int n = port_->Read(chunk, kReadChunk);
  if (n < 0) return Fail(sq5::kMsgMachineRefused);
  if (cancel_.load()) return kFail;
  if (n == 0) return kGoOn;
  // With 4000 bytes held, a read of 97 still fits and one of 98 is refused. This also keeps the
  // buffer within the capacity reserved in the constructor.
  if (received_.size() + static_cast<size_t>(n) > static_cast<size_t>(kOnlineReceiveCapacity)) {
    // Input that keeps growing without forming a frame: refuse it whole.
    received_.clear();
    grant_ = false;
    return SendNak() ? kGoOn : kFail;
  }
  received_.insert(received_.end(), chunk, chunk + n);

  while (!cancel_.load() && !received_.empty()) {
    const uint8_t first = received_[0];
    if (first == kOnlineSoh) {
      // Once a frame has begun, the grant no longer runs out, so a slowly arriving frame is still
      // judged as granted.
      grantDeadline_ = 0;
      ReceivedFrame frame;
      const FrameScan scan =
          ScanReceivedFrame(received_.data(), received_.size(), grant_, state_, &frame);
      // The partial frame stays in received_ and is scanned again from its SOH when more bytes
      // arrive.
      if (scan == FrameScan::kNeedMore) {
        ArmReplyTimer();
        return kGoOn;
      }
      if (scan == FrameScan::kInvalid) {
        if (!SendNak()) return kFail;
        // Counted apart from naksSent_, because the ACK for a DLE between two bad frames resets
        // that count but not this one.
        if (++invalidFrames_ >= kMaxInvalidFrames) return Fail(sq5::kMsgTransferLinkFailed);
        received_.clear();
        grant_ = false;
        return kGoOn;
      }
      const Step step = HandleMachineReply(frame);
      received_.clear();  // bytes after the frame are dropped
      invalidFrames_ = 0;
      return step;
    }
    if (first == kOnlineDle || first == kOnlineAck) {
      // A DLE repeated while the grant is held is dropped without a second ACK. A plain ACK byte
      // is just removed here.
      if (first == kOnlineDle && !grant_) {
        if (!SendAck()) return Fail(sq5::kMsgMachineFailed);
        grant_ = true;
      }
      received_.erase(received_.begin());
      if (!received_.empty()) continue;
      ArmReplyTimer();
      if (grant_) grantDeadline_ = clock_.NowMs() + kGrantMs;
      return kGoOn;
    }
    if (first == kOnlineNak) {
      // Repeats only the last data frame, not an ACK or NAK byte, and drops whatever followed the
      // NAK in the buffer.
      if (!Resend()) return kFail;
      received_.clear();
      return kGoOn;
    }
    // Bytes that start nothing: one NAK for the run of them, which is
    // dropped. What follows it in the same read (the machine's NAK or
    // its next frame) is still taken: a loaded PC reads the junk and the
    // byte after it together.
    if (!SendNak()) return kFail;
    grant_ = false;
    // The first byte is none of these four, so at least one byte goes and the loop advances. For
    // 0x41 0x42 0x15, one NAK is sent and the 0x15 then causes a resend.
    const auto lead = std::find_if(received_.begin(), received_.end(), [](uint8_t b) {
      return b == kOnlineSoh || b == kOnlineDle || b == kOnlineAck || b == kOnlineNak;
    });
    received_.erase(received_.begin(), lead);
    if (received_.empty()) return kGoOn;
  }
  return cancel_.load() ? kFail : kGoOn;
}

OnlineTransfer::Step OnlineTransfer::HandleMachineReply(const ReceivedFrame& frame) {
  if (state_ == kIdle) return kGoOn;
  // The frame is acknowledged as received before its content is judged, so a refusal is
  // acknowledged too.
  if (!SendAck()) return Fail(sq5::kMsgMachineFailed);
  const std::vector<uint8_t>& payload = frame.payload;
  switch (state_) {
    case kConnecting: {
      const int status = GetMachineStatus(payload, kConnecting);
      if (status == 4) return StartDataTransfer();
      return Fail(status == 8 ? sq5::kMsgMachineRefused : sq5::kMsgMachineFailed);
    }
    case kAwaitingOk:
      if (StartsWith(payload, "$OK")) {
        beginAnswer_ = 1;
        return SendNextPacket();
      }
      // "$NO" counts only as the answer to the begin record, while beginAnswer_ is 0; after an
      // "$OK" it is a failure. Clearing the block fields makes ChooseBlockSize start a new pass,
      // while blockSizeIndex_ remembers the refused size.
      if (StartsWith(payload, "$NO") && beginAnswer_ == 0) {
        bytesAssigned_ = 0;
        blockSize_ = 0;
        blockCount_ = 0;
        blocksAssigned_ = 0;
        return ChooseBlockSize();
      }
      return Fail(sq5::kMsgMachineFailed);
    case kAwaitingStatus: {
      const int status = GetMachineStatus(payload, kAwaitingStatus);
      if (status == 4) {
        // For a file sent whole both counts are 0, so the first good status finishes the transfer.
        if (blocksAssigned_ >= blockCount_) {
          finished_ = true;
          return kDone;
        }
        return ChooseBlockSize();
      }
      // Status 8 sends the same piece again from its first packet, until StartDataTransfer reaches
      // kMaxStarts.
      if (status == 8) return StartDataTransfer();
      return Fail(sq5::kMsgMachineFailed);
    }
    default: return kGoOn;
  }
}

OnlineTransfer::Step OnlineTransfer::StartDataTransfer() {
  if (startAttempts_ >= kMaxStarts) return Fail(sq5::kMsgTransferLinkFailed);
  state_ = kAwaitingOk;
  nextPacket_ = 1;
  packetCount_ = forward_.CountPackets();
  // ChooseBlockSize has already counted this block, so the first of 4 blocks has 3 following. A
  // whole file gives 0 and 0.
  const int following = blockCount_ != 0 ? static_cast<int>(blockCount_ - blocksAssigned_) : 0;
  const int total = static_cast<int>(blockCount_);
  // Up to 496 bytes fit beside the 16-byte header in one packet; 497 need two. A single packet
  // skips the begin record and waits directly for the status.
  const bool single = packetCount_ == 1;
  if (single) {
    MakeCurrent(forward_.BuildSinglePacketFrame(following, total));
    state_ = kAwaitingStatus;
  } else {
    MakeCurrent(forward_.BuildBeginRecordFrame());
    beginAnswer_ = 0;
  }
  grant_ = false;
  if (!SendCurrentFrame()) return Fail(sq5::kMsgMachineFailed);
  ++startAttempts_;
  if (single) ReportProgress(forward_.DataSize());
  return kGoOn;
}

OnlineTransfer::Step OnlineTransfer::SendNextPacket() {
  // The "$OK" to the last packet lands here: nothing is sent, and the machine's status is awaited.
  if (nextPacket_ > packetCount_) {
    state_ = kAwaitingStatus;
    grant_ = false;
    ArmReplyTimer();
    return kGoOn;
  }
  const int following = blockCount_ != 0 ? static_cast<int>(blockCount_ - blocksAssigned_) : 0;
  const int total = static_cast<int>(blockCount_);
  forward_.BuildDataPacketFrame(nextPacket_, following, total);
  // File bytes covered by this packet: 496 after the first, 1008 after the second. The minimum
  // below trims a short last packet. It must be computed before nextPacket_ moves on.
  const uint32_t through = nextPacket_ * kOnlinePacketSize - kOnlineBlockHeaderSize;
  ++nextPacket_;
  MakeCurrent(forward_.PacketFrame());
  grant_ = false;
  if (!SendCurrentFrame()) return Fail(sq5::kMsgMachineFailed);
  ReportProgress(std::min(through, forward_.DataSize()));
  return kGoOn;
}

OnlineTransfer::Step OnlineTransfer::ChooseBlockSize() {
  const uint32_t size = static_cast<uint32_t>(image_.size());
  // The size is chosen only at the start of a pass; later blocks keep it. A nonzero index means an
  // earlier size was refused, so the next smaller one is taken, otherwise the largest that does
  // not exceed the file.
  if (blocksAssigned_ == 0) {
    if (blockSizeIndex_ != 0) {
      if (blockSizeIndex_ < kBlockSizeCount - 1) ++blockSizeIndex_;
    } else {
      while (blockSizeIndex_ < kBlockSizeCount - 1 && kBlockSizes[blockSizeIndex_] > size)
        ++blockSizeIndex_;
    }
    blockSize_ = kBlockSizes[blockSizeIndex_];
    // Reached by files under 1024 bytes or once 1024 has been refused; it also guards the division
    // below.
    if (blockSize_ == 0) return Fail(sq5::kMsgMachineFailed);
    blockCount_ = (size + blockSize_ - 1) / blockSize_;
    if (blockCount_ > kMaxBlocks) return Fail(sq5::kMsgMachineFailed);
  }
  uint32_t length = blockSize_;
  // 3000000 bytes in blocks of 2048000 make two, the second 952000 long. An exact multiple does
  // not enter this branch, so the remainder is not 0.
  if (size < (blocksAssigned_ + 1) * blockSize_) length = size % blockSize_;
  forward_.SetData(image_.data() + bytesAssigned_, length);
  pieceOffset_ = bytesAssigned_;
  bytesAssigned_ += length;
  ++blocksAssigned_;
  // Each block gets its own kMaxStarts attempts.
  startAttempts_ = 0;
  return StartDataTransfer();
}

OnlineTransferWorker::OnlineTransferWorker(std::unique_ptr<OnlineTransfer> transfer,
                                           std::function<void(OnlineResult)> onEnd)
    : transfer_(std::move(transfer)), onEnd_(std::move(onEnd)) {}

// The thread uses this object, so it must end before the members go. Destroying the worker from
// inside onEnd would make the thread join itself.
OnlineTransferWorker::~OnlineTransferWorker() {
  Cancel();
  Join();
}

bool OnlineTransferWorker::Start() {
  // A thread that has ended stays joinable until Join, so a second Start before that is refused.
  if (thread_.joinable() || !transfer_) return false;
  try {
    thread_ = std::thread([this] {
      const OnlineResult result = transfer_->Run();
      if (onEnd_) onEnd_(result);
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

// Only sets the flag; Run notices it between steps, so use Join to wait for the end.
void OnlineTransferWorker::Cancel() {
  if (transfer_) transfer_->Cancel();
}

void OnlineTransferWorker::Join() {
  if (thread_.joinable()) thread_.join();
}
