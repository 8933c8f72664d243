// sq5-replay's command table: every named command of app/command_ids.h,
// so that a script presses a command by its name.
#pragma once

#include <map>
#include <string>

namespace replay {

// Every named command of app/command_ids.h (generated at build time).
const std::map<std::string, int>& CommandNames();
// A command id from a number or an sq5::cmd name, with or without its "k".
bool CommandId(const std::string& word, int* id);

}  // namespace replay
