/*
 * Runs the ageing routines on a small particle world built by hand in guest memory, calling each
 * one at its guest address. The fixture starts every test with all pages free, the bins of the
 * global table and of the groups empty, and the slots free. A test then makes a template and
 * places vertices for it, in that order, because placing reads the template's bin index and slot.
 * Advancing the clock through the update, or calling one routine directly, changes that shared
 * state, and the checks read back vertices, live counts, slots, groups and the free page list.
 */
#include "title/effects/particle_ageing.h"

#include "host/testing/guest_test.h"
#include "title/components/stand_in_templates.h"
#include "title/core/test_routines.h"
#include "title/effects/particle_emission.h"
#include "title/effects/particle_templates.h"
#include "title/effects/sprite_lists.h"
#include "title/effects/test_particles.h"
#include "title/effects/trails.h"
#include "title/math/random.h"
#include "title/state/session.h"

namespace effects::ageing_test {
namespace {

using guest::Cdecl;
using testing_particles::BinAt;
using testing_particles::TemplateValues;
using testing_particles::VertexAt;

constexpr uint32_t kUpdateAt = 0x61D4A;
constexpr uint32_t kAgeAt = 0x5E5ED;
constexpr uint32_t kWrapAt = 0x60677;
constexpr uint32_t kRebaseAt = 0x5E7A8;
constexpr uint32_t kResetAt = 0x5FEB3;
constexpr uint32_t kClearIdsAt = 0x5E488;
constexpr uint32_t kCreateGroupAt = 0x5E4A7;
constexpr uint32_t kOverlayAt = 0x4617F;
constexpr uint32_t kUpdateTrailsAt = 0x5EC60;
// No routine of the title stands at this address; it is a test address that templates carry as
// their expiry callback, so a call to it shows which vertices were retired.
constexpr uint32_t kExpiryAt = testing_core::TestRoutine(0x50);

// Lifetimes in clock ticks, indexed by lifetime class. SetUp writes them into the guest table, so
// a template of class 2 lives 16 updates in the tests below.
constexpr int32_t kLifetimes[4] = {4, 8, 16, 32};

class ParticleAgeingTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (uint32_t a : {0x1B496Cu, 0x1B4964u, 0x1BA41Cu, 0x1B5904u, 0x1B5924u, 0x1B47A4u, 0x1B49FCu, 0x1B3D70u})
      PlantF32(a, 1.0f);
    for (uint32_t i = 0; i < 4; ++i) PlantU32(kLifetimeTable + 4 * i, uint32_t(kLifetimes[i]));
    // The fakes read and write the fixture's members when they are called, so a test can change
    // the overlay value between two updates and the next update sees it.
    Fake<Cdecl, uint32_t()>(kOverlayAt, [this]() { return overlay; });
    Fake<Cdecl, void()>(kUpdateTrailsAt, [this]() { ++trailUpdates; });
    Fake<Cdecl, void(uint32_t)>(kExpiryAt, [this](uint32_t vertex) { expired.push_back(vertex); });
    testing_particles::FreeAllPages();
    testing_particles::ResetBins(kGlobalParticleBins);
    for (uint32_t g = 0; g < kParticleGroupCount; ++g) testing_particles::ResetBins(GroupAt(g));
    testing_particles::FreeAllSlots();
    // These two lines open the update's gates along with the faked overlay state of 0. Without
    // them the clock would stand still in every test that calls Update.
    state::DisplaySwitchB = 1;
    OverlayByte = 0;
    // The same value that clearing the group ids leaves behind, so groups are numbered as they are
    // after a reset.
    ParticleGroupSerial = 1;
  }
  // A template holding a slot, and n of its vertices born at a tick in a bin of its own.
  uint32_t Template(int32_t kind, int32_t lifetimeClass, int32_t slot, uint32_t expiry = 0) {
    TemplateValues v;
    v.kind = kind, v.lifetimeClass = lifetimeClass, v.texture = 4, v.expiry = expiry;
    const uint32_t def = Alloc(sizeof(DrawableDef));
    testing_particles::Construct(*this, def, v);
    // Slot and template are tied from both sides: the template names the slot, and the slot is
    // marked in use and names the template as its owner. Tests that expect a slot to come back
    // need this pair to agree from the start.
    memory::Ref<DrawableDef>(def).slot = slot;
    memory::Store32(SlotInUseAt(slot), 1);
    memory::Store32(ParameterSlotAt(slot) + kParameterOwnerOffset, def);
    return def;
  }
  // Unlinks the head of the free list. The first word of a page is its link to the next one, so it
  // is cleared here to make the page the end of a chain. The list must not be empty, as a zero
  // head is not checked.
  uint32_t TakePage() {
    const uint32_t page = ParticlePageFreeList;
    ParticlePageFreeList = NextPage(page);
    memory::Store32(page, 0);
    return page;
  }
  // Appends one vertex per birth tick to the template's bin in the given table and raises the live
  // count to match. It takes a page only for a bin that has none, so all the births placed in a
  // bin must fit in its last page.
  void Place(uint32_t table, uint32_t def, std::vector<int16_t> births) {
    DrawableDef& d = memory::Ref<DrawableDef>(def);
    ParticleBin& bin = BinAt(table, d.binIndex);
    if (bin.firstPage == 0) {
      bin.firstPage = bin.lastPage = TakePage();
      // A bin without pages holds a write count of 256, so it has to go back to 0 before the first
      // vertex is written, or the vertex would land past the end of the page.
      bin.writeCount = 0;
    }
    for (int16_t birth : births) {
      ParticleVertex& v = VertexAt(bin.lastPage, uint32_t(bin.writeCount++));
      // The slot word is the slot times 4, so slot 6 gives 24. The chain tests write 20 by hand
      // for slot 5.
      v = {{1, 2, 3}, birth, {4, 5, 6}, int16_t(d.slot * 4)};
    }
    d.liveCount += int32_t(births.size());
  }
  void Update() { Call<Cdecl, void()>(kUpdateAt); }
  uint32_t FreeCount() {
    uint32_t n = 0;
    // The bound makes a list that loops end at one more than the page count. The comparison in the
    // test then fails instead of the walk never finishing.
    for (uint32_t p = ParticlePageFreeList; p != 0 && n <= kParticlePageCount; p = NextPage(p)) ++n;
    return n;
  }

