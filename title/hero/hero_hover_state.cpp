// The hover: the hover height, steering with a turn blend, the throw of what is held over the
// head or let go, and the buttons the hero shares with the ground.

#include "title/hero/hero_hover_state.h"

#include <algorithm>
#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_state_common.h"
#include "title/hero/player_slots.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x38BDE, Cdecl, int32_t(float y, float x)> kHoverAtan2Angle16;

constexpr guest::ImageConstant<float, 0x1BD26C> kHoverFallPull;
constexpr guest::ImageConstant<float, 0x1B4A0C> kHoverFallKeep;
constexpr guest::ImageConstant<float, 0x1B7F50> kHoverRaise;
constexpr guest::ImageConstant<float, 0x1B4948> kHoverRaiseFrames;
constexpr guest::ImageConstant<float, 0x1B83E0> kHoverSettle;
constexpr guest::ImageConstant<float, 0x1B4990> kHoverSmoothing;
constexpr guest::ImageConstant<float, 0x1BD270> kHoverHeightTilt;
constexpr guest::ImageConstant<float, 0x1B49DC> kHoverSpeedTilt;
constexpr guest::ImageConstant<float, 0x1B47F8> kHoverStickMove;
constexpr guest::ImageConstant<float, 0x1B9604> kHoverTurnScale;
constexpr guest::ImageConstant<float, 0x1B8C28> kHoverTurnBlend;
constexpr guest::ImageConstant<float, 0x1B4A38> kHoverTiltA;
constexpr guest::ImageConstant<float, 0x1B49C0> kHoverTiltB;
constexpr guest::ImageConstant<float, 0x1B58D0> kHoverThrowBlendIn;
constexpr guest::ImageConstant<float, 0x1B4A20> kHoverThrowBlendOut;
constexpr guest::ImageConstant<float, 0x1B3D70> kHoverTrackWeight;

constexpr uint32_t kHoverNoticeByte = 0x44A804;
constexpr uint32_t kHoverHeavyName = 0x1BD274;
constexpr uint32_t kHoverLevelWord = 0x2AFD54;
constexpr uint32_t kHoverModeByte = 0x2AFCDF;
constexpr uint32_t kHoverButtons = 0x2C43D8;  // b0; bk at +8k
// Offsets in the state record: heading and turn are 16-bit angles, moved is a float and start is a
// tick.
constexpr uint32_t kHoverHeading = 16, kHoverTurn = 18, kHoverMoved = 20, kHoverStart = 8;
constexpr uint32_t kHoverHolderSlot = 36;
constexpr uint32_t kHoverModelFloats = 928;
constexpr uint32_t kHoverDiveChain = 1532;
// The first track past tracks 0 to 3; it carries the turn animation.
constexpr int32_t kHoverTurnTrack = 4;

uint32_t HoverSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, StateVirtual(object, slot), object);
}
Vec3f HoverPosition(X86Context& c, uint32_t hero) { return memory::Ref<Vec3f>(HoverSlot(c, hero, 1)); }
uint32_t Button(int32_t k, int32_t player) {
  // Eight bytes per button and four per player, so button 2 of player 1 is at the base + 20.
  return memory::Load32(kHoverButtons + 8 * uint32_t(k) + 4 * uint32_t(player));
}

// The object held through the carry holder's handle, or 0.
uint32_t HandleTarget(uint32_t handle) {
  const uint32_t node = memory::Load32(handle);
  return node != 0 ? memory::Load32(node + 12) : 0;
}

// Sub-states 2 and 5 are the two throws. The requested mode is checked as well as the current one,
// because a throw may have been asked for without having begun. Called on entry and exit, so a
// throw is not left half done across a change of state.
void EndUnfinishedCarry(X86Context& c, uint32_t hero) {
  const int32_t mode = kGetSubState(c, hero);
  const int32_t requested = Hero(hero).requestedCarryMode;
  if (mode == 2 || mode == 5 || requested == 5 || requested == 2) {
    kHeroCharacterDropCarriedObject(c, hero);
    kHeroCharacterReleaseGrabbedCharacter(c, hero, 0);
    kRequestSubState(c, hero, 0);
  }
}

