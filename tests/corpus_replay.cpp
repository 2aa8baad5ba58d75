// corpus_replay HARNESS FILE_OR_FOLDER...: runs inputs through one fuzz
// harness (program, script or fonts) once each, without fuzzing, as the
// libFuzzer targets would; tools/coverage.sh measures each harness's reach
// with it. Exits 0 when every input was handled (a broken promise aborts).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "font_harness.h"
#include "program_harness.h"

namespace {

namespace fs = std::filesystem;

void run_one(std::string_view harness, const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (harness == "program") {
    kd::test::run_program_on_bytes(bytes.data(), bytes.size());
  } else if (harness == "script") {
    kd::test::run_program_on_script(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } else {
    kd::test::load_and_draw_font(bytes.data(), bytes.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view harness = argc > 1 ? argv[1] : "";
  if (argc < 3 || (harness != "program" && harness != "script" && harness != "fonts")) {
    std::fprintf(stderr, "usage: corpus_replay program|script|fonts FILE_OR_FOLDER...\n");
    return 2;
  }
  int inputs = 0;
  for (int i = 2; i < argc; ++i) {
    const fs::path arg(argv[i]);
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
      for (const auto& entry : fs::directory_iterator(arg)) {
        if (!entry.is_regular_file()) continue;
        run_one(harness, entry.path());
        ++inputs;
      }
    } else {
      run_one(harness, arg);
      ++inputs;
    }
  }
  std::printf("%d inputs\n", inputs);
  return 0;
}
