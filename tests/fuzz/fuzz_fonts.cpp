// libFuzzer target: the input bytes as a .FON file's contents; they must be
// loaded or skipped, whatever loads must keep within the decoding budget
// (the harness aborts otherwise), and draw and measure text safely.
// (Which files get read at all is tested with real files in the font tests.)

#include <string_view>
#include <vector>

#include "font_harness.h"

// A decoder that ignored its budget would allocate its runs in one growing
// block: any single allocation over 64 MB (a face may keep 4 MiB) is a
// finding, not a slow input, unless the command line sets its own limit.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args(*argv, *argv + *argc);
  static char limit[] = "-malloc_limit_mb=64";
  for (const char* a : args) {
    if (std::string_view(a).starts_with("-malloc_limit_mb=")) return 0;
  }
  args.push_back(limit);
  *argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kd::test::load_and_draw_font(data, size);
  return 0;
}
