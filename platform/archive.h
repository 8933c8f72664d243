// The binary object archive that pattern documents and undo snapshots are
// written with. It keeps the byte format of the framework archive that files
// of this system have always used:
//
//  - values little-endian, written bitwise;
//  - counts as a 16-bit value, or 0xFFFF followed by a 32-bit value;
//  - an object reference as a 16-bit tag: 0 null; 0xFFFF a new class
//    (16-bit schema, 16-bit name length, the name bytes) followed by the
//    object's body; 0x8000 | index an object of an already seen class
//    followed by its body; a plain index (< 0x7FFF) a back-reference to an
//    object met before. Indexes of 0x7FFF and above use the large form:
//    0x7FFF followed by a 32-bit index (with bit 31 set for a class).
//  - classes and objects share one index space, starting at 1, assigned in
//    the order they are met; an object takes its index before its body is
//    written or read, so cycles become back-references.
//
// Object bodies are written and read through an explicit frame stack (see
// sq5::ArchiveFields), not by recursion beyond a few levels (a load reads the
// body of an object met in a field right there, up to 16 deep), so chains of
// any length are safe.
// Failures throw CArchiveException; every reader of an archive catches it at
// its load boundary.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <memory>
#include <new>
#include <vector>

#include "platform/pointer_indexes.h"

static_assert(std::endian::native == std::endian::little,
              "the archive writes values bitwise and needs a little-endian host");

class CArchive;
class CObject;
namespace sq5 {
class ArchiveFields;
class ArchiveStream;
}  // namespace sq5

// Description of a serialisable class: its stored name, its current schema,
// how to create an empty object and the order of its stored fields.
struct CRuntimeClass {
  const char* m_lpszClassName;
  uint32_t m_wSchema;  // current schema; older schemas 1.. are accepted on load
  CObject* (*m_pfnCreateObject)();
  void (*m_pfnSerializeFields)(CObject* object, sq5::ArchiveFields& fields);
  const CRuntimeClass* m_pBaseClass;

  CObject* CreateObject() const;
  bool IsDerivedFrom(const CRuntimeClass* base) const;

  // Makes a class known to archives by its name. Registering a name twice
  // keeps the first class.
  static void Register(const CRuntimeClass* runtimeClass);
  static const CRuntimeClass* FromName(const char* name, size_t length);
};

class CObject {
 public:
  virtual const CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;
  // Stores or loads the object's fields (never its class tag).
  virtual void Serialize(CArchive& ar);

  bool IsKindOf(const CRuntimeClass* runtimeClass) const;

  static const CRuntimeClass runtimeClass;

 protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

// The archive's failure.
class CArchiveException {
 public:
  enum Cause {
    none = 0,
    genericException = 1,  // the file could not be read or written
    readOnly = 2,          // storing into a loading archive
    endOfFile = 3,         // a value could not be read whole
    writeOnly = 4,         // loading from a storing archive
    badIndex = 5,          // bad object or class index, count or schema
    badClass = 6,          // unknown class, or an object of the wrong class
    badSchema = 7,
  };
  explicit CArchiveException(int cause, std::string detail = {})
      : m_cause(cause), m_detail(std::move(detail)) {}
  // A short English description for logs and the dump tool.
  std::string Describe() const;

  int m_cause;
  std::string m_detail;
};

namespace sq5 {

// The objects a load created, in index order, each with a byte for its
// class (see CArchive). Kept in blocks of a fixed number of entries: the
// table grows without copying itself and holds at most one block beyond its
// entries, where a vector that doubles holds up to twice them (and, while it
// grows, the old and the new array at once) at the load's peak. An object
// that lies within 16 GB of the first one, at an address that is a multiple
// of 8 (one made by the same allocator, near the others), is kept as its
// distance from that one in 8-byte units, 32 bits; any other whole, beside
// its block (5 bytes an object in all instead of 9).
class LoadedObjectTable {
  static constexpr size_t kShift = 12;
  static constexpr size_t kBlockEntries = size_t{1} << kShift;
  static constexpr uint32_t kFar = NearPointers::kNotNear;
  struct Block {
    uint32_t near[kBlockEntries];  // kFar: the object is in `far`
    uint8_t classSlots[kBlockEntries];
    std::unique_ptr<CObject*[]> far;
  };

 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CObject*;
    using difference_type = std::ptrdiff_t;
    using pointer = CObject* const*;
    using reference = CObject*;
    const_iterator(const LoadedObjectTable& table, size_t at) : table_(&table), at_(at) {}
    CObject* operator*() const { return (*table_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }
    bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

   private:
    const LoadedObjectTable* table_;
    size_t at_;
  };

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  CObject* operator[](size_t i) const {
    const Block& block = *blocks_[i >> kShift];
    const uint32_t near = block.near[i & (kBlockEntries - 1)];
    if (near == kFar) return block.far[i & (kBlockEntries - 1)];
    return static_cast<CObject*>(near_.Decode(near));
  }
  CObject* front() const { return (*this)[0]; }
  CObject* back() const { return (*this)[size_ - 1]; }
  uint8_t Slot(size_t i) const { return blocks_[i >> kShift]->classSlots[i & (kBlockEntries - 1)]; }
  const_iterator begin() const { return const_iterator(*this, 0); }
  const_iterator end() const { return const_iterator(*this, size_); }

  // Room for the next entry (throws std::bad_alloc).
  void ReserveNext() {
    if ((size_ >> kShift) < blocks_.size()) return;
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 8);
    blocks_.push_back(std::make_unique_for_overwrite<Block>());  // `far` null, the rest unset
  }
  // Records the next object after ReserveNext; false when the memory for
  // an object far from the others runs out (nothing is recorded).
  bool Add(CObject* object, uint8_t slot) {
    if (size_ == 0) near_.SetBase(object);
    Block& block = *blocks_[size_ >> kShift];
    const size_t at = size_ & (kBlockEntries - 1);
    const uint32_t near = near_.Encode(object);
    if (near != kFar) {
      block.near[at] = near;
    } else {
      if (block.far == nullptr) {
        block.far.reset(new (std::nothrow) CObject*[kBlockEntries]);
        if (block.far == nullptr) return false;
      }
      block.near[at] = kFar;
      block.far[at] = object;
    }
    block.classSlots[at] = slot;
    ++size_;
    return true;
  }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }

