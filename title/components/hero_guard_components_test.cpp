/*
 * The tests call the components' attach, hit and update code at its image addresses, against a
 * hero built by hand in guest memory. The base fixture lays out the hero's state, pack and player
 * number and replaces the image functions the components call with fakes that check and record
 * arguments. A derived fixture attaches a guard first and adds what a hit needs: a source, a
 * controllable distance and recorders for animations and trails. The tests share those recorders,
 * so several clear them between steps to look at a single call's effects.
 */
#include "title/components/hero_guard_components.h"

#include <string>
#include <vector>

#include "title/components/hero_state_components.h"
#include "title/components/model_sample_components.h"
#include "title/components/test_component_owner.h"
#include "title/components/test_image_classes.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kHeroGuardTestPlayerSlots = 0x44A820;
constexpr uint32_t kHeroGuardTestRandomNextAt = 0xE7AED;
constexpr uint32_t kHeroGuardTestFindItemAt = 0x53968;
constexpr uint32_t kHeroGuardTestPushBlendedAt = 0x1455F;
constexpr uint32_t kHeroGuardTestTrailAt = 0x33914;
constexpr uint32_t kHeroGuardTestForwardAt = 0x59BAA;
constexpr uint32_t kHeroGuardTestCosAt = 0x3748B;
constexpr uint32_t kHeroGuardTestSinAt = 0x37520;
constexpr uint32_t kHeroGuardTestParticleRefAt = 0x2BEB9;
constexpr uint32_t kHeroGuardTestGameTick = 0x2AFD58;
constexpr uint32_t kHeroGuardTestFiveSevenEightAt = 0x22E3F;
constexpr uint32_t kHeroGuardTestDynamicCastAt = 0x162571;
// Hands out dispatch addresses for fakes that have no image address of their own. Here 0 and 1
// serve the render part and 2 the source's motion member; a further fake needs another number, or
// it would replace one of these.
constexpr uint32_t HeroGuardTestEntry(uint32_t k) { return dispatch::TitleEntry(21, 0xCDC + k); }

class HeroGuardTest : public testing_owner::ComponentOwnerTest {
 protected:
  void SetUp() override {
    ComponentOwnerTest::SetUp();
    for (uint32_t table : {kGuardAnimationVtable, kVariantSwapVtable, kHeroParticleVtable, kHeroMarkVtable,
                           kHeroTimerVtable, kHeroItemPairVtable})
      image_class_testing::PlantImageComponentClass(*this, table);
    // The image's table of the five guard animation names.
    for (uint32_t i = 0; i < 5; ++i) {
      // The table holds pointers to texts, so each name is allocated first and its address planted
      // four bytes after the previous one. The addresses are kept to compare lookups by pointer.
      guardNames[i] = AllocString("guard anim " + std::to_string(i));
      PlantU32(kGuardAnimNameTable + 4 * i, guardNames[i]);
    }
    hero = Alloc(2048);
    // With the base fixture's table in place, virtual calls on the hero land in slots a test can
    // fake or count, such as 3 for the heading and 38 for the render part.
    memory::Store32(hero, ownerVtable);
    memory::Store32(hero + 872, 1);                // player 1
    memory::Store32(hero + 1872, 15);
    memory::Store32(hero + 1880, 0xFFFFFFFF);      // nothing pending
    const uint32_t definition = Alloc(8);
    // The pack name is reached in two steps: the hero holds a pointer to the definition, and the
    // definition's first word points to the text.
    memory::Store32(hero + kGuardHeroDefinition, definition);
    memory::Store32(definition, AllocString("hero_pack"));
    SetHeroIndex(4);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(kHeroGuardTestFindItemAt, [this](uint32_t pack, uint32_t name,
                                                                                          uint32_t load) {
      EXPECT_EQ(pack, memory::Load32(memory::Load32(hero + kGuardHeroDefinition)));
      EXPECT_EQ(load, 1u);
      const uint32_t item = Alloc(8);
      // The size is read before the name is pushed, so the first item gets length 10, the second
      // 11 and so on. The five guard animations thus have lengths 10 to 14, which lets a test tell
      // from the counter which one was played.
      memory::Store32(item + 4, 10 + uint32_t(names.size()));  // the animation's length
      names.push_back(name);
      return item;
    });
    memory::Store32(renderVtable + 4 * 10, HeroGuardTestEntry(0));
    memory::Store32(renderVtable + 4 * 8, HeroGuardTestEntry(1));
    // The hero's render part (its slot 38) takes the colour and the switch.
    Fake<Thiscall, void(uint32_t, uint32_t)>(HeroGuardTestEntry(0), [this](uint32_t part, uint32_t w) {
      EXPECT_EQ(part, render);
      colours.push_back(w);
    });
    Fake<Thiscall, void(uint32_t, int32_t)>(HeroGuardTestEntry(1), [this](uint32_t part, int32_t m) {
      EXPECT_EQ(part, render);
      switches.push_back(m);
    });
    Fake<Cdecl, uint32_t()>(kHeroGuardTestRandomNextAt, [this]() {
      // Draws walk through the list and start over at its end, so the list must not be empty; the
      // default single 0 keeps the modulo valid.
      const uint32_t r = randoms[size_t(draws) % randoms.size()];
      ++draws;
      return r;
    });
  }
  // Which hero is played comes from the player slots, not from the hero object. The offset 184
  // goes with the player number 1 that SetUp stores at hero + 872, so the two have to change
  // together.
  void SetHeroIndex(uint32_t index) { memory::Store32(kHeroGuardTestPlayerSlots + 184, index); }
  bool Attach(uint32_t at) { return Call<Cdecl, bool(uint32_t)>(at, hero); }

