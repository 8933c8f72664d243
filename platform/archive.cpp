#include "platform/archive.h"
#include "platform/archive_fields.h"

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

namespace {

constexpr size_t kBufferSize = 256 * 1024;
// Below this a file is read in few calls, and a thread would cost more than
// the reads it overlaps.
constexpr uint64_t kReadAheadFrom = 4 * kBufferSize;

// The buffers of a read-ahead (the archive's and the ring's four) for a file
// of `size` bytes: together some 1/25 of the file, a power of two from 64 KB
// to kBufferSize. A file of a few megabytes does not need 1.25 MB of
// buffers, which would be a sixth of its pattern's memory; exchanging
// smaller buffers more often costs the read nothing measurable.
size_t ReadAheadBufferSize(uint64_t size) {
  size_t bytes = 64 * 1024;
  while (bytes < kBufferSize && uint64_t(bytes) * 128 < size) bytes *= 2;
  return bytes;
}

// The buffer of an archive that loads a file of `size` bytes without a
// read-ahead: some 1/16 of the file, a power of two from 16 KB to
// kBufferSize (kBufferSize when the size is not known). Every byte of it is
// touched, so a buffer larger than the file needs is memory its pattern
// pays for; a few more reads of a small file cost nothing measurable.
size_t PlainLoadBufferSize(uint64_t size) {
  size_t bytes = 16 * 1024;
  while (bytes < kBufferSize && uint64_t(bytes) * 16 < size) bytes *= 2;
  return bytes;
}

// A store does not know how much it will write: its buffer starts at this
// size and grows to kBufferSize as the store goes on.
constexpr size_t kFirstStoreBufferSize = 64 * 1024;

std::vector<const CRuntimeClass*>& ClassRegistry() {
  static std::vector<const CRuntimeClass*> classes;
  return classes;
}

// True when the program may run on more than one processor now: a
// read-ahead thread on the one processor there is would only take turns
// with the archive, and cost the switches between them.
bool MayRunOnOtherProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return true;
  return CPU_COUNT(&set) > 1;
#else
  return true;
#endif
}

bool SlotAccepts(const CRuntimeClass* cls, const CRuntimeClass* required,
                 bool (*accept)(const CRuntimeClass*)) {
  if (required != nullptr && !cls->IsDerivedFrom(required)) return false;
  if (accept != nullptr && !accept(cls)) return false;
  return true;
}

}  // namespace

// --- classes and objects ---------------------------------------------------

const CRuntimeClass CObject::runtimeClass = {"CObject", 0, nullptr, nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &runtimeClass; }

void CObject::Serialize(CArchive& ar) { ar.SerializeBody(this); }

bool CObject::IsKindOf(const CRuntimeClass* runtimeClass) const {
  return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

CObject* CRuntimeClass::CreateObject() const {
  return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* cls = this; cls != nullptr; cls = cls->m_pBaseClass)
    if (cls == base) return true;
  return base == &CObject::runtimeClass;
}

void CRuntimeClass::Register(const CRuntimeClass* runtimeClass) {
  const char* name = runtimeClass->m_lpszClassName;
  if (FromName(name, std::strlen(name)) == nullptr) ClassRegistry().push_back(runtimeClass);
}

const CRuntimeClass* CRuntimeClass::FromName(const char* name, size_t length) {
  for (const CRuntimeClass* cls : ClassRegistry()) {
    const char* own = cls->m_lpszClassName;
    if (std::strlen(own) == length && std::memcmp(own, name, length) == 0) return cls;
  }
  return nullptr;
}

std::string CArchiveException::Describe() const {
  static const char* const kCauses[] = {
      "no error",        "file error",       "archive is loading", "unexpected end of file",
      "archive is storing", "bad index",     "bad class",          "bad schema"};
  std::string text = (m_cause >= 0 && m_cause <= badSchema) ? kCauses[m_cause] : "archive error";
  if (!m_detail.empty()) text += ": " + m_detail;
  return text;
}

// --- read-ahead --------------------------------------------------------------

