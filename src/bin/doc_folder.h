#pragma once

#include <string>

namespace kd::cli {

// The folder of the documentation (SCRIPTS.md and the rest) for the program
// that runs: the installed tree's share/doc/kolvaro-draw beside its bin/,
// wherever the prefix is; else the sources' docs/ for a program run from
// its build; empty when neither holds SCRIPTS.md.
std::string doc_folder();

}  // namespace kd::cli
