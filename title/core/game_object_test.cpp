#include <string>
#include <tuple>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/game_object.h"
#include "title/core/link_pairs.h"
#include "title/core/object_system.h"
#include "title/math/constants.h"
#include "title/math/noise.h"
#include "title/state/frame.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kConstructAt = 0x5D65A, kConstructDefaultAt = 0x5D76B, kDestroyAt = 0x5D7EA, kResetAt = 0x5D85A;
constexpr uint32_t kSetPositionAt = 0x5D8CE, kSetShort68At = 0x5A217, kSetShort4At = 0x5A186, kSetWord8At = 0x5A1CB;
constexpr uint32_t kNextRandomAt = 0x5A06A, kNextRandomFloatAt = 0x5A07F, kOpposedAt = 0x5A2A7;
constexpr uint32_t kSetFlagsAt = 0x5A27A, kGetFlagsAt = 0x5A271, kGetShort68At = 0x5A212;
constexpr uint32_t kNodePointAt = 0x5A379, kWorldMatrixAt = 0x5A2E5;
constexpr uint32_t kSetMaskAt = 0x5D91F, kEnter10At = 0x5A845, kEnter20At = 0x5A88C, kEnter40At = 0x5A8F1;
constexpr uint32_t kRetireAt = 0x5AA98, kActivationAt = 0x5A9D8, kDeleteRetiredAt = 0x5AAEB;
constexpr uint32_t kStepAt = 0x5B72C, kResetCountersAt = 0x5DBD2, kInitSystemAt = 0x5DB38, kUnculledAt = 0x5DBEF;

// The object's virtual slots in the test's table (entries no title routine uses).
constexpr uint32_t FakeSlot(uint32_t n) { return dispatch::TitleEntry(8, 0x2E0 + n); }

class GameObjectTest : public testing_guest::GuestTest {
 protected:
  // The sources a node's transform gathers from object o, each logging its slot: the animation,
  // pose source and render members (one object sharing the table; its slot 7 the pose source,
  // slot 10 the pose 0x777, slot 1 the model 0x999), o's scale, heading and position.
  void FakeNodeSources(uint32_t o, double scale, uint16_t heading) {
    const uint32_t member = Object("member");
    // Each logs its slot, marked when it is asked of another object than the one it belongs to.
    auto slot = [this](const char* n, bool own) { events.push_back(own ? n : std::string(n) + " of another"); };
    Fake<Thiscall, uint32_t(uint32_t)>(FakeSlot(35), [=](uint32_t self) { slot("35", self == o); return member; });
    Fake<Thiscall, uint32_t(uint32_t)>(FakeSlot(38), [=](uint32_t self) { slot("38", self == o); return member; });
    Fake<Thiscall, double(uint32_t)>(FakeSlot(15), [=](uint32_t self) { slot("15", self == o); return scale; });
    Fake<Thiscall, uint16_t(uint32_t)>(FakeSlot(3), [=](uint32_t self) { slot("3", self == o); return heading; });
    memory::Store32(vtable + 4 * 7, FakeSlot(7));
    memory::Store32(vtable + 4 * 10, FakeSlot(10));
    Fake<Thiscall, uint32_t(uint32_t)>(FakeSlot(7), [=](uint32_t self) { slot("7", self == member); return member; });
    Fake<Thiscall, uint32_t(uint32_t)>(FakeSlot(10), [=](uint32_t self) { slot("10", self == member); return 0x777u; });
    Fake<Thiscall, uint32_t(uint32_t)>(FakeSlot(1), [this, o](uint32_t self) {
      events.push_back("1");
      return self == o ? o + 56 : 0x999u;
    });
  }
  void SetUp() override {
    GuestTest::SetUp();
    Call<Cdecl, void()>(0x527FE);  // the link-node pool
    PlantF32(kDefaultObjectRadius.kAddress, 12.0f);
    PlantF32(kDefaultObjectHeight.kAddress, 60.0f);
    PlantF32(math::kOne.kAddress, 1.0f);
    PlantF32(math::kTwo.kAddress, 2.0f);
    PlantF32(math::kMinusOne.kAddress, -1.0f);
    PlantF32(math::kNoiseRandomScale.kAddress, 1.0f / 65536);
    PlantString(kObjectNameKey, "name");
    PlantString(kObjectDisabledKey, "disabled");
    std::vector<uint32_t> slots(40, 0);
    for (uint32_t n : {1u, 3u, 15u, 20u, 22u, 23u, 35u, 38u}) slots[n] = FakeSlot(n);
    vtable = Alloc(4 * 40, 4);
    for (uint32_t i = 0; i < 40; ++i) memory::Store32(vtable + 4 * i, slots[i]);
    Fake<Thiscall, uint32_t(uint32_t)>(FakeSlot(1), [](uint32_t self) { return self + 56; });
    Fake<Thiscall, void(uint32_t, uint32_t)>(FakeSlot(20), [this](uint32_t self, uint32_t flags) {
      EXPECT_EQ(flags, 1u);
      events.push_back("delete " + Name(self));
      Call<Thiscall, void(uint32_t)>(kDestroyAt, self);
    });
    Fake<Thiscall, void(uint32_t)>(FakeSlot(22), [this](uint32_t self) { events.push_back("update " + Name(self)); });
    auto record = [this](const char* what) {
      return [this, what](uint32_t o) { events.push_back(std::string(what) + " " + Name(o)); };
    };
    Fake<Cdecl, void(uint32_t)>(0x637E3, record("insert"));
    Fake<Cdecl, void(uint32_t)>(0x637F1, record("remove"));
    Fake<Cdecl, void(uint32_t)>(0x5AB33, record("grid"));
    Fake<Cdecl, void(uint32_t)>(0x5ABC8, record("regrid"));
    Fake<Cdecl, void(uint32_t)>(0xCE528, record("disable"));
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x5B990, [this](uint32_t o, uint32_t name) {
      events.push_back("name " + Name(o) + " " + memory::ReadGuestCString(name, 64));
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x593C4, [this](uint32_t o, uint32_t name) {
      events.push_back("unname " + Name(o) + " " + memory::ReadGuestCString(name, 64));
    });
  }

