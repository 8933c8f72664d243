// The file-system look-ups that the layers above use in place of system
// calls: what a path is (with the error that tells a missing file from an
// unreadable path), the names in a folder, the free space, the access.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/temp_dir.h"

namespace {

using sq5test::TempDir;

TEST(FileSystemTest, StatusOfTellsWhatAPathIs) {
  TempDir dir;
  sq5test::WriteText(dir.File("A001.M3"), "12345");
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);

  const sq5::PathStatus file = sq5::StatusOf(dir.File("A001.M3"));
  EXPECT_TRUE(file.exists && file.regularFile);
  EXPECT_EQ(file.size, 5);
  EXPECT_LE(std::abs(std::difftime(file.modified, std::time(nullptr))), 3600.0);

  for (const std::string& other : {dir.path(), dir.File("fifo")}) {
    const sq5::PathStatus status = sq5::StatusOf(other);
    EXPECT_TRUE(status.exists) << other;
    EXPECT_FALSE(status.regularFile) << other;
  }

  const sq5::PathStatus missing = sq5::StatusOf(dir.File("missing"));
  EXPECT_FALSE(missing.exists);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_EQ(missing.size, -1);
  // A file named as a folder is a bad path, not a missing file.
  EXPECT_EQ(sq5::StatusOf(dir.File("A001.M3/x")).error, ENOTDIR);
}

TEST(FileSystemTest, ListFolderGivesTheNamesWithoutDotEntries) {
  TempDir dir;
  sq5test::WriteText(dir.File("A001.M3"), "x");
  sq5test::WriteText(dir.File(".hidden"), "x");
  ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0700), 0);

  std::vector<std::string> names = {"left over"};
  ASSERT_TRUE(sq5::ListFolder(dir.path(), &names));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "A001.M3", "sub"}));

  names = {"left over"};
  EXPECT_FALSE(sq5::ListFolder(dir.File("missing"), &names));
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(sq5::ListFolder(dir.File("A001.M3"), &names));
}

TEST(FileSystemTest, FreeSpaceAndAccessAreAskedOfTheSystem) {
  TempDir dir;
  sq5test::WriteText(dir.File("file"), "x");
  EXPECT_GE(sq5::FreeSpace(dir.path()), 0);
  EXPECT_EQ(sq5::FreeSpace(dir.File("missing")), -1);
  EXPECT_TRUE(sq5::IsReadable(dir.File("file")));
  EXPECT_TRUE(sq5::IsWritable(dir.File("file")));
  EXPECT_TRUE(sq5::IsWritable(dir.path()));
  EXPECT_FALSE(sq5::IsReadable(dir.File("missing")));
  EXPECT_FALSE(sq5::IsWritable(dir.File("missing")));
}

}  // namespace
