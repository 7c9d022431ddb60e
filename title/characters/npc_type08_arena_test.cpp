/*
 * Checks how the arena is built, destroyed, drawn and given messages. The fixture fakes the
 * allocator, the pillar constructor, vector normalisation and the pack lookups, and keeps a record
 * of the pillars; the drawing and message tests add fakes of their own. Expected values are worked
 * out from the constants the routines use or from the numbers the fakes return. Handles for pack
 * items are made from the length of the shared call log, so another logged call ahead of them
 * would change the expected handles.
 */
#include <cmath>
#include <string>
#include <vector>

#include "title/characters/npc_type01.h"
#include "title/characters/npc_type08.h"
#include "title/characters/test_characters.h"
#include "title/core/test_missing_items.h"

namespace characters {
namespace {

using characters_testing::CharactersTest;
using characters_testing::Hex;
using guest::Cdecl;
using guest::Thiscall;

class NpcType08ArenaTest : public CharactersTest {
 protected:
  void SetUp() override {
    CharactersTest::SetUp();
    FakeStateMask();
    PlantF32(0x1B3D70, 1.0f);
    arena = AllocFilled(256);
    // A nonzero fill makes a field that construction does not set stand out from one it sets to
    // zero.
    memory::FillGuest(arena, 0xCC, 256);
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      EXPECT_EQ(size, 112u);
      // The count of recorded pillars is the index of the one being allocated. A failure at 4
      // records an empty entry, which makes the count 5, so later pillars keep matching indexes
      // and no second allocation fails.
      return failAt == int(pillars.size()) ? (pillars.push_back({}), 0u) : Alloc(112);
    });
    // Keeps what differs between pillars, namely position, heading and value b, and checks the
    // arguments that are the same for all of them.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, float, float, float, int32_t, uint32_t)>(
        0x1031A8, [this](uint32_t s, uint32_t name, uint32_t p, uint32_t h, float a, float b, float cc, int32_t d,
                         uint32_t e) {
          EXPECT_EQ(name, 0u);
          EXPECT_EQ(a, kNpc08PillarValueA());
          EXPECT_EQ(cc, kNpc08PillarValueC());
          EXPECT_EQ(d, -1);
          EXPECT_EQ(e, 0u);
          // Destruction calls through the first word, so the pillar needs a table there.
          memory::Store32(s, MakeTable());
          pillars.push_back({s, memory::Ref<math::Vec3f>(p), int16_t(h), b});
          return s;
        });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      const math::Vec3f a = memory::Ref<math::Vec3f>(v);
      const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
      memory::Ref<math::Vec3f>(out) = {a.x / n, a.y / n, a.z / n};
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x53940, [this](uint32_t name) {
      Log("pack " + memory::ReadGuestCString(name, 32));
      return 0x7100u;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t kind) {
      Log("item " + Hex(pack) + " " + memory::ReadGuestCString(item, 32) + " " + std::to_string(kind));
      // Taken after this call was logged, so the handle tells which log entry produced it.
      return missing ? 0u : 0x8000u + uint32_t(calls.size());
    });
  }
  uint32_t MakeTable() {
    const uint32_t t = Alloc(4 * 48);
    // Destruction calls entry 20 of the table with a flag word; entries are four bytes each.
    memory::Store32(t + 4 * 20, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t s, uint32_t f) {
      Log("delete " + Hex(s) + " " + std::to_string(f));
      return s;
    }));
    return t;
  }
  struct Pillar {
    uint32_t object;
    math::Vec3f at;
    int16_t heading;
    float value;
  };
  NpcType08Arena& A() { return memory::Ref<NpcType08Arena>(arena); }
  uint32_t arena = 0;
  bool missing = false;  // the packs hold none of the items
  // Index of the pillar whose allocation fails; -1 matches no count, so all succeed.
  int failAt = -1;
  std::vector<Pillar> pillars;
};

