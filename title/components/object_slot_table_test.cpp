/*
 * Drives the object slot table through its guest addresses, on spawn points made by the base
 * fixture, and reads the results back from guest memory. Script commands get a block of argument
 * words, while the table routines are called with plain arguments. Creating a spawn point also
 * takes the next slot, so creation order decides the slot numbers the tests use. The restore tests
 * add a faked grid walk over a list they fill themselves, then run the end-of-load step and check
 * slot order, spawned lists and listeners.
 */
#include "title/components/object_slot_table.h"

#include <string>
#include <vector>

#include "host/runtime/fpu.h"
#include "title/components/test_spawn_points.h"

namespace components {
namespace {

using namespace testing_spawn;

class ObjectSlotTableTest : public SpawnPointTest {
 protected:
  void SetUp() override {
    SpawnPointTest::SetUp();
    // Stands in for the guest's fixed-string assignment: the text is cut to 255 characters so that
    // it and its terminator fit the 256 bytes at self.
    Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(
        kSpawnTestFixedStringAt, [](uint32_t self, uint32_t, uint32_t value) {
          memory::WriteGuestCString(self, memory::ReadGuestCString(value, 255), 256);
          return self;
        });
  }
  uint32_t Target(uint32_t i) {
    // Goes straight to the handle without looking at ObjectSlotCount, so it also shows what a slot
    // beyond the count still points to.
    return Call<guest::Cdecl, uint32_t(uint32_t)>(kSpawnTestHandleGetAt, ObjectSlotHandle(i));
  }
  // A command's argument words: a[1], a[2].
  uint32_t Args(uint32_t a1, uint32_t a2 = 0) {
    // Three words are allocated because commands number their arguments from 1; word 0 is not
    // written.
    const uint32_t args = Alloc(12);
    memory::Store32(args + 4, a1);
    memory::Store32(args + 8, a2);
    return args;
  }
  int32_t Command(uint32_t at, uint32_t a1, uint32_t a2 = 0) {
    return Call<guest::Cdecl, int32_t(uint32_t, uint32_t)>(at, 0u, Args(a1, a2));
  }
  // The tests rely on this layout: bit 0 active, bit 1 wait for clear, bits 3 to 5 group size,
  // bits 6 to 17 interval in steps.
  uint32_t Settings(uint32_t s) { return SpawnRec(s).settingsWord; }
};

TEST_F(ObjectSlotTableTest, GroupSizeIsClampedToThreeBits) {
  const uint32_t s = Create({"SpawnType=Grunt", "GroupSize=2"});
  struct Case {
    uint32_t arg;
    uint32_t stored;
  };
  // The setter sees the low byte of the argument as a signed number and then clamps it to 0..7. So
  // 200 becomes -56 and is stored as 0, while 0x105 loses its high byte and is stored as 5.
  for (Case k : std::vector<Case>{{9, 7}, {uint32_t(-3), 0}, {200, 0}, {0x105, 5}, {7, 7}, {0, 0}}) {
    SCOPED_TRACE(k.arg);
    EXPECT_EQ(Command(kCmdSetSlotGroupSizeAt, 0, k.arg), 0);
    EXPECT_EQ((Settings(s) >> 3) & 7u, k.stored);
    EXPECT_EQ(Command(kCmdSlotGroupSizeAt, 0), int32_t(k.stored));
  }
}

TEST_F(ObjectSlotTableTest, IntervalIsClampedToZeroAndTicksPerSecond) {
  const uint32_t s = Create({"SpawnType=Grunt", "Active=1"});
  const float tps = kSpawnTicksPerSecond();
  struct Case {
    float seconds;
    uint32_t steps;
  };
  // 60 steps a second: the clamp stores 60 x 60 = 3600 steps.
  for (Case k : std::vector<Case>{{-4.0f, 0}, {tps + 10.0f, 3600}, {1e9f, 3600}, {2.0f, 120}, {0.5f, 30}}) {
    SCOPED_TRACE(k.seconds);
    Call<guest::Cdecl, void(int32_t, float)>(kSlotTableSetIntervalAt, 0, k.seconds);
    // The field has 12 bits, at most 4095 steps. Unclamped, 70 seconds would need 4200 steps and
    // would not fit; clamped to 60 seconds it takes 3600.
    EXPECT_EQ((Settings(s) >> 6) & 0xFFFu, k.steps);
    EXPECT_EQ(Settings(s) & 7u, 1u);  // the other settings stay
  }
  // The script commands speak the interval in their own scale.
  EXPECT_EQ(Command(kCmdSetSlotIntervalAt, 0, 1500), 0);
  // The expected value repeats each rounding in turn: the scaled product is rounded, narrowed to
  // the float the setter takes, multiplied by the tick rate, rounded again and cut to whole steps.
  const double seconds = fpu::Round(c, 1500.0 * kIntervalSetScale());
  const uint32_t steps = uint32_t(fpu::Truncate(fpu::Round(c, float(seconds) * double(tps))));
  EXPECT_EQ((Settings(s) >> 6) & 0xFFFu, steps);
  // The way back starts from the stored whole steps, not from 1500, because a fraction of a step
  // is lost when the interval is set.
  const double back = fpu::Round(c, double(steps) * kSpawnTickToTime());
  EXPECT_EQ(Command(kCmdSlotIntervalAt, 0), fpu::Truncate(fpu::Round(c, back * kIntervalGetScale())));
}

TEST_F(ObjectSlotTableTest, ResetForgetsTheSlotsThoughTheHandlesStillPoint) {
  const uint32_t a = Create({"Name=North", "SpawnType=Grunt"});
  const uint32_t name = AllocString("NORTH");
  EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t)>(kSlotTableFindByNameAt, name)), 0);
  Call<guest::Cdecl, void()>(kObjectSlotResetAt);
  // Reset drops the count and leaves the handles alone. Lookups stop at the count, so the name is
  // no longer found although slot 0 still leads to the object.
  EXPECT_EQ(ObjectSlotCount, 0);
  EXPECT_EQ(Target(0), a);
  EXPECT_EQ((Call<guest::Cdecl, int32_t(uint32_t)>(kSlotTableFindByNameAt, name)), -1);
  EXPECT_EQ(Command(kCmdFindObjectSlotAt, name), -1);
}

