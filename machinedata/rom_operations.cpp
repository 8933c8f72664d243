/*
 * Keeps numbered patterns in a ROM, which is either a device behind the ROM writer or an Intel HEX
 * image file, as target.writer says. The contents are held as bytes indexed by ROM address, with a
 * directory of slots in front and pattern data behind it. Operations load the directory or the
 * whole contents, edit a copy with the placing, packing and deleting helpers, then rewrite the
 * image or send the writer records. A WriterSession holds the port for one stretch of work, so a
 * transfer can connect more than once. Functions return 0, a message number or kRomCancelled, with
 * further text in target.detail.
 */
#include "machinedata/rom_operations.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "app/message_ids.h"
#include "machinedata/hex_image.h"
#include "platform/file_lock.h"

namespace {

constexpr size_t kMemorySize = 0x8000;
constexpr size_t kMaxImageText = 1 << 20;

// Two decimal digits in one byte: 0x16 is 16, while 0x1A has a digit above 9 and gives -1.
int FromBcd(int byte) {
  const int hi = byte >> 4, lo = byte & 0xF;
  return hi > 9 || lo > 9 ? -1 : hi * 10 + lo;
}
// Keeps the last two decimal digits, so 123 becomes 0x23; WriteEntry splits larger numbers itself.
uint8_t ToBcd(int value) { return static_cast<uint8_t>(((value / 10) % 10) << 4 | (value % 10)); }

// The last address is inclusive, as are the addresses in the directory entries.
int RomLast(int romType) { return RomGeometryOf(romType).romSize - 1; }
int DirectorySize(int romType) { return RomGeometryOf(romType).directorySize; }

// Writes the slot layout that ReadRomEntry reads back: type, marker, number in two BCD bytes, then
// the first and last address, high byte first. Type 16, number 7 at 0x200 to 0x2FF becomes 16 0A
// 00 07 02 00 02 FF, and the rest of the slot is zero.
void WriteEntry(std::vector<uint8_t>* memory, int slot, int romType, int number, int first,
                int last) {
  uint8_t* e = memory->data() + slot * kRomSlotSize;
  e[0] = ToBcd(romType);
  e[1] = 0x0A;
  e[2] = ToBcd(number / 100);
  e[3] = ToBcd(number % 100);
  e[4] = static_cast<uint8_t>(first >> 8);
  e[5] = static_cast<uint8_t>(first);
  e[6] = static_cast<uint8_t>(last >> 8);
  e[7] = static_cast<uint8_t>(last);
  std::fill(e + 8, e + kRomSlotSize, 0);
}

// Every slot that names a ROM type must name this one.
bool SlotsOfType(const std::vector<uint8_t>& memory, int romType) {
  for (int s = 0; s < RomSlotCount(romType); ++s) {
    const uint8_t a = memory[static_cast<size_t>(s * kRomSlotSize)];
    // 0xFF is a slot never written. Deleting keeps the type byte, so a deleted slot is still
    // checked here, and a byte that is not BCD reads as -1 and counts as a mismatch.
    if (a != 0xFF && FromBcd(a) != romType) return false;
  }
  return true;
}

// Stored patterns whose addresses lie inside the data area.
struct Stored {
  int slot, number, first, last;
};
// Entries whose addresses are reversed or leave the data area are dropped, so FindPlace does not
// see them as occupied and PackRom does not carry them over. FindSlot applies no such test.
std::vector<Stored> StoredPatterns(const std::vector<uint8_t>& memory, int romType) {
  std::vector<Stored> out;
  for (int s = 0; s < RomSlotCount(romType); ++s) {
    const RomDirectoryEntry e = ReadRomEntry(memory, s);
    if (!e.HoldsPattern()) continue;
    if (e.first < DirectorySize(romType) || e.last > RomLast(romType) || e.last < e.first) continue;
    out.push_back({s, e.number, e.first, e.last});
  }
  return out;
}

// Returns the lowest matching slot without looking at its addresses; a caller that copies the
// pattern's bytes has to check them first.
int FindSlot(const std::vector<uint8_t>& memory, int romType, int number) {
  for (int s = 0; s < RomSlotCount(romType); ++s) {
    const RomDirectoryEntry e = ReadRomEntry(memory, s);
    if (e.HoldsPattern() && e.number == number) return s;
  }
  return -1;
}

// The first place from which `length` bytes fit between the stored
// patterns; -1 when none.
int FindPlace(const std::vector<Stored>& stored, int romType, int length) {
  // First fit in address order. The places tried are the start of the data area and the byte after
  // each pattern, since a gap can begin nowhere else. With patterns at 0x200 to 0x2FF and 0x400 to
  // 0x4FF, 0x200 bytes do not fit at 0x300, where they would end at 0x4FF, and go to 0x500 if the
  // ROM reaches that far.
  std::vector<Stored> byAddress = stored;
  std::sort(byAddress.begin(), byAddress.end(),
            [](const Stored& a, const Stored& b) { return a.first < b.first; });
  std::vector<int> candidates;
  const int start = DirectorySize(romType);
  if (byAddress.empty() || byAddress.front().first != start) candidates.push_back(start);
  for (const Stored& s : byAddress) candidates.push_back(s.last + 1);
  for (int place : candidates) {
    const int end = place + length - 1;  // inclusive
    if (end > RomLast(romType)) continue;
    bool clear = true;
    for (const Stored& s : byAddress)
      if (!(end < s.first || place > s.last)) clear = false;
    if (clear) return place;
  }
  return -1;
}

// The writer's port, opened and set for one operation, closed on return.
struct WriterSession {
  explicit WriterSession(RomTarget& t) : target(t) {}
  // Returns 0 or the message to show. The purge comes before the first command because stale input
  // would be taken for its echo. The connected callback runs once the port is set up, before the
  // writer has answered anything.
  int Open() {
    if (!target.openPort || !target.clock) return sq5::kMsgComPortOpen;
    port = target.openPort();
    if (!port) return sq5::kMsgComPortOpen;
    if (!port->Configure(RomLineSettings(target.settings))) return sq5::kMsgComPortOpen;
    port->Purge();
    link = std::make_unique<RomWriterLink>(*port, *target.clock, target.settings);
    if (target.connected) target.connected();
    return 0;
  }
  // Copies the detail into the target because the link, which owns the text, goes away with the
  // session.
  int Failed() {
    target.detail = link ? link->messageDetail() : std::string();
    return link ? link->message() : sq5::kMsgRomLink;
  }
  ~WriterSession() {
    if (port) port->Close();
  }
  RomTarget& target;
  // Declared ahead of link so that it is destroyed after it: the link keeps a reference to the
  // port.
  std::unique_ptr<sq5::SerialPort> port;
  std::unique_ptr<RomWriterLink> link;
};

int ReadImageFile(RomTarget& target, const std::string& path, std::vector<uint8_t>* memory) {
  std::string text;
  if (sq5::ReadWholeFile(path, &text, kMaxImageText) != 0) {
    target.detail = path;
    return sq5::kMsgFileFaulty;
  }
  std::vector<bool> written;
  if (!ParseHexRecords(text, memory, &written)) {
    target.detail = path;
    return sq5::kMsgFileFaulty;
  }
  return 0;
}

int WriteImageFile(const std::string& path, const std::vector<uint8_t>& memory, int romType) {
  // Cuts the working memory down to the size of this ROM type; memory must hold at least that many
  // bytes.
  std::vector<uint8_t> rom(memory.begin(), memory.begin() + RomGeometryOf(romType).romSize);
  std::string text;
  WriteHexMemory(rom, &text);
  return sq5::ReplaceFile(path, text) == 0 ? 0 : sq5::kMsgOpenError;
}

// Records of the bytes that differ between two ROM contents, in runs of at
// most 32 bytes that never cross a 32-byte line.
std::vector<RomRecord> ChangedRecords(const std::vector<uint8_t>& before,
                                      const std::vector<uint8_t>& after, int romType) {
  std::vector<RomRecord> records;
  const int size = RomGeometryOf(romType).romSize;
  // One record for a line that differs, from its first to its last changed byte, with the equal
  // bytes between them included: changes at 0x45 and 0x4A give six bytes from 0x45. Lines that are
  // equal send nothing. Both vectors must cover the ROM size.
  for (int line = 0; line < size; line += 32) {
    int from = -1, to = -1;
    for (int i = line; i < line + 32; ++i)
      if (before[static_cast<size_t>(i)] != after[static_cast<size_t>(i)]) {
        if (from < 0) from = i;
        to = i;
      }
    if (from < 0) continue;
    records.push_back({from, std::vector<uint8_t>(after.begin() + from, after.begin() + to + 1)});
  }
  return records;
}

// Reads the directory from the writer into `memory`.
int ReadWriterDirectory(WriterSession& session, int romType, std::vector<uint8_t>* memory) {
  // Connecting comes first, as it agrees the data form that ReadArea then parses. Bytes behind the
  // directory keep what memory held before.
  if (session.link->StartRomSession() < 0) return session.Failed();
  if (session.link->ReadArea(0, DirectorySize(romType) - 1, memory) < 0) return session.Failed();
  return 0;
}

}  // namespace

