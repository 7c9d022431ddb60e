/*
 * Calls the cue, trigger and hero cue routines at their guest addresses and checks the fields they
 * leave in guest memory. The routines these call in turn are replaced by fakes that record their
 * arguments in lists, and the tests compare those lists with what was expected. A cue is built
 * over memory filled with 0xEE, so a field the constructor leaves unset shows up as a wrong value.
 * The hero cue tests build on the plain cue fixture and first plant the constants, tables and
 * fakes that creating and drawing a hero cue read.
 */
#include "title/powers/power_cues.h"

#include "title/powers/test_power_objects.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using power_testing::PowerObjectsFixture;

// Guest address of a word handed on to the sprite call: the draw test expects the value planted
// here, 0xABCD, as the sprite's word argument.
constexpr uint32_t kSpriteWord = 0x2C2FBC;

// One recorded call of the sprite routine. The fields stand in the order of the call's arguments,
// because RecordSprites fills the record by position; changing the order of same-typed fields
// would mix up values without a compile error.
struct SpriteCall {
  float x, y, z, a, size;
  uint32_t r, g, b, alpha, word, w1, w2;
};

class PowerCuesTest : public PowerObjectsFixture {
 protected:
  // The tick of 1000 is the creation tick that the trigger test expects to find stamped.
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    PlantF32(0x1B47B0, 0.75f);
    state::GameTick = 1000;
  }
  // Builds a 48-byte cue through the guest constructor, which must answer the address it was
  // given. The fill comes first, so no field can pass a check merely because fresh memory held
  // zero.
  uint32_t MakeCue(uint32_t target, uint32_t colour, int32_t low, int32_t high, float rate, uint8_t bounce,
                   uint8_t stopEnd) {
    const uint32_t cue = Alloc(48);
    memory::FillGuest(cue, 0xEE, 48);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, int32_t, int32_t, float, uint8_t, uint8_t)>(
                  0x9C546, cue, target, colour, low, high, rate, bounce, stopEnd)),
              cue);
    return cue;
  }
  // Answers true while the cue goes on and false once it has ended. The routine is called at its
  // address, not through the cue's table, so the table pointer plays no part here.
  bool Update(uint32_t cue) { return Call<Thiscall, bool(uint32_t)>(0x9B9A6, cue); }
  // Gives a reference into guest memory, so a test that writes through it changes the state the
  // next guest call works on.
  PowerCue& Cue(uint32_t at) { return memory::Ref<PowerCue>(at); }
  // Replaces the sprite routine with one that appends to the sprites list, so a test can count the
  // sprites drawn as well as read them.
  void RecordSprites() {
    Fake<Cdecl, void(float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t)>(0x606D9, [this](float x, float y, float z, float a, float size, uint32_t r, uint32_t g,
                                                uint32_t b, uint32_t alpha, uint32_t word, uint32_t w1, uint32_t w2) {
      sprites.push_back({x, y, z, a, size, r, g, b, alpha, word, w1, w2});
    });
  }
  std::vector<SpriteCall> sprites;
};

TEST_F(PowerCuesTest, ConstructionSetsEveryFieldAndANegativeRateBecomesZero) {
  const uint32_t target = MakeObject();
  const uint32_t q = MakeCue(target, 0x4A112233, 3, 90, -2.0f, 1, 1);
  EXPECT_EQ(Cue(q).vtable, kPowerCueVtable);
  EXPECT_EQ(Cue(q).target, target);
  EXPECT_EQ(Cue(q).colour, 0x4A112233u);
  EXPECT_EQ(Cue(q).low, 3);
  EXPECT_EQ(Cue(q).high, 90);
  // The rate passed was -2.0; it is raised to zero, so the direction of movement rests on the
  // rising flag and not on the sign of the rate.
  EXPECT_EQ(Cue(q).rate, 0.0f);
  EXPECT_EQ(Cue(q).bounceAtLow, 1);
  EXPECT_EQ(Cue(q).stopEnd, 1);
  EXPECT_EQ(Cue(q).mode, 0);
  // The starting level is the top byte of the colour: 0x4A112233 gives 0x4A, which is 74.
  EXPECT_EQ(Cue(q).level, 74.0f);
  EXPECT_EQ(Cue(q).rising, 1);
  EXPECT_EQ(Cue(q).word40, 0u);
  EXPECT_EQ(Cue(q).ended, 0);
}


