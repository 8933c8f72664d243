// The settings of the serial links, read from the settings file at each
// use: section ONLINE for the machine, section ROM for the ROM writer, and
// the device path of "COM n" (section PORTS, key "COMn"; without a key the
// n-th serial port of the system, /dev/ttyS<n-1>).
#pragma once

#include <string>

#include "app/serial_ports.h"
#include "machinedata/online_transfer.h"
#include "machinedata/rom_link.h"

OnlineSettings LoadOnlineSettings();
RomSettings LoadRomSettings();
