// NpcType01's states that act on the heroes: the seize sequence, the node burst, the ray, the
// interlude after the first phase and the move to a point.

#include <limits>

#include "host/runtime/fpu.h"
#include "title/characters/npc_type01.h"
#include "title/characters/npc_type01_calls.h"
#include "title/math/matrix.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

// Runs the per-frame logic of states 3 and 5 to 8, each keyed on stateFrames. State 3 seizes the
// heroes through the linked objects, places them at the points of the current phase's pair and
// hands over to state 2 with the next subState. States 5 and 6 emit effects, hurt what is near and
// end in state 4. State 7 waits for a hero and leads through EnterState8 to state 8, which ends in
// state 9. Several steps test stateFrames for one exact value, so a skipped value skips the step.
constexpr uint32_t kN1ScriptSeize = 0x1C81E4;
constexpr uint32_t kN1ScriptEngageAgain = 0x1C819C;
constexpr uint32_t kN1ScriptMoveOn = 0x1C81B0;
constexpr uint32_t kN1ScriptArrived = 0x1C82EC;
constexpr uint32_t kN1SeizeSoundPack = 0x1C81C4;
constexpr uint32_t kN1SeizeSoundItem = 0x1C81D0;
constexpr uint32_t kN1BurstTemplate = 0x453910;
constexpr uint32_t kN1SparkTemplate = 0x4538B8;
constexpr uint32_t kN1RayTemplate = 0x453968;
constexpr uint32_t kN1SpriteTexture = 0x2C2FD8;
constexpr uint32_t kN1ViewPoint = 0x44668C;
// Twenty-five steps of 2621 come to 65525, just short of the 0xFFFE at which UpdateState5 folds
// its angles, so the particles spread over about one full turn. Changing the count or the step
// alone leaves a gap or an overlap.
constexpr int32_t kN1RayParticles = 25;
constexpr int32_t kN1RayAngleStep = 2621;
// PointTargetObject bytes.
constexpr uint32_t kN1Cleared = 331;
constexpr uint32_t kN1Busy = 356;
constexpr uint32_t kN1Caught = 357;
constexpr uint32_t kN1Seizing = 358;
// Hero bytes that hold it in place, its state and its embedded object.
constexpr uint32_t kN1HoldBytes[] = {980, 981, 983, 987};
constexpr uint32_t kN1HeroEmbedded = 1732;
constexpr uint32_t kN1SlotScale = 15;

// Null is ruled out before the state mask is read. Health plays no part here, unlike in
// CountActiveLinks, so an object without health still passes until its out bit is set.
bool N1Alive(X86Context& c, uint32_t object) { return object != 0 && !N1IsOut(c, object); }
void N1SetHold(uint32_t hero, uint8_t v) {
  if (hero == 0) return;
  for (const uint32_t b : kN1HoldBytes) memory::Store8(hero + b, v);
}
void N1SendToPoint(X86Context& c, uint32_t self, int32_t slot, uint32_t point) {
  if (N1(self).linkHandles[slot] != 0) world::kSetDestination(c, N1(self).links[slot], point, 0);
}
double N1DistanceToView(X86Context& c, uint32_t hero) {
  // Infinity makes a missing hero lose the comparison against a present one in UpdateState3; with
  // both missing the distances tie and neither counts as nearer.
  if (hero == 0) return std::numeric_limits<double>::infinity();
  return core::kDistance2D(c, N1Position(c, hero), kN1ViewPoint);
}
void N1QueueSprite(X86Context& c, const math::Vec3f& p, float size, float second, uint32_t alpha, uint32_t last) {
  audio::kQueueSprite(c, p.x, p.y, p.z, size, second, 100, 100, 200, alpha, memory::Load32(kN1SpriteTexture), 0, last);
}
// A velocity of the given length in the direction of the angle, flat.
void N1FlatVelocity(X86Context& c, uint32_t out, int32_t a, double length) {
  const double cosA = math::kCosAngle16(c, a), sinA = math::kSinAngle16(c, a);
  N1Vec(out) = {float(fpu::Round(cosA * length)), float(fpu::Round(sinA * length)), 0.0f};
}

}  // namespace

