// The spark ball component.

#include "title/components/spark_ball.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/entries.h"
#include "title/components/marker_components.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

namespace {

// Supplies this class's table to the shared deleting destructor, which the table's own entry has
// no parameter for.
uint32_t SparkDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  return EarlyComponentDeletingDestructor(c, self, flags, kSparkBallComponentVtable);
}

// Returns p + d * k. Product and sum are rounded separately for each axis; merging them into one
// expression could change the last bits of the result.
Vec3f SparkScaled(const X86Context& c, const Vec3f& p, const Vec3f& d, double k) {
  return {float(fpu::Round(c, p.x + fpu::Round(c, d.x * k))), float(fpu::Round(c, p.y + fpu::Round(c, d.y * k))),
          float(fpu::Round(c, p.z + fpu::Round(c, d.z * k)))};
}

}  // namespace

// Places the ball's centre from the owner, then ends the component or draws one frame of it. False
// means that the component has been deleted, so the caller must not touch it again.
bool SparkBallComponent::Update(X86Context& c, uint32_t self) {
  const SparkBallComponent& s = memory::Ref<SparkBallComponent>(self);
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  // The guest routines take addresses, so the vectors live in guest stack storage that lasts as
  // long as this frame.
  guest::StackFrame frame(c);
  const uint32_t p = frame.Alloc(sizeof(Vec3f)), dir = frame.Alloc(sizeof(Vec3f));
  const uint32_t b = frame.Alloc(sizeof(Vec3f));
  Vec3f& point = memory::Ref<Vec3f>(p);
  // Copies the owner's position, so the offsets added below do not move the owner.
  point = memory::Ref<Vec3f>(guest::CallAt<Thiscall, uint32_t(uint32_t)>(
      c, core::VirtualSlot(owner, core::kSlotPosition), owner));
  point.z = float(fpu::Round(c, double(point.z) + s.heightOffset));
  // dir is shared by both directions: the side offset has to be applied before the next call
  // overwrites it.
  kSideDirectionFromAngle16(c, owner, dir);
  point = SparkScaled(c, point, memory::Ref<Vec3f>(dir), s.sideOffset);
  camera::kDirectionFromAngle16(c, owner, dir);
  point = SparkScaled(c, point, memory::Ref<Vec3f>(dir), s.forwardOffset);

  // The owner counts as dead if its state bit is set or, failing that, if its render part answers
  // exactly 1. The part is not asked once the bit has settled it.
  bool dead = (core::kGetStateMask(c, owner) & 0x800000) != 0;
  if (!dead) {
    const uint32_t part = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(owner, core::kSlotRender),
                                                                      owner);
    dead = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(part, 7), part) == 1;
  }
  // Comes before the view test, so a ball out of sight still gets its puff and is deleted.
  if (dead) {
    kSpawnPuffEffect(c, p, 0.0f);
    // s refers to this component's storage and must not be used after this call.
    DeleteComponent(c, self);
    return false;
  }
  // Only the low byte holds the answer. Out of view the component lives on, but no sparks are
  // drawn.
  if (kIsOutsideViewPlanes(c, p, kSparkViewMargin()) & 0xFF) return true;

  // Multiplied as unsigned, where overflow wraps instead of being undefined.
  const int32_t angle = int32_t(uint32_t(state::GameTick) * 750u);
  // The radius swings around s.radius by the share kSparkPulse(). If that share were 0.25, a
  // radius of 10 would move between 7.5 and 12.5.
  const double r = fpu::Round(c, 
      s.radius + fpu::Round(c, fpu::Round(c, double(s.radius) * kSparkPulse()) * math::kCosAngle16(c, angle)));
  if (kRandomPercentChance(c, 20) & 0xFF) {
    kRandomUnitVector(c, dir);
    const Vec3f d = memory::Ref<Vec3f>(dir);
    const uint32_t a = frame.Alloc(sizeof(Vec3f));
    memory::Ref<Vec3f>(a) = SparkScaled(c, point, d, r);
    // The opposite direction from a, so the segment passes through the centre and is 2 * r long.
    memory::Ref<Vec3f>(b) = SparkScaled(c, point, d, fpu::Round(c, r * -1.0));
    kAddSegment(c, kGetSegmentEffectManager(c), a, b, 30, 50, kSparkBandA(), kSparkBandB(), 255, 100, 120, 0);
  }
  // The number of sparks grows with the current radius. A product of 7.9 gives 7 sparks, and one
  // below 1 gives none.
  const int32_t n = fpu::Truncate(fpu::Round(c, r * kSparkDensity()));
  for (int32_t i = 0; i < n; ++i) {
    // A new direction for each spark spreads them over the sphere of radius r around the centre.
    kRandomUnitVector(c, dir);
    memory::Ref<Vec3f>(b) = SparkScaled(c, point, memory::Ref<Vec3f>(dir), r);
    script::kEmit(c, kSparkTemplate, b, kSparkEmitVector, 0.0f);
  }
  return true;
}
GUEST_ROUTINE(kSparkBallUpdateAt, SparkBallComponent::Update, Thiscall);

bool AttachSparkBallComponent(X86Context& c, uint32_t owner, float radius, float forwardOffset, float sideOffset,
                              float heightOffset) {
  // The four settings are stored inside the lambda, so they take effect only when it is run to
  // build a component.
  return AttachGetOrAdd(c, owner, kSparkBallComponentType, sizeof(SparkBallComponent), [&](uint32_t at) {
    kRegisteredObjectConstruct(c, at, owner);
    SparkBallComponent& s = memory::Ref<SparkBallComponent>(at);
    s.base.vtable = kSparkBallComponentVtable;
    s.radius = radius;
    s.forwardOffset = forwardOffset;
    s.sideOffset = sideOffset;
    s.heightOffset = heightOffset;
    return at;
  });
}
GUEST_ROUTINE(0x33F46, AttachSparkBallComponent, Cdecl);
GUEST_VIRTUAL(kSparkBallComponentVtable, kDeletingDestructorSlot, SparkDeleting, Thiscall);

// The update walk calls the per-frame operation through the table with its step record, which the
// operation does not read.
uint8_t SparkBallStep(X86Context& c, uint32_t self, uint32_t) { return SparkBallComponent::Update(c, self) ? 1 : 0; }
GUEST_VIRTUAL(kSparkBallComponentVtable, kComponentStepSlot, SparkBallStep, Thiscall);

}  // namespace components
