#include "platform/archive_fields.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <list>
#include <memory>
#include <thread>
#include <vector>

#include "platform/archive_list.h"

namespace {

// Two small serialisable classes: a node with a value, a link and an
// object array, and a leaf with a value only.
class CTestLeaf : public CObject {
 public:
  const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
  static const CRuntimeClass runtimeClass;
  int32_t value = 0;
};

class CTestNode : public CObject {
 public:
  const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
  static const CRuntimeClass runtimeClass;
  int32_t value = 0;
  CTestNode* next = nullptr;
  std::vector<CObject*> items;
};

// An object holding one array of plain values.
class CTestArray : public CObject {
 public:
  const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
  static const CRuntimeClass runtimeClass;
  std::vector<int64_t> values;
};

void ArrayFields(CObject* object, sq5::ArchiveFields& f) {
  f.ValueArray(static_cast<CTestArray*>(object)->values);
}

// A memory stream that does not tell how many bytes are left (as a pipe).
class UnsizedStream : public sq5::MemoryArchiveStream {
 public:
  using MemoryArchiveStream::MemoryArchiveStream;
  uint64_t Remaining() const override { return UINT64_MAX; }
};

void LeafFields(CObject* object, sq5::ArchiveFields& f) {
  f.Int(static_cast<CTestLeaf*>(object)->value);
}
void NodeFields(CObject* object, sq5::ArchiveFields& f) {
  auto* node = static_cast<CTestNode*>(object);
  f.Int(node->value);
  f.Object(node->next);
  f.ObjectArray(node->items);
}

const CRuntimeClass CTestLeaf::runtimeClass = {
    "CTestLeaf", 1, [] { return static_cast<CObject*>(new CTestLeaf); }, LeafFields,
    &CObject::runtimeClass};
const CRuntimeClass CTestNode::runtimeClass = {
    "CTestNode", 2, [] { return static_cast<CObject*>(new CTestNode); }, NodeFields,
    &CObject::runtimeClass};

const CRuntimeClass CTestArray::runtimeClass = {
    "CTestArray", 1, [] { return static_cast<CObject*>(new CTestArray); }, ArrayFields,
    &CObject::runtimeClass};

// An object whose plain fields run in groups between references, so that
// its field function is stopped and resumed at slots and inside arrays.
class CTestRecord : public CObject {
 public:
  const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
  static const CRuntimeClass runtimeClass;
  int32_t a = 0;
  uint8_t b = 0;
  int64_t c = 0;
  CObject* first = nullptr;
  std::vector<CObject*> items;
  uint16_t d = 0;
  int32_t e = 0;
  std::vector<int32_t> values;
  std::vector<CObject*> more;
  CObject* last = nullptr;
};

void RecordFields(CObject* object, sq5::ArchiveFields& f) {
  auto& r = *static_cast<CTestRecord*>(object);
  f.Values(r.a, r.b, r.c);
  f.AnyObject(r.first);
  f.ObjectArray(r.items);
  f.Values(r.d, r.e);
  f.ValueArray(r.values);
  f.ObjectArray(r.more);
  f.AnyObject(r.last);
  f.Byte(r.b);
}

const CRuntimeClass CTestRecord::runtimeClass = {
    "CTestRecord", 1, [] { return static_cast<CObject*>(new CTestRecord); }, RecordFields,
    &CObject::runtimeClass};

// The same fields listed both ways: CTestRun's function runs its values
// and arrays between references as Plain runs, through the visitor Visit
// hands it (a FirstLoad on a load's first call); CTestRunApart, stored
// under the same class name, lists each through its own call.
class CTestRun : public CObject {
 public:
  const CRuntimeClass* GetRuntimeClass() const override { return &runtimeClass; }
  static const CRuntimeClass runtimeClass;
  int32_t a = 0;
  uint8_t b = 0;
  int64_t c = 0;
  CObject* first = nullptr;
  std::vector<CObject*> items;
  uint16_t d = 0;
  std::vector<int32_t> values;
  int64_t e = 0;
  uint8_t f = 0;
  std::vector<int64_t> wide;
  std::vector<uint8_t> bytes;
  std::vector<CObject*> more;
  CObject* last = nullptr;
  int32_t g = 0;
};

class CTestRunApart : public CTestRun {
 public:
  const CRuntimeClass* GetRuntimeClass() const override { return &apartClass; }
  static const CRuntimeClass apartClass;
};

template <class Fields>
void RunFieldsOf(CTestRun& r, Fields& f) {
  f.Plain(r.a, r.b, r.c);
  f.AnyObject(r.first);
  f.ObjectArray(r.items);
  f.Plain(r.d, r.values, r.e, r.f, r.wide, r.bytes);
  f.ObjectArray(r.more);
  f.AnyObject(r.last);
  f.Plain(r.g);
  if (f.IsLoading() && f.Complete()) r.g += 1000000;  // a fix-up once the object is whole
}
void RunFields(CObject* object, sq5::ArchiveFields& f) {
  f.Visit([object](auto& visitor) { RunFieldsOf(*static_cast<CTestRun*>(object), visitor); });
}
void RunApartFields(CObject* object, sq5::ArchiveFields& f) {
  auto& r = *static_cast<CTestRun*>(object);
  f.Values(r.a, r.b, r.c);
  f.AnyObject(r.first);
  f.ObjectArray(r.items);
  f.Value(r.d);
  f.ValueArray(r.values);
  f.Values(r.e, r.f);
  f.ValueArray(r.wide);
  f.ValueArray(r.bytes);
  f.ObjectArray(r.more);
  f.AnyObject(r.last);
  f.Int(r.g);
}

const CRuntimeClass CTestRun::runtimeClass = {
    "CTestRun", 1, [] { return static_cast<CObject*>(new CTestRun); }, RunFields,
    &CObject::runtimeClass};
const CRuntimeClass CTestRunApart::apartClass = {
    "CTestRun", 1, [] { return static_cast<CObject*>(new CTestRunApart); }, RunApartFields,
    &CObject::runtimeClass};

// A memory stream that hands out at most `chunk` bytes a read.
class ChunkedStream : public sq5::MemoryArchiveStream {
 public:
  ChunkedStream(const std::vector<unsigned char>& bytes, size_t chunk)
      : MemoryArchiveStream(bytes.data(), bytes.size()), chunk_(chunk) {}
  size_t ReadSome(void* data, size_t size) override {
    return MemoryArchiveStream::ReadSome(data, std::min(size, chunk_));
  }

