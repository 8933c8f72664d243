#include "view/ui/vrd42k_view.h"

#include "view/ui/view_commands_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/command_ids.h"
#include "app/document.h"
#include "app/document_session.h"
#include "app/layers.h"
#include "app/document_globals.h"
#include "app/editor_globals.h"
#include "app/file_formats.h"
#include "app/master_table_reader.h"
#include "view/bar_preview.h"
#include "view/ui/paint_dc.h"
#include "app/message_ids.h"
#include "app/message_tables.h"
#include "app/model_conformance.h"
#include "app/model_table.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "app/settings.h"
#include "app/settings_profile.h"
#include "app/startup.h"
#include "app/undo.h"
#include "app/user_host.h"
#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/message_box.h"
#include "kernel/rounding.h"
#include "platform/resource_text.h"
#include "view/bar_commands.h"
#include "view/command_column.h"
#include "view/command_router.h"
#include "view/input_dispatch.h"
#include "view/editor_context.h"
#include "app/companion_files.h"
#include "view/input_status.h"
#include "view/pattern_read.h"
#include "platform/ui/dialog_registry.h"
#include "view/tool_ids.h"
#include "view/tool_table.h"
#include "view/tool_selector.h"
#include "view/ui/file_filters.h"
#include "view/ui/myfiledlg.h"
#include "view/ui/frame_controls.h"
#include "view/ui/info_windows.h"
#include "view/ui/view_commands_ui.h"
#include "view/ui/paint_install.h"
#include "view/ui/view_painters.h"
#include "view/view_globals.h"
#include "view/zoom.h"
#include "platform/ui/window_place.h"

namespace cmd = sq5::cmd;

namespace sq5 {
void InstallDefaultPainters();
}

namespace {

CVRD42KView* g_activeView = nullptr;

// The main frame's bars, menus, status line and title.
sq5::FrameControls& Frame() { return sq5::Provided<sq5::FrameControls>(); }

QString FromUi(const std::string& text) {
  std::string utf8;
  sq5::UiCodePageToUtf8(sq5::CurrentUiCodePage(), text, &utf8);
  return QString::fromStdString(utf8);
}

int VirtualKeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Backspace: return sq5::kVkBack;
    case Qt::Key_Return: case Qt::Key_Enter: return sq5::kVkReturn;
    case Qt::Key_Shift: return sq5::kVkShift;
    case Qt::Key_Control: return sq5::kVkControl;
    case Qt::Key_Escape: return sq5::kVkEscape;
    case Qt::Key_Space: return sq5::kVkSpace;
    case Qt::Key_Left: return sq5::kVkLeft;
    case Qt::Key_Up: return sq5::kVkUp;
    case Qt::Key_Right: return sq5::kVkRight;
    case Qt::Key_Down: return sq5::kVkDown;
    default: return 0;
  }
}

}  // namespace

CVRD42KView* ActiveView() { return g_activeView; }

CVRD42KView::CVRD42KView(QWidget* parent) : QAbstractScrollArea(parent) {
  g_StartupDone = 0;
  g_RestoreBarLayout = 0;
  g_activeView = this;
  sq5::InstallProvider<sq5::ToolHost>(*this);
  // The modeless windows open beside the view.
  sq5::SetToolWindowAnchor(this);
  sq5::InstallDefaultPainters();
  sq5::InstallPatternPainters();
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // No scrolling while the thumb is dragged: the position is taken when
  // the thumb is released.
  horizontalScrollBar()->setTracking(false);
  verticalScrollBar()->setTracking(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // A click in the trough (or Page Up, Page Down) moves a tenth of the
  // canvas; the thumb keeps the window's share of the canvas as its size.
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar](int action) {
      if (action != QAbstractSlider::SliderPageStepAdd && action != QAbstractSlider::SliderPageStepSub)
        return;
      const int canvas = bar == horizontalScrollBar() ? g_CanvasWidth : g_CanvasHeight;
      const int page = std::max(canvas / 10, 1);
      const int to = bar->value() + (action == QAbstractSlider::SliderPageStepAdd ? page : -page);
      bar->setSliderPosition(std::clamp(to, bar->minimum(), bar->maximum()));
    });
  sq5::RegisterCoreCommands();
  RegisterViewCommands();
  patternRead_ = sq5::Subscribe(sq5::Notice::DocumentChanged, [this](const sq5::Notification& n) {
    if (n.part != sq5::kPatternRead) return;
    ShowPatternTitle();
    RefreshAfterRead();
  });
}