int32_t StickAngle(X86Context& c, uint32_t pad) {
  // The float at +24 goes in as y and the one at +28 as x, so angle 0 lies along the second axis
  // of the stick.
  return kHoverAtan2Angle16(c, memory::LoadF32(pad + 24), memory::LoadF32(pad + 28));
}

double StickLength(const X86Context& c, uint32_t pad) {
  const double x = memory::LoadF32(pad + 24), y = memory::LoadF32(pad + 28);
  // Each product, the sum and the root are rounded separately in the mode held by c. Folding them
  // into one expression could change the last bits of the result.
  return fpu::Round(c, std::sqrt(fpu::Round(c, fpu::Round(c, x * x) + fpu::Round(c, y * y))));
}

void SetModelTilt(uint32_t hero, float a, float b, float cc) {
  const uint32_t model = Hero(hero).model;
  if (model == 0) return;
  memory::StoreF32(model + kHoverModelFloats, a);
  memory::StoreF32(model + kHoverModelFloats + 4, b);
  memory::StoreF32(model + kHoverModelFloats + 8, cc);
}

int32_t ToIntOrZero(double v) {
  // Covers what an int32_t can hold after truncation towards zero. NaN fails both comparisons and
  // gives 0 too, where a plain cast would be undefined.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
  return int32_t(v);
}

}  // namespace

void HoverState::Enter(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  HeroCharacter& h = Hero(hero);
  const uint8_t notices = memory::Load8(kHoverNoticeByte);
  // Bit 0 marks this as done, so the effect entries with key 1 are removed on the first entry and
  // not again while the bit stays set.
  if ((notices & 1) == 0) {
    kSegmentEffectManagerRemoveEntriesWithKey(c, components::kGetSegmentEffectManager(c), 1);
    memory::Store8(kHoverNoticeByte, uint8_t(memory::Load8(kHoverNoticeByte) | 1));
  }
  // Heading starts at the present stick angle with no turn, so the first Update does not see a
  // swing from an old heading.
  memory::Store16(self + kHoverHeading, uint16_t(StickAngle(c, components::kGetPlayerPad(c, h.player))));
  memory::Store16(self + kHoverTurn, 0);
  Hero(hero).hoverMode = 1;
  kStartViewEnvelope(c, hero);
  kUpdateGroundHeight(c, hero);
  // With bit 0 of the flags set the hero keeps its height, so the vertical step is 0. Without it
  // the hero sinks under scaled gravity, loses its horizontal speed and keeps a fraction of its
  // vertical speed.
  if (Hero(hero).heroFlags & 1) {
    SetHeroVerticalStep(c, hero, 0.0f);
  } else {
    SetHeroVerticalStep(c, hero, float(fpu::Round(c, double(kStateGravity.Get()) * kHoverFallPull())));
    const uint32_t motion = HeroMotion(c, hero);
    guest::StackFrame frame(c);
    const uint32_t out = frame.Alloc(12);
    const float vz = memory::Ref<Vec3f>(guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
                                            c, StateVirtual(motion, 5), motion, out))
                         .z;
    SetHeroVelocity(c, hero, 0.0f, 0.0f, float(fpu::Round(c, double(vz) * kHoverFallKeep())));
  }
  memory::StoreF32(self + kHoverMoved, 0.0f);
  memory::Store32(self + kHoverStart, uint32_t(StateTick()));
  EndUnfinishedCarry(c, hero);
}
GUEST_ROUTINE(kHoverEnterAt, HoverState::Enter, guest::Thiscall);

