// The jump: the take-off in the step it began, the air jump, the air attack with its blow,
// gravity, the ledge test, and the hand-over to the dive or the hover once the hero falls.

#include "title/hero/hero_jump_state.h"

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_dive_state.h"
#include "title/hero/hero_landing_state.h"
#include "title/hero/hero_state_common.h"
#include "title/hero/player_slots.h"
#include "title/hero/view_planes.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/scene/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x7E82B, Thiscall, void(uint32_t hero)> kJumpSetCarryTracks;
// The vertical difference comes first, as in atan2; swapping the arguments would mirror the
// heading.
constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kJumpAtan2Angle16;
constexpr Entry<0x105137, Cdecl, uint32_t(uint32_t level, uint32_t point)> kJumpSurfaceQuery;

constexpr guest::ImageConstant<float, 0x1BD294> kJumpBlend;
// Serves two purposes: the depth below the hero at which ripples start in Enter, and the height by
// which hero index 4 is raised in StartAirJump.
constexpr guest::ImageConstant<float, 0x1B4994> kJumpHazardDrop;
constexpr guest::ImageConstant<float, 0x1B4E80> kJumpHazardA;
constexpr guest::ImageConstant<float, 0x1B3E48> kJumpHazardB;
constexpr guest::ImageConstant<float, 0x1BAA98> kJumpPushSmall;
constexpr guest::ImageConstant<float, 0x1B4F44> kJumpPushMiddle;
constexpr guest::ImageConstant<float, 0x1B4A60> kJumpPushSix;
constexpr guest::ImageConstant<float, 0x1B7F50> kJumpAirLift;
constexpr guest::ImageConstant<float, 0x1BD290> kJumpAirBlendIn;
constexpr guest::ImageConstant<float, 0x1B4A04> kJumpAirBlendOut;
constexpr guest::ImageConstant<float, 0x1B49C0> kJumpAttackBlendIn;
constexpr guest::ImageConstant<float, 0x1BD2A4> kJumpAttackRelease;
constexpr guest::ImageConstant<float, 0x1B4A24> kJumpLedgeReach;
constexpr guest::ImageConstant<float, 0x1B4A0C> kJumpTrailWidth;
constexpr guest::ImageConstant<float, 0x1B49F4> kJumpTrailValue;
constexpr guest::ImageConstant<float, 0x1BD2A0> kJumpGravity;
constexpr guest::ImageConstant<float, 0x1BD29C> kJumpTakeOff;
constexpr guest::ImageConstant<float, 0x1BD298> kJumpTakeOffFour;
constexpr guest::ImageConstant<float, 0x1B58D0> kJumpTakeOffRaise;
// Placed in the roll cell before the stats are read; a later value above it means that an extra
// roll is to be made.
constexpr guest::ImageConstant<float, 0x1B47FC> kJumpRollMarker;
constexpr guest::ImageConstant<float, 0x1B5918> kJumpAiMeterScale;
constexpr guest::ImageConstant<float, 0x1BD288> kJumpDamageSpread;
constexpr guest::ImageConstant<float, 0x1B4954> kJumpRandomScale;
constexpr guest::ImageConstant<float, 0x1B4A58> kJumpProbeAhead;

constexpr uint32_t kJumpLevelWord = 0x2AFD54;
constexpr uint32_t kJumpViewWord = 0x2C2FA4;
constexpr uint32_t kJumpFloorCheckByte = 0x2C3011;
constexpr uint32_t kJumpPauseByte = 0x316AC2;
constexpr uint32_t kJumpDrivenPlayers = 0x2C2F8C;
// Arrays with one mask per player, indexed by 4 * player; their spacing of 8 bytes leaves room for
// two players.
constexpr uint32_t kJumpAttackButtonA = 0x2C43F8, kJumpAttackButtonB = 0x2C43F0, kJumpJumpButton = 0x2C43E8;
// Player 1's block starts at 0x449C68 + 1452 = 0x44A214.
constexpr uint32_t kJumpPlayerStats = 0x449C68, kJumpPlayerStatsBytes = 1452;
constexpr uint32_t kJumpHeroRecord = 0x2ADF14;
constexpr uint32_t kJumpKeyA = 0x1B4CC8, kJumpKeyB = 0x1BA938;
// One shared random state, advanced by both the blow and the probe, so dropping a draw in either
// changes the later ones.
constexpr uint32_t kJumpGenerator = 0x2AFA28;
constexpr uint32_t kJumpProbeRecord = 0x44B1A0, kJumpProbeGuard = 0x44B218;
constexpr uint32_t kJumpHazardFlags = 468;
constexpr uint32_t kJumpDiveChain = 1532;   // word +16 of the state-10 object
constexpr uint32_t kJumpMeterMode = 966;
constexpr uint32_t kJumpRenderFlag = 104;
// Head of the hero's list of melee targets. Word 12 of a node is the target object, and a zero
// head means an empty list.
constexpr uint32_t kJumpTargets = 432;
constexpr uint32_t kJumpPressed = 16;
constexpr uint32_t kJumpDatabaseFlagSlot = 14;

