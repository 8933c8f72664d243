/*
 * Turns the message and confirmation tables into patterns and finds the numbers a shown text could
 * come from. Load compiles the table entries through Compile, and Match runs the stored patterns
 * through the recursive Matches, so Match finds nothing until Load has run. Numbers from both
 * tables land in one list, with no sign of which table they belong to.
 */
#include "replay_messages.h"

#include <cstring>

#include "app/message_tables.h"

namespace replay {

void MessageTexts::Load() {
  patterns_.clear();
  const auto add = [this](TextTable table, int count) {
    for (int k = 0; k < count; ++k) {
      if (table == nullptr || table[k] == nullptr) continue;
      Pattern p = Compile(table[k]);
      p.number = k;
      // Texts with fewer than two literal characters are left out: "%s" has none and would match
      // any text whole.
      if (p.literal >= 2) patterns_.push_back(std::move(p));
    }
  };
  add(g_MessageTable, 600);
  add(g_ConfirmTable, 180);
}

std::vector<int> MessageTexts::Match(const std::string& text) const {
  std::vector<int> whole, started, inside;
  size_t longestStart = 0, longestInside = 0;
  const auto keep = [](const Pattern& p, std::vector<int>* list, size_t* longest) {
    // A longer literal drops the shorter finds, an equal one joins them; callers pass no pattern
    // shorter than *longest.
    if (p.literal > *longest) list->clear();
    *longest = p.literal;
    list->push_back(p.number);
  };
  for (const Pattern& p : patterns_) {
    if (Matches(p.parts, 0, text, 0, false)) {
      whole.push_back(p.number);
    } else if (!whole.empty()) {
      // One whole match rules out the looser readings, but later patterns are still tried for
      // further whole matches.
      continue;
    } else if (p.literal >= longestStart && Matches(p.parts, 0, text, 0, true)) {
      keep(p, &started, &longestStart);
    } else if (started.empty() && p.literal >= longestInside) {
      // A text behind a mark of its own ("[Layer 2]").
      for (size_t at = 1; at < text.size(); ++at) {
        if (Matches(p.parts, 0, text, at, true)) {
          keep(p, &inside, &longestInside);
          break;
        }
      }
    }
  }
  return !whole.empty() ? whole : !started.empty() ? started : inside;
}

MessageTexts::Pattern MessageTexts::Compile(const char* text) {
  Pattern p;
  std::string piece;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c != '%') {
      piece += *c;
      continue;
    }
    if (c[1] == '%') {
      piece += '%';
      ++c;
      continue;
    }
    const char* end = c + 1;
    while (*end != '\0' && std::strchr("-+ #0123456789.lh", *end) != nullptr) ++end;
    if (*end == '\0' || std::strchr("diouxXfFeEgGcs", *end) == nullptr) {
      piece += *c;
      continue;
    }
    p.literal += piece.size();
    p.parts.push_back(std::move(piece));
    piece.clear();
    // Keeps conversions at odd indexes for Matches: "Layer %d" becomes "Layer ", "", "" with
    // literal 6.
    p.parts.emplace_back();  // the conversion
    c = end;
  }
  p.literal += piece.size();
  p.parts.push_back(std::move(piece));
  return p;
}

// parts alternate literal, conversion, literal, ... (even indexes are
// literals); a conversion takes any text.
bool MessageTexts::Matches(const std::vector<std::string>& parts, size_t i, const std::string& text,
                           size_t at, bool prefix) {
  if (i == parts.size()) return prefix || at == text.size();
  if (i % 2 == 0) {
    if (text.compare(at, parts[i].size(), parts[i]) != 0) return false;
    return Matches(parts, i + 1, text, at + parts[i].size(), prefix);
  }
  // Tries the shortest stretch first and backtracks; a conversion may also take nothing.
  for (size_t end = at; end <= text.size(); ++end)
    if (Matches(parts, i + 1, text, end, prefix)) return true;
  return false;
}

}  // namespace replay
