// NpcType09's ranged attacks: the beam held along model node 16 while its window is open, and
// the burst that launches an effect object from the node every sixth tick.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type09.h"
#include "title/characters/npc_type09_attacks.h"
#include "title/characters/npc_type09_calls.h"
#include "title/characters/npc_type09_values.h"
#include "title/components/value_records.h"
#include "title/effects/effect_objects.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/scene/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

using guest::Thiscall;

// Runs two attacks that share one pattern: Enter plays an animation and puts a marker on it, and
// the marker's firing opens a window in which the attack does its work. The opening adds a second
// marker, whose firing closes the window again. Outside the window Update keeps searching for a
// target and turning the owner towards it; inside, the aim is left to the animated node. The
// beam's Update stores a start point and a vector that the particle routine and Draw then read, so
// Draw shows what the latest Update computed. Each Update returns 1 until the end tick is reached.
constexpr int32_t kN9BeamNode = 16;
constexpr uint32_t kN9BeamKind = 0x10000080;
constexpr uint32_t kN9HeroBit = 0x100000;
constexpr uint32_t kN9HeroAltModeByte = 978;
constexpr int32_t kN9CloudParticles = 40;
constexpr int32_t kN9BeamLines = 30;
constexpr int32_t kN9BurstEveryTicks = 6;
constexpr int32_t kN9BurstEffectKind = 58;
constexpr uint32_t kN9SessionNotify = 8;
constexpr uint32_t kN9SessionPush = 12;

NpcType09BeamAttack& Beam(uint32_t self) { return memory::Ref<NpcType09BeamAttack>(self); }
NpcType09BurstAttack& Burst(uint32_t self) { return memory::Ref<NpcType09BurstAttack>(self); }

// Rounds first and narrows to float after. The sums below round at each step, so merging or
// reordering their terms can change the last bits of a result.
float N9R(X86Context& c, double v) { return float(fpu::Round(c, v)); }

void N9PlayPackSound(X86Context& c, uint32_t owner, uint32_t name) {
  script::kPlaySound(c, core::FindExpectedSample(c, "characters", kN9PackName, name), owner, 1.0f);
}

// The caller has to keep the returned sound, since it is the only way to stop the held loop later;
// one-shot sounds above drop theirs.
int32_t N9StartLoop(X86Context& c, uint32_t owner, uint32_t name) {
  const int32_t sound = script::kPlaySound(c, core::FindExpectedSample(c, "characters", kN9PackName, name), owner, 1.0f);
  script::kHoldSound(c, sound);
  return sound;
}

// The world matrix of node 16 (rows: three axes, then the translation).
void N9NodeMatrix(X86Context& c, uint32_t owner, float* out) {
  guest::StackFrame frame(c);
  const uint32_t m = frame.Alloc(48);
  core::kGetWorldMatrix(c, m, owner, kN9BeamNode);
  for (uint32_t i = 0; i < 12; ++i) out[i] = memory::LoadF32(m + 4 * i);
}

math::Vec3f N9RandomDirection(X86Context& c) {
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  world::kRandomDirection(c, v.address);
  return *v;
}

// Only the sign's side of zero matters, not its size: above zero the cloud drifts along the
// direction, otherwise against it. For direction (0, 0, 1) and a random (1, 0, 0) the sum is (1,
// 0, 1) and the difference (1, 0, -1). Neither is normalized, so particles that lean with the
// drift also move faster.
void N9EmitCloud(X86Context& c, uint32_t position, const math::Vec3f& direction, float sign) {
  guest::StackFrame frame(c);
  auto velocity = frame.New<math::Vec3f>();
  for (int32_t i = 0; i < kN9CloudParticles; ++i) {
    const math::Vec3f r = N9RandomDirection(c);
    const float speed = N9R(c, fpu::Round(c, double(camera::kRandomFloat(c)) * double(kN9CloudSpeedRange())) +
                                   double(kN9CloudMinSpeed()));
    math::Vec3f v;
    if (sign > 0.0f) {
      v = {N9R(c, double(direction.x) + double(r.x)), N9R(c, double(direction.y) + double(r.y)),
           N9R(c, double(direction.z) + double(r.z))};
    } else {
      v = {N9R(c, double(r.x) - double(direction.x)), N9R(c, double(r.y) - double(direction.y)),
           N9R(c, double(r.z) - double(direction.z))};
    }
    *velocity = {N9R(c, double(v.x) * double(speed)), N9R(c, double(v.y) * double(speed)),
                 N9R(c, double(v.z) * double(speed))};
    script::kEmit(c, kN9BeamCloudEmitter, position, velocity.address, 0.0f);
  }
}

}  // namespace

