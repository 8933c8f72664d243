/*
 * Builds the list of known settings keys, each with its section, value kind, default as text and a
 * mark for the first run. SettingsKeyTable joins the language and instance counter keys, the
 * device keys and the editor options into a new vector. FindSettingKey searches that list for one
 * entry, while FirstRunSettings picks the marked entries and puts them in the order of a separate
 * list. The name and colour tables at the top feed the editor options, and nothing here reads or
 * writes the settings file itself.
 */
#include "app/settings_keys.h"

#include <cstdio>

#include "platform/paths.h"
#include "platform/profile_file.h"

// The position of a name is its print flag index, so reordering the names would attach stored
// values to other flags. A list shorter than kMcnPrintFlagCount would leave null names at its end.
const char* const g_McnPrintKeyNames[kMcnPrintFlagCount] = {
    "SDORG", "RPFER", "STP",   "TRTM",  "CMPIV", "IPHC",  "OUT",
    "IN",    "DLY",   "ROTAT", "TTC3",  "AT",    "ARGRP", "KFDRV",
    "IPHID", "MSTP",  "SWS",   "JPS",   "JPLFT", "AT2",   "MTD",
    "OPT1",  "OPT2",  "MRK1",  "MRK2",  "CCG",   "SHR",   "NRV",
    "PRM_STP",  "PRM_IPHC", "PRM_OUT",  "PRM_IN",   "PRM_DLY",
    "PRM_AT",   "PRM_IPHID", "PRM_MSTP", "PRM_SWS", "PRM_JPS",
    "PRM_AT2",  "PRM_MTD",  "PRM_OPT1", "PRM_OPT2", "PRM_CCG",
    "PRM_SHR",  "PRM_NRV"};

// A row's position gives its band number in the key names, counted from 1: the first row belongs
// to AT_S01 and NA_S01. Moving a row therefore changes the defaults of the keys for that band.
const ColourBandDefault g_ColourBandDefaults[kColourBandCount] = {
    {0, 10, 0, 5, 160, 160, 160},        {11, 20, 6, 10, 202, 200, 200},
    {21, 30, 11, 15, 176, 0, 224},       {31, 40, 16, 20, 89, 0, 222},
    {41, 50, 21, 25, 0, 0, 160},         {51, 60, 26, 30, 0, 105, 222},
    {61, 70, 31, 35, 0, 176, 224},       {71, 80, 36, 40, 64, 158, 139},
    {81, 90, 41, 45, 64, 160, 96},       {91, 100, 46, 50, 0, 222, 37},
    {101, 110, 51, 55, 0, 224, 0},       {111, 120, 56, 70, 107, 238, 0},
    {121, 130, 71, 75, 240, 160, 0},     {131, 140, 76, 80, 190, 80, 0},
    {141, 150, 81, 85, 192, 0, 0},       {151, 160, 86, 90, 240, 162, 195},
    {161, 170, 91, 95, 240, 160, 224},   {171, 180, 96, 100, 237, 162, 240},
    {181, 190, 101, 105, 52, 52, 52},    {191, 200, 106, 110, 0, 0, 0},
};

// Band 3 with the suffix _F gives AT_S03_F, or NA_S03_F when na is set. Two digits with a leading
// zero keep the names equally long up to band 99.
std::string ColourBandKey(bool na, int band, const char* suffix) {
  char key[32];
  std::snprintf(key, sizeof key, "%s_S%02d%s", na ? "NA" : "AT", band, suffix);
  return key;
}

std::string DefaultHdDataFolder() {
  return sq5::HomeFolder() + "/KOVA/KOVA DATA";
}

