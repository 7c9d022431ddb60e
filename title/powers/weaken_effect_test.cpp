/*
 * Exercises the weakening effect through the guest entry addresses, so calling conventions and
 * stored layout are tested along with the arithmetic. The first fixture plants the current tick,
 * the float constants and small virtual tables, then fakes the routines the effect calls; tests
 * steer those fakes through members such as `present`, `accept` and `masks`, and read back what
 * they recorded. The second fixture adds the model, animation, random and sprite calls needed for
 * drawing. Effects are built while the planted tick is 1000, and tests move that tick afterwards
 * to reach the end or the fade.
 */
#include "title/powers/weaken_effect.h"

#include <string>
#include <vector>

#include "title/math/vector.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// This is the address of a data word, the current tick; the constants after it are entries for
// fake routines. They lie 0x10 apart, which leaves room for the extra entry at kWeakenTestAnim +
// 4.
constexpr uint32_t kWeakenTestTick = 0x2AFD58;
constexpr uint32_t kWeakenTestList = 0x0F6300;
constexpr uint32_t kWeakenTestFind = 0x0F6310;
constexpr uint32_t kWeakenTestAdd = 0x0F6320;
constexpr uint32_t kWeakenTestDelete = 0x0F6330;
constexpr uint32_t kWeakenTestPart = 0x0F6340;
constexpr uint32_t kWeakenTestModel = 0x0F6350;
constexpr uint32_t kWeakenTestSections = 0x0F6360;
constexpr uint32_t kWeakenTestAnim = 0x0F6370;
constexpr uint32_t kWeakenTestPlayer = 0x0F6380;

class WeakenEffectTest : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kWeakenTestTick, 1000);
    // The planted floats all differ, so a constant read from the wrong address tends to shift an
    // expected number such as the end tick, alpha or sprite size.
    PlantF32(0x1B58D4, 60.0f);
    PlantF32(0x1B4948, 30.0f);
    PlantF32(0x1B4A24, 0.25f);
    PlantF32(0x1B4A58, 100.0f);
    PlantF32(0x1B4798, 1.0f);
    PlantF32(0x1B80A4, 2.0f);
    PlantF32(0x1B589C, 3.0f);
    PlantF32(0x1B9C6C, 4.0f);
    PlantF32(0x1BD5EC, 0.5f);
    PlantU32(0x2C2FD8, 0x4321);
    // Slot 20 of the effect's own table, at 4 bytes a slot, holds the deleting destructor. An
    // effect made by Attach keeps this table, so deleting it through the slot reaches 0x99FF1.
    PlantU32(0x1BDA6C + 4 * 20, kWeakenEffectDeletingDestructorAt);
    target = Alloc(16);
    std::vector<uint32_t> slots(48, 0);
    slots[35] = kWeakenTestAnim, slots[38] = kWeakenTestPart, slots[41] = kWeakenTestList;
    memory::Store32(target, Table(slots));
    // Attach accepts an object with this mask and turns away one with 0x200000, so tests start
    // from an acceptable target.
    masks[target] = 0x100000;
    list = Alloc(8);
    memory::Store32(list, Table({0, kWeakenTestAdd, kWeakenTestFind}));
    Fake<Thiscall, uint32_t(uint32_t)>(kWeakenTestList, [this](uint32_t o) {
      EXPECT_EQ(o, target);
      return list;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kWeakenTestFind, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, list);
      EXPECT_EQ(type, 0x1E3A98u);
      ++finds;
      return present;
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(kWeakenTestAdd, [this](uint32_t l, uint32_t comp) {
      EXPECT_EQ(l, list);
      // Recorded before the answer is given, so a refused effect also appears in `added` and can
      // be compared with what was deleted.
      added.push_back(comp);
      return uint8_t(accept ? 1 : 0);
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kWeakenTestDelete, [this](uint32_t self, uint32_t flags) {
      deleted.push_back(self);
      EXPECT_EQ(flags, 1u);
      return self;
    });
    // The fake base constructor writes the owner and nothing else; the table pointer and the
    // fields after the owner must come from the effect's constructor.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x2C0BC, [](uint32_t self, uint32_t owner) {
      memory::Store32(self + 8, owner);
      return self;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 28u);
      if (noMemory) return 0u;
      const uint32_t at = AllocFilled(size);
      // Junk bytes make a field the constructor leaves unset visible: `updates` would read
      // 0xABABABAB instead of 0.
      memory::FillGuest(at, 0xAB, size);
      return at;
    });
  }
  uint8_t Attach(float seconds, float strength) {
    return Call<Cdecl, uint8_t(uint32_t, float, float)>(kAttachTimedEffectAt, target, seconds, strength);
  }
  // A built effect with its table's delete slot planted.
  uint32_t Built(float seconds, float strength) {
    const uint32_t at = AllocFilled(28);
    Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float)>(kWeakenEffectConstructAt, at, target, seconds, strength);
    // The table stored by the constructor is replaced with one whose sole filled slot is 20, so
    // deletion is recorded by the kWeakenTestDelete fake. Effects from Attach do not take this
    // path.
    std::vector<uint32_t> slots(24, 0);
    slots[20] = kWeakenTestDelete;
    memory::Store32(at, Table(slots));
    return at;
  }
  WeakenEffect& W(uint32_t at) { return memory::Ref<WeakenEffect>(at); }

  // `present` is what the fake search returns: 0 means the target carries no effect, anything else
  // is the address of the one to refresh.
  uint32_t target = 0, list = 0, present = 0;
  int finds = 0;
  bool accept = true, noMemory = false;
  std::vector<uint32_t> added, deleted;
};

