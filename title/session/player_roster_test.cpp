/*
 * Checks the roster routines through their guest addresses: the list rebuild, the rumble, the two
 * nearness tests and the recording of positions. The fixture plants the image constants and builds
 * small hero objects in guest memory, whose vtable leads to a faked position call. The other fakes
 * answer from fixture members, which a test sets before the call, and the rumble requests are
 * collected for comparison. Several tests plant the lists or stale values directly, so that each
 * routine is checked apart from the one that would normally run before it.
 */
#include "title/session/player_roster.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"

namespace session {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t RosterTestEntry(uint32_t k) { return dispatch::TitleEntry(16, 0xD60 + k); }
constexpr uint32_t kRosterTestPlayerCount = 0x1E0010;
constexpr uint32_t kRosterTestSlots = 0x44A820;
constexpr uint32_t kRosterTestOverlay = 0x2C44EC;
constexpr uint32_t kRosterTestShake = 0x2C2FB4;
constexpr uint32_t kRosterTestViewMode = 0x1DEFC5;
constexpr uint32_t kRosterTestStartup = 0x316AC2;

class PlayerRosterTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Planted so that results can be worked out by hand: a strength of 3 is clamped to 0.75, and
    // 0.75 times 4 gives a duration of 3.
    PlantF32(0x1B4FE8, 0.75f);  // the strongest rumble
    PlantF32(0x1B4A20, 4.0f);   // strength to duration
    PlantF32(0x1B3D48, 0.5f);   // the health a rumble needs to exceed
    PlantF32(0x1B7F00, 6.0f);   // the view centre's half width
    PlantU32(kRosterTestPlayerCount, 2);
    // Slot 1 is the one the roster calls for a position; slot 0 is left empty.
    heroVtable = MakeVtable({0, RosterTestEntry(1)});
    Fake<Thiscall, uint32_t(uint32_t)>(RosterTestEntry(1), [this](uint32_t hero) {
      ++positionAsks;
      // Points at the x, y and z that Hero() stores, and the counter records how often a position
      // was asked for.
      return hero + 0x10;
    });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t hero) { return memory::Load64(hero + 0x40); });
    // The slot reported as AI driven; at -1 no player matches, so all count as pad players.
    Fake<Cdecl, bool(int32_t)>(0x7ED0F, [this](int32_t i) { return i == activeSlot ? 1u : 0u; });
    Fake<Cdecl, uint32_t(int32_t)>(0x140460, [this](int32_t i) { return i == refused ? 0u : 1u; });
    Fake<Cdecl, uint32_t()>(0x22025, [this] { return modalPending; });
    // Ports start at 20, so a player index passed in place of a port would show.
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED93, [](int32_t i) { return uint32_t(20 + i); });
    Fake<Cdecl, void(int32_t, float, float)>(0x5DF65, [this](int32_t port, float duration, float level) {
      rumbles.push_back({float(port), duration, level});
    });
  }
  // A hero at (x, y, z), alive unless dead.
  uint32_t Hero(int32_t player, float x, float y, float z, bool dead = false) {
    // Only what the routines touch is laid out: the vtable at 0, the position at 0x10 and the
    // 64-bit state mask at 0x40.
    const uint32_t h = Alloc(0x60);
    memory::Store32(h, heroVtable);
    memory::StoreF32(h + 0x10, x);
    memory::StoreF32(h + 0x14, y);
    memory::StoreF32(h + 0x18, z);
    // The two masks differ only in bit 0x800000, the dead state.
    memory::Store64(h + 0x40, dead ? 0x10800000ull : 0x10000000ull);
    PlantU32(kRosterTestSlots + 184 * uint32_t(player) + 0x6C, h);
    // Above the planted floor of 0.5, so a fresh hero can rumble unless the test lowers its
    // health.
    PlantF32(kRosterTestSlots + 184 * uint32_t(player) + 0x0C, 1.0f);
    return h;
  }
  uint32_t Point(float x, float y) {
    const uint32_t p = Alloc(12);
    memory::StoreF32(p, x);
    memory::StoreF32(p + 4, y);
    // A height far from any hero, so a nearness test that looked at z would fail.
    memory::StoreF32(p + 8, 999.0f);
    return p;
  }
  void Rumble(float strength, uint32_t recordOnly) {
    Call<Cdecl, void(float, uint32_t)>(0x453C2, strength, recordOnly);
    // The stack pointer must be back where it began, which shows the routine and the call left the
    // stack balanced.
    EXPECT_EQ(c.esp, kStackTop);
  }
  uint32_t Near(uint32_t p, float r) { return Call<Cdecl, uint32_t(uint32_t, float)>(0x45EFD, p, r); }
  std::vector<int32_t> List(uint32_t at, uint32_t count) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < int32_t(memory::Load32(count)); ++i) v.push_back(int32_t(memory::Load32(at + 4 * i)));
    return v;
  }

  uint32_t heroVtable = 0, modalPending = 0;
  int32_t activeSlot = -1, refused = -1, positionAsks = 0;
  std::vector<std::vector<float>> rumbles;
};

