#pragma once

#include <cstdint>
#include <vector>

namespace kd::picture {

// The program's icon: its own bifurcation diagram (r from 2.8 to 4) in dark
// red on white, size x size pixels, row by row as 0xAARRGGBB. Plain double
// arithmetic: a picture of the diagram, not the exact one.
std::vector<std::uint32_t> diagram_icon(int size);

}  // namespace kd::picture