// Beam.

void NpcType09BeamAttack::Enter(X86Context& c, uint32_t self, uint32_t owner) {
  // -1 stands for no loop playing; each place that stops the loop puts it back.
  Beam(self).beamSound = -1;
  Beam(self).altAnimation = 0;
  uint32_t name = kN9BeamAnimation;
  // The search has to run before the animation is picked, because the target found here decides
  // between the two animations and their marker times.
  N9AttackAcquire(c, self, owner, 'A');
  const uint32_t target = N9AttackTarget(c, self);
  // The hero bit is tested before the byte is read, since that offset has its meaning only in a
  // hero object.
  if (target != 0 && (uint32_t(core::kGetStateMask(c, target)) & kN9HeroBit) != 0 &&
      memory::Load8(target + kN9HeroAltModeByte) != 0) {
    name = kN9BeamAltAnimation;
    Beam(self).altAnimation = 1;
  }
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kN9PackName, name);
  Beam(self).animation = item;
  N9AttackPlay(c, self, owner, item, kN9BeamBlendIn(), kN9BeamBlendOut());
  const float open = Beam(self).altAnimation != 0 ? kN9BeamAltOpenTime() : kN9BeamOpenTime();
  const uint32_t marker = animation::kAnimationClipAddMarker(c, item, open, 3);
  Beam(self).marker = marker;
  // Tells Update what the next marker means: 0 makes it the opening one, anything else the closing
  // one.
  Beam(self).beamOn = 0;
  N9(owner).noTurn = 1;
}
GUEST_ROUTINE(kNpcType09BeamEnterAt, NpcType09BeamAttack::Enter, Thiscall);

// Covers an attack that ends with its window still open; after a normal close the stored sound is
// already -1.
void NpcType09BeamAttack::Exit(X86Context& c, uint32_t self, uint32_t) {
  script::kStopSound(c, Beam(self).beamSound);
  Beam(self).beamSound = -1;
}
GUEST_ROUTINE(kNpcType09BeamExitAt, NpcType09BeamAttack::Exit, Thiscall);

