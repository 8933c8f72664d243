/*
 * Prepares, runs and measures the generator programs, all within one private run folder.
 * TemplateRunFolder makes that folder on first need and remembers it in g_TemplateFiles;
 * WriteToolParameterFile puts the parameters there, and RunConsoleTool starts the program in it
 * under a time limit. ReadToolResultFile then walks the result without building anything and
 * gathers its statistics, using the word table from InitToolWordTable that the conversion into
 * elements uses as well. ExceedsMaxPitch compares a longest stitch with the limit in force.
 */
#include "templates/tool_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/user_host.h"
#include "platform/child_process.h"
#include "platform/file_system.h"
#include "templates/template_state.h"

namespace {

// A reference, not a copy: clearing it here clears the folder for other users of g_TemplateFiles
// too.
std::string& g_runFolder = g_TemplateFiles.runFolder;

int16_t Int16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

}  // namespace

std::string ToolFailureText(int message, const char* programName) {
  return TemplateMessage(message) + TemplateMessage(sq5::kMsgCalculationProgramLabel) + programName;
}

// Returns the remembered folder while it can still be entered and otherwise makes a new one, under
// runParent if set, else under the work folder. An empty string means that no folder could be had.
std::string TemplateRunFolder() {
  if (!g_runFolder.empty() && sq5::IsEnterableFolder(g_runFolder)) return g_runFolder;
  g_runFolder.clear();
  const std::string parent =
      !g_TemplateFiles.runParent.empty() ? g_TemplateFiles.runParent : std::string(g_WorkFolder);
  if (parent.empty() || !sq5::IsEnterableFolder(parent)) return {};
  g_runFolder = sq5::MakePrivateFolder(parent, "template-");
  return g_runFolder;
}

// Empty when there is no run folder, so callers test the path before opening it. Asking for a path
// can create the folder.
std::string TemplateRunPath(const char* name) {
  const std::string folder = TemplateRunFolder();
  return folder.empty() ? std::string() : folder + "/" + name;
}

void RemoveTemplateRunFolder() {
  sq5::RemoveFolderAndFiles(g_runFolder);
  g_runFolder.clear();
}

// A file that does not exist counts as deleted; false means no folder or a failed removal.
bool DeleteRunFile(const char* name) {
  const std::string path = TemplateRunPath(name);
  if (path.empty()) return false;
  if (!sq5::PathExists(path)) return true;
  return sq5::RemoveFile(path);
}

// Writes the pairs that the flags select: mode 0 leaves a parameter out, mode 1 takes the table's
// value, other modes take the override. The first pair is always firstNumber with the shape
// number. Returns 0, -1 out of memory or -2 when the file could not be written.
int WriteToolParameterFile(ParamTable& t, int firstNumber, const char* fileName, std::string* text) {
  ParameterRecords records;
  t.fixedSewCount = 1;
  t.fixedSew[0] = ParamRecord{static_cast<int16_t>(firstNumber), t.ShapeNumber()};
  t.fixedMachineCount = 0;
  try {
    for (int i = 0; i < t.fixedSewCount; ++i) records.pattern.push_back(t.fixedSew[i]);
    auto fixedSew = [&](int16_t n) {
      for (int i = 0; i < t.fixedSewCount; ++i)
        if (t.fixedSew[i].number == n) return true;
      return false;
    };
    // The shortest of the three lengths limits the loop, so a count larger than its lists cannot
    // read past them; a negative count becomes 0.
    const size_t S = std::min({static_cast<size_t>(std::max<int16_t>(t.S, 0)), t.sewNumbers.size(),
                               t.sewFlags.size()});
    for (size_t i = 0; i < S; ++i) {
      const ParamFlag& f = t.sewFlags[i];
      // A number already written as a fixed pair is not written twice.
      if (f.mode == 0 || fixedSew(t.sewNumbers[i])) continue;
      int16_t v = f.override;
      if (f.mode == 1) v = !t.rows.empty() && i < t.rows[0].size() ? t.rows[0][i] : 0;
      records.pattern.push_back(ParamRecord{t.sewNumbers[i], v});
    }
    const size_t M = std::min({static_cast<size_t>(std::max<int16_t>(t.M, 0)),
                               t.machineNumbers.size(), t.machineFlags.size()});
    for (size_t i = 0; i < M; ++i) {
      const ParamFlag& f = t.machineFlags[i];
      if (f.mode == 0) continue;
      int16_t v = f.override;
      if (f.mode == 1) v = i < t.machineValues.size() ? t.machineValues[i] : 0;
      records.machine.push_back(ParamRecord{t.machineNumbers[i], v});
    }
  } catch (const std::bad_alloc&) {
    if (text != nullptr) *text = TemplateMessage(sq5::kMsgMemory);
    return -1;
  }
  const MachineModelRecord* m = GetModelRecord(GetTemplateModelIndex());
  if (m != nullptr) {
    const int sizes[2] = {m->sewingAreaWidth, m->sewingAreaHeight};
    for (int i = 0; i < 2; ++i) {
      // One and a half times the sewing area, kept within 50 to 300: 100000 gives 150, 20000 gives
      // 30 and so 50, 400000 gives 600 and so 300.
      const int w = static_cast<int>(sizes[i] / 1000.0 * 1.5);
      records.areaWord[i] = static_cast<int16_t>(std::clamp(w, 50, 300));
    }
  }
  const std::string path = TemplateRunPath(fileName);
  if (path.empty() || WriteParameterFileData(path, records) != 1) {
    if (text != nullptr) *text = TemplateMessage(sq5::kMsgNoIntermediateFile) + " ( " + fileName + " )";
    return -2;
  }
  return 0;
}

