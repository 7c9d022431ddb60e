/*
 * Keeps the table of spawn points that scripts and other objects address by slot number or by
 * name. A request passes through a check that turns a bad or empty slot into 0, then reads or
 * changes fields packed into the spawn point's own record in guest memory, so the table itself
 * holds only handles and a count. The script commands at the end are thin wrappers that unpack
 * arguments and convert units. Once a saved state is loaded, the slots are first put back into
 * their saved order and then every grid object is linked to its spawn point again; that order
 * matters because the links are found by slot number.
 */
#include "title/components/object_slot_table.h"

#include <bit>
#include <vector>

#include "host/runtime/fpu.h"
#include "host/shell/log.h"
#include "title/components/spawn_points.h"
#include "title/core/game_object.h"
#include "title/script/fixed_string.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Objects with this bit in stateMaskLow are passed over when links are rebuilt.
constexpr uint32_t kSlotMaskDead = 0x800000;

// The target of a handle, 0 when it is empty.
uint32_t SlotTarget(X86Context& c, uint32_t i) {
  // An empty handle yields the shared null object, not 0, so it is mapped to 0 here and callers
  // can use a plain test. The index is not checked: the caller must keep it below
  // kObjectSlotCapacity.
  const uint32_t o = core::kObjectHandleGet(c, ObjectSlotHandle(i));
  return o == core::kNullGameObject ? 0 : o;
}

// The spawn point in a slot the table uses, or 0: slots outside the table, negative or
// empty are refused rather than read past the table.
uint32_t SlotSpawner(X86Context& c, int32_t slot) {
  // The count is a variable in guest memory, so the fixed capacity is tested as well; a count
  // above the capacity then cannot lead to a read past the handles.
  if (slot < 0 || slot >= ObjectSlotCount || slot >= int32_t(kObjectSlotCapacity)) return 0;
  return SlotTarget(c, uint32_t(slot));
}

// A view straight into guest memory, so assignments through it change the object at once. The
// address must not be 0.
SpawnPointObject& SlotRecord(uint32_t object) { return memory::Ref<SpawnPointObject>(object); }

// Arguments are consecutive 32-bit words, which puts the slot at args + 4 and the value at args +
// 8.
int32_t SlotArg(uint32_t args, uint32_t i) { return int32_t(memory::Load32(args + 4 * i)); }

// Whether the slot numbers of the used slots are a permutation of 0 .. count - 1, so that
// the swaps of the reordering end.
bool SlotNumbersArePermutation(X86Context& c, int32_t count) {
  std::vector<bool> seen(size_t(count), false);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t o = SlotTarget(c, uint32_t(i));
    if (!o) return false;
    const uint32_t n = SlotNumberOf(o);
    if (n >= uint32_t(count) || seen[n]) return false;
    seen[n] = true;
  }
  return true;
}

}  // namespace

// Only the count is reset. The handles keep their targets, but SlotSpawner and the name search
// refuse them while the count is 0.
void ObjectSlotReset() { ObjectSlotCount = 0; }
GUEST_ROUTINE(kObjectSlotResetAt, ObjectSlotReset, Cdecl);

uint32_t ObjectSlotIsOccupied(X86Context& c, int32_t slot) { return SlotSpawner(c, slot) != 0; }
GUEST_ROUTINE(kSlotTableIsOccupiedAt, ObjectSlotIsOccupied, Cdecl);

// Case is ignored and the lowest matching slot wins when names repeat. Empty slots and spawn
// points without a name are skipped, so a result of 0 or more refers to an occupied slot.
int32_t ObjectSlotFindByName(X86Context& c, uint32_t name) {
  for (int32_t i = 0; i < ObjectSlotCount && i < int32_t(kObjectSlotCapacity); ++i) {
    const uint32_t o = SlotTarget(c, uint32_t(i));
    if (!o) continue;
    const uint32_t slotName = SlotRecord(o).slotName;
    if (slotName && crt::kStricmp(c, slotName, name) == 0) return i;
  }
  return -1;
}
GUEST_ROUTINE(kSlotTableFindByNameAt, ObjectSlotFindByName, Cdecl);

