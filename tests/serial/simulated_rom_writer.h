// A ROM writer (device programmer) on the controlling side of a
// pseudo-terminal: it echoes what it is typed, answers the commands FM, LD,
// TR, RR, PO and ER with its prompt ('*' or "Command > "), sends and takes
// data as Intel HEX records or dump lists, and holds an 8 or 32 KB device
// erased to 0xFF. Faults can be injected.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sq5test {

struct WriterOptions {
  bool starPrompt = true;   // '*' prompt, else "Command > "
  bool dumpList = false;    // the device's data form
  int romType = 11;         // 8 KB (11) or 32 KB
  bool writeProtected = false;  // PO answers "ER32"
  std::string errorCommand;     // the command whose reply carries errorText
  std::string errorText;
  int corruptEchoAt = -1;   // the n-th typed character is echoed wrongly
  int silentAfterLines = -1;  // stop answering after this many command lines
  bool noPrompt = false;      // the attention line is echoed without a prompt
  bool errorWithPrompt = false;  // the end of received data answered "Sum check error" + prompt
};

class SimulatedRomWriter {
 public:
  SimulatedRomWriter(int fd, WriterOptions options);
  ~SimulatedRomWriter();
  void Stop();
  std::vector<uint8_t> Memory();
  void SetMemory(const std::vector<uint8_t>& memory);
  int escapesSeen() const { return escapes_.load(); }
  int programs() const { return programs_.load(); }
  void SetOptions(const WriterOptions& options);

 private:
  void Loop();
  void OnChar(char c);
  void OnLine(const std::string& line);
  void OnDataLine(const std::string& line);
  void Reply(const std::string& text);
  std::string Prompt() const { return options_.starPrompt ? "*" : "Command > "; }
  std::string DataText(int from, int to);

  int fd_;
  std::mutex mutex_;  // memory_ and options_
  WriterOptions options_;
  std::vector<uint8_t> memory_;
  std::atomic<bool> stop_{false};
  std::atomic<int> escapes_{0};
  std::atomic<int> programs_{0};
  // Worker-only.
  enum Sub { kNone, kTrStart, kTrEnd, kLdAddress, kRrOffset, kReceiving, kPoOffset } sub_ = kNone;
  std::string line_;
  std::vector<uint8_t> buffer_;
  bool dataError_ = false;
  int trStart_ = 0;
  int typed_ = 0;
  int lines_ = 0;
  std::thread thread_;
};

}  // namespace sq5test
