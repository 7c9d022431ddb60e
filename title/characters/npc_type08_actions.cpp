// NpcType08's action states: the attack, the ground slam, the heal and the special attack with
// its three expanding rings.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type01.h"
#include "title/characters/npc_type08.h"
#include "title/characters/npc_type08_calls.h"
#include "title/components/attach.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/characters/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

constexpr uint32_t kNpc08NoVelocity = kNpcZeroVector;
// Angles are 16-bit, 65536 to a full turn. Stepping by 1000 from 0 to 65000 gives 66 points, with
// a short last gap of 536 before the circle closes.
constexpr int32_t kNpc08RingStep = 1000;
constexpr int32_t kNpc08RingLastAngle = 65000;
constexpr int32_t kNpc08RingExtras = 10;
constexpr uint32_t kNpc08RingHitKind = 0x10000000;
constexpr uint32_t kNpc08CueUpdateSlot = 1;

math::Vec3f Npc08Position(X86Context& c, uint32_t self) {
  return memory::Ref<math::Vec3f>(CharMember(c, self, kCharSlotPosition));
}
int32_t Npc08Heading(X86Context& c, uint32_t self) {
  return int32_t(CharSlot<uint16_t(uint32_t)>(c, self, kCharSlotHeading));
}

// The frames at which each ring starts, its sound and rumble.
struct Npc08Ring {
  int32_t start;
  uint32_t def;
  float (*limit)();
  float (*rumble)();
};
float Npc08LimitA() { return kNpc08RingLimitA(); }
float Npc08LimitB() { return kNpc08RingLimitB(); }
float Npc08LimitC() { return kNpc08RingLimitC(); }
float Npc08RumbleA() { return kNpc08RingRumbleA(); }
float Npc08RumbleB() { return kNpc08RingRumbleB(); }
float Npc08RumbleC() { return kNpc08RingRumbleC(); }
constexpr Npc08Ring kNpc08Rings[3] = {{44, kNpc08RingDefA, &Npc08LimitA, &Npc08RumbleA},
                                      {120, kNpc08RingDefB, &Npc08LimitB, &Npc08RumbleB},
                                      {217, kNpc08RingDefC, &Npc08LimitC, &Npc08RumbleC}};

}  // namespace

// Events hang on exact frame counts, so a count this routine never sees loses its event. Frames 56
// to 65 each emit dust and sparks at 66 points, 1320 particles in all, and frame 100 leaves the
// state.
void NpcType08::UpdateSlam(X86Context& c, uint32_t self) {
  const int32_t f = N8(self).stateFrames;
  if (f == 56) kN8RumbleAllPlayers(c, kNpc08SlamRumble(), 0);
  if (f >= 56 && f <= 65) {
    guest::StackFrame frame(c);
    auto point = frame.New<math::Vec3f>();
    auto velocity = frame.New<math::Vec3f>();
    for (int32_t a = 0; a <= kNpc08RingLastAngle; a += kNpc08RingStep) {
      const math::Vec3f p = Npc08Position(c, self);
      // The offset from the character to the circle point doubles as the horizontal velocity, so a
      // larger radius also throws the dust outward faster. The vertical part is the lift value
      // minus the character's height.
      const float r = kNpc08SlamRingRadius();
      // Each product and sum goes through fpu::Round separately. Folding these steps together
      // changes how often the value is rounded and can shift the result.
      const float px = float(fpu::Round(c, double(p.x) + fpu::Round(c, math::kCosAngle16(c, a) * r)));
      const float py = float(fpu::Round(c, double(p.y) + fpu::Round(c, math::kSinAngle16(c, a) * r)));
      *velocity = {float(fpu::Round(c, double(px) - p.x)), float(fpu::Round(c, double(py) - p.y)),
                   float(fpu::Round(c, double(kNpc08SlamLift()) - p.z))};
      const int32_t h = Npc08Heading(c, self);
      *point = {float(fpu::Round(c, double(px) + math::kCosAngle16(c, h))),
                float(fpu::Round(c, double(py) + math::kSinAngle16(c, h))), p.z};
      script::kEmit(c, kNpc08SlamDustDef, point.address, velocity.address, 0.0f);
      script::kEmit(c, kNpc08SlamSparkDef, point.address, velocity.address, 0.0f);
    }
  }
  if (f == 100) EnterChoose(c, self);
}
GUEST_ROUTINE(kNpc08UpdateSlamAt, NpcType08::UpdateSlam, guest::Thiscall);

