#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/text_log.h"

namespace kd::platform {

// Turns the words the program drew (machine/text_log.h) into what the
// page's live region says: the texts that appeared since the last time,
// each with the caption it stands under or beside ("Startwert (1-4): 2.8",
// "x: 3.496000"), and the button the highlight moved to. From the
// program's own texts, never from the pixels. Plain C++, so the native
// tests check it.
class ScreenReading {
 public:
  struct Said {
    enum class Kind : std::uint8_t { kText, kHighlight };
    Kind kind = Kind::kText;
    std::string text;  // UTF-8
  };
  // The texts still on the screen that a caption is looked up among; the
  // oldest goes first beyond this.
  static constexpr std::size_t kShownTexts = 128;

  // A new run: nothing is on the screen yet, nothing read.
  void reset(const TextLog& log);
  // What appeared since the last call, in the order drawn; a place drawn
  // twice says its last text once.
  std::vector<Said> take(const TextLog& log);

 private:
  struct Shown {
    int x, y;
    std::string text;  // UTF-8
  };
  const Shown* caption_of(const Shown& t) const;
  const Shown* text_in(const ScreenText& box) const;
  void wipe(const ScreenText& box);
  void put(Shown t);

  std::vector<Shown> shown_;
  std::uint64_t next_ = 0;
};

// Code page 437 bytes as UTF-8.
std::string utf8_of_cp437(const std::string& bytes);

}  // namespace kd::platform
