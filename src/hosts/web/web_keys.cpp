#include "hosts/web/web_keys.h"

#include "machine/bios_keys.h"
#include "text/cp437.h"

namespace kd::platform {

namespace {

struct CodeName {
  std::string_view code;  // KeyboardEvent.code
  std::string_view name;  // the BIOS key table's name
};

// Physical keys that are not simply "Key" + letter or "Digit" + digit.
constexpr CodeName kKeys[] = {
    {"Minus", "-"},
    {"Equal", "="},
    {"BracketLeft", "["},
    {"BracketRight", "]"},
    {"Semicolon", ";"},
    {"Quote", "'"},
    {"Backquote", "`"},
    {"Backslash", "\\"},
    {"IntlBackslash", "\\"},
    {"Comma", ","},
    {"Period", "."},
    {"Slash", "/"},
    {"Space", "Space"},
    {"Escape", "Escape"},
    {"Backspace", "Backspace"},
    {"Tab", "Tab"},
    {"Enter", "Return"},
    {"NumpadEnter", "Enter"},
    {"Home", "Home"},
    {"ArrowUp", "Up"},
    {"PageUp", "PageUp"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"End", "End"},
    {"ArrowDown", "Down"},
    {"PageDown", "PageDown"},
    {"Insert", "Insert"},
    {"Delete", "Delete"},
    {"NumpadDecimal", "KP."},
    {"NumpadAdd", "KP+"},
    {"NumpadSubtract", "KP-"},
    {"NumpadMultiply", "KP*"},
    {"NumpadDivide", "KP/"},
};

const BiosKey* bios_key_for_code(std::string_view code) {
  auto prefixed = [&](std::string_view prefix, std::string_view bios_prefix) -> const BiosKey* {
    if (code.size() <= prefix.size() || code.substr(0, prefix.size()) != prefix) return nullptr;
    std::string name(bios_prefix);
    name += code.substr(prefix.size());
    return find_bios_key(name);
  };
  if (const BiosKey* k = prefixed("Key", "")) return k;
  if (const BiosKey* k = prefixed("Digit", "")) return k;
  if (const BiosKey* k = prefixed("Numpad", "KP")) return k;
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') return find_bios_key(code);
  for (const CodeName& k : kKeys) {
    if (k.code == code) return find_bios_key(k.name);
  }
  return nullptr;
}

}  // namespace

WebKey translate_browser_key(const BrowserKey& key) {
  WebKey out;
  if (key.code == "F12" || key.code == "PrintScreen") {
    if (!key.ctrl && !key.alt && !key.meta) out.owner = KeyOwner::kScreenshot;
    return out;
  }
  if (key.ctrl || key.alt || key.meta) return out;
  const BiosKey* bios = bios_key_for_code(key.code);
  if (bios == nullptr) return out;
  KeyStroke k = bios->with(key.shift ? Modifier::kShift : Modifier::kNone);
  if (k.scan == 0) return out;
  const bool keypad_digit =
      bios->on_keypad() &&
      ((bios->plain.ch >= '0' && bios->plain.ch <= '9') || bios->plain.ch == '.');
  if (keypad_digit) {
    // The browser says what the keypad did: a digit with Num Lock on, the
    // cursor block without it. The decimal key gives "." on every layout.
    if (key.typed == 0) k = KeyStroke{0, bios->plain.scan};
  } else if (k.ch >= 0x20 && k.ch < 0x7F && !bios->on_keypad()) {
    // A printable key of the main block types what the layout puts on it;
    // a dead key or a character outside code page 437 types nothing.
    std::optional<std::uint8_t> ch = key.typed != 0 ? unicode_to_cp437(key.typed) : std::nullopt;
    if (!ch || *ch < 0x20) return out;
    k.ch = *ch;
  }
  out.owner = KeyOwner::kProgram;
  out.stroke = k;
  return out;
}

}  // namespace kd::platform
