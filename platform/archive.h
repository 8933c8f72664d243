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
// sq5::ArchiveFields in platform/archive_fields.h), not by recursion beyond
// a few levels (a load reads the body of an object met in a field right
// there, up to 16 deep), so chains of any length are safe.
// Failures throw CArchiveException; every reader of an archive catches it at
// its load boundary.
#pragma once

#include <algorithm>
#include <bit>
#include <concepts>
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

// Appends n values of T stored at bytes (of any alignment) to values: in
// one copy where the array type takes stored bytes (AppendBytes) or keeps
// its values in one block, else value by value.
template <class Values>
void AppendUnaligned(Values& values, const unsigned char* bytes, size_t n) {
  using T = typename Values::value_type;
  if constexpr (HasAppendBytes<Values>::value) {
    values.AppendBytes(bytes, n);
  } else if constexpr (requires {
                         { values.data() } -> std::same_as<T*>;
                         values.resize(n);
                       }) {
    if (reinterpret_cast<uintptr_t>(bytes) % alignof(T) == 0) {
      const T* first = reinterpret_cast<const T*>(bytes);
      values.insert(values.end(), first, first + n);
      return;
    }
    // Unaligned: through an aligned block, a piece at a time.
    constexpr size_t kPiece = sizeof(T) < 4096 ? 4096 / sizeof(T) : 1;
    alignas(T) unsigned char piece[kPiece * sizeof(T)];
    while (n > 0) {
      const size_t k = std::min(n, kPiece);
      std::memcpy(piece, bytes, k * sizeof(T));
      const T* first = std::launder(reinterpret_cast<const T*>(piece));
      values.insert(values.end(), first, first + k);
      bytes += k * sizeof(T);
      n -= k;
    }
  } else {
    values.insert(values.end(), UnalignedValues<T>(bytes), UnalignedValues<T>(bytes + n * sizeof(T)));
  }
}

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
    sq5::AppendUnaligned(values, buffer_.get() + bufferPos_, n);
    bufferPos_ += n * sizeof(T);
    count -= n;
  }
}

namespace sq5 {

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
  // The system's error (errno value) of the write that failed, 0 while
  // none has: the archive's exception says only that writing failed, the
  // caller tells a full disk from other failures by it.
  int WriteError() const { return writeError_; }

 private:
  std::FILE* file_;
  int writeError_ = 0;
  uint64_t size_ = UINT64_MAX;
  uint64_t position_ = 0;
};

}  // namespace sq5
