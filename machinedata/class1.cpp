#include "machinedata/class1.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "machinedata/command_rules.h"
#include "machinedata/conversion_state.h"
#include "machinedata/data_header.h"
#include "machinedata/element_plan.h"
#include "machinedata/file_formats.h"
#include "machinedata/hex_image.h"

namespace {

constexpr uint8_t kFn = 0x80;
constexpr uint8_t kSectionMark = 0x7D;
constexpr uint8_t kFeed = 0x7E;
constexpr uint8_t kGroup = 0xE1;
constexpr uint8_t kPitch = 0xE2;
constexpr uint8_t kClampReverseFlag = 0xE3;
constexpr uint8_t kLine = 0xE4;
constexpr uint8_t kArc = 0xE5;
constexpr uint8_t kPoint = 0xE6;
constexpr uint8_t kLeadingOrigin = 0xE7;
constexpr uint8_t kPointFlagged = 0xE8;
constexpr uint8_t kClampReverseCommand = 0xE9;
constexpr uint8_t kOrigin = 0xEB;
constexpr uint8_t kCurve = 0xEC;
constexpr uint8_t kCurveEnd = 0xED;
constexpr uint8_t kEnd = 0xFD;

bool Doubled(int type) { return type >= 9 && type <= 12; }

// Speed codes a reader takes as a speed record after a group: up to 255 for
// type 15; below the first command code (0x20) for the other types.
int SpeedCodeBound(int type) { return type == 15 ? 255 : 31; }

bool IsFlaggedPoint(const CSewing& e) { return e.kind == kSewPoint && e.noScaleFlag != 0; }

}  // namespace

int StitchStepLimit(int type) {
  switch (type) {
    case 9: return 30;
    case 10: case 12: return 63;
    case 14: case 15: return 127;
    case 16: return 100;
    default: return 60;
  }
}

int MapCommandToClass1Code(int kind) {
  switch (kind) {
    case kCmdSecondOrigin: return 0x2A;
    case kCmdClampReverse: return 0xEA;
    case kCmdThreadTrim: return 0xE0;
    case kCmdStop: return 0x2A;
    case kCmdPresserHeight: return 0x21;
    case kCmdOneRotation: return 0x26;
    case kCmdExternalOutput: return 0x20;
    case kCmdExternalInput: return 0x22;
    case kCmdDelay: return 0x23;
    case kCmdThirdTension: return 0x25;
    case kCmdMark1: case 13: return 0x24;
    case kCmdMark2: return 0x25;
    default: return 0;
  }
}

int MapClass1CodeToCommand(int code, int type) {
  switch (code) {
    case 0x2A: return kCmdStop;
    case 0xEA: return kCmdClampReverse;
    case 0xE0: return kCmdThreadTrim;
    case 0x21: return kCmdPresserHeight;
    case 0x26: return kCmdOneRotation;
    case 0x20: return kCmdExternalOutput;
    case 0x22: return kCmdExternalInput;
    case 0x23: return kCmdDelay;
    case 0x25: return type == 15 ? kCmdThirdTension : type == 14 ? kCmdMark2 : 0;
    case 0x24: return kCmdMark1;
    default: return 0;
  }
}

void DecodeSpeedCode(int code) {
  ConversionState& st = g_ConversionState;
  const int type = g_DataMachineType;
  const bool feed = st.elementCode == kFeed;
  if (feed) st.feedSpeedRead = code;
  else st.sewSpeedRead = code;
  int value;
  if (type == 2 || type == 3 || type == 15) {
    if (feed) {
      st.feedSpeedCode = code >= 1 && code <= 49 ? code : 0;
      return;
    }
    value = (type == 2 || type == 3) && code != 255 ? (code + 1) * 100 : code * 100;
  } else if (type == 16) {
    value = static_cast<int8_t>(code) < 4 ? 400 : code * 100;
  } else {
    value = (code + 2) * 100;
    if (value > 200) value += 300;
  }
  if (feed) return;
  const int max = GetDataTypeMaxSpeed();
  st.sewSpeed = value >= max ? 0 : value;
}

int DecodePitchValue(int value) {
  const int type = g_DataMachineType;
  const MachineModelRecord* model = DataTypeModel();
  const bool known = type == 2 || type == 3 || type == 9 || type == 10 || type == 12 ||
                     type == 14 || type == 15;
  if (!known || model == nullptr) {
    g_DataErrorCode = kMdPitchData;
    return 0;
  }
  const int res = ResolutionMicrons(model);
  const int pitch = Doubled(type) ? value * res / 2 : value * res;
  g_ConversionState.pitchRead = value;
  g_ConversionState.pitch = pitch;
  const int minPitch = res;
  const int maxPitch = static_cast<int>(std::lround(model->largestPitch * 1000.0));
  if (pitch != 0 && (pitch < minPitch || pitch > maxPitch)) {
    g_DataErrorCode = kMdPitchRange;
    return 0;
  }
  return 1;
}

// --- writer ----------------------------------------------------------------------

namespace {

IntPoint ShapeOrigin(const CSewing& e);

class Class1Writer {
 public:
  Class1Writer(RecordSink& out, CVRD42KDoc& doc, int type)
      : out_(out), doc_(doc), type_(type), model_(DataTypeModel()),
        res_(ResolutionMicrons(model_)), limit_(StitchStepLimit(type)) {}

  int Write();

 private:
  void Fn(uint8_t code) { out_.Put(kFn, code); }
  bool AbsolutePoint(IntPoint p);
  void Stitch(IntPoint d);
  // Stitch records of `count` steps, each within the limit, written at once.
  void Stitches(const IntPoint* steps, int count);
  // The same records made before (2 bytes a step).
  void CodedStitches(const char* codes, int count);
  bool PitchRecord();
  void SpeedRecord();
  void FeedSpeedRecord();
  bool Chain(const CMachine* head);
  bool Group(IntPoint p, uint8_t code);
  // The chain at the element's start, then its output kind, pitch and speed.
  bool BeginElement(const CSewing& e);
  struct Planned;
  // The needle points of an element into needles_, from the end of the
  // element before, checked against the coordinate limit; what the stitch
  // pass needs of them into `plan`.
  bool SumNeedles(const CSewing& e, Planned* plan);
  // The pieces of the element for its output kind, from needles_, with the
  // needle point each ends at.
  void PlanPieces(const CSewing& e, Planned* plan);
  bool GeometryElement(const CSewing& e, Planned* plan);
  // `planned`: what the geometry pass made of the element; null where there
  // is no geometry section (the ROM types).
  bool StitchElement(const CSewing& e, const Planned* planned);
  bool StitchPiece(const CSewing& e, const ElementPiece& piece, const Planned& plan);
  void RunHeader(const CSewing& e);
  bool WriteFeed(IntPoint to, int pitchUnits);
  bool Prologue();
  // Whether `records` more stitch records fit what the data may hold (a
  // ROM pattern its area of the ROM, other data what a reader reads back);
  // asked before a move is split, so that an absurd move is refused
  // before it is expanded.
  bool Fits(int64_t records);
  int FeedPitchUnits(int pitch) const { return res_ > 0 ? pitch / res_ : 0; }

