/*
 * Keeps the background picture in memory as 8-bit palette indices, top row first, and moves it to
 * and from BMP files. A read checks the headers against the file's size, prepares a palette, turns
 * each pixel into an index and notes the box of non-white pixels, which cropping then uses. Size,
 * resolution, centre and options live in g_BitmapUnderlay, not in the picture object, so the two
 * must change together. The resolution must be set before a read, because the reader takes it from
 * there and not from the file. The undo copy goes through the same reader and writer. Failing
 * reads, writes and checks leave their reason in `error`.
 */
#include "input/bitmap_controller.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/settings.h"
#include "kernel/rounding.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/state_reset.h"

BitmapEditState g_BitmapEditState;

namespace sq5 {

BitmapUnderlayState g_BitmapUnderlay;
CCntrlBmp g_BackgroundBitmap;

namespace {
// The picture object cannot be assigned; Reset() empties it.
const StateReset kBitmapReset("input/bitmap", kStateOrderInput, [] {
  g_BackgroundBitmap.Reset();
  // Reset() deliberately carries the centre over, so the state is assigned once more here to clear
  // that as well.
  g_BitmapUnderlay = BitmapUnderlayState{};
  g_BitmapEditState = BitmapEditState{};
});
}  // namespace

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kCoreHeaderSize = 12;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kPixelDataOffset = 1078;  // 14 + 40 + 256 x 4

// The colour-change table: colour (red, green, blue); the replacement is
// (channel + 255) / 2 for each channel.
constexpr uint8_t kChangeColours[11][3] = {
    {0, 0, 0},       {0, 0, 255},     {0, 255, 255}, {128, 128, 128},
    {192, 192, 192}, {250, 100, 120}, {255, 0, 0},   {255, 0, 128},
    {255, 255, 0},   {192, 192, 0},   {0, 255, 0}};

// Rounds up to a multiple of 4, as BMP rows need: 5 becomes 8, 8 stays 8. The 64-bit form serves
// row sizes computed from a file's own width.
int64_t RoundUp4Wide(int64_t n) { return (n + 3) / 4 * 4; }
int RoundUp4(int n) { return static_cast<int>(RoundUp4Wide(n)); }

uint32_t Le32(const uint8_t* p) {
  // The top byte is widened before its shift; as an int, a value of 0x80 or more would run into
  // the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The buffer must already reach past at + 3; nothing is appended here.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The fourth byte of a colour takes no part in the comparison.
bool SameColour(const BmpColour& a, const BmpColour& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A channel mask: its lowest set bit and the run of set bits from there.
struct MaskShape {
  int shift = 0;
  int width = 0;
};
MaskShape ShapeOf(uint32_t mask) {
  MaskShape s;
  // Without this return the search for the lowest set bit would never find one. For a mask of
  // 0x03E0 the loops below give shift 5 and width 5.
  if (mask == 0) return s;
  while (((mask >> s.shift) & 1u) == 0) ++s.shift;
  while (s.shift + s.width < 32 && ((mask >> (s.shift + s.width)) & 1u) != 0) ++s.width;
  return s;
}
uint8_t Channel(uint32_t pixel, uint32_t mask, MaskShape s) {
  const uint32_t v = (pixel & mask) >> s.shift;
  // Narrow channels are moved to the top of the byte and the low bits stay 0: a 5-bit 31 becomes
  // 248, not 255. Wider ones lose their low bits, so a 10-bit 1023 becomes 255.
  if (s.width <= 8) return static_cast<uint8_t>(v << (8 - s.width));
  return static_cast<uint8_t>(v >> (s.width - 8));
}

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* data) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    data->resize(static_cast<size_t>(size));
    // An empty file counts as read; ParseLayout then refuses it for its size.
    ok = size == 0 || std::fread(data->data(), 1, data->size(), f) == data->size();
  }
  std::fclose(f);
  return ok;
}

