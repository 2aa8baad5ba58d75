#include "diagram/umwandlung.h"

#include <cstring>
#include <optional>

#include "numeric/extended.h"

namespace kd {

namespace {

constexpr char kNoText[] = "--------";

}  // namespace

void ltoa10(std::int32_t n, char (&out)[80]) {
  // Widened first: the magnitude of the smallest 32-bit value does not fit in 32 bits.
  std::int64_t v = n;
  char digits[24];
  int count = 0;
  std::int64_t mag = v < 0 ? -v : v;
  do {
    digits[count++] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag != 0);
  int o = 0;
  if (v < 0) out[o++] = '-';
  while (count > 0) out[o++] = digits[--count];
  out[o] = 0;
}

void Umwandlung(Beschreibung& b, std::int32_t Stellen) {
  // The digits come from Lausg; a sign there (a value below 0, only ever seen
  // while a drag leaves the diagram) is carried over in front.
  std::size_t in = 0, out = 0;
  if (b.Lausg[0] == '-') {
    b.Rausg[out++] = '-';
    in = 1;
  }
  std::int64_t mag = Stellen;
  if (mag < 0) mag = -mag;
  int digits = 1;
  for (std::int64_t t = mag; t >= 10; t /= 10) ++digits;
  // Never read past what Lausg holds, whatever a caller left there.
  std::size_t available = strnlen(b.Lausg + in, sizeof(b.Lausg) - in - 1);
  if (available < static_cast<std::size_t>(digits)) digits = static_cast<int>(available);
  const char* d = b.Lausg + in;
  if (digits >= 7) {
    // One digit before the point within the usual ranges; more for 10 and above.
    for (int i = 0; i < digits - 6; ++i) b.Rausg[out++] = d[i];
    b.Rausg[out++] = '.';
    for (int i = digits - 6; i < digits; ++i) b.Rausg[out++] = d[i];
  } else {
    b.Rausg[out++] = '0';
    b.Rausg[out++] = '.';
    for (int i = digits; i < 6; ++i) b.Rausg[out++] = '0';
    for (int i = 0; i < digits; ++i) b.Rausg[out++] = d[i];
  }
  b.Rausg[out] = 0;
}

void zahl_zu_text(Beschreibung& b, float v, char (&dest)[80]) {
  std::optional<std::int64_t> n =
      (numeric::Extended(v) * numeric::Extended(1000000)).trunc_to_int64();
  if (!n || *n < INT32_MIN || *n > INT32_MAX) {
    std::memcpy(dest, kNoText, sizeof(kNoText));
    return;
  }
  const auto stellen = static_cast<std::int32_t>(*n);
  ltoa10(stellen, b.Lausg);
  Umwandlung(b, stellen);
  std::memcpy(dest, b.Rausg, std::strlen(b.Rausg) + 1);
}

}  // namespace kd
