/*
 * Runs NpcType10's routines at their guest entries while the engine routines around them are
 * replaced by fakes that log or record what they are given. The base fixture fakes the
 * construction and two heroes, builds a creature, and can then give it a table of its own with
 * fake health, component list and render part. Two derived fixtures add what the choice of a move
 * and the attacks need. The tests plant positions, ticks and move records, make one call, and
 * compare the log, the recorded moves or the fields. The log is shared by all fakes, so tests that
 * compare it whole clear it just before the call, and a fake planted later at an address replaces
 * the earlier one.
 */
#include "title/characters/npc_type10.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "title/characters/npc_type10_values.h"
#include "title/characters/test_characters.h"
#include "title/effects/effect_objects.h"
#include "title/math/random.h"
#include "title/state/frame.h"

namespace characters {
namespace {

using characters_testing::CharactersTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

constexpr uint32_t kN10ConstructAt = 0x12A63F;
// Where SetUp writes the 44 slots and what the faked base constructor stores at the object's first
// word, so virtual calls made during construction find the stubs.
constexpr uint32_t kN10BaseTable = 0x1B9F3C;

// The 28-byte record passed to the component list's step, seen as an object, a factor and five
// words. The words are ORed together in the log, so a single 0 shows that offset, turn and flags
// are all zero.
struct FrameStepRecordView {
  uint32_t object;
  float factor;
  uint32_t words[5];
};

// An NpcType10 built by its constructor over fakes of its members' constructors, with the base
// game object's table planted (position, heading, radius, scale), two heroes, and a table of
// its own in which the health slot answers a fake whose value the test holds.
class NpcType10Test : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    PlantF32(0x1B4948, 60.0f);            // steps per second of the clock test and the charge
    PlantF32(0x1B58D4, -60.0f);           // its negative partner
    PlantF32(0x1BD134, 1.0f);             // angle units of the facing error
    PlantF32(0x1B7B58, 99999.0f);         // distance with no hero
    std::vector<uint32_t> base(44);
    // Slots no routine here asks for fail the test when asked.
    for (uint32_t s = 0; s < 44; ++s) {
      // Captures the slot number by value, so a failure names the slot that was asked for as well
      // as the object.
      base[s] = Stub<Thiscall, void(uint32_t)>([s](uint32_t o) { ADD_FAILURE() << "base slot " << s << " asked of " << Hex(o); });
    }
    // Really moves the object, so later position reads see the change, and logs only the height.
    base[0] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t p) {
      Game(o).position = memory::Ref<Vec3f>(p);
      Log("moveto " + std::to_string(memory::Ref<Vec3f>(p).z));
    });
    // Returns the address of the position and not a copy; +56 must stay in step with the position
    // field that Game() shows.
    base[1] = Stub<Thiscall, uint32_t(uint32_t)>([](uint32_t o) { return o + 56; });
    // Stores the low 16 bits as the heading but logs the full argument, so a value that was not
    // wrapped shows in the log.
    base[2] = Stub<Thiscall, void(uint32_t, int32_t)>([this](uint32_t o, int32_t h) {
      headings[o] = uint16_t(h);
      Log("heading " + std::to_string(h));
    });
    base[3] = Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t o) { return headings[o]; });
    base[5] = Stub<Thiscall, double(uint32_t)>([this](uint32_t o) {
      // Only creatures made by Build may be asked for their radius or scale; a call on a hero or a
      // fake part fails here.
      EXPECT_TRUE(IsBuilt(o)) << Hex(o);
      return 10.0;
    });
    base[15] = Stub<Thiscall, double(uint32_t)>([this](uint32_t o) {
      EXPECT_TRUE(IsBuilt(o)) << Hex(o);
      // A scale of 1 leaves the scaled root motion equal to the unscaled one.
      return 1.0;
    });
    // Written after the overrides above, so the table gets the working stubs where there are any
    // and the failing ones elsewhere.
    for (uint32_t s = 0; s < 44; ++s) memory::Store32(kN10BaseTable + 4 * s, base[s]);

    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t s, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("object " + Hex(name) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
              std::to_string(int(z)) + " " + Hex(props));
          // Does the part of the base constructor that the rest of the construction depends on:
          // the table, the name and the position.
          memory::Store32(s, kN10BaseTable);
          Game(s).name = name;
          Game(s).position = {x, y, z};
          return s;
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x108459, [this](uint32_t s, uint32_t owner) {
      Log("model " + Hex(owner));
      return s;
    });
    // Constructors that only have to return the object they were given, as the constructor under
    // test goes on with that result.
    for (uint32_t at : {0x105890u, 0x1084DFu, 0x108702u, 0xD747Au}) {
      Fake<Thiscall, uint32_t(uint32_t)>(at, [](uint32_t s) { return s; });
    }
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x6B45E, [this](uint32_t s, uint32_t pack, uint32_t sound) {
      // The sound must be built inside the object under construction, which is why Build sets
      // `building` before it makes the call.
      EXPECT_EQ(s, building + offsetof(NpcType10, loopSound));
      EXPECT_NE(pack, 0u);
      EXPECT_NE(sound, 0u);
      return s;
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) {
      EXPECT_EQ(o, building);
      Log("list10");
    });
    // The definition readers get the object and its name.
    for (uint32_t at : {0xCDF6Fu, 0xCF6E2u, 0xCE281u}) {
      // The address is captured by value, so the log tells the three readers apart and shows their
      // order.
      Fake<Cdecl, void(uint32_t, uint32_t)>(at, [this, at](uint32_t o, uint32_t name) {
        EXPECT_EQ(o, building);
        EXPECT_EQ(name, Game(building).name);
        Log("definition " + Hex(at));
      });
    }
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x1051CA, [this](uint32_t part, uint32_t m) {
      EXPECT_EQ(part, building + offsetof(NpcType10, renderPart));
      Log("variant mask " + Hex(m));
    });
    Fake<Thiscall, void(uint32_t, float)>(0x5A1CB, [this](uint32_t o, float v) {
      EXPECT_EQ(o, building);
      Log("radius " + std::to_string(v));
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x3596E, [this](uint32_t o, uint32_t a, uint32_t b, uint32_t d) {
      Log("component J " + Hex(o) + " " + std::to_string(a) + std::to_string(b) + std::to_string(d));
      return uint8_t(1);
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t name, uint32_t load) {
      EXPECT_NE(pack, 0u);
      EXPECT_EQ(load, 1u);
      // Hands out a nonzero item for each lookup, from 0xA000 up, and keeps the latest one by
      // name. Tests therefore read `items` after the call they check.
      return items[memory::ReadGuestCString(name, 63)] = 0xA000 + uint32_t(items.size());
    });
    // Logs the item and the flags but drops the player and the blend time; the barrage test
    // replaces this fake to see the blend as well.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t, uint32_t item, float, uint32_t f) {
      Log("push " + Hex(item) + " " + Hex(f));
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(
        0x14484, [this](uint32_t, uint32_t item, float, float, uint32_t f) {
          Log("play " + Hex(item) + " " + Hex(f));
          return 0u;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t contact, uint32_t quiet) {
          // Records the displacement and does not apply it, so a creature stays where the test put
          // it unless something moves it through slot 0.
          moves.push_back({o, memory::Ref<math::Vec3f>(d), ignore, narrow, contact, quiet});
          return 0u;
        });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t kind, uint32_t, uint32_t amountOut,
                        uint32_t resultOut, uint32_t impulse) {
          // The three optional addresses are checked with a single OR: each has to be 0 for the
          // result to be 0.
          EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
          Log("damage " + Hex(t) + " " + Hex(a) + " " + std::to_string(lo) + " " + std::to_string(hi) + " " + Hex(kind));
        });
    for (uint32_t i = 0; i < 2; ++i) {
      // 1900 bytes leave room for the hero's state word at +1872, which the engage update reads.
      heroes[i] = MakeObject({}, 1900);
      Game(heroes[i]).stateMaskLow = 0x10;
      // The two hero slots lie 184 bytes apart; the creature looks for its targets there.
      memory::Store32(0x44A88C + 184 * i, heroes[i]);
    }
  }
  void TearDown() override {
    // The slots are global guest memory, so they are emptied before the base fixture goes; a later
    // test must not find these heroes.
    for (uint32_t i = 0; i < 2; ++i) memory::Store32(0x44A88C + 184 * i, 0);
    CharactersTest::TearDown();
  }

  uint32_t Build(char digit, uint32_t name = 0) {
    const uint32_t o = Alloc(1152);
    // Bytes from 88 on start as 0xCC, so a field the constructor forgets to set reads as garbage
    // and not as a lucky zero.
    memory::FillGuest(o + 88, 0xCC, 1152 - 88);
    if (name == 0) name = AllocString("npc10_a");
    // Both records are made before the constructor runs, since the fakes it reaches compare
    // against `building` and ask IsBuilt.
    built.push_back(building = o);
    // The digit is passed as an index counted from '1': '1' gives 0, '3' gives 2 and '0' gives -1.
    const uint32_t r = Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
        kN10ConstructAt, o, int32_t(digit - '1'), name, 1.0f, 2.0f, 3.0f, 0x4000u, 0x5150u);
    EXPECT_EQ(r, o);
    // The stack pointer has to be back at its start, which shows that the callee popped its own
    // arguments.
    EXPECT_EQ(c.esp, kStackTop);
    return o;
  }
  // A built creature with a table of its own whose health slot answers `health`.
  uint32_t Creature(char digit = '1') {
    npc = Build(digit);
    const uint32_t table = Alloc(4 * 48);
    // Copies the class's slots to a private table, so overriding one for this creature leaves the
    // class's table untouched for others.
    for (uint32_t s = 0; s < 44; ++s) memory::Store32(table + 4 * s, memory::Load32(NpcType10Vtable() + 4 * s));
    // Slot 9 reads and slot 10 writes the test's `health`, so a hit's effect can be set up and
    // checked without a real health object.
    vitals = MakeObject({{9, Stub<Thiscall, double(uint32_t)>([this](uint32_t v) {
                           EXPECT_EQ(v, vitals);
                           return health;
                         })},
                         {10, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t o, float v) {
                            EXPECT_EQ(o, vitals);
                            Log("health " + std::to_string(v));
                            health = v;
                          })},
                        });
    // Slot 40 is the creature's health, and replacing it only now keeps the fake out of the
    // construction.
    memory::Store32(table + 4 * 40, Returns(vitals));
    // Slots 6, 7 and 8 are the list's draw, step and hit walks; each logs a line of its own, so
    // their order against other calls can be checked.
    list = MakeObject({{6, Stub<Thiscall, void(uint32_t)>([this](uint32_t l) {
                          EXPECT_EQ(l, list);
                          Log("list draw");
                        })},
                       {7, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t l, uint32_t r) {
                          EXPECT_EQ(l, list);
                          const FrameStepRecordView& v = memory::Ref<FrameStepRecordView>(r);
                          Log("list step " + Hex(v.object) + " " + std::to_string(v.factor) + " " +
                              Hex(v.words[0] | v.words[1] | v.words[2] | v.words[3] | v.words[4]));
                        })},
                       {8, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t l, uint32_t r) {
                          EXPECT_EQ(l, list);
                          Log("list hit " + Hex(r));
                        })}});
    memory::Store32(table + 4 * 41, Returns(list));
    // Slot 15 is the floor height. The fixed 42 shows up as the creature's height after a recovery
    // update.
    render = MakeObject({{15, Stub<Thiscall, double(uint32_t)>([this](uint32_t r) {
                            EXPECT_EQ(r, render);
                            return 42.0;
                          })}});

    memory::Store32(table + 4 * 38, Returns(render));
    // The model's part starts with no motion.
    memory::FillGuest(npc + offsetof(NpcType10, model), 0, 444);
    // The new table goes in last, and the log is cleared so that nothing from the construction
    // counts in the test.
    memory::Store32(npc, table);
    calls.clear();
    return npc;
  }
  NpcType10& N() { return memory::Ref<NpcType10>(npc); }
  // Goes through the guest routine that points a handle at an object, because a handle is a link
  // and not a plain address.
  void SetTarget(uint32_t handle, uint32_t o) { Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, handle, o); }
  uint32_t Target() { return Call<Cdecl, uint32_t(uint32_t)>(0xCE880, npc + offsetof(NpcType10, target)); }
  void SetTick(int32_t t) { memory::Store32(0x2AFD58, uint32_t(t)); }
  // The RandomState that makes the next draw's high word `h`.
  static uint32_t StateBefore(uint32_t h) { return ((h << 16) - 1013904223u) * 0xFEE058C5u; }

  // What each move with collision was given.
  struct Move {
    uint32_t object;
    math::Vec3f displacement;
    uint32_t ignore, narrow, contact, quiet;
  };
  // The moves so far are each the owner's root motion with the given narrow argument and the
  // other optional arguments 0.
  void ExpectRootMoves(size_t count, uint32_t narrow) {
    // ASSERT leaves only this helper; the calling test goes on after a wrong count.
    ASSERT_EQ(moves.size(), count);
    for (const Move& m : moves) {
      EXPECT_EQ(m.object, npc);
      EXPECT_EQ(m.ignore, 0u);
      EXPECT_EQ(m.narrow, narrow);
      EXPECT_EQ(m.contact, 0u);
      EXPECT_EQ(m.quiet, 0u);
    }
  }
  // Grows over the whole test, so tests clear it before the calls they count.
  std::vector<Move> moves;
  bool IsBuilt(uint32_t o) const { return std::find(built.begin(), built.end(), o) != built.end(); }
  std::vector<uint32_t> built;
  // The last object given to Build. It keeps its value after the constructor returns, so fakes
  // that compare with it expect no other creature.
  uint32_t building = 0;
  std::map<uint32_t, uint16_t> headings;
  // Animation name to the item handed out last for it. Indexing with a name never asked for adds a
  // 0, which no logged item matches.
  std::map<std::string, uint32_t> items;
  uint32_t heroes[2] = {};
  uint32_t npc = 0, vitals = 0, render = 0, list = 0;
  // Shared by each fake that returns `vitals`, and changed by slot 10 as well as by the tests.
  double health = 50.0;
};