// What the headers of a BMP file say, checked against the file's size.
struct BmpLayout {
  // True for the 12-byte header, which has 16-bit sizes, 3-byte palette entries and no resolution
  // or compression fields.
  bool core = false;
  uint32_t headerSize = 0;
  BmpInfoHeader info;
  uint32_t dataOffset = 0;
  // The length of a row in the file including its padding, unlike rowStride, which belongs to the
  // 8-bit picture in memory.
  int64_t sourceRowBytes = 0;
  uint32_t paletteEntries = 0;  // entries stored in the file (palette depths)
  size_t paletteOffset = 0;
};

// 0 valid; else the error code (8). `headersOnly` stops after the headers.
int ParseLayout(const std::vector<uint8_t>& file, bool headersOnly, BmpLayout* out) {
  const size_t size = file.size();
  // 18 bytes are the least that hold the file header and the header size field read just below. It
  // also keeps the later subtraction of 14 from wrapping.
  if (size < kFileHeaderSize + 4 || file[0] != 'B' || file[1] != 'M') return kBmpBadData;
  BmpLayout l;
  l.dataOffset = Le32(&file[10]);
  l.headerSize = Le32(&file[14]);
  const uint8_t* h = &file[14];
  if (l.headerSize == kCoreHeaderSize) {
    if (size < kFileHeaderSize + kCoreHeaderSize) return kBmpBadData;
    l.core = true;
    l.info.width = Le16(h + 4);
    l.info.height = Le16(h + 6);
    l.info.planes = Le16(h + 8);
    l.info.bitCount = Le16(h + 10);
  } else {
    // The info header and its later, longer versions.
    if (l.headerSize < kInfoHeaderSize || l.headerSize > size - kFileHeaderSize)
      return kBmpBadData;
    // The header is now known to be at least 40 bytes and to lie inside the file, so the reads up
    // to h + 39 stay in bounds.
    l.info.size = l.headerSize;
    l.info.width = static_cast<int32_t>(Le32(h + 4));
    l.info.height = static_cast<int32_t>(Le32(h + 8));
    l.info.planes = Le16(h + 12);
    l.info.bitCount = Le16(h + 14);
    l.info.compression = Le32(h + 16);
    l.info.imageSize = Le32(h + 20);
    l.info.xPelsPerMeter = static_cast<int32_t>(Le32(h + 24));
    l.info.yPelsPerMeter = static_cast<int32_t>(Le32(h + 28));
    l.info.clrUsed = Le32(h + 32);
    l.info.clrImportant = Le32(h + 36);
  }
  // Rows stored top row first (negative height) are not supported.
  // Sizes beyond 2^30 pixels would overflow the row arithmetic.
  if (l.info.width <= 0 || l.info.height <= 0 || l.info.width > (1 << 30) ||
      l.info.height > (1 << 30))
    return kBmpBadData;
  // ReadHeaderInfo passes just the start of a file, so the palette and pixel checks below could
  // not succeed for it.
  if (headersOnly) {
    *out = l;
    return kBmpOk;
  }
  const int bits = l.info.bitCount;
  const bool masked = bits == 16 || bits == 32;
  // Only uncompressed data, and bit-field masks for the masked depths.
  if (l.info.compression != 0 && !(l.info.compression == kBitFields && masked))
    return kBmpBadData;
  size_t afterHeader = kFileHeaderSize + l.headerSize;
  if (l.info.compression == kBitFields && l.headerSize == kInfoHeaderSize) afterHeader += 12;
  // ReadBmpData takes the three masks from bytes 54 to 65, so the file must have at least 66 bytes
  // whatever the header's length.
  if (l.info.compression == kBitFields && size < kFileHeaderSize + kInfoHeaderSize + 12)
    return kBmpBadData;
  if (bits < 16) {
    if (bits > 8) return kBmpBadData;
    // Depths such as 2 or 5 get through here; ReadBmpData refuses them later.
    const uint32_t full = 1u << bits;
    // A count of 0, or one above what the depth can address, means a full palette: at 8 bits, 16
    // stays 16, while 0 and 300 both give 256.
    l.paletteEntries = l.info.clrUsed > 0 && l.info.clrUsed < full ? l.info.clrUsed : full;
    l.paletteOffset = afterHeader;
    const size_t entry = l.core ? 3 : 4;
    if (l.paletteOffset + l.paletteEntries * entry > size) return kBmpBadData;
  }
  if (bits > 32) return kBmpBadData;
  // Bits are rounded up to bytes and then to 4: a 24-bit row of 5 pixels is 120 bits, 15 bytes, 16
  // with padding.
  l.sourceRowBytes = RoundUp4Wide((static_cast<int64_t>(bits) * l.info.width + 7) / 8);
  // With both sides at most 2^30 and at most 32 bits a pixel, the product stays within 2^62 and
  // fits 64 bits.
  const int64_t data = l.sourceRowBytes * l.info.height;
  // The offset is compared with the size first, so the subtraction after it cannot wrap below
  // zero.
  if (l.dataOffset < kFileHeaderSize || l.dataOffset > size ||
      data > static_cast<int64_t>(size - l.dataOffset))
    return kBmpBadData;
  *out = l;
  return kBmpOk;
}

}  // namespace