 private:
  std::vector<std::unique_ptr<Block>> blocks_;
  size_t size_ = 0;
  NearPointers near_;  // from the first object added
};

// Byte source or sink under an archive.
class ArchiveStream {
 public:
  virtual ~ArchiveStream() = default;
  // Reads up to size bytes; returns how many were read (0 at the end).
  virtual size_t ReadSome(void* data, size_t size) = 0;
  // Writes all bytes or throws CArchiveException(genericException).
  virtual void WriteAll(const void* data, size_t size) = 0;
  // Bytes left to read, or SIZE_MAX when unknown.
  virtual uint64_t Remaining() const { return UINT64_MAX; }
  // True when ReadSome may run on another thread while the archive parses
  // the bytes before (a file: its reads wait on the system, a copy in
  // memory does not).
  virtual bool ReadsAhead() const { return false; }
};

}  // namespace sq5

class CArchive {
 public:
  enum Mode { store = 0, load = 1 };
  static constexpr uint16_t wNullTag = 0;
  static constexpr uint16_t wNewClassTag = 0xFFFF;
  static constexpr uint16_t wClassTag = 0x8000;
  static constexpr uint16_t wBigObjectTag = 0x7FFF;
  static constexpr uint32_t dwBigClassTag = 0x80000000u;
  static constexpr uint32_t nMaxMapCount = 0x3FFFFFFEu;
  static constexpr size_t kMaxClassNameLength = 63;

  CArchive(sq5::ArchiveStream& stream, Mode mode);
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsLoading() const { return mode_ == load; }
  bool IsStoring() const { return mode_ == store; }

  // Raw bytes. Read returns the number of bytes read; ReadExact throws
  // endOfFile when fewer are available.
  void Write(const void* data, size_t size);
  size_t Read(void* data, size_t size);
  void ReadExact(void* data, size_t size);
  // Writes any buffered bytes to the stream.
  void Flush();
  // Bytes left to read, or UINT64_MAX when unknown.
  uint64_t Remaining() const {
    if (mode_ != load) return stream_.Remaining();
    if (streamRemaining_ == UINT64_MAX) return UINT64_MAX;
    return streamRemaining_ + (bufferEnd_ - bufferPos_);
  }
  // Loading: the next `size` bytes when the buffer holds them all (the
  // position moves past them), else null (nothing is read).
  const unsigned char* TakeBuffered(size_t size) {
    if (mode_ != load || size > bufferEnd_ - bufferPos_) return nullptr;
    const unsigned char* bytes = buffer_.get() + bufferPos_;
    bufferPos_ += size;
    return bytes;
  }

