// Script commands that act on the game objects a script names.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/core/game_object.h"
#include "title/core/object_queries.h"
#include "title/script/entries.h"
#include "title/script/fixed_string.h"
#include "title/script/object_command_support.h"
#include "title/script/object_commands.h"
#include "title/core/entries.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x3C4EE, Cdecl,
                void(float x, float y, float z, float a, float radius, int32_t count, int32_t mode, float b)>
    kPointOnCircle;

constexpr uint32_t kHiddenBit = 0x200;
constexpr uint32_t kPresenceExcludeLow = 0x00900000;
constexpr uint32_t kPresenceExcludeHigh = 0x0000000E;
constexpr uint32_t kSlotMoveTo = 0;
constexpr uint32_t kKindFlagBit = 0x4000;
constexpr int32_t kFlaggedKind = 14;
constexpr uint32_t kCountExcludeLow = 0x800000;

// Sets or clears one bit of the low state word through the mask setter.
void SetLowStateBit(X86Context& c, uint32_t object, uint32_t bit, bool on) {
  // The setter takes both halves of the 64-bit mask, so the high half is handed back as it was
  // read. Setting 0x200 in a low word of 0x4001 gives 0x4201; clearing it again gives 0x4001.
  const uint64_t mask = core::kGetStateMask(c, object);
  uint32_t low = uint32_t(mask);
  if (on) low |= bit;
  else low &= ~bit;
  core::kSetStateMask(c, object, low, uint32_t(mask >> 32));
}

// The query exclude mask replaced for one search and put back afterwards.
class ScopedExcludeMask {
 public:
  // The initialisers read the old mask before the body overwrites it; members are initialised in
  // declaration order, low word first.
  ScopedExcludeMask(uint32_t low, uint32_t high)
      : low_(memory::Load32(core::kQueryExcludeMask)), high_(memory::Load32(core::kQueryExcludeMask + 4)) {
    memory::Store32(core::kQueryExcludeMask, low);
    memory::Store32(core::kQueryExcludeMask + 4, high);
  }
  // Runs on every way out of the scope, so an early return also puts the old mask back. Nested
  // guards unwind in reverse order and end at the outermost value.
  ~ScopedExcludeMask() {
    memory::Store32(core::kQueryExcludeMask, low_);
    memory::Store32(core::kQueryExcludeMask + 4, high_);
  }
  // A copy would write the saved mask back a second time, possibly over a value set since.
  ScopedExcludeMask(const ScopedExcludeMask&) = delete;
  ScopedExcludeMask& operator=(const ScopedExcludeMask&) = delete;

 private:
  uint32_t low_, high_;
};

}  // namespace

int32_t CmdRetireObjects(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  // The list is complete before the first object is retired, so retiring cannot disturb the
  // search. A capacity of 512 handles up to 511 objects, and a name without objects simply does
  // nothing.
  ForEachNamed(c, frame, NameArg(frame, module, args, 1), 512, [&](uint32_t o) { core::kGameObjectRetire(c, o); });
  return 0;
}
GUEST_ROUTINE(kCmdRetireObjectsAt, CmdRetireObjects, guest::Cdecl);

int32_t CmdRetireNamedObjects(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  // Differs from the command above only in its capacity: at most 24 objects are retired in one
  // call.
  ForEachNamed(c, frame, NameArg(frame, module, args, 1), 25, [&](uint32_t o) { core::kGameObjectRetire(c, o); });
  return 0;
}
GUEST_ROUTINE(kCmdRetireNamedObjectsAt, CmdRetireNamedObjects, guest::Cdecl);

int32_t CmdDisableObjects(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  ForEachNamed(c, frame, NameArg(frame, module, args, 1), 512, [&](uint32_t o) { core::kSetObjectDisabled(c, o); });
  return 0;
}
GUEST_ROUTINE(kCmdDisableObjectsAt, CmdDisableObjects, guest::Cdecl);

int32_t CmdEnableObjects(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  ForEachNamed(c, frame, NameArg(frame, module, args, 1), 512, [&](uint32_t o) { kSetObjectEnabled(c, o); });
  return 0;
}
GUEST_ROUTINE(kCmdEnableObjectsAt, CmdEnableObjects, guest::Cdecl);

int32_t CmdSetObjectHidden(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  // Changes just the one object the lookup returns, not all that share the name. Any nonzero
  // second argument sets the hidden bit, zero clears it.
  const uint32_t object = core::kFindObjectByName(c, NameArg(frame, module, args, 1));
  if (object) SetLowStateBit(c, object, kHiddenBit, ObjectArg(args, 2) != 0);
  return 0;
}
GUEST_ROUTINE(kCmdSetObjectHiddenAt, CmdSetObjectHidden, guest::Cdecl);

