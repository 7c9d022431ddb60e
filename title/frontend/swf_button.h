#pragma once
// The button character: child records shown in the button states they name, the plain
// actions of a DefineButton record, and the condition records of a DefineButton2 record,
// each a condition code with its actions. The menus find a pad button's actions through it.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_records.h"

namespace frontend {

inline constexpr uint32_t kSwfButtonConstructAt = FrontEndEntry(0x100);             // (id, interactive) -> this
inline constexpr uint32_t kSwfButtonAddRecordAt = FrontEndEntry(0x101);             // (record)
inline constexpr uint32_t kSwfButtonAddActionAt = FrontEndEntry(0x102);             // (action)
inline constexpr uint32_t kSwfButtonAddConditionAt = FrontEndEntry(0x103);          // (condition code)
inline constexpr uint32_t kSwfButtonFindConditionActionsAt = FrontEndEntry(0x104);  // (code) -> actions
inline constexpr uint32_t kSwfButtonTakeTransitionActionsAt = FrontEndEntry(0x105); // (code) -> holder or null
inline constexpr uint32_t kSwfButtonResetStateAt = FrontEndEntry(0x106);            // ()
inline constexpr uint32_t kSwfButtonDrawAt = FrontEndEntry(0x107);                  // (entry, matrix, cxform)
inline constexpr uint32_t kSwfButtonTickVisibleChildrenAt = FrontEndEntry(0x108);   // ()
inline constexpr uint32_t kSwfButtonDestructAt = FrontEndEntry(0x109);              // ()
inline constexpr uint32_t kSwfButtonDeletingDestructorAt = FrontEndEntry(0x10A);    // (flags) -> this
inline constexpr uint32_t kSwfButtonAcceptsEventsAt = FrontEndEntry(0x10B);         // () -> truth value

struct SwfButtonRecord {
  uint32_t stateFlags;      // +0  the button states the child shows in
  uint32_t character;       // +4  or null
  uint16_t depth;           // +8
  uint16_t pad10;
  SwfMatrix matrix;         // +12
  uint32_t colorTransform;  // +36 owned, or null
  uint32_t next;            // +40
};
static_assert(sizeof(SwfButtonRecord) == 44 && offsetof(SwfButtonRecord, colorTransform) == 36);

struct SwfButtonCondition {
  uint32_t condition;  // +0 state-transition bits, key code in bits 9 to 15
  uint32_t actions;    // +4 SwfAction list
  uint32_t next;       // +8
};
static_assert(sizeof(SwfButtonCondition) == 12);

struct SwfButton {
  SwfCharacter base;        // +0
  int32_t interactive;      // +40
  uint32_t records;         // +44 in file order
  uint32_t pendingActions;  // +48
  uint32_t conditions;      // +52 newest first
  int32_t word56;           // +56
  int32_t stateA;           // +60
  int32_t stateB;           // +64
  int32_t stateC;           // +68
  int32_t stateMask;        // +72 state bits whose records are shown
  int32_t stateD;           // +76
};
static_assert(sizeof(SwfButton) == 80 && offsetof(SwfButton, stateMask) == 72);

// The action record every button hands its found actions back in; made on first use.
GUEST_UNLOCATED_DATA(SwfButtonTransition, 30, 0x20000, sizeof(SwfAction));
GUEST_UNLOCATED_GLOBAL(uint8_t, SwfButtonTransitionMade, 30, 0x20030, 0);

struct SwfButtonOps {
  static uint32_t Vtable();
  static uint32_t Construct(X86Context& c, uint32_t self, uint16_t id, int32_t interactive);
  static void AddRecord(uint32_t self, uint32_t record);
  static void AddAction(uint32_t self, uint32_t action);
  static void AddCondition(X86Context& c, uint32_t self, uint16_t condition);
  static uint32_t FindConditionActions(uint32_t self, uint16_t condition);
  static uint32_t TakeTransitionActions(X86Context& c, uint32_t self, int32_t code);
  static void ResetState(uint32_t self);
  static void Draw(X86Context& c, uint32_t self, uint32_t entry, uint32_t matrix, uint32_t transform);
  static void TickVisibleChildren(X86Context& c, uint32_t self);
  static uint32_t AcceptsEvents(uint32_t self);
  static void Destruct(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
};

}  // namespace frontend
