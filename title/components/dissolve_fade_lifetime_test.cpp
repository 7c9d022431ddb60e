/*
 * Runs five guest routines on hand-made components and checks what each update does: a dissolve, a
 * fade, a lifetime limit, a watch on two texts and an idle check. EndingTest builds the owner's
 * chain of objects and puts fakes in place of the callees; the fakes record colours, emissions and
 * an ordered log. A dissolve or fade test sets a count and an owner mask, makes one update by
 * address and compares the records. Cases within one test share those records, so they have to be
 * emptied between cases.
 */
#include "title/components/dissolve_fade_lifetime.h"

#include <string>
#include <vector>

#include "title/components/state_bit_components.h"
#include "title/components/test_behaviour_owner.h"

namespace components {
namespace {

using namespace behaviour_testing;

constexpr uint32_t kDissolveTestUpdateAt = 0x295FC;
constexpr uint32_t kFadeTestUpdateAt = 0x298D5;
constexpr uint32_t kLifetimeTestUpdateAt = 0x29988;
constexpr uint32_t kOptionWatchTestUpdateAt = 0x29ADF;
constexpr uint32_t kIdleTestIsOwnerActiveAt = 0x28F5F;
// Model and pose are marker values: the fakes only compare them, so nothing has to exist at these
// addresses.
constexpr uint32_t kDissolveTestModel = 0x00777000;
constexpr uint32_t kDissolveTestPose = 0x00999000;

// Keeps copies of both vectors, because the emission fake is handed only guest addresses, whose
// contents may change before the test looks at them.
struct DissolveEmission {
  uint32_t def;
  Vec3f at, velocity;
  float age;
};

class EndingTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    PlantF32(0x1B49F4, 2.0f);  // K_spark
    // The first number names the kind of object that SlotOf and Answers refer to below; the owner
    // is kind 0.
    render = MakeObject(1, 64);
    nodes = MakeObject(2, 64);
    skeleton = MakeObject(3, 64);
    // Two chains start at the owner: slot 38 gives the render object and its slot 1 the model,
    // while slots 35, 7 and 10 lead through nodes and skeleton to the pose.
    Answers(0, 38, owner, render);
    Fake<Thiscall, void(uint32_t, uint32_t)>(SlotOf(1, 10), [this](uint32_t part, uint32_t colour) {
      EXPECT_EQ(part, render);
      colours.push_back(colour);
      log.push_back("colour");
    });
    Answers(1, 1, render, kDissolveTestModel);
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this](uint32_t model) {
      EXPECT_EQ(model, kDissolveTestModel);
      return sections;
    });
    // The counter sits in the low 16 bits under a high half of ones; the sections expected below
    // follow from the low half alone, so draw 7 of 5 sections means section 2.
    Fake<Cdecl, uint32_t()>(0xE7AED, [this] { return 0xFFFF0000u | uint32_t(draw++); });
    Answers(0, 15, owner, 1.5);
    // The heading is a 16-bit value that has to arrive sign-extended: 0xC000 is 49152 - 65536 =
    // -0x4000, as the section fake checks.
    Answers(0, 3, owner, uint16_t(0xC000));
    FakePosition(0, {10.0f, 20.0f, 30.0f});
    Answers(0, 35, owner, nodes);
    Answers(2, 7, nodes, skeleton);
    Answers(3, 10, skeleton, kDissolveTestPose);
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading, int32_t n,
                        uint32_t out, uint32_t outSize, uint32_t outMatrix, float scale) {
          EXPECT_EQ(model, kDissolveTestModel);
          EXPECT_EQ(pose, kDissolveTestPose);
          EXPECT_EQ(x, 10.0f);
          EXPECT_EQ(y, 20.0f);
          EXPECT_EQ(z, 30.0f);
          EXPECT_EQ(heading, -0x4000);
          EXPECT_EQ(outSize, 0u);
          EXPECT_EQ(outMatrix, 0u);
          EXPECT_EQ(scale, 1.5f);
          sectionsAsked.push_back(n);
          // Section n lies at x = 4n with y and z fixed, so the line between two sections runs
          // along x and only its sign matters.
          memory::Ref<Vec3f>(out) = {4.0f * float(n), 1.0f, 2.0f};
        });
    // Reduces the vector to the sign of x, writes it both in place and to the output, and leaves a
    // zero vector zero instead of dividing by its length.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f& d = memory::Ref<Vec3f>(v);
      d = {d.x > 0 ? 1.0f : d.x < 0 ? -1.0f : 0.0f, 0.0f, 0.0f};
      memory::Ref<Vec3f>(out) = d;
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                           float age) {
      emissions.push_back({def, memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(v), age});
    });
    Fake<Cdecl, void(uint32_t)>(0xCE528, [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      log.push_back("disable");
    });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      log.push_back("retire");
    });
    Fake<Cdecl, void(uint32_t)>(0x5A964, [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      log.push_back("list 80");
    });
    // Applies the mask as well as logging it, so that the fade test can read the result back from
    // the owner.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      EXPECT_EQ(o, owner);
      SetMask(o, low, high);
      log.push_back("mask");
    });
    // Bit 0x10 set, bit 0x200000 clear and 251 in byte 70 is the state in which a dissolve goes
    // on; the ending cases depart from it.
    SetMask(owner, 0x10, 0x77);
    memory::Store8(owner + 70, 251);
  }
  // The draw counter and the section count are left alone, so later cases of a test go on with the
  // next draws.
  void Reset() {
    log.clear();
    colours.clear();
    emissions.clear();
    sectionsAsked.clear();
    deletes.clear();
  }

  uint32_t render = 0, nodes = 0, skeleton = 0;
  int32_t sections = 5;
  uint32_t draw = 1;
  std::vector<uint32_t> colours;
  std::vector<int32_t> sectionsAsked;
  std::vector<DissolveEmission> emissions;
};

