// The model table of the build with three models of the tests' own (a
// 0.01 mm model, a 0.025 mm model and a ZW model named without its
// series), documents built with the machine-data tests' builder, and the
// description a vector round trip is judged by.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/vector_format.h"
#include "exchange/vector_io.h"
#include "machinedata/file_formats.h"
#include "machinedata/machinedata_fixture.h"

namespace sq5test {

class VectorTest : public MachineDataTest {
 protected:
  void SetUp() override {
    MachineDataTest::SetUp();
    table_.assign(g_ModelTable, g_ModelTable + g_ModelCount);
    table_.push_back(Model("TEN", "TEN-0101", 0.01f));
    table_.push_back(Model("QTR", "QTR-0101", 0.025f));
    table_.push_back(Model("ZW", "ZW-7342", 0.1f));
    g_ModelTable = table_.data();
    g_ModelCount = static_cast<int>(table_.size());
  }

  static MachineModelRecord Model(const char* series, const char* name, float resolution) {
    MachineModelRecord m{};
    std::snprintf(m.seriesName, sizeof m.seriesName, "%s", series);
    std::snprintf(m.modelName, sizeof m.modelName, "%s", name);
    m.largestPitch = 12.7f;
    m.resolution = resolution;
    m.maxSewSpeed = 2500;
    return m;
  }

  std::vector<MachineModelRecord> table_;
};

// Sets the document's model (and resolution) by name.
inline void UseModel(CVRD42KDoc& doc, const char* series, const char* name, int resolution) {
  std::snprintf(doc.header.seriesName, sizeof doc.header.seriesName, "%s", series);
  std::snprintf(doc.header.modelName, sizeof doc.header.modelName, "%s", name);
  doc.header.resolution = resolution;
  doc.header.pitchFeed = 3000;
  // The machine type of the model as the table has it, so that the pattern
  // passes the model check of a document read (the tools apply it too).
  for (int i = 0; i < g_ModelCount; ++i)
    if (std::string(g_ModelTable[i].modelName) == name) doc.header.machineType = g_ModelTable[i].machineType;
}

// Everything the vector files carry of a document, one line per item, in
// absolute data units.
inline std::string Describe(const CVRD42KDoc& doc) {
  std::ostringstream out;
  for (const CMachine* c = doc.header.docCommandHead; c != nullptr; c = c->next)
    out << "pattern command " << int(c->kind) << " " << c->parameter1 << " " << c->parameter2
        << " " << c->fourthValue << "\n";
  IntPoint p{0, 0};
  for (const CSewing* s : doc.sewingList) {
    out << "element " << int(s->kind) << " edited " << s->editState;
    if (auto* a = s->AttributeAs<CAtrGap>()) out << " feed " << a->pitch << " " << a->speed;
    if (auto* a = s->AttributeAs<CAtrNormal>()) out << " normal " << a->pitch << " " << a->speed;
    if (auto* a = s->AttributeAs<CAtrPntSew>()) out << " point " << a->speed << " " << s->noScaleFlag;
    if (auto* a = s->AttributeAs<CAtrJigzag>())
      out << " zigzag " << a->zigzagPitch << " " << a->width << " " << a->speed << " "
          << a->direction << " " << a->staggerKind << " " << a->baseLine;
    out << "\n  needles";
    std::vector<IntPoint> needles;
    for (size_t i = 0; i < s->steps.size(); ++i) {
      p = IntPoint{p.x + s->steps[i].x, p.y + s->steps[i].y};
      needles.push_back(p);
      out << " (" << p.x << "," << p.y << ")" << (i < s->pointCodes.size() && s->pointCodes[i] == 0 ? "v" : "");
    }
    out << "\n";
    if (const CShape* shape = s->sourceShape) {
      out << "  shape " << int(shape->kind);
      IntPoint q{0, 0};
      for (size_t i = 0; i < shape->points.size(); ++i) {
        q = i == 0 ? shape->points[0] : IntPoint{q.x + shape->points[i].x, q.y + shape->points[i].y};
        out << " (" << q.x << "," << q.y << ")";
      }
      if (shape->segmentTable != nullptr) {
        out << " segments";
        for (size_t k = 0; k < shape->segmentTable->segmentKinds.size(); ++k)
          out << " " << int(shape->segmentTable->segmentKinds[k]) << ":"
              << shape->segmentTable->segmentCounts[k];
      }
      out << "\n";
    }
    for (size_t k = 0; k < s->chainHeads.size(); ++k)
      for (const CMachine* c = s->chainHeads[k]; c != nullptr; c = c->next)
        out << "  command at " << s->chainNeedleIndexes[k] << ": " << int(c->kind) << " "
            << c->parameter1 << " " << c->parameter2 << " " << c->fourthValue << "\n";
  }
  return out.str();
}

// Hex text of bytes, for comparisons that show where they differ.
inline std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out;
}

}  // namespace sq5test
