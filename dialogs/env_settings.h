// The device, port and path settings (ENV_DLG): the values the dialog shows,
// read from the settings file with the opening rules, the checks of OK in
// their order, and the writing of every key. No Qt.
#pragma once

#include <string>
#include <vector>

inline constexpr char kRomFormatHex[] = "INTELEX expansion HEX";
inline constexpr char kRomFormatDump[] = "dump list";

struct EnvSettings {
  // Digitizer.
  int dejiComm = 1;        // 1 to 120
  int dejiOutFormat = 5;   // 5 BINARY-1, 8 BINARY-2
  int dejiDataLen = 8;     // 7 or 8
  int dejiParity = 1;      // 0 none, 1 odd, 2 even
  int dejiStopBit = 1;     // 0 one, 1 two
  int dejiSize = 1;        // 1 B5 to 7 A0
  // ROM writer.
  int romComm = 1;
  std::string romFormat = kRomFormatHex;
  int romSpeed = 9600;     // 19200, 9600, 4800
  int romTimeout = 3;      // 1 to 50 s
  int romType = 1;         // 1 EEP-ROM, 2 EP-ROM
  // Drives and folders.
  int fdDrive = 0;         // 0 = A
  int mediaDrive = 0;
  std::string hdPath;
  std::string uxmFile = "UXM11ROM";
  std::string uxmExt = "HEX";
  std::string qjFile = "QJ000ROM";
  std::string qjExt = "QJ";
  // Machine (online link).
  int onlineComm = 1;
  int onlineSpeed = 115200;  // 4800 to 115200
  int onlineDataLen = 8;
  int onlineParity = 0;
  int onlineStopBit = 0;
  int onlineTimeout = 8;     // 1 to 10 s
  int onlineWait = 10;       // 1 to 10000 ms
};

// The choice lists: values in list order.
const std::vector<int>& RomSpeeds();
const std::vector<int>& OnlineSpeeds();

// The dialog's opening values: every key with its default, a value outside
// its list replaced by the default, the path cut to 240 characters (the
// work folder when empty), the file names cut, defaulted and upper-cased.
// The ROM format text is kept as stored, also a text the list does not
// hold, so that OK never turns it into another format.
EnvSettings LoadEnvSettings();

// The check of OK: 0, or the error-table message of the first failing
// field with the control id to focus (400 path, 408/420 the UXM name and
// extension, 423/427 the QJ ones).
struct EnvCheck {
  int message = 0;
  int control = 0;
};
EnvCheck CheckEnvSettings(const EnvSettings& settings);

// Writes every key in the dialog's order; the path without trailing
// backslashes (its first character kept); MEDIA_DRIVE_WK only when the
// media drive differs from the one at opening; the file-name globals and
// the floppy's device text. False when the settings file cannot be written.
bool SaveEnvSettings(const EnvSettings& settings, int mediaDriveAtOpening);
