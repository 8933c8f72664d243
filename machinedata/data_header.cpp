#include "machinedata/data_header.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machinedata/conversion_state.h"

namespace {

// A management text with commas and line ends replaced, cut to its bound.
std::string FieldText(const char* text, size_t capacity) {
  std::string out(text, strnlen(text, capacity));
  if (out.size() > kHeaderTextLimit) out.resize(kHeaderTextLimit);
  for (char& c : out)
    if (c == ',' || c == '\n') c = ' ';
  return out;
}

bool IsDigits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// "YYYY/MM/DD hh:mm:ss" to "YYMMDDhhmmss"; empty stays empty. A date that
// does not give twelve digits (a character other than a digit where one
// belongs) is written empty, as the date of a pattern that has none: the
// reader takes only digits.
std::string DateDigits(const char* date) {
  if (date[0] == 0) return "";
  static const int kPositions[] = {2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
  std::string out;
  const size_t length = strnlen(date, 32);
  for (int p : kPositions) out += static_cast<size_t>(p) < length ? date[p] : '0';
  return IsDigits(out) ? out : "";
}

}  // namespace

int HeaderKindByteOf(const PatternHeader& header) {
  return header.machineDataCode != 0 ? header.machineDataCode : 10;
}

int WriteDataHeader(RecordSink& out, const PatternHeader& h, const DataHeaderValues& v) {
  const bool t15 = v.machineType == 15;
  std::string line;
  line += FieldText(h.comment, sizeof h.comment) + ",";
  line += DateDigits(h.createdDate) + ",";
  line += FieldText(h.createdBy, sizeof h.createdBy) + ",";
  line += DateDigits(h.updatedDate) + ",";
  line += FieldText(h.updatedBy, sizeof h.updatedBy) + ",";
  const int values[4] = {v.extentMin.x, v.extentMin.y, v.extentMax.x, v.extentMax.y};
  for (int value : values) {
    char cell[24];
    const char sign = value < 0 ? '-' : t15 ? '+' : ' ';
    std::snprintf(cell, sizeof cell, "%c%05d", sign, std::abs(value));
    line += cell;
  }
  line += ",";
  const int limit = t15 ? 1048576 : 0x7FFF;
  if (v.stitchCount <= limit) {
    char cell[24];
    std::snprintf(cell, sizeof cell, t15 ? "%+08d" : "%06d", v.stitchCount);
    line += cell;
  }
  char tail[32];
  std::snprintf(tail, sizeof tail, ",%02d,%02X\n", v.machineType, v.kindByte & 0xFF);
  line += tail;
  out.PutText(line);
  return 1;
}

int ParseHexByte(const char* text, int* value) {
  int result = 0;
  for (int i = 0; i < 2; ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return 0;
    result = result * 16 + digit;
  }
  *value = static_cast<int8_t>(result);
  return 1;
}

namespace {

// "YYMMDDhhmmss" to "YYYY/MM/DD hh:mm:ss" with the 51-year pivot; false
// when the field is not twelve digits.
bool RebuildDate(const std::string& digits, char* out, size_t capacity) {
  if (digits.size() != 12 || !IsDigits(digits)) return false;
  const int year = std::atoi(digits.substr(0, 2).c_str());
  std::snprintf(out, capacity, "%s%s/%s/%s %s:%s:%s", year < 51 ? "20" : "19",
                digits.substr(0, 2).c_str(), digits.substr(2, 2).c_str(),
                digits.substr(4, 2).c_str(), digits.substr(6, 2).c_str(),
                digits.substr(8, 2).c_str(), digits.substr(10, 2).c_str());
  return true;
}

}  // namespace

int ReadDataHeader(RecordSource& in, PatternHeader& h) {
  in.Seek(0);
  std::string fields[9];
  int field = 0;
  uint8_t c = 0;
  // The bounds of the fields read; the extent and the stitch count
  // (fields 5 and 6) are skipped whatever their length (a pattern far from
  // the origin writes an extent of more than five digits).
  const size_t kFieldBound[9] = {kHeaderTextLimit, 12, kHeaderTextLimit, 12, kHeaderTextLimit,
                                 0, 0, 2, 2};
  for (;;) {
    if (!in.NextByte(&c)) return 0;
    if (c == '\n') break;
    if (c == ',') {
      if (++field > 8) return 0;
      continue;
    }
    if (field == 5 || field == 6) continue;
    if (fields[field].size() >= kFieldBound[field]) return 0;
    fields[field] += static_cast<char>(c);
  }
  if (field != 8) return 0;
  char created[32] = "", updated[32] = "";
  if (!fields[1].empty() && !RebuildDate(fields[1], created, sizeof created)) return 0;
  if (!fields[3].empty() && !RebuildDate(fields[3], updated, sizeof updated)) return 0;
  if (fields[7].empty() || !IsDigits(fields[7])) return 0;
  g_DataMachineType = std::atoi(fields[7].c_str());
  if (NoModelForDataType()) {
    g_DataErrorCode = kMdTypeNotSupported;
    return 0;
  }
  int kind = 0;
  if (fields[8].size() == 2 && ParseHexByte(fields[8].c_str(), &kind)) g_HeaderKindByte = kind;
  std::snprintf(h.comment, sizeof h.comment, "%s", fields[0].c_str());
  std::snprintf(h.createdDate, sizeof h.createdDate, "%s", created);
  std::snprintf(h.createdBy, sizeof h.createdBy, "%s", fields[2].c_str());
  std::snprintf(h.updatedDate, sizeof h.updatedDate, "%s", updated);
  std::snprintf(h.updatedBy, sizeof h.updatedBy, "%s", fields[4].c_str());
  return 1;
}
