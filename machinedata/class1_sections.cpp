// The class-1 data as a whole: its elements counted, then its sections
// written in turn, or for a large pattern in chunks of its elements on the
// task pool's threads and joined in their order (see Chunk).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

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

namespace {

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

}  // namespace

namespace sq5::class1 {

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

}  // namespace sq5::class1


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
