/*
 * Calls the hero's service routines by their addresses on a hero allocated in guest memory and
 * tied to player slot 1. Simple accessors are checked through the fields they change. Routines
 * that call out get planted function tables and fakes, which check their arguments and record the
 * order of the calls. The vectors and counters that the fakes capture are locals of each test, so
 * a test resets them itself between runs.
 */
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class HeroServicesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    // Player 1 rather than 0, so a routine that ignores the index and uses the first slot is
    // caught.
    Hero(hero).player = 1;
    // The link is needed in both directions: the health accessors go from hero to slot, the speed
    // scale from slot to hero.
    PlayerSlotOf(1).hero = hero;
  }
  uint32_t hero = 0;
};

// The first apply has nothing pending and must leave 4 and 9 untouched. After a request it moves 4
// to previous and clears the request.
TEST_F(HeroServicesTest, CarryModeRequestIsAppliedOnce) {
  Hero(hero).carryMode = 4;
  Hero(hero).previousCarryMode = 9;
  Hero(hero).requestedCarryMode = -1;
  Call<Thiscall, void(uint32_t)>(kApplyRequestedSubStateAt, hero);
  EXPECT_EQ(Hero(hero).carryMode, 4);
  EXPECT_EQ(Hero(hero).previousCarryMode, 9);
  // Mode 0 is a real request; -1 is the value that means none.
  Call<Thiscall, void(uint32_t, int32_t)>(kRequestSubStateAt, hero, 0);
  EXPECT_EQ(Hero(hero).requestedCarryMode, 0);
  Call<Thiscall, void(uint32_t)>(kApplyRequestedSubStateAt, hero);
  EXPECT_EQ(Hero(hero).carryMode, 0);
  EXPECT_EQ(Hero(hero).previousCarryMode, 4);
  EXPECT_EQ(Hero(hero).requestedCarryMode, -1);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(kGetSubStateAt, hero)), 0);
}

// The accessors get hero + 88 and must find their way back to slot 1. Slot 0 is checked as well,
// to show that the write did not land there.
TEST_F(HeroServicesTest, HealthThroughTheSecondBase) {
  const uint32_t second = hero + 88;
  Call<Thiscall, void(uint32_t, float)>(kSetMaxHealthAt, second, 80.0f);
  EXPECT_EQ(PlayerSlotOf(1).maxHealth, 80.0f);
  EXPECT_EQ(PlayerSlotOf(0).maxHealth, 0.0f);
  // 95 is above the maximum of 80 and is stored as 80; 79.5 below it is stored exactly.
  Call<Thiscall, void(uint32_t, float)>(kSetHealthAt, second, 95.0f);
  EXPECT_EQ(PlayerSlotOf(1).health, 80.0f);
  Call<Thiscall, void(uint32_t, float)>(kSetHealthAt, second, 79.5f);
  EXPECT_EQ(PlayerSlotOf(1).health, 79.5f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(kGetHealthAt, second)), 79.5);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(kGetMaxHealthAt, second)), 80.0);
}

TEST_F(HeroServicesTest, PadButtonInAnyOfTheThreeWords) {
  const uint32_t pad = Alloc(56);
  PlantU32(pad + 12, 0x1);
  PlantU32(pad + 16, 0x2);
  PlantU32(pad + 20, 0x4);
  // A decoy just behind the three words: the button in mask 8 is set here and must not be found.
  PlantU32(pad + 24, 0x8);
  for (uint32_t mask : {1u, 2u, 4u}) EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kIsPadButtonDownAt, pad, mask)), 1u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kIsPadButtonDownAt, pad, 8u)), 0u);
}

