/*
 * Moves templates between disk and memory: one function reads a file, checks its header against
 * the current template model and merges it into the layout of the control table for its kind. The
 * reader hands its message text back, while the pattern-level load shows it and then marks the
 * template in g_TemplateState as present. Saving goes the other way, from the same state table,
 * and borrows the control table's lists when the template has none. The remaining functions build
 * paths, classify a file's state and fill the standard table with one row of the control file.
 */
#include "templates/template_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_table.h"
#include "app/settings_profile.h"
#include "app/text_checks.h"
#include "platform/c_number.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "app/user_host.h"
#include "platform/paths.h"
#include "templates/template_state.h"

namespace {

void Show(const std::string& text) { sq5::UserMessage(sq5::kMsgOwnText, text, ""); }

const MachineModelRecord* TemplateModel() { return GetModelRecord(GetTemplateModelIndex()); }

void FillHeaderNames(ParamTable& t, const MachineModelRecord& m) {
  // The series name takes bytes 0 to 9 and the model name bytes 10 to 29. A name that fills its
  // field has no terminating zero, so readers must go by the field width.
  std::memset(t.header.data(), 0, 50);
  std::strncpy(reinterpret_cast<char*>(t.header.data()), m.seriesName, 10);
  std::strncpy(reinterpret_cast<char*>(t.header.data()) + 10, m.modelName, 20);
}

}  // namespace

bool IsTemplateShape(int kind, int pattern) {
  if (kind == kTemplateYvk) {
    // These are the patterns that kYvkEnabled in template_shapes.cpp enables; 2, 5 and 7 to 13 are
    // the gaps. Keep the two lists in step.
    for (int p : {0, 1, 3, 4, 6, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25})
      if (p == pattern) return true;
    return false;
  }
  if (kind == kTemplateKfn)
    return pattern >= 0 && pattern <= 28 && pattern != 9 && pattern != 19 && pattern != 24;
  return false;
}

int ReadTemplateFile(ParamTable& t, const std::string& path, int kind, int scope, std::string* text) {
  // Scope 0 reads the header alone and ends after the model check, so neither the shape test nor
  // the merge runs for it.
  const int r = ReadParamTableFile(path, scope == 0 ? kSecHeader : kSecHeader | kSecCounts | kSecNumbers |
                                                               kSecDefs | kSecValues, t);
  if (r != 1) {
    if (text != nullptr) {
      if (r == -4) *text = TemplateMessage(sq5::kMsgOpenError);
      else if (r == -2) *text = TemplateMessage(sq5::kMsgFileFormat);
      else if (r == -1) *text = TemplateMessage(sq5::kMsgMemory);
      else *text = TemplateMessage(sq5::kMsgFileUnreadable);
    }
    return r;
  }
  const MachineModelRecord* m = TemplateModel();
  int flags = 0;
  if (m != nullptr) {
    const int h = CheckTemplateHeader(t, m->seriesName, m->modelName);
    if (h == 1 || h == 2) {
      if (text != nullptr) *text = TemplateMessage(sq5::kMsgOtherMachineFile);
      return h;
    }
    // Result 4 still counts as the right machine and becomes flag 16, while 1 and 2 end the read
    // and are returned as they are.
    if (h == 4) flags = 16;
  }
  if (scope == 0) return flags;
  const int shape = t.ShapeNumber();
  if (!IsTemplateShape(kind, shape)) {
    if (text != nullptr) *text = TemplateMessage(sq5::kMsgFileUnreadable);
    return 4;
  }
  ParamTable* control = ControlTable(kind);
  if (control == nullptr) return -1;
  bool readHere = false;
  if (!control->Has(kSecValues)) {
    // A control table that already has its counts keeps its lists and gets just the values read
    // back; an empty one needs all four sections.
    const bool empty = control->S == 0 && control->M == 0 && control->P == 0;
    const std::string cpath = g_TemplateFiles.programFolder + "/" + TemplateControlFileName(kind);
    const int c = ReadParamTableFile(cpath, empty ? kSecCounts | kSecNumbers | kSecDefs | kSecValues
                                                  : kSecValues,
                                     *control);
    if (c != 1) {
      if (text != nullptr) {
        const std::string name = TemplateControlFileName(kind);
        if (c == -1) *text = TemplateMessage(sq5::kMsgMemory);
        else *text = TemplateMessage(c == -2 ? sq5::kMsgFileFormat : sq5::kMsgOpenError) + " ( " + name + " )";
      }
      // Control-file errors are moved down by 100 so that the caller can tell them from errors of
      // the template itself: -4 becomes -104 and -2 becomes -102. Out of memory stays -1.
      return c == -4 ? -104 : c == -2 ? -102 : c == -1 ? -1 : -110;
    }
    readHere = true;
  }
  const int merged = MergeTemplateWithControl(t, *control, shape, scope == 1 ? 1 : 2);
  // Values read for this merge alone are released again, on the failure path too, so the control
  // table does not keep them.
  if (readHere) FreeParamTable(kSecValues, *control);
  if (merged < 0) {
    if (text != nullptr) *text = TemplateMessage(sq5::kMsgMemory);
    return -1;
  }
  // The flags add up: a file with header result 4 whose merge returned 2 gives 16 + 32 = 48.
  return flags + (merged >= 2 ? 32 : 0);
}

