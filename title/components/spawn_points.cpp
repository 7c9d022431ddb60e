/*
 * Builds spawn points from level properties, makes their objects, tracks these in linked lists,
 * and saves and restores the counters. CreateSpawnPoint allocates a spawn point, has Construct
 * fill it and enters it in the slot table under the number kept in the object. Spawn gets an
 * object from the event hook and links it to the spawn point and then to its listeners;
 * PruneSpawned later drops the dead ones. Spawn does not refuse on the active bit, the limit or
 * the countdown, so a caller that wants them respected tests them first.
 */
#include "title/components/spawn_points.h"

#include <bit>

#include "host/runtime/dispatch.h"
#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/components/object_slot_table.h"
#include "title/components/object_vtable.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kSpawnMaskDead = 0x800000;
// Spawn raises the count before it tests it, so the fourth object is the first with one bit and
// the fourteenth the first with both.
constexpr uint32_t kSpawnEscalateAt = 4, kSpawnEscalateMoreAfter = 13;
constexpr uint32_t kSpawnEscalateBit = 0x400, kSpawnEscalateMoreBit = 0x800;

SpawnPointObject& Spawner(uint32_t self) { return memory::Ref<SpawnPointObject>(self); }

// Goes through the object's own table, so one call measures both a spawn point and an object of
// whatever type it spawns.
double SpawnSizeValue(X86Context& c, uint32_t object) {
  return guest::CallAt<Thiscall, double(uint32_t)>(c, core::VirtualSlot(object, core::kSlotRadius), object);
}

void DeleteSpawnedObject(X86Context& c, uint32_t object) {
  guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(c, core::VirtualSlot(object, core::kSlotDelete), object, 1u);
}

// The base game object's table with the spawn point's own destructor and state record.
const dispatch::OwnedVtable kSpawnPointTable = GameObjectTable(
    "SpawnPointObject",
    {{core::kSlotDelete, &guest::Thunk<&SpawnPointObject::DeletingDestructor, Thiscall>},
     {kSpawnPointReadStateSlot, &guest::Thunk<&SpawnPointObject::ReadState, Thiscall>},
     {kSpawnPointWriteStateSlot, &guest::Thunk<&SpawnPointObject::WriteState, Thiscall>}});

}  // namespace

uint32_t SpawnPointVtable() { return kSpawnPointTable.address(); }

// Clears the counters, lists and texts, then reads the properties, passing 0 as the default. The
// spawn type must be read before the sample is built, and the sample measured before the clearance
// can be set.
uint32_t SpawnPointObject::Construct(X86Context& c, uint32_t self, uint32_t position, uint32_t properties) {
  core::kGameObjectConstruct(c, self, kSpawnPointTypeName, memory::LoadF32(position), memory::LoadF32(position + 4),
                            memory::LoadF32(position + 8), properties);
  SpawnPointObject& s = Spawner(self);
  s.base.vtable = SpawnPointVtable();
  s.spawnCount = 0;
  // Clearing the wave bit is enough here, because the other settings fields are replaced one by
  // one below.
  s.settingsWord &= ~kSpawnWaveRunning;
  s.countdownWord &= ~(kSpawnLiveMask | kSpawnCountdownMask);
  s.spawnedObjects = s.listeners = s.slotName = s.spawnTypeName = 0;
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask) | 0x200, uint32_t(mask >> 32) | 0x20);

  uint32_t settings = Spawner(self).settingsWord;
  settings = (settings & ~kSpawnActive) | (uint32_t(core::kFindPropertyIntIn(c, properties, kSpawnActiveKey, 0)) & 1);
  settings = (settings & ~kSpawnWaitForClear) |
             ((uint32_t(core::kFindPropertyIntIn(c, properties, kSpawnWaitForClearKey, 0)) & 1) << 1);
  // Masking before the shift keeps a large value out of the interval bits: 0 to 7 pass unchanged,
  // 9 becomes 1.
  settings = (settings & ~kSpawnGroupMask) |
             ((uint32_t(core::kFindPropertyIntIn(c, properties, kSpawnGroupSizeKey, 0)) & 7) << kSpawnGroupShift);
  Spawner(self).settingsWord = settings;
  Spawner(self).spawnLimit = int16_t(core::kFindPropertyIntIn(c, properties, kSpawnLimitKey, 0));
  const double interval = fpu::Round(c, core::kFindPropertyFloatIn(c, properties, kSpawnIntervalKey, 0) * kSpawnTicksPerSecond());
  // The fraction is dropped and 12 bits are kept: a product of 60.9 ticks stores 60, one of 5000
  // stores 5000 - 4096 = 904.
  Spawner(self).settingsWord = (Spawner(self).settingsWord & ~kSpawnIntervalMask) |
                               ((uint32_t(fpu::Truncate(interval)) & 0xFFF) << kSpawnIntervalShift);
  const float radius = float(fpu::Round(c, core::kFindPropertyFloatIn(c, properties, kSpawnRadiusKey, 0) * kSpawnProbeRadius()));
  core::kSetIndexedWord8(c, self, std::bit_cast<uint32_t>(radius));
  Spawner(self).slotName = core::kFindPropertyIn(c, properties, kSpawnNameKey, 0);
  Spawner(self).spawnTypeName = core::kFindPropertyIn(c, properties, kSpawnTypeKey, 0);

  const math::Vec3f at = Spawner(self).base.position;
  // An object of the spawn type is built just to read its size and is then deleted, so
  // constructing a spawn point also runs that type's creation and deletion.
  const uint32_t sample = core::kInvokeEventHook(c, Spawner(self).spawnTypeName, std::bit_cast<uint32_t>(at.x),
                                                std::bit_cast<uint32_t>(at.y), std::bit_cast<uint32_t>(at.z), 0, 0);
  if (sample) {
    Spawner(self).clearance = float(fpu::Round(c, SpawnSizeValue(c, sample) + kSpawnClearanceMargin()));
    DeleteSpawnedObject(c, sample);
  } else {
    // The hook builds every type a level names; a type it does not know spawns nothing
    // later either, so the margin alone will do.
    log::Print(log::kError, "spawn point: no object of the spawn type to measure; using the bare clearance");
    Spawner(self).clearance = kSpawnClearanceMargin();
  }
  core::kEnterListState20(c, self);
  return self;
}
GUEST_ROUTINE(kSpawnPointConstructAt, SpawnPointObject::Construct, Thiscall);

