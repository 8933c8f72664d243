// The serial-port device model: device-control codes, event bits and the
// structures exchanged with applications (published layouts).
#pragma once

#include <cstdint>

// These codes follow the Windows CTL_CODE layout: device type from bit 16 up, access in bits 14
// and 15, function number in bits 2 to 13, transfer method in bits 0 and 1. With access and method
// zero, function n is 0x1B0000 + 4 * n: 0x1B0004 is function 1 and 0x1B009C is function 39. Method
// zero is buffered transfer, where input and output share one buffer, so a handler has to read its
// input before it writes its answer.
constexpr std::uint32_t IOCTL_SERIAL_SET_BAUD_RATE = 0x1B0004;
constexpr std::uint32_t IOCTL_SERIAL_SET_QUEUE_SIZE = 0x1B0008;
constexpr std::uint32_t IOCTL_SERIAL_SET_LINE_CONTROL = 0x1B000C;
constexpr std::uint32_t IOCTL_SERIAL_SET_BREAK_ON = 0x1B0010;
constexpr std::uint32_t IOCTL_SERIAL_SET_BREAK_OFF = 0x1B0014;
constexpr std::uint32_t IOCTL_SERIAL_IMMEDIATE_CHAR = 0x1B0018;
constexpr std::uint32_t IOCTL_SERIAL_SET_TIMEOUTS = 0x1B001C;
constexpr std::uint32_t IOCTL_SERIAL_GET_TIMEOUTS = 0x1B0020;
constexpr std::uint32_t IOCTL_SERIAL_SET_DTR = 0x1B0024;
constexpr std::uint32_t IOCTL_SERIAL_CLR_DTR = 0x1B0028;
constexpr std::uint32_t IOCTL_SERIAL_RESET_DEVICE = 0x1B002C;
constexpr std::uint32_t IOCTL_SERIAL_SET_RTS = 0x1B0030;
constexpr std::uint32_t IOCTL_SERIAL_CLR_RTS = 0x1B0034;
constexpr std::uint32_t IOCTL_SERIAL_SET_XOFF = 0x1B0038;
constexpr std::uint32_t IOCTL_SERIAL_SET_XON = 0x1B003C;
constexpr std::uint32_t IOCTL_SERIAL_GET_WAIT_MASK = 0x1B0040;
constexpr std::uint32_t IOCTL_SERIAL_SET_WAIT_MASK = 0x1B0044;
constexpr std::uint32_t IOCTL_SERIAL_WAIT_ON_MASK = 0x1B0048;
constexpr std::uint32_t IOCTL_SERIAL_PURGE = 0x1B004C;
constexpr std::uint32_t IOCTL_SERIAL_GET_BAUD_RATE = 0x1B0050;
constexpr std::uint32_t IOCTL_SERIAL_GET_LINE_CONTROL = 0x1B0054;
constexpr std::uint32_t IOCTL_SERIAL_GET_CHARS = 0x1B0058;
constexpr std::uint32_t IOCTL_SERIAL_SET_CHARS = 0x1B005C;
constexpr std::uint32_t IOCTL_SERIAL_GET_HANDFLOW = 0x1B0060;
constexpr std::uint32_t IOCTL_SERIAL_SET_HANDFLOW = 0x1B0064;
constexpr std::uint32_t IOCTL_SERIAL_GET_MODEMSTATUS = 0x1B0068;
constexpr std::uint32_t IOCTL_SERIAL_GET_COMMSTATUS = 0x1B006C;
constexpr std::uint32_t IOCTL_SERIAL_XOFF_COUNTER = 0x1B0070;
constexpr std::uint32_t IOCTL_SERIAL_GET_PROPERTIES = 0x1B0074;
constexpr std::uint32_t IOCTL_SERIAL_GET_DTRRTS = 0x1B0078;
constexpr std::uint32_t IOCTL_SERIAL_LSRMST_INSERT = 0x1B007C;
constexpr std::uint32_t IOCTL_SERIAL_CONFIG_SIZE = 0x1B0080;
constexpr std::uint32_t IOCTL_SERIAL_GET_COMMCONFIG = 0x1B0084;
constexpr std::uint32_t IOCTL_SERIAL_SET_COMMCONFIG = 0x1B0088;
constexpr std::uint32_t IOCTL_SERIAL_GET_STATS = 0x1B008C;
constexpr std::uint32_t IOCTL_SERIAL_CLEAR_STATS = 0x1B0090;
constexpr std::uint32_t IOCTL_SERIAL_GET_MODEM_CONTROL = 0x1B0094;
constexpr std::uint32_t IOCTL_SERIAL_SET_MODEM_CONTROL = 0x1B0098;
constexpr std::uint32_t IOCTL_SERIAL_SET_FIFO_CONTROL = 0x1B009C;

