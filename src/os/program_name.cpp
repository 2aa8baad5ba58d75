/*
 * Keeps the pointer, not a copy, so the name set must outlive its use.
 */
#include "os/program_name.h"

namespace kd::platform {

namespace {
const char* g_name = "kolvaro-draw";
}

const char* program_name() {
  return g_name;
}

void set_program_name(const char* name) {
  g_name = name;
}

}  // namespace kd::platform
