/*
 * Checks handle reads, sets and clearing by comparing the link nodes in guest memory before and
 * after each call. Two objects serve as targets and two handle words refer to them. Counting free
 * nodes and walking an object's referrer list shows whether pairs are taken and given back in
 * balance.
 */
#include "title/world/object_handles.h"

#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::WorldTest;

class ObjectHandleTest : public WorldTest {
 protected:
  uint32_t Get(uint32_t h) { return Call<Cdecl, uint32_t(uint32_t)>(0xCE880, h); }
  void Set(uint32_t h, uint32_t t) { Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, h, t); }
  // Walks the free list through the word at the start of each node; 0 ends it.
  uint32_t FreeCount() {
    uint32_t n = 0;
    for (uint32_t p = core::FreeLinkNodes; p; p = memory::Load32(p)) ++n;
    return n;
  }
  // The values of the referrer list of an object: one partner node per referring handle.
  uint32_t Referrers(uint32_t object) {
    uint32_t n = 0;
    for (uint32_t p = memory::Load32(object + 32); p; p = memory::Load32(p)) ++n;
    return n;
  }
  void SetUp() override {
    WorldTest::SetUp();
    target = MakeObject().address;
    other = MakeObject().address;
    handle = Alloc(4);
    second = Alloc(4);
  }
  uint32_t target = 0, other = 0, handle = 0, second = 0;
};

TEST_F(ObjectHandleTest, EmptyHandleReadsAsTheNullGameObject) {
  EXPECT_EQ(Get(handle), 0x44F340u);
  // The guest stack pointer must be back at the top after the call.
  EXPECT_EQ(c.esp, kStackTop);
  Set(handle, target);
  EXPECT_EQ(Get(handle), target);
  const core::LinkNode& node = memory::Ref<core::LinkNode>(memory::Load32(handle));
  EXPECT_EQ(node.value, target);
  EXPECT_EQ(node.prev, handle);
  // The partner heads the target's referrer list and carries no value.
  EXPECT_EQ(memory::Load32(target + 32), node.partner.address);
  EXPECT_EQ(memory::Ref<core::LinkNode>(node.partner.address).value, 0u);
  EXPECT_EQ(memory::Ref<core::LinkNode>(node.partner.address).partner.address, memory::Load32(handle));
}

TEST_F(ObjectHandleTest, SettingTheSameTargetKeepsTheNode) {
  Set(handle, target);
  const uint32_t node = memory::Load32(handle);
  const uint32_t free = FreeCount();
  Set(handle, target);
  EXPECT_EQ(memory::Load32(handle), node);
  EXPECT_EQ(FreeCount(), free);
  Set(handle, other);
  EXPECT_EQ(Get(handle), other);
  EXPECT_EQ(Referrers(target), 0u);
  EXPECT_EQ(Referrers(other), 1u);
  // Retargeting gives two nodes back and takes two again, so the free count is unchanged.
  EXPECT_EQ(FreeCount(), free);
}

TEST_F(ObjectHandleTest, ZeroOrTheNullObjectEmptyTheHandle) {
  for (uint32_t empty : {0u, 0x44F340u}) {
    Set(handle, target);
    Set(second, target);
    ASSERT_EQ(Referrers(target), 2u);
    const uint32_t free = FreeCount();
    Set(handle, empty);
    EXPECT_EQ(memory::Load32(handle), 0u);
    EXPECT_EQ(Referrers(target), 1u);
    // Emptying one handle frees both halves of its pair, its own node and the partner in the
    // referrer list. The second handle's pair is untouched.
    EXPECT_EQ(FreeCount(), free + 2);
    EXPECT_EQ(Get(second), target);
    Set(second, 0);
  }
  Set(handle, 0);  // an empty handle stays empty
  EXPECT_EQ(memory::Load32(handle), 0u);
  EXPECT_EQ(Referrers(0x44F340), 0u);
}

// Destroying the target releases its referrer list: both handles read as the null object.
TEST_F(ObjectHandleTest, DestroyingTheTargetClearsEveryHandle) {
  Set(handle, target);
  Set(second, target);
  // Releases the list headed at target + 32 directly, which stands in for destroying the object.
  Call<Cdecl, uint32_t(uint32_t)>(0x528A8, target + 32);
  EXPECT_EQ(memory::Load32(handle), 0u);
  EXPECT_EQ(memory::Load32(second), 0u);
  EXPECT_EQ(Get(handle), 0x44F340u);
  EXPECT_EQ(Get(second), 0x44F340u);
}

TEST_F(ObjectHandleTest, NullToZero) {
  // 0x44F344 lies one word past the null object and must pass through unchanged: the match is on
  // the exact address.
  for (auto [in, out] : {std::pair{0x44F340u, 0u}, {0u, 0u}, {0x1234568u, 0x1234568u}, {0x44F344u, 0x44F344u}})
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xCDBCA, in)), out);
}

}  // namespace
}  // namespace world