// Wait-mask events.
constexpr std::uint32_t SERIAL_EV_RXCHAR = 0x0001;
// One bit per event, so a mask is an OR of them: CTS or DSR is 0x18, and the whole set is 0x1FFF.
constexpr std::uint32_t SERIAL_EV_RXFLAG = 0x0002;
constexpr std::uint32_t SERIAL_EV_TXEMPTY = 0x0004;
constexpr std::uint32_t SERIAL_EV_CTS = 0x0008;
constexpr std::uint32_t SERIAL_EV_DSR = 0x0010;
constexpr std::uint32_t SERIAL_EV_RLSD = 0x0020;
constexpr std::uint32_t SERIAL_EV_BREAK = 0x0040;
constexpr std::uint32_t SERIAL_EV_ERR = 0x0080;
constexpr std::uint32_t SERIAL_EV_RING = 0x0100;
constexpr std::uint32_t SERIAL_EV_PERR = 0x0200;
constexpr std::uint32_t SERIAL_EV_RX80FULL = 0x0400;
constexpr std::uint32_t SERIAL_EV_EVENT1 = 0x0800;
constexpr std::uint32_t SERIAL_EV_EVENT2 = 0x1000;

// Purge bits.
constexpr std::uint32_t SERIAL_PURGE_TXABORT = 0x1;
// Abort bits concern pending requests, clear bits the buffered data; aborting and clearing the
// transmit side together is 0x5.
constexpr std::uint32_t SERIAL_PURGE_RXABORT = 0x2;
constexpr std::uint32_t SERIAL_PURGE_TXCLEAR = 0x4;
constexpr std::uint32_t SERIAL_PURGE_RXCLEAR = 0x8;

// Modem status, lines and handshake bits.
constexpr std::uint32_t SERIAL_CTS_STATE = 0x10;
constexpr std::uint32_t SERIAL_DSR_STATE = 0x20;
constexpr std::uint32_t SERIAL_RI_STATE = 0x40;
constexpr std::uint32_t SERIAL_DCD_STATE = 0x80;
// DTR and RTS lie below the four input-line bits, so one word can hold both groups without
// overlap: CTS with DTR is 0x11.
constexpr std::uint32_t SERIAL_DTR_STATE = 0x1;
constexpr std::uint32_t SERIAL_RTS_STATE = 0x2;
constexpr std::uint32_t SERIAL_MCR_DTR = 0x1;
constexpr std::uint32_t SERIAL_MCR_RTS = 0x2;
// A two-bit field of ControlHandShake, to be masked and then compared: 0x0A & 0x03 is 0x02, DTR
// handshake, while the remaining 0x08 is CTS handshake.
constexpr std::uint32_t SERIAL_DTR_MASK = 0x03;
constexpr std::uint32_t SERIAL_DTR_HANDSHAKE = 0x02;
constexpr std::uint32_t SERIAL_CTS_HANDSHAKE = 0x08;
// Bits that must be zero in ControlHandShake: 0x0A passes because 0x0A & 0x7FFFFF84 is 0, and 0x04
// does not. Bit 31 is outside the mask.
constexpr std::uint32_t SERIAL_CONTROL_INVALID = 0x7FFFFF84;
// From here the bits belong to FlowReplace. Values repeat between the two words: 0x02 is DTR
// handshake there and automatic receive flow control here.
constexpr std::uint32_t SERIAL_AUTO_TRANSMIT = 0x01;
constexpr std::uint32_t SERIAL_AUTO_RECEIVE = 0x02;
constexpr std::uint32_t SERIAL_ERROR_CHAR = 0x04;
constexpr std::uint32_t SERIAL_RTS_MASK = 0xC0;
// Compare after masking with SERIAL_RTS_MASK; testing this bit alone would also accept 0xC0, a
// different setting of the field.
constexpr std::uint32_t SERIAL_RTS_HANDSHAKE = 0x80;
constexpr std::uint32_t SERIAL_FLOW_INVALID = 0x7FFFFF20;