  uint32_t hero = 0;
  uint32_t guardNames[5] = {};
  int draws = 0;
  std::vector<uint32_t> randoms{0};
  std::vector<uint32_t> names, colours;
  std::vector<int32_t> switches;
};

// Each case tries the wrong hero in state 15, then the right hero in state 14, then both right, so
// that either condition alone is shown to refuse.
TEST_F(HeroGuardTest, EachFactoryAttachesOnlyForItsHeroInStateFifteen) {
  Fake<Thiscall, uint32_t(uint32_t)>(kHeroGuardTestParticleRefAt, [](uint32_t at) { return at; });
  // The flag bits each constructor sets: active, the next ones clear (the stance burst's bit 3 is
  // its own update's and is left as it was).
  struct Case {
    uint32_t at, hero;
    uint8_t bits;
  };
  const Case cases[] = {{kAttachGuardAnimationComponentAt, 4, 0x0F}, {kAttachVariantSwapComponentAt, 3, 0x07},
                        {kAttachHeroParticleComponentAt, 6, 0x0F}, {kAttachHeroMarkComponentAt, 1, 0x0F},
                        {kAttachHeroTimerComponentAt, 2, 0x0F}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.hero);
    attached.clear();
    // Hero 4 is the wrong one for every case but the guard's own, which takes 3 instead.
    SetHeroIndex(k.hero == 4 ? 3 : 4);
    EXPECT_FALSE(Attach(k.at));
    SetHeroIndex(k.hero);
    memory::Store32(hero + 1872, 14);
    EXPECT_FALSE(Attach(k.at));
    memory::Store32(hero + 1872, 15);
    EXPECT_TRUE(Attach(k.at));
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(memory::Load8(attached[0] + 12) & k.bits, 1);
  }
  // Several guards, marks and swaps; one particle component that a second attach re-arms.
  SetHeroIndex(1);
  EXPECT_TRUE(Attach(kAttachHeroMarkComponentAt));
  SetHeroIndex(6);
  // Emptying the list also makes the factory find no earlier component: the loop has attached a
  // particle component already, yet the next call must answer true.
  attached.clear();
  ASSERT_TRUE(Attach(kAttachHeroParticleComponentAt));
  // 0x10 clears the active bit and sets an unrelated one. Attaching again must set bit 0 and keep
  // the rest, giving 0x11, and it answers false because no new component was added.
  memory::Store8(attached[0] + 12, 0x10);
  EXPECT_FALSE(Attach(kAttachHeroParticleComponentAt));
  EXPECT_EQ(attached.size(), 1u);
  EXPECT_EQ(memory::Load8(attached[0] + 12), 0x11);
}

