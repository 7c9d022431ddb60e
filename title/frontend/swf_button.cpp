/*
 * Keeps a button as linked lists: records that place child characters, and conditions that each
 * hold a list of actions. AddAction gathers actions on a pending list and AddCondition moves that
 * list into a new condition, so actions have to be added before the condition they belong to.
 * TakeTransitionActions later looks a list up and hands it out through one shared holder. Draw and
 * TickVisibleChildren reach only the children whose state flags meet stateMask. The button owns
 * its records, conditions and actions, but not the child characters.
 */
#include "title/frontend/swf_button.h"

#include "host/runtime/memory.h"
#include "title/frontend/swf_characters.h"
#include "title/frontend/swf_texts.h"
#include "title/core/entries.h"
#include "title/frontend/entries.h"

namespace frontend {
namespace {

using guest::Thiscall;

const dispatch::OwnedVtable kSwfButtonTable = SwfCharacterTable(
    "SwfButton", {{kSwfSlotDelete, &guest::Thunk<&SwfButtonOps::DeletingDestructor, Thiscall>},
                  {kSwfSlotAcceptsEvents, &guest::Thunk<&SwfButtonOps::AcceptsEvents, Thiscall>},
                  {kSwfSlotHandleEvent, &guest::Thunk<&SwfButtonOps::TakeTransitionActions, Thiscall>},
                  {kSwfSlotDraw, &guest::Thunk<&SwfButtonOps::Draw, Thiscall>},
                  {kSwfSlotTick, &guest::Thunk<&SwfButtonOps::TickVisibleChildren, Thiscall>}});

SwfButton& Button(uint32_t self) { return memory::Ref<SwfButton>(self); }
SwfButtonRecord& ButtonRecord(uint32_t r) { return memory::Ref<SwfButtonRecord>(r); }
SwfAction& ButtonAction(uint32_t a) { return memory::Ref<SwfAction>(a); }

// One common bit is enough: with the mask at 1, flags of 9 show the child and flags of 8 hide it.
bool Visible(uint32_t self, uint32_t record) {
  return (ButtonRecord(record).stateFlags & uint32_t(Button(self).stateMask)) != 0;
}

void FreeActions(X86Context& c, uint32_t action) {
  while (action != 0) {
    // The next link has to be read first, as the destructor clears it and the record is then
    // freed.
    const uint32_t next = ButtonAction(action).next;
    kSwfActionOpsDestruct(c, action);
    core::kMemFreeUncounted(c, action);
    action = next;
  }
}

}  // namespace

uint32_t SwfButtonOps::Vtable() { return kSwfButtonTable.address(); }

uint32_t SwfButtonOps::Construct(X86Context& c, uint32_t self, uint16_t id, int32_t interactive) {
  kSwfCharacterOpsConstruct(c, self, kSwfButton, id);
  memory::FillGuest(self + sizeof(SwfCharacter), 0, sizeof(SwfButton) - sizeof(SwfCharacter));
  SwfButton& b = Button(self);
  b.base.vtable = kSwfButtonTable.address();
  b.interactive = interactive;
  // Has to come after the fill, which would wipe the fields that start at 1.
  ResetState(self);
  return self;
}
GUEST_ROUTINE(kSwfButtonConstructAt, SwfButtonOps::Construct, Thiscall);

void SwfButtonOps::AddRecord(uint32_t self, uint32_t record) {
  ButtonRecord(record).next = 0;
  // Following the address of the link itself lets an empty list need no case of its own. Records
  // stay in the order they were added, which is also the order they are drawn in.
  uint32_t* link = &Button(self).records;
  while (*link != 0) link = &ButtonRecord(*link).next;
  *link = record;
}
GUEST_ROUTINE(kSwfButtonAddRecordAt, SwfButtonOps::AddRecord, Thiscall);

void SwfButtonOps::AddAction(uint32_t self, uint32_t action) {
  // Whatever followed the action before is cut off, so a chain has to be added one action at a
  // time.
  ButtonAction(action).next = 0;
  uint32_t tail = Button(self).pendingActions;
  if (tail == 0) {
    ButtonAction(action).prev = 0;
    Button(self).pendingActions = action;
    return;
  }
  while (ButtonAction(tail).next != 0) tail = ButtonAction(tail).next;
  ButtonAction(action).prev = tail;
  ButtonAction(tail).next = action;
}
GUEST_ROUTINE(kSwfButtonAddActionAt, SwfButtonOps::AddAction, Thiscall);

void SwfButtonOps::AddCondition(X86Context& c, uint32_t self, uint16_t condition) {
  const uint32_t record = core::kAllocWithTagA(c, sizeof(SwfButtonCondition));
  // On a failed allocation nothing has changed yet, and the actions stay pending.
  if (record == 0) return;
  SwfButtonCondition& r = memory::Ref<SwfButtonCondition>(record);
  r.condition = condition;
  r.actions = Button(self).pendingActions;
  // New conditions go to the front, so of two with the same value the later one is found first.
  r.next = Button(self).conditions;
  Button(self).conditions = record;
  // The condition owns the list from here on; left in place, the pointer would make Destruct free
  // the same actions twice.
  Button(self).pendingActions = 0;
}
GUEST_ROUTINE(kSwfButtonAddConditionAt, SwfButtonOps::AddCondition, Thiscall);

// The value must match exactly; this is no bit test, so a condition of 3 is not found by 1. The
// result is 0 both for no match and for a condition without actions.
uint32_t SwfButtonOps::FindConditionActions(uint32_t self, uint16_t condition) {
  for (uint32_t r = Button(self).conditions; r != 0; r = memory::Ref<SwfButtonCondition>(r).next)
    if (memory::Ref<SwfButtonCondition>(r).condition == condition) return memory::Ref<SwfButtonCondition>(r).actions;
  return 0;
}
GUEST_ROUTINE(kSwfButtonFindConditionActionsAt, SwfButtonOps::FindConditionActions, Thiscall);

// The shared holder is overwritten by the next call: the caller runs the actions first.
uint32_t SwfButtonOps::TakeTransitionActions(X86Context& c, uint32_t self, int32_t code) {
  // The holder is constructed once, on first use, and then serves every button.
  if (SwfButtonTransitionMade == 0) {
    kSwfActionOpsConstruct(c, SwfButtonTransition);
    SwfButtonTransitionMade = 1;
  }
  SwfAction& holder = ButtonAction(SwfButtonTransition);
  holder.code = 0;
  // Without this, a call that finds nothing would hand out the list of the call before. The holder
  // only borrows its list, which the condition still owns.
  holder.next = 0;
  SwfButton& b = Button(self);
  // Brings stateD level with stateC, which ends the notifications that Draw sends while they
  // differ.
  b.stateD = b.stateC;
  b.stateB = b.stateA;
  if (code == 0) {
    // Code 0 only puts the mask back to its starting value; no condition is looked up.
    b.stateMask = 1;
  } else if (b.conditions != 0) {
    // Conditions are 16 bits wide, so only the low half of the code counts.
    ButtonAction(SwfButtonTransition).next = FindConditionActions(self, uint16_t(code));
  }
  return ButtonAction(SwfButtonTransition).next != 0 ? SwfButtonTransition : 0;
}
GUEST_ROUTINE(kSwfButtonTakeTransitionActionsAt, SwfButtonOps::TakeTransitionActions, Thiscall);

void SwfButtonOps::ResetState(uint32_t self) {
  SwfButton& b = Button(self);
  b.stateA = b.stateB = 0;
  // stateC and stateD start equal, so a first draw notifies no child.
  b.stateC = b.stateMask = b.stateD = 1;
}
GUEST_ROUTINE(kSwfButtonResetStateAt, SwfButtonOps::ResetState, Thiscall);

void SwfButtonOps::Draw(X86Context& c, uint32_t self, uint32_t entry, uint32_t matrix, uint32_t transform) {
  for (uint32_t r = Button(self).records; r != 0; r = ButtonRecord(r).next) {
    const uint32_t child = ButtonRecord(r).character;
    if (child == 0 || !Visible(self, r)) continue;
    // The product matrix lives in this frame and is gone after the round, so a child may use it
    // only during its draw.
    guest::StackFrame frame(c);
    const uint32_t world = frame.Alloc(sizeof(SwfMatrix));
    kSwfMatrixOpsMultiply(c, matrix, world, r + uint32_t(offsetof(SwfButtonRecord, matrix)));
    // A transform from the caller replaces the record's own; the two are not combined.
    const uint32_t ct = transform != 0 ? transform : ButtonRecord(r).colorTransform;
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        c, SwfCharacterSlotAddress(child, kSwfSlotDraw), child, entry, world, ct);
    // Nothing here makes the two states equal, so each draw repeats the notice until
    // TakeTransitionActions or ResetState does.
    if (Button(self).stateD != Button(self).stateC)
      guest::CallAt<Thiscall, void(uint32_t)>(c, SwfCharacterSlotAddress(child, kSwfSlotNotify), child);
  }
}
GUEST_ROUTINE(kSwfButtonDrawAt, SwfButtonOps::Draw, Thiscall);

