/*
 * Draws both component classes through their entry addresses and checks the point, the matrix, the
 * colour offsets and the arguments of the final draw call. The fixture gives each component a
 * model member whose table leads to logging slots, and replaces the matrix, transform and drawing
 * routines with ones that record what they receive. The same expectations run over a table of the
 * two layouts, so both classes must make the same calls and reach the same numbers. One test hangs
 * the owner on a parent, and another raises the owner's height above the blended node.
 */
#include "title/components/node_model_components.h"

#include <array>
#include <string>
#include <vector>

#include "title/components/test_owner_effects.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using owner_effects_testing::FxTestEntry;
using owner_effects_testing::kMember;
using owner_effects_testing::OwnerEffectsTest;

// The draw call's arguments as received. The matrix is copied out because it lives in the stack
// frame of the routine under test.
struct NodeModelDrawn {
  uint32_t model, second;
  Vec3f at;
  uint32_t mode;
  std::array<float, 12> matrix;
  uint32_t pose, low, high;
};

// The two classes: entry, size and where each keeps its point, model object and record.
struct NodeModelClass {
  uint32_t at, size, point, model, record;
};
// Each size is the record's offset plus its four bytes: 0x50 + 4 = 0x54 and 0x48 + 4 = 0x4C.
constexpr NodeModelClass kNodeModelClasses[] = {{0x23304, 0x54, 0x14, 0x20, 0x50}, {0x23735, 0x4C, 0x0C, 0x18, 0x48}};

class NodeModelComponentsTest : public OwnerEffectsTest {
 protected:
  void SetUp() override {
    OwnerEffectsTest::SetUp();
    PlantF32(0x1B4990, 0.5f);
    // Deliberately not zero, so the test can tell that the origin is read from this address and
    // handed to the node query.
    memory::Ref<Vec3f>(0x2AFA3C) = {0.5f, 0.25f, -0.5f};
    Obj(owner).height = 7.0;
    memberTable = Alloc(4 * 12);
    // Word i of the table leads to slot i, so a call to the wrong slot gives a different log entry
    // or none of the expected answers.
    for (uint32_t i = 0; i < 12; ++i) memory::Store32(memberTable + 4 * i, FxTestEntry(kMember + i));
    // The component's own model member: each of its slots logs itself, marked when asked of
    // another object.
    auto asked = [this](uint32_t m, const char* slot) {
      calls.push_back(std::string("member.") + slot + (m == member ? "" : " of another"));
    };
    ObjectSlot<uint32_t(uint32_t, uint32_t)>(kMember, 10, [this, asked](uint32_t m, uint32_t v) {
      asked(m, "10");
      memberColours.push_back(v);
      return 0u;
    });
    // Four different bytes make a swapped or shifted channel visible. The section mask below has
    // different halves for the same reason.
    ObjectSlot<uint32_t(uint32_t)>(kMember, 9, [asked](uint32_t m) { return asked(m, "9"), 0x11223344u; });
    ObjectSlot<uint64_t(uint32_t)>(kMember, 5, [asked](uint32_t m) {
      return asked(m, "5"), uint64_t(0x5) << 32 | 0x6;
    });
    ObjectSlot<uint32_t(uint32_t)>(kMember, 3, [asked](uint32_t m) { return asked(m, "3"), 0x3333u; });
    ObjectSlot<uint32_t(uint32_t)>(kMember, 1, [asked](uint32_t m) { return asked(m, "1"), 0x1111u; });
    // Answers for an owner without a parent. It expects the matrix memory to be zeroed on entry,
    // then fills it with kWorld.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t o, uint32_t m) {
      calls.push_back("worldMatrix");
      EXPECT_EQ(o, owner);
      for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(memory::Load32(m + 4 * i), 0u) << "cleared first";
      for (uint32_t i = 0; i < 12; ++i) memory::StoreF32(m + 4 * i, kWorld[i]);
    });
    // TransformVector: x row0 + y row1 + z row2.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [this](uint32_t out, uint32_t m, uint32_t v) {
      calls.push_back("transform");
      // The vector is copied before the output is written, because Draw passes the same address
      // for both. Row 3 is left out, so the result is a turned offset without the translation.
      const Vec3f p = memory::Ref<Vec3f>(v);
      float r[3];
      for (uint32_t k = 0; k < 3; ++k)
        r[k] = p.x * memory::LoadF32(m + 4 * k) + p.y * memory::LoadF32(m + 12 + 4 * k) +
               p.z * memory::LoadF32(m + 24 + 4 * k);
      memory::Ref<Vec3f>(out) = {r[0], r[1], r[2]};
      return out;
    });
    Fake<Cdecl, void(uint32_t)>(0x5131D, [this](uint32_t v) {
      calls.push_back("offsets");
      for (uint32_t i = 0; i < 4; ++i) offsets.push_back(int16_t(memory::Load16(v + 2 * i)));
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5779D, [this](uint32_t model, uint32_t second, float x, float y, float z, uint32_t mode, uint32_t m,
                        uint32_t pose, uint32_t low, uint32_t high) {
          calls.push_back("draw");
          NodeModelDrawn d{model, second, {x, y, z}, mode, {}, pose, low, high};
          for (uint32_t i = 0; i < 12; ++i) d.matrix[i] = memory::LoadF32(m + 4 * i);
          drawn.push_back(d);
          return 0u;
        });
    Fake<Cdecl, void()>(0x51491, [this]() { calls.push_back("loadSettings"); });
  }
  uint32_t Component(const NodeModelClass& k) {
    const uint32_t n = NewComponent(0, k.size);
    // The first word of the embedded model object is its table. Remembering the object's address
    // in member lets the slots report a call made on any other object.
    memory::Store32(n + k.model, memberTable);
    member = n + k.model;
    return n;
  }
  // A quarter turn about z, then (100, 200, 300).
  static constexpr float kWorld[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 200, 300};
  uint32_t memberTable = 0, member = 0;
  std::vector<uint32_t> memberColours;
  std::vector<int16_t> offsets;
  std::vector<NodeModelDrawn> drawn;
};

