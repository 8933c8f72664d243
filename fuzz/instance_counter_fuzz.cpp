// Feeds arbitrary bytes as the instance counter file MCNT.TMP while another
// copy holds its number: the starting copy must still get a number from 1
// to 9999 and leave a counter it can read again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/instance_lock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string folder;
  static sq5::InstanceLock* running = nullptr;  // the copy already running
  if (running == nullptr) {
    char pattern[] = "/tmp/mcnt_fuzz_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 0;
    folder = pattern;
    running = new sq5::InstanceLock;
    sq5::InstanceLock::Options first;
    first.folder = folder;
    running->Acquire(first);
  }
  const std::string counter = folder + "/MCNT.TMP";
  std::FILE* f = std::fopen(counter.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  int mirrored = -1;
  sq5::InstanceLock::Options options;
  options.folder = folder;
  options.timeoutMs = 1000;
  options.readMirror = [size] { return static_cast<int>(size) - 2; };
  options.writeMirror = [&mirrored](int n) { mirrored = n; };
  sq5::InstanceLock lock;
  const int number = lock.Acquire(options);
  if (number < 1 || number > 9999) std::abort();
  if (lock.counted() && mirrored != number) std::abort();
  return 0;
}
