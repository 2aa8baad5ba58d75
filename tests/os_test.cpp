// The OS functions: reading what may not be a file, writing without losing
// what was there.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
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
#include "os/replace_calls_posix.h"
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

// What replacing path with "new" gives, done with the rights of a user who
// is not root: in a child that gives up root's rights when the tests run as
// root (as they do; root may write any file), else here.
constexpr uid_t kNobody = 65534;
std::string replace_outcome_as_user(const std::string& path) {
  const auto attempt = [&path] {
    try {
      replace_file(path, Bytes{'n', 'e', 'w'});
      return std::string("replaced");
    } catch (const FileError& e) {
      return std::string(e.what());
    }
  };
  if (::geteuid() != 0) return attempt();
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    const bool user = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 &&
                      ::setuid(kNobody) == 0 && ::geteuid() == kNobody;
    const std::string said = user ? attempt() : "could not give up root's rights";
    (void)!::write(out[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string said;
  char buf[256];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof(buf))) > 0;) said.append(buf, n);
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return said;
}

// A file the user may not write is kept, as cp keeps it, though the folder
// would let a new file be renamed over it; one they may write is replaced.
TEST_F(OsFiles, AFileTheUserMayNotWriteIsRefusedAndKept) {
  const bool root = ::geteuid() == 0;
  // The folder is the user's to write in (as root: anyone's, nobody's too).
  ASSERT_EQ(::chmod(dir_.c_str(), root ? 0777 : 0755), 0);
  const std::string denied = std::string("cannot write: ") + std::strerror(EACCES);
  struct Case {
    const char* name;
    mode_t mode;
    bool users;  // owned by the user who writes (else by root)
    std::string outcome;
  };
  std::vector<Case> cases = {
      {"writable", 0644, true, "replaced"},
      {"read-only", 0444, true, denied},
  };
  if (root) cases.push_back({"root's", 0644, false, denied});
  for (const auto& c : cases) {
    const std::string path = put(c.name, "old");
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    if (root && c.users) {
      ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
    EXPECT_EQ(replace_outcome_as_user(path), c.outcome) << c.name;
    EXPECT_EQ(text_of(path), c.outcome == "replaced" ? "new" : "old") << c.name;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
  }
  std::vector<std::string> expected;
  for (const auto& c : cases) expected.push_back(c.name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names(), expected);  // nothing left beside them
}

// The calls that put a replacing file in place, as they come.
std::vector<std::string> calls_seen;
int watched_fsync(int fd) {
  struct stat st {};
  ::fstat(fd, &st);
  calls_seen.push_back(S_ISDIR(st.st_mode) ? "fsync of the folder"
                                           : "fsync of " + std::to_string(st.st_size) + " bytes");
  return ::fsync(fd);
}
int watched_rename(const char* from, const char* to) {
  calls_seen.push_back("rename");
  return ::rename(from, to);
}
int failing_fsync(int) {
  calls_seen.push_back("fsync fails");
  errno = EIO;
  return -1;
}
int failing_rename(const char*, const char*) {
  calls_seen.push_back("rename fails");
  errno = EIO;
  return -1;
}

// Puts its own calls in for the length of its scope.
class WatchedCalls {
 public:
  explicit WatchedCalls(ReplaceCalls calls) : saved_(replace_calls()) {
    replace_calls() = calls;
    calls_seen.clear();
  }
  ~WatchedCalls() { replace_calls() = saved_; }
  WatchedCalls(const WatchedCalls&) = delete;
  WatchedCalls& operator=(const WatchedCalls&) = delete;

 private:
  ReplaceCalls saved_;
};

// The new file is whole and on disk before it takes the old one's name, and
// the folder's entry on disk after: a crash leaves the old picture or the
// new one, never an empty file.
TEST_F(OsFiles, AReplacingFileIsOnDiskBeforeItTakesTheName) {
  const std::vector<std::string> order = {"fsync of 3 bytes", "rename", "fsync of the folder"};
  const std::string path = put("picture", "old");
  {
    const WatchedCalls watch({watched_fsync, watched_rename});
    replace_file(path, Bytes{'n', 'e', 'w'});
    EXPECT_EQ(calls_seen, order) << "an existing file";
    calls_seen.clear();
    replace_file((dir_ / "made").string(), Bytes{'x', 'y', 'z'});
    EXPECT_EQ(calls_seen, order) << "a new name";
  }
  EXPECT_EQ(text_of(path), "new");
  // A step that fails leaves the old file and nothing beside it.
  const struct {
    ReplaceCalls calls;
    std::vector<std::string> seen;
  } failures[] = {
      {{failing_fsync, watched_rename}, {"fsync fails"}},
      {{watched_fsync, failing_rename}, {"fsync of 5 bytes", "rename fails"}},
  };
  for (const auto& f : failures) {
    const WatchedCalls watch(f.calls);
    try {
      replace_file(path, Bytes{'n', 'e', 'w', 'e', 'r'});
      ADD_FAILURE() << "no exception";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("cannot write: ") + std::strerror(EIO));
    }
    EXPECT_EQ(calls_seen, f.seen);
    EXPECT_EQ(text_of(path), "new");
    EXPECT_EQ(names(), (std::vector<std::string>{"made", "picture"}));
  }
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
