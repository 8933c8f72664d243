// The labels of the dialogs' fields, for the refusals of the field checks
// (dialogs/field_checks.h): a refused field is named as the dialog shows
// it.
#pragma once

#include <QString>

class QWidget;

namespace sq5 {

// The text that labels `field` in its dialog: a label whose buddy it is,
// else the label before it in its row (grid, form or box layout), else the
// title of the group box it lies in; without "&" and a closing ":".
// Empty when none does.
QString FieldLabelText(const QWidget* field);

// Installs the provider of the field labels (once; the dialogs' start-up).
void InstallFieldLabels();

}  // namespace sq5
