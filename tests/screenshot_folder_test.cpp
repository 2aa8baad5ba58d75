// Where screenshots go: the choice of folder, and the user's pictures folder
// as the xdg-user-dirs file names it.

#include "bin/screenshot_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "os/pictures_folder.h"
#include "os/xdg_user_dirs.h"

namespace kd {
namespace {

namespace fs = std::filesystem;

// Checks the choice of a screenshot folder in three stages: pure functions driven by tables, real
// files under the temporary folder, and lookups that depend on the process environment. The
// pictures folder found by such a lookup is the third argument of the choice, and one test passes
// it on to check the two together. Temporary paths carry the process id, so test processes running
// side by side stay apart. The environment and the real user id belong to the whole process, so
// tests that change them must put them back.
TEST(ScreenshotFolder, ChosenThenTerminalThenPictures) {
  struct Case {
    const char* chosen;
    bool terminal;
    const char* pictures;
    const char* dir;
    bool make;
  } cases[] = {
      {"shots", false, "/home/u/Bilder", "/work/shots", false},
      {"/tmp/x", true, "/home/u/Bilder", "/tmp/x", false},
      {"", true, "/home/u/Bilder", "/work", false},
      {"", false, "/home/u/Bilder", "/home/u/Bilder/Kolvaro-Draw", true},
      {"", false, "", "/work", false},  // no home folder at all
      // Shown as a person writes them, without "." parts.
      {"./shots/", false, "", "/work/shots", false},
      {"a/./b/.", false, "", "/work/a/b", false},
      {"", false, "/home/u/./Bilder/", "/home/u/Bilder/Kolvaro-Draw", true},
  };
  for (const Case& c : cases) {
    ScreenshotFolder f = screenshot_folder(c.chosen, c.terminal, c.pictures, "/work");
    // Paths compare element by element, and a trailing slash counts as an extra empty element, so
    // "/work/shots/" would not equal "/work/shots".
    EXPECT_EQ(f.dir, fs::path(c.dir)) << c.chosen << " " << c.terminal << " " << c.pictures;
    EXPECT_EQ(f.make, c.make) << c.dir;
  }
}

// --screenshot-dir names what is wrong with the folder it is given.
TEST(ScreenshotFolder, AChosenFolderThatIsNoneSaysWhy) {
  const fs::path dir = fs::temp_directory_path() / ("kd-shot-dir-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  { std::ofstream(dir / "file") << "x"; }
  // 5000 characters exceed the usual limits on a name and on a whole path, so the lookup fails for
  // its length before it can fail as missing.
  const std::string too_long = (dir / std::string(5000, 'a')).string();
  // System reasons come from strerror, so the expected text follows the C library's wording; an
  // empty reason means the folder can be used.
  const std::pair<std::string, std::string> cases[] = {
      {dir.string(), ""},
      {(dir / "file").string(), "not a folder"},
      {(dir / "missing").string(), std::strerror(ENOENT)},
      {(dir / "file" / "x").string(), std::strerror(ENOTDIR)},
      {too_long, std::strerror(ENAMETOOLONG)},
  };
  for (const auto& [path, why] : cases) EXPECT_EQ(folder_problem(path), why) << path.substr(0, 80);
  fs::remove_all(dir);
}

TEST(ScreenshotFolder, AFolderThatCannotBeMadeSaysWhy) {
  const fs::path dir = fs::temp_directory_path() / ("kd-shot-folder-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  { std::ofstream(dir / "Pictures") << "a file where the folder should be"; }
  try {
    // A regular file stands where a parent folder is needed, which stops even root, whom
    // permission bits would not.
    prepare_screenshot_folder({dir / "Pictures" / "Kolvaro-Draw", true});
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_NE(
        what.find("cannot make the folder " + (dir / "Pictures/Kolvaro-Draw").string() + ": "),
        std::string::npos)
        << what;
  }
  prepare_screenshot_folder({dir / "a" / "b", true});
  EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
  fs::remove_all(dir);
}

TEST(XdgUserDirs, TheLastValidLineNamesTheFolder) {
  struct Case {
    const char* text;
    std::optional<std::string> dir;
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/u/Bilder"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"/srv/pics\"",
       "/srv/pics"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/u"},
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"  # quoted\n", "/home/u/My \"Pics\""},
      {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/u/B"},
      {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"relative\"\n", "/home/u/A"},
      {"XDG_PICTURES_DIR=\"$HOMEX/A\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=$HOME/unquoted\n", std::nullopt},
      {"XDG_PICTURES_DIR=\"$HOME/unclosed\n", std::nullopt},
      {"#XDG_PICTURES_DIR=\"$HOME/off\"\n", std::nullopt},
      {"XDG_PICTURES_DIRX=\"$HOME/other\"\n", std::nullopt},
      {"", std::nullopt},
  };
  // The home folder is an argument, so these rows need no environment. A later line wins only if
  // it is valid: "$HOME/A" then "$HOME/B" gives B, but "$HOME/A" then "relative" stays at A.
  for (const Case& c : cases) {
    EXPECT_EQ(platform::xdg_user_dir(c.text, "PICTURES", "/home/u"), c.dir) << c.text;
  }
}

// HOME and XDG_CONFIG_HOME of the test's own, put back afterwards.
class PicturesFolder : public ::testing::Test {
 protected:
  PicturesFolder() {
    dir_ = fs::temp_directory_path() / ("kd-pictures-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "config");
    // Saved before the setenv calls below, or the destructor would put the test's own values back.
    save("HOME");
    save("XDG_CONFIG_HOME");
    // This home folder is never created, so the tests also show that the lookup returns a path
    // without needing it to exist.
    setenv("HOME", (dir_ / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
  }
  ~PicturesFolder() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        // A variable that was unset is removed again, since setting it to an empty string would be
        // a different state.
        unsetenv(name.c_str());
      }
    }
    fs::remove_all(dir_);
  }
  void save(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    // The value is copied because a later setenv can invalidate the pointer from getenv.
    saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  fs::path dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(PicturesFolder, FromUserDirsElsePicturesInTheHomeFolder) {
  const std::string home = (dir_ / "home").string();
  EXPECT_EQ(platform::os::user_pictures_folder(), home + "/Pictures");
  { std::ofstream(dir_ / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"; }
  EXPECT_EQ(platform::os::user_pictures_folder(), home + "/Bilder");
  // A relative XDG_CONFIG_HOME is ignored: ~/.config is read instead.
  setenv("XDG_CONFIG_HOME", "config", 1);
  // The file in the temporary config folder still says Bilder, so a result of Pictures shows that
  // it was not read.
  EXPECT_EQ(platform::os::user_pictures_folder(), home + "/Pictures");
}

// Started without a usable HOME (some service managers): the account's home
// folder from the password file, so the screenshots still go to the user's
// pictures and not to wherever the program was started.
TEST_F(PicturesFolder, WithoutHomeTheAccountsHomeFolder) {
  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  // Copied at once, since getpwuid returns static storage that a later lookup may overwrite.
  const std::string account = pw->pw_dir;
  ASSERT_EQ(account.substr(0, 1), "/") << "the test needs an account with a home folder";
  const fs::path user_dirs = dir_ / "config" / "user-dirs.dirs";
  for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
    const std::string shown = home != nullptr ? std::string("\"") + home + "\"" : "unset";
    if (home != nullptr) {
      setenv("HOME", home, 1);
    } else {
      unsetenv("HOME");
    }
    // Clears the file the previous round wrote, so the fallback is tested first each time; in the
    // first round there is nothing to remove, which is no error.
    fs::remove(user_dirs);
    EXPECT_EQ(platform::os::user_pictures_folder(), account + "/Pictures") << shown;
    { std::ofstream(user_dirs) << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"; }
    const std::string pictures = platform::os::user_pictures_folder();
    EXPECT_EQ(pictures, account + "/Bilder") << shown;
    const ScreenshotFolder f = screenshot_folder("", false, pictures, "/work");
    EXPECT_EQ(f.dir, fs::path(account) / "Bilder" / "Kolvaro-Draw") << shown;
    EXPECT_TRUE(f.make) << shown;
  }
}

// An account the password file does not know, and no HOME: no pictures
// folder, so screenshots go to the current directory (the table above).
// Only the real user id changes, for the one call, as root only.
TEST_F(PicturesFolder, WithoutHomeOrAnAccountEntryNoFolder) {
  uid_t stranger = 54321;
  while (getpwuid(stranger) != nullptr) ++stranger;
  const uid_t real = getuid();
  unsetenv("HOME");
  // The -1 leaves the effective user id alone, so the process stays root and can take its real id
  // back below.
  if (setreuid(stranger, static_cast<uid_t>(-1)) != 0) {
    GTEST_SKIP() << "taking another account needs root";
  }
  const std::string pictures = platform::os::user_pictures_folder();
  // Put back before the result is checked, and asserted because the rest of the process would
  // otherwise run under the stranger's id.
  ASSERT_EQ(setreuid(real, static_cast<uid_t>(-1)), 0);
  EXPECT_EQ(pictures, "");
}

}  // namespace
}  // namespace kd
