#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Writing files without losing what was there. Paths are UTF-8; bytes are
// written as they are (binary, no line-end translation). Failures throw
// FileError with the system's reason. On Windows a name Windows opens as a
// device (os/device_name.h) is refused by each of them before it is opened.
namespace kd::platform::os {

// Creates path as a new file holding bytes. False, and nothing touched, when
// a file of that name exists: the check and the creation are one step, so
// two writers never share a name. A failed write removes the new file, and
// only it.
bool write_new_file(const std::string& path, std::span<const unsigned char> bytes);

// Puts bytes at path, never deleting or cutting what was there: a regular
// file (through its symlinks) or a new name is written as a new file beside
// it and renamed over it once complete and on disk (os/replace_calls_*.h);
// the new file keeps the old one's permissions or attributes. A regular
// file the user may not write is refused ("Permission denied"), as is a
// directory; an existing file that is not regular (a device, a FIFO with a
// reader) is written to as it is, never removed or truncated.
void replace_file(const std::string& path, std::span<const unsigned char> bytes);

// A file written from its start as a stream (a session's recording). A
// regular file is created or emptied; a FIFO is opened without waiting for
// a reader (with none it is refused); a device is written as it is.
class OutputStream {
 public:
  // Throws FileError ("cannot create: REASON").
  explicit OutputStream(const std::string& path);
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // Writes all of bytes, or returns the system's reason. Nothing of a failed
  // write stays in a regular file: it is cut back to where the write began,
  // so the file always ends after a whole write.
  std::string write(std::string_view bytes);

 private:
  std::intptr_t handle_ = -1;  // the system's handle of the open file
  bool regular_ = false;
  std::uint64_t size_ = 0;  // bytes of whole writes so far
};

}  // namespace kd::platform::os