 private:
  size_t chunk_;
};

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CRuntimeClass::Register(&CTestArray::runtimeClass);
    CRuntimeClass::Register(&CTestLeaf::runtimeClass);
    CRuntimeClass::Register(&CTestNode::runtimeClass);
    CRuntimeClass::Register(&CTestRecord::runtimeClass);
    CRuntimeClass::Register(&CTestRun::runtimeClass);
  }
  template <class F>
  std::vector<unsigned char> Store(F write) {
    std::vector<unsigned char> bytes;
    sq5::MemoryArchiveStream stream(&bytes);
    CArchive ar(stream, CArchive::store);
    write(ar);
    ar.Flush();
    return bytes;
  }
  // Loads one object of class required; the archive keeps the objects.
  CObject* Load(const std::vector<unsigned char>& bytes, const CRuntimeClass* required) {
    if (ar_) ar_->DeleteLoadedObjects();
    stream_ = std::make_unique<sq5::MemoryArchiveStream>(bytes.data(), bytes.size());
    ar_ = std::make_unique<CArchive>(*stream_, CArchive::load);
    return ar_->ReadObject(required);
  }
  // The cause of the failure of loading bytes, or -1 when it loaded.
  int LoadFailure(const std::vector<unsigned char>& bytes, const CRuntimeClass* required) {
    try {
      Load(bytes, required);
    } catch (const CArchiveException& e) {
      ar_->DeleteLoadedObjects();
      return e.m_cause;
    }
    ar_->DeleteLoadedObjects();
    return -1;
  }
  void TearDown() override {
    if (ar_) ar_->DeleteLoadedObjects();
  }

  std::unique_ptr<sq5::MemoryArchiveStream> stream_;
  std::unique_ptr<CArchive> ar_;
};

std::vector<unsigned char> Bytes(std::initializer_list<int> values) {
  std::vector<unsigned char> bytes;
  for (int v : values) bytes.push_back(static_cast<unsigned char>(v));
  return bytes;
}

TEST_F(ArchiveTest, CountsUseSixteenBitsAndEscapeToThirtyTwo) {
  struct Case {
    uint32_t count;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {0, Bytes({0, 0})},
      {0x1234, Bytes({0x34, 0x12})},
      {0xFFFE, Bytes({0xFE, 0xFF})},
      {0xFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
      {0x12345678, Bytes({0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12})},
  };
  for (const Case& c : cases) {
    auto bytes = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
    EXPECT_EQ(bytes, c.bytes) << c.count;
    sq5::MemoryArchiveStream stream(bytes.data(), bytes.size());
    CArchive ar(stream, CArchive::load);
    EXPECT_EQ(ar.ReadCount(), c.count);
  }
}

TEST_F(ArchiveTest, ObjectTagsNewClassClassReferenceBackReferenceAndNull) {
  CTestNode first, second;
  first.value = 7;
  first.next = &second;
  second.value = 8;
  second.next = &first;  // a cycle
  auto bytes = Store([&](CArchive& ar) { ar.WriteObject(&first); });
  // new class (index 1), object 2: value, then its link: class 1 again
  // (tag 0x8001), object 3: value, a back-reference to object 2, no items;
  // then object 2's empty items.
  std::vector<unsigned char> expected = Bytes({0xFF, 0xFF, 2, 0, 9, 0});
  for (char c : std::string("CTestNode")) expected.push_back(static_cast<unsigned char>(c));
  for (int v : {7, 0, 0, 0, 0x01, 0x80, 8, 0, 0, 0, 2, 0, 0, 0, 0, 0}) expected.push_back(v);
  EXPECT_EQ(bytes, expected);

  auto* loaded = static_cast<CTestNode*>(Load(bytes, &CTestNode::runtimeClass));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->value, 7);
  ASSERT_NE(loaded->next, nullptr);
  EXPECT_EQ(loaded->next->value, 8);
  EXPECT_EQ(loaded->next->next, loaded);  // the cycle is one object again
  EXPECT_EQ(ar_->LoadedObjects().size(), 2u);

  auto null = Store([&](CArchive& ar) { ar.WriteObject(nullptr); });
  EXPECT_EQ(null, Bytes({0, 0}));
  EXPECT_EQ(Load(null, &CTestNode::runtimeClass), nullptr);
}

TEST_F(ArchiveTest, LargeIndexesUseTheWideForms) {
  // 0x8000 leaves fill the small index range; then a new class and two
  // objects of it, and back-references to an early and a late leaf.
  std::vector<std::unique_ptr<CTestLeaf>> leaves;
  CTestNode root;
  for (int i = 0; i < 0x8000; ++i) {
    leaves.push_back(std::make_unique<CTestLeaf>());
    leaves.back()->value = i;
    root.items.push_back(leaves.back().get());
  }
  CTestNode late1, late2;
  late1.next = &late2;
  root.items.push_back(&late1);
  root.items.push_back(leaves.front().get());
  root.items.push_back(leaves.back().get());
  auto bytes = Store([&](CArchive& ar) { ar.WriteObject(&root); });

  // Indexes: class CTestNode 1, root 2, class CTestLeaf 3, leaves 4..0x8003.
  // late1 is written with the node class reference (small), index 0x8004;
  // late2 as well, index 0x8005. The last leaf is 0x8003: a wide reference.
  const size_t tail = bytes.size();
  auto at = [&](size_t from_end) { return bytes[tail - from_end]; };
  // Last item: 0x7FFF then 0x00008003.
  EXPECT_EQ(at(6), 0xFF);
  EXPECT_EQ(at(5), 0x7F);
  EXPECT_EQ(at(4), 0x03);
  EXPECT_EQ(at(3), 0x80);
  EXPECT_EQ(at(2), 0x00);
  EXPECT_EQ(at(1), 0x00);
  // The one before: leaf 0 at index 4, a small reference.
  EXPECT_EQ(at(8), 0x04);
  EXPECT_EQ(at(7), 0x00);

  auto* loaded = static_cast<CTestNode*>(Load(bytes, &CTestNode::runtimeClass));
  ASSERT_EQ(loaded->items.size(), 0x8003u);
  EXPECT_EQ(static_cast<CTestLeaf*>(loaded->items[0x7FFF])->value, 0x7FFF);
  EXPECT_EQ(loaded->items[0x8001], loaded->items[0]);
  EXPECT_EQ(loaded->items[0x8002], loaded->items[0x7FFF]);
  auto* l1 = static_cast<CTestNode*>(loaded->items[0x8000]);
  ASSERT_NE(l1->next, nullptr);
}

TEST_F(ArchiveTest, ClassTagBeyondTheSmallRangeUsesTheWideForm) {
  // A class first met after 0x7FFF indexes, then met again.
  CTestNode root;
  std::vector<std::unique_ptr<CTestNode>> nodes;
  for (int i = 0; i < 0x7FFF; ++i) {
    nodes.push_back(std::make_unique<CTestNode>());
    root.items.push_back(nodes.back().get());
  }
  CTestLeaf a, b;
  root.items.push_back(&a);
  root.items.push_back(&b);
  auto bytes = Store([&](CArchive& ar) { ar.WriteObject(&root); });
  // Leaf class at index 0x8002 (after the node class, the root and 0x7FFF
  // nodes); leaf a 0x8003; leaf b refers to its class by 0x7FFF 0x80008002.
  const size_t tail = bytes.size();
  std::vector<unsigned char> last(bytes.begin() + tail - 10, bytes.end());
  EXPECT_EQ(last, Bytes({0xFF, 0x7F, 0x02, 0x80, 0x00, 0x80, 0, 0, 0, 0}));
  auto* loaded = static_cast<CTestNode*>(Load(bytes, &CTestNode::runtimeClass));
  ASSERT_EQ(loaded->items.size(), 0x8001u);
  EXPECT_TRUE(loaded->items.back()->IsKindOf(&CTestLeaf::runtimeClass));
  EXPECT_NE(loaded->items[0x7FFF], loaded->items[0x8000]);
}

