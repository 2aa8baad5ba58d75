#pragma once

#include <cstddef>
#include <string>

namespace kd::test {

// The width in bits of a vector on the instruction set Highway dispatches to
// now: on SVE the length the CPU really has, not the one compiled for.
std::size_t vector_bits();

// "SVE2, 512-bit vectors": the target dispatched to now and its width.
std::string dispatched_target();

}  // namespace kd::test
