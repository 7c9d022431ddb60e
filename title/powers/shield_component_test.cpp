#include "title/powers/shield_component.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "title/powers/power_components.h"
#include "title/powers/test_power_objects.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerObjectsFixture;
using power_testing::PowerTestEntry;

class ShieldTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B479C, 0.25f);
    PlantF32(0x1B4948, 4.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B5920, 44.0f);
    PlantU32(0x1E399C, 0x1E3A00);
    PlantU32(0x1E39A0, 0x1E3A10);
    PlantU32(kShieldVtable + 4 * 20, 0x9A7D3);
    typeOfVtable[kShieldVtable] = kShieldTypeId;
    Fake<Thiscall, uint32_t(uint32_t)>(0x2BEB9, [](uint32_t r) {
      memory::FillGuest(r, 0, 56);
      return r;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t) {
      return pack == 0x9ACC ? item + 1 : 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t emitter, float) {
      steps.push_back("play " + std::to_string(item) + " " + std::to_string(emitter == owner));
      return 21;
    });
    Fake<Cdecl, void(int32_t)>(0x6B03D, [this](int32_t h) { steps.push_back("hold " + std::to_string(h)); });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { steps.push_back("stop " + std::to_string(h)); });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { retired.push_back(o); });
    shieldTable = MakeVtable({PowerTestEntry(70)});
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, uint32_t, uint32_t)>(
        0x102E9A, [this](uint32_t self, float x, float y, float z, float size, float hp, uint32_t a, uint32_t b) {
          made.push_back({x, y, z, size, hp, float(a), float(b)});
          memory::Store32(self, shieldTable);
          return self;
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(70), [this](uint32_t, uint32_t at) {
      follows.push_back(memory::Ref<Vec3f>(at));
    });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [](uint32_t, float, float, float, int32_t, uint32_t pose, int32_t node, uint32_t p, uint32_t,
                    float) {
          EXPECT_EQ(pose, 0x905Eu);
          EXPECT_EQ(node, 1);
          memory::Ref<Vec3f>(p) = {1.0f, 2.0f, 3.0f};
        });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float, float, float, float, float,
                            float, float, float, float, float, float)>(
        0x402CD, [this](uint32_t self, float x, float y, float z, float, float, float, float, float, float, float,
                        float a7, float a8, float, float, float a11, float a12, float) {
          effects.push_back({x, y, z, a7, a8, a11});
          effectOwner = std::bit_cast<uint32_t>(a12);
          return self;
        });
    Fake<Cdecl, uint32_t()>(0x5E4A7, [] { return 0x61u; });
    // The sparks' group: placed at the centre the shield is drawn at, up along +y, begun by the same
    // reference, and ended by the handle it was made with.
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x22DEB, [this](uint32_t ref, uint32_t at, uint32_t along) {
      const Vec3f up = memory::Ref<Vec3f>(along);
      EXPECT_TRUE(up.x == 0.0f && up.y == 1.0f && up.z == 0.0f);
      groupRef = ref;
      groupAt = at;
    });
    Fake<Thiscall, void(uint32_t)>(0x22DB7, [this](uint32_t ref) { EXPECT_EQ(ref, groupRef); });
    Fake<Cdecl, void(uint32_t)>(0x5E534, [](uint32_t handle) { EXPECT_EQ(handle, 0x61u); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kShieldDrawAt, [this](uint32_t, uint32_t at) {
      EXPECT_EQ(at, groupAt);
      draws.push_back(memory::Ref<Vec3f>(at));
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f& d = memory::Ref<Vec3f>(v);
      const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      d = {d.x / l, d.y / l, d.z / l};
      memory::Ref<Vec3f>(out) = d;
      return out;
    });
    owner = MakeObject(10.0f, 20.0f, 30.0f);
    memory::StoreF32(owner + power_testing::kObjHeight, 8.0f);
    const uint32_t packRecord = Alloc(8);
    memory::Store32(packRecord, 0x9ACC);
    memory::Store32(owner + 608, packRecord);
    // The pose: slot 35's object, its slot 7's object, its slot 10.
    const uint32_t posed = Alloc(8), model = Alloc(8);
    memory::Store32(model, MakeVtable({0, 0, 0, 0, 0, 0, 0, PowerTestEntry(71)}));
    memory::Store32(posed, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(72)}));
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(71), [model, posed](uint32_t o) {
      EXPECT_EQ(o, model);
      return posed;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(72), [posed](uint32_t o) {
      EXPECT_EQ(o, posed);
      return 0x905Eu;
    });
    memory::Store32(owner + power_testing::kObjBehaviour, model);
  }
  uint8_t Attach(float size, float hp, float seconds) {
    return Call<Cdecl, uint8_t(uint32_t, float, float, float)>(0x9A6AA, owner, size, hp, seconds);
  }
  uint32_t Comp() { return Attached(owner).back(); }
  ShieldComponent& S() { return memory::Ref<ShieldComponent>(Comp()); }
  uint8_t Step(uint32_t at) { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0x984A8, at, 0xCCCCCCCC); }

  uint32_t owner = 0, shieldTable = 0, effectOwner = 0, groupRef = 0, groupAt = 0;
  std::vector<std::string> steps;
  std::vector<uint32_t> retired;
  std::vector<std::vector<float>> made, effects;
  std::vector<Vec3f> follows, draws;
};

