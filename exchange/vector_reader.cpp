// The vector-file reader: the header and the three small parts checked,
// the machine model looked up, then the shape records and their runs of
// needle records turned into shapes, sewing elements and commands. Every
// position is kept in 0.025 mm while reading and converted to data units
// once at the end, absolute position by absolute position, so that the
// needle points and the shape vertices round the same way.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/message_ids.h"
#include "app/model_table.h"
#include "app/settings.h"
#include "exchange/dat_interpret.h"
#include "exchange/import_model.h"
#include "exchange/vector_format.h"
#include "exchange/vector_io.h"
#include "machinedata/conversion_state.h"
#include "machinedata/file_formats.h"
#include "platform/code_page.h"

namespace sq5 {

namespace {

using vec::P;
using vec::Record;

// The command kind of a code (0: none is made; -1: the code has no kind).
int KindOfCode(const Record& r) {
  // Codes 16 and 22 are known but make nothing, while a code without a case, such as 0 or 1, ends
  // the import in MakeCommand. Code 18 stands for two kinds, told apart by byte 2.
  switch (r[1]) {
    case 2: return kCmdSecondOrigin;
    case 3: return kCmdStop;
    case 4: return kCmdThreadTrim;
    case 5: return kCmdClampReverse;
    case 6: return kCmdPresserHeight;
    case 7: return kCmdExternalOutput;
    case 8: return kCmdExternalInput;
    case 9: return kCmdDelay;
    case 10: return kCmdMark1;
    case 11: return kCmdMark2;
    case 12: return kCmdOneRotation;
    case 13: return kCmdThirdTension;
    case 14: return kCmdColourChange;
    case 15: return kCmdActiveTension;
    case 16: case 22: return 0;
    case 17: return kCmdAreaDivision;
    case 18: return r[2] == 1 ? kCmdKnifeCorner : kCmdKnifeCentre;
    case 19: return kCmdNeedleBarRotation;
    case 20: return kCmdSewingSpeed;
    case 21: return kCmdFeedSpeed;
    case 23: return kCmdOption1;
    case 24: return kCmdOption2;
    case 25: return kCmdEasing;
    case 26: return kCmdPresserIncrement;
    case 27: return kCmdMachineStop;
    case 28: return kCmdPresserLiftFeed;
    case 29: return kCmdThicknessDetection;
    case 30: return kCmdActiveTension2;
    default: return -1;
  }
}

// Byte 0 carries the flags: bit 7 a command, bit 6 the end of a run and, in a move, bit 5 a needle
// drop and bit 4, tested in Run, a shape vertex.
bool IsCommand(const Record& r) { return (r[0] & 0x80) != 0; }
bool IsRunEnd(const Record& r) { return (r[0] & 0x40) != 0; }
bool IsDrop(const Record& r) { return (r[0] & 0x20) != 0; }
P MoveOf(const Record& r) {
  // Undoes MoveRecord: a dx of -3 is stored as -1 in byte 1 and 1 in the two low bits, and -1 x 4
  // + 1 gives -3 again.
  return P{static_cast<int8_t>(r[1]) * 4 + ((r[0] >> 2) & 3), static_cast<int8_t>(r[2]) * 4 + (r[0] & 3)};
}

// Absolute points as relative steps, the first from `from`, with their box.
template <class Steps>
void RelativeWithBox(const std::vector<IntPoint>& points, IntPoint from, Steps* steps,
                     IntPoint* hi, IntPoint* lo) {
  // The list must not be empty, since the box starts at its first point. From (0, 0), the points
  // (10, 10) and (15, 8) give the steps (10, 10) and (5, -2) and the box (10, 8) to (15, 10);
  // `from` does not widen the box.
  steps->clear();
  *hi = *lo = points.front();
  for (size_t i = 0; i < points.size(); ++i) {
    const IntPoint prev = i == 0 ? from : points[i - 1];
    steps->push_back(IntPoint{points[i].x - prev.x, points[i].y - prev.y});
    *hi = IntPoint{std::max(hi->x, points[i].x), std::max(hi->y, points[i].y)};
    *lo = IntPoint{std::min(lo->x, points[i].x), std::min(lo->y, points[i].y)};
  }
}

// One shape record as read. Type 0 opens the list and 1 closes it; 2 and 7 are point sewing, 3 a
// polyline, 4 an arc, 5 a circle and 6 a spline. The low four bits of flags choose the sewing
// kind, and compound is 0 for a single element, 1 to begin a curve, 2 to go on and 3 to end it.
// Pitch and width are raw and are multiplied by 25 where used.
struct ShapeRecord {
  int type = 0, flags = 0, compound = 0, pitch = 0, width = 0;
  std::vector<P> points;  // relative to the record's start
};

// An element while it is read: positions in 0.025 mm, absolute.
struct Building {
  // Both objects are in the document's lists from creation on, so these pointers do not own them
  // and an early error return leaves them with the document.
  CSewing* sewing = nullptr;
  CShape* shape = nullptr;
  // Begins with the position where the element starts; sewing->pointCodes runs parallel to it.
  std::vector<P> needles;
  std::vector<P> shapePoints;
  // Parallel lists, filled for compound curves only; the first count includes the start point.
  std::vector<int> segmentKinds, segmentCounts;
  int lastRecordType = 0;
  bool compoundOpen = false;
  bool mismatch = false;
  bool edited = false;
  bool anyDrop = false;
  int pitch = 0;
  size_t vertexCursor = 0;  // next shape point a vertex must reach
};

// Reads one file in a single pass and serves for one call of Run. Shape records and needle records
// lie in two parts of the file, read in step through shapeAt_ and needleAt_: each element record
// takes the next run. Elements gather in built_ in file units, and Finish turns them into document
// data.
class VectorReader {
 public:
  VectorReader(const std::string& bytes, int format, CVRD42KDoc& doc, VectorImportInfo* info)
      : in_(bytes), format_(format), doc_(doc), info_(*info) {}

