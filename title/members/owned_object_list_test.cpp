/*
 * Runs the list's guest entries on components made of a few words, with the type lookup, the
 * owner's state change and the component's virtual slots replaced by recording stubs. The
 * components are linked by the real Add, so the walks run over real nodes, and the expected order
 * is newest first. Tests that need other component slots swap the table pointer after adding,
 * because Add itself calls slot 5 of the newcomer. Several tests also check that the guest stack
 * pointer is back at its start.
 */
#include "title/members/owned_object_list.h"

#include "title/core/link_pairs.h"
#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::MembersTest;

class OwnedObjectListTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    FakeStateMask();
    // Records the owners that Add moves into the list state instead of changing them.
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { woken.push_back(o); });
    // A test component's type is simply the word at +16, and two types are equal when the words
    // are, so no real type records have to be laid out.
    Fake<Cdecl, uint32_t(uint32_t)>(0x16213E, [](uint32_t o) { return memory::Load32(o + 16); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x161C40, [](uint32_t a, uint32_t b) { return a == b ? 1u : 0u; });
    list = Filled(12);
    Call<Thiscall, uint32_t(uint32_t)>(0x108702, list);
    owner = MakeOwner({});
    // Bit 0x80 without 0x8000 or 0x200000: the state in which Add wakes the owner.
    Game(owner).stateMaskLow = 0x10080;
    // Only the slot asked by Add (5) and the deleting one at the end are filled; the other slots
    // are 0, so they must not be called with this table.
    table = MakeVtable({0, 0, 0, 0, 0, acceptsAt(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, deleteAt()});
  }
  // Notes who was asked about whom, then answers from the asked component's own word at +20, so a
  // refusal depends on the newcomer alone.
  uint32_t acceptsAt() {
    return Stub<Thiscall, uint8_t(uint32_t, uint32_t)>([this](uint32_t self, uint32_t other) {
      asked.push_back({self, other});
      return uint8_t(memory::Load32(self + 20) == 0 ? 1 : 0);
    });
  }
  uint32_t deleteAt() {
    return Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t self, uint32_t flags) {
      deleted.push_back({self, flags});
      // The node leaves the list in the middle of the walk, which is the case the cursor has to
      // survive. The block itself is not freed, so the test can go on using its address.
      Call<Cdecl, uint32_t(uint32_t)>(0x528A8, self + 4);  // its destructor releases its links
      return self;
    });
  }
  // A component of run-time type `type` owned by the owner; `refuses` makes it refuse others.
  uint32_t Component(uint32_t type, bool refuses = false) {
    // Laid out as the list expects it: table at +0, links at +4, the handle to the owner at +8.
    // The words at +16 and +20 belong to the stubs.
    const uint32_t k = Alloc(24);
    memory::Store32(k, table);
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13C94, k + 8, owner);
    memory::Store32(k + 16, type);
    memory::Store32(k + 20, refuses ? 1 : 0);
    return k;
  }
  uint8_t Add(uint32_t k) { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x1052A9, list, k); }

  uint32_t list = 0, owner = 0, table = 0;
  std::vector<uint32_t> woken;
  // Pairs of the newcomer and the listed component it was asked about, and pairs of the deleted
  // component and its flags.
  std::vector<std::pair<uint32_t, uint32_t>> asked, deleted;
};

TEST_F(OwnedObjectListTest, BuiltEmpty) {
  // The list that SetUp built read the constant before it was planted, so it is built again here.
  PlantF32(0x1B3D70, 1.0f);
  Call<Thiscall, uint32_t(uint32_t)>(0x108702, list);
  const OwnedObjectList& l = memory::Ref<OwnedObjectList>(list);
  EXPECT_EQ(l.vtable, kOwnedObjectListVtable);
  EXPECT_EQ(l.head, 0u);
  EXPECT_EQ(l.factor, 1.0f);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x105428, list)), 0u);
}