TEST_F(ShieldTest, AttachMakesTheShieldObjectAndHoldsItsSound) {
  ASSERT_EQ(Attach(3.0f, 50.0f, 2.5f), 1);
  const ShieldComponent& s = S();
  EXPECT_EQ(s.vtable, kShieldVtable);
  EXPECT_EQ(s.duration, 10);
  EXPECT_EQ(s.size, 3.0f);
  EXPECT_EQ(s.hitPoints, 50.0f);
  EXPECT_EQ(s.flash, 1.0f);
  EXPECT_EQ(s.sound, 21);
  for (const ShieldHitMark& m : s.marks) EXPECT_EQ(m.draws, -1);
  EXPECT_EQ(steps, (std::vector<std::string>{"play " + std::to_string(0x1E3A01) + " 1", "hold 21"}));
  EXPECT_EQ(made, (std::vector<std::vector<float>>{{10.0f, 20.0f, 30.0f, 3.0f, 50.0f, 0.0f, 0.0f}}));
  EXPECT_NE(s.shieldObject, 0u);
}

TEST_F(ShieldTest, RenewalAddsTimeAndRestoresTheFlash) {
  ASSERT_EQ(Attach(3.0f, 50.0f, 2.5f), 1);
  const uint32_t first = Comp();
  const uint32_t values = Alloc(16);
  memory::Store32(values, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(73), 0, PowerTestEntry(74)}));
  std::vector<std::string> valueCalls;
  Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(73), [&](uint32_t, float v) {
    valueCalls.push_back("8 " + std::to_string(v));
  });
  Fake<Thiscall, void(uint32_t, float)>(PowerTestEntry(74), [&](uint32_t, float v) {
    valueCalls.push_back("10 " + std::to_string(v));
  });
  const uint32_t table = Alloc(4 * 48);
  memory::Store32(table, PowerTestEntry(70));
  memory::Store32(table + 4 * 40, PowerTestEntry(75));
  Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(75), [this, values](uint32_t o) {
    EXPECT_EQ(o, S().shieldObject);
    return values;
  });
  memory::Store32(S().shieldObject, table);
  S().flash = 0.0f;
  S().updates = 7;
  EXPECT_EQ(Attach(4.0f, 80.0f, 1.0f), 0);
  EXPECT_EQ(Comp(), first);
  EXPECT_EQ(S().duration, 14);
  EXPECT_EQ(S().updates, 7);
  EXPECT_EQ(S().flash, 1.0f);
  EXPECT_EQ(S().size, 4.0f);
  EXPECT_EQ(S().hitPoints, 80.0f);
  EXPECT_EQ(valueCalls, (std::vector<std::string>{"8 " + std::to_string(80.0f), "10 " + std::to_string(80.0f)}));
  EXPECT_EQ(allocated.size(), 2u);  // the first component and its shield object

  // Without a shield object the old component is deleted and a new one made.
  S().shieldObject = 0;
  ASSERT_EQ(Attach(4.0f, 80.0f, 1.0f), 1);
  EXPECT_EQ(freed.front(), first);
  EXPECT_NE(Comp(), first);
}

