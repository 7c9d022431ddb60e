/*
 * Checks the controller, the eight-track player's constructor and the driver against an owner
 * object laid out in guest memory, calling each routine by its guest address. The fixture fakes
 * the player's clear and play calls so that they log their arguments, and the tests then compare
 * the log, the owner's fields and, in places, the stack pointer. Controller makes the object under
 * test and already logs one clear, which tests that read the log must expect or drop. Tracks
 * plants known track values for the weight tests.
 */
#include "title/world/animation_controller.h"

#include "host/runtime/dispatch.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

class AnimationControllerTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Different values for the two blends let the log show which one was used, 6 for short and 12
    // for long. The scale of 0.5 gives exact floats, so results can be compared for equality.
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4948, 0.5f);   // displacement scale
    PlantF32(0x1B4A24, 6.0f);   // short blend
    PlantF32(0x1B4990, 12.0f);  // long blend
    FakeAngles();
    owner = MakeObject(900).address;
    // Differs from the 7, 8, 9 of the record's object in the Advance test, so taking the position
    // from the owner instead would show.
    Place(owner, 4.0f, 5.0f, 6.0f);
    // Written as a number, not as kOwnerPlayer, so that a change to that constant makes the tests
    // fail.
    player = owner + 164;
    Fake<Cdecl, void(uint32_t)>(0x1438A, [this](uint32_t p) { Log("clear " + Hex(p)); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, float, float, float, float, float)>(
        0x143F9, [this](uint32_t p, uint32_t a, uint32_t f, float wi, float ri, float wo, float ro, float t) {
          Log("push " + Hex(p) + " " + Hex(a) + " " + Hex(f) + " " + Num(wi) + " " + Num(ri) + " " + Num(wo) + " " +
              Num(ro) + " " + Num(t));
          return 0u;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [this](uint32_t p, uint32_t a, float b, uint32_t f) {
      Log("blended " + Hex(p) + " " + Hex(a) + " " + Num(b) + " " + Hex(f));
      return 0u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t)>(
        0x14484, [this](uint32_t p, uint32_t a, float bi, float bo, uint32_t f) {
          Log("play " + Hex(p) + " " + Hex(a) + " " + Num(bi) + " " + Num(bo) + " " + Hex(f));
          return 0u;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x14EDD, [this](uint32_t p, uint32_t a, uint32_t f) {
      Log("current " + Hex(p) + " " + Hex(a) + " " + Hex(f));
      return 0u;
    });
  }
  uint32_t Controller() {
    const uint32_t self = Alloc(12);
    // Fills the memory first, so the zero result checked later must come from the constructor.
    memory::FillGuest(self, 0xCD, 12);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xDF6FC, self, owner)), self);
    return self;
  }
  // A player of n tracks whose weights (+8, +16) are planted.
  void Tracks(int n) {
    memory::Store8(player + 4, uint8_t(n));
    // Plants all eight tracks whatever n is, so that a write beyond the count can be seen. The
    // weights run 0.125, 0.25 and so on, which gives track 3 a weight of 0.5; the rate of 3.0
    // makes a later zeroing visible.
    for (int k = 0; k < 8; ++k) {
      const uint32_t t = player + 8 + 32 * uint32_t(k);
      memory::StoreF32(t + 8, 0.125f * float(k + 1));
      memory::StoreF32(t + 12, 3.0f);
      memory::StoreF32(t + 16, 0.9f);
    }
  }
  uint32_t owner = 0, player = 0;
};

TEST_F(AnimationControllerTest, ConstructStopAndAccessors) {
  const uint32_t self = Controller();
  EXPECT_EQ(memory::Load32(self), kAnimationControllerVtable);
  EXPECT_EQ(memory::Load32(self + 4), owner);
  EXPECT_EQ(memory::Load16(self + 8), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear " + Hex(player)}));
  // A nonzero result gives Stop something to reset. The second logged call below is its clear,
  // after the constructor's.
  memory::Store16(self + 8, 77);
  Call<Thiscall, void(uint32_t)>(0xDEA2D, self);
  EXPECT_EQ(memory::Load16(self + 8), 0);
  EXPECT_EQ(calls.size(), 2u);
  memory::Store16(owner + 132, 0xBEEF);
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t)>(0xDECFF, self)), 0xBEEF);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xDED0A, self)), player);
  // Mask 0x8040 shares just bit 0x40 with these flags and still answers 1; 0x8081 shares none.
  memory::Store16(player + 6, 0x0240);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint16_t)>(0xDEC4F, self, 0x8040)), 1u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint16_t)>(0xDEC4F, self, 0x8081)), 0u);
  memory::Store32(self, 0x1234);
  Call<Thiscall, void(uint32_t)>(0xDEA26, self);
  EXPECT_EQ(memory::Load32(self), kAnimationControllerVtable);
}

