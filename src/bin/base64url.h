#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kd {

// RFC 4648 section 5: base64 with "-" and "_" for "+" and "/", and without
// the "=" padding, so the text can stand in a URL as it is.
std::string base64url(std::span<const std::uint8_t> bytes);

}  // namespace kd
