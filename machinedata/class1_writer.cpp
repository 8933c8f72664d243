// The class-1 writer's records: the prologue, the geometry section (the
// pieces each element is planned into, as groups of absolute points) and
// the stitch section (the runs of relative steps), element by element. The
// data header and the sections as a whole: machinedata/class1_sections.cpp.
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
#include "machinedata/class1_writer.h"
#include "machinedata/command_rules.h"
#include "machinedata/conversion_state.h"
#include "machinedata/data_header.h"
#include "machinedata/element_plan.h"
#include "machinedata/file_formats.h"
#include "machinedata/hex_image.h"
#include "platform/task_pool.h"

using namespace sq5::class1;

// Range-checks the point before writing it, x then y, in the form the type uses. Types 9, 10, 11
// and 16 double each value and take three 4-bit codes, high one first: x = -1 becomes -2, that is
// 0xFFE, written F, F, E. Doubling cuts their usable range to -1024..1023. Type 12 doubles as well
// but takes the 16-bit form.
bool Class1Writer::AbsolutePoint(IntPoint p) {
  const int t = type_;
  const int64_t scale = (t == 9 || t == 10 || t == 11 || t == 16 || t == 12) ? 2 : 1;
  // The product is 64 bits wide because scale is, so a large coordinate reaches the range checks
  // unwrapped.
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
  // Type 15 takes whole bytes, low byte first; the types below take four 4-bit codes, high one
  // first.
  if (t == 15) {
    out_->Put(static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>((x >> 8) & 0xFF));
    out_->Put(static_cast<uint8_t>(y & 0xFF), static_cast<uint8_t>((y >> 8) & 0xFF));
    return true;
  }
  for (int64_t v : {x, y})
    for (int shift = 12; shift >= 0; shift -= 4) Fn(static_cast<uint8_t>((v >> shift) & 0xF));
  return true;
}

// Asks whether this many two-byte stitch records still fit behind what is already written; it
// reserves nothing. With 5 bytes left, 2 records fit and 3 do not. Callers ask before they fill
// steps_ with split steps, so an oversized count fails before the list is built.
bool Class1Writer::Fits(int64_t records) {
  // Noted before the check, so a refused count is kept too.
  mostRecords_ = std::max(mostRecords_, records);
  const size_t capacity = type_ == 11 || type_ == 16
                              ? static_cast<size_t>(RomGeometryOf(type_).largestPattern)
                              : kMaxMachineDataSize;
  // The size is compared first because the subtraction is unsigned and would wrap once the output
  // had passed the capacity. A negative count is refused as well.
  if (records >= 0 && out_->size() <= capacity && records <= int64_t(capacity - out_->size()) / 2)
    return true;
  *error_ = kMdFileTooLarge;
  return false;
}

namespace {

// Bit 7 is the sign and the low seven bits the magnitude: -5 gives 0x85, 5 gives 0x05, 0 gives
// 0x00. The magnitude must stay within 127, or it runs into the sign bit.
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
  // Codes two points, that is four 32-bit values, so IntPoint must be exactly two 32-bit integers,
  // x first. The shift by 31 gives all ones for a negative value and zero otherwise; xor and
  // subtract then yield the magnitude, and the same mask picks the sign bit.
  auto codes = [&](const IntPoint* p) {
    const __m128i v = _mm_slli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), shift);
    const __m128i negative = _mm_srai_epi32(v, 31);
    const __m128i magnitude = _mm_sub_epi32(_mm_xor_si128(v, negative), negative);
    return _mm_or_si128(magnitude, _mm_and_si128(negative, signBit));
  };
  for (; i + 8 <= count; i += 8) {
    // Codes are at most 0xFF, so neither packing step saturates, and both keep the order x, y, x,
    // y.
    const __m128i low = _mm_packs_epi32(codes(steps + i), codes(steps + i + 2));
    const __m128i high = _mm_packs_epi32(codes(steps + i + 4), codes(steps + i + 6));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 2 * i), _mm_packus_epi16(low, high));
  }