// Nothing happens before frame 120, when the script starts. At 121 links 0 and 5 go for the
// heroes, at 260 the return home starts, and from 360 the phase's own pair may take over. In
// between, flag bytes of the linked objects decide, so several steps can run in one frame and
// their order counts: the heroes are placed first and the fields are reset last.
void NpcType01::UpdateState3(X86Context& c, uint32_t self) {
  const int32_t phase = N1(self).phase;
  // Picks the same pairs that UpdateSubstate1 to 3 pass to UpdateLinkPair: slots 2 and 3 for phase
  // 0, 1 and 4 for phase 1, 0 and 5 for phase 2. In phase 2 the pair is therefore o0 and o5
  // themselves.
  const int32_t slotA = phase == 1 ? 1 : phase == 2 ? 0 : 2;
  const int32_t slotB = phase == 1 ? 4 : phase == 2 ? 5 : 3;
  const int32_t f = N1(self).stateFrames;
  if (f == 120) {
    CharacterSetTargetPlayer(c, self, -1);
    CharacterStartNamedScript(c, self, kN1ScriptSeize);
  }
  if (f <= 120) return;
  const uint32_t h0 = PlayerHero(0), h1 = PlayerHero(1);
  const uint32_t o0 = N1(self).links[0], o5 = N1(self).links[5];
  if (f == 260) StartReturnHome(c, self);
  if (f == 121) {
    if (N1Alive(c, o0)) world::kSetTargetRising(c, o0, h0, 0);
    if (N1Alive(c, o5)) world::kSetTargetRising(c, o5, h1, 0);
  }
  if (N1Alive(c, o0)) memory::Store8(o0 + kN1Cleared, 0);
  if (N1Alive(c, o5)) memory::Store8(o5 + kN1Cleared, 0);
  if (N1Alive(c, o0) && memory::Load8(o0 + kN1Seizing) != 0) {
    // Link 0 alone decides, yet both heroes are held. This function clears the hold bytes only in
    // its final reset.
    for (const uint32_t hero : {h0, h1}) {
      if (hero == 0) continue;
      N1SetHold(hero, 1);
      if (int32_t(memory::Load32(hero + kHeroStateOffset)) == 17) {
        const uint32_t embedded = hero + kN1HeroEmbedded;
        CharSlot<void(uint32_t)>(c, embedded, 1);
      }
    }
  }
  const uint32_t oA = N1(self).links[slotA], oB = N1(self).links[slotB];
  const bool caught05 = (o0 != 0 && memory::Load8(o0 + kN1Caught) != 0) || (o5 != 0 && memory::Load8(o5 + kN1Caught) != 0);
  // heroesPlaced keeps the heroes from being moved again on later frames while a caught byte stays
  // set. The even points are the first of the two that each slot has: phase 0 reads points 4 and
  // 6, phase 1 reads 2 and 8.
  if (caught05 && N1(self).heroesPlaced == 0) {
    const math::Vec3f a = N1Vec(N1Point(self, 2 * uint32_t(slotA)));
    const math::Vec3f b = N1Vec(N1Point(self, 2 * uint32_t(slotB)));
    if (h0 != 0) world::kResetFromPowerState(c, h0, a.x, a.y, a.z);
    if (h1 != 0) world::kResetFromPowerState(c, h1, b.x, b.y, b.z);
    if (h0 != 0) CharChangeMask(c, h0, 0x200000, 0, 0, 0);
    if (h1 != 0) CharChangeMask(c, h1, 0x200000, 0, 0, 0);
    N1(self).heroesPlaced = 1;
    N1(self).heroesHeld = 1;
    N1(self).viewWord = int16_t(memory::Load16(memory::Load32(kNpcViewObjectWord) + 100));
    if (phase == 2) {
      if (oA != 0) world::kStartTargetSequence(c, oA, h0, 0);
      if (oB != 0) world::kStartTargetSequence(c, oB, h1, 0);
    }
  }
  // True from frame 360 on, since 360 - 120 is 240. The step is repeated on later frames as long
  // as slot A's object is not busy.
  if (f - 120 > 239) {
    const double d0 = N1DistanceToView(c, h0), d1 = N1DistanceToView(c, h1);
    const uint32_t nearer = d0 < d1 ? h0 : d1 < d0 ? h1 : 0;
    const double nearest = d0 < d1 ? d0 : d1;
    // Holds the step back only when one hero is strictly nearer, is not out and is still at least
    // the threshold away from the view point. A tie, including both heroes missing, leaves nearer
    // at 0 and does not delay it.
    const bool farAway = nearer != 0 && N1Alive(c, nearer) && nearest >= N1F<0x1B49F8>();
    if (!farAway && phase != 2 && N1Alive(c, oA) && N1Alive(c, oB) && memory::Load8(oA + kN1Busy) == 0) {
      world::kSetTargetFading(c, oA, h0, 0);
      world::kSetTargetFading(c, oB, h1, 0);
      CharChangeMask(c, oA, 0, 0, 0, 0x80);
      CharChangeMask(c, oB, 0, 0, 0, 0x80);
      for (uint32_t i = 0; i < 2; ++i) {
        if (platform::kIsPlayerSlotAiDriven(c, int32_t(i)) != 0) CharSlot<void(uint32_t)>(c, PlayerSession(i), 6);
      }
    }
  }
  if (N1(self).heroesPlaced != 0 && N1Alive(c, oA) && memory::Load8(oA + kN1Seizing) != 0) {
    if (h0 != 0) CharChangeMask(c, h0, 0, 0x200000, 0, 0);
    if (h1 != 0) CharChangeMask(c, h1, 0, 0x200000, 0, 0);
  }
  // Both objects of the pair must still be standing, but a catch by either one is enough to finish
  // the sequence.
  if (N1Alive(c, oA) && N1Alive(c, oB) && (memory::Load8(oA + kN1Caught) != 0 || memory::Load8(oB + kN1Caught) != 0)) {
    // -1 means that no sound is held. The handle is kept for UpdateLinkPair, which stops the sound
    // once both slots of the pair are empty.
    if (N1(self).heldSound == -1) {
      const uint32_t item = core::FindExpectedSample(c, "characters", kN1SeizeSoundPack, kN1SeizeSoundItem);
      N1(self).heldSound = script::kPlaySound(c, item, h0, 1.0f);
      script::kHoldSound(c, N1(self).heldSound);
    }
    NpcType01& n = N1(self);
    n.heroesHeld = 0;
    N1SetHold(h0, 0);
    N1SetHold(h1, 0);
    n.state = 2;
    n.stateFrames = 0;
    n.heroesPlaced = 0;
    // Chooses the first phase not yet done: with phaseDone at 1, 0, 0 the loop stops at k = 1 and
    // sets subState 2. With all three done, subState and subStateFrames keep their values.
    for (int32_t k = 0; k < 3; ++k) {
      if (n.phaseDone[k] == 0) {
        n.subState = k + 1;
        n.subStateFrames = 0;
        break;
      }
    }
  }
}
GUEST_ROUTINE(0x10C232, NpcType01::UpdateState3, guest::Thiscall);