uint32_t ObjectSlotFindObjectByName(X86Context& c, uint32_t name, uint32_t index) {
  const int32_t i = ObjectSlotFindByName(c, name);
  if (i < 0) return 0;
  // Written only on a match. On a miss the caller's value stays, which ObjectSlotAttachListener
  // relies on for its -1.
  if (index) memory::Store32(index, uint32_t(i));
  return SlotTarget(c, uint32_t(i));
}
GUEST_ROUTINE(kSlotTableFindObjectByNameAt, ObjectSlotFindObjectByName, Cdecl);

uint32_t ObjectSlotIsActive(X86Context& c, int32_t slot) {
  const uint32_t o = SlotSpawner(c, slot);
  // Returns the flag bit in its place in the word, not 1, so callers should test for nonzero.
  return o ? SlotRecord(o).settingsWord & kSpawnActive : 0;
}
GUEST_ROUTINE(kSlotTableIsActiveAt, ObjectSlotIsActive, Cdecl);

void ObjectSlotSetActive(X86Context& c, int32_t slot, uint8_t reset) {
  const uint32_t o = SlotSpawner(c, slot);
  if (!o) return;
  SlotRecord(o).settingsWord |= kSpawnActive;
  // Starts the count of spawned objects over. Without reset, a spawn point that is switched on
  // again continues from its old count.
  if (reset) SlotRecord(o).spawnCount = 0;
}
GUEST_ROUTINE(kSlotTableSetActiveAt, ObjectSlotSetActive, Cdecl);

void ObjectSlotClearActive(X86Context& c, int32_t slot, uint8_t release) {
  const uint32_t o = SlotSpawner(c, slot);
  if (!o) return;
  // Both flags go together, so a wave in progress does not carry on at the next activation.
  SlotRecord(o).settingsWord &= ~(kSpawnActive | kSpawnWaveRunning);
  // Drops the links to the objects spawned so far. The script command passes 0 and so keeps them.
  if (release) math::kReleaseLinks(c, o + offsetof(SpawnPointObject, spawnedObjects));
  core::kEnterListState20(c, o);
}
GUEST_ROUTINE(kSlotTableClearActiveAt, ObjectSlotClearActive, Cdecl);

uint32_t ObjectSlotGetLiveCount(X86Context& c, int32_t slot) {
  const uint32_t o = SlotSpawner(c, slot);
  // The live count shares countdownWord with the countdown, so each getter masks out its own part.
  return o ? SlotRecord(o).countdownWord & kSpawnLiveMask : 0;
}
GUEST_ROUTINE(kSlotTableGetLiveCountAt, ObjectSlotGetLiveCount, Cdecl);

uint32_t ObjectSlotGetSpawnCount(X86Context& c, int32_t slot) {
  const uint32_t o = SlotSpawner(c, slot);
  return o ? SlotRecord(o).spawnCount : 0;
}
GUEST_ROUTINE(kSlotTableGetSpawnCountAt, ObjectSlotGetSpawnCount, Cdecl);

uint32_t ObjectSlotGetSpawnLimit(X86Context& c, int32_t slot) {
  const uint32_t o = SlotSpawner(c, slot);
  // The limit is zero-extended from 16 bits: a stored -1 comes back as 65535.
  return o ? uint16_t(SlotRecord(o).spawnLimit) : 0;
}
GUEST_ROUTINE(kSlotTableGetSpawnLimitAt, ObjectSlotGetSpawnLimit, Cdecl);

uint32_t ObjectSlotGetGroupSize(X86Context& c, int32_t slot) {
  const uint32_t o = SlotSpawner(c, slot);
  return o ? (SlotRecord(o).settingsWord & kSpawnGroupMask) >> kSpawnGroupShift : 0;
}
GUEST_ROUTINE(kSlotTableGetGroupSizeAt, ObjectSlotGetGroupSize, Cdecl);