CVRD42KView::~CVRD42KView() {
  if (g_activeView == this) g_activeView = nullptr;
  sq5::UninstallProvider<sq5::ToolHost>(*this);
}

bool CVRD42KView::OnCommand(int id) { return sq5::RouteViewCommand(id); }

void CVRD42KView::RegisterViewCommands() {
  using sq5::RegisterCommandHandler;
  sq5::RegisterViewWindowCommands(this);
  RegisterCommandHandler(cmd::kFileOpen, [this] { OnFileOpen(); });
  RegisterCommandHandler(cmd::kFileNew, [this] { OnNewPattern(); });
}

void CVRD42KView::OnInitialUpdate() {
  g_CanvasWidth = ClientWidth();
  g_CanvasHeight = ClientHeight();
  lastClient_ = QSize(g_CanvasWidth, g_CanvasHeight);
  SetScrollState(g_CanvasWidth, g_CanvasHeight, 0, 0);
}

// ToolHost ------------------------------------------------------------------

void CVRD42KView::Beep() {
  ++beeps_;
  QApplication::beep();
}

void CVRD42KView::StandardBeep() {
  ++standardBeeps_;
  QApplication::beep();
}

void CVRD42KView::ShowGuidance(int step) {
  Frame().ShowStatusText(step < 0 ? QString() : FromUi(sq5::GuidanceText(step)));
}

void CVRD42KView::ShowPrompt(int n) {
  if (n < 0) {
    Frame().ShowStatusText(QString());
    return;
  }
  Frame().ShowStatusText(FromUi(sq5::TableTextAt(g_PromptTextTable, n)));
}

// The core's texts are in the bundle's code page (the mode names of the
// bar are CP932 in Japanese).
void CVRD42KView::SetBarField(int field, const std::string& text) {
  Frame().SetBarFieldText(field, FromUi(text));
}

void CVRD42KView::LockMenus(int lock) {
  Frame().LockMenus(lock);
}

void CVRD42KView::LockToolbars(int lock) {
  Frame().LockToolbars(lock);
}

void CVRD42KView::SetButtonChecked(int command, bool checked) {
  Frame().SetBarButtonChecked(command, checked);
}

void CVRD42KView::SetButtonEnabled(int command, bool enabled) {
  Frame().SetBarButtonEnabled(command, enabled);
}

void CVRD42KView::Redraw() { viewport()->update(); }

void CVRD42KView::SetScrollState(int canvasWidth, int canvasHeight, int scrollX,
                                 int scrollY) {
  syncingScrollBars_ = true;
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  // The client size the bars leave depends on which bars the canvas
  // needs: a canvas that fits the whole viewport needs none, so that the
  // bars go again when the canvas shrinks back to the window.
  const int extent = ScrollBarExtent();
  const int fullWidth = contentsRect().width();
  const int fullHeight = contentsRect().height();
  bool needH = canvasWidth > fullWidth || scrollX != 0;
  bool needV = canvasHeight > fullHeight || scrollY != 0;
  if (needH && !needV) needV = canvasHeight > fullHeight - extent;
  if (needV && !needH) needH = canvasWidth > fullWidth - extent;
  const int clientWidth = std::max(fullWidth - (needV ? extent : 0), 1);
  const int clientHeight = std::max(fullHeight - (needH ? extent : 0), 1);
  const int maxX = std::max(canvasWidth - clientWidth, 0);
  const int maxY = std::max(canvasHeight - clientHeight, 0);
  // The range always holds the position: a wheel zoom keeps the point
  // under the pointer even beyond the canvas edge.
  h->setRange(std::min(0, scrollX), std::max(maxX, scrollX));
  v->setRange(std::min(0, scrollY), std::max(maxY, scrollY));
  h->setPageStep(clientWidth);
  v->setPageStep(clientHeight);
  // An arrow moves a hundredth of the canvas.
  h->setSingleStep(std::max(canvasWidth / 100, 1));
  v->setSingleStep(std::max(canvasHeight / 100, 1));
  h->setValue(scrollX);
  v->setValue(scrollY);
  syncingScrollBars_ = false;
}

