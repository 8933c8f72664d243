#include "exchange/dat_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/file_formats.h"
#include "app/message_ids.h"
#include "exchange/dat_interpret.h"
#include "exchange/dat_records.h"
#include "exchange/dat_text.h"
#include "app/rescale.h"
#include "kernel/arcs.h"
#include "kernel/rounding.h"
#include "machinedata/command_rules.h"
#include "machinedata/conversion_state.h"

namespace {

std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string FormatInt(const char* format, int value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The writing state of one file.
struct Writer {
  DatOutput* out = nullptr;
  const MachineModelRecord* model = nullptr;
  int resolution = 100;  // 0.001 mm per unit
  int readResolution = 100;  // 0.001 mm per unit of the model read for
  int maxSpeed = 0;
  IntPoint pos{}, prevPos{}, centre{};
  std::string code = "   ", prevCode = "   ";
  int speed = 0, lastSpeed = 99999;
  int feedCode = 50, lastFeedCode = 99999;
  int pitch = 2400, lastPitch = 99999;
  int pendingColour = 0, lastColour = 0;
  bool forceNew = false, impliedDue = false, areaWritten = false, splineRestart = false;
  int easing = 0;
  bool areaClosed = false, notFeed = true, backTackWritten = false;
  int failure = 0;  // message number of a failure
  std::string refusal;  // what was refused, for the document's failure text
  int element = 0;      // the number of the element written (from 1)
  // The points of the line motion the reader takes as one element: G01
  // points go on in one element, across the editor's elements, while the
  // speed, the pitch and the thread stay (absolute, the first the point
  // the motion starts at).
  std::vector<IntPoint> linePoints;
  int lineSpeed = 0, linePitch = 0;

  // millimetres of a coordinate: resolution x value / 1000, single precision.
  std::string Millimetres(int32_t value) const {
    const double mm = static_cast<float>(static_cast<int64_t>(resolution) * value / 1000.0);
    return Format("%.3f", mm);
  }

  bool NewBlock() {
    if (!StartDatBlock(*out)) {
      failure = sq5::kMsgNWordDigits;
      return false;
    }
    return true;
  }

  bool WritePitchWord() {
    lastPitch = pitch;
    if (code == "M25" || code == "G00") return true;
    const std::string value = Format("%.3f", static_cast<float>(pitch / 1000.0));
    out->text += "G69 X" + value + " ";
    out->lineLength += static_cast<int>(value.size()) + 5;
    return true;
  }

  // The reader takes a coordinate within kDatLargestCoordinate units of the
  // model it reads for (message 161, the group left out otherwise): a point
  // beyond that refuses the file with the reader's message.
  bool Readable(int32_t value) {
    const double units = std::strtod(Millimetres(value).c_str(), nullptr) * 1000.0 / readResolution;
    if (std::fabs(units) <= kDatLargestCoordinate) return true;
    failure = sq5::kMsgDataCoordinateLimit;
    return false;
  }

  // A coordinate in the units the reader makes of its text.
  int64_t ReaderUnits(int32_t value) const {
    return std::llround(std::strtod(Millimetres(value).c_str(), nullptr) * 1000.0 / readResolution);
  }

  // The reader skips a point-sewing group with a move longer than the
  // model's largest pitch on an axis (message 329): such a step refuses the
  // file, naming the element and the limit.
  bool PointStepReadable() {
    if (code != "M25" || model == nullptr) return true;
    const double limit = model->largestPitch * 1000.0001;
    const double dx = std::fabs(double(ReaderUnits(pos.x) - ReaderUnits(prevPos.x))) * readResolution;
    const double dy = std::fabs(double(ReaderUnits(pos.y) - ReaderUnits(prevPos.y))) * readResolution;
    if (dx <= limit && dy <= limit) return true;
    failure = sq5::kMsgMaximumPitchExceeded;
    refusal = FormatInt("sewing element %d", element) + ": a needle step of " +
              Format("%.3f", std::max(dx, dy) / 1000.0) + " mm on an axis, longer than the largest pitch of " +
              Format("%.3f", model->largestPitch) + " mm of the model " + model->modelName;
    return false;
  }

  // One point of the current motion at pos (for arcs with the centre).
  bool WritePoint() {
    if (!Readable(pos.x) || !Readable(pos.y)) return false;
    if (!PointStepReadable()) return false;
    if ((code == "G02" || code == "G03") && (!Readable(centre.x) || !Readable(centre.y)))
      return false;
    const bool feed = code == "G00";
    // Feed codes are compared between feed blocks and speeds between
    // sewing blocks only, so that a value of the other kind never splits
    // the points of a motion into blocks of their own.
    const bool begin = forceNew || code != prevCode ||
                       (feed ? feedCode != lastFeedCode : speed != lastSpeed) ||
                       pitch != lastPitch || areaWritten || splineRestart;
    if (code == "G01") {
      // A block that starts with a thread number starts an element.
      const bool goesOn = !linePoints.empty() && prevCode == "G01" && speed == lineSpeed &&
                          pitch == linePitch && !(begin && pendingColour != 0);
      if (!goesOn) {
        linePoints.assign(1, prevPos);
        lineSpeed = speed;
        linePitch = pitch;
      }
      linePoints.push_back(pos);
    } else {
      linePoints.clear();
    }
    if (begin) {
      if (!NewBlock()) return false;
      WritePitchWord();
      out->text += code;
      out->lineLength += 3;
      lastSpeed = maxSpeed;
      lastFeedCode = 50;
      splineRestart = false;
    } else if (out->lineLength > 950) {
      if (!NewBlock()) return false;
    }
    forceNew = false;
    prevPos = pos;
    AppendDatWord(*out, " X" + Millimetres(pos.x));
    AppendDatWord(*out, " Y" + Millimetres(pos.y));
    if (code == "G02" || code == "G03") {
      AppendDatWord(*out, " I" + Millimetres(centre.x));
      AppendDatWord(*out, " J" + Millimetres(centre.y));
    }
    if (begin) {
      if (feed) {
        if (feedCode != 50) {
          // code x resolution / 1000 x 100, rounded to the nearest (halves
          // up) in whole numbers, so that every code reads back as itself.
          const long long f = (static_cast<long long>(feedCode) * resolution + 5) / 10;
          AppendDatWord(*out, FormatInt(" F%d", static_cast<int>(f)));
        }
        lastFeedCode = feedCode;
      } else {
        lastSpeed = speed;
        if (speed != maxSpeed) AppendDatWord(*out, FormatInt(" S%d", speed));
        WriteColourWord();
      }
      prevCode = code;
      areaWritten = false;
    }
    return true;
  }

  void WriteColourWord() {
    if (pendingColour == 0) return;
    AppendDatWord(*out, FormatInt(" T%d", pendingColour));
    lastColour = pendingColour;
    pendingColour = 0;
  }

  bool WriteChain(const CMachine* head) {
    if (impliedDue) {
      if (!NewBlock()) return false;
      AppendDatWord(*out, "M64");
      impliedDue = false;
      areaWritten = true;
      easing = 0;
      areaClosed = false;
    }
    const bool table = out->format == 423 || out->format == 424;
    for (const CMachine* c = head; c != nullptr; c = c->next) {
      const char* datCode = CommandKindToDatCode(c->kind);
      if (datCode == nullptr) {
        failure = sq5::kMsgUnsupportedCommandsFound;
        return false;
      }
      if (datCode[0] == 0) continue;
      if (std::strcmp(datCode, "T") == 0) {
        if (!table && pendingColour == 0) pendingColour = c->parameter1;
        continue;
      }
      if (std::strcmp(datCode, "M74") == 0) continue;
      if (table && std::strcmp(datCode, "M61") != 0 && std::strcmp(datCode, "M64") != 0) continue;
      if (!NewBlock()) return false;
      std::string word = datCode;
      switch (c->kind) {
        case kCmdDelay:
          word += FormatInt(" X%d", static_cast<int>(std::clamp<long long>(
                                        static_cast<long long>(c->parameter1) * 100, 0, 9999)));
          break;
        case kCmdExternalInput:
        case kCmdExternalOutput: word += FormatInt(" X%d", std::clamp(c->parameter1, 0, 255)); break;
        case kCmdActiveTension: word += FormatInt(" P1 X%d", c->parameter1); break;
        case kCmdKnifeCentre: word += " X1"; break;
        case kCmdKnifeCorner: word += " X2"; break;
        default: break;
      }
      AppendDatWord(*out, word);
    }
    forceNew = true;
    return true;
  }
};

const CMachine* ChainAt(const CSewing& e, int needle) {
  for (size_t i = 0; i < e.chainNeedleIndexes.size() && i < e.chainHeads.size(); ++i)
    if (e.chainNeedleIndexes[i] == needle) return e.chainHeads[i];
  return nullptr;
}

bool HasChainInside(const CSewing& e, int from, int to) {
  for (size_t i = 0; i < e.chainNeedleIndexes.size(); ++i)
    if (e.chainNeedleIndexes[i] > from && e.chainNeedleIndexes[i] < to) return true;
  return false;
}

bool ChainHolds(const CMachine* head, int kind) {
  for (const CMachine* c = head; c != nullptr; c = c->next)
    if (c->kind == kind) return true;
  return false;
}

bool OnlyEasing(const CMachine* head) {
  for (const CMachine* c = head; c != nullptr; c = c->next)
    if (c->kind != kCmdEasing) return false;
  return true;
}

// Whether a single back-tack can be written as M26: its needle points must
// be exactly the reversed stitches of its element, which must stand where
// the reader looks for it (just before for an end back-tack, just after a
// feed or the pattern start for a start back-tack).
bool CheckBackTackSource(const CSewing& tack, const std::vector<IntPoint>& needles,
                         const CSewing* before, const CSewing* after,
                         const std::vector<IntPoint>& beforeNeedles,
                         const std::vector<IntPoint>& afterNeedles) {
  const CAtrPntSew* a = tack.AttributeAs<CAtrPntSew>();
  if (a == nullptr || a->doubleBackTack != 0 || needles.size() < 2) return false;
  const int n = static_cast<int>(needles.size());
  for (size_t i = 0; i < tack.chainNeedleIndexes.size(); ++i) {
    const int at = tack.chainNeedleIndexes[i];
    if (tack.backTackFlags == 1) return false;
    if (at != n - 1 && !(at == 0 && OnlyEasing(tack.chainHeads[i]))) return false;
  }
  auto plain = [](const CSewing* s) {
    return s != nullptr && (s->kind == kSewNormal || s->kind == kSewPoint) &&
           !(s->sourceShape != nullptr && (s->sourceShape->kind == kShapeOpenCompound ||
                                           s->sourceShape->kind == kShapeClosedCompound));
  };
  if (tack.backTackFlags == 2) {
    if (!plain(before) || static_cast<int>(beforeNeedles.size()) < n) return false;
    for (int k = 0; k < n; ++k)
      if (needles[k] != beforeNeedles[beforeNeedles.size() - 1 - k]) return false;
    return HasChainInside(*before, static_cast<int>(beforeNeedles.size()) - n,
                          static_cast<int>(beforeNeedles.size())) == false;
  }
  if (tack.backTackFlags == 1) {
    if (!plain(after) || static_cast<int>(afterNeedles.size()) < n) return false;
    for (int k = 0; k < n; ++k)
      if (needles[k] != afterNeedles[n - 1 - k]) return false;
    return !HasChainInside(*after, 0, n - 1);
  }
  return false;
}

// The centre of the arc through a, m and b (rounded) and the side of b
// against the line a-m: 1 left (G03), 2 right (G02). False when the points
// are collinear or coincide.
bool ArcCentre(IntPoint a, IntPoint m, IntPoint b, IntPoint* centre, int* side) {
  double cx = 0, cy = 0;
  if (CircleFrom3Points(a.x, a.y, m.x, m.y, b.x, b.y, &cx, &cy) != kKernelOk) return false;
  *side = GetPointSideOfLine(a.x, a.y, m.x, m.y, b.x, b.y);
  if (*side == 0 || !(std::fabs(cx) < 2.0e9 && std::fabs(cy) < 2.0e9)) return false;
  *centre = IntPoint{RoundHalfAway(cx), RoundHalfAway(cy)};
  return true;
}

// The pitch the reader sews at, in units: the pitch word as it takes it,
// whole units of the model within its largest pitch.
double ReaderPitch(const Writer& w) {
  const double written = std::strtod(Format("%.3f", static_cast<float>(w.pitch / 1000.0)).c_str(), nullptr);
  int pitchValue = RoundHalfAway(written * 1000.0);
  if (w.model != nullptr)
    pitchValue = ClampRoundToMultiple(pitchValue, w.resolution, RoundHalfAway(w.model->largestPitch * 1000.0));
  return pitchValue / static_cast<double>(w.resolution);
}

// One arc motion of an arc element: the point it ends at, the centre it
// turns about and the way (1 left, G03; 2 right, G02); chainAt: the needle
// index of the element's command chain written after it (which ends the
// reader's group there), or -1.
struct ArcRun {
  IntPoint end{};
  IntPoint centre{};
  int side = 0;
  int chainAt = -1;
};

// The needle points the reader makes of arc motions written from start
// into one element: it makes each arc's middle point from the centre (its
// arc code tells the way), and at the end of each group stitches the chain
// of arcs so far at the pitch it reads, each arc on its own, adding the
// needle points beyond those the element holds. `ends` receives the
// number of needle points after each run's group. False when it could not
// (an arc it cannot make, a repeated shape point it refuses).
bool ReadBackArcs(const Writer& w, IntPoint start, const std::vector<ArcRun>& runs,
                  std::vector<IntPoint>* needles, std::vector<size_t>* ends = nullptr) {
  const double pitch = ReaderPitch(w);
  std::vector<IntPoint> chain{start};
  IntPoint at = start;
  needles->assign(1, start);
  for (size_t r = 0; r < runs.size(); ++r) {
    const ArcRun& run = runs[r];
    const int points[6] = {at.x, at.y, run.end.x, run.end.y, run.centre.x, run.centre.y};
    int arc[6];
    if (MakeArcFromCentre(run.side == 1 ? 1 : 0, points, arc) != kKernelOk) return false;
    const IntPoint middle{arc[2], arc[3]};
    if (middle == at || run.end == middle) return false;
    chain.push_back(IntPoint{middle.x - at.x, middle.y - at.y});
    chain.push_back(IntPoint{run.end.x - middle.x, run.end.y - middle.y});
    at = run.end;
    if (run.chainAt >= 0 || r + 1 == runs.size()) {
      std::vector<IntPoint> moves;
      std::vector<int> codes;
      int n = 0;
      if (StitchDatChain(kShapeArc, pitch, static_cast<int>(chain.size()), chain.data(), w.model, &moves,
                         &codes, &n) != kKernelOk)
        return false;
      IntPoint p = start;
      size_t count = 1;
      for (int i = 0; i < n; ++i) {
        if (i == 0 && moves[0] == IntPoint{0, 0}) continue;
        p = IntPoint{p.x + moves[i].x, p.y + moves[i].y};
        if (count++ >= needles->size()) needles->push_back(p);
      }
    }
    if (ends != nullptr) ends->push_back(needles->size());
  }
  return true;
}

// The needle moves the reader makes of a circle written as the two arcs
// from start to split and back about centre, turning by side. -1 when it
// could not.
int ReadBackCircleMoves(const Writer& w, IntPoint start, IntPoint split, IntPoint centre, int side) {
  std::vector<IntPoint> needles;
  if (!ReadBackArcs(w, start, {ArcRun{split, centre, side}, ArcRun{start, centre, side}}, &needles)) return -1;
  return static_cast<int>(needles.size()) - 1;
}

// Where a circle is split into the two arcs it is written as. The reader
// divides each arc on its own and rounds each count up, so the circle's
// stitches come back only when the two arcs share the slack of the
// circle's last stitch between them: the circle's own needle point half-way
// round does that, and otherwise points near it whose arcs share the slack
// in other ways are tried. Each candidate is checked against what the
// reader will make of it. False when none gives the circle's count.
bool FindCircleSplit(const Writer& w, const std::vector<IntPoint>& v, const std::vector<IntPoint>& needles,
                     IntPoint centre, int side, IntPoint* split) {
  const int n = static_cast<int>(needles.size()) - 1;
  if (n < 2 || w.pitch <= 0) return false;
  const IntPoint start = v[0];
  auto fits = [&](IntPoint p) {
    return p != start && ReadBackCircleMoves(w, start, p, centre, side) == n;
  };
  if (fits(needles[static_cast<size_t>(n / 2)])) {
    *split = needles[static_cast<size_t>(n / 2)];
    return true;
  }
  double cx = 0, cy = 0;
  if (CircleFrom3Points(v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y, &cx, &cy) != kKernelOk) return false;
  const double r = std::hypot(start.x - cx, start.y - cy);
  const double a0 = std::atan2(start.y - cy, start.x - cx);
  const double turn = side == 1 ? 1.0 : -1.0;
  const double stitches = kTwoPi * r / (w.pitch / static_cast<double>(w.resolution));
  const double slack = std::clamp(n - stitches, 0.0, 1.0);
  for (int k : {n / 2, (n + 1) / 2, n / 2 - 1, n / 2 + 1}) {
    if (k < 1 || k >= n) continue;
    for (double share : {0.5, 0.25, 0.75, 0.125, 0.875, 0.0, 1.0}) {
      const double a = a0 + turn * kTwoPi * (k - share * slack) / stitches;
      const IntPoint p{RoundHalfAway(cx + r * std::cos(a)), RoundHalfAway(cy + r * std::sin(a))};
      if (fits(p)) {
        *split = p;
        return true;
      }
    }
  }
  return false;
}

// The arc motions of shape vertices v[first..last] taken in (middle, end)
// pairs. False (message 134) when a pair makes no arc.
bool PlanArcRuns(Writer& w, const std::vector<IntPoint>& v, size_t first, size_t last,
                 std::vector<ArcRun>* runs) {
  for (size_t i = first; i + 2 <= last && i + 2 < v.size(); i += 2) {
    ArcRun run;
    if (!ArcCentre(v[i], v[i + 1], v[i + 2], &run.centre, &run.side)) {
      w.failure = sq5::kMsgArcData;
      return false;
    }
    run.end = v[i + 2];
    runs->push_back(run);
  }
  return true;
}

// Absolute shape vertices; a closed kind gets its first vertex again.
std::vector<IntPoint> Vertices(const CShape& shape) {
  std::vector<IntPoint> v = AbsoluteShapePoints(shape);
  const bool closed = shape.kind == kShapePolygon || shape.kind == kShapeClosedSpline ||
                      shape.kind == kShapeClosedCompound;
  if (closed && !v.empty() && v.back() != v.front()) v.push_back(v.front());
  return v;
}

// The arc motions of an arc or a circle element with commands inside its
// stitches: a command hangs at the point the data reach, so each arc of
// the shape is cut at the needle points that carry commands, each piece
// about the arc's own centre. The reader divides each piece on its own and
// rounds its count up, so a piece that ends on a needle point a hair
// beyond a whole number of stitches comes back with one more: where it
// does, the piece ends at a point a unit from the needle point instead.
// False unless the reader sews the pieces back into the element's needle
// points (each within a unit, as it sews every shape again) with every
// command after its own needle point; the element is then written as its
// needle points.
bool PlanArcRunsAtCommands(const Writer& w, const CSewing& e, int kind, const std::vector<IntPoint>& v,
                           const std::vector<IntPoint>& needles, std::vector<ArcRun>* runs) {
  // Data read as another model's units, and data whose elements end at
  // every block, are sewn otherwise.
  if (w.readResolution != w.resolution || w.out->format == 423 || w.pitch <= 0) return false;
  const int last = static_cast<int>(needles.size()) - 1;
  if (last < 2 || v.size() < 3) return false;
  // The shape's arcs: their three points and the needle point each ends at.
  struct Arc {
    IntPoint a, m, b;
    int endNeedle;
  };
  std::vector<Arc> arcs;
  if (kind == 2) {
    arcs.push_back({v[0], v[1], v[2], last});
  } else {
    if (v.size() % 2 == 0) return false;
    int from = 0;
    for (size_t i = 0; i + 2 < v.size(); i += 2) {
      int end = last;
      if (i + 3 < v.size()) {
        end = from + 1;
        while (end < last && needles[static_cast<size_t>(end)] != v[i + 2]) ++end;
        if (end >= last) return false;
      }
      arcs.push_back({v[i], v[i + 1], v[i + 2], end});
      from = end;
    }
  }
  std::vector<int> commands;
  for (int at : e.chainNeedleIndexes)
    if (at > 0 && at < last) commands.push_back(at);
  std::sort(commands.begin(), commands.end());
  commands.erase(std::unique(commands.begin(), commands.end()), commands.end());
  // The runs, each cut at a needle point first.
  std::vector<size_t> cuts;
  int from = 0;
  for (const Arc& arc : arcs) {
    IntPoint centre{};
    int side = 0;
    if (!ArcCentre(arc.a, arc.m, arc.b, &centre, &side)) return false;
    for (int at : commands) {
      if (at <= from || at >= arc.endNeedle) continue;
      cuts.push_back(runs->size());
      runs->push_back(ArcRun{needles[static_cast<size_t>(at)], centre, side, at});
    }
    const bool command = std::binary_search(commands.begin(), commands.end(), arc.endNeedle);
    runs->push_back(ArcRun{kind == 2 ? v[0] : arc.b, centre, side, command ? arc.endNeedle : -1});
    from = arc.endNeedle;
  }
  // Whether the reader gives back the needle points up to `upTo` from the
  // first `count` runs, each command after its needle point.
  int budget = 200;
  const auto givesBack = [&](size_t count, int upTo) {
    --budget;
    const std::vector<ArcRun> some(runs->begin(), runs->begin() + static_cast<std::ptrdiff_t>(count));
    std::vector<IntPoint> back;
    std::vector<size_t> ends;
    if (!ReadBackArcs(w, needles.front(), some, &back, &ends) || back.size() != static_cast<size_t>(upTo) + 1)
      return false;
    for (size_t r = 0; r < some.size(); ++r)
      if (some[r].chainAt >= 0 && ends[r] != static_cast<size_t>(some[r].chainAt) + 1) return false;
    for (size_t i = 0; i < back.size(); ++i)
      if (std::abs(back[i].x - needles[i].x) > 1 || std::abs(back[i].y - needles[i].y) > 1) return false;
    return true;
  };
  // Each cut at its needle point or a unit from it, tried in turn until
  // every later piece comes back too (a bounded search).
  static const IntPoint kNear[] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  const std::function<bool(size_t)> fit = [&](size_t cut) {
    if (cut == cuts.size()) return givesBack(runs->size(), last);
    ArcRun& run = (*runs)[cuts[cut]];
    const IntPoint needle = needles[static_cast<size_t>(run.chainAt)];
    for (const IntPoint& d : kNear) {
      if (budget <= 0) return false;
      run.end = IntPoint{needle.x + d.x, needle.y + d.y};
      if (givesBack(cuts[cut] + 1, run.chainAt) && fit(cut + 1)) return true;
    }
    return false;
  };
  return fit(0);
}

}  // namespace

int StartDatBlock(DatOutput& out) {
  if (out.blockNumber + out.blockStep > 99999) return 0;
  out.blockNumber += out.blockStep;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\r\nN%05d\t", out.blockNumber);
  out.text += buffer;
  out.lineLength = 7;
  return 1;
}

void AppendDatWord(DatOutput& out, const std::string& word) {
  out.text += word;
  out.lineLength += static_cast<int>(word.size()) + 2;
}

const char* CommandKindToDatCode(int kind) {
  switch (kind) {
    case kCmdSecondOrigin: case kCmdStop: return "M22";
    case kCmdThreadTrim: return "M20";
    case kCmdExternalOutput: return "G38";
    case kCmdExternalInput: return "G36";
    case kCmdDelay: return "G04";
    case kCmdColourChange: return "T";
    case kCmdActiveTension: return "M61";
    case kCmdAreaDivision: return "M64";
    case kCmdKnifeCentre: case kCmdKnifeCorner: return "M75";
    case kCmdEasing: return "M74";
    default: return kind >= 30 ? nullptr : "";
  }
}

namespace {

bool KindCarried(int format, int kind) {
  if (format == 423 || format == 424)
    return kind == kCmdActiveTension || kind == kCmdAreaDivision || kind == kCmdEasing;
  switch (kind) {
    case 1: case 3: case 4: case 7: case 8: case 9: case 11: case 15: case 16: case 17:
    case 18: case 19: return true;
    default: return false;
  }
}

}  // namespace

int CheckCommandsForStandardFormat(const CVRD42KDoc& doc, int format, int showMessage) {
  auto chainOk = [&](const CMachine* head) {
    for (const CMachine* c = head; c != nullptr; c = c->next)
      if (!KindCarried(format, c->kind)) return false;
    return true;
  };
  bool ok = chainOk(doc.header.docCommandHead);
  for (const CSewing* s : doc.sewingList)
    for (const CMachine* head : s->chainHeads) ok = ok && chainOk(head);
  if (!ok && showMessage) ShowDatNotice(sq5::kMsgUnsupportedCommandsFound);
  return 1;
}

int HasAreaDivisionCommand(const CSewing& e) {
  if (e.chainHeads.empty()) return 0;
  if (e.kind == kSewFeed) {
    for (const CMachine* head : e.chainHeads)
      if (ChainHolds(head, kCmdAreaDivision)) return 1;
    return 0;
  }
  const size_t last = e.chainHeads.size() - 1;
  return e.chainNeedleIndexes[last] == e.needleCount - 1 &&
         ChainHolds(e.chainHeads[last], kCmdAreaDivision);
}

namespace {

// The easing amount in force at the start of data kind 423.
int FindInitialEasingAmount(const CVRD42KDoc& doc, int amount) {
  if (ChainHolds(doc.header.docCommandHead, kCmdAreaDivision)) return amount;
  for (const CSewing* s : doc.sewingList) {
    if (s->kind == kSewFeed) {
      if (HasAreaDivisionCommand(*s)) return amount;
      continue;
    }
    if (s->chainHeads.empty()) return amount;
    for (const CMachine* head : s->chainHeads)
      for (const CMachine* c = head; c != nullptr; c = c->next) {
        if (c->kind == kCmdAreaDivision) return amount;
        if (c->kind == kCmdEasing) return c->parameter1;
      }
  }
  return amount;
}

// The reader sews a line or a spline written as its vertices again: from
// the point the motion starts at, through the vertices, at the pitch, with
// the kernel and the needle-point capacity of the editor's own sewing, in
// the units of the model it reads for; consecutive line elements it takes
// as one (Writer::linePoints). Vertices far from the element's needle
// points (a shape moved away from its sewing), or lines that together need
// more needle points than that, are refused here with the reader's
// message, so that no file is written that the reader refuses.
bool ReaderCanSew(Writer& w, bool spline, const std::vector<IntPoint>& absolute) {
  const int readResolution = w.readResolution;
  const auto units = [&](IntPoint p) {
    const auto axis = [&](int32_t v) {
      return static_cast<int32_t>(std::clamp<int64_t>(
          std::llround(static_cast<double>(v) * w.resolution / readResolution), INT32_MIN / 2,
          INT32_MAX / 2));
    };
    return IntPoint{axis(p.x), axis(p.y)};
  };
  if (absolute.size() < 2) return true;
  std::vector<IntPoint> points{units(absolute.front())};
  IntPoint at = points.front();
  for (size_t i = 1; i < absolute.size(); ++i) {
    const IntPoint p = units(absolute[i]);
    // The reader drops a repeated point of a line.
    if (!spline && p == at) continue;
    points.push_back(IntPoint{p.x - at.x, p.y - at.y});
    at = p;
  }
  if (points.size() < 2) return true;
  const double pitch = static_cast<double>(w.pitch) / readResolution;
  if (!(pitch > 0)) return true;
  std::vector<IntPoint> out;
  std::vector<int> codes;
  int n = 0;
  const KernelResult rc = StitchDatChain(spline ? kShapeOpenSpline : kShapePolyline, pitch,
                                         static_cast<int>(points.size()), points.data(), w.model,
                                         &out, &codes, &n);
  if (rc != kKernelTooManyPoints) return true;
  w.failure = sq5::kMsgTooManyNeedlePoints;
  return false;
}

// A spline written from `start` through vertices[first..last].
bool ReaderCanSewSpline(Writer& w, IntPoint start, const std::vector<IntPoint>& vertices,
                        size_t first, size_t last) {
  std::vector<IntPoint> points{start};
  for (size_t i = first; i <= last && i < vertices.size(); ++i) points.push_back(vertices[i]);
  return ReaderCanSew(w, true, points);
}

// Writes the pieces of one element. False on failure (w.failure set).
bool WriteElement(Writer& w, const CSewing& e, int kind, const std::vector<IntPoint>& needles,
                  bool plainTack, bool nextPlainTack) {
  const int last = static_cast<int>(needles.size()) - 1;
  auto pointAt = [&](int i) -> bool {
    w.pos = needles[i];
    if (!w.WritePoint()) return false;
    if (i < last) {
      if (const CMachine* chain = ChainAt(e, i); chain != nullptr && i > 0)
        return w.WriteChain(chain);
    }
    return true;
  };
  auto asPoints = [&](int from, int to) -> bool {
    w.code = "M25";
    for (int i = from; i <= to; ++i)
      if (!pointAt(i)) return false;
    return true;
  };
  const CShape* shape = e.sourceShape;
  switch (kind) {
    case 6: {
      w.code = "G00";
      for (int i = 1; i <= last; ++i) {
        if (i == last && nextPlainTack) break;
        const bool end = i == last || e.pointCodes.size() <= static_cast<size_t>(i) ||
                         e.pointCodes[i] <= 0 || ChainAt(e, i) != nullptr ||
                         (static_cast<size_t>(i + 1) < e.pointCodes.size() && e.pointCodes[i + 1] < 0);
        if (end && !pointAt(i)) return false;
      }
      break;
    }
    case 11: {
      if (!plainTack) return asPoints(1, last);
      if (w.backTackWritten) {
        w.failure = sq5::kMsgBackTackData;
        return false;
      }
      w.backTackWritten = true;
      w.code = "M26";
      if (!w.NewBlock()) return false;
      AppendDatWord(*w.out, FormatInt("M26 X%d", last));
      w.lastSpeed = w.speed;
      if (w.speed != w.maxSpeed) AppendDatWord(*w.out, FormatInt(" S%d", w.speed));
      w.WriteColourWord();
      w.prevCode = "M26";
      w.lastFeedCode = 50;
      w.areaWritten = false;
      w.forceNew = false;
      w.pos = w.prevPos = needles.back();
      break;
    }
    case 1:
    case 5: {
      if (shape == nullptr) return asPoints(1, last);
      if (HasChainInside(e, 0, last)) {
        if (kind == 5) return asPoints(1, last);
        // Runs ending at vertices and at command points.
        w.code = "G01";
        for (int i = 1; i <= last; ++i) {
          const bool end = i == last || (static_cast<size_t>(i) < e.pointCodes.size() && e.pointCodes[i] == 0) ||
                           ChainAt(e, i) != nullptr;
          if (end && !pointAt(i)) return false;
        }
        if (!ReaderCanSew(w, false, w.linePoints)) return false;
        break;
      }
      const std::vector<IntPoint> v = Vertices(*shape);
      if (kind == 5 && !ReaderCanSewSpline(w, needles.front(), v, 1, v.size() - 1)) return false;
      if (kind == 5 && w.prevCode == "G26") w.splineRestart = true;
      w.code = kind == 1 ? "G01" : "G26";
      for (size_t i = 1; i < v.size(); ++i) {
        w.pos = v[i];
        if (!w.WritePoint()) return false;
      }
      if (kind == 1 && !ReaderCanSew(w, false, w.linePoints)) return false;
      break;
    }
    case 2:
    case 3: {
      if (shape == nullptr) return asPoints(1, last);
      std::vector<IntPoint> v = AbsoluteShapePoints(*shape);
      if (HasChainInside(e, 0, last)) {
        // Cut at its commands where the reader sews the pieces back into
        // its stitches; otherwise its needle points as they are.
        std::vector<ArcRun> runs;
        if (!PlanArcRunsAtCommands(w, e, kind, v, needles, &runs)) return asPoints(1, last);
        for (const ArcRun& run : runs) {
          w.code = run.side == 1 ? "G03" : "G02";
          w.centre = run.centre;
          w.pos = run.end;
          if (!w.WritePoint()) return false;
          if (run.chainAt >= 0 && !w.WriteChain(ChainAt(e, run.chainAt))) return false;
        }
        break;
      }
      if (kind == 2) {
        // A circle: the arc to a point of it and the arc back, about the
        // same centre, split where the reader gets the circle's stitches
        // back; where no point does, its needle points as they are.
        int side = 0;
        if (v.size() < 3 || !ArcCentre(v[0], v[1], v[2], &w.centre, &side)) {
          w.failure = sq5::kMsgArcData;
          return false;
        }
        IntPoint split{};
        if (!FindCircleSplit(w, v, needles, w.centre, side, &split)) return asPoints(1, last);
        w.code = side == 1 ? "G03" : "G02";
        w.pos = split;
        if (!w.WritePoint()) return false;
        w.pos = v[0];
        if (!w.WritePoint()) return false;
        break;
      }
      std::vector<ArcRun> runs;
      if (!PlanArcRuns(w, v, 0, v.size() - 1, &runs)) return false;
      // An arc the reader cannot make again from its centre (one so flat
      // that its middle point, in whole units, lies on its chord) or cannot
      // sew: its needle points as they are.
      std::vector<IntPoint> back;
      if (!runs.empty() && !ReadBackArcs(w, needles.front(), runs, &back)) return asPoints(1, last);
      for (const ArcRun& run : runs) {
        w.code = run.side == 1 ? "G03" : "G02";
        w.centre = run.centre;
        w.pos = run.end;
        if (!w.WritePoint()) return false;
      }
      break;
    }
    case 7: {
      const CMltLine* table = shape != nullptr ? shape->segmentTable : nullptr;
      if (table == nullptr || HasChainInside(e, 0, last)) return asPoints(1, last);
      std::vector<IntPoint> v = AbsoluteShapePoints(*shape);
      const size_t segments = std::min(table->segmentKinds.size(), table->segmentCounts.size());
      long long total = 0;
      for (size_t s = 0; s < segments; ++s) total += table->segmentCounts[s];
      if (shape->kind == kShapeClosedCompound && total == static_cast<long long>(v.size()) + 1 &&
          !v.empty())
        v.push_back(v.front());
      if (segments == 0 || total != static_cast<long long>(v.size())) return asPoints(1, last);
      // Each arc segment as the reader makes it again (see case 3).
      for (size_t s = 0, at = 0; s < segments; ++s) {
        const int moves = table->segmentCounts[s] - (s == 0 ? 1 : 0);
        if (moves < 1) return asPoints(1, last);
        if (table->segmentKinds[s] == kSegmentArc && moves % 2 == 0) {
          std::vector<ArcRun> runs;
          std::vector<IntPoint> back;
          if (!PlanArcRuns(w, v, at, at + static_cast<size_t>(moves), &runs)) return false;
          if (!ReadBackArcs(w, s == 0 ? needles.front() : v[at], runs, &back)) return asPoints(1, last);
        }
        at += static_cast<size_t>(moves);
      }
      size_t at = 0;
      for (size_t s = 0; s < segments; ++s) {
        const int moves = table->segmentCounts[s] - (s == 0 ? 1 : 0);
        const int segKind = table->segmentKinds[s];
        if (moves < 1 || (segKind == kSegmentArc && moves % 2 != 0)) return asPoints(1, last);
        if (segKind == kSegmentArc) {
          std::vector<ArcRun> runs;
          if (!PlanArcRuns(w, v, at, at + static_cast<size_t>(moves), &runs)) return false;
          for (const ArcRun& run : runs) {
            w.code = run.side == 1 ? "G03" : "G02";
            w.centre = run.centre;
            w.pos = run.end;
            if (!w.WritePoint()) return false;
          }
        } else {
          if (segKind == kSegmentSpline && !ReaderCanSewSpline(w, w.pos, v, at + 1, at + moves))
            return false;
          if (segKind == kSegmentSpline && w.prevCode == "G26") w.splineRestart = true;
          w.code = segKind == kSegmentSpline ? "G26" : "G01";
          for (int k = 1; k <= moves; ++k) {
            w.pos = v[at + k];
            if (!w.WritePoint()) return false;
          }
          if (segKind != kSegmentSpline && !ReaderCanSew(w, false, w.linePoints)) return false;
        }
        at += moves;
      }
      break;
    }
    default:
      return asPoints(1, last);
  }
  return true;
}

int WriteVectorDataBlocks(Writer& w, CVRD42KDoc& doc) {
  w.feedCode = 50;
  w.pendingColour = w.lastColour = 0;
  CheckCommandsForStandardFormat(doc, w.out->format, 1);
  if (w.out->format == 423) w.easing = FindInitialEasingAmount(doc, w.easing);
  if (doc.header.docCommandHead != nullptr) {
    if (!w.WriteChain(doc.header.docCommandHead)) return 0;
    if (ChainHolds(doc.header.docCommandHead, kCmdAreaDivision)) w.areaClosed = true;
  }
  std::vector<const CSewing*> elements;
  for (const CSewing* s : doc.sewingList) elements.push_back(s);
  std::vector<std::vector<IntPoint>> needles;
  IntPoint end{0, 0};
  for (const CSewing* s : elements) {
    needles.push_back(AbsoluteNeedlePoints(*s, end));
    if (!needles.back().empty()) end = needles.back().back();
  }
  static const std::vector<IntPoint> kNone;
  std::vector<bool> plainTack(elements.size(), false);
  for (size_t i = 0; i < elements.size(); ++i) {
    const CSewing& e = *elements[i];
    if (e.kind != kSewBackTack) continue;
    const CSewing* before = i > 0 ? elements[i - 1] : nullptr;
    const CSewing* after = i + 1 < elements.size() ? elements[i + 1] : nullptr;
    const bool startPlace = before == nullptr || before->kind == kSewFeed;
    plainTack[i] = (e.backTackFlags != 1 || startPlace) &&
                   CheckBackTackSource(e, needles[i], before, after, i > 0 ? needles[i - 1] : kNone,
                                       after != nullptr ? needles[i + 1] : kNone);
  }
  int ask = 1;
  for (size_t i = 0; i < elements.size(); ++i) {
    const CSewing& e = *elements[i];
    w.element = static_cast<int>(i) + 1;
    if (needles[i].empty()) continue;
    if (!CheckExtentFitsModelArea(e, w.model, &ask)) return 0;
    w.pos = needles[i].front();
    IntPoint target = w.pos;
    if (plainTack[i] && e.backTackFlags == 1) target = needles[i].back();
    if (target != w.prevPos) {
      w.backTackWritten = false;
      w.feedCode = doc.header.feedSpeedDefault == 0 ? 50 : doc.header.feedSpeedDefault;
      w.code = "G00";
      w.pos = target;
      if (!w.WritePoint()) return 0;
    }
    if (const CMachine* chain = ChainAt(e, 0); chain != nullptr) {
      if (w.out->format == 423 && !w.areaClosed && w.notFeed) {
        for (const CMachine* c = chain; c != nullptr; c = c->next) {
          if (c->kind == kCmdEasing && c->parameter1 != w.easing) {
            w.easing = c->parameter1;
            if (!ChainHolds(c, kCmdAreaDivision)) w.impliedDue = true;
            break;
          }
        }
      }
      if (!w.WriteChain(chain)) return 0;
    }
    ElementOutput output;
    if (!GetElementOutputKind(e, 0, w.maxSpeed, &output)) return 0;
    if (e.kind == kSewFeed) {
      w.feedCode = output.feedSpeed;
      w.pitch = output.pitch;
    } else {
      w.speed = output.sewSpeed;
      if (e.kind != kSewPoint && e.kind != kSewBackTack) w.pitch = output.pitch;
    }
    int kind = output.kind;
    if (e.kind == kSewNormal && e.editState > 1) kind = 4;
    const bool nextPlain = i + 1 < elements.size() && plainTack[i + 1] &&
                           elements[i + 1]->backTackFlags == 1;
    if (!WriteElement(w, e, kind, needles[i], plainTack[i], nextPlain)) return 0;
    const int lastNeedle = static_cast<int>(needles[i].size()) - 1;
    if (const CMachine* chain = ChainAt(e, lastNeedle); chain != nullptr && lastNeedle > 0) {
      if (!w.WriteChain(chain)) return 0;
    }
    w.pos = needles[i].back();
    w.areaClosed = HasAreaDivisionCommand(e) != 0;
    w.notFeed = w.code != "G00";
  }
  return 1;
}

int ChooseDatBlockStep(const CVRD42KDoc& doc, DatOutput& out) {
  long long sum = 0;
  for (const CSewing* s : doc.sewingList) sum += s->needleCount / 40 + s->commandPointCount + 1;
  if (sum < 1) sum = 1;
  const long long q = 83332 / sum;
  out.blockNumber = 0;
  if (q >= 10) out.blockStep = 10;
  else if (q >= 5) out.blockStep = 5;
  else if (q >= 2) out.blockStep = 2;
  else {
    out.blockStep = 1;
    if (q == 0) ShowDatNotice(sq5::kMsgTooMuchData);
  }
  return 1;
}

}  // namespace

int WriteStandardFormat(CVRD42KDoc& doc, int format, const MachineModelRecord* model,
                        std::string* text) {
  ResetDatState();
  g_DataErrorCode = 0;
  DatOutput out;
  out.format = format;
  ChooseDatBlockStep(doc, out);
  Writer w;
  w.out = &out;
  w.model = model;
  w.resolution = doc.header.resolution > 0 ? doc.header.resolution
                                           : model != nullptr ? RoundHalfAway(model->resolution * 1000.0)
                                                              : 100;
  w.readResolution =
      model != nullptr ? std::max(1, RoundHalfAway(model->resolution * 1000.0)) : w.resolution;
  w.maxSpeed = model != nullptr ? model->maxSewSpeed : doc.header.maxSewSpeed;
  // Header: the program-start line and the first block.
  out.text = "\t%\r\nN00001\t";
  out.text += format == 421 || format == 422 ? "G71" : "G71 G90";
  out.text += FormatInt(" M60 P1 X%d", doc.header.activeTensionBase);
  if (format >= 421 && format <= 424) out.text += FormatInt(" M65 K%d", format - 420);
  out.blockNumber = out.blockStep == 1 ? 1 : 0;
  int ok = 0;
  switch (format) {
    case 410: ok = WriteVectorDataBlocks(w, doc); break;
    case 421: ok = WriteKfnParameterData(out, doc) == 0; break;
    case 422: ok = WriteYvkParameterData(out, doc) == 0; break;
    case 423:
    case 424: {
      ok = WriteVectorDataBlocks(w, doc);
      const int records = format == 423 ? WriteEasingRecords(out) : WriteSeamRecords(out);
      ok = ok && records == 0;
      break;
    }
    default: return sq5::kMsgNotStandardFormat;
  }
  if (ok && !StartDatBlock(out)) {
    w.failure = sq5::kMsgNWordDigits;
    ok = 0;
  }
  if (!ok) {
    if (w.failure == 0 && g_DataErrorCode != 0) w.failure = g_DataErrorCode;
    if (!w.refusal.empty()) RecordWriteRefusal(doc, w.refusal);
    if (w.failure != 0) return w.failure;
    return format == 410 ? sq5::kMsgStandardVectorNotSaved : sq5::kMsgStandardParameterNotSaved;
  }
  out.text += "M02\r\n";
  *text = std::move(out.text);
  return 0;
}
