#include "title/scene/level_lights.h"

#include <tuple>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/effects/emitter_records.h"
#include "title/scene/level_geometry.h"
#include "title/scene/test_level_builder.h"
#include "title/state/frame.h"

namespace scene {
namespace {

using guest::Cdecl;
using testing_level::LevelBuilder;

constexpr uint32_t kDrawEmitterAt = 0x78A5D, kGlowTextureAt = 0x78B1C, kAssignAt = 0x78B26, kDrawLightAt = 0x78B9F;

struct Refreshed {
  uint32_t node;
  float x, y, z, radius, value;
  int16_t a, b, cc;
  uint32_t unused;
  uint8_t kind;
};
struct Sprite {
  float x, y, z, depth, size;
  int32_t red, green, blue, alpha;
  uint32_t texture;
  int32_t rotation, flags;
};

class LevelLightsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    PlantF32(0x1B4A0C, 0.25f);
    PlantF32(0x1B5214, 3.0f);
    Fake<guest::Thiscall, void(uint32_t, float, float, float, float, float, int16_t, int16_t, int16_t, uint32_t,
                               uint8_t)>(0x75087, [this](uint32_t n, float x, float y, float z, float r, float v,
                                                         int16_t a, int16_t b, int16_t cc, uint32_t u, uint8_t k) {
      refreshed.push_back({n, x, y, z, r, v, a, b, cc, u, k});
    });
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      ++draws;
      return 0.25f;
    });
    Fake<Cdecl, double(int32_t)>(0x37DB8, [this](int32_t s) {
      seeds.push_back(uint32_t(s));
      return 2.5;
    });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t,
                     int32_t)>(0x606D9, [this](float x, float y, float z, float d, float s, int32_t r, int32_t g,
                                               int32_t b, int32_t a, uint32_t t, int32_t rot, int32_t f) {
      sprites.push_back({x, y, z, d, s, r, g, b, a, t, rot, f});
    });
    level.MeshTable(24);
  }
  // A light mesh at fixed position (40, 80, -12): world (10, 20, -3).
  uint32_t Light(LevelLightDef d) {
    MeshRecord m{};
    m.flags = kMeshLight;
    m.x = 40, m.y = 80, m.z = -12;
    return level.MeshAddress(level.AddMesh(m, level.PutRecord(d)));
  }
  int32_t Assign(uint32_t mesh) { return Call<Cdecl, int32_t(uint32_t)>(kAssignAt, mesh); }
  void Draw(uint32_t mesh) { Call<Cdecl, void(uint32_t)>(kDrawLightAt, mesh); }
  float& SlotRadius(int32_t i) { return memory::Ref<float>(LightSlotAt(i) + kLightSlotNode + 28); }

  std::vector<Refreshed> refreshed;
  std::vector<uint32_t> seeds;
  std::vector<Sprite> sprites;
  int draws = 0;
  LevelBuilder level{*this, false};
};

TEST_F(LevelLightsTest, FirstLightsTakeSlotsInOrderAndTheSeventeenthTakesSlotZero) {
  state::FrameCounter = 10;
  std::vector<uint32_t> lights;
  for (int i = 0; i < 17; ++i) lights.push_back(Light(LevelLightDef{}));
  Mesh(lights[2]).word4 = kLightPulseFalling;  // the pulse bit stays with the record
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(Assign(lights[size_t(i)]), i);
    EXPECT_EQ(memory::Ref<LightSlot>(LightSlotAt(i)).owner, lights[size_t(i)]);
    EXPECT_EQ(memory::Ref<LightSlot>(LightSlotAt(i)).lastUse, 10);
  }
  EXPECT_EQ(Mesh(lights[2]).word4, kLightPulseFalling | 3u);
  // Every slot was used this frame: the seventeenth evicts slot 0's light.
  EXPECT_EQ(Assign(lights[16]), 0);
  EXPECT_EQ(Mesh(lights[16]).word4, 1u);
  EXPECT_EQ(Mesh(lights[0]).word4, 0u);
  // Next frame a light keeps its slot without a scan, even with older slots about; the
  // evicted light takes the slot used longest ago (slot 0 at frame 10, ties to the lowest).
  state::FrameCounter = 11;
  EXPECT_EQ(Assign(lights[9]), 9);
  EXPECT_EQ(memory::Ref<LightSlot>(LightSlotAt(9)).lastUse, 11);
  EXPECT_EQ(Assign(lights[0]), 0);
  EXPECT_EQ(Mesh(lights[16]).word4, 0u);
  EXPECT_EQ(Mesh(lights[0]).word4, 1u);
  // Slot numbers 1..16 are kept; 17 and above are not slots.
  Mesh(lights[5]).word4 = 16;
  EXPECT_EQ(Assign(lights[5]), 15);
  Mesh(lights[5]).word4 = 17;
  EXPECT_EQ(Assign(lights[5]), 1);
  EXPECT_EQ(Mesh(lights[1]).word4, 0u);
  EXPECT_EQ(Mesh(lights[5]).word4, 2u);
  // An evicted light keeps its pulse bit.
  EXPECT_EQ(Assign(lights[16]), 2);
  EXPECT_EQ(Mesh(lights[2]).word4, kLightPulseFalling);
  EXPECT_EQ(c.esp, kStackTop);
}

