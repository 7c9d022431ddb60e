/*
 * Calls the hit, finish and owner operations by image address and checks what they pass on. The
 * guest routines they depend on are replaced by fakes that log a name, record or check the
 * arguments and give answers the test can set. SetUp builds one kind object, a target and an
 * attacker that the tests share, and plants the sound names in guest memory. The logs grow with
 * each call, so a test that loops over cases clears the ones it is about to compare.
 */
#include "title/effects/kind_contact_finish.h"

#include <string>
#include <vector>

#include "title/effects/test_kind_fx.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using testing_fx::FxEntry;
using testing_fx::KindFxTest;

// One recorded ApplyDamage call. The fields stand in argument order, since the fake fills them by
// position.
struct Damage {
  uint32_t target, attacker;
  float minimum, maximum;
  uint32_t flags, word, amountOut, stopOut, last;
};

class KindContactFinishTest : public KindFxTest {
 protected:
  void SetUp() override {
    // Must run first, because the lines below use the fixture's owner and ownerTable.
    KindFxTest::SetUp();
    // The 7.25 is the damage that ExpectShape looks for in both bounds.
    self = Kind(120, 2.5f, 7.25f);
    target = owner;  // the fixture's object: its render part answers slot 38
    attacker = Alloc(16);
    // The table pointer is what lets HitDamageFiltered make its virtual call on the attacker and
    // reach the fake for slot 42.
    memory::Store32(attacker, ownerTable);
    amount = Alloc(4);
    stop = Alloc(4);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t flags, uint32_t word, uint32_t am,
                        uint32_t st, uint32_t last) {
          calls.push_back("damage");
          damages.push_back({t, a, lo, hi, flags, word, am, st, last});
          // An unusual answer, so a test can tell that a hit member returned ApplyDamage's result
          // and not a value of its own.
          return 0x0DA3A6Eu;
        });
    // The arguments are checked inside the fake, so both hits that attach segment damage are held
    // to the same values.
    Fake<Cdecl, void(uint32_t, float, int32_t, float, int32_t, int32_t, int32_t)>(
        0x33278, [this](uint32_t o, float a, int32_t b, float cc, int32_t d, int32_t e, int32_t f) {
          calls.push_back("segment");
          EXPECT_EQ(o, target);
          EXPECT_EQ(a, 0.0f);
          EXPECT_EQ(b, 60);
          EXPECT_EQ(cc, 0.0f);
          EXPECT_EQ(d, 255);
          EXPECT_EQ(e, 100);
          EXPECT_EQ(f, 120);
        });
    Fake<Cdecl, void(uint32_t, int32_t, float)>(0x32FFB, [this](uint32_t o, int32_t w, float v) {
      calls.push_back("loopsound");
      EXPECT_EQ(o, target);
      EXPECT_EQ(w, 180);
      EXPECT_EQ(v, 0.0f);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x33313, [this](uint32_t o, uint32_t w, uint32_t bits, uint32_t kept, uint32_t value) {
          calls.push_back("stateflags");
          // The value is loaded during the call, because its address points into a guest stack
          // frame that ends when HitStateFlags returns.
          stateArgs = {o, w, bits, kept, memory::Load32(value)};
        });
    Fake<Cdecl, uint32_t(uint32_t)>(0xB88C7, [this](uint32_t o) {
      calls.push_back("hascomponent");
      EXPECT_EQ(o, target);
      return hasComponent ? 1u : 0u;
    });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [this](uint32_t o) {
      calls.push_back("mask");
      EXPECT_EQ(o, target);
      return targetMask;
    });
    Fake<Cdecl, void(uint32_t, float)>(0x2DF41, [this](uint32_t p, float scale) {
      // The point arrives as a guest address here, so its contents are copied at once.
      calls.push_back("burstscaled");
      burstScaled.push_back({memory::Ref<Vec3f>(p), scale});
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(FxEntry(42), [this](uint32_t a, uint32_t other) {
      calls.push_back("filter");
      EXPECT_EQ(a, attacker);
      EXPECT_EQ(other, target);
      return filterAnswer;
    });
    PlantString(0x1BC428, "effects");
    PlantString(0x1B72C0, "kinds");
    const std::pair<uint32_t, const char*> names[] = {
        {0x1E58E8, "boom"}, {0x1E58F0, "fizz"}, {0x1E58F4, "crack"}, {0x1E5908, "hum"}};
    // The planted word holds the address of the name, not its characters, hence the extra
    // allocation.
    for (const auto& [word, name] : names) PlantU32(word, AllocString(name));
  }
  uint32_t Hit(uint32_t at) {
    const uint32_t r =
        Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(at, self, attacker, target, amount,
                                                                                   stop);
    // The guest stack pointer must be back where it started, which also covers the frame that
    // HitStateFlags opens.
    EXPECT_EQ(c.esp, kStackTop);
    return r;
  }
  // Checks the arguments that the plain shapes share; the flags are the one part that varies.
  // HitDamageFiltered has other bounds and is checked by hand.
  void ExpectShape(const Damage& d, uint32_t flags) {
    EXPECT_EQ(d.target, target);
    EXPECT_EQ(d.attacker, attacker);
    EXPECT_EQ(d.minimum, 7.25f);  // the record's damage
    EXPECT_EQ(d.maximum, 7.25f);
    EXPECT_EQ(d.flags, flags);
    EXPECT_EQ(d.word, 0u);
    EXPECT_EQ(d.amountOut, amount);
    EXPECT_EQ(d.stopOut, stop);
    EXPECT_EQ(d.last, 0u);
  }

  uint32_t self = 0, target = 0, attacker = 0, amount = 0, stop = 0;
  // Zero means no state bit is set, so by default the tint is applied and HitStateFlags stops at
  // its first test.
  uint64_t targetMask = 0;
  bool hasComponent = false;
  uint32_t filterAnswer = 0;
  std::vector<Damage> damages;
  std::vector<uint32_t> stateArgs;
  std::vector<std::pair<Vec3f, float>> burstScaled;
};

