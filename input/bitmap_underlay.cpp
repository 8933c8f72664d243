/*
 * Connects the held picture with the editor: it loads and saves it, places it in the view, and
 * moves or rotates it by clicked reference points. The picture's place is its centre in data
 * units; UpdateBitmapScale derives the view size of a pixel, ComputeBitmapScreenRect turns both
 * into a clipped rectangle, and BitmapDrawable judges the result, so they depend on that order. In
 * a registration, clicks store points and the finish event moves on to the next point or, after
 * the last, asks and applies the edit. These steps share g_BitmapUnderlay, and failures travel as
 * a code in g_BackgroundBitmap.error until they are reported.
 */
#include "input/bitmap_underlay.h"

#include <cmath>

#include "app/companion_files.h"
#include "app/editor_globals.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "kernel/arcs.h"
#include "kernel/rounding.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "view/bar_commands.h"
#include "view/editor_context.h"
#include "input/bitmap_controller.h"
#include "view/overlay_canvas.h"
#include "view/snap.h"
#include "view/tool.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

constexpr double kPi = 3.14159265359;

// Common exit of a confirmed (guidance true) and a cancelled registration. Both callers set the
// tool state to idle and the step to 0 before they call it.
void LeaveRegistration(bool guidance) {
  if (guidance) HostShowGuidance(0);
  else ShowPromptText(-1);
  HostLockToolbars(0);
  HostLockMenus(0);
  sq5::PublishDocumentData(0);
  sq5::PublishEditMenuMode(2);
  if (EditDocumentIsEmpty()) sq5::PublishDocumentData(1);
  Publish(Notice::ToolChanged, kBitmapRegistration, 0);
  ResetPointInputState(0);
}

// Points are kept in data units, so the overlay follows a zoom change without touching them.
IntPoint Zoomed(const BitmapPoint& p) {
  return {RoundHalfAway(p.x * g_Zoom), RoundHalfAway(p.y * g_Zoom)};
}

// The tool of state 40: clicks set the reference points, the finish event
// confirms them; its overlay shows the points set.
class BitmapRegistrationTool final : public Tool {
 public:
  const char* Name() const override { return "bitmap registration"; }
  // The pointer snaps to the sewing points and the shape points.
  SnapTargets Snaps() override { return {false, true, true}; }
  // The registration runs until it is confirmed or cancelled.
  bool HoldsInput() override { return true; }
  void Click(const ToolEvent& e) override {
    OnBitmapRegistrationClick(e.x, e.y);
    HostRedraw();
  }
  AfterFinish Finish(const ToolEvent&) override {
    ConfirmBitmapRegistration();
    // ConfirmBitmapRegistration sets the tool state itself when the registration ends, so the host
    // is told to leave it alone.
    return AfterFinish::kLeaveAsIs;
  }
  // The end of the current input (and the cancel-function command).
  void Cancel() override {
    // Outside a registration the call returns 0 and nothing is redrawn.
    if (EndBitmapRegistration() != 0) HostRedraw();
  }
  void EndInput(int) override {
    Cancel();
  }
  std::string StatusText(int step) override {
    return std::string(TableTextAt(g_MoveRotateGuidance, step));
  }
  // The red crosses of a move, the circles and lines of a rotation.
  void Overlay(OverlayCanvas& canvas) override {
    const BitmapUnderlayState& s = g_BitmapUnderlay;
    if (s.registrationStep == 0) return;
    if (s.registrationKind == 1) {
      canvas.RegistrationCross(Zoomed(s.pointA));
      if (s.registrationStep == 2) canvas.RegistrationCross(Zoomed(s.pointB));
      return;
    }
    if (s.registrationKind != 2) return;
    // A rotation collects its points in the order A, C, B: a point on the starting direction, the
    // pivot, then a point on the new direction. The lines therefore both meet at C.
    canvas.RegistrationCircle(Zoomed(s.pointA));
    if (s.registrationStep >= 2) {
      canvas.RegistrationCircle(Zoomed(s.pointC));
      canvas.RegistrationLine(Zoomed(s.pointA), Zoomed(s.pointC));
    }
    if (s.registrationStep == 3) {
      canvas.RegistrationCircle(Zoomed(s.pointB));
      canvas.RegistrationLine(Zoomed(s.pointC), Zoomed(s.pointB));
    }
  }
};

}  // namespace