  // The order matters: ModelPart needs the tension, height and origin that Header read, and sets
  // the resolution and pitch limits used for the elements. The first nonzero code ends the import
  // and leaves in the document whatever was read by then.
  int Run() {
    NewDocumentForImport(doc_);
    info_ = VectorImportInfo{};
    if (const int code = Header()) return code;
    if (const int code = NamePart()) return code;
    if (const int code = ModelPart()) return code;
    if (const int code = FoldingPart()) return code;
    if (const int code = Elements()) return code;
    return Finish();
  }

 private:
  // The first level stays. After a 2 from Header, Warn(3) is skipped, and Warn(1) gets past the
  // test but the maximum keeps the 2.
  void Warn(int level) {
    if (info_.warningLevel == 0 || level == 1) info_.warningLevel = std::max(info_.warningLevel, level);
  }

  int Header() {
    if (!in_.Has(0, 48)) return kVecHeaderRead;
    const std::string magic = in_.bytes().substr(0, 4);
    const bool vdt = format_ == kVectorVdt;
    if (magic != (vdt ? "KVEC" : "VEC2") || in_.U8(4) != 1) return vdt ? kVecNotVector : kVecNotVector2;
    const int version = in_.U8(5);
    if (vdt) {
      // An unknown version is read as level 4 with a notice: 7 gives level 4 and warning level 2.
      level_ = version >= 1 && version <= 4 ? version : 4;
      if (level_ != version) info_.warningLevel = 2;
    } else {
      level_ = 4;
      if (version != 1) info_.warningLevel = 2;
    }
    if (info_.warningLevel == 2) info_.messages.push_back(kVecVersion);
    const int tension2 = static_cast<int8_t>(in_.U8(47));
    if (in_.U8(6) > 200 || in_.U8(7) > 200 || tension2 < -100 || tension2 > 100) return kVecDataFault;
    info_.versionLevel = level_;
    info_.activeTension = in_.U8(6);
    info_.activeTension2 = tension2;
    info_.presserHeight = version == 1 ? 0 : in_.U8(46);
    doc_.header.clampReverse = in_.U8(45);
    origin_ = P{in_.I32(20), in_.I32(24)};
    // Only stored here. These offsets come straight from the file, so each part checks its range
    // before it reads.
    nameAt_ = in_.U16(8);
    modelAt_ = in_.U16(10);
    foldingAt_ = in_.U16(12);
    shapeAt_ = in_.U16(14);
    needleAt_ = in_.U32(16);
    return 0;
  }

  // The text up to the first zero byte within `limit` bytes at `at`; false
  // when there is none.
  bool TextAt(size_t at, size_t limit, std::string* text) const {
    // The limit includes the zero byte, so the text has at most limit - 1 bytes. This test also
    // keeps substr from throwing on an offset beyond the end.
    if (at >= in_.size()) return false;
    const size_t n = std::min(limit, in_.size() - at);
    const std::string field = in_.bytes().substr(at, n);
    const size_t zero = field.find('\0');
    if (zero == std::string::npos) return false;
    *text = field.substr(0, zero);
    return true;
  }

  int NamePart() {
    std::string text;
    if (!TextAt(nameAt_, 256, &text)) {
      // Without a zero byte, a full 256-byte field is faulty data, and a field cut short by the
      // end of the file is an I/O error.
      return in_.Has(nameAt_, 256) ? kVecDataFault : kVecSystemIo;
    }
    // In a text of the full length, the last byte may be the first half of a two-byte character;
    // it is cut off so that no half character remains.
    if (text.size() == 255 && IsCp932LeadByte(static_cast<unsigned char>(text[254]))) text.resize(254);
    PatternHeader& h = doc_.header;
    std::snprintf(h.comment, sizeof h.comment, "%s", text.c_str());
    h.createdDate[0] = h.createdBy[0] = h.updatedDate[0] = h.updatedBy[0] = 0;
    return 0;
  }

  int ModelPart() {
    std::string text;
    if (!TextAt(modelAt_, 64, &text) || text.size() >= 64) return kVecModelRead;
    const int index = FindVectorModel(text);
    if (index == -2) return kVecDataFault;
    if (index < 0) return kVecModelUnknown;
    PatternHeader& h = doc_.header;
    // Comes first because the lines below read the model's resolution and pitch limits from the
    // header. Data needs res_, so the origin is converted last.
    ApplyModelToHeader(index, h);
    res_ = h.resolution;
    minPitch_ = h.minSewPitch;
    maxPitch_ = h.maxSewPitch;
    h.activeTensionBase = info_.activeTension;
    h.presserHeightBase = info_.presserHeight;
    h.patternOrigin = Data(origin_);
    return 0;
  }

  // The eight-byte head must be there, but the 256 bytes after it are read only if the length at
  // offset 2 says 256; otherwise the block stays all zero. The result waits in folding_, so a
  // failed import does not replace g_LoadedFoldingBlock.
  int FoldingPart() {
    if (!in_.Has(foldingAt_, 8)) return kVecFoldingRead;
    folding_ = FoldingBlock{};
    if (in_.U16(foldingAt_ + 2) == 256) {
      if (!in_.Has(foldingAt_ + 8, 256)) return kVecFoldingRead;
      for (size_t i = 0; i < 8; ++i) folding_.head[i] = in_.U8(foldingAt_ + i);
      for (size_t i = 0; i < 256; ++i) folding_.bytes[i] = in_.U8(foldingAt_ + 8 + i);
    }
    return 0;
  }

  IntPoint Data(P p) const {
    // Clamped before narrowing, so that a far position does not wrap around. At a resolution of
    // 100, 10 file units are 10 x 25 / 100 = 2.5 and become 2.
    return IntPoint{static_cast<int32_t>(std::clamp<int64_t>(FromVectorUnits(p.x, res_), INT32_MIN, INT32_MAX)),
                    static_cast<int32_t>(std::clamp<int64_t>(FromVectorUnits(p.y, res_), INT32_MIN, INT32_MAX))};
  }

  // --- records -------------------------------------------------------------------

