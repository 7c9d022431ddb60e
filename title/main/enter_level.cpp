// The level change the session loop performs: the requested level becomes current, the level
// loader runs (and with it the loading display), and the players' heroes are placed.
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/core/guest_text.h"
#include "title/core/progress.h"
#include "title/main/guest_strings.h"
#include "title/main/session.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"

namespace mainloop {

void EnterLevel(X86Context& c);

namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x7208F, Cdecl, void(uint32_t text)> kEnterShowMessage;
constexpr Entry<0x19B65, Thiscall, void(uint32_t self, int32_t full, int32_t select, int16_t angle)> kEnterResetView;

constexpr uint32_t kEnterCurrentNameCopy = 0x2AFA48;
constexpr uint32_t kEnterViewPointer = 0x2C2FA4;
constexpr uint32_t kEnterViewAngle = 0x2C2FFC;
constexpr uint32_t kEnterStartPositions = 0x2C3060;
constexpr uint32_t kEnterStartHeadings = 0x2C3000;
constexpr uint32_t kEnterComponentLevels[4] = {0x1B4EC0, 0x1B4EB8, 0x1B4EB0, 0x1B4EA8};

}  // namespace

void EnterLevel(X86Context& c) {
  platform::kPlatformNotify(c, 3);
  memory::Store8(0x3D5A88, 0);
  memory::Store8(0x1DFFBC, 0);
  memory::Store8(0x2C2F07, 0);
  // This comparison has to come before the copies below, which overwrite the current name. An
  // empty current name means no level is being left.
  if (memory::Load8(kCurrentLevelName) != 0 && memory::Load32(0x413B30) == 0 &&
      core::GuestStrcmp(kCurrentLevelName, kRequestedLevelName) != 0) {
    memory::Store8(0x2C3024, 1);
    if (kHasEntryByKeys(c, 0x1B4EC8, kRequestedLevelName, 0x1B4ED4) != 0)
      kEnterShowMessage(c, kFindByKeys(c, 0x1B4EC8, kRequestedLevelName, 0x1B4ED4));
  }
  // The names are 9-byte fields: each copy keeps to eight characters and the zero.
  GuestTextCopy(kThirdLevelName, kCurrentLevelName, 9);
  // Runs after the old name is saved above and before the copy below reads the new one: current
  // "old" and request "new" end as third "old", current "new", copy "new".
  GuestTextCopy(kCurrentLevelName, kRequestedLevelName, 9);
  GuestTextCopy(kEnterCurrentNameCopy, kCurrentLevelName, 9);
  memory::Store8(kRequestedLevelName, 0);
  audio::kSetMusicLevel(c, memory::LoadF32(0x1B4A20));
  kEnterResetView(c, memory::Load32(kEnterViewPointer), 1, 0, int16_t(memory::Load16(kEnterViewAngle)));
  kLoadLevel(c, kCurrentLevelName);
  if (memory::Load32(0x2C2F70) != 0) {
    for (int32_t i = 0; i < state::PlayerCount; ++i) {
      const uint32_t slot = state::kPlayerSlots + 184 * uint32_t(i);
      // Raises the value at +0x0C to the one at +0x10 but never lowers it: 0.5 against 2.0 becomes
      // 2.0, while 3.0 stays.
      if (platform::kIsSaveBusy(c) == 0 && memory::LoadF32(slot + 0x10) > memory::LoadF32(slot + 0x0C))
        memory::StoreF32(slot + 0x0C, memory::LoadF32(slot + 0x10));
      // Tested after the raise, so a slot at zero can still get a hero when the save is not busy.
      // The negated comparison also skips a NaN.
      if (!(memory::LoadF32(slot + 0x0C) > memory::LoadF32(0x1B3D48))) continue;
      const uint32_t block = core::kOperatorNew(c, 2048);
      // A failed allocation skips this player only; the loop goes on to the next.
      if (block == 0) continue;
      // A position is three floats, 12 bytes, and a heading 2 bytes, so player 1 reads at +12 and
      // +2.
      const uint32_t at = kEnterStartPositions + 12 * uint32_t(i);
      const uint32_t hero =
          kHeroCharacterConstruct(c, block, memory::LoadF32(at), memory::LoadF32(at + 4), memory::LoadF32(at + 8),
                              int16_t(memory::Load16(kEnterStartHeadings + 2 * uint32_t(i))), i);
      if (hero == 0) continue;
      for (uint32_t name : kEnterComponentLevels)
        if (core::GuestStrcmp(kCurrentLevelName, name) == 0) {
          // The break keeps the component from being attached twice to one hero.
          kAttachHeroFlagsComponent(c, hero);
          break;
        }
    }
  }
  // The second reset passes 0 for full where the one before the load passed 1.
  if (platform::kIsSaveBusy(c) == 0 && kHeroSelectIsUnchosen(c) == 0 && !core::kFindFrameCallbackByName(c, 0x1B4E9C))
    kEnterResetView(c, memory::Load32(kEnterViewPointer), 0, 0, int16_t(memory::Load16(kEnterViewAngle)));
  VoiceCountdown = 300;
}
GUEST_ROUTINE(0x1FE19, EnterLevel, guest::Cdecl);

}  // namespace mainloop