void ObjectSlotSetGroupSize(X86Context& c, int32_t slot, int8_t n) {
  const uint32_t o = SlotSpawner(c, slot);
  if (!o) return;
  // The size is held to 0 through 7 before the shift, so it cannot spill into neighbouring
  // settings: 9 becomes 7 and -2 becomes 0.
  const uint32_t size = n > 7 ? 7 : n < 0 ? 0 : uint32_t(n);
  SlotRecord(o).settingsWord = (SlotRecord(o).settingsWord & ~kSpawnGroupMask) | (size << kSpawnGroupShift);
}
GUEST_ROUTINE(kSlotTableSetGroupSizeAt, ObjectSlotSetGroupSize, Cdecl);

double ObjectSlotGetInterval(X86Context& c, int32_t slot) {
  const uint32_t o = SlotSpawner(c, slot);
  if (!o) return 0.0;
  // The interval is stored as a whole number of ticks inside settingsWord; the tick-to-time factor
  // turns it back into time.
  const uint32_t steps = (SlotRecord(o).settingsWord & kSpawnIntervalMask) >> kSpawnIntervalShift;
  return fpu::Round(c, double(steps) * kSpawnTickToTime());
}
GUEST_ROUTINE(kSlotTableGetIntervalAt, ObjectSlotGetInterval, Cdecl);

void ObjectSlotSetInterval(X86Context& c, int32_t slot, float v) {
  const uint32_t o = SlotSpawner(c, slot);
  if (!o) return;
  // The tick rate serves both as the upper limit for the argument and as the factor that converts
  // it to ticks.
  const float top = kSpawnTicksPerSecond();
  double seconds = v;
  if (seconds < 0) seconds = 0;
  if (seconds > top) seconds = top;
  // A fraction of a tick is dropped. At a rate of 30, for instance, 0.05 would be 1.5 ticks and be
  // stored as 1. The mask keeps 12 bits, so the value stays within its field.
  const uint32_t steps = uint32_t(fpu::Truncate(fpu::Round(c, seconds * top))) & 0xFFF;
  SlotRecord(o).settingsWord = (SlotRecord(o).settingsWord & ~kSpawnIntervalMask) | (steps << kSpawnIntervalShift);
}
GUEST_ROUTINE(kSlotTableSetIntervalAt, ObjectSlotSetInterval, Cdecl);

double ObjectSlotGetCountdown(X86Context& c, int32_t slot) {
  const uint32_t o = SlotSpawner(c, slot);
  if (!o) return 0.0;
  const uint32_t steps = (SlotRecord(o).countdownWord & kSpawnCountdownMask) >> kSpawnCountdownShift;
  return fpu::Round(c, double(steps) * kSpawnTickToTime());
}
GUEST_ROUTINE(kSlotTableGetCountdownAt, ObjectSlotGetCountdown, Cdecl);

uint32_t ObjectSlotGetWaitForClear(X86Context& c, int32_t slot) {
  const uint32_t o = SlotSpawner(c, slot);
  return o ? (SlotRecord(o).settingsWord & kSpawnWaitForClear) >> 1 : 0;
}
GUEST_ROUTINE(kSlotTableGetWaitForClearAt, ObjectSlotGetWaitForClear, Cdecl);

void ObjectSlotSetWaitForClear(X86Context& c, int32_t slot, uint32_t flag) {
  const uint32_t o = SlotSpawner(c, slot);
  if (!o) return;
  // Any nonzero flag sets the one bit; the other settings in the word are kept.
  SlotRecord(o).settingsWord = (SlotRecord(o).settingsWord & ~kSpawnWaitForClear) | (flag ? kSpawnWaitForClear : 0);
}
GUEST_ROUTINE(kSlotTableSetWaitForClearAt, ObjectSlotSetWaitForClear, Cdecl);

