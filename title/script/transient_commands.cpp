// Retires every object of the level that is transient: deactivated objects of the script-
// marked kind, and objects of the two transient classes, unless they are held back.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/memory.h"
#include "title/script/entries.h"
#include "title/script/object_command_support.h"
#include "title/script/transient_commands.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"

namespace script {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr int32_t kTransientCapacity = 512;
constexpr uint32_t kTransientBits = 0x80000 | 0x800000;
constexpr uint32_t kHeldBackBit = 0x100000;

// Whether the object's run-time type is the one of the record; a record of 0 is none.
bool IsOfClass(X86Context& c, uint32_t object, uint32_t record) {
  const uint32_t type = memory::Load32(record);
  return type && crt::kTypeInfoEquals(c, crt::kTypeIdOfObject(c, object), type);
}

bool IsTransientClass(X86Context& c, uint32_t object) {
  return IsOfClass(c, object, kTransientClassTypes) || IsOfClass(c, object, kTransientClassTypes + 4);
}

}  // namespace

int32_t CmdRetireTransients(X86Context& c, uint32_t, uint32_t) {
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4 * kTransientCapacity);
  const float low = kLevelCubeLow(), high = kLevelCubeHigh();
  core::kQueryObjectsInBox(c, low, low, low, high, high, high, list, kTransientCapacity);
  for (int32_t i = 0; i < kTransientCapacity; ++i) {
    const uint32_t object = memory::Load32(list + 4 * uint32_t(i));
    if (!object) break;
    const uint32_t mask = uint32_t(core::kGetStateMask(c, object));
    if (((mask & kTransientBits) == kTransientBits || IsTransientClass(c, object)) && !(mask & kHeldBackBit))
      core::kGameObjectRetire(c, object);
  }
  return 0;
}
GUEST_ROUTINE(kCmdRetireTransientsAt, CmdRetireTransients, guest::Cdecl);

int32_t CmdSumObjectsOfClass(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  int32_t total = 0;
  ForEachNamed(c, frame, NameArg(frame, module, args, 1), 512, [&](uint32_t o) {
    if (IsOfClass(c, o, kCountedClassType)) total += kObjectCountValue(c, o);
  });
  return total;
}
GUEST_ROUTINE(kCmdSumObjectsOfClassAt, CmdSumObjectsOfClass, guest::Cdecl);

}  // namespace script
