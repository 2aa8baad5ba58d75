#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kd::cli {

// One option: a flag, or an option that takes a value ("--scale 2",
// "--scale=2", "-o x.png").
struct Option {
  std::string_view name;   // "--scale", "-o"
  std::string_view value;  // the value's name in the usage ("N"); empty for a flag
  std::string_view help;
  // Takes the value (empty for a flag); returns why it is bad, or "" when good.
  std::function<std::string(std::string_view)> take;
};

// A program's command line: the table the parser, the usage and --help use.
struct CommandLine {
  std::string_view program;   // "kolvaro-replay"
  std::string_view version;   // "1.0"
  std::string_view operands;  // "SCRIPT", or empty when there are none
  std::size_t min_operands = 0, max_operands = 0;
  std::string_view summary;  // one line under the usage in --help
  std::vector<Option> options;
  std::string_view epilogue;  // the rest of --help: keys, files, exit statuses
};

// The one-line usage: "kolvaro-replay SCRIPT [-o SCREEN.png] [--help] [--version]".
std::string usage(const CommandLine& c);

// Reads argv[1..argc). Returns an exit status when the program must end now:
// 0 after --help or --version (printed on stdout), 2 after a usage error
// (the reason and the usage on stderr). Otherwise nullopt, the options
// taken and the operands in *operands.
std::optional<int> parse(const CommandLine& c, int argc, const char* const* argv,
                         std::vector<std::string>* operands);

// A usage error found after parse (options that do not go together): the
// reason and the usage on stderr; returns 2.
int usage_error(const CommandLine& c, const std::string& why);

// A value check for Option::take: a whole number in lo..hi stored in *out,
// by the options' one number rule (hosts/script/option_number.h).
std::function<std::string(std::string_view)> whole_number(int lo, int hi, int* out);

}  // namespace kd::cli