// Result 0 says only that the program ended, whatever its exit code and even by a signal; whether
// it succeeded must be read from its result file. Result 1 means it did not run to an end, with
// the reason in text.
int RunConsoleTool(const char* programName, std::string* text) {
  const std::string folder = TemplateRunFolder();
  if (folder.empty()) {
    // Never in a shared or guessed folder: no private folder, no run.
    if (text != nullptr) *text = TemplateMessage(sq5::kMsgNoIntermediateFile) + " ( " + programName + " )";
    return 1;
  }
  sq5::ChildRunOptions o;
  o.program = g_TemplateFiles.programFolder + "/" + programName;
  o.folder = folder;
  o.logFile = folder + "/" + programName + ".log";
  int seconds = g_TemplateFiles.timeLimitSeconds;
  // A limit of 0 or less would otherwise leave the program no time, so it becomes 60 seconds.
  if (seconds <= 0) seconds = 60;
  o.timeLimitMilliseconds = seconds * 1000;
  o.graceMilliseconds = 2000;
  // About every 20 ms while the generator runs: the windows keep painting
  // (the user host's), input waits.
  o.whileWaiting = [] { sq5::UserKeepWindowsPainting(); };
  const sq5::ChildRunResult r = sq5::RunChildProcess(o);
  switch (r.status) {
    case sq5::kChildExited:
    case sq5::kChildSignalled:
      return 0;
    case sq5::kChildTimedOut: {
      // A result cut off at the time limit is never taken for a result.
      for (int kind = 1; kind <= 2; ++kind)
        if (std::string(programName) == TemplateProgramName(kind))
          sq5::RemoveFile(folder + "/" + TemplateResultFileName(kind));
      if (text != nullptr) *text = ToolFailureText(sq5::kMsgCalculationIncomplete, programName);
      return 1;
    }
    case sq5::kChildNotFound:
      if (text != nullptr) *text = TemplateMessage(sq5::kMsgProgramMissing) + "\n" + o.program;
      return 1;
    case sq5::kChildFolderMissing:
      if (text != nullptr) *text = TemplateMessage(sq5::kMsgProgramPathMissing) + "\n" + o.program;
      return 1;
    case sq5::kChildNotExecutable:
      if (text != nullptr) *text = ToolFailureText(sq5::kMsgProgramInvalid, programName);
      return 1;
    default:
      if (text != nullptr) *text = ToolFailureText(sq5::kMsgProgramNotRun, programName);
      return 1;
  }
}

// The places have fixed meanings for both readers: 0 prefix, 1 start, 2 end, 3 stitch, 4 move, 5
// thread trim, 6 knife, 7 external output. For another kind count stays 0, which both readers
// refuse.
void InitToolWordTable(int kind, ToolWordTable& t) {
  t = ToolWordTable{};
  if (kind == kTemplateKfn) {
    const uint8_t w[8] = {0x80, 0x7D, 0xFD, 0x3F, 0x7E, 0xE0, 0xE2, 0};
    t.count = 7;
    for (int i = 0; i < 7; ++i) {
      t.word[i] = w[i];
      t.enabled[i] = 1;
    }
  } else if (kind == kTemplateYvk) {
    const uint8_t w[8] = {0x80, 0x7D, 0xFD, 0x3F, 0x7E, 0xE0, 0x00, 0x60};
    t.count = 8;
    for (int i = 0; i < 8; ++i) {
      t.word[i] = w[i];
      // Place 6 is switched off, so its 0 is never matched as a command word.
      t.enabled[i] = i == 6 ? 0 : 1;
    }
  }
}

