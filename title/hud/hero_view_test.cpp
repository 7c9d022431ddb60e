/*
 * Drives the hero view routines through their guest addresses, with the engine calls they make
 * replaced by fakes. The base fixture plants the image constants and fakes the view, pad and glow
 * calls; the drawing fixture adds a hero record and fakes for the model path. Most fakes append a
 * line of text to one shared list, so a test checks order and arguments together by comparing
 * strings. Queued sprites, sine angles and random values have lists of their own. Addresses are
 * written out as numbers here, so moving a field in the header does not move it in these tests.
 */
#include "title/hud/hero_view.h"

#include <string>
#include <vector>

#include "host/testing/guest_test.h"
#include "title/math/vector.h"

namespace hud {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// One queued sprite, with fields in the order of the sprite call's arguments so that the fake can
// fill it by position.
struct HeroViewSprite {
  Vec3f at;
  float a, size;
  uint32_t r, g, b, alpha, word, angle, last;
};

// Shared state for all the tests: what the fakes return, what they expect and what they recorded.
class HeroViewTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The planted values are simple binary fractions, so most sums come out exact and can be
    // compared with EXPECT_EQ.
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4944, 2.0f);
    PlantF32(0x1B49B8, 0.25f);   // dead zone
    PlantF32(0x1B4A94, 1000.0f);  // turn rate
    PlantF32(0x1B4FC8, 1.5f);
    PlantF32(0x1BAAA0, 2.5f);
    PlantF32(0x1B957C, -40.0f);
    PlantF32(0x1BAA9C, 40.0f);
    PlantF32(0x1B4B18, 5.0f);
    PlantF32(0x1BAA98, 60.0f);
    PlantF32(0x1B5214, -8.0f);
    PlantF32(0x1BA21C, 8.0f);
    PlantF32(0x1BA748, 0.5f);
    PlantF32(0x1B4790, 0.25f);
    PlantF32(0x1B80A4, 0.125f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1BAA94, 0.25f);
    PlantF32(0x1B589C, 4.0f);
    PlantF32(0x1B49F4, 2.0f);
    // The view object's address, which the save and restore fakes must receive.
    memory::Store32(0x2C2FA4, 0x5E00);
    // The word that each queued sprite carries along.
    memory::Store32(0x2C2FC4, 0x77);
    Fake<Thiscall, void(uint32_t)>(0x179D8, [this](uint32_t v) { Log("save view " + std::to_string(v)); });
    Fake<Thiscall, void(uint32_t)>(0x19D65, [this](uint32_t v) { Log("restore view " + std::to_string(v)); });
    Fake<Cdecl, int32_t(uint32_t)>(0x4B1A9, [this](uint32_t on) {
      Log("overlay bit " + std::to_string(on));
      return 0;
    });
    // Port and player differ by 2, so a routine that used the player index as the port would be
    // caught: player 1 must read port 3.
    Fake<Cdecl, int32_t(int32_t)>(0x7ED93, [](int32_t p) { return p + 2; });
    Fake<Cdecl, uint32_t(int32_t)>(0x5DE0B, [this](int32_t port) {
      Log("pad " + std::to_string(port));
      // Controller records lie 56 bytes apart; the turning test plants its analog value at offset
      // 32 of record 3.
      return 0x334DCC + 56 * uint32_t(port);
    });
    InstallGlowFakes();
  }
  void Log(const std::string& s) { calls.push_back(s); }

  void InstallGlowFakes() {
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [](uint32_t) { return 3; });
    Fake<Cdecl, uint64_t(uint32_t, uint32_t)>(0x55E51, [](uint32_t, uint32_t v) {
      EXPECT_EQ(v, 0u);
      // All four 16-bit parts differ, so swapped halves would show in the section bits fake.
      return 0x1111222233334444ull;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x55FD7, [this](uint32_t, uint32_t lo, uint32_t hi) {
      EXPECT_EQ(lo, 0x33334444u);
      EXPECT_EQ(hi, 0x11112222u);
      Log("section bits");
    });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x55FB8, [this](uint32_t, uint32_t n) {
      // Bit n of markedNodes marks node n; the default 0b101 marks nodes 0 and 2 and skips node 1.
      return uint8_t((markedNodes >> n) & 1);
    });
    Fake<Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x5635C, [this](uint32_t, uint32_t out, int32_t node, uint32_t matrix, uint32_t size, float scale) {
          // The drawing fixture's node fake sets these two expectations itself; a test that calls
          // the glow routine directly must set them first if any node is marked.
          EXPECT_EQ(matrix, glowMatrix);
          EXPECT_EQ(scale, glowScale);
          // Position and size both depend on the node: node 2 lies at x = 20 and reports size 12.
          memory::Ref<Vec3f>(out) = {10.0f * float(node), 20.0f, 30.0f};
          memory::StoreF32(size, 4.0f * float(node + 1));
        });
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t angle) {
      // The sine is a constant 0.5, which keeps the sizes predictable, while the list shows which
      // angles were asked for.
      sines.push_back(angle);
      return 0.5;
    });
    Fake<Cdecl, void(float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t)>(0x606D9, [this](float x, float y, float z, float a, float size, uint32_t r, uint32_t g,
                                                uint32_t b, uint32_t alpha, uint32_t word, uint32_t angle, uint32_t last) {
      sprites.push_back({{x, y, z}, a, size, r, g, b, alpha, word, angle, last});
    });
    Fake<guest::Conv<guest::kResultXmm0>, float()>(0xA39A7, [this] {
      EXPECT_LT(nextRandom, randoms.size());
      // Past the end of the list 0.5 is returned, which maps to offset 0 and is accepted, so a
      // test short of values fails without looping forever.
      return nextRandom < randoms.size() ? randoms[nextRandom++] : 0.5f;
    });
    Fake<Cdecl, void(int32_t)>(0x60C67, [this](int32_t mode) { Log("sprite list " + std::to_string(mode)); });
  }

  uint32_t markedNodes = 0b101;
  uint32_t glowMatrix = 0;
  float glowScale = 0;
  std::vector<float> randoms;
  size_t nextRandom = 0;
  std::vector<int32_t> sines;
  std::vector<HeroViewSprite> sprites;
  std::vector<std::string> calls;
};

