#include "title/components/trail_components.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "host/runtime/stand_in.h"

#include "title/components/entries.h"
#include "title/components/test_components.h"
#include "title/components/test_image_classes.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using component_testing::ComponentTestEntry;
using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

class TrailComponentTest : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    image_class_testing::PlantImageComponentClass(*this, kRingTrailComponentVtable, kRingTrailComponentType);
    image_class_testing::PlantImageComponentClass(*this, kTrailComponentVtable, kTrailComponentType);
    // Owner slots: heading 3, height 7, model source 35 (its slot 7 the pose), render part 38.
    memory::Store32(ownerTable + 4 * 3, ComponentTestEntry(2));
    memory::Store32(ownerTable + 4 * 7, ComponentTestEntry(3));
    memory::Store32(ownerTable + 4 * 35, ComponentTestEntry(4));
    memory::Store32(ownerTable + 4 * 38, ComponentTestEntry(4));
    // The owner's slots asked of the owner; one member stands for the model source and the render
    // part, each of its slots asked of it.
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(2), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return 0x4000u;
    });
    Fake<Thiscall, double(uint32_t)>(ComponentTestEntry(3), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return 2.0;
    });
    const uint32_t member = Alloc(16);
    memory::Store32(member, MakeVtable({0, ComponentTestEntry(5), 0, 0, 0, 0, 0, ComponentTestEntry(6)}));
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(4), [this, member](uint32_t o) {
      EXPECT_EQ(o, owner);
      return member;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(5), [member](uint32_t m) {
      EXPECT_EQ(m, member);
      return 0x5000u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(6), [member](uint32_t m) {
      EXPECT_EQ(m, member);
      return 0x6000u;
    });
    memory::Ref<Vec3f>(owner + 56) = {1.0f, 2.0f, 3.0f};

    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t, int32_t, int32_t, int32_t, int32_t)>(
        0x5EA1D, [this](uint32_t kind, uint32_t length, float width, uint32_t cc, int32_t r, int32_t g, int32_t b,
                        int32_t a) {
          created.push_back({kind, length, uint32_t(width), cc, uint32_t(r), uint32_t(g), uint32_t(b), uint32_t(a)});
          return nextTrail;
        });
    Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, float)>(
        0x610A2, [this](uint32_t trail, float ax, float, float, float bx, float, float, float) {
          pointTrails.push_back(trail);
          points.push_back(ax);
          points.push_back(bx);
        });
    Fake<Cdecl, void(uint32_t)>(0x5EC39, [this](uint32_t trail) { released.push_back(trail); });
    Fake<Cdecl, uint8_t(uint32_t)>(0x5EBF1, [this](uint32_t trail) {
      roomAsked.push_back(trail);
      return uint8_t(hasRoom ? 1 : 0);
    });
    // Node n of the model lies n units along x from the owner.
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [](uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose, int32_t node,
                    uint32_t out, uint32_t, float scale) {
          EXPECT_EQ(model, 0x5000u);
          EXPECT_EQ(pose, 0x6000u);
          EXPECT_EQ(heading, 0x4000);
          EXPECT_EQ(scale, 1.0f);
          memory::Ref<Vec3f>(out) = {x + float(node), y, z};
        });
    // Random words whose low halves are 0x1234, 0xFFFE, 0xFFFF and 0x7FFD, in turn.
    Fake<Cdecl, uint32_t()>(0xE7AED, [this]() { return kDraws[drawn++ % 4]; });
    // A cosine and a sine that tell the angles they were given apart.
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      cosines.push_back(a);
      return 1.0 + a / 65536.0;
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      sines.push_back(a);
      return a / 65536.0 - 2.0;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                           float last) {
      emitted.push_back(memory::Ref<Vec3f>(p));
      emitDefs.push_back(def);
      const Vec3f& d = memory::Ref<Vec3f>(v);
      directions.push_back({d.x, d.y, d.z});
      emitLasts.push_back(last);
    });
  }
  static constexpr uint32_t kDraws[4] = {0xABCD1234u, 0x0001FFFEu, 0xFFFFFFFFu, 0x00007FFDu};
  void DeleteAll() {
    for (uint32_t comp : Attached(owner)) DeleteComponent(c, comp);
  }
  uint32_t nextTrail = 0x10021;
  bool hasRoom = true;
  std::vector<std::vector<uint32_t>> created;
  std::vector<uint32_t> pointTrails, released, roomAsked;
  std::vector<float> points, emitLasts;
  std::vector<Vec3f> emitted;
  std::vector<std::array<float, 3>> directions;
  std::vector<int32_t> cosines, sines;
  std::vector<uint32_t> emitDefs;
  size_t drawn = 0;
};

