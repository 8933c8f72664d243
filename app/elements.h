// The element classes a pattern is made of: shapes with the segment table of
// compound curves, point-sequence shapes, sewing elements with one attribute
// object each, and machine-control commands. They hold data only. Their class
// names and schema numbers are written into every document file and undo
// snapshot, and every editing, drawing and conversion routine reads and
// writes their fields directly.
//
// Ownership: the document owns shapes, point shapes, sewing elements and
// commands through its lists; a shape owns its segment table and a sewing
// element its attribute. Every other pointer between elements refers to an
// object owned elsewhere. Destroying an element frees only its own arrays.
//
// Coordinates are machine units; display points are view units (machine
// units times the zoom); pitches and widths are 0.001 mm; speeds are speed
// codes (0: the model's maximum). Count fields equal the sizes of the arrays
// they describe (a byte count the size modulo 256).
//
// The arrays are sq5::SmallVector (kernel/small_vector.h): a pattern holds
// hundreds of thousands of elements whose arrays are mostly empty or of a
// few values, and those are kept inside the object. The room of each is
// chosen for the common short element (a plot's stroke: a two-point shape
// sewn in 2-4 drops), and the fields are ordered so that the objects have
// no padding to speak of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "kernel/kernel_types.h"
#include "kernel/small_vector.h"
#include "platform/archive.h"

class CShape;
class CMltLine;
class CPntShape;
class CSewing;
class CMachine;

namespace sq5 {

// Memory of the element objects. A pattern holds hundreds of thousands of
// small objects (a plot's stroke is a shape, a sewing element and its
// attribute, 344 bytes), and the C library's allocator adds 8 bytes to
// each and rounds it up to 16 (24 bytes a stroke). The element classes
// take their objects instead from blocks of up to 64 KB, one kind of block
// for each object size, exactly as large as the objects; a freed object's room
// is kept for the next object of its size (the blocks stay with the
// program). Built with AddressSanitizer, they use the ordinary allocator,
// so that a use after free is found.
void* AllocateElement(size_t size) noexcept;  // null when memory runs out
void FreeElement(void* object, size_t size) noexcept;

}  // namespace sq5

// The allocation functions of an element class (see sq5::AllocateElement).
#define SQ5_ELEMENT_ALLOCATION                                                          \
  static void* operator new(size_t size) {                                              \
    void* object = sq5::AllocateElement(size);                                          \
    if (object == nullptr) throw std::bad_alloc();                                      \
    return object;                                                                      \
  }                                                                                     \
  static void* operator new(size_t size, const std::nothrow_t&) noexcept {             \
    return sq5::AllocateElement(size);                                                  \
  }                                                                                     \
  static void operator delete(void* object, size_t size) noexcept {                    \
    sq5::FreeElement(object, size);                                                     \
  }

// Segment table of a compound curve (owned by its shape).
class CMltLine : public CObject {
 public:
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass runtimeClass;
  SQ5_ELEMENT_ALLOCATION

  uint8_t segmentCount = 0;
  sq5::SmallVector<uint8_t, 8> segmentKinds;   // 1 polyline, 3 arc chain, 5 open spline
  sq5::SmallVector<int32_t, 4> segmentCounts;  // points per segment (ShapeSegment convention)
};

// A drawn shape.
class CShape : public CObject {
 public:
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass runtimeClass;
  SQ5_ELEMENT_ALLOCATION

  // (Stored in another order: see element_classes.cpp.)
  uint32_t flag = 0;           // 1 in every object the editor creates
  uint8_t kind = 0;            // ShapeKind, 9 point sequence
  uint8_t sewingCount = 0;
  IntPoint maxPoint{};         // bounding box, upper corner (max x, max y)
  IntPoint minPoint{};         // bounding box, lower corner
  CMltLine* segmentTable = nullptr;  // owned; compound curves of 2+ segments
  CShape* linkedShape = nullptr;     // kept and stored, null when created
  // (pointCount takes the array's tail padding: an 8-byte aligned array of
  // 12 bytes.)
  [[no_unique_address]] sq5::SmallVector<CSewing*, 1> sewings;  // elements made on this shape, not owned
  int32_t pointCount = 0;
  IntPoint startPoint{};
  IntPoint endPoint{};
  sq5::SmallVector<IntPoint, 2> displayPoints;  // absolute, view units
  sq5::SmallVector<IntPoint, 2> points;         // relative form: [0] absolute, then moves
};

