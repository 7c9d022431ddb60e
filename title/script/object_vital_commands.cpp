// Script commands that reach a named object's vital statistics, its value operation, its
// model and its animation player.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/script/entries.h"
#include "title/script/fixed_string.h"
#include "title/script/object_command_support.h"
#include "title/script/object_vital_commands.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"
#include "title/animation/entries.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Object operations: slot 40 returns the vital statistics, slot 35 the model holder.
constexpr uint32_t kSlotVitals = 40;
constexpr uint32_t kSlotModel = 35;
// Stands in for the image's slot of the world objects' one-integer value operation, which
// no caller elsewhere names.
constexpr uint32_t kSlotReceiveValue = 41;
// Vital statistics: slot 9 reads the current value, slot 10 sets it.
constexpr uint32_t kVitalSlotGetValue = 9;
constexpr uint32_t kVitalSlotSetValue = 10;
// The model's seventh operation gives the sub-object whose sixth takes (object, event).
constexpr uint32_t kModelSlotEventTarget = 6;
constexpr uint32_t kEventTargetSlotSend = 5;
constexpr uint32_t kDeactivatedEvent = 18;
constexpr uint32_t kDeactivatedBit = 0x800000;
constexpr uint32_t kDeactivateBits = 0x2800200;
// The animation player sits where the animated world objects keep it; its track count is
// its byte +4. Its flag byte stands in at +6, the low byte of the word whose bit 0x80 the
// animated objects test as their own animation flag.
constexpr uint32_t kAnimationPlayerOffset = 284;
constexpr uint32_t kPlayerTrackCount = 4;
constexpr uint32_t kPlayerFlagByte = 6;
// Mode -1 of the play command: show the item's last frame.
constexpr int32_t kPlayLastFrame = -1;
constexpr uint32_t kLastFrameTrackFlags = 6;

uint32_t ObjectVitals(X86Context& c, uint32_t object) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, kSlotVitals), object);
}

void SetVitalValue(X86Context& c, uint32_t vitals, float value) {
  guest::CallAt<Thiscall, void(uint32_t, float)>(c, core::VirtualSlot(vitals, kVitalSlotSetValue), vitals, value);
}

}  // namespace

int32_t CmdSendObjectsValue(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const int32_t value = ObjectArg(args, 2);
  ForEachNamed(c, frame, NameArg(frame, module, args, 1), 100, [&](uint32_t o) {
    guest::CallAt<Thiscall, void(uint32_t, int32_t)>(c, core::VirtualSlot(o, kSlotReceiveValue), o, value);
  });
  return 0;
}
GUEST_ROUTINE(kCmdSendObjectsValueAt, CmdSendObjectsValue, guest::Cdecl);

// Reads each object's vital value and drops it: the command has no effect.
int32_t CmdReadObjectsVitals(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  ForEachNamed(c, frame, NameArg(frame, module, args, 1), 512, [&](uint32_t o) {
    const uint32_t vitals = ObjectVitals(c, o);
    guest::CallAt<Thiscall, float(uint32_t)>(c, core::VirtualSlot(vitals, kVitalSlotGetValue), vitals);
  });
  return 0;
}
GUEST_ROUTINE(kCmdReadObjectsVitalsAt, CmdReadObjectsVitals, guest::Cdecl);

int32_t CmdSetObjectVitals(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t object = core::kFindObjectByName(c, NameArg(frame, module, args, 1));
  if (!object) return 0;
  SetVitalValue(c, ObjectVitals(c, object), float(ObjectArg(args, 2)));
  return 1;
}
GUEST_ROUTINE(kCmdSetObjectVitalsAt, CmdSetObjectVitals, guest::Cdecl);

// Per object: the state change first (it may unlink the object), then the vital value,
// then the model's event.
int32_t CmdDeactivateObjects(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  ForEachNamed(c, frame, NameArg(frame, module, args, 1), 512, [&](uint32_t o) {
    const uint64_t mask = core::kGetStateMask(c, o);
    if (uint32_t(mask) & kDeactivatedBit) return;
    core::kSetStateMask(c, o, uint32_t(mask) | kDeactivateBits, uint32_t(mask >> 32));
    SetVitalValue(c, ObjectVitals(c, o), 0.0f);
    const uint32_t model = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(o, kSlotModel), o);
    const uint32_t target =
        guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(model, kModelSlotEventTarget), model);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t, uint32_t)>(c, core::VirtualSlot(target, kEventTargetSlotSend),
                                                                 target, o, kDeactivatedEvent);
  });
  return 0;
}
GUEST_ROUTINE(kCmdDeactivateObjectsAt, CmdDeactivateObjects, guest::Cdecl);

// The tracks keep their instances: only the count goes to 0.
int32_t CmdStopObjectAnimation(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t object = core::kFindObjectByName(c, NameArg(frame, module, args, 1));
  if (object) memory::Store8(object + kAnimationPlayerOffset + kPlayerTrackCount, 0);
  return 0;
}
GUEST_ROUTINE(kCmdStopObjectAnimationAt, CmdStopObjectAnimation, guest::Cdecl);

int32_t CmdIsObjectAnimationFlagged(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t object = core::kFindObjectByName(c, NameArg(frame, module, args, 1));
  if (!object) return 0;
  return memory::Load8(object + kAnimationPlayerOffset + kPlayerFlagByte) >> 7;
}
GUEST_ROUTINE(kCmdIsObjectAnimationFlaggedAt, CmdIsObjectAnimationFlagged, guest::Cdecl);

// A missing item goes on as null: the player ignores null tracks.
int32_t CmdPlayObjectAnimation(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t name = NameArg(frame, module, args, 1);
  const uint32_t itemName = NameArg(frame, module, args, 2);
  const uint32_t object = core::kFindObjectByName(c, name);
  if (!object) return 0;
  const uint32_t pack = core::kFindProperty(c, object, kObjectAnimationPackKey, 0);
  const uint32_t item = core::FindExpectedAnimation(c, "script", pack, itemName);
  const uint32_t player = object + kAnimationPlayerOffset;
  const int32_t mode = ObjectArg(args, 3);
  if (mode == kPlayLastFrame) {
    // The track is moved to its end, then its instance let go: the object keeps the final
    // pose without a running animation.
    animation::kAnimationPlayerClear(c, player);
    // The push takes a start time after its four levels; the track starts at 0 like every
    // other raw push (ApplyLast moves it to its end next).
    animation::kAnimationPlayerPush(c, player, item, kLastFrameTrackFlags, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    animation::kAnimationPlayerApplyLast(c, player);
    animation::kAnimationPlayerDetachFirst(c, player, -1);
  } else {
    animation::kAnimationPlayerPushBlended(c, player, item, kObjectAnimationBlendTime(), uint32_t(mode));
  }
  return 0;
}
GUEST_ROUTINE(kCmdPlayObjectAnimationAt, CmdPlayObjectAnimation, guest::Cdecl);

}  // namespace script
