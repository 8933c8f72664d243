// Feeds arbitrary bytes, as a file, to the ROM-image type pre-scan that the
// open command and the machine-data input run on an Intel-HEX file before
// they read it (the record walk up to the first data record).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "machinedata/device_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/sq5_rom_prescan_fuzz_" + std::to_string(getpid()) + ".HEX";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  int type = -1;
  const int error = sq5::ReadHexMachineType(path, &type);
  if (error == 0 && type != 0 && type != 11 && type != 16) __builtin_trap();
  std::remove(path.c_str());
  return 0;
}
