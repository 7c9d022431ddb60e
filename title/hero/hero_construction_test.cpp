/*
 * Runs the hero constructor against a faked guest: each routine it calls is replaced by one that
 * checks its arguments and mostly appends a line to a shared call log. The fixture plants the
 * image constants and tables, and Build sets the slot's hero index and makes the call. Tests then
 * compare the hero's memory, the player slot and the log with what they expect. Since the hero's
 * memory is filled with 0xAB beforehand, a field that the constructor leaves alone can be told
 * from one that it clears.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/core/hero_copy.h"
#include "title/hero/hero_character.h"
#include "title/hero/player_slots.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// Fakes of the states' slots (0x40 bytes a state) and of MemberA's slots.
constexpr uint32_t kBuildTestStateSlots = 0x0F2000;
// Slot k is faked at this address plus 4k, so slot 16 sits at plus 64. The nineteen states take
// 0x4C0 bytes from 0x0F2000 and do not reach this block.
constexpr uint32_t kBuildTestMemberA = 0x0F3000;
// Listed in pick order, so pick 0 leads to the first address and pick 3 to the last.
constexpr uint32_t kBuildTestCases[4] = {0x8376A, 0x83773, 0x8377C, 0x83785};

class HeroConstructionTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    // A nonzero fill makes the zero checks meaningful: a field that the constructor forgot would
    // read 0xAB, not 0.
    memory::FillGuest(hero, 0xAB, 2048);
    PlantF32(0x1B4FE4, 100.0f);
    PlantF32(0x1B4794, 3.5f);
    // This becomes word8. With the half and the minimum below, the floor search height is max(6 *
    // 0.5, 2) = 3.
    PlantF32(0x1B4994, 6.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B49E0, 2.0f);
    PlantF32(0x1B49FC, 7.25f);
    // Plain bit patterns, easy to recognise when the constructor copies them as words into the
    // light.
    PlantU32(0x1BD188, 0x11111111);
    PlantU32(0x1BD184, 0x22222222);
    PlantString(0x1B4B0C, "SHB");
    PlantString(0x1B4B10, "SHA");
    PlantString(0x1B7E28, "_xp");
    PlantU32(0x2AFD54, 0x5150);
    for (uint32_t k = 0; k < 4; ++k) PlantU32(0x840FE + 4 * k, kBuildTestCases[k]);
    // Picks go round in fours, so hero 11 gets pick 3 and hero 14 gets pick 2.
    for (uint32_t i = 0; i < 15; ++i) PlantU8(0x8410E + i, uint8_t(i % 4));
    // The last three characters are the part the constructor cuts off before it adds "SHA" or
    // "SHB".
    asset = AllocString("herozzabc");
    // Sixteen heroes get tables although the case table covers fifteen; index 15 is there to test
    // a hero beyond its end.
    for (uint32_t i = 0; i < 16; ++i) {
      // Room for 100 entries of 8 bytes, enough for entry 94, the highest that the timing rows
      // name.
      tables[i] = Alloc(8 * 100);
      PlantU32(tables[i], asset);
      PlantU32(0x1E35B8 + 4 * i, tables[i]);
    }
    PlantU8(0x44A804, 3);  // no hints

    for (uint32_t n = 0; n < kHeroStateCount; ++n) {
      const uint32_t base = kBuildTestStateSlots + 0x40 * n;
      const std::string s = std::to_string(n);
      // Two slots of each state's class table are planted: Enter at byte 0 and bind at byte 12.
      PlantU32(core::kHeroStates[n].vtable, base);
      PlantU32(core::kHeroStates[n].vtable + 12, base + 12);
      Fake<Thiscall, void(uint32_t)>(base, [=, this](uint32_t self) {
        EXPECT_EQ(self, hero + core::kHeroStates[n].offset);
        // Recorded during Enter, so a test can tell whether these two fields were written before
        // or after it.
        enterPrevious = H().previousState;
        enterPending = H().pendingState;
        Log("enter " + s);
      });
      Fake<Thiscall, void(uint32_t, uint32_t)>(base + 12, [=, this](uint32_t self, uint32_t owner) {
        EXPECT_EQ(self, hero + core::kHeroStates[n].offset);
        EXPECT_EQ(owner, hero);
        // Binds go to a list of their own, which keeps nineteen lines out of the call log.
        binds.push_back(int(n));
      });
    }
    // The constructed states only store their class tables here.
    const std::pair<uint32_t, int> constructed[] = {{0x85FDF, 1}, {0x8A779, 6}, {0x7F74D, 7},
                                                    {0x889DD, 10}, {0x8C5CF, 11}, {0x88244, 17}};
    for (const auto& entry : constructed) {
      const uint32_t at = entry.first;
      const int n = entry.second;
      Fake<Thiscall, uint32_t(uint32_t)>(at, [=, this](uint32_t self) {
        EXPECT_EQ(self, hero + core::kHeroStates[n].offset);
        // The fake has to store the class table, or the constructor's later bind call through this
        // state would have nowhere to go.
        PlantU32(self, core::kHeroStates[n].vtable);
        Log("state " + std::to_string(n));
        return self;
      });
    }
    std::vector<uint32_t> memberA(17, 0);
    for (uint32_t k = 0; k < 17; ++k) memberA[k] = kBuildTestMemberA + 4 * k;
    memberAVtable = Table(memberA);
    for (uint32_t k : {1u, 3u, 7u}) {
      Fake<Thiscall, uint32_t(uint32_t)>(kBuildTestMemberA + 4 * k, [=, this](uint32_t self) {
        EXPECT_EQ(self, hero + 616);
        Log("memberA " + std::to_string(k));
        // Slots 1 and 3 return 0x7001 and 0x7003, different values, so swapping modelResource and
        // word1868 would show. Slot 7 returns whatever render flag the test chose.
        return k == 7 ? renderFlag : 0x7000 + k;
      });
    }
    for (uint32_t k : {2u, 4u, 8u}) {
      Fake<Thiscall, void(uint32_t, uint32_t)>(kBuildTestMemberA + 4 * k, [=, this](uint32_t self, uint32_t v) {
        EXPECT_EQ(self, hero + 616);
        Log("memberA " + std::to_string(k) + " " + std::to_string(v));
      });
    }
    // Slot 16, at 16 * 4 = 64 bytes, receives the floor height.
    Fake<Thiscall, void(uint32_t, float)>(kBuildTestMemberA + 64, [this](uint32_t self, float v) {
      EXPECT_EQ(self, hero + 616);
      floor = v;
    });

    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, float, uint32_t, uint32_t)>(
        0xDF818, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t heading, uint32_t table,
                        float health, uint32_t properties, uint32_t extra) {
          EXPECT_EQ(self, hero);
          EXPECT_EQ(name, 0x1BD18Cu);
          EXPECT_EQ(heading, 0xC000u);
          EXPECT_EQ(table, memory::Load32(0x1E35B8 + 4 * uint32_t(PlayerSlotOf(player).heroIndex)));
          EXPECT_EQ(health, 100.0f);
          EXPECT_EQ(properties, 0u);
          EXPECT_EQ(extra, 0x1E0020u);
          // The constructor reads the position back from the hero for the floor search, so the
          // fake base must store it.
          PlantF32(self + 56, x);
          PlantF32(self + 60, y);
          PlantF32(self + 64, z);
          // Starting bits for the two halves of the state mask; they must still be set after all
          // the later changes.
          PlantU32(self + 80, 0x10);
          PlantU32(self + 84, 0x20);
          // MemberA's class table has to be planted by the base, since the constructor calls
          // through it without ever writing it.
          PlantU32(self + 616, memberAVtable);
          Log("base");
          return self;
        });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, int16_t, int16_t, int16_t, uint32_t, uint8_t)>(
        0x1C964, [this](uint32_t self, float x, float y, float z, float r, float v, int16_t a, int16_t b, int16_t cc,
                        uint32_t ninth, uint8_t kind) {
          EXPECT_EQ(self, hero + 1012);
          EXPECT_EQ(std::vector<float>({x, y, z, r, v}), std::vector<float>({10.0f, 20.0f, 30.0f, 3.5f, 0.0f}));
          EXPECT_EQ(std::vector<int>({a, b, cc, int(ninth), kind}), std::vector<int>({188, 188, 188, -64, 0}));
          // Stored where the constructor expects the colours, hero + 1022 onward. The negative and
          // the odd value show how halving treats sign and remainder.
          PlantU16(self + 10, 0xFF02);  // colours to halve: -254, 8, 100, 7
          PlantU16(self + 12, 8);
          PlantU16(self + 14, 100);
          PlantU16(self + 16, 7);
          Log("light");
          return self;
        });
    // This fake and the next check just the address and write no log line, so neither appears in
    // the expected order.
    Fake<Thiscall, uint32_t(uint32_t)>(0x14886, [this](uint32_t self) {
      EXPECT_EQ(self, hero + 1148);
      return self;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x105F0E, [this](uint32_t self) {
      EXPECT_EQ(self, hero + 1896);
      return self;
    });
    Fake<Thiscall, void(uint32_t, float)>(0x5A1CB, [this](uint32_t self, float v) {
      EXPECT_EQ(self, hero);
      PlantF32(self + 8, v);
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [this](uint32_t node) {
      Log("unlink +" + std::to_string(node - hero));
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, int32_t)>(0x7CDBD, [this](uint32_t a, int32_t i, uint32_t p,
                                                                                int32_t heading) {
      EXPECT_EQ(a, asset);
      EXPECT_EQ(i, PlayerSlotOf(player).heroIndex);
      EXPECT_EQ(p, hero + 56);
      EXPECT_EQ(heading, -0x4000);
      // Shows that the asset name word was stored before the model was asked for.
      EXPECT_EQ(memory::Load32(0x1E001C), asset);
      return 0x3300u;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) {
      EXPECT_EQ(size, 128u);
      // A test chooses the block: 0 plays the part of a failed allocation.
      return beamBlock;
    });
    Fake<Thiscall, uint32_t(uint32_t, int32_t, float, uint32_t, float, float)>(
        0x67441, [this](uint32_t self, int32_t n, float a, uint32_t w, float b, float z) {
          EXPECT_EQ(self, beamBlock);
          EXPECT_EQ(std::vector<float>({float(n), a, float(w), b, z}),
                    std::vector<float>({100.0f, 1.5f, 77.0f, 2.5f, 0.0f}));
          Log("beam");
          return self;
        });
    Fake<Thiscall, void(uint32_t, float, uint32_t, uint32_t)>(0x65039, [this](uint32_t self, float rate, uint32_t mode,
                                                                               uint32_t direction) {
      EXPECT_EQ(self, beamBlock);
      EXPECT_EQ(rate, 0.75f);
      EXPECT_EQ(mode, 4u);
      // 0x3F800000 is the bit pattern of 1.0f, so the word planted at 0x1B3D70 must arrive
      // unchanged as the first component.
      EXPECT_EQ(memory::Load32(direction), 0x3F800000u);
      EXPECT_EQ(memory::LoadF32(direction + 4), 0.0f);
      Log("beam start");
    });
    PlantF32(0x1B4FF8, 1.5f);
    PlantU32(0x1B4B3C, 77);
    PlantF32(0x1B58D8, 2.5f);
    PlantF32(0x1B4FD4, 0.75f);
    PlantF32(0x1B3D70, 1.0f);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(pack, asset);
      EXPECT_EQ(load, 1u);
      items.push_back(memory::ReadGuestCString(item, 64));
      // The first item found is 0x4401 and the second 0x4402. The log shows them in decimal as
      // 17409 and 17410, passed to MemberA's slots 2 and 4.
      return 0x4400u + uint32_t(items.size());
    });
    // This getter and the setter below work on the real words at offsets 80 and 84, so each change
    // builds on the one before, as it would in play.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t self) {
      return (uint64_t(memory::Load32(self + 84)) << 32) | memory::Load32(self + 80);
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t self, uint32_t lo, uint32_t hi) {
      EXPECT_EQ(self, hero);
      PlantU32(self + 80, lo);
      PlantU32(self + 84, hi);
      Log("mask " + std::to_string(lo) + " " + std::to_string(hi));
    });
    Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [this](uint32_t level, float x, float y, float z,
                                                                              float h) {
      EXPECT_EQ(level, 0x5150u);
      EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({10.0f, 20.0f, 30.0f}));
      searchHeight = h;
      // A negative floor height, which must pass through to MemberA's slot 16 with its sign.
      return -4.5;
    });
    Fake<Thiscall, void(uint32_t)>(0x89280, [this](uint32_t self) {
      EXPECT_EQ(self, hero + 1476);
      Log("hover component");
    });
    Fake<Cdecl, void(uint32_t)>(0x1438A, [this](uint32_t p) {
      EXPECT_EQ(p, hero + 164);
      // Proves that the animation player is cleared after the previous state number has been set.
      EXPECT_EQ(H().previousState, kNoState);
      Log("clear");
    });
    Fake<Cdecl, void(int32_t)>(0x7D149, [this](int32_t i) { Log("tracks " + std::to_string(i)); });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      Log("list10");
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x9C784, [this](uint32_t h, int32_t i) {
      EXPECT_EQ(h, hero);
      Log("companion " + std::to_string(i));
      return 0x9900u;
    });
    Fake<Cdecl, void()>(0x45DD9, [this] { Log("counts"); });
    Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x6600u; });
    Fake<Thiscall, void(uint32_t, int32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
        0xEEDBD, [this](uint32_t m, int32_t delay, uint32_t a, uint32_t b, int32_t kind, uint32_t key) {
          EXPECT_EQ(m, 0x6600u);
          EXPECT_EQ(kind, 0);
          char text[80];
          std::snprintf(text, sizeof text, "hint %d %X %X %u", delay, a, b, key);
          Log(text);
        });
    Fake<Thiscall, void(uint32_t, int32_t)>(0x1C626, [this](uint32_t r, int32_t n) {
      EXPECT_EQ(r, 0x2ADF14u);
      Log("every hero " + std::to_string(n));
    });
    Fake<Cdecl, void(int32_t, uint32_t)>(0x46247, [this](int32_t i, uint32_t t) {
      Log("entry " + std::to_string(i) + " " + std::to_string(t));
    });
    Fake<Cdecl, void(int32_t, int32_t)>(0x7EDB2, [this](int32_t i, int32_t h) {
      Log("powers " + std::to_string(i) + " " + std::to_string(h));
    });
    Fake<Cdecl, void(int32_t)>(0x7C575, [this](int32_t i) { Log("stats " + std::to_string(i)); });
    Fake<Cdecl, void(uint32_t)>(0x81A51, [this](uint32_t s) {
      EXPECT_EQ(s, PlayerSlotAddress(player));
      // The slot must already point at the new hero when its stats are set up.
      EXPECT_EQ(PlayerSlotOf(player).hero, hero);
      Log("slot stats");
    });
    Fake<Cdecl, bool(uint32_t, float, float, uint16_t, uint16_t, float, float, uint16_t, uint16_t, float)>(
        0x300B2, [this](uint32_t o, float a, float b, uint16_t w1, uint16_t w2, float d, float e, uint16_t w3,
                        uint16_t w4, float f) {
          EXPECT_EQ(o, hero);
          // Collects the nine arguments after the hero in call order, with the words turned to
          // floats so that one vector can hold them all.
          params = {a, b, float(w1), float(w2), d, e, float(w3), float(w4), f};
          Log("param component");
          return false;
        });
    Fake<Cdecl, void(uint32_t)>(0x6A563, [this](uint32_t h) {
      EXPECT_EQ(h, hero);
      Log("power table");
    });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t, uint32_t)>(0x7C681, [this](uint32_t n, int32_t i, int32_t k,
                                                                                uint32_t w) {
      Log("select " + memory::ReadGuestCString(n, 64) + " " + std::to_string(i) + " " + std::to_string(k) + " " +
          std::to_string(w));
      return 0x7700u;
    });
    // Adds 1 to the name it is given, so a load that receives 0x7701 proves that the found pack
    // was used and not the selected name 0x7700.
    Fake<Cdecl, uint32_t(uint32_t)>(0x52CC1, [](uint32_t n) { return n + 1; });
    Fake<Cdecl, void(uint32_t, int32_t)>(0x4B03B, [this](uint32_t pack, int32_t i) {
      Log("pack " + std::to_string(pack) + " " + std::to_string(i));
    });
  }

  // Plants a class table in guest memory from a list of slot addresses and returns where it lies.
  uint32_t Table(const std::vector<uint32_t>& slots) {
    const uint32_t t = Alloc(4 * uint32_t(slots.size()));
    for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(t + 4 * k, slots[k]);
    return t;
  }
  void Log(const std::string& s) { calls.push_back(s); }
  // Matches a whole log line, so "beam" does not match "beam start".
  bool Called(const std::string& s) const {
    for (const auto& k : calls) if (k == s) return true;
    return false;
  }
  HeroCharacter& H() { return Hero(hero); }

  uint32_t Build(int32_t heroIndex, int32_t slot = 0) {
    // Kept in the fixture before the call, because several fakes look up this player's slot while
    // the constructor runs.
    player = slot;
    PlayerSlotOf(slot).heroIndex = heroIndex;
    const uint32_t esp = c.esp;
    const uint32_t r = Call<Thiscall, uint32_t(uint32_t, float, float, float, int16_t, int32_t)>(
        kHeroConstructAt, hero, 10.0f, 20.0f, 30.0f, int16_t(-0x4000), slot);
    // The guest stack must be back where it began, which covers the frame that holds the name
    // buffers.
    EXPECT_EQ(c.esp, esp);
    return r;
  }

  uint32_t hero = 0, asset = 0, memberAVtable = 0;
  uint32_t tables[16] = {};
  uint32_t beamBlock = 0;
  uint32_t renderFlag = 0;
  int32_t player = 0;
  int32_t enterPrevious = 0, enterPending = 0;
  float floor = 0.0f, searchHeight = 0.0f;
  std::vector<int> binds;
  std::vector<std::string> items;
  std::vector<float> params;
  std::vector<std::string> calls;
};

// Player 1 and hero 6 take the plain path: no beam, no wide radius, no hover start and no hints.
// The log can therefore be compared in full, from the base to the last mask change.
TEST_F(HeroConstructionTest, BuildsTheHeroInOrder) {
  // Bit 0x0400 keeps the light on its list without halving its colours, so no unlink line is
  // expected.
  PlantU16(0x2AFCDE, 0x0400);
  PlayerSlotOf(1).maxHealth = 200.0f;
  PlayerSlotOf(1).maxEnergy = 50.0f;
  PlayerSlotOf(1).statValueA = 3.0f;
  PlayerSlotOf(1).statValueB = 4.0f;
  PlayerSlotOf(1).statWordA = 11;
  PlayerSlotOf(1).statWordB = 13;
  // Starts nonzero so that the later check for 0 shows the constructor cleared it.
  PlayerSlotOf(1).countdown79 = 9;
  PlantF32(0x1BD13C, 0.5f);
  PlantF32(0x1BD140, 0.25f);
  PlantF32(0x1B47FC, 6.5f);
  EXPECT_EQ(Build(6, 1), hero);

  EXPECT_EQ(memory::Load32(hero), 0x1BA2BCu);
  EXPECT_EQ(H().vtable88, 0x1BA27Cu);
  for (uint32_t n = 0; n < kHeroStateCount; ++n) {
    EXPECT_EQ(memory::Load32(hero + core::kHeroStates[n].offset), core::kHeroStates[n].vtable) << n;
    EXPECT_EQ(H().stateTable[n], hero + core::kHeroStates[n].offset) << n;
  }
  // Numeric order, unlike the construction order, in which state 15 comes before 13.
  EXPECT_EQ(binds, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
  EXPECT_EQ(memory::Load8(hero + 1196 + 16), 0);
  for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(memory::Load32(hero + 1336 + 28 + 4 * k), 0u);
  // The first seven addresses belong to the lift state at 1616 and the last four to the grab state
  // at 1672.
  for (uint32_t at : {1636u, 1640u, 1644u, 1648u, 1660u, 1664u, 1668u, 1692u, 1696u, 1700u, 1704u})
    EXPECT_EQ(memory::Load32(hero + at), 0u) << at;
  EXPECT_EQ(H().player, 1);
  EXPECT_EQ(H().base.drawRadius, 48);
  EXPECT_EQ(H().base.word8, 6.0f);
  EXPECT_EQ(memory::LoadF32(hero + 24), 6.0f);
  EXPECT_EQ(memory::LoadF32(hero + 28), 6.0f);
  EXPECT_EQ(H().model, 0x3300u);
  EXPECT_EQ(H().powerBeam, 0u);
  EXPECT_EQ(H().companion, 0x9900u);
  EXPECT_EQ(H().modelResource, 0x7001u);
  EXPECT_EQ(H().word1868, 0x7003u);
  EXPECT_EQ(items, (std::vector<std::string>{"herozzSHA", "herozzSHB"}));
  EXPECT_EQ(searchHeight, 3.0f);
  EXPECT_EQ(floor, -4.5f);
  EXPECT_EQ(memory::LoadF32(hero + 116), 7.25f);
  EXPECT_EQ(H().previousRootHeight, 0.0f);
  EXPECT_EQ(H().groundHeight, 0.0f);
  EXPECT_EQ(PlayerSlotOf(1).hero, hero);
  EXPECT_EQ(PlayerSlotOf(1).countdown79, 0);
  // The start state's Enter runs before the previous and pending numbers are set.
  EXPECT_EQ(H().currentState, 0);
  EXPECT_EQ(enterPrevious, int32_t(0xABABABAB));
  EXPECT_EQ(enterPending, int32_t(0xABABABAB));
  EXPECT_EQ(H().previousState, kNoState);
  EXPECT_EQ(H().pendingState, kNoState);
  EXPECT_EQ(H().carryMode, 0);
  EXPECT_EQ(H().previousCarryMode, 0);
  EXPECT_EQ(H().requestedCarryMode, kNoState);
  EXPECT_EQ(H().stickMagnitude, 0.0f);
  // The base's 0x10 survives both later additions to the lower half.
  EXPECT_EQ(H().base.stateMaskLow, 0x10u | 0x4100000u | 0x20001000u);
  EXPECT_EQ(H().base.stateMaskHigh, 0x20u | 8u);
  // Fields the constructor sets for the rest of the hero's code.
  for (uint32_t at : {876u, 888u, 902u, 903u, 904u, 906u, 924u, 966u, 978u, 979u, 980u, 981u, 982u, 983u, 984u,
                      986u, 987u, 990u, 1080u, 1081u})
    EXPECT_EQ(memory::Load8(hero + at), 0) << at;
  for (uint32_t at : {440u, 444u, 448u, 452u, 456u, 880u, 884u, 908u, 928u, 992u, 996u, 1000u, 1004u, 1072u, 1076u,
                      1120u, 1124u, 1128u, 1192u, 2032u})
    EXPECT_EQ(memory::Load32(hero + at), 0u) << at;
  for (uint32_t at : {956u, 960u, 962u, 964u, 968u, 970u, 972u, 976u, 988u})
    EXPECT_EQ(memory::Load16(hero + at), 0) << at;
  EXPECT_EQ(int16_t(memory::Load16(hero + 974)), -1);
  EXPECT_EQ(int32_t(memory::Load32(hero + 912)), -1);
  EXPECT_EQ(int32_t(memory::Load32(hero + 916)), -1);
  EXPECT_EQ(int32_t(memory::Load32(hero + 920)), -10);
  EXPECT_EQ(H().word952, -1);
  // Health times 0.5, the first stat, its word twice, energy times 0.25, the second, its word twice, the duration.
  EXPECT_EQ(params, (std::vector<float>{100.0f, 3.0f, 11.0f, 11.0f, 12.5f, 4.0f, 13.0f, 13.0f, 6.5f}));
  // The masks are logged in decimal: 68157456 is 0x4100010 and 605032464 is 0x24101010. The upper
  // half goes from 32 to 40 when bit 8 is added.
  const std::vector<std::string> order = {
      "base", "light", "state 1", "state 6", "state 7", "state 10", "state 11", "state 17", "memberA 2 17409",
      "memberA 4 17410", "memberA 1", "memberA 3", "mask 68157456 32", "enter 0", "clear", "tracks 1", "list10",
      "companion 6", "counts", "mask 68157456 40", "entry 1 0", "powers 1 6", "stats 1", "slot stats",
      "param component", "power table", "mask 605032464 40"};
  EXPECT_EQ(calls, order);
}

// Goes over the four picks, the wide hero and both ends outside the table. The third column is
// heroFlags, which is 0 where the case clears the hover bit.
TEST_F(HeroConstructionTest, PerHeroCases) {
  struct Case {
    int32_t index;
    uint8_t liftClass, heroFlags, drawRadius;
  };
  // Picks 0..3 go round the heroes; 11 is the wide one; 15 and -1 take no case.
  const Case cases[] = {{0, 2, 1, 48},  {1, 0, 0, 48},  {2, 0, 1, 48},  {3, 1, 0, 48},
                        {11, 1, 0, 72}, {14, 0, 1, 48}, {15, 0xCD, 1, 48}, {-1, 0xCD, 1, 48}};
  // Hero 3 is among the cases and asks for a beam, so a real block has to be ready.
  beamBlock = Alloc(128);
  // Index -1 reads the word just before the animation tables, so a usable table is planted there.
  PlantU32(0x1E35B4, tables[15]);
  for (const Case& k : cases) {
    memory::FillGuest(hero, 0xAB, 2048);
    // 0xCD differs from the fill of 0xAB, so the two cases outside the table show that liftClass
    // was left exactly as it was.
    PlantU8(hero + 1136, 0xCD);
    Build(k.index);
    EXPECT_EQ(H().liftClass, k.liftClass) << k.index;
    EXPECT_EQ(H().heroFlags, k.heroFlags) << k.index;
    EXPECT_EQ(H().base.drawRadius, k.drawRadius) << k.index;
    EXPECT_EQ(H().word952, -1) << k.index;
    EXPECT_EQ(H().powerBeam, k.index == 3 ? beamBlock : 0u) << k.index;
  }
  EXPECT_TRUE(Called("beam start"));
  // Replaces the third address. Hero 2 has pick 2, finds no matching case and must trap with the
  // address in the message.
  PlantU32(0x840FE + 8, 0x83777);
  EXPECT_GUEST_TRAP(Build(2), "83777");
}

TEST_F(HeroConstructionTest, PowerBeamOnlyWhenTheBlockIsThere) {
  beamBlock = 0;
  Build(3);
  EXPECT_EQ(H().powerBeam, 0u);
  EXPECT_FALSE(Called("beam"));
}

TEST_F(HeroConstructionTest, LightByModeWord) {
  // Bit 0 is not among the three light bits, so the light must leave its list.
  PlantU16(0x2AFCDE, 0x0001);
  Build(5);
  EXPECT_TRUE(Called("unlink +1012"));
  // Both modes copy the dim radii, but only 0x80 halves the colours. The four expected pairs show
  // the shift: -254 to -127, 8 to 4, 100 to 50 and 7 to 3.
  for (const uint16_t mode : {uint16_t(0x2000), uint16_t(0x0080)}) {
    calls.clear();
    PlantU16(0x2AFCDE, mode);
    Build(5);
    EXPECT_FALSE(Called("unlink +1012"));
    EXPECT_EQ(memory::Load32(hero + 1040), 0x11111111u);
    EXPECT_EQ(memory::Load32(hero + 1044), 0x22222222u);
    const bool dim = mode == 0x80;
    EXPECT_EQ(int16_t(memory::Load16(hero + 1022)), dim ? -127 : -254);
    EXPECT_EQ(memory::Load16(hero + 1024), dim ? 4 : 8);
    EXPECT_EQ(memory::Load16(hero + 1026), dim ? 50 : 100);
    EXPECT_EQ(memory::Load16(hero + 1028), dim ? 3 : 7);
  }
}

TEST_F(HeroConstructionTest, StartsHovering) {
  PlayerSlotOf(0).startsHovering = 1;
  PlayerSlotOf(0).floorFlag = 5;
  // 6 has bit 0 clear, so the render flag counts as off and the radius goes from 48 to 96.
  renderFlag = 6;
  Build(2);
  EXPECT_EQ(H().currentState, kStateHover);
  EXPECT_EQ(PlayerSlotOf(0).startsHovering, 0);
  EXPECT_EQ(memory::Load8(hero + 104), 1);
  EXPECT_EQ(H().base.drawRadius, 96);
  // A start requested through the slot leaves floorFlag at the planted 5; the level's flag, tested
  // below, clears it.
  EXPECT_EQ(PlayerSlotOf(0).floorFlag, 5);
  EXPECT_TRUE(Called("memberA 8 1"));
  EXPECT_TRUE(Called("enter 8"));
  EXPECT_FALSE(Called("enter 0"));
  // An odd render flag keeps the radius; the level's flag alone starts hovering too.
  calls.clear();
  memory::FillGuest(hero, 0xAB, 2048);
  // Set again because the first build used it up.
  PlayerSlotOf(0).startsHovering = 1;
  renderFlag = 7;
  Build(2);
  EXPECT_EQ(H().base.drawRadius, 48);
  calls.clear();
  memory::FillGuest(hero, 0xAB, 2048);
  PlantU8(0x2AFCDD, 4);
  Build(5);
  EXPECT_EQ(H().currentState, kStateHover);
  EXPECT_EQ(PlayerSlotOf(0).floorFlag, 0);
  // Hero 5 is not the one with the special hover treatment, so this byte keeps its fill value.
  EXPECT_EQ(memory::Load8(hero + 104), 0xAB);
  // The component comes straight after the start state's mask and before the state's Enter,
  // which is followed by the animation player's clear.
  const std::vector<std::string> start = {"mask 68157456 32", "hover component", "enter 8", "clear"};
  // Looks for the four lines as an unbroken run, so a call logged between them would fail the
  // test.
  EXPECT_NE(std::search(calls.begin(), calls.end(), start.begin(), start.end()), calls.end());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "hover component"), 1);
}

TEST_F(HeroConstructionTest, MoveTiming) {
  const uint32_t t = tables[4];
  auto record = [&](int k, int32_t frames) {
    const uint32_t r = Alloc(40);
    // Filled with 0xEE, so a word that the rules leave alone, such as the one at 32 in entry 32,
    // is recognisable.
    memory::FillGuest(r, 0xEE, 40);
    PlantU32(r + 4, uint32_t(frames));
    // Puts the record's address in the second word of the 8-byte entry, where the constructor
    // looks for it.
    PlantU32(t + 8 * uint32_t(k) + 4, r);
    return r;
  };
  PlantF32(0x1B4A0C, 1.25f);
  PlantF32(0x1B49DC, 2.25f);
  PlantF32(0x1B4ACC, 3.25f);
  PlantF32(0x1B4A34, 4.25f);
  PlantU32(0x1BD180, 0x01020304);
  PlantF32(0x1B4A20, 5.25f);
  PlantF32(0x1B7F24, 0.5f);
  PlantU32(0x1BD17C, 0x05060708);
  PlantU32(0x1BD178, 0x090A0B0C);
  // With this factor, 26 frames give (26 - 6) * 0.25 = 5.0, 14 give 2.0 and 2 give -1.0. Entry 39
  // uses the 0.5 above instead: 9 * 0.5 = 4.5.
  PlantF32(0x1B479C, 0.25f);
  const uint32_t r3 = record(3, 10), r7 = record(7, 10), r43 = record(43, 10), r32 = record(32, 10);
  const uint32_t r34 = record(34, 26), r39 = record(39, 9), r86 = record(86, 14), r47 = record(47, 2);
  Build(4);
  struct Expect {
    uint32_t r;
    uint16_t w24, w32;
    uint32_t f20, f28;
  };
  // Turns a float into its bits so that floats and raw words can be compared in one column.
  auto bits = [](float f) { uint32_t u; std::memcpy(&u, &f, 4); return u; };
  const Expect expects[] = {
      {r3, 1, 1, bits(1.25f), bits(2.25f)},        {r7, 1, 1, bits(1.25f), bits(2.25f)},
      {r43, 4, 4, bits(3.25f), bits(4.25f)},       {r32, 16, 0xEEEE, 0x01020304, 0xEEEEEEEE},
      {r34, 16, 32, bits(5.25f), bits(5.0f)},      {r39, 16, 0xEEEE, bits(4.5f), 0xEEEEEEEE},
      {r86, 16, 32, 0x05060708, bits(2.0f)},       {r47, 16, 32, 0x090A0B0C, bits(-1.0f)},
  };
  for (const Expect& e : expects) {
    EXPECT_EQ(memory::Load16(e.r + 24), e.w24) << std::hex << e.r;
    EXPECT_EQ(memory::Load16(e.r + 32), e.w32) << std::hex << e.r;
    EXPECT_EQ(memory::Load32(e.r + 20), e.f20) << std::hex << e.r;
    EXPECT_EQ(memory::Load32(e.r + 28), e.f28) << std::hex << e.r;
  }
}

TEST_F(HeroConstructionTest, HintsStepsAndTheExtraPack) {
  PlantU8(0x44A804, 0);
  PlantU8(0x44A7FA, 1);
  PlantString(0x1BD15C, "a");
  // Start of hero 9's list of six names, at 24 bytes a hero.
  const uint32_t names = 0x1E35FC + 24 * 9;
  const uint32_t plain = AllocString("pack_a"), marked = AllocString("b_xp_pack"), later = AllocString("c_xp");
  PlantU32(names, plain);
  PlantU32(names + 4, marked);
  // Also carries the mark, but comes after one that does, so it must not be selected.
  PlantU32(names + 8, later);
  Build(9);
  EXPECT_TRUE(Called("hint 2700 1BD15C 1BD16C 0"));
  EXPECT_TRUE(Called("hint 3600 1BD144 1BD154 1"));
  EXPECT_TRUE(Called("every hero 1"));
  EXPECT_TRUE(Called("select b_xp_pack 9 1 0"));
  EXPECT_TRUE(Called("pack " + std::to_string(0x7701) + " 0"));
  EXPECT_FALSE(Called("select c_xp 9 1 0"));
  // Player 1 gets no hints; a list without the mark loads nothing.
  calls.clear();
  PlantU32(names + 4, plain);
  // The zero ends the list before the marked name that follows, so nothing may be selected.
  PlantU32(names + 8, 0);
  PlantU32(names + 12, later);
  Build(9, 1);
  EXPECT_FALSE(Called("hint 2700 1BD15C 1BD16C 0"));
  for (const auto& k : calls) EXPECT_NE(k.rfind("select", 0), 0u) << k;
  // Each hint has its own flag bit.
  for (const uint8_t flags : {uint8_t(1), uint8_t(2)}) {
    calls.clear();
    PlantU8(0x44A804, flags);
    Build(9);
    // Flag 1 holds back the second hint and lets the first through; flag 2 does the reverse.
    EXPECT_EQ(Called("hint 2700 1BD15C 1BD16C 0"), flags == 1) << int(flags);
    EXPECT_EQ(Called("hint 3600 1BD144 1BD154 1"), flags == 2) << int(flags);
  }
}

}  // namespace
}  // namespace hero
