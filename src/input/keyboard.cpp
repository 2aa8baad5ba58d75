#include "input/keyboard.h"

#include "machine/machine.h"

namespace kd {

std::int16_t Tastaturerkennung() {
  platform::Machine& m = platform::machine();
  // The BIOS service: wait for the next keystroke and take it out of the buffer.
  while (m.keys.empty()) m.wait_input();
  platform::KeyStroke k = m.keys.pop();
  if (k.ch != 0) return k.ch;
  return static_cast<std::int16_t>(256 + k.scan);
}

int kbhit() {
  platform::Machine& m = platform::machine();
  if (m.console_pending || !m.keys.empty()) return 1;
  m.pump(platform::PumpReason::kKeyboard);
  return m.keys.empty() ? 0 : 1;
}

int getch() {
  platform::Machine& m = platform::machine();
  if (m.console_pending) {
    int scan = *m.console_pending;
    m.console_pending.reset();
    return scan;
  }
  while (m.keys.empty()) m.wait_input();
  platform::KeyStroke k = m.keys.pop();
  if (k.ch != 0) return k.ch;
  m.console_pending = k.scan;
  return 0;
}

}  // namespace kd
