// The background bitmap: one picture held as an 8-bit palette image,
// whatever the depth of the BMP file it came from, with its reader and
// writer, margin cropping, colour change, the single-step undo copy, zoom
// and rotation. The controller (g_BackgroundBitmap) and the shared record
// of the underlay (g_BitmapUnderlay: flags, sizes, display values and the
// dialogs' values) are used on the user-interface thread only. No Qt here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sq5 {

// Codes of the last failure (CCntrlBmp::error); ReportBitmapError shows
// their messages.
enum BitmapErrorCode {
  kBmpOk = 0,
  kBmpOpenFailed = 1,      // cannot be opened, created or written
  kBmpMissing = 2,         // the file to read does not exist
  kBmpUndoMissing = 3,     // the undo copy does not exist
  kBmpReadOnly = 4,        // the file to write is read-only
  kBmpNoAccess = 5,        // the file cannot be accessed
  kBmpNoMemory = 7,
  kBmpBadData = 8,         // not a BMP file this reader supports
  kBmpDrawFailed = 9,
  kBmpNoPicture = 12,
  kBmpAllWhite = 13,
};

// The 40-byte BMP info header, as the picture in memory is described.
struct BmpInfoHeader {
  uint32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t imageSize = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t clrUsed = 0;
  uint32_t clrImportant = 0;
};

struct BmpColour {
  uint8_t blue = 0, green = 0, red = 0, reserved = 0;
};

struct BitmapPoint {
  int x = 0, y = 0;
};

struct BitmapUnderlayState {
  std::string savePath;     // the file chosen in the save dialog
  std::string lastFolder;   // folder of the last file chosen; empty until then
  int loaded = 0;
  int modified = 0;         // zoomed, moved or rotated and not saved
  int undoAvailable = 0;
  int autoColourChange = 0;  // options of the next read
  int autoCrop = 0;
  int hidden = 1;
  int whiteRed = 240, whiteGreen = 240, whiteBlue = 240;
  int registrationKind = 0;  // 0 zoom, 1 move, 2 rotate
  int directEntry = 0;       // the last dialog ended with typed values
  int registrationStep = 0;
  int finishPending = 0;
  BitmapPoint pointA, pointB, pointC;
  double zoomFactorX = 1.0, zoomFactorY = 1.0;
  int moveOffsetX = 0, moveOffsetY = 0;
  double rotationAngle = 0;  // degrees, counter-clockwise positive
  int pixelsPerMetreX = 0, pixelsPerMetreY = 0;
  double sizeMmX = 0, sizeMmY = 0;
  int widthPx = 0, heightPx = 0;
  // Display values (view units unless named otherwise).
  double viewUnitsPerMetreX = 0, viewUnitsPerMetreY = 0;
  double lastDrawZoom = 0;
  double pixelViewSizeX = 1.0, pixelViewSizeY = 1.0;  // view units per pixel
  int destX = 0, destY = 0, destWidth = 0, destHeight = 0;
  int srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;  // pixels, rows from the top
  int centreX = 0, centreY = 0;  // data units
  // What the zoom, move and rotate dialogs show.
  int sameRatio = 1;
  double zoomPercentX = 100.0, zoomPercentY = 100.0;
  double moveMmX = 0, moveMmY = 0;
  double dialogAngle = 0;
};

extern BitmapUnderlayState g_BitmapUnderlay;

// Every field to its start value except the centre.
void ResetBitmapState();

// The path of the undo copy in the work folder.
std::string BitmapUndoPath();
void DeleteUndoFile();

class CCntrlBmp {
 public:
  CCntrlBmp() = default;
  virtual ~CCntrlBmp() = default;
  CCntrlBmp(const CCntrlBmp&) = delete;
  CCntrlBmp& operator=(const CCntrlBmp&) = delete;

  // 0 read; 1 refused (error set); -1 out of memory.
  int ReadBmpFile(const std::string& path);
  // The same over the bytes of a whole file.
  int ReadBmpData(const std::vector<uint8_t>& file);
  // 0 written; 1 failed (error 12 or 1; a partial file is removed); -1
  // out of memory.
  int WriteBmpFile(const std::string& path);
  // The headers only: 0 with size and resolution, 1 when the file states
  // no resolution, -1 when it cannot be opened or is not a BMP file.
  int ReadHeaderInfo(const std::string& path);
  // 1 when the file may be used (mode 0 read, 1 write), else 0 with error.
  int CheckFile(const std::string& path, int mode);
  // Mode 0 writes the undo copy, mode 1 brings the picture back from it.
  int SaveOrRestoreUndo(int mode);
  void Reset();
  int CropMargins();
  uint8_t FindOrAddColour(int red, int green, int blue);
  int ComputeSizeFromResolution(int ppmX, int ppmY);
  int ComputeResolutionFromSize(double mmX, double mmY);

  // Zoom and rotation.
  int CanZoomBitmap() const;
  int ZoomBitmap();
  void SetRotation(double degrees);
  BitmapPoint RotatePoint(int x, int y) const;
  void ComputeRotatedBounds(int* maxX, int* maxY, int* minX, int* minY) const;
  int RotateBitmap();

  // The picture (empty when none is held).
  bool HasPicture() const { return !pixels.empty(); }
  uint8_t PixelAt(int column, int row) const {
    return pixels[static_cast<size_t>(row) * rowStride + column];
  }
  BmpColour ColourAt(int column, int row) const { return palette[PixelAt(column, row)]; }

  BmpInfoHeader info;
  std::vector<BmpColour> palette;  // 256 entries while a picture is held
  int paletteCount = 0;
  int rowStride = 0;
  std::vector<uint8_t> pixels;  // rowStride x height, top row first
  uint32_t maskRed = 0, maskGreen = 0, maskBlue = 0;
  int widthRed = 0, widthGreen = 0, widthBlue = 0;
  double sine = 0, cosine = 1;
  int boxMaxX = -1, boxMaxY = -1, boxMinX = 0, boxMinY = 0;
  struct ColourChangeEntry {
    BmpColour colour;
    uint8_t replacement = 0;
  };
  ColourChangeEntry colourChange[11];
  BitmapPoint positionRecord;
  int error = 0;

 private:
  void FreeBuffers();
  void BuildStandardPalette();
  void EnsureWhiteEntry();
  void BuildColourChangeTable();
  int ReplaceIndex(int index, const BmpColour& colour) const;
  void NoteNonWhite(const BmpColour& colour, int column, int row);
  void ReplacePixels(std::vector<uint8_t>&& buffer, int width, int height, int stride);
};

extern CCntrlBmp g_BackgroundBitmap;

// Back to the empty controller and a fresh record (start-up and tests).
void ResetBitmapModule();

}  // namespace sq5

// What the frame's close questions read: the picture has edits not saved.
// It follows the record's `modified` flag (SetBitmapModified) and is
// cleared when the picture is discarded or reset.
struct BitmapEditState {
  int bitmapEdited = 0;
};
extern BitmapEditState g_BitmapEditState;
inline int& g_BitmapEdited = g_BitmapEditState.bitmapEdited;
