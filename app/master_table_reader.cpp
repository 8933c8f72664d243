// Reading, checking and grouping the machine-model master table.
#include "app/master_table_reader.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/range_checks.h"
#include "app/stored_ranges.h"
#include "app/text_checks.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "app/user_host.h"
#include "platform/paths.h"
#include "platform/state_reset.h"

// Field 0 of a master line must equal one of these exactly, case included. A series added here is
// still refused until kGroupedOrder lists it with its machine type, because ModelGroupIndex finds
// no group for it.
const char g_ModelSeriesNames[kModelSeriesCount][10] = {
    "UXM", "ZLX", "QJ", "KFN", "YVK", "NUXM", "NZLX", "NQJ",
    "VB",  "RQ",  "WF", "TJX", "GV",  "HZK",  "FYT",  "ZW"};

// Not in group order: ZLX 2 stands at index 5 here but is group 6 in kGroupedOrder, so an index
// into this table must not be used as a group number.
const ModelTypeEntry g_ModelTypeTable[kModelGroupCount] = {
    {"UXM", 15}, {"UXM", 14}, {"UXM", 12}, {"UXM", 11}, {"UXM", 10},
    {"ZLX", 2},  {"ZLX", 3},  {"QJ", 16},  {"QJ", 15},  {"KFN", 0},
    {"YVK", 0},  {"NUXM", 0}, {"NZLX", 0}, {"NQJ", 0},  {"VB", 0},
    {"RQ", 0},   {"WF", 0},   {"TJX", 0},  {"GV", 0},   {"HZK", 0},
    {"FYT", 0},  {"ZW", 0}};