// Besides checking, this creates the missing folders of the path. The error_code overloads keep
// file system errors from throwing.
int CheckTargetFileCreatable(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path target(path);
  if (fs::exists(target, ec)) return fs::is_directory(target, ec) ? sq5::kMsgSystemIo : 0;
  const fs::path folder = target.parent_path();
  // A bare file name has no folder part and lands in the current directory.
  if (folder.empty() || fs::is_directory(folder, ec)) return 0;
  if (fs::exists(folder, ec)) return sq5::kMsgSystemIo;
  fs::create_directories(folder, ec);
  // Judged by whether the folder is there now, not by the error code of the creation.
  return fs::is_directory(folder, ec) ? 0 : sq5::kMsgFolderNotCreated;
}

int RomSlotCount(int romType) { return DirectorySize(romType) / kRomSlotSize; }

// The slot must lie inside memory; it is not checked here. Number bytes 01 23 read as 123, and an
// unwritten or non-BCD number as -1. A deleted slot reads as number 0 with both addresses 0xFFFF.
RomDirectoryEntry ReadRomEntry(const std::vector<uint8_t>& memory, int slot) {
  const uint8_t* e = memory.data() + slot * kRomSlotSize;
  RomDirectoryEntry entry;
  entry.type = e[0] == 0xFF ? -1 : FromBcd(e[0]);
  entry.marker = e[1];
  if (e[2] == 0xFF && e[3] == 0xFF) {
    entry.number = -1;
  } else {
    const int hi = FromBcd(e[2]), lo = FromBcd(e[3]);
    entry.number = hi < 0 || lo < 0 ? -1 : hi * 100 + lo;
  }
  entry.first = e[4] << 8 | e[5];
  entry.last = e[6] << 8 | e[7];
  return entry;
}

