// Damage between objects: the hit record and the damage routine.

#include "title/damage/apply_damage.h"

#include "host/runtime/fpu.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/core/object_system.h"
#include "title/damage/damage_tuning.h"
#include "title/libs/entries.h"
#include "title/main/game_state.h"
#include "title/math/constants.h"
#include "title/math/vector.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/damage/entries.h"
#include "title/core/missing_items.h"

namespace damage {
namespace {

using components::CallObjectSlot;
using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0xCE815, Cdecl, void(uint32_t object)> kDamageRollAIMode20;
// Called with a whole number of 0 to 65535 and the span of the damage range; its result is the
// offset added to the minimum.
constexpr Entry<0x45327, Cdecl, double(float a, float b)> kDamageFloatRemainder;
constexpr Entry<0x4B575, Thiscall, void(uint32_t self, uint32_t target, int32_t player)> kDamageShowTarget;

// Serves as the neutral scale, the widening of the damage range, the radius of the spark sphere
// and the least damage that shows a number or drains a hero's meter, so a new value would shift
// all of these.
constexpr guest::ImageConstant<float, 0x1B3D70> kDamageOne;
constexpr guest::ImageConstant<float, 0x1B4944> kDamagePlayerBoost;  // option 0x10
constexpr guest::ImageConstant<float, 0x1B8A40> kDamageHalf;  // option 0x40, blocked hits, heroes, sparks
constexpr guest::ImageConstant<float, 0x1B4788> kDamageHeavy;
constexpr guest::ImageConstant<float, 0x1B5918> kDamageJoinedHero;
constexpr guest::ImageConstant<float, 0x1B4794> kKnockA;
constexpr guest::ImageConstant<float, 0x1B5904> kKnockB;
constexpr guest::ImageConstant<float, 0x1B4798> kKnockC;
constexpr guest::ImageConstant<float, 0x1B58D8> kKnockD;
constexpr guest::ImageConstant<float, 0x1B4A68> kKnockE;
constexpr guest::ImageConstant<float, 0x1B4FF8> kKnockF;
constexpr guest::ImageConstant<float, 0x1B49F4> kKnockG;  // also the sparks' base speed
constexpr guest::ImageConstant<float, 0x1B4A70> kKnockH;
// Has to bring a 16-bit draw into 0..2, because SparkSpread then subtracts kDamageOne to centre it
// on zero.
constexpr guest::ImageConstant<float, 0x1B5894> kSparkDrawScale;
constexpr guest::ImageConstant<float, 0x1B4FD4> kSparkSpread;
constexpr guest::ImageConstant<float, 0x1B3D48> kHitDisplayThreshold;

constexpr uint32_t kOptionByte = 0x2ADF14;
constexpr uint32_t kFirstHero = 0x44A88C;  // the hero of the first player slot
constexpr uint32_t kBlockSoundPack = 0x1B47DC;
constexpr uint32_t kBlockSoundItem = 0x1B8E04;
constexpr uint32_t kAmountFormat = 0x1B4820;
constexpr uint32_t kRewardTableKey = 0x1B4CC8;
constexpr uint32_t kRewardColumnKey = 0x1B8DF8;
constexpr uint32_t kGameObjectType = 0x1DCEC4;
constexpr uint32_t kHandleHolderType = 0x1DE614;  // keeps a handle to its owner at +92
constexpr uint32_t kHandleHolderOwner = 92;
constexpr uint32_t kHeroPlayerIndex = 872;
// Room for the longest signed 32-bit decimal, -2147483648 with 11 characters, and a closing zero.
constexpr uint32_t kAmountTextSize = 12;
// Bytes allocated before kFloatingTextObjectConstruct fills them in, so it must cover the whole
// object.
constexpr uint32_t kDamageNumberSize = 168;
constexpr int32_t kSmallRewardMost = 13;
constexpr int32_t kHeavyVoiceLine = 15;
constexpr int32_t kGuardAIMode = 20;
constexpr int kSparkCount = 50;

// Slots of the target's members.
constexpr uint32_t kSlotAI = 35;
constexpr uint32_t kSlotAttachment = 37;
// Slot numbers count within the table of the object they are called on: this 9 is the target's,
// while kControllerModeSlot and kListHitSlot are also 9 but belong to the AI controller and the
// attacker's component list.
constexpr uint32_t kSlotKnockSelect = 9;
constexpr uint32_t kVitalsFlagsSlot = 5;
constexpr uint32_t kAIControllerSlot = 6;
constexpr uint32_t kAIParametersSlot = 12;
constexpr uint32_t kKeepChanceSlot = 19;
constexpr uint32_t kControllerEffectsSlot = 8;
constexpr uint32_t kControllerModeSlot = 9;
constexpr uint32_t kAttachmentParentSlot = 5;
constexpr uint32_t kListHitSlot = 9;
constexpr uint32_t kHasEntrySlot = 14;

uint64_t Mask(X86Context& c, uint32_t object) { return core::kGetStateMask(c, object); }
// True when at least one of the bits is set, not only when all are; HasHigh works the same way on
// the upper 32 bits, so a bit constant must be paired with the right half.
bool HasLow(X86Context& c, uint32_t object, uint32_t bits) { return uint32_t(Mask(c, object)) & bits; }
bool HasHigh(X86Context& c, uint32_t object, uint32_t bits) { return uint32_t(Mask(c, object) >> 32) & bits; }

uint32_t Slot(X86Context& c, uint32_t object, uint32_t slot) {
  return CallObjectSlot<uint32_t(uint32_t)>(c, object, slot);
}
// The slot yields a guest address, and the vector is copied out of it, so later movement of the
// object does not change a position already taken.
math::Vec3f Position(X86Context& c, uint32_t object) {
  return memory::Ref<math::Vec3f>(Slot(c, object, core::kSlotPosition));
}
double Health(X86Context& c, uint32_t object) {
  const uint32_t vitals = Slot(c, object, components::kSlotVitals);
  return CallObjectSlot<double(uint32_t)>(c, vitals, components::kVitalsCurrentSlot);
}

// The routine's own argument slots, which it scales in place.
struct ArgumentSlots {
  // Guest address of the first argument. The target is at +0 and the attacker at +4, which puts
  // the range at +8 and +12 and the flags at +16.
  uint32_t at;
  float& minimum() const { return memory::Ref<float>(at + 8); }
  float& maximum() const { return memory::Ref<float>(at + 12); }
  uint32_t& flags() const { return memory::Ref<uint32_t>(at + 16); }
  // Both ends take the same factor, each rounded before it is narrowed to float. Successive calls
  // multiply up, so a hit can carry several factors.
  void Scale(X86Context& c, double factor) const {
    minimum() = float(fpu::Round(c, minimum() * factor));
    maximum() = float(fpu::Round(c, maximum() * factor));
  }
};

// Changes only the current amount; baseAmount keeps the value that was drawn.
void ScaleAmount(X86Context& c, uint32_t event, double factor) {
  DamageEvent& e = memory::Ref<DamageEvent>(event);
  e.amount = float(fpu::Round(c, e.amount * factor));
}

// The target's keep chance in percent against one draw.
bool KeepChanceRoll(X86Context& c, uint32_t target) {
  const uint32_t parameters = Slot(c, Slot(c, target, kSlotAI), kAIParametersSlot);
  // The byte is read as signed, so 0x80 and above become negative and can never pass the test
  // below.
  const int32_t p = int8_t(CallObjectSlot<uint8_t(uint32_t)>(c, parameters, kKeepChanceSlot));
  const int32_t r = int32_t((math::kRandomNext(c) & 0xFFFF) % 100);
  // The draw r is 0 to 99 and equality passes: a chance of 0 still succeeds when r is 0, and 99
  // succeeds every time.
  return p >= r;
}

// Weakens the two keep flags by up to two rolls. A passed first roll leaves the flags alone; a
// failed one removes A, or, if B was set, removes both and lets a second roll give A back. With a
// chance of 49, B survives about half the time, turns into A about a quarter and vanishes about a
// quarter. Without either flag no random number is consumed.
uint32_t RollKeepChance(X86Context& c, uint32_t target, uint32_t flags) {
  if (!(flags & (kFlagKeepChanceA | kFlagKeepChanceB))) return flags;
  if (KeepChanceRoll(c, target)) return flags;
  if (!(flags & kFlagKeepChanceB)) return flags & ~kFlagKeepChanceA;
  const uint32_t rest = flags & ~(kFlagKeepChanceA | kFlagKeepChanceB);
  return KeepChanceRoll(c, target) ? rest | kFlagKeepChanceA : rest;
}

// The amount from minimum up to (maximum - minimum) + 1 on the second generator.
float DrawAmount(X86Context& c, float minimum, float maximum) {
  // An empty or reversed range returns without advancing the generator. A range zeroed for a
  // shielded target ends here with 0.
  if (minimum >= maximum) return minimum;
  // One step of a linear congruential generator, wrapping modulo 2^32. The new state is stored for
  // the next draw, and only its upper half is used because the low bits of such a generator repeat
  // after short periods.
  const uint32_t state = state::SessionSecondRandomState * 1664525u + 1013904223u;
  state::SessionSecondRandomState = state;
  // The extra one makes a whole-number maximum reachable: for 10 to 14 the span is 5, and a state
  // half of 23 leaves 3, giving 13.
  const float span = float(fpu::Round(c, fpu::Round(c, double(maximum) - minimum) + kDamageOne()));
  const double r = kDamageFloatRemainder(c, float(state >> 16), span);
  return float(fpu::Round(c, double(minimum) + r));
}

// Running sum of pushes along one direction. Set discards what was gathered and Add builds on it;
// Add rounds the product before the sum, so merging the two steps could change the last bits.
struct Knock {
  math::Vec3f i{0.0f, 0.0f, 0.0f};
  void Set(X86Context& c, const math::Vec3f& v, double k) {
    i = {float(fpu::Round(c, v.x * k)), float(fpu::Round(c, v.y * k)), float(fpu::Round(c, v.z * k))};
  }
  void Add(X86Context& c, const math::Vec3f& v, double k) {
    i = {float(fpu::Round(c, i.x + fpu::Round(c, v.x * k))), float(fpu::Round(c, i.y + fpu::Round(c, v.y * k))),
         float(fpu::Round(c, i.z + fpu::Round(c, v.z * k)))};
  }
};

// The knock-back from the attacker's direction and the flags; zero when the two stand at one x, y.
math::Vec3f KnockBack(X86Context& c, uint32_t target, const math::Vec3f& dir, uint32_t flags) {
  Knock k;
  // Also the case without an attacker, whose direction stays zero. Leaving here keeps a
  // zero-length vector away from the normalization.
  if (dir.x == 0.0f && dir.y == 0.0f) return k.i;
  guest::StackFrame frame(c);
  // The direction runs from target to attacker, so it is negated to push the target away.
  auto vp = frame.New<math::Vec3f>();
  *vp = {-dir.x, -dir.y, -dir.z};
  math::kVec3Normalize(c, vp.address);
  const math::Vec3f v = *vp;
  // Any bit of this group selects the strong pushes and returns before the 0x10000 to 0x100000
  // bits are looked at; the two families never add up.
  if (flags & kFlagsKnockBack) {
    // Has to come first, since Set overwrites the sum. It also replaces the upward part with a
    // fixed value, which the later pushes keep because their direction is flat.
    if (flags & 0x20000000) {
      k.Set(c, v, kKnockA());
      k.i.z = kKnockB();
    }
    if (flags & 0x10000000) k.Add(c, v, kKnockC());
    if (flags & 0x40000000) k.Add(c, v, kKnockD());
    if (flags & kFlagKeepChanceB) k.Add(c, v, kKnockE());
    if (flags & kFlagKeepChanceA) {
      // The target chooses the strength for flag A; a selector other than 0 or 1 adds no push.
      const uint8_t select = CallObjectSlot<uint8_t(uint32_t)>(c, target, kSlotKnockSelect);
      if (select == 0) k.Add(c, v, kKnockF());
      else if (select == 1) k.Add(c, v, kKnockG());
    }
    return k.i;
  }
  // These bits are cumulative: 0x30000 pushes by kKnockD and kKnockH together along the same
  // direction.
  if (flags & 0x10000) k.Set(c, v, kKnockD());
  if (flags & 0x20000) k.Add(c, v, kKnockH());
  if (flags & 0x40000) k.Add(c, v, kKnockB());
  if (flags & 0x80000) k.Add(c, v, kKnockA());
  if (flags & 0x100000) k.Add(c, v, kKnockC());
  return k.i;
}

// Three draws mapped to -1..1, drawn again while they fall outside the unit sphere: the
// number of rounds is the generator's.
math::Vec3f SparkSpread(X86Context& c) {
  for (;;) {
    float d[3];
    // All three draws of a round are consumed even if the first already lies far out. The
    // generator is the one KeepChanceRoll uses, so the number of rounds also shifts later rolls.
    for (float& x : d) {
      const double r = double(math::kRandomNext(c) & 0xFFFF);
      x = float(fpu::Round(c, fpu::Round(c, r * kSparkDrawScale()) - kDamageOne()));
    }
    double s = fpu::Round(c, fpu::Round(c, double(d[0]) * d[0]) + fpu::Round(c, double(d[1]) * d[1]));
    s = fpu::Round(c, s + fpu::Round(c, double(d[2]) * d[2]));
    // Points exactly on the sphere are accepted. Rejecting the corners of the cube, nearly half of
    // its volume, keeps the directions evenly spread.
    if (!(s > kDamageOne())) return {d[0], d[1], d[2]};
  }
}

void BlockEffects(X86Context& c, uint32_t target) {
  script::kPlaySound(c, core::FindExpectedSample(c, "damage", kBlockSoundPack, kBlockSoundItem), target, 1.0f);
  const int32_t g = int16_t(CallObjectSlot<uint16_t(uint32_t)>(c, target, core::kSlotHeading));
  const double speed = kKnockG();
  guest::StackFrame frame(c);
  // Starts along the target's heading with an equal upward part, so the base direction climbs at
  // 45 degrees.
  auto w = frame.New<math::Vec3f>();
  *w = {float(fpu::Round(c, speed * math::kCosAngle16(c, g))), float(fpu::Round(c, speed * math::kSinAngle16(c, g))),
        float(speed)};
  auto o = frame.New<math::Vec3f>();
  *o = Position(c, target);
  // Raises the origin from the target's position by half its height.
  const double rise = fpu::Round(c, double(memory::Ref<core::GameObject>(target).objectHeight) * kDamageHalf());
  o->z = float(fpu::Round(c, o->z + rise));
  // The velocity is changed in place and never reset, so each spark deviates from the one before
  // it and the fifty form a random walk rather than a cloud around the base direction.
  for (int k = 0; k < kSparkCount; ++k) {
    const math::Vec3f d = SparkSpread(c);
    const double s = kSparkSpread();
    *w = {float(fpu::Round(c, w->x + fpu::Round(c, d.x * s))), float(fpu::Round(c, w->y + fpu::Round(c, d.y * s))),
          float(fpu::Round(c, w->z + fpu::Round(c, d.z * s)))};
    script::kEmit(c, kBlockSparksDef, o.address, w.address, 0.0f);
  }
}

// A guarding target blocks a hit from in front of it.
bool Blocks(X86Context& c, uint32_t target, uint32_t attacker, const math::Vec3f& dir) {
  // Runs on each call, even without an attacker, and before the mode is read below, so a mode it
  // changes counts for this same hit.
  kDamageRollAIMode20(c, target);
  const uint32_t vitals = Slot(c, target, components::kSlotVitals);
  // Either sign of guarding is enough: bit 0x8 of the vitals' flags, or the AI controller's mode
  // byte. The controller is only asked when the bit is clear.
  bool guards = CallObjectSlot<uint32_t(uint32_t)>(c, vitals, kVitalsFlagsSlot) & 0x8;
  if (!guards) {
    const uint32_t controller = Slot(c, Slot(c, target, kSlotAI), kAIControllerSlot);
    guards = memory::Load8(Slot(c, controller, kControllerModeSlot) + 16) == kGuardAIMode;
  }
  if (!guards || attacker == 0) return false;
  const int32_t h = int16_t(memory::Ref<core::GameObject>(target).rectAngle);
  // Dot product of the facing direction and the direction to the attacker. At heading 0 the target
  // faces (1, 0): an attacker offset by (3, 4) gives 3 and is blocked, one at (-3, 4) gives -3 and
  // is not. Exactly sideways, or at the same x, y, gives 0 and is not blocked.
  const double front =
      fpu::Round(c, fpu::Round(c, dir.x * math::kCosAngle16(c, h)) + fpu::Round(c, dir.y * math::kSinAngle16(c, h)));
  return front > 0.0;
}

uint32_t PopupStyle(X86Context& c, uint32_t target, uint32_t flags) {
  if (!(flags & kFlagPopupStyle)) return 0;
  const uint32_t m = CallObjectSlot<uint32_t(uint32_t)>(c, Slot(c, target, components::kSlotVitals), kVitalsFlagsSlot);
  // Bit 0x4 wins over 0x2 when both are set.
  return (m & 0x4) ? 2 : ((m & 0x2) ? 1 : 0);
}

// Meant for attackers with kStateAttached set; the callers establish that before coming here.
uint32_t AttachedParent(X86Context& c, uint32_t attacker) {
  const uint32_t handle = Slot(c, Slot(c, attacker, kSlotAttachment), kAttachmentParentSlot);
  return core::kObjectHandleGet(c, handle);
}

// A checked downcast: the result is 0 when the object is not a hero, and callers rely on that to
// drop the hit display.
uint32_t CastToHero(X86Context& c, uint32_t object) {
  return crt::kDynamicCast(c, object, 0, kGameObjectType, core::kHeroCharacterType, 0);
}

// The hero behind the hit: the parent of an attached attacker, the owner of a projectile, or
// the attacker itself.
uint32_t AttackingHero(X86Context& c, uint32_t attacker, bool parentSide) {
  if (parentSide) return CastToHero(c, AttachedParent(c, attacker));
  if (!HasLow(c, attacker, kStateProjectile)) return CastToHero(c, attacker);
  const uint32_t holder = crt::kDynamicCast(c, attacker, 0, kGameObjectType, kHandleHolderType, 0);
  if (holder == 0) return 0;
  guest::StackFrame frame(c);
  // The handle is copied into the frame and resolved from there. The copy must be released before
  // the frame ends, and the hero's address is taken before that release.
  const uint32_t copy = frame.Alloc(4);
  core::kCopyObjectHandle(c, copy, holder + kHandleHolderOwner);
  const uint32_t hero = CastToHero(c, core::kObjectHandleGet(c, copy));
  math::kReleaseLinks(c, copy);
  return hero;
}

void ShowHitDisplay(X86Context& c, uint32_t target, uint32_t attacker, int32_t dealt, double after) {
  if (attacker == 0) return;
  bool parentSide = false;
  // An attached attacker counts for the player side through its parent, even if its own mask lacks
  // the bit.
  if (HasLow(c, attacker, kStateAttached)) parentSide = HasHigh(c, AttachedParent(c, attacker), kHighPlayerSide);
  if (dealt <= 0 || !(HasHigh(c, attacker, kHighPlayerSide) || parentSide)) return;
  // Only enemies left with more health than the threshold are shown, so a killing blow does not
  // bring up the display.
  if (!HasHigh(c, target, kHighEnemySide) || !(after > kHitDisplayThreshold())) return;
  const uint32_t hero = AttackingHero(c, attacker, parentSide);
  if (hero == 0) return;
  const int32_t player = int32_t(memory::Load32(hero + kHeroPlayerIndex));
  // A slot driven by the AI has no person watching it, so its hits are not displayed.
  if (platform::kIsPlayerSlotAiDriven(c, player) != 0) return;
  // No record when its allocation failed: then nothing is shown.
  if (const uint32_t display = kGetHitDisplayState(c)) kDamageShowTarget(c, display, target, player);
}

int32_t RewardOf(X86Context& c, uint32_t target) {
  const uint32_t name = memory::Ref<core::GameObject>(target).name;
  int32_t reward = 0;
  {
    // The block gives the three key buffers back before the masks are read below.
    guest::StackFrame frame(c);
    const uint32_t r1 = frame.Alloc(8), r2 = frame.Alloc(8), r3 = frame.Alloc(8);
    script::kKeyedLookupSingletonLookup(c, r3, kRewardColumnKey);
    script::kKeyedLookupSingletonLookup(c, r2, name);
    script::kKeyedLookupSingletonLookup(c, r1, kRewardTableKey);
    const uint32_t db = core::kTextDatabaseInstance(c);
    const uint32_t found = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        c, core::VirtualSlot(db, kHasEntrySlot), db, r1, r2, r3);
    // Only the low byte of the answer is tested. Without a table entry for the target's name the
    // reward stays 0 and the value is not looked up.
    if (found & 0xFF) reward = mainloop::kTextDatabaseGetIntByKeys(c, kRewardTableKey, name, kRewardColumnKey);
  }
  // The cap comes before the veto: a reward of 40 drops to 13 with the small bit and to 0 once the
  // no-reward bit is set as well.
  if (HasHigh(c, target, kHighSmallReward) && reward >= kSmallRewardMost) reward = kSmallRewardMost;
  if (HasHigh(c, target, kHighNoReward)) reward = 0;
  return reward;
}

// The bounded amount text: at most 11 characters and a zero, whatever the format yields.
void FormatAmount(X86Context& c, uint32_t buffer, int32_t value) {
  guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t)>(c, libs::kSnprintfAt, buffer,
                                                                       kAmountTextSize - 1, kAmountFormat, value);
  memory::Store8(buffer + kAmountTextSize - 1, 0);
}