TEST_F(ShieldTest, UpdateFollowsTheCentreAndEndsOnTimeOrWornHitPoints) {
  ASSERT_EQ(Attach(3.0f, 50.0f, 0.5f), 1);  // 2 updates
  const uint32_t at = Comp();
  const uint32_t object = S().shieldObject;
  EXPECT_EQ(Step(at), 1);
  ASSERT_EQ(follows.size(), 1u);
  EXPECT_EQ(follows[0].z, 34.0f);  // 30 + 8 x 0.5
  EXPECT_EQ(draws[0].x, 10.0f);
  EXPECT_EQ(effects, (std::vector<std::vector<float>>{{1.0f, 2.0f, 7.0f, 44.0f, 3.0f, 0.5f}}));
  EXPECT_EQ(effectOwner, owner);
  EXPECT_EQ(S().group.group, 0x61u);
  EXPECT_EQ(Step(at), 1);
  EXPECT_EQ(effects.size(), 1u);
  steps.clear();
  EXPECT_EQ(Step(at), 0);
  EXPECT_EQ(freed, std::vector<uint32_t>{at});
  EXPECT_EQ(retired, std::vector<uint32_t>{object});
  EXPECT_EQ(steps, (std::vector<std::string>{"stop 21", "play " + std::to_string(0x1E3A11) + " 1"}));

  // Hit points worn to 0 end it on the next update, with time to spare.
  ASSERT_EQ(Attach(3.0f, 5.0f, 100.0f), 1);
  const uint32_t second = Comp();
  const uint32_t record = Alloc(12);
  memory::StoreF32(record + 8, 5.0f);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x946BC, second, record)), second + 400);
  EXPECT_EQ(memory::LoadF32(record + 8), 5.0f);
  EXPECT_EQ(memory::Ref<ShieldComponent>(second).hitPoints, 0.0f);
  EXPECT_EQ(Step(second), 0);
  EXPECT_EQ(freed.back(), second);

  // A shield whose object has gone ends at once: nothing follows the centre.
  ASSERT_EQ(Attach(3.0f, 50.0f, 100.0f), 1);
  const uint32_t third = Comp();
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, third + uint32_t(offsetof(ShieldComponent, shieldObject)), 0u);
  follows.clear();
  EXPECT_EQ(Step(third), 0);
  EXPECT_EQ(freed.back(), third);
  EXPECT_TRUE(follows.empty());
}

TEST_F(ShieldTest, HitMarksPointFromTheCentreAndTheTwentyFirstOverwritesTheOldest) {
  ASSERT_EQ(Attach(3.0f, 50.0f, 1.0f), 1);
  const uint32_t at = Comp();
  auto hit = [&](float x, float y, float z, int32_t draws) {
    Call<Thiscall, void(uint32_t, float, float, float, int32_t)>(0x94184, at, x, y, z, draws);
  };
  hit(13.0f, 24.0f, 34.0f, 20);  // (3, 4, 0) from the centre (10, 20, 34)
  EXPECT_EQ(S().marks[0].draws, 20);
  EXPECT_FLOAT_EQ(S().marks[0].direction.x, 0.6f);
  EXPECT_FLOAT_EQ(S().marks[0].direction.y, 0.8f);
  for (int i = 1; i < 20; ++i) hit(10.0f, 20.0f, 40.0f, 100 + i);
  EXPECT_EQ(S().nextMark, 0);
  hit(10.0f, 20.0f, 30.0f, 7);
  EXPECT_EQ(S().marks[0].draws, 7);
  EXPECT_FLOAT_EQ(S().marks[0].direction.z, -1.0f);
  EXPECT_EQ(S().marks[1].draws, 101);
  EXPECT_EQ(S().nextMark, 1);
}