RomUsedMap RomUsedPatterns(const std::vector<uint8_t>& memory, int romType) {
  RomUsedMap used{};
  for (int s = 0; s < RomSlotCount(romType); ++s) {
    const RomDirectoryEntry e = ReadRomEntry(memory, s);
    // The map starts at pattern 1, so pattern n sits at index n - 1; numbers too large for the map
    // are left out.
    if (e.HoldsPattern() && e.number <= kRomPatternNumbers) used[static_cast<size_t>(e.number - 1)] = 1;
  }
  return used;
}

void MarkRomPatternsDeleted(std::vector<uint8_t>* memory, int romType, int first, int last) {
  for (int s = 0; s < RomSlotCount(romType); ++s) {
    const RomDirectoryEntry e = ReadRomEntry(*memory, s);
    // The test for negative numbers keeps unwritten slots untouched even when the range itself
    // starts below 0.
    if (e.number < first || e.number > last || e.number < 0) continue;
    uint8_t* p = memory->data() + s * kRomSlotSize;
    // Only the entry changes; the pattern's bytes stay in the data area until something is written
    // over them. 16 0A 00 07 02 00 02 FF becomes 16 FF 00 00 FF FF FF FF, and the first address
    // 0xFFFF is what PlaceRomPattern looks for when it needs a free slot.
    p[1] = 0xFF;
    p[2] = p[3] = 0;
    p[4] = p[5] = p[6] = p[7] = 0xFF;
  }
}