// The table is put back first so that virtual calls during teardown find this class's methods.
// Both lists are released before the base destructor runs.
void SpawnPointObject::Destroy(X86Context& c, uint32_t self) {
  Spawner(self).base.vtable = SpawnPointVtable();
  math::kReleaseLinks(c, self + offsetof(SpawnPointObject, listeners));
  math::kReleaseLinks(c, self + offsetof(SpawnPointObject, spawnedObjects));
  core::kGameObjectDestroy(c, self);
}
GUEST_ROUTINE(kSpawnPointDestroyAt, SpawnPointObject::Destroy, Thiscall);

// The address is returned even when bit 0 has had the memory freed, so the caller must not read
// through it then.
uint32_t SpawnPointObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

// Unlinks the objects whose dead bit is set and returns the number of the others, 0 for an empty
// list. It does not store the count; WriteState does that.
int32_t SpawnPointObject::PruneSpawned(X86Context& c, uint32_t self) {
  int32_t live = 0;
  uint32_t node = memory::Load32(self + offsetof(SpawnPointObject, spawnedObjects));
  while (node) {
    // Read before the release below, which may take this node out of the list.
    const uint32_t next = memory::Load32(node);
    const uint32_t object = memory::Load32(node + 12);
    if (memory::Ref<core::GameObject>(object).stateMaskLow & kSpawnMaskDead) {
      kAttachStateBitComponent(c, object);
      core::kReleaseLinkPair(c, node);
    } else {
      ++live;
    }
    node = next;
  }
  return live;
}
GUEST_ROUTINE(kSpawnPointPruneSpawnedAt, SpawnPointObject::PruneSpawned, Thiscall);

// Returns true once an object is made and linked. Both failures, no free spot and a type that
// cannot be built, leave before the counters and lists change, so a later try finds them as they
// were.
bool SpawnPointObject::Spawn(X86Context& c, uint32_t self) {
  guest::StackFrame frame(c);
  const uint32_t place = frame.Alloc(12);
  const uint32_t found = frame.Alloc(4);
  math::Vec3f p = Spawner(self).base.position;
  bool ok = true;
  const double s = SpawnSizeValue(c, self);
  // With a size of 0 or less there is no search: the object goes to the spawn point's own
  // position.
  if (s > 0) {
    // The query takes whole units for both the spread and the clearance.
    const uint32_t at = core::kFindFreeSpotNear(c, place, p.x, p.y, p.z, fpu::Truncate(s),
                                           fpu::Truncate(Spawner(self).clearance), found, 0);
    p = memory::Ref<math::Vec3f>(at);
    ok = memory::Load8(found) != 0;
  }
  if (!ok) return false;
  const uint32_t a = core::kInvokeEventHook(c, Spawner(self).spawnTypeName, std::bit_cast<uint32_t>(p.x),
                                           std::bit_cast<uint32_t>(p.y), std::bit_cast<uint32_t>(p.z),
                                           uint32_t(core::kNextRandom(c, self)), 0);
  if (!a) return false;  // a type the hook cannot build: nothing spawned, nothing counted
  const uint32_t referrers = a + offsetof(core::GameObject, referrers);
  core::kLinkPair(c, self + offsetof(SpawnPointObject, spawnedObjects), referrers, a);
  // The object takes over the slot number and keeps its own low two bits: slot 5 with low bits 3
  // gives 5 x 4 + 3 = 23.
  SetSlotNumber(a, SlotNumberOf(self));
  SpawnPointObject& sp = Spawner(self);
  // The masked sum cannot carry into the countdown, which starts at bit 3; a live field of 7 goes
  // to 0.
  sp.countdownWord = (sp.countdownWord & ~kSpawnLiveMask) | ((sp.countdownWord + 1) & kSpawnLiveMask);
  sp.spawnCount = uint16_t(sp.spawnCount + 1);
  if (sp.spawnLimit < 1 || sp.spawnLimit > 9) {
    core::GameObject& o = memory::Ref<core::GameObject>(a);
    if (sp.spawnCount >= kSpawnEscalateAt) o.stateMaskHigh |= kSpawnEscalateBit;
    if (sp.spawnCount > kSpawnEscalateMoreAfter) o.stateMaskHigh |= kSpawnEscalateMoreBit;
  }
  uint32_t node = memory::Load32(self + offsetof(SpawnPointObject, listeners));
  while (node) {
    // Both words are read before the notify call, during which the listener may leave the list.
    // The new object is linked first, so the listener already has it in its own list when told.
    const uint32_t next = memory::Load32(node);
    const uint32_t listener = memory::Load32(node + 12);
    core::kLinkPair(c, listener + offsetof(SpawnListener, spawnedObjects), referrers, a);
    guest::CallAt<Thiscall, void(uint32_t)>(
        c, memory::Load32(memory::Load32(listener) + 4 * kSpawnListenerNotifySlot), listener);
    node = next;
  }
  return true;
}
GUEST_ROUTINE(kSpawnPointSpawnAt, SpawnPointObject::Spawn, Thiscall);

