/*
 * Turns the text of a DAT file into the sewing elements, shapes and commands of the document in
 * g_DatRead. InterpretStandardFormat chooses the way by format. InterpretVectorData works line by
 * line: a pre-scan judges the speed and thread words, then a walk gives each code to its handler.
 * A motion group is read on trial first and a second time to build. Faulty groups are skipped and
 * counted; an error that ends the read gives -1 with g_DataErrorCode. The handlers share
 * g_DatState, g_ConversionState and the points g_ConvPrevPos (current), g_ConvPos (next) and
 * g_ConvStartPos (arc centre).
 */
#include "exchange/dat_interpret.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/rescale.h"
#include "exchange/dat_records.h"
#include "kernel/arcs.h"
#include "kernel/needle_drops.h"
#include "kernel/outline_drops.h"
#include "kernel/rounding.h"
#include "kernel/spline_drops.h"
#include "machinedata/conversion_state.h"
#include "app/user_host.h"
#include "platform/message_box.h"
#include "platform/state_reset.h"

// Has to be filled before the interpretation starts; LastDatSewing and LastDatCommand use its doc
// without a test for null.
DatReadContext g_DatRead;
void ShowDatNotice(int message) {
  const char* text = GetMessageText(message);
  sq5::UserMessage(message, text != nullptr ? text : "", "");
}

