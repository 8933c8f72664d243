// A pattern saved on a full disk: message 153 ("There was not enough disk
// space"), not the system I/O error; the file keeps what it held and no
// temporary file stays beside it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/document.h"
#include "app/file_formats.h"
#include "app/message_ids.h"
#include "tests/platform/temp_dir.h"

namespace {

int Names(const std::string& folder) {
  int names = 0;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return -1;
  while (const dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') ++names;
  closedir(dir);
  return names;
}

// In a child process: 0 when the save was refused with message 153 and
// left the old file as it was, else what went wrong (on stderr).
int SaveOnAFullDisk(const std::string& folder) {
  // A small file system of its own where the test may mount one, else a
  // limit of the file size (the system's EFBIG, told as a full disk too).
  const bool mounted = unshare(CLONE_NEWNS) == 0 &&
                       mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                       mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
  std::fprintf(stderr, "disk full through %s\n", mounted ? "a 64 KB tmpfs" : "a file-size limit");
  CVRD42KDoc doc;
  if (ReadPatternDocument(SQ5_SOURCE_DIR "/tests/fixtures/documents/golden_v6.sqd", doc, {}) != 0) return 10;
  const std::string path = folder + "/P001.SQD";
  if (WritePatternDocument(path, doc, {}) != 0) return 11;
  std::string before = sq5test::ReadText(path);
  if (before.empty()) return 12;
  if (!mounted) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{65536, 65536};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 13;
  }
  // Some 200 KB of needle steps.
  CSewing* e = doc.sewingList.GetHead();
  for (int i = 0; i < 25000; ++i) {
    e->steps.push_back(IntPoint{1, 0});
    e->pointCodes.push_back(0);
  }
  e->needleCount = static_cast<int32_t>(e->steps.size());
  const int result = WritePatternDocument(path, doc, {});
  if (result != sq5::kMsgDiskFull) {
    std::fprintf(stderr, "message %d (%s)\n", result, doc.LastFailure().c_str());
    return 1;
  }
  if (sq5test::ReadText(path) != before) return 2;
  if (Names(folder) != 1) return 3;
  return 0;
}

TEST(DiskFullTest, ASaveOnAFullDiskSaysSoAndKeepsTheOldFile) {
  sq5test::TempDir dir;
  const std::string folder = dir.File("small");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(SaveOnAFullDisk(folder));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 another message, 2 the old file changed, 3 a file left "
                                       "beside it, 10 and up the test's own set-up";
}

}  // namespace
