#pragma once

#include <stdexcept>
#include <string>

namespace kd::platform::os {

// Why a file could not be read or written, in words for a message: what()
// is a phrase to follow the file's name ("cannot be opened: No such file or
// directory"), the system's own reason where it gave one.
class FileError : public std::runtime_error {
 public:
  enum class Kind {
    kCannotOpen,    // "cannot be opened: REASON"
    kNotRegular,    // "not a regular file but a directory" (FIFO, socket, device)
    kTooLarge,      // "too large"
    kCannotRead,    // "cannot be read: REASON"
    kCannotCreate,  // "cannot create: REASON"
    kCannotWrite,   // "cannot write: REASON"
  };
  FileError(Kind kind, const std::string& what, const std::string& reason = "")
      : std::runtime_error(what), kind_(kind), reason_(reason.empty() ? what : reason) {}
  Kind kind() const { return kind_; }
  // The system's reason alone ("No such file or directory"), or what().
  const std::string& reason() const { return reason_; }

 private:
  Kind kind_;
  std::string reason_;
};

}  // namespace kd::platform::os
