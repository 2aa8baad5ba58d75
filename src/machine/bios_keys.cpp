/*
 * Holds what a US keyboard reports for each key, alone and with each modifier, and searches it by
 * key name, by spec or by character. The table is built on first use and never changes afterwards.
 * Searches run from its start and take the first match, so the order of the add() calls matters
 * where keys share a character. Combinations without a report are stored with scan code 0, and the
 * two keystroke searches turn them into nullopt.
 */
#include "machine/bios_keys.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "text/ascii.h"

namespace kd::platform {

namespace {

using U8 = std::uint8_t;

KeyStroke ks(int ch, int scan) {
  return KeyStroke{static_cast<U8>(ch), static_cast<U8>(scan)};
}

std::vector<BiosKey> build_table() {
  std::vector<BiosKey> t;
  auto add = [&](std::string name, KeyStroke p, KeyStroke s, KeyStroke c, KeyStroke a) {
    t.push_back(BiosKey{std::move(name), p, s, c, a});
  };
  const KeyStroke none{};

  // Letters: scan codes follow the rows of the keyboard.
  const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  // The scan code of each row's first letter; the rest count up from it, so "a" is 0x1E and "s"
  // 0x1F.
  const int row_scan[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; rows[r][i] != 0; ++i) {
      char c = rows[r][i];
      int scan = row_scan[r] + i;
      // Ctrl gives the letter's place in the alphabet, so Ctrl+C has character 3. Alt gives
      // character 0 and leaves the scan code to name the key.
      add(std::string(1, c), ks(c, scan), ks(std::toupper(c), scan), ks(c - 'a' + 1, scan),
          ks(0, scan));
    }
  }
  // Digit row: Alt+digit reports 0x78..0x81.
  const char* shifted_digits = "!@#$%^&*()";
  for (int i = 0; i < 10; ++i) {
    char c = static_cast<char>('1' + i);
    // The 0 key stands after 9, so it takes the last codes: scan 0x0B, and 0x81 with Alt.
    if (i == 9) c = '0';
    int scan = 0x02 + i;
    // Of the digits only 2 and 6 report anything with Ctrl. Ctrl+2 has character 0, so its scan
    // code 0x03 is what marks it as a real keystroke.
    KeyStroke ctrl = (c == '2') ? ks(0, 0x03) : (c == '6') ? ks(0x1E, 0x07) : none;
    add(std::string(1, c), ks(c, scan), ks(shifted_digits[i], scan), ctrl, ks(0, 0x78 + i));
  }
  // Punctuation.
  add("-", ks('-', 0x0C), ks('_', 0x0C), ks(0x1F, 0x0C), ks(0, 0x82));
  add("=", ks('=', 0x0D), ks('+', 0x0D), none, ks(0, 0x83));
  // Ctrl+[ gives the same character as Escape, 0x1B; only the scan codes, 0x1A and 0x01, tell them
  // apart.
  add("[", ks('[', 0x1A), ks('{', 0x1A), ks(0x1B, 0x1A), ks(0, 0x1A));
  add("]", ks(']', 0x1B), ks('}', 0x1B), ks(0x1D, 0x1B), ks(0, 0x1B));
  add(";", ks(';', 0x27), ks(':', 0x27), none, ks(0, 0x27));
  add("'", ks('\'', 0x28), ks('"', 0x28), none, ks(0, 0x28));
  add("`", ks('`', 0x29), ks('~', 0x29), none, ks(0, 0x29));
  add("\\", ks('\\', 0x2B), ks('|', 0x2B), ks(0x1C, 0x2B), ks(0, 0x2B));
  add(",", ks(',', 0x33), ks('<', 0x33), none, ks(0, 0x33));
  add(".", ks('.', 0x34), ks('>', 0x34), none, ks(0, 0x34));
  add("/", ks('/', 0x35), ks('?', 0x35), none, ks(0, 0x35));
  add("Space", ks(' ', 0x39), ks(' ', 0x39), ks(' ', 0x39), ks(' ', 0x39));

  // Control keys.
  add("Escape", ks(27, 0x01), ks(27, 0x01), ks(27, 0x01), ks(0, 0x01));
  add("Backspace", ks(8, 0x0E), ks(8, 0x0E), ks(0x7F, 0x0E), ks(0, 0x0E));
  add("Tab", ks(9, 0x0F), ks(0, 0x0F), ks(0, 0x94), ks(0, 0xA5));
  add("Return", ks(13, 0x1C), ks(13, 0x1C), ks(10, 0x1C), ks(0, 0x1C));
  // With the standard read the keypad's Enter reports the main Return key.
  add("Enter", ks(13, 0x1C), ks(13, 0x1C), ks(10, 0x1C), ks(0, 0x1C));

  // Function keys.
  for (int i = 0; i < 10; ++i) {
    // Each modifier has its own run of ten codes: F10 gives 0x44 alone, 0x5D with Shift, 0x67 with
    // Ctrl and 0x71 with Alt.
    add("F" + std::to_string(i + 1), ks(0, 0x3B + i), ks(0, 0x54 + i), ks(0, 0x5E + i),
        ks(0, 0x68 + i));
  }
  // F11 and F12 lie outside those runs, so the loop can't produce them.
  add("F11", ks(0, 0x85), ks(0, 0x87), ks(0, 0x89), ks(0, 0x8B));
  add("F12", ks(0, 0x86), ks(0, 0x88), ks(0, 0x8A), ks(0, 0x8C));

