#pragma once
// The routines of other families that the world-object families share, each reached through
// its guest entry with its owner's contract, and the two ways they reach an object: a
// virtual slot and a text-database cell.

#include <cstdint>
#include <climits>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/libs/entries.h"
#include "title/main/game_state.h"
#include "title/math/vector.h"

namespace world {

// Core services: storage, link pairs, the state mask and lists, properties, packs, models.
inline constexpr guest::Entry<0x558BA, guest::Cdecl, uint32_t(uint32_t size)> kWorldOperatorNew;
inline constexpr guest::Entry<0x558D4, guest::Cdecl, void(uint32_t address)> kWorldOperatorDelete;
inline constexpr guest::Entry<0x558B5, guest::Cdecl, void(uint32_t block)> kWorldMemFreeUncounted;
inline constexpr guest::Entry<0x528C4, guest::Cdecl, uint32_t(uint32_t headA, uint32_t headB, uint32_t value)>
    kWorldLinkPair;
inline constexpr guest::Entry<0x528A8, guest::Cdecl, uint32_t(uint32_t head)> kWorldReleaseLinks;
inline constexpr guest::Entry<0x5A26A, guest::Thiscall, uint64_t(uint32_t self)> kWorldGetStateMask;
inline constexpr guest::Entry<0x5D91F, guest::Thiscall, void(uint32_t self, uint32_t low, uint32_t high)>
    kWorldSetStateMask;
inline constexpr guest::Entry<0x5A845, guest::Cdecl, void(uint32_t object)> kWorldEnterListState10;
inline constexpr guest::Entry<0x5A8F1, guest::Cdecl, void(uint32_t object)> kWorldEnterListState40;
inline constexpr guest::Entry<0x5A964, guest::Cdecl, void(uint32_t object)> kWorldEnterListState80;
inline constexpr guest::Entry<0x5AA98, guest::Cdecl, void(uint32_t object)> kWorldRetire;
inline constexpr guest::Entry<0x5A9D8, guest::Cdecl, bool(uint32_t object, int32_t radius)>
    kWorldUpdateActivationByDistance;
inline constexpr guest::Entry<0x5A271, guest::Thiscall, uint32_t(uint32_t self)> kWorldGetListLockBits;
inline constexpr guest::Entry<0x59FA5, guest::Thiscall, int32_t(uint32_t self, uint32_t key, int32_t n)>
    kWorldGetPropertyInt;
inline constexpr guest::Entry<0x59EE7, guest::Thiscall, uint32_t(uint32_t self, uint32_t key, int32_t n)>
    kWorldFindProperty;
inline constexpr guest::Entry<0x599D4, guest::Cdecl, uint32_t(uint32_t list, uint32_t key, int32_t n)>
    kWorldFindPropertyIn;
inline constexpr guest::Entry<0x59840, guest::Cdecl, int32_t(uint32_t list, uint32_t key, int32_t n)>
    kWorldFindPropertyIntIn;
inline constexpr guest::Entry<0x5A06A, guest::Thiscall, int32_t(uint32_t self)> kWorldNextRandom;
inline constexpr guest::Entry<0x5A119, guest::Thiscall, uint32_t(uint32_t self, uint32_t out)>
    kWorldRandomPointInUnitSphere;
inline constexpr guest::Entry<0x59653, guest::Cdecl,
                              uint32_t(uint32_t name, float x, float y, float z, int32_t heading, uint32_t properties)>
    kWorldInvokeEventHook;
inline constexpr guest::Entry<0x53968, guest::Cdecl, uint32_t(uint32_t pack, uint32_t item, uint32_t load)>
    kWorldFindPackItem;
inline constexpr guest::Entry<0x53940, guest::Cdecl, uint32_t(uint32_t name)> kWorldLoadPackByName;
inline constexpr guest::Entry<0x55EA9, guest::Cdecl, uint32_t(uint32_t model, int32_t group)> kWorldModelHasPartGroup;
inline constexpr guest::Entry<0x55F93, guest::Cdecl, int32_t(uint32_t model)> kWorldModelSectionEnd;
inline constexpr guest::Entry<0x560FF, guest::Cdecl,
                              void(uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading,
                                   int32_t section, uint32_t out, uint32_t outExtent, uint32_t outMatrix, float scale)>
    kWorldModelBuildSectionMatrices;

// The GameObject base and the members the object classes embed.
inline constexpr guest::Entry<0x5D65A, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z, uint32_t props)>
    kWorldGameObjectConstruct;
inline constexpr guest::Entry<0x5D7EA, guest::Thiscall, void(uint32_t self)> kWorldGameObjectDestroy;
inline constexpr guest::Entry<0x1084DF, guest::Thiscall, uint32_t(uint32_t self)> kWorldMemberAConstruct;
inline constexpr guest::Entry<0x10513A, guest::Thiscall, void(uint32_t self)> kWorldMemberADestroy;
inline constexpr guest::Entry<0x108702, guest::Thiscall, uint32_t(uint32_t self)> kWorldOwnedListConstruct;
inline constexpr guest::Entry<0x10871C, guest::Thiscall, void(uint32_t self)> kWorldOwnedListDestroy;

