#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kd {

// The session keyword of the iTXt chunk.
inline constexpr char kPngSessionKeyword[] = "Kolvaro-Draw session";

// The most bytes of session a picture holds, written or read: the scripts'
// own cap (hosts/script/script_size.h, above this folder; src/bin checks
// that the two agree).
inline constexpr std::size_t kMaxPngSessionBytes = std::size_t{64} << 20;

// A PNG's held session script, or nullopt if it has none; throws
// std::runtime_error with a reason for a damaged chunk or a file that is not a PNG.
std::optional<std::string> read_png_session(const std::filesystem::path& png);

namespace picture {

// What a writer did with the session it was given.
enum class SessionChunk {
  kNone,     // the session was empty: no chunk
  kHeld,     // the picture holds it
  kTooLarge  // over kMaxPngSessionBytes: the picture was written without it
};

// The text of the iTXt chunk keyword holds in the PNG file's bytes, or
// nullopt without one; at most max_bytes once inflated. Throws
// std::runtime_error with the reason (not a PNG, cut short, the chunk
// damaged or twice, inflating past max_bytes); the file's name is the
// caller's to add.
std::optional<std::string> find_png_text(const std::vector<unsigned char>& file,
                                         std::string_view keyword, std::size_t max_bytes);

// A whole iTXt chunk (length, type, data, CRC) of keyword and text, the text
// zlib-compressed when compress is set.
std::vector<unsigned char> text_chunk(std::string_view keyword, std::string_view text,
                                      bool compress);

// Puts chunk into the PNG file's bytes just before its first IDAT, where
// readers that stop at the pixels still find it. Throws std::logic_error
// for bytes without an IDAT (none of our writers makes such a file).
void insert_chunk(std::vector<unsigned char>& png, const std::vector<unsigned char>& chunk);

// Adds session to png as the compressed session chunk; empty or over the
// cap, png is left as it is.
SessionChunk add_session(std::vector<unsigned char>& png, std::string_view session);

}  // namespace picture
}  // namespace kd