  // What the faked overlay routine returns; any value but 0 is expected to hold the update back.
  uint32_t overlay = 0;
  int trailUpdates = 0;
  std::vector<uint32_t> expired;
};

// With lifetime L a vertex born at b is alive through the update that brings the clock to
// b + L and retired at the one that brings it to b + L + 1.
TEST_F(ParticleAgeingTest, AVertexLivesItsLifetimeAndThenGivesEverythingBack) {
  const uint32_t def = Template(1, 2, 6, kExpiryAt);
  ParticleClock = 100;
  Place(kGlobalParticleBins, def, {100});
  const uint32_t page = BinAt(kGlobalParticleBins, memory::Ref<DrawableDef>(def).binIndex).firstPage;
  // Sixteen updates bring the clock from 100 to 116, which is birth plus lifetime, so the vertex
  // must still be alive. The update after the loop brings it to 117 and retires it.
  for (int i = 0; i < kLifetimes[2]; ++i) Update();
  EXPECT_EQ(ParticleClock.Get(), 116);
  EXPECT_EQ(trailUpdates, 16);
  EXPECT_TRUE(expired.empty());
  EXPECT_EQ(memory::Ref<DrawableDef>(def).liveCount, 1);
  Update();
  ASSERT_EQ(expired.size(), 1u);
  EXPECT_EQ(expired[0], PageVertices(page));
  // A zero slot word marks a retired vertex. This is why the template holds slot 6 and not slot 0,
  // whose word would be 0 from the start.
  EXPECT_EQ(VertexAt(page, 0).slotWord, 0);
  EXPECT_EQ(memory::Ref<DrawableDef>(def).liveCount, 0);
  EXPECT_EQ(memory::Ref<DrawableDef>(def).slot, -1);
  EXPECT_EQ(SlotInUse(6), -1);
  const ParticleBin& bin = BinAt(kGlobalParticleBins, memory::Ref<DrawableDef>(def).binIndex);
  EXPECT_EQ(bin.firstPage, 0u);
  // An emptied bin is left with no page and a write count of 256, the same state the reset leaves.
  EXPECT_EQ(bin.writeCount, 256);
  EXPECT_EQ(ParticlePageFreeList.Get(), page);
  EXPECT_EQ(FreeCount(), kParticlePageCount);
}

