/*
 * Reads, writes and merges tables of numbered 16-bit parameters: a sewing side of S entries with P
 * rows of values, and a machine side of M entries with one. The file order is fixed: optional
 * header, three counts, numbers, definitions, value rows, machine values, with all numbers
 * little-endian. A section mask tells which parts a reader keeps; the others are stepped over.
 * Merging with a control table compares the number lists, builds an index map and carries the
 * values across. The file functions return 1 or a negative code and leave the system error in a
 * shared errno field.
 */
#include "templates/param_table.h"

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/file_lock.h"
#include "templates/template_state.h"

namespace {

// A reference into the shared template state, so a value stored here is also seen through
// g_TemplateFiles.
int& g_lastErrno = g_TemplateFiles.lastFileErrno;

// Puts the bytes together by hand, so the result does not depend on the host's byte order: FE FF
// gives 65534, which becomes -2.
int16_t GetInt16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
void PutInt16(uint8_t* p, int16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF);
}

// Owns the stream and closes it on destruction, so pass it by reference: a copy would close the
// same stream twice. The other methods use f_ unchecked, so open() must be tested first.
class InFile {
 public:
  explicit InFile(const std::string& path) : f_(std::fopen(path.c_str(), "rb")) {
    if (f_ == nullptr) g_lastErrno = errno;
  }
  ~InFile() {
    if (f_ != nullptr) std::fclose(f_);
  }
  bool open() const { return f_ != nullptr; }
  // Peeks at one byte and pushes it back, so the read position does not move. A read error at the
  // first byte also counts as empty.
  bool Empty() {
    const int c = std::fgetc(f_);
    if (c == EOF) return true;
    std::ungetc(c, f_);
    return false;
  }
  // 0 read, 1 short, 2 stream error.
  int Read(void* buffer, size_t n) {
    if (n == 0) return 0;
    const size_t got = std::fread(buffer, 1, n, f_);
    if (got == n) return 0;
    if (std::ferror(f_)) {
      // A stream error may come with errno still 0; EIO then stands in, so that the stored value
      // is not mistaken for no error.
      g_lastErrno = errno != 0 ? errno : EIO;
      return 2;
    }
    return 1;
  }
  // The bytes from here to the end of the file (0 when unknown).
  int64_t Remaining() {
    const long before = std::ftell(f_);
    if (before < 0 || std::fseek(f_, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(f_);
    if (std::fseek(f_, before, SEEK_SET) != 0 || end < before) return 0;
    return end - before;
  }
  // 0 moved, 1 not (past the end).
  int Skip(long n) {
    // fseek accepts a position past the end of a file, so the length is measured first. At byte
    // 100 of a 110-byte file, Skip(10) moves to the end and Skip(12) returns 1.
    if (n == 0) return 0;
    const long before = std::ftell(f_);
    if (std::fseek(f_, 0, SEEK_END) != 0) return 1;
    const long end = std::ftell(f_);
    if (before < 0 || end < 0 || end - before < n) return 1;
    return std::fseek(f_, before + n, SEEK_SET) == 0 ? 0 : 1;
  }

 private:
  std::FILE* f_;
};

// Turns InFile::Read results into the codes of the public readers: a short file is -2, a stream
// error -10.
int MapRead(int r) { return r == 0 ? 0 : r == 1 ? -2 : -10; }

int ReadInt16s(InFile& in, int16_t* out, size_t n) {
  // In pieces of at most 1000 values.
  uint8_t buffer[2000];
  size_t done = 0;
  while (done < n) {
    // For 2500 values the pieces are 1000, 1000 and 500. On a failure the values of the earlier
    // pieces are already in `out`.
    const size_t piece = std::min<size_t>(1000, n - done);
    const int r = in.Read(buffer, piece * 2);
    if (r != 0) return MapRead(r);
    for (size_t i = 0; i < piece; ++i) out[done + i] = GetInt16(buffer + 2 * i);
    done += piece;
  }
  return 0;
}

// Each definition is six 16-bit numbers in 12 bytes, decoded one by one so that the layout of
// ParamDef in memory does not matter.
int ReadDefs(InFile& in, ParamDef* out, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    uint8_t b[12];
    const int r = in.Read(b, 12);
    if (r != 0) return MapRead(r);
    out[i] = ParamDef{GetInt16(b), GetInt16(b + 2), GetInt16(b + 4),
                      GetInt16(b + 6), GetInt16(b + 8), GetInt16(b + 10)};
  }
  return 0;
}

void AppendInt16(std::vector<uint8_t>& out, int16_t v) {
  uint8_t b[2];
  PutInt16(b, v);
  out.insert(out.end(), b, b + 2);
}

// Reads the sections after the counts; `onlyRow` >= 0 reads that row only.
int ReadBody(InFile& in, int mask, int onlyRow, int16_t fileRows, ParamTable& t) {
  const size_t S = static_cast<size_t>(t.S), M = static_cast<size_t>(t.M);
  // The counts must fit the file before anything is allocated for them:
  // the numbers (2 bytes each), the definitions (12 each) and the value
  // rows (2 each) all follow, whichever sections are kept.
  const int64_t needed = int64_t{14} * static_cast<int64_t>(S + M) +
                         int64_t{2} * (static_cast<int64_t>(S) * fileRows + static_cast<int64_t>(M));
  // With S = 3, M = 2 and 4 file rows this asks for 14 * 5 + 2 * (12 + 2) = 98 bytes. An unknown
  // length comes back as 0 and so fails for any table with entries.
  if (in.Remaining() < needed) return -2;
  if (mask & kSecNumbers) {
    // The allocation sizes the vectors from t.S and t.M, which is what makes the reads into data()
    // below fit. It must therefore follow the setting of the counts.
    if (AllocParamTable(kSecNumbers, t) < 0) return -1;
    if (int r = ReadInt16s(in, t.sewNumbers.data(), S)) return r;
    if (int r = ReadInt16s(in, t.machineNumbers.data(), M)) return r;
  } else if (in.Skip(static_cast<long>(2 * (S + M))) != 0) {
    return -2;
  }
  if (mask & kSecDefs) {
    if (AllocParamTable(kSecDefs, t) < 0) return -1;
    if (int r = ReadDefs(in, t.sewDefs.data(), S)) return r;
    if (int r = ReadDefs(in, t.machineDefs.data(), M)) return r;
  } else if (in.Skip(static_cast<long>(12 * (S + M))) != 0) {
    return -2;
  }
  if (mask & kSecValues) {
    if (AllocParamTable(kSecValues, t) < 0) return -1;
    if (onlyRow < 0) {
      for (auto& row : t.rows)
        if (int r = ReadInt16s(in, row.data(), S)) return r;
    } else {
      // With S = 3, 4 file rows and onlyRow = 2, this skips 12 bytes, reads 6 and skips the 6 of
      // the last row. The second skip is needed because the machine values come after all the
      // rows.
      if (in.Skip(static_cast<long>(2 * S) * onlyRow) != 0) return -2;
      if (!t.rows.empty())
        if (int r = ReadInt16s(in, t.rows[0].data(), S)) return r;
      if (in.Skip(static_cast<long>(2 * S) * (fileRows - onlyRow - 1)) != 0) return -2;
    }
    if (int r = ReadInt16s(in, t.machineValues.data(), M)) return r;
  } else if (in.Skip(static_cast<long>(2 * (S * static_cast<size_t>(fileRows) + M))) != 0) {
    return -2;
  }
  // Success is 1. After an earlier return the table may be partly filled, so callers should not
  // use its contents on a negative result.
  return 1;
}

bool CountsValid(int16_t s, int16_t m, int16_t p) { return s >= 0 && m >= 0 && p >= 0; }

}  // namespace