namespace {

using K = SettingKind;

// Entries stay out of the first-run writes unless the caller passes true for firstRun.
void Add(std::vector<SettingKey>* table, const char* section, const char* key,
         K kind, std::string value, bool firstRun = false) {
  table->push_back({section, key, kind, std::move(value), firstRun});
}

// Numbers are kept as decimal text, so entries of all kinds share one value type; -2000000 is
// stored as "-2000000".
void AddInt(std::vector<SettingKey>* table, const char* section,
            const char* key, int value, bool firstRun = false) {
  Add(table, section, key, K::kInt, std::to_string(value), firstRun);
}

// Every entry here is marked for the first run. A key added here also needs its pair in
// kFirstRunOrder, otherwise FirstRunSettings leaves it out.
void AddDevices(std::vector<SettingKey>* t) {
  AddInt(t, "DEJI", "DEJI_COMM", 1, true);
  AddInt(t, "DEJI", "OUT_FORMAT", 5, true);
  AddInt(t, "DEJI", "DATA_LEN", 8, true);
  AddInt(t, "DEJI", "PARITY", 1, true);
  AddInt(t, "DEJI", "STOP_BIT", 1, true);
  AddInt(t, "DEJI", "SIZE", 1, true);
  AddInt(t, "ROM", "ROM_COMM", 1, true);
  Add(t, "ROM", "OUT_FORMAT", K::kText, "INTELEX expansion HEX", true);
  AddInt(t, "ROM", "TRONS_MODE", 9600, true);
  AddInt(t, "ROM", "TIMEOUT", 3, true);
  AddInt(t, "ROM", "ROMTYPE", 1, true);
  AddInt(t, "ONLINE", "ONLINE_COMM", 1, true);
  AddInt(t, "ONLINE", "ONLINE_SPEED", 115200, true);
  AddInt(t, "ONLINE", "ONLINE_DATA_LEN", 8, true);
  AddInt(t, "ONLINE", "ONLINE_PARITY", 0, true);
  AddInt(t, "ONLINE", "ONLINE_STOP_BIT", 0, true);
  AddInt(t, "ONLINE", "ONLINE_TIMEOUT", 8, true);
  AddInt(t, "ONLINE", "ONLINE_WAITTIME", 10, true);
  // This default depends on the user's home folder and is worked out again each time the table is
  // built.
  Add(t, "HD", "HD_PATH", K::kText, DefaultHdDataFolder(), true);
  AddInt(t, "FD", "FD_DRIVE", 0, true);
  AddInt(t, "MEDIA", "MEDIA_DRIVE", 0, true);
  AddInt(t, "MEDIA", "MEDIA_DRIVE_WK", 0, true);
  Add(t, kDrivesSection, "A", K::kText, kDefaultFloppyMountPoint, true);
  Add(t, "FILENAME", "UXM_FILE", K::kText, "UXM11ROM", true);
  Add(t, "FILENAME", "UXM_EXT", K::kText, "HEX", true);
  Add(t, "FILENAME", "QJ_FILE", K::kText, "QJ000ROM", true);
  Add(t, "FILENAME", "QJ_EXT", K::kText, "QJ", true);
  AddInt(t, "BMP", "WHITE_R", 240, true);
  AddInt(t, "BMP", "WHITE_G", 240, true);
  AddInt(t, "BMP", "WHITE_B", 240, true);
  Add(t, "WILD", "OPEN", K::kText, "1", true);
  Add(t, "WILD", "SBPTN", K::kText, "1", true);
  AddInt(t, "WILD", "HD", 0, true);
  AddInt(t, "WILD", "FD", 0, true);
  AddInt(t, "WILD", "MEDIA", 0, true);
  AddInt(t, "WILD", "ROM", 0, true);
  AddInt(t, "HTRACE", "HTRACE_SEL", 1, true);
}

// None of these entries carries the first-run mark, so their defaults are found through the table
// but are not part of FirstRunSettings.
void AddEditorOptions(std::vector<SettingKey>* t) {
  Add(t, "SINKI", "MTYPE", K::kText, "");
  Add(t, "SINKI", "MODEL", K::kText, "");
  for (const char* key : {"EPNTUX", "EPNTUY", "EPNTDX", "EPNTDY"}) {
    Add(t, "SINKI", key, K::kDecimal, "0");
  }
  const struct { const char* key; int value; } nui[] = {
      {"SHOZON", 2},        {"SEWPIT", 2000},      {"GAPPIT", 2400},
      {"JIGPIT", 2000},     {"JIGWIDTH", 10000},   {"SATENPIT", 500},
      {"TATAMIPIT", 500},   {"TIDPIT", 2000},      {"TIDWIDTH", 10000},
      {"CORNERC", 5000},    {"SUIJIGPIT", 500},    {"CUT_COPY_PASTE", 1},
      {"DXFSPL", 0},        {"TUNOANGLE", 160},    {"VDTELMJOIN", 0},
      {"PLT_P1X", -2000000}, {"PLT_P1Y", -2000000}, {"PLT_P2X", 2000000},
      {"PLT_P2Y", 2000000}, {"PLT_CHR_WIDTH", 185}, {"PLT_CHR_HEIGHT", 269},
      {"PFAT_OFST", 0},     {"NDLDISPEMPH", 0},    {"MCNRESET", 0},
      {"ACTIVE1_MODE", 0},  {"ACTIVE2_MODE", 0},
  };
  for (const auto& n : nui) AddInt(t, "NUI_DLG", n.key, n.value);
  Add(t, "PFAT_DLG", "PF_OFST_X", K::kDecimal, "0");
  Add(t, "PFAT_DLG", "PF_OFST_Y", K::kDecimal, "0");
  // The same split at kMcnKindFlagCount is used by the SettingsState constructor; the two must
  // agree, or the defaults in memory and in the table drift apart.
  for (int i = 0; i < kMcnPrintFlagCount; ++i) {
    AddInt(t, "MCN_OUT_DLG", g_McnPrintKeyNames[i],
           i < kMcnKindFlagCount ? 1 : 0);
  }
  // Each band yields five keys under AT and five under NA. The limits differ between the two
  // passes, but the colour parts come from the same row, so both start with equal colours.
  for (const bool na : {false, true}) {
    for (int band = 1; band <= kColourBandCount; ++band) {
      // Bands are numbered from 1 in the keys but the array starts at 0, so band 1 reads row 0.
      const ColourBandDefault& d = g_ColourBandDefaults[band - 1];
      const struct { const char* suffix; int value; } values[] = {
          {"_F", na ? d.naFrom : d.atFrom}, {"_T", na ? d.naTo : d.atTo},
          {"_RCOL", d.red}, {"_GCOL", d.green}, {"_BCOL", d.blue}};
      for (const auto& v : values) {
        const std::string key = ColourBandKey(na, band, v.suffix);
        AddInt(t, "IROWAKE", key.c_str(), v.value);
      }
    }
  }
}

// Order of the first-run writes (section, key).
const char* const kFirstRunOrder[][2] = {
    {"DEJI", "DEJI_COMM"},      {"DEJI", "OUT_FORMAT"},
    {"DEJI", "DATA_LEN"},       {"DEJI", "PARITY"},
    {"DEJI", "STOP_BIT"},       {"DEJI", "SIZE"},
    {"ROM", "ROM_COMM"},        {"ROM", "OUT_FORMAT"},
    {"ROM", "TRONS_MODE"},      {"ROM", "TIMEOUT"},
    {"ONLINE", "ONLINE_COMM"},  {"ONLINE", "ONLINE_SPEED"},
    {"ONLINE", "ONLINE_DATA_LEN"}, {"ONLINE", "ONLINE_PARITY"},
    {"ONLINE", "ONLINE_STOP_BIT"}, {"ONLINE", "ONLINE_TIMEOUT"},
    {"ONLINE", "ONLINE_WAITTIME"}, {"ROM", "ROMTYPE"},
    {"HD", "HD_PATH"},          {"FD", "FD_DRIVE"},
    {"MEDIA", "MEDIA_DRIVE"},   {"MEDIA", "MEDIA_DRIVE_WK"},
    {"FILENAME", "UXM_FILE"},   {"FILENAME", "UXM_EXT"},
    {"FILENAME", "QJ_FILE"},    {"FILENAME", "QJ_EXT"},
    {"BMP", "WHITE_R"},         {"BMP", "WHITE_G"},
    {"BMP", "WHITE_B"},         {"WILD", "OPEN"},
    {"WILD", "SBPTN"},          {"WILD", "HD"},
    {"WILD", "FD"},             {"WILD", "MEDIA"},
    {"WILD", "ROM"},            {"HTRACE", "HTRACE_SEL"},
    {kDrivesSection, "A"},
};

}  // namespace

