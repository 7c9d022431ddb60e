/*
 * Covers NpcType07's construction, teardown, inherited virtual slots and the limiting of incoming
 * hits. Build() runs the real constructor over memory filled with 0xEE while the base constructor,
 * allocator and sound setup are faked and logged. A field that reads zero afterwards was therefore
 * written, and one that still reads 0xEE was left alone. Later tests start from Build() and reach
 * the class through its vtable, planting entries in the Character table where they need to see
 * what is passed on to the base.
 */
#include "title/characters/npc_type07.h"

#include <string>
#include <vector>

#include "title/characters/test_characters.h"
#include "title/components/damage_event.h"

namespace characters {
namespace {

using namespace characters_testing;

class NpcType07Test : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
        0x1087B8, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t w, uint32_t p) {
          Log("character " + Hex(o) + " " + Hex(name) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
              std::to_string(z) + " " + Hex(w) + " " + Hex(p));
          // Known starting bits, so that what the constructor adds can be told apart from what the
          // base set.
          Game(o).stateMaskLow = 0x10;
          Game(o).stateMaskHigh = 0x40;
          return o;
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x6B45E, [this](uint32_t r, uint32_t bank, uint32_t name) {
      Log("sound " + Hex(r) + " " + memory::ReadGuestCString(bank, 32) + " " + memory::ReadGuestCString(name, 32));
      return r;
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    Fake<Thiscall, void(uint32_t, float)>(kGameObjectSetSizeFactorAt, [this](uint32_t o, float v) {
      Log("size " + Hex(o) + " " + std::to_string(v));
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x5588D, [this](uint32_t size) {
      Log("alloc " + std::to_string(size));
      // A zero return plays an allocation failure; grid then keeps its earlier value.
      if (failAlloc) return 0u;
      grid = AllocFilled(size);
      // The grid gets the same filler as the object, so a cell or counter the constructor missed
      // would not read as zero.
      memory::FillGuest(grid, 0xEE, size);
      return grid;
    });
    Fake<Cdecl, bool(uint32_t, uint8_t, uint8_t, uint8_t)>(0x3596E, [this](uint32_t o, uint8_t a, uint8_t b, uint8_t d) {
      Log("marker " + Hex(o) + " " + std::to_string(a) + std::to_string(b) + std::to_string(d));
      return true;
    });
    object = Alloc(2560);
    memory::FillGuest(object, 0xEE, 2560);
  }
  uint32_t Build() {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t)>(
        kNpcType07ConstructAt, object, 0x1C7A70, 1.0f, 2.0f, 3.0f, 0x55u, 0x66u);
  }
  NpcType07& N() { return memory::Ref<NpcType07>(object); }
  uint32_t object = 0, grid = 0;
  bool failAlloc = false;
};

// The start values that are not zero matter most: phase 1, four shield sources, vulnerable set,
// and both timers at -1, which is their idle value because UpdateTimers advances them only from 0
// up.
TEST_F(NpcType07Test, ANewOneWaitsInPhaseOneWithFourPylonsAndItsGrid) {
  EXPECT_EQ(Build(), object);
  const NpcType07& n = N();
  EXPECT_EQ(n.base.base.vtable, NpcType07Vtable());
  EXPECT_EQ(n.state, 0);
  EXPECT_EQ(n.stateFrames, 0);
  EXPECT_EQ(n.phase, 1);
  EXPECT_EQ(n.shieldSources, 4);
  EXPECT_EQ(n.introTimer, -1);
  EXPECT_EQ(n.pendingCountdown, -1);
  EXPECT_EQ(n.vulnerable, 1);
  EXPECT_EQ(n.shieldUp, 0);
  EXPECT_EQ(n.contactDamageOn, 0);
  EXPECT_EQ(n.retreatRequest, 0);
  EXPECT_EQ(n.holdPose, 0);
  EXPECT_EQ(n.spawnTimer, 0);
  EXPECT_EQ(n.tintColour, 0);
  EXPECT_EQ(n.spawnsLeft, 0);
  // Adding the flags checks them together: one left at its filler would spoil the sum.
  EXPECT_EQ(n.finalStage + n.finalArmed + n.phase3MusicDone + n.phase3Armed + n.finalMusicDone + n.nearAnchor +
                n.lowHealthEventDone,
            0);
  EXPECT_EQ(n.ball, 0u);
  EXPECT_EQ(n.ballField, 0u);
  EXPECT_EQ(n.ballProp, 0u);
  EXPECT_EQ(n.chargeDirection.z, 0.0f);
  EXPECT_EQ(n.retreatPoint.x, 0.0f);
  EXPECT_EQ(n.beamGrowth, 0.0f);
  EXPECT_EQ(n.beamSegmentCount, 0);
  EXPECT_EQ(n.beamTarget, 0u);
  EXPECT_EQ(n.lifeFrames, int32_t(0xEEEEEEEE));  // not set
  // Construction clears the end points of a segment but not its active byte, so that byte means
  // nothing until something sets it.
  for (const BeamSegment& s : n.beamSegments) {
    EXPECT_EQ(s.active, 0xEE);  // left as it was
    EXPECT_EQ(s.start.x, 0.0f);
    EXPECT_EQ(s.end.z, 0.0f);
  }
  EXPECT_EQ(n.arenaGrid, grid);
  // The base leaves 0x10; the constructor adds 0x1000 before the marker call and 0x200000 after
  // it, giving 0x201010. The two mask entries in the log below fix that order.
  EXPECT_EQ(n.base.base.stateMaskLow, 0x201010u);
  EXPECT_EQ(n.base.base.stateMaskHigh, 0x40u);
  const std::string o = Hex(object);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "character " + o + " 1C7A70 1.000000 2.000000 3.000000 55 66",
                       "sound " + Hex(object + 2420) + " npc07_sounds npc07_beam_loop",
                       "sound " + Hex(object + 2488) + " npc07_sounds npc07_shield_loop", "list10 " + o,
                       "size " + o + " 1.000000", "alloc 104", "mask " + o + " 1010 40", "marker " + o + " 101",
                       "mask " + o + " 201010 40"}));
}

