// The level teardown and the level words it resets.

#include "title/session/level_teardown.h"

#include "host/runtime/memory.h"
#include "title/math/constants.h"
#include "title/script/session_words.h"
#include "title/session/level_requests.h"
#include "title/session/session_state.h"
#include "title/state/session.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x52A0F, Cdecl, void(uint32_t text, uint32_t line)> kTeardownMemoryCheckpoint;
constexpr Entry<0x4C1E7, Cdecl, void()> kTeardownResetHitDisplay;
constexpr Entry<0x633B2, Cdecl, void()> kTeardownTrimWorldIndex;
constexpr Entry<0x149695, Cdecl, void()> kTeardownFrontEndLevelEvents;
constexpr Entry<0x6E8F9, Cdecl, void(uint32_t flag)> kTeardownEnsureTextTables;
constexpr Entry<0x762AE, Cdecl, void(float limit)> kTeardownSetViewDistanceLimit;
constexpr Entry<0x3C278, Cdecl, void()> kTeardownClearLevelStateBlocks;
constexpr Entry<0x5379A, Cdecl, void()> kTeardownResetPackCounters;
constexpr Entry<0x4EFB0, Thiscall, void(uint32_t list)> kTeardownHudListClear;
constexpr Entry<0x5FEB3, Cdecl, void()> kTeardownReleaseParticleSlots;
constexpr Entry<0x22F17, Cdecl, void()> kTeardownDeleteOrphan;
constexpr Entry<0x10E804, Cdecl, void()> kTeardownResetHandleBlock;
constexpr Entry<0xEEF91, Cdecl, void()> kTeardownReleaseKindObjects;
constexpr Entry<0x55F81, Cdecl, void()> kTeardownResetModelCounter;
constexpr Entry<0x5DDFC, Cdecl, void()> kTeardownReleaseObjectStates;
constexpr Entry<0x788B5, Cdecl, void(uint32_t scene)> kTeardownReleaseScene;
constexpr Entry<0x7884C, Cdecl, void()> kTeardownResetSceneLists;
constexpr Entry<0x50F89, Cdecl, void()> kTeardownResetDrawNesting;
constexpr Entry<0x74747, Cdecl, void()> kTeardownReleaseAllTextures;
constexpr Entry<0x4101F, Cdecl, void()> kTeardownReinitLevelDrawables;
constexpr Entry<0x4A4FC, Cdecl, void()> kTeardownClearPaths;
constexpr Entry<0x76A9D, Cdecl, void(int32_t count)> kTeardownResizeEffectVertexPool;
constexpr Entry<0x3AC6F, Cdecl, void()> kTeardownReleaseLevelMode;
constexpr Entry<0x6CA36, Cdecl, void()> kTeardownStopAllSounds;
constexpr Entry<0x53580, Cdecl, void(int32_t level)> kTeardownUnloadPacksAbove;
constexpr Entry<0x50B38, Cdecl, uint32_t()> kTeardownHudFrameManager;
constexpr Entry<0x698E2, Cdecl, uint32_t()> kTeardownScriptManager;
constexpr Entry<0x6976B, Thiscall, void(uint32_t manager)> kTeardownScriptManagerClear;
constexpr Entry<0x5DE52, Cdecl, void()> kTeardownStopAllRumble;
constexpr Entry<0xF71C5, Cdecl, void()> kTeardownClearHandle452970;
constexpr Entry<0x648BE, Cdecl, void()> kTeardownFreePowerScratch;
constexpr Entry<0x7222C, Cdecl, void()> kTeardownClearHeroPowerTable;
constexpr Entry<0x5506D, Cdecl, void()> kTeardownResetAllocationCount;
constexpr Entry<0x552F1, Cdecl, uint32_t()> kTeardownHeapFreeBytes;
constexpr Entry<0x552EC, Cdecl, uint32_t()> kTeardownHeapLargestFreeBlock;

constexpr uint32_t kTeardownCheckpointText = 0x1B8C9C;  // a text of the image
constexpr guest::ImageConstant<float, 0x1B8C98> kTeardownViewDistance;
constexpr uint32_t kTeardownHudList = 0x2C4B78;
constexpr uint32_t kTeardownFrameManagerWords = 8;
constexpr uint32_t kTeardownFrameManagerWordCount = 22;