// A point-sequence shape drawn as single points.
class CPntShape : public CObject {
 public:
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass runtimeClass;
  SQ5_ELEMENT_ALLOCATION

  uint32_t flag = 0;
  IntPoint maxPoint{};
  IntPoint minPoint{};
  int32_t pointCount = 0;
  sq5::SmallVector<IntPoint, 2> displayPoints;  // view units
  sq5::SmallVector<IntPoint, 2> points;         // absolute, machine units
};

// Sewing kinds.
enum SewingKind : uint8_t {
  kSewNone = 0,
  kSewFeed = 1,
  kSewPoint = 2,
  kSewNormal = 3,
  kSewZigzag = 4,
  kSewSatin = 5,
  kSewAreaTatami = 6,
  kSewRadialTatami = 7,
  kSewBackTack = 8,
  kSewTack = 9,
  kSewStaggered = 10,
  kSewHorizontalZigzag = 11,
};

// A sewing element.
class CSewing : public CObject {
 public:
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass runtimeClass;
  SQ5_ELEMENT_ALLOCATION

  // The attribute as class T, or null when it is of another class (or none).
  template <class T>
  T* AttributeAs() const {
    return attribute != nullptr && attribute->GetRuntimeClass() == &T::runtimeClass
               ? static_cast<T*>(attribute)
               : nullptr;
  }

  // (The byte fields are kept together: a pattern holds many elements.)
  uint32_t flag = 0;
  uint8_t kind = 0;                 // SewingKind
  uint8_t backTackFlags = 0;        // 1 start, 2 end (3 both on a base element)
  uint8_t commandPointCount = 0;
  IntPoint maxPoint{};
  IntPoint minPoint{};
  CObject* attribute = nullptr;     // owned; one of the CAtr classes, or null
  CShape* sourceShape = nullptr;    // shape it was made on, not owned
  CSewing* baseElement = nullptr;   // element a back-tack belongs to
  sq5::SmallVector<CMachine*, 0> chainHeads;        // commands owned by the document
  sq5::SmallVector<int32_t, 2> chainNeedleIndexes;  // 0-based, parallel to chainHeads
  int32_t editState = 0;            // spare value, copied and stored
  uint32_t noScaleFlag = 0;         // 1: scaling leaves the element unchanged
  int32_t needleCount = 0;
  IntPoint startPoint{};
  IntPoint endPoint{};
  sq5::SmallVector<IntPoint, 4> displayPoints;  // absolute, view units
  sq5::SmallVector<int32_t, 4> pointCodes;      // PointCode per needle drop
  sq5::SmallVector<IntPoint, 4> steps;          // [0] from the previous element's end, then moves
};

// Attribute of feeds.
class CAtrGap : public CObject {
 public:
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass runtimeClass;
  SQ5_ELEMENT_ALLOCATION
  int32_t pitch = 0;  // feed pitch
  int32_t speed = 0;  // feed speed code
};

// Attribute of point sewing and back-tacks.
class CAtrPntSew : public CObject {
 public:
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass runtimeClass;
  SQ5_ELEMENT_ALLOCATION
  int32_t speed = 0;
  int32_t doubleBackTack = 0;  // back-tack: 0 single, 1 double
  int32_t backTackCount = 0;   // back-tack: number of stitches
};

// Attribute of normal sewing.
class CAtrNormal : public CObject {
 public:
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass runtimeClass;
  SQ5_ELEMENT_ALLOCATION
  int32_t pitch = 0;
  int32_t speed = 0;
  uint32_t thirdValue = 0;  // 1 in new objects
};

