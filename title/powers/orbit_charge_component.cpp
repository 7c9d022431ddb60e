/*
 * Keeps a ring of charges turning around an object; they soak up the value carried by a hit record
 * and burst one after another as it fills them. AttachOrbitCharges refreshes the component a
 * target already holds or constructs a new one, whose charges BuildCharges lays out. AbsorbValue
 * then spends charges through ConsumeCharge, while Update moves them through UpdateCharges, hands
 * the power on to objects in reach and decides when it ends; Draw queues the sprites. The methods
 * meet in the present bits, the low nibble of count and the hit countdown inside flags. Update can
 * delete its own component, so self must not be used once it has returned 0.
 */
#include "title/powers/orbit_charge_component.h"

#include <bit>
#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/object_queries.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/powers/shared_power_routines.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {

using math::Vec3f;

namespace {

// Accepts levels 1 to 5 and otherwise leaves the stored level as it was, so a rebuild after this
// call has to read the level back from the component.
constexpr guest::Entry<0x938D5, guest::Thiscall, uint8_t(uint32_t self, uint8_t level)> kOrbitSetLevel;
constexpr guest::Entry<kApplyTargetModifierAt, guest::Cdecl, void(uint32_t target, float a, float cTime, float b)>
    kOrbitApplyModifier;
constexpr guest::Entry<kRemoveTargetModifierAt, guest::Cdecl, void(uint32_t target, float a, float b)>
    kOrbitRemoveModifier;
constexpr guest::Entry<0x93753, guest::Thiscall, uint32_t(uint32_t self)> kOrbitTimerRemaining;
constexpr guest::Entry<0x971D9, guest::Cdecl,
                       uint8_t(uint32_t owner, uint32_t centre, float growth, uint32_t particle, int32_t duration,
                               uint8_t extra, uint16_t startAngle, uint16_t endAngle, int32_t stepFactor)>
    kOrbitAttachGroundRing;
// The argument is the address of a 16-bit word, not the bits themselves.
constexpr guest::Entry<0x971BC, guest::Cdecl, uint8_t(uint32_t mask)> kOrbitHasSingleBit;

// These values are read from the image by address, and several serve more than one step: kOrbitOne
// is the low end of the pulse as well as the top of the glow, so a change to one reaches all its
// uses.
constexpr guest::ImageConstant<float, 0x1B3D70> kOrbitOne;
// Turns ticks into seconds, both for the modifier's duration and for the turn and climb made in
// one update.
constexpr guest::ImageConstant<float, 0x1B479C> kOrbitSecondsPerStep;
constexpr guest::ImageConstant<float, 0x1B4790> kOrbitRefreshFactor;  // also the glow step
constexpr guest::ImageConstant<float, 0x1B47B0> kOrbitCueRate;
constexpr guest::ImageConstant<float, 0x1B4A20> kOrbitPulseStep;
constexpr guest::ImageConstant<float, 0x1BD5D4> kOrbitRingScale;  // also the pulse's top
constexpr guest::ImageConstant<float, 0x1B4788> kOrbitHeightPad;
constexpr guest::ImageConstant<float, 0x1B4984> kOrbitFullTurn;
constexpr guest::ImageConstant<float, 0x1B4990> kOrbitHalf;
constexpr guest::ImageConstant<float, 0x1B4988> kOrbitTurnRate;
constexpr guest::ImageConstant<float, 0x1BD8E4> kOrbitSize;
constexpr guest::ImageConstant<float, 0x1B4954> kOrbitRandomScale;
constexpr guest::ImageConstant<float, 0x1B4F08> kOrbitInnerScale;
// Both the starting height of the inner ring and the lower limit at which a climbing charge turns
// round.
constexpr guest::ImageConstant<float, 0x1B49F4> kOrbitLow;
constexpr guest::ImageConstant<float, 0x1BD8E0> kOrbitInnerStart;
constexpr guest::ImageConstant<float, 0x1BD8D8> kOrbitInnerStep;
constexpr guest::ImageConstant<float, 0x1B4980> kOrbitInnerTurnRate;
constexpr guest::ImageConstant<float, 0x1BD8DC> kOrbitInnerSize;
constexpr guest::ImageConstant<float, 0x1B8AE4> kOrbitFarthest;
constexpr guest::ImageConstant<float, 0x1B4FE8> kOrbitBurstSpeed;
constexpr guest::ImageConstant<float, 0x1B6280> kOrbitFloor;
constexpr guest::ImageConstant<float, 0x1B4FE0> kOrbitJitter;
constexpr guest::ImageConstant<float, 0x1B4A58> kOrbitRise;
constexpr guest::ImageConstant<float, 0x1B5920> kOrbitColourTop;
constexpr guest::ImageConstant<float, 0x1B627C> kOrbitRedGlow;
constexpr guest::ImageConstant<float, 0x1B7F40> kOrbitGreenGlow;
constexpr guest::ImageConstant<float, 0x1BDB24> kOrbitBlueGlow;
constexpr guest::ImageConstant<float, 0x1BD5C4> kOrbitBurstRadius;
constexpr guest::ImageConstant<float, 0x1B47FC> kOrbitQueryWidth;
constexpr guest::ImageConstant<float, 0x1BDA00> kOrbitFade;
constexpr guest::ImageConstant<float, 0x1B4B34> kOrbitSpreadScale;

constexpr uint32_t kOrbitSpritePack = 0x1B47DC, kOrbitSpriteFormat = 0x1BDB18;  // image texts
constexpr uint32_t kOrbitLoopSoundName = 0x1E3998;                               // image word
constexpr uint32_t kOrbitCharge = 0x44B998, kOrbitBurstSpark = 0x44B9F0, kOrbitBurstFlare = 0x44BA48,
                   kOrbitRising = 0x44BAA0, kOrbitRisingHit = 0x44BAF8;
constexpr uint32_t kOrbitZeroVector = 0x2AFA3C;
constexpr uint32_t kOrbitCueColour = 0xFFE99C29;
constexpr uint32_t kOrbitStateGone = 0x800000, kOrbitSpreadable = 0x100000;
constexpr uint32_t kOrbitBurstKind = 0x10000000, kOrbitSpreadExclusion = 0x40820200;
// Layout of the flags byte: bit 0 says the component is alive, bits 1 to 3 hold the hit countdown
// (0 to 7), and bit 4 ends the component once no charge is left. A write to one part has to mask
// the others back in.
constexpr uint8_t kOrbitAlive = 0x01, kOrbitHitMask = 0x0E, kOrbitEndWhenEmpty = 0x10;
constexpr int32_t kOrbitHits = 5, kOrbitBurstParticles = 30, kOrbitFadeTicks = 19, kOrbitSoundHero = 6,
                  kOrbitDownState = 12, kOrbitRingTicks = 20;
constexpr int32_t kOrbitGuardHero = 6;
constexpr guest::Global<uint8_t, 0x2C301C> kOrbitTeardown;
constexpr uint32_t kOrbitPositionSlot = 1, kOrbitHeadingSlot = 3, kOrbitRadiusSlot = 5, kOrbitHeightSlot = 7;
constexpr uint32_t kOrbitNameBytes = 64;

OrbitChargeComponent& Orbit(uint32_t self) { return memory::Ref<OrbitChargeComponent>(self); }
// The owner is held as a handle in the base part and is looked up anew in each method rather than
// kept as an address.
uint32_t OrbitOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + uint32_t(offsetof(LeveledPowerComponent, owner)));
}
// Calls the object's virtual method in the given slot with the object as its sole argument; the
// word it returns may be a plain value or an address, depending on the slot.
uint32_t OrbitSlotWord(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, uint32_t(uint32_t)>(c, PowerObjectSlot(object, slot), object);
}
double OrbitSlotFloat(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<guest::Thiscall, float(uint32_t)>(c, PowerObjectSlot(object, slot), object);
}
// The slot returns an address, and the vector is copied out of it here.
Vec3f OrbitPosition(X86Context& c, uint32_t object) {
  return memory::Ref<Vec3f>(OrbitSlotWord(c, object, kOrbitPositionSlot));
}
// Just the low nibble is the number of charges laid out, present or spent; writers keep the high
// nibble unchanged.
int32_t OrbitCount(uint32_t self) { return Orbit(self).count & 0x0F; }
int32_t OrbitHits(uint32_t self) { return (Orbit(self).flags & kOrbitHitMask) >> 1; }
bool OrbitPresent(uint32_t self, int32_t i) { return (Orbit(self).present >> i) & 1; }
// Needs at least one present bit: for an empty word countr_zero gives 32, which is no valid charge
// index.
int32_t OrbitLowestCharge(uint32_t self) { return std::countr_zero(uint32_t(Orbit(self).present)); }

