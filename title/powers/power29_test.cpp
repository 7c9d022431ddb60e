/*
 * Runs the guest routines of power 29 by address against a small planted image, with the engine
 * routines around them replaced by fakes. The fixture builds a hero, its companion, its component
 * list and a pad, and the fakes both check their arguments and record what happened. A test
 * creates an instance, sets the button through the pad word and then steps updates or draws,
 * reading the result from the instance and the recorded lists. Create has to come before Update,
 * which works on the instance address that the allocation fake stores.
 */
#include "title/powers/power29.h"

#include <string>
#include <vector>

#include "title/core/test_missing_items.h"
#include "title/powers/shared_power_routines.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

// Made-up guest addresses for the virtual methods that the power reaches through object tables;
// each gets a fake in SetUp.
constexpr uint32_t kP29TestPosition = 0x0F6400;
constexpr uint32_t kP29TestCompanion = 0x0F6404;
constexpr uint32_t kP29TestList = 0x0F6408;
constexpr uint32_t kP29TestFind = 0x0F640C;

// The fakes read the members at the time of the call, so a test can change blocked or carried
// between calls. animationLength counts only if set before Create, because the constructor copies
// it into the countdown.
class Power29Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantString(0x1BB448, "reach");
    // These table entries let virtual calls on the descriptor and the instance reach real
    // routines; the end and delete entries are what make the end of an instance show up in freed.
    PlantU32(0x1BEFF8 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    PlantU32(0x1BEFDC + 4 * kInstanceDeleteSlot, kPower29InstanceDeletingDestructorAt);
    PlantU32(0x1BEFDC + 4 * kInstanceEndSlot, kInstanceEndAt);
    PlantU32(0x1E41D0, AllocString("ping"));
    // Serves as the first reach and also as the radius of the floor query, which the drawing test
    // checks as 20.
    PlantF32(0x1B4948, 20.0f);
    PlantF32(0x1B4788, 5.0f);
    // The two sweep values differ so that the sweep fake would notice if they were swapped.
    PlantF32(0x1B478C, 1.5f);
    PlantF32(0x1B3E48, 2.5f);
    // Lies between two steps of the reach, which runs 20, 25, 30, 35: 30 must not fire and 35
    // must.
    PlantF32(0x1B9568, 31.0f);
    // Used twice by the power: as the animation's blend and as the marker's growth for each count.
    PlantF32(0x1B4A24, 0.25f);
    PlantF32(0x1B49E0, 3.0f);
    PlantF32(0x1B3D70, 1.0f);
    descriptor = PowerDescriptorAddress(30);
    Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kPower29ConstructAt, descriptor, 30, 7);
    memory::CopyToGuest(descriptor + 784, "p29", 4);
    Slot().level = 1;
    PlantU32(0x4176D8, 3);

    // Only slots 1 and 41 of the hero's table are filled, the two that the power calls on the
    // hero.
    std::vector<uint32_t> heroSlots(48, 0);
    heroSlots[1] = kP29TestPosition, heroSlots[41] = kP29TestList;
    memory::Store32(hero, Table(heroSlots));
    position = Alloc(12);
    // The height of 7 differs from the floor height used in the drawing test, so the result shows
    // which of the two was taken.
    memory::Ref<math::Vec3f>(position) = {100.0f, 200.0f, 7.0f};
    Fake<Thiscall, uint32_t(uint32_t)>(kP29TestPosition, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return position;
    });
    const uint32_t companion = Alloc(4);
    memory::Store32(hero + 2044, companion);
    memory::Store32(companion, Table({0, kP29TestCompanion}));
    Fake<Thiscall, void(uint32_t)>(kP29TestCompanion, [companion](uint32_t o) { EXPECT_EQ(o, companion); });
    list = Alloc(4);
    memory::Store32(list, Table({0, 0, kP29TestFind}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP29TestList, [this](uint32_t o) {
      EXPECT_EQ(o, hero);
      return list;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(kP29TestFind, [this](uint32_t l, uint32_t type) {
      EXPECT_EQ(l, list);
      EXPECT_EQ(type, 0x1E3AE8u);
      return carried;
    });
    // The models and the start sound (the name the word at 0x1E41D0 points to) from the hero's pack.
    const uint32_t pack = GiveHeroPack("pack29"), sound = AllocString("start");
    PlantU32(0x1E41D0, sound);
    // Answers for the three names the constructor asks for and gives the same item for each; any
    // other name fails the test.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [=](uint32_t from, uint32_t name, uint32_t load) {
      EXPECT_EQ(from, pack);
      EXPECT_EQ(load, 1u);
      EXPECT_TRUE(name == 0x1BDD18 || name == 0x1BDD0C || name == sound) << name;
      return 0x5150u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float volume) {
      EXPECT_EQ(item, 0x5150u);
      EXPECT_EQ(emitter, hero);
      EXPECT_EQ(volume, 1.0f);
      ++sounds;
      return 1;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        kPlayOwnerAnimationByNameAt,
        [this](uint32_t, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags, uint32_t) {
          EXPECT_EQ(alt, 0x1BEFC4u);
          EXPECT_EQ(name, 0x1BEFB4u);
          EXPECT_EQ(mode, 0);
          EXPECT_EQ(blend, 0.25f);
          EXPECT_EQ(flags, 0x802u);
          return animationLength;
        });
    // Joins the two halves again so that a test can look at the whole mask.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t, uint32_t low, uint32_t high) {
      heroMask = (uint64_t(high) << 32) | low;
    });
    pad = Alloc(56);
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [this](int32_t player) {
      EXPECT_EQ(player, 1);
      return pad;
    });
    // The hero faces straight along y, so the reach shows up in the y coordinate alone.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {0.0f, 1.0f, 0.0f};
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, uint32_t, uint32_t, uint32_t)>(
        0x59CD8, [this](uint32_t at, float dx, float dy, float dz, float radius, uint32_t f1, uint32_t f2,
                        uint32_t inOut) {
          // The sweep must start at the reach before it grows: 220 on the first held update, with
          // the hero at y 200.
          EXPECT_EQ(memory::LoadF32(at + 4), 200.0f + reachSeen());
          EXPECT_EQ(dx + dz, 0.0f);
          // The facing of 1 along y times the step of 5.
          EXPECT_EQ(dy, 5.0f);
          EXPECT_EQ(radius, 2.5f);
          EXPECT_EQ(f1, 7u);
          EXPECT_EQ(f2, 0u);
          EXPECT_EQ(memory::LoadF32(inOut), 1.5f);
          // Only bit 0 matters to the power; a set bit keeps the reach where it is.
          return blocked ? 1u : 0u;
        });
    Fake<Cdecl, uint8_t(uint32_t, int32_t, uint32_t, float)>(
        kAttachPower29ComponentAt, [this](uint32_t h, int32_t level, uint32_t stats, float reach) {
          // Hero, level and stats address are checked here, so the tests themselves need only
          // compare the recorded reaches.
          EXPECT_EQ(h, hero);
          EXPECT_EQ(level, 3);
          EXPECT_EQ(stats, descriptor + 780);
          fires.push_back(reach);
          return uint8_t(1);
        });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      // The size of the instance in the guest's layout, the same 68 that the header asserts.
      EXPECT_EQ(size, 68u);
      return instance = AllocFilled(size);
    });
    // Records the block without releasing it, so a test can count how often and when the instance
    // was freed.
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { freed.push_back(block); });
    FakeActivation(instance);
    Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [this](uint32_t o) { EXPECT_EQ(o, instance); });
  }
  // Gives 0 until an instance exists, as there is no reach to read before Create.
  float reachSeen() { return instance ? memory::Ref<Power29Instance>(instance).reach : 0.0f; }
  void Create() {
    Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower29CreateInstanceAt, descriptor, 2,
                                                                             hero, 0, 0);
  }
  void Update() {
    // The values 1 to 4 stand in the arguments that Update ignores.
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower29InstanceUpdateAt, instance, 1, 2,
                                                                            3, 4);
  }
  // The two words differ only in bit 0x02 and keep other bits set, so a test for any pressed
  // button instead of that one would fail.
  void Hold(bool held) { memory::Store32(pad + 12, held ? 0x13u : 0x11u); }
  Power29Instance& P() { return memory::Ref<Power29Instance>(instance); }

  uint32_t descriptor = 0, instance = 0, position = 0, list = 0, pad = 0, carried = 0;
  int sounds = 0;
  int32_t animationLength = 30;
  bool blocked = false;
  std::vector<float> fires;
  std::vector<uint32_t> freed;
};