TEST_F(ShieldTest, FadeInGrowsToOne) {
  ASSERT_EQ(Attach(3.0f, 50.0f, 10.0f), 1);
  for (auto [updates, expected] : {std::pair{0, 0.0f}, {2, 0.5f}, {4, 1.0f}, {9, 1.0f}}) {
    S().updates = updates;
    EXPECT_EQ((Call<Thiscall, float(uint32_t)>(0x94154, Comp())), expected) << updates;
  }
}

class ShieldDrawTest : public PowerObjectsFixture {
 protected:
  struct DrawEmit {
    uint32_t def;
    Vec3f at;
    uint32_t velocity;
  };
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B479C, 0.25f);
    PlantF32(0x1B3D48, 0.5f);
    PlantF32(0x1B49F4, 0.5f);
    PlantF32(0x1B4B34, 1.5f);
    PlantF32(0x1B4FF4, 0.75f);
    Fake<Cdecl, uint32_t(uint32_t)>(0x9364D, [](uint32_t out) {
      memory::Ref<Vec3f>(out) = {0.0f, 3.0f, 4.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      Vec3f& d = memory::Ref<Vec3f>(v);
      const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      d = {d.x / l, d.y / l, d.z / l};
      memory::Ref<Vec3f>(out) = d;
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                         float extra) {
      EXPECT_EQ(extra, 0.0f);
      emits.push_back({def, memory::Ref<Vec3f>(p), v});
    });
    Fake<Cdecl, uint32_t()>(0xE7AED, [] { return uint32_t(2000 * 7 + 123) * 0x10001u; });
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      angles.push_back(a);
      return std::cos(a * 6.283185307179586 / 65536);
    });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin(a * 6.283185307179586 / 65536); });
    Fake<Thiscall, uint32_t(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float,
                            float, float, int32_t, int32_t, int32_t, uint32_t)>(
        0x601E9, [this](uint32_t self, int32_t r0, int32_t g0, int32_t b0, int32_t a0, int32_t r1, int32_t g1, int32_t,
                        int32_t, float size0, float size1, float, int32_t, int32_t, int32_t, uint32_t) {
          templates.push_back({float(self), float(r0), float(g0), float(b0), float(a0), float(r1), float(g1), size0,
                               size1});
          return self;
        });
    owner = MakeObject(10.0f, 20.0f, 30.0f);
    const uint32_t part = Alloc(8);
    memory::Store32(part, MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PowerTestEntry(85)}));
    memory::Store32(owner + power_testing::kObjRenderPart, part);
    Fake<Thiscall, float(uint32_t)>(PowerTestEntry(85), [this](uint32_t p) {
      EXPECT_EQ(p, memory::Load32(owner + power_testing::kObjRenderPart));
      return floor;
    });
    shield = Alloc(sizeof(ShieldComponent));
    ShieldComponent& s = S();
    s.owner = owner;
    s.size = 4.0f;
    s.updates = 2;  // fade-in 0.5: radius 2
    s.flash = 0.75f;
    for (ShieldHitMark& m : s.marks) m = {-1, {9.0f, 9.0f, 9.0f}};
    s.marks[3] = {5, {1.5f, -0.75f, -1.0f}};   // 2 x mark + (0, 1.5, 2) = (3, 0, 0)
    s.marks[7] = {0, {-1.5f, -0.75f, -1.0f}};  // (-3, 0, 0)
    centre = Alloc(12);
    memory::Ref<Vec3f>(centre) = {10.0f, 20.0f, 31.0f};
  }
  ShieldComponent& S() { return memory::Ref<ShieldComponent>(shield); }
  void Draw() { Call<Thiscall, void(uint32_t, uint32_t)>(kShieldDrawAt, shield, centre); }
  size_t CountOf(uint32_t def) {
    return size_t(std::count_if(emits.begin(), emits.end(), [def](const DrawEmit& e) { return e.def == def; }));
  }

  uint32_t owner = 0, shield = 0, centre = 0;
  float floor = 29.8f;
  std::vector<DrawEmit> emits;
  std::vector<int32_t> angles;
  std::vector<std::vector<float>> templates;
};

