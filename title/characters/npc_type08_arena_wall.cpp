// The arena's start, which links it to its owner and to the level's named objects, and the
// raising and lowering of its wall of pillars.

#include "title/characters/npc_type01.h"
#include "title/characters/npc_type08.h"
#include "title/characters/npc_type08_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/core/missing_items.h"

namespace characters {
namespace {

using guest::Cdecl;

// State-mask bit that hides a pillar. Raising the wall clears it and lowering sets it, so a mask
// of 0x4001200 becomes 0x4001000 on a raise and goes back on a lower.
constexpr uint32_t kArenaWallHidden = 0x200;
constexpr int32_t kArenaWallCountdown = 900;

NpcType08Arena& WallArena(uint32_t self) { return memory::Ref<NpcType08Arena>(self); }
uint32_t WallField(uint32_t self, size_t offset) { return self + uint32_t(offset); }
// The entries are 4-byte handles, not object addresses, so they are resolved afresh on each use;
// entry 2 lies 8 bytes past entry 0.
uint32_t WallLevelObject(X86Context& c, uint32_t self, uint32_t i) {
  return core::kObjectHandleGet(c, WallField(self, offsetof(NpcType08Arena, levelObjects)) + 4 * i);
}
void WallSetMode(X86Context& c, uint32_t object, int32_t mode) {
  CharSlot<void(uint32_t, int32_t)>(c, object, kNpc08SlotSetMode, mode);
}
math::Vec3f WallPosition(X86Context& c, uint32_t object) {
  return memory::Ref<math::Vec3f>(CharMember(c, object, kCharSlotPosition));
}
void WallPlaySound(X86Context& c, uint32_t name) {
  const uint32_t item = core::FindExpectedSample(c, "characters", kNpc08EffectSoundBank, name);
  const math::Vec3f zero = memory::Ref<math::Vec3f>(kNpcZeroVector);
  audio::kPlaySoundAtAt6C759(c, item, zero.x, zero.y, zero.z, 1.0f);
}

}  // namespace

// Stores the owner first, then looks up the level's objects by name, in tables of 32-byte name
// records. A name that isn't found leaves its handle untouched, so a level may lack some of them.
void NpcType08ArenaStart(X86Context& c, uint32_t self, uint32_t owner) {
  math::kObjectHandleSet(c, WallField(self, offsetof(NpcType08Arena, owner)), owner);
  WallArena(self).modeValue = 0.0f;
  WallArena(self).mode = 1;
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t object = core::kFindObjectByName(c, kNpc08LevelObjectNames + 32 * i);
    if (object == 0) continue;
    math::kObjectHandleSet(c, WallField(self, offsetof(NpcType08Arena, levelObjects)) + 4 * i, object);
    CharSlot<uint32_t(uint32_t)>(c, object, kNpc08SlotOnLinked);
    // Only a found object writes its point; for a missing one the point keeps what the arena
    // already held.
    WallArena(self).levelPoints[i] = WallPosition(c, object);
  }
  // Entries 1 and 2 start in mode -1, the same mode that lowering the wall gives them. Entry 0
  // gets no mode here.
  WallSetMode(c, WallLevelObject(c, self, 1), -1);
  WallSetMode(c, WallLevelObject(c, self, 2), -1);
  // Defaults come before the lookup, so a missing group still has a point on the vertical axis at
  // its own height, while a found one overwrites it.
  WallArena(self).groupPoints[0] = {0.0f, kNpc08GroupHeightA(), 0.0f};
  WallArena(self).groupPoints[1] = {0.0f, kNpc08GroupHeightB(), 0.0f};
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t object = core::kFindObjectByName(c, kNpc08GroupNames + 32 * i);
    if (object == 0) continue;
    math::kObjectHandleSet(c, WallField(self, offsetof(NpcType08Arena, groups)) + 4 * i, object);
    WallArena(self).groupPoints[i] = WallPosition(c, object);
  }
  const uint32_t machine = core::kFindObjectByName(c, kNpc08MachineObjectName);
  if (machine != 0) math::kObjectHandleSet(c, WallField(self, offsetof(NpcType08Arena, machine)), machine);
  const uint32_t partner = core::kFindObjectByName(c, kNpc08PartnerObjectName);
  // This handle lives inside the machine object, not in the arena, so both objects must exist;
  // with machine 0 the write would land at a bare offset.
  if (partner != 0 && machine != 0) math::kObjectHandleSet(c, machine + kNpc08MachinePartner, partner);
}
GUEST_ROUTINE(kNpc08ArenaStartAt, NpcType08ArenaStart, guest::Thiscall);