  RecordSink& out_;
  CVRD42KDoc& doc_;
  const int type_;
  const MachineModelRecord* model_;
  const int res_;
  const int limit_;
  int maxSpeed_ = 0;
  int askArea_ = 1;
  int firstFeed_ = 1;
  ElementOutput output_{};
  IntPoint prevEnd_{};
  // The needle points of the element being written (one buffer for all).
  std::vector<IntPoint> needles_;
  std::vector<IntPoint> steps_;
  // What the geometry pass made of an element, for the stitch pass: its
  // pieces, the few needle points the stitch pass goes to and the stitch
  // records of its steps. The records are made from the element's steps,
  // which are the differences of its needle points (the points were
  // checked to lie within the coordinate limit, so no sum left the int
  // range).
  struct Planned {
    bool empty = true;         // the element has no needle point
    bool shortSteps = false;   // no step after the first beyond the limit
    int kind = -1;             // the output kind the pieces were planned for
    IntPoint first{}, last{};  // its first and last needle points
    std::vector<ElementPiece> pieces;
    std::vector<IntPoint> ends;  // the needle point at each piece's end
    // The records of steps 1 to the last (step k at 2 (k - 1)) when all are
    // within the limit; null when they are made in the stitch pass.
    const char* codes = nullptr;
  };
  std::vector<Planned> planned_;
  // The records the geometry pass made, of all elements in turn: the stitch
  // pass copies them from this block (a quarter of the steps' size)
  // instead of reading the steps again.
  std::unique_ptr<char[]> codes_;
  size_t codesSize_ = 0, codesUsed_ = 0;
};

bool Class1Writer::AbsolutePoint(IntPoint p) {
  const int t = type_;
  const int64_t scale = (t == 9 || t == 10 || t == 11 || t == 16 || t == 12) ? 2 : 1;
  const int64_t x = p.x * scale, y = p.y * scale;
  if (t == 9 || t == 10 || t == 11 || t == 16) {
    if (x < -2048 || x > 2047 || y < -2048 || y > 2047) {
      g_DataErrorCode = kMdCoordinateLimit;
      return false;
    }
    for (int64_t v : {x, y})
      for (int shift = 8; shift >= 0; shift -= 4) Fn(static_cast<uint8_t>((v >> shift) & 0xF));
    return true;
  }
  if (x < -32768 || x > 32767 || y < -32768 || y > 32767) {
    g_DataErrorCode = kMdCoordinateLimit;
    return false;
  }
  if (t == 15) {
    out_.Put(static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>((x >> 8) & 0xFF));
    out_.Put(static_cast<uint8_t>(y & 0xFF), static_cast<uint8_t>((y >> 8) & 0xFF));
    return true;
  }
  for (int64_t v : {x, y})
    for (int shift = 12; shift >= 0; shift -= 4) Fn(static_cast<uint8_t>((v >> shift) & 0xF));
  return true;
}

bool Class1Writer::Fits(int64_t records) {
  const size_t capacity = type_ == 11 || type_ == 16
                              ? static_cast<size_t>(RomGeometryOf(type_).largestPattern)
                              : kMaxMachineDataSize;
  if (records >= 0 && out_.size() <= capacity && records <= int64_t(capacity - out_.size()) / 2)
    return true;
  g_DataErrorCode = kMdFileTooLarge;
  return false;
}

uint8_t SignMagnitude(int v) {
  return v < 0 ? static_cast<uint8_t>(0x80 | -v) : static_cast<uint8_t>(v);
}

void Class1Writer::Stitch(IntPoint d) {
  const int scale = Doubled(type_) ? 2 : 1;
  out_.Put(SignMagnitude(d.x * scale), SignMagnitude(d.y * scale));
}

// The stitch records of `count` steps within the limit, doubled (shift 1)
// for the types whose records count half units.
void EncodeSteps(const IntPoint* steps, int count, int shift, char* at) {
  int i = 0;
#if defined(__SSE2__)
  // Eight steps at a time: sign and magnitude of each value (within 127),
  // packed into sixteen bytes.
  const __m128i signBit = _mm_set1_epi32(0x80);
  auto codes = [&](const IntPoint* p) {
    const __m128i v = _mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), shift);
    const __m128i negative = _mm_srai_epi32(v, 31);
    const __m128i magnitude = _mm_sub_epi32(_mm_xor_si128(v, negative), negative);
    return _mm_or_si128(magnitude, _mm_and_si128(negative, signBit));
  };
  for (; i + 8 <= count; i += 8) {
    const __m128i low = _mm_packs_epi32(codes(steps + i), codes(steps + i + 2));
    const __m128i high = _mm_packs_epi32(codes(steps + i + 4), codes(steps + i + 6));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 2 * i), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < count; ++i) {
    at[2 * i] = static_cast<char>(SignMagnitude(steps[i].x << shift));
    at[2 * i + 1] = static_cast<char>(SignMagnitude(steps[i].y << shift));
  }
}

void Class1Writer::Stitches(const IntPoint* steps, int count) {
  if (count <= 0) return;
  EncodeSteps(steps, count, Doubled(type_) ? 1 : 0, out_.Room(2 * static_cast<size_t>(count)));
}

void Class1Writer::CodedStitches(const char* codes, int count) {
  if (count <= 0) return;
  std::memcpy(out_.Room(2 * static_cast<size_t>(count)), codes, 2 * static_cast<size_t>(count));
}

bool Class1Writer::PitchRecord() {
  ConversionState& st = g_ConversionState;
  int c = res_ > 0 ? st.pitch / res_ : 0;
  if (Doubled(type_)) c *= 2;
  if (c < 0 || c > 255) {
    g_DataErrorCode = kMdPitchRange;
    return false;
  }
  st.pitchApplied = st.pitch;
  Fn(kPitch);
  if (type_ == 15) {
    Fn(static_cast<uint8_t>(c));
  } else {
    Fn(static_cast<uint8_t>(c >> 4));
    Fn(static_cast<uint8_t>(c & 0xF));
  }
  return true;
}

void Class1Writer::SpeedRecord() {
  ConversionState& st = g_ConversionState;
  st.sewSpeedApplied = st.sewSpeed;
  int b = (st.sewSpeed + 50) / 100;
  const int c = maxSpeed_ / 100;
  if (b >= c) {
    if (!st.forceSpeedRecord && type_ != 15) return;
    b = c;
  }
  int code;
  if (type_ == 15) code = b < c ? b : 255;
  else if (type_ == 16) code = std::max(b, 4);
  else code = b < 6 ? 0 : b - 5;
  if (type_ != 15) code = std::min(code, SpeedCodeBound(type_));
  Fn(static_cast<uint8_t>(code));
  if (st.sewSpeed >= maxSpeed_ && type_ != 15) st.forceSpeedRecord = 0;
}

