// The vector-file writer: the six parts built in memory, the header last
// (it needs the lengths of the others), then the whole file written at once.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/model_table.h"
#include "app/range_checks.h"
#include "app/settings.h"
#include "exchange/vector_format.h"
#include "exchange/vector_io.h"
#include "app/file_formats.h"
#include "machinedata/command_rules.h"
#include "machinedata/conversion_state.h"
#include "machinedata/element_plan.h"
#include "machinedata/file_formats.h"
#include "platform/code_page.h"
#include "platform/state_reset.h"
#include "view/needle_points_match.h"

namespace sq5 {

FoldingBlock g_LoadedFoldingBlock;

namespace {
const StateReset kFoldingReset("exchange/folding block", kStateOrderExchange,
                               [] { g_LoadedFoldingBlock = FoldingBlock{}; });
}  // namespace

bool FoldingBlock::Empty() const {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

int64_t ToVectorUnits(int64_t value, int resolution) { return value * resolution / 25; }
int64_t FromVectorUnits(int64_t value, int resolution) {
  return resolution > 0 ? value * 25 / resolution : value;
}

int VectorCommandCode(int kind) {
  switch (kind) {
    case kCmdSecondOrigin: return 2;
    case kCmdStop: return 3;
    case kCmdThreadTrim: return 4;
    case kCmdClampReverse: return 5;
    case kCmdPresserHeight: return 6;
    case kCmdExternalOutput: return 7;
    case kCmdExternalInput: return 8;
    case kCmdDelay: return 9;
    case kCmdMark1: return 10;
    case kCmdMark2: return 11;
    case kCmdOneRotation: return 12;
    case kCmdThirdTension: return 13;
    case kCmdColourChange: return 14;
    case kCmdActiveTension: return 15;
    case kCmdAreaDivision: return 17;
    case kCmdKnifeCentre:
    case kCmdKnifeCorner: return 18;
    case kCmdNeedleBarRotation: return 19;
    case kCmdSewingSpeed: return 20;
    case kCmdFeedSpeed: return 21;
    case kCmdOption1: return 23;
    case kCmdOption2: return 24;
    case kCmdEasing: return 25;
    case kCmdPresserIncrement: return 26;
    case kCmdMachineStop: return 27;
    case kCmdPresserLiftFeed: return 28;
    case kCmdThicknessDetection: return 29;
    case kCmdActiveTension2: return 30;
    default: return 0;
  }
}

namespace {

using vec::P;
using vec::Record;

int SewingSpeedOf(const CSewing& e) {
  if (auto* a = e.AttributeAs<CAtrNormal>()) return a->speed;
  if (auto* a = e.AttributeAs<CAtrJigzag>()) return a->speed;
  if (auto* a = e.AttributeAs<CAtrPntSew>()) return a->speed;
  if (auto* a = e.AttributeAs<CAtrSaten>()) return a->speed;
  if (auto* a = e.AttributeAs<CAtrTatami>()) return a->speed;
  return 0;
}

class VectorWriter {
 public:
  VectorWriter(CVRD42KDoc& doc, int format, int modelIndex) : doc_(doc), format_(format) {
    res_ = doc.header.resolution > 0 ? doc.header.resolution : 100;
    modelIndex_ = modelIndex >= 0 ? modelIndex : FindDocumentModel(doc);
    if (const MachineModelRecord* model = GetModelRecord(modelIndex_)) {
      readRes_ = std::max(1, static_cast<int>(std::lround(model->resolution * 1000.0)));
      // The pitch range the reader takes for the model (its resolution to
      // its largest pitch, as the reader sets them), in whole 0.025 mm.
      const int largest = static_cast<int>(model->largestPitch * kMmToMicron);
      lowestPitch_ = (readRes_ + 24) / 25 * 25;
      highestPitch_ = largest / 25 * 25;
    }
  }

  int Run(std::string* out) {
    if (doc_.sewingList.IsEmpty()) return kVecNoSewing;
    // The model part names the model the data are written for; a model the
    // reader cannot find again is refused here, as the reader would.
    if (GetModelRecord(modelIndex_) == nullptr) return kVecModelUnknown;
    if (highestPitch_ < lowestPitch_) return kVecDataFault;  // no pitch the reader takes
    std::string name, model, folding;
    NamePart(&name);
    FixedText(VectorModelText(modelIndex_), &model);
    const MachineModelRecord* found = GetModelRecord(FindVectorModel(VectorModelText(modelIndex_)));
    const MachineModelRecord* own = GetModelRecord(modelIndex_);
    if (found == nullptr || std::strcmp(found->seriesName, own->seriesName) != 0 ||
        std::strcmp(found->modelName, own->modelName) != 0)
      return kVecModelUnknown;
    if (const int code = FoldingPart(&folding)) return code;
    if (const int code = Elements()) return code;
    if (overflow_) return kVecExtentLimit;
    std::string header;
    Header(name.size(), model.size(), folding.size(), &header);
    const size_t total = header.size() + name.size() + model.size() + folding.size() +
                         shapes_.size() + needles_.size();
    if (total > 0xFFFFFFFFu || 48 + name.size() + model.size() + folding.size() > 0xFFFF)
      return kVecDataFault;
    *out = header + name + model + folding + shapes_ + needles_;
    return 0;
  }

 private:
  P Conv(IntPoint p) const { return P{ToVectorUnits(p.x, res_), ToVectorUnits(p.y, res_)}; }

  // The reader takes a pattern whose needle points and shape points lie
  // within kVecLargestExtent units of the model the file names: a point
  // beyond that refuses the export, as the reader would refuse the file.
  void CheckReach(const P& p) {
    for (int64_t v : {p.x, p.y}) {
      const int64_t units = FromVectorUnits(v, readRes_);
      if (units > kVecLargestExtent || units < -kVecLargestExtent) overflow_ = true;
    }
  }

  void Header(size_t name, size_t model, size_t folding, std::string* out) {
    vec::Bytes h;
    h.Text(format_ == kVectorVdt ? "KVEC" : "VEC2");
    h.U8(1);
    h.U8(format_ == kVectorVdt ? 4 : 1);
    h.U8(static_cast<uint8_t>(doc_.header.activeTensionBase));
    h.U8(0);
    h.U16(48);
    h.U16(static_cast<uint16_t>(48 + name));
    h.U16(static_cast<uint16_t>(48 + name + model));
    h.U16(static_cast<uint16_t>(48 + name + model + folding));
    h.U32(static_cast<uint32_t>(48 + name + model + folding + shapes_.size()));
    const P origin = Conv(doc_.header.patternOrigin);
    h.I32(origin.x);
    h.I32(origin.y);
    IntPoint upper, lower;
    doc_.GetSewingBounds(&upper, &lower);
    const P hi = Conv(upper), lo = Conv(lower);
    h.I32(lo.x);
    h.I32(hi.y);
    h.I32(hi.x);
    h.I32(lo.y);
    h.U8(25);
    h.U8(doc_.header.clampReverse);
    h.U8(static_cast<uint8_t>(doc_.header.presserHeightBase));
    h.U8(static_cast<uint8_t>(g_ActiveTension2Base));
    *out = h.bytes;
  }

  // Text and 1 to 4 zero bytes up to a multiple of 4.
  static void FixedText(const std::string& text, std::string* out) {
    *out = text;
    do out->push_back('\0');
    while (out->size() % 4 != 0);
  }

  void NamePart(std::string* out) {
    const char* c = doc_.header.comment;
    size_t n = strnlen(c, sizeof doc_.header.comment);
    if (n > 254) n = IsCp932LeadByte(static_cast<unsigned char>(c[254])) ? 254 : 255;
    FixedText(std::string(c, n), out);
  }

  int FoldingPart(std::string* out) {
    const MachineModelRecord* model = GetModelRecord(modelIndex_);
    out->assign(8, '\0');
    if (model == nullptr || model->foldInfoNumber == 0 || model->foldInfoFile[0] == 0) return 0;
    FoldingBlock block = g_LoadedFoldingBlock;
    // The part of the pattern's own file goes out as it came in, head and
    // all; without one, the model's folding-information file gives it.
    if (!block.Empty() && block.head[2] == 0 && block.head[3] == 1) {
      out->assign(reinterpret_cast<const char*>(block.head.data()), block.head.size());
      out->append(reinterpret_cast<const char*>(block.bytes.data()), block.bytes.size());
      return 0;
    }
    if (block.Empty()) {
      std::ifstream file(model->foldInfoFile, std::ios::binary);
      if (!file) return 0;  // no file: no folding information
      file.read(reinterpret_cast<char*>(block.bytes.data()), 256);
      if (file.bad()) return kVecFoldingFile;
      g_LoadedFoldingBlock = block;
    }
    vec::Bytes h;
    h.U8(static_cast<uint8_t>(model->foldInfoNumber));
    h.U8(1);
    h.U16(256);
    h.U32(0);
    h.bytes.append(reinterpret_cast<const char*>(block.bytes.data()), 256);
    *out = h.bytes;
    return 0;
  }

  // --- shape and needle parts ---------------------------------------------------

  // The reader skips an element whose pitch lies outside the range of the
  // model the file names (all but free elements): a pitch beyond it is
  // written as the nearest pitch the model takes. A feed's moves are
  // divided at that pitch, so a feed longer than the model's largest pitch
  // is split as the model splits it; a sewing element's needle points are
  // written as they stand, so only its attribute changes.
  int ReadablePitch(int pitch) const { return std::clamp(pitch, lowestPitch_, highestPitch_); }

  // A shape record whose points are absolute positions; the record starts at
  // cur_, which moves to its last point.
  void ShapeRecord(int type, int flags, int compound, int pitch, int width,
                   const std::vector<P>& points) {
    if (type >= 3 && type <= 6) pitch = ReadablePitch(pitch);
    vec::Bytes r;
    r.Text("ST");
    r.U8(static_cast<uint8_t>(type));
    r.U8(static_cast<uint8_t>(flags));
    r.U8(0);
    r.U8(static_cast<uint8_t>(compound));
    r.U16(static_cast<uint16_t>(std::clamp(pitch / 25, 0, 0xFFFF)));
    r.U16(static_cast<uint16_t>(static_cast<int16_t>(std::clamp(width / 25, -32768, 32767))));
    r.U16(static_cast<uint16_t>(points.size()));
    r.U16(0);
    for (const P& p : points) {
      CheckReach(p);
      const P d{p.x - cur_.x, p.y - cur_.y};
      // A point that its field cannot hold refuses the export; nothing wraps.
      const int64_t limit = format_ == kVectorVdt ? 32767 : INT32_MAX;
      if (std::llabs(d.x) > limit || std::llabs(d.y) > limit) overflow_ = true;
      if (format_ == kVectorVdt) {
        r.U16(static_cast<uint16_t>(static_cast<int16_t>(d.x)));
        r.U16(static_cast<uint16_t>(static_cast<int16_t>(d.y)));
      } else {
        r.I32(static_cast<int32_t>(d.x));
        r.I32(static_cast<int32_t>(d.y));
      }
    }
    if (!points.empty()) cur_ = points.back();
    shapes_ += r.bytes;
  }

  // Checks that the relative points of a shape record fit their fields.
  bool PointsFit(const std::vector<P>& points) const {
    const int64_t lim = format_ == kVectorVdt ? 32767 : 0x7FFFFFFF;
    P from = cur_;
    for (const P& p : points) {
      if (std::llabs(p.x - from.x) > lim || std::llabs(p.y - from.y) > lim) return false;
    }
    return points.size() <= 512;
  }

  void Put(const Record& r) { run_.push_back(r); }

  // Ends the run: bit 6 on its last record.
  void EndRun() {
    if (run_.empty()) return;
    run_.back()[0] |= 0x40;
    for (const Record& r : run_) needles_.append(reinterpret_cast<const char*>(r.data()), 3);
    run_.clear();
  }

  // A move of d (0.025 mm); a move outside -512..511 has no record.
  bool Move(P d, bool drop, bool vertex) {
    if (d.x < -512 || d.x > 511 || d.y < -512 || d.y > 511) return false;
    Put(vec::MoveRecord(static_cast<int>(d.x), static_cast<int>(d.y), drop, vertex));
    return true;
  }

  void Command(const CMachine& c) {
    const int code = VectorCommandCode(c.kind);
    if (code == 0) return;
    Put(vec::CommandRecord(c, code));
    // Speed commands between moves change the speed the reader holds.
    if (c.kind == kCmdSewingSpeed) lastSpeed_ = std::clamp(c.parameter1 / 100, 0, 255);
    if (c.kind == kCmdFeedSpeed) lastSpeed_ = std::clamp(c.parameter1, 0, 255);
  }

  // The commands of a chain but those of the kinds given. The file carries
  // a speed only where its reader takes it: a sewing speed among needle
  // drops and a feed speed among feed moves (a speed record in a run of
  // the other kind is the reader's warning 123 or 124, and makes no
  // command), and an element's speed at its start as the run's own speed
  // record; the chains leave out the speed commands the file cannot hold.
  void Chain(const CMachine* head, int skipKind, int skipKind2 = -1) {
    for (const CMachine* c = head; c != nullptr; c = c->next)
      if (c->kind != skipKind && c->kind != skipKind2) Command(*c);
  }

  // A feed along absolute points (data units) at a pitch (0.001 mm): each
  // leg re-divided at the pitch and into moves that fit their record.
  int FeedMoves(const std::vector<IntPoint>& points, int pitch, const CSewing* element) {
    const int pitchUnits = std::max(0, pitch / 25);
    for (size_t k = 1; k < points.size(); ++k) {
      const P a = Conv(points[k - 1]), b = Conv(points[k]);
      std::vector<IntPoint> steps;
      AppendMoveSteps(IntPoint{0, 0},
                      IntPoint{static_cast<int32_t>(b.x - a.x), static_cast<int32_t>(b.y - a.y)},
                      pitchUnits, 511, &steps);
      if (steps.empty()) steps.push_back(IntPoint{0, 0});
      for (size_t i = 0; i < steps.size(); ++i)
        if (!Move(P{steps[i].x, steps[i].y}, false, i + 1 == steps.size())) return kVecExtentLimit;
      if (element != nullptr) {
        if (const CMachine* chain = ChainAtNeedle(*element, static_cast<int>(k)))
          Chain(chain, kCmdSewingSpeed);
      }
    }
    return 0;
  }

  void SpeedCommand(int code, int value) {
    Put(Record{0x80, static_cast<uint8_t>(code), static_cast<uint8_t>(value)});
    lastSpeed_ = value;
  }

  int Elements() {
    shapes_.clear();
    needles_.clear();
    ShapeRecord(0, 1, 0, 0, 0, {});
    needles_ += std::string("\xC0\x00\x00", 3);
    // The pattern's own chain, outside any run.
    const CSewing* first = doc_.sewingList.GetHead();
    const bool firstIsFeed = first->kind == kSewFeed;
    const bool firstAtOrigin = first->steps.empty() || first->steps[0] == IntPoint{0, 0};
    bool firstHasLift = false;
    if (const CMachine* chain = ChainAtNeedle(*first, 0))
      for (const CMachine* c = chain; c != nullptr; c = c->next)
        firstHasLift |= c->kind == kCmdPresserLiftFeed;
    // The pattern's own chain holds no speed: the reader takes a speed
    // record there as the first run's own (the speed the data start with
    // is the first element's).
    for (const CMachine* c = doc_.header.docCommandHead; c != nullptr; c = c->next) {
      if (c->kind == kCmdPresserLiftFeed && ((!firstIsFeed && firstAtOrigin) || firstHasLift))
        continue;
      if (c->kind == kCmdSewingSpeed || c->kind == kCmdFeedSpeed) continue;
      Command(*c);
    }
    for (Record& r : run_) needles_.append(reinterpret_cast<const char*>(r.data()), 3);
    run_.clear();

    IntPoint end{0, 0};  // end of the previous element, data units
    bool prevFeed = false, followsNone = true;
    const MachineModelRecord* model = GetModelRecord(modelIndex_);
    int askArea = 1;  // asked once, at the first element outside
    for (const CSewing* e : doc_.sewingList) {
      if (!CheckExtentFitsModelArea(*e, model, &askArea)) return kFileCancelled;
      const std::vector<IntPoint> needles = AbsoluteNeedlePoints(*e, end);
      if (needles.empty()) continue;
      end = needles.back();
      if (e->kind == kSewTack) continue;
      for (const IntPoint& p : needles) CheckReach(Conv(p));
      if (overflow_) return kVecExtentLimit;
      if (Conv(needles[0]) != cur_) {
        const int pitch = ReadablePitch(FeedPitch());
        ShapeRecord(3, 1, 0, pitch, 0, {Conv(needles[0])});
        Put(Record{0x80, 21, 0});
        firstRun_ = false;
        if (const int code = FeedMovesBetween(pitch, needles[0])) return code;
        EndRun();
        prevFeed = true;
        lastSpeed_ = 0;
        followsNone = true;
      }
      const int code = Element(*e, needles, prevFeed, followsNone);
      if (code != 0) return code;
      prevFeed = e->kind == kSewFeed;
      followsNone = false;
    }
    ShapeRecord(1, 1, 0, 0, 0, {});
    needles_ += std::string("\xC0\x01\x00", 3);
    return 0;
  }

  int FeedPitch() const {
    if (doc_.header.pitchFeed > 0) return doc_.header.pitchFeed;
    const MachineModelRecord* model = GetModelRecord(modelIndex_);
    return model != nullptr ? static_cast<int>(std::lround(model->largestPitch * 1000.0)) : 3000;
  }

  // The feed to an element's start: from the file position to `to`.
  int FeedMovesBetween(int pitch, IntPoint to) {
    const P b = Conv(to);
    std::vector<IntPoint> steps;
    AppendMoveSteps(IntPoint{0, 0},
                    IntPoint{static_cast<int32_t>(b.x - moveAt_.x), static_cast<int32_t>(b.y - moveAt_.y)},
                    std::max(0, pitch / 25), 511, &steps);
    for (size_t i = 0; i < steps.size(); ++i)
      if (!Move(P{steps[i].x, steps[i].y}, false, i + 1 == steps.size())) return kVecExtentLimit;
    moveAt_ = b;
    return 0;
  }

  int Element(const CSewing& e, const std::vector<IntPoint>& needles, bool prevFeed,
              bool followsNone) {
    // The speed command opens the element's first run.
    if (e.kind == kSewFeed) {
      const CAtrGap* gap = e.AttributeAs<CAtrGap>();
      const int code = gap != nullptr ? std::clamp(gap->speed, 0, 255) : 0;
      if (!prevFeed || code != lastSpeed_) SpeedCommand(21, code);
    } else {
      // Radial tatami carries no speed, but the first run of the data always
      // opens with one: it ends the pattern's own chain for the reader.
      const int speed = std::clamp(SewingSpeedOf(e) / 100, 0, 255);
      if ((e.kind != kSewRadialTatami || firstRun_) &&
          (prevFeed || followsNone || speed != lastSpeed_))
        SpeedCommand(20, speed);
    }
    firstRun_ = false;
    if (e.kind == kSewFeed) return Feed(e, needles);
    const bool shaped = e.kind == kSewNormal || e.kind == kSewZigzag || e.kind == kSewStaggered;
    if (shaped && e.sourceShape != nullptr) {
      const int code = Shaped(e, needles);
      if (code >= 0) return code;
    }
    return Free(e, needles);
  }

  int Feed(const CSewing& e, const std::vector<IntPoint>& needles) {
    if (needles.size() > 513) return kVecTooManyPoints;
    const CAtrGap* gap = e.AttributeAs<CAtrGap>();
    const int pitch = ReadablePitch(gap != nullptr ? gap->pitch : FeedPitch());
    std::vector<P> points;
    for (size_t i = 1; i < needles.size(); ++i) points.push_back(Conv(needles[i]));
    if (points.empty()) points.push_back(Conv(needles[0]));
    if (!PointsFit(points)) return kVecExtentLimit;
    ShapeRecord(3, 1, 0, pitch, 0, points);
    if (const CMachine* chain = ChainAtNeedle(e, 0)) Chain(chain, kCmdFeedSpeed, kCmdSewingSpeed);
    moveAt_ = Conv(needles[0]);
    std::vector<IntPoint> legs = needles;
    if (legs.size() == 1) legs.push_back(legs[0]);
    const int code = FeedMoves(legs, pitch, &e);
    moveAt_ = Conv(needles.back());
    EndRun();
    return code;
  }

  int Flags(const CSewing& e) const {
    int flags = e.editState == 1 ? 0x10 : 0;
    if (e.kind == kSewNormal) return flags | 1;
    const CAtrJigzag* z = e.AttributeAs<CAtrJigzag>();
    const int kind = z != nullptr ? z->staggerKind : 0;
    flags |= kind == 1 ? 3 : kind == 2 ? 4 : 2;
    if (z != nullptr && z->baseLine == 1) flags |= 0x20;
    return flags;
  }

  void PitchAndWidth(const CSewing& e, int* pitch, int* width) const {
    *pitch = *width = 0;
    if (const CAtrNormal* n = e.AttributeAs<CAtrNormal>()) *pitch = n->pitch;
    if (const CAtrJigzag* z = e.AttributeAs<CAtrJigzag>()) {
      *pitch = z->zigzagPitch;
      *width = z->direction == 0 ? -std::abs(z->width) : std::abs(z->width);
    }
  }

  // The records of an element whose needle points follow its shape; -1 when
  // it is written as a free element instead.
  int Shaped(const CSewing& e, const std::vector<IntPoint>& needles) {
    CShape& shape = *e.sourceShape;
    const std::vector<IntPoint> pts = AbsoluteShapePoints(shape);
    if (pts.size() < 2 || pts.size() > 513) return pts.size() > 513 ? kVecTooManyPoints : -1;
    int pitch, width;
    PitchAndWidth(e, &pitch, &width);
    const int flags = Flags(e);
    // Records: (type, compound position, index of its last shape point,
    // segment kind).
    struct Piece {
      int type, compound, last, segment;
    };
    std::vector<Piece> pieces;
    const int n = static_cast<int>(pts.size());
    switch (shape.kind) {
      case kShapePolyline:
      case kShapePolygon:
        if (!NeedlePointsMatchShape(&shape, const_cast<CSewing*>(&e))) return -1;
        pieces.push_back({3, 0, n - 1, kSegmentPolyline});
        break;
      case kShapeCircle:
        if (needles.front() != pts[0] || needles.back() != pts[0] || n != 3) return -1;
        pieces.push_back({5, 0, n - 1, -1});
        break;
      case kShapeOpenSpline:
      case kShapeClosedSpline:
        if (needles.front() != pts.front() || needles.back() != pts.back()) return -1;
        pieces.push_back({6, 0, n - 1, kSegmentSpline});
        break;
      case kShapeArc:
        if (n % 2 != 1 || !NeedlePointsMatchShape(&shape, const_cast<CSewing*>(&e))) return -1;
        for (int k = 2; k < n; k += 2) pieces.push_back({4, 0, k, kSegmentArc});
        break;
      case kShapeOpenCompound:
      case kShapeClosedCompound: {
        const CMltLine* t = shape.segmentTable;
        if (t == nullptr || t->segmentCounts.empty() ||
            !NeedlePointsMatchShape(&shape, const_cast<CSewing*>(&e)))
          return -1;
        int first = 0;
        const size_t parts = std::min(t->segmentCounts.size(), t->segmentKinds.size());
        for (size_t p = 0; p < parts; ++p) {
          const int count = t->segmentCounts[p] + (p > 0 ? 1 : 0);
          const int last = first + count - 1;
          if (count < 2 || last >= n || count > 513) return count > 513 ? kVecTooManyPoints : -1;
          const int kind = t->segmentKinds[p];
          if (kind == kSegmentArc) {
            if ((count - 1) % 2 != 0) return -1;
            for (int k = first + 2; k <= last; k += 2) pieces.push_back({4, 2, k, kind});
          } else {
            pieces.push_back({kind == kSegmentSpline ? 6 : 3, 2, last, kind});
          }
          first = last;
        }
        pieces.front().compound = 1;
        if (pieces.size() > 1) pieces.back().compound = 3;
        break;
      }
      default:
        return -1;
    }
    // Check every record's points fit before anything is written.
    {
      P at = cur_;
      int from = 0;
      for (const Piece& piece : pieces) {
        std::vector<P> points;
        for (int k = from + 1; k <= piece.last; ++k) points.push_back(Conv(pts[k]));
        for (const P& p : points)
          if (format_ == kVectorVdt && (std::llabs(p.x - at.x) > 32767 || std::llabs(p.y - at.y) > 32767))
            return -1;
        at = points.back();
        from = piece.last;
      }
    }
    const bool byVertices = shape.kind != kShapeCircle && shape.kind != kShapeOpenSpline &&
                            shape.kind != kShapeClosedSpline;
    // The needle index that ends each record.
    std::vector<int> ends;
    if (byVertices) {
      // Each record ends at the needle point flagged as its last vertex;
      // the flagged points match the vertices one for one.
      int needle = 0, from = 0;
      const int count = static_cast<int>(needles.size());
      for (const Piece& piece : pieces) {
        const int own = piece.segment == kSegmentPolyline ? piece.last - from : 1;
        for (int m = 0; m < own; ++m) {
          ++needle;
          while (needle < count && e.pointCodes[needle] != 0) ++needle;
        }
        if (needle >= count) return -1;
        ends.push_back(needle);
        from = piece.last;
      }
      ends.back() = count - 1;
    } else {
      ends.push_back(static_cast<int>(needles.size()) - 1);
    }
    // Write the records with their runs.
    if (const CMachine* chain = ChainAtNeedle(e, 0)) Chain(chain, kCmdSewingSpeed, kCmdFeedSpeed);
    moveAt_ = Conv(needles[0]);
    int from = 0, needle = 1;
    for (size_t r = 0; r < pieces.size(); ++r) {
      const Piece& piece = pieces[r];
      std::vector<P> points;
      for (int k = from + 1; k <= piece.last; ++k) points.push_back(Conv(pts[k]));
      ShapeRecord(piece.type, flags, piece.compound, pitch, width, points);
      for (; needle <= ends[r]; ++needle) {
        const bool vertex = e.pointCodes[needle] == 0 &&
                            (shape.kind == kShapePolyline || shape.kind == kShapePolygon ||
                             (piece.segment == kSegmentPolyline && piece.compound != 0));
        const P to = Conv(needles[needle]);
        if (!Move(P{to.x - moveAt_.x, to.y - moveAt_.y}, true, vertex)) return kVecExtentLimit;
        moveAt_ = to;
        if (const CMachine* chain = ChainAtNeedle(e, needle)) Chain(chain, kCmdFeedSpeed);
      }
      EndRun();
      from = piece.last;
    }
    cur_ = Conv(needles.back());
    return 0;
  }

  int Free(const CSewing& e, const std::vector<IntPoint>& needles) {
    const int type = e.kind == kSewPoint && e.noScaleFlag != 0 ? 7 : 2;
    ShapeRecord(type, 0x11, 0, 0, 0, {Conv(needles.back())});
    if (const CMachine* chain = ChainAtNeedle(e, 0)) Chain(chain, kCmdSewingSpeed, kCmdFeedSpeed);
    moveAt_ = Conv(needles[0]);
    if (needles.size() < 2) return kVecDataFault;
    for (size_t i = 1; i < needles.size(); ++i) {
      const P to = Conv(needles[i]);
      if (!Move(P{to.x - moveAt_.x, to.y - moveAt_.y}, true, false)) return kVecExtentLimit;
      moveAt_ = to;
      if (const CMachine* chain = ChainAtNeedle(e, static_cast<int>(i))) Chain(chain, kCmdFeedSpeed);
    }
    EndRun();
    cur_ = moveAt_;
    return 0;
  }

  CVRD42KDoc& doc_;
  int format_;
  int res_ = 100;
  int modelIndex_ = -1;
  std::string shapes_, needles_;
  std::vector<Record> run_;
  P cur_{0, 0};     // where the last shape record ended
  P moveAt_{0, 0};  // where the last needle move ended
  int lastSpeed_ = -1;
  bool firstRun_ = true;
  bool overflow_ = false;
  int readRes_ = 100;  // 0.001 mm per unit of the model read back
  int lowestPitch_ = 0, highestPitch_ = 0xFFFF * 25;  // the pitches the reader takes
};

}  // namespace

int FindVectorModel(const std::string& part) {
  // Models of the ZW series were written without their dash.
  static const char* kZw[] = {"ZW7316", "ZW7342", "ZW73530C", "ZW7353", "ZW7364"};
  std::string text = part;
  std::string series, model;
  size_t dash = text.find('-');
  if (dash == std::string::npos) {
    for (const char* zw : kZw)
      if (text == zw) {
        text = "ZW-" + text.substr(2);
        dash = 2;
      }
  }
  if (dash != std::string::npos) {
    series = text.substr(0, dash);
    model = text.substr(dash + 1);
  }
  if (series.size() > 10 || model.size() > 20) return -2;
  if (series.empty()) return -1;
  for (int i = 0; i < g_ModelCount; ++i) {
    const MachineModelRecord& m = g_ModelTable[i];
    if (series == m.seriesName && (model == m.modelName || series + "-" + model == m.modelName))
      return i;
  }
  return -1;
}

std::string VectorModelText(int modelIndex) {
  const MachineModelRecord* m = GetModelRecord(modelIndex);
  if (m == nullptr) return "";
  const std::string series(m->seriesName, strnlen(m->seriesName, sizeof m->seriesName));
  std::string model(m->modelName, strnlen(m->modelName, sizeof m->modelName));
  // The table's model names carry their series ("UXM-2516"); the file
  // holds the series once.
  if (model.rfind(series + "-", 0) == 0) model = model.substr(series.size() + 1);
  return series.substr(0, 10) + "-" + model.substr(0, 20);
}

int EncodeVector(CVRD42KDoc& doc, int formatCode, std::string* bytes, int modelIndex) {
  return VectorWriter(doc, formatCode == kVectorVd2 ? kVectorVd2 : kVectorVdt, modelIndex)
      .Run(bytes);
}

int ExportVector(const std::string& path, CVRD42KDoc& doc, int formatCode, int modelIndex) {
  std::string bytes;
  if (const int code = EncodeVector(doc, formatCode, &bytes, modelIndex)) return code;
  int error = 0;
  return WriteWholeFile(path, bytes, &error) ? 0 : FileFailure(doc, path, error, true);
}

}  // namespace sq5
