// The device of "COM n" of the settings: section PORTS, key "COMn" (for
// instance COM3=/dev/ttyUSB0); without a key the n-th serial port of the
// system, /dev/ttyS<n-1>.
#pragma once

#include <string>

inline constexpr char kPortsSection[] = "PORTS";
inline constexpr int kComPortCount = 120;

std::string ComPortDevicePath(int comNumber);
// The port as a message names it: "COM n (device)", for the failures of a
// link that the user mends at the port (a wrong device, a cable, a peer
// switched off).
std::string ComPortDescription(int comNumber);