TEST_F(HeroViewTest, TheStateQueryAndTheViewKeeping) {
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x6DC70)), 0x436D15u);
  Call<Cdecl, void()>(0x6DC76);
  Call<Cdecl, void()>(0x6DC81);
  // Both calls must pass the address held in the global, not the address of the global.
  EXPECT_EQ(calls, (std::vector<std::string>{"save view " + std::to_string(0x5E00), "restore view " + std::to_string(0x5E00)}));
}

TEST_F(HeroViewTest, TheScreenOpensOnlyWithAPadPlayer) {
  // Starting from a pending request and a running counter shows which bytes each path touches.
  memory::Store8(0x436D40, 1);
  memory::Store8(0x436D41, 2);
  memory::Store32(0x2C2F8C, 0);
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x6DC8C)), 0u);
  EXPECT_EQ(memory::Load8(0x436D40), 0);
  // The refused request leaves the closing counter alone.
  EXPECT_EQ(memory::Load8(0x436D41), 2);
  EXPECT_TRUE(calls.empty());
  memory::Store32(0x2C2F8C, 1);
  memory::Store8(0x436D42, 9);
  // Only the low byte of the answer is compared on the accepting path.
  EXPECT_EQ((Call<Cdecl, uint32_t()>(0x6DC8C)) & 0xFF, 1u);
  EXPECT_EQ(memory::Load8(0x436D40), 1);
  // The counter is back at 0 because the request is stored as a 16-bit 1.
  EXPECT_EQ(memory::Load8(0x436D41), 0);
  EXPECT_EQ(memory::Load8(0x436D42), 0);
  EXPECT_EQ(calls, std::vector<std::string>{"overlay bit 0"});
}

