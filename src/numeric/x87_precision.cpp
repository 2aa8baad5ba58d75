/*
 * Reads and changes the x87 significand width through the control word, with a scope object that
 * raises it to 64 bits and later restores it; on other CPUs the width reads as 0, which makes that
 * object do nothing.
 */
#include "numeric/x87_precision.h"

namespace kd::numeric {

// The precision control is bits 8 and 9 of the control word: 00 for 24
// bits, 10 for 53, 11 for 64.
#if defined(__x86_64__) || defined(__i386__)

namespace {

unsigned short control_word() {
  unsigned short cw = 0;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

}  // namespace

int x87_precision_bits() {
  switch ((control_word() >> 8) & 3) {
    case 0:
      return 24;
    case 2:
      return 53;
    default:
      return 64;
  }
}

void set_x87_precision_bits(int bits) {
  const unsigned short pc = bits == 24 ? 0 : bits == 53 ? 2 : 3;
  // Only bits 8 and 9 are replaced, so the rounding mode and exception masks survive. For 53 bits
  // pc is 2, which sets 0x200.
  const unsigned short cw = static_cast<unsigned short>((control_word() & ~0x300u) | (pc << 8));
  __asm__ volatile("fldcw %0" : : "m"(cw));
}

#else

int x87_precision_bits() {
  return 0;
}

void set_x87_precision_bits(int) {}

#endif

ExtendedPrecision::ExtendedPrecision() : previous_(x87_precision_bits()) {
  if (previous_ != 0 && previous_ != 64) set_x87_precision_bits(64);
}

ExtendedPrecision::~ExtendedPrecision() {
  if (previous_ != 0 && previous_ != 64) set_x87_precision_bits(previous_);
}

}  // namespace kd::numeric
