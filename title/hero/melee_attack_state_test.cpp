/*
 * Calls the melee attack state at its guest addresses on a hero built from plain guest memory,
 * then checks the fields it writes and the outside functions it reaches. The fixture plants the
 * hero, its vtable and constants the code reads, and puts fakes at the addresses of callees; these
 * answer from fixture variables or append a line to a shared log. A test sets those variables,
 * plants the tick at 0x2AFD58 where time matters, makes the call and compares. Memory and fields
 * carry over from call to call within a test, so the order of steps inside a test matters.
 */
#include "title/hero/melee_attack_state.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/hero/hero_character.h"
#include "title/hero/hero_combat.h"
#include "title/hero/player_slots.h"
#include "title/hero/player_stats.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

// The state lies inside the hero's own block, so hero and self are two views of the same memory,
// and a test may plant by raw offset or go through Hero and M. The plain members are the answers
// of the fakes. The fakes read them when called, so changing a member is enough to change the next
// answer.
class MeleeAttackStateTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hero = Alloc(2048);
    self = hero + 1216;
    list = Alloc(16);
    holder = Alloc(16);
    table = Alloc(8 * 120);
    // Slots 2 and 38 get an address here but no fake, so a test that reaches them has to install
    // one. A test that needs a further slot, such as 7 or 34, works on a copy of this table.
    std::vector<uint32_t> slots(42, 0);
    slots[1] = 0x0F7001, slots[2] = 0x0F7002, slots[36] = 0x0F7036, slots[38] = 0x0F7038, slots[41] = 0x0F7041;
    vt = Alloc(4 * 42);
    for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(vt + 4 * k, slots[k]);
    PlantU32(hero, vt);
    PlantU32(self + 4, hero);
    PlantU32(hero + 608, table);
    PlantU32(list, MakeVtable({0, 0, 0x0F7102, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F7113}));
    PlantU32(holder, MakeVtable({0, 0, 0x0F7202, 0, 0, 0, 0x0F7206}));
    Hero(hero).player = 1;
    // Hero 6 takes neither the speed rules of hero 4 nor the render part step of hero 2, so the
    // attack speed 2.0 reaches baseSpeed unchanged in the Begin test.
    PlayerSlotOf(1).heroIndex = 6;
    PlayerSlotOf(1).attackSpeed = 2.0f;
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4A24, 0.125f);
    PlantF32(0x1B4944, 2.0f);
    // Answers the address of an object's position at +8. It doesn't check the object, because
    // FaceTarget asks its target through the same table as the hero.
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7001, [](uint32_t o) { return o + 8; });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7041, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return list;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x0F7102, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, list);
      return type == 0x1E3770 ? powerMode : 0u;
    });
    // This factor goes on top of the base speed: 2.0 * 1.25 gives the speed of 2.5 by which Begin
    // divides its frame counts.
    Fake<Thiscall, double(uint32_t)>(0x0F7113, [this](uint32_t l) {
      EXPECT_EQ(l, list);
      return 1.25;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7036, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return holder;
    });
    // The carry holder's holding test answers a byte; the rest of the result register keeps what
    // it held.
    Fake<Thiscall, uint8_t(uint32_t)>(0x0F7206, [this](uint32_t h) {
      EXPECT_EQ(h, holder);
      return uint8_t(holds);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x0F7202, [this](uint32_t h) {
      EXPECT_EQ(h, holder);
      return handle;
    });
    // Stands in for assigning a handle. A null target clears the handle; another gets a node whose
    // word +12 points back at it, at an address made from the target's low 12 bits: 0x0E8123 gives
    // 0x0E0000 + 0x123 * 16 = 0x0E1230. Two targets with equal low 12 bits would share a node.
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t t) {
      if (t == 0) return memory::Store32(h, 0);
      const uint32_t node = 0x0E0000 + (t & 0xFFF) * 16;
      memory::Store32(node + 12, t);
      memory::Store32(h, node);
    });
    // Collecting targets rewrites the hero's first node at +432. Begin must copy the node after
    // this call, which is why tests set targetNode and don't plant +432 themselves.
    Fake<Thiscall, void(uint32_t, float)>(0x826A7, [this](uint32_t o, float extra) {
      EXPECT_EQ(o, hero);
      EXPECT_EQ(extra, 0.0f);
      PlantU32(hero + 432, targetNode);
      L("collect");
    });
    // Hands back two hit frames, 9 and 14, as 16-bit values, with their number as the result. They
    // are animation frames at normal speed; the state scales them to ticks.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0x7BC23, [this](uint32_t stats, uint32_t out, int32_t s) {
      EXPECT_EQ(stats, PlayerStatsAddress(1));
      L("frames " + std::to_string(s));
      PlantU16(out, 9), PlantU16(out + 2, 14);
      return 2u;
    });
    // The result travels in xmm0, unlike the other floating point fakes here, so the calling
    // convention has to be spelled out.
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t a) {
      return L("length " + std::to_string(a)), 30.0f;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(0x14484, [this](uint32_t p, uint32_t a, float i, float o, uint32_t f) {
      EXPECT_EQ(p, hero + 164);
      L("play " + std::to_string(a) + " " + std::to_string(i) + " " + std::to_string(o) + " " + std::to_string(f));
      return 0u;
    });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0x36784, [this](uint32_t o, int32_t x, uint32_t word) {
      EXPECT_EQ(o, hero);
      L("trail " + std::to_string(x) + " " + std::to_string(word));
    });
    Fake<Cdecl, void(uint32_t, int32_t, float)>(0x30208, [this](uint32_t o, int32_t x, float f) {
      EXPECT_EQ(o, hero);
      L("six " + std::to_string(x) + " " + std::to_string(f));
    });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [this](uint32_t o, int32_t s) {
      EXPECT_EQ(o, hero);
      return L("state " + std::to_string(s)), 1u;
    });
  }
  void L(const std::string& s) { log.push_back(s); }
  // A table entry is 8 bytes: a word that the trail call receives, then the animation's address.
  // An entry left at zero counts as a missing animation. The word 0x500 + i lets the log show
  // which entry was used.
  void Animation(int32_t i, uint32_t a) { PlantU32(table + 8 * uint32_t(i) + 4, a), PlantU32(table + 8 * uint32_t(i), 0x500 + i); }
  MeleeAttackState& M() { return memory::Ref<MeleeAttackState>(self); }

  uint32_t hero = 0, self = 0, list = 0, holder = 0, table = 0, vt = 0, powerMode = 0, targetNode = 0, holds = 0, handle = 0;
  std::vector<std::string> log;
};