// The variant is the index held within 0..2, while the mask is 1 shifted by the raw index less
// one: '5' is index 4, so variant 2 and mask 8. For '0' the index is -1 and the shift -2; a 32-bit
// shift uses only the low five bits, 30, hence 0x40000000. Index 0 hands over no mask.
TEST_F(NpcType10Test, TheDigitGivesTheVariantAndTheRawIndexGivesTheRenderMask) {
  struct Case {
    char digit;
    int32_t variant;
    std::string mask;  // "" when no mask is handed over
  };
  for (const Case& k : {Case{'1', 0, ""}, Case{'2', 1, "1"}, Case{'3', 2, "2"}, Case{'5', 2, "8"},
                        Case{'0', 0, "40000000"}}) {
    calls.clear();
    const uint32_t o = Build(k.digit);
    EXPECT_EQ(memory::Ref<NpcType10>(o).variant, k.variant) << k.digit;
    const bool masked = std::find(calls.begin(), calls.end(), "variant mask " + k.mask) != calls.end();
    EXPECT_EQ(masked, !k.mask.empty()) << k.digit;
    // The search above would miss a mask with some other value, so here no line of that kind may
    // appear at all.
    if (k.mask.empty()) {
      for (const std::string& s : calls) EXPECT_EQ(s.rfind("variant mask", 0), std::string::npos) << k.digit;
    }
    const NpcType10& n = memory::Ref<NpcType10>(o);
    EXPECT_EQ(n.stateMachine.current, 0);
    EXPECT_EQ(n.stateMachine.requested, 0);
    EXPECT_EQ(n.stateMachine.previous, 0);
    // The table pointer must point into the object itself, as each creature carries its own table
    // of states.
    EXPECT_EQ(n.stateMachine.table, o + offsetof(NpcType10, stateTable));
    EXPECT_EQ(n.stateTable[5], o + offsetof(NpcType10, attackMachine));
    EXPECT_EQ(n.idleState.owner, o);
    EXPECT_EQ(n.attackMachine.base.owner, o);
    EXPECT_EQ(n.target, 0u);
    EXPECT_EQ(n.contactTick, 0);
    EXPECT_EQ(n.awake, 0);
    EXPECT_EQ(memory::Ref<core::GameObject>(o).stateMaskHigh & 0x40, 0x40u);
  }
}

// The log begins with the base constructor and ends with the component call, so the checks on its
// first and last entries fix the order of construction around the definition readers.
TEST_F(NpcType10Test, ConstructionReadsTheDefinitionUnlessTheNameIsTheEmptyDefaultAndEntersIdle) {
  npc = Build('1');
  const uint32_t name = Game(npc).name;
  EXPECT_EQ(calls[0], "object " + Hex(name) + " 1 2 3 5150");
  const std::vector<std::string> reads = {"definition CDF6F", "definition CF6E2",
                                          "definition " + Hex(0xCE281u)};
  // Keeps only the reader lines in the order they came, so the comparison checks number and order
  // together.
  std::vector<std::string> seen;
  for (const std::string& s : calls)
    if (s.rfind("definition", 0) == 0) seen.push_back(s);
  EXPECT_EQ(seen, reads);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "push " + Hex(items["idle"]) + " 803"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "radius 15.000000"), calls.end());
  EXPECT_EQ(calls.back(), "component J " + Hex(npc) + " 111");
  calls.clear();
  // A second creature with the default name, which the constructor recognises and for which it
  // calls none of the three readers.
  Build('1', kN10EmptyDefinitionName);
  for (const std::string& s : calls) EXPECT_EQ(s.rfind("definition", 0), std::string::npos);
}

// Fills both tables from garbage and compares them with the values written out here, so a change
// to any weight, flag, count or kind has to be made in both places.
TEST_F(NpcType10Test, TheChoiceOrderCarriesTheTablesWeightsForEachVariant) {
  // Filled with 0xCC first, so that a field the fill routine skips cannot pass as zero.
  memory::FillGuest(NpcType10SpecialMoveTable, 0xCC, 5 * sizeof(NpcType10Move));
  memory::FillGuest(NpcType10MeleeMoveTable, 0xCC, 15 * sizeof(NpcType10Move));
  Call<Cdecl, void()>(kNpcType10FillMoveTablesAt);
  // Five melee weights, then the specials that variant may use: three, four or five of them, in
  // the order S4, S2, S3, S1, S0.
  const std::vector<std::vector<int32_t>> expected = {{30, 10, 15, 10, 10, 8, 8, 8},
                                                      {15, 10, 10, 10, 10, 8, 8, 8, 20},
                                                      {15, 10, 10, 10, 10, 8, 8, 8, 20, 20}};
  // Repeats the order held privately by the states' file. The two must be changed together.
  const uint32_t specialOrder[5] = {4, 2, 3, 1, 0};
  for (int32_t v = 0; v < 3; ++v) {
    std::vector<int32_t> w;
    for (int32_t a = 0; a < 5; ++a) w.push_back(Move10(NpcType10MeleeMove(a, v)).weight);
    for (uint32_t k = 0; k < 3u + uint32_t(v); ++k) w.push_back(Move10(NpcType10SpecialMove(specialOrder[k])).weight);
    EXPECT_EQ(w, expected[size_t(v)]) << v;
  }
  // The integers of every record: reach flags, early frames, hit counts and the hits' kinds.
  struct Row {
    int32_t attack, variant;
    uint8_t high, low;
    int32_t early, count;
    std::vector<int32_t> kinds;
  };
  const Row rows[] = {
      {0, 0, 0, 1, 30, 1, {0x40000000}},         {0, 1, 0, 1, 30, 2, {0x40000000, 0x40000000}},
      {0, 2, 0, 1, 30, 2, {0x40000000, 0x40000000}}, {1, 0, 0, 1, 0, 1, {0x10000000}},
      {1, 1, 0, 1, 0, 3, {0, 0, 0}},              {1, 2, 0, 1, 0, 5, {0, 0, 0, 0x40000000, 0x40000000}},
      {2, 0, 0, 1, 45, 1, {0x10000000}},          {2, 1, 0, 1, 45, 2, {0x10000000, 0x10000000}},
      {2, 2, 0, 1, 45, 3, {0x04000000, 0x10000000, 0x10000000}},
      {3, 0, 1, 0, 0, 1, {0x10000000}},           {3, 1, 1, 0, 0, 1, {0x10000000}},
      {3, 2, 1, 0, 0, 1, {0x10000000}},           {4, 0, 0, 1, 0, 0, {}},
      {4, 1, 0, 1, 0, 0, {}},                     {4, 2, 0, 1, 0, 0, {}}};
  for (const Row& r : rows) {
    const NpcType10Move& m = Move10(NpcType10MeleeMove(r.attack, r.variant));
    EXPECT_EQ(m.reachHigh, r.high) << r.attack << r.variant;
    EXPECT_EQ(m.reachLow, r.low) << r.attack << r.variant;
    EXPECT_EQ(m.earlyFrames, r.early) << r.attack << r.variant;
    // ASSERT stops here on a wrong count, before the loop would read kinds that the row does not
    // have.
    ASSERT_EQ(m.hitCount, r.count) << r.attack << r.variant;
    for (int32_t k = 0; k < r.count; ++k) EXPECT_EQ(m.hits[k].kind, r.kinds[size_t(k)]) << r.attack << r.variant << k;
  }
  // These zeros matter because of the 0xCC fill: they show that the routine writes the zero and
  // does not rely on cleared memory.
  EXPECT_EQ(Move10(NpcType10MeleeMove(1, 0)).minDistance, 0.0f);
  EXPECT_EQ(Move10(NpcType10MeleeMove(2, 0)).hits[0].minRange, 0.0f);
  EXPECT_EQ(Move10(NpcType10MeleeMove(0, 0)).hits[0].angleOffset, 0.0f);
  // Each row holds the high flag, the low flag, the number of hits and the weight of S0 to S4.
  const uint8_t specials[5][4] = {{1, 1, 3, 20}, {0, 1, 5, 20}, {1, 0, 1, 8}, {0, 1, 0, 8}, {1, 1, 1, 8}};
  for (uint32_t k = 0; k < 5; ++k) {
    const NpcType10Move& m = Move10(NpcType10SpecialMove(k));
    EXPECT_EQ(m.reachHigh, specials[k][0]) << k;
    EXPECT_EQ(m.reachLow, specials[k][1]) << k;
    EXPECT_EQ(m.hitCount, specials[k][2]) << k;
    EXPECT_EQ(m.weight, specials[k][3]) << k;
    EXPECT_EQ(m.earlyFrames, 0) << k;
  }
  EXPECT_EQ(Move10(NpcType10SpecialMove(3)).hits[0].maxRange, 0.0f);
  // A second fill leaves the same bytes.
  std::vector<uint8_t> before(5 * sizeof(NpcType10Move) + 0x400 + 15 * sizeof(NpcType10Move));
  // One block from the start of the special table, long enough to take in 0x400 bytes between the
  // tables and the size of the melee table, so stray writes in the gap show too.
  memory::CopyFromGuest(before.data(), NpcType10SpecialMoveTable, uint32_t(before.size()));
  Call<Cdecl, void()>(kNpcType10FillMoveTablesAt);
  std::vector<uint8_t> after(before.size());
  memory::CopyFromGuest(after.data(), NpcType10SpecialMoveTable, uint32_t(after.size()));
  EXPECT_EQ(before, after);
}