// The offset turned about the vertical axis by `a` radians.
void OrbitTurn(X86Context& c, Vec3f& v, double a) {
  const double co = std::cos(a), si = std::sin(a);
  // Both coordinates are saved first because the new y needs the old x. A positive angle takes (1,
  // 0) towards negative y: a quarter turn gives (0, -1). The height is left alone.
  const double x = v.x, y = v.y;
  v.x = float(fpu::Round(c, fpu::Round(c, x * co) + fpu::Round(c, y * si)));
  v.y = float(fpu::Round(c, fpu::Round(c, y * co) - fpu::Round(c, x * si)));
}

// Scales the low 16 bits of a random number, so that the charges start at different points of
// their glow and do not brighten together.
float OrbitGlowStart(X86Context& c) {
  return float(fpu::Round(c, double(math::kRandomNext(c) & 0xFFFF) * kOrbitRandomScale()));
}

// The offered value is scaled by the refresh factor before the comparison, and the current value
// is never lowered: a current 100 against an offer that scales to 90 stays 100, while one that
// scales to 110 replaces it.
float OrbitLarger(X86Context& c, float current, float offered) {
  const float scaled = float(fpu::Round(c, double(offered) * kOrbitRefreshFactor()));
  return current < scaled ? scaled : current;
}

// True as soon as one filled player slot with hero index 6 has the gone bit in its state mask or
// is in state 12; with no such hero in play the answer is false.
bool OrbitHeroSixDown(X86Context& c) {
  for (int32_t i = 0; i < state::PlayerSlotCount; ++i) {
    const hero::PlayerSlot& slot = hero::PlayerSlotOf(i);
    if (slot.hero == 0 || slot.heroIndex != kOrbitGuardHero) continue;
    if ((uint32_t(core::kGetStateMask(c, slot.hero)) & kOrbitStateGone) ||
        hero::Hero(slot.hero).currentState == kOrbitDownState)
      return true;
  }
  return false;
}

}  // namespace

