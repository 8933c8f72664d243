/*
 * Plays the device end of a serial link for tests. A worker thread reads the descriptor and hands
 * each character to OnChar, which echoes and gathers command lines, or silently gathers data lines
 * while a transfer runs. OnLine takes a line as a command, or as the answer to the question held
 * in sub_. Received data collects in buffer_ and reaches memory_ only through the line answered
 * after PO. The mutex is held for one character at a time, so other threads may read or change
 * memory and options between characters.
 */
#include "serial/simulated_rom_writer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "serial/pty_pair.h"

namespace sq5test {

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Returns -1 at the first character that is no hex digit, and 0 for an empty string. "1F" gives 1
// << 4 | 15 = 31.
int HexNumber(const std::string& s) {
  int v = 0;
  for (char c : s) {
    if (Hex(c) < 0) return -1;
    v = v << 4 | Hex(c);
  }
  return v;
}

// The check byte makes all bytes of the record add up to 0 modulo 256. With count 0, address 0 and
// type 1 the sum is 1, so it is FF; the last mask turns 0x100 into 00.
std::string Record(int address, int type, const uint8_t* data, int count) {
  unsigned sum = static_cast<unsigned>(count) + (address >> 8) + (address & 0xFF) + type;
  char buf[16];
  std::snprintf(buf, sizeof buf, ":%02X%04X%02X", count, address & 0xFFFF, type);
  std::string line = buf;
  for (int i = 0; i < count; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", data[i]);
    line += buf;
    sum += data[i];
  }
  std::snprintf(buf, sizeof buf, "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
  return line + buf;
}

}  // namespace

SimulatedRomWriter::SimulatedRomWriter(int fd, WriterOptions options)
    : fd_(fd), options_(std::move(options)) {
  memory_.assign(options_.romType == 11 ? 0x2000 : 0x8000, 0xFF);
  // Started last, because Loop uses memory_ as soon as a character arrives.
  thread_ = std::thread([this] { Loop(); });
}

SimulatedRomWriter::~SimulatedRomWriter() { Stop(); }

// May be called again: after the first join the thread is no longer joinable. The destructor
// relies on it, since destroying a joinable std::thread ends the program.
void SimulatedRomWriter::Stop() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
}

std::vector<uint8_t> SimulatedRomWriter::Memory() {
  std::lock_guard<std::mutex> lock(mutex_);
  return memory_;
}

void SimulatedRomWriter::SetMemory(const std::vector<uint8_t>& memory) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A longer image is cut at the device size; a shorter one leaves the remaining bytes as they
  // were.
  std::copy(memory.begin(), memory.begin() + static_cast<long>(std::min(memory.size(), memory_.size())),
            memory_.begin());
}

void SimulatedRomWriter::SetOptions(const WriterOptions& options) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The type survives a change of options because memory_ was sized from it in the constructor.
  const int type = options_.romType;
  options_ = options;
  options_.romType = type;
}

void SimulatedRomWriter::Reply(const std::string& text) {
  WriteAll(fd_, text.data(), text.size(), stop_);
}

void SimulatedRomWriter::Loop() {
  char chunk[4096];
  while (!stop_.load()) {
    pollfd p{fd_, POLLIN, 0};
    // The 2 ms limit bounds how long Stop waits for an idle worker to see stop_.
    if (::poll(&p, 1, 2) <= 0) continue;
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    for (ssize_t i = 0; i < n; ++i) OnChar(chunk[i]);
  }
}

void SimulatedRomWriter::OnChar(char c) {
  // Covers everything called from here, down to Reply and DataText. None of them may lock again,
  // as std::mutex is not recursive.
  std::lock_guard<std::mutex> lock(mutex_);
  // lines_ counts command lines and answers, not data lines. Once the limit is reached even an
  // escape is ignored; 0 is silent from the start.
  if (options_.silentAfterLines >= 0 && lines_ >= options_.silentAfterLines) return;
  // Escape drops the partial line and any pending question or transfer, and gets no reply.
  if (c == 0x1B) {
    escapes_.fetch_add(1);
    sub_ = kNone;
    line_.clear();
    return;
  }
  if (sub_ == kReceiving) {
    if (c == '\n') {
      OnDataLine(line_);
      line_.clear();
    } else if (c != '\r') {
      line_ += c;
    }
    return;
  }
  if (c == '\n') {
    ++lines_;
    const std::string line = line_;
    line_.clear();
    OnLine(line);
    return;
  }
  line_ += c;
  char echo = c;
  // typed_ runs on across lines from 0, so a setting of 2 spoils the third echoed character; -1
  // matches none.
  if (typed_++ == options_.corruptEchoAt) echo = '?';
  Reply(std::string(1, echo));
}

// Both ends are inclusive and must lie inside memory_. The closing "!" or end record is the same
// mark at which OnDataLine finishes a transfer.
std::string SimulatedRomWriter::DataText(int from, int to) {
  std::string text;
  if (options_.dumpList) {
    for (int at = from; at <= to; at += 16) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "#%06X", at);
      text += buf;
      for (int i = at; i <= std::min(to, at + 15); ++i) {
        std::snprintf(buf, sizeof buf, " %02X", memory_[static_cast<size_t>(i)]);
        text += buf;
      }
      text += "\r\n";
    }
    return text + "!\r\n";
  }
  for (int at = from; at <= to; at += 32)
    text += Record(at, 0, memory_.data() + at, std::min(32, to - at + 1));
  return text + ":00000001FF\r\n";
}

