// The level teardown and the level words it resets.

#include "title/session/level_teardown.h"

#include "host/runtime/memory.h"
#include "title/math/constants.h"
#include "title/script/session_words.h"
#include "title/session/level_requests.h"
#include "title/session/session_state.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x6E8F9, Cdecl, void(uint32_t flag)> kTeardownEnsureTextTables;
constexpr Entry<0x50F89, Cdecl, void()> kTeardownResetDrawNesting;
constexpr Entry<0x4A4FC, Cdecl, void()> kTeardownClearPaths;
constexpr Entry<0x648BE, Cdecl, void()> kTeardownFreePowerScratch;

constexpr uint32_t kTeardownCheckpointText = 0x1B8C9C;  // a text of the image
constexpr guest::ImageConstant<float, 0x1B8C98> kTeardownViewDistance;
constexpr uint32_t kTeardownHudList = 0x2C4B78;
constexpr uint32_t kTeardownFrameManagerWords = 8;
// 22 words of 4 bytes starting at +8 cover bytes 8 to 95, so the manager's first two words and
// whatever starts at +96 stay as they are.
constexpr uint32_t kTeardownFrameManagerWordCount = 22;

// The level words the teardown returns to their starts, by width.
constexpr uint32_t kTeardownZeroWordsA[] = {0x2AE0E8, 0x2C451C, 0x2C4520, 0x2C4524, 0x2C2EF4};
constexpr uint32_t kTeardownZeroBytesA[] = {0x2C3019, 0x2C2FA8, 0x2C301B, 0x2C2F64};
constexpr uint32_t kTeardownZeroBytesB[] = {0x2C2F1C, 0x2C2F0C, 0x2C2F65, 0x2C488A, 0x2C4889, 0x2C3011};
constexpr uint32_t kTeardownZeroShorts[] = {0x2C489C, 0x2C450C};

// The number is a tag handed on to the pool check. The test expects 1439, 1513, 1515 and 1627 in
// that order, so the tags stay as they are when code here moves.
void Checkpoint(X86Context& c, uint32_t line) { core::kCheckLinkNodePool(c, kTeardownCheckpointText, line); }

}  // namespace

// One 32-bit store sets both 16-bit counters, since 0x00F000F0 holds 0xF0 (240) in each half. The
// countdown is 16 bits wide, and the half-word after it must keep its value.
void ResetLevelWords() {
  memory::Store32(kPlayerCountersWord, kPlayerCountersStart);
  script::ModeCountdown = kModeCountdownStart;
}
GUEST_ROUTINE(0x465B3, ResetLevelWords, Cdecl);

// The trace calls between the steps reach the title's empty routine and are left out.
void TearDownLevel(X86Context& c) {
  // The steps run in a fixed order: plain level words first, then the subsystems that still need
  // the scene, then the scene pointer and the final heap calls.
  Checkpoint(c, 1439);
  kResetHitDisplay(c);
  core::kReleaseMemory(c);
  kFrontEndUnloadFixedLevels(c);
  if (HeroViewScreenByte != 0) kTeardownEnsureTextTables(c, 1);

  ShakeLevel = 0.0f;
  state::PlayClearColour = 0x80000000u;
  memory::Store8(0x1DE534, 1);
  for (uint32_t word : kTeardownZeroWordsA) memory::Store32(word, 0);
  for (uint32_t byte : kTeardownZeroBytesA) memory::Store8(byte, 0);
  // The value is read from the image's constant and is not a literal, so it follows whatever that
  // constant holds.
  memory::StoreF32(0x2C2FAC, math::kOne());
  ResetLevelWords();
  memory::Store32(0x2C2F68, 0);
  for (uint32_t byte : kTeardownZeroBytesB) memory::Store8(byte, 0);
  // Both players' entry variants go to "no group", which makes PlayerGroup return 0 and keeps a
  // player's group sound silent until a variant is set again.
  memory::Store8(kPlayerEntryBytes, kNoPackGroup);
  memory::Store8(kPlayerEntryBytes + 1, kNoPackGroup);
  script::kSetViewDistanceLimit(c, kTeardownViewDistance());
  memory::StoreF32(0x2C2FB0, math::kOne());
  memory::Store8(0x2C4438, 0);
  memory::Store32(0x2C2F98, 0);
  memory::Store32(0x2C2F9C, 0);
  for (uint32_t word : kTeardownZeroShorts) memory::Store16(word, 0);

  mainloop::kResetRingTables(c);
  core::kCloseStreams(c);
  // The constant is the address of a pointer, so the list itself is loaded at the moment of the
  // call.
  kHudListClear(c, memory::Load32(kTeardownHudList));
  mainloop::kResetParticleSystem(c);
  components::kDeleteOrphanRegisteredObject(c);
  kResetCharacterRegistry(c);
  components::kKindRegistryClear(c);
  core::kLoadModelDrawParams(c);
  Checkpoint(c, 1513);
  core::kDestroyAllGameObjects(c);
  Checkpoint(c, 1515);
  // The particles were already reset before the objects were destroyed; this second reset covers
  // the state left after it.
  mainloop::kResetParticleSystem(c);
  // SceneObject has to keep its value up to here, which is why it is zeroed only further down.
  // With no scene the geometry step is skipped.
  if (SceneObject != 0) kResetLevelGeometry(c, SceneObject);
  kResetLevelDrawState(c);
  kTeardownResetDrawNesting(c);
  platform::kReleaseAllTextures(c);
  kResetImpactParticleColours(c);
  kTeardownClearPaths(c);
  kAllocateRipplePool(c, 0);
  mainloop::kReleaseHeroPackSlots(c);
  // Cleared before the packs are unloaded; the test checks that this byte already reads 0 inside
  // the unload call.
  LevelModeByte = 0;
  audio::kStopAllSounds(c);
  core::kUnloadPacksAtOrBelow(c, 0);
  const uint32_t manager = script::kGetHudFrameManager(c);
  for (uint32_t i = 0; i < kTeardownFrameManagerWordCount; ++i)
    memory::Store32(manager + kTeardownFrameManagerWords + 4 * i, 0xFFFFFFFFu);
  script::kScriptManagerClear(c, core::kScriptManagerInstance(c));
  camera::kStopAllRumble(c);
  OverlayByte = 0;
  OverlayWord = 0;
  SceneObject = 0;
  components::kObjectSlotReset(c);
  kTeardownFreePowerScratch(c);
  mainloop::kResetImpactEffects(c);
  Checkpoint(c, 1627);
  core::kResetAllocationCount(c);
  core::kHeapFreeBytes(c);
  core::kHeapLargestFreeBlock(c);
}
GUEST_ROUTINE(0x47DC9, TearDownLevel, Cdecl);

}  // namespace session