TEST_F(MeleeAttackStateTest, ConstructorStartsEmpty) {
  // Fills everything after vtable and owner, 80 bytes up to the end of the 88-byte state, with a
  // pattern. A field that reads zero afterwards was therefore written by the constructor, and one
  // that still reads 0x5A was not.
  PlantBytes(self + 8, std::vector<uint8_t>(80, 0x5A));
  Fake<Thiscall, void(uint32_t)>(0x13C80, [](uint32_t h) { memory::Store32(h, 0); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kMeleeConstructAt, self)), self);
  EXPECT_EQ(M().vtable, 0x1B9D5Cu);
  EXPECT_EQ(M().target | M().previousTarget | M().victim | M().firstNode, 0u);
  EXPECT_EQ(M().finisher | M().thrust | M().positiveArc | M().repeats, 0);
  EXPECT_EQ(M().frameCount, 0);
  EXPECT_EQ(M().stepCount, 4);
  EXPECT_EQ(M().speed, 1.0f);
  EXPECT_EQ(M().baseSpeed, 1.0f);
  EXPECT_EQ(M().frameIndex, 0x5A);  // not the constructor's
}

TEST_F(MeleeAttackStateTest, BeginPlaysTheKindsFirstVariantWithItsHitFrames) {
  // Entry 60 stays empty between 59 and 61. The expected stepCount of 3 equals the number of
  // planted entries, so the gap does not end the count.
  for (int32_t i : {58, 59, 61}) Animation(i, 0x0E7000 + i);
  const uint32_t node = Alloc(16);
  PlantU32(node + 12, 0x0E8123);
  targetNode = node;
  PlantU32(0x2AFD58, 41);
  // Nonzero values go into the marker, the history and the buffer first, so that the zeros
  // expected later show that Begin reset them.
  PlantU32(0x44A990, 7);
  M().history[0] = 2;
  M().buffered = 2;
  Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kMeleeBeginAt, self, 2, 1);
  // odd tick: the second variant of kind 2 (58 | 1)
  const std::string a = std::to_string(0x0E7000 + 59);
  EXPECT_EQ(log, (std::vector<std::string>{"collect", "frames 59", "length " + a, "play " + a + " 0.125000 0.125000 2050",
                                           "length " + a, "trail 15 " + std::to_string(0x500 + 59), "six 15 0.000000",
                                           "state 1"}));
  EXPECT_EQ(M().stepCount, 3);
  EXPECT_EQ(M().animationIndex, 59);
  EXPECT_EQ(M().kind, 2);
  EXPECT_EQ(M().startTick, 41);
  EXPECT_EQ(M().baseSpeed, 2.0f);
  EXPECT_EQ(M().speed, 2.5f);
  EXPECT_EQ(M().frameCount, 2);
  // The quotient is 3.6 and is cut to 3, not rounded to 4. A change to rounding would move each
  // hit by up to a tick.
  EXPECT_EQ(M().nextHitTick, 3);  // 9 / 2.5
  EXPECT_EQ(M().duration, 12);    // 30 / 2.5
  // The start tick 41 plus the duration of 12.
  EXPECT_EQ(M().endTick, 53);
  EXPECT_EQ(M().firstNode, node);
  // The handle holds a node, not the target, so reaching the target takes a second load at +12.
  EXPECT_EQ(memory::Load32(memory::Load32(self + 20) + 12), 0x0E8123u);
  EXPECT_EQ(M().comboCount, 1);
  EXPECT_EQ(M().stepIndex, 1);
  EXPECT_EQ(M().history[0], 0);
  EXPECT_EQ(M().buffered, 0);
  EXPECT_EQ(memory::Load32(0x44A990), 0u);

  // a kind without its animation ends at the next tick; no request without the flag
  log.clear();
  targetNode = 0;
  // Only kind 2 has entries planted, so kind 1 finds nothing: targets are still collected, but no
  // frames, length or effects are asked for. The end is 41 + 1 = 42, and the null first node also
  // clears the target handle left by the first call.
  Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kMeleeBeginAt, self, 1, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"collect"}));
  EXPECT_EQ(M().stepCount, 0);
  EXPECT_EQ(M().duration, -1);
  EXPECT_EQ(M().endTick, 42);
  EXPECT_EQ(M().firstNode, 0u);
  EXPECT_EQ(memory::Load32(self + 20), 0u);
}

