#include "title/powers/power18.h"

#include <cmath>
#include <string>
#include <vector>

#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

constexpr uint32_t kP18TestTick = 0x2AFD58;
constexpr uint32_t kP18TestSetPosition = 0x0F6100;
constexpr uint32_t kP18TestPosition = 0x0F6104;
constexpr uint32_t kP18TestHeading = 0x0F6108;
constexpr uint32_t kP18TestSetRadius = 0x0F610C;
constexpr uint32_t kP18TestRadius = 0x0F6110;
constexpr uint32_t kP18TestHeight = 0x0F6114;
constexpr uint32_t kP18TestRenderPart = 0x0F6118;
constexpr uint32_t kP18TestModel = 0x0F611C;
constexpr uint32_t kP18TestCompanion = 0x0F6120;
constexpr uint32_t kP18TestObjectPosition = 0x0F6124;
constexpr uint32_t kP18TestObjectHeight = 0x0F6128;
constexpr uint32_t kP18TestObjectState = 0x0F612C;
constexpr uint32_t kP18TestObjectMotion = 0x0F6130;
constexpr uint32_t kP18TestPush = 0x0F6134;
constexpr uint32_t kP18Named01 = 0x1BD484, kP18Named11 = 0x1BD518, kP18Named13 = 0x1BD548;

class Power18Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP18TestTick, 1000);
    PlantString(0x1BB434, "rush");
    PlantString(0x1BEE0C, "Rsh");
    PlantString(0x1BEE10, "the rush");
    PlantU32(0x1BEDE8 + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    PlantU32(0x1BEE30 + 4 * kInstanceDeleteSlot, kPower18InstanceDeletingDestructorAt);
    PlantU32(0x1BEE30 + 4 * kInstanceEndSlot, kInstanceEndAt);
    descriptor = PowerDescriptorAddress(19);
    Call<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(kPower18ConstructAt, descriptor, 19, 7);
    memory::CopyToGuest(descriptor + 784, "p18", 4);
    Slot().level = 1;
    SetStat("p18", kEnergyCostStat, 2, 6.0f);
    SetStat("p18", kNamed16Stat, 2, 4.0f);
    PlantF32(0x1B58E8, 3.0f);  // damage 12 a tick
    PlantF32(0x1B5920, 0.25f);
    PlantF32(0x1B58D8, 3.5f);
    PlantF32(0x1B8490, 7.5f);

    std::vector<uint32_t> heroSlots(48, 0);
    heroSlots[0] = kP18TestSetPosition, heroSlots[1] = kP18TestPosition, heroSlots[3] = kP18TestHeading,
    heroSlots[4] = kP18TestSetRadius, heroSlots[5] = kP18TestRadius, heroSlots[7] = kP18TestHeight,
    heroSlots[38] = kP18TestRenderPart;
    memory::Store32(hero, Table(heroSlots));
    position = Alloc(12);
    memory::Ref<math::Vec3f>(position) = {100.0f, 200.0f, 10.0f};
    memory::Ref<math::Vec3f>(hero + 56) = {100.0f, 200.0f, 10.0f};
    Fake<Thiscall, uint32_t(uint32_t)>(kP18TestPosition, [this](uint32_t) { return position; });
    Fake<Thiscall, uint32_t(uint32_t)>(kP18TestHeading, [](uint32_t) { return 0u; });
    Fake<Thiscall, float(uint32_t)>(kP18TestHeight, [](uint32_t) { return 20.0f; });
    Fake<Thiscall, float(uint32_t)>(kP18TestRadius, [](uint32_t) { return 6.0f; });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kP18TestSetPosition, [this](uint32_t, uint32_t p) {
      memory::Ref<math::Vec3f>(hero + 56) = memory::Ref<math::Vec3f>(p);
    });
    Fake<Thiscall, void(uint32_t, float)>(kP18TestSetRadius, [this](uint32_t, float r) { radii.push_back(r); });
    memory::Store32(hero + 2044, Alloc(4));
    memory::Store32(memory::Load32(hero + 2044), Table({0, kP18TestCompanion}));
    Fake<Thiscall, void(uint32_t)>(kP18TestCompanion, [this](uint32_t) { ++companionCalls; });

    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 600u);
      return instance = Alloc(size);
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { freed.push_back(block); });
    for (uint32_t at : {0x7E6EC, 0x883AA}) Fake<Thiscall, void(uint32_t, uint32_t)>(at, [](uint32_t, uint32_t) {});
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t, uint32_t) { return 0u; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      EXPECT_EQ(o, hero);
      heroMask = (uint64_t(high) << 32) | low;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [](uint32_t, uint32_t, float) { return 5; });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float, float, float, float, float,
                            float, float, float, float, uint32_t, uint32_t)>(
        0x402CD, [this](uint32_t self, float x, float y, float z, float a0, float a1, float a2, float a3, float a4,
                        float a5, float a6, float a7, float a8, float a9, float a10, float a11, uint32_t t,
                        uint32_t n) {
          EXPECT_EQ(x + y + z, 310.0f);
          EXPECT_EQ(a0 + a2 + a4 + a6 + a10 + a11 + float(t + n), 8.5f);
          EXPECT_EQ(a1 + a3 + a5 + a7, 4 * 0.25f);
          EXPECT_EQ(a8 + a9, 2 * 3.5f);
          effects.push_back(self);
          return self;
        });
    Fake<Cdecl, void(int32_t)>(0x6C560, [this](int32_t h) { steps.push_back("stop " + std::to_string(h)); });
    Fake<Thiscall, void(uint32_t)>(0x41345, [this](uint32_t e) { steps.push_back("release " + std::to_string(e - instance)); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [](uint32_t) { return 0u; });
    Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [this](uint32_t) { steps.push_back("base"); });
    Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [](uint32_t) { return 0u; });
    Fake<Thiscall, void(uint32_t)>(0x13C80, [](uint32_t h) { memory::Store32(h, 0); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xD0246, [](uint32_t h, uint32_t o) { memory::Store32(h, o); });
    Fake<Thiscall, uint32_t(uint32_t)>(0xCE880, [](uint32_t h) { return memory::Load32(h); });
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return std::cos(a * M_PI / 32768.0); });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin(a * M_PI / 32768.0); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (l > 0) p = {p.x / l, p.y / l, p.z / l};
      memory::Ref<math::Vec3f>(out) = p;
      return out;
    });
    Fake<Thiscall, uint8_t(uint32_t)>(0x88347, [this](uint32_t state) {
      EXPECT_EQ(state, hero + 1732);
      return uint8_t(released ? 1 : 0);
    });
  }
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(kPower18CreateInstanceAt,
                                                                                    descriptor, 2, hero, 0, 0x1234);
  }
  void Update(uint32_t facing = 0xABCD4321) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower18InstanceUpdateAt, instance, 1, 2,
                                                                            3, facing);
  }
  Power18Instance& P() { return memory::Ref<Power18Instance>(instance); }

  uint32_t descriptor = 0, instance = 0, position = 0;
  int companionCalls = 0;
  bool released = false;
  std::vector<float> radii;
  std::vector<uint32_t> freed, effects;
  std::vector<std::string> steps;
};

