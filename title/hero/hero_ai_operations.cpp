// The computer partner's smaller operations: the pad record it writes (stick turned into the
// view's frame, buttons), the follow distances, the AI states put into the hero's table and
// taken out again, the pending action, the stuck count, the target handles, the evade test,
// the order of the power candidates, and two small records.

#include "title/hero/hero_ai_controller.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/hero/entries.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x82C75, Thiscall, void(uint32_t hero, uint32_t ignored, float speed)> kOpsThrowCarriedObject;
// PadPressPower further down is bound to this same address, so the pending action reaches it
// through the guest address, not by a direct C++ call.
constexpr Entry<kPadPressPowerAt, Cdecl, void(uint32_t pad, int32_t player, int32_t entry)> kOpsPadPressPower;

// Laid over guest memory, so the offsets are fixed: the 12 leading bytes keep held at +12, and
// code here leaves them untouched. Button presses go into all three button words alike.
struct AiPadWords {
  uint8_t pad0[12];
  uint32_t held;     // +12
  uint32_t pressed;  // +16
  uint32_t word20;   // +20
  float stickX;      // +24
  float stickY;      // +28
};

// The two words lie 12 bytes apart, so they can't be read as one Vec2f; each is loaded by its own
// address.
constexpr uint32_t kOpsViewDirectionX = 0x4466C0, kOpsViewDirectionY = 0x4466CC;
constexpr guest::ImageConstant<float, 0x1B4A24> kStickDeadZone;
constexpr guest::ImageConstant<float, 0x1BD35C> kFollowNearA;
constexpr guest::ImageConstant<float, 0x1BD368> kFollowMiddleA;
constexpr guest::ImageConstant<float, 0x1BD360> kFollowNearB;
constexpr guest::ImageConstant<float, 0x1BD36C> kFollowMiddleB;
constexpr guest::ImageConstant<float, 0x1B4948> kFollowNearC;
constexpr guest::ImageConstant<float, 0x1BD364> kFollowMiddleC;
constexpr guest::ImageConstant<float, 0x1BD370> kFollowFarC;
constexpr uint32_t kOpsParamComponentType = 0x1DDBF8;
constexpr uint32_t kOpsComponentListSlot = 41, kOpsFindComponentSlot = 2, kOpsComponentDeleteSlot = 20;
// Slots are indexes into an object's virtual table, not byte offsets.
constexpr uint32_t kOpsSetPositionSlot = 0, kOpsPositionSlot = 1, kOpsTurnSlot = 47, kOpsMotionSlot = 34;
constexpr uint32_t kMotionCopyVelocitySlot = 5;
// The bit sits in the low half of the 64-bit state mask.
constexpr uint32_t kOpsHiddenBit = 0x200;
constexpr uint32_t kOpsHeroTargetList = 432;
constexpr guest::ImageConstant<float, 0x1B58D4> kOffScreenMargin;
constexpr int32_t kOpsSpotSpread = 200, kOpsSpotClearance = 24;
constexpr uint32_t kOpsRegroupComponentValue = 60;
constexpr int32_t kOpsTwoPlayers = 2;
// One 32-bit word per player, found at base + 4 * player; the hold buttons below are laid out the
// same way.
constexpr uint32_t kPowerModifierWords = 0x2C43B8;
constexpr uint32_t kHoldButtonWords = 0x2C43D8;
constexpr uint32_t kOpsJumpKindByte = 1444;
constexpr int32_t kOpsHoldState = 15;
// Shares its address with kEvadeAlignment, just as kEvadeThrowSpeed shares one with
// kFollowMiddleC. Changing the image value for one use changes the other.
constexpr guest::ImageConstant<float, 0x1B49BC> kEvadeThrowWord;
constexpr guest::ImageConstant<float, 0x1BD364> kEvadeThrowSpeed;
constexpr guest::ImageConstant<float, 0x1B4FD4> kStuckDistance;  // squared
// Offset from the controller, not from the blackboard, so it is added to self directly. The word
// there is an object handle, and 0 means there is no threat.
constexpr uint32_t kFirstThreat = kAiBlackboard + 60;
constexpr guest::ImageConstant<float, 0x1BD380> kEvadeChanceNear;
constexpr guest::ImageConstant<float, 0x1BD384> kEvadeChanceNormal;
constexpr guest::ImageConstant<float, 0x1BD3F8> kEvadeDistance;  // squared
constexpr guest::ImageConstant<float, 0x1B49BC> kEvadeAlignment;
constexpr int32_t kEvadeCountdown = 30;
constexpr uint32_t kAiGetFollowModeSlot = 4;
constexpr uint32_t kAiSituationBytes = 188, kAiSituationClearedWords = 13;
constexpr uint32_t kStateSetOwnerSlot = 3;

