// HeroCharacterBase: the per-step update (colour fade, waypoint path, local clock, time scale,
// health display, retiring the dead) and the hit handler (damage, attacker, hit and break
// effects, hurt and dead modes).

#include "host/runtime/fpu.h"
#include "title/core/object_system.h"
#include "title/session/player_roster.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/world/animation_controller.h"
#include "title/world/hero_character_base.h"
#include "title/world/object_handles.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/effects/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using math::Vec3f;

// These values are read from fixed addresses in the guest image and not written into the code, so
// the tests plant their own numbers at the same addresses before they run a step or a hit.
constexpr guest::ImageConstant<float, 0x1B83D4> kHeroWaypointReach;
constexpr guest::ImageConstant<float, 0x1B4798> kHeroWarpPlayerRadius;
constexpr guest::ImageConstant<float, 0x1B4948> kHeroClockPeriod;
constexpr guest::ImageConstant<float, 0x1B4990> kHeroHalf;  // clock threshold and effect height factor
constexpr guest::ImageConstant<float, 0x1C3998> kHeroMarkedTimeScale;
constexpr guest::ImageConstant<float, 0x1C3994> kHeroTimeScale;
constexpr guest::ImageConstant<float, 0x1B4A94> kHeroAlertRadius;
constexpr guest::ImageConstant<float, 0x1B3D48> kHeroSmallestEffectDamage;
constexpr guest::ImageConstant<float, 0x1B49F4> kHeroParticleSpeed;
constexpr guest::ImageConstant<float, 0x1B4FD4> kHeroParticleScatter;
constexpr guest::ImageConstant<float, 0x1B8578> kHeroBreakRingRadius;
constexpr guest::ImageConstant<float, 0x1B4944> kHeroBreakOffsetScale;
constexpr guest::ImageConstant<float, 0x1B7F50> kHeroBreakLift;
// Bit 0 is the one tested here: while it is set, each update step sends a time scale to the
// object's components.
constexpr guest::Global<uint8_t, 0x2AFCDD> kHeroLevelFlags;
constexpr guest::Global<int32_t, 0x2AFD4C> kHeroEffectLevel;
constexpr uint32_t kHeroPathKey = 0x1C399C;
constexpr uint32_t kHeroHitSoundFormat = 0x1B8E04, kHeroHitSoundPack = 0x1B47DC;
constexpr uint32_t kHeroHitParticles = 0x44F900;

// The path descriptor is scratch memory in the guest stack frame. The pool is stored at byte 28
// before the nearest-point search runs, and the chosen entry is read back from byte 32.
constexpr uint32_t kHeroPoolDescriptorSize = 56, kHeroDescriptorPool = 28, kHeroDescriptorEntry = 32;
constexpr uint32_t kHeroWaypointIndex = 60;  // 16-bit index of a 64-byte waypoint entry
// Counted on the object's local clock and not on GameTick, so an object whose clock ticks on every
// second step has 1200 game steps before its deadline passes.
constexpr int32_t kHeroWaypointPatience = 600;
constexpr uint32_t kHeroComponentsHit = 8, kHeroComponentsSetTimeScale = 12;
constexpr uint32_t kHeroActiveBit = 0x10, kHeroGoneBit = 0x800000;
// The dead bits contain kHeroGoneBit (0x800000), so an object killed by a hit also fails the "not
// gone" test of HeroShowHealth.
constexpr uint32_t kHeroHurtFlash = 0x400000, kHeroDeadBits = 0x2800200, kHeroRetiredBits = 0x4200000;
// Kind bits of a hit.
constexpr uint32_t kHitEffectKinds = 0x7, kHitDeathArc = 0x8, kHitBreaks = 0x400, kHitBreakKinds = 0x1F0000,
                   kHitAlwaysHurts = 0x10E0000, kHitNoHurt = 0x200000;
constexpr int32_t kHeroBurstParticles = 50;
// The hit burst starts between these two nodes of the model.
constexpr int32_t kHeroBurstNodes[2] = {0, 1};
constexpr uint32_t kHeroHitSoundName = 64;
// Two steps of the object seed generator at once.
constexpr uint32_t kHeroSeedTwoStepA = 389569705u, kHeroSeedTwoStepB = 1196435762u;

