#pragma once

namespace kd::numeric {

// GCC and Clang provide 128-bit integers on 64-bit targets; the exact
// significand arithmetic needs them.
__extension__ typedef unsigned __int128 U128;

}  // namespace kd::numeric
