/*
 * Drives a device programmer over a serial line by typing commands and reading what comes back.
 * The empty attention command comes first in a sequence: the prompt it brings sets replyKind_,
 * from which later steps pick format names, offsets and extra waits. SendRomCommand is the core:
 * it clears reply_, types a line against its echo and gathers the answer through Poll and
 * ReadPending until a prompt, an OK or an error text settles it. Fail leaves message_ and detail_
 * for the caller. Data travel as text, which ParseRomDataText and FormatRomRecords turn into bytes
 * at addresses and back.
 */
#include "machinedata/rom_link.h"

#include <cstdio>
#include <cstring>

#include "app/message_ids.h"
#include "machinedata/hex_image.h"

namespace {

constexpr size_t kReplyCap = 5120;          // a command's reply
constexpr size_t kDataReplyCap = 512 * 1024;  // a read of a whole device, either form
// Counted in polls of P_, which is a hundredth of T_, so 100 empty polls make one full time-out of
// silence: 100 * 30 ms = 3 s at the default setting.
constexpr int kMaxEmptyPolls = 100;
constexpr char kEsc = 0x1B;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Replies to these steps may carry a whole device's data, so they get the larger cap, and on a '*'
// writer the data may start where the line's echo was due.
bool IsDataKeyword(const std::string& keyword) {
  return keyword == "TRADDREND" || keyword == "TRDATAEND";
}

}  // namespace

sq5::SerialLineSettings RomLineSettings(const RomSettings& settings) {
  sq5::SerialLineSettings line;
  line.baud = settings.baud;
  line.dataBits = 8;
  line.parity = 1;  // odd
  line.stopBits = 2;
  line.ctsFlowControl = false;
  return line;
}

// Scans the reply from the left, and the earliest known text decides; the order of the four lists
// matters only at one position. "ER21 No device" is -1, because ER21 stands before the text that
// would give 0. Matching is case-sensitive and finds a text anywhere, the echoed command included.
int ParseRomReply(const std::string& reply) {
  static const char* const kFailure[] = {"ER20",        "ER22",        "ER23",       "ER50",
                                         "ER51",        "No device",   "Pin error",  "Level error",
                                         "Erase error", "Data error",  "Device fail"};
  static const char* const kCodes[] = {"ER09", "ER15", "ER16", "ER17", "ER18", "ER19",
                                       "ER1A", "ER1B", "ER1E", "ER21", "ER24", "ER30",
                                       "ER31", "ER33", "ER53", "ER54", "ER61"};
  static const char* const kProtected[] = {"ER32", "Not EEPROM"};
  static const char* const kTexts[] = {
      "Abnormal error",   "Framming error",  "Over-run error", "Parity error",
      "Time out error",   "Character error", "Sum check error", "Illegal address",
      "Parameter error",  "Socket error",    "No registered",  "ROM edit disable",
      "Data not found",   "Set prog error",  "ID error",       "Device error",
      "Buffer RAM error"};
  // compare clips at the end of the reply, so a text that has arrived in part does not match yet;
  // the polling loops classify the whole reply again after more bytes came in.
  auto at = [&](size_t i, const char* text) {
    return reply.compare(i, std::strlen(text), text) == 0;
  };
  for (size_t i = 0; i < reply.size(); ++i) {
    for (const char* t : kFailure)
      if (at(i, t)) return 0;
    for (const char* t : kCodes)
      if (at(i, t)) return -1;
    for (const char* t : kProtected)
      if (at(i, t)) return -2;
    for (const char* t : kTexts)
      if (at(i, t)) return -1;
  }
  return 1;
}

RomWriterLink::RomWriterLink(sq5::SerialPort& port, sq5::Clock& clock, const RomSettings& settings)
    : port_(port), clock_(clock), settings_(settings) {
  // The three pauses hang together: a time-out of 3 s gives T_ = 3000, P_ = 30 and C_ = 60 ms. The
  // cast comes before the product so that it is worked out in 64 bits.
  T_ = static_cast<int64_t>(settings_.timeoutSeconds) * 1000;
  P_ = T_ / 100;
  C_ = 2 * P_;
}

