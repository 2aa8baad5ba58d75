#pragma once

#include <cstdint>
#include <deque>

namespace kd::platform {

// One BIOS keystroke: the character (0 for keys without one) and the scan code.
struct KeyStroke {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  bool operator==(const KeyStroke&) const = default;
};

// The BIOS type-ahead buffer: keystrokes in the order typed. Unlike the
// 15-entry ring of a real PC it never drops a key, so nothing typed during a
// long computation is lost.
class KeyboardBuffer {
 public:
  void push(KeyStroke k) { keys_.push_back(k); }
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }
  // The i-th keystroke still waiting, oldest first.
  KeyStroke at(std::size_t i) const { return keys_.at(i); }
  KeyStroke pop() {
    KeyStroke k = keys_.front();
    keys_.pop_front();
    return k;
  }

 private:
  std::deque<KeyStroke> keys_;
};

}  // namespace kd::platform
