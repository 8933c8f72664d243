// Line-settings commands in the three forms of the attached device variants.
#include "vcom/vcom.h"
#include "vcom/vcom_internal.h"

using namespace sq5::wdm;
using sq5::vcom::Ext;

namespace {

// Turns the stored baud rate, line control and flow settings into the command bytes of the
// attached variant and sends them with SendControlCommand. ApplyLineSettings chooses the form by
// EndPointCaps: variants 1 and 2 share one packed flags byte and refuse settings it cannot
// express, while variant 3 sends the rate and the flags separately. Nothing is cached, so each
// call sends the settings the extension holds at that time.
bool RtsCtsFlow(const SERIAL_HANDFLOW& h) {
  return (h.FlowReplace & SERIAL_RTS_MASK) == SERIAL_RTS_HANDSHAKE && (h.ControlHandShake & SERIAL_CTS_HANDSHAKE);
}

// Flags byte of variants 1 and 2; false for a value the form cannot carry.
bool FlagsV1(const ComDeviceExtension* ext, std::uint8_t* flags) {
  std::uint8_t f;
  // The rate takes the two lowest bits. For example, 115200 baud with 8 data bits, one stop bit,
  // no parity and no flow control gives 3 | 0x04 = 0x07.
  switch (ext->BaudRate) {
    case 9600: f = 0; break;
    case 19200: f = 1; break;
    case 38400: f = 2; break;
    case 115200: f = 3; break;
    default: return false;
  }
  const SERIAL_LINE_CONTROL& lc = ext->LineControl;
  if (lc.WordLength == 8) {
    f |= 0x04;
  } else if (lc.WordLength != 7) {
    return false;
  }
  if (lc.StopBits == 2) {
    // The stop-bit field holds codes, not counts: 0 is one stop bit and 2 is two. Code 1, one and
    // a half, has no form here and is refused.
    f |= 0x08;
  } else if (lc.StopBits != 0) {
    return false;
  }
  if (lc.Parity == 2) f |= 0x10;
  if (lc.Parity == 1) f |= 0x20;
  if (RtsCtsFlow(ext->HandFlow)) f |= 0x40;
  if ((ext->HandFlow.FlowReplace & (SERIAL_AUTO_TRANSMIT | SERIAL_AUTO_RECEIVE)) ==
      (SERIAL_AUTO_TRANSMIT | SERIAL_AUTO_RECEIVE))
    f |= 0x80;
  *flags = f;
  return true;
}

std::uint8_t BaudCodeV3(std::uint32_t rate) {
  // The position in the table is the code sent, so the order must not change: 9600 gives 4.
  static const std::uint32_t kRates[] = {600, 1200, 2400, 4800, 9600, 19200, 38400, 76800, 115200};
  for (std::uint8_t i = 0; i < 9; ++i)
    if (kRates[i] == rate) return i;
  return 0;
}

std::uint8_t FlagsV3(const ComDeviceExtension* ext) {
  const SERIAL_LINE_CONTROL& lc = ext->LineControl;
  const SERIAL_HANDFLOW& h = ext->HandFlow;
  std::uint8_t f = 0;
  if (lc.WordLength != 7) f |= 0x01;
  if (lc.StopBits == 2) f |= 0x02;
  if (lc.Parity == 2) f |= 0x04;
  if (lc.Parity == 1) f |= 0x08;
  // Either handshake alone selects hardware flow here, whereas RtsCtsFlow asks for both. Hardware
  // flow also wins over XON/XOFF, so the two flow bits are never set together.
  if ((h.FlowReplace & SERIAL_RTS_MASK) == SERIAL_RTS_HANDSHAKE || (h.ControlHandShake & SERIAL_CTS_HANDSHAKE)) {
    f |= 0x10;
  } else if (h.FlowReplace & (SERIAL_AUTO_TRANSMIT | SERIAL_AUTO_RECEIVE)) {
    f |= 0x20;
  }
  return f;
}

}  // namespace

NTSTATUS LineSettingsV0(DeviceObject*) { return STATUS_SUCCESS; }

NTSTATUS LineSettingsV1(DeviceObject* device) {
  ComDeviceExtension* ext = Ext(device);
  std::uint8_t cmd[2] = {0, 0};
  if (!FlagsV1(ext, &cmd[1])) return STATUS_INVALID_PARAMETER;
  return SendControlCommand(ext, cmd, 2);
}

NTSTATUS LineSettingsV2(DeviceObject* device) {
  ComDeviceExtension* ext = Ext(device);
  std::uint8_t cmd[2] = {0, 0};
  if (!FlagsV1(ext, &cmd[1])) return STATUS_INVALID_PARAMETER;
  NTSTATUS status = SendControlCommand(ext, cmd, 2);
  // Bit 0x40 means RTS/CTS flow. The line bit is stored in ModemLines as well as sent, so later
  // line commands built from that field keep it.
  if (cmd[1] & 0x40) {
    ext->ModemLines |= 1;
    std::uint8_t lines[2] = {1, ext->ModemLines};
    status = SendControlCommand(ext, lines, 2);
  }
  return status;
}

NTSTATUS LineSettingsV3(DeviceObject* device) {
  ComDeviceExtension* ext = Ext(device);
  std::uint8_t cmd[3] = {0, BaudCodeV3(ext->BaudRate), FlagsV3(ext)};
  NTSTATUS status = SendControlCommand(ext, cmd, 3);
  if (!ext->UsbComConverter) {
    const std::uint8_t e = (ext->HandFlow.FlowReplace & SERIAL_ERROR_CHAR) ? 1 : 0;
    std::uint8_t errorChar[3] = {4, e, ext->Chars.ErrorChar};
    status = SendControlCommand(ext, errorChar, 3);
  }
  KickReceive(ext);
  return status;
}

NTSTATUS ApplyLineSettings(DeviceObject* device) {
  switch (Ext(device)->EndPointCaps) {
    case 1: return LineSettingsV1(device);
    case 2: return LineSettingsV2(device);
    case 3: return LineSettingsV3(device);
    default: return LineSettingsV0(device);  // variants without a settings command
  }
}
