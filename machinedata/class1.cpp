// The codecs of class-1 machine data that class 0 shares: step limits,
// command codes, speed codes and pitch values.
#include "machinedata/class1.h"

#include <cmath>

#include "machinedata/class1_records.h"
#include "machinedata/conversion_state.h"
#include "machinedata/data_header.h"
#include "machinedata/element_plan.h"
#include "machinedata/file_formats.h"

using namespace sq5::class1;

int StitchStepLimit(int type) {
  switch (type) {
    case 9: return 30;
    case 10: case 12: return 63;
    case 14: case 15: return 127;
    case 16: return 100;
    default: return 60;
  }
}

// Zero means the command has no code. Some codes are shared: second origin and stop both give
// 0x2A, third tension and mark 2 both 0x25.
int MapCommandToClass1Code(int kind) {
  switch (kind) {
    case kCmdSecondOrigin: return 0x2A;
    case kCmdClampReverse: return 0xEA;
    case kCmdThreadTrim: return 0xE0;
    case kCmdStop: return 0x2A;
    case kCmdPresserHeight: return 0x21;
    case kCmdOneRotation: return 0x26;
    case kCmdExternalOutput: return 0x20;
    case kCmdExternalInput: return 0x22;
    case kCmdDelay: return 0x23;
    case kCmdThirdTension: return 0x25;
    case kCmdMark1: case 13: return 0x24;
    case kCmdMark2: return 0x25;
    default: return 0;
  }
}

// Not a full inverse: 0x2A comes back as a stop, and 0x25 needs the machine type to tell its two
// commands apart.
int MapClass1CodeToCommand(int code, int type) {
  switch (code) {
    case 0x2A: return kCmdStop;
    case 0xEA: return kCmdClampReverse;
    case 0xE0: return kCmdThreadTrim;
    case 0x21: return kCmdPresserHeight;
    case 0x26: return kCmdOneRotation;
    case 0x20: return kCmdExternalOutput;
    case 0x22: return kCmdExternalInput;
    case 0x23: return kCmdDelay;
    case 0x25: return type == 15 ? kCmdThirdTension : type == 14 ? kCmdMark2 : 0;
    case 0x24: return kCmdMark1;
    default: return 0;
  }
}

// The caller selects feed or sewing speed through st.elementCode beforehand; the class-0 reader
// sets it to 0 around the call and then restores it.
void DecodeSpeedCode(int code) {
  ConversionState& st = g_ConversionState;
  const int type = g_DataMachineType;
  const bool feed = st.elementCode == kFeed;
  // The raw code is kept because the class-0 reader starts a new element when it changes.
  if (feed) st.feedSpeedRead = code;
  else st.sewSpeedRead = code;
  int value;
  if (type == 2 || type == 3 || type == 15) {
    if (feed) {
      st.feedSpeedCode = code >= 1 && code <= 49 ? code : 0;
      return;
    }
    // Reverses the class-0 writer's speed / 100 - 1: 2000 is written as 19 and read as 2000.
    value = (type == 2 || type == 3) && code != 255 ? (code + 1) * 100 : code * 100;
  } else if (type == 16) {
    // The signed cast makes codes 128 to 255 negative, so they also give 400.
    value = static_cast<int8_t>(code) < 4 ? 400 : code * 100;
  } else {
    value = (code + 2) * 100;
    // Code 0 stays 200, while code 1 jumps from 300 to 600.
    if (value > 200) value += 300;
  }
  if (feed) return;
  const int max = GetDataTypeMaxSpeed();
  // Zero stands for the model's maximum speed or above.
  st.sewSpeed = value >= max ? 0 : value;
}

int DecodePitchValue(int value) {
  const int type = g_DataMachineType;
  const MachineModelRecord* model = DataTypeModel();
  const bool known = type == 2 || type == 3 || type == 9 || type == 10 || type == 12 ||
                     type == 14 || type == 15;
  if (!known || model == nullptr) {
    g_DataErrorCode = kMdPitchData;
    return 0;
  }
  const int res = ResolutionMicrons(model);
  const int pitch = Doubled(type) ? value * res / 2 : value * res;
  g_ConversionState.pitchRead = value;
  g_ConversionState.pitch = pitch;
  const int minPitch = res;
  // Rounding keeps a product just under a whole micron from being truncated.
  const int maxPitch = static_cast<int>(std::lround(model->largestPitch * 1000.0));
  // Zero passes here, but the class-0 reader refuses it once a line, arc, circle or spline block
  // follows.
  if (pitch != 0 && (pitch < minPitch || pitch > maxPitch)) {
    g_DataErrorCode = kMdPitchRange;
    return 0;
  }
  return 1;
}

