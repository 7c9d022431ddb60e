/*
 * Runs the hero's destructor on a hero built by hand in guest memory and checks the exact order of
 * what it calls. The fixture plants tables whose entries lead to fakes, and fakes the routines the
 * destructor reaches by address; most of them add a line to a shared log. One test gives the hero
 * a component, two attached objects, a model, a companion, a beam and a controller, and the other
 * leaves all of these out. Both compare the whole log, so an added, dropped or moved step fails
 * them.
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

constexpr uint32_t kTeardownTestFind = 0x0F5000;
constexpr uint32_t kTeardownTestDone = 0x0F5010;
constexpr uint32_t kTeardownTestDelete = 0x0F5020;
constexpr uint32_t kTeardownTestAiRelease = 0x8F7EA;

// Objects are told apart by address: Named gives an object a name, and Name turns the address a
// fake receives back into it for the log.
class HeroTeardownTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    // Player 1 is used rather than 0, so code that ignored the hero's player number and took slot
    // 0 would be noticed.
    Hero(hero).player = 1;
    PlayerSlotOf(1).hero = hero;
    std::vector<uint32_t> listSlots(12, 0);
    listSlots[2] = kTeardownTestFind;
    listSlots[11] = kTeardownTestDone;
    PlantU32(hero + 832, Table(listSlots));
    // 21 entries reach up to index 20, the highest delete slot in use; slots 0, 1 and 20 thus land
    // in the same fake.
    deletable = Table(std::vector<uint32_t>(21, kTeardownTestDelete));
    // Returns param, which is 0 unless a test sets it; 0 means no such component, and nothing is
    // deleted for it.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kTeardownTestFind, [this](uint32_t self, uint32_t type) {
      EXPECT_EQ(self, hero + 832);
      EXPECT_EQ(type, 0x1DDC3Cu);
      return param;
    });
    Fake<Thiscall, void(uint32_t)>(kTeardownTestDone, [this](uint32_t self) {
      EXPECT_EQ(self, hero + 832);
      Log("components done");
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kTeardownTestDelete, [this](uint32_t self, uint32_t flags) {
      EXPECT_EQ(flags, 1u);
      Log("delete " + Name(self));
    });
    // Starts the walk by copying the list's first word to cursor + 4, the word the destructor
    // reads as the current node. An empty list gives 0 and the loop body never runs.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x5293A, [this](uint32_t cursor, uint32_t list, uint32_t lo, uint32_t hi) {
      EXPECT_EQ(list, hero + 2032);
      EXPECT_EQ(lo | hi, 0u);
      cursorAt = cursor;
      memory::Store32(cursor + 4, memory::Load32(list));
      return 0u;
    });
    // Steps on by reading the current node's first word, so the nodes planted below are chained
    // through offset 0.
    Fake<Thiscall, uint32_t(uint32_t)>(0x529B5, [this](uint32_t cursor) {
      EXPECT_EQ(cursor, cursorAt);
      memory::Store32(cursor + 4, memory::Load32(memory::Load32(cursor + 4)));
      return 0u;
    });
    Fake<Thiscall, void(uint32_t)>(0x5299D, [this](uint32_t cursor) { Log(cursor == cursorAt ? "cursor end" : "cursor ?"); });
    // The slot must already be cleared when the players are counted.
    Fake<Cdecl, void()>(0x45DD9, [this] {
      EXPECT_EQ(PlayerSlotOf(1).hero, 0u);
      Log("counts");
    });
    Fake<Thiscall, void(uint32_t)>(0x64C0A, [this](uint32_t b) { Log("beam buffer " + Name(b)); });
    Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t b) { Log("free " + Name(b)); });
    // Logged as an offset from the hero, which makes the expected lines independent of where Alloc
    // placed it.
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t head) { Log("links +" + std::to_string(head - hero)); });
    Fake<Thiscall, void(uint32_t)>(0x105F5A, [this](uint32_t s) { Log("memberE +" + std::to_string(s - hero)); });
    Fake<Thiscall, void(uint32_t)>(0x57FB5, [this](uint32_t s) { Log("melee +" + std::to_string(s - hero)); });
    Fake<Thiscall, void(uint32_t)>(0x146F7, [this](uint32_t s) { Log("player +" + std::to_string(s - hero)); });
    Fake<Thiscall, void(uint32_t)>(0x50E21, [this](uint32_t s) { Log("unlink +" + std::to_string(s - hero)); });
    Fake<Thiscall, void(uint32_t)>(0xDED2D, [this](uint32_t s) {
      EXPECT_EQ(s, hero);
      Log("base");
    });
  }
  uint32_t Table(const std::vector<uint32_t>& slots) {
    const uint32_t t = Alloc(4 * uint32_t(slots.size()));
    for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(t + 4 * k, slots[k]);
    return t;
  }
  uint32_t Named(const std::string& name) {
    const uint32_t o = Alloc(16);
    PlantU32(o, deletable);
    names.push_back({o, name});
    return o;
  }
  // An address that was never named gives "?", which shows up as a mismatch in the log instead of
  // stopping the test.
  std::string Name(uint32_t o) {
    for (auto& [a, n] : names) if (a == o) return n;
    return "?";
  }
  void Log(const std::string& s) { calls.push_back(s); }
  uint32_t hero = 0, deletable = 0, param = 0, cursorAt = 0;
  std::vector<std::pair<uint32_t, std::string>> names;
  std::vector<std::string> calls;
};

TEST_F(HeroTeardownTest, ReleasesInOrder) {
  param = Named("param");
  Hero(hero).model = Named("model");
  Hero(hero).companion = Named("companion");
  Hero(hero).powerBeam = Named("beam");
  // Two attached objects and a node without one.
  const uint32_t n1 = Alloc(16), n2 = Alloc(16), n3 = Alloc(16);
  // The chain is n1, n2, n3 with objects at + 12. n2 gets no object and n3 no successor, so the
  // test relies on Alloc handing out zeroed memory.
  PlantU32(hero + 2032, n1);
  PlantU32(n1, n2), PlantU32(n1 + 12, Named("first"));
  PlantU32(n2, n3);
  PlantU32(n3 + 12, Named("second"));
  // The computer drives this player's hero.
  const uint32_t controller = Alloc(16);
  PlantU32(controller, MakeVtable({0, 0, kTeardownTestAiRelease}));
  Fake<Thiscall, void(uint32_t)>(kTeardownTestAiRelease, [this, controller](uint32_t o) {
    EXPECT_EQ(o, controller);
    Log("controller released");
  });
  // Checks its argument but logs nothing, so this call has no line in the expected order.
  Fake<Cdecl, void(uint32_t)>(0xE1B16, [controller](uint32_t o) { EXPECT_EQ(o, controller); });
  PlayerSlotOf(1).aiController = controller;
  PlantU8(0x316AC5, 1);
  Call<Thiscall, void(uint32_t)>(kHeroDestructAt, hero);
  // The three "links" lines after memberE are state offset plus link offset: 1672 + 20 = 1692,
  // 1616 + 20 = 1636 and 1448 + 16 = 1464.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "delete param", "controller released", "delete first", "delete second", "cursor end",
                       "components done", "counts", "delete model", "delete companion", "beam buffer beam",
                       "free beam", "links +2032", "memberE +1896", "links +1692", "links +1636", "links +1464",
                       "melee +1216", "player +1148", "unlink +1072", "unlink +1012", "base"}));
  EXPECT_EQ(memory::Load32(hero), 0x1BA2BCu);
  EXPECT_EQ(memory::Load32(hero + 88), 0x1BA27Cu);
  EXPECT_EQ(memory::Load32(hero + 1672), 0x1B9CE4u);
  EXPECT_EQ(memory::Load32(hero + 1616), 0x1B9CC8u);
  EXPECT_EQ(memory::Load32(hero + 1448), 0x1B9D78u);
  EXPECT_EQ(Hero(hero).model, 0u);
  EXPECT_EQ(Hero(hero).powerBeam, 0u);
  EXPECT_EQ(PlayerSlotOf(1).aiController, 0u);
  EXPECT_EQ(PlayerSlotOf(1).hero, 0u);
}

// With nothing attached, the optional deletions drop out, but the cursor is still ended and the
// embedded members are still taken down.
TEST_F(HeroTeardownTest, BareHero) {
  // A marker in the other player's slot: it is only compared, and must survive because the hero
  // belongs to player 1.
  PlayerSlotOf(0).hero = 0x7777;
  Call<Thiscall, void(uint32_t)>(kHeroDestructAt, hero);
  EXPECT_EQ(calls, (std::vector<std::string>{"cursor end", "components done", "counts", "links +2032",
                                             "memberE +1896", "links +1692", "links +1636", "links +1464",
                                             "melee +1216", "player +1148", "unlink +1072", "unlink +1012",
                                             "base"}));
  EXPECT_EQ(PlayerSlotOf(0).hero, 0x7777u);
}

}  // namespace
}  // namespace hero
