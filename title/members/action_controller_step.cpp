// ActionController's running of actions: the script call, the per-step update, the abort, the
// reaction to events, the active action, and the request gate through which new actions come.

#include "title/members/action_controller.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/math/vector.h"
#include "title/members/member_b.h"
#include "title/members/member_calls.h"
#include "title/members/member_d.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Both stop limits are compared with a squared horizontal speed, so a limit of 4 would mean a
// speed of 2.
constexpr guest::ImageConstant<float, 0x1C7AD4> kControllerStopSpeed;
constexpr guest::ImageConstant<float, 0x1B7B54> kControllerEventStopSpeed;
// The request's jump table: one case address per action code 1..22.
constexpr uint32_t kControllerRequestTable = 0x1094D3;
constexpr uint32_t kControllerRequestCases = 22;
constexpr uint32_t kControllerNoScriptCase = 0x109368;
constexpr uint32_t kControllerEmptyScript = 0x1DF280;
constexpr uint32_t kControllerBlockType = 0x1DDED8;
constexpr uint32_t kControllerPartTest = 9;  // the AnimatedPart's slot read as the script's third value
constexpr uint32_t kControllerPartKeep = 6;  // the AnimatedPart's slot: is the animation still playing

// Modes that outlast their script and animation: Update does not clear them when the script
// answers -1 or the animation ends, so they hold until something replaces them.
bool Kept(uint8_t mode) { return mode == 1 || mode == 2 || mode == 18; }
ActionController& Ctl(uint32_t self) { return memory::Ref<ActionController>(self); }
uint32_t Current(uint32_t self) { return self + offsetof(ActionController, current); }
uint32_t Queued(uint32_t self) { return self + offsetof(ActionController, queued); }

// The entry word at +8 alone decides whether a record holds an action; its mode is not consulted.
bool ActionSet(uint32_t action) { return int32_t(memory::Load32(action + 8)) != kNoScriptEntry; }

void ControllerRequest(X86Context& c, uint32_t self, uint32_t owner, uint32_t code) {
  MemberSlot<uint8_t(uint32_t, uint32_t, uint32_t)>(c, self, kControllerSlotRequest, owner, code);
}

// The cast keeps the low 32 bits of the mask, where bit 23 is tested.
bool Defeated(X86Context& c, uint32_t object) { return (uint32_t(core::kGetStateMask(c, object)) & 0x800000) != 0; }

// The owner's motion vector: below `limit` horizontally, the action stops it (keeping its
// vertical part) after asking for `code`.
void StopWhenSlow(X86Context& c, uint32_t self, uint32_t owner, float limit, uint32_t code) {
  guest::StackFrame frame(c);
  const uint32_t motion = MemberOf(c, owner, kObjMemberB);
  auto v = frame.New<math::Vec3f>();
  MemberSlot<uint32_t(uint32_t, uint32_t)>(c, motion, kMemberBSlotGetVector, v.address);
  // Every product and the sum pass through fpu::Round; dropping one could change the outcome close
  // to the limit.
  const double d = fpu::Round(c, fpu::Round(c, double(v->x) * v->x) + fpu::Round(c, double(v->y) * v->y));
  // Written as a negated less-than so that a NaN speed also leaves the motion alone.
  if (!(d < double(limit))) return;
  ControllerRequest(c, self, owner, code);
  auto w = frame.New<math::Vec3f>();
  // The vector is fetched again because the request may have changed it. The stop follows even
  // when the request was refused.
  MemberSlot<uint32_t(uint32_t, uint32_t)>(c, MemberOf(c, owner, kObjMemberB), kMemberBSlotGetVector, w.address);
  auto stop = frame.New<math::Vec3f>();
  *stop = {0.0f, 0.0f, w->z};
  MemberSlot<void(uint32_t, uint32_t, uint32_t)>(c, MemberOf(c, owner, kObjMemberB), kMemberBSlotSetVector, owner,
                                                 stop.address);
}

}  // namespace

