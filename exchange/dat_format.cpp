/*
 * Reads and writes patterns as DAT text and enters both operations in the file-format registry. A
 * read scans the text for its kind, chooses a machine model to fit, has the text interpreted into
 * a scratch document and hands that to the caller after success. A write chooses model and format,
 * builds the table the format needs, makes the whole text in memory and then replaces the file.
 * The read works through the globals g_DatState and g_DatRead, so one read has to end before
 * another begins.
 */
#include "exchange/dat_format.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/message_ids.h"
#include "exchange/dat_interpret.h"
#include "exchange/dat_records.h"
#include "exchange/dat_scan.h"
#include "exchange/dat_writer.h"
#include "machinedata/conversion_state.h"
#include "platform/file_lock.h"

namespace {

// Interprets data with a model for the duration of one read.
class DatModelScope {
 public:
  // The earlier value comes back in the destructor, so the returns of ReadDatText on error restore
  // it too. A copy would restore it twice, hence no copying.
  explicit DatModelScope(int index) : saved_(g_ForcedDataModel) { g_ForcedDataModel = index; }
  ~DatModelScope() { g_ForcedDataModel = saved_; }
  DatModelScope(const DatModelScope&) = delete;
  DatModelScope& operator=(const DatModelScope&) = delete;

 private:
  int saved_;
};

// One element other than a feed with two needle points, that is one stitch, is enough.
bool HasStitches(const CVRD42KDoc& doc) {
  for (const CSewing* s : doc.sewingList)
    if (s->kind != kSewFeed && s->needleCount >= 2) return true;
  return false;
}

// Gives the index of the first table row with this code, not the code itself; -1 when there is
// none.
int ModelByCode(int code) {
  for (int i = 0; i < g_ModelCount; ++i)
    if (g_ModelTable[i].modelCode == code) return i;
  return -1;
}

}  // namespace

// Moves every element and the header of `from` into `to`, which is emptied
// first.
void TakeDocument(CSUBDoc& from, CVRD42KDoc& to) {
  to.DeleteContents();
  for (CShape* s : from.shapeList) to.shapeList.AddTail(s);
  for (CSewing* s : from.sewingList) to.sewingList.AddTail(s);
  for (CPntShape* s : from.pointShapeList) to.pointShapeList.AddTail(s);
  for (CMachine* c : from.commandList) to.commandList.AddTail(c);
  // The lists hold pointers. After the move the source must let go of them, so that the elements
  // belong to one document.
  from.shapeList.RemoveAll();
  from.sewingList.RemoveAll();
  from.pointShapeList.RemoveAll();
  from.commandList.RemoveAll();
  to.header = from.header;
  // The header was copied with its pointer to the document's commands; the source gives it up for
  // the same reason as the lists.
  from.header.docCommandHead = nullptr;
}

int DatFormatForModel(const MachineModelRecord* model) {
  if (model == nullptr) return 410;
  switch (model->modelCode) {
    case 101: return 421;
    case 201: return 422;
    case 301: return 423;
    case 401: return 424;
    default: return 410;
  }
}

int ReadDatText(const std::string& bytes, CVRD42KDoc& doc, const FileFormatOptions& options) {
  DatText source(bytes);
  int kindNumber = 0, reference = -1;
  if (!ScanStandardFormat(source, &kindNumber, &reference)) {
    return g_DataErrorCode == sq5::kMsgFileFormat || g_DataErrorCode == 0 ? sq5::kMsgNotStandardFormat
                                                                      : g_DataErrorCode;
  }
  const int format = DatFormatOfKind(kindNumber);
  if (format == 0) return sq5::kMsgNotStandardFormat;
  int model = -1;
  if (format != 410) {
    // The parameter kinds fix their model: 423 gives (423 - 420) * 100 + 1 = 301.
    model = ModelByCode((format - 420) * 100 + 1);
    if (model < 0) return sq5::kMsgStandardParameterUnsupported;
  } else {
    // Vector data suit different models, so the order is the model asked for, then the current one
    // if it has a record, then the first of the table.
    model = options.modelIndex >= 0 ? options.modelIndex
            : GetModelRecord(g_ModelIndex) != nullptr ? g_ModelIndex
                                                      : 0;
  }
  const MachineModelRecord* record = GetModelRecord(model);
  if (record == nullptr) return kMdTypeNotSupported;
  DatModelScope scope(model);

  g_DatState.fileFormat = format;
  // The scan has moved the read position, and the copy needs the text from its start.
  source.Rewind();
  std::string vectorText, parameterText;
  if (!CopyStandardFormatToTemp(source, &vectorText, &parameterText)) return g_DataErrorCode;
  // InterpretStandardFormat chooses its way by this field, so it must hold the format once the
  // copy is done.
  g_DatState.fileFormat = format;

  // Everything is built in here; an error before TakeDocument leaves the caller's document as it
  // was.
  CSUBDoc scratch;
  scratch.OnNewDocument();
  g_DatRead = DatReadContext{};
  g_DatRead.doc = &scratch;
  g_DatRead.model = record;
  g_DatRead.resolutionMm = record->resolution;
  // Thousandths of a millimetre: a resolution of 0.05 gives 50. Coordinates are divided by it, so
  // it is kept at 1 or more.
  g_DatRead.resolution = static_cast<int>(std::lround(record->resolution * 1000.0));
  if (g_DatRead.resolution < 1) g_DatRead.resolution = 1;
  g_DatRead.maxSpeed = record->maxSewSpeed;
  g_DatRead.smallestPitch = g_DatRead.resolution;
  g_DatRead.largestPitch = static_cast<int>(std::lround(record->largestPitch * 1000.0));
  g_DatRead.feedPitch = options.feedPitch > 0 ? options.feedPitch : g_DatRead.largestPitch;
  DatText vector(vectorText), parameter(parameterText);
  int value = reference;
  const int ok = InterpretStandardFormat(vector, parameter, reference, &value);
  // The scratch document ends with this function, so the global must not go on pointing to it.
  g_DatRead.doc = nullptr;
  if (!ok) return g_DataErrorCode != 0 ? g_DataErrorCode : sq5::kMsgNotStandardFormat;
  scratch.header.pitchFeed = g_DatRead.feedPitch;
  // The model's machine type with its names: a document saved from what
  // was read is one of the model table (the check of a document read).
  if (std::strncmp(scratch.header.modelName, record->modelName, sizeof scratch.header.modelName) == 0)
    scratch.header.machineType = record->machineType;
  // A negative value means that no active tension was found, and the header keeps what it has.
  if (value >= 0) {
    scratch.header.activeTensionBase = value;
    if (options.facts != nullptr) options.facts->activeTension = value;
  }
  TakeDocument(scratch, doc);
  return 0;
}