// Attribute of zigzag and staggered sewing.
class CAtrJigzag : public CObject {
 public:
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass runtimeClass;
  SQ5_ELEMENT_ALLOCATION
  int32_t normalPitch = 0;
  int32_t zigzagPitch = 0;
  int32_t width = 0;
  int32_t speed = 0;
  uint32_t direction = 0;   // 0 left, 1 right
  int32_t staggerKind = 0;  // 1 three-point, 2 four-point, 0 zigzag (schema 2)
  uint32_t baseLine = 0;    // 0 centre, 1 edge (schema 3)
};

// Attribute of satin and horizontal zigzag.
class CAtrSaten : public CObject {
 public:
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass runtimeClass;
  SQ5_ELEMENT_ALLOCATION
  int32_t normalPitch = 0;
  int32_t satinPitch = 0;  // horizontal zigzag: its pitch
  int32_t speed = 0;
  uint8_t option = 0;
};

// Attribute of area tatami.
class CAtrTatami : public CObject {
 public:
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass runtimeClass;
  SQ5_ELEMENT_ALLOCATION
  int32_t normalPitch = 0;
  int32_t tatamiPitch = 0;
  int32_t speed = 0;
  IntPoint point1{};
  IntPoint point2{};
  uint8_t byteValue = 0;
  std::vector<CObject*> objects;  // references of any class, not owned
};

// Command kinds.
enum MachineKind : uint8_t {
  kCmdSecondOrigin = 1,
  kCmdClampReverse = 2,
  kCmdThreadTrim = 3,
  kCmdStop = 4,
  kCmdPresserHeight = 5,
  kCmdOneRotation = 6,
  kCmdExternalOutput = 7,
  kCmdExternalInput = 8,
  kCmdDelay = 9,
  kCmdThirdTension = 10,
  kCmdColourChange = 11,
  kCmdMark1 = 12,
  kCmdMark2 = 14,
  kCmdActiveTension = 15,
  kCmdAreaDivision = 16,
  kCmdKnifeCentre = 17,
  kCmdKnifeCorner = 18,
  kCmdEasing = 19,
  kCmdPresserIncrement = 20,
  kCmdMachineStop = 21,
  kCmdSewingSpeed = 22,
  kCmdFeedSpeed = 23,
  kCmdNeedleBarRotation = 24,
  kCmdPresserLiftFeed = 25,
  kCmdActiveTension2 = 26,
  kCmdThicknessDetection = 27,
  kCmdOption1 = 28,
  kCmdOption2 = 29,
};

// A machine-control command, one link of a command chain.
class CMachine : public CObject {
 public:
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass runtimeClass;
  SQ5_ELEMENT_ALLOCATION

  uint32_t flag = 0;
  IntPoint maxPoint{};         // the mark's box
  IntPoint minPoint{};
  uint8_t kind = 0;            // MachineKind
  int32_t parameter1 = 0;
  CSewing* owner = nullptr;    // element at whose needle point it hangs; null: pattern level
  CMachine* prev = nullptr;    // chain neighbours, not owned
  CMachine* next = nullptr;
  int32_t needleIndex = 0;     // 0-based within the owner
  IntPoint anchorPoint{};      // offset of the mark from its needle point (view units)
  IntPoint markPoint{};        // where the mark is drawn, view units
  uint32_t parameter2 = 0;     // schema 2: stop, thickness detection
  uint32_t thirdValue = 0;     // schema 2
  uint32_t fourthValue = 0;    // schema 3: presser lift during feed (kind 25)
};

// True for the six attribute classes.
bool IsAttributeClass(const CRuntimeClass* runtimeClass);

// Makes the eleven classes known to archives (idempotent).
void RegisterElementClasses();

// Factories: a new empty object, or null when memory runs out.
CShape* NewShape();
CSewing* NewSewing();
CPntShape* NewPntShape();
CMltLine* NewMltLine();
CMachine* NewMachine();
CAtrGap* NewAtrGap();
CAtrPntSew* NewAtrPntSew();
CAtrNormal* NewAtrNormal();
CAtrJigzag* NewAtrJigzag();
CAtrSaten* NewAtrSaten();
CAtrTatami* NewAtrTatami();