TEST_F(HeroViewTest, TheAnalogValueTurnsTheViewBeyondItsDeadZone) {
  memory::Store8(0x1DF4C0, 1);
  memory::Store32(0x436D44, 1);
  // The second word of the ready table, for player 1; the angle checked below is likewise the
  // second of its table.
  memory::Store32(0x436D2C, 1);
  struct Case {
    float analog;
    int16_t before, after;
  };
  // The turn is analog x 1000 cut toward zero, added with 16-bit wrap-around.
  for (const Case& k : {Case{0.25f, 100, 100}, Case{-0.25f, 100, 100}, Case{0.5f, 100, 600}, Case{-0.3f, 100, -200},
                        Case{0.75f, 32767, -32019}}) {
    // Offset 32 of the record for port 3, which the faked port lookup gives for player 1.
    memory::StoreF32(0x334DCC + 56 * 3 + 32, k.analog);
    memory::Store16(0x1DF4C6, uint16_t(k.before));
    Call<Cdecl, void()>(0x6DCB9);
    EXPECT_EQ(int16_t(memory::Load16(0x1DF4C6)), k.after) << k.analog;
  }
  // The pad is fetched before the dead zone is applied, so even the cases that do not turn log it.
  EXPECT_EQ(calls.back(), "pad 3");
  // With every player on port 0, port 0 is read.
  memory::Store32(0x2C2F90, 1);
  Call<Cdecl, void()>(0x6DCB9);
  EXPECT_EQ(calls.back(), "pad 0");
  // Not while the view is off or the player is not ready.
  calls.clear();
  memory::Store32(0x436D2C, 0);
  Call<Cdecl, void()>(0x6DCB9);
  memory::Store32(0x436D2C, 1);
  memory::Store8(0x1DF4C0, 0);
  Call<Cdecl, void()>(0x6DCB9);
  // Both gates return before the pad is fetched, so nothing is logged.
  EXPECT_TRUE(calls.empty());
}

TEST_F(HeroViewTest, MarkedNodesGetAPulsingGlowAndAScatteredSpark) {
  // The matrix is only passed through to the section point fake, which compares its address.
  const uint32_t matrix = Alloc(48);
  glowMatrix = matrix;
  glowScale = 2.0f;
  // The phase starts at 1 and grows by 0.5 per marked node, so nodes 0 and 2 see 1.5 and 2.
  memory::StoreF32(0x436DC0, 1.0f);
  // Each value r becomes 2r - 1: the first three give 0.5 on each axis, the next three give the
  // rejected corner, and the last three give 0.
  randoms = {0.75f, 0.75f, 0.75f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f};
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x6DD33, 0x6D00, 0x04332211, matrix, 2.0f);
  // The section bits are built once and the list is drawn once, however many sprites were queued.
  EXPECT_EQ(calls, (std::vector<std::string>{"section bits", "sprite list 2"}));
  ASSERT_EQ(sprites.size(), 4u);
  // Node 0: d = 4 / (2 x 2) = 1; phase 1.5, w = 1 << 6.
  const HeroViewSprite& a = sprites[0];
  EXPECT_EQ(a.at.x, 0.0f);
  EXPECT_EQ(a.a, 1.0f);
  EXPECT_EQ(a.size, 3.5f);  // 1 + 0.5 + 4 x 0.5
  EXPECT_EQ(a.r, 0x11u);
  EXPECT_EQ(a.g, 0x22u);
  EXPECT_EQ(a.b, 0x33u);
  EXPECT_EQ(a.alpha, 0x04u);
  EXPECT_EQ(a.word, 0x77u);
  EXPECT_EQ(a.angle, 64u);
  EXPECT_EQ(a.last, 3u);
  const HeroViewSprite& b = sprites[1];
  // The spark sits at the node's point plus (0.5, 0.5, 0.5), whose squared length of 0.75 lies
  // inside the sphere.
  EXPECT_EQ(b.at.x, 0.5f);
  EXPECT_EQ(b.at.y, 20.5f);
  EXPECT_EQ(b.at.z, 30.5f);
  EXPECT_EQ(b.size, 1.375f);  // 1 x 0.25 + 0.125 + 2 x 0.5
  EXPECT_EQ(b.r, 255u);
  EXPECT_EQ(b.alpha, 8u);
  // Node 2: d = 3; phase 2.0, w = 2 << 6; the first offset (1, 1, 1) lies outside and is drawn again.
  EXPECT_EQ(sprites[2].at.x, 20.0f);
  // 3 + 0.5 + 4 x 0.5.
  EXPECT_EQ(sprites[2].size, 5.5f);
  EXPECT_EQ(sprites[2].angle, 128u);
  // The accepted offset is zero, so the spark falls on the node's own point.
  EXPECT_EQ(sprites[3].at.x, 20.0f);
  // 3 x 0.25 + 0.125 + 2 x 0.5.
  EXPECT_EQ(sprites[3].size, 1.875f);
  // Nine values used: three for node 0 and six for node 2, including the rejected draw.
  EXPECT_EQ(nextRandom, 9u);
  EXPECT_EQ(memory::LoadF32(0x436DC0), 2.0f);
  // Each node asks for its sine twice with the same angle, once per sprite.
  EXPECT_EQ(sines, (std::vector<int32_t>{64, 64, 128, 128}));
}

