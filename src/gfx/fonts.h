#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gfx/bitmap_face.h"

// The font half of the graphics library: bitmap faces registered from .FON
// files, chosen by option strings, drawn in the current colour.
namespace kd::gfx {

// Registers every file in the current directory whose name matches pattern
// (case ignored, * and ?), then those in the program's own font folders.
// Files that cannot be read are skipped with a line on stderr. Returns the
// number of faces registered in all, or -1 when there are none.
short registerfonts(const char* pattern);
void unregisterfonts();

// Selects a face: t'name', hN (pixel height), wN (average width), b (best
// fit: nearest height, then nearest width, any face when the name has none).
// Returns 0, or -1 and keeps the previous font when nothing matches.
short setfont(const char* options);

// Draws a code page 437 text with its upper-left corner at the current
// position, setting only glyph pixels; the position moves past the text.
void outgtext(const char* text);
// Width of a code page 437 text in the current font, in pixels.
short getgtextextent(const char* text);

// Lower-level pieces, for start-up checks and tests.
int register_font_file(const std::string& path);  // faces added; -1 when skipped
// A font file's bytes already in memory, under a name for messages.
int register_font_bytes(const std::vector<unsigned char>& bytes, const std::string& name);
int register_font_directory(const std::string& dir, std::string_view pattern);
int registered_face_count();
// The i-th face registered, 0 <= i < registered_face_count().
const BitmapFace& registered_face(int i);
const BitmapFace* current_face();
// Where the program's own fonts are: beside the executable, then the installed share folder.
std::vector<std::string> program_font_dirs();
// Case-insensitive match of a file name against a pattern with * and ?.
bool matches_pattern(std::string_view name, std::string_view pattern);

}  // namespace kd::gfx