// The base animation of each kind on the ground and hovering; kind 7 is the thrust.
TEST_F(MeleeAttackStateTest, BeginPicksTheBaseOfEachKind) {
  struct Case {
    int32_t kind;
    uint8_t hover;
    int32_t tick;
    int8_t index;
    uint8_t thrust;
  };
  // No animation is planted in this test, so the index is chosen even when there is nothing to
  // play. On the ground the tick's parity matters for kind 2, which gives 58 | 1 = 59 at tick 41,
  // while kind 3 stays at 58 on that same odd tick.
  for (const Case& k : {Case{1, 1, 41, 95, 0}, Case{2, 1, 41, 99, 0}, Case{6, 0, 41, 44, 0}, Case{6, 1, 41, 91, 0},
                        Case{7, 0, 41, 25, 1}, Case{7, 1, 41, 79, 1}, Case{1, 0, 40, 54, 0}, Case{2, 0, 41, 59, 0},
                        Case{3, 0, 41, 58, 0}}) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind << " hover " << int(k.hover));
    Hero(hero).hoverMode = k.hover;
    // Cleared before each case because the state is reused; without this a thrust set by kind 7
    // could pass for one set by the next kind.
    M().thrust = 0;
    PlantU32(0x2AFD58, uint32_t(k.tick));
    Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kMeleeBeginAt, self, k.kind, 0);
    EXPECT_EQ(M().animationIndex, k.index);
    EXPECT_EQ(M().thrust, k.thrust);
    EXPECT_EQ(M().kind, k.kind);
  }
}

// Hero 2's render part is cleared when it begins an attack; its byte +16 halves when the part's
// flag bit 0 is set, and byte +104 clears.
TEST_F(MeleeAttackStateTest, HeroTwoDimsItsRenderPartOnBegin) {
  PlayerSlotOf(1).heroIndex = 2;
  const uint32_t part = Alloc(16);
  PlantU32(part, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0x0F7307, 0x0F7308}));
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7038, [&](uint32_t o) {
    EXPECT_EQ(o, hero);
    return part;
  });
  uint32_t flags = 0;
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7307, [&](uint32_t p) {
    EXPECT_EQ(p, part);
    return flags;
  });
  std::vector<uint32_t> written;
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x0F7308, [&](uint32_t p, uint32_t f) {
    EXPECT_EQ(p, part);
    written.push_back(f);
  });
  // Both values have bit 1 set and only 3 has bit 0, so the halving is tied to bit 0 alone: 0x36
  // becomes 0x1B for 3 and stays for 2. The flags are written as 0 either way.
  for (const uint32_t f : {3u, 2u}) {
    flags = f;
    written.clear();
    // Planted anew on each pass, since Begin changes both bytes and a second halving would hide
    // the result.
    PlantU8(hero + 16, 0x36), PlantU8(hero + 104, 0x77);
    Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kMeleeBeginAt, self, 1, 0);
    EXPECT_EQ(written, std::vector<uint32_t>{0});
    EXPECT_EQ(memory::Load8(hero + 16), (f & 1) != 0 ? 0x1B : 0x36);
    EXPECT_EQ(memory::Load8(hero + 104), 0);
  }
  // other heroes leave the part alone
  PlayerSlotOf(1).heroIndex = 6;
  written.clear();
  Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(kMeleeBeginAt, self, 1, 0);
  EXPECT_TRUE(written.empty());
}