// A view straight onto guest memory: writes through the reference are seen at once by other guest
// code.
JumpRecord& Jump(uint32_t self) { return memory::Ref<JumpRecord>(self); }
int32_t JumpHeroIndex(uint32_t hero) { return PlayerSlotOf(Hero(hero).player).heroIndex; }
// Modes 1 and 4 of the hero's sub-state have their own animation entries, bar the start of an air
// attack and make the air attack take its victim from the target list.
bool Carrying(int32_t mode) { return mode == 1 || mode == 4; }

uint32_t JumpSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StateVirtual(object, slot), object);
}
// Slot 1 returns an address; the vector is copied out so that a caller can move the hero and still
// hold the old position.
Vec3f JumpPosition(X86Context& c, uint32_t hero) { return memory::Ref<Vec3f>(JumpSlot(c, hero, 1)); }

// Reads the position through slot 1 and writes the changed one back through slot 0, from a vector
// that lives just for the call.
void RaiseHero(X86Context& c, uint32_t hero, float by) {
  const Vec3f p = JumpPosition(c, hero);
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(12);
  memory::Ref<Vec3f>(at) = {p.x, p.y, float(fpu::Round(c, double(p.z) + by))};
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, StateVirtual(hero, 0), hero, at);
}

// The vector must be copied before the frame is released, because the address returned may be that
// of the scratch cell inside it.
Vec3f ReadMotion(X86Context& c, uint32_t hero) {
  const uint32_t motion = HeroMotion(c, hero);
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(12);
  return memory::Ref<Vec3f>(
      guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, StateVirtual(motion, 5), motion, out));
}

// The motion vector's vertical part changed by `dz`.
void AddToVertical(X86Context& c, uint32_t hero, double dz) {
  // Reads the motion afresh, so several calls within one Update add up, such as gravity followed
  // by the lift of the air jump.
  const Vec3f v = ReadMotion(c, hero);
  SetHeroVelocity(c, hero, v.x, v.y, float(fpu::Round(c, v.z + dz)));
}

float JumpPushAmount(int32_t index) {
  if (index == 2 || index == 3 || index == 4) return kJumpPushMiddle();
  if (index == 6) return kJumpPushSix();
  return kJumpPushSmall();
}

// Follows the x86 conversion to int, which yields 0x80000000 for a value that does not fit. The
// negated test also catches NaN, and -2147483648.5 still passes because it truncates to the lowest
// int.
int32_t ToIntOrIndefinite(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return int32_t(0x80000000u);
  return int32_t(v);
}

void HeroTwoRenderSwitchOn(X86Context& c, uint32_t hero) {
  memory::Store8(hero + kJumpRenderFlag, 1);
  const uint32_t part = JumpSlot(c, hero, 38);
  // The bit is tested before slot 8 is called with 1, so the radius is doubled just when the bit
  // was clear. The product is kept in 8 bits.
  if ((guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StateVirtual(part, 7), part) & 1) == 0) {
    Hero(hero).base.drawRadius = uint8_t(Hero(hero).base.drawRadius << 1);
  }
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, StateVirtual(part, 8), part, 1);
}