class DissolveTest : public EndingTest {
 protected:
  void SetUp() override {
    EndingTest::SetUp();
    dissolve = MakeComponent(sizeof(StateBitComponent));
  }
  uint8_t Update(uint32_t count) {
    // The stored count is the number of updates already made, so Update(98) performs the 99th.
    memory::Ref<StateBitComponent>(dissolve).value = count;
    return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kDissolveTestUpdateAt, dissolve, 0x44u);
  }
  uint32_t dissolve = 0;
};

TEST_F(DissolveTest, SparksFlyBetweenRandomSectionsForTheFirstNinetyNineUpdates) {
  // Draws 1, 2, 3 ...: sections 1 % 5 and 2 % 5, then 3 and 4, ...
  EXPECT_EQ(Update(5), 1);
  EXPECT_EQ(memory::Ref<StateBitComponent>(dissolve).value, 6u);
  EXPECT_EQ(colours, std::vector<uint32_t>{6u << 25});
  // Fifteen pairs of sections are asked for, and each pair gives two emissions: 30 of both.
  ASSERT_EQ(sectionsAsked.size(), 30u);
  ASSERT_EQ(emissions.size(), 30u);
  for (int k = 0; k < 15; ++k) {
    SCOPED_TRACE(k);
    const int32_t i = (2 * k + 1) % 5, j = (2 * k + 2) % 5;
    EXPECT_EQ(sectionsAsked[2 * k], i);
    EXPECT_EQ(sectionsAsked[2 * k + 1], j);
    // The planted factor 2.0 scales the unit direction from section i to j. For k = 2 the pair is
    // 0 and 1, giving +2; for k = 4 it is 4 and 0, giving -2.
    const float dir = j > i ? 2.0f : j < i ? -2.0f : 0.0f;
    EXPECT_EQ(emissions[2 * k].def, 0x2AF408u);
    EXPECT_EQ(emissions[2 * k + 1].def, 0x2AF460u);
    for (int e = 0; e < 2; ++e) {
      EXPECT_EQ(emissions[2 * k + e].at.x, 4.0f * float(i));
      EXPECT_EQ(emissions[2 * k + e].velocity.x, dir);
      EXPECT_EQ(emissions[2 * k + e].age, 0.0f);
    }
  }
  EXPECT_TRUE(deletes.empty());
}

TEST_F(DissolveTest, TheFadeGoesOnAfterTheSparksAndTheHundredTwentyEighthUpdateOnlyEnds) {
  struct Case {
    uint32_t before;
    size_t sparks;
    bool colour, ends;
  };
  // The colour is the new count shifted by 25, twice the count in the top byte. Count 127 gives
  // 0xFE; 128 would no longer fit in 32 bits, and that update sets no colour.
  const Case cases[] = {{98, 30, true, false}, {99, 0, true, false}, {126, 0, true, false}, {127, 0, false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.before);
    Reset();
    EXPECT_EQ(Update(k.before), 1);
    EXPECT_EQ(emissions.size(), k.sparks);
    EXPECT_EQ(colours.size(), k.colour ? 1u : 0u);
    if (k.colour) EXPECT_EQ(colours[0], (k.before + 1) << 25);
    EXPECT_EQ(deletes.size(), k.ends ? 1u : 0u);
    if (k.ends) EXPECT_TRUE(DeletedLast());
  }
}

