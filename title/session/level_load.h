#pragma once
// The level load: the previous level is torn down, the level's record is found in the title's
// level table, its pack, scene, sound text and music are loaded, the per-level values other
// subsystems read are set, the radar preset is chosen, the heroes' packs and the fixed packs
// some levels need are loaded, the player session objects are made again, the level script
// runs, the HUD callbacks are registered and the autosave is armed. And the hero packs.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"

namespace session {

// One record of the level table (44 bytes; a record whose name is 0 ends the table).
struct LevelRecord {
  uint32_t name;
  int8_t strength;     // +0x04
  int8_t modelScale;   // +0x05
  uint8_t pad6[2];
  uint32_t word8;      // +0x08
  float floatC;        // +0x0C
  uint32_t word10;     // +0x10
  uint8_t pad14[4];
  float float18;       // +0x18
  uint8_t pad1C[12];
  uint16_t word28;     // +0x28
  uint8_t pad2A[2];
};
static_assert(sizeof(LevelRecord) == 44 && offsetof(LevelRecord, float18) == 0x18 &&
              offsetof(LevelRecord, word28) == 0x28);

inline constexpr uint32_t kLevelRecords = 0x1DE5E8;
// Each hero's asset list: 24 bytes per hero index of pointers to pack names, zero-ended.
inline constexpr uint32_t kHeroAssetLists = 0x1E35FC;
inline constexpr uint32_t kHeroAssetListBytes = 24;
// The variant pack each player's hero uses, 0 when none is loaded.
inline constexpr uint32_t kHeroVariantPacks = 0x46A3BC;

// 1 while a load runs.
inline constexpr guest::Global<uint32_t, 0x2C3030> LevelLoading;
inline constexpr guest::Global<float, 0x1DE544> LevelStrength;
// The result of the hero-pack load (0 when it did not run); arms the autosave.
inline constexpr guest::Global<uint32_t, 0x2C2F70> HeroPacksLoaded;
// Frames until the autosave, counted down by the supervisor.
inline constexpr guest::Global<int8_t, 0x2C2F3F> AutosaveCountdown;
inline constexpr int8_t kAutosaveFrames = 30;

// The level name and the pack names made from it have 80 bytes each; the sound text 5,120.
inline constexpr uint32_t kLevelNameBuffer = 80;
inline constexpr uint32_t kLevelSoundTextBuffer = 5120;

void LoadLevel(X86Context& c, uint32_t name);
uint32_t LoadHeroAssets(X86Context& c);
void FindHeroVariantPack(X86Context& c, int32_t player);
uint32_t IsHeroAssetInPlay(X86Context& c, uint32_t name);

}  // namespace session