TEST_F(ObjectSlotTableTest, NamesAreFoundCaseInsensitivelyAndUnnamedSlotsNeverMatch) {
  // The unnamed spawn point takes slot 0, so a search for "Gate" has to pass it and report index
  // 1.
  Create({"SpawnType=Grunt"});
  const uint32_t b = Create({"Name=Gate", "SpawnType=Grunt"});
  const uint32_t index = Alloc(4);
  // A value no slot can have, so the check for 1 proves that the search wrote the index.
  memory::Store32(index, 77);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kSlotTableFindObjectByNameAt, AllocString("gATE"), index)),
            b);
  EXPECT_EQ(memory::Load32(index), 1u);
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kSlotTableFindObjectByNameAt, AllocString("Wall"), index)),
            0u);
  EXPECT_EQ(memory::Load32(index), 1u);  // left as it was
  // A zero index address is allowed and means that the caller wants just the object.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(uint32_t, uint32_t)>(kSlotTableFindObjectByNameAt, AllocString("Gate"), 0u)), b);
  EXPECT_EQ(Command(kCmdFindObjectSlotAt, AllocString("GATE")), 1);
}

TEST_F(ObjectSlotTableTest, SlotsOutsideTheTableOrEmptyAreRefused) {
  const uint32_t s = Create({"SpawnType=Grunt", "Active=1", "GroupSize=4", "WaitForClear=1"});
  // A nonzero count in slot 0 makes sure that a 0 answer below comes from the refusal and not from
  // reading this spawn point.
  SpawnRec(s).spawnCount = 5;
  // One spawn point exists, so 1 is the first slot past the count, 15 the first past the capacity,
  // and -1 and 1000 lie outside on either side.
  for (int32_t slot : {-1, 1, 15, 1000}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ((Call<guest::Cdecl, uint32_t(int32_t)>(kSlotTableIsOccupiedAt, slot)), 0u);
    EXPECT_EQ(Command(kCmdIsSlotActiveAt, uint32_t(slot)), 0);
    EXPECT_EQ(Command(kCmdSlotSpawnCountAt, uint32_t(slot)), 0);
    EXPECT_EQ(Command(kCmdDeactivateSlotAt, uint32_t(slot)), 0);
    EXPECT_EQ(Command(kCmdSetSlotGroupSizeAt, uint32_t(slot), 1), 0);
    EXPECT_EQ(Command(kCmdSetSlotSizeValueAt, uint32_t(slot), 9), 0);
  }
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(int32_t)>(kSlotTableIsOccupiedAt, 0)), 1u);
  // The refused setters must not fall through to slot 0: active (1), wait for clear (2) and group
  // size 4 (32) still add up to 35.
  EXPECT_EQ(Settings(s) & 0x3Fu, 1u | 2u | (4u << 3));
  EXPECT_TRUE(listState20.size() == 1);  // only the constructor's
  // The slot's handle emptied by the object's destruction: refused as well.
  core::ReleaseLinks(s + offsetof(core::GameObject, referrers));
  // Being below the count is not enough; the handle must also still have a target.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(int32_t)>(kSlotTableIsOccupiedAt, 0)), 0u);
  EXPECT_EQ(Command(kCmdSlotSpawnCountAt, 0), 0);
}

