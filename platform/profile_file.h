// A settings file in the Windows profile format: "[section]" lines and
// "key=value" lines. Sections and keys compare without regard to the case of
// ASCII letters (the second byte of a Shift-JIS character is never folded);
// keys and values are trimmed of surrounding blanks and one surrounding pair
// of matching quotes is removed from a value; an integer read takes the
// leading decimal number of the value. Every write keeps every other line of
// the file as it was, in its order.
//
// Texts are raw bytes (the file keeps the code page its writer used).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sq5 {

// Largest settings file that is read; a bigger file is treated as unreadable
// (reads give the defaults, writes fail) so that it is never cut short.
inline constexpr size_t kMaxProfileFileSize = 1u << 20;

// The parsed lines of a profile file, with lookups and edits.
class ProfileDocument {
 public:
  ProfileDocument() = default;
  explicit ProfileDocument(std::string_view text) { Parse(text); }

  void Parse(std::string_view text);
  std::string Serialize() const;

  // Value of a key with surrounding blanks and one pair of quotes removed;
  // false when the section or key is absent.
  bool Find(std::string_view section, std::string_view key,
            std::string* value) const;
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view defaultValue) const;
  int GetInt(std::string_view section, std::string_view key,
             int defaultValue) const;

  // Sets a key, appending the key to its section or a new section to the
  // file when absent. Returns false (and changes nothing) when a name or the
  // value would break the file's line structure.
  bool SetString(std::string_view section, std::string_view key,
                 std::string_view value);
  bool SetInt(std::string_view section, std::string_view key, int value);
  // Removes every line of a key, or a whole section (its header and every
  // line up to the next header, in every block of that name).
  void RemoveKey(std::string_view section, std::string_view key);
  void RemoveSection(std::string_view section);

  // Section names in file order (each name once, as first spelled).
  std::vector<std::string> SectionNames() const;
  // Keys of a section in file order, as spelled in the file.
  std::vector<std::string> KeyNames(std::string_view section) const;

  bool changed() const { return changed_; }

 private:
  enum class LineKind { kOther, kSection, kKey };
  struct Line {
    std::string text;     // the line as it stands, without its ending
    std::string ending;   // "\r\n", "\n", "\r" or "" for an unended last line
    LineKind kind = LineKind::kOther;
    std::string name;     // section name or key, trimmed
    std::string value;    // raw value of a key line, trimmed
  };
  static Line ClassifyLine(std::string text, std::string ending);
  // Index of the key line, or -1.
  long FindKeyLine(std::string_view section, std::string_view key) const;
  std::string NewLineEnding() const;

  std::string bom_;
  std::vector<Line> lines_;
  bool changed_ = false;
};

// Parses the leading decimal integer of a text (blanks, one sign, digits),
// saturating at the range of int; 0 when no digit follows.
int ParseLeadingInt(std::string_view text);

// Compares two names without regard to the case of ASCII letters, stepping
// over Shift-JIS two-byte characters as units.
bool ProfileNamesEqual(std::string_view a, std::string_view b);

// A profile file on disk. Reads take a consistent snapshot of the file; every
// write is a read-modify-write under an exclusive lock on the file, written
// to a temporary file in the same folder and renamed over the original, so
// concurrent writers from several processes never lose each other's keys and
// a crash never leaves a half-written file.
class ProfileFile {
 public:
  explicit ProfileFile(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }

  // An absent or unreadable file reads as empty.
  ProfileDocument Load() const;
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view defaultValue) const;
  int GetInt(std::string_view section, std::string_view key,
             int defaultValue) const;

  // Each returns 0 on success or an errno value describing the failure
  // (EINVAL for a name or value the format cannot hold, ETIMEDOUT when the
  // lock could not be had, EFBIG for an oversized file).
  int WriteString(std::string_view section, std::string_view key,
                  std::string_view value) const;
  int WriteInt(std::string_view section, std::string_view key,
               int value) const;
  // Applies several edits in one locked read-modify-write. The edit returns
  // false to refuse (nothing is written, EINVAL).
  int Update(const std::function<bool(ProfileDocument&)>& edit) const;

 private:
  std::string path_;
};

}  // namespace sq5