TEST_F(WeakenEffectTest, AdjustValueScalesTheAmountByWhatTheStrengthLeaves) {
  const uint32_t record = Alloc(12);
  struct Case {
    float strength, amount, expected;
  };
  // The amount is multiplied by 1 - strength: 40 x (1 - 0.25) = 30. These values are exact in
  // binary, so equality needs no tolerance. The two words before the amount must survive, and the
  // record's own address is returned.
  for (const Case& k : {Case{1.0f, 37.0f, 0.0f}, Case{0.0f, 37.0f, 37.0f}, Case{0.25f, 40.0f, 30.0f}}) {
    const uint32_t e = Built(1.0f, k.strength);
    memory::Store32(record, 0x1111);
    memory::Store32(record + 4, 0x2222);
    memory::StoreF32(record + 8, k.amount);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kWeakenEffectAdjustValueAt, e, record)), record);
    EXPECT_EQ(memory::LoadF32(record + 8), k.expected) << k.strength;
    EXPECT_EQ(memory::Load32(record), 0x1111u);
    EXPECT_EQ(memory::Load32(record + 4), 0x2222u);
  }
}

TEST_F(WeakenEffectTest, AttachAddsOnlyToPlayersAndRefreshesTheOnePresent) {
  masks[target] = 0x200000;
  EXPECT_EQ(Attach(2.0f, 0.5f), 0);
  // The mask is judged before the component list is searched, so a refused target costs no lookup.
  EXPECT_EQ(finds, 0);

  masks[target] = 0x100000;
  EXPECT_EQ(Attach(2.0f, 0.5f), 1);
  ASSERT_EQ(added.size(), 1u);
  const WeakenEffect& w = W(added[0]);
  EXPECT_EQ(w.vtable, 0x1BDA6Cu);
  EXPECT_EQ(w.owner, target);
  EXPECT_EQ(w.endTick, 1060) << "1000 + 2 s x 30";
  EXPECT_EQ(w.word16, -1);
  EXPECT_EQ(w.strength, 0.5f);
  EXPECT_EQ(w.updates, 0);

  // A second use refreshes the one present: end and strength, not its age.
  present = added[0];
  W(present).updates = 7;
  EXPECT_EQ(Attach(0.5f, 0.75f), 0);
  EXPECT_EQ(added.size(), 1u);
  // A refresh replaces the end tick and does not extend it: the value goes from 1060 to 970, even
  // though that is earlier.
  EXPECT_EQ(W(present).endTick, 1000 - 30);
  EXPECT_EQ(W(present).strength, 0.75f);
  EXPECT_EQ(W(present).updates, 7);

  // A refused effect is deleted; no memory adds nothing.
  present = 0;
  accept = false;
  // This takes over the real destructor's address because the refused effect still has its own
  // table, whose slot 20 points here.
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x99FF1, [this](uint32_t self, uint32_t flags) {
    EXPECT_EQ(flags, 1u);
    deleted.push_back(self);
    return self;
  });
  EXPECT_EQ(Attach(1.0f, 0.5f), 0);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(deleted, std::vector<uint32_t>{added[1]});
  noMemory = true;
  EXPECT_EQ(Attach(1.0f, 0.5f), 0);
  // The count stays at 2, so a failed allocation must return before the list's add routine is
  // called.
  EXPECT_EQ(added.size(), 2u);
}