// Reads 16 bits at the address: 0x0008 gives 1, while 0x0018 and an empty word give 0. AbsorbValue
// uses it to recognise the last charge.
uint8_t HasSingleBit(uint32_t mask) { return std::popcount(uint32_t(memory::Load16(mask))) == 1 ? 1 : 0; }
GUEST_ROUTINE(0x971BC, HasSingleBit, guest::Cdecl);

// Returns 1 just when a new component has been added; a blocked target, a failed allocation and a
// refresh of an existing component all return 0. The end argument is a delay in ticks from now,
// which Construct turns into an absolute tick.
uint8_t AttachOrbitCharges(X86Context& c, uint32_t target, uint32_t descriptor, uint8_t level, int32_t duration,
                           float capacity, float damage, float strength, int32_t end, uint32_t name) {
  // The blocker is looked for first, so it bars a refresh as well as a new component.
  if (FindPowerComponent(c, target, kOrbitChargeBlockerTypeId)) return 0;
  if (const uint32_t old = FindPowerComponent(c, target, kOrbitChargeTypeId)) {
    if (Orbit(old).base.level != level) {
      kOrbitSetLevel(c, old, level);
      OrbitChargeComponent::BuildCharges(c, old);
    } else {
      // At the same level the spent charges come back by their bits alone: a count of 6 sets 0x3F.
      // Their offsets need no rebuild because UpdateCharges keeps turning spent charges along with
      // the others.
      Orbit(old).present = uint16_t(Orbit(old).present | ((1u << OrbitCount(old)) - 1));
    }
    OrbitChargeComponent& o = Orbit(old);
    o.capacity = OrbitLarger(c, o.capacity, capacity);
    o.burstDamage = OrbitLarger(c, o.burstDamage, damage);
    o.strength = OrbitLarger(c, o.strength, strength);
    // Moving the end tick and the duration by the same amount keeps the stretch between the end
    // tick and the expiry as long as before, and UpdateCharges divides by that stretch.
    o.endTick = int32_t(uint32_t(o.endTick) + uint32_t(duration));
    o.base.duration = int32_t(uint32_t(o.base.duration) + uint32_t(duration));
    return 0;
  }
  const uint32_t at = core::kOperatorNew(c, uint32_t(sizeof(OrbitChargeComponent)));
  if (!at) return 0;
  OrbitChargeComponent::Construct(c, at, target, descriptor, level, duration, capacity, damage, strength, end, name);
  return AddPowerComponentOrDelete(c, target, at) ? 1 : 0;
}
GUEST_ROUTINE(kAttachOrbitChargesAt, AttachOrbitCharges, guest::Cdecl);

// The base constructor comes first since it stores the level, duration and start tick that the
// later steps read. The sprites must be loaded before BuildCharges, which copies them into the
// charges, and the capacity can be shared out just after it, when the count is known.
uint32_t OrbitChargeComponent::Construct(X86Context& c, uint32_t self, uint32_t target, uint32_t descriptor,
                                         uint8_t level, int32_t duration, float capacity, float damage,
                                         float strength, int32_t end, uint32_t name) {
  kLeveledPowerComponentConstruct(c, self, target, descriptor, level, duration, name);
  {
    OrbitChargeComponent& o = Orbit(self);
    o.sound = -1;
    o.capacity = capacity;
    o.burstDamage = damage;
    o.strength = strength;
    o.endTick = end;
    o.base.vtable = kOrbitChargeVtable;
    for (OrbitCharge& charge : o.charges) charge.offset = {0.0f, 0.0f, 0.0f};
    // BuildCharges adds bits to this word and clears none, so it has to start empty.
    o.present = 0;
  }
  components::kParticleGroupRefConstruct(c, self + uint32_t(offsetof(OrbitChargeComponent, group)));
  {
    OrbitChargeComponent& o = Orbit(self);
    // Sets the alive bit and clears the hit countdown and the end-when-empty bit, leaving the top
    // three bits as they were.
    o.flags = uint8_t((o.flags & 0xE0) | kOrbitAlive);
    o.pulse = kOrbitOne();
    // Starts fully transparent; Update raises it over the first ticks.
    o.alpha = 0.0f;
    o.pulseStep = kOrbitPulseStep();
    o.pending = 0.0f;
  }
  // The levels 1 and 7 match what ConsumeCharge works out when no charge has been lost.
  components::kPowerCueConstruct(c, self + uint32_t(offsetof(OrbitChargeComponent, cue)), target, kOrbitCueColour, 1, 7,
                     kOrbitCueRate(), 1, 1);
  Orbit(self).found = 0;
  Orbit(self).endTick = int32_t(uint32_t(Orbit(self).endTick) + uint32_t(state::GameTick));
  // The four sprites are shared by the components and looked up once: the first word tells whether
  // that has been done. The names are formatted with the numbers 1 to 4 and stored at indices 0 to
  // 3.
  if (memory::Load32(kOrbitChargeSprites) == 0) {
    guest::StackFrame frame(c);
    const uint32_t itemName = frame.Alloc(kOrbitNameBytes);
    for (int32_t i = 1; i <= 4; ++i) {
      crt::kSprintf(c, itemName, kOrbitSpriteFormat, i);
      memory::Store32(kOrbitChargeSprites + 4 * uint32_t(i - 1), core::FindExpectedPicture(c, "powers", kOrbitSpritePack, itemName));
    }
  }
  BuildCharges(c, self);
  // Each charge takes an equal part: a capacity of 140 at level 4, with its 14 charges, gives 10
  // each.
  Orbit(self).chargeCapacity = float(fpu::Round(c, double(Orbit(self).capacity) / OrbitCount(self)));
  const float seconds = float(fpu::Round(c, double(uint32_t(duration)) * kOrbitSecondsPerStep()));
  kOrbitApplyModifier(c, target, Orbit(self).strength, seconds, Orbit(self).strength);
  // Up to level 4 the component ends when its last charge is gone. At level 5 the bit stays clear
  // so that Update can set off the burst first, and sets it itself afterwards.
  if (level <= 4) Orbit(self).flags |= kOrbitEndWhenEmpty;
  const uint32_t item =
      core::FindExpectedSample(c, "powers", components::kGetHeroAssetName(c, kOrbitSoundHero), memory::Load32(kOrbitLoopSoundName));
  Orbit(self).sound = script::kPlaySound(c, item, target, 1.0f);
  script::kHoldSound(c, Orbit(self).sound);
  return self;
}
GUEST_ROUTINE(0x977D7, OrbitChargeComponent::Construct, guest::Thiscall);