int CVRD42KView::ClientWidth() const { return std::max(viewport()->width(), 1); }
int CVRD42KView::ClientHeight() const { return std::max(viewport()->height(), 1); }
int CVRD42KView::ScrollBarExtent() const {
  return style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// Painting ------------------------------------------------------------------

void CVRD42KView::RenderCanvas() {
  const QSize size = viewport()->size();
  if (canvas_.size() != size)
    canvas_ = QImage(size, QImage::Format_RGB32);
  sq5::FillImage(&canvas_, qRgb(255, 255, 255));
  QPainter painter(&canvas_);
  painter.setTransform(QTransform(1, 0, 0, -1,
                                  -g_ScrollPosX - g_ViewOffsetX + g_CanvasWidth / 2,
                                  g_CanvasHeight / 2 + g_ViewOffsetY - g_ScrollPosY));
  sq5::RunPaintStages(painter, g_SuppressElementPaint != 0);
  DrawDragFeedback(painter);
}

namespace {

// SQ5_PAINT_LOG=<file>: every repaint of the view and every wheel step
// (the zoom and the new screen points, without the repaint that follows)
// appends a line "paint MS CPU OWN" or "wheel MS CPU OWN" with its
// wall-clock time, the CPU time of all the program's threads in it and
// that of the painting thread alone, in milliseconds (on a shared machine
// the wall time of a pinned program also holds the time others took its
// core; the painting thread's own CPU time short of the wall time is the
// time it waited for the other threads or for a core).
std::FILE* PaintLog() {
  static std::FILE* log = [] {
    const char* path = std::getenv("SQ5_PAINT_LOG");
    return path != nullptr && *path != '\0' ? std::fopen(path, "a") : nullptr;
  }();
  return log;
}

class TimedStep {
 public:
  explicit TimedStep(const char* what)
      : what_(what),
        start_(std::chrono::steady_clock::now()),
        cpu_(sq5::ProcessCpuMs()),
        own_(sq5::ThreadCpuMs()) {}
  ~TimedStep() {
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start_;
    std::fprintf(PaintLog(), "%s %.3f %.3f %.3f\n", what_, took.count(), sq5::ProcessCpuMs() - cpu_,
                 sq5::ThreadCpuMs() - own_);
    std::fflush(PaintLog());
  }

 private:
  const char* what_;
  std::chrono::steady_clock::time_point start_;
  double cpu_, own_;
};

}  // namespace

void CVRD42KView::paintEvent(QPaintEvent*) {
  if (g_PaintSuppressed) return;
  std::optional<TimedStep> timed;
  if (PaintLog() != nullptr) timed.emplace("paint");
  if (g_StartupDone == 0 && !startupQueued_) {
    // The second start-up phase opens modal dialogs: it runs from the
    // event loop after this paint, never inside it.
    startupQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { RunStartupSequence(); },
                              Qt::QueuedConnection);
  }
  if (g_PreviewState == 2) UpdateViewExtents();
  if (g_PreviewState == -1) g_PreviewState = 0;
  RenderCanvas();
  QPainter screen(viewport());
  sq5::DrawOpaqueImage(&screen, canvas_);
}