// One thread that reads the stream into a ring of buffers while the archive
// parses, a few buffers ahead of it; the archive exchanges its parsed buffer
// for the next full one. A read's exception reaches the archive with the
// buffer it was for. Each side waits only when it caught up with the other,
// and the archive does not wait for a reader that has not begun the buffer
// it needs (the reader not yet started, or waiting for a processor on a
// busy machine): it reads that buffer itself. The stream is read by one side
// at a time, under a lock, in the order the buffers are claimed.
class CArchive::ReadAhead {
 public:
  ReadAhead(sq5::ArchiveStream& stream, size_t size) : stream_(stream), size_(size) {
    for (Slot& slot : slots_) slot.bytes = std::make_unique_for_overwrite<unsigned char[]>(size);
    thread_ = std::thread([this] { Run(); });
  }

  ~ReadAhead() {
    stop_.store(true, std::memory_order_relaxed);
    consumed_.fetch_add(1, std::memory_order_release);  // a change, to end the reader's wait
    consumed_.notify_one();
    thread_.join();
  }

  // Hands over the next buffer read in exchange for the one parsed, and
  // returns the number of bytes in it (0 at the end).
  size_t Exchange(std::unique_ptr<unsigned char[]>& buffer) {
    if (ended_) return 0;
    const uint32_t next = taken_;
    for (;;) {
      const uint32_t have = produced_.load(std::memory_order_acquire);
      // Read by the reader (whose buffers come in order; `have` lags behind
      // `next` after buffers the archive read itself).
      if (int32_t(have - next) > 0) break;
      if (claimed_.load(std::memory_order_acquire) != next) {  // the reader is reading it
        produced_.wait(have, std::memory_order_acquire);
        continue;
      }
      if (!streamLock_.try_lock()) {  // the reader is about to claim it, or to wait
        std::this_thread::yield();
        continue;
      }
      if (claimed_.load(std::memory_order_relaxed) != next) {
        streamLock_.unlock();
        continue;
      }
      claimed_.store(next + 1, std::memory_order_release);
      return ReadItself(buffer);
    }
    Slot& slot = slots_[next % kSlots];
    if (slot.error) {
      ended_ = true;
      std::rethrow_exception(slot.error);
    }
    const size_t got = slot.got;
    if (got == 0) {
      ended_ = true;
      return 0;
    }
    buffer.swap(slot.bytes);
    Consumed();
    return got;
  }

 private:
  static constexpr uint32_t kSlots = 4;
  struct Slot {
    std::unique_ptr<unsigned char[]> bytes;
    size_t got = 0;
    std::exception_ptr error;
  };

  // The archive's side, the lock held and the next buffer claimed: reads
  // that buffer into its own.
  size_t ReadItself(std::unique_ptr<unsigned char[]>& buffer) {
    size_t got = 0;
    try {
      got = stream_.ReadSome(buffer.get(), size_);
    } catch (...) {
      streamLock_.unlock();
      ended_ = true;
      throw;
    }
    streamLock_.unlock();
    if (got == 0) {
      ended_ = true;
      return 0;
    }
    Consumed();
    return got;
  }

  void Consumed() {
    ++taken_;
    consumed_.store(taken_, std::memory_order_release);
    consumed_.notify_one();
  }

  void Run() {
    for (;;) {
      std::unique_lock<std::mutex> lock(streamLock_);
      const uint32_t n = claimed_.load(std::memory_order_relaxed);
      const uint32_t freed = consumed_.load(std::memory_order_acquire);
      if (stop_.load(std::memory_order_relaxed)) return;
      if (n - freed >= kSlots) {  // no free slot: wait for the archive
        lock.unlock();
        consumed_.wait(freed, std::memory_order_acquire);
        continue;
      }
      claimed_.store(n + 1, std::memory_order_release);
      Slot& slot = slots_[n % kSlots];
      try {
        slot.got = stream_.ReadSome(slot.bytes.get(), size_);
      } catch (...) {
        slot.got = 0;
        slot.error = std::current_exception();
      }
      lock.unlock();
      const bool last = slot.got == 0;
      produced_.store(n + 1, std::memory_order_release);
      produced_.notify_one();
      if (last) return;
    }
  }

