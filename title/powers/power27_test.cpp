/*
 * Drives the held power through its guest entry addresses against faked engine calls and checks
 * what those calls receive. SetUp plants the image constants and installs fakes that append their
 * arguments to vectors; the tests move GameTick by hand, call Update and read the vectors back.
 * Instance fields and hero bytes are inspected directly in guest memory. One test follows a use
 * from descriptor to deletion, the other covers a clip that is not found and a loop sound that is
 * refused.
 */
#include "title/powers/power27.h"
#include "title/powers/test_power_classes.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerClassFixture;
using power_testing::PowerTestEntry;

class Power27Test : public PowerClassFixture {
 protected:
  void SetUp() override {
    PowerClassFixture::SetUp();
    for (const auto& [at, v] : std::vector<std::pair<uint32_t, float>>{{0x1B49C0, 0.25f},
                                                                       {0x1B3D70, 1.0f},
                                                                       {0x1B5920, 128.0f},
                                                                       {0x1B4944, 2.0f},
                                                                       {0x1B8490, 8.0f},
                                                                       {0x1BFEC0, 3.0f}})
      PlantF32(at, v);
    // The two clip name pointers differ, so the played clip shows which of them the constructor
    // chose.
    PlantU32(0x1E4748, 0x5A0);
    PlantU32(0x1E4744, 0x5A1);
    PlantU32(kPower27InstanceVtable + 4, PowerTestEntry(50));
    // The hero's start time from the base constructor.
    const auto base = [](uint32_t self, int32_t level, uint32_t owner, uint32_t d, uint8_t) {
      HeroPowerInstanceBase& b = memory::Ref<HeroPowerInstanceBase>(self);
      b.level = level;
      b.owner = owner;
      b.descriptor = d;
      b.startTick = state::GameTick;
      // 7 is a marker: the test expects to read it back as lastChargeTick until the 60th update
      // after the end overwrites it.
      b.lastCharge = 7;
      return self;
    };
    Fake<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint8_t)>(0x6A792, base);
    const uint32_t part = Alloc(16);
    // The getter sits at index 9 and the setter at index 10, matching the slots the update calls;
    // the entries before them are zero.
    memory::Store32(part, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(64), PowerTestEntry(65)}));
    memory::Store32(hero + power_testing::kObjRenderPart, part);
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(64), [part](uint32_t r) {
      EXPECT_EQ(r, part);
      // The top byte 0x11 is there to be replaced by the new alpha, while 0x223344 must survive.
      return 0x11223344u;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(65), [this, part](uint32_t r, uint32_t v) {
      EXPECT_EQ(r, part);
      colours.push_back(v);
    });
    memory::Store32(hero + power_testing::kObjList, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(62)}));
    Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(62), [this](uint32_t, float v) { values.push_back(v); });
    SetStat(0x932C4, 1.75f);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(
        0x14484, [this](uint32_t player, uint32_t clip, float in, float out, uint32_t flags) {
          EXPECT_EQ(player, hero + 164);
          EXPECT_EQ(in, 0.25f);
          EXPECT_EQ(out, 0.25f);
          EXPECT_EQ(flags, 0x800u);
          played.push_back(clip);
          return 0u;
        });
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t clip) {
      // The length may only be asked for once a clip has been played, so this also checks the
      // order of the two calls.
      EXPECT_FALSE(played.empty());
      if (!played.empty()) EXPECT_EQ(clip, played.back()) << "the length of the animation just started";
      return 20.0f;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t, float) {
      loops.push_back(item);
      return loopHandle;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { held.push_back(h); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { stopped.push_back(h); });
    // The tick is stored with each call, so the test can tell when charging began and not only
    // that it did.
    Fake<Thiscall, uint8_t(uint32_t, int32_t)>(0x6A750, [this](uint32_t self, int32_t minimum) {
      sustained.push_back({self, uint32_t(minimum), uint32_t(state::GameTick)});
      return uint8_t(1);
    });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, float, uint32_t, uint32_t)>(
        0x9C349, [this](uint32_t o, int32_t mode, uint32_t colour, float size, uint32_t pair, uint32_t offset) {
          EXPECT_EQ(o, hero);
          // The OR is zero only if the mode and both trailing arguments are zero.
          EXPECT_EQ(uint32_t(mode) | pair | offset, 0u);
          EXPECT_EQ(colour, 0xDE7E0D0Eu);
          glowSizes.push_back(size);

        });
  }
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(0xB9678, descriptor, 2, hero,
                                                                                     0x1111, 0x2222);
  }
  void Update(uint32_t p) { Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xB96C3, p, 1, 2, 3, 4); }
  Power27Instance& P(uint32_t at) { return memory::Ref<Power27Instance>(at); }

  // Tests may change this before the first update to choose what the faked sound start returns.
  int32_t loopHandle = 6;
  std::vector<uint32_t> played, loops, colours;
  std::vector<int32_t> held, stopped;
  std::vector<float> values, glowSizes;
  std::vector<std::vector<uint32_t>> sustained;
};

