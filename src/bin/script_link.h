#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kd {

// Links made without --site open the local server of ./run.sh --web: the
// only address of the web edition that we know exists.
inline constexpr std::string_view kDefaultSite = "http://127.0.0.1:8640/";

// The raw DEFLATE stream (RFC 1951, no zlib or gzip wrapper) of bytes, as
// the page's CompressionStream("deflate-raw") reads it.
std::vector<std::uint8_t> raw_deflate(std::string_view bytes);

// The web page's address that plays script when opened: site (without any
// "#..." it has) + "#script=" + base64url of the raw DEFLATE of the
// script's bytes.
std::string script_link(std::string_view script, std::string_view site);

}  // namespace kd