uint8_t NpcType09BeamAttack::Update(X86Context& c, uint32_t self, uint32_t owner) {
  // N9MarkerFired clears the marker when it reports it, so one firing toggles the beam once. The
  // stored marker is zeroed next and stays zero after the closing, which ends the checks for this
  // attack.
  if (Beam(self).marker != 0 && N9MarkerFired(c, owner, Beam(self).animation, Beam(self).marker)) {
    Beam(self).marker = 0;
    if (Beam(self).beamOn != 0) {
      Beam(self).beamOn = 0;
      script::kStopSound(c, Beam(self).beamSound);
      Beam(self).beamSound = -1;
      N9PlayPackSound(c, owner, kN9BeamEndSound);
    } else {
      Beam(self).beamOn = 1;
      N9PlayPackSound(c, owner, kN9StartSound);
      Beam(self).beamSound = N9StartLoop(c, owner, kN9BeamLoopSound);
      const float close = Beam(self).altAnimation != 0 ? kN9BeamAltCloseTime() : kN9BeamCloseTime();
      // The closing marker is added only once the opening one has fired, so a single field can
      // hold whichever is due.
      const uint32_t marker = animation::kAnimationClipAddMarker(c, Beam(self).animation, close, 3);
      Beam(self).marker = marker;
      for (int32_t i = 0; i < state::PlayerSlotCount.Get(); ++i) {
        // Slots that aren't AI driven are passed over; the burst below makes no such distinction.
        if (platform::kIsPlayerSlotAiDriven(c, i) == 0) continue;
        CharSlot<void(uint32_t, uint32_t)>(c, PlayerSession(uint32_t(i)), kN9SessionNotify, 1u);
      }
    }
  }
  // Tested after the marker handling, so the beam already casts in the Update that opens it and no
  // longer casts in the one that closes it.
  if (Beam(self).beamOn == 1) {
    float m[12];
    N9NodeMatrix(c, owner, m);
    const float length = kN9BeamLength();
    Beam(self).beamStart = {m[9], m[10], m[11]};
    Beam(self).beamVector = {N9R(c, double(m[3]) * double(length)), N9R(c, double(m[4]) * double(length)),
                             N9R(c, double(m[5]) * double(length))};
    guest::StackFrame frame(c);
    const uint32_t hitSlot = frame.Alloc(4);
    // Cleared before the cast, because the slot is read afterwards and 0 means that no object was
    // reported.
    memory::Store32(hitSlot, 0);
    // The cast starts at the owner's position, while the drawn beam starts at the node. The
    // fraction is therefore measured along the owner's ray.
    const math::Vec3f p = N10Position(c, owner);
    const math::Vec3f v = Beam(self).beamVector;
    const float fraction = float(scene::kCastSegmentAgainstWorld(c, memory::Load32(kN9LevelWord), p.x, p.y, p.z, v.x, v.y,
                                                           v.z, 1.0f, owner, hitSlot, 3, 0, 1, 0, 1));
    const uint32_t hit = memory::Load32(hitSlot);
    if (hit != 0) {
      const uint32_t high = uint32_t(core::kGetStateMask(c, hit) >> 32);
      // An object with bits from both groups takes the damage branch only. The second group gets a
      // hit of the same kind with zero damage. Both repeat on each Update while the beam stays on
      // an object.
      if ((high & 0xA) != 0) {
        mainloop::kApplyDamage(c, hit, owner, kN9BeamDamage(), kN9BeamDamage(), kN9BeamKind, 0, 0, 0, 0);
      } else if ((high & 0x10) != 0) {
        mainloop::kApplyDamage(c, hit, owner, 0.0f, 0.0f, kN9BeamKind, 0, 0, 0, 0);
      }
    }
    const float threshold = kN9HitFractionThreshold();
    // Scaling keeps the direction, and a fraction under the threshold is not applied, so the
    // vector isn't shrunk to almost nothing before it is normalized.
    if (fraction >= threshold) {
      const math::Vec3f w = Beam(self).beamVector;
      Beam(self).beamVector = {N9R(c, double(w.x) * double(fraction)), N9R(c, double(w.y) * double(fraction)),
                               N9R(c, double(w.z) * double(fraction))};
    }
    // The visible length: walk back from the full length until the end point is in view.
    auto direction = frame.New<math::Vec3f>();
    *direction = Beam(self).beamVector;
    // From here on only the direction is used: both outcomes of the view test write the vector
    // anew, so the drawn length comes from that test and the cast's fraction goes on to the
    // particles.
    math::kVec3fNormalize(c, direction.address, direction.address);
    const math::Vec3f d = *direction;
    const math::Vec3f s = {N9R(c, double(d.x) * double(length)), N9R(c, double(d.y) * double(length)),
                           N9R(c, double(d.z) * double(length))};
    auto point = frame.New<math::Vec3f>();
    const math::Vec3f start = Beam(self).beamStart;
    float f = 1.0f;
    bool inside = false;
    // With a step of 0.25 and a beam that leaves the view beyond 0.6 of its length, f goes 1,
    // 0.75, 0.5 and stops there. The step must be positive, or a beam out of view would never
    // reach the threshold that ends the loop.
    for (;;) {
      *point = {N9R(c, double(start.x) + double(N9R(c, double(s.x) * double(f)))),
                N9R(c, double(start.y) + double(N9R(c, double(s.y) * double(f)))),
                N9R(c, double(start.z) + double(N9R(c, double(s.z) * double(f))))};
      if (components::kIsOutsideViewPlanes(c, point.address, kN9RoundingHalf()) == 0) {
        inside = true;
        break;
      }
      f = N9R(c, double(f) - double(kN9ViewClipStep()));
      if (f <= threshold) break;
    }
    if (inside) {
      // The extension is added to the fraction before scaling, so the end point isn't the tested
      // point itself: 0.5 with an extension of 0.1 draws 0.6 of the full length.
      const double k = fpu::Round(c, double(f) + double(kN9BeamExtension()));
      Beam(self).beamVector = {N9R(c, double(s.x) * k), N9R(c, double(s.y) * k), N9R(c, double(s.z) * k)};
    } else {
      // With no tested point in view the beam keeps length 1, which still gives Draw a direction
      // to normalize.
      Beam(self).beamVector = d;
    }
    EmitBeamParticles(c, self, d.x, d.y, d.z, fraction);
  } else {
    // Runs both before the opening and after the closing. The aim's result is ignored: without a
    // target the owner just doesn't turn.
    N9AttackAcquire(c, self, owner, 'A');
    N9AttackAim(c, self, owner, kN9TurnRate(), nullptr);
  }
  return state::GameTick.Get() < Beam(self).base.endTick ? 1 : 0;
}
GUEST_ROUTINE(kNpcType09BeamUpdateAt, NpcType09BeamAttack::Update, Thiscall);

