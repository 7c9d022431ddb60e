#pragma once
// The object slot table: the level's spawn points by slot number, in the order the level
// loader made them, put back into slot-number order at the end of a level load. Scripts
// address spawn points through it; a slot outside the table or empty is refused.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/components/entries.h"

namespace components {

inline constexpr uint32_t kObjectSlotCapacity = 15;

GUEST_GLOBAL(int32_t, ObjectSlotCount, 0x452970);
GUEST_DATA(kObjectSlotHandles, 0x452974, kObjectSlotCapacity * 4);  // ObjectHandle each
inline constexpr uint32_t ObjectSlotHandle(uint32_t i) { return kObjectSlotHandles + 4 * i; }

inline constexpr uint32_t kObjectSlotResetAt = 0xF71C5;
inline constexpr uint32_t kObjectSlotRestoreOrderAt = 0xF7738;

uint32_t SpawnPointVtable();

// The slot operations (static members of the table in the title).
void ObjectSlotReset();
uint32_t ObjectSlotIsOccupied(X86Context& c, int32_t slot);
int32_t ObjectSlotFindByName(X86Context& c, uint32_t name);
uint32_t ObjectSlotFindObjectByName(X86Context& c, uint32_t name, uint32_t index);
uint32_t ObjectSlotIsActive(X86Context& c, int32_t slot);
void ObjectSlotSetActive(X86Context& c, int32_t slot, uint8_t reset);
void ObjectSlotClearActive(X86Context& c, int32_t slot, uint8_t release);
uint32_t ObjectSlotGetLiveCount(X86Context& c, int32_t slot);
uint32_t ObjectSlotGetSpawnCount(X86Context& c, int32_t slot);
uint32_t ObjectSlotGetSpawnLimit(X86Context& c, int32_t slot);
uint32_t ObjectSlotGetGroupSize(X86Context& c, int32_t slot);
void ObjectSlotSetGroupSize(X86Context& c, int32_t slot, int8_t n);
double ObjectSlotGetInterval(X86Context& c, int32_t slot);
void ObjectSlotSetInterval(X86Context& c, int32_t slot, float v);
double ObjectSlotGetCountdown(X86Context& c, int32_t slot);
uint32_t ObjectSlotGetWaitForClear(X86Context& c, int32_t slot);
void ObjectSlotSetWaitForClear(X86Context& c, int32_t slot, uint32_t flag);
double ObjectSlotGetSizeValue(X86Context& c, int32_t slot);
void ObjectSlotSetSizeValue(X86Context& c, int32_t slot, float v);
void ObjectSlotAttachListener(X86Context& c, uint32_t listener);
void ObjectSlotRelinkObject(X86Context& c, uint32_t object);
void ObjectSlotRestoreOrder(X86Context& c);

// The script commands, in the order the title registers them.
inline constexpr uint32_t kCmdFindObjectSlotAt = 0xF7228;
inline constexpr uint32_t kCmdDeactivateSlotAt = 0xF7269;
inline constexpr uint32_t kCmdActivateSlotAt = 0xF727C;
inline constexpr uint32_t kCmdIsSlotActiveAt = 0xF728F;
inline constexpr uint32_t kCmdSlotLiveCountAt = 0xF72A3;
inline constexpr uint32_t kCmdSlotSpawnCountAt = 0xF72B1;
inline constexpr uint32_t kCmdIsSlotActiveByteAt = 0xF72BF;
inline constexpr uint32_t kCmdSlotCountdownAt = 0xF72D0;
inline constexpr uint32_t kCmdSlotGroupSizeAt = 0xF72E2;
inline constexpr uint32_t kCmdSetSlotGroupSizeAt = 0xF77B4;
inline constexpr uint32_t kCmdSlotIntervalAt = 0xF72F3;
inline constexpr uint32_t kCmdSetSlotIntervalAt = 0xF77CB;
inline constexpr uint32_t kCmdSlotWaitForClearAt = 0xF730B;
inline constexpr uint32_t kCmdSetSlotWaitForClearAt = 0xF731F;
inline constexpr uint32_t kCmdSlotSizeValueAt = 0xF7338;
inline constexpr uint32_t kCmdSetSlotSizeValueAt = 0xF734A;

}  // namespace components
