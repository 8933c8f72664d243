// The view's own entries of the tool table: the idle state, the modal
// states commands enter, the cut and copy selection, the sewing-order
// window and the bitmap registration (see view_tools.cpp).
#pragma once

namespace sq5 {

// Installs them in the tool table (again after ResetToolTable).
void RegisterViewTools();

}  // namespace sq5
