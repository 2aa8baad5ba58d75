#include "script_from_bytes.h"

#include "platform/bios_keys.h"
#include "support/scripts.h"

namespace kd::test {

std::string script_from_bytes(const std::uint8_t* data, std::size_t size) {
  std::string s;
  std::size_t i = 0;
  auto next = [&]() -> unsigned { return i < size ? data[i++] : 0u; };
  const auto keys = platform::bios_keys();
  while (i < size) {
    switch (next() % 9) {
      case 0: {  // any key of the table, with or without a modifier
        const platform::BiosKey& k = keys[next() % keys.size()];
        const platform::KeyStroke ks = k.with(static_cast<platform::Modifier>(next() % 4));
        if (ks.scan != 0) {
          s += "key " + std::to_string(ks.ch) + " " + std::to_string(ks.scan) + "\n";
        }
        break;
      }
      case 1:
        s += std::string("type ") + "0123456789."[next() % 11] + "\n";
        break;
      case 2:
        s += "key Return\n";
        break;
      case 3:
        s += next() % 2 == 0 ? "key Tab\n" : "key Shift+Tab\n";
        break;
      case 4: {  // anywhere, also well off the screen
        const int x = static_cast<int>(next()) * 3 - 60;
        const int y = static_cast<int>(next()) * 2 - 20;
        s += "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
        break;
      }
      case 5: {
        const unsigned b = next();
        const char* button = b % 3 == 0 ? "left" : b % 3 == 1 ? "right" : "middle";
        s += std::string((b & 4) != 0 ? "release " : "press ") + button + "\n";
        break;
      }
      case 6:  // a click on one of the six menu buttons
        s += click_button(static_cast<int>(next() % panel::kButtonCount));
        break;
      case 7: {  // a drag over the diagram area
        const int x1 = 10 + static_cast<int>(next() % 501),
                  y1 = 100 + static_cast<int>(next() % 301);
        const int x2 = static_cast<int>(next()) * 3 - 60, y2 = static_cast<int>(next()) * 2 - 20;
        s += "move " + std::to_string(x1) + " " + std::to_string(y1) + "\npress left\nmove " +
             std::to_string(x2) + " " + std::to_string(y2) + "\nrelease left\n";
        break;
      }
      default:
        s += "wait " + std::to_string(next() % 8 + 1) + "\n";
        break;
    }
  }
  // The harness ends every run with a click on "Ende:".
  s += click_button(5);
  return s;
}

}  // namespace kd::test