// The hero turns towards its target unless the target is defeated.
TEST_F(MeleeAttackStateTest, FaceTargetTurnsTheHeroTowardsItsTarget) {
  const uint32_t target = Alloc(128), node = Alloc(16);
  PlantU32(target, vt);
  PlantF32(target + 8, 4.0f), PlantF32(target + 12, -3.0f), PlantF32(target + 16, 9.0f);
  PlantF32(hero + 8, 1.0f), PlantF32(hero + 12, 2.0f), PlantF32(hero + 16, 3.0f);
  PlantU32(node + 12, target);
  PlantU32(self + 20, node);
  std::vector<std::pair<float, float>> atans;
  Fake<Cdecl, int32_t(float, float)>(0x38BDE, [&](float y, float x) {
    atans.push_back({y, x});
    return 0x1234;
  });
  std::vector<int32_t> headings;
  Fake<Thiscall, void(uint32_t, int32_t)>(0x0F7002, [&](uint32_t o, int32_t h) {
    EXPECT_EQ(o, hero);
    headings.push_back(h);
  });
  // The angle comes from target minus hero: y is -3 - 2 = -5 and x is 4 - 1 = 3, passed in the
  // order y, x. The heights 9 and 3 play no part.
  Call<Thiscall, void(uint32_t)>(kMeleeFaceTargetAt, self);
  EXPECT_EQ(atans, (std::vector<std::pair<float, float>>{{-5.0f, 3.0f}}));
  EXPECT_EQ(headings, std::vector<int32_t>{0x1234});
  // Bit 0x800000 of the word at +80 marks the target as defeated. The turn stops before the angle
  // is even computed.
  PlantU32(target + 80, 0x800000);
  atans.clear(), headings.clear();
  Call<Thiscall, void(uint32_t)>(kMeleeFaceTargetAt, self);
  EXPECT_TRUE(atans.empty());
  EXPECT_TRUE(headings.empty());
}

// A swing of a big lifted object or a heavy grabbed character starts with the heavy swing sound.
TEST_F(MeleeAttackStateTest, ABigLoadStartsWithTheHeavySwingSound) {
  const uint32_t object = Alloc(32);
  handle = Alloc(4);
  PlantU32(handle, 0x0E9100);
  PlantU32(object, MakeVtable({0, 0, 0, 0, 0, 0x0F7405, 0, 0x0F7407}));
  double radius = 0.0, weight = 0.0;
  Fake<Thiscall, double(uint32_t)>(0x0F7405, [&](uint32_t o) {
    EXPECT_EQ(o, object);
    return radius;
  });
  Fake<Thiscall, double(uint32_t)>(0x0F7407, [&](uint32_t o) {
    EXPECT_EQ(o, object);
    return weight;
  });
  holds = 1;
  Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [&](uint32_t h) { return h == handle ? object : 0u; });
  // These are the limits: the first for the radius of a lifted object (kind 7), the second for the
  // weight of a grabbed character (kind 6).
  PlantF32(0x1B83D4, 3.0f), PlantF32(0x1B7F50, 5.0f);
  std::vector<std::string> finds;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t name, uint32_t load) {
    finds.push_back(std::to_string(pack) + " " + std::to_string(name) + " " + std::to_string(load));
    return 0x0E9200u;
  });
  std::vector<std::string> sounds;
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [&](uint32_t item, uint32_t emitter, float v) {
    sounds.push_back(std::to_string(item) + " " + std::to_string(emitter == hero) + " " + std::to_string(v));
    return 1;
  });
  struct Case {
    uint8_t kind;
    double radius, weight;
    uint32_t holds;
    bool sound;
  };
  // Both limits are strict: a radius of 3.5 is over 3.0 and sounds, 3.0 itself does not, and
  // likewise 5.5 against 5.0 for the weight. Each kind looks at its own measure only, so a weight
  // of 9.0 does not help kind 7 nor a radius of 9.0 kind 6. Kind 1 stays silent with both high,
  // and so does a holder that holds nothing.
  for (const Case& k : {Case{7, 3.5, 0.0, 1, true}, Case{7, 3.0, 9.0, 1, false}, Case{6, 9.0, 5.5, 1, true},
                        Case{6, 9.0, 5.0, 1, false}, Case{1, 9.0, 9.0, 1, false}, Case{7, 3.5, 0.0, 0, false}}) {
    SCOPED_TRACE(testing::Message() << "kind " << int(k.kind) << " " << k.radius << " " << k.weight);
    M().kind = k.kind;
    radius = k.radius, weight = k.weight, holds = k.holds;
    finds.clear(), sounds.clear();
    Call<Thiscall, void(uint32_t)>(kMeleePlayStartSoundAt, self);
    if (k.sound) {
      EXPECT_EQ(finds, std::vector<std::string>{std::to_string(0x1B47DC) + " " + std::to_string(0x1BD1D0) + " 1"});
      EXPECT_EQ(sounds, std::vector<std::string>{std::to_string(0x0E9200) + " 1 1.000000"});
    } else {
      EXPECT_TRUE(finds.empty());
      EXPECT_TRUE(sounds.empty());
    }
  }
  // an empty handle plays nothing
  PlantU32(handle, 0);
  // The fake that resolves handles would still answer the object here, and its radius 9.0 is over
  // the limit. The silence therefore comes from the code testing the word inside the handle before
  // it asks for a sound.
  M().kind = 7, radius = 9.0, holds = 1;
  finds.clear();
  Call<Thiscall, void(uint32_t)>(kMeleePlayStartSoundAt, self);
  EXPECT_TRUE(finds.empty());
}