TEST_F(OwnedObjectListTest, AddAsksTheNewcomerAndWakesARestingOwner) {
  const uint32_t a = Component(0x1D0001), b = Component(0x1D0002), r = Component(0x1D0003, true);
  EXPECT_EQ(Add(a), 1);
  EXPECT_TRUE(asked.empty());  // an empty list asks nothing
  EXPECT_EQ(woken, std::vector<uint32_t>{owner});
  // Without bit 0x80 the owner is not resting, so the second Add succeeds and wakes nobody.
  Game(owner).stateMaskLow = 0x10010;
  EXPECT_EQ(Add(b), 1);
  ASSERT_EQ(asked.size(), 1u);
  // The newcomer b is the one asked, about a, and not the other way round.
  EXPECT_EQ(asked[0], std::make_pair(b, a));
  EXPECT_EQ(woken.size(), 1u);

  // A refusal changes nothing: list, the newcomer's links, the owner's state.
  Game(owner).stateMaskLow = 0x10080;
  // The owner is resting again at this point, so a wake that came before the refusal would show up
  // in the count below.
  const uint32_t rLinks = memory::Load32(r + 4);
  EXPECT_EQ(Add(r), 0);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x105428, list)), 2u);
  EXPECT_EQ(memory::Load32(r + 4), rLinks);
  EXPECT_EQ(woken.size(), 1u);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(OwnedObjectListTest, OwnerInAHeldStateKeepsItsListState) {
  // Either bit is enough on its own to hold the owner back; the component is added all the same.
  for (uint32_t held : {0x8000u, 0x200000u}) {
    Game(owner).stateMaskLow = 0x10080 | held;
    woken.clear();
    EXPECT_EQ(Add(Component(0x1D0010 + held)), 1);
    EXPECT_TRUE(woken.empty());
  }
}

TEST_F(OwnedObjectListTest, FindsTheNewestAndCountsFromTheHead) {
  const uint32_t a = Component(0x1D0001), b = Component(0x1D0002), a2 = Component(0x1D0001);
  // From the head the list now reads a2, b, a, with a and a2 sharing a type.
  Add(a), Add(b), Add(a2);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10538A, list, 0x1D0001u)), a2);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10538A, list, 0x1D0002u)), b);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10538A, list, 0x1D0009u)), 0u);
  // FindSameType calls through the list's table, so slot 2 has to hold the entry of the type
  // search.
  memory::Store32(list, MakeVtable({0, 0x1052A9, 0x10538A}));  // the image's table
  // Asked with a, it answers a2: the search is for the newest component of that type, not for the
  // object passed in.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10536F, list, a)), a2);
  const uint32_t n = Call<Thiscall, uint32_t(uint32_t)>(0x105428, list);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x1053E4, list, 0)), a2);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x1053E4, list, 2)), a);
  // The count is the first index past the end and answers 0.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(0x1053E4, list, int32_t(n))), 0u);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(OwnedObjectListTest, DestructionDeletesEveryComponentOnce) {
  const uint32_t a = Component(0x1D0001), b = Component(0x1D0002);
  Add(a), Add(b);
  // A wrong table pointer shows that the destructor writes its own before it goes on.
  memory::Store32(list, 0x12345678);
  Call<Thiscall, void(uint32_t)>(0x10871C, list);
  EXPECT_EQ(memory::Load32(list), kOwnedObjectListVtable);
  ASSERT_EQ(deleted.size(), 2u);
  // Deletion runs from the head, newest first, with the flag that frees the block; two records for
  // two components show that none was skipped or visited twice.
  EXPECT_EQ(deleted[0], std::make_pair(b, 1u));
  EXPECT_EQ(deleted[1], std::make_pair(a, 1u));
  // Once the components have released their links, the head is empty.
  EXPECT_EQ(memory::Load32(list + 4), 0u);
}

TEST_F(OwnedObjectListTest, BroadcastsReachEveryComponent) {
  std::vector<std::string> seen;
  // Makes a stub for slot n that logs its call and gives the chosen answer only for a component
  // whose word at +20 is 7.
  auto slot = [&](int n, uint8_t answer) {
    return Stub<Thiscall, uint8_t(uint32_t, uint32_t)>([&seen, n, answer](uint32_t self, uint32_t arg) {
      seen.push_back(std::to_string(n) + ":" + members_testing::Hex(self) + ":" + members_testing::Hex(arg));
      return uint8_t(memory::Load32(self + 20) == 7 ? answer : 0);
    });
  };
  const uint32_t t2 = MakeVtable({0, slot(1, 1), slot(2, 0), slot(3, 0), slot(4, 0)});
  const uint32_t a = Component(0x1D0001), b = Component(0x1D0002);
  Add(a), Add(b);
  // The tables are swapped only now: t2 ends at slot 4, and adding b needed slot 5.
  memory::Store32(a, t2), memory::Store32(b, t2);
  // Only a, the last one visited, answers, so the 0 given by b before it must not settle the
  // result.
  memory::Store32(a + 20, 7);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x105494, list, 0x51u)), 1);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x1054DE, list, 0x52u);
  Call<Thiscall, void(uint32_t, uint32_t)>(0x10555A, list, 0x53u);
  // Each entry has its own argument (51 to 54), so a walk that reached the wrong slot would show
  // in the log.
  Call<Thiscall, void(uint32_t, uint32_t)>(0x10551C, list, 0x54u);
  using members_testing::Hex;
  EXPECT_EQ(seen, (std::vector<std::string>{"1:" + Hex(b) + ":51", "1:" + Hex(a) + ":51", "2:" + Hex(b) + ":52",
                                            "2:" + Hex(a) + ":52", "3:" + Hex(b) + ":53", "3:" + Hex(a) + ":53",
                                            "4:" + Hex(b) + ":54", "4:" + Hex(a) + ":54"}));
  // With nobody answering, the result must be 0, which shows that the 1 above came from a.
  memory::Store32(a + 20, 0);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x105494, list, 0x51u)), 0);
}