// The air attack's blow against its victim.
void AirAttackBlow(X86Context& c, uint32_t self, uint32_t hero, uint32_t victim) {
  JumpRecord& j = Jump(self);
  const int32_t player = Hero(hero).player;
  const uint32_t stats = kJumpPlayerStats + kJumpPlayerStatsBytes * uint32_t(player);
  guest::StackFrame frame(c);
  const uint32_t dmg = frame.Alloc(4), roll = frame.Alloc(4);
  // Both cells are set before the lookups: a victim whose stats are skipped keeps damage 0, and
  // the marker keeps the extra roll from being made.
  memory::StoreF32(roll, kJumpRollMarker());
  memory::Store16(dmg, 0);
  int32_t meter = 0;
  uint32_t hit = 0x04000000;
  const uint32_t high = memory::Load32(victim + 84);
  // This bit of the victim suppresses the stats, the stagger roll and the burst, and turns a meter
  // gain into a loss. The strike itself is still made.
  const bool skip = (high & 4) != 0;
  {
    const uint32_t r1 = frame.Alloc(8), r2 = frame.Alloc(8), r3 = frame.Alloc(8);
    script::kKeyedLookupSingletonLookup(c, r1, kJumpKeyA);
    script::kKeyedLookupSingletonLookup(c, r2, memory::Load32(victim + 44));
    script::kKeyedLookupSingletonLookup(c, r3, kJumpKeyB);
    const uint32_t db = core::kTextDatabaseInstance(c);
    const uint8_t present = guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        c, StateVirtual(db, kJumpDatabaseFlagSlot), db, r1, r2, r3);
    if (present != 0) memory::StoreF32(roll, 0.0f);
  }
  const uint32_t variant = j.attackVariant;
  if (variant == 1 || variant == 2) {
    if (variant == 1) {
      // The basic hit bit is 0x04000000 for variant 1 and 0x08000000 for variant 2; the flag on
      // the hero record replaces either with 0x10000000.
      if (mainloop::kHasFlag1(c, kJumpHeroRecord) != 0) hit = 0x10000000;
      if (!skip) kGetLevelStats(c, stats, dmg, roll, 0, 1);
    } else {
      kHeroCharacterPlayActionSound(c, hero, 1);
      if (!skip) kGetLevelStats(c, stats, dmg, roll, 1, 2);
      hit = mainloop::kHasFlag1(c, kJumpHeroRecord) != 0 ? 0x10000000 : 0x08000000;
    }
    // The meter changes for a victim with bit 2 or bit 4 set, and not while the hero's meter mode
    // is on.
    if (memory::Load8(hero + kJumpMeterMode) == 0 && (high & 0x14) != 0) {
      meter = kGetGlobalIntStat(c, int32_t(variant));
      if (skip) meter = -meter;
    }
  }
  const int32_t slot = PlayerSlotOf(0).hero == hero ? 0 : 1;
  if (platform::kIsPlayerSlotAiDriven(c, slot)) meter = ToIntOrIndefinite(fpu::Round(c, double(meter) * kJumpAiMeterScale()));
  // The order of the operands matters: kRollChance is not called at all for a skipped victim.
  const bool stagger = !skip && kRollChance(c, stats) != 0;
  if (stagger) hit |= 0x800;
  int32_t damage = int16_t(memory::Load16(dmg));
  if (memory::Load8(hero + kJumpMeterMode) == 0) {
    if (meter != 0) kHeroCharacterAddMeter(c, hero, int16_t(meter));
  } else {
    // Meter mode adds its own hit bit, triples the damage and costs a tier. The product is cut to
    // 16 signed bits, so 11000 * 3 = 33000 would become -32536.
    hit |= 0x10000000;
    damage = int16_t(damage * 3);
    kHeroCharacterDropMeterTier(c, hero);
  }
  PlayerSlot& ps = PlayerSlotOf(player);
  ps.damageMin = damage;
  // The multiplication wraps at 32 bits by design of such a generator, and the upper 16 bits serve
  // as the draw.
  const uint32_t state = memory::Load32(kJumpGenerator) * 1664525u + 1013904223u;
  memory::Store32(kJumpGenerator, state);
  const double g = double(state >> 16);
  // The upper bound is the damage times one plus a random share: with a share of 0.25, damage 40
  // gives 40 as minimum and 50 as maximum.
  ps.damageMax = ToIntOrIndefinite(
      fpu::Round(c, fpu::Round(c, fpu::Round(c, g * kJumpDamageSpread()) + 1.0) * double(damage)));
  if (memory::LoadF32(roll) > kJumpRollMarker()) {
    // This draw is computed from the tick and leaves the shared generator alone, so two blows in
    // the same tick get the same value.
    const uint32_t t = uint32_t(StateTick()) * 0xAF490A95u + 0xD1CCF6E9u;
    const double r = fpu::Round(c, double(t >> 16) * kJumpRandomScale());
    if (r < memory::LoadF32(roll)) hit |= 0x100;
  }
  const uint8_t landed = kHeroCharacterStrikeTarget(c, hero, victim, 0.0f, hit, 0);
  if (!skip) {
    // The burst mode is chosen in order: the record's flag gives 2, a stagger 3, variant 2 gives 2
    // and the rest 0.
    const int32_t y = mainloop::kHasFlag1(c, kJumpHeroRecord) != 0 ? 2 : stagger ? 3 : variant == 2 ? 2 : 0;
    if (landed != 0) {
      const uint32_t table = memory::Load32(hero + kHeroAnimationTableField);
      components::kSpawnBurstByMode(c, hero, victim, memory::Load32(table + 8 * uint32_t(j.attackEntry)), y);
    }
  }
  // The victim's word is read after the strike, so a defeat caused by this blow already counts and
  // its link is released.
  if (memory::Load32(victim + 80) & kDefeatedMaskBit) core::kReleaseLinkPair(c, memory::Load32(hero + kJumpTargets));
}