  int NextShape(ShapeRecord* r) {
    // A record is a 14-byte head and n points of 4 bytes in a VDT or 8 in a VD2 file: ten VDT
    // points make 54 bytes. shapeAt_ moves on only when the checks have passed.
    if (!in_.Has(shapeAt_, 14)) return kVecRecordRead;
    const size_t at = shapeAt_;
    if (in_.U8(at) != 'S' || in_.U8(at + 1) != 'T') return kVecShapePart;
    r->type = in_.U8(at + 2);
    r->flags = in_.U8(at + 3);
    r->compound = in_.U8(at + 5);
    r->pitch = in_.U16(at + 6);
    r->width = static_cast<int16_t>(in_.U16(at + 8));
    const int n = in_.U16(at + 10);
    const size_t width = format_ == kVectorVdt ? 4 : 8;
    if (!in_.Has(at + 14, n * width)) return kVecRecordRead;
    if ((r->flags & 0x0F) < 1 || (r->flags & 0x0F) > 4 || (r->flags & 0xC0) != 0) return kVecNeedleAttribute;
    if (r->compound > 3) return kVecGroupFlag;
    if (n > 512) return kVecTooManyPoints;
    if ((r->type == 4 || r->type == 5) && n != 2) return kVecShapePoints;
    if (r->type >= 8) Warn(1);
    // Tolerated with a warning: Element ignores the position for types 2 and 7, and Elements skips
    // such a circle.
    if (r->compound != 0 && (r->type <= 2 || r->type == 5 || r->type == 7)) Warn(1);
    r->points.clear();
    for (int i = 0; i < n; ++i) {
      const size_t p = at + 14 + i * width;
      if (format_ == kVectorVdt)
        r->points.push_back(P{static_cast<int16_t>(in_.U16(p)), static_cast<int16_t>(in_.U16(p + 2))});
      else
        r->points.push_back(P{in_.I32(p), in_.I32(p + 4)});
    }
    shapeAt_ = at + 14 + n * width;
    return 0;
  }

  // One run of needle records, up to the first with bit 6.
  int NextRun(std::vector<Record>* run) {
    run->clear();
    for (;;) {
      // Also what ends the loop in a file without an end flag.
      if (!in_.Has(needleAt_, 3)) return kVecRecordRead;
      const Record r{in_.U8(needleAt_), in_.U8(needleAt_ + 1), in_.U8(needleAt_ + 2)};
      needleAt_ += 3;
      run->push_back(r);
      if (IsRunEnd(r)) return 0;
    }
  }

  int CodeLimit() const { return level_ == 1 ? 25 : level_ <= 3 ? 27 : 30; }

  // --- elements ------------------------------------------------------------------

  int Elements() {
    ShapeRecord r;
    if (const int code = NextShape(&r)) return code;
    if (r.type != 0) return kVecElementKind;
    // The opening shape record has its own run, a lone command record with the end flag set.
    if (!in_.Has(needleAt_, 3) || in_.U8(needleAt_) != 0xC0 || in_.U8(needleAt_ + 1) != 0 ||
        in_.U8(needleAt_ + 2) != 0)
      return kVecNeedlePart;
    needleAt_ += 3;
    if (const int code = PatternChain()) return code;
    int demote = 0;  // compound positions of the record after a skipped one
    for (;;) {
      if (const int code = NextShape(&r)) return code;
      if (r.type == 1) break;
      if (r.type == 0) return kVecElementKind;
      if (demote) {
        // A curve that lost a segment goes on as a new one: right after the gap a 2 becomes a
        // beginning, which a later 3 still ends, and a 3 becomes a single element.
        if (r.compound == 2) r.compound = 1;
        else if (r.compound == 3) r.compound = 0;
        demote = 0;
      }
      std::vector<Record> run;
      if (const int code = NextRun(&run)) return code;
      int firstMove = -1;
      for (size_t i = 0; i < run.size(); ++i) {
        if (!IsCommand(run[i])) {
          firstMove = static_cast<int>(i);
          break;
        }
        if (IsRunEnd(run[i])) return kVecNeedlePart;
      }
      if (firstMove < 0) return kVecNeedlePart;
      const bool drop = IsDrop(run[firstMove]);
      // In 0.001 mm, like the limits it is compared with: a raw 120 is 3000, or 3 mm. Types 2 and
      // 7 are not held to the limits.
      const int pitch = r.pitch * 25;
      const bool pitchOut = r.type != 2 && r.type != 7 && (pitch < minPitch_ || pitch > maxPitch_);
      // An element that cannot be built is dropped with a warning rather than ending the import.
      // Skip still follows its moves, so that later elements keep their place.
      if (r.type > 7 || pitchOut || (r.type == 5 && r.compound != 0)) {
        (void)drop;
        Warn(1);
        Skip(run);
        demote = r.compound != 0;
        continue;
      }
      if (r.type >= 3 && r.points.empty()) return kVecShapePart;
      if (const int code = Element(r, run)) return code;
    }
    return CloseCompound();
  }

  // The commands before the first element's first speed record or move
  // are the pattern's own chain.
  int PatternChain() {
    CMachine* prev = nullptr;
    while (in_.Has(needleAt_, 3)) {
      const Record r{in_.U8(needleAt_), in_.U8(needleAt_ + 1), in_.U8(needleAt_ + 2)};
      // These records belong to the first element's run, so needleAt_ stays on them for NextRun.
      if (!IsCommand(r) || IsRunEnd(r) || r[1] == 20 || r[1] == 21) break;
      // A lone end record follows when the pattern has no element.
      needleAt_ += 3;
      CMachine* c = nullptr;
      if (const int code = MakeCommand(r, &c)) return code;
      if (c == nullptr) continue;
      if (prev == nullptr) doc_.header.docCommandHead = c;
      else {
        prev->next = c;
        c->prev = prev;
      }
      // The marks stand in a row at y = -40 with x = 40, 55, 70 and so on.
      c->anchorPoint = c->markPoint = IntPoint{40 + (prev != nullptr ? prev->markPoint.x - 40 + 15 : 0), -40};
      c->maxPoint = IntPoint{c->markPoint.x + 7, c->markPoint.y + 7};
      c->minPoint = IntPoint{c->markPoint.x - 7, c->markPoint.y - 7};
      prev = c;
    }
    return 0;
  }

