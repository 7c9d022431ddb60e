// SummonCircle's spawning modes: the gathering that waits for NpcType09 and hides it, the
// minion wave that NpcType09's phase change leaves behind and the level's spawner, which keeps
// up to three creatures alive near the heroes.

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "host/shell/log.h"
#include "title/characters/character_calls.h"
#include "title/characters/npc_type09.h"
#include "title/characters/summon_circle.h"
#include "title/components/entries.h"
#include "title/components/object_routines.h"
#include "title/core/link_pairs.h"
#include "title/effects/particle_emission.h"
#include "title/libs/entries.h"
#include "title/state/session.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/world/entries.h"
#include "title/characters/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<kCharacterAiOrderAt, Cdecl, void(int32_t order, uint32_t character)> kSummonModesAiOrder;
// Reaches DrawCore through its guest address, the same one GUEST_ROUTINE registers it under.
constexpr Entry<kSummonCircleDrawCoreAt, Thiscall, void(uint32_t self, bool withGather)> kSummonModesDrawCore;
constexpr Entry<components::kVec3fLengthAt, components::Vec3fLengthConv, double(uint32_t v)> kSummonModesLength;

constexpr int32_t kSummonGatherPatience = 120;  // far frames waited before the hiding starts anyway
constexpr int32_t kSummonGatherRun = 60;        // frames of the run after the hiding
constexpr int32_t kSummonGatherCapacity = 2;    // words of the search's zero-terminated answer
constexpr uint8_t kSummonHiddenState = 5;

constexpr int32_t kSummonWaveInterval = 60;
constexpr int32_t kSummonSpawnerInterval = 240;
constexpr int32_t kSummonSpawnerLongInterval = 300;
// Compared before the spawn, so a count of 2 still allows one more and three can live at once.
constexpr int32_t kSummonSpawnerLiveLimit = 2;  // spawns while at most this many live
constexpr uint32_t kSummonSpawnedLow = 0x4000000;
constexpr uint32_t kSummonWaveHigh = 0x800;
constexpr uint32_t kSummonSpawnerThirdHigh = 0x400, kSummonSpawnerThirteenthHigh = 0x800;
constexpr uint32_t kSummonDead = 0x800000;

SummonCircle& ModeCircle(uint32_t self) { return memory::Ref<SummonCircle>(self); }

// The spawn hook asked for `type` at the circle's place and heading.
uint32_t SpawnAtCircle(X86Context& c, uint32_t self, uint32_t type) {
  // The result is the hook's answer, which can be 0. Callers test it before they touch the object.
  const math::Vec3f p = world::WorldPosition(c, self);
  const uint16_t heading = world::WorldSlot<uint16_t(uint32_t)>(c, self, core::kSlotHeading);
  return world::kWorldInvokeEventHook(c, type, p.x, p.y, p.z, int32_t(heading), 0);
}

// Keeps the two low bits of the spawned object's flag byte and marks it 0x40.
void MarkSpawned(uint32_t object) {
  core::GameObject& o = memory::Ref<core::GameObject>(object);
  // For example 0xFF becomes 0x43: bits 0 and 1 stay, the others are cleared and 0x40 is set.
  o.flags70 = uint8_t((o.flags70 & 3) | 0x40);
}

// The wave size of the current game setting, the index held to the table.
int32_t WaveSize() {
  // An index of -1 reads the first entry, and one past the end reads the last.
  int32_t index = GameSettingIndex;
  if (index < 0) index = 0;
  if (index >= int32_t(kSummonCircleWaveSizeCount)) index = int32_t(kSummonCircleWaveSizeCount) - 1;
  return kSummonCircleWaveSizes().sizes[index];
}

// The frames NpcType09 stays hidden: the wave's size times the seconds per minion, truncated,
// in frames; a product no 32-bit integer holds gives 0.
int32_t HiddenFrames(X86Context& c, int32_t size) {
  // With 5 minions and a scale of 1.5 this is 7.5 seconds, cut to 7 and returned as 420 frames.
  // The fraction is lost before the multiplication, not after.
  const double seconds = fpu::Round(c, double(size) * double(kSummonCircleWaveTimeScale()));
  // The lower bound lies one below the smallest 32-bit integer because truncation goes towards
  // zero: -2147483648.5 still fits. The negated form sends NaN to 0 as well.
  if (!(seconds > -2147483649.0 && seconds < 2147483648.0)) return 0;
  // Multiplied as unsigned, so a large number of seconds wraps instead of causing signed overflow.
  return int32_t(uint32_t(fpu::Truncate(seconds)) * 60u);
}

}  // namespace

