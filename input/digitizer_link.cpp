/*
 * Reads the digitizer's byte stream on a thread of its own and hands decoded samples to the
 * caller. Open waits until the device sends before it starts ReaderLoop, which feeds the bytes to
 * a collector, decodes each completed packet and queues the sample; TakeSamples empties that
 * queue. The mutex guards only the queue. port_ and packetLength_ are shared without a lock, so
 * they are set before the thread starts, and the port is released only after the thread has been
 * joined.
 */
#include "input/digitizer_link.h"

#include <system_error>

#include "app/serial_ports.h"
#include "app/settings_profile.h"

namespace sq5 {

DigitizerSample DecodeDigitizerPacket(const uint8_t* p, int length) {
  DigitizerSample s;
  // The short form has the button in bits 2 to 5 of the start byte and two bytes per coordinate,
  // low part first: 10 and 3 give 10 + 64 * 3 = 202.
  if (length == 5) {
    s.button = static_cast<uint8_t>((p[0] >> 2) & 0x0F);
    s.x = static_cast<int16_t>(p[1] + 64 * p[2]);
    s.y = static_cast<int16_t>(p[3] + 64 * p[4]);
    return s;
  }
  // The long form has three signed bytes per coordinate and the sum is negated: 10, 3 and 1 give
  // -(10 + 192 + 4096) = -4298.
  const auto signedByte = [&](int i) { return static_cast<int>(static_cast<int8_t>(p[i])); };
  s.button = static_cast<uint8_t>(static_cast<int8_t>(p[1]));
  s.x = static_cast<int16_t>(-(signedByte(2) + 64 * signedByte(3) + 4096 * signedByte(4)));
  s.y = static_cast<int16_t>(-(signedByte(5) + 64 * signedByte(6) + 4096 * signedByte(7)));
  return s;
}

bool DigitizerPacketCollector::Feed(uint8_t byte) {
  const bool start = (byte & 0x40) != 0;
  if (start) {
    if (count_ > 0) {
      // A start byte inside a packet: the packet and the byte are dropped.
      count_ = 0;
      skipping_ = true;
      return false;
    }
    if (skipping_) skipping_ = false;
    packet_[0] = byte;
    count_ = 1;
  } else {
    if (count_ == 0) return false;
    packet_[count_++] = byte;
  }
  if (count_ < length_) return false;
  // Only the count is cleared. packet_ stays intact until the next start byte is fed, so the
  // caller must decode it before feeding on.
  count_ = 0;
  return true;
}

DigitizerSettings LoadDigitizerSettings() {
  DigitizerSettings s;
  s.comNumber = GetProfileInt("DEJI", "DEJI_COMM", 1);
  if (s.comNumber < 1 || s.comNumber > kComPortCount) s.comNumber = 1;
  s.packetLength = GetProfileInt("DEJI", "OUT_FORMAT", 5) == 5 ? 5 : 8;
  s.dataBits = GetProfileInt("DEJI", "DATA_LEN", 8);
  s.parity = GetProfileInt("DEJI", "PARITY", 0);
  s.stopBits = GetProfileInt("DEJI", "STOP_BIT", 0);
  return s;
}

SerialLineSettings DigitizerLineSettings(const DigitizerSettings& settings) {
  SerialLineSettings line;
  line.baud = 9600;
  // The loader passes these three values on as stored; whatever lies outside the choices here
  // becomes 8 data bits, parity 0 and one stop bit.
  line.dataBits = settings.dataBits == 7 ? 7 : 8;
  line.parity = settings.parity >= 0 && settings.parity <= 2 ? settings.parity : 0;
  line.stopBits = settings.stopBits == 1 ? 2 : 1;
  // No flow control: the digitizer only sends, and its packets may hold
  // the XON/XOFF characters (the port clears IXON/IXOFF).
  line.ctsFlowControl = false;
  return line;
}

DigitizerOpen DigitizerLink::Open(const std::string& device, const DigitizerSettings& settings) {
  Close();
  // The port stays local until the link is usable, so an early return destroys it and leaves this
  // object closed.
  std::unique_ptr<SerialPort> port = OpenSerialDevice(device);
  if (port == nullptr) return DigitizerOpen::kOpenError;
  if (!port->Configure(DigitizerLineSettings(settings))) return DigitizerOpen::kLinkError;
  port->Purge();
  // The digitizer sends as long as it is on: wait for its first byte.
  int waits = 0;
  for (;;) {
    const int waiting = port->BytesWaiting();
    if (waiting < 0) return DigitizerOpen::kLinkError;
    if (waiting > 0) break;
    if (++waits > 100) return DigitizerOpen::kTimeout;
    clock_.SleepMs(kWaitMs);
  }
  // Drain what is queued: the first packet is taken after the drain.
  uint8_t buffer[256];
  for (;;) {
    // The drain may end in the middle of a packet; the collector then ignores the remaining data
    // bytes up to the next start byte.
    const int n = port->Read(buffer, sizeof buffer);
    if (n < 0) return DigitizerOpen::kLinkError;
    if (n == 0) break;
  }
  port_ = std::move(port);
  packetLength_ = settings.packetLength == 5 ? 5 : 8;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    samples_.clear();
  }
  // Close leaves stop_ set, and the reader would quit at once if it were not cleared before the
  // thread starts.
  stop_ = false;
  open_ = true;
  try {
    reader_ = std::thread([this] { ReaderLoop(); });
  } catch (const std::system_error&) {
    open_ = false;
    port_->Close();
    port_.reset();
    return DigitizerOpen::kLinkError;
  }
  port_->SetDtr(true);
  return DigitizerOpen::kOpen;
}

bool DigitizerLink::Close() {
  if (!open_.load() && !reader_.joinable()) return false;
  stop_ = true;
  if (reader_.joinable()) reader_.join();
  if (port_ != nullptr) {
    port_->Purge();
    port_->Close();
    port_.reset();
  }
  open_ = false;
  return true;
}

std::vector<DigitizerSample> DigitizerLink::TakeSamples() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<DigitizerSample> taken(samples_.begin(), samples_.end());
  samples_.clear();
  return taken;
}

void DigitizerLink::ReaderLoop() {
  DigitizerPacketCollector collector(packetLength_);
  // The link starts idle: its first packet is accepted wherever it lies.
  int idle = kIdleWaits;
  uint8_t buffer[64];
  while (!stop_.load()) {
    if (!port_->WaitReadable(kWaitMs)) {
      if (idle < kIdleWaits) ++idle;
      continue;
    }
    const int n = port_->Read(buffer, sizeof buffer);
    if (n < 0) {
      // The device failed (unplugged): the link goes on waiting quietly
      // until it is closed, without spinning.
      clock_.SleepMs(kWaitMs);
      continue;
    }
    for (int i = 0; i < n; ++i) {
      if (!collector.Feed(buffer[i])) continue;
      DigitizerSample sample = DecodeDigitizerPacket(collector.packet(), collector.length());
      sample.afterIdle = idle >= kIdleWaits;
      // Only a complete packet resets the idle count, not stray bytes. Five waits without data,
      // 250 ms in all, mark the next packet; those right behind it are not marked.
      idle = 0;
      std::lock_guard<std::mutex> lock(mutex_);
      if (samples_.size() >= kQueueLimit) samples_.pop_front();
      samples_.push_back(sample);
    }
  }
}

}  // namespace sq5
