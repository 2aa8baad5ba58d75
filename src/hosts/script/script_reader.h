#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "hosts/script/script_host.h"

namespace kd::platform {

// Reads a script's events as they are played, a line at a time, so a
// script's memory is its text and one line's events, whatever its length.
// A line ends at LF, CR LF or a lone CR (an old Mac editor's). The text
// must outlive the reader; typed texts point into it.
class ScriptReader {
 public:
  explicit ScriptReader(std::string_view script);
  // The next event, or nullptr after the last; valid until the next call.
  // Throws std::runtime_error naming the line of a malformed command.
  const ScriptEvent* next();
  // The lines read so far: the last one's number.
  long line() const { return line_; }

 private:
  std::string_view rest_;
  long line_ = 0;
  std::vector<ScriptEvent> line_events_;  // the current line's (a click has three)
  std::size_t taken_ = 0;
  bool utf16_ = false;  // the start looks like UTF-16: a NUL's message says so
};

// What a whole script holds, read once without keeping its events.
struct ScriptSummary {
  long last_line = 0;
  std::uint64_t events = 0;
  std::uint64_t pumps = 0;  // idle and typed ones included
};
// Throws std::runtime_error naming the line of the first malformed command.
ScriptSummary check_script(std::string_view script);

// Line number (from 1) of script as the reader counts lines, without its
// line end; empty past the last.
std::string_view script_line(std::string_view script, long number);

}  // namespace kd::platform
