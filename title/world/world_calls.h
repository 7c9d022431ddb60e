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
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/session/entries.h"
#include "title/effects/entries.h"

namespace world {

// Core services: storage, link pairs, the state mask and lists, properties, packs, models.
inline constexpr guest::Entry<0x59653, guest::Cdecl,
                              uint32_t(uint32_t name, float x, float y, float z, int32_t heading, uint32_t properties)>
    kWorldInvokeEventHook;

// The object services of this layer, called across its families.
inline constexpr guest::Entry<0xCF65C, guest::Cdecl, void(uint32_t part, int32_t d0, int32_t d1, int32_t d2, int32_t d3)>
    kWorldAddToObjectColorB;
inline constexpr guest::Entry<0xD0B15, guest::Cdecl, void(uint32_t object, uint32_t drawArgument, uint32_t shadowArgument)>
    kWorldPrepareObjectRender;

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
  script::kKeyedLookupSingletonLookup(c, k.address, column);
  script::kKeyedLookupSingletonLookup(c, r.address, row);
  script::kKeyedLookupSingletonLookup(c, t.address, table);
  const uint32_t db = core::kTextDatabaseInstance(c);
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