TEST_F(NpcType10Test, TurningTakesStepsOf583AndClosesASmallerGapAtOnce) {
  Creature();
  struct Case {
    uint16_t heading;
    int32_t target;
    uint8_t instant;
    int32_t stored;
  };
  // A step is at most 583: from 1000 towards 1600 gives 1583, and towards 400 gives 417. Exactly
  // half a turn goes upwards, 0 to 583. From 0xFF00 to 0x100 the gap is 512 across the wrap, so it
  // closes at once. With the instant flag, 9000 is stored directly.
  for (const Case& k : {Case{1000, 1582, 0, 1582}, Case{1000, 1583, 0, 1583}, Case{1000, 1600, 0, 1583},
                        Case{1000, 400, 0, 417}, Case{1000, 418, 0, 418}, Case{0, 0x8000, 0, 583},
                        Case{0xFF00, 0x100, 0, 0x100}, Case{1000, 9000, 1, 9000}}) {
    headings[npc] = k.heading;
    // Takes y before x, while the routine gets x first; the different values 0.25 and 0.5 catch a
    // swap. The height of 7 must not matter.
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [&k](float y, float x) {
      EXPECT_EQ(y, 0.25f);
      EXPECT_EQ(x, 0.5f);
      return k.target;
    });
    calls.clear();
    Call<Thiscall, void(uint32_t, float, float, float, uint8_t)>(kNpcType10TurnTowardsDirectionAt, npc, 0.5f, 0.25f,
                                                                  7.0f, k.instant);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(calls, std::vector<std::string>{"heading " + std::to_string(k.stored)}) << k.heading << " " << k.target;
  }
}

TEST_F(NpcType10Test, TheNearestHeroIsChosenWithTiesToSlotOneAndNoneWhenBothAreDefeated) {
  Creature();
  Game(npc).position = {0.0f, 0.0f, 0.0f};
  Game(heroes[0]).position = {3.0f, 4.0f, 0.0f};
  // Both heroes are 5 units away, so only the tie rule can decide.
  Game(heroes[1]).position = {-4.0f, 3.0f, 0.0f};
  Call<Thiscall, void(uint32_t)>(kNpcType10ChooseNearestHeroAt, npc);
  EXPECT_EQ(Target(), heroes[1]);
  // Now about 5.3 units away, so the hero in the first slot is nearer.
  Game(heroes[1]).position = {-4.0f, 3.5f, 0.0f};
  Call<Thiscall, void(uint32_t)>(kNpcType10ChooseNearestHeroAt, npc);
  EXPECT_EQ(Target(), heroes[0]);
  // Marks this hero as defeated; the other one is chosen although it is farther away.
  Game(heroes[0]).stateMaskLow |= 0x800000;
  Call<Thiscall, void(uint32_t)>(kNpcType10ChooseNearestHeroAt, npc);
  EXPECT_EQ(Target(), heroes[1]);
  Game(heroes[1]).stateMaskLow |= 0x800000;
  Call<Thiscall, void(uint32_t)>(kNpcType10ChooseNearestHeroAt, npc);
  // With both defeated the handle itself must be cleared, so a target from an earlier choice does
  // not linger.
  EXPECT_EQ(N().target, 0u);
}

TEST_F(NpcType10Test, AHitThatLeavesExactlyNothingKillsAndIgnoredHitsChangeNothing) {
  Creature();
  const uint32_t hit = Alloc(36);
  // +8 in the 36-byte hit record is the amount of damage.
  memory::StoreF32(hit + 8, 20.0f);
  health = 20.0;
  // Before the creature is awake the hit is dropped: no walk over the list and no loss of health.
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType10OnHitAt, npc, hit);  // not awake
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(health, 20.0);
  N().awake = 1;
  N().stateMachine.current = 3;
  // 0xFF is no state index, so the test can tell a request for a state from no request at all.
  N().stateMachine.requested = 0xFF;
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType10OnHitAt, npc, hit);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(health, 0.0);
  EXPECT_EQ(N().stateMachine.requested, 1);
  // Death sets both bits of 0xC00000. Bit 0x800000 is the one that makes the second hit below a
  // hit on a defeated creature.
  EXPECT_EQ(Game(npc).stateMaskLow & 0xC00000, 0xC00000u);
  // The component list hears of the hit before the health changes.
  EXPECT_EQ(calls[0], "list hit " + Hex(hit));
  for (const std::string& s : calls) EXPECT_EQ(s.rfind("play", 0), std::string::npos);  // no reaction outside idle
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType10OnHitAt, npc, hit);  // defeated
  EXPECT_TRUE(calls.empty());
}

TEST_F(NpcType10Test, AHitInIdleWithHealthLeftPlaysTheReactionOfItsKind) {
  Creature();
  N().awake = 1;
  N().stateMachine.requested = 0xFF;
  const uint32_t hit = Alloc(36);
  memory::StoreF32(hit + 8, 5.0f);
  // +16 is the kind word; bit 0x04000000 selects the heavy reaction.
  memory::Store32(hit + 16, 0x04000000);
  // 5.5 less 5 leaves 0.5, so any health above zero is enough to live and to react. The creature
  // is still in idle, the state construction left it in.
  health = 5.5;
  Call<Thiscall, void(uint32_t, uint32_t)>(kNpcType10OnHitAt, npc, hit);
  EXPECT_EQ(N().stateMachine.requested, 0xFF);
  EXPECT_NEAR(health, 0.5, 1e-6);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "play " + Hex(items["hit_heavy"]) + " 800"), calls.end());
}

TEST_F(NpcType10Test, ContactHurtsATouchingHeroOnTheIntervalWithTheVariantsStep) {
  Creature('3');
  // Answers 0 for the hero, meaning it is not of the destroyable class, so the contact goes on to
  // the ordinary contact damage.
  Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
      0x162571, [this](uint32_t o, int32_t delta, uint32_t from, uint32_t to, uint32_t reference) {
        EXPECT_EQ(o, heroes[1]);
        EXPECT_EQ(delta, 0);
        EXPECT_NE(from, 0u);
        EXPECT_EQ(to, 0x1DD6D8u);
        EXPECT_EQ(reference, 0u);
        return 0u;
      });
  SetTick(30);  // a multiple of the half-second interval
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kNpcType10OnContactAt, npc, 2, heroes[1]);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_TRUE(calls.empty());  // contact damage is off
  // The tick is noted although no damage was dealt; it records the touch and not the harm.
  EXPECT_EQ(N().contactTick, 30);
  N().contactDamageOn = 1;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kNpcType10OnContactAt, npc, 2, heroes[1]);
  // Variant 2 deals 20, with the same lower and upper amount, so nothing is left to chance.
  EXPECT_EQ(calls, std::vector<std::string>{"damage " + Hex(heroes[1]) + " " + Hex(npc) +
                                            " 20.000000 20.000000 10000000"});
  calls.clear();
  // One tick past the interval: no damage, yet the contact tick moves on to 31.
  SetTick(31);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kNpcType10OnContactAt, npc, 2, heroes[1]);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(N().contactTick, 31);
}

