#pragma once

namespace kd::platform::os {

// A windowed program on Windows (no console of its own) gets no standard
// output or error even when started from a console: there it takes the
// console it was started from for them, so --help and messages show. Where
// the streams are there already (any POSIX system, or redirected) it does
// nothing. Called first by main.
void use_parent_console();

}  // namespace kd::platform::os
