/*
 * Installs a host that prints what the editor code would show in a box, then loads the language
 * library and message tables that give those messages their text. The host goes in first, so a
 * failed load still leaves a working printer. Both text functions test one shared flag, set only
 * when library and tables have loaded. Until then text passes through unconverted and codes come
 * out as numbers.
 */
#include "tools/tool_messages.h"

#include <cstdio>
#include <string_view>

#include "app/master_table_reader.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/user_host.h"
#include "platform/code_page.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/resource_bundle.h"
#include "platform/resource_text.h"

namespace sq5tools {

namespace {

bool g_loaded = false;

// What the editor's code shows in a box, on standard error: the text
// (message k's own, or one the code put together from several), or
// "message k" with whatever the code added to a text no bundle gave.
class PrintingHost final : public sq5::UserHost {
 public:
  explicit PrintingHost(std::string program) : program_(std::move(program)) {}
  int Message(int k, const std::string& text, std::string_view) override {
    Print(k, text);
    return sq5::kIdOk;
  }
  // Nobody is there to answer, so the question is printed and taken as accepted.
  int Confirm(int k, const std::string& text, int, std::string_view) override {
    Print(k, text);
    return sq5::kIdOk;
  }
  int RunDialog(int) override { return 2; }

 private:
  void Print(int k, const std::string& text) {
    std::string line = BundleTextToUtf8(text);
    const bool ownText = k != sq5::kMsgOwnText && GetMessageText(k)[0] != 0;
    // With no table text for k the line is rebuilt from the number: k 57 with text "  A.SQD" gives
    // "message 57: A.SQD", and blank text gives just "message 57".
    if (!ownText && k != sq5::kMsgOwnText) {
      const size_t first = line.find_first_not_of(' ');
      const std::string rest = first == std::string::npos ? std::string() : line.substr(first);
      line = "message " + std::to_string(k) + (rest.empty() ? "" : ": " + rest);
    }
    std::fprintf(stderr, "%s: %s\n", program_.c_str(), line.c_str());
  }
  std::string program_;
};

}  // namespace

bool LoadToolMessages(const std::string& program) {
  // Static because the host and the handler below are used after this function returns. It is
  // built on the first call, so a later call with another program name still prints the first one.
  static PrintingHost host(program);
  sq5::SetUserHost(&host);
  // Boxes shown without the host (the start-up code) go there too.
  sq5::SetMessageBoxHandler([](void*, const std::string& text, const std::string&, int) {
    host.Message(sq5::kMsgOwnText, text, {});
    return static_cast<int>(sq5::kIdOk);
  });
  const std::string folder = sq5::ModelMasterFolder();
  const sq5::ProfileFile settings(folder + "/SQ-5v5.INI");
  const sq5::LanguageChoice choice = sq5::ChooseLanguage(
      settings.GetString("LANG", "LANG_SEL", "0"), sq5::SystemPrimaryLanguage());
  std::string error;
  sq5::LanguageLibrary& library = sq5::ActiveLanguageLibrary();
  if (!library.Load(folder + "/" + sq5::LanguageBundleFileName(choice.language), &error)) return false;
  sq5::SetCurrentUiCodePage(library.codePage());
  g_loaded = LoadMessageTables() == 0;
  return g_loaded;
}

std::string BundleTextToUtf8(const std::string& text) {
  std::string utf8;
  if (!g_loaded || !sq5::UiCodePageToUtf8(sq5::ActiveLanguageLibrary().codePage(), text, &utf8)) return text;
  return utf8;
}

std::string ToolMessageText(int code) {
  const char* text = g_loaded ? GetMessageText(code) : "";
  if (text == nullptr || text[0] == 0) return "message " + std::to_string(code);
  return BundleTextToUtf8(text);
}

}  // namespace sq5tools
