#pragma once

#include <cstdint>

namespace kd::platform {

// Registers of a software interrupt 33h call, as far as the mouse functions use them.
struct MouseRegs {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// The mouse driver behind interrupt 33h. The host moves the physical pointer
// and presses buttons; the program talks to it through call() with the
// function number in AX. Only the functions the program uses exist:
//   0 reset (AX = 0xFFFF when installed, BX = buttons), 1 show, 2 hide,
//   3 read (BX buttons, CX x, DX y), 8 vertical range (CX min, DX max).
class MouseDriver {
 public:
  static constexpr int kDefaultButtons = 3;

  explicit MouseDriver(bool installed = true) : installed_(installed) {}

  bool installed() const { return installed_; }
  void set_installed(bool installed) { installed_ = installed; }

  void call(MouseRegs& regs);

  // Host side: where the physical pointer is and which buttons are down.
  void host_move(int x, int y);
  void host_buttons(std::uint16_t bits) { buttons_ = bits & 0x7; }
  std::uint16_t host_button_bits() const { return buttons_; }
  // Where the host last put the pointer, before any clamping.
  int host_x() const { return raw_x_; }
  int host_y() const { return raw_y_; }

  // What the driver reports (after clamping to its ranges).
  int x() const;
  int y() const;
  // The usual hide counter: hide counts up, show counts down to 0.
  int hide_counter() const { return hide_counter_; }
  bool pointer_visible() const { return hide_counter_ == 0; }
  bool was_reset() const { return reset_; }

 private:
  bool installed_;
  bool reset_ = false;
  int raw_x_ = 320, raw_y_ = 240;
  std::uint16_t buttons_ = 0;
  // A freshly loaded driver keeps the pointer hidden until function 1.
  int hide_counter_ = 1;
  int xmin_ = 0, xmax_ = 639, ymin_ = 0, ymax_ = 479;
};

}  // namespace kd::platform