  sq5::ArchiveStream& stream_;
  const size_t size_;
  Slot slots_[kSlots];
  std::mutex streamLock_;             // the stream, and the claims of buffers
  std::atomic<uint32_t> claimed_{0};  // buffers whose read began (either side)
  std::atomic<uint32_t> produced_{0};  // 1 + the last buffer the reader read
  std::atomic<uint32_t> consumed_{0};  // buffers handed over (the archive's side)
  std::atomic<bool> stop_{false};
  uint32_t taken_ = 0;  // the archive's side only
  bool ended_ = false;
  std::thread thread_;
};

// --- buffered bytes --------------------------------------------------------

// The end of the input counted from the buffer's start: the bytes the
// stream has left past the buffer and the buffer's own (UINT64_MAX when
// the stream's size is not known).
namespace {
uint64_t InputEnd(uint64_t streamRemaining, size_t bufferEnd) {
  return streamRemaining == UINT64_MAX ? UINT64_MAX : streamRemaining + bufferEnd;
}
}  // namespace

CArchive::CArchive(sq5::ArchiveStream& stream, Mode mode)
    : stream_(stream), mode_(mode), bufferSize_(kFirstStoreBufferSize) {
  if (mode == load) {
    streamRemaining_ = stream.Remaining();
    inputEnd_ = InputEnd(streamRemaining_, bufferEnd_);
    const uint64_t size = streamRemaining_;
    if (stream.ReadsAhead() && size != UINT64_MAX && size >= kReadAheadFrom &&
        MayRunOnOtherProcessors()) {
      bufferSize_ = ReadAheadBufferSize(size);
      readAhead_ = std::make_unique<ReadAhead>(stream, bufferSize_);
    } else {
      bufferSize_ = size == UINT64_MAX ? kBufferSize : PlainLoadBufferSize(size);
    }
  }
  buffer_ = std::make_unique_for_overwrite<unsigned char[]>(bufferSize_);
}

CArchive::~CArchive() {
  readAhead_.reset();  // the stream is not read once the archive is gone
  if (IsStoring()) {
    try {
      Flush();
    } catch (const CArchiveException&) {
      // A caller that cares about the result flushes explicitly.
    }
  }
}

void CArchive::CheckMode(Mode wanted) const {
  if (mode_ != wanted)
    throw CArchiveException(wanted == store ? CArchiveException::readOnly
                                            : CArchiveException::writeOnly);
}

void CArchive::Write(const void* data, size_t size) {
  CheckMode(store);
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  if (size >= bufferSize_) {
    Flush();
    stream_.WriteAll(bytes, size);
    return;
  }
  if (bufferPos_ + size > bufferSize_) {
    Flush();
    // The buffer doubles once it has been filled 16 times: it stays within
    // some 1/16 of what the store has written.
    if (bufferSize_ < kBufferSize && ++fullFlushes_ == 16) {
      fullFlushes_ = 0;
      bufferSize_ *= 2;
      buffer_ = std::make_unique_for_overwrite<unsigned char[]>(bufferSize_);
    }
  }
  std::memcpy(buffer_.get() + bufferPos_, bytes, size);
  bufferPos_ += size;
}

void CArchive::Flush() {
  if (!IsStoring() || bufferPos_ == 0) return;
  size_t size = bufferPos_;
  bufferPos_ = 0;
  stream_.WriteAll(buffer_.get(), size);
}

void CArchive::FillBuffer() {
  bufferPos_ = 0;
  bufferEnd_ = 0;
  if (!streamAtEnd_) {
    if (readAhead_ != nullptr) {
      bufferEnd_ = readAhead_->Exchange(buffer_);
      streamRemaining_ -= std::min<uint64_t>(streamRemaining_, bufferEnd_);
    } else {
      bufferEnd_ = stream_.ReadSome(buffer_.get(), bufferSize_);
      streamRemaining_ = stream_.Remaining();
    }
  }
  if (bufferEnd_ == 0) streamAtEnd_ = true;
  inputEnd_ = InputEnd(streamRemaining_, bufferEnd_);
}

