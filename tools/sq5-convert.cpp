// sq5-convert [--model NAME] [--slot N] INPUT OUTPUT: reads any file the
// system opens and writes any file it writes, each chosen by its extension,
// through the same read and write functions the editor uses. Exit 0 on
// success, 1 when the input or the conversion is refused (the message on
// standard error), 2 on bad arguments.
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <string>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/master_table_reader.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "exchange/exchange_formats.h"
#include "machinedata/file_formats.h"
#include "platform/memory_reuse.h"
#include "tools/tool_messages.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: sq5-convert [--model NAME] [--slot N] INPUT OUTPUT\n"
               "formats:");
  for (const FileFormat& format : FileFormats())
    std::fprintf(stderr, " %s (%s%s%s)", format.name, format.extensions,
                 format.read != nullptr ? ", read" : "", format.write != nullptr ? ", write" : "");
  std::fprintf(stderr, "\n");
  return 2;
}

// "<message>: <reason>", the message's closing full stop left out before
// the colon.
std::string WithReason(std::string message, const std::string& reason) {
  if (reason.empty()) return message;
  for (const char* stop : {".", "\xE3\x80\x82"})  // "." and the ideographic full stop
    if (message.size() >= std::strlen(stop) &&
        message.compare(message.size() - std::strlen(stop), std::string::npos, stop) == 0) {
      message.resize(message.size() - std::strlen(stop));
      break;
    }
  return message + ": " + reason;
}

// A notice's own text (in the bundle's code page, its numbers filled in),
// else its message.
std::string NoticeText(const FileNotice& notice) {
  if (notice.text.empty()) return sq5tools::ToolMessageText(notice.message);
  return sq5tools::BundleTextToUtf8(notice.text);
}

bool ParseNumber(const char* text, int* value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || v < 1 || v > 9999) return false;
  *value = static_cast<int>(v);
  return true;
}

// A pattern read from another format gets what the editor's import and
// save give its header: the model's values and the sewing conditions
// (pitches, edit area, grid, feed speed, reference values) where the file
// left them unset, so the document opens as the editor would have saved
// it.
void FillImportedHeader(CVRD42KDoc& doc, int modelIndex) {
  int model = modelIndex >= 0 ? modelIndex : FindDocumentModel(doc);
  if (GetModelRecord(model) == nullptr) model = g_ModelIndex;
  if (GetModelRecord(model) == nullptr) return;
  PatternHeader& h = doc.header;
  LoadSewingConditionSettings(model, h.clampReverse);
  const PatternSettings& s = g_PatternSettings;
  if (FindDocumentModel(doc) != model) {
    std::snprintf(h.seriesName, sizeof h.seriesName, "%s", s.seriesName);
    std::snprintf(h.modelName, sizeof h.modelName, "%s", s.modelName);
    h.machineType = s.machineType;
  }
  auto fill = [](int32_t& field, int32_t value) {
    if (field == 0) field = value;
  };
  if (h.editArea[0] == 0 && h.editArea[1] == 0 && h.editArea[2] == 0 && h.editArea[3] == 0)
    std::memcpy(h.editArea, s.editArea, sizeof h.editArea);
  for (auto [field, value] : std::initializer_list<std::pair<int32_t*, int32_t>>{
           {&h.resolution, s.resolution},       {&h.sewingAreaX, s.sewingAreaX},
           {&h.sewingAreaY, s.sewingAreaY},     {&h.minSewPitch, s.minSewPitch},
           {&h.maxSewPitch, s.maxSewPitch},     {&h.minFeedPitch, s.minFeedPitch},
           {&h.maxFeedPitch, s.maxFeedPitch},   {&h.maxSewSpeed, s.maxSewSpeed},
           {&h.pitchNormal, s.pitchNormal},     {&h.pitchFeed, s.pitchFeed},
           {&h.pitchZigzag, s.pitchZigzag},     {&h.widthZigzag, s.widthZigzag},
           {&h.pitchSatin, s.pitchSatin},       {&h.pitchTatami, s.pitchTatami},
           {&h.pitchStaggered, s.pitchStaggered}, {&h.widthStaggered, s.widthStaggered},
           {&h.cornerRadius, s.cornerRadius},   {&h.pitchHorizontalZigzag, s.pitchHorizontalZigzag},
           {&h.offsetDistance, s.offsetDistance}, {&h.offsetValue2, s.offsetValue2},
           {&h.gridPitch, s.gridPitch},         {&h.activeTensionBase, s.activeTensionBase}})
    fill(*field, value);
  if (h.feedSpeedDefault == 0) h.feedSpeedDefault = s.feedSpeedDefault;
}