// A template that stands in for one of the title's that we have not found is written built and
// free: emitting it takes a free slot of its own, naming itself as the owner, and its particle
// expires like any other, giving the slot back; the slot another template holds keeps its block.
TEST_F(ParticleAgeingTest, AStandInTemplateTakesAFreeSlotOfItsOwnAndGivesItBack) {
  // The random state, emission target, group and load are all fixed here, so the emission below
  // does not depend on what another test left in guest memory.
  testing_particles::InstallRandomFloat(*this);
  math::RandomState = testing_particles::SeedFor(0);
  EmissionCullFlag = 0;
  ParticleEmissionTarget = kGlobalParticleBins;
  CurrentParticleGroup = 0;
  ParticleLoad = 0;
  const uint32_t held = Template(1, 2, 0);
  // Slot 0 belongs to another template. A copy of its block is kept so that any write made through
  // a wrong slot number shows up in the comparisons.
  std::vector<uint8_t> block(kParameterBlockSize);
  memory::CopyFromGuest(block.data(), ParameterSlotAt(0), kParameterBlockSize);
  const uint32_t def = Alloc(sizeof(DrawableDef));
  const guest::DataDeclaration standIn = components::StandInTemplates("kTestTemplate", def, 1);
  memory::CopyToGuest(def, standIn.initial.data(), standIn.initial.size());
  // A user that gives it values of its own copies them into no slot while it holds none.
  Call<Cdecl, void(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float, float,
                   float, int32_t, int32_t, int32_t, uint32_t)>(0x60126, def, 10, 20, 30, 40, 50, 60, 70, 80, 2.0f,
                                                                3.0f, 0.0f, 0, 0, 0, 0u);
  EXPECT_EQ(memory::Ref<DrawableDef>(def).slot, -1);
  std::vector<uint8_t> afterReinit(kParameterBlockSize);
  memory::CopyFromGuest(afterReinit.data(), ParameterSlotAt(0), kParameterBlockSize);
  EXPECT_EQ(afterReinit, block);
  const uint32_t at = Alloc(12), still = Alloc(12);
  memory::Ref<math::Vec3f>(at) = {4.0f, 5.0f, 6.0f};
  ParticleClock = 200;
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, def, at, still, 0.0f);
  const int32_t slot = memory::Ref<DrawableDef>(def).slot;
  // Slot 0 is taken, so a correct emission must find a free slot above it.
  ASSERT_GT(slot, 0);
  EXPECT_EQ(SlotOwner(slot), def);
  EXPECT_EQ(SlotInUse(slot), 1);
  EXPECT_EQ(memory::Ref<DrawableDef>(def).liveCount, 1);
  // The loop runs five times, from clock 200 to 205. With a lifetime of 4 the particle is alive at
  // 204 and retired at 205.
  for (int i = 0; i <= kLifetimes[0]; ++i) Update();
  EXPECT_EQ(memory::Ref<DrawableDef>(def).liveCount, 0);
  EXPECT_EQ(memory::Ref<DrawableDef>(def).slot, -1);
  EXPECT_EQ(SlotInUse(slot), -1);
  std::vector<uint8_t> after(kParameterBlockSize);
  memory::CopyFromGuest(after.data(), ParameterSlotAt(0), kParameterBlockSize);
  EXPECT_EQ(after, block);
  EXPECT_EQ(memory::Ref<DrawableDef>(held).slot, 0);
  EXPECT_EQ(SlotInUse(0), 1);
}

