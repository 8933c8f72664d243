// The one way a user's file is written: a temporary file beside it, synced
// and renamed over it; the file it replaced let go of on the task pool's
// threads.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/file_lock.h"
#include "platform/temp_dir.h"

namespace {

using sq5test::TempDir;

std::string ReadAll(const std::string& path) {
  std::string data;
  EXPECT_EQ(sq5::ReadWholeFile(path, &data, size_t{1} << 24), 0) << path;
  return data;
}

int OpenDescriptors() {
  int count = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

TEST(ReplaceFileTest, ReplacesInPlaceKeepingTheModeAndLettingTheOldFileGo) {
  TempDir dir;
  const std::string path = dir.File("A001.M3");
  sq5test::WriteText(path, std::string(300000, 'o'));
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  // A reader of the old file reads it to its end after the replacement.
  const int reader = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);

  sq5::WaitForReplacedFiles();
  const int before = OpenDescriptors();
  for (int i = 0; i < 40; ++i)
    ASSERT_EQ(sq5::ReplaceFile(path, std::string(size_t(1000 + i), char('a' + i % 26))), 0);
  sq5::WaitForReplacedFiles();
  EXPECT_EQ(OpenDescriptors(), before);  // every replaced file closed

  EXPECT_EQ(ReadAll(path), std::string(1039, char('a' + 39 % 26)));
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  std::string old(300000, '\0');
  EXPECT_EQ(pread(reader, old.data(), old.size(), 0), ssize_t(old.size()));
  EXPECT_EQ(old, std::string(300000, 'o'));
  close(reader);

  // Nothing is left beside it.
  int names = 0;
  DIR* folder = opendir(dir.path().c_str());
  ASSERT_NE(folder, nullptr);
  while (const dirent* entry = readdir(folder))
    if (entry->d_name[0] != '.') ++names;
  closedir(folder);
  EXPECT_EQ(names, 1);
}

TEST(ReplaceFileTest, ANewFileAndALinkAreWrittenAsBefore) {
  TempDir dir;
  const std::string fresh = dir.File("new.SQD");
  ASSERT_EQ(sq5::ReplaceFile(fresh, "new"), 0);
  EXPECT_EQ(ReadAll(fresh), "new");

  // A link to a regular file: the link is replaced, its target kept.
  const std::string target = dir.File("target.SQD"), link = dir.File("link.SQD");
  sq5test::WriteText(target, "target");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(sq5::ReplaceFile(link, "through the link"), 0);
  sq5::WaitForReplacedFiles();
  EXPECT_EQ(ReadAll(link), "through the link");
  EXPECT_EQ(ReadAll(target), "target");
  struct stat st{};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

std::set<std::string> Names(const TempDir& dir) {
  std::set<std::string> names;
  DIR* folder = opendir(dir.path().c_str());
  if (folder == nullptr) return names;
  while (const dirent* entry = readdir(folder))
    if (entry->d_name[0] != '.') names.insert(entry->d_name);
  closedir(folder);
  return names;
}

// A save killed half-way leaves the old file and its temporary file; the
// next save of the same target removes the temporary file, and only those
// of its own: not one a running save holds, not another target's, not a
// file of another name.
TEST(ReplaceFileTest, TheNextSaveRemovesTheLeftoverOfASaveKilledHalfWay) {
  TempDir dir;
  const std::string path = dir.File("A001.SQD");
  sq5test::WriteText(path, "old pattern");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sq5::ReplaceFileWith(path, [](std::FILE* file) {
      std::fputs("half a pattern", file);
      std::fflush(file);
      raise(SIGKILL);
      return 0;
    });
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadAll(path), "old pattern");
  std::set<std::string> names = Names(dir);
  ASSERT_EQ(names.size(), 2u);
  names.erase("A001.SQD");
  const std::string leftover = *names.begin();
  ASSERT_EQ(leftover.rfind("A001.SQD.sq5-save-", 0), 0u) << leftover;

  // What the removal leaves alone.
  const std::string held = dir.File("A001.SQD.sq5-save-Held01");
  const std::string others[] = {"B002.SQD.sq5-save-abc123", "A001.SQD.sq5-save-abc",
                                "A001.SQD.backup", "A001.SQD.sq5-save-ab.123"};
  sq5test::WriteText(held, "a save in progress");
  for (const std::string& name : others) sq5test::WriteText(dir.File(name), "kept");
  const int holder = open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);

  ASSERT_EQ(sq5::ReplaceFile(path, "new pattern"), 0);
  sq5::WaitForReplacedFiles();
  EXPECT_EQ(ReadAll(path), "new pattern");
  names = Names(dir);
  EXPECT_EQ(names.count(leftover), 0u);
  EXPECT_EQ(names.count("A001.SQD.sq5-save-Held01"), 1u);
  for (const std::string& name : others) EXPECT_EQ(names.count(name), 1u) << name;
  EXPECT_EQ(names.size(), 2u + std::size(others));
  close(holder);
  // Once its save has let go, the next save removes it too.
  ASSERT_EQ(sq5::ReplaceFile(path, "newer pattern"), 0);
  EXPECT_EQ(Names(dir).count("A001.SQD.sq5-save-Held01"), 0u);
}

}  // namespace
