// sq5::SmallVector against std::vector: the same edits, step by step, must
// leave the same values, across the move from the object's own room into a
// heap block and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kernel/kernel_types.h"
#include "kernel/small_vector.h"

namespace {

using sq5::SmallVector;

// The value of number i in each element type.
template <class T>
T Make(int i);
template <>
uint8_t Make<uint8_t>(int i) {
  return uint8_t(i * 7 + 1);
}
template <>
int32_t Make<int32_t>(int i) {
  return i * 1000 - 7;
}
template <>
IntPoint Make<IntPoint>(int i) {
  return IntPoint{i, -3 * i};
}
int g_Targets[64];
template <>
int* Make<int*>(int i) {
  return &g_Targets[i & 63];
}

// One edit, applied alike to both arrays.
struct Edit {
  const char* name;
  std::function<void(std::vector<int>&)> apply;  // on a list of value numbers
};

// The edits run in order; numbers stand for Make<T>(number).
const std::vector<Edit>& Edits() {
  static const std::vector<Edit> edits = {
      {"push one", [](std::vector<int>& v) { v.push_back(1); }},
      {"push past the room", [](std::vector<int>& v) {
         for (int i = 2; i < 12; ++i) v.push_back(i);
       }},
      {"insert at the front", [](std::vector<int>& v) { v.insert(v.begin(), 20); }},
      {"insert in the middle", [](std::vector<int>& v) { v.insert(v.begin() + 3, 21); }},
      {"insert copies in the middle", [](std::vector<int>& v) { v.insert(v.begin() + 2, 3, 22); }},
      {"insert a range in the middle", [](std::vector<int>& v) {
         const std::vector<int> r = {30, 31, 32, 33};
         v.insert(v.begin() + 5, r.begin(), r.end());
       }},
      // (std::vector takes no range of its own; the SmallVector does.)
      {"insert its own values", [](std::vector<int>& v) {
         const std::vector<int> r(v.begin() + 4, v.begin() + 9);
         v.insert(v.begin() + 1, r.begin(), r.end());
       }},
      {"insert its own last value at the end", [](std::vector<int>& v) { v.push_back(v.back()); }},
      {"erase in the middle", [](std::vector<int>& v) { v.erase(v.begin() + 4); }},
      {"erase a range", [](std::vector<int>& v) { v.erase(v.begin() + 2, v.begin() + 9); }},
      {"erase an empty range", [](std::vector<int>& v) { v.erase(v.begin() + 1, v.begin() + 1); }},
      {"resize down", [](std::vector<int>& v) { v.resize(2); }},
      {"shrink to fit", [](std::vector<int>& v) { v.shrink_to_fit(); }},
      {"resize up with a value", [](std::vector<int>& v) { v.resize(9, 40); }},
      {"pop", [](std::vector<int>& v) { v.pop_back(); }},
      {"clear", [](std::vector<int>& v) { v.clear(); }},
      {"shrink an empty one", [](std::vector<int>& v) { v.shrink_to_fit(); }},
      {"assign copies", [](std::vector<int>& v) { v.assign(5, 41); }},
      {"insert at the end", [](std::vector<int>& v) { v.insert(v.end(), 42); }},
  };
  return edits;
}

// Applies the edit to a SmallVector by the same calls as to the numbers.
template <class V>
void ApplyTo(const std::string& name, V& v, const std::vector<int>& before) {
  using T = typename V::value_type;
  if (name == "push one") v.push_back(Make<T>(1));
  if (name == "push past the room")
    for (int i = 2; i < 12; ++i) v.push_back(Make<T>(i));
  if (name == "insert at the front") v.insert(v.begin(), Make<T>(20));
  if (name == "insert in the middle") v.insert(v.begin() + 3, Make<T>(21));
  if (name == "insert copies in the middle") v.insert(v.begin() + 2, 3, Make<T>(22));
  if (name == "insert a range in the middle") {
    const std::vector<T> r = {Make<T>(30), Make<T>(31), Make<T>(32), Make<T>(33)};
    v.insert(v.begin() + 5, r.begin(), r.end());
  }
  if (name == "insert its own values") v.insert(v.begin() + 1, v.begin() + 4, v.begin() + 9);
  if (name == "insert its own last value at the end") v.push_back(v.back());
  if (name == "erase in the middle") v.erase(v.begin() + 4);
  if (name == "erase a range") v.erase(v.begin() + 2, v.begin() + 9);
  if (name == "erase an empty range") v.erase(v.begin() + 1, v.begin() + 1);
  if (name == "resize down") v.resize(2);
  if (name == "shrink to fit" || name == "shrink an empty one") v.shrink_to_fit();
  if (name == "resize up with a value") v.resize(9, Make<T>(40));
  if (name == "pop") v.pop_back();
  if (name == "clear") v.clear();
  if (name == "assign copies") v.assign(5, Make<T>(41));
  if (name == "insert at the end") v.insert(v.end(), Make<T>(42));
  (void)before;
}

template <class V>
void ExpectSame(const V& got, const std::vector<int>& numbers, const std::string& after) {
  using T = typename V::value_type;
  std::vector<T> want;
  for (int n : numbers) want.push_back(Make<T>(n));
  ASSERT_EQ(got.size(), want.size()) << "after " << after;
  EXPECT_EQ(got.empty(), want.empty()) << "after " << after;
  EXPECT_GE(got.capacity(), got.size()) << "after " << after;
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_TRUE(got[i] == want[i]) << "value " << i << " after " << after;
  EXPECT_TRUE(got == want) << "after " << after;
  EXPECT_EQ(size_t(got.end() - got.begin()), want.size());
  // A copy, a move and a swap keep the values.
  V copy = got;
  EXPECT_TRUE(copy == got) << "copy after " << after;
  V moved = std::move(copy);
  EXPECT_TRUE(moved == got) << "move after " << after;
  EXPECT_TRUE(copy.empty());
  V other{Make<T>(50)};
  other.swap(moved);
  EXPECT_TRUE(other == got) << "swap after " << after;
  EXPECT_TRUE(moved == (std::vector<T>{Make<T>(50)})) << "swap after " << after;
  EXPECT_TRUE(other.ToVector() == want);
}

template <class V>
void RunEdits() {
  V v;
  EXPECT_EQ(v.capacity(), V::kInline);
  std::vector<int> numbers;
  for (const Edit& edit : Edits()) {
    const std::vector<int> before = numbers;
    edit.apply(numbers);
    ApplyTo(edit.name, v, before);
    ExpectSame(v, numbers, edit.name);
  }
}

TEST(SmallVector, EditsAsStdVectorForEachRoomAndType) {
  RunEdits<SmallVector<uint8_t, 8>>();
  RunEdits<SmallVector<int32_t, 0>>();
  RunEdits<SmallVector<int32_t, 2>>();
  RunEdits<SmallVector<int32_t, 4>>();
  RunEdits<SmallVector<IntPoint, 2>>();
  RunEdits<SmallVector<IntPoint, 4>>();
  RunEdits<SmallVector<int*, 0>>();
  RunEdits<SmallVector<int*, 1>>();
}

TEST(SmallVector, KeepsShortArraysInsideAndComparesByValues) {
  SmallVector<IntPoint, 4> v;
  const IntPoint* room = v.data();
  for (int i = 0; i < 4; ++i) v.push_back(IntPoint{i, i});
  EXPECT_EQ(v.data(), room) << "four points stay in the object";
  EXPECT_EQ(v.capacity(), 4u);
  v.push_back(IntPoint{9, 9});
  EXPECT_NE(v.data(), room) << "the fifth moves them into a heap block";
  v.pop_back();
  v.shrink_to_fit();
  EXPECT_EQ(v.data(), room) << "shrinking brings them back";
  EXPECT_EQ(v, (std::vector<IntPoint>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));

  // Reserve makes a heap block of exactly that room even for few values.
  SmallVector<int32_t, 2> r;
  r.reserve(100);
  EXPECT_EQ(r.capacity(), 100u);
  r.push_back(5);
  EXPECT_EQ(r.capacity(), 100u);

  // Comparison: sizes first, then every value; against a std::vector too.
  const SmallVector<int32_t, 2> a = {1, 2, 3};
  EXPECT_TRUE(a == (SmallVector<int32_t, 2>{1, 2, 3}));
  EXPECT_TRUE(a != (SmallVector<int32_t, 2>{1, 2}));
  EXPECT_TRUE(a != (SmallVector<int32_t, 2>{1, 2, 4}));
  EXPECT_TRUE(a == (std::vector<int32_t>{1, 2, 3}));
  EXPECT_TRUE((std::vector<int32_t>{1, 2}) != a);
  EXPECT_TRUE((SmallVector<int32_t, 0>() == std::vector<int32_t>()));

  // Assigning a std::vector and the object's sizes.
  SmallVector<IntPoint, 2> s;
  s = std::vector<IntPoint>(7, IntPoint{1, 2});
  EXPECT_EQ(s.size(), 7u);
  EXPECT_EQ(s.at(6).y, 2);
  EXPECT_THROW(s.at(7), std::out_of_range);
  static_assert(sizeof(SmallVector<IntPoint, 4>) == 36);
  static_assert(sizeof(SmallVector<IntPoint, 2>) == 20);
  static_assert(sizeof(SmallVector<int32_t, 0>) == 12);
  static_assert(sizeof(SmallVector<int*, 0>) == 12);
  static_assert(alignof(SmallVector<int*, 1>) == alignof(int*));
}

// AssignBytes leaves the values and the room that clear(), reserve() and
// AppendBytes leave, from any start (empty, in the room, in a heap block),
// for any count (none, within the room, past it), whether the bytes beyond
// the values may be read or not (they are not: the source ends with the
// values, at an odd address, so that a read past it is a fault under the
// address sanitizer).
template <class V>
void AssignBytesAsClearReserveAndAppend() {
  using T = typename V::value_type;
  for (size_t start : {size_t{0}, size_t{1}, size_t{20}}) {
    for (size_t count : {size_t{0}, size_t{1}, V::kInline, V::kInline + 1, size_t{30}}) {
      for (bool more : {false, true}) {
        std::vector<T> want;
        for (size_t i = 0; i < count; ++i) want.push_back(Make<T>(int(i) + 60));
        const size_t bytes = count * sizeof(T);
        const size_t readable = more ? bytes + 64 : bytes;
        std::vector<unsigned char> source(1 + readable, 0xA5);
        if (bytes > 0) std::memcpy(source.data() + 1, want.data(), bytes);
        V got, general;
        for (size_t i = 0; i < start; ++i) {
          got.push_back(Make<T>(int(i)));
          general.push_back(Make<T>(int(i)));
        }
        got.AssignBytes(source.data() + 1, count, readable);
        general.clear();
        general.reserve(count);
        general.AppendBytes(source.data() + 1, count);
        const std::string what = "from " + std::to_string(start) + " values, " + std::to_string(count) +
                                 (more ? " with bytes beyond" : " at the end");
        EXPECT_TRUE(got == want) << what;
        EXPECT_EQ(got.capacity(), general.capacity()) << what;
        EXPECT_EQ(got.data() == reinterpret_cast<const T*>(&got), general.data() == reinterpret_cast<const T*>(&general))
            << what << ": in the room or not alike";
      }
    }
  }
}

TEST(SmallVector, AssignBytesAsClearReserveAndAppendForEachRoomAndType) {
  AssignBytesAsClearReserveAndAppend<SmallVector<uint8_t, 8>>();
  AssignBytesAsClearReserveAndAppend<SmallVector<int32_t, 0>>();
  AssignBytesAsClearReserveAndAppend<SmallVector<int32_t, 2>>();
  AssignBytesAsClearReserveAndAppend<SmallVector<int32_t, 4>>();
  AssignBytesAsClearReserveAndAppend<SmallVector<IntPoint, 2>>();
  AssignBytesAsClearReserveAndAppend<SmallVector<IntPoint, 4>>();
  AssignBytesAsClearReserveAndAppend<SmallVector<int*, 1>>();
}


// --- the arena of the heap blocks ------------------------------------------

namespace small_vector_arena {

using sq5::ArrayArena;

// The lengths of the runs of arrays whose values lie one after the other,
// `step` values apart (arrays cut one after the other from a chunk).
template <class V>
std::vector<size_t> Runs(const std::vector<V>& arrays, size_t step) {
  std::vector<size_t> runs{1};
  for (size_t i = 1; i < arrays.size(); ++i) {
    if (arrays[i].data() == arrays[i - 1].data() + step)
      ++runs.back();
    else
      runs.push_back(1);
  }
  return runs;
}

// The same edits with the arena open while the array first moves to a heap
// block and closed for the rest (an array cut from a chunk, then grown,
// shrunk, copied and moved as an edit does after a load); every chunk is
// freed with the last array.
TEST(SmallVectorArena, EditsAsStdVectorWithBlocksCutFromChunks) {
  const size_t live = ArrayArena::LiveChunks();
  {
    std::vector<std::function<void()>> rest;
    {
      ArrayArena arena(true);
      RunEdits<SmallVector<uint8_t, 8>>();
      RunEdits<SmallVector<int32_t, 0>>();
      RunEdits<SmallVector<IntPoint, 4>>();
      RunEdits<SmallVector<int*, 1>>();
      EXPECT_GE(arena.ChunkCount(), 1u);
    }
    EXPECT_EQ(ArrayArena::LiveChunks(), live) << "every array of the edits was freed";
  }
  // Arrays cut while the arena was open, edited after it closed.
  SmallVector<IntPoint, 4> a;
  SmallVector<int32_t, 0> b;
  std::vector<int> numbers;
  {
    ArrayArena arena(true);
    a.reserve(20);
    b.reserve(20);
    EXPECT_EQ(ArrayArena::LiveChunks(), live + 1);
  }
  EXPECT_EQ(ArrayArena::LiveChunks(), live + 1) << "closing leaves the blocks with their arrays";
  for (const Edit& edit : Edits()) {
    const std::vector<int> before = numbers;
    edit.apply(numbers);
    ApplyTo(edit.name, a, before);
    ApplyTo(edit.name, b, before);
    ExpectSame(a, numbers, edit.name);
    ExpectSame(b, numbers, edit.name);
  }
  a = SmallVector<IntPoint, 4>();
  b = SmallVector<int32_t, 0>();
  EXPECT_EQ(ArrayArena::LiveChunks(), live);
}

TEST(SmallVectorArena, ChunksLiveUntilTheirLastBlockIsFreed) {
  const size_t live = ArrayArena::LiveChunks();
  // 408 bytes each with the header: 40 in a chunk of 16 KB.
  std::vector<SmallVector<int32_t, 0>> arrays(100);
  SmallVector<int32_t, 0> large;
  SmallVector<int32_t, 0> later;
  {
    ArrayArena arena(true);
    EXPECT_EQ(arena.ChunkCount(), 0u) << "no chunk before a block is needed";
    for (size_t i = 0; i < arrays.size(); ++i) {
      arrays[i].reserve(100);
      for (int k = 0; k < 100; ++k) arrays[i].push_back(int32_t(i * 1000 + k));
    }
    // Each after the one before and its header, 40 to a chunk.
    EXPECT_EQ(Runs(arrays, 102), (std::vector<size_t>{40, 40, 20}));
    EXPECT_EQ(arena.ChunkCount(), 3u);
    EXPECT_EQ(ArrayArena::LiveChunks(), live + 3);
    // A block of more than an eighth of its chunk is a heap block of its own.
    large.reserve(ArrayArena::kFirstChunkBytes / 8 / 4);
    EXPECT_EQ(arena.ChunkCount(), 3u);
    {
      ArrayArena inner(true);  // a load within a load: its own chunks
      SmallVector<int32_t, 0> nested;
      nested.reserve(10);
      EXPECT_EQ(inner.ChunkCount(), 1u);
      EXPECT_EQ(ArrayArena::LiveChunks(), live + 4);
    }
    EXPECT_EQ(ArrayArena::LiveChunks(), live + 3) << "the inner arena's chunk went with its array";
    later.reserve(10);
    EXPECT_EQ(later.data(), arrays.back().data() + 102) << "the outer arena is open again";
  }
  // The first chunk's arrays freed, grown out of it or shrunk (the order an
  // edit may take): the chunk goes with the last of them.
  for (size_t i = 0; i < 39; ++i) {
    if (i % 3 == 0) arrays[i] = SmallVector<int32_t, 0>();
    if (i % 3 == 1) arrays[i].push_back(-1);  // a heap block now
    if (i % 3 == 2) {
      arrays[i].resize(3);
      arrays[i].shrink_to_fit();
    }
  }
  EXPECT_EQ(ArrayArena::LiveChunks(), live + 3);
  EXPECT_EQ(arrays[1].back(), -1);
  EXPECT_EQ(arrays[1][99], 1099);
  EXPECT_EQ(arrays[2], (std::vector<int32_t>{2000, 2001, 2002}));
  arrays[39].clear();
  arrays[39].shrink_to_fit();
  EXPECT_EQ(ArrayArena::LiveChunks(), live + 2);
  // The rest freed on another thread, as a pattern may be.
  later = SmallVector<int32_t, 0>();
  std::thread([&arrays] { arrays.clear(); }).join();
  EXPECT_EQ(ArrayArena::LiveChunks(), live);
  // Without an open arena, blocks are the heap's.
  SmallVector<int32_t, 0> plain;
  plain.reserve(10);
  EXPECT_EQ(ArrayArena::LiveChunks(), live);
}

// Blocks freed within a FreeRun leave their chunks in runs: arrays of two
// arenas freed interleaved (runs of one chunk broken by the other's), some
// on another thread meanwhile, in nested runs; a chunk still holding a
// block stays, the others go by the time the outermost run closes.
TEST(SmallVectorArena, FreeRunsReleaseEachChunkWithItsLastBlock) {
  const size_t live = ArrayArena::LiveChunks();
  std::vector<SmallVector<int32_t, 0>> first(100), second(50);
  const auto fill = [](std::vector<SmallVector<int32_t, 0>>& arrays, int32_t base) {
    ArrayArena arena(true);
    for (size_t i = 0; i < arrays.size(); ++i) arrays[i].assign(100, base + int32_t(i));
    return arena.ChunkCount();
  };
  const size_t chunks = fill(first, 0) + fill(second, 1000);
  ASSERT_EQ(chunks, 5u);  // 40 arrays to a chunk
  ASSERT_EQ(ArrayArena::LiveChunks(), live + chunks);
  {
    ArrayArena::FreeRun run;
    for (size_t i = 0; i < 40; ++i) {  // the first chunks of both, in turn
      first[i] = SmallVector<int32_t, 0>();
      if (i < 39) second[i] = SmallVector<int32_t, 0>();
    }
    {
      ArrayArena::FreeRun inner;
      std::thread([&first] {
        for (size_t i = 40; i < 80; ++i) first[i] = SmallVector<int32_t, 0>();
      }).join();
      for (size_t i = 80; i < 90; ++i) first[i] = SmallVector<int32_t, 0>();
      ArrayArena arena(true);  // blocks cut and freed within the run
      SmallVector<int32_t, 0> cut;
      cut.assign(10, 7);
      EXPECT_EQ(cut[9], 7);
    }
    for (size_t i = 40; i < 50; ++i) second[i] = SmallVector<int32_t, 0>();
  }
  // Left: first[90..99] (its third chunk) and second[39] (its first).
  EXPECT_EQ(ArrayArena::LiveChunks(), live + 2);
  EXPECT_EQ(first[95], std::vector<int32_t>(100, 95));
  EXPECT_EQ(second[39], std::vector<int32_t>(100, 1039));
  {
    ArrayArena::FreeRun run;
    first.clear();
    second.clear();
  }
  EXPECT_EQ(ArrayArena::LiveChunks(), live);
}

// Chunks grow with what the arena was asked for, up to 1 MB: the longer
// arrays of a large pattern (8 KB each) come to be cut from chunks too.
TEST(SmallVectorArena, ChunksGrowWithThePattern) {
  const size_t live = ArrayArena::LiveChunks();
  std::vector<SmallVector<IntPoint, 4>> arrays(1500);
  size_t chunks = 0;
  {
    ArrayArena arena(true);
    for (auto& array : arrays) array.assign(1000, IntPoint{1, 2});
    chunks = arena.ChunkCount();
    EXPECT_EQ(ArrayArena::LiveChunks(), live + chunks);
  }
  EXPECT_EQ(arrays[1499].data(), arrays[1498].data() + 1001) << "cut one after the other";
  // The most arrays one after the other: a chunk of 1 MB holds 130.
  const std::vector<size_t> runs = Runs(arrays, 1001);
  EXPECT_EQ(*std::max_element(runs.begin(), runs.end()), (ArrayArena::kLargestChunkBytes - 16) / 8008);
  EXPECT_LT(chunks, 50u) << "chunks of up to 1 MB for some 12 MB";
  EXPECT_GE(chunks, 12u);
  arrays.clear();
  EXPECT_EQ(ArrayArena::LiveChunks(), live);
}

}  // namespace small_vector_arena

}  // namespace