TEST_F(PowerCuesTest, AFallingCueWithoutBounceEndsAtItsFirstUpdateOnTheLowLevel) {
  // The colour's top byte 0x08 starts the level at 8, which is also the low level. With
  // bounceAtLow at 0 the first update answers false and leaves the level at exactly 8, not at 7.25
  // or 8.75.
  const uint32_t q = MakeCue(0, 0x08123456, 8, 32, 0.75f, 0, 0);
  EXPECT_FALSE(Update(q));
  EXPECT_EQ(Cue(q).level, 8.0f);
  EXPECT_EQ(Cue(q).rising, 1);
}

// In mode 2, stopEnd picks the end at which the update answers false: 0 the high level, 1 the low
// level. Reaching an end pins the level to it and flips the direction, even on the update that
// ends the cue. For example 31.5 + 0.75 = 32.25 is held at 32, and 8.5 - 0.75 = 7.75 is held at 8.
TEST_F(PowerCuesTest, StopModeEndsAtTheChosenEndAndOtherwiseTurnsBack) {
  struct Case {
    uint8_t stopEnd;
    int32_t mode;
    float start;
    uint8_t rising;
    bool result;
    float level;
    uint8_t risingAfter;
  };
  const Case cases[] = {
      {0, 2, 31.5f, 1, false, 32.0f, 0},  // stop at the high level
      {1, 2, 31.5f, 1, true, 32.0f, 0},   // turns back at the high level
      {1, 2, 8.5f, 0, false, 8.0f, 1},    // stop at the low level
      {0, 2, 8.5f, 0, true, 8.0f, 1},     // turns back at the low level
      {0, 0, 31.5f, 1, true, 32.0f, 0},   // no stop mode: turns back
      {1, 0, 8.5f, 0, true, 8.0f, 1},
      {0, 2, 20.0f, 1, true, 20.75f, 1},  // between the levels
  };
  for (const Case& k : cases) {
    const uint32_t q = MakeCue(0, 0x08000000, 8, 32, 0.75f, 1, k.stopEnd);
    // The constructor takes no mode, start level or direction as arguments, so each case writes
    // them into the built cue directly.
    Cue(q).mode = k.mode;
    Cue(q).level = k.start;
    Cue(q).rising = k.rising;
    EXPECT_EQ(Update(q), k.result) << int(k.stopEnd) << " " << k.start;
    EXPECT_EQ(Cue(q).level, k.level) << int(k.stopEnd) << " " << k.start;
    EXPECT_EQ(Cue(q).rising, k.risingAfter) << int(k.stopEnd) << " " << k.start;
  }
}

TEST_F(PowerCuesTest, UpdateTintsTheTargetWithTheLevelAsAlphaAndStandsStillUnderAnOverlay) {
  const uint32_t target = MakeObject();
  // Read from the object beforehand, so the test can show that the tint goes to the target's
  // render part and not to the target itself.
  const uint32_t part = memory::Load32(target + power_testing::kObjRenderPart);
  const uint32_t q = MakeCue(target, 0x08A1B2C3, 8, 32, 0.75f, 1, 1);
  // One step takes the level to 21.25. Its whole part, 21 or 0x15, replaces the top byte of the
  // colour while the lower three bytes stay, which gives 0x15A1B2C3.
  Cue(q).level = 20.5f;
  EXPECT_TRUE(Update(q));
  // With an overlay up the update still answers true and tints again, but the level does not move,
  // so both recorded tints carry the same colour.
  overlay = 1;
  EXPECT_TRUE(Update(q));
  EXPECT_EQ(Cue(q).level, 21.25f);
  ASSERT_EQ(tints.size(), 2u);
  EXPECT_EQ(tints[0].part, part);
  EXPECT_EQ(tints[0].colour, 0x15A1B2C3u);
  EXPECT_EQ(tints[1].colour, 0x15A1B2C3u);
  // An ended cue answers false before it tints: the list stays at two entries.
  Cue(q).ended = 1;
  EXPECT_FALSE(Update(q));
  EXPECT_EQ(tints.size(), 2u);
  // A cue whose target is gone keeps its levels and drives nothing.
  const uint32_t lost = MakeCue(0, 0x08A1B2C3, 8, 32, 0.75f, 1, 1);
  overlay = 0;
  EXPECT_TRUE(Update(lost));
  EXPECT_EQ(tints.size(), 2u);
}