// Returns 1 when read, -8 when the file does not open, -12 on a read error and -2 when it is too
// short or damaged. A status other than 0 also returns 1, with the statistics unfilled, so callers
// look at s.status first.
int ReadToolResultFile(const std::string& path, const ToolWordTable& table, ToolResultStats& s) {
  s = ToolResultStats{};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return -8;
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{f};
  auto read = [&](void* b, size_t n) -> int {
    const size_t got = std::fread(b, 1, n, f);
    if (got == n) return 0;
    return std::ferror(f) ? -12 : -2;
  };
  uint8_t b[10];
  if (int r = read(b, 2)) return r;
  s.status = Int16(b);
  if (s.status != 0) return 1;
  if (int r = read(b, 4)) return r;
  s.patternPairs = Int16(b);
  s.machinePairs = Int16(b + 2);
  // Negative counts are a damaged file.
  if (s.patternPairs < 0 || s.machinePairs < 0) return -2;
  // The pairs are only passed over, to reach the start word.
  for (int i = 0; i < s.patternPairs + s.machinePairs; ++i)
    if (int r = read(b, 4)) return r;
  if (table.count < 5) return -2;
  const uint8_t prefix = table.word[0];
  if (int r = read(b, 2)) return r;
  if (b[1] != prefix || b[0] != table.word[1]) return -2;
  bool seen[256] = {};
  int prevClass = 0;  // 0 none, 1 move, 2 stitch
  int px = 0, py = 0;
  auto measure = [](double len, int16_t& zero, double& shortest, double& longest) {
    // Zero lengths are counted apart, or the shortest length would be 0 as soon as two points
    // coincide. A negative shortest or longest counts as not yet set.
    if (len == 0) {
      ++zero;
      return;
    }
    if (shortest < 0 || len < shortest) shortest = len;
    if (longest < 0 || len > longest) longest = len;
  };
  for (;;) {
    if (int r = read(b, 2)) return r;
    if (b[1] != prefix || b[0] == table.word[1]) return -2;
    const uint8_t low = b[0];
    if (low == table.word[2]) break;
    int index = -1;
    for (int i = 3; i < table.count && i <= 7; ++i)
      if (table.enabled[i] && table.word[i] == low) index = i;
    if (index < 0) return -2;
    if (index == 3 || index == 4) {
      uint8_t p[10];
      if (int r = read(p, 10)) return r;
      const int y = Int16(p), x = Int16(p + 2);
      const int cls = index == 3 ? 2 : 1;
      const double len = std::sqrt(double(x - px) * (x - px) + double(y - py) * (y - py));
      if (prevClass == 0) {
        if (cls == 1 && x != 0) measure(len, s.zeroMoves, s.shortestMove, s.longestMove);
      } else if (cls == prevClass) {
        if (cls == 2) measure(len, s.zeroStitches, s.shortestStitch, s.longestStitch);
        else measure(len, s.zeroMoves, s.shortestMove, s.longestMove);
      } else if (x != px || y != py) {
        measure(len, s.zeroMoves, s.shortestMove, s.longestMove);
      }
      prevClass = cls;
      px = x;
      py = y;
      seen[p[4]] = true;
      // Only stitches count for the speed range; the speed stored with a move is ignored.
      if (cls == 2) {
        const int16_t speed = Int16(p + 6);
        if (s.lowestSpeed < 0 || speed < s.lowestSpeed) s.lowestSpeed = speed;
        if (s.highestSpeed < 0 || speed > s.highestSpeed) s.highestSpeed = speed;
      }
      s.minX = std::min<int16_t>(s.minX, static_cast<int16_t>(x));
      s.maxX = std::max<int16_t>(s.maxX, static_cast<int16_t>(x));
      s.minY = std::min<int16_t>(s.minY, static_cast<int16_t>(y));
      s.maxY = std::max<int16_t>(s.maxY, static_cast<int16_t>(y));
    } else if (index == 6) {
      // The two extra bytes after the knife word have to be consumed, or the next word would be
      // read out of step.
      if (int r = read(b, 2)) return r;
    }
  }
  int kinds = 0;
  for (bool k : seen) kinds += k ? 1 : 0;
  s.pointKinds = static_cast<int16_t>(kinds);
  return 1;
}

// Context 1 takes unit and limit from the global pitch settings, otherwise from the template's
// model; without a model record there is no limit to exceed.
int ExceedsMaxPitch(double longest) {
  double length = 0, limit = 0;
  if (g_TemplateState.context == 1) {
    length = longest * (g_MinSewPitch / 1000.0);
    limit = g_MaxSewPitch / 1000.0;
  } else {
    const MachineModelRecord* m = GetModelRecord(GetTemplateModelIndex());
    if (m == nullptr) return 0;
    length = longest * m->resolution;
    limit = m->largestPitch;
  }
  // The small margin lets a stitch exactly at the limit pass, even if the multiplication comes out
  // slightly above it.
  return length > limit + 1e-6 ? 1 : 0;
}
