#include "title/components/debris_burst.h"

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
    // The model member records its slots 2, 4, 6, 13, 14, 16 and 18.
    const uint32_t table = MakeVtable({0, 0, ComponentTestEntry(40), 0, ComponentTestEntry(40), 0,
                                       ComponentTestEntry(41), 0, 0, 0, 0, 0, 0, ComponentTestEntry(40),
                                       ComponentTestEntry(42), 0, ComponentTestEntry(43), 0, ComponentTestEntry(43)});
    Fake<Thiscall, void(uint32_t, uint32_t)>(ComponentTestEntry(40), [](uint32_t, uint32_t) {});
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(ComponentTestEntry(41), [this](uint32_t, uint32_t lo, uint32_t) {
      variants.push_back(lo);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(ComponentTestEntry(42), [](uint32_t) { return 0u; });
    Fake<Thiscall, void(uint32_t, float)>(ComponentTestEntry(43), [this](uint32_t, float v) { modelFloats.push_back(v); });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [table](uint32_t m) {
      memory::Store32(m, table);
      return m;
    });
    Fake<Thiscall, void(uint32_t)>(0x10513A, [this](uint32_t) { ++modelsDestroyed; });
    Fake<Cdecl, uint32_t()>(0xE7AED, [this]() { return draws++; });
    Fake<Cdecl, double()>(0x22EB4, [this]() { return detail; });
    Fake<Cdecl, uint32_t(uint32_t)>(0x22D2E, [](uint32_t out) {
      memory::Ref<Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    Fake<Cdecl, double(float, float)>(0x22E59, [](float lo, float) { return double(lo); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) { return item; });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t s, float, float, float, float) {
      sounds.push_back(s);
      return 0;
    });
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [this](uint32_t, float, float, float, float) {
      return floor;
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, int32_t)>(
        0xF6C82, [this](uint32_t self, float x, float, float, int32_t piece) {
          pieces.push_back(piece);
          pieceX.push_back(x);
          return self;
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xF4689, [this](uint32_t, uint32_t flags) { pieceFlags.push_back(flags); });
    Fake<Thiscall, void(uint32_t, int16_t)>(0xF3DF7, [](uint32_t, int16_t) {});
    Fake<Thiscall, void(uint32_t, uint8_t)>(0xF3E24, [](uint32_t, uint8_t) {});
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t) { return 1.0; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t) { return 0.0; });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t, uint32_t, uint32_t, float) {
      ++emits;
    });
    Fake<Thiscall, void(uint32_t, float, float, float, uint32_t)>(
        kDebrisBurstDamageAreaAt, [this](uint32_t, float, float, float, uint32_t kind) { damage.push_back(kind); });
    core::ViewHeight = 50.0f;
    PlantF32(0x1B4FD4, 2.5f);  // the image's piece spread
    // The image's class table: its slot 20 reaches the class's deleting destructor.
    PlantU32(kDebrisBurstComponentVtable + 4 * kDeletingDestructorSlot, ComponentTestEntry(44));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(ComponentTestEntry(44), [this](uint32_t self, uint32_t flags) {
      return DebrisBurstComponent::DeletingDestructor(c, self, flags);
    });
  }
  uint32_t Attach(int32_t delay, uint8_t mode) {
    const uint32_t point = Alloc(12);
    memory::Ref<Vec3f>(point) = {1.0f, 2.0f, 3.0f};
    EXPECT_TRUE((Call<Cdecl, bool(uint32_t, int32_t, uint32_t, float, uint8_t)>(0x33C25, owner, delay, point, 1.0f,
                                                                                 mode)));
    return Attached(owner).at(0);
  }
  bool Step(uint32_t d) { return Call<Thiscall, bool(uint32_t, uint32_t)>(0x2ECAF, d, 0x5EC0u); }

  double detail = 0.0, floor = -1000.0;
  uint32_t draws = 0;
  int emits = 0, modelsDestroyed = 0;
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
  EXPECT_EQ(pieceX, (std::vector<float>{3.5f, 3.5f, 3.5f, 3.5f}));  // x 1 + the unit x by the spread 2.5
  EXPECT_EQ(pieceFlags, (std::vector<uint32_t>{0x28048, 0x28048, 0x28048, 0x28048}));
  EXPECT_EQ(sounds, std::vector<uint32_t>{kBurstSound});
  EXPECT_FALSE(Step(d));  // delay 3
  EXPECT_FALSE(Step(d));  // delay 2
  int frames = 0;
  std::vector<int> damagedFrames;
  bool alive = true;
  while (alive && frames < 400) {
    const size_t before = damage.size();
    alive = Step(d);
    ++frames;
    if (damage.size() > before) damagedFrames.push_back(frames);
  }
  EXPECT_EQ(frames, 301);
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
    int frames = 0;
    while (Step(d)) ++frames;
    // One unit per frame from the view height plus the span; the landing frame ends it.
    const int fall = int(50.0 + kDebrisSpan() - k.floor);
    EXPECT_EQ(frames, fall > 0 ? fall - 1 : 0) << k.floor;
    EXPECT_EQ(pieces.size(), k.pieces);
    for (int32_t p : pieces) EXPECT_TRUE(p >= 5 && p <= 14);
    for (uint32_t f : pieceFlags) EXPECT_EQ(f, 0x28050u);
    EXPECT_EQ(emits, 50);
    EXPECT_EQ(damage, std::vector<uint32_t>{0x08000020});
    EXPECT_TRUE(Attached(owner).empty());
  }
}

}  // namespace
}  // namespace components