TEST_F(LevelLightsTest, RadiusFollowsTheModeAndStaysWithinRange) {
  state::GameTick = 50;
  state::FrameCounter = 3;
  struct Case {
    uint16_t mode, interval;
    uint32_t word4;   // pulse bit
    uint32_t next;    // next step time
    float radius;     // the slot node's radius before
    uint16_t first;
    float expected;
    uint32_t expectNext, expectWord4;
  } cases[] = {
      {0, 5, 0, 49, 60, 40, 40, 49, 0},                       // fixed
      {1, 5, 0, 49, 60, 40, 55, 55, 0},                       // flicker: 40 + trunc(60 x 0.25)
      {1, 5, 0, 50, 60, 40, 60, 50, 0},                       // not due: kept
      {2, 5, 0, 49, 60, 40, 88, 55, kLightPulseFalling},      // due: the last (100), then -60 / 5
      {2, 5, kLightPulseFalling, 50, 60, 40, 48, 50, kLightPulseFalling},  // falling between steps
      {2, 5, kLightPulseFalling, 49, 60, 40, 40 + 12, 55, 0},  // due while falling: first, then rising
      {2, 0, 0, 49, 60, 40, 100, 50, kLightPulseFalling},     // interval 0: the end value, no sweep
      {3, 5, 0, 49, 40, 40, 100, 55, 0},                      // blink: at the first, to the last
      {3, 5, 0, 49, 60, 40, 40, 55, 0},                       // elsewhere, to the first
      {3, 5, 0, 50, 60, 40, 60, 50, 0},
      {7, 5, 0, 49, 61.9f, 40, 61, 49, 0},                    // unknown mode: the radius cut to an integer
      {0, 5, 0, 49, 60, 400, 299, 49, 0},                     // held to 299
      {7, 5, 0, 49, -20, 40, 0, 49, 0},                       // and to 0
  };
  for (const Case& k : cases) {
    LevelLightDef d{};
    d.first = k.first, d.last = 100, d.mode = k.mode, d.interval = k.interval;
    d.colour[0] = 200, d.colour[1] = 0x8001, d.colour[2] = 7, d.word30 = 0x1234;
    const uint32_t light = Light(d);
    Mesh(light).word4 = k.word4 | 5u;  // slot 4
    Mesh(light).word32 = k.next;
    SlotRadius(4) = k.radius;
    refreshed.clear();
    Draw(light);
    ASSERT_EQ(refreshed.size(), 1u) << k.mode;
    const Refreshed& r = refreshed[0];
    EXPECT_EQ(r.radius, k.expected) << k.mode << " " << k.radius;
    EXPECT_EQ(Mesh(light).word32, k.expectNext) << k.mode;
    EXPECT_EQ(Mesh(light).word4, k.expectWord4 | 5u) << k.mode;
    EXPECT_EQ(r.node, LightSlotAt(4) + 8);
    EXPECT_EQ(std::tuple(r.x, r.y, r.z, r.value), std::tuple(10.0f, 20.0f, -3.0f, 0.0f));
    EXPECT_EQ(std::tuple(r.a, r.b, r.cc, r.unused, r.kind), std::tuple(int16_t(200), int16_t(-32767), int16_t(7),
                                                                      0x1234u, uint8_t(0)));
  }
  EXPECT_EQ(draws, 1);  // only the flicker that was due drew
  EXPECT_TRUE(sprites.empty());
}

