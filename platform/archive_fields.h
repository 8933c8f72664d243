// The visitor through which a class lists its stored fields for the
// archive (platform/archive.h holds the byte format, the archive and its
// streams): the same field function serves storing and loading, and a
// load's first call of it runs through ArchiveFields::FirstLoad.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/archive.h"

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
    values.reserve(values.size() + count);
    AppendUnaligned(values, bytes, count);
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

}  // namespace sq5
