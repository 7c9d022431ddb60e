// The hit the hero took since the last step, once a step: a push by the hit's flags, a reaction
// state by its level, the health loss with its effects and, at no health left, the defeat.

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/player_slots.h"
#include "title/math/vector.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/effects/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// Takes the address of a state object rather than of the hero, so the call below passes self plus
// that state's offset.
constexpr Entry<0x8BC75, Thiscall, void(uint32_t state, uint32_t velocity)> kPendingSetLaunchVelocity;
constexpr Entry<kApplyHealthLossAt, Thiscall, void(uint32_t hero, float loss)> kPendingApplyHealthLoss;

constexpr guest::ImageConstant<float, 0x1B58D8> kPendingPushMedium;
constexpr guest::ImageConstant<float, 0x1B5904> kPendingPushLaunch;
constexpr guest::ImageConstant<float, 0x1B4950> kPendingLaunchLift;
constexpr guest::ImageConstant<float, 0x1B4794> kPendingPushHeavy;
constexpr guest::ImageConstant<float, 0x1B4990> kPendingHeavyLift;
constexpr guest::ImageConstant<float, 0x1B9568> kPendingPushKnockback;
constexpr guest::ImageConstant<float, 0x1B49C0> kPendingPushDamping;
constexpr guest::ImageConstant<float, 0x1B3D48> kPendingZero;
constexpr guest::ImageConstant<float, 0x1B7F50> kPendingEffectHeight;
constexpr guest::ImageConstant<float, 0x1B4A0C> kPendingPartnerRatio;

constexpr uint32_t kPendingOptionRecord = 0x2ADF14;
constexpr uint32_t kPendingCreatedCharacter = 0x453A68;
constexpr uint32_t kPendingEasyByte = 0x2C3018;
constexpr uint32_t kPendingOutdoorByte = 0x2C3011;
constexpr uint32_t kPendingLevelWord = 0x2AFD54;
constexpr uint32_t kPendingEffectsWord = 0x2AFD4C;
constexpr uint32_t kPendingHudList = 0x2C4B78;
constexpr uint32_t kPendingPlayerCount = 0x2C2F90;
constexpr uint32_t kPendingDefeatByte = 0x316AC7;
constexpr uint32_t kPendingHitDirection = 514;
constexpr uint32_t kPendingDefeatTick = 504;
constexpr uint32_t kPendingHudKey = 912;
constexpr uint32_t kPendingCleared908 = 908;
constexpr uint32_t kPendingPartnerCountdown = 968;
constexpr uint32_t kPendingKnockbackState = 1336;
constexpr uint32_t kPendingPowerUseState = 1732;
constexpr uint32_t kPendingActivePower = 28;
constexpr uint32_t kPendingPose = 164;
// Tested against the upper half of the hit word. It holds the five push bits tested below (0x7C00)
// and five low bits (0x1F) that only mark the hit as having a direction.
constexpr uint32_t kPendingDirectedKinds = 0x7C1F;
// Also a bit of the upper half, but outside the directed mask: 0x00200000 alone gives neither push
// nor reaction.
constexpr uint32_t kPendingNoSmallReaction = 0x20;
// Defeat sets both bits, while the damage part of the step tests 0x800000 alone.
constexpr uint32_t kPendingDefeatedBits = 0x800200;
constexpr uint32_t kPendingDefeatedBit = 0x800000;
constexpr uint32_t kPendingPositionSlot = 1;
constexpr uint32_t kPendingRadiusSlot = 5;
constexpr uint32_t kPendingMotionSlot = 34;
constexpr uint32_t kPendingRenderPartSlot = 38;
constexpr uint32_t kPendingEndPowerSlot = 1;
constexpr uint32_t kPendingMotionSetSlot = 4;
constexpr uint32_t kPendingMotionGetSlot = 5;
constexpr uint32_t kPendingFloorKind = 8;
constexpr int32_t kPendingHoldState = 15;

