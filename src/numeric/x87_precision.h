#pragma once

namespace kd::numeric {

// The x87 unit's precision control, which long double's arithmetic obeys.
// Linux starts every thread with a 64-bit significand, and so do MinGW's
// main thread and std::thread; a thread made by CreateThread or
// _beginthreadex (or by a library) on Windows starts at 53 bits, where
// 1 + 2^-63 == 1. Where there is no x87 unit these do nothing and report 0.
int x87_precision_bits();               // 24, 53 or 64
void set_x87_precision_bits(int bits);  // 24, 53 or 64

// Sets 64 bits for its lifetime and puts back what was there: taken where
// extended arithmetic starts on a thread that may not be ours.
class ExtendedPrecision {
 public:
  ExtendedPrecision();
  ~ExtendedPrecision();
  ExtendedPrecision(const ExtendedPrecision&) = delete;
  ExtendedPrecision& operator=(const ExtendedPrecision&) = delete;

 private:
  int previous_;
};

}  // namespace kd::numeric
