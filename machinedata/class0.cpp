#include "machinedata/class0.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "app/master_table_reader.h"
#include "machinedata/class1.h"
#include "machinedata/command_rules.h"
#include "machinedata/conversion_state.h"
#include "machinedata/data_header.h"
#include "machinedata/element_plan.h"
#include "machinedata/file_formats.h"
#include "machinedata/point_codes.h"
#include "platform/state_reset.h"

ParameterBlockState g_ParameterBlockState;

namespace {
const sq5::StateReset kParameterBlockReset("machinedata/parameter blocks", sq5::kStateOrderMachineData,
                                           [] { g_ParameterBlockState = ParameterBlockState{}; });
}  // namespace

namespace {

constexpr uint8_t kFn = 0x80;
constexpr uint8_t kValue = 0x81;
constexpr uint8_t kVertexMark = 0x7F;
constexpr uint8_t kBlockPoint = 0x00;
constexpr uint8_t kBlockLine = 0x01;
constexpr uint8_t kBlockArc = 0x02;
constexpr uint8_t kBlockCircle = 0x03;
constexpr uint8_t kBlockSpline = 0x04;
constexpr uint8_t kBlockFeed = 0x40;
constexpr uint8_t kSpeed = 0x50;
constexpr uint8_t kPitch = 0x51;
constexpr uint8_t kSecondOrigin = 0x70;
constexpr uint8_t kOrigin = 0x71;
constexpr uint8_t kEnd = 0xFF;
constexpr int kStepLimit = 126;

int MapCommandToClass0Code(int kind) {
  switch (kind) {
    case kCmdThreadTrim: return 0x60;
    case kCmdStop: return 0x61;
    case kCmdOneRotation: return 0x62;
    case kCmdClampReverse: return 0x63;
    case kCmdMark1: case 13: return 0x68;
    case kCmdMark2: return 0x69;
    case kCmdSecondOrigin: return 0x70;
    case kCmdExternalOutput: return 0x80;
    case kCmdExternalInput: return 0x81;
    case kCmdDelay: return 0x82;
    default: return 0;
  }
}

int MapClass0CodeToCommand(int code) {
  switch (code) {
    case 0x60: return kCmdThreadTrim;
    case 0x61: return kCmdStop;
    case 0x62: return kCmdOneRotation;
    case 0x63: return kCmdClampReverse;
    case 0x68: return kCmdMark1;
    case 0x69: return kCmdMark2;
    case 0x70: return kCmdSecondOrigin;
    case 0x80: return kCmdExternalOutput;
    case 0x81: return kCmdExternalInput;
    case 0x82: return kCmdDelay;
    default: return 0;
  }
}

}  // namespace

std::string ParameterBlockFileName(const MachineModelRecord& model) {
  std::string name;
  for (const char* p = model.modelName; *p != 0; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (!std::isalnum(c)) continue;
    name += name.empty() ? static_cast<char>(std::toupper(c)) : static_cast<char>(std::tolower(c));
  }
  return name + "_prm.bin";
}

std::string ParameterBlockPath(const MachineModelRecord& model) {
  return sq5::ModelMasterFolder() + "/" + ParameterBlockFileName(model);
}

// --- writer ---------------------------------------------------------------------

namespace {

class Class0Writer {
 public:
  Class0Writer(RecordSink& out, CVRD42KDoc& doc, int type, const SavedCommands* prepared)
      : out_(out), doc_(doc), prepared_(prepared), type_(type), model_(DataTypeModel()),
        res_(ResolutionMicrons(model_)) {}
  int Write();

 private:
  void Fn(uint8_t code) { out_.Put(kFn, code); }
  void Value(RecordSink& to, int v) { to.Put(kValue, static_cast<uint8_t>(v & 0xFF)); }
  bool AbsolutePoint(IntPoint p);
  bool ParameterBlock();
  bool Chain(const CMachine* head);
  bool PitchAndSpeed(int kind);
  bool Stitches(int from, int to, RecordSink& to_sink, bool vertexMark);
  // Whether `records` more stitch records fit what a reader reads back;
  // asked before a move is split, so that an absurd move is refused before
  // it is expanded.
  bool Fits(int64_t records, size_t pending = 0);
  bool Element(const CSewing& e);
  bool Block(uint8_t code, int kind);

