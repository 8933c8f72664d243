// CSewingOrderDlg (template 25017): the modeless sewing-order window beside
// the view. The pattern's sewing elements (back-tacks left out) are listed
// as numbered 100 x 100 thumbnails in sewing order; dragging a thumbnail to
// another place moves its element there with its back-tacks (one undo step
// per drop), the Automatic button runs the automatic sewing order, and the
// element of the selected thumbnail becomes the view's current element.
// While the window is open the tool state is 23 and menus and toolbars are
// locked.
#pragma once

#include <QDialog>
#include <QListWidget>

#include "editing/sewing_order.h"

class QPushButton;
class QTimer;
class CSewing;

namespace sq5 {

class CSewingOrderDlg;

// The thumbnail list. A thumbnail is dragged with the mouse: pressed on its
// item, released over the item it goes to (a feed's item is not dragged).
class CSewingOrderList : public QListWidget {
  Q_OBJECT

 public:
  // The two timers of a drag: the auto-scroll near the list's top and
  // bottom edges, and the redraw of the insertion mark when the item under
  // the cursor changed.
  static constexpr int kScrollTimerId = 32870;
  static constexpr int kScrollPeriodMs = 500;
  static constexpr int kMarkTimerId = 32871;
  static constexpr int kMarkPeriodMs = 100;

  explicit CSewingOrderList(CSewingOrderDlg* owner);
  bool dragging() const { return source_ >= 0; }
  bool timersRunning() const;
  // One tick of each timer (the timers call them while a drag lasts).
  void OnScrollTimer();
  void OnMarkTimer();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void EndDrag();

  CSewingOrderDlg* owner_;
  int source_ = -1;  // the dragged item, -1 none
  int under_ = -1;   // the item under the cursor while dragging
  int underAtTick_ = -1;  // the item under the cursor at the last mark tick
  QPoint cursor_;    // the cursor in the viewport, as the last move left it
  QTimer* scrollTimer_;
  QTimer* markTimer_;
};

class CSewingOrderDlg : public QDialog, public SewingOrderWindow {
  Q_OBJECT

 public:
  static constexpr int kTemplate = 25017;
  static constexpr int kTextBase = 47100;  // caption, Automatic, Close, Help
  static constexpr int kHelpTopic = 40003;
  explicit CSewingOrderDlg(QWidget* view);

  // SewingOrderWindow
  void Open() override;
  void Rebuild() override;
  void Select(CSewing* element) override;
  void Close() override;

  // Rebuilds thumbnails and items from the document.
  void RebuildList();
  // Makes element i of the sewing list the view's current element.
  void ShowElementInView(int sewingIndex);
  // A drop of item `from` on item `to`.
  void Dropped(int from, int to);
  CSewingOrderList* list() const { return list_; }

 protected:
  void reject() override { Close(); }
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnSelectionChanged();
  void OnAutomatic();

  CSewingOrderList* list_;
  bool rebuilding_ = false;
  bool closing_ = false;
  bool sized_ = false;  // given its first size
};

// Makes the window, installs it as the editor's sewing-order window and
// removes it again when the view goes.
void RegisterSewingOrderWindow(QWidget* view);

}  // namespace sq5