TEST_F(ObjectSlotTableTest, CommandsReadAndChangeTheSpawnPointInTheSlot) {
  Create({"SpawnType=Grunt"});
  const uint32_t s = Create({"SpawnType=Grunt", "GroupSize=3"});
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Spawn(s));
  // The countdown starts at bit 3 of its word; the OR keeps the three low bits and relies on the
  // countdown being zero so far.
  SpawnRec(s).countdownWord |= 90u << 3;
  EXPECT_EQ(Command(kCmdIsSlotActiveAt, 1), 0);
  EXPECT_EQ(Command(kCmdActivateSlotAt, 1), 0);
  EXPECT_EQ(Command(kCmdIsSlotActiveAt, 1), 1);
  EXPECT_EQ(Command(kCmdIsSlotActiveByteAt, 1), 1);
  EXPECT_EQ(Command(kCmdSlotLiveCountAt, 1), 3);
  // Activating by command keeps the spawn count; the direct call with the reset flag further down
  // is what clears it.
  EXPECT_EQ(Command(kCmdSlotSpawnCountAt, 1), 3);
  EXPECT_EQ(Command(kCmdSlotCountdownAt, 1), fpu::Truncate(fpu::Round(c, 90.0 * kSpawnTickToTime())));
  EXPECT_EQ(Command(kCmdSlotWaitForClearAt, 1), 0);
  // 0x100 has a zero low byte, so this checks that the whole word is tested for nonzero and stored
  // as a single 1.
  EXPECT_EQ(Command(kCmdSetSlotWaitForClearAt, 1, 0x100), 0);
  EXPECT_EQ(Command(kCmdSlotWaitForClearAt, 1), 1);
  EXPECT_EQ(Command(kCmdSetSlotSizeValueAt, 1, 7), 0);
  EXPECT_EQ(sizes[s], 7.0f);
  sizes[s] = 4.75f;
  // The command returns an integer, so 4.75 is cut to 4.
  EXPECT_EQ(Command(kCmdSlotSizeValueAt, 1), 4);
  // Activating with the reset flag clears the count; deactivating stops the wave too.
  Call<guest::Cdecl, void(int32_t, uint8_t)>(kSlotTableSetActiveAt, 1, 1);
  EXPECT_EQ(SpawnRec(s).spawnCount, 0);
  SpawnRec(s).settingsWord |= kSpawnWaveRunning;
  EXPECT_EQ(Command(kCmdDeactivateSlotAt, 1), 0);
  // Active and the running wave are gone; of the three low bits just wait for clear (2) is left.
  EXPECT_EQ(Settings(s) & 7u, 2u);
  EXPECT_EQ(listState20.back(), s);
  // The command deactivates without releasing, so the three spawned objects stay listed until the
  // call with the release flag empties the list.
  EXPECT_EQ(SpawnListValues(s + offsetof(SpawnPointObject, spawnedObjects)).size(), 3u);
  Call<guest::Cdecl, void(int32_t, uint8_t)>(kSlotTableClearActiveAt, 1, 1);
  EXPECT_TRUE(SpawnListValues(s + offsetof(SpawnPointObject, spawnedObjects)).empty());
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(int32_t)>(kSlotTableGetSpawnLimitAt, 1)), 0u);
  SpawnRec(s).spawnLimit = -1;
  // The limit is a signed 16-bit field returned without sign extension, so -1 reads as 65535.
  EXPECT_EQ((Call<guest::Cdecl, uint32_t(int32_t)>(kSlotTableGetSpawnLimitAt, 1)), 0xFFFFu);
}

