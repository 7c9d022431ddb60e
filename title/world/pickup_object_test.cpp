#include "title/world/pickup_object.h"

#include <cstddef>

#include "title/core/object_system.h"
#include "title/state/frame.h"
#include "title/world/test_pickups.h"

namespace world {
namespace {

using guest::Thiscall;
using world_testing::PickupTest;

class PickupObjectTest : public PickupTest {
 protected:
  void SetUp() override {
    PickupTest::SetUp();
    PlantTable(kPickupObjectVtable);
    name = AllocString("Gem");
  }
  uint32_t Construct(float z = 10.0f) {
    const uint32_t self = Alloc(kPickupObjectSize);
    memory::FillGuest(self, 0xCD, kPickupObjectSize);
    TrackObject(self).radius = 1.0f;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float)>(0xCD8DF, self, name, 3.0f, -4.0f, z)),
              self);
    calls.clear();
    return self;
  }
  void Update(uint32_t self) { Call<Thiscall, void(uint32_t)>(0xCDADC, self); }
  PickupObject& P(uint32_t self) { return PickupObjectAt(self); }
  uint32_t name = 0;
};

// Near the floor (within the snap threshold, up or down) the item rests at floor height plus
// the rest offset; farther away at its own height plus the offset; with the placement switch
// at its own height plus the raised offset.
TEST_F(PickupObjectTest, ConstructorPlacesOnTheFloorOrAtItsOwnHeight) {
  struct Case {
    double floor;
    uint8_t flags;
    float placed;
  } cases[] = {{12.0, 0, 13.5f}, {5.0, 0, 6.5f}, {15.0, 0, 16.5f}, {4.5, 0, 11.5f}, {15.5, 0, 11.5f}, {12.0, 4, 17.0f},
               {12.0, 0xFB, 13.5f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.floor);
    floor = k.floor;
    PlantU8(0x2AFCDD, k.flags);
    core::ObjectSeedState = 1;  // -> 0x3C88596C
    const uint32_t self = Alloc(kPickupObjectSize);
    memory::FillGuest(self, 0xCD, kPickupObjectSize);
    calls.clear();
    Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float)>(0xCD8DF, self, name, 3.0f, -4.0f, 10.0f);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(memory::Load32(self), kPickupObjectVtable);
    EXPECT_EQ(P(self).baseHeight, k.placed);
    EXPECT_EQ(P(self).restHeight, k.placed);
    EXPECT_EQ(Game(self).position.x, 3.0f);
    EXPECT_EQ(Game(self).position.y, -4.0f);
    EXPECT_EQ(Game(self).position.z, k.placed);
    EXPECT_EQ(P(self).bobPhase, 0x3C88);
    EXPECT_EQ(uint32_t(core::ObjectSeedState), 0x3C88596Cu);
    EXPECT_EQ(P(self).delay, 0);
    EXPECT_EQ(P(self).inFlight, 0);
    EXPECT_EQ(Game(self).stateMaskLow, 0x10200u);
    EXPECT_EQ(calls, (std::vector<std::string>{"base " + world_testing::Hex(name) + " 3 -4 10 0",
                                               "ctor.part " + world_testing::Hex(self + 96),
                                               "mask " + world_testing::Hex(self) + " 10200 2",
                                               "definition " + world_testing::Hex(self),
                                               "list10 " + world_testing::Hex(self), "floor 7A5E0 3 -4 10 2.5",
                                               "place " + world_testing::Hex(self) + " " + world_testing::Num(k.placed)}));
  }
}

TEST_F(PickupObjectTest, DestructorsRestoreTheTableAndFreeOnBitZero) {
  const uint32_t self = Construct();
  memory::Store32(self, 0x1234);
  for (uint32_t flags : {0u, 3u}) {
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xCDA0F, self, flags)), self);
    EXPECT_EQ(memory::Load32(self), kPickupObjectVtable);
    std::vector<std::string> want = {"dtor.part " + world_testing::Hex(self + 96), "dtor.base " + world_testing::Hex(self)};
    if (flags & 1) want.push_back("free " + world_testing::Hex(self));
    EXPECT_EQ(calls, want);
  }
}

