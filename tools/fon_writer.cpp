/*
 * Builds Windows bitmap fonts in memory: build_fnt makes one version 2.0 font resource, and
 * build_fon wraps several of them in a resource-only NE library. Both append little-endian fields
 * to a Bytes buffer, so the order of the calls is the file format. Values known only later are
 * written as zeros first and patched once their position or size is settled. In build_fon the font
 * resources come first, because the font directory copies their headers, and the resource data is
 * placed last, after all the tables.
 */
#include "fon_writer.h"

#include <algorithm>
#include <stdexcept>

namespace kd::tools {

namespace {

// A growing byte buffer with little-endian writers. The u and text methods append, while put16 and
// put32 overwrite bytes that must already exist.
class Bytes {
 public:
  // Keeps the low eight bits, so characters with a negative char value come out as their plain
  // byte.
  void u8(int v) { data_.push_back(static_cast<std::uint8_t>(v)); }
  void u16(int v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
  }
  void u32(std::uint32_t v) {
    u16(static_cast<int>(v & 0xFFFF));
    u16(static_cast<int>(v >> 16));
  }
  void text(const std::string& s, std::size_t size) {  // fixed-size, zero padded
    for (std::size_t i = 0; i < size; ++i) u8(i < s.size() ? s[i] : 0);
  }
  // The length is a single byte, so the string may have at most 255 characters.
  void pstring(const std::string& s) {  // length-prefixed
    u8(static_cast<int>(s.size()));
    for (char c : s) u8(c);
  }
  void cstring(const std::string& s) {
    for (char c : s) u8(c);
    u8(0);
  }
  // Does nothing if the buffer has already reached the size; it never shortens it.
  void pad_to(std::size_t size) {
    while (data_.size() < size) u8(0);
  }
  void put16(std::size_t at, int v) {
    data_[at] = static_cast<std::uint8_t>(v & 0xFF);
    data_[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  }
  void put32(std::size_t at, std::uint32_t v) {
    put16(at, static_cast<int>(v & 0xFFFF));
    put16(at + 2, static_cast<int>(v >> 16));
  }
  void append(const std::vector<std::uint8_t>& v) { data_.insert(data_.end(), v.begin(), v.end()); }
  std::size_t size() const { return data_.size(); }
  std::vector<std::uint8_t>& data() { return data_; }

 private:
  std::vector<std::uint8_t> data_;
};

constexpr int kFntHeaderSize = 118;       // version 2.0
constexpr int kFontDirEntryHeader = 113;  // the header up to dfFace's end

}  // namespace

std::vector<std::uint8_t> build_fnt(const FntFont& font) {
  // The character codes are stored as single bytes, so the last one may be at most 255. An empty
  // font is refused because it has no last character.
  if (font.glyphs.empty() || font.first_char + static_cast<int>(font.glyphs.size()) > 256) {
    throw std::invalid_argument("glyphs must fit in 0..255");
  }
  const int last_char = font.first_char + static_cast<int>(font.glyphs.size()) - 1;
  const int count = static_cast<int>(font.glyphs.size());
  const std::size_t table = kFntHeaderSize;
  // The glyph table has one 4-byte entry for each glyph and one for the sentinel. With 224 glyphs
  // the bitmaps start at 118 + 225 * 4 = 1018.
  const std::size_t bits_offset = table + static_cast<std::size_t>(count + 1) * 4;

  // Bitmaps: each glyph column-strip by column-strip, 8 pixels per byte, top row first.
  Bytes bits;
  std::vector<std::size_t> offsets;
  int max_width = 0, width_bytes = 0;
  for (const FntGlyph& g : font.glyphs) {
    // Offsets count from the start of the resource, not from the start of the bitmaps.
    offsets.push_back(bits_offset + bits.size());
    max_width = std::max(max_width, g.width);
    const int strips = (g.width + 7) / 8;
    width_bytes += strips;
    // A glyph 10 pixels wide takes two strips of pix_height bytes each. Its pixel at x = 9 falls
    // in strip 1 at b = 1, which is bit 0x40; the columns past the width stay 0. The pixels must
    // hold width * pix_height values, row by row.
    for (int s = 0; s < strips; ++s) {
      for (int y = 0; y < font.pix_height; ++y) {
        int byte = 0;
        for (int b = 0; b < 8; ++b) {
          int x = s * 8 + b;
          if (x < g.width &&
              g.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width) +
                       static_cast<std::size_t>(x)] != 0) {
            byte |= 0x80 >> b;
          }
        }
        bits.u8(byte);
      }
    }
  }
  const std::size_t sentinel = bits_offset + bits.size();
  const std::size_t face_offset = sentinel;
  const std::size_t total = face_offset + font.face.size() + 1;
  // The glyph table stores offsets in 16 bits, so a larger resource could not be addressed.
  if (total > 0xFFFF) throw std::invalid_argument("font too large for a 2.0 resource");