int32_t ScriptRefWithByteCall4(X86Context& c, uint32_t self, uint32_t object, int32_t tick, uint32_t third,
                               uint32_t flags) {
  // The four pushes must come before the run and keep this order, since the script tells its
  // values apart by position.
  script::kScriptRefPushArg(c, self, mainloop::kNullToZero(c, object));
  script::kScriptRefPushArg(c, self, uint32_t(tick));
  script::kScriptRefPushArg(c, self, third);
  script::kScriptRefPushArg(c, self, flags);
  return script::kScriptRefRunEntry(c, self);
}
GUEST_ROUTINE(0x10375E, ScriptRefWithByteCall4, Thiscall);

// Bit 0 of `flags` decides whether the memory is freed too. The returned address must not be used
// after such a call.
uint32_t ActionController::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0x107058, ActionController::DeletingDestructor, Thiscall);

// Ends the running action with a tick of -1 while the old state is still in place, because both
// the script and the 0x204 test need it. A queued action is dropped without a script call, as it
// never started. The state is reset last, flags included.
void ActionController::Abort(X86Context& c, uint32_t self, uint32_t object) {
  if (ActionSet(Current(self))) ScriptRefWithByteCall4(c, Current(self), object, -1, 0, Ctl(self).state);
  if (Ctl(self).state & 0x204) MembersChangeLowMask(c, object, 0, 0x200);
  ClearActionRecord(c, Current(self));
  ClearActionRecord(c, Queued(self));
  Ctl(self).state = 1;
}
GUEST_ROUTINE(0x107074, ActionController::Abort, Thiscall);

// One step: take over a queued action, run the current script if due, age the action and check its
// animation, then apply the rules of its mode. New actions are asked for through the request slot,
// so they normally start with the next step.
void ActionController::Update(X86Context& c, uint32_t self, uint32_t record) {
  const uint32_t o = memory::Load32(record);
  if (ActionSet(Queued(self))) {
    // The outgoing action gets its ending call before its record is overwritten. Resetting the
    // countdown below keeps the old action's timer from firing on the new one.
    if (ActionSet(Current(self))) ScriptRefWithByteCall4(c, Current(self), o, -1, 0, Ctl(self).state);
    world::kScriptRefWithByteAssign(c, Current(self), Queued(self));
    ClearActionRecord(c, Queued(self));
    Ctl(self).countdown = -1;
  }
  if (ActionSet(Current(self))) {
    const uint16_t t = Ctl(self).current.tick;
    const uint32_t part = Ctl(self).part;
    // The script runs on the first tick, when the part's slot 9 answers nonzero, or when the
    // countdown has reached 0. On the first tick the test skips the part, hence the separate read
    // for `third`.
    if (t == 0 || MemberSlot<uint32_t(uint32_t)>(c, part, kControllerPartTest) != 0 || Ctl(self).countdown == 0) {
      const uint32_t third = MemberSlot<uint32_t(uint32_t)>(c, part, kControllerPartTest);
      // The tick is an unsigned 16-bit value, so an ordinary run passes 0 to 65535 and cannot be
      // mistaken for the ending call's -1.
      const int32_t v = ScriptRefWithByteCall4(c, Current(self), o, t, third, Ctl(self).state);
      // A nonzero answer sets the wait until the next timed run. An answer of 5 is lowered to 4 in
      // this same step, reaches 0 four steps later, and the script runs again on the step after
      // that.
      if (v != 0) Ctl(self).countdown = int16_t(v);
      // An answer of -1 means that the script ended itself, so the record is cleared without a
      // further ending call.
      if (v == -1 && !Kept(Ctl(self).current.mode)) ClearActionRecord(c, Current(self));
    }
    if (ActionSet(Current(self))) {
      // Holds at 0xFFFF; wrapping to 0 would make a long action look new and run its script as if
      // on the first tick.
      if (t != 0xFFFF) Ctl(self).current.tick = uint16_t(t + 1);
      const uint8_t playing = MemberSlot<uint8_t(uint32_t, uint32_t)>(c, Ctl(self).part, kControllerPartKeep,
                                                                       uint32_t(Ctl(self).current.word12));
      // Here the animation ran out before the script finished, so the script is told with a tick
      // of -1 before the record goes.
      if (playing == 0 && !Kept(Ctl(self).current.mode)) {
        ScriptRefWithByteCall4(c, Current(self), o, -1, 0, Ctl(self).state);
        ClearActionRecord(c, Current(self));
      }
    }
    // Stops at -1, which leaves the timer off until a script answer sets it again.
    if (Ctl(self).countdown >= 0) Ctl(self).countdown = int16_t(Ctl(self).countdown - 1);
  }
  // Read after the steps above, so it reflects an action taken over or cleared in this step. For
  // modes below 3, Defeated comes first, then state 0x200, then 0x4.
  const uint8_t m = Ctl(self).current.mode;
  if (m < 3) {
    if (Defeated(c, o)) ControllerRequest(c, self, o, 18);
    else if (Ctl(self).state & 0x200) ControllerRequest(c, self, o, 21);
    else if (Ctl(self).state & 0x4) ControllerRequest(c, self, o, 22);
  } else if ((m == 15 || m == 16) && (Ctl(self).state & 0x2)) {
    StopWhenSlow(c, self, o, kControllerStopSpeed(), 1);
  }
  if (m == 13 || m == 14 || m == 19 || m == 20) {
    if (Defeated(c, o)) ControllerRequest(c, self, o, 18);
  } else if (m == 12 && (Ctl(self).state & 0x40)) {
    // Writes the word directly, so neither the lock test nor the owner's mask change in
    // SetStateFlags takes part.
    Ctl(self).state = (Ctl(self).state & ~kControllerStates) | 0x1;
  }
}
GUEST_ROUTINE(0x107102, ActionController::Update, Thiscall);

