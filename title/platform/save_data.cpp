// The save data: built from the running game (the progress record, then the sections each
// owner writes, then the game objects) and applied back from a block the worker has read.
//
// The block comes from the player's file. Its signature says only that it was written by a
// game with the save key; everything in it is checked before it steers anything: the level
// name that becomes a pack name, and the hero indices of the player records.
#include <string>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "host/shell/log.h"
#include "title/core/game_object.h"
#include "title/core/missing_items.h"
#include "title/core/model_drawing.h"
#include "title/platform/entries.h"
#include "title/platform/save_device.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"

namespace platform {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<kGetPackedTimestampAt, Cdecl, uint32_t()> kDataPackedTimestamp;
constexpr Entry<kSegmentQueryObjectsAt, Cdecl,
                uint32_t(uint32_t out, float x, float y, float z, int32_t tries, float radius, uint32_t hit,
                         float zero)>
    kDataSegmentQueryObjects;

constexpr uint32_t kEmptyScriptObjectAt = 0x1DF280;
// An index into the script's virtual table, not a byte offset: entry 41 lies at byte 164.
constexpr uint32_t kRunEntrySlot = 41;
constexpr uint32_t kPackNameBytes = 80;
constexpr uint32_t kHeroByteOffset = 978;
constexpr uint32_t kSlotSaveFlagOffset = 9;
constexpr uint32_t kSlotHeroOffset = 0x6C;
constexpr uint32_t kSlotSessionOffset = 0x70;
constexpr uint32_t kSlotRestoreScaleOffset = 132;
constexpr int32_t kHeroCount = 15;
constexpr int32_t kSegmentTries = 200;
constexpr float kSegmentRadius = 24.0f;

uint32_t PlayerSlotAddress(uint32_t k) { return kPlayerSlotBase + kPlayerSlotStride * k; }

// The range test must come first, since the slot is read only when the index has passed it. A slot
// whose name contains the damaged-save text counts as not intact.
bool SlotIntact(int32_t slot) {
  if (slot < 0 || slot >= kSaveSlotCount || SaveSlotAt(slot).empty) return false;
  const std::string name = memory::ReadGuestCString(SaveSlotAddress(slot), sizeof(SaveSlot::name));
  return name.find(memory::ReadGuestCString(kDamagedSaveText, 64)) == std::string::npos;
}

// Runs a named entry of the shared script through its virtual table. When the slot holds no
// script, the empty script object takes its place, so the table load below never starts from
// address 0.
void RunSharedEntry(X86Context& c, uint32_t entry) {
  uint32_t script = memory::Load32(core::kGetSharedScriptSlot(c));
  if (script == 0) script = kEmptyScriptObjectAt;
  const uint32_t run = memory::Load32(memory::Load32(script) + 4 * kRunEntrySlot);
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, run, script, entry);
}

// The saved level name becomes a pack name: it must end inside its field and name no folder.
bool SavedLevelNameUsable(uint32_t block) {
  // Nine bytes are read so that a name filling the whole field, with no terminator in it, comes
  // back too long and is refused.
  const std::string name = memory::ReadGuestCString(block, 9);
  if (name.size() > state::kLevelNameBytes - 1) return false;
  return name.find_first_of("/\\:") == std::string::npos;
}

struct Vec3Record {
  float x, y, z;
};

}  // namespace