void CVRD42KView::DrawDragFeedback(QPainter& painter) {
  // The zoom rectangle stays until it is used or the next click starts
  // another; the dragged command column follows the pointer.
  if (g_ZoomRectShown) {
    painter.setPen(QPen(QColor(0, 0, 255), 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(g_ZoomRect[0], g_ZoomRect[1]),
                           QPoint(g_ZoomRect[2], g_ZoomRect[3])).normalized());
  }
  int x = 0, y = 0, width = 0, height = 0;
  if (sq5::ColumnDragOutline(&x, &y, &width, &height)) {
    painter.setPen(QPen(QColor(128, 128, 128), 2, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(x, y - height, width, height));
  }
}

void CVRD42KView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (g_StartupDone == 0) return;
  // A canvas that filled the old window (nothing zoomed or scrolled) keeps
  // filling it.
  if (g_CanvasWidth == lastClient_.width() && g_CanvasHeight == lastClient_.height() &&
      g_ScrollPosX == 0 && g_ScrollPosY == 0) {
    g_CanvasWidth = ClientWidth();
    g_CanvasHeight = ClientHeight();
    RescaleScreenPoints();
  } else if (g_CanvasWidth > 0) {
    SetScrollState(g_CanvasWidth, g_CanvasHeight, g_ScrollPosX, g_ScrollPosY);
  }
  lastClient_ = QSize(ClientWidth(), ClientHeight());
}

void CVRD42KView::scrollContentsBy(int, int) {
  if (syncingScrollBars_) return;
  g_ScrollPosX = horizontalScrollBar()->value();
  g_ScrollPosY = verticalScrollBar()->value();
  viewport()->update();
}

// Input ---------------------------------------------------------------------

void CVRD42KView::ApplyCursor() {
  // The command move and copy tools always show the cross.
  if (sq5::IsCommandMoveCopy()) g_CursorKind = 1;
  switch (g_CursorKind) {
    case 0: viewport()->setCursor(Qt::ArrowCursor); break;
    case 1: viewport()->setCursor(Qt::CrossCursor); break;
    case 2: viewport()->setCursor(Qt::WaitCursor); break;
    case 3: viewport()->setCursor(Qt::PointingHandCursor); break;
    default: break;  // left as it is
  }
}

void CVRD42KView::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    leftDown_ = true;
    sq5::OnLButtonDown(this, p.x(), p.y());
  } else if (event->button() == Qt::RightButton) {
    if (sq5::OnRButtonDown(this) == 1)
      Frame().ShowContextMenu(event->globalPosition().toPoint());
  }
  ApplyCursor();
}

void CVRD42KView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  leftDown_ = false;
  const QPoint p = event->position().toPoint();
  sq5::OnLButtonUp(this, p.x(), p.y());
  ApplyCursor();
}

void CVRD42KView::mouseMoveEvent(QMouseEvent* event) {
  ApplyCursor();
  if (g_PickPointCount > 0) return;
  const QPoint p = event->position().toPoint();
  sq5::OnMouseMove(this, p.x(), p.y(), leftDown_ && (event->buttons() & Qt::LeftButton));
}

void CVRD42KView::wheelEvent(QWheelEvent* event) {
  const QPoint p = event->position().toPoint();
  const int delta = event->angleDelta().y();
  if (delta == 0) return;
  std::optional<TimedStep> timed;
  if (PaintLog() != nullptr) timed.emplace("wheel");
  OnMouseWheel(delta, p.x(), p.y());
  event->accept();
}

void CVRD42KView::keyPressEvent(QKeyEvent* event) {
  const int key = VirtualKeyOf(event->key());
  if (key == 0) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  sq5::OnKeyDown(this, key);
  ApplyCursor();
}

void CVRD42KView::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;
  const int key = VirtualKeyOf(event->key());
  if (key != 0) sq5::OnKeyUp(this, key);
}

void CVRD42KView::focusOutEvent(QFocusEvent* event) {
  sq5::ResetKeyState();
  QAbstractScrollArea::focusOutEvent(event);
}

// File commands of the start ---------------------------------------------------

void CVRD42KView::OnFileOpen() {
  if (OpenStartupOrChosenFile() != 1) return;
  while (OpenStartupOrChosenFile(false) == 1) {
  }
}

