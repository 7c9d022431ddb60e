// The hero's step: its members and components, the change of state, the controller record
// that drives it (its player's or the idle one), the partner's follow mode and the low-health
// rumble, the state's own update, the floor check, port swaps, the level's lower limit,
// recorded hits, the interaction prompt, the model and the per-player countdowns.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/hud/entries.h"
#include "title/world/entries.h"
#include "title/hero/entries.h"
#include "title/core/missing_items.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// These routines are called through their guest addresses, which is also where the tests put their
// fakes.
constexpr Entry<0x7D707, Thiscall, void(uint32_t self)> kUpdateDecayMeter;
constexpr Entry<0x8010F, Thiscall, void(uint32_t self)> kUpdateTickTimers;
constexpr Entry<kApplyRequestedSubStateAt, Thiscall, void(uint32_t self)> kUpdateApplyRequestedSubState;
constexpr Entry<kCallPlayerSlotObjectSlot1At, Cdecl, uint32_t(int32_t i)> kUpdateSlotObjectStep;
constexpr Entry<kCallPlayerSlotObjectSlot5At, Cdecl, void(int32_t i, int32_t x)> kUpdateSetFollowMode;
constexpr Entry<kSwapPlayerPortsOncePerTickAt, Cdecl, uint32_t()> kUpdateSwapPortsOncePerTick;
constexpr Entry<0x8453E, Thiscall, void(uint32_t self)> kUpdateApplyPendingHit;
constexpr Entry<kUpdateTrailAt, Thiscall, void(uint32_t self)> kUpdateTrail;

// Slots of the hero's table and of the objects it hands out.
constexpr uint32_t kUpdatePositionSlot = 1;
// Entry numbers, not byte offsets: UpdateVirtual multiplies them by 4, so entry 5 is read at + 20
// of the table.
constexpr uint32_t kUpdateRadiusSlot = 5;
constexpr uint32_t kUpdateRenderPartSlot = 38;
constexpr uint32_t kUpdateComponentListSlot = 41;
constexpr uint32_t kUpdateEyePointSlot = 58;
constexpr uint32_t kUpdateRenderPartStepSlot = 1;
constexpr uint32_t kUpdateFindComponentSlot = 2;
constexpr uint32_t kUpdateComponentsStepSlot = 7;
constexpr uint32_t kUpdateMemberEStepSlot = 5;

// Kept as a raw word because it is copied bit for bit into the context, without passing through a
// float; kUpdateFallDamage is handled the same way.
constexpr guest::ImageConstant<uint32_t, 0x1B3D70> kUpdateOneWord;
constexpr guest::ImageConstant<float, 0x1B4990> kUpdateHalf;
constexpr guest::ImageConstant<float, 0x1B3D48> kUpdateAliveHealth;
constexpr guest::ImageConstant<float, 0x1B49C0> kUpdateLowHealth;
constexpr guest::ImageConstant<float, 0x1B83D0> kUpdateLowerHealth;
constexpr guest::ImageConstant<float, 0x1B4FB0> kUpdateRumbleStrength;
constexpr guest::ImageConstant<float, 0x1B4A24> kUpdateFloorReach;
constexpr guest::ImageConstant<float, 0x1BD198> kUpdateLimitFloor;
constexpr guest::ImageConstant<uint32_t, 0x1B8A88> kUpdateFallDamage;

constexpr uint32_t kUpdateInputBlocked = 0x2C44F4;
constexpr uint32_t kUpdateFrameCountdown = 0x2AE0D8;
constexpr uint32_t kUpdateSessionPlayers = 0x2C2F90;
constexpr uint32_t kIdleControllerRecord = 0x44A7C0;
constexpr uint32_t kUpdateSelectPack = 0x2AE0F0;
constexpr uint32_t kUpdateSelectSound = 0x1BD1B0;
constexpr uint32_t kUpdateSwapPack = 0x1B47DC;
constexpr uint32_t kUpdateSwapSound = 0x1BD19C;
constexpr uint32_t kUpdateHoldButtons = 0x2C43D8;
constexpr uint32_t kUpdateModeByte = 0x2AFCDF;
constexpr uint32_t kUpdateFloorCheckByte = 0x2C3011;
constexpr uint32_t kUpdateLevelWord = 0x2AFD54;
constexpr uint32_t kUpdateLowerLimit = 0x1DE554;
constexpr uint32_t kUpdateBlockedComponentType = 0x1DE118;

