/*
 * Carries a pattern document to and from machine data, either plain with a header line or wrapped
 * in a ROM image, and answers with 0 or a message number. A write settles the model, refuses what
 * the model cannot hold, encodes into memory and replaces the file last, so a refused conversion
 * leaves the old file alone. A read loads the file, starts a new document and picks the reader by
 * the machine type found in the data. The steps talk through globals: g_ForcedDataModel holds the
 * model for one conversion, g_DataMachineType the type being read and g_DataErrorCode the reason
 * of a failure.
 */
#include "machinedata/file_formats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "app/editor_globals.h"
#include "app/file_formats.h"
#include "app/message_ids.h"
#include "app/model_conformance.h"
#include "app/pattern_header.h"
#include "machinedata/class0.h"
#include "machinedata/class1.h"
#include "machinedata/command_rules.h"
#include "machinedata/conversion_state.h"
#include "machinedata/data_header.h"
#include "machinedata/element_plan.h"
#include "machinedata/hex_image.h"
#include "platform/clock.h"
#include "platform/file_lock.h"
#include "view/edit_rules.h"

namespace {

// A name that fills its whole array has no closing zero, so the length is bounded by the capacity.
// Trailing blanks go because the model lookups compare for exact equality.
std::string Trimmed(const char* text, size_t capacity) {
  std::string s(text, strnlen(text, capacity));
  while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
  return s;
}

// Interprets data with a model for the duration of one conversion.
class ForcedModel {
 public:
  // The destructor puts the former index back, so every early return of a conversion restores it,
  // and a conversion started inside another gives the outer one its model back.
  explicit ForcedModel(int index) : saved_(g_ForcedDataModel) { g_ForcedDataModel = index; }
  ~ForcedModel() { g_ForcedDataModel = saved_; }
  // A copy would restore the saved index a second time, at the end of its own life.
  ForcedModel(const ForcedModel&) = delete;
  ForcedModel& operator=(const ForcedModel&) = delete;

 private:
  int saved_;
};

// A code left in g_DataErrorCode wins over the fallback, which serves only when the global is 0.
// Callers therefore set the global before the step they report on; otherwise the reason of an
// earlier conversion would be returned.
int Failure(int fallback) { return g_DataErrorCode != 0 ? g_DataErrorCode : fallback; }

// The first stamp fills the empty creation date; from then on the creation date stays and the
// update date is overwritten.
void StampManagementDate(PatternHeader& h) {
  const std::tm local = sq5::LocalTime(std::time(nullptr));
  char* target = h.createdDate[0] == 0 ? h.createdDate : h.updatedDate;
  // After a result of 0 the contents of the buffer are undefined, so the text is made empty.
  if (std::strftime(target, sizeof h.createdDate, "%Y/%m/%d %H:%M:%S", &local) == 0) target[0] = 0;
}

}  // namespace

void RegisterMachineDataFormats() {
  // The initializer of a local static runs once, which is what makes later calls do nothing.
  static const bool registered = [] {
    RegisterFileFormat({"machine data", ".M3", ReadMachineDataFile, WriteMachineDataFile, nullptr, true});
    RegisterFileFormat({"ROM image", ".HEX .QJ", ReadRomImageFile, WriteRomImageFile, nullptr, true});
    return true;
  }();
  (void)registered;
}


// The whole file in one block (a regular file only, never a FIFO or device).
bool ReadWholeFile(const std::string& path, std::string* bytes, int* error) {
  // The size limit is handed to the read itself, so an oversized file is refused there and not
  // after loading.
  const int rc = sq5::ReadWholeFile(path, bytes, kMaxMachineDataSize);
  if (error != nullptr) *error = rc;
  return rc == 0;
}

// Through the one write path of the system (sq5::ReplaceFile): beside the
// target, flushed to the disk, renamed over it, the file's mode kept.
bool WriteWholeFile(const std::string& path, std::string_view bytes, int* error) {
  const int rc = sq5::ReplaceFile(path, bytes);
  if (error != nullptr) *error = rc;
  return rc == 0;
}

// The comparison is exact, and the first row in table order wins when a name occurs more than
// once.
int FindModelByName(const std::string& name) {
  for (int i = 0; i < g_ModelCount; ++i)
    if (name == g_ModelTable[i].modelName) return i;
  return -1;
}

// Series and model together are tried over the whole table first, so a model name shared by two
// series finds its own row. Only when no row has the pair does the model name alone decide,
// whatever the series.
int FindDocumentModel(const CVRD42KDoc& doc) {
  const std::string series = Trimmed(doc.header.seriesName, sizeof doc.header.seriesName);
  const std::string model = Trimmed(doc.header.modelName, sizeof doc.header.modelName);
  for (int i = 0; i < g_ModelCount; ++i)
    if (model == g_ModelTable[i].modelName && series == g_ModelTable[i].seriesName) return i;
  return FindModelByName(model);
}