size_t CArchive::Read(void* data, size_t size) {
  CheckMode(load);
  unsigned char* out = static_cast<unsigned char*>(data);
  size_t done = 0;
  while (done < size) {
    size_t buffered = bufferEnd_ - bufferPos_;
    if (buffered == 0) {
      if (streamAtEnd_) break;
      if (size - done >= bufferSize_ && readAhead_ == nullptr) {  // large reads bypass the buffer
        size_t got = stream_.ReadSome(out + done, size - done);
        streamRemaining_ = stream_.Remaining();
        inputEnd_ = InputEnd(streamRemaining_, bufferEnd_);
        if (got == 0) streamAtEnd_ = true;
        done += got;
        continue;
      }
      FillBuffer();
      continue;
    }
    size_t n = std::min(buffered, size - done);
    std::memcpy(out + done, buffer_.get() + bufferPos_, n);
    bufferPos_ += n;
    done += n;
  }
  return done;
}

void CArchive::ReadExact(void* data, size_t size) {
  if (mode_ == load && size <= bufferEnd_ - bufferPos_) {  // the common case: already buffered
    std::memcpy(data, buffer_.get() + bufferPos_, size);
    bufferPos_ += size;
    return;
  }
  if (Read(data, size) != size) throw CArchiveException(CArchiveException::endOfFile);
}

// --- counts ----------------------------------------------------------------

void CArchive::WriteCount(uint32_t count) {
  unsigned char bytes[kLongCountBytes];
  Write(bytes, EncodeCount(count, bytes));
}

uint32_t CArchive::ReadCount() {
  uint16_t count = ReadValue<uint16_t>();
  if (count != 0xFFFF) return count;
  return ReadValue<uint32_t>();
}

uint32_t CArchive::ReadLongCountOf(size_t itemSize) {
  uint32_t count = ReadCount();
  if (uint64_t(count) * itemSize > Remaining()) RefuseCountBeyondEnd();
  return count;
}

void CArchive::RefuseCountBeyondEnd() {
  throw CArchiveException(CArchiveException::endOfFile, "count beyond the end of the file");
}

// --- objects: storing ------------------------------------------------------

void CArchive::RefuseMapIndex() {
  throw CArchiveException(CArchiveException::badIndex, "too many objects");
}

void CArchive::WriteClassTag(const CRuntimeClass* cls) {
  const auto known = std::find_if(storeClasses_.begin(), storeClasses_.end(),
                                  [cls](const StoredClass& c) { return c.runtimeClass == cls; });
  if (known != storeClasses_.end()) {
    const uint32_t index = known->index;
    if (index < wBigObjectTag) {
      WriteValue<uint16_t>(uint16_t(wClassTag | index));
    } else {
      WriteValue<uint16_t>(wBigObjectTag);
      WriteValue<uint32_t>(dwBigClassTag | index);
    }
    return;
  }
  size_t length = std::strlen(cls->m_lpszClassName);
  WriteValue<uint16_t>(wNewClassTag);
  WriteValue<uint16_t>(uint16_t(cls->m_wSchema));
  WriteValue<uint16_t>(uint16_t(length));
  Write(cls->m_lpszClassName, length);
  storeClasses_.push_back({cls, NextMapIndex()});
}

bool CArchive::WriteObjectTag(const CObject* object) {
  CheckMode(store);
  if (object == nullptr) {
    WriteValue<uint16_t>(wNullTag);
    return false;
  }
  if (const uint32_t* found = storeMap_.Find(object)) {
    const uint32_t index = *found;
    if (index < wBigObjectTag) {
      WriteValue<uint16_t>(uint16_t(index));
    } else {
      WriteValue<uint16_t>(wBigObjectTag);
      WriteValue<uint32_t>(index);
    }
    return false;
  }
  WriteClassTag(object->GetRuntimeClass());
  storeMap_.Add(object, NextMapIndex());
  return true;
}

// Inlined into its few callers (a new object's reference above all): the
// call's frame is spared for every object read.
[[gnu::always_inline]] inline void CArchive::RunBody(CObject* object, const CRuntimeClass* cls, uint32_t schema) {
  // RunFrames's first turn written out: the body of most objects ends in
  // it (the objects it refers to read within, nested), and the loop's
  // bookkeeping is spared.
  const size_t top = frames_.size();
  const auto fieldsOf = cls->m_pfnSerializeFields;
  frames_.push_back({object, fieldsOf, schema, 0, -1, 0});
  sq5::ArchiveFields fields(*this, top);
  if (fieldsOf != nullptr) fieldsOf(object, fields);
  if (fields.suspended_) {  // the rest through the stack of frames
    RunFrames(top);
    return;
  }
  frames_.pop_back();  // nothing was pushed above it
  if (objectLoaded_ != nullptr && mode_ == load) objectLoaded_(object, objectLoadedContext_);
}

