#include <cmath>
#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/libs/entries.h"
#include "title/main/checkpoint.h"

namespace mainloop {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kSaveStateAt = 0x1CB5D;
constexpr uint32_t kLoadStateAt = 0x1CF00;
constexpr uint32_t kUpdateAt = 0x1CF72;
constexpr uint32_t kCheckpointTable = 0x1B4CEC;
constexpr uint32_t kInnerRadiusAt = 0x1B49E8;
constexpr uint32_t kTriggerRadiusAt = 0x1B478C;
constexpr uint32_t kPlayerCountAt = 0x2C2F8C;
constexpr uint32_t kActiveListAt = 0x2C2F74;
constexpr uint32_t kFirstSlotHeroAt = 0x44A820 + 0x6C;

uint32_t CheckpointCallback(uint32_t k) { return dispatch::kHostCallbackBase + 4 * (dispatch::kHostCallbackCount / 2 - 40 - k); }

class CheckpointTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    object = Alloc(264);
    track = Alloc(16);
    PlantF32(track + 4, 2.5f);
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1C923, [](uint32_t, uint32_t, uint32_t) { return 0u; });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t)>(libs::kSprintfAddress,
                                                        [](uint32_t, uint32_t, uint32_t) { return 0; });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t, uint32_t item, uint32_t load) {
      items.push_back(item);
      EXPECT_EQ(load, 1u);
      return 0x5000u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, float, float, float, float, float)>(
        0x143F9, [this](uint32_t player, uint32_t clip, uint32_t flags, float wIn, float rateIn, float wOut,
                        float rateOut, float time) {
          pushes.push_back({player, clip, flags, wIn, rateIn, wOut, rateOut, time});
          memory::Store32(player + 8, track);
          return 0u;
        });
    Fake<Cdecl, void(uint32_t)>(0x51991, [this](uint32_t node) { inserted.push_back(node); });
  }
  // A level with one player whose hero stands on the x axis, and everything the update reaches.
  void SetUpLevel() {
    objectAt = Alloc(12);
    hero = Alloc(2048);
    heroAt = Alloc(12);
    PlantU32(kCheckpointTable + 4, CheckpointCallback(0));
    PlantU32(object, kCheckpointTable);
    Fake<Thiscall, uint32_t(uint32_t)>(CheckpointCallback(0), [this](uint32_t) { return objectAt; });
    PlantU32(hero, MakeVtable({0, CheckpointCallback(1)}));
    Fake<Thiscall, uint32_t(uint32_t)>(CheckpointCallback(1), [this](uint32_t) { return heroAt; });
    PlantU32(kFirstSlotHeroAt, hero);
    PlantU32(kActiveListAt, 0);
    PlantU32(kPlayerCountAt, 1);
    PlantF32(kInnerRadiusAt, 300.0f);
    PlantF32(kTriggerRadiusAt, 100.0f);
    Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0B52, [](uint32_t, uint32_t) {});
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t, int32_t radius) {
      EXPECT_EQ(radius, 600);
      return active;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x169AA, [](uint32_t, uint32_t, uint32_t, uint32_t) {});
    Fake<Cdecl, double(float, float, float, float, float)>(0x36DAA, [](float, float, float, float, float) { return 0.0; });
    Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
      return std::sqrt(double(memory::LoadF32(v)) * memory::LoadF32(v) + double(memory::LoadF32(v + 4)) * memory::LoadF32(v + 4));
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t, uint32_t, float) {
      ++sounds;
      return 0;
    });
    Fake<Cdecl, void(uint32_t)>(0x68ABA, [this](uint32_t flag) { saves.push_back(flag); });
    scriptSlot = Alloc(4);
    script = Alloc(16);
    PlantU32(scriptSlot, script);
    PlantU32(script, MakeVtable({0, 0, CheckpointCallback(2), 0, CheckpointCallback(3)}));
    Fake<Cdecl, uint32_t()>(0x50AAD, [this]() { return scriptSlot; });
    Fake<Cdecl, uint32_t(uint32_t)>(0xCDBCA, [](uint32_t o) { return o; });
    Fake<Thiscall, void(uint32_t, uint32_t)>(CheckpointCallback(2), [this](uint32_t, uint32_t o) { scriptObjects.push_back(o); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(CheckpointCallback(3), [this](uint32_t, uint32_t f) { functions.push_back(f); });
  }
  void HeroAt(float x) { PlantF32(heroAt, x); }
  void Update() { Call<Thiscall, void(uint32_t)>(kUpdateAt, object); }
  uint8_t Armed() { return memory::Load8(object + 260); }

  struct PushRecord {
    uint32_t player, clip, flags;
    float wIn, rateIn, wOut, rateOut, time;
  };
  uint32_t object = 0, track = 0, objectAt = 0, hero = 0, heroAt = 0, script = 0, scriptSlot = 0;
  bool active = true;
  int sounds = 0;
  std::vector<uint32_t> saves, scriptObjects, functions;
  std::vector<uint32_t> items, inserted;
  std::vector<PushRecord> pushes;
};