namespace {

// The groups in the order of g_ModelTable; ZLX 3 comes before ZLX 2.
const ModelTypeEntry kGroupedOrder[kModelGroupCount] = {
    {"UXM", 15}, {"UXM", 14}, {"UXM", 12}, {"UXM", 11}, {"UXM", 10},
    {"ZLX", 3},  {"ZLX", 2},  {"QJ", 16},  {"QJ", 15},  {"KFN", 0},
    {"YVK", 0},  {"NUXM", 0}, {"NZLX", 0}, {"NQJ", 0},  {"VB", 0},
    {"RQ", 0},   {"WF", 0},   {"TJX", 0},  {"GV", 0},   {"HZK", 0},
    {"FYT", 0},  {"ZW", 0}};

constexpr int kMaxModelName = 20;
constexpr int kMaxKindName = 10;
constexpr int kMaxFoldFileName = 256;
// 16 MiB (16 * 1048576 bytes), the size limit handed to ReadWholeFile.
constexpr size_t kMaxModelMasterSize = size_t{16} << 20;
constexpr int kMinSewSpeed = 100;
// The speed edits hold four digits, and a pattern document stores no faster
// speed (app/stored_ranges.h): a model faster than that is not taken.
constexpr int kMaxSewSpeed = static_cast<int>(sq5::kLargestSewSpeed);

// A function-local static is built on first use, so the setting can be reached during static
// initialization too. Empty means the program folder.
std::string& MasterFolderSetting() {
  static std::string folder;
  return folder;
}

// The table this reader allocated (so a reload frees only its own).
std::unique_ptr<MachineModelRecord[]>& OwnedTable() {
  static std::unique_ptr<MachineModelRecord[]> table;
  return table;
}

void ShowMessageNumber(int n) { sq5::UserMessage(n, GetMessageText(n)); }

// A carriage return is not a separator; ReadModelLines takes it off the line end beforehand.
bool IsSeparator(char c) {
  return c == ' ' || c == ',' || c == '\t' || c == '\n';
}

// Capped because a size above INT_MAX would not survive the conversion to the int count the text
// checks take.
int TextCount(const std::string& text) {
  return text.size() > INT_MAX ? INT_MAX : static_cast<int>(text.size());
}

bool IsUnsignedWhole(const std::string& text) {
  return IsUnsignedText(text.c_str(), TextCount(text)) != 0;
}

bool IsUnsignedDecimal(const std::string& text) {
  return IsDecimalText(text.c_str(), TextCount(text)) != 0;
}

bool IsSignedDecimal(const std::string& text) {
  return ParseDecimalText(text.c_str(), TextCount(text)) != 0;
}

// The value of a whole-number text as atoi reads it; false when it does not
// fit an int32 (atoi would overflow).
bool WholeValue(const std::string& text, int32_t* value) {
  // strtoll sets errno only on overflow and never clears it, so a leftover ERANGE would refuse a
  // good number.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // Compared as long long before the cast, so 2147483648 is refused instead of wrapping to a
  // negative value.
  if (errno == ERANGE || v > INT32_MAX || v < INT32_MIN) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

// An unsigned whole-number field that fits an int32.
bool UnsignedField(const std::string& text, int32_t* value) {
  // The text check comes first because WholeValue stops at the first non-digit and would read
  // "12x" as 12. On failure of either, *value keeps what it had.
  return IsUnsignedWhole(text) && WholeValue(text, value);
}

// Fields 3 to 6: millimetres to 0.001 mm through the six-decimal printout.
bool CornerValue(const std::string& text, int32_t* value) {
  // The factor and the six-decimal printout lift products that land just below a whole number,
  // which the truncation would otherwise lower by one. "12.345" gives 12345; a real fraction is
  // still cut toward zero, so "1.2349" gives 1234.
  const double v = std::atof(text.c_str()) * 1.000000000000001 * 1000.0;
  // Written as a negated comparison so that NaN is refused along with values that are too large.
  if (!(std::fabs(v) < 2147483647.0)) return false;
  char printed[64];
  std::snprintf(printed, sizeof printed, "%f", v);
  const double whole = std::trunc(std::atof(printed));
  // Here the limit itself is allowed: the printout can round a value just below it up to
  // 2147483647, which still fits an int32.
  if (!(std::fabs(whole) <= 2147483647.0)) return false;
  *value = static_cast<int32_t>(whole);
  return true;
}

// Fields 7 and 8: the pitch must be a whole multiple of the resolution in
// 0.001 mm. A resolution below 0.001 mm has no divisor and is refused.
bool PitchFitsResolution(const std::string& pitchText,
                         const std::string& resolutionText) {
  // The factor keeps a decimal stored slightly too low from losing a unit in the int casts below.
  // Pitch 12.7 with resolution 0.1 gives 12700 % 100 = 0 and fits; pitch 12.72 with resolution
  // 0.05 gives 12720 % 50 = 20 and is refused.
  const double p = std::atof(pitchText.c_str()) * 1.00000001;
  const double r = std::atof(resolutionText.c_str()) * 1.00000001 * kMmToMicron;
  const double pitch = p * kMmToMicron;
  // Must precede the int casts, which are undefined for a double out of range; the negated form
  // refuses NaN too.
  if (!(pitch < 2147483647.0) || !(r < 2147483647.0)) return false;
  const int pitchMicron = static_cast<int>(pitch);
  const int resolutionMicron = static_cast<int>(r);
  if (resolutionMicron <= 0) return false;
  return pitchMicron % resolutionMicron == 0;
}

// Folds only the letters a to z, so the result does not depend on the locale.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto up = [](char c) {
      return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

// The array reference supplies the size. Longer text is cut to N - 1 characters without notice, so
// callers check the length first wherever a cut text would mean something else.
template <size_t N>
void CopyText(char (&target)[N], const std::string& text) {
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(target, text.data(), n);
  target[n] = '\0';
}

// The text is put together from four table messages and the model name, but it is shown under the
// number of kMsgNoFoldFile.
void ReportMissingFoldFile(const std::string& modelName) {
  std::string text = GetMessageText(sq5::kMsgNoFoldFile);
  text += GetMessageText(sq5::kMsgOpenParen);
  text += ' ';
  text += GetMessageText(sq5::kMsgModel);
  text += ' ';
  text += modelName;
  text += ' ';
  text += GetMessageText(sq5::kMsgCloseParen);
  sq5::UserMessage(sq5::kMsgNoFoldFile, text);
}

// Field 11: "DUMMY" (any case) is none; otherwise a plain file that exists
// in the folder, stored with its full path.
bool FoldFileField(const std::string& name, bool reporting,
                   const std::string& folder, const std::string& modelName,
                   MachineModelRecord* record) {
  if (EqualsNoCase(name, "DUMMY")) {
    record->foldInfoFile[0] = '\0';
    return true;
  }
  // Limits the name alone; the full path has its own check below, since the folder adds to its
  // length.
  if (name.size() > static_cast<size_t>(kMaxFoldFileName)) return false;
  const std::string path = folder + "/" + name;
  // An absent field arrives as an empty name and is refused here, as the path would then be just
  // the folder.
  if (name.empty() || !sq5::IsRegularFile(path)) {
    if (reporting) ReportMissingFoldFile(modelName);
    return false;
  }
  // A cut path would name a different file, so the line is refused instead.
  if (path.size() >= sizeof record->foldInfoFile) return false;
  CopyText(record->foldInfoFile, path);
  return true;
}

// Fields 13 to 27, each replaced by its fallback when it is not valid.
void ReplacedFields(const std::vector<std::string>& f,
                    MachineModelRecord* record) {
  // Shared by the reads below. A failed read leaves an earlier field's number in it, so each use
  // falls back to a constant.
  int32_t v = 0;
  record->vector2Output = UnsignedField(f[13], &v) ? v : 0;
  record->pitchDivisionMode = f[14] == "1" ? 1 : 2;
  // The empty text is tested separately because strtoll would read it as 0, while a missing count
  // must become 10.
  record->pitchDivisionCount =
      (!f[15].empty() && UnsignedField(f[15], &v)) ? v : 10;
  // The order is the file's: entry i takes field 17 + i, from modelCode at 17 to
  // clampReverseAvailable at 27. Field 16, the kind name, is left to ValidateModelLine because a
  // bad one refuses the whole line.
  int32_t* const tail[] = {
      &record->modelCode,           &record->vectorOutput,
      &record->standardVectorOutput, &record->standardParameterOutput,
      &record->activeTensionDefault, &record->activeTensionMin,
      &record->activeTensionMax,     &record->samePointAllowed,
      &record->trimAfterFeedAllowed, &record->trimBeforeFeedCheck,
      &record->clampReverseAvailable};
  for (int i = 0; i < 11; ++i) {
    *tail[i] = UnsignedField(f[17 + i], &v) ? v : 0;
  }
}

bool IsKnownSeries(const std::string& name) {
  for (const auto& series : g_ModelSeriesNames) {
    if (name == series) return true;
  }
  return false;
}

// Fields 0 to 9 in order; false at the first failing check.
bool LeadingFields(const std::vector<std::string>& f, ParsedModelLine* out) {
  // Filled while the checks run, so after a false return the record may be half set and must be
  // discarded.
  MachineModelRecord& r = out->record;
  if (!IsKnownSeries(f[0])) return false;
  if (f[1].size() > static_cast<size_t>(kMaxModelName)) return false;
  int32_t type = 0;
  if (!WholeValue(f[2], &type)) return false;
  out->group = sq5::ModelGroupIndex(f[0], type);
  // A known series with an unlisted type ends here, for example UXM 13.
  if (out->group < 0) return false;
  CopyText(r.seriesName, f[0]);
  CopyText(r.modelName, f[1]);
  r.machineType = type;
  // Indices 0 and 2 become the two horizontal bounds and 1 and 3 the vertical ones, as
  // BuildModelTable subtracts them.
  for (int i = 0; i < 4; ++i) {
    if (!IsSignedDecimal(f[3 + i]) || !CornerValue(f[3 + i], &r.editArea[i])) {
      return false;
    }
  }
  if (!IsUnsignedDecimal(f[7]) || !IsUnsignedDecimal(f[8])) return false;
  if (!PitchFitsResolution(f[7], f[8])) return false;
  r.largestPitch = static_cast<float>(std::atof(f[7].c_str()) * 1.00000001);
  r.resolution = static_cast<float>(std::atof(f[8].c_str()) * 1.00000001);
  // The read must succeed before the limits are compared; both limits are themselves allowed.
  if (!UnsignedField(f[9], &r.maxSewSpeed) || r.maxSewSpeed < kMinSewSpeed ||
      r.maxSewSpeed > kMaxSewSpeed) {
    return false;
  }
  return true;
}

// Reads the file's lines; a line longer than a read continues as the next
// line. A carriage return before a line end belongs to the line end. Only a
// regular file is read: a FIFO in its place must not stall the start-up.
bool ReadModelLines(const std::string& path, std::vector<std::string>* lines) {
  std::string data;
  if (sq5::ReadWholeFile(path, &data, kMaxModelMasterSize) != 0) return false;
  std::istringstream in(data);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The chunk loop below would add nothing for an empty line. Kept, it counts as invalid, so a
    // blank line brings up the skipped-lines message.
    if (line.empty()) {
      lines->push_back(line);
      continue;
    }
    // Each piece is judged as a line of its own, so the rest of an overlong comment is no longer
    // marked by its '#'.
    for (size_t at = 0; at < line.size(); at += kModelLineChunk) {
      lines->push_back(line.substr(at, kModelLineChunk));
    }
  }
  return !in.bad();
}

// Count pass: the number of valid lines; message 287 when some line was
// neither valid nor a comment. -1 when the file cannot be read.
int CountModelMasterLines(const std::string& folder,
                          const std::vector<std::string>& lines) {
  bool skipped = false;
  int count = 0;
  for (const std::string& line : lines) {
    // Reporting is on only in this pass, so a missing fold file is announced once and not again by
    // the parse pass.
    switch (ValidateModelLine(sq5::SplitModelLine(line), true, folder,
                              nullptr)) {
      case ModelLineResult::kValid: ++count; break;
      case ModelLineResult::kComment: break;
      case ModelLineResult::kInvalid: skipped = true; break;
    }
  }
  if (skipped) ShowMessageNumber(sq5::kMsgLinesSkipped);
  return count;
}

// Parse pass: the valid lines in file order, with one default per group.
bool ParseModelMasterFile(const std::string& folder,
                          const std::vector<std::string>& lines, int count,
                          std::vector<ParsedModelLine>* parsed) {
  parsed->reserve(static_cast<size_t>(count));
  for (const std::string& line : lines) {
    ParsedModelLine model;
    if (ValidateModelLine(sq5::SplitModelLine(line), false, folder, &model) ==
        ModelLineResult::kValid) {
      parsed->push_back(model);
    }
  }
  // The first flagged model of a group keeps its flag and later ones lose theirs: flags 0, 1, 1
  // become 0, 1, 0.
  bool hasDefault[kModelGroupCount] = {};
  for (ParsedModelLine& model : *parsed) {
    if (model.defaultFlag == 1 && hasDefault[model.group]) model.defaultFlag = 0;
    if (model.defaultFlag == 1) hasDefault[model.group] = true;
  }
  // Needs a loop of its own: only after all lines are seen is it known that a group has no flagged
  // model. Its first model in file order then becomes the default, so 0, 0 becomes 1, 0.
  for (ParsedModelLine& model : *parsed) {
    if (!hasDefault[model.group]) {
      model.defaultFlag = 1;
      hasDefault[model.group] = true;
    }
  }
  // Fold files are looked up on disk in both passes, so the number of valid lines can differ.
  return static_cast<int>(parsed->size()) == count;
}

// Grouped order; within a group file order.
std::vector<ParsedModelLine> SortModelTable(
    const std::vector<ParsedModelLine>& parsed) {
  std::vector<ParsedModelLine> grouped;
  grouped.reserve(parsed.size());
  for (int group = 0; group < kModelGroupCount; ++group) {
    for (const ParsedModelLine& model : parsed) {
      if (model.group == group) grouped.push_back(model);
    }
  }
  return grouped;
}

// The stored positions serve as g_ModelTable indices, so this needs the grouped list that
// BuildModelTable copies in the same order. A group without models keeps -1.
void FindGroupDefaultModels(const std::vector<ParsedModelLine>& grouped) {
  for (int& entry : g_SeriesDefaultModel) entry = -1;
  for (size_t i = 0; i < grouped.size(); ++i) {
    if (grouped[i].defaultFlag == 1) {
      g_SeriesDefaultModel[grouped[i].group] = static_cast<int>(i);
    }
  }
}

bool BuildModelTable(const std::vector<ParsedModelLine>& grouped) {
  // The nothrow form returns null when memory runs out. The new table is completed before it
  // replaces the earlier one, which stays in place on failure.
  std::unique_ptr<MachineModelRecord[]> table(
      new (std::nothrow) MachineModelRecord[grouped.size()]);
  if (!table) return false;
  for (size_t i = 0; i < grouped.size(); ++i) {
    MachineModelRecord& r = table[i];
    r = grouped[i].record;
    // Subtracted in 64 bits because two int32 corners can differ by more than an int32 holds.
    // Corners -50000, 30000, 50000, -30000 give width 100000 and height 60000.
    r.sewingAreaWidth = static_cast<int32_t>(
        static_cast<int64_t>(r.editArea[2]) - r.editArea[0]);
    r.sewingAreaHeight = static_cast<int32_t>(
        static_cast<int64_t>(r.editArea[1]) - r.editArea[3]);
  }
  // The move frees the earlier table, so g_ModelTable has to be pointed at the new one straight
  // away.
  OwnedTable() = std::move(table);
  g_ModelTable = OwnedTable().get();
  g_ModelCount = static_cast<int>(grouped.size());
  return true;
}

// The group index is used unchecked: pass only pairs listed in kGroupedOrder. The result is -1
// when the group has no model.
int GroupDefault(const char* series, int type) {
  return g_SeriesDefaultModel[sq5::ModelGroupIndex(series, type)];
}

void FillDataKindModels() {
  g_DataKindModelSingle = GroupDefault("UXM", 10);
  // The position is the index into g_DataKindModel; UXM 15 serves both index 4 and index 8.
  const int models[kDataKindModelCount] = {
      GroupDefault("UXM", 10), GroupDefault("UXM", 11), GroupDefault("UXM", 12),
      GroupDefault("UXM", 14), GroupDefault("UXM", 15), GroupDefault("QJ", 16),
      GroupDefault("ZLX", 2),  GroupDefault("ZLX", 3),  GroupDefault("UXM", 15)};
  for (int i = 0; i < kDataKindModelCount; ++i) g_DataKindModel[i] = models[i];
}

}  // namespace

