/*
 * Resolves a command word to its id, as a number first and then through a name table built on
 * first use.
 */
#include "replay_commands.h"

#include "app/command_ids.h"
#include "replay_script.h"

namespace replay {

// Every named command of app/command_ids.h (generated at build time).
const std::map<std::string, int>& CommandNames() {
  static const std::map<std::string, int> names = {
#include "replay_command_names.inc"
  };
  return names;
}

bool CommandId(const std::string& word, int* id) {
  if (ToInt(word, id)) return true;
  const auto& names = CommandNames();
  auto it = names.find(word);
  // FileNew is retried as kFileNew; a word already starting with k is not.
  if (it == names.end() && !word.empty() && word[0] != 'k') it = names.find("k" + word);
  if (it == names.end()) return false;
  *id = it->second;
  return true;
}

}  // namespace replay