int CVRD42KView::OpenStartupOrChosenFile(bool offerSave) {
  QString path;
  // A file named at start-up replaces nothing; a dropped file and the
  // file layer 1 links for layer 2 replace the pattern of the edited
  // layer as File > Open does.
  const bool fromRecord = g_StartupFile.valid != 0;
  // The device of the pattern being edited: a file opened from a plain
  // folder is no longer on it, a refused open leaves the pattern on it.
  const int remembered = g_CurrentMedium;
  if (!fromRecord || g_StartupFile.openedAtStartup == 0) {
    // The information windows show elements of the pattern that goes.
    CloseElementInfo();
    CloseCommandInfo();
    // The edited bitmap and a changed pattern are offered for saving first.
    if (sq5::DocumentSession* session = sq5::ActiveDocumentSession();
        offerSave && session != nullptr && !session->OfferSave()) {
      g_StartupFile.valid = 0;
      return -1;
    }
  }
  if (fromRecord) {
    path = QString::fromLocal8Bit(g_StartupFile.path);
    g_StartupFile.valid = 0;
    g_StartupFile.openedAtStartup = 0;
    g_StartupFile.path[0] = g_StartupFile.name[0] = g_StartupFile.kind[0] = '\0';
  } else {
    // The file dialog starts in the folder of the last file, else in the
    // data folder of the settings; it offers every kind the editor reads.
    QString start = QString::fromLocal8Bit(GetHdDataFolder());
    while (!start.isEmpty() && !QFileInfo(start).isDir() && start != QFileInfo(start).path())
      start = QFileInfo(start).path();
    // A device chosen on the dialog's panel reads the pattern number typed
    // as the file name from that device.
    g_CurrentMedium = 0;
    // The file type chosen last is chosen again.
    const QStringList filters = sq5::OpenDialogFilters();
    MYFILEDLG dialog(this, true, start, filters);
    const int type = QString::fromStdString(GetProfileString("WILD", "OPEN", "1")).toInt();
    if (type >= 1 && type <= filters.size()) dialog.selectNameFilter(filters[type - 1]);
    if (dialog.DoModal() != 1 || dialog.GetPathName().isEmpty()) {
      g_CurrentMedium = remembered;
      return -1;
    }
    WriteProfileString("WILD", "OPEN",
                       QString::number(filters.indexOf(dialog.selectedNameFilter()) + 1)
                           .toLocal8Bit()
                           .constData());
    path = dialog.GetPathName();
    if (g_CurrentMedium != 0) {
      const QString name = path.section('/', -1);
      const QString ext = name.contains('.') ? name.section('.', -1).toUpper() : QString();
      if (sq5::Editor().machineDataInput().ReadNamedFromDevice(name.toLocal8Bit().constData(),
                                                                ext.toLocal8Bit().constData()) != 0) {
        g_CurrentMedium = remembered;
        return 1;
      }
      // Machine data of a device become the edited layer's pattern.
      sq5::FinishPatternRead();
      return 0;
    }
  }
  // The pattern of the edited layer is replaced by a plain file; until it
  // is, the pattern being edited stays on its device and keeps its format
  // (the checks of a file that is then refused do not change them).
  struct KeepFileUnlessOpened {
    int medium, format;
    bool opened = false;
    ~KeepFileUnlessOpened() {
      if (opened) return;
      g_CurrentMedium = medium;
      g_FileFormat = format;
    }
  } medium{remembered, g_FileFormat};
  g_CurrentMedium = 0;
  CVRD42KDoc* doc = GetEditDoc();
  if (doc == nullptr) return 1;
  const QByteArray local = path.toLocal8Bit();
  if (!QFileInfo(path).isFile()) {
    std::string name;
    sq5::Utf8ToUiCodePage(sq5::CurrentUiCodePage(), path.toStdString(), &name);
    sq5::UserMessage(sq5::kMsgFileMissing, std::string(GetMessageText(sq5::kMsgFileMissing)) + "\n\n" + name);
    return 1;
  }
  // The file is read through the format its extension names (the
  // editor's own document, machine data, ROM images, DAT, VDT, VD2, PLT),
  // on its own first: a refused or damaged file costs the pattern being
  // edited nothing, and the reader's message says why.
  // A DAT file tells its kind (and plain vector data asks for its model),
  // a HEX file of two image kinds of one extension which kind it is.
  FileFormatOptions options;
  if (sq5::Editor().machineDataInput().CheckFileBeforeOpen(local.constData(), &options.modelIndex) != 0)
    return 1;
  const int checkedFormat = g_FileFormat;
  int format = OpenFormatCode(local.toStdString());
  const bool standardFormat = format == 40;
  if (standardFormat || format == 11 || format == 16) {
    if (checkedFormat == 410 || (checkedFormat >= 421 && checkedFormat <= 424) ||
        (!standardFormat && (checkedFormat == 11 || checkedFormat == 16)))
      format = checkedFormat;
  }
  const std::string folder = QFileInfo(path).absolutePath().toLocal8Bit().toStdString();
  if (format != 1) {
    // Data of another kind is read as the machine-data input reads a file:
    // the model it is for and that model's sewing conditions become the
    // editor's. A refused file keeps the current file and format.
    const int read = sq5::Editor().machineDataInput().ReadPlainFile(local.constData(), format);
    if (read != 0) {
      if (read < 0) sq5::UserMessage(sq5::kMsgFileMissing, GetMessageText(sq5::kMsgFileMissing));
      return 1;
    }
    medium.opened = true;
    std::snprintf(g_HdDataFolder, sizeof g_HdDataFolder, "%s", folder.c_str());
    sq5::FinishPatternRead();
    return 0;
  }
  std::string failure;
  std::vector<FileNotice> notices;
  options.notices = &notices;
  // A pattern document of a model the model table does not have is not
  // taken (the pattern being edited stays).
  options.accept = AcceptDocumentModel;
  if (const int refused = sq5::ReadDocumentFile(local.toStdString(), *doc, &failure, options, nullptr);
      refused != 0) {
    std::string text = GetMessageText(refused);
    if (!failure.empty()) text += (text.empty() ? "" : "\n\n") + failure;
    sq5::UserMessage(refused, text);
    return 1;
  }
  medium.opened = true;
  // The editor starts afresh with the settings the file holds.
  ReleaseAllTools(0);
  ResetEditorGlobals(0);
  g_FileFormat = format;
  g_DocFileFormat = g_FileFormat;
  sq5::RecordOpenedDocument(local.toStdString(), folder);
  sq5::Editor().machineDataInput().ExchangeDocumentSettings(0, doc);
  // Small repairs of the data read (zero feeds, byte parameters, feed
  // pitches).
  SanitizeLoadedPattern(doc);
  // The companions a pattern document links (bitmap, template, layer 2).
  if (g_FileFormat == 1)
    sq5::SaveLoadCompanionFiles(local.constData(), 0, -1);
  sq5::FinishPatternRead();
  // What the reader corrected or doubted, once the pattern is shown.
  for (const FileNotice& notice : notices)
    sq5::UserMessage(notice.message,
                     notice.text.empty() ? std::string(GetMessageText(notice.message)) : notice.text);
  return 0;
}