TEST_F(PowerCuesTest, SettersClampAndTheColourResetsTheLevel) {
  const uint32_t q = MakeCue(0, 0x08000000, 8, 32, 0.75f, 1, 1);
  // Both bounds are held within 0 to 255, so -5 becomes 0 and 300 becomes 255. The calls below try
  // the exact limits, which pass unchanged, and 256, the first value above them.
  Call<Thiscall, void(uint32_t, int32_t, int32_t)>(0x9B92E, q, -5, 300);
  EXPECT_EQ(Cue(q).low, 0);
  EXPECT_EQ(Cue(q).high, 255);
  Call<Thiscall, void(uint32_t, int32_t, int32_t)>(0x9B92E, q, 0, 255);
  EXPECT_EQ(Cue(q).low, 0);
  EXPECT_EQ(Cue(q).high, 255);
  Call<Thiscall, void(uint32_t, int32_t, int32_t)>(0x9B92E, q, 7, 256);
  EXPECT_EQ(Cue(q).low, 7);
  EXPECT_EQ(Cue(q).high, 255);
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t, float)>(0x9B95B, q, -0.5f)));
  EXPECT_EQ(Cue(q).rate, 0.0f);
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t, float)>(0x9B95B, q, 1.5f)));
  EXPECT_EQ(Cue(q).rate, 1.5f);
  // A new colour also restarts the level from its top byte: 0xC8 is 200.
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t, uint32_t)>(0x9B978, q, 0xC8010203)));
  EXPECT_EQ(Cue(q).colour, 0xC8010203u);
  EXPECT_EQ(Cue(q).level, 200.0f);
  Call<Thiscall, void(uint32_t, uint8_t)>(0x9B99C, q, 0);
  EXPECT_EQ(Cue(q).stopEnd, 0);
}

TEST_F(PowerCuesTest, AssignCopiesEveryFieldButTheTableAndDestructionReleasesTheHandle) {
  const uint32_t target = MakeObject();
  const uint32_t from = MakeCue(target, 0x30405060, 4, 50, 2.0f, 0, 1);
  // The running state is set to values the constructor would not give, so the copy has to carry it
  // over as well as the constructor's arguments.
  Cue(from).mode = 2;
  Cue(from).level = 9.5f;
  Cue(from).word40 = 0x77;
  Cue(from).ended = 1;
  const uint32_t to = MakeCue(0, 0x08000000, 8, 32, 0.75f, 1, 0);
  // A marker in place of the real table: assignment must leave it alone, and destruction below
  // must overwrite it with the cue's own table.
  Cue(to).vtable = 0x1234;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x9B8D1, to, from)), to);
  PowerCue expected = Cue(from);
  expected.vtable = 0x1234;
  // The first 24 bytes are compared at once, table pointer included, which is why the expected
  // copy carries the marker too. The fields after them are checked one by one.
  EXPECT_EQ(memcmp(&Cue(to), &expected, 24), 0);
  EXPECT_EQ(Cue(to).bounceAtLow, 0);
  EXPECT_EQ(Cue(to).stopEnd, 1);
  EXPECT_EQ(Cue(to).mode, 2);
  EXPECT_EQ(Cue(to).level, 9.5f);
  EXPECT_EQ(Cue(to).word40, 0x77u);
  EXPECT_EQ(Cue(to).ended, 1);
  // With flag 1 the destructor puts the cue's table back, releases the handle at offset 4, frees
  // the memory and answers the cue's address.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0x9CEDC, to, 1)), to);
  EXPECT_EQ(Cue(to).vtable, kPowerCueVtable);
  EXPECT_EQ(released, std::vector<uint32_t>{to + 4});
  EXPECT_EQ(freed, std::vector<uint32_t>{to});
  // With flag 0 the cue is destroyed but its memory is not freed, so the list still holds the one
  // earlier entry.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0x9CEDC, from, 0);
  EXPECT_EQ(freed.size(), 1u);
}