TEST_F(Power29Test, DescriptorRefusesWhileTheHeroCarriesTheComponent) {
  const PowerDescriptor& d = Descriptor(descriptor);
  EXPECT_EQ(d.vtable, 0x1BEFF8u);
  EXPECT_EQ(d.id, 30u);
  const uint8_t flags[6] = {0, 1, 1, 1, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;
  Fake<Thiscall, uint8_t(uint32_t, uint32_t, int32_t)>(kDescriptorCanActivateAt, [this](uint32_t self, uint32_t h,
                                                                                       int32_t level) {
    EXPECT_EQ(self, descriptor);
    EXPECT_EQ(h, hero);
    EXPECT_EQ(level, 2);
    return uint8_t(1);
  });
  auto can = [&] { return Call<Thiscall, uint8_t(uint32_t, uint32_t, int32_t)>(kPower29CanActivateAt, descriptor, hero, 2); };
  EXPECT_EQ(can(), 1);
  // Any value other than 0 counts as a component found; the base check would still allow the
  // power, so the refusal comes from the list.
  carried = 0x7700;
  EXPECT_EQ(can(), 0);
}

// Follows the countdown of 30 to its end: the firing update leaves 29, the next 29 leave 0, and
// one more is needed. The single recorded fire shows that later updates with the button up do not
// fire again.
TEST_F(Power29Test, ReleaseOnTheFirstUpdateFiresAtTheInitialReach) {
  Create();
  EXPECT_EQ(sounds, 1) << "the start sound";
  EXPECT_EQ(P().base.kind, 7);
  EXPECT_EQ(P().countdown, 30);
  EXPECT_EQ(P().reach, 20.0f);
  EXPECT_EQ(heroMask & 0x20000000, 0x20000000u);
  Hold(false);
  Update();
  EXPECT_EQ(fires, std::vector<float>{20.0f});
  EXPECT_EQ(P().fired, 1);
  EXPECT_TRUE(freed.empty());
  for (int n = 0; n < 29; ++n) Update();  // the countdown of 30 reaches 0
  EXPECT_TRUE(freed.empty());
  // Zero does not end the power; this update takes the countdown to -1, and the instance is freed
  // once.
  Update();
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
  EXPECT_EQ(fires.size(), 1u);
}

// Steps the reach through 25, a blocked update that leaves it at 25, then 30 and 35. The fired
// value is 35, not the maximum of 31, because the reach is not cut back.
TEST_F(Power29Test, HoldingGrowsTheReachUntilItPassesTheMaximum) {
  Create();
  Hold(true);
  Update();
  EXPECT_EQ(P().reach, 25.0f);
  blocked = true;
  Update();
  EXPECT_EQ(P().reach, 25.0f);
  blocked = false;
  Update();
  EXPECT_TRUE(fires.empty());
  Update();  // 35 > 31
  EXPECT_EQ(fires, std::vector<float>{35.0f});
}

// The countdown starts at -1 and is below zero after the first update, yet the held button keeps
// the power from firing and so from ending. The release fires and ends it within one update.
TEST_F(Power29Test, AMissingAnimationEndsOnTheFiringUpdate) {
  animationLength = -1;
  Create();
  Hold(true);
  Update();
  EXPECT_TRUE(freed.empty());
  Hold(false);
  Update();
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
}

// The projectile's texture and the start sound that the hero's pack does not hold are kept as
// none and named once each, with the pack, however often the power starts; the model, found,
// is not named.
TEST_F(Power29Test, ATextureOrSoundTheHerosPackDoesNotHoldIsNamedOnce) {
  // The word at hero + 608 leads to a block whose first word points to the pack's name; changing
  // that pointer makes the lookups and the log speak of hero2.
  memory::Store32(memory::Load32(hero + 608), AllocString("hero2"));
  PlantString(0x1BDD18, "p29_model");
  PlantString(0x1BDD0C, "p29_skin");
  PlantU32(0x1E41D0, AllocString("p29_start"));
  std::vector<std::string> asked;
  std::vector<uint32_t> played;
  // Takes the place of the fixture's lookup and finds the model alone; the other two names come
  // back as 0.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [&](uint32_t pack, uint32_t item, uint32_t word) {
    const std::string name = memory::ReadGuestCString(item, 32);
    asked.push_back(memory::ReadGuestCString(pack, 32) + " " + name + " " + std::to_string(word));
    return name == "p29_model" ? 0x5150u : 0u;
  });
  Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [&](uint32_t item, uint32_t, float) {
    played.push_back(item);
    return 1;
  });
  // Starting twice separates the lookups from the messages: six lookups are made, but each absent
  // item is logged a single time.
  for (int k = 0; k < 2; ++k) {
    Create();
    EXPECT_EQ(P().model, 0x5150u);
    EXPECT_EQ(P().modelSecond, 0u);
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"hero2 p29_model 1", "hero2 p29_skin 1", "hero2 p29_start 1",
                                             "hero2 p29_model 1", "hero2 p29_skin 1", "hero2 p29_start 1"}));
  // The play routine is still called on both starts, with 0 for the sample that was not found.
  EXPECT_EQ(played, (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            (std::vector<std::string>{"error: powers: the pack hero2 holds no picture p29_skin\n",
                                      "error: powers: the pack hero2 holds no sample p29_start\n"}));
}

