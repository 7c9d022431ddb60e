// NpcType10's per-frame update, drawing, choice of target hero and turning, and the hits and
// contacts it takes.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type10.h"
#include "title/characters/npc_type10_calls.h"
#include "title/characters/npc_type10_values.h"
#include "title/math/handles_and_floats.h"
#include "title/state/frame.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/effects/entries.h"
#include "title/members/entries.h"

namespace characters {
namespace {

using guest::Thiscall;

// The largest turn of one step.
constexpr int32_t kN10TurnStep = 583;
// How often the nearest hero is chosen again.
constexpr int32_t kN10RetargetTicks = 30;
// The view's mode while it shows the creature.
constexpr uint32_t kN10ShowMode = 4;
// OnHit sets this on each hit it accepts, lethal or not.
constexpr uint32_t kN10HurtBit = 0x400000;
constexpr uint32_t kN10HeavyHitKind = 0x04000000;
constexpr uint32_t kN10HitRecordBytes = 36;
// OnHit requests this state when the health runs out. UpdateFrame tests both the current and the
// requested state against it, so a death still waiting to be applied already counts.
constexpr uint8_t kN10DeadState = 1;
// The type records of the game object and of the class whose objects a touch destroys.
constexpr uint32_t kN10GameObjectType = 0x1DCEC4;
constexpr uint32_t kN10DestroyableType = 0x1DD6D8;

// The hit record is passed by value: the callee finds it above its return address and pops it.
void N10PickHitAnimationEntry(X86Context& c) {
  c.eax = NpcType10::PickHitAnimation(c, c.ecx, c.esp + 4);
  // The return address and the 36-byte record leave together, 40 bytes in all. Popping the return
  // address alone would leave the caller's stack pointer 36 bytes too low.
  c.esp += 4 + kN10HitRecordBytes;
}
GUEST_ROUTINE(kNpcType10PickHitAnimationAt, N10PickHitAnimationEntry, guest::Raw);

}  // namespace

// Gives the copy object handles of its own and moves the plain fields as one block. The
// destination may be raw stack storage, as in OnHit, so an empty source handle still needs its
// counterpart initialised.
uint32_t CopyHitRecord(X86Context& c, uint32_t destination, uint32_t source) {
  for (uint32_t handle : {uint32_t(offsetof(math::HitRecord, target)), uint32_t(offsetof(math::HitRecord, source))}) {
    if (memory::Load32(source + handle) == 0) {
      math::kObjectHandleInit(c, destination + handle);
    } else {
      math::kInitFrom(c, destination + handle, core::kObjectHandleGet(c, source + handle));
    }
  }
  // The length runs from strength through flagB, the + 1 taking in flagB's own byte. A field
  // placed outside that span would not be copied.
  memory::MoveInGuest(destination + offsetof(math::HitRecord, strength), source + offsetof(math::HitRecord, strength),
                      offsetof(math::HitRecord, flagB) + 1 - offsetof(math::HitRecord, strength));
  return destination;
}
GUEST_ROUTINE(kCopyHitRecordAt, CopyHitRecord, Thiscall);

// Steps the owned objects and the animated part before the early returns, so they keep moving
// while the creature sleeps or has no target. A dead or dying creature skips the target and wake
// checks and goes straight to its state.
void NpcType10::UpdateFrame(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  auto record = frame.New<FrameStepRecord>();
  record->object = self;
  record->factor = 1.0f;
  const uint32_t list = CharMember(c, self, kN10SlotOwnedObjects);
  CharSlot<void(uint32_t, uint32_t)>(c, list, kN10ListStep, record.address);
  const uint32_t part = members::kGetAnimatedPart(c, CharMember(c, self, kN10SlotModel));
  members::kAnimatedPartUpdate(c, part, record.address, 1.0f);

  const NpcStateMachine& m = N10(self).stateMachine;
  if (m.current != kN10DeadState && m.requested != kN10DeadState) {
    // The tick is global, so a new choice falls on ticks 0, 30, 60 and so on, whenever the
    // creature was created. Between them the old target stays.
    if (state::GameTick.Get() % kN10RetargetTicks == 0) ChooseNearestHero(c, self);
    if (N10(self).target == 0) {
      // Only the request is stored here; ApplyRequest is not reached until a later frame gets past
      // these checks.
      N10Request(self, 0);
      return;
    }
    if (N10(self).awake == 0) {
      const uint32_t mode = script::kGetMember52(c, memory::Load32(kNpcViewObjectWord));
      // Waking takes two steps: the view must first be seen in mode 4 and then seen to leave it.
      // With modes 2, 4, 4, 2 on successive frames, viewModeSeen is set on the second and awake on
      // the fourth, and the state first updates on the fifth.
      if (N10(self).viewModeSeen == 0) {
        if (mode == kN10ShowMode) N10(self).viewModeSeen = 1;
      } else if (mode != kN10ShowMode) {
        N10(self).awake = 1;
      }
      return;
    }
  }
  // The request is applied before current is read, so a newly entered state gets its update in the
  // same frame.
  NpcStateMachine::ApplyRequest(c, N10Machine(self));
  CallStateSlot(c, NpcStateObject(N10Machine(self), N10(self).stateMachine.current), kStateSlotUpdate);
}
GUEST_ROUTINE(kNpcType10UpdateFrameAt, NpcType10::UpdateFrame, Thiscall);

void NpcType10::Draw(X86Context& c, uint32_t self) {
  CharSlot<void(uint32_t)>(c, CharMember(c, self, kN10SlotOwnedObjects), kN10ListDraw);
  effects::kUpdateRenderPart(c, self, 0, 1, 1);
  CallStateSlot(c, NpcStateObject(N10Machine(self), N10(self).stateMachine.current), kStateSlotDraw);
}
GUEST_ROUTINE(kNpcType10DrawAt, NpcType10::Draw, Thiscall);

// Compares the distances to both player heroes and stores the nearer one in the target handle, or
// empties the handle when neither can be fought.
void NpcType10::ChooseNearestHero(X86Context& c, uint32_t self) {
  double distance[2];
  for (int32_t i = 0; i < 2; ++i) {
    const uint32_t hero = PlayerHero(uint32_t(i));
    // A slot without a hero counts as a defeated one.
    if (hero == 0 || N10IsOut(c, hero)) {
      distance[i] = kN10DefeatedHeroDistance();
    } else {
      distance[i] = DistanceToPlayerHero(c, self, i);
    }
  }
  const uint32_t handle = self + offsetof(NpcType10, target);
  // The comparison is strict, so a tie goes to hero 1. With hero 0 out at 1.0e9 and hero 1 at 300,
  // hero 1 wins; with both out the distances are equal, hero 1 is stored and the next line clears
  // it.
  math::kObjectHandleSet(c, handle, distance[1] > distance[0] ? PlayerHero(0) : PlayerHero(1));
  if (N10(self).target != 0 && N10IsOut(c, core::kObjectHandleGet(c, handle))) math::kObjectHandleSet(c, handle, 0);
}
GUEST_ROUTINE(kNpcType10ChooseNearestHeroAt, NpcType10::ChooseNearestHero, Thiscall);

// Turns at most kN10TurnStep per call, or all the way at once when instant is set. The third
// component of the direction is ignored.
void NpcType10::TurnTowardsDirection(X86Context& c, uint32_t self, float x, float y, float, uint8_t instant) {
  const int32_t target = kCharAtan2Angle16(c, y, x);
  if (instant != 0) {
    CharSlot<void(uint32_t, int32_t)>(c, self, kCharSlotSetHeading, target);
    return;
  }
  const int32_t heading = int32_t(N10Heading(c, self));
  // Narrowing to 16 bits gives the shorter way round. From heading 65000 to target 200 the
  // difference of -64800 wraps to 736, so the creature turns up by 583 to 65583 rather than back
  // through the whole circle.
  const int16_t d = int16_t(uint16_t(target - heading));
  int32_t next = target;
  // A difference of exactly half a turn wraps to -32768; testing it here makes that case turn
  // upwards. Differences smaller than a step land exactly on the target.
  if (d >= kN10TurnStep || d == -32768) {
    next = heading + kN10TurnStep;
  } else if (d <= -kN10TurnStep) {
    next = heading - kN10TurnStep;
  }
  CharSlot<void(uint32_t, int32_t)>(c, self, kCharSlotSetHeading, next);
}
GUEST_ROUTINE(kNpcType10TurnTowardsDirectionAt, NpcType10::TurnTowardsDirection, Thiscall);

// Passes a hit to the owned objects, may play a reaction, then takes the hit's strength off the
// health. Hits on a creature that is asleep or out are dropped whole.
void NpcType10::OnHit(X86Context& c, uint32_t self, uint32_t hit) {
  if (N10(self).awake == 0 || N10IsOut(c, self)) return;
  CharSlot<void(uint32_t, uint32_t)>(c, CharMember(c, self, kN10SlotOwnedObjects), kN10ListHit, hit);
  CharChangeMask(c, self, kN10HurtBit, 0, 0, 0);
  const NpcStateMachine& m = N10(self).stateMachine;
  // The reaction plays only in state 0 with nothing requested, so a hit does not replace the
  // animation of another state. The health loss below applies either way.
  if (m.current == 0 && m.requested == kNoStateRequest) {
    guest::StackFrame frame(c);
    const uint32_t copy = frame.Alloc(kN10HitRecordBytes);
    // PickHitAnimation releases the handles of the record it is given, so it gets a copy and the
    // caller's record keeps its links.
    CopyHitRecord(c, copy, hit);
    const uint32_t item = PickHitAnimation(c, self, copy);
    const float blend = kN10HitBlend();
    animation::kAnimationPlayerPlay(c, N10Player(c, self), item, blend, blend, 0x800);
  }
  const uint32_t vitals = CharMember(c, self, kN10SlotVitals);
  const double current = CharSlot<double(uint32_t)>(c, vitals, kN10VitalsCurrent);
  const float amount = memory::LoadF32(hit + offsetof(math::HitRecord, strength));
  CharSlot<void(uint32_t, float)>(c, vitals, kN10VitalsSet, float(fpu::Round(c, current - double(amount))));
  // Tests what the vitals report after the set, not the difference computed above. A strength of
  // 25 against 20 gives -5, which counts as dead just as 0 does.
  if (CharSlot<double(uint32_t)>(c, CharMember(c, self, kN10SlotVitals), kN10VitalsCurrent) <= 0.0) {
    N10Request(self, kN10DeadState);
    CharChangeMask(c, self, kStateOut, 0, 0, 0);
  }
}
GUEST_ROUTINE(kNpcType10OnHitAt, NpcType10::OnHit, Thiscall);

// Consumes the record: its handles are released before returning, so the caller must not use them
// afterwards.
uint32_t NpcType10::PickHitAnimation(X86Context& c, uint32_t, uint32_t hit) {
  const uint32_t kind = memory::Load32(hit + offsetof(math::HitRecord, words));
  const uint32_t name = (kind & kN10HeavyHitKind) != 0 ? kN10HeavyHitAnimation : kN10HitAnimation;
  const uint32_t item = core::FindExpectedAnimation(c, "characters", kN10PackName, name);
  math::kReleaseLinks(c, hit + offsetof(math::HitRecord, source));
  math::kReleaseLinks(c, hit + offsetof(math::HitRecord, target));
  return item;
}

// Records the contact, then deals two independent kinds of damage: timed damage to a player hero,
// and a destroying blow to objects of one class, which depends on neither contactDamageOn nor the
// interval.
void NpcType10::OnContact(X86Context& c, uint32_t self, uint32_t, uint32_t other) {
  if (other == 0) return;
  N10(self).contactTick = state::GameTick.Get();
  math::kObjectHandleSet(c, self + offsetof(NpcType10, contactObject), other);
  if (N10(self).contactDamageOn != 0 && IsClockOnInterval(c, kN10ContactInterval())) {
    for (uint32_t i = 0; i < 2; ++i) {
      const uint32_t hero = PlayerHero(i);
      if (hero != other) continue;
      // Variant 0 deals 10, variant 1 deals 15 and variant 2 deals 20. The product and the sum are
      // each rounded before the result is narrowed to float.
      const float d = float(fpu::Round(
          c, double(kN10ContactDamage()) + fpu::Round(c, double(kN10ContactDamageStep()) * double(N10(self).variant))));
      mainloop::kApplyDamage(c, hero, self, d, d, 0x10000000, 0, 0, 0, 0);
    }
  }
  const uint32_t victim = crt::kDynamicCast(c, other, 0, kN10GameObjectType, kN10DestroyableType, 0);
  if (victim != 0) {
    const uint32_t vitals = CharMember(c, victim, kN10SlotVitals);
    const double health = CharSlot<double(uint32_t)>(c, vitals, kN10VitalsCurrent);
    // The damage is the victim's present health plus 1, so 40 health takes 41.
    const float sum = float(fpu::Round(c, health + double(kN10DestroyExtra())));
    mainloop::kApplyDamage(c, victim, self, sum, sum, 0, 0, 0, 0, 0);
  }
}
GUEST_ROUTINE(kNpcType10OnContactAt, NpcType10::OnContact, Thiscall);

}  // namespace characters
