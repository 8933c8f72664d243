/*
 * Starts a program with posix_spawn and polls it until it ends or its time runs out.
 * RunChildProcess checks the path, sets the child's descriptors, folder, process group and
 * signals, and hands the new pid to WaitFor, which calls the caller back between non-blocking
 * waits. A time-out uses WaitFor again for the grace period before SIGKILL. Errors of the early
 * stat and of the spawn go through the same mapping to a status. The two folder functions stand
 * apart from this and share no state with it.
 */
#include "platform/child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace sq5 {

namespace {

ChildRunStatus StatusOfSpawnError(int error) {
  switch (error) {
    case ENOENT: return kChildNotFound;
    case ENOTDIR: return kChildFolderMissing;
    case ENOEXEC:
    case EACCES: return kChildNotExecutable;
    default: return kChildNotStarted;
  }
}

// Waits for pid up to `milliseconds` (< 0: for ever); true when it ended.
bool WaitFor(pid_t pid, int milliseconds, const ChildRunOptions& o, int* waitStatus) {
  using Clock = std::chrono::steady_clock;
  // For a negative limit this lies in the past, which does no harm because the loop tests the sign
  // before it compares the time.
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const pid_t r = waitpid(pid, waitStatus, WNOHANG);
    if (r == pid) return true;
    // An error other than EINTR, such as ECHILD, would not go away by polling on, so the wait ends
    // here.
    if (r < 0 && errno != EINTR) return true;
    // Tested after waitpid, so a limit of 0 still looks at the child once.
    if (milliseconds >= 0 && Clock::now() >= end) return false;
    if (o.whileWaiting) o.whileWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(o.pollMilliseconds > 0 ? o.pollMilliseconds : 20));
  }
}

}  // namespace

ChildRunResult RunChildProcess(const ChildRunOptions& o) {
  ChildRunResult result;
  if (o.program.empty() || o.program[0] != '/') {
    result.status = kChildNotFound;
    result.error = ENOENT;
    return result;
  }
  // Checked before the start so that the reason is exact (posix_spawn may
  // report a failed exec only through the child's exit status).
  struct stat st {};
  if (stat(o.program.c_str(), &st) != 0) {
    result.error = errno;
    result.status = StatusOfSpawnError(errno);
    return result;
  }
  // The file type is tested too because folders usually carry the execute bit and would pass
  // access alone.
  if (!S_ISREG(st.st_mode) || access(o.program.c_str(), X_OK) != 0) {
    result.error = EACCES;
    result.status = kChildNotExecutable;
    return result;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::string log = o.logFile.empty() ? std::string("/dev/null") : o.logFile;
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Must follow the opening of descriptor 1. Sharing one open file gives both streams one offset,
  // so they append to each other instead of overwriting.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The actions run in the order added, so a relative log path is still resolved in the caller's
  // folder.
  if (!o.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, o.folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group, so that a terminate reaches its children too.
  posix_spawnattr_setpgroup(&attributes, 0);
  // Ignored signals and the blocked mask would otherwise be inherited through the exec, and a
  // child that ignores SIGTERM could not be ended gently.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  // The setters above only store values; without these flags the spawn would disregard them.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                            POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(o.program.c_str()));
  for (const std::string& a : o.arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int rc = posix_spawn(&pid, o.program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) {
    result.error = rc;
    result.status = StatusOfSpawnError(rc);
    return result;
  }

  int waitStatus = 0;
  if (!WaitFor(pid, o.timeLimitMilliseconds > 0 ? o.timeLimitMilliseconds : -1, o, &waitStatus)) {
    // The child leads its own group, so -pid names that group. It has not been reaped yet, so the
    // pid cannot have passed to another process.
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    if (!WaitFor(pid, o.graceMilliseconds > 0 ? o.graceMilliseconds : 0, o, &waitStatus)) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      // Blocks until the killed child is reaped, so that no zombie stays behind.
      while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
      }
    }
    result.status = kChildTimedOut;
    return result;
  }
  if (WIFEXITED(waitStatus)) {
    result.status = kChildExited;
    result.exitCode = WEXITSTATUS(waitStatus);
    // 127: the child could not run the program after the fork.
    if (result.exitCode == 127) result.status = kChildNotStarted;
  } else {
    result.status = kChildSignalled;
  }
  return result;
}

// mkdtemp writes the chosen characters over the X's in place, hence the writable, terminated copy
// of the pattern.
std::string MakePrivateFolder(const std::string& parent, const std::string& prefix) {
  std::string pattern = parent + "/" + prefix + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) return {};  // mkdtemp creates it 0700
  return std::string(buffer.data());
}

// Errors are ignored: a subfolder resists unlink, and then rmdir fails too and leaves the folder
// standing.
void RemoveFolderAndFiles(const std::string& folder) {
  if (folder.empty()) return;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      unlink((folder + "/" + e->d_name).c_str());
    }
    closedir(d);
  }
  rmdir(folder.c_str());
}

}  // namespace sq5