// Emits at both nodes on each frame, draws a sprite between them from 72 to 79, and puts the whole
// burst and its damage into frame 75. Each of the two passes there makes 200 ring particles and
// 100 sparks, 600 in all, and handles one hero.
void NpcType01::UpdateState5(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto n0 = frame.New<math::Vec3f>();
  auto n1 = frame.New<math::Vec3f>();
  components::kGetNodeWorldPosition(c, self, 0, n0.address);
  components::kGetNodeWorldPosition(c, self, 1, n1.address);
  script::kEmit(c, kN1BurstTemplate, n0.address, kNpcZeroVector, 0.0f);
  script::kEmit(c, kN1BurstTemplate, n1.address, kNpcZeroVector, 0.0f);
  const int32_t f = N1(self).stateFrames;
  if (f >= 72 && f <= 79) {
    auto p = frame.New<math::Vec3f>();
    // The factor blends from node 1 towards node 0: 0 would give node 1 and 1 would give node 0.
    // Each intermediate is rounded on its own, so regrouping the terms can change the result.
    const double k = N1F<0x1B4990>();
    const math::Vec3f a = *n0, b = *n1;
    *p = {float(fpu::Round(b.x + fpu::Round(fpu::Round(double(a.x) - b.x) * k))),
          float(fpu::Round(b.y + fpu::Round(fpu::Round(double(a.y) - b.y) * k))),
          float(fpu::Round(b.z + fpu::Round(fpu::Round(double(a.z) - b.z) * k)))};
    N1QueueSprite(c, *p, N1F<0x1B4A58>(), N1F<0x1C8178>(), 200, 6);
    if (f == 75) {
      const math::Vec3f P = *p;
      const uint32_t effect = core::kOperatorNew(c, 200);
      if (effect != 0) {
        const float a1 = N1F<0x1B58D8>(), a2 = N1F<0x1B5904>(), a3 = N1F<0x1B4A70>();
        kN1SpawnEffectAt(c, effect, P.x, P.y, P.z, a1, a2, a1, N1F<0x1B4E60>(), a1, a1, a2, 0.0f, a3, a3, 1.0f,
                         N1F<0x1B49C0>(), 0.0f, 0.0f);
      }
      for (uint32_t i = 0; i < 2; ++i) {
        auto m = frame.New<math::Matrix43>();
        const float ux = i == 0 ? N1F<0x1B3D70>() : N1F<0x1B47FC>();
        math::kSetFromDirection(c, m.address, P.x, P.y, P.z, ux, 0.0f, N1F<0x1B3D70>(), 1.0f);
        auto v = frame.New<math::Vec3f>();
        auto dir = frame.New<math::Vec3f>();
        for (int32_t k2 = 0; k2 < 200; ++k2) {
          uint32_t a = uint32_t(core::kNextRandom(c, self)) & 0xFFFF;
          // Folds the two top values back: 0xFFFE becomes 0 and 0xFFFF becomes 1, so the angles
          // run from 0 to 0xFFFD.
          if (a >= 0xFFFE) a -= 0xFFFE;
          *dir = {float(math::kCosAngle16(c, int32_t(a))), float(math::kSinAngle16(c, int32_t(a))), 0.0f};
          math::kTransformVector(c, v.address, m.address, dir.address);
          const double s = N1F<0x1B7AFC>();
          *v = {float(fpu::Round(v->x * s)), float(fpu::Round(v->y * s)), float(fpu::Round(v->z * s))};
          script::kEmit(c, kN1BurstTemplate, p.address, v.address, 0.0f);
        }
        for (int32_t k2 = 0; k2 < 100; ++k2) {
          float r[3];
          for (float& x : r) {
            const float g = camera::kRandomFloat(c);
            x = float(fpu::Round(fpu::Round(double(g) * N1F<0x1B4944>()) - N1F<0x1B3D70>()));
          }
          *dir = {r[0], r[1], r[2]};
          math::kVec3fNormalize(c, dir.address, v.address);
          const double s = N1F<0x1B4A58>();
          *v = {float(fpu::Round(v->x * s)), float(fpu::Round(v->y * s)), float(fpu::Round(v->z * s))};
          script::kEmit(c, kN1SparkTemplate, p.address, v.address, 0.0f);
        }
        const uint32_t hero = PlayerHero(i);
        // A slot without a hero still gets its bursts; there is nobody to push.
        if (DistanceToPlayerHero(c, self, int32_t(i)) < N1F<0x1B5930>() && hero != 0) {
          // The push runs from this object to the hero, not from the burst point, in line with the
          // distance test above, which is also measured from self.
          const math::Vec3f hp = N1Vec(N1Position(c, hero)), own = N1Vec(N1Position(c, self));
          *dir = {float(fpu::Round(double(hp.x) - own.x)), float(fpu::Round(double(hp.y) - own.y)),
                  float(fpu::Round(double(hp.z) - own.z))};
          math::kVec3fNormalize(c, dir.address, v.address);
          const double s = N1F<0x1B5904>();
          *v = {float(fpu::Round(v->x * s)), float(fpu::Round(v->y * s)), float(fpu::Round(v->z * s))};
          mainloop::kApplyDamage(c, hero, self, N1F<0x1B58D8>(), N1F<0x1B4A70>(), 0x10000000, 0, 0, 0, v.address);
        }
      }
    }
  }
  if (N1(self).stateFrames >= 140) N1(self).state = 4;
}
GUEST_ROUTINE(0x10B71C, NpcType01::UpdateState5, guest::Thiscall);