// Classes met late, between objects: a reference names the same object or
// class whether its index lies before the last class or past it, whether
// the class lies within the first indexes or far beyond them, and a tag
// that names the other kind is refused with its message.
TEST_F(ArchiveTest, ReferencesOnEitherSideOfLateClassesReadBackTheirObjects) {
  // Indexes: class CTestNode 1, root 2, class CTestLeaf 3, leaves 4..1203,
  // class CTestArray 1204, a0 1205, a1 1206, node 1207.
  CTestNode root, node;
  std::vector<std::unique_ptr<CTestLeaf>> leaves;
  for (int i = 0; i < 1200; ++i) {
    leaves.push_back(std::make_unique<CTestLeaf>());
    leaves.back()->value = i;
    root.items.push_back(leaves.back().get());
  }
  CTestArray a0, a1;
  a1.values = {0x1122334455667788};
  node.next = &root;  // before the last class
  root.items.insert(root.items.end(), {&a0, leaves[0].get(), leaves[1199].get(), &a1, &a0, &node,
                                       &node, leaves[7].get()});
  auto good = Store([&](CArchive& ar) { ar.WriteObject(&root); });
  auto* loaded = static_cast<CTestNode*>(Load(good, &CTestNode::runtimeClass));
  ASSERT_EQ(loaded->items.size(), 1208u);
  const auto& items = loaded->items;
  EXPECT_TRUE(items[1200]->IsKindOf(&CTestArray::runtimeClass));
  EXPECT_EQ(items[1201], items[0]);
  EXPECT_EQ(items[1202], items[1199]);
  EXPECT_EQ(static_cast<CTestLeaf*>(items[1202])->value, 1199);
  ASSERT_TRUE(items[1203]->IsKindOf(&CTestArray::runtimeClass));
  EXPECT_EQ(static_cast<CTestArray*>(items[1203])->values, a1.values);
  EXPECT_EQ(items[1204], items[1200]);
  ASSERT_TRUE(items[1205]->IsKindOf(&CTestNode::runtimeClass));
  EXPECT_EQ(static_cast<CTestNode*>(items[1205])->next, loaded);
  EXPECT_EQ(items[1206], items[1205]);
  EXPECT_EQ(items[1207], items[7]);
  EXPECT_EQ(ar_->LoadedObjects().size(), 1204u);

  // The tag that follows a1's body: the back-reference to a0 (1205).
  const unsigned char mark[] = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
  const size_t at = size_t(std::search(good.begin(), good.end(), mark, mark + 8) - good.begin()) + 8;
  ASSERT_EQ(good[at] | good[at + 1] << 8, 1205);
  struct Case {
    int tag;
    int cause;
    const char* detail;
  } cases[] = {
      {1204, CArchiveException::badIndex, "bad object reference"},  // the late class
      {1, CArchiveException::badIndex, "bad object reference"},     // the first class
      {1207, CArchiveException::badIndex, "bad object reference"},  // not yet met
      {0x8000 | 1205, CArchiveException::badIndex, "bad class reference"},
      {0x8000 | 1203, CArchiveException::badIndex, "bad class reference"},
      {0x8000 | 5, CArchiveException::badIndex, "bad class reference"},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes = good;
    bytes[at] = static_cast<unsigned char>(c.tag);
    bytes[at + 1] = static_cast<unsigned char>(c.tag >> 8);
    int cause = -1;
    std::string detail;
    try {
      Load(bytes, &CTestNode::runtimeClass);
    } catch (const CArchiveException& e) {
      cause = e.m_cause;
      detail = e.m_detail;
    }
    ar_->DeleteLoadedObjects();
    EXPECT_EQ(cause, c.cause) << c.tag;
    EXPECT_EQ(detail, c.detail) << c.tag;
  }
}

TEST_F(ArchiveTest, LongChainsNeedNoRecursion) {
  const int kLength = 300000;
  std::vector<CTestNode> chain(kLength);
  for (int i = 0; i + 1 < kLength; ++i) {
    chain[i].value = i;
    chain[i].next = &chain[i + 1];
  }
  chain.back().next = &chain.front();
  auto bytes = Store([&](CArchive& ar) { ar.WriteObject(&chain[0]); });
  auto* node = static_cast<CTestNode*>(Load(bytes, &CTestNode::runtimeClass));
  for (int i = 0; i < kLength; ++i) {
    ASSERT_EQ(node->value, chain[i].value);
    node = node->next;
  }
  EXPECT_EQ(node, ar_->LoadedObjects().front());
}

TEST_F(ArchiveTest, DamagedInputIsRefusedWithTheArchiveCause) {
  CTestNode node;
  CTestLeaf leaf;
  node.items.push_back(&leaf);
  node.items.push_back(&leaf);
  auto good = Store([&](CArchive& ar) { ar.WriteObject(&node); });
  ASSERT_EQ(LoadFailure(good, &CTestNode::runtimeClass), -1);

  // Every truncation ends the file early.
  for (size_t size = 0; size < good.size(); ++size) {
    std::vector<unsigned char> cut(good.begin(), good.begin() + size);
    EXPECT_EQ(LoadFailure(cut, &CTestNode::runtimeClass), CArchiveException::endOfFile) << size;
  }
  // The wrong class for the slot.
  EXPECT_EQ(LoadFailure(good, &CTestLeaf::runtimeClass), CArchiveException::badClass);

  auto patched = [&](size_t offset, std::initializer_list<int> values) {
    std::vector<unsigned char> bytes = good;
    for (int v : values) bytes[offset++] = static_cast<unsigned char>(v);
    return bytes;
  };
  const size_t name = 6;  // the class name starts after tag, schema, length
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    int cause;
  } cases[] = {
      {"unknown class", patched(name, {'X'}), CArchiveException::badClass},
      {"schema newer than the class", patched(2, {3}), CArchiveException::badIndex},
      {"schema 0", patched(2, {0}), CArchiveException::badIndex},
      {"class name too long", patched(4, {64}), CArchiveException::badClass},
      // The second item is a back-reference to object 4 (the leaf).
      {"reference beyond the objects", patched(good.size() - 2, {9}), CArchiveException::badIndex},
      {"reference to a class", patched(good.size() - 2, {1}), CArchiveException::badIndex},
      {"class reference to an object", patched(good.size() - 2, {2, 0x80}),
       CArchiveException::badIndex},
      {"count beyond the file", patched(name + 9 + 4 + 2, {0xFF, 0x7F}),
       CArchiveException::endOfFile},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LoadFailure(c.bytes, &CTestNode::runtimeClass), c.cause) << c.what;
}

