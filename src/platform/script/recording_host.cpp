/*
 * Compares the machine's keys and mouse before and after each call to the inner host and writes
 * the difference as script lines. start, pump and wait run through forward(), which counts the
 * pumps that brought nothing. The count is held back and written as a wait just before the next
 * change, at a program exit or by finish(), so a long idle stretch takes few lines.
 */
#include "platform/script/recording_host.h"

#include <cerrno>
#include <cstring>

#include "platform/bios_keys.h"
#include "platform/machine.h"
#include "platform/printable.h"
#include "platform/program_name.h"
#include "platform/script/script_host.h"

namespace kd::platform {

namespace {

constexpr struct {
  std::uint16_t bit;
  const char* name;
} kButtons[] = {{1, "left"}, {2, "right"}, {4, "middle"}};

}  // namespace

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

RecordingHost::RecordingHost(Host& inner, std::FILE* out, std::string name)
    : inner_(inner), out_(out), name_(std::move(name)) {}

// Writes the trailing waits, so the caller's file must still be open here; after an explicit
// finish() the count is zero and nothing more is written.
RecordingHost::~RecordingHost() {
  finish();
}

void RecordingHost::finish() {
  write_waits();
}

RecordingHost::Input RecordingHost::look(const Machine& m) {
  return Input{m.keys.size(), m.mouse.host_x(), m.mouse.host_y(), m.mouse.host_button_bits()};
}

void RecordingHost::line(const std::string& text) {
  if (!ok_) return;
  if (std::fputs((text + "\n").c_str(), out_) < 0 || std::fflush(out_) != 0) {
    ok_ = false;
    std::fprintf(stderr, "%s: recording to %s stopped: %s\n", program_name(),
                 printable(name_).c_str(), std::strerror(errno));
  }
}

void RecordingHost::write_waits() {
  while (idle_ > 0) {
    const std::uint64_t most = kMaxWait;
    // parse_script refuses a wait above kMaxWait, so 2500000 idle pumps become waits of 1000000,
    // 1000000 and 500000.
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
  write_waits();
  // Nothing takes keys out of the buffer during a pump: the new ones are last.
  for (std::size_t i = before.keys; i < now.keys; ++i) {
    const KeyStroke k = m.keys.at(i);
    line(key_line(k.ch, k.scan));
  }
  // The move goes before the buttons, so on replay a press or release happens at the new position.
  if (moved) line("move " + std::to_string(now.x) + " " + std::to_string(now.y));
  for (const auto& b : kButtons) {
    // Bits 1 before and 3 now differ in bit 2 alone, which gives "press right".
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
    // What arrived before the exit is written first; the waits need their own call because
    // write_changes leaves them alone when nothing changed.
    write_changes(m, before);
    write_waits();
    line("close");
    throw;
  }
  if (!write_changes(m, before) && counts_when_idle) ++idle_;
}

void RecordingHost::start(Machine& m) {
  forward(m, false, [&] { inner_.start(m); });
}

void RecordingHost::pump(Machine& m, PumpReason reason) {
  // A computation's pumps are not the script's: it delivers nothing there.
  forward(m, reason != PumpReason::kBusy, [&] { inner_.pump(m, reason); });
}

void RecordingHost::wait(Machine& m) {
  forward(m, false, [&] { inner_.wait(m); });
}

}  // namespace kd::platform
