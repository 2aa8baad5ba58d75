#pragma once

#include <gtest/gtest.h>

#include <string>

#include "machine/framebuffer.h"

namespace kd::test {

// Every golden case has a folder tests/golden/NAME/ with its reference
// screen.png; a case with an input.script there is replayed by golden_test,
// the others are drawn by the test that names them.
std::string golden_case_dir(const std::string& name);

// Compares the screen with the case's screen.png, tolerance 0. On a
// mismatch, or when the reference is missing, writes screen-ACTUAL.png
// beside it and fails. With KD_UPDATE_GOLDEN=1 in the environment it writes
// the screen as the new screen.png instead (look at it before committing).
::testing::AssertionResult matches_golden(const platform::Framebuffer& fb, const std::string& name);

}  // namespace kd::test
