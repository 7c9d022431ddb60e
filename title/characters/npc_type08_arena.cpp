// The arena member of NpcType08: its construction with the twelve pillars around the origin,
// and its destruction.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type01.h"
#include "title/characters/npc_type08.h"
#include "title/characters/npc_type08_calls.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x13C80, Thiscall, uint32_t(uint32_t handle)> kArenaHandleInit;
constexpr Entry<0x528A8, Cdecl, uint32_t(uint32_t head)> kArenaReleaseLinks;
constexpr Entry<0x1732C, Thiscall, uint32_t(uint32_t self, uint32_t result)> kArenaNormalize;
constexpr Entry<0x53940, Cdecl, uint32_t(uint32_t name)> kArenaLoadPackByName;
constexpr Entry<0x1031A8, Thiscall,
                uint32_t(uint32_t self, uint32_t name, uint32_t position, uint32_t heading, float a, float b, float cc,
                         int32_t d, uint32_t e)>
    kArenaListedWorldObjectConstruct;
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
  a.countdown = -1;
  kArenaHandleInit(c, ArenaField(self, offsetof(NpcType08Arena, owner)));
  kArenaHandleInit(c, ArenaField(self, offsetof(NpcType08Arena, machine)));
  for (uint32_t i = 0; i < 3; ++i) kArenaHandleInit(c, ArenaField(self, offsetof(NpcType08Arena, levelObjects)) + 4 * i);
  for (uint32_t i = 0; i < 2; ++i) kArenaHandleInit(c, ArenaField(self, offsetof(NpcType08Arena, groups)) + 4 * i);
  NpcType08Arena& b = Arena(self);
  b.centre = {0.0f, 0.0f, 0.0f};
  for (math::Vec3f& p : b.levelPoints) p = {0.0f, 0.0f, 0.0f};
  for (math::Vec3f& p : b.groupPoints) p = {0.0f, 0.0f, 0.0f};
  b.confined = b.beamed = 0;
  // No trail exists yet; the update makes them.
  b.trails[0] = b.trails[1] = 0;
  b.loopSound = -1;

  Npc08ArenaDamageValue = 0.0f;
  Npc08HintInterval = 3600;
  Npc08MessageLimit0 = 2;
  Npc08MessageLimit1 = 2;
  Npc08MessageLimit2 = 2;
  for (uint32_t i = 0; i < 8; ++i) Arena(self).messages[i] = kNpc08MessageKeys + 32 * i;

  guest::StackFrame frame(c);
  auto d = frame.New<math::Vec3f[3]>();
  auto raw = frame.New<math::Vec3f>();
  auto at = frame.New<math::Vec3f>();
  const float unit = memory::LoadF32(0x1B3D70), slopeA = kNpc08PillarSlopeA(), slopeB = kNpc08PillarSlopeB();
  const math::Vec3f raws[3] = {{unit, slopeA, 0.0f}, {slopeB, slopeB, 0.0f}, {slopeA, unit, 0.0f}};
  for (uint32_t k = 0; k < 3; ++k) {
    *raw = raws[k];
    kArenaNormalize(c, raw.address, d.address + 12 * k);
  }
  for (uint32_t i = 0; i < 12; ++i) {
    const math::Vec3f dir = (*d)[i % 3];
    const math::Vec3f centre = Arena(self).centre;
    const float r = kNpc08ArenaRadius();
    *at = {float(fpu::Round(c, double(centre.x) + fpu::Round(c, double(dir.x) * r))),
           float(fpu::Round(c, double(centre.y) + fpu::Round(c, double(dir.y) * r))),
           float(fpu::Round(c, double(centre.z) + fpu::Round(c, double(dir.z) * r)))};
    uint32_t pillar = kWorldOperatorNew(c, kArenaPillarSize);
    if (pillar != 0) {
      const int16_t heading = Npc08PillarHeading(i);
      const bool middle = i % 3 == 1;
      pillar = kArenaListedWorldObjectConstruct(c, pillar, 0, at.address, uint32_t(int32_t(heading)),
                                                kNpc08PillarValueA(),
                                                middle ? kNpc08PillarValueMiddle() : kNpc08PillarValueOther(),
                                                kNpc08PillarValueC(), -1, 0);
    }
    Arena(self).pillars[i] = pillar;
    if (pillar != 0) CharChangeMask(c, pillar, kArenaPillarHidden, 0, 0, 0);
    if (i % 3 == 2) {
      std::swap((*d)[0], (*d)[2]);
      const float m = kNpc08PillarMirror();
      if (i == 2 || i == 8) {
        for (math::Vec3f& v : *d) v.x = float(fpu::Round(c, double(v.x) * m));
      } else if (i == 5) {
        for (math::Vec3f& v : *d) v.y = float(fpu::Round(c, double(v.y) * m));
      }
    }
  }

  const uint32_t pack = kArenaLoadPackByName(c, kNpc08EffectPack);
  Arena(self).trapEffect[0] = kN8FindPackItem(c, pack, kNpc08TrapEffectItems, 2);
  Arena(self).trapEffect[1] = kN8FindPackItem(c, pack, kNpc08TrapEffectItems + 32, 2);
  Arena(self).wallSound = kN8FindPackItem(c, kNpc08EffectSoundBank, kNpc08WallSoundName, 2);
  return self;
}
GUEST_ROUTINE(kNpc08ArenaConstructAt, NpcType08ArenaConstruct, guest::Thiscall);