TEST_F(WeakenEffectTest, UpdateCountsAndEndsAtItsTickOrWhenTheOwnerIsGone) {
  // Two effects are needed because each is deleted once: `e` by losing its owner, `f` by reaching
  // its end tick.
  const uint32_t e = Built(1.0f, 0.5f), f = Built(1.0f, 0.5f);  // both end at 1030
  PlantU32(kWeakenTestTick, 1029);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kWeakenEffectUpdateAt, e, 0xCCCC)), 1);
  EXPECT_EQ(W(e).updates, 1);
  EXPECT_TRUE(deleted.empty());
  // One tick before the end, so only the mask can end the effect. 0x900000 still contains the
  // 0x100000 bit, so testing that bit alone would not notice that the owner is gone.
  masks[target] = 0x900000;
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kWeakenEffectUpdateAt, e, 0xCCCC)), 0);
  EXPECT_EQ(deleted, std::vector<uint32_t>{e});
  masks[target] = 0x100000;
  // The end tick itself already counts as expired: 1029 keeps the effect and 1030 removes it.
  PlantU32(kWeakenTestTick, 1030);
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kWeakenEffectUpdateAt, f, 0xCCCC)), 0);
  EXPECT_EQ(deleted.back(), f);
}

TEST_F(WeakenEffectTest, DeletingDestructorReleasesTheBase) {
  const uint32_t e = Built(1.0f, 0.5f);
  std::vector<std::string> steps;
  Fake<Thiscall, void(uint32_t)>(0x2C0F3, [&](uint32_t self) {
    // Built swapped the table pointer, so "base 1" shows that the destructor stores 0x1BDA6C back
    // before calling the base.
    steps.push_back("base " + std::to_string(memory::Load32(self) == 0x1BDA6Cu));
  });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t b) { steps.push_back("free " + std::to_string(b == e)); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kWeakenEffectDeletingDestructorAt, e, 0)), e);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kWeakenEffectDeletingDestructorAt, e, 1)), e);
  // Flag 0 runs the base step alone; flag 1 frees the block as well, after the base step.
  EXPECT_EQ(steps, (std::vector<std::string>{"base 1", "base 1", "free 1"}));
}

// The drawing's world: a model of `sections` sections of which `usable` ones can carry a sprite.
class WeakenDrawTest : public WeakenEffectTest {
 protected:
  void SetUp() override {
    WeakenEffectTest::SetUp();
    const uint32_t part = Alloc(8);
    memory::Store32(part, Table({0, kWeakenTestModel, 0, 0, 0, kWeakenTestSections}));
    // The target's render part, its model and sections asked of the part.
    Fake<Thiscall, uint32_t(uint32_t)>(kWeakenTestPart, [this, part](uint32_t o) {
      EXPECT_EQ(o, target);
      return part;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kWeakenTestModel, [part](uint32_t r) {
      EXPECT_EQ(r, part);
      return 0x6C00u;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kWeakenTestSections, [part](uint32_t r) {
      EXPECT_EQ(r, part);
      return 0x3Fu;
    });
    const uint32_t anim = Alloc(8);
    memory::Store32(anim, Table({0, 0, 0, 0, 0, 0, 0, kWeakenTestAnim + 4, 0, 0, kWeakenTestPlayer}));
    // The target's animation member (its slot 35), whose slot 7 gives it back and slot 10 the player.
    Fake<Thiscall, uint32_t(uint32_t)>(kWeakenTestAnim, [this, anim](uint32_t o) {
      EXPECT_EQ(o, target);
      return anim;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kWeakenTestAnim + 4, [anim](uint32_t o) {
      EXPECT_EQ(o, anim);
      return anim;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kWeakenTestPlayer, [anim](uint32_t o) {
      EXPECT_EQ(o, anim);
      return 0x2ADB2Cu;
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [this](uint32_t o, uint32_t m) {
      EXPECT_EQ(o, target);
      EXPECT_EQ(memory::Load32(m), 0u) << "cleared first";
      // A marker in the cleared matrix; the position fake checks for it, which proves the same
      // matrix is filled first and then passed on.
      memory::StoreF32(m, 1.0f);
    });
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this](uint32_t model) {
      EXPECT_EQ(model, 0x6C00u);
      return sections;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x55FD7, [](uint32_t model, uint32_t low, uint32_t high) {
      EXPECT_EQ(model, 0x6C00u);
      EXPECT_EQ(low, 0x3Fu);
      EXPECT_EQ(high, 0u);
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x55FB8, [this](uint32_t, uint32_t s) {
      return uint8_t(int32_t(s) < usable ? 1 : 0);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x5635C, [](uint32_t, uint32_t out, int32_t s, uint32_t m, uint32_t, float scale) {
          EXPECT_EQ(memory::LoadF32(m), 1.0f);
          EXPECT_EQ(scale, 1.0f);
          // The section number becomes the x coordinate, so the sprite fake can recover which
          // section each sprite was placed on.
          memory::Ref<math::Vec3f>(out) = {float(s), 2.0f, 3.0f};
        });
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] {
      ++draws;
      PowerRandomState = PowerRandomState * 1664525u + 1013904223u;
      // The state's top 16 bits are repeated in both halves of the result, so a caller taking
      // either half gets the same number.
      return (PowerRandomState >> 16) * 65537u;
    });
    // Only an argument derived from tick 1000 gives the expected factor; others give 9.0. Draws at
    // later ticks therefore have meaningless sizes, and the tests compare just their alphas.
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return a == 1000 * 1000 ? 0.5 : 9.0; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return a == (1000 << 10) ? 0.25 : 9.0; });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float, float, float depth, float size, int32_t r, int32_t g, int32_t b, int32_t a,
                        uint32_t word, int32_t w1, int32_t w2) {
          EXPECT_EQ(depth, 0.5f);
          EXPECT_EQ(r, 200);
          EXPECT_EQ(g, 70);
          EXPECT_EQ(b, 70);
          EXPECT_EQ(word, 0x4321u);
          EXPECT_EQ(w1, 0);
          EXPECT_EQ(w2, 6);
          spriteSections.push_back(int32_t(x));
          sizes.push_back(size);
          alphas.push_back(a);
        });
  }
  void Draw(uint32_t e) { Call<Thiscall, void(uint32_t)>(kWeakenEffectDrawAt, e); }