// Puts the state back to its defaults but keeps the centre, so a picture read next appears where
// the last one was. ResetBitmapModule clears the centre too.
void ResetBitmapState() {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  const int cx = s.centreX, cy = s.centreY;
  s = BitmapUnderlayState{};
  s.centreX = cx;
  s.centreY = cy;
  g_BitmapEdited = 0;  // the frame's copy of the edited flag
}

std::string BitmapUndoPath() {
  std::string folder = g_WorkFolder;
  if (folder.empty()) return std::string();  // no work folder, no undo copy
  if (folder.back() != '/') folder += '/';
  return folder + "BmpUndo.bmp";
}

void DeleteUndoFile() {
  const std::string path = BitmapUndoPath();
  if (!path.empty() && IsRegularFile(path)) RemoveFile(path);
}

void ResetBitmapModule() {
  g_BackgroundBitmap.Reset();
  // Needed after Reset(), which leaves the centre in place.
  g_BitmapUnderlay = BitmapUnderlayState{};
  g_BitmapEdited = 0;
}

void CCntrlBmp::FreeBuffers() {
  pixels.clear();
  // clear() alone would keep the capacity; a large picture's memory should be given back.
  pixels.shrink_to_fit();
  palette.clear();
  palette.shrink_to_fit();
  paletteCount = 0;
  rowStride = 0;
}

// Empties the picture, its state and the undo file together, so no undo copy outlives its picture.
// `error` is left as it was.
void CCntrlBmp::Reset() {
  FreeBuffers();
  info = BmpInfoHeader{};
  maskRed = maskGreen = maskBlue = 0;
  widthRed = widthGreen = widthBlue = 0;
  // A maximum below the minimum marks an empty box, which CropMargins takes as no non-white pixel.
  boxMaxX = boxMaxY = -1;
  boxMinX = boxMinY = 0;
  positionRecord = {};
  ResetBitmapState();
  DeleteUndoFile();
}