// The rate is clamped to 0..1; the player updates from a copy of the record's object's
// position into the owner's displacement and step word, and the displacement is scaled.
TEST_F(AnimationControllerTest, AdvanceClampsTheRateAndScalesTheDisplacement) {
  const uint32_t self = Controller();
  const uint32_t other = MakeObject().address;
  Place(other, 7.0f, 8.0f, 9.0f);
  const uint32_t record = Alloc(28);
  memory::Store32(record, other);
  // Lies outside 0..1, so it cannot pass for a clamped rate if the fake is never reached.
  float seenRate = -9;
  Fake<Cdecl, uint16_t(uint32_t, float, uint32_t, uint32_t, uint32_t)>(
      0x16073, [&](uint32_t p, float rate, uint32_t pos, uint32_t disp, uint32_t step) {
        EXPECT_EQ(p, player);
        // other + 56 is where the object's live position sits; the update must get an address
        // elsewhere that holds the same numbers.
        EXPECT_NE(pos, other + 56);
        EXPECT_EQ(memory::LoadF32(pos + 4), 8.0f);
        EXPECT_EQ(disp, owner + 124);
        EXPECT_EQ(step, owner + 132);
        seenRate = rate;
        // Written afresh on every call, so each pass of the loop starts from 3 and -5 and must end
        // at 1.5 and -2.5. Scaling twice or not at all would show.
        memory::StoreF32(disp, 3.0f);
        memory::StoreF32(disp + 4, -5.0f);
        // As a signed 16-bit number 0xFFF3 is 65523 - 65536 = -13, the value expected in result.
        return uint16_t(0xFFF3);
      });
  for (auto [given, used] : {std::pair{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {0.0f, 0.0f}}) {
    Call<Thiscall, void(uint32_t, uint32_t, float)>(0xDEA41, self, record, given);
    EXPECT_EQ(seenRate, used);
    EXPECT_EQ(int16_t(memory::Load16(self + 8)), -13);
    EXPECT_EQ(memory::LoadF32(owner + 124), 1.5f);
    EXPECT_EQ(memory::LoadF32(owner + 128), -2.5f);
    // The position copy lives on the guest stack, so the routine must have given that space back.
    EXPECT_EQ(c.esp, kStackTop);
  }
}

// Track flags gain 0x800, 3 with mode bit 0 and 2 with bit 1; bit 3 plays or pushes with the
// short blend (before bit 8's long one), bit 2 continues from the current track, and no
// bit pushes with unit rates.
TEST_F(AnimationControllerTest, PlayModes) {
  const uint32_t self = Controller();
  const std::string p = Hex(player);
  // The track flags passed in are 0x80, so every case starts from 0x80 | 0x800 = 0x880, and mode
  // bits 0 and 1 make it 883 and 882. 0x108 and 0x318 set both blend bits and show the short one
  // winning; 0x105 shows the long blend winning over bit 2; 0x14 shows that 0x10 alone changes
  // nothing.
  struct Case {
    uint32_t mode;
    std::string want;
  } cases[] = {
      {0, "push " + p + " A11 880 1 0 1 0 0"},
      {1, "push " + p + " A11 883 1 0 1 0 0"},
      {2, "push " + p + " A11 882 1 0 1 0 0"},
      {8, "blended " + p + " A11 6 880"},
      {0x18, "play " + p + " A11 6 6 880"},
      {0x108, "blended " + p + " A11 6 880"},
      {0x318, "play " + p + " A11 6 6 880"},
      {0x100, "blended " + p + " A11 12 880"},
      {0x302, "play " + p + " A11 12 12 882"},
      {0x105, "blended " + p + " A11 12 883"},
      {4, "current " + p + " A11 880"},
      {0x14, "current " + p + " A11 880"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    calls.clear();
    Call<Thiscall, void(uint32_t, uint16_t, uint32_t, uint32_t)>(0xDEADF, self, 0x80, 0xA11, k.mode);
    // The list holds one entry, so a mode that made two player calls would fail as well.
    EXPECT_EQ(calls, std::vector<std::string>{k.want});
    EXPECT_EQ(c.esp, kStackTop);
  }
}

TEST_F(AnimationControllerTest, FlagClassTable) {
  const uint32_t self = Controller();
  // 0x30 and 0x8030 give 8 although the higher flags are set, since a missing 8 is looked at
  // first. 0x8018 gives 32, because 0x8000 matters only once 8, 0x10 and 0x20 are all there.
  for (auto [flags, want] : {std::pair{0x0u, 8u}, {0x30u, 8u}, {0x8030u, 8u}, {0x8u, 16u}, {0x28u, 16u}, {0x18u, 32u},
                             {0x8018u, 32u}, {0x38u, 0x8000u}, {0x8038u, 0u}}) {
    memory::Store16(player + 6, uint16_t(flags));
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xDEC1E, self)), want) << Hex(flags);
  }
}