TEST_F(LevelLightsTest, GlowSpriteSizeComesFromTheNoiseTableAtTheSlotsPhase) {
  state::GameTick = 9;
  state::FrameCounter = 3;
  Call<Cdecl, void(uint32_t)>(kGlowTextureAt, 0x5550000u);
  EXPECT_EQ(LightGlowTexture.Get(), 0x5550000u);
  LevelLightDef d{};
  d.mode = kLightGlowOnly;
  d.glowOn = 1, d.glowSize = 10, d.glowShift = 0xF3, d.glowBias = 200;
  d.glowRed = 11, d.glowGreen = 22, d.glowBlue = 33, d.glowAlpha = 44;
  const uint32_t light = Light(d);
  Mesh(light).word4 = 3;  // slot 2
  Draw(light);
  EXPECT_TRUE(refreshed.empty());  // mode 4 files no node
  const uint32_t node = LightSlotAt(2) + 8;
  EXPECT_EQ(seeds, std::vector<uint32_t>{node * 1664525u + 9u * 16u + 8322625u});
  ASSERT_EQ(sprites.size(), 1u);
  const Sprite& s = sprites[0];
  // trunc(2.5 x 3.0) = 7, shifted by the low five bits of 0xF3 (19), plus 10.
  EXPECT_EQ(std::tuple(s.x, s.y, s.z, s.depth, s.size), std::tuple(10.0f, 20.0f, -3.0f, 200.0f, float((7 << 19) + 10)));
  EXPECT_EQ(std::tuple(s.red, s.green, s.blue, s.alpha, s.texture, s.rotation, s.flags),
            std::tuple(11, 22, 33, 44, 0x5550000u, 0, 2));
  // No glow without the switch or without a texture.
  memory::Ref<LevelLightDef>(Mesh(light).content).glowOn = 0;
  Draw(light);
  memory::Ref<LevelLightDef>(Mesh(light).content).glowOn = 1;
  LightGlowTexture = 0;
  Draw(light);
  EXPECT_EQ(sprites.size(), 1u);
}

TEST_F(LevelLightsTest, EmitterCarriesItsPhaseInTheMeshRecord) {
  struct Call_ {
    float x, y, z;
    uint32_t def, record;
    int32_t time, orientation, mx, my, swap;
    int32_t nextSeen;
    uint8_t onSeen;
  };
  std::vector<Call_> calls;
  uint8_t onAfter = 0;
  Fake<Cdecl, void(float, float, float, uint32_t, uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t)>(
      0x618EF, [&](float x, float y, float z, uint32_t def, uint32_t rec, int32_t t, int32_t o, int32_t mx,
                   int32_t my, int32_t sw) {
        effects::EmitterRecord& e = memory::Ref<effects::EmitterRecord>(rec);
        calls.push_back({x, y, z, def, rec, t, o, mx, my, sw, e.nextSwitch, e.on});
        e.nextSwitch = 90;
        e.on = onAfter;
      });
  MeshRecord m{};
  m.flags = kMeshEmitter;
  m.x = 4, m.y = -8, m.z = 400;
  m.word4 = kEmitterOnBit | 2;
  m.word32 = 77;
  m.texCos = 5;  // mirror x, swap
  effects::EmitterRecord e{};
  e.nextSwitch = -5;
  const uint32_t emitter = level.MeshAddress(level.AddMesh(m, level.PutRecord(e)));
  LevelEmitterCount = 3;
  state::GameTick = 1234;
  Call<Cdecl, void(uint32_t)>(kDrawEmitterAt, emitter);
  ASSERT_EQ(calls.size(), 1u);
  const Call_& k = calls[0];
  EXPECT_EQ(std::tuple(k.x, k.y, k.z), std::tuple(1.0f, -2.0f, 100.0f));
  EXPECT_EQ(k.def, 0x4467A8u + 2 * 160 + 72);
  EXPECT_EQ(k.record, Mesh(emitter).content);
  EXPECT_EQ(std::tuple(k.time, k.orientation, k.mx, k.my, k.swap), std::tuple(1234, 0, 1, 0, 1));
  EXPECT_EQ(k.nextSeen, 77);
  EXPECT_EQ(k.onSeen, 1);
  EXPECT_EQ(Mesh(emitter).word32, 90u);
  EXPECT_EQ(Mesh(emitter).word4, 2u);  // the index bits kept, the on bit cleared
  // Switched on by the emission: the bit comes back, the phase goes in off.
  onAfter = 1;
  Call<Cdecl, void(uint32_t)>(kDrawEmitterAt, emitter);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].onSeen, 0);
  EXPECT_EQ(calls[1].nextSeen, 90);
  EXPECT_EQ(Mesh(emitter).word4, kEmitterOnBit | 2u);
  calls.pop_back();
  // An emitter without a template (index past the table or past the descriptions built) is
  // not drawn.
  for (uint32_t index : {3u, 16u, 0x7FFFFFFFu}) {
    Mesh(emitter).word4 = index;
    Call<Cdecl, void(uint32_t)>(kDrawEmitterAt, emitter);
  }
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace scene
