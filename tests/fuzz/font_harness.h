#pragma once

#include <cstddef>
#include <cstdint>

namespace kd::test {

// The bytes as a .FON file's contents: registered or skipped; whatever
// registers is selected, drawn and measured. Aborts when what registered
// keeps more than the decoder's budget (gfx/fon_file.h). Returns the faces
// registered.
int load_and_draw_font(const std::uint8_t* data, std::size_t size);

}  // namespace kd::test