#endif
  // Takes the steps left over from the blocks of eight, or all of them without SSE2: of 19 steps,
  // the last 3. Both loops must give the same bytes.
  for (; i < count; ++i) {
    at[2 * i] = static_cast<char>(SignMagnitude(steps[i].x << shift));
    at[2 * i + 1] = static_cast<char>(SignMagnitude(steps[i].y << shift));
  }
}

}  // namespace

// Encodes straight into the output's own space, two bytes a step. The callers have asked Fits and
// kept each step within the limit; neither is checked here.
void Class1Writer::Stitches(const IntPoint* steps, int count) {
  if (count <= 0) return;
  EncodeSteps(steps, count, Doubled(type_) ? 1 : 0, out_->Room(2 * static_cast<size_t>(count)));
}

// Copies records that EncodeSteps made earlier, so they already carry the doubling for this type.
void Class1Writer::CodedStitches(const char* codes, int count) {
  if (count <= 0) return;
  std::memcpy(out_->Room(2 * static_cast<size_t>(count)), codes, 2 * static_cast<size_t>(count));
}

// Writes the pitch in units of res_, as one byte for type 15 and as two 4-bit codes otherwise:
// 0x2A goes out as 2, A. pitchApplied changes only once the value has passed the range check, so
// Group can compare against what was really written.
bool Class1Writer::PitchRecord() {
  ConversionState& st = *st_;
  int c = res_ > 0 ? st.pitch / res_ : 0;
  // Doubled after the whole-number division: pitch 25 at resolution 10 gives 2, then 4.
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

// Rounds the speed to the nearest hundred and turns it into the type's code. 1250 becomes 13,
// which is 13 for type 15 and 8 for the types that subtract 5, unless SpeedCodeBound is lower.
void Class1Writer::SpeedRecord() {
  ConversionState& st = *st_;
  st.sewSpeedApplied = st.sewSpeed;
  int b = (st.sewSpeed + 50) / 100;
  const int c = maxSpeed_ / 100;
  // A speed that rounds up to the maximum counts as full speed: with a maximum of 2000, so does
  // 1960. Full speed needs no record unless one is forced or the type is 15, where it is coded
  // 255.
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
  // A forced record is needed once at full speed; below the maximum the flag stays set.
  if (st.sewSpeed >= maxSpeed_ && type_ != 15) st.forceSpeedRecord = 0;
}

void Class1Writer::FeedSpeedRecord() {
  ConversionState& st = *st_;
  // Codes 1 to 49 pass as they are; anything else, such as 0 or 50, becomes 255.
  const int code = st.feedSpeedCode >= 1 && st.feedSpeedCode <= 49 ? st.feedSpeedCode : 255;
  Fn(static_cast<uint8_t>(code));
  if (type_ == 15) st.feedSpeedApplied = st.feedSpeedCode;
}

// Writes the commands of a linked chain in order. A null head writes nothing and succeeds. On
// failure, the commands before the refused one are already in the output.
bool Class1Writer::Chain(const CMachine* head) {
  for (const CMachine* c = head; c != nullptr; c = c->next) {
    if (!IsCommandCarried(type_, c->kind)) {
      *error_ = kMdCommandNotCarried;
      return false;
    }
    if (c->kind == kCmdColourChange) {
      // The parameter counts from 1 and the record from 0. Parameter 3 gives 20 02 22 00 20 02 in
      // hex; a parameter of 0 is clamped to 0.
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
    // The next feed then opens with its own group mark, see WriteFeed.
    if (c->kind == kCmdSecondOrigin) st_->atDataStart = 0;
    // Type 14 adds a parameter to these three codes only, type 15 to every command that reaches
    // this point.
    if (type_ == 14 && (code == 0x20 || code == 0x22 || code == 0x23))
      Fn(static_cast<uint8_t>(std::clamp(c->parameter1, 0, 31)));
    else if (type_ == 15)
      Fn(static_cast<uint8_t>(c->parameter1 & 0xFF));
  }
  return true;
}

// Writes one geometry group: mark, point, code, then the settings. For type 15 the pitch goes in
// front of the mark, and only when it has changed; the other types put it after the code of every
// sewing group. A feed group carries neither pitch nor sewing speed, only a feed speed for type
// 15.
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

namespace {

IntPoint ShapeOrigin(const CSewing& e) {
  return e.sourceShape != nullptr && !e.sourceShape->points.empty() ? e.sourceShape->points[0]
                                                                     : IntPoint{0, 0};
}

}  // namespace

// Writes the element's start commands and loads its pitch and speeds into the state. It must run
// after the feed to the element's start, so that the commands follow the move, and before any
// record that reads output_ or the state. With a known plan, the chain and output kind are taken
// from it instead of being worked out again.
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

// Fills needles_ with absolute points, summed from prevEnd_, and records what the stitch pass
// needs to know of them. An element without needles succeeds and leaves the plan untouched.
bool Class1Writer::SumNeedles(const CSewing& e, Planned* plan) {
  const NeedleSums sums = SumNeedlePoints(e, prevEnd_, limit_, &needles_);
  if (needles_.empty()) return true;
  if (!sums.withinLimit) {
    *error_ = kMdCoordinateLimit;
    return false;
  }
  plan->empty = false;
  plan->shortSteps = sums.shortSteps;
  // Counted where the points are summed, so an element planned by the geometry pass is not counted
  // again by the stitch pass.
  if (!sums.shortSteps && e.kind != kSewFeed) added_ += CountAddedStitchesOf(e, limit_);
  plan->first = needles_.front();
  plan->last = needles_.back();
  return true;
}

// Needs needles_ from SumNeedles and output_ from BeginElement. planning_ holds this element's
// pieces only, while pieces_ keeps growing and is addressed by firstPiece and pieceCount. Each
// entry stores its end point and command chain, so the stitch pass can walk the pieces without
// needles_.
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

// Writes one element's geometry groups and fills its plan for the stitch pass: sum the needles,
// feed to the start if needed, begin the element, plan the pieces, then write each piece followed
// by its commands.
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
  // Encodes the stitch records ahead for the stitch pass. Step 0 leads to the first needle and
  // belongs to the feed, so n needles give n - 1 records: 4 needles take 6 bytes, and step s lies
  // at 2 * (s - 1). If the buffer has too little room left, this element's codes are not made and
  // StitchPiece encodes from the steps.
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
        // An arc is two groups, its middle point and its end. The first is written by hand
        // because, outside type 15, pitch and speed follow only the end point.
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
          if (!Group(piece.controls[k], last ? kCurveEnd : kCurve)) return false;
        }
        break;
      case 6:
        st.feedSpeedCode = output_.feedSpeed;
        if (!Group(needles_[piece.to], kFeed)) return false;
        break;
      default: {
        if (piece.DropsInPlace()) {
          if (!Group(needles_[piece.to], pointCode)) return false;
          break;
        }
        // Asked here for the stitch records this piece will need later, at least one per needle
        // step.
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
          // With split steps a group may end between two needles, so its end point is found by
          // adding up the steps. Groups of 2 and 1 over x steps 100, 100, 50 end at 200 and 250
          // from the start.
          for (int i = groups.SizeOf(g); i > 0; --i, ++next)
            at = IntPoint{at.x + steps_[next].x, at.y + steps_[next].y};
          if (!Group(at, pointCode)) return false;
        }
      }
    }
    if (piece.chainAfter >= 0 && !Chain(e.chainHeads[piece.chainAfter])) return false;
  }
  *pos_ = needles_.back();
  // The next element's relative steps are summed from here. An element without needles returns
  // earlier and moves neither position.
  prevEnd_ = needles_.back();
  return true;
}

