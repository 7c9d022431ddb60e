// The events around NpcType07's fight: the low-health and final music with each player's hero
// theme, the minions it spawns around itself and removes again, the end of the phase-two
// shield, and the linked arena objects switched on when the fight begins.

#include "title/characters/npc_type07.h"

#include "host/runtime/fpu.h"
#include "title/characters/character_calls.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type07_calls.h"
#include "title/characters/summon_circle.h"
#include "title/components/damage_event.h"
#include "title/components/entries.h"
#include "title/state/frame.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/characters/entries.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x59653, Cdecl,
                uint32_t(uint32_t name, float x, float y, float z, int32_t heading, uint32_t properties)>
    kN7EventsInvokeEventHook;

constexpr uint32_t kN7EventsLevelWord = 0x2AFD54;
constexpr uint32_t kN7EventsPlayerSlots = 0x44A820;
// The collecting buffers reserve one word beyond these 32 entries, so a full list still has room
// for its closing zero.
constexpr uint32_t kN7EventsMinionList = 32;
constexpr uint32_t kN7EventsMinionNameStride = 16;
// Counted in calls of UpdateSpawner made while a spawn request is open, not in clock time.
constexpr int32_t kN7EventsSpawnDelay = 60;
constexpr uint32_t kN7EventsPending = 0x200000;
constexpr uint32_t kN7EventsSpawnedHigh = 0x800;
constexpr uint32_t kN7EventsMinionAIFlag = 0x40;
constexpr uint32_t kN7EventsAIFlagSlot = 6;  // the behaviour channel's flag setter
constexpr int32_t kN7EventsMusicChannel = 1, kN7EventsMusicFlags = 36;
constexpr uint32_t kN7EventsLinkedList = 32;
constexpr uint32_t kN7EventsSwitchSlot = 18;  // the object's signal, its on/off operation
constexpr int32_t kN7EventsHeroThemes = 14;

NpcType07& N7E(uint32_t self) { return memory::Ref<NpcType07>(self); }
// The minion names lie in one table at a fixed stride, so type 2 is found 32 bytes past its start.
// The results are guest addresses of names, which is what spawnTypeName holds.
uint32_t N7EMinionType(uint32_t k) { return kNpcType07MinionTypes + kN7EventsMinionNameStride * k; }
bool N7EOut(X86Context& c, uint32_t object) { return (uint32_t(core::kGetStateMask(c, object)) & kStateOut) != 0; }

// Every living minion of each type found now, in the order they are found.
template <class F>
void N7EEachMinion(X86Context& c, F&& f) {
  guest::StackFrame frame(c);
  auto found = frame.New<uint32_t[kN7EventsMinionList + 1]>();
  for (uint32_t k = 0; k < 3; ++k) {
    // The buffer is shared by the three passes. Zeroing its first word leaves an empty list, not
    // the previous type's minions, should the collector write nothing.
    memory::Store32(found.address, 0);
    // The list for a type is complete before f sees its first minion, so whatever f does to one
    // minion does not change which others are visited in that pass.
    core::kCollectObjectsByName(c, N7EMinionType(k), found.address, kN7EventsMinionList);
    for (uint32_t i = 0; i < kN7EventsMinionList; ++i) {
      const uint32_t m = memory::Load32(found.address + 4 * i);
      if (m == 0) break;
      f(m);
    }
  }
}

// Deals damage derived from the minion's own maximum health: that maximum over the attack scale,
// plus a fixed extra. With 30 health, a scale of 2 and an extra of 10 the damage is 30 / 2 + 10 =
// 25. The one value is passed as both damage arguments. Each step is rounded on its own before the
// narrowing to float, so regrouping the sum can change the result.
void N7EKill(X86Context& c, uint32_t minion) {
  const double scale = components::kGetAttackScale(c);
  const float k = float(fpu::Round(c, double(kNpcType07KillDamageExtra()) + fpu::Round(c, N7MaxHealth(c, minion) / scale)));
  mainloop::kApplyDamage(c, minion, 0, k, k, 0, 0, 0, 0, 0);
}

}  // namespace