// Lays the patterns end to end from the start of the data area, ordered by number but with
// lastNumber behind the others: 5, 2, 9 with lastNumber 2 gives 5, 9, 2. A lastNumber of -1
// matches no pattern.
void PackRom(std::vector<uint8_t>* memory, int romType, int lastNumber) {
  std::vector<Stored> stored = StoredPatterns(*memory, romType);
  std::stable_sort(stored.begin(), stored.end(), [lastNumber](const Stored& a, const Stored& b) {
    const bool aLast = a.number == lastNumber, bLast = b.number == lastNumber;
    if (aLast != bLast) return bLast;
    return a.number < b.number;
  });
  // A fresh buffer, so moving one pattern cannot overwrite another that is still to be copied.
  // Whatever is not copied, deleted slots and gaps included, ends up as 0xFF.
  std::vector<uint8_t> packed(memory->size(), 0xFF);
  int next = DirectorySize(romType);
  int slot = 0;
  for (const Stored& s : stored) {
    const int length = s.last - s.first + 1;
    std::copy(memory->begin() + s.first, memory->begin() + s.last + 1, packed.begin() + next);
    // Slots are handed out again from 0, so slot indexes found before packing no longer hold.
    WriteEntry(&packed, slot++, romType, s.number, next, next + length - 1);
    next += length;
  }
  *memory = std::move(packed);
}

int PlaceRomPattern(std::vector<uint8_t>* memory, int romType, int number,
                    const std::vector<uint8_t>& data, bool mayPack, bool* packed, bool* replaced) {
  *packed = false;
  *replaced = false;
  // Checked before anything is changed. Later failures can leave memory altered, for instance with
  // the old entry already deleted, so callers pass a copy.
  if (!SlotsOfType(*memory, romType)) return sq5::kMsgRomTypeMismatch;
  const int length = static_cast<int>(data.size());
  if (length <= 0) return sq5::kMsgRomNoSpace;
  int slot = FindSlot(*memory, romType, number);
  std::vector<Stored> stored = StoredPatterns(*memory, romType);
  int place = -1;
  if (slot >= 0) {
    *replaced = true;
    const RomDirectoryEntry old = ReadRomEntry(*memory, slot);
    // A new version that is no longer than the old one stays at its address; bytes left over at
    // the end remain unused until the ROM is packed. A longer one looks for another gap, where its
    // own old copy still counts as occupied.
    if (old.last - old.first + 1 >= length) place = old.first;  // fits its old place
  }
  if (place < 0) place = FindPlace(stored, romType, length);
  if (place < 0) {
    // No place: pack when the free bytes together suffice (the old copy of
    // a replaced pattern is dropped first).
    if (slot >= 0) MarkRomPatternsDeleted(memory, romType, number, number);
    int used = 0;
    for (const Stored& s : StoredPatterns(*memory, romType)) used += s.last - s.first + 1;
    const int free = RomLast(romType) - DirectorySize(romType) + 1 - used;
    // Without leave to pack, the answer is the same no-space message; the caller finds out whether
    // packing would help by asking again with mayPack set.
    if (free < length || !mayPack) return sq5::kMsgRomNoSpace;
    PackRom(memory, romType, -1);
    *packed = true;
    // Packing has renumbered the slots, so a free one must be searched for again.
    slot = -1;
    stored = StoredPatterns(*memory, romType);
    // After packing the free bytes are one block behind the last pattern, and the test above has
    // shown that it is long enough.
    place = DirectorySize(romType);
    for (const Stored& s : stored) place = std::max(place, s.last + 1);
  }
  if (slot < 0) {
    // The first address reads 0xFFFF both in slots never written and in deleted ones, so either
    // kind is taken. A full directory counts as no space even when the data area has room.
    for (int s = 0; s < RomSlotCount(romType) && slot < 0; ++s)
      if (ReadRomEntry(*memory, s).first == 0xFFFF) slot = s;
    if (slot < 0) return sq5::kMsgRomNoSpace;
  }
  std::copy(data.begin(), data.end(), memory->begin() + place);
  WriteEntry(memory, slot, romType, number, place, place + length - 1);
  return 0;
}

// From the writer only the directory is read and the data area stays 0xFF, while an image file is
// loaded whole. Callers that need pattern bytes from a device must read them as well.
int ReadRomDirectory(RomTarget& target, int romType, std::vector<uint8_t>* memory) {
  memory->assign(kMemorySize, 0xFF);
  if (target.writer) {
    WriterSession session(target);
    if (const int r = session.Open()) return r;
    if (const int r = ReadWriterDirectory(session, romType, memory)) return r;
  } else if (const int r = ReadImageFile(target, target.imagePath, memory)) {
    return r;
  }
  return SlotsOfType(*memory, romType) ? 0 : sq5::kMsgRomTypeMismatch;
}