// A record whose groups and arrays lie anywhere across the buffer's
// refills, whose body stops for new objects in slots and arrays (records
// within records) and resumes, reads back the same; cut anywhere, it ends
// the file early.
TEST_F(ArchiveTest, FieldGroupsAndResumedBodiesReadAlikeAcrossRefills) {
  std::vector<std::unique_ptr<CTestRecord>> records;
  std::vector<std::unique_ptr<CTestLeaf>> leaves;
  const auto record = [&](int32_t n) {
    records.push_back(std::make_unique<CTestRecord>());
    CTestRecord* r = records.back().get();
    r->a = n;
    r->b = uint8_t(n * 7);
    r->c = (int64_t(n) << 40) - 3;
    r->d = uint16_t(n * 11);
    r->e = -n;
    for (int i = 0; i < n % 5; ++i) r->values.push_back(n * 100 + i);
    return r;
  };
  const auto leaf = [&](int32_t n) {
    leaves.push_back(std::make_unique<CTestLeaf>());
    leaves.back()->value = n;
    return leaves.back().get();
  };
  CTestRecord* root = record(1);
  CTestRecord* inner = record(2);
  root->first = inner;                 // a new object in a slot
  inner->items = {leaf(3), record(4)};  // new objects inside an array
  inner->more = {root, inner->items[0], nullptr};  // back-references and a null
  root->items = {record(5), inner, leaf(6)};
  root->more = {record(7), record(8)};  // a second array after a resumed one
  root->last = leaf(9);
  auto bytes = Store([&](CArchive& ar) { ar.WriteObject(root); });

  // The objects in load order with their values, as text.
  const auto describe = [](const CArchive& ar) {
    std::string text;
    std::vector<const CObject*> order(ar.LoadedObjects().begin(), ar.LoadedObjects().end());
    const auto index = [&](const CObject* o) {
      return o == nullptr ? -1L : long(std::find(order.begin(), order.end(), o) - order.begin());
    };
    for (const CObject* o : order) {
      if (o->GetRuntimeClass() == &CTestLeaf::runtimeClass) {
        text += "leaf " + std::to_string(static_cast<const CTestLeaf*>(o)->value) + "\n";
        continue;
      }
      const auto& r = *static_cast<const CTestRecord*>(o);
      text += "record " + std::to_string(r.a) + " " + std::to_string(r.b) + " " + std::to_string(r.c) +
              " " + std::to_string(r.d) + " " + std::to_string(r.e) + " first " +
              std::to_string(index(r.first)) + " last " + std::to_string(index(r.last)) + " items";
      for (const CObject* i : r.items) text += " " + std::to_string(index(i));
      text += " more";
      for (const CObject* i : r.more) text += " " + std::to_string(index(i));
      text += " values";
      for (int32_t v : r.values) text += " " + std::to_string(v);
      text += "\n";
    }
    return text;
  };
  Load(bytes, &CTestRecord::runtimeClass);
  const std::string whole = describe(*ar_);
  ASSERT_EQ(ar_->LoadedObjects().size(), records.size() + leaves.size());
  EXPECT_NE(whole.find("record 1 7 1099511627773 11 -1 first 1 last 8 items 4 1 5 more 6 7 values 100\n"),
            std::string::npos)
      << whole;
  EXPECT_NE(whole.find("record 2 14 2199023255549 22 -2 first -1 last -1 items 2 3 more 0 2 -1 values 200 201\n"),
            std::string::npos)
      << whole;
  ar_->DeleteLoadedObjects();
  for (size_t chunk : {1, 2, 3, 5, 7, 13}) {
    ChunkedStream stream(bytes, chunk);
    CArchive ar(stream, CArchive::load);
    ar.ReadObject(&CTestRecord::runtimeClass);
    EXPECT_EQ(describe(ar), whole) << chunk;
    ar.DeleteLoadedObjects();
  }
  for (size_t size = 0; size < bytes.size(); ++size) {
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + size);
    EXPECT_EQ(LoadFailure(cut, &CTestRecord::runtimeClass), CArchiveException::endOfFile) << size;
  }
}

// Records nested in each other's arrays and slots far deeper than a load
// reads bodies in place: the deeper bodies wait on the frame stack and
// their holders resume in the middle of an array (after a new element,
// before back-references, nulls and further new ones) or after a slot.
// Stored again, the loaded records give the same bytes; cut anywhere, the
// input ends the file early.
TEST_F(ArchiveTest, BodiesDeeperThanTheNestedRunsResumeWithinArraysAndAfterSlots) {
  const int kDepth = 40;
  std::vector<std::unique_ptr<CTestRecord>> records;
  std::vector<std::unique_ptr<CTestLeaf>> leaves;
  const auto leaf = [&](int32_t n) {
    leaves.push_back(std::make_unique<CTestLeaf>());
    leaves.back()->value = n;
    return leaves.back().get();
  };
  for (int i = 0; i < kDepth; ++i) {
    records.push_back(std::make_unique<CTestRecord>());
    records.back()->a = i;
    records.back()->e = -i;
    for (int k = 0; k < i % 4; ++k) records.back()->values.push_back(i * 10 + k);
  }
  for (int i = 0; i < kDepth; ++i) {
    CTestRecord& r = *records[i];
    CTestRecord* next = i + 1 < kDepth ? records[i + 1].get() : nullptr;
    if (i % 2 == 0) {
      r.items = {leaf(i), next, nullptr, leaf(-i), records[0].get()};  // deeper in an array
      r.more = {next, leaf(1000 + i)};
    } else {
      r.first = next;  // deeper in a slot
      r.items = {leaf(i)};
      r.more = {records[i - 1].get(), nullptr, leaf(2000 + i)};
    }
    r.last = leaf(3000 + i);
  }
  auto bytes = Store([&](CArchive& ar) { ar.WriteObject(records[0].get()); });
  for (size_t chunk : {size_t(1) << 20, size_t{1}, size_t{7}}) {
    ChunkedStream stream(bytes, chunk);
    CArchive ar(stream, CArchive::load);
    CObject* root = ar.ReadObject(&CTestRecord::runtimeClass);
    EXPECT_EQ(ar.LoadedObjects().size(), records.size() + leaves.size()) << chunk;
    EXPECT_EQ(Store([&](CArchive& again) { again.WriteObject(root); }), bytes) << chunk;
    ar.DeleteLoadedObjects();
  }
  for (size_t size = 0; size < bytes.size(); ++size) {
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + long(size));
    ASSERT_EQ(LoadFailure(cut, &CTestRecord::runtimeClass), CArchiveException::endOfFile) << size;
  }
}

