/*
 * Holds settings text as a list of classified lines, so that lines no edit touches are written
 * back byte for byte. Parsing cuts the text at its line breaks and marks each line as section, key
 * or other; lookups and edits then walk the list in file order. On disk, a read loads and parses
 * the whole file at each call, while a write takes the lock, reads, edits, and replaces the file
 * only if the document reports a change.
 */
#include "platform/profile_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <unistd.h>

#include "platform/c_number.h"
#include "platform/code_page.h"
#include "platform/file_lock.h"

namespace sq5 {
namespace {

constexpr int kLockTimeoutMs = 10000;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Bytes outside a to z pass unchanged, whatever the locale, so bytes of the file's code page are
// not altered.
char FoldAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Position of the first `wanted` byte that is not the second byte of a
// two-byte character, or npos.
size_t FindSingleByte(std::string_view s, char wanted, size_t from = 0) {
  for (size_t i = from; i < s.size(); ++i) {
    // A lead byte at the very end has no second byte and is compared as a single one.
    if (IsCp932LeadByte(static_cast<unsigned char>(s[i])) &&
        i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (s[i] == wanted) return i;
  }
  return std::string_view::npos;
}

// Scans forward although the last match is wanted: whether a byte is the second half of a
// character is known only by stepping from the start, and such a half can have the code of ']'.
size_t FindLastSingleByte(std::string_view s, char wanted) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(s[i])) &&
        i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (s[i] == wanted) found = i;
  }
  return found;
}

// Runs on a trimmed value, so blanks inside the quotes survive. A lone quote is shorter than a
// pair and stays.
std::string_view StripQuotes(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') &&
      v.back() == v.front()) {
    v.remove_prefix(1);
    v.remove_suffix(1);
  }
  return v;
}

// A value ends at an embedded zero byte, as a C string would.
std::string_view CutAtZero(std::string_view v) {
  const size_t zero = v.find('\0');
  return zero == std::string_view::npos ? v : v.substr(0, zero);
}

bool HasLineBreakOrZero(std::string_view s) {
  // The length is given because the set itself contains a zero byte, where a plain literal would
  // end.
  return s.find_first_of(std::string_view("\r\n\0", 3)) !=
         std::string_view::npos;
}

// A name with blanks at its ends would be trimmed when the line is parsed and then no longer match
// the name it was written under.
bool ValidSectionName(std::string_view s) {
  return !HasLineBreakOrZero(s) && FindSingleByte(s, ']') == s.npos &&
         Trim(s) == s && !s.empty();
}

// Beyond the rule for blanks, '=' would cut the key short, and a leading '[' or ';' would have the
// line read as a header or a comment.
bool ValidKeyName(std::string_view s) {
  return !HasLineBreakOrZero(s) && FindSingleByte(s, '=') == s.npos &&
         Trim(s) == s && !s.empty() && s.front() != '[' && s.front() != ';';
}

}  // namespace

bool ProfileNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(a[i])) &&
        i + 1 < a.size()) {
      // A two-byte character must match exactly in both bytes, which also keeps the two names in
      // step.
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

int ParseLeadingInt(std::string_view text) {
  // A copy ends the text where the view ends; the number stops there too.
  return AtoiC(std::string(text).c_str());
}

// Decides what a line is while its text stays as it came: " Size = 10 " gets the name "Size" and
// the value "10". A line that fits neither form, such as "[main" without its bracket or "=5"
// without a key, is kept as other and lookups pass it by.
ProfileDocument::Line ProfileDocument::ClassifyLine(std::string text,
                                                    std::string ending) {
  Line line;
  line.text = std::move(text);
  line.ending = std::move(ending);
  // This is a view into line.text, so that text must not change before the name and value are
  // copied out.
  const std::string_view body = Trim(line.text);
  if (body.empty() || body.front() == ';') return line;
  if (body.front() == '[') {
    // The last bracket closes the name: "[a]b]" names "a]b", and whatever follows it is ignored.
    const size_t close = FindLastSingleByte(body, ']');
    if (close != std::string_view::npos) {
      line.kind = LineKind::kSection;
      line.name = std::string(Trim(body.substr(1, close - 1)));
    }
    return line;
  }
  const size_t equals = FindSingleByte(body, '=');
  if (equals == std::string_view::npos) return line;
  const std::string_view key = Trim(body.substr(0, equals));
  if (key.empty()) return line;
  line.kind = LineKind::kKey;
  line.name = std::string(key);
  line.value = std::string(Trim(body.substr(equals + 1)));
  return line;
}

void ProfileDocument::Parse(std::string_view text) {
  lines_.clear();
  bom_.clear();
  changed_ = false;
  // The mark is set aside so that it does not become part of the first line's text and hide a
  // header there; Serialize puts it back in front.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    bom_ = std::string(text.substr(0, 3));
    text.remove_prefix(3);
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines_.push_back(ClassifyLine(std::string(text.substr(start)), ""));
      break;
    }
    size_t next = end + 1;
    // A "\r\n" pair is one ending, while a lone "\r" or "\n" also ends a line. Thus "a=1\r\nb=2"
    // gives two lines, the second with an empty ending.
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    lines_.push_back(ClassifyLine(std::string(text.substr(start, end - start)),
                                  std::string(text.substr(end, next - end))));
    start = next;
  }
}

