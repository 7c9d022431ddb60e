/*
 * Drives the debris burst through attach, update and deletion while fakes bound to guest addresses
 * record what it asks of its model, its pieces, the sounds, the particles and the damage. The
 * set-up fixes each source of chance or surroundings (draws, unit vectors, detail, floor height),
 * so the tests can state exact results. The fakes share the address of the component under
 * construction, which the model's constructor fake sets, so most of them can check that a call
 * concerns that component. Each test attaches a burst, compares the logs its constructor left,
 * then steps it until the update returns false and compares what the updates added.
 */
#include "title/components/debris_burst.h"

#include <string>
#include <vector>

#include "title/components/entries.h"
#include "title/components/pack_model.h"
#include "title/components/test_components.h"
#include "title/core/object_system.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using component_testing::ComponentTestEntry;
using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

class DebrisBurstTest : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    // The model member logs its slots 2, 4, 6, 13, 14, 16 and 18, each asked of the member itself.
    const uint32_t table = MakeVtable({0, 0, ComponentTestEntry(40), 0, ComponentTestEntry(45), 0,
                                       ComponentTestEntry(41), 0, 0, 0, 0, 0, 0, ComponentTestEntry(46),
                                       ComponentTestEntry(42), 0, ComponentTestEntry(43), 0, ComponentTestEntry(47)});
    // `current` is zero until the model's constructor fake has run, so a slot call made before the
    // model is built fails here.
    auto member = [this](uint32_t m) { EXPECT_EQ(m, current + offsetof(DebrisBurstComponent, model)); };
    Fake<Thiscall, void(uint32_t, uint32_t)>(ComponentTestEntry(40), [this, member](uint32_t m, uint32_t item) {
      member(m);
      modelLog.push_back("first " + std::to_string(item));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(ComponentTestEntry(45), [this, member](uint32_t m, uint32_t item) {
      member(m);
      modelLog.push_back("second " + std::to_string(item));
    });
    // The variant mask arrives as two 32-bit halves. The high half must be 0, so only the low one
    // is kept.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(ComponentTestEntry(41), [this, member](uint32_t m, uint32_t lo,
                                                                                          uint32_t hi) {
      member(m);
      EXPECT_EQ(hi, 0u);
      variants.push_back(lo);
    });
    // 0x50 leaves bit 1 clear, so setting it is visible: the falling mode must write back 0x50 | 2
    // = 0x52, logged in decimal as "flags 82".
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(42), [this, member](uint32_t m) {
      member(m);
      modelLog.push_back("flags read");
      return 0x50u;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(ComponentTestEntry(46), [this, member](uint32_t m, uint32_t flags) {
      member(m);
      modelLog.push_back("flags " + std::to_string(flags));
    });
    Fake<Thiscall, void(uint32_t, float)>(ComponentTestEntry(43), [this, member](uint32_t m, float v) {
      member(m);
      modelLog.push_back("16");
      modelFloats.push_back(v);
    });
    // Slots 16 and 18 append to the same modelFloats, so only the order in modelLog tells which
    // slot a value was given to.
    Fake<Thiscall, void(uint32_t, float)>(ComponentTestEntry(47), [this, member](uint32_t m, float v) {
      member(m);
      modelLog.push_back("18");
      modelFloats.push_back(v);
    });
    // The model sits 16 bytes into the component, so taking that offset off the member's address
    // gives the component. Storing the table here is what sends the later slot calls to the fakes
    // above.
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [this, table](uint32_t m) {
      current = m - uint32_t(offsetof(DebrisBurstComponent, model));
      memory::Store32(m, table);
      return m;
    });
    Fake<Thiscall, void(uint32_t)>(0x10513A, [this, member](uint32_t m) {
      member(m);
      ++modelsDestroyed;
    });
    // Draws count up from `draws` instead of being random, so a test can choose the next results
    // by setting it.
    Fake<Cdecl, uint32_t()>(0xE7AED, [this]() { return draws++; });
    Fake<Cdecl, double()>(0x22EB4, [this]() { return detail; });
    // Each unit vector drawn is the next of distinct ones.
    Fake<Cdecl, uint32_t(uint32_t)>(0x22D2E, [this](uint32_t out) {
      memory::Ref<Vec3f>(out) = Unit(units++);
      return out;
    });
    // Answers a little above the lower bound, so the result differs from both bounds: a range of
    // 0.5 to 1.0 gives 0.625.
    Fake<Cdecl, double(float, float)>(0x22E59, [this](float lo, float hi) {
      ranges.push_back({lo, hi});
      return double(lo) + 0.125;
    });
    // Returns the name's own address as the item found. The model and sound logs can therefore be
    // compared directly with the name constants.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(load, 1u);
      packs.push_back(pack);
      return item;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t s, float x, float y, float z,
                                                                             float volume) {
      const Vec3f& at = memory::Ref<DebrisBurstComponent>(current).position;
      EXPECT_EQ((std::vector<float>{x, y, z, volume}), (std::vector<float>{at.x, at.y, at.z, 1.0f}));
      sounds.push_back(s);
      return 0;
    });
    PlantU32(0x2AFD54, 0x6A000);
    // The level's address is turned into a float so that one comparison covers all the arguments;
    // 0x6A000 is below 2^24, so nothing is lost. `floor` is read at the time of the call, so a
    // test may change it between attaches.
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [this](uint32_t level, float x, float y, float z,
                                                                            float radius) {
      const Vec3f& at = memory::Ref<DebrisBurstComponent>(current).position;
      EXPECT_EQ((std::vector<float>{float(level), x, y, z, radius}),
                (std::vector<float>{float(0x6A000), at.x, at.y, at.z, kProbeRadius()}));
      return floor;
    });
    // Each piece: built at its point, then its transform, its activation with 0 and with 60.
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, int32_t)>(
        0xF6C82, [this](uint32_t self, float x, float y, float z, int32_t piece) {
          pieces.push_back(piece);
          pieceX.push_back(x);
          piecePoints.push_back({x, y, z});
          // The three fakes below compare with the last entry here, so a piece must be fully set
          // up before the next one is built.
          pieceLog.push_back(self);
          return self;
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xF4689, [this](uint32_t self, uint32_t flags) {
      EXPECT_EQ(self, pieceLog.back());
      pieceFlags.push_back(flags);
    });
    Fake<Thiscall, void(uint32_t, int16_t)>(0xF3DF7, [this](uint32_t self, int16_t timer) {
      EXPECT_EQ(self, pieceLog.back());
      EXPECT_EQ(timer, 0);
      ++activations;
    });
    Fake<Thiscall, void(uint32_t, uint8_t)>(0xF3E24, [this](uint32_t self, uint8_t b) {
      EXPECT_EQ(self, pieceLog.back());
      EXPECT_EQ(b, 60);
      ++activations;
    });
    // The cosine and sine stand in as two distinct values of the angle they are asked of.
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      // Only the cosine logs its angle. One entry per ring particle then lets angles and
      // velocities be matched by index.
      angles.push_back(a);
      return double(a) / 65536.0;
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return -double(a) / 131072.0; });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t at, uint32_t v,
                                                                         float preAge) {
      EXPECT_EQ(def, kDebrisRingTemplate);
      EXPECT_EQ(preAge, 0.0f);
      const Vec3f& d = memory::Ref<DebrisBurstComponent>(current).position;
      EXPECT_EQ(memory::Ref<Vec3f>(at).z, d.z + kProbeRadius());  // raised by the probe radius
      ringVelocities.push_back(memory::Ref<Vec3f>(v));
      ++emits;
    });
    // Keeps one kind word per call, so the log's length counts the damage calls; the three floats
    // are not checked.
    Fake<Thiscall, void(uint32_t, float, float, float, uint32_t)>(
        kDebrisBurstDamageAreaAt, [this](uint32_t, float, float, float, uint32_t kind) { damage.push_back(kind); });
    // With a span of 20 the falling model starts at 50 + 20 = 70, whatever height the point has.
    core::ViewHeight = 50.0f;
    PlantF32(0x1B4FD4, 2.5f);  // the image's piece spread
    // The image's class table: its slot 20 reaches the class's deleting destructor.
    PlantU32(kDebrisBurstComponentVtable + 4 * kDeletingDestructorSlot, ComponentTestEntry(44));
    // Hands the call on to the component's own destructor, so a burst that ends really leaves its
    // owner and destroys its model.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(ComponentTestEntry(44), [this](uint32_t self, uint32_t flags) {
      return DebrisBurstComponent::DeletingDestructor(c, self, flags);
    });
  }
  // Returns the owner's first component, so the owner must hold none beforehand. The fall step is
  // 1, which makes the frames of a fall equal to its height.
  uint32_t Attach(int32_t delay, uint8_t mode) {
    const uint32_t point = Alloc(12);
    memory::Ref<Vec3f>(point) = {1.0f, 2.0f, 3.0f};
    EXPECT_TRUE((Call<Cdecl, bool(uint32_t, int32_t, uint32_t, float, uint8_t)>(0x33C25, owner, delay, point, 1.0f,
                                                                                 mode)));
    return Attached(owner).at(0);
  }
  // False does not always mean deleted: updates spent waiting out the delay return it too. After
  // the final false, `d` must not be stepped again.
  bool Step(uint32_t d) { return Call<Thiscall, bool(uint32_t, uint32_t)>(0x2ECAF, d, 0x5EC0u); }
  // The parts are short binary fractions, so products with the spread are exact and can be
  // compared for equality. They do not have length 1.
  static Vec3f Unit(int n) { return {0.5f + 0.125f * float(n), -0.25f, 0.75f - 0.0625f * float(n)}; }

  double detail = 0.0, floor = -1000.0;
  uint32_t draws = 0, current = 0;
  int emits = 0, modelsDestroyed = 0, units = 0, activations = 0;
  std::vector<std::string> modelLog;
  std::vector<uint32_t> packs, pieceLog;
  std::vector<int32_t> angles;
  std::vector<Vec3f> ringVelocities;
  std::vector<std::vector<float>> ranges, piecePoints;
  std::vector<uint32_t> variants, sounds, pieceFlags, damage;
  std::vector<int32_t> pieces;
  std::vector<float> modelFloats, pieceX;
};

