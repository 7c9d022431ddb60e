/*
 * Drives spawn points through construction, spawning, pruning, saving, loading and deletion, and
 * checks the guest memory each step leaves. Create builds a spawn point from property strings, and
 * Spawn and Prune then act on it. The hook, free-spot query and listener are faked, with
 * hookCalls, deletedObjects, sizes and similar fixture records showing what the routines asked
 * for. Slots are handed out in creation order, so several tests create idle spawn points first to
 * reach a particular slot number.
 */
#include "title/components/spawn_points.h"

#include <bit>
#include <string>
#include <vector>

#include "host/runtime/fpu.h"
#include "title/components/test_spawn_points.h"

namespace components {
namespace {

using namespace testing_spawn;
using guest::Cdecl;
using guest::Thiscall;

TEST_F(SpawnPointTest, TheConstructorReadsItsSettingsAndMeasuresASample) {
  // Set before Create, because the constructor itself builds the sample object whose size is
  // measured. The 2.5 comes back in the clearance check near the end of this test.
  hookedSize = 2.5f;
  const uint32_t s = Create({"Active=3", "WaitForClear=1", "GroupSize=13", "SpawnLimit=70001", "Interval=2.5",
                             "Radius=3", "Name=North", "SpawnType=Grunt"});
  ASSERT_NE(s, 0u);
  const SpawnPointObject& r = SpawnRec(s);
  EXPECT_EQ(r.base.vtable, SpawnPointVtable());
  EXPECT_EQ(r.base.name, kSpawnPointTypeName);
  EXPECT_EQ(r.settingsWord & 3u, 3u);                           // active, wait for clear
  EXPECT_EQ((r.settingsWord >> 3) & 7u, 5u);                    // 13 & 7
  // The limit is stored in 16 bits: 70001 - 65536 leaves 4465.
  EXPECT_EQ(r.spawnLimit, int16_t(70001 & 0xFFFF));
  // The settings word packs its fields: two flags in bits 0 and 1, the group size in bits 3 to 5
  // and the interval in steps in bits 6 to 17.
  EXPECT_EQ((r.settingsWord >> 6) & 0xFFFu, 150u);  // 2.5 s at 60 steps a second
  EXPECT_EQ(r.base.word8, 3.0f * kSpawnProbeRadius());
  EXPECT_EQ(r.spawnCount, 0);
  EXPECT_EQ(r.countdownWord & 0x7FFFu, 0u);
  EXPECT_EQ(r.base.stateMaskLow, 0x10000u | 0x200u);
  EXPECT_EQ(r.base.stateMaskHigh, 2u | 0x20u);
  EXPECT_EQ(memory::ReadGuestCString(r.slotName, 32), "North");
  // The sample: built by type name at the position with 0, 0, then deleted with flags 1.
  ASSERT_EQ(hookCalls.size(), 1u);
  // The type is compared as a guest address, so the hook must receive the record's own name string
  // and not another copy of the text.
  EXPECT_EQ(hookCalls[0].type, r.spawnTypeName);
  EXPECT_EQ(std::bit_cast<float>(hookCalls[0].x), 10.0f);
  EXPECT_EQ(std::bit_cast<float>(hookCalls[0].z), 30.0f);
  EXPECT_EQ(hookCalls[0].value, 0u);
  ASSERT_EQ(deletedObjects.size(), 1u);
  EXPECT_EQ(deletedObjects[0].second, 1u);
  EXPECT_EQ(r.clearance, 2.5f + kSpawnClearanceMargin());
  // Comparing with a one-element vector also shows that the spawn point entered this list exactly
  // once.
  EXPECT_EQ(listState20, std::vector<uint32_t>{s});
}

TEST_F(SpawnPointTest, MissingPropertiesGiveAnIdleSpawnPointAndLongIntervalsKeepTwelveBits) {
  const uint32_t s = Create({});
  // The mask 0x3FFFF spans bits 0 to 17, so the flags, group size and interval are checked
  // together.
  EXPECT_EQ(SpawnRec(s).settingsWord & 0x3FFFFu, 0u);
  EXPECT_EQ(SpawnRec(s).spawnLimit, 0);
  EXPECT_EQ(SpawnRec(s).slotName, 0u);
  EXPECT_EQ(SpawnRec(s).base.word8, 0.0f);
  // 100 s are 6000 steps, of which the low twelve bits stay.
  const uint32_t t = Create({"Interval=100"});
  // 6000 - 4096 leaves 1904 steps, so a long interval wraps and is not clamped to 4095.
  EXPECT_EQ((SpawnRec(t).settingsWord >> 6) & 0xFFFu, 6000u & 0xFFF);
}

TEST_F(SpawnPointTest, SpawnPointsTakeTheNextSlotAndASixteenthIsRefused) {
  std::vector<uint32_t> made;
  // Fifteen fill slots 0 to 14. The slot number must match the creation order and the handle at
  // the same index must give the object back.
  for (int i = 0; i < 15; ++i) made.push_back(Create({"SpawnType=Grunt"}));
  EXPECT_EQ(ObjectSlotCount, 15);
  for (uint32_t i = 0; i < 15; ++i) {
    EXPECT_EQ(SlotNumberOf(made[i]), i);
    EXPECT_EQ(memory::Ref<core::GameObject>(made[i]).flags70 & 3u, 0u);
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kSpawnTestHandleGetAt, ObjectSlotHandle(i))), made[i]);
  }
  // The allocation count is taken first to show that the refusal comes before any storage is
  // claimed, so there is nothing to give back.
  const int before = allocations;
  EXPECT_EQ(Create({"SpawnType=Grunt"}), 0u);
  EXPECT_EQ(allocations, before);
  EXPECT_EQ(ObjectSlotCount, 15);
  EXPECT_TRUE(LogContains("more than 15 spawn points"));
}

