/*
 * Turns controller state into one key code per call, or 0 when nothing applies.
 * MapPadToKeyCondition reads one port's pad and takes the code style from GameMenuPlayer;
 * PollFrontEndKey chooses the pad by player count and front-end mode. Apart from the
 * missing-controller notice, both go through a table of button masks and then trigger latches in
 * guest memory, so one call can change what the next returns.
 */
#include "title/frontend/front_end_keys.h"

#include <array>

#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/front_end.h"
#include "title/hud/hud_callbacks.h"
#include "title/state/session.h"
#include "title/camera/entries.h"

namespace frontend {
namespace {

using guest::Cdecl;

struct KeysRow {
  bool direction;  // tests the direction word, else the button word
  uint32_t mask;
  int32_t lower, upper;
};
// Row order is priority: the first row with a matching bit wins, so direction 0x100 together with
// button 0x1000 gives 7168, not 58880. Either bit of a direction mask is enough.
constexpr std::array<KeysRow, 10> kKeyRows{{
    {true, 0x100100, 7168, 0x7000},
    {true, 0x200200, 7680, 25600},
    {true, 0x400040, 512, 0x6800},
    {true, 0x800080, 1024, 0x6C00},
    {false, 0x1000, 58880, 0xA600},
    {false, 0x2000, 0xCA00, 0x8A00},
    {false, 0x0001, 61440, 0xB000},
    {false, 0x0008, 0xC200, 33280},
    {false, 0x0004, 0xF200, 0xB200},
    {false, 0x0002, 0xC400, 0x8400},
}};
constexpr int32_t kTriggerPressLower = 0xE400, kTriggerPressUpper = 0xA400;
constexpr int32_t kTriggerReleaseLower = 0xE800, kTriggerReleaseUpper = 43008;
constexpr uint8_t kTriggerBit = 0x10;
constexpr uint32_t kStartButton = 0x1000;
constexpr int32_t kStartLower = 58880, kStartUpper = 0xA600;

struct KeysPadCopy {
  FrontEndPad pad;
  uint8_t trigger;
};

KeysPadCopy KeysReadPad(X86Context& c, int32_t port) {
  const uint32_t record = camera::kGetPadState(c, port);
  KeysPadCopy copy{};
  memory::CopyFromGuest(&copy.pad, record, sizeof copy.pad);
  copy.trigger = memory::Load8(record + kFrontEndPadTriggerByte);
  return copy;
}

int32_t KeysOfPad(const KeysPadCopy& p, bool upper) {
  for (const KeysRow& row : kKeyRows) {
    if (((row.direction ? p.pad.direction : p.pad.pressed) & row.mask) != 0) return upper ? row.upper : row.lower;
  }
  // The trigger keys: one on the frame the bit comes, one on the frame it goes.
  const uint32_t latch = kFrontEndTriggerLatch + (upper ? 1 : 0);
  // Reached only when no row matched, so a pressed button puts off the trigger's code to a later
  // call and leaves the latch as it was.
  const bool held = (p.trigger & kTriggerBit) != 0;
  if (held && memory::Load8(latch) == 0) {
    memory::Store8(latch, 1);
    return upper ? kTriggerPressUpper : kTriggerPressLower;
  }
  if (!held && memory::Load8(latch) == 1) {
    memory::Store8(latch, 0);
    return upper ? kTriggerReleaseUpper : kTriggerReleaseLower;
  }
  return 0;
}

}  // namespace

int32_t MapPadToKeyCondition(X86Context& c, int32_t port) {
  return KeysOfPad(KeysReadPad(c, port), GameMenuPlayer == 1);
}
GUEST_ROUTINE(kMapPadToKeyConditionAt, MapPadToKeyCondition, guest::Cdecl);

int32_t PollFrontEndKey(X86Context& c) {
  if (FrontEndActivePort == -1) return 0;
  if (state::PlayerCount == 1) return MapPadToKeyCondition(c, FrontEndActivePort);
  if (state::PlayerCount != 2) return 0;
  const uint8_t mode = FrontEndMode;
  if (mode == 1 || mode == kFrontEndEntered) {
    // The first nonzero code ends the loop, so a key on the second pad waits while the first one
    // gives a code.
    for (int32_t player = 0; player < 2; ++player) {
      const bool upper = camera::kGetPlayerPort(c, player) != 0;
      const int32_t code = KeysOfPad(KeysReadPad(c, player), upper);
      if (code != 0) return code;
    }
    return 0;
  }
  if (mode == kFrontEndShown) {
    if (GamePadMissing == 0) return 0;
    // Only the start button of the missing controller's port answers the notice.
    for (int32_t player = 0; player < 2; ++player) {
      const int32_t port = camera::kGetPlayerPort(c, player);
      if (port != hud::MissingPadPlayer) continue;
      // Reads the button word directly, leaving the trigger latches alone. The style follows the
      // port, not GameMenuPlayer: port 0 gives 58880, another port 0xA600.
      if ((KeysReadPad(c, port).pad.pressed & kStartButton) != 0) return port == 0 ? kStartLower : kStartUpper;
    }
    return 0;
  }
  return MapPadToKeyCondition(c, FrontEndActivePort);
}
GUEST_ROUTINE(kPollFrontEndKeyAt, PollFrontEndKey, guest::Cdecl);

}  // namespace frontend