TEST_F(HeroGuardTest, TimerStampsFourTicksAheadAndSwitchesTheRenderPart) {
  PlantU32(kHeroGuardTestGameTick, 100);
  SetHeroIndex(2);
  ASSERT_TRUE(Attach(kAttachHeroTimerComponentAt));
  const HeroTimerComponent& t = memory::Ref<HeroTimerComponent>(attached[0]);
  // With the tick at 100, the stamps are the tick plus 2, 4, 6 and 8.
  EXPECT_EQ((std::vector<int32_t>{t.stamps[0], t.stamps[1], t.stamps[2], t.stamps[3]}),
            (std::vector<int32_t>{102, 104, 106, 108}));
  EXPECT_EQ(switches, std::vector<int32_t>{2});
  EXPECT_EQ(AskedOf(38), std::vector<uint32_t>{hero});
  EXPECT_EQ(memory::Load8(hero + 104), 1);  // the hero's timer byte
}

TEST_F(HeroGuardTest, ItemPairsAttachForHeroesFiveSevenAndEightInStateFifteenEveryTime) {
  Fake<Cdecl, uint32_t(int32_t)>(kHeroGuardTestFiveSevenEightAt,
                                 [](int32_t code) { return uint32_t(code == 5 || code == 7 || code == 8); });
  // The cast hands back the object it was given, so it succeeds and the outcome depends on hero
  // and state alone.
  Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
      kHeroGuardTestDynamicCastAt, [](uint32_t object, int32_t, uint32_t, uint32_t, uint32_t) { return object; });
  struct Case {
    uint32_t hero, state;
    bool attaches;
  };
  const Case cases[] = {{5, 15, true}, {7, 15, true}, {8, 15, true}, {6, 15, false}, {4, 15, false},
                        {5, 14, false}, {8, 8, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.hero * 100 + k.state);
    attached.clear();
    SetHeroIndex(k.hero);
    memory::Store32(hero + 1872, k.state);
    EXPECT_EQ(Attach(kAttachHeroItemPairComponentAt), k.attaches);
    EXPECT_EQ(Attach(kAttachHeroItemPairComponentAt), k.attaches);  // no find: a second one
    EXPECT_EQ(attached.size(), k.attaches ? 2u : 0u);
  }
  // Each pair holds the two items of the hero's pack, active.
  ASSERT_EQ(names.size(), 12u);  // two names for each of six pairs
  EXPECT_EQ((std::vector<uint32_t>(names.begin(), names.begin() + 2)),
            (std::vector<uint32_t>{kItemPairNameA, kItemPairNameB}));
  SetHeroIndex(7);
  memory::Store32(hero + 1872, 15);
  attached.clear();
  names.clear();
  ASSERT_TRUE(Attach(kAttachHeroItemPairComponentAt));
  const HeroItemPairComponent& p = memory::Ref<HeroItemPairComponent>(attached[0]);
  EXPECT_EQ(p.flags & 1, 1);
  EXPECT_NE(p.itemA, 0u);
  EXPECT_NE(p.itemB, 0u);
  // The lookup fake allocates a new item for each call, so different addresses show that the two
  // fields come from two separate lookups.
  EXPECT_NE(p.itemA, p.itemB);
  // A refused add deletes the new pair and answers false.
  refuseAdds = true;
  deleted.clear();
  EXPECT_FALSE(Attach(kAttachHeroItemPairComponentAt));
  EXPECT_EQ(deleted.size(), 1u);
  EXPECT_EQ(attached.size(), 1u);
}