// Code 127 means no code. A trigger starts with it, and setting it is refused with no field
// changed; another code is stored with its two values and stamped with the current tick.
TEST_F(PowerCuesTest, TriggerRefusesCodeNoneAndStampsASetCode) {
  const uint32_t t = Alloc(24);
  memory::FillGuest(t, 0xEE, 24);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x9B882, t)), t);
  PowerTrigger& r = memory::Ref<PowerTrigger>(t);
  EXPECT_EQ(r.vtable, kPowerTriggerVtable);
  EXPECT_EQ(r.code, 127);
  EXPECT_EQ(r.createdTick, 1000u);
  EXPECT_EQ(r.setTick, 0u);
  EXPECT_EQ(r.b, 0u);
  // The clock moves on so that the creation tick, 1000, and the set tick, 1234, cannot be mistaken
  // for each other.
  state::GameTick = 1234;
  EXPECT_FALSE((Call<Thiscall, bool(uint32_t, uint8_t, uint32_t, uint32_t)>(0x9B8A7, t, 127, 5, 6)));
  EXPECT_EQ(r.code, 127);
  EXPECT_EQ(r.setTick, 0u);
  EXPECT_EQ(r.b, 0u);
  // Still the fill pattern: neither the constructor nor the refused call writes this field, so it
  // holds nothing meaningful until a code has been set.
  EXPECT_EQ(r.a, 0xEEEEEEEEu);
  EXPECT_TRUE((Call<Thiscall, bool(uint32_t, uint8_t, uint32_t, uint32_t)>(0x9B8A7, t, 9, 0x51, 0x62)));
  EXPECT_EQ(r.code, 9);
  EXPECT_EQ(r.a, 0x51u);
  EXPECT_EQ(r.b, 0x62u);
  EXPECT_EQ(r.setTick, 1234u);
  // Cleared so that the table pointer seen after destruction must have been written by the
  // destructor.
  r.vtable = 0;
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0x9C529, t, 1);
  EXPECT_EQ(r.vtable, kPowerTriggerVtable);
  EXPECT_EQ(freed, std::vector<uint32_t>{t});
}

class HeroCueTest : public PowerCuesTest {
 protected:
  // The base set-up runs first. The planted 6.5 comes back as the sprite's size and 0.25 as the
  // factor applied to the tick; 0x6E is the group that creation stores and destruction must hand
  // back.
  void SetUp() override {
    PowerCuesTest::SetUp();
    RecordSprites();
    PlantF32(0x1B58F4, 6.5f);
    PlantF32(0x1B4788, 0.25f);
    PlantU32(kSpriteWord, 0xABCD);
    Fake<Cdecl, uint32_t()>(0x5E4A7, [] { return 0x6E; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x2BEB9, [](uint32_t r) {
      memory::FillGuest(r, 0, 56);
      return r;
    });
    Fake<Cdecl, void(uint32_t)>(0x5E595, [this](uint32_t h) { destroyedGroups.push_back(h); });
    // Stands in for the node lookup. The point is an output: its first float must be zero on
    // entry, and the fake fills in a position unlike the hero's own, so the draw test can tell
    // which of the two the sprite uses.
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t model, float x, float y, float z, int32_t heading, uint32_t player, int32_t node,
                        uint32_t point, uint32_t dir, float scale) {
          nodeCalls.push_back({model, x, y, z, heading, player, node, dir, scale});
          EXPECT_EQ(memory::LoadF32(point), 0.0f);
          memory::Ref<math::Vec3f>(point) = {101.0f, 102.0f, 103.0f};
        });
    // The target's behaviour part: its slot 7 gives an object whose slot 10 gives the player.
    const uint32_t anim = Alloc(8);
    memory::Store32(anim, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, power_testing::PowerTestEntry(20)}));
    Fake<Thiscall, uint32_t(uint32_t)>(power_testing::PowerTestEntry(20), [anim](uint32_t o) {
      EXPECT_EQ(o, anim);
      return 0x7A7Au;
    });
    behaviour = Alloc(8);
    memory::Store32(behaviour, MakeVtable({0, 0, 0, 0, 0, 0, 0, power_testing::PowerTestEntry(21)}));
    Fake<Thiscall, uint32_t(uint32_t)>(power_testing::PowerTestEntry(21), [this, anim](uint32_t o) {
      EXPECT_EQ(o, behaviour);
      return anim;
    });
    // Points all 15 jump table entries at one valid case, so an index from 0 to 14 works at once;
    // the tests then replace the entries they study.
    for (uint32_t k = 0; k < 15; ++k) PlantU32(0x9C8B6 + 4 * k, 0x9C79C);
  }
  // Gives the hero a position, model and heading that the draw must pass on to the node lookup. It
  // needs the behaviour object made in SetUp.
  uint32_t MakeHero() {
    const uint32_t hero = MakeObject(1.0f, 2.0f, 3.0f, 0x3D3D);
    memory::Store32(hero + power_testing::kObjHeading, 0x1234);
    memory::Store32(hero + power_testing::kObjBehaviour, behaviour);
    return hero;
  }
  uint32_t Create(uint32_t hero, int32_t index) {
    return Call<Cdecl, uint32_t(uint32_t, int32_t)>(0x9C784, hero, index);
  }
  // A recorded node lookup. The point's address is left out, since it only tells the callee where
  // to write.
  struct NodeCall {
    uint32_t model;
    float x, y, z;
    int32_t heading;
    uint32_t player;
    int32_t node;
    uint32_t dir;
    float scale;
  };
  uint32_t behaviour = 0;
  std::vector<NodeCall> nodeCalls;
  std::vector<uint32_t> destroyedGroups;
};

