// Reader of the machine-model master table SQMST.MTS: one model per valid
// line, validated field by field, grouped by (series, machine type) into
// g_ModelTable with each group's default model.
//
// A line is split at blanks, commas, tabs and line ends (runs count as one);
// at most 28 fields are taken. A line whose first field begins with '#' is a
// comment. Fields: 0 series, 1 model name, 2 machine type, 3-6 edit area
// corners (mm), 7 largest pitch (mm), 8 resolution (mm), 9 top speed,
// 10 group default flag, 11 fold-information file ("DUMMY" for none),
// 12 fold-information number, 13 vector-2 flag, 14 pitch-division mode,
// 15 pitch-division count, 16 kind name, 17-27 whole-number parameters in
// the order of MachineModelRecord from modelCode on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/model_table.h"
#include "app/pattern_header.h"

inline constexpr char kModelMasterFileName[] = "SQMST.MTS";
inline constexpr int kModelFieldCount = 28;
inline constexpr int kModelSeriesCount = 16;
// Longest piece of a line taken in one read; a longer line continues as the
// next line.
inline constexpr int kModelLineChunk = 999;

// The 16 series names, in 10-byte fields.
extern const char g_ModelSeriesNames[kModelSeriesCount][10];

// The accepted (series, machine type) pairs.
struct ModelTypeEntry {
  char seriesName[12];
  int32_t machineType;
};
extern const ModelTypeEntry g_ModelTypeTable[kModelGroupCount];

// Loads SQMST.MTS from the model-master folder (the program's folder unless
// set otherwise). 0 loaded; 1 failed (message 544 shown, except when the
// first array cannot be allocated).
int LoadModelMaster();
// 1 when some model has the header's series, model name, machine type and
// resolution (0.001 mm); else 0.
int IsDocModelInMaster(const PatternHeader& header);
// The same for a pattern document's header; 0 for no document.
class CVRD42KDoc;
int IsDocModelInMaster(const CVRD42KDoc* document);
// The check a pattern document read from a file passes before it is taken
// (the editor's open, the developer tools): 0 when its model is in the
// model table (the resolution of versions 1 and 2 is in 0.01 mm), else
// kMsgTypeNotSupported. A file that is no pattern document reads as one of
// the oldest version with a model no table has, and is refused here.
int AcceptDocumentModel(const CVRD42KDoc& document);

// Outcome of one line's checks.
enum class ModelLineResult { kValid, kComment, kInvalid };

// One valid line in parsed form, before grouping.
struct ParsedModelLine {
  MachineModelRecord record{};
  int defaultFlag = 0;
  int group = -1;
};

// Checks a line's fields (as sq5::SplitModelLine gives them) and converts a
// valid one into `parsed` (may be null). In reporting mode a missing
// fold-information file shows its message. Fold-information files are
// looked up in `folder`.
ModelLineResult ValidateModelLine(const std::vector<std::string>& fields,
                                  bool reporting, const std::string& folder,
                                  ParsedModelLine* parsed);

namespace sq5 {

// The folder that holds SQMST.MTS and the fold-information files. Empty
// means the program's folder.
void SetModelMasterFolder(const std::string& folder);
std::string ModelMasterFolder();

// Index of a group in grouped order (UXM 15, 14, 12, 11, 10, ZLX 3, 2,
// QJ 16, 15, then the series with type 0), or -1 for a pair not accepted.
int ModelGroupIndex(std::string_view series, int machineType);

// The fields of one line, split as the table's reader splits them.
std::vector<std::string> SplitModelLine(std::string_view line);

// Frees the table the reader allocated and resets the model globals (tests).
void ResetModelTable();

}  // namespace sq5
