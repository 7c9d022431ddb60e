/*
 * Calls the player control routines through their guest addresses and checks the records, ports
 * and log of calls they leave behind. The first fixture plants two fake controllers and replaces
 * their methods with recorders; the respawn fixture builds on it with fakes for allocation, spot
 * search, construction, view and component calls. The fixtures' fakes append to one shared list,
 * so comparing it proves order as well as presence. Tests set up guest memory first, since the
 * routines read player count, ports and ticks from there.
 */
#include "title/hero/player_control.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kControlTestInstanceAt = 0x9233C;
constexpr uint32_t kControlTestInitAt = 0x9170B;
constexpr uint32_t kControlTestReleaseAt = 0x8F7EA;
constexpr uint32_t kControlTestDoNothingAt = 0xE1B16;
constexpr uint32_t kControlTestGameTick = 0x2AFD58;
constexpr uint32_t kControlTestSessionPlayers = 0x2C2F90;
constexpr uint32_t kControlTestInstances = 0x44B220;

// Stands in for the controller factory and the controllers' methods. The two fake instances lie
// 500 bytes apart, so a recorder turns a self pointer back into a slot number: base + 500 gives 1.
class PlayerControlTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // Entry 0 is the init method the create routine calls, and entry 2 is reached on release;
    // entry 1 stays 0 because these tests do not call it.
    const uint32_t vtable = MakeVtable({kControlTestInitAt, 0, kControlTestReleaseAt});
    PlantU32(kControlTestInstances, vtable);
    PlantU32(kControlTestInstances + 500, vtable);
    Fake<Cdecl, uint32_t(int32_t)>(kControlTestInstanceAt, [this](int32_t i) {
      calls.push_back("instance " + std::to_string(i));
      return kControlTestInstances + 500 * uint32_t(i);
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(kControlTestInitAt, [this](uint32_t self, int32_t i) {
      calls.push_back("init " + std::to_string(i));
      EXPECT_EQ(self, kControlTestInstances + 500 * uint32_t(i));
    });
    Fake<Thiscall, void(uint32_t)>(kControlTestReleaseAt, [this](uint32_t self) {
      calls.push_back("release " + std::to_string((self - kControlTestInstances) / 500));
    });
    // This call is logged right after the release method, which is why the lists below hold pairs
    // such as release 1, nothing 1.
    Fake<Cdecl, void(uint32_t)>(kControlTestDoNothingAt, [this](uint32_t self) {
      calls.push_back("nothing " + std::to_string((self - kControlTestInstances) / 500));
    });
  }
  void SetPorts(int8_t p0, int8_t p1) {
    PlantU8(kPlayerPorts, uint8_t(p0));
    PlantU8(kPlayerPorts + 1, uint8_t(p1));
  }
  std::pair<int, int> Ports() {
    return {int8_t(memory::Load8(kPlayerPorts)), int8_t(memory::Load8(kPlayerPorts + 1))};
  }
  uint32_t Record(uint8_t f0, uint8_t f1, uint8_t p0, uint8_t p1) {
    const uint32_t r = Alloc(4);
    PlantBytes(r, {f0, f1, p0, p1});
    return r;
  }
  std::vector<std::string> calls;
};

TEST_F(PlayerControlTest, CreateGivesTheControllerOnlyWhenNeitherSlotHasIt) {
  Call<Cdecl, void(int32_t)>(kCreatePlayerSlotObjectAt, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"instance 1", "init 1"}));
  EXPECT_EQ(PlayerSlotOf(1).aiController, kControlTestInstances + 500);
  calls.clear();
  // Slot 0 asks while slot 1 holds it: slot 0 has nothing to release and gets nothing.
  Call<Cdecl, void(int32_t)>(kCreatePlayerSlotObjectAt, 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(PlayerSlotOf(0).aiController, 0u);
  // Slot 1 asking again releases its own and takes a fresh one.
  Call<Cdecl, void(int32_t)>(kCreatePlayerSlotObjectAt, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"release 1", "nothing 1", "instance 1", "init 1"}));
}

