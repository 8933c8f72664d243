#include "shell/bar_icons.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace sq5 {

namespace {

QImage RenderSvg(const QString& path, const QSize& size, QIcon::Mode mode) {
  if (size.isEmpty()) return {};
  QSvgRenderer renderer(path);
  if (!renderer.isValid()) return {};
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Square pictures; a button that is not square gets it centred.
    const int side = qMin(size.width(), size.height());
    renderer.render(&painter, QRectF((size.width() - side) / 2.0, (size.height() - side) / 2.0, side, side));
  }
  if (mode == QIcon::Disabled) {
    // Greyed: the grey level of each pixel, faded to a third of its cover.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
      for (int x = 0; x < grey.width(); ++x) {
        const QRgb p = line[x];
        const int level = 96 + qGray(p) * 5 / 8;
        line[x] = qRgba(level, level, level, qAlpha(p) * 2 / 5);
      }
    }
    return grey;
  }
  return image;
}

// Draws the SVG anew for each size asked, instead of scaling one bitmap.
class SvgIconEngine : public QIconEngine {
 public:
  explicit SvgIconEngine(QString path) : path_(std::move(path)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = qMin(size.width(), size.height());
    return {side, side};
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  // The size asked for is in device pixels already (the icon's size times
  // the screen's ratio); the ratio is kept on the pixmap.
  QPixmap scaledPixmap(const QSize& pixels, QIcon::Mode mode, QIcon::State, qreal scale) override {
    const QString key = QStringLiteral("sq5icon:%1:%2x%3:%4")
                            .arg(path_).arg(pixels.width()).arg(pixels.height()).arg(int(mode));
    QPixmap cached;
    if (!QPixmapCache::find(key, &cached)) {
      cached = QPixmap::fromImage(RenderSvg(path_, pixels, mode));
      QPixmapCache::insert(key, cached);
    }
    cached.setDevicePixelRatio(scale);
    return cached;
  }

  QIconEngine* clone() const override { return new SvgIconEngine(path_); }
  QString key() const override { return QStringLiteral("sq5svg"); }
  bool isNull() override { return !QFile::exists(path_); }

 private:
  QString path_;
};

}  // namespace

QString CommandIconPath(int commandId) { return QStringLiteral(":/icons/%1.svg").arg(commandId); }

bool HasCommandIcon(int commandId) { return QFile::exists(CommandIconPath(commandId)); }

QIcon CommandIcon(int commandId) {
  if (!HasCommandIcon(commandId)) return {};
  return QIcon(new SvgIconEngine(CommandIconPath(commandId)));
}

QImage RenderCommandIcon(int commandId, int size, QIcon::Mode mode) {
  if (!HasCommandIcon(commandId)) return {};
  return RenderSvg(CommandIconPath(commandId), QSize(size, size), mode);
}

}  // namespace sq5