// The level words the teardown returns to their starts, by width.
constexpr uint32_t kTeardownZeroWordsA[] = {0x2AE0E8, 0x2C451C, 0x2C4520, 0x2C4524, 0x2C2EF4};
constexpr uint32_t kTeardownZeroBytesA[] = {0x2C3019, 0x2C2FA8, 0x2C301B, 0x2C2F64};
constexpr uint32_t kTeardownZeroBytesB[] = {0x2C2F1C, 0x2C2F0C, 0x2C2F65, 0x2C488A, 0x2C4889, 0x2C3011};
constexpr uint32_t kTeardownZeroShorts[] = {0x2C489C, 0x2C450C};

void Checkpoint(X86Context& c, uint32_t line) { kTeardownMemoryCheckpoint(c, kTeardownCheckpointText, line); }

}  // namespace

void ResetLevelWords() {
  memory::Store32(kPlayerCountersWord, kPlayerCountersStart);
  script::ModeCountdown = kModeCountdownStart;
}
GUEST_ROUTINE(0x465B3, ResetLevelWords, Cdecl);

// The trace calls between the steps reach the title's empty routine and are left out.
void TearDownLevel(X86Context& c) {
  Checkpoint(c, 1439);
  kTeardownResetHitDisplay(c);
  kTeardownTrimWorldIndex(c);
  kTeardownFrontEndLevelEvents(c);
  if (HeroViewScreenByte != 0) kTeardownEnsureTextTables(c, 1);

  ShakeLevel = 0.0f;
  state::PlayClearColour = 0x80000000u;
  memory::Store8(0x1DE534, 1);
  for (uint32_t word : kTeardownZeroWordsA) memory::Store32(word, 0);
  for (uint32_t byte : kTeardownZeroBytesA) memory::Store8(byte, 0);
  memory::StoreF32(0x2C2FAC, math::kOne());
  ResetLevelWords();
  memory::Store32(0x2C2F68, 0);
  for (uint32_t byte : kTeardownZeroBytesB) memory::Store8(byte, 0);
  memory::Store8(kPlayerEntryBytes, kNoPackGroup);
  memory::Store8(kPlayerEntryBytes + 1, kNoPackGroup);
  kTeardownSetViewDistanceLimit(c, kTeardownViewDistance());
  memory::StoreF32(0x2C2FB0, math::kOne());
  memory::Store8(0x2C4438, 0);
  memory::Store32(0x2C2F98, 0);
  memory::Store32(0x2C2F9C, 0);
  for (uint32_t word : kTeardownZeroShorts) memory::Store16(word, 0);

  kTeardownClearLevelStateBlocks(c);
  kTeardownResetPackCounters(c);
  kTeardownHudListClear(c, memory::Load32(kTeardownHudList));
  kTeardownReleaseParticleSlots(c);
  kTeardownDeleteOrphan(c);
  kTeardownResetHandleBlock(c);
  kTeardownReleaseKindObjects(c);
  kTeardownResetModelCounter(c);
  Checkpoint(c, 1513);
  kTeardownReleaseObjectStates(c);
  Checkpoint(c, 1515);
  kTeardownReleaseParticleSlots(c);
  if (SceneObject != 0) kTeardownReleaseScene(c, SceneObject);
  kTeardownResetSceneLists(c);
  kTeardownResetDrawNesting(c);
  kTeardownReleaseAllTextures(c);
  kTeardownReinitLevelDrawables(c);
  kTeardownClearPaths(c);
  kTeardownResizeEffectVertexPool(c, 0);
  kTeardownReleaseLevelMode(c);
  LevelModeByte = 0;
  kTeardownStopAllSounds(c);
  kTeardownUnloadPacksAbove(c, 0);
  const uint32_t manager = kTeardownHudFrameManager(c);
  for (uint32_t i = 0; i < kTeardownFrameManagerWordCount; ++i)
    memory::Store32(manager + kTeardownFrameManagerWords + 4 * i, 0xFFFFFFFFu);
  kTeardownScriptManagerClear(c, kTeardownScriptManager(c));
  kTeardownStopAllRumble(c);
  OverlayByte = 0;
  OverlayWord = 0;
  SceneObject = 0;
  kTeardownClearHandle452970(c);
  kTeardownFreePowerScratch(c);
  kTeardownClearHeroPowerTable(c);
  Checkpoint(c, 1627);
  kTeardownResetAllocationCount(c);
  kTeardownHeapFreeBytes(c);
  kTeardownHeapLargestFreeBlock(c);
}
GUEST_ROUTINE(0x47DC9, TearDownLevel, Cdecl);

}  // namespace session