// Sets the record's flag and the one the frame's close questions read together; setting only one
// would let them disagree.
void SetBitmapModified(int modified) {
  g_BitmapUnderlay.modified = modified;
  g_BitmapEdited = modified;
}

int BitmapErrorMessage(int code) {
  switch (code) {
    case kBmpOpenFailed: return kMsgOpenError;
    case kBmpMissing: return kMsgFileMissing;
    case kBmpUndoMissing: return kMsgBmpUndoMissing;
    case kBmpReadOnly: return kMsgReadOnlyFile;
    case kBmpNoAccess: return kMsgNoAccess;
    case kBmpNoMemory: return kMsgMemory;
    case kBmpBadData: return kMsgFileFaulty;
    case kBmpDrawFailed: return kMsgBmpDrawFailed;
    case kBmpNoPicture: return kMsgBmpNotLoaded;
    case kBmpAllWhite: return kMsgBmpAllWhite;
    // kBmpOk and codes without a message give 0, on which ReportBitmapError stays silent.
    default: return 0;
  }
}

void ReportBitmapError(const std::string& fileName) {
  const int k = BitmapErrorMessage(g_BackgroundBitmap.error);
  if (k == 0) return;
  std::string text = GetMessageText(k);
  if (!fileName.empty()) text += "\n" + fileName;
  HostMessageText(k, text);
}

// Does nothing while layer 2 is active, and returns 0 either way. A caller that still has to
// report a failure copies the error code before the call and puts it back afterwards.
int DiscardBackgroundBitmap() {
  if (g_ActiveLayer == 2) return 0;
  g_BackgroundBitmap.Reset();
  g_BitmapEdited = 0;
  Publish(Notice::DocumentChanged, kBackgroundBitmap, 0);
  return 0;
}

// View units per metre are zoom times 1,000,000 over the resolution: zoom 1 and resolution 10 give
// 100,000. A resolution of 0 or less counts as 1, which avoids a division by zero.
void ComputeBitmapDisplaySize() {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  const double r = g_Resolution > 0 ? g_Resolution : 1;
  s.viewUnitsPerMetreX = s.viewUnitsPerMetreY = g_Zoom * 1000000.0 / r;
}

// Returns 0 without a loaded picture, else 1. During a preview the earlier scale stays. With
// 100,000 view units and 4,000 pixels per metre, a pixel is 25 view units wide; an axis without a
// resolution keeps its last value.
int UpdateBitmapScale() {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  if (s.loaded != 1) return 0;
  if (g_PreviewState != 0) return 1;
  ComputeBitmapDisplaySize();
  if (s.pixelsPerMetreX > 0) s.pixelViewSizeX = s.viewUnitsPerMetreX / s.pixelsPerMetreX;
  if (s.pixelsPerMetreY > 0) s.pixelViewSizeY = s.viewUnitsPerMetreY / s.pixelsPerMetreY;
  return 1;
}

// Places the picture around its centre. 200 pixels of 25 view units are 5,000 wide, so a centre at
// 1,000 and zoom 1 puts destX at -1,500. destY is the lower edge, as y grows upwards in the view.
int ComputeBitmapScreenRect(const VisibleViewRect& visible) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  if (s.loaded != 1) return 0;
  if (g_PreviewState != 0) return 1;
  const double w = s.widthPx * s.pixelViewSizeX, h = s.heightPx * s.pixelViewSizeY;
  const double x = s.centreX * g_Zoom - w * 0.5, y = s.centreY * g_Zoom - h * 0.5;
  // A picture too large for the view's integer units is not placed.
  constexpr double kLimit = 1e9;
  // Written as a negated test so that a NaN also fails it. The zero size then makes BitmapDrawable
  // refuse the picture.
  if (!(std::fabs(w) < kLimit && std::fabs(h) < kLimit && std::fabs(x) < kLimit &&
        std::fabs(y) < kLimit)) {
    s.destWidth = s.destHeight = 0;
    return 1;
  }
  s.destWidth = RoundHalfAway(w);
  s.destHeight = RoundHalfAway(h);
  s.destX = RoundHalfAway(x);
  s.destY = RoundHalfAway(y);
  ClipBitmapToVisible(visible);
  return 1;
}