// Runs of values and arrays between references (ArchiveFields::Plain, read
// on an object's first call through a FirstLoad) store the bytes that their
// fields listed one by one store, and load them back alike whatever the
// input: in one piece, handed out a few bytes at a time (runs and arrays
// across the buffer's refills), of unknown size, with arrays of the long
// count form and longer than the buffer, and with bodies nested deeper
// than a load reads in place (functions stopped after a slot or within an
// array, the rest of them run again through ArchiveFields). Cut anywhere,
// the input ends the file early.
TEST_F(ArchiveTest, PlainRunsStoreAndLoadAsTheirFieldsOneByOne) {
  std::vector<std::unique_ptr<CTestRun>> runs;
  std::vector<std::unique_ptr<CTestLeaf>> leaves;
  const auto leaf = [&](int32_t n) {
    leaves.push_back(std::make_unique<CTestLeaf>());
    leaves.back()->value = n;
    return leaves.back().get();
  };
  const auto run = [&](int32_t n, size_t longValues) {
    runs.push_back(std::make_unique<CTestRunApart>());
    CTestRun& r = *runs.back();
    r.a = n;
    r.b = uint8_t(n * 7);
    r.c = (int64_t(n) << 40) - 3;
    r.d = uint16_t(n * 11);
    for (int i = 0; i < n % 6; ++i) r.values.push_back(n * 100 + i);
    for (size_t i = 0; i < longValues; ++i) r.values.push_back(int32_t(i * 2654435761u));
    r.e = -n;
    r.f = uint8_t(n);
    for (int i = 0; i < n % 3; ++i) r.wide.push_back((int64_t(n) << 33) + i);
    for (int i = 0; i < n % 4; ++i) r.bytes.push_back(uint8_t(n + i));
    r.g = n * 3;
    return &r;
  };
  // A chain of 40 through slots and arrays, with runs of every shape; two
  // of them hold arrays in the long count form, one longer than a buffer.
  const int kDepth = 40;
  for (int i = 0; i < kDepth; ++i)
    run(i, i == 5 ? 0xFFFF : i == 17 ? 80000 : i == 30 ? 0xFFFE : 0);
  for (int i = 0; i < kDepth; ++i) {
    CTestRun& r = *runs[i];
    CTestRun* next = i + 1 < kDepth ? runs[i + 1].get() : nullptr;
    if (i % 3 == 0) {
      r.items = {leaf(i), next, nullptr, runs[0].get()};  // deeper within an array
      r.more = {leaf(1000 + i)};
    } else {
      r.first = next;  // deeper after a slot
      r.more = {runs[i - 1].get(), nullptr, leaf(2000 + i)};
    }
    if (i % 2 == 0) r.last = leaf(3000 + i);
  }
  const auto store = [&](CObject* root) { return Store([&](CArchive& ar) { ar.WriteObject(root); }); };
  const auto bytes = store(runs[0].get());
  {
    // Stored through the Plain runs, the objects give the same bytes.
    std::vector<std::unique_ptr<CTestRun>> again;
    for (auto& r : runs) {
      again.push_back(std::make_unique<CTestRun>());
      static_cast<CTestRun&>(*again.back()) = *r;
    }
    const auto map = [&](CObject* o) -> CObject* {
      for (size_t i = 0; i < runs.size(); ++i)
        if (o == runs[i].get()) return again[i].get();
      return o;
    };
    for (auto& r : again) {
      r->first = map(r->first);
      for (auto& o : r->items) o = map(o);
      for (auto& o : r->more) o = map(o);
    }
    EXPECT_EQ(store(again[0].get()), bytes);
  }

  // The objects in load order with their values, as text (the fix-up made
  // once per object).
  const auto describe = [](const CArchive& ar) {
    std::string text;
    std::vector<const CObject*> order(ar.LoadedObjects().begin(), ar.LoadedObjects().end());
    const auto index = [&](const CObject* o) {
      return o == nullptr ? -1L : long(std::find(order.begin(), order.end(), o) - order.begin());
    };
    for (const CObject* o : order) {
      if (o->GetRuntimeClass() == &CTestLeaf::runtimeClass) {
        text += "leaf " + std::to_string(static_cast<const CTestLeaf*>(o)->value) + "\n";
        continue;
      }
      const auto& r = *static_cast<const CTestRun*>(o);
      text += "run " + std::to_string(r.a) + " " + std::to_string(r.b) + " " + std::to_string(r.c) + " " +
              std::to_string(r.d) + " " + std::to_string(r.e) + " " + std::to_string(r.f) + " " +
              std::to_string(r.g) + " first " + std::to_string(index(r.first)) + " last " +
              std::to_string(index(r.last)) + " items";
      for (const CObject* i : r.items) text += " " + std::to_string(index(i));
      text += " more";
      for (const CObject* i : r.more) text += " " + std::to_string(index(i));
      uint64_t sum = 0;  // (wrapping)
      for (int32_t v : r.values) sum = sum * 31 + uint64_t(v);
      for (int64_t v : r.wide) sum = sum * 31 + uint64_t(v);
      for (uint8_t v : r.bytes) sum = sum * 31 + v;
      text += " arrays " + std::to_string(r.values.size()) + " " + std::to_string(r.wide.size()) + " " +
              std::to_string(r.bytes.size()) + " " + std::to_string(sum) + "\n";
    }
    return text;
  };
  Load(bytes, &CTestRun::runtimeClass);
  const std::string whole = describe(*ar_);
  ASSERT_EQ(ar_->LoadedObjects().size(), runs.size() + leaves.size());
  EXPECT_NE(whole.find("run 0 0 -3 0 0 0 1000000 first -1 last "), std::string::npos) << whole;
  for (const auto& r : runs) {
    const auto& loaded = *std::find_if(ar_->LoadedObjects().begin(), ar_->LoadedObjects().end(),
                                       [&](const CObject* o) {
                                         return o->GetRuntimeClass() == &CTestRun::runtimeClass &&
                                                static_cast<const CTestRun*>(o)->a == r->a;
                                       });
    const auto& l = *static_cast<const CTestRun*>(loaded);
    EXPECT_EQ(l.values, r->values) << r->a;
    EXPECT_EQ(l.wide, r->wide) << r->a;
    EXPECT_EQ(l.bytes, r->bytes) << r->a;
    EXPECT_EQ(l.g, r->g + 1000000) << r->a;
  }
  ar_->DeleteLoadedObjects();
  for (size_t chunk : {1, 2, 3, 5, 7, 13, 4093}) {
    ChunkedStream stream(bytes, chunk);
    CArchive ar(stream, CArchive::load);
    ar.ReadObject(&CTestRun::runtimeClass);
    EXPECT_EQ(describe(ar), whole) << chunk;
    ar.DeleteLoadedObjects();
  }
  {
    UnsizedStream stream(bytes.data(), bytes.size());
    CArchive ar(stream, CArchive::load);
    ar.ReadObject(&CTestRun::runtimeClass);
    EXPECT_EQ(describe(ar), whole) << "unsized";
    ar.DeleteLoadedObjects();
  }
  // Every cut (the long arrays' elements in steps) ends the file early.
  for (size_t size = 0; size < bytes.size(); size += size < 4096 || bytes.size() - size < 4096 ? 1 : 4999) {
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + long(size));
    ASSERT_EQ(LoadFailure(cut, &CTestRun::runtimeClass), CArchiveException::endOfFile) << size;
  }
}

