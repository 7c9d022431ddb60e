#pragma once
// A fixture for the power classes: the power base faked by its contract (the instance's
// construction keeps level, owner and descriptor; the end slot records the call; the effective
// level passes 1..5 through), a hero with its pack record, player slot and animation player,
// and recorders for the services the classes call.

#include <cstdint>
#include <deque>
#include <vector>

#include "title/powers/power_base.h"
#include "title/powers/power_classes.h"
#include "title/powers/test_power_objects.h"
#include "title/state/frame.h"

namespace powers::power_testing {

struct DamageCall {
  uint32_t target, attacker;
  float minimum, maximum;
  uint32_t kind, knock;
  math::Vec3f knockVector;
};
struct ClassSound {
  uint32_t item;
  float x, y, z, volume;
};

class PowerClassFixture : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    state::GameTick = 2000;
    Fake<Thiscall, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint8_t)>(
        0x6A792, [this](uint32_t self, int32_t level, uint32_t owner, uint32_t descriptor, uint8_t start) {
          EXPECT_EQ(start, 1);
          HeroPowerInstanceBase& b = memory::Ref<HeroPowerInstanceBase>(self);
          b.vtable = 0x1BA950;
          b.level = level;
          b.owner = owner;
          b.descriptor = descriptor;
          b.kind = 1;
          b.returnState = 2;
          // What the base's construction sets besides: the link, the instance's generator seeded
          // from the power generator, the one, the start tick, the end word, and (through its
          // first energy drain) the last charge at this tick.
          b.link = 0;
          PowerSeedState = PowerSeedState * 1664525u + 1013904223u;
          b.random = PowerSeedState >> 16;
          b.one = 1.0f;
          b.startTick = state::GameTick;
          b.endTick = 0;
          b.lastCharge = state::GameTick;
          memory::Store32(self, instanceTable);
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(0x6A680, [this](uint32_t self) { baseDestroyed.push_back(self); });
    Fake<Cdecl, int32_t(int32_t)>(0x69C6E, [](int32_t level) { return level; });
    Fake<Thiscall, float(uint32_t)>(0x69FDF, [this](uint32_t) { return scaledValue; });
    Fake<Thiscall, float(uint32_t)>(0x9D3DE, [this](uint32_t) {
      EXPECT_FALSE(instanceFloats.empty());
      const float f = instanceFloats.front();
      instanceFloats.pop_front();
      return f;
    });
    for (uint32_t k : {0x69B92u, 0x932C4u, 0x9338Cu, 0x93454u, 0x934CCu})
      Fake<Thiscall, float(uint32_t, int32_t)>(k, [this, k](uint32_t stats, int32_t level) {
        EXPECT_EQ(stats, descriptor + 780);
        statLevels.push_back(level);
        return stats_[k];
      });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t mode) {
      EXPECT_EQ(mode, 1u);
      packs.push_back(pack);
      return item + 0x100000;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t item, float x, float y, float z, float volume) {
          soundsAt.push_back({item, x, y, z, volume});
          return 0;
        });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x71F66, [this](uint32_t t, uint32_t h, uint32_t name) {
      procs.push_back({t, h, name});
    });
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float mn, float mx, uint32_t kind, uint32_t x1, uint32_t x2,
                        uint32_t x3, uint32_t knock) {
          EXPECT_EQ(x1 | x2 | x3, 0u);
          damage.push_back({t, a, mn, mx, kind, knock, knock ? memory::Ref<math::Vec3f>(knock) : math::Vec3f{}});
        });
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, uint32_t)>(0x2E1A2, [this](uint32_t o, int32_t node, int32_t mode,
                                                                            uint32_t other) {
      bursts.push_back({o, uint32_t(node), uint32_t(mode), other});
    });
    instanceTable = MakeVtable({0, PowerTestEntry(50)});
    Fake<Thiscall, void(uint32_t)>(PowerTestEntry(50), [this](uint32_t self) { endCalls.push_back(self); });
    descriptor = Alloc(872);
    hero = MakeObject(10.0f, 20.0f, 30.0f);
    const uint32_t packRecord = Alloc(8);
    memory::Store32(packRecord, 0x9ACC);
    memory::Store32(hero + kPowerHeroPack, packRecord);
    memory::Store32(hero + kPowerHeroSlot, 1);
    memory::Store32(0x44A820 + 184, 2);  // slot 1 plays hero index 2
  }
  // A hit list of link nodes (object at +12, next at +0) in a fresh head word.
  void FillHits(uint32_t head, const std::vector<uint32_t>& objects) {
    uint32_t next = 0;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
      const uint32_t n = Alloc(16);
      memory::Store32(n, next);
      memory::Store32(n + 12, *it);
      next = n;
    }
    memory::Store32(head, next);
  }
  void SetStat(uint32_t at, float v) { stats_[at] = v; }

  uint32_t instanceTable = 0, descriptor = 0, hero = 0;
  float scaledValue = 8.0f;
  std::map<uint32_t, float> stats_;
  std::deque<float> instanceFloats;
  std::vector<int32_t> statLevels;
  std::vector<uint32_t> packs, baseDestroyed, endCalls;
  std::vector<ClassSound> soundsAt;
  std::vector<std::vector<uint32_t>> procs, bursts;
  std::vector<DamageCall> damage;
};

}  // namespace powers::power_testing
