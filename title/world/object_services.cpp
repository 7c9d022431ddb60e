// The object-seed random float, the both-words draw and the free-or-targets handle test.

#include "title/world/object_services.h"

#include "host/runtime/fpu.h"
#include "title/core/object_system.h"
#include "title/world/object_handles.h"
#include "title/world/world_calls.h"

namespace world {
namespace {

constexpr guest::ImageConstant<float, 0x1B4954> kServicesDrawUnit;

}  // namespace

// The 16-bit draw converts exactly; only the product rounds.
double ObjectRandomFloat(X86Context& c) {
  core::ObjectSeedState = core::ObjectSeedState * 1664525u + 1013904223u;
  return fpu::Round(c, double(core::ObjectSeedState >> 16) * kServicesDrawUnit());
}
GUEST_ROUTINE(0xD9E5F, ObjectRandomFloat, guest::Cdecl);

void PrepareObjectRenderNow(X86Context& c, uint32_t self) { kWorldPrepareObjectRender(c, self, 1, 1); }
GUEST_ROUTINE(0xD9277, PrepareObjectRenderNow, guest::Thiscall);

// An empty handle with a null object answers 0 (its callers never pass one).
uint32_t HandleIsFreeOrTargets(uint32_t object, uint32_t handle) {
  const uint32_t node = memory::Load32(handle);
  if (node != 0) return memory::Ref<core::LinkNode>(node).value == object ? 1 : 0;
  return object != 0 ? 1 : 0;
}
GUEST_ROUTINE(0xD9E41, HandleIsFreeOrTargets, guest::Cdecl);

}  // namespace world