void HoverState::Exit(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  const int32_t next = Hero(hero).pendingState;
  // These five states keep the hover going. 15 is the hold, which reads hoverMode to choose its
  // animation and to find its way back here. Any other state gets the normal vertical step, a
  // level model and hoverMode 0.
  if (next != 1 && next != 2 && next != 9 && next != 15 && next != 17) {
    SetHeroVerticalStep(c, hero, NormalVerticalStep(c));
    SetModelTilt(hero, 0.0f, 0.0f, 0.0f);
    Hero(hero).hoverMode = 0;
    kStateStopViewEnvelope(c, hero);
  }
  EndUnfinishedCarry(c, hero);
}
GUEST_ROUTINE(kHoverExitAt, HoverState::Exit, guest::Thiscall);

void HoverState::AttachHeroComponent(X86Context& c, uint32_t self) {
  const uint32_t hero = StateOwner(self);
  const int32_t index = PlayerSlotOf(Hero(hero).player).heroIndex;
  // Hero indices not named here get no component.
  if (index == 5 || index == 7 || index == 8) {
    components::kAttachHeroStateFlagComponentD(c, hero);
  } else if (index == 6) {
    components::kAttachHeroStateFlagComponentC(c, hero);
  }
}
GUEST_ROUTINE(kHoverAttachComponentAt, HoverState::AttachHeroComponent, guest::Thiscall);

// The throw while holding over the head: the animation's action moment throws, its end puts
// the hands down.
void HoverState::ThrowCarried(X86Context& c, uint32_t self, uint32_t pad) {
  const uint32_t hero = StateOwner(self);
  const uint16_t events = components::kUpdateAnimation(c, hero, 1.0f);
  kMoveStep(c, hero, 5, pad, 0);
  // The stick is sampled at the moment of the throw. Update skips steering while a throw runs, so
  // heading and turn are set afresh here; otherwise the first steering step afterwards would act
  // on the whole difference that built up.
  if (events & 0x10) {
    memory::StoreF32(self + kHoverMoved, 0.0f);
    memory::Store16(self + kHoverHeading, uint16_t(StickAngle(c, pad)));
    memory::Store16(self + kHoverTurn, 0);
    kHeroCharacterThrowCarriedObject(c, hero, float(StickLength(c, pad)), 0.0f);
  }
  // Tested separately from the throw moment, so if both events come in one tick the object is
  // thrown before the hands go down.
  if (events & 0x20) kRequestSubState(c, hero, 0);
}
GUEST_ROUTINE(kHoverThrowCarriedAt, HoverState::ThrowCarried, guest::Thiscall);