// Fields 0 to 12 and the kind name refuse the line when bad, apart from the default flag; the
// other fields fall back to a substitute. Null parsed means check only, as in the count pass.
ModelLineResult ValidateModelLine(const std::vector<std::string>& fields,
                                  bool reporting, const std::string& folder,
                                  ParsedModelLine* parsed) {
  std::vector<std::string> f = fields;
  // Pads a short line with empty fields, so the fixed indices below stay in range.
  f.resize(kModelFieldCount);
  // Leading separators are already gone, so an indented '#' also marks a comment.
  if (!f[0].empty() && f[0][0] == '#') return ModelLineResult::kComment;
  ParsedModelLine model;
  if (!LeadingFields(f, &model)) return ModelLineResult::kInvalid;
  model.defaultFlag = f[10] == "1" ? 1 : 0;
  if (!FoldFileField(f[11], reporting, folder, f[1], &model.record)) {
    return ModelLineResult::kInvalid;
  }
  int32_t foldNumber = 0;
  if (!UnsignedField(f[12], &foldNumber) || foldNumber > 255) {
    return ModelLineResult::kInvalid;
  }
  model.record.foldInfoNumber = foldNumber;
  ReplacedFields(f, &model.record);
  if (f[16].size() > static_cast<size_t>(kMaxKindName)) {
    return ModelLineResult::kInvalid;
  }
  CopyText(model.record.kindName, f[16]);
  if (parsed != nullptr) *parsed = model;
  return ModelLineResult::kValid;
}