// Spawned objects gain state bit 0x400 from the 4th spawn and 0x800 from the 14th. Limits 1 to 9
// turn this off, while zero, negative values and 10 leave it on.
TEST_F(SpawnPointTest, LaterSpawnsEscalateUnlessTheLimitIsOneToNine) {
  struct Case {
    int16_t limit;
    bool escalates;
  };
  for (Case k : std::vector<Case>{{0, true}, {-1, true}, {10, true}, {1, false}, {9, false}}) {
    SCOPED_TRACE(k.limit);
    const uint32_t s = Create({"SpawnType=Grunt"});
    // The limit is written straight into the record. Fifteen calls to Spawn succeed even with a
    // limit of 1, so Spawn does not enforce the limit itself.
    SpawnRec(s).spawnLimit = k.limit;
    for (uint32_t n = 1; n <= 15; ++n) {
      ASSERT_TRUE(Spawn(s));
      // A new object goes to the front of the list. Reading the front after each spawn therefore
      // inspects the object just made, which the thresholds on n depend on.
      const uint32_t a = SpawnListValues(s + offsetof(SpawnPointObject, spawnedObjects)).front();
      const uint32_t high = memory::Ref<core::GameObject>(a).stateMaskHigh;
      EXPECT_EQ((high & 0x400) != 0, k.escalates && n >= 4) << n;
      EXPECT_EQ((high & 0x800) != 0, k.escalates && n >= 14) << n;
    }
    // The total and the live count part here: the total reaches 15, while the three-bit live count
    // shows 7.
    EXPECT_EQ(SpawnRec(s).spawnCount, 15);
    EXPECT_EQ(SpawnRec(s).countdownWord & 7u, 15u % 8);  // the live count wraps at 8
  }
}

TEST_F(SpawnPointTest, ASpawnTakesTheSlotNumberTellsListenersAndUsesTheSeed) {
  // This one only takes slot 0, so that the spawn point under test has a nonzero slot number to
  // pass on.
  Create({});
  const uint32_t s = Create({"SpawnType=Grunt"});  // slot 1
  SpawnRec(s).countdownWord = 0xFFFF8u | 7u;         // a countdown running, 7 live
  // A listener following it.
  const uint32_t owner = NewObject();
  const uint32_t listener = Alloc(sizeof(SpawnListener));
  // The notify routine is entry 1 of the table and the name routine entry 2; entry 0 is left 0.
  memory::Store32(listener, MakeVtable({0, kListenerNotifyAt, kListenerNameAt}));
  int notified = 0;
  Fake<Thiscall, void(uint32_t)>(kListenerNotifyAt, [&](uint32_t x) {
    EXPECT_EQ(x, listener);
    ++notified;
  });
  core::LinkPair(c, s + offsetof(SpawnPointObject, listeners), listener + offsetof(SpawnListener, membership), listener);
  (void)owner;
  // The seed has to be read before Spawn, which advances it. The expected value below is computed
  // from this earlier state.
  const uint32_t seedBefore = SpawnRec(s).base.randomState;
  ASSERT_TRUE(Spawn(s));
  const uint32_t a = SpawnListValues(s + offsetof(SpawnPointObject, spawnedObjects)).front();
  // The hook got the spawn point's next random number: state × 1664525 + 1013904223, >> 16.
  EXPECT_EQ(hookCalls.back().value, (seedBefore * 1664525u + 1013904223u) >> 16);
  // The slot number sits above the two low bits of flags70: slot 1 gives 1 << 2 = 4, and 0xFC & 3
  // adds 0.
  EXPECT_EQ(memory::Ref<core::GameObject>(a).flags70, uint8_t((1 << 2) | (0xFC & 3)));
  // An unmasked increment of 0xFFFFF would carry into the countdown and give 0x100000. The
  // expected 0xFFFF8 shows that only the low three bits change.
  EXPECT_EQ(SpawnRec(s).countdownWord, 0xFFFF8u | 0u);  // 7 + 1 wraps; the countdown is kept
  EXPECT_EQ(notified, 1);
  // The spawned object is linked into the listener's own list as well as the spawn point's.
  EXPECT_EQ(SpawnListValues(listener + offsetof(SpawnListener, spawnedObjects)), std::vector<uint32_t>{a});
  // Destroying the object takes it out of both lists.
  core::ReleaseLinks(a + offsetof(core::GameObject, referrers));
  EXPECT_TRUE(SpawnListValues(s + offsetof(SpawnPointObject, spawnedObjects)).empty());
  EXPECT_TRUE(SpawnListValues(listener + offsetof(SpawnListener, spawnedObjects)).empty());
}