  RecordSink& out_;
  CVRD42KDoc& doc_;
  const SavedCommands* prepared_;
  const int type_;
  const MachineModelRecord* model_;
  const int res_;
  int maxSpeed_ = 0;
  int askArea_ = 1;
  ElementOutput output_{};
  IntPoint prevEnd_{};
  // A command has been written / a block other than a feed has been
  // written: past the data's start, where a second origin can stand.
  bool commandWritten_ = false;
  bool sewn_ = false;
  std::vector<IntPoint> needles_;
  std::vector<IntPoint> steps_;
};

bool Class0Writer::AbsolutePoint(IntPoint p) {
  if (p.x < -32768 || p.x > 32767 || p.y < -32768 || p.y > 32767) {
    g_DataErrorCode = kMdCoordinateLimit;
    return false;
  }
  out_.Put(kValue, static_cast<uint8_t>((p.x >> 8) & 0xFF));
  out_.Put(kValue, static_cast<uint8_t>(p.x & 0xFF));
  out_.Put(kValue, static_cast<uint8_t>((p.y >> 8) & 0xFF));
  out_.Put(kValue, static_cast<uint8_t>(p.y & 0xFF));
  return true;
}

bool Class0Writer::ParameterBlock() {
  if (!g_ReadParameterBlock.empty()) {
    for (uint8_t b : g_ReadParameterBlock) out_.PutByte(b);
    return true;
  }
  if (std::any_of(std::begin(g_VectorControlBlock), std::end(g_VectorControlBlock),
                  [](uint8_t b) { return b != 0; })) {
    for (uint8_t b : g_VectorControlBlock) out_.PutByte(b);
    return true;
  }
  std::ifstream file(ParameterBlockPath(*model_), std::ios::binary);
  std::string bytes;
  if (file) bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (!file.good() && !file.eof()) bytes.clear();
  if (bytes.size() < static_cast<size_t>(kParameterBlockSize)) {
    g_DataErrorCode = kMdSystemIo;
    return false;
  }
  out_.Append(bytes.substr(0, kParameterBlockSize));
  std::memcpy(g_ParameterBlockCopy, bytes.data(), kParameterBlockSize);
  return true;
}

bool Class0Writer::Chain(const CMachine* head) {
  for (const CMachine* c = head; c != nullptr; c = c->next) {
    if (c->kind == kCmdColourChange) {
      const int p = c->parameter1 - 1;
      Fn(0x80);
      Value(out_, p);
      Fn(0x81);
      Value(out_, 0);
      Fn(0x80);
      Value(out_, p);
      commandWritten_ = true;
      continue;
    }
    // A second origin stands only as the data's first command, before
    // anything is sewn (a reader takes it nowhere else); past that it is
    // written as the stop it acts as, as the output copy already does with
    // every second origin but the first of a pattern-level chain.
    const int kind =
        c->kind == kCmdSecondOrigin && (commandWritten_ || sewn_) ? kCmdStop : c->kind;
    const int code = MapCommandToClass0Code(kind);
    if (code == 0 || !IsCommandCarried(type_, kind)) {
      g_DataErrorCode = kMdCommandNotCarried;
      return false;
    }
    Fn(static_cast<uint8_t>(code));
    if (code >= 0x80) Value(out_, c->parameter1);
    commandWritten_ = true;
  }
  return true;
}

// Pitch and speed records go in front of the block code, where a reader
// takes them as the settings of the block that follows.
bool Class0Writer::PitchAndSpeed(int kind) {
  ConversionState& st = g_ConversionState;
  if (kind == 6) return true;
  if (st.pitch != st.pitchApplied && kind != 4) {
    const int value = res_ > 0 ? st.pitch / res_ : 0;
    if (value < 0 || value > 255) {
      g_DataErrorCode = kMdPitchRange;
      return false;
    }
    Fn(kPitch);
    Value(out_, value);
    st.pitchApplied = st.pitch;
  }
  if (st.sewSpeed != st.sewSpeedApplied) {
    const int code = st.sewSpeed < maxSpeed_ ? std::max(0, st.sewSpeed / 100 - 1) : 255;
    Fn(kSpeed);
    Value(out_, code);
    st.sewSpeedApplied = st.sewSpeed;
  }
  return true;
}

bool Class0Writer::Fits(int64_t records, size_t pending) {
  const size_t used = out_.size() + pending;
  if (records >= 0 && used <= kMaxMachineDataSize &&
      records <= int64_t(kMaxMachineDataSize - used) / 2)
    return true;
  g_DataErrorCode = kMdFileTooLarge;
  return false;
}

bool Class0Writer::Stitches(int from, int to, RecordSink& sink, bool vertexMark) {
  steps_.clear();
  if (!Fits(CountSplitSteps(needles_, from, to, kStepLimit), &sink == &out_ ? 0 : sink.size()))
    return false;
  AppendSplitSteps(needles_, from, to, kStepLimit, &steps_);
  for (const IntPoint& d : steps_) sink.Put(static_cast<uint8_t>(d.x), static_cast<uint8_t>(d.y));
  if (vertexMark) sink.Put(kVertexMark, 0x01);
  return true;
}

bool Class0Writer::Block(uint8_t code, int kind) {
  if (!PitchAndSpeed(kind)) return false;
  Fn(code);
  if (code != kBlockFeed) sewn_ = true;
  return true;
}

// The circle block of a circle sewn all round on its shape, from the
// shape's first point back to it with no needle point that left the shape:
// one piece over every needle point, whose control points are the shape's
// second and third points. False for any other element.
bool PlanCircleBlock(const CSewing& e, const std::vector<IntPoint>& needles, ElementPiece* piece) {
  const CShape* shape = e.sourceShape;
  const size_t n = needles.size();
  if (shape == nullptr || shape->kind != kShapeCircle || shape->points.size() != 3 || n < 2 ||
      e.pointCodes.size() != n || needles.front() != needles.back() ||
      shape->points[0] != needles.front())
    return false;
  for (int32_t code : e.pointCodes)
    if (code < 0) return false;
  const IntPoint second{shape->points[0].x + shape->points[1].x,
                        shape->points[0].y + shape->points[1].y};
  const IntPoint third{second.x + shape->points[2].x, second.y + shape->points[2].y};
  piece->kind = 2;
  piece->from = 0;
  piece->to = static_cast<int>(n) - 1;
  piece->controls = {second, third};
  piece->chainAfter = -1;
  for (size_t i = 0; i < e.chainNeedleIndexes.size() && i < e.chainHeads.size(); ++i)
    if (e.chainNeedleIndexes[i] == piece->to && e.chainHeads[i] != nullptr)
      piece->chainAfter = static_cast<int>(i);
  return true;
}

bool Class0Writer::Element(const CSewing& e) {
  ConversionState& st = g_ConversionState;
  AbsoluteNeedlePoints(e, prevEnd_, &needles_);
  if (needles_.empty()) return true;
  if (!NeedlesWithinCoordinateLimit(needles_)) {
    g_DataErrorCode = kMdCoordinateLimit;
    return false;
  }
  if (!CheckExtentFitsModelArea(e, model_, &askArea_)) return false;
  if (needles_[0] != g_ConvPos) {
    Fn(kBlockFeed);
    if (!AbsolutePoint(needles_[0])) return false;
    g_ConvPos = needles_[0];
  }
  if (!Chain(ChainAtNeedle(e, 0))) return false;
  if (!GetElementOutputKind(e, type_, maxSpeed_, &output_)) {
    g_DataErrorCode = kMdFileFormat;
    return false;
  }
  st.pitch = output_.pitch;
  st.sewSpeed = output_.sewSpeed;
  int kind = output_.kind;
  if (e.kind == kSewPoint && e.noScaleFlag != 0) kind = 4;
  const IntPoint shapeOrigin = e.sourceShape != nullptr && !e.sourceShape->points.empty()
                                   ? e.sourceShape->points[0]
                                   : IntPoint{0, 0};
  // A circle sewn on its shape is one circle block; a circle cut by a
  // command, or one whose stitches no longer follow it, is written as arcs
  // or point groups, each block ending where a run ends, so that no block
  // claims to close a circle it does not close.
  bool commandInside = false;
  for (int index : e.chainNeedleIndexes)
    if (index > 0 && index + 1 < static_cast<int>(needles_.size())) commandInside = true;
  std::vector<ElementPiece> pieces;
  if (kind == 2 && !commandInside) {
    ElementPiece circle;
    if (PlanCircleBlock(e, needles_, &circle)) pieces.push_back(circle);
  }
  if (pieces.empty())
    pieces = PlanElementPieces(e, needles_, shapeOrigin, kind == 2 && !commandInside ? 3 : kind,
                               true);
  RecordSink lineStitches;
  bool lineOpen = false;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const ElementPiece& piece = pieces[k];
    if (piece.kind != 1 && lineOpen) {
      out_.Append(lineStitches);
      lineStitches.Clear();
      lineOpen = false;
    }
    switch (piece.kind) {
      case 1:
        if (!lineOpen) {
          if (!Block(kBlockLine, 1)) return false;
          lineOpen = true;
        }
        if (!AbsolutePoint(needles_[piece.to])) return false;
        if (!Stitches(piece.from, piece.to, lineStitches, true)) return false;
        if (piece.chainAfter >= 0 || k + 1 == pieces.size()) {
          out_.Append(lineStitches);
          lineStitches.Clear();
          lineOpen = false;
        }
        break;
      case 2:
        // The circle through the element's start and the shape's second and
        // third points, sewn all round.
        if (!Block(kBlockCircle, 2) || !AbsolutePoint(piece.controls[0]) ||
            !AbsolutePoint(piece.controls[1]) || !Stitches(piece.from, piece.to, out_, false))
          return false;
        break;
      case 3: {
        if (!Block(kBlockArc, 3)) return false;
        if (!AbsolutePoint(piece.middle) || !AbsolutePoint(needles_[piece.to])) return false;
        if (!Stitches(piece.from, piece.to, out_, false)) return false;
        break;
      }
      case 5: {
        // The control points, a corner mark (a step of at most 1 in x and
        // y) left out; the last one ends the block.
        if (!Block(kBlockSpline, 5)) return false;
        IntPoint before = needles_[piece.from];
        for (size_t c = 0; c < piece.controls.size(); ++c) {
          const IntPoint p = piece.controls[c];
          const IntPoint step{p.x - before.x, p.y - before.y};
          if ((!IsCornerMarkStep(step) || c + 1 == piece.controls.size()) && !AbsolutePoint(p))
            return false;
          before = p;
        }
        if (!Stitches(piece.from, piece.to, out_, false)) return false;
        break;
      }
      case 6:
        Fn(kBlockFeed);
        if (!AbsolutePoint(needles_[piece.to])) return false;
        break;
      default: {
        if (piece.DropsInPlace()) {
          if (!Fits(1) || !Block(kBlockPoint, 4) || !AbsolutePoint(needles_[piece.to])) return false;
          out_.Put(0, 0);
          break;
        }
        steps_.clear();
        if (!Fits(CountSplitSteps(needles_, piece.from, piece.to, kStepLimit))) return false;
        AppendSplitSteps(needles_, piece.from, piece.to, kStepLimit, &steps_);
        const std::vector<IntPoint> steps = steps_;
        IntPoint at = needles_[piece.from];
        size_t next = 0;
        for (int size : SplitIntoGroups(static_cast<int>(steps.size()))) {
          IntPoint end = at;
          for (int i = 0; i < size; ++i) end = IntPoint{end.x + steps[next + i].x, end.y + steps[next + i].y};
          if (!Block(kBlockPoint, 4) || !AbsolutePoint(end)) return false;
          for (int i = 0; i < size; ++i, ++next)
            out_.Put(static_cast<uint8_t>(steps[next].x), static_cast<uint8_t>(steps[next].y));
          at = end;
        }
      }
    }
    if (piece.chainAfter >= 0 && !Chain(e.chainHeads[piece.chainAfter])) return false;
  }
  if (lineOpen) out_.Append(lineStitches);
  g_ConvPos = needles_.back();
  prevEnd_ = needles_.back();
  return true;
}

