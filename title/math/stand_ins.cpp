// Stand-ins for math routines that other families call and whose bodies are not known here:
// each leaves its callers on their "nothing done" path and says so in the log the first time it
// runs.

#include <cstdint>

#include "host/runtime/stand_in.h"
#include "title/math/matrix.h"
#include "title/math/entries.h"

namespace math {
namespace {

// The rotation about an axis: no turn at all (the identity), which its callers multiply in as
// they would any rotation.
uint32_t Matrix43SetAxisRotation(X86Context& c, uint32_t m, uint32_t, int32_t) {
  kMatrix43SetIdentity(c, m);
  return m;
}
GUEST_STAND_IN(kMatrix43SetAxisRotationAt, Matrix43SetAxisRotation, guest::Cdecl);

}  // namespace
}  // namespace math
