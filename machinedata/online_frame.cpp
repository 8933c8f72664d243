/*
 * Builds the frames sent to a machine over the online link and checks the frames that come back. A
 * frame is a start byte, a kind letter, the payload length as four hex digits, a text start byte,
 * the payload, an end byte and a checksum of four hex digits. SetData comes first; the begin
 * record then announces size and packet count, and the data follow as numbered packets or in a
 * single one. The receiving side scans a growing buffer until a whole frame is there and then
 * reads the machine status from its payload.
 */
#include "machinedata/online_frame.h"

#include <algorithm>
#include <cstdio>

// Code and size go out high byte first, so the size 0x00012345 is sent as 00 01 23 45. `following`
// and `total` keep only their low byte: 300 would become 44. Bytes not set here stay 0.
void BuildBlockHeader(int codeKind, int following, int total, uint32_t size,
                      uint8_t header[kOnlineBlockHeaderSize]) {
  std::fill(header, header + kOnlineBlockHeaderSize, 0);
  const uint16_t code = codeKind == 1 ? 0xF001 : 0xF002;
  header[0] = 3;
  header[1] = 2;
  header[2] = static_cast<uint8_t>(code >> 8);
  header[3] = static_cast<uint8_t>(code & 0xFF);
  header[6] = static_cast<uint8_t>(following & 0xFF);
  header[8] = static_cast<uint8_t>(size >> 24);
  header[9] = static_cast<uint8_t>(size >> 16);
  header[10] = static_cast<uint8_t>(size >> 8);
  header[11] = static_cast<uint8_t>(size);
  header[12] = static_cast<uint8_t>(total & 0xFF);
}

// 0x1234 becomes 0x3412; the shift is done in int, and the cast drops the bits above 16.
uint16_t SwapBytes16(uint16_t value) {
  return static_cast<uint16_t>((value >> 8) | (value << 8));
}

// Swaps each half and exchanges the halves: 0x12345678 becomes 0x78563412.
uint32_t SwapBytes32(uint32_t value) {
  return static_cast<uint32_t>(SwapBytes16(static_cast<uint16_t>(value))) << 16 |
         SwapBytes16(static_cast<uint16_t>(value >> 16));
}

// Keeps the pointer and does not copy, so the bytes must stay valid until the last frame is built.
// The packet count goes to 0, which makes the builders count again.
void CMisOnlineForward::SetData(const uint8_t* data, uint32_t size) {
  data_ = data;
  size_ = size;
  packets_ = 0;
}

// Rounds up, with the block header counted as part of the stream, so even empty data need one
// packet.
uint32_t CMisOnlineForward::CountPackets() {
  packets_ = (size_ + kOnlineBlockHeaderSize + kOnlinePacketSize - 1) / kOnlinePacketSize;
  return packets_;
}

// The sum is cut to 16 bits and written in capitals: the bytes 0x42 and 0x30 give "0072".
std::string CMisOnlineForward::FrameChecksum(const uint8_t* bytes, size_t count) {
  unsigned sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  char text[8];
  std::snprintf(text, sizeof text, "%04X", sum & 0xFFFF);
  return text;
}

// A 16-byte payload of kind 'B' starts with "B0010". The length field holds 16 bits, so a payload
// must not exceed 65535 bytes. Nothing is escaped here, which fits kind 'B'; the scan below
// expects escapes in kind 'T'.
void CMisOnlineForward::Frame(char kind, const std::vector<uint8_t>& payload,
                              std::vector<uint8_t>* out) {
  out->clear();
  out->reserve(payload.size() + kOnlineFrameOverhead);
  char head[8];
  std::snprintf(head, sizeof head, "%c%04X", kind, static_cast<unsigned>(payload.size() & 0xFFFF));
  out->push_back(kOnlineSoh);
  out->insert(out->end(), head, head + 5);
  out->push_back(kOnlineStx);
  out->insert(out->end(), payload.begin(), payload.end());
  out->push_back(kOnlineEtx);
  // Covers the kind letter up to and including the end byte but not the start byte, so it must be
  // taken after the end byte is added.
  const std::string sum = FrameChecksum(out->data() + 1, out->size() - 1);
  out->insert(out->end(), sum.begin(), sum.end());
}

const std::vector<uint8_t>& CMisOnlineForward::BuildSessionStartFrame() {
  std::vector<uint8_t> payload(kOnlineBlockHeaderSize);
  BuildBlockHeader(1, 0, 0, 0, payload.data());
  Frame('B', payload, &sessionStart_);
  return sessionStart_;
}

const std::vector<uint8_t>& CMisOnlineForward::BuildBeginRecordFrame() {
  if (packets_ == 0) CountPackets();
  char text[32];
  // The masks hold the numbers to 7 and 4 digits, so the text is 17 characters long, the count
  // copied below. The size includes the block header, as the packet count does.
  std::snprintf(text, sizeof text, "$B$M%07X$N%04X", (size_ + kOnlineBlockHeaderSize) & 0xFFFFFFF,
                packets_ & 0xFFFF);
  Frame('B', std::vector<uint8_t>(text, text + 17), &beginRecord_);
  return beginRecord_;
}

const std::vector<uint8_t>& CMisOnlineForward::BuildSinglePacketFrame(int following, int total) {
  std::vector<uint8_t> payload(kOnlineBlockHeaderSize);
  BuildBlockHeader(2, following, total, size_, payload.data());
  payload.insert(payload.end(), data_, data_ + size_);
  Frame('B', payload, &packet_);
  return packet_;
}

