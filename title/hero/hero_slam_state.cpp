// The grab-and-slam throw (state 7): the hero rises with its victim, closes in and turns to it,
// strikes it once at the scheduled tick, falls back and stands again when it lands.

#include <cstdlib>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_small_services.h"
#include "title/hero/hero_state_common.h"
#include "title/hero/player_slots.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kSlamAtan2Angle16;

constexpr guest::ImageConstant<float, 0x1B4794> kSlamRise;
constexpr guest::ImageConstant<float, 0x1B479C> kSlamCloseIn;
constexpr guest::ImageConstant<float, 0x1B5918> kSlamLiftHeight;
constexpr guest::ImageConstant<float, 0x1B49C0> kSlamBlendOut;
constexpr guest::ImageConstant<float, 0x1BD28C> kSlamHang;
constexpr guest::ImageConstant<float, 0x1B47FC> kSlamBonus;
constexpr guest::ImageConstant<float, 0x1BD288> kSlamDamageSpread;
constexpr guest::ImageConstant<float, 0x1B3D70> kSlamOne;
constexpr guest::ImageConstant<uint32_t, 0x1B59AC> kSlamFadeWord;

// Byte offsets in the state block: start tick, end tick, victim handle, phase and strike tick.
constexpr uint32_t kSlamStart = 8, kSlamEnd = 12, kSlamHandle = 16, kSlamPhase = 20, kSlamStrikeTick = 24;
// One statistics record per player, indexed by the player number times its size in bytes.
constexpr uint32_t kSlamPlayerStats = 0x449C68, kSlamPlayerStatsBytes = 1452;
constexpr uint32_t kSlamKeyA = 0x1BA938, kSlamKeyB = 0x1B4CC8;
constexpr uint32_t kSlamGenerator = 0x2AFA28;
constexpr uint32_t kSlamTargets = 432;
constexpr uint32_t kSlamMeterMode = 966;
constexpr int32_t kSlamSlamEntry = 76, kSlamRiseEntry = 21, kSlamFallEntry = 23, kSlamBurstEntry = 75;

// Follows the handle to its node and the node to the object at offset 12. Either step can yield 0,
// so callers check for a lost victim each time they ask.
uint32_t SlamVictim(uint32_t self) {
  const uint32_t node = memory::Load32(self + kSlamHandle);
  return node != 0 ? memory::Load32(node + 12) : 0;
}
// Phases: 0 rises and closes in, 1 plays the slam and waits for the strike tick, 2 falls, 3 has
// landed, 4 is finished.
uint8_t Phase(uint32_t self) { return memory::Load8(self + kSlamPhase); }
void SetPhase(uint32_t self, uint8_t p) { memory::Store8(self + kSlamPhase, p); }
uint32_t SlamSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StateVirtual(object, slot), object);
}
double SlamFloat(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, double(uint32_t)>(c, StateVirtual(object, slot), object);
}
// Returns a copy, so a position taken before a move keeps its old values.
Vec3f SlamPosition(X86Context& c, uint32_t object) { return memory::Ref<Vec3f>(SlamSlot(c, object, 1)); }
uint64_t Mask(X86Context& c, uint32_t object) { return core::kGetStateMask(c, object); }
// The negated comparison also catches NaN. NaN and values beyond the int32 range give 0x80000000,
// where a plain cast would be undefined.
int32_t SlamToInt(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return int32_t(0x80000000u);
  return int32_t(v);
}

Vec3f SlamVelocity(X86Context& c, uint32_t hero) {
  const uint32_t motion = HeroMotion(c, hero);
  guest::StackFrame frame(c);
  const uint32_t out = frame.Alloc(12);
  // The vector is copied out before the frame that holds its buffer closes.
  return memory::Ref<Vec3f>(
      guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, StateVirtual(motion, 5), motion, out));
}

