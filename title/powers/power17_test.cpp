#include "title/powers/power17.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

constexpr uint32_t kP17TestTick = 0x2AFD58;
constexpr uint32_t kP17TestSetPosition = 0x0F6500;
constexpr uint32_t kP17TestPosition = 0x0F6504;
constexpr uint32_t kP17TestHeading = 0x0F6508;
constexpr uint32_t kP17TestSetRadius = 0x0F650C;
constexpr uint32_t kP17TestRadius = 0x0F6510;
constexpr uint32_t kP17TestRenderPart = 0x0F6514;
constexpr uint32_t kP17TestModel = 0x0F6518;

class Power17Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP17TestTick, 1000);
    PlantString(0x1BB500, "dash");
    PlantU32(0x1BF07C + 4 * kDescriptorCostSlot, kDescriptorEnergyCostAt);
    PlantU32(0x1BF0B4 + 4 * kInstanceDeleteSlot, kPower17InstanceDeletingDestructorAt);
    PlantU32(0x1BF0B4 + 4 * kInstanceEndSlot, kInstanceEndAt);
    PlantF32(0x1B4FD4, 3.0f);
    PlantF32(0x1B49C0, 0.5f);
    PlantF32(0x1BF068, 1.0f);
    PlantF32(0x1B4948, 60.0f);
    Call<Thiscall, uint32_t(uint32_t)>(kPower17ConstructAt, PowerDescriptorAddress(17));
    memory::CopyToGuest(PowerDescriptorAddress(17) + 784, "p17", 4);
    Slot().level = 1;

    std::vector<uint32_t> heroSlots(48, 0);
    heroSlots[0] = kP17TestSetPosition, heroSlots[1] = kP17TestPosition, heroSlots[3] = kP17TestHeading,
    heroSlots[4] = kP17TestSetRadius, heroSlots[5] = kP17TestRadius, heroSlots[38] = kP17TestRenderPart;
    memory::Store32(hero, Table(heroSlots));
    memory::Ref<math::Vec3f>(hero + 56) = {100.0f, 200.0f, 10.0f};
    Fake<Thiscall, uint32_t(uint32_t)>(kP17TestPosition, [this](uint32_t) { return hero + 56; });
    Fake<Thiscall, void(uint32_t, uint32_t)>(kP17TestSetPosition, [this](uint32_t, uint32_t p) {
      memory::Ref<math::Vec3f>(hero + 56) = memory::Ref<math::Vec3f>(p);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(kP17TestHeading, [](uint32_t) { return 0u; });
    Fake<Thiscall, float(uint32_t)>(kP17TestRadius, [this](uint32_t) { return radius; });
    Fake<Thiscall, void(uint32_t, float)>(kP17TestSetRadius, [this](uint32_t, float r) { radius = r; });
    part = Alloc(8);
    memory::Store32(part, Table({0, kP17TestModel}));
    Fake<Thiscall, uint32_t(uint32_t)>(kP17TestRenderPart, [this](uint32_t) { return part; });
    Fake<Thiscall, uint32_t(uint32_t)>(kP17TestModel, [](uint32_t) { return 0x6600u; });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [](uint32_t, float, float, float, int32_t, uint32_t, int32_t node, uint32_t out, uint32_t, float) {
          memory::Ref<math::Vec3f>(out) = {float(10 * node), float(node % 2), 5.0f};
        });
    memory::Store32(hero + 608, Alloc(4));
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t, uint32_t name, uint32_t) {
      return name == 0x1BF0CC ? (startMissing ? 0u : 0x7100u) : 0x7200u;
    });
    Fake<guest::Conv<guest::kResultXmm0>, float(uint32_t)>(0x1476A, [this](uint32_t) { return float(startLength); });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t)>(0x1455F, [](uint32_t, uint32_t, float, uint32_t) {
      return 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [](uint32_t, uint32_t, float) { return 9; });
    for (uint32_t at : {0x6B03Du, 0x6C560u}) Fake<Cdecl, void(int32_t)>(at, [](int32_t) {});
    Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t) { return 1.0; });
    Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t) { return 0.0; });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (l > 0) p = {p.x / l, p.y / l, p.z / l};
      memory::Ref<math::Vec3f>(out) = p;
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t, uint32_t, float) {
      ++emitted[def];
    });
    Fake<Cdecl, uint32_t()>(0x5E4A7, [this] { return ++groupHandles; });
    Fake<Cdecl, void(uint32_t)>(0x5E595, [](uint32_t) {});
    for (uint32_t at : {0x5E506u, 0x5E534u}) Fake<Cdecl, void(uint32_t)>(at, [](uint32_t) {});
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x5E564, [](uint32_t, uint32_t) {});
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t)>(
        0x375C3, [](uint32_t m, float, float, float, int32_t) { return m; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t, uint32_t, float, float, uint32_t, uint32_t) { return moveResult; });
    Fake<Cdecl, void(float, float, float, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     uint32_t, uint32_t, uint32_t)>(
        0xE3573, [this](float, float, float, uint32_t, float, float, uint32_t, uint32_t mask, uint32_t, uint32_t,
                        float, uint32_t, uint32_t, uint32_t) {
          EXPECT_EQ(mask, 18u);
          queryTicks.push_back(int32_t(memory::Load32(kP17TestTick)));
        });
    Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [](uint32_t) { return 0u; });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 108u);
      return instance = Alloc(size);
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { freed.push_back(block); });
    for (uint32_t at : {0x7E6EC, 0x883AA}) Fake<Thiscall, void(uint32_t, uint32_t)>(at, [](uint32_t, uint32_t) {});
    Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [](uint32_t) {});
  }
  void Create() {
    Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(
        kPower17CreateInstanceAt, PowerDescriptorAddress(17), 2, hero, 0, 0x1234);
  }
  void UpdateAt(int32_t tick) {
    PlantU32(kP17TestTick, uint32_t(tick));
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kPower17InstanceUpdateAt, instance, 1, 2,
                                                                            3, 4);
  }
  Power17Instance& P() { return memory::Ref<Power17Instance>(instance); }

  uint32_t instance = 0, part = 0, groupHandles = 0x30, moveResult = 0;
  int32_t startLength = 60;
  bool startMissing = false;
  float radius = 6.0f;
  std::map<uint32_t, int> emitted;
  std::vector<int32_t> queryTicks;
  std::vector<uint32_t> freed;
};

