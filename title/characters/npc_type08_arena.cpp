// The arena member of NpcType08: its construction with the twelve pillars around the origin,
// and its destruction.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type01.h"
#include "title/characters/npc_type08.h"
#include "title/characters/npc_type08_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr uint32_t kArenaPillarSize = 112;
constexpr uint32_t kArenaPillarHidden = 0x4001200;

NpcType08Arena& Arena(uint32_t self) { return memory::Ref<NpcType08Arena>(self); }
uint32_t ArenaField(uint32_t self, size_t offset) { return self + uint32_t(offset); }

}  // namespace

uint32_t NpcType08ArenaConstruct(X86Context& c, uint32_t self) {
  NpcType08Arena& a = Arena(self);
  a.mode = 1;
  a.modeValue = 0.0f;
  a.active = a.drawPending = a.sealed = a.trapped = 0;
  a.confineRadius = kNpc08ConfineRadius();
  a.commandValue = a.beamMessageCount = a.wallMessageCount = 0;
  // Starts below zero; the break sequence writes 480 here when it finishes with the arena trapped.
  a.countdown = -1;
  math::kObjectHandleInit(c, ArenaField(self, offsetof(NpcType08Arena, owner)));
  math::kObjectHandleInit(c, ArenaField(self, offsetof(NpcType08Arena, machine)));
  for (uint32_t i = 0; i < 3; ++i) math::kObjectHandleInit(c, ArenaField(self, offsetof(NpcType08Arena, levelObjects)) + 4 * i);
  for (uint32_t i = 0; i < 2; ++i) math::kObjectHandleInit(c, ArenaField(self, offsetof(NpcType08Arena, groups)) + 4 * i);
  NpcType08Arena& b = Arena(self);
  b.centre = {0.0f, 0.0f, 0.0f};
  for (math::Vec3f& p : b.levelPoints) p = {0.0f, 0.0f, 0.0f};
  for (math::Vec3f& p : b.groupPoints) p = {0.0f, 0.0f, 0.0f};
  b.confined = b.beamed = 0;
  // No trail exists yet; the update makes them.
  b.trails[0] = b.trails[1] = 0;
  b.loopSound = -1;

  // These are globals rather than members, so constructing another arena resets them for one that
  // already exists.
  Npc08ArenaDamageValue = 0.0f;
  Npc08HintInterval = 3600;
  Npc08MessageLimit0 = 2;
  Npc08MessageLimit1 = 2;
  Npc08MessageLimit2 = 2;
  // Eight keys, 32 bytes apart; NpcType08ArenaShowMessage masks its index to this size.
  for (uint32_t i = 0; i < 8; ++i) Arena(self).messages[i] = kNpc08MessageKeys + 32 * i;

  guest::StackFrame frame(c);
  auto d = frame.New<math::Vec3f[3]>();
  auto raw = frame.New<math::Vec3f>();
  auto at = frame.New<math::Vec3f>();
  const float unit = memory::LoadF32(0x1B3D70), slopeA = kNpc08PillarSlopeA(), slopeB = kNpc08PillarSlopeB();
  // Three directions in the horizontal plane. The middle one lies on the diagonal because both its
  // parts are equal, and the outer two exchange x and y, so they mirror each other across it.
  const math::Vec3f raws[3] = {{unit, slopeA, 0.0f}, {slopeB, slopeB, 0.0f}, {slopeA, unit, 0.0f}};
  for (uint32_t k = 0; k < 3; ++k) {
    *raw = raws[k];
    // Unit length makes the arena radius the true distance from the centre. One vector takes 12
    // bytes.
    math::kVec3fNormalize(c, raw.address, d.address + 12 * k);
  }
  // Four groups of three: i % 3 picks the direction, and after each group the directions are
  // changed for the next.
  for (uint32_t i = 0; i < 12; ++i) {
    const math::Vec3f dir = (*d)[i % 3];
    const math::Vec3f centre = Arena(self).centre;
    const float r = kNpc08ArenaRadius();
    *at = {float(fpu::Round(c, double(centre.x) + fpu::Round(c, double(dir.x) * r))),
           float(fpu::Round(c, double(centre.y) + fpu::Round(c, double(dir.y) * r))),
           float(fpu::Round(c, double(centre.z) + fpu::Round(c, double(dir.z) * r)))};
    uint32_t pillar = core::kOperatorNew(c, kArenaPillarSize);
    // A failed allocation leaves zero in the slot, and NpcType08ArenaDestroy skips such a slot.
    if (pillar != 0) {
      const int16_t heading = Npc08PillarHeading(i);
      const bool middle = i % 3 == 1;
      pillar = world::kListedWorldObjectConstruct(c, pillar, 0, at.address, uint32_t(int32_t(heading)),
                                                kNpc08PillarValueA(),
                                                middle ? kNpc08PillarValueMiddle() : kNpc08PillarValueOther(),
                                                kNpc08PillarValueC(), -1, 0);
    }
    Arena(self).pillars[i] = pillar;
    if (pillar != 0) CharChangeMask(c, pillar, kArenaPillarHidden, 0, 0, 0);
    if (i % 3 == 2) {
      // Swapping the outer directions lets the next group run on from where this one ended. With a
      // mirror factor of -1, a group going from the x side to the y side would be followed by one
      // going from the y side to the negative x side. The factor applies to x after pillars 2 and
      // 8 and to y after pillar 5; the swap after pillar 11 affects no pillar.
      std::swap((*d)[0], (*d)[2]);
      const float m = kNpc08PillarMirror();
      if (i == 2 || i == 8) {
        for (math::Vec3f& v : *d) v.x = float(fpu::Round(c, double(v.x) * m));
      } else if (i == 5) {
        for (math::Vec3f& v : *d) v.y = float(fpu::Round(c, double(v.y) * m));
      }
    }
  }

  // The lookups take the pack by its name, as every lookup of an item does.
  core::kLoadPackByName(c, kNpc08EffectPack);
  Arena(self).trapEffect[0] =
      core::FindExpectedPackItem(c, "characters", "effect", kNpc08EffectPack, kNpc08TrapEffectItems, 2);
  Arena(self).trapEffect[1] =
      core::FindExpectedPackItem(c, "characters", "effect", kNpc08EffectPack, kNpc08TrapEffectItems + 32, 2);
  Arena(self).wallSound = core::FindExpectedSample(c, "characters", kNpc08EffectSoundBank, kNpc08WallSoundName, 2);
  return self;
}
GUEST_ROUTINE(kNpc08ArenaConstructAt, NpcType08ArenaConstruct, guest::Thiscall);

