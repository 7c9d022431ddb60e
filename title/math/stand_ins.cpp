// Stand-ins for math routines that other families call and no description gives: each leaves
// its callers on their "nothing done" path and says so in the log the first time it runs.

#include <cstdint>

#include "host/runtime/stand_in.h"
#include "title/math/matrix.h"

namespace math {
namespace {

constexpr guest::Entry<0x36D00, guest::Cdecl, uint32_t(uint32_t out)> kStandInSetIdentity;

// The rotation about an axis: no turn at all (the identity), which its callers multiply in as
// they would any rotation.
uint32_t Matrix43SetAxisRotation(X86Context& c, uint32_t m, uint32_t, int32_t) {
  kStandInSetIdentity(c, m);
  return m;
}
GUEST_STAND_IN(kMatrix43SetAxisRotationAt, Matrix43SetAxisRotation, guest::Cdecl);

}  // namespace
}  // namespace math