void NpcType08ArenaDestroy(X86Context& c, uint32_t self) {
  for (uint32_t i = 0; i < 12; ++i) {
    const uint32_t pillar = Arena(self).pillars[i];
    if (pillar == 0) continue;
    CharSlot<uint32_t(uint32_t, uint32_t)>(c, pillar, kCharSlotDelete, 1u);
    Arena(self).pillars[i] = 0;
  }
  kArenaReleaseLinks(c, ArenaField(self, offsetof(NpcType08Arena, beamed)));
  kArenaReleaseLinks(c, ArenaField(self, offsetof(NpcType08Arena, confined)));
  for (int32_t i = 1; i >= 0; --i)
    kArenaReleaseLinks(c, ArenaField(self, offsetof(NpcType08Arena, groups)) + 4 * uint32_t(i));
  for (int32_t i = 2; i >= 0; --i)
    kArenaReleaseLinks(c, ArenaField(self, offsetof(NpcType08Arena, levelObjects)) + 4 * uint32_t(i));
  kArenaReleaseLinks(c, ArenaField(self, offsetof(NpcType08Arena, machine)));
  kArenaReleaseLinks(c, ArenaField(self, offsetof(NpcType08Arena, owner)));
}
GUEST_ROUTINE(kNpc08ArenaDestroyAt, NpcType08ArenaDestroy, guest::Thiscall);

}  // namespace characters

