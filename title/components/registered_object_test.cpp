/*
 * Checks component construction, destruction, handle copying and the attach helpers with fakes
 * planted at the guest addresses of the handle, allocator and list routines. The fakes build their
 * links with the core link-pair functions, so the tests can read list membership straight from
 * memory. Deletions pass through a fake slot 20 that fills `deleted` and `freed`, which tells
 * destruction apart from freeing. The attach tests reuse the same fixture and hand the helpers a
 * builder that constructs a component in the storage it is given.
 */
#include "title/components/registered_object.h"

#include <vector>

#include "host/testing/guest_test.h"
#include "title/components/attach.h"
#include "title/core/link_pairs.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kConstructAt = 0x2C0BC;
constexpr uint32_t kDestroyAt = 0x2C0F3;
constexpr uint32_t kCopyHandleAt = 0x2BDFB;
constexpr uint32_t kDeleteOrphanAt = 0x22F17;
constexpr uint32_t kInitPoolAt = 0x527FE;
constexpr uint32_t kOperatorNewAt = 0x558BA;
constexpr uint32_t kOperatorDeleteAt = 0x558D4;
constexpr uint32_t kInitFromAt = 0x13C94;
constexpr uint32_t kHandleGetAt = 0xCE880;
constexpr uint32_t kHandleSetAt = 0xD0246;
constexpr uint32_t kListAddAt = 0x1052A9;
constexpr uint32_t kListFindAt = 0x10538A;
constexpr uint32_t kNullGameObject = 0x44F340;

// A head holds the address of its first node and a node keeps its value at +12; an empty head
// gives 0.
uint32_t FirstValue(uint32_t head) {
  uint32_t node = memory::Load32(head);
  return node ? memory::Load32(node + 12) : 0;
}

// The first word of a node leads to the next one. The result runs from the head, so front() is the
// component attached last.
std::vector<uint32_t> Values(uint32_t head) {
  std::vector<uint32_t> out;
  for (uint32_t n = memory::Load32(head); n; n = memory::Load32(n)) out.push_back(memory::Load32(n + 12));
  return out;
}

class RegisteredObjectTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Call<Cdecl, void()>(kInitPoolAt);
    // Handles: a link pair with the target's referrer list (+36), the handle's node naming it.
    Fake<Cdecl, void(uint32_t, uint32_t)>(kHandleSetAt, [this](uint32_t h, uint32_t target) {
      // Releasing first keeps a handle that is set again from holding two targets. Both 0 and the
      // null object then leave it empty.
      core::ReleaseLinks(h);
      if (target && target != kNullGameObject) core::LinkPair(c, h, target + 36, target);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kInitFromAt, [this](uint32_t h, uint32_t target) {
      // The set releases whatever the handle holds, so uninitialised bytes would be followed as a
      // link without this zero.
      memory::Store32(h, 0);
      Call<Cdecl, void(uint32_t, uint32_t)>(kHandleSetAt, h, target);
      return h;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(kHandleGetAt, [](uint32_t h) {
      uint32_t t = FirstValue(h);
      // An empty handle reads as the null object, not as 0, so copying one passes kNullGameObject
      // to the set.
      return t ? t : kNullGameObject;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(kOperatorNewAt, [this](uint32_t size) {
      ++allocations;
      return Alloc(size);
    });
    // The address is only recorded, which lets a test tell a freed component from one that was
    // merely destroyed.
    Fake<Cdecl, void(uint32_t)>(kOperatorDeleteAt, [this](uint32_t at) { freed.push_back(at); });
    // The orphan sweep: the head of the registry list goes through its slot 20 with flags 1.
    Fake<Cdecl, void()>(kDeleteOrphanAt, [this]() {
      if (uint32_t orphan = FirstValue(RegistryList.kAddress)) DeleteComponent(c, orphan);
    });
    // The owner's component list, with the list class's contract: add asks the newcomer's
    // slot 5 about each attached component, then moves it to the head; find matches the class.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kListAddAt, [this](uint32_t list, uint32_t comp) {
      // A refusal returns before any link is touched, so the newcomer stays in the registry list.
      // The newcomer's first word is its table, and slot 5 lies 20 bytes into it.
      for (uint32_t other : Values(list)) {
        uint32_t accepts = guest::CallAt<Thiscall, uint32_t(uint32_t, uint32_t)>(
            c, memory::Load32(memory::Load32(comp) + 4 * kAcceptsSiblingSlot), comp, other);
        if (!accepts) return 0u;
      }
      // The same pair at +4 serves both lists, so it must leave the registry before it joins the
      // owner's list.
      core::ReleaseLinks(comp + 4);
      core::LinkPair(c, list, comp + 4, comp);
      return 1u;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kListFindAt, [](uint32_t list, uint32_t type) {
      // The table address stands for the class, and the walk starts at the head, so the newest
      // match wins.
      for (uint32_t v : Values(list))
        if (memory::Load32(v) == type) return v;
      return 0u;
    });
    // A component class: slot 5 answers `accepts`, slot 20 runs the base destructor.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kAcceptsAt, [this](uint32_t self, uint32_t sibling) {
      EXPECT_NE(self, sibling) << "the list's add asks the newcomer about the others";
      return accepts;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kDeletingAt, [this](uint32_t self, uint32_t flags) {
      deleted.push_back(self);
      // Destroy runs before the storage is given up because it still has to unlink both pairs.
      Call<Thiscall, void(uint32_t)>(kDestroyAt, self);
      if (flags & 1) Call<Cdecl, void(uint32_t)>(kOperatorDeleteAt, self);
      return self;
    });
    classA = MakeVtableOf(0);
    classB = MakeVtableOf(1);
    // An owner whose slot 41 returns its list.
    owner = Alloc(64);
    // Slot 41 is the highest one used here, so 42 words are enough.
    uint32_t ownerTable = Alloc(4 * 42);
    memory::Store32(owner, ownerTable);
    memory::Store32(ownerTable + 4 * kGetComponentListSlot, kListOfAt);
    // The component list head lies at +32, next to the referrer list at +36 that the handles link
    // into.
    Fake<Thiscall, uint32_t(uint32_t)>(kListOfAt, [](uint32_t o) { return o + 32; });
  }
  // Both classes get the same two entries; only the address of the table tells them apart. The 21
  // words cover slots 0 to 20.
  uint32_t MakeVtableOf(uint32_t) {
    uint32_t t = Alloc(4 * 21);
    memory::Store32(t + 4 * kAcceptsSiblingSlot, kAcceptsAt);
    memory::Store32(t + 4 * kDeletingDestructorSlot, kDeletingAt);
    return t;
  }
  // A component of a class: the base, then its own table.
  uint32_t Build(uint32_t at, uint32_t table) {
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kConstructAt, at, owner);
    // Construct writes the base table, so the class's own must be stored after it, or slot 5 would
    // trap.
    memory::Store32(at, table);
    return at;
  }
  uint32_t Component(uint32_t table) { return Build(Alloc(16), table); }
  uint32_t List() const { return owner + 32; }

  // Test-only entries outside the image's range.
  static constexpr uint32_t kAcceptsAt = dispatch::TitleEntry(14, 0x9F0);
  static constexpr uint32_t kDeletingAt = dispatch::TitleEntry(14, 0x9F1);
  static constexpr uint32_t kListOfAt = dispatch::TitleEntry(14, 0x9F2);
  uint32_t accepts = 1;
  uint32_t classA = 0, classB = 0, owner = 0;
  int allocations = 0;
  std::vector<uint32_t> deleted, freed;
};