// out = (y sin a' - cos a' x, -x sin a' - y cos a', 0) with a' = a - 0x4000.
TEST_F(AnimationControllerTest, RotatedDisplacement) {
  const uint32_t self = Controller();
  memory::StoreF32(owner + 124, 2.0f);
  memory::StoreF32(owner + 128, 3.0f);
  const uint32_t out = Alloc(12);
  // The third float starts as filler, so its 0 must have been written.
  memory::FillGuest(out, 0xEE, 12);
  Call<Thiscall, void(uint32_t, uint32_t, int16_t)>(0xDEC69, self, out, 0x4000);  // a' = 0: cos 1, sin 0
  EXPECT_EQ(memory::LoadF32(out), -2.0f);
  EXPECT_EQ(memory::LoadF32(out + 4), -3.0f);
  EXPECT_EQ(memory::LoadF32(out + 8), 0.0f);
  // As int16_t this is -0x8000, and taking off 0x4000 gives -0xC000, one full turn of 0x10000
  // short of 0x4000. With x = 2 and y = 3 that leaves y sin = 3 and -x sin = -2, compared with a
  // tolerance because the cosine need not be exactly 0.
  Call<Thiscall, void(uint32_t, uint32_t, int16_t)>(0xDEC69, self, out, int16_t(0x8000));  // a' = 0x4000: cos 0, sin 1
  EXPECT_NEAR(memory::LoadF32(out), 3.0f, 1e-6);
  EXPECT_NEAR(memory::LoadF32(out + 4), -2.0f, 1e-6);
}

// Index 0 is the most recently pushed track; an index equal to the count names none.
TEST_F(AnimationControllerTest, TrackWeightsCountFromTheTop) {
  const uint32_t self = Controller();
  Tracks(3);
  Call<Thiscall, void(uint32_t, uint8_t, float)>(0xDF722, self, 0, 0.75f);
  // Index 0 of three tracks is track 2, two strides of 32 bytes past the first.
  const uint32_t top = player + 8 + 64;
  EXPECT_EQ(memory::LoadF32(top + 8), 0.75f);
  EXPECT_EQ(memory::LoadF32(top + 12), 0.0f);
  Call<Thiscall, void(uint32_t, uint8_t, float)>(0xDF722, self, 2, 1.5f);
  EXPECT_EQ(memory::LoadF32(player + 8 + 8), 1.0f);
  EXPECT_EQ(memory::LoadF32(player + 8 + 12), 0.0f);
  Call<Thiscall, void(uint32_t, uint8_t, float)>(0xDF722, self, 1, -1.0f);
  EXPECT_EQ(memory::LoadF32(player + 40 + 8), 0.0f);
  // Index 3 equals the count and must change nothing. The planted weight here is the same 0.5 that
  // is passed in, so it is the rate of 3.0 checked below that shows no write took place.
  Call<Thiscall, void(uint32_t, uint8_t, float)>(0xDF722, self, 3, 0.5f);
  EXPECT_EQ(memory::LoadF32(player + 8 + 96 + 8), 0.5f);  // track 3 untouched (its planted 0.5)
  EXPECT_EQ(memory::LoadF32(player + 8 + 96 + 12), 3.0f);

  auto get = [&](uint8_t i) { return Call<Thiscall, double(uint32_t, uint8_t)>(0xDF77D, self, i); };
  EXPECT_EQ(get(0), 0.75);  // min(0.9, 0.75)
  EXPECT_EQ(get(2), double(0.9f));  // min(0.9, 1.0)
  EXPECT_EQ(get(1), 0.0);
  EXPECT_EQ(get(3), 1.0);
  // The smaller of the two weights is taken before clamping: min(-2, 0.75) clamps to 0, and
  // further down min(7, 3) = 3 clamps to 1.
  memory::StoreF32(top + 16, -2.0f);
  EXPECT_EQ(get(0), 0.0);
  memory::StoreF32(top + 16, 7.0f);
  memory::StoreF32(top + 8, 3.0f);
  EXPECT_EQ(get(0), 1.0);
  // With no tracks even index 0 names none: reading answers 1, and the write leaves the planted
  // 0.125 of the first track.
  Tracks(0);
  EXPECT_EQ(get(0), 1.0);
  Call<Thiscall, void(uint32_t, uint8_t, float)>(0xDF722, self, 0, 0.25f);
  EXPECT_EQ(memory::LoadF32(player + 8 + 8), 0.125f);
}

