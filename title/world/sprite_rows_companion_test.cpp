/*
 * Checks the companion against a fake owner by comparing logged text: the fakes append guest calls
 * to a shared log, and the tests match or count its lines. The fixture sets companion fields by
 * hand, so the sprite and trail tests do not depend on the constructor. Expected strings follow
 * from the planted constants and the owner's placement. The log grows until a test clears it, so a
 * second run within a test starts with a clear.
 */
#include "title/world/sprite_rows_companion.h"

#include "title/world/test_companion_owner.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using test_hazards::CompanionTest;
using test_hazards::HzHex;
using test_hazards::HzNum;

class SpriteRowsCompanionTest : public CompanionTest {
 protected:
  void SetUp() override {
    CompanionTest::SetUp();
    PlantF32(0x1B4E60, 100.0f);
    PlantF32(0x1B4A0C, 0.5f);
    // Several planted values reappear in the expected text: 0.125, 6 and 7E57 in the sprite lines,
    // 0.75 in the create lines. 60 scales brightness into the alpha of the move lines.
    PlantF32(0x1B4A68, 0.125f);
    PlantF32(0x1B7F10, 6.0f);
    PlantF32(0x1B4A20, 0.25f);
    PlantF32(0x1B4A48, 0.5f);
    PlantF32(0x1B671C, 2.0f);
    PlantF32(0x1B4A70, 60.0f);
    PlantF32(0x1B4FD4, 0.75f);
    PlantU32(0x2C2FD8, 0x7E57);
    self = Alloc(56);
    R().owner = owner;
    R().brightness = 1.0f;
    R().countdown = 90;
    Fake<Cdecl, uint8_t(int32_t)>(0x131CB8, [this](int32_t p) {
      Log("chance " + std::to_string(p));
      return chance;
    });
    // Logs the request without storing the mode, so the owner keeps its old mode for the rest of
    // the call that asked.
    Fake<Thiscall, void(uint32_t, int32_t)>(0xFA3DE, [this](uint32_t o, int32_t m) {
      Log("set mode " + std::to_string(m) + (o == owner ? "" : " other"));
    });
  }
  SpriteRowsCompanion& R() { return memory::Ref<SpriteRowsCompanion>(self); }
  void Update() { Call<Thiscall, void(uint32_t)>(0xF9D82, self); }
  void TrailRows() { Call<Thiscall, void(uint32_t)>(0xFF3B3, self); }

  uint32_t self = 0;
  // Answer of the faked chance call; nonzero makes an owner in mode 1 skip its sprites and trail
  // rows for that run.
  uint8_t chance = 0;
};

TEST_F(SpriteRowsCompanionTest, Constructs) {
  // The fill shows which bytes the constructor leaves alone: pad41 must still hold 0x6B
  // afterwards.
  memory::FillGuest(self, 0x6B, 56);
  memory::StoreF32(owner + 24, 2.5f);
  Fake<Cdecl, void(uint32_t)>(0x5DBEF, [this](uint32_t o) { Log(o == owner ? "pending" : "pending other"); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xF9D01, self, owner)), self);
  EXPECT_EQ(R().vtable, 0x1C60A4u);
  EXPECT_EQ(R().owner, owner);
  EXPECT_EQ(R().rows[0] | R().rows[1] | R().rows[2], 0u);
  EXPECT_EQ(R().top, 40.0f);
  EXPECT_EQ(R().base, 30.0f);
  EXPECT_EQ(R().word28, 0);
  EXPECT_EQ(R().word32, 1);
  EXPECT_EQ(R().extent, memory::Load32(owner + 24));
  EXPECT_EQ(R().byte40, 1);
  EXPECT_EQ(R().pad41[0], 0x6B);
  EXPECT_EQ(R().row0, 0u);
  EXPECT_EQ(R().countdown, 90);
  EXPECT_EQ(R().brightness, 1.0f);
  EXPECT_EQ(calls.back(), "pending");
}

TEST_F(SpriteRowsCompanionTest, FourRowsOfSpritesAcrossTheOwner) {
  Update();
  // P = (10, 18, 35), Q = (10, 22, 35); rows at 35, 32.5, 30, 27.5; t = 0, 0.25, 0.5, 0.75.
  ASSERT_EQ(Count("sprite"), 16);
  EXPECT_EQ(Matching("sprite")[0], "sprite 10,18,35 0.125 6 150 50 200 100 7E57 0 6");
  // t steps by the planted 0.25 from P towards Q, so y = 18 + 4 x 0.25 = 19. Index 15 is the last
  // row at t = 0.75, where y = 18 + 3 = 21.
  EXPECT_EQ(Matching("sprite")[1], "sprite 10,19,35 0.125 6 150 50 200 100 7E57 0 6");
  EXPECT_EQ(Matching("sprite")[15], "sprite 10,21,27.5 0.125 6 150 50 200 100 7E57 0 6");
  EXPECT_EQ(Count("slot 7"), 3);
  EXPECT_EQ(Count("side"), 2);
  // A spacing of 1.0 or more still puts one sprite at P per row.
  PlantF32(0x1B4A20, 1.5f);
  calls.clear();
  Update();
  EXPECT_EQ(Matching("sprite"), (std::vector<std::string>{"sprite 10,18,35 0.125 6 150 50 200 100 7E57 0 6",
                                                          "sprite 10,18,32.5 0.125 6 150 50 200 100 7E57 0 6",
                                                          "sprite 10,18,30 0.125 6 150 50 200 100 7E57 0 6",
                                                          "sprite 10,18,27.5 0.125 6 150 50 200 100 7E57 0 6"}));
}