// Lays the charges out for the stored level: 6 at level 1, 7 at level 2, 8 at level 3, and 8 outer
// plus 6 inner ones at levels 4 and 5. It is used both for a new component and for a change of
// level, and overwrites the offsets, rates, sprites and glow of the charges it lays out.
void OrbitChargeComponent::BuildCharges(X86Context& c, uint32_t self) {
  const uint32_t owner = OrbitOwner(c, self);
  const double r = OrbitSlotFloat(c, owner, kOrbitRadiusSlot);
  // Remembered so that UpdateCharges can tell when the owner's radius has changed and stretch the
  // ring to match.
  Orbit(self).radius = float(r);
  const double ring = fpu::Round(c, r * kOrbitRingScale());
  const double height = fpu::Round(c, OrbitSlotFloat(c, owner, kOrbitHeightSlot) + kOrbitHeightPad());
  const uint8_t level = Orbit(self).base.level;
  int32_t n = 6;
  if (level == 2) n = 7;
  if (level > 2) n = 8;
  Orbit(self).count = uint8_t((Orbit(self).count & 0xF0) | n);
  // The charges stand at equal angles, the first one step round and the last at the full turn:
  // with 7 charges the step is a seventh of kOrbitFullTurn.
  const double step = fpu::Round(c, double(kOrbitFullTurn()) / n);
  double a = step;
  for (int32_t i = 0; i < n; ++i) {
    OrbitCharge& charge = Orbit(self).charges[i];
    charge.offset = {float(ring), 0.0f, float(fpu::Round(c, height * kOrbitHalf()))};
    OrbitTurn(c, charge.offset, a);
    charge.turnRate = kOrbitTurnRate();
    charge.climbRate = 0.0f;
    charge.size = kOrbitSize();
    // The four sprites repeat around the ring: 6 charges take 0, 1, 2, 3, 0, 1.
    charge.texture = memory::Load32(kOrbitChargeSprites + 4 * uint32_t(i % 4));
    a = fpu::Round(c, a + step);
    const float glow = OrbitGlowStart(c);
    Orbit(self).charges[i].glow = glow;
    Orbit(self).charges[i].glowStep = kOrbitRefreshFactor();
    Orbit(self).present = uint16_t(Orbit(self).present | (1u << i));
  }
  if (level <= 3) return;
  double b = kOrbitInnerStart();
  for (int32_t j = 0; j < 6; ++j) {
    // The inner ring follows the outer one in the same array, at indices 8 to 13, so that loops up
    // to the count cover both.
    const int32_t k = n + j;
    OrbitCharge& charge = Orbit(self).charges[k];
    charge.offset = {float(fpu::Round(c, ring * kOrbitInnerScale())), 0.0f, kOrbitLow()};
    OrbitTurn(c, charge.offset, b);
    b = fpu::Round(c, b + kOrbitInnerStep());
    charge.turnRate = kOrbitInnerTurnRate();
    // The inner charges climb at level 5; at level 4 their rate is zero.
    charge.climbRate = level == 5 ? float(fpu::Round(c, height * kOrbitHalf())) : 0.0f;
    charge.size = kOrbitInnerSize();
    charge.texture = memory::Load32(kOrbitChargeSprites + 4 * uint32_t(j % 4));
    const float glow = OrbitGlowStart(c);
    Orbit(self).charges[k].glow = glow;
    Orbit(self).charges[k].glowStep = kOrbitRefreshFactor();
    Orbit(self).present = uint16_t(Orbit(self).present | (1u << k));
  }
  // The highest total, 14, still fits the low nibble, and its bits fit the 16-bit present word. A
  // larger ring would need wider fields.
  Orbit(self).count = uint8_t((Orbit(self).count & 0xF0) | (n + 6));
}
GUEST_ROUTINE(0x93DD1, OrbitChargeComponent::BuildCharges, guest::Thiscall);

// Bits at or above the count are left out, so the result never exceeds the number of charges laid
// out.
int32_t OrbitChargeComponent::CountCharges(uint32_t self) {
  const uint32_t present = Orbit(self).present;
  if (present == 0) return 0;
  return std::popcount(present & ((1u << OrbitCount(self)) - 1));
}
GUEST_ROUTINE(0x93C6C, OrbitChargeComponent::CountCharges, guest::Thiscall);