// A countdown of -1 means still waiting for the NPC. Hiding it sets the countdown to 60, and from
// then on the other branch runs the mode out.
void SummonCircle::UpdateGather(X86Context& c, uint32_t self) {
  effects::EmissionCullFlag = 0;
  if (ModeCircle(self).countdown == -1) {
    guest::StackFrame frame(c);
    const uint32_t found = frame.Alloc(4 * kSummonGatherCapacity);
    // Set to 0 first, so a search that writes nothing reads as not found. The capacity of two
    // leaves room for one object and the closing zero.
    memory::Store32(found, 0);
    core::kCollectObjectsByName(c, kSummonCircleNpcType09Name, found, kSummonGatherCapacity);
    // The answer is a plain array of objects: there are no link pairs to give back.
    const uint32_t npc = memory::Load32(found);
    // With no NPC found the countdown stays at -1, and the search is repeated in the next step.
    if (npc != 0) {
      const math::Vec3f there = world::WorldPosition(c, npc);
      const math::Vec3f here = world::WorldPosition(c, self);
      const uint32_t offset = frame.Alloc(sizeof(math::Vec3f));
      memory::Ref<math::Vec3f>(offset) = {there.x - here.x, there.y - here.y, there.z - here.z};
      const double distance = kSummonModesLength(c, offset);
      bool wait = false;
      // A close NPC is hidden at once. A distant one is waited for only while it is in its summon
      // or approach state, and counting from 0, the 121st distant frame ends the wait in any case.
      if (distance >= double(kSummonCircleMeetingDistance())) {
        ModeCircle(self).waitFrames += 1;
        const uint8_t state = N9(npc).stateMachine.current;
        wait = ModeCircle(self).waitFrames <= kSummonGatherPatience &&
               (state == kN9SummonState || state == kN9ApproachState);
      }
      if (!wait) {
        // Written before the request, so the hidden state finds its length in place. It uses the
        // same WaveSize as UpdateMinionWave, which ties the hiding time to the number of minions.
        N9(npc).hiddenState.duration = HiddenFrames(c, WaveSize());
        N9Request(npc, kSummonHiddenState);
        script::kPlaySound(c, core::FindExpectedSample(c, "characters", kSummonCircleSoundPack, kSummonCircleHideSound), npc,
                              1.0f);
        // The branch below counts down only while this is 0, so it must be reset together with the
        // countdown.
        ModeCircle(self).spawnCount = 0;
        ModeCircle(self).countdown = kSummonGatherRun;
      }
    }
  } else if (ModeCircle(self).spawnCount == 0) {
    // The hiding frame stores 60, so the 60th step after it reaches 0 and ends the mode.
    ModeCircle(self).countdown -= 1;
    if (ModeCircle(self).countdown == 0) kEndMode(c, self);
  }
  // Also reached in the step that ends the mode, so the core is still drawn once in that frame.
  kSummonModesDrawCore(c, self, true);
  effects::EmissionCullFlag = 1;
}
GUEST_ROUTINE(kSummonCircleUpdateGatherAt, SummonCircle::UpdateGather, Thiscall);

// Spawns one minion every 60 steps until the wave size is reached, then retires the circle itself.
void SummonCircle::UpdateMinionWave(X86Context& c, uint32_t self) {
  // A wave that can never reach its size would spawn without end: end it at once instead.
  const int32_t size = WaveSize();
  if (size <= 0) {
    log::Print(log::kError, "SummonCircle: wave size %d for setting %d, the wave ends", size, int32_t(GameSettingIndex));
    core::kGameObjectRetire(c, self);
    return;
  }
  effects::EmissionCullFlag = 0;
  // The count must start from 0, since the end of the wave is found by comparing it for equality
  // with the size.
  if (ModeCircle(self).spawnCount < 0) ModeCircle(self).spawnCount = 0;
  const int32_t was = ModeCircle(self).countdown;
  // From -1 the first step stores 59, and the 60th finds 1 and spawns. Setting -1 again there
  // makes the next spawn come 60 steps later.
  ModeCircle(self).countdown = was < 0 ? kSummonWaveInterval - 1 : was - 1;
  if (was == 1) {
    ModeCircle(self).countdown = -1;
    const double draw = core::kNextRandomFloat(c, self);
    const uint32_t choice = double(kRoundingHalf()) > draw ? 0 : 1;
    // The type names lie 16 bytes apart, so choice 1 picks the second one.
    const uint32_t minion = SpawnAtCircle(c, self, kSummonCircleMinionTypes + 16 * choice);
    // A failed spawn is not counted. The timer has already been reset, so the next try comes after
    // a full interval.
    if (minion != 0) {
      MarkSpawned(minion);
      // These minions go on the shared NpcType09 list and not among the circle's children, so
      // CountLiveChildren does not see them and they can outlast the circle's own lists.
      core::kLinkPair(c, NpcType09MinionList.kAddress, minion + offsetof(core::GameObject, referrers), minion);
      kSummonModesAiOrder(c, 1, minion);
      CharChangeMask(c, minion, kSummonSpawnedLow, 0, kSummonWaveHigh, 0);
      core::kEnterListState10(c, minion);
      // The lowest random bit picks player 0 or 1 as the target.
      kCharacterSetTargetPlayer(c, minion, core::kNextRandom(c, self) & 1);
      components::kAttachTypedComponentI(c, minion, kSummonCircleCreatureParameter());
      ModeCircle(self).spawnCount += 1;
      if (ModeCircle(self).spawnCount == size) core::kGameObjectRetire(c, self);
    }
  }
  kSummonModesDrawCore(c, self, true);
  effects::EmissionCullFlag = 1;
}
GUEST_ROUTINE(kSummonCircleUpdateMinionWaveAt, SummonCircle::UpdateMinionWave, Thiscall);