TEST_F(DissolveTest, AnOwnerOutOfTheUpdatedListOrFadedEndsAtOnce) {
  struct Case {
    const char* name;
    uint32_t mask;
    uint8_t byte70;
    std::vector<std::string> ending;
  };
  // The mask picks the ending: with bit 0x10 clear the owner is retired, with it set the owner
  // goes to list 0x80, unless bit 0x80 shows that it is there already.
  const Case cases[] = {
      {"out of the list, retired", 0x0, 251, {"disable", "retire", "delete"}},
      {"faded, sent to list 0x80", 0x200010, 252, {"disable", "list 80", "delete"}},
      {"faded, already in list 0x80", 0x200090, 255, {"disable", "delete"}},
  };
  sections = 0;  // a model without sections fades without particles
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Reset();
    SetMask(owner, k.mask);
    memory::Store8(owner + 70, k.byte70);
    EXPECT_EQ(Update(10), 1);
    EXPECT_TRUE(emissions.empty());
    // The colour of the current update is still set before the ending starts, so it leads the
    // expected log.
    std::vector<std::string> want{"colour"};
    want.insert(want.end(), k.ending.begin(), k.ending.end());
    EXPECT_EQ(log, want);
    EXPECT_EQ(deletes.size(), 1u);
  }
}

class FadeOutTest : public EndingTest {
 protected:
  void SetUp() override {
    EndingTest::SetUp();
    fade = MakeComponent(sizeof(StateBitComponentB));
  }
  uint8_t Update(uint32_t count, uint8_t retire) {
    memory::Ref<StateBitComponentB>(fade).value = count;
    // The mode byte chooses the ending here: nonzero retires the owner, zero sends it to list
    // 0x80.
    memory::Ref<StateBitComponentB>(fade).mode = retire;
    return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kFadeTestUpdateAt, fade, 0x44u);
  }
  uint32_t fade = 0;
};

TEST_F(FadeOutTest, TheTintRampsForSixtyThreeUpdatesThenTheOwnerGoes) {
  struct Case {
    const char* name;
    uint32_t before, mask;
    uint8_t retire;
    std::vector<std::string> log;
    uint32_t colour;
  };
  // The tint's top byte is four times the new count: 1 gives 0x04, 6 gives 0x18 and 63 gives 0xFC.
  // At 64 it would be 256, too large for a byte, and no tint is set.
  const Case cases[] = {
      {"first update", 0, 0x10, 0, {"colour"}, 0x04C8C8C8},
      {"63rd update", 62, 0x10, 0, {"colour"}, 0xFCC8C8C8},
      {"64th update to list 0x80", 63, 0x10, 0, {"mask", "list 80", "delete"}, 0},
      {"64th update, already listed", 63, 0x90, 0, {"mask", "delete"}, 0},
      {"64th update retired", 63, 0x10, 1, {"mask", "retire", "delete"}, 0},
      {"out of the updated list ends early", 5, 0x0, 1, {"colour", "mask", "retire", "delete"}, 0x18C8C8C8},
      {"faded by another ends early", 5, 0x200010, 0, {"colour", "mask", "list 80", "delete"}, 0x18C8C8C8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Reset();
    SetMask(owner, k.mask, 0x77);
    EXPECT_EQ(Update(k.before, k.retire), 1);
    EXPECT_EQ(log, k.log);
    // A colour of 0 marks rows without a tint; the log comparison has already shown that no colour
    // call was made there.
    if (k.colour) EXPECT_EQ(colours, std::vector<uint32_t>{k.colour});
    if (k.log.back() == "delete") {
      // The ending may only add bit 0x200000 to the low word; the high word has to come through
      // unchanged.
      EXPECT_EQ(memory::Load32(owner + 80), k.mask | 0x200000);
      EXPECT_EQ(memory::Load32(owner + 84), 0x77u);
    }
  }
}

class LifetimeTest : public BehaviourTest {};

TEST_F(LifetimeTest, ALimitOfLLivesLUpdatesAndANegativeOneForEver) {
  struct Case {
    uint8_t flags;
    int32_t limit;
    int updates;  // answered 1 before the deletion (-1: never deleted in 5)
  };
  // Bit 0 of the flags keeps the component alive: without it the first update deletes, even with a
  // limit of 5 or -1. Bit 0x80 makes no difference.
  const Case cases[] = {{0x01, 0, 0}, {0x01, 3, 3}, {0x81, 1, 1}, {0x01, -1, -1}, {0x00, 5, 0}, {0x02, -1, 0}};
  for (const Case& k : cases) {
    // Packs both inputs into one number for the trace: limit 3 with flags 0x01 shows as 769.
    SCOPED_TRACE(k.limit * 256 + k.flags);
    deletes.clear();
    const uint32_t life = MakeComponent(sizeof(LifetimeComponent));
    LifetimeComponent& l = memory::Ref<LifetimeComponent>(life);
    l.flags = k.flags;
    l.limit = k.limit;
    l.count = 0;
    int lived = 0;
    // Stops at the first deletion, so that a deleted component is not updated again; the bound of
    // 5 ends the case that lives for ever.
    for (int i = 0; i < 5 && deletes.empty(); ++i)
      if (Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kLifetimeTestUpdateAt, life, 0u)) ++lived;
    EXPECT_EQ(lived, k.updates < 0 ? 5 : k.updates);
    EXPECT_EQ(deletes.size(), k.updates < 0 ? 0u : 1u);
    if (k.updates >= 0) EXPECT_EQ(log.back(), "delete");
    if (k.limit < 0) EXPECT_EQ(l.count, 0);  // the count only runs with a limit
  }
}