// Returns -1 so that a caller can leave with the failure in one statement; the detail is replaced
// too, so no text of an earlier failure stays behind.
int RomWriterLink::Fail(int message, const std::string& detail) {
  message_ = message;
  detail_ = detail;
  return -1;
}

void RomWriterLink::SendEsc() { port_.Write(&kEsc, 1); }

bool RomWriterLink::WriteChar(char c) {
  if (port_.Write(&c, 1)) return true;
  Fail(sq5::kMsgRomLink);
  return false;
}

// Appends what the writer sent until a read brings nothing; the reply is
// bounded: a writer that sends more than a reply can hold has failed.
bool RomWriterLink::ReadPending(size_t cap) {
  char chunk[kReplyCap];
  for (;;) {
    const int n = port_.Read(chunk, sizeof chunk);
    if (n < 0) {
      Fail(sq5::kMsgRomLink);
      return false;
    }
    if (n == 0) return true;
    // Tested before appending, so reply_ never grows past cap, whatever the writer sends.
    if (reply_.size() + static_cast<size_t>(n) > cap) {
      Fail(sq5::kMsgRomLink);
      return false;
    }
    reply_.append(chunk, static_cast<size_t>(n));
  }
}

bool RomWriterLink::EndsInPrompt() const {
  const size_t n = reply_.size();
  return (n >= 1 && reply_[n - 1] == '*') || (n >= 2 && reply_.compare(n - 2, 2, "> ") == 0);
}

// Waits for the prompt; only polls that bring nothing count towards the
// limit, so a long read at a low speed never runs out of time.
int RomWriterLink::WaitForPrompt(size_t cap) {
  // A prompt that has already arrived ends the wait without a single pause. The count starts anew
  // here, so silence before this call is not held against the writer.
  int empty = 0;
  while (!EndsInPrompt()) {
    const int poll = Poll(cap, &empty);
    if (poll < 0) return -1;
    if (poll > 0) return Fail(sq5::kMsgTimeout);
  }
  return 0;
}

int RomWriterLink::Poll(size_t cap, int* empty) {
  clock_.SleepMs(P_);
  // The size before and after the read tells whether anything came. The caller owns the count,
  // which lets several polls in a row share it, and one byte is enough to set it back to 0.
  const size_t before = reply_.size();
  if (!ReadPending(cap)) return -1;
  if (reply_.size() != before) {
    *empty = 0;
    return 0;
  }
  return ++*empty >= kMaxEmptyPolls ? 1 : 0;
}