namespace {

// Element types of the motions.
enum DatElementType { kTypeLine = 1, kTypeArc = 3, kTypePoint = 4, kTypeSpline = 5, kTypeFeed = 6 };

// The inch factor: 25.4 in single precision, widened.
constexpr double kInch = 25.399999618530273;

// Message of a kernel result, as the editing tools show it.
int KernelMessage(int result) {
  switch (result) {
    case kKernelNoMemory: return sq5::kMsgCalculationMemory;
    case kKernelTooManyPoints: return sq5::kMsgTooManyNeedlePoints;
    case kKernelPitchTooLong: return sq5::kMsgMaximumPitchExceeded;
    default: return sq5::kMsgCalculationError;
  }
}

// A line may hold one motion, one command, one pitch, one unit and one mode code; a second of a
// group finds its flag set. They are cleared for a new line, also for the continuation lines
// SkipDatGroup passes over.
void ClearLineFlags() {
  g_DatState.sameBlock = g_DatState.motionInLine = g_DatState.commandInLine = 0;
  g_DatState.pitchInLine = g_DatState.unitInLine = g_DatState.modeInLine = 0;
}

// Positions of the codes the line pre-scan found faulty; the walk skips
// their groups without counting them again.
struct InterpretState {
  // Text positions taken just before a code is classified. The walk takes its own position at the
  // same moment, so the two compare equal.
  std::vector<size_t> faultyCodes;
};
InterpretState g_interpretState;
std::vector<size_t>& g_FaultyCodes = g_interpretState.faultyCodes;

const sq5::StateReset kDatInterpretReset("exchange/dat interpretation", sq5::kStateOrderExchange, [] {
  g_DatRead = DatReadContext{};
  g_interpretState = InterpretState{};
});

bool IsFaultyCode(size_t at) {
  return std::find(g_FaultyCodes.begin(), g_FaultyCodes.end(), at) != g_FaultyCodes.end();
}

// Passes over the rest of a group within its line (up to the next G or M
// code or the LF, left unread). 1, or -1 at the end.
int SkipGroupInLine(DatText& text) { return SkipDatParameterWords(text, 1) == 0 ? 1 : -1; }

// --- line conditions -----------------------------------------------------------------

int ReadDatLineConditions(DatText& text) {
  // Reads the whole line once and goes back to its start. Speeds and thread are thus known when
  // the walk builds the element, although their words stand behind the code. Returns 0, 1 for a
  // line with faulty groups, or -1 when the read has to end.
  const size_t start = text.Tell();
  DatState& d = g_DatState;
  ConversionState& c = g_ConversionState;
  d.sameBlock = 1;
  // Kept for a line without a motion, which puts them back at the end. The comparisons for a new
  // element or a colour change then still refer to the state before this line.
  const int savedThreadBefore = d.threadNumberBefore;
  const int savedFeedApplied = c.feedSpeedApplied;
  const int savedSewApplied = c.sewSpeedApplied;
  d.threadNumberBefore = d.threadNumber;
  c.feedSpeedApplied = c.feedSpeedRead;
  c.sewSpeedApplied = c.sewSpeedRead;
  bool feedCode = false, sewCode = false, sRead = false, fRead = false, tRead = false;
  bool faulty = false;
  size_t groupAt = 0;
  // Notes the code of the group being read and passes over the rest of the group. A code of 0
  // leaves the error code alone. However many groups are noted, the line counts as one fault.
  auto markFaulty = [&](int code) -> int {
    if (code != 0) g_DataErrorCode = code;
    faulty = true;
    g_FaultyCodes.push_back(groupAt);
    return SkipGroupInLine(text);
  };
  for (;;) {
    int letter = 0;
    if (!ReadDatWordLetter(text, &letter)) return -1;
    if (letter == '\n' || letter == '%') break;
    DatNumber n;
    if (letter == 'G' || letter == 'M') {
      groupAt = text.Tell();
      const int cls = ClassifyDatCode(text, letter);
      if (cls < 0) return -1;
      const int number = d.lastCodeNumber;
      // Counted in the pre-scan, but InterpretVectorData looks up the easing before this scan: the
      // amount of the new area applies from the line after the M64.
      if (letter == 'M' && number == 64) ++d.areaCount;
      const bool parameterCode = letter == 'M' && number >= 65 && number <= 74;
      // The words of unknown codes and of M65 to M74 are passed over here, so that an S or F among
      // them is not judged as a speed.
      if (!(cls & kDatKnown) || parameterCode) {
        if (SkipGroupInLine(text) < 0) return -1;
        continue;
      }
      if (cls & kDatMovement) {
        // Feeds take F, sewing takes S and T. A feed after an S or T, or a sewing motion after an
        // F in the same line, is faulty.
        if (cls & kDatFeedLike) {
          if (sRead || tRead) {
            if (markFaulty(sq5::kMsgParameterError) < 0) return -1;
            continue;
          }
          feedCode = true;
        } else {
          if (fRead) {
            if (markFaulty(sq5::kMsgParameterError) < 0) return -1;
            continue;
          }
          sewCode = true;
        }
      }
      continue;
    }
    if (!ReadDatNumber(text, &n, letter)) return -1;
    // Rates are whole numbers of at most 4 characters, without a point and not negative.
    const bool plainInteger = n.length <= 4 && !n.point && n.value >= 0;
    switch (letter) {
      case 'S':
        // S is accepted once in a line and after a sewing code; otherwise the group is faulty.
        if (!sewCode || sRead || !plainInteger) {
          if (markFaulty(sq5::kMsgSpeedData) < 0) return -1;
          break;
        }
        sRead = true;
        // sewSpeedRead keeps the number as written, for the comparison between elements, while
        // sewSpeed is what the element gets. With a maximum of 2700, S50 gives 100 and S2700 gives
        // 0, the value that also stands for the default speed.
        c.sewSpeedRead = c.sewSpeed = DatToInt(n.value);
        if (c.sewSpeed >= g_DatRead.maxSpeed) c.sewSpeed = 0;
        else if (c.sewSpeed < 100) c.sewSpeed = 100;
        break;
      case 'F':
        if (!feedCode || fRead || !plainInteger) {
          if (markFaulty(sq5::kMsgSpeedData) < 0) return -1;
          break;
        }
        fRead = true;
        c.feedSpeedRead = DatToInt(n.value);
        if (c.feedSpeedRead == 0) {
          c.feedSpeedCode = 0;
        } else {
          // The code is the speed in resolution units per hundred. At a resolution of 0.05, F100
          // gives 2000 / 99.999 and so code 20. F300 gives 60, which is above 49 and becomes 0;
          // results below 1 become 1.
          const float perUnit = static_cast<float>(c.feedSpeedRead) /
                                static_cast<float>(g_DatRead.resolutionMm);
          const int code = DatToInt(perUnit / 99.999);
          c.feedSpeedCode = code < 1 ? 1 : code > 49 ? 0 : code;
        }
        break;
      case 'T':
        if (!sewCode || tRead || !plainInteger) {
          if (markFaulty(0) < 0) return -1;
          break;
        }
        tRead = true;
        // Thread numbers above 5 are taken as 5.
        d.threadNumber = std::min(DatToInt(n.value), 5);
        break;
      default: break;  // X, Y, I, J, K, P
    }
  }
  text.Seek(start);
  if (!feedCode && !sewCode) {
    d.threadNumberBefore = savedThreadBefore;
    c.feedSpeedApplied = savedFeedApplied;
    c.sewSpeedApplied = savedSewApplied;
  } else {
    // A motion line without its speed word has the default speed; the read
    // value follows, so that it differs from an element with an explicit one.
    if (sewCode && !sRead) {
      c.sewSpeed = 0;
      c.sewSpeedRead = 0;
    }
    // Without a T word no thread change is asked for, and the number of an earlier line must not
    // stay.
    if (sewCode && !tRead) d.threadNumber = 0;
    if (feedCode && !fRead) {
      c.feedSpeedCode = 0;
      c.feedSpeedRead = 0;
    }
  }
  return faulty ? 1 : 0;
}

// --- coordinates -----------------------------------------------------------------------

int ReadDatCoordinate(DatText& text, int letter, double* accumulator, int32_t* out) {
  DatNumber n;
  // A coordinate needs a decimal point; a whole number is refused.
  if (!ReadDatNumber(text, &n, letter) || !n.point) {
    g_DataErrorCode = sq5::kMsgCoordinateData;
    return 0;
  }
  // Converts millimetres to resolution units: 12.5 at a resolution of 50 gives 250. Inches are
  // then multiplied by 25.4, and a relative value is added to the position so far. That position
  // is kept unrounded, so rounding errors do not add up over many moves.
  double v = n.value * 1000.0 / g_DatRead.resolution;
  if (g_DatState.metricMode == 0) v *= kInch;
  if (g_DatState.absoluteMode == 0) v += *accumulator;
  // Written as a negated comparison so that a value that is not a number is refused too. The
  // accumulator changes only after this test.
  if (!(std::fabs(v) <= kDatLargestCoordinate)) {
    g_DataErrorCode = sq5::kMsgDataCoordinateLimit;
    return 0;
  }
  *accumulator = v;
  *out = RoundHalfAway(v);
  return 1;
}

// Passes over F, S and T words; 1 when the next word is `letter`.
int SkipRateWordsTo(DatText& text, int letter) {
  for (;;) {
    int found = 0;
    if (!ReadDatWordLetter(text, &found)) return 0;
    if (found == letter) return 1;
    if (found != 'F' && found != 'S' && found != 'T') return 0;
    DatNumber n;
    if (!ReadDatNumber(text, &n, found)) return 0;
  }
}

int ReadDatCoordinatePair(DatText& text, int first, int second, IntPoint* p) {
  if (!ReadDatCoordinate(text, first, &g_DatState.xAccumulator, &p->x)) return 0;
  // F, S and T words may stand between the two coordinates.
  if (!SkipRateWordsTo(text, second)) {
    g_DataErrorCode = sq5::kMsgCoordinateData;
    return 0;
  }
  return ReadDatCoordinate(text, second, &g_DatState.yAccumulator, &p->y);
}

// X Y into g_ConvPos; for an arc also I J into g_ConvStartPos.
int ReadDatEndPoint(DatText& text, bool arc) {
  const double x0 = g_DatState.xAccumulator, y0 = g_DatState.yAccumulator;
  if (!ReadDatCoordinatePair(text, 'X', 'Y', &g_ConvPos)) return 0;
  if (!arc) return 1;
  const double x1 = g_DatState.xAccumulator, y1 = g_DatState.yAccumulator;
  g_DatState.xAccumulator = x0;
  g_DatState.yAccumulator = y0;
  if (!SkipRateWordsTo(text, 'I')) {
    g_DataErrorCode = sq5::kMsgCoordinateData;
    return 0;
  }
  if (!ReadDatCoordinatePair(text, 'I', 'J', &g_ConvStartPos)) return 0;
  g_DatState.xAccumulator = x1;
  g_DatState.yAccumulator = y1;
  return 1;
}

// The middle point of the arc from g_ConvPrevPos to g_ConvPos about
// g_ConvStartPos.
int ComputeDatArcPoints(IntPoint* middle) {
  // The kernel takes start, end and centre in this order and returns the middle point in the
  // second pair of its result.
  const int points[6] = {g_ConvPrevPos.x, g_ConvPrevPos.y, g_ConvPos.x,
                         g_ConvPos.y,     g_ConvStartPos.x, g_ConvStartPos.y};
  int arc[6];
  if (MakeArcFromCentre(g_DatState.arcDirection, points, arc) != kKernelOk) {
    g_DataErrorCode = sq5::kMsgArcData;
    return 0;
  }
  *middle = IntPoint{arc[2], arc[3]};
  return 1;
}

// --- group checks ----------------------------------------------------------------------

// Everything a check changes while it reads ahead.
struct ReadSnapshot {
  // The group is read again to build it, so text position, accumulators and codes must be what
  // they were before the trial.
  ReadSnapshot(const DatText& text) : pos(text.Tell()), dat(g_DatState), conversion() {}
  void Restore(DatText& text) const {
    text.Seek(pos);
    g_DatState = dat;
    conversion.Restore();
  }
  size_t pos;
  DatState dat;
  ConversionSnapshot conversion;
};

// Reads the group of a motion without keeping anything. 0 good, 1 faulty,
// -1 at the end of the text.
int CheckDatMotionGroup(DatText& text, int type) {
  // Nothing is built here, so a faulty group can be skipped without leaving half an element in the
  // document.
  const ReadSnapshot snapshot(text);
  const bool arc = type == kTypeArc;
  int result = 0;
  int points = 0, repeats = 0;
  IntPoint previous = g_ConvPrevPos;
  for (;;) {
    int letter = 0;
    const int next = NextDatGroupLetter(text, &letter);
    if (next <= 0) {
      if (next < 0) result = -1;
      break;
    }
    // S and T are accepted in sewing groups, F in feeds. Behind the first point the three are
    // passed over in both; before it, a word of the wrong kind makes the group faulty.
    if (letter == 'S' || letter == 'T' || (letter == 'F' && (type == kTypeFeed || points > 0))) {
      if ((letter == 'S' || letter == 'T') && type == kTypeFeed && points == 0) {
        result = 1;
        break;
      }
      DatNumber n;
      if (!ReadDatNumber(text, &n, letter)) {
        result = 1;
        break;
      }
      continue;
    }
    if (letter != 'X') {
      result = 1;
      break;
    }
    // ComputeDatArcPoints takes the start of the arc from g_ConvPrevPos, so the trial has to move
    // it along from point to point.
    g_ConvPrevPos = previous;
    if (!ReadDatEndPoint(text, arc)) {
      result = 1;
      break;
    }
    if (arc) {
      IntPoint middle;
      if (!ComputeDatArcPoints(&middle)) {
        result = 1;
        break;
      }
    }
    ++points;
    if (g_ConvPos == previous) ++repeats;
    previous = g_ConvPos;
  }
  if (result == 0) {
    // A group needs a point. For lines, arcs and feeds one point equal to the point before it is
    // enough to make the group faulty; a spline is faulty when all its points are such repeats.
    if (points == 0) result = 1;
    else if (type == kTypeSpline ? repeats == points : repeats > 0) result = 1;
  }
  snapshot.Restore(text);
  return result;
}

// Point sewing: each move at most the model's largest pitch on each axis.
int CheckPointSewingGroup(DatText& text) {
  const ReadSnapshot snapshot(text);
  int result = 0;
  IntPoint previous = g_ConvPrevPos;
  // In thousandths of a millimetre, with a little room for rounding. A largest pitch of 12.7 gives
  // just over 12700: at a resolution of 50, a move of 254 units passes and one of 255 units
  // (12750) is faulty.
  const double limit = g_DatRead.model != nullptr ? g_DatRead.model->largestPitch * 1000.0001
                                                  : 12700.0;
  for (;;) {
    int letter = 0;
    const int next = NextDatGroupLetter(text, &letter);
    if (next <= 0) {
      if (next < 0) result = -1;
      break;
    }
    if (letter == 'S' || letter == 'T') {
      DatNumber n;
      if (!ReadDatNumber(text, &n, letter)) {
        result = 1;
        break;
      }
      continue;
    }
    if (letter != 'X' || !ReadDatEndPoint(text, false)) {
      result = 1;
      break;
    }
    const double dx = std::fabs(double(g_ConvPos.x) - previous.x) * g_DatRead.resolution;
    const double dy = std::fabs(double(g_ConvPos.y) - previous.y) * g_DatRead.resolution;
    if (dx > limit || dy > limit) {
      result = 1;
      break;
    }
    previous = g_ConvPos;
  }
  // Repeated points and a group without a point pass this check. InterpretDatMotion refuses the
  // latter when it looks for the first X.
  snapshot.Restore(text);
  return result;
}

// --- building --------------------------------------------------------------------------

void AttachImportedAttribute(CSewing* sewing, CShape* shape, int type) {
  // When memory runs out the attribute stays null, which ContinueOrStartDatSewing tests
  // afterwards. Feeds get the feed speed code and the feed pitch. Point sewing gets no pitch here,
  // since its points are given one by one.
  const ConversionState& c = g_ConversionState;
  switch (type) {
    case kTypeFeed: {
      sewing->kind = kSewFeed;
      CAtrGap* a = NewAtrGap();
      if (a != nullptr) {
        a->speed = c.feedSpeedCode;
        a->pitch = g_DatRead.feedPitch;
      }
      sewing->attribute = a;
      break;
    }
    case kTypePoint: {
      sewing->kind = kSewPoint;
      CAtrPntSew* a = NewAtrPntSew();
      if (a != nullptr) a->speed = c.sewSpeed;
      sewing->attribute = a;
      break;
    }
    default: {
      sewing->kind = kSewNormal;
      if (shape != nullptr)
        shape->kind = static_cast<uint8_t>(type == kTypeLine  ? kShapePolyline
                                           : type == kTypeArc ? kShapeArc
                                                              : kShapeOpenSpline);
      CAtrNormal* a = NewAtrNormal();
      if (a != nullptr) {
        a->speed = c.sewSpeed;
        a->pitch = c.pitch;
        a->thirdValue = 1;
      }
      sewing->attribute = a;
      break;
    }
  }
}

// Continues the current element or starts a new one. Null with the error
// code set.
CSewing* ContinueOrStartDatSewing(int type, CShape** shapeOut) {
  DatState& d = g_DatState;
  ConversionState& c = g_ConversionState;
  // A command stood between the two motions. The code of the motion before the command replaces
  // the XXX, so a command alone does not begin a new element.
  if (DatCodeIs(1, "XXX")) SetDatCode(1, d.elementCode[2]);
  CSewing* last = LastDatSewing();
  const bool withShape = type == kTypeLine || type == kTypeArc || type == kTypeSpline;
  // InterpretDatMotion has already shifted the codes: slot 0 is this motion, slot 1 the one
  // before. The last element is continued when the code is the same and thread, speeds and pitch
  // have not changed. A G26 starts its own element, as do motions in format 423 and those after a
  // back-tack.
  const bool same = last != nullptr && DatCodeIs(1, d.elementCode[0]) && !DatCodeIs(0, "G26") &&
                    d.fileFormat != 423 && d.threadNumber == 0 &&
                    c.sewSpeedRead == c.sewSpeedApplied && c.feedSpeedRead == c.feedSpeedApplied &&
                    d.pitchCodeRead == d.pitchCodeApplied &&
                    (withShape == (last->sourceShape != nullptr)) && last->kind != kSewBackTack;
  if (same) {
    *shapeOut = last->sourceShape;
    return last;
  }
  CShape* shape = nullptr;
  CSewing* sewing = NewSewingForImport(withShape ? 1 : 0, &shape);
  if (sewing == nullptr) return nullptr;
  StartSewingAtCurrentPoint(shape, sewing, withShape ? 1 : 0);
  AttachImportedAttribute(sewing, shape, type);
  if (sewing->attribute == nullptr) {
    g_DataErrorCode = sq5::kMsgMemory;
    return nullptr;
  }
  // The new element now has these values, so a further group with the same ones can continue it.
  c.sewSpeedApplied = c.sewSpeedRead;
  c.feedSpeedApplied = c.feedSpeedRead;
  d.pitchCodeApplied = d.pitchCodeRead;
  *shapeOut = shape;
  return sewing;
}

// Adds the point g_ConvPos (and, for an arc, its middle point first).
int AddDatPoint(CSewing* sewing, CShape* shape, int type, const IntPoint* middle) {
  // An arc stores its middle point before its end. AddConvertedPoint works on g_ConvPos, so the
  // end is set aside while the middle point is added.
  if (shape != nullptr) {
    if (middle != nullptr) {
      const IntPoint end = g_ConvPos;
      g_ConvPos = *middle;
      if (!AddConvertedPoint(shape, sewing, 1, 0)) return 0;
      g_ConvPos = end;
    }
    return AddConvertedPoint(shape, sewing, 1, 0);
  }
  // Repeated points are kept for point sewing, while a feed passes 0 here.
  return AddConvertedPoint(nullptr, sewing, 0, type == kTypePoint ? g_DatState.keepRepeatedPoints : 0);
}

}  // namespace

