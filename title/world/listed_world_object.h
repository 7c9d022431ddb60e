#pragma once
// ListedWorldObject, a 112-byte world object with a solid box-like volume. While the player is
// near it pushes overlapping objects out, tells some of them that they touch it and runs a
// companion that drives it. Its mode is its whole saved state: mode 2 ends its looping sound
// and plays a one-shot sound; every other mode sets high state bit 0x200.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "title/core/game_object.h"
#include "title/world/entries.h"

namespace world {

inline constexpr uint32_t kListedWorldObjectVtable = 0x1C60B4;
inline constexpr uint32_t kListedWorldObjectSize = 112;
inline constexpr uint32_t kListedWorldObjectName = 0x1BDC30;
// The sound-pack name is built in a buffer of this many bytes.
inline constexpr uint32_t kListedSoundPackBuffer = 32;

struct ListedWorldObject {
  core::GameObject base;  // +0
  uint32_t companion;     // +88  TrailCompanion or SpriteRowsCompanion, 0 = none
  int32_t mode;           // +92
  uint8_t firstUpdate;    // +96  the first update is still pending
  uint8_t soundsEnabled;  // +97
  uint8_t pad98[2];
  int32_t loopHandle;     // +100 -1 = none
  uint32_t loopItem;      // +104
  uint32_t modeItem;      // +108 played when the mode becomes 2

  // ListedWorldObject::ListedWorldObject, with explicit sizes and from the property list.
  static uint32_t Construct(X86Context& c, uint32_t self, uint32_t properties, uint32_t position, int32_t heading,
                            float height, float first, float second, int32_t companionMode, uint32_t sounds);
  static uint32_t ConstructFromProperties(X86Context& c, uint32_t self, uint32_t properties, uint32_t position,
                                          int32_t heading, uint32_t sounds);
  static void Destroy(X86Context& c, uint32_t self);  // ListedWorldObject::~ListedWorldObject
  static uint32_t DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
  static void CreateCompanion(X86Context& c, uint32_t self, int32_t companionMode);
  static void Update(X86Context& c, uint32_t self);
  static void RunCompanion(X86Context& c);

  // listed_world_object_mode.cpp
  static void SetObjectMode(X86Context& c, uint32_t self, int32_t mode);
  static uint32_t WriteMode(uint32_t self, uint32_t out);
  static uint32_t ReadMode(X86Context& c, uint32_t self, uint32_t in);
  static void SetModeChecked(X86Context& c, uint32_t self, int32_t mode);
};
static_assert(sizeof(ListedWorldObject) == kListedWorldObjectSize && offsetof(ListedWorldObject, companion) == 88 &&
              offsetof(ListedWorldObject, mode) == 92 && offsetof(ListedWorldObject, firstUpdate) == 96 &&
              offsetof(ListedWorldObject, soundsEnabled) == 97 && offsetof(ListedWorldObject, loopHandle) == 100 &&
              offsetof(ListedWorldObject, loopItem) == 104 && offsetof(ListedWorldObject, modeItem) == 108);

}  // namespace world
