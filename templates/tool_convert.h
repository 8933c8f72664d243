// A generator's result into the pattern: the element chain (feeds and
// point sewing, split where the class or the speed changes), the commands
// the result asks for (thread trim, knife, external output, active tension
// and area division at a change of point kind), the outline figure as
// shapes, and the report of the parameters the generator changed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/document.h"
#include "templates/param_table.h"
#include "templates/tool_run.h"

struct ToolKindEntry {
  uint8_t kind = 0;
  uint8_t type = 255;  // 0 sewing, 1 machine, 255 none
  int16_t number = 0;
  uint8_t group = 0;   // 0 ends the table
};

struct ToolPoint {
  uint8_t valid = 0;
  uint8_t cls = 0;  // 1 move, 2 stitch
  int16_t speed = 0;
  const ToolKindEntry* entry = nullptr;
  int x = 0, y = 0;
  int value = 0;
};

struct PendingCommand {
  int needleIndex = 0;
  uint8_t kind = 0;
  int parameter = 0;
};

struct ChangedParameter {
  uint8_t type = 255;
  int16_t number = 0;
  int16_t oldValue = 0, newValue = 0;
};

// One outline element in millimetres: kind 1 line, 2 circle, 3 arc, 4
// nothing, 5 rectangle.
struct TemplateOutlineRecord {
  int kind = 0;
  int id = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
  int mode = 0;
  int join = 0;
};

struct ToolConversion {
  int modelIndex = -1;
  int errorCode = -1;
  int secondCode = -1;
  std::vector<IntPoint> points;  // absolute points of the element being built
  ToolPoint last;
  int elementClass = 0;  // 1 feed, 2 point sewing
  int feedPitch = 0;
  int speed = 0;
  std::vector<PendingCommand> commands;
  int pointFlags = 0;   // 1 active tension, 2 area division
  int noticeFlags = 0;  // bit 0 an active-tension value was clamped
  int stitchPoints = 0, feedPoints = 0, elements = 0;
  IntPoint extentLow{}, extentHigh{};
  double resultUnit = 0;
  std::vector<ChangedParameter> changed;
  CVRD42KDoc* doc = nullptr;
};

const ToolKindEntry* ToolKindTableOf(int kind);
int16_t RoundToolSpeed(int speed, int modelIndex);

// The stream after the status word. 0, or -1, -2, -3 (error code set).
int ConvertToolStream(std::FILE* f, const ToolWordTable& words, const ToolKindEntry* kinds,
                      ParamTable& table, ToolConversion& conv);
// 0, -1 out of memory, -2 read error.
int ReadChangedParameters(std::FILE* f, ParamTable& table, ToolConversion& conv);
// The model's result file into doc (emptied first). 0, 1 stitches but no
// outline, negative on failure (message number in conv.errorCode).
int BuildTemplateElements(CVRD42KDoc& doc, ToolConversion& conv);
// 0, or -1 with the error code set.
int BuildOutlineShapes(const std::vector<TemplateOutlineRecord>& records, ToolConversion& conv);
// 1 and the text when the generator changed a parameter.
int FormatChangedParameterReport(const ToolConversion& conv, std::string* text);
// 1 and the k-th notice's text (k from 1) while there is one.
int NextConversionNotice(const ToolConversion& conv, int* counter, std::string* text);
// The lower and upper corner of the document's non-feed elements; 0 none.
int GetSewingExtent(const CVRD42KDoc& doc, IntPoint* low, IntPoint* high);
void FreeToolConversion(ToolConversion& conv);

// The sewing parameters of a template as its outline is built from them
// (displayed values, stored / Bairitu): the pattern's defaults from its row
// of the control file, overlaid by row 0 of the template's table; 0 for a
// parameter that neither holds. Parameter 1 is the pattern number.
struct TemplateValues {
  int pattern = -1;
  std::map<int, double> sew;
  double Get(int number) const {
    const auto it = sew.find(number);
    return it == sew.end() ? 0.0 : it->second;
  }
};
// 0, or the message of the failure: 167 out of memory, 171 the control file
// cannot be read, 144 it is damaged or has no row for the pattern, 394 not
// a template model.
int LoadTemplateValues(int kind, ParamTable& t, TemplateValues* values);
// The outline figure of the template in the table in use (run mode), from
// the values LoadTemplateValues gives: 0 (no records for a pattern without
// an outline), or its failure.
int BuildTemplateOutline(int kind, int datMode, std::vector<TemplateOutlineRecord>& records);
// A parameter's displayed value (stored / Bairitu) in row 0 of a table; the
// control table lends its lists to a table without them. 0 when absent.
double TemplateTableValue(int kind, ParamTable& t, int number, int type = 0);