namespace characters {
namespace {

constexpr guest::Entry<kNpc08ArenaPlayBreakSequenceAt, guest::Thiscall, void(uint32_t arena)> kArenaPlayBreakSequence;
constexpr guest::Entry<0x5EBF1, guest::Cdecl, uint8_t(uint32_t trail)> kArenaTrailHasRoom;
constexpr guest::Entry<0x5EA1D, guest::Cdecl,
                       uint32_t(uint32_t kind, uint32_t length, float width, uint32_t c, int32_t red, int32_t green,
                                int32_t blue, int32_t alpha)>
    kArenaCreateTrail;
constexpr guest::Entry<0x610A2, guest::Cdecl,
                       void(uint32_t trail, float ax, float ay, float az, float bx, float by, float bz, float width)>
    kArenaAddTrailPoint;
constexpr guest::Entry<0xA39A7, guest::Conv<guest::kResultXmm0>, float()> kArenaRandomFloat;
constexpr guest::Global<uint32_t, 0x2AFA28> kArenaRandomState;
constexpr int32_t kArenaTrailStep = 750;
constexpr int32_t kArenaWallParticles = 200;

// The point on the circle of the given radius around the centre, on the side away from the angle.
void ArenaCirclePoint(X86Context& c, const math::Vec3f& centre, int32_t angle, float radius, float& x, float& y) {
  x = float(fpu::Round(c, double(centre.x) - fpu::Round(c, kN8CosAngle16(c, angle) * radius)));
  y = float(fpu::Round(c, double(centre.y) - fpu::Round(c, kN8SinAngle16(c, angle) * radius)));
}

}  // namespace

void NpcType08ArenaDraw(X86Context& c, uint32_t self) {
  if (memory::Ref<NpcType08Arena>(self).drawPending) kArenaPlayBreakSequence(c, self);
  if (!memory::Ref<NpcType08Arena>(self).active) return;
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t trail = memory::Ref<NpcType08Arena>(self).trails[i];
    // An empty slot is no usable trail either.
    if (trail != 0 && kArenaTrailHasRoom(c, trail) != 0) continue;
    memory::Ref<NpcType08Arena>(self).trails[i] = kArenaCreateTrail(c, 3, 1000, 1.0f, 2, 30, 200, 200, 128);
  }
  int32_t angle = Npc08TrailAngle.Get() + kArenaTrailStep;
  if (angle >= 0xFFFF) angle = 0;
  Npc08TrailAngle = angle;
  const math::Vec3f centre = memory::Ref<NpcType08Arena>(self).centre;
  const float radii[2] = {kNpc08ArenaRadius(), kNpc08TrailRadiusB()};
  for (uint32_t i = 0; i < 2; ++i) {
    float x, y;
    ArenaCirclePoint(c, centre, angle, radii[i], x, y);
    kArenaAddTrailPoint(c, memory::Ref<NpcType08Arena>(self).trails[i], x, y, centre.z, x, y, kNpc08TrailTop(),
                        kNpc08TrailPointValue());
  }
  guest::StackFrame frame(c);
  auto point = frame.New<math::Vec3f>();
  for (int32_t k = 0; k < kArenaWallParticles; ++k) {
    kArenaRandomState = kArenaRandomState.Get() * 1664525u + 1013904223u;
    const int32_t a = int32_t((kArenaRandomState.Get() >> 16) % 65534u);
    float x, y;
    ArenaCirclePoint(c, centre, a, kNpc08ArenaRadius(), x, y);
    const float f = kArenaRandomFloat(c);
    *point = {x, y, float(fpu::Round(c, double(kNpc08TrailTop()) * fpu::Round(c, 1.0 - f)))};
    kN8Emit(c, kNpc08WallParticleDef, point.address, kNpcZeroVector, 0.0f);
  }
}
GUEST_ROUTINE(kNpc08ArenaDrawAt, NpcType08ArenaDraw, guest::Thiscall);

}  // namespace characters

namespace characters {
namespace {

constexpr guest::Entry<0x506E8, guest::Cdecl, uint32_t(uint32_t key, int32_t style)> kArenaCreateHudElementA;
constexpr guest::Entry<0x506A5, guest::Cdecl, uint32_t(uint32_t key, int32_t style)> kArenaCreateHudElementB;
constexpr guest::Entry<0x4CF41, guest::Thiscall, int32_t(uint32_t self, int32_t frames)> kArenaHudSetFadeFrames;
constexpr guest::Entry<0x4CF94, guest::Thiscall, void(uint32_t self, float seconds)> kArenaHudSetParamFloat;
constexpr int32_t kArenaMessageFadeFrames = 15;

}  // namespace

void NpcType08ArenaShowMessage(X86Context& c, uint32_t self, int32_t index, int32_t style) {
  const uint32_t key = memory::Ref<NpcType08Arena>(self).messages[uint32_t(index) & 7];
  if (style == 1) {
    const uint32_t element = kArenaCreateHudElementB(c, key, 3);
    // No element when the HUD list is full: nothing to set up.
    if (element == 0) return;
    kArenaHudSetFadeFrames(c, element, kArenaMessageFadeFrames);
    kArenaHudSetParamFloat(c, element, kNpc08MessageParam());
  } else {
    kArenaCreateHudElementA(c, key, 4);
  }
}
GUEST_ROUTINE(kNpc08ArenaShowMessageAt, NpcType08ArenaShowMessage, guest::Thiscall);

}  // namespace characters