  // A command of a record, or none (c stays null). 0 or a message number.
  int MakeCommand(const Record& r, CMachine** out) {
    *out = nullptr;
    const int code = r[1];
    // A code above the level's limit is ignored, with a warning only if it is above 30, which no
    // level knows. At level 1 a code 27 vanishes silently, and so does 19, tested below.
    if (code > CodeLimit()) {
      if (code > 30) Warn(1);
      return 0;
    }
    const int kind = KindOfCode(r);
    if (kind < 0) return kVecCommandKind;
    if (kind == 0 || (code == 19 && level_ < 2)) return 0;
    // A second origin counts only before any other command and any move. Ignored records do not
    // clear firstCommand_, whereas a command made here and a move in Run do.
    if (kind == kCmdSecondOrigin && !firstCommand_) {
      Warn(1);
      return 0;
    }
    firstCommand_ = false;
    CMachine* c = NewMachine();
    if (c == nullptr) return kMdMemory;
    c->flag = 1;
    c->kind = static_cast<uint8_t>(kind);
    vec::CommandFromRecord(r, c);
    doc_.commandList.AddTail(c);
    *out = c;
    return 0;
  }

  // Moves pos_ by the sum of the run's moves and makes no element; the run's commands are lost,
  // and its speed records do not change sewSpeed_ or feedCode_. If a feed came just before, it is
  // lengthened to the new position. Otherwise the gap becomes the first step of the next element
  // in Finish.
  void Skip(const std::vector<Record>& run) {
    P sum{0, 0};
    for (const Record& r : run)
      if (!IsCommand(r)) {
        const P m = MoveOf(r);
        sum.x += m.x;
        sum.y += m.y;
      }
    pos_ = P{pos_.x + sum.x, pos_.y + sum.y};
    if (!built_.empty() && built_.back().sewing->kind == kSewFeed) {
      Building& feed = built_.back();
      feed.needles.push_back(pos_);
      feed.sewing->pointCodes.push_back(0);
      feed.shapePoints.push_back(pos_);
    }
  }

  int CloseCompound() {
    if (!built_.empty()) built_.back().compoundOpen = false;
    return 0;
  }

  // Either adds a segment to the open curve at the end of built_ or begins a new element, then
  // lets Run read the needle records into it. Types 2 and 7 get no shape. The others get a shape
  // and a sewing that point at each other, and a nonzero compound position makes the new shape a
  // compound curve whatever the segment's type.
  int Element(const ShapeRecord& r, const std::vector<Record>& run) {
    const bool free = r.type == 2 || r.type == 7;
    bool continuing = false;
    if (!free && (r.compound == 2 || r.compound == 3) && !built_.empty() && built_.back().compoundOpen &&
        built_.back().shape != nullptr)
      continuing = true;
    else if (!free && (r.compound == 2 || r.compound == 3))
      Warn(1);  // a continuation without its first segment starts a curve
    if (!continuing) CloseCompound();
    if (!continuing) {
      Building b;
      b.sewing = NewSewing();
      if (b.sewing == nullptr) return kMdMemory;
      b.sewing->flag = 1;
      doc_.sewingList.AddTail(b.sewing);
      b.needles.push_back(pos_);
      b.pitch = r.pitch * 25;
      b.edited = (r.flags & 0x10) != 0;
      if (!free) {
        b.shape = NewShape();
        if (b.shape == nullptr) return kMdMemory;
        b.shape->flag = 1;
        doc_.shapeList.AddTail(b.shape);
        b.shape->sewingCount = 1;
        b.shape->sewings.push_back(b.sewing);
        b.sewing->sourceShape = b.shape;
        b.shapePoints.push_back(pos_);
        if (r.compound == 0) {
          b.shape->kind = r.type == 3 ? kShapePolyline
                          : r.type == 4 ? kShapeArc
                          : r.type == 5 ? kShapeCircle
                                        : kShapeOpenSpline;
        } else {
          b.shape->kind = kShapeOpenCompound;
          b.compoundOpen = true;
        }
      }
      b.sewing->kind = free ? kSewPoint : (r.flags & 0x0F) == 1 ? kSewNormal
                                        : (r.flags & 0x0F) == 2 ? kSewZigzag
                                                                : kSewStaggered;
      if (free) {
        CAtrPntSew* a = NewAtrPntSew();
        if (a == nullptr) return kMdMemory;
        b.sewing->attribute = a;
        b.sewing->noScaleFlag = r.type == 7 ? 1 : 0;
      } else if (b.sewing->kind == kSewNormal) {
        CAtrNormal* a = NewAtrNormal();
        if (a == nullptr) return kMdMemory;
        a->pitch = b.pitch;
        a->thirdValue = 1;
        b.sewing->attribute = a;
      } else {
        CAtrJigzag* a = NewAtrJigzag();
        if (a == nullptr) return kMdMemory;
        a->zigzagPitch = b.pitch;
        // The sign is kept apart from the size: a raw width of -40 becomes width 1000 with
        // direction 0.
        a->width = std::abs(r.width) * 25;
        a->direction = r.width >= 0 ? 1 : 0;
        a->staggerKind = (r.flags & 0x0F) == 3 ? 1 : (r.flags & 0x0F) == 4 ? 2 : 0;
        a->baseLine = level_ >= 3 && (r.flags & 0x20) != 0 ? 1 : 0;
        b.sewing->attribute = a;
      }
      b.sewing->editState = !free && b.edited ? 1 : 0;
      built_.push_back(std::move(b));
    }
    // Taken after push_back, which may move the vector's entries and leave an older reference
    // dangling.
    Building& b = built_.back();
    b.lastRecordType = r.type;
    if (!free) {
      // The record's points, relative to where it starts.
      const P start = pos_;
      const int segment = r.type == 4 ? kSegmentArc : r.type == 6 ? kSegmentSpline : kSegmentPolyline;
      if (b.shape->kind == kShapeOpenCompound) {
        // Arcs in a row share one table entry. A polyline record of three points and two arcs get
        // the counts 4 and 4: the first includes the start point, the second is 2 + 2, and
        // together they equal the eight shape points.
        const bool extendArc = continuing && segment == kSegmentArc && !b.segmentKinds.empty() &&
                               b.segmentKinds.back() == kSegmentArc;
        if (extendArc) b.segmentCounts.back() += static_cast<int>(r.points.size());
        else {
          b.segmentKinds.push_back(segment);
          b.segmentCounts.push_back(static_cast<int>(r.points.size()) + (b.segmentKinds.size() == 1 ? 1 : 0));
        }
      }
      // The index of this record's first new point; the start, already in the list, is not
      // awaited.
      b.vertexCursor = b.shapePoints.size();
      for (const P& p : r.points) b.shapePoints.push_back(P{start.x + p.x, start.y + p.y});
      // Arcs and splines are reached at their ends only.
      if (r.type != 3) b.vertexCursor = b.shapePoints.size() - 1;
      if (r.compound == 3) b.compoundOpen = false;
    }
    return Run(b, r, run, free);
  }

