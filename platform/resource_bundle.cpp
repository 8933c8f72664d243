/*
 * Turns a language bundle into lookup tables of user-interface texts. Load empties the library,
 * opens the archive, takes the code page from bundle.txt and then parses the .txt files of each
 * top-level folder into one table per kind; the header has to come first because the tables are
 * converted with its code page. Each parsing step reports failure by false and a message, to which
 * the callers add the line, the file and finally the bundle path. Lookups of texts go through
 * Find, and the pointers that Text and TextUtf8 return last until the next Load or Unload.
 */
#include "platform/resource_bundle.h"

#include <cstdlib>

#include "platform/resource_text.h"

namespace sq5 {
namespace {

// Decodes each sequence to its code point, since the byte pattern alone does not reveal every
// overlong form or surrogate. E0 80 AF, for example, has a proper lead and proper continuation
// bytes but decodes to 0x2F, below 0x800, and is refused.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      // Stray continuation bytes end up here, as do C0 and C1, which could only begin an overlong
      // form, and F5 and above.
      return false;
    }
    // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of the
    // text fails before s[i + k] is read.
    if (i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// On failure `out` keeps the part decoded so far and `why` gets the reason without a position;
// ParseTextTable puts the line number in front.
bool Unescape(std::string_view in, std::string* out, std::string* why) {
  out->clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out->push_back(in[i]);
      continue;
    }
    if (i + 1 >= in.size()) {
      *why = "backslash at the end of the text";
      return false;
    }
    // The increment steps onto the escaped character, and the loop's own step then passes over it.
    switch (in[++i]) {
      case 'n': out->push_back('\n'); break;
      case 't': out->push_back('\t'); break;
      case 'r': out->push_back('\r'); break;
      case '\\': out->push_back('\\'); break;
      default:
        *why = std::string("unknown escape \\") + in[i];
        return false;
    }
  }
  return true;
}

bool ParseId(std::string_view text, int* id) {
  // Five digits give at most 99999, so `value` cannot overflow before the range check. Leading
  // zeros count as digits: "00042" is 42, "000042" is refused.
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > kMaxResourceId) return false;
  *id = value;
  return true;
}

// Splits "key<TAB>value" lines of the bundle description.
std::map<std::string, std::string> ReadKeyValues(std::string_view text) {
  std::map<std::string, std::string> values;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t tab = line.find('\t');
    // Unlike in a text table, a line without a tab is passed over silently here, and a repeated
    // key replaces the earlier value.
    if (line.empty() || line[0] == '#' || tab == std::string_view::npos) {
      continue;
    }
    values[std::string(line.substr(0, tab))] = std::string(line.substr(tab + 1));
  }
  return values;
}

}  // namespace

// Entries added before a malformed line stay in `table`, so the caller has to discard it after a
// failure.
bool ParseTextTable(std::string_view source, std::map<int, std::string>* table,
                    std::string* error) {
  // A byte order mark left in place would become part of the first line and spoil its id or its
  // '#'.
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  if (!IsValidUtf8(source)) {
    *error = "not valid UTF-8";
    return false;
  }
  size_t pos = 0;
  int lineNumber = 0;
  std::string text;
  while (pos < source.size()) {
    size_t end = source.find('\n', pos);
    if (end == std::string_view::npos) end = source.size();
    std::string_view line = source.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // Done before the blank-line test, so that a lone "\r" counts as blank and no carriage return
    // gets into a text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const auto where = [lineNumber] { return "line " + std::to_string(lineNumber) + ": "; };
    // Only the first tab separates; further tabs belong to the text, which may also be empty.
    const size_t tab = line.find('\t');
    int id = 0;
    if (tab == std::string_view::npos || !ParseId(line.substr(0, tab), &id)) {
      *error = where() + "expected an id from 0 to 65535, a tab and the text";
      return false;
    }
    std::string why;
    if (!Unescape(line.substr(tab + 1), &text, &why)) {
      *error = where() + why;
      return false;
    }
    // ReadTables passes the same table for all files of a folder, so this also catches an id
    // repeated in another file.
    if (!table->emplace(id, text).second) {
      *error = where() + "id " + std::to_string(id) + " given twice";
      return false;
    }
  }
  return true;
}

std::string LanguageBundleFileName(int language) {
  switch (language) {
    case 1: return "SQ-5_JPN.rcc";
    case 2: return "SQ-5_ENG.rcc";
    case 3: return "SQ-5_CHI.rcc";
    default: return "";
  }
}

