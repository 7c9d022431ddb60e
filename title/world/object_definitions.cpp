// The definition readers and the step that runs them all.

#include "title/world/object_definitions.h"

#include "host/runtime/fpu.h"
#include "title/core/object_system.h"
#include "title/world/object_handles.h"
#include "title/world/world_calls.h"
#include "title/libs/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/session/entries.h"
#include "title/effects/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;

// Main object table columns.
constexpr uint32_t kPackColumn = 0x1B4CD8;
constexpr uint32_t kModelItemColumn = 0x1C1B48;
constexpr uint32_t kSecondItemColumn = 0x1C1B40;
constexpr uint32_t kScriptColumn = 0x1C1B84;
constexpr uint32_t kValuePairColumn = 0x1C1B50;
// The name format and the suffixes of the pack and its two items; the pack and script
// suffixes of the resources.
constexpr uint32_t kItemNameFormat = 0x1B9570;
constexpr uint32_t kPackSuffix = 0x1B9578;
constexpr uint32_t kModelItemSuffix = 0x1B4B10;
constexpr uint32_t kSecondItemSuffix = 0x1B4B0C;
constexpr uint32_t kResourcePackSuffix = 0x1C1B7C;
constexpr uint32_t kScriptSuffix = 0x1C1B74;
constexpr uint32_t kScriptEntryName = 0x1C1B68;
// Render-part table columns: blob-shadow size, constant tint.
constexpr uint32_t kBlobShadowColumn = 0x1C1B2C;
constexpr uint32_t kTintColumn = 0x1C1B0C;
// Side texts.
constexpr uint32_t kSideHeroName = 0x1BD18C;
constexpr uint32_t kSideBName = 0x1C1B9C;
constexpr uint32_t kSideCName = 0x1C1B90;

// The capacity includes the closing zero: with a three-character suffix, an item text of 124
// characters makes 127 and fits, while 125 does not.
constexpr uint32_t kItemNameCapacity = 128;
constexpr uint32_t kPackNameCapacity = 32;
constexpr uint32_t kScriptNameCapacity = 64;

constexpr guest::ImageConstant<float, 0x1B4990> kDefinitionHalf;
constexpr guest::ImageConstant<float, 0x1B4994> kDefinitionUnitScale;

// Shadow-flag bits of the render part.
constexpr uint32_t kShadowBlob = 2;
// Both bits must match kBlobShadow and kConstantTint in object_frame.cpp, where UpdateRenderPart
// tests them to pick the shadow and the colour offsets.
constexpr uint32_t kShadowTint = 4;

// The behaviour columns, in the order they are read, and what receives each.
enum class Behaviour { kFloat, kInt, kName, kSide };
struct BehaviourColumn {
  uint32_t column;
  Behaviour kind;
  uint32_t slot;  // object slot that receives the value
};
// Table order is call order. The radius is set here after ReadDefinitionProperties has searched
// for the floor, so that search works with the earlier radius. The kSide row leaves its slot at 0
// because a side goes into the state mask and not through a slot.
constexpr BehaviourColumn kBehaviourColumns[] = {
    {0x1B8B44, Behaviour::kFloat, 14}, {0x1B3D88, Behaviour::kFloat, kSlotSetRadius},
    {0x1BD2C4, Behaviour::kInt, 8},    {0x1C1BB4, Behaviour::kName, 10},
    {0x1C1BA8, Behaviour::kInt, 12},   {0x1C1BA0, Behaviour::kSide, 0},
};

// The controller columns and the ControllerParams slot each one sets.
enum class Controller { kDistance, kHalfAngle, kPlain };
// The kind selects the conversion: a scaled float, degrees turned into half an angle in 16-bit
// units, or an integer passed on as it is.
struct ControllerColumn {
  uint32_t column;
  Controller kind;
  uint32_t slot;
};
constexpr ControllerColumn kControllerColumns[] = {
    {0x1C1B00, Controller::kDistance, 2}, {0x1C1AE4, Controller::kDistance, 4}, {0x1C1AD8, Controller::kHalfAngle, 6},
    {0x1C1ACC, Controller::kDistance, 8}, {0x1C1ABC, Controller::kDistance, 12}, {0x1C1AAC, Controller::kDistance, 14},
    {0x1C1A9C, Controller::kPlain, 18},
};