void SetObjectStateBit4000ForKind(X86Context& c, uint32_t object, int32_t kind, int32_t flag) {
  // A null object or a kind other than 14 leaves the mask untouched; any nonzero flag counts as
  // on.
  if (object && kind == kFlaggedKind) SetLowStateBit(c, object, kKindFlagBit, flag != 0);
}
GUEST_ROUTINE(kSetObjectStateBit4000ForKindAt, SetObjectStateBit4000ForKind, guest::Cdecl);

// Passes 0/1 where the kind is tested for 14, so as the command stands no object changes.
int32_t CmdSetObjectsKindFlag(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const int32_t a = ObjectArg(args, 2) != 0, b = ObjectArg(args, 3) != 0;
  ForEachNamed(c, frame, NameArg(frame, module, args, 1), 512,
               [&](uint32_t o) { SetObjectStateBit4000ForKind(c, o, a, b); });
  return 0;
}
GUEST_ROUTINE(kCmdSetObjectsKindFlagAt, CmdSetObjectsKindFlag, guest::Cdecl);

int32_t CmdCountObjectsByName(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t name = NameArg(frame, module, args, 1);
  int32_t count = 0;
  // Must be in place before the walk below, because the objects are collected there. It lasts
  // until the return, and the count cannot exceed 127.
  ScopedExcludeMask mask(kCountExcludeLow, 0);
  ForEachNamed(c, frame, name, 128, [&](uint32_t) { ++count; });
  return count;
}
GUEST_ROUTINE(kCmdCountObjectsByNameAt, CmdCountObjectsByName, guest::Cdecl);

int32_t CmdPlaceOnCircleAroundObject(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t object = core::kFindObjectByName(c, NameArg(frame, module, args, 1));
  if (!object) return 0;
  // The position comes from the object's own virtual method, which returns the address of three
  // consecutive floats.
  const uint32_t position =
      guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, core::kSlotPosition), object);
  // The script's integer argument becomes the radius, so 150 is passed as 150.0f; the count is
  // fixed at 10 and the mode at 2.
  kPointOnCircle(c, memory::LoadF32(position), memory::LoadF32(position + 4), memory::LoadF32(position + 8), 0.0f,
                 float(ObjectArg(args, 2)), 10, 2, 0.0f);
  return 0;
}
GUEST_ROUTINE(kCmdPlaceOnCircleAroundObjectAt, CmdPlaceOnCircleAroundObject, guest::Cdecl);

int32_t CmdCopyPlacement(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t sourceName = NameArg(frame, module, args, 1);
  const uint32_t targetName = NameArg(frame, module, args, 2);
  const uint32_t source = core::kFindObjectByName(c, sourceName);
  // Without a source there is nothing to copy, so the targets are not even searched for.
  if (!source) return 0;
  ForEachNamed(c, frame, targetName, 512, [&](uint32_t target) {
    // The angle is written straight into the field, while the position goes through the target's
    // own move method in slot 0. The source is read again for each target.
    memory::Ref<core::GameObject>(target).rectAngle = memory::Ref<core::GameObject>(source).rectAngle;
    const uint32_t position =
        guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(source, core::kSlotPosition), source);
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(target, kSlotMoveTo), target, position);
  });
  return 0;
}
GUEST_ROUTINE(kCmdCopyPlacementAt, CmdCopyPlacement, guest::Cdecl);

// Which object was found does not matter: being called at all clears the flag.
void ClearAnyObjectFlag(uint32_t) { AnyObjectFound = 0; }
GUEST_ROUTINE(kClearAnyObjectFlagAt, ClearAnyObjectFlag, guest::Cdecl);

int32_t CmdAnyObjectPresent(X86Context& c, uint32_t, uint32_t) {
  // The flag works inverted: it starts at 1 and the callback clears it for each object visited.
  // After the walk 0 means at least one object was met, so the command answers 1; an untouched 1
  // gives the answer 0.
  AnyObjectFound = 1;
  {
    // The inner block limits the replaced mask to this walk, so the old one is back before the
    // answer is formed.
    ScopedExcludeMask mask(kPresenceExcludeLow, kPresenceExcludeHigh);
    // The walk takes the callback as a guest address, which is why the clearing routine is
    // registered as an entry of its own.
    core::kForEachGridObjectMasked(c, kClearAnyObjectFlagAt);
  }
  return AnyObjectFound == 0 ? 1 : 0;
}
GUEST_ROUTINE(kCmdAnyObjectPresentAt, CmdAnyObjectPresent, guest::Cdecl);

}  // namespace script