TEST_F(PlayerControlTest, SwapToPlayerOncePerTick) {
  SetPorts(0, 1);
  PlantU32(kControlTestGameTick, 9);
  // Giving slot 0 a controller makes its release visible in the log; slot 1 has none and so logs
  // nothing.
  PlayerSlotOf(0).aiController = kControlTestInstances;
  Call<Cdecl, void(int32_t)>(kSwapPlayerPortsToPlayerAt, 0);
  // The unchanged tick makes this call a no-op: had it swapped again, the ports would read 0/1 and
  // the log would hold a second round.
  Call<Cdecl, void(int32_t)>(kSwapPlayerPortsToPlayerAt, 0);
  EXPECT_EQ(Ports(), std::make_pair(1, 0));
  EXPECT_EQ(calls, (std::vector<std::string>{"release 0", "nothing 0", "instance 0", "init 0"}));
  EXPECT_EQ(LastPortSwapTick.Get(), 9u);
  // A new tick lets the swap through. Port 1 holds 0, so player 0 takes 0 and player 1 gets 0 ^ 1
  // = 1, and the controller moves to slot 1.
  PlantU32(kControlTestGameTick, 10);
  Call<Cdecl, void(int32_t)>(kSwapPlayerPortsToPlayerAt, 1);
  EXPECT_EQ(Ports(), std::make_pair(0, 1));
  EXPECT_EQ(PlayerSlotOf(0).aiController, 0u);
  EXPECT_EQ(PlayerSlotOf(1).aiController, kControlTestInstances + 500);
}

TEST_F(PlayerControlTest, AssignPlayerPortsByPlayerCountAndFlags) {
  struct Case {
    int32_t players;
    uint8_t f0, f1, p0, p1;
    bool ai0, ai1;
    int port0, port1;
  };
  // The recorded ports differ from the fixed pair that the same flags would choose with one
  // player, so each row shows whether the record's ports were kept or replaced.
  const Case cases[] = {
      {1, 1, 1, 3, 2, true, false, 1, 0},   // both flags: slot 0 driven, ports 1/0
      {1, 0, 0, 3, 2, false, true, 0, 1},   // no flag: slot 1 driven, ports 0/1
      {1, 1, 0, 3, 2, true, false, 3, 2},   // one flag: as recorded
      {1, 0, 1, 2, 3, false, true, 2, 3},
      {2, 1, 1, 3, 2, false, true, 3, 2},   // two players, both flags: slot 1 driven
      {2, 1, 0, 3, 2, false, false, 3, 2},
      {2, 0, 0, 1, 0, false, false, 1, 0},
  };
  for (const Case& k : cases) {
    // A controller left from the previous row would make the create routine refuse the other slot,
    // so every row starts with both empty.
    PlayerSlotOf(0).aiController = 0;
    PlayerSlotOf(1).aiController = 0;
    PlantU32(kControlTestSessionPlayers, uint32_t(k.players));
    EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(kAssignPlayerPortsAt, Record(k.f0, k.f1, k.p0, k.p1))), 4u);
    EXPECT_EQ(PlayerSlotOf(0).aiController != 0, k.ai0) << k.players << int(k.f0) << int(k.f1);
    EXPECT_EQ(PlayerSlotOf(1).aiController != 0, k.ai1) << k.players << int(k.f0) << int(k.f1);
    EXPECT_EQ(Ports(), std::make_pair(k.port0, k.port1)) << k.players << int(k.f0) << int(k.f1);
  }
}

TEST_F(PlayerControlTest, ResetFillsBothRecords) {
  PlantU32(0x1B7B5C, 0x42C80000);  // 100.0
  PlantF32(0x1B3D70, 1.25f);
  PlantU32(kControlTestSessionPlayers, 1);
  // Filling the records and tables with junk first means that a zero found afterwards was written
  // by the reset.
  memory::FillGuest(kPlayerSlotRecords, 0x77, 2 * 184);
  memory::FillGuest(0x2C4440, 0x66, 128);
  PlayerSlotOf(1).aiController = 0;
  memory::Store32(PlayerSlotAddress(0) + 0x70, 0);
  Call<Cdecl, void()>(kResetPlayerSlotsAt);
  for (int32_t i = 0; i < 2; ++i) {
    const uint32_t s = PlayerSlotAddress(i);
    EXPECT_EQ(int32_t(memory::Load32(s)), -1);
    EXPECT_EQ(memory::Load8(s + 4), 1);
    EXPECT_EQ(memory::Load8(s + 5), 1);
    EXPECT_EQ(memory::Load8(s + 6), 0);
    for (uint32_t at : {0x0Cu, 0x10u, 0x44u, 0x48u}) EXPECT_EQ(memory::Load32(s + at), 0x42C80000u) << at;
    EXPECT_EQ(memory::Load32(s + 0x50), 11u);
    EXPECT_EQ(memory::Load32(s + 0x5C), 1u);
    EXPECT_EQ(memory::Load8(s + 0x69), 1);
    EXPECT_EQ(memory::Load8(s + 0x78), 5);
    EXPECT_EQ(memory::LoadF32(s + 0x84), 1.25f);
    EXPECT_EQ(memory::Load32(s + 0x6C), 0u);
    EXPECT_EQ(memory::Load32(s + 0x8C), 0u);
    EXPECT_EQ(memory::Load8(s + 0xB4), 0);
  }
  for (uint32_t k = 0; k < 128; k += 4) EXPECT_EQ(memory::Load32(0x2C4440 + k), 0u) << k;
  // One player: the partner's hero gets the computer's controller.
  EXPECT_EQ(PlayerSlotOf(0).aiController, 0u);
  EXPECT_EQ(PlayerSlotOf(1).aiController, kControlTestInstances + 500);
}