// Returns 0 when the table is in place, 1 after showing kMsgNoMaster. Both passes work on the same
// lines in memory, so the file is read once.
int LoadModelMaster() {
  const std::string folder = sq5::ModelMasterFolder();
  std::vector<std::string> lines;
  const bool read =
      !folder.empty() && ReadModelLines(folder + "/" + kModelMasterFileName, &lines);
  const int count = read ? CountModelMasterLines(folder, lines) : 0;
  if (count <= 0) {
    ShowMessageNumber(sq5::kMsgNoMaster);
    return 1;
  }
  std::vector<ParsedModelLine> parsed;
  if (!ParseModelMasterFile(folder, lines, count, &parsed)) {
    // The folder changed between the passes (a fold file vanished).
    ShowMessageNumber(sq5::kMsgNoMaster);
    return 1;
  }
  // The order matters: defaults are positions in the sorted list, and FillDataKindModels reads
  // those defaults.
  const std::vector<ParsedModelLine> grouped = SortModelTable(parsed);
  FindGroupDefaultModels(grouped);
  if (!BuildModelTable(grouped)) {
    ShowMessageNumber(sq5::kMsgNoMaster);
    return 1;
  }
  FillDataKindModels();
  // A model index left from an earlier table must still name a model.
  if (g_ModelIndex < 0 || g_ModelIndex >= g_ModelCount) g_ModelIndex = 0;
  return 0;
}

