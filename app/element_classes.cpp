// Runtime classes, factories, stored field order and memory of the element
// classes.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

#include "app/elements.h"
#include "platform/archive_fields.h"
#include "platform/spin_lock.h"

// --- memory of the element objects ----------------------------------------

#if defined(__SANITIZE_ADDRESS__)
#define SQ5_ELEMENTS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SQ5_ELEMENTS_FROM_HEAP 1
#endif
#endif

namespace {

#if !defined(SQ5_ELEMENTS_FROM_HEAP)

// Asks for the cache lines of [object, object + size) to be written soon.
// A freed object's room is often in other cores' caches as well: the
// elements of a document are read on the task pool's threads (by the
// machine-data writer, for one), and a write to such a line waits until
// those copies are dropped. The pool asks for the room it hands out next
// while the caller fills the one it has, so that the wait overlaps its
// work: reading a pattern after another was converted took up to 45 %
// longer without it. (PREFETCHW: x86-64 processors without it take it as
// a no-op.)
inline void AskToWrite(const void* object, size_t size) {
  const uintptr_t first = reinterpret_cast<uintptr_t>(object);
  for (uintptr_t at = first & ~uintptr_t{63}; at < first + size; at += 64) {
    const char* line = reinterpret_cast<const char*>(at);
#if defined(__x86_64__)
    asm volatile("prefetchw %0" : : "m"(*line));
#else
    __builtin_prefetch(line, 1);
#endif
  }
}

constexpr size_t kGrain = 8;                 // sizes rounded up to a multiple of this
constexpr size_t kLargestPooled = 512;        // larger objects come from the heap
constexpr size_t kFirstBlockBytes = 4 * 1024;  // the blocks of a size double up to
constexpr size_t kBlockBytes = 64 * 1024;       // this (a small pattern takes little)

// The objects of one size: a list of freed ones, and the room left in the
// newest block.
struct ElementPool {
  struct Freed {
    Freed* next;
  };
  Freed* freed = nullptr;
  char* next = nullptr;
  char* end = nullptr;
  size_t blockBytes = kFirstBlockBytes;  // of the next block

  void* Take(size_t size) {
    if (freed != nullptr) {
      Freed* object = freed;
      freed = object->next;
      if (freed != nullptr) AskToWrite(freed, size);
      return object;
    }
    if (size_t(end - next) < size) {
      char* block = static_cast<char*>(::operator new(blockBytes, std::nothrow));
      if (block == nullptr) return nullptr;
      next = block;
      end = block + blockBytes;
      blockBytes = std::min(2 * blockBytes, kBlockBytes);
    }
    void* object = next;
    next += size;
    return object;
  }
  void Give(void* object) { freed = new (object) Freed{freed}; }
};

ElementPool g_pools[kLargestPooled / kGrain + 1];
std::atomic<bool> g_poolsBusy{false};  // elements are made on any thread

// Holds the pools for one allocation or release (a few instructions, or
// one block taken from the heap: another thread waits by spinning).
class PoolLock : sq5::SpinLockGuard {
 public:
  PoolLock() : SpinLockGuard(g_poolsBusy) {}
};

#endif

}  // namespace

namespace sq5 {

void* AllocateElement(size_t size) noexcept {
#if !defined(SQ5_ELEMENTS_FROM_HEAP)
  if (size != 0 && size <= kLargestPooled) {
    const size_t rounded = (size + kGrain - 1) / kGrain * kGrain;
    PoolLock lock;
    return g_pools[rounded / kGrain].Take(rounded);
  }
#endif
  return ::operator new(size, std::nothrow);
}

void FreeElement(void* object, size_t size) noexcept {
  if (object == nullptr) return;
#if !defined(SQ5_ELEMENTS_FROM_HEAP)
  if (size != 0 && size <= kLargestPooled) {
    const size_t rounded = (size + kGrain - 1) / kGrain * kGrain;
    PoolLock lock;
    g_pools[rounded / kGrain].Give(object);
    return;
  }
#else
  (void)size;
#endif
  ::operator delete(object);
}

}  // namespace sq5

