// The class-1 writer (machinedata/class1_writer.cpp: the records of each
// element, its geometry and its stitches; machinedata/class1_sections.cpp:
// the data as a whole, its sections written in turn or in chunks on the
// task pool's threads and joined).
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "machinedata/class1.h"
#include "machinedata/class1_records.h"
#include "machinedata/command_rules.h"
#include "machinedata/conversion_state.h"
#include "machinedata/element_plan.h"
#include "machinedata/file_formats.h"
#include "machinedata/record_io.h"

namespace sq5::class1 {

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

inline void Class1Writer::Prefetch(size_t i, bool arrays) const {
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

inline void Class1Writer::PrefetchUnplanned(size_t i) const {
  const size_t elementsAhead = 8, arraysAhead = 4;
  if (i + elementsAhead < planned_.size() && planned_[i + elementsAhead].StitchesReadElement()) {
    const char* e = reinterpret_cast<const char*>(elems_[i + elementsAhead]);
    for (size_t at = 0; at < sizeof(CSewing); at += 64) __builtin_prefetch(e + at);
    __builtin_prefetch(e + sizeof(CSewing) - 1);
  }
  if (i + arraysAhead < planned_.size() && planned_[i + arraysAhead].StitchesReadElement())
    __builtin_prefetch(elems_[i + arraysAhead]->steps.data());
}
}  // namespace sq5::class1