class HeroGuardHitTest : public HeroGuardTest {
 protected:
  void SetUp() override {
    HeroGuardTest::SetUp();
    // This relies on the base SetUp having chosen hero 4 and state 15. It also leaves the five
    // animation names in the recorded lookups.
    ASSERT_TRUE(Attach(kAttachGuardAnimationComponentAt));
    guard = attached[0];
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(
        kHeroGuardTestPushBlendedAt, [this](uint32_t player, uint32_t clip, float blend, uint32_t flags) {
          // The animation player is embedded in the hero, so the expected argument is an address
          // inside it, not a pointer loaded from it.
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(blend, kGuardBlend());
          EXPECT_EQ(flags, 2050u);
          pushed.push_back(clip);
          return 1u;
        });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t,
                     float, float)>(
        kHeroGuardTestTrailAt, [this](uint32_t o, uint32_t n, uint32_t x2, uint32_t x3, uint32_t len, float w, uint32_t r,
                                      uint32_t g, uint32_t b, uint32_t a, float cv, float pw) {
          EXPECT_EQ(o, hero);
          EXPECT_EQ(w, kGuardTrailWidth());
          EXPECT_EQ((std::vector<float>{cv, pw}), (std::vector<float>{1.0f, 1.0f}));
          // The fixed arguments are checked here; the eight that differ between trails are stored
          // for the test to compare in order.
          trails.push_back({n, x2, x3, len, r, g, b, a});
          return true;
        });
    source = Alloc(2048);
    memory::Store32(source, ownerVtable);
    Fake<Cdecl, double(uint32_t, uint32_t)>(kHeroGuardTestForwardAt, [this](uint32_t o, uint32_t) {
      EXPECT_EQ(o, hero);
      return ahead;
    });
  }
  uint32_t Hit(float amount, uint8_t flagsA, uint8_t flagsB) {
    const uint32_t record = Alloc(sizeof(ComponentHitRecord));
    ComponentHitRecord& r = memory::Ref<ComponentHitRecord>(record);
    r.source = source;
    r.amount = amount;
    r.flagsA = flagsA;
    r.flagsB = flagsB;
    Call<Thiscall, void(uint32_t, uint32_t)>(kGuardAnimationHitAt, guard, record);
    return record;
  }
  float Amount(uint32_t record) { return memory::Ref<ComponentHitRecord>(record).amount; }
  GuardAnimationComponent& G() { return memory::Ref<GuardAnimationComponent>(guard); }
  // The index sits in bits 1 to 3 of the flags, above the active bit. A stored 3 with the guard
  // active reads as 0x07.
  uint32_t StoredIndex() { return (G().flags >> 1) & 7; }

  uint32_t guard = 0, source = 0;
  // Well beyond kGuardReach, so a guardable hit counts as coming from in front unless a test
  // lowers it.
  double ahead = 100.0;
  std::vector<uint32_t> pushed;
  std::vector<std::vector<uint32_t>> trails;
};

// The stored index is the one a draw may not give, and after playing it becomes the played index
// plus one, modulo 5. In the first case 5 gives 0 and is refused, 7 gives 2 and is played, and 3
// is stored, so animation 2 itself may come up again on the next hit.
TEST_F(HeroGuardHitTest, AGuardAnimationSkipsTheStoredIndexWhichThenAdvancesAndWraps) {
  struct Case {
    uint32_t stored;
    std::vector<uint32_t> draws;
    uint32_t played, storedAfter;
  };
  const Case cases[] = {{0, {5, 7}, 2, 3},       // 5 mod 5 = 0 is the stored one: drawn again
                        {2, {9}, 4, 0},          // 4 wraps to 0
                        {4, {4, 14, 3}, 3, 4}};  // 4 is excluded twice
  for (const Case& k : cases) {
    SCOPED_TRACE(k.stored);
    G().flags = uint8_t(1 | (k.stored << 1));
    // A new animation starts when none is running, so the counter left by the previous case must
    // be cleared.
    G().guardCounter = 0;
    randoms = k.draws;
    draws = 0;
    trails.clear();
    // Flag 0x20 makes the hit unguardable, yet the animation and trails still run: they don't
    // depend on the hit being cancelled.
    Hit(5.0f, 0x20, 0);
    EXPECT_EQ(draws, int(k.draws.size()));
    EXPECT_EQ(pushed.back(), G().guardAnims[k.played]);
    EXPECT_EQ(StoredIndex(), k.storedAfter);
    const uint32_t length = memory::Load32(G().guardAnims[k.played] + 4);
    EXPECT_EQ(G().guardCounter, int32_t(length));
    // Trails last twice the animation's length: animation 2 has length 12, so each of its four
    // trails gets 24.
    const uint32_t n = 2 * length;
    EXPECT_EQ(trails, (std::vector<std::vector<uint32_t>>{{n, 4, 6, 2500, 64, 15, 15, 50},
                                                          {n, 5, 7, 2500, 64, 15, 15, 50},
                                                          {n, 6, 2, 1250, 102, 102, 0, 50},
                                                          {n, 7, 3, 1250, 102, 102, 0, 50}}));
  }
  EXPECT_EQ(colours, (std::vector<uint32_t>(3, 0x64000032)));
  EXPECT_EQ(AskedOf(38), std::vector<uint32_t>{hero});
  // The animation names come in order from the hero's pack.
  EXPECT_EQ(names.size(), 5u);
  EXPECT_EQ(names[0], guardNames[0]);
  EXPECT_EQ(names[4], guardNames[4]);
}

