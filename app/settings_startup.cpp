// The settings steps of the second start-up phase: options and output
// settings, first-run defaults, the last model, bitmap white, ROM file
// names and the data folder.
#include <climits>
#include <cstring>

#include "app/editor_globals.h"
#include "app/layers.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "app/settings_hooks.h"
#include "app/settings_profile.h"
#include "app/text_checks.h"
#include "platform/c_number.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/profile_file.h"

namespace {

sq5::ProfileDocument LoadProfile() {
  return sq5::ProfileFile(GetProfileName()).Load();
}

// Cuts the text to N - 1 bytes with the CP932 helper, so that the terminator has room.
template <size_t N>
void StoreText(char (&target)[N], std::string_view text) {
  const std::string_view cut = sq5::TruncateCp932(text, N - 1);
  std::memcpy(target, cut.data(), cut.size());
  target[cut.size()] = '\0';
}

// The structure is zeroed first, so a failed query leaves empty texts instead of old ones.
void ReadOsVersion() {
  std::memset(&g_OsVersionInfo, 0, sizeof g_OsVersionInfo);
  sq5::SystemName name;
  if (!sq5::ReadSystemName(&name)) return;
  StoreText(g_OsVersionInfo.systemName, name.systemName);
  StoreText(g_OsVersionInfo.release, name.release);
  StoreText(g_OsVersionInfo.version, name.version);
  StoreText(g_OsVersionInfo.machine, name.machine);
}

void ReadOptions(const sq5::ProfileDocument& profile) {
  // The defaults must be set before the SHOZON test, because any value other than 1 returns at
  // once and leaves them as the result. The fallbacks further down serve single keys missing from
  // a file that does keep the options.
  sq5::ResetOptionDefaults();
  if (profile.GetInt("NUI_DLG", "SHOZON", 2) != 1) return;
  const auto get = [&](const char* key, int fallback) {
    return profile.GetInt("NUI_DLG", key, fallback);
  };
  g_CutCopyPickPosition = get("CUT_COPY_PASTE", 1);
  g_DxfSplineMode = get("DXFSPL", 0);
  g_SplineCornerAngle = get("TUNOANGLE", 160);
  g_VdtJoinElements = get("VDTELMJOIN", 0);
  g_PltP1 = {get("PLT_P1X", -2000000), get("PLT_P1Y", -2000000)};
  g_PltP2 = {get("PLT_P2X", 2000000), get("PLT_P2Y", 2000000)};
  g_PltCharWidth = get("PLT_CHR_WIDTH", 185);
  g_PltCharHeight = get("PLT_CHR_HEIGHT", 269);
  g_PerforationOffsetMode = get("PFAT_OFST", 0);
  // The offsets are decimal numbers kept as text in a section of their own, so they are read as
  // strings and converted; the mode above is an integer in [NUI_DLG].
  g_PerforationOffset.x =
      sq5::AtofC(profile.GetString("PFAT_DLG", "PF_OFST_X", "0").c_str());
  g_PerforationOffset.y =
      sq5::AtofC(profile.GetString("PFAT_DLG", "PF_OFST_Y", "0").c_str());
}

// Upper-cases the ASCII letters of a CP932 text, leaving two-byte
// characters alone.
void UpperCaseCp932(std::string* text) {
  for (size_t i = 0; i < text->size(); ++i) {
    const unsigned char c = static_cast<unsigned char>((*text)[i]);
    // The second byte of a two-byte character can have the value of a lower-case letter, and
    // changing it would make another character. It is therefore skipped together with its lead
    // byte. A lead byte at the very end just ends the loop.
    if (sq5::IsCp932LeadByte(c)) {
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      (*text)[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
}

// A long can be wider than 32 bits, and a plain cast would then change the value: 3000000000 is
// held at 2147483647 instead.
int32_t ToInt32(long value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

// Puts the folder, ROM name, template, undo and layer state in its starting condition before any
// option is read. The given document becomes layer 1 and the one being edited, matching the active
// layer 1, and layer 2 gets a newly created document.
void LoadMachineOutputSettings(CVRD42KDoc* viewDocument) {
  ReadOsVersion();
  // The names start empty here; GetHdDataFolder and LoadRomFileNames fill them later, so this
  // function must not run after those two.
  g_HdDataFolder[0] = '\0';
  g_UxmRomFileName[0] = g_UxmRomFileExt[0] = '\0';
  g_QjRomFileName[0] = g_QjRomFileExt[0] = '\0';
  sq5::Provided<sq5::TemplateStateProvider>().InitTemplateState();
  ResetUndoState();

  g_ActiveLayer = 1;
  g_ShowBothLayers = 0;
  g_ShowRelationPoints = 1;
  g_SaveLayerRelations = 1;
  g_Layer2Offset = {0, 0};
  g_Layer2OffsetMm[0] = g_Layer2OffsetMm[1] = 0.0;
  g_Layer2InUse = 0;
  g_Layer1Doc = g_EditDoc = viewDocument;
  g_Layer2Doc = sq5::CreateLayer2Document();

  const sq5::ProfileDocument profile = LoadProfile();
  ReadOptions(profile);
  // This value, the print flags and MCNRESET are read whatever SHOZON says, unlike the options in
  // ReadOptions.
  g_NeedleDisplayEmphasis = profile.GetInt("NUI_DLG", "NDLDISPEMPH", 0);
  g_SplineCornerAngleWork = 160;
  for (int i = 0; i < kMcnPrintFlagCount; ++i) {
    g_McnPrintFlags[i] = profile.GetInt("MCN_OUT_DLG", g_McnPrintKeyNames[i],
                                        i < kMcnKindFlagCount ? 1 : 0);
  }
  g_McnResetMode = profile.GetInt("NUI_DLG", "MCNRESET", 0);
}

// The series and model names are accepted only as a pair found in one record of the model table;
// otherwise both globals become empty. The edit area is loaded in either case.
void LoadMachineSettings() {
  const sq5::ProfileDocument profile = LoadProfile();
  const std::string series = profile.GetString("SINKI", "MTYPE", "");
  const std::string model = profile.GetString("SINKI", "MODEL", "");
  bool known = false;
  // A null table ends the loop before its first pass, which leaves the model unknown.
  for (int i = 0; i < g_ModelCount && g_ModelTable != nullptr; ++i) {
    const MachineModelRecord& r = g_ModelTable[i];
    // A name that fills its field may have no terminator, so the length is bounded by the field.
    // The comparison is exact, including case.
    if (series == std::string(r.seriesName, strnlen(r.seriesName, sizeof r.seriesName)) &&
        model == std::string(r.modelName, strnlen(r.modelName, sizeof r.modelName))) {
      known = true;
      break;
    }
  }
  StoreText(g_SeriesName, known ? series : std::string());
  StoreText(g_ModelName, known ? model : std::string());
  const char* const keys[4] = {"EPNTUX", "EPNTUY", "EPNTDX", "EPNTDY"};
  for (int i = 0; i < 4; ++i) {
    // A missing key gives 0, and a number beyond 32 bits is held at the nearest limit.
    g_EditArea[i] =
        ToInt32(sq5::AtolC(profile.GetString("SINKI", keys[i], "0").c_str()));
  }
}

// Runs LoadMachineSettings on the file as it stands before anything is written. The result is the
// error number itself, with 0 for success, not the 1 or 0 that WriteProfileInt returns.
int WriteDefaultProfile() {
  LoadMachineSettings();
  const sq5::ProfileFile file(GetProfileName());
  const sq5::ProfileDocument profile = file.Load();
  // A non-empty HD_PATH marks a file that has had its first run. If that entry is emptied, the
  // next call sets all first-run keys to their defaults again.
  if (!profile.GetString("HD", "HD_PATH", "").empty()) {
    g_MediaDriveWork = profile.GetInt("MEDIA", "MEDIA_DRIVE", 0);
    return file.WriteInt("MEDIA", "MEDIA_DRIVE_WK", g_MediaDriveWork);
  }
  // The first run: every default in one locked rewrite, in order.
  g_MediaDriveWork = 0;
  const std::vector<SettingKey> defaults = FirstRunSettings();
  return file.Update([&](sq5::ProfileDocument& doc) {
    for (const SettingKey& key : defaults) {
      if (!doc.SetString(key.section, key.key, key.defaultValue)) return false;
    }
    return true;
  });
}

// The three keys are written back on every call, not only when absent. Reading and setting happen
// inside one Update, so all three go into a single rewrite.
int EnsureBitmapWhiteDefaults() {
  const sq5::ProfileFile file(GetProfileName());
  return file.Update([](sq5::ProfileDocument& doc) {
    for (const char* key : {"WHITE_R", "WHITE_G", "WHITE_B"}) {
      const std::string text = doc.GetString("BMP", key, "");
      doc.SetInt("BMP", key, ParseByteValue(text.c_str(), 240));
    }
    return true;
  });
}

void LoadRomFileNames() {
  const sq5::ProfileDocument profile = LoadProfile();
  const struct {
    const char* key;
    size_t limit;
    const char* fallback;
    char* target;
    size_t size;
  } names[] = {
      {"UXM_FILE", kRomFileNameMax, "UXM11ROM", g_UxmRomFileName,
       sizeof g_UxmRomFileName},
      {"UXM_EXT", kRomFileExtMax, "HEX", g_UxmRomFileExt,
       sizeof g_UxmRomFileExt},
      {"QJ_FILE", kRomFileNameMax, "QJ000ROM", g_QjRomFileName,
       sizeof g_QjRomFileName},
      {"QJ_EXT", kRomFileExtMax, "QJ", g_QjRomFileExt, sizeof g_QjRomFileExt},
  };
  for (const auto& n : names) {
    // The limit on the name is applied before the test for empty, so a missing key and an empty
    // one both take the fallback.
    std::string value(sq5::TruncateCp932(
        profile.GetString("FILENAME", n.key, ""), n.limit));
    if (value.empty()) value = n.fallback;
    UpperCaseCp932(&value);
    // The second cut is for the buffer, whose size is independent of the name limit, and it covers
    // the fallback too.
    const std::string_view cut = sq5::TruncateCp932(value, n.size - 1);
    std::memcpy(n.target, cut.data(), cut.size());
    n.target[cut.size()] = '\0';
  }
}

// A remembered folder is kept only while it can still be entered; otherwise HD_PATH is read again.
// That text is not checked, so the result may be empty or name an absent folder. The pointer leads
// to the global buffer, which the next call rewrites.
char* GetHdDataFolder() {
  // A copy is needed because the next line empties the buffer.
  const std::string remembered = g_HdDataFolder;
  g_HdDataFolder[0] = '\0';
  if (!remembered.empty() && sq5::IsEnterableFolder(remembered)) {
    StoreText(g_HdDataFolder, remembered);
    return g_HdDataFolder;
  }
  StoreText(g_HdDataFolder, GetProfileString("HD", "HD_PATH", ""));
  return g_HdDataFolder;
}

// Accepts either case, so 'c' reads the key "C". Anything but a letter gives an empty text without
// a file access, and only drive A has a default folder.
std::string GetDriveMountPoint(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  if (letter < 'A' || letter > 'Z') return std::string();
  const char key[2] = {letter, '\0'};
  return GetProfileString(kDrivesSection, key,
                          letter == 'A' ? kDefaultFloppyMountPoint : "");
}

// The lookup function itself is handed over, so the drive letter is resolved through the [DRIVES]
// section. A null path is treated as an empty one.
bool MapDevicePath(const char* path, std::string* result) {
  return sq5::MapDrivePath(path != nullptr ? path : "", GetDriveMountPoint,
                           result);
}