// Pitch and points are in resolution units. The result is a list of relative moves with their
// codes; both vectors keep the full buffer size, and only their first n entries count.
KernelResult StitchDatChain(int shapeKind, double pitch, int count, const IntPoint* points,
                            const MachineModelRecord* model, std::vector<IntPoint>* moves,
                            std::vector<int>* codes, int* n) {
  moves->assign(kNeedleBufferSize, IntPoint{});
  codes->assign(kNeedleBufferSize, 0);
  *n = 0;
  // Without a model the pitch is divided by mode 1 with a count of 0.
  const int mode = model != nullptr ? model->pitchDivisionMode : 1;
  const int division = model != nullptr ? model->pitchDivisionCount : 0;
  if (shapeKind == kShapeArc)
    return GenerateArcNeedleDrops(1, &pitch, count, points, kMaxNeedleMoves, n, moves->data(),
                                  codes->data(), mode, division);
  if (shapeKind == kShapeOpenSpline)
    return GenerateSplineNeedleDrops(&pitch, count, points, kMaxNeedleMoves, n, moves->data(),
                                     codes->data(), mode, division);
  return GenerateNeedleDrops(&pitch, count, points, kMaxNeedleMoves, n, moves->data(), codes->data(),
                             mode, division);
}

namespace {

// The needle points of a shape element at the current pitch; the points
// beyond those the element holds are added.
int StitchImportedSewing(CSewing* sewing, CShape* shape) {
  const CAtrNormal* a = sewing->AttributeAs<CAtrNormal>();
  // Both values are in thousandths of a millimetre, so their quotient is the pitch in resolution
  // units: 2000 / 50 = 40.
  const double pitch = (a != nullptr ? a->pitch : g_ConversionState.pitch) /
                       static_cast<double>(g_DatRead.resolution);
  const int count = static_cast<int>(shape->points.size());
  std::vector<IntPoint> out;
  std::vector<int> codes;
  int n = 0;
  // The whole shape is stitched anew even when the element was only continued, because the kernel
  // needs the complete chain of points.
  const KernelResult rc = StitchDatChain(shape->kind, pitch, count, shape->points.data(), g_DatRead.model,
                                         &out, &codes, &n);
  if (rc != kKernelOk) {
    g_DataErrorCode = KernelMessage(rc);
    return 0;
  }
  // Absolute needle points from the shape's start.
  std::vector<IntPoint> needles{shape->points[0]};
  std::vector<int> needleCodes{0};
  IntPoint p = shape->points[0];
  for (int i = 0; i < n; ++i) {
    // A first move of zero would repeat the start point, which is already in the list.
    if (i == 0 && out[0] == IntPoint{0, 0}) continue;
    p = IntPoint{p.x + out[i].x, p.y + out[i].y};
    needles.push_back(p);
    needleCodes.push_back(codes[i]);
  }
  g_ConvPrevPos = sewing->endPoint;
  // The needle points the element already holds are skipped. With 11 held and 21 computed, those
  // at index 11 to 20 are added. Beginning at the end of the element gives the first of them the
  // right step.
  for (size_t i = static_cast<size_t>(sewing->needleCount); i < needles.size(); ++i) {
    g_ConvPos = needles[i];
    const int before = sewing->needleCount;
    AddConvertedPoint(nullptr, sewing, 0, 1);
    // The code is set after a look at the count, because without a new point it would overwrite
    // the code of the one before.
    if (sewing->needleCount > before) sewing->pointCodes.back() = needleCodes[i];
  }
  g_ConvPos = g_ConvPrevPos = sewing->endPoint;
  return 1;
}

// --- motions ---------------------------------------------------------------------------

// Further points of the group: X Y (and I J) pairs; F, S and T passed over.
int ReadDatFurtherPoints(DatText& text, CSewing* sewing, CShape* shape, int type) {
  // Returns 0 at the end of the group and -1 on an error. The trial has judged these words before,
  // so for most groups this repeats a read that went well; a feed to an axis comes here without a
  // trial.
  for (;;) {
    int letter = 0;
    const int next = NextDatGroupLetter(text, &letter);
    if (next <= 0) return next;
    if (letter == 'F' || letter == 'S' || letter == 'T') {
      DatNumber n;
      if (!ReadDatNumber(text, &n, letter)) return -1;
      continue;
    }
    if (letter != 'X') {
      g_DataErrorCode = sq5::kMsgCoordinateData;
      return -1;
    }
    if (!ReadDatEndPoint(text, type == kTypeArc)) return -1;
    IntPoint middle;
    if (type == kTypeArc && !ComputeDatArcPoints(&middle)) return -1;
    if (!AddDatPoint(sewing, shape, type, type == kTypeArc ? &middle : nullptr)) return -1;
  }
}

// Returns 0 when the motion was built or its fault is already counted, 1 when a faulty group was
// skipped and is to be counted, and -1 when the read has to end.
int InterpretDatMotion(DatText& text, size_t codeAt, int type, const char* code, int direction) {
  DatState& d = g_DatState;
  if (d.motionInLine) {
    g_DataErrorCode = sq5::kMsgGroupExclusion;
    return -1;
  }
  d.motionInLine = 1;
  // A faulty group must leave no trace: the codes and the arc direction are put back so that the
  // next motion is compared with the last good one.
  char saved[3][4];
  std::memcpy(saved, d.elementCode, sizeof saved);
  const int savedDirection = d.arcDirection;
  SetDatCode(1, d.elementCode[0]);
  SetDatCode(0, code);
  if (type == kTypeArc) d.arcDirection = direction;
  // A feedRestart of 0 comes from InterpretDatReturnToAxis, which has put the target into
  // g_ConvPos. There are no coordinates of its own to check or read.
  const bool restart = type == kTypeFeed && d.feedRestart == 0;
  if (IsFaultyCode(codeAt)) {
    std::memcpy(d.elementCode, saved, sizeof saved);
    d.arcDirection = savedDirection;
    return SkipGroupInLine(text) < 0 ? -1 : 0;  // counted by the line pre-scan
  }
  if (!restart) {
    const int check = type == kTypePoint ? CheckPointSewingGroup(text) : CheckDatMotionGroup(text, type);
    if (check < 0) return -1;
    if (check == 1) {
      std::memcpy(d.elementCode, saved, sizeof saved);
      d.arcDirection = savedDirection;
      if (type == kTypeFeed || type == kTypeSpline) g_ConversionState.chainOpen = 0;
      // This skip goes on over continuation lines beginning with X, whose points belong to the
      // same faulty motion.
      return SkipDatGroup(text) < 0 ? -1 : 1;
    }
  }
  if (type == kTypePoint) d.keepRepeatedPoints = 1;
  CShape* shape = nullptr;
  CSewing* sewing = nullptr;
  if (restart) {
    // Set back at once, so that the next feed reads its coordinates from the text again.
    d.feedRestart = 1;
    sewing = ContinueOrStartDatSewing(type, &shape);
    if (sewing == nullptr || !AddDatPoint(sewing, shape, type, nullptr)) return -1;
  } else {
    // Words before the first X.
    for (;;) {
      int letter = 0;
      if (!ReadDatWordLetter(text, &letter)) return -1;
      if (letter == 'X') break;
      const bool rate = type == kTypeFeed ? letter == 'F' : (letter == 'S' || letter == 'T');
      DatNumber n;
      if (!rate || !ReadDatNumber(text, &n, letter)) {
        if (type == kTypePoint && (letter == 'G' || letter == 'M' || letter == '\n')) {
          g_DataErrorCode = sq5::kMsgCoordinateData;  // point sewing without a point
        }
        return -1;
      }
    }
    if (!ReadDatEndPoint(text, type == kTypeArc)) return -1;
    IntPoint middle;
    if (type == kTypeArc && !ComputeDatArcPoints(&middle)) return -1;
    // The element is started after its first end point has been read, so an error in that point
    // adds no empty element.
    sewing = ContinueOrStartDatSewing(type, &shape);
    if (sewing == nullptr) return -1;
    if (!AddDatPoint(sewing, shape, type, type == kTypeArc ? &middle : nullptr)) return -1;
  }
  if (ReadDatFurtherPoints(text, sewing, shape, type) < 0) return -1;
  d.keepRepeatedPoints = 0;
  // Stitched once, after the last point of the group, since the division into stitches depends on
  // the whole shape.
  if (shape != nullptr && !StitchImportedSewing(sewing, shape)) return -1;
  // The order matters: a waiting start back-tack copies needle points of this element, so it comes
  // after the stitching. The colour and easing commands follow, still with this element as the
  // last in the list. A feed leaves the back-tack waiting.
  if (type != kTypeFeed) {
    if (!ResolvePendingReverseSewing()) return -1;
  }
  g_ConversionState.chainOpen = 0;
  if (type != kTypeFeed && AddDatColourAndEasing() < 0) return -1;
  return 0;
}

// M27 (X to 0) and M28 (Y to 0): a feed from the current point.
int InterpretDatReturnToAxis(DatText& text, size_t codeAt, bool xAxis) {
  DatState& d = g_DatState;
  if (d.commandInLine) {
    g_DataErrorCode = sq5::kMsgGroupExclusion;
    return -1;
  }
  d.commandInLine = 1;
  // One axis goes to zero and the other stays: from (120,80), M27 leads to (0,80). The accumulator
  // is set as well, so that later relative moves count from the axis.
  g_ConvPos = g_ConvPrevPos;
  if (xAxis) {
    g_ConvPos.x = 0;
    d.xAccumulator = 0.0;
  } else {
    g_ConvPos.y = 0;
    d.yAccumulator = 0.0;
  }
  // Tells InterpretDatMotion to use g_ConvPos as it stands. That call also takes the line's motion
  // place, so M27 and M28 use up both the command and the motion of their line.
  d.feedRestart = 0;
  return InterpretDatMotion(text, codeAt, kTypeFeed, "G00", 0);
}

// A line beginning with X repeats the motion of the last sewing element.
int InterpretDatModalMove(DatText& text) {
  DatState& d = g_DatState;
  // After a command or before the first motion there is no motion to repeat.
  if (DatCodeIs(0, "XXX") || DatCodeIs(0, "   ")) {
    g_DataErrorCode = sq5::kMsgGroupExclusion;
    return -1;
  }
  // Cleared so that InterpretDatMotion accepts the repeated motion.
  d.motionInLine = 0;
  const CSewing* last = LastDatSewing();
  if (last == nullptr) {
    g_DataErrorCode = sq5::kMsgGroupExclusion;
    return -1;
  }
  // The X is still unread. No code stands in the text here, so the kind of the last element
  // supplies one, and an arc keeps the direction of the arc before it.
  const size_t at = text.Tell();
  switch (last->kind) {
    case kSewFeed: return InterpretDatMotion(text, at, kTypeFeed, "G00", 0);
    case kSewPoint: return InterpretDatMotion(text, at, kTypePoint, "M25", 0);
    case kSewNormal: {
      const int kind = last->sourceShape != nullptr ? last->sourceShape->kind : 0;
      if (kind == kShapePolyline || kind == kShapePolygon)
        return InterpretDatMotion(text, at, kTypeLine, "G01", 0);
      if (kind == kShapeArc)
        return InterpretDatMotion(text, at, kTypeArc, "G02", d.arcDirection);
      if (kind == kShapeOpenSpline || kind == kShapeClosedSpline)
        return InterpretDatMotion(text, at, kTypeSpline, "G26", 0);
      break;
    }
    default: break;
  }
  g_DataErrorCode = sq5::kMsgNotStandardFormat;
  return -1;
}

// G68 (stitches per inch) and G69 (millimetres).
int InterpretDatPitch(DatText& text, bool perInch) {
  DatState& d = g_DatState;
  if (d.pitchInLine) {
    g_DataErrorCode = sq5::kMsgGroupExclusion;
    return -1;
  }
  d.pitchInLine = 1;
  DatNumber n;
  if (!ReadDatNumber(text, &n, 'X')) {
    g_DataErrorCode = sq5::kMsgPitchData;
    return -1;
  }
  // The number as written is what decides later whether the pitch has changed and a new element is
  // due.
  d.pitchCodeRead = n.value;
  double pitch;
  if (perInch) {
    if (!(n.value > 0)) {
      g_DataErrorCode = sq5::kMsgPitchBeyondLimits;
      return -1;
    }
    // Ten stitches per inch give 25.4 / 10 * 1000, about 2540 thousandths of a millimetre. A value
    // of zero or below was refused above, before the division.
    pitch = kInch / n.value * 1000.0;
  } else {
    if (!n.point) {
      g_DataErrorCode = sq5::kMsgPitchData;
      return -1;
    }
    pitch = n.value * 1000.0;
  }
  // Keeps the value within the range of an int before it is rounded, and refuses one that is not a
  // number.
  if (!(std::fabs(pitch) < 2.0e9)) {
    g_DataErrorCode = sq5::kMsgPitchBeyondLimits;
    return -1;
  }
  const int smallest = g_DatRead.smallestPitch, largest = g_DatRead.largestPitch;
  int value = ClampRoundToMultiple(RoundHalfAway(pitch), smallest, largest);
  if (value < smallest || value > largest) {
    g_DataErrorCode = sq5::kMsgPitchBeyondLimits;
    return -1;
  }
  g_ConversionState.pitch = value;
  return 0;
}

int InterpretDatGCode(DatText& text) {
  const size_t at = text.Tell();
  const int cls = ClassifyDatCode(text, 'G');
  if (cls < 0) return -1;
  DatState& d = g_DatState;
  // ClassifyDatCode has left the number of the code in lastCodeNumber.
  switch (d.lastCodeNumber) {
    case 0: return InterpretDatMotion(text, at, kTypeFeed, "G00", 0);
    case 1: return InterpretDatMotion(text, at, kTypeLine, "G01", 0);
    case 2: return InterpretDatMotion(text, at, kTypeArc, "G02", 0);
    // G03 is stored under the code G02 with direction 1, so arcs of both directions can follow
    // each other in one element.
    case 3: return InterpretDatMotion(text, at, kTypeArc, "G02", 1);
    case 26: return InterpretDatMotion(text, at, kTypeSpline, "G26", 0);
    case 4: return InterpretDatCommandCode(text, at, kCmdDelay);
    case 36: return InterpretDatCommandCode(text, at, kCmdExternalInput);
    case 38: case 39: return InterpretDatCommandCode(text, at, kCmdExternalOutput);
    case 68: return InterpretDatPitch(text, true);
    case 69: return InterpretDatPitch(text, false);
    case 70: case 71:
      // A second unit code in a line leaves the switch and ends in the group-exclusion error
      // below; the mode codes G90 and G91 do the same.
      if (d.unitInLine) break;
      d.unitInLine = 1;
      d.metricMode = d.lastCodeNumber == 71 ? 1 : 0;
      return 0;
    case 90: case 91:
      if (d.modeInLine) break;
      d.modeInLine = 1;
      d.absoluteMode = d.lastCodeNumber == 90 ? 1 : 0;
      return 0;
    default:
      g_DataErrorCode = sq5::kMsgNotStandardFormat;
      return -1;
  }
  g_DataErrorCode = sq5::kMsgGroupExclusion;
  return -1;
}

// 2 at M02.
int InterpretDatMCode(DatText& text) {
  const size_t at = text.Tell();
  const int cls = ClassifyDatCode(text, 'M');
  if (cls < 0) return -1;
  DatState& d = g_DatState;
  const int number = d.lastCodeNumber;
  switch (number) {
    // The value 2 tells InterpretVectorData that the pattern has ended; it is not a count of
    // faults.
    case 2: return 2;
    case 20: return InterpretDatCommandCode(text, at, kCmdThreadTrim);
    case 22: return InterpretDatCommandCode(text, at, kCmdStop);
    case 24:
      if (d.commandInLine) {
        g_DataErrorCode = sq5::kMsgGroupExclusion;
        return -1;
      }
      // M24 takes the command place of its line but creates no command.
      d.commandInLine = 1;
      return 0;
    case 25: return InterpretDatMotion(text, at, kTypePoint, "M25", 0);
    case 26: return InterpretDatReverseSewing(text, at);
    case 27: case 28: return InterpretDatReturnToAxis(text, at, number == 27);
    case 61: return InterpretDatCommandCode(text, at, kCmdActiveTension);
    case 64: return InterpretDatCommandCode(text, at, kCmdAreaDivision);
    case 75: return InterpretDatCommandCode(text, at, kCmdKnifeCentre);
    default:
      // These codes belong to the parameter data; here their words are passed over without
      // counting as a fault.
      if (number == 60 || (number >= 65 && number <= 74))
        return SkipDatParameterWords(text, 1) < 0 ? -1 : 0;
      g_DataErrorCode = sq5::kMsgNotStandardFormat;
      return -1;
  }
}

}  // namespace

