// libFuzzer target: the input bytes as a script for the replay tool, any
// bytes at all. A bad script must be refused with a printable message naming
// its line; a good one runs the whole program with the record checked after
// every menu step.

#include <string_view>

#include "program_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kd::test::run_program_on_script(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