TEST_F(PlayerRosterTest, TheListsTakeLivingHeroesBySlotState) {
  PlantU32(kRosterTestPlayerCount, 3);
  // Stale bytes over the lists and their counts, so a count the routine failed to reset would not
  // pass as 0.
  memory::FillGuest(0x2C2F74, 0xEE, 0x30);
  PlantU32(0x2C2F9C, 7);  // the connected count before the rebuild
  PlantU32(0x2C2F90, 0x5A5A);  // the word between the lists stays
  Hero(0, 0, 0, 0, true);
  Hero(1, 0, 0, 0);
  Hero(2, 0, 0, 0);
  // Player 1 is AI driven and player 2 is not reported as connected, so each of the three lists
  // comes out different.
  activeSlot = 1;
  refused = 2;
  Call<Cdecl, void()>(0x45DD9);
  EXPECT_EQ(List(0x2C2F84, 0x2C2F94), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(List(0x2C2F74, 0x2C2F8C), (std::vector<int32_t>{2}));
  EXPECT_EQ(List(0x2C2F7C, 0x2C2F9C), (std::vector<int32_t>{1}));
  EXPECT_EQ(memory::Load32(0x2C2F98), 7u);
  EXPECT_EQ(int32_t(memory::Load32(0x2C2FA0)), 1);
  EXPECT_EQ(memory::Load32(0x2C2F90), 0x5A5Au);
}

TEST_F(PlayerRosterTest, OneDeadHeroOfTwoLeavesTheOther) {
  Hero(0, 0, 0, 0, true);
  Hero(1, 0, 0, 0);
  // A stale index that the rebuild has to replace.
  PlantU32(0x2C2FA0, 9);
  Call<Cdecl, void()>(0x45DD9);
  EXPECT_EQ(List(0x2C2F84, 0x2C2F94), (std::vector<int32_t>{1}));
  EXPECT_EQ(List(0x2C2F74, 0x2C2F8C), (std::vector<int32_t>{1}));
  EXPECT_EQ(List(0x2C2F7C, 0x2C2F9C), (std::vector<int32_t>{1}));
  EXPECT_EQ(int32_t(memory::Load32(0x2C2FA0)), 1);
  // Player 0 is dead and player 1 now has no hero, so every list must come out empty and the first
  // connected player must be -1.
  PlantU32(0x44A820 + 184 + 0x6C, 0);
  Call<Cdecl, void()>(0x45DD9);
  EXPECT_EQ(int32_t(memory::Load32(0x2C2FA0)), -1);
  EXPECT_EQ(memory::Load32(0x2C2F94) | memory::Load32(0x2C2F8C) | memory::Load32(0x2C2F9C), 0u);
  // The one player connected in the first rebuild, kept as the previous count by the second.
  EXPECT_EQ(memory::Load32(0x2C2F98), 1u);
}

TEST_F(PlayerRosterTest, TheFirstConnectedPlayerIsTheLowestIndex) {
  Hero(0, 0, 0, 0);
  Hero(1, 0, 0, 0);
  Call<Cdecl, void()>(0x45DD9);
  EXPECT_EQ(List(0x2C2F7C, 0x2C2F9C), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(int32_t(memory::Load32(0x2C2FA0)), 0);
}

TEST_F(PlayerRosterTest, PadPlayersAboveTheHealthFloorRumbleWithTheClampedStrength) {
  Hero(0, 0, 0, 0);
  Hero(1, 0, 0, 0);
  // The pad list is planted in the order 1, 0, so the requests for ports 21 and then 20 show that
  // list order is followed, not slot order.
  PlantU32(0x2C2F74, 1);
  PlantU32(0x2C2F78, 0);
  PlantU32(0x2C2F8C, 2);
  PlantF32(kRosterTestShake, 0.25f);
  Rumble(3.0f, 0);
  EXPECT_EQ(memory::LoadF32(kRosterTestShake), 0.75f);
  // The 3.0 here is the duration, 0.75 times 4, and not the strength passed in; without the clamp
  // it would be 12.
  EXPECT_EQ(rumbles, (std::vector<std::vector<float>>{{21, 3.0f, 1.0f}, {20, 3.0f, 1.0f}}));
  rumbles.clear();
  PlantF32(0x44A820 + 0x0C, 0.5f);  // exactly the floor: no rumble
  // Player 1 loses its hero, so both players are now skipped, each for a different reason.
  PlantU32(0x44A820 + 184 + 0x6C, 0);
  Rumble(0.5f, 0);
  EXPECT_TRUE(rumbles.empty());
  EXPECT_EQ(memory::LoadF32(kRosterTestShake), 0.75f);  // only grows here
}

TEST_F(PlayerRosterTest, ARecordOnlyRumbleRaisesTheShakeAndRequestsNothing) {
  Hero(0, 0, 0, 0);
  PlantU32(0x2C2F74, 0);
  PlantU32(0x2C2F8C, 1);
  PlantF32(kRosterTestShake, 0.25f);
  Rumble(0.5f, 1);
  EXPECT_EQ(memory::LoadF32(kRosterTestShake), 0.5f);
  EXPECT_TRUE(rumbles.empty());
}

TEST_F(PlayerRosterTest, AnOverlayOrAPendingModalScreenStopsTheRumble) {
  Hero(0, 0, 0, 0);
  PlantU32(0x2C2F74, 0);
  PlantU32(0x2C2F8C, 1);
  PlantF32(kRosterTestShake, 0.25f);
  // The overlay word and the pending modal screen are tried one at a time, so each must stop the
  // rumble alone.
  PlantU32(kRosterTestOverlay, 1);
  Rumble(0.5f, 0);
  PlantU32(kRosterTestOverlay, 0);
  modalPending = 1;
  Rumble(0.5f, 0);
  EXPECT_EQ(memory::LoadF32(kRosterTestShake), 0.25f);
  EXPECT_TRUE(rumbles.empty());
}

TEST_F(PlayerRosterTest, NearnessToAPlayerIsInclusiveOnEveryEdge) {
  // Placed in slot 1, so the search has to go past an empty slot 0.
  Hero(1, 100.0f, -40.0f, 0);
  PlantU32(kRosterTestSlots + 0x6C, 0);  // player 0 has no hero
  struct Case {
    float x, y;
    uint32_t near;
  };
  // With a radius of 2.5 the box runs from 97.5 to 102.5 in x and from -42.5 to -37.5 in y. The
  // outside points miss by 0.25, and all these values are exact in binary, so no rounding blurs
  // the edges.
  for (const Case& k : {Case{102.5f, -40.0f, 1}, Case{97.5f, -42.5f, 1}, Case{100.0f, -37.5f, 1},
                        Case{102.75f, -40.0f, 0}, Case{97.25f, -40.0f, 0}, Case{100.0f, -42.75f, 0},
                        Case{100.0f, -37.25f, 0}}) {
    EXPECT_EQ(Near(Point(k.x, k.y), 2.5f), k.near) << k.x << " " << k.y;
  }
  positionAsks = 0;
  EXPECT_EQ(Near(Point(100.0f, -40.0f), 2.5f), 1u);
  // The point passes all four comparisons, and each asks for the position anew.
  EXPECT_EQ(positionAsks, 4);
}

TEST_F(PlayerRosterTest, NoHeroIsNeverNear) {
  EXPECT_EQ(Near(Point(0, 0), 1000.0f), 0u);
}

TEST_F(PlayerRosterTest, InViewCentreModeTheViewCentreDecides) {
  // A hero at the origin, there to show that it is ignored while the view centre decides.
  Hero(0, 0, 0, 0);
  PlantU8(kRosterTestViewMode, 1);
  PlantF32(0x446698, 10.0f);
  PlantF32(0x44669C, 20.0f);
  EXPECT_EQ(Near(Point(12.5f, 17.5f), 2.5f), 1u);
  EXPECT_EQ(Near(Point(7.5f, 22.5f), 2.5f), 1u);
  EXPECT_EQ(Near(Point(7.25f, 20.0f), 2.5f), 0u);
  EXPECT_EQ(Near(Point(10.0f, 22.75f), 2.5f), 0u);
  EXPECT_EQ(Near(Point(12.75f, 20.0f), 2.5f), 0u);
  EXPECT_EQ(Near(Point(0, 0), 2.5f), 0u);  // the hero at the point does not count
  EXPECT_EQ(positionAsks, 0);
  PlantU8(kRosterTestViewMode, 0);  // the view-centre test ignores the mode byte
  // The half width is 6 around (10, 20), so x = 16 and y = 14 lie exactly on the edge.
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x45FFB, Point(16.0f, 14.0f))), 1u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x45FFB, Point(16.25f, 20.0f))), 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0x45FFB, Point(10.0f, 13.75f))), 0u);
}

