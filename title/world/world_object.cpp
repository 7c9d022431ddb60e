// WorldObject's construction and destruction, its member accessors and saved state, and the
// random choice of the parts of its breakable layer.

#include "title/world/world_object.h"

#include <algorithm>
#include <vector>

#include "host/runtime/fpu.h"
#include "title/math/random.h"
#include "title/world/object_handles.h"
#include "title/world/world_calls.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0x3596E, Cdecl, uint8_t(uint32_t object, uint32_t a, uint32_t b, uint32_t c)> kBaseAttachTypedComponentJ;

constexpr guest::ImageConstant<float, 0x1B4A58> kDefaultHitPoints;
constexpr guest::ImageConstant<float, 0x1BE2DC> kTallObjectHeight;
constexpr guest::ImageConstant<float, 0x1B58D8> kLargeObjectRadius;

// Columns of the world-object table, the replacement's pack column and its format.
constexpr uint32_t kNoRectangleColumn = 0x1C32D0;
constexpr uint32_t kBurstColumn = 0x1C32C4;
constexpr uint32_t kReplaceOnStageColumn = 0x1C32B4;
constexpr uint32_t kRangeColumn = 0x1C329C;
constexpr uint32_t kReplacementTable = 0x1C3278;
constexpr uint32_t kReplacementPackColumn = 0x1C3288;
constexpr uint32_t kReplacementPackFormat = 0x1B47CC;
constexpr uint32_t kSelfHitsKey = 0x1BAEB4;
constexpr uint32_t kDatabaseCellIntoSlot = 6;

constexpr uint32_t kRangeCapacity = 128;
constexpr uint32_t kReplacementPackCapacity = 32;

void OrStateLow(X86Context& c, uint32_t self, uint32_t bits, uint32_t highBits = 0) {
  // Reads the 64-bit mask, adds the bits and writes both halves back, so bits set by earlier steps
  // survive.
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | bits, uint32_t(mask >> 32) | highBits);
}
void ClearStateLow(X86Context& c, uint32_t self, uint32_t bits) {
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) & ~bits, uint32_t(mask >> 32));
}

uint32_t OwnRenderPart(uint32_t self) { return self + offsetof(WorldObject, renderPart); }

// The database's slot 6: whether the cell exists, its integer written to `out`.
bool DatabaseIntInto(X86Context& c, uint32_t table, uint32_t row, uint32_t column, uint32_t out) {
  return WorldAskCell(c, kDatabaseCellIntoSlot, table, row, column, out);
}

void LoadReplacementPack(X86Context& c, uint32_t name) {
  // The definition's cell names a replacement, and that replacement's row in a second table gives
  // the text the pack name is formatted from.
  const uint32_t replacement = mainloop::kFindByKeys(c, kWorldObjectTable, name, kReplacementColumn);
  const uint32_t text = mainloop::kFindByKeys(c, kReplacementTable, replacement, kReplacementPackColumn);
  guest::StackFrame frame(c);
  const uint32_t pack = frame.Alloc(kReplacementPackCapacity);
  if (!WorldFormat(c, pack, kReplacementPackCapacity, kReplacementPackFormat, text)) {
    // A name the formatter refuses for the 32-byte buffer is logged and no pack is loaded, so a
    // cut-off name does not reach the loader.
    WorldLogRefusedText("replacement pack of definition", name);
    return;
  }
  core::kLoadPackByName(c, pack);
}

// The next draw of the title's generator (state * 1664525 + 1013904223, the high word).
uint32_t NextDraw() {
  // Each call moves the one shared state, so the order and number of draws affect later choices
  // too.
  math::RandomState = math::RandomState * 1664525u + 1013904223u;
  return math::RandomState >> 16;
}

}  // namespace

