/*
 * Runs the spawn routines through their guest addresses with fakes in place of the services they
 * call, then compares the log the fakes write with the expected entries. Random draws come from a
 * queue and chances from text cells, so a test fixes each roll, and the log shows how many draws
 * were taken and in what order. The fixture holds the values the fakes answer with, so a test sets
 * them before the call and clears the log between cases.
 */
#include "title/world/item_spawns.h"

#include <deque>

#include "title/world/pickup_object.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

class ItemSpawnsTest : public WorldTest {
 protected:
  // The base set-up runs first, and the fakes and planted values are laid over it. The keys put
  // readable text at the image addresses the code passes around, so a log entry says "orb_gold"
  // instead of an address.
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    FakeTextDatabase();
    Key(0x1B4EC8, "drops");
    Key(0x2C44D9, "normal");
    Key(0x1B8B18, "overall");
    Key(0x1B8B08, "plain");
    Key(0x1B8AFC, "orbs");
    Key(0x1C1A44, "orb_red");
    Key(0x1C1A54, "orb_blue");
    Key(0x1C1A64, "orb_gold");
    Key(0x1C1A84, "chest");
    Key(0x1C1A7C, "orb");
    Key(0x1C1A74, "gem");
    Key(0x1B4C74, "g0");
    Key(0x1B4C64, "g1");
    Key(0x1B4C38, "g2");
    Key(0x1B4C28, "g3");
    Key(0x1B4C4C, "g4");
    Key(0x1B4C58, "g5");
    Key(0x1BA3C0, "name");
    Key(0x1C1A90, "kind");
    // Scales chances to thousandths: a cell of "0.5" gives a limit of 500, so a test can place its
    // draw on either side of it.
    PlantF32(0x1B8B14, 1000.0f);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1C18B4, 2.0f);
    // An empty queue answers 0xFFFF. The limit is 16 bits wide and the comparison is strict, so
    // that draw fails against any chance, and a surplus roll shows up as an extra "draw".
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] {
      Log("draw");
      if (draws.empty()) return 0xFFFFu;
      const uint32_t r = draws.front();
      draws.pop_front();
      return r;
    });
    // Serves the drop property and checks that it is asked for with default 0, the value that
    // neither forces nor forbids a drop.
    Fake<Thiscall, int32_t(uint32_t, uint32_t, int32_t)>(0x59FA5, [this](uint32_t o, uint32_t key, int32_t d) {
      EXPECT_EQ(memory::ReadGuestCString(key, 32), "drop");
      EXPECT_EQ(d, 0);
      Log("property " + Hex(o));
      return dropProperty;
    });
    Key(0x1B8B24, "drop");
    Fake<Cdecl, void(uint32_t)>(0xF85A5, [this](uint32_t s) { Log("familyA " + Hex(s)); });
    Fake<Cdecl, uint32_t(int32_t, uint32_t)>(0xD9CD0, [this](int32_t k, uint32_t s) {
      Log("familyC " + std::to_string(k) + " " + Hex(s));
      return 0u;
    });
    // Stands for the event hook that creates objects. It returns whatever the test put in spawned:
    // the pickup, some other object, or 0.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
        0x59653, [this](uint32_t name, float x, float y, float z, int32_t h, uint32_t props) {
          Log("spawn " + memory::ReadGuestCString(name, 32) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " +
              std::to_string(h) + " " + Hex(props));
          return spawned;
        });
    // Acts like a run-time cast that succeeds for the pickup alone. Any other object, null
    // included, comes back as 0.
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t, uint32_t from, uint32_t to, uint32_t) {
          Log("cast " + Hex(o) + " " + Hex(from) + " " + Hex(to));
          return o == pickup ? o : 0u;
        });
    // The fixed result 0x5A5A0 is the sample that the "sound" entries are expected to carry.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(pack, 0x1B47DCu);
      EXPECT_EQ(item, 0x1C1A30u);
      EXPECT_EQ(load, 1u);
      return 0x5A5A0u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t e, float v) {
      Log("sound " + Hex(s) + " " + Hex(e) + " " + Num(v));
      return 0;
    });
    source = MakeObject().address;
    Place(source, 1.0f, 2.0f, 3.0f);
    pickup = Alloc(kPickupObjectSize);
  }
  // Writes both halves of the state mask and clears the log, so the log holds this call alone. The
  // stack check catches a path, early returns included, that leaves the guest stack pointer moved.
  void Drop(uint32_t low, uint32_t high) {
    Game(source).stateMaskLow = low;
    Game(source).stateMaskHigh = high;
    calls.clear();
    Call<Cdecl, void(uint32_t)>(0xCE506, source);
    EXPECT_EQ(c.esp, kStackTop);
  }
  // Writes the overall, family-A and family-B chances in the one row the drop code reads. Cells
  // hold text, so a missing or odd value can be tested as well.
  void Chances(const std::string& overall, const std::string& plain, const std::string& orbs) {
    SetCell(0x1B4EC8, 0x2C44D9, 0x1B8B18, overall);
    SetCell(0x1B4EC8, 0x2C44D9, 0x1B8B08, plain);
    SetCell(0x1B4EC8, 0x2C44D9, 0x1B8AFC, orbs);
  }
  // Keeps draws and spawns in their logged order and leaves out property reads, casts and sounds,
  // so the expected lists state the drop decision alone.
  std::vector<std::string> Outcome() {
    std::vector<std::string> out;
    for (const std::string& s : calls)
      if (s == "draw" || s.rfind("family", 0) == 0 || s.rfind("spawn", 0) == 0) out.push_back(s);
    return out;
  }
  std::map<std::string, std::string> placed;
  std::deque<uint32_t> draws;
  int32_t dropProperty = 0;
  // With spawned left at 0 the hook yields no object, so the orb cases still log their "spawn"
  // entry and then go on with a failed cast.
  uint32_t source = 0, pickup = 0, spawned = 0;
};