// Math: the hit record and vectors.
inline constexpr guest::Entry<0x13CB4, guest::Thiscall, uint32_t(uint32_t self, uint32_t source)>
    kWorldHitRecordConstruct;
inline constexpr guest::Entry<0x13CF1, guest::Thiscall, void(uint32_t self)> kWorldHitRecordDestroy;
inline constexpr guest::Entry<0x13C94, guest::Thiscall, uint32_t(uint32_t handle, uint32_t target)>
    kWorldHandleInitFrom;
inline constexpr guest::Entry<0x112FF, guest::Cdecl, double(uint32_t v)> kWorldVec3Normalize;

// The text database and its keyed lookups, and the start-up status byte.
inline constexpr guest::Entry<0x1C90F, guest::Cdecl, uint32_t()> kWorldTextDatabase;
inline constexpr guest::Entry<0x6FC67, guest::Thiscall, uint32_t(uint32_t record, uint32_t key)> kWorldKeyedLookup;
inline constexpr guest::Entry<0x1C923, guest::Cdecl, uint32_t(uint32_t table, uint32_t row, uint32_t column)>
    kWorldFindByKeys;
inline constexpr guest::Entry<0x45381, guest::Cdecl, int32_t(uint32_t table, uint32_t row, uint32_t column)>
    kWorldGetIntByKeys;
inline constexpr guest::Entry<0x45340, guest::Cdecl, double(uint32_t table, uint32_t row, uint32_t column)>
    kWorldGetFloatByKeys;
inline constexpr guest::Entry<0x67CB7, guest::Cdecl, uint8_t()> kWorldStatusFlag;

// The object services of this layer, called across its families.
inline constexpr guest::Entry<0xCE880, guest::Cdecl, uint32_t(uint32_t handle)> kWorldHandleGet;
inline constexpr guest::Entry<0xD0246, guest::Cdecl, void(uint32_t handle, uint32_t target)> kWorldHandleSet;
inline constexpr guest::Entry<0xCF9B2, guest::Cdecl, void(uint32_t object)> kWorldApplyDefinition;
inline constexpr guest::Entry<0xCFB57, guest::Cdecl, void(uint32_t object, uint32_t matrix)>
    kWorldGetAttachedWorldMatrix;
inline constexpr guest::Entry<0xCF5D6, guest::Cdecl, void(uint32_t part, int32_t d0, int32_t d1, int32_t d2, int32_t d3)>
    kWorldAddToObjectColor;
inline constexpr guest::Entry<0xCF65C, guest::Cdecl, void(uint32_t part, int32_t d0, int32_t d1, int32_t d2, int32_t d3)>
    kWorldAddToObjectColorB;
inline constexpr guest::Entry<0xD0B15, guest::Cdecl, void(uint32_t object, uint32_t drawArgument, uint32_t shadowArgument)>
    kWorldPrepareObjectRender;
inline constexpr guest::Entry<0xD0B52, guest::Cdecl, uint8_t(uint32_t object, uint32_t step)> kWorldUpdateObjectFrame;
inline constexpr guest::Entry<0xD9E5F, guest::Cdecl, double()> kWorldObjectRandomFloat;
inline constexpr guest::Entry<0xD6736, guest::Cdecl, void(uint32_t owner)> kWorldAttachIndexedObjectEffects;

// Slot `slot` of `object`'s virtual table, called with the object in ecx.
template <class Sig, class... A>
auto WorldSlot(X86Context& c, uint32_t object, uint32_t slot, A... args) {
  return guest::CallAt<guest::Thiscall, Sig>(c, core::VirtualSlot(object, slot), object, args...);
}
// A member or record that slot `slot` returns (no arguments).
inline uint32_t WorldMember(X86Context& c, uint32_t object, uint32_t slot) {
  return WorldSlot<uint32_t(uint32_t)>(c, object, slot);
}

// The text database's slot `slot` asked with the lookup records of (table, row, column),
// made last key first, and any further words; true when it answers non-zero.
template <class... A>
bool WorldAskCell(X86Context& c, uint32_t slot, uint32_t table, uint32_t row, uint32_t column, A... extra) {
  guest::StackFrame frame(c);
  auto t = frame.New<mainloop::TextLookupRecord>(), r = frame.New<mainloop::TextLookupRecord>(),
       k = frame.New<mainloop::TextLookupRecord>();
  kWorldKeyedLookup(c, k.address, column);
  kWorldKeyedLookup(c, r.address, row);
  kWorldKeyedLookup(c, t.address, table);
  const uint32_t db = kWorldTextDatabase(c);
  return WorldSlot<uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, A...)>(c, db, slot, t.address, r.address, k.address,
                                                                          extra...) != 0;
}