void NpcType01::UpdateState6(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  // Remainders 0 to 7 pass, eight values in a hundred. The two sections are drawn independently
  // and can turn out to be the same one.
  if (uint32_t(core::kNextRandom(c, self)) % 100 <= 7) {
    const uint32_t model = CharMember(c, CharMember(c, self, kCharSlotRender), 1);
    const int32_t n = core::kModelSectionEnd(c, model);
    // A model without sections has nothing to arc between.
    if (n > 0) {
      const int32_t sa = int32_t(uint32_t(core::kNextRandom(c, self)) % uint32_t(n));
      const int32_t sb = int32_t(uint32_t(core::kNextRandom(c, self)) % uint32_t(n));
      const uint32_t part = CharMember(c, CharMember(c, self, kCharSlotParts), kPartsModel);
      const math::Vec3f own = N1Vec(N1Position(c, self));
      const int32_t heading = int32_t(CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading));
      auto pa = frame.New<math::Vec3f>();
      auto pb = frame.New<math::Vec3f>();
      const float scale = float(CharSlot<double(uint32_t)>(c, self, kN1SlotScale));
      core::kModelSectionPointPlaced(c, model, part, own.x, own.y, own.z, heading, sa, pa.address, 0, 0, scale);
      core::kModelSectionPointPlaced(c, model, part, own.x, own.y, own.z, heading, sb, pb.address, 0, 0, scale);
      components::kAddSegment(c, components::kGetSegmentEffectManager(c), pa.address, pb.address, 4, 300, N1F<0x1B4FF8>(), N1F<0x1B4990>(),
                    255, 100, 120, 0);
    }
  }
  const int32_t f = N1(self).stateFrames;
  if (f >= 65 && f <= 139) {
    auto a = frame.New<math::Vec3f>();
    {
      const uint32_t model = CharMember(c, CharMember(c, self, kCharSlotRender), 1);
      const uint32_t part = CharMember(c, CharMember(c, self, kCharSlotParts), kPartsModel);
      const math::Vec3f own = N1Vec(N1Position(c, self));
      const int32_t heading = int32_t(CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading));
      const float scale = float(CharSlot<double(uint32_t)>(c, self, kN1SlotScale));
      core::kModelNodePointPlaced(c, model, own.x, own.y, own.z, heading, part, 1, a.address, 0, scale);
    }
    auto d = frame.New<math::Vec3f>();
    camera::kDirectionFromAngle16(c, self, d.address);
    const double reach = N1F<0x1B58D8>();
    const math::Vec3f A = *a;
    // The end takes only x and y from the direction; its height is fixed at 0, and the query box
    // further down is centred on it.
    const math::Vec3f E = {float(fpu::Round(A.x + fpu::Round(d->x * reach))),
                           float(fpu::Round(A.y + fpu::Round(d->y * reach))), 0.0f};
    if (f == 65) {
      auto from = frame.New<math::Vec3f>();
      auto v = frame.New<math::Vec3f>();
      *from = {E.x, E.y, N1F<0x1B49F4>()};
      for (int32_t k = 0; k < kN1RayParticles; ++k) {
        N1FlatVelocity(c, v.address, k * kN1RayAngleStep, N1F<0x1B4A58>());
        script::kEmit(c, kN1RayTemplate, from.address, v.address, 0.0f);
      }
    }
    const double step = N1F<0x1B49C0>();
    // Sprites sit at equal fractions of the ray, so their number depends on the step and not on
    // the length.
    for (double t = 0.0; t < N1F<0x1B3D70>(); t = fpu::Round(t + step)) {
      const math::Vec3f s = {float(fpu::Round(A.x + fpu::Round(fpu::Round(double(E.x) - A.x) * t))),
                             float(fpu::Round(A.y + fpu::Round(fpu::Round(double(E.y) - A.y) * t))),
                             float(fpu::Round(A.z + fpu::Round(fpu::Round(double(E.z) - A.z) * t)))};
      N1QueueSprite(c, s, N1F<0x1B4FD4>(), N1F<0x1C0450>(), 128, 2);
      // A step that does not advance would never end the ray.
      if (!(step > 0.0)) break;
    }
    auto r1 = frame.New<math::Vec3f>();
    auto r2 = frame.New<math::Vec3f>();
    core::kRandomPointInUnitSphere(c, self, r1.address);
    core::kRandomPointInUnitSphere(c, self, r2.address);
    auto s1 = frame.New<math::Vec3f>();
    auto s2 = frame.New<math::Vec3f>();
    const double k1 = N1F<0x1B4DF0>(), k2 = N1F<0x1B4A58>();
    *s1 = {float(fpu::Round(A.x + fpu::Round(r1->x * k1))), float(fpu::Round(A.y + fpu::Round(r1->y * k1))), A.z};
    *s2 = {float(fpu::Round(E.x + fpu::Round(r2->x * k2))), float(fpu::Round(E.y + fpu::Round(r2->y * k2))), 0.0f};
    components::kAddSegment(c, components::kGetSegmentEffectManager(c), s1.address, s2.address, 4, 300, N1F<0x1B4A6C>(), N1F<0x1B4990>(),
                  255, 100, 120, 0);
    components::kEmitRandomEffectPair(c, s2.address, N1F<0x1B4B34>());
    if (uint32_t(core::kNextRandom(c, self)) % 100 <= 9) {
      const uint32_t mask = frame.Alloc(8);
      memory::Store32(mask, 0x40820200);
      memory::Store32(mask + 4, 0);
      const uint32_t found = frame.Alloc(4 * 12);
      // Push and pop have to stay paired around the query, or the mask would remain in force for
      // later ones. The buffer has room for 12 entries of 4 bytes, and the loop stops at 12 even
      // if count is larger.
      core::kPushQueryExcludeMask(c, mask);
      const uint32_t count =
          core::kQueryObjectsInBox(c, float(fpu::Round(E.x - k2)), float(fpu::Round(E.y - k2)), float(fpu::Round(E.z - k2)),
                               float(fpu::Round(E.x + k2)), float(fpu::Round(E.y + k2)), float(fpu::Round(E.z + k2)),
                               found, 12);
      core::kPopQueryExcludeMask(c);
      for (uint32_t i = 0; i < count && i < 12; ++i) {
        const uint32_t o = memory::Load32(found + 4 * i);
        // The shift brings the upper word down, so 0x8 tests bit 35 of the 64-bit state mask;
        // nothing is attached to objects without it.
        if ((core::kGetStateMask(c, o) >> 32) & 0x8) kN1AttachSegmentDamage(c, o, N1F<0x1B4DF0>(), 60, 0.0f, 255, 100, 120);
      }
    }
  }
  if (N1(self).stateFrames >= 160) N1(self).state = 4;
}
GUEST_ROUTINE(0x10D206, NpcType01::UpdateState6, guest::Thiscall);