// Throws out the burst of particles at the charge's place, clears its bit and moves the cue on.
// The offset stays in the array, so the charge keeps its place in the ring for a later refresh.
void OrbitChargeComponent::ConsumeCharge(X86Context& c, uint32_t self, int32_t k) {
  const uint32_t owner = OrbitOwner(c, self);
  guest::StackFrame frame(c);
  auto position = frame.New<Vec3f>();
  auto velocity = frame.New<Vec3f>();
  for (int32_t i = 0; i < kOrbitBurstParticles; ++i) {
    // These particles are emitted outside the particle group, so the owner's position is added to
    // the offset; UpdateCharges passes bare offsets inside the group.
    const Vec3f p = OrbitPosition(c, owner);
    const Vec3f d = Orbit(self).charges[k].offset;
    *position = {float(fpu::Round(c, double(p.x) + d.x)), float(fpu::Round(c, double(p.y) + d.y)),
                 float(fpu::Round(c, double(p.z) + d.z))};
    kGlobalRandomDirection(c, velocity.address);
    const Vec3f u = *velocity;
    const double speed = kOrbitBurstSpeed();
    Vec3f v{float(fpu::Round(c, u.x * speed)), float(fpu::Round(c, u.y * speed)), float(fpu::Round(c, u.z * speed))};
    // Downward directions are mirrored, so no particle starts out moving below the charge.
    if (v.z < 0.0f) v.z = -v.z;
    *velocity = v;
    // Every fourth particle is a flare, beginning with the first: 8 flares and 22 sparks out of
    // 30.
    script::kEmit(c, i % 4 == 0 ? kOrbitBurstFlare : kOrbitBurstSpark, position.address, velocity.address, 0.0f);
  }
  Orbit(self).present = uint16_t(Orbit(self).present & ~(1u << k));
  const int32_t m = CountCharges(self);
  const int32_t n = OrbitCount(self);
  // The cue's levels follow the number of charges lost: with 5 of 6 left they become 2 and 8.
  kSetLevels(c, self + uint32_t(offsetof(OrbitChargeComponent, cue)), n - m + 1, n - m + 7);
}
GUEST_ROUTINE(0x93CA5, OrbitChargeComponent::ConsumeCharge, guest::Thiscall);

// The record holds the attacker's handle at offset 4 and the value at offset 8. The value is
// rewritten in place: zero when the charges take it all, or the remainder once the last charge
// breaks. With no charge present the record is left untouched.
void OrbitChargeComponent::AbsorbValue(X86Context& c, uint32_t self, uint32_t record) {
  if (Orbit(self).present == 0) return;
  // What does not fill a charge is carried over to the next hit. With 10 per charge, a hit of 25
  // uses up two charges and leaves 5 pending, so a following hit of 5 breaks a third.
  Orbit(self).pending = float(fpu::Round(c, double(Orbit(self).pending) + memory::LoadF32(record + 8)));
  // Restarts the countdown at 5 even when no charge breaks, so a small hit also shows.
  Orbit(self).flags = uint8_t((Orbit(self).flags & ~kOrbitHitMask) | (kOrbitHits << 1));
  const Vec3f p = OrbitPosition(c, OrbitOwner(c, self));
  Vec3f s{0.0f, 0.0f, 0.0f};
  const bool attacker = !core::kObjectHandleIs(c, record + 4, 0);
  if (attacker) s = OrbitPosition(c, core::kObjectHandleGet(c, record + 4));
  if (Orbit(self).pending < Orbit(self).chargeCapacity) {
    memory::StoreF32(record + 8, 0.0f);
    return;
  }
  const uint32_t mask = self + uint32_t(offsetof(OrbitChargeComponent, present));
  // Each pass uses up one present charge, so the loop ends at the latest when a single one is
  // left.
  for (;;) {
    // The last charge lets the rest through: with 10 per charge and 25 pending, it breaks and 15
    // goes back into the record.
    if (kOrbitHasSingleBit(c, mask)) {
      const double left = fpu::Round(c, double(Orbit(self).pending) - Orbit(self).chargeCapacity);
      memory::StoreF32(record + 8, float(left));
      Orbit(self).pending = float(left);
      ConsumeCharge(c, self, OrbitLowestCharge(self));
      return;
    }
    // The nearest charge to the attacker takes the hit; one that none is near enough to,
    // or a hit without an attacker, uses up the lowest charge.
    int32_t pick = OrbitLowestCharge(self);
    if (attacker) {
      double best = kOrbitFarthest();
      for (int32_t i = 0; i < OrbitCount(self); ++i) {
        if (!OrbitPresent(self, i)) continue;
        const Vec3f d = Orbit(self).charges[i].offset;
        const double dx = fpu::Round(c, fpu::Round(c, double(p.x) + d.x) - s.x);
        const double dy = fpu::Round(c, fpu::Round(c, double(p.y) + d.y) - s.y);
        const double dz = fpu::Round(c, fpu::Round(c, double(p.z) + d.z) - s.z);
        const double d2 = fpu::Round(c, fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy)) +
                                            fpu::Round(c, dz * dz));
        // Squared distances are compared, so kOrbitFarthest is a limit on the square as well. On a
        // tie the lower index keeps the hit.
        if (d2 < best) {
          best = d2;
          pick = i;
        }
      }
    }
    ConsumeCharge(c, self, pick);
    Orbit(self).pending = float(fpu::Round(c, double(Orbit(self).pending) - Orbit(self).chargeCapacity));
    if (Orbit(self).pending < Orbit(self).chargeCapacity) {
      memory::StoreF32(record + 8, 0.0f);
      return;
    }
  }
}
GUEST_ROUTINE(0x97BFC, OrbitChargeComponent::AbsorbValue, guest::Thiscall);