constexpr uint32_t kUpdateHeld = 12;
constexpr uint32_t kUpdatePressed = 16;
// Tested against the pressed word at + 16 of a controller record and, with two players, against
// the held word at + 12 too.
constexpr uint32_t kUpdateSwapButton = 0x100;
constexpr uint8_t kUpdateNoHoldBit = 0x10;
constexpr uint32_t kUpdateCountdownsPausedBit = 0x8;
constexpr uint32_t kUpdateFellBit = 0x200000;
constexpr uint32_t kUpdateShieldBit = 0x10000000;
constexpr int32_t kUpdateNoFloorCheckHero = 2;
constexpr uint32_t kUpdateFloorKind = 8;
constexpr uint32_t kUpdateJumpFromFloor = 1444;  // byte +40 of the state-6 object
constexpr int32_t kUpdateSwapVoiceLine = 19;
constexpr uint32_t kUpdateHealthCopy = 480;
constexpr uint32_t kUpdateHoldRequest = 884;
constexpr uint32_t kUpdateAnimationPlayer = 164;
// Game ticks 0 to 9 count as warm-up; on these the model transform runs three extra times.
constexpr int32_t kUpdateWarmUpTicks = 10;
constexpr int kUpdateWarmUpTransforms = 3;
// Periods are in game ticks; the lower health band has the shorter one, so it rumbles more often.
constexpr uint32_t kUpdatePeriodLow = 45;
constexpr uint32_t kUpdatePeriodLower = 60;

// Passed by guest address to the component list and to memberE, so the field offsets are a
// contract with the code that reads them.
struct UpdateContext {
  uint32_t hero;   // +0
  uint32_t word4;  // +4
  float f8, f12, f16;
  int16_t word20;
  uint16_t pad22;
  float f24;
};
// 4 + 4 + 12 + 2 + 2 + 4 = 28: pad22 fills the gap that keeps f24 at offset 24.
static_assert(sizeof(UpdateContext) == 28);

// The object's first word is its table; entry 41, for instance, is loaded from table + 164.
uint32_t UpdateVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }

uint32_t UpdateSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, UpdateVirtual(object, slot), object);
}

void UpdateSlotWith(X86Context& c, uint32_t object, uint32_t slot, uint32_t value) {
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, UpdateVirtual(object, slot), object, value);
}

// The slot returns an address; the vector is copied out, so a caller's value doesn't change if the
// hero moves later in the step.
math::Vec3f UpdatePosition(X86Context& c, uint32_t self) {
  return memory::Ref<math::Vec3f>(UpdateSlot(c, self, kUpdatePositionSlot));
}

// Asks the hero for its component list first, then asks that list for the type; a nonzero result
// means the component is there.
bool HasComponent(X86Context& c, uint32_t self, uint32_t type) {
  const uint32_t list = UpdateSlot(c, self, kUpdateComponentListSlot);
  return guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, UpdateVirtual(list, kUpdateFindComponentSlot), list,
                                                               type) != 0;
}

// One signed byte per player, so a stored 0xFF would read as -1, not 255.
int8_t UpdatePort(int32_t i) { return int8_t(memory::Load8(kPlayerPorts + uint32_t(i))); }

bool OnePlayer() { return memory::Load32(kUpdateSessionPlayers) == 1; }

// Strictly above the limit: health equal to it counts as fallen, and so does an empty slot.
bool PartnerAlive(int32_t other) {
  const PlayerSlot& s = PlayerSlotOf(other);
  return s.hero != 0 && s.health > kUpdateAliveHealth();
}

// Only the low 32 bits change; the high half is read and written back as it was. A bit given in
// both set and clear ends up cleared.
void SetMaskBits(X86Context& c, uint32_t self, uint32_t set, uint32_t clear) {
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, (uint32_t(mask) | set) & ~clear, uint32_t(mask >> 32));
}

