/*
 * Fills one settings struct per serial link from its own profile section, pairing each key with a
 * fallback; nothing is kept between calls, and values pass on as stored.
 */
#include "machinedata/serial_settings.h"

#include "app/settings_profile.h"

OnlineSettings LoadOnlineSettings() {
  OnlineSettings s;
  s.comm = GetProfileInt("ONLINE", "ONLINE_COMM", 1);
  s.speed = GetProfileInt("ONLINE", "ONLINE_SPEED", 115200);
  s.dataLength = GetProfileInt("ONLINE", "ONLINE_DATA_LEN", 8);
  s.parity = GetProfileInt("ONLINE", "ONLINE_PARITY", 0);
  s.stopBit = GetProfileInt("ONLINE", "ONLINE_STOP_BIT", 0);
  s.timeoutSeconds = GetProfileInt("ONLINE", "ONLINE_TIMEOUT", 8);
  // In milliseconds, whereas the timeout above is in seconds.
  s.waitMs = GetProfileInt("ONLINE", "ONLINE_WAITTIME", 10);
  return s;
}

RomSettings LoadRomSettings() {
  RomSettings s;
  s.comm = GetProfileInt("ROM", "ROM_COMM", 1);
  // The baud rate sits under the key TRONS_MODE, so renaming it would lose saved settings.
  s.baud = GetProfileInt("ROM", "TRONS_MODE", 9600);
  s.timeoutSeconds = GetProfileInt("ROM", "TIMEOUT", 3);
  s.outFormat = GetProfileString("ROM", "OUT_FORMAT", "");
  s.romType = GetProfileInt("ROM", "ROMTYPE", 1);
  return s;
}