uint32_t WorldObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  WorldObjectAt(self).partsMaskLow = WorldObjectAt(self).partsMaskHigh = 0;
  // Stored after the base constructor has run, so slot calls on the object from here on go to this
  // class's table.
  WorldObjectAt(self).base.vtable = kWorldObjectVtable;
  // The four members are built in this order, and `Destroy` takes them down in reverse.
  mainloop::kMemberAConstruct(c, self + offsetof(WorldObject, renderPart));
  kMemberDConstruct(c, self + offsetof(WorldObject, attachment));
  components::kMemberBConstruct(c, self + offsetof(WorldObject, motion));
  effects::kOwnedObjectListConstruct(c, self + offsetof(WorldObject, ownedObjects));
  {
    WorldObject& w = WorldObjectAt(self);
    w.placement = {0, 0, 0};
    // The pair needs its vtable before the two setter calls below, which go through its slots.
    w.hitPoints.vtable = kValuePairVtable;
    w.hitPoints.first = w.hitPoints.second = 0.0f;
    w.lastSprayTick = 0;
    w.replacementSpawned = w.destroyed = w.large = 0;
  }
  core::kEnterListState80(c, self);
  const uint32_t points = self + offsetof(WorldObject, hitPoints);
  // The defaults go in before the definition is applied, so that values the definition sets are
  // the ones that stay. The stage points further down read the maximum after both.
  WorldSlot<void(uint32_t, float)>(c, points, kValueSetCurrent, kDefaultHitPoints());
  WorldSlot<void(uint32_t, float)>(c, points, kValueSetMaximum, kDefaultHitPoints());
  mainloop::kApplyDefinition(c, self);

  const uint32_t own = WorldObjectAt(self).base.name;
  const bool row = WorldHasRow(c, kWorldObjectTable, own);
  // A nonzero cell leaves bit 0x2000 out of the state. Without a row, or with a zero cell, the
  // object gets 0x80002400.
  const bool solid = row && mainloop::kTextDatabaseGetIntByKeys(c, kWorldObjectTable, own, kNoRectangleColumn) != 0;
  OrStateLow(c, self, solid ? 0x80000400 : 0x80002400, 0x1);

  const uint32_t attachment = self + offsetof(WorldObject, attachment);
  const uint32_t flags = WorldSlot<uint32_t(uint32_t)>(c, attachment, kAttachmentFlags);
  WorldSlot<void(uint32_t, uint32_t)>(c, attachment, kAttachmentSetFlags, flags | 4);
  core::kSetIndexedShort68(c, self, 8);
  WorldSlot<void(uint32_t, float)>(c, OwnRenderPart(self), kPartSetGroupWord, 0.0f);
  WorldObjectAt(self).placement = {x, y, z};

  WorldObjectAt(self).stageCount = 2;
  WorldObjectAt(self).stage = 0;
  const int32_t maximum = fpu::Truncate(WorldSlot<double(uint32_t)>(c, points, kValueMaximum));
  // Half the truncated maximum: 25 gives 12. Both fields start equal, and `stagePointsLeft` is the
  // one saved and read back with the state.
  WorldObjectAt(self).stagePoints = WorldObjectAt(self).stagePointsLeft = int16_t(maximum >> 1);
  WorldObjectAt(self).burstStrength = 0;
  if (row) {
    // The low byte is taken as signed before the clamp: 7 becomes 5, while 200 turns into -56 and
    // ends as 0.
    const int8_t burst = int8_t(mainloop::kTextDatabaseGetIntByKeys(c, kWorldObjectTable, own, kBurstColumn) & 0xFF);
    WorldObjectAt(self).burstStrength = int8_t(std::clamp<int32_t>(burst, 0, 5));
  }
  const uint32_t model = WorldMember(c, OwnRenderPart(self), kPartModel);
  WorldObjectAt(self).hasBreakableLayer = core::kModelHasVariant(c, model, kBreakableGroup) != 0;
  WorldObjectAt(self).layerBroken = 0;
  WorldObjectAt(self).replaceOnStage = 0;
  if (row) WorldObjectAt(self).replaceOnStage = mainloop::kTextDatabaseGetIntByKeys(c, kWorldObjectTable, own, kReplaceOnStageColumn) != 0;
  if (WorldObjectAt(self).hasBreakableLayer && row) {
    if (const uint32_t range = mainloop::kFindByKeys(c, kWorldObjectTable, own, kRangeColumn)) {
      guest::StackFrame frame(c);
      const uint32_t limits = frame.Alloc(8);
      ParseRange(c, range, limits, limits + 4);
      ChooseRandomParts(c, self, int32_t(memory::Load32(limits)), int32_t(memory::Load32(limits + 4)));
    }
  }

  WorldObjectAt(self).selfHits = 0;
  if (platform::kIsSaveBusy(c) == 0) {
    const int32_t v = core::kFindPropertyIntIn(c, properties, kSelfHitsKey, 0);
    // Capped at 3, so a property of 5 is stored as 3. Any nonzero value enters the list state, and
    // from 2 up the state bit is set as well.
    WorldObjectAt(self).selfHits = std::min<int8_t>(int8_t(v & 0xFF), 3);
    if (WorldObjectAt(self).selfHits != 0) {
      core::kEnterListState10(c, self);
      if (WorldObjectAt(self).selfHits > 1) OrStateLow(c, self, kStateSelfHits);
    }
  }
  OrStateLow(c, self, 0x800);

  // Bit 0x1000 can come from the object's own flags or from a table cell equal to 1.
  // `definitionFlag` is 1 just in the second case, so it tells the two sources apart.
  if (core::kGetFlags70Low(c, self) != 0) {
    OrStateLow(c, self, 0x1000);
    WorldObjectAt(self).definitionFlag = 0;
  } else {
    guest::StackFrame frame(c);
    const uint32_t value = frame.Alloc(4);
    if (DatabaseIntInto(c, kObjectFlagTable, WorldObjectAt(self).base.name, kObjectFlagColumn, value) &&
        memory::Load32(value) == 1) {
      OrStateLow(c, self, 0x1000);
      WorldObjectAt(self).definitionFlag = 1;
    } else {
      WorldObjectAt(self).definitionFlag = 0;
    }
  }
  // Must follow the first state update, which sets 0x400 with or without the rectangle cell; done
  // earlier, the bit would come back.
  if (WorldObjectAt(self).base.objectHeight > kTallObjectHeight()) ClearStateLow(c, self, 0x400);
  if (WorldObjectAt(self).base.word8 > kLargeObjectRadius()) WorldObjectAt(self).large = 1;
  WorldObjectAt(self).attachCounter = 0;

  if (WorldHasCell(c, kWorldObjectTable, WorldObjectAt(self).base.name, kReplacementColumn))
    LoadReplacementPack(c, WorldObjectAt(self).base.name);

  // The bit is set just for the span of the attach call and cleared right after; an early return
  // between the two would leave it on.
  OrStateLow(c, self, 0x200000);
  kBaseAttachTypedComponentJ(c, self, 1, 1, 1);
  ClearStateLow(c, self, 0x200000);
  WorldObjectAt(self).strikeFlag = 1;
  const uint32_t motion = self + offsetof(WorldObject, motion);
  // Slot 11 reads the motion's flags and slot 10 writes them, so the value 2 is added and the
  // other flags are kept.
  WorldSlot<void(uint32_t, uint32_t)>(c, motion, 10, WorldSlot<uint32_t(uint32_t)>(c, motion, 11) | 2);
  return self;
}
GUEST_ROUTINE(0xDA58E, WorldObject::Construct, Thiscall);

