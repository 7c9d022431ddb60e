#include "title/core/model_corners.h"

#include "host/runtime/memory.h"
#include "title/core/models.h"

namespace core {

// Corner k takes the maximum on x for bit 0 of k, on y for bit 1 and on z for bit 2, and the
// minimum otherwise. A model without that part (or no model) has no corners.
uint32_t ModelPartCorners(uint32_t model, int32_t part) {
  if (model == 0 || part < 0 || part >= Model(model).partCount) return 0;
  const uint32_t bounds = PartBounds(model, part);
  for (uint32_t k = 0; k < kModelCornerCount; ++k)
    for (uint32_t axis = 0; axis < 3; ++axis) {
      const uint32_t from = bounds + 2 * axis + ((k >> axis) & 1 ? 6 : 0);
      memory::Store16(kModelCornerRecord + 6 * k + 2 * axis, memory::Load16(from));
    }
  return kModelCornerRecord;
}
GUEST_ROUTINE(kModelPartCornersAt, ModelPartCorners, guest::Cdecl);

}  // namespace core
