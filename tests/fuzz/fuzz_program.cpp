// libFuzzer target: the whole program on a script made from the input bytes.
// Every menu step is checked against what the dialogs promise.

#include "program_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1000) return 0;  // long inputs only repeat what short ones do
  kd::test::run_program_on_bytes(data, size);
  return 0;
}
