// HeroStreamHazard: construction, the stream of particles with its loop sound, and the band
// test that pushes or hurts the heroes.

#include "title/world/hero_stream_hazard.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/state/frame.h"
#include "title/world/level_hazard_calls.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Thiscall;

constexpr uint32_t kStreamPack = 0x1C6AF4, kStreamLoopItem = 0x1C6BD8;
constexpr uint32_t kStreamTemplateA = 0x4535E0, kStreamTemplateB = 0x453638, kStreamTemplateC = 0x453690;
// Update tests the heroes when the game tick divides evenly by this, so on ticks 0, 6, 12 and so
// on, while particles are emitted on every active update.
constexpr int32_t kStreamHeroInterval = 6;
constexpr uint32_t kStreamHeroWord = 1872;  // the hero's form: 0 or 2 take the lighter kind
constexpr uint32_t kStreamSessionActive = 14, kStreamSessionPush = 12;

constexpr guest::ImageConstant<float, 0x1B7B0C> kStreamAxisLength;
constexpr guest::ImageConstant<float, 0x1B3E48> kStreamSideOffset;
constexpr guest::ImageConstant<float, 0x1B49DC> kStreamSpreadA;
constexpr guest::ImageConstant<float, 0x1B5918> kStreamSpreadB;
constexpr guest::ImageConstant<float, 0x1B49C8> kStreamSpeed;
constexpr guest::ImageConstant<float, 0x1B4990> kStreamHalf;
constexpr guest::ImageConstant<float, 0x1C6BD4> kStreamBandNear;
constexpr guest::ImageConstant<float, 0x1B5904> kStreamBandFar;
constexpr guest::ImageConstant<float, 0x1C6BD0> kStreamPushRadius;
constexpr guest::ImageConstant<float, 0x1C6BCC> kStreamHurtRadius;
constexpr guest::ImageConstant<float, 0x1B4FD4> kStreamDamage;

HeroStreamHazard& Stream(uint32_t self) { return memory::Ref<HeroStreamHazard>(self); }

// Vector arithmetic that passes each result through fpu::Round with the caller's context before
// narrowing to float. Inputs are widened to double first, so merging or reordering these steps can
// change the low bits of a result.
struct StreamMath {
  const X86Context& c;
  double R(double v) const { return fpu::Round(c, v); }
  math::Vec3f Scale(const math::Vec3f& v, double k) const {
    return {float(R(v.x * k)), float(R(v.y * k)), float(R(v.z * k))};
  }
  math::Vec3f Add(const math::Vec3f& a, const math::Vec3f& b) const {
    return {float(R(double(a.x) + b.x)), float(R(double(a.y) + b.y)), float(R(double(a.z) + b.z))};
  }
  math::Vec3f Sub(const math::Vec3f& a, const math::Vec3f& b) const {
    return {float(R(double(a.x) - b.x)), float(R(double(a.y) - b.y)), float(R(double(a.z) - b.z))};
  }
};

// One emission of (random direction x spread + u), normalised, times the speed.
void StreamEmitAlong(X86Context& c, uint32_t point, uint32_t scratch, const math::Vec3f& u, double spread,
                     uint32_t def) {
  const StreamMath m{c};
  kRandomDirection(c, scratch);
  // The spread scales the random part before u is added, so a larger spread relative to the length
  // of u gives a wider cone. Normalising afterwards removes the length differences, leaving
  // kStreamSpeed to set the speed.
  LevelStoreVec(scratch, m.Add(m.Scale(LevelVec(scratch), spread), u));
  math::kVec3fNormalize(c, scratch, scratch);
  LevelStoreVec(scratch, m.Scale(LevelVec(scratch), kStreamSpeed()));
  script::kEmit(c, def, point, scratch, 0.0f);
}

