// The class-1 writer: the data header, the prologue, the geometry section
// (the pieces each element is planned into, as groups of absolute points)
// and the stitch section (the runs of relative steps).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "machinedata/class1.h"
#include "machinedata/class1_records.h"
#include "machinedata/command_rules.h"
#include "machinedata/conversion_state.h"
#include "machinedata/data_header.h"
#include "machinedata/element_plan.h"
#include "machinedata/file_formats.h"
#include "machinedata/hex_image.h"
#include "platform/task_pool.h"

using namespace sq5::class1;

namespace {

IntPoint ShapeOrigin(const CSewing& e);

// What the stitch pass needs of a piece the geometry pass planned: its
// kind, its needles, the needle point it ends at and the chain hanging
// there (an arc's middle and a spline's control points are the geometry
// section's alone). 32 bytes where the whole piece takes 72 and owns an
// array: a pattern of a million pieces keeps them all.
struct StitchPieceEntry {
  int32_t from;
  int32_t to;
  IntPoint end;
  const CMachine* chain;  // the chain at its end (chainAfter's), or null
  int32_t kind;
};

// The pieces the geometry pass planned, of all elements in turn, kept for
// the stitch pass: in blocks of a fixed size, so that a pattern of many
// small elements makes no array for each and one of a million pieces
// never copies them to grow.
class PlannedPieces {
 public:
  size_t size() const { return size_; }
  const StitchPieceEntry& operator[](size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  void Add(const ElementPiece& piece, IntPoint end, const CMachine* chain) {
    if (size_ == blocks_.size() * kBlock)
      blocks_.push_back(std::unique_ptr<StitchPieceEntry[]>(new StitchPieceEntry[kBlock]));
    blocks_[size_ / kBlock][size_ % kBlock] = StitchPieceEntry{piece.from, piece.to, end, chain, piece.kind};
    ++size_;
  }
  // Forgets the pieces from `size` on.
  void Truncate(size_t size) { size_ = std::min(size_, size); }

 private:
  static constexpr size_t kBlock = 2048;
  std::vector<std::unique_ptr<StitchPieceEntry[]>> blocks_;
  size_t size_ = 0;
};

struct Chunk;

class Class1Writer {
 public:
  Class1Writer(RecordSink& out, CVRD42KDoc& doc, int type, const SavedCommands* prepared)
      : out_(&out), doc_(doc), prepared_(prepared), type_(type), model_(DataTypeModel()),
        res_(ResolutionMicrons(model_)), limit_(StitchStepLimit(type)) {}
  // A writer of the elements [begin, end) of `whole`'s, into sinks of its
  // own, with a running state of its own (see Chunk).
  Class1Writer(const Class1Writer& whole, size_t begin, size_t end);

  int Write();
  // The stitches the data written add to the document's.
  int AddedStitches() const { return static_cast<int>(std::min<int64_t>(added_, INT32_MAX)); }

 private:
  friend struct Chunk;
  // The geometry and the stitch records of the elements [0, count_), each
  // pass stopping at the first refusal.
  bool GeometryPass();
  bool StitchPass();
  // The sections of the elements after the header: sequentially, or in
  // chunks written in parallel and joined in order (false where the
  // chunks' result is not taken: the caller writes them sequentially).
  int WriteSections();
  // 1 written, 0 refused, -1 not taken.
  // `stitchRoom`: what the stitch section usually takes.
  int WriteSectionsInChunks(std::vector<Chunk>& chunks, size_t stitchRoom);
  void Fn(uint8_t code) { out_->Put(kFn, code); }
  bool AbsolutePoint(IntPoint p);
  // Stitch records of `count` steps, each within the limit, written at once.
  void Stitches(const IntPoint* steps, int count);
  // The same records made before (2 bytes a step).
  void CodedStitches(const char* codes, int count);
  bool PitchRecord();
  void SpeedRecord();
  void FeedSpeedRecord();
  bool Chain(const CMachine* head);
  bool Group(IntPoint p, uint8_t code);
  struct Planned;
  // The chain at the element's start, then its output kind, pitch and speed;
  // `known`: what the geometry pass found of them (null: found here).
  bool BeginElement(const CSewing& e, const Planned* known);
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
  bool StitchPiece(const CSewing& e, const StitchPieceEntry& piece, const Planned& plan);
  void RunHeader(bool flagged);
  bool WriteFeed(IntPoint to, int pitchUnits);
  bool Prologue();
  // Whether `records` more stitch records fit what the data may hold (a
  // ROM pattern its area of the ROM, other data what a reader reads back);
  // asked before a move is split, so that an absurd move is refused
  // before it is expanded.
  bool Fits(int64_t records);
  int FeedPitchUnits(int pitch) const { return res_ > 0 ? pitch / res_ : 0; }
  // Asks for what a pass reads of the elements a few ahead of element i:
  // the element itself, then its arrays (the elements of a large pattern
  // lie far apart in memory, one wait for each otherwise).
  // `arrays`: the arrays too.
  void Prefetch(size_t i, bool arrays = true) const;
  // The same for the stitch pass after the geometry pass: only the elements
  // whose records it did not make are read again (their steps).
  void PrefetchUnplanned(size_t i) const;

