#include "title/powers/power70.h"

#include <string>
#include <vector>

#include "host/runtime/dispatch.h"
#include "title/powers/power_classes_11_14.h"
#include "title/powers/test_powers.h"

namespace powers {
namespace {

using namespace testing_powers;

constexpr uint32_t kP70TestTick = 0x2AFD58;
constexpr uint32_t kP70TestClip = 0x7A5100;

class Power70Test : public PowersTest {
 protected:
  void SetUp() override {
    PowersTest::SetUp();
    PlantU32(kP70TestTick, 1000);
    PlantU32(kPower70Vtable + 4 * kDescriptorStartSlot, 0);
    dispatch::PlantVirtuals(kPower70Vtable);
    descriptor = PowerDescriptorAddress(70);
    Call<Thiscall, uint32_t(uint32_t)>(0xC3E7C, descriptor);
    const uint32_t record = Alloc(16);
    memory::Store32(record, 0x9ACC);
    memory::Store32(hero + 608, record);

    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 204u);
      return failAllocation ? 0u : instance = Alloc(size);
    });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t block) { log.push_back("free " + std::to_string(block)); });
    Fake<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint8_t)>(
        kInstanceConstructAt, [this](uint32_t self, int32_t level, uint32_t owner, uint32_t d, uint8_t start) {
          EXPECT_EQ(start, 1);
          PowerInstance& p = Instance(self);
          p.vtable = kPowerInstanceVtable;
          p.level = level;
          p.owner = owner;
          p.descriptor = d;
          log.push_back("base construct");
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(kInstanceDestructAt, [this](uint32_t) { log.push_back("base destruct"); });
    Fake<Thiscall, void(uint32_t)>(kInstanceEndAt,
                                   [this](uint32_t self) { log.push_back("end " + std::to_string(self)); });
    Fake<Thiscall, uint32_t(uint32_t, int32_t, float, float, float, float)>(
        kPowerBeamConstructAt, [this](uint32_t self, int32_t count, float m, float l, float s, float d) {
          EXPECT_EQ(self, instance + 52);
          EXPECT_EQ(count, 100);
          EXPECT_EQ(m, kPower70BeamMass());
          EXPECT_EQ(l, kPower70BeamLength());
          EXPECT_EQ(s, kPower70BeamStiffness());
          EXPECT_EQ(d, kPower70BeamDamping());
          log.push_back("beam");
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(kPowerBeamReleaseBufferAt, [this](uint32_t self) {
      EXPECT_EQ(self, instance + 52);
      log.push_back("beam buffer");
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [this](uint32_t h) {
      EXPECT_EQ(h, instance + 196);
      memory::Store32(h, 0);
      log.push_back("handle");
      return h;
    });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t h) {
      EXPECT_EQ(h, instance + 196);
      log.push_back("release target");
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t, uint32_t)>(
        0x9B782, [this](uint32_t owner, uint32_t alt, uint32_t name, int32_t mode, float blend, uint32_t flags,
                        uint32_t out) {
          EXPECT_EQ(owner, hero);
          EXPECT_EQ(alt, 0u);
          EXPECT_EQ(mode, 1);
          EXPECT_EQ(blend, kPower70Blend());
          EXPECT_EQ(flags, 0x806u);
          EXPECT_EQ(out, instance + 184);
          memory::Store32(out, kP70TestClip);
          log.push_back("animation " + memory::ReadGuestCString(name, 32));
          return 37;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t name, uint32_t load) {
      EXPECT_EQ(pack, 0x9ACCu);
      EXPECT_EQ(load, 1u);
      log.push_back("item " + memory::ReadGuestCString(name, 32));
      return name == kPower70HookModel ? 0x5151u : 0x5252u;
    });
  }
  uint32_t Create() {
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, int32_t)>(
        memory::Load32(kPower70Vtable + 4 * kDescriptorStartSlot), descriptor, 3, hero, 0, 0x1234);
  }
  Power70Instance& P() { return memory::Ref<Power70Instance>(instance); }
  void Update() {
    Call<Thiscall, void(uint32_t, math::Vec3f, int32_t)>(
        memory::Load32(memory::Load32(instance) + 4 * kInstanceUpdateSlot), instance, math::Vec3f{1, 2, 3}, 0x55);
  }

  uint32_t descriptor = 0, instance = 0;
  bool failAllocation = false;
  std::vector<std::string> log;
};

TEST_F(Power70Test, ConstructionBuildsTheBeamStartsTheCastAndFindsTheHook) {
  ASSERT_EQ(Create(), instance);
  EXPECT_EQ(P().base.vtable, Power70Instance::Vtable());
  EXPECT_EQ(P().base.level, 3);
  EXPECT_EQ(P().base.descriptor, descriptor);
  EXPECT_EQ(P().phase, 0);
  EXPECT_EQ(P().endTick, 1037);
  EXPECT_EQ(P().animation, kP70TestClip);
  EXPECT_EQ(P().hookModel, 0x5151u);
  EXPECT_EQ(P().hookModelSecond, 0x5252u);
  EXPECT_EQ(P().trail, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"base construct", "beam", "handle", "animation p70_cast",
                                           "item p70_hook", "item p70_hook_b"}));
}

TEST_F(Power70Test, FailedAllocationStartsNothing) {
  failAllocation = true;
  EXPECT_EQ(Create(), 0u);
  EXPECT_TRUE(log.empty());
}

TEST_F(Power70Test, DestructionReleasesTheTargetAndTheBeamBeforeTheBase) {
  ASSERT_EQ(Create(), instance);
  log.clear();
  using Delete = uint32_t(uint32_t, uint8_t);
  EXPECT_EQ((Call<Thiscall, Delete>(kPower70InstanceDeletingDestructorAt, instance, 1)), instance);
  const std::vector<std::string> deleted{"release target", "beam buffer", "base destruct",
                                         "free " + std::to_string(instance)};
  EXPECT_EQ(log, deleted);
  log.clear();
  Call<Thiscall, Delete>(kPower70InstanceDeletingDestructorAt, instance, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"release target", "beam buffer", "base destruct"}));
}

TEST_F(Power70Test, TheFinishingPhaseEndsOnceTheTickIsReached) {
  ASSERT_EQ(Create(), instance);
  log.clear();
  P().phase = 3;
  struct Case {
    int32_t tick;
    bool ends;
  };
  for (const Case& k : {Case{1036, false}, Case{1037, true}, Case{1040, true}}) {
    PlantU32(kP70TestTick, uint32_t(k.tick));
    log.clear();
    Update();
    EXPECT_EQ(log.size(), k.ends ? 1u : 0u) << k.tick;
  }
  PlantU32(kP70TestTick, 2000);
  for (int32_t phase : {4, -1}) {
    P().phase = phase;
    log.clear();
    Update();
    EXPECT_TRUE(log.empty()) << phase;
  }
}

}  // namespace
}  // namespace powers