// Whether the text database holds the cell (table, row, column) (its slot 14), or the row
// (table, row) (its slot 17).
bool WorldHasCell(X86Context& c, uint32_t table, uint32_t row, uint32_t column);
bool WorldHasRow(X86Context& c, uint32_t table, uint32_t row);

// Formats into a guest buffer of `capacity` bytes through the C runtime's bounded formatter;
// false when the text does not fit (the buffer then holds no usable name). A definition name
// that does not fit is refused, never cut into another name.
template <class... A>
bool WorldFormat(X86Context& c, uint32_t buffer, uint32_t capacity, uint32_t format, A... args) {
  const int32_t n = guest::CallAt<guest::Cdecl, int32_t(uint32_t, uint32_t, uint32_t, A...)>(
      c, libs::kSnprintfAt, buffer, capacity, format, args...);
  return n >= 0 && uint32_t(n) < capacity;
}
// The length of a guest text when it is shorter than `limit`, else `limit`.
uint32_t WorldTextLength(uint32_t text, uint32_t limit);
// One log line for a definition text refused for its length.
void WorldLogRefusedText(const char* what, uint32_t text);

// Truncation toward zero to 32 bits; a value outside the range (or NaN) gives 0x80000000.
inline int32_t WorldTruncate32(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return int32_t(v);
}

// The virtual slots of a game object that the world-object layer calls.
inline constexpr uint32_t kSlotSetPosition = 0;
inline constexpr uint32_t kSlotPosition = 1;
inline constexpr uint32_t kSlotSetHeading = 2;
inline constexpr uint32_t kSlotHeading = 3;
inline constexpr uint32_t kSlotSetRadius = 4;
inline constexpr uint32_t kSlotRadius = 5;
inline constexpr uint32_t kSlotHeight = 7;
inline constexpr uint32_t kSlotScale = 15;
inline constexpr uint32_t kSlotDelete = 20;
inline constexpr uint32_t kSlotResetFirst = 21;
inline constexpr uint32_t kSlotHit = 29;
inline constexpr uint32_t kSlotMotion = 34;
inline constexpr uint32_t kSlotMemberE = 35;
inline constexpr uint32_t kSlotLink = 36;
inline constexpr uint32_t kSlotAttachment = 37;
inline constexpr uint32_t kSlotRenderPart = 38;
inline constexpr uint32_t kSlotScript = 39;
inline constexpr uint32_t kSlotHitPoints = 40;
inline constexpr uint32_t kSlotComponents = 41;
inline constexpr uint32_t kSlotCollect = 44;

// The object's position (its slot 1), copied.
inline math::Vec3f WorldPosition(X86Context& c, uint32_t object) {
  return memory::Ref<math::Vec3f>(WorldMember(c, object, kSlotPosition));
}

// Render-part (MemberA) slots.
inline constexpr uint32_t kPartModel = 1;
inline constexpr uint32_t kPartSetModel = 2;
inline constexpr uint32_t kPartDrawWord = 3;
inline constexpr uint32_t kPartSetSecondItem = 4;
inline constexpr uint32_t kPartSelectedMask = 5;
inline constexpr uint32_t kPartSelectMask = 6;
inline constexpr uint32_t kPartGroupWord = 7;
inline constexpr uint32_t kPartSetGroupWord = 8;
inline constexpr uint32_t kPartColourA = 9;
inline constexpr uint32_t kPartSetColourA = 10;
inline constexpr uint32_t kPartColourB = 11;
inline constexpr uint32_t kPartSetColourB = 12;
inline constexpr uint32_t kPartSetShadowFlags = 13;
inline constexpr uint32_t kPartShadowFlags = 14;
inline constexpr uint32_t kPartFloorHeight = 15;
inline constexpr uint32_t kPartSetFloorHeight = 16;
inline constexpr uint32_t kPartBlobSize = 17;
inline constexpr uint32_t kPartSetBlobSize = 18;

// Attachment (MemberD) slots.
inline constexpr uint32_t kAttachmentStrike = 1;
inline constexpr uint32_t kAttachmentFlags = 2;
inline constexpr uint32_t kAttachmentSetFlags = 3;
inline constexpr uint32_t kAttachmentParentHandle = 5;
inline constexpr uint32_t kAttachmentHangs = 8;
inline constexpr uint32_t kAttachmentAttached = 9;

// Hit-point member slots.
inline constexpr uint32_t kValueMaximum = 7;
inline constexpr uint32_t kValueSetMaximum = 8;
inline constexpr uint32_t kValueCurrent = 9;
inline constexpr uint32_t kValueSetCurrent = 10;

}  // namespace world