TEST_F(KindContactFinishTest, HitShapesPassTheirFlagsAndAttachments) {
  struct Case {
    uint32_t at;
    bool damages;
    uint32_t flags;
    std::vector<std::string> order;
  };
  // The last column fixes the order as well as the presence of the calls: the loop sound follows
  // the damage, the segment precedes it.
  const std::vector<Case> cases = {
      {0xEC05B, true, 0, {"damage"}},
      {0xEDDC0, true, 1, {"damage"}},
      {0xEB382, true, 0x30, {"damage", "loopsound"}},
      {0xEBA0B, true, 0, {"segment", "damage"}},
      {0xEA535, false, 0, {"segment"}},
  };
  for (const Case& k : cases) {
    calls.clear(), damages.clear();
    const uint32_t r = Hit(k.at);
    EXPECT_EQ(Calls({"damage", "loopsound", "segment"}), k.order) << std::hex << k.at;
    ASSERT_EQ(damages.size(), k.damages ? 1u : 0u);
    if (k.damages) {
      ExpectShape(damages[0], k.flags);
      EXPECT_EQ(r, 0x0DA3A6Eu);  // what ApplyDamage answered
    }
  }
}

TEST_F(KindContactFinishTest, KindFlagsAddThePowerBitFromTheFlagWord) {
  struct Case {
    uint32_t word, flags;
  };
  // 0xFEFF has the low 16 bits set except bit 8, so it shows that no other bit there adds the
  // power flag.
  for (const Case k : {Case{0, 0x08000080}, Case{0x100, 0x08000880}, Case{0xFEFF, 0x08000080},
                       Case{0xFFFFFFFF, 0x08000880}}) {
    damages.clear();
    memory::Store32(self + 12, k.word);
    Hit(0xED98F);
    ASSERT_EQ(damages.size(), 1u);
    ExpectShape(damages[0], k.flags);
  }
}

