/*
 * Runs a two-player menu scene as a step function called again and again, driven by shared enter,
 * leave and counter words. While the enter word is set, a step fades the screen, waits for both
 * heroes and some extra frames, then sets the scene up. After that, steps run ordinary frames
 * until the leave word is set, and leaving fades again and tears the scene down. Setup saves what
 * it changes on the heroes and Teardown puts it back. A step returns true while the scene goes on
 * and false once it has ended.
 */
#include "title/script/menu_scene.h"

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/script/session_words.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/core/missing_items.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Entry;

constexpr Entry<kMenuScenePosePlayerAt, Cdecl, void(int32_t player)> kScenePosePlayer;
constexpr Entry<kMenuSceneRestorePlayerAt, Cdecl, void(int32_t player)> kSceneRestorePlayer;

uint32_t SceneHero(uint32_t player) { return memory::Load32(PlayerSlotAt(player) + kSlotHero); }
uint32_t SceneRecord(uint32_t player) { return kMenuSceneRecords + kMenuSceneRecordSize * player; }

bool RunFrame(X86Context& c) {
  kRotateHeroView(c);
  return true;
}

bool Setup(X86Context& c) {
  // The sound is optional: if the directory entry is not found, the setup carries on without it.
  const uint32_t entry = core::FindExpectedDirectoryEntry(c, "script", "sample", MenuSceneSoundDirectory, kMenuSceneSoundName, 1);
  if (entry != 0) kPlaySound(c, memory::Load32(entry + 4), 0, kMenuSceneVolume());
  for (int32_t player = 0; player < 2; ++player) kScenePosePlayer(c, player);
  if (SessionActivePlayers == 1) PresentationSinglePlayer = 1;
  kPresentationEnter(c, PresentationSceneWord);
  guest::StackFrame frame(c);
  // Room for a 48-byte matrix of four 12-byte rows plus 4 spare bytes. The translation row
  // therefore starts at offset 36, which is what the view builder gets as the camera's position.
  const uint32_t camera = frame.Alloc(48 + 4);
  math::kMatrix43SetIdentity(c, camera);
  math::kRotateAboutAxis(c, camera, 0, 0x4000);
  math::kRotateAboutAxis(c, camera, 0, 0x4000);
  // The camera stands at the block's translation row, the origin.
  camera::kBuildViewMatrices(c, camera + 36, camera);
  kOpenSceneDrawing(c);
  // The menu is driven from the first port.
  kFrontEndEnter(c, kMenuSceneFrontEndPort);
  // Clearing the enter word sends the next step to the running branch, and clearing the counter
  // lets a later entry wait its full time again.
  MenuSceneEnter = 0;
  MenuSceneSetupCounter = 0;
  return RunFrame(c);
}

bool Teardown(X86Context& c) {
  // Cleared ahead of the closing kPresentationLeave call, which is handed this word.
  PresentationSceneWord = 0;
  memory::Store8(kPresentationSceneBytes, 1);
  memory::Store8(kPresentationSceneBytes + 1, 1);
  PresentationTeardownByte = 0;
  kRestoreGlobalView(c);
  camera::kStartFrameCountdown(c, kMenuSceneCountdownFrames, 0);
  kFrontEndClose(c);
  for (int32_t player = 0; player < 2; ++player) kSceneRestorePlayer(c, player);
  MenuSceneFloat = 0.0f;
  MenuSceneWord = 0;
  kCloseSceneDrawing(c);
  MenuSceneEnter = 0;
  MenuSceneLeave = 0;
  MenuSceneAbandonCount = 0;
  kPresentationLeave(c, PresentationSceneWord);
  return false;
}

}  // namespace

// One player's pose for the scene: the item words cleared, the hero's heading word kept, the
// view angle set, the model's section mask taken and the scene animation record cleared.
void MenuScenePosePlayer(X86Context& c, int32_t player) {
  // Keeps the index within the two players' records: 2 maps to 0 and 3 to 1.
  const uint32_t p = uint32_t(player) & 1;
  memory::Store32(kMenuSceneItemWordsA + 4 * p, 0);
  memory::Store32(kMenuSceneItemWordsB + 4 * p, 0);
  const uint32_t hero = SceneHero(p);
  if (hero == 0) return;
  // Saved before the scene runs, because MenuSceneRestorePlayer copies this word back to the hero
  // at teardown.
  memory::Store16(SceneRecord(p) + kMenuSceneSavedWord, memory::Load16(hero + kHeroHeadingWord));
  memory::Store16(kMenuSceneAngles + 2 * p, kMenuSceneAngle[p]);
  // Without a model the section mask keeps its earlier contents, but the animation record is still
  // cleared.
  if (const uint32_t model = memory::Load32(hero + kHeroModelRecord)) {
    const uint64_t mask = core::kModelPartMask(c, model, 0);
    memory::Store32(kMenuSceneSectionMasks + 8 * p, uint32_t(mask));
    memory::Store32(kMenuSceneSectionMasks + 8 * p + 4, uint32_t(mask >> 32));
  }
  animation::kAnimationPlayerClear(c, kMenuSceneAnimations + kMenuSceneAnimationSize * p);
}
GUEST_ROUTINE(kMenuScenePosePlayerAt, MenuScenePosePlayer, Cdecl);