  template <class T>
  void WriteValue(T value) {
    static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>);
    Write(&value, sizeof value);
  }
  template <class T>
  T ReadValue() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    ReadExact(&value, sizeof value);
    return value;
  }

  // Appends count values read bitwise to values, straight from the buffer
  // (no zero-filled room first); the caller reserves their room.
  // (values: a std::vector or an array type of its interface.)
  template <class Values>
  void ReadAppend(Values& values, size_t count);

  void WriteCount(uint32_t count);
  // A count's stored bytes at `to` (at most kLongCountBytes): 16 bits, or
  // 0xFFFF followed by the count in 32; returns how many.
  static constexpr size_t kLongCountBytes = sizeof(uint16_t) + sizeof(uint32_t);
  static size_t EncodeCount(uint32_t count, unsigned char* to) {
    const uint16_t small = count < 0xFFFF ? uint16_t(count) : uint16_t(0xFFFF);
    std::memcpy(to, &small, sizeof small);
    if (small != 0xFFFF) return sizeof small;
    std::memcpy(to + sizeof small, &count, sizeof count);
    return kLongCountBytes;
  }
  uint32_t ReadCount();
  // Reads a count of items of itemSize bytes each and refuses one that the
  // rest of the input cannot hold (endOfFile). Inlined: read before every
  // array, it costs less than the call it would take.
  [[gnu::always_inline]] uint32_t ReadCountOf(size_t itemSize) {
    if (mode_ == load && bufferEnd_ - bufferPos_ >= sizeof(uint16_t)) {  // the common case
      uint16_t small;
      std::memcpy(&small, buffer_.get() + bufferPos_, sizeof small);
      if (small != 0xFFFF) {
        bufferPos_ += sizeof small;
        // inputEnd_ - bufferPos_ is Remaining(), or a bound above any short
        // count's bytes when the input's size is not known.
        if (uint64_t(small) * itemSize > inputEnd_ - bufferPos_) RefuseCountBeyondEnd();
        return small;
      }
    }
    return ReadLongCountOf(itemSize);
  }

  // Storing: room for the indexes of `count` objects and classes, made once
  // (a caller that knows how many it writes spares the map its growth).
  void ReserveObjects(size_t count) { storeMap_.Reserve(count); }

  // Object references. WriteObject writes a null, a back-reference or the
  // class tag and body of an object met for the first time. ReadObject reads
  // one and checks that the object is of the required class (null: any).
  void WriteObject(const CObject* object);
  CObject* ReadObject(const CRuntimeClass* required) {
    CObject* object;
    if (TakeKnownReference(object, required, nullptr)) return object;
    return ReadObjectInFull(required);
  }

  // The schema of the object whose body is being read (its class's current
  // schema while storing).
  uint32_t GetObjectSchema() const;

  // Runs the stored fields of one object through the frame stack. Used by
  // CObject::Serialize.
  void SerializeBody(CObject* object);

  // Loading: a function called with each object as soon as its last field
  // is read (its arrays still in the cache), or none (null).
  using ObjectLoadedHook = void (*)(CObject* object, void* context);
  void SetObjectLoadedHook(ObjectLoadedHook hook, void* context) {
    objectLoaded_ = hook;
    objectLoadedContext_ = context;
  }

  // Every object this archive created while loading, in index order.
  const sq5::LoadedObjectTable& LoadedObjects() const { return loadedObjects_; }
  // After a failed load: deletes every object the archive created (each once)
  // and forgets them. Whoever held them must have dropped its pointers.
  void DeleteLoadedObjects();

 private:
  friend class sq5::ArchiveFields;

  // An object whose fields are being run. Its field function runs again
  // after each new object it refers to; `field` and `element` are written
  // only then (where the function stopped), not at every field.
  struct Frame {
    CObject* object;
    void (*fieldsOf)(CObject* object, sq5::ArchiveFields& fields);  // its class's
    uint32_t schema;
    uint32_t field;  // index of the next field to process
    int64_t element; // next element of the object array at `field`, -1: none begun
    uint32_t count;  // elements of that object array
  };
  // Loading: a class named by the input, with the map index it took.
  struct LoadedClass {
    uint32_t index;
    uint16_t schema;
    // The last slot whose checks an object of the class passed (its
    // required class and test), when `accepted`. (Beside the index: 32
    // bytes in all, a class's place found with a shift.)
    bool accepted = false;
    const CRuntimeClass* runtimeClass;
    const CRuntimeClass* acceptedRequired = nullptr;
    bool (*acceptedBy)(const CRuntimeClass*) = nullptr;
    bool AcceptedIn(const CRuntimeClass* required, bool (*accept)(const CRuntimeClass*)) const {
      return accepted && acceptedRequired == required && acceptedBy == accept;
    }
    void Accept(const CRuntimeClass* required, bool (*accept)(const CRuntimeClass*)) {
      accepted = true;
      acceptedRequired = required;
      acceptedBy = accept;
    }
  };

  class ReadAhead;

  void FillBuffer();
  void CheckMode(Mode wanted) const;
  // Storing: writes the tag of an object; returns true when its body must
  // follow (the object is new).
  bool WriteObjectTag(const CObject* object);
  void WriteClassTag(const CRuntimeClass* runtimeClass);
  uint32_t NextMapIndex() {
    if (mapCount_ >= nMaxMapCount) RefuseMapIndex();
    return mapCount_++;
  }
  [[noreturn]] static void RefuseMapIndex();
  // Loading: the common references, a null one or a back-reference to an
  // object whose class was accepted in the same slot before, read here
  // without the checks those passed already (true; the reference is taken
  // from the buffer). False for any other reference, read nothing: it is
  // left to ReadObjectTag, which makes every check. Inline, it spares most
  // references the full tag reading's call and frame.
  bool TakeKnownReference(CObject*& ref, const CRuntimeClass* required,
                          bool (*accept)(const CRuntimeClass*)) {
    if (mode_ != load || bufferEnd_ - bufferPos_ < sizeof(uint16_t) + sizeof(uint32_t))
      return false;
    const unsigned char* at = buffer_.get() + bufferPos_;
    uint16_t tag;
    std::memcpy(&tag, at, sizeof tag);
    if (tag == wNullTag) {
      ref = nullptr;
      bufferPos_ += sizeof tag;
      return true;
    }
    uint32_t index = tag;
    size_t size = sizeof tag;
    if (tag == wBigObjectTag) {
      std::memcpy(&index, at + sizeof tag, sizeof index);
      size += sizeof index;
    } else if ((tag & wClassTag) != 0) {
      return false;
    }
    // An object past the last class: its number is the index less all the
    // classes (a class index, null or one with bit 31 is not past it).
    if (index <= lastClassIndex_ || (index & dwBigClassTag) != 0) return false;
    const size_t number = size_t(index) - 1 - loadedClasses_.size();
    if (number >= loadedObjects_.size()) return false;
    const uint8_t slot = loadedObjects_.Slot(number);
    if (slot == 0 || !loadedClasses_[slot - 1].AcceptedIn(required, accept)) return false;
    ref = loadedObjects_[number];
    bufferPos_ += size;
    return true;
  }
  // Loading: a null reference taken from the buffer (true), or nothing
  // read (false).
  bool TakeNullReference(CObject*& ref) {
    if (mode_ != load || bufferEnd_ - bufferPos_ < sizeof(uint16_t)) return false;
    uint16_t tag;
    std::memcpy(&tag, buffer_.get() + bufferPos_, sizeof tag);
    if (tag != wNullTag) return false;
    ref = nullptr;
    bufferPos_ += sizeof tag;
    return true;
  }
  CObject* ReadObjectInFull(const CRuntimeClass* required);
  // Loading: reads a tag. Returns the object (null for a null tag) and,
  // when a new object was created whose body must follow, its class.
  struct TagRead {
    CObject* object;
    const LoadedClass* newClass;
  };
  // (Inline: defined and used in archive.cpp only.)
  inline TagRead ReadObjectTag(const CRuntimeClass* required, bool (*accept)(const CRuntimeClass*));
  [[gnu::cold]] CObject* ReadBackReference(uint32_t index, const CRuntimeClass* required,
                                           bool (*accept)(const CRuntimeClass*));
  [[gnu::cold]] LoadedClass* ReadLoadedClass();
  // Checks that a class and its schema are accepted in a slot, then
  // remembers the slot.
  [[gnu::cold]] void AcceptClass(LoadedClass& loadedClass, const CRuntimeClass* required,
                                 bool (*accept)(const CRuntimeClass*));
  // Throws CArchiveException(cause) with the detail what + name.
  [[noreturn, gnu::cold]] static void Refuse(int cause, const char* what,
                                             const char* name = nullptr);
  const CRuntimeClass* ReadNewClass(uint16_t& schema);
  // Loading: the object or the class a map index names; null when it names
  // neither (beyond the map, or the other kind).
  CObject* LoadedObjectAt(uint32_t index, const CRuntimeClass** objectClass, LoadedClass** known);
  LoadedClass* LoadedClassAt(uint32_t index) {
    if (index < classAtIndex_.size()) {  // every class below its size is in the table
      const uint32_t slot = classAtIndex_[index];
      return slot != 0 ? &loadedClasses_[slot - 1] : nullptr;
    }
    return SearchLoadedClass(index);
  }
  LoadedClass* SearchLoadedClass(uint32_t index);
  void PushFrame(CObject* object, const CRuntimeClass* cls, uint32_t schema);
  void RunFrames(size_t base);
  // Pushes the frame of an object and runs its fields and those of the
  // frames pushed above it, to their end.
  // (Inline: defined and used in archive.cpp only.)
  inline void RunBody(CObject* object, const CRuntimeClass* cls, uint32_t schema);
  uint32_t ReadLongCountOf(size_t itemSize);
  [[noreturn]] static void RefuseCountBeyondEnd();

  sq5::ArchiveStream& stream_;
  Mode mode_;
  // Not zero-filled: only bytes written or read into it are ever used.
  std::unique_ptr<unsigned char[]> buffer_;
  size_t bufferSize_;
  size_t bufferPos_ = 0;   // next byte to read or write
  int fullFlushes_ = 0;    // storing: full buffers written at this size
  size_t bufferEnd_ = 0;   // end of valid bytes (loading)
  bool streamAtEnd_ = false;
  // Loading a large file: the next buffer is read on another thread while
  // this one is parsed; the stream is then only touched by that thread, and
  // the bytes left are counted here.
  std::unique_ptr<ReadAhead> readAhead_;
  // Loading: the bytes the stream has left beyond the buffer (UINT64_MAX:
  // not known), asked of the stream at the start and after each of its
  // reads, counted down by the read-ahead's buffers.
  uint64_t streamRemaining_ = UINT64_MAX;
  // Loading: streamRemaining_ + bufferEnd_ (UINT64_MAX when the former is
  // not known), so that Remaining() is inputEnd_ - bufferPos_ when known.
  uint64_t inputEnd_ = UINT64_MAX;

  uint32_t mapCount_ = 1;  // index 0 is the null reference
  // Storing: the index of each object written (a document of a million
  // objects makes no node for each), and of each class (few: looked up in
  // the order they were written).
  sq5::PointerIndexes storeMap_;
  struct StoredClass {
    const CRuntimeClass* runtimeClass;
    uint32_t index;
  };
  std::vector<StoredClass> storeClasses_;
  // Loading: the map is the classes (few: a file names each class once, in
  // index order) and the objects in index order; an index's object number
  // is the index less the classes before it. A large pattern's million
  // objects cost the map 9 bytes each: the object and, so that a
  // back-reference is checked without touching the object (read long
  // before, no longer cached), 1 + the position of its class in
  // loadedClasses_ (0 past the 255th class: the object is asked).
  std::vector<LoadedClass> loadedClasses_;
  uint32_t lastClassIndex_ = 0;  // the index of loadedClasses_.back(), 0: none
  // 1 + the position in loadedClasses_ of the class at each index up to the
  // last class met below kClassIndexTable, 0 for an object's index: a class
  // tag found without a search (classes are mostly met first, low).
  static constexpr uint32_t kClassIndexTable = 1024;
  std::vector<uint32_t> classAtIndex_;
  sq5::LoadedObjectTable loadedObjects_;
  std::vector<Frame> frames_;
  // Loading: the bodies being read inside a field function (see
  // ArchiveFields::Reference), at most kNestedRuns deep; deeper ones wait
  // on the stack of frames, so that a chain of any length is read without
  // recursion beyond that.
  static constexpr uint32_t kNestedRuns = 16;
  uint32_t nestedRuns_ = 0;
  ObjectLoadedHook objectLoaded_ = nullptr;
  void* objectLoadedContext_ = nullptr;
};