// Builds the progress record in guest stack memory, copies it to the save buffer and then lets
// each section writer append behind it. LoadSaveData reads the same layout, so a change of offset
// or order here must be made there too.
void BuildSaveData(X86Context& c, uint8_t mark) {
  guest::StackFrame frame(c);
  const uint32_t record = frame.Alloc(kProgressRecordSize);
  memory::WriteGuestCString(record, memory::ReadGuestCString(state::kCurrentLevelName, 8), 9);
  for (uint32_t k = 0; k < 2; ++k) memory::Store8(record + 9 + k, memory::Load8(PlayerSlotAddress(k)));
  // Only the low byte is kept, and loading sign-extends it: -1 is stored as 0xFF and comes back as
  // -1, but 0x102 comes back as 2.
  memory::Store8(record + 11, uint8_t(SavedGameValueA.Get()));
  memory::Store8(record + 12, uint8_t(SavedGameValueB.Get()));
  memory::Store8(record + 13, 0);
  memory::Store8(record + 14, mark);
  memory::Store32(record + 16, kDataPackedTimestamp(c));
  kWriteOptionsToProgress(c, record + 20);

  const int32_t current = TheSaveStatus().currentSlot;
  if (current != -1 && SlotIntact(current)) {
    SaveSlot& slot = SaveSlotAt(current);
    memory::Store8(record + 15, slot.stickyMark);
    // The first marked save into an intact slot sets the mark in both the slot and the record.
    // Later saves copy it from the slot, so byte 15 stays 1 even when mark is 0.
    if (slot.stickyMark == 0 && mark) {
      slot.stickyMark = 1;
      memory::Store8(record + 15, 1);
    }
  }

  for (uint32_t k = 0; k < 2; ++k) {
    const uint32_t slot = PlayerSlotAddress(k);
    const uint32_t entry = record + kPlayerEntryOffset + kPlayerEntrySize * k;
    // The flag exists only for the saved copy: cleared here, set below if the hero's byte is
    // nonzero, copied with the slot, and cleared again after the loop. Setting it after the copy
    // would lose it.
    memory::Store8(slot + kSlotSaveFlagOffset, 0);
    const int32_t player = ActivePlayers.Get()[k];
    // Position and heading come from the hero of the k-th active player, while the slot copy
    // further down comes from slot k. An entry of -1 gives no hero, and then position and heading
    // are not stored.
    const uint32_t hero =
        player >= 0 && player < 2 ? memory::Load32(PlayerSlotAddress(uint32_t(player)) + kSlotHeroOffset) : 0;
    if (hero != 0) {
      const uint32_t vtable = memory::Load32(hero);
      const uint32_t position =
          guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, memory::Load32(vtable + 4 * core::kSlotPosition), hero);
      memory::MoveInGuest(entry, position, 12);
      const uint16_t heading =
          guest::CallAt<Thiscall, uint16_t(uint32_t)>(c, memory::Load32(vtable + 4 * core::kSlotHeading), hero);
      memory::Store16(entry + 12, heading);
      if (memory::Load8(hero + kHeroByteOffset)) memory::Store8(slot + kSlotSaveFlagOffset, 1);
    }
    memory::MoveInGuest(entry + 16, slot, kPlayerSlotCopySize);
  }
  for (uint32_t k = 0; k < 2; ++k) memory::Store8(PlayerSlotAddress(k) + kSlotSaveFlagOffset, 0);

  memory::MoveInGuest(kSaveBuffer, record, kProgressRecordSize);
  uint32_t at = kSaveBuffer + kProgressRecordSize;
  // Each writer returns its size, and the next section starts at the following multiple of 4. A
  // section at 572 with 1823 bytes ends at 2395, so the next starts at 2396.
  at = SaveAlignUp4(at + kWriteRecord(c, at));
  at = SaveAlignUp4(at + kHeroSave(c, at));
  at = SaveAlignUp4(at + kSaveModalScreensSeen(c, at));
  at = SaveAlignUp4(at + camera::kViewStateWriteSaveRecord(c, core::CurrentViewObject.Get(), at));
  at = SaveAlignUp4(at + core::kPackAutomap(c, at));
  at = SaveAlignUp4(at + kWritePlayerPortRecord(c, at));
  at = SaveAlignUp4(at + kHeroSelectSaveStages(c, at));
  at = SaveAlignUp4(at + kSaveNamedValues(c, at));
  at = at + WriteUnlockBlock(at);
  if (at > kSaveBuffer + kGameObjectSectionOffset)
    log::Print(log::kError, "saves: the sections reach %u bytes, past the game objects at %u", at - kSaveBuffer,
               kGameObjectSectionOffset);
  // The objects have a fixed offset, so the loader finds them without walking the sections.
  core::kSaveObjectState(c, kSaveBuffer + kGameObjectSectionOffset, int32_t(kGameObjectSectionSize));
}
GUEST_ROUTINE(kBuildSaveDataAt, BuildSaveData, guest::Cdecl);