  // A bare object in the test's table, as a derived constructor leaves it.
  uint32_t Object(const std::string& name, uint32_t low = 0x10000, uint32_t high = 2) {
    const uint32_t o = Alloc(88);
    GameObject& g = memory::Ref<GameObject>(o);
    g.vtable = vtable;
    g.name = AllocString(name);
    g.stateMaskLow = low;
    g.stateMaskHigh = high;
    return o;
  }
  uint32_t Properties(std::initializer_list<const char*> texts) {
    const uint32_t list = Alloc(4 * uint32_t(texts.size() + 1), 4);
    uint32_t at = list;
    for (const char* t : texts) memory::Store32((at += 4) - 4, AllocString(t));
    return list;
  }
  static std::string Name(uint32_t o) { return memory::ReadGuestCString(memory::Ref<GameObject>(o).name, 64); }
  static uint32_t ListOf(uint32_t o) {
    const uint32_t own = memory::Ref<GameObject>(o).listMembership;
    if (own == 0) return 0;
    // The node in the object's own list is the partner of the one filed in the state list.
    uint32_t filed = memory::Ref<LinkNode>(own).partner;
    while (memory::Ref<LinkNode>(filed).prev >= kLinkNodePool && memory::Ref<LinkNode>(filed).prev < kLinkNodePoolEnd)
      filed = memory::Ref<LinkNode>(filed).prev;
    return memory::Ref<LinkNode>(filed).prev;
  }
  void SetMask(uint32_t o, uint32_t low, uint32_t high) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSetMaskAt, o, low, high);
  }

  bool Activate(uint32_t o, int32_t radius) { return Call<Cdecl, bool(uint32_t, int32_t)>(kActivationAt, o, radius); }

  uint32_t vtable = 0;
  std::vector<std::string> events;
};