// Requests the general list first and then, if both heroes are present and neither is out, the
// theme chosen by the given player's hero index. Both requests use the same channel, so their
// order matters.
void PlayHeroThemeMusic(X86Context& c, uint32_t list, int32_t player, uint32_t n0, uint32_t n1, uint32_t n2,
                        uint32_t n3, uint32_t n4, uint32_t n5, uint32_t n6, uint32_t n7, uint32_t n8, uint32_t n9,
                        uint32_t n10, uint32_t n11, uint32_t n12, uint32_t n13) {
  script::kPlayRandomMusicTrack(c, kN7EventsMusicChannel, list, kN7EventsMusicFlags);
  const uint32_t h0 = PlayerHero(0), h1 = PlayerHero(1);
  // Both slots must pass even though only one hero picks the theme. The zero tests come first so
  // that no state mask is read from a null object.
  if (h0 == 0 || h1 == 0 || N7EOut(c, h0) || N7EOut(c, h1)) return;
  const uint32_t names[kN7EventsHeroThemes] = {n0, n1, n2, n3, n4, n5, n6, n7, n8, n9, n10, n11, n12, n13};
  // The slot's hero index picks the name; the player is 0 or 1 by contract.
  const int32_t i = int32_t(memory::Load32(kN7EventsPlayerSlots + kPlayerSlotStride * uint32_t(player & 1)));
  // Stays in force for a negative index or one above 14. Indexes 0 to 13 select from the
  // arguments, so index 3 plays n3, and 14 has a name of its own outside the argument list.
  uint32_t name = kNpcType07DefaultTheme;
  if (i >= 0 && i < kN7EventsHeroThemes) name = names[i];
  else if (i == kN7EventsHeroThemes) name = kNpcType07Hero14Theme;
  // A name that starts with a zero byte requests nothing, which leaves the general list as the
  // only request.
  if (memory::Load8(name) != 0) script::kPlayRandomMusicTrack(c, kN7EventsMusicChannel, name, kN7EventsMusicFlags);
}
GUEST_ROUTINE(kPlayHeroThemeMusicAt, PlayHeroThemeMusic, Cdecl);

// Runs the fight's events in a fixed order: the two spawn requests, the spawner that serves them,
// the final stage, then the minion clean-up. The spawner holds one type and one count, so a later
// request replaces an unfinished one.
void NpcType07::UpdateFightEvents(X86Context& c, uint32_t self) {
  const bool dying = N7EOut(c, self);
  // The flag makes this a one-time event, and the comparison is strict: with a maximum of 400 and
  // a factor of one half, 200 does not trigger it and 199 does.
  if (!N7E(self).lowHealthEventDone &&
      N7CurrentHealth(c, self) < fpu::Round(c, N7MaxHealth(c, self) * double(kNpcType07MidpointFactor()))) {
    N7E(self).spawnTypeName = N7EMinionType(0);
    N7E(self).spawnsLeft = 4;
    N7E(self).lowHealthEventDone = 1;
    N7PlayTheme(c, kNpcType07LowHealthMusic, 1, kNpcType07LowHealthHeroMusic);
  }
  // The health must be strictly above the fraction: of 400, 301 asks for a minion and 300 does
  // not.
  if (N7E(self).phase == 4 && kIsClockOnInterval(c, kNpcType07Phase4SpawnInterval()) && !N7E(self).finalStage &&
      N7CurrentHealth(c, self) > fpu::Round(c, N7MaxHealth(c, self) * double(kNpcType07Phase4SpawnFraction()))) {
    N7E(self).spawnTypeName = N7EMinionType(2);
    N7E(self).spawnsLeft = 1;
  }
  // An NPC that is out still records the requests above, but its spawn timer stands still and
  // nothing is created.
  if (!dying) UpdateSpawner(c, self);
  if (kIsClockOnInterval(c, 1.0f) && N7E(self).finalStage) {
    // The kills below repeat on every passing interval while the final stage lasts; this flag
    // limits the music to the first.
    if (!N7E(self).finalMusicDone) {
      N7PlayTheme(c, kNpcType07FinalMusic, 1, kNpcType07FinalHeroMusic);
      N7E(self).finalMusicDone = 1;
    }
    N7EEachMinion(c, [&](uint32_t m) { N7EKill(c, m); });
  }
  // Each minion's mask is read afresh here, after any final-stage kills of the same call. One that
  // is out gets its component unless the pending bit is already set; one that is not out is killed
  // only when the boss itself is dead.
  if (kIsClockOnInterval(c, 1.0f)) {
    N7EEachMinion(c, [&](uint32_t m) {
      const uint32_t mask = uint32_t(core::kGetStateMask(c, m));
      if ((mask & kStateOut) != 0) {
        if ((mask & kN7EventsPending) == 0) components::kAttachStateBitComponentB(c, m, 1);
      } else if (N7E(self).state == kN7StateDead) {
        N7EKill(c, m);
      }
    });
  }
}
GUEST_ROUTINE(kNpcType07UpdateFightEventsAt, NpcType07::UpdateFightEvents, Thiscall);