// The state mask is 64 bits wide and is written back whole. The high half read here must be passed
// on unchanged, or adding a low bit would wipe it.
void HeroAddStateLow(X86Context& c, uint32_t object, uint32_t bits) {
  const uint64_t m = core::kGetStateMask(c, object);
  core::kSetStateMask(c, object, uint32_t(m) | bits, uint32_t(m >> 32));
}
// The request goes through the object's own slot and writes no mode here, so code that follows
// must not assume that kHeroMode already holds the new value.
void HeroRequestMode(X86Context& c, uint32_t self, int32_t mode) {
  WorldSlot<void(uint32_t, int32_t)>(c, self, kHeroSlotModeRequest, mode);
}
uint32_t HeroComponents(X86Context& c, uint32_t self) { return WorldMember(c, self, kSlotComponents); }
void HeroSetPoint(uint32_t at, const Vec3f& v) { memory::Ref<Vec3f>(at) = v; }

// Keeps the goal and the home on the current waypoint, moves on to the next one within reach, and
// puts a stuck object on its waypoint once the deadline has passed. It runs before HeroTickClock
// in a step, so deadlines are set from the clock value before that step's tick.
void HeroFollowWaypoints(X86Context& c, uint32_t self) {
  const uint32_t path = core::kFindProperty(c, self, kHeroPathKey, 0);
  if (path == 0) return;
  // The path routines take guest addresses, so the position and the descriptor have to live in
  // guest memory and not in C++ locals.
  guest::StackFrame frame(c);
  const uint32_t p = frame.Alloc(12), descriptor = frame.Alloc(kHeroPoolDescriptorSize);
  memory::Ref<Vec3f>(p) = WorldPosition(c, self);
  session::kPathFollowerInit(c, descriptor, path, p);
  const int32_t pool = session::kFindPathByName(c, path);
  memory::Store32(descriptor + kHeroDescriptorPool, uint32_t(pool));
  // A name that no path of the level has leaves the object where it is: the path lookups
  // below would read a table entry before the first.
  if (pool == -1) return;
  const int16_t index = int16_t(memory::Load16(self + kHeroWaypoint));
  // Index -1 means that no waypoint has been chosen yet, and the search fills in the entry.
  // Otherwise the remembered index is used directly, without a search. Both ways leave the entry
  // in the descriptor, where the next line reads it.
  if (index == -1)
    session::kFindNearestPoint(c, descriptor);
  else
    memory::Store32(descriptor + kHeroDescriptorEntry, uint32_t(int32_t(index)));
  const int32_t entry = int32_t(memory::Load32(descriptor + kHeroDescriptorEntry));
  const uint32_t e = session::kPathPointAt(c, pool, entry);
  if (e == 0) return;
  const int32_t clock = int32_t(memory::Load32(self + kHeroClock));
  // The distance is taken in x and y alone, so a waypoint above or below the object still counts
  // as reached. The comparison is strict: at exactly the reach the object keeps heading for the
  // same entry.
  if (core::kDistance2D(c, p, e) < kHeroWaypointReach()) {
    const uint32_t n = session::kPathPointAt(c, pool, entry + 1);
    // Goal and home move together. The targeting search works around home, so the area the object
    // guards travels along the path with it.
    const Vec3f next = memory::Ref<Vec3f>(n);
    HeroSetPoint(self + kHeroGoal, next);
    HeroSetPoint(self + kHeroHome, next);
    memory::Store32(self + kHeroWaypointDeadline, uint32_t(clock + kHeroWaypointPatience));
    memory::Store16(self + kHeroWaypoint, memory::Load16(n + kHeroWaypointIndex));
    return;
  }
  const Vec3f at = memory::Ref<Vec3f>(e);
  HeroSetPoint(self + kHeroGoal, at);
  HeroSetPoint(self + kHeroHome, at);
  // The entry's index is compared by its low byte: indices above 255 never match.
  if (int32_t(index) != int32_t(memory::Load8(e + kHeroWaypointIndex))) {
    // The deadline is renewed only when the entry differs from the remembered index. Renewing it
    // on each step would keep pushing it ahead of the clock, and a stuck object would never be
    // moved.
    memory::Store32(self + kHeroWaypointDeadline, uint32_t(clock + kHeroWaypointPatience));
    memory::Store16(self + kHeroWaypoint, memory::Load16(e + kHeroWaypointIndex));
  } else if (int32_t(memory::Load32(self + kHeroWaypointDeadline)) < clock &&
             audio::kIsNearAnyPlayer(c, p, kHeroWarpPlayerRadius()) == 0) {
    // Home was set to the waypoint's position just above, so this puts the object on the waypoint
    // itself. The deadline stays in the past; reaching the entry on a later step is what renews
    // it.
    WorldSlot<void(uint32_t, uint32_t)>(c, self, kSlotSetPosition, self + kHeroHome);
  }
}

