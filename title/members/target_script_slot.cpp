// TargetScriptSlot's routines: construction and teardown, assigning and promoting scripts,
// the per-step update that raises events and calls the script, and the mode accessors.

#include "title/members/target_script_slot.h"

#include "host/runtime/dispatch.h"
#include "title/members/entries.h"
#include "title/members/member_calls.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/world/entries.h"

namespace members {
namespace {

using guest::Thiscall;

// The reach test of a character and a body (BodyOverlapTest): the target member answers as the
// body, with its target as the body's owner.
constexpr uint32_t kSlotMemberFStep = 1;     // (record, notify)
constexpr uint32_t kSlotMemberFReached = 3;  // () -> byte

bool SlotScriptSet(uint32_t script) {
  const SlotScript& s = memory::Ref<SlotScript>(script);
  return s.ref.entry != kNoScriptEntry || s.callback != 0;
}

// Assigns an empty script (built on the stack and destroyed again) to `at`.
void SlotClearScript(X86Context& c, uint32_t at) {
  guest::StackFrame frame(c);
  auto empty = frame.New<SlotScript>();
  components::kScriptRefWithWordConstruct(c, empty.address);
  components::kScriptRefWithWordAssign(c, at, empty.address);
  empty->ref.vtable = kScriptRefWithWordVtable;
  script::kScriptRefDtor(c, empty.address);
}

}  // namespace

int32_t SlotScriptCall3(X86Context& c, uint32_t self, uint32_t object, uint32_t tick, uint32_t flags) {
  const uint32_t callback = memory::Ref<SlotScript>(self).callback;
  if (callback != 0) return guest::CallAt<guest::Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(c, callback, object, tick, flags);
  script::kScriptRefPushArg(c, self, mainloop::kNullToZero(c, object));
  script::kScriptRefPushArg(c, self, tick);
  script::kScriptRefPushArg(c, self, flags);
  return script::kScriptRefRunEntry(c, self);
}
GUEST_ROUTINE(0x10379F, SlotScriptCall3, Thiscall);

uint32_t TargetScriptSlot::Construct(X86Context& c, uint32_t self) {
  memory::Store32(self, kTargetScriptSlotVtable);
  kMemberFConstruct(c, self + offsetof(TargetScriptSlot, target));
  components::kScriptRefWithWordConstruct(c, self + offsetof(TargetScriptSlot, current));
  components::kScriptRefWithWordConstruct(c, self + offsetof(TargetScriptSlot, queued));
  TargetScriptSlot& s = memory::Ref<TargetScriptSlot>(self);
  s.countdown = -1;
  s.events = 0;
  s.word88 = 0;
  s.mode = 34;
  return self;
}
GUEST_ROUTINE(0x1074C9, TargetScriptSlot::Construct, Thiscall);

void TargetScriptSlot::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kTargetScriptSlotVtable);
  memory::Store32(self + offsetof(TargetScriptSlot, queued), kScriptRefWithWordVtable);
  script::kScriptRefDtor(c, self + offsetof(TargetScriptSlot, queued));
  memory::Store32(self + offsetof(TargetScriptSlot, current), kScriptRefWithWordVtable);
  script::kScriptRefDtor(c, self + offsetof(TargetScriptSlot, current));
  kMemberFDestroy(c, self + offsetof(TargetScriptSlot, target));
}
GUEST_ROUTINE(0x107502, TargetScriptSlot::Destroy, Thiscall);

void TargetScriptSlot::Assign(X86Context& c, uint32_t self, uint32_t source) {
  const uint32_t current = self + offsetof(TargetScriptSlot, current);
  if (SlotScriptSet(current)) {
    components::kScriptRefWithWordAssign(c, self + offsetof(TargetScriptSlot, queued), source);
    return;
  }
  components::kScriptRefWithWordAssign(c, current, source);
  TargetScriptSlot& s = memory::Ref<TargetScriptSlot>(self);
  s.countdown = SlotScriptSet(current) ? 1 : -1;
  s.events = 0;
}
GUEST_ROUTINE(0x1076C3, TargetScriptSlot::Assign, Thiscall);

uint32_t TargetScriptSlot::GetActiveScript(uint32_t self) {
  const uint32_t queued = self + offsetof(TargetScriptSlot, queued);
  return SlotScriptSet(queued) ? queued : self + offsetof(TargetScriptSlot, current);
}
GUEST_ROUTINE(0x107717, TargetScriptSlot::GetActiveScript, Thiscall);

