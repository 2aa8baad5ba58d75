#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kd::picture {

// Reads a PNG file's bytes a row at a time as indexes of the 16-colour
// palette, holding one row besides the file: a poster of 160 million pixels
// takes a row's memory, not the picture's. accept(width, height) is called
// first; when it says no, no row is read and the result is false. Then
// row(y, indexes) is called top down until it returns false. Neither may
// throw. Throws std::runtime_error with the reason (not a readable PNG, an
// interlaced one, a colour outside the palette); the file's name is the
// caller's to add.
bool read_png_rows(const std::vector<unsigned char>& file,
                   const std::function<bool(int, int)>& accept,
                   const std::function<bool(int, const std::uint8_t*)>& row);

}  // namespace kd::picture