// --- machine data ------------------------------------------------------------------------

namespace {

// One element that is not a feed and has at least two needle points is enough; a document of feeds
// and single points counts as having no sewing.
bool HasSewing(const CVRD42KDoc& doc) {
  for (const CSewing* s : doc.sewingList)
    if (s->kind != kSewFeed && s->needleCount >= 2) return true;
  return false;
}

// Tells the caller once when the data hold more stitches than the document.
void NoteAddedStitches(int added, const FileFormatOptions& options) {
  if (options.notices == nullptr || added <= 0) return;
  // The text with the number of stitches added (no number: the text as
  // the bundle has it).
  std::string text = GetMessageText(sq5::kMsgStitchesAdded);
  // Only the first %d is replaced.
  if (const size_t at = text.find("%d"); at != std::string::npos)
    text.replace(at, 2, std::to_string(added));
  options.notices->push_back(FileNotice{sq5::kMsgStitchesAdded, text});
}

}  // namespace

// Feeds are left out, since they add no stitches. With the limit 126 a later step of 300 units
// needs three parts and so adds two stitches. The sum is made in 64 bits and capped after each
// element, so the final cast to int loses nothing.
int CountAddedStitches(const CVRD42KDoc& doc, int machineType) {
  const int limit = machineType == 2 || machineType == 3 ? 126 : StitchStepLimit(machineType);
  int64_t added = 0;
  for (const CSewing* s : doc.sewingList)
    if (s->kind != kSewFeed) added = std::min<int64_t>(added + CountAddedStitchesOf(*s, limit), INT32_MAX);
  return static_cast<int>(added);
}

namespace {

// The kinds of sewing by number, for a refusal's text.
const char* SewingKindName(int kind) {
  // The position in the table is the kind's number, so the order must follow the kSew values and
  // the bound 12 below must follow the table's length.
  static const char* const kNames[] = {"no sewing", "feed", "point sewing", "normal sewing", "zigzag",
                                       "satin", "area tatami", "radial tatami", "back-tack", "tack",
                                       "staggered sewing", "horizontal zigzag"};
  return kind >= 0 && kind < 12 ? kNames[kind] : "an unknown kind of sewing";
}

// An element the machine data have no record for (a tack element, normal
// sewing on no shape of a kind the data carry) refuses the conversion
// before anything is written, naming the element: 0 or the message.
int RefuseElementsWithoutRecord(CVRD42KDoc& doc, int type, int maxSpeed) {
  int number = 0;
  for (const CSewing* e : doc.sewingList) {
    // Counted before the empty elements are skipped, so the number in the message is the element's
    // place in the list, starting at 1.
    ++number;
    if (e->steps.empty()) continue;  // nothing to write of it
    ElementOutput output;
    // Only the yes or no is used here; the filled output is dropped.
    if (GetElementOutputKind(*e, type, maxSpeed, &output)) continue;
    std::string why = std::string("sewing element ") + std::to_string(number) + " (" + SewingKindName(e->kind);
    if (e->kind == kSewNormal) why += e->sourceShape == nullptr ? " on no shape" : " on a shape of a kind machine data do not carry";
    why += ") has no record in machine data of type " + std::to_string(type);
    RecordWriteRefusal(doc, why);
    return sq5::kMsgKindNotWritable;
  }
  return 0;
}

// "sewing element 3 (normal sewing)": an element by its number and kind.
std::string ElementName(int number, const CSewing& e) {
  return "sewing element " + std::to_string(number) + " (" + SewingKindName(e.kind) + ")";
}

std::string BoxText(const CSewing& e) {
  return "(" + std::to_string(e.minPoint.x) + ", " + std::to_string(e.minPoint.y) + ") to (" +
         std::to_string(e.maxPoint.x) + ", " + std::to_string(e.maxPoint.y) + ")";
}

// ConvertToMachineData's work: the data made into `out`.
int ConvertToMachineDataSink(CVRD42KDoc& doc, int modelIndex, bool rom, RecordSink* out,
                             int* addedStitches) {
  const MachineModelRecord* model = GetModelRecord(modelIndex);
  if (model == nullptr) return kMdTypeNotSupported;
  const int type = model->machineType;
  const bool romType = type == 11 || type == 16;
  const bool class0 = type == 2 || type == 3;
  const bool class1 = type >= 9 && type <= 16 && type != 13;
  // The caller's wish and the model must agree: a type 11 model is refused when rom is false, a
  // type 12 model when rom is true. Types in neither class, such as 13, are refused too.
  if (rom != romType || (!class0 && !class1)) return kMdTypeNotSupported;
  // Data without a sewing element are refused by every reader.
  if (!HasSewing(doc)) return kMdNoSewingData;
  // The checks up to here come before the commands are prepared, so a refusal needs nothing
  // restored.
  if (const int refused = RefuseElementsWithoutRecord(doc, type, model->maxSewSpeed)) return refused;
  ForcedModel forced(modelIndex);
  // Cleared so that a code found after a failed step below comes from this conversion.
  g_DataErrorCode = 0;
  SavedCommands saved;
  if (!PrepareCommandsForOutput(doc, type, 1, &saved)) return Failure(kMdMemory);
  AlignFirstCommandToMachineType(doc, type);
  const int ok = class0 ? WriteMachineDataClass0(*out, doc, type, &saved)
                        : WriteMachineDataClass1(*out, doc, type, &saved, addedStitches);
  // Runs before the result is looked at: a failed write must give the document its commands back
  // just as a good one does.
  RestoreCommandsAfterOutput(doc, &saved);
  if (!ok) return Failure(kMdFileFormat);
  // The class 1 writer received the pointer and counted as it wrote; class 0 is counted here from
  // the document, after the commands are restored.
  if (class0 && addedStitches != nullptr) *addedStitches = CountAddedStitches(doc, type);
  return 0;
}

}  // namespace

