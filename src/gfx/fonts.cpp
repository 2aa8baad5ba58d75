/*
 * Keeps the process-wide list of bitmap faces, selects one by option string, and draws or measures
 * text with it. Registration by file, folder or memory ends in add_faces, which enforces the total
 * memory budget and turns exceptions into a skipped file. setfont then points current at a
 * registered face, and outgtext and getgtextextent do nothing useful until it has succeeded once.
 * Drawing takes position and colour from the machine's pen, which graphics.cpp also changes.
 */
#include "gfx/fonts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>

#include "gfx/fon_file.h"
#include "machine/machine.h"
#include "os/program_folder.h"
#include "os/program_name.h"
#include "os/utf8_path.h"
#include "text/ascii.h"
#include "text/cp437.h"
#include "text/printable.h"

#ifndef KD_FONT_INSTALL_DIR
#define KD_FONT_INSTALL_DIR ""
#endif

namespace kd::gfx {

namespace fs = std::filesystem;

namespace {

// The library's fonts are process-wide, as they were.
struct Registry {
  // Held by pointer so that a face keeps its address while the vector grows; current and
  // references from registered_face rely on that.
  std::vector<std::unique_ptr<BitmapFace>> faces;
  // Canonical paths of files that added faces; skipped files and fonts registered from memory are
  // not entered.
  std::set<std::string> files;
  // Not owned: points into faces, and is null until setfont finds a match.
  const BitmapFace* current = nullptr;
  std::size_t kept = 0;  // what the faces keep (decoded_bytes)
};

Registry& registry() {
  static Registry r;
  return r;
}

void skip(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "%s: font file %s skipped: %s\n", platform::program_name(),
               platform::printable(path).c_str(), why.c_str());
}

// Registers the faces read() returns; a file it cannot read is skipped with its line.
template <typename Read>
int add_faces(const std::string& path, Read read) {
  try {
    std::vector<BitmapFace> faces = read();
    // A folder of files each within its budget is bounded too.
    std::size_t kept = 0;
    for (const BitmapFace& f : faces) kept += decoded_bytes(f);
    // The inner min keeps the unsigned subtraction from wrapping. With 60 MiB already kept, a file
    // whose faces need more than 4 MiB is refused, and since nothing has been moved yet, none of
    // its faces is registered.
    if (kept > kMaxRegisteredBytes - std::min(registry().kept, kMaxRegisteredBytes)) {
      throw std::runtime_error(
          "the fonts registered before it and its faces would keep more than " +
          std::to_string(kMaxRegisteredBytes >> 20) + " MiB");
    }
    registry().kept += kept;
    for (BitmapFace& f : faces) {
      registry().faces.push_back(std::make_unique<BitmapFace>(std::move(f)));
    }
    return static_cast<int>(faces.size());
  } catch (const std::exception& e) {
    skip(path, e.what());
    return -1;
  }
}

// The glyph a code page 437 byte shows in this face.
const Glyph& glyph_for(const BitmapFace& face, unsigned char c) {
  // An ANSI face is indexed by code page 1252, so the byte goes through Unicode: 0x81 is U+00FC in
  // code page 437 and becomes 0xFC. Other charsets use the byte as it is.
  if (face.charset == BitmapFace::kAnsiCharset) {
    std::optional<std::uint8_t> b = unicode_to_cp1252(kCp437ToUnicode[c]);
    // No such character in 1252: the font's default character.
    return face.glyphs[b ? *b : 0];
  }
  return face.glyphs[c];
}

struct FontRequest {
  std::string name;
  bool has_name = false;
  int height = -1;
  int width = -1;
  bool best_fit = false;
};

// Reads option letters in either case and in any order; -1 means that a size was not asked for.
// "t'Helv'h15b" gives the name Helv, height 15, any width, best fit.
FontRequest parse_options(std::string_view options) {
  FontRequest req;
  std::size_t i = 0;
  auto number = [&]() {
    int v = 0;
    bool any = false;
    while (i < options.size() && std::isdigit(static_cast<unsigned char>(options[i]))) {
      // Digits past this limit are consumed but ignored, so the value stops at 99999 at most and
      // cannot overflow.
      if (v < 10000) v = v * 10 + (options[i] - '0');
      ++i;
      any = true;
    }
    return any ? v : -1;
  };
  while (i < options.size()) {
    char c = ascii_lower(options[i++]);
    switch (c) {
      case 't':
        if (i < options.size() && options[i] == '\'') {
          std::size_t end = options.find('\'', i + 1);
          // Without a closing quote the name takes the rest of the string; i then lies past the
          // end and the loop stops.
          if (end == std::string_view::npos) end = options.size();
          req.name = std::string(options.substr(i + 1, end - i - 1));
          req.has_name = true;
          i = end + 1;
        }
        break;
      case 'h':
        req.height = number();
        break;
      case 'w':
        req.width = number();
        break;
      case 'n':
        number();  // font number: this program always names its face
        break;
      case 'b':
        req.best_fit = true;
        break;
      default:
        break;  // f, p, r, v, u and blanks mean nothing to bitmap faces here
    }
  }
  return req;
}

}  // namespace