TEST_F(ShieldDrawTest, TheSphereFlashesMarksTheHitsAndRingsTheFloor) {
  Draw();
  // Every particle sits relative to the centre, without velocity.
  for (const DrawEmit& e : emits) EXPECT_EQ(e.velocity, 0x2AFA3Cu);
  ASSERT_EQ(emits.size(), 200u + 300u + 150u + 40u + 33u);
  for (size_t i = 0; i < 650; ++i) {
    EXPECT_EQ(emits[i].def, i < 200 ? kShieldSphereTemplate : kShieldFlareTemplate) << i;
    EXPECT_FLOAT_EQ(emits[i].at.y, 1.2f);  // (0, 0.6, 0.8) at radius 2
    EXPECT_FLOAT_EQ(emits[i].at.z, 1.6f);
  }
  EXPECT_EQ(S().flash, 0.5f);
  for (size_t i = 650; i < 690; ++i) {
    EXPECT_EQ(emits[i].def, kShieldMarkTemplate) << i;
    EXPECT_FLOAT_EQ(emits[i].at.x, i < 670 ? 2.0f : -2.0f) << i;
    EXPECT_FLOAT_EQ(emits[i].at.y, 0.0f);
  }
  EXPECT_EQ(S().marks[3].draws, 4);
  EXPECT_EQ(S().marks[7].draws, -1);
  EXPECT_EQ(S().marks[4].draws, -1);
  // The floor 1.2 below the centre: a ring of radius sqrt(4 - 1.44) = 1.6 from a random angle.
  ASSERT_EQ(angles.size(), 33u);
  EXPECT_EQ(angles.front(), 123);
  EXPECT_EQ(angles.back(), 123 + 32 * 2000);
  for (size_t i = 0; i < angles.size(); ++i) {
    const DrawEmit& e = emits[690 + i];
    EXPECT_EQ(e.def, kShieldRingTemplate);
    EXPECT_NEAR(e.at.x, 1.6 * std::cos(angles[i] * 6.283185307179586 / 65536), 1e-5);
    EXPECT_NEAR(e.at.y, 1.6 * std::sin(angles[i] * 6.283185307179586 / 65536), 1e-5);
    EXPECT_NEAR(e.at.z, -1.2f, 1e-5);
  }

  // Once the flash is down it adds nothing, a spent mark is left alone, and a floor beyond
  // the sphere gives no ring.
  emits.clear();
  angles.clear();
  floor = 28.0f;
  Draw();
  EXPECT_EQ(CountOf(kShieldSphereTemplate), 200u);
  EXPECT_EQ(CountOf(kShieldFlareTemplate), 150u);
  EXPECT_EQ(CountOf(kShieldMarkTemplate), 20u);
  EXPECT_EQ(CountOf(kShieldRingTemplate), 0u);
  EXPECT_EQ(S().flash, 0.5f);
  EXPECT_EQ(S().marks[3].draws, 3);
}

TEST_F(ShieldDrawTest, TheTemplatesAreBuiltOnceEachOnFirstUse) {
  memory::Store8(kShieldTemplatesBuilt, 0x02);
  Draw();
  EXPECT_EQ(memory::Load8(kShieldTemplatesBuilt), 0x07);
  EXPECT_EQ(templates, (std::vector<std::vector<float>>{
                           {float(0x44C230), 47, 183, 25, 189, 67, 126, 1.5f, 1.5f},
                           {float(0x44C180), 255, 255, 255, 255, 255, 255, 1.5f, 1.5f}}));
  templates.clear();
  memory::Store8(kShieldTemplatesBuilt, 0x05);
  Draw();
  ASSERT_EQ(templates.size(), 1u);
  EXPECT_EQ(templates[0][0], float(0x44C1D8));
  EXPECT_EQ((std::vector<float>(templates[0].begin() + 1, templates[0].begin() + 4)),
            (std::vector<float>{47, 183, 128}));
  EXPECT_EQ(templates[0][7], 0.75f);
  Draw();
  EXPECT_EQ(templates.size(), 1u);
}

}  // namespace
}  // namespace powers