  int32_t sections = 60, usable = 60, draws = 0;
  std::vector<int32_t> spriteSections, alphas;
  std::vector<float> sizes;
};

TEST_F(WeakenDrawTest, DrawsAtMostFiftyFromAFixedSeedAndRestoresTheGenerator) {
  const uint32_t e = Built(2.0f, 0.5f);  // ends at 1060
  W(e).updates = 2;
  PowerRandomState = 0x13572468;
  Draw(e);
  EXPECT_EQ(uint32_t(PowerRandomState), 0x13572468u);
  // 60 sections are usable, so the count is held by the cap of 50 and not by the model.
  ASSERT_EQ(spriteSections.size(), 50u);
  // The sections follow the generator from its fixed seed.
  uint32_t s = 0x00FF00FF;
  // Every section is usable here, so each sprite takes one random number; a rejected section would
  // use up more and break this one-to-one match.
  for (size_t i = 0; i < 3; ++i) {
    s = s * 1664525u + 1013904223u;
    EXPECT_EQ(spriteSections[i], int32_t((s >> 16) % 60)) << i;
  }
  EXPECT_EQ(alphas[0], 50) << "2 updates x 0.25 x 100";
  // With the planted values this is 0.75 + (4 + 2.5) = 7.25.
  EXPECT_EQ(sizes[0], 0.25f * 3.0f + (4.0f + (0.5f * 1.0f + 2.0f)));
  const std::vector<int32_t> first = spriteSections;
  spriteSections.clear();
  Draw(e);
  EXPECT_EQ(spriteSections, first) << "the same sections every frame";

  // The last ten ticks fade out, from full brightness.
  alphas.clear();
  // Eleven ticks remain, so brightness still comes from the update count: 2 x 0.25 x 100 = 50. At
  // 1050 the fade-out takes over and ignores that count, hence the jump to 100.
  PlantU32(kWeakenTestTick, 1049);
  Draw(e);
  EXPECT_EQ(alphas[0], 50);
  alphas.clear();
  PlantU32(kWeakenTestTick, 1050);
  Draw(e);
  EXPECT_EQ(alphas[0], 100);
  alphas.clear();
  PlantU32(kWeakenTestTick, 1052);  // g = 2 x 0.25
  Draw(e);
  EXPECT_EQ(alphas[0], 50);
  alphas.clear();
  // Six ticks into the fade g would be 6 x 0.25 = 1.5, so the result is held at 0 and does not go
  // negative. The sprite is still submitted, since its alpha is recorded.
  PlantU32(kWeakenTestTick, 1056);
  Draw(e);
  EXPECT_EQ(alphas[0], 0);
}

TEST_F(WeakenDrawTest, UnusableSectionsDrawNothingWithinFiveDrawsASprite) {
  const uint32_t e = Built(2.0f, 0.5f);
  sections = 8;
  usable = 0;
  PowerRandomState = 0x2468;
  Draw(e);
  EXPECT_TRUE(spriteSections.empty());
  // With 8 sections the drawing tries 8 sprites, and each gives up after five rejected picks,
  // which bounds the loop at 40 numbers when nothing is usable.
  EXPECT_EQ(draws, 5 * 8);
  EXPECT_EQ(uint32_t(PowerRandomState), 0x2468u);
  // The section is a remainder by the section count, so an empty model must be handled before any
  // number is drawn.
  sections = 0;
  draws = 0;
  Draw(e);
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(uint32_t(PowerRandomState), 0x2468u);
}

}  // namespace
}  // namespace powers
