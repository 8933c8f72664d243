// BMP files of every kind ImageMagick writes, read into the 8-bit picture,
// written back and compared with the source pixel for pixel by ImageMagick
// itself (skipped when ImageMagick is not installed).
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "input/bmp_fixture.h"

namespace {

using bmp_test::BitmapTest;

bool HaveImageMagick() {
  return std::system("command -v convert >/dev/null 2>&1 && command -v compare >/dev/null 2>&1 "
                     "&& command -v identify >/dev/null 2>&1") == 0;
}

class ImageMagickBmpTest : public BitmapTest {
 protected:
  void SetUp() override {
    BitmapTest::SetUp();
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  }
  // Runs a shell command in the test folder; its output (both streams).
  std::string Run(const std::string& command, int* status = nullptr) {
    const std::string out = Path("cmd.out");
    const int rc = std::system(("cd '" + dir_ + "' && " + command + " >'" + out + "' 2>&1").c_str());
    if (status != nullptr) *status = rc;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(ImageMagickBmpTest, ReadWriteAndCompareEveryKind) {
  // A 9 x 5 picture of three colours of the standard palette, and a
  // 16 x 16 gradient of 200 colours with one white pixel.
  int status = 0;
  Run("convert -size 9x5 xc:white +antialias -fill 'rgb(255,0,0)' -draw 'rectangle 1,1 3,2' "
      "-fill 'rgb(0,51,102)' -draw 'point 7,3' -fill black -draw 'point 0,4' src.png",
      &status);
  ASSERT_EQ(status, 0);
  Run("convert -size 16x16 gradient:red-blue -colors 200 -fill white -draw 'point 0,0' "
      "grad.png", &status);
  ASSERT_EQ(status, 0);
  const struct {
    const char* name;
    const char* source;
    const char* options;  // ImageMagick's output options and format
    int bits;             // bits per pixel expected in the file
    const char* fuzz;     // 5-bit channels read back as c << 3
  } cases[] = {
      {"2 colours", "src.png", "-monochrome BMP3:", 1, "0"},
      {"16 colours", "src.png", "-type palette BMP3:", 4, "0"},
      {"256 colours", "grad.png", "-type palette BMP3:", 8, "0"},
      {"core header", "src.png", "-type palette BMP2:", 0, "0"},
      {"24 bits", "src.png", "-type truecolor BMP3:", 24, "0"},
      {"RGB555", "src.png", "-type truecolor -define bmp:subtype=RGB555 BMP:", 16, "3%"},
      {"RGB565", "src.png", "-type truecolor -define bmp:subtype=RGB565 BMP:", 16, "3%"},
      {"ARGB8888", "src.png", "-alpha set -type truecoloralpha BMP:", 32, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sq5::ResetBitmapModule();
    Run(std::string("convert ") + c.source + " -compress none " + c.options + "in.bmp", &status);
    ASSERT_EQ(status, 0);
    const std::vector<uint8_t> file = bmp_test::ReadFile(Path("in.bmp"));
    ASSERT_GT(file.size(), 30u);
    if (c.bits != 0) EXPECT_EQ(file[28], c.bits);
    else EXPECT_EQ(file[14], 12);  // the core header
    state().pixelsPerMetreX = state().pixelsPerMetreY = 2835;
    ASSERT_EQ(bmp().ReadBmpFile(Path("in.bmp")), 0) << bmp().error;
    ASSERT_EQ(bmp().WriteBmpFile(Path("out.bmp")), 0);
    EXPECT_EQ(Run("identify -format '%w %h %z' out.bmp"),
              std::to_string(state().widthPx) + " " + std::to_string(state().heightPx) + " 8");
    EXPECT_EQ(Run(std::string("compare -metric AE -fuzz ") + c.fuzz +
                  " in.bmp out.bmp null:"),
              "0");
  }
  // Run-length encoded files are refused.
  sq5::ResetBitmapModule();
  Run("convert src.png -type palette -compress RLE BMP3:rle.bmp", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(bmp().ReadBmpFile(Path("rle.bmp")), 1);
  EXPECT_EQ(bmp().error, sq5::kBmpBadData);
}

TEST_F(ImageMagickBmpTest, RotationBy90MatchesImageMagick) {
  int status = 0;
  Run("convert -size 8x6 xc:white +antialias -fill black -draw 'rectangle 0,0 2,1' "
      "-fill 'rgb(255,0,0)' -draw 'point 7,5' -type palette -compress none BMP3:src.bmp", &status);
  ASSERT_EQ(status, 0);
  state().pixelsPerMetreX = state().pixelsPerMetreY = 1000;
  ASSERT_EQ(bmp().ReadBmpFile(Path("src.bmp")), 0);
  // Counter-clockwise with square pixels. The new size is the difference of
  // the turned corners (5 x 7 for 8 x 6): ImageMagick's -90 without its
  // last column and row.
  state().rotationAngle = 90;
  ASSERT_EQ(bmp().RotateBitmap(), 1);
  ASSERT_EQ(bmp().WriteBmpFile(Path("rot.bmp")), 0);
  Run("convert src.bmp -rotate -90 -crop 5x7+0+0 +repage rotref.bmp", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Run("identify -format '%w %h' rot.bmp"), "5 7");
  EXPECT_EQ(Run("compare -metric AE rot.bmp rotref.bmp null:"), "0");
}

}  // namespace
