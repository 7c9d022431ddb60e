#include <cmath>

#include "host/runtime/fpu.h"

#include "title/camera/view_state.h"
#include "title/core/lighting.h"
#include "title/core/model_drawing.h"
#include "title/core/object_system.h"
#include "title/core/progress.h"
#include "title/math/test_math.h"
#include "title/state/session.h"

namespace camera {

using math::Vec3f;

namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kComputeFocusAt = 0x18E04;
constexpr uint32_t kPlayersInPlay = 0x2C2F74;
constexpr uint32_t kPlayersWithHeroes = 0x2C2F84;
constexpr uint32_t kHeroPositionAt = dispatch::TitleEntry(9, 0x3FE);  // the test heroes' slot 1

class ViewFocusTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_math::PlantMathConstants(*this);
    // The image's value below everything, and the one its other readers take as a box's
    // half-height, nearer than the heroes: neither is a depth of the framing.
    PlantF32(core::kNoSupport.kAddress, -1000.0f);
    PlantF32(core::kSpotBoxHalfHeight.kAddress, 2.5f);
    PlantF32(0x1B4A44, 0.05f);  // spread scale
    view = Alloc(sizeof(ViewState));
    out = Alloc(12);
    table = Alloc(8);
    memory::Store32(table + 4, kHeroPositionAt);
    Fake<Thiscall, uint32_t(uint32_t)>(kHeroPositionAt, [](uint32_t hero) { return hero + 16; });
    Fake<Cdecl, uint32_t()>(0x140460, [] { return 1u; });
    Fake<Cdecl, double(uint32_t, uint32_t)>(0x3A554, [](uint32_t a, uint32_t b) {
      const double dx = memory::LoadF32(a) - memory::LoadF32(b), dy = memory::LoadF32(a + 4) - memory::LoadF32(b + 4);
      return std::sqrt(dx * dx + dy * dy);
    });
    // Identity view rotation, so view space is world space less nothing; the eye is planted.
    for (int i = 0; i < 3; ++i) memory::StoreF32(core::kSceneViewMatrix + 16 * uint32_t(i), 1.0f);
    memory::StoreF32(core::kCameraPosition, 10.0f);
    memory::StoreF32(core::kCameraPosition + 4, 20.0f);
    memory::StoreF32(core::kCameraPosition + 8, 30.0f);
    V().blendedHeight = 1.5f;
    state::ModalPortsToPoll = 2;
  }
  void TearDown() override {
    SessionPlayerCount = 0;
    state::ModalPortsToPoll = 0;
    GuestTest::TearDown();
  }
  ViewState& V() { return memory::Ref<ViewState>(view); }
  Vec3f& Out() { return memory::Ref<Vec3f>(out); }
  // Player n's slot gets a hero at p with the given health; the lists name the players in order.
  void AddPlayer(int index, uint32_t player, Vec3f p, float health = 10.0f) {
    const uint32_t hero = Alloc(32);
    memory::Store32(hero, table);
    memory::Ref<Vec3f>(hero + 16) = p;
    const uint32_t slot = state::kPlayerSlots + 184 * player;
    memory::StoreF32(slot + 0x0C, health);
    memory::Store32(slot + 0x6C, hero);
    memory::Store32(kPlayersInPlay + 4 * uint32_t(index), player);
    memory::Store32(kPlayersWithHeroes + 4 * uint32_t(index), player);
    SessionPlayerCount = index + 1;
  }
  uint32_t Focus() { return Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kComputeFocusAt, view, out); }
  uint32_t view = 0, out = 0, table = 0;
};

TEST_F(ViewFocusTest, NoPlayersLeavesTheFocusAlone) {
  Out() = {7.0f, 8.0f, 9.0f};
  V().focusPlayer = 3;
  EXPECT_EQ(Focus(), 0u);
  EXPECT_EQ(Out().x, 7.0f);
  EXPECT_EQ(Out().z, 9.0f);
  EXPECT_EQ(V().focusPlayer, 3);
}

