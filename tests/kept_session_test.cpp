// The session kept between runs: written whole, a folder that cannot be
// written said once, a damaged one moved aside and named, never lost.

#include "bin/kept_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "bin/continue_option.h"

namespace kd {
namespace {

namespace fs = std::filesystem;

// Each test works in a new folder under the system's temporary directory, pointing a KeptSession
// or a script path at places inside it. The outcome is checked from two sides: the message or text
// handed back, and the files on disk, which the helpers read and write without going through
// KeptSession. The folder and its contents go when the fixture is destroyed, so a test must leave
// nothing it needs there.
class KeptSessionTest : public ::testing::Test {
 protected:
  KeptSessionTest()
      : dir_(fs::temp_directory_path() / ("kd-kept-" + std::to_string(std::random_device()()))) {
    fs::create_directories(dir_);
  }
  ~KeptSessionTest() override { fs::remove_all(dir_); }

  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The unnamed stream is closed at the end of the statement, so the text is on disk before the
  // next call reads it.
  static void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }

  fs::path dir_;
};

TEST_F(KeptSessionTest, KeptWholeAndLoadedBack) {
  // Neither "state" nor the folder in it exists yet; the first save has to create both.
  KeptSession kept((dir_ / "state" / "kolvaro-draw").string());
  EXPECT_EQ(kept.save("key Return\n"), "");
  // The second save replaces the first: the file then holds one header and the later text.
  EXPECT_EQ(kept.save("key Return\nkey Tab\n"), "");
  EXPECT_EQ(read(kept.path()), KeptSession::header() + "key Return\nkey Tab\n");
  std::string message;
  const std::optional<std::string> loaded = kept.load(&message);
  ASSERT_TRUE(loaded) << message;
  EXPECT_EQ(*loaded, KeptSession::header() + "key Return\nkey Tab\n");
  // Only the one file: nothing half-written left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "state" / "kolvaro-draw"),
                          fs::directory_iterator()),
            1);
}

TEST_F(KeptSessionTest, AFolderThatCannotBeWrittenIsSaidOnce) {
  // A plain file takes the parent folder's name, so creating the folder fails whatever rights the
  // user has.
  write(dir_ / "state", "a file where the folder should be");
  for (const std::string& folder : {(dir_ / "state" / "kolvaro-draw").string(), std::string()}) {
    KeptSession kept(folder);
    const std::string first = kept.save("key Return\n");
    EXPECT_NE(first.find("session not kept"), std::string::npos) << first;
    // Saving is still impossible here: an empty result means nothing new to report, not that the
    // text was kept.
    EXPECT_EQ(kept.save("key Return\n"), "");
  }
  EXPECT_EQ(read(dir_ / "state"), "a file where the folder should be");
}

TEST_F(KeptSessionTest, ADamagedSessionIsMovedAsideAndNamed) {
  KeptSession kept(dir_.string());
  write(kept.path(), "key Return\nfly 3\n");
  std::string message;
  EXPECT_FALSE(kept.load(&message));
  EXPECT_NE(message.find("script line 2"), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(kept.path()));
  int aside = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
    const std::string name = e.path().filename().string();
    ASSERT_TRUE(name.starts_with("session-damaged-")) << name;
    EXPECT_NE(message.find(name), std::string::npos) << message;
    EXPECT_EQ(read(e.path()), "key Return\nfly 3\n");
    ++aside;
  }
  // Without this count, an empty folder would pass the loop unchecked.
  EXPECT_EQ(aside, 1);
  // None kept: started afresh, said so.
  EXPECT_FALSE(kept.load(&message));
  EXPECT_NE(message.find("no kept session"), std::string::npos) << message;
}

TEST_F(KeptSessionTest, ContinueFromAFile) {
  KeptSession kept(dir_.string());
  std::optional<std::string> script;
  std::string note;
  write(dir_ / "closed.script", "key Return\nwait 3\nclose\n");
  const std::string closed = (dir_ / "closed.script").string();
  // No value means carry on with the script; 1 reports a file that cannot be used.
  EXPECT_EQ(continued_session(&closed, kept, &script, &note), std::nullopt);
  EXPECT_EQ(script, "key Return\nwait 3\n");
  write(dir_ / "bad.script", "key Return\nfly 3\n");
  const std::string bad = (dir_ / "bad.script").string();
  // Cleared so that the check below cannot see the previous call's text.
  script.reset();
  EXPECT_EQ(continued_session(&bad, kept, &script, &note), 1);
  EXPECT_FALSE(script);
  EXPECT_TRUE(fs::exists(bad));  // a file the user named is never moved
  const std::string missing = (dir_ / "missing.script").string();
  EXPECT_EQ(continued_session(&missing, kept, &script, &note), 1);
}

}  // namespace
}  // namespace kd