// Splits the hero's offset from the hazard into a distance a along n, the reverse of s, and a
// remainder e across it. With s = (1,0,0) and an offset of dx = -3, dy = 4, n is (-1,0,0), a is 3,
// e is (0,4,0) and r is 16. The height difference is never read.
void StreamTestHeroes(X86Context& c, uint32_t self, const math::Vec3f& s) {
  const StreamMath m{c};
  const math::Vec3f n{-s.x, -s.y, -s.z};
  for (int i = 0; i < 2; ++i) {
    const uint32_t slot = LevelSlot(i), hero = memory::Load32(slot + kLevelSlotHero),
                   session = memory::Load32(slot + kLevelSlotSession);
    if (hero == 0) continue;
    const math::Vec3f hp = WorldPosition(c, hero), p = WorldPosition(c, self);
    const double dx = m.R(double(hp.x) - p.x), dy = m.R(double(hp.y) - p.y);
    const double a = m.R(m.R(dx * n.x) + m.R(dy * n.y));
    // Both band limits are inclusive. The negated form also skips the hero when a is NaN.
    if (!(double(kStreamBandNear()) <= a && a <= double(kStreamBandFar()))) continue;
    guest::StackFrame frame(c);
    const uint32_t e = frame.Alloc(12);
    // The remainder goes to guest memory because the session's push call below takes its address.
    LevelStoreVec(e, {float(m.R(dx - m.R(a * n.x))), float(m.R(dy - m.R(a * n.y))), float(m.R(-(a * n.z)))});
    const math::Vec3f ev = LevelVec(e);
    // r is a squared distance with no root taken, so the limits it is compared with are in squared
    // units: a limit of 16 reaches 4 units from the axis.
    const double r = m.R(m.R(double(ev.x) * ev.x) + m.R(double(ev.y) * ev.y));
    // The push is tried before the damage, and its continue means a pushed hero is not hurt in the
    // same pass. With no session, an inactive one, or r at or beyond the push limit, the hero
    // falls through to the hurt test.
    if (session != 0 && WorldSlot<uint8_t(uint32_t)>(c, session, kStreamSessionActive) != 0 &&
        r < double(kStreamPushRadius())) {
      WorldSlot<void(uint32_t, uint32_t, float)>(c, session, kStreamSessionPush, e, kStreamHalf());
      continue;
    }
    if (!(r < double(kStreamHurtRadius()))) continue;
    if (memory::Load32(slot) == 1) {
      const uint32_t form = memory::Load32(hero + kStreamHeroWord);
      // Form 2 gives 0x8000010 and form 1 gives 0x40000010. Both keep bit 0x10, which is the whole
      // kind in the other branch.
      const uint32_t kind = (form == 0 || form == 2) ? 0x8000010 : 0x40000010;
      const double maximum = WorldSlot<double(uint32_t)>(c, WorldMember(c, hero, kSlotHitPoints), 7);
      // Damage here scales with the value read from the hero's hit point member, whereas the other
      // branch uses a fixed amount.
      const float amount = float(m.R(maximum * kStreamHalf()));
      mainloop::kApplyDamage(c, hero, self, amount, amount, kind, 0, 0, 0, 0);
      components::kAttachLoopSoundComponent(c, hero, 60, self);
    } else {
      mainloop::kApplyDamage(c, hero, self, kStreamDamage(), kStreamDamage(), 0x10, 0, 0, 0, 0);
    }
  }
}

}  // namespace

uint32_t HeroStreamHazard::Construct(X86Context& c, uint32_t self, uint32_t name, int32_t, uint32_t position,
                                     uint32_t properties) {
  const math::Vec3f p = LevelVec(position);
  kGroupObjectConstruct(c, self, name, p.x, p.y, p.z, properties);
  HeroStreamHazard& h = Stream(self);
  // A handle of -1 with a zero item means no loop has been started. Update looks for the zero
  // item, and SetEnabled restores this same pair.
  h.loopHandle = -1;
  h.loopItem = 0;
  // Stored after the base constructor has run, so that this type's table is the one left in the
  // object.
  memory::Store32(self, kHeroStreamHazardVtable);
  h.enabled = 1;
  core::kEnterListState10(c, self);
  const uint64_t mask = core::kGetStateMask(c, self);
  // The 64-bit mask is passed as two halves. The existing bits are kept, and bit 13 (0x2000, low
  // half) and bit 37 (0x20, high half) are added.
  core::kSetStateMask(c, self, uint32_t(mask) | 0x2000, uint32_t(mask >> 32) | 0x20);
  core::kLoadPackByName(c, kStreamPack);
  return self;
}
GUEST_ROUTINE(0xFD471, HeroStreamHazard::Construct, Thiscall);