TEST_F(SpawnPointTest, ASizedSpawnPointSpawnsOnlyWhereTheQueryFoundRoom) {
  hookedSize = 1.75f;
  const uint32_t s = Create({"SpawnType=Grunt"});
  // A nonzero size is what makes Spawn ask for a free spot. 3.9 is chosen so that truncation to 3
  // differs from rounding to 4.
  sizes[s] = 3.9f;
  const uint32_t spot = Alloc(12);
  memory::StoreF32(spot, 5);
  memory::StoreF32(spot + 4, 6);
  memory::StoreF32(spot + 8, 7);
  uint8_t room = 0;
  int queries = 0;
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t)>(
      kSpawnTestFreeSpotAt, [&](uint32_t, float x, float y, float z, int32_t spread, int32_t clearance, uint32_t found,
                                uint32_t anyHeight) {
        ++queries;
        EXPECT_EQ(x, 10.0f);
        EXPECT_EQ(y, 20.0f);
        EXPECT_EQ(z, 30.0f);
        EXPECT_EQ(spread, 3);  // the integer part of the size value
        EXPECT_EQ(clearance, fpu::Truncate(1.75 + kSpawnClearanceMargin()));
        EXPECT_EQ(anyHeight, 0u);
        // The answer is the byte written through found. The spot address is returned even when
        // that byte is 0, so Spawn must go by the byte and not by the pointer.
        memory::Store8(found, room);
        return spot;
      });
  // The hook was already called once for the constructor's sample, so the refused spawn is
  // measured against this count and not against zero.
  const size_t hooks = hookCalls.size();
  EXPECT_FALSE(Spawn(s));
  EXPECT_EQ(hookCalls.size(), hooks);
  room = 1;
  EXPECT_TRUE(Spawn(s));
  EXPECT_EQ(queries, 2);
  EXPECT_EQ(std::bit_cast<float>(hookCalls.back().x), 5.0f);
  EXPECT_EQ(std::bit_cast<float>(hookCalls.back().z), 7.0f);
  // Without a size the object comes exactly at the spawn point, with no query.
  sizes[s] = 0;
  EXPECT_TRUE(Spawn(s));
  EXPECT_EQ(queries, 2);
  EXPECT_EQ(std::bit_cast<float>(hookCalls.back().x), 10.0f);
}

TEST_F(SpawnPointTest, AHookThatBuildsNothingSpawnsNothing) {
  // Set before Create, so the constructor's sample is not built either. The measured size then
  // counts as 0 and the clearance is the margin alone.
  hookBuilds = false;
  const uint32_t s = Create({"SpawnType=Nothing"});
  EXPECT_EQ(SpawnRec(s).clearance, kSpawnClearanceMargin());
  EXPECT_FALSE(Spawn(s));
  EXPECT_EQ(SpawnRec(s).spawnCount, 0);
  EXPECT_EQ(SpawnRec(s).countdownWord & 7u, 0u);
}