TEST_F(NpcType08ArenaTest, ConstructionSetsTheFieldsAndSpreadsTwelvePillarsThreePerQuarter) {
  // Values unlike those construction writes, so the checks below prove that it resets them.
  Npc08MessageLimit1 = 9;
  Npc08ArenaDamageValue = 5.0f;
  // The headings the pillars are built with, as the game's data could give them.
  for (uint32_t i = 0; i < 12; ++i) memory::Store16(kNpc08PillarHeading0.kAddress + 2 * i, uint16_t(1000 + 37 * i));
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kNpc08ArenaConstructAt, arena)), arena);
  EXPECT_EQ(A().mode, 1);
  EXPECT_EQ(A().modeValue, 0.0f);
  EXPECT_EQ(memory::Load32(arena + 8), 0u);
  EXPECT_EQ(A().confineRadius, kNpc08ConfineRadius());
  EXPECT_EQ(A().countdown, -1);
  EXPECT_EQ(A().commandValue | A().beamMessageCount | A().wallMessageCount, 0);
  EXPECT_EQ(A().owner | A().machine | A().levelObjects[0] | A().levelObjects[2] | A().groups[1], 0u);
  EXPECT_EQ(A().confined | A().beamed, 0u);
  EXPECT_EQ(A().loopSound, -1);
  EXPECT_EQ(A().groupPoints[1].y, 0.0f);
  EXPECT_EQ(Npc08ArenaDamageValue.Get(), 0.0f);
  EXPECT_EQ(Npc08HintInterval.Get(), 3600);
  EXPECT_EQ(Npc08MessageLimit0.Get(), 2);
  EXPECT_EQ(Npc08MessageLimit1.Get(), 2);
  EXPECT_EQ(Npc08MessageLimit2.Get(), 2);
  EXPECT_EQ(memory::ReadGuestCString(A().messages[0], 32), "HOUND_WALL_UP");
  EXPECT_EQ(memory::ReadGuestCString(A().messages[7], 32), "HOUND_HINT_TRAP");
  ASSERT_EQ(pillars.size(), 12u);
  // Quarter by quarter, with the radius of the arena from the origin.
  const double r = kNpc08ArenaRadius();
  // Signs for three pillars per quarter: (+, +), (-, +), (-, -), (+, -), which is anticlockwise
  // from the x axis.
  const double sx[12] = {1, 1, 1, -1, -1, -1, -1, -1, -1, 1, 1, 1};
  const double sy[12] = {1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1};
  for (uint32_t i = 0; i < 12; ++i) {
    const Pillar& p = pillars[i];
    EXPECT_NEAR(std::hypot(p.at.x, p.at.y), r, 1e-3) << i;
    EXPECT_EQ(p.at.z, 0.0f);
    EXPECT_GT(p.at.x * sx[i], 0.0f) << i;
    EXPECT_GT(p.at.y * sy[i], 0.0f) << i;
    // Indexes 1, 4, 7 and 10 are the middle pillars of their quarters.
    EXPECT_EQ(p.value, i % 3 == 1 ? kNpc08PillarValueMiddle() : kNpc08PillarValueOther()) << i;
    EXPECT_EQ(p.heading, int16_t(1000 + 37 * i)) << i;
    EXPECT_EQ(A().pillars[i], p.object);
    EXPECT_EQ(Game(p.object).stateMaskLow & 0x4001200, 0x4001200u);
  }
  // The first pillar leans to x (direction (1, slope A)), the third to y; the fourth mirrors the third.
  const double n = std::hypot(1.0, double(kNpc08PillarSlopeA()));
  // A direction (1, A) has length n = hypot(1, A), so scaling it to the radius gives x = r / n and
  // y = r * A / n.
  EXPECT_NEAR(pillars[0].at.x, r / n, 1e-2);
  EXPECT_NEAR(pillars[0].at.y, r * kNpc08PillarSlopeA() / n, 1e-2);
  EXPECT_NEAR(pillars[3].at.x, -pillars[2].at.x, 1e-2);
  EXPECT_NEAR(pillars[3].at.y, pillars[2].at.y, 1e-2);
  ASSERT_EQ(calls.size(), 16u);  // the twelve pillar masks first
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 12, calls.end()), (std::vector<std::string>{"pack hound_fx", "item " + Hex(kNpc08EffectPack) + " hound_trap_a 2",
                                             "item " + Hex(kNpc08EffectPack) + " hound_trap_b 2",
                                             "item " + Hex(kNpc08EffectSoundBank) + " hound_wall_loop 2"}));
  // The first item is entry 14 of the log, after twelve masks and the pack, so its handle is
  // 0x8000 + 14 = 0x800E; the other two follow.
  EXPECT_EQ(A().trapEffect[0], 0x800Eu);
  EXPECT_EQ(A().trapEffect[1], 0x800Fu);
  EXPECT_EQ(A().wallSound, 0x8010u);
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()), std::vector<std::string>{});
}