// Types the line, checks the echo, waits for whatever ends this step, then classifies the reply.
// reply_ starts empty and is filled from the echo on, so reply_[k] is the answer to line[k].
// replyKind_ still holds the prompt form of the last attention command while the line goes out.
int RomWriterLink::SendRomCommand(const std::string& command, const std::string& keyword) {
  reply_.clear();
  message_ = 0;
  detail_.clear();
  const size_t cap = IsDataKeyword(keyword) ? kDataReplyCap : kReplyCap;
  const std::string line = command + "\n";
  for (size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    if (!WriteChar(c)) return -1;
    // Together 4 * C_ for a character, 240 ms at the default time-out, so "ER" with its newline
    // takes 720 ms before any extra wait.
    clock_.SleepMs(3 * C_);
    clock_.SleepMs(C_);
    if (c == '\n' && replyKind_ == 1) {
      if (command == "ER") clock_.SleepMs(T_ * 3 / 2);
      else if (keyword == "POOFSET") clock_.SleepMs(3 * T_);
      else if (keyword == "LDSTART") clock_.SleepMs(T_ * 3 / 2);
    }
    // Wait for the echo (a slow writer's echo is late, not wrong). A
    // writer that stays silent has not echoed: the echo check below fails
    // the line with 246; the time-out (177) is for a missing prompt only.
    const size_t need = c == '\n' ? k + 2 : k + 1;
    // A newline is expected back as CR LF, hence one character more: for "FM" the newline has k =
    // 2 and need is 4. Other characters need just their own echo.
    int empty = 0;
    if (!ReadPending(cap)) return -1;
    while (reply_.size() < need) {
      const int poll = Poll(cap, &empty);
      if (poll < 0) return -1;
      if (poll > 0) break;  // judged below
    }
    if (c == kEsc) return -1;
    const bool echoed = k < reply_.size() && reply_[k] == c;
    if (c != '\n') {
      if (!echoed) return Fail(sq5::kMsgRomLink, command);
      continue;
    }
    // Cleared at the first newline of a sequence, so the looser test below helps one command and
    // no later one.
    const bool first = firstCommand_;
    firstCommand_ = false;
    if (!echoed) {
      // The usual case: "LD" comes back as LD, CR, LF, so reply_[2] is CR, not the newline sent,
      // and the pair is accepted here. compare would throw for a position past the end, but the
      // earlier characters were all echoed, so k is at most reply_.size().
      bool ok = reply_.compare(k, 2, "\r\n") == 0;
      if (!ok && replyKind_ == 1 && IsDataKeyword(keyword) && k < reply_.size())
        ok = reply_[k] == ':' || reply_[k] == '#';  // the data follow at once
      // At the start of a sequence other output may stand ahead of the echo, so a CR LF anywhere
      // in the reply will do.
      if (!ok && first) ok = reply_.find("\r\n") != std::string::npos;
      if (!ok) return Fail(sq5::kMsgRomLink, command);
    }
  }
  // These steps are complete only at a prompt. Other commands go on with what has arrived by now,
  // and the next command clears it.
  if (command.empty() || keyword == "TRADDREND" || keyword == "LDSTART" ||
      keyword == "TRDATAEND") {
    if (WaitForPrompt(cap) < 0) return -1;
  }
  if (keyword == "POOFSET" || command == "ER") {
    int empty = 0;
    // Erasing and programming end with a success text, not just a prompt. Classifying before each
    // poll lets an error text stop the wait at once instead of running into the time-out.
    while (reply_.find("OK") == std::string::npos &&
           reply_.find("Command >") == std::string::npos) {
      const int kind = ParseRomReply(reply_);
      if (kind == -2) return Fail(sq5::kMsgEpRomNoDelete);
      if (kind == -1) return Fail(sq5::kMsgRomLink);
      if (kind == 0) {
        SendEsc();
        return Fail(sq5::kMsgRomLink);
      }
      const int poll = Poll(cap, &empty);
      if (poll < 0) return -1;
      if (poll > 0) return Fail(sq5::kMsgTimeout);
    }
  }
  // Needed after the loop above as well: it ends on a success text without classifying, and an
  // error text in the same reply must still fail the command.
  switch (ParseRomReply(reply_)) {
    case -2: return Fail(sq5::kMsgEpRomNoDelete);
    case -1: return Fail(sq5::kMsgRomLink);
    case 0:
      SendEsc();
      return Fail(0);
    default: break;
  }
  // The one place where replyKind_ is set. An empty end address in ReadArea comes through here too
  // and simply sets it again.
  if (command.empty()) {
    if (!reply_.empty() && reply_.back() == '*') {
      replyKind_ = 1;
      return 1;
    }
    if (reply_.size() >= 2 && reply_.compare(reply_.size() - 2, 2, "> ") == 0) {
      replyKind_ = 0;
      return 2;
    }
    return Fail(sq5::kMsgRomLink, command);
  }
  if (command == "FM" && reply_.find(keyword) == std::string::npos)
    return Fail(sq5::kMsgRomLink, command);
  return 1;
}

// The attention command must come first, since the format name depends on the prompt form it
// finds: for Intel HEX a '*' writer is told "00", the other "Intel hex". The "0" after LD is the
// offset, and its LDSTART keyword makes the step wait for the prompt.
int RomWriterLink::StartRomSession() {
  firstCommand_ = true;
  const int kind = SendRomCommand("", "");
  if (kind != 1 && kind != 2) return -1;
  const bool dump = settings_.DumpList();
  const std::string format = replyKind_ == 1 ? (dump ? "05" : "00") : (dump ? "Dump list" : "Intel hex");
  if (SendRomCommand("FM", format) < 0) return -1;
  if (SendRomCommand("", "") < 0) return -1;
  if (SendRomCommand("LD", "") < 0) return -1;
  if (SendRomCommand("0", "LDSTART") < 0) return -1;
  return 0;
}

