/*
 * Builds the hex record text of a ROM image around one pattern, and gets a pattern's bytes back
 * out of such text. Writing goes in address order: directory, pattern, then 0xFF to the end of the
 * ROM. Reading rebuilds the memory from the records first and then looks the pattern up in the
 * directory, so the order of the records does not matter. Both directions take their sizes from
 * RomGeometryOf, and a refusal returns 0 with its reason in g_DataErrorCode.
 */
#include "machinedata/hex_image.h"

#include <cstdio>
#include <vector>

#include "machinedata/conversion_state.h"

// The largest pattern is what the directory leaves of the ROM: 0x2000 less 0x200 is 7680 bytes,
// 0x8000 less 0x400 is 0x7C00. Any type but 11 gets the second set, so the reader has to check the
// type separately.
RomGeometry RomGeometryOf(int machineType) {
  if (machineType == 11) return {0x2000, 0x200, 7680};
  return {0x8000, 0x400, 0x7C00};
}

// The negated low byte of the sum makes a whole record, checksum included, add up to 0 modulo 256.
// The end record's bytes 00 00 00 01 sum to 1 and give FF.
uint8_t HexRecordChecksum(const uint8_t* bytes, int count) {
  unsigned sum = 0;
  for (int i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<uint8_t>(-static_cast<int>(sum & 0xFF));
}

namespace {

// One record line with its checksum and CR LF.
void Record(std::string* out, int address, int type, const uint8_t* data, int count) {
  // The count has one byte and the address two, so callers must keep them within 255 and 0xFFFF;
  // higher bits are cut off.
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(count), static_cast<uint8_t>(address >> 8),
                                static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(type)};
  bytes.insert(bytes.end(), data, data + count);
  bytes.push_back(HexRecordChecksum(bytes.data(), static_cast<int>(bytes.size())));
  static const char kDigits[] = "0123456789ABCDEF";
  out->push_back(':');
  for (uint8_t b : bytes) {
    out->push_back(kDigits[b >> 4]);
    out->push_back(kDigits[b & 0xF]);
  }
  out->append("\r\n");
}

// Keeps the two lowest decimal digits, one in each half of the byte: 16 becomes 0x16.
int ToBcd(int value) { return ((value / 10) % 10) << 4 | (value % 10); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // upper case only, as written here and by the ROM writer link
}

// A half above 9 is no decimal digit and gives -1, so an unused byte of 0xFF never reads as a
// number.
int FromBcd(int byte) {
  const int hi = byte >> 4, lo = byte & 0xF;
  return hi > 9 || lo > 9 ? -1 : hi * 10 + lo;
}

}  // namespace

int WriteHexImage(const std::string& data, int type, int patternNumber, std::string* hex) {
  const RomGeometry rom = RomGeometryOf(type);
  const int size = static_cast<int>(data.size());
  // This bound keeps the pattern inside the ROM and its last address within the entry's two bytes.
  if (size > rom.largestPattern) {
    g_DataErrorCode = kMdFileTooLarge;
    return 0;
  }
  hex->clear();
  // A full line has 77 characters: the colon, 8 digits of count, address and type, 64 of data, 2
  // of checksum, and CR LF. The 64 extra cover the start and end records.
  hex->reserve(static_cast<size_t>(rom.romSize / 32) * 77 + 64);
  const uint8_t start[4] = {0, 0, 0, 0};
  Record(hex, 0, 3, start, 4);
  std::vector<uint8_t> line(32, 0xFF);
  // The last address is inclusive: 100 bytes in a type 11 ROM run from 512 to 611. Empty data give
  // a last address one below the first, which the reader accepts.
  const int first = rom.directorySize, last = rom.directorySize + size - 1;
  // The pattern number is stored as two decimal pairs, so 1234 becomes 0x12 0x34; addresses have
  // their high byte first.
  const uint8_t entry[16] = {static_cast<uint8_t>(ToBcd(type)), 0x0A,
                             static_cast<uint8_t>(ToBcd(patternNumber / 100)),
                             static_cast<uint8_t>(ToBcd(patternNumber % 100)),
                             static_cast<uint8_t>(first >> 8), static_cast<uint8_t>(first & 0xFF),
                             static_cast<uint8_t>((last >> 8) & 0xFF),
                             static_cast<uint8_t>(last & 0xFF), 0, 0, 0, 0, 0, 0, 0, 0};
  std::copy(entry, entry + 16, line.begin());
  Record(hex, 0, 0, line.data(), 32);
  std::fill(line.begin(), line.end(), 0xFF);
  // The other directory entries stay 0xFF throughout, which the reader takes as free.
  for (int address = 32; address < rom.directorySize; address += 32)
    Record(hex, address, 0, line.data(), 32);
  int address = rom.directorySize;
  for (int at = 0; at < size; at += 32, address += 32) {
    // Refilled on each turn so that a short last line ends in 0xFF and not in bytes of the line
    // before: 100 bytes make four lines, the last with 4 of data.
    std::fill(line.begin(), line.end(), 0xFF);
    const int n = std::min(32, size - at);
    std::copy(data.begin() + at, data.begin() + at + n, line.begin());
    Record(hex, address, 0, line.data(), 32);
  }
  std::fill(line.begin(), line.end(), 0xFF);
  // Goes on from the address the pattern ended at; as all the sizes are multiples of 32, the lines
  // end exactly at the ROM's end.
  for (; address <= rom.romSize - 32; address += 32) Record(hex, address, 0, line.data(), 32);
  Record(hex, 0, 1, nullptr, 0);
  return 1;
}