// Items the packs do not hold are kept as none. The wall's sound and the two trap effects are
// named once each, with their packs, however many arenas ask for them, and looked up with the
// word the construction passes.
TEST_F(NpcType08ArenaTest, ItemsThePacksDoNotHoldAreNamedOnce) {
  missing = true;
  // The call log is cleared in each round but the error log is not, so three lines in total prove
  // that the second arena adds none.
  for (int k = 0; k < 2; ++k) {
    calls.clear();
    pillars.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kNpc08ArenaConstructAt, arena)), arena);
    EXPECT_EQ(calls.back(), "item " + Hex(kNpc08EffectSoundBank) + " hound_wall_loop 2");
    EXPECT_EQ(A().wallSound, 0u);
    EXPECT_EQ(A().trapEffect[0] | A().trapEffect[1], 0u);
  }
  EXPECT_EQ(core_testing::MissingItemLines(LogLines()),
            (std::vector<std::string>{"error: characters: the pack hound_fx holds no effect hound_trap_a\n",
                                      "error: characters: the pack hound_fx holds no effect hound_trap_b\n",
                                      "error: characters: the pack hound_sfx holds no sample hound_wall_loop\n"}));
}

TEST_F(NpcType08ArenaTest, AFailedPillarStaysEmptyAndDestructionDeletesTheRest) {
  failAt = 4;
  Call<Thiscall, uint32_t(uint32_t)>(kNpc08ArenaConstructAt, arena);
  EXPECT_EQ(A().pillars[4], 0u);
  EXPECT_NE(A().pillars[5], 0u);
  // A handle pointing at a live object is released.
  const uint32_t target = Alloc(96);
  // Points the handle at arena offset 32 to the target, so that destruction has a link to undo.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, arena + 32, target);
  calls.clear();
  Call<Thiscall, void(uint32_t)>(kNpc08ArenaDestroyAt, arena);
  // Twelve pillars less the failed one. The empty entry is passed over, which is why the last
  // pillar's deletion is entry 10 and not 11.
  ASSERT_EQ(calls.size(), 11u);
  EXPECT_EQ(calls[0], "delete " + Hex(pillars[0].object) + " 1");
  EXPECT_EQ(calls[10], "delete " + Hex(pillars[11].object) + " 1");
  for (uint32_t p : A().pillars) EXPECT_EQ(p, 0u);
  EXPECT_EQ(A().owner, 0u);
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xCE880, arena + 32)), core::kNullGameObject);
}

