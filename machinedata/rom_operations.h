// Operations on a pattern ROM (machine types 11 and 16: a directory of
// 16-byte slots, then the pattern data), kept in a device reached through
// the ROM writer or in a ROM image file: reading the directory, taking one
// pattern out as a single-pattern image, putting a single-pattern image in
// (a free place, over its old copy, or after packing), deleting, erasing,
// blank images, the HEX-file commands and the pattern-number list. One
// algorithm works on the ROM's bytes for both targets; the writer is then
// sent only the records that changed. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machinedata/rom_link.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

inline constexpr int kRomSlotSize = 16;
inline constexpr int kRomPatternNumbers = 99;

// Results: 0 done, kRomCancelled when the user declined a question, else
// the error-table number of the failure.
inline constexpr int kRomCancelled = -2;

// One directory slot (`RomDirectoryEntry`): the ROM type and pattern number
// are stored as BCD, the addresses big-endian.
struct RomDirectoryEntry {
  int type = -1;       // -1 for an empty slot ("FF")
  int marker = 0xFF;   // 0x0A for a used slot
  int number = -1;     // -1 erased ("FFFF"), 0 deleted
  int first = 0xFFFF;  // first address of the pattern
  int last = 0xFFFF;   // last address (inclusive)
  bool HoldsPattern() const { return first != 0xFFFF && number > 0; }
};
RomDirectoryEntry ReadRomEntry(const std::vector<uint8_t>& memory, int slot);
int RomSlotCount(int romType);  // 32 or 64

// The used map: entry n - 1 is 1 when pattern n is in the directory.
using RomUsedMap = std::array<int, kRomPatternNumbers>;
RomUsedMap RomUsedPatterns(const std::vector<uint8_t>& memory, int romType);

// Where an operation works.
struct RomTarget {
  bool writer = false;    // the ROM writer (medium 3), else the image file
  std::string imagePath;  // the image file
  RomSettings settings;   // the writer's settings (and ROMTYPE for both)
  std::function<std::unique_ptr<sq5::SerialPort>()> openPort;  // the writer's port
  std::string portName;   // the writer's port as the messages name it
  // Called once the writer's port is open, before the first exchange (the
  // wait window goes from "connecting" to the operation's own text).
  std::function<void()> connected;
  sq5::Clock* clock = nullptr;
  // Confirmation n (21, 51, 52): true for OK / Yes.
  std::function<bool(int)> confirm;
  // Detail of the last failure (the command text after 246, a path after
  // 292).
  std::string detail;
};

// Reads the directory (and, from an image, the whole ROM) into `memory`
// (32 KB, 0xFF where unknown) and checks the slots' ROM type (244).
int ReadRomDirectory(RomTarget& target, int romType, std::vector<uint8_t>* memory);
// The single-pattern image (Intel HEX text) of pattern `number`.
int ReadRomPattern(RomTarget& target, int romType, int number, std::string* image);
// Puts the pattern of a single-pattern image into the target.
int TransferPatternToRom(RomTarget& target, int romType, const std::string& image);
// Marks the slots of the numbers first..last deleted; the data stay.
int DeleteRomPatterns(RomTarget& target, int romType, int first, int last);
// Erases the whole device (writer) or deletes every number (image).
int EraseRom(RomTarget& target, int romType);
// A blank image (every byte 0xFF) at `path`.
int WriteFillHexRecords(const std::string& path, int romType);
// The whole device as an Intel HEX file: the start record, 256 or 1024
// data records, the end record.
int CopyRomToHexFile(RomTarget& target, int romType, const std::string& path);
// An Intel HEX file into the device: refused for another ROM type (244);
// a device holding patterns asks confirmation 51, an EP-ROM refuses (263).
int WriteHexFileToRom(RomTarget& target, const std::string& path);

// Whether `path` names a file that exists or can be made: 0, or the
// message that says why not (166 its folder could not be made, 169 the
// path is no file). A missing folder is made.
int CheckTargetFileCreatable(const std::string& path);

// The pure steps, on the ROM's bytes.
// Places `data` as pattern `number`; `replace` allows taking over an
// existing copy, `mayPack` packing when no free place fits. Sets *packed.
// 0, kMsgRomTypeMismatch, kMsgRomNoSpace (no place even after packing).
int PlaceRomPattern(std::vector<uint8_t>* memory, int romType, int number,
                    const std::vector<uint8_t>& data, bool mayPack, bool* packed, bool* replaced);
// Packs the stored patterns by number from the end of the directory (the
// pattern `lastNumber` after all others), dropping deleted slots and their
// bytes.
void PackRom(std::vector<uint8_t>* memory, int romType, int lastNumber = -1);
void MarkRomPatternsDeleted(std::vector<uint8_t>* memory, int romType, int first, int last);

// The pattern-number list of a data kind on a medium.
struct PatternNumberList {
  std::vector<std::string> lines;  // one per number: 10 blanks, the number, "*" when used
  int firstUsed = 0;               // 0 when none
};
// Numbers of the machine-data files "<prefix><number>.<ext>" in `folder`
// (1 to 999; the number must be three digits 001 to 999).
int ListNumberedFiles(const std::string& folder, const std::string& prefix,
                      const std::string& extension, PatternNumberList* list);
// Lines of the 99 numbers of a ROM directory.
PatternNumberList ListRomNumbers(const RomUsedMap& used);
