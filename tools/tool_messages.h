// The messages of the command-line tools (sq5-dump, sq5-convert): the
// texts of the language bundle beside the program, in the language the
// settings file chooses, printed on standard error in UTF-8. What the
// editor's code would show in a message box (the model table's reader
// reporting skipped lines or a missing fold file) is printed the same way,
// "message N" standing for a text that no bundle gives.
#pragma once

#include <string>

namespace sq5tools {

// Loads the bundle beside the program (without writing the settings file)
// and installs the host that prints what the editor's code would show,
// each line led by "PROGRAM: ". False when no bundle could be loaded:
// messages are then printed by number.
bool LoadToolMessages(const std::string& program);
// A text in the bundle's code page as UTF-8 (as it is when no bundle is
// loaded or it does not convert).
std::string BundleTextToUtf8(const std::string& text);
// The text of message `code` in UTF-8, or "message CODE" without one.
std::string ToolMessageText(int code);

}  // namespace sq5tools