  // The vertex a needle point flagged as a vertex must reach next, or null.
  const P* NextVertex(const Building& b) const {
    return b.shape != nullptr && b.vertexCursor < b.shapePoints.size() ? &b.shapePoints[b.vertexCursor]
                                                                     : nullptr;
  }

  // Turns one run into needle points, codes and commands for b. A drop becomes a needle point; a
  // feed move becomes one only where it lands on the next shape point or at the end of the run,
  // and is otherwise added to the move after it. Code 0 marks a vertex and 1 a point between
  // vertices. At the end the element gets its sewing speed or, if no needle dropped, is changed
  // into a feed without a shape.
  int Run(Building& b, const ShapeRecord& r, const std::vector<Record>& run, bool free) {
    CSewing& s = *b.sewing;
    const bool polylineLike = b.shape != nullptr &&
                              (b.shape->kind == kShapePolyline ||
                               (b.shape->kind == kShapeOpenCompound && r.type == 3));
    const bool checkVertices = !b.edited && !free && polylineLike;
    // The speeds in force before the first change inside this run that became a command; -1 means
    // there was none.
    int speedBefore = -1, feedBefore = -1;
    bool metSew = false, metFeed = false;
    bool afterMove = false, pendingFeed = false, lostFeedVertex = false;
    bool prevWasCommand = false;
    P feedSum{0, 0};
    CMachine* prev = nullptr;
    const bool wasFeedOnly = !b.anyDrop;
    // Points of this record a feed move may reach, in order.
    size_t feedTarget = b.vertexCursor;
    auto addPoint = [&](P p, int code) {
      b.needles.push_back(p);
      s.pointCodes.push_back(code);
      pos_ = p;
    };
    if (s.pointCodes.empty()) s.pointCodes.push_back(0);
    for (size_t i = 0; i < run.size(); ++i) {
      const Record& rec = run[i];
      if (IsCommand(rec)) {
        const int code = rec[1];
        if (code == 20 || code == 21) {
          const int value = code == 20 ? rec[2] * 100 : rec[2];
          // Level 1 takes the value for what follows and makes no command.
          if (level_ == 1) {
            (code == 20 ? sewSpeed_ : feedCode_) = value;
            prevWasCommand = false;
            continue;
          }
          if (code == 20) metSew = true;
          else metFeed = true;
          // A speed command only between moves of its own kind.
          bool make = afterMove && i + 1 < run.size();
          size_t k = i + 1;
          // Of several speed records with only commands between them, just the last can become a
          // command, and only if the next move is of its kind: a drop for code 20, a feed for 21.
          for (; make && k < run.size() && IsCommand(run[k]); ++k)
            if (run[k][1] == 20 || run[k][1] == 21) make = false;
          if (make && (k >= run.size() || IsDrop(run[k]) != (code == 20))) make = false;
          if (make) {
            // The element keeps the speed it starts with: if 2000 holds and a record in mid-run
            // sets 1200, the attribute gets 2000 and the command carries 1200, which then holds
            // for what follows.
            if (code == 20 && speedBefore < 0) speedBefore = sewSpeed_;
            if (code == 21 && feedBefore < 0) feedBefore = feedCode_;
          }
          (code == 20 ? sewSpeed_ : feedCode_) = value;
          if (!make) {
            prevWasCommand = false;
            continue;
          }
        }
        // After a feed move that met no shape point there is no needle point for a command to
        // stand on, so it is dropped. A speed value has already been taken over above.
        if (lostFeedVertex) continue;
        CMachine* c = nullptr;
        if (const int code2 = MakeCommand(rec, &c)) return code2;
        if (c == nullptr) continue;
        const int index = static_cast<int>(s.pointCodes.size()) - 1;
        c->owner = &s;
        c->needleIndex = index;
        // Commands in a row at one point form one chain; the lists hold only its head and, at the
        // same place, its needle index.
        if (prevWasCommand && prev != nullptr) {
          prev->next = c;
          c->prev = prev;
        } else {
          s.chainHeads.push_back(c);
          s.chainNeedleIndexes.push_back(index);
          ++s.commandPointCount;
        }
        prev = c;
        prevWasCommand = true;
        continue;
      }
      prevWasCommand = false;
      afterMove = true;
      firstCommand_ = false;
      const P m = MoveOf(rec);
      if (IsDrop(rec)) {
        // Collects the feed moves passed over: from (0, 0), feeds of 100 and 50 in x and a drop of
        // 10 give one point at (160, 0).
        const P p{pos_.x + feedSum.x + m.x, pos_.y + feedSum.y + m.y};
        feedSum = P{0, 0};
        pendingFeed = false;
        lostFeedVertex = false;
        b.anyDrop = true;
        if (rec[0] & 0x10) {
          const P* vertex = NextVertex(b);
          if (b.shape != nullptr && vertex == nullptr && polylineLike) return kVecDataFault;
          // Only noted here; Finish turns the element into point sewing. Edited elements skip this
          // comparison.
          if (checkVertices && vertex != nullptr && !(*vertex == p)) b.mismatch = true;
          if (vertex != nullptr) ++b.vertexCursor;
          addPoint(p, 0);
        } else {
          addPoint(p, free ? 0 : 1);
        }
      } else {
        feedSum = P{feedSum.x + m.x, feedSum.y + m.y};
        pendingFeed = true;
        const P at{pos_.x + feedSum.x, pos_.y + feedSum.y};
        if (b.shape == nullptr || b.shapePoints.size() < 2) {
          if (b.shape != nullptr) return kVecDataFault;
        }
        // For a polyline feedTarget visits the points in order; for the other types it starts at
        // the record's last point.
        if (feedTarget < b.shapePoints.size() && b.shapePoints[feedTarget] == at) {
          addPoint(at, 0);
          feedSum = P{0, 0};
          pendingFeed = false;
          lostFeedVertex = false;
          ++feedTarget;
        } else {
          lostFeedVertex = true;
        }
      }
    }
    // A feed left over at the end still becomes a point, or pos_ would fall short and shift the
    // elements after it.
    if (pendingFeed) addPoint(P{pos_.x + feedSum.x, pos_.y + feedSum.y}, 0);
    b.vertexCursor = std::max(b.vertexCursor, feedTarget);
    // The run's first and (but for polylines) last codes are vertices.
    if (!s.pointCodes.empty()) {
      s.pointCodes.front() = 0;
      if (!polylineLike) s.pointCodes.back() = 0;
    }
    if (b.anyDrop) {
      const int speed = speedBefore >= 0 ? speedBefore : sewSpeed_;
      if (auto* a = s.AttributeAs<CAtrNormal>()) a->speed = speed;
      if (auto* a = s.AttributeAs<CAtrJigzag>()) a->speed = speed;
      if (auto* a = s.AttributeAs<CAtrPntSew>()) a->speed = speed;
      if (metFeed) Warn(3);
    } else if (wasFeedOnly) {
      // No needle drop: a feed.
      delete s.attribute;
      CAtrGap* gap = NewAtrGap();
      if (gap == nullptr) return kMdMemory;
      gap->pitch = b.pitch;
      gap->speed = feedBefore >= 0 ? feedBefore : feedCode_;
      s.attribute = gap;
      s.kind = kSewFeed;
      if (metSew) Warn(4);
      if (b.needles.size() == 1) {
        b.needles.push_back(b.needles[0]);
        s.pointCodes.push_back(0);
      }
      // A feed stands on no shape.
      if (b.shape != nullptr) {
        // Taken out of the list before the delete, so that the document keeps no pointer to it.
        POSITION at = doc_.shapeList.Find(b.shape);
        if (at != nullptr) doc_.shapeList.RemoveAt(at);
        delete b.shape;
        b.shape = nullptr;
        s.sourceShape = nullptr;
        // The curve it began is gone: its next segment starts a new one.
        b.compoundOpen = false;
      }
    }
    return 0;
  }

