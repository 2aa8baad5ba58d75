#include "script_from_bytes.h"

#include "machine/bios_keys.h"
#include "support/scripts.h"

namespace kd::test {

namespace {

// Off-screen margins a pointer move may reach (the driver clamps them).
constexpr int kLeft = -64, kRight = 703, kTop = -48, kBottom = 527;
// Where the widest diagram can be: columns 10 to 510, rows 100 to 400.
constexpr int kDiagramLeft = 10, kDiagramRight = 510, kDiagramTop = 100, kDiagramBottom = 400;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return i_ < size_; }
  unsigned next() { return i_ < size_ ? data_[i_++] : 0u; }
  // Two bytes spread evenly over lo..hi: every value has the same number
  // of byte pairs, give or take one.
  int in(int lo, int hi) {
    const unsigned v = next() | (next() << 8);
    const unsigned span = static_cast<unsigned>(hi - lo + 1);
    return lo + static_cast<int>((v * span) >> 16);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t i_ = 0;
};

std::string point(int x, int y) {
  return std::to_string(x) + " " + std::to_string(y);
}

std::string drag(int x1, int y1, int x2, int y2) {
  return "move " + point(x1, y1) + "\npress left\nmove " + point(x2, y2) + "\nrelease left\n";
}

}  // namespace

std::string script_from_bytes(const std::uint8_t* data, std::size_t size) {
  std::string s;
  Bytes in(data, size);
  const auto keys = platform::bios_keys();
  while (in.more()) {
    switch (in.next() % 10) {
      case 0: {  // any key of the table, with or without a modifier
        const platform::BiosKey& k = keys[in.next() % keys.size()];
        const platform::KeyStroke ks = k.with(static_cast<platform::Modifier>(in.next() % 4));
        if (ks.scan != 0) {
          s += "key " + std::to_string(ks.ch) + " " + std::to_string(ks.scan) + "\n";
        }
        break;
      }
      case 1:
        s += std::string("type ") + "0123456789."[in.next() % 11] + "\n";
        break;
      case 2:
        s += "key Return\n";
        break;
      case 3:
        s += in.next() % 2 == 0 ? "key Tab\n" : "key Shift+Tab\n";
        break;
      case 4: {  // anywhere, also well off the screen
        const int x = in.in(kLeft, kRight);
        s += "move " + point(x, in.in(kTop, kBottom)) + "\n";
        break;
      }
      case 5: {
        const unsigned b = in.next();
        const char* button = b % 3 == 0 ? "left" : b % 3 == 1 ? "right" : "middle";
        s += std::string((b & 4) != 0 ? "release " : "press ") + button + "\n";
        break;
      }
      case 6:  // a click on one of the menu buttons
        s += click_button(static_cast<int>(in.next() % panel::kButtonCount));
        break;
      case 7: {  // a drag from where a diagram may be to anywhere
        const int x1 = in.in(kDiagramLeft, kDiagramRight);
        const int y1 = in.in(kDiagramTop, kDiagramBottom);
        const int x2 = in.in(kLeft, kRight);
        s += drag(x1, y1, x2, in.in(kTop, kBottom));
        break;
      }
      case 8:
        s += "wait " + std::to_string(in.next() % 8 + 1) + "\n";
        break;
      default: {  // a drag from anywhere to anywhere
        const int x1 = in.in(kLeft, kRight);
        const int y1 = in.in(kTop, kBottom);
        const int x2 = in.in(kLeft, kRight);
        s += drag(x1, y1, x2, in.in(kTop, kBottom));
        break;
      }
    }
  }
  // The harness ends every run with a click on "Ende:".
  s += click_button(panel::kButtonCount - 1);
  return s;
}

}  // namespace kd::test