// Without a victim the attack probes the floor ahead; the title's query there answers nothing.
void AirAttackProbe(X86Context& c, uint32_t hero) {
  // The generator is advanced even though the query's result is dropped; later damage draws depend
  // on that step.
  const uint32_t state = memory::Load32(kJumpGenerator) * 1664525u + 1013904223u;
  memory::Store32(kJumpGenerator, state);
  // Bit 0 of the guard makes the 104-byte record be cleared once, on the first probe, while the
  // guard's other bits are kept.
  if ((memory::Load8(kJumpProbeGuard) & 1) == 0) {
    memory::Store8(kJumpProbeGuard, uint8_t(memory::Load8(kJumpProbeGuard) | 1));
    memory::FillGuest(kJumpProbeRecord, 0, 104);
  }
  const Vec3f p = JumpPosition(c, hero);
  const int32_t h = int16_t(Hero(hero).base.rectAngle);
  const double ahead = kJumpProbeAhead();
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(12);
  // The point lies ahead along the hero's heading and 0 to 4 whole units higher, from the draw
  // modulo 5.
  memory::Ref<Vec3f>(point) = {float(fpu::Round(c, p.x + fpu::Round(c, math::kCosAngle16(c, h) * ahead))),
                               float(fpu::Round(c, p.y + fpu::Round(c, math::kSinAngle16(c, h) * ahead))),
                               float(fpu::Round(c, double(p.z) + double((state >> 16) % 5)))};
  kJumpSurfaceQuery(c, memory::Load32(kJumpLevelWord), point);
}

}  // namespace

uint32_t JumpState::Construct(uint32_t self) {
  JumpRecord& j = Jump(self);
  j.vtable = kJumpStateVtable;
  j.startTick = j.airJumpEnd = j.kind = 0;
  j.attackVariant = 0;
  j.attackStart = 0;
  j.fromLedge = j.attacking = 0;
  return self;
}
GUEST_ROUTINE(kJumpConstructAt, JumpState::Construct, guest::Thiscall);