TEST_F(HeroCueTest, EachCaseOfTheJumpTableMakesItsCue) {
  const uint32_t hero = MakeHero();
  const struct {
    uint32_t at, colour;
  } cases[] = {{0x9C79C, 0x083232FF}, {0x9C7C8, 0x08FF4628}, {0x9C810, 0x0828C8FF}, {0x9C839, 0x089632C8},
               {0x9C85E, 0x0832FA32}, {0x9C883, 0x0827BCED}};
  int32_t index = 0;
  for (const auto& k : cases) {
    // Puts this case's handler address in the table entry about to be used. The index steps by
    // two, so the six cases use entries 0, 2, 4, 6, 8 and 10.
    PlantU32(0x9C8B6 + 4 * uint32_t(index), k.at);
    allocated.clear();
    const uint32_t q = Create(hero, index);
    ASSERT_NE(q, 0u);
    EXPECT_EQ(allocated, std::vector<uint32_t>{48});
    EXPECT_EQ(Cue(q).vtable, kPowerCueVtable);
    EXPECT_EQ(Cue(q).colour, k.colour);
    EXPECT_EQ(Cue(q).target, hero);
    EXPECT_EQ(Cue(q).low, 8);
    EXPECT_EQ(Cue(q).high, 32);
    EXPECT_EQ(Cue(q).rate, 0.75f);
    EXPECT_EQ(Cue(q).bounceAtLow, 1);
    EXPECT_EQ(Cue(q).stopEnd, 1);
    EXPECT_EQ(Cue(q).level, 8.0f);
    index += 2;
  }
  // Entry 14 is the last valid index. Its case makes the larger hero cue, 108 bytes instead of 48,
  // with a table of its own.
  PlantU32(0x9C8B6 + 4 * 14, 0x9C7F4);
  allocated.clear();
  const uint32_t h = Create(hero, 14);
  EXPECT_EQ(allocated, std::vector<uint32_t>{108});
  const HeroPowerCue& hc = memory::Ref<HeroPowerCue>(h);
  EXPECT_EQ(hc.cue.vtable, kHeroPowerCueVtable);
  EXPECT_EQ(hc.cue.colour, 0x0832FA32u);
  EXPECT_EQ(hc.cue.rate, 0.75f);
  // The three flags add up to 3, so a new hero cue draws, stays active and fades until a flag is
  // cleared.
  EXPECT_EQ(hc.draw + hc.keptActive + hc.fade, 3);
  EXPECT_EQ(hc.group.created, 1);
  EXPECT_EQ(hc.group.group, 0x6Eu);
  // An index just past either end of the table answers no cue.
  EXPECT_EQ(Create(hero, 15), 0u);
  EXPECT_EQ(Create(hero, -1), 0u);
  // A failed allocation answers 0 for both kinds of cue instead of running a constructor on a null
  // address.
  failAllocations = true;
  EXPECT_EQ(Create(hero, 14), 0u);
  EXPECT_EQ(Create(hero, 0), 0u);
  // An entry holding an address that is none of the handled cases traps, and the message names
  // that address.
  PlantU32(0x9C8B6 + 4 * 3, 0x9C800);
  EXPECT_GUEST_TRAP(Create(hero, 3), "hero cue case 0009C800");
}