TEST_F(HeroGuardHitTest, HitsFromAheadAreCancelledOrReduced) {
  G().guardCounter = 5;  // an animation runs: only the guard test
  // The hero faces 0x2A00; its cosine and sine stand at 0.5 and 0.75.
  std::vector<uint32_t> headingsOf;
  std::vector<int32_t> angles;
  Fake<Thiscall, uint16_t(uint32_t)>(OwnerSlotAt(3), [&](uint32_t o) {
    headingsOf.push_back(o);
    return uint16_t(0x2A00);
  });
  Fake<Cdecl, double(int32_t)>(kHeroGuardTestCosAt, [&](int32_t a) {
    angles.push_back(a);
    return 0.5;
  });
  Fake<Cdecl, double(int32_t)>(kHeroGuardTestSinAt, [&](int32_t a) {
    angles.push_back(a);
    return 0.75;
  });
  math::Vec3f motion{0, 0, 0};
  const uint32_t member = Alloc(16), memberTable = Alloc(32);
  memory::Store32(member, memberTable);
  memory::Store32(memberTable + 4 * 5, HeroGuardTestEntry(2));
  // The motion is returned through a caller's buffer: slot 34 of the source gives the member, and
  // the member's slot 5 fills the vector and returns its address.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(HeroGuardTestEntry(2), [&](uint32_t m, uint32_t out) {
    EXPECT_EQ(m, member);
    memory::Ref<math::Vec3f>(out) = motion;
    return out;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlotAt(34), [&](uint32_t o) {
    EXPECT_EQ(o, source) << "the motion is the source's";
    return member;
  });
  struct Case {
    double ahead;
    uint8_t flagsA, flagsB;
    uint32_t moving;
    float motionX, motionY;
    float amount;
  };
  const float reduced = float(8.0 * kGuardReduce());
  // Beyond the reach, the hit is cancelled, or halved to 4 when flagsB has 0x80. At exactly the
  // reach, the source's motion decides: x times cosine plus y times sine must be below zero to
  // cancel, so a result of exactly zero keeps the hit.
  const Case cases[] = {
      {double(kGuardReach()) + 1, 0, 0x80, 0, 0, 0, reduced},    // far ahead, reduce only
      {double(kGuardReach()) + 1, 0, 0, 0, 0, 0, 0.0f},          // far ahead: cancelled
      {double(kGuardReach()) + 1, 0x20, 0, 0, 0, 0, 8.0f},       // not guardable
      {double(kGuardReach()), 0, 0, 0x40000000, -1, 0, 0.0f},    // close, moving against the facing
      {double(kGuardReach()), 0, 0, 0x40000000, 1, 0, 8.0f},     // close, moving along it
      {double(kGuardReach()), 0, 0, 0x40000000, -1, 1, 8.0f},    // -0.5 + 0.75: along it
      {double(kGuardReach()), 0, 0, 0x40000000, 1, -1, 0.0f},    // 0.5 - 0.75: against it
      {double(kGuardReach()), 0, 0, 0x40000000, 3, -2, 8.0f},    // 1.5 - 1.5: square to it, kept
      {double(kGuardReach()), 0, 0, 0, -1, 0, 8.0f},             // close, not a moving source
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.ahead);
    ahead = k.ahead;
    // Bit 0x40000000 in the word at source + 80 marks a moving source; without it, a close hit is
    // kept and the motion isn't consulted.
    memory::Store32(source + 80, k.moving);
    motion = {k.motionX, k.motionY, 0};
    EXPECT_EQ(Amount(Hit(8.0f, k.flagsA, k.flagsB)), k.amount) << k.motionX << " " << k.motionY;
  }
  // Each moving source's test took the hero's heading and turned it by the hero's facing.
  EXPECT_EQ(headingsOf, std::vector<uint32_t>(5, hero));
  EXPECT_EQ(angles, std::vector<int32_t>(10, 0x2A00));
  EXPECT_TRUE(pushed.empty());
  // Outside state 15, or with a change pending, the hit stays as it is.
  memory::Store32(hero + 1880, 3);
  ahead = double(kGuardReach()) + 1;
  EXPECT_EQ(Amount(Hit(8.0f, 0, 0)), 8.0f);
}

