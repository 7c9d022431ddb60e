// The hero's blows against one target: the damage service runs with the hero as attacker, the
// impact effect is placed in front of the hero, and the blow counts as landed when the
// target's current health changed.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/player_slots.h"
#include "title/math/vector.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/scene/entries.h"
#include "title/core/missing_items.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// These constants are read from guest memory at their image addresses when called, so a value
// planted there takes effect on the next blow.
constexpr guest::ImageConstant<float, 0x1B49F4> kStrikeWholeValueBias;
constexpr guest::ImageConstant<float, 0x1B4A6C> kStrikeImpactReach;
constexpr guest::ImageConstant<float, 0x1B4A58> kStrikeImpactHeight;
constexpr guest::ImageConstant<float, 0x1B4FD4> kStrikeImpactSize;
constexpr guest::ImageConstant<float, 0x1B7F50> kStrikeEyeHeight;
constexpr guest::ImageConstant<float, 0x1B3D70> kStrikeOne;
constexpr guest::ImageConstant<float, 0x1B4990> kStrikeHalf;

constexpr uint32_t kStrikeOptionRecord = 0x2ADF14;
constexpr uint32_t kStrikeLevelWord = 0x2AFD54;
constexpr uint32_t kStrikeRandomState = 0x2AFA28;
constexpr uint32_t kStrikeSoundNames = 0x1E37CC;
constexpr uint32_t kStrikeSoundPack = 0x1B47DC;
constexpr uint32_t kStrikeGameObjectType = 0x1DCEC4;
constexpr uint32_t kStrikeSoundCarryType = 0x1E37B0;
constexpr uint32_t kStrikeNoBlowBit = 0x8;
// Covers bits 16 to 20 and 26 to 30. A kind with one of them set only gains bit 0 in StrikeKind.
constexpr uint32_t kStrikeDirectedKinds = 0x7C1F0000;
// Bit 26 lies inside the mask above, so putting a finished kind through StrikeKind again leaves it
// unchanged.
constexpr uint32_t kStrikePlainKind = 0x4000001;
constexpr uint32_t kStrikePositionSlot = 1;
constexpr uint32_t kStrikeHeightSlot = 7;
// A game object's impact kind (slot 11) and variant (slot 13) take no argument.
constexpr uint32_t kStrikeSurfaceKindSlot = 11;
constexpr uint32_t kStrikeSurfaceQuerySlot = 13;
constexpr uint32_t kStrikeCarryHolderSlot = 36;
constexpr uint32_t kStrikeHolderHandleSlot = 2;
constexpr uint32_t kStrikeHealthHolderSlot = 40;
constexpr uint32_t kStrikeWholeValueSlot = 7;
constexpr uint32_t kStrikeCurrentValueSlot = 9;
constexpr uint32_t kStrikeRayKind = 15;
// The words the impact effect reads after the five the blows always passed: 0.0 and 2, as the
// melee hit passes them.
constexpr int32_t kStrikeImpactSpread = 0;  // the bits of 0.0
constexpr uint32_t kStrikeImpactFlags = 2;

// Two loads: the object's first word is its table, and the table holds four-byte entries. The
// result is only the function's address, so the caller still has to pass the object.
uint32_t StrikeVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }
uint32_t StrikeCall(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StrikeVirtual(object, slot), object);
}
double StrikeCallFloat(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, double(uint32_t)>(c, StrikeVirtual(object, slot), object);
}
// Slot 1 returns the address of the position. The vector is copied out here, so later guest calls
// cannot change a value already taken.
Vec3f StrikePosition(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(StrikeCall(c, object, kStrikePositionSlot));
}
// The target's value through its health holder: slot 7 its whole value, slot 9 its current one.
double StrikeHealthValue(X86Context& c, uint32_t target, uint32_t slot) {
  // The value slot is called on the holder that the target's slot 40 returns, not on the target
  // itself.
  return StrikeCallFloat(c, StrikeCall(c, target, kStrikeHealthHolderSlot), slot);
}
// The whole value divided by the attack scale, plus the bias, rounded after each step. With 40, a
// scale of 2 and a bias of 0.25 the blow is 20.25.
double StrikeWholeValueBlow(X86Context& c, uint32_t target) {
  const double whole = StrikeHealthValue(c, target, kStrikeWholeValueSlot);
  return fpu::Round(c, fpu::Round(c, whole / components::kGetAttackScale(c)) + double(kStrikeWholeValueBias()));
}
// For example 0x2 has no directed bit and becomes 0x4000003, while 0x00100000 has one and becomes
// 0x00100001. Bit 21 is outside the mask, so 0x00200000 becomes 0x04200001.
uint32_t StrikeKind(uint32_t kind) { return kind | ((kind & kStrikeDirectedKinds) != 0 ? 1u : kStrikePlainKind); }

