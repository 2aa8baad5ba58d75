// kolvaro-draw: the program in a real window.

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/program.h"
#include "bin/command_line.h"
#include "bin/continue_option.h"
#include "bin/history_run.h"
#include "bin/kept_session.h"
#include "bin/screenshot.h"
#include "bin/screenshot_folder.h"
#include "hosts/script/hand_over_host.h"
#include "hosts/script/history_host.h"
#include "hosts/script/lesson_end.h"
#include "hosts/script/pacing_host.h"
#include "hosts/script/recording_host.h"
#include "hosts/script/script_size.h"
#include "hosts/sdl/sdl_host.h"
#include "os/console.h"
#include "os/file_error.h"
#include "os/file_identity.h"
#include "os/pictures_folder.h"
#include "os/program_name.h"
#include "os/read_file.h"
#include "os/signals.h"
#include "os/state_folder.h"
#include "os/terminal.h"
#include "os/utf8_path.h"
#include "os/write_file.h"
#include "picture/icon.h"
#include "text/printable.h"

namespace {

// Also the window class and a name passed to user_state_folder, so changing it affects more than
// the messages.
constexpr char kName[] = "kolvaro-draw";

// Repeats limits and file names that are set elsewhere, such as the speed range in the
// --play-speed option and session.script in KeptSession; they have to be changed together.
constexpr char kEpilogue[] =
    "Keys the window keeps for itself:\n"
    "  Alt+Enter           full screen on and off\n"
    "  Ctrl+Z              back to the diagram before (the latest checkpoint: the\n"
    "                      program's first wait for input after a computation)\n"
    "  Ctrl+Y, Ctrl+Shift+Z  forward again, until new input after a Back\n"
    "  F12, PrintScreen    screenshot: kolvaro-draw-YYYYMMDD-HHMMSS.png (-2, -3, ...\n"
    "                      added, never overwritten) in the current directory when\n"
    "                      started from a terminal, else in the Kolvaro-Draw folder\n"
    "                      of the pictures folder (XDG_PICTURES_DIR, ~/Pictures);\n"
    "                      --screenshot-dir chooses; the title says where\n"
    "Everything else goes to the program: Tab, Shift+Tab and Return in the menu,\n"
    "digits and \".\" in the dialogs, the left button for buttons and zooming.\n"
    "\n"
    "The session is kept in $XDG_STATE_HOME/kolvaro-draw/session.script (by default\n"
    "~/.local/state/kolvaro-draw/; on Windows %LOCALAPPDATA%\\Kolvaro-Draw), written\n"
    "whole after each diagram and at the end; --continue replays it at once and\n"
    "goes on; --continue FILE does so with a script of kolvaro-replay, or with the\n"
    "session a screenshot (PICTURE.png) holds.\n"
    "\n"
    "With --play SCRIPT the script is played in the window first, at a pace to\n"
    "follow (--play-speed slow, normal, fast or a factor from 0.1 to 100), while\n"
    "the keyboard and mouse are ignored; then they are yours: a lesson stops\n"
    "before the \"Ende:\" or close that would end the program, and lets go of\n"
    "the buttons it holds. --record FILE then holds the played events and yours.\n"
    "\n"
    "Exit status: 0 after \"Ende:\" or a closed window; 1 when no window can be\n"
    "opened, no font is found, SCRIPT cannot be read or is malformed, or FILE cannot\n"
    "be written; 2 for a bad command line.\n";

// The screenshot key: a new PNG in the folder, holding the session that
// draws it; the note for the title, which is all a user started from the
// desktop's menu sees of it.
std::string screenshot(const kd::ScreenshotFolder& folder, const kd::platform::Framebuffer& fb,
                       const std::string& session) {
  // Errors end here as a note instead of an exception, because this runs from the window host's
  // screenshot callback in the middle of a session.
  try {
    kd::prepare_screenshot_folder(folder);
    const kd::Screenshot shot = kd::write_screenshot(fb, folder.dir, std::time(nullptr), session);
    const std::string shown = kd::platform::printable(kd::platform::utf8_string(shot.path));
    // The picture is written even when its session does not fit. Both the terminal and the title
    // then say that --continue will find no session in it.
    const bool without = shot.session == kd::picture::SessionChunk::kTooLarge;
    const char* lacking = without ? " (without its session: over 64 MiB)" : "";
    std::fprintf(stderr, "%s: screenshot written to %s%s\n", kName, shown.c_str(), lacking);
    return "screenshot " + shown + lacking;
  } catch (const std::exception& e) {
    const std::string why = kd::platform::printable(e.what());
    std::fprintf(stderr, "%s: screenshot failed: %s\n", kName, why.c_str());
    return "screenshot failed: " + why;
  }
}

}  // namespace