// In a one-player game the partner's buttons choose how the computer's hero follows.
void ChooseFollowMode(X86Context& c, int32_t other, uint32_t record) {
  const int32_t mode = hud::kCallPlayerSlotObjectSlot4(c, other);
  const uint32_t pressed = memory::Load32(record + kUpdatePressed);
  int32_t wanted;
  // The tests are in order of priority: 0x40 wins over 0x200, and 0x200 over 0x80. With 0x140
  // pressed, bit 0x40 is set and the mode becomes 2.
  if (pressed & 0x40) {
    wanted = 2;
  } else if (pressed & 0x200) {
    wanted = 0;
  } else if (pressed & 0x80) {
    wanted = 1;
  } else {
    return;
  }
  // Pressing the button of the mode already in force sets nothing and plays no sound.
  if (wanted == mode) return;
  kUpdateSetFollowMode(c, other, wanted);
  // The mode is already set at this point, so a missing entry costs only the sound; the sound to
  // play is the word at entry + 4.
  const uint32_t entry = core::FindExpectedDirectoryEntry(c, "hero", "sample", memory::Load32(kUpdateSelectPack), kUpdateSelectSound, 1);
  if (entry != 0) script::kPlaySound(c, memory::Load32(entry + 4), 0, 1.0f);
}

// Health is read from the slot that the player's port points at, while the rumble goes to the
// player passed in. With port 0 set to 1, slot 1's health shakes pad 0.
void LowHealthRumble(X86Context& c, int32_t player) {
  const int32_t p = UpdatePort(player);
  if (platform::kIsPlayerSlotAiDriven(c, p)) return;
  const PlayerSlot& s = PlayerSlotOf(p);
  if (s.hero == 0 || (Hero(s.hero).base.stateMaskLow & kDefeatedMaskBit) != 0) return;
  // Written as a negated comparison, so health that is not a number also leaves here.
  if (!(s.health > kUpdateAliveHealth())) return;
  // With limits of 0.25 and 0.5, 10 of 50 gives 0.2 and the 45-tick period, and 20 of 50 gives 0.4
  // and the 60-tick one. Exactly 0.25 falls into the second band, because both tests are strict.
  const double ratio = fpu::Round(double(s.health) / s.maxHealth);
  uint32_t period;
  if (ratio < kUpdateLowHealth()) {
    period = kUpdatePeriodLow;
  } else if (ratio < kUpdateLowerHealth()) {
    period = kUpdatePeriodLower;
  } else {
    return;
  }
  // Fires on ticks the period divides: tick 90 rumbles with period 45 but not with 60.
  if (uint32_t(state::GameTick.Get()) % period == 0) platform::kRequestRumble(c, player, kUpdateRumbleStrength());
}

// Each early return hands out the idle record and also skips the follow mode and the rumble, which
// run only when the player's real record is in use.
uint32_t ChooseRecord(X86Context& c, int32_t player) {
  if (memory::Load32(kUpdateInputBlocked) != 0) return kIdleControllerRecord;
  if (core::kIsViewStateActive(c)) return kIdleControllerRecord;
  if (memory::Load32(kUpdateFrameCountdown) != 0) return kIdleControllerRecord;
  const uint32_t record = components::kGetPlayerPad(c, player);
  // 1 - player is the partner, which holds only for player numbers 0 and 1.
  if (OnePlayer() && !platform::kIsPlayerSlotAiDriven(c, player)) ChooseFollowMode(c, 1 - player, record);
  LowHealthRumble(c, player);
  return record;
}

// Runs only for a hero with bit 0 of heroFlags set, not hovering and not already in the jump
// state; hero index 2 is exempt. The jump test keeps a hero in the air from asking for the jump
// again.
void FloorCheck(X86Context& c, uint32_t self) {
  const HeroCharacter& h = Hero(self);
  if (PlayerSlotOf(h.player).heroIndex == kUpdateNoFloorCheckHero || (h.heroFlags & 1) == 0 || h.hoverMode != 0 ||
      h.currentState == kStateJump || memory::Load8(kUpdateFloorCheckByte) == 0) {
    return;
  }
  // Half the radius is the search width, so a radius of 3 with a factor of 0.5 queries 1.5 around
  // the hero's position.
  const double radius = guest::CallAt<Thiscall, double(uint32_t)>(c, UpdateVirtual(self, kUpdateRadiusSlot), self);
  const float reach = float(fpu::Round(radius * kUpdateHalf()));
  const math::Vec3f at = UpdatePosition(c, self);
  const double gap =
      core::kQueryFloorPatches(c, memory::Load32(kUpdateLevelWord), at.x, at.y, at.z, reach, kUpdateFloorKind);
  // A gap equal to the limit still counts as standing on the floor.
  if (gap > kUpdateFloorReach()) {
    components::kRequestState(c, self, kStateJump);
    memory::Store8(self + kUpdateJumpFromFloor, 1);
  }
}

