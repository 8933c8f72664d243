// A sewing machine at the other end of the online link, on the controlling
// side of a pseudo-terminal, on a thread of its own: it answers the PC's
// frames (ACK, DLE grant, reply frame), reassembles the file from the
// pieces and blocks, and can be told to misbehave.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace sq5test {

struct MachineFaults {
  int refuseConnection = 0;           // status 8 to the connection start
  uint32_t largestPiece = 0xFFFFFFFF;  // "$NO" to a begin record of a larger piece
  int nakFrames = 0;                  // NAK the first n frames of the PC
  int badChecksums = 0;               // the first n replies with a wrong check
  int missingDles = 0;                // the first n replies without a DLE first
  int status8AfterData = 0;           // the first n complete pieces refused with status 8
  int silentAfterFrames = -1;         // stop answering after this many PC frames
  int noAfterOk = 0;                  // answer "$NO" to packet 2 of the first n pieces
  bool garbageAfterReply = false;     // junk bytes right behind every reply frame
  bool binaryReplies = false;         // 'B' replies instead of 'T' ones with escapes
  int unknownStatus = 0;              // the first n statuses after data are 5
  int junkThenNak = 0;                // the first n PC frames: a junk byte, then NAK
  int junkWithNak = 0;                // the first n PC frames: junk bytes and NAK in one write
};

class SimulatedMachine {
 public:
  SimulatedMachine(int fd, MachineFaults faults);
  ~SimulatedMachine();
  void Stop();

  // The file as the machine stored it after the last complete transfer.
  std::vector<uint8_t> Stored();
  int completedFiles() const { return completed_.load(); }
  int framesSeen() const { return frames_.load(); }
  int naksFromPc() const { return naksFromPc_.load(); }
  int pieceStarts() const { return pieceStarts_.load(); }
  // A reply frame was sent and its ACK has not come.
  bool AwaitingAck() const { return awaitingAck_.load(); }

 private:
  void Loop();
  void OnFrame(const std::vector<uint8_t>& payload);
  void OnPieceComplete();
  void QueueReply(std::vector<uint8_t> payload);
  void SendNextReply();
  void SendFrame(const std::vector<uint8_t>& payload, bool withDle);
  void Write(const std::vector<uint8_t>& bytes);
  void WriteByte(uint8_t b) { Write({b}); }

  int fd_;
  MachineFaults faults_;
  std::atomic<bool> stop_{false};
  std::atomic<int> completed_{0};
  std::atomic<int> frames_{0};
  std::atomic<int> naksFromPc_{0};
  std::atomic<int> pieceStarts_{0};
  std::atomic<bool> awaitingAck_{false};
  std::mutex mutex_;
  std::vector<uint8_t> stored_;
  // Worker-only state.
  std::vector<uint8_t> inbox_;
  std::vector<std::vector<uint8_t>> replies_;  // waiting to be sent
  std::vector<uint8_t> lastReply_;
  enum Phase { kIdle, kAwaitGrantAck, kAwaitReplyAck } phase_ = kIdle;
  std::vector<uint8_t> piece_;
  uint32_t pieceSize_ = 0;
  uint32_t packetCount_ = 0;
  uint32_t packetsSeen_ = 0;
  int following_ = 0;
  int total_ = 0;
  std::vector<uint8_t> assembling_;  // blocks of the current file
  int pieceNumber_ = 0;
  std::thread thread_;
};

}  // namespace sq5test