// Advances the local clock on a share of the game steps given by the time factor f. With a period
// of 10 and f = 0.25, p2 is 2 and the clock ticks on even steps; with f = 0.75, p1 is 2 and p2 is
// 7, so it ticks on odd steps and on multiples of 7.
void HeroTickClock(X86Context& c, uint32_t self) {
  const double f = WorldSlot<double(uint32_t)>(c, HeroComponents(c, self), kHeroComponentsTimeFactor);
  // Both periods are truncated towards zero and can become 0, for example p2 with f = 0.05 and a
  // period of 10. The tests against 0 below must come before the remainder, or the step would
  // divide by zero.
  const int32_t p1 = WorldTruncate32(fpu::Round(c, fpu::Round(c, 1.0 - f) * kHeroClockPeriod()));
  const int32_t p2 = WorldTruncate32(fpu::Round(c, f * kHeroClockPeriod()));
  bool tick = false;
  if (f <= 0.0) {
    tick = false;
  } else if (f >= 1.0) {
    tick = true;
  } else if (p1 != 0 && f >= kHeroHalf() && state::GameTick % p1 != 0) {
    tick = true;
  } else if (p2 != 0 && state::GameTick % p2 == 0) {
    tick = true;
  }
  if (tick) memory::Store32(self + kHeroClock, memory::Load32(self + kHeroClock) + 1);
}

// Writes the shared health record while a connected player's hero is within the search radius. The
// first near step only claims the record by setting kHeroHealthShown and zeroing it; the health
// appears from the next near step on. When no hero is near any more, the object that holds the
// flag clears the record and gives the flag up.
void HeroShowHealth(X86Context& c, uint32_t self) {
  const uint32_t low = uint32_t(core::kGetStateMask(c, self));
  bool near = false;
  if ((low & kHeroActiveBit) && !(low & kHeroGoneBit) && session::ConnectedPlayerCount > 0) {
    const double r = memory::LoadF32(self + kHeroSearchRadiusAt);
    const double r2 = fpu::Round(c, r * r);
    for (int32_t i = 0; i < session::ConnectedPlayerCount; ++i) {
      const uint32_t hero = HeroOfPlayerSlot(memory::Load32(session::kConnectedPlayerList + 4 * uint32_t(i)));
      if (hero == 0) continue;
      // Squared distances are compared, and strictly: with a radius of 10, a hero exactly 10 away
      // gives 100 < 100 and does not count as near.
      if (!(math::kVec3DistanceSquared(c, WorldMember(c, self, kSlotPosition), WorldMember(c, hero, kSlotPosition)) < r2))
        continue;
      const uint32_t flags = memory::Load32(self + kHeroFlags);
      if (flags & kHeroHealthShown) {
        HeroHealthShown = memory::LoadF32(self + kHeroHealth);
        HeroHealthShownMaximum = WorldTruncate32(memory::LoadF32(self + kHeroMaxHealth));
      } else {
        memory::Store32(self + kHeroFlags, flags | kHeroHealthShown);
        HeroHealthShown = 0.0f;
        HeroHealthShownMaximum = 0;
        HeroHealthShownExtra = 0;
      }
      near = true;
      // One near hero is enough. Going on would let a second one find the flag just set and write
      // the health in the claiming step.
      break;
    }
  }
  // Only the holder of the flag clears the record, so an object far from the players does not wipe
  // what another one shows. HeroHealthShownExtra is left as it is here, unlike in the claiming
  // step.
  if (!near && (memory::Load32(self + kHeroFlags) & kHeroHealthShown)) {
    HeroHealthShown = 0.0f;
    HeroHealthShownMaximum = 0;
    memory::Store32(self + kHeroFlags, memory::Load32(self + kHeroFlags) & ~kHeroHealthShown);
  }
}

