#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace {

using sq5::Cp932ToUtf8;
using sq5::Utf8ToCp932;

TEST(CodePageTest, DecodesAndEncodesAsWindowsCodePage932) {
  struct Case {
    const char* cp932;
    const char* utf8;
  } cases[] = {
      {"\x5C\x7E", "\\~"},                       // backslash and tilde
      {"\xB1\xDF", "\uFF71\uFF9F"},              // half-width katakana
      {"\x82\xA0\x88\x9F", "\u3042\u4E9C"},      // JIS X 0208
      {"\x81\x60", "\uFF5E"},                    // wave dash as fullwidth ~
      {"\x81\x7C", "\uFF0D"},                    // minus as fullwidth hyphen
      {"\x87\x40\x87\x54", "\u2460\u2160"},      // NEC row 13: (1), I
      {"\xFA\x40\xFA\x5C", "\u2170\u7E8A"},      // IBM extensions
      {"\x81\xCA\x81\xE6\x81\xE0", "\uFFE2\u2235\u2252"},
      {"\xF0\x40\xF9\xFC", "\uE000\uE757"},      // user-defined area
      {"\x80\xA0\xFD\xFE\xFF", "\u0080\uF8F0\uF8F1\uF8F2\uF8F3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::string utf8;
    EXPECT_TRUE(Cp932ToUtf8(c.cp932, &utf8));
    EXPECT_EQ(utf8, c.utf8);
    std::string back;
    EXPECT_TRUE(Utf8ToCp932(c.utf8, &back));
    EXPECT_EQ(back, c.cp932);
  }
}

TEST(CodePageTest, DuplicatesEncodeToTheFormWindowsPrefers) {
  // NEC-selected IBM forms decode, but encode to the IBM form; the NEC
  // row 13 duplicates of JIS symbols encode to the JIS form.
  struct Case {
    const char* cp932;
    const char* preferred;
  } cases[] = {
      {"\xEE\xEF", "\xFA\x40"},   // small roman one
      {"\xED\x40", "\xFA\x5C"},   // a kanji of the NEC-selected rows
      {"\xFA\x4A", "\x87\x54"},   // roman one: NEC row 13 wins over IBM
      {"\x87\x90", "\x81\xE0"},   // approximately equal: JIS row 2
      {"\xEE\xF9", "\x81\xCA"},   // not sign
      {"\xFA\x5B", "\x81\xE6"},   // because
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(c.cp932)), c.preferred);
  }
}

TEST(CodePageTest, InvalidInputIsReplacedAndReported) {
  std::string out;
  EXPECT_FALSE(Cp932ToUtf8("a\x82", &out));              // cut-off pair
  EXPECT_EQ(out, "a\uFFFD");
  EXPECT_FALSE(Cp932ToUtf8("\x82\x20z", &out));          // bad second byte
  EXPECT_EQ(out, "\uFFFD z");
  EXPECT_FALSE(Utf8ToCp932("x\xC3(\xF0\x9F\x98\x80\u00E9", &out));
  EXPECT_EQ(out, "x?(??");
  EXPECT_TRUE(Cp932ToUtf8(std::string("a\0b", 3), &out));
  EXPECT_EQ(out, std::string("a\0b", 3));
}

TEST(CodePageTest, EveryDecodableCharacterSurvivesTheRoundTrip) {
  int characters = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!sq5::IsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      std::string utf8;
      if (!Cp932ToUtf8(std::string_view(bytes, 2), &utf8)) continue;
      ++characters;
      std::string back;
      ASSERT_TRUE(Utf8ToCp932(utf8, &back)) << lead << " " << trail;
      ASSERT_EQ(Cp932ToUtf8(back), utf8);  // same character, maybe other form
    }
  }
  // JIS X 0208 (6879) + NEC row 13 (83) + NEC-selected IBM (374)
  // + IBM (388) + user-defined area (1880).
  EXPECT_EQ(characters, 6879 + 83 + 374 + 388 + 1880);
}

TEST(CodePageTest, TruncationNeverSplitsACharacter) {
  const std::string text = "ab\x82\xA0\x82\xA2";
  EXPECT_EQ(sq5::TruncateCp932(text, 3), "ab");
  EXPECT_EQ(sq5::TruncateCp932(text, 4), "ab\x82\xA0");
  EXPECT_EQ(sq5::TruncateCp932(text, 99), text);
}

}  // namespace
