#pragma once

#include <string>
#include <string_view>

namespace kd::platform {

// Text from outside (file names, script lines) made safe to print on a
// terminal: printable UTF-8 passes; every other byte (controls, escape
// sequences, stray or C1 bytes, and the bytes of characters a terminal shows
// as nothing or that reorder the line: format characters such as U+202E,
// U+200B and U+FEFF, separators, private use, variation selectors, tags,
// noncharacters) becomes "\xHH". A backslash is doubled where it could be
// read as the start of such an escape (before "x", a backslash or an escaped
// byte), so "C:\fonts\HELV.FON" stays as it is. At most 4 bytes out a byte in.
std::string printable(std::string_view text);

}  // namespace kd::platform
