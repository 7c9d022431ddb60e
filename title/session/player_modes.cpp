// Player-mode set-up, the restart a mode arms, and the mode and player countdowns.

#include "title/session/player_modes.h"

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/script/session_words.h"
#include "title/session/level_load.h"
#include "title/session/level_requests.h"
#include "title/session/session_state.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/session/entries.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// Reached by its guest address; the answer is 0 when nothing holds the game.
constexpr Entry<0x4617F, Cdecl, uint32_t()> kModesGetOverlayState;

// The fields are the registration's arguments, in the order Register passes them.
struct ModeCallback {
  uint32_t handler;
  int32_t order;
  uint32_t name;  // a text of the image
  uint32_t mask;
};
constexpr ModeCallback kModeCallbacks[] = {
    {0x455EA, 11, 0x1B8DF0, 0},  // the view
    {0x47D9B, 19, 0x1B8DE0, 1},  // the scene drawing step
    {0x47D8C, 22, 0x1B8DA4, 1},  // the radar
};
constexpr ModeCallback kRestartCallback = {0x45E98, 20, 0x1B4E9C, 0};
GUEST_HANDED_ENTRIES(kModeCallbacks, &ModeCallback::handler, "frame callback", void(), Cdecl);
GUEST_HANDED_ENTRIES(std::initializer_list<ModeCallback>{kRestartCallback}, &ModeCallback::handler, "frame callback",
                     void(), Cdecl);

// Saved option words and the live globals they go to, in the order they are copied.
struct OptionCopy {
  uint32_t to, from;
};
// Copied as whole 32-bit words without conversion, so each value keeps its bit pattern whatever
// its type.
constexpr OptionCopy kModeOptionCopies[] = {
    {0x1DF484, 0x314D2C}, {0x2AFD4C, 0x314D40}, {0x1DEFD0, 0x314D30}, {0x2AE2D4, 0x314D38},
    {0x2AE2E0, 0x314D3C}, {0x2C2EEC, 0x314D4C}, {0x1DE284, 0x314D1C}, {0x2C2EF0, 0x314D48},
};
constexpr uint32_t kModeMusicVolume = 0x314D24;
constexpr uint32_t kModeSavedMusicVolume = 0x314D20;
constexpr uint32_t kModeLiveMusicVolume = 0x1DF480;
constexpr uint32_t kModeSceneWord = 0x2C2FD8;
constexpr uint32_t kModeHoldWord = 0x2C44F4;
constexpr uint32_t kModeSessionByte2C301D = 0x2C301D;
constexpr uint32_t kModeSessionByte2C2F40 = 0x2C2F40;
constexpr uint32_t kModePlayNotification = 2;

void Register(X86Context& c, const ModeCallback& k) { core::kRegisterFrameCallback(c, k.handler, k.order, k.name, k.mask); }

}  // namespace

// Brings the saved settings into the live globals before the session state and player slots are
// reset. The callbacks are registered first.
void SetUpPlayerMode(X86Context& c) {
  for (const ModeCallback& k : kModeCallbacks) Register(c, k);
  for (uint32_t p = 0; p < 2; ++p) {
    const uint32_t mapping = kButtonMappings + kButtonMappingBytes * p;
    // Mappings are stored per player, bindings per button. For player 1, mask 0 is read 36 bytes
    // into the mappings and goes to 0x2C43FC, which is 0x2C43F8 plus 4.
    for (uint32_t w = 0; w < 9; ++w) memory::Store32(kButtonBindingOf[w] + 4 * p, memory::Load32(mapping + 4 * w));
  }
  platform::kSetMusicVolumeSettings(c, memory::LoadF32(kModeMusicVolume));
  // Two separate saved volumes are used: one is passed to the setter above, this one is stored
  // directly and must be in place before the channel refresh.
  memory::StoreF32(kModeLiveMusicVolume, memory::LoadF32(kModeSavedMusicVolume));
  platform::kRefreshMusicChannel2Volume(c);
  for (const OptionCopy& k : kModeOptionCopies) memory::Store32(k.to, memory::Load32(k.from));
  platform::kResetSessionState(c);
  kSetLightGlowTexture(c, memory::Load32(kModeSceneWord));
  kResetPlayerSlots(c);
  core::kSetProgressAux(c, -1);
  memory::Store8(kModeSessionByte2C301D, 0);
  memory::Store8(kModeSessionByte2C2F40, 1);
  platform::kPlatformNotify(c, kModePlayNotification);
}
GUEST_ROUTINE(0x48C49, SetUpPlayerMode, Cdecl);

// The registration's answer is what its call leaves in eax.
uint32_t BeginPlayerMode(X86Context& c, uint8_t mode) {
  // The argument and the zeroed restart state are written before the callback is registered.
  // Registration must stay last, because the return value is read from eax.
  PlayerModeArgument = mode;
  RestartState = 0;
  script::kSetOverlayBit(c, 0);
  Register(c, kRestartCallback);
  return c.eax;
}
GUEST_ROUTINE(0x48C1B, BeginPlayerMode, Cdecl);

// Runs two independent countdowns: one for the whole mode once no player lives, and one for each
// dead player. A hold met in the first does not by itself skip the second.
void UpdateModeCountdowns(X86Context& c) {
  const int32_t players = state::PlayerCount;
  if (HeroPacksLoaded != 0 && LivingPlayerCount == 0 && players != 0) {
    // With the level mode byte set, the mode ends only once the roster is exhausted too. Only the
    // low byte of that answer counts, hence the mask.
    if (kModesGetOverlayState(c) == 0 && (LevelModeByte == 0 || (mainloop::kIsHeroRosterExhausted(c) & 0xFF) != 0)) {
      memory::Store32(kModeHoldWord, uint32_t(kModeCountdownHold));
      // The restart is armed only on the step from 1 to 0. A countdown already at zero is left
      // alone, so later frames do not arm it again.
      if (script::ModeCountdown > 0) {
        script::ModeCountdown = int16_t(script::ModeCountdown - 1);
        if (script::ModeCountdown == 0) {
          kClearModeStateIfFlagged(c);
          BeginPlayerMode(c, 0);
        }
      }
    }
  }
  if (OverlayWord != 0) return;
  // Read again, since the calls above may have run in between.
  const int32_t n = state::PlayerCount;
  // When everyone lives there is no dead player's counter to lower.
  if (n == 0 || n == LivingPlayerCount || n <= 0) return;
  for (int32_t i = 0; i < n; ++i) {
    if (SlotOf(i).health > 0.0f) continue;
    // The counters are 16 bits wide, so player 1's is at 0x2C2EEA. Each falls by one per call
    // while its player has no health, and stops at zero.
    const uint32_t counter = 0x2C2EE8 + 2 * uint32_t(i);
    const int16_t v = int16_t(memory::Load16(counter));
    if (v > 0) memory::Store16(counter, uint16_t(v - 1));
  }
}
GUEST_ROUTINE(0x48D98, UpdateModeCountdowns, Cdecl);

// Registered by SetUpPlayerMode with order 11. It does nothing without a view object or in the
// start-up mode.
void ViewStateFrameCallback(X86Context& c) {
  if (ViewObject != 0 && StartupModeByte == 0) camera::kUpdateViewState(c, ViewObject);
}
GUEST_ROUTINE(0x455EA, ViewStateFrameCallback, Cdecl);

}  // namespace session