// Emits a cloud at the start, a trail along the beam and a cloud at the end that drifts back. The
// first two lie inside a particle group placed at the beam's start, so trail positions are
// distances from there and don't add the start point.
void NpcType09BeamAttack::EmitBeamParticles(X86Context& c, uint32_t self, float dx, float dy, float dz,
                                            float fraction) {
  const uint32_t particles = self + offsetof(NpcType09BeamAttack, particles);
  guest::StackFrame frame(c);
  auto start = frame.New<math::Vec3f>();
  auto up = frame.New<math::Vec3f>();
  *start = Beam(self).beamStart;
  *up = {0.0f, 1.0f, 0.0f};
  components::kSetTransformFromDirection(c, particles, start.address, up.address);
  components::kParticleGroupRefBegin(c, particles);
  const math::Vec3f d = {dx, dy, dz};
  N9EmitCloud(c, kN9CommonParticleVector, d, 1.0f);

  // The trail covers only the part of the length the cast reports, and a fraction of 0 emits no
  // trail at all.
  const double total = fpu::Round(c, double(fraction) * double(kN9BeamLength()));
  auto position = frame.New<math::Vec3f>();
  auto velocity = frame.New<math::Vec3f>();
  const float speed = kN9BodySpeed();
  // The spacing is the same constant as the clouds' minimum speed, so changing it alters both.
  // With a total of 10 and a spacing of 4, particles sit at 0, 4 and 8.
  for (float walked = 0.0f; double(walked) < total; walked = N9R(c, double(walked) + double(kN9CloudMinSpeed()))) {
    *position = {N9R(c, double(d.x) * double(walked)), N9R(c, double(d.y) * double(walked)),
                 N9R(c, double(d.z) * double(walked))};
    const math::Vec3f r = N9RandomDirection(c);
    *velocity = {N9R(c, fpu::Round(c, double(d.x) * double(speed)) + fpu::Round(c, double(r.x) * double(speed))),
                 N9R(c, fpu::Round(c, double(d.y) * double(speed)) + fpu::Round(c, double(r.y) * double(speed))),
                 N9R(c, fpu::Round(c, double(d.z) * double(speed)) + fpu::Round(c, double(r.z) * double(speed)))};
    script::kEmit(c, kN9BeamBodyEmitter, position.address, velocity.address, 0.0f);
  }
  // The group has to end before the last cloud, whose position is the start plus the vector and so
  // already contains the start point.
  components::kEndParticleGroup(c, memory::Ref<components::ParticleGroupRef>(particles).group);

  auto end = frame.New<math::Vec3f>();
  const math::Vec3f a = Beam(self).beamStart;
  const math::Vec3f b = Beam(self).beamVector;
  *end = {N9R(c, double(a.x) + double(b.x)), N9R(c, double(a.y) + double(b.y)), N9R(c, double(a.z) + double(b.z))};
  N9EmitCloud(c, end.address, d, -1.0f);
}
GUEST_ROUTINE(kNpcType09BeamEmitParticlesAt, NpcType09BeamAttack::EmitBeamParticles, Thiscall);

// Draws a bundle of parallel lines around the stored beam, with new random offsets on each call,
// so the bundle flickers even when the beam stands still.
void NpcType09BeamAttack::Draw(X86Context& c, uint32_t self, uint32_t) {
  if (Beam(self).beamOn != 1) return;
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  auto side = frame.New<math::Vec3f>();
  *v = Beam(self).beamVector;
  math::kVec3fNormalize(c, v.address, v.address);
  mainloop::kSideVector(c, side.address, v.address);
  const math::Vec3f sd = *side;
  const float scale = kN9RandomScale();
  for (int32_t i = 0; i < kN9BeamLines; ++i) {
    // Maps the random value to an offset around zero: with a scale of 2, a draw of 0.75 gives 0.5
    // and a draw of 0.25 gives -0.5.
    const float a = N9R(c, fpu::Round(c, double(scale) * double(camera::kRandomFloat(c))) - 1.0);
    const float b = N9R(c, fpu::Round(c, double(scale) * double(camera::kRandomFloat(c))) - 1.0);
    // The first offset spreads along the side vector, the second is added to z alone, whatever way
    // the beam points.
    const math::Vec3f o = {N9R(c, double(sd.x) * double(a)), N9R(c, double(sd.y) * double(a)),
                           N9R(c, double(N9R(c, double(sd.z) * double(a))) + double(b))};
    const math::Vec3f s = Beam(self).beamStart;
    const math::Vec3f w = Beam(self).beamVector;
    // The same offset goes on both ends, which keeps each line parallel to the beam.
    effects::kQueueLine(c, N9R(c, double(s.x) + double(o.x)), N9R(c, double(s.y) + double(o.y)),
                 N9R(c, double(s.z) + double(o.z)), N9R(c, double(N9R(c, double(s.x) + double(w.x))) + double(o.x)),
                 N9R(c, double(N9R(c, double(s.y) + double(w.y))) + double(o.y)),
                 N9R(c, double(N9R(c, double(s.z) + double(w.z))) + double(o.z)), 255, 255, 0, 50, 255, 255, 0, 50,
                 0);
  }
}
GUEST_ROUTINE(kNpcType09BeamDrawAt, NpcType09BeamAttack::Draw, Thiscall);

