/*
 * Writes a document as plain text, one field to a line, with every object pointer shown as a label
 * in place of its address, so that equal content gives equal text from run to run. Run first
 * labels the elements of the five lists by list and position, then the tables and attributes they
 * own, then the unowned objects; only after that does it write anything. Objects that get their
 * first label while the text is being written join a queue, which is dumped last and may grow as
 * it is read. The output string, the label map and the current element's label are shared by all
 * the steps, so labels depend on the order in which they run.
 */
#include "app/document_dump.h"

#include <charconv>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "app/document.h"

namespace {

// prefix, number and suffix as one label.
std::string Named(const char* prefix, size_t number, const char* suffix = "") {
  // Named("S", 3, ".segmentTable") gives S3.segmentTable, and without a suffix S3.
  std::string label(prefix);
  label += std::to_string(number);
  label += suffix;
  return label;
}

// One dumper serves one dump: the labels and the queue fill up as it runs, and Run moves the text
// out at the end. It keeps a reference to the document and uses object addresses as keys, so the
// document must stay alive and unchanged meanwhile.
class Dumper {
 public:
  explicit Dumper(const CVRD42KDoc& doc) : doc_(doc) {}
  std::string Run();

 private:
  // Output pieces.
  void Line(const char* indent, const char* name) {
    out_ += indent;
    out_ += name;
  }
  void Num(int64_t value) {
    // The longest int64_t, the lowest one, takes 20 characters with its sign, so 24 suffice.
    // to_chars writes no terminating zero, hence the append up to the end it returns.
    char text[24];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    // Each number brings its own leading space, so callers can chain them after a name, a colon or
    // a bracket without adding separators.
    out_.push_back(' ');
    out_.append(text, end);
  }
  void End() { out_.push_back('\n'); }
  void Int(const char* indent, const char* name, int64_t value) {
    Line(indent, name);
    Num(value);
    End();
  }
  void Point(const char* indent, const char* name, IntPoint p) {
    Line(indent, name);
    Num(p.x);
    Num(p.y);
    End();
  }
  template <size_t N>
  void Text(const char* indent, const char* name, const char (&text)[N]);
  template <class T>
  void Ints(const char* indent, const char* name, const T* values, size_t count);
  template <class PointArray>
  void Points(const char* indent, const char* name, const PointArray& points);
  void Ref(const char* indent, const char* name, const CObject* object);
  template <class Objects>
  void Refs(const char* indent, const char* name, const Objects& objects);

  // Gives the label of an object, and for one not yet labelled makes a U label and queues the
  // object to be dumped later. It therefore changes state: the order of the calls decides the U
  // numbers.
  std::string Label(const CObject* object);
  // True when object (not null) is owned by the element being dumped: it is
  // then named after it and dumped inside it.
  bool OwnedHere(const CObject* object, const char* suffix) {
    if (object == nullptr) return false;
    std::string label = current_ + suffix;
    // emplace keeps a label that is already there, so the comparison fails for an object named
    // after another owner or queued as a U object. A table shared by S1 and S4 is S1.segmentTable:
    // it is written out inside S1 and only referred to in S4. An object with no label yet is
    // claimed here, which is how the parts of a U element come to be dumped inside it.
    auto found = labels_.emplace(object, label).first;
    return found->second == label;
  }
  void Header();
  void Object(const char* indent, const CObject* object);
  void Shape(const char* in, const CShape& e);
  void MltLine(const char* in, const CMltLine& e);
  void PntShape(const char* in, const CPntShape& e);
  void Sewing(const char* in, const CSewing& e);
  void Machine(const char* in, const CMachine& e);
  void Attribute(const char* in, const CObject* object);
  void AttributeBody(const char* in, const CObject* object);
  template <class T>
  void List(const char* title, const char* prefix, const CTypedPtrList<T*>& list);