// A grabbed character swung (kind 6) trails too; a hovering hero's attack starts at its ground.
TEST_F(MeleeAttackStateTest, TheGrabbedCharacterTrailsAndTheHoverEntersAtItsGround) {
  const uint32_t object = Alloc(32);
  handle = Alloc(4);
  holds = 1;
  Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [&](uint32_t h) { return h == handle ? object : 0u; });
  std::vector<std::string> trails;
  Fake<Cdecl, void(uint32_t, int32_t, float, uint32_t)>(0x338CB, [&](uint32_t o, int32_t x, float zero, uint32_t one) {
    EXPECT_EQ(o, object);
    trails.push_back(std::to_string(x) + " " + std::to_string(zero) + " " + std::to_string(one));
  });
  for (const uint8_t kind : {6, 7}) {
    M().kind = kind;
    trails.clear();
    Call<Thiscall, void(uint32_t, uint32_t, int32_t)>(kMeleeStartEffectsAt, self, 0x0E9300, 44);
    EXPECT_EQ(trails, kind == 6 ? std::vector<std::string>{"15 0.000000 1"} : std::vector<std::string>{});
  }
  // Enter: a hovering hero asks its ground height and stops its shape's vertical motion
  const uint32_t shape = Alloc(16);
  PlantU32(shape, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0x0F7508}));
  std::vector<uint32_t> slots(42, 0);
  for (uint32_t k = 0; k < 42; ++k) slots[k] = memory::Load32(vt + 4 * k);
  slots[34] = 0x0F7034;
  // The slots are copied to a fresh table with slot 34 added, so the fixture's vt stays as it was
  // for other objects that use it.
  const uint32_t table2 = Alloc(4 * 42);
  for (uint32_t k = 0; k < 42; ++k) PlantU32(table2 + 4 * k, slots[k]);
  PlantU32(hero, table2);
  Fake<Thiscall, uint32_t(uint32_t)>(0x0F7034, [&](uint32_t o) {
    EXPECT_EQ(o, hero);
    return shape;
  });
  std::vector<float> vertical;
  Fake<Thiscall, void(uint32_t, float)>(0x0F7508, [&](uint32_t o, float v) {
    EXPECT_EQ(o, shape);
    vertical.push_back(v);
  });
  int grounds = 0;
  Fake<Thiscall, void(uint32_t)>(0x7F2A8, [&](uint32_t h) {
    EXPECT_EQ(h, hero);
    ++grounds;
  });
  // Enter takes its random seed from this call, so it needs an answer even though the seed does
  // not matter here.
  Fake<Cdecl, uint32_t()>(0x13FDD2, [] { return 1u; });
  for (const uint8_t hover : {0, 1}) {
    Hero(hero).hoverMode = hover;
    grounds = 0, vertical.clear();
    Call<Thiscall, void(uint32_t)>(kMeleeEnterAt, self);
    EXPECT_EQ(grounds, hover);
    EXPECT_EQ(vertical, hover ? std::vector<float>{0.0f} : std::vector<float>{});
  }
}

TEST_F(MeleeAttackStateTest, HeroFoursSpeedRules) {
  PlayerSlotOf(1).heroIndex = 4;
  PlantF32(0x1B4FC8, 3.0f);
  PlantF32(0x1B49FC, 0.5f);
  struct Case {
    uint32_t component;
    int32_t carry;
    float speed;
  };
  // The base is the attack speed 2.0. With the component it is doubled to 4.0, or tripled to 6.0
  // while carrying in mode 1 or 4. Without it, mode 4 halves it to 1.0 and mode 2 leaves it at
  // 2.0. Mode 4 thus slows the hero only when the component is absent.
  for (const Case& k : {Case{1, 0, 4.0f}, Case{1, 1, 6.0f}, Case{1, 4, 6.0f}, Case{0, 4, 1.0f}, Case{0, 2, 2.0f}}) {
    powerMode = k.component;
    Hero(hero).carryMode = k.carry;
    MeleeRefreshSpeed(c, self);
    EXPECT_EQ(M().baseSpeed, k.speed) << k.component << " " << k.carry;
  }
}