void SimulatedRomWriter::OnLine(const std::string& line) {
  const std::string prompt = Prompt();
  const Sub sub = sub_;
  // A question holds for one line only; a case that expects more input has to set sub_ again.
  sub_ = kNone;
  if (!options_.errorCommand.empty() && line == options_.errorCommand && sub == kNone) {
    Reply("\r\n" + options_.errorText + "\r\n" + prompt);
    return;
  }
  switch (sub) {
    case kTrStart:
      trStart_ = HexNumber(line);
      sub_ = kTrEnd;
      Reply("\r\n" + prompt);
      return;
    case kTrEnd: {
      const int last = static_cast<int>(memory_.size()) - 1;
      // An empty line means the last address, and a larger one is capped: "7FFF" becomes 0x1FFF on
      // the 8 KB device. Bad hex stays -1 and fails the range check below.
      const int end = line.empty() ? last : std::min(last, HexNumber(line));
      if (trStart_ < 0 || end < trStart_) {
        Reply("\r\nIllegal address\r\n" + prompt);
        return;
      }
      Reply((options_.starPrompt ? "" : "\r\n") + DataText(trStart_, end) + prompt);
      return;
    }
    case kLdAddress: Reply("\r\n" + prompt); return;
    case kRrOffset:
      sub_ = kReceiving;
      Reply("\r\n" + prompt);
      return;
    case kPoOffset:
      if (options_.writeProtected) {
        Reply("\r\nER32\r\n" + prompt);
        return;
      }
      memory_ = buffer_;
      programs_.fetch_add(1);
      Reply("\r\nOK\r\n" + prompt);
      return;
    default: break;
  }
  if (line.empty()) {
    Reply(options_.noPrompt ? "\r\n" : "\r\n" + prompt);
  } else if (line == "FM") {
    const char* format = options_.starPrompt ? (options_.dumpList ? "05" : "00")
                                             : (options_.dumpList ? "Data format : Dump list"
                                                                  : "Data format : Intel hex");
    Reply("\r\n" + std::string(format) + "\r\n" + prompt);
  } else if (line == "LD") {
    sub_ = kLdAddress;
    Reply("\r\n" + prompt);
  } else if (line == "TR") {
    sub_ = kTrStart;
    Reply("\r\n" + prompt);
  } else if (line == "RR") {
    // Starting from the present contents keeps the addresses the data does not cover, since PO
    // later copies the whole buffer.
    buffer_ = memory_;
    dataError_ = false;
    sub_ = options_.starPrompt ? kReceiving : kRrOffset;
    Reply("\r\n" + prompt);
  } else if (line == "PO") {
    sub_ = kPoOffset;
    Reply("\r\n" + prompt);
  } else if (line == "ER") {
    std::fill(memory_.begin(), memory_.end(), 0xFF);
    Reply("\r\nOK\r\n" + prompt);
  } else {
    Reply("\r\nParameter error\r\n" + prompt);
  }
}

void SimulatedRomWriter::OnDataLine(const std::string& line) {
  if (line.empty()) return;
  // Bad lines only set dataError_; the verdict on the whole transfer is given once, here.
  auto finish = [&] {
    sub_ = kNone;
    if (dataError_ || options_.errorWithPrompt) Reply("Sum check error\r\n" + Prompt());
    else Reply(Prompt());
  };
  if (line[0] == '!') return finish();
  if (line[0] == '#') {
    const int address = HexNumber(line.substr(1, 6));
    int count = 0;
    for (size_t i = 7; i + 2 <= line.size() && count < 16;) {
      if (line[i] == ' ') {
        ++i;
        continue;
      }
      const int v = HexNumber(line.substr(i, 2));
      const size_t at = static_cast<size_t>(address + count);
      if (v < 0 || address < 0 || at >= buffer_.size()) {
        dataError_ = true;
        return;
      }
      buffer_[at] = static_cast<uint8_t>(v);
      ++count;
      i += 2;
    }
    return;
  }
  if (line[0] != ':') {
    dataError_ = true;
    return;
  }
  std::vector<int> bytes;
  for (size_t i = 1; i + 1 < line.size(); i += 2) bytes.push_back(HexNumber(line.substr(i, 2)));
  unsigned sum = 0;
  for (int b : bytes) sum += static_cast<unsigned>(b);
  // The size test comes first because bytes[0] needs an element. ":00000001FF" gives five bytes
  // with sum 0x100 and count 0, so it passes.
  if (bytes.size() < 5 || (sum & 0xFF) != 0 || bytes.size() != static_cast<size_t>(bytes[0]) + 5) {
    dataError_ = true;
    return;
  }
  if (bytes[3] == 1) return finish();
  if (bytes[3] != 0) return;
  const int address = bytes[1] << 8 | bytes[2];
  for (int i = 0; i < bytes[0]; ++i) {
    const size_t at = static_cast<size_t>(address + i);
    if (at >= buffer_.size()) {
      dataError_ = true;
      return;
    }
    buffer_[at] = static_cast<uint8_t>(bytes[4 + static_cast<size_t>(i)]);
  }
}

}  // namespace sq5test
