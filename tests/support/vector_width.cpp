// Compiled for every Highway target, like the kernel, so the dispatch picks
// the same instruction set the kernel runs on.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "support/vector_width.cpp"
#include "support/vector_width.h"

#include <cstdint>

#include "hwy/foreach_target.h"  // IWYU pragma: keep
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace kd::test {
namespace HWY_NAMESPACE {

std::size_t VectorBits() {
  return hwy::HWY_NAMESPACE::Lanes(hwy::HWY_NAMESPACE::ScalableTag<std::uint8_t>()) * 8;
}

const char* TargetName() {
  return hwy::TargetName(HWY_TARGET);
}

}  // namespace HWY_NAMESPACE
}  // namespace kd::test
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kd::test {

HWY_EXPORT(VectorBits);
HWY_EXPORT(TargetName);

std::size_t vector_bits() {
  return HWY_DYNAMIC_DISPATCH(VectorBits)();
}

std::string dispatched_target() {
  return std::string(HWY_DYNAMIC_DISPATCH(TargetName)()) + ", " + std::to_string(vector_bits()) +
         "-bit vectors";
}

}  // namespace kd::test
#endif