int RomWriterLink::ReadArea(int from, int to, std::vector<uint8_t>* memory) {
  firstCommand_ = true;
  if (SendRomCommand("", "") < 0) return -1;
  if (SendRomCommand("TR", "") < 0) return -1;
  char text[16];
  std::snprintf(text, sizeof text, "%X", from);
  if (SendRomCommand(text, "TRDATASTART") < 0) return -1;
  // Addresses go out as bare hex, 0x7FFF as "7FFF"; a negative end sends an empty line instead.
  if (to >= 0) std::snprintf(text, sizeof text, "%X", to);
  else text[0] = '\0';
  if (SendRomCommand(text, "TRDATAEND") < 0) return -1;
  if (!ParseRomDataText(reply_, settings_.DumpList(), memory)) return Fail(sq5::kMsgFileFaulty);
  return 0;
}

int RomWriterLink::WriteRecords(const std::vector<RomRecord>& records) {
  firstCommand_ = true;
  if (SendRomCommand("", "") < 0) return -1;
  if (SendRomCommand("RR", "") < 0) return -1;
  if (replyKind_ == 0 && SendRomCommand("0", "RROFSET") < 0) return -1;
  const bool dump = settings_.DumpList();
  auto send = [&](const std::string& text) {
    if (port_.Write(text.data(), static_cast<int>(text.size()))) return true;
    Fail(sq5::kMsgRomLink);
    return false;
  };
  reply_.clear();
  if (replyKind_ == 1) {
    if (!send("\n")) return -1;
    clock_.SleepMs(P_);
  }
  // An Intel HEX start segment address record with four zero bytes; its checksum is 0x100 - (0x04
  // + 0x03) = 0xF9. Dump lists have no such record.
  if (!dump && !send(":0400000300000000F9\r\n")) return -1;
  // The pause paces the writer. What it sends meanwhile is gathered in reply_ and judged after the
  // end mark, so an error from the middle of the transfer is still found.
  for (const std::string& line : FormatRomRecords(records, dump)) {
    if (!send(line)) return -1;
    clock_.SleepMs(P_);
    if (!ReadPending(kDataReplyCap)) return -1;
  }
  if (!send(dump ? "!\r\n" : ":00000001FF\r\n")) return -1;
  clock_.SleepMs(3 * C_);
  if (replyKind_ == 1) clock_.SleepMs(T_ * 3 / 2);
  // Every reply is classified, also one that already ends in its prompt:
  // an error sent together with the prompt stops the programming.
  int empty = 0;
  if (!ReadPending(kDataReplyCap)) return -1;
  for (;;) {
    const int kind = ParseRomReply(reply_);
    if (kind == -2 || kind == -1) return Fail(sq5::kMsgRomLink);
    if (kind == 0) {
      SendEsc();
      return Fail(0);
    }
    if (EndsInPrompt()) break;
    const int poll = Poll(kDataReplyCap, &empty);
    if (poll < 0) return -1;
    if (poll > 0) return Fail(sq5::kMsgTimeout);
  }
  // Programming starts only now, with the records accepted; the POOFSET step then waits for the
  // success text.
  if (SendRomCommand("PO", "") < 0) return -1;
  if (SendRomCommand("0", "POOFSET") < 0) return -1;
  return 0;
}

int RomWriterLink::EraseDevice() {
  firstCommand_ = true;
  if (SendRomCommand("", "") < 0) return -1;
  if (SendRomCommand("ER", "") < 0) return -1;
  return 0;
}