TEST_F(GameObjectTest, ConstructorFillsDefaultsIndexesGridsSeedsAndNamesEveryOccurrence) {
  ObjectSeedState = 0;
  const uint32_t o = AllocFilled(88);
  const uint32_t props = Properties({"name=a", "disabled=1", "name=b", "name=c"});
  const uint32_t constructed =
      Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(kConstructAt, o, 0u, 1.0f, 2.0f, 3.0f, props);
  EXPECT_EQ(constructed, o);
  const GameObject& g = memory::Ref<GameObject>(o);
  EXPECT_EQ(g.vtable, 0x1B9F3Cu);
  EXPECT_EQ(g.name, kEmptyObjectName);
  EXPECT_EQ(g.word8, 12.0f);
  EXPECT_EQ(g.objectHeight, 60.0f);
  EXPECT_EQ(g.scaleDefault, 1.0f);
  EXPECT_EQ(g.drawRadius, 25);
  EXPECT_EQ(g.drawHeight, 73);
  EXPECT_EQ(g.short68, 1);
  EXPECT_EQ(g.flags70, 0xFC);
  EXPECT_EQ(g.StateMask(), 0x200010000ull);
  EXPECT_EQ(g.position.y, 2.0f);
  EXPECT_EQ(g.randomState, 1013904223u >> 16);
  memory::Store32(o, vtable);  // the names are read through the record, not the table
  EXPECT_EQ(events, (std::vector<std::string>{"insert ", "grid ", "disable ", "name  a", "name  b", "name  c"}));
  events.clear();
  Call<Thiscall, void(uint32_t)>(kDestroyAt, o);
  EXPECT_EQ(events, (std::vector<std::string>{"unname  a", "unname  b", "unname  c"}));
}

TEST_F(GameObjectTest, DefaultConstructorLinksNothing) {
  const uint32_t o = AllocFilled(88);
  memory::StoreF32(o + 20, 7.0f);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kConstructDefaultAt, o, 0u);
  const GameObject& g = memory::Ref<GameObject>(o);
  EXPECT_EQ(g.name, kDefaultObjectName);
  EXPECT_EQ(g.StateMask(), 0x200000000ull);
  EXPECT_EQ(g.scaleDefault, 7.0f);
  EXPECT_TRUE(events.empty());
}

TEST_F(GameObjectTest, IndexedSettersReinsertOnlyWhenTheMaskAllows) {
  struct Case {
    uint32_t setter, low;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {kSetPositionAt, 0x10000, {"remove o", "insert o", "regrid o"}},
      {kSetPositionAt, 0x18000, {"remove o", "regrid o"}},
      {kSetPositionAt, 0x10200, {"remove o", "regrid o"}},
      {kSetPositionAt, 0, {"remove o", "regrid o"}},
      {kSetShort68At, 0x10000, {"remove o", "insert o"}},
      {kSetShort68At, 0x10200, {}},
      {kSetShort4At, 0x10200, {"remove o"}},
      {kSetWord8At, 0x10000, {"remove o", "insert o"}},
      {kSetWord8At, 0x18000, {"remove o"}},
      {kSetWord8At, 0x10200, {"remove o"}},
      {kSetWord8At, 0, {"remove o"}},
  };
  const uint32_t p = Alloc(12);
  memory::Ref<Vec3f>(p) = {5, 6, 7};
  for (const Case& k : cases) {
    events.clear();
    const uint32_t o = Object("o", k.low);
    Call<Thiscall, void(uint32_t, uint32_t)>(k.setter, o, k.setter == kSetPositionAt ? p : 0x12345u);
    EXPECT_EQ(events, k.expected) << std::hex << k.setter << " " << k.low;
    if (k.setter == kSetPositionAt) {
      EXPECT_EQ(memory::Ref<GameObject>(o).position.z, 7.0f);
    }
    if (k.setter == kSetShort68At) {
      EXPECT_EQ(memory::Ref<GameObject>(o).short68, 0x2345);
    }
    if (k.setter == kSetWord8At) {
      EXPECT_EQ(memory::Load32(o + 8), 0x12345u);
      EXPECT_EQ(memory::Load32(o + 4), 0u);
      EXPECT_EQ(memory::Load32(o + 12), 0u);
    }
  }
}