// Places the impact effect in front of the hero and returns its point.
Vec3f StrikeImpact(X86Context& c, uint32_t self, uint32_t target) {
  const Vec3f p = StrikePosition(c, self);
  // The heading is a signed 16-bit angle in which 0x4000 is a quarter turn.
  const int32_t heading = int16_t(memory::Load16(self + 4));
  guest::StackFrame frame(c);
  // The effect takes its point by address, so the three floats need a place in guest memory.
  const uint32_t point = frame.Alloc(12);
  const double reach = kStrikeImpactReach();
  Vec3f q;
  // Product and sum are rounded separately, then narrowed to float; merging the steps could change
  // the last bit. At heading 0x4000 and reach 3, a hero at (10, 20) gets (10, 23).
  q.x = float(fpu::Round(c, double(p.x) + fpu::Round(c, math::kCosAngle16(c, heading) * reach)));
  q.y = float(fpu::Round(c, double(p.y) + fpu::Round(c, math::kSinAngle16(c, heading) * reach)));
  q.z = float(fpu::Round(c, double(p.z) + kStrikeImpactHeight()));
  memory::Ref<Vec3f>(point) = q;
  const int32_t hero = PlayerSlotOf(Hero(self).player).heroIndex;
  const int32_t carry = Hero(self).carryMode;
  int32_t variant = 1;
  // The option is parsed only for hero index 3. A positive carry mode keeps variant 1 for this
  // hero and for index 11.
  if (hero == 3 && session::kParseGlobalNumberOption(c) == 11 && carry <= 0) {
    variant = 20;
  } else if (hero == 11 && carry <= 0) {
    variant = 21;
  }
  // Slot 13 is asked before slot 11 and its answer goes nowhere. The tests expect both calls on
  // the target.
  StrikeCall(c, target, kStrikeSurfaceQuerySlot);
  const int32_t surface = int32_t(StrikeCall(c, target, kStrikeSurfaceKindSlot));
  components::kSpawnImpactEffect(c, point, kStrikeImpactSize(), variant, 0, surface, kStrikeImpactSpread, kStrikeImpactFlags);
  return q;
}

// A ray of the level's height field from a start along a vector: 0 or more is a hit.
bool StrikeRayHits(X86Context& c, Vec3f s, Vec3f v) {
  // The level word is loaded for each ray, so the ray follows whatever level is current.
  return scene::kRaycastFloorPatches(c, memory::Load32(kStrikeLevelWord), s.x, s.y, s.z, v.x, v.y, v.z, kStrikeOne(),
                                    kStrikeRayKind) >= 0.0;
}

// A damage bound: the product rounded half away from zero, converted toward zero.
int32_t StrikeScaledBound(const X86Context& c, int32_t word, float scale) {
  // 15 at scale 1.5 gives 22.5, then 23; -3 gives -4.5, then -5. The half is taken away below zero
  // so that negative bounds also move outward.
  const double p = fpu::Round(c, double(word) * double(scale));
  const double v = p >= 0.0 ? fpu::Round(c, p + double(kStrikeHalf())) : fpu::Round(c, p - double(kStrikeHalf()));
  // The open limits admit values that still truncate into range, such as -2147483648.5. Anything
  // beyond them, and NaN through the negated test, becomes INT32_MIN before the cast could be
  // undefined.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return int32_t(v);
}

}  // namespace

// The range comes from the caller: the player slot is neither read for damage nor changed, and no
// line of sight is tested.
uint8_t HeroCharacterStrikeWithDamage(X86Context& c, uint32_t self, uint32_t target, float minimum, float maximum,
                                        uint32_t flags, uint32_t last) {
  if ((Hero(self).base.stateMaskLow & kStrikeNoBlowBit) != 0) return 0;
  // The option replaces both bounds with the same blow, kept as a fraction, unlike in
  // HeroCharacterStrikeTarget, which truncates it.
  if (mainloop::kHasFlag1(c, kStrikeOptionRecord) != 0) minimum = maximum = float(StrikeWholeValueBlow(c, target));
  const uint32_t kind = StrikeKind(flags);
  // Must be read before the damage is applied, because the result is judged by comparing it with
  // the value afterwards.
  const double before = StrikeHealthValue(c, target, kStrikeCurrentValueSlot);
  const uint32_t hit = mainloop::kApplyDamage(c, target, self, minimum, maximum, kind, 0, 0, 0, last);
  const double after = StrikeHealthValue(c, target, kStrikeCurrentValueSlot);
  // No hit means no effect, whatever the health did. A hit that leaves health unchanged still
  // shows the effect but returns 0.
  if (hit == 0) return 0;
  StrikeImpact(c, self, target);
  return after != before ? 1 : 0;
}
GUEST_ROUTINE(kStrikeWithDamageAt, HeroCharacterStrikeWithDamage, guest::Thiscall);

