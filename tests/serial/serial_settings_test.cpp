// The serial links read their settings and the device of "COM n" from the
// settings file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/settings_profile.h"
#include "machinedata/serial_settings.h"

namespace {

TEST(SerialSettings, PortsAndLinkSettings) {
  const std::string path = ::testing::TempDir() + "/serial_settings.ini";
  std::ofstream(path) << "[PORTS]\nCOM3=/dev/ttyUSB0\n[ROM]\nROM_COMM=3\nTRONS_MODE=19200\n"
                         "OUT_FORMAT=dump list\n[ONLINE]\nONLINE_SPEED=57600\nONLINE_STOP_BIT=1\n";
  const std::string before = GetProfileName();
  SetProfileName(path);
  EXPECT_EQ(ComPortDevicePath(3), "/dev/ttyUSB0");
  EXPECT_EQ(ComPortDevicePath(1), "/dev/ttyS0");  // no key: the system's first serial port
  const RomSettings rom = LoadRomSettings();
  EXPECT_EQ(rom.comm, 3);
  EXPECT_EQ(rom.baud, 19200);
  EXPECT_TRUE(rom.DumpList());
  EXPECT_EQ(rom.timeoutSeconds, 3);
  const sq5::SerialLineSettings line = RomLineSettings(rom);
  EXPECT_EQ(line.parity, 1);
  EXPECT_EQ(line.stopBits, 2);
  EXPECT_EQ(line.dataBits, 8);
  EXPECT_FALSE(line.ctsFlowControl);
  const OnlineSettings online = LoadOnlineSettings();
  EXPECT_EQ(online.speed, 57600);
  EXPECT_EQ(online.stopBit, 1);
  EXPECT_EQ(online.timeoutSeconds, 8);
  EXPECT_EQ(online.waitMs, 10);
  SetProfileName(before);
  std::remove(path.c_str());
  // Any text but exactly "dump list" is Intel HEX.
  for (const char* text : {"INTELEX expansion HEX", "", "Dump list", "dump list "}) {
    RomSettings s;
    s.outFormat = text;
    EXPECT_FALSE(s.DumpList()) << text;
  }
}

}  // namespace