void Class1Writer::FeedSpeedRecord() {
  ConversionState& st = g_ConversionState;
  const int code = st.feedSpeedCode >= 1 && st.feedSpeedCode <= 49 ? st.feedSpeedCode : 255;
  Fn(static_cast<uint8_t>(code));
  if (type_ == 15) st.feedSpeedApplied = st.feedSpeedCode;
}

bool Class1Writer::Chain(const CMachine* head) {
  for (const CMachine* c = head; c != nullptr; c = c->next) {
    if (!IsCommandCarried(type_, c->kind)) {
      g_DataErrorCode = kMdCommandNotCarried;
      return false;
    }
    if (c->kind == kCmdColourChange) {
      const int p = std::clamp(c->parameter1 - 1, 0, type_ == 14 ? 31 : 255);
      Fn(0x20);
      Fn(static_cast<uint8_t>(p));
      Fn(0x22);
      Fn(0x00);
      Fn(0x20);
      Fn(static_cast<uint8_t>(p));
      continue;
    }
    const int code = MapCommandToClass1Code(c->kind);
    if (code == 0) {
      g_DataErrorCode = kMdCommandNotCarried;
      return false;
    }
    Fn(static_cast<uint8_t>(code));
    if (c->kind == kCmdSecondOrigin) g_ConversionState.atDataStart = 0;
    if (type_ == 14 && (code == 0x20 || code == 0x22 || code == 0x23))
      Fn(static_cast<uint8_t>(std::clamp(c->parameter1, 0, 31)));
    else if (type_ == 15)
      Fn(static_cast<uint8_t>(c->parameter1 & 0xFF));
  }
  return true;
}

bool Class1Writer::Group(IntPoint p, uint8_t code) {
  ConversionState& st = g_ConversionState;
  const bool sewing = code != kFeed;
  if (type_ == 15 && sewing && st.pitch != st.pitchApplied && !PitchRecord()) return false;
  Fn(kGroup);
  if (!AbsolutePoint(p)) return false;
  Fn(code);
  if (!sewing) {
    if (type_ == 15) FeedSpeedRecord();
    return true;
  }
  if (type_ != 15 && !PitchRecord()) return false;
  if (st.sewSpeed < maxSpeed_ || st.forceSpeedRecord || type_ == 15) SpeedRecord();
  return true;
}

IntPoint ShapeOrigin(const CSewing& e) {
  return e.sourceShape != nullptr && !e.sourceShape->points.empty() ? e.sourceShape->points[0]
                                                                     : IntPoint{0, 0};
}

bool Class1Writer::BeginElement(const CSewing& e) {
  ConversionState& st = g_ConversionState;
  if (!Chain(ChainAtNeedle(e, 0))) return false;
  if (!GetElementOutputKind(e, type_, maxSpeed_, &output_)) {
    g_DataErrorCode = kMdFileFormat;
    return false;
  }
  st.pitch = output_.pitch;
  st.sewSpeed = output_.sewSpeed;
  st.forceSpeedRecord = type_ == 15 || st.sewSpeed < maxSpeed_;
  return true;
}

bool Class1Writer::SumNeedles(const CSewing& e, Planned* plan) {
  const NeedleSums sums = SumNeedlePoints(e, prevEnd_, limit_, &needles_);
  if (needles_.empty()) return true;
  if (!sums.withinLimit) {
    g_DataErrorCode = kMdCoordinateLimit;
    return false;
  }
  plan->empty = false;
  plan->shortSteps = sums.shortSteps;
  plan->first = needles_.front();
  plan->last = needles_.back();
  return true;
}

void Class1Writer::PlanPieces(const CSewing& e, Planned* plan) {
  plan->kind = output_.kind;
  plan->pieces = PlanElementPieces(e, needles_, ShapeOrigin(e), output_.kind, type_ == 15);
  plan->ends.clear();
  plan->ends.reserve(plan->pieces.size());
  for (const ElementPiece& piece : plan->pieces) plan->ends.push_back(needles_[piece.to]);
}

bool Class1Writer::GeometryElement(const CSewing& e, Planned* plan) {
  ConversionState& st = g_ConversionState;
  if (!SumNeedles(e, plan)) return false;
  if (plan->empty) return true;
  const IntPoint start = needles_[0];
  if (start != g_ConvPos) {
    st.feedSpeedCode = doc_.header.feedSpeedDefault != 0 ? doc_.header.feedSpeedDefault : 255;
    if (!Group(start, kFeed)) return false;
    g_ConvPos = start;
  }
  if (!BeginElement(e)) return false;
  PlanPieces(e, plan);
  const size_t n = needles_.size();
  if (plan->shortSteps && output_.kind != 6 && n >= 2 && codesSize_ - codesUsed_ >= 2 * (n - 1)) {
    char* codes = codes_.get() + codesUsed_;
    EncodeSteps(e.steps.data() + 1, static_cast<int>(n - 1), Doubled(type_) ? 1 : 0, codes);
    codesUsed_ += 2 * (n - 1);
    plan->codes = codes;
  }
  const uint8_t pointCode = IsFlaggedPoint(e) ? kPointFlagged : kPoint;
  for (const ElementPiece& piece : plan->pieces) {
    switch (piece.kind) {
      case 1:
        if (!Group(needles_[piece.to], kLine)) return false;
        break;
      case 3: {
        if (type_ == 15 && st.pitch != st.pitchApplied && !PitchRecord()) return false;
        Fn(kGroup);
        if (!AbsolutePoint(piece.middle)) return false;
        Fn(kArc);
        if (type_ == 15) SpeedRecord();
        if (!Group(needles_[piece.to], kArc)) return false;
        break;
      }
      case 5:
        // Every spline run ends with the curve-end group: a reader closes
        // the spline there, so a spline cut by a command or followed by
        // another spline segment reads back as one spline per run.
        for (size_t k = 0; k < piece.controls.size(); ++k) {
          const bool last = k + 1 == piece.controls.size();
          if (!Group(needles_[piece.controls[k]], last ? kCurveEnd : kCurve)) return false;
        }
        break;
      case 6:
        st.feedSpeedCode = output_.feedSpeed;
        if (!Group(needles_[piece.to], kFeed)) return false;
        break;
      default: {
        if (!Fits(std::max(0, piece.to - piece.from))) return false;
        if (plan->shortSteps) {
          // One step per needle: each group ends on a needle point.
          const RecordGroups groups = GroupsOf(piece.to - piece.from);
          int at = piece.from;
          for (int g = 0; g < groups.count; ++g) {
            at += groups.SizeOf(g);
            if (!Group(needles_[at], pointCode)) return false;
          }
          break;
        }
        steps_.clear();
        if (!AppendShortSteps(needles_, piece.from, piece.to, limit_, &steps_)) {
          if (!Fits(CountSplitSteps(needles_, piece.from, piece.to, limit_))) return false;
          AppendSplitSteps(needles_, piece.from, piece.to, limit_, &steps_);
        }
        IntPoint at = needles_[piece.from];
        size_t next = 0;
        const RecordGroups groups = GroupsOf(static_cast<int>(steps_.size()));
        for (int g = 0; g < groups.count; ++g) {
          for (int i = groups.SizeOf(g); i > 0; --i, ++next)
            at = IntPoint{at.x + steps_[next].x, at.y + steps_[next].y};
          if (!Group(at, pointCode)) return false;
        }
      }
    }
    if (piece.chainAfter >= 0 && !Chain(e.chainHeads[piece.chainAfter])) return false;
  }
  g_ConvPos = needles_.back();
  prevEnd_ = needles_.back();
  return true;
}

