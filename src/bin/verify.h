#pragma once

#include <string>
#include <vector>

namespace kd {

// Does a file's start say PNG?
bool is_png(const std::vector<unsigned char>& bytes);

// The session held by a PNG's bytes (png_session.h). Throws
// std::runtime_error with the reason: a damaged chunk, a PNG without one.
std::string held_session(const std::vector<unsigned char>& png);

// kolvaro-replay --verify: replays the session the picture holds (file, its
// bytes, named shown in messages) headless and compares what it draws, the
// screen or for a poster the poster of its options, with the picture's
// pixels. Prints "verified: ..." on stdout and gives 0 when every pixel is
// equal; otherwise prints the reason on stderr (the first pixel that
// differs, a different size, no session, a damaged chunk, a malformed
// script with its line, a session that reaches no screen or no diagram) and
// gives 1.
int verify_picture(const std::string& shown, const std::vector<unsigned char>& file);

}  // namespace kd