// Starts a jump in one of two ways: with fromLedge set it goes straight to the air jump, otherwise
// it plays the take-off animation and leaves the upward push to Update.
void JumpState::Enter(X86Context& c, uint32_t self) {
  JumpRecord& j = Jump(self);
  const uint32_t hero = StateOwner(self);
  // Ticks since the start of an attack count up from 0, so -1 matches none of them until
  // StartAirAttack computes the real one.
  j.hitFrame = -1;
  // Update gives the take-off push when the tick equals startTick, so its first call has to come
  // in the same tick as Enter.
  j.startTick = j.airJumpEnd = StateTick();
  j.attackVariant = 0;
  j.attacking = 0;
  if (j.fromLedge != 0) {
    StartAirJump(c, self);
    return;
  }
  j.kind = 0;
  const int32_t carry = kGetSubState(c, hero);
  // Entry 28 serves carry mode 1, entry 50 mode 4 and entry 21 a hero with free hands.
  animation::kAnimationPlayerPushBlended(c, hero + kHeroAnimationPlayer, HeroAnimationEntry(hero, carry == 1 ? 28 : carry == 4 ? 50 : 21),
                    kJumpBlend(), 6);
  if (memory::Load32(hero + kJumpHazardFlags) & 8) {
    const Vec3f p = JumpPosition(c, hero);
    scene::kDisturbRipplesAt(c, memory::Load32(kJumpLevelWord), p.x, p.y, float(fpu::Round(c, double(p.z) - kJumpHazardDrop())),
                  kJumpHazardA(), kJumpHazardB());
  }
  PushOffObjectsUnderFeet(c, hero, JumpPushAmount(JumpHeroIndex(hero)));
}
GUEST_ROUTINE(kJumpEnterAt, JumpState::Enter, guest::Thiscall);

// Passes the address of the list head, not the first node, and so drops the targets gathered by an
// air attack however the state ends.
void JumpState::Exit(X86Context& c, uint32_t self) { math::kReleaseLinks(c, StateOwner(self) + kJumpTargets); }
GUEST_ROUTINE(kJumpExitAt, JumpState::Exit, guest::Thiscall);

// Begins the second jump, reached from a ledge, from Enter or from a jump press queued in Update.
// Hero index 4 turns to the dive instead; the others get a fresh upward velocity, new timing and
// the air jump animation.
void JumpState::StartAirJump(X86Context& c, uint32_t self) {
  JumpRecord& j = Jump(self);
  const uint32_t hero = StateOwner(self);
  const int32_t index = JumpHeroIndex(hero);
  j.kind = 2;
  kStartViewEnvelope(c, hero);
  if (index == 4) {
    RaiseHero(c, hero, kJumpHazardDrop());
    // The bits of 0.0f are zero, so this float store clears the integer variant.
    memory::StoreF32(self + offsetof(JumpRecord, attackVariant), 0.0f);
    memory::Store32(hero + kJumpDiveChain, 0);
    j.attacking = 0;
    components::kRequestState(c, hero, kStateDive);
    return;
  }
  SetHeroVelocity(c, hero, 0.0f, 0.0f, kJumpAirLift());
  if (components::kIsTypeCodeFiveSevenOrEight(c, index) != 0) {
    const uint32_t companion = Hero(hero).companion;
    kSetStopEnd(c, companion, 1);
    memory::StoreF32(companion + 32, 0.0f);
  }
  // The camera preset is lifted to 1 for a player who is not AI driven; a preset already above 0
  // is left as it is.
  if (!platform::kIsPlayerSlotAiDriven(c, Hero(hero).player)) {
    const uint32_t view = memory::Load32(kJumpViewWord);
    if (camera::kViewStateGetPreset(c, view) <= 0) camera::kViewStateSetPreset(c, view, 1);
  }
  // Restarts the clock: the lift in Update runs for the 12 ticks after this one, not after the
  // take-off.
  j.startTick = StateTick();
  const int32_t carry = kGetSubState(c, hero);
  const uint32_t a = HeroAnimationEntry(hero, carry == 1 ? 29 : carry == 4 ? 51 : 22);
  j.airJumpEnd = StateTick() + int32_t(animation::kAnimationLength(c, a));
  j.attacking = 0;
  // Undoes the zero step that an air attack may have left, or the hero would keep that step into
  // the new jump.
  SetHeroVerticalStep(c, hero, NormalVerticalStep(c));
  if (a != 0) {
    if (index == 9 || index == 10 || index == 12) {
      animation::kAnimationPlayerPushBlended(c, hero + kHeroAnimationPlayer, a, kStateBlend(), 0x806);
    } else {
      animation::kAnimationPlayerPlay(c, hero + kHeroAnimationPlayer, a, kJumpAirBlendIn(), kJumpAirBlendOut(), 0x802);
    }
    // Heroes other than index 2 without bit 0 in heroFlags end here. With no animation the test is
    // not reached, and the hover component is attached whatever the hero.
    if (index != 2 && (Hero(hero).heroFlags & 1) == 0) return;
    kJumpSetCarryTracks(c, hero);
    Hero(hero).hoverMode = 1;
  }
  kAttachHeroComponent(c, StateObjectOf(hero, kStateHover));
}
GUEST_ROUTINE(kJumpStartAirJumpAt, JumpState::StartAirJump, guest::Thiscall);