void Class1Writer::RunHeader(const CSewing& e) {
  ConversionState& st = g_ConversionState;
  Fn(kGroup);
  if (IsFlaggedPoint(e) && type_ != 15) Fn(kPointFlagged);
  if (st.sewSpeed < maxSpeed_ || st.forceSpeedRecord || type_ == 15) SpeedRecord();
  st.atDataStart = 0;
}

bool Class1Writer::WriteFeed(IntPoint to, int pitchUnits) {
  ConversionState& st = g_ConversionState;
  steps_.clear();
  if (!Fits(CountMoveSteps(g_ConvPos, to, pitchUnits, limit_))) return false;
  AppendMoveSteps(g_ConvPos, to, pitchUnits, limit_, &steps_);
  if (type_ == 15) {
    Fn(kFeed);
    FeedSpeedRecord();
  } else if (st.atDataStart) {
    if (firstFeed_) {
      Fn(kFeed);
      firstFeed_ = 0;
    }
  } else {
    Fn(kGroup);
    Fn(kFeed);
  }
  for (const IntPoint& d : steps_) Stitch(d);
  g_ConvPos = to;
  return true;
}

bool Class1Writer::StitchElement(const CSewing& e, const Planned* planned) {
  ConversionState& st = g_ConversionState;
  Planned here;
  const bool summed = planned == nullptr;
  if (summed) {
    if (!SumNeedles(e, &here)) return false;
    planned = &here;
  }
  if (planned->empty) return true;
  if (!CheckExtentFitsModelArea(e, model_, &askArea_)) return false;
  const IntPoint start = planned->first;
  if (start != g_ConvPos) {
    st.feedSpeedCode = doc_.header.feedSpeedDefault != 0 ? doc_.header.feedSpeedDefault : 255;
    if (!WriteFeed(start, FeedPitchUnits(doc_.header.pitchFeed))) return false;
  }
  if (!BeginElement(e)) return false;
  const bool shortSteps = planned->shortSteps;
  // A piece with a step beyond the limit is split from the needle points,
  // summed again from the same end of the element before.
  if (!summed && (planned->kind != output_.kind || !shortSteps)) {
    AbsoluteNeedlePoints(e, prevEnd_, &needles_);
    if (planned->kind != output_.kind) {
      here.empty = false;
      here.shortSteps = shortSteps;
      here.first = planned->first;
      here.last = planned->last;
      here.codes = planned->codes;
      planned = &here;
    }
  }
  if (planned == &here) PlanPieces(e, &here);
  for (size_t k = 0; k < planned->pieces.size(); ++k) {
    const ElementPiece& piece = planned->pieces[k];
    if (piece.kind == 6) {
      st.feedSpeedCode = output_.feedSpeed;
      if (!WriteFeed(planned->ends[k], FeedPitchUnits(output_.pitch))) return false;
    } else {
      if (!StitchPiece(e, piece, *planned)) return false;
      g_ConvPos = planned->ends[k];
    }
    if (piece.chainAfter >= 0 && !Chain(e.chainHeads[piece.chainAfter])) return false;
  }
  g_ConvPos = planned->last;
  prevEnd_ = planned->last;
  return true;
}

bool Class1Writer::StitchPiece(const CSewing& e, const ElementPiece& piece, const Planned& plan) {
  // Each step is one record at least: a piece whose steps are all short
  // is checked by its needle count, without counting its steps first.
  const int count = std::max(0, piece.to - piece.from);
  if (!Fits(count)) return false;
  // The records of `size` steps from step `first` on: the ones the
  // geometry pass made, else made from the steps here.
  const IntPoint* split = nullptr;
  auto run = [&](int first, int size) {
    RunHeader(e);
    if (split != nullptr) Stitches(split + (first - piece.from - 1), size);
    else if (plan.codes != nullptr) CodedStitches(plan.codes + 2 * (first - 1), size);
    else Stitches(e.steps.data() + first, size);
  };
  int records = count;
  if (!plan.shortSteps) {
    steps_.clear();
    if (!AppendShortSteps(needles_, piece.from, piece.to, limit_, &steps_)) {
      if (!Fits(CountSplitSteps(needles_, piece.from, piece.to, limit_))) return false;
      AppendSplitSteps(needles_, piece.from, piece.to, limit_, &steps_);
    }
    split = steps_.data();
    records = static_cast<int>(steps_.size());
  }
  if (piece.kind != 4) {
    run(piece.from + 1, records);
    return true;
  }
  const RecordGroups groups = GroupsOf(records);
  int first = piece.from + 1;
  for (int g = 0; g < groups.count; ++g) {
    const int size = groups.SizeOf(g);
    run(first, size);
    first += size;
  }
  return true;
}

bool Class1Writer::Prologue() {
  bool clampCommand = false;
  for (const CMachine* c : doc_.commandList)
    if (c->kind == kCmdClampReverse) clampCommand = true;
  if (doc_.header.clampReverse || clampCommand) Fn(kClampReverseFlag);
  const CMachine* first = doc_.header.docCommandHead;
  if (first == nullptr) {
    for (const CSewing* s : doc_.sewingList) {
      if (s->kind != kSewFeed) break;
      if (!s->chainHeads.empty() && s->chainHeads[0] != nullptr) {
        first = s->chainHeads[0];
        break;
      }
    }
  }
  if (first != nullptr && first->kind == kCmdSecondOrigin && type_ != 16) Fn(kLeadingOrigin);
  if (clampCommand) Fn(kClampReverseCommand);
  const IntPoint origin = doc_.header.patternOrigin;
  if (type_ != 11 && type_ != 16 && origin != IntPoint{0, 0}) {
    Fn(kOrigin);
    if (!AbsolutePoint(origin)) return false;
  }
  return true;
}