#pragma pack(push, 1)
struct SERIAL_BAUD_RATE {
  std::uint32_t BaudRate;
};
// StopBits and Parity are codes, not counts: 8 data bits, no parity and one stop bit is StopBits
// 0, Parity 0, WordLength 8.
struct SERIAL_LINE_CONTROL {
  std::uint8_t StopBits;
  std::uint8_t Parity;
  std::uint8_t WordLength;
};
struct SERIAL_CHARS {
  std::uint8_t EofChar;
  std::uint8_t ErrorChar;
  std::uint8_t BreakChar;
  std::uint8_t EventChar;
  std::uint8_t XonChar;
  std::uint8_t XoffChar;
};
#pragma pack(pop)

// Times are in milliseconds. A total timeout is multiplier * bytes requested + constant: 100 bytes
// with multiplier 2 and constant 50 allow 250 ms.
struct SERIAL_TIMEOUTS {
  std::uint32_t ReadIntervalTimeout;
  std::uint32_t ReadTotalTimeoutMultiplier;
  std::uint32_t ReadTotalTimeoutConstant;
  std::uint32_t WriteTotalTimeoutMultiplier;
  std::uint32_t WriteTotalTimeoutConstant;
};
struct SERIAL_HANDFLOW {
  std::uint32_t ControlHandShake;
  std::uint32_t FlowReplace;
  // Both limits are signed, so a range check has to cover negative values as well as the queue
  // size.
  std::int32_t XonLimit;
  std::int32_t XoffLimit;
};
struct SERIAL_QUEUE_SIZE {
  std::uint32_t InSize;
  std::uint32_t OutSize;
};
// The members take 18 bytes and alignment rounds them up to 20, so this structure has to stay
// outside the pack(1) region above.
struct SERIAL_STATUS {
  std::uint32_t Errors;
  std::uint32_t HoldReasons;
  std::uint32_t AmountInInQueue;
  std::uint32_t AmountInOutQueue;
  std::uint8_t EofReceived;
  std::uint8_t WaitForImmediate;
};
struct SERIALPERF_STATS {
  std::uint32_t ReceivedCount;
  std::uint32_t TransmittedCount;
  std::uint32_t FrameErrorCount;
  std::uint32_t SerialOverrunErrorCount;
  std::uint32_t BufferOverrunErrorCount;
  std::uint32_t ParityErrorCount;
};
// ProvChar starts at offset 60 and ends at 62; two bytes of tail padding make the 64 asserted
// below.
struct SERIAL_COMMPROP {
  std::uint16_t PacketLength;
  std::uint16_t PacketVersion;
  std::uint32_t ServiceMask;
  std::uint32_t Reserved1;
  std::uint32_t MaxTxQueue;
  std::uint32_t MaxRxQueue;
  std::uint32_t MaxBaud;
  std::uint32_t ProvSubType;
  std::uint32_t ProvCapabilities;
  std::uint32_t SettableParams;
  std::uint32_t SettableBaud;
  std::uint16_t SettableData;
  std::uint16_t SettableStopParity;
  std::uint32_t CurrentTxQueue;
  std::uint32_t CurrentRxQueue;
  std::uint32_t ProvSpec1;
  std::uint32_t ProvSpec2;
  char16_t ProvChar[1];
};

// The sizes are fixed because applications exchange these structures as raw bytes. A swap of two
// fields of equal width would still pass these checks.
static_assert(sizeof(SERIAL_LINE_CONTROL) == 3);
static_assert(sizeof(SERIAL_CHARS) == 6);
static_assert(sizeof(SERIAL_TIMEOUTS) == 20);
static_assert(sizeof(SERIAL_HANDFLOW) == 16);
static_assert(sizeof(SERIAL_STATUS) == 20);
static_assert(sizeof(SERIALPERF_STATS) == 24);
static_assert(sizeof(SERIAL_COMMPROP) == 64);