// An object's class passes a slot's checks once for all its objects in that
// slot; in another slot they are checked again, whether the object is new
// or met before.
TEST_F(ArchiveTest, AClassAcceptedInOneSlotIsCheckedAgainInAnother) {
  CTestNode node, second;
  CTestLeaf leaf;
  node.value = 0x5A5A5A5A;
  node.items = {&leaf, &second};
  second.value = 0x6B6B6B6B;
  second.next = &node;  // a back-reference to object 2
  auto good = Store([&](CArchive& ar) { ar.WriteObject(&node); });
  ASSERT_EQ(LoadFailure(good, &CTestNode::runtimeClass), -1);
  const unsigned char mark[] = {0x6B, 0x6B, 0x6B, 0x6B};
  const size_t next = size_t(std::search(good.begin(), good.end(), mark, mark + 4) - good.begin()) + 4;
  ASSERT_LT(next + 2, good.size());
  std::vector<unsigned char> leafInNext = good;  // the leaf (object 4) met before
  leafInNext[next] = 4;
  EXPECT_EQ(LoadFailure(leafInNext, &CTestNode::runtimeClass), CArchiveException::badClass);
  std::vector<unsigned char> newLeafInNext(good.begin(), good.begin() + long(next));
  for (int v : {0x03, 0x80, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00})  // a leaf (class 3) of value 1, then no items
    newLeafInNext.push_back(static_cast<unsigned char>(v));
  EXPECT_EQ(LoadFailure(newLeafInNext, &CTestNode::runtimeClass), CArchiveException::badClass);
}

TEST_F(ArchiveTest, ArraysGrowOnlyWithTheirBytes) {
  CTestArray array;
  for (int i = 0; i < 100000; ++i) array.values.push_back(int64_t(i) << 20);
  auto bytes = Store([&](CArchive& ar) { ar.WriteObject(&array); });
  for (bool sized : {true, false}) {
    std::unique_ptr<sq5::MemoryArchiveStream> stream =
        sized ? std::make_unique<sq5::MemoryArchiveStream>(bytes.data(), bytes.size())
              : std::make_unique<UnsizedStream>(bytes.data(), bytes.size());
    CArchive ar(*stream, CArchive::load);
    auto* loaded = static_cast<CTestArray*>(ar.ReadObject(&CTestArray::runtimeClass));
    EXPECT_EQ(loaded->values, array.values);
    ar.DeleteLoadedObjects();
  }
  // A count of 2^32 - 2 elements in a short input: refused at once when the
  // size is known, after the bytes run out when it is not.
  std::vector<unsigned char> claim(bytes.begin(), bytes.begin() + 16);  // class tag
  for (int b : {0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}) claim.push_back(static_cast<unsigned char>(b));
  claim.resize(4096, 0);
  for (bool sized : {true, false}) {
    std::unique_ptr<sq5::MemoryArchiveStream> stream =
        sized ? std::make_unique<sq5::MemoryArchiveStream>(claim.data(), claim.size())
              : std::make_unique<UnsizedStream>(claim.data(), claim.size());
    CArchive ar(*stream, CArchive::load);
    try {
      ar.ReadObject(&CTestArray::runtimeClass);
      ADD_FAILURE() << "loaded";
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
    ar.DeleteLoadedObjects();
  }
}

// An array of several megabytes starting at an odd offset: values fall
// across the archive's buffer refills and must come back whole, from a
// sized input (read straight from the buffer) and from an unsized one.
TEST_F(ArchiveTest, ArraysLongerThanTheBufferSplitValuesAcrossRefills) {
  CTestArray array;
  for (int i = 0; i < 700000; ++i) array.values.push_back((int64_t(i) << 33) ^ (i * 2654435761LL));
  auto bytes = Store([&](CArchive& ar) { ar.WriteObject(&array); });
  for (bool sized : {true, false}) {
    std::unique_ptr<sq5::MemoryArchiveStream> stream =
        sized ? std::make_unique<sq5::MemoryArchiveStream>(bytes.data(), bytes.size())
              : std::make_unique<UnsizedStream>(bytes.data(), bytes.size());
    CArchive ar(*stream, CArchive::load);
    auto* loaded = static_cast<CTestArray*>(ar.ReadObject(&CTestArray::runtimeClass));
    EXPECT_EQ(loaded->values, array.values) << (sized ? "sized" : "unsized");
    ar.DeleteLoadedObjects();
  }
}

// The buffers follow the file: a store's grows from 64 KB to 256 KB as it
// fills, a load's is some 1/16 of a file of known size (from 16 KB). Writes
// and reads of every size against those buffers (under, straddling, and
// over each size, which bypasses the buffer) keep every byte in its place.
TEST_F(ArchiveTest, BytesKeepTheirPlaceWhateverTheBuffersSize) {
  std::vector<size_t> sizes;
  uint32_t seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245u + 12345u;
    const size_t pick = (seed >> 16) % 100;
    sizes.push_back(pick < 90 ? 1 + (seed >> 8) % 700 : pick < 97 ? 60000 + (seed >> 4) % 10000
                                                                  : 100000 + (seed >> 4) % 200000);
  }
  for (size_t count : {size_t{20}, size_t{200}, sizes.size()}) {
    std::vector<unsigned char> expected;
    for (size_t i = 0; i < count; ++i)
      for (size_t k = 0; k < sizes[i]; ++k) expected.push_back(static_cast<unsigned char>(i * 31 + k));
    auto bytes = Store([&](CArchive& ar) {
      size_t at = 0;
      for (size_t i = 0; i < count; ++i) {
        ar.Write(expected.data() + at, sizes[i]);
        at += sizes[i];
      }
    });
    ASSERT_EQ(bytes, expected) << count << " writes";
    for (bool sized : {true, false}) {
      std::unique_ptr<sq5::MemoryArchiveStream> stream =
          sized ? std::make_unique<sq5::MemoryArchiveStream>(bytes.data(), bytes.size())
                : std::make_unique<UnsizedStream>(bytes.data(), bytes.size());
      CArchive ar(*stream, CArchive::load);
      std::vector<unsigned char> read(expected.size());
      size_t at = 0;
      for (size_t i = 0; i < count; ++i) {
        ASSERT_EQ(ar.Read(read.data() + at, sizes[i]), sizes[i]) << count << " reads, read " << i;
        at += sizes[i];
      }
      unsigned char beyond;
      EXPECT_EQ(ar.Read(&beyond, 1), 0u);
      EXPECT_EQ(read, expected) << count << (sized ? " reads, sized" : " reads, unsized");
    }
  }
}

// A stream read ahead on another thread, as a file is: it hands out at most
// `chunk` bytes per read, can claim more bytes than it holds (a file that
// shrank while it was read) and can fail once `failAt` bytes were read.
class AheadStream : public sq5::MemoryArchiveStream {
 public:
  AheadStream(const std::vector<unsigned char>& bytes, size_t chunk, uint64_t claimed,
              size_t failAt = SIZE_MAX)
      : MemoryArchiveStream(bytes.data(), bytes.size()), claimed_(claimed), chunk_(chunk),
        failAt_(failAt) {}
  size_t ReadSome(void* data, size_t size) override {
    if (read_ >= failAt_)
      throw CArchiveException(CArchiveException::genericException, "read error");
    size_t n = MemoryArchiveStream::ReadSome(data, std::min(size, chunk_));
    read_ += n;
    return n;
  }
  uint64_t Remaining() const override { return claimed_; }  // asked once, at the start
  bool ReadsAhead() const override { return true; }

 private:
  uint64_t claimed_;
  size_t chunk_;
  size_t failAt_;
  size_t read_ = 0;
};

