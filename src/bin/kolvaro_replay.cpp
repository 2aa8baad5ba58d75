// kolvaro-replay SCRIPT [-o SCREEN.png] [--poster W]: the program on the
// script host, headless; writes the final screen, or the poster of the
// diagram it ended with, as PNG. Exit 0 when the script ended the program by
// "Ende:", 2 when it ran out of input, 1 on other errors (and no PNG when the
// program could not start). With --link it prints the web page's address
// that plays SCRIPT instead.

#include <cstdio>
#include <string>
#include <vector>

#include "app/program.h"
#include "bin/command_line.h"
#include "bin/poster_file.h"
#include "bin/script_link.h"
#include "diagram/poster.h"
#include "hosts/script/script_host.h"
#include "hosts/script/script_size.h"
#include "os/file_error.h"
#include "os/program_name.h"
#include "os/read_file.h"
#include "os/signals.h"
#include "picture/png_io.h"
#include "text/printable.h"

namespace {

constexpr char kName[] = "kolvaro-replay";

constexpr char kEpilogue[] =
    "SCRIPT is a text file of keys, pointer moves, clicks and waits (see\n"
    "'man kolvaro-replay', and SCRIPTS.md in " KD_DOC_DIR
    "),\n"
    "at most 64 MiB; - reads it from standard input. kolvaro-draw --record FILE\n"
    "writes one from a session in the window.\n"
    "--link prints the web page's address that plays SCRIPT, for --site URL (default\n"
    "http://127.0.0.1:8640/, as ./run.sh --web serves it); SCRIPT is checked, not\n"
    "run (exit 0; 1 when the link would be longer than browsers open, 1 MiB).\n"
    "\n"
    "Exit status: 0 when the script ended the program (\"Ende:\" or a closed window);\n"
    "1 when SCRIPT cannot be read (not a regular file, too large) or is malformed, no\n"
    "font is found (no PNG is written then) or the PNG cannot be written; 2 when the\n"
    "program still waits for input after the script's last line (the last screen is\n"
    "written all the same), or for a bad command line.\n"
    "\n"
    "With --poster W, -o names the poster instead of the screen: the diagram of the\n"
    "program's last values computed at resolution W, W or W + 1 columns by\n"
    "floor(0.6 W) + 1 rows, red on white, exactly as the screen would draw it.\n";

}  // namespace

int main(int argc, char** argv) {
  kd::platform::set_program_name(kName);
  kd::platform::os::ignore_broken_pipes();
  std::string png_path;
  int poster_width = 0;
  bool link = false;
  std::string site(kd::kDefaultSite);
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
          {"--poster", "W",
           "write to -o the last diagram at resolution W (100-16384) instead of the screen",
           kd::cli::whole_number(kd::kPosterMinWidth, kd::kPosterMaxWidth, &poster_width)},
          {"--link", "", "print the page's address that plays SCRIPT, and run nothing",
           [&](std::string_view) {
             link = true;
             return std::string();
           }},
          {"--site", "URL", "the web page's address for --link",
           [&](std::string_view v) {
             site = std::string(v);
             return std::string(v.empty() ? "the address is empty" : "");
           }},
      },
      kEpilogue};
  std::vector<std::string> operands;
  if (std::optional<int> status = kd::cli::parse(command_line, argc, argv, &operands)) {
    return *status;
  }
  if (poster_width != 0 && png_path.empty()) {
    std::fprintf(stderr, "%s: --poster needs -o POSTER.png\nUsage: %s\nTry '%s --help' for more.\n",
                 kName, kd::cli::usage(command_line).c_str(), kName);
    return 2;
  }
  const std::string& script_path = operands[0];
  // "-" is standard input; any other name must be a regular file.
  const bool from_stdin = script_path == "-";
  const std::string shown =
      from_stdin ? std::string("standard input") : kd::platform::printable(script_path);
  std::string text;
  try {
    const std::vector<unsigned char> bytes =
        from_stdin
            ? kd::platform::os::read_standard_input(kd::platform::kMaxScriptBytes)
            : kd::platform::os::read_regular_file(script_path, kd::platform::kMaxScriptBytes);
    text.assign(bytes.begin(), bytes.end());
  } catch (const kd::platform::os::FileError& e) {
    const bool too_large = e.kind() == kd::platform::os::FileError::Kind::kTooLarge;
    const std::string cap =
        ": scripts are read up to " + std::to_string(kd::platform::kMaxScriptBytes >> 20) + " MiB";
    std::fprintf(stderr, "%s: %s: %s%s\n", kName, shown.c_str(), e.what(),
                 too_large ? cap.c_str() : "");
    return 1;
  }
  kd::platform::Machine machine;
  kd::Beschreibung record{};
  kd::RunOutcome outcome;
  try {
    kd::platform::ScriptHost host(text);
    if (link) {
      const std::string address = kd::script_link(text, site);
      if (const std::string why = kd::link_too_long(address); !why.empty()) {
        std::fprintf(stderr, "%s: %s: %s\n", kName, shown.c_str(), why.c_str());
        return 1;
      }
      std::printf("%s\n", address.c_str());
      return 0;
    }
    outcome = kd::RunProgramOn(machine, host, record);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s: %s\n", kName, shown.c_str(), e.what());
    return 1;
  }
  // A program that could not start (no font) left no screen worth a picture.
  if (outcome.status != 0 && !outcome.input_ran_out) return outcome.status;
  int status = outcome.status;
  if (!png_path.empty()) {
    try {
      if (poster_width == 0) {
        kd::picture::write_png(png_path, kd::picture::capture(machine.fb));
      } else {
        kd::write_poster(png_path, record, poster_width);
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", kName, e.what());
      status = 1;
    }
  }
  if (outcome.input_ran_out) {
    std::fprintf(stderr, "%s: %s: %s\n", kName, shown.c_str(), outcome.why.c_str());
    if (status == 0) status = 2;
  }
  return status;
}
