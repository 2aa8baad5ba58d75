#pragma once

#include <SDL.h>

#include <optional>

#include "machine/bios_keys.h"

namespace kd::platform {

// What a key press gives the program: a keystroke now, or one whose
// character comes with the text event that follows (typed characters
// follow the desktop's layout; everything else is the physical key).
struct KeyTranslation {
  std::optional<KeyStroke> now;  // deliver at once
  bool wait_for_text = false;    // deliver with the next text event
  std::uint8_t scan = 0;         // scan code for that text
};

// The BIOS key at a physical position, or nullptr for keys a PC lacks.
const BiosKey* bios_key_for(SDL_Scancode sc);

// Translates a key press with its modifiers.
KeyTranslation translate_key(SDL_Scancode sc, Uint16 mods);

}  // namespace kd::platform