// Chances 0.5 scale to 500: a draw of 499 passes, 500 does not. Each roll draws once, and
// the kind choice once more, in order.
TEST_F(ItemSpawnsTest, DestructionDropRollsInOrder) {
  Chances("0.5", "0.5", "0.5");
  const std::string s = Hex(source);
  // The kind draw is cut to 16 bits before the remainder: 0x10005 becomes 5, and 5 % 3 = 2 picks
  // orb_gold, while 11 % 6 = 5 picks gem kind 5. The suppressed gem case expects three draws, not
  // four, because the switch is checked before the kind is drawn.
  struct Case {
    const char* what;
    uint32_t high;
    int32_t property;
    std::deque<uint32_t> draws;
    std::vector<std::string> want;
  } cases[] = {
      {"overall fails", 0x10, 0, {500}, {"draw"}},
      {"plain item", 0x10, 0, {499, 0}, {"draw", "draw", "familyA " + s}},
      {"plain item suppressed", 0x410, 0, {499, 0}, {"draw", "draw"}},
      {"plain item suppressed by the other switch", 0x810, 0, {499, 0}, {"draw", "draw"}},
      {"plain item beside every other bit", ~0xC40u, 0, {499, 0}, {"draw", "draw", "familyA " + s}},
      {"orb of kind 2", 0x10, 0, {0, 500, 499, 0x10005}, {"draw", "draw", "draw", "draw", "spawn orb_gold 1 2 3 0 0"}},
      {"orb despite the switch", 0x810, 0, {0, 500, 0, 3}, {"draw", "draw", "draw", "draw", "spawn orb_red 1 2 3 0 0"}},
      {"gem of kind 5", 0x10, 0, {0, 500, 500, 11}, {"draw", "draw", "draw", "draw", "familyC 5 " + s}},
      {"gem suppressed", 0x410, 0, {0, 500, 500, 11}, {"draw", "draw", "draw"}},
      {"forced skips the overall roll", 0x10, 1, {0, 0}, {"draw", "familyA " + s}},
      {"forbidden", 0x10, -1, {0, 0}, {}},
      {"property 2 still rolls", 0x10, 2, {500}, {"draw"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The queue is replaced for each case, so draws left over from one case, as in "forbidden",
    // cannot feed the next.
    draws = k.draws;
    dropProperty = k.property;
    Drop(0x10000, k.high);
    EXPECT_EQ(Outcome(), k.want);
  }
}

// Only side 16 drops, and neither low bit 0x40000000 nor high bit 0x40 may be set.
TEST_F(ItemSpawnsTest, OnlySideSixteenDrops) {
  Chances("1", "1", "1");
  // The first three pairs use another side bit; the fourth sets the blocking low bit and the fifth
  // the blocking high bit beside side 0x10.
  for (auto [low, high] : {std::pair{0x10000u, 0x2u}, {0x10000u, 0x4u}, {0x10000u, 0x8u}, {0x40010000u, 0x10u},
                           {0x10000u, 0x50u}}) {
    SCOPED_TRACE(Hex(high));
    draws = {0, 0};
    Drop(low, high);
    EXPECT_TRUE(Outcome().empty());
    // Both draws must still be queued: a blocked source returns before any roll, which keeps the
    // shared generator's sequence unchanged.
    EXPECT_EQ(draws.size(), 2u);
  }
  draws = {0, 0};
  Drop(0xBFFFFFFF, 0xFFFFFFBF);  // every other bit set: drops (orb suppression bits do not block family B)
  // Two draws prove the mask check let the source through. The 0xC00 bits are also set here, so
  // the family-A item that wins the second roll is held back.
  EXPECT_EQ(Outcome(), (std::vector<std::string>{"draw", "draw"}));
}

// Zero chances (or missing cells) never pass, even with a draw of 0; a scaled chance of
// 0x10000 or more is compared by its low 16 bits.
TEST_F(ItemSpawnsTest, ZeroAndWrappedChances) {
  // No cells are set yet, so the overall limit is 0, and a draw of 0 is not below it.
  draws = {0};
  dropProperty = 0;
  Drop(0x10000, 0x10);
  EXPECT_EQ(Outcome(), (std::vector<std::string>{"draw"}));
  Chances("65.5375", "0", "0");  // 65537.5 -> 65537 -> 1: only a draw of 0 passes
  draws = {1};
  Drop(0x10000, 0x10);
  EXPECT_EQ(Outcome(), (std::vector<std::string>{"draw"}));
  // With the limit at 1 the first 0 passes. The two zero chances then fail on 0, which leads to
  // family C, and the last draw gives 0 % 6 = kind 0.
  draws = {0, 0, 0, 0};
  Drop(0x10000, 0x10);
  EXPECT_EQ(Outcome(), (std::vector<std::string>{"draw", "draw", "draw", "draw", "familyC 0 " + Hex(source)}));
}

// The kind picks the type name (any other kind the kind-0 one); a spawned pickup of the
// class is launched and is the sound's emitter; anything else plays it unattached.
TEST_F(ItemSpawnsTest, DropItemSpawnsLaunchesAndSounds) {
  struct Case {
    int32_t kind;
    const char* type;
  } cases[] = {{0, "orb_red"}, {1, "orb_blue"}, {2, "orb_gold"}, {7, "orb_red"}, {-1, "orb_red"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    // Clears the byte the launch sets, so the check after the call proves a launch in this round
    // and not an earlier one.
    memory::Store8(pickup + 144, 0);
    spawned = pickup;
    calls.clear();
    EXPECT_EQ((Call<Cdecl, uint32_t(int32_t, uint32_t)>(0xCD6A8, k.kind, source)), pickup);
    EXPECT_EQ(calls, (std::vector<std::string>{std::string("spawn ") + k.type + " 1 2 3 0 0",
                                               "cast " + Hex(pickup) + " 1DCEC4 1E5244", "sound 5A5A0 " + Hex(pickup) + " 1"}));
    EXPECT_EQ(memory::Load8(pickup + 144), 1);
    EXPECT_EQ(memory::Load32(pickup + 160), 53u);
  }
  // A live object that is not the pickup: the cast fails, so the routine returns 0 although
  // something was spawned, and the sound gets emitter 0.
  spawned = MakeObject().address;
  calls.clear();
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t, uint32_t)>(0xCD6A8, 1, source)), 0u);
  EXPECT_EQ(calls.back(), "sound 5A5A0 0 1");
  calls.clear();
  // A null source returns before the hook, the cast and the sound, hence the empty log.
  EXPECT_EQ((Call<Cdecl, uint32_t(int32_t, uint32_t)>(0xCD6A8, 1, 0)), 0u);
  EXPECT_TRUE(calls.empty());
}