void MenuSceneRestorePlayer(int32_t player) {
  const uint32_t p = uint32_t(player) & 1;
  if (const uint32_t hero = SceneHero(p))
    memory::Store16(hero + kHeroHeadingWord, memory::Load16(SceneRecord(p) + kMenuSceneSavedWord));
}
GUEST_ROUTINE(kMenuSceneRestorePlayerAt, MenuSceneRestorePlayer, Cdecl);

bool MenuSceneStep(X86Context& c) {
  if (MenuSceneEnter != 0) {
    const int32_t level = kStepScreenFade(c, kMenuSceneFadeStep);
    if (level != kMenuSceneFull || SceneHero(0) == 0 || SceneHero(1) == 0) {
      // A leave asked for while a hero is missing would never be answered: the setup that
      // never happened is given up, with nothing to tear down.
      if (MenuSceneLeave != 0 && (MenuSceneAbandonCount = MenuSceneAbandonCount + 1, MenuSceneAbandonCount >= kMenuSceneAbandonSteps)) {
        // The count rises only on steps where a leave is pending and the scene is not ready. Setup
        // has not run at this point, so the words are reset by hand and Teardown is not called.
        MenuSceneEnter = 0;
        MenuSceneSetupCounter = 0;
        MenuSceneLeave = 0;
        MenuSceneAbandonCount = 0;
        return false;
      }
      return RunFrame(c);
    }
    const uint8_t before = MenuSceneSetupCounter;
    MenuSceneSetupCounter = uint8_t(before + 1);
    memory::Store8(kPresentationSceneBytes, 0);
    memory::Store8(kPresentationSceneBytes + 1, 0);
    PresentationSceneWord = 1;
    // Compares the count from before the increment. With a wait of 3, the steps that see 0, 1 and
    // 2 run plain frames and the one that sees 3 calls Setup. The counter is 8 bits wide, so the
    // wait must fit in 255.
    if (before < kMenuSceneWaitFrames) return RunFrame(c);
    return Setup(c);
  }
  const uint8_t leave = MenuSceneLeave;
  if (leave == 0) return RunFrame(c);
  // The leave word climbs only on steps where the fade is complete. Starting from 1, it goes to 2,
  // 3 and 4, so the third such step tears down. Values of 128 and up skip the fade.
  if (leave < 128 && kStepScreenFade(c, kMenuSceneFadeStep) == kMenuSceneFull) MenuSceneLeave = uint8_t(leave + 1);
  // Read as signed, values of 128 and up turn negative and fail the test for 4, so they tear down
  // only when equal to kMenuSceneLeaveNow.
  const int8_t state = int8_t(MenuSceneLeave);
  if (state >= 4 || MenuSceneLeave == kMenuSceneLeaveNow) return Teardown(c);
  return true;
}
GUEST_ROUTINE(kMenuSceneStepAt, MenuSceneStep, Cdecl);

// Asks the scene to leave, either at once or through the fade. A request made while one is pending
// is ignored, so it cannot restart the climb of the leave word.
void EnsureTextTables(X86Context& c, bool immediately) {
  if (MenuSceneLeave != 0) return;
  if (immediately) {
    MenuSceneLeave = kMenuSceneLeaveNow;
    // Once the scene is set up, the first step tears it down and the loop ends. If entry is still
    // pending, the loop steps on until Setup and then Teardown have run, or until the abandon
    // count gives up.
    while (MenuSceneStep(c)) {
    }
    PresentationOverlayWord = 0;
    memory::Store8(kPresentationLeaveBytes, 0);
    memory::Store8(kPresentationLeaveBytes + 1, 0);
    return;
  }
  kSetOverlayBit(c, 0);
  MenuSceneLeave = 1;
}
GUEST_ROUTINE(kEnsureTextTablesAt, EnsureTextTables, Cdecl);

}  // namespace script
