#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/framebuffer.h"

namespace kd::test {

// Compares the screen with tests/golden/NAME.png, tolerance 0. On a mismatch,
// or when the reference is missing, writes NAME-ACTUAL.png beside it and fails.
::testing::AssertionResult matches_golden(const platform::Framebuffer& fb, const std::string& name);

}  // namespace kd::test
