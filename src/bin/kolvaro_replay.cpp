// kolvaro-replay SCRIPT [-o SCREEN.png] [--poster W]: the program on the
// script host, headless; writes the final screen, or the poster of the
// diagram it ended with, as PNG, holding the script. Exit 0 when the script
// ended the program by "Ende:" or a poster was written, 2 when it ran out of
// input, 1 on other errors (and no PNG when the program could not start).
// With --link it prints the web page's address that plays SCRIPT instead.
// SCRIPT may be a picture one of the programs wrote: the session it holds is
// played, or with --verify compared with the picture.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "bin/command_line.h"
#include "bin/doc_folder.h"
#include "bin/history_run.h"
#include "bin/poster_file.h"
#include "bin/script_link.h"
#include "bin/verify.h"
#include "diagram/poster.h"
#include "hosts/script/history_host.h"
#include "hosts/script/script_host.h"
#include "hosts/script/script_size.h"
#include "os/file_error.h"
#include "os/file_identity.h"
#include "os/program_name.h"
#include "os/read_file.h"
#include "os/signals.h"
#include "picture/png_io.h"
#include "record/seed_steps.h"
#include "text/printable.h"

namespace {

// Prefixes the messages this program writes itself, and is also handed to set_program_name, from
// which write_poster takes the name for its progress line.
constexpr char kName[] = "kolvaro-replay";

// --help after the line naming the folder of SCRIPTS.md.
constexpr char kEpilogueTail[] =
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
    "floor(0.6 W) + 1 rows, red on white, exactly as the screen would draw it.\n"
    "Once the poster is written the status is 0, whatever the script left waiting.\n"
    "--poster-frame puts it in a white margin with the r and x ranges at its corners\n"
    "and a caption, the text about 10 points high at --poster-dpi (default 300).\n"
    "\n"
    "Every PNG written holds the script that draws it (a compressed iTXt chunk,\n"
    "\"Kolvaro-Draw session\"). A PNG given as SCRIPT plays the session it holds;\n"
    "--verify replays it and compares: 0 and \"verified: ...\" when every pixel is\n"
    "what the session draws (a poster: what --poster of its session draws), 1 with\n"
    "the first pixel that differs or why it cannot be checked.\n";

// The rest of --help; the documentation's folder is the one of the prefix
// this program runs from.
std::string epilogue() {
  const std::string docs = kd::cli::doc_folder();
  return "SCRIPT is a text file of keys, pointer moves, clicks and waits (see\n"
         "'man kolvaro-replay', and SCRIPTS.md " +
         (docs.empty() ? std::string("of Kolvaro-Draw's documentation") : "in " + docs) + "),\n" +
         kEpilogueTail;
}

}  // namespace