// Rewrites the text byte by byte up to its closing zero, so it needs a writable, terminated
// buffer. The bytes are read unsigned, which hands kTolower values from 0 to 255.
void LowerCaseInPlace(X86Context& c, uint32_t text) {
  for (uint32_t p = text;; ++p) {
    const uint8_t ch = memory::Load8(p);
    if (ch == 0) return;
    memory::Store8(p, uint8_t(crt::kTolower(c, ch)));
  }
}

// Copies `text` into a buffer of `capacity` bytes, lower-cases it and appends `suffix`
// unless the text already holds it. A text that would not fit is refused: the buffer is
// left empty and false comes back.
bool CopyWithSuffix(X86Context& c, uint32_t buffer, uint32_t capacity, uint32_t text, uint32_t suffix,
                    const char* what) {
  // The length is checked before the copy because kStrcpy has no bound of its own.
  const uint32_t length = WorldTextLength(text, capacity);
  if (length < capacity) {
    crt::kStrcpy(c, buffer, text);
    LowerCaseInPlace(c, buffer);
    // Lower-casing has to come first, as this search is case-sensitive: "Crate.SCR" becomes
    // "crate.scr" and is then found to hold ".scr". The match may sit anywhere, so "a.scrb" gets
    // no suffix either.
    if (crt::kStrstr(c, buffer, suffix) != 0) return true;
    // With 32 bytes and a four-character suffix, 27 + 4 = 31 fits, and 28 + 4 = 32 would leave no
    // room for the closing zero.
    if (length + WorldTextLength(suffix, capacity) < capacity) {
      crt::kStrcat(c, buffer, suffix);
      return true;
    }
  }
  // The text may already have been copied when the suffix turns out too long, so the buffer is
  // emptied to keep a half-built name from being used.
  memory::Store8(buffer, 0);
  WorldLogRefusedText(what, text);
  return false;
}

// Compares without regard to case. A text that matches none of the three still yields a bit,
// kSideOther; an object without a side cell is skipped earlier, by ReadDefinitionBehaviour.
uint32_t SideOf(X86Context& c, uint32_t text) {
  if (crt::kStricmp(c, text, kSideHeroName) == 0) return kSideHero;
  if (crt::kStricmp(c, text, kSideBName) == 0) return kSideB;
  if (crt::kStricmp(c, text, kSideCName) == 0) return kSideC;
  return kSideOther;
}

}  // namespace

// An object whose name is the empty name is left untouched. The order of the readers matters: the
// first searches for the floor with the radius the object had before the second replaces it.
void ApplyDefinition(X86Context& c, uint32_t object) {
  auto name = [&] { return memory::Ref<core::GameObject>(object).name; };
  if (crt::kStricmp(c, name(), core::kEmptyObjectName) == 0) return;
  ReadDefinitionProperties(c, object, name());
  ReadDefinitionBehaviour(c, object, name());
  ReadDefinitionValuePair(c, object, name());
  ReadDefinitionControllerParams(c, object, name());
  LoadDefinitionResources(c, object, name());
}
GUEST_ROUTINE(0xCF9B2, ApplyDefinition, Cdecl);

