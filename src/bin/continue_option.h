#pragma once

#include <optional>
#include <string>

#include "bin/kept_session.h"

namespace kd {

// kolvaro-draw --continue [FILE]: the script to replay before the window
// takes over, into *script; from FILE when given (a script, or a picture
// holding its session), else the kept session. A FILE that cannot be read
// or is malformed ends the program: returns status 1, the reason on stderr.
// No kept session, or a damaged one, starts afresh: *script stays empty and
// *note says why (on stderr too).
std::optional<int> continued_session(const std::string* file, KeptSession& kept,
                                     std::optional<std::string>* script, std::string* note);

}  // namespace kd