int IsDocModelInMaster(const PatternHeader& header) {
  for (int i = 0; i < g_ModelCount; ++i) {
    const MachineModelRecord& r = g_ModelTable[i];
    // The table holds millimetres and the header whole units of 0.001 mm, so 0.1 is compared as
    // 100.
    const int resolution = static_cast<int>(r.resolution * kMmToMicron);
    if (std::strcmp(r.seriesName, header.seriesName) == 0 &&
        std::strcmp(r.modelName, header.modelName) == 0 &&
        r.machineType == header.machineType &&
        resolution == header.resolution) {
      return 1;
    }
  }
  return 0;
}

int IsDocModelInMaster(const CVRD42KDoc* document) {
  return document != nullptr ? IsDocModelInMaster(document->header) : 0;
}

int AcceptDocumentModel(const CVRD42KDoc& document) {
  // A copy, so the scaling leaves the document alone. An old header with resolution 10 is looked
  // up as 100. The return sense is reversed from IsDocModelInMaster: 0 means accepted.
  PatternHeader header = document.header;
  // 0.01 mm in those versions, until the units are upgraded
  if (document.version <= 2 && !document.unitsUpgraded) header.resolution *= 10;
  return IsDocModelInMaster(header) != 0 ? 0 : sq5::kMsgTypeNotSupported;
}

