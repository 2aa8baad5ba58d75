#pragma once

// The calls that put a replacing file in place, in the order they must come:
// the new file's bytes on disk (fsync), then its move to the old name
// (rename), then the folder's new entry on disk (fsync of the folder). A
// crash at any moment then leaves either the old file or the whole new one.
// They are called through this table so that a test can watch the order;
// the program never changes it.
namespace kd::platform::os {

struct ReplaceCalls {
  int (*fsync)(int fd);  // of the new file, then of its folder
  int (*rename)(const char* from, const char* to);
};

ReplaceCalls& replace_calls();

}  // namespace kd::platform::os
