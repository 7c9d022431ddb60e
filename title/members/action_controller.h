#pragma once
// ActionController, the member of a character's parts that decides which scripted action
// the character performs: the current and the queued action, and a word whose low bits form
// an exclusive state and whose other bits are independent flags.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/object_system.h"
#include "title/script/script_manager.h"

namespace members {

inline constexpr uint32_t kActionControllerVtable = 0x1C792C;

// A script reference with two 16-bit words and a mode byte.
struct ActionRecord {
  script::ScriptRef ref;  // +0   entry parameter +8
  uint16_t word12;        // +12  animation
  uint16_t tick;          // +14
  uint8_t mode;           // +16
  uint8_t pad17[3];
};
static_assert(sizeof(ActionRecord) == 20 && offsetof(ActionRecord, tick) == 14 && offsetof(ActionRecord, mode) == 16);

struct ActionController {
  uint32_t vtable;       // +0
  uint32_t part;         // +4   the AnimatedPart it drives
  ActionRecord current;  // +8
  ActionRecord queued;   // +28
  int16_t countdown;     // +48  -1 when built
  uint16_t pad50;
  uint32_t state;        // +52  exclusive state (mask 0x247) and flags; 1 when built

  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t part);  // ActionController::ActionController
  static void Destroy(X86Context& c, uint32_t self);
  static void OnHit(X86Context& c, uint32_t self, uint32_t record);
  static void QueueAction(X86Context& c, uint32_t self, uint32_t action);
  static uint8_t SetStateFlags(X86Context& c, uint32_t self, uint32_t owner, uint32_t request);
  static void ClearStateFlags(X86Context& c, uint32_t self, uint32_t owner, uint32_t request);
  static uint32_t IsIdle(uint32_t self);
  static uint32_t IsFreeToAct(uint32_t self);
  static uint32_t PlayCurrentAnimation(X86Context& c, uint32_t self, uint32_t a1, uint32_t a2);
  static uint32_t PlayAnimationWithMode(X86Context& c, uint32_t self, uint32_t a1, uint32_t a2);
  static uint32_t PlayAnimation(X86Context& c, uint32_t self, uint32_t a1, uint32_t a2);
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void Abort(X86Context& c, uint32_t self, uint32_t object);
  static void Update(X86Context& c, uint32_t self, uint32_t record);
  static void ReactToEvent(X86Context& c, uint32_t self, uint32_t record);
  static uint32_t GetActiveAction(uint32_t self);
  static uint8_t Request(X86Context& c, uint32_t self, uint32_t object, uint32_t code);
};
static_assert(sizeof(ActionController) == 56 && offsetof(ActionController, current) == 8 &&
              offsetof(ActionController, queued) == 28 && offsetof(ActionController, countdown) == 48 &&
              offsetof(ActionController, state) == 52);

// ActionController's table slots.
inline constexpr uint32_t kControllerSlotHit = 2;
inline constexpr uint32_t kControllerSlotEvent = 3;
inline constexpr uint32_t kControllerSlotQueue = 4;
inline constexpr uint32_t kControllerSlotRequest = 5;
inline constexpr uint32_t kControllerSlotSetState = 6;
inline constexpr uint32_t kControllerSlotActive = 9;

// The exclusive states of the state word.
inline constexpr uint32_t kControllerStates = 0x247;
// The lock byte: while its bit 2 is set the states 0x1, 0x4, 0x200 and 0x40 cannot be entered.
using core::LevelSpotFlags;  // the same byte

// Assigns an empty action record to `at` (a local empty record, assigned and destroyed).
void ClearActionRecord(X86Context& c, uint32_t at);

// Runs an action's script with its four values: object, tick (-1 = ending), a third value and
// the controller's flag word.
int32_t ScriptRefWithByteCall4(X86Context& c, uint32_t self, uint32_t object, int32_t tick, uint32_t third,
                               uint32_t flags);

// Shared accessors that lie beside the controller.
uint32_t GetMember52(uint32_t self);
uint32_t GetMember4(uint32_t self);
uint32_t ReturnZeroTwoArguments(uint32_t self, uint32_t a, uint32_t b);
uint32_t GetEmptyAction(uint32_t self);

}  // namespace members
