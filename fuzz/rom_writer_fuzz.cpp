// Plays arbitrary bytes as what a ROM writer sends back while the ROM
// operations talk to it: the session start and format check, reading the
// directory and a pattern, putting a pattern in and erasing. The port hands
// out the bytes a few at a time (the first byte sets how many), on a clock
// that only moves when the operations wait, so every time-out is reached
// without waiting.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "machinedata/hex_image.h"
#include "machinedata/rom_operations.h"

namespace {

class VirtualClock : public sq5::Clock {
 public:
  int64_t NowMs() override { return now_; }
  void SleepMs(int64_t ms) override { now_ += ms > 0 ? ms : 1; }

 private:
  int64_t now_ = 0;
};

// A writer that answers with the fuzz bytes, `chunk` at a time, then with
// silence.
class ReplayPort : public sq5::SerialPort {
 public:
  ReplayPort(const uint8_t* data, size_t size, size_t* at, int chunk)
      : data_(data), size_(size), at_(*at), chunk_(chunk) {}
  bool IsOpen() const override { return open_; }
  bool Configure(const sq5::SerialLineSettings&) override { return true; }
  bool Write(const void*, int count) override { return open_ && count >= 0; }
  int BytesWaiting() override { return static_cast<int>(std::min<size_t>(size_ - at_, chunk_)); }
  int Read(void* buffer, int capacity) override {
    const size_t n = std::min<size_t>({size_ - at_, static_cast<size_t>(chunk_),
                                       static_cast<size_t>(capacity > 0 ? capacity : 0)});
    std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    return static_cast<int>(n);
  }
  void SetDtr(bool) override {}
  void Purge() override {}
  void Close() override { open_ = false; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t& at_;
  int chunk_;
  bool open_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int romType = data[0] & 1 ? 16 : 11;
  const int chunk = 1 + (data[0] >> 1) % 64;
  const bool dumpList = data[1] & 1;
  const int number = 1 + (data[1] >> 1) % 99;
  size_t at = 2;
  VirtualClock clock;
  RomTarget target;
  target.writer = true;
  target.clock = &clock;
  target.settings.outFormat = dumpList ? "dump list" : "INTELEX expansion HEX";
  target.settings.romType = data[1] & 0x80 ? 2 : 1;
  target.openPort = [&]() -> std::unique_ptr<sq5::SerialPort> {
    return std::make_unique<ReplayPort>(data, size, &at, chunk);
  };
  target.confirm = [](int) { return true; };
  std::vector<uint8_t> memory;
  (void)ReadRomDirectory(target, romType, &memory);
  std::string single;
  (void)ReadRomPattern(target, romType, number, &single);
  std::string pattern;
  if (WriteHexImage(std::string(40, '\x11'), romType, number, &pattern))
    (void)TransferPatternToRom(target, romType, pattern);
  (void)DeleteRomPatterns(target, romType, 1, number);
  (void)EraseRom(target, romType);
  return 0;
}