// Adds the world around a respawn. The search fake returns 7, 8, 9 whatever it is asked, so the
// constructor's arguments tell a searched spot from the requested point.
class RespawnHeroTest : public PlayerControlTest {
 protected:
  void SetUp() override {
    PlayerControlTest::SetUp();
    PlantF32(0x1B4990, 0.5f);
    PlantU32(0x2C2FA4, view);
    // The preset at offset 100 comes back as the first digit of "load view 300"; the other two are
    // the zero arguments.
    PlantU32(view + 100, 3);
    Fake<Cdecl, uint32_t()>(0x46591, [this] {
      calls.push_back("clear mode");
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      calls.push_back("new " + std::to_string(size));
      return block;
    });
    // Returning self makes the block the hero, which the component fake then checks as its owner.
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, int16_t, int32_t)>(
        0x83436, [this](uint32_t self, float x, float y, float z, int16_t heading, int32_t slot) {
          calls.push_back("construct");
          built = {x, y, z};
          builtHeading = heading;
          builtSlot = slot;
          return self;
        });
    Fake<Cdecl, void()>(0x45DD9, [this] { calls.push_back("counts"); });
    Fake<Thiscall, void(uint32_t, int32_t, int32_t, int32_t)>(0x19B65, [this](uint32_t v, int32_t a, int32_t b, int32_t d) {
      calls.push_back("load view " + std::to_string(a) + std::to_string(b) + std::to_string(d));
      EXPECT_EQ(v, view);
    });
    Fake<Thiscall, void(uint32_t)>(0x1AF77, [this](uint32_t v) {
      calls.push_back("update view");
      EXPECT_EQ(v, view);
    });
    Fake<Cdecl, void(int32_t, uint32_t)>(0x1FC2D, [this](int32_t n, uint32_t) { calls.push_back("countdown " + std::to_string(n)); });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t)>(0x34393, [this](uint32_t owner, uint32_t a, uint32_t b) {
      calls.push_back("component " + std::to_string(a) + std::to_string(b));
      EXPECT_EQ(owner, block);
      return true;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t)>(
        0x5AE4B, [this](uint32_t out, float x, float, float, int32_t spread, int32_t clearance, uint32_t found, uint32_t any) {
          calls.push_back("query " + std::to_string(spread) + " " + std::to_string(clearance) + " " + std::to_string(any));
          EXPECT_EQ(x, 1.5f);
          memory::StoreF32(out, 7.0f), memory::StoreF32(out + 4, 8.0f), memory::StoreF32(out + 8, 9.0f);
          memory::Store8(found, 1);
          return out;
        });
  }
  // These initialisers run at construction, before SetUp, which already uses the address.
  uint32_t view = Alloc(128);
  uint32_t block = Alloc(2048);
  std::vector<float> built;
  int16_t builtHeading = 0;
  int32_t builtSlot = -1;
};

TEST_F(RespawnHeroTest, ReplacesTheHeroAndHandsThePartnerTheController) {
  PlantU32(kControlTestSessionPlayers, 1);
  const uint32_t old = Alloc(2048);
  std::vector<uint32_t> deleted;
  const uint32_t deleteAt = 0x7F5CA;
  std::vector<uint32_t> slots(21, 0);
  slots[20] = deleteAt;
  PlantU32(old, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, deleteAt}));
  Fake<Thiscall, void(uint32_t, uint32_t)>(deleteAt, [&](uint32_t self, uint32_t flags) {
    calls.push_back("delete " + std::to_string(flags));
    EXPECT_EQ(self, old);
  });
  PlayerSlotOf(1).hero = old;
  PlayerSlotOf(1).maxHealth = 300.0f;
  // A hero without the defeated bit in a slot without a controller makes the partner present, so
  // the returning slot 1 goes to the computer.
  PlayerSlotOf(0).hero = Alloc(2048);  // the living partner, controlled by a person
  // With this byte set the view reset and the countdown run; the next test leaves it alone and
  // expects neither.
  PlantU8(0x316AC2, 1);
  // Indexes 2 and 8 reach the search as 24 and 96. Slot 1's countdown is the second 16-bit word,
  // hence the offset of 2 below.
  Call<Cdecl, void(int32_t, float, float, float, int32_t, int32_t, int32_t)>(kRespawnHeroAt, 1, 1.5f, 2.5f, 3.5f, 0x4000,
                                                                             2, 8);
  EXPECT_EQ(memory::Load16(0x2C2EE8 + 2), 180);
  EXPECT_EQ(PlayerSlotOf(1).health, 150.0f);
  EXPECT_EQ(built, (std::vector<float>{7.0f, 8.0f, 9.0f}));
  EXPECT_EQ(builtHeading, 0x4000);
  EXPECT_EQ(builtSlot, 1);
  EXPECT_EQ(PlayerSlotOf(1).aiController, kControlTestInstances + 500);
  EXPECT_EQ(memory::Load8(0x316AC7), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear mode", "delete 1", "new 2048", "query 96 24 0", "construct",
                                             "instance 1", "init 1", "counts", "load view 300", "update view",
                                             "countdown 4", "component 600"}));
}