// The pillars are deleted first, then the links are released in reverse, with the handles going
// from the last one initialised by the constructor back to the first.
void NpcType08ArenaDestroy(X86Context& c, uint32_t self) {
  for (uint32_t i = 0; i < 12; ++i) {
    const uint32_t pillar = Arena(self).pillars[i];
    if (pillar == 0) continue;
    CharSlot<uint32_t(uint32_t, uint32_t)>(c, pillar, kCharSlotDelete, 1u);
    // Cleared so the slot no longer points at the deleted pillar and a repeated pass would skip
    // it.
    Arena(self).pillars[i] = 0;
  }
  math::kReleaseLinks(c, ArenaField(self, offsetof(NpcType08Arena, beamed)));
  math::kReleaseLinks(c, ArenaField(self, offsetof(NpcType08Arena, confined)));
  for (int32_t i = 1; i >= 0; --i)
    math::kReleaseLinks(c, ArenaField(self, offsetof(NpcType08Arena, groups)) + 4 * uint32_t(i));
  for (int32_t i = 2; i >= 0; --i)
    math::kReleaseLinks(c, ArenaField(self, offsetof(NpcType08Arena, levelObjects)) + 4 * uint32_t(i));
  math::kReleaseLinks(c, ArenaField(self, offsetof(NpcType08Arena, machine)));
  math::kReleaseLinks(c, ArenaField(self, offsetof(NpcType08Arena, owner)));
}
GUEST_ROUTINE(kNpc08ArenaDestroyAt, NpcType08ArenaDestroy, guest::Thiscall);

}  // namespace characters