// Uses the active mode, so a queued action counts. Bits 0 and 1 at +12 matter only in modes 15 to
// 17, and bit 0 wins: a value of 3 asks for 12. The byte at +4 is looked at only when both are
// clear.
void ActionController::ReactToEvent(X86Context& c, uint32_t self, uint32_t record) {
  const uint32_t o = memory::Load32(record);
  const uint8_t m = memory::Load8(MemberOf(c, self, kControllerSlotActive) + offsetof(ActionRecord, mode));
  const uint32_t f = memory::Load32(record + 12);
  if (f & 3) {
    if (m == 15 || m == 16 || m == 17) ControllerRequest(c, self, o, (f & 1) ? 12 : 11);
  } else if (memory::Load8(record + 4) & 4) {
    if (Ctl(self).state & 0x40) ControllerRequest(c, self, o, 12);
    else if (m == 15 || m == 16) StopWhenSlow(c, self, o, kControllerEventStopSpeed(), 12);
  }
}
GUEST_ROUTINE(0x10739B, ActionController::ReactToEvent, Thiscall);

// Returns an address inside the controller, not a copy, and it is not null even when neither
// record is set. A caller keeping it would see the record change under it.
uint32_t ActionController::GetActiveAction(uint32_t self) {
  return ActionSet(Queued(self)) ? Queued(self) : Current(self);
}
GUEST_ROUTINE(0x10749C, ActionController::GetActiveAction, Thiscall);