TEST_F(KindContactFinishTest, TintUnlessStateBit33ThenDamageEitherWay) {
  // The mask is still 0 here, so the tint is expected, and before the damage.
  Hit(0xEAC4D);
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_EQ(colours[0], (std::pair<uint32_t, uint32_t>{12, 0x2D00FF78}));
  EXPECT_EQ(Calls({"render.12", "damage"}), (std::vector<std::string>{"render.12", "damage"}));
  ExpectShape(damages[0], 0);
  colours.clear(), damages.clear();
  targetMask = uint64_t(2) << 32;  // bit 33
  Hit(0xEAC4D);
  EXPECT_TRUE(colours.empty());
  ASSERT_EQ(damages.size(), 1u);
  ExpectShape(damages[0], 0);
  colours.clear();
  // With the other 63 bits set the tint still happens, so bit 33 alone suppresses it.
  targetMask = ~(uint64_t(2) << 32);  // every other bit
  Hit(0xEAC4D);
  EXPECT_EQ(colours.size(), 1u);
}

TEST_F(KindContactFinishTest, StateFlagsAttachOnlyWhenAllThreeTestsPass) {
  // A recognisable word that must arrive unchanged as the component's fourth argument.
  memory::Store32(self + 20, 0xABCD1234);
  struct Case {
    uint64_t mask;
    bool component, attached;
    size_t masks;
    bool asked;
  };
  // The masks column counts the mask queries and shows where the routine gives up. A target
  // without bit 36 ends after one query; one with bit 30 ends after two, without the component
  // question.
  const Case cases[] = {
      {uint64_t(1) << 36, false, true, 2, true},
      {uint64_t(1) << 36, true, false, 2, true},
      {(uint64_t(1) << 36) | (1u << 30), false, false, 2, false},
      {~(uint64_t(1) << 36), false, false, 1, false},
  };
  for (const Case& k : cases) {
    calls.clear(), stateArgs.clear();
    targetMask = k.mask;
    hasComponent = k.component;
    EXPECT_EQ(Hit(0xEC7D2), 0u);
    EXPECT_EQ(Logged("mask"), k.masks);
    EXPECT_EQ(Logged("hascomponent"), k.asked ? 1u : 0u);
    EXPECT_EQ(Logged("damage"), 0u);
    if (k.attached)
      EXPECT_EQ(stateArgs, (std::vector<uint32_t>{target, 0, 8, 0xABCD1234, 0x15C4394A}));
    else
      EXPECT_TRUE(stateArgs.empty());
  }
}

TEST_F(KindContactFinishTest, FilteredHitMarksAcceptedTargetsAndDamagesAll) {
  // 0x100 has a zero low byte and must still count as accepted.
  for (uint32_t answer : {0u, 1u, 0x100u}) {
    damages.clear();
    // A filler that is neither 0 nor 1, so a refused target can be seen to leave the byte alone.
    memory::Store8(self + 21, 0x5C);
    filterAnswer = answer;
    Hit(0xED3FC);
    EXPECT_EQ(memory::Load8(self + 21), answer ? 1 : 0x5C);
    ASSERT_EQ(damages.size(), 1u);
    // The bounds are two image constants here, not the record's 7.25.
    EXPECT_EQ(damages[0].minimum, Kv(0x1B4FD4));
    EXPECT_EQ(damages[0].maximum, Kv(0x1B49F4));
    EXPECT_EQ(damages[0].flags, 0u);
    EXPECT_EQ(damages[0].amountOut, amount);
    EXPECT_EQ(damages[0].stopOut, stop);
  }
}

