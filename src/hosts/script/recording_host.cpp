/*
 * Turns what an inner host does to the machine into script lines. Calls pass through forward,
 * which compares the keyboard buffer and mouse before and after, collects lines in pending_ and
 * hands them to the writer as one batch. Pumps that changed nothing are only counted, and become
 * "wait" lines once something follows or finish is called. After the writer fails or the limit
 * would be passed, calls still reach the inner host but nothing more is written.
 */
#include "hosts/script/recording_host.h"

#include <cstdio>

#include "hosts/script/script_host.h"
#include "machine/bios_keys.h"
#include "machine/history_step.h"
#include "machine/machine.h"
#include "os/program_name.h"
#include "text/printable.h"

namespace kd::platform {

namespace {

constexpr struct {
  std::uint16_t bit;
  const char* name;
} kButtons[] = {{1, "left"}, {2, "right"}, {4, "middle"}};

}  // namespace

// A stroke without a name that reads back as itself is written as two decimal numbers, character
// then scan code.
std::string key_line(std::uint8_t ch, std::uint8_t scan) {
  const KeyStroke k{ch, scan};
  constexpr struct {
    Modifier mod;
    const char* prefix;
  } kMods[] = {{Modifier::kNone, ""},
               {Modifier::kShift, "Shift+"},
               {Modifier::kCtrl, "Ctrl+"},
               {Modifier::kAlt, "Alt+"}};
  for (const BiosKey& key : bios_keys()) {
    for (const auto& m : kMods) {
      if (key.with(m.mod) != k) continue;
      const std::string name = m.prefix + key.name;
      // Only a name that reads back as this very keystroke.
      if (keystroke_for(name) == k) return "key " + name;
    }
  }
  return "key " + std::to_string(ch) + " " + std::to_string(scan);
}

RecordingHost::RecordingHost(Host& inner, os::OutputStream& out, std::string name,
                             std::uint64_t limit)
    : RecordingHost(
          inner, [&out](std::string_view bytes) { return out.write(bytes); }, std::move(name),
          limit) {}

RecordingHost::RecordingHost(Host& inner, Writer write, std::string name, std::uint64_t limit)
    : HostWrapper(inner), write_(std::move(write)), name_(std::move(name)), limit_(limit) {}

// The last waits and lines go out here, so the writer, and a stream behind it, must outlive the
// recorder.
RecordingHost::~RecordingHost() {
  finish();
}

void RecordingHost::finish() {
  write_waits();
  write_pending();
}

RecordingHost::Input RecordingHost::look(const Machine& m) {
  return Input{m.keys.size(), m.mouse.host_x(), m.mouse.host_y(), m.mouse.host_button_bits()};
}

void RecordingHost::line(const std::string& text) {
  pending_ += text;
  pending_ += '\n';
}

void RecordingHost::write_pending() {
  if (pending_.empty()) return;
  // A batch goes in whole or not at all: with a limit of 100 and 90 written, 10 bytes fit and 11
  // end the recording. written_ never passes limit_, so the subtraction cannot wrap; a limit of 0
  // means none.
  if (ok_ && limit_ != 0 && pending_.size() > limit_ - written_) {
    ok_ = false;
    full_ = true;
    std::fprintf(stderr, "%s: recording to %s stopped: the script would pass %llu bytes\n",
                 program_name(), printable(name_).c_str(), static_cast<unsigned long long>(limit_));
    if (on_full_) on_full_();
  }
  if (ok_) {
    const std::string why = write_(pending_);
    if (why.empty()) {
      written_ += pending_.size();
    } else {
      ok_ = false;
      std::fprintf(stderr, "%s: recording to %s stopped: %s\n", program_name(),
                   printable(name_).c_str(), why.c_str());
    }
  }
  // Cleared after a failure too, or the lines would pile up for the rest of the run.
  pending_.clear();
}

void RecordingHost::write_waits() {
  while (idle_ > 0) {
    const std::uint64_t most = kMaxWait;
    const std::uint64_t n = idle_ < most ? idle_ : most;
    line("wait " + std::to_string(n));
    idle_ -= n;
  }
}

bool RecordingHost::write_changes(const Machine& m, const Input& before) {
  const Input now = look(m);
  const bool moved = now.x != before.x || now.y != before.y;
  const bool typed = now.keys > before.keys;
  if (!moved && !typed && now.buttons == before.buttons) return false;
  // The empty pumps came before this input, so their waits must precede its lines.
  write_waits();
  // Nothing takes keys out of the buffer during a pump: the new ones are last.
  for (std::size_t i = before.keys; i < now.keys; ++i) {
    const KeyStroke k = m.keys.at(i);
    line(key_line(k.ch, k.scan));
  }
  // The move goes before the buttons, so that a replayed press lands at the new position.
  if (moved) line("move " + std::to_string(now.x) + " " + std::to_string(now.y));
  for (const auto& b : kButtons) {
    if ((now.buttons & b.bit) == (before.buttons & b.bit)) continue;
    line(std::string((now.buttons & b.bit) != 0 ? "press " : "release ") + b.name);
  }
  return true;
}

template <typename Call>
void RecordingHost::forward(Machine& m, bool counts_when_idle, Call call) {
  const Input before = look(m);
  try {
    call();
  } catch (const ProgramExit&) {
    write_changes(m, before);
    write_waits();
    // Closed during a computation: where, by the screen's changes since the
    // last pump that could deliver, so the replay closes on the same screen.
    line(busy_ ? "close " + std::to_string(m.fb.generation() - screen_at_input_) : "close");
    write_pending();
    throw;
  } catch (const HistoryStep& step) {
    // Where the user asked, so that the replay goes back or forward there.
    write_changes(m, before);
    // With steps left out, the counted waits stay in idle_ and go before the next line written.
    if (history_steps_) {
      write_waits();
      line(step.script_line());
    }
    write_pending();
    throw;
  }
  // Three empty pumps and then a key give "wait 3" before the key's line.
  if (!write_changes(m, before) && counts_when_idle) ++idle_;
  write_pending();
}

void RecordingHost::start(Machine& m) {
  note_input_pump(m);
  forward(m, false, [&] { inner_.start(m); });
}

void RecordingHost::pump(Machine& m, PumpReason reason) {
  // A computation's pumps leave the screen count as it was: 40 at the last input pump and 47 at
  // the close give "close 7".
  if (reason != PumpReason::kBusy) note_input_pump(m);
  busy_ = reason == PumpReason::kBusy;
  // A computation's pumps are not the script's: it delivers nothing there.
  forward(m, reason != PumpReason::kBusy, [&] { inner_.pump(m, reason); });
}

void RecordingHost::wait(Machine& m) {
  note_input_pump(m);
  forward(m, false, [&] { inner_.wait(m); });
}

void RecordingHost::idle(Machine& m, int wait_ms) {
  note_input_pump(m);
  forward(m, false, [&] { inner_.idle(m, wait_ms); });
}

void RecordingHost::note_input_pump(const Machine& m) {
  busy_ = false;
  screen_at_input_ = m.fb.generation();
}

}  // namespace kd::platform
