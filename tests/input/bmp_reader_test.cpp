// The BMP reader and writer of the background bitmap: every supported
// depth into the 8-bit palette picture, colour change, the white box and
// cropping, refusals of damaged or unsupported files, the 8-bit writer.
#include <sys/stat.h>
#include <unistd.h>

#include "input/bmp_fixture.h"

namespace bmp_reader_test {
namespace {

using bmp_test::BitmapTest;
using bmp_test::BmpSpec;
using bmp_test::Rgb;
using bmp_test::Row24;
using bmp_test::SameRgb;

// Red and navy come back unchanged from direct-colour files too, so the tests can compare them
// exactly.
constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kRed{255, 0, 0}, kNavy{0, 51, 102};

TEST_F(BitmapTest, ReadsEveryDepthIntoPaletteIndexes) {
  // The size of expected also gives the picture size the reader must report.
  struct Case {
    const char* name;
    BmpSpec spec;
    std::vector<std::vector<Rgb>> expected;  // top row first
  };
  // The leftmost pixel is the highest bit: 01000000 gives indexes 0, 1, 0, that is white, black,
  // white. The five low bits lie beyond the width of 3.
  BmpSpec one{.width = 3, .height = 2, .bits = 1, .palette = {kWhite, kBlack},
              .rows = {{0b01000000}, {0b10100000}}};
  // The high half of a byte is the left pixel: 0x12 gives index 1 (red), then index 2 (navy), and
  // the next byte starts with index 0 (white).
  BmpSpec four{.width = 3, .height = 1, .bits = 4, .palette = {kWhite, kRed, kNavy},
               .rows = {{0x12, 0x00}}};
  BmpSpec eight{.width = 2, .height = 2, .bits = 8, .palette = {kWhite, kRed, kNavy},
                .rows = {{2, 1}, {0, 2}}};
  BmpSpec core = eight;  // a core header stores the whole palette
  core.headerSize = 12;
  // A core header has no field for the number of colours, so all 256 entries must be there for the
  // pixel data to start in the right place. The added ones are black and no pixel uses them.
  core.palette.resize(256, kBlack);
  BmpSpec rgb24{.width = 2, .height = 2, .bits = 24,
                .rows = {Row24({kRed, kNavy}), Row24({kWhite, kRed})}};
  // 5-5-5 by default: red 31 -> 248 (nearest entry (255, 0, 0)).
  BmpSpec rgb555{.width = 2, .height = 1, .bits = 16, .rows = {{0x00, 0x7C, 0xFF, 0x7F}}};
  // The same bits with 5-6-5 masks: 0x7C00 is red 15 (123) and green 32.
  BmpSpec rgb565{.width = 1, .height = 1, .bits = 16, .compression = 3,
                 .masks = {0xF800, 0x07E0, 0x001F}, .rows = {{0x00, 0xF8}}};
  // Read as little-endian words the pixels are 0xFF003366 and 0x80FF0000. The masks pick (0, 51,
  // 102) and (255, 0, 0); the top byte lies outside every mask, and its different values must not
  // change the colour.
  BmpSpec argb{.width = 2, .height = 1, .bits = 32, .compression = 3,
               .masks = {0x00FF0000, 0x0000FF00, 0x000000FF},
               .rows = {{0x66, 0x33, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x80}}};
  BmpSpec v5 = argb;  // a 124-byte header keeps its masks inside it
  // The masks stay at offset 40 of the header, but now count as part of it, and zeros fill the
  // rest up to 124 bytes.
  v5.headerSize = 124;
  const Case cases[] = {
      {"1 bit", one, {{kWhite, kBlack, kWhite}, {kBlack, kWhite, kBlack}}},
      {"4 bits", four, {{kRed, {0, 51, 102}, kWhite}}},
      {"8 bits", eight, {{kNavy, kRed}, {kWhite, kNavy}}},
      {"core header", core, {{kNavy, kRed}, {kWhite, kNavy}}},
      {"24 bits", rgb24, {{kRed, kNavy}, {kWhite, kRed}}},
      {"16 bits 555", rgb555, {{kRed, {248, 248, 248}}}},
      {"16 bits 565", rgb565, {{kRed}}},
      {"32 bits masks", argb, {{kNavy, kRed}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the picture of the previous case, so that loaded and the sizes checked below can only
    // come from this read.
    sq5::ResetBitmapModule();
    ASSERT_EQ(bmp().ReadBmpFile(Write("in.bmp", c.spec)), 0) << bmp().error;
    EXPECT_EQ(state().loaded, 1);
    EXPECT_EQ(state().hidden, 0);
    // The picture in memory has 8 bits per pixel whatever the depth of the file.
    EXPECT_EQ(bmp().info.bitCount, 8);
    ASSERT_EQ(state().heightPx, static_cast<int>(c.expected.size()));
    for (size_t r = 0; r < c.expected.size(); ++r) {
      ASSERT_EQ(state().widthPx, static_cast<int>(c.expected[r].size()));
      for (size_t x = 0; x < c.expected[r].size(); ++x) {
        const sq5::BmpColour got = At(static_cast<int>(x), static_cast<int>(r));
        EXPECT_TRUE(SameRgb(got, c.expected[r][x]))
            << "row " << r << " column " << x << ": " << int(got.red) << "," << int(got.green)
            << "," << int(got.blue);
      }
    }
  }
  // The 565 case: red 123 from 0x7C00 would be the reading of 555 masks.
  sq5::ResetBitmapModule();
  // The word 0x7C00 is pure red under 5-5-5 but mixes red and green under 5-6-5. The check is on
  // the mask widths: 0x07E0 has six bits set, where the default layout has five for green.
  BmpSpec odd = rgb565;
  odd.rows = {{0x00, 0x7C}};
  ASSERT_EQ(bmp().ReadBmpFile(Write("565.bmp", odd)), 0);
  EXPECT_EQ(bmp().widthRed, 5);
  EXPECT_EQ(bmp().widthGreen, 6);
  // A 124-byte header with its masks in the header reads as well.
  sq5::ResetBitmapModule();
  ASSERT_EQ(bmp().ReadBmpFile(Write("v5.bmp", v5)), 0) << bmp().error;
  EXPECT_TRUE(SameRgb(At(0, 0), kNavy));
  EXPECT_TRUE(SameRgb(At(1, 0), kRed));
}

TEST_F(BitmapTest, RefusesDamagedAndUnsupportedFilesWithCode8) {
  BmpSpec good{.width = 4, .height = 2, .bits = 8, .palette = {kWhite, kBlack},
               .rows = {{0, 1, 0, 1}, {1, 0, 1, 0}}};
  const std::vector<uint8_t> base = bmp_test::BuildBmp(good);
  // Works on a fresh copy of the sound 70-byte file, so each patched case differs from it in one
  // field only. The offsets used are 0 signature, 10 pixel offset, 14 header size, 18 width and 28
  // bits per pixel.
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> f = base;
    for (size_t i = 0; i < bytes.size(); ++i) f[at + i] = bytes[i];
    return f;
  };
  // Complete and consistent apart from its depth, so the refusal can only be due to the 2 bits.
  BmpSpec twoBit{.width = 4, .height = 1, .bits = 2,
                 .palette = {kWhite, kBlack, kRed, kNavy}, .rows = {{0x1B}}};
  // The pixel bytes are not really encoded; the compression field alone must be enough for the
  // refusal.
  BmpSpec rle = good;
  rle.compression = 1;
  BmpSpec negative = good;
  negative.negativeHeight = true;
  // The green mask is empty, so no bits could be taken for that channel.
  BmpSpec zeroMask{.width = 1, .height = 1, .bits = 32, .compression = 3,
                   .masks = {0xFF0000, 0, 0xFF}, .rows = {{1, 2, 3, 4}}};
  BmpSpec masks24{.width = 1, .height = 1, .bits = 24, .compression = 3,
                  .masks = {0xFF0000, 0xFF00, 0xFF}, .rows = {{1, 2, 3}}};
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"signature", patched(0, {'B', 'A'})},
      {"truncated pixel data", std::vector<uint8_t>(base.begin(), base.end() - 3)},
      {"pixel offset past the end", patched(10, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"header larger than the file", patched(14, {0x00, 0x00, 0x01, 0x00})},
      {"header size 20", patched(14, {20, 0, 0, 0})},
      {"width 0", patched(18, {0, 0, 0, 0})},
      {"huge width", patched(18, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"2 bits", bmp_test::BuildBmp(twoBit)},
      {"64 bits", patched(28, {64, 0})},
      {"run-length encoded", bmp_test::BuildBmp(rle)},
      {"top row first", bmp_test::BuildBmp(negative)},
      {"zero mask", bmp_test::BuildBmp(zeroMask)},
      {"masks on 24 bits", bmp_test::BuildBmp(masks24)},
      {"only the file header", std::vector<uint8_t>(base.begin(), base.begin() + 16)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sq5::ResetBitmapModule();
    bmp_test::WriteFile(Path("bad.bmp"), c.bytes);
    // Here 1 means failure, and the reason is in error. A refused file must also leave loaded at
    // 0.
    EXPECT_EQ(bmp().ReadBmpFile(Path("bad.bmp")), 1);
    EXPECT_EQ(bmp().error, sq5::kBmpBadData);
    EXPECT_EQ(state().loaded, 0);
  }
  // The last case left kBmpBadData in error, so the code checked next must have been set by this
  // call.
  EXPECT_EQ(bmp().ReadBmpFile(Path("missing.bmp")), 1);
  EXPECT_EQ(bmp().error, sq5::kBmpOpenFailed);
}

TEST_F(BitmapTest, PaletteGetsWhiteAndColourChangeAppendsReplacements) {
  // 256 entries without white: the entry nearest to white becomes white.
  BmpSpec full{.width = 2, .height = 1, .bits = 8, .rows = {{0, 200}}};
  // Entry i is (i, i / 2, 9), so the last one, (255, 127, 9), is nearest to white. With all 256
  // places taken white has to replace an entry; 254 and 200 show that the neighbours and the entry
  // in use stay as they were.
  for (int i = 0; i < 256; ++i)
    full.palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(i / 2), 9});
  ASSERT_EQ(bmp().ReadBmpFile(Write("full.bmp", full)), 0);
  EXPECT_TRUE(SameRgb(bmp().palette[255], kWhite));
  EXPECT_TRUE(SameRgb(bmp().palette[254], {254, 127, 9}));
  EXPECT_TRUE(SameRgb(bmp().palette[200], {200, 100, 9}));

  // A 1-bit file: black pixels take (127, 127, 127), appended after the two
  // entries, when colour change is on; the white test uses the own colour.
  BmpSpec one{.width = 2, .height = 1, .bits = 1, .palette = {kWhite, kBlack},
              .rows = {{0b01000000}}};
  sq5::ResetBitmapModule();
  // Set after the reset, which turns the option off again; the second read of one.bmp below relies
  // on that.
  state().autoColourChange = 1;
  ASSERT_EQ(bmp().ReadBmpFile(Write("one.bmp", one)), 0);
  // White keeps index 0. Black moves from index 1 to the appended index 2, and the box starts at
  // column 1 because only that pixel is not white.
  EXPECT_EQ(bmp().PixelAt(0, 0), 0);
  EXPECT_EQ(bmp().PixelAt(1, 0), 2);
  EXPECT_TRUE(SameRgb(bmp().palette[2], {127, 127, 127}));
  EXPECT_EQ(bmp().boxMinX, 1);
  sq5::ResetBitmapModule();
  ASSERT_EQ(bmp().ReadBmpFile(Write("one.bmp", one)), 0);
  // Without colour change the same file keeps its own index.
  EXPECT_EQ(bmp().PixelAt(1, 0), 1);

  // A direct-colour pixel in the change table takes its replacement.
  BmpSpec rgb{.width = 2, .height = 1, .bits = 24, .rows = {Row24({kRed, {1, 2, 3}})}};
  sq5::ResetBitmapModule();
  state().autoColourChange = 1;
  ASSERT_EQ(bmp().ReadBmpFile(Write("rgb.bmp", rgb)), 0);
  // Pure red is replaced by (255, 127, 127). The picture uses a full 256-entry palette although
  // the file brought none.
  EXPECT_TRUE(SameRgb(At(0, 0), {255, 127, 127}));
  EXPECT_EQ(bmp().paletteCount, 256);
}

TEST_F(BitmapTest, WhiteBoxAndCropping) {
  // Light enough to count as white with the thresholds a reset leaves, yet not pure white; the
  // same file therefore gives three different results below.
  const Rgb light{250, 250, 250};
  BmpSpec pale{.width = 3, .height = 2, .bits = 24,
               .rows = {Row24({light, light, light}), Row24({light, light, light})}};
  state().autoCrop = 1;
  // Cropping an entirely white picture would leave nothing, so the read fails with its own code.
  EXPECT_EQ(bmp().ReadBmpFile(Write("pale.bmp", pale)), 1);
  EXPECT_EQ(bmp().error, sq5::kBmpAllWhite);
  sq5::ResetBitmapModule();
  // Without cropping the same file is accepted, and a boxMaxX of -1 marks the empty box.
  ASSERT_EQ(bmp().ReadBmpFile(Path("pale.bmp")), 0);
  EXPECT_EQ(bmp().boxMaxX, -1);
  // With thresholds 255 every pixel that is not pure white counts.
  sq5::ResetBitmapModule();
  // Must follow the reset. Now 250 is below the threshold, the box covers all three columns and
  // cropping removes nothing.
  state().whiteRed = state().whiteGreen = state().whiteBlue = 255;
  state().autoCrop = 1;
  ASSERT_EQ(bmp().ReadBmpFile(Path("pale.bmp")), 0);
  EXPECT_EQ(state().widthPx, 3);

  // Cropping keeps rows 1..2 and columns 2..3 of a 5 x 4 picture.
  BmpSpec spot{.width = 5, .height = 4, .bits = 8, .palette = {kWhite, kRed, kNavy},
               .rows = {{0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 2, 0}, {0, 0, 0, 0, 0}}};
  sq5::ResetBitmapModule();
  state().autoCrop = 1;
  ASSERT_EQ(bmp().ReadBmpFile(Write("spot.bmp", spot)), 0);
  // Red at column 2, row 1 and navy at column 3, row 2 span the box. They land at (0, 0) and (1,
  // 1), and old column 2, row 2 becomes the white pixel at (0, 1). The stride is 2 bytes rounded
  // up to 4.
  EXPECT_EQ(state().widthPx, 2);
  EXPECT_EQ(state().heightPx, 2);
  EXPECT_EQ(bmp().rowStride, 4);
  EXPECT_TRUE(SameRgb(At(0, 0), kRed));
  EXPECT_TRUE(SameRgb(At(1, 1), kNavy));
  EXPECT_TRUE(SameRgb(At(0, 1), kWhite));
  // 0 is success, even with nothing left to cut; without a picture the same call gives 1.
  EXPECT_EQ(bmp().CropMargins(), 0);  // the box still covers it
  sq5::ResetBitmapModule();
  EXPECT_EQ(bmp().CropMargins(), 1);
  EXPECT_EQ(bmp().error, sq5::kBmpNoPicture);
}

TEST_F(BitmapTest, WriterLayoutAndRoundTrip) {
  BmpSpec three{.width = 3, .height = 2, .bits = 24,
                .rows = {Row24({kRed, kWhite, kNavy}), Row24({kNavy, kRed, kWhite})}};
  // The source file says 3780 both ways, so the 2000 found in the output shows that ReadBmpFile
  // leaves these values alone and the writer takes them from the state.
  state().pixelsPerMetreX = 3780;
  state().pixelsPerMetreY = 2000;
  ASSERT_EQ(bmp().ReadBmpFile(Write("three.bmp", three)), 0);
  ASSERT_EQ(bmp().WriteBmpFile(Path("out.bmp")), 0);
  const std::vector<uint8_t> f = bmp_test::ReadFile(Path("out.bmp"));
  // 14 bytes of file header, 40 of info header and 256 palette entries of 4 bytes make 1078. Two
  // rows of 3 pixels, padded to 4 bytes each, follow.
  ASSERT_EQ(f.size(), 1078u + 4 * 2);
  // Joins four bytes, lowest first, into one number.
  auto le32 = [&](size_t at) { return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | f[at + 3] << 24; };
  EXPECT_EQ(le32(2), 1078 + 8);
  EXPECT_EQ(le32(10), 1078);
  EXPECT_EQ(le32(14), 40);
  EXPECT_EQ(le32(18), 3);
  EXPECT_EQ(le32(22), 2);
  EXPECT_EQ(f[28], 8);
  // The image size field is written as 0, which the format allows for uncompressed data.
  EXPECT_EQ(le32(34), 0);
  EXPECT_EQ(le32(38), 3780);
  EXPECT_EQ(le32(42), 2000);
  // Bottom row first: the bottom row starts with navy.
  EXPECT_EQ(f[1078], bmp().PixelAt(0, 1));
  // One stride of 4 bytes further on is the top row.
  EXPECT_EQ(f[1078 + 4], bmp().PixelAt(0, 0));

  // A copy, because the reset drops the picture it is compared with.
  const std::vector<uint8_t> before = bmp().pixels;
  sq5::ResetBitmapModule();
  ASSERT_EQ(bmp().ReadBmpFile(Path("out.bmp")), 0);
  EXPECT_EQ(bmp().paletteCount, 256);
  // Compares indexes and not just colours, so the reader must neither reorder nor remap its own
  // writer's palette. The step of 4 is the stride; the padding byte of each row is left out.
  for (int r = 0; r < 2; ++r)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bmp().pixels[r * 4 + x], before[r * 4 + x]);