// The mode-3 forwarder rotates its first three words and fixes the kind.
TEST_F(TrailComponentTest, Mode3AndFixedForwardersStartTrailsBetweenNodes) {
  using Mode3 = bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t,
                     float, float);
  EXPECT_TRUE((Call<Cdecl, Mode3>(0x33914, owner, 9u, 4u, 6u, 500u, 3.0f, 10u, 20u, 30u, 40u, 0.5f, 1.5f)));
  EXPECT_TRUE((Call<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t)>(kAttachFixedTrailComponentAt, owner, 1u,
                                                                          2u, 5u)));
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[0], (std::vector<uint32_t>{3, 500, 3, 2, 10, 20, 30, 40}));
  EXPECT_EQ(created[1][0], 3u);
  EXPECT_EQ(created[1][1], 1000u);
  EXPECT_EQ((std::vector<uint32_t>(created[1].begin() + 3, created[1].end())),
            (std::vector<uint32_t>{2, 128, 128, 128, 8}));
  EXPECT_EQ(points, (std::vector<float>{5.0f, 7.0f, 3.0f, 6.0f}));  // nodes 4, 6 and 2, 5 from x = 1
  ASSERT_EQ(Attached(owner).size(), 2u);
  const TrailComponent& t = memory::Ref<TrailComponent>(Attached(owner)[1]);
  EXPECT_EQ(memory::Load32(Attached(owner)[1]), 0x1B5E34u);  // the image's table of the class
  EXPECT_EQ(component_testing::TypeRecordOf(Attached(owner)[1]), 0x1DD940u);  // the image's record of the class
  EXPECT_EQ(t.nodeA, 4u);
  EXPECT_EQ(t.nodeB, 6u);
  EXPECT_EQ(t.span, 9u);
  EXPECT_EQ(t.trail, nextTrail);
  EXPECT_EQ(t.c, 0.5f);
  const uint32_t slot21 = memory::Load32(memory::Load32(Attached(owner)[1]) + 4 * 21);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot21, Attached(owner)[1])), 4u);
  // Slot 22 stands in with the second node, the number a power that laid the trail asks for
  // before it deletes it; it logs its first run only.
  guest::ForgetStandInsReached();
  const uint32_t slot22 = memory::Load32(memory::Load32(Attached(owner)[1]) + 4 * 22);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot22, Attached(owner)[1])), 6u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(slot22, Attached(owner)[0])), 5u);
  const auto lines = LogLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) {
                            return l.find("title: TrailSecondNodeStandIn (slot 22 of table") != std::string::npos;
                          }),
            1);
  DeleteAll();
  EXPECT_EQ(released, (std::vector<uint32_t>{nextTrail, nextTrail}));
  EXPECT_EQ(c.esp, kStackTop);
}

