// The title's general random number in the unit range, from the global generator that
// RandomNext also steps. The 16-bit draw stays in eax for callers that read it.

#include "host/runtime/memory.h"
#include "title/powers/power_base.h"

namespace powers {
namespace {

constexpr guest::ImageConstant<float, 0x1B4954> kRandomFloatScale;

}  // namespace

float RandomFloat(X86Context& c) {
  PowerRandomState = PowerRandomState * 1664525u + 1013904223u;
  const uint32_t k = PowerRandomState >> 16;
  c.eax = k;
  return float(k) * kRandomFloatScale();
}
GUEST_ROUTINE(kRandomFloatAt, RandomFloat, guest::Conv<guest::kResultXmm0>);

}  // namespace powers