// The scale also selects the path. Zero keeps the slot's range and requires a line of sight; any
// other value rescales the range and casts no ray. The rescaled range stays in the player slot
// after the call, so later blows start from it.
uint8_t HeroCharacterStrikeTarget(X86Context& c, uint32_t self, uint32_t target, float scale, uint32_t kindWord,
                                    uint32_t last) {
  if ((Hero(self).base.stateMaskLow & kStrikeNoBlowBit) != 0) return 0;
  PlayerSlot& slot = PlayerSlotOf(Hero(self).player);
  if (scale == 0.0f) {
    const Vec3f h = StrikePosition(c, self);
    const Vec3f t = StrikePosition(c, target);
    // Both rays start from the hero's position raised by the eye height. With the hero at z 1, a
    // raise of 2 and the target at z 2, the first ray starts at 3 and drops by 1.
    const Vec3f s{h.x, h.y, float(fpu::Round(c, double(h.z) + kStrikeEyeHeight()))};
    const Vec3f toTarget{float(fpu::Round(c, double(t.x) - s.x)), float(fpu::Round(c, double(t.y) - s.y)),
                         float(fpu::Round(c, double(t.z) - s.z))};
    // A hit on the first ray does not yet refuse the blow; it only leads to a second try. One
    // clear ray is enough.
    if (StrikeRayHits(c, s, toTarget)) {
      const double th = fpu::Round(c, StrikeCallFloat(c, target, kStrikeHeightSlot) * double(kStrikeOne()));
      const double hh = fpu::Round(c, StrikeCallFloat(c, self, kStrikeHeightSlot) * double(kStrikeOne()));
      const Vec3f t2 = StrikePosition(c, target);
      const Vec3f h2 = StrikePosition(c, self);
      // The second vector compares the tops of the two figures but still starts at the raised eye
      // point. With target z 2 and height 6, hero z 1 and height 4, it rises by 8 - 5 = 3.
      const Vec3f between{float(fpu::Round(c, double(t2.x) - h2.x)), float(fpu::Round(c, double(t2.y) - h2.y)),
                          float(fpu::Round(c, fpu::Round(c, double(t2.z) + th) - fpu::Round(c, double(h2.z) + hh)))};
      if (StrikeRayHits(c, s, between)) return 0;
    }
  } else {
    // Both bounds are stored as whole numbers, and the damage call below reads them back from the
    // slot.
    PlayerSlotOf(Hero(self).player).damageMin = StrikeScaledBound(c, slot.damageMin, scale);
    PlayerSlotOf(Hero(self).player).damageMax = StrikeScaledBound(c, slot.damageMax, scale);
  }
  // Runs after either path, so the option overrides a range that was just scaled.
  if (mainloop::kHasFlag1(c, kStrikeOptionRecord) != 0) {
    const double v = StrikeWholeValueBlow(c, target);
    // Truncates toward zero, so 20.75 becomes 20. Out-of-range values and NaN become INT32_MIN, as
    // in StrikeScaledBound.
    const int32_t blow = !(v > -2147483649.0 && v < 2147483648.0) ? INT32_MIN : int32_t(v);
    PlayerSlot& s = PlayerSlotOf(Hero(self).player);
    s.damageMin = s.damageMax = s.oneBlowWord = blow;
  }
  const uint32_t kind = StrikeKind(kindWord);
  const double before = StrikeHealthValue(c, target, kStrikeCurrentValueSlot);
  const PlayerSlot& s = PlayerSlotOf(Hero(self).player);
  const uint32_t hit =
      mainloop::kApplyDamage(c, target, self, float(s.damageMin), float(s.damageMax), kind, 0, 0, 0, last);
  const double after = StrikeHealthValue(c, target, kStrikeCurrentValueSlot);
  if (hit == 0) return 0;
  const Vec3f point = StrikeImpact(c, self, target);
  if (Hero(self).carryMode == 1) {
    // One step of a linear congruential generator, wrapping at 32 bits. The new state is stored
    // back at once, so the step is spent even if no sound follows.
    const uint32_t state = memory::Load32(kStrikeRandomState) * 0x19660Du + 0x3C6EF35Fu;
    memory::Store32(kStrikeRandomState, state);
    // The choice uses the upper half of the state. From state 7 the next is 1025555898, whose
    // upper half 15648 leaves 3 when divided by 5, so the fourth name is taken.
    const uint32_t name = memory::Load32(kStrikeSoundNames + 4 * ((state >> 16) % 5));
    const uint32_t holder = StrikeCall(c, self, kStrikeCarryHolderSlot);
    const uint32_t handle = StrikeCall(c, holder, kStrikeHolderHandleSlot);
    const uint32_t node = memory::Load32(handle);
    // An empty handle leads to a carried object of 0 instead of a read through a null node.
    const uint32_t carried = node != 0 ? memory::Load32(node + 12) : 0;
    // The sound depends on the carried object's runtime type, and it plays at the impact point
    // even when health did not change.
    if (crt::kDynamicCast(c, carried, 0, kStrikeGameObjectType, kStrikeSoundCarryType, 0) != 0) {
      if (const uint32_t item = core::FindExpectedSample(c, "hero", kStrikeSoundPack, name)) {
        audio::kPlaySoundAtAt6C759(c, item, point.x, point.y, point.z, 1.0f);
      }
    }
  }
  return after != before ? 1 : 0;
}
GUEST_ROUTINE(kStrikeTargetAt, HeroCharacterStrikeTarget, guest::Thiscall);

}  // namespace hero