TEST_F(CheckpointTest, SavedByteRoundTripsAndBothReturnOne) {
  const uint32_t byte = Alloc(4);
  PlantU8(object + 136, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSaveStateAt, object, byte)), 1u);
  EXPECT_EQ(memory::Load8(byte), 1u);

  PlantU8(byte, 0);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kLoadStateAt, object, byte)), 1u);
  EXPECT_EQ(memory::Load8(object + 136), 0u);
  EXPECT_TRUE(inserted.empty());
  EXPECT_TRUE(pushes.empty());
}

TEST_F(CheckpointTest, LoadingAReachedCheckpointTurnsTheGlowFullyOn) {
  const uint32_t byte = Alloc(4);
  PlantU8(byte, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kLoadStateAt, object, byte)), 1u);
  EXPECT_EQ(memory::Load8(object + 136), 1u);
  EXPECT_EQ(inserted, std::vector<uint32_t>{object + 160});
  EXPECT_EQ(items, std::vector<uint32_t>{0x1B4DA8});
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].player, object + 220);
  EXPECT_EQ(pushes[0].clip, 0x5000u);
  EXPECT_EQ(pushes[0].flags, 4u);
  EXPECT_EQ(pushes[0].wIn, 1.0f);
  EXPECT_EQ(pushes[0].rateIn, 0.0f);
  EXPECT_EQ(pushes[0].wOut, 1.0f);
  EXPECT_EQ(pushes[0].rateOut, 0.0f);
  EXPECT_EQ(pushes[0].time, 0.0f);
  EXPECT_EQ(memory::LoadF32(object + 252), 2.5f);
  EXPECT_EQ(memory::Load16(object + 226), 128u);
  EXPECT_EQ(memory::LoadF32(object + 140), 1.0f);
  EXPECT_EQ(memory::LoadF32(object + 144), 1.0f);
  EXPECT_EQ(memory::LoadF32(object + 152), 1.0f);
}

TEST_F(CheckpointTest, OneSavePerApproach) {
  SetUpLevel();
  HeroAt(500.0f);
  Update();
  EXPECT_EQ(Armed(), 1u);
  // Inside the trigger radius: one save and one run of the script, however long the hero stays.
  HeroAt(50.0f);
  Update();
  Update();
  EXPECT_EQ(saves, std::vector<uint32_t>{1});
  EXPECT_EQ(scriptObjects, std::vector<uint32_t>{object});
  EXPECT_EQ(functions, std::vector<uint32_t>{0x1B4DB8});
  EXPECT_EQ(memory::Load8(object + 136), 1u);
  EXPECT_EQ(sounds, 1);
  // Out of the trigger radius but within the inner one: still not re-armed.
  HeroAt(200.0f);
  Update();
  EXPECT_EQ(Armed(), 0u);
  HeroAt(50.0f);
  Update();
  EXPECT_EQ(saves.size(), 1u);
  // Beyond the inner radius it re-arms; the next approach saves again, with no second sound.
  HeroAt(400.0f);
  Update();
  EXPECT_EQ(Armed(), 1u);
  HeroAt(50.0f);
  Update();
  EXPECT_EQ(saves.size(), 2u);
  EXPECT_EQ(functions.size(), 2u);
  EXPECT_EQ(sounds, 1);
}

TEST_F(CheckpointTest, ArmsWithNoPlayersOrOutOfActivationRange) {
  SetUpLevel();
  PlantU32(kPlayerCountAt, 0);
  HeroAt(0.0f);
  Update();
  EXPECT_EQ(Armed(), 1u);
  PlantU32(kPlayerCountAt, 1);
  PlantU8(object + 260, 0);
  active = false;
  Update();
  EXPECT_EQ(Armed(), 1u);
  EXPECT_TRUE(saves.empty());
  EXPECT_EQ(memory::Load8(object + 136), 0u);
}

