/*
 * Holds DAT parameter data in g_DatRecordState and carries it between record text, memory and
 * patterns. On reading, ReadParameterWords resets the store of the kind, gathers the words of one
 * record, checks them with CheckParameterWordOrder and passes the record to StoreParameterRecord
 * when the next G or M code arrives. For output, BuildEasingTable and BuildSeamTable fill the area
 * tables through the shared walk WalkAreas, while the template engine fills the KFN and YVK slots.
 * The easing and seam writers write what is stored, so a table has to be built or read first.
 * Failed record reads and block writes leave a message code in g_DataErrorCode.
 */
#include "exchange/dat_records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/file_formats.h"
#include "app/message_ids.h"
#include "exchange/dat_interpret.h"
#include "kernel/rounding.h"
#include "machinedata/conversion_state.h"
#include "platform/state_reset.h"

DatRecordState g_DatRecordState;
// These references stay valid across a state reset because the reset assigns a fresh value to the
// same struct and does not replace the object.
std::vector<CIsekomi>& g_EasingRecords = g_DatRecordState.easingRecords;
std::vector<CNuime>& g_SeamRecords = g_DatRecordState.seamRecords;

namespace {
const sq5::StateReset kDatRecordReset("exchange/dat records", sq5::kStateOrderExchange,
                                      [] { g_DatRecordState = DatRecordState{}; });
}  // namespace

namespace {

// The format has to take an int first and a double second. snprintf cuts the text at the buffer
// size, so a longer format loses its tail and does not overrun.
std::string Printf(const char* format, int a, double b) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

std::string Printf2(const char* format, int a, int b) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

// One record block.
int WriteRecordBlock(DatOutput& out, const std::string& words) {
  // When no further block can be started, nothing is appended and the writers above stop at once.
  // Blocks written before that stay in the output.
  if (!StartDatBlock(out)) {
    g_DataErrorCode = sq5::kMsgNWordDigits;
    return -1;
  }
  AppendDatWord(out, words);
  return 0;
}

}  // namespace

// --- easing and seam records -------------------------------------------------------------

void ResetEasingData() {
  // Both tables go together, so building or reading one kind discards the records of the other.
  g_EasingRecords.clear();
  g_SeamRecords.clear();
}

namespace {

const CIsekomi* FindEasingRecord(int area) {
  for (const CIsekomi& r : g_EasingRecords)
    if (r.area == area) return &r;
  return nullptr;
}

}  // namespace

int GetAreaEasingAmount(int area) {
  const CIsekomi* r = FindEasingRecord(area);
  // Zero stands for three cases: no record, a record without flag 1, and a stored amount of 0.
  // GetAreaEasingState tells the last from the other two.
  return r != nullptr && (r->flags & 1) ? r->amount : 0;
}

int GetAreaEasingState(int area) {
  const CIsekomi* r = FindEasingRecord(area);
  if (r == nullptr || !(r->flags & 1)) return 0;
  return (r->flags & 4) ? 2 : 1;
}

int CheckEasingAreas(const CVRD42KDoc& doc) {
  if (doc.sewingList.IsEmpty()) return -1;
  // Numbering starts at 1 and divisions in the document header count too, which matches the area
  // numbers WalkAreas produces for the tables.
  int area = 1;
  for (const CMachine* c = doc.header.docCommandHead; c != nullptr; c = c->next)
    if (c->kind == kCmdAreaDivision) ++area;
  // The starting area is taken as having data here; area 1 is tested further down, when a command
  // after a sewing element is met. Areas that begin at a division inside an element get their real
  // state at that division.
  int state = 1;
  int feeds = 0, sewings = 0;
  for (const CSewing* s : doc.sewingList) {
    if (s->kind == kSewFeed) {
      ++feeds;
    } else {
      ++sewings;
      if (state == 0) return 1;
    }
    for (const CMachine* head : s->chainHeads) {
      for (const CMachine* c = head; c != nullptr; c = c->next) {
        if (c->kind == kCmdAreaDivision) {
          ++area;
          state = GetAreaEasingState(area);
          // The counters restart with the area, so the final result describes what follows the
          // last division and not the whole pattern.
          feeds = sewings = 0;
        } else if (sewings > 0 && area == 1 && GetAreaEasingState(1) == 0) {
          return 1;
        }
      }
    }
  }
  // At this point no area failed the test, and the counts cover the last area: sewing gives 0,
  // feeds alone give 2, and a division with nothing after it gives -1.
  if (sewings > 0) return 0;
  return feeds > 0 ? 2 : -1;
}

