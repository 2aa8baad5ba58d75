/*
 * Reports how far long work has come, silent for the first second after construction. update may
 * be called for every unit, as it prints only when a new step is reached.
 */
#include "bin/progress.h"

#include "os/terminal.h"

namespace kd {

namespace {

constexpr auto kQuiet = std::chrono::seconds(1);

}  // namespace

Progress::Progress(std::FILE* out, std::string what)
    : out_(out),
      what_(std::move(what)),
      terminal_(platform::os::started_from_terminal()),
      begin_(std::chrono::steady_clock::now()) {}

void Progress::update(std::size_t done, std::size_t total) {
  if (total == 0 || std::chrono::steady_clock::now() - begin_ < kQuiet) return;
  const int percent = static_cast<int>(done * 100 / total);
  // A terminal shows every percent in place, a log every tenth.
  const int step = terminal_ ? 1 : 10;
  // In a log, 37 after 31 is skipped (both give 3) and 40 is printed. As -1 / 10 is 0 too, the
  // second test lets the first line through.
  if (percent / step == shown_ / step && shown_ >= 0) return;
  shown_ = percent;
  std::fprintf(out_, "%s%s: %3d %% (%zu of %zu)%s", terminal_ ? "\r" : "", what_.c_str(), percent,
               done, total, terminal_ ? "" : "\n");
  open_line_ = terminal_;
  std::fflush(out_);
}

void Progress::finish() {
  if (!open_line_) return;
  std::fputc('\n', out_);
  std::fflush(out_);
  open_line_ = false;
}

}  // namespace kd