int LoadControlFileForModel(int modelIndex, int patternRow) {
  const MachineModelRecord* m = GetModelRecord(modelIndex);
  if (m == nullptr || (m->modelCode != 101 && m->modelCode != 201)) return sq5::kMsgStandardModelMissing;
  const int kind = m->modelCode == 101 ? kTemplateKfn : kTemplateYvk;
  ParamTable& t = g_TemplateState.standard;
  InitParamTable(t);
  const std::string path = g_TemplateFiles.programFolder + "/" + TemplateControlFileName(kind);
  // The pattern number serves as the row number in the control file, and is then stored in the
  // header as the shape.
  const int r = ReadParamTableFileRow(path, kSecCounts | kSecNumbers | kSecDefs | kSecValues, patternRow, t);
  if (r == -1) return sq5::kMsgMemory;
  if (r != 1) return sq5::kMsgControlFileUnread;
  FillHeaderNames(t, *m);
  t.SetShapeNumber(static_cast<int16_t>(patternRow));
  // The flags are not among the sections read above, so they need their own allocation.
  if (AllocParamTable(kSecFlags, t) < 0) return sq5::kMsgMemory;
  return 0;
}

int TemplateFilePath(bool forSaving, const char* numberText, std::string* path) {
  const int n = numberText != nullptr ? static_cast<int>(std::strlen(numberText)) : 0;
  // Null, empty or non-integer text becomes 0, which the range test below rejects with the same
  // message as 0 or 1000.
  const long value = n > 0 && IsSignedText(numberText, n) && IsIntegerText(numberText, 0)
                         ? std::strtol(numberText, nullptr, 10)
                         : 0;
  if (value < 1 || value > 999) {
    Show(TemplateMessage(sq5::kMsgNumberRange999));
    return 1;
  }
  const std::string data = GetProfileString("HD", "HD_PATH", "");
  if (data.empty()) {
    Show(TemplateMessage(sq5::kMsgHdPathNotSet));
    return 2;
  }
  const MachineModelRecord* m = TemplateModel();
  if (m == nullptr) return 2;
  std::string folder = data;
  // The data path is known to be non-empty here, so back() is valid.
  if (folder.back() != '/') folder += '/';
  folder += "Template/";
  char name[128];
  // The number is padded to three digits: 7 gives 007. The range test above keeps it from growing
  // longer.
  std::snprintf(name, sizeof name, "%s%s%.3ld%s", m->seriesName, m->modelName, value, ".TP");
  *path = folder + name;
  // For loading, the path is returned without testing that the folder or file exists.
  if (!forSaving) return 0;
  if (sq5::IsEnterableFolder(folder)) return 0;
  if (sq5::UserConfirm(sq5::kConfirmOwnText, TemplateConfirm(sq5::kConfirmCreateFolder), sq5::kMbOkCancel, "") != sq5::kIdOk) return 4;
  if (sq5::MakeFolders(folder) != 0) {
    Show(TemplateMessage(sq5::kMsgFolderNotCreated));
    return 3;
  }
  return 0;
}

