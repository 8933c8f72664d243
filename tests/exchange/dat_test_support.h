// Helpers of the DAT tests: reading a text with a model of the real model
// table, a short description of what a read built, and the notices the
// reader and writer show.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/file_formats.h"
#include "exchange/dat_format.h"
#include "exchange/dat_interpret.h"
#include "exchange/dat_records.h"
#include "exchange/dat_writer.h"
#include "machinedata/machinedata_fixture.h"
#include "tests/support/scripted_user.h"

namespace sq5test {

class DatTest : public MachineDataTest {
 protected:
  void SetUp() override {
    MachineDataTest::SetUp();
    user_.message = [this](int message) {
      notices.push_back(message);
      return sq5::kIdOk;
    };
    sq5::ResetProvider<sq5::TemplatePatternProvider>();
  }
  void TearDown() override {
    sq5::ResetProvider<sq5::TemplatePatternProvider>();
    MachineDataTest::TearDown();
  }
  // Reads text with the model; 0 or the message number.
  int Read(const std::string& text, CVRD42KDoc& doc, const char* model = "UXM-2516") {
    FileFormatOptions options;
    options.modelIndex = FindModelByName(model);
    return ReadDatText(text, doc, options);
  }
  // Writes doc for the model; the text, or "error N".
  std::string Write(CVRD42KDoc& doc, const char* model = "UXM-2516") {
    const MachineModelRecord* record = GetModelRecord(FindModelByName(model));
    std::string text;
    const int format = DatFormatForModel(record);
    if (format == 423) BuildEasingTable(doc);
    if (format == 424) BuildSeamTable(doc);
    const int code = WriteStandardFormat(doc, format, record, &text);
    ResetEasingData();
    return code == 0 ? text : "error " + std::to_string(code);
  }
  std::vector<int> notices;
  // The messages shown go to notices.
  sq5_test::ScriptedUser user_;
};

// One line per sewing element and per command:
//   "<kind>/<shape kind> n<needles> <start> <end> s<speed> p<pitch> t<flags>"
//   "c<kind>=<parameter> @<element or doc>:<needle>"
inline std::vector<std::string> DescribeElements(const CVRD42KDoc& doc) {
  std::vector<std::string> out;
  std::vector<const CSewing*> elements;
  for (const CSewing* s : doc.sewingList) elements.push_back(s);
  auto indexOf = [&](const CSewing* s) {
    for (size_t i = 0; i < elements.size(); ++i)
      if (elements[i] == s) return static_cast<int>(i);
    return -1;
  };
  for (const CSewing* s : elements) {
    int speed = -1, pitch = -1;
    if (const CAtrNormal* a = s->AttributeAs<CAtrNormal>()) speed = a->speed, pitch = a->pitch;
    if (const CAtrGap* a = s->AttributeAs<CAtrGap>()) speed = a->speed;
    if (const CAtrPntSew* a = s->AttributeAs<CAtrPntSew>()) speed = a->speed, pitch = a->backTackCount;
    char line[200];
    std::snprintf(line, sizeof line, "%d/%d n%d %d,%d %d,%d s%d p%d t%d", s->kind,
                  s->sourceShape != nullptr ? s->sourceShape->kind : 0, s->needleCount,
                  s->startPoint.x, s->startPoint.y, s->endPoint.x, s->endPoint.y, speed, pitch,
                  s->backTackFlags);
    out.push_back(line);
  }
  for (const CMachine* c = doc.header.docCommandHead; c != nullptr; c = c->next)
    out.push_back("c" + std::to_string(c->kind) + "=" + std::to_string(c->parameter1) + " @doc");
  for (const CSewing* s : elements)
    for (size_t i = 0; i < s->chainHeads.size(); ++i)
      for (const CMachine* c = s->chainHeads[i]; c != nullptr; c = c->next)
        out.push_back("c" + std::to_string(c->kind) + "=" + std::to_string(c->parameter1) + " @" +
                      std::to_string(indexOf(s)) + ":" + std::to_string(s->chainNeedleIndexes[i]));
  return out;
}

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += line + "\n";
  return s;
}

}  // namespace sq5test