// The items and bounds need the pack and both item cells, but the floor height and the shadow
// steps run whether or not a model was loaded.
void ReadDefinitionProperties(X86Context& c, uint32_t object, uint32_t name) {
  const uint32_t pack = mainloop::kFindByKeys(c, kObjectTable, name, kPackColumn);
  const uint32_t item1 = mainloop::kFindByKeys(c, kObjectTable, name, kModelItemColumn);
  const uint32_t item2 = mainloop::kFindByKeys(c, kObjectTable, name, kSecondItemColumn);
  if (pack != 0 && item1 != 0 && item2 != 0) {
    guest::StackFrame frame(c);
    const uint32_t packName = frame.Alloc(kItemNameCapacity), itemName1 = frame.Alloc(kItemNameCapacity),
                   itemName2 = frame.Alloc(kItemNameCapacity);
    // The three names are built before anything is loaded, so one name that does not fit leaves
    // the old model, second item and extents in place together.
    const bool fits = WorldFormat(c, packName, kItemNameCapacity, kItemNameFormat, pack, kPackSuffix) &&
                      WorldFormat(c, itemName1, kItemNameCapacity, kItemNameFormat, item1, kModelItemSuffix) &&
                      WorldFormat(c, itemName2, kItemNameCapacity, kItemNameFormat, item2, kSecondItemSuffix);
    if (!fits) {
      WorldLogRefusedText("model name of definition", name);
    } else {
      LowerCaseInPlace(c, itemName1);
      LowerCaseInPlace(c, itemName2);
      LowerCaseInPlace(c, packName);
      const uint32_t model = core::FindExpectedModel(c, "objects", packName, itemName1);
      WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, object, kSlotRenderPart), kPartSetModel, model);
      const uint32_t second = core::FindExpectedPicture(c, "objects", packName, itemName2);
      WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, object, kSlotRenderPart), kPartSetSecondItem, second);
      // The model is read back from the part, so this has to follow kPartSetModel.
      const uint32_t part = WorldMember(c, object, kSlotRenderPart);
      core::kSetExtentsFromModel(c, object, WorldMember(c, part, kPartModel));
    }
  }

  const math::Vec3f p = memory::Ref<math::Vec3f>(WorldMember(c, object, kSlotPosition));
  const double radius = WorldSlot<double(uint32_t)>(c, object, kSlotRadius);
  // The search radius is half the object's radius: a radius of 6 searches with 3.
  const float floor = float(core::kFloorHeightAtSimple(c, memory::Load32(core::kCurrentLevel), p.x, p.y, p.z,
                                                           float(fpu::Round(c, radius * kDefinitionHalf()))));
  WorldSlot<void(uint32_t, float)>(c, WorldMember(c, object, kSlotRenderPart), kPartSetFloorHeight, floor);

  if (WorldHasCell(c, kRenderPartTable, name, kBlobShadowColumn)) {
    const float size = float(session::kTextDatabaseGetFloatByKeys(c, kRenderPartTable, name, kBlobShadowColumn));
    // A size of 0 counts as no blob: the flag and the size in the part both stay as they were.
    if (size != 0.0f) {
      const uint32_t part = WorldMember(c, object, kSlotRenderPart);
      // The new bit is merged into the flags the part already has: 0x10 becomes 0x12 here, and
      // 0x16 once the tint below is added.
      const uint8_t flags = WorldSlot<uint8_t(uint32_t)>(c, part, kPartShadowFlags);
      WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetShadowFlags, uint32_t(flags | kShadowBlob));
      WorldSlot<void(uint32_t, float)>(c, part, kPartSetBlobSize, size);
    }
  }
  // The presence of the cell is enough here; its value is not read.
  if (WorldHasCell(c, kRenderPartTable, name, kTintColumn)) {
    const uint32_t part = WorldMember(c, object, kSlotRenderPart);
    const uint8_t flags = WorldSlot<uint8_t(uint32_t)>(c, part, kPartShadowFlags);
    WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetShadowFlags, uint32_t(flags | kShadowTint));
  }
}
GUEST_ROUTINE(0xCDF6F, ReadDefinitionProperties, Cdecl);

// Walks kBehaviourColumns and applies the cells that exist. A missing cell makes no call, so the
// object keeps what it had.
void ReadDefinitionBehaviour(X86Context& c, uint32_t object, uint32_t name) {
  for (const BehaviourColumn& b : kBehaviourColumns) {
    if (!WorldHasCell(c, kObjectTable, name, b.column)) continue;
    switch (b.kind) {
      case Behaviour::kFloat:
        WorldSlot<void(uint32_t, float)>(c, object, b.slot,
                                         float(session::kTextDatabaseGetFloatByKeys(c, kObjectTable, name, b.column)));
        break;
      case Behaviour::kInt:
        WorldSlot<void(uint32_t, int32_t)>(c, object, b.slot, mainloop::kTextDatabaseGetIntByKeys(c, kObjectTable, name, b.column));
        break;
      case Behaviour::kName: {
        const int32_t index = effects::kFindImpactKindByName(c, mainloop::kFindByKeys(c, kObjectTable, name, b.column));
        WorldSlot<void(uint32_t, int32_t)>(c, object, b.slot, index);
        break;
      }
      case Behaviour::kSide: {
        const uint32_t side = SideOf(c, mainloop::kFindByKeys(c, kObjectTable, name, b.column));
        // The side bit is OR-ed into the high word while the low word is written back as read.
        // Earlier sides are not cleared: a high word of 0x42 given the hero side becomes 0x4A.
        const uint64_t mask = core::kGetStateMask(c, object);
        core::kSetStateMask(c, object, uint32_t(mask), uint32_t(mask >> 32) | side);
        break;
      }
    }
  }
}
GUEST_ROUTINE(0xCF6E2, ReadDefinitionBehaviour, Cdecl);