// Frame 50 switches healing on, and the same call already makes the first step because 50 is even.
// With one call per frame, the even frames 50 to 228 give at most 90 steps; frames 231 to 259 do
// nothing until the choice at 260.
void NpcType08::UpdateHeal(X86Context& c, uint32_t self) {
  const int32_t f = N8(self).stateFrames;
  if (f == 50) {
    kCharacterStartNamedScript(c, self, kNpc08GlowScript);
    N8(self).healActive = 1;
    components::kAttachNamedSoundComponent(c, self, kNpc08EffectSoundBank, kNpc08HealSound, 0);
  }
  // Frame 230 ends the heal before its step: the last step is on frame 228.
  if (f == 230) {
    N8(self).healActive = 0;
    kCharacterPickNearestPlayer(c, self);
    kCharacterStartNamedScript(c, self, kNpc08HealEndScript);
    if (uint32_t found = components::FindComponent(c, self, kNpc08ScriptComponentType))
      components::DeleteComponent(c, found);
  }
  if (N8(self).healActive) {
    if (N8CurrentHealth(c, self) < N8MaxHealth(c, self) && (N8(self).stateFrames & 1) == 0)
      N8SetHealth(c, self, float(fpu::Round(c, N8CurrentHealth(c, self) + kNpc08HealStep())));
    // A step can overshoot: with a maximum of 100, health 98 and a step of 5 gives 103, cut back
    // to 100 in the same call. Full health does not end the state; the cue keeps being updated
    // until frame 230.
    if (N8CurrentHealth(c, self) > N8MaxHealth(c, self)) N8SetHealth(c, self, float(N8MaxHealth(c, self)));
    if (const uint32_t cue = N8(self).healCue) CharSlot<uint8_t(uint32_t)>(c, cue, kNpc08CueUpdateSlot);
  }
  if (f == 260) {
    const bool near = world::kDistanceToPlayerHero(c, self, 0) <= double(kNpc08HealEndReach()) ||
                      world::kDistanceToPlayerHero(c, self, 1) <= double(kNpc08HealEndReach());
    if (near) {
      kCharacterTurnTowardsTarget(c, self);
      EnterAttack(c, self, 2);
    } else {
      EnterChoose(c, self);
    }
  }
}
GUEST_ROUTINE(kNpc08UpdateHealAt, NpcType08::UpdateHeal, guest::Thiscall);

void NpcType08::UpdateSpecial(X86Context& c, uint32_t self) {
  // One mark per player, cleared on every call: overlapping rings can damage a player only once
  // per frame between them, yet the next frame may do so again.
  memory::Store8(Npc08RingHit, 0);
  memory::Store8(Npc08RingHit + 1, 0);
  const int32_t f = N8(self).stateFrames;
  for (uint32_t i = 0; i < 3; ++i) {
    if (f != kNpc08Rings[i].start) continue;
    const uint32_t sound = core::FindExpectedSample(c, "characters", kNpc08EffectSoundBank, kNpc08RingSounds + 32 * i, 2);
    const math::Vec3f p = Npc08Position(c, self);
    audio::kPlaySoundAtAt6C759(c, sound, p.x, p.y, p.z, 1.0f);
    kN8RumbleAllPlayers(c, kNpc08Rings[i].rumble(), 0);
  }
  double d[2];
  for (uint32_t h = 0; h < 2; ++h) d[h] = world::kDistanceToPlayerHero(c, self, int32_t(h));
  for (uint32_t i = 0; i < 3; ++i) {
    // A ring is processed on every frame from its start on, so from frame 217 all three pass
    // through here, each with its own radius.
    if (f < kNpc08Rings[i].start) continue;
    const uint32_t radius = self + uint32_t(offsetof(NpcType08, ringRadius)) + 4 * i;
    const float limit = kNpc08Rings[i].limit();
    // Only the third ring throws up the extra particles. It also skips the height test below, so
    // being above it does not help.
    const bool wall = i == 2;
    EmitRingBurst(c, self, kNpc08Rings[i].def, limit, radius, kNpc08RingGrowth(), wall ? kNpc08RingWallHeight() : 0.0f,
                  wall ? kNpc08RingWallDef : 0, wall ? 1 : 0);
    const float r = memory::LoadF32(radius);
    // The radius stops at the first value above the limit. With limit 10 and growth 4 it goes 4,
    // 8, 12: the ring at 12 is still drawn but does no damage, and later calls leave it at 12.
    if (!(r <= limit)) continue;
    for (uint32_t h = 0; h < 2; ++h) {
      const uint32_t hero = PlayerHero(h);
      // Being anywhere inside the radius counts, not just near its edge. An absent player is a
      // zero address.
      if (hero == 0 || !(double(r) >= d[h]) || memory::Load8(Npc08RingHit + h) != 0) continue;
      if (!wall) {
        // The height test is one-sided: a hero higher than the tolerance escapes, while one below
        // the character is still hit.
        const double rise = fpu::Round(c, double(memory::Ref<math::Vec3f>(CharMember(c, hero, kCharSlotPosition)).z) -
                                              Npc08Position(c, self).z);
        if (!(rise <= double(kNpc08RingHeightTolerance()))) continue;
      }
      const float damage = kNpc08RingDamage();
      mainloop::kApplyDamage(c, hero, self, damage, damage, kNpc08RingHitKind, 0, 0, 0, 0);
      memory::Store8(Npc08RingHit + h, 1);
    }
  }
  if (f == 220) {
    kCharacterStartNamedScript(c, self, kNpc08ExposedScript);
    N8(self).ringsExposed = 1;
  }
  // First true at frame 520, since 520 - 220 = 300.
  if (N8(self).ringsExposed && f - 220 > 299) {
    N8(self).ringsExposed = 0;
    // Without this the next special attack would begin with radii past their limits, and
    // EmitRingBurst would return at once.
    for (float& r : N8(self).ringRadius) r = 0.0f;
    EnterChoose(c, self);
  }
}
GUEST_ROUTINE(kNpc08UpdateSpecialAt, NpcType08::UpdateSpecial, guest::Thiscall);