void NpcType08ArenaRaiseWall(X86Context& c, uint32_t self) {
  WallArena(self).active = 1;
  for (uint32_t i = 0; i < 12; ++i) {
    const uint32_t pillar = WallArena(self).pillars[i];
    // A pillar whose allocation failed is left out.
    if (pillar != 0) CharChangeMask(c, pillar, 0, kArenaWallHidden, 0, 0);
  }
  WallSetMode(c, WallLevelObject(c, self, 2), 0);
  WallSetMode(c, WallLevelObject(c, self, 1), 0);
  // Every raise restarts the countdown at 900, even if the wall is already up; lowering sets it to
  // -1.
  WallArena(self).countdown = kArenaWallCountdown;
  Npc08HintInterval = 3600;
  if (WallArena(self).trapped) {
    // The count is tested before it is incremented. With a limit of 2 and a count of 0, two raises
    // bring it to 2 and the third shows the message, resets to 0, and ends at 1. The new limit of
    // 3 then gives a message on every third raise.
    if (WallArena(self).wallMessageCount == Npc08MessageLimit2.Get()) {
      script::kCreateHudElementA(c, WallArena(self).messages[7], 4);
      WallArena(self).wallMessageCount = 0;
      Npc08MessageLimit2 = 3;
    }
    WallArena(self).wallMessageCount += 1;
  }
  // This count runs on every raise, trapped or not, so its message can appear alone or after the
  // one above.
  if (WallArena(self).commandValue == Npc08MessageLimit0.Get()) {
    script::kCreateHudElementA(c, WallArena(self).messages[5], 4);
    WallArena(self).commandValue = 0;
    Npc08MessageLimit0 = 3;
  }
  WallArena(self).commandValue += 1;
  WallPlaySound(c, kNpc08RaiseSoundName);
  // A handle of -1 means no loop is running. Raising twice without lowering therefore keeps the
  // one held loop instead of starting a second whose handle would replace the first.
  if (WallArena(self).loopSound == -1) {
    const math::Vec3f zero = memory::Ref<math::Vec3f>(kNpcZeroVector);
    WallArena(self).loopSound = audio::kPlaySoundAtAt6C759(c, WallArena(self).wallSound, zero.x, zero.y, zero.z, 1.0f);
    script::kHoldSound(c, WallArena(self).loopSound);
  }
}
GUEST_ROUTINE(kNpc08ArenaRaiseWallAt, NpcType08ArenaRaiseWall, guest::Thiscall);

void NpcType08ArenaLowerWall(X86Context& c, uint32_t self) {
  WallArena(self).active = 0;
  for (uint32_t i = 0; i < 12; ++i) {
    const uint32_t pillar = WallArena(self).pillars[i];
    if (pillar != 0) CharChangeMask(c, pillar, kArenaWallHidden, 0, 0, 0);
  }
  WallSetMode(c, WallLevelObject(c, self, 2), -1);
  WallSetMode(c, WallLevelObject(c, self, 1), -1);
  script::kStopSound(c, WallArena(self).loopSound);
  // Without this reset the next raise would take the stopped loop for a running one and stay
  // silent.
  WallArena(self).loopSound = -1;
  WallPlaySound(c, kNpc08LowerSoundName);
  WallArena(self).countdown = -1;
}
GUEST_ROUTINE(kNpc08ArenaLowerWallAt, NpcType08ArenaLowerWall, guest::Thiscall);

}  // namespace characters