void CArchive::WriteObject(const CObject* object) {
  if (!WriteObjectTag(object)) return;
  // The body only reads the object while storing.
  CObject* body = const_cast<CObject*>(object);
  const CRuntimeClass* cls = body->GetRuntimeClass();
  RunBody(body, cls, cls->m_wSchema);
}

// --- objects: loading ------------------------------------------------------

const CRuntimeClass* CArchive::ReadNewClass(uint16_t& schema) {
  schema = ReadValue<uint16_t>();
  uint16_t length = ReadValue<uint16_t>();
  if (length > kMaxClassNameLength)
    throw CArchiveException(CArchiveException::badClass, "class name too long");
  char name[kMaxClassNameLength + 1];
  ReadExact(name, length);
  const CRuntimeClass* cls = CRuntimeClass::FromName(name, length);
  if (cls == nullptr)
    throw CArchiveException(CArchiveException::badClass,
                            "unknown class " + std::string(name, length));
  return cls;
}

// Inlined into its two callers (ReadObjectInFull, ArchiveFields::
// ReferenceInFull): the call's frame is spared for every new object.
[[gnu::always_inline]] inline CArchive::TagRead CArchive::ReadObjectTag(const CRuntimeClass* required,
                                          bool (*accept)(const CRuntimeClass*)) {
  CheckMode(load);
  uint16_t tag;
  if (const unsigned char* bytes = TakeBuffered(sizeof tag))
    std::memcpy(&tag, bytes, sizeof tag);
  else
    tag = ReadValue<uint16_t>();
  uint32_t obTag;
  if (tag != wBigObjectTag)
    obTag = (uint32_t(tag & wClassTag) << 16) | uint32_t(tag & ~wClassTag & 0xFFFF);
  else if (const unsigned char* bytes = TakeBuffered(sizeof obTag))
    std::memcpy(&obTag, bytes, sizeof obTag);
  else
    obTag = ReadValue<uint32_t>();
  if ((obTag & dwBigClassTag) == 0) {  // null or back-reference
    if (obTag == 0) return {nullptr, nullptr};
    return {ReadBackReference(obTag, required, accept), nullptr};
  }
  LoadedClass* loadedClass;
  if (tag == wNewClassTag) {
    loadedClass = ReadLoadedClass();
  } else {
    loadedClass = LoadedClassAt(obTag & ~dwBigClassTag);
    if (loadedClass == nullptr) Refuse(CArchiveException::badIndex, "bad class reference");
  }
  // A class accepted in this slot before passed the checks of its schema
  // then (the schema is the class's own, read once).
  if (!loadedClass->AcceptedIn(required, accept)) AcceptClass(*loadedClass, required, accept);
  NextMapIndex();
  // Room for the new entries first, so that no allocation can fail between
  // creating the object and recording it.
  loadedObjects_.ReserveNext();
  CObject* object = loadedClass->runtimeClass->CreateObject();
  if (object == nullptr) throw std::bad_alloc();
  const size_t classSlot = size_t(loadedClass - loadedClasses_.data());
  if (!loadedObjects_.Add(object, classSlot < 255 ? uint8_t(classSlot + 1) : 0)) {
    delete object;
    throw std::bad_alloc();
  }
  return {object, loadedClass};
}

// The rarer parts of ReadObjectTag, apart, so that the reading of a new
// object of a known class (the most common) needs few registers.
CObject* CArchive::ReadBackReference(uint32_t index, const CRuntimeClass* required,
                                     bool (*accept)(const CRuntimeClass*)) {
  const CRuntimeClass* objectClass = nullptr;
  LoadedClass* known = nullptr;
  CObject* object = LoadedObjectAt(index, &objectClass, &known);
  if (object == nullptr) Refuse(CArchiveException::badIndex, "bad object reference");
  if (known != nullptr && known->AcceptedIn(required, accept))
    return object;  // accepted in this slot before
  if (!SlotAccepts(objectClass, required, accept))
    Refuse(CArchiveException::badClass, "unexpected ", objectClass->m_lpszClassName);
  if (known != nullptr) known->Accept(required, accept);
  return object;
}

