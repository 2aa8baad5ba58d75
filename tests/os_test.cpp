// The OS functions: reading what may not be a file, writing without losing
// what was there.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "os/file_error.h"
#include "os/local_time.h"
#include "os/program_folder.h"
#include "os/read_file.h"
#include "os/write_file.h"

namespace kd::platform::os {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

class OsFiles : public ::testing::Test {
 protected:
  OsFiles() : dir_(fs::temp_directory_path() / ("kd-os-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~OsFiles() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string put(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string text_of(const std::string& path) {
    std::stringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
  }
  // What the folder holds, by name.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path dir_;
};

// The message a read gives, or the bytes' text when it succeeds.
std::string read_outcome(const std::string& path, std::size_t cap) {
  try {
    const Bytes b = read_regular_file(path, cap);
    return "read: " + std::string(b.begin(), b.end());
  } catch (const FileError& e) {
    return e.what();
  }
}

TEST_F(OsFiles, ReadsRegularFilesOnlyAndSaysWhyNot) {
  put("plain", std::string("a\r\nb\x1a"
                           "c\0d",
                           8));
  put("big", std::string(101, 'x'));
  fs::create_directory(dir_ / "folder");
  fs::create_symlink("loop2", dir_ / "loop1");
  fs::create_symlink("loop1", dir_ / "loop2");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);  // no writer: must not wait
  struct Case {
    const char* name;
    std::string outcome;
  };
  std::vector<Case> cases = {
      {"plain", "read: " + std::string("a\r\nb\x1a"
                                       "c\0d",
                                       8)},  // binary, all of it
      {"big", "too large"},
      {"folder", "not a regular file but a directory"},
      {"fifo", "not a regular file but a FIFO"},
      {"loop1", std::string("cannot be opened: ") + std::strerror(ELOOP)},
      {"missing", std::string("cannot be opened: ") + std::strerror(ENOENT)},
  };
  // A device of our own with /dev/zero's numbers (as root, as the tests run).
  if (::mknod((dir_ / "zero").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0) {
    cases.push_back({"zero", "not a regular file but a device"});
  }
  for (const auto& c : cases) {
    EXPECT_EQ(read_outcome((dir_ / c.name).string(), 100), c.outcome) << c.name;
  }
  EXPECT_EQ(read_outcome((dir_ / "big").string(), 101), "read: " + std::string(101, 'x'));
}

TEST_F(OsFiles, TheErrorKeepsTheSystemsReasonApart) {
  try {
    read_regular_file((dir_ / "missing").string(), 10);
    FAIL() << "no exception";
  } catch (const FileError& e) {
    EXPECT_EQ(e.kind(), FileError::Kind::kCannotOpen);
    EXPECT_EQ(e.reason(), std::strerror(ENOENT));
  }
}

TEST_F(OsFiles, ANewFileNeverReplacesOne) {
  const std::string path = put("taken", "mine");
  const Bytes bytes = {'n', 'e', 'w'};
  EXPECT_FALSE(write_new_file(path, bytes));
  EXPECT_EQ(text_of(path), "mine");
  const std::string fresh = (dir_ / "fresh").string();
  EXPECT_TRUE(write_new_file(fresh, bytes));
  EXPECT_EQ(text_of(fresh), "new");
  try {
    write_new_file((dir_ / "no" / "such").string(), bytes);
    FAIL() << "no exception";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), std::string("cannot create: ") + std::strerror(ENOENT));
  }
}