// The planted factors are exact in binary, so the products can be compared for equality: 2.0 *
// 0.75 * 1.25 = 1.875, and 0.46875 when the mode byte selects 0.5.
TEST_F(HeroServicesTest, SpeedScaleOfAPlayer) {
  PlantF32(0x1B49DC, 0.5f);
  PlantF32(0x1BCF60, 2.0f);
  PlantF32(0x1BCF5C, 3.0f);
  PlantF32(0x2C2FB0, 1.25f);
  PlayerSlotOf(1).speedScale = 0.75f;
  EXPECT_EQ((Call<Cdecl, double(int32_t)>(kGetPlayerSpeedScaleAt, 1)), 2.0 * 0.75 * 1.25);
  PlantU8(0x316AC2, 1);
  EXPECT_EQ((Call<Cdecl, double(int32_t)>(kGetPlayerSpeedScaleAt, 1)), 0.5 * 0.75 * 1.25);
  PlantU8(0x316AC2, 0);
  PlayerSlotOf(1).speedScale = 4.0f;
  // Uncapped this would be 2.0 * 4.0 * 1.25 = 10.
  EXPECT_EQ((Call<Cdecl, double(int32_t)>(kGetPlayerSpeedScaleAt, 1)), 3.0);  // capped
  Hero(hero).currentState = 3;
  EXPECT_EQ((Call<Cdecl, double(int32_t)>(kGetPlayerSpeedScaleAt, 1)), 0.0);
  // Without a player the default hero is asked, and the slot's factor is not applied.
  const uint32_t other = Alloc(2048);
  PlantU32(0x44A7D4, other);
  // The hero of slot 1 is still in state 3, so a result of 2.5 shows that the other hero's state
  // was used. 2.5 also stays below the cap.
  EXPECT_EQ((Call<Cdecl, double(int32_t)>(kGetPlayerSpeedScaleAt, -1)), 2.0 * 1.25);
  Hero(other).currentState = 3;
  EXPECT_EQ((Call<Cdecl, double(int32_t)>(kGetPlayerSpeedScaleAt, -1)), 0.0);
}

}  // namespace
}  // namespace hero

namespace hero {
namespace {

// Follows a power from its slot to the start call, then breaks each of the three conditions in
// turn.
TEST_F(HeroServicesTest, StartEquippedPower) {
  // Large enough to contain the name's address at offset 260.
  const uint32_t descriptor = Alloc(300);
  // Slot 2 is the question whether the power may start and slot 4 the start itself; the other
  // entries are 0.
  PlantU32(descriptor, MakeVtable({0, 0, 0x0F7020, 0, 0x0F7040}));
  PlayerSlotOf(1).powers[3] = {42, 1};
  std::vector<std::string> calls;
  uint32_t known = descriptor;
  uint8_t levelByte = 3;
  // Garbage above the low byte, so the routine must look at that byte alone.
  uint32_t allow = 0xFFFFFF01;
  Fake<guest::Cdecl, uint32_t(int32_t)>(0x6A089, [&](int32_t id) {
    calls.push_back("descriptor " + std::to_string(id));
    return known;
  });
  Fake<guest::Cdecl, uint8_t(uint32_t, uint32_t)>(0x70BB1, [&](uint32_t slot, uint32_t name) {
    EXPECT_EQ(slot, PlayerSlotAddress(1));
    EXPECT_EQ(name, descriptor + 260);
    return levelByte;
  });
  Fake<guest::Cdecl, int32_t(int32_t)>(0x69C6E, [&](int32_t level) {
    calls.push_back("effective " + std::to_string(level));
    // Adding 10 separates the stored level 3 from the effective 13, so passing the wrong one shows
    // in the log.
    return level + 10;
  });
  Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x0F7020, [&](uint32_t d, uint32_t h, int32_t level) {
    EXPECT_EQ(d, descriptor);
    EXPECT_EQ(h, hero);
    calls.push_back("may " + std::to_string(level));
    return allow;
  });
  const uint32_t position = Alloc(16);
  PlantU32(hero, MakeVtable({0, 0x0F7060, 0, 0x0F7070}));
  Fake<guest::Thiscall, uint32_t(uint32_t)>(0x0F7060, [&](uint32_t o) {
    calls.push_back(o == hero ? "position" : "position ?");
    return position;
  });
  Fake<guest::Thiscall, uint32_t(uint32_t)>(0x0F7070, [&](uint32_t o) {
    calls.push_back(o == hero ? "heading" : "heading ?");
    // The low half 0x8001 reads as -32767 when signed. The upper half is noise that must be
    // dropped.
    return 0xABCD8001u;
  });
  Fake<guest::Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(
      0x0F7040, [&](uint32_t d, int32_t level, uint32_t h, uint32_t p, int32_t heading) {
        EXPECT_EQ(d, descriptor);
        EXPECT_EQ(h, hero);
        EXPECT_EQ(p, position);
        calls.push_back("start " + std::to_string(level) + " " + std::to_string(heading));
        return 0u;
      });
  const uint32_t esp = c.esp;
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, int32_t)>(kStartEquippedPowerAt, hero, 3)), descriptor);
  // The routine and the calls it makes must leave the guest stack pointer where it was.
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(calls, (std::vector<std::string>{"descriptor 42", "effective 3", "may 13", "heading", "position",
                                             "effective 3", "start 13 -32767"}));
  // Refused, no level, no descriptor: 0 and nothing started.
  for (int k = 0; k < 3; ++k) {
    calls.clear();
    // Pass 0 refuses with a word that is nonzero but has a zero low byte, pass 1 gives level 0 and
    // pass 2 finds no descriptor. Resetting all three values each time leaves one cause per pass.
    allow = k == 0 ? 0xFFFFFF00 : 1;
    levelByte = k == 1 ? 0 : 3;
    known = k == 2 ? 0 : descriptor;
    EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t, int32_t)>(kStartEquippedPowerAt, hero, 3)), 0u);
    // Looks for "start" at the beginning of an entry; the earlier questions may still have been
    // logged.
    for (const std::string& s : calls) EXPECT_EQ(s.rfind("start", 0), std::string::npos);
  }
}

}  // namespace
}  // namespace hero