TEST_F(ParticleAgeingTest, TheUpdateWaitsBehindItsGates) {
  struct Case {
    uint8_t hold, display;
    uint32_t overlay;
    bool runs;
  };
  // The first case has every gate open, and each of the others closes exactly one, so a failure
  // points at a single gate.
  const Case cases[] = {{0, 1, 0, true}, {1, 1, 0, false}, {0, 0, 0, false}, {0, 1, 1, false}};
  for (const Case& k : cases) {
    OverlayByte = k.hold;
    state::DisplaySwitchB = k.display;
    overlay = k.overlay;
    ParticleClock = 50;
    // The load starts at 33 because an update that runs sets it to 0, while one that is held back
    // must leave it alone. Starting from 0 would not tell the two apart.
    ParticleLoad = 33;
    trailUpdates = 0;
    Update();
    EXPECT_EQ(ParticleClock.Get(), k.runs ? 51 : 50) << int(k.hold) << int(k.display) << k.overlay;
    EXPECT_EQ(ParticleLoad.Get(), k.runs ? 0 : 33);
    EXPECT_EQ(trailUpdates, k.runs ? 1 : 0);
  }
}

TEST_F(ParticleAgeingTest, AGroupIsDestroyedOnItsThirtySecondEmptyUpdate) {
  const uint32_t empty = Call<Cdecl, uint32_t()>(kCreateGroupAt);
  const uint32_t kept = Call<Cdecl, uint32_t()>(kCreateGroupAt);
  const uint32_t busy = Call<Cdecl, uint32_t()>(kCreateGroupAt);
  // A count of -1 exempts a group from the empty count: it still reads -1 after 32 updates, and
  // the group keeps its id.
  Group(1).emptyUpdates = -1;
  const uint32_t def = Template(1, 3, 2);
  ParticleClock = 0;
  Place(GroupAt(2), def, {1000});  // alive for a long while
  // Starting at 20 shows that a group holding a live vertex has its count set back to 0, and not
  // merely left unchanged.
  Group(2).emptyUpdates = 20;
  for (int i = 0; i < 31; ++i) Update();
  EXPECT_EQ(Group(0).id, empty);
  // At 31, the value of kEmptyGroupUpdates, the group still exists. Only the next empty update
  // destroys it.
  EXPECT_EQ(Group(0).emptyUpdates, 31);
  Update();
  EXPECT_EQ(Group(0).id, 0u);
  EXPECT_EQ(Group(1).id, kept);
  EXPECT_EQ(Group(1).emptyUpdates, -1);
  EXPECT_EQ(Group(2).id, busy);
  EXPECT_EQ(Group(2).emptyUpdates, 0);
}

TEST_F(ParticleAgeingTest, TheUpdateVisitsTheSixteenGroupsAndNothingPastThem) {
  for (uint32_t i = 0; i < kParticleGroupCount; ++i) Call<Cdecl, uint32_t()>(kCreateGroupAt);
  ASSERT_NE(Group(15).id, 0u);
  // The words a seventeenth group's id and count would take belong to the records after the groups.
  const uint32_t past = GroupAt(kParticleGroupCount);
  memory::Store32(past + offsetof(ParticleGroup, id), 0x1234);
  // A count of 40 is already past the limit of 31, so a loop that ran one group too far would
  // alter these words and be caught.
  memory::Store32(past + offsetof(ParticleGroup, emptyUpdates), 40);
  Update();
  EXPECT_EQ(Group(0).emptyUpdates, 1);
  EXPECT_EQ(Group(15).emptyUpdates, 1);
  EXPECT_EQ(memory::Load32(past + offsetof(ParticleGroup, id)), 0x1234u);
  EXPECT_EQ(memory::Load32(past + offsetof(ParticleGroup, emptyUpdates)), 40u);
}