namespace {

// Whether an action of code `r` may follow the running code `cur`.
bool ControllerMayFollow(const ActionController& a, uint8_t cur, uint32_t r) {
  // True from tick 15 on; it lets codes 13 and 20 follow themselves once the running action has
  // lasted that long. The tick is the current record's, even when `cur` came from a queued one.
  const bool counted = a.current.tick > 14;
  switch (cur) {
    case 0: return true;
    case 1: return r != 1;
    case 9: return r == 18 || r == 1;
    case 10: return r == 18 || r == 15 || r == 1;
    // Flag 0x8 lets any code follow 13, even 13 itself before tick 15.
    case 13: return (r == 13 ? counted : (r >= 14 && r <= 18)) || (uint8_t(a.state) & 0x8) != 0;
    case 14: return r >= 15 && r <= 18;
    case 15:
    case 16: return r == 11 || r == 12 || r == 18 || r == 1;
    case 17: return r == 17 || r == 18 || r == 12 || r == 1;
    // Nothing follows 18, and QueueAction refuses as well; Abort is the way out.
    case 18: return false;
    case 20: return r != 20 || counted;
    default: return r != cur;
  }
}

// The action names and extra effects by the case address the image's table holds for a code.
uint32_t ControllerCaseName(X86Context& c, uint32_t kase, uint32_t owner) {
  // Keyed by the address in the image's table, not by the action code, so the table decides which
  // name a code gets. The results are addresses of names for the script lookup.
  switch (kase) {
    case 0x10922D: return 0x1C7E50;
    case 0x109237: return 0x1C7E44;
    case 0x109241: return 0x1C7E38;
    case 0x10924B: return 0x1C7E28;
    case 0x109255: return 0x1C7E18;
    case 0x10925F: return 0x1C7E0C;
    case 0x109269:
      // This and the removal below take effect before the lookup, so they stand even if the script
      // has no such entry.
      components::kAttachBlockComponent(c, owner);
      return 0x1C7DFC;
    case 0x10927A: {
      const uint32_t list = MemberOf(c, owner, kObjComponents);
      const uint32_t found = MemberSlot<uint32_t(uint32_t, uint32_t)>(c, list, 2, kControllerBlockType);
      if (found != 0) MemberSlot<uint32_t(uint32_t, uint32_t)>(c, found, kObjDelete, 1u);
      return 0x1C7DEC;
    }
    case 0x1092A4: return 0x1C7DDC;
    case 0x1092AB: return 0x1C7DCC;
    case 0x1092B2: return 0x1C7DB8;
    case 0x1092B9: return 0x1C7DA4;
    case 0x1092C0: return 0x1C7D94;
    case 0x1092C7: return 0x1C7D7C;
    case 0x1092CE: return 0x1C7D68;
    case 0x1092D5: return 0x1C7D58;
    case 0x1092DC: return 0x1C7D44;
    case 0x1092E3: return 0x1C7D34;
    case 0x1092EA: return 0x1C7D24;
    case 0x1092F1: return 0x1C7D0C;
    case 0x1092F8: return 0x1C7CF4;
    default: return 0;  // the no-script case (and anything else): no action
  }
}

void ControllerSetState(X86Context& c, uint32_t self, uint32_t owner, uint32_t bits) {
  MemberSlot<uint8_t(uint32_t, uint32_t, uint32_t)>(c, self, kControllerSlotSetState, owner, bits);
}

// Looks the action's entry up by name in the owner's script and queues it; true when found.
bool ControllerQueueByName(X86Context& c, uint32_t self, uint32_t owner, uint32_t name, uint32_t code) {
  const uint32_t hooks = MemberOf(c, owner, kObjHooks);
  const uint32_t p = MemberOf(c, hooks, 1);
  uint32_t script = memory::Load32(p);
  // An owner without a script gets the empty one, so the lookup below has an object to call.
  if (script == 0) script = kControllerEmptyScript;
  guest::StackFrame frame(c);
  auto found = frame.New<script::ScriptRef>();
  auto local = frame.New<ActionRecord>();
  MemberSlot<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(c, script, 0, found.address, name, code);
  world::kScriptRefWithByteConstruct(c, local.address);
  script::kScriptRefAssign(c, local.address, found.address);
  script::kScriptRefDtor(c, found.address);
  // The queued record carries its code as its mode, which the controller's rules read.
  local->mode = uint8_t(code);
  const bool ok = int32_t(memory::Load32(local.address + 8)) != kNoScriptEntry;
  // The slot receives the address of a local, which is destroyed right after, so it must take over
  // the contents during the call.
  if (ok) MemberSlot<void(uint32_t, uint32_t)>(c, self, kControllerSlotQueue, local.address);
  local->ref.vtable = kScriptRefWithByteVtable;
  script::kScriptRefDtor(c, local.address);
  return ok;
}

}  // namespace

