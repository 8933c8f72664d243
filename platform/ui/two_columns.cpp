/*
 * Nests two empty vertical layouts in a row inside the dialog's own vertical layout and returns
 * all three for the caller to fill.
 */
#include "platform/ui/two_columns.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sq5 {

TwoColumns LayOutInTwoColumns(QWidget* dialog) {
  auto* whole = new QVBoxLayout(dialog);
  auto* columns = new QHBoxLayout;
  whole->addLayout(columns);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);
  return TwoColumns{whole, left, right};
}

}  // namespace sq5