// The burst of a hit with flag bit 9: a sound, then 50 particles from between two model nodes
// whose velocity drifts further with each particle.
void HeroHitBurst(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t name = frame.Alloc(kHeroHitSoundName);
  // A refused format costs the sound alone; the particles below are emitted all the same.
  if (WorldFormat(c, name, kHeroHitSoundName, kHeroHitSoundFormat))
    script::kPlaySound(c, core::FindExpectedSample(c, "objects", kHeroHitSoundPack, name), self, 1.0f);
  else
    WorldLogRefusedText("hit sound name", kHeroHitSoundFormat);
  const uint32_t model = WorldMember(c, WorldMember(c, self, kSlotRenderPart), kPartModel);
  const Vec3f p = WorldPosition(c, self);
  const int32_t heading = memory::Load16(self + 4);
  const float scale = float(WorldSlot<double(uint32_t)>(c, self, kSlotScale));
  const uint32_t a = frame.Alloc(12), b = frame.Alloc(12), m = frame.Alloc(12), v = frame.Alloc(12),
                 u = frame.Alloc(12);
  core::kModelNodePointPlaced(c, model, p.x, p.y, p.z, heading, self + kOwnerPlayer, kHeroBurstNodes[0], a, 0, scale);
  core::kModelNodePointPlaced(c, model, p.x, p.y, p.z, heading, self + kOwnerPlayer, kHeroBurstNodes[1], b, 0, scale);
  const Vec3f& pa = memory::Ref<Vec3f>(a);
  const Vec3f& pb = memory::Ref<Vec3f>(b);
  const double half = kHeroHalf();
  // The burst starts at the midpoint of the two nodes: (1, 2, 3) and (11, 12, 13) give (6, 7, 8).
  memory::Ref<Vec3f>(m) = {float(fpu::Round(c, fpu::Round(c, double(pa.x) + pb.x) * half)),
                           float(fpu::Round(c, fpu::Round(c, double(pa.y) + pb.y) * half)),
                           float(fpu::Round(c, fpu::Round(c, double(pa.z) + pb.z) * half))};
  const double speed = kHeroParticleSpeed();
  // The starting velocity follows the heading in x and y and rises at the full speed in z. It is
  // set once, before the loop, because each particle builds on the velocity of the one before.
  memory::Ref<Vec3f>(v) = {float(fpu::Round(c, math::kCosAngle16(c, heading) * speed)),
                           float(fpu::Round(c, math::kSinAngle16(c, heading) * speed)), float(speed)};
  for (int32_t i = 0; i < kHeroBurstParticles; ++i) {
    core::kRandomPointInUnitSphereInPlace(c, self, u);
    Vec3f& vel = memory::Ref<Vec3f>(v);
    const Vec3f& d = memory::Ref<Vec3f>(u);
    const double scatter = kHeroParticleScatter();
    // With a speed of 4, heading 0, a scatter of 2 and a constant random point (0.5, -0.25,
    // 0.125), the first particle gets (5, -0.5, 4.25) and the fiftieth (54, -25, 16.5).
    vel = {float(fpu::Round(c, double(vel.x) + fpu::Round(c, d.x * scatter))),
           float(fpu::Round(c, double(vel.y) + fpu::Round(c, d.y * scatter))),
           float(fpu::Round(c, double(vel.z) + fpu::Round(c, d.z * scatter)))};
    script::kEmit(c, kHeroHitParticles, m, v, 0.0f);
  }
}

bool HeroEffectsAllowed() { return kHeroEffectLevel > 0 && state::PauseByte == 0; }

