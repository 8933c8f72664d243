#include "view/ui/faces.h"

#include "platform/resource_text.h"

namespace sq5 {
namespace {

constexpr const char* kCommandLetterFace = "DejaVu Sans Mono";
constexpr const char* kJapaneseFace = "IPAGothic";
constexpr const char* kLatinFace = "Liberation Sans";
constexpr const char* kChineseFace = "WenQuanYi Micro Hei";

// Faces of the bundles and the installed faces that stand for them: the
// same advance widths where there is such a face (IPAGothic and Liberation
// Sans are drawn to MS Gothic's and Arial's metrics), so that a header
// line is cut where the bundle's face cuts it.
struct Stand {
  const char* bundleFace;
  const char* face;
};
constexpr Stand kStands[] = {
    {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", kJapaneseFace},  // ＭＳ ゴシック
    {"MS Gothic", kJapaneseFace},
    {"Arial", kLatinFace},
    {"SimSun", kChineseFace},
};

}  // namespace

const QFont& CommandLetterFont() {
  static const QFont font = [] {
    QFont f(QString::fromLatin1(kCommandLetterFace));
    f.setStyleHint(QFont::TypeWriter);
    f.setPixelSize(12);
    return f;
  }();
  return font;
}

QString PrintFace(const QString& bundleFace, int codePage) {
  const QString name = bundleFace.trimmed();
  for (const Stand& s : kStands)
    if (name.compare(QString::fromUtf8(s.bundleFace), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(s.face);
  return QString::fromLatin1(codePage == kCodePageChinese ? kChineseFace : kJapaneseFace);
}

QStringList NamedFaces() {
  return {QString::fromLatin1(kCommandLetterFace), QString::fromLatin1(kJapaneseFace),
          QString::fromLatin1(kLatinFace), QString::fromLatin1(kChineseFace)};
}

}  // namespace sq5