TEST_F(NpcType07Test, TheGridStartsWithItsArenaShape) {
  Build();
  const ArenaGrid& g = memory::Ref<ArenaGrid>(grid);
  // Rows 0..7, columns 0..10.
  const char* rows[8] = {"00011011000", "00010001000", "01111111110", "11111111111",
                         "11111111111", "01111111110", "00111111100", "00111111100"};
  for (uint32_t r = 0; r < 8; ++r)
    for (uint32_t col = 0; col < 11; ++col)
      EXPECT_EQ(g.cells[col + 11 * r], rows[r][col] - '0') << r << " " << col;
  EXPECT_EQ(g.parity, 0);
  EXPECT_EQ(g.variant, -1);
  EXPECT_EQ(g.stampTick, 0);
  EXPECT_EQ(g.running, 0);
  EXPECT_EQ(g.minionsPresent, 0);
}

// A failed grid allocation does not stop construction: the handle is 0 and the mask still gets its
// final bits. Users of arenaGrid must therefore test it for zero, as EnterDead does.
TEST_F(NpcType07Test, WithoutMemoryForTheGridItHasNone) {
  failAlloc = true;
  Build();
  EXPECT_EQ(N().arenaGrid, 0u);
  EXPECT_EQ(N().base.base.stateMaskLow, 0x201010u);
}

// Teardown runs against the order of construction: the grid goes first, then the sound at 2488
// before the one at 2420, and the base destructor last. The object's own memory is freed after
// that, and only when the argument asks for it.
TEST_F(NpcType07Test, TeardownFreesTheGridStopsBothSoundsAndFreesWhenAsked) {
  Build();
  calls.clear();
  Fake<Cdecl, void(uint32_t)>(0x558B5, [this](uint32_t b) { Log("unalloc " + Hex(b)); });
  Fake<Thiscall, void(uint32_t)>(dispatch::TitleEntry(13, 0x905), [this](uint32_t r) { Log("stop " + Hex(r)); });
  Fake<Thiscall, void(uint32_t)>(0x10894B, [this](uint32_t o) { Log("~character " + Hex(o)); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("free " + Hex(o)); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(core::VirtualSlot(object, 20), object, 1u)), object);
  EXPECT_EQ(calls, (std::vector<std::string>{"unalloc " + Hex(grid), "stop " + Hex(object + 2488),
                                             "stop " + Hex(object + 2420), "~character " + Hex(object),
                                             "free " + Hex(object)}));
  calls.clear();
  // With 0 as the argument the base destructor is the last call, so the memory stays with the
  // caller.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kNpcType07DeletingDestructorAt, object, 0u);
  EXPECT_EQ(calls.back(), "~character " + Hex(object));
}