// The first word of a guest object is the address of its method table, whose entries are four
// bytes wide, so slot 5 is read at +20.
uint32_t PendingVirtual(uint32_t object, uint32_t slot) { return memory::Load32(memory::Load32(object) + 4 * slot); }
uint32_t PendingCall(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, PendingVirtual(object, slot), object);
}
Vec3f PendingPosition(X86Context& c, uint32_t self) { return memory::Ref<Vec3f>(PendingCall(c, self, kPendingPositionSlot)); }

// Whether a hover-kind hero over an outdoor floor only staggers instead of falling.
bool PendingOnlyStaggers(X86Context& c, uint32_t self) {
  // The floor query runs before the hover and outdoor tests, so it is made for every hero that
  // reaches this point.
  const Vec3f p = PendingPosition(c, self);
  const float radius = float(guest::CallAt<Thiscall, double(uint32_t)>(c, PendingVirtual(self, kPendingRadiusSlot), self));
  const double q = core::kQueryFloorPatches(c, memory::Load32(kPendingLevelWord), p.x, p.y, p.z, radius, kPendingFloorKind);
  return Hero(self).hoverMode != 0 && memory::Load8(kPendingOutdoorByte) != 0 && q != double(kPendingZero());
}

// Adds to the velocity the motion object already has instead of replacing it. The sums are made in
// double, rounded by the guest's floating-point rules and then narrowed to float.
void PendingAddPush(X86Context& c, uint32_t self, Vec3f push) {
  const uint32_t motion = PendingCall(c, self, kPendingMotionSlot);
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(12);
  const uint32_t at = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, PendingVirtual(motion, kPendingMotionGetSlot),
                                                                           motion, v);
  // The getter returns an address, and the value is read from there rather than from v. It is
  // copied out first because v is then reused as the setter's argument.
  const Vec3f now = memory::Ref<Vec3f>(at);
  memory::Ref<Vec3f>(v) = Vec3f{float(fpu::Round(c, double(now.x) + push.x)), float(fpu::Round(c, double(now.y) + push.y)),
                                float(fpu::Round(c, double(now.z) + push.z))};
  guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, PendingVirtual(motion, kPendingMotionSetSlot), motion, self,
                                                              v);
}

// Runs after the loss has brought the slot to zero health or below. The slot, mask and HUD entry
// are settled and a running power is ended before the defeated state is requested; only then are
// the players recounted.
void PendingDefeat(X86Context& c, uint32_t self) {
  HeroCharacter& h = Hero(self);
  const int32_t slot = h.player;
  // The loss can take health below zero, so it is set to exactly zero here.
  PlayerSlotOf(slot).health = 0.0f;
  PlayerSlotOf(slot).lastLoss = 0.0f;
  // From now on the 0x800000 bit keeps HeroCharacterApplyPendingHit from taking further health or
  // defeating the hero again.
  Hero(self).base.stateMaskLow |= kPendingDefeatedBits;
  components::kRemoveByKey(c, memory::Load32(kPendingHudList), memory::Load32(self + kPendingHudKey));
  // The key is overwritten only after it has served to remove the entry.
  memory::Store32(self + kPendingHudKey, 0xFFFFFFFFu);
  memory::StoreF32(self + kPendingCleared908, 0.0f);
  if (const uint32_t power = memory::Load32(self + kPendingPowerUseState + kPendingActivePower)) {
    guest::CallAt<Thiscall, void(uint32_t)>(c, PendingVirtual(power, kPendingEndPowerSlot), power);
  }
  components::kRequestState(c, self, kStateDefeated);
  memory::Store32(self + kPendingDefeatTick, uint32_t(state::GameTick.Get()));
  if (int32_t(memory::Load32(kPendingPlayerCount)) == 1) {
    // Two slots pair up: slot 0 gives 1 and slot 1 gives 0.
    const int32_t other = (slot + 1) % 2;
    if (!platform::kIsPlayerSlotAiDriven(c, slot) && PlayerSlotOf(other).health > kPendingZero()) kSwapPlayerPortsToPlayer(c, slot);
    // The slot is queried afresh, since the swap just above may have changed the answer.
    if (platform::kIsPlayerSlotAiDriven(c, slot)) session::kReleasePlayerSlotObject(c, slot);
  }
  mainloop::kUpdatePlayerCounts(c);
  session::kClearModeStateIfFlagged(c);
  memory::Store8(kPendingDefeatByte, 1);
  if (memory::Load8(kPendingEasyByte) == 0) {
    const PlayerSlot& o = PlayerSlotOf((slot + 1) % 2);
    // The hero test comes first, so no ratio is formed for a slot without a hero. With a limit of
    // 0.3, a partner at 40 of 100 health (0.4) gets the countdown of 30.
    if (o.hero != 0 && fpu::Round(c, double(o.health) / o.maxHealth) > double(kPendingPartnerRatio())) {
      memory::Store16(o.hero + kPendingPartnerCountdown, 30);
    }
  }
}

}  // namespace