TEST_F(ViewFocusTest, PlayersWithoutHeroesLeaveTheFramedFocusAndSpreads) {
  AddPlayer(0, 0, {-2.0f, 0.0f, 4.0f});
  AddPlayer(1, 1, {2.0f, 2.0f, 8.0f});
  memory::Store32(state::kPlayerSlots + 0x6C, 0);
  memory::Store32(state::kPlayerSlots + 184 + 0x6C, 0);
  Out() = {7.0f, 8.0f, 9.0f};
  V().spread[0] = 0.125f, V().spread[1] = 0.375f, V().spread[2] = 0.625f;
  EXPECT_EQ(Focus(), 1u);
  EXPECT_EQ(V().focusPlayer, -1);
  EXPECT_EQ(Out().x, 7.0f);
  EXPECT_EQ(Out().y, 8.0f);
  EXPECT_EQ(Out().z, 9.0f);
  EXPECT_EQ(V().spread[0], 0.125f);
  EXPECT_EQ(V().spread[1], 0.375f);
  EXPECT_EQ(V().spread[2], 0.625f);
}

TEST_F(ViewFocusTest, FramingCentresTheScreenExtentsAtTheMeanDepth) {
  fpu::ScopedControlWord precision(0x027F);
  AddPlayer(0, 1, {-2.0f, 0.0f, 4.0f}, 0.0f);  // no health: not the focus player
  AddPlayer(1, 0, {2.0f, 2.0f, 8.0f});
  EXPECT_EQ(Focus(), 1u);
  EXPECT_EQ(V().focusPlayer, 0);
  // Screen x -0.5 and 0.25, y 0 and 0.25; depths 4 and 8 give the mean depth 6.
  EXPECT_FLOAT_EQ(Out().x, 10.0f - 0.75f);
  EXPECT_FLOAT_EQ(Out().y, 20.0f + 0.75f);
  EXPECT_FLOAT_EQ(Out().z, 30.0f + 6.0f + 1.5f);
  EXPECT_FLOAT_EQ(V().spread[0], 0.75f);
  EXPECT_FLOAT_EQ(V().spread[1], 0.25f);
  EXPECT_FLOAT_EQ(V().spread[2], float(std::sqrt(0.625)));
}

TEST_F(ViewFocusTest, FramingSpreadsStopAtOneAndNoQualifyingPlayerMarksNone) {
  AddPlayer(0, 0, {-8.0f, -6.0f, 2.0f}, 0.0f);
  AddPlayer(1, 1, {8.0f, 6.0f, 2.0f}, -1.0f);
  EXPECT_EQ(Focus(), 1u);
  EXPECT_EQ(V().focusPlayer, -1);
  EXPECT_FLOAT_EQ(Out().x, 10.0f);
  EXPECT_FLOAT_EQ(Out().y, 20.0f);
  EXPECT_FLOAT_EQ(Out().z, 32.0f + 1.5f);
  EXPECT_FLOAT_EQ(V().spread[0], 1.0f);
  EXPECT_FLOAT_EQ(V().spread[1], 1.0f);
  EXPECT_FLOAT_EQ(V().spread[2], 1.0f);
}

TEST_F(ViewFocusTest, HandOverPlacesTheFocusOnTheHeroesMean) {
  fpu::ScopedControlWord precision(0x027F);
  AddPlayer(0, 0, {0.0f, 0.0f, 2.0f});
  AddPlayer(1, 1, {6.0f, 8.0f, 4.0f});
  V().handOver = 1;
  EXPECT_EQ(Focus(), 1u);
  EXPECT_FLOAT_EQ(Out().x, 3.0f);
  EXPECT_FLOAT_EQ(Out().y, 4.0f);
  EXPECT_FLOAT_EQ(Out().z, 3.0f + 1.5f);
  // Ground distance 10 scaled by 0.05.
  EXPECT_FLOAT_EQ(V().spread[0], 0.5f);
  EXPECT_FLOAT_EQ(V().spread[1], 0.5f);
  EXPECT_FLOAT_EQ(V().spread[2], float(std::sqrt(0.5)));

  // With the placement byte set the hand-over frames instead: screen points (0, 0) and
  // (1.5, 2) at depths 2 and 4 give the centre (0.75, 1) at depth 3.
  memory::Store8(0x314FD9, 1);
  EXPECT_EQ(Focus(), 1u);
  EXPECT_FLOAT_EQ(Out().x, 10.0f + 2.25f);
  EXPECT_FLOAT_EQ(Out().y, 20.0f + 3.0f);
  EXPECT_FLOAT_EQ(Out().z, 30.0f + 3.0f + 1.5f);
  memory::Store8(0x314FD9, 0);
}

}  // namespace
}  // namespace camera
