#pragma once
// TargetScriptSlot, the member that couples a target (a MemberF) with a script reacting to
// what happens on the way to it: a current and a queued script, a countdown the script sets,
// a tick word and a word of pending events.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/members/member_f.h"
#include "title/script/script_manager.h"

namespace members {

inline constexpr uint32_t kTargetScriptSlotVtable = 0x1C7ADC;

// A script reference with a native callback word and two 16-bit words.
struct SlotScript {
  script::ScriptRef ref;  // +0   entry parameter +8
  uint32_t callback;      // +12
  uint16_t word16;        // +16
  uint16_t tick;          // +18
};
static_assert(sizeof(SlotScript) == 20 && offsetof(SlotScript, callback) == 12 && offsetof(SlotScript, tick) == 18);

struct TargetScriptSlot {
  uint32_t vtable;     // +0
  MemberF target;      // +4
  SlotScript current;  // +40  tick word +58
  SlotScript queued;   // +60
  int32_t countdown;   // +80  -1 when built
  uint16_t mode;       // +84  34 when built
  uint16_t events;     // +86
  uint16_t word88;     // +88  bit 8 mirrors the reach test
  uint16_t pad90;

  static uint32_t Construct(X86Context& c, uint32_t self);  // TargetScriptSlot::TargetScriptSlot
  static void Destroy(X86Context& c, uint32_t self);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Update(X86Context& c, uint32_t self, uint32_t record, uint32_t notify);
  static void Assign(X86Context& c, uint32_t self, uint32_t source);
  static uint32_t GetActiveScript(uint32_t self);
  static void Reset(X86Context& c, uint32_t self);
  static void SetModeFlags(uint32_t self, uint32_t request);
  static uint32_t GetModeFlags(uint32_t self);
  static uint32_t GetWord88(uint32_t self);
  static void SetWord88(uint32_t self, uint32_t value);
  static void ClearTickWord(uint32_t self);
};
static_assert(sizeof(TargetScriptSlot) == 92 && offsetof(TargetScriptSlot, target) == 4 &&
              offsetof(TargetScriptSlot, current) == 40 && offsetof(TargetScriptSlot, queued) == 60 &&
              offsetof(TargetScriptSlot, countdown) == 80 && offsetof(TargetScriptSlot, mode) == 84 &&
              offsetof(TargetScriptSlot, events) == 86 && offsetof(TargetScriptSlot, word88) == 88);

// Runs a slot script with three values (its callback instead when one is set).
void TargetScriptSlotForwardToTarget(X86Context& c);

int32_t SlotScriptCall3(X86Context& c, uint32_t self, uint32_t object, uint32_t tick, uint32_t flags);

}  // namespace members