namespace {

// The walk over the areas of a pattern both tables share. measure: the
// amount an element adds between two of its needle indexes.
struct AreaWalk {
  int tension = 0;
  bool tensionOn = false;
  int amount = 0;
  bool amountMet = false;
};

// Steps are counted in units of resolution micrometres. With a resolution of 100, a step of (30,
// 40) has length 50 and gives 50 * 100 / 1000 = 5.0 mm.
double StepLength(const CSewing& s, int i, int resolution) {
  const IntPoint d = s.steps[i];
  return std::hypot(double(d.x), double(d.y)) * resolution / 1000.0;
}

// Walks the pattern; value(element, from, to) is what the needle points
// from..to of an element add to the area.
int WalkAreas(const CVRD42KDoc& doc, bool easing,
              const std::function<double(const CSewing&, int, int)>& value,
              const std::function<void(const AreaWalk&, double)>& closeArea) {
  // The walk keeps tension and amount across areas, because a value stays in force until another
  // command changes it; the sum alone restarts at each close.
  AreaWalk walk;
  double sum = 0.0;
  // The starting easing amount: the first easing command at the start of the
  // first element that is not a feed.
  if (easing) {
    // Finding the amount before the walk gives it to areas closed by header divisions as well, and
    // an equal command at the first sewing element is then no change. The search stops at the
    // first element that is not a feed, whether or not it holds an easing command.
    for (const CSewing* s : doc.sewingList) {
      if (s->kind == kSewFeed) continue;
      for (size_t i = 0; i < s->chainHeads.size(); ++i) {
        if (s->chainNeedleIndexes[i] != 0) continue;
        for (const CMachine* c = s->chainHeads[i]; c != nullptr; c = c->next)
          if (c->kind == kCmdEasing) {
            walk.amount = c->parameter1;
            walk.amountMet = true;
            break;
          }
      }
      break;
    }
  }
  // The callback gets the state in force at the end of the area, so a tension command met inside
  // an area applies to the whole record.
  auto close = [&] {
    closeArea(walk, sum);
    sum = 0.0;
  };
  for (const CMachine* c = doc.header.docCommandHead; c != nullptr; c = c->next) {
    if (c->kind == kCmdActiveTension) {
      walk.tension = c->parameter1;
      walk.tensionOn = true;
    } else if (c->kind == kCmdAreaDivision) {
      close();
    }
  }
  // Starting with true keeps the first element from closing an area before anything has been sewn.
  bool previousEndedWithArea = true;
  for (const CSewing* s : doc.sewingList) {
    int from = 0;
    for (size_t k = 0; k < s->chainHeads.size(); ++k) {
      // The clamp keeps a command index inside the element; an element without needle points gives
      // 0 and adds nothing.
      const int at = std::clamp<int>(s->chainNeedleIndexes[k], 0, std::max(0, s->needleCount - 1));
      // The part before the command is added first, so a division splits the element at its needle
      // point. With 10 needle points and a division at index 4, the closed area gets value(0, 4)
      // and the next one starts with value(4, 9).
      if (at > from) {
        sum += value(*s, from, at);
        from = at;
      }
      for (const CMachine* c = s->chainHeads[k]; c != nullptr; c = c->next) {
        if (c->kind == kCmdActiveTension) {
          walk.tension = c->parameter1;
          walk.tensionOn = true;
        } else if (c->kind == kCmdAreaDivision) {
          // A changed amount at the start of a sewing element begins a new area without a division
          // command, since a record holds one amount. If the previous element had a division, the
          // extra close is left out, as it could produce an empty area.
          close();
        } else if (easing && c->kind == kCmdEasing && at == 0 && s->kind != kSewFeed &&
                   (c->parameter1 != walk.amount || !walk.amountMet)) {
          if (!previousEndedWithArea && walk.amountMet) close();
          walk.amount = c->parameter1;
          walk.amountMet = true;
        }
      }
    }
    // The rest of the element belongs to the area still open, which may go on into the following
    // elements.
    if (s->needleCount - 1 > from) sum += value(*s, from, s->needleCount - 1);
    previousEndedWithArea = HasAreaDivisionCommand(*s) != 0;
  }
  // The last area has no division after it and is closed here. An empty pattern therefore still
  // gives one record, with sum 0.
  close();
  return 0;
}

}  // namespace