// Starts at the first marker, so echo and headings before the data are skipped; a text without a
// marker changes nothing and returns true. Bytes are stored as records are read, so after false
// the records before the damaged one are already in memory.
bool ParseRomDataText(const std::string& text, bool dumpList, std::vector<uint8_t>* memory) {
  const char marker = dumpList ? '#' : ':';
  size_t pos = text.find(marker);
  while (pos != std::string::npos && pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = text.find_first_not_of("\r\n", end);
    if (line.empty()) continue;
    if (dumpList) {
      if (line[0] == '!') return true;
      if (line[0] != '#') continue;
      if (line.size() < 7) return false;
      int address = 0;
      // Six digits after '#': "#000200 41 42" puts 0x41 at 0x200 and 0x42 at 0x201.
      for (int i = 1; i <= 6; ++i) {
        const int d = HexDigit(line[static_cast<size_t>(i)]);
        if (d < 0) return false;
        address = address << 4 | d;
      }
      // Every pair counts, 0xFF data included, at its own address.
      int count = 0;
      // Stops after 16 pairs, so text behind them on the line is ignored.
      for (size_t i = 7; i + 2 < line.size() + 1 && count < 16;) {
        if (line[i] == ' ') {
          ++i;
          continue;
        }
        if (i + 1 >= line.size()) return false;
        const int hi = HexDigit(line[i]), lo = HexDigit(line[i + 1]);
        if (hi < 0 || lo < 0) return false;
        const size_t at = static_cast<size_t>(address + count);
        if (at >= memory->size()) return false;
        (*memory)[at] = static_cast<uint8_t>(hi << 4 | lo);
        ++count;
        i += 2;
      }
      continue;
    }
    if (line[0] != ':') continue;
    std::vector<uint8_t> bytes;
    for (size_t i = 1; i + 1 < line.size(); i += 2) {
      const int hi = HexDigit(line[i]), lo = HexDigit(line[i + 1]);
      if (hi < 0 || lo < 0) return false;
      bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    // Length, two address bytes, type and checksum make 5 bytes besides the data.
    // ":02010000AABB98" has 7 bytes for a length of 2; they sum to 0x168 without the checksum,
    // which is therefore 0x98, and the data go to 0x100.
    if (bytes.size() < 5 || bytes.size() != static_cast<size_t>(bytes[0]) + 5) return false;
    if (HexRecordChecksum(bytes.data(), static_cast<int>(bytes.size()) - 1) != bytes.back())
      return false;
    if (bytes[3] == 1) return true;
    // Other record types are passed over, extended addresses included, so addresses reach no
    // further than 16 bits.
    if (bytes[3] != 0) continue;
    const size_t address = static_cast<size_t>(bytes[1]) << 8 | bytes[2];
    if (address + bytes[0] > memory->size()) return false;
    for (int i = 0; i < bytes[0]; ++i) (*memory)[address + static_cast<size_t>(i)] = bytes[4 + i];
  }
  return true;
}

std::vector<std::string> FormatRomRecords(const std::vector<RomRecord>& records, bool dumpList) {
  std::vector<std::string> lines;
  for (const RomRecord& r : records) {
    const int n = static_cast<int>(r.bytes.size());
    if (!dumpList) {
      // Lines are cut from the record's own start, not at round addresses: 70 bytes give 32, 32
      // and 6. A record without bytes gives no line.
      for (int at = 0; at < n; at += 32) {
        std::string line;
        AppendHexRecord(&line, r.address + at, 0, r.bytes.data() + at, std::min(32, n - at));
        lines.push_back(line);
      }
      continue;
    }
    // 40 bytes at 0x200 give the lines #000200, #000210 and #000220 with 16, 16 and 8 pairs.
    for (int at = 0; at < n; at += 16) {
      char head[16];
      std::snprintf(head, sizeof head, "#%06X", r.address + at);
      std::string line = head;
      for (int i = at; i < std::min(n, at + 16); ++i) {
        char pair[8];
        std::snprintf(pair, sizeof pair, " %02X", r.bytes[static_cast<size_t>(i)]);
        line += pair;
      }
      line += "\r\n";
      lines.push_back(line);
    }
  }
  return lines;
}
