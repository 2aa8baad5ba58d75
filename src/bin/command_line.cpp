/*
 * Turns a program's arguments into option values and operands, as its CommandLine table describes
 * them. parse walks the arguments once, collecting operands in the caller's vector and handing
 * each option's value to that option's take function, which answers with an empty text or a reason
 * for refusal. Help and usage are built from the same table. An empty result lets the program go
 * on, while a number is its exit status: 0 after help or version, 2 after an error.
 */
#include "bin/command_line.h"

#include <cstdio>

#include "hosts/script/option_number.h"
#include "text/printable.h"

namespace kd::cli {

namespace {

constexpr std::string_view kHelp = "--help";
constexpr std::string_view kVersion = "--version";

// Arguments come from outside: control bytes are shown, not sent to the terminal.
using platform::printable;

void print_help(const CommandLine& c) {
  std::string text = "Usage: " + usage(c) + "\n" + std::string(c.summary) + "\n\nOptions:\n";
  auto line = [&](std::string left, std::string_view help) {
    left = "  " + left;
    // Help starts in column 20: "  --width W" has 11 characters and gets 9 spaces. A longer left
    // part gets two spaces, so the columns never run together.
    if (left.size() < 20)
      left.resize(20, ' ');
    else
      left += "  ";
    text += left + std::string(help) + "\n";
  };
  for (const Option& o : c.options) {
    line(std::string(o.name) + (o.value.empty() ? "" : " " + std::string(o.value)), o.help);
  }
  line(std::string(kHelp), "print this help and exit");
  line(std::string(kVersion), "print the version and exit");
  if (!c.epilogue.empty()) text += "\n" + std::string(c.epilogue);
  std::fputs(text.c_str(), stdout);
}

const Option* find(const CommandLine& c, std::string_view name) {
  for (const Option& o : c.options) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

}  // namespace

int usage_error(const CommandLine& c, const std::string& why) {
  std::fprintf(stderr, "%.*s: %s\nUsage: %s\nTry '%.*s --help' for more.\n",
               static_cast<int>(c.program.size()), c.program.data(), why.c_str(), usage(c).c_str(),
               static_cast<int>(c.program.size()), c.program.data());
  return 2;
}

std::string usage(const CommandLine& c) {
  std::string u(c.program);
  if (!c.operands.empty()) u += " " + std::string(c.operands);
  for (const Option& o : c.options) {
    u += " [" + std::string(o.name) + (o.value.empty() ? "" : " " + std::string(o.value)) + "]";
  }
  return u + " [" + std::string(kHelp) + "] [" + std::string(kVersion) + "]";
}

std::optional<int> parse(const CommandLine& c, int argc, const char* const* argv,
                         std::vector<std::string>* operands) {
  operands->clear();
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // A lone "-" and an empty argument count as operands, and after "--" so does everything,
    // "--help" included.
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      if (operands->size() == c.max_operands) {
        return usage_error(c, "unexpected argument '" + printable(arg) + "'");
      }
      operands->emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    if (arg == kHelp) {
      print_help(c);
      return 0;
    }
    if (arg == kVersion) {
      std::printf("%.*s %.*s\n", static_cast<int>(c.program.size()), c.program.data(),
                  static_cast<int>(c.version.size()), c.version.data());
      return 0;
    }
    // "--name=value" carries its value; otherwise a value is the next argument.
    std::optional<std::string_view> inline_value;
    std::string_view name = arg;
    // Only the first "=" splits, so "--name=a=b" carries the value "a=b". An argument with a
    // single dash is looked up whole.
    if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    const Option* o = find(c, name);
    if (o == nullptr) return usage_error(c, "unknown option '" + printable(name) + "'");
    std::string_view value;
    if (o->value.empty()) {
      if (inline_value) return usage_error(c, std::string(name) + " takes no value");
    } else if (inline_value) {
      value = *inline_value;
    } else if (i + 1 < argc) {
      // The next argument is taken whatever it looks like, so a value may begin with a dash.
      value = argv[++i];
    } else {
      return usage_error(c, std::string(name) + " needs a value (" + std::string(o->value) + ")");
    }
    // take runs as soon as its option is met, with an empty value for a plain switch. Options
    // before a faulty one have therefore already been applied when parse returns 2.
    if (std::string why = o->take(value); !why.empty()) {
      return usage_error(
          c, "bad value '" + printable(value) + "' for " + std::string(name) + ": " + why);
    }
  }
  if (operands->size() < c.min_operands) {
    return usage_error(c, "missing " + std::string(c.operands));
  }
  return std::nullopt;
}

// The returned function keeps the pointer, so out must outlive it. A refused value leaves *out
// unchanged.
std::function<std::string(std::string_view)> whole_number(int lo, int hi, int* out) {
  return [lo, hi, out](std::string_view v) -> std::string {
    // The numbers of every option by one rule, a factor's included.
    const std::optional<double> n = platform::option_number(v);
    // The range is tested before the cast, since converting a double beyond int's range is
    // undefined. A point is refused even in a whole value such as 3.0.
    if (!n || v.find('.') != std::string_view::npos || *n < lo || *n > hi) {
      return "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    }
    *out = static_cast<int>(*n);
    return "";
  };
}

}  // namespace kd::cli
