// The outline figure of a button-sewing template, made as the template
// dialog makes one: the fields the user sees over the pattern's defaults of
// the control file (the button type and the series are no fields).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "templates/template_dialog.h"
#include "templates/template_shapes.h"
#include "templates/tool_convert.h"
#include "tests/templates/template_fixture.h"

namespace {

using sq5_test::TemplateFixture;

using Figure = std::vector<std::vector<double>>;

// Kind, id, corners of each record (a circle: centre and radius).
Figure FigureOf(const std::vector<TemplateOutlineRecord>& records) {
  Figure f;
  for (const TemplateOutlineRecord& r : records) {
    if (r.kind == 2) f.push_back({2, double(r.id), r.x1, r.y1, std::hypot(r.x2, r.y2)});
    else f.push_back({double(r.kind), double(r.id), r.x1, r.y1, r.x2, r.y2});
  }
  return f;
}

void ExpectSameFigure(const Figure& got, const Figure& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].size(), want[i].size()) << what << " record " << i;
    for (size_t k = 0; k < got[i].size(); ++k)
      EXPECT_NEAR(got[i][k], want[i][k], 1e-9) << what << " record " << i << " value " << k;
  }
}

class ButtonSewingOutline : public TemplateFixture {
 protected:
  // The values the test types into the fields a pattern's page has.
  const std::map<int, std::string> typed_ = {{6, "3.4"},  {7, "2.6"},  {8, "1.8"},  {9, "1.2"},
                                             {10, "0.8"}, {11, "2.4"}, {12, "3.5"}, {13, "0.4"},
                                             {14, "1.5"}, {15, "1.1"}, {17, "0.6"}, {18, "0.3"},
                                             {19, "0.7"}, {21, "1.2"}, {23, "0.5"}};

  // The template dialog's OK on `pattern` with the typed values and the
  // wrapping switch (where the page has one); returns the parameters as
  // the user gave them, the others from the control row.
  std::map<int, double> Commit(int pattern, int wrapping) {
    const TemplateFieldDef* layout = nullptr;
    const TemplateShapeDef* row = FindYvkShapeDefByPattern(pattern, &layout);
    EXPECT_NE(row, nullptr);
    std::vector<PageText>& texts = DialogData(kTemplateYvk).texts[static_cast<size_t>(pattern)];
    const ParamTable& control = *ControlTable(kTemplateYvk);
    std::map<int, double> p;
    for (int n = 1; n <= 28; ++n) {
      const int16_t col = FindParamColumn(n, 0, control);
      p[n] = control.rows[static_cast<size_t>(pattern)][static_cast<size_t>(col)] /
             double(control.sewDefs[static_cast<size_t>(col)].Bairitu);
    }
    for (int i = 0; i < TemplateSlotCount(kTemplateYvk); ++i) {
      const TemplateFieldDef& f = layout[i];
      if (f.kind != 0) continue;
      if (f.radio && f.number == 16) {
        texts[static_cast<size_t>(i)].radio = wrapping;
        p[16] = wrapping;
      } else if (typed_.count(f.number) != 0 && (wrapping || !f.switchDependent)) {
        texts[static_cast<size_t>(i)].text = typed_.at(f.number);
        p[f.number] = std::stod(typed_.at(f.number));
      }
    }
    std::vector<FieldState> states;
    EXPECT_EQ(CheckTemplateValues(kTemplateYvk, *row, false, states).result & 1, 0) << pattern;
    EXPECT_EQ(BuildPendingTable(kTemplateYvk, *row, states), 0) << pattern;
    return p;
  }

  Figure Outline(int datMode) {
    std::vector<TemplateOutlineRecord> records;
    EXPECT_EQ(BuildTemplateOutline(kTemplateYvk, datMode, records), 0);
    return FigureOf(records);
  }
};

double HoleRadius(double s) {
  return s <= 2.5 + 1e-6 ? 0.7 : s <= 3.0 + 1e-6 ? 0.8 : s <= 3.5 + 1e-6 ? 0.9 : 1.0;
}

// A four-hole button of patterns 1, 3 and 4 takes a larger hole where the
// lower-left correction is not smaller than the hole.
double Raised(double r, double p10) {
  const double a = std::fabs(p10);
  if (a + 1e-6 < r) return r;
  for (double c : {0.7, 0.8, 0.9})
    if (c > a + 1e-6) return c;
  return 1.0;
}