TEST_F(PlayerRosterTest, PositionsAreRecordedForEveryHeroAndTheModeFromTheView) {
  Hero(0, 1.5f, 2.5f, 3.5f);
  Hero(1, -4.0f, -5.0f, -6.0f);
  PlantU32(0x2C2FA4, 0x6200);
  uint32_t viewAsked = 0;
  bool answer = true;
  Fake<Thiscall, bool(uint32_t)>(0x17665, [&](uint32_t self) {
    viewAsked = self;
    return answer;
  });
  // Room for four positions, filled so that a write past the second one can be detected.
  memory::FillGuest(0x3189D4, 0xEE, 48);
  PlantU8(0x3189A8, 9);
  Call<Cdecl, void()>(kRecordPlayerPositionsAt);
  EXPECT_EQ(viewAsked, 0x6200u);
  EXPECT_EQ(memory::Load8(kRosterTestViewMode), 1);
  EXPECT_EQ(memory::Load8(0x3189A8), 2);
  const float expected[] = {1.5f, 2.5f, 3.5f, -4.0f, -5.0f, -6.0f};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(memory::LoadF32(0x3189D4 + 4 * i), expected[i]);
  EXPECT_EQ(memory::Load32(0x3189D4 + 24), 0xEEEEEEEEu);
  answer = false;
  // With player 0's hero gone, player 1's position moves up to the first entry, which is why -4 is
  // expected there.
  PlantU32(kRosterTestSlots + 0x6C, 0);
  Call<Cdecl, void()>(kRecordPlayerPositionsAt);
  EXPECT_EQ(memory::Load8(kRosterTestViewMode), 0);
  EXPECT_EQ(memory::Load8(0x3189A8), 1);
  EXPECT_EQ(memory::LoadF32(0x3189D4), -4.0f);
  answer = true;
  // The view would still answer true, so a mode of 0 with the view not asked shows that this byte
  // decides first.
  PlantU8(kRosterTestStartup, 1);
  viewAsked = 0;
  Call<Cdecl, void()>(kRecordPlayerPositionsAt);
  EXPECT_EQ(memory::Load8(kRosterTestViewMode), 0);
  EXPECT_EQ(viewAsked, 0u);
}

}  // namespace
}  // namespace session