class ObjectSlotRestoreTest : public ObjectSlotTableTest {
 protected:
  void SetUp() override {
    ObjectSlotTableTest::SetUp();
    // Replaces the grid walk with a loop over `grid`, so a test decides which objects the restore
    // visits and in what order.
    Fake<guest::Cdecl, void(uint32_t)>(kSpawnTestForEachGridAt, [this](uint32_t routine) {
      for (uint32_t o : grid) Call<guest::Cdecl, void(uint32_t)>(routine, o);
    });
  }
  // Three spawn points whose saved slot numbers are `numbers`.
  std::vector<uint32_t> Level(std::vector<uint32_t> numbers) {
    std::vector<uint32_t> made;
    for (uint32_t n : numbers) {
      made.push_back(Create({"SpawnType=Grunt", "Name=S" + std::to_string(n)}));
      // The object already sits in the slot given by creation order; this number says where it
      // belongs, and the two may differ.
      SetSlotNumber(made.back(), n);
      grid.push_back(made.back());
    }
    return made;
  }
  std::vector<uint32_t> grid;
};

TEST_F(ObjectSlotRestoreTest, SlotsGoBackToTheirNumbers) {
  // The first object belongs in slot 2, the second in slot 0 and the third in slot 1, so slots 0,
  // 1, 2 must end up holding s[1], s[2], s[0].
  const std::vector<uint32_t> s = Level({2, 0, 1});
  Call<guest::Cdecl, void()>(kObjectSlotRestoreOrderAt);
  EXPECT_EQ(Target(0), s[1]);
  EXPECT_EQ(Target(1), s[2]);
  EXPECT_EQ(Target(2), s[0]);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(SlotNumberOf(Target(i)), i);
}

TEST_F(ObjectSlotRestoreTest, NumbersThatAreNoPermutationLeaveTheTableAsItIs) {
  // One set for each way to fail: 1 appears twice, 9 lies past the three used slots, and 63 is the
  // number of an object without a slot.
  for (std::vector<uint32_t> numbers : {std::vector<uint32_t>{1, 1, 0}, {0, 1, 9}, {63, 0, 1}}) {
    SCOPED_TRACE(numbers[0]);
    // Without the reset the new objects would take slots 3 to 5, and the checks of slots 0 to 2
    // would see the previous round's.
    Call<guest::Cdecl, void()>(kObjectSlotResetAt);
    grid.clear();
    const std::vector<uint32_t> s = Level(numbers);
    // With {1, 1, 0}, swapping the object in slot 0 into slot 1 brings back another numbered 1, so
    // sorting by swaps alone would never finish.
    Call<guest::Cdecl, void()>(kObjectSlotRestoreOrderAt);  // must end
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Target(i), s[i]);
    EXPECT_TRUE(LogContains("order kept"));
  }
}

