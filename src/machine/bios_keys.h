#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "machine/keyboard_buffer.h"

namespace kd::platform {

enum class Modifier { kNone, kShift, kCtrl, kAlt };

// One physical key of a PC keyboard (US layout) and what the BIOS reports for
// it alone and with Shift, Ctrl or Alt. A scan code of 0 marks a combination
// the BIOS does not report.
struct BiosKey {
  std::string name;
  KeyStroke plain, shift, ctrl, alt;

  KeyStroke with(Modifier m) const;
  // The keypad's keys are named "KP0" to "KP9", "KP." and so on.
  bool on_keypad() const { return name.starts_with("KP"); }
};

std::span<const BiosKey> bios_keys();

// Looks a key up by name without regard to case ("Tab", "F1", "KP.", "a").
const BiosKey* find_bios_key(std::string_view name);

// A key spec such as "Tab", "Shift+Tab", "Ctrl+O", "Alt+F4"; nullopt when unknown
// or when the BIOS reports nothing for that combination.
std::optional<KeyStroke> keystroke_for(std::string_view spec);

// The keystroke that types one printable character on a US keyboard.
std::optional<KeyStroke> keystroke_for_char(char c);

}  // namespace kd::platform