void NpcType01::UpdateState7(X86Context& c, uint32_t self) {
  if (N1(self).heroNear == 0) {
    // heroNear latches the first approach and restarts stateFrames, so 60, 180 and 210 count from
    // that moment and not from the entry into the state. The negated comparison also keeps waiting
    // if the distance is not a number.
    if (!(DistanceToPlayerHero(c, self, 3) <= N1F<0x1B49E8>())) return;
    N1(self).heroNear = 1;
    N1(self).stateFrames = 0;
  }
  const int32_t f = N1(self).stateFrames;
  if (f == 60) CharacterStartNamedScript(c, self, kN1ScriptEngageAgain);
  if (f == 180) {
    CharacterStartNamedScript(c, self, kN1ScriptMoveOn);
    N1SendToPoint(c, self, 0, N1Point(self, 1));
    N1SendToPoint(c, self, 5, N1Point(self, 11));
  }
  if (f == 210) {
    N1SendToPoint(c, self, 1, N1Point(self, 0));
    N1SendToPoint(c, self, 4, N1Point(self, 10));
  }
  // Tested on each frame once a hero has come near, whatever the count, so the move can begin
  // before the orders at 180 and 210 are given. UpdateState8 gives the same four orders at 60 and
  // 90.
  if (N1Vec(N1Position(c, self)).y < N1F<0x1B49E8>()) {
    guest::StackFrame frame(c);
    auto to = frame.New<math::Vec3f>();
    *to = {0.0f, N1F<0x1B4798>(), 0.0f};
    EnterState8(c, self, to.address);
  }
}
GUEST_ROUTINE(0x10D88E, NpcType01::UpdateState7, guest::Thiscall);

