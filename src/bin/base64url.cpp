/*
 * Turns bytes into URL-safe base64 text by reading three bytes as one 24-bit number and cutting it
 * into four 6-bit digits.
 */
#include "bin/base64url.h"

namespace kd {

std::string base64url(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  // Counts whole groups of four, so it can exceed the final length: 4 bytes reserve 8 but give 6.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int shift : {18, 12, 6, 0}) out += kDigits[(v >> shift) & 63];
  }
  // One byte left makes two digits, two bytes three.
  const std::size_t left = bytes.size() - i;
  if (left > 0) {
    std::uint32_t v = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (left == 2) v |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    if (left == 2) out += kDigits[(v >> 6) & 63];
  }
  return out;
}

}  // namespace kd