TEST_F(SpriteRowsCompanionTest, OwnerModeGatesTheSprites) {
  struct Case {
    int32_t mode;
    uint8_t chance;
    int sprites;
    int chances;
  };
  // A nonzero chance suppresses the sprites, but it is drawn only in mode 1: mode 0 ignores the
  // planted 1 and queues all 16, and mode 2 neither draws nor queues.
  for (const Case& k : std::vector<Case>{{0, 1, 16, 0}, {1, 1, 0, 1}, {1, 0, 16, 1}, {2, 0, 0, 0}}) {
    O().mode = k.mode;
    chance = k.chance;
    calls.clear();
    Update();
    EXPECT_EQ(Count("sprite"), k.sprites) << k.mode;
    EXPECT_EQ(Count("chance 75"), k.chances) << k.mode;
  }
}

TEST_F(SpriteRowsCompanionTest, TrailRowsLaidDownwardFromRowZero) {
  TrailRows();
  // A = (10, 16, 35), B = (10, 24, 35); rows 1..3 step 2.5 down; alpha 1.0 x 60.
  EXPECT_EQ(Matching("create"), (std::vector<std::string>{"create 10,16,35 10,24,35 900 32 0.75 1 FFFFFFF6",
                                                          "create 10,16,32.5 10,24,32.5 900 32 0.75 1 FFFFFFF6",
                                                          "create 10,16,30 10,24,30 900 32 0.75 1 FFFFFFF6",
                                                          "create 10,16,27.5 10,24,27.5 900 32 0.75 1 FFFFFFF6"}));
  EXPECT_EQ(Matching("move"), (std::vector<std::string>{"move 1 10,16,35 10,24,35 60 900", "move 2 10,16,32.5 10,24,32.5 60 900",
                                                        "move 3 10,16,30 10,24,30 60 900",
                                                        "move 4 10,16,27.5 10,24,27.5 60 900"}));
  // Handles are handed out from 1 in laying order, so row0 gets 1 and the three words of rows get
  // 2 to 4; 0 means no pair.
  EXPECT_EQ(R().row0, 1u);
  EXPECT_EQ(R().rows[0], 2u);
  EXPECT_EQ(R().rows[2], 4u);
  // Active pairs are only moved; an expired one is made again, and with none free the word is 0
  // and still moved.
  pairs[2] = false;
  while (pairs.size() < 40) pairs.push_back(true);
  calls.clear();
  TrailRows();
  // pairs[2] belongs to handle 3, the one held in rows[1], so just that row asks for a new pair;
  // with 40 slots taken the attempt yields 0.
  EXPECT_EQ(Count("create"), 1);
  EXPECT_EQ(R().rows[1], 0u);
  EXPECT_EQ(Matching("move")[2], "move 0 10,16,30 10,24,30 60 900");
}

TEST_F(SpriteRowsCompanionTest, CountdownInModeOne) {
  O().mode = 1;
  chance = 1;
  TrailRows();
  EXPECT_EQ(R().countdown, 89);
  // 89 x 0.5 = 44.5: once counting starts, brightness is derived from the countdown and the
  // initial 1.0 is lost.
  EXPECT_EQ(R().brightness, 44.5f);
  // The nonzero chance ends the run after the countdown step, before any create or move.
  EXPECT_EQ(calls, (std::vector<std::string>{"chance 75"}));
  // Reaching 0 is not yet the end.
  R().countdown = 1;
  calls.clear();
  TrailRows();
  EXPECT_EQ(R().countdown, 0);
  EXPECT_EQ(Count("set mode"), 0);
  EXPECT_EQ(R().brightness, 0.0f);
  // The run that takes it below 0 sets mode 2 first, then the brightness from -1, then the chance.
  R().countdown = 0;
  chance = 0;
  calls.clear();
  TrailRows();
  EXPECT_EQ(R().countdown, -1);
  EXPECT_EQ(R().brightness, -0.5f);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "set mode 2");
  EXPECT_EQ(calls[1], "chance 75");
  // The negative brightness carries through to the alpha: -0.5 x 60 = -30.
  EXPECT_EQ(Matching("move")[0], "move 1 10,16,35 10,24,35 -30 900");
  // Mode 0 leaves the countdown; mode 2 does nothing.
  for (int32_t mode : {0, 2}) {
    O().mode = mode;
    R().countdown = 7;
    calls.clear();
    TrailRows();
    EXPECT_EQ(R().countdown, 7);
    EXPECT_EQ(Count("chance"), 0);
    EXPECT_EQ(Count("move"), mode == 0 ? 4 : 0);
  }
}

}  // namespace
}  // namespace world
