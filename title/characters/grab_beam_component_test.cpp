#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/characters/grab_beam_component.h"
#include "title/characters/npc_type11.h"
#include "title/characters/test_characters.h"

namespace characters::characters_testing {
namespace {

class GrabBeamTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    grabber = MakeObject({}, 1024);
    SetSlot(grabber, 3, Stub<Thiscall, uint16_t(uint32_t)>([](uint32_t) { return uint16_t(0); }));
    const uint32_t render = MakeObject({});
    SetSlot(render, 1, Returns(0x4444));
    SetSlot(grabber, 38, Returns(render));
    target = MakeObject({}, 2000);
    SetSlot(target, 3, Stub<Thiscall, uint16_t(uint32_t)>([](uint32_t) { return uint16_t(0); }));
    SetSlot(target, 5, Stub<Thiscall, double(uint32_t)>([](uint32_t) { return 2.0; }));
    SetSlot(target, 7, Stub<Thiscall, double(uint32_t)>([](uint32_t) { return 4.0; }));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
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
    Fake<Cdecl, void(uint32_t, float)>(dispatch::TitleEntry(17, 0xF80), [this](uint32_t p, float) {
      const math::Vec3f v = memory::Ref<math::Vec3f>(p);
      Log("burst " + std::to_string(v.x) + " " + std::to_string(v.z));
    });
    Fake<Cdecl, void(uint32_t, float)>(0xEF83F, [this](uint32_t, float) { Log("pair"); });
    Fake<Thiscall, uint32_t(uint32_t, int32_t)>(0x69B33, [this](uint32_t h, int32_t s) {
      Log("request " + Hex(h) + " " + std::to_string(s));
      return 1u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float mn, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
          Log("damage " + Hex(t) + " " + Hex(a) + " " + std::to_string(mn));
          return 1u;
        });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t a) { Log("delete " + Hex(a)); });
    beam = Alloc(sizeof(GrabBeamComponent));
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(kGrabBeamConstructAt, beam, grabber, target);
    calls.clear();
  }
  uint8_t Step() { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kGrabBeamUpdateAt, beam, 0u); }
  GrabBeamComponent& G() { return memory::Ref<GrabBeamComponent>(beam); }
  uint32_t grabber = 0, target = 0, beam = 0;
};

TEST_F(GrabBeamTest, ContactInTheFirstStepSeizesWithTheTipAtTheHands) {
  // The target's contact point (0, 0, 0 + 0.5 x 4) lies on the hands: distance 0.
  Game(target).position = {0.0f, 0.0f, 0.0f};
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(G().tip.z, 2.0f);  // t = 0: the tip is the hand point
  EXPECT_EQ(calls, (std::vector<std::string>{"node 1", "node 2", "burst 0.000000 2.000000", "pair",
                                             "request " + Hex(target) + " 10",
                                             "damage " + Hex(target) + " " + Hex(grabber) + " " +
                                                 std::to_string(kGrabDamage()),
                                             "delete " + Hex(beam)}));
}

TEST_F(GrabBeamTest, AHeroOutOfItsAlternativeModeEndsTheBeamAtOnce) {
  Game(target).stateMaskLow = 0x100000;
  Game(target).position = {50.0f, 0.0f, 0.0f};
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"delete " + Hex(beam)}));
}

TEST_F(GrabBeamTest, AMissedSweepEndsWithItsEffectsButNoSeizure) {
  Game(target).position = {50.0f, 0.0f, 0.0f};
  ASSERT_EQ(Step(), 1);  // the end point is fixed beside the target, which then moves away
  Game(target).position = {50.0f, 40.0f, 0.0f};
  int steps = 1;
  while (Step() != 0) ++steps;
  // t reaches the limit after limit / rate steps.
  EXPECT_EQ(steps, int(kGrabSweepLimit() / kGrabSweepRate()));
  std::vector<std::string> tail(calls.end() - 3, calls.end());
  EXPECT_EQ(tail[1], "pair");
  EXPECT_EQ(tail[2], "delete " + Hex(beam));
  for (const auto& l : calls) EXPECT_NE(l.rfind("damage", 0), 0u);
}

}  // namespace
}  // namespace characters::characters_testing