int16_t ParamTable::ShapeNumber() const { return GetInt16(header.data() + kHeaderShapeNumber); }
void ParamTable::SetShapeNumber(int16_t n) { PutInt16(header.data() + kHeaderShapeNumber, n); }

void InitParamTable(ParamTable& t) { t = ParamTable{}; }

// Sizes the chosen sections from the counts in t and zero-fills them, dropping what they held.
// Negative counts are taken as 0. Returns 1, or -1 when memory runs out.
int AllocParamTable(int mask, ParamTable& t) {
  const size_t S = static_cast<size_t>(std::max<int16_t>(t.S, 0));
  const size_t M = static_cast<size_t>(std::max<int16_t>(t.M, 0));
  const size_t P = static_cast<size_t>(std::max<int16_t>(t.P, 0));
  try {
    if (mask & kSecNumbers) {
      t.sewNumbers.assign(S, 0);
      t.machineNumbers.assign(M, 0);
    }
    if (mask & kSecDefs) {
      t.sewDefs.assign(S, ParamDef{});
      t.machineDefs.assign(M, ParamDef{});
    }
    if (mask & kSecValues) {
      t.rows.assign(P, std::vector<int16_t>(S, 0));
      t.machineValues.assign(M, 0);
    }
    if (mask & kSecFlags) {
      t.sewFlags.assign(S, ParamFlag{});
      t.machineFlags.assign(M, ParamFlag{});
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // Reached only when every chosen section was allocated. The header and count bits are masked off
  // because they have no buffer of their own.
  t.allocated |= mask & (kSecNumbers | kSecDefs | kSecValues | kSecFlags);
  return 1;
}

// Empties the vectors but leaves S, M and P as they are, so afterwards a count no longer proves
// that its vector has entries; check `allocated` or the vector's size.
void FreeParamTable(int mask, ParamTable& t) {
  if (mask & kSecNumbers) {
    t.sewNumbers = {};
    t.machineNumbers = {};
  }
  if (mask & kSecDefs) {
    t.sewDefs = {};
    t.machineDefs = {};
  }
  if (mask & kSecValues) {
    t.rows = {};
    t.machineValues = {};
  }
  if (mask & kSecFlags) {
    t.sewFlags = {};
    t.machineFlags = {};
  }
  t.allocated &= ~mask;
}

// Returns 1, or -1 for no memory, -2 for an empty, short or inconsistent file, -4 when it cannot
// be opened and -10 for a stream error. Without kSecHeader no header is skipped: the counts are
// then expected at the first byte, so the mask must match how the file was written.
int ReadParamTableFile(const std::string& path, int mask, ParamTable& t) {
  g_lastErrno = 0;
  InFile in(path);
  if (!in.open()) return -4;
  if (in.Empty()) return -2;
  if (mask & kSecHeader)
    if (int r = MapRead(in.Read(t.header.data(), kHeaderSize))) return r;
  // Without kSecCounts the three counts in the file are stepped over and those already in t set
  // every size, so the caller must have filled them in before.
  if (mask & kSecCounts) {
    int16_t c[3];
    if (int r = ReadInt16s(in, c, 3)) return r;
    // Negative counts are a damaged file, never a size.
    if (!CountsValid(c[0], c[1], c[2])) return -2;
    t.S = c[0];
    t.M = c[1];
    t.P = c[2];
  } else if (in.Skip(6) != 0) {
    return -2;
  }
  // Covers counts that came from the caller, which the check above did not see.
  if (!CountsValid(t.S, t.M, t.P)) return -2;
  return ReadBody(in, mask, -1, t.P, t);
}

// Loads a single value row into a table with P = 1. Unlike the full reader it always reads the
// file's counts, since it needs the real row count to check `row` and to find the machine values.
int ReadParamTableFileRow(const std::string& path, int mask, int row, ParamTable& t) {
  g_lastErrno = 0;
  InFile in(path);
  if (!in.open()) return -4;
  if (in.Empty()) return -2;
  if (mask & kSecHeader)
    if (int r = MapRead(in.Read(t.header.data(), kHeaderSize))) return r;
  int16_t c[3];
  if (int r = ReadInt16s(in, c, 3)) return r;
  if (!CountsValid(c[0], c[1], c[2])) return -2;
  if (row < 0 || row >= c[2]) return -2;
  if (mask & kSecCounts) {
    t.S = c[0];
    t.M = c[1];
  }
  t.P = 1;
  if (t.S != c[0] || t.M != c[1]) return -2;  // the table's lists must match the file
  // The file's own row count goes along separately because t.P is now 1 and would give wrong
  // skips.
  return ReadBody(in, mask, row, c[2], t);
}

// The mask decides only whether the header is written; counts and all sections go out in any case,
// as the readers expect them in place.
int WriteParamTableFile(const std::string& path, int mask, const ParamTable& t) {
  g_lastErrno = 0;
  std::vector<uint8_t> out;
  if (mask & kSecHeader) out.insert(out.end(), t.header.begin(), t.header.end());
  AppendInt16(out, t.S);
  AppendInt16(out, t.M);
  AppendInt16(out, t.P);
  // Entries the vector lacks are written as zeros: with S = 4 and an empty list, four zeros go
  // out. This keeps the file's length in step with its counts even when a section was freed.
  auto numbers = [&](const std::vector<int16_t>& v, int n) {
    for (int i = 0; i < n; ++i) AppendInt16(out, i < static_cast<int>(v.size()) ? v[i] : 0);
  };
  auto defs = [&](const std::vector<ParamDef>& v, int n) {
    for (int i = 0; i < n; ++i) {
      const ParamDef d = i < static_cast<int>(v.size()) ? v[i] : ParamDef{};
      for (int16_t x : {d.MinData, d.MaxData, d.Bairitu, d.Keta, d.Unit, d.Mode}) AppendInt16(out, x);
    }
  };
  numbers(t.sewNumbers, t.S);
  numbers(t.machineNumbers, t.M);
  defs(t.sewDefs, t.S);
  defs(t.machineDefs, t.M);
  for (int r = 0; r < t.P; ++r)
    numbers(r < static_cast<int>(t.rows.size()) ? t.rows[r] : std::vector<int16_t>{}, t.S);
  numbers(t.machineValues, t.M);
  // Beside the file, flushed and renamed over it: a failed write leaves the
  // file there was, a read-only one is not replaced.
  const int rc =
      sq5::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
  if (rc == 0) return 1;
  g_lastErrno = rc;
  // A full disk, an exceeded quota, an I/O error or a file too large gives -13; any other failure
  // to replace the file gives -5.
  return rc == ENOSPC || rc == EDQUOT || rc == EIO || rc == EFBIG ? -13 : -5;
}

// Writes two area words, the two list lengths, then number and value pairs, pattern list first.
// Two pattern records and one machine record make 8 + 3 * 4 = 20 bytes. The lengths are stored in
// 16 bits, so each list must stay within 32767 records.
int WriteParameterFileData(const std::string& path, const ParameterRecords& r) {
  g_lastErrno = 0;
  std::vector<uint8_t> out;
  AppendInt16(out, r.areaWord[0]);
  AppendInt16(out, r.areaWord[1]);
  AppendInt16(out, static_cast<int16_t>(r.pattern.size()));
  AppendInt16(out, static_cast<int16_t>(r.machine.size()));
  for (const auto* list : {&r.pattern, &r.machine})
    for (const ParamRecord& p : *list) {
      AppendInt16(out, p.number);
      AppendInt16(out, p.value);
    }
  // Opening with "wb" empties an existing file at once. So -7 means the file could not be opened,
  // while -14 means it may hold only part of the data.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    g_lastErrno = errno;
    return -7;
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (!ok) g_lastErrno = errno;
  // Closing flushes what is still buffered, so a write error may show up only here. The stream is
  // closed in either case, and an error from fwrite is kept as the first cause.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    g_lastErrno = errno;
  }
  return ok ? 1 : -14;
}

int GetLastFileErrno() { return g_lastErrno; }

// Returns 1 for another series, 2 for another model, 4 when both match and the low bit of the
// saved-with-pattern byte is set, and 0 otherwise. The buffers are one byte longer than their
// fields, so a field filled to its end is still terminated.
int CheckTemplateHeader(const ParamTable& t, const char* series, const char* model) {
  char s[11] = {}, m[21] = {};
  std::memcpy(s, t.header.data(), 10);
  std::memcpy(m, t.header.data() + 10, 20);
  if (std::strcmp(s, series) != 0) return 1;
  // The header has room for 20 bytes of the model name, so a longer name is cut to that before
  // comparing.
  if (std::string(m) != std::string(model).substr(0, 20)) return 2;
  return (t.header[kHeaderSavedWithPattern] & 1) ? 4 : 0;
}

// Fills map[j] with the old index of new entry j, or -1, and returns 0 for equal lists, 1 when
// entries were only added or reordered, 2 when an old one is gone, 3 when a matched pair differs
// in Bairitu. Old 10, 11, 12 against new 10, 12, 13 gives the map 0, 2, -1 and the result 2,
// because 11 has no successor. Null definitions leave out the Bairitu comparison.
int CompareParamLists(int nOld, int nNew, const int16_t* oldNumbers, const int16_t* newNumbers,
                      const ParamDef* oldDefs, const ParamDef* newDefs, std::vector<int>& map) {
  map.assign(static_cast<size_t>(std::max(nNew, 0)), -1);
  bool scale = false;
  const int shorter = std::min(nOld, nNew);
  int i = 0;
  for (; i < shorter && oldNumbers[i] == newNumbers[i]; ++i) {
    map[i] = i;
    if (oldDefs != nullptr && newDefs != nullptr && oldDefs[i].Bairitu != newDefs[i].Bairitu)
      scale = true;
  }
  if (i == shorter && nOld == nNew) return scale ? 3 : 0;
  // The common start is settled, so the search below looks only at the old entries after it. Of
  // duplicate old numbers there, the first is taken.
  const int walked = i;
  for (int j = walked; j < nNew; ++j) {
    map[j] = -1;
    for (int k = walked; k < nOld; ++k) {
      if (oldNumbers[k] == newNumbers[j]) {
        map[j] = k;
        if (oldDefs != nullptr && newDefs != nullptr && oldDefs[k].Bairitu != newDefs[j].Bairitu)
          scale = true;
        break;
      }
    }
  }
  // A differing Bairitu outranks a missing entry, so 3 does not rule out that old entries were
  // dropped.
  if (scale) return 3;
  bool missing = nNew < nOld || walked == nNew;
  for (int k = walked; k < nOld && !missing; ++k) {
    if (std::find(map.begin(), map.end(), k) == map.end()) missing = true;
  }
  return missing ? 2 : 1;
}

// Carries old values to their new places through a map from CompareParamLists. oldValues must
// reach every index in the map, and newValues must hold nNew entries. New entries take their
// default, or 0 without defaults.
void RemapParamValues(int nNew, const std::vector<int>& map, const ParamDef* oldDefs,
                      const ParamDef* newDefs, const int16_t* oldValues, const int16_t* defaults,
                      int16_t* newValues) {
  for (int j = 0; j < nNew; ++j) {
    const int k = map[j];
    if (k < 0) {
      newValues[j] = defaults != nullptr ? defaults[j] : 0;
      continue;
    }
    int v = oldValues[k];
    // A value is rescaled when the two Bairitu differ: 25 going from 10 to 100 becomes 250, and
    // 255 going from 100 to 10 becomes 25, as the division truncates. An old Bairitu of 0 cannot
    // be divided by, so the value is then kept.
    if (oldDefs != nullptr && newDefs != nullptr && oldDefs[k].Bairitu != newDefs[j].Bairitu &&
        oldDefs[k].Bairitu != 0)
      v = v * newDefs[j].Bairitu / oldDefs[k].Bairitu;
    // Rescaling can leave the 16-bit range: 5000 going from 10 to 100 gives 50000 and is stored as
    // 32767.
    newValues[j] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
  }
}

// Brings a template's values into the control table's order and scale, then takes over its counts.
// Only rows[0] is converted, so this is meant for a table with a single value row. Returns 4 when
// that row had to be created, otherwise the higher of the two list comparisons.
int MergeTemplateWithControl(ParamTable& tp, const ParamTable& control, int controlRow,
                             int defsMode) {
  std::vector<int> map;
  bool rowsNew = false;
  if (tp.rows.empty()) {
    tp.P = 1;
    // A new row starts from the control row's values.
    const std::vector<int16_t>* def =
        controlRow >= 0 && controlRow < static_cast<int>(control.rows.size()) ? &control.rows[controlRow]
                                                                              : nullptr;
    tp.rows.assign(1, def != nullptr ? *def : std::vector<int16_t>(std::max<int16_t>(tp.S, 0), 0));
    tp.allocated |= kSecValues;
    rowsNew = true;
  }
  const int16_t* defaults = controlRow >= 0 && controlRow < static_cast<int>(control.rows.size())
                                ? control.rows[controlRow].data()
                                : nullptr;
  int worst = 0;
  // Sewing side.
  {
    // Bounded by the list actually present. A template whose numbers were freed compares as having
    // no entries, so its existing values would all be replaced by defaults.
    const int nOld = std::min<int>(tp.S, static_cast<int>(tp.sewNumbers.size()));
    const int r = CompareParamLists(nOld, control.S, tp.sewNumbers.data(), control.sewNumbers.data(),
                                    tp.sewDefs.empty() ? nullptr : tp.sewDefs.data(),
                                    control.sewDefs.empty() ? nullptr : control.sewDefs.data(), map);
    if (r != 0 || rowsNew) {
      std::vector<int16_t> fresh(std::max<int16_t>(control.S, 0), 0);
      std::vector<int16_t> old = tp.rows[0];
      // Padded so that each old index in the map can be read even when the row is shorter than the
      // number list.
      old.resize(std::max<size_t>(old.size(), static_cast<size_t>(nOld)), 0);
      if (rowsNew && r == 0 && defaults != nullptr) fresh.assign(defaults, defaults + control.S);
      else
        RemapParamValues(control.S, map, tp.sewDefs.empty() ? nullptr : tp.sewDefs.data(),
                         control.sewDefs.empty() ? nullptr : control.sewDefs.data(), old.data(),
                         defaults, fresh.data());
      tp.rows[0] = std::move(fresh);
    }
    worst = std::max(worst, r);
  }
  // Machine side.
  {
    const int nOld = std::min<int>(tp.M, static_cast<int>(tp.machineNumbers.size()));
    const int r = CompareParamLists(
        nOld, control.M, tp.machineNumbers.data(), control.machineNumbers.data(),
        tp.machineDefs.empty() ? nullptr : tp.machineDefs.data(),
        control.machineDefs.empty() ? nullptr : control.machineDefs.data(), map);
    const int16_t* mdefaults = control.machineValues.empty() ? nullptr : control.machineValues.data();
    // Equal lists leave the machine values untouched, unless their vector has the wrong length and
    // must be rebuilt to control.M entries.
    if (r != 0 || tp.machineValues.size() != static_cast<size_t>(control.M)) {
      std::vector<int16_t> fresh(std::max<int16_t>(control.M, 0), 0);
      std::vector<int16_t> old = tp.machineValues;
      old.resize(std::max<size_t>(old.size(), static_cast<size_t>(nOld)), 0);
      RemapParamValues(control.M, map, tp.machineDefs.empty() ? nullptr : tp.machineDefs.data(),
                       control.machineDefs.empty() ? nullptr : control.machineDefs.data(), old.data(),
                       mdefaults, fresh.data());
      tp.machineValues = std::move(fresh);
    }
    worst = std::max(worst, r);
  }
  // Set only after both comparisons, which still needed the template's old counts.
  tp.S = control.S;
  tp.M = control.M;
  // Mode 1 drops the lists, so they must be loaded again before another merge. Other modes copy
  // the control's lists, which now describe the converted values.
  if (defsMode == 1) {
    FreeParamTable(kSecNumbers | kSecDefs, tp);
  } else {
    tp.sewNumbers = control.sewNumbers;
    tp.machineNumbers = control.machineNumbers;
    tp.sewDefs = control.sewDefs;
    tp.machineDefs = control.machineDefs;
    tp.allocated |= kSecNumbers | kSecDefs;
  }
  return rowsNew ? 4 : worst;
}
