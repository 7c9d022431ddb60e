// Script commands that steer an object's target handling: its target part's target, value,
// words, byte and name, targets named by text or by numbered properties, the nearest object
// in view, the distance to the target, the tracker's flags and three controller parameters.
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/libs/entries.h"
#include "title/world/object_commands.h"
#include "title/world/object_handles.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;

// The masks come back through the last two arguments, which are guest addresses of 8-byte slots,
// so the caller has to reserve that memory before the call.
constexpr Entry<0xCDBDC, Cdecl,
                void(uint32_t object, uint8_t relation, uint8_t flags, uint32_t required, uint32_t excluded)>
    kTrackerCmdBuildTargetMasks;
// Takes the same two 64-bit masks by value, each split into a low and a high 32-bit half.
constexpr Entry<0xD0282, Cdecl,
                uint32_t(uint32_t object, uint8_t flags, uint32_t requiredLow, uint32_t requiredHigh,
                         uint32_t excludedLow, uint32_t excludedHigh)>
    kTrackerCmdFindNearestObjectInView;

constexpr guest::ImageConstant<float, 0x1B4994> kTrackerCmdDistanceScale;

// These slots belong to the object returned by the world object's kSlotMemberE accessor, not to
// the world object itself.
constexpr uint32_t kTrackerCmdTrackerSlot = 8, kTrackerCmdParamsSlot = 12;
// Guest addresses of the texts that begin the numbered property names; NumberedProperty appends
// the number.
constexpr uint32_t kTrackerCmdNamePrefix = 0x1C1C38, kTrackerCmdTargetPrefix = 0x1B3D40;
// Room for a prefix of at most five characters, two digits and the terminating zero. A longer
// prefix or a third digit would write past the buffer.
constexpr uint32_t kTrackerCmdKeySize = 8;
// Exclusive limit: 99 is accepted and 100 refused. The numbers are compared unsigned, so a
// script's -1 arrives as 0xFFFFFFFF and is refused as well.
constexpr uint32_t kTrackerCmdNumbers = 100;
// Distance reported when there is no object or no target. Real distances are not capped to it, so
// a script may also see larger values.
constexpr uint32_t kTrackerCmdNoTarget = 10000;
constexpr uint16_t kTrackerCmdDefaultWord = 2;

// Target-part operations.
constexpr uint32_t kTargetHas = 3, kTargetSet = 4, kTargetHandle = 5, kTargetPosition = 7, kTargetSetName = 9,
                   kTargetReset = 10, kTargetByte = 11, kTargetSetValue = 12, kTargetWordA = 13,
                   kTargetSetWordA = 14, kTargetWordB = 15, kTargetSetWordB = 16;
// Tracker operations.
constexpr uint32_t kTrackerPart = 5, kTrackerFlags = 6, kTrackerSetFlags = 7;

// Goes through two accessor calls, object to member E to tracker. Neither step is tested for null
// here; the commands test only the object, and must do so before calling this.
uint32_t TrackerOf(X86Context& c, uint32_t object) {
  return WorldMember(c, WorldMember(c, object, kSlotMemberE), kTrackerCmdTrackerSlot);
}
// The target part hangs off the tracker, one accessor further on. The chain is walked again at
// each call and nothing is cached.
uint32_t TargetPartOf(X86Context& c, uint32_t object) { return WorldMember(c, TrackerOf(c, object), kTrackerPart); }
uint32_t ControllerParamsOf(X86Context& c, uint32_t object) {
  return WorldMember(c, WorldMember(c, object, kSlotMemberE), kTrackerCmdParamsSlot);
}

// Looks the part up itself, so a command that writes both words walks the whole accessor chain
// once for each.
void SetPartWord(X86Context& c, uint32_t object, uint32_t slot, uint16_t v) {
  WorldSlot<void(uint32_t, uint16_t)>(c, TargetPartOf(c, object), slot, v);
}
uint16_t PartWord(X86Context& c, uint32_t object, uint32_t slot) {
  return WorldSlot<uint16_t(uint32_t)>(c, TargetPartOf(c, object), slot);
}

// The value text of the object's property named by `prefix` and the decimal text of `n`
// (below 100), or 0.
uint32_t NumberedProperty(X86Context& c, guest::StackFrame& frame, uint32_t object, uint32_t prefix, uint32_t n) {
  // Both buffers come from the caller's frame, so the caller has to open one before the call and
  // keep it open during the lookup.
  const uint32_t key = frame.Alloc(kTrackerCmdKeySize);
  const uint32_t digits = frame.Alloc(kTrackerCmdKeySize);
  // The prefix has to be copied first, because the append needs a terminated text to extend. The
  // number is written in base 10 without leading zeros: 7 gives the prefix followed by "7", not
  // "07".
  crt::kStrcpy(c, key, prefix);
  crt::kItoa(c, int32_t(n), digits, 10);
  crt::kStrcat(c, key, digits);
  return core::kFindProperty(c, object, key, 0);
}