TEST_F(RegisteredObjectTest, ConstructingBDeletesTheUnattachedA) {
  uint32_t a = Component(classA);
  EXPECT_EQ(Values(RegistryList.kAddress), std::vector<uint32_t>{a});
  EXPECT_EQ(FirstValue(a + 8), owner);
  uint32_t b = Component(classB);
  // Building b ran the sweep while a was still listed; both vectors show that a was destroyed and
  // freed once.
  EXPECT_EQ(deleted, std::vector<uint32_t>{a});
  EXPECT_EQ(freed, std::vector<uint32_t>{a});
  EXPECT_EQ(Values(RegistryList.kAddress), std::vector<uint32_t>{b});
}

TEST_F(RegisteredObjectTest, AnAttachedComponentSurvivesTheNextConstruction) {
  uint32_t a = Component(classA);
  // Attaching moves a out of the registry, so the sweep made while building b finds nothing to
  // delete.
  ASSERT_TRUE(AddOrDelete(c, owner, a));
  uint32_t b = Component(classB);
  EXPECT_TRUE(deleted.empty());
  EXPECT_EQ(Values(List()), std::vector<uint32_t>{a});
  EXPECT_EQ(Values(RegistryList.kAddress), std::vector<uint32_t>{b});
  // Destroying it takes it out of the owner's list; flags 0 keep the storage.
  DeleteComponent(c, a);
  // With flags 0, b is unlinked but not freed, which is why `freed` names only a below.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kDeletingAt, b, 0u);
  EXPECT_TRUE(Values(List()).empty());
  EXPECT_TRUE(Values(RegistryList.kAddress).empty());
  EXPECT_EQ(freed, std::vector<uint32_t>{a});
}

TEST_F(RegisteredObjectTest, NoOwnerGivesAnEmptyHandle) {
  for (uint32_t none : {0u, kNullGameObject}) {
    // Filled storage proves that the zero at +8 was written by the constructor and was not there
    // already.
    uint32_t at = AllocFilled(16);
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kConstructAt, at, none);
    EXPECT_EQ(memory::Load32(at + 8), 0u);  // empty
  }
}

TEST_F(RegisteredObjectTest, TheBaseDeletingDestructorFreesOnlyWithBitZero) {
  uint32_t at = AllocFilled(16);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kConstructAt, at, owner)), at);
  EXPECT_EQ(memory::Load32(at), RegisteredObjectVtable());
  // This slot is taken from the base's own table, so the call runs the DeletingDestructor under
  // test and not the fixture's fake.
  uint32_t slot20 = memory::Load32(RegisteredObjectVtable() + 4 * kDeletingDestructorSlot);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(slot20, at, 0u)), at);
  EXPECT_TRUE(freed.empty());
  EXPECT_TRUE(Values(RegistryList.kAddress).empty());
  // The first destruction kept the storage, so the same address can be constructed again before it
  // is freed with bit 0.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kConstructAt, at, owner);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(slot20, at, 1u);
  EXPECT_EQ(freed, std::vector<uint32_t>{at});
}

TEST_F(RegisteredObjectTest, CopiedHandlesReferToTheSameTarget) {
  uint32_t source = Alloc(4), copy = Alloc(4);
  for (uint32_t target : {0u, owner}) {
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kInitFromAt, source, target);
    // Junk in the destination checks that the copy does not depend on what was there before.
    memory::Store32(copy, 0xDDDDDDDD);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kCopyHandleAt, copy, source)), copy);
    EXPECT_EQ(FirstValue(copy), target);
    // Both are released because the next round overwrites the handles without unlinking them,
    // which would leave stale entries among the owner's referrers.
    core::ReleaseLinks(copy);
    core::ReleaseLinks(source);
  }
}

class AttachTest : public RegisteredObjectTest {
 protected:
  auto BuildAs(uint32_t table) {
    return [this, table](uint32_t at) { return Build(at, table); };
  }
};