// After the hit went through the guard test: delivery and the reactions to what was lost.
uint32_t FullPath(X86Context& c, uint32_t target, uint32_t attacker, const ArgumentSlots& args, uint32_t event,
                  const math::Vec3f& dir, double scale, uint32_t text, uint32_t amountOut, uint32_t resultOut) {
  // Read from the argument slot, so these are the flags after the keep-chance rolls, the same ones
  // the event and the knock-back got.
  const uint32_t flags = args.flags();
  int32_t emphasis = 0;
  // An unblockable hit skips Blocks altogether, including the AI call at its start.
  if (!(flags & components::kDamageUnblockable) && Blocks(c, target, attacker, dir)) {
    const uint32_t controller = Slot(c, Slot(c, target, kSlotAI), kAIControllerSlot);
    if (CallObjectSlot<uint8_t(uint32_t)>(c, controller, kControllerEffectsSlot) & 0x80) BlockEffects(c, target);
    // A full block returns 0 before the hit is delivered, leaving both output addresses unwritten.
    // A partly blockable hit goes on with a reduced amount.
    if (!(flags & components::kDamagePartlyBlockable)) return 0;
    ScaleAmount(c, event, kDamageHalf());
  }
  if (flags & kFlagHeavy) {
    emphasis = 1;
    if (attacker && HasLow(c, attacker, kStateHero))
      script::kPlayHeroVoiceLine(c, int32_t(memory::Load32(attacker + kHeroPlayerIndex)), kHeavyVoiceLine);
    ScaleAmount(c, event, kDamageHeavy());
  }
  // Taken before delivery, so the popup's style reflects the vitals' flags as they were when the
  // hit landed.
  const uint32_t style = PopupStyle(c, target, flags);
  const uint32_t hero = HasLow(c, target, kStateHero) ? 1 : 0;
  if (hero && HeroDamageFactorSwitch != 0) ScaleAmount(c, event, kDamageHalf());
  // Independent of the switch above: a hero driven by the AI can take both reductions. Any hero
  // other than the first counts as player 1.
  if (HasLow(c, target, kStateHero)) {
    const int32_t player = target == memory::Load32(kFirstHero) ? 0 : 1;
    if (platform::kIsPlayerSlotAiDriven(c, player) == 1) ScaleAmount(c, event, kDamageJoinedHero());
  }
  // Damage dealt is measured as health lost across the delivery, not taken from the event, so
  // whatever the target absorbs is left out of the number.
  const double before = Health(c, target);
  CallObjectSlot<void(uint32_t, uint32_t)>(c, target, components::kSlotReceiveHit, event);
  const double after = Health(c, target);
  // Adding the half before truncating rounds to the nearest whole number: a loss of 7.6 counts as
  // 8, one of 0.4 as 0.
  const int32_t dealt = fpu::Truncate(fpu::Round(c, fpu::Round(c, before - after) + kDamageHalf()));
  // Takes the attacker's scale back out of the displayed number only: 30 dealt at a scale of 2 is
  // shown as 15.
  FormatAmount(c, text, fpu::Truncate(fpu::Round(c, double(dealt) / scale)));
  ShowHitDisplay(c, target, attacker, dealt, after);
  // Needs at least one point actually lost, and either a player-side attacker or an enemy-side
  // target.
  if (DamageNumbersOption != 0 && double(dealt) >= kDamageOne() && !(flags & kFlagNoPopup) &&
      ((attacker && HasHigh(c, attacker, kHighPlayerSide)) || HasHigh(c, target, kHighEnemySide))) {
    // A failed allocation drops the popup and nothing else.
    if (const uint32_t popup = core::kOperatorNew(c, kDamageNumberSize)) {
      const math::Vec3f p = Position(c, target);
      kFloatingTextObjectConstruct(c, popup, p.x, p.y, p.z, text, emphasis, hero, style, 0, 0);
    }
  }
  // Tests the event's amount as it stands after delivery, not the health lost, so a hit that cost
  // no health can still drain the meter.
  if (HasLow(c, target, kStateHero) && memory::Ref<DamageEvent>(event).amount >= kDamageOne())
    kHeroCharacterDrainMeter(c, target);
  // ApplyDamage turns away targets that are already dead, so this state means the present hit
  // killed the target and the reward is spawned for that hit only.
  if (HasLow(c, target, kStateDead) && HasHigh(c, target, kHighPlayerSide | kHighEnemySide)) {
    const int32_t reward = RewardOf(c, target);
    const math::Vec3f p = Position(c, target);
    kSpawnRewardPickups(c, p.x, p.y, p.z, reward);
  }
  // Either address may be 0 when the caller does not want the value.
  if (amountOut) memory::StoreF32(amountOut, memory::Ref<DamageEvent>(event).amount);
  if (resultOut) memory::Store8(resultOut, memory::Ref<DamageEvent>(event).result);
  return 1;
}

}  // namespace