// Returns the record to use for the rest of the step. A one-player swap changes which pad belongs
// to the player, so the record is fetched again; on the other paths the one passed in comes back.
uint32_t SwapPorts(X86Context& c, uint32_t self, int32_t player, uint32_t record) {
  const int32_t other = 1 - player;
  if (!PartnerAlive(other)) return record;
  if (OnePlayer()) {
    const int32_t carry = Hero(self).carryMode;
    // Carry modes 2, 3 and 5 refuse the switch; the button is looked at last.
    if (!platform::kIsPlayerSlotAiDriven(c, player) && carry != 2 && carry != 3 && carry != 5 &&
        (memory::Load32(record + kUpdatePressed) & kUpdateSwapButton) != 0) {
      kSwapPlayerPortsToPlayer(c, player);
      record = components::kGetPlayerPad(c, player);
      // The port is read after the swap and names the slot now played; that hero speaks unless the
      // computer drives it.
      const int32_t p = UpdatePort(player);
      if (!platform::kIsPlayerSlotAiDriven(c, p)) script::kPlayHeroVoiceLine(c, p, kUpdateSwapVoiceLine);
    }
  } else if (((memory::Load32(record + kUpdatePressed) | memory::Load32(record + kUpdateHeld)) & kUpdateSwapButton) !=
             0) {
    // With two players, this player's button may be pressed or merely held, but the partner's must
    // show in the pressed word.
    const uint32_t partner = components::kGetPlayerPad(c, other);
    if ((memory::Load32(partner + kUpdatePressed) & kUpdateSwapButton) != 0) {
      // Both heroes' updates can get here in one tick. The cues and sound are skipped if a swap is
      // already noted for this tick, and the comparison has to come before the swap call.
      if (LastPortSwapTick.Get() != uint32_t(state::GameTick.Get())) {
        kAttachHeroHighlightCue(c, PlayerSlotOf(0).hero);
        kAttachHeroHighlightCue(c, PlayerSlotOf(1).hero);
        script::kPlaySound(c, core::FindExpectedSample(c, "hero", kUpdateSwapPack, kUpdateSwapSound), 0, 1.0f);
      }
      kUpdateSwapPortsOncePerTick(c);
    }
  }
  return record;
}

}  // namespace