TEST_F(HeroViewTest, AModelWithoutMarkedNodesStillDrawsTheSpriteList) {
  markedNodes = 0;
  // A null matrix will do here, since no node reaches the section point call.
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x6DD33, 0x6D00, 0, 0, 1.0f);
  EXPECT_TRUE(sprites.empty());
  EXPECT_EQ(calls.back(), "sprite list 2");
}

// Sets up player 0 as ready with a hero and a model but no attachment or second instance; tests
// add those by planting their words.
class HeroViewDrawTest : public HeroViewTest {
 protected:
  void SetUp() override {
    HeroViewTest::SetUp();
    memory::Store8(0x1DF4C0, 1);
    memory::Store32(0x436D44, 0);
    memory::Store32(0x436D28, 1);
    hero = Alloc(0x800);
    memory::Store32(hero + 0x748, 0x6D00);
    // The bits of 0.5f, logged as a raw word to show that the value is passed on without
    // conversion.
    memory::Store32(hero + 0x74C, 0x3F000000);
    // The hero pointer sits at offset 0x6C of a player slot; the slot for player 1 follows 184
    // bytes later.
    memory::Store32(0x44A820 + 0x6C, hero);
    memory::Store16(0x1DF4C4, 0x1234);
    memory::Store32(0x436D18, 0xAAAA);
    memory::Store32(0x436D1C, 0xBBBB);
    memory::Ref<Vec3f>(0x1DF4C8) = {0.1f, 0.2f, 0.3f};
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x1409DE, [this](uint32_t s, uint32_t v) {
      Log("state " + std::to_string(s) + "=" + std::to_string(v));
    });
    Fake<Cdecl, void(int32_t)>(0x14082E, [this](int32_t m) { Log("shader " + std::to_string(m)); });
    Fake<Cdecl, void(int32_t)>(0x1407A4, [this](int32_t m) { Log("program " + std::to_string(m)); });
    Fake<Cdecl, void(float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                     uint32_t, uint32_t)>(0x51670, [this](float x, float, float, uint32_t a0, uint32_t, uint32_t,
                                                          uint32_t a3, uint32_t b0, uint32_t, uint32_t, uint32_t b3,
                                                          uint32_t level) {
      // Follows the current player, so the 12-byte stride of the settings table is checked when a
      // test switches to player 1.
      EXPECT_EQ(x, memory::LoadF32(0x1DF4C8 + 12 * memory::Load32(0x436D44)));
      EXPECT_EQ(a0, 80u);
      EXPECT_EQ(a3, 0u);
      EXPECT_EQ(b0, 16u);
      EXPECT_EQ(b3, 0u);
      EXPECT_EQ(level, 128u);
      Log("push draw settings");
    });
    Fake<Cdecl, int32_t()>(0x13FD02, [this] { return height; });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x169AA, [this](uint32_t a, uint32_t p, uint32_t, uint32_t) {
      EXPECT_EQ(a, 0x436D48u + 40 * memory::Load32(0x436D44));
      Log("animate " + Point(p));
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, int32_t, int32_t, float)>(
        0x38E4F, [this](uint32_t m, float x, float, float, int32_t angle, int32_t, int32_t, float s) {
          // Remembers the placement matrix so that later fakes can tell it from the node matrix.
          matrix = m;
          Log("place " + std::to_string(int(x)) + " " + std::to_string(angle) + " " + std::to_string(s));
          return m;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5779D, [this](uint32_t model, uint32_t word, float x, float, float, uint32_t mode, uint32_t m, uint32_t pose,
                        uint32_t lo, uint32_t hi) {
          char text[128];
          // The matrix is logged as M or M2 because its guest address is not known in advance.
          std::snprintf(text, sizeof text, "draw %X %X %d %u %s %X %X %X", model, word, int(x), mode,
                        m == matrix ? "M" : "M2", pose, lo, hi);
          Log(text);
          return 0u;
        });
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, float)>(
        0x568E9, [this](uint32_t, float x, float, float, int32_t heading, uint32_t, int32_t node, uint32_t out, float s) {
          Log("node " + std::to_string(node) + " " + std::to_string(int(x)) + " " + std::to_string(heading) + " " +
              std::to_string(s));
          // Hands the node matrix and scale on to the glow fakes, which then check that the glows
          // receive exactly these.
          matrix2 = out;
          glowMatrix = out;
          glowScale = s;
          // One nonzero value marks the matrix as filled, which the scale fake below looks for.
          memory::StoreF32(out, 1.0f);
        });
    Fake<Cdecl, uint32_t(uint32_t, float)>(0x3707C, [this](uint32_t m, float s) {
      bool zero = true;
      // Checks all 48 bytes, so the log tells a matrix filled by a node lookup from one still
      // zero.
      for (uint32_t i = 0; i < 48; ++i) zero &= memory::Load8(m + i) == 0;
      Log(std::string("scale ") + (zero ? "zero " : "") + std::to_string(s));
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [this](uint32_t m) {
      Log("identity");
      return m;
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [this](uint32_t o, uint32_t a, uint32_t b) {
      // The product is written over its first operand, and the second must be the hero's placement
      // matrix.
      EXPECT_EQ(o, a);
      EXPECT_EQ(b, matrix);
      Log("multiply");
      return o;
    });
    Fake<Cdecl, uint32_t()>(0x55F14, [this] {
      Log("reset model state");
      return 0u;
    });
    Fake<Cdecl, void()>(0x51491, [this] { Log("load draw settings"); });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int32_t, float, uint32_t)>(
        0x7DED8, [this](uint32_t inst, uint32_t model, uint32_t anim, uint32_t h, uint32_t p, int32_t angle, float one,
                        uint32_t flag) {
          EXPECT_EQ(model, 0x6D00u);
          EXPECT_EQ(anim, 0x436D48u);
          EXPECT_EQ(h, hero);
          EXPECT_EQ(one, 1.0f);
          EXPECT_EQ(flag, 1u);
          Log("hero transform " + std::to_string(inst) + " " + Point(p) + " " + std::to_string(angle));
        });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x1D474, [this](uint32_t inst, uint32_t m) {
      EXPECT_EQ(m, matrix2);
      Log("root matrix " + std::to_string(inst));
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x1D54E, [this](uint32_t inst, uint32_t p, uint32_t w) {
      Log("draw at " + std::to_string(inst) + " " + Point(p) + " " + std::to_string(w));
    });
  }
  static std::string Point(uint32_t p) {
    // Coordinates are cut to whole numbers for the log, so a fraction would not show in these
    // strings.
    const Vec3f v = memory::Ref<Vec3f>(p);
    return std::to_string(int(v.x)) + "," + std::to_string(int(v.y)) + "," + std::to_string(int(v.z));
  }

