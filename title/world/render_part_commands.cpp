// Script commands that change what an object shows and how it animates: the render part's
// items, section groups and shadow, animations handed to the mode object, the pose object's
// blend weights, the time markers of an animation item, and a few mode-object queries.
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/core/game_object.h"
#include "title/world/object_commands.h"
#include "title/world/object_handles.h"
#include "title/world/script_ref_records.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

// Used in both directions: setting a pose weight divides by it and reading one multiplies by it,
// so the two conversions have to change together.
constexpr guest::ImageConstant<float, 0x1B58D8> kPartCmdPercentScale;
constexpr guest::ImageConstant<float, 0x1B479C> kPartCmdTimeStep;
constexpr guest::ImageConstant<float, 0x1B3E48> kPartCmdAirborneMargin;

constexpr uint32_t kPartCmdModeSlot = 6, kPartCmdPoseSlot = 7, kPartCmdPartElevenSlot = 11;
// Marker m begins at item + 20 + 8 * m. The four entries thus cover offsets 20 to 51, with a float
// at the start of an entry and a 16-bit word at its offset 4.
constexpr uint32_t kPartCmdMarkers = 4, kPartCmdMarkerStart = 20, kPartCmdMarkerSize = 8;
constexpr uint32_t kPartCmdMaxPercent = 100;
constexpr uint32_t kPartCmdAirborneBit = 0x100000;

uint32_t RenderPartOf(X86Context& c, uint32_t object) { return WorldMember(c, object, kSlotRenderPart); }
// Takes two steps, from the object to its member E and from there to the given slot. Callers test
// the object for 0 first, because neither step does.
uint32_t MemberEPart(X86Context& c, uint32_t object, uint32_t slot) {
  return WorldMember(c, WorldMember(c, object, kSlotMemberE), slot);
}
uint32_t ModeOf(X86Context& c, uint32_t object) { return MemberEPart(c, object, kPartCmdModeSlot); }
uint32_t PoseOf(X86Context& c, uint32_t object) { return MemberEPart(c, object, kPartCmdPoseSlot); }

// A pack item named by two script texts (pack text, item text) through `makeItem`, or 0.
using ItemNameBuilder = uint32_t (*)(X86Context&, uint32_t, uint32_t, uint32_t);
// Both fields are guest addresses of buffers in the caller's stack frame, so they are valid only
// while that frame exists.
struct ItemNames {
  uint32_t pack, item;
};
// The frame is passed in so that the two buffers outlive this helper. The item name goes through
// `makeItem`, which lets model, second-item and animation commands share the pack handling.
ItemNames MakeItemNames(X86Context& c, guest::StackFrame& frame, uint32_t module, uint32_t packText,
                        uint32_t itemText, ItemNameBuilder makeItem) {
  ItemNames n{frame.Alloc(kCommandTextSize), frame.Alloc(kCommandTextSize)};
  MakePackName(c, n.pack, module, packText);
  makeItem(c, n.item, module, itemText);
  return n;
}

// Sets a render-part item (slot `slot`) from (object, pack text, item text); a missing item
// changes nothing, and is named.
uint32_t SetPartItem(X86Context& c, uint32_t module, uint32_t block, ItemNameBuilder makeItem, uint32_t slot) {
  guest::StackFrame frame(c);
  // The names are built before the object is tested, so both builders run even when the object
  // argument is 0.
  const ItemNames n = MakeItemNames(c, frame, module, CommandArg(block, 2), CommandArg(block, 3), makeItem);
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // The second item is the texture the model is drawn with.
  const uint32_t item =
      core::FindExpectedPackItem(c, "objects", slot == kPartSetSecondItem ? "picture" : "model", n.pack, n.item);
  if (item != 0) WorldSlot<void(uint32_t, uint32_t)>(c, RenderPartOf(c, object), slot, item);
  return 0;
}

// A mode-object operation (slot `slot`) with (object, argument 2).
uint32_t ModeCommand(X86Context& c, uint32_t block, uint32_t slot) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, ModeOf(c, object), slot, object, CommandArg(block, 2));
  return 0;
}

}  // namespace

// Returns its own address, as a constructor does under Thiscall.
uint32_t WordHolderInit(uint32_t self, uint32_t word) {
  memory::Store32(self, word);
  return self;
}
GUEST_ROUTINE(0xD1530, WordHolderInit, guest::Thiscall);

// A stored 0 is turned into kNullGameObject, so the result cannot be used to test for an empty
// holder; ScriptCmdSetPoseWeight tests the holder itself before calling this.
uint32_t WordHolderGet(uint32_t self) {
  const uint32_t word = memory::Load32(self);
  return word != 0 ? word : kNullGameObject;
}
GUEST_ROUTINE(0xD1542, WordHolderGet, guest::Thiscall);