TEST_F(MeleeAttackStateTest, AllowsChangeToRefusesOnlyTwoInAFinisherAndSixWhileBarred) {
  // The answer is a byte, so only the low 8 bits of the result register mean anything; the rest is
  // masked off before comparing.
  const auto allows = [&](int32_t s) { return Call<Thiscall, uint32_t(uint32_t, int32_t)>(kMeleeAllowsChangeToAt, self, s) & 0xFF; };
  for (int32_t s = 0; s <= 18; ++s) EXPECT_EQ(allows(s), 1u) << s;
  M().finisher = 1;
  EXPECT_EQ(allows(2), 0u);
  EXPECT_EQ(allows(6), 1u);
  // The byte at hero + 983 bars state 6 on its own account. The finisher flag is still set at this
  // point, and the check before shows that it doesn't bar 6.
  PlantU8(hero + 983, 1);
  EXPECT_EQ(allows(6), 0u);
  EXPECT_EQ(allows(3), 1u);
}

TEST_F(MeleeAttackStateTest, EnterReseedsAndExitReleasesTheVictimUnlessTheThrowTakesIt) {
  PlantF32(0x1B5910, 0.75f);
  Fake<Cdecl, uint32_t()>(0x13FDD2, [] { return 0x12345u; });
  // Enter must put the marker's phase back to 0 and load its float at +12 from the constant at
  // 0x1B5910, whatever an earlier attack left there.
  PlantU32(0x44A990, 1);
  M().waiting = 1;
  Call<Thiscall, void(uint32_t)>(kMeleeEnterAt, self);
  EXPECT_EQ(memory::Load32(0x2AFA28), 0x12345u);
  EXPECT_EQ(memory::Load32(0x44A990), 0u);
  EXPECT_EQ(memory::LoadF32(0x44A99C), 0.75f);
  EXPECT_EQ(M().waiting, 0);

  const uint32_t victim = Alloc(128), node = Alloc(16);
  PlantU32(node + 12, victim);
  std::vector<std::string> masks;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [&](uint32_t o, uint32_t lo, uint32_t hi) {
    masks.push_back(std::to_string(o == victim) + " " + std::to_string(lo) + " " + std::to_string(hi));
  });
  // Exit releases the hero's target list at +432 whatever becomes of the victim.
  Fake<Cdecl, void(uint32_t)>(0x528A8, [&](uint32_t h) { EXPECT_EQ(h, hero + 432); });
  struct Case {
    int32_t pending;
    uint32_t low;
    size_t masks;
  };
  // The expected counts run on, as masks is not cleared between cases. Pending state 7 takes the
  // victim over, so there is no call. With pending state 0, bit 0x200 is taken out: 0x201 becomes
  // 1 and the high word 3 passes through. A victim with the defeated bit 0x800000 gets no call, so
  // the count stays at 1.
  for (const Case& k : {Case{7, 0x201, 0}, Case{0, 0x201, 1}, Case{0, 0x800201, 1}}) {
    PlantU32(self + 28, node);
    memory::Store32(victim + 80, k.low);
    memory::Store32(victim + 84, 3);
    Hero(hero).pendingState = k.pending;
    Call<Thiscall, void(uint32_t)>(kMeleeExitAt, self);
    EXPECT_EQ(masks.size(), k.masks) << k.pending << " " << k.low;
  }
  EXPECT_EQ(masks[0], "1 1 3");

  // towards the defeat before the attack's end the attack's track is dropped
  PlantU32(self + 28, 0);
  PlantU8(hero + 168, 3);
  // At tick 49 the attack has one tick to run, so the change to state 12 takes the byte at +168
  // from 3 to 2. At tick 50 the end is reached and the byte stays as it is.
  M().endTick = 50;
  PlantU32(0x2AFD58, 49);
  Hero(hero).pendingState = 12;
  Call<Thiscall, void(uint32_t)>(kMeleeExitAt, self);
  EXPECT_EQ(memory::Load8(hero + 168), 2);
  PlantU32(0x2AFD58, 50);
  Call<Thiscall, void(uint32_t)>(kMeleeExitAt, self);
  EXPECT_EQ(memory::Load8(hero + 168), 2);
}