int BuildEasingTable(const CVRD42KDoc& doc) {
  ResetEasingData();
  // A resolution that is missing or negative falls back to 100, so lengths do not collapse to
  // zero.
  const int resolution = doc.header.resolution > 0 ? doc.header.resolution : 100;
  bool empty = false;
  int area = 0;
  WalkAreas(
      doc, true,
      [&](const CSewing& s, int from, int to) {
        if (s.kind == kSewFeed) return 0.0;
        double length = 0.0;
        // Step i leads to needle point i, so the step at from is left out: it was counted with the
        // preceding part or leads into the element. The size test guards against fewer steps than
        // needle points.
        for (int i = from + 1; i <= to && i < static_cast<int>(s.steps.size()); ++i)
          length += StepLength(s, i, resolution);
        return length;
      },
      [&](const AreaWalk& walk, double length) {
        CIsekomi r;
        r.activeTension = walk.tension;
        r.area = ++area;
        r.amount = walk.amount;
        r.length = length;
        r.flags = (walk.tensionOn ? 16 : 0) | (walk.amountMet ? 1 : 0);
        // An empty area is still stored, which keeps the area numbers consecutive; the caller
        // learns of it from the result 1.
        if (length <= 0.0) empty = true;
        g_EasingRecords.push_back(r);
      });
  return empty ? 1 : 0;
}

int BuildSeamTable(const CVRD42KDoc& doc) {
  ResetEasingData();
  bool empty = false;
  int area = 0;
  bool areaStarted = false;
  WalkAreas(
      doc, false,
      [&](const CSewing& s, int from, int to) {
        if (s.kind == kSewFeed) return 0.0;
        // Every needle point after the area's first one.
        int count = to - from + (from == 0 ? 1 : 0);
        // The first needle point of an area is not a stitch. For 10 points divided at index 4, the
        // first part has 4 - 0 + 1 = 5 points and counts 4; the second has points 5 to 9 and also
        // counts 4.
        if (!areaStarted && count > 0) {
          areaStarted = true;
          --count;
        }
        return static_cast<double>(count);
      },
      [&](const AreaWalk& walk, double stitches) {
        CNuime r;
        r.activeTension = walk.tension;
        r.area = ++area;
        r.stitches = static_cast<int>(stitches);
        r.flags = walk.tensionOn ? 4 : 0;
        if (r.stitches <= 0) empty = true;
        g_SeamRecords.push_back(r);
        // Cleared after the record is stored, so the next area drops its own first point again.
        areaStarted = false;
      });
  return empty ? 1 : 0;
}

int WriteEasingRecords(DatOutput& out) {
  // M24 opens the record part; CopyStandardFormatToTemp uses it to switch from the vector text to
  // the parameter text.
  if (WriteRecordBlock(out, "M24") < 0) return -1;
  bool written = false;
  int lastTension = 0;
  for (const CIsekomi& r : g_EasingRecords) {
    // M61 stays in force for the records that follow, so it is written on a change only: tensions
    // 30, 30, 45 give two M61 blocks. The written flag is needed because a first tension of 0
    // would otherwise look unchanged.
    if ((r.flags & 16) && (!written || r.activeTension != lastTension)) {
      if (WriteRecordBlock(out, Printf2("M61 P%d X%d", 1, r.activeTension)) < 0) return -1;
      written = true;
      lastTension = r.activeTension;
    }
    if (r.area <= 0) continue;
    if (WriteRecordBlock(out, Printf("M73 K%d I%.3f", r.area, r.length)) < 0) return -1;
    // Amounts are kept in tenths, so 15 becomes X1.500. The three decimals also supply the decimal
    // point without which ReadParameterWords rejects the word.
    if (WriteRecordBlock(out, Printf("M74 K%d X%.3f", r.area, r.amount / 10.0)) < 0) return -1;
  }
  return 0;
}

int WriteSeamRecords(DatOutput& out) {
  if (WriteRecordBlock(out, "M24") < 0) return -1;
  bool written = false;
  int lastTension = 0;
  for (const CNuime& r : g_SeamRecords) {
    if ((r.flags & 4) && (!written || r.activeTension != lastTension)) {
      if (WriteRecordBlock(out, Printf2("M61 P%d X%d", 1, r.activeTension)) < 0) return -1;
      written = true;
      lastTension = r.activeTension;
    }
    if (r.area <= 0) continue;
    if (WriteRecordBlock(out, Printf2("M73 K%d X%d", r.area, r.stitches)) < 0) return -1;
  }
  return 0;
}

