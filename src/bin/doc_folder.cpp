/*
 * Tries up to two folders in a fixed order, installed tree first, and returns the first that holds
 * SCRIPTS.md.
 */
#include "bin/doc_folder.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "os/program_folder.h"
#include "os/utf8_path.h"

#ifndef KD_SOURCE_DOC_DIR
#define KD_SOURCE_DOC_DIR ""
#endif

namespace kd::cli {

std::string doc_folder() {
  namespace fs = std::filesystem;
  std::vector<fs::path> candidates;
  const std::string program = platform::os::program_folder();
  if (!program.empty()) {
    // One level up from the program's folder: /usr/bin gives /usr/share/doc/kolvaro-draw.
    candidates.push_back(platform::utf8_path(program).parent_path() / "share" / "doc" /
                         "kolvaro-draw");
  }
  if (std::string(KD_SOURCE_DOC_DIR).size() > 0) {
    candidates.push_back(platform::utf8_path(KD_SOURCE_DOC_DIR));
  }
  for (const fs::path& folder : candidates) {
    // With an error_code the check does not throw for a missing or unreadable folder; it counts as
    // not holding the file.
    std::error_code ec;
    if (fs::is_regular_file(folder / "SCRIPTS.md", ec)) return platform::utf8_string(folder);
  }
  return {};
}

}  // namespace kd::cli
