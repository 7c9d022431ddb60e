// Power 43 of hero 4: the straight rush. The wind-up plays with four limb trails; once it has
// run, one update rushes the hero ahead along its facing in steps of its own size (held inside
// the view with two players), stopping when a step is blocked or when the hero runs into the
// named obstacle, which pushes it back out; every object the path search found ahead that lies
// within the distance actually covered is struck. The next update plays the recovery with a
// particle trail along the rush, and the power ends when it has run.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/view_planes.h"
#include "title/libs/entries.h"
#include "title/math/vector.h"
#include "title/powers/power43.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec2f;
using math::Vec3f;

constexpr Entry<0x59A95, Cdecl, uint8_t(uint32_t a, uint32_t b, uint32_t out)> kP43BoundsOverlap;

constexpr uint32_t kP43KeyName = 0x1BB4C4, kP43NameB = 0x1C02C0, kP43NameC = 0x1C02CC;
constexpr uint32_t kP43WindUpName = 0x1E4900, kP43RecoveryName = 0x1E4904, kP43RushSoundName = 0x1E4908;
constexpr uint32_t kP43ObstacleName = 0x1BDC30, kP43RushTrail = 0x44E1E8, kP43PlayerCount = 0x2C2F8C;
constexpr guest::ImageConstant<float, 0x1B4A20> kP43Blend;
constexpr guest::ImageConstant<float, 0x1B4994> kP43LengthScale;
constexpr guest::ImageConstant<float, 0x1C02F0> kP43LongestRush;
constexpr guest::ImageConstant<float, 0x1B47FC> kP43SearchWedge;
constexpr guest::ImageConstant<float, 0x1C02F4> kP43SearchCorridor;
constexpr guest::ImageConstant<float, 0x1B4A54> kP43ObstacleReach;
constexpr guest::ImageConstant<float, 0x1B4948> kP43StepScale;
constexpr guest::ImageConstant<float, 0x1B58D8> kP43KnockScale;
constexpr guest::ImageConstant<float, 0x1B4A0C> kP43TrailWidth;

struct P43Trail {
  uint32_t nodeA, nodeB, word, red, green, blue;
};
constexpr P43Trail kP43Trails[4] = {
    {4, 6, 2500, 64, 15, 15}, {5, 7, 2500, 64, 15, 15}, {6, 2, 1250, 102, 102, 0}, {7, 3, 1250, 102, 102, 0}};
constexpr uint32_t kP43TrailLife = 50, kP43TrailAlpha = 200, kP43Tint = 0x64323232;
constexpr uint32_t kP43MaskLow = 0x800000, kP43MaskHigh = 0x20;
constexpr uint32_t kP43ObstacleHighBit = 0x200, kP43ObstacleShapeBit = 0x2000, kP43StrikableHighBit = 0x10;
// The critical value already contains the plain kind (0x801 = 0x800 + 1), so it replaces it, while
// the knock and chance bits are added with OR: a plain hit with both is 0x10000101.
constexpr uint32_t kP43Kind = 1, kP43CriticalKind = 0x801, kP43KnockBit = 0x10000000, kP43ChanceBit = 0x100;
// A mask over the two low result bits: 1, 2 or 3 stops the rush, while 4 does not.
constexpr uint32_t kP43Blocked = 3;
constexpr int32_t kP43BoxCapacity = 32;
constexpr uint32_t kP43Flags = 0x802, kP43RushFlag = 985;
constexpr uint32_t kP43PositionSlot = 1, kP43HeadingSlot = 3, kP43RadiusSlot = 5, kP43RenderPartSlot = 38,
                   kP43TintSlot = 10;
constexpr int32_t kP43WindUp = 0, kP43Rushing = 1, kP43Recovering = 2;

Power43Instance& P43(uint32_t self) { return memory::Ref<Power43Instance>(self); }
int32_t P43PlayAnimation(X86Context& c, uint32_t hero, uint32_t nameAt) {
  const uint32_t name = memory::Load32(nameAt);
  return kPlayOwnerAnimationByName(c, hero, name, name, 1, kP43Blend(), kP43Flags, 0);
}

}  // namespace

uint32_t Power43::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 43, 4, kP43KeyName, kP43NameB, kP43NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower43Vtable;
  d.flags[0] = d.flags[1] = d.flags[2] = d.flags[3] = d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower43ConstructAt, Power43::Construct, guest::Thiscall);

uint32_t Power43::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t hero, uint32_t position,
                                 uint32_t heading) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power43Instance));
  // A failed allocation ends here, so the constructor never writes through address 0 and the
  // caller gets 0 for no instance.
  if (at == 0) return 0;
  // Heading and position change places in this call. The constructor ignores both; the phases read
  // the hero's own values as they run.
  return Power43Instance::Construct(c, at, heading, position, level, hero, self);
}
GUEST_ROUTINE(kPower43CreateInstanceAt, Power43::CreateInstance, guest::Thiscall);