int Class1Writer::Write() {
  ResetConversionState(type_);
  if (model_ == nullptr) {
    g_DataErrorCode = kMdTypeNotSupported;
    return 0;
  }
  maxSpeed_ = model_->maxSewSpeed;
  if (!CheckCommandOrder(doc_, 1, model_)) return 0;
  const bool rom = type_ == 11 || type_ == 16;
  int stitchCount = 0;
  size_t steps = 0;
  for (const CSewing* s : doc_.sewingList) {
    if (s->kind != kSewFeed) stitchCount += s->needleCount;
    steps += s->steps.size();
  }
  if (!rom) {
    DataHeaderValues values;
    values.machineType = type_;
    values.kindByte = HeaderKindByteOf(doc_.header);
    doc_.GetSewingBounds(&values.extentMax, &values.extentMin);
    values.stitchCount = stitchCount;
    WriteDataHeader(out_, doc_.header, values);
  }
  // Room for what the data usually take, made once (the sink grows beyond
  // it where needed): in the stitch section a record per step and a run
  // header (3 records at most) per group of up to 127 of them; in the
  // geometry section a group (up to 10 records) per element and per
  // group of stitches or vertex, taken as one per 128 steps.
  const size_t elements = static_cast<size_t>(doc_.sewingList.GetCount());
  size_t room = 2 * steps + 6 * (steps / 63 + elements) + 4096;
  if (!rom) room += 20 * (steps / 128 + elements);
  const size_t capacity = rom ? static_cast<size_t>(RomGeometryOf(type_).largestPattern)
                              : kMaxMachineDataSize;
  out_.Reserve(out_.size() + std::min(room, capacity + 4096));
  if (!Prologue()) return 0;
  // The ROM types read the stitch section straight after the prologue: their
  // pattern-level chain is written once, after the section mark.
  if (!rom) {
    if (!Chain(doc_.header.docCommandHead)) return 0;
    prevEnd_ = IntPoint{0, 0};
    planned_.resize(elements);
    for (const CSewing* s : doc_.sewingList)
      if (s->steps.size() > 1) codesSize_ += 2 * (s->steps.size() - 1);
    // Records beyond what the data may hold are never written.
    codesSize_ = std::min(codesSize_, capacity);
    codes_.reset(new char[codesSize_]);
    size_t index = 0;
    for (const CSewing* s : doc_.sewingList)
      if (!GeometryElement(*s, &planned_[index++])) return 0;
  }
  Fn(kSectionMark);
  if (type_ == 15) Fn(0x00);
  ResetConversionState(type_);
  if (type_ == 14 || type_ == 16) g_ConversionState.atDataStart = 0;
  if (!Chain(doc_.header.docCommandHead)) return 0;
  prevEnd_ = IntPoint{0, 0};
  size_t index = 0;
  for (const CSewing* s : doc_.sewingList) {
    const Planned* planned = index < planned_.size() ? &planned_[index] : nullptr;
    ++index;
    if (!StitchElement(*s, planned)) return 0;
  }
  Fn(kEnd);
  if (type_ == 15) Fn(0x00);
  return 1;
}

}  // namespace

int WriteMachineDataClass1(RecordSink& out, CVRD42KDoc& doc, int machineType) {
  if (!(machineType >= 9 && machineType <= 16 && machineType != 13)) {
    g_DataErrorCode = kMdTypeNotSupported;
    return 0;
  }
  return Class1Writer(out, doc, machineType).Write();
}

// --- readers -----------------------------------------------------------------------

namespace {

struct Record {
  uint8_t a = 0;
  uint8_t b = 0;
  bool IsFn() const { return a == kFn; }
};

class Class1Reader {
 public:
  Class1Reader(RecordSource& in, CVRD42KDoc& doc) : in_(in), doc_(doc) {}
  int ReadBoth();
  int ReadStitchOnly();
  int ReadExt();

 private:
  bool Next(Record* r) { return in_.Next(&r->a, &r->b); }
  bool NextFn(Record* r) { return Next(r) && r->IsFn(); }
  int Prologue();
  bool ReadPoint(uint8_t* nextCode);
  bool Command(const Record& r, CSewing* element, int runsDone);
  bool SkipCommand(const Record& r);
  bool Geometry();
  bool StitchSection();
  bool StitchRuns(const std::vector<CSewing*>& elements, std::vector<size_t>* sizes);
  bool StitchOnlyRecords(std::vector<size_t>* sizes);
  bool NewStitchOnlyElement(bool feed, CSewing** out);
  bool ReadRun(CSewing* e, bool feed, bool checkFeedPoint);
  bool Step(const Record& r, IntPoint* d) const;
  bool Finish(int withShapes, int startsWithOrigin);
  void DefaultSpeeds(bool feed);