// Null while the document holds no sewing element, which the callers use to recognise the start of
// a pattern.
CSewing* LastDatSewing() {
  return g_DatRead.doc->sewingList.IsEmpty() ? nullptr : g_DatRead.doc->sewingList.GetTail();
}

CMachine* LastDatCommand() {
  return g_DatRead.doc->commandList.IsEmpty() ? nullptr : g_DatRead.doc->commandList.GetTail();
}

int SkipDatGroup(DatText& text) {
  // Returns 1 with the text at the next code or at the LF before a line of its own, and -1 at the
  // end of the text or at an unreadable word.
  for (;;) {
    int letter = 0;
    if (!ReadDatWordLetter(text, &letter) || letter == '%') return -1;
    if (letter == 'G' || letter == 'M') return 1;
    if (letter == '\n') {
      // Lines that only continue the group's points are passed over; a line
      // with a code of its own is left for the line loop.
      const size_t at = text.Tell();
      // Looks past the LF at the next line. If it does not begin with X, the text goes back to the
      // LF, so that the line loop sees the end of the line and runs its pre-scan for the next one.
      text.Get();
      int next = 0;
      if (!ReadDatWordLetter(text, &next)) return -1;
      if (next != 'X') {
        text.Seek(at);
        return 1;
      }
      // The walk is now in another line, whose places for motion and command are free again.
      ClearLineFlags();
      continue;
    }
    DatNumber n;
    if (!ReadDatNumber(text, &n, letter)) return -1;
  }
}