TEST_F(GameObjectTest, ResetRestoresDefaultsAndGridsOnlyAnUngriddedObject) {
  const uint32_t o = Object("o", 0x10111, 8);
  GameObject& g = memory::Ref<GameObject>(o);
  g.flags70 = 0xFF;
  g.short68 = 9;
  Call<Thiscall, void(uint32_t)>(kResetAt, o);
  EXPECT_EQ(g.flags70, 0xFC);
  EXPECT_EQ(g.short68, 1);
  EXPECT_EQ(g.StateMask(), 0x200010000ull);
  EXPECT_EQ(events, (std::vector<std::string>{"remove o", "insert o", "grid o"}));
}

TEST_F(GameObjectTest, GeneratorAndSmallAccessors) {
  const uint32_t o = Object("o");
  memory::Ref<GameObject>(o).randomState = 0x80000000u;
  // 0x80000000 x 1664525 + 1013904223 = 0xBC6EF35F
  const int32_t next = Call<Thiscall, int32_t(uint32_t)>(kNextRandomAt, o);
  EXPECT_EQ(next, int32_t(0xFFFFBC6E));
  memory::Ref<GameObject>(o).randomState = 0x80000000u;
  const double nextFloat = Call<Thiscall, double(uint32_t)>(kNextRandomFloatAt, o);
  EXPECT_EQ(nextFloat, 0xBC6E / 65536.0);

  memory::Ref<GameObject>(o).flags70 = 0xFC;
  Call<Thiscall, void(uint32_t, uint32_t)>(kSetFlagsAt, o, 7u);
  EXPECT_EQ(memory::Ref<GameObject>(o).flags70, 0xFF);
  const uint32_t low = Call<Thiscall, uint32_t(uint32_t)>(kGetFlagsAt, o);
  EXPECT_EQ(low, 3u);

  memory::Ref<GameObject>(o).short68 = 0x1234;
  c.eax = 0xABCD0000;
  Call<Thiscall, uint16_t(uint32_t)>(kGetShort68At, o);
  EXPECT_EQ(c.eax, 0xABCD1234u);

  struct Sides { uint32_t a, b, opposed; };
  for (const Sides& s : {Sides{8, 0x10, 1}, Sides{8, 8, 0}, Sides{2, 0x10, 0}, Sides{0x11, 9, 1}}) {
    const uint32_t a = Object("a", 0, s.a), b = Object("b", 0, s.b);
    const uint32_t opposed = Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kOpposedAt, a, b);
    EXPECT_EQ(opposed, s.opposed) << s.a << " " << s.b;
  }
  const uint32_t none = Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kOpposedAt, o, 0u);
  EXPECT_EQ(none, 0u);
}

TEST_F(GameObjectTest, NodeTransformsGatherTheObjectsSourcesInOrder) {
  const uint32_t o = Object("o");
  memory::Ref<GameObject>(o).position = {1, 2, 3};
  FakeNodeSources(o, 2.0, 0x4000);
  Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
      0x56A71, [&](uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node,
                   uint32_t out, uint32_t dir, float scale) {
        EXPECT_EQ(model, 0x999u);
        EXPECT_EQ(x + y + z, 6.0f);
        EXPECT_EQ(heading, 0x4000);
        EXPECT_EQ(pose, 0x777u);
        EXPECT_EQ(node, 4);
        EXPECT_EQ(dir, 0u);
        EXPECT_EQ(scale, 2.0f);
        memory::Ref<Vec3f>(out) = {9, 8, 7};
      });
  const uint32_t result = Alloc(12);
  const uint32_t returned = Call<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(kNodePointAt, result, o, 4);
  EXPECT_EQ(returned, result);
  EXPECT_EQ(memory::Ref<Vec3f>(result).y, 8.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"35", "7", "38", "1", "15", "10", "3", "1"}));
}