  const CVRD42KDoc& doc_;
  std::string out_;
  // The first label an object gets is final. The map is only looked up, never walked, so its
  // unspecified order can't reach the output.
  std::unordered_map<const CObject*, std::string> labels_;
  std::deque<const CObject*> unlisted_;  // objects met only through references
  std::string current_;                  // label of the element being dumped
};

// Writes a fixed character array as a quoted string that stays on one line and in ASCII whatever
// bytes it holds. What follows the first zero byte is not shown.
template <size_t N>
void Dumper::Text(const char* indent, const char* name, const char (&text)[N]) {
  Line(indent, name);
  out_ += " \"";
  // The search stops at the array's bound, so an array with no zero byte is not read past its end;
  // its length then equals N and the line is marked as unterminated.
  size_t length = strnlen(text, N);
  for (size_t i = 0; i < length; ++i) {
    // The unsigned type keeps bytes from 0x80 up positive, which the range test and the table
    // index below rely on.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out_.push_back('\\');
      out_.push_back(char(c));
    } else if (c >= 0x20 && c < 0x7F) {
      out_.push_back(char(c));
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      out_ += "\\x";
      // The high half comes first: byte 0xE9 gives 14 and 9, written as \xE9. Backslashes of the
      // text itself are doubled above, so the two can't be confused.
      out_.push_back(kHex[c >> 4]);
      out_.push_back(kHex[c & 15]);
    }
  }
  out_ += "\"";
  if (length == N) out_ += " unterminated";
  End();
}

// Writes the count, a colon and the values on one line; an empty array gives 0 and the colon.
// Byte-sized values pass through Num as integers and so appear as numbers, not characters.
template <class T>
void Dumper::Ints(const char* indent, const char* name, const T* values, size_t count) {
  Line(indent, name);
  Num(int64_t(count));
  out_ += ":";
  for (size_t i = 0; i < count; ++i) Num(values[i]);
  End();
}

