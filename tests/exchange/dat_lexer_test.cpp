// The lexical rules and the first two passes over a DAT text: which texts
// are refused with which message, the data kind and reference value the
// checking pass finds, and the normalised stream the copy pass writes.
#include <gtest/gtest.h>

#include "exchange/dat_scan.h"
#include "machinedata/conversion_state.h"

namespace {

// Small DAT texts, mostly in tables, are fed to the scanner, the number reader, the word-letter
// reader and the copy pass, and their results are compared with literal values. Every text gets
// its own DatText, so no read position carries over from one row to the next. The scan also
// reports through the global g_DataErrorCode, and the copy pass takes its format from the global
// g_DatState, which has to be set before the call.
struct ScanCase {
  const char* name;
  const char* text;
  int ok;         // 1 accepted
  int error;      // g_DataErrorCode after the pass
  // The K of M65 gives it: K1 yields 1, while K0, K1.0 or a missing K yield -1. A text without M65
  // yields 0.
  int kind;       // kind number found
  // Taken from the X of M60, as in P1 X35 giving 35, and -1 when there is none. X may stand before
  // P1, but with P2 the X25 is not taken.
  int reference;  // reference value found
};

// Row order matters a little, because accepted rows follow refused ones. A second program mark
// discards what the first header gave: M60 P1 X20 M65 K2 ends as 0 and -1.
const ScanCase kScanCases[] = {
    {"text before the program mark is ignored", "junk % %\r\nmore\r\n%\r\nN1 G01 X1. Y1.\r\nN2 M02\r\n", 1, 0, 0, -1},
    {"no program mark line", "N1 M02\r\n", 0, 320, 0, -1},
    {"a mark line with a comment is not one", "% (a)\r\nN1 M02\r\n", 0, 320, 0, -1},
    {"two marks on the line", "%%\r\nN1 M02\r\n", 0, 320, 0, -1},
    {"empty line between blocks", "%\r\nN1 G00 X1. Y1.\r\n\r\nN2 M02\r\n", 0, 320, 0, -1},
    {"comment-only line", "%\r\n(x)\r\nN2 M02\r\n", 0, 320, 0, -1},
    {"block number not increasing", "%\r\nN10 G00 X1. Y1.\r\nN10 M02\r\n", 0, 116, 0, -1},
    {"six-digit block number", "%\r\nN123456 M02\r\n", 0, 135, 0, -1},
    {"first block numbered 0", "%\r\nN0 M02\r\n", 0, 116, 0, -1},
    {"three-digit code", "%\r\nN1 G001 X1. Y1.\r\nN2 M02\r\n", 0, 320, 0, -1},
    {"two motions in a block", "%\r\nN1 G00 X1. Y1. G01 X2. Y2.\r\nN2 M02\r\n", 0, 160, 0, -1},
    {"motion after a coordinate", "%\r\nN1 X1. Y1. G01\r\nN2 M02\r\n", 0, 160, 0, -1},
    {"two command codes", "%\r\nN1 G04 X100 M20\r\nN2 M02\r\n", 0, 160, 0, -1},
    {"the X of G04 is its parameter", "%\r\nN1 G04 X100 G01 X1. Y2.\r\nN2 M02\r\n", 1, 0, 0, -1},
    {"S before the first code", "%\r\nN1 S100 G01 X1. Y1.\r\nN2 M02\r\n", 0, 320, 0, -1},
    {"lower-case letter", "%\r\nN1 g01 X1. Y1.\r\nN2 M02\r\n", 0, 320, 0, -1},
    {"M65 K1", "%\r\nN1 G71 M60 P1 X35 M65 K1\r\nN2 M02\r\n", 1, 0, 1, 35},
    {"M65 K0", "%\r\nN1 M65 K0\r\nN2 M02\r\n", 1, 0, -1, -1},
    {"M65 K1.0", "%\r\nN1 M65 K1.0\r\nN2 M02\r\n", 1, 0, -1, -1},
    {"M65 without K", "%\r\nN1 M65\r\nN2 M02\r\n", 1, 0, -1, -1},
    {"M60 X then P", "%\r\nN1 M60 X25 P1\r\nN2 M02\r\n", 1, 0, 0, 25},
    {"M60 P2", "%\r\nN1 M60 P2 X25\r\nN2 M02\r\n", 1, 0, 0, -1},
    {"a second program replaces the header", "%\r\nN1 M60 P1 X20 M65 K2\r\n%\r\nN2 M02\r\n", 1, 0, 0, -1},
    {"nothing after M02 is read", "%\r\nN1 M02\r\n%\r\nN1 junk\r\n", 1, 0, 0, -1},
    {"no M02", "%\r\nN1 G00 X1. Y1.\r\n", 0, 320, 0, -1},
    {"comment between words", "%\r\nN1 G01 (line (a)) X1. Y1.\r\nN2 M02\r\n", 1, 0, 0, -1},
    {"comment without its end", "%\r\nN1 G01 (line\r\nN2 M02\r\n", 0, 320, 0, -1},
    {"unknown code skipped with its words", "%\r\nN1 G55 X1 Q5\r\nN2 G01 X1. Y1.\r\nN3 M02\r\n", 1, 0, 0, -1},
    {"a second sign", "%\r\nN1 G01 X-1-. Y1.\r\nN2 M02\r\n", 0, 320, 0, -1},
    {"a letter without a number", "%\r\nN1 G01 X Y1.\r\nN2 M02\r\n", 0, 320, 0, -1},
};

TEST(DatScan, AcceptsAndRefusesAsTheGrammarSays) {
  for (const ScanCase& c : kScanCases) {
    DatText text(c.text);
    // 99 occurs in no row, so an accepted text whose outputs were left unwritten fails the
    // comparison.
    int kind = 99, reference = 99;
    EXPECT_EQ(ScanStandardFormat(text, &kind, &reference), c.ok) << c.name;
    // The loop never clears this global, so an accepted row after one that left 160 also checks
    // that the old code is gone.
    EXPECT_EQ(g_DataErrorCode, c.error) << c.name;
    if (c.ok) {
      EXPECT_EQ(kind, c.kind) << c.name;
      EXPECT_EQ(reference, c.reference) << c.name;
    }
  }
}

TEST(DatLexer, NumbersKeepTheirTextAndStopWhereTheGrammarSays) {
  struct {
    const char* text;
    // Characters taken after the letter, not counting blanks: "X 1 0.5" gives 4 for "10.5". 0
    // means no number was read.
    int length;
    // Conversion stops at an inner sign although the text keeps it: "X1-2" has length 3 and kept
    // text "1-2", but value 1.0.
    double value;
    bool point;
    const char* kept;
  } cases[] = {
      {"X 1 0.5", 4, 10.5, true, "10.5"},
      {"X1-2", 3, 1.0, false, "1-2"},
      {"X-3.25", 5, -3.25, true, "-3.25"},
      {"X1.2.3", 3, 1.2, true, "1.2"},
      {"X+7", 2, 7.0, false, "+7"},
      {"X-1-2", 0, 0, false, ""},
      {"X;", 0, 0, false, ""},
      {"Y1", 0, 0, false, ""},  // another letter
  };
  for (const auto& c : cases) {
    DatText text(c.text);
    DatNumber n;
    EXPECT_EQ(ReadDatNumber(text, &n, 'X'), c.length) << c.text;
    // A refused number makes no promise about n, so its fields are not compared.
    if (c.length == 0) continue;
    EXPECT_DOUBLE_EQ(n.value, c.value) << c.text;
    EXPECT_EQ(n.point, c.point) << c.text;
    EXPECT_EQ(n.text, c.kept) << c.text;
  }
  // Twenty characters are kept; the count goes on.
  DatText longText("X1234567890123456789012345");
  DatNumber n;
  // The returned length can exceed the size of the kept text, here 25 against 20, so it must not
  // be used to index n.text.
  EXPECT_EQ(ReadDatNumber(longText, &n, 'X'), 25);
  EXPECT_EQ(n.text.size(), 20u);
}

// An earlier close does not end the comment: in "(a)b) X" the b is swallowed and X is the next
// letter.
TEST(DatLexer, CommentsRunToTheirLastCloseBeforeTheLineEnd) {
  struct {
    const char* text;
    int ok;
    int next;  // letter found after the comment
  } cases[] = {
      {"(a) X\r\n", 1, 'X'},
      {"(a)b) X\r\n", 1, 'X'},
      {"(a)(b) X\r\n", 1, 'X'},
      {"(a\r\n) X\r\n", 0, 0},
      {"(a) X", 0, 0},        // the search reaches the end of the text
      {"(a\n) X\r\n", 1, 'X'},  // a bare LF does not end the search
  };
  for (const auto& c : cases) {
    DatText text(c.text);
    int letter = 0;
    EXPECT_EQ(ReadDatWordLetter(text, &letter), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(letter, c.next) << c.text;
    }
  }
}

TEST(DatCopy, WritesOneGroupPerLineWithTwoDigitCodes) {
  struct {
    const char* name;
    // Decides which output is filled: 410 only the vector text, 421 only the parameter text, 423
    // both. With 423 the blocks before M24 go to the vector text, and the parameter text opens
    // with the unit code G71 followed by M24; both end in M02.
    int format;
    const char* text;
    const char* vector;
    const char* parameter;
  } cases[] = {
      {"codes get two digits", 410,
       "%\r\nN1 G1 X1.0 Y2.0 (c) S1200\r\nN2 G4 X100 G91\r\nN3 M2 junk\r\n",
       "\r\nG01X1.0Y2.0S1200\r\nG04X100G91\r\nM02\r\n", ""},
      {"unknown codes are dropped with their words", 410,
       "%\r\nN1 G55 X3 G00 X1. Y1.\r\nN2 M02\r\n", "\r\nG00X1.Y1.\r\nM02\r\n", ""},
      {"parameter data go to the parameter text", 421,
       "%\r\nN1 G71 M60 P1 X0 M65 K1\r\nN2 M66 K1 X0.5 Y0.5 I1.0 J2.0 P1\r\nN3 M02\r\n", "",
       "G71M60P1X0M65K1\r\nM66K1X0.5Y0.5I1.0J2.0P1\r\nM02\r\n"},
      {"the table section after M24", 423,
       "%\r\nN1 G71 G90 M65 K3\r\nN2 G00 X1. Y1.\r\nN3 M24\r\nN4 M73 K1 I2.5\r\nN5 M02\r\n",
       "G71G90M65K3\r\nG00X1.Y1.\r\nM02\r\n", "G71\r\nM24\r\nM73K1I2.5\r\nM02\r\n"},
  };
  for (const auto& c : cases) {
    DatText text(c.text);
    g_DatState.fileFormat = c.format;
    // Fresh strings for each row, so an expected empty text proves that nothing was written to
    // that output.
    std::string vector, parameter;
    ASSERT_EQ(CopyStandardFormatToTemp(text, &vector, &parameter), 1) << c.name;
    EXPECT_EQ(vector, c.vector) << c.name;
    EXPECT_EQ(parameter, c.parameter) << c.name;
  }
  // The global outlives this test and the last row leaves 423 in it, which later tests in the same
  // process would otherwise start with.
  g_DatState.fileFormat = 410;
}

}  // namespace