// Waking takes three things in turn: a target, the view seen in mode 4, and the view then in
// another mode. Only after that do the states run, which is why idle does not ask for engage
// earlier although a target is already there.
TEST_F(NpcType10Test, TheUpdateWaitsForATargetAndForTheViewToShowAndLeaveMode4) {
  Creature();
  const uint32_t view = Alloc(64);
  memory::Store32(0x2C2FA4, view);
  uint32_t mode = 0;
  // Captures `mode` by reference, so the test changes the view between updates without planting
  // the fake again.
  Fake<Thiscall, uint32_t(uint32_t)>(0x104CF5, [&mode, view](uint32_t v) {
    EXPECT_EQ(v, view);
    return mode;
  });
  Fake<Thiscall, void(uint32_t, uint32_t, float)>(0x1040F4, [this](uint32_t part, uint32_t, float rate) {
    EXPECT_EQ(part, npc + offsetof(NpcType10, model) + 8);
    Log("advance " + std::to_string(rate));
  });
  Game(npc).position = {0.0f, 0.0f, 0.0f};
  Game(heroes[0]).position = {10.0f, 0.0f, 0.0f};
  Game(heroes[1]).position = {20.0f, 0.0f, 0.0f};
  // The log is cleared on each update, so a check sees the lines of that tick only.
  auto update = [this](int32_t tick) {
    SetTick(tick);
    calls.clear();
    Call<Thiscall, void(uint32_t)>(kNpcType10UpdateFrameAt, npc);
    EXPECT_EQ(c.esp, kStackTop);
  };
  N().stateMachine.requested = 0xFF;
  update(31);  // not a multiple of 30: no target is chosen
  EXPECT_EQ(calls, (std::vector<std::string>{"list step " + Hex(npc) + " 1.000000 0", "advance 1.000000"}));
  // Without a target the update asks for state 0 in place of the 0xFF planted above.
  EXPECT_EQ(N().stateMachine.requested, 0);
  update(60);
  EXPECT_EQ(Target(), heroes[0]);
  EXPECT_EQ(N().viewModeSeen, 0);
  mode = 4;
  update(61);
  EXPECT_EQ(N().viewModeSeen, 1);
  EXPECT_EQ(N().awake, 0);
  // A second update in mode 4 changes nothing; it is leaving the mode that wakes the creature.
  update(62);
  EXPECT_EQ(N().awake, 0);
  mode = 2;
  update(63);
  EXPECT_EQ(N().awake, 1);
  EXPECT_EQ(N().stateMachine.requested, 0);  // no state has run yet
  Game(heroes[1]).position = {5.0f, 0.0f, 0.0f};
  N().stateMachine.requested = 0xFF;
  update(64);  // the idle state runs and asks for the engage state; the nearer hero waits for tick 90
  EXPECT_EQ(N().stateMachine.requested, 3);
  EXPECT_EQ(Target(), heroes[0]);
  // Tick 90 is the next multiple of 30, so the choice is made again and takes the hero 5 units
  // away. The engage state asked for at tick 64 has become current.
  update(90);
  EXPECT_EQ(Target(), heroes[1]);
  EXPECT_EQ(N().stateMachine.current, 3);
}

TEST_F(NpcType10Test, ADyingCreatureRunsItsStatesWithoutATarget) {
  Creature();
  Fake<Thiscall, void(uint32_t, uint32_t, float)>(0x1040F4, [this](uint32_t part, uint32_t record, float rate) {
    EXPECT_EQ(part, npc + offsetof(NpcType10, model) + 8);
    EXPECT_NE(record, 0u);
    EXPECT_EQ(rate, 1.0f);
  });
  // With both hero slots empty the choice on tick 30 finds no target, which would keep a living
  // creature from running its states.
  for (uint32_t i = 0; i < 2; ++i) memory::Store32(0x44A88C + 184 * i, 0);
  N().stateMachine.requested = 1;
  SetTick(30);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpcType10UpdateFrameAt, npc);
  // The request for state 1 is carried out in the same update, and its loop animation for variant
  // 0 is pushed on entry.
  EXPECT_EQ(N().stateMachine.current, 1);
  EXPECT_EQ(N().stateMachine.previous, 0);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "push " + Hex(items["death_loop"]) + " 806"), calls.end());
}

TEST_F(NpcType10Test, ATouchingObjectOfTheDestroyableClassTakesMoreThanItsHealth) {
  Creature();
  // The other object answers slot 40 with the same fake health, so its value is the `health` set
  // on the next line.
  const uint32_t other = MakeObject({{40, Returns(vitals)}});
  health = 7.0;
  // Returns the object itself when it is the destroyable one and 0 otherwise; the two class
  // addresses passed in are checked on each call.
  Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
      0x162571, [other](uint32_t o, int32_t, uint32_t from, uint32_t to, uint32_t) {
        EXPECT_EQ(from, 0x1DCEC4u);
        EXPECT_EQ(to, 0x1DD6D8u);
        return o == other ? o : 0u;
      });
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kNpcType10OnContactAt, npc, 1, other);
  // The damage is the other object's health plus one, 7 + 1 = 8, and it is dealt although contact
  // damage was never switched on.
  EXPECT_EQ(calls, std::vector<std::string>{"damage " + Hex(other) + " " + Hex(npc) + " 8.000000 8.000000 0"});
}

// The 36 bytes are two handles at +0 and +4, six words from +8 and two bytes at +32 and +33. A
// handle cannot be copied as a plain word, so it needs a link of its own to the same object.
TEST_F(NpcType10Test, TheHitRecordsCopyKeepsItsHandlesAndWords) {
  const uint32_t source = Alloc(36), copy = Alloc(36);
  memory::FillGuest(copy, 0xCC, 36);
  Call<Thiscall, uint32_t(uint32_t)>(0x13C80, source + 4);
  SetTarget(source, heroes[0]);
  // Six different words, so a copy that swaps or repeats one is caught.
  for (uint32_t k = 0; k < 6; ++k) memory::Store32(source + 8 + 4 * k, 0x11111111u * (k + 1));
  memory::Store8(source + 32, 0x5A);
  memory::Store8(source + 33, 0xA5);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kCopyHitRecordAt, copy, source)), copy);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xCE880, copy)), heroes[0]);
  EXPECT_NE(memory::Load32(copy), memory::Load32(source));  // a handle of its own
  EXPECT_EQ(memory::Load32(copy + 4), 0u);
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(memory::Load32(copy + 8 + 4 * k), 0x11111111u * (k + 1));
  EXPECT_EQ(memory::Load8(copy + 32), 0x5A);
  EXPECT_EQ(memory::Load8(copy + 33), 0xA5);
  // The last two bytes are padding, and the copy leaves them alone.
  EXPECT_EQ(memory::Load8(copy + 34), 0xCC);
}

// The engage state's choice over planted records: all reach, face and range limits open.
class NpcType10ChoiceTest : public NpcType10Test {
 protected:
  void SetUp() override {
    NpcType10Test::SetUp();
    Creature('1');
    Game(npc).position = {0.0f, 0.0f, 0.0f};
    // With heading 0 and the faked angle of 0 the facing error is 0, so only the limits planted in
    // the records decide.
    headings[npc] = 0;
    Game(heroes[0]).position = {100.0f, 0.0f, 0.0f};
    SetTarget(npc + offsetof(NpcType10, target), heroes[0]);
    // A real normalisation, except that a zero vector is copied as it is, since there is no length
    // to divide by.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f& d = memory::Ref<Vec3f>(v);
      const double l = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
      if (l > 0.0) d = {float(d.x / l), float(d.y / l), float(d.z / l)};
      memory::Ref<Vec3f>(out) = d;
      return out;
    });
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float y, float x) {
      directions.push_back({y, x});
      return 0;
    });
    // The weights differ, 10..14 for melee and 20..24 for the specials, so a wrong candidate order
    // moves the boundaries that the tests probe.
    for (int32_t a = 0; a < 5; ++a) Open(NpcType10MeleeMove(a, 0), 10 + a);
    for (uint32_t k = 0; k < 5; ++k) Open(NpcType10SpecialMove(k), 20 + int32_t(k));
    // Tick 0 is a multiple of any interval, so each call to Choose reaches the choice.
    SetTick(0);
  }
  static void Open(uint32_t at, int32_t weight) {
    NpcType10Move& m = Move10(at);
    m.minDistance = 0.0f;
    m.maxDistance = 1000.0f;
    // The error of 0 lies below this limit. A limit of 0 shuts a move out, because the comparison
    // is strict.
    m.maxFacingError = 10.0f;
    m.weight = weight;
    m.reachHigh = 1;
    m.reachLow = 1;
  }
  // Runs the engage update with the draw's high word `roll`; returns (requested, nextAttack).
  std::pair<int32_t, int32_t> Choose(uint32_t roll) {
    math::RandomState = StateBefore(roll);
    N().stateMachine.requested = 0xFF;
    // -9 names no attack. It survives when the charge is chosen or nothing is, which tells those
    // cases from an attack.
    N().attackMachine.nextAttack = -9;
    Call<Thiscall, void(uint32_t)>(kNpcType10EngageUpdateAt, npc + offsetof(NpcType10, engageState));
    EXPECT_EQ(c.esp, kStackTop);
    return {N().stateMachine.requested, N().attackMachine.nextAttack};
  }
  // What Atan2Angle16 was asked (y, x).
  std::vector<std::pair<float, float>> directions;
};

// S4 covers rolls 60..83, S2 84..105 and S3 106..128. S2 and S3 both start attack 5, so the last
// two results look alike, and 129 modulo 129 falls back to the first candidate.
TEST_F(NpcType10ChoiceTest, TheRollWalksTheEligibleWeightsInCandidateOrder) {
  // Variant 0: melee 0..4 (10..14), S4 (24), S2 (22), S3 (23); sum 60 + 69 = 129.
  using P = std::pair<int32_t, int32_t>;
  EXPECT_EQ(Choose(0), (P{5, 0}));
  // The facing error is taken towards the target, straight along the first axis.
  ASSERT_FALSE(directions.empty());
  EXPECT_EQ(directions.front().first, 0.0f);
  EXPECT_GT(directions.front().second, 0.0f);
  EXPECT_EQ(Choose(9), (P{5, 0}));
  EXPECT_EQ(Choose(10), (P{5, 1}));
  EXPECT_EQ(Choose(59), (P{5, 4}));
  EXPECT_EQ(Choose(60), (P{2, -9}));        // S4: the charge
  EXPECT_EQ(Choose(84), (P{5, 5}));         // S2
  EXPECT_EQ(Choose(128), (P{5, 5}));        // S3, the last: W - 1
  EXPECT_EQ(Choose(129), (P{5, 0}));        // wraps
}

TEST_F(NpcType10ChoiceTest, LimitsAtTheirEdges) {
  using P = std::pair<int32_t, int32_t>;
  // Only melee attack 2 and S2 stay: facing error 0 equal to a limit of 0 is not eligible.
  for (int32_t a : {0, 1, 3, 4}) Move10(NpcType10MeleeMove(a, 0)).maxFacingError = 0.0f;
  // S0 and S1 need no change here, as variant 0 never looks at them.
  for (uint32_t k : {3u, 4u}) Move10(NpcType10SpecialMove(k)).maxFacingError = 0.0f;
  // The hero stands at 100, so the minimum of one move and the maximum of the other are both met
  // exactly.
  Move10(NpcType10MeleeMove(2, 0)).minDistance = 100.0f;  // distance exactly 100: inclusive
  Move10(NpcType10SpecialMove(2)).maxDistance = 100.0f;
  EXPECT_EQ(Choose(0), (P{5, 2}));
  // Melee attack 2 weighs 12, so rolls 0..11 choose it and 12..33 choose S2.
  EXPECT_EQ(Choose(12), (P{5, 5}));
  EXPECT_EQ(Choose(11), (P{5, 2}));
  EXPECT_EQ(Choose(33), (P{5, 5}));  // 12 + 22 = 34
  // Half a unit short, S2 drops out and only the weight of 12 is left; the roll of 12 wraps to 0.
  Move10(NpcType10SpecialMove(2)).maxDistance = 99.5f;
  EXPECT_EQ(Choose(12), (P{5, 2}));
  // A hero in its states 3..5 stops the choice.
  memory::Store32(heroes[0] + 1872, 4);
  EXPECT_EQ(Choose(0), (P{0xFF, -9}));
}