// Cuts the destination to the visible area plus one unit on each side, and the source by the
// matching number of pixels. It shrinks the destination in place, so that must be freshly
// computed.
void ClipBitmapToVisible(const VisibleViewRect& v) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  s.srcX = s.srcY = 0;
  s.srcWidth = s.widthPx;
  s.srcHeight = s.heightPx;
  const int right0 = s.destX + s.destWidth, top0 = s.destY + s.destHeight;
  const int left = v.left - 1, right = v.right + 1, top = v.top + 1, bottom = v.bottom - 1;
  // With destX -1,500, left -1,001 and 25 units per pixel, 499 units are cut, which rounds to 20
  // source pixels.
  if (s.destX < left) {
    const int cut = left - s.destX;
    const int n = RoundHalfAway(cut / s.pixelViewSizeX);
    s.srcX += n;
    s.srcWidth -= n;
    s.destX += cut;
    s.destWidth -= cut;
  }
  if (right < right0) {
    s.srcWidth -= RoundHalfAway((right0 - right) / s.pixelViewSizeX);
    s.destWidth -= right0 - right;
  }
  // Source rows count from the top, so a cut at the top moves srcY, while destY, the lower edge,
  // stays.
  if (top < top0) {
    const int cut = top0 - top;
    const int n = RoundHalfAway(cut / s.pixelViewSizeY);
    s.srcY += n;
    s.srcHeight -= n;
    s.destHeight -= cut;
  }
  // A cut at the bottom raises destY and drops the last source rows; srcY stays.
  if (s.destY < bottom) {
    const int cut = bottom - s.destY;
    s.destY += cut;
    s.destHeight -= cut;
    s.srcHeight -= RoundHalfAway(cut / s.pixelViewSizeY);
  }
  // A source cut away entirely would be zero or negative here. It is raised to 2, a size
  // BitmapDrawable still rejects.
  if (s.srcWidth < 2) s.srcWidth = 2;
  if (s.srcHeight < 2) s.srcHeight = 2;
}

bool BitmapDrawable() {
  const BitmapUnderlayState& s = g_BitmapUnderlay;
  return s.loaded == 1 && s.hidden == 0 && g_BackgroundBitmap.HasPicture() && s.destWidth > 0 &&
         s.destHeight > 0 && s.srcWidth > 2 && s.srcHeight > 2;
}

// Must run before the pixels or the centre change, since the undo copy is taken from the present
// picture. The flags are raised only when the copy succeeded; the caller decides whether a failure
// stops the edit.
int BeginBitmapEdit() {
  const int result = g_BackgroundBitmap.SaveOrRestoreUndo(0);
  if (result == 0) {
    SetBitmapModified(1);
    g_BitmapUnderlay.undoAvailable = 1;
  }
  return result;
}

void MoveBitmapCentre() {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  s.centreX += s.moveOffsetX;
  s.centreY += s.moveOffsetY;
}

// Turns the centre about the pivot in data units: pivot (100, 100), centre (300, 100) and 90
// degrees give (100, 300). Here y grows upwards, so the angle is used as it is, unlike the first
// pass of RotateBitmap. It replaces the sine and cosine held by the controller.
void RotateBitmapCentreAbout(int px, int py) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  g_BackgroundBitmap.SetRotation(s.rotationAngle);
  const BitmapPoint d = g_BackgroundBitmap.RotatePoint(s.centreX - px, s.centreY - py);
  s.centreX = px + d.x;
  s.centreY = py + d.y;
}

// A click without a finish event before it replaces the current point; a click after one sets the
// next point and advances the step. For a move the order is A, B; for a rotation A, C, B.
void OnBitmapRegistrationClick(int x, int y) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  const BitmapPoint p{x, y};
  const bool rotate = s.registrationKind == 2;
  const bool pending = s.finishPending == 1;
  switch (s.registrationStep) {
    // The first click ignores finishPending, so a finish event given before any point, or left
    // from an earlier registration, has no effect.
    case 0:
      s.pointA = p;
      s.registrationStep = 1;
      break;
    case 1:
      if (!pending) {
        s.pointA = p;
      } else {
        (rotate ? s.pointC : s.pointB) = p;
        s.registrationStep = 2;
      }
      break;
    case 2:
      if (!pending) {
        (rotate ? s.pointC : s.pointB) = p;
      } else if (rotate) {
        s.pointB = p;
        s.registrationStep = 3;
      }
      break;
    case 3:
      if (rotate && !pending) s.pointB = p;
      break;
    default:
      break;
  }
  s.finishPending = 0;
}

