// Named files that are not regular files (a FIFO, a device node, a folder)
// are refused by every reader and never replaced by the settings writer: a
// FIFO would otherwise stall the start-up in open() or read(), and a device
// named through a link would be replaced by a plain file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_lock.h"
#include "platform/instance_lock.h"
#include "platform/profile_file.h"
#include "platform/resource_bundle.h"
#include "platform/resource_qres.h"
#include "platform/temp_dir.h"

namespace {

using sq5test::TempDir;

bool IsFifo(const std::string& path) {
  struct stat st{};
  return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST(NonRegularFileTest, ReadersRefuseAFifoWithoutWaiting) {
  TempDir dir;
  const std::string fifo = dir.File("SQ-5v5.INI");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  std::string data = "old";
  EXPECT_EQ(sq5::ReadWholeFile(fifo, &data, 1 << 20), sq5::kNotRegularFile);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(sq5::ReadWholeFile(dir.path(), &data, 1 << 20), EISDIR);
  EXPECT_EQ(sq5::ReadWholeFile(dir.File("missing"), &data, 1 << 20), ENOENT);

  // Settings: read as empty, never written.
  const sq5::ProfileFile settings(fifo);
  EXPECT_EQ(settings.GetString("HD", "HD_PATH", "default"), "default");
  EXPECT_EQ(settings.WriteString("HD", "HD_PATH", "/x"), sq5::kNotRegularFile);
  EXPECT_TRUE(IsFifo(fifo));

  // A language bundle: the reason names the file.
  const std::string bundle = dir.File("SQ-5_ENG.rcc");
  ASSERT_EQ(mkfifo(bundle.c_str(), 0600), 0);
  sq5::QresArchive archive;
  std::string error;
  EXPECT_FALSE(archive.OpenFile(bundle, &error));
  EXPECT_EQ(error, "not a regular file");
  sq5::LanguageLibrary library;
  error.clear();
  EXPECT_FALSE(library.Load(bundle, &error));
  EXPECT_EQ(error, bundle + ": not a regular file");
  EXPECT_FALSE(library.IsLoaded());

  // The instance counter: the copy still gets a number, from the fallback.
  const std::string shared = dir.File("cache");
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((shared + "/MCNT.TMP").c_str(), 0600), 0);
  sq5::InstanceLock lock;
  sq5::InstanceLock::Options options;
  options.folder = shared;
  options.timeoutMs = 200;
  EXPECT_GT(lock.Acquire(options), 0);
  EXPECT_FALSE(lock.counted());
}

TEST(NonRegularFileTest, SettingsWriterReplacesOnlyRegularFiles) {
  TempDir dir;
  // Through a link to a regular file: the file is rewritten, the link stays.
  const std::string real = dir.File("real.ini");
  sq5test::WriteText(real, "[HD]\nHD_PATH=/a\n");
  const std::string link = dir.File("SQ-5v5.INI");
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  EXPECT_EQ(sq5::ProfileFile(link).WriteString("HD", "HD_PATH", "/b"), 0);
  EXPECT_EQ(sq5::ProfileFile(real).GetString("HD", "HD_PATH", ""), "/b");
  struct stat st{};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  // Through a link to a device node (made here when the user may: root).
  const std::string node = dir.File("null");
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "no device node can be made here";
  }
  const std::string toDevice = dir.File("device.ini");
  ASSERT_EQ(symlink(node.c_str(), toDevice.c_str()), 0);
  EXPECT_EQ(sq5::ProfileFile(toDevice).WriteString("HD", "HD_PATH", "/c"),
            sq5::kNotRegularFile);
  ASSERT_EQ(stat(node.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(sq5::ReplaceFile(node, "text"), sq5::kNotRegularFile);
  ASSERT_EQ(stat(node.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

}  // namespace