void CVRD42KView::RefreshAfterRead() {
  sq5::EditorContext& editor = sq5::Editor();
  // Nothing to undo or redo in the data just read, and the edits of the
  // pattern before no longer count towards the undo limit; the data
  // commands show it.
  ResetUndoAndRedo();
  sq5::PublishDocumentData(0);
  sq5::PublishEditMenuMode(2);
  if (sq5::EditDocumentIsEmpty()) sq5::PublishDocumentData(1);
  editor.editCommands().SelectLastElement();
  // An information window left open shows nothing of the pattern before.
  ForgetInfoCommands();
  sq5::PublishCurrentElementChanged();
  sq5::PublishCommandsChanged();
  // Another pattern starts at Initial display, not at the zoom and scroll
  // position of the one before nor at the canvas its file recorded: the
  // canvas is the whole area the scroll bars may take.
  g_CanvasWidth = std::max(contentsRect().width(), 1);
  g_CanvasHeight = std::max(contentsRect().height(), 1);
  g_ScrollPosX = 0;
  g_ScrollPosY = 0;
  UpdateDrawingExtents();
  // The extents of a foreign file (machine data, a drawing) are those its
  // reader fitted; the picture follows the canvas it now has, whole.
  if (!sq5::IsPatternDocumentPath(g_DataFilePath)) RescaleScreenPoints();
  Redraw();
}