// The node's world matrix: the same sources as the node point, handed to the scaled matrix
// routine into a cleared local that is then copied out whole.
TEST_F(GameObjectTest, WorldMatrixOfANodeIsBuiltInAClearedLocal) {
  const uint32_t o = Object("o");
  memory::Ref<GameObject>(o).position = {1.5f, -2.5f, 4.0f};
  FakeNodeSources(o, 0.75, 0x2A00);
  uint32_t local = 0;
  Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, float)>(
      0x568E9, [&](uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node, uint32_t out,
                   float scale) {
        EXPECT_EQ(model, 0x999u);
        EXPECT_EQ(std::make_tuple(x, y, z), std::make_tuple(1.5f, -2.5f, 4.0f));
        EXPECT_EQ(heading, 0x2A00);
        EXPECT_EQ(pose, 0x777u);
        EXPECT_EQ(node, 6);
        EXPECT_EQ(scale, 0.75f);
        local = out;
        for (uint32_t i = 0; i < 48; i += 4)
          if (memory::Load32(out + i) != 0) events.push_back("not cleared +" + std::to_string(i));
        memory::StoreF32(out + 36, 11.0f);  // the translation row only
        memory::StoreF32(out + 40, 12.0f);
        memory::StoreF32(out + 44, 13.0f);
      });
  // Leave a pattern where the local will sit.
  for (uint32_t a = kStackTop - 512; a < kStackTop; a += 4) memory::Store32(a, 0x5A5A5A5A);
  const uint32_t result = AllocFilled(52, 0x3C);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(kWorldMatrixAt, result, o, 6)), result);
  EXPECT_EQ(events, (std::vector<std::string>{"35", "7", "38", "1", "15", "10", "3", "1"}));
  EXPECT_NE(local, result);
  for (uint32_t i = 0; i < 36; i += 4) EXPECT_EQ(memory::Load32(result + i), 0u) << i;
  EXPECT_EQ(memory::LoadF32(result + 36), 11.0f);
  EXPECT_EQ(memory::LoadF32(result + 44), 13.0f);
  EXPECT_EQ(memory::Load32(result + 48), 0x3C3C3C3Cu);
  EXPECT_EQ(c.esp, kStackTop);
}

// State mask and lists.

TEST_F(GameObjectTest, SetStateMaskEntersTheFirstNewListOnly) {
  const uint32_t o = Object("o");
  SetMask(o, 0x10030, 2);
  EXPECT_EQ(memory::Ref<GameObject>(o).stateMaskLow, 0x10010u);
  EXPECT_EQ(ListOf(o), kListState10);
  // Bits already set enter nothing and stay as they are.
  SetMask(o, 0x10090, 2);
  EXPECT_EQ(memory::Ref<GameObject>(o).stateMaskLow, 0x10080u);
  EXPECT_EQ(ListOf(o), kListState80);
}

TEST_F(GameObjectTest, LockedObjectStoresTheNewListBitWithoutEnteringAndKeepsTheLock) {
  const uint32_t o = Object("o", 0x10110);
  Call<Cdecl, void(uint32_t)>(kEnter10At, o);  // locked: nothing
  EXPECT_EQ(ListOf(o), 0u);
  SetMask(o, 0x10020, 2);
  EXPECT_EQ(memory::Ref<GameObject>(o).stateMaskLow, 0x10120u);
  EXPECT_EQ(ListOf(o), 0u);
}