// Burst.

void NpcType09BurstAttack::Enter(X86Context& c, uint32_t self, uint32_t owner) {
  // Starts without a target; the first Update searches for one, as the window is still closed
  // then.
  math::kObjectHandleSet(c, self + offsetof(NpcType09Attack, target), 0);
  Burst(self).base.endTick = 0;
  Burst(self).bursting = 0;
  Burst(self).burstSound = -1;
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kN9PackName, kN9BurstAnimation);
  Burst(self).animation = item;
  // Sets the end tick, so it must follow the reset to 0 above, or the first Update would report
  // the attack as over.
  N9AttackPlay(c, self, owner, item, kN9BurstBlend(), kN9BurstBlend());
  const uint32_t marker = animation::kAnimationClipAddMarker(c, item, kN9BurstOpenTime(), 3);
  Burst(self).marker = marker;
  N9(owner).noTurn = 1;
}
GUEST_ROUTINE(kNpcType09BurstEnterAt, NpcType09BurstAttack::Enter, Thiscall);

uint8_t NpcType09BurstAttack::Update(X86Context& c, uint32_t self, uint32_t owner) {
  // Works as in the beam, except that the flag must be exactly 1 for the firing to count as the
  // closing one.
  if (Burst(self).marker != 0 && N9MarkerFired(c, owner, Burst(self).animation, Burst(self).marker)) {
    if (Burst(self).bursting == 1) {
      Burst(self).marker = 0;
      Burst(self).bursting = 0;
      script::kStopSound(c, Burst(self).burstSound);
      Burst(self).burstSound = -1;
      N9PlayPackSound(c, owner, kN9BurstEndSound);
    } else {
      const uint32_t marker = animation::kAnimationClipAddMarker(c, Burst(self).animation, kN9BurstCloseTime(), 3);
      Burst(self).marker = marker;
      Burst(self).bursting = 1;
      N9PlayPackSound(c, owner, kN9StartSound);
      Burst(self).burstSound = N9StartLoop(c, owner, kN9BurstLoopSound);
      for (int32_t i = 0; i < state::PlayerSlotCount.Get(); ++i) {
        const uint32_t session = PlayerSession(uint32_t(i));
        if (session == 0) continue;
        // Each existing session gets its own draw and then either the notification or a sideways
        // push, never both. This constant is also the burst's turn rate below and an argument of
        // the beam's view test, so changing it affects all three.
        if (double(kN9RoundingHalf()) > double(camera::kRandomFloat(c))) {
          CharSlot<void(uint32_t, uint32_t)>(c, session, kN9SessionNotify, 1u);
        } else {
          guest::StackFrame frame(c);
          auto side = frame.New<math::Vec3f>();
          components::kSideDirectionFromAngle16(c, owner, side.address);
          CharSlot<void(uint32_t, uint32_t, float)>(c, session, kN9SessionPush, side.address, kN9BurstPushStrength());
        }
      }
    }
  }
  if (Burst(self).bursting == 1) {
    float m[12];
    N9NodeMatrix(c, owner, m);
    // The rhythm follows the global tick, not the opening. A window opened at tick 100 launches
    // first at 102, then at 108 and 114.
    if (state::GameTick.Get() % kN9BurstEveryTicks == 0) {
      const uint32_t storage = core::kOperatorNew(c, uint32_t(sizeof(effects::EffectObject)));
      // A failed allocation skips this launch only; the next sixth tick tries again. No pointer to
      // the effect is kept here once it is built.
      if (storage != 0) {
        const uint32_t effect = components::kEffectObjectConstructAt(c, storage, owner, m[9], m[10], m[11], m[3], m[4], m[5],
                                                   kN9BurstEffectKind, kN9BurstEffectName);
        world::kEffectSetLinkedWord(c, effect, uint32_t(kN9BurstLinkedWord()));
      }
    }
  } else {
    N9AttackAcquire(c, self, owner, 'B');
    N9AttackAim(c, self, owner, kN9RoundingHalf(), nullptr);
  }
  return state::GameTick.Get() < Burst(self).base.endTick ? 1 : 0;
}
GUEST_ROUTINE(kNpcType09BurstUpdateAt, NpcType09BurstAttack::Update, Thiscall);

}  // namespace characters