TEST_F(CheckpointTest, DeletingDestructorTearsDownInOrderAndFreesOnlyWithBitZero) {
  std::vector<std::pair<char, uint32_t>> steps;
  Fake<Thiscall, void(uint32_t)>(0x146F7, [&](uint32_t p) { steps.push_back({'r', p}); });
  Fake<Thiscall, uint32_t(uint32_t)>(0x50E21, [&](uint32_t n) {
    steps.push_back({'u', n});
    return n;
  });
  Fake<Thiscall, void(uint32_t)>(0x10513A, [&](uint32_t m) { steps.push_back({'m', m}); });
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [&](uint32_t o) { steps.push_back({'g', o}); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t b) { steps.push_back({'d', b}); });
  const std::vector<std::pair<char, uint32_t>> teardown = {
      {'r', object + 220}, {'u', object + 160}, {'m', object + 88}, {'g', object}};
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1CD18, object, 0u)), object);
  EXPECT_EQ(steps, teardown);
  steps.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1CD18, object, 1u)), object);
  auto freed = teardown;
  freed.push_back({'d', object});
  EXPECT_EQ(steps, freed);
}

TEST_F(CheckpointTest, ConstructionLeavesItUnreachedWithTheLightOutOfTheGrid) {
  std::vector<std::string> steps;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
      0x5D65A, [&](uint32_t self, uint32_t name, float, float, float, uint32_t) {
        steps.push_back("object");
        memory::Store32(self + 44, name);
        return self;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [&](uint32_t m) {
    EXPECT_EQ(m, object + 88);
    return m;
  });
  Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, int16_t, int16_t, int16_t, uint32_t, uint8_t)>(
      0x1C964, [&](uint32_t n, float x, float y, float z, float radius, float value, int16_t a, int16_t b, int16_t cc,
                   uint32_t d, uint8_t kind) {
        steps.push_back("light");
        EXPECT_EQ(n, object + 160);
        EXPECT_EQ(x, 1.0f);
        EXPECT_EQ(y, 2.0f);
        EXPECT_EQ(z, 3.0f);
        EXPECT_EQ(radius, 0.0f);
        EXPECT_EQ(value, 0.0f);
        EXPECT_EQ(a, 140);
        EXPECT_EQ(b, 140);
        EXPECT_EQ(cc, 300);
        EXPECT_EQ(int32_t(d), -16);
        EXPECT_EQ(kind, 0);
        return n;
      });
  Fake<Thiscall, uint32_t(uint32_t)>(0x14886, [](uint32_t p) { return p; });
  Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A217, [](uint32_t, uint32_t v) { EXPECT_EQ(v, 2u); });
  Fake<Cdecl, void(uint32_t)>(0xCF9B2, [](uint32_t) {});
  Fake<Cdecl, void(uint32_t)>(0x5A845, [](uint32_t) {});
  Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [&](uint32_t n) {
    steps.push_back("unlink");
    EXPECT_EQ(n, object + 160);
    return n;
  });
  Fake<Thiscall, void(uint32_t, float)>(0x2FEF6, [](uint32_t, float v) { EXPECT_EQ(v, 1.0f); });
  Fake<Cdecl, void(uint32_t)>(0x1438A, [](uint32_t) {});
  Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t) { return 0x0000000100000001ull; });
  uint32_t low = 0, high = 0;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [&](uint32_t, uint32_t l, uint32_t h) {
    low = l;
    high = h;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t, uint32_t item, uint32_t) {
    return item == 0x1B4CB0 ? 0x7000u : item == 0x1B4CBC ? 0x7100u : 0u;
  });
  PlantU8(object + 136, 1);
  PlantU8(object + 260, 1);
  PlantF32(object + 140, 0.5f);
  PlantU32(object + 156, 9);
  const uint32_t name = AllocString("checkpoint01");
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0x1CA0C, object, name, 1.0f,
                                                                                          2.0f, 3.0f, 0u)),
            object);
  EXPECT_EQ(steps, (std::vector<std::string>{"object", "light", "unlink"}));
  EXPECT_EQ(memory::Load32(object), 0x1B4CECu);
  EXPECT_EQ(memory::Load8(object + 136), 0u);
  EXPECT_EQ(memory::Load8(object + 260), 0u);
  EXPECT_EQ(memory::LoadF32(object + 140), 0.0f);
  EXPECT_EQ(memory::Load32(object + 156), 0u);
  EXPECT_EQ(memory::Load32(0x2ADF40), 0x7000u);
  EXPECT_EQ(memory::Load32(0x2ADF44), 0x7100u);
  EXPECT_EQ(low, 0x20000401u);
  EXPECT_EQ(high, 0x21u);
}

}  // namespace
}  // namespace mainloop