int main(int argc, char** argv) {
  kd::platform::set_program_name(kName);
  kd::platform::os::ignore_broken_pipes();
  std::string png_path;
  int poster_width = 0;
  kd::PosterOptions poster;
  bool poster_print_option = false;  // --poster-dpi, --poster-accuracy or --poster-frame
  bool verify = false;
  bool link = false;
  std::string site(kd::kDefaultSite);
  const std::string help_rest = epilogue();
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
          {"--poster-dpi", "N",
           "the poster's resolution for print, in dots per inch (10-10000; default 300)",
           [&, take = kd::cli::whole_number(kd::kPosterMinDpi, kd::kPosterMaxDpi, &poster.dpi)](
               std::string_view v) {
             poster_print_option = true;
             return take(v);
           }},
          {"--poster-accuracy", "N",
           "compute the poster at accuracy N (1-4), whatever the script set",
           [&, take = kd::cli::whole_number(1, kd::kLevels, &poster.accuracy)](std::string_view v) {
             poster_print_option = true;
             return take(v);
           }},
          {"--poster-frame", "",
           "put the poster in a margin with its ranges and a caption, for print",
           [&](std::string_view) {
             poster_print_option = poster.frame = true;
             return std::string();
           }},
          {"--verify", "",
           "replay the session SCRIPT (a PNG) holds and compare it with the picture",
           [&](std::string_view) {
             verify = true;
             return std::string();
           }},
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
      help_rest};
  std::vector<std::string> operands;
  if (std::optional<int> status = kd::cli::parse(command_line, argc, argv, &operands)) {
    return *status;
  }
  const auto usage_error = [&](const char* why) {
    std::fprintf(stderr, "%s: %s\nUsage: %s\nTry '%s --help' for more.\n", kName, why,
                 kd::cli::usage(command_line).c_str(), kName);
    return 2;
  };
  if (poster_width != 0 && png_path.empty()) return usage_error("--poster needs -o POSTER.png");
  if (poster_print_option && poster_width == 0) {
    return usage_error("--poster-dpi, --poster-accuracy and --poster-frame need --poster W");
  }
  if (verify && (!png_path.empty() || poster_width != 0 || link)) {
    return usage_error("--verify checks a picture: it takes no -o, --poster or --link");
  }
  poster.width = poster_width;
  const std::string& script_path = operands[0];
  // Refused before anything is written: the PNG would replace the script.
  if (!png_path.empty() && kd::platform::os::would_replace(png_path, script_path)) {
    return kd::cli::usage_error(command_line, "-o " + kd::platform::printable(png_path) +
                                                  " would replace the script it reads");
  }
  // "-" is standard input; any other name must be a regular file.
  const bool from_stdin = script_path == "-";
  const std::string shown =
      from_stdin ? std::string("standard input") : kd::platform::printable(script_path);
  std::string text;
  std::string where = shown;  // where the script's lines are, for its messages
  try {
    // A picture to verify may hold a session at the scripts' cap besides its pixels.
    const std::size_t cap = verify ? kd::kMaxSessionPngBytes : kd::platform::kMaxScriptBytes;
    const std::vector<unsigned char> bytes =
        from_stdin ? kd::platform::os::read_standard_input(cap)
                   : kd::platform::os::read_regular_file(script_path, cap);
    if (verify) return kd::verify_picture(shown, bytes);
    if (kd::is_png(bytes)) {
      try {
        text = kd::held_session(bytes);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s: %s\n", kName, shown.c_str(), e.what());
        return 1;
      }
      where = shown + ": its session";
    } else {
      // From the bytes as they are: assign of iterators would make a third copy.
      text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
  } catch (const kd::platform::os::FileError& e) {
    const bool too_large = e.kind() == kd::platform::os::FileError::Kind::kTooLarge;
    const std::string cap =
        verify
            ? ": pictures are read up to " + std::to_string(kd::kMaxSessionPngBytes >> 20) + " MiB"
            : ": scripts are read up to " + std::to_string(kd::platform::kMaxScriptBytes >> 20) +
                  " MiB";
    std::fprintf(stderr, "%s: %s: %s%s\n", kName, shown.c_str(), e.what(),
                 too_large ? cap.c_str() : "");
    return 1;
  }
  std::unique_ptr<kd::platform::Machine> machine;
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
    // "back" and "forward" go to the checkpoints as the window's keys do.
    kd::platform::HistoryHost history(host);
    outcome = kd::RunWithHistory(machine, history, record);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s: %s\n", kName, where.c_str(), e.what());
    return 1;
  }
  // A program that could not start (no font) left no screen worth a picture.
  if (outcome.status != 0 && !outcome.input_ran_out) return outcome.status;
  int status = outcome.status;
  bool poster_written = false;
  if (!png_path.empty()) {
    try {
      // The picture holds the script it was drawn from, as it was read:
      // within the scripts' cap, which a picture holds whole (verify.cpp
      // checks that the two caps agree).
      if (poster_width == 0) {
        kd::picture::write_png(png_path, kd::picture::capture(machine->fb), text);
      } else {
        kd::write_poster(png_path, record, poster, text);
        poster_written = true;
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", kName, e.what());
      status = 1;
    }
  }
  if (outcome.input_ran_out) {
    std::fprintf(stderr, "%s: %s: %s\n", kName, where.c_str(), outcome.why.c_str());
    // A written poster is what was asked for: `... && lpr poster.png` prints it.
    if (status == 0 && !poster_written) status = 2;
  }
  return status;
}