// The word commands of the target part: set the low 16 bits, clear bits, read.
uint32_t SetWord(X86Context& c, uint32_t block, uint32_t setSlot) {
  // Argument 1 is the object in all these commands, and a null object makes the command do nothing
  // and return 0.
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  SetPartWord(c, object, setSlot, uint16_t(CommandArg(block, 2)));
  return 0;
}
uint32_t ClearWordBits(X86Context& c, uint32_t block, uint32_t getSlot, uint32_t setSlot) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // Read, mask and write back, so the other bits survive: a word of 0x0007 with argument 0x0002
  // becomes 0x0005. Argument bits above the low 16 have no effect.
  SetPartWord(c, object, setSlot, uint16_t(PartWord(c, object, getSlot) & ~CommandArg(block, 2)));
  return 0;
}
// The word is zero-extended, giving 0 to 65535. A result of 0 can mean either a null object or a
// word that is 0.
uint32_t GetWord(X86Context& c, uint32_t block, uint32_t getSlot) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  return PartWord(c, object, getSlot);
}

uint16_t TrackerFlags(X86Context& c, uint32_t tracker) { return WorldSlot<uint16_t(uint32_t)>(c, tracker, kTrackerFlags); }
// Replaces the whole flag word, so commands that change single bits have to read it first and
// merge.
void SetTrackerFlagWord(X86Context& c, uint32_t tracker, uint16_t v) {
  WorldSlot<void(uint32_t, uint16_t)>(c, tracker, kTrackerSetFlags, v);
}

}  // namespace

uint32_t ScriptCmdSetTrackerTarget(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // The target is handed on untested, so a 0 from the script reaches the slot as it is.
  WorldSlot<void(uint32_t, uint32_t)>(c, TargetPartOf(c, object), kTargetSet, CommandArg(block, 2));
  return 0;
}
GUEST_ROUTINE(0xD215A, ScriptCmdSetTrackerTarget, Cdecl);

uint32_t ScriptCmdGetTrackerTarget(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // The slot yields a handle, not an object address, so the handle has to be resolved before the
  // script gets the result.
  return NullToZero(core::kObjectHandleGet(c, WorldMember(c, TargetPartOf(c, object), kTargetHandle)));
}
GUEST_ROUTINE(0xD219A, ScriptCmdGetTrackerTarget, Cdecl);

uint32_t ScriptCmdSetTrackerValue(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  WorldSlot<void(uint32_t, uint32_t)>(c, TargetPartOf(c, object), kTargetSetValue, CommandArg(block, 2));
  // Setting the value also puts both words back to 2. A script that wants other words must set
  // them after this command, or use ScriptCmdSetTrackerValues.
  SetPartWord(c, object, kTargetSetWordA, kTrackerCmdDefaultWord);
  SetPartWord(c, object, kTargetSetWordB, kTrackerCmdDefaultWord);
  return 0;
}
GUEST_ROUTINE(0xD21D3, ScriptCmdSetTrackerValue, Cdecl);

uint32_t ScriptCmdSetTrackerValues(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // A 0 for either word selects the default of 2, so this command cannot be asked for a word of 0;
  // the single-word setters pass a 0 through.
  uint32_t a = CommandArg(block, 3), b = CommandArg(block, 4);
  if (a == 0) a = kTrackerCmdDefaultWord;
  if (b == 0) b = kTrackerCmdDefaultWord;
  WorldSlot<void(uint32_t, uint32_t)>(c, TargetPartOf(c, object), kTargetSetValue, CommandArg(block, 2));
  SetPartWord(c, object, kTargetSetWordA, uint16_t(a));
  SetPartWord(c, object, kTargetSetWordB, uint16_t(b));
  return 0;
}
GUEST_ROUTINE(0xD221A, ScriptCmdSetTrackerValues, Cdecl);