int ConvertToMachineData(CVRD42KDoc& doc, int modelIndex, bool rom, std::string* bytes,
                         int* addedStitches) {
  // The caller's string is assigned only on success; after a refusal it keeps what it held.
  RecordSink out;
  const int code = ConvertToMachineDataSink(doc, modelIndex, rom, &out, addedStitches);
  if (code == 0) *bytes = out.Take();
  return code;
}

// The machine type comes from the header line, or from the caller for ROM data, and must match the
// model asked for, if one was. The type then decides which of the three readers fills doc.
int ConvertFromMachineData(const std::string& bytes, bool rom, int romType,
                           const FileFormatOptions& options, CVRD42KDoc& doc) {
  ForcedModel forced(options.modelIndex);
  g_DataErrorCode = kMdFileFormat;
  g_HeaderKindByte = 10;
  RecordSource in(bytes);
  // The header line is read into a copy, not into doc.header; the readers reach that copy through
  // g_ReadManagementTexts.
  PatternHeader management = doc.header;
  if (rom) {
    g_DataMachineType = romType;
  } else if (!ReadDataHeader(in, management)) {
    return Failure(kMdFileFormat);
  }
  const int type = g_DataMachineType;
  if (options.modelIndex >= 0 && GetModelRecord(options.modelIndex) != nullptr &&
      GetModelRecord(options.modelIndex)->machineType != type)
    return kMdTypeNotSupported;
  const MachineModelRecord* model = DataTypeModel();
  if (model == nullptr) return kMdTypeNotSupported;
  // A feed pitch of 0 or less in the options means the model's largest pitch. Scaled by 1000, a
  // pitch of 12.7 becomes 12700; it is rounded because the floating-point product may fall just
  // below the whole number.
  doc.header.pitchFeed = options.feedPitch > 0
                             ? options.feedPitch
                             : static_cast<int32_t>(std::lround(model->largestPitch * 1000.0));
  // Set again because reading the header may have changed it.
  g_DataErrorCode = kMdFileFormat;
  // Types 11 and 16 are absent here, unlike in the writer: they exist only as ROM data, which the
  // rom flag sends to its own reader.
  const bool class1 = type >= 9 && type <= 15 && type != 11 && type != 13;
  if (!rom && type != 2 && type != 3 && !class1) return kMdTypeNotSupported;
  g_ReadManagementTexts = rom ? nullptr : &management;
  const int ok = rom ? ReadMachineDataClass1Ext(in, doc)
                 : class1 ? ReadMachineDataClass1(in, doc)
                          : ReadMachineDataClass0(in, doc);
  // The pointer leads to a local of this call, so it must be cleared before any return that
  // follows.
  g_ReadManagementTexts = nullptr;
  if (!ok) return Failure(kMdFileFormat);
  // The kind byte of the header line (or the ROM directory) is the pattern's.
  doc.header.machineDataCode = g_HeaderKindByte;
  if (g_UpdateEditorOnRead) g_PatternKindByte = g_HeaderKindByte;
  return 0;
}

namespace {

// An explicit index wins over the names in the header. The result can be -1, so callers test the
// model record they look up for null.
int OutputModel(CVRD42KDoc& doc, const FileFormatOptions& options) {
  return options.modelIndex >= 0 ? options.modelIndex : FindDocumentModel(doc);
}

}  // namespace

