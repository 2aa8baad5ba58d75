/*
 * Keeps one script in a folder and gives it back after checking that it parses. Saving puts a
 * header line before the script, and loading returns the text with that line still in it. Failures
 * to write or read the file come back as text for the user. A file that does not parse is renamed
 * first, because the next save would otherwise replace it.
 */
#include "bin/kept_session.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "hosts/script/script_host.h"
#include "hosts/script/script_size.h"
#include "os/file_error.h"
#include "os/local_time.h"
#include "os/program_name.h"
#include "os/read_file.h"
#include "os/utf8_path.h"
#include "os/write_file.h"
#include "text/printable.h"

namespace kd {

namespace {

constexpr char kFileName[] = "session.script";

// A free name beside the damaged file: session-damaged-YYYYMMDD-HHMMSS.script, -2, ...
std::filesystem::path aside_name(const std::filesystem::path& folder) {
  // The stamp is only exact to the second, so two damaged files within one second need the counter
  // below.
  const std::tm t = platform::os::local_time(std::time(nullptr));
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
  for (int n = 1;; ++n) {
    std::string name = std::string("session-damaged-") + stamp;
    if (n > 1) name += "-" + std::to_string(n);
    std::filesystem::path p = folder / platform::utf8_path(name + ".script");
    std::error_code error;
    // A name counts as free only when the lookup itself succeeded; an error moves on to the next
    // number.
    if (!std::filesystem::exists(p, error) && !error) return p;
    // Ends the search at number 1001 even if every lookup fails.
    if (n > 1000) return p;
  }
}

}  // namespace

const std::string& KeptSession::header() {
  // Built on the first call and shared afterwards. main takes its length off the script limit, so
  // that header and session together stay within what load reads.
  static const std::string h = std::string("# The last session of kolvaro-draw ") + KD_VERSION +
                               ", for kolvaro-draw --continue; kolvaro-replay replays it.\n";
  return h;
}

KeptSession::KeptSession(std::string folder) : folder_(std::move(folder)) {
  // Without a folder path_ stays empty, which is what load tests; save tests folder_ itself.
  if (!folder_.empty()) {
    path_ = platform::utf8_string(platform::utf8_path(folder_) / kFileName);
  }
}

std::string KeptSession::save(const std::string& script) {
  std::string why;
  if (folder_.empty()) {
    why = "there is no home folder to keep it in";
  } else {
    std::error_code error;
    // A folder that already exists is no error here, so this can run before each save.
    std::filesystem::create_directories(platform::utf8_path(folder_), error);
    if (error) {
      why = platform::printable(folder_) + " cannot be made: " + error.message();
    } else {
      const std::string text = header() + script;
      try {
        platform::os::replace_file(
            path_, {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
      } catch (const std::exception& e) {
        why = platform::printable(path_) + ": " + e.what();
      }
    }
  }
  // A repeated failure returns the same empty string as a success, so an empty result does not
  // prove that the file was written.
  if (why.empty() || told_) return "";
  told_ = true;
  std::fprintf(stderr, "%s: the session is not kept: %s\n", platform::program_name(), why.c_str());
  return "session not kept: " + why;
}

std::optional<std::string> KeptSession::load(std::string* message) {
  if (path_.empty()) {
    *message = "no kept session (there is no home folder); starting afresh";
    return std::nullopt;
  }
  const std::string shown = platform::printable(path_);
  std::string text;
  try {
    const std::vector<unsigned char> bytes =
        platform::os::read_regular_file(path_, platform::kMaxScriptBytes);
    text.assign(bytes.begin(), bytes.end());
  } catch (const platform::os::FileError& e) {
    *message = e.kind() == platform::os::FileError::Kind::kCannotOpen
                   ? "no kept session in " + shown + "; starting afresh"
                   : "the kept session " + shown + " " + e.what() + "; starting afresh";
    return std::nullopt;
  }
  try {
    // Parsed only to see whether it throws; the caller gets the text, not the parsed form.
    platform::parse_script(text);
  } catch (const std::exception& e) {
    // Kept aside, not lost: the user may want to look at it.
    const std::filesystem::path aside = aside_name(platform::utf8_path(folder_));
    std::error_code error;
    // A failed rename does not stop the start: the file stays in place and the message says so.
    std::filesystem::rename(platform::utf8_path(path_), aside, error);
    const std::string where = error
                                  ? "left as it is (" + error.message() + ")"
                                  : "kept as " + platform::printable(platform::utf8_string(aside));
    *message = "the kept session " + shown + " is damaged (" + platform::printable(e.what()) +
               "); starting afresh; it is " + where;
    return std::nullopt;
  }
  return text;
}

}  // namespace kd