int ReadRomPattern(RomTarget& target, int romType, int number, std::string* image) {
  std::vector<uint8_t> memory(kMemorySize, 0xFF);
  // Held by pointer so that the connection can outlive the branch below: the pattern's bytes are
  // read later over the same open port.
  std::unique_ptr<WriterSession> session;
  if (target.writer) {
    session = std::make_unique<WriterSession>(target);
    if (const int r = session->Open()) return r;
    if (const int r = ReadWriterDirectory(*session, romType, &memory)) return r;
  } else if (const int r = ReadImageFile(target, target.imagePath, &memory)) {
    return r;
  }
  const int slot = FindSlot(memory, romType, number);
  if (slot < 0) return sq5::kMsgRomPatternMissing;  // never an empty image
  if (!SlotsOfType(memory, romType)) return sq5::kMsgRomTypeMismatch;
  const RomDirectoryEntry e = ReadRomEntry(memory, slot);
  // The addresses come from the ROM itself; this keeps the read and the copy below inside memory.
  if (e.first < DirectorySize(romType) || e.last > RomLast(romType) || e.last < e.first)
    return sq5::kMsgFileFaulty;
  if (session && session->link->ReadArea(e.first, e.last, &memory) < 0) return session->Failed();
  const std::string data(memory.begin() + e.first, memory.begin() + e.last + 1);
  if (!WriteHexImage(data, romType, number, image)) return sq5::kMsgFileFaulty;
  return 0;
}

int TransferPatternToRom(RomTarget& target, int romType, const std::string& image) {
  // The single-pattern image: slot 0 names the pattern.
  std::vector<uint8_t> single;
  std::vector<bool> written;
  if (!ParseHexRecords(image, &single, &written)) return sq5::kMsgFileFaulty;
  const RomDirectoryEntry own = ReadRomEntry(single, 0);
  // own.last is inclusive, so it must be below 0x8000; together with the order test this bounds
  // the copy of the pattern's bytes.
  if (!own.HoldsPattern() || own.last < own.first || own.last >= static_cast<int>(kMemorySize))
    return sq5::kMsgFileFaulty;
  const std::vector<uint8_t> data(single.begin() + own.first, single.begin() + own.last + 1);
  const int number = own.number;

  std::vector<uint8_t> memory;
  if (const int r = ReadRomDirectory(target, romType, &memory)) return r;
  const bool exists = FindSlot(memory, romType, number) >= 0;
  // Without a confirm callback the overwrite goes ahead unasked.
  if (exists && target.confirm && !target.confirm(sq5::kConfirmOverwriteRomPattern)) return kRomCancelled;
  const bool epRom = target.writer && target.settings.romType == 2;

  std::vector<uint8_t> before = memory;
  std::vector<uint8_t> after = memory;
  bool packed = false, replaced = false;
  // The first try may not pack, since packing rewrites patterns the user did not touch.
  int r = PlaceRomPattern(&after, romType, number, data, false, &packed, &replaced);
  if (r == sq5::kMsgRomNoSpace) {
    // Packing needs the whole data area, and the writer asks first.
    std::vector<uint8_t> probe = memory;
    // A trial on a copy, so the user is asked about packing only when it would make room. For a
    // device the directory is enough for this, because the lengths come from the entries.
    bool p2 = false, r2 = false;
    const bool fitsPacked =
        PlaceRomPattern(&probe, romType, number, data, true, &p2, &r2) == 0;
    if (!fitsPacked) return target.writer ? sq5::kMsgRomNoSpaceDevice : sq5::kMsgRomNoSpace;
    if (epRom) return sq5::kMsgEpRomNoOverwrite;
    if (target.writer && target.confirm && !target.confirm(sq5::kConfirmPackRom)) return kRomCancelled;
    if (target.writer) {
      // Packing moves the bytes of other patterns, and so far only the directory was read from the
      // device. So the whole device is read in a new session and its types are checked again;
      // before keeps that state so that just the changed bytes are sent back.
      WriterSession session(target);
      if (const int o = session.Open()) return o;
      if (session.link->StartRomSession() < 0) return session.Failed();
      if (session.link->ReadArea(0, -1, &memory) < 0) return session.Failed();
      if (!SlotsOfType(memory, romType)) return sq5::kMsgRomTypeMismatch;
      before = memory;
      after = memory;
      r = PlaceRomPattern(&after, romType, number, data, true, &packed, &replaced);
      if (r != 0) return r == sq5::kMsgRomNoSpace ? sq5::kMsgRomNoSpaceDevice : r;
      if (session.link->WriteRecords(ChangedRecords(before, after, romType)) < 0)
        return session.Failed();
      return 0;
    }
    // Starts over from the contents as read, because the failed try may already have deleted the
    // old entry in after.
    after = memory;
    r = PlaceRomPattern(&after, romType, number, data, true, &packed, &replaced);
  }
  if (r != 0) return r == sq5::kMsgRomNoSpace && target.writer ? sq5::kMsgRomNoSpaceDevice : r;
  if (epRom && replaced) return sq5::kMsgEpRomNoOverwrite;
  if (!target.writer) {
    // The image is rewritten whole, packed with the pattern added.
    if (!packed) PackRom(&after, romType, number);
    return WriteImageFile(target.imagePath, after, romType);
  }
  // The writer gets the slot and the pattern's bytes (the device's bytes
  // elsewhere were not read and are not touched).
  const int slot = FindSlot(after, romType, number);
  const RomDirectoryEntry e = ReadRomEntry(after, slot);
  std::vector<RomRecord> records;
  records.push_back({slot * kRomSlotSize,
                     std::vector<uint8_t>(after.begin() + slot * kRomSlotSize,
                                          after.begin() + (slot + 1) * kRomSlotSize)});
  for (int at = e.first; at <= e.last; at += 32) {
    const int end = std::min(e.last + 1, at + 32);
    records.push_back({at, std::vector<uint8_t>(after.begin() + at, after.begin() + end)});
  }
  (void)before;
  WriterSession session(target);
  if (const int o = session.Open()) return o;
  if (session.link->WriteRecords(records) < 0) return session.Failed();
  return 0;
}