TEST_F(GameObjectTest, LeavingTheListsDropsTheLinkAndTheListBitsUnlessLocked) {
  const uint32_t o = Object("o");
  SetMask(o, 0x10010, 0x77);
  ASSERT_EQ(ListOf(o), kListState10);
  memory::Ref<GameObject>(o).stateMaskLow |= 0x0E0000;
  const uint32_t high = memory::Ref<GameObject>(o).stateMaskHigh;
  Call<Cdecl, void(uint32_t)>(0x5A9AB, o);
  EXPECT_EQ(ListOf(o), 0u);
  EXPECT_EQ(memory::Ref<GameObject>(o).listMembership, 0u);
  EXPECT_EQ(memory::Ref<GameObject>(o).stateMaskLow, 0x0F0000u);
  EXPECT_EQ(memory::Ref<GameObject>(o).stateMaskHigh, high);
  // In no list: only the bits go.
  memory::Ref<GameObject>(o).stateMaskLow = 0x100A0;
  Call<Cdecl, void(uint32_t)>(0x5A9AB, o);
  EXPECT_EQ(memory::Ref<GameObject>(o).stateMaskLow, 0x10000u);
  // Locked: nothing changes.
  const uint32_t locked = Object("locked");
  SetMask(locked, 0x10020, 2);
  ASSERT_NE(ListOf(locked), 0u);
  const uint32_t list = ListOf(locked);
  memory::Ref<GameObject>(locked).stateMaskLow |= 0x100;
  Call<Cdecl, void(uint32_t)>(0x5A9AB, locked);
  EXPECT_EQ(ListOf(locked), list);
  EXPECT_EQ(memory::Ref<GameObject>(locked).stateMaskLow, 0x10120u);
}

TEST_F(GameObjectTest, DestroyingAllObjectsResetsTheCountersThenDeletesAndForgets) {
  Fake<Cdecl, void()>(0x59238, [this] { events.push_back("delete gridded"); });
  Fake<Cdecl, void()>(0x5935E, [this] { events.push_back("clear names"); });
  // A retired object waits for the deletion that the counters' reset runs first.
  const uint32_t retired = Object("retired");
  Call<Cdecl, void(uint32_t)>(kRetireAt, retired);
  events.clear();
  ListState20Counter = 5;
  ListState40Counter = 7;
  FreeAllocationCount = 3;
  Call<Cdecl, void()>(0x5DDFC);
  EXPECT_EQ(events, (std::vector<std::string>{"delete retired", "delete gridded", "clear names"}));
  EXPECT_EQ(int32_t(ListState20Counter), 0);
  EXPECT_EQ(int32_t(ListState40Counter), 0);
  EXPECT_EQ(int32_t(FreeAllocationCount), 100000);
}

TEST_F(GameObjectTest, SideStatesAreExclusiveAndNoneMeansTwo) {
  struct Case { uint32_t oldHigh, newHigh, stored; };
  for (const Case& k : {Case{2, 0x18, 8}, Case{2, 0, 2}, Case{8, 0x18, 0x10}, Case{8, 0x109, 0x109}, Case{2, 0x100, 0x102}}) {
    const uint32_t o = Object("o", 0x10000, k.oldHigh);
    SetMask(o, 0x10000, k.newHigh);
    EXPECT_EQ(memory::Ref<GameObject>(o).stateMaskHigh, k.stored) << k.oldHigh << " " << k.newHigh;
  }
}

TEST_F(GameObjectTest, SetStateMaskIndexAndGridSteps) {
  struct Case {
    uint32_t oldLow, newLow;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {0x10000, 0x10200, {"remove o"}},
      {0x12000, 0x10000, {"remove o"}},
      {0x12000, 0x02000, {"remove o", "remove o"}},
      {0x12000, 0x00200, {"remove o", "remove o", "remove o"}},
      {0x10000, 0x18000, {"regrid o", "remove o"}},
      {0x18000, 0x10000, {"regrid o"}},
      {0x10000, 0x10000, {}},
  };
  for (const Case& k : cases) {
    const uint32_t o = Object("o", k.oldLow);
    events.clear();
    SetMask(o, k.newLow, 2);
    EXPECT_EQ(events, k.expected) << std::hex << k.oldLow << " " << k.newLow;
  }
}

TEST_F(GameObjectTest, RotatingListsCycleFromOneAfterAReset) {
  Call<Cdecl, void()>(kResetCountersAt);
  EXPECT_EQ(FreeAllocationCount, 100000);
  std::vector<uint32_t> lists20, lists40;
  for (int i = 0; i < 16; ++i) {
    const uint32_t o = Object("o");
    Call<Cdecl, void(uint32_t)>(kEnter20At, o);
    lists20.push_back((ListOf(o) - kListState20) / 4);
  }
  EXPECT_EQ(lists20, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 1}));
  for (int i = 0; i < 61; ++i) {
    const uint32_t o = Object("o");
    Call<Cdecl, void(uint32_t)>(kEnter40At, o);
    lists40.push_back((ListOf(o) - kListState40) / 4);
  }
  EXPECT_EQ(lists40.front(), 1u);
  EXPECT_EQ(lists40[58], 59u);
  EXPECT_EQ(lists40[59], 0u);
  EXPECT_EQ(lists40[60], 1u);
}