// Opens a run of stitch records. No pitch is written here, unlike in Group. Clearing atDataStart
// makes later feeds open with a group mark.
void Class1Writer::RunHeader(bool flagged) {
  ConversionState& st = *st_;
  Fn(kGroup);
  if (flagged && type_ != 15) Fn(kPointFlagged);
  if (st.sewSpeed < maxSpeed_ || st.forceSpeedRecord || type_ == 15) SpeedRecord();
  st.atDataStart = 0;
}

// Moves from *pos_ to the target in equal-limit parts, checking the room before the list is built.
// Type 15 opens each feed with code and speed.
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
    // Until something is sewn, successive feeds form one run: only the first writes the feed code,
    // and the later ones just add their records.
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

// Writes one element's stitch records, from the geometry pass's plan or, when given null, from a
// plan made here. It must start from the same prevEnd_ as the geometry pass did, because needle
// points may be summed again from it.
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
  // The plan already knows whether the element lies within the area; without one, the extent is
  // measured now.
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
    // Pieces depend on the output kind, so a plan made for another kind cannot be used. The local
    // plan takes over what does not depend on it, and PlanPieces below fills in the rest.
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

// Writes one sewn piece as runs, each with its own header: kind 4 in the groups the geometry
// section uses, other kinds as a single run.
bool Class1Writer::StitchPiece(const CSewing& e, const StitchPieceEntry& piece, const Planned& plan) {
  if (piece.kind == 4 && piece.from == piece.to) {  // a drop in place (ElementPiece::DropsInPlace)
    if (!Fits(1)) return false;
    RunHeader(plan.flagged);
    const IntPoint none{0, 0};
    Stitches(&none, 1);
    return true;
  }
  // Each step is one record at least: a piece whose steps are all short
  // is checked by its needle count, without counting its steps first.
  const int count = std::max(0, piece.to - piece.from);
  if (!Fits(count)) return false;
  // The records of `size` steps from step `first` on: the ones the
  // geometry pass made, else made from the steps here.
  const IntPoint* split = nullptr;
  // The three sources start at different steps. For a piece from needle 4, the first step is 5:
  // index 0 in the split steps, byte 8 in the codes, index 5 in e.steps.
  auto run = [&](int first, int size) {
    RunHeader(plan.flagged);
    if (split != nullptr) Stitches(split + (first - piece.from - 1), size);
    else if (plan.codes != nullptr) CodedStitches(plan.codes + 2 * (first - 1), size);
    else Stitches(e.steps.data() + first, size);
  };
  int records = count;
  // Splitting makes more records than needles, so the room is asked for again with the real count.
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

// Writes the flags and commands that come before the geometry, in a fixed order. The clamp flag
// follows from the header or a command, the clamp command record only from a command.
bool Class1Writer::Prologue() {
  bool clampCommand = false;
  for (const CMachine* c : doc_.commandList)
    if (c->kind == kCmdClampReverse) clampCommand = true;
  if (doc_.header.clampReverse || clampCommand) Fn(kClampReverseFlag);
  const CMachine* first = doc_.header.docCommandHead;
  // Without document commands, the leading feeds are searched for the first start chain; the
  // search ends at the first sewing element. Only the head of the chain found is looked at.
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
  // Types 11 and 16 carry no origin record, and an origin at zero is left out for the others.
  if (type_ != 11 && type_ != 16 && origin != IntPoint{0, 0}) {
    Fn(kOrigin);
    if (!AbsolutePoint(origin)) return false;
  }
  return true;
}

// The elements must go in order, since each starts from the position the one before left behind.
// planned_ needs an entry for each of them.
bool Class1Writer::GeometryPass() {
  for (size_t i = 0; i < count_; ++i) {
    Prefetch(i);
    if (!GeometryElement(*elems_[i], &planned_[i])) return false;
  }
  return true;
}

// Runs with or without a geometry pass before it: an element that has no entry in planned_ is
// summed and planned on the spot.
bool Class1Writer::StitchPass() {
  for (size_t i = 0; i < count_; ++i) {
    if (planned_.empty()) Prefetch(i);
    else PrefetchUnplanned(i);
    if (!StitchElement(*elems_[i], i < planned_.size() ? &planned_[i] : nullptr)) return false;
  }
  return true;
}
