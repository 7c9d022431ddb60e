/*
 * Moves the swirl's owner, emits its particles, and ends its sounds on destruction. An update
 * passes over the twenty records twice: first between BeginKindGroup and EndKindGroup with points
 * relative to the group, then after the group has ended with the position added. Both passes step
 * the same radius, and the first also advances the angle, so the second continues from what the
 * first left.
 */
#include "title/effects/swirl_kind.h"

#include "title/effects/grouped_effects.h"
#include "title/effects/kind_fx_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using kindfx::K;
using kindfx::Vec3f;

constexpr uint32_t kSwirlInner = 0x451D18, kSwirlInnerGlow = 0x451CC0, kSwirlOuter = 0x451D70;
constexpr uint32_t kSwirlMotionSlot = 34, kSwirlMotionApplySlot = 4;
constexpr uint32_t kSwirlClosingSoundWord = 0x1E5914;

// A step of the radius's walk, between -1.0 and 1.0.
void Wander(X86Context& c, SwirlRecord& r) {
  // Takes one random draw. The product is rounded before 1.0 is taken off and the difference again
  // after it. Nothing limits the radius, so a negative one places the point across the axis.
  const double step = kindfx::Rnd(c, kindfx::Rnd(c, double(kindfx::R16(c)) * K<0x1B5894>()) - 1.0);
  r.radius = kindfx::RndF(c, double(r.radius) + step);
}

}  // namespace

void SwirlKindUpdate(X86Context& c, uint32_t self, uint32_t position, uint32_t motion) {
  SwirlKindView& k = memory::Ref<SwirlKindView>(self);
  // Both vectors are copied before any guest call, so later changes behind these addresses do not
  // affect this update.
  const Vec3f p0 = kindfx::Load(position), m = kindfx::Load(motion);
  {
    const uint32_t member = kindfx::CallSlot(c, k.owner, kSwirlMotionSlot);
    guest::StackFrame frame(c);
    auto level = frame.New<Vec3f>();
    *level = {m.x, m.y, 0.0f};
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, core::VirtualSlot(member, kSwirlMotionApplySlot), member,
                                                                 k.owner, level.address);
  }
  const uint32_t group = self + kSwirlGroup;
  BeginKindGroup(c, group, p0, {0.0f, 1.0f, 0.0f});
  for (SwirlRecord& r : k.rings) {
    Wander(c, r);
    const double co = math::kCosAngle16(c, r.angle);
    const double si = math::kSinAngle16(c, r.angle);
    const Vec3f q = {kindfx::RndF(c, r.radius * co), float(-kindfx::Rnd(c, r.radius * si)), r.height};
    kindfx::EmitStill(c, kSwirlInner, q);
    kindfx::EmitStill(c, kSwirlInnerGlow, q);
    // Wraps at 65536, for example 65000 to 2464. Advancing here puts the outer particles one turn
    // step ahead of the inner ones.
    r.angle = uint16_t(r.angle + kSwirlTurn);
  }
  EndKindGroup(c, group);
  for (SwirlRecord& r : k.rings) {
    Wander(c, r);
    const double co = math::kCosAngle16(c, r.angle);
    const double si = math::kSinAngle16(c, r.angle);
    kindfx::EmitStill(c, kSwirlOuter,
                      {kindfx::RndF(c, p0.x + kindfx::Rnd(c, r.radius * co)),
                       kindfx::RndF(c, p0.y - kindfx::Rnd(c, r.radius * si)), kindfx::RndF(c, double(p0.z) + r.height)});
  }
}
GUEST_ROUTINE(0xEDA3D, SwirlKindUpdate, Thiscall);

// The closing sound and the end of the loop, unless something else took the sound over;
// then the base's destruction. The particle group is left to empty on its own.
void SwirlKindDestroy(X86Context& c, uint32_t self) {
  SwirlKindView& k = memory::Ref<SwirlKindView>(self);
  k.vtable = kSwirlKindVtable;
  if (k.soundDone == 0) {
    const uint32_t item = kindfx::FindSound(c, kindfx::kSoundPackB, kSwirlClosingSoundWord);
    kindfx::PlaySoundAt(c, item, kindfx::PositionOf(c, k.owner));
    kindfx::StopSound(c, k.loopSound);
  }
  // From here on the base's part runs whether or not the sound was taken over.
  k.vtable = kKindBaseVtable;
  core::kMemFreeUncounted(c, k.record);
}
GUEST_ROUTINE(0xED9D1, SwirlKindDestroy, Thiscall);

}  // namespace effects
