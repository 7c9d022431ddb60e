/*
 * Runs the part's routines by their guest addresses on a block of guest memory and checks what
 * they write, return and call. The animation player, the sine and cosine and the free routine are
 * replaced by fakes that log their arguments or return fixed values, so just the part's own
 * arithmetic and call order are under test. The fixture plants the image constants and fills the
 * part with a known byte, which makes an unwanted or forgotten write visible. Values are exact
 * binary fractions, so floats can be compared for equality.
 */
#include "title/members/animated_part.h"

#include "title/members/test_members.h"

namespace members {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using members_testing::Hex;
using members_testing::MembersTest;

// Shares one 284-byte part at p; its helpers address tracks from the bottom, while the routines
// under test count from the top.
class AnimatedPartPlaybackTest : public MembersTest {
 protected:
  void SetUp() override {
    MembersTest::SetUp();
    // One, the weight ceiling and the motion scale. Their differing values show which limit a
    // routine applied: the setter stops at 0.875, the getter at 1.
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1BD348, 0.875f);
    PlantF32(0x1B4948, 0.5f);
    // The part is filled but not constructed, so each test must set the trackCount or flags it
    // relies on.
    p = Filled(284, 0x6A);
  }
  AnimatedPart& P() { return memory::Ref<AnimatedPart>(p); }
  float Weight(int track) { return memory::LoadF32(p + 12 + 32 * track + 8); }
  float Rate(int track) { return memory::LoadF32(p + 12 + 32 * track + 12); }
  // Writes the two floats at +8 and +16 whose minimum the getter takes, leaving +12 alone.
  void SetWeights(int track, float w, float second) {
    memory::StoreF32(p + 12 + 32 * track + 8, w);
    memory::StoreF32(p + 12 + 32 * track + 16, second);
  }
  uint32_t p = 0;
};

TEST_F(AnimatedPartPlaybackTest, BuiltResetAndDestroyed) {
  Fake<Thiscall, uint32_t(uint32_t)>(0xDF6DA, [this](uint32_t player) {
    // Logging the vtable at this moment proves that it was stored before the player was built.
    Log("tracks " + std::to_string(player - p) + " " + Hex(P().vtable));
    return player;
  });
  Fake<Cdecl, void(uint32_t)>(0x1438A, [this](uint32_t player) {
    // The logged result reveals the order: 0 means the outputs were zeroed before the clear, 77
    // that the clear came first.
    Log("clear " + std::to_string(player - p) + " " + std::to_string(P().result));
  });
  Fake<Thiscall, void(uint32_t)>(0x146F7, [this](uint32_t player) { Log("reset " + std::to_string(player - p)); });
  std::vector<uint32_t> freed;
  Fake<Cdecl, void(uint32_t)>(0x558B5, [&](uint32_t a) { freed.push_back(a); });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x106A8C, p)), p);
  EXPECT_EQ(calls, (std::vector<std::string>{"tracks 4 " + Hex(kAnimatedPartVtable), "clear 4 0"}));
  EXPECT_EQ(P().motion[0], 0.0f);
  EXPECT_EQ(P().motion[1], 0.0f);
  EXPECT_EQ(P().turn, 0);
  // The fill survives in the padding, so turn is written as 16 bits and not as a whole word.
  EXPECT_EQ(P().pad278, 0x6A6A);
  // Reset clears the player and the outputs.
  P().motion[0] = 3.0f;
  P().motion[1] = 4.0f;
  P().turn = 0x123;
  P().result = 77;
  calls.clear();
  // A stale value in eax makes sure that the 0 comes from Reset itself.
  c.eax = 0x5555;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x1040B1, p)), 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear 4 77"}));
  EXPECT_EQ(P().motion[0], 0.0f);
  EXPECT_EQ(P().motion[1], 0.0f);
  EXPECT_EQ(P().turn, 0);
  EXPECT_EQ(P().result, 0);
  for (uint32_t flags : {0u, 1u}) {
    calls.clear();
    freed.clear();
    // A wrong vtable shows that destruction writes the part's own back, whether or not the memory
    // is freed.
    P().vtable = 0x99;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x106ACD, p, flags)), p);
    EXPECT_EQ(calls, (std::vector<std::string>{"reset 4"}));
    EXPECT_EQ(P().vtable, kAnimatedPartVtable);
    EXPECT_EQ(freed, flags ? std::vector<uint32_t>{p} : std::vector<uint32_t>{});
  }
}