  // Cursor block.
  add("Home", ks(0, 0x47), ks(0, 0x47), ks(0, 0x77), ks(0, 0x97));
  add("Up", ks(0, 0x48), ks(0, 0x48), ks(0, 0x8D), ks(0, 0x98));
  add("PageUp", ks(0, 0x49), ks(0, 0x49), ks(0, 0x84), ks(0, 0x99));
  add("Left", ks(0, 0x4B), ks(0, 0x4B), ks(0, 0x73), ks(0, 0x9B));
  add("Right", ks(0, 0x4D), ks(0, 0x4D), ks(0, 0x74), ks(0, 0x9D));
  add("End", ks(0, 0x4F), ks(0, 0x4F), ks(0, 0x75), ks(0, 0x9F));
  add("Down", ks(0, 0x50), ks(0, 0x50), ks(0, 0x91), ks(0, 0xA0));
  add("PageDown", ks(0, 0x51), ks(0, 0x51), ks(0, 0x76), ks(0, 0xA1));
  add("Insert", ks(0, 0x52), ks(0, 0x52), ks(0, 0x92), ks(0, 0xA2));
  add("Delete", ks(0, 0x53), ks(0, 0x53), ks(0, 0x93), ks(0, 0xA3));

  // Keypad with Num Lock on: digits and the decimal point whatever the layout.
  const int kp_scan[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  // The list is indexed by digit, while the codes follow the keypad's layout. Shift turns the
  // digit into the cursor key on the same cap: Shift+KP8 gives character 0 and scan 0x48, just
  // like Up.
  for (int d = 0; d < 10; ++d) {
    add("KP" + std::to_string(d), ks('0' + d, kp_scan[d]), ks(0, kp_scan[d]), none, none);
  }
  add("KP.", ks('.', 0x53), ks(0, 0x53), ks(0, 0x93), none);
  add("KP+", ks('+', 0x4E), ks('+', 0x4E), ks(0, 0x90), ks(0, 0x4E));
  add("KP-", ks('-', 0x4A), ks('-', 0x4A), ks(0, 0x8E), ks(0, 0x4A));
  add("KP*", ks('*', 0x37), ks('*', 0x37), ks(0, 0x96), none);
  add("KP/", ks('/', 0x35), ks('/', 0x35), ks(0, 0x95), ks(0, 0xA4));
  return t;
}

}  // namespace

// May return a keystroke with scan code 0; the caller has to check for it.
KeyStroke BiosKey::with(Modifier m) const {
  switch (m) {
    case Modifier::kShift:
      return shift;
    case Modifier::kCtrl:
      return ctrl;
    case Modifier::kAlt:
      return alt;
    case Modifier::kNone:
      break;
  }
  return plain;
}

std::span<const BiosKey> bios_keys() {
  // Built once, so pointers and spans into the table stay valid between calls.
  static const std::vector<BiosKey> table = build_table();
  return table;
}

const BiosKey* find_bios_key(std::string_view name) {
  // Letters are the one place where case matters to nobody: "A" names the a key.
  for (const BiosKey& k : bios_keys()) {
    if (iequal(k.name, name)) return &k;
  }
  return nullptr;
}

std::optional<KeyStroke> keystroke_for(std::string_view spec) {
  Modifier mod = Modifier::kNone;
  // A lone "+" or "-" is a key, not a modifier separator.
  if (spec.size() > 1) {
    std::size_t plus = spec.find('+');
    // A plus at the very end belongs to the key's name, so "KP+" is looked up whole.
    if (plus != std::string_view::npos && plus + 1 < spec.size()) {
      std::string_view m = spec.substr(0, plus);
      if (iequal(m, "shift")) {
        mod = Modifier::kShift;
      } else if (iequal(m, "ctrl")) {
        mod = Modifier::kCtrl;
      } else if (iequal(m, "alt")) {
        mod = Modifier::kAlt;
      } else if (!iequal(spec.substr(0, 2), "KP")) {
        // An unknown prefix refuses the whole spec, so "Foo+A" doesn't pass for a plain "A".
        return std::nullopt;
      }
      // Only one modifier is taken off: "Ctrl+Alt+A" leaves "Alt+A", which names no key, and gives
      // nullopt.
      if (mod != Modifier::kNone) spec = spec.substr(plus + 1);
    }
  }
  const BiosKey* key = find_bios_key(spec);
  if (key == nullptr) return std::nullopt;
  KeyStroke k = key->with(mod);
  // The test is on the scan code because character 0 is valid: F1 has it, while Ctrl+1 has neither
  // code.
  if (k.scan == 0) return std::nullopt;
  return k;
}

std::optional<KeyStroke> keystroke_for_char(char c) {
  for (const BiosKey& k : bios_keys()) {
    if (k.on_keypad()) continue;  // prefer the main block
    if (k.plain.ch == static_cast<unsigned char>(c) && k.plain.scan != 0) return k.plain;
    // Reached for characters that need Shift: "!" matches the 1 key here and returns scan 0x02.
    if (k.shift.ch == static_cast<unsigned char>(c) && k.shift.scan != 0) return k.shift;
  }
  return std::nullopt;
}

}  // namespace kd::platform