namespace {

// A DAT file larger than this is not read (a pattern of a few hundred
// thousand blocks stays far below it).
constexpr size_t kLargestDatFile = size_t{256} << 20;

}  // namespace

int ReadDatFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options) {
  std::string bytes;
  const int error = sq5::ReadWholeFile(path, &bytes, kLargestDatFile);
  if (error != 0) return FileFailure(doc, path, error, false);
  return ReadDatText(bytes, doc, options);
}

int WriteDatFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options) {
  const int modelIndex = options.modelIndex >= 0 ? options.modelIndex : FindDocumentModel(doc);
  const MachineModelRecord* model = GetModelRecord(modelIndex);
  if (model == nullptr) return kMdTypeNotSupported;
  // A format asked for counts when it is 410 or 421 to 424; with another number the model decides.
  const int format = options.standardFormat == 410 ||
                             (options.standardFormat >= 421 && options.standardFormat <= 424)
                         ? options.standardFormat
                         : DatFormatForModel(model);
  // Vector data without a stitch are refused by the reader: refused here
  // with its message.
  if (format != 421 && format != 422 && !HasStitches(doc)) return sq5::kMsgNoSewingDataRead;
  // These tables have to be built before the text is written, and a failure here leaves the file
  // untouched.
  if (format == 423) {
    if (BuildEasingTable(doc) < 0) return g_DataErrorCode;
  } else if (format == 424) {
    if (BuildSeamTable(doc) < 0) return g_DataErrorCode;
  }
  std::string text;
  const int code = WriteStandardFormat(doc, format, model, &text);
  // Runs before the result is looked at, so the easing data are dropped after a failed write as
  // well.
  ResetEasingData();
  if (code != 0) return code;
  const int error = sq5::ReplaceFile(path, text);
  return error == 0 ? 0 : FileFailure(doc, path, error, true);
}

namespace {

// The pre-scan of a DAT file for the machine-data paths (the format's
// scan): the kind index (0 vector data, 1 to 4 the parameter data of the
// models with code 101 to 401) and the active-tension reference.
int ScanDatFile(const std::string& path, int* kindIndex, int* reference) {
  constexpr size_t kLargestDatFile = size_t{256} << 20;
  std::string bytes;
  if (const int error = sq5::ReadWholeFile(path, &bytes, kLargestDatFile); error != 0)
    return FileErrorMessage(error, false, path);
  DatText text(bytes);
  int kindNumber = 0;
  // The scan may fail without a message of its own; the general one is then returned, so the
  // caller does not take the failure for 0.
  if (!ScanStandardFormat(text, &kindNumber, reference))
    return g_DataErrorCode == 0 || g_DataErrorCode == 144 ? sq5::kMsgNotStandardFormat : g_DataErrorCode;
  const int format = DatFormatOfKind(kindNumber);
  if (format == 0) return sq5::kMsgNotStandardFormat;
  *kindIndex = format == 410 ? 0 : format - 420;
  return 0;
}

}  // namespace

void RegisterDatFormat() {
  // A later call returns at once, so the format is entered a single time.
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterFileFormat({"sewing standard format", ".DAT", ReadDatFile, WriteDatFile, ScanDatFile, true});
}