double ObjectSlotGetSizeValue(X86Context& c, int32_t slot) {
  const uint32_t o = SlotSpawner(c, slot);
  if (!o) return 0.0;
  // The size belongs to the object's class, so it is read through the virtual table rather than
  // from a field of the record.
  return guest::CallAt<Thiscall, double(uint32_t)>(c, core::VirtualSlot(o, core::kSlotRadius), o);
}
GUEST_ROUTINE(kSlotTableGetSizeValueAt, ObjectSlotGetSizeValue, Cdecl);

void ObjectSlotSetSizeValue(X86Context& c, int32_t slot, float v) {
  const uint32_t o = SlotSpawner(c, slot);
  if (!o) return;
  guest::CallAt<Thiscall, void(uint32_t, float)>(c, core::VirtualSlot(o, core::kSlotSetRadius), o, v);
}
GUEST_ROUTINE(kSlotTableSetSizeValueAt, ObjectSlotSetSizeValue, Cdecl);

void ObjectSlotAttachListener(X86Context& c, uint32_t listener) {
  const uint32_t name = guest::CallAt<Thiscall, uint32_t(uint32_t)>(
      c, memory::Load32(memory::Load32(listener) + 4 * kSpawnListenerNameSlot), listener);
  // A listener without a name is left entirely as it was, not even marked as attached.
  if (!name) return;
  guest::StackFrame frame(c);
  const uint32_t index = frame.Alloc(4);
  // The index lives in the guest stack frame because the search writes it through a guest address.
  // The -1 remains if no spawn point has the name.
  memory::Store32(index, uint32_t(-1));
  const uint32_t s = ObjectSlotFindObjectByName(c, name, index);
  SpawnListener& x = memory::Ref<SpawnListener>(listener);
  // The mark is set even when the name was not found; such a listener has slotIndex -1 and no
  // link.
  x.attached = 1;
  x.slotIndex = int32_t(memory::Load32(index));
  if (s) core::kLinkPair(c, s + offsetof(SpawnPointObject, listeners), listener + offsetof(SpawnListener, membership), listener);
}
GUEST_ROUTINE(kSlotTableAttachListenerAt, ObjectSlotAttachListener, Cdecl);

// Rebuilds the link of one object, called for each object of the grid. An object that supplies a
// listener is attached by name and its slot number is ignored; others join the spawned objects of
// the slot they carry.
void ObjectSlotRelinkObject(X86Context& c, uint32_t object) {
  const core::GameObject& a = memory::Ref<core::GameObject>(object);
  if (a.stateMaskLow & kSlotMaskDead) return;
  // A spawn point's own slot number is its place in the table, so without this test it would be
  // linked to itself as one of its spawned objects.
  if (a.name && crt::kStricmp(c, a.name, kSpawnPointTypeName) == 0) return;
  const uint32_t listener =
      guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, kSlotSpawnListener), object);
  if (listener) {
    ObjectSlotAttachListener(c, listener);
    return;
  }
  const uint32_t slot = SlotNumberOf(object);
  // Keeps the lookup inside the table, since SlotTarget does not check its index. Objects with a
  // number beyond it get no link.
  if (slot >= kObjectSlotCapacity) return;
  if (const uint32_t s = SlotTarget(c, slot))
    core::kLinkPair(c, s + offsetof(SpawnPointObject, spawnedObjects), object + offsetof(core::GameObject, referrers),
                  object);
}
// ObjectSlotRestoreOrder hands this address to the grid walk as its callback.
GUEST_ROUTINE(kSlotTableRelinkObjectAt, ObjectSlotRelinkObject, Cdecl);