namespace sq5 {

std::string WithRomSlot(std::string name, int format, int slot) {
  if ((format == 11 || format == 16) && slot > 0) name += " (" + std::to_string(slot) + ")";
  return name;
}

std::string EditedPatternFileName() {
  const std::string path = g_DataFilePath;
  if (path.empty()) {
    const CVRD42KDoc* doc = GetEditDoc();
    return doc != nullptr ? doc->GetTitle() : std::string();
  }
  return path.substr(path.find_last_of('/') + 1);
}

}  // namespace sq5

namespace {

// Whether layer 2 holds a pattern beside the layer-1 one: a second layer
// only visited, or left behind empty, adds no "[Layer 1]" to the title.
bool SecondLayerHoldsPattern() {
  const CVRD42KDoc* doc = g_Layer2Doc;
  return doc != nullptr && (!doc->shapeList.IsEmpty() || !doc->sewingList.IsEmpty() ||
                            !doc->pointShapeList.IsEmpty() || !doc->commandList.IsEmpty());
}

}  // namespace

void CVRD42KView::ShowPatternTitle() {
  std::string name = sq5::EditedPatternFileName();
  if (g_DataFilePath[0] != '\0') name = sq5::WithRomSlot(name, g_FileFormat, g_DataFileFlag);
  UpdateWindowTitle(name.c_str(), g_SeriesName, g_ModelName);
}

void CVRD42KView::UpdateWindowTitle(const char* documentName, const char*,
                                    const char* modelName) {
  // The document name is a file name; the kind and model names come from
  // the model table and the pattern file, which hold CP932 whatever the
  // language of the bundle.
  // "<file>  :  <kind>  <model>  [Layer n]"; the layer only while the
  // second layer is in use.
  QString title = documentName != nullptr ? QString::fromLocal8Bit(documentName) : QString();
  QString kind;
  if (const MachineModelRecord* record = GetModelRecord(g_ModelIndex))
    kind = QString::fromStdString(sq5::Cp932ToUtf8(record->kindName));
  const QString model =
      modelName != nullptr ? QString::fromStdString(sq5::Cp932ToUtf8(modelName)) : QString();
  title += QStringLiteral("  :  <%1>  <%2>  ").arg(kind, model);
  if (g_Layer2InUse && (g_ActiveLayer == 2 || SecondLayerHoldsPattern()))
    title += QStringLiteral("[Layer %1]").arg(g_ActiveLayer);
  Frame().SetFrameTitle(title);
}

void CVRD42KView::OnNewPattern() {
  ResetToolState(2);
  // The information windows show elements of the pattern that goes.
  CloseElementInfo();
  CloseCommandInfo();
  // The edited bitmap and a changed pattern are offered for saving first.
  if (sq5::DocumentSession* session = sq5::ActiveDocumentSession();
      session != nullptr && !session->OfferSave())
    return;
  const int result = sq5::UserRunDialog(165);
  if (result != 1) return;
  // The pattern of the edited layer is replaced; the bitmap underlay is
  // layer 1's.
  if (g_ActiveLayer == 1) sq5::Editor().inputAids().DiscardBackgroundBitmap();
  CVRD42KDoc* doc = GetEditDoc();
  if (doc != nullptr) doc->OnNewDocument();
  g_NewPattern = 1;
  g_PatternModified = 0;
  g_DataFilePath[0] = '\0';
  g_FileFormat = 0;
  g_DocFileFormat = 0;
  // A new layer 2 has no file for layer 1 to link.
  NoteLayer2File();
  // A new pattern has nothing to undo or redo, and the edits of the
  // pattern before no longer count towards the undo limit.
  ResetUndoAndRedo();
  ResetCanvasToClient();
  UpdateDrawingExtents();
  // A new pattern has no file yet: the title shows its document name.
  ShowPatternTitle();
  Redraw();
  // The template of the pattern before goes with it; a new pattern of a
  // template-sewing model starts in its template dialog (the command does
  // nothing for the other models).
  sq5::Editor().templates().ResetTemplateData();
  sq5::Editor().templates().SetTemplateRequest(1);
  g_TemplateGuard = 0;
  sq5::RouteViewCommand(cmd::kTemplateInput);
  sq5::Editor().templates().SetTemplateRequest(0);
  g_TemplateGuard = 1;
}