CArchive::LoadedClass* CArchive::ReadLoadedClass() {
  uint16_t schema;
  const CRuntimeClass* cls = ReadNewClass(schema);
  const uint32_t index = NextMapIndex();
  const size_t classSlot = loadedClasses_.size();
  // The table grows first (0 for the objects' indexes between), the class
  // is entered in it once it is in loadedClasses_.
  if (index < kClassIndexTable) classAtIndex_.resize(index + 1);
  loadedClasses_.push_back({index, schema, false, cls});
  if (index < kClassIndexTable) classAtIndex_[index] = uint32_t(classSlot + 1);
  lastClassIndex_ = index;
  return &loadedClasses_.back();
}

void CArchive::AcceptClass(LoadedClass& loadedClass, const CRuntimeClass* required,
                           bool (*accept)(const CRuntimeClass*)) {
  const CRuntimeClass* cls = loadedClass.runtimeClass;
  if (!SlotAccepts(cls, required, accept))
    Refuse(CArchiveException::badClass, "unexpected ", cls->m_lpszClassName);
  if (loadedClass.schema == 0 || loadedClass.schema > cls->m_wSchema)
    Refuse(CArchiveException::badIndex, "unknown schema of ", cls->m_lpszClassName);
  loadedClass.Accept(required, accept);
}

void CArchive::Refuse(int cause, const char* what, const char* name) {
  std::string detail(what);
  if (name != nullptr) detail += name;
  throw CArchiveException(cause, std::move(detail));
}

CObject* CArchive::ReadObjectInFull(const CRuntimeClass* required) {
  const TagRead read = ReadObjectTag(required, nullptr);
  if (read.newClass != nullptr)
    RunBody(read.object, read.newClass->runtimeClass, read.newClass->schema);
  return read.object;
}

CArchive::LoadedClass* CArchive::SearchLoadedClass(uint32_t index) {
  if (index > lastClassIndex_) return nullptr;
  const auto at = std::lower_bound(
      loadedClasses_.begin(), loadedClasses_.end(), index,
      [](const LoadedClass& c, uint32_t i) { return c.index < i; });
  return at != loadedClasses_.end() && at->index == index ? &*at : nullptr;
}

CObject* CArchive::LoadedObjectAt(uint32_t index, const CRuntimeClass** objectClass,
                                  LoadedClass** known) {
  if (index == 0) return nullptr;
  size_t classesBefore = loadedClasses_.size();  // all of them, for an index past the last
  if (index <= lastClassIndex_) {
    const auto at = std::lower_bound(
        loadedClasses_.begin(), loadedClasses_.end(), index,
        [](const LoadedClass& c, uint32_t i) { return c.index < i; });
    if (at->index == index) return nullptr;
    classesBefore = size_t(at - loadedClasses_.begin());
  }
  const size_t number = size_t(index) - 1 - classesBefore;
  if (number >= loadedObjects_.size()) return nullptr;
  CObject* object = loadedObjects_[number];
  const uint8_t slot = loadedObjects_.Slot(number);
  if (slot != 0) {
    *known = &loadedClasses_[slot - 1];
    *objectClass = (*known)->runtimeClass;
  } else {
    *objectClass = object->GetRuntimeClass();
  }
  return object;
}

void CArchive::DeleteLoadedObjects() {
  for (CObject* object : loadedObjects_) delete object;
  // The map forgotten with them: the archive reads nothing more.
  loadedObjects_.clear();
  loadedClasses_.clear();
  lastClassIndex_ = 0;
  classAtIndex_.clear();
  mapCount_ = 1;
  frames_.clear();
}

// --- the frame stack -------------------------------------------------------

uint32_t CArchive::GetObjectSchema() const {
  return frames_.empty() ? UINT32_MAX : frames_.back().schema;
}

