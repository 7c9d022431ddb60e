// Script commands that find objects sharing a name or near an object, read and change an
// object's group, value and properties, and raise event hooks.
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/core/object_queries.h"
#include "title/libs/entries.h"
#include "title/math/constants.h"
#include "title/world/entries.h"
#include "title/world/object_commands.h"
#include "title/world/object_handles.h"
#include "title/world/world_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr guest::ImageConstant<float, 0x1B58D8> kQueryCmdPercentScale;
constexpr guest::ImageConstant<float, 0x1B4790> kQueryCmdFromPercent;

constexpr uint32_t kQueryCmdNameKey = 0x1BA3C0;
constexpr int32_t kQueryCmdNearCandidates = 64;
constexpr uint32_t kQueryCmdBurstCharacter = 0x453A50;  // kept there by the character factory

uint32_t ValuePairOf(X86Context& c, uint32_t object) { return WorldMember(c, object, kSlotHitPoints); }
double PairFloat(X86Context& c, uint32_t pair, uint32_t slot) { return WorldSlot<double(uint32_t)>(c, pair, slot); }

}  // namespace

uint32_t ScriptCmdFindObjectsSharingName(X86Context& c, uint32_t, uint32_t block) {
  // Reset before the object is checked, so the index is 0 after each outcome of the command.
  FoundObjectIndex = 0;
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // The name searched for is the object's property under this key, not the name field that the
  // near search and the event command compare.
  const uint32_t name = core::kFindProperty(c, object, kQueryCmdNameKey, 0);
  if (name == 0) return 0;
  core::kFindObjectsByName(c, name, kFoundObjects, kFoundObjectCapacity);
  return memory::Load32(kFoundObjects);
}
GUEST_ROUTINE(0xD3AFB, ScriptCmdFindObjectsSharingName, Cdecl);

// A pair whose maximum is 0 has no percentage: 0, without dividing.
uint32_t ScriptCmdGetValuePercent(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  const double current = PairFloat(c, ValuePairOf(c, object), kValueCurrent);
  const double maximum = PairFloat(c, ValuePairOf(c, object), kValueMaximum);
  if (maximum == 0) return 0;
  // 20 of 80 gives 0.25, then 25. The result is truncated, and a negative one is returned as 0.
  const int32_t p = WorldTruncate32(fpu::Round(c, fpu::Round(c, current / maximum) * kQueryCmdPercentScale()));
  return p > 0 ? uint32_t(p) : 0;
}
GUEST_ROUTINE(0xD4283, ScriptCmdGetValuePercent, Cdecl);

uint32_t ScriptCmdSetObjectGroup(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // Indexed by group number; the bits are in the upper half of the 64-bit state mask.
  static constexpr uint32_t kGroupBits[4] = {2, 8, 0x10, 4};
  const uint32_t group = CommandArg(block, 2);
  // A group of 4 or more, or a negative one, adds no bit, and the mask is written back as it was.
  const uint32_t bit = group < 4 ? kGroupBits[group] : 0;
  const uint64_t mask = core::kGetStateMask(c, object);
  core::kSetStateMask(c, object, uint32_t(mask), uint32_t(mask >> 32) | bit);
  return 0;
}
GUEST_ROUTINE(0xD49B3, ScriptCmdSetObjectGroup, Cdecl);

uint32_t ScriptCmdGetObjectGroup(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  const uint32_t high = uint32_t(core::kGetStateMask(c, object) >> 32);
  // The order decides when several bits are set: 0x18 has both 8 and 0x10 and gives 1.
  if (high & 8) return 1;
  if (high & 0x10) return 2;
  if (high & 4) return 3;
  return 0;
}
GUEST_ROUTINE(0xD4A06, ScriptCmdGetObjectGroup, Cdecl);

uint32_t ScriptCmdFindNamedObjectNear(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  const uint32_t text = ResolveCommandText(c, frame, module, CommandArg(block, 2));
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  const Vec3f p = WorldPosition(c, object);
  const float r = float(WorldSlot<double(uint32_t)>(c, object, kSlotRadius));
  const uint32_t list = frame.Alloc(4 * kQueryCmdNearCandidates);
  // The box reaches the object's radius to each side of its position: 10 with radius 4 gives 6 to
  // 14 on that axis.
  auto lo = [&](float v) { return float(fpu::Round(c, double(v) - r)); };
  auto hi = [&](float v) { return float(fpu::Round(c, double(v) + r)); };
  // The exclude mask is global, so it is saved, set for this one query and put back before the
  // results are looked at, which lets the loop below return early. The 8 in its upper word is the
  // bit of group 1.
  const uint64_t saved = memory::Load64(core::kQueryExcludeMask);
  memory::Store32(core::kQueryExcludeMask, 0);
  memory::Store32(core::kQueryExcludeMask + 4, 8);
  core::kQueryObjectsInBox(c, lo(p.x), lo(p.y), lo(p.z), hi(p.x), hi(p.y), hi(p.z), list, kQueryCmdNearCandidates);
  memory::Store64(core::kQueryExcludeMask, saved);
  for (int32_t i = 0; i < kQueryCmdNearCandidates; ++i) {
    const uint32_t o = memory::Load32(list + 4 * uint32_t(i));
    // A 0 ends a list of fewer than 64 results; a full one ends with the loop.
    if (o == 0) break;
    if (crt::kStricmp(c, memory::Ref<core::GameObject>(o).name, text) == 0) return NullToZero(o);
  }
  return 0;
}
GUEST_ROUTINE(0xD4B83, ScriptCmdFindNamedObjectNear, Cdecl);