uint32_t ScriptCmdSetTrackerWordA(X86Context& c, uint32_t, uint32_t block) { return SetWord(c, block, kTargetSetWordA); }
GUEST_ROUTINE(0xD2277, ScriptCmdSetTrackerWordA, Cdecl);
uint32_t ScriptCmdClearTrackerWordABits(X86Context& c, uint32_t, uint32_t block) {
  return ClearWordBits(c, block, kTargetWordA, kTargetSetWordA);
}
GUEST_ROUTINE(0xD22AB, ScriptCmdClearTrackerWordABits, Cdecl);
uint32_t ScriptCmdGetTrackerWordA(X86Context& c, uint32_t, uint32_t block) { return GetWord(c, block, kTargetWordA); }
GUEST_ROUTINE(0xD230B, ScriptCmdGetTrackerWordA, Cdecl);
uint32_t ScriptCmdSetTrackerWordB(X86Context& c, uint32_t, uint32_t block) { return SetWord(c, block, kTargetSetWordB); }
GUEST_ROUTINE(0xD2340, ScriptCmdSetTrackerWordB, Cdecl);
uint32_t ScriptCmdClearTrackerWordBBits(X86Context& c, uint32_t, uint32_t block) {
  return ClearWordBits(c, block, kTargetWordB, kTargetSetWordB);
}
GUEST_ROUTINE(0xD2374, ScriptCmdClearTrackerWordBBits, Cdecl);
uint32_t ScriptCmdGetTrackerWordB(X86Context& c, uint32_t, uint32_t block) { return GetWord(c, block, kTargetWordB); }
GUEST_ROUTINE(0xD23D4, ScriptCmdGetTrackerWordB, Cdecl);

uint32_t ScriptCmdTrackerByte(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  return WorldSlot<uint8_t(uint32_t)>(c, TargetPartOf(c, object), kTargetByte);
}
GUEST_ROUTINE(0xD2409, ScriptCmdTrackerByte, Cdecl);

uint32_t ScriptCmdSetTrackerName(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  // The text is resolved ahead of the object test, so this step runs even for a null object. The
  // frame is handed to the resolver and stays open until the name has been passed on.
  const uint32_t text = ResolveCommandText(c, frame, module, CommandArg(block, 2));
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  WorldSlot<void(uint32_t, uint32_t)>(c, TargetPartOf(c, object), kTargetSetName, text);
  return 0;
}
GUEST_ROUTINE(0xD2438, ScriptCmdSetTrackerName, Cdecl);

uint32_t ScriptCmdSetTrackerNameFromProperty(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1), n = CommandArg(block, 2);
  // The range test comes before the key is built because it is what keeps the number to two
  // digits.
  if (object == 0 || n >= kTrackerCmdNumbers) return 0;
  guest::StackFrame frame(c);
  const uint32_t value = NumberedProperty(c, frame, object, kTrackerCmdNamePrefix, n);
  // If the object lacks the property, the name already set is left alone.
  if (value != 0) WorldSlot<void(uint32_t, uint32_t)>(c, TargetPartOf(c, object), kTargetSetName, value);
  return 0;
}
GUEST_ROUTINE(0xD24A1, ScriptCmdSetTrackerNameFromProperty, Cdecl);

uint32_t ScriptCmdSetTrackerTargetFromProperty(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1), n = CommandArg(block, 2);
  if (object == 0 || n >= kTrackerCmdNumbers) return 0;
  guest::StackFrame frame(c);
  const uint32_t value = NumberedProperty(c, frame, object, kTrackerCmdTargetPrefix, n);
  if (value == 0) return 0;
  // The property holds an object's name, not an address, so a second lookup is needed. If either
  // lookup fails, the current target stays as it was instead of being cleared.
  const uint32_t target = core::kFindObjectByName(c, value);
  if (target != 0) WorldSlot<void(uint32_t, uint32_t)>(c, TargetPartOf(c, object), kTargetSet, target);
  return 0;
}
GUEST_ROUTINE(0xD2534, ScriptCmdSetTrackerTargetFromProperty, Cdecl);

uint32_t ScriptCmdFindTargetInView(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  guest::StackFrame frame(c);
  const uint32_t required = frame.Alloc(8), excluded = frame.Alloc(8);
  // Both masks start at zero, so any bits the builder leaves unwritten read as 0 in the search.
  memory::Store64(required, 0);
  memory::Store64(excluded, 0);
  // Only the low byte takes part: 0x1FF acts as 0xFF in both calls below.
  const uint16_t value = uint16_t(CommandArg(block, 3));
  kTrackerCmdBuildTargetMasks(c, object, uint8_t(CommandArg(block, 2)), uint8_t(value), required, excluded);
  // The halves can be loaded only after the builder has run. The low half lies at offset 0 and the
  // high half at offset 4.
  const uint32_t found =
      kTrackerCmdFindNearestObjectInView(c, object, uint8_t(value), memory::Load32(required),
                                         memory::Load32(required + 4), memory::Load32(excluded),
                                         memory::Load32(excluded + 4));
  return NullToZero(found);
}
GUEST_ROUTINE(0xD25D2, ScriptCmdFindTargetInView, Cdecl);

