// Every section and key of the settings file that the start-up code and the
// settings loaders read or write, with its kind and default, and the keys
// that the first run writes, in the order it writes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class SettingKind {
  kInt,      // decimal integer
  kText,     // free text
  kDigit,    // text of one digit
  kDecimal,  // decimal number as text
};

struct SettingKey {
  std::string section;
  std::string key;
  SettingKind kind;
  std::string defaultValue;  // the text written on the first run, or the
                             // value a reader takes when the key is absent
  bool firstRun;             // written by WriteDefaultProfile
};

// The whole table (built on each call: the data folder's default depends
// on the user's home folder).
std::vector<SettingKey> SettingsKeyTable();
// The entry of a section and key (compared without regard to case), or
// false.
bool FindSettingKey(std::string_view section, std::string_view key,
                    SettingKey* entry);
// The first-run keys in the order WriteDefaultProfile writes them.
std::vector<SettingKey> FirstRunSettings();

// Default data folder: the Windows "C:\KOVA\KOVA DATA" under the user's
// home folder.
std::string DefaultHdDataFolder();
// Default mount point of the floppy drive A:.
inline constexpr char kDefaultFloppyMountPoint[] = "/media/floppy";

// Section of the drive mount points; the keys are the drive letters "A" to
// "Z" and the values the folders the drives are mounted on.
inline constexpr char kDrivesSection[] = "DRIVES";

// [MCN_OUT_DLG]: 45 print flags; entries 0 to 27 default to 1, 28 to 44 to 0.
inline constexpr int kMcnPrintFlagCount = 45;
inline constexpr int kMcnKindFlagCount = 28;
extern const char* const g_McnPrintKeyNames[kMcnPrintFlagCount];

// [IROWAKE]: two tables of 20 colour bands.
inline constexpr int kColourBandCount = 20;
struct ColourBandDefault {
  int atFrom, atTo, naFrom, naTo;
  int red, green, blue;
};
extern const ColourBandDefault g_ColourBandDefaults[kColourBandCount];
// Key of band `band` (1 to 20) of the AT (na false) or NA table with a
// suffix "_F", "_T", "_RCOL", "_GCOL" or "_BCOL".
std::string ColourBandKey(bool na, int band, const char* suffix);