// One effect at most is shown per hit, and the order of the tests is the priority when several
// flags are set: 11, 2, the burst, 3, 9, then 1. Kind 1 alone also depends on the effect level and
// the pause byte.
void HeroHitEffect(X86Context& c, uint32_t self, uint32_t flags) {
  const Vec3f p = WorldPosition(c, self);
  // The effect sits at half the object's height: standing at z 30 with a height of 3, it appears
  // at 31.5.
  const double lift = fpu::Round(c, WorldSlot<double(uint32_t)>(c, self, kSlotHeight) * kHeroHalf());
  const Vec3f e{p.x, p.y, float(fpu::Round(c, p.z + lift))};
  int32_t kind = 0;
  if (flags & kHeroEffect11)
    kind = 11;
  else if (flags & kHeroEffect2)
    kind = 2;
  else if (flags & kHeroHitBurst)
    return HeroHitBurst(c, self);
  else if (flags & kHeroEffects3)
    kind = 3;
  else if (flags & kHeroEffects9)
    kind = 9;
  else if ((flags & kHeroEffect1) && HeroEffectsAllowed())
    kind = 1;
  if (kind != 0) components::kSpawnCompositeEffect(c, kind, e.x, e.y, e.z, 0.0f, 0.0f, 0.0f);
}

// The object breaks apart: a ring effect at a seed-drawn angle and three composite effects at
// random offsets, then the broken state.
void HeroBreak(X86Context& c, uint32_t self, uint32_t flags) {
  if (kHeroEffectLevel > 0) {
    // Only the upper 16 bits of the new seed are used: their lowest bit picks between two ring
    // kinds, and the whole value is the ring's angle.
    core::ObjectSeedState = core::ObjectSeedState * kHeroSeedTwoStepA + kHeroSeedTwoStepB;
    const uint32_t r = core::ObjectSeedState >> 16;
    // Ring kinds are 4 or 5, 7 or 8, and 1 or 2. With both flags set, the ring follows
    // kHeroEffects3, while the composite effects below test kHeroEffects9 first and use kind 9.
    int32_t ringKind = (flags & kHeroEffects3) ? int32_t((r & 1) | 4)
                       : (flags & kHeroEffects9) ? int32_t((r & 1) + 7)
                                                 : int32_t((r & 1) + 1);
    const Vec3f p = WorldPosition(c, self);
    mainloop::kAddRingAtAngle(c, p.x, p.y, p.z, int16_t(r), kHeroBreakRingRadius(), int16_t(ringKind), 0, 0);
    const int32_t kind = (flags & kHeroEffects9) ? 9 : (flags & kHeroEffects3) ? 3 : 1;
    for (int i = 0; i < 3; ++i) {
      double o[3];
      // Draws a point in the unit sphere by rejection: a point in the surrounding cube is redrawn
      // while its squared length is above 1. With a scale of 2, draws of 1, 1, 1 give length 3 and
      // are refused, while 0, 0.5, 0.5 gives exactly 1 and is kept.
      do {
        for (double& axis : o)
          axis = fpu::Round(c, fpu::Round(c, components::kObjectRandomFloat(c) * kHeroBreakOffsetScale()) - 1.0);
      } while (fpu::Round(c, fpu::Round(c, fpu::Round(c, o[0] * o[0]) + fpu::Round(c, o[1] * o[1])) +
                                 fpu::Round(c, o[2] * o[2])) > 1.0);
      const Vec3f q = WorldPosition(c, self);
      const double spread = kHeroParticleSpeed();
      components::kSpawnCompositeEffect(
          c, kind, float(fpu::Round(c, q.x + fpu::Round(c, o[0] * spread))),
          float(fpu::Round(c, q.y + fpu::Round(c, o[1] * spread))),
          float(fpu::Round(c, fpu::Round(c, q.z + fpu::Round(c, o[2] * spread)) + kHeroBreakLift())), 0.0f, 0.0f, 0.0f);
    }
  }
  // The state bits and the broken flag are set at effect level 0 too; the level only decides
  // whether anything is seen.
  HeroAddStateLow(c, self, kHeroRetiredBits);
  memory::Store32(self + kHeroFlags, memory::Load32(self + kHeroFlags) | kHeroBroken);
}

}  // namespace

