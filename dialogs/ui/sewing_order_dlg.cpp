/*
 * Shows the document's sewing elements as a column of thumbnails and turns mouse drags, selections
 * and one button into changes of the sewing order or of the view's current element. The list
 * widget tracks a drag itself and hands the dialog two row numbers; the dialog moves the element,
 * refreshes undo and refills the list from the document. List rows and positions in the document's
 * sewing list differ, because back-tacks have no row, so each item carries its sewing index as
 * data. Opening locks menus and toolbars and sets the tool state, and closing must undo both. The
 * window is hidden on closing and reused at the next opening.
 */
#include "dialogs/ui/sewing_order_dlg.h"

#include <algorithm>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "app/document.h"
#include "app/editor_globals.h"
#include "app/notifications.h"
#include "app/startup.h"
#include "dialogs/sewing_order_thumbnail.h"
#include "dialogs/ui/dialog_form.h"
#include "editing/sewing_creation.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/bar_commands.h"
#include "view/paint_state.h"
#include "view/tool_host.h"
#include "view/tool_ids.h"
#include "view/tool_table.h"
#include "view/view_globals.h"

namespace sq5 {

namespace {

// Position in doc->sewingList with back-tacks counted, so it can exceed the row: for element,
// back-tack, element, the second thumbnail is row 1 but has index 2.
constexpr int kSewingIndexRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;

QPixmap ThumbnailPixmap(const CSewing& element) {
  const Thumbnail t = MakeOrderThumbnail(element);
  // Format_RGB32 expects the top byte to be 0xFF, so it is OR-ed into each pixel of the thumbnail.
  QImage image(kThumbnailSize, kThumbnailSize, QImage::Format_RGB32);
  for (int row = 0; row < kThumbnailSize; ++row)
    for (int column = 0; column < kThumbnailSize; ++column)
      image.setPixel(column, row, 0xFF000000u | t.At(column, row));
  return QPixmap::fromImage(image);
}

}  // namespace

// Both timers are children of the list, so Qt deletes them with it. They get their periods here
// but run only from a press to the next release.
CSewingOrderList::CSewingOrderList(CSewingOrderDlg* owner)
    : QListWidget(owner), owner_(owner), scrollTimer_(new QTimer(this)), markTimer_(new QTimer(this)) {
  scrollTimer_->setObjectName(QStringLiteral("timer%1").arg(kScrollTimerId));
  scrollTimer_->setInterval(kScrollPeriodMs);
  markTimer_->setObjectName(QStringLiteral("timer%1").arg(kMarkTimerId));
  markTimer_->setInterval(kMarkPeriodMs);
  connect(scrollTimer_, &QTimer::timeout, this, [this] { OnScrollTimer(); });
  connect(markTimer_, &QTimer::timeout, this, [this] { OnMarkTimer(); });
  setObjectName(QStringLiteral("ctl25016"));
  // Icon mode, top-to-bottom flow and no wrapping together give a single column. Static movement
  // and disabled dragging keep Qt's own item drag out of the way, since the mouse handlers below
  // do the dragging.
  setViewMode(QListView::IconMode);
  setFlow(QListView::TopToBottom);
  setWrapping(false);
  setMovement(QListView::Static);
  setDragEnabled(false);
  setIconSize(QSize(kThumbnailSize, kThumbnailSize));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setMinimumWidth(kThumbnailSize + 40);
}

// The base handler runs first and selects the pressed item, so the element is already current in
// the view when the drag begins.
void CSewingOrderList::mousePressEvent(QMouseEvent* event) {
  QListWidget::mousePressEvent(event);
  source_ = -1;
  if (event->button() != Qt::LeftButton) return;
  QListWidgetItem* item = itemAt(event->position().toPoint());
  // A feed's item is not dragged.
  if (item != nullptr && item->data(kKindRole).toInt() != kSewFeed) {
    source_ = row(item);
    cursor_ = event->position().toPoint();
    // All three start equal, so neither the mark nor a repaint appears until the cursor reaches
    // another item.
    underAtTick_ = under_ = source_;
    scrollTimer_->start();
    markTimer_->start();
  }
}

// The base handler is not called, so Qt does not move the selection along with the cursor during a
// drag.
void CSewingOrderList::mouseMoveEvent(QMouseEvent* event) {
  if (source_ < 0) return;
  cursor_ = event->position().toPoint();
  QListWidgetItem* item = itemAt(cursor_);
  const int under = item != nullptr ? row(item) : -1;
  // Repaints only when the cursor changes item. The update goes to the viewport because that is
  // the surface paintEvent draws on.
  if (under != under_) {
    under_ = under;
    viewport()->update();
  }
}

bool CSewingOrderList::timersRunning() const { return scrollTimer_->isActive() && markTimer_->isActive(); }

// Forgets the drag and repaints once, which wipes the insertion mark because paintEvent draws none
// without a source.
void CSewingOrderList::EndDrag() {
  source_ = -1;
  under_ = underAtTick_ = -1;
  scrollTimer_->stop();
  markTimer_->stop();
  viewport()->update();
}

// Scrolls by one item per tick while the cursor is within half an item of the top or bottom edge.
// With items 120 high and a viewport of 400, that means y below 60 or above 339. A cursor above or
// below the viewport counts too, but one that left it sideways stops the scrolling.
void CSewingOrderList::OnScrollTimer() {
  if (source_ < 0 || count() == 0) return;
  const QRect area = viewport()->rect();
  if (cursor_.x() < area.left() || cursor_.x() > area.right()) return;
  // The first item's height stands for the others; the minimum of 1 keeps an edge zone even if
  // that height is 0.
  const int half = std::max(1, visualItemRect(item(0)).height() / 2);
  const bool nearTop = cursor_.y() < area.top() + half;
  const bool nearBottom = cursor_.y() > area.bottom() - half;
  if (!nearTop && !nearBottom) return;
  // The item at the cursor: tried at the cursor, then at the list's
  // horizontal centre, then half an item inside the edge.
  const int edgeY = nearTop ? area.top() + half : area.bottom() - half;
  QListWidgetItem* at = itemAt(cursor_);
  if (at == nullptr) at = itemAt(QPoint(area.center().x(), cursor_.y()));
  if (at == nullptr) at = itemAt(QPoint(area.center().x(), edgeY));
  if (at == nullptr) return;
  const int k = row(at);
  int next = -1;
  // In a viewport shorter than an item both flags can be true, and the top edge then wins. At item
  // 0 this gives -1, which the range check below turns into no scrolling.
  if (nearTop) next = k - 1;                              // nothing above item 0
  else if (k != 0 && k != count() - 1) next = k + 1;      // not past the first or last
  if (next < 0 || next >= count()) return;
  scrollToItem(item(next));
  // The cursor now lies over another item: the mark follows it.
  QListWidgetItem* underNow = itemAt(cursor_);
  // Scrolling under a resting cursor sends no mouse move, so the item under it has to be looked up
  // again here.
  under_ = underNow != nullptr ? row(underNow) : -1;
  viewport()->update();
}

// Compares with the item seen at the previous tick, so a cursor resting on one item causes no
// repaint from this timer.
void CSewingOrderList::OnMarkTimer() {
  if (source_ < 0) return;
  if (under_ == underAtTick_) return;
  underAtTick_ = under_;
  viewport()->update();
}

void CSewingOrderList::mouseReleaseEvent(QMouseEvent* event) {
  // Copied first, because EndDrag resets source_ to -1.
  const int source = source_;
  EndDrag();
  QListWidgetItem* item = itemAt(event->position().toPoint());
  const int target = item != nullptr ? row(item) : -1;
  // A release outside the items, on the dragged item itself or without a drag is no drop and goes
  // to the base handler.
  if (source >= 0 && target >= 0 && target != source) {
    // The base handler is skipped after a drop, because Dropped may have refilled the list and
    // deleted the items the press referred to.
    owner_->Dropped(source, target);
    return;
  }
  QListWidget::mouseReleaseEvent(event);
}

void CSewingOrderList::paintEvent(QPaintEvent* event) {
  // The items are painted first so that the mark lies on top of them.
  QListWidget::paintEvent(event);
  if (source_ < 0 || under_ < 0 || under_ == source_) return;
  // The insertion mark: below the item when the dragged one comes from
  // above, else above it.
  const QRect r = visualItemRect(item(under_));
  QPainter p(viewport());
  p.setPen(QPen(Qt::black, 2));
  const int y = source_ < under_ ? r.bottom() : r.top();
  p.drawLine(r.left(), y, r.right(), y);
}

CSewingOrderDlg::CSewingOrderDlg(QWidget* view) : QDialog(view, Qt::Tool) {
  setObjectName(QStringLiteral("CSewingOrderDlg"));
  setModal(false);
  setWindowTitle(DialogText(kTextBase));
  auto* layout = new QVBoxLayout(this);
  list_ = new CSewingOrderList(this);
  layout->addWidget(list_);
  auto* buttons = new QHBoxLayout;
  // Control id and text offset of each button, from left to right. The connections below use the
  // same positions in made[], so a changed order here needs the same change there.
  const struct {
    int id, text;
  } keys[] = {{394, 1}, {2, 2}, {1, 3}};
  QPushButton* made[3] = {};
  for (int i = 0; i < 3; ++i) {
    made[i] = new QPushButton(DialogText(kTextBase + keys[i].text), this);
    made[i]->setObjectName(QStringLiteral("ctl%1").arg(keys[i].id));
    buttons->addWidget(made[i]);
  }
  // Enter closes the window unless another button has the focus.
  made[1]->setDefault(true);
  layout->addLayout(buttons);
  connect(made[0], &QPushButton::clicked, this, [this] { OnAutomatic(); });
  connect(made[1], &QPushButton::clicked, this, [this] { Close(); });
  connect(made[2], &QPushButton::clicked, this, [] { ::ShowHelpTopic(kHelpTopic); });
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
}

// May be called while the window is already open: the list is then refilled, the locks are set
// again and the window comes to the front.
void CSewingOrderDlg::Open() {
  RebuildList();
  SetToolState(kStateSewingOrderWindow, kNoSubTool);
  HostLockMenus(1);
  sq5::PublishDocumentData(1);
  HostLockToolbars(1);
  g_PerforationVariant = 0;
  // The first opening shows three elements at once (fewer for a smaller
  // pattern), within the screen; the user's size is kept after.
  if (!sized_ && !testAttribute(Qt::WA_Resized)) {
    sized_ = true;
    // An empty list still gets the height of one row.
    const int rows = std::clamp(list_->count(), 1, 3);
    const int itemHeight = list_->iconSize().height() + 2 * list_->fontMetrics().height() + 12;
    // Takes the list's own size hint out of the layout's height and puts the wanted rows in its
    // place. With 100-pixel icons and a font height of 16 a row is 100 + 32 + 12 = 144, so three
    // rows add 432 plus the frame.
    const int wanted = layout()->sizeHint().height() - list_->sizeHint().height() +
                       rows * itemHeight + 2 * list_->frameWidth();
    int limit = wanted;
    // At most three quarters of the usable screen height: 810 of 1080. Without a screen the wanted
    // height stands.
    if (const QScreen* screen = this->screen()) limit = screen->availableGeometry().height() * 3 / 4;
    resize(std::max(width(), sizeHint().width()), std::min(wanted, limit));
  }
  show();
  raise();
}

void CSewingOrderDlg::Rebuild() { RebuildList(); }

void CSewingOrderDlg::RebuildList() {
  // Clearing and filling can change the selection; the flag keeps OnSelectionChanged from acting
  // on a half-built list.
  rebuilding_ = true;
  list_->clear();
  CVRD42KDoc* doc = GetEditDoc();
  // Sewing index of the first listed element. It stays -1 without a document or when only
  // back-tacks exist, and then nothing is selected or shown.
  int first = -1;
  if (doc != nullptr) {
    int index = 0;
    for (CSewing* e : doc->sewingList) {
      if (e->kind != kSewBackTack) {
        auto* item = new QListWidgetItem(QIcon(ThumbnailPixmap(*e)),
                                         QString::number(list_->count() + 1), list_);
        item->setData(kSewingIndexRole, index);
        item->setData(kKindRole, static_cast<int>(e->kind));
        if (first < 0) first = index;
      }
      // Counts back-tacks as well, so that the stored index fits the document's list, while the
      // visible numbers run 1, 2, 3 without gaps.
      ++index;
    }
  }
  rebuilding_ = false;
  if (first < 0) return;
  ShowElementInView(first);
  // The flag is off again by now, so this selection also passes through OnSelectionChanged.
  list_->setCurrentRow(0);
}

void CSewingOrderDlg::ShowElementInView(int sewingIndex) {
  CVRD42KDoc* doc = GetEditDoc();
  // An index kept in an item can be out of range once the document has changed; such a call does
  // nothing.
  if (doc == nullptr || sewingIndex < 0 || sewingIndex >= doc->sewingList.GetCount()) return;
  CSewing* element = doc->sewingList.GetAt(doc->sewingList.FindIndex(sewingIndex));
  g_CurShapePos = nullptr;
  g_CurPointShapePos = nullptr;
  MakeElementCurrent(2, element);
  g_CurNeedleIndex = 0;
  HostRedraw();
}

// Uses the position in SewingOrderItems() as the list row, so both must leave out the same
// elements and keep the same order. An element not found leaves the selection as it is.
void CSewingOrderDlg::Select(CSewing* element) {
  const std::vector<CSewing*> items = SewingOrderItems();
  for (size_t k = 0; k < items.size(); ++k) {
    if (items[k] != element) continue;
    list_->setCurrentRow(static_cast<int>(k));
    list_->scrollToItem(list_->item(static_cast<int>(k)));
    return;
  }
}

void CSewingOrderDlg::OnSelectionChanged() {
  if (rebuilding_) return;
  QListWidgetItem* item = list_->currentItem();
  // The signal also comes when an item loses its selection, hence the isSelected() test.
  if (item != nullptr && item->isSelected()) ShowElementInView(item->data(kSewingIndexRole).toInt());
}

// Both arguments are list rows, not sewing indexes. The element's pointer is fetched before the
// move, because its row is different afterwards; RebuildList selects the first row, and Select
// then goes back to the moved element. A nonzero result of MoveOrderItem ends the drop with list
// and undo state untouched.
void CSewingOrderDlg::Dropped(int from, int to) {
  const std::vector<CSewing*> items = SewingOrderItems();
  if (from < 0 || static_cast<size_t>(from) >= items.size()) return;
  CSewing* moved = items[static_cast<size_t>(from)];
  if (MoveOrderItem(from, to) != 0) return;
  Editor().undo().RefreshUndo();
  RebuildList();
  Select(moved);
  HostRedraw();
}

// No element is selected again afterwards, so the selection ends on the first row.
void CSewingOrderDlg::OnAutomatic() {
  RunAutoSewingOrder();
  Editor().undo().RefreshUndo();
  RebuildList();
  HostRedraw();
}

void CSewingOrderDlg::Close() {
  // Keeps a call that arrives while closing is in progress from releasing the locks a second time.
  if (closing_) return;
  closing_ = true;
  HostLockMenus(0);
  sq5::PublishDocumentData(0);
  HostLockToolbars(0);
  if (EditDocumentIsEmpty()) sq5::PublishDocumentData(1);
  // The tool state is reset only if it is still this window's; a state set by something else in
  // the meantime is kept.
  if (g_ToolState == kStateSewingOrderWindow) ResetToolState(2);
  hide();
  closing_ = false;
}

void CSewingOrderDlg::closeEvent(QCloseEvent* event) {
  Close();
  event->accept();
}

void RegisterSewingOrderWindow(QWidget* view) {
  auto* window = new CSewingOrderDlg(view);
  InstallProvider<SewingOrderWindow>(*window);
  // The base pointer is taken now, because destroyed() is emitted from QObject's destructor, when
  // the CSewingOrderDlg part no longer exists.
  const SewingOrderWindow* installed = window;
  QObject::connect(window, &QObject::destroyed,
                   [installed] { UninstallProvider<SewingOrderWindow>(*installed); });
}

}  // namespace sq5
