// The Windows side of writing files: device names refused before anything
// opens them, files the user may not write kept, attributes and links kept
// as elsewhere, and the order of the calls that make a replacement durable.
// Only NUL is named here: with a check gone it takes the bytes and loses
// them, where COM1 or AUX would reach the machine's ports.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "os/file_error.h"
#include "os/replace_calls_windows.h"
#include "os/utf8_path.h"
#include "os/write_file.h"

namespace kd::platform::os {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

class OsWindowsFiles : public ::testing::Test {
 protected:
  OsWindowsFiles()
      : dir_(fs::temp_directory_path() /
             ("kd-os-windows-" + std::to_string(GetCurrentProcessId()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~OsWindowsFiles() override {
    // Read-only files would stay.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_, ec)) {
      SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return utf8_string(dir_ / name); }
  std::string put(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return path(name);
  }
  std::string text_of(const std::string& name) const {
    std::stringstream s;
    s << std::ifstream(dir_ / name, std::ios::binary).rdbuf();
    return s.str();
  }
  DWORD attributes_of(const std::string& name) const {
    return GetFileAttributesW((dir_ / name).c_str());
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_))
      out.push_back(utf8_string(e.path().filename()));
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path dir_;
};

template <typename Write>
std::string outcome(Write write) {
  try {
    write();
    return "written";
  } catch (const FileError& e) {
    return e.what();
  }
}

TEST_F(OsWindowsFiles, ADevicesNameIsRefusedByEveryWriter) {
  const Bytes bytes = {'p', 'n', 'g'};
  const std::string why = "NUL is a device on Windows, not a file";
  for (const char* name : {"nul.png", "NUL", "Nul.tar.gz", "nul .png", "nul.png. "}) {
    const std::string p = path(name);
    EXPECT_EQ(outcome([&] { replace_file(p, bytes); }), "cannot write: " + why) << name;
    EXPECT_EQ(outcome([&] { write_new_file(p, bytes); }), "cannot create: " + why) << name;
    EXPECT_EQ(outcome([&] { OutputStream out(p); }), "cannot create: " + why) << name;
  }
  try {
    replace_file(path("nul.png"), bytes);
  } catch (const FileError& e) {
    EXPECT_EQ(e.reason(), why);  // what the programs show after the file's name
  }
  EXPECT_EQ(names(), std::vector<std::string>{});
}

TEST_F(OsWindowsFiles, AReadOnlyFileIsRefusedAndKept) {
  put("picture.png", "old");
  ASSERT_TRUE(SetFileAttributesW((dir_ / "picture.png").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(outcome([&] {
              replace_file(path("picture.png"), Bytes{'n', 'e', 'w'});
            }),
            std::string("cannot write: ") + std::strerror(EACCES));
  EXPECT_EQ(outcome([&] { OutputStream out(path("picture.png")); }),
            std::string("cannot create: ") + std::strerror(EACCES));
  EXPECT_EQ(text_of("picture.png"), "old");
  EXPECT_NE(attributes_of("picture.png") & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(names(), std::vector<std::string>{"picture.png"});
}

TEST_F(OsWindowsFiles, AReplacedFileKeepsItsAttributes) {
  put("picture.png", "old");
  ASSERT_TRUE(SetFileAttributesW((dir_ / "picture.png").c_str(),
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
  if ((attributes_of("picture.png") & FILE_ATTRIBUTE_HIDDEN) == 0) {
    GTEST_SKIP() << "this file system keeps no attributes";
  }
  replace_file(path("picture.png"), Bytes{'n', 'e', 'w'});
  EXPECT_EQ(text_of("picture.png"), "new");
  EXPECT_NE(attributes_of("picture.png") & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(names(), std::vector<std::string>{"picture.png"});
}

TEST_F(OsWindowsFiles, AReplacedLinkStaysALink) {
  put("picture.png", "old");
  // (Wine's CreateSymbolicLinkW makes nothing and says it did: the
  // Windows cross test tries a link of the Unix side through the replay.)
  if (!CreateSymbolicLinkW((dir_ / "link.png").c_str(), L"picture.png",
                           SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
      attributes_of("link.png") == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "no symbolic link could be made here";
  }
  replace_file(path("link.png"), Bytes{'n', 'e', 'w'});
  EXPECT_NE(attributes_of("link.png") & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(text_of("picture.png"), "new");
  EXPECT_EQ(names(), (std::vector<std::string>{"link.png", "picture.png"}));
}

// The calls that put a replacing file in place, as they come.
std::vector<std::string> calls_seen;
BOOL WINAPI watched_flush(HANDLE file) {
  LARGE_INTEGER size{};
  GetFileSizeEx(file, &size);
  calls_seen.push_back("flush of " + std::to_string(size.QuadPart) + " bytes");
  return FlushFileBuffers(file);
}
BOOL WINAPI watched_move(LPCWSTR from, LPCWSTR to, DWORD flags) {
  std::string seen = "move";
  if (flags & MOVEFILE_REPLACE_EXISTING) seen += ", replacing";
  if (flags & MOVEFILE_WRITE_THROUGH) seen += ", written through";
  calls_seen.push_back(seen);
  return MoveFileExW(from, to, flags);
}
BOOL WINAPI failing_flush(HANDLE) {
  calls_seen.push_back("flush fails");
  SetLastError(ERROR_WRITE_FAULT);
  return FALSE;
}
BOOL WINAPI failing_move(LPCWSTR, LPCWSTR, DWORD) {
  calls_seen.push_back("move fails");
  SetLastError(ERROR_WRITE_FAULT);
  return FALSE;
}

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
// the move returns once it is on disk: a crash leaves the old picture or the
// new one, never an empty file.
TEST_F(OsWindowsFiles, AReplacingFileIsOnDiskBeforeItTakesTheName) {
  const std::vector<std::string> order = {"flush of 3 bytes", "move, replacing, written through"};
  put("picture.png", "old");
  {
    const WatchedCalls watch({watched_flush, watched_move});
    replace_file(path("picture.png"), Bytes{'n', 'e', 'w'});
    EXPECT_EQ(calls_seen, order) << "an existing file";
    calls_seen.clear();
    replace_file(path("made.png"), Bytes{'x', 'y', 'z'});
    EXPECT_EQ(calls_seen, order) << "a new name";
  }
  EXPECT_EQ(text_of("picture.png"), "new");
  const struct {
    ReplaceCalls calls;
    std::vector<std::string> seen;
  } failures[] = {
      {{failing_flush, watched_move}, {"flush fails"}},
      {{watched_flush, failing_move}, {"flush of 5 bytes", "move fails"}},
  };
  for (const auto& f : failures) {
    const WatchedCalls watch(f.calls);
    EXPECT_NE(outcome([&] {
                replace_file(path("picture.png"), Bytes{'n', 'e', 'w', 'e', 'r'});
              }),
              "written");
    EXPECT_EQ(calls_seen, f.seen);
    EXPECT_EQ(text_of("picture.png"), "new");
    EXPECT_EQ(names(), (std::vector<std::string>{"made.png", "picture.png"}));
  }
}

}  // namespace
}  // namespace kd::platform::os