TEST_F(Power29Test, MarkerScaleFollowsTheCountdown) {
  Create();
  std::vector<float> scales;
  std::vector<float> heights;
  for (uint32_t at : {0x36D00u}) Fake<Cdecl, uint32_t(uint32_t)>(at, [](uint32_t m) { return m; });
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, float)>(
      0x3762E, [&](uint32_t m, float, float, float z, int32_t angle, float s) {
        // Ties the spin to the game tick word, 250 units a tick, and not to the instance's own
        // countdown.
        EXPECT_EQ(angle, int32_t(uint32_t(memory::Load32(0x2AFD58)) * 250));
        scales.push_back(s);
        heights.push_back(z);
        return m;
      });
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [](uint32_t m, int32_t axis, int32_t angle) {
    EXPECT_EQ(axis, 1);
    EXPECT_EQ(angle, int32_t(0xFFFF8000u));
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [](uint32_t o, uint32_t, uint32_t) { return o; });
  Fake<Cdecl, void(uint32_t)>(0x5131D, [](uint32_t v) {
    // The sum of the four colour words, 50 + 200 + 50 + 0; their order is not checked.
    EXPECT_EQ(memory::Load16(v) + memory::Load16(v + 2) + memory::Load16(v + 4) + memory::Load16(v + 6), 300);
  });
  for (uint32_t at : {0x50C3Au, 0x55EE5u, 0x51491u}) Fake<Cdecl, void()>(at, [] {});
  Fake<Cdecl, void(int32_t)>(0x56B65, [](int32_t level) { EXPECT_EQ(level, 0); });
  Fake<Cdecl, uint32_t()>(0x55F14, [] { return 0u; });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [](uint32_t model, uint32_t, float, float, float, uint32_t mode, uint32_t, uint32_t, uint32_t,
                  uint32_t) {
        EXPECT_EQ(model, 0x5150u);
        EXPECT_EQ(mode, 1u);
        return 0u;
      });
  Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [](uint32_t, float, float, float, float r) {
    EXPECT_EQ(r, 20.0f);
    return 3.0;
  });
  // With the faked floor at 3.0, the lift puts the marker at 3.5.
  PlantF32(0x1B5218, 0.5f);
  // One value at full scale, one below it where the clamp must act, and one above it where the
  // marker is still growing. The countdown is written directly, so no updates are needed.
  for (int32_t countdown : {17, 13, 19}) {
    P().countdown = countdown;
    Call<Thiscall, void(uint32_t)>(kPower29InstanceDrawAt, instance);
  }
  // Sets the hero's variant byte for one more draw, through the second address. The countdown is
  // still 19, so the scale stays 1.5 while the height becomes the hero's own 7.
  memory::Store8(hero + 978, 1);
  Call<Thiscall, void(uint32_t)>(kPower29InstanceDrawSecondAt, instance);
  // 1 - (countdown - 17) / 4, never above 1, times 3.
  EXPECT_EQ(scales, (std::vector<float>{3.0f, 3.0f, 1.5f, 1.5f}));
  // The floor decides the first three heights; the last ignores it.
  EXPECT_EQ(heights, (std::vector<float>{3.5f, 3.5f, 3.5f, 7.0f}));
}

}  // namespace
}  // namespace powers