TEST_F(ArchiveTest, ReadAheadDeliversTheBytesAndTheirFailures) {
  CTestArray array;
  for (int i = 0; i < 700000; ++i) array.values.push_back((int64_t(i) << 29) ^ (i * 40503LL));
  auto bytes = Store([&](CArchive& ar) {
    ar.WriteObject(&array);
    ar.WriteObject(&array);  // a back-reference after the array
  });
  struct Case {
    const char* name;
    size_t chunk;
    uint64_t claimed;
    size_t failAt;
    int cause;  // -1: loads whole
  };
  const Case cases[] = {
      {"whole buffers", SIZE_MAX, bytes.size(), SIZE_MAX, -1},
      {"short reads", 100003, bytes.size(), SIZE_MAX, -1},
      {"file shrank", SIZE_MAX, bytes.size() + 4096, SIZE_MAX, -1},
      {"read error", 100003, bytes.size(), 2000000, CArchiveException::genericException},
  };
  for (const Case& c : cases) {
    AheadStream stream(bytes, c.chunk, c.claimed, c.failAt);
    CArchive ar(stream, CArchive::load);
    int cause = -1;
    try {
      auto* loaded = static_cast<CTestArray*>(ar.ReadObject(&CTestArray::runtimeClass));
      EXPECT_EQ(loaded->values, array.values) << c.name;
      EXPECT_EQ(ar.ReadObject(&CTestArray::runtimeClass), loaded) << c.name;
    } catch (const CArchiveException& e) {
      cause = e.m_cause;
    }
    EXPECT_EQ(cause, c.cause) << c.name;
    ar.DeleteLoadedObjects();
  }
  // Cut short: the end is met where the bytes stop.
  std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
  AheadStream shorter(cut, SIZE_MAX, bytes.size());
  CArchive ar(shorter, CArchive::load);
  EXPECT_THROW(ar.ReadObject(&CTestArray::runtimeClass), CArchiveException);
  ar.DeleteLoadedObjects();
  // An archive given up after its first bytes, its reader still ahead.
  for (int i = 0; i < 20; ++i) {
    AheadStream stream(bytes, 4096, bytes.size());
    CArchive early(stream, CArchive::load);
    EXPECT_EQ(early.ReadValue<uint16_t>(), CArchive::wNewClassTag);
  }
}

// The thread that reads a stream which may be read ahead: the reader thread
// while the program may run on several processors (the archive reads a
// buffer itself only when the reader has not begun it), the archive's own on
// one processor (where a reader thread would only take turns with it). The
// bytes and a read's failure arrive the same either way, whichever side
// read each buffer.
TEST_F(ArchiveTest, ReadAheadRunsOnlyWhereAnotherProcessorMayRunIt) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  int one = 0;
  while (!CPU_ISSET(one, &all)) ++one;
  cpu_set_t single;
  CPU_ZERO(&single);
  CPU_SET(one, &single);

  // Counts the reads on threads other than the archive's; the archive's
  // own reads can be made slow, to leave the reader time to be scheduled.
  class ThreadStream : public AheadStream {
   public:
    ThreadStream(const std::vector<unsigned char>& bytes, size_t chunk, size_t failAt, int ownDelayMs)
        : AheadStream(bytes, chunk, bytes.size(), failAt), ownDelayMs_(ownDelayMs) {}
    size_t ReadSome(void* data, size_t size) override {
      if (std::this_thread::get_id() != archive_)
        ++otherReads;
      else if (ownDelayMs_ > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ownDelayMs_));
      return AheadStream::ReadSome(data, size);
    }
    int otherReads = 0;  // under the stream's lock, read after the archive is gone

   private:
    std::thread::id archive_ = std::this_thread::get_id();
    int ownDelayMs_;
  };

  CTestArray array;
  for (int i = 0; i < 400000; ++i) array.values.push_back((int64_t(i) << 31) ^ (i * 69069LL));
  auto bytes = Store([&](CArchive& ar) { ar.WriteObject(&array); });
  const auto load = [&](ThreadStream& stream, int& cause) {
    CArchive ar(stream, CArchive::load);
    try {
      auto* loaded = static_cast<CTestArray*>(ar.ReadObject(&CTestArray::runtimeClass));
      EXPECT_EQ(loaded->values, array.values);
    } catch (const CArchiveException& e) {
      cause = e.m_cause;
    }
    ar.DeleteLoadedObjects();
  };  // the reader, if any, ended with its archive
  const bool several = CPU_COUNT(&all) > 1;
  struct Case {
    const char* name;
    bool pinned;
    size_t chunk;
    int ownDelayMs;
    int rounds;
  };
  const Case cases[] = {
      {"one processor", true, SIZE_MAX, 0, 1},
      {"several, the archive's reads slow", false, SIZE_MAX, 5, 1},
      {"several, short reads by either side", false, 4096, 0, 10},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(sched_setaffinity(0, sizeof(cpu_set_t), c.pinned ? &single : &all), 0);
    for (int round = 0; round < c.rounds; ++round) {
      for (size_t failAt : {SIZE_MAX, size_t{1000000}}) {
        SCOPED_TRACE(std::string(c.name) + (failAt == SIZE_MAX ? "" : ", a read fails"));
        ThreadStream stream(bytes, c.chunk, failAt, c.ownDelayMs);
        int cause = -1;
        load(stream, cause);
        EXPECT_EQ(cause, failAt == SIZE_MAX ? -1 : int(CArchiveException::genericException));
        if (c.pinned) {
          EXPECT_EQ(stream.otherReads, 0);
        }
        if (c.ownDelayMs > 0 && several) {
          EXPECT_GT(stream.otherReads, 0);
        }
      }
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof(cpu_set_t), &all), 0);
}

TEST_F(ArchiveTest, WrongDirectionIsRefused) {
  std::vector<unsigned char> bytes;
  sq5::MemoryArchiveStream sink(&bytes);
  CArchive storing(sink, CArchive::store);
  try {
    storing.ReadValue<int32_t>();
    FAIL();
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
  }
  sq5::MemoryArchiveStream source(bytes.data(), 0);
  CArchive loading(source, CArchive::load);
  try {
    loading.WriteValue<int32_t>(1);
    FAIL();
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
  }
}