TEST_F(ParticleAgeingTest, AtTheWrapBirthWordsAndTrailTicksMoveBack) {
  const uint32_t def = Template(1, 3, 1);
  // The next update would bring the clock to 0x8000, so it becomes 0 and the stored ticks move
  // back by 0x8000. The birth of 0x7FF0 becomes -16, which keeps the vertex's age the same across
  // the wrap.
  ParticleClock = 0x7FFF;
  Place(kGlobalParticleBins, def, {0x7FF0});
  const uint32_t page = BinAt(kGlobalParticleBins, memory::Ref<DrawableDef>(def).binIndex).firstPage;
  Trail& open = TrailRecord(3);
  // The ring has 128 entries and runs from the tail up to, but not including, the head. Tail 126
  // and head 1 give entries 126, 127 and 0, so the walk has to cross the end of the ring.
  open.flags = 0, open.tail = 126, open.head = 1;
  open.ring[126].tick = 100, open.ring[127].tick = 200, open.ring[0].tick = 300, open.ring[1].tick = 400;
  Trail& frozen = TrailRecord(4);
  // A frozen trail keeps its ticks through the wrap, so its entry must still read 100 afterwards.
  frozen.flags = kTrailFrozen, frozen.tail = 0, frozen.head = 1;
  frozen.ring[0].tick = 100;
  Update();
  EXPECT_EQ(ParticleClock.Get(), 0);
  EXPECT_EQ(VertexAt(page, 0).birth, -16);
  EXPECT_EQ(open.ring[126].tick, 100 - 0x8000);
  EXPECT_EQ(open.ring[0].tick, 300 - 0x8000);
  EXPECT_EQ(open.ring[1].tick, 400);  // the head entry is not a point
  EXPECT_EQ(frozen.ring[0].tick, 100);
  // Born at 0x7FF0 with lifetime 32, it lives to clock 16 of the new turn.
  for (int i = 0; i < 16; ++i) Update();
  EXPECT_EQ(memory::Ref<DrawableDef>(def).liveCount, 1);
  Update();
  EXPECT_EQ(memory::Ref<DrawableDef>(def).liveCount, 0);
}

TEST_F(ParticleAgeingTest, StreakVerticesAreRetiredInPairs) {
  const uint32_t def = Template(2, 0, 3, kExpiryAt);
  ParticleClock = 10;
  // With lifetime 4, the first vertex expires at clock 15 because 10 + 4 is below 15. Its partner,
  // born at 13, would live to 17 but goes with it. The second pair is judged by its first vertex,
  // born at 12, and stays.
  Place(kGlobalParticleBins, def, {10, 13, 12, 15});
  const uint32_t page = BinAt(kGlobalParticleBins, memory::Ref<DrawableDef>(def).binIndex).firstPage;
  for (int i = 0; i < 5; ++i) Update();  // clock 15: the first pair's first vertex has expired
  ASSERT_EQ(expired.size(), 2u);
  EXPECT_EQ(expired[0], PageVertices(page));
  EXPECT_EQ(expired[1], PageVertices(page) + 16);
  EXPECT_EQ(BinAt(kGlobalParticleBins, memory::Ref<DrawableDef>(def).binIndex).readIndex, 2);
  EXPECT_EQ(memory::Ref<DrawableDef>(def).liveCount, 2);
}

TEST_F(ParticleAgeingTest, AVertexWhoseTemplateChangedKindIsRetired) {
  const uint32_t def = Template(1, 3, 4);
  ParticleClock = 0;
  Place(kGlobalParticleBins, def, {0, 0});
  // Both vertices are only one tick old at the update and could live to clock 32, so age cannot be
  // what retires them. The kind is changed after placing, which leaves them in the bin of the old
  // kind.
  memory::Ref<DrawableDef>(def).kind = 0;
  Update();
  EXPECT_EQ(memory::Ref<DrawableDef>(def).liveCount, 0);
  EXPECT_EQ(BinAt(kGlobalParticleBins, memory::Ref<DrawableDef>(def).binIndex).firstPage, 0u);
}

TEST_F(ParticleAgeingTest, EmptiedPagesOfAChainGoBackAsTheWalkPassesThem) {
  const uint32_t def = Template(1, 0, 5);
  const uint32_t table = Alloc(kBinTableBytes);
  testing_particles::ResetBins(table);
  const uint32_t first = TakePage(), second = TakePage();
  memory::Store32(first, second);
  ParticleBin& bin = BinAt(table, memory::Ref<DrawableDef>(def).binIndex);
  // The fields are first page, last page, read index and write count. The bin therefore holds
  // vertices 250 to 255 of the first page and 0 to 2 of the second, nine in all.
  bin = {first, second, 250, 3};
  for (uint32_t i = 250; i < 256; ++i) VertexAt(first, i) = {{0, 0, 0}, 0, {0, 0, 0}, 20};
  for (uint32_t i = 0; i < 3; ++i) VertexAt(second, i) = {{0, 0, 0}, int16_t(90 + i), {0, 0, 0}, 20};
  memory::Ref<DrawableDef>(def).liveCount = 9;
  // Ageing is called directly, so the clock stays at 93. Births of 0 are long past their 4 ticks,
  // while births of 90 to 92 last until 94 to 96.
  ParticleClock = 93;
  // The other bins' tables hold nothing; one bin still has a live vertex.
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(kAgeAt, table)), 1);
  EXPECT_EQ(bin.firstPage, second);
  EXPECT_EQ(bin.readIndex, 0);
  EXPECT_EQ(ParticlePageFreeList.Get(), first);
  EXPECT_EQ(memory::Ref<DrawableDef>(def).liveCount, 3);
}