uint32_t ScriptCmdSetSectionGroups(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  WorldSlot<void(uint32_t, uint32_t)>(c, RenderPartOf(c, object), kPartSetGroupWord, CommandArg(block, 2));
  return 0;
}
GUEST_ROUTINE(0xD154E, ScriptCmdSetSectionGroups, guest::Cdecl);

// An object argument of 0 gives 0, which a script cannot tell from a group word that is 0.
uint32_t ScriptCmdGetSectionGroups(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  return WorldMember(c, RenderPartOf(c, object), kPartGroupWord);
}
GUEST_ROUTINE(0xD1A3E, ScriptCmdGetSectionGroups, guest::Cdecl);

uint32_t ScriptCmdSetModelItem(X86Context& c, uint32_t module, uint32_t block) {
  return SetPartItem(c, module, block, MakeModelItemName, kPartSetModel);
}
GUEST_ROUTINE(0xD1A5B, ScriptCmdSetModelItem, guest::Cdecl);

uint32_t ScriptCmdSetSecondItem(X86Context& c, uint32_t module, uint32_t block) {
  return SetPartItem(c, module, block, MakeSecondItemName, kPartSetSecondItem);
}
GUEST_ROUTINE(0xD1B01, ScriptCmdSetSecondItem, guest::Cdecl);

// Bit 0 has the opposite sense to the script's argument: 0 sets it and a nonzero value clears it.
// The flags are read first so that the other seven bits survive: with flags 6, argument 0 stores 7
// and argument 1 stores 6.
uint32_t ScriptCmdSetShadow(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  const uint32_t part = RenderPartOf(c, object);
  uint8_t flags = WorldSlot<uint8_t(uint32_t)>(c, part, kPartShadowFlags);
  if (CommandArg(block, 2) == 0)
    flags |= 1;
  else
    flags &= uint8_t(~1);
  WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetShadowFlags, uint32_t(flags));
  return 0;
}
GUEST_ROUTINE(0xD1BA7, ScriptCmdSetShadow, guest::Cdecl);

uint32_t ScriptCmdPlayAnimation(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  const ItemNames n =
      MakeItemNames(c, frame, module, CommandArg(block, 2), CommandArg(block, 3), MakeAnimationItemName);
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // This first lookup decides whether the animation exists, and the mode object is left alone if
  // it does not. The second one supplies the item that is passed on.
  if (core::FindExpectedAnimation(c, "objects", n.pack, n.item) == 0) return 0;
  const uint32_t item = core::FindExpectedAnimation(c, "objects", n.pack, n.item);
  // Argument 4 is cut to a signed 16-bit value, so 0xFFFF arrives as -1.
  WorldSlot<void(uint32_t, uint32_t, int16_t)>(c, ModeOf(c, object), 12, item, int16_t(CommandArg(block, 4)));
  return 0;
}
GUEST_ROUTINE(0xD1C0D, ScriptCmdPlayAnimation, guest::Cdecl);

// Follows the same path as ScriptCmdPlayAnimation but hands the item to the mode object's slot 13
// instead of slot 12.
uint32_t ScriptCmdPlayAnimationAlt(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  const ItemNames n =
      MakeItemNames(c, frame, module, CommandArg(block, 2), CommandArg(block, 3), MakeAnimationItemName);
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  const uint32_t item = core::FindExpectedAnimation(c, "objects", n.pack, n.item);
  if (item == 0) return 0;
  WorldSlot<void(uint32_t, uint32_t, int16_t)>(c, ModeOf(c, object), 13, item, int16_t(CommandArg(block, 4)));
  return 0;
}
GUEST_ROUTINE(0xD1CDA, ScriptCmdPlayAnimationAlt, guest::Cdecl);

// A weight above 100 (or negative) is only reported to the title's diagnostics, which
// print nothing: it changes nothing.
uint32_t ScriptCmdSetPoseWeight(X86Context& c, uint32_t, uint32_t block) {
  guest::StackFrame frame(c);
  const uint32_t holder = frame.Alloc(4);
  WordHolderInit(holder, CommandArg(block, 1));
  if (WordDiffers(holder, 0) == 0) return 0;
  const uint32_t weight = CommandArg(block, 3);
  // The comparison is unsigned, so one test covers both ends: -1 is 0xFFFFFFFF and fails like 101,
  // while 0 and 100 pass.
  if (weight > kPartCmdMaxPercent) return 0;
  const float w = float(fpu::Round(c, double(int32_t(weight)) / kPartCmdPercentScale()));
  // Argument 2 is cut to a byte, so 256 would select the same entry as 0.
  WorldSlot<void(uint32_t, uint8_t, float)>(c, PoseOf(c, WordHolderGet(holder)), 3,
                                             uint8_t(CommandArg(block, 2)), w);
  return 0;
}
GUEST_ROUTINE(0xD1D85, ScriptCmdSetPoseWeight, guest::Cdecl);