// Burst mode: pieces and a sound at once, damage on frames 1 to 293 after the delay, deleted
// on frame 301.
TEST_F(DebrisBurstTest, BurstModeLivesThreeHundredAndOneFrames) {
  const uint32_t d = Attach(3, 1);
  EXPECT_EQ(variants, std::vector<uint32_t>{1});  // the first draw is 0: variant 1 << 0
  EXPECT_EQ(pieces, (std::vector<int32_t>{2, 1, 2, 1}));  // draws 1..4: (r & 1) + 1
  // Each piece at (1, 2, 3) plus its own unit vector by the spread 2.5.
  ASSERT_EQ(piecePoints.size(), 4u);
  // For the first piece: 1 + 0.5 * 2.5 = 2.25, 2 - 0.25 * 2.5 = 1.375 and 3 + 0.75 * 2.5 = 4.875.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(piecePoints[size_t(i)], (std::vector<float>{1 + Unit(i).x * 2.5f, 2 + Unit(i).y * 2.5f,
                                                          3 + Unit(i).z * 2.5f}))
        << i;
  // Two activation calls for each of the four pieces.
  EXPECT_EQ(activations, 8);
  // The burst pack's two model items to the model's slots 2 and 4.
  EXPECT_EQ(modelLog, (std::vector<std::string>{"first " + std::to_string(kBurstModelA),
                                                "second " + std::to_string(kBurstModelB)}));
  // The round brackets make three copies of the pack name, one for each lookup: two models and the
  // sound.
  EXPECT_EQ(packs, (std::vector<uint32_t>(3, kBurstModelPack)));
  EXPECT_EQ(pieceFlags, (std::vector<uint32_t>{0x28048, 0x28048, 0x28048, 0x28048}));
  EXPECT_EQ(sounds, std::vector<uint32_t>{kBurstSound});
  // A delay of 3 costs two idle updates; the third already deals damage and is counted as frame 1
  // below.
  EXPECT_FALSE(Step(d));  // delay 3
  EXPECT_FALSE(Step(d));  // delay 2
  int frames = 0;
  std::vector<int> damagedFrames;
  bool alive = true;
  // The bound of 400 keeps a burst that fails to end from hanging the test.
  while (alive && frames < 400) {
    const size_t before = damage.size();
    alive = Step(d);
    ++frames;
    if (damage.size() > before) damagedFrames.push_back(frames);
  }
  EXPECT_EQ(frames, 301);
  // The frame numbers are recorded in rising order, so 293 entries running from 1 to 293 leave no
  // gap. Frames 294 to 301 deal no damage.
  ASSERT_EQ(damagedFrames.size(), 293u);
  EXPECT_EQ(damagedFrames.front(), 1);
  EXPECT_EQ(damagedFrames.back(), 293);
  EXPECT_TRUE(Attached(owner).empty());
  EXPECT_EQ(modelsDestroyed, 1);
}

