#pragma once

#include <cstddef>
#include <cstdint>

namespace kd {

// What a malformed or cut-off UTF-8 sequence decodes to (U+FFFD), which no
// code page holds.
inline constexpr std::uint32_t kNotACharacter = 0xFFFD;

// Decodes the UTF-8 character at s[i] (i < n) and moves i past the bytes it
// used. Used at compile time for the program's texts and at run time for
// the window's text events.
constexpr std::uint32_t next_code_point(const char* s, std::size_t n, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  std::uint32_t u = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    u = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    u = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    u = lead & 0x07;
  } else {
    return kNotACharacter;  // a continuation byte without its lead
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= n || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return kNotACharacter;
    u = (u << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return u;
}

}  // namespace kd