void CArchive::PushFrame(CObject* object, const CRuntimeClass* cls, uint32_t schema) {
  frames_.push_back({object, cls->m_pfnSerializeFields, schema, 0, -1, 0});
}

void CArchive::SerializeBody(CObject* object) {
  const CRuntimeClass* cls = object->GetRuntimeClass();
  RunBody(object, cls, cls->m_wSchema);
}

void CArchive::RunFrames(size_t base) {
  while (frames_.size() > base) {
    size_t top = frames_.size() - 1;
    CObject* object = frames_[top].object;
    auto fieldsOf = frames_[top].fieldsOf;
    sq5::ArchiveFields fields(*this, top);
    if (fieldsOf != nullptr) fieldsOf(object, fields);
    if (fields.suspended_) continue;
    frames_.pop_back();  // nothing was pushed above it
    if (objectLoaded_ != nullptr && mode_ == load) objectLoaded_(object, objectLoadedContext_);
  }
}

namespace sq5 {

bool ArchiveFields::ReferenceInFull(CObject*& ref, const CRuntimeClass* required,
                                    bool (*accept)(const CRuntimeClass*)) {
  if (ar_.TakeKnownReference(ref, required, accept)) return false;  // loading, most others
  if (IsStoring()) {
    if (!ar_.WriteObjectTag(ref)) return false;
    const CRuntimeClass* cls = ref->GetRuntimeClass();
    ar_.PushFrame(ref, cls, cls->m_wSchema);
  } else {
    const CArchive::TagRead read = ar_.ReadObjectTag(required, accept);
    ref = read.object;
    if (read.newClass == nullptr) return false;
    const CRuntimeClass* newClass = read.newClass->runtimeClass;
    const uint32_t schema = read.newClass->schema;
    if (ar_.nestedRuns_ < CArchive::kNestedRuns) {
      // The new object's body read here and now, to its end (what it refers
      // to on the stack of frames as ever): the current object's field
      // function goes on instead of being run again from its first field.
      // The bytes, the objects and their order are those of the frames.
      struct Nested {
        uint32_t& runs;
        explicit Nested(uint32_t& r) : runs(r) { ++runs; }
        ~Nested() { --runs; }
      } nested(ar_.nestedRuns_);
      ar_.RunBody(ref, newClass, schema);
      return false;
    }
    ar_.PushFrame(ref, newClass, schema);
  }
  suspended_ = true;
  return true;
}

uint32_t ArchiveFields::CheckedCount(size_t size) {
  if (size > UINT32_MAX - 1)
    throw CArchiveException(CArchiveException::badIndex, "array too large to store");
  return uint32_t(size);
}

// --- streams ---------------------------------------------------------------

size_t MemoryArchiveStream::ReadSome(void* data, size_t size) {
  size_t n = std::min(size, size_ - position_);
  if (n != 0) std::memcpy(data, data_ + position_, n);
  position_ += n;
  return n;
}

void MemoryArchiveStream::WriteAll(const void* data, size_t size) {
  if (sink_ == nullptr) throw CArchiveException(CArchiveException::readOnly);
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  sink_->insert(sink_->end(), bytes, bytes + size);
}

FileArchiveStream::FileArchiveStream(std::FILE* file) : file_(file) {
  struct stat info;
  long at = std::ftell(file);
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && at >= 0 &&
      info.st_size >= at)
    size_ = uint64_t(info.st_size) - uint64_t(at);
}

size_t FileArchiveStream::ReadSome(void* data, size_t size) {
  size_t n = std::fread(data, 1, size, file_);
  position_ += n;
  if (n == 0 && std::ferror(file_))
    throw CArchiveException(CArchiveException::genericException, "read error");
  return n;
}

void FileArchiveStream::WriteAll(const void* data, size_t size) {
  errno = 0;
  if (std::fwrite(data, 1, size, file_) != size) {
    writeError_ = errno != 0 ? errno : EIO;
    throw CArchiveException(CArchiveException::genericException,
                            std::string("write error: ") + std::strerror(writeError_));
  }
}

uint64_t FileArchiveStream::Remaining() const {
  if (size_ == UINT64_MAX) return size_;
  return position_ <= size_ ? size_ - position_ : 0;
}

}  // namespace sq5
