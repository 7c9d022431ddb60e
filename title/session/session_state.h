#pragma once
// Records and words of the game session that several session and HUD families read: the two
// player slots, the player lists the roster keeps, the overlay and pause words, the level's
// scene object, and the fields of a hero character they look at. The words belong to the
// families that write them (the roster, the overlay state, the main loop); these are views.

#include <cstddef>
#include <cstdint>

#include "host/runtime/globals.h"
#include "title/core/guest_text.h"
#include "title/session/overlay_state.h"
#include "title/session/player_roster.h"
#include "title/state/frame.h"
#include "title/state/session.h"

namespace session {

// One of the two player slots (184 bytes apart).
struct PlayerSlot {
  int32_t heroIndex;      // +0x00
  uint8_t byte4[2];       // +0x04
  uint8_t level;          // +0x06 level pips
  uint8_t flashCounter;   // +0x07
  uint8_t flashPips;      // +0x08
  uint8_t pad9[3];
  float health;           // +0x0C
  float maxHealth;        // +0x10
  float third;            // +0x14 the extra bar's value
  uint8_t pad18[0x2C];
  float energy;           // +0x44
  float maxEnergy;        // +0x48
  uint8_t pad4C[0x20];
  uint32_t hero;          // +0x6C the hero character, 0 when none
  uint32_t sessionObject; // +0x70 set while the game itself runs the player
  uint8_t pad74[0x14];
  uint8_t byte88;         // +0x88
  uint8_t pad89[3];
  uint32_t powers[10];    // +0x8C five {power id, level} pairs
  uint8_t padB4[4];
};
static_assert(sizeof(PlayerSlot) == 184 && offsetof(PlayerSlot, health) == 0x0C &&
              offsetof(PlayerSlot, energy) == 0x44 && offsetof(PlayerSlot, hero) == 0x6C &&
              offsetof(PlayerSlot, byte88) == 0x88 && offsetof(PlayerSlot, powers) == 0x8C);

inline uint32_t PlayerSlotAddress(int32_t i) { return state::kPlayerSlots + uint32_t(sizeof(PlayerSlot)) * uint32_t(i); }
inline PlayerSlot& SlotOf(int32_t i) { return memory::Ref<PlayerSlot>(PlayerSlotAddress(i)); }

// Fields of a hero character.
inline constexpr uint32_t kHeroFieldPlayerIndex = 0x368;  // u32
inline constexpr uint32_t kHeroPipBlink = 0x3C6;     // byte
inline constexpr uint32_t kHeroExtraBarWord = 0x3D0; // s16
inline constexpr uint32_t kHeroSecondModel = 0x474;  // model instance or 0
inline constexpr uint32_t kHeroModel = 0x748;        // model record
inline constexpr uint32_t kHeroModelFloat = 0x74C;
// State-mask bits of game objects.
inline constexpr uint32_t kHeroStateBit = 0x100000;
inline constexpr uint32_t kDeadStateBit = 0x800000;

// The roster's player lists and counts (FirstConnectedPlayer is -1 when none) are the
// roster's declarations; the overlay words are the overlay state's.

// Overlay, pause and hold words.
inline constexpr auto OverlayWord = state::SessionMode;                  // 0x2C44EC
inline constexpr guest::Global<uint8_t, 0x2ADB54> OverlayLock;
inline constexpr guest::Global<uint8_t, 0x2C4B4F> HudHoldByte;
inline constexpr auto LoadingWord = state::StreamingWaitCount;           // 0x2AE0D4
inline constexpr auto StartOfLevelCountdown = state::FrameCountdown;     // 0x2AE0D8
inline constexpr auto PlayerModeWord = state::ModalPortsToPoll;          // 0x2C2F90
inline constexpr guest::Global<int32_t, 0x2C3020> PauseHoldOff;
inline constexpr guest::Global<uint8_t, 0x2C301C> LevelModeByte;
inline constexpr guest::Global<uint32_t, 0x2C44F0> SceneSkipWord;       // non-zero: no radar, no scene step
inline constexpr guest::Global<uint8_t, 0x2AE108> SceneHoldByte;

// The level's scene object (0 while no level is loaded) and the view object.
inline constexpr guest::Global<uint32_t, 0x2AFD54> SceneObject;
inline constexpr guest::Global<uint32_t, 0x2C2FA4> ViewObject;

// A text of the title formatted into a guest buffer of `size` bytes, always ended; false when
// the text did not fit (the buffer then holds it cut).
inline bool FormatIntoGuest(uint32_t buffer, uint32_t size, uint32_t format, std::initializer_list<uint32_t> words) {
  const std::string text = core::FormatGuest(format, words);
  memory::WriteGuestCString(buffer, text, size);
  return text.size() < size;
}

}  // namespace session