uint32_t OpsCall(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, slot), object);
}
// The slot answers an address; the vector is copied out, so a caller's value stays as it was when
// the object moves later.
Vec3f OpsPosition(X86Context& c, uint32_t object) { return memory::Ref<Vec3f>(OpsCall(c, object, kOpsPositionSlot)); }
void OpsTurnTowards(X86Context& c, uint32_t hero, const Vec3f& p) {
  guest::CallAt<Thiscall, void(uint32_t, int32_t, float, float, float)>(c, core::VirtualSlot(hero, kOpsTurnSlot), hero,
                                                                        0, p.x, p.y, p.z);
}
// The mask is read whole and split again, so the upper 32 bits go back unchanged and only the
// hidden bit is lost from the lower ones.
void OpsClearHidden(X86Context& c, uint32_t hero) {
  const uint64_t mask = core::kGetStateMask(c, hero);
  core::kSetStateMask(c, hero, uint32_t(mask) & ~kOpsHiddenBit, uint32_t(mask >> 32));
}
// Bits are added with OR, so buttons pressed earlier in the same pad record stay pressed.
void PressHold(uint32_t pad, int32_t player) {
  AiPadWords& p = memory::Ref<AiPadWords>(pad);
  const uint32_t b = memory::Load32(kHoldButtonWords + 4 * uint32_t(player));
  p.held |= b, p.pressed |= b, p.word20 |= b;
}

}  // namespace

// Turns a world direction into stick axes by projecting it on the view's right (g, -f) and its
// forward (f, g), with the forward part negated. With the view along (0, 1), input (1, 0) gives
// stick (1, 0) and input (0, 1) gives (0, -1): straight ahead is negative Y.
void HeroAiControllerSetPadStick(X86Context& c, uint32_t pad, float x, float y) {
  guest::StackFrame frame(c);
  const uint32_t view = frame.Alloc(8);
  memory::StoreF32(view, memory::LoadF32(kOpsViewDirectionX));
  memory::StoreF32(view + 4, memory::LoadF32(kOpsViewDirectionY));
  // Normalizes in place, so f and g must be read after this call. The vector lives in guest stack
  // memory because the routine takes guest addresses.
  math::kVec2fNormalize(c, view, frame.Alloc(8));
  const double f = memory::LoadF32(view), g = memory::LoadF32(view + 4);
  // Each product and sum is rounded on its own; merging the steps could change the last bits of
  // the result.
  double sx = fpu::Round(c, fpu::Round(c, g * x) - fpu::Round(c, f * y));
  double sy = -fpu::Round(c, fpu::Round(c, f * x) + fpu::Round(c, g * y));
  const double dead = kStickDeadZone();
  // The dead zone works on each axis separately, after the turn. A slight sideways part is dropped
  // while the forward part stays, and a value equal to the limit is kept.
  if (std::fabs(sx) < dead) sx = 0.0;
  if (std::fabs(sy) < dead) sy = 0.0;
  AiPadWords& p = memory::Ref<AiPadWords>(pad);
  p.stickX = float(sx);
  p.stickY = float(sy);
}
GUEST_ROUTINE(kAiSetPadStickAt, HeroAiControllerSetPadStick, guest::Cdecl);

// The press helpers only add bits, so this is what lets go of buttons from an earlier decision;
// without it they would pile up.
void HeroAiControllerResetPad(uint32_t self) {
  AiPadWords& p = memory::Ref<AiPadWords>(AiController(self).pad);
  p.held = p.pressed = p.word20 = 0;
  p.stickX = p.stickY = 0.0f;
}
GUEST_ROUTINE(kAiResetPadAt, HeroAiControllerResetPad, guest::Thiscall);