uint32_t ScriptCmdFindProperty(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  const uint32_t key = ResolveCommandText(c, frame, module, CommandArg(block, 2));
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  return core::kFindProperty(c, object, key, 0);
}
GUEST_ROUTINE(0xD4CD9, ScriptCmdFindProperty, Cdecl);

uint32_t ScriptCmdSetValuePercent(X86Context& c, uint32_t, uint32_t block) {
  // The percent is read as signed, so that a negative one ends as 0 below; 150 ends as 1.
  double t = fpu::Round(c, double(int32_t(CommandArg(block, 2))) * kQueryCmdFromPercent());
  if (t > math::kOne()) t = math::kOne();
  if (t < 0) t = 0;
  const uint32_t object = CommandArg(block, 1);
  // The command returns 1 with no object too; the result does not tell whether a value changed.
  if (object == 0) return 1;
  const double current = PairFloat(c, ValuePairOf(c, object), kValueCurrent);
  const double maximum = PairFloat(c, ValuePairOf(c, object), kValueMaximum);
  const float goal = float(fpu::Round(c, t * maximum));
  // An equal goal also goes this way, so no hit with a loss of 0 is made.
  if (goal >= current) {
    WorldSlot<void(uint32_t, float)>(c, ValuePairOf(c, object), kValueSetCurrent, goal);
    return 1;
  }
  // Lowering goes through the object's own damage operation.
  guest::StackFrame frame(c);
  const uint32_t record = frame.Alloc(36);
  // The record lives in the frame and is built, filled, handed to the hit operation and then
  // destroyed, in that order. From a current value of 40 to a goal of 10, the loss of 30 goes into
  // both floats.
  math::kHitRecordConstruct(c, record, object);
  const float loss = float(fpu::Round(c, current - goal));
  memory::StoreF32(record + 8, loss);
  memory::StoreF32(record + 12, loss);
  memory::Store32(record + 16, 32);
  WorldSlot<void(uint32_t, uint32_t)>(c, object, kSlotHit, record);
  math::kHitRecordDestroy(c, record);
  return 1;
}
GUEST_ROUTINE(0xD55B0, ScriptCmdSetValuePercent, Cdecl);

uint32_t ScriptCmdRaiseNamedEvent(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  const uint32_t name = ResolveCommandText(c, frame, module, CommandArg(block, 2));
  const uint32_t object = CommandArg(block, 1);
  // An object does not raise an event that has its own name, whatever the case of the letters.
  if (object == 0 || crt::kStricmp(c, memory::Ref<core::GameObject>(object).name, name) == 0) return 0;
  const uint32_t table = script::kKeyedLookupSingletonInstance(c);
  const uint32_t entry = WorldSlot<uint32_t(uint32_t, uint32_t)>(c, table, 0, name);
  // Both a missing entry and an entry whose first word is 0 mean that there is nothing to raise.
  if (entry == 0 || memory::Load32(entry) == 0) return 0;
  const Vec3f p = WorldPosition(c, object);
  kWorldInvokeEventHook(c, memory::Load32(entry), p.x, p.y, p.z, 0, 0);
  return 0;
}
GUEST_ROUTINE(0xD5504, ScriptCmdRaiseNamedEvent, Cdecl);

// The object is held by a handle while the character acts. A character the factory did not
// make leaves its word 0: nothing runs then.
uint32_t ScriptCmdTriggerGlobalCharacter(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  guest::StackFrame frame(c);
  const uint32_t handle = frame.Alloc(4);
  // The handle must be released once it has been set up, so the mode and the character are tested
  // between the two calls and not by returning early.
  math::kInitFrom(c, handle, object);
  const uint32_t character = memory::Load32(kQueryCmdBurstCharacter);
  if (CommandArg(block, 2) == 1 && character != 0) kEmitNodeBurst(c, character);
  math::kReleaseLinks(c, handle);
  return 0;
}
GUEST_ROUTINE(0xD50B4, ScriptCmdTriggerGlobalCharacter, Cdecl);

uint32_t ScriptCmdApplyAiValue(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // The value is fetched in three steps: a member of the object, a member of that, and then slot
  // 11 of the result. It is passed on unchanged to the object's set-position operation.
  const uint32_t params = WorldMember(c, WorldMember(c, object, kSlotMemberE), 12);
  const uint32_t v = WorldSlot<uint32_t(uint32_t)>(c, params, 11);
  WorldSlot<void(uint32_t, uint32_t)>(c, object, kSlotSetPosition, v);
  return 0;
}
GUEST_ROUTINE(0xD54D3, ScriptCmdApplyAiValue, Cdecl);

}  // namespace world
