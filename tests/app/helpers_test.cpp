/*
 * Runs tables of inputs and expected results through numeric, text and path helpers, then checks
 * the validation of millimetre values and of area corners. The path tests work on real folders
 * under /tmp. The validators read global tables, so their tests point those globals at data of
 * their own and clear them before that data goes away. Message boxes are caught by a recorder that
 * keeps the texts and answers in the user's place, so a test can follow a bad value to the text
 * shown.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/editor_globals.h"
#include "app/model_table.h"
#include "app/range_checks.h"
#include "app/text_checks.h"
#include "kernel/rounding.h"
#include "platform/message_box.h"
#include "platform/path_helpers.h"

namespace {

// Exact halves move away from zero, while 2.4999999 stays at 2, so no tolerance applies here.
// Values beyond the int range saturate and NAN gives 0; a plain cast of either is undefined in
// C++.
TEST(HelpersTest, RoundHalfAwayFromZero) {
  const struct { double x; int expected; } cases[] = {
      {2.5, 3},    {-2.5, -3},  {0.49, 0},  {-0.49, 0}, {0.5, 1},
      {-0.5, -1},  {0.0, 0},    {-0.0, 0},  {1e-300, 0}, {2.4999999, 2},
      {1e12, INT_MAX}, {-1e12, INT_MIN}, {NAN, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundHalfAway(c.x), c.expected) << c.x;
  }
}

// Truncation forgives a tiny shortfall: 2.9999995 lies 5e-7 below 3 and counts as 3, whereas
// 2.99999 lies 1e-5 below and is cut to 2.
TEST(HelpersTest, TolerantTruncationAndComparison) {
  const struct { double x; int expected; } truncations[] = {
      {2.9999995, 3}, {2.99999, 2}, {-2.9999995, -3}, {-2.99999, -2},
      {1e-7, 0},      {0.0, 0},     {-1e-7, 0},       {7.0, 7},
  };
  for (const auto& c : truncations) {
    EXPECT_EQ(TruncateTolerant(c.x), c.expected) << c.x;
    EXPECT_EQ(TruncateTolerant2(c.x), c.expected) << c.x;
  }
  const struct { double a, b; int expected; } comparisons[] = {
      {1.0, 1.0000005, 0}, {1.0, 1.000002, -1}, {1.000002, 1.0, 1},
      {-5.0, -5.0000009, 0}, {0.0, 0.0, 0},
  };
  for (const auto& c : comparisons) {
    EXPECT_EQ(CompareWithTolerance(c.a, c.b), c.expected) << c.a << " " << c.b;
  }
  EXPECT_EQ(IsNearZero(9e-7), 1);
  EXPECT_EQ(IsNearZero(-9e-7), 1);
  // The bound itself is outside: 9e-7 is near zero, 1e-6 is not.
  EXPECT_EQ(IsNearZero(1e-6), 0);
}

// These rows allow white space before a number but not after it, and a lone sign or point passes
// because no digit is demanded. IsDecimalText refuses a sign where ParseDecimalText takes one.
TEST(HelpersTest, NumericTextChecksLookAtExactlyCountBytes) {
  using Check = int (*)(const char*, int);
  const struct {
    Check check;
    const char* name;
    const char* text;
    int count;
    int expected;
  } cases[] = {
      {IsUnsignedText, "unsigned", "", 0, 1},
      {IsUnsignedText, "unsigned", "abc", 0, 1},    // count 0 passes
      {IsUnsignedText, "unsigned", "abc", -3, 1},   // so does a negative one
      {IsUnsignedText, "unsigned", "   ", 3, 1},
      {IsUnsignedText, "unsigned", "  12", 4, 1},
      {IsUnsignedText, "unsigned", "12 ", 3, 0},
      {IsUnsignedText, "unsigned", "1 2", 3, 0},
      {IsUnsignedText, "unsigned", "12x", 2, 1},    // only the first 2 bytes
      {IsUnsignedText, "unsigned", "+1", 2, 0},
      {IsUnsignedText, "unsigned", "\t\n\v\f\r7", 6, 1},
      {IsUnsignedText, "unsigned", "1\0" "2", 3, 0},  // embedded zero byte
      // A count beyond the text reaches its terminator, which fails.
      {IsUnsignedText, "unsigned", "12", 3, 0},
      {IsSignedText, "signed", "-", 2, 0},
      {IsDecimalText, "decimal", ".", 2, 0},
      {ParseDecimalText, "parse", "", 1, 0},
      {IsUnsignedText, "unsigned", "\x82\x4F", 2, 0},  // double-byte digit
      {IsSignedText, "signed", "+", 1, 1},
      {IsSignedText, "signed", "-", 1, 1},
      {IsSignedText, "signed", " -12", 4, 1},
      {IsSignedText, "signed", "--1", 3, 0},
      {IsSignedText, "signed", "1-2", 3, 0},
      {IsDecimalText, "decimal", ".", 1, 1},
      {IsDecimalText, "decimal", "5.", 2, 1},
      {IsDecimalText, "decimal", " .5", 3, 1},
      {IsDecimalText, "decimal", "1.2.3", 5, 0},
      {IsDecimalText, "decimal", "-1", 2, 0},
      {IsDecimalText, "decimal", "1.5 ", 4, 0},
      {ParseDecimalText, "parse", "-", 1, 1},
      {ParseDecimalText, "parse", "-.5", 3, 1},
      {ParseDecimalText, "parse", "+3.25", 5, 1},
      {ParseDecimalText, "parse", "+.", 2, 1},
      {ParseDecimalText, "parse", "+-1", 3, 0},
      {ParseDecimalText, "parse", "1e5", 3, 0},
  };
  for (const auto& c : cases) {
    // Copy exactly `count` bytes so that reading beyond it would be caught.
    const size_t n = c.count > 0 ? static_cast<size_t>(c.count) : 0;
    // No terminator follows the last byte, so a checker that reads on leaves the allocation, where
    // a memory checker can report it. Rows whose count is one more than the text length, such as
    // "12" with 3, copy the literal's own zero byte as the last element.
    std::vector<char> exact(c.text, c.text + n);
    // An empty vector may return a null data pointer, so rows with a count of 0 or less pass the
    // original text.
    EXPECT_EQ(c.check(n ? exact.data() : c.text, c.count), c.expected)
        << c.name << " '" << std::string(c.text, n) << "' count " << c.count;
  }
}

// Length 0 means that the text runs to its terminator; a positive length limits it, so "12a"
// passes with 2 and fails with 0. Unlike the counted checks above, this one needs a digit: a lone
// + fails. Spaces may follow the number, a tab may not.
TEST(HelpersTest, IsIntegerText) {
  const struct { const char* text; int length; int expected; } cases[] = {
      {"  -17 ", 0, 1}, {"+", 0, 0},   {"   ", 0, 0},  {"12a", 0, 0},
      {"", 0, 0},       {"12a", 2, 1}, {"7\0" "x", 3, 1}, {"+5", 0, 1},
      {"99999999999999999999", 0, 1},  // saturates, still consumed whole
      {"1 2", 0, 0},    {"\t5", 0, 1}, {"5\t", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsIntegerText(c.text, c.length), c.expected)
        << "'" << c.text << "' " << c.length;
  }
  EXPECT_EQ(IsIntegerText(nullptr, 0), 0);
  EXPECT_EQ(IsIntegerText("5", -1), 0);
}

TEST(HelpersTest, FixedWidthFieldsAndByteValues) {
  char buffer[16];
  // The first n bytes are converted by way of the caller's buffer, which needs n + 1 bytes: "
  // 12.5xyz" gives 12.5 for width 6 but 12 for width 4.
  const struct { const char* source; int n; double expected; } fields[] = {
      {"  12.5xyz", 6, 12.5}, {"  12.5xyz", 4, 12.0}, {"-0.25", 5, -0.25},
      {"abc", 3, 0.0},        {"7e2", 3, 700.0},      {"123456", 0, 0.0},
  };
  for (const auto& c : fields) {
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_DOUBLE_EQ(ParseFixedNumber(buffer, c.source, c.n), c.expected);
    EXPECT_EQ(buffer[c.n], '\0');
  }
  // The second argument, 240 here, answers an empty text but not a bad one: abc, -5, 300 and 1e2
  // end at 255. Fractions are dropped, so -.5 gives 0.
  const struct { const char* text; int expected; } bytes[] = {
      {"", 240}, {"300", 255}, {"-5", 255}, {"abc", 255}, {"12.7", 12},
      {"0", 0},  {"255", 255}, {" 17", 17}, {"-.5", 0},   {"1e2", 255},
  };
  for (const auto& c : bytes) {
    EXPECT_EQ(ParseByteValue(c.text, 240), c.expected) << c.text;
  }
}

// The path is split at its last slash and last dot, so .hidden is all extension, but the name ..
// is kept whole. A relative, empty or oversized path returns 1 and leaves the outputs empty.
TEST(HelpersTest, SplitPath) {
  char drive[kSplitPathBufferSize], folder[kSplitPathBufferSize],
      name[kSplitPathBufferSize], ext[kSplitPathBufferSize];
  // A null name skips that comparison for the longest path that fits: a slash and size - 2 letters
  // leave one byte for the terminator. One letter more is refused.
  const struct {
    std::string path;
    int result;
    const char *folder, *name, *ext;
  } cases[] = {
      {"/dir/sub/name.tar.gz", 0, "/dir/sub/", "name.tar", ".gz"},
      {"/dir/noext", 0, "/dir/", "noext", ""},
      {"/name.ext", 0, "/", "name", ".ext"},
      {"/dir//sub//x.y", 0, "/dir//sub/", "x", ".y"},
      {"/dir/.hidden", 0, "/dir/", "", ".hidden"},
      {"/dir/..", 0, "/dir/", "..", ""},
      {"/dir/sub/", 0, "/dir/sub/", "", ""},
      {"name.ext", 1, "", "", ""},
      {"dir/name.ext", 1, "", "", ""},
      {"", 1, "", "", ""},
      {"/" + std::string(kSplitPathBufferSize - 2, 'a'), 0, "/",
       nullptr, ""},
      {"/" + std::string(kSplitPathBufferSize - 1, 'a'), 1, "", "", ""},
  };
  for (const auto& c : cases) {
    std::strcpy(drive, "junk");
    EXPECT_EQ(SplitPath(c.path.c_str(), drive, folder, name, ext), c.result)
        << c.path;
    EXPECT_STREQ(drive, "");
    EXPECT_STREQ(folder, c.folder) << c.path;
    if (c.name) {
      EXPECT_STREQ(name, c.name) << c.path;
    }
    EXPECT_STREQ(ext, c.ext) << c.path;
  }
  EXPECT_EQ(SplitPath("/a/b.c", nullptr, nullptr, name, nullptr), 0);
  EXPECT_STREQ(name, "b");
}

TEST(HelpersTest, CreateFolderPathCreatesOnlyWhatIsMissing) {
  char base[] = "/tmp/sq5-helpers-XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  // Creating the folders must not move the process to another working directory, so it is compared
  // before and after.
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  std::string deep = std::string(base) + "//a/b///c/";
  EXPECT_EQ(CreateFolderPath(deep.data()), 1);
  EXPECT_TRUE(std::filesystem::is_directory(std::string(base) + "/a/b/c"));
  std::string again = std::string(base) + "/a/b/c";
  EXPECT_EQ(CreateFolderPath(again.data()), 1);
  // A component that is a file cannot become a folder.
  { FILE* f = std::fopen((std::string(base) + "/file").c_str(), "w"); std::fclose(f); }
  std::string blocked = std::string(base) + "/file/x";
  EXPECT_EQ(CreateFolderPath(blocked.data()), 0);
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);
  std::filesystem::remove_all(base);
}

// Records the boxes shown and answers with a scripted button.
struct BoxRecorder {
  std::vector<std::string> texts;
  int answer = sq5::kIdOk;
  sq5::MessageBoxHandler previous;
  BoxRecorder() {
    // The handler captures this, so the recorder must stay where it is, uncopied, until its
    // destructor puts the previous handler back.
    previous = sq5::SetMessageBoxHandler(
        [this](void*, const std::string& text, const std::string& caption,
               int) {
          EXPECT_EQ(caption, "SQ-5");
          texts.push_back(text);
          return answer;
        });
  }
  ~BoxRecorder() { sq5::SetMessageBoxHandler(previous); }
};

// Supplies tables in which four entries have text and the rest are null, like texts that are not
// loaded, so each case proves which entry its field number selects. The globals point into the
// vectors, which must not grow during a test.
class ValidateMmValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    messages_.assign(600, nullptr);
    confirms_.assign(180, nullptr);
    messages_[43] = const_cast<char*>("sewing pitch %.3f ~ %.3f");
    messages_[276] = const_cast<char*>("radius 0.100 to 999.000 %.3f");
    messages_[47] = const_cast<char*>("tatami %d %s 100%% %.3f-%.3f");
    confirms_[19] = const_cast<char*>("rounded to the resolution");
    g_MessageTable = messages_.data();
    g_ConfirmTable = confirms_.data();
  }
  void TearDown() override {
    g_MessageTable = nullptr;
    g_ConfirmTable = nullptr;
  }
  std::vector<char*> messages_, confirms_;
};

// Results are in thousandths of a millimetre: with a minimum of 0.1, 2.05 goes down to 2.0 and is
// stored as 2000. The call returns 0 for an unchanged value, 2 for a rounded one and 1 for a
// refusal.
TEST_F(ValidateMmValueTest, RoundsDownToTheMinimumAskingOncePerDialog) {
  BoxRecorder boxes;
  int result = -1, confirmed = 0;
  EXPECT_EQ(ValidateMmValue(nullptr, 4, 2.05f, 0.1f, 12.7f, &result,
                            &confirmed), 2);
  EXPECT_EQ(result, 2000);
  EXPECT_EQ(confirmed, 1);
  // The flag is still 1 from the first call, so 3.33 becomes 3300 without a second question.
  EXPECT_EQ(ValidateMmValue(nullptr, 5, 3.33f, 0.1f, 12.7f, &result,
                            &confirmed), 2);
  EXPECT_EQ(result, 3300);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "rounded to the resolution");
  EXPECT_EQ(ValidateMmValue(nullptr, 4, 2.0f, 0.1f, 12.7f, &result,
                            &confirmed), 0);
  EXPECT_EQ(result, 2000);
  // Cancel refuses.
  confirmed = 0;
  boxes.answer = sq5::kIdCancel;
  EXPECT_EQ(ValidateMmValue(nullptr, 4, 2.05f, 0.1f, 12.7f, &result,
                            &confirmed), 1);
  EXPECT_EQ(confirmed, 0);
}

TEST_F(ValidateMmValueTest, OutOfRangeShowsTheFieldsMessageWithItsLimits) {
  BoxRecorder boxes;
  int result = -1, confirmed = 0;
  EXPECT_EQ(ValidateMmValue(nullptr, 4, 12.8f, 0.1f, 12.7f, &result,
                            &confirmed), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ValidateMmValue(nullptr, 15, 0.0f, 0.1f, 999.0f, &result,
                            &confirmed), 1);
  // A text with other '%' sequences is shown without taking them as formats.
  EXPECT_EQ(ValidateMmValue(nullptr, 8, -1.0f, 0.1f, 12.7f, &result,
                            &confirmed), 1);
  // A field whose text is not loaded shows an empty text, never crashes.
  EXPECT_EQ(ValidateMmValue(nullptr, 99, -1.0f, 0.1f, 12.7f, &result,
                            &confirmed), 1);
  ASSERT_EQ(boxes.texts.size(), 4u);
  // Field 4 selects message 43, 15 selects 276 and 8 selects 47. The limits replace %.3f in the
  // first and third, while the radius text appears as stored.
  EXPECT_EQ(boxes.texts[0], "sewing pitch 0.100 ~ 12.700");
  EXPECT_EQ(boxes.texts[1], "radius 0.100 to 999.000 %.3f");
  EXPECT_EQ(boxes.texts[2], "tatami %d %s 100% 0.100-12.700");
  EXPECT_EQ(boxes.texts[3], "");
}

// The minimum doubles as the rounding step. With 0.0 there is no step, so 1.5 passes unrounded as
// 1500 and nothing is asked.
TEST_F(ValidateMmValueTest, MinimumBelowOneMicronDoesNotDivideByZero) {
  BoxRecorder boxes;
  int result = -1, confirmed = 0;
  EXPECT_EQ(ValidateMmValue(nullptr, 4, 1.5f, 0.0f, 12.7f, &result,
                            &confirmed), 0);
  EXPECT_EQ(result, 1500);
  EXPECT_TRUE(boxes.texts.empty());
}

TEST(HelpersTest, AreaCornersAgainstTheModelsRange) {
  MachineModelRecord model{};
  // The product for L below is formed in float before the cast, which rounds it to 104857.5. In
  // double it would be about 104857.5016, and the limit two units higher.
  model.resolution = 0.1f;
  g_ModelTable = &model;
  g_ModelCount = 1;
  // L = RoundHalfAway(0.1f * 1048575 * 1000): 104857.5 mm -> 104857500.
  const int64_t L = RoundHalfAway(
      static_cast<double>(0.1f * 1048575.0f) * 1000.0);
  // The result numbers the first bad value in the order x1, y1, x2, y2, and 0 means a valid area.
  // Equal values fail as well, since x1 must be below x2 and y1 above y2.
  const struct { int64_t x1, y1, x2, y2; int expected; } cases[] = {
      {-1000, 1000, 1000, -1000, 0},
      {-L - 1, 0, 1, -1, 1},   {0, L + 1, 1, -1, 2},
      {0, 1, L + 1, -1, 3},    {0, 1, 1, -L - 1, 4},
      {5, 1, 5, -1, 1},        // x1 >= x2
      {0, -1, 1, -1, 2},       // y1 <= y2
      {-L, 1, L, -1, 0},       // exactly 2L wide is allowed
      {INT64_MIN, 0, 0, 0, 1}, // never overflows
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckAreaCornersInRange(c.x1, c.y1, c.x2, c.y2, 0), c.expected)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  EXPECT_EQ(CheckAreaCornersInRange(0, 1, 1, 0, 5), 1);  // unknown model
  // The pointer refers to a local record, so it is cleared before that record goes out of scope.
  g_ModelTable = nullptr;
  g_ModelCount = 0;
}

}  // namespace
