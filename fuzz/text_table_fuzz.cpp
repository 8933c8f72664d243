// Feeds arbitrary text to the parser of a language bundle's text tables:
// a table is read or refused with a line number and reason; what is read
// keeps every id in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "platform/resource_bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::map<int, std::string> table;
  std::string error;
  if (!sq5::ParseTextTable(text, &table, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (const auto& [id, value] : table) {
    if (id < 0 || id > sq5::kMaxResourceId) std::abort();
  }
  // The same table again adds nothing but duplicates.
  if (!table.empty() && sq5::ParseTextTable(text, &table, &error)) std::abort();
  return 0;
}