// Moves the ring on by one update and emits its particles. Update has to place the particle group
// at the owner beforehand, because what is emitted here is given relative to the group.
void OrbitChargeComponent::UpdateCharges(X86Context& c, uint32_t self) {
  const uint32_t owner = OrbitOwner(c, self);
  const double height = fpu::Round(c, OrbitSlotFloat(c, owner, kOrbitHeightSlot) + kOrbitHeightPad());
  components::kParticleGroupRefBegin(c, self + uint32_t(offsetof(OrbitChargeComponent, group)));
  {
    OrbitChargeComponent& o = Orbit(self);
    o.pulse = float(fpu::Round(c, double(o.pulse) + o.pulseStep));
    // The pulse swings between kOrbitOne and kOrbitRingScale; it is put back on the limit before
    // the step changes sign, so it cannot drift outside.
    if (o.pulse > kOrbitRingScale()) {
      o.pulse = kOrbitRingScale();
      o.pulseStep = -o.pulseStep;
    } else if (o.pulse < kOrbitOne()) {
      o.pulse = kOrbitOne();
      o.pulseStep = -o.pulseStep;
    }
  }
  const double radius = OrbitSlotFloat(c, owner, kOrbitRadiusSlot);
  bool rescale = false;
  double scale = 1.0;
  if (float(radius) != Orbit(self).radius) {
    const double was = fpu::Round(c, double(kOrbitRingScale()) * Orbit(self).radius);
    // The ratio of new to old radius: a radius going from 2 to 3 gives 1.5. It is applied to x and
    // y alone, since the height has limits of its own.
    scale = fpu::Round(c, fpu::Round(c, double(kOrbitRingScale()) * radius) / was);
    Orbit(self).radius = float(radius);
    rescale = true;
  }
  guest::StackFrame frame(c);
  auto point = frame.New<Vec3f>();
  auto velocity = frame.New<Vec3f>();
  const double step = kOrbitSecondsPerStep();
  for (int32_t i = 0; i < OrbitCount(self); ++i) {
    const bool present = OrbitPresent(self, i);
    OrbitCharge& charge = Orbit(self).charges[i];
    // The glow stands still for spent charges and during the hit countdown, and goes on from the
    // same point afterwards.
    if (present && OrbitHits(self) == 0) {
      charge.glow = float(fpu::Round(c, double(charge.glow) + charge.glowStep));
      if (charge.glow >= kOrbitOne()) {
        charge.glow = kOrbitOne();
        charge.glowStep = -charge.glowStep;
      } else if (charge.glow <= 0.0f) {
        charge.glow = 0.0f;
        charge.glowStep = -charge.glowStep;
      }
    }
    // Spent charges are moved too; the skip for them comes further down. Otherwise a charge
    // restored by a refresh would come back out of step with the ring.
    OrbitTurn(c, charge.offset, fpu::Round(c, charge.turnRate * step));
    charge.offset.z = float(fpu::Round(c, charge.offset.z + fpu::Round(c, charge.climbRate * step)));
    // Reaching a limit sets a fixed height and reverses the climb. The test includes the limit
    // itself, so the level 4 inner ring, which starts at kOrbitLow without climbing, is moved to
    // kOrbitFloor by its first update.
    if (charge.offset.z <= kOrbitLow()) {
      charge.offset.z = kOrbitFloor();
      charge.climbRate = -charge.climbRate;
    } else if (charge.offset.z >= height) {
      charge.offset.z = float(fpu::Round(c, height - kOrbitOne()));
      charge.climbRate = -charge.climbRate;
    }
    if (rescale) {
      charge.offset.x = float(fpu::Round(c, charge.offset.x * scale));
      charge.offset.y = float(fpu::Round(c, charge.offset.y * scale));
    }
    if (!present) continue;
    kGlobalRandomInUnitSphere(c, point.address);
    const Vec3f u = *point;
    const Vec3f d = Orbit(self).charges[i].offset;
    const double jitter = kOrbitJitter();
    *point = {float(fpu::Round(c, fpu::Round(c, u.x * jitter) + d.x)),
              float(fpu::Round(c, fpu::Round(c, u.y * jitter) + d.y)),
              float(fpu::Round(c, fpu::Round(c, u.z * jitter) + d.z))};
    const uint32_t tick = uint32_t(state::GameTick);
    if (tick % 4 == 0) script::kEmit(c, kOrbitCharge, point.address, kOrbitZeroVector, 0.0f);
    double rise = kOrbitRise();
    const int32_t end = Orbit(self).endTick;
    // Past the end tick the rising particles slow down as the expiry nears. With start 100,
    // duration 300 and end tick 300 the stretch is 100 ticks, so tick 350 gives a share of 0.5 to
    // take from kOrbitOne.
    if (int32_t(tick) > end) {
      const LeveledPowerComponent& base = Orbit(self).base;
      const uint32_t span = base.startTick + uint32_t(base.duration) - uint32_t(end);
      const double share = fpu::Round(c, double(int32_t(tick - uint32_t(end))) / double(span));
      rise = fpu::Round(c, rise * fpu::Round(c, double(kOrbitOne()) - share));
    }
    *velocity = {0.0f, 0.0f, float(rise)};
    // The charge's own offset is passed by address. This relies on a charge taking 36 bytes with
    // the offset at its start, so a change to its fields must be matched here.
    const uint32_t offset = self + uint32_t(offsetof(OrbitChargeComponent, charges)) + 36u * uint32_t(i);
    script::kEmit(c, OrbitHits(self) != 0 ? kOrbitRisingHit : kOrbitRising, offset, velocity.address, 0.0f);
  }
  components::kEndParticleGroup(c, Orbit(self).group.group);
  // Counts down once per update, after the particles, so a hit shows for five updates.
  if (OrbitHits(self) != 0)
    Orbit(self).flags = uint8_t((Orbit(self).flags & ~kOrbitHitMask) | ((OrbitHits(self) - 1) << 1));
}
GUEST_ROUTINE(0x97DEC, OrbitChargeComponent::UpdateCharges, guest::Thiscall);