int ParseHexRecords(const std::string& hex, std::vector<uint8_t>* memoryOut,
                    std::vector<bool>* writtenOut) {
  // Any record length and order, as other tools write them.
  std::vector<uint8_t>& memory = *memoryOut;
  std::vector<bool>& written = *writtenOut;
  // Sized for the larger ROM. Bytes no record names stay 0xFF, and `written` tells them from a
  // 0xFF that a record did write.
  memory.assign(0x8000, 0xFF);
  written.assign(0x8000, false);
  bool ended = false;
  uint32_t base = 0;
  size_t pos = 0;
  const size_t n = hex.size();
  auto fault = [] {
    g_DataErrorCode = kMdFileFaulty;
    return 0;
  };
  // The end record stops the loop, so text after it is not looked at.
  while (pos < n && !ended) {
    const char c = hex[pos];
    if (c == '\r' || c == '\n') {
      ++pos;
      continue;
    }
    if (c != ':') return fault();
    ++pos;
    std::vector<uint8_t> bytes;
    while (pos < n && hex[pos] != '\r' && hex[pos] != '\n') {
      if (pos + 1 >= n) return fault();
      const int hi = HexDigit(hex[pos]), lo = HexDigit(hex[pos + 1]);
      if (hi < 0 || lo < 0) return fault();
      bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
      pos += 2;
      // The longest record has 255 data bytes and 5 others, 260 in all.
      if (bytes.size() > 260) return fault();
    }
    // The 5 are the count, two address bytes, the type and the checksum.
    if (bytes.size() < 5 || bytes.size() != static_cast<size_t>(bytes[0]) + 5) return fault();
    if (HexRecordChecksum(bytes.data(), static_cast<int>(bytes.size()) - 1) != bytes.back())
      return fault();
    const int count = bytes[0];
    const uint32_t address = base + (static_cast<uint32_t>(bytes[1]) << 8 | bytes[2]);
    switch (bytes[3]) {
      case 0:
        if (address + count > memory.size()) return fault();
        for (int i = 0; i < count; ++i) {
          memory[address + i] = bytes[4 + i];
          written[address + i] = true;
        }
        break;
      case 1: ended = true; break;
      case 2:
        if (count != 2) return fault();
        // The base holds for the records that follow until another sets it: a value of 0x0100
        // moves them up by 0x1000.
        base = (static_cast<uint32_t>(bytes[4]) << 8 | bytes[5]) << 4;
        break;
      case 4:
        if (count != 2) return fault();
        base = (static_cast<uint32_t>(bytes[4]) << 8 | bytes[5]) << 16;
        break;
      // Start addresses are accepted and ignored, since only the memory's contents matter here.
      case 3:
      case 5: break;
      default: return fault();
    }
  }
  // Without this a text cut off between two records would pass as whole.
  if (!ended) return fault();
  return 1;
}

// The memory's size must be a multiple of 32, as a shorter tail is not written.
void WriteHexMemory(const std::vector<uint8_t>& memory, std::string* hex) {
  hex->clear();
  hex->reserve(memory.size() / 32 * 77 + 64);
  const uint8_t start[4] = {0, 0, 0, 0};
  Record(hex, 0, 3, start, 4);
  for (size_t at = 0; at + 32 <= memory.size(); at += 32)
    Record(hex, static_cast<int>(at), 0, memory.data() + at, 32);
  Record(hex, 0, 1, nullptr, 0);
}

void AppendHexRecord(std::string* out, int address, int type, const uint8_t* data, int count) {
  Record(out, address, type, data, count);
}

int ReadHexImage(const std::string& hex, int patternNumber, std::string* data) {
  // The whole image is assembled first, then the directory is looked up in it.
  std::vector<uint8_t> memory;
  std::vector<bool> written;
  if (!ParseHexRecords(hex, &memory, &written)) return 0;
  auto fault = [] {
    g_DataErrorCode = kMdFileFaulty;
    return 0;
  };
  // The directory's first entry names the ROM type.
  const int type = FromBcd(memory[0]);
  if (type < 0 || !written[0]) return fault();
  const RomGeometry rom = RomGeometryOf(type);
  // The memory is larger than a type 11 ROM, so a byte written above 0x2000 shows that the image
  // does not fit its type.
  for (int i = rom.romSize; i < static_cast<int>(memory.size()); ++i)
    if (written[i]) return fault();
  g_DataMachineType = type;
  if (NoModelForDataType() || (type != 11 && type != 16)) {
    g_DataErrorCode = kMdTypeNotSupported;
    return 0;
  }
  for (int at = 0; at < rom.directorySize; at += 16) {
    const uint8_t* entry = &memory[at];
    bool free = true;
    for (int i = 0; i < 16; ++i) free = free && entry[i] == 0xFF;
    // A free entry is passed over and does not end the search, so the directory may have gaps.
    if (free) continue;
    const int number = FromBcd(entry[2]) * 100 + FromBcd(entry[3]);
    // Number 0 asks for the first entry in use. Entries passed over here are not checked further.
    if (patternNumber != 0 && number != patternNumber) continue;
    const int first = entry[4] << 8 | entry[5];
    const int last = entry[6] << 8 | entry[7];
    // The entry must repeat the ROM's type and lie between the directory and the ROM's end. A last
    // address of first - 1 is allowed and yields empty data.
    if (FromBcd(entry[0]) != type || first < rom.directorySize || last >= rom.romSize ||
        last < first - 1)
      return fault();
    // Taken as a signed byte, so values from 0x80 up become negative.
    g_HeaderKindByte = static_cast<int8_t>(entry[1]);
    data->assign(memory.begin() + first, memory.begin() + last + 1);
    return 1;
  }
  // A sound image without the pattern asked for.
  g_DataErrorCode = kMdNoSuchPattern;
  return 0;
}