uint32_t Power43Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t hero,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, hero, descriptor, 1);
  Power43Instance& p = P43(self);
  p.base.vtable = kPower43InstanceVtable;
  p.rushLength = 0.0f;
  p.previous = {};
  p.current = {};
  p.rushStart = {};
  p.phase = kP43WindUp;
  p.phaseWord = 0;
  // Stat times scale, for example 5 x 2 = 10. With a limit of 30, 20 x 2 = 40 is cut to 30; there
  // is no lower limit, and a length of zero or less makes the rush loop run no steps.
  double length = fpu::Round(
      c, double(kStatTableGetNamed00(c, PowerInstanceStats(self), PowerInstanceLevel(c, self))) * kP43LengthScale());
  if (length > kP43LongestRush()) length = kP43LongestRush();
  P43(self).rushLength = float(length);
  P43(self).base.word36 = uint32_t(state::GameTick);
  return self;
}
GUEST_ROUTINE(kPower43InstanceConstructAt, Power43Instance::Construct, guest::Thiscall);

// Puts this class's vtable back before the base destructor runs. Memory is freed only when bit 0
// of flags is set, and the returned address is then no longer usable.
uint32_t Power43Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  P43(self).base.vtable = kPower43InstanceVtable;
  kPowerInstanceDestruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower43InstanceDeletingDestructorAt, Power43Instance::DeletingDestructor, guest::Thiscall);

void Power43Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  // The shift must come before the phase runs: the trail drawn after the rush reads current, which
  // by then holds where the hero landed.
  P43(self).previous = P43(self).current;
  P43(self).current = PowerObjectPosition(c, P43(self).base.owner);
  switch (P43(self).phase) {
    case kP43WindUp:
      WindUp(c, self);
      break;
    case kP43Rushing:
      Rush(c, self);
      break;
    case kP43Recovering:
      Recover(c, self);
      break;
    // An unknown phase ends the power through its virtual end slot instead of leaving it running
    // with nothing to do.
    default:
      guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
      break;
  }
}
GUEST_ROUTINE(kPower43InstanceUpdateAt, Power43Instance::Update, guest::Thiscall);

void Power43Instance::WindUp(X86Context& c, uint32_t self) {
  const uint32_t hero = P43(self).base.owner;
  // Zero means the wind-up has not started yet, so the animation and trails begin once; afterwards
  // the word holds the end tick.
  if (P43(self).phaseWord == 0) {
    P43(self).phaseWord = state::GameTick + P43PlayAnimation(c, hero, kP43WindUpName);
    AttachLimbTrails(c, self, PowerCallSlot(c, hero, kP43PositionSlot));
    return;
  }
  if (state::GameTick >= P43(self).phaseWord) {
    // Rush reads the same word as its done marker, so the end tick has to be cleared; left at,
    // say, 2012, it would count as done and the hero would go to recovery without moving.
    P43(self).phaseWord = 0;
    P43(self).rushStart = PowerObjectPosition(c, hero);
    P43(self).phase = kP43Rushing;
  }
}
GUEST_ROUTINE(kPower43InstanceWindUpAt, Power43Instance::WindUp, guest::Thiscall);

