#include "hosts/script/script_host.h"

#include <array>
#include <charconv>
#include <sstream>
#include <stdexcept>

#include "hosts/script/script_reader.h"
#include "machine/bios_keys.h"
#include "machine/history_step.h"
#include "machine/host_event.h"
#include "machine/machine.h"
#include "text/printable.h"

namespace kd::platform {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  while (true) {
    s = trim(s);
    if (s.empty()) break;
    std::size_t end = s.find_first_of(" \t");
    out.push_back(s.substr(0, end));
    if (end == std::string_view::npos) break;
    s.remove_prefix(end);
  }
  return out;
}

// A script's own words in a message: cut short, and escaped, since a script
// may come from anyone and the message goes to a terminal.
std::string quoted(std::string_view w) {
  constexpr std::size_t kShown = 40;
  return "'" + printable(w.substr(0, kShown)) + (w.size() > kShown ? "...'" : "'");
}

[[noreturn]] void fail(long line, const std::string& what) {
  throw std::runtime_error("script line " + std::to_string(line) + ": " + what);
}

bool is_digit(char c, int base) {
  return (c >= '0' && c <= '9') ||
         (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// A number: an optional "-", an optional "0x", then digits of that base and
// nothing else. One sign at most, so no form reaches the negation of the
// smallest long.
long number(std::string_view w, long line, long lo, long hi) {
  int base = 10;
  bool negative = false;
  std::string_view digits = w;
  if (!digits.empty() && digits.front() == '-') {
    negative = true;
    digits.remove_prefix(1);
  }
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  // from_chars would take a sign of its own.
  if (digits.empty() || !is_digit(digits.front(), base)) fail(line, "not a number: " + quoted(w));
  long v = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
  if (ptr != digits.data() + digits.size()) fail(line, "not a number: " + quoted(w));
  // Digits alone give 0..LONG_MAX, whose negation is always a long.
  const long value = negative ? -v : v;
  if (ec == std::errc::result_out_of_range || value < lo || value > hi) {
    fail(line, quoted(w) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
  }
  return value;
}

std::uint16_t button_bit(std::string_view w, long line) {
  if (w == "left") return 1;
  if (w == "right") return 2;
  if (w == "middle") return 4;
  fail(line, "unknown button " + quoted(w) + " (left, right or middle)");
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool is_input(const ScriptEvent& e) {
  return e.kind != ScriptEvent::Kind::kIdle && e.kind != ScriptEvent::Kind::kClose &&
         !is_history_step(e);
}

bool is_history_step(const ScriptEvent& e) {
  return e.kind == ScriptEvent::Kind::kBack || e.kind == ScriptEvent::Kind::kForward;
}

void throw_history_step(const ScriptEvent& e) {
  throw HistoryStep(e.kind == ScriptEvent::Kind::kBack ? HistoryStep::Direction::kBack
                                                       : HistoryStep::Direction::kForward);
}

bool closes_while_busy(const ScriptEvent& e, const Machine& m, std::uint64_t screen_at_input) {
  return e.kind == ScriptEvent::Kind::kClose && e.screen_changes >= 0 &&
         m.fb.generation() - screen_at_input >= static_cast<std::uint64_t>(e.screen_changes);
}

// The event a key, typing, move, press or release step hands the machine;
// typed is how many of a text's characters went before.
HostEvent host_event(const ScriptEvent& e, std::uint32_t typed) {
  HostEvent h{HostEvent::Kind::kKey, e.key, e.x, e.y, e.button};
  if (e.kind == ScriptEvent::Kind::kType) h.key = *typed_key(e.text[typed]);
  if (e.kind == ScriptEvent::Kind::kMove) h.kind = HostEvent::Kind::kMove;
  if (e.kind == ScriptEvent::Kind::kPress) h.kind = HostEvent::Kind::kPress;
  if (e.kind == ScriptEvent::Kind::kRelease) h.kind = HostEvent::Kind::kRelease;
  return h;
}

std::optional<KeyStroke> typed_key(unsigned char c) {
  // A table, as a type line may be long.
  static const auto table = [] {
    std::array<std::optional<KeyStroke>, 256> t;
    for (unsigned b = 0; b < t.size(); ++b) t[b] = keystroke_for_char(static_cast<char>(b));
    return t;
  }();
  return table[c];
}

std::vector<ScriptEvent> parse_script(std::string_view script, long* last_line) {
  std::vector<ScriptEvent> events;
  ScriptReader reader(script);
  while (const ScriptEvent* e = reader.next()) events.push_back(*e);
  if (last_line != nullptr) *last_line = reader.line();
  return events;
}

void parse_line(std::string_view text, long line, bool utf16, std::vector<ScriptEvent>& events) {
  {
    // Neither belongs in a line of text, comments included: a NUL is not
    // the script's end, and a mark inside would be invisible in an editor.
    if (text.find('\0') != std::string_view::npos) {
      if (utf16) fail(line, "a NUL byte: the script looks like UTF-16; save it as UTF-8");
      fail(line, "a NUL byte in " + quoted(trim(text)));
    }
    if (text.find(kByteOrderMark) != std::string_view::npos) {
      fail(line, "a byte-order mark, allowed only at the script's start, in " + quoted(trim(text)));
    }
    std::string_view body = trim(text);
    if (body.empty() || body.front() == '#') return;
    std::vector<std::string_view> w = words(body);
    std::string_view cmd = w[0];
    auto need = [&](std::size_t n) {
      if (w.size() != n)
        fail(line, quoted(cmd) + " takes " + std::to_string(n - 1) + " argument(s)");
    };
    ScriptEvent e;
    e.line = line;
    if (cmd == "key") {
      if (w.size() == 3) {
        e.kind = ScriptEvent::Kind::kKey;
        e.key.ch = static_cast<std::uint8_t>(number(w[1], line, 0, 255));
        e.key.scan = static_cast<std::uint8_t>(number(w[2], line, 0, 255));
        events.push_back(e);
        return;
      }
      need(2);
      std::optional<KeyStroke> k = keystroke_for(w[1]);
      if (!k) fail(line, "unknown key " + quoted(w[1]));
      e.kind = ScriptEvent::Kind::kKey;
      e.key = *k;
      events.push_back(e);
    } else if (cmd == "type") {
      // Kept as text and typed a character a pump: a long line costs its
      // length, not an event a character.
      std::string_view rest = trim(body.substr(4));
      if (rest.empty()) fail(line, "'type' needs text");
      if (rest.size() > kMaxTypedText) fail(line, "'type' text too long");
      for (char c : rest) {
        if (!typed_key(static_cast<unsigned char>(c))) {
          fail(line, "cannot type " + quoted(std::string_view(&c, 1)));
        }
      }
      e.kind = ScriptEvent::Kind::kType;
      e.text = rest;
      e.pumps = static_cast<std::uint32_t>(rest.size());
      events.push_back(e);
    } else if (cmd == "move" || cmd == "click") {
      need(3);
      e.kind = ScriptEvent::Kind::kMove;
      e.x = static_cast<int>(number(w[1], line, -32768, 32767));
      e.y = static_cast<int>(number(w[2], line, -32768, 32767));
      events.push_back(e);
      if (cmd == "click") {
        e.button = 1;
        e.kind = ScriptEvent::Kind::kPress;
        events.push_back(e);
        e.kind = ScriptEvent::Kind::kRelease;
        events.push_back(e);
      }
    } else if (cmd == "press" || cmd == "release") {
      need(2);
      e.kind = cmd == "press" ? ScriptEvent::Kind::kPress : ScriptEvent::Kind::kRelease;
      e.button = button_bit(w[1], line);
      events.push_back(e);
    } else if (cmd == "wait") {
      need(2);
      e.kind = ScriptEvent::Kind::kIdle;
      e.pumps = static_cast<std::uint32_t>(number(w[1], line, 1, kMaxWait));
      events.push_back(e);
    } else if (cmd == "close") {
      if (w.size() > 2 || (w.size() == 2 && !is_digit(w[1].front(), 10))) {
        fail(line, "'close' takes 0 argument(s), or the screen changes of a close while computing");
      }
      e.kind = ScriptEvent::Kind::kClose;
      if (w.size() == 2) e.screen_changes = number(w[1], line, 0, kMaxScreenChanges);
      events.push_back(e);
    } else if (cmd == "back" || cmd == "forward") {
      need(1);
      e.kind = cmd == "back" ? ScriptEvent::Kind::kBack : ScriptEvent::Kind::kForward;
      events.push_back(e);
    } else {
      fail(line, "unknown command " + quoted(cmd));
    }
  }
}

ScriptHost::ScriptHost(std::string_view script) : script_(script) {
  const ScriptSummary summary = check_script(script_);
  last_line_ = summary.last_line;
  total_pumps_ = summary.pumps;
  reader_ = std::make_unique<ScriptReader>(script_);
  advance();
}

ScriptHost::~ScriptHost() = default;

void ScriptHost::advance() {
  if (next_) ++at_.event;
  const ScriptEvent* e = reader_->next();
  next_.reset();
  if (e != nullptr) next_ = *e;
}

bool ScriptHost::finished() const {
  return !next_ || (stop_ && stop_->event == at_.event && stop_->typed <= idled_);
}

void ScriptHost::deliver(Machine& m) {
  const ScriptEvent e = *next_;
  ++delivered_;
  const std::uint32_t step = idled_;
  // An idle or typing step takes its pumps one by one.
  if (++idled_ < e.pumps) {
    if (e.kind == ScriptEvent::Kind::kType) {
      last_delivered_ = {at_.event, step};
      platform::deliver(m, host_event(e, step));
    }
    return;
  }
  if (e.kind != ScriptEvent::Kind::kIdle) last_delivered_ = {at_.event, step};
  idled_ = 0;
  advance();
  switch (e.kind) {
    case ScriptEvent::Kind::kIdle:
      break;
    case ScriptEvent::Kind::kClose:
      throw ProgramExit("the script closed the window");
    case ScriptEvent::Kind::kBack:
    case ScriptEvent::Kind::kForward:
      throw_history_step(e);
    default:
      platform::deliver(m, host_event(e, step));
  }
}

void ScriptHost::exhausted() const {
  throw ScriptExhausted("script ended after line " + std::to_string(last_line_) +
                        ": the program waits for more input");
}

void ScriptHost::start(Machine& m) {
  screen_at_input_ = m.fb.generation();
}

void ScriptHost::pump(Machine& m, PumpReason reason) {
  // A computation is instantaneous as far as the script is concerned, but
  // for a window closed during it: that close comes at the first of its
  // pumps where the screen is as the window's was.
  if (reason == PumpReason::kBusy) {
    ++busy_pumps_;
    if (!finished() && closes_while_busy(*next_, m, screen_at_input_)) deliver(m);
    return;
  }
  screen_at_input_ = m.fb.generation();
  if (finished()) exhausted();
  // The window's rule: a mouse event waits for the program's next read of
  // the driver, so that every press and release of the script is seen.
  if (is_input(*next_) && !deliverable(host_event(*next_, idled_), reason, m.mouse)) return;
  deliver(m);
}

void ScriptHost::wait(Machine& m) {
  screen_at_input_ = m.fb.generation();
  // A blocking read needs a real event; idle steps pass without one.
  while (true) {
    if (finished()) exhausted();
    if (next_->kind != ScriptEvent::Kind::kIdle) {
      deliver(m);
      return;
    }
    delivered_ += next_->pumps - idled_;
    idled_ = 0;
    advance();
  }
}

}  // namespace kd::platform