namespace characters {
namespace {

constexpr guest::Entry<kNpc08ArenaPlayBreakSequenceAt, guest::Thiscall, void(uint32_t arena)> kArenaPlayBreakSequence;
constexpr guest::Entry<0x5EA1D, guest::Cdecl,
                       uint32_t(uint32_t kind, uint32_t length, float width, uint32_t c, int32_t red, int32_t green,
                                int32_t blue, int32_t alpha)>
    kArenaCreateTrail;
constexpr guest::Global<uint32_t, 0x2AFA28> kArenaRandomState;
constexpr int32_t kArenaTrailStep = 750;
constexpr int32_t kArenaWallParticles = 200;

// The point on the circle of the given radius around the centre, on the side away from the angle.
void ArenaCirclePoint(X86Context& c, const math::Vec3f& centre, int32_t angle, float radius, float& x, float& y) {
  x = float(fpu::Round(c, double(centre.x) - fpu::Round(c, math::kCosAngle16(c, angle) * radius)));
  y = float(fpu::Round(c, double(centre.y) - fpu::Round(c, math::kSinAngle16(c, angle) * radius)));
}

}  // namespace

// The break sequence runs before the active test because it must still be reached once active is
// clear, when it ends itself. It also calls the routine that lowers the wall, so active is read
// only afterwards.
void NpcType08ArenaDraw(X86Context& c, uint32_t self) {
  if (memory::Ref<NpcType08Arena>(self).drawPending) kArenaPlayBreakSequence(c, self);
  if (!memory::Ref<NpcType08Arena>(self).active) return;
  for (uint32_t i = 0; i < 2; ++i) {
    // This has to come before the point loop below, which uses both slots without testing them.
    const uint32_t trail = memory::Ref<NpcType08Arena>(self).trails[i];
    // An empty slot is no usable trail either.
    if (trail != 0 && components::kTrailHasRoom(c, trail) != 0) continue;
    memory::Ref<NpcType08Arena>(self).trails[i] = kArenaCreateTrail(c, 3, 1000, 1.0f, 2, 30, 200, 200, 128);
  }
  // The angle is a global and carries over between draws. It runs 0, 750 and so on to 65250, then
  // 66000 is cut to 0, so a circuit takes 88 draws and its last stretch is only 286 wide.
  int32_t angle = Npc08TrailAngle.Get() + kArenaTrailStep;
  if (angle >= 0xFFFF) angle = 0;
  Npc08TrailAngle = angle;
  const math::Vec3f centre = memory::Ref<NpcType08Arena>(self).centre;
  const float radii[2] = {kNpc08ArenaRadius(), kNpc08TrailRadiusB()};
  for (uint32_t i = 0; i < 2; ++i) {
    float x, y;
    ArenaCirclePoint(c, centre, angle, radii[i], x, y);
    // Bottom and top share x and y, so each trail is an upright band. It starts at the centre's
    // height, while the top is an absolute height that does not follow the centre.
    components::kAddTrailPoint(c, memory::Ref<NpcType08Arena>(self).trails[i], x, y, centre.z, x, y, kNpc08TrailTop(),
                        kNpc08TrailPointValue());
  }
  guest::StackFrame frame(c);
  auto point = frame.New<math::Vec3f>();
  for (int32_t k = 0; k < kArenaWallParticles; ++k) {
    // Unsigned arithmetic wraps at 2^32, as this kind of generator needs. The angle is taken from
    // the upper half because the low bits repeat in short cycles. From state 0 the next state is
    // 1013904223, whose upper half is 15470, about 85 degrees.
    kArenaRandomState = kArenaRandomState.Get() * 1664525u + 1013904223u;
    const int32_t a = int32_t((kArenaRandomState.Get() >> 16) % 65534u);
    float x, y;
    ArenaCirclePoint(c, centre, a, kNpc08ArenaRadius(), x, y);
    // The height is the trail top times 1 - f, so a draw of 0.25 puts the particle at three
    // quarters of it.
    const float f = camera::kRandomFloat(c);
    *point = {x, y, float(fpu::Round(c, double(kNpc08TrailTop()) * fpu::Round(c, 1.0 - f)))};
    script::kEmit(c, kNpc08WallParticleDef, point.address, kNpcZeroVector, 0.0f);
  }
}
GUEST_ROUTINE(kNpc08ArenaDrawAt, NpcType08ArenaDraw, guest::Thiscall);

}  // namespace characters

namespace characters {
namespace {

constexpr int32_t kArenaMessageFadeFrames = 15;

}  // namespace

// Style 1 makes a B element and then sets its fade and parameter; every other style makes an A
// element with no further setup.
void NpcType08ArenaShowMessage(X86Context& c, uint32_t self, int32_t index, int32_t style) {
  // The mask keeps the index inside the eight keys: 9 reads key 1 and -1 reads key 7.
  const uint32_t key = memory::Ref<NpcType08Arena>(self).messages[uint32_t(index) & 7];
  if (style == 1) {
    const uint32_t element = script::kCreateHudElementB(c, key, 3);
    // No element when the HUD list is full: nothing to set up.
    if (element == 0) return;
    components::kSetFadeFrames(c, element, kArenaMessageFadeFrames);
    script::kSetParamFloat(c, element, kNpc08MessageParam());
  } else {
    script::kCreateHudElementA(c, key, 4);
  }
}
GUEST_ROUTINE(kNpc08ArenaShowMessageAt, NpcType08ArenaShowMessage, guest::Thiscall);

}  // namespace characters