int GetFileState(const std::string& path) {
  const sq5::PathStatus status = sq5::StatusOf(path);
  // Without permission to look the file up, it is reported as not accessible, not as missing.
  if (!status.exists) return status.error == EACCES ? 4 : 0;
  const std::string name = path.substr(path.find_last_of('/') + 1);
  // The hidden test comes before the access tests, so a read-only file whose name starts with a
  // dot gives 3, not 2.
  if (!name.empty() && name[0] == '.') return 3;
  if (!sq5::IsReadable(path)) return 4;
  if (!sq5::IsWritable(path)) return 2;
  return 1;
}

std::string CompanionTemplatePath(const std::string& patternPath) {
  const size_t slash = patternPath.find_last_of('/');
  const size_t dot = patternPath.find_last_of('.');
  // A dot before the last slash belongs to a folder name: "a.b/pat" becomes "a.b/pat.TP", while
  // "a/pat.x" becomes "a/pat.TP".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return patternPath + ".TP";
  return patternPath.substr(0, dot) + ".TP";
}

int LoadPatternTemplateFile(const std::string& path) {
  if (SelectTemplateContext(1) == 0) {
    Show(TemplateMessage(sq5::kMsgTemplateUnread));
    return -1;
  }
  TemplateState& s = g_TemplateState;
  std::string text;
  InitParamTable(s.current);
  const int flags = ReadTemplateFile(s.current, path, s.templateSlots[0].kind, 2, &text);
  auto fail = [&](bool showReader) {
    if (showReader && !text.empty()) Show(text);
    Show(TemplateMessage(sq5::kMsgTemplateUnread) + "\n" + path);
    FreeParamTable(kSecNumbers | kSecDefs | kSecValues, s.current);
    return -1;
  };
  // For -10, -4 and -2 the general message with the path is enough. Other failures, such as -1 or
  // the control-file codes from -102 down, show the reader's own text first.
  if (flags < 0) return fail(flags != -10 && flags != -4 && flags != -2);
  // The low bits hold the rejections 1, 2 and 4; 16 and 32 lie above them and do not stop the
  // load.
  if (flags & 0xF) {
    Show(TemplateMessage(sq5::kMsgTemplateChanged));
    return fail(false);
  }
  int result = 0;
  if (!(flags & 16)) {
    Show(TemplateMessage(sq5::kMsgTemplateChanged));
    result = 1;
  }
  if (flags & 32) Show(TemplateMessage(sq5::kMsgTemplateRewritten));
  s.templatePresent = 1;
  s.pendingState = 2;
  return result;
}

int SavePatternTemplateFile(const std::string& path) {
  TemplateState& s = g_TemplateState;
  if (s.templatePresent == 0) {
    Show(TemplateMessage(sq5::kMsgTemplateNotWritten));
    return 1;
  }
  // The mark is set before the copy is made, so the table in memory and the file both carry it.
  s.current.header[kHeaderSavedWithPattern] |= 1;
  ParamTable copy = s.current;
  // A committed template keeps values only; the file carries the lists.
  const ParamTable* control = ControlTable(s.templateSlots[0].kind);
  if (copy.sewNumbers.empty() && control != nullptr) {
    copy.sewNumbers = control->sewNumbers;
    copy.machineNumbers = control->machineNumbers;
    copy.sewDefs = control->sewDefs;
    copy.machineDefs = control->machineDefs;
  }
  if (WriteParamTableFile(path, kSecHeader | kSecCounts | kSecNumbers | kSecDefs | kSecValues, copy) == 1)
    return 0;
  if (GetLastFileErrno() == ENOSPC) Show(TemplateMessage(sq5::kMsgDiskFull));
  Show(TemplateMessage(sq5::kMsgTemplateNotWritten) + "\n" + path);
  return 1;
}
