// The hook through which the application object creates its main frame.
// The frame module provides CreateMainFrame; it builds the main frame with
// its bars, the view and an empty document (the framework's new-file
// processing of the start).
#pragma once

class QMainWindow;

// The new main frame, not yet shown, or null when it cannot be created.
QMainWindow* CreateMainFrame();