// Runs on two updates. With phaseWord 0 it does the whole move and the strikes, then sets the word
// to 1; the next update takes the first branch and starts the recovery.
void Power43Instance::Rush(X86Context& c, uint32_t self) {
  const uint32_t hero = P43(self).base.owner;
  if (P43(self).phaseWord >= 1) {
    memory::Store8(hero + kP43RushFlag, 0);
    P43(self).phaseWord = state::GameTick + P43PlayAnimation(c, hero, kP43RecoveryName);
    // Passes the addresses of two fields, not copies. current was refreshed at the top of Update,
    // so the trail runs from the wind-up's end position to the landing point.
    components::kEmitEffectTrail(c, kP43RushTrail, hero, self + offsetof(Power43Instance, rushStart),
                        self + offsetof(Power43Instance, current));
    P43(self).phase = kP43Recovering;
    return;
  }

  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4), mask = frame.Alloc(8), box = frame.Alloc(4 * kP43BoxCapacity);
  const uint32_t step = frame.Alloc(12), planes = frame.Alloc(4), touched = frame.Alloc(4), apart = frame.Alloc(8);
  const uint32_t pushBack = frame.Alloc(12), dir = frame.Alloc(12), normal = frame.Alloc(12);
  const uint32_t push = frame.Alloc(12), moved = frame.Alloc(12);

  const int32_t heading = int32_t(PowerCallSlot(c, hero, kP43HeadingSlot));
  const Vec3f f{float(math::kCosAngle16(c, heading)), float(math::kSinAngle16(c, heading)), 0.0f};

  // The path search: everything ahead within the rush's length.
  memory::Store32(list, 0);
  memory::Store32(mask, kP43MaskLow);
  memory::Store32(mask + 4, kP43MaskHigh);
  // The mask is pushed for the cast alone and popped straight after it, so the obstacle search and
  // the collision moves below run with the earlier mask. Push and pop have to stay paired.
  core::kPushQueryExcludeMask(c, mask);
  {
    const Vec3f at = PowerObjectPosition(c, hero);
    const uint32_t h = PowerCallSlot(c, hero, kP43HeadingSlot);
    const float corridor = float(fpu::Round(c, double(kP43SearchCorridor()) * PowerCallSlotFloat(c, hero, kP43RadiusSlot)));
    // Runs before the hero moves and over the full rush length, so the list may hold objects the
    // hero never reaches; they are sorted out after the move. Its links are held until the release
    // at the end.
    components::kCastRayAtObjects(c, at.x, at.y, at.z, h, P43(self).rushLength, kP43SearchWedge(), 0, 16, list, 0, corridor, 0,
                         1, 0);
  }
  core::kPopQueryExcludeMask(c);

  // The obstacle the rush stops at, when one stands near the hero.
  uint32_t obstacle = 0;
  {
    const Vec3f at = PowerObjectPosition(c, hero);
    const double k = kP43ObstacleReach();
    core::kQueryObjectsInBox(c, float(fpu::Round(c, at.x - k)), float(fpu::Round(c, at.y - k)),
                          float(fpu::Round(c, at.z - k)), float(fpu::Round(c, at.x + k)),
                          float(fpu::Round(c, at.y + k)), float(fpu::Round(c, at.z + k)), box, kP43BoxCapacity);
    for (uint32_t i = 0; i < uint32_t(kP43BoxCapacity); ++i) {
      const uint32_t o = memory::Load32(box + 4 * i);
      if (o == 0) break;
      // Objects without this bit are dropped before their name pointer at +44 is read. The
      // comparison ignores case, and the first match is kept.
      if (((core::kGetStateMask(c, o) >> 32) & kP43ObstacleHighBit) == 0) continue;
      if (crt::kStricmp(c, memory::Load32(o + 44), kP43ObstacleName) == 0) {
        obstacle = o;
        break;
      }
    }
  }

  // Set before the first step, so the collision moves already run with the flag on.
  memory::Store8(hero + kP43RushFlag, 1);
  const Vec3f origin = PowerObjectPosition(c, hero);
  double covered = 0.0;
  // covered grows by a full radius per step, but a step moves radius times kP43StepScale. With
  // radius 1.5, scale 0.5 and length 10 it goes 1.5, 3 and so on to 10.5, which is seven steps and
  // 5.25 units of movement.
  while (covered < P43(self).rushLength) {
    const double r = PowerCallSlotFloat(c, hero, kP43RadiusSlot);
    memory::Ref<Vec3f>(step) = PowerScaled(c, PowerScaled(c, f, r), kP43StepScale());
    if (int32_t(memory::Load32(kP43PlayerCount)) >= 2) {
      memory::Store32(planes, 0);
      hero::kConstrainToViewPlanes(c, hero, step, planes);
    }
    const uint32_t result = core::kMoveWithCollision(c, hero, step, hero, 0, touched, 0);
    if (obstacle != 0) {
      memory::Ref<Vec2f>(apart) = {0.0f, 0.0f};
      const bool overlap = (uint32_t(core::kGetStateMask(c, obstacle)) & kP43ObstacleShapeBit) != 0
                               ? core::kObjectShapesOverlap(c, hero, obstacle, apart) != 0
                               : kP43BoundsOverlap(c, hero, obstacle, apart) != 0;
      // Tested before the blocked result, so the hero is pushed out even when this same step was
      // blocked. A separation of (0.5, -0.25) at scale 0.5 gives a push of (0.25, -0.125, 0).
      if (overlap) {
        const Vec2f p = memory::Ref<Vec2f>(apart);
        memory::Ref<Vec3f>(pushBack) = {float(fpu::Round(c, double(p.x) * kP43StepScale())),
                                        float(fpu::Round(c, double(p.y) * kP43StepScale())), 0.0f};
        core::kMoveWithCollision(c, hero, pushBack, 0, 0, 0, 0);
        break;
      }
    }
    if (result & kP43Blocked) break;
    covered = fpu::Round(c, covered + PowerCallSlotFloat(c, hero, kP43RadiusSlot));
  }

  // Strike what lay ahead within the distance covered.
  memory::Ref<Vec3f>(moved) = PowerDifference(c, PowerObjectPosition(c, hero), origin);
  // The real displacement in x and y, not covered: it takes in blocked steps, view limits and the
  // push back.
  const double distance = mainloop::kVec2fNorm(c, moved);
  const uint32_t stats = PowerInstanceStats(self), key = P43(self).base.descriptor + offsetof(PowerDescriptor, keyName);
  for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
    const uint32_t target = memory::Load32(node + 12);
    if (target == 0 || ((core::kGetStateMask(c, target) >> 32) & kP43StrikableHighBit) == 0) continue;
    const Vec3f t = PowerObjectPosition(c, target);
    const double vx = fpu::Round(c, double(t.x) - origin.x), vy = fpu::Round(c, double(t.y) - origin.y);
    const double ahead = fpu::Round(c, fpu::Round(c, vx * f.x) + fpu::Round(c, vy * f.y));
    // ahead is the target's offset projected on the facing. Equal to the distance is already out,
    // so a rush that went nowhere strikes nothing in front; a negative value passes, so an object
    // the cast found behind the start can be struck.
    if (!(ahead < distance)) continue;
    memory::Ref<Vec3f>(dir) = {float(vx), float(vy), 0.0f};
    math::kVec3fNormalize(c, dir, normal);
    const Vec3f n = memory::Ref<Vec3f>(normal);
    uint32_t kind = kP43Kind;
    // Both rolls are drawn for each target that gets this far, whatever the first one gives, so a
    // strike uses two draws here. A chance of 0.5 succeeds on a roll of 0.3 and fails on 0.7.
    const float r1 = kRandomFloat(c, self);
    if (kStatTableGetNamed11(c, stats, PowerInstanceLevel(c, self)) > r1) kind = kP43CriticalKind;
    const float r2 = kRandomFloat(c, self);
    if (kStatTableGetNamed09(c, stats, PowerInstanceLevel(c, self)) > r2) {
      kind |= kP43KnockBit;
      const double strength = kStatTableGetNamed10(c, stats, PowerInstanceLevel(c, self));
      memory::Ref<Vec3f>(push) = PowerScaled(c, PowerScaled(c, n, strength), kP43KnockScale());
    } else {
      // The buffer is reused from target to target, so without this a hit with no knock would
      // carry the previous one's push.
      memory::Ref<Vec3f>(push) = {};
    }
    if (mainloop::kRollHeroPowerChance(c, hero, key) != 0) kind |= kP43ChanceBit;
    const float s = kScaledValue(c, self);
    // The same value is given as minimum and maximum, so the damage has no spread.
    mainloop::kApplyDamage(c, target, hero, s, s, kind, 0, 0, 0, push);
    mainloop::kTryHeroPowerProc(c, target, hero, key);
    components::kSpawnBurstByMode(c, hero, target, 0, 0);
  }

  const uint32_t pack = PowerOwnerPack(hero);
  script::kPlaySound(c, core::FindExpectedSample(c, "powers", pack, memory::Load32(kP43RushSoundName)), hero, 1.0f);
  P43(self).phaseWord += 1;
  math::kReleaseLinks(c, list);
}
GUEST_ROUTINE(kPower43InstanceRushAt, Power43Instance::Rush, guest::Thiscall);

