/*
 * Runs the grab beam's guest entries against a faked world and checks its life from attachment
 * through sweeping and drawing to deletion. The fakes feed fixed values into the beam's formulas,
 * and many append a line to calls, so comparing the log checks the order of steps as well as their
 * arguments. GrabBeamTest builds a grabber, a target and a constructed beam before each test;
 * GrabBeamDrawTest adds recorders for sprites and lines on top. Many expected values are computed
 * from the constants the beam itself reads, so they follow when a constant changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "title/characters/grab_beam_component.h"
#include "title/characters/npc_type11.h"
#include "title/characters/test_characters.h"
#include "title/math/random.h"

namespace characters::characters_testing {
namespace {

class GrabBeamTest : public CharactersTest {
 protected:
  // The beam is constructed last, once its surroundings are faked, and clearing calls at the end
  // leaves each test a log of its own actions.
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    grabber = MakeObject({}, 1024);
    SetSlot(grabber, 3, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t self) {
              EXPECT_EQ(self, grabber);
              return uint16_t(0);
            }));
    const uint32_t render = MakeObject({});
    // 0x4444 is reached through the grabber's slot 38 and then the render object's slot 1; the
    // node fake checks for it, which proves both lookups.
    SetSlot(render, 1, Returns(0x4444));
    SetSlot(grabber, 38, Returns(render));
    target = MakeObject({}, 2000);
    SetSlot(target, 3, Stub<Thiscall, uint16_t(uint32_t)>([this](uint32_t self) {
              EXPECT_EQ(self, target);
              return uint16_t(0);
            }));
    // A radius of 2 makes the contact distance 3 with a contact factor of 1.5.
    SetSlot(target, 5, Stub<Thiscall, double(uint32_t)>([this](uint32_t self) {
              EXPECT_EQ(self, target);
              return 2.0;
            }));
    // A height of 4 puts the target's middle 2 above its position, level with the hands.
    SetSlot(target, 7, Stub<Thiscall, double(uint32_t)>([this](uint32_t self) {
              EXPECT_EQ(self, target);
              return 4.0;
            }));
    // The target's facing and the grabber's.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_TRUE(o == target || o == grabber) << Hex(o);
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    // Writes +y to out whatever the input, so the side offset is fixed: 1 x radius 2 x jitter 0.5
    // moves the end point by 1 in y. The forward fraction stays random.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {0.0f, 1.0f, 0.0f};
      return out;
    });
    // Both hands at (0, 0, 2): the hand point is there too.
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [this](uint32_t model, float, float, float, int32_t, uint32_t, int32_t node, uint32_t out, uint32_t, float) {
          EXPECT_EQ(model, 0x4444u);
          Log("node " + std::to_string(node));
          memory::Ref<math::Vec3f>(out) = {0.0f, 0.0f, 2.0f};
        });
    // The effects at the tip: the impact burst with the contact factor, the pair with the
    // effect value.
    Fake<Cdecl, void(uint32_t, float)>(0xEF112, [this](uint32_t p, float f) {
      EXPECT_EQ(f, kGrabContactFactor());
      const math::Vec3f v = memory::Ref<math::Vec3f>(p);
      Log("burst " + std::to_string(v.x) + " " + std::to_string(v.z));
    });
    Fake<Cdecl, void(uint32_t, float)>(0xEF83F, [this](uint32_t p, float f) {
      EXPECT_EQ(f, kGrabEffectValue());
      const math::Vec3f& v = memory::Ref<math::Vec3f>(p);
      const math::Vec3f& tip = G().tip;
      EXPECT_TRUE(v.x == tip.x && v.y == tip.y && v.z == tip.z);
      Log("pair");
    });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [this](uint32_t h, int32_t s) {
      Log("request " + Hex(h) + " " + std::to_string(s));
      return 1u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float mn, float mx, uint32_t kind, uint32_t, uint32_t amountOut,
                        uint32_t resultOut, uint32_t impulse) {
          EXPECT_EQ(mx, mn);
          EXPECT_EQ(kind, 0u);
          EXPECT_EQ(amountOut | resultOut | impulse, 0u) << "no outputs, no impulse";
          Log("damage " + Hex(t) + " " + Hex(a) + " " + std::to_string(mn));
          return 1u;
        });
    // Logs without freeing, so a test can still read the beam's fields after it has ended.
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t a) { Log("delete " + Hex(a)); });
    beam = AllocFilled(sizeof(GrabBeamComponent));
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kGrabBeamConstructAt, beam, grabber, target);
    calls.clear();
  }
  // The record argument is 0 because Update does not read it.
  uint8_t Step() { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kGrabBeamUpdateAt, beam, 0u); }
  GrabBeamComponent& G() { return memory::Ref<GrabBeamComponent>(beam); }
  uint32_t grabber = 0, target = 0, beam = 0;
};

TEST_F(GrabBeamTest, ContactInTheFirstStepSeizesWithTheTipAtTheHands) {
  // The target's contact point (0, 0, 0 + 0.5 x 4) lies on the hands: distance 0.
  Game(target).position = {0.0f, 0.0f, 0.0f};
  // The first step both fixes the end point and tests contact, so a target at the hands is seized
  // before the sweep advances. The log pins the order: effects, state request, damage, and
  // deletion last.
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(G().tip.z, 2.0f);  // t = 0: the tip is the hand point
  EXPECT_EQ(calls, (std::vector<std::string>{"node 1", "node 2", "burst 0.000000 2.000000", "pair",
                                             "request " + Hex(target) + " 10",
                                             "damage " + Hex(target) + " " + Hex(grabber) + " " +
                                                 std::to_string(kGrabDamage()),
                                             "delete " + Hex(beam)}));
}

TEST_F(GrabBeamTest, AHeroOutOfItsAlternativeModeEndsTheBeamAtOnce) {
  // The expected log has no node or effect lines, as this ending comes before the hand point is
  // computed.
  Game(target).stateMaskLow = 0x100000;
  Game(target).position = {50.0f, 0.0f, 0.0f};
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"delete " + Hex(beam)}));
}

TEST_F(GrabBeamTest, AMissedSweepEndsWithItsEffectsButNoSeizure) {
  Game(target).position = {50.0f, 0.0f, 0.0f};
  // The end point now lies at x 48 to 49, y 1, z 2: x is 50 plus a random 0 to 1, less 2 for the
  // grabber's facing.
  ASSERT_EQ(Step(), 1);  // the end point is fixed beside the target, which then moves away
  // At y 40 the target stays far beyond the contact distance of 3 for the whole sweep, as the tip
  // goes no further than y 1.
  Game(target).position = {50.0f, 40.0f, 0.0f};
  int steps = 1;
  while (Step() != 0) ++steps;
  // t reaches the limit after limit / rate steps.
  EXPECT_EQ(steps, int(kGrabSweepLimit() / kGrabSweepRate()));
  // The last three entries are burst, pair and delete. The burst is not compared, since its
  // position depends on the random fraction.
  std::vector<std::string> tail(calls.end() - 3, calls.end());
  EXPECT_EQ(tail[1], "pair");
  EXPECT_EQ(tail[2], "delete " + Hex(beam));
  for (const auto& l : calls) EXPECT_NE(l.rfind("damage", 0), 0u);
}

}  // namespace
}  // namespace characters::characters_testing

namespace characters::characters_testing {
namespace {

class GrabBeamDrawTest : public GrabBeamTest {
 protected:
  void SetUp() override {
    // Runs first so that the fake below replaces the base fixture's constant one; Draw reads the
    // vector back after it is normalised in place, and needs its real direction.
    GrabBeamTest::SetUp();
    // Normalises in place and hands out a copy.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t self, uint32_t out) {
      math::Vec3f& v = memory::Ref<math::Vec3f>(self);
      const double n = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
      v = {float(v.x / n), float(v.y / n), float(v.z / n)};
      memory::Ref<math::Vec3f>(out) = v;
      return out;
    });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float y, float z, float a, float size, int32_t r, int32_t g, int32_t b, int32_t al,
                        uint32_t tex, int32_t rot, int32_t fl) {
          EXPECT_EQ(a, kGrabSpriteConstant());
          EXPECT_EQ((std::vector<int32_t>{r, g, b, al, int32_t(tex), rot, fl}),
                    (std::vector<int32_t>{92, 128, 196, 25, 0x5150, 0, 0}));
          sprites.push_back({x, y, z, size});
        });
    Fake<Cdecl, void(float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t, uint32_t, uint32_t)>(
        0x5E834, [this](float ax, float ay, float az, float bx, float by, float bz, uint32_t r1, uint32_t g1, uint32_t b1,
                        uint32_t a1, uint32_t r2, uint32_t g2, uint32_t b2, uint32_t a2, uint32_t v) {
          EXPECT_EQ((std::vector<uint32_t>{r1, g1, b1, a1, r2, g2, b2, a2, v}),
                    (std::vector<uint32_t>{100, 100, 200, 64, 0, 0, 255, 0, 0}));
          lines.push_back({ax, ay, az, bx, by, bz});
        });
    // A recognisable value, so the sprite fake can tell that Draw passes this global on.
    GrabSpriteTexture = 0x5150;
  }
  void Draw() { Call<Thiscall, void(uint32_t)>(kGrabBeamDrawAt, beam); }
  std::vector<std::vector<float>> sprites, lines;
};

TEST_F(GrabBeamDrawTest, NothingIsDrawnBeforeTheFirstStepHasRun) {
  // The two points differ, so an empty result comes from the frame count of 0 and not from a beam
  // without length.
  G().handPoint = {0.0f, 0.0f, 2.0f};
  G().tip = {3.0f, 4.0f, 2.0f};
  G().sweepFrames = 0;
  Draw();
  // The list's draw walk reaches it through its draw slot too.
  Call<Thiscall, void(uint32_t)>(core::VirtualSlot(beam, kGrabBeamDrawSlot), beam);
  EXPECT_TRUE(sprites.empty());
  EXPECT_TRUE(lines.empty());
}

TEST_F(GrabBeamDrawTest, SpritesShrinkAlongTheBeamAndSparksRunFromAroundTheHandsToTheTip) {
  G().handPoint = {0.0f, 0.0f, 2.0f};
  G().tip = {3.0f, 4.0f, 2.0f};
  G().sweepFrames = 3;
  math::RandomState = 12345;
  // Called through the virtual slot instead of the entry address, which also checks that the class
  // table holds Draw there.
  Call<Thiscall, void(uint32_t)>(core::VirtualSlot(beam, kGrabBeamDrawSlot), beam);
  // The horizontal length 5 (plus the pad) at the spacing's steps from 0 to 5.
  const double length = 5.0 + kGrabDrawLengthPad(), spacing = kGrabSpriteSpacing();
  // floor(5.01 / 0.5) + 1 gives 11 sprites, at 0, 0.5 and so on up to 5.0.
  const size_t n = size_t(std::floor(length / spacing)) + 1;
  ASSERT_EQ(sprites.size(), n);
  for (size_t i = 0; i < n; ++i) {
    const double s = spacing * double(i);
    EXPECT_NEAR(sprites[i][0], 0.6 * s, 1e-4) << i;
    EXPECT_NEAR(sprites[i][1], 0.8 * s, 1e-4) << i;
    EXPECT_NEAR(sprites[i][2], 2.0, 1e-4) << i;
    const double f = kGrabSweepLimit() - double(i) * (spacing / length);
    EXPECT_NEAR(sprites[i][3], std::max(f * kGrabSpriteSize(), double(kGrabSpriteMinSize())), 1e-4) << i;
  }
  // At the eleventh sprite f is 1 - 10 x 0.5 / 5.01, about 0.002, so the size would be 0.003 and
  // the minimum applies.
  EXPECT_EQ(sprites.back()[3], kGrabSpriteMinSize());
  ASSERT_EQ(lines.size(), 45u);
  for (const auto& l : lines) {
    EXPECT_LE(std::hypot(l[0], l[1]), spacing + 1e-4);
    EXPECT_LE(std::fabs(l[2] - 2.0), spacing * kGrabSparkHeightFactor() + 1e-4);
    EXPECT_EQ((std::vector<float>{l[3], l[4], l[5]}), (std::vector<float>{3.0f, 4.0f, 2.0f}));
  }
  // Three draws of the global generator per spark.
  uint32_t r = 12345;
  // Replays 45 x 3 steps from the same seed; an extra or missing draw would leave another state.
  for (int i = 0; i < 135; ++i) r = r * 1664525u + 1013904223u;
  EXPECT_EQ(math::RandomState.Get(), r);
}

TEST_F(GrabBeamDrawTest, ASteepBeamDrawsItsSpritesShortOfTheTip) {
  G().handPoint = {0.0f, 0.0f, 0.0f};
  G().tip = {0.3f, 0.4f, 10.0f};
  G().sweepFrames = 1;
  Draw();
  // A horizontal length of 0.5: sprites at 0 and at one spacing along the steep direction.
  ASSERT_EQ(sprites.size(), 2u);
  // The beam's full length is sqrt(100.25), about 10.01, so the second sprite sits near z 0.499
  // while the tip is at 10.
  EXPECT_NEAR(sprites[1][2], kGrabSpriteSpacing() * 10.0 / std::sqrt(100.25), 1e-4);
}

}  // namespace
}  // namespace characters::characters_testing

namespace characters::characters_testing {
namespace {

// Attaching the grab beam: refused when the target's list already finds a grab beam or a beam
// tether; otherwise a new component (OperatorNew) built with grabber and target and added to
// the grabber's list: 1 when accepted, 0 (and the component deleted) when refused.
TEST_F(GrabBeamTest, AttachingTheBeamChecksTheTargetAndAddsToTheGrabber) {
  // Separate lists let the fakes tell a lookup on the target from an addition to the grabber.
  const uint32_t targetList = MakeObject({}), grabberList = MakeObject({});
  SetSlot(target, 41, Returns(targetList));
  SetSlot(grabber, 41, Returns(grabberList));
  uint32_t carried = 0, built = 0;
  bool accepts = true;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10538A, [&, this](uint32_t l, uint32_t type) {
    EXPECT_EQ(l, targetList);
    Log(type == GrabBeamComponentType() ? "find grab" : type == BeamTetherComponentType() ? "find tether" : "find other");
    // carried is the type the target's list claims to hold, and the nonzero result stands for a
    // component found.
    return type == carried ? 0x7B7Bu : 0u;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [&, this](uint32_t size) {
    EXPECT_EQ(size, uint32_t(sizeof(GrabBeamComponent)));
    Log("new");
    return built = AllocFilled(size);
  });
  Fake<Thiscall, uint8_t(uint32_t, uint32_t)>(0x1052A9, [&, this](uint32_t l, uint32_t k) {
    EXPECT_EQ(l, grabberList);
    EXPECT_EQ(k, built);
    Log("add");
    return uint8_t(accepts ? 1 : 0);
  });
  struct Case {
    uint32_t carried;
    bool accepts;
    uint8_t result;
    std::vector<std::string> steps;
  } cases[] = {
      {GrabBeamComponentType(), true, 0, {"find grab"}},
      {BeamTetherComponentType(), true, 0, {"find grab", "find tether"}},
      {0, true, 1, {"find grab", "find tether", "new", "add"}},
      {0, false, 0, {"find grab", "find tether", "new", "add", "delete"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.steps.size());
    carried = k.carried;
    accepts = k.accepts;
    // Reset so that a delete is matched only against a component built in this pass.
    built = 0;
    calls.clear();
    // The stack pointer has to be back at this value after the call, so arguments and temporaries
    // are given back on each path.
    const uint32_t esp = c.esp;
    EXPECT_EQ((Call<Cdecl, uint8_t(uint32_t, uint32_t)>(kNpcType11GrabBeamAttachAt, grabber, target)), k.result);
    EXPECT_EQ(c.esp, esp);
    std::vector<std::string> steps;
    // Other fakes log too, so the log is filtered down to these steps, and a delete counts just
    // for the built address.
    for (const std::string& s : calls)
      if (s.rfind("find", 0) == 0 || s == "new" || s == "add") steps.push_back(s);
      else if (built != 0 && s == "delete " + Hex(built)) steps.push_back("delete");
    EXPECT_EQ(steps, k.steps);
    if (k.result == 1) {
      // Read only on success, since a refused beam has been deleted. Both handles must resolve to
      // the objects passed in.
      EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xCE880, built + offsetof(GrabBeamComponent, grabber))), grabber);
      EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xCE880, built + offsetof(GrabBeamComponent, target))), target);
    }
  }
}

}  // namespace
}  // namespace characters::characters_testing