// Thrown up at the launch speed, it rises and falls under gravity (speed 2 - 0.5 per step,
// one time step each), lands at the rest height with the bob phase taken from the game tick,
// and bobs from there: rest + amplitude x cos(phase x 900).
TEST_F(PickupObjectTest, FlightRisesFallsLandsAndBobs) {
  floor = 12.0;  // rests at 13.5
  const uint32_t self = Construct();
  Call<Thiscall, void(uint32_t)>(0xCD618, self);
  EXPECT_EQ(P(self).inFlight, 1);
  EXPECT_EQ(P(self).speed, 2.0f);
  EXPECT_EQ(P(self).delay, 53);
  const float heights[] = {15.0f, 16.0f, 16.5f, 16.5f, 16.0f, 15.0f, 13.5f, 11.5f};
  for (float h : heights) {
    Update(self);
    EXPECT_EQ(Game(self).position.z, h);
    EXPECT_EQ(P(self).inFlight, 1);
  }
  state::GameTick = 8191 + 0x30000;  // the phase after landing, so the next bob is at 8192: cos = -1
  Update(self);
  EXPECT_EQ(P(self).inFlight, 0);
  EXPECT_EQ(P(self).speed, 0.0f);
  EXPECT_EQ(Game(self).position.z, 13.5f - 0.25f);  // landed at 13.5, then the first bob
  EXPECT_EQ(P(self).bobPhase, 8192);
  P(self).bobPhase = 0xFFFF;  // wraps to 0: cos = 1
  Update(self);
  EXPECT_EQ(Game(self).position.z, 13.75f);
  EXPECT_EQ(P(self).bobPhase, 0);
}

// A launched item is offered to a hero standing on it only from its 54th active update.
TEST_F(PickupObjectTest, LaunchedItemWaitsOutItsDelay) {
  const uint32_t self = Construct();
  Place(self, 3.0f, -4.0f, 13.5f);
  const uint32_t hero = Hero(0, 3.5f, -4.0f, 1.0f);
  takers = {hero};
  Living({0});
  Call<Thiscall, void(uint32_t)>(0xCD618, self);
  for (int i = 1; i <= 53; ++i) Update(self);
  EXPECT_EQ(Count("collect"), 0);
  EXPECT_EQ(P(self).delay, 0);
  Update(self);
  EXPECT_EQ(Matching("collect"), (std::vector<std::string>{"collect " + world_testing::Hex(self) + " " +
                                                           world_testing::Hex(hero)}));
  EXPECT_TRUE(Called("retire " + world_testing::Hex(self)));
}

// Heroes are asked in the order of the living-player list; a taker ends the test, a refusal
// passes it to the next. Reach is the sum of both radii (planar distance, strictly inside).
TEST_F(PickupObjectTest, PlayersAreOfferedTheItemInListOrder) {
  const uint32_t self = Construct();
  Place(self, 3.0f, -4.0f, 13.5f);
  Obj(self).radius = 1.0f;
  const uint32_t first = Hero(0, 3.0f, -2.0f, 1.5f);   // distance 2 < 2.5
  const uint32_t second = Hero(1, 5.0f, -4.0f, 1.5f);  // distance 2 < 2.5
  Living({1, 0});
  takers = {first, second};
  Update(self);
  EXPECT_EQ(Matching("collect"), (std::vector<std::string>{"collect " + world_testing::Hex(self) + " " +
                                                           world_testing::Hex(second)}));
  EXPECT_EQ(Count("retire"), 1);

  calls.clear();
  takers = {first};
  Update(self);
  EXPECT_EQ(Matching("collect").size(), 2u);
  EXPECT_EQ(Matching("collect").back(), "collect " + world_testing::Hex(self) + " " + world_testing::Hex(first));
  EXPECT_EQ(Count("retire"), 1);

  calls.clear();
  takers.clear();
  Obj(first).radius = Obj(second).radius = 1.0f;  // distance 2 is not inside 2
  Update(self);
  EXPECT_EQ(Count("collect"), 0);
  EXPECT_EQ(Count("retire"), 0);
}

// Out of activation range the item neither moves nor counts down, and the test's answer is
// kept.
TEST_F(PickupObjectTest, OutOfRangeNeitherMovesNorCounts) {
  const uint32_t self = Construct();
  Call<Thiscall, void(uint32_t)>(0xCD618, self);
  Hero(0, 3.0f, -4.0f, 5.0f);
  Living({0});
  P(self).active = 0xEE;
  active = false;
  const math::Vec3f before = Game(self).position;
  Update(self);
  EXPECT_EQ(P(self).active, 0);
  EXPECT_EQ(P(self).delay, 53);
  EXPECT_EQ(P(self).speed, 2.0f);
  EXPECT_EQ(Game(self).position.z, before.z);
  EXPECT_EQ(calls, (std::vector<std::string>{"activation " + world_testing::Hex(self) + " 600"}));
  active = true;
  P(self).active = 0xEE;
  Update(self);
  EXPECT_EQ(P(self).active, 1);
  EXPECT_EQ(P(self).delay, 52);
}

}  // namespace
}  // namespace world