// The record chosen in the middle of the step feeds the hold test, the state's update, the port
// swap and the prompt, and SwapPorts may replace it on the way. Steps that test currentState or
// the state mask read them anew, since earlier calls may have changed them.
void HeroCharacter::Update(X86Context& c, uint32_t self) {
  const int32_t player = Hero(self).player;
  // The frame holds the context on the guest stack and gives the space back when Update returns.
  guest::StackFrame frame(c);
  auto context = frame.New<UpdateContext>();
  context->hero = self;
  context->word4 = kUpdateOneWord();
  UpdateSlotWith(c, UpdateSlot(c, self, kUpdateComponentListSlot), kUpdateComponentsStepSlot, context.address);
  // memberE is embedded in the hero, so its address is computed instead of loaded; it gets the
  // same context as the components.
  UpdateSlotWith(c, self + offsetof(HeroCharacter, memberE), kUpdateMemberEStepSlot, context.address);

  {
    const math::Vec3f at = UpdatePosition(c, self);
    // The point lies half the object's height above the position: height 4 at z = 3 gives z = 5.
    const double lift = fpu::Round(double(Hero(self).base.objectHeight) * kUpdateHalf());
    guest::CallAt<Thiscall, void(uint32_t, float, float, float)>(c, UpdateVirtual(self, kUpdateEyePointSlot), self,
                                                                 at.x, at.y, float(fpu::Round(at.z + lift)));
  }

  // Done ahead of the other readers of currentState, so a change asked for earlier already has its
  // new state updated in this step.
  ApplyPendingState(c, self);

  PlayerSlot& slot = PlayerSlotOf(player);
  if ((Hero(self).base.stateMaskLow & kUpdateCountdownsPausedBit) == 0) {
    // Counts down first and clamps afterwards, so 0 becomes -1 and then 0 again.
    slot.countdown88 = int8_t(slot.countdown88 - 1);
    if (slot.countdown88 < 0) slot.countdown88 = 0;
  }

  kUpdateDecayMeter(c, self);
  kUpdateTickTimers(c, self);
  kUpdateApplyRequestedSubState(c, self);

  // The base's colour work gets its render part itself; the part steps first.
  UpdateSlot(c, UpdateSlot(c, self, kUpdateRenderPartSlot), kUpdateRenderPartStepSlot);
  world::kHeroCharacterBaseUpdateStep(c, self);

  if (platform::kIsPlayerSlotAiDriven(c, player)) kUpdateSlotObjectStep(c, player);
  // Copied before the state update and the pending hit, so health lost in those reaches the copy
  // on the next step.
  memory::StoreF32(self + kUpdateHealthCopy, slot.health);

  uint32_t record = ChooseRecord(c, player);

  // Reset on each step and set again below, so the request lasts only as long as the button is
  // held.
  memory::Store32(self + kUpdateHoldRequest, 0);
  Hero(self).velocity[0] = 0.0f;
  Hero(self).velocity[1] = 0.0f;
  // Each player has a word of hold buttons, 4 bytes apart. The action check comes last and is
  // called only when a button matches and the mode bit is clear.
  if ((memory::Load32(record + kUpdateHeld) & memory::Load32(kUpdateHoldButtons + 4 * uint32_t(player))) != 0 &&
      (memory::Load8(kUpdateModeByte) & kUpdateNoHoldBit) == 0 &&
      kIsPlayerActionAllowed(c, player, Hero(self).currentState)) {
    memory::Store32(self + kUpdateHoldRequest, 1);
  }

  // A component of this type holds back only the state's own update; the steps after it still run.
  if (!HasComponent(c, self, kUpdateBlockedComponentType)) {
    const uint32_t state = Hero(self).stateTable[Hero(self).currentState];
    UpdateSlotWith(c, state, kStateUpdateSlot, record);
  }

  FloorCheck(c, self);

  if ((Hero(self).base.stateMaskLow & kDefeatedMaskBit) == 0) {
    record = SwapPorts(c, self, player, record);
    const float limit = memory::LoadF32(kUpdateLowerLimit);
    // The limit counts only if it lies above kUpdateLimitFloor. With -500 there, a limit of -1000
    // is ignored, while a limit of 5 catches a hero at z = 3.
    if (limit > kUpdateLimitFloor() && limit > Hero(self).base.position.z) {
      SetMaskBits(c, self, kUpdateFellBit, 0);
      // The hit kind and the damage are written before the pending hit is applied, so a fall is in
      // place for that call in the same step.
      Hero(self).hitKindWord = 0;
      memory::Store32(self + offsetof(HeroCharacter, accumulatedDamage), kUpdateFallDamage());
    }
    kUpdateApplyPendingHit(c, self);
    kHeroCharacterUpdateInteractPrompt(c, self, record, 0);
  }

  // At tick 5 the transform runs 1 + 3 = 4 times; from tick 10 on it runs once.
  const int transforms = state::GameTick.Get() < kUpdateWarmUpTicks ? 1 + kUpdateWarmUpTransforms : 1;
  for (int k = 0; k < transforms; ++k) {
    // The angle is passed as a signed 16-bit value: 0xE000 becomes -0x2000.
    mainloop::kUpdateHeroModelTransform(c, Hero(self).model, Hero(self).modelResource, self + kUpdateAnimationPlayer, self,
                          UpdateSlot(c, self, kUpdatePositionSlot), int16_t(Hero(self).base.rectAngle), 1.0f, 1);
  }

  kUpdateTrail(c, self);

  // The pause bit is read again, because the state may have changed it since the first countdown.
  if ((Hero(self).base.stateMaskLow & kUpdateCountdownsPausedBit) == 0) {
    if (slot.countdown7A != 0) slot.countdown7A = int16_t(slot.countdown7A - 1);
    if (slot.countdown79 != 0) {
      slot.countdown79 = uint8_t(slot.countdown79 - 1);
      // The bit is cleared on the tick the count goes from 1 to 0; a count that was already 0
      // leaves the mask alone.
      if (slot.countdown79 == 0) SetMaskBits(c, self, 0, kUpdateShieldBit);
    }
  }
}
GUEST_ROUTINE(kHeroUpdateAt, HeroCharacter::Update, guest::Thiscall);

}  // namespace hero