// Whether the program frees the pattern before it exits. A large import
// is hundreds of thousands of small blocks, and freeing them one by one
// costs as much as writing them; the system takes the whole heap back at
// once. A debug or sanitized build frees it, so that the leak checks of the
// tests still see everything the document owns.
#if defined(__SANITIZE_ADDRESS__)
#define SQ5_CONVERT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SQ5_CONVERT_SANITIZED 1
#endif
#endif
#if defined(NDEBUG) && !defined(SQ5_CONVERT_SANITIZED)
constexpr bool kFreeDocumentAtExit = false;
#else
constexpr bool kFreeDocumentAtExit = true;
#endif

// The exit status, with the document left to the system where
// kFreeDocumentAtExit allows.
int Leave(std::unique_ptr<CSUBDoc>& document, int status) {
  if (!kFreeDocumentAtExit) static_cast<void>(document.release());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // The allocator as the editor sets it.
  sq5::KeepFreedMemoryForReuse();
  RegisterMachineDataFormats();
  RegisterExchangeFormats();
  const char* modelName = nullptr;
  int slot = 0;
  const char* paths[2] = {nullptr, nullptr};
  int pathCount = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--model") == 0 && i + 1 < argc) {
      modelName = argv[++i];
    } else if (std::strcmp(argv[i], "--slot") == 0 && i + 1 < argc) {
      if (!ParseNumber(argv[++i], &slot)) return Usage();
    } else if (argv[i][0] != '-' && pathCount < 2) {
      paths[pathCount++] = argv[i];
    } else {
      return Usage();
    }
  }
  if (pathCount != 2) return Usage();
  const FileFormat* input = FindFileFormat(paths[0]);
  const FileFormat* output = FindFileFormat(paths[1]);
  if (input == nullptr || input->read == nullptr || output == nullptr || output->write == nullptr)
    return Usage();
  // The heap in large pages, as large as the input's pattern may need: the
  // pattern is built once into fresh memory, and large pages spare most of
  // the first touches' faults. A pattern document's pattern takes less than
  // twice its bytes, so for a small one the 2 MB steps in which large pages
  // become resident would be a large part of its memory: a document below
  // kLargePagesFromDocumentBytes uses ordinary pages. Other inputs (a plot's
  // text grows some 40 times) use large pages at any size.
  std::error_code sizeError;
  const auto inputBytes = std::filesystem::file_size(paths[0], sizeError);
  constexpr unsigned long long kLargePagesFromDocumentBytes = 16ull << 20;
  if (input->read != PatternDocumentFormat().read || (!sizeError && inputBytes >= kLargePagesFromDocumentBytes))
    sq5::GrowHeapInLargePages(sq5::LargePageHeapMegabytesFor(sizeError ? 0 : inputBytes));

  // The messages of the bundle beside the program; what the model table's
  // reader would show in a box goes to standard error.
  sq5tools::LoadToolMessages("sq5-convert");
  if (LoadModelMaster() != 0) return 1;
  RegisterElementClasses();

  FileFormatOptions options;
  options.slot = slot;
  if (modelName != nullptr) {
    options.modelIndex = FindModelByName(modelName);
    if (options.modelIndex < 0) {
      std::fprintf(stderr, "sq5-convert: no machine model %s in %s\n", modelName,
                   kModelMasterFileName);
      return 2;
    }
  }
  auto document = std::make_unique<CSUBDoc>();
  CSUBDoc& doc = *document;
  doc.OnNewDocument();
  // What a successful read or write still has to say goes to standard
  // error; the exit status stays 0. A pattern document goes through the
  // editor's check of a document read: a file whose model the model table
  // does not have (a file of another kind named as a document among them)
  // is refused as the editor refuses it.
  std::vector<FileNotice> notices;
  options.notices = &notices;
  int code = input->read(paths[0], doc, options);
  std::string reason = code != 0 ? doc.LastFailure() : std::string();
  // A pattern document is taken only as the editor's open takes it, with
  // its own model in the table, whatever the output and the --model.
  if (code == 0 && input->read == PatternDocumentFormat().read) code = AcceptDocumentModel(doc);
  if (code == 0) {
    if (output->write == PatternDocumentFormat().write && input->read != PatternDocumentFormat().read)
      FillImportedHeader(doc, options.modelIndex);
    // The range checks the editor runs before its machine-data output
    // come first, as there.
    code = WriteCheckedFile(*output, paths[1], doc, options);
    if (code != 0) reason = doc.LastFailure();
  }
  for (const FileNotice& notice : notices)
    std::fprintf(stderr, "sq5-convert: %s\n", NoticeText(notice).c_str());
  if (code != 0) {
    std::fprintf(stderr, "sq5-convert: %s\n", WithReason(sq5tools::ToolMessageText(code), reason).c_str());
    return Leave(document, 1);
  }
  return Leave(document, 0);
}