namespace sq5 {

// Reads values of T from bytes of any alignment, as a random-access range.
template <class T>
class UnalignedValues {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = T;

  explicit UnalignedValues(const unsigned char* bytes) : bytes_(bytes) {}
  T operator*() const {
    T value;
    std::memcpy(&value, bytes_, sizeof value);
    return value;
  }
  T operator[](difference_type i) const { return *(*this + i); }
  UnalignedValues& operator++() {
    bytes_ += sizeof(T);
    return *this;
  }
  UnalignedValues operator++(int) {
    UnalignedValues was = *this;
    ++*this;
    return was;
  }
  UnalignedValues& operator--() {
    bytes_ -= sizeof(T);
    return *this;
  }
  UnalignedValues operator--(int) {
    UnalignedValues was = *this;
    --*this;
    return was;
  }
  UnalignedValues& operator+=(difference_type n) {
    bytes_ += n * difference_type(sizeof(T));
    return *this;
  }
  UnalignedValues& operator-=(difference_type n) { return *this += -n; }
  UnalignedValues operator+(difference_type n) const { return UnalignedValues(*this) += n; }
  UnalignedValues operator-(difference_type n) const { return UnalignedValues(*this) += -n; }
  difference_type operator-(const UnalignedValues& other) const {
    return (bytes_ - other.bytes_) / difference_type(sizeof(T));
  }
  bool operator==(const UnalignedValues& other) const { return bytes_ == other.bytes_; }
  bool operator!=(const UnalignedValues& other) const { return bytes_ != other.bytes_; }
  bool operator<(const UnalignedValues& other) const { return bytes_ < other.bytes_; }

 private:
  const unsigned char* bytes_;
};

// Whether an array type takes values from their stored bytes in one copy.
template <class Values, class = void>
struct HasAppendBytes : std::false_type {};
template <class Values>
struct HasAppendBytes<Values, std::void_t<decltype(std::declval<Values&>().AppendBytes(
                                  static_cast<const void*>(nullptr), size_t(0)))>>
    : std::true_type {};

// Whether an array type is made from its stored bytes in one copy (see
// SmallVector::AssignBytes).
template <class Values, class = void>
struct HasAssignBytes : std::false_type {};
template <class Values>
struct HasAssignBytes<Values, std::void_t<decltype(std::declval<Values&>().AssignBytes(
                                  static_cast<const void*>(nullptr), size_t(0), size_t(0)))>>
    : std::true_type {};

}  // namespace sq5

template <class Values>
void CArchive::ReadAppend(Values& values, size_t count) {
  using T = typename Values::value_type;
  static_assert(std::is_trivially_copyable_v<T>);
  CheckMode(load);
  while (count > 0) {
    size_t buffered = (bufferEnd_ - bufferPos_) / sizeof(T);
    if (buffered == 0) {  // an element split across refills, or an empty buffer
      values.push_back(ReadValue<T>());
      --count;
      continue;
    }
    size_t n = std::min(buffered, count);
    const unsigned char* bytes = buffer_.get() + bufferPos_;
    if constexpr (sq5::HasAppendBytes<Values>::value) {
      values.AppendBytes(bytes, n);
    } else {
      values.insert(values.end(), sq5::UnalignedValues<T>(bytes),
                    sq5::UnalignedValues<T>(bytes + n * sizeof(T)));
    }
    bufferPos_ += n * sizeof(T);
    count -= n;
  }
}