// --- parameter records -------------------------------------------------------------------

namespace {

// Word bits of CheckParameterWordOrder.
int WordBit(int letter) {
  switch (letter) {
    case 'K': return 1;
    case 'X': return 2;
    case 'Y': return 4;
    case 'I': return 8;
    case 'J': return 16;
    case 'P': return 32;
    case 'S': return 64;
    default: return 0;
  }
}

}  // namespace

void ClearParameterRecord(int code, ParameterRecord& record) {
  record = ParameterRecord{};
  // M71 and M72 start at X1, so if neither text nor engine sets them, the KFN writer still puts
  // out "M71 X1" and "M72 X1".
  if (code == 71 || code == 72) record.x = 1;
}

void ResetParameterRecords(int kind) {
  if (kind == 1) g_KfnRecords = KfnParameterSlots{};
  else if (kind == 2) g_YvkRecords = YvkParameterSlots{};
  else ResetEasingData();
  if (kind == 1) {
    for (ParameterRecord& r : g_KfnRecords.shapes) ClearParameterRecord(66, r);
    for (ParameterRecord& r : g_KfnRecords.reals) ClearParameterRecord(68, r);
    for (ParameterRecord& r : g_KfnRecords.integers) ClearParameterRecord(69, r);
    ClearParameterRecord(71, g_KfnRecords.m71);
    ClearParameterRecord(72, g_KfnRecords.m72);
  }
}

int CheckParameterWordOrder(int code, int letter, int* wordFlags) {
  // Each code's words in order; S of M66 anywhere.
  const char* order = nullptr;
  switch (code) {
    case 61: order = "PX"; break;
    case 66: order = "KXYIJP"; break;
    case 67: case 68: case 69: case 74: order = "KX"; break;
    case 70: case 71: case 72: order = "X"; break;
    case 73: order = "KI"; break;  // I or X after K
    default: return 1;
  }
  const int bit = WordBit(letter);
  if (code == 66 && letter == 'S') {
    if (*wordFlags & bit) {
      g_DataErrorCode = sq5::kMsgNotStandardFormat;
      return -2;
    }
    *wordFlags |= bit;
    return 0;
  }
  std::string words = order;
  if (code == 73) words = "KIX";
  const size_t at = words.find(static_cast<char>(letter));
  if (bit == 0 || at == std::string::npos) return 1;
  if (*wordFlags & bit) {
    g_DataErrorCode = sq5::kMsgNotStandardFormat;
    return -2;
  }
  // Every word after this one in the order must still be missing.
  const std::string later = code == 73 ? (letter == 'K' ? "IX" : "") : words.substr(at + 1);
  for (char c : later) {
    if (*wordFlags & WordBit(c)) {
      g_DataErrorCode = sq5::kMsgWordOrder;
      return -1;
    }
  }
  if (code == 73 && letter != 'K' && !(*wordFlags & 1)) {
    g_DataErrorCode = sq5::kMsgWordOrder;
    return -1;
  }
  *wordFlags |= bit;
  return 0;
}