TEST_F(AnimatedPartPlaybackTest, TrackWeightsCountFromTheTop) {
  P().trackCount = 3;
  struct Set {
    uint32_t k;
    float w;
    int track;  // -1: no track changes
    float stored;
  };
  // The cases cover both clamps, a k equal to the count, and 0x102, whose low byte 2 picks track 0
  // of three.
  for (const Set& s : {Set{0, 0.25f, 2, 0.25f}, Set{2, 0.5f, 0, 0.5f}, Set{1, -0.75f, 1, 0.0f}, Set{0, 0.875f, 2, 0.875f},
                       Set{0, 3.0f, 2, 0.875f}, Set{3, 0.25f, -1, 0.0f}, Set{0xFF, 0.25f, -1, 0.0f},
                       Set{0x102, 0.125f, 0, 0.125f}}) {
    SCOPED_TRACE(testing::Message() << s.k << " " << s.w);
    // Four tracks are seeded though three are in use, so a write beyond trackCount would show.
    // Each has its own weight, which tells them apart.
    for (int t = 0; t < 4; ++t) {
      memory::StoreF32(p + 12 + 32 * t + 8, 9.0f + t);
      memory::StoreF32(p + 12 + 32 * t + 12, 0.5f);
    }
    Call<Thiscall, void(uint32_t, uint32_t, float)>(0x106AE9, p, s.k, s.w);
    for (int t = 0; t < 4; ++t) {
      EXPECT_EQ(Weight(t), t == s.track ? s.stored : 9.0f + t) << t;
      EXPECT_EQ(Rate(t), t == s.track ? 0.0f : 0.5f) << t;
    }
  }
  struct Get {
    uint8_t count;
    uint32_t k;
    float weight, second;
    float result;
  };
  // No tracks or a k out of range gives 1. Otherwise the smaller float wins and is clamped: 1.5
  // and 2.0 give 1, -0.5 and 0.5 give 0.
  for (const Get& g : {Get{0, 0, 0.5f, 0.5f, 1.0f}, Get{3, 3, 0.5f, 0.5f, 1.0f}, Get{3, 0xFF, 0.5f, 0.5f, 1.0f},
                       Get{3, 0, 0.5f, 0.25f, 0.25f}, Get{3, 0, 0.25f, 0.5f, 0.25f}, Get{3, 0, -0.5f, 0.5f, 0.0f},
                       Get{3, 0, 1.5f, 2.0f, 1.0f}, Get{3, 0, 1.0f, 1.0f, 1.0f}, Get{3, 0, 0.0f, 0.0f, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << int(g.count) << " " << g.k << " " << g.weight << " " << g.second);
    P().trackCount = g.count;
    // The other tracks hold 0.625, a value no case expects, so reading the wrong track fails.
    for (int t = 0; t < 3; ++t) SetWeights(t, 0.625f, 0.625f);
    SetWeights(2, g.weight, g.second);
    EXPECT_EQ(float(Call<Thiscall, double(uint32_t, uint32_t)>(0x106B33, p, g.k)), g.result);
  }
  // The bottom track is k = count - 1.
  P().trackCount = 3;
  SetWeights(0, 0.375f, 0.5f);
  EXPECT_EQ(float(Call<Thiscall, double(uint32_t, uint32_t)>(0x106B33, p, 2u)), 0.375f);
}

TEST_F(AnimatedPartPlaybackTest, UpdateScalesTheMotionAndDetachesOutsideTheActiveList) {
  FakeStateMask();
  const uint32_t owner = MakeOwner({});
  Game(owner).position = {11.0f, 12.0f, 13.0f};
  // Slot 15 supplies the object scale of 2 used in the expected motion.
  SetSlot(owner, 15, AskedOf<double>(owner, [] { return 2.0; }));
  std::vector<std::string> log;
  Fake<Cdecl, uint32_t(uint32_t, float, uint32_t, uint32_t, uint32_t)>(
      0x16073, [&](uint32_t player, float rate, uint32_t pos, uint32_t motion, uint32_t turn) {
        const math::Vec3f v = memory::Ref<math::Vec3f>(pos);
        EXPECT_NE(pos, owner + 56);  // a copy of the position
        log.push_back("update " + std::to_string(player - p) + " " + std::to_string(rate) + " " + std::to_string(v.x) +
                      " " + std::to_string(v.y) + " " + std::to_string(v.z) + " " + std::to_string(motion - p) + " " +
                      std::to_string(turn - p));
        // Motion and turn are written through the addresses Update passed, as the player would do,
        // so the scaling has known inputs.
        memory::StoreF32(motion, 3.0f);
        memory::StoreF32(motion + 4, -5.0f);
        memory::Store16(turn, 0xC123);
        // The high half is noise that must be dropped; the low half 0xFFFE must come back as -2.
        return 0x5678FFFEu;
      });
  Fake<Cdecl, void(uint32_t)>(0x14778, [&](uint32_t player) { log.push_back("detach " + std::to_string(player - p)); });
  const uint32_t record = Filled(28, 0x12);
  // Just the first word of the record is a real address; the rest stays filler.
  memory::Store32(record, owner);
  // 0x10 has the bit that keeps the player attached and 0x40 lacks it, so the second pass alone
  // expects a detach, logged after the update.
  for (uint32_t mask : {0x10u, 0x40u}) {
    SCOPED_TRACE(mask);
    log.clear();
    Game(owner).stateMaskLow = mask;
    Call<Thiscall, void(uint32_t, uint32_t, float)>(0x1040F4, p, record, 1.5f);
    std::vector<std::string> expected = {"update 4 1.500000 11.000000 12.000000 13.000000 268 276"};
    if (mask != 0x10) expected.push_back("detach 4");
    EXPECT_EQ(log, expected);
    // k = 0.5 x (1.5 x 2)
    EXPECT_EQ(P().motion[0], 4.5f);
    // -5 times 1.5; the sign must survive the scaling.
    EXPECT_EQ(P().motion[1], -7.5f);
    EXPECT_EQ(P().result, -2);
    EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0x10439A, p)), -2);
    // 0xC123 is negative as a 16-bit number, so this fails if GetTurn extends the sign.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0x104392, p)), 0xC123u);
  }
  // The stack space taken for the position copy must be given back on both passes.
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(AnimatedPartPlaybackTest, MotionTurnsByTheAngle) {
  std::vector<uint32_t> angles;
  // Fixed results that no real angle would produce together keep the arithmetic check apart from
  // the angle check.
  Fake<Cdecl, double(uint32_t)>(0x37520, [&](uint32_t a) {
    angles.push_back(a);
    return 0.5;
  });
  Fake<Cdecl, double(uint32_t)>(0x3748B, [&](uint32_t a) {
    angles.push_back(a);
    return -0.25;
  });
  P().motion[0] = 4.0f;
  P().motion[1] = 6.0f;
  struct Case {
    uint32_t angle, passed;
  };
  // The angle passed on is the given one minus 0x4000 in 16 bits: 0x1000 becomes 0xD000, and
  // 0x3FFF wraps to 0xFFFF.
  for (const Case& k : {Case{0x1000, 0xD000}, Case{0x4000, 0}, Case{0x3FFF, 0xFFFF}}) {
    angles.clear();
    // Filling the output first proves that z is really written as 0.
    const uint32_t out = Filled(12, 0x77);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1042FC, p, out, k.angle)), out);
    EXPECT_EQ(angles, (std::vector<uint32_t>{k.passed, k.passed}));
    // (6 x 0.5 - (-0.25) x 4, -(4 x 0.5) - 6 x (-0.25), 0)
    EXPECT_EQ(memory::LoadF32(out), 4.0f);
    EXPECT_EQ(memory::LoadF32(out + 4), -0.5f);
    EXPECT_EQ(memory::LoadF32(out + 8), 0.0f);
  }
  // Flag tests.
  P().playFlags = 0x8420;
  // 0x10020 matches through its low half, 0x20.
  for (uint32_t mask : {0x20u, 0x400u, 0x8000u, 0x10020u}) EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1042E8, p, mask)), 1u);
  // 0x1BDF has many bits but none of those in 0x8420, and 0x10000 lies wholly above the 16 bits
  // tested.
  for (uint32_t mask : {0x1u, 0x1BDFu, 0x10000u}) EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1042E8, p, mask)), 0u);
}

}  // namespace
}  // namespace members