void SwfButtonOps::TickVisibleChildren(X86Context& c, uint32_t self) {
  for (uint32_t r = Button(self).records; r != 0; r = ButtonRecord(r).next) {
    const uint32_t child = ButtonRecord(r).character;
    // A hidden child is not ticked, so it stands still until its state shows again.
    if (child != 0 && Visible(self, r))
      guest::CallAt<Thiscall, void(uint32_t)>(c, SwfCharacterSlotAddress(child, kSwfSlotTick), child);
  }
}
GUEST_ROUTINE(kSwfButtonTickVisibleChildrenAt, SwfButtonOps::TickVisibleChildren, Thiscall);

// A button answers the display list's event question when it was made interactive.
uint32_t SwfButtonOps::AcceptsEvents(uint32_t self) { return Button(self).interactive != 0 ? 1 : 0; }
GUEST_ROUTINE(kSwfButtonAcceptsEventsAt, SwfButtonOps::AcceptsEvents, Thiscall);

void SwfButtonOps::Destruct(X86Context& c, uint32_t self) {
  SwfButton& b = Button(self);
  // These are the actions that no condition has claimed yet.
  FreeActions(c, b.pendingActions);
  b.pendingActions = 0;
  for (uint32_t r = b.records; r != 0;) {
    const uint32_t next = ButtonRecord(r).next;
    // The record's colour transform is freed with it, while the character it names is left alone.
    if (ButtonRecord(r).colorTransform != 0) core::kMemFreeUncounted(c, ButtonRecord(r).colorTransform);
    core::kMemFreeUncounted(c, r);
    r = next;
  }
  Button(self).records = 0;
  for (uint32_t r = Button(self).conditions; r != 0;) {
    // The condition is copied out because its next link is still needed after the memory is freed.
    const SwfButtonCondition cond = memory::Ref<SwfButtonCondition>(r);
    FreeActions(c, cond.actions);
    core::kMemFreeUncounted(c, r);
    r = cond.next;
  }
  Button(self).conditions = 0;
  // The base part goes last, once the lists are empty.
  kSwfCharacterOpsDestruct(c, self, 0);
}
GUEST_ROUTINE(kSwfButtonDestructAt, SwfButtonOps::Destruct, Thiscall);

uint32_t SwfButtonOps::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destruct(c, self);
  // Without bit 0 only the contents are destroyed and the storage stays with the caller.
  if (flags & 1) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(kSwfButtonDeletingDestructorAt, SwfButtonOps::DeletingDestructor, Thiscall);

}  // namespace frontend