void ObjectSlotRestoreOrder(X86Context& c) {
  int32_t count = ObjectSlotCount;
  if (count > int32_t(kObjectSlotCapacity)) count = int32_t(kObjectSlotCapacity);
  // The check must come before any swap, as only a permutation guarantees that the loop below
  // ends.
  if (count > 0 && !SlotNumbersArePermutation(c, count)) {
    // A damaged saved state: the table stays in the loader's order.
    log::Print(log::kError, "spawn points: the saved slot numbers do not match the level's spawn points; order kept");
  } else {
    for (int32_t i = 0; i < count; ++i) {
      // Each swap puts one object into its final slot. With the numbers 2, 0, 1 in slots 0 to 2,
      // the first swap gives 1, 0, 2 and the second 0, 1, 2, after which slot 0 holds number 0 and
      // the loop moves on.
      for (;;) {
        const uint32_t a = SlotTarget(c, uint32_t(i));
        const uint32_t j = SlotNumberOf(a);
        if (j == uint32_t(i)) break;
        // Both targets are read before either handle is set; otherwise the first write would lose
        // the object held in slot i.
        const uint32_t b = SlotTarget(c, j);
        math::kObjectHandleSet(c, ObjectSlotHandle(uint32_t(i)), b);
        math::kObjectHandleSet(c, ObjectSlotHandle(j), a);
      }
    }
  }
  // Runs even when the order was kept or the table is empty, and has to follow the swaps, because
  // relinking looks up spawn points by their final slot.
  core::kForEachGridObject(c, kSlotTableRelinkObjectAt);
}
GUEST_ROUTINE(kObjectSlotRestoreOrderAt, ObjectSlotRestoreOrder, Cdecl);

// Script commands: a[1] is the slot (or the name), a[2] the value.

int32_t CmdFindObjectSlot(X86Context& c, uint32_t module, uint32_t args) {
  guest::StackFrame frame(c);
  const uint32_t text = frame.Alloc(script::kFixedStringSize);
  // The name is built in the guest stack frame, which must last until the search has finished. The
  // script receives -1 when no slot has that name.
  script::kFixedString256Ctor(c, text, module, uint32_t(SlotArg(args, 1)));
  return ObjectSlotFindByName(c, text);
}
GUEST_ROUTINE(kCmdFindObjectSlotAt, CmdFindObjectSlot, Cdecl);

int32_t CmdDeactivateSlot(X86Context& c, uint32_t, uint32_t args) {
  // Passing 0 keeps the links to objects already spawned, so they still count as belonging to this
  // spawn point.
  ObjectSlotClearActive(c, SlotArg(args, 1), 0);
  return 0;
}
GUEST_ROUTINE(kCmdDeactivateSlotAt, CmdDeactivateSlot, Cdecl);

int32_t CmdActivateSlot(X86Context& c, uint32_t, uint32_t args) {
  // Passing 0 leaves the spawn count as it is, so activating from a script does not start the
  // count over.
  ObjectSlotSetActive(c, SlotArg(args, 1), 0);
  return 0;
}
GUEST_ROUTINE(kCmdActivateSlotAt, CmdActivateSlot, Cdecl);

int32_t CmdIsSlotActive(X86Context& c, uint32_t, uint32_t args) { return int32_t(ObjectSlotIsActive(c, SlotArg(args, 1))); }
GUEST_ROUTINE(kCmdIsSlotActiveAt, CmdIsSlotActive, Cdecl);

int32_t CmdSlotLiveCount(X86Context& c, uint32_t, uint32_t args) {
  return int32_t(ObjectSlotGetLiveCount(c, SlotArg(args, 1)));
}
GUEST_ROUTINE(kCmdSlotLiveCountAt, CmdSlotLiveCount, Cdecl);

int32_t CmdSlotSpawnCount(X86Context& c, uint32_t, uint32_t args) {
  return int32_t(ObjectSlotGetSpawnCount(c, SlotArg(args, 1)));
}
GUEST_ROUTINE(kCmdSlotSpawnCountAt, CmdSlotSpawnCount, Cdecl);