TEST_F(NpcType08ArenaTest, DrawingTheRaisedWallKeepsTwoTrailsAndEmitsTwoHundredParticles) {
  // Angles are 16-bit: 32768 units make half a turn, so the fakes scale by pi over that number.
  Fake<Cdecl, double(int32_t)>(0x3748B, [](int32_t a) { return std::cos(a * 3.141592653589793 / 32768.0); });
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin(a * 3.141592653589793 / 32768.0); });
  Fake<Thiscall, void(uint32_t)>(kNpc08ArenaPlayBreakSequenceAt, [this](uint32_t a) { Log("break " + Hex(a)); });
  Fake<Cdecl, uint8_t(uint32_t)>(0x5EBF1, [this](uint32_t t) {
    Log("room " + Hex(t));
    return uint8_t(t == 0x5501 ? 1 : 0);
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t, int32_t, int32_t, int32_t, int32_t)>(
      0x5EA1D, [this](uint32_t k, uint32_t len, float w, uint32_t cc, int32_t r, int32_t g, int32_t b, int32_t a) {
        Log("trail " + std::to_string(k) + " " + std::to_string(len) + " " + std::to_string(w) + " " + std::to_string(cc) +
            " " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(a));
        return 0x6600u;
      });
  std::vector<std::vector<float>> points;
  Fake<Cdecl, void(uint32_t, float, float, float, float, float, float, float)>(
      0x610A2, [&](uint32_t t, float ax, float ay, float az, float bx, float by, float bz, float w) {
        points.push_back({float(t), ax, ay, az, bx, by, bz, w});
      });
  // A fixed random result makes the particles' height predictable: 0.25 leads to three quarters of
  // the top.
  Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [] { return 0.25f; });
  std::vector<math::Vec3f> particles;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float pre) {
    EXPECT_EQ(def, kNpc08WallParticleDef);
    EXPECT_EQ(v, kNpcZeroVector);
    EXPECT_EQ(pre, 0.0f);
    particles.push_back(memory::Ref<math::Vec3f>(p));
  });
  memory::FillGuest(arena, 0, 256);
  A().centre = {10.0f, 20.0f, 5.0f};
  A().trails[0] = 0x5501;  // has room
  A().trails[1] = 0x5502;  // full
  // One step of 750 from 64785 reaches 65535, the value that restarts at 0.
  Npc08TrailAngle = 0xFFFF - 750;
  memory::Store32(0x2AFA28, 0);
  // Lowered and nothing pending: nothing at all.
  Call<Thiscall, void(uint32_t)>(kNpc08ArenaDrawAt, arena);
  EXPECT_TRUE(calls.empty() && particles.empty());
  A().active = 1;
  A().drawPending = 1;
  Call<Thiscall, void(uint32_t)>(kNpc08ArenaDrawAt, arena);
  // Only the full trail is replaced; the one with room keeps its handle.
  EXPECT_EQ(calls, (std::vector<std::string>{"break " + Hex(arena), "room 5501", "room 5502",
                                             "trail 3 1000 1.000000 2 30 200 200 128"}));
  EXPECT_EQ(A().trails[1], 0x6600u);
  EXPECT_EQ(Npc08TrailAngle.Get(), 0);  // 0xFFFF restarts at 0
  ASSERT_EQ(points.size(), 2u);
  const float r = kNpc08ArenaRadius(), top = kNpc08TrailTop();
  // At angle 0 the cosine is 1 and the sine 0, so the trail stands at centre x minus the radius
  // and at centre y, from the centre's height to the top.
  EXPECT_EQ(points[0], (std::vector<float>{float(0x5501), 10.0f - r, 20.0f, 5.0f, 10.0f - r, 20.0f, top,
                                           kNpc08TrailPointValue()}));
  EXPECT_EQ(points[1][0], float(0x6600));
  EXPECT_EQ(points[1][1], 10.0f - kNpc08TrailRadiusB());
  ASSERT_EQ(particles.size(), 200u);
  // The first particle: state 0x3C6EF35F, angle 15470 (the high word mod 65534).
  const double a = 15470 * 3.141592653589793 / 32768.0;
  EXPECT_NEAR(particles[0].x, 10.0 - r * std::cos(a), 1e-2);
  EXPECT_NEAR(particles[0].y, 20.0 - r * std::sin(a), 1e-2);
  EXPECT_EQ(particles[0].z, top * 0.75f);
  uint32_t state = 0;
  // The state advances once per particle, and unsigned arithmetic wraps it at 32 bits.
  for (int i = 0; i < 200; ++i) state = state * 1664525u + 1013904223u;
  EXPECT_EQ(memory::Load32(0x2AFA28), state);
}

TEST_F(NpcType08ArenaTest, MessagesInStyleOneFadeOthersAreShownPlain) {
  memory::FillGuest(arena, 0, 256);
  for (uint32_t i = 0; i < 8; ++i) A().messages[i] = 0x9000 + i;
  // Captured by reference, so the last call can see the element creation give nothing.
  uint32_t element = 0x4400;
  Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x506A5, [&](uint32_t key, int32_t style) {
    Log("B " + Hex(key) + " " + std::to_string(style));
    return element;
  });
  Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x506E8, [this](uint32_t key, int32_t style) {
    Log("A " + Hex(key) + " " + std::to_string(style));
    return 0x4500u;
  });
  Fake<Thiscall, int32_t(uint32_t, int32_t)>(0x4CF41, [this](uint32_t e, int32_t f) {
    Log("fade " + Hex(e) + " " + std::to_string(f));
    return f;
  });
  Fake<Thiscall, void(uint32_t, float)>(0x4CF94, [this](uint32_t e, float v) {
    Log("param " + Hex(e) + " " + std::to_string(v == kNpc08MessageParam()));
  });
  auto show = [&](int32_t i, int32_t s) { Call<Thiscall, void(uint32_t, int32_t, int32_t)>(kNpc08ArenaShowMessageAt, arena, i, s); };
  // Style 1 goes through B with 3 and then fades; styles 0 and 2 both go through A with 4 and do
  // nothing further.
  show(3, 1);
  show(7, 0);
  show(0, 2);
  // A zero element ends the work of style 1 after the creation call: no fade and no parameter
  // follow.
  element = 0;
  show(1, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"B 9003 3", "fade 4400 15", "param 4400 1", "A 9007 4", "A 9000 4",
                                             "B 9001 3"}));
}

}  // namespace
}  // namespace characters
