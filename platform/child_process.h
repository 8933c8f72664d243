// Running a helper program as a child process and waiting for it with a
// time limit: the program is started by its absolute path with an argument
// list (no shell, no search path), in a given folder, with standard input
// closed and its output going to a log file. While it runs, the waiting
// caller is called back regularly so that a window can keep drawing.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sq5 {

struct ChildRunOptions {
  // Absolute path of the program; a relative path is refused.
  std::string program;
  // The arguments after the program name (argv[1] onward).
  std::vector<std::string> arguments;
  // The folder the child starts in.
  std::string folder;
  // Standard output and standard error go here (created or truncated);
  // empty: both go to /dev/null.
  std::string logFile;
  // Time limit in milliseconds (<= 0: none). When it passes, the child is
  // sent SIGTERM, and SIGKILL after `graceMilliseconds`.
  int timeLimitMilliseconds = 60000;
  int graceMilliseconds = 2000;
  // Called about every `pollMilliseconds` while the child runs (a window
  // handles its paint events there).
  std::function<void()> whileWaiting;
  int pollMilliseconds = 20;
};

enum ChildRunStatus {
  kChildExited = 0,         // ran and ended by itself (exitCode holds its code)
  kChildSignalled = 1,      // ended by a signal of its own
  kChildTimedOut = 2,       // killed at the time limit
  kChildNotFound = 3,       // the program does not exist (ENOENT)
  kChildFolderMissing = 4,  // a folder of the program's path is missing (ENOTDIR)
  kChildNotExecutable = 5,  // not an executable file (ENOEXEC, EACCES)
  kChildNotStarted = 6,     // any other failure to start
};

struct ChildRunResult {
  ChildRunStatus status = kChildNotStarted;
  int exitCode = -1;
  int error = 0;  // errno of a failed start
};

// Starts the program and waits for it as the options say.
ChildRunResult RunChildProcess(const ChildRunOptions& options);

// Creates a new folder only the current user can use (mode 0700) inside
// `parent`, named `prefix` and six random characters. Empty on failure.
std::string MakePrivateFolder(const std::string& parent, const std::string& prefix);

// Removes a folder and the files directly in it (no subfolders expected).
void RemoveFolderAndFiles(const std::string& folder);

}  // namespace sq5
