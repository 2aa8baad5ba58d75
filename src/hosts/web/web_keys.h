#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/keyboard_buffer.h"

namespace kd::platform {

// A browser's key press as KeyboardEvent reports it: the physical key
// ("KeyA", "Tab", "Numpad7"), the first code point of what it types (0 for
// "Shift", "ArrowUp" and other named keys), and the modifiers.
struct BrowserKey {
  std::string_view code;
  std::uint32_t typed = 0;
  bool shift = false, ctrl = false, alt = false, meta = false;
};

// Who a key press belongs to.
enum class KeyOwner {
  kBrowser,     // the browser's own shortcuts and keys a PC lacks
  kProgram,     // a BIOS keystroke for the program
  kScreenshot,  // the page's screenshot key, as on the desktop
};

struct WebKey {
  KeyOwner owner = KeyOwner::kBrowser;
  KeyStroke stroke;  // for kProgram
};

// The same keystrokes the desktop delivers. Typed characters of the main
// block follow the browser's layout; keypad digits and point are what the
// keypad typed (with Num Lock off they are the cursor block). Presses with
// Ctrl, Alt or Meta are left to the browser, so its shortcuts keep working.
WebKey translate_browser_key(const BrowserKey& key);

}  // namespace kd::platform