// Serves the open request one minion at a time. It waits out the delay, tries one random point on
// a circle around the NPC, and creates a minion there if the floor and the population limit allow
// it.
void NpcType07::UpdateSpawner(X86Context& c, uint32_t self) {
  if (N7E(self).spawnsLeft <= 0) return;
  N7E(self).spawnTimer += 1;
  if (N7E(self).spawnTimer < kN7EventsSpawnDelay) return;
  // The random value is cut to a signed 16-bit angle, where 0x4000 is a quarter turn. From (100,
  // 200) with a radius of 15 that gives (100, 215).
  const int32_t a = int16_t(core::kNextRandom(c, self));
  const Vec3f p = memory::Ref<Vec3f>(CharMember(c, self, kCharSlotPosition));
  const double r = kNpcType07SpawnRadius();
  const float x = float(fpu::Round(c, p.x + fpu::Round(c, r * math::kCosAngle16(c, a))));
  const float y = float(fpu::Round(c, p.y + fpu::Round(c, r * math::kSinAngle16(c, a))));
  const float z = kNpcType07SpawnHeight();
  const double f = core::kFloorHeightAt(c, memory::Load32(kN7EventsLevelWord), x, y, z, kNpcType07FloorProbeRadius());
  // A refused point returns before the timer is reset, so the next call tries a new angle at once
  // instead of waiting another 60. Both bounds are exclusive, and a NaN floor is refused too.
  if (!(double(kNpcType07LowestFloor()) < f && f < 1.0)) return;
  // The attempt is paid for here, before the population check and the creation. A full arena or a
  // failed creation therefore still uses up one request and restarts the delay.
  N7E(self).spawnsLeft -= 1;
  N7E(self).spawnTimer = 0;
  const uint32_t name = N7E(self).spawnTypeName;
  const uint32_t limit = crt::kStricmp(c, name, N7EMinionType(2)) == 0 ? 2 : 5;
  guest::StackFrame frame(c);
  auto found = frame.New<uint32_t[kN7EventsMinionList + 1]>();
  memory::Store32(found.address, 0);
  core::kCollectObjectsByName(c, name, found.address, kN7EventsMinionList);
  uint32_t count = 0;
  while (count < kN7EventsMinionList && memory::Load32(found.address + 4 * count) != 0) ++count;
  // With the limit of 5, four living minions allow one more and five allow none.
  if (count >= limit) return;
  const uint32_t minion = kN7EventsInvokeEventHook(c, name, x, y, z, 0, 0);
  if (minion == 0) return;
  // Adds the bit to the high mask word and keeps the others: 0x40 becomes 0x840.
  CharChangeMask(c, minion, 0, 0, kN7EventsSpawnedHigh, 0);
  // Only the first type gets the flag, set through the behaviour object that is reached by way of
  // the minion's parts.
  if (crt::kStricmp(c, name, N7EMinionType(0)) == 0) {
    const uint32_t behaviour = CharMember(c, CharMember(c, minion, kCharSlotParts), kPartsBehaviour);
    CharSlot<void(uint32_t, uint32_t, uint32_t)>(c, behaviour, kN7EventsAIFlagSlot, minion, kN7EventsMinionAIFlag);
  }
}
GUEST_ROUTINE(kNpcType07UpdateSpawnerAt, NpcType07::UpdateSpawner, Thiscall);

// Ends the shield once no source is left in phase two. Clearing shieldUp and moving to phase 3
// both fail the guard afterwards, so the break happens once. A source count below zero counts as
// none.
void NpcType07::CheckShieldBreak(X86Context& c, uint32_t self) {
  if (!N7E(self).shieldUp || N7E(self).phase != 2 || N7E(self).shieldSources >= 1) return;
  N7E(self).shieldUp = 0;
  audio::kSoundRefStop(c, self + offsetof(NpcType07, shieldSound));
  audio::kPlaySoundByName(c, kNpcType07SoundBank, kNpcType07ShieldBreakSound, self, 1.0f);
  N7E(self).phase = 3;
  // The grid is optional: without one the phase still changes and the NPC still becomes
  // vulnerable.
  if (const uint32_t grid = N7E(self).arenaGrid) {
    memory::Ref<ArenaGrid>(grid).running = 1;
    memory::Ref<ArenaGrid>(grid).stampTick = state::GameTick;
  }
  N7E(self).vulnerable = 1;
  kSetStateMaskBit39(c, self, 0);
}
GUEST_ROUTINE(kNpcType07CheckShieldBreakAt, NpcType07::CheckShieldBreak, Thiscall);

// Sends the flag to each object found under the linked name, reduced to 0 or 1, so a flag of 7
// arrives as 1.
void NpcType07::NotifyLinkedObjects(X86Context& c, uint32_t self, uint8_t flag) {
  guest::StackFrame frame(c);
  auto found = frame.New<uint32_t[kN7EventsLinkedList]>();
  memory::Store32(found.address, 0);
  core::kFindObjectsByName(c, kNpcType07LinkedObjectName, found.address, kN7EventsLinkedList);
  // Ends at the first zero word or after 32 entries, so a completely full list needs no closing
  // zero.
  for (uint32_t i = 0; i < kN7EventsLinkedList; ++i) {
    const uint32_t o = memory::Load32(found.address + 4 * i);
    if (o == 0) break;
    CharSlot<void(uint32_t, int32_t)>(c, o, kN7EventsSwitchSlot, flag != 0 ? 1 : 0);
  }
}
GUEST_ROUTINE(kNpcType07NotifyLinkedObjectsAt, NpcType07::NotifyLinkedObjects, Thiscall);

}  // namespace characters