int Class0Writer::Write() {
  ResetConversionState(type_);
  ConversionState& st = g_ConversionState;
  st.sewSpeedApplied = st.pitchApplied = 999999;
  if (model_ == nullptr) {
    g_DataErrorCode = kMdTypeNotSupported;
    return 0;
  }
  maxSpeed_ = model_->maxSewSpeed;
  if (!CheckCommandOrder(doc_, 1, model_, prepared_)) return 0;
  DataHeaderValues values;
  values.machineType = type_;
  values.kindByte = HeaderKindByteOf(doc_.header);
  doc_.GetSewingBounds(&values.extentMax, &values.extentMin);
  for (const CSewing* s : doc_.sewingList)
    if (s->kind != kSewFeed) values.stitchCount += s->needleCount;
  WriteDataHeader(out_, doc_.header, values);
  if (!ParameterBlock()) return 0;
  if (doc_.header.patternOrigin != IntPoint{0, 0}) {
    Fn(kOrigin);
    if (!AbsolutePoint(doc_.header.patternOrigin)) return 0;
  }
  if (!Chain(doc_.header.docCommandHead)) return 0;
  for (const CSewing* s : doc_.sewingList)
    if (!Element(*s)) return 0;
  Fn(kEnd);
  return 1;
}

}  // namespace