void WorldObject::Destroy(X86Context& c, uint32_t self) {
  // Sets the class's own table first, so slot calls made while the members go down reach this
  // class even when a derived class started the destruction.
  WorldObjectAt(self).base.vtable = kWorldObjectVtable;
  effects::kOwnedObjectListDestroy(c, self + offsetof(WorldObject, ownedObjects));
  components::kMemberBDestroy(c, self + offsetof(WorldObject, motion));
  kMemberDDestroy(c, self + offsetof(WorldObject, attachment));
  mainloop::kMemberADestroy(c, self + offsetof(WorldObject, renderPart));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(0xD9E96, WorldObject::Destroy, Thiscall);

uint32_t WorldObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xDAA8F, WorldObject::DeletingDestructor, Thiscall);

// These accessors add a fixed offset and load nothing. The result points into the object and is
// valid only as long as the object is.
uint32_t WorldObject::Motion(uint32_t self) { return self + offsetof(WorldObject, motion); }
GUEST_ROUTINE(0xD9E88, WorldObject::Motion, Thiscall);
uint32_t WorldObject::Attachment(uint32_t self) { return self + offsetof(WorldObject, attachment); }
GUEST_ROUTINE(0xD9ED0, WorldObject::Attachment, Thiscall);
// Shared with other classes that keep their render part at +96.
uint32_t WorldObject::RenderPart(uint32_t self) { return OwnRenderPart(self); }
GUEST_ROUTINE(0xCD614, WorldObject::RenderPart, Thiscall);
uint32_t WorldObject::HitPoints(uint32_t self) { return self + offsetof(WorldObject, hitPoints); }
GUEST_ROUTINE(0xD9E8F, WorldObject::HitPoints, Thiscall);
uint32_t WorldObject::OwnedObjects(uint32_t self) { return self + offsetof(WorldObject, ownedObjects); }
GUEST_ROUTINE(0xD9ED7, WorldObject::OwnedObjects, Thiscall);