std::vector<double> Circle(double x, double y, double r) { return {2, 0, x, y, r}; }
std::vector<double> Rect(int id, double x1, double y1, double x2, double y2) {
  const int kind = std::fabs(x2 - x1) < 1e-9 || std::fabs(y2 - y1) < 1e-9 ? 1 : 5;
  return {double(kind), double(id), std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

TEST_F(ButtonSewingOutline, EveryPatternWithAndWithoutWrapping) {
  using P = std::map<int, double>;
  struct Case {
    int pattern;
    int type;  // the button type of the pattern's control row
    Figure (*display)(P&);
    std::vector<double> (*button)(P&);  // DAT rectangle 100
  };
  auto four = [](P& p) -> Figure {
    double r = HoleRadius(std::min(p[6], p[7]));
    if (p[1] == 1 || p[1] == 3 || p[1] == 4) r = Raised(r, p[10]);
    return {Circle(p[8], -p[9], r), Circle(p[8] - p[6], -p[9], r), Circle(p[8] - p[6], p[7] - p[9], r),
            Circle(p[8], p[7] - p[9], r), Circle(0, 0, 7.0)};
  };
  auto fourRect = [](P& p) { return Rect(100, p[8] - p[6], -p[9], p[8], p[7] - p[9]); };
  auto vertical = [](P& p) -> Figure {
    const double r = HoleRadius(p[7]);
    return {Circle(p[8], -p[9], r), Circle(p[8], p[7] - p[9], r), Circle(0, 0, 6.0)};
  };
  auto verticalRect = [](P& p) { return Rect(100, p[8], -p[9], p[8], p[7] - p[9]); };
  auto horizontal = [](P& p) -> Figure {
    const double r = HoleRadius(p[6]);
    return {Circle(p[8], -p[9], r), Circle(p[8] - p[6], -p[9], r), Circle(0, 0, 6.0)};
  };
  auto horizontalRect = [](P& p) { return Rect(100, p[8] - p[6], -p[9], p[8], -p[9]); };
  auto three24 = [](P& p) -> Figure {
    const double r = HoleRadius(p[6]), h = p[6] * std::sqrt(3.0) / 2;
    return {Circle(p[8], -p[9], r), Circle(p[8] - p[6] / 2, -p[9] + h, r),
            Circle(p[8] + p[6] / 2, -p[9] + h, r), Circle(0, 0, 7.0)};
  };
  auto three24Rect = [](P& p) {
    return Rect(100, p[8] - p[6] / 2, -p[9], p[8] + p[6] / 2, -p[9] + p[6] * std::sqrt(3.0) / 2);
  };
  auto three25 = [](P& p) -> Figure {
    const double r = HoleRadius(p[6]), h = p[6] * std::sqrt(3.0) / 2;
    return {Circle(p[8], -p[9], r), Circle(p[8] - p[6], -p[9], r), Circle(p[8] - p[6] / 2, -p[9] + h, r),
            Circle(0, 0, 7.0)};
  };
  auto three25Rect = [](P& p) {
    return Rect(100, p[8] - p[6], -p[9], p[8], -p[9] + p[6] * std::sqrt(3.0) / 2);
  };
  auto shank = [](P& p) -> Figure {
    // Seven records; the first is the line across the button's top.
    const double e = p[13], d = p[12];
    return {{1, 0, e + 3, d + 0.3, e - 3, d + 0.3}};
  };
  auto shankRect = [](P& p) { return Rect(100, -p[11] / 2, -std::max(p[14], p[15]), p[11] / 2, p[12]); };
  const Case cases[] = {
      {0, 0, shank, shankRect},         {1, 1, four, fourRect},           {3, 3, four, fourRect},
      {4, 4, four, fourRect},           {6, 6, vertical, verticalRect},   {14, 1, four, fourRect},
      {15, 2, four, fourRect},          {16, 3, four, fourRect},          {17, 4, four, fourRect},
      {18, 5, four, fourRect},          {19, 6, vertical, verticalRect},  {20, 7, four, fourRect},
      {21, 8, four, fourRect},          {22, 9, four, fourRect},          {23, 10, horizontal, horizontalRect},
      {24, 11, three24, three24Rect},   {25, 12, three25, three25Rect},
  };
  UseModel(kTemplateYvk);
  ASSERT_EQ(PrepareTemplateTables(kTemplateYvk, false), 0);
  for (const Case& c : cases) {
    for (int wrapping : {1, 0}) {
      const std::string what = "pattern " + std::to_string(c.pattern) + " wrapping " + std::to_string(wrapping);
      P p = Commit(c.pattern, wrapping);
      ASSERT_EQ(p[4], c.type) << what;
      g_TemplateState.runMode = 1;
      // The figure the user sees beside the stitches.
      const Figure shown = Outline(0);
      const Figure display = c.display(p);
      if (c.pattern == 0) {
        ASSERT_EQ(shown.size(), 7u) << what;
        ExpectSameFigure({shown[0]}, display, what);
      } else {
        ExpectSameFigure(shown, display, what);
      }
      // The rectangles of the DAT writer: the button, and the three
      // wrapping areas stacked from the start position, as wide as the
      // holes (the shank) and twice the swing, about their centre.
      Figure dat{c.button(p)};
      if (p[16] == 1 && p[3] != 1) {
        double b = p[6], centre = p[8] - p[6] / 2;
        if (c.type == 0) b = p[11], centre = 0;
        if (c.type == 6) b = 0, centre = p[8];
        if (c.type == 11) centre = p[8];
        const double w = b + 2 * p[17];
        double y = p[18];
        for (int k = 0; k < 3; ++k) {
          const double h = p[19 + 2 * k];
          std::vector<double> area = {5, double(101 + k), centre - w / 2, y, centre + w / 2, y + h};
          dat.push_back(area);
          y += h;
        }
      }
      ExpectSameFigure(Outline(1), dat, what + " (DAT)");
      // The same without the control rows in memory: read from the file.
      FreeControlTableSections(kTemplateYvk, kSecValues);
      ExpectSameFigure(Outline(1), dat, what + " (DAT, control row from the file)");
      ASSERT_EQ(ReadControlFiles(kTemplateYvk, kSecValues, nullptr), 1);
      g_TemplateState.runMode = 0;
    }
  }
}

TEST_F(ButtonSewingOutline, AControlFileThatCannotBeReadIsAFailureNotZeros) {
  UseModel(kTemplateYvk);
  ASSERT_EQ(PrepareTemplateTables(kTemplateYvk, false), 0);
  Commit(1, 1);
  g_TemplateState.runMode = 1;
  FreeControlTableSections(kTemplateYvk, kSecValues);
  g_TemplateFiles.programFolder = work_;  // no control file there
  std::vector<TemplateOutlineRecord> records;
  EXPECT_EQ(BuildTemplateOutline(kTemplateYvk, 1, records), 171);
  EXPECT_TRUE(records.empty());
  g_TemplateFiles.programFolder = sq5_test::kBinFolder;
  g_TemplateState.runMode = 0;
}

}  // namespace