TEST_F(SpawnPointTest, PruningDropsTheDeadAndCountsTheRest) {
  const uint32_t s = Create({"SpawnType=Grunt"});
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Spawn(s));
  std::vector<uint32_t> all = SpawnListValues(s + offsetof(SpawnPointObject, spawnedObjects));
  // Bit 0x800000 of the low state word is what pruning takes as dead. Marking the first and third
  // of four checks removal at the head and in the middle of the list.
  memory::Ref<core::GameObject>(all[0]).stateMaskLow |= 0x800000;
  memory::Ref<core::GameObject>(all[2]).stateMaskLow |= 0x800000;
  EXPECT_EQ(Prune(s), 2);
  // Each dropped object is also given the state-bit component, in list order, and the two living
  // ones are not.
  EXPECT_EQ(stateBitAttached, (std::vector<uint32_t>{all[0], all[2]}));
  EXPECT_EQ(SpawnListValues(s + offsetof(SpawnPointObject, spawnedObjects)), (std::vector<uint32_t>{all[1], all[3]}));
  EXPECT_EQ(memory::Load32(all[0] + offsetof(core::GameObject, referrers)), 0u);  // the pair went both ways
}

TEST_F(SpawnPointTest, TheStateRecordGoesThroughItsSlotsAndComesBack) {
  // Two idle spawn points use up slots 0 and 1, so the saved slot number is 2 and can be told
  // apart from the reader's slot 3.
  Create({});
  Create({});
  const uint32_t s = Create({"SpawnType=Grunt", "Active=1", "GroupSize=3"});  // slot 2
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Spawn(s));
  // One of the three is marked dead but left in the list, so writing the state has to prune before
  // it stores the live count.
  memory::Ref<core::GameObject>(SpawnListValues(s + offsetof(SpawnPointObject, spawnedObjects))[0]).stateMaskLow |=
      0x800000;
  SpawnRec(s).countdownWord = (40u << 3) | 3u;
  SpawnRec(s).spawnLimit = -2;
  sizes[s] = 6.5f;
  const uint32_t stream = Alloc(32);
  const uint32_t table = memory::Load32(s);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(memory::Load32(table + 4 * kSpawnPointWriteStateSlot), s,
                                                          stream)),
            24u);
  EXPECT_EQ(memory::Load32(stream), SpawnRec(s).settingsWord);
  // The total at offset 4 still counts the dead object, so it is 3 while the live count below is
  // 2. The limit -2 follows as the 16-bit pattern 0xFFFE.
  EXPECT_EQ(memory::Load16(stream + 4), 3u);
  EXPECT_EQ(memory::Load16(stream + 6), 0xFFFEu);
  EXPECT_EQ(memory::Load32(stream + 8), (40u << 3) | 2u);  // the live count after pruning
  EXPECT_EQ(memory::LoadF32(stream + 12), 6.5f);
  EXPECT_EQ(memory::LoadF32(stream + 16), SpawnRec(s).clearance);
  EXPECT_EQ(memory::Load32(stream + 20), 2u);
  // Read into another spawn point: its slot byte keeps bits 0 and 1.
  const uint32_t t = Create({});
  // Slot 3 gives flags70 = 12, and setting bit 1 makes it 14. After reading, slot 2 replaces the
  // upper bits and bit 1 stays, giving 10.
  memory::Ref<core::GameObject>(t).flags70 |= 2;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(memory::Load32(table + 4 * kSpawnPointReadStateSlot), t,
                                                          stream)),
            24u);
  EXPECT_EQ(SpawnRec(t).settingsWord, SpawnRec(s).settingsWord);
  EXPECT_EQ(SpawnRec(t).spawnCount, 3);
  EXPECT_EQ(SpawnRec(t).spawnLimit, -2);
  EXPECT_EQ(SpawnRec(t).countdownWord, (40u << 3) | 2u);
  EXPECT_EQ(sizes[t], 6.5f);
  EXPECT_EQ(SpawnRec(t).clearance, SpawnRec(s).clearance);
  EXPECT_EQ(memory::Ref<core::GameObject>(t).flags70, uint8_t((2 << 2) | 2));
}

TEST_F(SpawnPointTest, TheDeletingDestructorReleasesBothListsAndFreesWithBitZero) {
  const uint32_t s = Create({"SpawnType=Grunt"});
  ASSERT_TRUE(Spawn(s));
  const uint32_t a = SpawnListValues(s + offsetof(SpawnPointObject, spawnedObjects)).front();
  const uint32_t slot20 = memory::Load32(memory::Load32(s) + 4 * core::kSlotDelete);
  // The destructor returns the object's address, and bit 0 of the flags asks for the storage to be
  // freed.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(slot20, s, 1u)), s);
  EXPECT_EQ(memory::Load32(s + offsetof(SpawnPointObject, spawnedObjects)), 0u);
  // The link is gone from the spawned object's side too, so that object holds no pair leading back
  // into freed storage.
  EXPECT_EQ(memory::Load32(a + offsetof(core::GameObject, referrers)), 0u);
  EXPECT_EQ(destroyedBases, std::vector<uint32_t>{s});
  EXPECT_EQ(freed, std::vector<uint32_t>{s});
}

}  // namespace
}  // namespace components