int InterpretVectorData(DatText& text) {
  // Returns the number of faults skipped, 0 for none, or -1 with the error code set. The document
  // is prepared and the state reset before the starting values are set below.
  CVRD42KDoc& doc = *g_DatRead.doc;
  NewDocumentForImport(doc);
  ResetDatState();
  g_FaultyCodes.clear();
  DatState& d = g_DatState;
  // The pitch until a G68 or G69 is read, 2 mm in thousandths.
  g_ConversionState.pitch = 2000;
  d.threadNumber = d.threadNumberBefore = 0;
  if (d.fileFormat == 423) d.easingAmount = GetAreaEasingAmount(1);
  int faulty = 0;
  text.Rewind();
  // Set beforehand, so that a return of -1 without a message of its own still reports a text that
  // is not in the standard format.
  g_DataErrorCode = sq5::kMsgNotStandardFormat;
  bool ended = false;
  while (!ended) {
    ClearLineFlags();
    // With no M64 read the first area applies; after one M64 it is area 2.
    if (d.fileFormat == 423 && d.areaCount >= 1) d.easingAmount = GetAreaEasingAmount(d.areaCount + 1);
    g_FaultyCodes.clear();
    // Has to come before the walk, which relies on the speeds, the thread number and the list of
    // faulty codes it leaves.
    const int conditions = ReadDatLineConditions(text);
    if (conditions < 0) return -1;
    faulty += conditions;
    for (;;) {
      int letter = 0;
      if (!ReadDatWordLetter(text, &letter)) {
        g_DataErrorCode = sq5::kMsgNotStandardFormat;
        return -1;
      }
      int r;
      if (letter == 'G') r = InterpretDatGCode(text);
      else if (letter == 'M') r = InterpretDatMCode(text);
      else if (letter == 'X') r = InterpretDatModalMove(text);
      else if (letter == 'F' || letter == 'S' || letter == 'T') {
        // A rate word the line pre-scan already judged.
        DatNumber n;
        r = ReadDatNumber(text, &n, letter) ? 0 : -1;
      } else if (letter == '\n') {
        text.Get();
        d.sameBlock = 0;
        break;
      } else {
        g_DataErrorCode = sq5::kMsgNotStandardFormat;
        return -1;
      }
      if (r < 0) return -1;
      // M02 ends both loops; text after it is not read.
      if (r == 2) {
        ended = true;
        break;
      }
      faulty += r;
    }
  }
  // Finishing.
  if (d.reversePending) {
    g_DataErrorCode = sq5::kMsgBackTackData;
    return -1;
  }
  // Comes before the extent is computed, because it moves the ends of feeds.
  SnapEndsToReverseSewing(doc);
  int stitches = 0;
  NormaliseReadShapes(doc, 0);
  FixLeadingCommandKind(doc, 0);
  MergeEmptyFeeds(doc, &stitches);
  ComputeDataExtent(doc);
  bool anySewing = false;
  // A pattern of feeds alone counts as empty and is refused below.
  for (const CSewing* s : doc.sewingList)
    if (s->kind != kSewFeed) anySewing = true;
  if (!anySewing) {
    g_ConvMax = IntPoint{1305, 1305};
    g_ConvMin = IntPoint{-1305, -1305};
    RecordDocumentSource(doc, 0, 0);
    // Sewing whose every group was faulty is no empty file: the refusal
    // says the data had errors.
    g_DataErrorCode = faulty > 0 ? sq5::kMsgFaultyGroupsSkipped : sq5::kMsgNoSewingDataRead;
    return -1;
  }
  if (!WidenExtentByShapes(doc)) return -1;
  LayoutCommandMarkers(doc);
  RecordDocumentSource(doc, 0, stitches);
  return faulty;
}