void TargetScriptSlot::Update(X86Context& c, uint32_t self, uint32_t record, uint32_t notify) {
  const uint32_t current = self + offsetof(TargetScriptSlot, current);
  const uint32_t queued = self + offsetof(TargetScriptSlot, queued);
  if (SlotScriptSet(queued)) {
    components::kScriptRefWithWordAssign(c, current, queued);
    SlotClearScript(c, queued);
    memory::Ref<TargetScriptSlot>(self).events = 0;
    memory::Ref<TargetScriptSlot>(self).countdown = 1;
  }
  if (!SlotScriptSet(current)) return;
  {
    TargetScriptSlot& s = memory::Ref<TargetScriptSlot>(self);
    if (s.countdown > 1) {
      --s.countdown;
    } else if (s.countdown == 1) {
      s.events |= 1;
      s.countdown = 0;
    }
  }
  const uint16_t t = memory::Ref<TargetScriptSlot>(self).current.tick;
  if (t != 0) memory::Ref<TargetScriptSlot>(self).current.tick = uint16_t(t + 1);
  const uint32_t recordFlags = memory::Load32(record + 24);
  if (recordFlags & 3) {
    TargetScriptSlot& s = memory::Ref<TargetScriptSlot>(self);
    s.events = uint16_t((s.events & ~6u) | ((recordFlags & 1) ? 2u : 4u));
  }
  const uint32_t target = self + offsetof(TargetScriptSlot, target);
  MemberSlot<void(uint32_t, uint32_t, uint32_t)>(c, target, kSlotMemberFStep, record, notify);
  if (uint8_t(notify) == 0) return;
  if (MemberSlot<uint8_t(uint32_t)>(c, target, kSlotMemberFReached) != 0 &&
      (memory::Ref<TargetScriptSlot>(self).events & 0x10) == 0) {
    TargetScriptSlot& s = memory::Ref<TargetScriptSlot>(self);
    s.events = uint16_t((s.events & 0xFF8F) | 0x30);
  } else if (MemberSlot<uint8_t(uint32_t)>(c, target, kSlotMemberFReached) == 0 &&
             (memory::Ref<TargetScriptSlot>(self).events & 0x10) != 0) {
    TargetScriptSlot& s = memory::Ref<TargetScriptSlot>(self);
    s.events = uint16_t((s.events & 0xFF8F) | 0x40);
  }
  const uint32_t object = memory::Load32(record);
  {
    const bool reach = world::kBodyOverlapTest(c, object, target);
    TargetScriptSlot& s = memory::Ref<TargetScriptSlot>(self);
    if (reach) {
      s.events |= 0x100;
      s.word88 |= 0x100;
    } else {
      s.events &= uint16_t(~0x100u);
      s.word88 &= uint16_t(~0x100u);
    }
  }
  const uint16_t flags = memory::Ref<TargetScriptSlot>(self).events;
  if ((flags & 0x1E7) == 0) return;
  const int32_t v = SlotScriptCall3(c, current, object, t, flags);
  TargetScriptSlot& s = memory::Ref<TargetScriptSlot>(self);
  if (v != 0) s.countdown = v;
  s.events &= 0xFE18;
  if (s.countdown == -1) SlotClearScript(c, current);
  if (t == 0) memory::Ref<TargetScriptSlot>(self).current.tick = 1;
}
GUEST_ROUTINE(0x10752F, TargetScriptSlot::Update, Thiscall);

void TargetScriptSlot::Reset(X86Context& c, uint32_t self) {
  SlotClearScript(c, self + offsetof(TargetScriptSlot, current));
  SlotClearScript(c, self + offsetof(TargetScriptSlot, queued));
  TargetScriptSlot& s = memory::Ref<TargetScriptSlot>(self);
  s.countdown = -1;
  s.events = 0;
  s.word88 = 0;
  s.mode = 34;
}
GUEST_ROUTINE(0x104DCE, TargetScriptSlot::Reset, Thiscall);

// The MemberF's slot 2 runs with the caller's arguments and return address.
void TargetScriptSlotForwardToTarget(X86Context& c) {
  const uint32_t target = c.ecx + offsetof(TargetScriptSlot, target);
  c.ecx = target;
  dispatch::JumpIndirect(c, core::VirtualSlot(target, 2));
}
GUEST_ROUTINE(0x104E2D, TargetScriptSlotForwardToTarget, guest::Raw);

void TargetScriptSlot::SetModeFlags(uint32_t self, uint32_t r) {
  uint16_t w = memory::Ref<TargetScriptSlot>(self).mode;
  const uint8_t lw = uint8_t(w);
  if ((r & 1) && !(lw & 1)) r &= ~6u;
  else if ((r & 2) && !(lw & 2)) r &= ~5u;
  else if ((r & 4) && !(lw & 4)) r &= ~3u;
  if (r & 7) w &= uint16_t(~7u);
  if ((r & 0x10) && !(lw & 0x10)) r &= ~0x20u;
  else if ((r & 0x20) && !(lw & 0x20)) r &= ~0x10u;
  if (r & 0x30) w &= uint16_t(~0x30u);
  memory::Ref<TargetScriptSlot>(self).mode = uint16_t(w | r);
}
GUEST_ROUTINE(0x104E35, TargetScriptSlot::SetModeFlags, Thiscall);

uint32_t TargetScriptSlot::GetModeFlags(uint32_t self) { return memory::Ref<TargetScriptSlot>(self).mode; }
GUEST_ROUTINE(0x104EB0, TargetScriptSlot::GetModeFlags, Thiscall);
uint32_t TargetScriptSlot::GetWord88(uint32_t self) { return memory::Ref<TargetScriptSlot>(self).word88; }
GUEST_ROUTINE(0x104EB5, TargetScriptSlot::GetWord88, Thiscall);
void TargetScriptSlot::SetWord88(uint32_t self, uint32_t value) {
  memory::Ref<TargetScriptSlot>(self).word88 = uint16_t(value);
}
GUEST_ROUTINE(0x104EBA, TargetScriptSlot::SetWord88, Thiscall);
void TargetScriptSlot::ClearTickWord(uint32_t self) { memory::Ref<TargetScriptSlot>(self).current.tick = 0; }
GUEST_ROUTINE(0x104EC6, TargetScriptSlot::ClearTickWord, Thiscall);

}  // namespace members
