// kolvaro-draw: the program in a real window.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "app/program.h"
#include "bin/command_line.h"
#include "bin/screenshot.h"
#include "picture/icon.h"
#include "platform/printable.h"
#include "platform/program_name.h"
#include "platform/script/recording_host.h"
#include "platform/sdl/sdl_host.h"

namespace {

constexpr char kName[] = "kolvaro-draw";

constexpr char kEpilogue[] =
    "Keys the window keeps for itself:\n"
    "  Alt+Enter           full screen on and off\n"
    "  F12, PrintScreen    screenshot: kolvaro-draw-YYYYMMDD-HHMMSS.png in the current\n"
    "                      directory (-2, -3, ... added, never overwritten)\n"
    "Everything else goes to the program: Tab, Shift+Tab and Return in the menu,\n"
    "digits and \".\" in the dialogs, the left button for buttons and zooming.\n"
    "\n"
    "Exit status: 0 after \"Ende:\" or a closed window; 1 when no window can be\n"
    "opened, no font is found or FILE cannot be written; 2 for a bad command line.\n";

// The screenshot key: a new PNG in the current directory; the note for the title.
std::string screenshot(const kd::platform::Framebuffer& fb) {
  try {
    std::filesystem::path path =
        kd::write_screenshot(fb, std::filesystem::current_path(), std::time(nullptr));
    const std::string shown = kd::platform::printable(path.string());
    std::fprintf(stderr, "%s: screenshot written to %s\n", kName, shown.c_str());
    return "screenshot " + shown;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: screenshot failed: %s\n", kName,
                 kd::platform::printable(e.what()).c_str());
    return "screenshot failed, see the terminal";
  }
}

}  // namespace

int main(int argc, char** argv) {
  kd::platform::set_program_name(kName);
  kd::platform::WindowOptions window;
  std::string record_path;
  const kd::cli::CommandLine command_line{
      kName,
      KD_VERSION,
      "",
      0,
      0,
      "Draws the bifurcation diagram of the logistic map in a window.",
      {
          {"--fullscreen", "", "start in full screen",
           [&](std::string_view) {
             window.full_screen = true;
             return std::string();
           }},
          {"--scale", "N", "window of N times 640 x 480 (1-16; default: the largest that fits)",
           kd::cli::whole_number(1, 16, &window.scale)},
          {"--record", "FILE", "write the session to FILE as a script for kolvaro-replay",
           [&](std::string_view v) {
             record_path = std::string(v);
             return std::string(v.empty() ? "the file name is empty" : "");
           }},
      },
      kEpilogue};
  std::vector<std::string> operands;
  if (std::optional<int> status = kd::cli::parse(command_line, argc, argv, &operands)) {
    return *status;
  }

  std::string error;
  std::unique_ptr<kd::platform::SdlHost> host = kd::platform::SdlHost::open(window, &error);
  if (!host) {
    std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
    return 1;
  }
  constexpr int kIconSize = 64;
  host->set_icon(kd::picture::diagram_icon(kIconSize), kIconSize);
  host->on_screenshot(screenshot);
  // The recording is opened once the window is there: without a display an
  // earlier recording of that name stays as it was.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> record_file(nullptr, std::fclose);
  if (!record_path.empty()) {
    record_file.reset(std::fopen(record_path.c_str(), "w"));
    if (!record_file) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", kName,
                   kd::platform::printable(record_path).c_str(), std::strerror(errno));
      return 1;
    }
    std::fprintf(record_file.get(),
                 "# A session of kolvaro-draw %s; replay it with kolvaro-replay FILE.\n",
                 KD_VERSION);
    std::fflush(record_file.get());
  }

  kd::Beschreibung record{};
  if (!record_file) return kd::RunProgramOn(*host, record).status;
  kd::platform::RecordingHost recorder(*host, record_file.get(), record_path);
  const int status = kd::RunProgramOn(recorder, record).status;
  recorder.finish();
  return status;
}