int WriteMachineDataClass0(RecordSink& out, CVRD42KDoc& doc, int machineType,
                           const SavedCommands* prepared) {
  if (machineType != 2 && machineType != 3) {
    g_DataErrorCode = kMdTypeNotSupported;
    return 0;
  }
  return Class0Writer(out, doc, machineType, prepared).Write();
}

// --- reader -------------------------------------------------------------------------

int ReadParameterBlock(RecordSource& in, std::vector<uint8_t>* block) {
  const size_t start = in.position();
  const size_t left = in.size() - start;
  if (left < 3) return 0;
  const uint8_t* p = in.data() + start;
  const int length = p[1] | (p[2] << 8);
  if (p[0] != 0x10 || length < kParameterBlockMinimum || length > kParameterBlockMaximum ||
      static_cast<size_t>(length) > left)
    return 0;
  if ((p[43] | (p[44] << 8)) != length) return 0;
  block->assign(p, p + length);
  in.Seek(start + length);
  return 1;
}

namespace {

class Class0Reader {
 public:
  Class0Reader(RecordSource& in, CVRD42KDoc& doc) : in_(in), doc_(doc) {}
  int Read();

 private:
  bool Next(uint8_t* a, uint8_t* b) { return in_.Next(a, b); }
  bool ValueRecord(int* v) {
    uint8_t a, b;
    if (!Next(&a, &b) || a != kValue) return false;
    *v = b;
    return true;
  }
  bool Point(IntPoint* p);
  bool Records();
  bool StitchBlock(uint8_t code);
  bool NewElement(uint8_t code);
  bool Command(uint8_t code);
  void MoveToFirstElement();
  bool Attach(int kind, int parameter);
  bool AttachPendingToFirst();

