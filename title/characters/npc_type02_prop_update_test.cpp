#include <deque>
#include <string>
#include <vector>

#include "title/characters/npc_type02.h"
#include "title/characters/test_npc_type02.h"

namespace characters {
namespace {

using characters_testing::Hex;
using characters_testing::NpcType02Test;
using guest::Cdecl;
using guest::Thiscall;

class NpcType02PropUpdateTest : public NpcType02Test {
 protected:
  void SetUp() override {
    NpcType02Test::SetUp();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B47FC, 0.75f);
    PlantF32(0x1C62F4, 10.0f);
    PlantF32(0x1B589C, 4.0f);
    PlantF32(0x1B49F4, 2.0f);
    PlantString(0x1C876C, "arc_sound_a_long__");
    prop = MakeObject({}, 384);
    Game(prop).position = {0.0f, 0.0f, 0.0f};
    SetSlot(prop, 3, Returns(0x1111));
    P().usesDisplayObject = 1;
    P().unit = 3.0f;
    P().sectionPoint = {1.0f, 2.0f, 3.0f};
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [this](uint32_t o, uint32_t r) {
      Log("frame " + Hex(o) + " " + Hex(memory::Load32(r + 4)));
      return uint8_t(0);
    });
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t, int32_t r) {
      Log("near " + std::to_string(r));
      return near;
    });
    Fake<Cdecl, uint16_t(uint32_t, float, uint32_t, uint32_t, uint32_t)>(0x16073, [this](uint32_t p, float s, uint32_t, uint32_t, uint32_t) {
      Log("animate +" + std::to_string(p - prop) + " " + std::to_string(s));
      return uint16_t(0);
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t) {
      const int32_t r = randoms.empty() ? 99 : randoms.front();
      if (!randoms.empty()) randoms.pop_front();
      return r;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [](uint32_t) { return 0u; });
    Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x6000u; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x2C04D, [this](uint32_t, uint32_t a, uint32_t b, uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t) {
          const math::Vec3f& vb = memory::Ref<math::Vec3f>(b);
          Log("segment +" + std::to_string(a - prop) + " " + std::to_string(vb.x) + "," + std::to_string(vb.z));
        });
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t, float, float, float, float, uint32_t)>(
        0xE7DC5, [this](uint32_t, uint32_t routine, int32_t delay, float, float, float, float, uint32_t) {
          Log("entry " + Hex(routine) + " " + std::to_string(delay));
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t, uint32_t item, uint32_t) {
      Log("item " + memory::ReadGuestCString(item, 32));
      return item;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [](uint32_t, uint32_t, float) { return 1; });
  }
  NpcType02Prop& P() { return memory::Ref<NpcType02Prop>(prop); }
  void Update() { Call<Thiscall, void(uint32_t)>(0x114824, prop); }

  uint32_t prop = 0;
  bool near = false;
  std::deque<int32_t> randoms;
};

TEST_F(NpcType02PropUpdateTest, WithoutAnEncounterOnlyTheFrameRecordRuns) {
  Update();
  EXPECT_EQ(calls, std::vector<std::string>{"frame " + Hex(prop) + " 3F800000"});
  // A two-point prop near a view point also animates and may spark.
  P().usesDisplayObject = 0;
  near = true;
  randoms = {4, 10, 2};
  calls.clear();
  Update();
  EXPECT_EQ(calls[1], "near 600");
  EXPECT_EQ(calls[2], "animate +320 1.000000");
  EXPECT_EQ(calls[3], "segment +296 0.000000,0.000000");
  EXPECT_TRUE(Logged("item arc_sound_c_long__"));
}

TEST_F(NpcType02PropUpdateTest, ModeTwoRunsUntilTheDisplayObjectsTrackEndsThenBecomesModeOne) {
  memory::Store32(0x453A38, npc);
  N().companion = 0;
  const uint32_t display = MakeObject({}, 336);
  SetSlot(display, 2, Stub<Thiscall, void(uint32_t, int32_t)>([this](uint32_t, int32_t h) { Log("display heading " + Hex(uint32_t(h))); }));
  const uint32_t item = Alloc(8);
  memory::Store32(item + 4, 30);
  memory::Store32(display + 292, item);
  memory::StoreF32(display + 316, 29.0f);
  P().displayObject = display;
  P().mode = 2;
  Update();
  EXPECT_TRUE(Logged("display heading 1111"));
  EXPECT_TRUE(Logged("animate +320 1.500000"));
  EXPECT_TRUE(Logged("item "));  // the mode-two sound, once the bit is set
  EXPECT_EQ(Game(display).stateMaskLow & 0x200, 0x200u);
  EXPECT_EQ(P().mode, 2);
  memory::StoreF32(display + 316, 30.0f);
  Update();
  EXPECT_EQ(P().mode, 1);
  EXPECT_EQ(memory::Load8(display + 330), 1u);
  // Without a display object mode 2 turns into 1 at once.
  P().displayObject = 0;
  P().mode = 2;
  Update();
  EXPECT_EQ(P().mode, 1);
}

TEST_F(NpcType02PropUpdateTest, ModeZeroArcsTowardsTheEncounterWhileTheCompanionIsLow) {
  memory::Store32(0x453A38, npc);
  Game(npc).position = {0.0f, 20.0f, 0.0f};
  const uint32_t emitter = Alloc(152);
  N().companion = emitter;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t r) {
    memory::Ref<math::Vec3f>(v) = {0.0f, 1.0f, 0.0f};
    memory::MoveInGuest(r, v, 12);
    return r;
  });
  Fake<Thiscall, double(uint32_t)>(0x5A07F, [](uint32_t) { return 0.5; });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [](uint32_t, uint32_t out) {
    memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
    return out;
  });
  int emits = 0;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t, float) {
    EXPECT_EQ(def, 0x453FB0u);
    EXPECT_EQ(memory::LoadF32(p + 4), 10.0f);
    emits += 1;
  });
  randoms = {5};
  Update();  // 5 > 4: nothing
  EXPECT_EQ(emits, 0);
  EXPECT_TRUE(Logged("animate +320 3.000000"));
  randoms = {104, 3, 200};
  calls.clear();
  Update();
  EXPECT_TRUE(Logged("entry EF83F 3"));
  EXPECT_TRUE(Logged("entry EF83F 0"));
  EXPECT_TRUE(Logged("segment +296 0.000000,2.000000"));  // (0, 10, 0.5 x 4)
  EXPECT_EQ(emits, 25);
  // Mode 2 or above: an occasional flash with a segment on the spot.
  memory::Store32(emitter + 136, 2);
  randoms = {154};
  calls.clear();
  Update();
  EXPECT_TRUE(Logged("segment +296 1.000000,3.000000"));
}

}  // namespace
}  // namespace characters
