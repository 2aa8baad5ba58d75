// kolvaro-replay SCRIPT [-o SCREEN.png]: the program on the script host,
// headless; writes the final screen as PNG. Exit 0 when the script ended the
// program by "Ende:", 2 when it ran out of input, 1 on other errors.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/program.h"
#include "bin/command_line.h"
#include "picture/png_io.h"
#include "platform/printable.h"
#include "platform/program_name.h"
#include "platform/script/script_host.h"

namespace {

constexpr char kName[] = "kolvaro-replay";

constexpr char kEpilogue[] =
    "SCRIPT is a text file of keys, pointer moves, clicks and waits (see docs/SCRIPTS.md);\n"
    "kolvaro-draw --record FILE writes one from a session in the window.\n"
    "\n"
    "Exit status: 0 when the script ended the program (\"Ende:\" or a closed window);\n"
    "1 when SCRIPT cannot be read or is malformed, no font is found or the PNG cannot\n"
    "be written; 2 when the program still waits for input after the script's last\n"
    "line (the last screen is written all the same), or for a bad command line.\n";

void write_screen(const std::string& path, const kd::platform::Framebuffer& fb) {
  if (path.empty()) return;
  kd::picture::write_png(path, kd::picture::capture(fb));
}

}  // namespace

int main(int argc, char** argv) {
  kd::platform::set_program_name(kName);
  std::string png_path;
  const kd::cli::CommandLine command_line{
      kName,
      KD_VERSION,
      "SCRIPT",
      1,
      1,
      "Runs the program headless on an input script and writes its last screen.",
      {
          {"-o", "SCREEN.png", "write the last screen as a PNG",
           [&](std::string_view v) {
             png_path = std::string(v);
             return std::string(v.empty() ? "the file name is empty" : "");
           }},
      },
      kEpilogue};
  std::vector<std::string> operands;
  if (std::optional<int> status = kd::cli::parse(command_line, argc, argv, &operands)) {
    return *status;
  }
  const std::string& script_path = operands[0];
  std::ifstream in(script_path);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read %s\n", kName,
                 kd::platform::printable(script_path).c_str());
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
      std::fprintf(stderr, "%s: %s: %s\n", kName, kd::platform::printable(script_path).c_str(),
                   outcome.why.c_str());
      return 2;
    }
    return outcome.status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s: %s\n", kName, kd::platform::printable(script_path).c_str(),
                 e.what());
    return 1;
  }
}