TEST_F(MeleeAttackStateTest, StepIndexChoices) {
  // Sets each input of the choice afresh, so the cases don't depend on each other's step. The
  // carry mode, the hover mode and the handle are not arguments and hold until a test line changes
  // them.
  const auto advance = [&](int32_t s, int32_t n, int32_t combo, uint8_t newest, uint8_t kind, int32_t tick) {
    M().stepIndex = int8_t(s), M().stepCount = int8_t(n), M().comboCount = int8_t(combo);
    M().history[0] = newest, M().kind = kind;
    PlantU32(0x2AFD58, uint32_t(tick));
    Call<Thiscall, void(uint32_t)>(kMeleeAdvanceStepIndexAt, self);
    return int32_t(M().stepIndex);
  };
  // tick 0 draws 0xF35F (>= 0x7FFF); tick 1 draws 0x25EC
  EXPECT_EQ(advance(2, 4, 1, 1, 1, 1), 3);  // same kind, early in the combo: the next variant
  // Variants are numbered from 1, so the next one is (s mod n) + 1: 4 mod 4 is 0, which gives 1.
  EXPECT_EQ(advance(4, 4, 5, 1, 1, 1), 1);  // wraps
  // Half way round adds half of the variants before the wrap: ((1 + 2) mod 4) + 1 = 4. The same
  // sum takes variant 2 to 1 in the next case, and variant 3 to 2 in the one after.
  EXPECT_EQ(advance(1, 4, 5, 1, 1, 0), 4);  // late, high draw: half way round
  EXPECT_EQ(advance(2, 4, 3, 1, 1, 0), 1);  // n - 1 = 3 is not above a combo of 3: late
  EXPECT_EQ(advance(3, 4, 1, 3, 1, 0), 2);  // after the first finisher
  EXPECT_EQ(advance(3, 4, 1, 2, 1, 0), 3);  // other kind, early: stays
  EXPECT_EQ(advance(3, 4, 5, 2, 1, 0), 1);  // other kind, late, high draw
  EXPECT_EQ(advance(3, 4, 5, 2, 1, 1), 3);  // low draw: stays
  Hero(hero).carryMode = 4;
  EXPECT_EQ(advance(2, 3, 1, 1, 1, 1), 1);  // ((2 + 1) mod 3) + 1

  // a lifted object bigger than the limit always swings with the first variant; hovering, or at
  // the limit, the variants turn as for a grabbed character
  Hero(hero).carryMode = 1;
  const uint32_t object = Alloc(32);
  handle = Alloc(4);
  PlantU32(object, MakeVtable({0, 0, 0, 0, 0, 0x0F7405}));
  double radius = 0.0;
  Fake<Thiscall, double(uint32_t)>(0x0F7405, [&](uint32_t o) {
    EXPECT_EQ(o, object);
    return radius;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [&](uint32_t h) { return h == handle ? object : 0u; });
  PlantF32(0x1B7B10, 4.0f);
  radius = 4.5;
  // Over the limit of 4.0 the answer is 1 from either starting variant; the second call shows that
  // it is a fixed choice and not the turn, which would give 3 from variant 1.
  EXPECT_EQ(advance(2, 3, 1, 1, 1, 1), 1);
  EXPECT_EQ(advance(1, 3, 1, 1, 1, 1), 1);
  radius = 4.0;
  EXPECT_EQ(advance(1, 3, 1, 1, 1, 1), 3);  // ((1 + 1) mod 3) + 1
  radius = 4.5;
  Hero(hero).hoverMode = 1;
  EXPECT_EQ(advance(1, 3, 1, 1, 1, 1), 3);
  Hero(hero).hoverMode = 0;

  // Seeds the second random stream just before the call, so that the last check can prove it moves
  // by exactly one step when there is no variant to choose.
  PlantU32(0x2AFA2C, 9);
  Hero(hero).carryMode = 0;
  EXPECT_EQ(advance(2, 0, 1, 1, 1, 30), 2);  // no variant: the attack ends, nothing is divided
  // The wait ends at the next tick, 30 + 1, the same ending that Begin gives a kind without an
  // animation.
  EXPECT_EQ(M().endTick, 31);
  EXPECT_EQ(M().duration, -1);
  EXPECT_EQ(memory::Load32(0x2AFA2C), 9u * 1664525u + 1013904223u);
}

TEST_F(MeleeAttackStateTest, TheCarriedObjectSweepsOutAndBackOrInAnArc) {
  std::vector<uint32_t> slots(42, 0);
  for (uint32_t k = 0; k < 42; ++k) slots[k] = memory::Load32(vt + 4 * k);
  slots[7] = 0x0F7007;
  const uint32_t table2 = Alloc(4 * 42);
  for (uint32_t k = 0; k < slots.size(); ++k) PlantU32(table2 + 4 * k, slots[k]);
  PlantU32(hero, table2);
  // Each sweep starts from this position with the height raised from 3 to 4.
  PlantF32(hero + 8, 1.0f), PlantF32(hero + 12, 2.0f), PlantF32(hero + 16, 3.0f);
  PlantF32(0x1B4990, 0.5f), PlantF32(0x1B49E0, 0.5f), PlantF32(0x1B4948, 30.0f), PlantF32(0x1BD1CC, 100.0f);
  Fake<Thiscall, double(uint32_t)>(0x0F7007, [this](uint32_t o) {
    EXPECT_EQ(o, hero);
    return 2.0;
  });
  Fake<Thiscall, double(uint32_t)>(0x7EA21, [this](uint32_t o) {
    EXPECT_EQ(o, hero);
    return 1.5;
  });
  uint32_t direction = 0, identity = 0;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [&](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, hero);
    PlantF32(out, 1.0f), PlantF32(out + 4, 0.0f), PlantF32(out + 8, 0.0f);
    return direction = out;
  });
  std::vector<std::string> sweeps;
  uint32_t contact = 0;
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, uint32_t, uint32_t, uint32_t)>(
      0x59CD8, [&](uint32_t s, float dx, float dy, float dz, float r, uint32_t f1, uint32_t n, uint32_t f2) {
        char line[96];
        std::snprintf(line, sizeof line, "%g %g %g from %g %g %g / %g %u %u %u", dx, dy, dz, memory::LoadF32(s),
                      memory::LoadF32(s + 4), memory::LoadF32(s + 8), r, f1, n, f2);
        sweeps.push_back(line);
        return contact;
      });
  std::vector<int32_t> angles;
  // Keeps the matrix address so that the later fakes can check that the same matrix is set up,
  // turned by the angle and then applied to the hero's direction.
  Fake<Cdecl, uint32_t(uint32_t)>(0x36CC4, [&](uint32_t m) { return identity = m; });
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [&](uint32_t m, int32_t mode, int32_t a) {
    EXPECT_EQ(m, identity);
    EXPECT_EQ(mode, 2);
    angles.push_back(a);
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [&](uint32_t out, uint32_t m, uint32_t v) {
    EXPECT_EQ(m, identity);  // the rotation turns the hero's direction
    EXPECT_EQ(v, direction);
    PlantF32(out, 0.0f), PlantF32(out + 4, 1.0f), PlantF32(out + 8, 0.0f);
    return out;
  });
  int drops = 0;
  Fake<Thiscall, void(uint32_t)>(0x84DCB, [&](uint32_t o) {
    EXPECT_EQ(o, hero);
    ++drops;
  });
  const auto sweep = [&](int32_t tick) {
    PlantU32(0x2AFD58, uint32_t(tick));
    Call<Thiscall, void(uint32_t)>(kMeleeSweepCarriedObjectAt, self);
  };
  // The start is taken back from the end: 110 - 10 = 100, so tick 104 is 0.4 of the way and tick
  // 108 is 0.8.
  M().duration = 10, M().endTick = 110;
  sweep(104);  // nothing carried
  EXPECT_TRUE(sweeps.empty());
  Hero(hero).carryMode = 1;
  M().thrust = 1;
  sweep(104);  // 0.4 of the way: 0.8 of the reach 2
  sweep(108);  // past half way the thrust comes back: 2 - 1.6
  M().thrust = 0;
  // With the end still at 110 the start moves to 102, so tick 104 is 2 / 8 of the way. The sum is
  // -1500, and its sign is turned to 1500 because positiveArc is clear.
  M().duration = 8;  // a quarter of the way: (0.25 - 0.5) x 2 x 30 x 100
  sweep(104);
  M().positiveArc = 1;
  // Only the last sweep reports a contact. It makes the hero drop the object once and clears the
  // buffered attack, planted as 7 so that the clearing shows.
  contact = 1;
  M().buffered = 7;
  sweep(104);
  // The thrust changes its length along the unturned direction, 1.6 out and 0.8 on the way back,
  // while the arc keeps the full reach of 2 and changes only its angle. Both arc lines read alike
  // because the fake that turns the direction ignores the angle; the angles are checked on their
  // own.
  EXPECT_EQ(sweeps, (std::vector<std::string>{"1.6 0 0 from 1 2 4 / 1 7 0 0", "0.8 0 0 from 1 2 4 / 1 7 0 0",
                                              "0 2 0 from 1 2 4 / 1 7 0 0", "0 2 0 from 1 2 4 / 1 7 0 0"}));
  EXPECT_EQ(angles, (std::vector<int32_t>{1500, -1500}));  // negated unless the arc is positive
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(M().buffered, 0);
}

}  // namespace
}  // namespace hero
