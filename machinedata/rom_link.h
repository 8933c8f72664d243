// The ROM-writer link: commands typed to a device programmer on a serial
// port character by character, each character's echo checked, the reply
// classified by its error texts, with the writer's two prompt forms ('*'
// and "> ") and its two data forms (Intel HEX records and dump lists).
// The command sequences (connect, read an area, write records, erase) build
// on one command. No Qt; the caller opens the port and shows the message a
// failure leaves (message(), with the command text for 246).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_port.h"

// The settings of section ROM.
struct RomSettings {
  int comm = 1;
  int baud = 9600;         // TRONS_MODE
  int timeoutSeconds = 3;  // TIMEOUT: the time base T
  std::string outFormat = "INTELEX expansion HEX";
  int romType = 1;  // 1 EEP-ROM, 2 EP-ROM
  // Exactly "dump list" selects the dump list; any other text Intel HEX.
  bool DumpList() const { return outFormat == "dump list"; }
};

// The line of the writer: the speed of the settings, 8 data bits, odd
// parity, two stop bits, no flow control.
sq5::SerialLineSettings RomLineSettings(const RomSettings& settings);

// The classes of a writer's reply: 1 no error text, 0 a device-side
// failure (the PC sends ESC), -1 an error, -2 a write-protected device.
int ParseRomReply(const std::string& reply);

// Bytes at addresses, as the writer sends and receives them.
struct RomRecord {
  int address = 0;
  std::vector<uint8_t> bytes;
};

class RomWriterLink {
 public:
  RomWriterLink(sq5::SerialPort& port, sq5::Clock& clock, const RomSettings& settings);

  // One command line (at most 15 characters; empty: the attention
  // command). The keyword names the step: "TRADDRSTART", "TRADDREND",
  // "TRDATASTART", "TRDATAEND", "LDSTART", "POOFSET", "RROFSET", or for
  // "FM" the format text the reply must carry. -1 on failure (message()
  // set, 0 when the writer reported a device failure and was sent ESC);
  // for the attention command 1 ('*' prompt) or 2 ("> " prompt); else 1.
  int SendRomCommand(const std::string& command, const std::string& keyword);

  // Sequences; each begins with the attention command. 0 done, -1 failed.
  // Connects for reading: format check, load from the device.
  int StartRomSession();
  // Reads the bytes from `from` to `to` (inclusive; -1 to the end of the
  // device) into `memory` (filled by address; bytes the writer did not send
  // stay as they were).
  int ReadArea(int from, int to, std::vector<uint8_t>* memory);
  // Sends records into the writer's buffer and programs the device.
  int WriteRecords(const std::vector<RomRecord>& records);
  // Erases the whole device.
  int EraseDevice();

  int replyKind() const { return replyKind_; }
  int message() const { return message_; }
  const std::string& messageDetail() const { return detail_; }
  const std::string& reply() const { return reply_; }

 private:
  bool ReadPending(size_t cap);
  bool WriteChar(char c);
  bool EndsInPrompt() const;
  int Fail(int message, const std::string& detail = "");
  void SendEsc();
  int WaitForPrompt(size_t cap);
  // One poll: a pause P, then what the writer sent. -1 the read failed, 1
  // the 100th poll in a row that brought nothing, else 0.
  int Poll(size_t cap, int* empty);
  int DataLinesTo(const std::vector<RomRecord>& records, std::vector<std::string>* lines) const;

  sq5::SerialPort& port_;
  sq5::Clock& clock_;
  RomSettings settings_;
  int replyKind_ = 0;  // 1 '*' prompt, 0 "> " prompt
  bool firstCommand_ = false;
  std::string reply_;
  int message_ = 0;
  std::string detail_;
  int64_t T_ = 3000, P_ = 30, C_ = 60;
};

// Parses the data text of a read (Intel HEX records with checksums, or
// dump-list lines "#AAAAAA" followed by up to 16 byte pairs) into `memory`
// by address, every byte pair kept (0xFF data included). False for a
// damaged record or an address outside `memory`.
bool ParseRomDataText(const std::string& text, bool dumpList, std::vector<uint8_t>* memory);
// The lines of records in the writer's form: ":LLAAAA00..CC" or
// "#AAAAAA XX XX ..." (16 pairs a line), each with CR LF.
std::vector<std::string> FormatRomRecords(const std::vector<RomRecord>& records, bool dumpList);