// Returns the exact colour if present, adds it while there is room, and otherwise settles for the
// nearest. The palette vector must already have 256 entries, as new colours are written by index
// and not appended.
uint8_t CCntrlBmp::FindOrAddColour(int red, int green, int blue) {
  for (int i = 0; i < paletteCount; ++i) {
    const BmpColour& c = palette[i];
    if (c.red == red && c.green == green && c.blue == blue) return static_cast<uint8_t>(i);
  }
  if (paletteCount < 256) {
    // Colours are stored blue, green, red, the order of a BMP palette, while the parameters come
    // red first.
    palette[paletteCount] = {static_cast<uint8_t>(blue), static_cast<uint8_t>(green),
                             static_cast<uint8_t>(red), 0};
    return static_cast<uint8_t>(paletteCount++);
  }
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < paletteCount; ++i) {
    const long dr = palette[i].red - red, dg = palette[i].green - green,
               db = palette[i].blue - blue;
    const long d = dr * dr + dg * dg + db * db;
    // Strictly less, so among equally near colours the lowest index wins.
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

// White takes index 0, then follow 216 colours of a 6 x 6 x 6 cube and 32 greys: 249 entries, with
// 7 left free. White and black occur more than once, which does no harm because searches stop at
// the first match.
void CCntrlBmp::BuildStandardPalette() {
  paletteCount = 0;
  FindOrAddColour(255, 255, 255);
  static constexpr int kLevels[6] = {0, 51, 102, 153, 204, 255};
  for (int r : kLevels)
    for (int g : kLevels)
      for (int b : kLevels) palette[paletteCount++] = {static_cast<uint8_t>(b),
                                                       static_cast<uint8_t>(g),
                                                       static_cast<uint8_t>(r), 0};
  for (int grey = 0; grey < 256; grey += 8)
    palette[paletteCount++] = {static_cast<uint8_t>(grey), static_cast<uint8_t>(grey),
                               static_cast<uint8_t>(grey), 0};
}

void CCntrlBmp::EnsureWhiteEntry() {
  const BmpColour white{255, 255, 255, 0};
  for (int i = 0; i < paletteCount; ++i)
    if (SameColour(palette[i], white)) return;
  if (paletteCount < 256) {
    palette[paletteCount++] = white;
    return;
  }
  // Reached only with 256 entries and no white among them: the entry nearest to white is
  // overwritten, and the pixels that use it turn white.
  palette[FindOrAddColour(255, 255, 255)] = white;
}

void CCntrlBmp::BuildColourChangeTable() {
  for (int i = 0; i < 11; ++i) {
    const uint8_t* c = kChangeColours[i];
    colourChange[i].colour = {c[2], c[1], c[0], 0};
    // Each channel moves halfway to 255: 250, 100, 120 becomes 252, 177, 187. This may add palette
    // entries. After the standard palette the first seven replacements fill its free places, and
    // the last four take the nearest colour.
    colourChange[i].replacement =
        FindOrAddColour((c[0] + 255) / 2, (c[1] + 255) / 2, (c[2] + 255) / 2);
  }
}

// The stored index of a pixel of colour `colour` whose own index is `index`
// (-1: none yet): the replacement when colour change is on and the colour is
// in the table.
int CCntrlBmp::ReplaceIndex(int index, const BmpColour& colour) const {
  if (g_BitmapUnderlay.autoColourChange == 1) {
    // Only exact matches count: black is replaced, but 1, 0, 0 is not.
    for (const ColourChangeEntry& e : colourChange)
      if (SameColour(e.colour, colour)) return e.replacement;
  }
  return index;
}

void CCntrlBmp::NoteNonWhite(const BmpColour& c, int column, int row) {
  const BitmapUnderlayState& s = g_BitmapUnderlay;
  // A pixel is white only when all three channels reach their limits. With limits of 250, the
  // colour 255, 255, 249 still widens the box.
  if (c.red >= s.whiteRed && c.green >= s.whiteGreen && c.blue >= s.whiteBlue) return;
  if (column > boxMaxX) boxMaxX = column;
  if (column < boxMinX) boxMinX = column;
  if (row > boxMaxY) boxMaxY = row;
  if (row < boxMinY) boxMinY = row;
}

// Returns 0 on success, 1 for an unusable file and -1 for lack of memory. The old picture is freed
// first, so it is gone even when the read fails.
int CCntrlBmp::ReadBmpFile(const std::string& path) {
  error = kBmpOk;
  FreeBuffers();
  std::vector<uint8_t> file;
  try {
    if (!ReadWholeFile(path, &file)) {
      error = kBmpOpenFailed;
      return 1;
    }
  } catch (const std::bad_alloc&) {
    error = kBmpNoMemory;
    return -1;
  }
  return ReadBmpData(file);
}

int CCntrlBmp::ReadBmpData(const std::vector<uint8_t>& file) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  error = kBmpOk;
  FreeBuffers();
  try {
    // All 256 places exist whatever the file stores, so a pixel index beyond its palette still
    // lands on a default entry and not outside the vector.
    palette.assign(256, BmpColour{});
  } catch (const std::bad_alloc&) {
    error = kBmpNoMemory;
    return -1;
  }
  BmpLayout l;
  if (const int code = ParseLayout(file, false, &l); code != kBmpOk) {
    error = code;
    return 1;
  }
  info = l.info;
  // From here `info` describes the picture as it will be kept, with a plain 40-byte header, not
  // the file's own header.
  info.size = kInfoHeaderSize;
  info.planes = 1;
  info.clrUsed = info.clrImportant = 0;
  info.imageSize = 0;
  info.xPelsPerMeter = s.pixelsPerMetreX;
  info.yPelsPerMeter = s.pixelsPerMetreY;
  const int width = info.width, height = info.height;
  s.widthPx = width;
  s.heightPx = height;
  const int bits = info.bitCount;
  MaskShape shapeRed, shapeGreen, shapeBlue;
  if (bits == 16 || bits == 32) {
    if (bits == 16) {
      // Default layouts when the file brings no masks: 5 bits a channel at 16 bits, 8 bits a
      // channel at 32.
      maskRed = 0x7C00, maskGreen = 0x03E0, maskBlue = 0x001F;
    } else {
      maskRed = 0xFF0000, maskGreen = 0x00FF00, maskBlue = 0x0000FF;
    }
    if (!l.core && info.compression == kBitFields) {
      const uint8_t* m = &file[kFileHeaderSize + kInfoHeaderSize];
      maskRed = Le32(m), maskGreen = Le32(m + 4), maskBlue = Le32(m + 8);
      // An empty mask would leave a channel without any bits, so such a file is refused.
      if (maskRed == 0 || maskGreen == 0 || maskBlue == 0) {
        error = kBmpBadData;
        return 1;
      }
    }
    shapeRed = ShapeOf(maskRed), shapeGreen = ShapeOf(maskGreen), shapeBlue = ShapeOf(maskBlue);
    widthRed = shapeRed.width, widthGreen = shapeGreen.width, widthBlue = shapeBlue.width;
  }
  if (bits == 16 || bits == 24 || bits == 32) {
    // These depths have no palette to take over, so their colours are mapped onto a fixed one.
    BuildStandardPalette();
  } else if (bits == 1 || bits == 4 || bits == 8) {
    const size_t entry = l.core ? 3 : 4;
    for (uint32_t i = 0; i < l.paletteEntries; ++i) {
      const uint8_t* p = &file[l.paletteOffset + i * entry];
      palette[i] = {p[0], p[1], p[2], 0};
    }
    paletteCount = static_cast<int>(l.paletteEntries);
    // Must come before the colour-change table, which could otherwise take the last free places.
    EnsureWhiteEntry();
  } else {
    error = kBmpBadData;
    return 1;
  }
  // The palette must be ready by now, as the table stores indices into it. It is built even when
  // colour change is off, so its entries are added either way.
  BuildColourChangeTable();

  // Rows are padded to 4 bytes: a width of 10 gives a stride of 12. The width limit in ParseLayout
  // keeps this within int.
  rowStride = RoundUp4(width);
  try {
    pixels.assign(static_cast<size_t>(rowStride) * height, 0);
  } catch (const std::bad_alloc&) {
    error = kBmpNoMemory;
    return -1;
  }
  // The box starts inside out, so the first non-white pixel sets all four sides.
  boxMaxX = boxMaxY = -1;
  boxMinX = width;
  boxMinY = height;
  for (int fileRow = 0; fileRow < height; ++fileRow) {
    // The file stores the bottom row first, memory the top row: with 3 rows, file row 0 goes to
    // row 2.
    const int row = height - 1 - fileRow;
    const uint8_t* src = &file[l.dataOffset + static_cast<size_t>(fileRow) * l.sourceRowBytes];
    uint8_t* dst = &pixels[static_cast<size_t>(row) * rowStride];
    if (bits <= 8) {
      for (int x = 0; x < width; ++x) {
        int index;
        // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1. At 4 bits, an even x
        // is the upper half of its byte.
        if (bits == 1) index = (src[x >> 3] >> (7 - (x & 7))) & 1;
        else if (bits == 4) index = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4);
        else index = src[x];
        const BmpColour c = palette[index];
        dst[x] = static_cast<uint8_t>(ReplaceIndex(index, c));
        // Judged by the file's own colour, not the replacement, so colour change does not move the
        // crop box.
        NoteNonWhite(c, x, row);
      }
      continue;
    }
    BmpColour previous;
    // Remembers the last colour and its index, so a run of equal pixels costs one palette search
    // and not one for each pixel.
    int previousIndex = -1;
    for (int x = 0; x < width; ++x) {
      BmpColour c;
      if (bits == 24) {
        c = {src[3 * x], src[3 * x + 1], src[3 * x + 2], 0};
      } else {
        const uint32_t v = bits == 16 ? Le16(src + 2 * x) : Le32(src + 4 * x);
        c = {Channel(v, maskBlue, shapeBlue), Channel(v, maskGreen, shapeGreen),
             Channel(v, maskRed, shapeRed), 0};
      }
      if (previousIndex < 0 || !SameColour(c, previous)) {
        // The change table is asked first, so a colour about to be replaced does not use up a
        // palette entry of its own.
        previousIndex = ReplaceIndex(-1, c);
        if (previousIndex < 0) previousIndex = FindOrAddColour(c.red, c.green, c.blue);
        previous = c;
      }
      dst[x] = static_cast<uint8_t>(previousIndex);
      NoteNonWhite(c, x, row);
    }
  }
  // Any crop failure ends the read with 1, lack of memory included; `error` tells the cases apart.
  // `loaded` is set only after this point.
  if (s.autoCrop == 1 && CropMargins() != 0) return 1;
  s.loaded = 1;
  s.hidden = 0;
  // Runs after cropping because it uses the pixel width and height that cropping changes.
  ComputeSizeFromResolution(s.pixelsPerMetreX, s.pixelsPerMetreY);
  info.bitCount = 8;
  info.compression = 0;
  return 0;
}

