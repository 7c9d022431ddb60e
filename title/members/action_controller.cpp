// ActionController's routines: construction and teardown, the hit reaction, queuing an
// action, entering and leaving states, and the animation requests it forwards to its part.

#include "title/members/action_controller.h"

#include "host/runtime/globals.h"
#include "title/members/member_calls.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/world/entries.h"

namespace members {
namespace {

using guest::Thiscall;

// An image address that GetEmptyAction returns as it stands; nothing in these routines reads or
// writes through it.
constexpr uint32_t kControllerEmptyAction = 0x44F9BC;
constexpr uint32_t kControllerPartPlay = 2;   // the AnimatedPart's slot: (extra, item, mode)
constexpr uint32_t kControllerPartTick = 5;   // the AnimatedPart's slot read into the queued word

// Asks slot 9 instead of reading `current`, because a queued action that is set counts as the
// active one until Update takes it over.
uint8_t ActiveMode(X86Context& c, uint32_t self) {
  return memory::Load8(MemberOf(c, self, kControllerSlotActive) + offsetof(ActionRecord, mode));
}

// Goes through the table and drops the answer, so callers here cannot tell a refused request from
// an accepted one.
void RequestBySlot(X86Context& c, uint32_t self, uint32_t owner, uint32_t code) {
  MemberSlot<void(uint32_t, uint32_t, uint32_t)>(c, self, kControllerSlotRequest, owner, code);
}

// Stores the state word, clears the current action when the active one has the code's mode,
// and asks for the code.
void StoreAndRequest(X86Context& c, uint32_t self, uint32_t owner, uint32_t state, uint32_t code) {
  // The word must be stored before asking, since Request reads the state to judge the code. The
  // clear matters too: ControllerMayFollow refuses code 1 while mode 1 is active.
  memory::Ref<ActionController>(self).state = state;
  if (ActiveMode(c, self) == code) ClearActionRecord(c, self + offsetof(ActionController, current));
  RequestBySlot(c, self, owner, code);
}

// Replaces the exclusive state and keeps the flags: 0x409 entering 0x4 becomes 0x408, then 0x40C.
uint32_t EnterState(uint32_t f, uint32_t state) { return (f & ~kControllerStates) | state; }
bool Locked() { return (LevelSpotFlags & 4) != 0; }

uint32_t PartPlay(X86Context& c, uint32_t self, uint32_t extra, uint32_t a1, uint32_t a2) {
  const uint32_t part = memory::Ref<ActionController>(self).part;
  return MemberSlot<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(c, part, kControllerPartPlay, extra, a1, a2);
}

}  // namespace

// Assigns an empty action record (built on the stack and destroyed again) to `at`.
void ClearActionRecord(X86Context& c, uint32_t at) {
  guest::StackFrame frame(c);
  auto empty = frame.New<ActionRecord>();
  world::kScriptRefWithByteConstruct(c, empty.address);
  world::kScriptRefWithByteAssign(c, at, empty.address);
  // Destroys the local record by hand: its own table goes back in, then the base reference's
  // destructor runs. This must happen before the frame gives the stack space back.
  empty->ref.vtable = kScriptRefWithByteVtable;
  script::kScriptRefDtor(c, empty.address);
}

uint32_t ActionController::Construct(X86Context& c, uint32_t self, uint32_t part) {
  memory::Ref<ActionController>(self).vtable = kActionControllerVtable;
  memory::Ref<ActionController>(self).part = part;
  world::kScriptRefWithByteConstruct(c, self + offsetof(ActionController, current));
  world::kScriptRefWithByteConstruct(c, self + offsetof(ActionController, queued));
  ActionController& a = memory::Ref<ActionController>(self);
  // Update counts down only from 0 upward and runs the script at 0, so -1 means that no timed run
  // is pending.
  a.countdown = -1;
  a.state = 1;
  return self;
}
GUEST_ROUTINE(0x107026, ActionController::Construct, Thiscall);

// Tears down in the reverse order of Construct. It neither makes the ending script call, which
// Abort does, nor frees the memory, which DeletingDestructor does.
void ActionController::Destroy(X86Context& c, uint32_t self) {
  memory::Ref<ActionController>(self).vtable = kActionControllerVtable;
  memory::Ref<ActionController>(self).queued.ref.vtable = kScriptRefWithByteVtable;
  script::kScriptRefDtor(c, self + offsetof(ActionController, queued));
  memory::Ref<ActionController>(self).current.ref.vtable = kScriptRefWithByteVtable;
  script::kScriptRefDtor(c, self + offsetof(ActionController, current));
}
GUEST_ROUTINE(0x104900, ActionController::Destroy, Thiscall);

// Turns hit flags into a request for code 13 to 16. The highest of the four tested bits wins, so
// 0x30000000 gives 16; 0x40000000 alone passes the first test but asks for nothing. When the
// handle at +4 does not differ from 0, only 0x4000000 counts.
void ActionController::OnHit(X86Context& c, uint32_t self, uint32_t record) {
  const uint32_t obj = core::kObjectHandleGet(c, record);
  const uint32_t f = memory::Load32(record + 16);
  if ((f & 0x7C000000) == 0) return;
  uint32_t code;
  if (kMembersHandleDiffers(c, record + 4, 0) != 0) {
    if (f & 0x20000000) code = 16;
    else if (f & 0x10000000) code = 15;
    else if (f & 0x8000000) code = 14;
    else if (f & 0x4000000) code = 13;
    else return;
  } else {
    if (!(f & 0x4000000)) return;
    code = 13;
  }
  RequestBySlot(c, self, obj, code);
}
GUEST_ROUTINE(0x104925, ActionController::OnHit, Thiscall);

// Fills only the queued record, replacing one already waiting; the running action goes on until
// the next Update. While mode 18 is active the call does nothing.
void ActionController::QueueAction(X86Context& c, uint32_t self, uint32_t action) {
  if (ActiveMode(c, self) == 18) return;
  world::kScriptRefWithByteAssign(c, self + offsetof(ActionController, queued), action);
  const uint32_t part = memory::Ref<ActionController>(self).part;
  // Written after the assignment, which could otherwise overwrite it. Update later passes this
  // word to the part to learn whether the animation is still playing.
  memory::Ref<ActionController>(self).queued.word12 = uint16_t(MemberSlot<uint32_t(uint32_t)>(c, part, kControllerPartTick));
}
GUEST_ROUTINE(0x104991, ActionController::QueueAction, Thiscall);

// Acts on one bit of `r` per call, in the order tested, and answers 0 on every path. With state
// 0x1 and r 0x9, it stores 0x9, asks for code 1 and ignores the 0x1; had 0x8 been set already, the
// 0x1 branch would run.
uint8_t ActionController::SetStateFlags(X86Context& c, uint32_t self, uint32_t owner, uint32_t r) {
  const uint32_t f = memory::Ref<ActionController>(self).state;
  for (uint32_t bit : {0x8u, 0x10u, 0x20u}) {
    if ((r & bit) && !(f & bit)) {
      StoreAndRequest(c, self, owner, f | bit, 1);
      return 0;
    }
  }
  auto store = [&](uint32_t v) { memory::Ref<ActionController>(self).state = v; };
  if (r & 0x2) {
    // The owner's 0x200 mask bit goes with states 0x4 and 0x200, so it is cleared on leaving them.
    // The state is then read again, which keeps a change made during that call. Unlike the other
    // exclusive states, 0x2 ignores the lock.
    if (f & 0x204) MembersChangeLowMask(c, owner, 0, 0x200);
    store(EnterState(memory::Ref<ActionController>(self).state, 0x2));
  } else if (r & 0x1) {
    if (!Locked()) {
      if (f & 0x204) MembersChangeLowMask(c, owner, 0, 0x200);
      store(EnterState(memory::Ref<ActionController>(self).state, 0x1));
    }
  } else if (r & 0x4) {
    if (!Locked()) {
      store(EnterState(f, 0x4));
      MembersChangeLowMask(c, owner, 0x200, 0);
    }
  } else if (r & 0x200) {
    if (!Locked()) {
      store(EnterState(f, 0x200));
      MembersChangeLowMask(c, owner, 0x200, 0);
    }
  } else if (r & 0x40) {
    if (!Locked()) StoreAndRequest(c, self, owner, EnterState(f, 0x40), 1);
  } else if (r & 0x80) {
    store(f | 0x80);
  } else if (r & 0x100) {
    store(f | 0x100);
  } else if (r & 0x400) {
    store(f | 0x400);
  } else if (r & 0x400000) {
    store(f | 0x400000);
    // Modes 1 and 2 are asked for again under their own code, so that the action starts over with
    // the new flag in its word.
    const uint8_t m = ActiveMode(c, self);
    if (m == 1) StoreAndRequest(c, self, owner, f | 0x400000, 1);
    else if (m == 2) StoreAndRequest(c, self, owner, f | 0x400000, 2);
  }
  return 0;
}
GUEST_ROUTINE(0x1049BB, ActionController::SetStateFlags, Thiscall);

// Unlike the setter, handles several bits in one call and gathers them into at most one request. A
// 0x1 in `r` without 0x2 leaves the exclusive state alone. Clearing 0x4 from 0x84 gives 0x81.
void ActionController::ClearStateFlags(X86Context& c, uint32_t self, uint32_t owner, uint32_t r) {
  uint32_t f = memory::Ref<ActionController>(self).state;
  uint32_t req = 0;
  if (r & 0x2) {
    f = EnterState(f, 0x1);
  } else if (!(r & 0x1)) {
    if (r & 0x204) {
      f = EnterState(f, 0x1);
      // Stored ahead of the mask change, so whatever reads the state during that call already
      // finds 0x1.
      memory::Ref<ActionController>(self).state = f;
      MembersChangeLowMask(c, owner, 0, 0x200);
    } else if (r & 0x40) {
      f = EnterState(f, 0x1);
    }
  }
  if (r & 0x8) {
    f &= ~0x8u;
    req = 1;
  }
  if (r & 0x10) {
    f &= ~0x10u;
    // Looks at the running action, not a queued one: modes 11, 12 and 15 carry on when 0x10 goes.
    const uint8_t m = memory::Ref<ActionController>(self).current.mode;
    if (m != 11 && m != 12 && m != 15) req = 1;
  }
  if (r & 0x20) {
    f &= ~0x20u;
    req = 1;
  }
  // Flags 0x80, 0x100 and 0x400 go without a request: 0x502 with r 0x100 becomes 0x402.
  f &= ~(r & 0x580);
  if (r & 0x400000) {
    f &= ~0x400000u;
    // Mode 2 overrides a request for 1 made above; in modes other than 1 and 2 the earlier choice
    // stands.
    const uint8_t m = ActiveMode(c, self);
    if (m == 1) req = 1;
    else if (m == 2) req = 2;
  }
  // Guards only against a wholly empty word: 0x400010 losing 0x10 stays 0x400000, while 0x8 losing
  // 0x8 becomes 0x1.
  if (f == 0) f = 1;
  memory::Ref<ActionController>(self).state = f;
  if (req == 1) {
    if (ActiveMode(c, self) == 1) ClearActionRecord(c, self + offsetof(ActionController, current));
  } else if (req == 2) {
    if (ActiveMode(c, self) == 2) ClearActionRecord(c, self + offsetof(ActionController, current));
    else req = 1;
  }
  if (req != 0) RequestBySlot(c, self, owner, req);
}
GUEST_ROUTINE(0x104B9E, ActionController::ClearStateFlags, Thiscall);

uint32_t GetMember52(uint32_t self) { return memory::Load32(self + 52); }
GUEST_ROUTINE(0x104CF5, GetMember52, Thiscall);

// Mask 0x23C covers states 0x4 and 0x200 and flags 0x8, 0x10 and 0x20. States 0x1, 0x2 and 0x40
// still count as idle, but any queued mode does not.
uint32_t ActionController::IsIdle(uint32_t self) {
  const ActionController& a = memory::Ref<ActionController>(self);
  return (a.queued.mode == 0 && a.current.mode <= 2 && (uint16_t(a.state) & 0x23C) == 0) ? 1 : 0;
}
GUEST_ROUTINE(0x104CF9, ActionController::IsIdle, Thiscall);

// Judges the running action alone, so a queued one does not matter here, unlike in IsIdle. Mode 20
// with state 0x401 passes; mode 3 with 0x9 fails on flag 0x8.
uint32_t ActionController::IsFreeToAct(uint32_t self) {
  const ActionController& a = memory::Ref<ActionController>(self);
  const uint8_t m = a.current.mode;
  if (m > 8 && m != 19 && m != 20) return 0;
  if (uint8_t(a.state) & 8) return 0;
  return 1;
}
GUEST_ROUTINE(0x104D1D, ActionController::IsFreeToAct, Thiscall);

// Alone among the three plays, hands over the current animation word and leaves `a2` unchanged.
uint32_t ActionController::PlayCurrentAnimation(X86Context& c, uint32_t self, uint32_t a1, uint32_t a2) {
  return PartPlay(c, self, memory::Ref<ActionController>(self).current.word12, a1, a2);
}
GUEST_ROUTINE(0x104D6A, ActionController::PlayCurrentAnimation, Thiscall);

// With a2 0x104, the part receives 0x146 in mode 1 and 0x106 in any other mode.
uint32_t ActionController::PlayAnimationWithMode(X86Context& c, uint32_t self, uint32_t a1, uint32_t a2) {
  const uint32_t extra = memory::Ref<ActionController>(self).current.mode == 1 ? 0x40 : 0;
  return PartPlay(c, self, 0, a1, a2 | 2 | extra);
}
GUEST_ROUTINE(0x104D84, ActionController::PlayAnimationWithMode, Thiscall);

uint32_t GetMember4(uint32_t self) { return memory::Load32(self + 4); }
GUEST_ROUTINE(0x104DA6, GetMember4, Thiscall);

uint32_t ReturnZeroTwoArguments(uint32_t, uint32_t, uint32_t) { return 0; }
GUEST_ROUTINE(0x104DAA, ReturnZeroTwoArguments, Thiscall);

uint32_t GetEmptyAction(uint32_t) { return kControllerEmptyAction; }
GUEST_ROUTINE(0x104DAF, GetEmptyAction, Thiscall);

uint32_t ActionController::PlayAnimation(X86Context& c, uint32_t self, uint32_t a1, uint32_t a2) {
  return PartPlay(c, self, 0, a1, a2 | 2);
}
GUEST_ROUTINE(0x104DB5, ActionController::PlayAnimation, Thiscall);

}  // namespace members