  // A failed create reports code 1 and leaves no file; no picture is code 12.
  EXPECT_EQ(bmp().WriteBmpFile(Path("no/such/folder.bmp")), 1);
  // The picture is still loaded here, so the code is about the file; after the reset the same call
  // fails for want of a picture.
  EXPECT_EQ(bmp().error, sq5::kBmpOpenFailed);
  sq5::ResetBitmapModule();
  EXPECT_EQ(bmp().WriteBmpFile(Path("none.bmp")), 1);
  EXPECT_EQ(bmp().error, sq5::kBmpNoPicture);
  EXPECT_FALSE(std::filesystem::exists(Path("none.bmp")));
}

TEST_F(BitmapTest, HeaderInfoCheckFileAndUndoCopy) {
  BmpSpec spec{.width = 10, .height = 4, .bits = 8, .palette = {kWhite}, .ppmX = 5000,
               .ppmY = 2000};
  // Results are 0 for a usable resolution, 1 for none and -1 when the file cannot be opened. The
  // size in mm is pixels * 1000 / pixels per metre: 10 * 1000 / 5000 = 2 and 4 * 1000 / 2000 = 2.
  EXPECT_EQ(bmp().ReadHeaderInfo(Write("info.bmp", spec)), 0);
  EXPECT_EQ(state().widthPx, 10);
  EXPECT_EQ(state().pixelsPerMetreY, 2000);
  EXPECT_DOUBLE_EQ(state().sizeMmX, 2.0);
  EXPECT_DOUBLE_EQ(state().sizeMmY, 2.0);
  spec.ppmX = 0;
  EXPECT_EQ(bmp().ReadHeaderInfo(Write("nores.bmp", spec)), 1);
  spec.headerSize = 12;
  // A core header has no resolution fields at all, which counts the same as a resolution of 0.
  EXPECT_EQ(bmp().ReadHeaderInfo(Write("core.bmp", spec)), 1);
  EXPECT_EQ(bmp().ReadHeaderInfo(Path("absent.bmp")), -1);
  EXPECT_EQ(bmp().error, sq5::kBmpOpenFailed);

  // Here 1 means the file can be used, the reverse of the read calls. With 0 the file must exist;
  // with 1 it is to be written, so an absent file is fine and a read-only one is not.
  EXPECT_EQ(bmp().CheckFile(Path("absent.bmp"), 0), 0);
  EXPECT_EQ(bmp().error, sq5::kBmpMissing);
  EXPECT_EQ(bmp().CheckFile(Path("absent.bmp"), 1), 1);
  EXPECT_EQ(bmp().CheckFile(Path("info.bmp"), 0), 1);
  chmod(Path("info.bmp").c_str(), 0444);
  // Permission bits do not stop root from writing, so the refusal can only be seen as another
  // user.
  if (geteuid() != 0) {
    EXPECT_EQ(bmp().CheckFile(Path("info.bmp"), 1), 0);
    EXPECT_EQ(bmp().error, sq5::kBmpReadOnly);
  }
  EXPECT_EQ(bmp().CheckFile(Path("info.bmp"), 0), 1);

  // The undo copy brings back the picture and its centre, then is gone.
  ASSERT_EQ(bmp().ReadBmpFile(Path("info.bmp")), 0);
  state().centreX = 70;
  // 0 saves the copy and 1 restores it. Centre and width are both changed in between, so each must
  // come back from the copy.
  ASSERT_EQ(bmp().SaveOrRestoreUndo(0), 0);
  EXPECT_TRUE(std::filesystem::exists(sq5::BitmapUndoPath()));
  state().centreX = 5;
  state().zoomFactorX = 2.0;
  ASSERT_EQ(bmp().ZoomBitmap(), 1);
  EXPECT_EQ(state().widthPx, 20);
  ASSERT_EQ(bmp().SaveOrRestoreUndo(1), 0);
  EXPECT_EQ(state().widthPx, 10);
  EXPECT_EQ(state().centreX, 70);
  EXPECT_FALSE(std::filesystem::exists(sq5::BitmapUndoPath()));
  // Deleted by hand: code 3 and undo no longer available.
  state().undoAvailable = 1;
  // The restore above has already removed the file, so setting the flag by hand gives the state in
  // which undo is offered but its file is gone.
  EXPECT_EQ(bmp().SaveOrRestoreUndo(1), 1);
  EXPECT_EQ(bmp().error, sq5::kBmpUndoMissing);
  EXPECT_EQ(state().undoAvailable, 0);
}

TEST_F(BitmapTest, SizeAndResolutionConversions) {
  // The conversions need only the pixel counts, so no file is loaded. Size is 800 * 1000 / 5000 =
  // 160 mm and 400 * 1000 / 10000 = 40 mm; a zero in either direction is refused with 0.
  state().widthPx = 800;
  state().heightPx = 400;
  EXPECT_EQ(bmp().ComputeSizeFromResolution(0, 100), 0);
  EXPECT_EQ(bmp().ComputeSizeFromResolution(5000, 10000), 1);
  EXPECT_DOUBLE_EQ(state().sizeMmX, 160.0);
  EXPECT_DOUBLE_EQ(state().sizeMmY, 40.0);
  EXPECT_EQ(bmp().ComputeResolutionFromSize(0, 1), 0);
  EXPECT_EQ(bmp().ComputeResolutionFromSize(80.0, 3.0), 1);
  // The way back: 800 pixels on 80 mm are 10000 per metre, and 400 on 3 mm are 133333.3, kept as a
  // whole number.
  EXPECT_EQ(state().pixelsPerMetreX, 10000);
  EXPECT_EQ(state().pixelsPerMetreY, 133333);
}

}  // namespace

}  // namespace bmp_reader_test
