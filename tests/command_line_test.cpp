// The command-line parser both programs share, on a table of its own: values
// inline and apart, the end of options, each usage error with its status,
// and the help's columns.

#include "bin/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kd::cli {
namespace {

// What one parse left behind. status stays empty when the program should go on and holds the exit
// status when it should stop, so empty and 0 mean different things.
struct Parsed {
  std::optional<int> status;
  std::vector<std::string> operands;
  std::string out, err;
  int scale = 0;
  bool quiet = false;
};

// Runs parse on a small command line that takes exactly one FILE and three options. args leaves
// out the program's name; it is put first here, as argv[0]. The option actions write into p, which
// outlives c and the call to parse.
Parsed run(std::vector<const char*> args) {
  Parsed p;
  CommandLine c{"prog", "9.9", "FILE", 1, 1, "Does one thing.", {}, "Exit status: 0."};
  c.options.push_back({"--scale", "N", "a whole factor", whole_number(1, 8, &p.scale)});
  c.options.push_back({"--quiet", "", "say nothing", [&p](std::string_view) {
                         p.quiet = true;
                         return std::string();
                       }});
  // Name and value reach past column 20, where the help starts its descriptions, so the help test
  // also sees a description that follows after two blanks instead.
  c.options.push_back({"--a-rather-long-option", "NAME", "wider than its column",
                       [](std::string_view) { return std::string(); }});
  args.insert(args.begin(), "prog");
  // Both captures must be ended after the parse: gtest allows one capturer per stream at a time,
  // so one left open would abort the next run.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  p.status = parse(c, static_cast<int>(args.size()), args.data(), &p.operands);
  p.out = testing::internal::GetCapturedStdout();
  p.err = testing::internal::GetCapturedStderr();
  return p;
}

TEST(CommandLine, ValuesComeInlineOrAsTheNextArgument) {
  Parsed a = run({"--scale=3", "in.script"});
  // This asks for an empty status, not for status 0: an optional holding 0 converts to true and
  // would fail.
  EXPECT_FALSE(a.status);
  EXPECT_EQ(a.scale, 3);
  EXPECT_EQ(a.operands, std::vector<std::string>{"in.script"});
  Parsed b = run({"in.script", "--scale", "8", "--quiet"});
  EXPECT_FALSE(b.status);
  EXPECT_EQ(b.scale, 8);
  EXPECT_TRUE(b.quiet);
  // After "--", and for a lone "-", what looks like an option is an operand.
  EXPECT_EQ(run({"--", "--quiet"}).operands, std::vector<std::string>{"--quiet"});
  EXPECT_EQ(run({"-"}).operands, std::vector<std::string>{"-"});
}

// The leading "a" fills the FILE operand, so the error reported is the one under test and not the
// missing file.
TEST(CommandLine, UsageErrorsEndWithStatusTwoAndSayWhy) {
  struct Case {
    std::vector<const char*> args;
    const char* why;
  } cases[] = {
      {{"a", "--bogus"}, "unknown option '--bogus'"},
      {{"a", "--quiet=yes"}, "--quiet takes no value"},
      {{"a", "--scale"}, "--scale needs a value (N)"},
      {{"a", "--scale", "9"}, "bad value '9' for --scale: expected a whole number from 1 to 8"},
      {{"a", "--scale="}, "bad value '' for --scale"},
      {{"a", "--scale=2x"}, "bad value '2x' for --scale"},
      {{"a", "--scale=+2"}, "bad value '+2' for --scale"},
      // One number rule for every option (a lesson's speed has the same).
      {{"a", "--scale= 2"}, "bad value ' 2' for --scale"},
      {{"a", "--scale=2 "}, "bad value '2 ' for --scale"},
      {{"a", "--scale=0x2"}, "bad value '0x2' for --scale"},
      {{"a", "--scale=2.0"}, "bad value '2.0' for --scale"},
      {{"a", "b"}, "unexpected argument 'b'"},
      {{"a", "\x1b[31m"}, "unexpected argument '"},  // shown escaped: no ESC below
      {{}, "missing FILE"},
  };
  for (const Case& c : cases) {
    Parsed p = run(c.args);
    EXPECT_EQ(p.status, 2) << c.why;
    // rfind from position 0 can match only at the very start of the message.
    EXPECT_EQ(p.err.rfind("prog: ", 0), 0u) << p.err;
    EXPECT_NE(p.err.find(c.why), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("Try 'prog --help' for more."), std::string::npos) << p.err;
    EXPECT_EQ(p.err.find('\x1b'), std::string::npos) << p.err;
    EXPECT_EQ(p.out, "");
  }
}

TEST(CommandLine, HelpAndVersionPrintOnStdoutAndEndWithZero) {
  // No FILE is given, yet no error follows: --version and --help end the parse before a missing
  // operand counts.
  Parsed v = run({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "prog 9.9\n");
  Parsed h = run({"--help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.err, "");
  EXPECT_EQ(h.out,
            "Usage: prog FILE [--scale N] [--quiet] [--a-rather-long-option NAME] [--help] "
            "[--version]\n"
            "Does one thing.\n\nOptions:\n"
            "  --scale N         a whole factor\n"
            "  --quiet           say nothing\n"
            "  --a-rather-long-option NAME  wider than its column\n"
            "  --help            print this help and exit\n"
            "  --version         print the version and exit\n"
            "\nExit status: 0.");
}

}  // namespace
}  // namespace kd::cli