TEST_F(NpcType07Test, SlotsItDoesNotReplaceRunCharacters) {
  Build();
  // Slot 26 of the image's Character table runs whatever it names.
  const uint32_t at = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t o, uint32_t p) {
    Log("character load " + Hex(o) + " " + Hex(p));
  });
  // Table entries are 4 bytes wide. This one is planted after Build, so the call must reach what
  // the Character table holds when it is made.
  PlantU32(members::kCharacterVtable + 4 * 26, at);
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(core::VirtualSlot(object, 26), object, 0x1234u);
  EXPECT_EQ(calls, std::vector<std::string>{"character load " + Hex(object) + " 1234"});
}

}  // namespace
}  // namespace characters

namespace characters {
namespace {

using namespace characters_testing;

// A hit is cut so that health does not fall below a floor. Below phase 4 the floor is 1: health 20
// and a hit of 25 pass 19. In states 4, 9, 10, 12 and 13 it is 50 in any phase tested: health 100
// and a hit of 60 pass 50. Health already under the floor passes 0, not a negative amount that
// would heal. Outside those states phase 4 has no floor, so 25 passes whole.
TEST_F(NpcType07Test, HitsAreHeldAboveTheFloorsOfTheirStateAndPhase) {
  Build();
  // Captured by reference, so each row's health reaches the faked vitals.
  float health = 0.0f;
  const uint32_t vitals = MakeObject({});
  SetSlot(vitals, 9, Stub<Thiscall, double(uint32_t)>([&](uint32_t v) {
            EXPECT_EQ(v, vitals);
            return double(health);
          }));
  // Character's slot 40 hands out the vitals.
  PlantU32(members::kCharacterVtable + 4 * 40, Returns(vitals, object));
  // No row expects -1, so the first row, which expects 0, shows that an immune hit still reaches
  // the base.
  float passed = -1.0f;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x108A5F, [&](uint32_t o, uint32_t r) {
    EXPECT_EQ(o, object);
    const components::DamageEvent& e = memory::Ref<components::DamageEvent>(r);
    // Flags and impulse arrive cleared even when the amount passes in full; baseAmount is not
    // touched.
    EXPECT_EQ(e.flags, 0u);
    EXPECT_EQ(e.impulse.x, 0.0f);
    EXPECT_EQ(e.impulse.y, 0.0f);
    EXPECT_EQ(e.impulse.z, 0.0f);
    EXPECT_EQ(e.baseAmount, 77.0f);  // untouched
    passed = e.amount;
  });
  const struct {
    int32_t state, phase;
    uint8_t vulnerable;
    float health, amount, passed;
  } cases[] = {
      {2, 1, 0, 100.0f, 30.0f, 0.0f},     // immune
      {2, 1, 1, 100.0f, 30.0f, 30.0f},    // above every floor
      {2, 1, 1, 100.0f, 60.0f, 60.0f},    // below the retreat floor only
      {2, 2, 1, 20.0f, 25.0f, 19.0f},     // leaves exactly 1.0
      {2, 1, 1, 20.0f, 19.5f, 19.0f},     // 0.5 would be left: held at 1.0
      {3, 4, 1, 20.0f, 25.0f, 25.0f},     // phase 4 may kill
      {4, 1, 1, 100.0f, 60.0f, 50.0f},    // reposition: held at the floor
      {10, 4, 1, 100.0f, 60.0f, 50.0f},   // retreat, even in phase 4
      {13, 1, 1, 100.0f, 60.0f, 50.0f},
      {14, 1, 1, 100.0f, 60.0f, 60.0f},   // the phase change is not a retreat state
      {12, 1, 1, 40.0f, 5.0f, 0.0f},      // already below the floor: nothing
      {9, 1, 1, 100.0f, 50.0f, 50.0f},    // exactly at the floor
  };
  const uint32_t record = Alloc(36);
  for (const auto& k : cases) {
    N().state = k.state;
    N().phase = k.phase;
    N().vulnerable = k.vulnerable;
    health = k.health;
    components::DamageEvent& e = memory::Ref<components::DamageEvent>(record);
    e.amount = k.amount;
    e.baseAmount = 77.0f;
    // Flags and impulse are set to nonzero values for each row, so the zeros seen by the base must
    // have been written on the way.
    e.flags = 0x7C000020;
    e.impulse = {1.0f, 2.0f, 3.0f};
    Call<Thiscall, void(uint32_t, uint32_t)>(core::VirtualSlot(object, 29), object, record);
    EXPECT_EQ(passed, k.passed) << k.state << " " << k.phase << " " << k.health << " " << k.amount;
  }
}

}  // namespace
}  // namespace characters