void NpcType01::UpdateState8(X86Context& c, uint32_t self) {
  const double dist = core::kDistance2D(c, N1Position(c, self), N1Field(self, &N1(self).destination));
  // One of three signs is enough: closeness, the status bit, or a y beyond the destination's,
  // which covers overshooting towards greater y. The result is worked out afresh on each frame, so
  // the script and the target are set again while it holds.
  const bool arrived = dist < N1F<0x1B7AFC>() || CharacterTargetStatusBit100(c, self) ||
                       N1Vec(N1Position(c, self)).y > N1(self).destination.y;
  if (arrived) {
    CharacterStartNamedScript(c, self, kN1ScriptArrived);
    CharacterSetTargetPlayer(c, self, 3);
    // State 9 comes at frame 181 at the earliest, after the orders at 60 and 90. f is read after
    // this reset, so on the frame of the change it is 0 and neither order matches.
    if (N1(self).stateFrames > 180) {
      N1(self).state = 9;
      N1(self).stateFrames = 0;
    }
  }
  const int32_t f = N1(self).stateFrames;
  if (f == 60) {
    N1SendToPoint(c, self, 0, N1Point(self, 1));
    N1SendToPoint(c, self, 5, N1Point(self, 11));
  }
  if (f == 90) {
    N1SendToPoint(c, self, 1, N1Point(self, 0));
    N1SendToPoint(c, self, 4, N1Point(self, 10));
  }
}
GUEST_ROUTINE(0x10D9C1, NpcType01::UpdateState8, guest::Thiscall);

}  // namespace characters