TEST_F(KindContactFinishTest, FinishesLeaveABurstAndSoundsAndStopTheLoopOnce) {
  const Vec3f P = {10.0f, -20.0f, 30.0f};
  struct Case {
    uint32_t at, field;
    std::vector<std::string> sounds;
    bool scaledBurst;
    float burstSize;
  };
  const std::vector<Case> cases = {
      {0xEC08D, 20, {"effects/boom"}, true, 0},
      {0xED291, 88, {"effects/boom"}, true, 0},
      {0xED230, 84, {"effects/boom"}, false, 1.0f},
      {0xECD23, 24, {"effects/fizz", "effects/crack"}, false, Kv(0x1B49FC)},
  };
  for (const Case& k : cases) {
    for (int round = 0; round < 2; ++round) {
      found.clear(), sounds.clear(), stopped.clear(), bursts.clear(), burstScaled.clear();
      // The handle is planted in the first round alone; the second finds the -1 that the first
      // left behind.
      if (round == 0) memory::Store32(self + k.field, 0x31);
      Op(k.at, self, P, {0.0f, 4.0f, 0.0f});
      EXPECT_EQ(found, k.sounds) << std::hex << k.at;
      ASSERT_EQ(sounds.size(), k.sounds.size());
      for (const auto& s : sounds) {
        ExpectVec(s.p, P);
        EXPECT_EQ(s.volume, 1.0f);
      }
      EXPECT_EQ(sounds[0].item, 0x9001u);
      // The loop sound stops once; a second finish stops -1, which does nothing.
      EXPECT_EQ(stopped, (std::vector<int32_t>{round == 0 ? 0x31 : -1}));
      EXPECT_EQ(memory::Load32(self + k.field), 0xFFFFFFFFu);
      if (k.scaledBurst) {
        ASSERT_EQ(burstScaled.size(), 1u);
        ExpectVec(burstScaled[0].first, P);
        EXPECT_EQ(burstScaled[0].second, Kv(0x1B4990));
      } else {
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_EQ(bursts[0].size, k.burstSize);
        EXPECT_EQ(bursts[0].smoke | bursts[0].trail | bursts[0].shell | bursts[0].quiet, 0u);
        // The direction (0, 4, 0) normalises to +y, so the two-sound finish moves its burst along
        // y and the others stay at P. The sum is formed in double and rounded to float once.
        const float ahead = k.at == 0xECD23 ? float(P.y + double(Kv(0x1B3E48))) : P.y;
        ExpectVec(bursts[0].p, {P.x, ahead, P.z});
      }
    }
  }
}

TEST_F(KindContactFinishTest, OwnerSoundFinishKeepsNoLoop) {
  const Vec3f P = {1.0f, 2.0f, 3.0f};
  Op(0xED935, self, P, {0.0f, 0.0f, 1.0f});
  ASSERT_EQ(bursts.size(), 1u);
  ExpectVec(bursts[0].p, P);
  EXPECT_EQ(bursts[0].size, Kv(0x1B4944));
  EXPECT_EQ(bursts[0].smoke, 0u);
  EXPECT_EQ(bursts[0].trail, 0x451C68u);
  EXPECT_EQ(bursts[0].shell, 0x451C10u);
  EXPECT_EQ(bursts[0].quiet, 0u);
  EXPECT_EQ(found, (std::vector<std::string>{"kinds/hum"}));
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].emitter, owner);
  EXPECT_EQ(sounds[0].volume, 1.0f);
  // This finish has no loop handle, so nothing may be stopped.
  EXPECT_TRUE(stopped.empty());
}

TEST_F(KindContactFinishTest, TurnOwnerAddsExactly3000AndMarkDoneSetsItsByte) {
  // 0x1234 plus 3000 is 0x1DEC; 0xFF00 plus 3000 passes 0xFFFF and wraps to 0x0AB8.
  for (uint16_t h : {uint16_t(0x1234), uint16_t(0xFF00)}) {
    headingsSet.clear();
    ownerHeading = h;
    Op(0xED3D7, self, {}, {});
    ASSERT_EQ(headingsSet.size(), 1u);
    EXPECT_EQ(uint16_t(headingsSet[0]), uint16_t(h + 3000)) << h;
  }
  // In both rounds the heading is read through slot 3 and then set through slot 2.
  EXPECT_EQ(Calls({"owner."}), (std::vector<std::string>{"owner.3", "owner.2", "owner.3", "owner.2"}));
  Op(0xED3F5, self, {}, {});
  EXPECT_EQ(memory::Load8(self + 20), 1);
  // The byte next to the mark still has its earlier value, so the store was one byte wide.
  EXPECT_EQ(memory::Load8(self + 21), 0x5C);
}

}  // namespace
}  // namespace effects