TEST_F(ObjectSlotRestoreTest, RelinkingRebuildsSpawnedListsAndListeners) {
  // Both numbers already match their slots, so the reordering changes nothing and the checks see
  // just the relinking.
  const std::vector<uint32_t> s = Level({0, 1});
  // A spawned object of slot 1, a dead one, one with no slot, one naming slot 14 (empty),
  // and an object that follows "S0" through its listener.
  const auto withSlot = [this](uint32_t slot) {
    const uint32_t o = NewObject();
    SetSlotNumber(o, slot);
    grid.push_back(o);
    return o;
  };
  const uint32_t spawned = withSlot(1);
  const uint32_t dead = withSlot(1);
  memory::Ref<core::GameObject>(dead).stateMaskLow |= 0x800000;
  withSlot(63);
  withSlot(14);
  // It carries slot number 1 as well, yet must not join that slot's spawned list, because its
  // listener decides how it is linked.
  const uint32_t follower = withSlot(1);
  // Named like the spawn points' type (in another case): skipped like a spawn point.
  memory::Ref<core::GameObject>(withSlot(1)).name = AllocString("sPAWNER");
  const uint32_t listener = Alloc(sizeof(SpawnListener));
  memory::Store32(listener, MakeVtable({0, kListenerNotifyAt, kListenerNameAt}));
  // A wrong index on purpose: relinking has to look the slot up again by name and overwrite 55
  // with 0.
  memory::Store32(listener + offsetof(SpawnListener, slotIndex), 55);
  listenerOf[follower] = listener;
  const uint32_t wanted = AllocString("s0");
  Fake<guest::Thiscall, uint32_t(uint32_t)>(kListenerNameAt, [listener, wanted](uint32_t l) {
    EXPECT_EQ(l, listener);
    return wanted;
  });
  Call<guest::Cdecl, void()>(kObjectSlotRestoreOrderAt);
  // The exact comparison also proves that the dead object, the follower and the object named like
  // a spawner were left out.
  EXPECT_EQ(SpawnListValues(s[1] + offsetof(SpawnPointObject, spawnedObjects)), std::vector<uint32_t>{spawned});
  EXPECT_TRUE(SpawnListValues(s[0] + offsetof(SpawnPointObject, spawnedObjects)).empty());
  EXPECT_EQ(SpawnListValues(s[0] + offsetof(SpawnPointObject, listeners)), std::vector<uint32_t>{listener});
  EXPECT_EQ(memory::Load8(listener + offsetof(SpawnListener, attached)), 1u);
  EXPECT_EQ(memory::Load32(listener + offsetof(SpawnListener, slotIndex)), 0u);
}

TEST_F(ObjectSlotRestoreTest, AListenerOfAnUnknownNameStaysUnlinkedWithSlotMinusOne) {
  Level({0});
  const uint32_t listener = Alloc(sizeof(SpawnListener));
  memory::Store32(listener, MakeVtable({0, kListenerNotifyAt, kListenerNameAt}));
  const uint32_t unknown = AllocString("Elsewhere");
  Fake<guest::Thiscall, uint32_t(uint32_t)>(kListenerNameAt, [listener, unknown](uint32_t l) {
    EXPECT_EQ(l, listener);
    return unknown;
  });
  Call<guest::Cdecl, void(uint32_t)>(kSlotTableAttachListenerAt, listener);
  // Attached is set even though no slot matched; the index -1 and the empty membership are what
  // tell that nothing was linked.
  EXPECT_EQ(memory::Load8(listener + offsetof(SpawnListener, attached)), 1u);
  EXPECT_EQ(int32_t(memory::Load32(listener + offsetof(SpawnListener, slotIndex))), -1);
  EXPECT_EQ(memory::Load32(listener + offsetof(SpawnListener, membership)), 0u);
}

}  // namespace
}  // namespace components