TEST_F(AttachTest, GetOrAddTwiceLeavesOne) {
  EXPECT_TRUE(AttachGetOrAdd(c, owner, classA, 16, BuildAs(classA)));
  // The count of allocations stays at 1, so the existing component is found before any storage is
  // requested.
  EXPECT_FALSE(AttachGetOrAdd(c, owner, classA, 16, BuildAs(classA)));
  EXPECT_EQ(allocations, 1);
  EXPECT_EQ(Values(List()).size(), 1u);
  EXPECT_FALSE(AttachGetOrAddUnchecked(c, owner, classA, 16, BuildAs(classA)));
  EXPECT_EQ(allocations, 1);
}

TEST_F(AttachTest, AlwaysAddsThreeTimesLeavesThreeAndFindsTheNewest) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(AttachAlwaysAdds(c, owner, 16, BuildAs(classA)));
  std::vector<uint32_t> attached = Values(List());
  ASSERT_EQ(attached.size(), 3u);
  // Three components share the class, so the lookup has to return the one at the head.
  EXPECT_EQ(FindComponent(c, owner, classA), attached.front());
  EXPECT_EQ(FindComponent(c, owner, classB), 0u);
  EXPECT_TRUE(Values(RegistryList.kAddress).empty());
}

TEST_F(AttachTest, ARefusedComponentIsDeletedOrLeftAnOrphan) {
  ASSERT_TRUE(AttachAlwaysAdds(c, owner, 16, BuildAs(classA)));
  // The answer affects only later additions; the classA component is already attached and stays.
  accepts = 0;
  EXPECT_FALSE(AttachAlwaysAdds(c, owner, 16, BuildAs(classB)));
  EXPECT_EQ(deleted.size(), 1u);
  EXPECT_TRUE(Values(RegistryList.kAddress).empty());
  // Unchecked: reported as attached, left in the registry list.
  EXPECT_TRUE(AttachGetOrAddUnchecked(c, owner, classB, 16, BuildAs(classB)));
  // The list still holds one component, so the true result above does not mean that the newcomer
  // was attached.
  EXPECT_EQ(Values(RegistryList.kAddress).size(), 1u);
  EXPECT_EQ(Values(List()).size(), 1u);
}

TEST_F(AttachTest, ReplaceDeletesTheOldOne) {
  ASSERT_TRUE(AttachAlwaysAdds(c, owner, 16, BuildAs(classA)));
  // The address is saved before the replacement, since afterwards the list no longer leads to it.
  uint32_t old = Values(List()).front();
  ASSERT_TRUE(AttachReplace(c, owner, classA, 16, BuildAs(classA)));
  EXPECT_EQ(deleted, std::vector<uint32_t>{old});
  ASSERT_EQ(Values(List()).size(), 1u);
  EXPECT_NE(Values(List()).front(), old);
}

TEST_F(AttachTest, AOneShotLeavesNothingBehind) {
  EXPECT_TRUE(AttachOneShot(c, 16, [this](uint32_t at) {
    Build(at, classA);
    // The builder deletes its own component, yet returns the nonzero address, and the one-shot
    // still reports success.
    DeleteComponent(c, at);
    return at;
  }));
  EXPECT_TRUE(Values(RegistryList.kAddress).empty());
  EXPECT_TRUE(Values(List()).empty());
  std::vector<uint32_t> sizes;
  // From here allocation fails, so both helpers must report false and only the requested sizes are
  // left to compare.
  Fake<Cdecl, uint32_t(uint32_t)>(kOperatorNewAt, [&](uint32_t size) {
    sizes.push_back(size);
    return 0u;
  });
  EXPECT_FALSE(AttachOneShot(c, 16, BuildAs(classA)));
  EXPECT_FALSE(AttachAlwaysAdds(c, owner, 24, BuildAs(classA)));
  EXPECT_EQ(sizes, (std::vector<uint32_t>{16, 24}));  // each asked for the class's size
}

}  // namespace
}  // namespace components