// Two parts run one after the other. The upper half of the hit word decides push and reaction,
// then the accumulated damage decides health loss, effects and defeat. A hit can have either part
// without the other. The hit word is cleared on every path, so no hit is handled twice.
void HeroCharacterApplyPendingHit(X86Context& c, uint32_t self) {
  HeroCharacter& h = Hero(self);
  const int32_t state = h.currentState;
  // In these states the whole hit is dropped, damage included.
  if (state == 3 || state == 4 || state == 5) {
    h.accumulatedDamage = 0.0f;
    h.hitKindWord = 0;
    return;
  }
  const int32_t from = int16_t(memory::Load16(self + kPendingHitDirection));
  // Angle of the hit relative to the hero's own angle, wrapped to 16 bits so that 0x10000 is a
  // full turn. With a hit at 0x9000 and a hero at 0x1000 the result is 0x8000, half a turn.
  const uint16_t v = uint16_t(from - int16_t(memory::Load16(self + 4)));
  int32_t level = 0;
  // When set, the push is not damped and a hit from behind is not lowered. The heavy and
  // knock-back branches set it too.
  bool keep = memory::Load32(kPendingCreatedCharacter) != 0;
  Vec3f push{0.0f, 0.0f, 0.0f};
  const uint32_t flags = h.hitKindWord;
  const bool directed = ((flags >> 16) & kPendingDirectedKinds) != 0;
  if (directed) {
    const Vec3f d{float(math::kCosAngle16(c, from)), float(math::kSinAngle16(c, from)), 0.0f};
    const auto scaled = [&](float k) {
      return Vec3f{float(fpu::Round(c, double(d.x) * k)), float(fpu::Round(c, double(d.y) * k)), 0.0f};
    };
    // The first matching bit decides, so the order matters: 0x0C000000 has two push bits and takes
    // this unit push, not the medium one.
    if (flags & 0x04000000) {
      push = d, level = 1;
    } else if (flags & 0x08000000) {
      push = scaled(kPendingPushMedium()), level = 1;
    } else if (flags & 0x40000000) {
      push = scaled(kPendingPushLaunch());
      // The lift is a share of the push factor, not a speed of its own: factor 3 and lift 0.5 give
      // an upward 1.5.
      push.z = float(fpu::Round(c, double(kPendingLaunchLift()) * kPendingPushLaunch()));
      level = 2;
    } else if (flags & 0x20000000) {
      push = scaled(kPendingPushHeavy());
      push.z = float(fpu::Round(c, double(kPendingHeavyLift()) * kPendingPushHeavy()));
      // Level 3 has no case in the switch, so this push comes without a reaction request unless
      // the easy byte lowers it to 2.
      keep = true, level = 3;
    } else if ((flags & 0x10000000) && mainloop::kHasFlag2(c, kPendingOptionRecord) != 0) {
      // With the option flag set, a knock-back bit gives just the medium push and the small
      // reaction.
      push = scaled(kPendingPushMedium()), level = 1;
    } else if (flags & 0x10000000) {
      push = scaled(kPendingPushKnockback());
      keep = true, level = 4;
    } else {
      // Only low bits of the directed mask are set: a unit push and level 0.
      push = d;
    }
  }
  if (!keep) {
    const auto damp = [&] {
      const double k = kPendingPushDamping();
      push = Vec3f{float(fpu::Round(c, push.x * k)), float(fpu::Round(c, push.y * k)), float(fpu::Round(c, push.z * k))};
    };
    // The two dampings multiply. With a factor of 0.5, a hero in state 15 with the easy byte set
    // keeps a quarter of the push.
    if (state == kPendingHoldState) damp();
    if (memory::Load8(kPendingEasyByte) != 0) damp();
  }
  if (directed) PendingAddPush(c, self, push);

  // Unlike the damping, this applies even when keep is set.
  if (memory::Load8(kPendingEasyByte) != 0 && level > 0) --level;
  // Half a turn is 0x8000, so the range covers the quarter turn behind the hero, both ends
  // included. The lowering adds to the one above, and the test on level keeps it from going below
  // 0.
  if (level > 0 && !keep && state == kPendingHoldState && v >= 0x6000 && v <= 0xA000) --level;

  switch (level) {
    case 2:
      if (state != 3 && state != 5) components::kRequestState(c, self, PendingOnlyStaggers(c, self) ? 2 : 3);
      break;
    case 1:
      // The bit suppresses only this request; the push has already been added.
      if (((flags >> 16) & kPendingNoSmallReaction) == 0) components::kRequestState(c, self, 2);
      break;
    case 4:
      if (state != 4 && state != 5) {
        if (PendingOnlyStaggers(c, self)) {
          components::kRequestState(c, self, 2);
        } else {
          guest::StackFrame frame(c);
          const uint32_t launch = frame.Alloc(8);
          memory::StoreF32(launch, push.x);
          memory::StoreF32(launch + 4, push.y);
          // The knock-back state gets its horizontal velocity before it is requested.
          kPendingSetLaunchVelocity(c, self + kPendingKnockbackState, launch);
          components::kRequestState(c, self, 4);
        }
      }
      break;
    default:
      break;
  }

  // With the defeated bit set the damage is neither applied nor cleared, though the hit word is
  // still cleared below.
  if (Hero(self).accumulatedDamage > kPendingZero() && (Hero(self).base.stateMaskLow & kPendingDefeatedBit) == 0) {
    kPendingApplyHealthLoss(c, self, Hero(self).accumulatedDamage);
    const Vec3f p = PendingPosition(c, self);
    const float z = float(fpu::Round(c, double(p.z) + kPendingEffectHeight()));
    const uint32_t hit = Hero(self).hitKindWord;
    if (int32_t(memory::Load32(kPendingEffectsWord)) > 0 && (hit & 0x7) != 0) {
      components::kSpawnCompositeEffect(c, 1, p.x, p.y, z, 0.0f, 0.0f, 0.0f);
    }
    const int32_t slot = Hero(self).player;
    // The break-up needs the health after the loss, and it runs before the defeat handling changes
    // the hero's state.
    if ((hit & 0x8) != 0 && PlayerSlotOf(slot).health <= 0.0f) {
      const uint32_t part = PendingCall(c, self, kPendingRenderPartSlot);
      const uint32_t model = PendingCall(c, part, 1);
      const Vec3f q = PendingPosition(c, self);
      effects::kSpawnModelBreakup(c, self, model, self + kPendingPose, q.x, q.y, q.z, int16_t(memory::Load16(self + 4)), 1.0f,
                             0.0f, 0);
    }
    Hero(self).accumulatedDamage = 0.0f;
    if (PlayerSlotOf(slot).health <= 0.0f) PendingDefeat(c, self);
  }
  Hero(self).hitKindWord = 0;
}
GUEST_ROUTINE(kApplyPendingHitAt, HeroCharacterApplyPendingHit, guest::Thiscall);

}  // namespace hero
