// The element constructors the power code hands to the array constructor: a vector starts at
// zero.

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"

namespace math {

uint32_t Vec3f::Construct(uint32_t self) {
  memory::Store32(self, 0);
  memory::Store32(self + 4, 0);
  memory::Store32(self + 8, 0);
  return self;
}
GUEST_ROUTINE(0x9376B, Vec3f::Construct, guest::Thiscall);

}  // namespace math
