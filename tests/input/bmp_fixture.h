// Small BMP files built byte by byte, a temporary folder, and the
// controller and underlay record back at their start for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/settings_profile.h"
#include "input/bitmap_controller.h"
#include "support/reset_all_state.h"

namespace bmp_test {

struct Rgb {
  uint8_t r, g, b;
};

// A BMP file: header size 40 (or 12 for a core header), bits per pixel,
// palette (for 1, 4, 8 bits), rows given top row first as raw row bytes
// (without padding).
struct BmpSpec {
  // A size above 40 is reached by adding zeros after the masks; 12 switches to 2-byte width and
  // height and 3-byte palette entries.
  int headerSize = 40;
  int width = 1, height = 1;
  int bits = 24;
  // Only written into the header: the rows are stored as given, whatever the value.
  uint32_t compression = 0;
  std::vector<Rgb> palette = {};
  std::vector<uint32_t> masks = {};  // red, green, blue after the header
  int32_t ppmX = 3780, ppmY = 3780;
  std::vector<std::vector<uint8_t>> rows = {};  // top row first
  // Flips the sign of the stored height and nothing else; the rows still go out bottom row first.
  bool negativeHeight = false;
};

// Appends the low bytes of x, least significant first, as BMP fields are stored: Put(v, 0x1234, 2)
// adds 0x34, 0x12.
inline void Put(std::vector<uint8_t>& v, uint32_t x, int bytes) {
  for (int i = 0; i < bytes; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// Header, masks and palette are gathered in head first, because the file size and the pixel offset
// depend on its final length. The spec is not checked for consistency, so it can also describe
// files the reader has to refuse.
inline std::vector<uint8_t> BuildBmp(const BmpSpec& s) {
  const bool core = s.headerSize == 12;
  std::vector<uint8_t> head;
  Put(head, s.headerSize, 4);
  if (core) {
    Put(head, s.width, 2);
    Put(head, s.height, 2);
    Put(head, 1, 2);
    Put(head, s.bits, 2);
  } else {
    Put(head, s.width, 4);
    Put(head, static_cast<uint32_t>(s.negativeHeight ? -s.height : s.height), 4);
    Put(head, 1, 2);
    Put(head, s.bits, 2);
    Put(head, s.compression, 4);
    Put(head, 0, 4);
    Put(head, static_cast<uint32_t>(s.ppmX), 4);
    Put(head, static_cast<uint32_t>(s.ppmY), 4);
    Put(head, static_cast<uint32_t>(s.palette.size()), 4);  // colours used
    Put(head, 0, 4);
    // Masks follow the first 40 bytes (inside a longer header).
    for (uint32_t m : s.masks) Put(head, m, 4);
    while (head.size() < static_cast<size_t>(s.headerSize)) head.push_back(0);
  }
  for (const Rgb& c : s.palette) {
    head.push_back(c.b);
    head.push_back(c.g);
    head.push_back(c.r);
    if (!core) head.push_back(0);
  }
  // Rows are padded to whole 4-byte groups: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 * 4 =
  // 12 bytes for 9 bytes of colour.
  const size_t rowBytes = (static_cast<size_t>(s.bits) * s.width + 31) / 32 * 4;
  std::vector<uint8_t> data;
  // Stored bottom row first. A row missing from the spec becomes zeros, so a test of header fields
  // can leave rows empty.
  for (int i = s.height - 1; i >= 0; --i) {
    std::vector<uint8_t> row = i < static_cast<int>(s.rows.size()) ? s.rows[i]
                                                                   : std::vector<uint8_t>();
    row.resize(rowBytes, 0);
    data.insert(data.end(), row.begin(), row.end());
  }
  std::vector<uint8_t> file{'B', 'M'};
  Put(file, static_cast<uint32_t>(14 + head.size() + data.size()), 4);
  Put(file, 0, 4);
  Put(file, static_cast<uint32_t>(14 + head.size()), 4);
  file.insert(file.end(), head.begin(), head.end());
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

inline std::vector<uint8_t> Row24(std::initializer_list<Rgb> pixels) {
  std::vector<uint8_t> row;
  for (const Rgb& c : pixels) {
    row.push_back(c.b);
    row.push_back(c.g);
    row.push_back(c.r);
  }
  return row;
}

// The stream closes on return, so the file is complete before a reader opens it; an existing file
// is replaced.
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, so check the size before indexing.
inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class BitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sq5_test::ResetAllState();
    // mkdtemp replaces the X's in place, so this must be a writable array and not a string
    // literal.
    char tmpl[] = "/tmp/sq5_bmp_XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::snprintf(g_WorkFolder, sizeof g_WorkFolder, "%s", dir_.c_str());
    ::SetProfileName(dir_ + "/SQ-5v5.INI");
  }
  void TearDown() override {
    sq5_test::ResetAllState();
    ::SetProfileName("");
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // Returns the full path so that the call can stand directly inside a read call.
  std::string Write(const std::string& name, const BmpSpec& spec) {
    WriteFile(Path(name), BuildBmp(spec));
    return Path(name);
  }
  sq5::CCntrlBmp& bmp() { return sq5::g_BackgroundBitmap; }
  sq5::BitmapUnderlayState& state() { return sq5::g_BitmapUnderlay; }
  sq5::BmpColour At(int column, int row) { return bmp().ColourAt(column, row); }

  std::string dir_;
};

inline bool SameRgb(const sq5::BmpColour& c, Rgb rgb) {
  return c.red == rgb.r && c.green == rgb.g && c.blue == rgb.b;
}

}  // namespace bmp_test
