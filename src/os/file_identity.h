#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kd::platform::os {

// Which file a name stands for, whatever the name: a link, another
// spelling of the folder, a hard link all give the same identity (POSIX:
// the device and inode; Windows: the volume and the file index).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file path (UTF-8) names, following links;
// nullopt for anything else (missing, a device, a pipe, a folder): writing
// to those replaces no file.
std::optional<FileIdentity> file_identity(const std::string& path);
// The same for what standard input reads.
std::optional<FileIdentity> standard_input_identity();

// Whether writing to `written` would replace the file `read` names (its
// identity, or standard input's when read is "-"): false when either has none.
bool would_replace(const std::string& written, const std::string& read);

}  // namespace kd::platform::os
