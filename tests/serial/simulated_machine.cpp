/*
 * Answers a PC over a serial descriptor from a worker thread, with faults injected on request.
 * Loop gathers bytes, handles lone ACK and NAK bytes by the current phase, and passes the payload
 * of each accepted frame to OnFrame. The handlers only queue replies; SendNextReply releases one
 * at a time, normally as DLE, the PC's ACK, the reply frame and another ACK. Data comes either in
 * one frame or as a begin record with numbered packets, and both ways end in OnPieceComplete,
 * which joins the pieces into the stored file.
 */
#include "serial/simulated_machine.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "serial/pty_pair.h"

namespace sq5test {

namespace {

constexpr uint8_t kSoh = 0x01, kStx = 0x02, kEtx = 0x03, kAck = 0x06, kDle = 0x10, kNak = 0x15;

int Hex(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

uint32_t HexField(const std::vector<uint8_t>& p, size_t at, int digits) {
  uint32_t v = 0;
  for (int i = 0; i < digits && at + i < p.size(); ++i) v = v << 4 | static_cast<uint32_t>(Hex(p[at + i]));
  return v;
}

bool Starts(const std::vector<uint8_t>& p, const char* t) {
  return p.size() >= std::strlen(t) && std::memcmp(p.data(), t, std::strlen(t)) == 0;
}

std::vector<uint8_t> Text(const char* t) { return std::vector<uint8_t>(t, t + std::strlen(t)); }

// Builds a 16-byte reply header, whose 2, 3 mirrors the 3, 2 that OnFrame expects from the PC.
// Byte 3 repeats the code of the record answered and byte 7 carries the result: 4 accepts, 8
// refuses.
std::vector<uint8_t> Status(int code, int status) {
  std::vector<uint8_t> p(16, 0);
  p[0] = 2;
  p[1] = 3;
  p[2] = 0xF0;
  p[3] = static_cast<uint8_t>(code);
  p[7] = static_cast<uint8_t>(status);
  return p;
}

}  // namespace

SimulatedMachine::SimulatedMachine(int fd, MachineFaults faults) : fd_(fd), faults_(faults) {
  thread_ = std::thread([this] { Loop(); });
}

SimulatedMachine::~SimulatedMachine() { Stop(); }

void SimulatedMachine::Stop() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
}

std::vector<uint8_t> SimulatedMachine::Stored() {
  std::lock_guard<std::mutex> lock(mutex_);
  return stored_;
}

void SimulatedMachine::Write(const std::vector<uint8_t>& bytes) {
  WriteAll(fd_, bytes.data(), bytes.size(), stop_);
}

void SimulatedMachine::Loop() {
  uint8_t chunk[4096];
  while (!stop_.load()) {
    pollfd p{fd_, POLLIN, 0};
    // The 5 ms limit lets the loop notice stop_ on a quiet line, so the join in Stop does not
    // hang.
    if (::poll(&p, 1, 5) <= 0) continue;
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n <= 0) continue;
    inbox_.insert(inbox_.end(), chunk, chunk + n);
    while (!inbox_.empty()) {
      const uint8_t b = inbox_[0];
      if (b == kAck) {
        inbox_.erase(inbox_.begin());
        if (phase_ == kAwaitGrantAck) {
          SendFrame(lastReply_, false);
          phase_ = kAwaitReplyAck;
          awaitingAck_.store(true);
        } else if (phase_ == kAwaitReplyAck) {
          // The phase and the flag are reset before SendNextReply, which returns early unless idle
          // and may raise the flag again for the next reply.
          phase_ = kIdle;
          awaitingAck_.store(false);
          SendNextReply();
        }
        continue;
      }
      if (b == kNak) {
        inbox_.erase(inbox_.begin());
        naksFromPc_.fetch_add(1);
        if (phase_ == kAwaitReplyAck) {
          // The refused reply is still in lastReply_; a new DLE starts its handshake over, and the
          // PC's ACK then sends it again.
          WriteByte(kDle);
          phase_ = kAwaitGrantAck;
        }
        continue;
      }
      if (b != kSoh) {
        inbox_.erase(inbox_.begin());
        continue;
      }
      if (inbox_.size() < 7) break;
      const uint32_t length = HexField(inbox_, 2, 4);
      // Seven bytes lead up to the payload (SOH, kind, four length digits, STX) and five follow it
      // (ETX, four check digits). A length of 0010 thus makes a frame of 28 bytes.
      const size_t total = 12 + length;
      if (inbox_.size() < total) break;
      std::vector<uint8_t> frame(inbox_.begin(), inbox_.begin() + static_cast<long>(total));
      inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<long>(total));
      unsigned sum = 0;
      for (size_t i = 1; i < total - 4; ++i) sum += frame[i];
      char text[8];
      std::snprintf(text, sizeof text, "%04X", sum & 0xFFFF);
      if (frame[6] != kStx || frame[total - 5] != kEtx ||
          std::memcmp(text, frame.data() + total - 4, 4) != 0) {
        WriteByte(kNak);
        continue;
      }
      const int seen = frames_.fetch_add(1) + 1;
      if (faults_.silentAfterFrames >= 0 && seen > faults_.silentAfterFrames) continue;
      if (faults_.nakFrames > 0) {
        --faults_.nakFrames;
        WriteByte(kNak);
        continue;
      }
      if (faults_.junkThenNak > 0) {
        // The PC answers the junk with its NAK; the machine's NAK that
        // follows must bring the PC's last frame again, not a NAK.
        --faults_.junkThenNak;
        WriteByte('z');
        ::usleep(30000);
        WriteByte(kNak);
        continue;
      }
      if (faults_.junkWithNak > 0) {
        // As a PC that was not scheduled in between reads them: the
        // junk and the NAK behind it arrive in one read.
        --faults_.junkWithNak;
        Write({'z', 'q', kNak});
        continue;
      }
      WriteByte(kAck);
      OnFrame(std::vector<uint8_t>(frame.begin() + 7, frame.end() - 5));
      SendNextReply();
    }
  }
}