// Mode 1 leaves a ring of 200 emissions where the owner stood; mode 2 releases its trail
// when the trail has room; other modes do neither.
TEST_F(TrailComponentTest, RingTrailEndsByMode) {
  struct Case {
    int32_t mode;
    bool room;
    size_t emits, releases;
  } cases[] = {{1, true, 200, 0}, {2, true, 0, 1}, {2, false, 0, 0}, {3, true, 0, 0}};
  for (const Case& k : cases) {
    emitted.clear();
    released.clear();
    roomAsked.clear();
    hasRoom = k.room;
    ASSERT_TRUE((Call<Cdecl, bool(uint32_t, int32_t)>(kAttachRingTrailComponentAt, owner, k.mode)));
    const RingTrailComponent& r = memory::Ref<RingTrailComponent>(Attached(owner)[0]);
    EXPECT_EQ(component_testing::TypeRecordOf(Attached(owner)[0]), 0x1DD994u);
    EXPECT_EQ(r.start.z, 3.0f);
    EXPECT_EQ(r.point.z, k.mode == 2 ? 5.0f - kRingTrailLowering() : 5.0f);
    EXPECT_EQ(r.count, 24);
    EXPECT_FALSE((Call<Cdecl, bool(uint32_t, int32_t)>(kAttachRingTrailComponentAt, owner, k.mode)));
    drawn = 0;
    cosines.clear(), sines.clear(), directions.clear(), emitDefs.clear(), emitLasts.clear();
    memory::Ref<RingTrailComponent>(Attached(owner)[0]).trail = 0x10044;  // a trail it was handed later
    DeleteAll();
    EXPECT_EQ(emitted.size(), k.emits) << k.mode;
    EXPECT_EQ(released.size(), k.releases) << k.mode;
    // Mode 2 asks its own trail whether it has room, and releases that one.
    EXPECT_EQ(roomAsked, k.mode == 2 ? std::vector<uint32_t>{0x10044} : std::vector<uint32_t>{}) << k.mode;
    EXPECT_EQ(released, std::vector<uint32_t>(k.releases, 0x10044)) << k.mode;
    for (const Vec3f& p : emitted) EXPECT_EQ((std::array<float, 3>{p.x, p.y, p.z}), (std::array<float, 3>{1, 2, 3}));
    // Each emission's angle is a draw's low half, 0xFFFE and above taken down by 0xFFFE; its
    // direction (cos, sin, 0) of the angle times the ring's speed.
    std::vector<int32_t> angles;
    std::vector<std::array<float, 3>> expected;
    for (size_t i = 0; i < k.emits; ++i) {
      const int32_t a = std::array<int32_t, 4>{0x1234, 0, 1, 0x7FFD}[i % 4];
      angles.push_back(a);
      expected.push_back({float((1.0 + a / 65536.0) * kRingTrailSpeed()),
                          float((a / 65536.0 - 2.0) * kRingTrailSpeed()), 0.0f});
    }
    EXPECT_EQ(drawn, k.emits);
    EXPECT_EQ(cosines, angles);
    EXPECT_EQ(sines, angles);
    EXPECT_EQ(directions, expected);
    EXPECT_EQ(emitDefs, std::vector<uint32_t>(k.emits, kRingTrailTemplate));
    EXPECT_EQ(emitLasts, std::vector<float>(k.emits, 0.0f));
  }
}

TEST_F(TrailComponentTest, DeferredTrailStoresItsWordsInMemberOrderAndNoTrailFails) {
  nextTrail = 0;
  using Deferred = bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                        uint32_t, uint32_t, uint32_t, uint32_t);
  EXPECT_TRUE((Call<Cdecl, Deferred>(kAttachDeferredTrailComponentAt, owner, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u,
                                     12u, 13u)));
  const uint32_t d = Attached(owner)[0];
  std::vector<uint32_t> words;
  for (uint32_t k = 0; k < 13; ++k) words.push_back(memory::Load32(d + 12 + 4 * k));
  EXPECT_EQ(words, (std::vector<uint32_t>{2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 0, 6}));
  // A trail component whose trail could not be made keeps the empty handle.
  using Attach = bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t,
                      uint32_t, float, float);
  EXPECT_TRUE((Call<Cdecl, Attach>(kAttachTrailComponentAt, owner, 1u, 2u, 0u, 3u, 100u, 1.0f, 1u, 1u, 1u, 1u, 0.0f,
                                   1.0f)));
  EXPECT_EQ(memory::Ref<TrailComponent>(Attached(owner)[0]).trail, 0u);
  EXPECT_EQ(pointTrails, std::vector<uint32_t>{0});
}

}  // namespace
}  // namespace components
