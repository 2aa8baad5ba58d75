/*
 * Tells whether writing to one path would hit the file being read, by comparing file identities,
 * not path texts.
 */
#include "os/file_identity.h"

namespace kd::platform::os {

bool would_replace(const std::string& written, const std::string& read) {
  const std::optional<FileIdentity> target = file_identity(written);
  if (!target) return false;
  const std::optional<FileIdentity> source =
      read == "-" ? standard_input_identity() : file_identity(read);
  return source && *source == *target;
}

}  // namespace kd::platform::os
