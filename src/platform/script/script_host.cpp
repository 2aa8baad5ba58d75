/*
 * Turns script text into a list of events and plays them to the machine. The constructor parses
 * the whole script up front, so a malformed line fails before anything is played. pump() and
 * wait() then walk the same position in the list: pump() uses up one pump of an idle step or hands
 * over one event, while wait() jumps over idle steps to the next event. With no step left both
 * throw ScriptExhausted, except on a busy pump.
 */
#include "platform/script/script_host.h"

#include <charconv>
#include <sstream>
#include <stdexcept>

#include "platform/bios_keys.h"
#include "platform/host_event.h"
#include "platform/machine.h"
#include "platform/printable.h"

namespace kd::platform {

namespace {

std::string_view trim(std::string_view s) {
  // Carriage returns go too, so a script with CRLF line ends parses the same.
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// The words are views into s, so the script text must outlive them.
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

long number(std::string_view w, long line, long lo, long hi) {
  long v = 0;
  int base = 10;
  bool negative = false;
  std::string_view digits = w;
  if (!digits.empty() && digits.front() == '-') {
    negative = true;
    digits.remove_prefix(1);
  }
  // A bare "0x" is too short for this branch; decimal parsing then stops at the x and the word is
  // refused. "-0x10" gives -16.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
  const bool whole = ptr == digits.data() + digits.size() && !digits.empty();
  // An overflowing number still has its digits consumed, so it passes here and is reported below
  // as out of range, not as malformed.
  if (!whole || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
    fail(line, "not a number: " + quoted(w));
  }
  if (negative) v = -v;
  if (ec == std::errc::result_out_of_range || v < lo || v > hi) {
    fail(line, quoted(w) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
  }
  return v;
}

std::uint16_t button_bit(std::string_view w, long line) {
  if (w == "left") return 1;
  if (w == "right") return 2;
  if (w == "middle") return 4;
  fail(line, "unknown button " + quoted(w) + " (left, right or middle)");
}

bool is_input(const ScriptEvent& e) {
  // Idle and close steps have no HostEvent form; host_event would turn them into keys.
  return e.kind != ScriptEvent::Kind::kIdle && e.kind != ScriptEvent::Kind::kClose;
}

// The event a key, move, press or release step hands the machine.
HostEvent host_event(const ScriptEvent& e) {
  HostEvent h{HostEvent::Kind::kKey, e.key, e.x, e.y, e.button};
  if (e.kind == ScriptEvent::Kind::kMove) h.kind = HostEvent::Kind::kMove;
  if (e.kind == ScriptEvent::Kind::kPress) h.kind = HostEvent::Kind::kPress;
  if (e.kind == ScriptEvent::Kind::kRelease) h.kind = HostEvent::Kind::kRelease;
  return h;
}

}  // namespace

std::vector<ScriptEvent> parse_script(std::string_view script, long* last_line) {
  std::vector<ScriptEvent> events;
  long line = 0;
  while (!script.empty()) {
    std::size_t nl = script.find('\n');
    std::string_view text = script.substr(0, nl);
    // The last line may lack a newline; then the rest of the script is dropped so the loop ends.
    script.remove_prefix(nl == std::string_view::npos ? script.size() : nl + 1);
    ++line;
    std::string_view body = trim(text);
    if (body.empty() || body.front() == '#') continue;
    std::vector<std::string_view> w = words(body);
    std::string_view cmd = w[0];
    auto need = [&](std::size_t n) {
      if (w.size() != n)
        fail(line, quoted(cmd) + " takes " + std::to_string(n - 1) + " argument(s)");
    };
    ScriptEvent e;
    e.line = line;
    if (cmd == "key") {
      // Three words are the raw form, "key CH SCAN", which key_line writes when no name fits.
      if (w.size() == 3) {
        e.kind = ScriptEvent::Kind::kKey;
        e.key.ch = static_cast<std::uint8_t>(number(w[1], line, 0, 255));
        e.key.scan = static_cast<std::uint8_t>(number(w[2], line, 0, 255));
        events.push_back(e);
        continue;
      }
      need(2);
      std::optional<KeyStroke> k = keystroke_for(w[1]);
      if (!k) fail(line, "unknown key " + quoted(w[1]));
      e.kind = ScriptEvent::Kind::kKey;
      e.key = *k;
      events.push_back(e);
    } else if (cmd == "type") {
      // Taken from the line, not from w, so the spaces between words are typed as well; 4 is the
      // length of "type".
      std::string_view rest = trim(body.substr(4));
      if (rest.empty()) fail(line, "'type' needs text");
      for (char c : rest) {
        std::optional<KeyStroke> k = keystroke_for_char(c);
        if (!k) fail(line, "cannot type " + quoted(std::string_view(&c, 1)));
        e.kind = ScriptEvent::Kind::kKey;
        e.key = *k;
        events.push_back(e);
      }
    } else if (cmd == "move" || cmd == "click") {
      need(3);
      e.kind = ScriptEvent::Kind::kMove;
      e.x = static_cast<int>(number(w[1], line, -32768, 32767));
      e.y = static_cast<int>(number(w[2], line, -32768, 32767));
      events.push_back(e);
      if (cmd == "click") {
        // One click line becomes three events, move, press and release, which are delivered one at
        // a time.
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
      // Zero is refused: deliver() spends one pump on even an empty idle step, which would put
      // delivered_ ahead of total_pumps_.
      e.pumps = static_cast<std::uint32_t>(number(w[1], line, 1, kMaxWait));
      events.push_back(e);
    } else if (cmd == "close") {
      need(1);
      e.kind = ScriptEvent::Kind::kClose;
      events.push_back(e);
    } else {
      fail(line, "unknown command " + quoted(cmd));
    }
  }
  if (last_line != nullptr) *last_line = line;
  return events;
}

ScriptHost::ScriptHost(std::string_view script) {
  events_ = parse_script(script, &last_line_);
  // Events other than idle ones keep the default of 1 pump, so the sum matches what delivered_
  // counts.
  for (const ScriptEvent& e : events_) total_pumps_ += e.pumps;
}

void ScriptHost::deliver(Machine& m) {
  const ScriptEvent& e = events_[next_];
  ++delivered_;
  // A "wait 3" returns here on its first two pumps; the third reaches 3 and moves on to the next
  // step.
  if (e.kind == ScriptEvent::Kind::kIdle && ++idled_ < e.pumps) return;
  idled_ = 0;
  ++next_;
  switch (e.kind) {
    case ScriptEvent::Kind::kIdle:
      break;
    case ScriptEvent::Kind::kClose:
      throw ProgramExit("the script closed the window");
    default:
      platform::deliver(m, host_event(e));
  }
}

void ScriptHost::exhausted() const {
  throw ScriptExhausted("script ended after line " + std::to_string(last_line_) +
                        ": the program waits for more input");
}

void ScriptHost::pump(Machine& m, PumpReason reason) {
  // A computation is instantaneous as far as the script is concerned.
  if (reason == PumpReason::kBusy) {
    ++busy_pumps_;
    return;
  }
  if (finished()) exhausted();
  // The window's rule: a mouse event waits for the program's next read of
  // the driver, so that every press and release of the script is seen.
  const ScriptEvent& next = events_[next_];
  // An event held back stays at next_ and is not counted as delivered, so a later pump tries it
  // again.
  if (is_input(next) && !deliverable(host_event(next), reason, m.mouse)) return;
  deliver(m);
}

void ScriptHost::wait(Machine& m) {
  // A blocking read needs a real event; idle steps pass without one.
  while (true) {
    if (finished()) exhausted();
    const ScriptEvent& e = events_[next_];
    if (e.kind != ScriptEvent::Kind::kIdle) {
      // A blocking read takes the next event whatever its kind, without the deliverable() check of
      // pump().
      deliver(m);
      return;
    }
    // Only the rest of the step is added: after 2 pumps of a "wait 5" this counts 3 more, and
    // remaining() stays exact.
    delivered_ += e.pumps - idled_;
    idled_ = 0;
    ++next_;
  }
}

}  // namespace kd::platform
