/*
 * Checks how drive-letter paths become local paths, how folders are made and probed, and where the
 * per-user folders lie. The mapping test hands in its own mount table as a callback, so it needs
 * no real drive. The folder test works inside a temporary directory. The last test changes the
 * process environment and puts HOME back at its end.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/temp_dir.h"

namespace {

TEST(PathsTest, DriveLettersMapToTheirMountPoints) {
  // The table knows upper-case letters alone, so "a:" and "e:" pass because the letter is
  // upper-cased before the callback is asked.
  const auto mounts = [](char letter) -> std::string {
    if (letter == 'A') return "/media/floppy/";
    if (letter == 'E') return "/run/media/u/CARD";
    return "";
  };
  const struct { const char* in; bool ok; const char* out; } cases[] = {
      {"A:\\SQ5\\P001.DAT", true, "/media/floppy/SQ5/P001.DAT"},
      {"a:P001.DAT", true, "/media/floppy/P001.DAT"},
      {"e:\\", true, "/run/media/u/CARD/"},
      {"E:", true, "/run/media/u/CARD"},
      {"B:\\x", false, ""},                 // no mount point set
      {"/home/u/a\\b", true, "/home/u/a/b"},  // no drive: separators only
  };
  for (const auto& c : cases) {
    // Starts non-empty so that the B: case shows a failed mapping clears the output.
    std::string out = "junk";
    EXPECT_EQ(sq5::MapDrivePath(c.in, mounts, &out), c.ok) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(PathsTest, MakeFoldersAndWritability) {
  sq5test::TempDir dir;
  EXPECT_EQ(sq5::MakeFolders(dir.File("a/b/c")), 0);
  EXPECT_EQ(sq5::MakeFolders(dir.File("a/b/c")), 0);
  EXPECT_TRUE(sq5::IsFolderWritable(dir.File("a/b/c")));
  sq5test::WriteText(dir.File("f"), "x");
  EXPECT_EQ(sq5::MakeFolders(dir.File("f/g")), ENOTDIR);
  EXPECT_FALSE(sq5::IsFolderWritable(dir.File("f")));
  EXPECT_FALSE(sq5::IsFolderWritable(dir.File("missing")));
}

TEST(PathsTest, UserFoldersFollowTheXdgVariablesAndHome) {
  const std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", "/home/tester", 1);
  unsetenv("XDG_CONFIG_HOME");
  // A relative value is ignored, so the cache folder falls back to .cache under HOME.
  setenv("XDG_CACHE_HOME", "relative/ignored", 1);
  EXPECT_EQ(sq5::HomeFolder(), "/home/tester");
  EXPECT_EQ(sq5::UserConfigFolder(), "/home/tester/.config/SQ-5");
  EXPECT_EQ(sq5::UserCacheFolder(), "/home/tester/.cache/SQ-5");
  setenv("XDG_CONFIG_HOME", "/xdg/conf", 1);
  EXPECT_EQ(sq5::UserConfigFolder(), "/xdg/conf/SQ-5");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_CACHE_HOME");
  setenv("HOME", oldHome.c_str(), 1);
  EXPECT_FALSE(sq5::ProgramFolder().empty());
}

}  // namespace
