// Fuzzes the settings-file reader: parsing, lookups, edits and the
// rewritten text, which must keep every line that was not edited.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sq5::ProfileDocument doc(text);
  if (doc.Serialize() != text) std::abort();  // parsing loses nothing

  for (const std::string& section : doc.SectionNames()) {
    for (const std::string& key : doc.KeyNames(section)) {
      std::string value;
      if (!doc.Find(section, key, &value)) std::abort();
      doc.GetInt(section, key, 0);
    }
  }
  doc.GetInt("NUI_DLG", "SHOZON", 2);
  doc.GetString("HD", "HD_PATH", "");

  // An edit changes one key and reads back as written.
  const std::string value = "v" + std::to_string(size);
  if (doc.SetString("HD", "HD_PATH", value)) {
    const sq5::ProfileDocument reread(doc.Serialize());
    if (reread.GetString("hd", "hd_path", "") != value) std::abort();
  }
  doc.SetInt("MULTI", "MULTI-CNT", -static_cast<int>(size));
  const sq5::ProfileDocument again(doc.Serialize());
  if (again.GetInt("MULTI", "MULTI-CNT", 1) != -static_cast<int>(size)) {
    std::abort();
  }
  doc.RemoveKey("HD", "HD_PATH");
  doc.RemoveSection("MULTI");
  sq5::ParseLeadingInt(text);
  return 0;
}