int DeleteRomPatterns(RomTarget& target, int romType, int first, int last) {
  std::vector<uint8_t> memory;
  if (const int r = ReadRomDirectory(target, romType, &memory)) return r;
  std::vector<uint8_t> after = memory;
  MarkRomPatternsDeleted(&after, romType, first, last);
  if (!target.writer) return WriteImageFile(target.imagePath, after, romType);
  // The data area was not touched, so the records cover directory bytes alone. When no entry
  // matched the range, the port is not opened a second time.
  const std::vector<RomRecord> records = ChangedRecords(memory, after, romType);
  if (records.empty()) return 0;
  WriterSession session(target);
  if (const int o = session.Open()) return o;
  if (session.link->WriteRecords(records) < 0) return session.Failed();
  return 0;
}

int EraseRom(RomTarget& target, int romType) {
  // An image file just loses its directory entries, and its data bytes stay; a device is erased as
  // a whole, without reading its directory first.
  if (!target.writer) return DeleteRomPatterns(target, romType, 0, kRomPatternNumbers);
  WriterSession session(target);
  if (const int o = session.Open()) return o;
  if (session.link->EraseDevice() < 0) return session.Failed();
  return 0;
}

int WriteFillHexRecords(const std::string& path, int romType) {
  const std::vector<uint8_t> blank(kMemorySize, 0xFF);
  const int r = WriteImageFile(path, blank, romType);
  return r == 0 ? 0 : sq5::kMsgOpenError;
}

int CopyRomToHexFile(RomTarget& target, int romType, const std::string& path) {
  std::vector<uint8_t> memory(kMemorySize, 0xFF);
  {
    // The inner block closes the port before the file is written. The folder is created after the
    // read, so a failed read leaves no empty folder behind.
    WriterSession session(target);
    if (const int o = session.Open()) return o;
    if (session.link->StartRomSession() < 0) return session.Failed();
    if (session.link->ReadArea(0, -1, &memory) < 0) return session.Failed();
  }
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  if (error) return sq5::kMsgFolderNotCreated;
  return WriteImageFile(path, memory, romType);
}