TEST_F(ParticleAgeingTest, AWalkThatStopsOnAnEarlierPageKeepsTheBin) {
  // The live vertex stands at index 3 of the first page, and the last page's write count is 3:
  // only the last page at its write count is an empty bin.
  const uint32_t def = Template(1, 0, 5);
  const uint32_t table = Alloc(kBinTableBytes);
  testing_particles::ResetBins(table);
  const uint32_t first = TakePage(), second = TakePage();
  memory::Store32(first, second);
  ParticleBin& bin = BinAt(table, memory::Ref<DrawableDef>(def).binIndex);
  bin = {first, second, 0, 3};
  // Three vertices of the first page have expired and 253 are alive; with the three on the second
  // page, the live count goes from 259 to 256.
  for (uint32_t i = 0; i < 256; ++i) VertexAt(first, i) = {{0, 0, 0}, int16_t(i < 3 ? 0 : 90), {0, 0, 0}, 20};
  for (uint32_t i = 0; i < 3; ++i) VertexAt(second, i) = {{0, 0, 0}, 91, {0, 0, 0}, 20};
  memory::Ref<DrawableDef>(def).liveCount = 259;
  ParticleClock = 93;
  const uint32_t freeHead = ParticlePageFreeList.Get();
  EXPECT_EQ((Call<Cdecl, int32_t(uint32_t)>(kAgeAt, table)), 1);
  EXPECT_EQ(bin.firstPage, first);
  EXPECT_EQ(bin.lastPage, second);
  EXPECT_EQ(bin.readIndex, 3);
  EXPECT_EQ(bin.writeCount, 3);
  EXPECT_EQ(ParticlePageFreeList.Get(), freeHead);
  EXPECT_EQ(memory::Ref<DrawableDef>(def).liveCount, 256);
}

TEST_F(ParticleAgeingTest, RebasingMovesEveryLiveBirthWordBack) {
  const uint32_t table = Alloc(kBinTableBytes);
  testing_particles::ResetBins(table);
  const uint32_t first = TakePage(), second = TakePage();
  memory::Store32(first, second);
  // Read index 254 and write count 2 cover vertices 254 and 255 of the first page and 0 and 1 of
  // the second. The vertices set just outside that range must keep their values.
  BinAt(table, 33) = {first, second, 254, 2};
  VertexAt(first, 253).birth = 0x1234;  // already retired: untouched
  VertexAt(first, 254).birth = 0x7FF0;
  VertexAt(first, 255).birth = 5;
  VertexAt(second, 1).birth = 0x7000;
  VertexAt(second, 2).birth = 0x7000;  // beyond the write position
  c.ecx = table;
  Call<guest::Thiscall, void(uint32_t)>(kRebaseAt, table);
  EXPECT_EQ(VertexAt(first, 253).birth, 0x1234);
  EXPECT_EQ(VertexAt(first, 254).birth, -16);
  EXPECT_EQ(VertexAt(first, 255).birth, 5 - 0x8000);
  EXPECT_EQ(VertexAt(second, 1).birth, 0x7000 - 0x8000);
  EXPECT_EQ(VertexAt(second, 2).birth, 0x7000);
}