namespace {

// Slot of a KFN M66 record by K and P; -1 when not accepted.
int KfnShapeSlot(int k, int p) {
  // The K number selects the slot and P has to fit it. Some slots serve two K numbers, such as K7
  // P5 and K10 P9 in slot 1, so the record stored later replaces the earlier one. The slot order
  // is also the write order.
  if (k == 4 && p >= 3 && p <= 9) return 0;
  if ((k == 7 && p == 5) || (k == 10 && p == 9)) return 1;
  if (k == 8 && p == 5) return 2;
  if (k == 1 && p == 1) return 3;
  if (k == 2 && p >= 3 && p <= 9) return 4;
  if ((k == 5 && p == 5) || (k == 9 && p == 9)) return 5;
  if (k == 6 && p == 5) return 6;
  if (k == 3 && p == 2) return 7;
  return -1;
}

int KfnRealSlot(int k) {
  switch (k) {
    case 1: return 0;
    case 2: return 1;
    case 6: case 9: return 2;
    case 3: return 3;
    case 4: return 4;
    case 8: case 10: return 5;
    default: return -1;
  }
}

int YvkShapeSlot(int k, int p) {
  if (k == 100 && p >= 100 && p <= 112) return 0;
  if (k == 101 && p == 200) return 1;
  if (k == 102 && p == 201) return 2;
  if (k == 103 && p == 202) return 3;
  return -1;
}

int Required(int kind, int code) {
  switch (code) {
    // S is absent from this set because it is optional in M66. A result of 0 marks a code that is
    // no record.
    case 66: return 1 | 2 | 4 | 8 | 16 | 32;
    case 70: case 71: case 72: return 2;
    case 73: return kind == 3 ? (1 | 8) : (1 | 2);
    case 67: case 68: case 69: case 74: return 1 | 2;
    default: return 0;
  }
}

// A new area is appended on first use, so M73 and M74 of the same K meet in one record whichever
// comes first. The pointer holds until the next append to the vector.
CIsekomi* EasingRecordFor(int area, bool* appended) {
  for (CIsekomi& r : g_EasingRecords)
    if (r.area == area) return &r;
  g_EasingRecords.push_back(CIsekomi{});
  g_EasingRecords.back().area = area;
  *appended = true;
  return &g_EasingRecords.back();
}

}  // namespace

int StoreParameterRecord(int kind, int code, int wordFlags, int tensionFlag, int unitFlag,
                         int tension, ParameterRecord& record) {
  if (kind == 3 && code == 73 && (wordFlags & 2) && (wordFlags & 8)) return -1;
  const int required = Required(kind, code);
  if (required == 0 && code != 61) return 1;
  if ((wordFlags & required) != required) return 2;
  // Lengths are stored in millimetres: an inch value I2.0 becomes 50.8. The caller's record is
  // changed in place, so it must not be passed again with the unit flag set.
  if (unitFlag) {
    if (code == 66) {
      record.x *= 25.4;
      record.y *= 25.4;
      record.i *= 25.4;
      record.j *= 25.4;
    } else if (kind == 3 && code == 73) {
      record.i *= 25.4;
    }
    record.unitFlag = 0;
  }
  if (kind == 1) {
    switch (code) {
      case 66: {
        const int slot = KfnShapeSlot(record.k, record.p);
        if (slot < 0) return 3;
        // The tension in force is attached to the record, which lets WriteShapeRecord repeat it in
        // front of the shape.
        record.flags = tensionFlag ? 1 : 0;
        record.tension = tension;
        g_KfnRecords.shapes[slot] = record;
        return 0;
      }
      case 68: {
        const int slot = KfnRealSlot(record.k);
        if (slot < 0) return 3;
        g_KfnRecords.reals[slot] = record;
        return 0;
      }
      case 69:
        if (record.k != 2 && record.k != 4) return 3;
        g_KfnRecords.integers[record.k == 2 ? 0 : 1] = record;
        return 0;
      case 70: {
        const int x = DatToInt(record.x);
        // X1 clears all three options and the other values each switch one on, so the order of M70
        // words matters. This is why the writer starts its block with M70 X1.
        if (x == 1) std::fill(std::begin(g_KfnRecords.options), std::end(g_KfnRecords.options), 0);
        else if (x == 2) g_KfnRecords.options[0] = 1;
        else if (x == 4) g_KfnRecords.options[1] = 1;
        else if (x == 5) g_KfnRecords.options[2] = 1;
        else return 4;
        return 0;
      }
      case 71:
      case 72: {
        const int x = DatToInt(record.x);
        if (code == 71 ? x < 1 : (x != 1 && x != 2)) return 4;
        record.flags = tensionFlag ? 1 : 0;
        record.tension = tension;
        (code == 71 ? g_KfnRecords.m71 : g_KfnRecords.m72) = record;
        return 0;
      }
      default: return 1;
    }
  }
  if (kind == 2) {
    switch (code) {
      case 66: {
        const int slot = YvkShapeSlot(record.k, record.p);
        if (slot < 0) return 3;
        record.flags = tensionFlag ? 1 : 0;
        record.tension = tension;
        g_YvkRecords.shapes[slot] = record;
        return 0;
      }
      case 67:
        if (record.k != 100) return 3;
        g_YvkRecords.m67 = record;
        return 0;
      case 68:
        if (record.k < 101 || record.k > 103) return 3;
        // K101 to K103 map to slots 0 to 2.
        g_YvkRecords.reals[record.k - 101] = record;
        return 0;
      default: return 1;
    }
  }
  // Easing records.
  bool appended = false;
  if (code == 73) {
    CIsekomi* r = EasingRecordFor(record.k, &appended);
    r->activeTension = tension;
    r->length = record.i;
    // The flags are added to those already there, so an M74 read earlier for the same area keeps
    // its amount.
    r->flags |= 2;
    if (tensionFlag) r->flags |= 16;
    return 0;
  }
  if (code == 74) {
    double x = record.x;
    // The amount is limited to -0.4 to 3.5 and flag 4 records that this happened. X5.0 is stored
    // as 35 tenths with flags 1 and 4, and GetAreaEasingState then returns 2.
    const bool clamped = x < -0.4 || x > 3.5;
    x = std::clamp(x, -0.4, 3.5);
    CIsekomi* r = EasingRecordFor(record.k, &appended);
    r->activeTension = tension;
    r->amount = TruncateTolerant(x * 10.0);
    // Flag 4 is removed first, so a repeated M74 within the limits also clears the mark of an
    // earlier clamped one.
    r->flags = (r->flags & ~4) | 1 | (clamped ? 4 : 0);
    if (tensionFlag) r->flags |= 16;
    return 0;
  }
  return 1;
}