namespace sq5 {

// Plain's items: an array of plain values (a std::vector or an array type
// of its interface), or a plain value.
template <class Item>
constexpr bool kIsPlainArray = requires { typename Item::value_type; } &&
                               !std::is_trivially_copyable_v<Item>;
template <class Item>
constexpr size_t PlainFixedBytes() {
  if constexpr (kIsPlainArray<Item>) {
    return 0;
  } else {
    return sizeof(Item);
  }
}
// For Plain's item i: the bytes of the values from it up to the next array
// when it begins such a run (the first item, or one after an array), else 0.
template <class... Items>
constexpr size_t PlainRunBytes(size_t i) {
  constexpr bool isArray[] = {kIsPlainArray<Items>...};
  constexpr size_t bytes[] = {PlainFixedBytes<Items>()...};
  if (isArray[i] || (i > 0 && !isArray[i - 1])) return 0;
  size_t run = 0;
  for (size_t k = i; k < sizeof...(Items) && !isArray[k]; ++k) run += bytes[k];
  return run;
}

// The visitor through which a class lists its stored fields, in order. The
// same field function serves storing and loading. When a field refers to an
// object met for the first time, its body must come next in the byte stream:
// the visitor then records where the current object stopped, the archive
// runs the new object's fields and afterwards calls the field function of
// the current object again, which skips the fields already done (a load,
// up to CArchive::kNestedRuns deep, reads the new object's body inside the
// field call instead, and the function goes on). A field function must therefore be a plain sequence of field calls whose choices
// depend only on the schema and on fields already processed.
class ArchiveFields {
 public:
  bool IsLoading() const { return loading_; }
  bool IsStoring() const { return !loading_; }
  // Schema of the object's stored form.
  uint32_t Schema() const { return schema_; }
  // True once every field was processed in this call (for fix-ups at the end
  // of the field function; it is true in exactly one call per object).
  bool Complete() const { return !suspended_; }

  void Byte(uint8_t& value) { Value(value); }
  void Int(int32_t& value) { Value(value); }
  void UInt(uint32_t& value) { Value(value); }
  // A plain value stored bitwise (an integer or a point).
  template <class T>
  void Value(T& value) {
    Values(value);
  }
  // Plain values stored bitwise one after the other, as one field: read
  // with one look at the buffer, written with one copy into it.
  template <class... T>
  void Values(T&... values) {
    static_assert((std::is_trivially_copyable_v<T> && ...));
    if (!Enter()) return;
    constexpr size_t kBytes = (sizeof(T) + ...);
    if (!loading_) {
      unsigned char bytes[kBytes];
      unsigned char* at = bytes;
      ((std::memcpy(at, &values, sizeof values), at += sizeof values), ...);
      ar_.Write(bytes, kBytes);
    } else if (kBytes <= Buffered()) {
      const unsigned char* at = Take(kBytes);
      ((std::memcpy(&values, at, sizeof values), at += sizeof values), ...);
    } else {  // split across buffers, or at the end of the input
      ReadValuesAnywhere(values...);
    }
    Leave();
  }
  // An array of plain values: count, then the elements bitwise (values: a
  // std::vector or an array type of its interface). Inlined into the field
  // functions: a short array's path is a few instructions.
  template <class Values>
  [[gnu::always_inline]] void ValueArray(Values& values) {
    if (!Enter()) return;
    ArrayBody(values);
    Leave();
  }
  // Plain values and arrays of plain values stored one after the other
  // (each as Value or ValueArray stores it), as one field: a run of the
  // fields between two references. Loading, they are taken from the buffer
  // through a cursor of their own while it holds them, the values up to
  // the next array after one look at the room they need, an array after
  // one look at its count and its elements; where the buffer ends among
  // them, the rest are read as Value and ValueArray read them (refilled,
  // or refused alike). Storing, the values and counts are written in as
  // few copies as the arrays' elements allow.
  template <class... Items>
  [[gnu::always_inline]] void Plain(Items&... items) {
    static_assert(sizeof...(Items) > 0);
    if (!Enter()) return;
    if (!loading_) {
      StorePlain(items...);
    } else {
      const unsigned char* const buffer = ar_.buffer_.get();
      PlainCursor cursor{buffer + ar_.bufferPos_, buffer + ar_.bufferEnd_};
      size_t done = 0;
      const bool whole = TakePlain(std::index_sequence_for<Items...>(), cursor, done, items...);
      ar_.bufferPos_ = size_t(cursor.at - buffer);
      if (!whole) [[unlikely]]
        LoadPlainAnywhere(std::index_sequence_for<Items...>(), done, items...);
    }
    Leave();
  }
  // A reference of a fixed class T (or null).
  template <class T>
  void Object(T*& ref) {
    CObject* object = ref;
    ObjectSlot(object, &T::runtimeClass, nullptr);
    ref = static_cast<T*>(object);
  }
  // A reference of any class accepted by accept (null accept: any class).
  void AnyObject(CObject*& ref, bool (*accept)(const CRuntimeClass*) = nullptr) {
    ObjectSlot(ref, nullptr, accept);
  }
  // An object array: count, then one reference per element; elements of a
  // fixed class T (T = CObject: any class; refs: a std::vector<T*> or an
  // array type of its interface).
  template <class Refs>
  void ObjectArray(Refs& refs) {
    using T = std::remove_pointer_t<typename Refs::value_type>;
    if (!Enter()) return;
    uint32_t count;
    size_t index = 0;
    if (position_ == resume_ && ar_.frames_[frame_].element >= 0) {  // resumed within it
      const Frame& stopped = ar_.frames_[frame_];
      count = stopped.count;
      index = size_t(stopped.element);
    } else if (!loading_) {
      count = CheckedCount(refs.size());
      ar_.WriteCount(count);
    } else {
      if (!TakeShortCount(2, count)) count = ar_.ReadCountOf(2);
      refs.clear();
      refs.reserve(std::min<size_t>(count, kGrowStep));
    }
    const CRuntimeClass* required = std::is_same_v<T, CObject> ? nullptr : &T::runtimeClass;
    for (; index < count; ++index) {
      if (loading_) refs.push_back(nullptr);
      CObject* object = refs[index];
      bool bodyFollows = Reference(object, required, nullptr);
      refs[index] = static_cast<T*>(object);
      if (bodyFollows) {  // resumes at the next element
        RecordStop(position_, int64_t(index) + 1, count);
        Suspend();
        return;
      }
    }
    Leave();
  }