// k counts from 1. A k outside the packet count gives false and leaves the packet built before
// untouched.
bool CMisOnlineForward::BuildDataPacketFrame(uint32_t k, int following, int total) {
  if (packets_ == 0) CountPackets();
  if (k == 0 || k > packets_) return false;
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "$P%04X$", k & 0xFFFF);
  std::vector<uint8_t> payload(prefix, prefix + 7);
  if (k == 1) {
    uint8_t header[kOnlineBlockHeaderSize];
    BuildBlockHeader(2, following, total, size_, header);
    payload.insert(payload.end(), header, header + kOnlineBlockHeaderSize);
    const uint32_t n = std::min<uint32_t>(size_, kOnlineFirstPacketData);
    payload.insert(payload.end(), data_, data_ + n);
  } else {
    // The header used up part of the first packet, so later data start that much earlier: packet 2
    // begins at the packet size less the header size, which is what kOnlineFirstPacketData must
    // equal for no gap or overlap. The check of k keeps `from` below size_.
    const uint32_t from = kOnlinePacketSize * k - (kOnlinePacketSize + kOnlineBlockHeaderSize);
    const uint32_t n = std::min<uint32_t>(kOnlinePacketSize, size_ - from);
    payload.insert(payload.end(), data_ + from, data_ + from + n);
  }
  Frame('B', payload, &packet_);
  return true;
}

namespace {

int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int LowerAscii(uint8_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

}  // namespace

// Tells an unfinished frame, worth waiting for, from one that more bytes cannot mend. The buffer
// must begin at the start byte; an empty one is invalid, not unfinished. `frame` may be null and
// is filled only for a valid frame.
FrameScan ScanReceivedFrame(const uint8_t* bytes, size_t count, bool grant, int state,
                            ReceivedFrame* frame) {
  if (count == 0 || bytes[0] != kOnlineSoh) return FrameScan::kInvalid;
  if (count < 6) return FrameScan::kNeedMore;
  const char kind = static_cast<char>(bytes[1]);
  if (kind != 'T' && kind != 'B') return FrameScan::kInvalid;
  int length = 0;
  for (int i = 2; i < 6; ++i) {
    const int digit = HexValue(bytes[i]);
    if (digit < 0) return FrameScan::kInvalid;
    length = length << 4 | digit;
  }
  // Even without escapes the frame could not fit the receive buffer.
  if (length + kOnlineFrameOverhead > kOnlineReceiveCapacity) return FrameScan::kInvalid;
  if (count < 7) return FrameScan::kNeedMore;
  if (bytes[6] != kOnlineStx) return FrameScan::kInvalid;
  // Walk the payload: for 'T' every '/' takes the following byte with it.
  std::vector<uint8_t> payload;
  payload.reserve(static_cast<size_t>(length));
  size_t at = 7;
  while (static_cast<int>(payload.size()) < length) {
    if (at >= count) {
      // The end byte and four checksum digits must still follow. If they would pass the buffer's
      // capacity, waiting cannot help.
      return at + 5 > static_cast<size_t>(kOnlineReceiveCapacity) ? FrameScan::kInvalid
                                                                   : FrameScan::kNeedMore;
    }
    if (kind == 'T' && bytes[at] == '/') {
      if (at + 1 >= count) {
        return at + 6 > static_cast<size_t>(kOnlineReceiveCapacity) ? FrameScan::kInvalid
                                                                     : FrameScan::kNeedMore;
      }
      // The byte after '/' is sent 64 higher: "/C" stands for 3 and "/o" for '/' itself. The pair
      // counts as one byte towards the length.
      payload.push_back(static_cast<uint8_t>(bytes[at + 1] - 64));
      at += 2;
    } else {
      payload.push_back(bytes[at]);
      at += 1;
    }
  }
  const size_t etx = at;
  if (etx + 5 > static_cast<size_t>(kOnlineReceiveCapacity)) return FrameScan::kInvalid;
  if (etx + 5 > count) return FrameScan::kNeedMore;
  if (bytes[etx] != kOnlineEtx) return FrameScan::kInvalid;
  const std::string sum = CMisOnlineForward::FrameChecksum(bytes + 1, etx);
  // Compared without regard to case, so checksum digits in small letters are accepted.
  for (int i = 0; i < 4; ++i)
    if (LowerAscii(bytes[etx + 1 + i]) != LowerAscii(static_cast<uint8_t>(sum[i])))
      return FrameScan::kInvalid;
  // Stands after the completeness checks, so without a grant an unfinished frame still asks for
  // more and only a whole one is refused.
  if (!grant) return FrameScan::kInvalid;
  // States 1 and 3 need the 8 bytes that GetMachineStatus reads, state 2 needs 3, and other states
  // have no minimum.
  const int least = state == 2 ? 3 : 8;
  if ((state == 1 || state == 2 || state == 3) && length < least) return FrameScan::kInvalid;
  if (frame) {
    frame->kind = kind;
    frame->length = length;
    frame->payload = std::move(payload);
    // Counts raw bytes from the start byte on, escapes included, so it can exceed the payload
    // length plus the overhead.
    frame->frameBytes = etx + 5;
  }
  return FrameScan::kValid;
}

// Gives 4 or 8 from payload byte 7 and 0 for everything else. The block code must fit the state,
// 0xF001 in state 1 and 0xF002 in state 3, so any other state gives 0. The leading bytes 2, 3 are
// those of BuildBlockHeader in reverse order.
int GetMachineStatus(const std::vector<uint8_t>& payload, int state) {
  if (payload.size() < 8 || payload[0] != 2 || payload[1] != 3) return 0;
  const int code = payload[2] << 8 | payload[3];
  if (!((state == 1 && code == 0xF001) || (state == 3 && code == 0xF002))) return 0;
  return payload[7] == 4 || payload[7] == 8 ? payload[7] : 0;
}