void SimulatedMachine::OnFrame(const std::vector<uint8_t>& payload) {
  const bool header = payload.size() >= 16 && payload[0] == 3 && payload[1] == 2 && payload[2] == 0xF0;
  if (header && payload[3] == 0x01) {
    int status = 4;
    if (faults_.refuseConnection > 0) {
      --faults_.refuseConnection;
      status = 8;
    }
    QueueReply(Status(0x01, status));
    return;
  }
  if (Starts(payload, "$B$M")) {
    // The announced size includes the 16-byte header that packet 1 carries, so it is taken off
    // before the comparison with largestPiece.
    pieceSize_ = HexField(payload, 4, 7) - 16;
    packetCount_ = HexField(payload, 13, 4);
    packetsSeen_ = 0;
    piece_.clear();
    pieceStarts_.fetch_add(1);
    ++pieceNumber_;
    QueueReply(Text(pieceSize_ > faults_.largestPiece ? "$NO" : "$OK"));
    return;
  }
  if (Starts(payload, "$P")) {
    const uint32_t k = HexField(payload, 2, 4);
    std::vector<uint8_t> data(payload.begin() + 7, payload.end());
    if (k == 1 && data.size() >= 16) {
      following_ = data[6];
      total_ = data[12];
      data.erase(data.begin(), data.begin() + 16);
    }
    piece_.insert(piece_.end(), data.begin(), data.end());
    ++packetsSeen_;
    if (k == 2 && faults_.noAfterOk > 0) {
      // The packet is already in piece_, but the begin record of a repeated piece clears it.
      --faults_.noAfterOk;
      QueueReply(Text("$NO"));
      return;
    }
    QueueReply(Text("$OK"));
    // The packet's $OK is queued before the piece's status, so the PC gets them in that order.
    if (k == packetCount_) OnPieceComplete();
    return;
  }
  if (header && payload[3] == 0x02) {
    pieceStarts_.fetch_add(1);
    following_ = payload[6];
    total_ = payload[12];
    piece_.assign(payload.begin() + 16, payload.end());
    OnPieceComplete();
  }
}

void SimulatedMachine::OnPieceComplete() {
  // Both refusals return before assembling_ is touched, so a repeated piece is not added twice.
  if (faults_.status8AfterData > 0) {
    --faults_.status8AfterData;
    QueueReply(Status(0x02, 8));
    return;
  }
  if (faults_.unknownStatus > 0) {
    --faults_.unknownStatus;
    QueueReply(Status(0x02, 5));
    return;
  }
  bool complete = false;
  if (total_ == 0) {
    assembling_ = piece_;
    complete = true;
  } else {
    // The first block is the one with total less following equal to 1. With three blocks,
    // following runs 2, 1, 0: the first clears the old contents and the last completes the file.
    if (total_ - following_ == 1) assembling_.clear();
    assembling_.insert(assembling_.end(), piece_.begin(), piece_.end());
    complete = following_ == 0;
  }
  if (complete) {
    std::lock_guard<std::mutex> lock(mutex_);
    stored_ = assembling_;
    completed_.fetch_add(1);
  }
  // Queued after the file is stored, so a PC that has the final status can already find the file
  // through Stored.
  QueueReply(Status(0x02, 4));
}

void SimulatedMachine::QueueReply(std::vector<uint8_t> payload) { replies_.push_back(std::move(payload)); }

void SimulatedMachine::SendNextReply() {
  if (phase_ != kIdle || replies_.empty()) return;
  lastReply_ = replies_.front();
  replies_.erase(replies_.begin());
  if (faults_.missingDles > 0) {
    --faults_.missingDles;
    SendFrame(lastReply_, false);
    phase_ = kAwaitReplyAck;
    awaitingAck_.store(true);
    return;
  }
  WriteByte(kDle);
  phase_ = kAwaitGrantAck;
}

void SimulatedMachine::SendFrame(const std::vector<uint8_t>& payload, bool) {
  const char kind = faults_.binaryReplies ? 'B' : 'T';
  std::vector<uint8_t> body;
  for (uint8_t b : payload) {
    // In 'T' frames control bytes and the slash are escaped: 0x02 goes out as /B and the slash as
    // /o. The length field still counts the bytes before escaping.
    if (kind == 'T' && (b < 0x20 || b == '/')) {
      body.push_back('/');
      body.push_back(static_cast<uint8_t>(b + 64));
    } else {
      body.push_back(b);
    }
  }
  char head[8];
  std::snprintf(head, sizeof head, "%c%04x", kind, static_cast<unsigned>(payload.size()));
  std::vector<uint8_t> frame = {kSoh};
  frame.insert(frame.end(), head, head + 5);
  frame.push_back(kStx);
  frame.insert(frame.end(), body.begin(), body.end());
  frame.push_back(kEtx);
  unsigned sum = 0;
  // The sum runs over the bytes as sent, escapes included, from the kind to ETX; SOH is left out.
  for (size_t i = 1; i < frame.size(); ++i) sum += frame[i];
  if (faults_.badChecksums > 0) {
    --faults_.badChecksums;
    sum += 1;
  }
  char text[8];
  std::snprintf(text, sizeof text, "%04x", sum & 0xFFFF);  // lower case: any case is read
  frame.insert(frame.end(), text, text + 4);
  if (faults_.garbageAfterReply) frame.insert(frame.end(), {'x', '/', 'y'});
  Write(frame);
}

}  // namespace sq5test