// The storing archive's map keeps pointers near the first one stored as
// 32-bit distances and every other pointer whole: both kinds keep their
// numbers through the table's growth, at the edges of the near range too.
TEST(PointerIndexesTest, NearAndFarPointersKeepTheirNumbers) {
  const uintptr_t base = uintptr_t{1} << 40;
  const uintptr_t unit = 8, span = uintptr_t{1} << 31;
  const uintptr_t keys[] = {
      base,                            // the first: the near range's centre
      base + 8, base - 8, base + 4096,  // near
      base + (span - 2) * unit,        // the last near one above
      base + (span - 1) * unit,        // one unit beyond: kept whole
      base - span * unit,              // the last near one below
      base - (span + 1) * unit,        // kept whole
      base + 4, base + 12,             // not a multiple of 8: kept whole
      uintptr_t{0x1000},               // far below
      ~uintptr_t{0} - 7,               // far above
  };
  sq5::PointerIndexes map;
  const auto key = [](uintptr_t bits) { return reinterpret_cast<const void*>(bits); };
  uint32_t number = 1;
  for (uintptr_t k : keys) map.Add(key(k), number++);
  // Many more near ones: the table grows past its first size several times.
  for (uint32_t i = 1; i <= 5000; ++i) map.Add(key(base + 16 * uintptr_t{i} + 8192), 1000 + i);
  number = 1;
  for (uintptr_t k : keys) {
    const uint32_t* found = map.Find(key(k));
    ASSERT_NE(found, nullptr) << std::hex << k;
    EXPECT_EQ(*found, number++) << std::hex << k;
  }
  for (uint32_t i = 1; i <= 5000; ++i) {
    const uint32_t* found = map.Find(key(base + 16 * uintptr_t{i} + 8192));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, 1000 + i);
  }
  for (uintptr_t absent : {base + 16, base + 5001 * 16 + 8200, base + (span - 3) * unit, uintptr_t{0x2000}, base + 20})
    EXPECT_EQ(map.Find(key(absent)), nullptr) << std::hex << absent;

  sq5::PointerIndexes reserved, empty;
  EXPECT_EQ(empty.Find(key(base)), nullptr);
  reserved.Reserve(3000);
  for (uint32_t i = 0; i < 3000; ++i) reserved.Add(key(base + 24 * uintptr_t{i}), i);
  for (uint32_t i = 0; i < 3000; ++i) EXPECT_EQ(*reserved.Find(key(base + 24 * uintptr_t{i})), i);
}

// The load's table of objects keeps objects near the first as 32-bit
// distances and any other whole: every entry reads back as it was added,
// with its class byte, across blocks.
TEST(LoadedObjectTableTest, NearAndFarObjectsReadBackInOrder) {
  const uintptr_t base = uintptr_t{1} << 40;
  const uintptr_t span = uintptr_t{1} << 31;
  std::vector<uintptr_t> added;
  for (size_t i = 0; i < 3 * 4096 + 5; ++i) {
    switch (i % 7) {
      case 0: added.push_back(base + 40 * i); break;                 // near
      case 1: added.push_back(base - 8 * i); break;                  // near, below the first
      case 2: added.push_back(base + (span - 2) * 8); break;         // the last near one
      case 3: added.push_back(base + (span - 1) * 8 + 8 * i); break;  // beyond: whole
      case 4: added.push_back(base - span * 8); break;               // the last near one below
      case 5: added.push_back(base + 8 * i + 4); break;              // not a multiple of 8: whole
      default: added.push_back(uintptr_t{0x10000} + 16 * i); break;  // far below
    }
  }
  sq5::LoadedObjectTable table;
  for (size_t i = 0; i < added.size(); ++i) {
    table.ReserveNext();
    ASSERT_TRUE(table.Add(reinterpret_cast<CObject*>(added[i]), uint8_t(i % 251)));
  }
  ASSERT_EQ(table.size(), added.size());
  size_t i = 0;
  for (CObject* object : table) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object), added[i]) << i;
    EXPECT_EQ(table.Slot(i), uint8_t(i % 251)) << i;
    ++i;
  }
  EXPECT_EQ(i, added.size());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(table.back()), added.back());
  table.clear();
  EXPECT_TRUE(table.empty());
}

TEST(ArchiveListTest, PositionsSurviveInsertionAndRemoval) {
  CTypedPtrList<int*> list;
  int a = 1, b = 2, c = 3, d = 4;
  POSITION pb = list.AddTail(&b);
  list.AddHead(&a);
  POSITION pd = list.AddTail(&d);
  list.InsertAfter(pb, &c);
  std::vector<int> seen;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) seen.push_back(*list.GetNext(pos));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
  list.RemoveAt(pb);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetAt(pd), &d);
  EXPECT_EQ(list.Find(&c), list.FindIndex(1));
  EXPECT_EQ(list.Find(&b), nullptr);
  POSITION pos = list.GetTailPosition();
  EXPECT_EQ(list.GetPrev(pos), &d);
  EXPECT_EQ(list.GetAt(pos), &c);
  list.InsertBefore(nullptr, &b);
  EXPECT_EQ(list.GetHead(), &b);
  EXPECT_EQ(list.RemoveTail(), &d);
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

// Entries refer to their neighbours by number across blocks of growing
// size: a list of some 20,000 entries (five blocks of 4,096 past the
// growing ones), edited at both ends, in the middle and through reused
// rooms, keeps the order of a std::list given the same edits, and its
// positions stay valid.
TEST(ArchiveListTest, AgreesWithAStdListAcrossItsBlocks) {
  constexpr size_t kPerRound = 20000;
  std::vector<int> values(3 * kPerRound);  // each round adds entries of its own
  for (size_t i = 0; i < values.size(); ++i) values[i] = int(i);
  CTypedPtrList<int*> list;
  std::list<int*> model;
  std::vector<std::pair<POSITION, std::list<int*>::iterator>> positions;
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % range;
  };
  const auto check = [&] {
    ASSERT_EQ(size_t(list.GetCount()), model.size());
    auto it = model.begin();
    for (int* value : list) {
      ASSERT_TRUE(it != model.end());
      ASSERT_EQ(value, *it++);
    }
    auto back = model.rbegin();
    for (POSITION pos = list.GetTailPosition(); pos != nullptr;) ASSERT_EQ(list.GetPrev(pos), *back++);
    for (const auto& [pos, at] : positions) ASSERT_EQ(list.GetAt(pos), *at);
  };
  for (int round = 0; round < 3; ++round) {
    for (size_t i = 0; i < kPerRound; ++i) {
      int* value = &values[round * kPerRound + i];
      const uint32_t how = positions.empty() ? 0 : next(8);
      if (how == 0) {
        positions.emplace_back(list.AddTail(value), model.insert(model.end(), value));
      } else if (how == 1) {
        positions.emplace_back(list.AddHead(value), model.insert(model.begin(), value));
      } else if (how <= 3) {
        const auto& [pos, at] = positions[next(uint32_t(positions.size()))];
        positions.emplace_back(list.InsertAfter(pos, value), model.insert(std::next(at), value));
      } else if (how == 4) {
        const auto& [pos, at] = positions[next(uint32_t(positions.size()))];
        positions.emplace_back(list.InsertBefore(pos, value), model.insert(at, value));
      } else if (how <= 6) {
        const size_t k = next(uint32_t(positions.size()));
        list.RemoveAt(positions[k].first);
        model.erase(positions[k].second);
        positions[k] = positions.back();
        positions.pop_back();
      } else {
        positions.emplace_back(list.AddTail(value), model.insert(model.end(), value));
      }
    }
    check();
    while (list.GetCount() > 3000) {  // from both ends, the rooms kept for reuse
      EXPECT_EQ(list.RemoveHead(), model.front());
      model.pop_front();
      EXPECT_EQ(list.RemoveTail(), model.back());
      model.pop_back();
    }
    positions.clear();
    EXPECT_EQ(list.Find(model.back()), list.GetTailPosition());
    EXPECT_EQ(list.FindIndex(ptrdiff_t(model.size()) - 1), list.GetTailPosition());
    check();
  }
  list.RemoveAll();
  model.clear();
  check();
  list.AddTail(&values[0]);
  EXPECT_EQ(list.GetHead(), &values[0]);
  EXPECT_EQ(list.GetTail(), &values[0]);
}

}  // namespace
