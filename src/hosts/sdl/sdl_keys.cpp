/*
 * Turns an SDL key press into the BIOS keystroke a PC keyboard would give, or into a promise that
 * the character follows as text. The physical key is looked up by name in a fixed table, the name
 * leads to the BIOS key, and the modifiers and Num Lock then decide what it yields. Nothing is
 * kept between calls: the caller holds the scan code until the text event arrives.
 */
#include "hosts/sdl/sdl_keys.h"

#include <string>

namespace kd::platform {

namespace {

// The name is the lookup key handed to find_bios_key, so it must be spelled exactly as that table
// spells it.
struct ScancodeName {
  SDL_Scancode sc;
  const char* name;
};

// Physical key -> BIOS key name; the BIOS table holds the codes.
constexpr ScancodeName kKeys[] = {
    {SDL_SCANCODE_A, "a"},
    {SDL_SCANCODE_B, "b"},
    {SDL_SCANCODE_C, "c"},
    {SDL_SCANCODE_D, "d"},
    {SDL_SCANCODE_E, "e"},
    {SDL_SCANCODE_F, "f"},
    {SDL_SCANCODE_G, "g"},
    {SDL_SCANCODE_H, "h"},
    {SDL_SCANCODE_I, "i"},
    {SDL_SCANCODE_J, "j"},
    {SDL_SCANCODE_K, "k"},
    {SDL_SCANCODE_L, "l"},
    {SDL_SCANCODE_M, "m"},
    {SDL_SCANCODE_N, "n"},
    {SDL_SCANCODE_O, "o"},
    {SDL_SCANCODE_P, "p"},
    {SDL_SCANCODE_Q, "q"},
    {SDL_SCANCODE_R, "r"},
    {SDL_SCANCODE_S, "s"},
    {SDL_SCANCODE_T, "t"},
    {SDL_SCANCODE_U, "u"},
    {SDL_SCANCODE_V, "v"},
    {SDL_SCANCODE_W, "w"},
    {SDL_SCANCODE_X, "x"},
    {SDL_SCANCODE_Y, "y"},
    {SDL_SCANCODE_Z, "z"},
    {SDL_SCANCODE_1, "1"},
    {SDL_SCANCODE_2, "2"},
    {SDL_SCANCODE_3, "3"},
    {SDL_SCANCODE_4, "4"},
    {SDL_SCANCODE_5, "5"},
    {SDL_SCANCODE_6, "6"},
    {SDL_SCANCODE_7, "7"},
    {SDL_SCANCODE_8, "8"},
    {SDL_SCANCODE_9, "9"},
    {SDL_SCANCODE_0, "0"},
    {SDL_SCANCODE_MINUS, "-"},
    {SDL_SCANCODE_EQUALS, "="},
    {SDL_SCANCODE_LEFTBRACKET, "["},
    {SDL_SCANCODE_RIGHTBRACKET, "]"},
    {SDL_SCANCODE_SEMICOLON, ";"},
    {SDL_SCANCODE_APOSTROPHE, "'"},
    {SDL_SCANCODE_GRAVE, "`"},
    {SDL_SCANCODE_BACKSLASH, "\\"},
    {SDL_SCANCODE_NONUSBACKSLASH, "\\"},
    {SDL_SCANCODE_COMMA, ","},
    {SDL_SCANCODE_PERIOD, "."},
    {SDL_SCANCODE_SLASH, "/"},
    {SDL_SCANCODE_SPACE, "Space"},
    {SDL_SCANCODE_ESCAPE, "Escape"},
    {SDL_SCANCODE_BACKSPACE, "Backspace"},
    {SDL_SCANCODE_TAB, "Tab"},
    {SDL_SCANCODE_RETURN, "Return"},
    {SDL_SCANCODE_KP_ENTER, "Enter"},
    {SDL_SCANCODE_F1, "F1"},
    {SDL_SCANCODE_F2, "F2"},
    {SDL_SCANCODE_F3, "F3"},
    {SDL_SCANCODE_F4, "F4"},
    {SDL_SCANCODE_F5, "F5"},
    {SDL_SCANCODE_F6, "F6"},
    {SDL_SCANCODE_F7, "F7"},
    {SDL_SCANCODE_F8, "F8"},
    {SDL_SCANCODE_F9, "F9"},
    {SDL_SCANCODE_F10, "F10"},
    {SDL_SCANCODE_F11, "F11"},
    {SDL_SCANCODE_F12, "F12"},
    {SDL_SCANCODE_HOME, "Home"},
    {SDL_SCANCODE_UP, "Up"},
    {SDL_SCANCODE_PAGEUP, "PageUp"},
    {SDL_SCANCODE_LEFT, "Left"},
    {SDL_SCANCODE_RIGHT, "Right"},
    {SDL_SCANCODE_END, "End"},
    {SDL_SCANCODE_DOWN, "Down"},
    {SDL_SCANCODE_PAGEDOWN, "PageDown"},
    {SDL_SCANCODE_INSERT, "Insert"},
    {SDL_SCANCODE_DELETE, "Delete"},
    {SDL_SCANCODE_KP_0, "KP0"},
    {SDL_SCANCODE_KP_1, "KP1"},
    {SDL_SCANCODE_KP_2, "KP2"},
    {SDL_SCANCODE_KP_3, "KP3"},
    {SDL_SCANCODE_KP_4, "KP4"},
    {SDL_SCANCODE_KP_5, "KP5"},
    {SDL_SCANCODE_KP_6, "KP6"},
    {SDL_SCANCODE_KP_7, "KP7"},
    {SDL_SCANCODE_KP_8, "KP8"},
    {SDL_SCANCODE_KP_9, "KP9"},
    {SDL_SCANCODE_KP_PERIOD, "KP."},
    {SDL_SCANCODE_KP_PLUS, "KP+"},
    {SDL_SCANCODE_KP_MINUS, "KP-"},
    {SDL_SCANCODE_KP_MULTIPLY, "KP*"},
    {SDL_SCANCODE_KP_DIVIDE, "KP/"},
};

}  // namespace

const BiosKey* bios_key_for(SDL_Scancode sc) {
  for (const ScancodeName& k : kKeys) {
    // The first entry for a scancode wins, so a second one would never be reached. Several
    // scancodes may share a name, as both backslash keys do.
    if (k.sc == sc) return find_bios_key(k.name);
  }
  return nullptr;
}

KeyTranslation translate_key(SDL_Scancode sc, Uint16 mods) {
  KeyTranslation t;
  const BiosKey* key = bios_key_for(sc);
  // An empty result queues no keystroke, but SdlHost::take still accepts text that follows and
  // looks up a scan code by its character.
  if (key == nullptr) return t;
  Modifier mod = Modifier::kNone;
  // One modifier counts, Alt before Ctrl before Shift: Ctrl+Shift+F1 is looked up as Ctrl+F1.
  if ((mods & KMOD_ALT) != 0) {
    mod = Modifier::kAlt;
  } else if ((mods & KMOD_CTRL) != 0) {
    mod = Modifier::kCtrl;
  } else if ((mods & KMOD_SHIFT) != 0) {
    mod = Modifier::kShift;
  }
  const bool num_lock = (mods & KMOD_NUM) != 0;
  const bool keypad_digit =
      key->on_keypad() && ((key->plain.ch >= '0' && key->plain.ch <= '9') || key->plain.ch == '.');
  // With a modifier held, the keypad digit skips this branch and takes its code from with(mod)
  // below.
  if (keypad_digit && mod == Modifier::kNone && !num_lock) {
    // Num Lock off: the keypad's digits are the cursor block, as on a PC.
    t.now = KeyStroke{0, key->plain.scan};
    return t;
  }
  KeyStroke k = key->with(mod);
  // A zero scan code means there is no keystroke for this key with this modifier.
  if (k.scan == 0) return t;
  // A printable character from the main block comes from the desktop's
  // layout, so a German or French keyboard types what its keys show. The
  // keypad's digits and point are the same on every layout: the decimal key
  // gives "." even where the layout would type ",".
  const bool printable = k.ch >= 0x20 && k.ch < 0x7F;
  if (printable && !key->on_keypad() && (mod == Modifier::kNone || mod == Modifier::kShift)) {
    t.wait_for_text = true;
    // The scan code stays that of the physical key while the character comes from the layout: the
    // key at the US Y position on a German keyboard gives "z" with the scan code of Y.
    t.scan = k.scan;
    return t;
  }
  // A keystroke given here makes SdlHost::take skip the next text event; otherwise a keypad 5 with
  // Num Lock on would be typed twice.
  t.now = k;
  return t;
}

}  // namespace kd::platform