// Sets current and maximum to the same number, so a cell of 45.5 gives 45.5 out of 45.5. Without
// the cell neither is touched.
void ReadDefinitionValuePair(X86Context& c, uint32_t object, uint32_t name) {
  if (!WorldHasCell(c, kObjectTable, name, kValuePairColumn)) return;
  const float f = float(session::kTextDatabaseGetFloatByKeys(c, kObjectTable, name, kValuePairColumn));
  WorldSlot<void(uint32_t, float)>(c, WorldMember(c, object, kSlotHitPoints), kValueSetCurrent, f);
  WorldSlot<void(uint32_t, float)>(c, WorldMember(c, object, kSlotHitPoints), kValueSetMaximum, f);
}
GUEST_ROUTINE(0xCE281, ReadDefinitionValuePair, Cdecl);

void ReadDefinitionControllerParams(X86Context& c, uint32_t object, uint32_t name) {
  const uint32_t params = WorldMember(c, WorldMember(c, object, kSlotMemberE), 12);
  for (const ControllerColumn& k : kControllerColumns) {
    if (!WorldHasCell(c, kControllerTable, name, k.column)) continue;
    switch (k.kind) {
      case Controller::kDistance: {
        const double v = session::kTextDatabaseGetFloatByKeys(c, kControllerTable, name, k.column);
        // With a scale of 4, a cell of 1.5 arrives as 6.
        WorldSlot<void(uint32_t, float)>(c, params, k.slot, float(fpu::Round(c, v * kDefinitionUnitScale())));
        break;
      }
      case Controller::kHalfAngle: {
        const int32_t degrees = mainloop::kTextDatabaseGetIntByKeys(c, kControllerTable, name, k.column);
        // One degree is about 182 of the 65536 units in a full turn: 90 gives 16380, halved to
        // 8190. The product is taken unsigned so that it can wrap without undefined behaviour,
        // then shifted as signed so that -90 gives -8190.
        WorldSlot<void(uint32_t, int32_t)>(c, params, k.slot, int32_t(uint32_t(degrees) * 182u) >> 1);
        break;
      }
      case Controller::kPlain:
        WorldSlot<void(uint32_t, int32_t)>(c, params, k.slot, mainloop::kTextDatabaseGetIntByKeys(c, kControllerTable, name, k.column));
        break;
    }
  }
}
GUEST_ROUTINE(0xCDCAC, ReadDefinitionControllerParams, Cdecl);

// The pack comes before the script because the script is loaded with the pack's name. A refused
// pack name is left empty, and the script load still goes ahead with it.
void LoadDefinitionResources(X86Context& c, uint32_t object, uint32_t name) {
  const uint32_t pack = mainloop::kFindByKeys(c, kObjectTable, name, kPackColumn);
  const uint32_t script = mainloop::kFindByKeys(c, kObjectTable, name, kScriptColumn);
  guest::StackFrame frame(c);
  const uint32_t packName = frame.Alloc(kPackNameCapacity);
  if (pack != 0 && CopyWithSuffix(c, packName, kPackNameCapacity, pack, kResourcePackSuffix, "pack name")) {
    core::kLoadPackByName(c, packName);
    WorldSlot<void(uint32_t, uint32_t)>(c, WorldMember(c, object, kSlotScript), 11, packName);
  }
  if (script == 0) return;
  const uint32_t scriptName = frame.Alloc(kScriptNameCapacity);
  if (!CopyWithSuffix(c, scriptName, kScriptNameCapacity, script, kScriptSuffix, "script name")) return;
  const uint32_t slot = core::kScriptManagerLoad(c, core::kScriptManagerInstance(c), scriptName, packName);
  // The slot is stored in word 1 of the script member first; it is then told its owner, and after
  // that given the entry name.
  memory::Store32(WorldMember(c, WorldMember(c, object, kSlotScript), 1), slot);
  // The null object has an address of its own, so it is replaced by 0 before the script slot
  // receives it as owner.
  const uint32_t owner = object == kNullGameObject ? 0 : object;
  WorldSlot<uint32_t(uint32_t, uint32_t)>(c, slot, 2, owner);
  WorldSlot<uint32_t(uint32_t, uint32_t)>(c, slot, 4, kScriptEntryName);
}
GUEST_ROUTINE(0xCF475, LoadDefinitionResources, Cdecl);

}  // namespace world