// Cuts the picture down to the box of non-white pixels. Returns 0 done, 1 no picture, 2 all white
// and -1 no memory; in the failing cases the picture stays as it was.
int CCntrlBmp::CropMargins() {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  if (!HasPicture()) {
    error = kBmpNoPicture;
    return 1;
  }
  if (boxMaxX < boxMinX || boxMaxY < boxMinY) {
    error = kBmpAllWhite;
    return 2;
  }
  // Both ends of the box belong to it: columns 10 to 19 give a width of 10.
  const int width = boxMaxX - boxMinX + 1, height = boxMaxY - boxMinY + 1;
  const int stride = RoundUp4(width);
  std::vector<uint8_t> cropped;
  try {
    cropped.assign(static_cast<size_t>(stride) * height, 0);
  } catch (const std::bad_alloc&) {
    error = kBmpNoMemory;
    return -1;
  }
  for (int row = 0; row < height; ++row)
    std::memcpy(&cropped[static_cast<size_t>(row) * stride],
                &pixels[static_cast<size_t>(boxMinY + row) * rowStride + boxMinX], width);
  pixels = std::move(cropped);
  // Changed only after the copy, which still needs the old stride to find its source rows.
  rowStride = stride;
  info.width = s.widthPx = width;
  info.height = s.heightPx = height;
  // The box now spans the cropped picture.
  boxMinX = boxMinY = 0;
  boxMaxX = width - 1;
  boxMaxY = height - 1;
  return 0;
}