// The count goes on the field's own line, then each point on a line two spaces deeper with its
// index, as in [0] 120 -45, which keeps a difference between two dumps local to the points that
// differ.
template <class PointArray>
void Dumper::Points(const char* indent, const char* name, const PointArray& points) {
  Int(indent, name, int64_t(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    out_ += indent;
    out_ += "  [";
    char text[24];
    out_.append(text, std::to_chars(text, text + sizeof text, i).ptr);
    out_ += "]";
    Num(points[i].x);
    Num(points[i].y);
    End();
  }
}

std::string Dumper::Label(const CObject* object) {
  if (object == nullptr) return "null";
  auto found = labels_.find(object);
  if (found != labels_.end()) return found->second;
  // The number is the object's place in the queue, taken before it is added. Run relies on this
  // when it heads entry i with U and i, so every queued object needs exactly one push here.
  std::string label = Named("U", unlisted_.size());
  // With the label stored at once, a second reference finds it and doesn't queue the object again;
  // this is what ends the dump when objects refer to each other in a circle.
  labels_[object] = label;
  unlisted_.push_back(object);
  return label;
}

void Dumper::Ref(const char* indent, const char* name, const CObject* object) {
  Line(indent, name);
  out_ += ' ';
  out_ += Label(object);
  End();
}

// Labels are asked for in the container's order, so objects new to the dump get ascending U
// numbers in that order. A null entry is written as null and still counted.
template <class Objects>
void Dumper::Refs(const char* indent, const char* name, const Objects& objects) {
  Line(indent, name);
  Num(int64_t(objects.size()));
  out_ += ":";
  for (const auto* object : objects) {
    out_ += ' ';
    out_ += Label(object);
  }
  End();
}

void Dumper::Header() {
  const PatternHeader& h = doc_.header;
  const char* in = "  ";
  out_ += "header\n";
  Text(in, "seriesName", h.seriesName);
  Text(in, "modelName", h.modelName);
  Int(in, "machineType", h.machineType);
  Int(in, "resolution", h.resolution);
  Int(in, "sewingAreaX", h.sewingAreaX);
  Int(in, "sewingAreaY", h.sewingAreaY);
  Int(in, "canvasWidth", h.canvasWidth);
  Int(in, "canvasHeight", h.canvasHeight);
  Int(in, "scrollPosX", h.scrollPosX);
  Int(in, "scrollPosY", h.scrollPosY);
  Point(in, "dataMaxPoint", h.dataMaxPoint);
  Point(in, "dataMinPoint", h.dataMinPoint);
  Point(in, "patternOrigin", h.patternOrigin);
  Int(in, "clampReverse", h.clampReverse);
  Int(in, "minSewPitch", h.minSewPitch);
  Int(in, "maxSewPitch", h.maxSewPitch);
  Int(in, "minFeedPitch", h.minFeedPitch);
  Int(in, "maxFeedPitch", h.maxFeedPitch);
  Int(in, "maxSewSpeed", h.maxSewSpeed);
  Int(in, "pitchNormal", h.pitchNormal);
  Int(in, "feedSpeedDefault", h.feedSpeedDefault);
  Int(in, "pitchFeed", h.pitchFeed);
  Int(in, "pitchZigzag", h.pitchZigzag);
  Int(in, "widthZigzag", h.widthZigzag);
  Int(in, "pitchSatin", h.pitchSatin);
  Int(in, "pitchTatami", h.pitchTatami);
  Int(in, "spare", h.spare);
  Int(in, "offsetDistance", h.offsetDistance);
  Int(in, "offsetValue2", h.offsetValue2);
  Int(in, "gridPitch", h.gridPitch);
  Int(in, "gridShown", h.gridShown);
  Int(in, "gridSnap", h.gridSnap);
  Int(in, "totalStitchCount", h.totalStitchCount);
  // The header is written before the lists, so a head that is in none of them and not among the
  // unowned objects gets its U label here, ahead of those met in the elements.
  Ref(in, "docCommandHead", h.docCommandHead);
  Int(in, "machineDataCode", h.machineDataCode);
  Text(in, "comment", h.comment);
  Text(in, "createdDate", h.createdDate);
  Text(in, "createdBy", h.createdBy);
  Text(in, "updatedDate", h.updatedDate);
  Text(in, "updatedBy", h.updatedBy);
  Int(in, "paperSize", h.paperSize);
  Int(in, "orientation", h.orientation);
  // Ints takes a pointer and can't see the array's bound, so the counts given here must follow the
  // arrays' declared sizes.
  Ints(in, "margins", h.margins, 4);
  Ints(in, "printFlags", h.printFlags, 5);
  Int(in, "sewingLineWidth", h.sewingLineWidth);
  Int(in, "shapeLineWidth", h.shapeLineWidth);
  Ints(in, "editArea", h.editArea, 4);
  Int(in, "pitchStaggered", h.pitchStaggered);
  Int(in, "widthStaggered", h.widthStaggered);
  Int(in, "cornerRadius", h.cornerRadius);
  Text(in, "bitmapFile", h.bitmapFile);
  Point(in, "bitmapPosition", h.bitmapPosition);
  Text(in, "templateFile", h.templateFile);
  Int(in, "activeTensionBase", h.activeTensionBase);
  Int(in, "activeTensionBaseMin", h.activeTensionBaseMin);
  Int(in, "activeTensionBaseMax", h.activeTensionBaseMax);
  Int(in, "presserHeightBase", h.presserHeightBase);
  Int(in, "presserHeightBaseMin", h.presserHeightBaseMin);
  Int(in, "presserHeightBaseMax", h.presserHeightBaseMax);
  Int(in, "gridPrinted", h.gridPrinted);
  Int(in, "gridPrintStyle", h.gridPrintStyle);
  Int(in, "gridPrintInterval", h.gridPrintInterval);
  Int(in, "gridPrintColour", h.gridPrintColour);
  Int(in, "pitchHorizontalZigzag", h.pitchHorizontalZigzag);
  Text(in, "layerFile", h.layerFile);
  Point(in, "layerOffset", h.layerOffset);
}

void Dumper::MltLine(const char* in, const CMltLine& e) {
  // The stored count and the arrays' own sizes are written separately, so a document in which they
  // disagree shows it. The same holds for the counts of shapes and sewing elements.
  Int(in, "segmentCount", e.segmentCount);
  Ints(in, "segmentKinds", e.segmentKinds.data(), e.segmentKinds.size());
  Ints(in, "segmentCounts", e.segmentCounts.data(), e.segmentCounts.size());
}

void Dumper::Shape(const char* in, const CShape& e) {
  Int(in, "flag", e.flag);
  Point(in, "maxPoint", e.maxPoint);
  Point(in, "minPoint", e.minPoint);
  Int(in, "kind", e.kind);
  // The suffix must match the one Run uses when it labels the tables, since ownership is decided
  // by comparing the labels as text. A null table falls to the other branch and is written as
  // null.
  if (OwnedHere(e.segmentTable, ".segmentTable")) {
    out_ += in;
    out_ += "segmentTable CMltLine\n";
    std::string deeper = std::string(in) + "  ";
    MltLine(deeper.c_str(), *e.segmentTable);
  } else {
    Ref(in, "segmentTable", e.segmentTable);
  }
  Int(in, "sewingCount", e.sewingCount);
  Refs(in, "sewings", e.sewings);
  Ref(in, "linkedShape", e.linkedShape);
  Int(in, "pointCount", e.pointCount);
  Point(in, "startPoint", e.startPoint);
  Point(in, "endPoint", e.endPoint);
  Points(in, "displayPoints", e.displayPoints);
  Points(in, "points", e.points);
}

void Dumper::PntShape(const char* in, const CPntShape& e) {
  Int(in, "flag", e.flag);
  Point(in, "maxPoint", e.maxPoint);
  Point(in, "minPoint", e.minPoint);
  Int(in, "pointCount", e.pointCount);
  Points(in, "displayPoints", e.displayPoints);
  Points(in, "points", e.points);
}

// An attribute owned by this element is written in place with its class name, which tells the
// reader which set of fields follows. A null one, or one labelled elsewhere, becomes a plain
// reference.
void Dumper::Attribute(const char* in, const CObject* object) {
  if (!OwnedHere(object, ".attribute")) {
    Ref(in, "attribute", object);
    return;
  }
  out_ += in;
  out_ += "attribute ";
  out_ += object->GetRuntimeClass()->m_lpszClassName;
  End();
  std::string deeper = std::string(in) + "  ";
  AttributeBody(deeper.c_str(), object);
}

// The first class that matches decides the fields, so a class derived from another one tested here
// would have to come before it. An object of none of these classes adds no lines.
void Dumper::AttributeBody(const char* d, const CObject* object) {
  if (auto* a = dynamic_cast<const CAtrGap*>(object)) {
    Int(d, "pitch", a->pitch);
    Int(d, "speed", a->speed);
  } else if (auto* a = dynamic_cast<const CAtrPntSew*>(object)) {
    Int(d, "speed", a->speed);
    Int(d, "doubleBackTack", a->doubleBackTack);
    Int(d, "backTackCount", a->backTackCount);
  } else if (auto* a = dynamic_cast<const CAtrNormal*>(object)) {
    Int(d, "pitch", a->pitch);
    Int(d, "speed", a->speed);
    Int(d, "thirdValue", a->thirdValue);
  } else if (auto* a = dynamic_cast<const CAtrJigzag*>(object)) {
    Int(d, "normalPitch", a->normalPitch);
    Int(d, "zigzagPitch", a->zigzagPitch);
    Int(d, "width", a->width);
    Int(d, "speed", a->speed);
    Int(d, "direction", a->direction);
    Int(d, "staggerKind", a->staggerKind);
    Int(d, "baseLine", a->baseLine);
  } else if (auto* a = dynamic_cast<const CAtrSaten*>(object)) {
    Int(d, "normalPitch", a->normalPitch);
    Int(d, "satinPitch", a->satinPitch);
    Int(d, "speed", a->speed);
    Int(d, "option", a->option);
  } else if (auto* a = dynamic_cast<const CAtrTatami*>(object)) {
    Int(d, "normalPitch", a->normalPitch);
    Int(d, "tatamiPitch", a->tatamiPitch);
    Int(d, "speed", a->speed);
    Point(d, "point1", a->point1);
    Point(d, "point2", a->point2);
    Int(d, "byteValue", a->byteValue);
    // These are references only: objects not labelled before are queued and dumped after the
    // lists, not inside the attribute.
    Refs(d, "objects", a->objects);
  }
}

void Dumper::Sewing(const char* in, const CSewing& e) {
  Int(in, "flag", e.flag);
  Point(in, "maxPoint", e.maxPoint);
  Point(in, "minPoint", e.minPoint);
  Int(in, "kind", e.kind);
  Attribute(in, e.attribute);
  Ref(in, "sourceShape", e.sourceShape);
  Int(in, "backTackFlags", e.backTackFlags);
  Ref(in, "baseElement", e.baseElement);
  Int(in, "commandPointCount", e.commandPointCount);
  Refs(in, "chainHeads", e.chainHeads);
  Ints(in, "chainNeedleIndexes", e.chainNeedleIndexes.data(), e.chainNeedleIndexes.size());
  Int(in, "editState", e.editState);
  Int(in, "noScaleFlag", e.noScaleFlag);
  Int(in, "needleCount", e.needleCount);
  Point(in, "startPoint", e.startPoint);
  Point(in, "endPoint", e.endPoint);
  Points(in, "displayPoints", e.displayPoints);
  Ints(in, "pointCodes", e.pointCodes.data(), e.pointCodes.size());
  Points(in, "steps", e.steps);
}

void Dumper::Machine(const char* in, const CMachine& e) {
  Int(in, "flag", e.flag);
  Point(in, "maxPoint", e.maxPoint);
  Point(in, "minPoint", e.minPoint);
  Int(in, "kind", e.kind);
  Int(in, "parameter1", e.parameter1);
  Ref(in, "owner", e.owner);
  // The neighbours are written as labels and not followed, so a long or circular chain causes no
  // recursion; those without a label yet wait in the queue.
  Ref(in, "prev", e.prev);
  Ref(in, "next", e.next);
  Int(in, "needleIndex", e.needleIndex);
  Point(in, "anchorPoint", e.anchorPoint);
  Point(in, "markPoint", e.markPoint);
  Int(in, "parameter2", e.parameter2);
  Int(in, "thirdValue", e.thirdValue);
  Int(in, "fourthValue", e.fourthValue);
}

// Writes the fields of an element whose heading is already out. Attributes can arrive here too, as
// queued objects, and so can segment tables; a class unknown to both this chain and AttributeBody
// leaves just the heading.
void Dumper::Object(const char* in, const CObject* object) {
  if (auto* e = dynamic_cast<const CShape*>(object)) Shape(in, *e);
  else if (auto* e = dynamic_cast<const CPntShape*>(object)) PntShape(in, *e);
  else if (auto* e = dynamic_cast<const CSewing*>(object)) Sewing(in, *e);
  else if (auto* e = dynamic_cast<const CMachine*>(object)) Machine(in, *e);
  else if (auto* e = dynamic_cast<const CMltLine*>(object)) MltLine(in, *e);
  else AttributeBody(in, object);
}

template <class T>
void Dumper::List(const char* title, const char* prefix, const CTypedPtrList<T*>& list) {
  out_ += title;
  Num(list.GetCount());
  End();
  size_t index = 0;
  for (const T* element : list) {
    // Set before the element's fields are written, because OwnedHere builds its labels from it.
    // The heading uses the position in this list, not the label: an element also held by an
    // earlier list is written again under this heading, while references to it keep the earlier
    // name.
    current_ = Named(prefix, index++);
    out_ += current_;
    out_ += ' ';
    out_ += element->GetRuntimeClass()->m_lpszClassName;
    End();
    Object("  ", element);
  }
}

std::string Dumper::Run() {
  size_t index = 0;
  // Numbers a list from 0 in the order in which List later walks it, so that labels and headings
  // agree. An element in more than one list keeps the name from the first one named.
  auto name = [this](const char* prefix, const auto& list) {
    size_t index = 0;
    for (const CObject* element : list) labels_.emplace(element, Named(prefix, index++));
  };
  name("S", doc_.shapeList);
  name("P", doc_.pointShapeList);
  name("W", doc_.sewingList);
  name("C", doc_.commandList);
  name("B", doc_.backupCommandList);
  // Tables, and attributes below, are labelled before any output, so a reference met ahead of the
  // owner shows the owner's label, such as W2.attribute, instead of queueing the object under a U
  // label.
  index = 0;
  for (const CShape* shape : doc_.shapeList) {
    if (shape->segmentTable != nullptr)
      labels_.emplace(shape->segmentTable, Named("S", index, ".segmentTable"));
    ++index;
  }
  index = 0;
  for (const CSewing* sewing : doc_.sewingList) {
    if (sewing->attribute != nullptr)
      labels_.emplace(sewing->attribute, Named("W", index, ".attribute"));
    ++index;
  }
  // These come after the lists, so an object that already has a label keeps it; the others take
  // the first U numbers in the order of this container, before any reference can.
  for (const CObject* object : doc_.unownedObjects) Label(object);

  out_ += "document\n";
  Int("", "version", doc_.version);
  Header();
  List("shapes", "S", doc_.shapeList);
  List("pointShapes", "P", doc_.pointShapeList);
  List("sewings", "W", doc_.sewingList);
  List("commands", "C", doc_.commandList);
  List("backupCommands", "B", doc_.backupCommandList);
  // Objects met only through references, in the order met; dumping one may
  // name further ones, which join the end of the queue.
  out_ += "unlisted\n";
  // The size is read again on each pass because dumping an object may lengthen the queue. Access
  // by index stays valid while it grows, which an iterator into the deque would not.
  for (size_t i = 0; i < unlisted_.size(); ++i) {
    const CObject* object = unlisted_[i];
    current_ = Named("U", i);
    out_ += current_;
    out_ += ' ';
    out_ += object->GetRuntimeClass()->m_lpszClassName;
    End();
    Object("  ", object);
  }
  // The text is a member, so a plain return would copy it; the move leaves the dumper without its
  // output.
  return std::move(out_);
}

}  // namespace

namespace sq5 {

std::string DumpDocument(const CVRD42KDoc& doc) { return Dumper(doc).Run(); }

}  // namespace sq5