// Modes 0 and 1 use one distance for both near and far; only mode 2 has a far distance of its own.
// Any other value is stored as the mode but leaves the three distances as they were.
void HeroAiControllerSetFollowMode(uint32_t self, int32_t m) {
  HeroAiController& a = AiController(self);
  a.followMode = m;
  switch (m) {
    case 0: a.nearDistance = a.farDistance = kFollowNearA(), a.middleDistance = kFollowMiddleA(); break;
    case 1: a.nearDistance = a.farDistance = kFollowNearB(), a.middleDistance = kFollowMiddleB(); break;
    case 2: a.nearDistance = kFollowNearC(), a.middleDistance = kFollowMiddleC(), a.farDistance = kFollowFarC(); break;
    default: break;
  }
}
GUEST_ROUTINE(kAiSetFollowModeAt, HeroAiControllerSetFollowMode, guest::Thiscall);

// The hero gets its own states back; in a two-player game a hero left off screen is put
// beside its partner.
void HeroAiControllerReleaseHero(X86Context& c, uint32_t self) {
  const HeroAiController& a = AiController(self);
  const uint32_t hero = a.hero;
  const uint32_t list = OpsCall(c, hero, kOpsComponentListSlot);
  const uint32_t component = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, core::VirtualSlot(list, kOpsFindComponentSlot), list, kOpsParamComponentType);
  if (component != 0) {
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(component, kOpsComponentDeleteSlot),
                                                     component, 1);
  }
  // InstallStates puts addresses inside this controller into the hero's table, so the table has to
  // be rebuilt before the controller's memory can go away.
  kInitStateTable(c, hero);
  OpsClearHidden(c, hero);
  math::kReleaseLinks(c, hero + kOpsHeroTargetList);
  // From here on only the move to the partner is left; the states, the hidden bit and the target
  // links are already dealt with whichever return is taken.
  if (state::ModalPortsToPoll.Get() != kOpsTwoPlayers) return;
  if (components::kIsOutsideViewPlanes(c, OpsCall(c, hero, kOpsPositionSlot), kOffScreenMargin()) == 0) return;
  guest::StackFrame frame(c);
  const uint32_t spot = frame.Alloc(12), found = frame.Alloc(4);
  const Vec3f l = OpsPosition(c, a.leader);
  core::kFindFreeSpotNear(c, spot, l.x, l.y, l.z, kOpsSpotSpread, kOpsSpotClearance, found, 0);
  // When the search reports no free spot, the leader's own position is used, so spot holds a
  // usable position either way.
  if (memory::Load8(found) == 0) memory::Ref<Vec3f>(spot) = l;
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(hero, kOpsSetPositionSlot), hero, spot);
  if (Hero(hero).model != 0) mainloop::kEnableRootMatrix(c, Hero(hero).model);
  OpsClearHidden(c, hero);
  components::kAttachTypedComponentH(c, hero, kOpsRegroupComponentValue, 1);
}
GUEST_ROUTINE(kAiReleaseHeroAt, HeroAiControllerReleaseHero, guest::Thiscall);

void HeroAiControllerRelease(X86Context& c, uint32_t self) {
  if (AiController(self).hero != 0) HeroAiControllerReleaseHero(c, self);
}
GUEST_ROUTINE(kAiReleaseAt, HeroAiControllerRelease, guest::Thiscall);

// A nonzero object is stored and the tick stamped whatever the flag says. With object 0, bit 0 of
// the flag decides: flag 1 empties the handle and stamps the tick, flag 2 leaves both alone.
void HeroAiControllerSetReachedObject(X86Context& c, uint32_t self, int32_t flag, uint32_t object) {
  HeroAiController& a = AiController(self);
  const uint32_t handle = self + offsetof(HeroAiController, reached);
  if (object != 0) {
    math::kObjectHandleSet(c, handle, object);
    a.reachedTick = state::GameTick.Get();
  } else if ((flag & 1) != 0) {
    a.reachedTick = state::GameTick.Get();
    math::kObjectHandleSet(c, handle, 0);
  }
}
GUEST_ROUTINE(kAiSetReachedObjectAt, HeroAiControllerSetReachedObject, guest::Thiscall);