namespace sq5 {

// Takes effect at the next LoadModelMaster; an empty folder brings back the program folder.
void SetModelMasterFolder(const std::string& folder) {
  MasterFolderSetting() = folder;
}

std::string ModelMasterFolder() {
  return MasterFolderSetting().empty() ? ProgramFolder() : MasterFolderSetting();
}

int ModelGroupIndex(std::string_view series, int machineType) {
  for (int i = 0; i < kModelGroupCount; ++i) {
    if (series == kGroupedOrder[i].seriesName &&
        machineType == kGroupedOrder[i].machineType) {
      return i;
    }
  }
  return -1;
}

// Runs of separators count as one, so "a,,b" yields two fields and a field cannot be left empty
// within a line. Text after field kModelFieldCount - 1 is ignored.
std::vector<std::string> SplitModelLine(std::string_view line) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < line.size() && static_cast<int>(fields.size()) < kModelFieldCount) {
    while (i < line.size() && IsSeparator(line[i])) ++i;
    const size_t begin = i;
    while (i < line.size() && !IsSeparator(line[i])) ++i;
    // False only when the line ended in separators and no field is left.
    if (i > begin) fields.emplace_back(line.substr(begin, i - begin));
  }
  return fields;
}

void ResetModelTable() {
  OwnedTable().reset();
  g_ModelTableState = ModelTableState{};
}

namespace {
// Frees the table on a state reset; a folder set through SetModelMasterFolder stays.
const StateReset kOwnedModelTableReset("app/model master", kStateOrderApp, [] { ResetModelTable(); });
}  // namespace

}  // namespace sq5