TEST_F(OsFiles, ReplacingKeepsPermissionsAndLinksAndLeavesNothingBeside) {
  const std::string path = put("picture", "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  fs::create_symlink("picture", dir_ / "link");
  replace_file((dir_ / "link").string(), Bytes{'n', 'e', 'w'});
  EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
  EXPECT_EQ(text_of(path), "new");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  replace_file((dir_ / "made").string(), Bytes{'x'});
  EXPECT_EQ(text_of((dir_ / "made").string()), "x");
  EXPECT_EQ(names(), (std::vector<std::string>{"link", "made", "picture"}));
}

TEST_F(OsFiles, ReplacingADirectoryOrAFifoNobodyReadsIsRefused) {
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string message;
  } cases[] = {
      {"folder", std::string("cannot write: ") + std::strerror(EISDIR)},
      {"fifo", std::string("cannot write: ") + std::strerror(ENXIO) + " (a FIFO nobody reads)"},
      {"no/such", std::string("cannot write: ") + std::strerror(ENOENT)},
  };
  for (const auto& c : cases) {
    try {
      replace_file((dir_ / c.name).string(), Bytes{'x'});
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
  EXPECT_EQ(names(), (std::vector<std::string>{"fifo", "folder"}));
}

TEST_F(OsFiles, AFifoWithAReaderIsWrittenAndStays) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  replace_file(fifo.string(), Bytes{'h', 'i'});
  char got[8] = {};
  EXPECT_EQ(::read(reader, got, sizeof(got)), 2);
  EXPECT_EQ(std::string(got, 2), "hi");
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(OsFiles, AStreamEmptiesARegularFileAndWritesWholeWrites) {
  const std::string path = put("rec", "an older recording");
  {
    OutputStream out(path);
    EXPECT_EQ(out.write("one\n"), "");
    EXPECT_EQ(out.write("two\n"), "");
  }
  EXPECT_EQ(text_of(path), "one\ntwo\n");
}

// A "disk" that fills up at the given size: a file size limit
// (RLIMIT_FSIZE) with SIGXFSZ ignored, so a write past it fails with EFBIG
// after taking what fits. Both are put back at the end of its scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ok_ = ::getrlimit(RLIMIT_FSIZE, &old_) == 0;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ok_ = ok_ && ::sigaction(SIGXFSZ, &ignore, &saved_) == 0;
    struct rlimit small = old_;
    small.rlim_cur = bytes;
    ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::sigaction(SIGXFSZ, &saved_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  struct rlimit old_ {};
  struct sigaction saved_ {};
  bool ok_ = false;
};

// A disk that fills up takes part of a write: the stream cuts it off again,
// so the file ends after the last whole write. The "disk" fills at 100 bytes.
TEST_F(OsFiles, AFailedWriteLeavesOnlyWholeWrites) {
  const std::string path = (dir_ / "rec").string();
  OutputStream out(path);
  std::string whole, why;
  {
    const FileSizeLimit limit(100);
    ASSERT_TRUE(limit.ok());
    for (int i = 0; i < 20 && why.empty(); ++i) {
      const std::string line = "move " + std::to_string(i * 37) + " 1234\n";
      why = out.write(line);
      if (why.empty()) whole += line;
    }
  }
  EXPECT_EQ(why, std::strerror(EFBIG));
  EXPECT_EQ(text_of(path), whole);
  EXPECT_GT(whole.size(), 80u);
}

// A new file (a screenshot) that the disk cannot take whole: the part that
// went in is removed with the file made for it, and the reason is named.
// The "disk" fills at 100 bytes of the 1000.
TEST_F(OsFiles, ANewFileNotWrittenWholeIsRemoved) {
  const std::string path = (dir_ / "shot.png").string();
  const Bytes bytes(1000, 'p');
  std::string what = "no exception";
  {
    const FileSizeLimit limit(100);
    ASSERT_TRUE(limit.ok());
    try {
      write_new_file(path, bytes);
    } catch (const FileError& e) {
      what = e.what();
      EXPECT_EQ(e.kind(), FileError::Kind::kCannotWrite);
    }
  }
  EXPECT_EQ(what, std::string("cannot write: ") + std::strerror(EFBIG));
  EXPECT_EQ(names(), std::vector<std::string>{});
  // Once there is room the same name takes it whole.
  EXPECT_TRUE(write_new_file(path, bytes));
  EXPECT_EQ(text_of(path), std::string(1000, 'p'));
}

// Our own device with /dev/full's numbers: every write fails, nothing is
// removed.
TEST_F(OsFiles, AFullDeviceFailsWithItsReasonAndStays) {
  const fs::path full = dir_ / "full";
  if (::mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "making a device node needs root: " << std::strerror(errno);
  }
  OutputStream out(full.string());
  EXPECT_EQ(out.write("# a header\n"), std::strerror(ENOSPC));
  try {
    replace_file(full.string(), Bytes{'x'});
    ADD_FAILURE() << "no exception";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), std::string("cannot write: ") + std::strerror(ENOSPC));
  }
  EXPECT_TRUE(fs::is_character_file(full));
  EXPECT_EQ(names(), std::vector<std::string>{"full"});
}

TEST(OsProcess, KnowsItsFolderAndTheLocalTime) {
  EXPECT_TRUE(fs::exists(fs::path(program_folder()) / "os_test")) << program_folder();
  const std::tm t = local_time(0);
  EXPECT_GE(t.tm_year, 69);
  EXPECT_LE(t.tm_year, 70);
}

}  // namespace
}  // namespace kd::platform::os
