/*
 * Turns either a named file or the kept session into a script that is ready to replay. A file may
 * be a plain script or a PNG with the script embedded; its leading bytes decide which, and both
 * ways the text must get through parse_script before it is handed out. A status comes back for a
 * bad file, while a kept session that cannot be used leaves the script unset and the caller going
 * on.
 */
#include "bin/continue_option.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "hosts/script/history_host.h"
#include "hosts/script/script_host.h"
#include "hosts/script/script_size.h"
#include "os/program_name.h"
#include "os/read_file.h"
#include "picture/png_session.h"
#include "text/printable.h"

namespace kd {

namespace {

bool is_png(const std::string& bytes) {
  // The eight-byte PNG signature. Anything shorter, an empty file included, cannot match and is
  // read as a script.
  return bytes.starts_with("\x89PNG\r\n\x1a\n");
}

}  // namespace

std::optional<int> continued_session(const std::string* file, KeptSession& kept,
                                     std::optional<std::string>* script, std::string* note) {
  if (file == nullptr) {
    std::optional<std::string> text = kept.load(note);
    if (!text) {
      std::fprintf(stderr, "%s: %s\n", platform::program_name(), note->c_str());
      return std::nullopt;
    }
    *script = platform::without_close(std::move(*text));
    return std::nullopt;
  }
  const std::string shown = platform::printable(*file);
  try {
    const std::vector<unsigned char> bytes =
        platform::os::read_regular_file(*file, platform::kMaxScriptBytes);
    std::string text(bytes.begin(), bytes.end());
    if (is_png(text)) {
      // A picture holding the session that drew it.
      std::optional<std::string> held =
          picture::find_png_text(bytes, kPngSessionKeyword, kMaxPngSessionBytes);
      if (!held) throw std::runtime_error("the picture holds no session");
      try {
        // Called for the exception it throws on a malformed script; the result is dropped. The
        // prefix added below tells a bad embedded script from a bad picture.
        platform::parse_script(*held);
      } catch (const std::exception& e) {
        throw std::runtime_error(std::string("its session: ") + e.what());
      }
      text = std::move(*held);
    } else {
      platform::parse_script(text);
    }
    *script = platform::without_close(std::move(text));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s: %s\n", platform::program_name(), shown.c_str(), e.what());
    return 1;
  }
  return std::nullopt;
}

}  // namespace kd
