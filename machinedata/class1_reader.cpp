// The class-1 readers: data with both sections (the geometry rebuilt into
// shapes, the stitch section into elements) and data with only the stitch
// section (the ROM types).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "machinedata/class1.h"
#include "machinedata/class1_records.h"
#include "machinedata/command_rules.h"
#include "machinedata/conversion_state.h"
#include "machinedata/data_header.h"
#include "machinedata/element_plan.h"
#include "machinedata/file_formats.h"
#include "machinedata/hex_image.h"

using namespace sq5::class1;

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
  bool PatternLevelHolds(int kind) const;
  bool LeadingStopIsOrigin() const { return type_ == 14 || type_ == 15 || type_ == 16; }
  void MoveToFirstElement();
  bool Attach(CSewing* element, int kind, int parameter, int runsDone);
  bool AttachPendingToFirst(CSewing* first);
  bool SkipCommand(const Record& r);
  bool Geometry();
  bool StitchSection();
  bool StitchRuns(const std::vector<CSewing*>& elements, std::vector<size_t>* sizes);
  bool StitchOnlyRecords(std::vector<size_t>* sizes);
  bool NewStitchOnlyElement(bool feed, CSewing** out);
  bool MakeFeed(CSewing* e);
  bool MakePointSewing(CSewing* e);
  bool ReadRun(CSewing* e, bool feed, bool checkFeedPoint);
  bool ZeroFeedRunDue();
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
  // Commands before the first run that start the first element's chain
  // (MoveToFirstElement) hang at its first needle point: at
  // `firstElement_` once it exists, else they wait in `pending_`.
  bool toFirstElement_ = false;
  CSewing* firstElement_ = nullptr;
  std::vector<std::pair<int, int>> pending_;  // (kind, parameter)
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
// no run has been read (up to one that chain cannot hold, see
// PatternLevelHolds), else to `element`'s current needle point.
bool Class1Reader::Command(const Record& r, CSewing* element, int runsDone) {
  // (0x2A, a stop or a second origin, leaves the opening feed block open:
  // after a second origin the writer gives every feed run its own header,
  // after a stop the feed goes on without one.)
  if (sizing_) return SkipCommand(r);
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
  if (element == nullptr && !toFirstElement_ && !PatternLevelHolds(kind)) MoveToFirstElement();
  if (element == nullptr && toFirstElement_) {
    pending_.emplace_back(kind, parameter);
    return firstElement_ == nullptr || AttachPendingToFirst(firstElement_);
  }
  if (element != nullptr) return Attach(element, kind, parameter, runsDone);
  CMachine* c = AppendReadDocCommand(lastCommand_, kind, parameter);
  if (c == nullptr) return false;
  lastCommand_ = c;
  return true;
}

// Whether a command read before any run can stay in the pattern-level
// chain: never a thread trim, and a stop only where the chain's head reads
// as the second origin it stands for.
bool Class1Reader::PatternLevelHolds(int kind) const {
  if (kind == kCmdThreadTrim) return false;
  if (kind != kCmdStop) return true;
  return LeadingStopIsOrigin() && doc_.header.docCommandHead == nullptr;
}

// A chain at the first element's first needle point is written before any
// run too, right after the pattern's own commands, and the data do not mark
// where one ends. Once a command comes that the pattern level cannot hold,
// the commands read before it (but a head that reads as the second origin)
// are taken as the start of that chain; they wait in `pending_`.
void Class1Reader::MoveToFirstElement() {
  toFirstElement_ = true;
  const CMachine* head = doc_.header.docCommandHead;
  const bool keepHead = head != nullptr && head->kind == kCmdStop && LeadingStopIsOrigin();
  lastCommand_ = TakeDocChain(doc_, keepHead, &pending_);
  g_ConversionState.chainOpen = 0;
}

