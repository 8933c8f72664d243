// Feeds arbitrary bytes, as a ROM image file, to the ROM operations on
// image files: the directory and the pattern-number list, taking a pattern
// out, putting a pattern in (with packing), deleting, erasing, and the
// image as a HEX file written into another image. The first byte chooses
// the ROM type and the pattern numbers.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "machinedata/hex_image.h"
#include "machinedata/rom_operations.h"

namespace {

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int romType = data[0] & 1 ? 16 : 11;
  const int number = 1 + (data[0] >> 1) % 99;
  static const std::string folder = "/tmp/sq5_rom_image_fuzz_" + std::to_string(getpid());
  static const bool made = (mkdir(folder.c_str(), 0700), true);
  (void)made;
  const std::string image = folder + "/image.HEX", copy = folder + "/copy.HEX";
  Write(image, data + 1, size - 1);

  RomTarget target;
  target.imagePath = image;
  target.confirm = [](int) { return true; };
  std::vector<uint8_t> memory;
  if (ReadRomDirectory(target, romType, &memory) == 0) {
    if (memory.size() >= 0x8000) (void)ListRomNumbers(RomUsedPatterns(memory, romType));
  }
  std::string single;
  if (ReadRomPattern(target, romType, number, &single) == 0) {
    // A pattern taken out reads back as a single-pattern image.
    std::string back;
    (void)ReadHexImage(single, number, &back);
  }
  // A small pattern of its own put in, over its number and after packing.
  std::string pattern;
  if (WriteHexImage(std::string(40, '\x11'), romType, number, &pattern))
    (void)TransferPatternToRom(target, romType, pattern);
  (void)DeleteRomPatterns(target, romType, 1, number);
  (void)CopyRomToHexFile(target, romType, copy);
  Write(image, data + 1, size - 1);
  RomTarget other;
  other.imagePath = copy;
  other.confirm = [](int) { return true; };
  (void)WriteHexFileToRom(other, image);
  (void)EraseRom(target, romType);
  std::remove(image.c_str());
  std::remove(copy.c_str());
  return 0;
}