TEST_F(GameObjectTest, RetiredObjectsAreLockedQueuedAndDeletedByTheNextStep) {
  Call<Cdecl, void(uint32_t)>(kRetireAt, kNullGameObject);
  EXPECT_EQ(memory::Load32(kRetireList), 0u);

  const uint32_t o = Object("o", 0x10000);
  Call<Cdecl, void(uint32_t)>(kEnter10At, o);
  Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, kPositionGridCells + 4 * 7, o + 40, o);
  Call<Cdecl, void(uint32_t)>(kRetireAt, o);
  EXPECT_EQ(memory::Ref<GameObject>(o).stateMaskLow, 0x10100u);
  EXPECT_EQ(memory::Ref<GameObject>(o).listMembership, 0u);
  EXPECT_EQ(memory::Load32(kPositionGridCells + 4 * 7), 0u);
  EXPECT_NE(memory::Load32(kPositionGridOverflow), 0u);
  Call<Cdecl, void(uint32_t)>(kEnter10At, o);  // locked now
  EXPECT_EQ(memory::Ref<GameObject>(o).listMembership, 0u);
  Call<Cdecl, void()>(kDeleteRetiredAt);
  EXPECT_EQ(events, (std::vector<std::string>{"delete o"}));
  EXPECT_EQ(memory::Load32(kRetireList), 0u);
}

