/*
 * Drives an AreaParticleEmitter through its guest routine addresses, with the base class, the
 * random generator and the particle emission replaced by fakes. The fixture fixes the position,
 * the size and two perpendicular axes, and feeds the random draws from a short repeating list, so
 * that each expected point can be worked out by hand. Tests set the enabled byte, run an update
 * and compare the number of draws and the logged calls.
 */
#include "title/world/area_particle_emitter.h"

#include <cstring>

#include "title/world/test_level_hazards.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using test_hazards::HazardTest;
using test_hazards::HzHex;
using test_hazards::HzNum;

class AreaParticleEmitterTest : public HazardTest {
 protected:
  void SetUp() override {
    HazardTest::SetUp();
    PlantString(0x1B3D88, "size");
    PlantF32(0x1B4994, 2.0f);
    PlantF32(0x1B7F50, 0.5f);
    PlantF32(0x1B49F4, 3.0f);
    FakeBase();
    FakeEmit();
    // Slot 5 answers the size. It reaches 4 units to each side of the centre, so it scales both
    // axis vectors below to length 4.
    self = MakeObject(96, {10.0f, 20.0f, 30.0f}, {{5, Stub<double(uint32_t)>([this](uint32_t o) {
                                                    EXPECT_EQ(o, self);
                                                    Log("size");
                                                    return 4.0;
                                                  })}});
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, self);
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, self);
      memory::Ref<math::Vec3f>(out) = {0.0f, -1.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      EXPECT_EQ(o, self);
      // The list wraps after three draws and a particle uses three, so all 50 particles of an
      // update get the same triple.
      const double v = draws[size_t(drawCount) % draws.size()];
      ++drawCount;
      return v;
    });
  }
  void Update() { Call<Thiscall, void(uint32_t)>(0xFE47B, self); }
  AreaParticleEmitter& E() { return memory::Ref<AreaParticleEmitter>(self); }

  uint32_t self = 0;
  std::vector<double> draws = {0.75, 0.25, 0.5};
  int drawCount = 0;
};

TEST_F(AreaParticleEmitterTest, Constructs) {
  // Fills the enabled byte and the seven bytes behind it, so the checks at the end can tell
  // written bytes from untouched ones.
  memory::FillGuest(self + 88, 0x6B, 8);
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t props) {
        EXPECT_EQ(o, self);
        Log("game object " + HzHex(name) + " " + HzNum(x) + "," + HzNum(y) + "," + HzNum(z) + " " +
            std::to_string(props != 0));
        return self;
      });
  // The heading is passed as a whole word, so 0x3456 must arrive unchanged.
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A186, [this](uint32_t o, uint32_t v) {
    EXPECT_EQ(o, self);
    Log("heading " + HzHex(v));
  });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A1CB, [this](uint32_t o, uint32_t v) {
    EXPECT_EQ(o, self);
    float f;
    std::memcpy(&f, &v, 4);
    Log("size " + HzNum(f));
  });
  struct Case {
    std::vector<std::string> props;
    float size;
  };
  // A size below the smallest is raised to it.
  for (const Case& k : std::vector<Case>{{{"size=5.5"}, 5.5f}, {{"size=1.5"}, 2.0f}, {{}, 2.0f}}) {
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, int32_t)>(
                  0xFE3E7, self, 0x4E4E, 1.0f, 2.0f, 3.0f, Properties(k.props), 0x3456)),
              self);
    EXPECT_EQ(calls, (std::vector<std::string>{"game object 4E4E 1,2,3 1", "heading 3456", "size " + HzNum(k.size),
                                               "list 10 " + HzHex(self), "mask " + HzHex(self) + " 220200 A0"}));
  }
  EXPECT_EQ(memory::Load32(self), 0x1C6F7Cu);
  EXPECT_EQ(E().enabled, 1);
  EXPECT_EQ(E().unused89[0], 0x6B);
}

TEST_F(AreaParticleEmitterTest, FiftyParticlesFromOneHundredFiftyDraws) {
  E().enabled = 1;
  Update();
  EXPECT_EQ(drawCount, 150);
  ASSERT_EQ(Count("emit"), 50);
  // The size is asked for once per axis and not once per particle.
  EXPECT_EQ(Count("size"), 2);
  // A = (4, 0, 0), B = (0, -4, 0); a = 0.5, b = -0.5 from the first two draws; c = 0.5.
  // point = (10, 20, 30.5) + A x b + B x a = (8, 18, 30.5); v = (0, 0, 3 x 1.5).
  EXPECT_EQ(Matching("emit")[0], "emit 453740 8,18,30.5 0,0,4.5 0");
  // The next particle takes draws 4..6: a = 0.5, b = -0.5 again (0.75, 0.25), c = 0.5.
  EXPECT_EQ(Matching("emit")[1], "emit 453740 8,18,30.5 0,0,4.5 0");
  // The extremes of the range: a draw d becomes 2d - 1, so 0 gives -1 and 1 gives 1, which puts
  // the point on a corner of the square.
  draws = {0.0, 1.0, 0.0};
  drawCount = 0;
  calls.clear();
  Update();
  // a = -1, b = 1: (14, 24, 30.5); c = 0: v.z = 3.
  EXPECT_EQ(Matching("emit")[0], "emit 453740 14,24,30.5 0,0,3 0");
}

TEST_F(AreaParticleEmitterTest, DisabledDrawsNothing) {
  // With the flag off the update must return before it asks for the size or takes a draw, so the
  // random sequence stays where it was.
  Call<Thiscall, void(uint32_t, uint32_t)>(0xFE646, self, 0);
  EXPECT_EQ(E().enabled, 0);
  Update();
  EXPECT_EQ(drawCount, 0);
  EXPECT_TRUE(calls.empty());
  // The low byte of 0x100 is 0, so this passes only if the whole word is tested and then stored as
  // 1.
  Call<Thiscall, void(uint32_t, uint32_t)>(0xFE646, self, 0x100);
  EXPECT_EQ(E().enabled, 1);
}

}  // namespace
}  // namespace world