// Once the timer has run out, the conditions are tried again in every step. The countdown keeps
// falling below 0 until a spawn attempt resets it.
void SummonCircle::UpdateSpawner(X86Context& c, uint32_t self) {
  const int32_t was = ModeCircle(self).countdown;
  ModeCircle(self).countdown = was - 1;
  // The timer is tested first, so the children are counted, and dead ones unlinked, only when a
  // spawn is due.
  if (was <= 1 && CountLiveChildren(c, self) <= kSummonSpawnerLiveLimit) {
    const double range = kSummonCircleHeroRange();
    const bool heroNear =
        world::kDistanceToPlayerHero(c, self, 0) < range || world::kDistanceToPlayerHero(c, self, 1) < range;
    if (heroNear) {
      // Raised before the spawn is tried, unlike in the minion wave, so a failed attempt also
      // counts towards the thresholds below.
      ModeCircle(self).spawnCount += 1;
      // The interval is also set before the spawn, so a failed one waits just as long. The level
      // name is compared without regard to case.
      ModeCircle(self).countdown = crt::kStricmp(c, state::kCurrentLevelName, kSummonCircleLongIntervalName) == 0
                                       ? kSummonSpawnerLongInterval
                                       : kSummonSpawnerInterval;
      const uint32_t choice = uint32_t(core::kNextRandom(c, self)) & 1;
      const uint32_t creature = SpawnAtCircle(c, self, kSummonCircleCreatureTypes + 16 * choice);
      if (creature != 0) {
        kSummonModesAiOrder(c, 1, creature);
        MarkSpawned(creature);
        // Links the creature into the list that CountLiveChildren walks; without this it would not
        // count towards the limit.
        core::kLinkPair(c, self + offsetof(SummonCircle, children),
                              creature + offsetof(core::GameObject, referrers), creature);
        core::kEnterListState10(c, creature);
        components::kAttachTypedComponentI(c, creature, kSummonCircleCreatureParameter());
        const int32_t n = ModeCircle(self).spawnCount;
        // The first two spawns get neither mask, the 3rd to 12th get the first one, and from the
        // 13th on both are applied.
        if (n > 2) CharChangeMask(c, creature, 0, 0, kSummonSpawnerThirdHigh, 0);
        if (n > 12) CharChangeMask(c, creature, 0, 0, kSummonSpawnerThirteenthHigh, 0);
        CharChangeMask(c, creature, kSummonSpawnedLow, 0, 0, 0);
      }
    }
  }
  kSummonModesDrawCore(c, self, false);
}
GUEST_ROUTINE(kSummonCircleUpdateSpawnerAt, SummonCircle::UpdateSpawner, Thiscall);

// Counts and cleans up in one walk: with three links and one dead creature it returns 2 and leaves
// two links behind.
int32_t SummonCircle::CountLiveChildren(X86Context& c, uint32_t self) {
  int32_t live = 0;
  uint32_t node = ModeCircle(self).children;
  while (node != 0) {
    const core::LinkNode& n = memory::Ref<core::LinkNode>(node);
    // Read before the node may be released, since its next field cannot be relied on after that.
    const uint32_t next = n.next.address;
    const uint32_t object = n.value;
    // A link without an object is dropped just like one whose object has the dead bit set.
    if (object != 0 && (uint32_t(core::kGetStateMask(c, object)) & kSummonDead) == 0)
      ++live;
    else
      core::kReleaseLinkPair(c, node);
    node = next;
  }
  return live;
}
GUEST_ROUTINE(kSummonCircleCountLiveChildrenAt, SummonCircle::CountLiveChildren, Thiscall);

}  // namespace characters