uint32_t ScriptCmdGetPoseWeight(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  const double w = WorldSlot<double(uint32_t, uint8_t)>(c, PoseOf(c, object), 4, uint8_t(CommandArg(block, 2)));
  return uint32_t(WorldTruncate32(fpu::Round(c, w * kPartCmdPercentScale())));
}
GUEST_ROUTINE(0xD1E46, ScriptCmdGetPoseWeight, guest::Cdecl);

// The item's data is changed in place: every object playing it sees the new marker.
uint32_t ScriptCmdSetAnimationMarker(X86Context& c, uint32_t module, uint32_t block) {
  guest::StackFrame frame(c);
  const ItemNames n =
      MakeItemNames(c, frame, module, CommandArg(block, 1), CommandArg(block, 2), MakeAnimationItemName);
  const uint32_t marker = CommandArg(block, 3);
  // The unsigned test also refuses negative numbers and keeps the writes below inside the four
  // entries.
  if (marker >= kPartCmdMarkers) return 0;
  const uint32_t item = core::FindExpectedAnimation(c, "objects", n.pack, n.item);
  if (item == 0) return 0;
  // For marker 2 the entry begins at item + 20 + 16, that is item + 36.
  const uint32_t entry = item + kPartCmdMarkerStart + kPartCmdMarkerSize * marker;
  // Argument 5 is a signed count of time steps, stored as a float. The low 16 bits of argument 4
  // go to offset 4, and the last two bytes of the entry keep their contents.
  memory::StoreF32(entry, float(fpu::Round(c, double(int32_t(CommandArg(block, 5))) * kPartCmdTimeStep())));
  memory::Store16(entry + 4, uint16_t(CommandArg(block, 4)));
  return 0;
}
GUEST_ROUTINE(0xD1E7E, ScriptCmdSetAnimationMarker, guest::Cdecl);

uint32_t ScriptCmdModeQuery(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  // The answer is a byte widened to 32 bits, so the upper bits of the script's result are zero.
  return WorldSlot<uint8_t(uint32_t, uint32_t, uint32_t)>(c, ModeOf(c, object), 5, object, CommandArg(block, 2));
}
GUEST_ROUTINE(0xD1F35, ScriptCmdModeQuery, guest::Cdecl);

uint32_t ScriptCmdModeCommandA(X86Context& c, uint32_t, uint32_t block) { return ModeCommand(c, block, 6); }
GUEST_ROUTINE(0xD2088, ScriptCmdModeCommandA, guest::Cdecl);

uint32_t ScriptCmdModeCommandB(X86Context& c, uint32_t, uint32_t block) { return ModeCommand(c, block, 7); }
GUEST_ROUTINE(0xD20B6, ScriptCmdModeCommandB, guest::Cdecl);

// With the airborne bit clear the answer comes from member 8 of the mode object. With it set, the
// height decides: 2 when the object is more than the margin above the floor, else 1. An object
// argument of 0 also gives 1.
uint32_t ScriptCmdGetMotionState(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 1;
  if ((uint32_t(core::kGetStateMask(c, object)) & kPartCmdAirborneBit) == 0)
    return WorldMember(c, ModeOf(c, object), 8);
  const double floor = WorldSlot<double(uint32_t)>(c, RenderPartOf(c, object), kPartFloorHeight);
  const double z = WorldPosition(c, object).z;
  // The sum is rounded before the comparison, and the comparison is strict, so an object exactly
  // at floor plus margin still gives 1.
  return fpu::Round(c, floor + kPartCmdAirborneMargin()) < z ? 2 : 1;
}
GUEST_ROUTINE(0xD20E4, ScriptCmdGetMotionState, guest::Cdecl);

uint32_t ScriptCmdPartElevenQuery(X86Context& c, uint32_t, uint32_t block) {
  const uint32_t object = CommandArg(block, 1);
  if (object == 0) return 0;
  return WorldMember(c, MemberEPart(c, object, kPartCmdPartElevenSlot), 2);
}
GUEST_ROUTINE(0xD263D, ScriptCmdPartElevenQuery, guest::Cdecl);

}  // namespace world