// Falling mode: the model starts above the view and lands when the floor reaches it; with
// high detail no pieces are thrown.
TEST_F(DebrisBurstTest, FallingModeImpactsOnTheFloor) {
  struct Case {
    double floor, detail;
    size_t pieces;
  } cases[] = {{45.0, 0.0, 5}, {1000.0, 1.0, 0}};
  for (const Case& k : cases) {
    // A fresh owner for each case keeps Attach's first component the one just made.
    owner = MakeOwner();
    pieces.clear();
    pieceFlags.clear();
    damage.clear();
    emits = 0;
    floor = k.floor;
    detail = k.detail;
    const uint32_t d = Attach(0, 0);
    EXPECT_EQ(memory::Ref<DebrisBurstComponent>(d).position.z, 50.0f + kDebrisSpan());
    EXPECT_EQ(modelFloats.front(), 0.0f);
    // The level is drawn from its range; the model's slots in order, its flags raised by 2.
    EXPECT_EQ(ranges, (std::vector<std::vector<float>>{{kDebrisLevelMin(), kDebrisLevelMax()}}));
    EXPECT_EQ(memory::Ref<DebrisBurstComponent>(d).effectLevel, float(double(kDebrisLevelMin()) + 0.125));
    EXPECT_EQ(modelLog, (std::vector<std::string>{"first " + std::to_string(kDebrisModelA),
                                                  "second " + std::to_string(kDebrisModelB), "18", "flags read",
                                                  "flags " + std::to_string(0x50 | 2), "16"}));
    // Cleared after the attach, so the ring's angles and velocities start from nothing. Whatever
    // the first fall adds to ranges or modelLog stays there and would fail the second case's
    // comparison.
    ranges.clear(), modelLog.clear(), angles.clear(), ringVelocities.clear();
    // With pieces, their five draws come first; the ring's then start at 0xFFFD, 0xFFFE, 0xFFFF.
    if (k.pieces) draws = 0xFFF8;
    int frames = 0;
    while (Step(d)) ++frames;
    // One unit per frame from the view height plus the span; the landing frame ends it.
    const int fall = int(50.0 + kDebrisSpan() - k.floor);
    // `frames` counts only the updates that returned true. A floor at 45 gives a fall of 70 - 45 =
    // 25, so 24 of them and then the landing; a floor at 1000 is already above the model, so the
    // first update lands.
    EXPECT_EQ(frames, fall > 0 ? fall - 1 : 0) << k.floor;
    EXPECT_EQ(pieces.size(), k.pieces);
    for (int32_t p : pieces) EXPECT_TRUE(p >= 5 && p <= 14);
    for (uint32_t f : pieceFlags) EXPECT_EQ(f, 0x28050u);
    EXPECT_EQ(emits, 50);
    // Each ring particle's angle is its own draw below 0xFFFE; its velocity the angle's cosine
    // and sine by the ring speed.
    ASSERT_EQ(angles.size(), 50u);
    for (size_t i = 0; i < 50; ++i) {
      EXPECT_LT(angles[i], 0xFFFE);
      // The expected value is worked out in double and narrowed once. Angle 0xFFFD with speed 3
      // gives 65533 / 65536 * 3, about 2.99986.
      EXPECT_EQ(ringVelocities[i].x, float(double(angles[i]) / 65536.0 * kRingSpeed())) << i;
      EXPECT_EQ(ringVelocities[i].y, float(-double(angles[i]) / 131072.0 * kRingSpeed())) << i;
      EXPECT_EQ(ringVelocities[i].z, 0.0f);
    }
    EXPECT_NE(angles[0], angles[1]);
    // The pieces use draws 0xFFF8 to 0xFFFC. The next three, taken modulo 0xFFFE, give 0xFFFD, 0
    // and 1, which shows that the angle wraps at 0xFFFE and not at 0x10000.
    if (k.pieces) EXPECT_EQ(std::vector<int32_t>(angles.begin(), angles.begin() + 3), (std::vector<int32_t>{0xFFFD, 0, 1}));
    // Exactly one damage call for the whole fall, made whether or not pieces are thrown.
    EXPECT_EQ(damage, std::vector<uint32_t>{0x08000020});
    EXPECT_TRUE(Attached(owner).empty());
  }
}

}  // namespace
}  // namespace components
