#include "view/ui/file_filters.h"

#include "app/message_tables.h"
#include "app/settings.h"
#include "platform/resource_text.h"

namespace sq5 {

QStringList DialogFilters(const std::string& pairs) { return DialogFilters(pairs, nullptr); }

QStringList DialogFilters(const std::string& pairs, QStringList* markers) {
  std::string utf8;
  UiCodePageToUtf8(CurrentUiCodePage(), pairs, &utf8);
  const QStringList parts = QString::fromStdString(utf8).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    if (description.isEmpty()) break;  // "||" ends the filter
    // The description names its patterns in brackets; the dialog reads
    // them from the brackets it is given.
    if (const qsizetype open = description.lastIndexOf(QLatin1Char('(')); open > 0)
      description = description.left(open).trimmed();
    QStringList patterns;
    QString marker;
    for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString pattern = p.trimmed();
      if (pattern.contains(QLatin1Char('[')) || pattern.contains(QLatin1Char(']'))) {
        if (marker.isEmpty()) marker = pattern.section(QLatin1Char('.'), -1);
        continue;
      }
      patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    if (patterns.isEmpty()) continue;
    filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    if (markers != nullptr) markers->append(marker);
  }
  return filters;
}

QStringList OpenDialogFilters() {
  // Text i of the open filter block.
  const auto text = [](int i) { return std::string(GetFileFilterText(0, i - 1)); };
  const std::string uxm = g_UxmRomFileExt;
  const std::string qj = g_QjRomFileExt;
  std::string pairs = text(1) + text(2) + text(16) + text(3);
  // The image entries carry the extensions the settings give the images.
  if (!uxm.empty()) pairs += text(4) + uxm + text(5) + "*.J[-;" + text(6) + uxm + text(7);
  if (!qj.empty()) pairs += text(8) + qj + text(9) + "*.J-];" + text(10) + qj + text(11);
  pairs += text(12) + text(15) + text(13) + text(14);
  return DialogFilters(pairs);
}

}  // namespace sq5
