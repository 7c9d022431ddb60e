// Power 14: the fan of thrown projectiles. The animation's marker launches stat 05 projectiles
// at the fan angles of the level; the power ends when the owner's animation flag sets.

#include "title/powers/power14.h"

#include <bit>
#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/math/vector.h"
#include "title/powers/power_steps.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// The key name is reached through a word that holds its address and must be loaded first, while
// kP14NameB and kP14NameC are the strings' own addresses. The two throw names below are indirect
// words like the key.
constexpr uint32_t kP14KeyNameWord = 0x1E3E2C, kP14NameB = 0x1BE524, kP14NameC = 0x1BE534;
constexpr uint32_t kP14ThrowAlt = 0x1E3E34, kP14Throw = 0x1E3E30;
constexpr uint32_t kP14ItemX = 0x1BE574, kP14ItemY = 0x1BE564, kP14EffectName = 0x1BE554, kP14Sound = 0x1BE540;
constexpr guest::ImageConstant<float, 0x1B4A20> kP14Blend;
constexpr guest::ImageConstant<float, 0x1B479C> kP14StepSeconds;
constexpr guest::ImageConstant<float, 0x1BE4B8> kP14LeastFirstStat;
constexpr int32_t kP14ProjectileKind = 49;
constexpr uint32_t kP14ProjectileSize = 208;
constexpr int32_t kP14HeadingOffset = 23246;
constexpr int32_t kP14Straight = 16122;
constexpr uint32_t kP14AnimationPlayer = 164;
constexpr uint32_t kP14StartedFlag = 170;
constexpr uint32_t kP14LinkRecord = 88;
constexpr uint32_t kP14EffectFlags = 196;

// Rows are level classes 2 to 5, columns the projectile's index. The angles lie in pairs about the
// straight 16122: 13809 and 18435 are 2313 to either side, 11495 and 20749 are 4627. Columns past
// a row's fan hold the straight angle, so surplus projectiles fly straight.
constexpr int32_t kP14Fan[4][5] = {{13809, 18435, 16122, 16122, 16122},
                                   {16122, 11495, 20749, 16122, 16122},
                                   {14580, 17664, 11495, 20749, 16122},
                                   {16122, 13809, 18435, 9182, 23062}};

Power14Instance& P14(uint32_t self) { return memory::Ref<Power14Instance>(self); }

}  // namespace

// The guard keeps d - 2 and i inside the 4 by 5 table; whatever falls outside flies straight. For
// example (3, 1) reads row 1, column 1 and gives 11495, while (3, 5) gives 16122.
int32_t Power14FanAngle(int32_t d, int32_t i) {
  if (d < 2 || d > 5 || i < 0 || i >= 5) return kP14Straight;
  return kP14Fan[d - 2][i];
}

// The vtable is set after the shared constructor has run, so the descriptor ends up with this
// class's table. flags[5] is not written here.
uint32_t Power14::Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 14, 2, memory::Load32(kP14KeyNameWord), kP14NameB, kP14NameC);
  PowerDescriptor& d = Descriptor(self);
  d.vtable = kPower14Vtable;
  d.flags[0] = 0;
  d.flags[1] = 1;
  d.flags[2] = 1;
  d.flags[3] = 0;
  d.flags[4] = 0;
  return self;
}
GUEST_ROUTINE(kPower14ConstructAt, Power14::Construct, guest::Thiscall);

// Returns 0, with nothing constructed, when there is no storage. a and b change places on the way,
// which has no effect because Construct ignores both.
uint32_t Power14::CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b) {
  const uint32_t at = core::kOperatorNew(c, sizeof(Power14Instance));
  if (at == 0) return 0;
  return Power14Instance::Construct(c, at, b, a, level, owner, self);
}
GUEST_ROUTINE(kPower14CreateInstanceAt, Power14::CreateInstance, guest::Thiscall);

// The play call writes the clip into the animation field and the marker is then added to that
// clip, so these two steps cannot change places. Update waits on the marker stored here.
uint32_t Power14Instance::Construct(X86Context& c, uint32_t self, uint32_t, uint32_t, int32_t level, uint32_t owner,
                                    uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  P14(self).base.vtable = kPower14InstanceVtable;
  kPlayOwnerAnimationByName(c, owner, memory::Load32(kP14ThrowAlt), memory::Load32(kP14Throw), 0, kP14Blend(), 0x806,
                           self + offsetof(Power14Instance, animation));
  // The marker sits 22 steps into the clip, or 10 when the owner's variant byte is set; a step of
  // 0.5 seconds would put it at 11.0 or 5.0.
  const double t = memory::Load8(owner + kHeroVariant) == 0 ? 22.0 : 10.0;
  P14(self).marker = animation::kAnimationClipAddMarker(c, P14(self).animation, float(fpu::Round(c, t * double(kP14StepSeconds()))), 3);
  return self;
}
GUEST_ROUTINE(kPower14InstanceConstructAt, Power14Instance::Construct, guest::Thiscall);