// A placed entity builds a disabled marker at the position, hands it to the family's spawn
// with the kind that its kind text names, and destroys it; texts that match nothing (or are
// missing) spawn nothing.
TEST_F(ItemSpawnsTest, PlacedItemsPickTheFamilyAndKind) {
  // The faked base constructor stores a different vtable. Seeing 1C18C4 in later entries therefore
  // proves that the marker's constructor replaced it afterwards. The position is filled in because
  // the orb spawn reads it back from the marker.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
        Log("marker " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
        AdoptObject(self);
        memory::Store32(self, 0x1B9F3C);
        Game(self).position = {x, y, z};
        Game(self).stateMaskLow = 0x10000;
        Game(self).stateMaskHigh = 2;
        return self;
      });
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t o) {
    Log("marker.dtor " + Hex(memory::Load32(o)) + " " + Hex(Game(o).stateMaskLow));
  });
  // A property absent from the map gives 0, the missing text that must match no family and no
  // kind.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x599D4, [this](uint32_t list, uint32_t key, int32_t n) {
    EXPECT_EQ(n, 0);
    const std::string k = memory::ReadGuestCString(key, 16);
    auto it = placed.find(k);
    Log("find " + Hex(list) + " " + k);
    return it == placed.end() ? 0u : AllocString(it->second);
  });
  // Copies the test object's table to the marker's vtable address, so virtual calls on the marker
  // still reach working entries once its vtable is switched.
  for (uint32_t i = 0; i < 64; ++i) PlantU32(0x1C18C4 + 4 * i, memory::Load32(objectTable + 4 * i));
  // Replaces the fixture's fake: the marker's address is not known beforehand, so its x position
  // and vtable identify it instead.
  Fake<Cdecl, uint32_t(int32_t, uint32_t)>(0xD9CD0, [this](int32_t k, uint32_t s) {
    Log("familyC " + std::to_string(k) + " " + Num(Game(s).position.x) + " " + Hex(memory::Load32(s)));
    return 0u;
  });
  const uint32_t position = Alloc(12);
  memory::Ref<math::Vec3f>(position) = {7.0f, 8.0f, 9.0f};
  // The want text is only the start of the expected entry, since the family-A entry ends in the
  // marker's unknown address. Mixed-case names such as "GEM" and "G5" check that case is ignored.
  struct Case {
    std::map<std::string, std::string> props;
    std::string want;
  } cases[] = {
      {{{"name", "GEM"}, {"kind", "g0"}}, "familyC 0 7 1C18C4"},
      {{{"name", "gem"}, {"kind", "G5"}}, "familyC 5 7 1C18C4"},
      {{{"name", "gem"}, {"kind", "g6"}}, ""},
      {{{"name", "gem"}}, ""},
      {{{"name", "Chest"}, {"kind", "x"}}, "familyA"},
      {{{"name", "orb"}, {"kind", "orb_gold"}}, "spawn orb_gold 7 8 9 0 0"},
      {{{"name", "orb"}, {"kind", "orb_red"}}, "spawn orb_red 7 8 9 0 0"},
      {{{"name", "orb"}, {"kind", "orb"}}, ""},
      {{{"name", "crate"}, {"kind", "g0"}}, ""},
      {{{"kind", "g0"}}, ""},
  };
  spawned = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.want);
    placed = k.props;
    calls.clear();
    Call<Cdecl, void(uint32_t, uint32_t)>(0xCD74D, 0x600D0u, position);
    EXPECT_EQ(c.esp, kStackTop);
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "find 600D0 name");
    EXPECT_EQ(calls[1], "find 600D0 kind");
    EXPECT_EQ(calls[2], "marker 1BA3D0 7 8 9 0");
    EXPECT_EQ(calls[3].rfind("mask ", 0), 0u);  // disabled
    // The destructor must be the last call even when nothing was spawned, and the object must
    // still carry the marker's vtable then.
    EXPECT_EQ(calls.back().rfind("marker.dtor 1C18C4 ", 0), 0u);
    std::vector<std::string> spawns;
    for (const std::string& s : calls)
      if (s.rfind("family", 0) == 0 || s.rfind("spawn", 0) == 0) spawns.push_back(s);
    if (k.want.empty()) {
      EXPECT_TRUE(spawns.empty());
    } else {
      ASSERT_EQ(spawns.size(), 1u);
      EXPECT_EQ(spawns[0].rfind(k.want, 0), 0u) << spawns[0];
    }
  }
}

}  // namespace
}  // namespace world
