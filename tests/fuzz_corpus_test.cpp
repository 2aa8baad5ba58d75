#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "font_harness.h"
#include "program_harness.h"

namespace kd {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The program fuzzer's corpus, run as ordinary tests: every input keeps the
// record's promises and computes within its columns (the harness aborts
// otherwise).
TEST(FuzzCorpus, EverySeedKeepsTheRecordsPromises) {
  int inputs = 0;
  for (const auto& entry : fs::directory_iterator(KD_FUZZ_CORPUS "/program")) {
    const std::vector<std::uint8_t> bytes = read_bytes(entry.path());
    SCOPED_TRACE(entry.path().filename().string());
    test::run_program_on_bytes(bytes.data(), bytes.size());
    ++inputs;
  }
  EXPECT_GT(inputs, 0);
}

// The font and script corpora: each input loads or is skipped, runs or is
// refused, without a sanitizer finding or a broken promise.
TEST(FuzzCorpus, EveryFontAndScriptSeedIsHandled) {
  int fonts = 0, scripts = 0;
  for (const auto& entry : fs::directory_iterator(KD_FUZZ_CORPUS "/fonts")) {
    const std::vector<std::uint8_t> bytes = read_bytes(entry.path());
    SCOPED_TRACE(entry.path().filename().string());
    ::testing::internal::CaptureStderr();  // the skipped ones say so
    test::load_and_draw_font(bytes.data(), bytes.size());
    ::testing::internal::GetCapturedStderr();
    ++fonts;
  }
  for (const auto& entry : fs::directory_iterator(KD_FUZZ_CORPUS "/script")) {
    const std::vector<std::uint8_t> bytes = read_bytes(entry.path());
    SCOPED_TRACE(entry.path().filename().string());
    const std::string script(bytes.begin(), bytes.end());
    test::run_program_on_script(script);
    ++scripts;
  }
  EXPECT_GT(fonts, 0);
  EXPECT_GT(scripts, 0);
}

// Random bytes of every kind: the same promises hold.
TEST(FuzzCorpus, RandomInputsKeepThemToo) {
  std::mt19937 rng(8);
  for (int run = 0; run < 40; ++run) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rng() % 200));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    test::run_program_on_bytes(bytes.data(), bytes.size());
  }
}

}  // namespace
}  // namespace kd
