// Language bundles: data-only resource files ("SQ-5_JPN.rcc",
// "SQ-5_ENG.rcc", "SQ-5_CHI.rcc") that lie beside the program and carry
// every user-visible text under the same ids in each language. Nothing in a
// bundle is executed; it is read as data, by its full path only.
//
// Inside a bundle:
//   bundle.txt        "key<TAB>value" lines: language (JPN, ENG, CHI) and
//                     codepage (932 or 936), the program's multibyte code
//                     page while the bundle is in use
//   <kind>/<name>.txt text tables; every file of one kind folder adds to
//                     one table of that kind: "strings" (the string
//                     resources), and later "menus", "dialogs" and so on
//
// A text table file is UTF-8: one "id<TAB>text" line per text, '#' lines
// and blank lines ignored; in the text "\n", "\t", "\r" and "\\" stand for
// a line break, a tab, a carriage return and a backslash.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resource_qres.h"

namespace sq5 {

// Ids of a text table run from 0 to 65535 (a 16-bit resource id).
inline constexpr int kMaxResourceId = 65535;

// Parses one text table file into id -> UTF-8 text. False with the line
// number and reason on a malformed line, an id out of range, an unknown
// escape, invalid UTF-8 or an id given twice (also against entries already
// in `table`).
bool ParseTextTable(std::string_view source, std::map<int, std::string>* table,
                    std::string* error);

// "SQ-5_JPN.rcc", "SQ-5_ENG.rcc", "SQ-5_CHI.rcc" for languages 1, 2, 3;
// empty for any other.
std::string LanguageBundleFileName(int language);

class LanguageLibrary {
 public:
  // Loads a bundle by its absolute path (a relative path or a bare name is
  // refused: a bundle is never looked up along a search path). Every text
  // is converted to the bundle's code page here; a text that has no form
  // in it makes the load fail. False with a reason; the library is then
  // empty.
  bool Load(const std::string& fullPath, std::string* error);
  void Unload();
  bool IsLoaded() const { return loaded_; }
  const std::string& path() const { return path_; }
  const std::string& language() const { return language_; }
  int codePage() const { return codePage_; }

  // A string resource in the bundle's code page; false (and an empty text)
  // when the id is missing.
  bool LoadString(int id, std::string* text) const;

  // A text of any table kind, in the code page or in UTF-8; null when the
  // kind or the id is missing.
  const std::string* Text(std::string_view kind, int id) const;
  const std::string* TextUtf8(std::string_view kind, int id) const;

  // The kinds present and the ids of one kind, ascending.
  std::vector<std::string> Kinds() const;
  std::vector<int> Ids(std::string_view kind) const;

  // Raw contents of any file of the bundle (for images and layouts).
  std::optional<std::string_view> File(std::string_view path) const;

 private:
  struct Entry {
    std::string utf8;
    std::string multibyte;
  };
  using Table = std::map<int, Entry>;
  const Entry* Find(std::string_view kind, int id) const;
  bool ReadHeader(std::string* error);
  bool ReadTables(std::string* error);

  QresArchive archive_;
  std::map<std::string, Table, std::less<>> tables_;
  std::string path_;
  std::string language_;
  int codePage_ = 0;
  bool loaded_ = false;
};

}  // namespace sq5
