// Small operations of the hero's state objects that keep a change of state from leaving the
// hero in the middle of a carry.

#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/player_slots.h"
#include "title/state/frame.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Thiscall;

constexpr guest::ImageConstant<float, 0x1B49DC> kEndingReleaseWord;
constexpr guest::ImageConstant<float, 0x1B58D8> kEndingReleaseSpeed;
// Slots here are indices into a virtual table, not byte offsets; EndingVirtual scales them by 4,
// so slot 38 is read 152 bytes into the table.
constexpr uint32_t kEndingRenderPartSlot = 38;
constexpr uint32_t kEndingRenderFlagsGetSlot = 7;
constexpr uint32_t kEndingRenderFlagsSetSlot = 8;
constexpr uint32_t kEndingTracks = 172;
constexpr uint32_t kEndingHeroByte16 = 16;
constexpr uint32_t kEndingHeroByte104 = 104;
constexpr uint32_t kEndingRunningSpeed = 892;
constexpr uint32_t kEndingStickMagnitude = 2036;
constexpr int32_t kEndingDimmedHero = 2;

uint32_t EndingVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }
uint32_t EndingOwner(uint32_t state) { return memory::Load32(state + 4); }

// A load over the head or a character being thrown is let go at once.
void EndingCarryCheck(X86Context& c, uint32_t hero) {
  // Either value alone triggers the release: carryMode 1 with requestedCarryMode 2 still drops the
  // load, while 1 with -1 leaves it in place.
  const int32_t mode = Hero(hero).carryMode;
  const int32_t requested = Hero(hero).requestedCarryMode;
  if (mode == 2 || mode == 5 || requested == 5 || requested == 2) {
    kHeroCharacterDropCarriedObject(c, hero);
    kHeroCharacterReleaseGrabbedCharacter(c, hero, 0);
    kRequestSubState(c, hero, 0);
  }
}

}  // namespace

// Mode 1 throws the load and then requests sub-state 0; mode 4 lets the character go with no
// request made here. Other modes, 2 and 5 among them, do nothing.
void ReleaseCarriedLoad(X86Context& c, uint32_t self) {
  const uint32_t hero = EndingOwner(self);
  const int32_t mode = kGetSubState(c, hero);
  if (mode == 1) {
    kHeroCharacterThrowCarriedObject(c, hero, kEndingReleaseWord(), kEndingReleaseSpeed());
    kRequestSubState(c, hero, 0);
  } else if (mode == 4) {
    kHeroCharacterReleaseGrabbedCharacter(c, hero, 0);
  }
}
GUEST_ROUTINE(kReleaseCarriedLoadAt, ReleaseCarriedLoad, guest::Thiscall);

void StepInPlaceUpdate(X86Context& c, uint32_t self, uint32_t pad) { kMoveStep(c, EndingOwner(self), 5, pad, 0); }
GUEST_ROUTINE(kStepInPlaceUpdateAt, StepInPlaceUpdate, guest::Thiscall);

// Setting bit 4 folds 2 onto 18, so one comparison rejects both: 2 and 18 each give 18, while 3
// gives 19 and passes.
bool AllowsChangeExcept2And18(uint32_t, int32_t s) { return (s | 0x10) != 18; }
GUEST_ROUTINE(kAllowsChangeExcept2And18At, AllowsChangeExcept2And18, guest::Thiscall);

void EnterEndingCarry(X86Context& c, uint32_t self) {
  const uint32_t hero = EndingOwner(self);
  if (PlayerSlotOf(Hero(hero).player).heroIndex == kEndingDimmedHero) {
    memory::Store8(hero + kEndingHeroByte104, 0);
    const uint32_t part =
        guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, EndingVirtual(hero, kEndingRenderPartSlot), hero);
    // Must be fetched before the setter below passes 0, as bit 0 of the old flags decides whether
    // the byte at offset 16 is halved, for example 9 to 4.
    const uint32_t flags =
        guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, EndingVirtual(part, kEndingRenderFlagsGetSlot), part);
    if ((flags & 1) != 0) memory::Store8(hero + kEndingHeroByte16, uint8_t(memory::Load8(hero + kEndingHeroByte16) >> 1));
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, EndingVirtual(part, kEndingRenderFlagsSetSlot), part, 0);
  }
  memory::Store32(self + 8, uint32_t(state::GameTick.Get()));
  EndingCarryCheck(c, hero);
}
GUEST_ROUTINE(kEnterEndingCarryAt, EnterEndingCarry, guest::Thiscall);

void ExitEndingCarry(X86Context& c, uint32_t self) {
  const uint32_t hero = EndingOwner(self);
  if (Hero(hero).carryMode == 0) {
    for (uint32_t t = 1; t <= 3; ++t) {
      // Tracks are 32 bytes apart, so track 1 starts at 172 + 32 = 204 and loses the words at 212
      // to 228. The first 8 and last 4 bytes of a track keep their values, and track 0 is skipped.
      for (uint32_t at : {8u, 12u, 16u, 20u, 24u}) memory::Store32(hero + kEndingTracks + 32 * t + at, 0);
    }
    memory::Store32(hero + kEndingStickMagnitude, 0);
    memory::Store32(hero + kEndingRunningSpeed, 0);
  }
  // Needed even when carryMode is 0, because a pending request of 2 or 5 still triggers the
  // release.
  EndingCarryCheck(c, hero);
  memory::Store8(self + 16, 0);
}
GUEST_ROUTINE(kExitEndingCarryAt, ExitEndingCarry, guest::Thiscall);

}  // namespace hero
