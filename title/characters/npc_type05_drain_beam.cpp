// NpcType05's drain beam, one frame of it: the spinning ring and sparks in front of the
// character, and every fifteenth tick the pull and hurt of each hero in its path, which heals it.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type05.h"
#include "title/characters/npc_type05_calls.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"

namespace characters {
namespace {

// Held at 0 while DrainBeam runs and put back to 1 as its last step.
constexpr uint32_t kN5BeamEmitGuard = 0x1DEFF8;
constexpr uint32_t kN5BeamRingTemplate = 0x4547B8, kN5BeamSparkTemplate = 0x454810;
constexpr uint32_t kN5BeamVitalCurrent = 9, kN5BeamVitalMaximum = 7, kN5BeamVitalSet = 10;
constexpr uint32_t kN5BeamHeightSlot = 7;

// One spin angle in guest memory, shared by every NpcType05 and kept from one frame to the next.
GUEST_GLOBAL(int32_t, N5BeamSpin, 0x454770);

using N5BeamVec = math::Vec3f;

// Returns a + b * k. Each product and each sum is rounded by itself before the narrowing to float;
// folding them into one expression could change the last bits of the result.
N5BeamVec N5BeamAdd(X86Context& c, const N5BeamVec& a, const N5BeamVec& b, double k) {
  return {float(fpu::Round(c, a.x + fpu::Round(c, b.x * k))), float(fpu::Round(c, a.y + fpu::Round(c, b.y * k))),
          float(fpu::Round(c, a.z + fpu::Round(c, b.z * k)))};
}
N5BeamVec N5BeamScale(X86Context& c, const N5BeamVec& a, double k) {
  return {float(fpu::Round(c, a.x * k)), float(fpu::Round(c, a.y * k)), float(fpu::Round(c, a.z * k))};
}

// Pull and hurt the heroes in front of the beam; each hurt heals the character below its maximum.
void N5BeamHitHeroes(X86Context& c, uint32_t self) {
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t hero = PlayerHero(i);
    if (hero == 0) continue;
    // Written as a negated "less than", so a distance that is not a number also skips the hero.
    if (!(DistanceToPlayerHero(c, self, int32_t(i)) < N3F<0x1B4A74>())) continue;
    if (!(float(FacingAngleToPlayerHero(c, self, int32_t(i))) < N3F<0x1B4A6C>())) continue;
    if ((uint32_t(core::kGetStateMask(c, hero)) & 0x800000) != 0) continue;
    guest::StackFrame frame(c);
    const uint32_t push = frame.Alloc(12);
    const uint32_t out = frame.Alloc(12);
    const N5BeamVec h = memory::Ref<N5BeamVec>(CharMember(c, hero, kCharSlotPosition));
    const N5BeamVec p = memory::Ref<N5BeamVec>(CharMember(c, self, kCharSlotPosition));
    // The direction runs from the character to the hero with z left at 0, so the hero moves along
    // the ground plane. Whether it is drawn in or pushed off depends on the sign of the constant
    // at 0x1B478C.
    memory::Ref<N5BeamVec>(push) = {float(fpu::Round(c, h.x - p.x)), float(fpu::Round(c, h.y - p.y)), 0.0f};
    math::kVec3fNormalize(c, push, out);
    memory::Ref<N5BeamVec>(push) = N5BeamScale(c, memory::Ref<N5BeamVec>(out), N3F<0x1B478C>());
    // The hero in the holding prop stays where it is held.
    if (hero != N5(self).heldHero) {
      components::kAttachTypedComponentD(c, hero, 15, push, 0, 0, 0);
    }
    // A held hero misses the push above but is still hurt, and still heals the character. Both
    // amounts come from the constant that also limits the facing angle, so changing that value
    // alters the two together.
    mainloop::kApplyDamage(c, hero, self, N3F<0x1B4A6C>(), N3F<0x1B4A6C>(), 0x200, 0, 0, 0, 0);
    const uint32_t vitals = CharMember(c, self, kCharSlotHealth);
    const double v = fpu::Round(c, CharSlot<double(uint32_t)>(c, vitals, kN5BeamVitalCurrent) + N3F<0x1B4FF8>());
    // A heal that would reach or pass the maximum is dropped, not cut to fit: with a maximum of
    // 1000 and a heal of 5, a health of 995 stays at 995. Two heroes in the beam heal it twice.
    if (v < CharSlot<double(uint32_t)>(c, vitals, kN5BeamVitalMaximum)) {
      CharSlot<void(uint32_t, float)>(c, vitals, kN5BeamVitalSet, float(v));
    }
  }
}

}  // namespace

