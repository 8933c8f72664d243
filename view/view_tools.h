// The view's own entries of the tool table and the placeholders whose
// operations other libraries install (see view_tools.cpp).
#pragma once

namespace sq5 {

// Installs them in the tool table (again after ResetToolTable).
void RegisterViewTools();

}  // namespace sq5
