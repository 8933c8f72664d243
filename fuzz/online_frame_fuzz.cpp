// Feeds arbitrary bytes to the check of received online frames, in every
// protocol state and with and without the grant, and a decoded payload to
// the machine-status reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "machinedata/online_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Bound to what the receive buffer holds, as the transfer does.
  if (size > static_cast<size_t>(kOnlineReceiveCapacity)) size = kOnlineReceiveCapacity;
  for (int state = 0; state <= 3; ++state) {
    for (bool grant : {false, true}) {
      ReceivedFrame frame;
      if (ScanReceivedFrame(data, size, grant, state, &frame) == FrameScan::kValid) {
        if (frame.frameBytes > size || frame.payload.size() != static_cast<size_t>(frame.length))
          __builtin_trap();
        GetMachineStatus(frame.payload, state);
      }
    }
  }
  return 0;
}