TEST_F(Power18Test, DescriptorAndInstanceStart) {
  const PowerDescriptor& d = Descriptor(descriptor);
  EXPECT_EQ(d.vtable, 0x1BEDE8u);
  EXPECT_EQ(d.id, 19u);
  EXPECT_EQ(d.heroIndex, 7);
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 260, 20), "rush");
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 516, 20), "Rsh");
  EXPECT_EQ(memory::ReadGuestCString(descriptor + 4, 20), "the rush");
  const uint8_t flags[6] = {0, 1, 1, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;

  ASSERT_NE(Create(), 0u);
  EXPECT_EQ(P().base.vtable, 0x1BEE30u);
  EXPECT_EQ(P().base.kind, 7);
  EXPECT_EQ(P().base.word36, 1300u);
  EXPECT_EQ(P().actTick, 1005);
  EXPECT_EQ(P().loopSound, -1);
  EXPECT_EQ(P().lastFacing, 0x1234);
  EXPECT_EQ(P().heading, 0);  // re-aimed along the hero's heading
  EXPECT_EQ(P().facing.x, 1.0f);
  EXPECT_EQ(P().groupsPending, 1);
  EXPECT_EQ(heroMask & 0x20000000, 0x20000000u);
  EXPECT_EQ(effects, (std::vector<uint32_t>{instance + 192, instance + 392}));
  Call<Thiscall, uint32_t(uint32_t, uint8_t)>(kPower18InstanceDeletingDestructorAt, instance, 1);
  EXPECT_EQ(heroMask & 0x20000000, 0u);
  EXPECT_EQ(steps, (std::vector<std::string>{"stop -1", "release 392", "release 192", "base"}));
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
}

TEST_F(Power18Test, ReleaseCountsFromTheThirtyFirstUpdateAndChargingFromTheSixtieth) {
  // The tick stays before the act time, so only the counting and the end tests run.
  Create();
  released = true;
  const float energy = Slot().energy;
  for (int n = 1; n <= 30; ++n) {
    Update(0xABCD0000u + uint32_t(n));
    ASSERT_TRUE(freed.empty()) << n;
  }
  EXPECT_EQ(P().updates, 30);
  EXPECT_EQ(P().lastFacing, 30);
  EXPECT_EQ(companionCalls, 30);
  Update();
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});

  // Held: no charge up to the 60th update, which restarts the charge time.
  freed.clear();
  released = false;
  PlantU32(kP18TestTick, 990);  // acts from 995
  Create();
  const float afterStart = Slot().energy;
  EXPECT_LT(afterStart, energy);
  PlantU32(kP18TestTick, 991);
  for (int n = 1; n <= 59; ++n) Update();
  EXPECT_EQ(Slot().energy, afterStart);
  EXPECT_EQ(P().base.lastChargeTick, 990);
  PlantU32(kP18TestTick, 992);
  Update();
  EXPECT_EQ(Slot().energy, afterStart);
  EXPECT_EQ(P().base.lastChargeTick, 992);
  PlantU32(kP18TestTick, 993);
  Update();
  EXPECT_FLOAT_EQ(Slot().energy, afterStart - 6.0f / 60.0f);
  EXPECT_TRUE(freed.empty());
  Slot().energy = 0.05f;
  PlantU32(kP18TestTick, 994);
  Update();
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
}

}  // namespace
}  // namespace powers