TEST_F(AnimationControllerTest, PlayerAndDriverConstruction) {
  Fake<Thiscall, uint32_t(uint32_t)>(0x14886, [this](uint32_t p) {
    Log("player " + Hex(p));
    // Sets a capacity of 1 so that the 8 read back proves the store comes after this constructor.
    memory::Store8(p + 5, 1);
    return p;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x1482C, [this](uint32_t t) {
    Log("track " + Hex(t));
    return t;
  });
  const uint32_t p = Alloc(264);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xDF6DA, p)), p);
  EXPECT_EQ(memory::Load8(p + 5), 8);
  std::vector<std::string> want = {"player " + Hex(p)};
  // Tracks 1 to 7; track 0 is left to the base constructor, which is faked here and logs no track.
  for (uint32_t i = 1; i < 8; ++i) want.push_back("track " + Hex(p + 8 + 32 * i));
  EXPECT_EQ(calls, want);

  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10566A, [this](uint32_t m, uint32_t o) {
    Log("route " + Hex(m) + " " + Hex(o));
    return m;
  });
  Fake<Thiscall, void(uint32_t)>(0x1037ED, [this](uint32_t m) {
    // m is the route at driver + 16, so these two loads read the driver's and the controller's
    // table words as they stand while the route is being destroyed.
    Log("route.dtor " + Hex(m) + " " + Hex(memory::Load32(m - 16)) + " " + Hex(memory::Load32(m - 12)));
  });
  const uint32_t d = Alloc(168);
  calls.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xDF7F1, d, owner)), d);
  EXPECT_EQ(memory::Load32(d), kAnimationDriverVtable);
  EXPECT_EQ(memory::Load32(d + 4), kAnimationControllerVtable);
  EXPECT_EQ(memory::Load32(d + 8), owner);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear " + Hex(player), "route " + Hex(d + 16) + " " + Hex(owner)}));
  // Both table words are spoiled first. The logged 1BA120 then shows the driver's restored before
  // the route goes, and the 2 shows the controller's still untouched; it is put back afterwards.
  memory::Store32(d, 1);
  memory::Store32(d + 4, 2);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xDED13, d);
  EXPECT_EQ(calls, (std::vector<std::string>{"route.dtor " + Hex(d + 16) + " 1BA120 2"}));
  EXPECT_EQ(memory::Load32(d + 4), kAnimationControllerVtable);
}

// The pose a drawing asks a character's animation driver for: its slot 7 is its controller, and
// the controller's slot 10 the no-animation player, the rest pose.
TEST_F(AnimationControllerTest, TheDriversPoseIsTheRestPose) {
  // Fills the table slots in guest memory, so the calls below can load an entry from slot 7 or 10
  // as guest code would. The driver is put together by hand, since neither slot reads anything but
  // the address it is given.
  dispatch::PlantVirtuals(kAnimationDriverVtable);
  dispatch::PlantVirtuals(kAnimationControllerVtable);
  const uint32_t d = Alloc(168);
  memory::Store32(d, kAnimationDriverVtable);
  memory::Store32(d + 4, kAnimationControllerVtable);
  const uint32_t pose = Call<Thiscall, uint32_t(uint32_t)>(memory::Load32(kAnimationDriverVtable + 4 * 7), d);
  EXPECT_EQ(pose, d + 4);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(memory::Load32(kAnimationControllerVtable + 4 * 10), pose)), 0x2ADB2Cu);
}

}  // namespace
}  // namespace world