void HoverState::Update(X86Context& c, uint32_t self, uint32_t pad) {
  const uint32_t hero = StateOwner(self);
  const int32_t mode = kGetSubState(c, hero);
  // Sub-states 2 and 5 return before the height, steering and button code, so no other action can
  // start during a throw.
  if (mode == 2) {
    const uint32_t holder = HoverSlot(c, hero, kHoverHolderSlot);
    const uint32_t carried = HandleTarget(HoverSlot(c, holder, 2));
    // An object with this name, compared without regard to case, is raised while it is thrown. The
    // total raise is spread over n ticks, n being derived from the animation and truncated to a
    // whole number: with n at 20, each tick adds a twentieth to the holder's z offset.
    if (carried != 0 && crt::kStricmp(c, memory::Load32(carried + 44), kHoverHeavyName) == 0) {
      const uint32_t animation = HeroAnimationEntry(hero, 47);
      const double n =
          double(fpu::Truncate(fpu::Round(c, double(kHoverRaiseFrames()) * memory::LoadF32(animation + 20))));
      const double d = fpu::Round(c, double(kHoverRaise()) / n);
      guest::StackFrame frame(c);
      const uint32_t out = frame.Alloc(12);
      const Vec3f offset = memory::Ref<Vec3f>(
          guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, StateVirtual(holder, 13), holder, out));
      guest::CallAt<Thiscall, void(uint32_t, float, float, float)>(c, StateVirtual(holder, 12), holder, offset.x,
                                                                   offset.y, float(fpu::Round(c, offset.z + d)));
    }
    ThrowCarried(c, self, pad);
    return;
  }
  // The same timing as ThrowCarried, but for a grabbed character, which is thrown without a
  // strength taken from the stick.
  if (mode == 5) {
    const uint16_t events = components::kUpdateAnimation(c, hero, 1.0f);
    kMoveStep(c, hero, 5, pad, 0);
    if (events & 0x10) {
      memory::StoreF32(self + kHoverMoved, 0.0f);
      memory::Store16(self + kHoverHeading, uint16_t(StickAngle(c, pad)));
      memory::Store16(self + kHoverTurn, 0);
      kHeroCharacterThrowGrabbedCharacter(c, hero);
    }
    if (events & 0x20) kRequestSubState(c, hero, 0);
    return;
  }

  const Vec3f at = HoverPosition(c, hero);
  // Measured against the ground height stored earlier; it is refreshed below on even ticks only.
  const double height = fpu::Round(c, double(at.z) - Hero(hero).groundHeight);
  if (Hero(hero).heroFlags & 1) {
    if ((StateTick() & 1) == 0) kUpdateGroundHeight(c, hero);
    const Vec3f p = HoverPosition(c, hero);
    guest::StackFrame frame(c);
    const uint32_t settled = frame.Alloc(12);
    // Takes a fixed share of the height off on each tick, so the hero nears the ground height ever
    // more slowly. Were the share 0.1, a height of 5 would become 4.5 and then 4.05.
    memory::Ref<Vec3f>(settled) = {p.x, p.y, float(fpu::Round(c, p.z - fpu::Round(c, height * kHoverSettle())))};
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, StateVirtual(hero, 0), hero, settled);
  } else if (StateTick() & 1) {
    const double ground = core::kObjectGroundHeight(c, memory::Load32(kHoverLevelWord), hero);
    const double tall = guest::CallAt<Thiscall, double(uint32_t)>(c, StateVirtual(hero, 7), hero);
    // On odd ticks, a hero without the flag that comes closer to the ground than a fraction of its
    // own slot 7 size goes into the dive. The return keeps it from being steered or taking buttons
    // in the same tick. The same constant smooths the turn and gates the turn animation below, so
    // changing it affects all three.
    if (fpu::Round(c, double(at.z) - ground) < fpu::Round(c, double(kHoverSmoothing()) * tall)) {
      components::kRequestState(c, hero, kStateDive);
      return;
    }
  }

  const int32_t player = Hero(hero).player;
  const double s = components::kGetPlayerSpeedScale(c, player);
  const double length = StickLength(c, pad);
  // The scaled stick length is capped at the speed scale itself: a length of 1.2 with a scale of 2
  // gives 2, not 2.4.
  const double u = std::min(fpu::Round(c, length * s), s);
  double m = fpu::Round(c, height * kHoverHeightTilt());
  // Above the stick threshold the tilt follows speed; at or below it, the tilt follows height.
  if (u > kHoverStickMove()) m = fpu::Round(c, u * kHoverSpeedTilt());
  const int32_t a = StickAngle(c, pad);
  const int16_t previousTurn = int16_t(memory::Load16(self + kHoverTurn));
  // The cast to 16 bits makes the difference wrap the short way round. From heading 0xF000 to
  // stick angle 0x1000 it is +0x2000, not -0xE000.
  const int16_t t = int16_t(ToIntOrZero(
      fpu::Round(c, double(int16_t(a - int32_t(memory::Load16(self + kHoverHeading)))) * kHoverTurnScale())));
  const double k = kHoverSmoothing();
  // Moves the turn a fraction k of the way from its last value to the new one: from 100 towards
  // 300 with k at 0.5 gives 200. The result is stored as the next starting value and added to the
  // heading, which wraps at 16 bits.
  const int32_t r = ToIntOrZero(fpu::Round(c, fpu::Round(c, double(t - previousTurn) * k) + previousTurn));
  memory::Store16(self + kHoverTurn, uint16_t(r));
  memory::Store16(self + kHoverHeading, uint16_t(memory::Load16(self + kHoverHeading) + r));

  // Small turns of 10 units or less, or a weak stick, leave the turn track alone.
  if (k < Hero(hero).stickMagnitude && std::abs(r) > 10) {
    const uint32_t track = HeroTrack(hero, kHoverTurnTrack);
    const uint32_t instance = memory::Load32(track + 4);
    // The old instance's value at +20 is zeroed before the track lets go of it, since its address
    // is lost with the next line.
    if (instance != 0) memory::StoreF32(instance + 20, 0.0f);
    memory::Store32(track + 4, 0);
    // The weight grows with stick and turn and stops at 1. The two stored weights add up to 1, so
    // a weight of 0.25 leaves 0.75 in the field at +8.
    const double w = std::min(fpu::Round(c, fpu::Round(c, double(kHoverTurnBlend()) * length) * std::abs(r)), 1.0);
    memory::StoreF32(track + 8, float(fpu::Round(c, 1.0 - w)));
    memory::StoreF32(track + 16, float(w));
    memory::Store16(track + 28, 0x205);
    memory::StoreF32(track + 24, 0.0f);
    memory::Store8(hero + kHeroTrackCount, 5);
    // The sign of the turn picks the side and the sub-state picks the set. Zero cannot get here,
    // because the size of the turn is above 10.
    const int32_t entry = r < 0 ? (mode == 1 ? 84 : mode == 4 ? 89 : 71) : (mode == 1 ? 85 : mode == 4 ? 90 : 70);
    memory::Store32(track, HeroAnimationEntry(hero, entry));
  }

  SetModelTilt(hero, 0.0f, float(fpu::Round(c, m * kHoverTiltA())), float(fpu::Round(c, m * kHoverTiltB())));

  // Taken before the move, so that the stored distance is what the hero really covered and not
  // what the stick asked for.
  const Vec3f p0 = HoverPosition(c, hero);
  kMoveStep(c, hero, 0, pad, 0);
  {
    const Vec3f p1 = HoverPosition(c, hero);
    guest::StackFrame frame(c);
    const uint32_t d = frame.Alloc(12);
    memory::Ref<Vec3f>(d) = {float(fpu::Round(c, double(p1.x) - p0.x)), float(fpu::Round(c, double(p1.y) - p0.y)),
                             float(fpu::Round(c, double(p1.z) - p0.z))};
    memory::StoreF32(self + kHoverMoved, float(core::kVec3fLength(c, d)));
  }
  HandleButtons(c, self, pad, float(length), memory::LoadF32(self + kHoverMoved));
}
GUEST_ROUTINE(kHoverUpdateAt, HoverState::Update, guest::Thiscall);