// The range and the flags are scaled in the routine's own argument slots, which it fills from
// its parameters first (a direct call leaves them unwritten).
uint32_t ApplyDamage(X86Context& c, uint32_t target, uint32_t attacker, float minimum, float maximum, uint32_t flags,
                     uint32_t, uint32_t amountOut, uint32_t resultOut, uint32_t impulse) {
  // The stack pointer is at the return address on entry; the arguments start four bytes above it.
  const ArgumentSlots args{c.esp + 4};
  args.minimum() = minimum;
  args.maximum() = maximum;
  args.flags() = flags;
  if (HasHigh(c, target, kHighPlayerSide)) args.Scale(c, DamageScale);
  double scale = kDamageOne();
  if (attacker && HasHigh(c, attacker, kHighPlayerSide)) {
    // Remembered separately from the range so that FullPath can divide it out of the displayed
    // number. The option factors further down are not remembered and do show.
    scale = AttackScale;
    args.Scale(c, AttackScale);
  }
  // Returns 0 with no event built and no random number drawn; the test for attackers that deal no
  // damage ends the same way.
  if (HasLow(c, target, kStateDead)) return 0;
  if (attacker && mainloop::kHasFlag10(c, kOptionByte) && HasHigh(c, attacker, kHighPlayerSide))
    args.Scale(c, kDamagePlayerBoost());
  if (mainloop::kHasFlag40(c, kOptionByte) && HasHigh(c, target, kHighPlayerSide)) args.Scale(c, kDamageHalf());
  if (attacker && HasLow(c, attacker, kStateNoDamageDealt)) return 0;

  // Points from target to attacker with the height left out. An attacker at (10, 4) and a target
  // at (7, 0) give (3, 4, 0), and the knock-back then runs along (-0.6, -0.8).
  math::Vec3f dir{0.0f, 0.0f, 0.0f};
  if (attacker) {
    const math::Vec3f a = Position(c, attacker);
    const math::Vec3f t = Position(c, target);
    dir = {float(fpu::Round(c, double(a.x) - t.x)), float(fpu::Round(c, double(a.y) - t.y)), 0.0f};
  }
  if (HasLow(c, target, kStateHero)) kResetDamageState(c, target);
  if (attacker) {
    if (HasLow(c, attacker, kStateHero) && HasHigh(c, target, kHighEnemySide)) kResetDamageState(c, attacker);
    // The hit is not cancelled: the zero range draws an amount of 0, but the event is still
    // delivered with its flags and impulse.
    if (HasHigh(c, target, kHighShielded) && HasHigh(c, attacker, kHighPlayerSide)) {
      args.minimum() = 0.0f;
      args.maximum() = 0.0f;
    }
  }
  // Rolled once and written back, because the event, the knock-back and FullPath must all see the
  // same outcome.
  args.flags() = RollKeepChance(c, target, args.flags());

  guest::StackFrame frame(c);
  const uint32_t event = frame.New<DamageEvent>().address;
  const uint32_t text = frame.Alloc(kAmountTextSize);
  // Must precede the field writes below, since Construct clears flags, amounts and impulse.
  DamageEvent::Construct(c, event, target, attacker);
  memory::Ref<DamageEvent>(event).flags = args.flags();
  const float amount = DrawAmount(c, args.minimum(), args.maximum());
  memory::Ref<DamageEvent>(event).amount = amount;
  memory::Ref<DamageEvent>(event).baseAmount = amount;
  // The attacker's components see the event before the target does, with the amount filled in but
  // the impulse still zero; the impulse is written afterwards and would replace one set there.
  if (attacker) {
    const uint32_t list = Slot(c, attacker, components::kSlotComponentList);
    CallObjectSlot<uint32_t(uint32_t, uint32_t)>(c, list, kListHitSlot, event);
  }
  // An impulse from the caller replaces the computed knock-back entirely, whatever the flags say.
  memory::Ref<DamageEvent>(event).impulse =
      impulse ? memory::Ref<math::Vec3f>(impulse) : KnockBack(c, target, dir, args.flags());

  uint32_t result = 1;
  // Targets without any of these bits just receive the event: no guard test, popup or reward, the
  // outputs stay unwritten and the result is 1.
  if (!HasHigh(c, target, kHighFullPathBits)) {
    CallObjectSlot<void(uint32_t, uint32_t)>(c, target, components::kSlotReceiveHit, event);
  } else {
    result = FullPath(c, target, attacker, args, event, dir, scale, text, amountOut, resultOut);
  }
  // Reached after a full block too, so the event built above is torn down on each path; it must
  // not be read past this point.
  math::kHitRecordDestroy(c, event);
  return result;
}
GUEST_ROUTINE(components::kApplyDamageAt, ApplyDamage, Cdecl);

}  // namespace damage

namespace components {

// Expects raw memory and sets up the target and attacker members in place before clearing the
// rest. The attacker may be 0, as ApplyDamage passes it on without a test. Returns its own
// address, as guest constructors do.
uint32_t DamageEvent::Construct(X86Context& c, uint32_t self, uint32_t target, uint32_t attacker) {
  math::kInitFrom(c, self + offsetof(DamageEvent, target), target);
  math::kInitFrom(c, self + offsetof(DamageEvent, attacker), attacker);
  DamageEvent& e = memory::Ref<DamageEvent>(self);
  e.amount = e.baseAmount = 0.0f;
  e.flags = 0;
  e.impulse = {0.0f, 0.0f, 0.0f};
  e.result = 0;
  e.fresh = 1;
  return self;
}
GUEST_ROUTINE(0x470F2, DamageEvent::Construct, guest::Thiscall);

}  // namespace components
