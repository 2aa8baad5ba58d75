#include "hosts/script/script_reader.h"

namespace kd::platform {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The first line of rest, taken off it with its line end.
std::string_view take_line(std::string_view& rest) {
  const std::size_t end = rest.find_first_of("\r\n");
  const std::string_view text = rest.substr(0, end);
  std::size_t skip = end == std::string_view::npos ? rest.size() : end + 1;
  if (end != std::string_view::npos && rest[end] == '\r' && end + 1 < rest.size() &&
      rest[end + 1] == '\n') {
    ++skip;
  }
  rest.remove_prefix(skip);
  return text;
}

}  // namespace

ScriptReader::ScriptReader(std::string_view script) : rest_(script) {
  // Editors on Windows start a UTF-8 file with a byte-order mark.
  if (rest_.starts_with(kByteOrderMark)) rest_.remove_prefix(kByteOrderMark.size());
  // UTF-16's own mark, or text whose every other byte is NUL (ASCII in UTF-16).
  utf16_ = script.starts_with("\xFF\xFE") || script.starts_with("\xFE\xFF") ||
           (script.size() >= 2 && (script[0] == '\0') != (script[1] == '\0'));
  line_events_.reserve(3);
}

const ScriptEvent* ScriptReader::next() {
  while (taken_ >= line_events_.size()) {
    if (rest_.empty()) return nullptr;
    line_events_.clear();
    taken_ = 0;
    parse_line(take_line(rest_), ++line_, utf16_, line_events_);
  }
  return &line_events_[taken_++];
}

ScriptSummary check_script(std::string_view script) {
  ScriptSummary s;
  ScriptReader reader(script);
  while (const ScriptEvent* e = reader.next()) {
    ++s.events;
    s.pumps += e->pumps;
  }
  s.last_line = reader.line();
  return s;
}

std::string_view script_line(std::string_view script, long number) {
  if (number < 1) return {};
  if (script.starts_with(kByteOrderMark)) script.remove_prefix(kByteOrderMark.size());
  for (long n = 1; n < number && !script.empty(); ++n) take_line(script);
  return take_line(script);
}

}  // namespace kd::platform
