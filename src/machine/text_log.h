#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kd::platform {

// What the program puts on the screen as words, for a host that tells it
// in text (the page's live region for screen readers): each text the
// graphics library draws, each area it fills (which wipes the texts under
// it) and each menu button raised as the highlight. Off until a host turns
// it on; then the last kCapacity entries are kept, each text cut to
// kMaxBytes, so memory stays bounded whatever the program draws. Nothing
// on the screen changes by it.
struct ScreenText {
  enum class Kind : std::uint8_t { kText, kFill, kRaised };
  Kind kind = Kind::kText;
  // A text's pen position (its upper-left corner); a fill's or a raised
  // button's corners, both included.
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int colour = 0;
  std::string text;  // code page 437 bytes, for kText
};

class TextLog {
 public:
  static constexpr std::size_t kCapacity = 256;
  static constexpr std::size_t kMaxBytes = 80;

  void keep(bool on) { on_ = on; }
  bool kept() const { return on_; }

  void text(int x, int y, int colour, const char* bytes);
  void fill(int x1, int y1, int x2, int y2);
  void raised(int x1, int y1, int x2, int y2);

  // Entries are numbered from 0 in the order drawn; end() is the next
  // number, first() the oldest still kept.
  std::uint64_t end() const { return end_; }
  std::uint64_t first() const { return end_ > kCapacity ? end_ - kCapacity : 0; }
  // Entry n, or null when it is not (or no longer) kept.
  const ScreenText* at(std::uint64_t n) const;

 private:
  void add(ScreenText&& e);

  bool on_ = false;
  std::array<ScreenText, kCapacity> ring_{};
  std::uint64_t end_ = 0;
};

}  // namespace kd::platform