// The slots of the class's table whose routines are known (the owned-object list and the
// state record's operations sit in slots only the table names).
GUEST_IMAGE_VTABLE(
    kWorldObjectVtable, "WorldObject",
    guest::Slot<Thiscall, uint32_t(uint32_t self, uint32_t flags)>(20, "WorldObject::DeletingDestructor", 0xDAA8F),
    guest::Slot<Thiscall, void(uint32_t self, uint32_t record)>(29, "WorldObject::LivingObjectStep", 0xDBD5E),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(34, "WorldObject::Motion", 0xD9E88),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(37, "WorldObject::Attachment", 0xD9ED0),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(38, "WorldObject::RenderPart", 0xCD614),
    guest::Slot<Thiscall, uint32_t(uint32_t self)>(40, "WorldObject::HitPoints", 0xD9E8F));

uint32_t WorldObject::WriteState(X86Context& c, uint32_t self, uint32_t buffer) {
  const WorldObject& w = WorldObjectAt(self);
  WorldObjectState s{};
  s.replacementSpawned = w.replacementSpawned;
  s.layerBroken = w.layerBroken;
  s.zero = 0;
  s.stage = w.stage;
  s.stagePointsLeft = w.stagePointsLeft;
  s.partsMaskHigh = w.partsMaskHigh;
  s.partsMaskLow = w.partsMaskLow;
  s.groupWord = WorldSlot<uint32_t(uint32_t)>(c, OwnRenderPart(self), kPartGroupWord);
  memory::Ref<WorldObjectState>(buffer) = s;
  return sizeof(WorldObjectState);
}
GUEST_ROUTINE(0xD9EDE, WorldObject::WriteState, Thiscall);

uint32_t WorldObject::ReadState(X86Context& c, uint32_t self, uint32_t buffer) {
  // Copied before anything is changed, so the slot call below cannot disturb the values still to
  // be restored.
  const WorldObjectState s = memory::Ref<WorldObjectState>(buffer);
  WorldObject& w = WorldObjectAt(self);
  w.replacementSpawned = s.replacementSpawned != 0;
  w.layerBroken = s.layerBroken != 0;
  w.stage = s.stage;
  w.stagePointsLeft = s.stagePointsLeft;
  WorldSlot<void(uint32_t, uint32_t)>(c, OwnRenderPart(self), kPartSetGroupWord, s.groupWord);
  WorldObjectAt(self).partsMaskHigh = s.partsMaskHigh;
  WorldObjectAt(self).partsMaskLow = s.partsMaskLow;
  return sizeof(WorldObjectState);
}
GUEST_ROUTINE(0xD9F53, WorldObject::ReadState, Thiscall);

uint32_t WorldObject::SharesParentStateBits(X86Context& c, uint32_t self, uint32_t other) {
  const uint32_t attachment = WorldMember(c, self, kSlotAttachment);
  // The parent handle is used only when the attachment reports one of the two links; without
  // either the answer is 0.
  const bool attached = WorldSlot<uint8_t(uint32_t)>(c, attachment, kAttachmentAttached) ||
                        WorldSlot<uint8_t(uint32_t)>(c, WorldMember(c, self, kSlotAttachment), kAttachmentHangs);
  if (!attached) return 0;
  const uint32_t handle = WorldMember(c, WorldMember(c, self, kSlotAttachment), kAttachmentParentHandle);
  const uint32_t parent = core::kObjectHandleGet(c, handle);
  const uint32_t a = uint32_t(core::kGetStateMask(c, parent) >> 32);
  const uint32_t b = uint32_t(core::kGetStateMask(c, other) >> 32);
  // Bits 0x02 to 0x10 of the high halves count: 0x12 and 0x10 share 0x10 and give 1, while 0x03
  // and 0x01 share just a bit outside the mask and give 0.
  return (a & b & 0x1E) != 0 ? 1 : 0;
}
GUEST_ROUTINE(0xDA004, WorldObject::SharesParentStateBits, Thiscall);

