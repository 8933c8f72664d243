// Frames of the online link to a machine: SOH, kind ('B' binary, 'T' text
// with '/' escapes), four hexadecimal length digits, STX, payload, ETX and
// a four-digit byte-sum check; the control bytes ACK, NAK and DLE travel on
// their own. The PC sends 'B' frames built by CMisOnlineForward; received
// frames are checked by ScanReceivedFrame. No Qt, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint8_t kOnlineSoh = 0x01;
inline constexpr uint8_t kOnlineStx = 0x02;
inline constexpr uint8_t kOnlineEtx = 0x03;
inline constexpr uint8_t kOnlineAck = 0x06;
inline constexpr uint8_t kOnlineDle = 0x10;
inline constexpr uint8_t kOnlineNak = 0x15;

inline constexpr int kOnlineBlockHeaderSize = 16;
inline constexpr int kOnlinePacketSize = 512;         // payload data of one packet
inline constexpr int kOnlineFirstPacketData = 496;    // 512 minus the block header
inline constexpr int kOnlineFrameOverhead = 12;       // SOH kind len(4) STX ETX sum(4)
// The receive buffer: the largest frame the PC accepts, escapes included.
inline constexpr int kOnlineReceiveCapacity = 4097;

// The 16-byte block header: codeKind 1 connection start (0xF001), 2 data
// (0xF002); following and total are stored as their low bytes.
void BuildBlockHeader(int codeKind, int following, int total, uint32_t size,
                      uint8_t header[kOnlineBlockHeaderSize]);
uint16_t SwapBytes16(uint16_t value);
uint32_t SwapBytes32(uint32_t value);

// Builds the frames the PC sends for one piece of data (the whole file or
// one block).
class CMisOnlineForward {
 public:
  virtual ~CMisOnlineForward() = default;

  void SetData(const uint8_t* data, uint32_t size);
  // Stores and returns ceil((size + 16) / 512).
  uint32_t CountPackets();
  // The four upper-case hexadecimal digits of the byte sum modulo 65536.
  static std::string FrameChecksum(const uint8_t* bytes, size_t count);

  const std::vector<uint8_t>& BuildSessionStartFrame();   // 28 bytes
  const std::vector<uint8_t>& BuildBeginRecordFrame();    // 29 bytes
  const std::vector<uint8_t>& BuildSinglePacketFrame(int following, int total);
  // Packet k (1-based); false (nothing built) for k 0 or above the count.
  bool BuildDataPacketFrame(uint32_t k, int following, int total);
  const std::vector<uint8_t>& PacketFrame() const { return packet_; }
  uint32_t DataSize() const { return size_; }
  uint32_t PacketCount() const { return packets_; }

 private:
  static void Frame(char kind, const std::vector<uint8_t>& payload, std::vector<uint8_t>* out);

  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t packets_ = 0;
  std::vector<uint8_t> sessionStart_;
  std::vector<uint8_t> beginRecord_;
  std::vector<uint8_t> packet_;
};

// The check of the bytes at the start of the receive buffer.
enum class FrameScan {
  kNeedMore,  // a frame has begun but is not complete
  kInvalid,   // not a frame the PC accepts (answer NAK, clear the buffer)
  kValid,
};
struct ReceivedFrame {
  char kind = 0;
  int length = 0;                // decoded payload bytes
  std::vector<uint8_t> payload;  // decoded
  size_t frameBytes = 0;         // bytes the frame occupies in the buffer
};
// Checks a frame at the start of `bytes` (which begins with SOH). `grant`
// is whether the machine's DLE was answered; `state` the protocol state
// (payload at least 8 bytes in states 1 and 3, 3 in state 2). Escapes are
// counted inside the frame only; a length that cannot fit the receive
// buffer is invalid at once.
FrameScan ScanReceivedFrame(const uint8_t* bytes, size_t count, bool grant, int state,
                            ReceivedFrame* frame);

// The machine's status in a reply: the status byte (4 or 8) when the
// payload is a status header (2, 3, code 0xF001 in state 1 or 0xF002 in
// state 3), else 0.
int GetMachineStatus(const std::vector<uint8_t>& payload, int state);