TEST_F(NpcType10ChoiceTest, TheHeightSelectsHighAndLowMoves) {
  using P = std::pair<int32_t, int32_t>;
  for (int32_t a = 0; a < 5; ++a) Move10(NpcType10MeleeMove(a, 0)).reachHigh = 0;  // melee: low only
  for (uint32_t k = 0; k < 5; ++k) Move10(NpcType10SpecialMove(k)).reachLow = 0;   // specials: high only
  Game(heroes[0]).position.z = kN10ChoiceHigh();  // at the high threshold: high moves only
  // Only the specials reach, and S4 comes first among them, so roll 0 starts the charge.
  EXPECT_EQ(Choose(0), (P{2, -9}));
  Game(heroes[0]).position.z = kN10ChoiceLow();   // at the low threshold: neither
  // At the low threshold the strict test fails and the high one is not reached yet, so no move
  // fits and no request is made.
  EXPECT_EQ(Choose(0), (P{0xFF, -9}));
  Game(heroes[0]).position.z = 0.0f;
  EXPECT_EQ(Choose(0), (P{5, 0}));
}

// The attacks run by their Draw with one call per tick.
class NpcType10AttackTest : public NpcType10Test {
 protected:
  // Adds fakes for the calls the attacks make: the ray ahead, particles, animation length and
  // markers, shots and sounds. Tests that need other answers plant their own over these.
  void SetUp() override {
    NpcType10Test::SetUp();
    Creature('1');
    Game(npc).position = {0.0f, 0.0f, 0.0f};
    // Far away, so the barrage's stop for a near target does not trigger unless a test moves the
    // hero.
    Game(heroes[0]).position = {500.0f, 0.0f, 0.0f};
    SetTarget(npc + offsetof(NpcType10, target), heroes[0]);
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float y, float x) {
      atans.push_back({y, x});
      return 0;
    });
    // The ray ahead: from the position along the heading, the radius plus the ray's extra, its
    // range, mask (0, 8), a result handle, no filter, no corridor, the front only.
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(
        0xE5AB8, [this](float x, float y, float z, uint32_t heading, float radius, float range, uint32_t low, uint32_t high,
                        uint32_t result, uint32_t filter, float corridor, uint32_t front) {
          EXPECT_EQ(x, Game(npc).position.x);
          EXPECT_EQ(y, Game(npc).position.y);
          EXPECT_EQ(z, Game(npc).position.z);
          EXPECT_EQ(heading, uint32_t(headings[npc]));
          EXPECT_EQ(radius, 10.0f + kN10RayRadius());
          EXPECT_EQ(range, kN10RayRange());
          EXPECT_EQ(low, 0u);
          EXPECT_EQ(high, 8u);
          EXPECT_NE(result, 0u);
          EXPECT_EQ(filter, 0u);
          EXPECT_EQ(corridor, 0.0f);
          EXPECT_EQ(front, 1u);
          ++rays;
        });
    Fake<Cdecl, uint32_t(uint32_t)>(0x3FDB5, [](uint32_t p) {
      EXPECT_NE(p, 0u);
      // Nonzero and always the same, so here only the number of emissions matters.
      return 0x2C11E8u;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t, uint32_t, float age) {
      EXPECT_EQ(def, 0x2C11E8u);
      EXPECT_EQ(age, 0.0f);
      ++emitted;
    });
    // Returns its float in the first SSE register, which the calling convention given here spells
    // out. The value comes from `length`, so a test can change it after planting.
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t clip) {
      EXPECT_TRUE(std::any_of(items.begin(), items.end(), [clip](const auto& i) { return i.second == clip; })) << Hex(clip);
      return length;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, int32_t)>(0x153A3, [this](uint32_t clip, float t, int32_t kind) {
      EXPECT_TRUE(std::any_of(items.begin(), items.end(), [clip](const auto& i) { return i.second == clip; })) << Hex(clip);
      EXPECT_NE(kind, 0);
      markers.push_back(t);
      // Markers are numbered from 0x701 in the order they were asked for. They are never 0,
      // because 0 in hitMarker stands for no further marker.
      return 0x700u + uint32_t(markers.size());
    });
    // A marker test asks the owner's player about a marker handed out, and consumes it.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x15473, [this](uint32_t player, uint32_t clip, uint32_t marker,
                                                                               uint32_t consume) {
      EXPECT_EQ(player, npc + offsetof(NpcType10, model) + 8 + 4);
      EXPECT_NE(clip, 0u);
      EXPECT_GT(marker, 0x700u);
      EXPECT_LE(marker, 0x700u + markers.size());
      EXPECT_EQ(consume, 1u);
      // An answer of 0 means that the marker has been passed, so the flag is turned round here.
      return passed ? 0u : 1u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A2E5, [](uint32_t m, uint32_t, int32_t) {
      // Twelve floats 1..12 in four rows of three: the third row is (7, 8, 9) and the translation
      // (10, 11, 12), so a test can see which row a shot was given.
      for (uint32_t k = 0; k < 12; ++k) memory::StoreF32(m + 4 * k, float(k + 1));
      return m;
    });
    // Shots are allocated before they are constructed, so the constructor fakes below receive this
    // block as their object.
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) { return AllocFilled(size); });
    // The constructor that takes a start and a direction as six floats. Both are kept, so that the
    // aim can be checked.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, float, float, float, int32_t, uint32_t)>(
        0xE6E4B, [this](uint32_t s, uint32_t creator, float px, float py, float pz, float dx, float dy, float dz,
                        int32_t kind, uint32_t name) {
          EXPECT_EQ(creator, npc);
          EXPECT_EQ(kind, 16);
          EXPECT_EQ(name, kN10ShotName);
          aimedShots.push_back({s, {px, py, pz}, {dx, dy, dz}});
          ++shots;
          return s;
        });
    // The other shot constructor. Only its kind is kept, since the spread and the marked shot are
    // told apart by it.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
        0xE7010, [this](uint32_t s, uint32_t creator, uint32_t, int32_t, uint32_t, uint32_t, uint32_t, int32_t kind,
                        uint32_t) {
          EXPECT_EQ(creator, npc);
          shotKinds.push_back(kind);
          ++shots;
          return s;
        });
    // The loop's start and stop must both go to the sound inside this creature.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x6CBEE, [this](uint32_t s, uint32_t emitter) {
      EXPECT_EQ(s, npc + offsetof(NpcType10, loopSound));
      EXPECT_EQ(emitter, npc);
      Log("loop");
    });
    Fake<Thiscall, void(uint32_t)>(0x6CC26, [this](uint32_t s) {
      EXPECT_EQ(s, npc + offsetof(NpcType10, loopSound));
      Log("loop stop");
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, float)>(0x6CBC6, [this](uint32_t, uint32_t n, uint32_t, float) {
      Log("sound " + memory::ReadGuestCString(n, 63));
      return 0;
    });
  }
  // Atan2Angle16 answers 0x1000 and keeps what it was asked; Vec3f::Normalize keeps what it is
  // given, normalises the vector in place and copies it to the result.
  void RecordTurns() {
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float y, float x) {
      atans.push_back({y, x});
      // 0x1000 is 4096, farther from 1000 than one step, so a single turn must end at 1583.
      return 0x1000;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [this](uint32_t v, uint32_t out) {
      const Vec3f d = memory::Ref<Vec3f>(v);
      normalised.push_back(d);
      const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      // Also changes the input, so a caller that goes on reading its own vector sees it
      // normalised.
      memory::Ref<Vec3f>(v) = {d.x / n, d.y / n, d.z / n};
      memory::Ref<Vec3f>(out) = memory::Ref<Vec3f>(v);
      return out;
    });
  }
  // The address of attack k from the machine's table, where an index is an attack number: 0..4 are
  // melee, 5 the barrage, 6 the spread and 7 the marked shot.
  uint32_t Attack(uint32_t k) { return N().attackMachine.attacks[k]; }
  uint8_t Draw(uint32_t k) {
    const uint32_t a = Attack(k);
    // Slot 3 draws the attack. Its result is 1 while the attack goes on and 0 once it is over.
    return guest::CallAt<Thiscall, uint8_t(uint32_t, uint32_t)>(c, core::VirtualSlot(a, 3), a, npc);
  }
  void Enter(uint32_t k) {
    const uint32_t a = Attack(k);
    // Slot 1 enters the attack directly, without the machine, so currentAttack is left untouched.
    guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, core::VirtualSlot(a, 1), a, npc);
  }

  struct AimedShot {
    uint32_t block;
    Vec3f start, direction;
  };
  std::vector<AimedShot> aimedShots;
  struct Atan {
    float y, x;
  };
  std::vector<Atan> atans;
  std::vector<Vec3f> normalised;
  // The length in ticks given for each clip. An attack entered at 1000 therefore ends at 1200.
  float length = 200.0f;
  // One switch for all markers: while true, each test of a marker succeeds at once.
  bool passed = false;
  int32_t emitted = 0, shots = 0, rays = 0;
  std::vector<float> markers;
  std::vector<int32_t> shotKinds;
};

TEST_F(NpcType10AttackTest, TheRushHurtsByContactFromFrame47To113AndDrawsItsTrailFrom47) {
  SetTick(1000);
  Enter(4);
  EXPECT_TRUE(markers.empty());  // no hits, no marker
  std::vector<int32_t> on;
  int32_t firstTrail = 0;
  for (int32_t f = 1; f <= 130; ++f) {
    SetTick(1000 + f);
    // Moves the creature 10 units a tick; a trail between two equal points would have no length
    // and emit nothing.
    Game(npc).position.x = 10.0f * float(f);
    const int32_t before = emitted;
    Draw(4);
    if (N().contactDamageOn != 0) on.push_back(f);
    if (emitted > before && firstTrail == 0) firstTrail = f;
  }
  ASSERT_FALSE(on.empty());
  EXPECT_EQ(on.front(), 47);
  // On from frame 47 and off again at 113, so 112 - 47 + 1 = 66 frames.
  EXPECT_EQ(on.back(), 112);
  EXPECT_EQ(on.size(), 66u);
  EXPECT_EQ(firstTrail, 47);
  // The drawing only switches the contact damage on. The damage itself comes from the contact
  // routine, which is not called here.
  for (const std::string& s : calls) EXPECT_EQ(s.rfind("damage", 0), std::string::npos);
}

