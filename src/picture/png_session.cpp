#include "picture/png_session.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "os/file_error.h"
#include "os/read_file.h"
#include "os/utf8_path.h"
#include "text/printable.h"

namespace kd {

namespace picture {

namespace {

constexpr unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// The largest chunk length a PNG allows.
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;

std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

void put_be32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(v >> shift));
}

bool is_type(const unsigned char* type, const char (&name)[5]) {
  return std::memcmp(type, name, 4) == 0;
}

std::string mib(std::size_t bytes) {
  return std::to_string(bytes >> 20) + " MiB";
}

// The chunk's reason, under the chunk's name.
[[noreturn]] void damaged(std::string_view keyword, const std::string& why) {
  throw std::runtime_error("the '" + std::string(keyword) + "' chunk is damaged: " + why);
}

// zlib data inflated, stopping as soon as it would pass max_bytes: a small
// chunk that inflates without end takes no more than that.
std::string inflate_capped(std::string_view keyword, const unsigned char* data, std::size_t size,
                           std::size_t max_bytes) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw std::runtime_error("out of memory inflating a PNG chunk");
  zs.next_in = const_cast<unsigned char*>(data);
  zs.avail_in = static_cast<uInt>(size);
  std::string out;
  constexpr std::size_t kStep = std::size_t{1} << 16;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (out.size() > max_bytes) break;
    const std::size_t at = out.size();
    // One byte past the cap tells an over-long text from one at the cap.
    const std::size_t room = std::min(kStep, max_bytes + 1 - at);
    out.resize(at + room);
    zs.next_out = reinterpret_cast<unsigned char*>(out.data() + at);
    zs.avail_out = static_cast<uInt>(room);
    rc = inflate(&zs, Z_NO_FLUSH);
    out.resize(at + (room - zs.avail_out));
    if (rc == Z_BUF_ERROR && zs.avail_in == 0) rc = Z_DATA_ERROR;  // the stream stops short
    if (rc != Z_OK && rc != Z_STREAM_END) break;
  }
  const std::string zlib_why = zs.msg != nullptr ? zs.msg : "it stops short";
  const bool trailing = rc == Z_STREAM_END && zs.avail_in != 0;
  inflateEnd(&zs);
  if (out.size() > max_bytes) damaged(keyword, "it inflates to more than " + mib(max_bytes));
  if (rc == Z_MEM_ERROR) throw std::runtime_error("out of memory inflating a PNG chunk");
  if (rc != Z_STREAM_END) damaged(keyword, "its compressed text is broken (" + zlib_why + ")");
  if (trailing) damaged(keyword, "bytes follow its compressed text");
  return out;
}

// The text of an iTXt chunk's data after its keyword and NUL.
std::string itxt_text(std::string_view keyword, const unsigned char* p, std::size_t n,
                      std::size_t max_bytes) {
  if (n < 2) damaged(keyword, "it stops before its compression flag");
  const unsigned char flag = p[0];
  const unsigned char method = p[1];
  if (flag > 1) damaged(keyword, "its compression flag is " + std::to_string(flag));
  if (flag == 1 && method != 0) damaged(keyword, "an unknown compression method");
  std::size_t i = 2;
  // The language tag and the translated keyword, each ended by a NUL.
  for (int field = 0; field < 2; ++field) {
    const unsigned char* nul = static_cast<const unsigned char*>(std::memchr(p + i, 0, n - i));
    if (nul == nullptr) damaged(keyword, "it stops in its language fields");
    i = static_cast<std::size_t>(nul - p) + 1;
  }
  if (flag == 1) return inflate_capped(keyword, p + i, n - i, max_bytes);
  if (n - i > max_bytes) damaged(keyword, "it holds more than " + mib(max_bytes));
  return std::string(reinterpret_cast<const char*>(p + i), n - i);
}

// Calls each(offset, length, type) for the chunks after the signature, up to
// IEND, until it returns false. Throws for bytes that are no PNG or stop
// before IEND.
template <typename Each>
void each_chunk(const std::vector<unsigned char>& file, Each&& each) {
  if (file.size() < sizeof kSignature || std::memcmp(file.data(), kSignature, 8) != 0) {
    throw std::runtime_error("not a PNG file");
  }
  std::size_t pos = sizeof kSignature;
  for (;;) {
    if (file.size() - pos < 12) throw std::runtime_error("the PNG file is cut short");
    const std::uint32_t length = be32(&file[pos]);
    if (length > kMaxChunkLength) throw std::runtime_error("the PNG file is damaged");
    if (file.size() - pos - 12 < length) throw std::runtime_error("the PNG file is cut short");
    const unsigned char* type = &file[pos + 4];
    if (is_type(type, "IEND") || !each(pos, length, type)) return;
    pos += 12 + static_cast<std::size_t>(length);
  }
}

}  // namespace