// Works out damage, hit flags and meter change, puts the damage range into the attacker's slot and
// then strikes. A victim with bit 4 in the upper half of its mask takes a separate path: no level
// statistics, so damage stays 0, a negated meter amount and no burst.
void Strike(X86Context& c, uint32_t hero, uint32_t victim) {
  kHeroCharacterPlayActionSound(c, hero, 1);
  const int32_t player = Hero(hero).player;
  const uint32_t stats = kSlamPlayerStats + kSlamPlayerStatsBytes * uint32_t(player);
  guest::StackFrame frame(c);
  const uint32_t dmg = frame.Alloc(4), bonus = frame.Alloc(4);
  memory::Store16(dmg, 0);
  memory::StoreF32(bonus, kSlamBonus());
  uint32_t hit = 0x10000000;
  // Read before the strike, so the meter and burst decisions rest on the victim's state as it was
  // before the blow.
  const uint32_t high = uint32_t(Mask(c, victim) >> 32);
  const bool b = (high & 4) != 0;
  if (!b) {
    const uint32_t r1 = frame.Alloc(8), r2 = frame.Alloc(8), r3 = frame.Alloc(8);
    script::kKeyedLookupSingletonLookup(c, r1, kSlamKeyA);
    script::kKeyedLookupSingletonLookup(c, r2, memory::Load32(victim + 44));
    script::kKeyedLookupSingletonLookup(c, r3, kSlamKeyB);
    const uint32_t db = core::kTextDatabaseInstance(c);
    if (guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(c, StateVirtual(db, 14), db, r1, r2,
                                                                                 r3) != 0) {
      // A nonzero answer for the three looked-up keys cancels the bonus before the level
      // statistics are computed.
      memory::StoreF32(bonus, 0.0f);
    }
    kGetLevelStats(c, stats, dmg, bonus, 1, 2);
    // A successful chance roll adds 0x800 to the hit flags.
    if (kRollChance(c, stats) != 0) hit = 0x10000800;
  }
  int32_t damage = int16_t(memory::Load16(dmg));
  if (memory::Load8(hero + kSlamMeterMode) != 0) {
    // The tripled value wraps at 16 bits: 11000 * 3 = 33000 becomes -32536. In this mode a meter
    // tier is dropped and no meter is added.
    damage = int16_t(damage * 3);
    kHeroCharacterDropMeterTier(c, hero);
  } else if ((high & 0x14) != 0) {
    int32_t m = kGetGlobalIntStat(c, 2);
    if (b) m = -m;
    // The slot asked about is 0 if the first slot holds this hero, otherwise 1.
    if (platform::kIsPlayerSlotAiDriven(c, PlayerSlotOf(0).hero == hero ? 0 : 1)) {
      m = SlamToInt(fpu::Round(c, double(m) * kSlamLiftHeight()));
    }
    kHeroCharacterAddMeter(c, hero, int16_t(m));
  }
  // Advances the shared linear congruential generator modulo 2^32. The new state must be stored
  // back, or the next draw would repeat. The upper 16 bits are used below, giving 0 to 65535; the
  // low bits of such a generator repeat with short periods.
  const uint32_t state = memory::Load32(kSlamGenerator) * 1664525u + 1013904223u;
  memory::Store32(kSlamGenerator, state);
  PlayerSlot& ps = PlayerSlotOf(player);
  ps.damageMin = damage;
  // The maximum is the minimum times (draw * spread + kSlamOne), so damage 0 gives an empty range
  // of 0 to 0. The range is written before the strike, whose arguments carry no damage.
  ps.damageMax = SlamToInt(fpu::Round(
      c, fpu::Round(c, fpu::Round(c, double(state >> 16) * kSlamDamageSpread()) + kSlamOne()) * double(damage)));
  // The strike must stay the first operand: with `!b` in front, victims with bit 4 would never be
  // struck.
  if (kHeroCharacterStrikeTarget(c, hero, victim, 0.0f, hit, 0) != 0 && !b) {
    const uint32_t table = memory::Load32(hero + kHeroAnimationTableField);
    components::kSpawnBurstByMode(c, hero, victim, memory::Load32(table + 8 * uint32_t(kSlamBurstEntry) + 4), 1);
  }
}

}  // namespace

void HeroStateWithHandle::Enter(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  const uint32_t victim = SlamVictim(self);
  // Gives up if there is no victim, or if one with either upper bit of 0x14 is already defeated.
  if (victim == 0 || (((Mask(c, victim) >> 32) & 0x14) != 0 && (uint32_t(Mask(c, victim)) & kDefeatedMaskBit) != 0)) {
    // Update does nothing beyond the movement step in phase 4, so the throw stays idle until the
    // requested change happens.
    SetPhase(self, 4);
    components::kRequestState(c, hero, kStateDefault);
    return;
  }
  EnterContinued(c, self);
}
GUEST_ROUTINE(0x89FA7, HeroStateWithHandle::Enter, guest::Thiscall);

// The throw's start, also reached through its second entries in the image.
void HeroStateWithHandle::EnterContinued(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  animation::kAnimationPlayerPushBlended(c, hero + kHeroAnimationPlayer, HeroAnimationEntry(hero, kSlamRiseEntry), kStateBlend(), 6);
  SetPhase(self, 0);
  // Clears the tick left from an earlier throw; phase 0 sets the real one when the slam begins.
  memory::Store32(self + kSlamStrikeTick, 0);
  kStartViewEnvelope(c, hero);
}
GUEST_ROUTINE(0x8A000, HeroStateWithHandle::EnterContinued, guest::Thiscall);
GUEST_ROUTINE(0x8A00B, HeroStateWithHandle::EnterContinued, guest::Thiscall);