void HeroStreamHazard::PrepareRender(X86Context& c, uint32_t self) { kPrepareObjectRenderNow(c, self); }
GUEST_ROUTINE(0xFD4DC, HeroStreamHazard::PrepareRender, Thiscall);

void HeroStreamHazard::Update(X86Context& c, uint32_t self) {
  // Runs before the enabled check, so the activation state is still updated while the hazard is
  // disabled.
  const bool active = core::kUpdateActivationByDistance(c, self, 600);
  HeroStreamHazard& h = Stream(self);
  if (h.enabled == 0 || !active) return;
  // The lookup repeats on each active update until the sample is found. After that the non-zero
  // item prevents a second loop from being started.
  if (h.loopItem == 0) {
    h.loopItem = core::FindExpectedSample(c, "objects", kStreamPack, kStreamLoopItem);
    if (h.loopItem != 0) {
      const math::Vec3f p = WorldPosition(c, self);
      h.loopHandle = audio::kPlaySoundAtAt6C759(c, h.loopItem, p.x, p.y, p.z, 1.0f);
      script::kHoldSound(c, h.loopHandle);
    }
  }
  const StreamMath m{c};
  guest::StackFrame frame(c);
  // Four vectors of three floats each, in guest memory because the called routines take addresses.
  // v is scratch, overwritten for every particle.
  const uint32_t sAt = frame.Alloc(12), point = frame.Alloc(12), q = frame.Alloc(12), v = frame.Alloc(12);
  components::kSideDirectionFromAngle16(c, self, sAt);
  const math::Vec3f s = LevelVec(sAt);
  const math::Vec3f u = m.Scale(s, kStreamAxisLength()), w = m.Scale(s, kStreamSideOffset());
  // Each of the two node points emits 15 A, 15 B and 10 C particles, so one active update emits
  // 80.
  for (int32_t k = 0; k < 2; ++k) {
    core::kGetNodePoint(c, point, self, k);
    for (int i = 0; i < 15; ++i) {
      StreamEmitAlong(c, point, v, u, kStreamSpreadA(), kStreamTemplateA);
      StreamEmitAlong(c, point, v, u, kStreamSpreadB(), kStreamTemplateB);
    }
    for (int i = 0; i < 10; ++i) {
      const math::Vec3f pv = LevelVec(point);
      const math::Vec3f qv = m.Add(pv, w);
      LevelStoreVec(q, qv);
      // These particles start offset by w and drift back towards the node point. With w = (2,0,0)
      // and a factor of 0.5, d is (-1,0,0). The random direction is then added without
      // normalising, so their speeds vary.
      const math::Vec3f d = m.Scale(m.Sub(pv, qv), kStreamHalf());
      kRandomDirection(c, v);
      LevelStoreVec(v, m.Add(LevelVec(v), d));
      script::kEmit(c, kStreamTemplateC, q, v, 0.0f);
    }
  }
  if (state::GameTick.Get() % kStreamHeroInterval != 0) return;
  StreamTestHeroes(c, self, s);
}
GUEST_ROUTINE(0xFD4E1, HeroStreamHazard::Update, Thiscall);

// Enabling just sets the flag; the next active Update starts the loop because the item is zero.
void HeroStreamHazard::SetEnabled(X86Context& c, uint32_t self, uint32_t flag) {
  HeroStreamHazard& h = Stream(self);
  if (flag != 0) {
    h.enabled = 1;
    return;
  }
  // The stop must come before the reset, since loopHandle is the object's record of which sound is
  // playing.
  script::kStopSound(c, h.loopHandle);
  h.loopHandle = -1;
  h.loopItem = 0;
  h.enabled = 0;
}
GUEST_ROUTINE(0xFDAAF, HeroStreamHazard::SetEnabled, Thiscall);

}  // namespace world