namespace hero {
namespace {

TEST_F(HeroServicesTest, TrailFollowsNodeSeventeen) {
  std::vector<std::string> calls;
  uint32_t matrixAt = 0;
  Fake<guest::Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A2E5, [&](uint32_t out, uint32_t o, int32_t node) {
    EXPECT_EQ(o, hero);
    // Remembered so that the beam update can be checked to receive the same matrix buffer that was
    // filled here.
    matrixAt = out;
    calls.push_back("matrix " + std::to_string(node));
    return out;
  });
  const uint32_t beam = Alloc(128);
  Fake<guest::Thiscall, void(uint32_t, float, uint32_t, uint32_t)>(0x65039, [&](uint32_t b, float rate, uint32_t mode, uint32_t dir) {
    EXPECT_EQ(b, beam);
    EXPECT_EQ(rate, 0.75f);
    EXPECT_EQ(mode, 4u);
    EXPECT_EQ(memory::LoadF32(dir), 1.0f);
    EXPECT_EQ(memory::LoadF32(dir + 4), 0.0f);
    calls.push_back("start");
  });
  Fake<guest::Thiscall, void(uint32_t, uint32_t, float)>(0x67B52, [&](uint32_t b, uint32_t m, float dt) {
    EXPECT_EQ(b, beam);
    EXPECT_EQ(m, matrixAt);
    EXPECT_EQ(dt, 0.25f);
    calls.push_back("update");
  });
  PlantF32(0x1B4FD4, 0.75f);
  PlantF32(0x1B3D70, 1.0f);
  PlantF32(0x1B479C, 0.25f);
  // The hero has no beam yet, so not even the matrix may be asked for.
  Call<guest::Thiscall, void(uint32_t)>(kUpdateTrailAt, hero);
  EXPECT_TRUE(calls.empty());
  Hero(hero).powerBeam = beam;
  Call<guest::Thiscall, void(uint32_t)>(kUpdateTrailAt, hero);
  EXPECT_EQ(calls, (std::vector<std::string>{"matrix 17", "start", "update"}));
}

TEST_F(HeroServicesTest, PositionCue) {
  const uint32_t position = Alloc(16);
  PlantF32(position, 1.5f), PlantF32(position + 4, 2.5f), PlantF32(position + 8, 3.5f);
  PlantU32(hero, MakeVtable({0, 0x0F7160}));
  // The mask comes from slot 5 of the table at hero + 88, while the position uses slot 1 of the
  // table at the hero's start. Separate tables show which base each call went through.
  PlantU32(hero + 88, MakeVtable({0, 0, 0, 0, 0, 0x0F7150}));
  uint64_t mask = 0;
  Fake<guest::Thiscall, uint64_t(uint32_t)>(0x0F7150, [&](uint32_t self) {
    EXPECT_EQ(self, hero + 88);
    return mask;
  });
  Fake<guest::Thiscall, uint32_t(uint32_t)>(0x0F7160, [&](uint32_t o) {
    EXPECT_EQ(o, hero);
    return position;
  });
  std::vector<std::vector<float>> cues;
  Fake<guest::Cdecl, void(int32_t, float, float, float, uint32_t)>(0x462D4, [&](int32_t p, float x, float y, float z, uint32_t f) {
    // The player and the flag are stored as floats so that a whole cue compares as one vector.
    cues.push_back({float(p), x, y, z, float(f)});
  });
  // Every bit except bit 35 is set, so the flag must be 0. The second mask has bit 35 alone and
  // must give 1.
  mask = 0xFFFFFFF7FFFFFFFFull;
  Call<guest::Thiscall, void(uint32_t)>(kEmitPositionCueAt, hero);
  mask = 0x0000000800000000ull;
  Call<guest::Thiscall, void(uint32_t)>(kEmitPositionCueAt, hero);
  EXPECT_EQ(cues, (std::vector<std::vector<float>>{{1, 1.5f, 2.5f, 3.5f, 0}, {1, 1.5f, 2.5f, 3.5f, 1}}));
}

}  // namespace
}  // namespace hero