TEST_F(HeroGuardTest, VariantSwapRestoresTheByteEmitsSparksAtSeventeenAndEndsOutsideTheState) {
  SetHeroIndex(3);
  // The swap byte and the variant byte get different values, so the checks below show which is
  // used where: the 6 is saved for the later restore, while the variant byte is 1 when the B names
  // are looked up.
  memory::Store8(HeroSideByteAt(hero, HeroSideByte::kSwap), 6);
  memory::Store8(hero + kGuardHeroVariantByte, 1);
  ASSERT_TRUE(Attach(kAttachVariantSwapComponentAt));
  const uint32_t swap = attached[0];
  VariantSwapComponent& s = memory::Ref<VariantSwapComponent>(swap);
  EXPECT_EQ(s.savedVariant, 6u);
  EXPECT_EQ(names, (std::vector<uint32_t>{kSwapItemNamesB, kSwapItemNamesB + 32, kSwapItemNamesB + 64, kSwapSoundName}));
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].emitter, hero);
  std::vector<int32_t> sparks;
  Fake<Thiscall, void(uint32_t, int32_t)>(kVariantSwapEmitNodeSparksAt, [&](uint32_t self, int32_t mode) {
    EXPECT_EQ(self, swap);
    sparks.push_back(mode);
  });
  auto update = [&]() { return Call<Thiscall, bool(uint32_t, uint32_t)>(kVariantSwapUpdateAt, swap, 0u); };
  // All five flag bits are set so that the ones a step clears show up. At count 17 bits 3 and 4
  // go, leaving 0x07; at count 0 bits 1 and 2 go, leaving just the active bit.
  s.flags = 0x1F;
  s.swapCounter = 17;
  EXPECT_TRUE(update());
  EXPECT_EQ(sparks, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(s.flags, 0x07);
  EXPECT_EQ(s.swapCounter, 16);
  s.swapCounter = 0;
  // A value other than the saved 6 is written first, so that reading 6 afterwards proves the
  // update restored it.
  memory::Store8(HeroSideByteAt(hero, HeroSideByte::kSwap), 9);
  EXPECT_TRUE(update());
  EXPECT_EQ(memory::Load8(HeroSideByteAt(hero, HeroSideByte::kSwap)), 6);
  EXPECT_EQ(s.flags, 0x01);
  EXPECT_EQ(s.swapCounter, -1);
  EXPECT_TRUE(update());  // negative: nothing
  EXPECT_EQ(s.swapCounter, -1);
  // A pending change ends the component even though the state is still 15: the update answers
  // false and the component is deleted, so its memory must not be used after this.
  memory::Store32(hero + 1880, 8);
  EXPECT_FALSE(update());
  EXPECT_EQ(deleted, std::vector<uint32_t>{swap});
}

// Slot 20 of every class of the family: the common steps of a component's deleting destructor.
TEST_F(HeroGuardTest, DeletingDestructorsPutBackTheirTableRunTheBaseAndFreeOnFlag) {
  // Each table is paired with its class's size. The tables must also be among those SetUp plants,
  // so a new class of the family belongs in both lists.
  image_class_testing::ExpectDeletingDestructors(
      *this,
      {{kGuardAnimationVtable, sizeof(GuardAnimationComponent)}, {kVariantSwapVtable, sizeof(VariantSwapComponent)},
       {kHeroParticleVtable, sizeof(HeroParticleComponent)}, {kHeroMarkVtable, sizeof(HeroMarkComponent)},
       {kHeroTimerVtable, sizeof(HeroTimerComponent)}, {kHeroItemPairVtable, sizeof(HeroItemPairComponent)}},
      deleted);
}

}  // namespace
}  // namespace components