// Every call builds a new table that belongs to the caller, who may change it or move entries out
// without affecting later calls.
std::vector<SettingKey> SettingsKeyTable() {
  std::vector<SettingKey> table;
  // This only spares reallocations while the table fills; it is no limit on the number of entries.
  table.reserve(320);
  Add(&table, "LANG", "LANG_SEL", K::kDigit, "0");
  AddInt(&table, "MULTI", "MULTI-CNT", 0);
  AddDevices(&table);
  AddEditorOptions(&table);
  return table;
}

// Returns the first entry whose section and key both match. A null entry pointer merely tests
// whether the key exists, and on failure the caller's entry stays untouched.
bool FindSettingKey(std::string_view section, std::string_view key,
                    SettingKey* entry) {
  for (SettingKey& candidate : SettingsKeyTable()) {
    if (sq5::ProfileNamesEqual(candidate.section, section) &&
        sq5::ProfileNamesEqual(candidate.key, key)) {
      // Moving is fine because the candidate belongs to a temporary table that is dropped on
      // return.
      if (entry != nullptr) *entry = std::move(candidate);
      return true;
    }
  }
  return false;
}

// The outer loop follows kFirstRunOrder, so the result has that order and not the table's: ROMTYPE
// comes after the ONLINE keys, and the drive A entry comes last.
std::vector<SettingKey> FirstRunSettings() {
  const std::vector<SettingKey> table = SettingsKeyTable();
  std::vector<SettingKey> ordered;
  for (const auto& item : kFirstRunOrder) {
    for (const SettingKey& entry : table) {
      // The section has to be compared too, since OUT_FORMAT exists under both DEJI and ROM. A
      // pair that has no marked entry in the table is skipped silently.
      if (entry.firstRun && entry.section == item[0] && entry.key == item[1]) {
        ordered.push_back(entry);
      }
    }
  }
  return ordered;
}