bool LanguageLibrary::Load(const std::string& fullPath, std::string* error) {
  Unload();
  if (fullPath.empty() || fullPath[0] != '/') {
    *error = "a language bundle is loaded by its full path only: " + fullPath;
    return false;
  }
  if (!archive_.OpenFile(fullPath, error) || !ReadHeader(error) ||
      !ReadTables(error)) {
    *error = fullPath + ": " + *error;
    // Drops the archive and any tables already filled, so a failed load leaves nothing half-read
    // to look up.
    Unload();
    return false;
  }
  path_ = fullPath;
  loaded_ = true;
  return true;
}

void LanguageLibrary::Unload() {
  archive_ = QresArchive();
  tables_.clear();
  path_.clear();
  language_.clear();
  codePage_ = 0;
  loaded_ = false;
}

bool LanguageLibrary::ReadHeader(std::string* error) {
  const std::optional<std::string_view> header = archive_.File("bundle.txt");
  if (!header) {
    *error = "bundle.txt missing";
    return false;
  }
  std::map<std::string, std::string> values = ReadKeyValues(*header);
  language_ = values["language"];
  // A missing key yields an empty string, which atoi turns into 0, and 0 is not a supported code
  // page. The language value is stored unchecked.
  codePage_ = std::atoi(values["codepage"].c_str());
  if (!IsSupportedUiCodePage(codePage_)) {
    *error = "unsupported code page '" + values["codepage"] + "'";
    return false;
  }
  return true;
}

bool LanguageLibrary::ReadTables(std::string* error) {
  for (const std::string& kind : archive_.FolderNames("")) {
    std::map<int, std::string> texts;
    for (const std::string& name : archive_.FileNames(kind)) {
      if (name.size() < 4 || name.compare(name.size() - 4, 4, ".txt") != 0) {
        continue;
      }
      const std::optional<std::string_view> source =
          archive_.File(kind + "/" + name);
      if (!source) {
        *error = kind + "/" + name + ": compressed or unreadable";
        return false;
      }
      if (!ParseTextTable(*source, &texts, error)) {
        *error = kind + "/" + name + ": " + *error;
        return false;
      }
    }
    // Creates the table even when the folder held no .txt file; Kinds then lists the kind and Ids
    // returns nothing for it.
    Table& table = tables_[kind];
    for (auto& [id, utf8] : texts) {
      Entry entry;
      if (!Utf8ToUiCodePage(codePage_, utf8, &entry.multibyte)) {
        *error = kind + " " + std::to_string(id) + ": a character of '" +
                 utf8 + "' has no form in code page " +
                 std::to_string(codePage_);
        return false;
      }
      // Moved only now, because the message above still quotes the text.
      entry.utf8 = std::move(utf8);
      table.emplace(id, std::move(entry));
    }
  }
  return true;
}

// The maps' std::less<> lets a string_view be looked up without building a string.
const LanguageLibrary::Entry* LanguageLibrary::Find(std::string_view kind,
                                                    int id) const {
  const auto table = tables_.find(kind);
  if (table == tables_.end()) return nullptr;
  const auto entry = table->second.find(id);
  return entry == table->second.end() ? nullptr : &entry->second;
}

// Hands out a copy, which outlives a later Unload, unlike the pointers from Text.
bool LanguageLibrary::LoadString(int id, std::string* text) const {
  const Entry* entry = Find("strings", id);
  if (entry == nullptr) {
    text->clear();
    return false;
  }
  *text = entry->multibyte;
  return true;
}

const std::string* LanguageLibrary::Text(std::string_view kind, int id) const {
  const Entry* entry = Find(kind, id);
  return entry ? &entry->multibyte : nullptr;
}

const std::string* LanguageLibrary::TextUtf8(std::string_view kind,
                                             int id) const {
  const Entry* entry = Find(kind, id);
  return entry ? &entry->utf8 : nullptr;
}

std::vector<std::string> LanguageLibrary::Kinds() const {
  std::vector<std::string> kinds;
  for (const auto& [kind, table] : tables_) kinds.push_back(kind);
  return kinds;
}

std::vector<int> LanguageLibrary::Ids(std::string_view kind) const {
  std::vector<int> ids;
  const auto table = tables_.find(kind);
  if (table == tables_.end()) return ids;
  for (const auto& [id, entry] : table->second) ids.push_back(id);
  return ids;
}

// The view points into the archive's own bytes and must not be used after the next Load or Unload.
std::optional<std::string_view> LanguageLibrary::File(
    std::string_view path) const {
  return archive_.File(path);
}

}  // namespace sq5