// Runs one step. Waypoints come before the clock tick, and the height reference is taken after
// them, so an object just moved to its waypoint records its new height. Retiring comes last,
// because the parts before it still work on the object.
uint32_t HeroCharacterBaseUpdateStep(X86Context& c, uint32_t self) {
  const uint32_t part = WorldMember(c, self, kSlotRenderPart);
  components::kAddToObjectColor(c, part, -2, -2, -2, -2);
  kWorldAddToObjectColorB(c, part, -2, -2, -2, -2);
  if (memory::Load32(self + kHeroFlags) & kHeroFollowsWaypoints) HeroFollowWaypoints(c, self);
  // The countdown stops at 0 and does not wrap to 65535.
  if (const uint16_t n = memory::Load16(self + kHeroCountdown)) memory::Store16(self + kHeroCountdown, uint16_t(n - 1));
  HeroTickClock(c, self);
  if (kHeroLevelFlags & 1) {
    const float scale = (uint32_t(core::kGetStateMask(c, self)) & kHeroMarkedBit) ? kHeroMarkedTimeScale()
                                                                                  : kHeroTimeScale();
    WorldSlot<void(uint32_t, float)>(c, HeroComponents(c, self), kHeroComponentsSetTimeScale, scale);
  }
  // A passive object skips the whole display routine, including its clearing part, so a record it
  // already holds stays as it is.
  if ((memory::Load32(self + kHeroFlags) & kHeroShowsHealth) && !(memory::Load8(self + kHeroPassive) & kHeroPassiveBit))
    HeroShowHealth(c, self);
  memory::StoreF32(self + kHeroHeightRef, WorldPosition(c, self).z);
  if (memory::Load32(self + kHeroFlags) & kHeroRetireWhenDead) {
    // Being in the dead mode is not enough: the object stays until its active bit has gone as
    // well.
    if (!(uint32_t(core::kGetStateMask(c, self)) & kHeroActiveBit) &&
        int16_t(memory::Load16(self + kHeroMode)) == kHeroDeadMode) {
      HeroAddStateLow(c, self, kHeroRetiredBits);
      core::kGameObjectRetire(c, self);
    }
  }
  return 0;
}
GUEST_ROUTINE(0xE0363, HeroCharacterBaseUpdateStep, guest::Thiscall);