  RecordSink* out_;
  CVRD42KDoc& doc_;
  const SavedCommands* prepared_;
  std::vector<const CSewing*> elements_;  // the document's, in its order
  // The elements the passes write: all the document's, or a chunk's.
  const CSewing* const* elems_ = nullptr;
  size_t count_ = 0;
  // The running state: the conversion's globals, or a chunk's own copies.
  ConversionState* st_ = &g_ConversionState;
  IntPoint* pos_ = &g_ConvPos;
  int* error_ = &g_DataErrorCode;
  // A chunk's: it never asks, but notes an element beyond the model's edit
  // area (the join asks); its Fits looks at its own sink and keeps the most
  // records asked for, checked against the whole data after the join.
  bool chunk_ = false;
  bool outsideArea_ = false;
  // The stitches the elements summed so far add (CountAddedStitchesOf).
  int64_t added_ = 0;
  int64_t mostRecords_ = 0;
  ConversionState ownState_{};
  IntPoint ownPos_{};
  int ownError_ = 0;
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
    ElementOutput output{};    // the element's output kind, pitch and speeds
    const CMachine* startChain = nullptr;  // the chain at its first needle point
    bool flagged = false;      // its groups are flagged points (IsFlaggedPoint)
    bool withinArea = true;    // its extent lies within the model's edit area
    IntPoint first{}, last{};  // its first and last needle points
    // Its pieces: pieceCount of them from firstPiece on in pieces_.
    size_t firstPiece = 0, pieceCount = 0;
    // The records of steps 1 to the last (step k at 2 (k - 1)) when all are
    // within the limit; null when they are made in the stitch pass.
    const char* codes = nullptr;
    // Whether the stitch pass reads the element (its steps) again.
    bool StitchesReadElement() const { return !empty && (!shortSteps || codes == nullptr); }
  };
  std::vector<Planned> planned_;
  PlannedPieces pieces_;
  // The pieces of the element being planned, before they go to pieces_.
  std::vector<ElementPiece> planning_;
  // The records the geometry pass made, of all elements in turn: the stitch
  // pass copies them from this block (a quarter of the steps' size)
  // instead of reading the steps again.
  std::unique_ptr<char[]> codes_;
  size_t codesSize_ = 0, codesUsed_ = 0;
};

void Class1Writer::Prefetch(size_t i, bool arrays) const {
  // A pass that only counts is done with an element sooner: it asks further
  // ahead.
  const size_t elementsAhead = arrays ? 8 : 32, arraysAhead = 4;
  if (i + elementsAhead < count_) {
    const char* e = reinterpret_cast<const char*>(elems_[i + elementsAhead]);
    for (size_t at = 0; at < sizeof(CSewing); at += 64) __builtin_prefetch(e + at);
    __builtin_prefetch(e + sizeof(CSewing) - 1);
  }
  if (arrays && i + arraysAhead < count_) {
    const CSewing& e = *elems_[i + arraysAhead];
    __builtin_prefetch(e.steps.data());
    __builtin_prefetch(e.pointCodes.data());
    __builtin_prefetch(e.chainNeedleIndexes.data());
    __builtin_prefetch(e.attribute);
    __builtin_prefetch(e.sourceShape);
    // The shape's first point (ShapeOrigin): its points lie past the
    // shape's first cache line.
    if (const CShape* shape = e.sourceShape; shape != nullptr) {
      const char* points = reinterpret_cast<const char*>(&shape->points);
      __builtin_prefetch(points);
      __builtin_prefetch(points + sizeof shape->points - 1);
    }
  }
}

void Class1Writer::PrefetchUnplanned(size_t i) const {
  const size_t elementsAhead = 8, arraysAhead = 4;
  if (i + elementsAhead < planned_.size() && planned_[i + elementsAhead].StitchesReadElement()) {
    const char* e = reinterpret_cast<const char*>(elems_[i + elementsAhead]);
    for (size_t at = 0; at < sizeof(CSewing); at += 64) __builtin_prefetch(e + at);
    __builtin_prefetch(e + sizeof(CSewing) - 1);
  }
  if (i + arraysAhead < planned_.size() && planned_[i + arraysAhead].StitchesReadElement())
    __builtin_prefetch(elems_[i + arraysAhead]->steps.data());
}

bool Class1Writer::AbsolutePoint(IntPoint p) {
  const int t = type_;
  const int64_t scale = (t == 9 || t == 10 || t == 11 || t == 16 || t == 12) ? 2 : 1;
  const int64_t x = p.x * scale, y = p.y * scale;
  if (t == 9 || t == 10 || t == 11 || t == 16) {
    if (x < -2048 || x > 2047 || y < -2048 || y > 2047) {
      *error_ = kMdCoordinateLimit;
      return false;
    }
    for (int64_t v : {x, y})
      for (int shift = 8; shift >= 0; shift -= 4) Fn(static_cast<uint8_t>((v >> shift) & 0xF));
    return true;
  }
  if (x < -32768 || x > 32767 || y < -32768 || y > 32767) {
    *error_ = kMdCoordinateLimit;
    return false;
  }
  if (t == 15) {
    out_->Put(static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>((x >> 8) & 0xFF));
    out_->Put(static_cast<uint8_t>(y & 0xFF), static_cast<uint8_t>((y >> 8) & 0xFF));
    return true;
  }
  for (int64_t v : {x, y})
    for (int shift = 12; shift >= 0; shift -= 4) Fn(static_cast<uint8_t>((v >> shift) & 0xF));
  return true;
}

bool Class1Writer::Fits(int64_t records) {
  mostRecords_ = std::max(mostRecords_, records);
  const size_t capacity = type_ == 11 || type_ == 16
                              ? static_cast<size_t>(RomGeometryOf(type_).largestPattern)
                              : kMaxMachineDataSize;
  if (records >= 0 && out_->size() <= capacity && records <= int64_t(capacity - out_->size()) / 2)
    return true;
  *error_ = kMdFileTooLarge;
  return false;
}

uint8_t SignMagnitude(int v) {
  return v < 0 ? static_cast<uint8_t>(0x80 | -v) : static_cast<uint8_t>(v);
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
  EncodeSteps(steps, count, Doubled(type_) ? 1 : 0, out_->Room(2 * static_cast<size_t>(count)));
}

void Class1Writer::CodedStitches(const char* codes, int count) {
  if (count <= 0) return;
  std::memcpy(out_->Room(2 * static_cast<size_t>(count)), codes, 2 * static_cast<size_t>(count));
}

bool Class1Writer::PitchRecord() {
  ConversionState& st = *st_;
  int c = res_ > 0 ? st.pitch / res_ : 0;
  if (Doubled(type_)) c *= 2;
  if (c < 0 || c > 255) {
    *error_ = kMdPitchRange;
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
  ConversionState& st = *st_;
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
  ConversionState& st = *st_;
  const int code = st.feedSpeedCode >= 1 && st.feedSpeedCode <= 49 ? st.feedSpeedCode : 255;
  Fn(static_cast<uint8_t>(code));
  if (type_ == 15) st.feedSpeedApplied = st.feedSpeedCode;
}

bool Class1Writer::Chain(const CMachine* head) {
  for (const CMachine* c = head; c != nullptr; c = c->next) {
    if (!IsCommandCarried(type_, c->kind)) {
      *error_ = kMdCommandNotCarried;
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
      *error_ = kMdCommandNotCarried;
      return false;
    }
    Fn(static_cast<uint8_t>(code));
    if (c->kind == kCmdSecondOrigin) st_->atDataStart = 0;
    if (type_ == 14 && (code == 0x20 || code == 0x22 || code == 0x23))
      Fn(static_cast<uint8_t>(std::clamp(c->parameter1, 0, 31)));
    else if (type_ == 15)
      Fn(static_cast<uint8_t>(c->parameter1 & 0xFF));
  }
  return true;
}

bool Class1Writer::Group(IntPoint p, uint8_t code) {
  ConversionState& st = *st_;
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

bool Class1Writer::BeginElement(const CSewing& e, const Planned* known) {
  ConversionState& st = *st_;
  if (!Chain(known != nullptr ? known->startChain : ChainAtNeedle(e, 0))) return false;
  if (known != nullptr) {
    output_ = known->output;
  } else if (!GetElementOutputKind(e, type_, maxSpeed_, &output_)) {
    *error_ = kMdFileFormat;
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
    *error_ = kMdCoordinateLimit;
    return false;
  }
  plan->empty = false;
  plan->shortSteps = sums.shortSteps;
  if (!sums.shortSteps && e.kind != kSewFeed) added_ += CountAddedStitchesOf(e, limit_);
  plan->first = needles_.front();
  plan->last = needles_.back();
  return true;
}

void Class1Writer::PlanPieces(const CSewing& e, Planned* plan) {
  plan->kind = output_.kind;
  planning_.clear();
  AppendElementPieces(e, needles_, ShapeOrigin(e), output_.kind, type_ == 15, &planning_);
  plan->firstPiece = pieces_.size();
  plan->pieceCount = planning_.size();
  for (const ElementPiece& piece : planning_) {
    const CMachine* chain = piece.chainAfter >= 0 ? e.chainHeads[piece.chainAfter] : nullptr;
    pieces_.Add(piece, needles_[piece.to], chain);
  }
}

bool Class1Writer::GeometryElement(const CSewing& e, Planned* plan) {
  ConversionState& st = *st_;
  if (!SumNeedles(e, plan)) return false;
  if (plan->empty) return true;
  const IntPoint start = needles_[0];
  if (start != *pos_) {
    st.feedSpeedCode = doc_.header.feedSpeedDefault != 0 ? doc_.header.feedSpeedDefault : 255;
    if (!Group(start, kFeed)) return false;
    *pos_ = start;
  }
  if (!BeginElement(e, nullptr)) return false;
  plan->startChain = ChainAtNeedle(e, 0);
  plan->output = output_;
  plan->flagged = IsFlaggedPoint(e);
  plan->withinArea = ExtentFitsModelArea(e, model_);
  PlanPieces(e, plan);
  const size_t n = needles_.size();
  if (plan->shortSteps && output_.kind != 6 && n >= 2 && codesSize_ - codesUsed_ >= 2 * (n - 1)) {
    char* codes = codes_.get() + codesUsed_;
    EncodeSteps(e.steps.data() + 1, static_cast<int>(n - 1), Doubled(type_) ? 1 : 0, codes);
    codesUsed_ += 2 * (n - 1);
    plan->codes = codes;
  }
  const uint8_t pointCode = IsFlaggedPoint(e) ? kPointFlagged : kPoint;
  for (size_t k = 0; k < plan->pieceCount; ++k) {
    const ElementPiece& piece = planning_[k];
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
  *pos_ = needles_.back();
  prevEnd_ = needles_.back();
  return true;
}

void Class1Writer::RunHeader(bool flagged) {
  ConversionState& st = *st_;
  Fn(kGroup);
  if (flagged && type_ != 15) Fn(kPointFlagged);
  if (st.sewSpeed < maxSpeed_ || st.forceSpeedRecord || type_ == 15) SpeedRecord();
  st.atDataStart = 0;
}

bool Class1Writer::WriteFeed(IntPoint to, int pitchUnits) {
  ConversionState& st = *st_;
  steps_.clear();
  const int64_t parts = CountMoveSteps(*pos_, to, pitchUnits, limit_);
  if (!Fits(parts)) return false;
  AppendMoveParts(*pos_, to, parts, &steps_);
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
  // The parts lie within the limit (there are enough of them for its
  // largest axis): their records are made at once.
  Stitches(steps_.data(), static_cast<int>(steps_.size()));
  *pos_ = to;
  return true;
}

bool Class1Writer::StitchElement(const CSewing& e, const Planned* planned) {
  ConversionState& st = *st_;
  Planned here;
  const bool summed = planned == nullptr;
  if (summed) {
    if (!SumNeedles(e, &here)) return false;
    planned = &here;
  }
  if (planned->empty) return true;
  if (chunk_ && !planned->withinArea) outsideArea_ = true;  // asked after the join
  if (!(summed ? CheckExtentFitsModelArea(e, model_, &askArea_)
               : AskUnlessWithinModelArea(planned->withinArea, &askArea_)))
    return false;
  const IntPoint start = planned->first;
  if (start != *pos_) {
    st.feedSpeedCode = doc_.header.feedSpeedDefault != 0 ? doc_.header.feedSpeedDefault : 255;
    if (!WriteFeed(start, FeedPitchUnits(doc_.header.pitchFeed))) return false;
  }
  if (!BeginElement(e, summed ? nullptr : planned)) return false;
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
      here.flagged = planned->flagged;
      planned = &here;
    }
  }
  if (planned == &here) {
    if (summed) here.flagged = IsFlaggedPoint(e);
    PlanPieces(e, &here);
  }
  for (size_t k = 0; k < planned->pieceCount; ++k) {
    const StitchPieceEntry& piece = pieces_[planned->firstPiece + k];
    if (piece.kind == 6) {
      st.feedSpeedCode = output_.feedSpeed;
      if (!WriteFeed(piece.end, FeedPitchUnits(output_.pitch))) return false;
    } else {
      if (!StitchPiece(e, piece, *planned)) return false;
      *pos_ = piece.end;
    }
    if (piece.chain != nullptr && !Chain(piece.chain)) return false;
  }
  if (planned == &here) pieces_.Truncate(here.firstPiece);  // planned for this element only
  *pos_ = planned->last;
  prevEnd_ = planned->last;
  return true;
}

bool Class1Writer::StitchPiece(const CSewing& e, const StitchPieceEntry& piece, const Planned& plan) {
  // Each step is one record at least: a piece whose steps are all short
  // is checked by its needle count, without counting its steps first.
  const int count = std::max(0, piece.to - piece.from);
  if (!Fits(count)) return false;
  // The records of `size` steps from step `first` on: the ones the
  // geometry pass made, else made from the steps here.
  const IntPoint* split = nullptr;
  auto run = [&](int first, int size) {
    RunHeader(plan.flagged);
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

// What the count pass finds of a run of elements.
struct ElementCounts {
  uint32_t stitches = 0;  // needle drops of the sewing elements (wrapping, as an int sum)
  size_t steps = 0;
  uint64_t moves = 0;  // the lengths of the first steps, |x| + |y|
  size_t codes = 0;    // the records of the steps after each first
  bool any = false;    // upper and lower hold an element's bounds
  IntPoint upper{}, lower{};
  // The sum of all steps (wrapping): where the run ends from where it
  // starts. Summed only for a write in chunks.
  uint32_t dx = 0, dy = 0;

  void Add(const CSewing& s, bool sums) {
    if (s.kind != kSewFeed) stitches += static_cast<uint32_t>(s.needleCount);
    const size_t n = s.steps.size();
    steps += n;
    if (n > 0) moves += std::llabs(int64_t{s.steps[0].x}) + std::llabs(int64_t{s.steps[0].y});
    if (n > 1) codes += 2 * (n - 1);
    Bound(s.maxPoint, s.minPoint);
    if (sums) SumSteps(s);
  }
  void SumSteps(const CSewing& s) {
    for (const IntPoint& d : s.steps) {
      dx += static_cast<uint32_t>(d.x);
      dy += static_cast<uint32_t>(d.y);
    }
  }
  void Add(const ElementCounts& c) {
    stitches += c.stitches;
    steps += c.steps;
    moves += c.moves;
    codes += c.codes;
    if (c.any) Bound(c.upper, c.lower);
    dx += c.dx;
    dy += c.dy;
  }
  void Bound(IntPoint up, IntPoint low) {
    upper = any ? IntPoint{std::max(upper.x, up.x), std::max(upper.y, up.y)} : up;
    lower = any ? IntPoint{std::min(lower.x, low.x), std::min(lower.y, low.y)} : low;
    any = true;
  }
};

// A large pattern's sections are written in chunks of its elements on the
// task pool's threads, each chunk into sinks of its own, and joined in the
// elements' order. A chunk needs the running state at its first element:
// where the element before it ended (exact: the sums of the steps before
// it, counted in the count pass), and the few fields of the conversion
// state its first elements read before they set them (type 15's applied
// pitch in the geometry section, the data-start flag in the stitch
// section). Those it takes as a guess (the other fields as unset); the join
// compares the guess with the state the chunks before it left, and writes
// a chunk again from that state where they differ. Any refusal, a question
// (an element beyond the model's edit area) or data near the size limit
// leave the chunks' result unused: the writer then writes the sections
// sequentially, so that the same refusal, question or message comes in the
// same order, and the bytes are the sequential writer's in every case.
// Chunks are used from 256 elements on, of 16 or more each, where their
// work (steps, and an element's planning counted as 16 of them) outweighs
// the threads' start; the count pass runs in parallel from 4,096 elements.
constexpr size_t kChunkMinElements = 256;
constexpr size_t kChunkMinElementsEach = 16;
constexpr size_t kChunkWorkPerElement = 16;
constexpr size_t kChunkMinWork = 64 * 1024;
constexpr size_t kParallelCountElements = 4096;
constexpr int kUnset = INT32_MIN;

constexpr size_t kStateFields = sizeof(ConversionState) / sizeof(int);
static_assert(sizeof(ConversionState) == kStateFields * sizeof(int), "the state is ints only");

ConversionState UnsetState() {
  int fields[kStateFields];
  std::fill(std::begin(fields), std::end(fields), kUnset);
  ConversionState state;
  std::memcpy(&state, fields, sizeof state);
  return state;
}

// The state after a chunk that started from `before`'s: the fields it set.
void MergeState(ConversionState* before, const ConversionState& after) {
  int into[kStateFields], from[kStateFields];
  std::memcpy(into, before, sizeof into);
  std::memcpy(from, &after, sizeof from);
  for (size_t i = 0; i < kStateFields; ++i)
    if (from[i] != kUnset) into[i] = from[i];
  std::memcpy(before, into, sizeof into);
}

struct Chunk {
  size_t begin = 0, end = 0;
  IntPoint start{};  // where the element before it ended
  size_t codes = 0;  // the records of its steps after each first
  size_t geometryRoom = 0, stitchRoom = 0;
  std::unique_ptr<Class1Writer> writer;
  RecordSink geometry, stitches;
  ConversionState started{};  // the state its geometry was written from
  // What its geometry pass left (its stitch pass may follow at once on the
  // same writer): written or refused, the state and the point it ended at.
  bool geometryOk = false;
  ConversionState geometryEnd{};
  IntPoint geometryAt{};
  bool ok = false;  // its stitch pass written

  void Geometry(const Class1Writer& whole, const ConversionState& state) {
    writer = std::make_unique<Class1Writer>(whole, begin, end);
    Class1Writer& w = StartPass(&geometry, geometryRoom, state);
    started = state;
    w.planned_.resize(w.count_);
    w.codesSize_ = codes;
    w.codes_.reset(new char[codes]);
    geometryOk = w.GeometryPass();
    geometryEnd = w.ownState_;
    geometryAt = w.prevEnd_;
    ok = false;
  }
  void Stitches(const ConversionState& state, int firstFeed) {
    Class1Writer& w = StartPass(&stitches, stitchRoom, state);
    w.ownError_ = 0;
    w.firstFeed_ = firstFeed;
    ok = w.StitchPass();
  }
  // A chunk after the first: its geometry from `state`, then (written) its
  // stitches from the state guessed for them (StitchGuess).
  void GeometryThenStitches(const Class1Writer& whole, const ConversionState& state) {
    Geometry(whole, state);
    if (geometryOk) Stitches(StitchGuess(), kUnset);
  }
  // The stitch section's state at a chunk after the first: the fields
  // unset but the data-start flag, cleared after the first element's run.
  static ConversionState StitchGuess() {
    ConversionState guess = UnsetState();
    guess.atDataStart = 0;
    return guess;
  }

 private:
  // The chunk's writer set to write a pass into `sink` from `state`, at the
  // point where the element before the chunk ended.
  Class1Writer& StartPass(RecordSink* sink, size_t room, const ConversionState& state) {
    Class1Writer& w = *writer;
    sink->Clear();
    sink->Reserve(room);
    w.out_ = sink;
    w.ownState_ = state;
    w.ownPos_ = w.prevEnd_ = start;
    return w;
  }
};

Class1Writer::Class1Writer(const Class1Writer& whole, size_t begin, size_t end)
    : out_(nullptr), doc_(whole.doc_), prepared_(whole.prepared_), type_(whole.type_),
      model_(whole.model_), res_(whole.res_), limit_(whole.limit_) {
  elems_ = whole.elems_ + begin;
  count_ = end - begin;
  st_ = &ownState_;
  pos_ = &ownPos_;
  error_ = &ownError_;
  chunk_ = true;
  askArea_ = 0;
  maxSpeed_ = whole.maxSpeed_;
}

bool Class1Writer::GeometryPass() {
  for (size_t i = 0; i < count_; ++i) {
    Prefetch(i);
    if (!GeometryElement(*elems_[i], &planned_[i])) return false;
  }
  return true;
}

bool Class1Writer::StitchPass() {
  for (size_t i = 0; i < count_; ++i) {
    if (planned_.empty()) Prefetch(i);
    else PrefetchUnplanned(i);
    if (!StitchElement(*elems_[i], i < planned_.size() ? &planned_[i] : nullptr)) return false;
  }
  return true;
}

int Class1Writer::Write() {
  ResetConversionState(type_);
  if (model_ == nullptr) {
    *error_ = kMdTypeNotSupported;
    return 0;
  }
  maxSpeed_ = model_->maxSewSpeed;
  if (!CheckCommandOrder(doc_, 1, model_, prepared_)) return 0;
  const bool rom = type_ == 11 || type_ == 16;
  // The elements in one array, for the passes below, then counted in one
  // pass: their needle drops, steps, the records of their steps after the
  // first, and their bounds (as GetSewingBounds takes them). A pattern
  // written in chunks is counted in blocks, one a chunk, in parallel.
  const size_t listed = static_cast<size_t>(doc_.sewingList.GetCount());
  if (prepared_ != nullptr && prepared_->elements.size() == listed) {
    elems_ = prepared_->elements.data();  // listed by the prepare pass
  } else {
    elements_.reserve(listed);
    for (const CSewing* s : doc_.sewingList) elements_.push_back(s);
    elems_ = elements_.data();
  }
  count_ = listed;
  const int threads = sq5::TaskThreads();
  const size_t blocks = rom || threads < 2 || count_ < kChunkMinElements
                            ? 1
                            : std::min(count_ / kChunkMinElementsEach, size_t(8) * size_t(threads));
  // The steps' sums, which only chunks need, are taken in the count pass
  // where it runs in parallel, else in a pass of their own once chunks are
  // chosen.
  std::vector<ElementCounts> counts(blocks);
  const bool parallelCount = blocks > 1 && count_ >= kParallelCountElements;
  const auto countBlock = [&](size_t b) {
    // Counted into a local, stored once: the sums stay in registers.
    ElementCounts block;
    for (size_t i = count_ * b / blocks, end = count_ * (b + 1) / blocks; i < end; ++i) {
      Prefetch(i, false);
      block.Add(*elems_[i], parallelCount);
    }
    counts[b] = block;
  };
  if (parallelCount) {
    sq5::RunTasks(blocks, countBlock);
  } else {
    for (size_t b = 0; b < blocks; ++b) countBlock(b);
  }
  ElementCounts all;
  for (const ElementCounts& c : counts) all.Add(c);
  const int stitchCount = static_cast<int>(all.stitches);
  codesSize_ = all.codes;
  IntPoint upper = all.upper, lower = all.lower;
  if (count_ > 0) {
    const IntPoint origin = doc_.LayerOrigin();
    upper = IntPoint{std::max(upper.x, origin.x), std::max(upper.y, origin.y)};
    lower = IntPoint{std::min(lower.x, origin.x), std::min(lower.y, origin.y)};
  }
  if (!rom) {
    DataHeaderValues values;
    values.machineType = type_;
    values.kindByte = HeaderKindByteOf(doc_.header);
    values.extentMax = upper;
    values.extentMin = lower;
    values.stitchCount = stitchCount;
    WriteDataHeader(*out_, doc_.header, values);
  }
  // Room for what the data usually take, made once (the sink grows beyond
  // it where needed): in the stitch section a record per step and a run
  // header (3 records at most) per group of up to 127 of them, and the
  // feed to each element's start, a record per limit or feed pitch of its
  // first step's |x| + |y| (no fewer than the move makes, and no more room
  // than the rest takes: a pattern of absurd moves, which the writer may
  // refuse at its first element, is not given room for all of them); in
  // the geometry section a group (up to 10 records) per element and per
  // group of stitches or vertex, taken as one per 128 steps.
  const int feedPitch = FeedPitchUnits(doc_.header.pitchFeed);
  const uint64_t feedPart = static_cast<uint64_t>(feedPitch > 0 ? std::min(feedPitch, limit_) : limit_);
  const size_t capacity = rom ? static_cast<size_t>(RomGeometryOf(type_).largestPattern)
                              : kMaxMachineDataSize;
  const auto stitchRoom = [&](const ElementCounts& c, size_t elements) {
    const size_t room = 2 * c.steps + 6 * (c.steps / 63 + elements);
    return room + static_cast<size_t>(std::min<uint64_t>(2 * (c.moves / feedPart + elements), room));
  };
  const auto geometryRoom = [](const ElementCounts& c, size_t elements) {
    return 20 * (c.steps / 128 + elements);
  };
  size_t room = stitchRoom(all, count_) + 4096;
  if (!rom) room += geometryRoom(all, count_);
  room = std::min(room, capacity + 4096);
  if (blocks > 1 && all.steps + kChunkWorkPerElement * count_ >= kChunkMinWork) {
    if (!parallelCount)
      sq5::RunTasks(blocks, [&](size_t b) {
        for (size_t i = count_ * b / blocks, end = count_ * (b + 1) / blocks; i < end; ++i)
          counts[b].SumSteps(*elems_[i]);
      });
    std::vector<Chunk> chunks(blocks);
    IntPoint at{0, 0};
    for (size_t b = 0; b < blocks; ++b) {
      Chunk& c = chunks[b];
      c.begin = count_ * b / blocks;
      c.end = count_ * (b + 1) / blocks;
      c.start = at;
      c.codes = std::min(counts[b].codes, capacity);
      c.geometryRoom = std::min(geometryRoom(counts[b], c.end - c.begin) + 256, capacity);
      c.stitchRoom = std::min(stitchRoom(counts[b], c.end - c.begin) + 256, capacity);
      at = IntPoint{static_cast<int32_t>(static_cast<uint32_t>(at.x) + counts[b].dx),
                    static_cast<int32_t>(static_cast<uint32_t>(at.y) + counts[b].dy)};
    }
    const size_t mark = out_->size();
    const ConversionState state = g_ConversionState;
    const int written = WriteSectionsInChunks(chunks, stitchRoom(all, count_) + 4096);
    if (written >= 0) return written;
    // Written sequentially from where the chunks started.
    out_->Truncate(mark);
    g_ConversionState = state;
    g_ConvPos = IntPoint{0, 0};
    firstFeed_ = 1;
    added_ = 0;
  }
  out_->Reserve(out_->size() + room);
  codesSize_ = std::min(codesSize_, capacity);
  return WriteSections();
}

int Class1Writer::WriteSectionsInChunks(std::vector<Chunk>& chunks, size_t stitchRoom) {
  // The prologue and the pattern-level chain as the sequential writer
  // writes them (refused in the same way).
  if (!Prologue() || !Chain(doc_.header.docCommandHead)) return 0;
  const size_t count = chunks.size();
  // Each chunk after the first writes its geometry and then its stitches
  // in one task (their states guessed, checked at the joins below): the
  // threads go from one pass to the next without waiting for each other.
  // The first chunk's stitches start from the state the geometry section
  // leaves: they are written after the join.
  sq5::RunTasks(count, [&](size_t k) {
    Chunk& c = chunks[k];
    if (k == 0) return c.Geometry(*this, g_ConversionState);
    // The pitch last applied taken as the pitch of the element before.
    ConversionState guess = UnsetState();
    if (type_ == 15) {
      ElementOutput before{};
      const CSewing& e = *elems_[c.begin - 1];
      guess.pitchApplied = GetElementOutputKind(e, type_, maxSpeed_, &before) ? before.pitch : kUnset;
    }
    c.GeometryThenStitches(*this, guess);
  });
  ConversionState state = g_ConversionState;
  size_t geometry = 0;
  for (size_t k = 0; k < count; ++k) {
    Chunk& c = chunks[k];
    if (k > 0 && type_ == 15 && c.started.pitchApplied != state.pitchApplied)
      c.GeometryThenStitches(*this, state);
    if (!c.geometryOk || (k > 0 && chunks[k - 1].geometryAt != c.start)) return -1;
    MergeState(&state, c.geometryEnd);
    geometry += c.geometry.size();
  }
  g_ConversionState = state;
  // The section mark and the chain in front of the stitch section, kept
  // aside until the geometry section is in place.
  RecordSink middle;
  RecordSink* const whole = out_;
  out_ = &middle;
  Fn(kSectionMark);
  if (type_ == 15) Fn(0x00);
  ResetConversionState(type_);
  if (type_ == 14 || type_ == 16) st_->atDataStart = 0;
  const bool chained = Chain(doc_.header.docCommandHead);
  out_ = whole;
  if (!chained) return 0;
  chunks[0].Stitches(g_ConversionState, firstFeed_);
  out_->Reserve(std::min(out_->size() + geometry + middle.size() + stitchRoom, kMaxMachineDataSize + 4096));
  state = g_ConversionState;
  int firstFeed = firstFeed_;
  int64_t mostRecords = 0;
  bool outsideArea = false;
  int64_t added = 0;
  size_t size = out_->size() + geometry + middle.size() + (type_ == 15 ? 2 : 1);
  for (size_t k = 0; k < count; ++k) {
    Chunk& c = chunks[k];
    if (k > 0 && state.atDataStart != 0) c.Stitches(state, firstFeed);
    if (!c.ok || (k > 0 && chunks[k - 1].writer->prevEnd_ != c.start)) return -1;
    MergeState(&state, c.writer->ownState_);
    if (c.writer->firstFeed_ != kUnset) firstFeed = c.writer->firstFeed_;
    mostRecords = std::max(mostRecords, c.writer->mostRecords_);
    outsideArea = outsideArea || c.writer->outsideArea_;
    added += c.writer->added_;
    size += c.stitches.size();
  }
  // Every record count the chunks checked fits the whole data.
  if (size > kMaxMachineDataSize || mostRecords > int64_t(kMaxMachineDataSize - size) / 2) return -1;
  // The question the sequential writer asks at the first element beyond
  // the edit area: nothing after it is refused, so only the answer counts.
  if (outsideArea && !AskUnlessWithinModelArea(false, &askArea_)) return 0;
  g_ConversionState = state;
  g_ConvPos = chunks.back().writer->ownPos_;
  firstFeed_ = firstFeed;
  added_ = added;
  // The sections copied into place, chunk by chunk in parallel.
  std::vector<std::pair<const RecordSink*, char*>> parts;
  parts.reserve(2 * count + 1);
  char* at = out_->Room(size - out_->size() - (type_ == 15 ? 2 : 1));
  const auto place = [&](const RecordSink& part) {
    parts.emplace_back(&part, at);
    at += part.size();
  };
  for (const Chunk& c : chunks) place(c.geometry);
  place(middle);
  for (const Chunk& c : chunks) place(c.stitches);
  sq5::RunTasks(parts.size(), [&](size_t i) { parts[i].first->CopyTo(parts[i].second); });
  Fn(kEnd);
  if (type_ == 15) Fn(0x00);
  return 1;
}

int Class1Writer::WriteSections() {
  const bool rom = type_ == 11 || type_ == 16;
  if (!Prologue()) return 0;
  // The ROM types read the stitch section straight after the prologue: their
  // pattern-level chain is written once, after the section mark.
  if (!rom) {
    if (!Chain(doc_.header.docCommandHead)) return 0;
    prevEnd_ = IntPoint{0, 0};
    planned_.assign(count_, Planned{});
    pieces_.Truncate(0);
    codesUsed_ = 0;
    // Records beyond what the data may hold are never written.
    codes_.reset(new char[codesSize_]);
    if (!GeometryPass()) return 0;
  }
  Fn(kSectionMark);
  if (type_ == 15) Fn(0x00);
  ResetConversionState(type_);
  if (type_ == 14 || type_ == 16) st_->atDataStart = 0;
  if (!Chain(doc_.header.docCommandHead)) return 0;
  prevEnd_ = IntPoint{0, 0};
  if (!StitchPass()) return 0;
  Fn(kEnd);
  if (type_ == 15) Fn(0x00);
  return 1;
}

}  // namespace

int WriteMachineDataClass1(RecordSink& out, CVRD42KDoc& doc, int machineType,
                           const SavedCommands* prepared, int* addedStitches) {
  if (!(machineType >= 9 && machineType <= 16 && machineType != 13)) {
    g_DataErrorCode = kMdTypeNotSupported;
    return 0;
  }
  Class1Writer writer(out, doc, machineType, prepared);
  const int ok = writer.Write();
  if (ok && addedStitches != nullptr) *addedStitches = writer.AddedStitches();
  return ok;
}
