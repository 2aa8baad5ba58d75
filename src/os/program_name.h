#pragma once

namespace kd::platform {

// The name every message starts with: the program that prints it, so that
// library code run inside kolvaro-replay does not speak as kolvaro-draw.
const char* program_name();
// Set once by main, before anything may print.
void set_program_name(const char* name);

}  // namespace kd::platform