TEST_F(ParticleAgeingTest, TheResetEmptiesEverythingButSlotZero) {
  // Slot 0 must keep its template and live count through the reset. Slots 7 and 15 are used so
  // that one in the middle and the last one are both seen to be released.
  const uint32_t builtIn = Template(1, 3, 0);
  const uint32_t held = Template(1, 1, 7);
  const uint32_t last = Template(0, 2, 15);
  Place(kGlobalParticleBins, held, {1, 2});
  memory::Ref<DrawableDef>(builtIn).liveCount = 3;
  memory::Ref<DrawableDef>(last).liveCount = 4;
  const uint32_t group = Call<Cdecl, uint32_t()>(kCreateGroupAt);
  Place(GroupAt(0), last, {1});
  SpriteCount = 9;
  LineCount = 10;
  TrailSerial = 55;
  Call<Cdecl, void()>(kResetAt);
  EXPECT_EQ(SlotInUse(0), 1);
  EXPECT_EQ(memory::Ref<DrawableDef>(builtIn).liveCount, 3);
  EXPECT_EQ(memory::Ref<DrawableDef>(builtIn).slot, 0);
  for (uint32_t def : {held, last}) {
    EXPECT_EQ(memory::Ref<DrawableDef>(def).liveCount, 0);
    EXPECT_EQ(memory::Ref<DrawableDef>(def).slot, -1);
  }
  EXPECT_EQ(SlotInUse(7), -1);
  EXPECT_EQ(SlotInUse(15), -1);
  EXPECT_EQ(SpriteCount.Get(), 0);
  EXPECT_EQ(LineCount.Get(), 0);
  EXPECT_EQ(TrailSerial.Get(), 1u);
  EXPECT_EQ(Group(0).id, 0u);
  EXPECT_EQ(BinAt(GroupAt(0), memory::Ref<DrawableDef>(last).binIndex).firstPage, 0u);
  EXPECT_EQ(BinAt(kGlobalParticleBins, memory::Ref<DrawableDef>(held).binIndex).writeCount, 256);
  // All 144 pages free, in order.
  EXPECT_EQ(ParticlePageFreeList.Get(), PageLinkAt(0));
  EXPECT_EQ(NextPage(PageLinkAt(0)), PageLinkAt(1));
  EXPECT_EQ(NextPage(PageLinkAt(142)), PageLinkAt(143));
  EXPECT_EQ(NextPage(PageLinkAt(143)), 0u);
  EXPECT_EQ(FreeCount(), kParticlePageCount);
  // The id is the serial shifted up by eight bits with the group's slot below it. Serial 1 and
  // slot 0 give 0x100, so this shows that the serial restarted and that the first group is free
  // again.
  EXPECT_EQ((Call<Cdecl, uint32_t()>(kCreateGroupAt)), 0x100u);
  (void)group;
}

TEST_F(ParticleAgeingTest, ClearingGroupIdsRestartsTheSerial) {
  for (uint32_t g = 0; g < kParticleGroupCount; ++g) Group(g).id = 0x300 | g;
  ParticleGroupSerial = 9;
  Call<Cdecl, void()>(kClearIdsAt);
  for (uint32_t g = 0; g < kParticleGroupCount; ++g) EXPECT_EQ(Group(g).id, 0u);
  EXPECT_EQ(ParticleGroupSerial.Get(), 1u);
}

TEST_F(ParticleAgeingTest, TheWrapEntryRebasesGroupsThatExistOnly) {
  const uint32_t def = Template(1, 3, 1);
  // Writing the id by hand is enough to make a group count as existing. Groups 2 and 3 get the
  // same birth, so the id is the only difference between them.
  Group(2).id = 0x302;
  Place(GroupAt(2), def, {0x100});
  Place(GroupAt(3), def, {0x100});  // a group without an id is not rebased
  const uint32_t live = BinAt(GroupAt(2), memory::Ref<DrawableDef>(def).binIndex).firstPage;
  const uint32_t dead = BinAt(GroupAt(3), memory::Ref<DrawableDef>(def).binIndex).firstPage;
  Call<Cdecl, void()>(kWrapAt);
  EXPECT_EQ(VertexAt(live, 0).birth, 0x100 - 0x8000);
  EXPECT_EQ(VertexAt(dead, 0).birth, 0x100);
}

}  // namespace
}  // namespace effects::ageing_test