  // --- the end of the import -----------------------------------------------------

  int Finish() {
    // Where the previous element ended, in data units; each element's steps begin from here. If
    // one ends at (100, 0) and a skipped run moved on to (130, 0), the next one's first step is
    // (30, 0).
    IntPoint end{0, 0};
    IntPoint hi{INT32_MIN, INT32_MIN}, lo{INT32_MAX, INT32_MAX};
    auto widen = [&](IntPoint p) {
      hi = IntPoint{std::max(hi.x, p.x), std::max(hi.y, p.y)};
      lo = IntPoint{std::min(lo.x, p.x), std::min(lo.y, p.y)};
    };
    int stitches = 0;
    for (Building& b : built_) {
      CSewing& s = *b.sewing;
      if (b.needles.size() < 2 || s.pointCodes.size() != b.needles.size()) return kVecShapePart;
      if (b.shape != nullptr && b.shapePoints.size() < 2) return kVecShapePart;
      // Needle points that disagree with the shape: point sewing, no shape.
      const bool shaped = s.kind == kSewNormal || s.kind == kSewZigzag || s.kind == kSewStaggered;
      // The last needle must stand on the last shape point, for edited elements as well; circles
      // are exempt. On a mismatch the shape stays in the document without its sewing, and the
      // sewing goes on as point sewing with each point a vertex.
      if (shaped && b.shape != nullptr && b.shape->kind != kShapeCircle &&
          (b.mismatch || !(b.shapePoints.back() == b.needles.back()))) {
        info_.mismatch = true;
        delete s.attribute;
        CAtrPntSew* a = NewAtrPntSew();
        if (a == nullptr) return kMdMemory;
        s.attribute = a;
        s.kind = kSewPoint;
        s.sourceShape = nullptr;
        b.shape->sewings.clear();
        b.shape->sewingCount = 0;
        std::fill(s.pointCodes.begin(), s.pointCodes.end(), 0);
      }
    }
    // Must run before the loop below: joining relies on the codes still being 0 or 1 and on
    // positions in file units.
    if (g_VdtJoinElements) JoinElements();
    for (Building& b : built_) {
      CSewing& s = *b.sewing;
      // Codes: 0 counts a vertex, any other code becomes the count so far.
      int vertices = 0;
      // A nonzero code becomes the number of vertices before it, which tells the stretch the point
      // lies on: 0, 1, 1, 0, 1, 0 turns into 0, 1, 1, 0, 2, 0.
      for (int32_t& code : s.pointCodes) {
        if (code == 0) ++vertices;
        else code = vertices;
      }
      std::vector<IntPoint> needles;
      // Converting positions, not moves, keeps the rounding from adding up. At a resolution of
      // 100, three moves of 3 units end at 9 x 25 / 100 = 2, while each move alone would become 0.
      for (const P& p : b.needles) needles.push_back(Data(p));
      s.needleCount = static_cast<int32_t>(needles.size());
      s.displayPoints = needles;
      IntPoint shi, slo;
      RelativeWithBox(needles, end, &s.steps, &shi, &slo);
      s.startPoint = needles.front();
      s.endPoint = needles.back();
      s.maxPoint = shi;
      s.minPoint = slo;
      widen(shi);
      widen(slo);
      end = needles.back();
      if (s.kind != kSewFeed) stitches += s.needleCount;
      PlaceMarks(s, needles);
      if (b.shape != nullptr) BuildShape(b);
    }
    for (CShape* shape : doc_.shapeList) {
      widen(shape->maxPoint);
      widen(shape->minPoint);
    }
    if (built_.empty()) return kVecNoSewing;
    built_.clear();  // the elements belong to the document from here on
    // Back-tacks that follow a feed start where the feed ends, and feeds
    // that carry nothing (two points, no pitch, no speed) go into the move
    // of the element after them.
    SnapEndsToReverseSewing(doc_);
    MergeEmptyFeeds(doc_, &stitches);
    // The last check that can refuse the file; the header totals and g_LoadedFoldingBlock are
    // written only after it.
    for (int32_t v : {hi.x, hi.y, lo.x, lo.y})
      if (v > kVecLargestExtent || v < -kVecLargestExtent) return kVecExtentLimit;
    PatternHeader& h = doc_.header;
    h.dataMaxPoint = hi;
    h.dataMinPoint = lo;
    h.totalStitchCount = stitches;
    g_LoadedFoldingBlock = folding_;
    // Level 2 is missing here because Header has already queued its message.
    if (info_.warningLevel == 1) info_.messages.push_back(kVecDataFault);
    if (info_.warningLevel == 3) info_.confirmations.push_back(kConfirmFeedSpeedInSewing);
    if (info_.warningLevel == 4) info_.confirmations.push_back(kConfirmSewingSpeedInFeed);
    if (info_.mismatch) info_.messages.push_back(kVecMismatch);
    return 0;
  }