  uint32_t hero = 0, matrix = 0, matrix2 = 0;
  int32_t height = 480;
};

TEST_F(HeroViewDrawTest, TheHeroAloneIsDrawnWithoutAttachmentOrSecondModel) {
  Call<Cdecl, void()>(0x6DF73);
  // This list of eleven steps is the base sequence; the tests below index into it by position, so
  // a step added to the drawing shifts their offsets.
  EXPECT_EQ(calls, (std::vector<std::string>{"state 64=1", "state 143=1", "state 147=0", "shader 1", "program 0",
                                             "push draw settings", "animate -40,5,60",
                                             "place -40 4660 1.500000",
                                             "draw 6D00 3F000000 -40 6 M 436D48 AAAA BBBB", "reset model state",
                                             "load draw settings"}));
}

TEST_F(HeroViewDrawTest, OnATallDisplayTheScaleAndPlaceChange) {
  // The lowest height that counts as tall; 719 is tried at the end as the other side of the limit.
  height = 720;
  Call<Cdecl, void()>(0x6DF73);  // the first model shifts the other way
  // -40 - 8 for player 0; player 1 below gets 40 + 8.
  EXPECT_EQ(calls[6], "animate -48,5,60");
  EXPECT_EQ(calls[7], "place -48 4660 2.500000");
  calls.clear();
  memory::Store32(0x436D44, 1);
  memory::Store32(0x436D2C, 1);
  memory::Store32(0x44A820 + 184 + 0x6C, hero);
  memory::Store16(0x1DF4C6, 0xFFF0);
  Call<Cdecl, void()>(0x6DF73);
  EXPECT_EQ(calls[6], "animate 48,5,60");
  // 0xFFF0 must arrive as -16, which shows that the angle is read as signed.
  EXPECT_EQ(calls[7], "place 48 -16 2.500000");
  height = 719;
  calls.clear();
  Call<Cdecl, void()>(0x6DF73);
  EXPECT_EQ(calls[7], "place 40 -16 1.500000");
}