TEST_F(Power17Test, DescriptorAndStart) {
  const PowerDescriptor& d = Descriptor(PowerDescriptorAddress(17));
  EXPECT_EQ(d.vtable, 0x1BF07Cu);
  EXPECT_EQ(d.id, 17u);
  EXPECT_EQ(d.heroIndex, 3);
  const uint8_t flags[6] = {0, 1, 1, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.flags[i], flags[i]) << i;
  Create();
  EXPECT_EQ(P().base.vtable, 0x1BF0B4u);
  EXPECT_EQ(P().base.kind, 7);
  EXPECT_EQ(P().base.word36, 1120u);
  EXPECT_EQ(P().dashTick, 1060);
  EXPECT_EQ(P().loopSound, -1);
  EXPECT_EQ(P().startHeading, 0x1234);
  EXPECT_EQ(P().facing.x, 1.0f);
}

TEST_F(Power17Test, HitChecksRunOnTensAfterThirtyTicksAndTheDashEndsBy120) {
  Create();
  for (int32_t t = 1000; t < 1200 && freed.empty(); ++t) UpdateAt(t);
  std::vector<int32_t> expected;
  for (int32_t t = 1040; t <= 1120; t += 10) expected.insert(expected.end(), {t, t});
  EXPECT_EQ(queryTicks, expected);
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
  EXPECT_EQ(memory::Load32(kP17TestTick), 1120u);
  EXPECT_EQ(P().groups[0], 0x31u);
  EXPECT_EQ(P().groups[1], 0x32u);
}

TEST_F(Power17Test, EachHandSpraysOnePairPerLevel) {
  for (int32_t level : {1, 5}) {
    PlantU32(0x4176D8, uint32_t(level));
    emitted.clear();
    PlantU32(kP17TestTick, 1000);
    Create();
    UpdateAt(1060);
    UpdateAt(1061);
    EXPECT_EQ(emitted[0x44D5A8], 2 * level) << level;
    EXPECT_EQ(emitted[0x44D4F8], 2 * level) << level;
  }
}

TEST_F(Power17Test, ABlockedMoveOrAMissingStartAnimationEndsAtOnce) {
  Create();
  UpdateAt(1060);
  moveResult = 1;
  UpdateAt(1061);
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
  freed.clear();
  startMissing = true;
  PlantU32(kP17TestTick, 1000);
  Create();
  UpdateAt(1000);
  EXPECT_EQ(freed, std::vector<uint32_t>{instance});
}

TEST_F(Power17Test, ImpactBurstPassesGrowWithSizeCubed) {
  PlantF32(0x1BEE28, 2.0f);
  PlantF32(0x1B4944, 2.0f);
  PlantF32(0x1B4B34, 3.0f);
  Fake<guest::Conv<guest::kResultXmm0>, float()>(kRandomFloatAt, [] { return 0.75f; });  // each axis 0.5
  struct Case {
    float size, floor;
    int passes;
  };
  for (const Case& k : {Case{1.0f, 0.0f, 2}, Case{1.5f, 0.0f, 7}, Case{0.5f, 3.0f, 3}, Case{0.0f, 0.0f, 0}}) {
    PlantF32(0x1B49F4, k.floor);
    emitted.clear();
    Call<Cdecl, void(float, float, float, float, float, float, float)>(kEmitImpactBurstAt, 1.0f, 2.0f, 3.0f, 0.0f,
                                                                       0.0f, 0.0f, k.size);
    EXPECT_EQ(emitted[0x44D600], k.passes) << k.size;
    EXPECT_EQ(emitted[0x2C1EA0], 6 * k.passes) << k.size;
  }
}

}  // namespace
}  // namespace powers