// The variant's savedState of 10 has to be stored before the shared destructor, the last call made
// on the instance here. Without the variant byte the earlier value stays.
void Power14Instance::Destruct(X86Context& c, uint32_t self) {
  P14(self).base.vtable = kPower14InstanceVtable;
  if (memory::Load8(Instance(self).owner + kHeroVariant) != 0) P14(self).base.savedState = 10;
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(kPower14InstanceDestructAt, Power14Instance::Destruct, guest::Thiscall);

// Bit 0 of flags frees the storage; with it clear the instance is destroyed in place and the
// memory stays with the caller.
uint32_t Power14Instance::DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags) {
  Destruct(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(kPower14InstanceDeletingDestructorAt, Power14Instance::DeletingDestructor, guest::Thiscall);

// Places the launch point, launches the fan once the marker has passed, then tests for the end.
// That last test does not depend on the fan having gone out.
void Power14Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  auto R = [&c](double v) { return fpu::Round(c, v); };
  const uint32_t owner = Instance(self).owner;
  const int32_t level = mainloop::kEffectivePowerLevel(c, Instance(self).level);
  // The class selects the fan row; the stats below are read with the level itself.
  const int32_t d = level >= 2 ? level : 1;
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12), direction = frame.Alloc(12), out = frame.Alloc(12), speed = frame.Alloc(12);
  {
    const uint32_t part = PowerCallSlot(c, owner, 38);
    const uint32_t model = PowerCallSlot(c, part, 1);
    const Vec3f at = memory::Ref<Vec3f>(PowerCallSlot(c, owner, 1));
    const int32_t heading = int16_t(PowerCallSlot(c, owner, 3));
    core::kModelNodePointPlaced(c, model, at.x, at.y, at.z, heading, owner + kP14AnimationPlayer, 0, point, 0, 1.0f);
  }
  // A result of 0 means the marker has been reached. The field is cleared before launching, so
  // later updates stop at the first condition and the fan goes out once per instance.
  if (P14(self).marker != 0 &&
      animation::kAnimationPlayerTestMarker(c, owner + kP14AnimationPlayer, P14(self).animation, P14(self).marker, 1) == 0) {
    P14(self).marker = 0;
    const int32_t h = int32_t(PowerCallSlot(c, owner, 3));
    const double ch = math::kCosAngle16(c, h), sh = math::kSinAngle16(c, h);
    const uint32_t x = core::FindExpectedModel(c, "powers", PowerOwnerPack(owner), kP14ItemX);
    const uint32_t y = core::FindExpectedPicture(c, "powers", PowerOwnerPack(owner), kP14ItemY);
    // The fraction is dropped, so 2.9 launches two; a zero or negative count skips the loop.
    const int64_t n = int64_t(std::trunc(double(kStatTableGetNamed05(c, PowerInstanceStats(self), level))));
    for (int64_t i = 0; i < n; ++i) {
      const int32_t a = Power14FanAngle(d, int32_t(i));
      const double sa = math::kSinAngle16(c, a), ca = math::kCosAngle16(c, a);
      // This is (sin(h + a), -cos(h + a)) written out. With h = 0 a quarter turn, 16384, would
      // give (1, 0), straight ahead; 16122 lies 262 units short of it.
      memory::Ref<Vec3f>(direction) = {float(R(R(ch * sa) + R(sh * ca))), float(R(R(sh * sa) - R(ch * ca))), 0.0f};
      const uint32_t block = core::kOperatorNew(c, kP14ProjectileSize);
      // The index still advances, so projectiles after a failed one keep their own angles.
      if (block == 0) continue;  // no projectile without its storage
      const uint32_t e =
          effects::kEffectObjectConstruct(c, block, owner, point, 0, direction, x, y, kP14ProjectileKind, kP14EffectName);
      const uint32_t sound = core::FindExpectedSample(c, "powers", PowerOwnerPack(owner), kP14Sound);
      if (sound != 0) script::kPlaySound(c, sound, e, 1.0f);
      guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, PowerVirtual(e, 2), e, h - kP14HeadingOffset);
      const double s1 = kStatTableGetNamed01(c, PowerInstanceStats(self), level);
      const uint32_t motion = PowerCallSlot(c, e, 34);
      const uint32_t v = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, PowerVirtual(motion, 5), motion, out);
      // The motion's present vector is read, scaled by stat 01 and put back: (0.5, 0.25, 0.125)
      // with a stat of 3 becomes (1.5, 0.75, 0.375). The minimum applied to the stored stat below
      // does not apply here.
      memory::Ref<Vec3f>(speed) = PowerScaled(c, memory::Ref<Vec3f>(v), s1);
      guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PowerVirtual(motion, 4), motion, e, speed);
      const uint32_t record = memory::Load32(e + kP14LinkRecord);
      const uint32_t q = memory::Load32(record + 8);
      const float first = kStatTableGetNamed01(c, PowerInstanceStats(self), level);
      memory::StoreF32(q, first > kP14LeastFirstStat() ? first : kP14LeastFirstStat());
      memory::StoreF32(q + 12, kStatTableGetNamed04(c, PowerInstanceStats(self), level));
      memory::Store8(e + kP14EffectFlags, memory::Load8(e + kP14EffectFlags) | 8);
      const float chance = kStatTableGetNamed11(c, PowerInstanceStats(self), level);
      // The draw is made anew for each projectile, and one equal to the chance leaves the bit
      // clear.
      if (chance > kRandomFloat(c, self)) memory::Store8(record + 13, memory::Load8(record + 13) | 1);
      // The float's bits are passed as a word, not converted to an integer.
      world::kEffectSetLinkedWord(c, e, std::bit_cast<uint32_t>(kScaledValue(c, self)));
      const uint64_t mask = core::kGetStateMask(c, e);
      // In the high word bits 1 to 4 are cleared and bit 3 is set again, so 0xFF becomes 0xE9; the
      // low word goes back as it was read.
      core::kSetStateMask(c, e, uint32_t(mask), (uint32_t(mask >> 32) & ~0x1Eu) | 8);
    }
  }
  // The end call comes last, so nothing here touches the instance after it.
  if (memory::Load8(owner + kP14StartedFlag) & 0x80)
    guest::CallAt<Thiscall, void(uint32_t)>(c, PowerVirtual(self, kInstanceEndSlot), self);
}
GUEST_ROUTINE(kPower14InstanceUpdateAt, Power14Instance::Update, guest::Thiscall);

}  // namespace powers