// Queues a sprite for each present charge at the owner's position plus its offset. During the hit
// countdown the sprite is opaque white; otherwise its colour comes from the charge's glow and the
// shared pulse.
void OrbitChargeComponent::Draw(X86Context& c, uint32_t self) {
  const uint32_t owner = OrbitOwner(c, self);
  for (int32_t i = 0; i < OrbitCount(self); ++i) {
    if (!OrbitPresent(self, i)) continue;
    const OrbitCharge charge = Orbit(self).charges[i];
    int32_t red = 0xFF, green = 0xFF, blue = 0xFF, alpha = 0xFF;
    if (OrbitHits(self) == 0) {
      const double h = charge.glow, p = Orbit(self).pulse, top = kOrbitColourTop();
      const double rest = fpu::Round(c, fpu::Round(c, double(kOrbitOne()) - h) * top);
      // The pulse can push a colour past the top, so the clamp comes after the multiplication and
      // before the truncation.
      const auto channel = [&](double v) {
        v = fpu::Round(c, v * p);
        if (v < 0.0) v = 0.0;
        if (v > top) v = top;
        return fpu::Truncate(v);
      };
      red = channel(fpu::Round(c, fpu::Round(c, h * kOrbitRedGlow()) + rest));
      // Green has no share of the rest, so it is zero at a glow of zero, where red and blue are at
      // their fullest share of the rest.
      green = channel(fpu::Round(c, h * kOrbitGreenGlow()));
      blue = channel(fpu::Round(c, fpu::Round(c, h * kOrbitBlueGlow()) + rest));
      alpha = fpu::Truncate(Orbit(self).alpha);
    }
    const Vec3f p = OrbitPosition(c, owner);
    audio::kQueueSprite(c, float(fpu::Round(c, double(p.x) + charge.offset.x)),
                      float(fpu::Round(c, double(p.y) + charge.offset.y)),
                      float(fpu::Round(c, double(p.z) + charge.offset.z)), 0.0f, charge.size, red, green, blue, alpha,
                      charge.texture, 0, 2);
  }
}
GUEST_ROUTINE(0x979D8, OrbitChargeComponent::Draw, guest::Thiscall);