TEST_F(GameObjectTest, ActivationByDistanceMovesBetweenTheEveryStepAndSixtiethLists) {
  Fake<Cdecl, double(uint32_t, uint32_t)>(0x1139B, [](uint32_t a, uint32_t b) {
    const Vec3f p = memory::Ref<Vec3f>(a), q = memory::Ref<Vec3f>(b);
    return double((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
  });
  const uint32_t o = Object("o");
  memory::Ref<GameObject>(o).position = {10, 0, 0};
  Call<Cdecl, void(uint32_t)>(kEnter10At, o);
  ActivateByViewPoint = 0;
  ActivationPointCount = 0;
  EXPECT_FALSE(Activate(o, 1000));
  EXPECT_EQ(memory::Ref<GameObject>(o).stateMaskLow & 0xF0, 0x40u);

  ActivationPointCount = 2;
  memory::Ref<Vec3f>(kActivationPoints) = {500, 0, 0};
  memory::Ref<Vec3f>(kActivationPoints + 12) = {0, 0, 0};
  EXPECT_TRUE(Activate(o, 11));
  EXPECT_EQ(memory::Ref<GameObject>(o).stateMaskLow & 0xF0, 0x10u);

  ActivateByViewPoint = 1;
  memory::Ref<Vec3f>(kViewPoint) = {0, 0, 0};
  EXPECT_FALSE(Activate(o, 10));  // r x r equal to the distance is outside
  EXPECT_EQ(memory::Ref<GameObject>(o).stateMaskLow & 0xF0, 0x40u);
}

TEST_F(GameObjectTest, StepSweepsOneFarDisposableObjectPerCellThenUpdatesTheLists) {
  Fake<Cdecl, int32_t()>(0x55075, [] { return 299; });
  Fake<Cdecl, int32_t()>(0x4617F, [] { return 0; });
  Fake<Cdecl, void()>(0x64896, [this] { events.push_back("fade"); });
  std::vector<std::pair<uint32_t, uint32_t>> measured;
  Fake<Cdecl, double(uint32_t, uint32_t)>(0x1139B, [&](uint32_t a, uint32_t b) {
    measured.push_back({a, b});
    return 1e6;
  });
  PlantF32(kFarObjectDistanceSquared.kAddress, 1000.0f);
  state::GameTick = 64;  // s = 1024: column 64, row 8; the first cell visited is column 65
  const uint32_t cell = kSecondPositionGrid + 4 * (8 * 120 + 65);
  const uint32_t near = Object("near", 0x1010000), far1 = Object("far1", 0x1010000), far2 = Object("far2", 0x1010000);
  for (uint32_t o : {far2, far1}) Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, cell, o + 40, o);
  Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, kSecondPositionGrid + 4 * (8 * 120 + 81), near + 40,
                                                      near);  // the 17th cell: not visited
  const uint32_t every = Object("every"), fifteenth = Object("fifteenth"), sixtieth = Object("sixtieth"),
                 other = Object("other");
  for (auto [o, head] : {std::pair{every, kListState10}, std::pair{fifteenth, kListState20 + 4 * (64 % 15)},
                         std::pair{sixtieth, kListState40 + 4 * 4}, std::pair{other, kListState40}})
    Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, head, o + 36, o);
  Call<Cdecl, void()>(kStepAt);
  EXPECT_EQ(FreeAllocationCount, 299);
  EXPECT_EQ(events, (std::vector<std::string>{"delete far1", "update every", "update fifteenth", "update sixtieth",
                                              "fade"}));
  // Only the first far object of the cell was measured, from its position to the view point.
  EXPECT_EQ(measured, (std::vector<std::pair<uint32_t, uint32_t>>{{far1 + 56, kViewPoint}}));
  // A sweep that passes column 119 goes on at column 0 of the next row: step 7 starts at column
  // 112 of row 0 and visits columns 113 to 119 of row 0, then 0 to 8 of row 1.
  const uint32_t wrapped = Object("wrapped", 0x1010000), unvisited = Object("unvisited", 0x1010000);
  Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, kSecondPositionGrid + 4 * (1 * 120 + 3), wrapped + 40,
                                                      wrapped);
  Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, kSecondPositionGrid + 4 * (0 * 120 + 3),
                                                      unvisited + 40, unvisited);
  events.clear();
  state::GameTick = 7;
  Call<Cdecl, void()>(kStepAt);
  EXPECT_EQ(events, (std::vector<std::string>{"delete wrapped", "update every", "fade"}));
}

TEST_F(GameObjectTest, SetUpRegistersTheStepAndTheDrawing) {
  std::vector<std::pair<uint32_t, int32_t>> registered;
  std::vector<uint32_t> names;
  Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(
      0x3A8CE, [&](uint32_t handler, int32_t order, uint32_t name, uint32_t mask) {
        registered.push_back({handler, order * 10 + int32_t(mask)});
        names.push_back(name);
      });
  Fake<Cdecl, void()>(0x5913D, [this] { events.push_back("grids"); });
  Fake<Cdecl, void()>(0x5935E, [this] { events.push_back("names"); });
  memory::Store32(kLevelParameters, 5);
  Call<Cdecl, void()>(kInitSystemAt);
  EXPECT_EQ(memory::Load32(kLevelParameters), 0u);
  EXPECT_EQ(memory::LoadF32(kLevelParameters + 28), -1.0f);
  EXPECT_EQ(memory::LoadF32(kLevelParameters + 32), 1.0f);
  EXPECT_EQ(registered, (std::vector<std::pair<uint32_t, int32_t>>{{0x5B72C, 100}, {0x5B1BD, 211}}));
  EXPECT_EQ(names, (std::vector<uint32_t>{0x1BA3EC, 0x1BA3E0}));
  EXPECT_EQ(events, (std::vector<std::string>{"grids", "names"}));
}

TEST_F(GameObjectTest, MarkUnculledQueuesAndSetsTheBit) {
  const uint32_t o = Object("o");
  Call<Cdecl, void(uint32_t)>(kUnculledAt, o);
  EXPECT_NE(memory::Load32(kUnculledList), 0u);
  EXPECT_EQ(memory::Ref<GameObject>(o).stateMaskLow, 0x210000u);
}

}  // namespace
}  // namespace core