  static bool SameAttributes(const CSewing& a, const CSewing& b) {
    if (a.kind != b.kind || a.noScaleFlag != b.noScaleFlag || a.editState != b.editState) return false;
    if (auto *x = a.AttributeAs<CAtrGap>(), *y = b.AttributeAs<CAtrGap>(); x && y)
      return x->pitch == y->pitch && x->speed == y->speed;
    if (auto *x = a.AttributeAs<CAtrNormal>(), *y = b.AttributeAs<CAtrNormal>(); x && y)
      return x->pitch == y->pitch && x->speed == y->speed && x->thirdValue == y->thirdValue;
    if (auto *x = a.AttributeAs<CAtrPntSew>(), *y = b.AttributeAs<CAtrPntSew>(); x && y)
      return x->speed == y->speed && x->doubleBackTack == y->doubleBackTack &&
             x->backTackCount == y->backTackCount;
    if (auto *x = a.AttributeAs<CAtrJigzag>(), *y = b.AttributeAs<CAtrJigzag>(); x && y)
      return x->normalPitch == y->normalPitch && x->zigzagPitch == y->zigzagPitch &&
             x->width == y->width && x->speed == y->speed && x->direction == y->direction &&
             x->staggerKind == y->staggerKind && x->baseLine == y->baseLine;
    return false;
  }

  // The join of the setting "join elements when reading vector files": an
  // element that goes on where the previous one ended, with equal kind and
  // attributes, becomes part of it (both without a shape, or both on a
  // polyline, or both on arcs), within 512 shape points and 8192 needle
  // points.
  void JoinElements() {
    for (size_t i = 1; i < built_.size();) {
      Building& prev = built_[i - 1];
      Building& cur = built_[i];
      // An element that Finish turned into point sewing may still have its shape here, but with an
      // empty sewings list, and that keeps it from being joined.
      const bool shapes =
          (prev.shape == nullptr && cur.shape == nullptr) ||
          (prev.shape != nullptr && cur.shape != nullptr && prev.shape->kind == cur.shape->kind &&
           (prev.shape->kind == kShapePolyline || prev.shape->kind == kShapeArc) &&
           !prev.shape->sewings.empty() && !cur.shape->sewings.empty());
      // The shared point counts once: shapes of 300 and 214 points make 513, the 512 of a record
      // plus the start.
      const bool fits = prev.shapePoints.size() + cur.shapePoints.size() - 1 <= 513 &&
                        prev.needles.size() + cur.needles.size() - 1 <= 8192;
      if (!(prev.needles.back() == cur.needles.front()) || !shapes || !fits ||
          !SameAttributes(*prev.sewing, *cur.sewing)) {
        // i moves on only when nothing was joined, so a grown element is compared with the next
        // one as well.
        ++i;
        continue;
      }
      CSewing& to = *prev.sewing;
      CSewing& from = *cur.sewing;
      // Point 0 of cur is the last point of prev. If prev has 10 points, shift is 9, and a command
      // at point 3 moves to 12.
      const int shift = static_cast<int>(prev.needles.size()) - 1;
      prev.needles.insert(prev.needles.end(), cur.needles.begin() + 1, cur.needles.end());
      to.pointCodes.insert(to.pointCodes.end(), from.pointCodes.begin() + 1, from.pointCodes.end());
      for (size_t k = 0; k < from.chainHeads.size(); ++k) {
        const int index = from.chainNeedleIndexes[k] + shift;
        for (CMachine* c = from.chainHeads[k]; c != nullptr; c = c->next) {
          c->owner = &to;
          c->needleIndex = index;
        }
        CMachine* tail = nullptr;
        // A chain may already stand at the shared point; the moved one is then hung on its end,
        // which keeps the file's order.
        for (size_t m = 0; m < to.chainHeads.size(); ++m)
          if (to.chainNeedleIndexes[m] == index) tail = to.chainHeads[m];
        if (tail != nullptr) {
          while (tail->next != nullptr) tail = tail->next;
          tail->next = from.chainHeads[k];
          from.chainHeads[k]->prev = tail;
        } else {
          to.chainHeads.push_back(from.chainHeads[k]);
          to.chainNeedleIndexes.push_back(index);
          ++to.commandPointCount;
        }
      }
      if (cur.shape != nullptr) {
        prev.shapePoints.insert(prev.shapePoints.end(), cur.shapePoints.begin() + 1, cur.shapePoints.end());
        if (POSITION at = doc_.shapeList.Find(cur.shape)) doc_.shapeList.RemoveAt(at);
        delete cur.shape->segmentTable;
        delete cur.shape;
      }
      if (POSITION at = doc_.sewingList.Find(cur.sewing)) doc_.sewingList.RemoveAt(at);
      delete from.attribute;
      delete cur.sewing;
      // Moves the later elements down one place, so cur no longer names the joined element.
      built_.erase(built_.begin() + static_cast<ptrdiff_t>(i));
    }
  }