// The trail's points lie every step along the line, one on each side of it; each point's template
// is the one the floor's choice gives for that point, emitted twice there.
TEST_F(NpcType10AttackTest, TheParticleLineEmitsTheTemplateChosenForEachPoint) {
  struct Emission {
    uint32_t def;
    Vec3f at, velocity;
    float age;
  };
  const auto Floats = [](const Vec3f& v) { return std::vector<float>{v.x, v.y, v.z}; };
  // Keeps the points the template was chosen for apart from the emissions, so the test can match
  // the two one to one.
  std::vector<Vec3f> asked;
  std::vector<Emission> emissions;
  Fake<Cdecl, uint32_t(uint32_t)>(0x3FDB5, [&](uint32_t p) {
    asked.push_back(memory::Ref<Vec3f>(p));
    // The template depends on the side, so a line that chose once and used the result for both
    // sides would fail.
    return memory::Ref<Vec3f>(p).y > 0.0f ? 0x2C11E8u : 0x2C1240u;
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t d, uint32_t p, uint32_t v, float age) {
    emissions.push_back({d, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v), age});
  });
  headings[npc] = 0;
  // Real cosine and sine, with 32768 angle units to half a turn.
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return std::cos(a * 3.141592653589793 / 32768.0); });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin(a * 3.141592653589793 / 32768.0); });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
    const Vec3f d = memory::Ref<Vec3f>(v);
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    memory::Ref<Vec3f>(out) = {d.x / n, d.y / n, d.z / n};
    return out;
  });
  const uint32_t from = Alloc(12), to = Alloc(12);
  memory::Ref<Vec3f>(from) = {0.0f, 0.0f, 4.0f};
  memory::Ref<Vec3f>(to) = {16.0f, 0.0f, 4.0f};
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kEmitParticleLineAt, npc, from, to);
  // Heading 0: the side is (0, -1, 0) x 12; u = (1, 0, 0), the velocity u x 0.5; points every 8
  // units short of the line's length 16, at the far end's height + 2.
  const std::vector<Vec3f> points = {{0, 12, 6}, {0, -12, 6}, {8, 12, 6}, {8, -12, 6}};
  ASSERT_EQ(asked.size(), points.size());
  ASSERT_EQ(emissions.size(), 2 * points.size());
  // Point i owns emissions 2i and 2i + 1, since both are made before the next point is chosen.
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(Floats(asked[i]), Floats(points[i])) << i;
    const uint32_t chosen = points[i].y > 0.0f ? 0x2C11E8u : 0x2C1240u;
    for (const Emission& e : {emissions[2 * i], emissions[2 * i + 1]}) {
      EXPECT_EQ(e.def, chosen) << i;
      EXPECT_EQ(Floats(e.at), Floats(points[i])) << i;
      EXPECT_EQ(Floats(e.velocity), (std::vector<float>{0.5f, 0.0f, 0.0f})) << i;
      EXPECT_EQ(e.age, 0.0f) << i;
    }
  }
}

TEST_F(NpcType10AttackTest, AMoveEndsItsEarlyFramesBeforeItsAnimation) {
  SetTick(1000);
  Enter(2);  // variant 0: earlyFrames 45, one hit
  EXPECT_EQ(markers.size(), 1u);
  // The end tick still counts the whole animation, 1000 + 200. The early frames are taken off only
  // when the attack is drawn.
  EXPECT_EQ(N().attackMachine.melee[2].base.endTick, 1200);
  SetTick(1154);
  EXPECT_EQ(Draw(2), 1);
  // 1200 - 45 = 1155 is the first tick on which the attack reports its end.
  SetTick(1155);
  EXPECT_EQ(Draw(2), 0);
}

TEST_F(NpcType10AttackTest, AMarkerHitStrikesHeroesInsideItsBandAndCone) {
  SetTick(1000);
  NpcType10Move& m = Move10(NpcType10MeleeMove(3, 0));
  // The hit comes at 0.5 s, reaches from 0 to 100 units with a largest angle of 10, and deals 25.
  m.hits[0] = {0.5f, 0.0f, 100.0f, 10.0f, 0.0f, 25.0f, 0x10000000};
  m.reachHigh = 0;
  m.reachLow = 1;
  Enter(3);
  Game(heroes[0]).position = {100.0f, 0.0f, 0.0f};  // exactly at maxRange
  Game(heroes[1]).position = {100.5f, 0.0f, 0.0f};
  // Switched on after Enter, so the draw finds the first marker already passed.
  passed = true;
  calls.clear();
  Draw(3);
  int32_t hits = 0;
  for (const std::string& s : calls) {
    if (s.rfind("damage", 0) == 0) {
      ++hits;
      EXPECT_EQ(s, "damage " + Hex(heroes[0]) + " " + Hex(npc) + " 25.000000 25.000000 10000000");
    }
  }
  // The upper range is inclusive: the hero at 100 is struck and the one at 100.5 is not.
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(N().attackMachine.melee[3].hitMarker, 0u);  // one hit: no further marker
  EXPECT_EQ(markers.size(), 1u);
}

TEST_F(NpcType10AttackTest, TheAimErrorIsCountedInTheUnitsOfTheFacingAngle) {
  PlantF32(0x1BD134, 0.5f);  // the facing angle's units: half a unit per angle unit
  // Picks the angle by the hero's y, so each of the two gets a known error of 20 or 22 units.
  Fake<Cdecl, int32_t(float, float)>(0x38BDE, [](float y, float) { return y < 1.5f ? 20 : 22; });
  SetTick(1000);
  headings[npc] = 0;
  NpcType10Move& m = Move10(NpcType10MeleeMove(3, 0));
  // The largest angle is 10. At half a unit for each angle unit, 20 gives 10 and is struck, while
  // 22 gives 11 and is not.
  m.hits[0] = {0.5f, 0.0f, 100.0f, 10.0f, 0.0f, 25.0f, 0x10000000};
  m.reachHigh = 0;
  m.reachLow = 1;
  Enter(3);
  Game(heroes[0]).position = {50.0f, 1.0f, 0.0f};  // 20 angle units off: exactly at maxAngle
  Game(heroes[1]).position = {50.0f, 2.0f, 0.0f};  // 22 angle units off
  passed = true;
  calls.clear();
  Draw(3);
  std::vector<std::string> damage;
  for (const std::string& s : calls)
    if (s.rfind("damage", 0) == 0) damage.push_back(s);
  EXPECT_EQ(damage, std::vector<std::string>{"damage " + Hex(heroes[0]) + " " + Hex(npc) + " 25.000000 25.000000 10000000"});
}

// Attacks 2 and 3 turn towards the target every drawn frame: the unit vector from the owner
// to the target, Atan2Angle16 of its y then its x, one step of at most 583; attacks 0 and 1 do
// not turn.
TEST_F(NpcType10AttackTest, AttacksTwoAndThreeTurnTowardsTheTargetEveryFrame) {
  RecordTurns();
  // Attacks 0 and 1 run through the same steps, so that their empty logs mean something.
  for (uint32_t k : {0u, 1u, 2u, 3u}) {
    SetTick(1000);
    Enter(k);
    Game(npc).position = {10.0f, 20.0f, 5.0f};
    Game(heroes[0]).position = {40.0f, 60.0f, 5.0f};  // 30 across, 40 along: the unit (0.6, 0.8, 0)
    // Set again for each attack, because the one before may have turned the creature.
    headings[npc] = 1000;
    atans.clear();
    normalised.clear();
    calls.clear();
    SetTick(1001);
    Draw(k);
    std::vector<std::string> turned;
    for (const std::string& l : calls)
      if (l.rfind("heading", 0) == 0) turned.push_back(l);
    if (k < 2) {
      EXPECT_TRUE(atans.empty()) << k;
      EXPECT_TRUE(turned.empty()) << k;
      continue;
    }
    // ASSERT guards the reads by index that follow.
    ASSERT_EQ(normalised.size(), 1u) << k;
    EXPECT_EQ(normalised[0].x, 30.0f) << k;
    EXPECT_EQ(normalised[0].y, 40.0f) << k;
    EXPECT_EQ(normalised[0].z, 0.0f) << k;
    ASSERT_EQ(atans.size(), 1u) << k;
    EXPECT_FLOAT_EQ(atans[0].y, 0.8f) << k;
    EXPECT_FLOAT_EQ(atans[0].x, 0.6f) << k;
    EXPECT_EQ(turned, std::vector<std::string>{"heading 1583"}) << k;
    EXPECT_EQ(headings[npc], 1583) << k;
  }
}

TEST_F(NpcType10AttackTest, TheBarrageFires32ShotsOnEvenTicksOfItsLast65) {
  // An even and an odd end, because shots go by the parity of the tick. For 2000 they fall on
  // 1936..1998 and for 2001 on 1938..2000, 32 each time.
  for (int32_t end : {2000, 2001}) {
    shots = 0;
    NpcType10BarrageAttack& b = N().attackMachine.barrage;
    b.highTarget = 0;
    b.base.endTick = end;
    int32_t last = 0;
    for (int32_t t = end - 80; t <= end + 2; ++t) {
      SetTick(t);
      // `last` ends as the last tick on which the draw still said it was running, which is the one
      // before the end.
      if (Draw(5) != 0) last = t;
    }
    EXPECT_EQ(shots, 32) << end;
    EXPECT_EQ(last, end - 1) << end;
  }
}