  // The average width is taken from the letter x, or is 0 if the font does not cover it.
  const int x_index = 'x' - font.first_char;
  const int avg_width =
      x_index >= 0 && x_index < count ? font.glyphs[static_cast<std::size_t>(x_index)].width : 0;

  Bytes out;
  out.u16(0x0200);
  out.u32(static_cast<std::uint32_t>(total));
  // Cutting at 59 characters leaves at least one zero at the end of the 60-byte field.
  out.text(font.copyright.substr(0, 59), 60);
  out.u16(0);  // raster
  out.u16(font.points);
  out.u16(font.vert_res);
  out.u16(font.horiz_res);
  out.u16(font.ascent);
  out.u16(font.internal_leading);
  out.u16(0);  // external leading
  out.u8(0);   // italic
  out.u8(0);   // underline
  out.u8(0);   // strike-out
  out.u16(font.weight);
  out.u8(font.charset);
  out.u16(0);  // variable pitch: no single width
  out.u16(font.pix_height);
  out.u8(0x21);  // variable pitch, swiss family
  out.u16(avg_width);
  out.u16(max_width);
  out.u8(font.first_char);
  out.u8(last_char);
  // Default and break character are stored relative to the first one: with first_char 32, a space
  // as break character is written as 0.
  out.u8(font.default_char - font.first_char);
  out.u8(font.break_char - font.first_char);
  // The row width in bytes is rounded up to an even number, for example 7 to 8. Only this field is
  // rounded; the bitmaps get no padding.
  out.u16(width_bytes + (width_bytes & 1));
  out.u32(0);  // no device name
  out.u32(static_cast<std::uint32_t>(face_offset));
  out.u32(0);  // bits pointer, set by the loader
  out.u32(static_cast<std::uint32_t>(bits_offset));
  out.u8(0);  // reserved
  for (int i = 0; i < count; ++i) {
    out.u16(font.glyphs[static_cast<std::size_t>(i)].width);
    out.u16(static_cast<int>(offsets[static_cast<std::size_t>(i)]));
  }
  out.u16(0);  // the sentinel entry after the last character
  out.u16(static_cast<int>(sentinel));
  out.append(bits.data());
  out.cstring(font.face);
  return out.data();
}