void HeroStateWithHandle::Exit(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  kStateStopViewEnvelope(c, hero);
  const uint32_t victim = SlamVictim(self);
  if (victim != 0) {
    const uint64_t mask = Mask(c, victim);
    if (((mask >> 32) & 0x14) != 0) {
      uint32_t low = uint32_t(mask);
      // A defeated victim gets both bits of 0x800200, a living one loses 0x200 again. Victims
      // without the 0x14 bits keep their mask as it is.
      low = (low & kDefeatedMaskBit) != 0 ? (low | 0x800200) : (low & ~0x200u);
      core::kSetStateMask(c, victim, low, uint32_t(mask >> 32));
    }
    // Must come after the mask work, which still needs the victim this handle leads to.
    math::kObjectHandleSet(c, self + kSlamHandle, 0);
  }
  math::kReleaseLinks(c, hero + kSlamTargets);
}
GUEST_ROUTINE(0x8A030, HeroStateWithHandle::Exit, guest::Thiscall);

// The throw cannot be interrupted by other states, such as the hit reaction; only defeat or the
// default state may follow.
bool HeroStateWithHandle::AllowsChangeTo(uint32_t, int32_t state) {
  return state == kStateDefeated || state == kStateDefault;
}
GUEST_ROUTINE(0x8A0E3, HeroStateWithHandle::AllowsChangeTo, guest::Thiscall);

// Landing counts only while falling. Ground contact during the rise or the slam is ignored, and
// the next Update carries out phase 3.
void HeroStateWithHandle::Land(uint32_t self) {
  if (Phase(self) == 2) SetPhase(self, 3);
}
GUEST_ROUTINE(0x8A0D8, HeroStateWithHandle::Land, guest::Thiscall);