  // Puts the first mark of a chain at its needle point and each next one 15 further in x: at (200,
  // 50) they stand at x = 200, 215 and 230. The boxes reach 7 to each side, so neighbours do not
  // overlap. The list of needles must not be empty.
  void PlaceMarks(CSewing& s, const std::vector<IntPoint>& needles) {
    for (size_t k = 0; k < s.chainHeads.size(); ++k) {
      const int index = s.chainNeedleIndexes[k];
      const IntPoint at = needles[static_cast<size_t>(std::clamp<int>(index, 0, static_cast<int>(needles.size()) - 1))];
      int offset = 0;
      for (CMachine* c = s.chainHeads[k]; c != nullptr; c = c->next, offset += 15) {
        c->anchorPoint = IntPoint{0, 0};
        c->markPoint = IntPoint{at.x + offset, at.y};
        c->maxPoint = IntPoint{c->markPoint.x + 7, c->markPoint.y + 7};
        c->minPoint = IntPoint{c->markPoint.x - 7, c->markPoint.y - 7};
      }
    }
  }

  void BuildShape(Building& b) {
    CShape& shape = *b.shape;
    std::vector<IntPoint> pts;
    for (const P& p : b.shapePoints) pts.push_back(Data(p));
    // Compared after conversion, so ends that differ slightly may meet as well: at a resolution of
    // 100, the file positions 1 and 3 are both 0. Arcs and circles keep their kind, and a shape
    // without sewing stays open.
    if (!shape.sewings.empty() && pts.front() == pts.back() && pts.size() > 2) {
      if (shape.kind == kShapePolyline) shape.kind = kShapePolygon;
      else if (shape.kind == kShapeOpenSpline) shape.kind = kShapeClosedSpline;
      else if (shape.kind == kShapeOpenCompound) shape.kind = kShapeClosedCompound;
    }
    shape.pointCount = static_cast<int32_t>(pts.size());
    shape.displayPoints = pts;
    IntPoint hi, lo;
    // The first point is absolute: relative to (0, 0).
    RelativeWithBox(pts, IntPoint{0, 0}, &shape.points, &hi, &lo);
    shape.startPoint = pts.front();
    shape.endPoint = pts.back();
    shape.maxPoint = hi;
    shape.minPoint = lo;
    // A table is made only for two or more segments, and its counts add up to pointCount.
    if ((shape.kind == kShapeOpenCompound || shape.kind == kShapeClosedCompound) &&
        b.segmentKinds.size() > 1) {
      CMltLine* t = NewMltLine();
      if (t == nullptr) return;
      t->segmentCount = static_cast<uint8_t>(b.segmentKinds.size());
      for (int k : b.segmentKinds) t->segmentKinds.push_back(static_cast<uint8_t>(k));
      t->segmentCounts.assign(b.segmentCounts.begin(), b.segmentCounts.end());
      shape.segmentTable = t;
    } else if (shape.kind == kShapeOpenCompound || shape.kind == kShapeClosedCompound) {
      // A compound curve of one segment is a plain shape of its kind.
      const int k = b.segmentKinds.empty() ? kSegmentPolyline : b.segmentKinds[0];
      const bool closed = shape.kind == kShapeClosedCompound;
      shape.kind = k == kSegmentArc ? kShapeArc
                   : k == kSegmentSpline ? (closed ? kShapeClosedSpline : kShapeOpenSpline)
                                         : (closed ? kShapePolygon : kShapePolyline);
    }
  }

  // Refers to the caller's bytes, which must outlive the reader, as must the objects behind doc_
  // and info_.
  vec::Span in_;
  int format_;
  CVRD42KDoc& doc_;
  VectorImportInfo& info_;
  int level_ = 4;
  int res_ = 100;
  int minPitch_ = 0, maxPitch_ = 0;
  P origin_{0, 0};
  // The first three stay as read from the header; shapeAt_ and needleAt_ advance as records are
  // read.
  size_t nameAt_ = 0, modelAt_ = 0, foldingAt_ = 0, shapeAt_ = 0, needleAt_ = 0;
  FoldingBlock folding_;
  P pos_{0, 0};
  // Carried from element to element, since a speed record holds until the next one.
  int sewSpeed_ = 0, feedCode_ = 0;
  bool firstCommand_ = true;
  std::vector<Building> built_;
};

}  // namespace

int DecodeVector(const std::string& bytes, int formatCode, CVRD42KDoc& doc, VectorImportInfo* info) {
  VectorImportInfo local;
  if (info == nullptr) info = &local;
  // Any format code other than kVectorVd2 is read as VDT.
  return VectorReader(bytes, formatCode == kVectorVd2 ? kVectorVd2 : kVectorVdt, doc, info).Run();
}

int ImportVector(const std::string& path, CVRD42KDoc& doc, int formatCode, VectorImportInfo* info) {
  std::string bytes;
  // When the file cannot be read, info is left as it was, because Run, which resets it, is not
  // reached.
  if (int error = 0; !ReadWholeFile(path, &bytes, &error)) return FileFailure(doc, path, error, false);
  return DecodeVector(bytes, formatCode, doc, info);
}

}  // namespace sq5