// The entry's button and the player's modifier go in together: modifier 4 and button 1 add 5 to
// each of the three words.
void PadPressPower(X86Context& c, uint32_t pad, int32_t i, int32_t e) {
  const uint32_t b = uint32_t(kGetPowerButton(c, i, e));
  const uint32_t m = memory::Load32(kPowerModifierWords + 4 * uint32_t(i));
  AiPadWords& p = memory::Ref<AiPadWords>(pad);
  p.held |= m | b, p.pressed |= m | b, p.word20 |= m | b;
}
GUEST_ROUTINE(kPadPressPowerAt, PadPressPower, guest::Cdecl);

// pendingAction is a packed word: the kind selects the case, and bits 5 to 7 carry the power
// entry. For example, 0x65 >> 5 is 3, so entry 3 is pressed.
void HeroAiControllerRunPendingAction(X86Context& c, uint32_t self) {
  HeroAiController& a = AiController(self);
  const uint32_t hero = a.hero;
  switch (AiActionKindOf(a.pendingAction)) {
    case kAiActUsePower: kOpsPadPressPower(c, a.pad, a.player, (a.pendingAction >> 5) & 7); break;
    case kAiActAirJump:
      // A hero that carries something may jump only if bit 0 of heroFlags is set; otherwise the
      // action does nothing.
      if (!kIsCarrying(c, hero) || (Hero(hero).heroFlags & 1) != 0) {
        if (Hero(hero).currentState == kStateDive) {
          if (a.actionCountdown == 0) {
            components::kRequestState(c, hero, kStateJump);
            memory::Store8(hero + kOpsJumpKindByte, 1);
          }
        } else {
          // The count is set back to 2 on each run outside the dive state, so the jump is
          // requested only once the hero is diving and the count has run down to 0.
          a.actionCountdown = 2;
        }
      }
      break;
    case kAiActPressHold: PressHold(a.pad, a.player); break;
    case kAiActEvade: {
      PressHold(a.pad, a.player);
      OpsTurnTowards(c, hero, OpsPosition(c, core::kObjectHandleGet(c, self + kFirstThreat)));
      // Once the hero is in this state, later runs only keep the button pressed and the hero
      // turned to the threat. The throw, the release and the state request belong to the way in.
      if (Hero(hero).currentState == kOpsHoldState) break;
      const int32_t carry = Hero(hero).carryMode;
      if (carry == 1) {
        // The second parameter is a uint32_t, so the constant's raw bits are loaded by address
        // instead of being converted from float.
        kOpsThrowCarriedObject(c, hero, memory::Load32(kEvadeThrowWord.kAddress), kEvadeThrowSpeed());
        kRequestSubState(c, hero, 0);
      } else if (carry == 4) {
        kHeroCharacterReleaseGrabbedCharacter(c, hero, 0);
      }
      components::kRequestState(c, hero, kOpsHoldState);
      break;
    }
    default: break;
  }
}
GUEST_ROUTINE(kAiRunPendingActionAt, HeroAiControllerRunPendingAction, guest::Thiscall);

// Only x and y are compared, so a hero moving straight up or down counts as still. A step of (3,
// 4) gives 25, which is held against an already squared limit. One frame of enough movement, or
// any mode other than 1, 2 and 4, starts the count again from 0.
void HeroAiControllerCountStuckFrames(const X86Context& c, uint32_t self) {
  HeroAiController& a = AiController(self);
  const Vec3f& now = memory::Ref<Vec3f>(self + kAiBlackboard);
  const double dx = fpu::Round(c, double(a.previousPosition.x) - now.x);
  const double dy = fpu::Round(c, double(a.previousPosition.y) - now.y);
  const bool moving = a.mode == 1 || a.mode == 2 || a.mode == 4;
  if (moving && fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy)) < kStuckDistance()) {
    ++a.stuckCount;
  } else {
    a.stuckCount = 0;
  }
}
GUEST_ROUTINE(kAiCountStuckFramesAt, HeroAiControllerCountStuckFrames, guest::Thiscall);

// Strictly more than n: a count of 10 is not stuck for 10, a count of 11 is.
bool HeroAiControllerIsStuckFor(uint32_t self, int32_t n) { return AiController(self).stuckCount > n; }
GUEST_ROUTINE(kAiIsStuckForAt, HeroAiControllerIsStuckFor, guest::Thiscall);