TEST_F(HeroCueTest, DrawQueuesOneSpriteAtNodeOneWithAlpha64AndNothingWithoutATarget) {
  const uint32_t hero = MakeHero();
  const uint32_t h = Alloc(108);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x9C5D0, h, hero);
  // Red comes from the lowest byte of the colour and blue from the third: 0x0811AA55 gives red
  // 0x55, green 0xAA and blue 0x11. The sprite's alpha is 64, following neither the top byte, 8,
  // nor the level, 30.
  Cue(h).colour = 0x0811AA55;
  Cue(h).level = 30.0f;
  state::GameTick = 3;
  Call<Thiscall, void(uint32_t)>(0x9C63B, h);
  ASSERT_EQ(sprites.size(), 1u);
  const SpriteCall& s = sprites[0];
  EXPECT_EQ(s.x, 101.0f);
  EXPECT_EQ(s.y, 102.0f);
  EXPECT_EQ(s.z, 103.0f);
  EXPECT_EQ(s.a, 0.0f);
  EXPECT_EQ(s.size, 6.5f);
  EXPECT_EQ(s.r, 0x55u);
  EXPECT_EQ(s.g, 0xAAu);
  EXPECT_EQ(s.b, 0x11u);
  EXPECT_EQ(s.alpha, 64u);
  EXPECT_EQ(s.word, 0xABCDu);
  EXPECT_EQ(s.w1 & 0xFFFF, 384u);  // 3 x 512 x 0.25
  EXPECT_EQ(s.w2 & 0xFFFF, 7u);
  ASSERT_EQ(nodeCalls.size(), 1u);
  EXPECT_EQ(nodeCalls[0].model, 0x3D3Du);
  EXPECT_EQ(nodeCalls[0].x, 1.0f);
  EXPECT_EQ(nodeCalls[0].y, 2.0f);
  EXPECT_EQ(nodeCalls[0].z, 3.0f);
  EXPECT_EQ(nodeCalls[0].heading, 0x1234);
  EXPECT_EQ(nodeCalls[0].player, 0x7A7Au);
  EXPECT_EQ(nodeCalls[0].node, 1);
  EXPECT_EQ(nodeCalls[0].dir, 0u);
  EXPECT_EQ(nodeCalls[0].scale, 1.0f);
  // Without a target the draw queues nothing, so the count stays at the one sprite from before.
  Cue(h).target = 0;
  Call<Thiscall, void(uint32_t)>(0x9C63B, h);
  EXPECT_EQ(sprites.size(), 1u);
}

// The answer is the fade's result or keptActive, whichever is set. Drawing happens only while its
// flag is set and has no say in the answer.
TEST_F(HeroCueTest, UpdateDrawsRunsTheFadeAndOrsTheFlags) {
  const uint32_t hero = MakeHero();
  const uint32_t h = Alloc(108);
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x9C5D0, h, hero);
  HeroPowerCue& hc = memory::Ref<HeroPowerCue>(h);
  hc.cue.ended = 1;  // the fade answers false
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x9CF14, h)), 1);
  EXPECT_EQ(sprites.size(), 1u);
  hc.draw = 0;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x9CF14, h)), 1);
  hc.keptActive = 0;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x9CF14, h)), 0);
  // With keptActive already off, the 1 now comes from the fade alone.
  hc.cue.ended = 0;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x9CF14, h)), 1);
  const float level = hc.cue.level;
  // With the fade off the cue's update does not run: the level stands still and nothing keeps the
  // hero cue active.
  hc.fade = 0;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0x9CF14, h)), 0);
  EXPECT_EQ(hc.cue.level, level);
  EXPECT_EQ(sprites.size(), 1u);
  // Destruction gives back the sprite group and clears its record, then finishes as a plain cue:
  // the plain cue's table is left in place, the handle at offset 4 is released, and flag 1 frees
  // the memory once.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0x9CEF8, h, 1);
  EXPECT_EQ(destroyedGroups, std::vector<uint32_t>{0x6E});
  EXPECT_EQ(hc.group.group, 0u);
  EXPECT_EQ(hc.group.created, 0);
  EXPECT_EQ(hc.cue.vtable, kPowerCueVtable);
  EXPECT_EQ(released, std::vector<uint32_t>{h + 4});
  EXPECT_EQ(freed, std::vector<uint32_t>{h});
}

}  // namespace
}  // namespace powers
