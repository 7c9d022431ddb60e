#pragma once
// The new game on the synthetic disc as the whole-program tests and the benchmark drive it and
// recognise its stages, by the title's own words: the open menu, a pad press, the hero placed
// for player 0, and its first gameplay frame.

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "host/input/fake_gamepads.h"
#include "host/input/gamepads.h"
#include "host/runtime/memory.h"
#include "title/hero/player_slots.h"
#include "title/main/loading.h"
#include "title/platform/entries.h"
#include "title/state/frame.h"

namespace new_game {

// Fields of the hero: its heading, its position, the game tick of its last animation update, its
// running speed, its current state, and the velocity of its last step (x, y).
inline constexpr uint32_t kHeroHeading = 4, kHeroPosition = 56, kHeroAnimationTick = 928, kHeroSpeed = 892,
                          kHeroState = 1872, kHeroStepVelocity = 992;
// The view object's word, and its yaw (16 bits), which the hero's steering measures from.
inline constexpr uint32_t kViewObject = 0x2C2FA4, kViewYaw = 100;
// Player 0's port (a byte), and its pad record, whose floats +24 and +28 are the left stick's x
// and y as the title reads them.
inline constexpr uint32_t kPlayerZeroPort = hero::kPlayerPorts, kPadStickX = 24, kPadStickY = 28;
inline uint32_t PadRecord(uint32_t port) { return platform::kPadStates + uint32_t(sizeof(platform::PadState)) * port; }
// The hero's table, which a placed hero's first word names; the players' start positions (x, y
// of player 0 first); the word of player 0's record that holds its placed hero.
inline constexpr uint32_t kHeroTable = 0x1BA2BC, kStartPositions = 0x2C3060;
inline constexpr uint32_t kPlayerHero = hero::kPlayerSlotRecords + offsetof(hero::PlayerSlot, hero);

// The heading the hero turns to with the left stick at (x, y), by its movement step: the stick's
// direction in angle units, less the view's yaw and the step's offset of 16834.
inline int32_t StickHeading(double x, double y, int32_t viewYaw) {
  constexpr double kUnitsPerRadian = 65536.0 / (2 * 3.14159265358979323846);
  return int32_t(std::atan2(x, y) * kUnitsPerRadian) - viewYaw - 16834;
}
// The 16-bit difference of two headings.
inline int32_t HeadingDifference(uint32_t a, int32_t b) { return int16_t(uint16_t(a - uint32_t(b))); }

// The way the hero faces at heading h is (cos h, sin h): its arrow points along the model's -y,
// which its drawing turns by the heading and a quarter turn. The cosine of the angle between
// that way and a motion (dx, dy).
inline double FacingCosine(uint32_t heading, double dx, double dy) {
  const double h = int16_t(uint16_t(heading)) * (2 * 3.14159265358979323846 / 65536);
  return (std::cos(h) * dx + std::sin(h) * dy) / std::hypot(dx, dy);
}

// How scripts/test.sh's run holds the stick: a press every 200 ms (it writes the command, waits
// 100 ms for the program to take it, then 100 ms more), each lasting the diagnostic pad's 150 ms,
// so that the stick is let go for about 50 ms between presses.
inline constexpr std::chrono::milliseconds kRunCommandPeriod{200}, kRunCommandPress{150};

// Waits until the title has presented more than n frames past the one it showed at the call,
// or the limit has passed.
inline void WaitFrames(int32_t n, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const int32_t frame = state::FrameCounter.Get();
  const auto end = std::chrono::steady_clock::now() + limit;
  while (state::FrameCounter.Get() <= frame + n && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Holds a button of a fake pad for a few frames, then lets it go for a few.
inline void Press(input::FakeGamepads& pads, uint32_t pad, input::SdlButton button) {
  input::UnderInputMutexForTests([&] { pads.pads[pad].buttons[button] = true; });
  WaitFrames(6);
  input::UnderInputMutexForTests([&] { pads.pads[pad].buttons[button] = false; });
  WaitFrames(6);
}

// Holds an axis of a fake pad at a value (it stays there until set again) for a few frames.
inline void Hold(input::FakeGamepads& pads, uint32_t pad, input::SdlAxis axis, int16_t value) {
  input::UnderInputMutexForTests([&] { pads.pads[pad].axes[axis] = value; });
  WaitFrames(6);
}

// On the open menu, its first entry selected: start takes the pad, select starts the new game.
inline void StartFromMenu(input::FakeGamepads& pads, uint32_t pad) {
  Press(pads, pad, input::SdlButton::Start);
  Press(pads, pad, input::SdlButton::South);
}

// Player 0's hero once the level change has placed it, else 0.
inline uint32_t PlacedHero() { return memory::Load32(kPlayerHero); }

// The hero's first gameplay frame: the loading screen has gone, the level's steps run (the game
// tick counts them from the level change) and the hero's update has animated it.
inline bool InGameplay(uint32_t hero) {
  return hero != 0 && mainloop::LoadingActive.Get() == 0 && state::GameTick.Get() > 0 &&
         int32_t(memory::Load32(hero + kHeroAnimationTick)) > 0;
}

}  // namespace new_game