namespace {

// The record walk of the parameter data (kind 1, 2) and of the easing
// records (kind 3). 0, 1 with skipped records, -1 failure; *ended set at
// M02.
int ReadParameterWords(DatText& text, int kind) {
  text.Rewind();
  ResetDatState();
  ResetParameterRecords(kind);
  // Set in advance, so the plain -1 returns below already carry a message. It is not cleared on
  // success; callers go by the result.
  g_DataErrorCode = sq5::kMsgNotStandardFormat;
  int code = 0;  // record code in progress, 0 none
  ParameterRecord record;
  int wordFlags = 0;
  bool wordError = false;
  bool skipped = false;
  int unit = 0;
  int tensionFlag = 0, tension = 0;
  bool sameBlock = false;
  int m61P = -1;
  // A record has no end mark, so it is stored when the next G or M code arrives. M61 is not
  // stored: it sets the tension for the records after it, and a faulty one leaves the earlier
  // tension in force.
  auto closeRecord = [&]() -> int {
    if (code == 0) return 0;
    if (code == 61) {
      if (!wordError && (wordFlags & 34) == 34 && m61P == 1) {  // P and X
        tensionFlag = 1;
        tension = DatToInt(record.x);
      }
    } else if (wordError) {
      skipped = true;
    } else {
      const int r = StoreParameterRecord(kind, code, wordFlags, tensionFlag, unit, tension, record);
      if (r == -100) {
        g_DataErrorCode = sq5::kMsgMemory;
        return -1;
      }
      // Result 1 means the code is no record of this kind and is passed over silently; other
      // refusals count as skipped records.
      if (r != 0 && r != 1) skipped = true;
    }
    code = 0;
    return 0;
  };
  for (;;) {
    int letter = 0;
    // The text has to end with M02. Reaching the end or a '%' before that is a failure, even if
    // records have already been stored.
    if (!ReadDatWordLetter(text, &letter) || letter == '%') return -1;
    if (letter == '\n') {
      text.Get();
      // A line break does not close the record: its words may go on in the next line, except S,
      // which has to share the block of its M66.
      sameBlock = false;
      continue;
    }
    DatNumber n;
    const int length = ReadDatNumber(text, &n, letter);
    if (length == 0) return -1;
    if (letter == 'G' || letter == 'M') {
      if (length > 2) return -1;
      // Closing comes before the new code is looked at, so a following G70 or G71 does not change
      // the unit of the finished record, and M02 still stores the last one.
      if (closeRecord() < 0) return -1;
      const int number = DatToInt(n.value);
      sameBlock = true;
      if (letter == 'G') {
        if (number == 70) unit = 1;
        else if (number == 71) unit = 0;
        if (SkipDatParameterWords(text, 0) < 0) return -1;
        continue;
      }
      if (number == 2) {
        SkipDatLine(text);
        return skipped ? 1 : 0;
      }
      const bool known = number == 61 || number == 70 ||
                         (kind == 1 && (number == 66 || number == 68 || number == 69 ||
                                        number == 71 || number == 72)) ||
                         (kind == 2 && (number == 66 || number == 67 || number == 68)) ||
                         (kind == 3 && (number == 73 || number == 74));
      if (!known || (kind == 3 && number == 70)) {
        if (SkipDatParameterWords(text, 0) < 0) return -1;
        continue;
      }
      code = number;
      wordFlags = 0;
      wordError = false;
      m61P = -1;
      if (code != 61 && code != 70) ClearParameterRecord(code, record);
      // M61 and M70 take over the working record without clearing it, so x is set to 0 here to
      // keep the value of the previous record out.
      if (code == 70 || code == 61) record.x = 0;
      continue;
    }
    if (code == 0) continue;
    if (letter == 'S' && !(code == 66 && sameBlock)) continue;
    const int order = CheckParameterWordOrder(code, letter, &wordFlags);
    if (order < 0) {
      wordError = true;
      continue;
    }
    if (order == 1) continue;
    // Integer words have no point and no minus sign, and their length is at most 4.
    const bool integer = !n.point && length <= 4 && n.value >= 0;
    switch (letter) {
      case 'K':
        if (!integer) wordError = true;
        record.k = DatToInt(n.value);
        break;
      case 'P':
        if (code == 61) {
          m61P = n.point ? -1 : DatToInt(n.value);
        } else {
          if (!integer) wordError = true;
          record.p = DatToInt(n.value);
        }
        break;
      case 'S':
        if (!integer) wordError = true;
        record.s = DatToInt(n.value);
        break;
      case 'X':
        if (code == 61) {
          // The comparison is negated so that a NaN is refused too.
          if (n.point || !(std::fabs(n.value) <= 9999)) wordError = true;
        } else if (code == 66 || code == 68 || code == 74) {
          if (!n.point) wordError = true;
        } else if (code == 73) {
          if (kind == 3) wordError = true;
          else if (!integer) wordError = true;
        } else if (!integer) {
          wordError = true;
        }
        // The limit keeps a later conversion to int in range. A word marked as an error is still
        // filled in, but closeRecord then drops the record.
        record.x = std::clamp(n.value, -1.0e9, 1.0e9);
        break;
      case 'Y':
        if (!n.point) wordError = true;
        record.y = std::clamp(n.value, -1.0e9, 1.0e9);
        break;
      case 'I':
      case 'J':
        if (!n.point || (code == 66 && n.value < 0)) wordError = true;
        (letter == 'I' ? record.i : record.j) = std::clamp(n.value, -1.0e9, 1.0e9);
        break;
      default: break;
    }
  }
}

}  // namespace

