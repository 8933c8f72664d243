/*
 * Gathers the matching names and closes the folder before deleting, so that removals cannot
 * disturb the directory walk.
 */
#include "platform/work_files.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace sq5 {

int DeleteMatchingFiles(const std::string& folder, const std::string& pattern) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return 0;
  std::vector<std::string> matches;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) {
      matches.push_back(name);
    }
  }
  closedir(dir);
  int deleted = 0;
  for (const std::string& name : matches) {
    const std::string path = folder + "/" + name;
    struct stat st{};
    // lstat looks at the link itself, so a symbolic link to a folder counts as a file and only the
    // link is removed.
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    if (unlink(path.c_str()) == 0) ++deleted;
  }
  return deleted;
}

}  // namespace sq5