std::string ProfileDocument::Serialize() const {
  std::string out = bom_;
  for (const Line& line : lines_) {
    out += line.text;
    out += line.ending;
  }
  return out;
}

// The first match wins, searched through every block that bears the section's name. Keys ahead of
// the first header belong to no section and are not found.
long ProfileDocument::FindKeyLine(std::string_view section,
                                  std::string_view key) const {
  bool inSection = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == LineKind::kSection) {
      inSection = ProfileNamesEqual(line.name, section);
    } else if (inSection && line.kind == LineKind::kKey &&
               ProfileNamesEqual(line.name, key)) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

bool ProfileDocument::Find(std::string_view section, std::string_view key,
                           std::string* value) const {
  const long index = FindKeyLine(section, key);
  if (index < 0) return false;
  // A null `value` only asks whether the key is there.
  if (value != nullptr) {
    *value = std::string(CutAtZero(StripQuotes(lines_[index].value)));
  }
  return true;
}

std::string ProfileDocument::GetString(std::string_view section,
                                       std::string_view key,
                                       std::string_view defaultValue) const {
  std::string value;
  if (Find(section, key, &value)) return value;
  return std::string(defaultValue);
}

// An absent key and an empty value both give the default, but a value that does not start with a
// number gives 0.
int ProfileDocument::GetInt(std::string_view section, std::string_view key,
                            int defaultValue) const {
  std::string value;
  if (!Find(section, key, &value) || value.empty()) return defaultValue;
  return ParseLeadingInt(value);
}

// New lines take the first ending found in the file, so that an edit keeps its style; a file
// without one gets "\r\n".
std::string ProfileDocument::NewLineEnding() const {
  for (const Line& line : lines_) {
    if (!line.ending.empty()) return line.ending;
  }
  return "\r\n";
}

bool ProfileDocument::SetString(std::string_view section, std::string_view key,
                                std::string_view value) {
  if (!ValidSectionName(section) || !ValidKeyName(key) ||
      HasLineBreakOrZero(value)) {
    return false;
  }
  const long found = FindKeyLine(section, key);
  if (found >= 0) {
    Line& line = lines_[found];
    // The key keeps the file's spelling but loses the blanks around it: " Size = 10 " set to 12
    // becomes "Size=12". An identical text leaves the document unchanged.
    std::string text = line.name + "=" + std::string(value);
    if (text != line.text) {
      line = ClassifyLine(std::move(text), line.ending);
      changed_ = true;
    }
    return true;
  }
  const std::string ending = NewLineEnding();
  // Without an ending on the last line, a line added after it would run into it.
  if (!lines_.empty() && lines_.back().ending.empty()) {
    lines_.back().ending = ending;
  }
  // After the last key line of the first section of that name.
  long sectionLine = -1;
  long insertAfter = -1;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == LineKind::kSection) {
      if (sectionLine >= 0) break;
      if (ProfileNamesEqual(line.name, section)) {
        sectionLine = static_cast<long>(i);
        insertAfter = sectionLine;
      }
    } else if (sectionLine >= 0 && line.kind == LineKind::kKey) {
      insertAfter = static_cast<long>(i);
    }
  }
  Line keyLine = ClassifyLine(std::string(key) + "=" + std::string(value),
                              ending);
  if (sectionLine < 0) {
    lines_.push_back(ClassifyLine("[" + std::string(section) + "]", ending));
    lines_.push_back(std::move(keyLine));
  } else {
    // With the header at index 0, keys at 1 and 2 and a comment at 3, the new key goes in at 3,
    // ahead of the comment. In a section without keys it follows the header.
    lines_.insert(lines_.begin() + insertAfter + 1, std::move(keyLine));
  }
  changed_ = true;
  return true;
}

