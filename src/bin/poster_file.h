#pragma once

#include <string>

#include "record/beschreibung.h"

namespace kd {

// Computes the poster of the record at width w (diagram/poster.h) on every
// core, with a progress line on stderr for a long one, and writes it to path
// as a two-colour PNG. Throws std::runtime_error when the record holds no
// diagram (the start-up query was never answered) or the file cannot be
// written.
void write_poster(const std::string& path, const Beschreibung& b, int w);

}  // namespace kd
