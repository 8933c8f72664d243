/*
 * Finds the caption that the user sees at a dialog field and hands it, in the UI code page, to
 * whoever asks the installed provider. A request goes from the owner pointer to an open window,
 * from the control number to the child named "ctl<number>", and from there to FieldLabelText. An
 * empty string at any stage means that there is no label to show.
 */
#include "dialogs/ui/field_labels.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <string>

#include "dialogs/field_checks.h"
#include "platform/providers.h"
#include "platform/resource_text.h"

namespace sq5 {

namespace {

// Turns "&Width :" into "Width": the loop takes off the colon and the final trim removes the space
// that stood before it. A text of nothing but "&" and colons becomes empty, which callers treat as
// no label.
QString Clean(QString text) {
  text.remove(QLatin1Char('&'));
  text = text.simplified();
  while (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A)))  // ":" and "："
    text.chop(1);
  return text.trimmed();
}

// The layout that holds `field` directly, and its index there.
QLayout* HoldingLayout(QLayout* layout, const QWidget* field, int* index) {
  // A widget or spacer item has no layout, so the recursion below ends here.
  if (layout == nullptr) return nullptr;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == field) {
      *index = i;
      return layout;
    }
    // The index then counts within the returned inner layout, not within the outer one.
    if (QLayout* inner = HoldingLayout(item->layout(), field, index)) return inner;
  }
  return nullptr;
}

QString LabelBefore(QLayout* layout, int index, const QWidget* field) {
  if (auto* form = qobject_cast<QFormLayout*>(layout)) {
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(const_cast<QWidget*>(field))))
      return label->text();
    return {};
  }
  if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    for (int c = column - 1; c >= 0; --c) {
      QLayoutItem* item = grid->itemAtPosition(row, c);
      if (item == nullptr) continue;
      if (auto* label = qobject_cast<QLabel*>(item->widget())) return label->text();
      // Another field in between ends the search: in a row of label, edit, edit, the second edit
      // does not borrow the label of the first.
      if (item->widget() != nullptr) break;
    }
    return {};
  }
  if (qobject_cast<QBoxLayout*>(layout) != nullptr) {
    for (int i = index - 1; i >= 0; --i) {
      QLayoutItem* item = layout->itemAt(i);
      if (auto* label = qobject_cast<QLabel*>(item->widget())) return label->text();
      if (item->widget() != nullptr) break;
    }
  }
  return {};
}

class DialogFieldLabels final : public FieldLabelProvider {
 public:
  std::string FieldLabel(void* owner, int control) override {
    // The owner is one of the open windows (a dialog passes itself).
    QWidget* dialog = nullptr;
    // The owner is compared by address alone, so a pointer to something other than an open window
    // just yields no label.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (static_cast<void*>(window) == owner) dialog = window;
    if (dialog == nullptr) return {};
    const QWidget* field = dialog->findChild<QWidget*>(QStringLiteral("ctl%1").arg(control));
    const QString label = field != nullptr ? FieldLabelText(field) : QString();
    if (label.isEmpty()) return {};
    std::string text;
    if (!Utf8ToUiCodePage(CurrentUiCodePage(), label.toStdString(), &text)) return {};
    return text;
  }
};

}  // namespace

QString FieldLabelText(const QWidget* field) {
  const QWidget* window = field->window();
  for (const QLabel* label : window->findChildren<QLabel*>())
    if (label->buddy() == field && !Clean(label->text()).isEmpty()) return Clean(label->text());
  // The layout that holds the field may belong to an ancestor rather than to the direct parent, so
  // the search climbs. Once that layout is found, outer ones are not tried, even when it gives no
  // label.
  for (const QWidget* parent = field->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
    int index = -1;
    if (QLayout* layout = HoldingLayout(parent->layout(), field, &index)) {
      const QString before = Clean(LabelBefore(layout, index, field));
      if (!before.isEmpty()) return before;
      break;
    }
  }
  // Climbs from the inside out, so the nearest group with a title wins.
  for (const QWidget* parent = field->parentWidget(); parent != nullptr && parent != window;
       parent = parent->parentWidget())
    if (auto* group = qobject_cast<const QGroupBox*>(parent))
      if (!Clean(group->title()).isEmpty()) return Clean(group->title());
  return {};
}

void InstallFieldLabels() {
  // Static, so the object is still there after this function returns.
  static DialogFieldLabels labels;
  InstallProvider<FieldLabelProvider>(labels);
}

}  // namespace sq5
