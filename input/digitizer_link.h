// The digitizer link: a coordinate tablet on a serial port that only sends
// packets of 5 or 8 bytes (a start byte with bit 6 set, then data bytes
// with bit 6 clear). A reader thread collects and decodes the packets and
// queues the decoded samples; the editor's timer takes them on the UI
// thread. Nothing is ever written to the digitizer. No Qt.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_port.h"

namespace sq5 {

// One decoded packet. Digitizer units are 0.1 mm.
struct DigitizerSample {
  int16_t x = 0;
  int16_t y = 0;
  uint8_t button = 0;
  // The first packet after the link was idle (the jump filter accepts it).
  bool afterIdle = false;
};

// Decodes a complete packet of `length` bytes (5, or 8 for any other
// packet length setting).
DigitizerSample DecodeDigitizerPacket(const uint8_t* packet, int length);

// Collects packets from a byte stream: a start byte (bit 6 set) begins a
// packet; a start byte in the middle of a packet discards the bytes
// collected and itself; data bytes before a start byte are ignored.
class DigitizerPacketCollector {
 public:
  explicit DigitizerPacketCollector(int length) : length_(length == 5 ? 5 : 8) {}
  // True when the byte completed a packet (then packet() holds it).
  bool Feed(uint8_t byte);
  const uint8_t* packet() const { return packet_; }
  int length() const { return length_; }
  void Reset() { count_ = 0; skipping_ = false; }

 private:
  int length_;
  uint8_t packet_[8] = {};
  int count_ = 0;
  bool skipping_ = false;  // after a misplaced start byte: wait for the next one
};

// The settings of section DEJI.
struct DigitizerSettings {
  int comNumber = 1;      // DEJI_COMM
  int packetLength = 5;   // OUT_FORMAT: 5, anything else 8
  int dataBits = 8;       // DATA_LEN
  int parity = 0;         // PARITY
  int stopBits = 0;       // STOP_BIT: 1 two stop bits
};
DigitizerSettings LoadDigitizerSettings();
SerialLineSettings DigitizerLineSettings(const DigitizerSettings& settings);

// Results of opening the link.
enum class DigitizerOpen {
  kOpen,
  kOpenError,  // message 176
  kLinkError,  // message 248
  kTimeout,    // message 177: nothing came within 100 waits of 50 ms
};

class DigitizerLink {
 public:
  explicit DigitizerLink(Clock& clock = SystemClock()) : clock_(clock) {}
  ~DigitizerLink() { Close(); }
  DigitizerLink(const DigitizerLink&) = delete;
  DigitizerLink& operator=(const DigitizerLink&) = delete;

  // Opens the device, applies the line settings, waits for the first
  // character (the digitizer sends while it is on), drains what is queued
  // and starts the reader thread.
  DigitizerOpen Open(const std::string& device, const DigitizerSettings& settings);
  // Stops the reader thread and closes the port; false when it was not open.
  bool Close();
  bool IsOpen() const { return open_.load(); }

  // The samples decoded since the last call, oldest first.
  std::vector<DigitizerSample> TakeSamples();

  // The longest a queue of untaken samples grows; older ones are dropped.
  static constexpr size_t kQueueLimit = 256;
  // The reader's wait per look at the port and the idle count after which
  // the next packet counts as the first after an idle time.
  static constexpr int kWaitMs = 50;
  static constexpr int kIdleWaits = 5;

 private:
  void ReaderLoop();

  Clock& clock_;
  std::unique_ptr<SerialPort> port_;
  int packetLength_ = 5;
  std::atomic<bool> open_{false};
  std::atomic<bool> stop_{false};
  std::thread reader_;
  std::mutex mutex_;
  std::deque<DigitizerSample> samples_;  // guarded by mutex_
};

}  // namespace sq5
