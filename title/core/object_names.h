#pragma once
// Object names and texts: the 512-slot open-addressing table from names to game objects
// (searched case-insensitively, removals leave tombstones), the string pool that object
// records intern their texts into, the writer of one object record, and the lookups in
// property lists (zero-terminated arrays of "key=value" texts).

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/libs/entries.h"

namespace core {

inline constexpr uint32_t kObjectNameSlots = 512;
GUEST_GLOBAL(int32_t, ObjectNameCount, 0x316ADC);
GUEST_DATA(kObjectNameObjects, 0x316AE0, kObjectNameSlots * 4);
GUEST_DATA(kObjectNameTexts, 0x3172E0, kObjectNameSlots * 4);
GUEST_GLOBAL(uint32_t, LevelStringBase, 0x316AD0);
GUEST_GLOBAL(uint32_t, StringPoolEnd, 0x316AD4);
GUEST_GLOBAL(uint32_t, StringPoolBase, 0x316AD8);
GUEST_GLOBAL(uint32_t, RecordFilterHook, 0x3189A0);

inline uint32_t NameSlotObject(uint32_t h) { return memory::Load32(kObjectNameObjects + 4 * h); }
inline uint32_t NameSlotText(uint32_t h) { return memory::Load32(kObjectNameTexts + 4 * h); }

// The C runtime's run-time type routines: an object's type record, and its name.
inline constexpr uint32_t kTypeIdOfObjectAt = 0x16213E;
inline constexpr uint32_t kTypeInfoNameAt = libs::kTypeInfoNameAt;
// The title's 0.0, the missing-key result of FindPropertyFloatIn.
GUEST_FIXED_VALUE(float, kZeroFloat, 8, 0x1500, 0.0f, "the game's own value: zero");

uint32_t ObjectNameHash(uint32_t name, int32_t length);
void FindObjectsByName(uint32_t name, uint32_t out, int32_t capacity);
uint32_t FindObjectByName(X86Context& c, uint32_t name);
void RemoveObjectName(uint32_t object, uint32_t name);
void ClearObjectNameTable();
void UnquoteObjectName(uint32_t name);
uint32_t InternString(uint32_t text);
uint32_t LevelStringAt(int32_t handle);
uint32_t WriteObjectRecord(X86Context& c, uint32_t record, uint32_t object);
void SetRecordFilterHook(uint32_t routine);
uint32_t FindPropertyIn(uint32_t list, uint32_t key, int32_t occurrence);
int32_t FindPropertyIntIn(uint32_t list, uint32_t key, int32_t occurrence);
double FindPropertyFloatIn(uint32_t list, uint32_t key, int32_t occurrence);

// The object's run-time class name as the title's type routines give it.
uint32_t ObjectTypeName(X86Context& c, uint32_t object);

}  // namespace core