void HoverState::HandleButtons(X86Context& c, uint32_t self, uint32_t pad, float, float) {
  const uint32_t hero = StateOwner(self);
  const int32_t player = Hero(hero).player;
  guest::StackFrame frame(c);
  // The local handle keeps its own link to the carried object while a branch below may drop it. It
  // has to be released at the end, so a return added in between would leave the link behind.
  const uint32_t handle = frame.Alloc(4);
  memory::Store32(handle, 0);
  const uint32_t holder = HoverSlot(c, hero, kHoverHolderSlot);
  core::kObjectHandleAssignFrom(c, handle, HoverSlot(c, holder, 2));
  const uint32_t carried = HandleTarget(handle);
  // Bit 34 of the mask is bit 2 of its upper half. With nothing carried this is true, so empty
  // hands block none of the actions that test it.
  const bool lacksBit34 = carried == 0 || (uint32_t(core::kGetStateMask(c, carried) >> 32) & 4) == 0;
  const uint32_t pressed = memory::Load32(pad + 16);
  const int32_t mode = kGetSubState(c, hero);
  const int32_t index = PlayerSlotOf(player).heroIndex;
  const uint32_t melee = StateObjectOf(hero, kStateMelee);
  // First match wins, so the order of the branches is the priority of the buttons. The power input
  // is handled first on each call, even when the carried object's bit 34 then keeps its result
  // from being used.
  if (kHeroCharacterHandlePowerInput(c, hero, pad) == 1 && lacksBit34) {
    kHeroCharacterDropCarriedObject(c, hero);
    kHeroCharacterReleaseGrabbedCharacter(c, hero, 0);
    components::kRequestState(c, hero, kStatePowerUse);
  } else if ((pressed & Button(2, player)) != 0 && kGetPlayerFloorFlag(c, player) != 0) {
    components::kRequestState(c, hero, kStateDive);
    // A dive begun by button starts a new chain count.
    memory::Store32(hero + kHoverDiveChain, 0);
  } else if ((pressed & Button(4, player)) != 0 && index != 2) {
    // With an object overhead the attack is 7, and a carried object with bit 34 blocks it. The
    // press is used up all the same, as no later branch is tried. Otherwise it is 6 in sub-state 4
    // and 1 in the rest; button 3 differs only in giving 2 there.
    if (mode == 1) {
      if (lacksBit34) kMeleeAttackStateBegin(c, melee, 7, 1);
    } else {
      kMeleeAttackStateBegin(c, melee, mode == 4 ? 6 : 1, 1);
    }
  } else if ((pressed & Button(3, player)) != 0 && index != 2) {
    if (mode == 1) {
      if (lacksBit34) kMeleeAttackStateBegin(c, melee, 7, 1);
    } else {
      kMeleeAttackStateBegin(c, melee, mode == 4 ? 6 : 2, 1);
    }
  } else if ((pressed & Button(1, player)) != 0 && (mode == 4 || (mode == 1 && lacksBit34))) {
    animation::kAnimationPlayerPlay(c, hero + kHeroAnimationPlayer, HeroAnimationEntry(hero, mode == 4 ? 94 : 86), kHoverThrowBlendIn(),
               kHoverThrowBlendOut(), 0x802);
    // Only the animation and the sub-state start here. The throw itself follows in a later Update,
    // when the animation reports its action event.
    kRequestSubState(c, hero, mode == 4 ? 5 : 2);
  } else if ((Hero(hero).heroFlags & 1) != 0 &&
             (memory::Load32(hero + 884) == 1 || ((memory::Load32(pad + 12) & Button(0, player)) != 0 &&
                                                  (memory::Load8(kHoverModeByte) & 0x10) == 0)) &&
             kIsPlayerActionAllowed(c, player, Hero(hero).currentState)) {
    // The way into the hold: the hands are emptied before state 15 is requested.
    kHeroCharacterDropCarriedObject(c, hero);
    kHeroCharacterReleaseGrabbedCharacter(c, hero, 0);
    memory::StoreF32(hero + 892, 0.0f);
    components::kRequestState(c, hero, 15);
    // At most the first four tracks survive. Tracks 1 and up are silenced and track 0 gets the
    // full weight below, so the hold's standing animation blends in from a single pose.
    const int32_t count = std::min<int32_t>(int8_t(memory::Load8(hero + kHeroTrackCount)), 4);
    memory::Store8(hero + kHeroTrackCount, uint8_t(count));
    for (int32_t k = 1; k < count; ++k) {
      memory::StoreF32(HeroTrack(hero, k) + 16, 0.0f);
      memory::StoreF32(HeroTrack(hero, k) + 8, 0.0f);
    }
    memory::StoreF32(HeroTrack(hero, 0) + 8, kHoverTrackWeight());
    memory::StoreF32(HeroTrack(hero, 0) + 16, kHoverTrackWeight());
  }
  // Reached from every branch, including the case in which no button matched.
  math::kReleaseLinks(c, handle);
}
GUEST_ROUTINE(kHoverHandleButtonsAt, HoverState::HandleButtons, guest::Thiscall);

}  // namespace hero