// Applies one hit in a fixed order: the components' verdict, health and attacker, the hit effect,
// the break-up on death, the hurt reaction, and the dead mode last. The effect and the break-up
// therefore run before the dead bits are added.
void HeroCharacterBaseHandleHit(X86Context& c, uint32_t self, uint32_t record) {
  // The health test is written as a negated comparison so that zero and below both end here: a
  // dead object takes no second death, effect or mode request.
  if ((memory::Load8(self + kHeroPassive) & kHeroPassiveBit) ||
      (memory::Load32(self + kHeroStatus) & kHeroInvulnerable) || !(memory::LoadF32(self + kHeroHealth) > 0.0f))
    return;
  // From here on the record returned by the components counts, not the one passed in; damage,
  // kinds and attacker are all read from it.
  const uint32_t r =
      WorldSlot<uint32_t(uint32_t, uint32_t)>(c, HeroComponents(c, self), kHeroComponentsHit, record);
  const float damage = memory::LoadF32(r + 8);
  const uint32_t kinds = memory::Load32(r + 16);
  const uint32_t attacker = components::kObjectHandleDiffers(c, r + 4, 0) ? core::kObjectHandleGet(c, r + 4) : 0;
  if (state::PlayerCount == 1) {
    const Vec3f p = WorldPosition(c, self);
    BroadcastInRadius(c, 0, kHeroAlertRadius(), p.x, p.y, p.z, self);
  }
  // Health is not held at 0: 5 minus 6 leaves -1. Later tests therefore ask whether it is above 0,
  // not whether it equals 0.
  const float health = float(fpu::Round(c, double(memory::LoadF32(self + kHeroHealth)) - damage));
  memory::StoreF32(self + kHeroHealth, health);
  memory::Store16(self + kHeroHitWord, 0x7FFF);
  memory::Store32(self + kHeroLastHit, uint32_t(state::GameTick));
  if (attacker != 0) {
    const Vec3f own = WorldPosition(c, self), their = WorldPosition(c, attacker);
    const int64_t angle = math::kAtan2Angle16(c, float(fpu::Round(c, double(own.x) - their.x)),
                                            float(fpu::Round(c, double(own.y) - their.y)));
    // A full turn is 65536, so 0x4000 is a quarter. The arguments are x then y, which measures
    // from the y axis, and the subtraction turns that into a heading from the attacker to the
    // object. An attacker 20 below in y gives 0x4000 - 0 = 0x4000; one 10 to the left in x gives
    // 0x4000 - 0x4000 = 0.
    memory::Store16(self + kHeroHitDirection, uint16_t(0x4000 - angle));
    // The old link is released and the handle emptied before the new attacker is linked in.
    // Without an attacker this block is skipped, and the handle keeps the previous one.
    math::kReleaseLinks(c, self + kHeroAttacker);
    memory::Store32(self + kHeroAttacker, 0);
    core::kLinkPair(c, self + kHeroAttacker, attacker + offsetof(core::GameObject, referrers), attacker);
  }
  const uint32_t flags = memory::Load32(self + kHeroFlags);
  // Damage exactly at the threshold shows nothing. A killing hit gets this effect too, in addition
  // to any break-up below.
  if (damage > kHeroSmallestEffectDamage() && (kinds & kHitEffectKinds)) HeroHitEffect(c, self, flags);

  if (!(health > 0.0f)) {
    const uint32_t part = WorldMember(c, self, kSlotRenderPart);
    const uint32_t model = WorldMember(c, part, kPartModel);
    // A death-arc hit on an object without a model falls through to the break test, so the same
    // hit may still break it.
    if ((kinds & kHitDeathArc) && model != 0) {
      const Vec3f p = WorldPosition(c, self);
      const float scale = float(WorldSlot<double(uint32_t)>(c, self, kSlotScale));
      const float reach = float(WorldSlot<double(uint32_t)>(c, self, kHeroSlotReach));
      effects::kSpawnModelBreakup(c, self, model, self + kOwnerPlayer, p.x, p.y, p.z, memory::Load16(self + 4), scale, reach, 0);
    } else if (!(flags & (kHeroShowsHealth | kHeroNoBreak)) && (kinds & kHitBreaks) && (kinds & kHitBreakKinds) &&
               ((flags & (kHeroEffects9 | kHeroEffects3)) || ((flags & kHeroEffect1) && HeroEffectsAllowed()))) {
      HeroBreak(c, self, flags);
    }
  }

  // A killing hit gets neither the flash nor the hurt mode, so it draws no random numbers here
  // either.
  if (damage > 0.0f && health > 0.0f) {
    HeroAddStateLow(c, self, kHeroHurtFlash);
    if (!(kinds & kHitNoHurt) && int16_t(memory::Load16(self + kHeroMode)) != kHeroHurtMode) {
      bool reacts = true;
      // Objects that show their health react less: with two or more players not at all, otherwise
      // only on an odd draw. The player count is tested first, so no number is drawn when it
      // already rules the reaction out.
      if (flags & kHeroShowsHealth) reacts = state::PlayerCount <= 1 && (core::kNextRandom(c, self) & 1) != 0;
      // The kinds that always hurt skip the second draw; others react when the draw divides by 3.
      // Reordering these tests would change how many numbers each hit takes from the object's
      // generator.
      if (reacts && ((kinds & kHitAlwaysHurts) || core::kNextRandom(c, self) % 3 == 0))
        HeroRequestMode(c, self, kHeroHurtMode);
    }
  }
  if (!(health > 0.0f)) {
    HeroAddStateLow(c, self, kHeroDeadBits);
    HeroRequestMode(c, self, kHeroDeadMode);
  }
}
GUEST_ROUTINE(0xE07FC, HeroCharacterBaseHandleHit, guest::Thiscall);

}  // namespace world