void Power43Instance::Recover(X86Context& c, uint32_t self) {
  // With an end tick of 2120, an update at 2119 waits and one at 2120 ends the power.
  if (state::GameTick >= P43(self).phaseWord)
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
}
GUEST_ROUTINE(kPower43InstanceRecoverAt, Power43Instance::Recover, guest::Thiscall);

void Power43Instance::AttachLimbTrails(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t hero = P43(self).base.owner;
  for (const P43Trail& t : kP43Trails)
    components::kAttachTrailComponentMode3(c, hero, kP43TrailLife, t.nodeA, t.nodeB, t.word, kP43TrailWidth(), t.red, t.green, t.blue,
                         kP43TrailAlpha, 1.0f, 1.0f);
}
GUEST_ROUTINE(kPower43InstanceLimbTrailsAt, Power43Instance::AttachLimbTrails, guest::Thiscall);

void Power43Instance::TintOwner(X86Context& c, uint32_t self) {
  // The tint goes through the render part's own vtable, so the part decides how to apply it.
  const uint32_t part = PowerCallSlot(c, P43(self).base.owner, kP43RenderPartSlot);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, PowerVirtual(part, kP43TintSlot), part, kP43Tint);
}
GUEST_ROUTINE(kPower43InstanceTintOwnerAt, Power43Instance::TintOwner, guest::Thiscall);

}  // namespace powers