// One leading character, the minimum, a comma, the maximum. Without a comma the maximum is
// the minimum; a text too long for the 128-byte buffer is left out (both 0).
void WorldObject::ParseRange(X86Context& c, uint32_t text, uint32_t outMin, uint32_t outMax) {
  // Both outputs are cleared before any early return, and 0 with 0 is the pair `ChooseRandomParts`
  // ignores.
  memory::Store32(outMin, 0);
  memory::Store32(outMax, 0);
  const uint32_t length = WorldTextLength(text, kRangeCapacity);
  if (length >= kRangeCapacity) {
    WorldLogRefusedText("part range", text);
    return;
  }
  // An empty text has no leading character to skip: reading from `buffer` + 1 would start past the
  // terminator.
  if (length == 0) return;
  guest::StackFrame frame(c);
  const uint32_t buffer = frame.Alloc(kRangeCapacity);
  // The parsing works on a copy, since overwriting the comma would otherwise change the caller's
  // text.
  crt::kStrcpy(c, buffer, text);
  // The search starts after the leading character. `x2,5` gives 2 and 5, and `x4` gives 4 for
  // both.
  const uint32_t comma = libs::kStrchr(c, buffer + 1, ',');
  if (comma != 0) memory::Store8(comma, 0);
  const int32_t minimum = crt::kAtoi(c, buffer + 1);
  memory::Store32(outMin, uint32_t(minimum));
  memory::Store32(outMax, uint32_t(comma != 0 ? crt::kAtoi(c, comma + 1) : minimum));
}
GUEST_ROUTINE(0xDA513, WorldObject::ParseRange, Cdecl);

void WorldObject::ChooseRandomParts(X86Context& c, uint32_t self, int32_t minimum, int32_t maximum) {
  if (minimum == 0 && maximum == 0) return;
  const uint32_t part = OwnRenderPart(self);
  // The mask read below is taken with the breakable group in place, so the part's own group word
  // is swapped out for the moment. Returns after this point go through `restore` to put it back.
  const uint32_t saved = WorldSlot<uint32_t(uint32_t)>(c, part, kPartGroupWord);
  WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetGroupWord, kGroupWordBreakable);
  WorldObjectAt(self).partsMaskLow = WorldObjectAt(self).partsMaskHigh = 0;
  uint64_t m = WorldSlot<uint64_t(uint32_t)>(c, part, kPartSelectedMask);
  std::vector<int32_t> listed;
  for (int32_t i = 0; i < 64; ++i)
    if (m & (1ull << i)) listed.push_back(i);
  const int32_t n = int32_t(listed.size());
  auto restore = [&] { WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetGroupWord, saved); };
  if (n == 0) return restore();
  // Fits the range to the n parts found: with 5 parts, -1 and 9 become 0 and 5.
  if (minimum < 0) minimum = 0;
  if (maximum > n) maximum = n;
  if (minimum > n) minimum = n;
  if (minimum == 0 && maximum == 0) return restore();
  int32_t keep = minimum;
  // The maximum itself is not drawn: 2 and 5 give 2, 3 or 4. Equal bounds give exactly that count
  // and take no draw.
  if (maximum != minimum) keep = minimum + int32_t(NextDraw()) % (maximum - minimum);
  // Removes parts until `keep` are left: 5 parts and a keep of 3 take two draws. At most n parts
  // are removed, so the list is not empty when the remainder is taken.
  for (int32_t removals = n - keep; removals > 0; --removals) {
    const uint32_t at = NextDraw() % uint32_t(listed.size());
    m &= ~(1ull << listed[at]);
    // The last entry fills the gap, so a removed part cannot be drawn again. Closing the gap in
    // another way would pick other parts from the same draws.
    listed[at] = listed.back();
    listed.pop_back();
  }
  WorldObjectAt(self).partsMaskLow = uint32_t(m);
  WorldObjectAt(self).partsMaskHigh = uint32_t(m >> 32);
  restore();
}
GUEST_ROUTINE(0xDA330, WorldObject::ChooseRandomParts, Thiscall);

uint32_t WorldObject::ApplyPartsMask(X86Context& c, uint32_t self) {
  const uint32_t part = OwnRenderPart(self);
  const uint32_t saved = WorldSlot<uint32_t(uint32_t)>(c, part, kPartGroupWord);
  const WorldObject& w = WorldObjectAt(self);
  // Zero in both halves selects the breakable group as a whole instead of single parts.
  if (w.partsMaskLow != 0 || w.partsMaskHigh != 0)
    WorldSlot<void(uint32_t, uint32_t, uint32_t)>(c, part, kPartSelectMask, w.partsMaskLow, w.partsMaskHigh);
  else
    WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetGroupWord, kGroupWordBreakable);
  // This is the group word from before the change. It is not put back here, so the caller needs
  // the value to undo the selection.
  return saved;
}
GUEST_ROUTINE(0xDA4C9, WorldObject::ApplyPartsMask, Thiscall);

}  // namespace world
