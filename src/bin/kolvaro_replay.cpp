// kolvaro-replay SCRIPT [-o SCREEN.png]: the program on the script host,
// headless; writes the final screen as PNG. Exit 0 when the script ended the
// program by "Ende:", 2 when it ran out of input, 1 on other errors.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/program.h"
#include "picture/png_io.h"
#include "platform/script/script_host.h"

namespace {

void write_screen(const std::string& path, const kd::platform::Framebuffer& fb) {
  if (path.empty()) return;
  kd::picture::write_png(path, kd::picture::capture(fb));
}

}  // namespace

int main(int argc, char** argv) {
  std::string script_path, png_path;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      png_path = argv[++i];
    } else if (script_path.empty() && argv[i][0] != '-') {
      script_path = argv[i];
    } else {
      script_path.clear();
      break;
    }
  }
  if (script_path.empty()) {
    std::fprintf(stderr, "usage: kolvaro-replay SCRIPT [-o SCREEN.png]\n");
    return 1;
  }
  std::ifstream in(script_path);
  if (!in) {
    std::fprintf(stderr, "kolvaro-replay: cannot read %s\n", script_path.c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    kd::platform::ScriptHost host(text.str());
    kd::platform::Machine machine;
    kd::Beschreibung record{};
    const kd::RunOutcome outcome = kd::RunProgramOn(machine, host, record);
    write_screen(png_path, machine.fb);
    if (outcome.input_ran_out) {
      std::fprintf(stderr, "kolvaro-replay: %s: %s\n", script_path.c_str(), outcome.why.c_str());
      return 2;
    }
    return outcome.status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kolvaro-replay: %s: %s\n", script_path.c_str(), e.what());
    return 1;
  }
}
