// The device of "COM n" of the settings: section PORTS, key "COMn" (for
// instance COM3=/dev/ttyUSB0); without a key the n-th serial port of the
// system, /dev/ttyS<n-1>.
#pragma once

#include <string>

inline constexpr char kPortsSection[] = "PORTS";
inline constexpr int kComPortCount = 120;

std::string ComPortDevicePath(int comNumber);