TEST_F(NodeModelComponentsTest, BothClassesDrawTheirModelAtNodeNineInTheOwnersWorldFrame) {
  for (const NodeModelClass& k : kNodeModelClasses) {
    calls.clear(), nodeQueries.clear(), drawn.clear(), offsets.clear(), memberColours.clear();
    const uint32_t n = Component(k);
    Draw(k.at, n);
    // The height slot, owner.7, appears twice: once for the blend and once for the lower limit.
    // The colour offsets must be set before the draw, and the draw settings are loaded after it.
    EXPECT_EQ(calls, (std::vector<std::string>{"owner.37", "attach.5", "worldMatrix", "owner.35", "model.7", "set.10",
                                               "owner.38", "render.1", "node", "owner.7", "owner.7", "transform",
                                               "member.10", "member.9", "offsets", "member.5", "owner.1", "member.3",
                                               "member.1", "draw", "loadSettings"}))
        << std::hex << k.at;
    ASSERT_EQ(nodeQueries.size(), 1u);
    EXPECT_EQ(nodeQueries[0].model, Obj(owner).modelRecord);
    EXPECT_EQ(nodeQueries[0].pose, Obj(owner).pose);
    ExpectVec(nodeQueries[0].at, {0.5f, 0.25f, -0.5f});
    EXPECT_EQ(nodeQueries[0].heading, -0x4000);
    EXPECT_EQ(nodeQueries[0].node, 9);
    EXPECT_EQ(nodeQueries[0].second, 0u);
    EXPECT_EQ(nodeQueries[0].scale, 1.0f);
    // Node 9 at (13.75, -2.5, 12) + (0.5, 0.25, -0.5); z: 11.5 + 0.5 |7 - 11.5| = 13.75; turned
    // a quarter: (2.25, 14.25, 13.75).
    ExpectVec(memory::Ref<Vec3f>(n + k.point), {2.25f, 14.25f, 13.75f});
    EXPECT_EQ(memberColours, std::vector<uint32_t>{0x64646464});
    EXPECT_EQ(offsets, (std::vector<int16_t>{0x44, 0x33, 0x22, 0}));
    ASSERT_EQ(drawn.size(), 1u);
    const NodeModelDrawn& d = drawn[0];
    EXPECT_EQ(d.model, 0x1111u);
    EXPECT_EQ(d.second, 0x3333u);
    ExpectVec(d.at, {10, 20, 30});
    EXPECT_EQ(d.mode, 0u);
    EXPECT_EQ(d.pose, n + k.record);
    EXPECT_EQ(d.low, 6u);
    EXPECT_EQ(d.high, 5u);
    // The turning rows are unchanged, and the translation is (100, 200, 300) + (2.25, 14.25,
    // 13.75).
    EXPECT_EQ(d.matrix, (std::array<float, 12>{0, 1, 0, -1, 0, 0, 0, 0, 1, 102.25f, 214.25f, 313.75f}));
  }
}

// The parent's mount now supplies the matrix, and worldMatrix must not appear among the calls. The
// mount matrix has no turn, so the offset stays (14.25, -2.25, 13.75), and adding (-5, -6, -7)
// gives (9.25, -8.25, 6.75).
TEST_F(NodeModelComponentsTest, AnOwnerHangingOnAParentIsDrawnInTheParentsAttachmentFrame) {
  const uint32_t parent = MakeObject("parent");
  const float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, -5, -6, -7};
  for (int i = 0; i < 12; ++i) Obj(Obj(parent).mount).mountMatrix[i] = m[i];
  memory::Store32(Obj(Obj(owner).attachment).parentHandle, parent);
  for (const NodeModelClass& k : kNodeModelClasses) {
    calls.clear(), drawn.clear();
    const uint32_t n = Component(k);
    Draw(k.at, n);
    EXPECT_EQ(Calls({"owner.37", "attach", "parent", "worldMatrix"}),
              (std::vector<std::string>{"owner.37", "attach.5", "parent.36", "parent:mount.11"}));
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].matrix, (std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 9.25f, -8.25f, 6.75f}));
  }
}

// The blend alone falls short here, so the lower limit decides. The world turn is about z and
// leaves that coordinate alone, which is why the stored point can be compared with the height
// directly.
TEST_F(NodeModelComponentsTest, AnOwnerTallerThanTheNodeLiftsTheModelToItsHeight) {
  Obj(owner).height = 20.0;  // 11.5 + 0.5 * 8.5 = 15.75, below 20
  const uint32_t n = Component(kNodeModelClasses[0]);
  Draw(kNodeModelClasses[0].at, n);
  EXPECT_EQ(memory::Ref<Vec3f>(n + 0x14).z, 20.0f);
}

}  // namespace
}  // namespace components
