// Feeds arbitrary bytes received from a digitizer to the packet collector
// of both packet lengths and decodes every packet it completes; the first
// byte chooses the length when the decoder is also given it directly.
#include <cstddef>
#include <cstdint>

#include "input/digitizer_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int length : {5, 8}) {
    sq5::DigitizerPacketCollector collector(length);
    for (size_t i = 0; i < size; ++i)
      if (collector.Feed(data[i])) {
        const sq5::DigitizerSample s = sq5::DecodeDigitizerPacket(collector.packet(), length);
        (void)s;
      }
  }
  if (size >= 9) {
    const int length = data[0] % 2 == 0 ? 5 : 8;
    (void)sq5::DecodeDigitizerPacket(data + 1, length);
  }
  return 0;
}