std::vector<std::uint8_t> build_fon(const std::vector<FntFont>& fonts, const std::string& module,
                                    const std::string& description) {
  constexpr int kShift = 4;  // resources aligned to 16 bytes
  constexpr std::size_t kNe = 0x40;
  std::vector<std::vector<std::uint8_t>> resources;
  // A font that build_fnt refuses throws here, before any of the library is assembled.
  for (const FntFont& f : fonts) resources.push_back(build_fnt(f));

  // FONTDIR: the count, then each font's ordinal, header, device and face names.
  Bytes dir;
  dir.u16(static_cast<int>(fonts.size()));
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    // These ordinals start at 1 and must match the ids 0x8001, 0x8002 and so on in the resource
    // table, which is how a directory entry finds its font.
    dir.u16(static_cast<int>(i + 1));
    for (int b = 0; b < kFontDirEntryHeader; ++b) dir.u8(resources[i][static_cast<std::size_t>(b)]);
    dir.cstring("");
    dir.cstring(fonts[i].face);
  }

  Bytes out;
  // MZ header: only the signature and the offset of the NE header matter.
  out.u8('M');
  out.u8('Z');
  out.pad_to(0x3C);
  out.u32(kNe);
  out.pad_to(kNe);

  const std::size_t ne = out.size();
  out.pad_to(ne + 0x40);  // the NE header, filled in below

  // Resource table.
  const std::size_t res_table = out.size();
  out.u16(kShift);
  out.u16(0x8007);  // FONTDIR
  out.u16(1);
  out.u32(0);
  // Offset and length of the resource stay 0 until place() fills them in, so the position of the
  // entry is kept.
  const std::size_t fontdir_entry = out.size();
  out.u16(0);
  out.u16(0);
  out.u16(0x0C50);  // movable, pure, preload
  const std::size_t fontdir_id = out.size();
  out.u16(0);  // named: patched to the name's offset
  out.u32(0);
  out.u16(0x8008);  // FONT
  out.u16(static_cast<int>(fonts.size()));
  out.u32(0);
  std::vector<std::size_t> font_entries;
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    font_entries.push_back(out.size());
    out.u16(0);
    out.u16(0);
    out.u16(0x1C30);  // movable, pure, discardable
    // The high bit marks an integer id. The id of FONTDIR lacks it and is read as the offset of a
    // name, counted from the start of the resource table.
    out.u16(static_cast<int>(0x8000 + i + 1));
    out.u32(0);
  }
  out.u16(0);  // end of types
  // The name follows directly, so the current size is its position. With one font the table before
  // it takes 2 + 8 + 12 + 8 + 12 + 2 = 44 bytes.
  out.put16(fontdir_id, static_cast<int>(out.size() - res_table));
  out.pstring("FONTDIR");
  out.u8(0);  // end of resource names

  const std::size_t resident = out.size();
  out.pstring(module);
  out.u16(0);
  out.u8(0);
  const std::size_t modref = out.size();
  // There are no module references, so this table starts at the same offset as the one before it.
  const std::size_t imported = out.size();
  out.u8(0);
  const std::size_t entry = out.size();
  out.u8(0);
  out.u8(0);
  const std::size_t nonresident = out.size();
  out.pstring(description);
  out.u16(0);
  out.u8(0);
  const std::size_t nonresident_size = out.size() - nonresident;

  // The NE header.
  out.data()[ne] = 'N';
  out.data()[ne + 1] = 'E';
  out.data()[ne + 2] = 5;  // linker version
  out.data()[ne + 3] = 10;
  // Table offsets in the NE header count from the header itself. The non-resident name table at
  // 0x2C is the exception and counts from the start of the file. Fields not set here keep the
  // zeros from pad_to.
  out.put16(ne + 0x04, static_cast<int>(entry - ne));
  out.put16(ne + 0x06, 2);
  out.put16(ne + 0x0C, 0x8300);  // library module, no segments of code
  out.put16(ne + 0x20, static_cast<int>(nonresident_size));
  out.put16(ne + 0x22, static_cast<int>(res_table - ne));  // no segment table
  out.put16(ne + 0x24, static_cast<int>(res_table - ne));
  out.put16(ne + 0x26, static_cast<int>(resident - ne));
  out.put16(ne + 0x28, static_cast<int>(modref - ne));
  out.put16(ne + 0x2A, static_cast<int>(imported - ne));
  out.put32(ne + 0x2C, static_cast<std::uint32_t>(nonresident));
  out.put16(ne + 0x32, kShift);
  out.put16(ne + 0x34, static_cast<int>(fonts.size() + 1));
  out.data()[ne + 0x36] = 2;  // Windows
  out.put16(ne + 0x3E, 0x0300);

  // Appends a resource at the next 16-byte boundary and patches its entry, both numbers in units
  // of 16 bytes. At size 0x1A3 the data goes to 0x1B0 and the entry gets 0x1B; 1000 bytes of data
  // count as 63 units.
  auto place = [&](std::size_t entry_at, const std::vector<std::uint8_t>& data) {
    std::size_t aligned = (out.size() + 15) & ~std::size_t{15};
    out.pad_to(aligned);
    out.put16(entry_at, static_cast<int>(aligned >> kShift));
    out.put16(entry_at + 2, static_cast<int>((data.size() + 15) >> kShift));
    out.append(data);
  };
  place(fontdir_entry, dir.data());
  for (std::size_t i = 0; i < fonts.size(); ++i) place(font_entries[i], resources[i]);
  // The last length was rounded up to whole units, so the file is padded to contain all of them.
  out.pad_to((out.size() + 15) & ~std::size_t{15});
  return out.data();
}

}  // namespace kd::tools