void HeroStateWithHandle::Update(X86Context& c, uint32_t self, uint32_t pad) {
  const uint32_t hero = StateOwner(self);
  kMoveStep(c, hero, 5, pad, 0);
  switch (Phase(self)) {
    case 0: {
      const Vec3f v = SlamVelocity(c, hero);
      // The rise is added on each update of this phase, so the upward speed keeps growing until
      // the slam starts.
      SetHeroVelocity(c, hero, v.x, v.y, float(fpu::Round(c, double(v.z) + kSlamRise())));
      const uint32_t victim = SlamVictim(self);
      if (victim == 0) {
        // The victim vanished during the rise: skip the slam and wait in the falling phase for
        // Land.
        SetPhase(self, 2);
        return;
      }
      guest::StackFrame frame(c);
      const Vec3f vp = SlamPosition(c, victim), hp = SlamPosition(c, hero);
      const uint32_t d = frame.Alloc(8), n = frame.Alloc(8);
      memory::StoreF32(d, float(fpu::Round(c, double(vp.x) - hp.x)));
      memory::StoreF32(d + 4, float(fpu::Round(c, double(vp.y) - hp.y)));
      // Horizontal distance less the slot 5 value of both characters: 100 with 20 and 15 leaves
      // 65.
      const double gap = fpu::Round(
          c, fpu::Round(c, mainloop::kVec2fNorm(c, d) - SlamFloat(c, victim, 5)) - SlamFloat(c, hero, 5));
      math::kVec2fNormalize(c, d, n);
      // A fraction of what still separates the gap from the reach. With a gap of 65 and a reach of
      // 45, it is 20 * kSlamCloseIn; inside the reach it turns negative and moves the hero back.
      const double k = fpu::Round(c, fpu::Round(c, gap - kGetReach(c, hero)) * kSlamCloseIn());
      // Read again for the current position. Its z is passed through unchanged, so height is left
      // to the velocity.
      const Vec3f now = SlamPosition(c, hero);
      const uint32_t moved = frame.Alloc(12);
      memory::Ref<Vec3f>(moved) = {float(fpu::Round(c, now.x + fpu::Round(c, memory::LoadF32(n) * k))),
                                   float(fpu::Round(c, now.y + fpu::Round(c, memory::LoadF32(n + 4) * k))), now.z};
      guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, StateVirtual(hero, 0), hero, moved);
      const int32_t a = int16_t(kSlamAtan2Angle16(c, memory::LoadF32(n + 4), memory::LoadF32(n)));
      const int32_t h = int16_t(SlamSlot(c, hero, 3));
      if (std::abs(h - a) > 1) {
        // Turns by 16/60 of the difference in integer arithmetic: 600 gives 160, while 2 or 3
        // gives 0 and leaves the heading unchanged.
        guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, StateVirtual(hero, 2), hero, h + (a - h) * 16 / 60);
      }
      const double threshold =
          fpu::Round(c, double(vp.z) - fpu::Round(c, double(kSlamLiftHeight()) * SlamFloat(c, victim, 7)));
      // Keep rising until the hero is higher than the victim's position, measured before this
      // step's move, less the scaled slot 7 value.
      if (!(SlamPosition(c, hero).z > threshold)) return;
      const uint32_t animation = HeroAnimationEntry(hero, kSlamSlamEntry);
      if (animation == 0) {
        SetPhase(self, 2);
        return;
      }
      const uint32_t values = frame.Alloc(16);
      kGetValueList(c, kSlamPlayerStats + kSlamPlayerStatsBytes * uint32_t(Hero(hero).player), values,
                        kSlamSlamEntry);
      const double value = int16_t(memory::Load16(values));
      memory::Store32(self + kSlamStart, uint32_t(StateTick()));
      memory::Store32(self + kSlamEnd, uint32_t(StateTick() + int32_t(animation::kAnimationLength(c, animation))));
      const uint32_t list = SlamSlot(c, hero, 41);
      const double f = SlamFloat(c, list, 13);
      // The first value in the list, divided by the float from the hero's slot 41 object and
      // truncated, is the delay: 30 / 2 puts the strike 15 ticks from now.
      memory::Store32(self + kSlamStrikeTick, uint32_t(StateTick() + fpu::Truncate(fpu::Round(c, value / f))));
      animation::kAnimationPlayerPlay(c, hero + kHeroAnimationPlayer, animation, kStateBlend(), kSlamBlendOut(), 0x802);
      SetHeroVelocity(c, hero, 0.0f, 0.0f, 0.0f);
      // Scaled gravity applies during the slam; phase 1 restores the normal step when the
      // animation ends.
      SetHeroVerticalStep(c, hero, float(fpu::Round(c, double(kStateGravity.Get()) * kSlamHang())));
      const uint64_t mask = Mask(c, victim);
      core::kSetStateMask(c, victim, uint32_t(mask) & ~0x200u, uint32_t(mask >> 32));
      SetPhase(self, 1);
      return;
    }
    case 1: {
      // Equality makes the blow fall at most once. The tick has to come round while phase 1 lasts,
      // because the end tick moves on to the fall. If both ticks coincide, the strike goes first
      // and the fall starts on the next update.
      if (StateTick() == int32_t(memory::Load32(self + kSlamStrikeTick))) {
        const uint32_t victim = SlamVictim(self);
        if (victim != 0) Strike(c, hero, victim);
      } else if (StateTick() >= int32_t(memory::Load32(self + kSlamEnd))) {
        animation::kAnimationPlayerPushBlended(c, hero + kHeroAnimationPlayer, HeroAnimationEntry(hero, kSlamFallEntry), kSlamBlendOut(),
                          0x846);
        SetHeroVerticalStep(c, hero, NormalVerticalStep(c));
        SetPhase(self, 2);
      }
      return;
    }
    case 3: {
      kSetBaseTracks(c, hero);
      const int32_t count = int8_t(memory::Load8(hero + kHeroTrackCount));
      // Tracks 0 to 3 are left to the call above; every track from 4 up is set to fade. The count
      // is read as a signed byte, so 4 or less skips the loop.
      for (int32_t k = 4; k < count; ++k) {
        const uint32_t t = HeroTrack(hero, k);
        memory::StoreF32(t + 8, 0.0f);
        // Weights above 1.0 are lowered to 1.0; smaller ones stay, so a track that is already
        // fading does not jump up.
        if (memory::LoadF32(t + 16) > 1.0f) memory::StoreF32(t + 16, 1.0f);
        // Copied as a raw word, which keeps the float's exact bits.
        memory::Store32(t + 12, kSlamFadeWord());
        memory::Store32(t + 20, kSlamFadeWord());
        memory::Store16(t + 28, 0);
      }
      // Set along with the request, so a further update before the change neither fades the tracks
      // nor asks again.
      SetPhase(self, 4);
      components::kRequestState(c, hero, kStateDefault);
      return;
    }
    // Phases 2 and 4 need no work beyond the movement step above. Phase 2 ends through Land, phase
    // 4 through the state change.
    default: return;
  }
}
GUEST_ROUTINE(0x8A0FA, HeroStateWithHandle::Update, guest::Thiscall);

}  // namespace hero
