#pragma once
// Level objects that the entity spawner builds by type name: the trigger zone that runs a
// level script when a player's hero enters or leaves a ground rectangle, the switch that a
// zone finds inside itself and that holds or frees it, the counter of named objects around
// an object, the condition text, and the configured object that places a map marker.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/core/game_object.h"

namespace scene {

struct TriggerZone {
  core::GameObject base;
  float minX, minY, maxX, maxY;   // +88
  uint32_t scriptName;            // +104: the value of the script key, 0 when absent
  uint8_t insideAtChange[2];      // +108: per player, inside at the last change
  uint8_t insideNow[2];           // +110: per player, inside this update
  uint8_t searched;               // +112: 1 once the zone looked for its switch
  uint8_t pad113[3];
  int32_t hold;                   // +116: while non-zero the update only counts it down
  uint32_t zoneSwitch;            // +120: the ZoneSwitch found inside, 0 when none
  uint32_t unread124;
};
static_assert(sizeof(TriggerZone) == 128 && offsetof(TriggerZone, scriptName) == 104 &&
              offsetof(TriggerZone, searched) == 112 && offsetof(TriggerZone, hold) == 116 &&
              offsetof(TriggerZone, zoneSwitch) == 120);

struct ZoneSwitch {
  core::GameObject base;
  uint32_t zone;  // +88: the zone that found it, 0 until then
  uint32_t unread92;
};
static_assert(sizeof(ZoneSwitch) == 96 && offsetof(ZoneSwitch, zone) == 88);

// The counter's fields after its base: the radius it counts in and the count.
struct NamedObjectCounter {
  core::GameObject base;
  float radius;   // +88
  int32_t count;  // +92
};
static_assert(offsetof(NamedObjectCounter, count) == 92);

inline constexpr uint32_t kTriggerZoneVtable = 0x1BBB94;
inline constexpr uint32_t kZoneSwitchVtable = 0x1BBAD4;
inline constexpr uint32_t kConfiguredObjectVtable = 0x1BBA0C;
inline constexpr uint32_t kZoneSwitchTypeRecord = 0x1DFF9C;
inline constexpr uint32_t kTriggerZoneContainsSlot = 44;
inline constexpr uint32_t kSharedScriptRunSlot = 4;
inline constexpr int32_t kZoneQueryCapacity = 128;
inline constexpr uint32_t kZoneScriptNameBytes = 160;  // the formatted leave-script name, bounded

// The index of the player whose object runs a script.
GUEST_GLOBAL(int32_t, ScriptPlayerIndex, 0x44A7FC);

inline constexpr uint32_t kTriggerZoneConstructAt = 0x74AC4;
inline constexpr uint32_t kTriggerZoneContainsAt = 0x74A6A;
inline constexpr uint32_t kTriggerZoneUpdateAt = 0x74CA5;
inline constexpr uint32_t kTriggerZoneLoadStateAt = 0x74A19;
inline constexpr uint32_t kTriggerZoneSaveStateAt = 0x74A44;
inline constexpr uint32_t kZoneSwitchConstructAt = 0x749BD;
inline constexpr uint32_t kZoneSwitchSetZoneEnabledAt = 0x74A02;
inline constexpr uint32_t kZoneSwitchActivateAt = 0x7496B;
inline constexpr uint32_t kCountNamedObjectsAt = 0x74EBA;
inline constexpr uint32_t kGetNamedObjectCountAt = 0x75067;
inline constexpr uint32_t kSelectConditionTextAt = 0x74BEE;
inline constexpr uint32_t kConfiguredObjectConstructAt = 0x74871;
inline constexpr uint32_t kUnlinkMemberNodeAt = 0x7510E;

uint32_t TriggerZoneConstruct(X86Context& c, uint32_t self, float x, float y, float z, uint32_t properties);
uint32_t TriggerZoneContains(X86Context& c, uint32_t self, uint32_t object);
void TriggerZoneUpdate(X86Context& c, uint32_t self);
int32_t TriggerZoneLoadState(uint32_t self, uint32_t state);
int32_t TriggerZoneSaveState(uint32_t self, uint32_t state);
uint32_t ZoneSwitchConstruct(X86Context& c, uint32_t self, float x, float y, float z, uint32_t properties);
void ZoneSwitchSetZoneEnabled(uint32_t self, int32_t enable);
void ZoneSwitchActivate(X86Context& c, uint32_t self);
void CountNamedObjects(X86Context& c, uint32_t self, uint32_t script);
int32_t GetNamedObjectCount(X86Context& c, uint32_t self);
uint32_t SelectConditionText(X86Context& c, uint32_t self, uint32_t text);
uint32_t ConfiguredObjectConstruct(X86Context& c, uint32_t self, float x, float y, float z, int32_t heading,
                                   uint32_t properties);
void UnlinkMemberNode(X86Context& c, uint32_t self);

}  // namespace scene