TEST_F(HeroViewDrawTest, AttachmentsFollowTheHeroIndex) {
  memory::Store32(0x436D30, 0x6E00);
  memory::Store32(0x436D38, 0x5151);
  // The colour is stored as a 16-bit word and a separate byte, which combine to 0x332211 below a
  // fixed alpha of 4.
  memory::Store16(0x1E376C, 0x2211);
  memory::Store8(0x1E376E, 0x33);
  struct Case {
    int32_t hero;
    std::vector<std::string> steps;
  };
  // Index 6 takes node 0, index 3 takes node 17 and adds glows, and index 4 has no node lookup, so
  // its matrix reaches the scale step still zero.
  const Case cases[] = {
      {6, {"node 0 -40 4660 1.500000", "scale 1.500000"}},
      {3, {"node 17 -40 4660 1.500000", "section bits", "sprite list 2", "scale 1.500000"}},
      {4, {"scale zero 1.500000"}},
  };
  for (const Case& k : cases) {
    memory::Store32(0x44A820, uint32_t(k.hero));
    // Two marked nodes take three values each; 0.5 gives a zero offset, accepted at the first try.
    randoms = std::vector<float>(6, 0.5f);
    nextRandom = 0;
    sprites.clear();
    calls.clear();
    Call<Cdecl, void()>(0x6DF73);
    std::vector<std::string> expected = k.steps;
    expected.push_back("draw 6E00 5151 -40 6 M2 0 FFFFFFFF FFFFFFFF");
    expected.push_back("reset model state");
    // Skips the nine steps up to and including the hero's own draw, and drops the final loading of
    // draw settings.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 9, calls.end() - 1), expected) << k.hero;
    if (k.hero == 3) {
      // The attachment's glows in the tint of the image's three colour bytes.
      ASSERT_EQ(sprites.size(), 4u);
      EXPECT_EQ(sprites[0].r, 0x11u);
      EXPECT_EQ(sprites[0].g, 0x22u);
      EXPECT_EQ(sprites[0].b, 0x33u);
      EXPECT_EQ(sprites[0].alpha, 0x04u);
    }
  }
}

TEST_F(HeroViewDrawTest, ASecondModelInstanceIsPlacedOnNodeFourteenAndDrawnLast) {
  memory::Store32(hero + 0x474, 0x7100);
  // A value unlike the view angle, so the check at the end proves that the field was overwritten.
  memory::Store16(hero + 4, 0x9999);
  Call<Cdecl, void()>(0x6DF73);
  // The second instance comes after all eleven base steps, once the model state has been reset.
  const std::vector<std::string> tail(calls.begin() + 11, calls.end());
  // The node is looked up at the origin with heading -0x4000 and scale 1, and the hero's place
  // enters only through the multiply.
  EXPECT_EQ(tail, (std::vector<std::string>{"identity", "node 14 0 -16384 1.000000", "multiply",
                                            "hero transform " + std::to_string(0x7100) + " -40,5,60 4660",
                                            "root matrix " + std::to_string(0x7100),
                                            "draw at " + std::to_string(0x7100) + " -40,5,60 6"}));
  EXPECT_EQ(memory::Load16(hero + 4), 0x1234);
}

TEST_F(HeroViewDrawTest, NothingIsDrawnWhileTheViewIsOffOrNotReady) {
  memory::Store8(0x1DF4C0, 0);
  Call<Cdecl, void()>(0x6DF73);
  memory::Store8(0x1DF4C0, 1);
  // The view is switched back on first, so the second call is stopped by the player's ready word
  // alone.
  memory::Store32(0x436D28, 0);
  Call<Cdecl, void()>(0x6DF73);
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace hud
