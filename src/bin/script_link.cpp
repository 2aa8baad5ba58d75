/*
 * Packs a script into the fragment of a web address and words the refusal for a link that is too
 * long. script_link compresses and then encodes, but does not look at the length of its result, so
 * a caller has to pass the finished link to link_too_long itself.
 */
#include "bin/script_link.h"

#include <zlib.h>

#include <limits>
#include <stdexcept>
#include <string>

#include "bin/base64url.h"

namespace kd {

std::vector<std::uint8_t> raw_deflate(std::string_view bytes) {
  // zlib counts its input in uInt; where size_t is wider, the cast below would cut the length and
  // compress only part of the bytes.
  if (bytes.size() > std::numeric_limits<uInt>::max())
    throw std::length_error("too long to compress");
  z_stream z{};
  // Negative window bits: a raw stream, without zlib's header and checksum.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("cannot start the compressor");
  }
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(bytes.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // deflateBound leaves room for the whole stream in one call.
  const int status = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  // Freed before the status is looked at, so the throw below does not leak the compressor's state.
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("cannot compress the script");
  return out;
}

std::string script_link(std::string_view script, std::string_view site) {
  // A site of page#old is cut to page, leaving the script as the only fragment.
  const std::size_t hash = site.find('#');
  if (hash != std::string_view::npos) site = site.substr(0, hash);
  return std::string(site) + "#script=" + base64url(raw_deflate(script));
}

std::string link_too_long(std::string_view link) {
  if (link.size() <= kMaxLinkChars) return {};
  return "the link would have " + std::to_string(link.size()) +
         " characters, and browsers open links of at most " + std::to_string(kMaxLinkChars) +
         ": share the script file instead (kolvaro-replay plays it, and the page by ?script=)";
}

}  // namespace kd