bool matches_pattern(std::string_view name, std::string_view pattern) {
  // Iterative glob with one backtrack point: linear enough for file names.
  std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || ascii_lower(pattern[p]) == ascii_lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star takes one more character and matching resumes behind it. For
      // "*.fon" and "a.b.fon" the first point matches but b does not, so mark moves on until the
      // star covers "a.b".
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here; pattern characters left over after the stars mean no match.
  return p == pattern.size();
}

int register_font_file(const std::string& path) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(platform::utf8_path(path), ec);
  // One file reached by two spellings or through two folders gets the same key and returns 0 the
  // second time. If the path cannot be resolved, the spelling given is the key.
  std::string key = ec ? path : platform::utf8_string(canonical);
  if (registry().files.count(key) != 0) return 0;
  const int added = add_faces(path, [&] { return read_fon_file(path); });
  if (added > 0) registry().files.insert(key);
  return added;
}

// No key is stored, so registering the same bytes twice adds their faces twice.
int register_font_bytes(const std::vector<unsigned char>& bytes, const std::string& name) {
  return add_faces(name, [&] { return read_fon_bytes(bytes, name); });
}

int register_font_directory(const std::string& dir, std::string_view pattern) {
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(platform::utf8_path(dir), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string name = platform::utf8_string(it->path().filename());
    if (matches_pattern(name, pattern)) names.push_back(platform::utf8_string(it->path()));
  }
  if (ec) {
    // Out of file descriptors, say: the reason, not a silent "no font found".
    std::fprintf(stderr, "%s: fonts folder %s cannot be listed: %s\n", platform::program_name(),
                 platform::printable(dir).c_str(), ec.message().c_str());
  }
  // A stable order, so the same folder always gives the same choice of font.
  std::sort(names.begin(), names.end());
  // Names gathered before a listing error are still registered. Files already known (0) and
  // skipped ones (-1) do not change the sum.
  int added = 0;
  for (const std::string& path : names) {
    int n = register_font_file(path);
    if (n > 0) added += n;
  }
  return added;
}

std::vector<std::string> program_font_dirs() {
  std::vector<std::string> dirs;
  const std::string folder = platform::os::program_folder();
  if (!folder.empty()) {
    const fs::path exe_dir = platform::utf8_path(folder);
    dirs.push_back(platform::utf8_string(exe_dir / "fonts"));
    dirs.push_back(
        platform::utf8_string(exe_dir.parent_path() / "share" / "kolvaro-draw" / "fonts"));
  }
  // The macro defaults to an empty string, in which case no install folder is added.
  if (std::string(KD_FONT_INSTALL_DIR).size() > 0) dirs.emplace_back(KD_FONT_INSTALL_DIR);
  return dirs;
}

