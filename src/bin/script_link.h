#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kd {

// Links made without --site open the local server of ./run.sh --web: the
// only address of the web edition that we know exists.
inline constexpr std::string_view kDefaultSite = "http://127.0.0.1:8640/";

// The longest link every browser engine opens, address and all: Firefox
// ESR 153 opens 1,048,572 characters and no more, Chromium 156 2,097,152,
// WebKitGTK 2.50 over 64 MiB (tests/web/link_limit.mjs measures them).
// The page warns at the same length (web/session.js).
inline constexpr std::size_t kMaxLinkChars = 1048572;

// Why a link cannot be shared, or "" where it can: longer than browsers open.
std::string link_too_long(std::string_view link);

// The raw DEFLATE stream (RFC 1951, no zlib or gzip wrapper) of bytes, as
// the page's CompressionStream("deflate-raw") reads it.
std::vector<std::uint8_t> raw_deflate(std::string_view bytes);

// The web page's address that plays script when opened: site (without any
// "#..." it has) + "#script=" + base64url of the raw DEFLATE of the
// script's bytes, whatever they are (a script is bytes, UTF-8 or not).
std::string script_link(std::string_view script, std::string_view site);

}  // namespace kd
