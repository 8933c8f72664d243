/*
 * Moves the device, port and path settings between the settings file and an EnvSettings value.
 * Loading repairs what it reads, so numbers outside their range or list never reach the caller;
 * the check covers just the path and the ROM file names, which are typed as free text. Saving does
 * not check again and also refreshes the global device text and file names, so CheckEnvSettings
 * has to pass before SaveEnvSettings is called. Key names and sections are spelled out in both
 * load and save and must stay the same in the two.
 */
#include "dialogs/env_settings.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "app/settings.h"
#include "app/settings_profile.h"
#include "platform/code_page.h"

namespace {

constexpr int kPathMax = 240;

const char* const kReservedExtensions[] = {"VRD", "VR2", "SQD", "M3", "VDT",
                                           "VD2", "DAT", "DXF", "TP"};

// Replaces rather than clamps: a ROM timeout of 60 with the range 1 to 50 becomes the fallback 3,
// not 50.
int InRange(int value, int low, int high, int fallback) {
  return value >= low && value <= high ? value : fallback;
}

int InList(int value, const std::vector<int>& list, int fallback) {
  return std::find(list.begin(), list.end(), value) != list.end() ? value : fallback;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The fallback is applied after the cut and before the upper-casing, so an absent key and an empty
// value give the same name.
std::string NameField(const char* key, size_t limit, const char* fallback) {
  std::string value = GetProfileString("FILENAME", key, "");
  value = std::string(sq5::TruncateCp932(value, limit));
  if (value.empty()) value = fallback;
  return Upper(value);
}

// True for an empty text, so callers test for emptiness first. A dot, a space or a byte outside
// ASCII fails.
bool Alphanumeric(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

// The list is in capitals and the text is raised to match, so "dat" is refused like "DAT".
bool Reserved(const std::string& ext) {
  const std::string upper = Upper(ext);
  for (const char* r : kReservedExtensions)
    if (upper == r) return true;
  return false;
}

// The checks of one ROM file name and its extension.
EnvCheck CheckRomName(const std::string& name, const std::string& ext, int nameControl,
                      int extControl, int nameEmpty, int extEmpty) {
  // The name is checked completely before the extension, and the first failure wins. Message 309
  // serves both fields, so only the control id tells which one is meant.
  if (name.empty()) return {nameEmpty, nameControl};
  if (!Alphanumeric(name)) return {309, nameControl};
  if (name.size() > static_cast<size_t>(kRomFileNameMax)) return {316, nameControl};
  if (ext.empty()) return {extEmpty, extControl};
  if (!Alphanumeric(ext)) return {309, extControl};
  if (ext.size() > static_cast<size_t>(kRomFileExtMax)) return {317, extControl};
  if (Reserved(ext)) return {310, extControl};
  return {};
}

// Clearing the whole buffer first removes the rest of a longer earlier name, and copying at most
// size - 1 bytes keeps the final zero. The size must be at least 1.
void CopyName(char* target, size_t size, const std::string& value) {
  std::memset(target, 0, size);
  std::memcpy(target, value.data(), std::min(value.size(), size - 1));
}

}  // namespace

const std::vector<int>& RomSpeeds() {
  static const std::vector<int> speeds = {19200, 9600, 4800};
  return speeds;
}

const std::vector<int>& OnlineSpeeds() {
  static const std::vector<int> speeds = {4800, 9600, 19200, 38400, 57600, 115200};
  return speeds;
}

EnvSettings LoadEnvSettings() {
  EnvSettings s;
  s.dejiComm = InRange(GetProfileInt("DEJI", "DEJI_COMM", 1), 1, 120, 1);
  // A two-way choice has no range test: a missing key gives 5, while a stored number other than 5
  // is read as 8.
  s.dejiOutFormat = GetProfileInt("DEJI", "OUT_FORMAT", 5) == 5 ? 5 : 8;
  s.dejiDataLen = GetProfileInt("DEJI", "DATA_LEN", 8) == 8 ? 8 : 7;
  s.dejiParity = InRange(GetProfileInt("DEJI", "PARITY", 1), 0, 2, 1);
  s.dejiStopBit = InRange(GetProfileInt("DEJI", "STOP_BIT", 1), 0, 1, 1);
  s.dejiSize = InRange(GetProfileInt("DEJI", "SIZE", 1), 1, 7, 1);
  s.romComm = InRange(GetProfileInt("ROM", "ROM_COMM", 1), 1, 120, 1);
  s.romFormat = GetProfileString("ROM", "OUT_FORMAT", kRomFormatHex);
  s.romSpeed = InList(GetProfileInt("ROM", "TRONS_MODE", 9600), RomSpeeds(), 9600);
  s.romTimeout = InRange(GetProfileInt("ROM", "TIMEOUT", 3), 1, 50, 3);
  s.romType = InRange(GetProfileInt("ROM", "ROMTYPE", 1), 1, 2, 1);
  s.fdDrive = InRange(GetProfileInt("FD", "FD_DRIVE", 0), 0, 25, 0);
  s.mediaDrive = InRange(GetProfileInt("MEDIA", "MEDIA_DRIVE", 0), 0, 25, 0);
  s.hdPath = GetProfileString("HD", "HD_PATH", "");
  s.hdPath = std::string(sq5::TruncateCp932(s.hdPath, kPathMax));
  // The work folder is taken whole, without the cut to 240, so a longer one is met by the length
  // check of OK.
  if (s.hdPath.empty()) s.hdPath = g_WorkFolder;
  s.uxmFile = NameField("UXM_FILE", kRomFileNameMax, "UXM11ROM");
  s.uxmExt = NameField("UXM_EXT", kRomFileExtMax, "HEX");
  s.qjFile = NameField("QJ_FILE", kRomFileNameMax, "QJ000ROM");
  s.qjExt = NameField("QJ_EXT", kRomFileExtMax, "QJ");
  s.onlineComm = InRange(GetProfileInt("ONLINE", "ONLINE_COMM", 1), 1, 120, 1);
  s.onlineSpeed = InList(GetProfileInt("ONLINE", "ONLINE_SPEED", 115200), OnlineSpeeds(), 115200);
  s.onlineDataLen = GetProfileInt("ONLINE", "ONLINE_DATA_LEN", 8) == 7 ? 7 : 8;
  s.onlineParity = InRange(GetProfileInt("ONLINE", "ONLINE_PARITY", 0), 0, 2, 0);
  s.onlineStopBit = InRange(GetProfileInt("ONLINE", "ONLINE_STOP_BIT", 0), 0, 1, 0);
  s.onlineTimeout = InRange(GetProfileInt("ONLINE", "ONLINE_TIMEOUT", 8), 1, 10, 8);
  s.onlineWait = InRange(GetProfileInt("ONLINE", "ONLINE_WAITTIME", 10), 1, 10000, 10);
  return s;
}

EnvCheck CheckEnvSettings(const EnvSettings& s) {
  if (s.hdPath.empty()) return {51, 400};
  // Refuses network paths and paths from the root of the current drive, as both start with a
  // backslash. The empty test above has to come first.
  if (s.hdPath[0] == '\\') return {145, 400};
  if (s.hdPath.size() > static_cast<size_t>(kPathMax)) return {315, 400};
  const EnvCheck uxm = CheckRomName(s.uxmFile, s.uxmExt, 408, 420, 303, 304);
  if (uxm.message != 0) return uxm;
  return CheckRomName(s.qjFile, s.qjExt, 423, 427, 305, 306);
}

bool SaveEnvSettings(const EnvSettings& s, int mediaDriveAtOpening) {
  bool ok = true;
  auto put = [&ok](const char* section, const char* key, int value) {
    // The write stands left of &&, so it is carried out even after an earlier key has failed; one
    // failure still makes the final result false.
    ok = WriteProfileInt(section, key, value) != 0 && ok;
  };
  auto text = [&ok](const char* section, const char* key, const std::string& value) {
    ok = WriteProfileString(section, key, value.c_str()) != 0 && ok;
  };
  put("DEJI", "DEJI_COMM", s.dejiComm);
  put("DEJI", "OUT_FORMAT", s.dejiOutFormat == 5 ? 5 : 8);
  put("DEJI", "DATA_LEN", s.dejiDataLen == 7 ? 7 : 8);
  put("DEJI", "PARITY", s.dejiParity);
  put("DEJI", "STOP_BIT", s.dejiStopBit);
  put("DEJI", "SIZE", s.dejiSize);
  put("ROM", "ROM_COMM", s.romComm);
  text("ROM", "OUT_FORMAT", s.romFormat);
  put("ROM", "TRONS_MODE", s.romSpeed);
  put("ROM", "TIMEOUT", s.romTimeout);
  put("ROM", "ROMTYPE", s.romType);
  // Works on a copy because the settings are const. "D:\SQ\\" is stored as "D:\SQ".
  std::string path = s.hdPath;
  while (path.size() > 1 && path.back() == '\\') path.pop_back();
  text("HD", "HD_PATH", path);
  put("FD", "FD_DRIVE", s.fdDrive);
  // Drive 0 gives "A:" and 25 gives "Z:". The number must lie in 0 to 25, which loading ensures
  // but this function does not test.
  g_DeviceText[0] = static_cast<char>('A' + s.fdDrive);
  g_DeviceText[1] = ':';
  g_DeviceText[2] = '\0';
  put("MEDIA", "MEDIA_DRIVE", s.mediaDrive);
  if (s.mediaDrive != mediaDriveAtOpening) put("MEDIA", "MEDIA_DRIVE_WK", s.mediaDrive);
  // Raised once and used for both the file and the globals, so the two hold the same spelling. The
  // globals are set even when a write has failed.
  const std::string names[4] = {Upper(s.uxmFile), Upper(s.uxmExt), Upper(s.qjFile), Upper(s.qjExt)};
  text("FILENAME", "UXM_FILE", names[0]);
  text("FILENAME", "UXM_EXT", names[1]);
  text("FILENAME", "QJ_FILE", names[2]);
  text("FILENAME", "QJ_EXT", names[3]);
  CopyName(g_UxmRomFileName, sizeof g_UxmRomFileName, names[0]);
  CopyName(g_UxmRomFileExt, sizeof g_UxmRomFileExt, names[1]);
  CopyName(g_QjRomFileName, sizeof g_QjRomFileName, names[2]);
  CopyName(g_QjRomFileExt, sizeof g_QjRomFileExt, names[3]);
  put("ONLINE", "ONLINE_COMM", s.onlineComm);
  put("ONLINE", "ONLINE_SPEED", s.onlineSpeed);
  put("ONLINE", "ONLINE_DATA_LEN", s.onlineDataLen == 7 ? 7 : 8);
  put("ONLINE", "ONLINE_PARITY", s.onlineParity);
  put("ONLINE", "ONLINE_STOP_BIT", s.onlineStopBit);
  put("ONLINE", "ONLINE_TIMEOUT", s.onlineTimeout);
  put("ONLINE", "ONLINE_WAITTIME", s.onlineWait);
  return ok;
}