uint32_t ScriptCmdDistanceToTrackerTarget(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return kTrackerCmdNoTarget;
  // The target's position is asked for only once the part reports that it has a target.
  if (WorldSlot<uint8_t(uint32_t)>(c, TargetPartOf(c, object), kTargetHas) == 0) return kTrackerCmdNoTarget;
  guest::StackFrame frame(c);
  const uint32_t here = frame.Alloc(12);
  // The distance routine takes guest addresses, so the object's position is copied into the frame;
  // the target's position slot already returns an address.
  memory::Ref<math::Vec3f>(here) = WorldPosition(c, object);
  const uint32_t there = WorldMember(c, TargetPartOf(c, object), kTargetPosition);
  const double apart = core::kDistance2D(c, here, there);
  // Measures from the object's edge by taking off its own radius; the target's radius is not
  // considered. With radius 10, a distance of 30 gives 20, while a distance of 6 gives -4, which
  // becomes 0.
  double d = fpu::Round(c, apart - WorldSlot<double(uint32_t)>(c, object, kSlotRadius));
  if (d < 0) d = 0;
  // The fraction is dropped, not rounded: 20.9 is returned as 20.
  return uint32_t(WorldTruncate32(d));
}
GUEST_ROUTINE(0xD2664, ScriptCmdDistanceToTrackerTarget, Cdecl);

uint32_t ScriptCmdResetTracker(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  WorldSlot<void(uint32_t)>(c, TargetPartOf(c, object), kTargetReset);
  return 0;
}
GUEST_ROUTINE(0xD2B02, ScriptCmdResetTracker, Cdecl);

uint32_t ScriptCmdSetTrackerFlags(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // These flags sit on the tracker itself, not on its target part. The tracker is fetched once and
  // serves both the read and the write.
  const uint32_t tracker = TrackerOf(c, object);
  // Adds bits to those already set: 0x0001 with argument 0x0004 gives 0x0005. Bits above the low
  // 16 are lost in the narrowing.
  SetTrackerFlagWord(c, tracker, uint16_t(TrackerFlags(c, tracker) | CommandArg(block, 2)));
  return 0;
}
GUEST_ROUTINE(0xD2B26, ScriptCmdSetTrackerFlags, Cdecl);

uint32_t ScriptCmdGetTrackerFlags(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  return TrackerFlags(c, TrackerOf(c, object));
}
GUEST_ROUTINE(0xD2B75, ScriptCmdGetTrackerFlags, Cdecl);

uint32_t ScriptCmdClearTrackerFlags(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  const uint32_t tracker = TrackerOf(c, object);
  // The reverse of ScriptCmdSetTrackerFlags: 0x0005 with argument 0x0004 gives 0x0001, and
  // clearing a bit that is not set changes nothing.
  SetTrackerFlagWord(c, tracker, uint16_t(TrackerFlags(c, tracker) & ~CommandArg(block, 2)));
  return 0;
}
GUEST_ROUTINE(0xD2BBA, ScriptCmdClearTrackerFlags, Cdecl);

uint32_t ScriptCmdSetControllerParam8(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // The argument is read as signed, so negative values keep their sign, and it is scaled in double
  // before being narrowed to float.
  const float v = float(fpu::Round(c, double(int32_t(CommandArg(block, 2))) * kTrackerCmdDistanceScale()));
  // The 8 is a slot number in the params object's table, not a byte offset.
  WorldSlot<void(uint32_t, float)>(c, ControllerParamsOf(c, object), 8, v);
  return 0;
}
GUEST_ROUTINE(0xD2C10, ScriptCmdSetControllerParam8, Cdecl);

uint32_t ScriptCmdSetControllerPercent(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // The signed reading matters for the clamp: -5 becomes 0, whereas read as unsigned it would be
  // huge and end up as 100. An argument of 150 becomes 100.
  int32_t p = int32_t(CommandArg(block, 2));
  if (p > 100) p = 100;
  if (p < 0) p = 0;
  // This slot takes an integer, unlike the other two controller parameters, which are passed as
  // floats.
  WorldSlot<void(uint32_t, int32_t)>(c, ControllerParamsOf(c, object), 20, p);
  return 0;
}
GUEST_ROUTINE(0xD2C49, ScriptCmdSetControllerPercent, Cdecl);

uint32_t ScriptCmdSetControllerParam16(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // Converted without the scale that ScriptCmdSetControllerParam8 applies, so 25 arrives as 25.0.
  // Beyond 16777216 a float can no longer hold every integer exactly.
  WorldSlot<void(uint32_t, float)>(c, ControllerParamsOf(c, object), 16, float(int32_t(CommandArg(block, 2))));
  return 0;
}
GUEST_ROUTINE(0xD2C85, ScriptCmdSetControllerParam16, Cdecl);

}  // namespace world