// The gate for new actions: checks what may follow, queues the entry found by name, then changes
// the state to match. Answers 1 when the entry was found and 0 when refused or missing. The
// refusals come first because choosing a name can already alter the owner's components.
uint8_t ActionController::Request(X86Context& c, uint32_t self, uint32_t o, uint32_t r) {
  if (r == 0 || r == 19) return 0;
  const uint8_t cur = memory::Load8(MemberOf(c, self, kControllerSlotActive) + offsetof(ActionRecord, mode));
  if (!ControllerMayFollow(Ctl(self), cur, r)) return 0;
  if ((uint8_t(Ctl(self).state) & 0x8) && r == 20) return 0;
  bool ok = false;
  if (r >= 1 && r <= kControllerRequestCases) {
    // Codes start at 1 and the table at index 0, so code 22 reads 84 bytes in, the last of its 22
    // addresses.
    const uint32_t kase = memory::Load32(kControllerRequestTable + 4 * (r - 1));
    const uint32_t name = kase == kControllerNoScriptCase ? 0 : ControllerCaseName(c, kase, o);
    if (name != 0) ok = ControllerQueueByName(c, self, o, name, r);
  }
  if (!ok) {
    // Without a script entry, 11 and 12 drop both records, whereas 21 and 22 try to return to
    // state 0x1. Update asks for 21 or 22 while state 0x200 or 0x4 lasts, so without that return
    // it would keep asking.
    if (r == 11 || r == 12) {
      ClearActionRecord(c, Current(self));
      ClearActionRecord(c, Queued(self));
    } else if (r == 21 || r == 22) {
      ControllerSetState(c, self, o, 1);
    }
    return 0;
  }
  // Byte 53 is the second byte of the state word, so its bit 0 is flag 0x100. Codes 1 and 2 leave
  // that flag and the held object as they are.
  if ((memory::Load8(self + 53) & 1) && r != 1 && r != 2) {
    MemberSlot<void(uint32_t, uint32_t)>(c, MemberOf(c, o, kObjMemberE), kMemberESlotRelease, o);
    guest::StackFrame frame(c);
    // The handle is resolved anew before each use, since the calls in between may affect the
    // object it names.
    const uint32_t carried = core::kObjectHandleGet(c, MemberOf(c, MemberOf(c, o, kObjMemberE), kMemberESlotHeldHandle));
    const uint32_t record = frame.Alloc(36);
    math::kHitRecordConstruct(c, record, carried);
    const uint32_t carried2 = core::kObjectHandleGet(c, MemberOf(c, MemberOf(c, o, kObjMemberE), kMemberESlotHeldHandle));
    const double maximum = MemberSlot<double(uint32_t)>(c, MemberOf(c, carried2, kObjMemberG), 7);
    memory::StoreF32(record + 8, float(maximum));
    const uint32_t carried3 = core::kObjectHandleGet(c, MemberOf(c, MemberOf(c, o, kObjMemberE), kMemberESlotHeldHandle));
    MemberSlot<void(uint32_t, uint32_t)>(c, carried3, 29, record);
    memory::Store8(self + 53, uint8_t(memory::Load8(self + 53) & ~1u));
    // The record lives in this frame, so it is destroyed only after slot 29 has used it and before
    // the frame ends.
    math::kHitRecordDestroy(c, record);
  }
  switch (r) {
    case 11: ControllerSetState(c, self, o, 4); break;
    case 12:
      // State 0x40 is kept here, and Update ends it once mode 12 is running; otherwise 12 enters
      // 0x200, written as 512.
      if (!(uint8_t(Ctl(self).state) & 0x40)) ControllerSetState(c, self, o, 512);
      break;
    case 17: ControllerSetState(c, self, o, 512); break;
    case 18:
      if (!(LevelSpotFlags & 4) && (uint8_t(Ctl(self).state) & 0x2)) ControllerSetState(c, self, o, 1);
      break;
    case 21:
    // Leaving 0x4 or 0x200 through the setter also clears the owner's 0x200 mask bit, unless the
    // lock holds the state.
    case 22: ControllerSetState(c, self, o, 1); break;
    default: break;
  }
  return 1;
}
GUEST_ROUTINE(0x1090D8, ActionController::Request, Thiscall);

}  // namespace members