TEST_F(RespawnHeroTest, AloneThePlayerTakesTheReturningHero) {
  PlantU32(kControlTestSessionPlayers, 1);
  // This byte selects full health, so the hero returns with 300 and not with half of it.
  PlantU8(0x2C3018, 1);
  PlayerSlotOf(0).maxHealth = 300.0f;
  PlayerSlotOf(1).aiController = kControlTestInstances + 500;  // the partner is the computer's
  // The driven partner counts as away and player 0's port is not 0, so the exchange turns 1/0 into
  // 0/1 and no controller is made.
  SetPorts(1, 0);
  // The index -1 skips the search, so the requested point reaches the constructor and no query is
  // logged.
  Call<Cdecl, void(int32_t, float, float, float, int32_t, int32_t, int32_t)>(kRespawnHeroAt, 0, 1.5f, 2.5f, 3.5f, 0,
                                                                             -1, 0);
  EXPECT_EQ(PlayerSlotOf(0).health, 300.0f);
  EXPECT_EQ(built, (std::vector<float>{1.5f, 2.5f, 3.5f}));
  EXPECT_EQ(Ports(), std::make_pair(0, 1));
  EXPECT_EQ(PlayerSlotOf(0).aiController, 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear mode", "new 2048", "construct", "counts", "update view",
                                             "component 600"}));
}

}  // namespace
}  // namespace hero

namespace hero {
namespace {

TEST_F(PlayerControlTest, InputGate) {
  uint32_t modeTest = 0;
  uint8_t inGame = 0;
  Fake<Cdecl, uint32_t()>(0x4547A, [&] { return modeTest; });
  Fake<Cdecl, uint8_t()>(0x3E619, [&] { return inGame; });
  auto allowed = [&](int32_t i) {
    c.eax = 0xABCDEF00;
    return Call<Cdecl, bool(int32_t)>(kIsPlayerInputAllowedAt, i);
  };
  // In play: a hero of its own, no controller, not defeated.
  const uint32_t hero = Alloc(2048);
  EXPECT_FALSE(allowed(1));
  PlayerSlotOf(1).hero = hero;
  EXPECT_TRUE(allowed(1));
  memory::Store32(hero + 80, 0x800000);
  EXPECT_FALSE(allowed(1));
  memory::Store32(hero + 80, 0);
  PlayerSlotOf(1).aiController = kControlTestInstances;
  EXPECT_FALSE(allowed(1));
  // Under the mode test: the front end's port in game, else only port 0 alone.
  modeTest = 1;
  // Hero state no longer matters: player 1 still has a controller, yet passes because its port
  // equals the front end's 2.
  SetPorts(0, 2);
  PlantU32(0x1E8FE0, 2);
  inGame = 1;
  EXPECT_TRUE(allowed(1));
  EXPECT_FALSE(allowed(0));
  inGame = 0;
  // This byte opens the same port comparison when the game test answers 0.
  PlantU8(0x2C2F3E, 1);
  EXPECT_TRUE(allowed(1));
  PlantU8(0x2C2F3E, 0);
  // With one port to poll, port 0 passes and port 2 fails; a count of 2 lets port 2 through as
  // well.
  PlantU32(kControlTestSessionPlayers, 1);
  EXPECT_TRUE(allowed(0));
  EXPECT_FALSE(allowed(1));
  PlantU32(kControlTestSessionPlayers, 2);
  EXPECT_TRUE(allowed(1));
}

}  // namespace
}  // namespace hero
