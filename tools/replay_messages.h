// sq5-replay's reading of a message box: the message and confirmation
// numbers whose text the box shows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace replay {

// The message and confirmation numbers whose text a shown text is: the
// text itself, or with its conversions (%d, %.3f, %s ...) filled, or
// followed by more (a detail, a name) when no text matches whole.
class MessageTexts {
 public:
  // The texts of the message tables of the language loaded.
  void Load();
  // The numbers of the texts `text` is: whole, else the longest that
  // starts it, else the longest inside it.
  std::vector<int> Match(const std::string& text) const;

 private:
  // Literal pieces of a text; an empty piece between two is a conversion.
  struct Pattern {
    std::vector<std::string> parts;  // literal, conversion marker "", literal, ...
    size_t literal = 0;
    int number = 0;
  };
  static Pattern Compile(const char* text);
  // parts alternate literal, conversion, literal, ... (even indexes are
  // literals); a conversion takes any text.
  static bool Matches(const std::vector<std::string>& parts, size_t i, const std::string& text,
                      size_t at, bool prefix);

  std::vector<Pattern> patterns_;
};

}  // namespace replay
