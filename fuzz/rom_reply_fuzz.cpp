// Feeds arbitrary text to the ROM writer's reply classification and to the
// data-text reader of both forms, on an 8 KB and a 32 KB device.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machinedata/rom_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int kind = ParseRomReply(text);
  if (kind < -2 || kind > 1) __builtin_trap();
  for (size_t bytes : {size_t{0x2000}, size_t{0x8000}}) {
    for (bool dump : {false, true}) {
      std::vector<uint8_t> memory(bytes, 0xFF);
      ParseRomDataText(text, dump, &memory);
      if (memory.size() != bytes) __builtin_trap();
    }
  }
  return 0;
}
