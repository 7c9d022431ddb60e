#pragma once
// Components that tie an owner to a script or answer questions about it: one remembers the
// hits its owner takes and runs a script for them on its next update, one runs a script on
// each update with a running count, one answers four questions from a flag word and can strip
// knock-back from hits; beside them the one-line visitor methods and three tests of owner bytes.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/components/registered_object.h"

namespace components {

// The script event component's record is ScriptHandleComponent: its ScriptRef at +12 (the
// entry parameter 0x7FFFFFFF at +20 marks it for deletion), the attacker of the last recorded
// hit at +24 and the pending hit flags at +28.
bool ScriptEventComponentUpdate(X86Context& c, uint32_t self, uint32_t record);
void ScriptEventComponentRecordDamage(X86Context& c, uint32_t self, uint32_t event);
uint32_t ScriptEventComponentAccept(X86Context& c, uint32_t self, uint32_t visitor);
bool ScriptEventComponentTakeOver(X86Context& c, uint32_t self, uint32_t other);

// The script counter's record is ScriptComponent: its ScriptRef at +12 and the count at +24.
bool ScriptCounterComponentUpdate(X86Context& c, uint32_t self, uint32_t record);
uint32_t ScriptCounterComponentAccept(X86Context& c, uint32_t self, uint32_t visitor);
bool ScriptCounterComponentTakeOver(X86Context& c, uint32_t self, uint32_t other);

uint32_t AcceptVisitorSlot11(X86Context& c, uint32_t self, uint32_t visitor);
uint32_t AcceptVisitorSlot7(X86Context& c, uint32_t self, uint32_t visitor);
uint32_t AcceptVisitorSlot6(X86Context& c, uint32_t self, uint32_t visitor);

struct FlagsComponent {
  RegisteredObject base;
  uint32_t flags;  // +12: bits 0 to 3 the four questions, bit 4 strips knock-back

  static bool IsBit0Clear(uint32_t self, uint32_t unused);
  static bool IsBit1Clear(uint32_t self, uint32_t unused);
  static bool IsBit2Clear(uint32_t self, uint32_t unused);
  static bool IsBit3Clear(uint32_t self, uint32_t unused);
  static bool TakeOver(uint32_t self, uint32_t other);
  static void FilterDamageEvent(uint32_t self, uint32_t event);
};
static_assert(sizeof(FlagsComponent) == 16 && offsetof(FlagsComponent, flags) == 12);

bool IsOwnerByte1176Clear(X86Context& c, uint32_t self);
bool IsOwnerByte1149Clear(X86Context& c, uint32_t self);
uint8_t GetOwnerByte1174(X86Context& c, uint32_t self);

// What these components read and write of a hit's record.
inline constexpr uint32_t kHitRecordAttacker = 4;   // ObjectHandle
inline constexpr uint32_t kHitRecordFlags = 16;     // u32
inline constexpr uint32_t kHitRecordFlagsHigh = 18; // u16, the flags' upper half
inline constexpr uint32_t kHitRecordImpulse = 20;   // three floats
inline constexpr int32_t kScriptRefDeleteMark = 0x7FFFFFFF;

}  // namespace components