// Handles the finish event. While points are still missing it only marks the finish and shows the
// guidance for the next one; the mark lets the next click advance.
void ConfirmBitmapRegistration() {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  s.finishPending = 1;
  const bool rotate = s.registrationKind == 2;
  if (s.registrationStep == 0) return;
  if (s.registrationStep == 1) {
    HostShowGuidance(rotate ? 3 : 1);
    return;
  }
  if (s.registrationStep == 2 && rotate) {
    HostShowGuidance(4);
    return;
  }
  if (s.registrationStep == 2 || s.registrationStep == 3) {
    HostShowGuidance(0);
    const int answer = HostConfirm(rotate ? kConfirmBitmapRotate : kConfirmBitmapMove, kMbYesNoCancel);
    // No goes back one step. finishPending is still 1, so the next click sets the last point again
    // while the earlier ones stay.
    if (answer == kIdNo) {
      s.registrationStep = rotate ? 2 : 1;
      HostShowGuidance(rotate ? 4 : 1);
      HostRedraw();
      return;
    }
    g_ToolState = kStateIdle;
    s.registrationStep = 0;
    // Cancel skips the edit but still leaves the registration below.
    if (answer == kIdYes) {
      const int undo = BeginBitmapEdit();
      if (undo != 0) ReportBitmapError("");
      // Only -1 stops the edit. Another failure of the undo copy is reported and the edit goes
      // ahead.
      if (undo != -1) {
        if (!rotate) {
          const int dx = s.pointB.x - s.pointA.x, dy = s.pointB.y - s.pointA.y;
          if (dx != 0 || dy != 0) {
            s.moveOffsetX = dx;
            s.moveOffsetY = dy;
            // Needed again because BeginBitmapEdit sets the flag only when the undo copy
            // succeeded.
            SetBitmapModified(1);
            MoveBitmapCentre();
          }
        } else {
          const IntPoint a{s.pointA.x - s.pointC.x, s.pointA.y - s.pointC.y};
          const IntPoint b{s.pointB.x - s.pointC.x, s.pointB.y - s.pointC.y};
          // Both vectors start at the pivot C, and the angle between them is turned from radians
          // into the degrees the record holds.
          s.rotationAngle = GetAngleBetweenVectors(&a, &b) * 180 / kPi;
          if (s.rotationAngle != 0) {
            SetBitmapModified(1);
            if (g_BackgroundBitmap.RotateBitmap() == 0) {
              // The code is kept across the discard so that the message names the failure of the
              // rotation.
              const int code = g_BackgroundBitmap.error;
              DiscardBackgroundBitmap();
              g_BackgroundBitmap.error = code;
              ReportBitmapError("");
            } else {
              // RotateBitmap turns the pixels but not the place of the picture, so the centre is
              // turned about the pivot as well, and only after the pixels succeeded.
              RotateBitmapCentreAbout(s.pointC.x, s.pointC.y);
            }
          }
        }
      }
    }
    LeaveRegistration(true);
    HostRedraw();
  }
}

// Ends the registration without a question or an edit. Returns 1 when one was running, else 0,
// which Cancel uses to decide on a redraw.
int EndBitmapRegistration() {
  if (g_ToolState != kStateBitmapRegistration) return 0;
  BitmapUnderlayState& s = g_BitmapUnderlay;
  g_ToolState = kStateIdle;
  s.registrationStep = 0;
  s.finishPending = 0;
  LeaveRegistration(false);
  return 1;
}