// Returns 1 while the component lives on and 0 once it has deleted itself. The end tests come
// after the level 5 burst and before the fade, the search and the movement.
uint8_t OrbitChargeComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  if (kOrbitTeardown != 0 && OrbitHeroSixDown(c)) {
    DeletePowerComponent(c, self);
    return 0;
  }
  const uint32_t owner = OrbitOwner(c, self);
  if (Orbit(self).base.level == 5) {
    // At level 5 the cue runs while charges remain. When the last is gone, a ring is attached and
    // the objects the query finds around the owner take the burst damage.
    if (Orbit(self).present != 0) {
      const uint32_t cue = self + uint32_t(offsetof(OrbitChargeComponent, cue));
      guest::CallAt<guest::Thiscall, bool(uint32_t)>(c, PowerObjectSlot(cue, kPowerCueUpdateSlot), cue);
    } else {
      guest::StackFrame frame(c);
      auto centre = frame.New<Vec3f>();
      const uint32_t list = frame.Alloc(4);
      const Vec3f p = OrbitPosition(c, owner);
      *centre = p;
      centre->z = float(fpu::Round(c, double(p.z) + fpu::Round(c, OrbitSlotFloat(c, owner, kOrbitHeightSlot) *
                                                                    kOrbitHalf())));
      kOrbitAttachGroundRing(c, owner, centre.address, kOrbitBurstRadius(), kOrbitBurstSpark, kOrbitRingTicks, 1, 0,
                             0xFFFE, 1);
      const Vec3f at = OrbitPosition(c, owner);
      components::kCastRayAtObjects(c, at.x, at.y, at.z, OrbitSlotWord(c, owner, kOrbitHeadingSlot), kOrbitBurstRadius(),
                             kOrbitQueryWidth(), 0, 16, list, 0, 0.0f, 0, 0, 0);
      // The list links through the first word of each node and keeps the object at offset 12; its
      // links have to be released after the walk.
      for (uint32_t node = memory::Load32(list); node != 0; node = memory::Load32(node)) {
        const uint32_t object = memory::Load32(node + 12);
        const float damage = Orbit(self).burstDamage;
        mainloop::kApplyDamage(c, object, owner, damage, damage, kOrbitBurstKind, 0, 0, 0, 0);
        components::kSpawnBurstByMode(c, owner, object, 0, 0);
      }
      // Together with the empty present word this makes the end test just below delete the
      // component in the same update, so the burst happens once.
      Orbit(self).flags |= kOrbitEndWhenEmpty;
      math::kReleaseLinks(c, list);
    }
  }
  // Ends the component when it is no longer alive, has run out of charges with the end bit set,
  // has no time left, or its owner is gone.
  if (!(Orbit(self).flags & kOrbitAlive) ||
      ((Orbit(self).flags & kOrbitEndWhenEmpty) && Orbit(self).present == 0) || kOrbitTimerRemaining(c, self) == 0 ||
      (uint32_t(core::kGetStateMask(c, owner)) & kOrbitStateGone)) {
    DeletePowerComponent(c, self);
    return 0;
  }
  {
    guest::StackFrame frame(c);
    auto up = frame.New<Vec3f>();
    *up = {0.0f, kOrbitOne(), 0.0f};
    // Has to come before UpdateCharges, whose particles are placed relative to this transform.
    components::kSetTransformFromDirection(c, self + uint32_t(offsetof(OrbitChargeComponent, group)),
                            OrbitSlotWord(c, owner, kOrbitPositionSlot), up.address);
  }
  const int32_t remaining = int32_t(kOrbitTimerRemaining(c, self));
  // Fades in while at most 19 ticks have passed and out while at most 19 remain: with a duration
  // of 100, in at 81 or more remaining and out at 19 or fewer. For very short durations the
  // fade-in wins.
  if (Orbit(self).base.duration - remaining <= kOrbitFadeTicks)
    Orbit(self).alpha = float(fpu::Round(c, double(Orbit(self).alpha) + kOrbitFade()));
  else if (remaining <= kOrbitFadeTicks)
    Orbit(self).alpha = float(fpu::Round(c, double(Orbit(self).alpha) - kOrbitFade()));

  const uint32_t found = self + uint32_t(offsetof(OrbitChargeComponent, found));
  {
    // The exclusion mask is a global shared with other queries, so both words are saved, replaced
    // for this one search and put back straight after it.
    const uint32_t savedLow = memory::Load32(core::kQueryExcludeMask);
    const uint32_t savedHigh = memory::Load32(core::kQueryExcludeMask + 4);
    memory::Store32(core::kQueryExcludeMask, kOrbitSpreadExclusion);
    memory::Store32(core::kQueryExcludeMask + 4, 0);
    const Vec3f at = OrbitPosition(c, owner);
    const uint32_t heading = OrbitSlotWord(c, owner, kOrbitHeadingSlot);
    const float reach = float(fpu::Round(c, OrbitSlotFloat(c, owner, kOrbitRadiusSlot) * kOrbitSpreadScale()));
    components::kCastRayAtObjects(c, at.x, at.y, at.z, heading, reach, kOrbitQueryWidth(), 0, 8, found, 0, 0.0f, 0, 0, 0);
    memory::Store32(core::kQueryExcludeMask, savedLow);
    memory::Store32(core::kQueryExcludeMask + 4, savedHigh);
  }
  UpdateCharges(c, self);
  for (uint32_t node = Orbit(self).found; node != 0; node = memory::Load32(node)) {
    const uint32_t object = memory::Load32(node + 12);
    if (!(uint32_t(core::kGetStateMask(c, object)) & kOrbitSpreadable)) continue;
    // Holders are skipped because attaching to them would count as a refresh and lengthen their
    // duration; neighbours would then keep extending one another with every update.
    if (FindPowerComponent(c, object, kOrbitChargeTypeId)) continue;
    const OrbitChargeComponent& o = Orbit(self);
    // The copy gets the time that remains, not the full duration. The end tick goes in as a delay
    // because Construct adds the current tick again: an end tick of 500 at tick 450 is passed as
    // 50. A zero name selects the default name.
    AttachOrbitCharges(c, object, o.base.descriptor, o.base.level, int32_t(kOrbitTimerRemaining(c, self)), o.capacity,
                       o.burstDamage, o.strength, int32_t(uint32_t(o.endTick) - uint32_t(state::GameTick)), 0);
  }
  math::kReleaseLinks(c, found);
  return 1;
}
GUEST_ROUTINE(0x9A2E9, OrbitChargeComponent::Update, guest::Thiscall);

// Undoes the sound, the modifier, the found list and the cue before the base part. The owner's
// handle lies in the base, so the modifier has to be removed before kRegisteredObjectDestroy runs.
void OrbitChargeComponent::Destroy(X86Context& c, uint32_t self) {
  Orbit(self).base.vtable = kOrbitChargeVtable;
  script::kStopSound(c, Orbit(self).sound);
  kOrbitRemoveModifier(c, OrbitOwner(c, self), Orbit(self).strength, Orbit(self).strength);
  math::kReleaseLinks(c, self + uint32_t(offsetof(OrbitChargeComponent, found)));
  kPowerCueDestroy(c, self + uint32_t(offsetof(OrbitChargeComponent, cue)));
  // From here on the object counts as its base class, so virtual calls made during the last step
  // reach the base's table and not methods that use the parts already torn down.
  Orbit(self).base.vtable = kLeveledPowerComponentVtable;
  components::kRegisteredObjectDestroy(c, self);
}
GUEST_ROUTINE(0x93C16, OrbitChargeComponent::Destroy, guest::Thiscall);

// Bit 0 of flags asks for the memory to be freed as well; without it the object is just torn down.
// The returned address is no longer usable after a free.
uint32_t OrbitChargeComponent::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x979BC, OrbitChargeComponent::DeletingDestructor, guest::Thiscall);

}  // namespace powers
