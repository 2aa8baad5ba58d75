#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "machine/machine.h"

namespace kd::test {

// A fresh emulated PC per test, in the 640 x 480 mode, with the mouse layer
// started afresh. A script, when given, feeds the host.
class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest();
  ~ScreenTest() override;

  void use_script(const std::string& script);
  platform::Machine& m() { return *machine_; }
  std::uint8_t px(int x, int y) const { return machine_->fb.get(x, y); }
  // Number of pixels of colour c in the rectangle, corners included.
  int count(int x1, int y1, int x2, int y2, std::uint8_t c) const;

 private:
  std::unique_ptr<platform::Machine> machine_;
  std::unique_ptr<platform::Host> host_;
  std::unique_ptr<platform::MachineScope> scope_;
};

}  // namespace kd::test