  class FirstLoad;
  // Calls `body` with the visitor to list the fields to: on a load's first
  // call of an object's field function (no field to skip), a FirstLoad
  // made from this one, else this one. A field function written for either
  // (a template on the visitor, inlined into the body) spares the first
  // call, which reads almost every object whole, the tests and the
  // bookkeeping that storing and resuming need.
  template <class Body>
  [[gnu::always_inline]] void Visit(Body&& body);

 private:
  friend class ::CArchive;
  ArchiveFields(CArchive& ar, size_t frame)
      : ar_(ar), frame_(frame), schema_(ar.frames_[frame].schema), resume_(ar.frames_[frame].field),
        loading_(ar.mode_ == CArchive::load),
        firstLoad_(loading_ && resume_ == 0 && ar.frames_[frame].element < 0) {}

  // A field is processed unless the function stopped after it in its call
  // before (it was done then) or stops before it in this one (Suspend).
  bool Enter() {
    if (position_ < resume_) {
      ++position_;
      return false;
    }
    return true;
  }
  void Leave() { ++position_; }
  // After a new object's body was scheduled: the fields left wait for the
  // function's next call (one test in Enter instead of two).
  void Suspend() { resume_ = UINT32_MAX; }
  void ObjectSlot(CObject*& ref, const CRuntimeClass* required,
                  bool (*accept)(const CRuntimeClass*)) {
    if (!Enter()) return;
    Leave();  // the body (if any) runs before the next field
    if (Reference(ref, required, accept)) {
      RecordStop(position_, -1, 0);
      Suspend();
    }
  }
  // Records in the object's frame where its field function stopped for a
  // new object's body: the field to resume at and, within an array of
  // references, the element and the count (-1: none). The frame is looked
  // up now, as the stack of frames may have grown.
  void RecordStop(uint32_t field, int64_t element, uint32_t count) {
    Frame& stopped = ar_.frames_[frame_];
    stopped.field = field;
    stopped.element = element;
    stopped.count = count;
  }

  // Values read one by one from the archive's position (apart: the common
  // path keeps no addresses for them).
  template <class... T>
  [[gnu::noinline]] void ReadValuesAnywhere(T&... values) {
    (ar_.ReadExact(&values, sizeof values), ...);
  }
  // ValueArray's work, within its field.
  template <class Values>
  [[gnu::always_inline]] void ArrayBody(Values& values) {
    using T = typename Values::value_type;
    static_assert(std::is_trivially_copyable_v<T>);
    uint32_t count;
    if (loading_ && TakeShortCount(sizeof(T), count)) {
      // A short count and its elements all in the buffer, as most arrays
      // are: the array is made from them in one copy.
      const size_t readable = Buffered();
      AssignStored(values, Take(count * sizeof(T)), count, readable);
    } else {
      AnyValueArray(values);
    }
  }
  // The array made from `count` values at `bytes`, `readable` bytes there
  // (see SmallVector::AssignBytes).
  template <class Values>
  [[gnu::always_inline]] static void AssignStored(Values& values, const unsigned char* bytes,
                                                   size_t count, size_t readable) {
    if constexpr (HasAssignBytes<Values>::value) {
      values.AssignBytes(bytes, count, readable);
    } else {
      values.clear();
      AppendStored(values, bytes, count);
    }
  }

  // Plain's load: `at` moves through the buffer up to `end` while every
  // item is found there whole. TakePlain takes the items so, up to the
  // first that is not (false; `done` items were taken); the rest are read
  // one by one from the archive's position, apart (LoadPlainAnywhere: the
  // common path keeps no addresses for them).
  struct PlainCursor {
    const unsigned char* at;
    const unsigned char* end;
  };
  template <size_t... I, class... Items>
  [[gnu::always_inline]] static bool TakePlain(std::index_sequence<I...>, PlainCursor& cursor,
                                               size_t& done, Items&... items) {
    return ((TakePlainItem<PlainRunBytes<Items...>(I)>(cursor, items) && (++done, true)) && ...);
  }
  // One item; `runBytes`: for a value that begins a run of values (the
  // first item, or one after an array), the bytes of the run, else 0 (the
  // run's look covered it).
  template <size_t runBytes, class Item>
  [[gnu::always_inline]] static bool TakePlainItem(PlainCursor& cursor, Item& item) {
    if constexpr (kIsPlainArray<Item>) {
      using T = typename Item::value_type;
      static_assert(std::is_trivially_copyable_v<T>);
      uint32_t count;
      if (!TakeShortCountAt(cursor.at, cursor.end, sizeof(T), count)) return false;
      AssignStored(item, cursor.at, count, size_t(cursor.end - cursor.at));
      cursor.at += count * sizeof(T);
      return true;
    } else {
      static_assert(std::is_trivially_copyable_v<Item>);
      if (runBytes != 0 && size_t(cursor.end - cursor.at) < runBytes) return false;
      std::memcpy(&item, cursor.at, sizeof item);
      cursor.at += sizeof item;
      return true;
    }
  }
  template <size_t... I, class... Items>
  [[gnu::noinline]] void LoadPlainAnywhere(std::index_sequence<I...>, size_t done, Items&... items) {
    ((I >= done ? PlainItemAnywhere(items) : void()), ...);
  }
  // One of Plain's items read at the archive's position, as Value or
  // ValueArray reads it.
  template <class Item>
  void PlainItemAnywhere(Item& item) {
    if constexpr (kIsPlainArray<Item>) {
      ArrayBody(item);
    } else {
      ar_.ReadExact(&item, sizeof item);
    }
  }
  // Plain's store: values and counts gathered, written with the elements
  // of each array that has some, and at the end.
  template <class... Items>
  void StorePlain(Items&... items) {
    constexpr size_t kGathered =
        ((kIsPlainArray<Items> ? CArchive::kLongCountBytes : PlainFixedBytes<Items>()) + ...);
    unsigned char bytes[kGathered];
    size_t gathered = 0;
    const auto store = [&](auto& item) {
      using Item = std::remove_reference_t<decltype(item)>;
      if constexpr (kIsPlainArray<Item>) {
        using T = typename Item::value_type;
        static_assert(std::is_trivially_copyable_v<T>);
        const uint32_t count = CheckedCount(item.size());
        gathered += CArchive::EncodeCount(count, bytes + gathered);
        if (count != 0) {
          ar_.Write(bytes, gathered);
          gathered = 0;
          ar_.Write(item.data(), count * sizeof(T));
        }
      } else {
        std::memcpy(bytes + gathered, &item, sizeof item);
        gathered += sizeof item;
      }
    };
    (store(items), ...);
    if (gathered != 0) ar_.Write(bytes, gathered);
  }