int32_t CmdIsSlotActiveByte(X86Context& c, uint32_t, uint32_t args) {
  // Keeps just the low byte of the flag word that ObjectSlotIsActive returns.
  return int32_t(uint8_t(ObjectSlotIsActive(c, SlotArg(args, 1))));
}
GUEST_ROUTINE(kCmdIsSlotActiveByteAt, CmdIsSlotActiveByte, Cdecl);

int32_t CmdSlotCountdown(X86Context& c, uint32_t, uint32_t args) {
  // No scale is applied here, unlike the interval command, so a countdown of 2.9 is reported as 2.
  return fpu::Truncate(ObjectSlotGetCountdown(c, SlotArg(args, 1)));
}
GUEST_ROUTINE(kCmdSlotCountdownAt, CmdSlotCountdown, Cdecl);

int32_t CmdSlotGroupSize(X86Context& c, uint32_t, uint32_t args) {
  return int32_t(ObjectSlotGetGroupSize(c, SlotArg(args, 1)));
}
GUEST_ROUTINE(kCmdSlotGroupSizeAt, CmdSlotGroupSize, Cdecl);

int32_t CmdSetSlotGroupSize(X86Context& c, uint32_t, uint32_t args) {
  // The argument is cut to a signed byte before the clamp: 9 is stored as 7, while 200 turns into
  // -56 and is stored as 0.
  ObjectSlotSetGroupSize(c, SlotArg(args, 1), int8_t(SlotArg(args, 2)));
  return 0;
}
GUEST_ROUTINE(kCmdSetSlotGroupSizeAt, CmdSetSlotGroupSize, Cdecl);

int32_t CmdSlotInterval(X86Context& c, uint32_t, uint32_t args) {
  // Scripts handle whole numbers only, so the interval is scaled first and truncated last.
  return fpu::Truncate(fpu::Round(c, ObjectSlotGetInterval(c, SlotArg(args, 1)) * kIntervalGetScale()));
}
GUEST_ROUTINE(kCmdSlotIntervalAt, CmdSlotInterval, Cdecl);

int32_t CmdSetSlotInterval(X86Context& c, uint32_t, uint32_t args) {
  // The integer is scaled into the time unit that ObjectSlotSetInterval expects, which then clamps
  // it and converts it to ticks.
  ObjectSlotSetInterval(c, SlotArg(args, 1), float(fpu::Round(c, double(SlotArg(args, 2)) * kIntervalSetScale())));
  return 0;
}
GUEST_ROUTINE(kCmdSetSlotIntervalAt, CmdSetSlotInterval, Cdecl);

int32_t CmdSlotWaitForClear(X86Context& c, uint32_t, uint32_t args) {
  return int32_t(ObjectSlotGetWaitForClear(c, SlotArg(args, 1)));
}
GUEST_ROUTINE(kCmdSlotWaitForClearAt, CmdSlotWaitForClear, Cdecl);

int32_t CmdSetSlotWaitForClear(X86Context& c, uint32_t, uint32_t args) {
  ObjectSlotSetWaitForClear(c, SlotArg(args, 1), SlotArg(args, 2) != 0);
  return 0;
}
GUEST_ROUTINE(kCmdSetSlotWaitForClearAt, CmdSetSlotWaitForClear, Cdecl);

int32_t CmdSlotSizeValue(X86Context& c, uint32_t, uint32_t args) {
  return fpu::Truncate(ObjectSlotGetSizeValue(c, SlotArg(args, 1)));
}
GUEST_ROUTINE(kCmdSlotSizeValueAt, CmdSlotSizeValue, Cdecl);

int32_t CmdSetSlotSizeValue(X86Context& c, uint32_t, uint32_t args) {
  // The size is passed as a whole number without scaling, which matches the truncation in
  // CmdSlotSizeValue.
  ObjectSlotSetSizeValue(c, SlotArg(args, 1), float(SlotArg(args, 2)));
  return 0;
}
GUEST_ROUTINE(kCmdSetSlotSizeValueAt, CmdSetSlotSizeValue, Cdecl);

}  // namespace components
