#pragma once
// The one list of HUD elements: the keys it hands out, the focused element, the stack numbers of
// elements of one type, the per-frame update and drawing, the removal of elements that ran out,
// the array of 12-byte entries it keeps them in, and the five factories that make elements.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/script/hud_commands.h"

namespace hud {

// One listed element (oldest first).
struct HudEntry {
  int32_t key;
  uint32_t element;
  uint8_t focusChanged;  // the element has not been told of the latest change of focus
  uint8_t pad[3];
};
static_assert(sizeof(HudEntry) == 12);

struct HudEntryArray {
  uint32_t vtable;
  uint32_t entries;   // capacity x 12 bytes
  int32_t count;
  int32_t capacity;
  uint16_t step;      // growth step; 0 doubles
  uint16_t pad;

  static uint32_t Construct(X86Context& c, uint32_t self, int32_t capacity);  // HudEntryArray::HudEntryArray
  static void Destroy(X86Context& c, uint32_t self);                          // HudEntryArray::~HudEntryArray
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static bool RemoveAt(uint32_t self, int32_t index);
  static void Append(X86Context& c, uint32_t self, uint32_t entry);
  static void Grow(X86Context& c, uint32_t self);
  static void SetCapacity(X86Context& c, uint32_t self, int32_t capacity);
};
static_assert(sizeof(HudEntryArray) == 20 && offsetof(HudEntryArray, step) == 16);

struct HudList {
  uint32_t vtable;
  HudEntryArray array;  // +0x04
  int32_t nextKey;      // +0x18 from 1, never reused
  uint8_t unused1C;
  uint8_t closeFlag;    // +0x1D prompts of style 1 close while it is 1
  uint8_t pad1E[2];
  uint32_t focused;     // +0x20 the focused element, 0 for none

  static uint32_t Construct(X86Context& c, uint32_t self);  // HudList::HudList
  static void Destroy(X86Context& c, uint32_t self);        // HudList::~HudList
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint8_t flags);
  static int32_t Add(X86Context& c, uint32_t self, uint32_t element);
  static bool RemoveByKey(X86Context& c, uint32_t self, int32_t key);
  static void Clear(X86Context& c, uint32_t self);
  static void RemoveMatching(X86Context& c, uint32_t self, uint32_t word);
  static void Update(X86Context& c, uint32_t self);
  static void Draw(X86Context& c, uint32_t self);
  static uint32_t ElementAt(uint32_t self, int32_t index);
  static uint32_t FindByKey(uint32_t self, int32_t key);
  static uint32_t FindByName(X86Context& c, uint32_t self, uint32_t name);
  static uint32_t FindByNameAndStyle(X86Context& c, uint32_t self, uint32_t name, int32_t style);
  static int32_t AssignStackIndices(X86Context& c, uint32_t self, uint32_t name);
  static void UpdateFocus(X86Context& c, uint32_t self);
};
static_assert(sizeof(HudList) == 36 && offsetof(HudList, nextKey) == 0x18 && offsetof(HudList, closeFlag) == 0x1D &&
              offsetof(HudList, focused) == 0x20);

using script::HudListPointer;
inline constexpr uint32_t kHudListVtable = 0x1B9958;
inline constexpr uint32_t kHudEntryArrayVtable = 0x1B97E0;
inline constexpr int32_t kHudListCapacity = 25;

void GetHudList(X86Context& c);
uint32_t CreateHudElementA(X86Context& c, uint32_t key, int32_t style);
uint32_t CreateHudElementB(X86Context& c, uint32_t key, int32_t style);
uint32_t CreateHudElementC(X86Context& c, uint32_t title, uint32_t key, int32_t style);
uint32_t CreateHudElementD(X86Context& c, uint32_t key, uint32_t panel, int32_t counter);
uint32_t CreateHudElementE(X86Context& c, int32_t seconds, uint32_t key, int32_t style);

}  // namespace hud