short registerfonts(const char* pattern) {
  const std::string_view pat = pattern != nullptr ? pattern : "";
  register_font_directory(".", pat);
  for (const std::string& dir : program_font_dirs()) {
    std::error_code ec;
    // A folder that does not exist is passed over here, because listing it would print an error.
    if (fs::is_directory(platform::utf8_path(dir), ec)) register_font_directory(dir, pat);
  }
  // Counts faces from earlier calls too, not just those added now.
  int n = registered_face_count();
  return n > 0 ? static_cast<short>(n) : short{-1};
}

void unregisterfonts() {
  Registry& reg = registry();
  // current must not outlive the faces it points into. References handed out by registered_face
  // end here as well, and with files emptied the same paths can be registered again.
  reg.current = nullptr;
  reg.faces.clear();
  reg.files.clear();
  reg.kept = 0;
}

int registered_face_count() {
  return static_cast<int>(registry().faces.size());
}

const BitmapFace& registered_face(int i) {
  return *registry().faces.at(static_cast<std::size_t>(i));
}

const BitmapFace* current_face() {
  return registry().current;
}

short setfont(const char* options) {
  Registry& reg = registry();
  const FontRequest req = parse_options(options != nullptr ? options : "");
  std::vector<const BitmapFace*> named;
  for (const auto& f : reg.faces) {
    if (!req.has_name || iequal(f->name, req.name)) named.push_back(f.get());
  }
  const BitmapFace* chosen = nullptr;
  if (req.best_fit) {
    // Best fit falls back to every face when the name matches none; without b, an unknown name
    // fails.
    if (named.empty()) {
      for (const auto& f : reg.faces) named.push_back(f.get());
    }
    long best_h = 0, best_w = 0;
    for (const BitmapFace* f : named) {
      long dh = req.height < 0 ? 0 : std::labs(f->pix_height - req.height);
      long dw = req.width < 0 ? 0 : std::labs(f->avg_width - req.width);
      // Width only decides between equal height distances: for h15, a 16-pixel face beats a
      // 13-pixel one whatever their widths. The strict comparisons let the face registered first
      // win a tie.
      if (chosen == nullptr || dh < best_h || (dh == best_h && dw < best_w)) {
        chosen = f;
        best_h = dh;
        best_w = dw;
      }
    }
  } else {
    // Without best fit, the first registered face that has exactly the sizes asked for is taken.
    for (const BitmapFace* f : named) {
      if ((req.height < 0 || f->pix_height == req.height) &&
          (req.width < 0 || f->avg_width == req.width)) {
        chosen = f;
        break;
      }
    }
  }
  if (chosen == nullptr) return -1;
  reg.current = chosen;
  return 0;
}

void outgtext(const char* text) {
  const BitmapFace* face = registry().current;
  platform::Machine& m = platform::machine();
  if (face == nullptr || text == nullptr) return;
  // Passed on before the loop, while the pen still holds the text's starting corner.
  m.texts.text(m.pen.x, m.pen.y, m.pen.colour, text);
  const auto colour = static_cast<std::uint8_t>(m.pen.colour);
  long x = m.pen.x;
  const long y = m.pen.y;
  for (const char* p = text; *p != 0; ++p) {
    const Glyph& g = glyph_for(*face, static_cast<unsigned char>(*p));
    m.fb.fill_runs(x + g.left, y + g.top, g.width, g.rows,
                   std::span<const platform::PixelRun>(face->ink).subspan(g.first_run, g.runs),
                   colour);
    x += g.advance;
  }
  // x is summed as a long and limited to the 16-bit coordinate range only here; the pen's y is
  // left alone.
  m.pen.x = static_cast<int>(std::clamp(x, -32768L, 32767L));
}

short getgtextextent(const char* text) {
  const BitmapFace* face = registry().current;
  if (face == nullptr || text == nullptr) return 0;
  long width = 0;
  for (const char* p = text; *p != 0; ++p) {
    // Adds the same advances outgtext moves by, so the result is how far the pen will travel,
    // short of the limits.
    width += glyph_for(*face, static_cast<unsigned char>(*p)).advance;
  }
  return static_cast<short>(std::min(width, 32767L));
}

}  // namespace kd::gfx