  RecordSource& in_;
  CVRD42KDoc& doc_;
  CSewing* element_ = nullptr;
  CShape* shape_ = nullptr;
  CMachine* lastCommand_ = nullptr;
  int lastSpeed_ = -1;
  int lastPitch_ = -1;
  bool anyCommand_ = false;
  bool originSeen_ = false;
  // Commands before the first block that start the first element's chain
  // (MoveToFirstElement); they wait in `pending_` for that element.
  bool toFirstElement_ = false;
  std::vector<std::pair<int, int>> pending_;  // (kind, parameter)
  // Set during the sizing pass: blocks are only counted, one entry of sizes_
  // per element (its needle points); nothing is built. The building pass
  // reserves element k's arrays from sizes_[k].
  bool sizing_ = false;
  std::vector<size_t> sizes_;
  size_t elements_ = 0;
};

bool Class0Reader::Point(IntPoint* p) {
  int v[4];
  for (int& value : v)
    if (!ValueRecord(&value)) return false;
  *p = IntPoint{static_cast<int16_t>((v[0] << 8) | v[1]), static_cast<int16_t>((v[2] << 8) | v[3])};
  return true;
}

bool Class0Reader::NewElement(uint8_t code) {
  ConversionState& st = g_ConversionState;
  const bool withShape = code >= kBlockLine && code <= kBlockSpline;
  element_ = NewSewingForImport(withShape ? 1 : 0, &shape_);
  if (element_ == nullptr) return false;
  switch (code) {
    case kBlockPoint: {
      CAtrPntSew* a = NewAtrPntSew();
      if (a == nullptr) return g_DataErrorCode = kMdMemory, false;
      a->speed = st.sewSpeed;
      element_->kind = kSewPoint;
      element_->attribute = a;
      break;
    }
    case kBlockFeed: {
      CAtrGap* a = NewAtrGap();
      if (a == nullptr) return g_DataErrorCode = kMdMemory, false;
      a->pitch = doc_.header.pitchFeed;
      element_->kind = kSewFeed;
      element_->attribute = a;
      break;
    }
    default: {
      CAtrNormal* a = NewAtrNormal();
      if (a == nullptr) return g_DataErrorCode = kMdMemory, false;
      a->pitch = st.pitch;
      a->speed = st.sewSpeed;
      a->thirdValue = 1;
      element_->kind = kSewNormal;
      element_->attribute = a;
      shape_->kind = code == kBlockLine     ? kShapePolyline
                     : code == kBlockArc    ? kShapeArc
                     : code == kBlockCircle ? kShapeCircle
                                            : kShapeOpenSpline;
    }
  }
  StartSewingAtCurrentPoint(shape_, element_, withShape ? 1 : 0);
  return true;
}

bool Class0Reader::StitchBlock(uint8_t code) {
  ConversionState& st = g_ConversionState;
  if (code != kBlockFeed) st.atDataStart = 0;
  st.chainOpen = 0;
  if (elements_ == 0 || code != st.elementCode || st.sewSpeedRead != lastSpeed_ ||
      st.pitchRead != lastPitch_) {
    const size_t k = elements_++;
    if (sizing_) {
      sizes_.push_back(0);
    } else {
      if (!NewElement(code)) return false;
      if (k < sizes_.size()) ReserveNeedlePoints(*element_, sizes_[k]);
      if (k == 0 && !AttachPendingToFirst()) return false;
    }
  }
  st.elementCode = code;
  lastSpeed_ = st.sewSpeedRead;
  lastPitch_ = st.pitchRead;
  g_ConvStartPos = g_ConvPos;
  int points = 0;
  while (in_.PeekFirst() == kValue) {
    IntPoint p{};
    if (!Point(&p)) return false;
    ++points;
    if (code == kBlockPoint) break;
    g_ConvPos = p;
    if (sizing_) {
      if (code == kBlockFeed) ++sizes_.back();
      else if ((code == kBlockArc || code == kBlockCircle) && !Point(&p)) return false;
    } else if (code == kBlockFeed) {
      AddConvertedPoint(nullptr, element_, 0, 0);
    } else {
      if (!AddConvertedPoint(shape_, element_, 1, 0)) return false;
      if (code == kBlockArc || code == kBlockCircle) {
        if (!Point(&p)) return false;
        g_ConvPos = p;
        if (!AddConvertedPoint(shape_, element_, 1, 0)) return false;
      }
    }
  }
  if (points == 0) return false;
  if (code == kBlockFeed) return true;
  g_ConvPos = g_ConvPrevPos = g_ConvStartPos;
  int stitches = 0;
  for (;;) {
    const int first = in_.PeekFirst();
    if (first < 0) return false;
    if (first == kFn) break;
    uint8_t a, b;
    Next(&a, &b);
    if (a == kVertexMark) {
      if (!sizing_ && code == kBlockLine && !element_->pointCodes.empty())
        element_->pointCodes.back() = 20000;
      continue;
    }
    const int dx = static_cast<int8_t>(a), dy = static_cast<int8_t>(b);
    if (dx < -kStepLimit || dx > kStepLimit || dy < -kStepLimit || dy > kStepLimit) return false;
    g_ConvPos = IntPoint{g_ConvPos.x + dx, g_ConvPos.y + dy};
    if (sizing_) ++sizes_.back();
    else AddConvertedPoint(nullptr, element_, 0, 0);
    ++stitches;
  }
  if (stitches == 0) return false;
  if (code == kBlockCircle || code == kBlockSpline) st.elementCode = 254;
  if (!sizing_ && element_->kind == kSewNormal) element_->pointCodes.back() = 20000;
  return true;
}

bool Class0Reader::Command(uint8_t code) {
  ConversionState& st = g_ConversionState;
  if (sizing_) {
    int v = 0;
    return MapClass0CodeToCommand(code) != 0 && (code < 0x80 || ValueRecord(&v));
  }
  const int kind = MapClass0CodeToCommand(code);
  if (kind == 0) return false;
  if (code == kSecondOrigin) {
    if (originSeen_ || !st.atDataStart || anyCommand_) return false;
    originSeen_ = true;
  }
  int parameter = 0;
  if (code >= 0x80) {
    int v = 0;
    if (!ValueRecord(&v)) return false;
    parameter = static_cast<int8_t>(v);
  }
  anyCommand_ = true;
  if (st.elementCode != 255) return Attach(kind, parameter);
  // No block yet: the pattern-level chain, which holds neither a thread
  // trim nor a stop.
  if (!toFirstElement_ && (kind == kCmdThreadTrim || kind == kCmdStop)) MoveToFirstElement();
  if (toFirstElement_) {
    pending_.emplace_back(kind, parameter);
    return true;
  }
  CMachine* c = AppendReadDocCommand(lastCommand_, kind, parameter);
  if (c == nullptr) return false;
  lastCommand_ = c;
  return true;
}

// A chain at the first element's first needle point is written before any
// block too, right after the pattern's own commands, and the data do not
// mark where one ends. Once a command comes that the pattern level cannot
// hold, the commands read before it (but a leading second origin, which
// only the pattern level holds) are taken as the start of that chain.
void Class0Reader::MoveToFirstElement() {
  toFirstElement_ = true;
  const CMachine* head = doc_.header.docCommandHead;
  lastCommand_ = TakeDocChain(doc_, head != nullptr && head->kind == kCmdSecondOrigin, &pending_);
  g_ConversionState.chainOpen = 0;
}

// The command `kind` hung at the current element's last needle point, after
// the previous command while its chain is open.
bool Class0Reader::Attach(int kind, int parameter) {
  CMachine* c = AttachMachineCommand(element_, lastCommand_, kind);
  if (c == nullptr) return g_DataErrorCode = kMdMemory, false;
  if (g_ConvPrevPos != IntPoint{0, 0}) PlaceElementCommandMarker(c);
  else PlaceCommandMarker(c);
  c->parameter1 = parameter;
  lastCommand_ = c;
  return true;
}

// The commands that waited for the first element, at its first needle point
// in their order; the chain is closed again before the block's points.
bool Class0Reader::AttachPendingToFirst() {
  for (const auto& [kind, parameter] : pending_)
    if (!Attach(kind, parameter)) return false;
  pending_.clear();
  g_ConversionState.chainOpen = 0;
  return true;
}

// The records after the parameter block up to the end record.
bool Class0Reader::Records() {
  ConversionState& st = g_ConversionState;
  for (;;) {
    uint8_t a, b;
    if (!Next(&a, &b) || a != kFn) return false;
    if (b <= kBlockSpline || b == kBlockFeed) {
      if (b >= kBlockLine && b <= kBlockSpline && st.pitch == 0) {
        g_DataErrorCode = kMdPitchRange;
        return false;
      }
      if (!StitchBlock(b)) return false;
    } else if (b == kSpeed) {
      int v;
      if (!ValueRecord(&v)) return false;
      const int saved = st.elementCode;
      st.elementCode = 0;  // a sewing speed
      DecodeSpeedCode(v);
      st.elementCode = saved;
    } else if (b == kPitch) {
      int v;
      if (!ValueRecord(&v) || !DecodePitchValue(v)) return false;
    } else if (b == 0x52 || b == 0x58) {
      while (in_.PeekFirst() >= 0 && in_.PeekFirst() != kFn) {
        uint8_t x, y;
        Next(&x, &y);
      }
    } else if (b == kOrigin) {
      IntPoint p{};
      if (!Point(&p)) return false;
      if (!sizing_) doc_.header.patternOrigin = p;
    } else if (b == kEnd) {
      return true;
    } else if (!Command(b)) {
      return false;
    }
  }
}

int Class0Reader::Read() {
  ConversionState& st = g_ConversionState;
  NewDocumentForImport(doc_);
  ResetConversionState(g_DataMachineType);
  std::vector<uint8_t> block;
  if (!ReadParameterBlock(in_, &block)) return 0;
  st.elementCode = 255;
  if (!SelectModelForDataType(nullptr)) return 0;
  // A sizing pass counts each element's needle points; the second pass
  // builds the elements with their arrays reserved once.
  const ConversionSnapshot before;
  const size_t start = in_.position();
  sizing_ = true;
  Records();
  sizing_ = false;
  before.Restore();
  in_.Seek(start);
  elements_ = 0;
  lastSpeed_ = lastPitch_ = -1;
  if (!Records()) return 0;
  if (!pending_.empty()) {  // a trim or stop, but no element to hold it
    g_DataErrorCode = kMdCommandError;
    return 0;
  }
  int stitchCount = 0;
  NormaliseReadShapes(doc_, 1);
  if (!RemoveTrimAndStopFromDocChain(doc_, 1)) return 0;
  MergeEmptyFeeds(doc_, &stitchCount);
  if (!AlignShapesToStitches(doc_)) return 0;
  CheckCommandOrder(doc_, 0, DataTypeModel());
  ComputeDataExtent(doc_);
  if (doc_.sewingList.IsEmpty()) return RecordEmptyDocumentSource(doc_);
  if (!WidenExtentByShapes(doc_) || !CheckDataExtentRange()) return 0;
  RecordDocumentSource(doc_, 0, stitchCount);
  g_ReadParameterBlock = std::move(block);
  std::fill(std::begin(g_ParameterBlockCopy), std::end(g_ParameterBlockCopy), uint8_t{0});
  std::copy_n(g_ReadParameterBlock.begin(),
              std::min(g_ReadParameterBlock.size(), sizeof g_ParameterBlockCopy),
              g_ParameterBlockCopy);
  g_DataErrorCode = kMdFileFormat;
  return 1;
}

}  // namespace

int ReadMachineDataClass0(RecordSource& in, CVRD42KDoc& doc) {
  return Class0Reader(in, doc).Read();
}