  RecordSource& in_;
  CVRD42KDoc& doc_;
  int type_ = 0;
  int limit_ = 60;
  int startsWithOrigin_ = 0;
  std::vector<IntPoint> feedPoints_;
  size_t feedIndex_ = 0;
  CMachine* lastCommand_ = nullptr;
  bool atDataStart_ = true;
  // Set during the sizing pass: records are only counted, into *sized_ (the
  // needle points of the element being read); nothing is built.
  bool sizing_ = false;
  size_t* sized_ = nullptr;
};

int Class1Reader::Prologue() {
  Record r;
  size_t pos = in_.position();
  if (!NextFn(&r)) {
    g_DataErrorCode = kMdPrologueError;
    return 0;
  }
  const uint8_t optional[] = {kClampReverseFlag, kLeadingOrigin, kClampReverseCommand, kOrigin};
  size_t next = 0;
  for (;;) {
    while (next < 4 && optional[next] != r.b) ++next;
    if (next == 4) break;
    if (r.b == kClampReverseFlag) doc_.header.clampReverse = 1;
    if (r.b == kLeadingOrigin) startsWithOrigin_ = 1;
    if (r.b == kOrigin) {
      uint8_t code = 0;
      if (!ReadPoint(&code)) return 0;
      doc_.header.patternOrigin = g_ConvPos;
      g_ConvPos = IntPoint{0, 0};
      in_.Seek(in_.position() - 2);  // the record after the point is read again
    }
    ++next;
    pos = in_.position();
    if (!NextFn(&r)) {
      g_DataErrorCode = kMdPrologueError;
      return 0;
    }
  }
  in_.Seek(pos);
  return 1;
}

bool Class1Reader::ReadPoint(uint8_t* nextCode) {
  const int t = type_;
  int32_t x = 0, y = 0;
  Record r;
  if (t == 15) {
    Record lo, hi;
    if (!Next(&lo) || !Next(&hi)) return false;
    x = static_cast<int16_t>(lo.a | (lo.b << 8));
    y = static_cast<int16_t>(hi.a | (hi.b << 8));
  } else {
    const int nibbles = (t == 12 || t == 14) ? 4 : 3;
    int32_t v[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      for (int i = 0; i < nibbles; ++i) {
        if (!NextFn(&r) || r.b > 0x0F) return false;
        v[k] = (v[k] << 4) | r.b;
      }
      const int bits = nibbles * 4;
      if (v[k] & (1 << (bits - 1))) v[k] -= 1 << bits;
    }
    x = v[0];
    y = v[1];
    if (t != 14) {
      x /= 2;
      y /= 2;
    }
  }
  if (!NextFn(&r)) return false;
  g_ConvPos = IntPoint{x, y};
  *nextCode = r.b;
  return true;
}

bool Class1Reader::SkipCommand(const Record& r) {
  const int kind = MapClass1CodeToCommand(r.b, type_);
  if (kind == 0 || !IsCommandCarried(type_ == 15 ? 15 : type_ == 14 ? 14 : 9, kind)) {
    g_DataErrorCode = kMdCommandNotCarried;
    return false;
  }
  Record p;
  if (type_ == 15 || (type_ == 14 && (r.b == 0x20 || r.b == 0x22 || r.b == 0x23)))
    return NextFn(&p);
  return true;
}

// A command of the stitch section; it goes to the pattern-level chain while
// no run has been read, else to `element`'s current needle point.
bool Class1Reader::Command(const Record& r, CSewing* element, int runsDone) {
  if (sizing_) {
    if (r.b == 0x2A) atDataStart_ = false;
    return SkipCommand(r);
  }
  const int kind = MapClass1CodeToCommand(r.b, type_);
  if (kind == 0 || !IsCommandCarried(type_ == 15 ? 15 : type_ == 14 ? 14 : 9, kind)) {
    g_DataErrorCode = kMdCommandNotCarried;
    return false;
  }
  int parameter = 0;
  Record p;
  if (type_ == 15 || (type_ == 14 && (r.b == 0x20 || r.b == 0x22 || r.b == 0x23))) {
    if (!NextFn(&p)) return false;
    parameter = p.b;
    if (type_ == 14 && parameter > 31) {
      g_DataErrorCode = kMdParameterError;
      return false;
    }
  }
  if (r.b == 0x2A) atDataStart_ = false;
  CMachine* c;
  if (element == nullptr) {
    c = AppendMachineCommand(lastCommand_, kind);
    if (c == nullptr) return false;
    PlaceCommandMarker(c);
  } else {
    const bool opening = !(g_ConversionState.chainOpen && lastCommand_ != nullptr);
    c = AttachMachineCommand(element, lastCommand_, kind);
    if (c == nullptr) {
      g_DataErrorCode = kMdMemory;
      return false;
    }
    if (opening && element->kind == kSewFeed && element->sourceShape == nullptr &&
        runsDone >= 0) {
      c->needleIndex = runsDone;
      element->chainNeedleIndexes.back() = runsDone;
    }
    if (g_ConvPrevPos != IntPoint{0, 0}) PlaceElementCommandMarker(c);
    else PlaceCommandMarker(c);
  }
  c->parameter1 = parameter;
  lastCommand_ = c;
  return true;
}

void Class1Reader::DefaultSpeeds(bool feed) {
  ConversionState& st = g_ConversionState;
  if (feed) {
    st.feedSpeedCode = 0;
    st.feedSpeedRead = 0;
  } else {
    st.sewSpeedRead = type_ == 15 ? 255 : 15;
    st.sewSpeed = 0;
  }
}

bool Class1Reader::Geometry() {
  ConversionState& st = g_ConversionState;
  const int S = SpeedCodeBound(type_);
  Record r;
  if (!NextFn(&r)) return false;
  int lastCode = -1, lastSew = -1, lastFeed = -1, lastPitch = -1;
  bool closed = false;
  CSewing* e = nullptr;
  CShape* shape = nullptr;
  for (;;) {
    if (!r.IsFn()) return false;
    if (r.b == kSectionMark) return true;
    if (r.b == kPitch && type_ == 15) {
      Record v;
      if (!NextFn(&v) || !DecodePitchValue(v.b)) return false;
      if (!NextFn(&r)) return false;
      continue;
    }
    if (r.b != kGroup) {
      if (!SkipCommand(r) || !NextFn(&r)) return false;
      continue;
    }
    uint8_t b = 0;
    if (!ReadPoint(&b)) return false;
    IntPoint middle{};
    const bool arc = b == kArc;
    if (arc) {
      middle = g_ConvPos;
      Record skip;
      // Type 15 writes a speed record after the middle point; its value is
      // the one the end point repeats.
      if (type_ == 15 && !NextFn(&skip)) return false;
      if (!NextFn(&skip) || skip.b != kGroup) return false;
      uint8_t b2 = 0;
      if (!ReadPoint(&b2) || b2 != kArc) return false;
    }
    if (!NextFn(&r)) return false;
    st.elementCode = b;
    bool speedRead = false;
    if (r.b == kPitch && type_ != 15) {
      Record hi, lo;
      if (!NextFn(&hi) || !NextFn(&lo) || hi.b > 15 || lo.b > 15) return false;
      if (!DecodePitchValue(hi.b * 16 + lo.b)) return false;
      if (!NextFn(&r)) return false;
    }
    if (type_ == 15 || r.b <= S) {
      DecodeSpeedCode(r.b);
      speedRead = true;
      if (!NextFn(&r)) return false;
    }
    if (!speedRead) DefaultSpeeds(b == kFeed);
    const bool curveEnd = b == kCurveEnd;
    if (curveEnd) b = kCurve;
    if ((b == kLine || b == kArc || b == kCurve) && st.pitch == 0) {
      g_DataErrorCode = kMdPitchRange;
      return false;
    }
    const bool change = e == nullptr || closed || b != lastCode || st.sewSpeedRead != lastSew ||
                        st.feedSpeedRead != lastFeed || st.pitchRead != lastPitch;
    if (change) {
      const bool withShape = b == kLine || b == kArc || b == kCurve;
      if (b != kFeed && !withShape && b != kPoint && b != kPointFlagged) return false;
      e = NewSewingForImport(withShape ? 1 : 0, &shape);
      if (e == nullptr) return false;
      if (b == kFeed) {
        CAtrGap* a = NewAtrGap();
        if (a == nullptr) return g_DataErrorCode = kMdMemory, false;
        a->pitch = doc_.header.pitchFeed;
        a->speed = type_ == 15 ? st.feedSpeedCode : 0;
        e->kind = kSewFeed;
        e->attribute = a;
      } else if (withShape) {
        CAtrNormal* a = NewAtrNormal();
        if (a == nullptr) return g_DataErrorCode = kMdMemory, false;
        a->pitch = st.pitch;
        a->speed = st.sewSpeed;
        a->thirdValue = 1;
        e->kind = kSewNormal;
        e->attribute = a;
        shape->kind = b == kLine ? kShapePolyline : b == kArc ? kShapeArc : kShapeOpenSpline;
      } else {
        CAtrPntSew* a = NewAtrPntSew();
        if (a == nullptr) return g_DataErrorCode = kMdMemory, false;
        a->speed = st.sewSpeed;
        e->kind = kSewPoint;
        e->attribute = a;
        if (b == kPointFlagged) e->noScaleFlag = 1;
      }
      StartSewingAtCurrentPoint(shape, e, withShape ? 1 : 0);
    }
    closed = curveEnd;
    lastCode = b;
    lastSew = st.sewSpeedRead;
    lastFeed = st.feedSpeedRead;
    lastPitch = st.pitchRead;
    if (e->kind == kSewPoint) {
      ++e->needleCount;
      g_ConvPrevPos = g_ConvPos;
    } else if (e->kind == kSewFeed) {
      feedPoints_.push_back(g_ConvPos);
      AddConvertedPoint(nullptr, e, 0, 1);
    } else {
      const IntPoint end = g_ConvPos;
      if (arc) {
        g_ConvPos = middle;
        if (!AddConvertedPoint(shape, e, 1, 0)) return false;
        g_ConvPos = end;
      }
      if (!AddConvertedPoint(shape, e, 1, 0)) return false;
    }
  }
}

bool Class1Reader::Step(const Record& r, IntPoint* d) const {
  auto decode = [](uint8_t v) { return (v & 0x80) ? -(v & 0x7F) : (v & 0x7F); };
  int dx = decode(r.a), dy = decode(r.b);
  if (Doubled(type_)) {
    dx /= 2;
    dy /= 2;
  }
  if (std::abs(dx) > limit_ || std::abs(dy) > limit_) return false;
  *d = IntPoint{dx, dy};
  return true;
}

// Reads the stitch records of one run. In the opening feed block of the
// types whose consecutive opening feeds share one header, the run ends where
// the next feed point of the geometry section is reached.
bool Class1Reader::ReadRun(CSewing* e, bool feed, bool checkFeedPoint) {
  if (checkFeedPoint && feedIndex_ < feedPoints_.size() && g_ConvPos == feedPoints_[feedIndex_]) {
    ++feedIndex_;
    return true;
  }
  for (;;) {
    const int first = in_.PeekFirst();
    if (first < 0) return false;
    if (first == kFn) break;
    Record r;
    Next(&r);
    IntPoint d{};
    if (!Step(r, &d)) return false;
    g_ConvPos = IntPoint{g_ConvPos.x + d.x, g_ConvPos.y + d.y};
    if (feed) {
      g_ConvPrevPos = g_ConvPos;
      if (checkFeedPoint && feedIndex_ < feedPoints_.size() && g_ConvPos == feedPoints_[feedIndex_])
        break;
    } else if (sizing_) {
      ++*sized_;
    } else {
      AddConvertedPoint(nullptr, e, 0, 0);
    }
  }
  if (feed) ++feedIndex_;
  g_ConversionState.chainOpen = 0;
  return true;
}

// Reads the stitch section in two passes over the same records: the first
// counts the needle points each element receives, the second builds them
// into arrays reserved once.
bool Class1Reader::StitchSection() {
  std::vector<CSewing*> elements;
  for (CSewing* s : doc_.sewingList) elements.push_back(s);
  const ConversionSnapshot before;
  const size_t start = in_.position();
  const size_t startFeed = feedIndex_;
  std::vector<size_t> sizes(elements.size(), 0);
  sizing_ = true;
  StitchRuns(elements, &sizes);
  sizing_ = false;
  before.Restore();
  in_.Seek(start);
  feedIndex_ = startFeed;
  for (size_t i = 0; i < elements.size(); ++i) ReserveNeedlePoints(*elements[i], sizes[i]);
  return StitchRuns(elements, nullptr);
}

bool Class1Reader::StitchRuns(const std::vector<CSewing*>& elements, std::vector<size_t>* sizes) {
  ConversionState& st = g_ConversionState;
  const bool mergedFeeds = type_ == 9 || type_ == 10 || type_ == 12;
  atDataStart_ = mergedFeeds;
  CSewing* previous = nullptr;  // element whose run was read last
  Record r;
  for (size_t index = 0; index < elements.size(); ++index) {
    CSewing* e = elements[index];
    if (sizing_) sized_ = &(*sizes)[index];
    int expected;
    if (e->kind == kSewFeed) {
      expected = e->needleCount - 1;
    } else if (e->kind == kSewPoint) {
      expected = e->needleCount - 1;
      if (!sizing_) e->needleCount = 1;
    } else if (e->sourceShape != nullptr && e->sourceShape->kind == kShapeArc) {
      expected = (e->sourceShape->pointCount - 1) / 2;
    } else if (e->sourceShape != nullptr && e->sourceShape->kind == kShapeOpenSpline) {
      expected = 1;
    } else {
      expected = e->sourceShape != nullptr ? e->sourceShape->pointCount - 1 : 0;
    }
    const bool isFeed = e->kind == kSewFeed;
    int runs = 0;
    while (runs < expected) {
      const int first = in_.PeekFirst();
      if (first < 0) return false;
      if (first != kFn) {
        // Stitches without a header continue the opening feed block.
        if (!(isFeed && atDataStart_ && mergedFeeds)) return false;
        if (!ReadRun(e, true, true)) return false;
        ++runs;
        previous = e;
        st.elementCode = kFeed;
        continue;
      }
      Next(&r);
      if (r.b == kFeed || r.b == kGroup) {
        bool feedRun = r.b == kFeed;
        const bool bare = r.b == kFeed;
        if (in_.PeekFirst() == kFn) {
          const size_t pos = in_.position();
          Record h;
          Next(&h);
          if (h.b == kFeed && !bare) feedRun = true;
          else if (!(h.b == kPointFlagged && type_ != 15)) in_.Seek(pos);
        }
        st.elementCode = feedRun ? kFeed : kGroup;
        if (in_.PeekFirst() == kFn) {
          const size_t pos = in_.position();
          Record s;
          Next(&s);
          if (s.b <= SpeedCodeBound(type_)) DecodeSpeedCode(s.b);
          else in_.Seek(pos);
        }
        if (feedRun != isFeed) return false;
        if (!feedRun) atDataStart_ = false;
        if (!sizing_ && e->kind == kSewNormal && runs > 0 && !e->pointCodes.empty())
          e->pointCodes.back() = 20000;
        if (!ReadRun(e, feedRun, feedRun && bare && atDataStart_ && mergedFeeds)) return false;
        ++runs;
        previous = e;
        continue;
      }
      if (r.b == kEnd) return false;
      if (!Command(r, previous, previous == e ? runs : -1)) return false;
    }
    // Commands after the element's last run hang at its last needle point.
    while (in_.PeekFirst() == kFn) {
      const size_t pos = in_.position();
      Next(&r);
      if (r.b == kFeed || r.b == kGroup || r.b == kEnd) {
        in_.Seek(pos);
        break;
      }
      if (!Command(r, e, runs)) return false;
    }
  }
  if (sizing_) return true;
  if (!Next(&r)) return false;
  if (r.IsFn() && r.b == kEnd) return true;
  if (r.IsFn() && MapClass1CodeToCommand(r.b, type_) != 0) g_DataErrorCode = kMdDataFault;
  return false;
}

bool Class1Reader::Finish(int withShapes, int startsWithOrigin) {
  int stitchCount = 0;
  NormaliseReadShapes(doc_, 1);
  FixLeadingCommandKind(doc_, startsWithOrigin);
  if (!RemoveTrimAndStopFromDocChain(doc_, 1)) return false;
  MergeEmptyFeeds(doc_, &stitchCount);
  if (withShapes && !AlignShapesToStitches(doc_)) return false;
  CheckCommandOrder(doc_, 0, DataTypeModel());
  ComputeDataExtent(doc_);
  if (doc_.sewingList.IsEmpty()) return RecordEmptyDocumentSource(doc_) != 0;
  if (withShapes && !WidenExtentByShapes(doc_)) return false;
  if (!CheckDataExtentRange()) return false;
  RecordDocumentSource(doc_, 0, stitchCount);
  g_DataErrorCode = kMdFileFormat;
  return true;
}

int Class1Reader::ReadBoth() {
  type_ = g_DataMachineType;
  NewDocumentForImport(doc_);
  ResetConversionState(type_);
  if (!SelectModelForDataType(nullptr)) return 0;
  limit_ = StitchStepLimit(type_);
  if (!Prologue()) return 0;
  const size_t afterPrologue = in_.position();
  Record r;
  if (!NextFn(&r)) return 0;
  if (r.b == kSectionMark) {
    in_.Seek(afterPrologue);
    return ReadStitchOnly();
  }
  in_.Seek(afterPrologue);
  if (!Geometry()) return 0;
  if (type_ == 15 && !NextFn(&r)) return 0;
  ResetConversionState(type_);
  if (doc_.sewingList.IsEmpty()) {
    g_DataErrorCode = kMdNoSewingData;
    return 0;
  }
  lastCommand_ = nullptr;
  if (!StitchSection()) return 0;
  if (type_ == 15 && !NextFn(&r)) return 0;  // the record after the end record
  return Finish(1, startsWithOrigin_) ? 1 : 0;
}

int Class1Reader::ReadExt() {
  type_ = g_DataMachineType;
  NewDocumentForImport(doc_);
  ResetConversionState(type_);
  if (!SelectModelForDataType(nullptr)) return 0;
  if (!Prologue()) return 0;
  if (type_ == 16 && startsWithOrigin_) return 0;
  return ReadStitchOnly();
}

int Class1Reader::ReadStitchOnly() {
  type_ = g_DataMachineType;
  limit_ = StitchStepLimit(type_);
  Record r;
  if (!NextFn(&r) || r.b != kSectionMark) return 0;
  if (type_ == 15 && !NextFn(&r)) return 0;
  ResetConversionState(type_);
  // A sizing pass counts each element's needle points; the second pass
  // builds the elements with their arrays reserved once.
  const ConversionSnapshot before;
  const size_t start = in_.position();
  std::vector<size_t> sizes;
  sizing_ = true;
  StitchOnlyRecords(&sizes);
  sizing_ = false;
  before.Restore();
  in_.Seek(start);
  if (!StitchOnlyRecords(&sizes)) return 0;
  if (type_ == 15 && !NextFn(&r)) return 0;
  return Finish(0, startsWithOrigin_) ? 1 : 0;
}

// The records of a stitch-only section up to its end record. While sizing,
// `sizes` receives one count per element; else element k reserves sizes[k]
// needle points where the sizing pass counted them.
bool Class1Reader::StitchOnlyRecords(std::vector<size_t>* sizes) {
  ConversionState& st = g_ConversionState;
  CSewing* e = nullptr;
  size_t elements = 0;
  bool inRun = false, feedRun = false;
  int lastCode = -1, lastSew = -1, lastFeed = -1;
  Record r;
  for (;;) {
    if (!Next(&r)) return false;
    if (!r.IsFn()) {
      if (!inRun) return false;
      IntPoint d{};
      if (!Step(r, &d)) return false;
      g_ConvPos = IntPoint{g_ConvPos.x + d.x, g_ConvPos.y + d.y};
      if (sizing_) {
        if (!feedRun) ++*sized_;
      } else if (feedRun) {
        if (g_ConvPos.x > e->maxPoint.x) e->maxPoint.x = g_ConvPos.x;
        if (g_ConvPos.y > e->maxPoint.y) e->maxPoint.y = g_ConvPos.y;
        if (g_ConvPos.x < e->minPoint.x) e->minPoint.x = g_ConvPos.x;
        if (g_ConvPos.y < e->minPoint.y) e->minPoint.y = g_ConvPos.y;
      } else {
        AddConvertedPoint(nullptr, e, 0, 1);
      }
      continue;
    }
    if (inRun && feedRun) {
      if (sizing_) ++*sized_;
      else AddConvertedPoint(nullptr, e, 0, 1);
    }
    inRun = false;
    if (r.b == kFeed || r.b == kGroup) {
      bool feed = r.b == kFeed;
      if (in_.PeekFirst() == kFn) {
        const size_t pos = in_.position();
        Record h;
        Next(&h);
        if (h.b == kFeed) feed = true;
        else if (!(h.b == kPointFlagged && type_ != 15)) in_.Seek(pos);
      }
      st.elementCode = feed ? kFeed : kGroup;
      bool speed = false;
      if (in_.PeekFirst() == kFn) {
        const size_t pos = in_.position();
        Record s;
        Next(&s);
        if (s.b <= SpeedCodeBound(type_)) {
          DecodeSpeedCode(s.b);
          speed = true;
        } else {
          in_.Seek(pos);
        }
      }
      if (!speed && feed) DefaultSpeeds(true);
      if (!speed && !feed) {
        st.sewSpeedRead = type_ == 15 ? 255 : type_ == 16 ? 40 : 15;
        st.sewSpeed = 0;
      }
      const int code = feed ? kFeed : kPoint;
      if (elements == 0 || code != lastCode || st.sewSpeedRead != lastSew ||
          st.feedSpeedRead != lastFeed) {
        ++elements;
        if (sizing_) {
          sizes->push_back(0);
          sized_ = &sizes->back();
        } else if (!NewStitchOnlyElement(feed, &e)) {
          return false;
        } else if (elements <= sizes->size()) {
          ReserveNeedlePoints(*e, (*sizes)[elements - 1]);
        }
      }
      lastCode = code;
      lastSew = st.sewSpeedRead;
      lastFeed = st.feedSpeedRead;
      inRun = true;
      feedRun = feed;
      st.chainOpen = 0;
      continue;
    }
    if (r.b == 0xFF && type_ == 16) {
      st.sewSpeedRead = 255;
      st.sewSpeed = 0;
      continue;
    }
    if (r.b == kEnd) return true;
    if (!Command(r, e, -1)) return false;
  }
}

// A new element of a stitch-only section, started at the current point.
bool Class1Reader::NewStitchOnlyElement(bool feed, CSewing** out) {
  ConversionState& st = g_ConversionState;
  CSewing* e = NewSewingForImport(0, nullptr);
  if (e == nullptr) return false;
  if (feed) {
    CAtrGap* a = NewAtrGap();
    if (a == nullptr) return g_DataErrorCode = kMdMemory, false;
    a->pitch = doc_.header.pitchFeed;
    a->speed = type_ == 15 ? st.feedSpeedCode : 0;
    e->kind = kSewFeed;
    e->attribute = a;
  } else {
    CAtrPntSew* a = NewAtrPntSew();
    if (a == nullptr) return g_DataErrorCode = kMdMemory, false;
    a->speed = st.sewSpeed;
    e->kind = kSewPoint;
    e->attribute = a;
  }
  StartSewingAtCurrentPoint(nullptr, e, 0);
  *out = e;
  return true;
}

}  // namespace

int ReadMachineDataClass1(RecordSource& in, CVRD42KDoc& doc) {
  return Class1Reader(in, doc).ReadBoth();
}

int ReadMachineDataClass1Ext(RecordSource& in, CVRD42KDoc& doc) {
  return Class1Reader(in, doc).ReadExt();
}