class OptionTextWatchTest : public BehaviourTest {};

TEST_F(OptionTextWatchTest, EitherTextNamingTheLevelInAnyCaseEndsIt) {
  struct Case {
    const char* a;
    const char* b;
    bool lives;
  };
  // The whole text has to match: neither the longer "lvl03x" nor the shorter "lvl0" ends the
  // watch.
  const Case cases[] = {{"lvl07", "lvl08", true}, {"LvL03", "lvl08", false}, {"lvl08", "lVl03", false},
                        {"lvl03x", "lvl0", true}, {"lvl03", "lvl03", false}};
  PlantString(0x1B53C0, "LVL03");
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.a) + "/" + k.b);
    // The texts lie next to each other, 0x2C44D0 + 9 = 0x2C44D9, so writing more than 9 bytes for
    // the second would spoil the first.
    memory::WriteGuestCString(0x2C44D9, k.a, 9);
    memory::WriteGuestCString(0x2C44D0, k.b, 9);
    deletes.clear();
    const uint32_t watch = MakeComponent(12);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kOptionWatchTestUpdateAt, watch, 0u)), k.lives ? 1 : 0);
    EXPECT_EQ(deletes.size(), k.lives ? 0u : 1u);
    if (!k.lives) EXPECT_EQ(log.back(), "delete");
  }
}

class IdleWatchTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    PlantF32(0x1B4A18, 0.25f);  // the stick's dead zone
    FakePosition(0, {10.0f, 20.0f, 30.0f});
    // Answers true when the vectors differ in at least one component, which is how the watch
    // notices movement.
    Fake<Thiscall, bool(uint32_t, uint32_t)>(0x22C1B, [](uint32_t a, uint32_t b) {
      const Vec3f p = memory::Ref<Vec3f>(a), q = memory::Ref<Vec3f>(b);
      return !(p.x == q.x) || !(p.y == q.y) || !(p.z == q.z);
    });
    Fake<Cdecl, bool(int32_t)>(0x7ED0F, [this](int32_t player) {
      EXPECT_EQ(player, 1);
      return playerActive;
    });
    pad = Alloc(56);
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [this](int32_t player) {
      EXPECT_EQ(player, 1);
      return pad;
    });
    // The player number is read from the owner; both player fakes expect this 1.
    memory::Store32(owner + 872, 1);
    watch = MakeComponent(0x74);
  }
  uint32_t pad = 0, watch = 0;
  bool playerActive = true;
};

TEST_F(IdleWatchTest, OnlyAStandingQuietOwnerIsIdle) {
  struct Case {
    const char* name;
    Vec3f stored;
    uint32_t mode;
    bool active;
    float x, y;
    uint32_t buttons;
    bool answer;
  };
  // The stick rows fit a squared length held against 0.25: 0.5² = 0.25 is still quiet, while 0.5²
  // + 0.0625² = 0.2539 is not. An answer of true means active, and an inactive player also gives
  // true.
  const Case cases[] = {
      {"standing and quiet", {10, 20, 30}, 0, true, 0.25f, 0.25f, 0, false},
      {"moved in x", {10.5f, 20, 30}, 0, true, 0, 0, 0, true},
      {"moved in z", {10, 20, 31}, 0, true, 0, 0, 0, true},
      {"another mode", {10, 20, 30}, 3, true, 0, 0, 0, true},
      {"an inactive player", {10, 20, 30}, 0, false, 0, 0, 0, true},
      {"the stick at the dead zone", {10, 20, 30}, 0, true, 0.5f, 0.0f, 0, false},
      {"the stick past it", {10, 20, 30}, 0, true, 0.5f, 0.0625f, 0, true},
      {"a button word", {10, 20, 30}, 0, true, 0, 0, 0x100, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    memory::Ref<Vec3f>(watch + kIdleWatchStoredPosition) = k.stored;
    memory::Store32(owner + 1872, k.mode);
    playerActive = k.active;
    memory::StoreF32(pad + 24, k.x);
    memory::StoreF32(pad + 28, k.y);
    memory::Store32(pad + 16, k.buttons);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(kIdleTestIsOwnerActiveAt, watch)), k.answer ? 1 : 0);
  }
}

}  // namespace
}  // namespace components