int ParseGCodeText(DatText& text) {
  const int result = ReadParameterWords(text, 3);
  // A code already set, such as the one for wrong word order, is kept because it says more than
  // the general message.
  if (result < 0 && g_DataErrorCode == 0) g_DataErrorCode = sq5::kMsgNotStandardFormat;
  return result;
}

int ReadTemplateParameterRecords(DatText& text, int kind) {
  return ReadParameterWords(text, kind);
}

int InterpretTemplateParameterData(DatText& text, int format, int* valueOut) {
  const int kind = format == 421 ? 1 : 2;
  const int records = ReadTemplateParameterRecords(text, kind);
  if (records < 0) return -1;
  // The template engine provided beside the file formats runs it.
  if (sq5::HoldsPlaceholder<sq5::TemplatePatternProvider>()) {
    g_DataErrorCode = sq5::kMsgStandardModelMissing;
    return -3;
  }
  // valueOut works both ways: its present value goes in, or -1 without a pointer, and the engine
  // may write to it.
  const int run = sq5::Provided<sq5::TemplatePatternProvider>().RunTemplate(
      kind, valueOut != nullptr ? *valueOut : -1, valueOut);
  if (run < 0) return run;
  if (run == 1) ShowDatNotice(sq5::kMsgStandardValuesChanged);
  g_DataErrorCode = 0;
  // When the engine changed values, the user gets a notice and the result is 0; otherwise a 1 for
  // skipped records is passed on.
  return run == 1 ? 0 : records;
}