void NpcType05::DrainBeam(X86Context& c, uint32_t self) {
  memory::Store8(kN5BeamEmitGuard, 0);
  guest::StackFrame frame(c);
  const uint32_t dir = frame.Alloc(12), side = frame.Alloc(12), at = frame.Alloc(12), vel = frame.Alloc(12);
  const uint32_t v = frame.Alloc(12), w = frame.Alloc(12), w2 = frame.Alloc(12), sphere = frame.Alloc(12);
  const uint32_t m1 = frame.Alloc(48), m2 = frame.Alloc(48);
  N5BeamVec p = memory::Ref<N5BeamVec>(CharMember(c, self, kCharSlotPosition));
  p.z = float(fpu::Round(c, p.z + fpu::Round(c, N3F<0x1B4FB4>() * CharSlot<double(uint32_t)>(c, self, kN5BeamHeightSlot))));
  camera::kDirectionFromAngle16(c, self, dir);
  const N5BeamVec f = memory::Ref<N5BeamVec>(dir);
  // The ring's centre lies ahead of the character by the same constant that serves as the ring's
  // radius below.
  const N5BeamVec o = N5BeamAdd(c, p, f, N3F<0x1B4FE8>());
  // Starting from 0 the angle climbs to 65000; the next step, 66000, becomes 0, so one cycle takes
  // 66 calls.
  int32_t spin = N5BeamSpin.Get() + 1000;
  if (spin >= 0xFFFF) spin = 0;
  N5BeamSpin = spin;
  math::kMatrix43SetIdentity(c, m1);
  math::kRotateAboutAxis(c, m1, 1, spin);
  components::kSideDirectionFromAngle16(c, self, side);
  const N5BeamVec s = memory::Ref<N5BeamVec>(side);
  math::kSetFromDirection(c, m2, o.x, o.y, o.z, s.x, s.y, s.z, 1.0f);
  memory::Ref<N5BeamVec>(vel) = N5BeamScale(c, f, N3F<0x1B4948>());
  // 0 to 64000 in steps of 2000 gives 33 ring points.
  for (int32_t k = 0; k <= 64000; k += 2000) {
    const double r = N3F<0x1B4FE8>();
    const double cs = float(math::kCosAngle16(c, k));
    const double sn = float(math::kSinAngle16(c, k));
    memory::Ref<N5BeamVec>(v) = {float(fpu::Round(c, r * cs)), float(fpu::Round(c, r * sn)),
                                 float(fpu::Round(c, r * sn))};
    // The order matters: the point is first turned to face along the beam by m2, then spun by m1,
    // and the centre is added last.
    math::kTransformVector(c, w, m2, v);
    math::kTransformVector(c, w2, m1, w);
    memory::Ref<N5BeamVec>(at) = N5BeamAdd(c, o, memory::Ref<N5BeamVec>(w2), 1.0);
    script::kEmit(c, kN5BeamRingTemplate, at, vel, 0.0f);
  }
  // vel is reused for the sparks, so it may change only after the ring has been emitted.
  memory::Ref<N5BeamVec>(vel) = N5BeamScale(c, f, N3F<0x1B58D4>());
  for (int i = 0; i < 10; ++i) {
    core::kRandomPointInUnitSphere(c, self, sphere);
    // A spark starts at a random point around the ring's centre and is then moved along the beam
    // by a random distance t.
    const N5BeamVec x = N5BeamAdd(c, o, memory::Ref<N5BeamVec>(sphere), N3F<0x1B58B0>());
    const double t = fpu::Round(c, fpu::Round(c, double(camera::kRandomFloat(c)) * N3F<0x1B4A74>()) + N3F<0x1B4A68>());
    memory::Ref<N5BeamVec>(at) = N5BeamAdd(c, x, f, t);
    script::kEmit(c, kN5BeamSparkTemplate, at, vel, 0.0f);
  }
  // The pulse follows the global tick and not the start of the beam: a beam that begins at tick 31
  // first hurts at tick 45.
  if (uint32_t(state::GameTick.Get()) % 15 == 0) N5BeamHitHeroes(c, self);
  // An early return added above would have to restore this as well.
  memory::Store8(kN5BeamEmitGuard, 1);
}
GUEST_ROUTINE(0x11BFFE, NpcType05::DrainBeam, guest::Thiscall);

}  // namespace characters