// Expects the caller to have set attackVariant and attacking. Stops the vertical motion, then
// derives the tick of the blow and the end of the attack from the hero's data.
void JumpState::StartAirAttack(X86Context& c, uint32_t self, int32_t entry) {
  JumpRecord& j = Jump(self);
  const uint32_t hero = StateOwner(self);
  const uint32_t a = HeroAnimationEntry(hero, entry);
  if (a == 0) return;
  j.attackEntry = entry;
  animation::kAnimationPlayerPlay(c, hero + kHeroAnimationPlayer, a, kJumpAttackBlendIn(), kStateBlend(), 0x800);
  SetHeroVerticalStep(c, hero, 0.0f);
  const Vec3f v = ReadMotion(c, hero);
  SetHeroVelocity(c, hero, v.x, v.y, 0.0f);
  const int32_t player = Hero(hero).player;
  {
    guest::StackFrame frame(c);
    const uint32_t values = frame.Alloc(16);
    // The first 16-bit value listed for the entry, divided by the rate from slot 13, gives the
    // tick of the blow: 50 over 4 is 12.5, which truncates to 12.
    kGetValueList(c, kJumpPlayerStats + kJumpPlayerStatsBytes * uint32_t(player), values, entry);
    const double value = int16_t(memory::Load16(values));
    const uint32_t list = JumpSlot(c, hero, 41);
    const double f = guest::CallAt<Thiscall, double(uint32_t)>(c, StateVirtual(list, 13), list);
    j.hitFrame = fpu::Truncate(fpu::Round(c, value / f));
  }
  kHeroCharacterCollectMeleeTargets(c, hero, 0.0f);
  if (JumpHeroIndex(hero) == 2) HeroTwoRenderSwitchOff(c, hero);
  j.attackStart = StateTick();
  // The attack ends 10 ticks before its animation does: an animation of 40 ticks holds the hero in
  // the air for 30.
  j.attackEnd = StateTick() + int32_t(animation::kAnimationLength(c, a)) - 10;
}
GUEST_ROUTINE(kJumpStartAirAttackAt, JumpState::StartAirAttack, guest::Thiscall);