// The radius argument is a guest address, and the value there is grown in place. Once it exceeds
// the limit the call does nothing, so the caller can go on calling for a finished ring.
void NpcType08::EmitRingBurst(X86Context& c, uint32_t self, uint32_t def, float limit, uint32_t radius, float growth,
                              float extraHeight, uint32_t extraDef, uint8_t extrasOn) {
  if (memory::LoadF32(radius) > limit) return;
  memory::StoreF32(radius, float(fpu::Round(c, double(memory::LoadF32(radius)) + growth)));
  const float r = memory::LoadF32(radius);
  const math::Vec3f p = Npc08Position(c, self);
  const int32_t h = Npc08Heading(c, self);
  const float forward = kNpc08RingForwardOffset();
  const math::Vec3f centre = {float(fpu::Round(c, double(p.x) + fpu::Round(c, math::kCosAngle16(c, h) * forward))),
                              float(fpu::Round(c, double(p.y) + fpu::Round(c, math::kSinAngle16(c, h) * forward))),
                              float(fpu::Round(c, double(p.z) + kNpc08RingHeightOffset()))};
  guest::StackFrame frame(c);
  auto point = frame.New<math::Vec3f>();
  auto raised = frame.New<math::Vec3f>();
  // Each point lies above the centre by the radius times the rise factor, so its height changes as
  // the ring widens.
  for (int32_t a = 0; a <= kNpc08RingLastAngle; a += kNpc08RingStep) {
    *point = {float(fpu::Round(c, double(centre.x) + fpu::Round(c, math::kCosAngle16(c, a) * r))),
              float(fpu::Round(c, double(centre.y) + fpu::Round(c, math::kSinAngle16(c, a) * r))),
              float(fpu::Round(c, double(centre.z) + fpu::Round(c, double(r) * kNpc08RingRise())))};
    script::kEmit(c, def, point.address, kNpc08NoVelocity, 0.0f);
    if (!extrasOn) continue;
    // Ten extras on each of the 66 points make 660 more particles per call, each lifted by its own
    // random draw times extraHeight.
    for (int32_t k = 0; k < kNpc08RingExtras; ++k) {
      const math::Vec3f at = *point;
      const double lift = fpu::Round(c, double(extraHeight) * core::kNextRandomFloat(c, self));
      *raised = {at.x, at.y, float(fpu::Round(c, double(at.z) + lift))};
      script::kEmit(c, extraDef, raised.address, kNpc08NoVelocity, 0.0f);
    }
  }
}
GUEST_ROUTINE(0x137186, NpcType08::EmitRingBurst, guest::Thiscall);

}  // namespace characters