void HeroAiControllerInstallStates(X86Context& c, uint32_t self) {
  HeroAiController& a = AiController(self);
  HeroCharacter& h = Hero(a.hero);
  // Fetched before the table is rewritten; afterwards the same index could give the new state, and
  // exit would run on an object that was never entered.
  const uint32_t current = h.stateTable[h.currentState];
  guest::CallAt<Thiscall, void(uint32_t)>(c, core::VirtualSlot(current, kStateExitSlot), current);
  h.stateTable[kStateDefault] = self + kAiDefaultState;
  h.stateTable[kStateMelee] = self + kAiAttackState;
  // Default and hover share one state object, so anything it stores is common to both.
  h.stateTable[kStateHover] = self + kAiDefaultState;
  h.stateTable[4] = self + kAiKnockbackState;
  // currentState keeps its number while the object behind it may change. If its entry is not one
  // of the four replaced, the same object is left and entered again.
  const uint32_t now = h.stateTable[h.currentState];
  guest::CallAt<Thiscall, void(uint32_t)>(c, core::VirtualSlot(now, kStateEnterSlot), now);
  a.statesInstalled = 1;
}
GUEST_ROUTINE(kAiInstallStatesAt, HeroAiControllerInstallStates, guest::Thiscall);

void HeroAiControllerAttachStates(X86Context& c, uint32_t self) {
  const HeroAiController& a = AiController(self);
  const uint32_t states[3] = {self + kAiDefaultState, self + kAiAttackState, self + kAiKnockbackState};
  for (uint32_t s : states) {
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(s, kStateSetOwnerSlot), s, a.hero);
  }
  for (uint32_t s : states) {
    AiStateWords& w = memory::Ref<AiStateWords>(s);
    w.blackboard = self + kAiBlackboard;
    // A copy of the leader as it is now; if the controller's leader changes, the states keep the
    // old one until this word is written again.
    w.leader = a.leader;
    w.controller = self;
  }
}
GUEST_ROUTINE(kAiAttachStatesAt, HeroAiControllerAttachStates, guest::Thiscall);

// An empty handle answers 0 without a lookup; GetReachedTarget follows the same rule.
uint32_t HeroAiControllerGetTarget(X86Context& c, uint32_t self) {
  const uint32_t handle = self + offsetof(HeroAiController, target);
  return memory::Load32(handle) != 0 ? core::kObjectHandleGet(c, handle) : 0;
}
GUEST_ROUTINE(kAiGetTargetAt, HeroAiControllerGetTarget, guest::Thiscall);

void HeroAiControllerSetTarget(X86Context& c, uint32_t self, uint32_t object) {
  math::kObjectHandleSet(c, self + offsetof(HeroAiController, target), object);
}
GUEST_ROUTINE(kAiSetTargetAt, HeroAiControllerSetTarget, guest::Thiscall);

uint32_t HeroAiControllerGetReachedTarget(X86Context& c, uint32_t self) {
  const uint32_t handle = self + offsetof(HeroAiController, reached);
  return memory::Load32(handle) != 0 ? core::kObjectHandleGet(c, handle) : 0;
}
GUEST_ROUTINE(kAiGetReachedTargetAt, HeroAiControllerGetReachedTarget, guest::Thiscall);