namespace {

// The background bitmap as the companion "<pattern>.BMP" of layer 1, linked
// with its registration values (its centre); saving layer 2 may forget the
// link (clearLink 1) and keeps the picture.
CompanionResult SaveBitmapCompanion(const std::string& path, int clearLink) {
  PatternSettings& s = g_PatternSettings;
  if (g_ActiveLayer != 1) {
    if (clearLink == 1) s.bitmapFile[0] = '\0';
    return kCompanionDone;
  }
  // The link is emptied first, so a failed save or a missing picture leaves no link to an old
  // file.
  s.bitmapFile[0] = '\0';
  s.bitmapPosition = {0, 0};
  if (g_BitmapUnderlay.loaded != 1) return kCompanionDone;
  int x = 0, y = 0;
  if (path.empty() || SaveBackgroundBitmap(path, &x, &y, 1) != 0) return kCompanionError;
  SetCompanionLink(s.bitmapFile, path);
  s.bitmapPosition = {x, y};
  return kCompanionDone;
}

// Layer 1 opens with the bitmap its pattern links, at its centre.
CompanionResult LoadBitmapCompanion() {
  PatternSettings& s = g_PatternSettings;
  if (g_ActiveLayer != 1) return kCompanionDone;
  if (s.bitmapFile[0] == '\0') {
    s.bitmapPosition = {0, 0};
    return kCompanionDone;
  }
  // A size question answered with Cancel also returns 0, so the link is kept in that case although
  // no picture was read.
  if (LoadBackgroundBitmap(s.bitmapFile, s.bitmapPosition.x, s.bitmapPosition.y, 1) == 0)
    return kCompanionDone;
  s.bitmapFile[0] = '\0';
  return kCompanionError;
}

}  // namespace

void RegisterBitmapUnderlay() {
  // Static because the tool table is given its address.
  static BitmapRegistrationTool tool;
  RegisterTool(kStateBitmapRegistration, kAnySubTool, &tool);
  RegisterCompanionFile({"bitmap", "BMP", SaveBitmapCompanion, LoadBitmapCompanion});
  // The picture keeps its physical place when the resolution changes.
  static Subscription resolution;
  resolution = Subscribe(Notice::ModelChanged, [](const Notification& n) {
    // The notice must arrive while g_Resolution still holds the old value; n.value is the new one.
    if (n.part == kResolutionChanging) RescaleBitmapCentre(g_Resolution, n.value);
  });
}

// Checks the resolution of both axes and sets the pixel sizes from it; ComputeBitmapDisplaySize
// must have run before. On failure it shows a message, returns 0 and sets failedField to 0 for x
// or 1 for y. The pixel sizes may have changed by then.
int ApplyPixelSize(int* failedField) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  int failed = -1;
  if (s.pixelsPerMetreX <= 0) failed = 0;
  else if (s.pixelsPerMetreY <= 0) failed = 1;
  if (failed < 0) {
    s.pixelViewSizeX = s.viewUnitsPerMetreX / s.pixelsPerMetreX;
    s.pixelViewSizeY = s.viewUnitsPerMetreY / s.pixelsPerMetreY;
    // A side under half a view unit would round to nothing: 200 pixels of 0.002 units make 0.4.
    if (std::fabs(s.widthPx * s.pixelViewSizeX) < 0.5) failed = 0;
    else if (std::fabs(s.heightPx * s.pixelViewSizeY) < 0.5) failed = 1;
  }
  if (failed < 0) return 1;
  HostMessage(kMsgBmpBadPixelSize);
  if (failedField != nullptr) *failedField = failed;
  return 0;
}

