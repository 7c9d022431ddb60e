#pragma once
// The script manager: 32 slots of loaded scripts keyed by a 9-bit hash of their names, the
// command table that static registrars fill, and the references game objects hold.

#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "title/script/entries.h"
#include "title/script/script_machine.h"
#include "title/core/entries.h"

namespace script {

// The command table: 256 (name, handler) pairs, the pair after the last registered
// command always (0, 0), then the count.
inline constexpr uint32_t kScriptCommandCapacity = 256;
GUEST_DATA(kScriptCommandTable, 0x414C08, kScriptCommandCapacity * 8);
GUEST_GLOBAL(uint32_t, ScriptCommandCount, 0x415408);
// The game image's built-in (name, handler) list, ended by a null name.
inline constexpr uint32_t kBuiltInCommandTable = 0x1DCF08;

// The object that stands for no script: every lookup that finds none yields it.
inline constexpr uint32_t kEmptyScript = 0x1DF280;

inline constexpr uint32_t kScriptNameMax = 64;
inline constexpr uint32_t kScriptArgumentMax = 4;
inline constexpr int32_t kNoEntry = 0x7FFFFFFF;

// Virtual operations of a script object, by slot.
enum ScriptObjectSlot : uint32_t {
  kSlotGetEntryRef = 0,
  kSlotPushString = 1,
  kSlotPushInt = 2,
  kSlotRunEntry = 3,
  kSlotRunByName = 4,
  kSlotName = 5,
  kSlotIsRunnable = 6,
  kSlotDeletingDtor = 7,
};

struct ScriptSlot {
  uint32_t vtable;
  uint32_t links;
  ScriptModule module;
  char name[kScriptNameMax + 1];
  uint8_t unbound;
  uint8_t argumentCount;
  uint8_t pad199;
  int32_t arguments[kScriptArgumentMax];
  uint8_t argumentKinds[kScriptArgumentMax];
  uint8_t running;
  uint8_t pad221[3];
};
static_assert(sizeof(ScriptSlot) == 224);
static_assert(offsetof(ScriptSlot, module) == 8);
static_assert(offsetof(ScriptSlot, unbound) == 197);
static_assert(offsetof(ScriptSlot, arguments) == 200);
static_assert(offsetof(ScriptSlot, running) == 220);

inline constexpr uint32_t kScriptSlotCount = 32;
struct ScriptManager {
  uint32_t hashes[kScriptSlotCount];
  ScriptSlot slots[kScriptSlotCount];
  uint32_t count;
};
static_assert(sizeof(ScriptManager) == 128 + 224 * 32 + 4);
GUEST_DATA(kScriptManager, 0x415410, sizeof(ScriptManager));
// Bit 0: the manager has been built.
GUEST_UNLOCATED_GLOBAL(uint32_t, ScriptManagerBuilt, 12, 0x50200, 0);
// The text a cleared slot is named with.
// These stand in for the game's data.
GUEST_STAND_IN_TEXT(kScriptNoName, 12, 0x50210, "");
// Found in the image: the one address ScriptManager::Clear pushes (for ScriptSlot::Init).
GUEST_LOCATE(kScriptNoName, 0, guest::PushedAddress(0x6976B, 1).Of(1));

struct ScriptRef {
  uint32_t vtable;
  uint32_t target;
  int32_t entry;
};
static_assert(sizeof(ScriptRef) == 12);
inline constexpr uint32_t kScriptRefVtable = 0x1BA8C8;

// The slot class's table of virtual operations.
uint32_t ScriptSlotVtable();

uint32_t ScriptNameHash(uint32_t name, int32_t length);

}  // namespace script