  // Appends `count` values from their stored bytes (any alignment), with
  // their room made first.
  template <class Values>
  static void AppendStored(Values& values, const unsigned char* bytes, size_t count) {
    using T = typename Values::value_type;
    values.reserve(values.size() + count);
    if constexpr (HasAppendBytes<Values>::value) {
      values.AppendBytes(bytes, count);
    } else {
      values.insert(values.end(), UnalignedValues<T>(bytes),
                    UnalignedValues<T>(bytes + count * sizeof(T)));
    }
  }

  // ValueArray's general path: storing, and loading an array that is long
  // or lies across the buffer's end. Kept out of line so that the short
  // arrays' path is small enough to be inlined into the field functions.
  template <class Values>
  [[gnu::noinline]] void AnyValueArray(Values& values) {
    using T = typename Values::value_type;
    if (!loading_) {
      ar_.WriteCount(CheckedCount(values.size()));
      if (!values.empty()) ar_.Write(values.data(), values.size() * sizeof(T));
      return;
    }
    uint32_t count = ar_.ReadCountOf(sizeof(T));
    values.clear();
    if (const unsigned char* bytes = ar_.TakeBuffered(count * sizeof(T))) {
      // All in the buffer: one copy. The count was checked against the
      // input's size, when known; else the buffer holds its bytes.
      AppendStored(values, bytes, count);
    } else if (ar_.Remaining() != UINT64_MAX) {
      // The count was checked against the input's size.
      values.reserve(count);
      ar_.ReadAppend(values, count);
    } else {
      // With the input's size unknown the array grows as its bytes arrive,
      // so a damaged count cannot claim memory that the input never fills.
      for (size_t done = 0; done < count;) {
        size_t n = std::min<size_t>(kGrowStep, count - done);
        values.resize(done + n);
        ar_.ReadExact(values.data() + done, n * sizeof(T));
        done += n;
      }
    }
  }

  // Loading: the bytes in the buffer, and the next `size` of them (no more
  // than Buffered()), the position moved past them.
  size_t Buffered() const { return ar_.bufferEnd_ - ar_.bufferPos_; }
  const unsigned char* Take(size_t size) {
    const unsigned char* bytes = ar_.buffer_.get() + ar_.bufferPos_;
    ar_.bufferPos_ += size;
    return bytes;
  }
  // Loading: a short count (16 bits) taken from the buffer when the buffer
  // holds its elements too, of itemSize bytes each; else false, nothing
  // taken (CArchive::ReadCountOf reads the count). Elements in the buffer
  // lie within the input, which ReadCountOf checks a count against: that
  // function's look at the input's size is spared.
  bool TakeShortCount(size_t itemSize, uint32_t& count) {
    const unsigned char* const buffer = ar_.buffer_.get();
    const unsigned char* at = buffer + ar_.bufferPos_;
    if (!TakeShortCountAt(at, buffer + ar_.bufferEnd_, itemSize, count)) return false;
    ar_.bufferPos_ = size_t(at - buffer);
    return true;
  }
  // The same at `at`, with bytes up to `end` (`at` moved past the count).
  [[gnu::always_inline]] static bool TakeShortCountAt(const unsigned char*& at,
                                                      const unsigned char* end, size_t itemSize,
                                                      uint32_t& count) {
    const size_t room = size_t(end - at);
    if (room < sizeof(uint16_t)) return false;
    uint16_t small;
    std::memcpy(&small, at, sizeof small);
    if (small == 0xFFFF || small * itemSize > room - sizeof small) return false;
    at += sizeof small;
    count = small;
    return true;
  }

  // Writes or reads one reference; returns true when a new object's body
  // was scheduled (the visitor is then suspended).
  bool Reference(CObject*& ref, const CRuntimeClass* required,
                 bool (*accept)(const CRuntimeClass*)) {
    // Loading, a null reference (the most common) is read here, within the
    // field function: a smaller test than TakeKnownReference's keeps the
    // field functions small enough to inline their fields; back-references
    // are taken first thing in ReferenceInFull.
    if (ar_.TakeNullReference(ref)) return false;
    return ReferenceInFull(ref, required, accept);
  }
  bool ReferenceInFull(CObject*& ref, const CRuntimeClass* required,
                       bool (*accept)(const CRuntimeClass*));
  static uint32_t CheckedCount(size_t size);
  static constexpr size_t kGrowStep = 65536;

  using Frame = CArchive::Frame;
  CArchive& ar_;
  size_t frame_;
  uint32_t schema_;
  uint32_t resume_;  // the field the function stopped at in its call before
  uint32_t position_ = 0;
  bool suspended_ = false;
  const bool loading_;
  const bool firstLoad_;  // loading, nothing to skip (see Visit)
};

// ArchiveFields for a load's first call of a field function (see
// ArchiveFields::Visit): the same calls with the same bytes taken, objects
// made and refusals, but the input's position is kept in the visitor (in
// registers) between the fields and handed back to the archive around
// whatever reads beyond the buffer or reads an object's tag in full. The
// fields are counted only to record where a reference stopped the
// function (a new object's body left to the stack of frames, deeper than
// the nested runs); the fields after that are left to the function's
// next call, made through ArchiveFields.
class ArchiveFields::FirstLoad {
 public:
  explicit FirstLoad(ArchiveFields& fields) : fields_(fields), ar_(fields.ar_) { Reload(); }
  FirstLoad(const FirstLoad&) = delete;
  FirstLoad& operator=(const FirstLoad&) = delete;
  // The position handed back to the archive, at the field function's end.
  // (A refusal leaves it where the archive's reading stopped, as ever.)
  void Finish() { Hand(); }