namespace {

using sq5::ArchiveFields;

// A plot's stroke is a shape and a sewing element of a few points each:
// with 64-bit pointers their objects take 120 and 200 bytes with their
// short arrays inside (see elements.h).
static_assert(sizeof(void*) != 8 || (sizeof(CShape) <= 120 && sizeof(CSewing) <= 200),
              "the element objects grew past their allocation blocks");

template <class T>
CObject* Create() {
  return new (std::nothrow) T;
}

// An element's fields begin with its flag and its bounds. Plain values
// stored one after the other are run as one group (ArchiveFields::Values),
// and so are the values and arrays between two references
// (ArchiveFields::Plain): a stroke of a plot is read with a few looks at
// the buffer.
//
// The field functions are written for either visitor (`f`: an
// ArchiveFields, or its FirstLoad on a load's first call; see
// ArchiveFields::Visit), each made into the registered function of its
// class by SQ5_FIELDS_OF.
template <class T, class... More>
[[gnu::always_inline]] inline void HeadFields(T& e, auto& f, More&... more) {
  f.Values(e.flag, e.maxPoint, e.minPoint, more...);
}

[[gnu::always_inline]] inline void MltLineFields(CMltLine& e, auto& f) {
  f.Plain(e.segmentCount, e.segmentKinds, e.segmentCounts);
}

[[gnu::always_inline]] inline void ShapeFields(CShape& e, auto& f) {
  HeadFields(e, f, e.kind);
  f.Object(e.segmentTable);
  f.Byte(e.sewingCount);
  f.ObjectArray(e.sewings);
  f.Object(e.linkedShape);
  f.Plain(e.pointCount, e.startPoint, e.endPoint, e.displayPoints, e.points);
}

[[gnu::always_inline]] inline void PntShapeFields(CPntShape& e, auto& f) {
  f.Plain(e.flag, e.maxPoint, e.minPoint, e.pointCount, e.displayPoints, e.points);
}

[[gnu::always_inline]] inline void SewingFields(CSewing& e, auto& f) {
  HeadFields(e, f, e.kind);
  f.AnyObject(e.attribute, IsAttributeClass);
  f.Object(e.sourceShape);
  f.Byte(e.backTackFlags);
  f.Object(e.baseElement);
  f.Byte(e.commandPointCount);
  f.ObjectArray(e.chainHeads);
  f.Plain(e.chainNeedleIndexes, e.editState, e.noScaleFlag, e.needleCount, e.startPoint,
          e.endPoint, e.displayPoints, e.pointCodes, e.steps);
}

[[gnu::always_inline]] inline void AtrGapFields(CAtrGap& e, auto& f) { f.Values(e.pitch, e.speed); }

[[gnu::always_inline]] inline void AtrPntSewFields(CAtrPntSew& e, auto& f) {
  f.Values(e.speed, e.doubleBackTack, e.backTackCount);
}

[[gnu::always_inline]] inline void AtrNormalFields(CAtrNormal& e, auto& f) {
  f.Values(e.pitch, e.speed, e.thirdValue);
}

[[gnu::always_inline]] inline void AtrJigzagFields(CAtrJigzag& e, auto& f) {
  f.Values(e.normalPitch, e.zigzagPitch, e.width, e.speed, e.direction);
  if (f.Schema() >= 2) f.Int(e.staggerKind);
  if (f.Schema() >= 3) f.UInt(e.baseLine);
}

[[gnu::always_inline]] inline void AtrSatenFields(CAtrSaten& e, auto& f) {
  f.Values(e.normalPitch, e.satinPitch, e.speed, e.option);
}

[[gnu::always_inline]] inline void AtrTatamiFields(CAtrTatami& e, auto& f) {
  f.Values(e.normalPitch, e.tatamiPitch, e.speed, e.point1, e.point2, e.byteValue);
  f.ObjectArray(e.objects);
}

[[gnu::always_inline]] inline void MachineFields(CMachine& e, auto& f) {
  HeadFields(e, f, e.kind, e.parameter1);
  f.Object(e.owner);
  f.Object(e.prev);
  f.Object(e.next);
  f.Values(e.needleIndex, e.anchorPoint, e.markPoint);
  if (f.Schema() >= 2) f.Values(e.parameter2, e.thirdValue);
  if (f.Schema() >= 3) f.UInt(e.fourthValue);
  // A stop of the first schema kept other meanings in its parameter.
  if (f.IsLoading() && f.Complete() && f.Schema() == 1 && e.kind == kCmdStop) {
    e.parameter1 = 0;
    e.parameter2 = 0;
  }
}

// The field function registered for class C<Name>.
#define SQ5_FIELDS_OF(Name)                                                   \
  void C##Name##Fields(CObject* object, ArchiveFields& f) {                  \
    auto& e = *static_cast<C##Name*>(object);                                 \
    f.Visit([&e](auto& visitor) { Name##Fields(e, visitor); });               \
  }

SQ5_FIELDS_OF(MltLine)
SQ5_FIELDS_OF(Shape)
SQ5_FIELDS_OF(PntShape)
SQ5_FIELDS_OF(Sewing)
SQ5_FIELDS_OF(AtrGap)
SQ5_FIELDS_OF(AtrPntSew)
SQ5_FIELDS_OF(AtrNormal)
SQ5_FIELDS_OF(AtrJigzag)
SQ5_FIELDS_OF(AtrSaten)
SQ5_FIELDS_OF(AtrTatami)
SQ5_FIELDS_OF(Machine)

#undef SQ5_FIELDS_OF

}  // namespace

#define SQ5_ELEMENT_CLASS(Class, schema)                                              \
  const CRuntimeClass Class::runtimeClass = {#Class, schema, Create<Class>, Class##Fields, \
                                             &CObject::runtimeClass};                 \
  const CRuntimeClass* Class::GetRuntimeClass() const { return &runtimeClass; }

SQ5_ELEMENT_CLASS(CAtrGap, 1)
SQ5_ELEMENT_CLASS(CAtrJigzag, 3)
SQ5_ELEMENT_CLASS(CAtrNormal, 1)
SQ5_ELEMENT_CLASS(CAtrPntSew, 1)
SQ5_ELEMENT_CLASS(CAtrSaten, 1)
SQ5_ELEMENT_CLASS(CAtrTatami, 1)
SQ5_ELEMENT_CLASS(CMachine, 3)
SQ5_ELEMENT_CLASS(CMltLine, 1)
SQ5_ELEMENT_CLASS(CPntShape, 1)
SQ5_ELEMENT_CLASS(CSewing, 1)
SQ5_ELEMENT_CLASS(CShape, 1)

bool IsAttributeClass(const CRuntimeClass* cls) {
  return cls == &CAtrGap::runtimeClass || cls == &CAtrPntSew::runtimeClass ||
         cls == &CAtrNormal::runtimeClass || cls == &CAtrJigzag::runtimeClass ||
         cls == &CAtrSaten::runtimeClass || cls == &CAtrTatami::runtimeClass;
}

void RegisterElementClasses() {
  static const bool registered = [] {
    for (const CRuntimeClass* cls :
         {&CAtrGap::runtimeClass, &CAtrJigzag::runtimeClass, &CAtrNormal::runtimeClass,
          &CAtrPntSew::runtimeClass, &CAtrSaten::runtimeClass, &CAtrTatami::runtimeClass,
          &CMachine::runtimeClass, &CMltLine::runtimeClass, &CPntShape::runtimeClass,
          &CSewing::runtimeClass, &CShape::runtimeClass})
      CRuntimeClass::Register(cls);
    return true;
  }();
  (void)registered;
}

CShape* NewShape() { return new (std::nothrow) CShape; }
CSewing* NewSewing() { return new (std::nothrow) CSewing; }
CPntShape* NewPntShape() { return new (std::nothrow) CPntShape; }
CMltLine* NewMltLine() { return new (std::nothrow) CMltLine; }
CMachine* NewMachine() { return new (std::nothrow) CMachine; }
CAtrGap* NewAtrGap() { return new (std::nothrow) CAtrGap; }
CAtrPntSew* NewAtrPntSew() { return new (std::nothrow) CAtrPntSew; }
CAtrNormal* NewAtrNormal() { return new (std::nothrow) CAtrNormal; }
CAtrJigzag* NewAtrJigzag() { return new (std::nothrow) CAtrJigzag; }
CAtrSaten* NewAtrSaten() { return new (std::nothrow) CAtrSaten; }
CAtrTatami* NewAtrTatami() { return new (std::nothrow) CAtrTatami; }