// The command `kind` hung at `element`'s current needle point (a feed's
// `runsDone`-th point), after the previous command while its chain is open.
bool Class1Reader::Attach(CSewing* element, int kind, int parameter, int runsDone) {
  const bool opening = !(g_ConversionState.chainOpen && lastCommand_ != nullptr);
  CMachine* c = AttachMachineCommand(element, lastCommand_, kind);
  if (c == nullptr) {
    g_DataErrorCode = kMdMemory;
    return false;
  }
  if (opening && element->kind == kSewFeed && element->sourceShape == nullptr && runsDone >= 0) {
    c->needleIndex = runsDone;
    element->chainNeedleIndexes.back() = runsDone;
  }
  if (g_ConvPrevPos != IntPoint{0, 0}) PlaceElementCommandMarker(c);
  else PlaceCommandMarker(c);
  c->parameter1 = parameter;
  lastCommand_ = c;
  return true;
}

// The commands that waited for the first element, now at its first needle
// point, in their order.
bool Class1Reader::AttachPendingToFirst(CSewing* first) {
  firstElement_ = first;
  for (const auto& [kind, parameter] : pending_)
    if (!Attach(first, kind, parameter, 0)) return false;
  pending_.clear();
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
        if (!MakeFeed(e)) return false;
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
        if (!MakePointSewing(e)) return false;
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

// In the opening feed block, before a sewing run or the end: whether the
// needle already stands on the next feed point of the geometry section,
// so that the feed's next run is one without stitches. Reads nothing.
bool Class1Reader::ZeroFeedRunDue() {
  if (feedIndex_ >= feedPoints_.size() || g_ConvPos != feedPoints_[feedIndex_]) return false;
  const size_t pos = in_.position();
  Record r;
  bool due = false;
  if (Next(&r) && r.IsFn()) {
    Record h;
    due = r.b == kEnd ||
          (r.b == kGroup && !(NextFn(&h) && h.b == kFeed));
  }
  in_.Seek(pos);
  return due;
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
  firstElement_ = elements.empty() ? nullptr : elements[0];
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
      if (first != kFn || (isFeed && atDataStart_ && mergedFeeds && ZeroFeedRunDue())) {
        // Stitches without a header continue the opening feed block; a feed
        // point there that repeats the one before has no stitches (and its
        // commands came with the point before).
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
  // Commands came at the end of a feed run: in the opening feeds, where
  // feed points share one header, stitches after them go on with the feed.
  bool feedGoesOn = false;
  int lastCode = -1, lastSew = -1, lastFeed = -1;
  Record r;
  for (;;) {
    if (!Next(&r)) return false;
    if (!r.IsFn()) {
      if (!inRun && feedGoesOn) inRun = feedRun = true;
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
    feedGoesOn = (inRun && feedRun) || feedGoesOn;
    inRun = false;
    if (r.b == kFeed || r.b == kGroup || r.b == kEnd || (r.b == 0xFF && type_ == 16))
      feedGoesOn = false;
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
      if (!sizing_ && firstElement_ == nullptr && !AttachPendingToFirst(e)) return false;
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

// `e` made a feed with the header's feed pitch (and, for type 15, the
// section's feed speed). False when there is no memory for its attribute.
bool Class1Reader::MakeFeed(CSewing* e) {
  CAtrGap* a = NewAtrGap();
  if (a == nullptr) return g_DataErrorCode = kMdMemory, false;
  a->pitch = doc_.header.pitchFeed;
  a->speed = type_ == 15 ? g_ConversionState.feedSpeedCode : 0;
  e->kind = kSewFeed;
  e->attribute = a;
  return true;
}

// `e` made point sewing at the section's sewing speed. False when there is
// no memory for its attribute.
bool Class1Reader::MakePointSewing(CSewing* e) {
  CAtrPntSew* a = NewAtrPntSew();
  if (a == nullptr) return g_DataErrorCode = kMdMemory, false;
  a->speed = g_ConversionState.sewSpeed;
  e->kind = kSewPoint;
  e->attribute = a;
  return true;
}

// A new element of a stitch-only section, started at the current point.
bool Class1Reader::NewStitchOnlyElement(bool feed, CSewing** out) {
  CSewing* e = NewSewingForImport(0, nullptr);
  if (e == nullptr) return false;
  if (!(feed ? MakeFeed(e) : MakePointSewing(e))) return false;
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
