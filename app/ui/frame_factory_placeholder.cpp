// A plain main window that stands in for the main frame until the frame
// module provides its own CreateMainFrame.
#include <QLabel>
#include <QMainWindow>

#include "app/ui/frame_factory.h"

QMainWindow* CreateMainFrame() {
  auto* frame = new QMainWindow;
  frame->setWindowTitle(QStringLiteral("SQ-5"));
  frame->setCentralWidget(new QLabel(QStringLiteral("SQ-5"), frame));
  frame->resize(800, 600);
  return frame;
}