  static constexpr bool IsLoading() { return true; }
  static constexpr bool IsStoring() { return false; }
  uint32_t Schema() const { return fields_.schema_; }
  bool Complete() const { return !stopped_; }

  void Byte(uint8_t& value) { Values(value); }
  void Int(int32_t& value) { Values(value); }
  void UInt(uint32_t& value) { Values(value); }
  template <class T>
  void Value(T& value) {
    Values(value);
  }
  template <class... T>
  [[gnu::always_inline]] void Values(T&... values) {
    static_assert((std::is_trivially_copyable_v<T> && ...));
    if (stopped_) return;
    ++position_;
    constexpr size_t kBytes = (sizeof(T) + ...);
    if (size_t(end_ - at_) >= kBytes) [[likely]] {
      ((std::memcpy(&values, at_, sizeof values), at_ += sizeof values), ...);
    } else {
      Hand();
      fields_.ReadValuesAnywhere(values...);
      Reload();
    }
  }
  template <class Values>
  [[gnu::always_inline]] void ValueArray(Values& values) {
    Plain(values);
  }
  template <class... Items>
  [[gnu::always_inline]] void Plain(Items&... items) {
    static_assert(sizeof...(Items) > 0);
    if (stopped_) return;
    ++position_;
    PlainCursor cursor{at_, end_};
    size_t done = 0;
    const bool whole = TakePlain(std::index_sequence_for<Items...>(), cursor, done, items...);
    at_ = cursor.at;
    if (!whole) [[unlikely]] {
      Hand();
      fields_.LoadPlainAnywhere(std::index_sequence_for<Items...>(), done, items...);
      Reload();
    }
  }
  template <class T>
  [[gnu::always_inline]] void Object(T*& ref) {
    if (stopped_) return;
    ++position_;
    CObject* object = nullptr;
    if (Reference(object, &T::runtimeClass, nullptr)) Stop(position_, -1, 0);
    ref = static_cast<T*>(object);
  }
  [[gnu::always_inline]] void AnyObject(CObject*& ref,
                                        bool (*accept)(const CRuntimeClass*) = nullptr) {
    if (stopped_) return;
    ++position_;
    if (Reference(ref, nullptr, accept)) Stop(position_, -1, 0);
  }
  template <class Refs>
  [[gnu::always_inline]] void ObjectArray(Refs& refs) {
    using T = std::remove_pointer_t<typename Refs::value_type>;
    if (stopped_) return;
    uint32_t count;
    // (As ArchiveFields::ObjectArray: the references' least bytes in the buffer.)
    if (!TakeShortCountAt(at_, end_, 2, count)) {
      Hand();
      count = ar_.ReadCountOf(2);
      Reload();
    }
    refs.clear();
    if (count == 0) {
      ++position_;
      return;
    }
    refs.reserve(std::min<size_t>(count, kGrowStep));
    const CRuntimeClass* required = std::is_same_v<T, CObject> ? nullptr : &T::runtimeClass;
    for (size_t index = 0; index < count; ++index) {
      CObject* object = nullptr;
      const bool bodyFollows = Reference(object, required, nullptr);
      refs.push_back(static_cast<T*>(object));
      if (bodyFollows) {  // resumes at the next element
        Stop(position_, int64_t(index) + 1, count);
        return;
      }
    }
    ++position_;
  }

 private:
  // One reference, a null one taken here; true when a new object's body
  // was left to the stack of frames.
  [[gnu::always_inline]] bool Reference(CObject*& ref, const CRuntimeClass* required,
                                        bool (*accept)(const CRuntimeClass*)) {
    uint16_t tag;
    if (size_t(end_ - at_) >= sizeof tag && (std::memcpy(&tag, at_, sizeof tag), tag == CArchive::wNullTag)) {
      ref = nullptr;
      at_ += sizeof tag;
      return false;
    }
    Hand();
    const bool bodyFollows = fields_.ReferenceInFull(ref, required, accept);
    Reload();
    return bodyFollows;
  }
  // Records where the function stopped; the fields left wait for its next
  // call.
  void Stop(uint32_t field, int64_t element, uint32_t count) {
    fields_.RecordStop(field, element, count);
    stopped_ = true;
  }
  void Hand() { ar_.bufferPos_ = size_t(at_ - buffer_); }
  void Reload() {
    buffer_ = ar_.buffer_.get();
    at_ = buffer_ + ar_.bufferPos_;
    end_ = buffer_ + ar_.bufferEnd_;
  }

  ArchiveFields& fields_;
  CArchive& ar_;
  const unsigned char* buffer_;
  const unsigned char* at_;
  const unsigned char* end_;
  uint32_t position_ = 0;
  bool stopped_ = false;
};

template <class Body>
inline void ArchiveFields::Visit(Body&& body) {
  if (firstLoad_) {
    FirstLoad first(*this);
    body(first);
    first.Finish();
  } else {
    body(*this);
  }
}

// A stream over bytes in memory (loading) or growing into a vector (storing).
class MemoryArchiveStream : public ArchiveStream {
 public:
  MemoryArchiveStream(const void* data, size_t size)
      : data_(static_cast<const unsigned char*>(data)), size_(size) {}
  explicit MemoryArchiveStream(std::vector<unsigned char>* sink) : sink_(sink) {}
  size_t ReadSome(void* data, size_t size) override;
  void WriteAll(const void* data, size_t size) override;
  uint64_t Remaining() const override { return size_ - position_; }

 private:
  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
  size_t position_ = 0;
  std::vector<unsigned char>* sink_ = nullptr;
};

// A stream over an open file descriptor-backed C stream (not owned).
class FileArchiveStream : public ArchiveStream {
 public:
  explicit FileArchiveStream(std::FILE* file);
  size_t ReadSome(void* data, size_t size) override;
  void WriteAll(const void* data, size_t size) override;
  uint64_t Remaining() const override;
  bool ReadsAhead() const override { return true; }

 private:
  std::FILE* file_;
  uint64_t size_ = UINT64_MAX;
  uint64_t position_ = 0;
};

}  // namespace sq5
