/*
 * Turns a COM number into a device path: a non-empty settings entry wins, otherwise ttyS devices
 * count from zero, so COM1 gives /dev/ttyS0.
 */
#include "app/serial_ports.h"

#include "app/settings_profile.h"

std::string ComPortDevicePath(int comNumber) {
  const std::string key = "COM" + std::to_string(comNumber);
  std::string path = GetProfileString(kPortsSection, key.c_str(), "");
  if (path.empty() && comNumber >= 1) path = "/dev/ttyS" + std::to_string(comNumber - 1);
  return path;
}

std::string ComPortDescription(int comNumber) {
  return "COM" + std::to_string(comNumber) + " (" + ComPortDevicePath(comNumber) + ")";
}
