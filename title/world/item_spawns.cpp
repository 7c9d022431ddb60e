// Items at a source object: the marker, the placed item, the family-B drop item and the
// random destruction drop. The drop rolls share the title's generator, so the number and
// order of draws is part of the behaviour.

#include "title/world/item_spawns.h"

#include "host/runtime/fpu.h"
#include "title/core/game_object.h"
#include "title/libs/entries.h"
#include "title/world/pickup_object.h"
#include "title/world/world_calls.h"
#include "title/world/world_object.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/session/entries.h"
#include "title/world/entries.h"
#include "title/core/missing_items.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<kSpawnCollectibleDropAt, Cdecl, uint32_t(int32_t kind, uint32_t source)> kItemsSpawnCollectibleDrop;

constexpr uint32_t kItemsEmptyName = 0x1BA3D0;
constexpr uint32_t kItemsNameKey = 0x1BA3C0;
constexpr uint32_t kItemsKindKey = 0x1C1A90;
constexpr uint32_t kFamilyAName = 0x1C1A84, kFamilyBName = 0x1C1A7C, kFamilyCName = 0x1C1A74;
constexpr uint32_t kFamilyBKinds[3] = {0x1C1A44, 0x1C1A54, 0x1C1A64};
constexpr uint32_t kFamilyCKinds[6] = {0x1B4C74, 0x1B4C64, 0x1B4C38, 0x1B4C28, 0x1B4C4C, 0x1B4C58};
constexpr uint32_t kItemsSoundPack = 0x1B47DC, kItemsDropSound = 0x1C1A30;
// The drop table: its row is the current game's option text.
constexpr uint32_t kDropTable = 0x1B4EC8, kDropRow = 0x2C44D9;
constexpr uint32_t kDropOverallColumn = 0x1B8B18, kDropFamilyAColumn = 0x1B8B08, kDropFamilyBColumn = 0x1B8AFC;
constexpr uint32_t kDropPropertyKey = 0x1B8B24;
constexpr guest::ImageConstant<float, 0x1B8B14> kDropChanceScale;
constexpr guest::ImageConstant<float, 0x1B3D70> kItemsOne;

// Source sides and switches of the state mask.
constexpr uint32_t kDropSideHigh = 0x10, kDropBlockedLow = 0x40000000, kDropBlockedHigh = 0x40;
constexpr uint32_t kDropNoPlainHigh = 0xC00;

// A case-folded comparison that treats a missing text as matching nothing.
bool ItemsNameIs(X86Context& c, uint32_t text, uint32_t name) {
  return text != 0 && crt::kStricmp(c, text, name) == 0;
}

// One roll: a draw of the title's generator against the chance scaled into 16 bits.
bool DropRollPasses(X86Context& c, double chance) {
  const uint32_t r = math::kRandomNext(c);
  const uint16_t limit = uint16_t(WorldTruncate32(fpu::Round(c, chance * kDropChanceScale())));
  return uint16_t(r) < limit;
}

double DropChance(X86Context& c, uint32_t column) { return session::kTextDatabaseGetFloatByKeys(c, kDropTable, kDropRow, column); }

}  // namespace

uint32_t MarkerObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                 uint32_t properties) {
  core::kGameObjectConstruct(c, self, name, x, y, z, properties);
  memory::Store32(self, kMarkerObjectVtable);
  core::kSetObjectDisabled(c, self);
  return self;
}
GUEST_ROUTINE(0xCD5C8, MarkerObject::Construct, guest::Thiscall);

// A placed entity with no name or no kind text spawns nothing (the comparison would read
// through a null text).
void SpawnPlacedItem(X86Context& c, uint32_t properties, uint32_t position) {
  const uint32_t name = core::kFindPropertyIn(c, properties, kItemsNameKey, 0);
  const uint32_t kind = core::kFindPropertyIn(c, properties, kItemsKindKey, 0);
  guest::StackFrame frame(c);
  const uint32_t marker = frame.Alloc(kMarkerObjectSize);
  const math::Vec3f at = memory::Ref<math::Vec3f>(position);
  MarkerObject::Construct(c, marker, kItemsEmptyName, at.x, at.y, at.z, 0);
  if (ItemsNameIs(c, name, kFamilyAName)) {
    kSpawnHoveringObject(c, marker);
  } else if (ItemsNameIs(c, name, kFamilyBName)) {
    for (int32_t k = 0; k < 3; ++k)
      if (ItemsNameIs(c, kind, kFamilyBKinds[k])) {
        SpawnDropItem(c, k, marker);
        break;
      }
  } else if (ItemsNameIs(c, name, kFamilyCName)) {
    for (int32_t k = 0; k < 6; ++k)
      if (ItemsNameIs(c, kind, kFamilyCKinds[k])) {
        kItemsSpawnCollectibleDrop(c, k, marker);
        break;
      }
  }
  core::kGameObjectDestroy(c, marker);
}
GUEST_ROUTINE(0xCD74D, SpawnPlacedItem, guest::Cdecl);

uint32_t SpawnDropItem(X86Context& c, int32_t kind, uint32_t source) {
  if (source == 0) return 0;
  const uint32_t type = kind == 2 ? kFamilyBKinds[2] : kind == 1 ? kFamilyBKinds[1] : kFamilyBKinds[0];
  const math::Vec3f at = WorldPosition(c, source);
  const uint32_t o = kWorldInvokeEventHook(c, type, at.x, at.y, at.z, 0, 0);
  const uint32_t p = crt::kDynamicCast(c, o, 0, kGameObjectTypeRecord, kDropPickupTypeRecord, 0);
  if (p != 0) kPickupObjectLaunch(c, p);
  script::kPlaySound(c, core::FindExpectedSample(c, "objects", kItemsSoundPack, kItemsDropSound), p, kItemsOne());
  return p;
}
GUEST_ROUTINE(0xCD6A8, SpawnDropItem, guest::Cdecl);

void SpawnDestructionDrop(X86Context& c, uint32_t source) {
  const uint64_t mask = core::kGetStateMask(c, source);
  const uint32_t low = uint32_t(mask), high = uint32_t(mask >> 32);
  if (!(high & kDropSideHigh) || (low & kDropBlockedLow) || (high & kDropBlockedHigh)) return;
  const bool noPlain = (high & kDropNoPlainHigh) != 0;
  const int32_t forced = core::kGetPropertyInt(c, source, kDropPropertyKey, 0);
  const double overall = DropChance(c, kDropOverallColumn);
  if (forced == -1) return;
  if (forced != 1 && !DropRollPasses(c, overall)) return;
  if (DropRollPasses(c, DropChance(c, kDropFamilyAColumn))) {
    if (!noPlain) kSpawnHoveringObject(c, source);
    return;
  }
  if (DropRollPasses(c, DropChance(c, kDropFamilyBColumn))) {
    SpawnDropItem(c, int32_t(uint16_t(math::kRandomNext(c)) % 3), source);
  } else if (!noPlain) {
    kItemsSpawnCollectibleDrop(c, int32_t(uint16_t(math::kRandomNext(c)) % 6), source);
  }
}
GUEST_ROUTINE(0xCE506, SpawnDestructionDrop, guest::Cdecl);

}  // namespace world