void JumpState::UpdateAirAttack(X86Context& c, uint32_t self) {
  JumpRecord& j = Jump(self);
  const uint32_t hero = StateOwner(self);
  const int32_t t = StateTick() - j.attackStart;
  // While the list is still empty it is gathered again on each call, so a target that comes near
  // after the start can still be found.
  if (memory::Load32(hero + kJumpTargets) == 0) kHeroCharacterCollectMeleeTargets(c, hero, 0.0f);
  const uint32_t first = memory::Load32(hero + kJumpTargets);
  // The hero turns to the first target in the 19 ticks before the blow: with hitFrame 25 that is t
  // from 6 to 24. From the blow on the heading stays.
  if (first != 0 && j.hitFrame - 20 < t && t < j.hitFrame) {
    const Vec3f target = JumpPosition(c, memory::Load32(first + 12));
    const Vec3f here = JumpPosition(c, hero);
    const int32_t heading = kJumpAtan2Angle16(c, float(fpu::Round(c, double(target.y) - here.y)),
                                              float(fpu::Round(c, double(target.x) - here.x)));
    guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, StateVirtual(hero, 2), hero, heading);
  }
  kMoveStep(c, hero, 4, components::kGetPlayerPad(c, Hero(hero).player), 0);
  {
    guest::StackFrame frame(c);
    const uint32_t v = frame.Alloc(12);
    memory::Ref<Vec3f>(v) = ReadMotion(c, hero);
    // With more than one driven player the vector is limited to the view in place, so this must
    // come before the move that uses it.
    if (int32_t(memory::Load32(kJumpDrivenPlayers)) > 1) {
      const uint32_t mask = frame.Alloc(4);
      memory::Store32(mask, 0);
      kConstrainToViewPlanes(c, hero, v, mask);
    }
    core::kMoveWithCollision(c, hero, v, 0, 0, 0, 0);
  }
  components::kUpdateAnimation(c, hero, 1.0f);
  // Equality makes the blow fall in a single tick. With the byte set it is compared with 0, which
  // holds just while the tick is still that of the attack's start.
  const int32_t hitAt = memory::Load8(kJumpPauseByte) != 0 ? 0 : j.hitFrame;
  if (t != hitAt) return;
  uint32_t victim;
  // A carrying hero strikes the first object in the target list; otherwise the target must be
  // within reach of the current attack entry.
  if (Carrying(kGetSubState(c, hero))) {
    const uint32_t node = memory::Load32(hero + kJumpTargets);
    victim = node != 0 ? memory::Load32(node + 12) : 0;
  } else {
    victim = kHeroCharacterFindTargetInReach(c, hero, j.attackEntry);
  }
  if (victim != 0) {
    AirAttackBlow(c, self, hero, victim);
  } else {
    AirAttackProbe(c, hero);
  }
}
GUEST_ROUTINE(kJumpUpdateAirAttackAt, JumpState::UpdateAirAttack, guest::Thiscall);