int InterpretStandardFormat(DatText& vectorText, DatText& parameterText, int reference,
                            int* valueOut) {
  // Returns 1 when the document was built and 0 when not. Skipped faults do not make the read
  // fail; they lead to a notice.
  g_DataErrorCode = sq5::kMsgNotStandardFormat;
  const int format = g_DatState.fileFormat;
  int result = -1;
  int tableResult = 0;
  int easingCheck = 0;
  switch (format) {
    case 410:
    case 424:
      result = InterpretVectorData(vectorText);
      break;
    case 421:
    case 422:
      result = InterpretTemplateParameterData(parameterText, format, valueOut);
      break;
    case 423:
      // The parameter data come first, because the vector data ask for the easing amount of each
      // area while they are read.
      tableResult = ParseGCodeText(parameterText);
      if (tableResult < 0) break;
      result = InterpretVectorData(vectorText);
      if (result >= 0) easingCheck = CheckEasingAreas(*g_DatRead.doc);
      break;
    default:
      break;
  }
  // Done after success and failure alike, so the easing amounts of this file do not reach the next
  // one.
  ResetEasingData();
  if (format == 410 || format == 424) {
    if (result > 0) ShowDatNotice(sq5::kMsgFaultyGroupsSkipped);
  } else if (format == 423 && result >= 0) {
    if (easingCheck == 1) ShowDatNotice(sq5::kMsgNoSewingAfterDivision);
    // Faults in the parameter data and in the vector data share one notice.
    if (tableResult == 1 || result > 0) ShowDatNotice(sq5::kMsgFaultyGroupsSkipped);
  }
  // For vector data the value is the reference found by the scan; the template formats have had
  // theirs from InterpretTemplateParameterData.
  if (format != 421 && format != 422 && valueOut != nullptr) *valueOut = reference;
  if (result < 0) {
    // A failure has to carry a usable message, so a missing or general code is replaced.
    if (g_DataErrorCode == sq5::kMsgFileFormat || g_DataErrorCode == 0)
      g_DataErrorCode = sq5::kMsgNotStandardFormat;
    return 0;
  }
  return 1;
}