// Returns true only when it has put the evade action in place; on every false return the pending
// action and its countdown are unchanged.
bool HeroAiControllerCheckIncomingAttack(X86Context& c, uint32_t self) {
  HeroAiController& a = AiController(self);
  const uint32_t hero = a.hero;
  if (Hero(hero).hoverMode != 0 && (Hero(hero).heroFlags & 1) == 0) return false;
  const int32_t followMode = int32_t(OpsCall(c, self, kAiGetFollowModeSlot));
  // Modes 0 and 1 have to win a random roll, other modes go straight on. The roll comes before the
  // threat test, so a number is drawn even with no threat; swapping the two would shift the random
  // sequence.
  if (followMode == 1 && camera::kRandomFloat(c) > kEvadeChanceNear()) return false;
  if (followMode == 0 && camera::kRandomFloat(c) > kEvadeChanceNormal()) return false;
  const uint32_t threatHandle = self + kFirstThreat;
  if (memory::Load32(threatHandle) == 0) return false;
  const uint32_t t = core::kObjectHandleGet(c, threatHandle);
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12), scratch = frame.Alloc(12), copy = frame.Alloc(12);
  const Vec3f hp = OpsPosition(c, hero), tp = OpsPosition(c, t);
  // Points from the threat to the hero.
  memory::Ref<Vec3f>(d) = Vec3f{float(fpu::Round(c, double(hp.x) - tp.x)), float(fpu::Round(c, double(hp.y) - tp.y)),
                                float(fpu::Round(c, double(hp.z) - tp.z))};
  const uint32_t motion = OpsCall(c, t, kOpsMotionSlot);
  // The motion member's copy of its vector takes the one buffer it fills and answers it.
  const uint32_t v = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
      c, core::VirtualSlot(motion, kMotionCopyVelocitySlot), motion, scratch);
  math::kVec3fNormalize(c, v, copy);
  // Saved before d is normalized, because the distance test needs the real length. That distance
  // is horizontal, while the dot product below also uses z.
  const Vec3f dv = memory::Ref<Vec3f>(d);
  const double s = fpu::Round(c, fpu::Round(c, double(dv.x) * dv.x) + fpu::Round(c, double(dv.y) * dv.y));
  math::kVec3fNormalize(c, d, copy);
  const Vec3f n = memory::Ref<Vec3f>(d), vv = memory::Ref<Vec3f>(v);
  // Both vectors have been normalized, so this is the cosine between the threat's motion and the
  // direction to the hero: 1 is straight at the hero, 0 is sideways, negative is away. A hero at
  // +x and motion (0.6, 0.8, 0) give 0.6.
  double dot = fpu::Round(c, double(vv.x) * n.x);
  dot = fpu::Round(c, dot + fpu::Round(c, double(vv.y) * n.y));
  dot = fpu::Round(c, dot + fpu::Round(c, double(vv.z) * n.z));
  // Written as negated comparisons so that a NaN in either value also ends in no evade.
  if (!(s < kEvadeDistance()) || !(dot > kEvadeAlignment())) return false;
  a.pendingAction = WithAiActionKind(a.pendingAction, kAiActEvade);
  a.actionCountdown = kEvadeCountdown;
  OpsTurnTowards(c, hero, tp);
  return true;
}
GUEST_ROUTINE(kAiCheckIncomingAttackAt, HeroAiControllerCheckIncomingAttack, guest::Thiscall);

// Higher scores first.
int32_t AiPowerCandidateCompare(uint32_t a, uint32_t b) {
  // Scores are the first word of each candidate and are compared as signed. For 5 against 9 the
  // result is 1, which puts the 9 in front; comparing instead of subtracting avoids overflow.
  const int32_t x = int32_t(memory::Load32(a)), y = int32_t(memory::Load32(b));
  return x < y ? 1 : x > y ? -1 : 0;
}
GUEST_ROUTINE(kAiPowerCandidateCompareAt, AiPowerCandidateCompare, guest::Cdecl);

uint32_t AiSituationConstruct(uint32_t self) {
  for (uint32_t k = 0; k < kAiSituationClearedWords; ++k) memory::Store32(self + 4 * k, 0);
  // Covers the 13 words above as well, since they are only the first 52 of the 188 bytes.
  memory::FillGuest(self, 0, kAiSituationBytes);
  return self;
}
GUEST_ROUTINE(kAiSituationConstructAt, AiSituationConstruct, guest::Thiscall);

// Bit 0 of flags decides whether the memory is freed. The address is returned in both cases, so
// after a free it is only a number and must not be read through.
uint32_t AiStateBaseDelete(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Store32(self, kAiStateBaseVtable);
  if ((flags & 1) != 0) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kAiStateBaseDeleteAt, AiStateBaseDelete, guest::Thiscall);

// ObjectHandle::RefersTo: an empty handle refers to no object (0).
bool ObjectHandleRefersTo(uint32_t object, uint32_t handle) {
  const uint32_t node = memory::Load32(handle);
  // A handle holds the address of a node, and the node keeps the object at +12. Object 0 therefore
  // also matches a handle whose node holds 0.
  return node == 0 ? object == 0 : memory::Load32(node + 12) == object;
}
GUEST_ROUTINE(kObjectHandleRefersToAt, ObjectHandleRefersTo, guest::Cdecl);

}  // namespace hero