namespace {

int WriteShapeRecord(DatOutput& out, const ParameterRecord& r) {
  // An unused slot still has k and p at -1 and is left out without an error.
  if (r.k <= 0 || r.p <= 0) return 0;
  if ((r.flags & 1) && WriteRecordBlock(out, Printf2("M61 P%d X%d", 1, r.tension)) < 0) return -1;
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "M66 K%d X%.3f Y%.3f I%.3f J%.3f P%d", r.k, r.x, r.y, r.i,
                r.j, r.p);
  std::string words = buffer;
  if (r.s >= 1) words += " S" + std::to_string(r.s);
  return WriteRecordBlock(out, words);
}

int WriteRealRecord(DatOutput& out, const ParameterRecord& r) {
  if (r.k <= 0) return 0;
  return WriteRecordBlock(out, Printf("M68 K%d X%.3f", r.k, r.x));
}

int WriteIntegerRecord(DatOutput& out, int code, const ParameterRecord& r) {
  // Slots with an X of 0 or less are left out like unused ones.
  if (r.k <= 0 || DatToInt(r.x) <= 0) return 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "M%02d K%d X%d", code, r.k, DatToInt(r.x));
  return WriteRecordBlock(out, buffer);
}

// Fills the records of a model from the current template before they are
// written; without the template engine they are written as they stand.
// 0, or -1 with the engine's message in g_DataErrorCode.
int FillRecordsForWriting(int kind) {
  if (sq5::HoldsPlaceholder<sq5::TemplatePatternProvider>()) return 0;
  // The slots are emptied first, so records of an earlier read cannot mix with those of the
  // current template.
  ResetParameterRecords(kind);
  const int code = sq5::Provided<sq5::TemplatePatternProvider>().FillRecords(kind);
  if (code == 0) return 0;
  g_DataErrorCode = code;
  return -1;
}

// Parameter data hold at least one shape record; without one (no template
// to fill them from: a pattern converted outside the editor) the file would
// say nothing, so it is refused with the template's message.
template <size_t N>
int RequireShapeRecord(const ParameterRecord (&shapes)[N]) {
  for (const ParameterRecord& r : shapes)
    if (r.k > 0 && r.p > 0) return 0;
  g_DataErrorCode = sq5::kMsgTemplateForStandardUnread;
  return -1;
}

}  // namespace

int WriteKfnParameterData(DatOutput& out, CVRD42KDoc& doc) {
  (void)doc;
  // Filling and the shape check both come before the first block, so a refused file gets no output
  // from here.
  if (FillRecordsForWriting(1) < 0) return -1;
  if (RequireShapeRecord(g_KfnRecords.shapes) < 0) return -1;
  const KfnParameterSlots& k = g_KfnRecords;
  // The options share one block: {1, 0, 1} gives "M70 X1 M70 X2 M70 X5". The leading X1 makes the
  // reader clear its options first.
  std::string options = "M70 X1";
  const int optionValues[3] = {2, 4, 5};
  for (int i = 0; i < 3; ++i)
    if (k.options[i]) options += " M70 X" + std::to_string(optionValues[i]);
  if (WriteRecordBlock(out, options) < 0) return -1;
  for (const ParameterRecord& r : k.shapes)
    if (WriteShapeRecord(out, r) < 0) return -1;
  for (const ParameterRecord& r : k.reals)
    if (WriteRealRecord(out, r) < 0) return -1;
  for (const ParameterRecord& r : k.integers)
    if (WriteIntegerRecord(out, 69, r) < 0) return -1;
  for (int code : {71, 72}) {
    const ParameterRecord& r = code == 71 ? k.m71 : k.m72;
    if (DatToInt(r.x) <= 0) continue;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "M%d X%d", code, DatToInt(r.x));
    if (WriteRecordBlock(out, buffer) < 0) return -1;
  }
  return 0;
}

int WriteYvkParameterData(DatOutput& out, CVRD42KDoc& doc) {
  (void)doc;
  if (FillRecordsForWriting(2) < 0) return -1;
  // The check has to follow the fill, which replaces the slots when an engine is present.
  if (RequireShapeRecord(g_YvkRecords.shapes) < 0) return -1;
  const YvkParameterSlots& y = g_YvkRecords;
  for (const ParameterRecord& r : y.shapes)
    if (WriteShapeRecord(out, r) < 0) return -1;
  if (WriteIntegerRecord(out, 67, y.m67) < 0) return -1;
  for (const ParameterRecord& r : y.reals)
    if (WriteRealRecord(out, r) < 0) return -1;
  return 0;
}