int CCntrlBmp::WriteBmpFile(const std::string& path) {
  const BitmapUnderlayState& s = g_BitmapUnderlay;
  if (!HasPicture()) {
    error = kBmpNoPicture;
    return 1;
  }
  // The header is filled from the shared state, so sizes and resolutions changed by the dialogs
  // reach the file.
  info.width = s.widthPx;
  info.height = s.heightPx;
  info.bitCount = 8;
  info.xPelsPerMeter = s.pixelsPerMetreX;
  info.yPelsPerMeter = s.pixelsPerMetreY;
  const size_t rowBytes = static_cast<size_t>(RoundUp4(s.widthPx));
  const size_t dataSize = rowBytes * s.heightPx;
  std::vector<uint8_t> out;
  try {
    // The zero fill also covers the row padding and the unused palette places: the file has room
    // for 256 entries however many are in use.
    out.assign(kPixelDataOffset + dataSize, 0);
  } catch (const std::bad_alloc&) {
    error = kBmpNoMemory;
    return -1;
  }
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<uint32_t>(kPixelDataOffset + dataSize));
  Put32(out, 10, kPixelDataOffset);
  Put32(out, 14, kInfoHeaderSize);
  Put32(out, 18, static_cast<uint32_t>(info.width));
  Put32(out, 22, static_cast<uint32_t>(info.height));
  Put16(out, 26, 1);
  Put16(out, 28, 8);
  Put32(out, 30, 0);
  Put32(out, 34, info.imageSize);
  Put32(out, 38, static_cast<uint32_t>(info.xPelsPerMeter));
  Put32(out, 42, static_cast<uint32_t>(info.yPelsPerMeter));
  for (int i = 0; i < paletteCount; ++i) {
    const BmpColour& c = palette[i];
    const size_t at = 54 + 4 * static_cast<size_t>(i);
    out[at] = c.blue, out[at + 1] = c.green, out[at + 2] = c.red, out[at + 3] = 0;
  }
  // The shorter of the two row lengths, so the copy neither reads past a row in memory nor writes
  // past one in the file.
  const size_t copy = std::min(rowBytes, static_cast<size_t>(rowStride));
  for (int row = 0; row < s.heightPx; ++row)
    std::memcpy(&out[kPixelDataOffset + static_cast<size_t>(s.heightPx - 1 - row) * rowBytes],
                &pixels[static_cast<size_t>(row) * rowStride], copy);
  // Beside the file, flushed and renamed over it: a failed write leaves the
  // bitmap there was, a read-only one is not replaced.
  if (sq5::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(out.data()), out.size())) != 0) {
    error = kBmpOpenFailed;
    return 1;
  }
  return 0;
}

