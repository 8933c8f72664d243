// A dialog laid out in two columns side by side, under a vertical layout of
// its own (so that rows can still be added below both columns).
#pragma once

class QVBoxLayout;
class QWidget;

namespace sq5 {

struct TwoColumns {
  QVBoxLayout* whole;  // the dialog's layout; the columns are its first row
  QVBoxLayout* left;
  QVBoxLayout* right;
};

TwoColumns LayOutInTwoColumns(QWidget* dialog);

}  // namespace sq5