// The high barrage stops once its target is nearer than S2's distance (S3's does not count for
// it); farther, it turns towards the target and aims each shot from the muzzle at the target
// raised by the aim height. The low one fires along the muzzle's third row.
TEST_F(NpcType10AttackTest, TheHighBarrageTurnsAndAimsAtItsTarget) {
  RecordTurns();
  std::vector<uint32_t> sizes;
  // Records the size of each allocation, so the test can check that a shot gets a block as large
  // as an EffectObject.
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [&](uint32_t size) {
    sizes.push_back(size);
    return AllocFilled(size);
  });
  // Different distances for S2 and S3, so that the test can tell which one stops which barrage.
  Move10(NpcType10SpecialMove(2)).hits[0].maxRange = 45.0f;
  Move10(NpcType10SpecialMove(3)).hits[0].maxRange = 30.0f;
  NpcType10BarrageAttack& b = N().attackMachine.barrage;
  b.base.endTick = 2000;
  Game(npc).position = {10.0f, 20.0f, 5.0f};
  // 40 units higher than the creature, which must not count: the distance that stops the barrage
  // is taken across the ground.
  Game(heroes[0]).position = {40.0f, 60.0f, 45.0f};  // 30 across, 40 along: 50 away
  for (uint8_t high : {1, 0}) {
    SCOPED_TRACE(int(high));
    b.highTarget = high;
    headings[npc] = 1000;
    atans.clear(), normalised.clear(), aimedShots.clear(), sizes.clear(), calls.clear();
    // An even tick near the end at 2000, so each draw fires exactly one shot.
    SetTick(1990);
    EXPECT_EQ(Draw(5), 1);
    ASSERT_EQ(aimedShots.size(), 1u);
    EXPECT_EQ(sizes, std::vector<uint32_t>{uint32_t(sizeof(effects::EffectObject))});
    const AimedShot& shot = aimedShots[0];
    // The world matrix's translation (10, 11, 12) and third row (7, 8, 9).
    EXPECT_EQ(shot.start.x, 10.0f);
    EXPECT_EQ(shot.start.y, 11.0f);
    EXPECT_EQ(shot.start.z, 12.0f);
    if (high) {
      // The first vector is the flat one for the turn and the second the aim from the muzzle,
      // height included.
      ASSERT_EQ(normalised.size(), 2u);
      EXPECT_EQ(normalised[0].x, 30.0f);
      EXPECT_EQ(normalised[0].y, 40.0f);
      EXPECT_EQ(normalised[0].z, 0.0f);
      ASSERT_EQ(atans.size(), 1u);
      EXPECT_FLOAT_EQ(atans[0].y, 0.8f);
      EXPECT_FLOAT_EQ(atans[0].x, 0.6f);
      EXPECT_EQ(headings[npc], 1583);
      const Vec3f aim{40.0f - 10.0f, 60.0f - 11.0f, 45.0f + kN10AimHeight() - 12.0f};
      EXPECT_EQ(normalised[1].x, aim.x);
      EXPECT_EQ(normalised[1].y, aim.y);
      EXPECT_FLOAT_EQ(normalised[1].z, aim.z);
      const float n = std::sqrt(aim.x * aim.x + aim.y * aim.y + aim.z * aim.z);
      EXPECT_FLOAT_EQ(shot.direction.x, aim.x / n);
      EXPECT_FLOAT_EQ(shot.direction.y, aim.y / n);
      EXPECT_FLOAT_EQ(shot.direction.z, aim.z / n);
    } else {
      EXPECT_TRUE(normalised.empty());
      EXPECT_TRUE(atans.empty());
      // The low barrage neither turns nor aims, so the heading stays at the value set before the
      // draw.
      EXPECT_EQ(headings[npc], 1000);
      EXPECT_EQ(shot.direction.x, 7.0f);
      EXPECT_EQ(shot.direction.y, 8.0f);
      EXPECT_EQ(shot.direction.z, 9.0f);
    }
  }
  // Nearer than S2 the high barrage stops; the low one stops only nearer than S3.
  Game(heroes[0]).position = {37.0f, 56.0f, 45.0f};  // 27 and 36: 45 away, not nearer
  b.highTarget = 1;
  aimedShots.clear();
  EXPECT_EQ(Draw(5), 1);
  EXPECT_EQ(aimedShots.size(), 1u);
  // 26.7 and 35.6 make 44.5, just inside 45. The draw ends before it fires.
  Game(heroes[0]).position = {36.7f, 55.6f, 45.0f};
  aimedShots.clear();
  EXPECT_EQ(Draw(5), 0);
  EXPECT_TRUE(aimedShots.empty());
  b.highTarget = 0;
  // The same place is no obstacle to the low barrage, whose own limit is 30.
  EXPECT_EQ(Draw(5), 1);
  Game(heroes[0]).position = {28.0f, 44.0f, 45.0f};  // 30 away: not nearer
  EXPECT_EQ(Draw(5), 1);
  // 17.7 and 23.6 make 29.5, nearer than S3's 30.
  Game(heroes[0]).position = {27.7f, 43.6f, 45.0f};
  EXPECT_EQ(Draw(5), 0);
  // A target straight above neither stops nor turns.
  Game(heroes[0]).position = {10.0f, 20.0f, 90.0f};
  // With no offset across the ground there is no direction to turn to, and the distance of 0 must
  // not end the barrage.
  b.highTarget = 1;
  headings[npc] = 1000;
  atans.clear();
  EXPECT_EQ(Draw(5), 1);
  EXPECT_TRUE(atans.empty());
  EXPECT_EQ(headings[npc], 1000);
}

TEST_F(NpcType10AttackTest, TheSpreadShotFiresOncePerDistinctHitTime) {
  NpcType10Move& s1 = Move10(NpcType10SpecialMove(1));
  // At 60 ticks a second these are 30, 60, 90, 60 and 150 ticks after the start. The two at 60
  // share one shot, which makes four.
  const float times[5] = {0.5f, 1.0f, 1.5f, 1.0f, 2.5f};
  for (int32_t k = 0; k < 5; ++k) s1.hits[k].time = times[k];
  SetTick(3000);
  Enter(6);
  // Runs past the animation's 200 ticks, so a shot fired after the end would be counted too.
  for (int32_t t = 3000; t <= 3000 + 210; ++t) {
    SetTick(t);
    Draw(6);
  }
  EXPECT_EQ(shots, 4);
  for (int32_t k : shotKinds) EXPECT_EQ(k, 32);
}

TEST_F(NpcType10AttackTest, TheMarkedShotFiresAtEachOfItsThreeMarkers) {
  SetTick(100);
  Enter(7);
  // Each draw finds its marker passed, fires and asks for the next. After the third there is none
  // left, so the remaining six draws add nothing.
  passed = true;
  for (int32_t t = 101; t < 110; ++t) {
    SetTick(t);
    Draw(7);
  }
  EXPECT_EQ(shots, 3);
  EXPECT_EQ(markers.size(), 3u);
  EXPECT_EQ(N().attackMachine.marked.hitMarker, 0u);
  for (int32_t k : shotKinds) EXPECT_EQ(k, 33);
}

TEST_F(NpcType10AttackTest, AChargeWhoseTargetIsBehindEndsAtOnceInRecovery) {
  Move10(NpcType10SpecialMove(4)).hits[0].time = 2.0f;
  Move10(NpcType10SpecialMove(4)).hits[0].maxRange = 50.0f;
  const uint32_t charge = npc + offsetof(NpcType10, chargeState);
  // The charge needs real angles to tell ahead from behind, in place of whatever the fixture would
  // answer.
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return std::cos(a * 3.141592653589793 / 32768.0); });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin(a * 3.141592653589793 / 32768.0); });
  Call<Thiscall, void(uint32_t)>(kNpcType10ChargeEnterAt, charge);
  // 2.0 s at 60 ticks a second.
  EXPECT_EQ(N().chargeState.countdown, 120);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "push " + Hex(items["charge"]) + " 802"), calls.end());
  headings[npc] = 0;  // facing +x
  Game(heroes[0]).position = {300.0f, 0.0f, 0.0f};
  N().stateMachine.requested = 0xFF;
  moves.clear();
  Call<Thiscall, void(uint32_t)>(kNpcType10ChargeUpdateAt, charge);
  EXPECT_EQ(N().stateMachine.requested, 0xFF);  // ahead and far
  EXPECT_EQ(N().chargeState.countdown, 119);
  ExpectRootMoves(1, 0);
  // Straight behind at heading 0, so the projection on the heading is negative. The target is too
  // far to count as near and the countdown has not run out, so only this can end the charge.
  Game(heroes[0]).position = {-300.0f, 0.0f, 0.0f};
  Call<Thiscall, void(uint32_t)>(kNpcType10ChargeUpdateAt, charge);
  EXPECT_EQ(N().stateMachine.requested, 4);
  EXPECT_EQ(N().recoverState.nextState, 3);
  EXPECT_EQ(memory::ReadGuestCString(N().recoverState.animation, 63), "charge_recover");
  // The run animation starts 32 ticks into the charge.
  N().stateMachine.requested = 0xFF;
  Game(heroes[0]).position = {300.0f, 0.0f, 0.0f};
  // The update counts down first, so it sees 88, which is 120 - 32, the single value that starts
  // the run animation.
  N().chargeState.countdown = 89;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpcType10ChargeUpdateAt, charge);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "push " + Hex(items["charge_run"]) + " 803"), calls.end());
}

// The machine hands its update and draw to the current sub-state (none above 7), asks for
// state 0 when the draw says the attack is over, and on leaving stops the contact damage and
// the loop, with the barrage's closing sound after sub-state 5 only.
TEST_F(NpcType10AttackTest, TheMachineRunsTheCurrentSubStateAndCleansUpOnExit) {
  const uint32_t machine = npc + offsetof(NpcType10, attackMachine);
  // Captured by reference by the fake's draw, so the test can end the attack later.
  uint8_t running = 1;
  const uint32_t fake = MakeObject({});
  SetSlot(fake, 2, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t o) { Log("update " + Hex(o)); }));
  SetSlot(fake, 3, Stub<Thiscall, uint8_t(uint32_t, uint32_t)>([&](uint32_t, uint32_t o) {
    Log("draw " + Hex(o));
    return running;
  }));
  // Takes the place of a real attack; the fake defines only slots 2 and 3, the ones the machine's
  // update and draw should use.
  N().attackMachine.attacks[6] = fake;
  // 6 is the faked attack. 8 lies above the last one, and for it the machine must call nothing and
  // ask for nothing.
  for (int32_t k : {6, 8}) {
    SCOPED_TRACE(k);
    N().attackMachine.currentAttack = k;
    N().stateMachine.requested = 0xFF;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(kNpcType10AttackMachineUpdateAt, machine);
    Call<Thiscall, void(uint32_t)>(kNpcType10AttackMachineDrawAt, machine);
    EXPECT_EQ(calls, (k == 6 ? std::vector<std::string>{"update " + Hex(npc), "draw " + Hex(npc)}
                             : std::vector<std::string>{}));
    EXPECT_EQ(N().stateMachine.requested, 0xFF);
  }
  N().attackMachine.currentAttack = 6;
  running = 0;
  Call<Thiscall, void(uint32_t)>(kNpcType10AttackMachineDrawAt, machine);
  EXPECT_EQ(N().stateMachine.requested, 0);
  // Both cases start with contact damage on, so the 0 afterwards comes from the exit and not from
  // the attack.
  for (int32_t k : {5, 4}) {
    SCOPED_TRACE(k);
    N().attackMachine.currentAttack = k;
    N().contactDamageOn = 1;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(kNpcType10AttackMachineExitAt, machine);
    EXPECT_EQ(N().contactDamageOn, 0);
    EXPECT_EQ(calls, (k == 5 ? std::vector<std::string>{"loop stop", "sound npc10_barrage_end"}
                             : std::vector<std::string>{"loop stop"}));
  }
}

