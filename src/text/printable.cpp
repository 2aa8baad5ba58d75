#include "text/printable.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "text/invisible_table.h"
#include "text/utf8.h"

namespace kd::platform {

namespace {

// Bytes the shortest UTF-8 form of u takes.
std::size_t utf8_length(std::uint32_t u) {
  return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
}

// Characters a terminal shows as nothing, or that reorder or join what is
// around them (U+202E, U+200B, U+FEFF ...): they would hide or disguise
// what a name really holds.
bool invisible(std::uint32_t u) {
  const auto* end = std::end(kInvisibleRanges);
  const auto* r =
      std::upper_bound(std::begin(kInvisibleRanges), end, u,
                       [](std::uint32_t v, const CodePointRange& x) { return v < x.first; });
  return r != std::begin(kInvisibleRanges) && u <= std::prev(r)->last;
}

// Length of the well-formed UTF-8 sequence of a printable character that
// starts text[i], or 0.
std::size_t printable_sequence(std::string_view text, std::size_t i) {
  std::size_t end = i;
  const std::uint32_t u = next_code_point(text.data(), text.size(), end);
  const std::size_t n = end - i;
  // The decoder's stand-in for broken bytes is printable only when spelt out.
  if (u == kNotACharacter && text.substr(i, n) != "\xEF\xBF\xBD") return 0;
  if (n != utf8_length(u)) return 0;                  // overlong
  if (u < 0x20 || (u >= 0x7F && u < 0xA0)) return 0;  // C0, DEL and C1 controls
  if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) return 0;
  if (invisible(u)) return 0;
  return n;
}

}  // namespace

std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\\') {
      // Doubled only where it could be read as the start of an escape: before
      // "x", another backslash, or a byte that is escaped. A folder path
      // (C:\Users\me) stays as it is and the text can still be read back.
      const bool doubled = i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == '\\' ||
                                                   printable_sequence(text, i + 1) == 0);
      out += doubled ? "\\\\" : "\\";
      ++i;
      continue;
    }
    if (std::size_t n = printable_sequence(text, i); n != 0) {
      out.append(text, i, n);
      i += n;
      continue;
    }
    // Byte by byte, so what a terminal never shows is shown by its bytes.
    const auto b = static_cast<std::uint8_t>(text[i++]);
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace kd::platform