bool ProfileDocument::SetInt(std::string_view section, std::string_view key,
                             int value) {
  return SetString(section, key, std::to_string(value));
}

void ProfileDocument::RemoveKey(std::string_view section,
                                std::string_view key) {
  // Erasing shifts the later lines, so each round searches afresh until no line of the key is
  // left.
  for (long i; (i = FindKeyLine(section, key)) >= 0;) {
    lines_.erase(lines_.begin() + i);
    changed_ = true;
  }
}

void ProfileDocument::RemoveSection(std::string_view section) {
  bool inSection = false;
  for (size_t i = 0; i < lines_.size();) {
    if (lines_[i].kind == LineKind::kSection) {
      inSection = ProfileNamesEqual(lines_[i].name, section);
    }
    if (inSection) {
      // The next line moves into this index, so `i` stays where it is.
      lines_.erase(lines_.begin() + static_cast<long>(i));
      changed_ = true;
    } else {
      ++i;
    }
  }
}

std::vector<std::string> ProfileDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    if (line.kind != LineKind::kSection) continue;
    bool seen = false;
    for (const std::string& name : names) {
      if (ProfileNamesEqual(name, line.name)) seen = true;
    }
    if (!seen) names.push_back(line.name);
  }
  return names;
}

// Gathers from every block of that name; a key that occurs twice is listed twice.
std::vector<std::string> ProfileDocument::KeyNames(
    std::string_view section) const {
  std::vector<std::string> keys;
  bool inSection = false;
  for (const Line& line : lines_) {
    if (line.kind == LineKind::kSection) {
      inSection = ProfileNamesEqual(line.name, section);
    } else if (inSection && line.kind == LineKind::kKey) {
      keys.push_back(line.name);
    }
  }
  return keys;
}

ProfileDocument ProfileFile::Load() const {
  std::string data;
  // Clearing the data makes sure that a failed read parses as an empty document, so lookups give
  // their defaults.
  if (ReadWholeFile(path_, &data, kMaxProfileFileSize) != 0) data.clear();
  return ProfileDocument(data);
}

// Reads the file anew at each call; for several values of one state of the file, query a single
// Load() result.
std::string ProfileFile::GetString(std::string_view section,
                                   std::string_view key,
                                   std::string_view defaultValue) const {
  return Load().GetString(section, key, defaultValue);
}

int ProfileFile::GetInt(std::string_view section, std::string_view key,
                        int defaultValue) const {
  return Load().GetInt(section, key, defaultValue);
}

int ProfileFile::WriteString(std::string_view section, std::string_view key,
                             std::string_view value) const {
  return Update([&](ProfileDocument& doc) {
    return doc.SetString(section, key, value);
  });
}

int ProfileFile::WriteInt(std::string_view section, std::string_view key,
                          int value) const {
  return Update(
      [&](ProfileDocument& doc) { return doc.SetInt(section, key, value); });
}

// The lock comes before the read, so the edit works on what the previous writer left. The edit
// runs while the lock is held.
int ProfileFile::Update(
    const std::function<bool(ProfileDocument&)>& edit) const {
  // Write through a symbolic link to the file it names.
  std::string target = path_;
  // Fails for a file that does not exist yet, and the path is then used as given. The caller owns
  // the returned buffer and frees it.
  if (char* resolved = realpath(path_.c_str(), nullptr)) {
    target = resolved;
    free(resolved);
  }
  ExclusiveFileLock lock;
  int rc = lock.Acquire(target, kLockTimeoutMs);
  if (rc != 0) return rc;
  // Replacing by rename needs rights on the folder only, so without this check a read-only file
  // would be overwritten.
  if (access(target.c_str(), W_OK) != 0) return errno;
  std::string data;
  rc = ReadWholeFile(lock.fd(), &data, kMaxProfileFileSize);
  // Unlike Load, a failed read must stop here: going on with an empty document would replace all
  // the stored settings.
  if (rc != 0) return rc;
  ProfileDocument doc(data);
  if (!edit(doc)) return EINVAL;
  if (!doc.changed()) return 0;
  return ReplaceFile(target, doc.Serialize());
}

}  // namespace sq5