TEST_F(OwnedObjectListTest, ResetRestoresTheFactorAndKeepsTheList) {
  PlantF32(0x1B3D70, 1.0f);
  const uint32_t a = Component(0x1D0001), b = Component(0x1D0002);
  Add(a), Add(b);
  const uint32_t head = memory::Load32(list + 4);
  // A value other than 1.0, so that the reset has something to restore.
  memory::StoreF32(list + 8, 0.25f);
  Call<Thiscall, void(uint32_t)>(0x10529B, list);
  EXPECT_EQ(memory::LoadF32(list + 8), 1.0f);
  // The same head and a count of 2 show that the reset neither dropped nor rebuilt the links.
  EXPECT_EQ(memory::Load32(list + 4), head);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x105428, list)), 2u);
}

TEST_F(OwnedObjectListTest, SlotZeroOfEveryComponent) {
  std::vector<uint32_t> ran;
  const uint32_t t0 = MakeVtable({Stub<Thiscall, void(uint32_t)>([&ran](uint32_t self) { ran.push_back(self); })});
  const uint32_t a = Component(0x1D0001), b = Component(0x1D0002), d = Component(0x1D0003);
  Add(a), Add(b), Add(d);
  // The table t0 holds nothing but slot 0, so it can replace the real one only after the three
  // have been added.
  for (uint32_t k : {a, b, d}) memory::Store32(k, t0);
  Call<Thiscall, void(uint32_t)>(0x10545C, list);
  EXPECT_EQ(ran, (std::vector<uint32_t>{d, b, a}));
  EXPECT_EQ(c.esp, kStackTop);
}

// Through the list's table as a disc lays it out: the draw walk (slot 6) runs slot 0 of every
// component and the step walk (slot 7) slot 1 with the step record, answering whether any did
// something.
TEST_F(OwnedObjectListTest, TheTablesDrawAndStepWalksAreTheListsOwn) {
  // Fills the table in guest memory with its declared entries, so the calls below go through the
  // slots as an owner's would.
  testing_guest::PlantDeclaredEntries(kOwnedObjectListVtable);
  std::vector<std::string> ran;
  using members_testing::Hex;
  // Slots 2 to 4 log their calls too; their absence from the expected list shows that neither walk
  // strays into them.
  const auto word = [this, &ran](const char* what) {
    return Stub<Thiscall, void(uint32_t, uint32_t)>([&ran, what](uint32_t self, uint32_t record) {
      ran.push_back(std::string(what) + " " + Hex(self) + " " + Hex(record));
    });
  };
  const uint32_t t = MakeVtable(
      {Stub<Thiscall, void(uint32_t)>([&ran](uint32_t self) { ran.push_back("draw " + Hex(self)); }),
       Stub<Thiscall, uint8_t(uint32_t, uint32_t)>([&ran](uint32_t self, uint32_t record) {
         ran.push_back("step " + Hex(self) + " " + Hex(record));
         return uint8_t(memory::Load32(self + 20) == 9 ? 1 : 0);
       }),
       word("slot 2"), word("slot 3"), word("slot 4")});
  const uint32_t a = Component(0x1D0001), b = Component(0x1D0002);
  Add(a), Add(b);
  memory::Store32(a, t), memory::Store32(b, t);
  // The newest component, visited first, is the one that answers, so the step logged for a proves
  // that the walk goes on after an answer.
  memory::Store32(b + 20, 9);
  const auto slot = [](uint32_t n) { return memory::Load32(kOwnedObjectListVtable + 4 * n); };
  Call<Thiscall, void(uint32_t)>(slot(6), list);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(slot(7), list, 0x5E0u)), 1);
  memory::Store32(b + 20, 0);
  // A second record, 0x5E4, tells this walk apart from the first in the log, and with b silent the
  // answer falls to 0.
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(slot(7), list, 0x5E4u)), 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"draw " + Hex(b), "draw " + Hex(a), "step " + Hex(b) + " 5E0",
                                           "step " + Hex(a) + " 5E0", "step " + Hex(b) + " 5E4",
                                           "step " + Hex(a) + " 5E4"}));
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace members