// Pruning first keeps dead objects out of the saved count. A countdownWord of 0x1B with one object
// still alive is saved as 0x19: live goes from 3 to 1, the countdown stays 3.
uint32_t SpawnPointObject::WriteState(X86Context& c, uint32_t self, uint32_t stream) {
  const int32_t live = PruneSpawned(c, self);
  SpawnPointObject& s = Spawner(self);
  s.countdownWord = (s.countdownWord & ~kSpawnLiveMask) | (uint32_t(live) & kSpawnLiveMask);
  memory::Store32(stream, s.settingsWord);
  memory::Store16(stream + 4, s.spawnCount);
  memory::Store16(stream + 6, uint16_t(s.spawnLimit));
  memory::Store32(stream + 8, Spawner(self).countdownWord);
  memory::StoreF32(stream + 12, float(SpawnSizeValue(c, self)));
  memory::StoreF32(stream + 16, Spawner(self).clearance);
  memory::Store32(stream + 20, SlotNumberOf(self));
  return kSpawnPointStateSize;
}
GUEST_ROUTINE(kSpawnPointWriteStateAt, SpawnPointObject::WriteState, Thiscall);

// The offsets must match WriteState. The record holds neither lists nor texts, and the radius is
// set by a virtual call, so the spawn point must already be constructed.
uint32_t SpawnPointObject::ReadState(X86Context& c, uint32_t self, uint32_t stream) {
  SpawnPointObject& s = Spawner(self);
  s.settingsWord = memory::Load32(stream);
  s.spawnCount = memory::Load16(stream + 4);
  s.spawnLimit = int16_t(memory::Load16(stream + 6));
  s.countdownWord = memory::Load32(stream + 8);
  guest::CallAt<Thiscall, void(uint32_t, float)>(c, core::VirtualSlot(self, core::kSlotSetRadius), self,
                                                 memory::LoadF32(stream + 12));
  Spawner(self).clearance = memory::LoadF32(stream + 16);
  // The number was stored as a 32-bit word; on little-endian x86 its low byte comes first and
  // holds all six bits.
  SetSlotNumber(self, memory::Load8(stream + 20));
  return kSpawnPointStateSize;
}
GUEST_ROUTINE(kSpawnPointReadStateAt, SpawnPointObject::ReadState, Thiscall);

// A full table is refused before anything is allocated and the count is raised last, so a failed
// creation leaves the table unchanged.
uint32_t CreateSpawnPoint(X86Context& c, uint32_t position, uint32_t properties) {
  const int32_t n = ObjectSlotCount;
  if (n < 0 || n >= int32_t(kObjectSlotCapacity)) {
    log::Print(log::kError, "spawn point: the level has more than %u spawn points; the extra one is left out",
               kObjectSlotCapacity);
    return 0;
  }
  const uint32_t self = core::kOperatorNew(c, sizeof(SpawnPointObject));
  if (!self) return 0;
  SpawnPointObject::Construct(c, self, position, properties);
  // The number and the handle's index must agree. SetSlotNumber keeps six bits, so 64 would become
  // 0.
  SetSlotNumber(self, uint32_t(n));
  math::kObjectHandleSet(c, ObjectSlotHandle(uint32_t(n)), self);
  ObjectSlotCount = n + 1;
  return self;
}
GUEST_ROUTINE(kCreateSpawnPointAt, CreateSpawnPoint, Cdecl);

}  // namespace components