TEST_F(Power27Test, ActivationFadesInThenReleasesAndCostsBeginSixtyUpdatesLater) {
  Call<Thiscall, uint32_t(uint32_t)>(0xB9458, descriptor);
  EXPECT_EQ(Descriptor(descriptor).id, 27u);
  EXPECT_EQ(Descriptor(descriptor).heroIndex, 1);
  const uint8_t flags[6] = {1, 0, 0, 0, 0, 1};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Descriptor(descriptor).flags[k], flags[k]) << k;

  // A value other than 0 and 1 tells a true restore at the end from a plain clear or a leftover 1.
  memory::Store8(hero + 984, 5);
  const uint32_t p = Create();
  EXPECT_EQ(allocated.back(), 60u);
  EXPECT_EQ(played, std::vector<uint32_t>{0x5A1 + 0x100000});
  // Start tick 2000 plus the faked length of 20.
  EXPECT_EQ(P(p).base.word36, 2020u);
  EXPECT_EQ(P(p).base.kind, 3);
  EXPECT_EQ(P(p).loopSound, -1);
  ASSERT_EQ(soundsAt.size(), 1u);
  EXPECT_EQ(soundsAt[0].item, 0x1BFF30u + 0x100000);
  EXPECT_EQ(soundsAt[0].x, 10.0f);
  EXPECT_EQ(memory::Load8(hero + 984), 1);
  EXPECT_EQ(values, std::vector<float>{1.75f});

  state::GameTick = 2005;
  Update(p);
  EXPECT_EQ(colours, std::vector<uint32_t>{0x20223344});  // a quarter of 128
  EXPECT_EQ(loops, std::vector<uint32_t>{0x1BFF60 + 0x100000});
  EXPECT_EQ(held, std::vector<int32_t>{6});
  Call<Thiscall, void(uint32_t)>(0xB960E, p);
  EXPECT_EQ(glowSizes.back(), 0.25f * 8.0f + 3.0f);
  // A second update in the same tick must not start a second loop, since the handle is now 6.
  Update(p);
  EXPECT_EQ(loops.size(), 1u);

  // The end tick itself: the fraction is 20 / 20 = 1, so alpha is 128, or 0x80, and the hero is
  // released.
  state::GameTick = 2020;
  Update(p);
  EXPECT_EQ(colours.back(), 0x80223344u);
  EXPECT_EQ(P(p).base.kind, 0);
  EXPECT_EQ(memory::Load8(hero + 980), 1);
  EXPECT_EQ(memory::Load8(hero + 985), 1);
  // These are updates 1 to 59 after the end, one per tick from 2021 to 2079, and none of them may
  // touch the charge time.
  for (int k = 1; k <= 59; ++k) {
    state::GameTick = 2020 + k;
    Update(p);
  }
  EXPECT_EQ(P(p).base.lastChargeTick, 7);
  state::GameTick = 2080;
  Update(p);  // the 60th update after the end: costs count from here
  EXPECT_EQ(P(p).base.lastChargeTick, 2080);
  EXPECT_TRUE(sustained.empty());
  state::GameTick = 2081;
  Update(p);
  EXPECT_EQ(sustained, (std::vector<std::vector<uint32_t>>{{p, 60, 2081}}));

  // The glow after its rise and fall keeps the base size.
  state::GameTick = 2070;
  Call<Thiscall, void(uint32_t)>(0xB960E, p);
  EXPECT_EQ(glowSizes.back(), 3.0f);
  // 30 / 20 = 1.5 is on the falling side, so the strength is 2 - 1.5 = 0.5 and the size 7.
  state::GameTick = 2030;
  Call<Thiscall, void(uint32_t)>(0xB960E, p);
  EXPECT_EQ(glowSizes.back(), 0.5f * 8.0f + 3.0f);

  // Flag 1 also frees the instance, which the last check of this test confirms.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0xB96A7, p, 1);
  EXPECT_EQ(memory::Load8(hero + 984), 5);  // restored, not cleared
  EXPECT_EQ(memory::Load8(hero + 980), 0);
  EXPECT_EQ(memory::Load8(hero + 985), 0);
  EXPECT_EQ(values.back(), 1.0f);
  EXPECT_EQ(stopped, std::vector<int32_t>{6});
  EXPECT_EQ(freed, std::vector<uint32_t>{p});
}

TEST_F(Power27Test, AMissingAnimationIsNotPlayedAndItsFadeIsComplete) {
  // Only the clip lookup fails; sounds are still found, so the loop sound is still asked for.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) {
    return item == 0x5A1 ? 0u : item + 0x100000;
  });
  loopHandle = -1;
  const uint32_t p = Create();
  EXPECT_TRUE(played.empty());
  // With length 0 the end equals the start tick, so the fraction is infinite and the first update
  // both shows full alpha and releases the hero.
  EXPECT_EQ(P(p).base.word36, 2000u);
  Update(p);
  EXPECT_EQ(colours, std::vector<uint32_t>{0x80223344});
  EXPECT_EQ(P(p).base.kind, 0);
  // A refused loop sound is asked for again; ended before it started, -1 is stopped.
  Update(p);
  EXPECT_EQ(loops.size(), 2u);
  // Flag 0 destroys the instance without freeing its memory.
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(0xB96A7, p, 0);
  EXPECT_EQ(stopped, std::vector<int32_t>{-1});
}

}  // namespace
}  // namespace powers