std::optional<std::string> find_png_text(const std::vector<unsigned char>& file,
                                         std::string_view keyword, std::size_t max_bytes) {
  std::optional<std::string> found;
  each_chunk(file, [&](std::size_t, std::uint32_t length, const unsigned char* type) {
    const unsigned char* data = type + 4;
    if (!is_type(type, "iTXt") || length <= keyword.size() ||
        std::memcmp(data, keyword.data(), keyword.size()) != 0 || data[keyword.size()] != 0) {
      return true;
    }
    if (found) damaged(keyword, "the picture holds it twice");
    const uLong crc = crc32(0, type, static_cast<uInt>(length) + 4);
    if (crc != be32(data + length)) damaged(keyword, "its CRC does not match its bytes");
    found = itxt_text(keyword, data + keyword.size() + 1, length - keyword.size() - 1, max_bytes);
    return true;
  });
  return found;
}

std::vector<unsigned char> text_chunk(std::string_view keyword, std::string_view text,
                                      bool compress) {
  std::vector<unsigned char> data(keyword.begin(), keyword.end());
  // The keyword's NUL, the compression flag and method, an empty language
  // tag and translated keyword.
  const unsigned char header[] = {0, static_cast<unsigned char>(compress ? 1 : 0), 0, 0, 0};
  data.insert(data.end(), std::begin(header), std::end(header));
  if (compress) {
    const std::size_t at = data.size();
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    data.resize(at + size);
    if (compress2(data.data() + at, &size, reinterpret_cast<const Bytef*>(text.data()),
                  static_cast<uLong>(text.size()), Z_BEST_COMPRESSION) != Z_OK) {
      throw std::bad_alloc();
    }
    data.resize(at + size);
  } else {
    data.insert(data.end(), text.begin(), text.end());
  }
  std::vector<unsigned char> chunk;
  chunk.reserve(data.size() + 12);
  put_be32(chunk, static_cast<std::uint32_t>(data.size()));
  const char type[] = "iTXt";
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  put_be32(chunk, static_cast<std::uint32_t>(
                      crc32(0, chunk.data() + 4, static_cast<uInt>(data.size() + 4))));
  return chunk;
}

void insert_chunk(std::vector<unsigned char>& png, const std::vector<unsigned char>& chunk) {
  std::size_t idat = 0;
  each_chunk(png, [&](std::size_t pos, std::uint32_t, const unsigned char* type) {
    if (!is_type(type, "IDAT")) return true;
    idat = pos;
    return false;
  });
  if (idat == 0) throw std::logic_error("a PNG without pixels");
  png.insert(png.begin() + static_cast<std::ptrdiff_t>(idat), chunk.begin(), chunk.end());
}

SessionChunk add_session(std::vector<unsigned char>& png, std::string_view session) {
  if (session.empty()) return SessionChunk::kNone;
  if (session.size() > kMaxPngSessionBytes) return SessionChunk::kTooLarge;
  insert_chunk(png, text_chunk(kPngSessionKeyword, session, true));
  return SessionChunk::kHeld;
}

}  // namespace picture

namespace {

// The pixels of the largest picture we write (a poster, a few MiB
// compressed; read_png reads up to 64 MiB) and a session at its cap, whose
// compression adds a few bytes in a thousand at worst.
constexpr std::size_t kMaxFileBytes = (std::size_t{64} << 20) + kMaxPngSessionBytes * 1001 / 1000;

}  // namespace

std::optional<std::string> read_png_session(const std::filesystem::path& png) {
  const std::string path = platform::utf8_string(png);
  try {
    const std::vector<unsigned char> file = platform::os::read_regular_file(path, kMaxFileBytes);
    return picture::find_png_text(file, kPngSessionKeyword, kMaxPngSessionBytes);
  } catch (const platform::os::FileError& e) {
    throw std::runtime_error(platform::printable(path) + ": " + e.what());
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(platform::printable(path) + ": " + e.what());
  }
}

}  // namespace kd