int WriteHexFileToRom(RomTarget& target, const std::string& path) {
  std::vector<uint8_t> file;
  if (const int r = ReadImageFile(target, path, &file)) return r;
  const RomDirectoryEntry head = ReadRomEntry(file, 0);
  // The file itself names its ROM type in slot 0, and the rest of the operation uses that type's
  // geometry.
  const int fileType = head.type;
  if (fileType != 11 && fileType != 16) return sq5::kMsgFileFaulty;
  std::vector<uint8_t> device;
  if (const int r = ReadRomDirectory(target, fileType, &device)) return r;
  // The file's machine type must be the device's.
  for (int s = 0; s < RomSlotCount(fileType); ++s) {
    const uint8_t a = device[static_cast<size_t>(s * kRomSlotSize)];
    if (a != 0xFF && FromBcd(a) != fileType) return sq5::kMsgRomTypeMismatch;
  }
  const RomUsedMap used = RomUsedPatterns(device, fileType);
  // A device that still holds patterns needs consent, and an EP-ROM is refused outright.
  if (std::find(used.begin(), used.end(), 1) != used.end()) {
    if (target.settings.romType == 2) return sq5::kMsgEpRomNoOverwrite;
    if (target.confirm && !target.confirm(sq5::kConfirmDeleteRomData)) return kRomCancelled;
  }
  std::vector<RomRecord> records;
  const int size = RomGeometryOf(fileType).romSize;
  // The whole ROM is sent, 0xFF bytes included, so nothing of the old contents stays between the
  // new patterns.
  for (int at = 0; at < size; at += 32)
    records.push_back({at, std::vector<uint8_t>(file.begin() + at, file.begin() + at + 32)});
  WriterSession session(target);
  if (const int o = session.Open()) return o;
  if (session.link->WriteRecords(records) < 0) return session.Failed();
  return 0;
}

int ListNumberedFiles(const std::string& folder, const std::string& prefix,
                      const std::string& extension, PatternNumberList* list) {
  // Indexed by the number itself, so entry 0 stays unused.
  std::array<bool, 1000> used{};
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return sq5::kMsgBadPath;
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string wantPrefix = upper(prefix), wantExt = "." + upper(extension);
  bool any = false;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = upper(it->path().filename().string());
    // The name must be exactly prefix, three digits, dot and extension, with case ignored:
    // "ab007.sew" matches prefix AB and extension SEW as number 7. The length test comes first and
    // keeps the positions taken below within the name.
    if (name.size() != wantPrefix.size() + 3 + wantExt.size()) continue;
    if (name.compare(0, wantPrefix.size(), wantPrefix) != 0) continue;
    if (name.compare(name.size() - wantExt.size(), wantExt.size(), wantExt) != 0) continue;
    const std::string digits = name.substr(wantPrefix.size(), 3);
    // Only three digits 001 to 999 name a pattern number.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const int n = std::stoi(digits);
    if (n < 1 || n > 999) continue;
    used[static_cast<size_t>(n)] = true;
    any = true;
  }
  if (!any) return sq5::kMsgFileMissing;
  // The list is cleared only once a file was found, so on a failure the caller's list stays as it
  // was.
  list->lines.clear();
  list->firstUsed = 0;
  for (int n = 1; n <= 999; ++n) {
    char line[32];
    std::snprintf(line, sizeof line, "          %.3d%s", n, used[static_cast<size_t>(n)] ? "             *" : "");
    list->lines.push_back(line);
    if (used[static_cast<size_t>(n)] && list->firstUsed == 0) list->firstUsed = n;
  }
  return 0;
}

// Builds one line for each possible number, used or not, so line index n - 1 belongs to pattern n;
// firstUsed takes the lowest number in use.
PatternNumberList ListRomNumbers(const RomUsedMap& used) {
  PatternNumberList list;
  for (int n = 1; n <= kRomPatternNumbers; ++n) {
    char line[32];
    const bool u = used[static_cast<size_t>(n - 1)] != 0;
    std::snprintf(line, sizeof line, "          %.2d%s", n, u ? "             *" : "");
    list.lines.push_back(line);
    if (u && list.firstUsed == 0) list.firstUsed = n;
  }
  return list;
}