// Checks the file, settles its resolution, then resets the controller and reads the picture.
// Returns 0 on success and also when the user cancels; in that case the picture held before stays.
int LoadBackgroundBitmap(const std::string& path, int centreX, int centreY,
                         int nameInMessage) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  CCntrlBmp& bmp = g_BackgroundBitmap;
  int result = 0;
  bool read = true;
  // The header read may overwrite these with the new file's size. A cancel puts them back, so that
  // the record still fits the old pixels.
  const int keptWidth = s.widthPx, keptHeight = s.heightPx;
  if (bmp.CheckFile(path, 0) == 0) {
    result = 1;
  } else {
    const int header = bmp.ReadHeaderInfo(path);
    if (header == -1) {
      result = 1;
    } else if (header == 1) {
      ComputeBitmapDisplaySize();
      const int answer = HostConfirm(kConfirmSetBitmapSize, kMbYesNoCancel);
      bool runDialog = answer == kIdYes;
      if (answer == kIdNo) {
        const BitmapUnderlayState kept = s;
        // No means one view unit per pixel: 100,000 pixels per metre against 100,000 view units
        // per metre give a pixel size of 1. If that size is refused, the record is restored and
        // the dialog asks instead.
        s.pixelsPerMetreX = RoundHalfAway(s.viewUnitsPerMetreX);
        s.pixelsPerMetreY = RoundHalfAway(s.viewUnitsPerMetreY);
        bmp.ComputeSizeFromResolution(s.pixelsPerMetreX, s.pixelsPerMetreY);
        if (ApplyPixelSize(nullptr) == 0) {
          s = kept;
          runDialog = true;
        }
      }
      if (answer == kIdCancel || (runDialog && HostRunDialog(kBmpSizeDialog) != 1)) {
        s.widthPx = keptWidth;
        s.heightPx = keptHeight;
        read = false;
      }
    }
  }
  if (result == 0 && read) {
    // The size, resolution and read options were settled before the reset but are needed after it,
    // so they are carried across.
    const double mmX = s.sizeMmX, mmY = s.sizeMmY;
    const int ppmX = s.pixelsPerMetreX, ppmY = s.pixelsPerMetreY;
    const int colour = s.autoColourChange, crop = s.autoCrop;
    const std::string lastFolder = s.lastFolder, savePath = s.savePath;
    bmp.Reset();
    s.sizeMmX = mmX, s.sizeMmY = mmY;
    s.pixelsPerMetreX = ppmX, s.pixelsPerMetreY = ppmY;
    s.autoColourChange = colour, s.autoCrop = crop;
    s.lastFolder = lastFolder, s.savePath = savePath;
    s.centreX = centreX;
    s.centreY = centreY;
    EnsureBitmapWhiteDefaults();
    const ProfileFile profile(GetProfileName());
    const ProfileDocument doc = profile.Load();
    s.whiteRed = doc.GetInt("BMP", "WHITE_R", 240);
    s.whiteGreen = doc.GetInt("BMP", "WHITE_G", 240);
    s.whiteBlue = doc.GetInt("BMP", "WHITE_B", 240);
    result = bmp.ReadBmpFile(path);
    if (result != 0) {
      const int code = bmp.error;
      DiscardBackgroundBitmap();
      bmp.error = code;
    }
  }
  // The options hold for one load only and are cleared after a cancel or a failure too.
  s.autoColourChange = 0;
  s.autoCrop = 0;
  if (result != 0) ReportBitmapError(nameInMessage == 1 ? path : std::string());
  if (s.loaded == 1 && s.hidden == 0) Publish(Notice::DocumentChanged, kBackgroundBitmap, 1);
  return result;
}

// Writes the picture and returns its centre, which stays (0, 0) unless the file was written. With
// companion 1 a missing picture counts as success; otherwise it is an error.
int SaveBackgroundBitmap(const std::string& path, int* centreX, int* centreY, int companion) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  CCntrlBmp& bmp = g_BackgroundBitmap;
  *centreX = 0;
  *centreY = 0;
  int result;
  if (s.loaded != 1 || !bmp.HasPicture()) {
    bmp.error = kBmpNoPicture;
    result = companion == 1 ? 0 : 1;
    if (companion == 1) bmp.error = kBmpOk;
  } else if (bmp.CheckFile(path, 1) == 0) {
    result = 1;
  } else {
    result = bmp.WriteBmpFile(path);
    if (result == 0) {
      *centreX = s.centreX;
      *centreY = s.centreY;
    }
  }
  if (result != 0) {
    ReportBitmapError(companion == 1 ? path : std::string());
    return result;
  }
  // The saved file now matches the picture, so the edit flags are cleared and the undo is no
  // longer offered.
  s.undoAvailable = 0;
  SetBitmapModified(0);
  return result;
}

// Keeps the physical place: going from resolution 10 to 20, a centre at 1,000 becomes 500. The
// product is taken in 64 bits against overflow, and the division truncates towards zero.
void RescaleBitmapCentre(int oldRes, int newRes) {
  BitmapUnderlayState& s = g_BitmapUnderlay;
  if (s.loaded != 1 || newRes == 0) return;
  s.centreX = static_cast<int>(static_cast<int64_t>(oldRes) * s.centreX / newRes);
  s.centreY = static_cast<int>(static_cast<int64_t>(oldRes) * s.centreY / newRes);
}

}  // namespace sq5
