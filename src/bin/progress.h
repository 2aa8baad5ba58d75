#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace kd {

// A progress line on a stream for work that takes a while: nothing during
// its first second; then, started from a terminal, one line rewritten in
// place, else (a log, a pipe from a script) a line at every tenth of the way.
class Progress {
 public:
  Progress(std::FILE* out, std::string what);
  // done of total units are done.
  void update(std::size_t done, std::size_t total);
  // Ends the line that is shown, if any.
  void finish();

 private:
  std::FILE* out_;
  std::string what_;
  bool terminal_;
  std::chrono::steady_clock::time_point begin_;
  int shown_ = -1;  // the percentage last shown
  bool open_line_ = false;
};

}  // namespace kd