// The steps go from the command line to the script to continue, the lesson, the window, the
// recording file, and then the stack of hosts and the run. Each failure returns at once, so the
// later steps stay undone: a malformed lesson opens no window, and a window that fails to open
// leaves the recording file untouched.
int main(int argc, char** argv) {
  // Comes before parse, which may already print the help or a usage error.
  kd::platform::os::use_parent_console();
  // Needed before the session code runs: continued_session and KeptSession take the name in their
  // messages from program_name().
  kd::platform::set_program_name(kName);
  kd::platform::os::ignore_broken_pipes();
  // The option table below writes into these variables through references and pointers, so they
  // have to be declared before it and live as long as it does.
  kd::platform::WindowOptions window;
  window.window_class = kName;  // the desktop entry's StartupWMClass
  std::string record_path;
  std::string screenshot_dir;
  std::string play_path;
  double play_speed = 1;
  // play_speed alone cannot show whether the option was given: --play-speed 1 leaves it at its
  // default.
  bool speed_given = false;
  bool continue_session = false;
  // The fields are filled by position: name, version, operands, then the least and greatest number
  // of operands. The operand text is empty although one operand is allowed, so the parser lets a
  // FILE through and the check after it decides whether it belongs there.
  const kd::cli::CommandLine command_line{
      kName,
      KD_VERSION,
      "",
      0,
      1,  // --continue's FILE
      "Draws the bifurcation diagram of the logistic map in a window.",
      {
          {"--fullscreen", "", "start in full screen",
           [&](std::string_view) {
             window.full_screen = true;
             return std::string();
           }},
          {"--scale", "N", "window of N times 640 x 480 (1-16; default: the largest that fits)",
           kd::cli::whole_number(1, 16, &window.scale)},
          {"--scaling", "integer|sharp",
           "integer (default): whole factors; sharp: then smoothly to fill",
           [&](std::string_view v) {
             if (v == "integer") {
               window.scaling = kd::platform::Scaling::kInteger;
             } else if (v == "sharp") {
               window.scaling = kd::platform::Scaling::kSharp;
             } else {
               return std::string("expected integer or sharp");
             }
             return std::string();
           }},
          {"--screenshot-dir", "DIR", "write screenshots into the folder DIR",
           [&](std::string_view v) {
             screenshot_dir = std::string(v);
             // Checked while parsing, so an unusable folder is a usage error at the start and not
             // a failed screenshot later.
             return kd::folder_problem(screenshot_dir);
           }},
          {"--record", "FILE", "write the session to FILE as a script for kolvaro-replay",
           [&](std::string_view v) {
             // An empty name has to be refused here, because the code below reads an empty
             // record_path as "no recording".
             record_path = std::string(v);
             return std::string(v.empty() ? "the file name is empty" : "");
           }},
          {"--play", "SCRIPT", "play SCRIPT in the window first, then hand it over",
           [&](std::string_view v) {
             // As with --record, an empty play_path later means that there is no lesson, so an
             // empty argument must not get through.
             play_path = std::string(v);
             return std::string(v.empty() ? "the file name is empty" : "");
           }},
          {"--play-speed", "SPEED", "slow, normal (default), fast, or a factor 0.1-100",
           [&](std::string_view v) {
             std::optional<double> speed = kd::platform::play_speed(v);
             // An unknown speed leaves the old value alone; the message returned below ends the
             // parse.
             if (speed) play_speed = *speed;
             speed_given = true;
             return std::string(speed ? "" : "expected slow, normal, fast or 0.1 to 100");
           }},
          {"--continue", "",
           "go on from the last session, or from a FILE given after the options (a script or "
           "a picture), replayed at once",
           [&](std::string_view) {
             continue_session = true;
             return std::string();
           }},
      },
      kEpilogue};
  std::vector<std::string> operands;
  if (std::optional<int> status = kd::cli::parse(command_line, argc, argv, &operands)) {
    return *status;
  }
  // Can only be checked after the whole command line is read, since --play may come after
  // --play-speed.
  if (speed_given && play_path.empty()) {
    return kd::cli::usage_error(command_line, "--play-speed is the speed of --play SCRIPT");
  }
  // Refused before anything is written: the recording would replace the lesson.
  if (!record_path.empty() && !play_path.empty() &&
      kd::platform::os::would_replace(record_path, play_path)) {
    return kd::cli::usage_error(command_line, "--record " + kd::platform::printable(record_path) +
                                                  " would replace the lesson --play reads");
  }
  // parse accepts one operand whatever the options are. This is where a FILE without --continue is
  // turned away, with a hint that the general usage error does not give.
  if (!operands.empty() && !continue_session) {
    std::fprintf(stderr,
                 "%s: unexpected argument '%s' (a FILE only with --continue)\nUsage: %s\nTry '%s "
                 "--help' for more.\n",
                 kName, kd::platform::printable(operands[0]).c_str(),
                 kd::cli::usage(command_line).c_str(), kName);
    return 2;
  }
  kd::KeptSession kept(kd::platform::os::user_state_folder(kName, "Kolvaro-Draw"));
  std::optional<std::string> continued;
  std::string continue_note;
  if (continue_session) {
    // A null pointer selects the kept session. Only a bad FILE gives a status; without a usable
    // kept session, continued stays unset, the reason is in continue_note and the program starts
    // afresh.
    if (std::optional<int> status = kd::continued_session(operands.empty() ? nullptr : &operands[0],
                                                          kept, &continued, &continue_note)) {
      return *status;
    }
  }

  // A lesson is read and checked before any window opens, and played
  // headless once: where it would end the program, it hands over instead.
  std::unique_ptr<kd::platform::PacingHost> lesson;
  std::string lesson_text;
  std::optional<kd::platform::ScriptPosition> lesson_end;
  if (!play_path.empty()) {
    try {
      {
        // bytes lives only in this block, so the raw copy is freed before the headless run begins.
        const std::vector<unsigned char> bytes =
            kd::platform::os::read_regular_file(play_path, kd::platform::kMaxScriptBytes);
        // From the bytes as they are: assign of iterators would make a third copy.
        lesson_text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      }
      // Runs the whole program on the headless host. The result is true only when the program
      // ended with status 0 and not for lack of input, that is, when the lesson itself ended it.
      // The machine and the record of this run are thrown away.
      lesson_end = kd::platform::lesson_end(lesson_text, [](kd::platform::Host& headless) {
        // A lesson may step back and forward, as the window's keys do.
        kd::platform::HistoryHost history(headless);
        std::unique_ptr<kd::platform::Machine> machine;
        kd::Beschreibung b{};
        const kd::RunOutcome outcome = kd::RunWithHistory(machine, history, b);
        return outcome.status == 0 && !outcome.input_ran_out;
      });
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s: %s\n", kName, kd::platform::printable(play_path).c_str(),
                   e.what());
      return 1;
    }
  }

  std::string error, note;
  // A null host means failure, with the reason in error; note can be filled although the window
  // opened.
  std::unique_ptr<kd::platform::SdlHost> host = kd::platform::SdlHost::open(window, &error, &note);
  if (!host) {
    std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
    return 1;
  }
  if (!note.empty()) std::fprintf(stderr, "%s: %s\n", kName, note.c_str());
  if (!continue_note.empty()) host->note(continue_note);
  constexpr int kIconSize = 64;
  host->set_icon(kd::picture::diagram_icon(kIconSize), kIconSize);
  // With an error_code, a working directory that no longer exists gives an empty path instead of
  // an exception.
  std::error_code no_current;
  const kd::ScreenshotFolder folder = kd::screenshot_folder(
      screenshot_dir, kd::platform::os::started_from_terminal(),
      kd::platform::os::user_pictures_folder(), std::filesystem::current_path(no_current));
  // The history is made below; the key works only once the program runs.
  const kd::platform::HistoryHost* session = nullptr;
  // folder is copied into the callback, but session is captured by reference: the pointer is still
  // null here, and the callback sees the history once it is set further down. Until then a
  // screenshot would get an empty session.
  host->on_screenshot([folder, &session](const kd::platform::Framebuffer& fb) {
    return screenshot(folder, fb, session != nullptr ? session->session() : std::string());
  });
  // The recording is opened once the window is there: without a display an
  // earlier recording of that name stays as it was.
  std::unique_ptr<kd::platform::os::OutputStream> record_file;
  const std::string record_header = std::string("# A session of kolvaro-draw ") + KD_VERSION +
                                    "; replay it with kolvaro-replay FILE.\n";
  if (!record_path.empty()) {
    const std::string shown = kd::platform::printable(record_path);
    try {
      record_file = std::make_unique<kd::platform::os::OutputStream>(record_path);
    } catch (const kd::platform::os::FileError& e) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", kName, shown.c_str(), e.reason().c_str());
      return 1;
    }
    // Written straight to the file, not through the recorder, which is why the recorder's limit is
    // reduced by its length below. Opening reports failure by an exception, writing by a returned
    // reason, so both are checked.
    const std::string why = record_file->write(record_header);
    if (!why.empty()) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", kName, shown.c_str(), why.c_str());
      return 1;
    }
  }

  // The lesson plays over the window, a continued session before both,
  // the recording around them, the history around it all.
  kd::platform::Host* played = host.get();
  if (!play_path.empty()) {
    // Only the file name is passed on as the label: lessons/zoom.script becomes zoom.script.
    lesson = std::make_unique<kd::platform::PacingHost>(
        *host, lesson_text,
        kd::platform::printable(std::filesystem::path(play_path).filename().string()), play_speed);
    // Without a position from the headless run nothing is cut off, and the lesson plays to its
    // last line.
    if (lesson_end) lesson->stop_before(*lesson_end);
    played = lesson.get();
  }
  // The script is declared before the host built on it, so it is destroyed after that host.
  std::unique_ptr<kd::platform::ScriptHost> continued_script;
  std::unique_ptr<kd::platform::HandOverHost> continued_host;
  // Unset both without --continue and when no kept session could be used; then this layer is left
  // out.
  if (continued) {
    continued_script = std::make_unique<kd::platform::ScriptHost>(*continued);
    continued_host = std::make_unique<kd::platform::HandOverHost>(*continued_script, *played);
    played = continued_host.get();
  }
  // The header is already in the file, so the recorder gets the script limit less the header's
  // length, and the two together stay within it.
  std::unique_ptr<kd::platform::RecordingHost> recorder;
  if (record_file) {
    // Kept to what kolvaro-replay reads, so every recording replays; a longer
    // one stops there, which the status says.
    recorder = std::make_unique<kd::platform::RecordingHost>(
        *played, *record_file, record_path, kd::platform::kMaxScriptBytes - record_header.size());
    played = recorder.get();
  }
  // played is the outermost layer built so far. With every option on, the history lies over the
  // recorder, then the continued session, the lesson and the window; with none, it lies directly
  // on the window. Its limit leaves room for the header that KeptSession::save puts in front, or
  // load could refuse the file as too large.
  kd::platform::HistoryHost history(
      *played, kd::platform::kMaxScriptBytes - kd::KeptSession::header().size());
  // From here on screenshots carry the session that draws them.
  session = &history;
  // Saving at every checkpoint means that a killed program loses only what came after the last
  // one. save gives its reason just once, so the note does not come back with each diagram.
  history.on_checkpoint([&] {
    const std::string why = kept.save(history.session());
    if (!why.empty()) history.note(why);
  });
  std::unique_ptr<kd::platform::Machine> machine;
  kd::Beschreibung record{};
  const kd::RunOutcome outcome = kd::RunWithHistory(machine, history, record);
  // After any other status the file from the last checkpoint stands. The result of this save is
  // dropped, since the run is over; a first failure still reaches stderr from within save.
  if (outcome.status == 0) {
    // A closed window goes on where it was; after "Ende:", from the last diagram.
    kept.save(history.closed() ? history.session() : history.session_at_checkpoint());
  }
  if (!recorder) return outcome.status;
  // Comes before ok() is asked, so that the answer covers the finished recording. A run with
  // status 0 still exits with 1 if the recording failed.
  recorder->finish();
  // The session was asked to be recorded: a recording that stopped is a failure.
  return recorder->ok() ? outcome.status : 1;
}