// The barrage aims high when the target stands at least the low threshold (30) above it: the
// high animation and the loop sound; lower, the low one without the loop.
TEST_F(NpcType10AttackTest, TheBarrageAimsHighFromTheThresholdUp) {
  // Gives one item for both names and logs the name instead, so the log shows which animation was
  // looked up.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t name, uint32_t load) {
    EXPECT_NE(pack, 0u);
    EXPECT_EQ(load, 1u);
    Log("find " + memory::ReadGuestCString(name, 63));
    return items[memory::ReadGuestCString(name, 63)] = 0x9900u;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t, uint32_t item, float b, uint32_t f) {
    Log("push " + Hex(item) + " " + std::to_string(b) + " " + Hex(f));
    return 0u;
  });
  // 29.75 is a float without rounding error just under the threshold, and 30 itself counts as
  // high.
  for (float dz : {30.0f, 29.75f}) {
    SCOPED_TRACE(dz);
    Game(npc).position = {0.0f, 0.0f, 4.0f};
    Game(heroes[0]).position = {500.0f, 0.0f, 4.0f + dz};
    SetTick(700);
    NpcType10BarrageAttack& b = N().attackMachine.barrage;
    // A value left over from before, to show that entering the barrage sets the field to 0.
    b.word16 = 5.0f;
    calls.clear();
    Enter(5);
    const bool high = dz >= 30.0f;
    EXPECT_EQ(b.highTarget, high ? 1 : 0);
    EXPECT_EQ(b.word16, 0.0f);
    EXPECT_EQ(b.base.endTick, 900);
    std::vector<std::string> want = {std::string("find ") + (high ? "barrage_high" : "barrage_low"),
                                     "push 9900 " + std::to_string(kN10Blend()) + " 804"};
    // Only the high barrage starts the loop, after its animation has been pushed.
    if (high) want.push_back("loop");
    EXPECT_EQ(calls, want);
  }
}

// Entering still records the number as the current attack but asks for state 0 at once, so the
// machine does not stay in an attack it does not have.
TEST_F(NpcType10AttackTest, TheMachineEndsAtOnceForAnAttackAboveSeven) {
  N().attackMachine.nextAttack = 8;
  N().stateMachine.requested = 0xFF;
  Call<Thiscall, void(uint32_t)>(kNpcType10AttackMachineEnterAt, npc + offsetof(NpcType10, attackMachine));
  EXPECT_EQ(N().stateMachine.requested, 0);
  EXPECT_EQ(N().attackMachine.currentAttack, 8);
}

TEST_F(NpcType10AttackTest, TheRecoveryRequestsItsNextState15TicksBeforeTheEnd) {
  const uint32_t recover = npc + offsetof(NpcType10, recoverState);
  N().recoverState.animation = AllocString("charge_recover");
  N().recoverState.nextState = 3;
  length = 40.0f;
  SetTick(500);
  Call<Thiscall, void(uint32_t)>(kNpcType10RecoverEnterAt, recover);
  // 500 + 40 - 15.
  EXPECT_EQ(N().recoverState.endTick, 525);
  N().stateMachine.requested = 0xFF;
  SetTick(524);
  moves.clear();
  Call<Thiscall, void(uint32_t)>(kNpcType10RecoverUpdateAt, recover);
  EXPECT_EQ(N().stateMachine.requested, 0xFF);
  // The height comes from the render part's floor and is written on each update, not only on the
  // last one.
  EXPECT_EQ(Game(npc).position.z, 42.0f);
  SetTick(525);
  Call<Thiscall, void(uint32_t)>(kNpcType10RecoverUpdateAt, recover);
  EXPECT_EQ(N().stateMachine.requested, 3);
  // Both updates move the creature, also the one that asks for the next state.
  ExpectRootMoves(2, 0);
}

// The home step moves by the scaled root motion with the narrow pass, then keeps the creature
// out of the world index (0x200) while it stands nearer its variant's home than twice its
// radius.
TEST_F(NpcType10AttackTest, TheHomeStepMovesNarrowAndMarksTheCreatureAtHome) {
  const uint32_t dead = npc + offsetof(NpcType10, deadState);
  // Captured by reference; the radius is the only thing that changes between the inner cases.
  double radius = 0;
  SetSlot(npc, 5, Stub<Thiscall, double(uint32_t)>([&](uint32_t self) {
    EXPECT_EQ(self, npc);
    return radius;
  }));
  struct Case {
    int32_t variant;
    float homeX, homeY;
  } cases[] = {{0, kN10Home0X(), kN10Home0Y()}, {1, kN10Home1X(), kN10Home1Y()}, {2, kN10Home2X(), kN10Home2Y()}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.variant);
    N().variant = k.variant;
    // Offsets of 3 and 4 give exactly 5, so the limits 5.25, 4.75 and 5.0 below fall above, under
    // and on the distance.
    Game(npc).position = {k.homeX + 3.0f, k.homeY - 4.0f, 7.0f};  // 5 from home
    for (auto [r, home] : {std::pair{2.625, true}, {2.375, false}, {2.5, false}}) {
      radius = r;
      // Starts with the bit in the opposite state, so the step has to change it each time. Bit
      // 0x10 must survive both ways.
      Game(npc).stateMaskLow = home ? 0x10 : 0x210;
      moves.clear();
      Call<Thiscall, void(uint32_t)>(kNpcType10RootMotionHomeStepAt, dead);
      ExpectRootMoves(1, 1);
      EXPECT_EQ(Game(npc).stateMaskLow, home ? 0x210u : 0x10u) << r;
    }
  }
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// Nine words passed as one argument, so the harness puts all 36 bytes on the guest stack as the
// routine expects.
struct HitByValue {
  uint32_t words[9];
};
static_assert(sizeof(HitByValue) == 36);

// The hit reaction's item, from a hit record passed by value (the callee pops it): the heavy
// reaction when bit 0x04000000 of the kind word (+16) is set, else the plain one, both from the
// class's pack; the copy's two handles (+0 and +4) are released.
TEST_F(NpcType10Test, TheHitReactionsItemFollowsTheKindAndTheCopysHandlesAreReleased) {
  std::vector<uint32_t> released;
  // Records the address of each handle released, which later serves to find the copy the routine
  // was given.
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [&](uint32_t head) {
    released.push_back(head);
    return 0u;
  });
  std::vector<std::string> asked;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t name, uint32_t load) {
    asked.push_back(memory::ReadGuestCString(pack, 63) + " " + memory::ReadGuestCString(name, 63) + " " +
                    std::to_string(load));
    return 0xA700u + uint32_t(asked.size());
  });
  struct Case {
    uint32_t kind;
    const char* name;
  } cases[] = {{0x04000000, "hit_heavy"}, {0xFBFFFFFF, "hit"}, {0x0C000001, "hit_heavy"}, {0x02000000, "hit"}};
  // The second kind has every bit set but the heavy one, and the last only the bit next to it, so
  // a test of the wrong bit fails.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    HitByValue hit = {{0x1111, 0x2222, 0x40A00000, 0x3333, k.kind, 0x4444, 0x5555, 0x6666, 0x0101}};
    released.clear();
    asked.clear();
    const uint32_t esp = c.esp;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, HitByValue)>(kNpcType10PickHitAnimationAt, npc, hit)), 0xA701u);
    // The callee has to pop the whole 36-byte record, not just a pointer.
    EXPECT_EQ(c.esp, esp);
    EXPECT_EQ(asked, std::vector<std::string>{std::string("npc10 ") + k.name + " 1"});
    ASSERT_EQ(released.size(), 2u);
    // Sorted because the order of the two releases does not matter, only that they lie four bytes
    // apart.
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released[1], released[0] + 4) << "the target and the source handle";
    EXPECT_EQ(memory::Load32(released[0] + 16), k.kind) << "handles of the copy the call was given";
  }
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

// The draw: the component list's draw step, UpdateRenderPart (this, 0, 1, 1), then Draw of the
// current state only.
TEST_F(NpcType10Test, TheDrawRunsTheListsStepTheRenderPartAndTheCurrentStatesDraw) {
  Creature();
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0xD04C8, [this](uint32_t o, uint32_t m, uint32_t d, uint32_t s) {
    Log("render part " + Hex(o) + " " + Hex(m) + " " + Hex(d) + " " + Hex(s));
  });
  // Six fake states take the place of the real table, and each of their slots logs its state and
  // its number, so a call to a wrong state or slot shows up.
  const uint32_t states = Alloc(4 * 6);
  for (uint32_t n = 0; n < 6; ++n) {
    const uint32_t s = MakeObject({});
    for (uint32_t slot = 0; slot < 5; ++slot) {
      // Captures by value, because the loop variables are gone by the time the stub runs.
      SetSlot(s, slot, Stub<Thiscall, void(uint32_t)>([this, n, slot, s](uint32_t self) {
        EXPECT_EQ(self, s);

        Log("state " + std::to_string(n) + " slot " + std::to_string(slot));
      }));
    }
    memory::Store32(states + 4 * n, s);
  }
  N().stateMachine.table = states;
  for (uint8_t current : {uint8_t(3), uint8_t(5)}) {
    N().stateMachine.current = current;
    // A request for state 0 is left pending to show that the draw goes by the current state and
    // does not carry out the change.
    N().stateMachine.requested = 0;
    calls.clear();
    const uint32_t esp = c.esp;
    Call<Thiscall, void(uint32_t)>(kNpcType10DrawAt, npc);
    EXPECT_EQ(c.esp, esp);
    // The whole log is compared, so the order is fixed and no other state may be drawn.
    EXPECT_EQ(calls, (std::vector<std::string>{"list draw", "render part " + Hex(npc) + " 0 1 1",
                                               "state " + std::to_string(current) + " slot 3"}));
  }
}

}  // namespace
}  // namespace characters