// Returns 0 when the file gives size and resolution, 1 when it gives only the size, and -1 when it
// cannot be used. With 1 the earlier resolution stays, so the caller has to supply one.
int CCntrlBmp::ReadHeaderInfo(const std::string& path) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  std::vector<uint8_t> head(kFileHeaderSize + kInfoHeaderSize, 0);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    error = kBmpOpenFailed;
    return -1;
  }
  // Shrunk to what was really read, so ParseLayout's size checks see a short file as short.
  head.resize(std::fread(head.data(), 1, head.size(), f));
  std::fclose(f);
  BmpLayout l;
  if (ParseLayout(head, true, &l) != kBmpOk) {
    error = kBmpBadData;
    return -1;
  }
  s.widthPx = l.info.width;
  s.heightPx = l.info.height;
  // The short header has no resolution fields, and a value of 0 or less is treated as not given.
  if (l.core || l.info.xPelsPerMeter <= 0 || l.info.yPelsPerMeter <= 0) return 1;
  s.pixelsPerMetreX = l.info.xPelsPerMeter;
  s.pixelsPerMetreY = l.info.yPelsPerMeter;
  ComputeSizeFromResolution(s.pixelsPerMetreX, s.pixelsPerMetreY);
  return 0;
}

// Returns 1 when the file can be used, else 0 with the reason in `error`. Mode 0 asks about
// reading; any other mode asks about writing.
int CCntrlBmp::CheckFile(const std::string& path, int mode) {
  const bool exists = PathExists(path);
  if (mode == 0) {
    if (!exists) {
      error = kBmpMissing;
      return 0;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // Opening for reading can also succeed on a folder, so the file type is checked as well.
    if (f == nullptr || !IsRegularFile(path)) {
      if (f != nullptr) std::fclose(f);
      error = kBmpNoAccess;
      return 0;
    }
    std::fclose(f);
    return 1;
  }
  // A new file is fine for writing; its folder is not tested here.
  if (!exists) return 1;
  if (!IsRegularFile(path)) {
    error = kBmpNoAccess;
    return 0;
  }
  // This mode needs write permission but neither creates nor empties the file, so the check leaves
  // the contents alone.
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (f == nullptr) {
    error = errno == EACCES || errno == EROFS ? kBmpReadOnly : kBmpNoAccess;
    return 0;
  }
  std::fclose(f);
  return 1;
}

// Mode 0 writes the undo copy, any other mode restores it. A BMP has no place for the centre, so
// it is kept beside the file in positionRecord.
int CCntrlBmp::SaveOrRestoreUndo(int mode) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  const std::string path = BitmapUndoPath();
  if (mode == 0) {
    const int result = WriteBmpFile(path);
    // Recorded only when the copy was written, so position and file belong together.
    if (result == 0) positionRecord = {s.centreX, s.centreY};
    return result;
  }
  if (CheckFile(path, 0) == 0) {
    // A missing undo file gets its own code, to tell it from a missing file the user chose.
    if (error == kBmpMissing) error = kBmpUndoMissing;
    s.undoAvailable = 0;
    return 1;
  }
  const int result = ReadBmpFile(path);
  if (result != 0) {
    // The failed read has already freed the picture, so everything else is cleared too; the code
    // is put back afterwards for the caller's report.
    const int code = error;
    Reset();
    error = code;
    return result;
  }
  // The copy serves once; the centre recorded with it is put back below.
  DeleteUndoFile();
  s.centreX = positionRecord.x;
  s.centreY = positionRecord.y;
  return 0;
}

int CCntrlBmp::ComputeSizeFromResolution(int ppmX, int ppmY) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  // A resolution of 0 means unknown: the sizes keep their old values and 0 is returned. Otherwise
  // 1000 pixels at 11811 per metre give about 84.67 mm.
  if (ppmX == 0 || ppmY == 0) return 0;
  s.sizeMmX = static_cast<double>(s.widthPx) / ppmX * 1000;
  s.sizeMmY = static_cast<double>(s.heightPx) / ppmY * 1000;
  return 1;
}

int CCntrlBmp::ComputeResolutionFromSize(double mmX, double mmY) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  // The reverse of ComputeSizeFromResolution, with the same refusal of 0: 300 pixels over 25.4 mm
  // give 11811.02, stored as 11811.
  if (mmX == 0 || mmY == 0) return 0;
  const double x = s.widthPx * 1000.0 / mmX, y = s.heightPx * 1000.0 / mmY;
  // A resolution that does not fit the header's field is refused as 0.
  s.pixelsPerMetreX = x < 2147483647.0 ? RoundHalfAway(x) : 0;
  s.pixelsPerMetreY = y < 2147483647.0 ? RoundHalfAway(y) : 0;
  return 1;
}

}  // namespace sq5