// Applies the block in the save buffer to the running game. A nonzero skipLevel restores values,
// players and sections but loads no pack, runs no script entry and restores no objects.
void LoadSaveData(X86Context& c, uint8_t skipLevel) {
  const uint32_t block = kLoadedSave;
  // The name is checked before anything is copied or stored, so a refused save leaves the running
  // game as it was.
  if (!skipLevel && !SavedLevelNameUsable(kSaveBuffer)) {
    log::Print(log::kError, "saves: the saved game names no usable level; it is not applied");
    return;
  }
  memory::MoveInGuest(kLoadedSave, kSaveBuffer, kSaveDataSize);
  if (!skipLevel) {
    guest::StackFrame frame(c);
    const uint32_t pack = frame.Alloc(kPackNameBytes);
    // sprintf is given no buffer size, so the length check on the level name is what limits how
    // much the name can add.
    guest::CallAt<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, libs::kSprintfAddress, pack, kSavedLevelPackFormat,
                                                                block);
    const uint32_t loaded = core::kLoadPackByName(c, pack);
    core::kScriptManagerLoad(c, core::kScriptManagerInstance(c), kSavedLevelScriptName, loaded);
    for (uint32_t entry : {kSavedLevelEntryA, kSavedLevelEntryB})
      if (core::FindExpectedPackItem(c, "saves", "script entry", pack, entry) != 0) RunSharedEntry(c, entry);
  }
  SavedGameValueA = int32_t(int8_t(memory::Load8(block + 11)));
  SavedGameValueB = int32_t(int8_t(memory::Load8(block + 12)));
  // Read before the loop overwrites both slots; this is the last point where the running game's
  // hero indices are still there.
  const uint32_t heroes[2] = {memory::Load32(PlayerSlotAddress(0)), memory::Load32(PlayerSlotAddress(1))};
  SaveApplyModeByte = 3;
  for (uint32_t k = 0; k < 2; ++k) {
    const uint32_t entry = block + kPlayerEntryOffset + kPlayerEntrySize * k;
    const uint32_t slot = PlayerSlotAddress(k);
    memory::MoveInGuest(kStartPositions + 12 * k, entry, 12);
    memory::Store16(kStartHeadings + 2 * k, memory::Load16(entry + 12));
    memory::MoveInGuest(slot, entry + 16, kPlayerSlotCopySize);
    // The copied slot brings back addresses from the game that wrote the save. They mean nothing
    // now, so these stores must follow the copy.
    memory::Store32(slot + kSlotHeroOffset, 0);
    memory::Store32(slot + kSlotSessionOffset, 0);
    memory::StoreF32(slot + kSlotRestoreScaleOffset, 1.0f);
    const int32_t hero = int32_t(memory::Load32(slot));
    if (hero < -1 || hero >= kHeroCount) {  // -1: no hero
      log::Print(log::kError, "saves: player %u names hero %d; the player gets none", k + 1, hero);
      memory::Store32(slot, 0xFFFFFFFFu);
    }
  }
  if (!skipLevel && KeepHeroesOnLoad.Get()) {
    memory::Store32(PlayerSlotAddress(0), heroes[0]);
    memory::Store32(PlayerSlotAddress(1), heroes[1]);
  }
  // The sections carry no tags, so the loaders must run in the order of the writers and return the
  // same sizes.
  uint32_t at = block + kProgressRecordSize;
  at = SaveAlignUp4(at + kTextEntryListLoad(c, at));
  at = SaveAlignUp4(at + kHeroLoad(c, at));
  at = SaveAlignUp4(at + kLoadModalScreensSeen(c, at));
  at = SaveAlignUp4(at + camera::kViewStateReadSaveRecord(c, core::CurrentViewObject.Get(), at));
  at = SaveAlignUp4(at + core::kUnpackAutomap(c, at));
  at = SaveAlignUp4(at + kAssignPlayerPorts(c, at));
  at = SaveAlignUp4(at + kHeroSelectLoadStages(c, at));
  at = SaveAlignUp4(at + kLoadNamedValues(c, at));
  ReadUnlockBlock(at);
  if (skipLevel) return;

  // Moves the start of an AI-driven player close to the other one when the two are far apart. If
  // both are AI-driven, slot 0 is the one moved.
  const bool first = kIsPlayerSlotAiDriven(c, 0) != 0;
  if (first || kIsPlayerSlotAiDriven(c, 1) != 0) {
    const uint32_t a = kStartPositions + (first ? 0 : 12);
    const uint32_t b = kStartPositions + (first ? 12 : 0);
    guest::StackFrame frame(c);
    const uint32_t d = frame.Alloc(12);
    const uint32_t out = frame.Alloc(12);
    const uint32_t hit = frame.Alloc(4);
    const Vec3Record pa = memory::Load<Vec3Record>(a), pb = memory::Load<Vec3Record>(b);
    memory::Store<Vec3Record>(d, {float(fpu::Round(c, double(pa.x) - pb.x)), float(fpu::Round(c, double(pa.y) - pb.y)),
                                  float(fpu::Round(c, double(pa.z) - pb.z))});
    const double length = math::kVec3Normalize(c, d);
    if (length > kFirstPlacementDistance()) {
      const Vec3Record dir = memory::Load<Vec3Record>(d);
      const double reach = kSecondPlacementDistance();
      const float x = float(fpu::Round(c, double(pb.x) + fpu::Round(c, dir.x * reach)));
      const float y = float(fpu::Round(c, double(pb.y) + fpu::Round(c, dir.y * reach)));
      const float z = float(fpu::Round(c, double(pb.z) + fpu::Round(c, dir.z * reach)));
      const uint32_t found = kDataSegmentQueryObjects(c, out, x, y, z, kSegmentTries, kSegmentRadius, hit, 0.0f);
      // Without a hit the moved player starts exactly at the other player's position.
      memory::MoveInGuest(a, memory::Load8(hit) ? found : b, 12);
    }
  }
  core::kRestoreObjectsFromBlock(c, block + kGameObjectSectionOffset, 0);
  // Runs last, so the entry finds the saved objects already restored.
  RunSharedEntry(c, kSavedLevelLoadEntry);
}
GUEST_ROUTINE(kLoadSaveDataAt, LoadSaveData, guest::Cdecl);

void ApplySaveWithoutLevel(X86Context& c) { LoadSaveData(c, 1); }
GUEST_ROUTINE(kApplySaveWithoutLevelAt, ApplySaveWithoutLevel, guest::Cdecl);

void ApplySaveWithLevel(X86Context& c) {
  SaveStatus& s = TheSaveStatus();
  // The earlier busy value is put back rather than 0, so a caller that was already busy stays so,
  // also when the save is refused.
  const uint8_t busy = s.busy;
  s.busy = 1;
  LoadSaveData(c, 0);
  s.busy = busy;
}
GUEST_ROUTINE(kApplySaveWithLevelAt, ApplySaveWithLevel, guest::Cdecl);

}  // namespace platform