// Runs one step in a fixed order: movement or attack, ledge test, buttons, gravity, the push of
// the current kind, then the hand-over. Kind 0 is the first jump, 1 the same jump with a second
// press queued, 2 the air jump.
void JumpState::Update(X86Context& c, uint32_t self, uint32_t pad) {
  JumpRecord& j = Jump(self);
  const uint32_t hero = StateOwner(self);
  const int32_t x = JumpHeroIndex(hero);
  const int32_t player = Hero(hero).player;
  const double g = kStateGravity.Get();
  // Taken before the buttons are read, so an attack begun in this step is first advanced in the
  // next one.
  const bool attackingAtStart = j.attacking != 0;
  if (attackingAtStart) {
    UpdateAirAttack(c, self);
    // The attacking flag stays set past attackEnd; it is cleared in the switch below once the hero
    // falls.
    if (StateTick() >= j.attackEnd) {
      SetHeroVerticalStep(c, hero, NormalVerticalStep(c));
      AddToVertical(c, hero, fpu::Round(c, g * kJumpAttackRelease()));
    }
  } else {
    kMoveStep(c, hero, Carrying(kGetSubState(c, hero)) ? 6 : 0, pad, 0);
  }

  if (x != 2 && (Hero(hero).heroFlags & 1) != 0 && j.kind == 0 && memory::Load8(kJumpFloorCheckByte) != 0) {
    const Vec3f p = JumpPosition(c, hero);
    const float radius = float(guest::CallAt<Thiscall, double(uint32_t)>(c, StateVirtual(hero, 5), hero));
    // A value above the reach starts the air jump without a button. That sets kind to 2, so the
    // attack test below no longer passes in this step.
    if (core::kQueryFloorPatches(c, memory::Load32(kJumpLevelWord), p.x, p.y, p.z, radius, 8) > kJumpLedgeReach()) {
      StartAirJump(c, self);
    }
  }

  const uint32_t pressed = memory::Load32(pad + kJumpPressed);
  // An attack can begin from the seventh tick of the first jump, with free hands and no second
  // jump queued. If both buttons are pressed, the first one wins.
  if (j.attacking == 0 && j.kind == 0 && StateTick() - j.startTick > 6 && !Carrying(kGetSubState(c, hero))) {
    if (pressed & memory::Load32(kJumpAttackButtonA + 4 * uint32_t(player))) {
      j.attackVariant = 1;
      j.attacking = 1;
      StartAirAttack(c, self, 75);
    } else if (pressed & memory::Load32(kJumpAttackButtonB + 4 * uint32_t(player))) {
      j.attackVariant = 2;
      j.attacking = 1;
      StartAirAttack(c, self, 76);
      if (x == 4) {
        const float w = kJumpTrailWidth(), v = kJumpTrailValue();
        components::kAttachTrailComponentMode3(c, hero, 20, 4, 6, 2500, w, 64, 15, 15, 50, v, v);
        components::kAttachTrailComponentMode3(c, hero, 20, 5, 7, 2500, w, 64, 15, 15, 50, v, v);
        components::kAttachTrailComponentMode3(c, hero, 20, 3, 2, 200, w, 102, 102, 0, 50, v, v);
      }
    }
  }

  // No gravity acts until attackEnd, including the step in which the attack starts, so the hero
  // hangs in the air.
  if (!(j.attacking != 0 && StateTick() < j.attackEnd)) {
    AddToVertical(c, hero, -fpu::Round(c, g * kJumpGravity()));
  }

  if (j.kind == 2) {
    // The lift is added on top of gravity for tick differences up to 12, and it fades out by
    // ending, not by shrinking.
    if (StateTick() - j.startTick <= 12) AddToVertical(c, hero, kJumpAirLift());
    if (x == 2 && j.attacking == 0 && StateTick() == j.airJumpEnd - 5) HeroTwoRenderSwitchOn(c, hero);
  } else if (j.kind == 0) {
    // Sets the whole velocity and so replaces the gravity just applied; placed before the gravity
    // step, the push would start out weaker.
    if (StateTick() == j.startTick) {
      SetHeroVelocity(c, hero, 0.0f, 0.0f, x == 4 ? kJumpTakeOffFour() : kJumpTakeOff());
      RaiseHero(c, hero, kJumpTakeOffRaise());
    }
    const bool blocked = (Hero(hero).heroFlags & 1) == 0 && (j.attacking != 0 || Carrying(kGetSubState(c, hero)));
    if (!blocked && j.attacking == 0 && StateTick() - j.startTick > 1 &&
        (pressed & memory::Load32(kJumpJumpButton + 4 * uint32_t(player))) != 0) {
      // The press is merely remembered here; the air jump starts once the vertical motion has
      // turned negative.
      j.kind = 1;
    }
  }

  // Reads the motion after the pushes and gravity above, so a rising or level hero stays in this
  // state.
  if (!(ReadMotion(c, hero).z < 0.0f)) return;
  switch (j.kind) {
    case 2:
      // With bit 0 of heroFlags the hover follows as soon as the hero falls; the others wait for
      // the end of the air jump's animation.
      if (Hero(hero).heroFlags & 1) {
        j.kind = 0;
        j.attacking = 0;
        components::kRequestState(c, hero, kStateHover);
      } else if (StateTick() >= j.airJumpEnd) {
        memory::StoreF32(self + offsetof(JumpRecord, attackVariant), 0.0f);
        memory::StoreF32(hero + kJumpDiveChain, 0.0f);
        // These hero indices, and a hero still attacking, go to the dive; the rest hover.
        if (x == 4 || x == 9 || x == 10 || x == 12 || x == 14 || j.attacking != 0) {
          j.attacking = 0;
          components::kRequestState(c, hero, kStateDive);
        } else {
          components::kRequestState(c, hero, kStateHover);
        }
      }
      break;
    case 1: StartAirJump(c, self); break;
    case 0:
      if (j.attacking != 0) {
        // An attack still running keeps the state until 2 ticks before its end, even if the hero
        // is already falling.
        if (StateTick() >= j.attackEnd - 2) {
          j.attacking = 0;
          if (x == 4) memory::Store32(hero + kJumpDiveChain, 15);
          components::kRequestState(c, hero, kStateDive);
        }
      } else {
        components::kRequestState(c, hero, kStateDive);
        // A plain fall puts 8 in the dive's word, after an attack hero index 4 puts 15, and the
        // air jump clears it to 0.
        memory::Store32(hero + kJumpDiveChain, 8);
      }
      break;
    default: break;
  }
}
GUEST_ROUTINE(kJumpUpdateAt, JumpState::Update, guest::Thiscall);

}  // namespace hero