int CheckOutputRanges(CVRD42KDoc& doc, int modelIndex) {
  // The number returned counts from 1, with 0 for no such element, while FindIndex counts from 0;
  // hence the number less 1.
  if (const int number = ElementBeyondSewingRange(doc); number != 0) {
    const CSewing& e = *doc.sewingList.GetAt(doc.sewingList.FindIndex(number - 1));
    RecordWriteRefusal(doc, ElementName(number, e) + ": its box " + BoxText(e) +
                                " reaches beyond the sewing range of -1048575 to 1048575");
    return sq5::kMsgBeyondSewingArea;
  }
  const MachineModelRecord* model = GetModelRecord(modelIndex);
  // Without a model there is no machine range to compare with, and only the sewing range has been
  // checked.
  if (model == nullptr) return 0;
  int low = 0, high = 0;
  if (const int number = sq5::ElementBeyondCoordinateRange(doc, model->machineType, &low, &high); number != 0) {
    const CSewing& e = *doc.sewingList.GetAt(doc.sewingList.FindIndex(number - 1));
    RecordWriteRefusal(doc, ElementName(number, e) + ": its box " + BoxText(e) + " leaves the range " +
                                std::to_string(low) + " to " + std::to_string(high) + " of machine type " +
                                std::to_string(model->machineType) + " (" + model->modelName + ")");
    return sq5::kMsgCoordinatesBeyondMachine;
  }
  return 0;
}

int WriteCheckedFile(const FileFormat& format, const std::string& path, CVRD42KDoc& doc,
                     const FileFormatOptions& options) {
  if (format.conformed)
    if (const int refused = CheckOutputRanges(doc, OutputModel(doc, options))) return refused;
  return format.write(path, doc, options);
}

int ReadMachineDataFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options) {
  std::string bytes;
  if (int error = 0; !ReadWholeFile(path, &bytes, &error)) return FileFailure(doc, path, error, false);
  // Reached only once the file is in memory, so an unreadable file leaves the open pattern as it
  // was. A refusal by the conversion comes after the old pattern is gone.
  doc.OnNewDocument();
  return ConvertFromMachineData(bytes, false, 0, options, doc);
}

int WriteMachineDataFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options) {
  // Stamped before the conversion, so that the data are made from a header that already has the
  // new date.
  StampManagementDate(doc.header);
  const int modelIndex = OutputModel(doc, options);
  // The stitches the data add, counted by the writer for the notice.
  int added = 0;
  // The data written to the file from the writer's buffer, without a copy.
  RecordSink bytes;
  const int code = ConvertToMachineDataSink(doc, modelIndex, false, &bytes,
                                            options.notices != nullptr ? &added : nullptr);
  if (code != 0) return code;
  int error = 0;
  if (!WriteWholeFile(path, bytes.view(), &error)) return FileFailure(doc, path, error, true);
  // Told only after the file is in place, since the notice speaks of data that were written.
  NoteAddedStitches(added, options);
  return 0;
}

int ReadRomImageFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options) {
  std::string text, data;
  if (int error = 0; !ReadWholeFile(path, &text, &error)) return FileFailure(doc, path, error, false);
  g_DataErrorCode = 0;
  // Decoded before the document is started anew, so a faulty image or a missing pattern leaves the
  // old one alone. Slot 0 takes the first pattern in the directory. The call also sets
  // g_DataMachineType, which is passed on below as the ROM type.
  if (!ReadHexImage(text, options.slot, &data)) return Failure(kMdFileFaulty);
  doc.OnNewDocument();
  return ConvertFromMachineData(data, true, g_DataMachineType, options, doc);
}

int WriteRomImageFile(const std::string& path, CVRD42KDoc& doc, const FileFormatOptions& options) {
  const int modelIndex = OutputModel(doc, options);
  // Each ROM kind has its own extension: ".HEX" the images of type 11,
  // ".QJ" those of type 16. Reading takes the type from the image itself.
  const std::string ext = UpperExtension(path);
  const MachineModelRecord* model = GetModelRecord(modelIndex);
  // A missing model passes this test and is refused by ConvertToMachineData; an extension other
  // than these two is not held against the type.
  if (model != nullptr && ((ext == ".HEX" && model->machineType != 11) ||
                           (ext == ".QJ" && model->machineType != 16)))
    return kMdTypeNotSupported;
  std::string data, hex;
  int added = 0;
  const int code = ConvertToMachineData(doc, modelIndex, true, &data,
                                        options.notices != nullptr ? &added : nullptr);
  if (code != 0) return code;
  g_DataErrorCode = 0;
  // The record cannot be null here, because the conversion has already refused a missing model.
  // Without a slot the pattern gets number 1.
  if (!WriteHexImage(data, GetModelRecord(modelIndex)->machineType,
                     options.slot > 0 ? options.slot : 1, &hex))
    return Failure(kMdFileTooLarge);
  int error = 0;
  if (!WriteWholeFile(path, hex, &error)) return FileFailure(doc, path, error, true);
  NoteAddedStitches(added, options);
  return 0;
}
