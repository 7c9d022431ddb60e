/*
 * Runs the guest's draw routine at 0xE11DD and its light set-up at 0xDEDBD with callees replaced
 * by fakes, and checks what was called, in which order and with which numbers. The logging fakes
 * write one line of text per call into a shared list, and the tests compare those lines. SetUp
 * plants the constants and globals, Hero builds an object with known fields, and Draw empties the
 * list before it makes the call. What the fakes hand back, such as the section count or the table
 * value, sits in members that a test changes between draws.
 */
#include <cmath>

#include "title/core/object_system.h"
#include "title/math/random.h"
#include "title/state/frame.h"
#include "title/world/hero_character_base.h"
#include "title/world/test_hero_character.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::HeroTest;
using world_testing::Hex;
using world_testing::Num;

std::string HeroDrawVec(uint32_t at) {
  const math::Vec3f& v = memory::Ref<math::Vec3f>(at);
  return Num(v.x) + " " + Num(v.y) + " " + Num(v.z);
}
// Prints four consecutive 16-bit words, the form in which colours reach the tint and light fakes.
// Colour bytes 0x11, 0x22, 0x33 come out as "17 34 51 0".
std::string HeroDrawShorts(uint32_t at) {
  std::string s;
  for (uint32_t i = 0; i < 4; ++i) s += (i ? " " : "") + std::to_string(memory::Load16(at + 2 * i));
  return s;
}

class HeroDrawTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B4E84, 0.5f);
    PlantF32(0x1B4E60, 2.0f);
    PlantF32(0x1B3E44, 10.0f);  // highest shadow height
    PlantF32(0x1B3D48, 0.25f);  // light lift
    PlantF32(0x1B9C6C, 3.0f);
    PlantF32(0x1B589C, 0.0f);
    PlantF32(0x1B848C, 7.0f);
    // The sprite lines are expected to carry this value as 7E77.
    PlantU32(0x2C2FD8, 0x7E77);
    // The floor light is looked up where a line along this direction meets the floor. With a rise
    // of 5 and z of -2 the factor is 2.5, so x is 10 - 2.5 x 0.5 = 8.75 and y is 20 + 2.5 x 0.25 =
    // 20.625.
    memory::Ref<math::Vec3f>(0x2AFD78) = {0.5f, -0.25f, -2.0f};
    PlantU32(0x2AFD54, 0x4E4E0);
    PlantString(0x1C39A8, "%d %d %d %d %d %f");
    // These two globals hold pointers, so the property names are allocated in guest memory and
    // their addresses planted.
    PlantU32(0x1E54D0, AllocString("light1"));
    PlantU32(0x1E54D4, AllocString("light2"));
    // The tick drives two expected numbers: the sprite rotation, 0x30 x 64 = 3072, and the table
    // index, 0x30 x 16 + 0x7EFE41 = 0x7F0141.
    state::GameTick = 0x30;

    // Keeps the address of the matrix it was given. Later fakes print 1 when they receive the same
    // address, so the expected text does not depend on where the draw placed the matrix.
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, float)>(
        0x3762E, [this](uint32_t m, float x, float y, float z, int32_t a, float s) {
          Log("matrix " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(uint32_t(a)) + " " + Num(s));
          matrix = m;
          return m;
        });
    Fake<Cdecl, void(uint32_t)>(0x50C0B, [this](uint32_t v) { Log("clipRect " + Hex(v)); });
    Fake<Cdecl, void(uint32_t)>(0x5131D, [this](uint32_t v) { Log("offsets " + HeroDrawShorts(v)); });
    // A 64-bit section mask arrives as two words, low half first; the log prints high:low.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x55FD7, [this](uint32_t m, uint32_t lo, uint32_t hi) {
      Log("sections " + Hex(m) + " " + Hex(hi) + ":" + Hex(lo));
    });
    // Writes no log line, so the number of times the draw asks for the count is not fixed by the
    // tests.
    Fake<Cdecl, int32_t(uint32_t)>(0x55F93, [this](uint32_t m) {
      EXPECT_EQ(m, 0x3F000u);
      return sectionCount;
    });
    // Reports each section it is asked about as present, and fails the test if the index reaches
    // the section count.
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0x55FB8, [this](uint32_t m, uint32_t n) {
      EXPECT_EQ(m, 0x3F000u);
      EXPECT_LT(n, uint32_t(sectionCount));
      return uint8_t(1);
    });
    // Answers with the point (i, 1, 2) and an extent of 0.5, so a sprite's x tells which section
    // it came from. The index and the two output addresses are left out of the log.
    Fake<Cdecl, void(uint32_t, uint32_t, float, float, float, int32_t, int32_t, uint32_t, uint32_t, uint32_t, float)>(
        0x560FF, [this](uint32_t m, uint32_t pose, float x, float y, float z, int32_t h, int32_t i, uint32_t out,
                        uint32_t extent, uint32_t z0, float s) {
          Log("section " + Hex(m) + " " + Hex(pose) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " +
              Hex(uint32_t(h)) + " " + Hex(z0) + " " + Num(s));
          memory::Ref<math::Vec3f>(out) = {float(i), 1, 2};
          memory::StoreF32(extent, 0.5f);
        });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float y, float z, float d, float s, int32_t r, int32_t g, int32_t b, int32_t a,
                        uint32_t t, int32_t rotation, int32_t mode) {
          Log("sprite " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(d) + " " + Num(s) + " " + std::to_string(r) +
              "," + std::to_string(g) + "," + std::to_string(b) + "," + std::to_string(a) + " " + Hex(t) + " " +
              std::to_string(rotation) + " " + std::to_string(mode));
        });
    Fake<Cdecl, void(float)>(0x56B83, [this](float s) { Log("shadowScale " + Num(s)); });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x55F40, [this](uint32_t m, uint32_t w, uint32_t lo,
                                                                             uint32_t hi) {
      Log("queueShadow " + Hex(m) + " " + Hex(w) + " " + Hex(hi) + ":" + Hex(lo));
    });
    Fake<Cdecl, void(float, uint32_t, uint32_t, uint32_t)>(0x56C02, [this](float f, uint32_t w, uint32_t m, uint32_t z) {
      Log("shadowPass " + Num(f) + " " + Hex(w) + " " + std::to_string(m == matrix) + " " + Hex(z));
    });
    Fake<Cdecl, void(uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x57760, [this](uint32_t m, float f, float s, uint32_t w, uint32_t mx, uint32_t lo, uint32_t hi, uint32_t pose,
                        uint32_t last) {
          Log("prepare " + Hex(m) + " " + Num(f) + " " + Num(s) + " " + Hex(w) + " " + std::to_string(mx == matrix) +
              " " + Hex(hi) + ":" + Hex(lo) + " " + Hex(pose) + " " + Hex(last));
        });
    // The 0.75 returned here must turn up again as "settingsWord 0.75".
    Fake<Cdecl, double(uint32_t, float, float, float)>(0x7863F, [this](uint32_t l, float x, float y, float z) {
      Log("floorLight " + Hex(l) + " " + Num(x) + " " + Num(y) + " " + Num(z));
      return 0.75;
    });
    Fake<Cdecl, void(float)>(0x50BD3, [this](float w) { Log("settingsWord " + Num(w)); });
    Fake<Cdecl, void(int32_t)>(0x56B65, [this](int32_t l) { Log("level " + std::to_string(l)); });
    // The draw routine must pass this return value on to its own caller; 0x5150 is easy to
    // recognise there.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5779D, [this](uint32_t m, uint32_t w, float x, float y, float z, uint32_t mode, uint32_t mx, uint32_t pose,
                        uint32_t lo, uint32_t hi) {
          Log("draw " + Hex(m) + " " + Hex(w) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(mode) + " " +
              std::to_string(mx == matrix) + " " + Hex(pose) + " " + Hex(hi) + ":" + Hex(lo));
          return 0x5150u;
        });
    Fake<Thiscall, void(uint32_t, uint32_t, float, float, uint32_t)>(
        0x1D513, [this](uint32_t i, uint32_t p, float s, float f, uint32_t w) {
          Log("instance " + Hex(i) + " " + HeroDrawVec(p) + " " + Num(s) + " " + Num(f) + " " + Hex(w));
        });
    Fake<Cdecl, uint32_t()>(0x55F14, [this] {
      Log("resetDraw");
      return 0u;
    });
    Fake<Cdecl, void()>(0x51491, [this] { Log("loadSettings"); });
    // Whatever tableValue holds scales the light colours: the factor is 1 - strength x table
    // value.
    Fake<Cdecl, double(int32_t)>(0x37DB8, [this](int32_t p) {
      Log("table " + Hex(uint32_t(p)));
      return tableValue;
    });
    // The direction is stored rather than logged, because it comes from sines and cosines and
    // needs a floating-point comparison. Light B's fake writes the same member, so after two
    // lights it holds the later one.
    Fake<Cdecl, void(float, float, float, uint32_t)>(0x50CD5, [this](float x, float y, float z, uint32_t col) {
      Log("lightA " + HeroDrawShorts(col));
      direction = {x, y, z};
    });
    Fake<Cdecl, void(float, float, float, uint32_t)>(0x50C7C, [this](float x, float y, float z, uint32_t col) {
      Log("lightB " + HeroDrawShorts(col));
      direction = {x, y, z};
    });
    // A name missing from lightTexts gives 0, which stands for a property the object does not
    // have.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x599D4, [this](uint32_t list, uint32_t key, int32_t n) {
      const std::string k = memory::ReadGuestCString(key, 16);
      Log("property " + Hex(list) + " " + k + " " + std::to_string(n));
      return lightTexts.count(k) ? AllocString(lightTexts[k]) : 0u;
    });
  }
  uint32_t Hero() {
    const uint32_t o = MakeHero(10, 20, 30);
    // Differs from the position's z of 30 on purpose: a logged z of 28 shows that the draw used
    // the point ahead and not the position.
    memory::StoreF32(o + 96, 28.0f);
    memory::Store16(o + 520, 0x100);
    Obj(o).heading = 0x1000;
    Obj(o).scale = 1.5f;
    Game(o).drawRadius = 9;
    Game(o).properties = 0x3F100;
    PartOf(o).floorHeight = 26.0f;
    // The halves differ, so swapped words would show: the log must read 3:5.
    PartOf(o).groupMasks[1] = 0x0000000300000005ull;
    Mem(poseObject).animation = 0x2B000;
    // The member answers through slot 5 alone and checks that it was called on itself. It returns
    // lightMask as it stands at the time of the call, so a test may change the mask after Hero().
    Obj(o).hitPoints = MakeMember(SlotTable({{5, S<uint64_t(uint32_t)>([this, o](uint32_t m) {
                                                 EXPECT_EQ(m, Obj(o).hitPoints);
                                                 return lightMask;
                                               })}}));
    return o;
  }
  // Clears the log first, so the counts and matches after it concern this draw alone.
  uint32_t Draw(uint32_t o, uint32_t instance, uint32_t shadowModel) {
    calls.clear();
    memory::FillGuest(kStackTop - 0x4000, 0xA5, 0x4000);  // nothing the draw reads is left to chance
    const uint32_t r = Call<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0xE11DD, o, 0x3F000u, 0xD0u, instance, shadowModel);
    // The stack pointer must be back where it started, which catches a callee or a fake that pops
    // the wrong number of bytes.
    EXPECT_EQ(c.esp, kStackTop);
    return r;
  }
  uint32_t matrix = 0;
  int32_t sectionCount = 4;
  uint64_t lightMask = 0;
  double tableValue = 0.5;
  std::map<std::string, std::string> lightTexts;
  math::Vec3f direction{};
};

TEST_F(HeroDrawTest, DrawsTheModelAheadWithItsShadowInstanceAndFloorLight) {
  const uint32_t self = Hero();
  // The lowest byte is red: 0x11, 0x22, 0x33 give the tint 17 34 51, and the alpha 0x80 gives
  // level 128.
  PartOf(self).colourA = 0x80332211;
  const uint32_t instance = Alloc(960);
  // This word comes back as the first argument of the second queueShadow call, there with a mask
  // of all ones.
  memory::Store32(instance + 944, 0x3F400000);
  EXPECT_EQ(Draw(self, instance, 0), 0x5150u);
  // Shadow through the instance's set-up; tint and level 0x80 x 0.5 x 2 from colour A; the
  // floor light from the line along the light: rise 4 + 1, D = 2.5.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "matrix 10 20 28 5000 1.5", "offsets 17 34 51 0", "shadowScale 9",
                       "queueShadow 3F000 2B000 3:5", "queueShadow 3F400000 0 FFFFFFFF:FFFFFFFF", "shadowPass 26 1 1 0",
                       "floorLight 4E4E0 8.75 20.625 26", "settingsWord 0.75", "level 128",
                       "draw 3F000 D0 10 20 29 1 1 2B000 3:5", "level 128", "instance " + Hex(instance) + " 10 20 29 9 26 3",
                       "resetDraw", "loadSettings", "mask " + Hex(self) + " 10000 2"}));

  // A shadow model of its own, or an object that skips its instance, prepares the model shadow.
  Draw(self, instance, 0x3F800);
  // The separate shadow model replaces the queued shadow with a prepared one, but the instance
  // itself is still drawn once.
  EXPECT_EQ(Matching("prepare"), (std::vector<std::string>{"prepare 3F800 26 9 1 1 3:5 2B000 0"}));
  EXPECT_EQ(Count("instance"), 1);
  // A non-zero byte at offset 104 makes the object skip its instance, so the model's own shadow is
  // prepared and nothing is queued.
  memory::Store8(self + 104, 1);
  Draw(self, instance, 0);
  EXPECT_EQ(Matching("prepare"), (std::vector<std::string>{"prepare 3F000 26 9 1 1 3:5 2B000 0"}));
  EXPECT_EQ(Count("instance"), 0);
  EXPECT_EQ(Count("queueShadow"), 0);

  // No shadow: the part's flag, too high above the floor, or below it by more than its height.
  struct Case {
    uint8_t flags;
    float floor;
    bool shadow;
  } cases[] = {{1, 26, false}, {0, 20.0001f, true}, {0, 20, false}, {0, 32, true}, {0, 32.0001f, false}};
  // The object stands at z 30. A floor at 20 is exactly the highest shadow height of 10 below it
  // and already gives no shadow, while 20.0001 does; on the other side 32 still counts and 32.0001
  // does not. The first case has a good height, so its flag alone decides.
  for (const Case& k : cases) {
    SCOPED_TRACE(Num(k.floor));
    PartOf(self).shadowFlags = k.flags;
    PartOf(self).floorHeight = k.floor;
    Draw(self, 0, 0);
    EXPECT_EQ(Count("prepare"), k.shadow ? 1 : 0);
  }
}

// The hurt flash takes the fixed colour record; the draw level stays 0 (no level set) and
// the flash is cleared by the draw.
TEST_F(HeroDrawTest, HurtFlashKeepsTheDrawLevelAndIsCleared) {
  const uint32_t self = Hero();
  PartOf(self).colourA = 0xFF332211;
  // Bit 0x400000 is the flash; the other two bits are there to show that the draw leaves them set.
  Game(self).stateMaskLow = 0x410010;
  Draw(self, Alloc(960), 0);
  // The flash passes the address of a fixed colour record, so no tint is built from colour A,
  // although its alpha of 0xFF would otherwise set a level.
  EXPECT_EQ(Matching("clipRect"), (std::vector<std::string>{"clipRect 1E54D8"}));
  EXPECT_EQ(Count("offsets"), 0);
  EXPECT_EQ(Count("level"), 0);
  EXPECT_EQ(Game(self).stateMaskLow, 0x10010u);
  // Alpha 0 gives level 0 too: no level set.
  PartOf(self).colourA = 0x00332211;
  // The flash was cleared by the draw before, so the tint from colour A is back without the test
  // resetting anything.
  Draw(self, 0, 0);
  EXPECT_EQ(Count("level"), 0);
  EXPECT_EQ(Matching("offsets"), (std::vector<std::string>{"offsets 17 34 51 0"}));
}

// Lights only with bit 0x80000 of the member's mask; the first property sets light A, the
// second light B, values the text leaves out stay 0.
TEST_F(HeroDrawTest, LightsFromTheTwoProperties) {
  const uint32_t self = Hero();
  lightTexts = {{"light1", "16 288 200 100 50 0.5"}, {"light2", "1 2 3"}};
  // lightMask is still 0 here, so the properties must not even be looked up.
  Draw(self, 0, 0);
  EXPECT_EQ(Count("property"), 0);
  // Bit 0x80000 is set together with one in the upper half, which must not disturb the test of the
  // lower.
  lightMask = 0x1000080000ull;
  Draw(self, 0, 0);
  EXPECT_EQ(Matching("property"), (std::vector<std::string>{"property 3F100 light1 0", "property 3F100 light2 0"}));
  EXPECT_EQ(Matching("table"), (std::vector<std::string>{"table 7F0141", "table 7F0141"}));
  // Light A's factor is 1 - 0.5 x 0.5 = 0.75, so 200, 100, 50 become 150, 75 and 37 after
  // truncation. Light B's text stops after the first colour; its strength is 0, the factor is 1
  // and the 3 stays as it is.
  EXPECT_EQ(Matching("light"), (std::vector<std::string>{"lightA 150 75 37 0", "lightB 3 0 0 0"}));
  // Light B's direction: yaw 0x100 + 0x100, pitch 0x200.
  auto cosine = [](int a) { return std::cos(a * 6.283185307179586 / 65536.0); };
  auto sine = [](int a) { return std::sin(a * 6.283185307179586 / 65536.0); };
  // Angles in the text count in steps of 0x100 out of 65536 for a full turn, so "1 2" means yaw
  // 0x100 and pitch 0x200; a further 0x100 is added to the yaw.
  EXPECT_FLOAT_EQ(direction.x, float(cosine(0x200) * cosine(0x200)));
  EXPECT_FLOAT_EQ(direction.y, float(sine(0x200) * cosine(0x200)));
  EXPECT_FLOAT_EQ(direction.z, float(sine(0x200) + cosine(0x200) * 0.25));

  // Only the second property: light B alone, never light A.
  lightTexts = {{"light2", "-4 33 10 20 30 1.0"}};
  // The strength is 1.0, so the factor is 1 - 0.25 = 0.75 and 10, 20, 30 become 7, 15 and 22.
  tableValue = 0.25;
  Draw(self, 0, 0);
  EXPECT_EQ(Matching("light"), (std::vector<std::string>{"lightB 7 15 22 0"}));
  // Pitch 33 is 0x2100. The z part adds the light lift, a quarter of the pitch's cosine, to its
  // sine.
  EXPECT_FLOAT_EQ(direction.z, float(sine(0x2100) + cosine(0x2100) * 0.25));
  EXPECT_FLOAT_EQ(direction.x, float(cosine(-0x400 + 0x100) * cosine(0x2100)));
}

TEST_F(HeroDrawTest, SetupLightFlickersToBlack) {
  // With strength 1 the factor is 1 - 1 x 1 = 0, so the colour goes to black whatever it was.
  tableValue = 1.0;
  state::GameTick = 0x12345;
  // The last argument chooses the light by its low byte: 1 is light A, 0 below is light B. The
  // 0xCC bytes above it are filler that must be ignored.
  Call<Cdecl, void(int32_t, int32_t, int32_t, int32_t, int32_t, float, uint32_t)>(0xDEDBD, 0x4000, 0, 255, 128, 64, 1.0f,
                                                                                 0xCCCCCC01u);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(calls, (std::vector<std::string>{"table " + Hex(0x12345 * 16 + 0x7EFE41), "lightA 0 0 0 0"}));
  EXPECT_NEAR(direction.x, 0.0f, 1e-7f);
  EXPECT_FLOAT_EQ(direction.y, 1.0f);
  EXPECT_FLOAT_EQ(direction.z, 0.25f);
  calls.clear();
  tableValue = -0.5;
  Call<Cdecl, void(int32_t, int32_t, int32_t, int32_t, int32_t, float, uint32_t)>(0xDEDBD, 0, 0x4000, 100, 10, 1, 0.5f,
                                                                                 0xCCCCCC00u);
  // A negative table value brightens: 1 + 0.5 x 0.5 = 1.25 turns 100, 10, 1 into 125, 12 and 1.
  EXPECT_EQ(Matching("light"), (std::vector<std::string>{"lightB 125 12 1 0"}));
  EXPECT_FLOAT_EQ(direction.z, 1.0f);
}

// Glow sprites sit on the sections around the point ahead (not the position) and leave the
// global generator as it was; a single-section model gets none.
TEST_F(HeroDrawTest, GlowSpritesAroundThePointAhead) {
  const uint32_t self = Hero();
  PartOf(self).colourB = 0x80402010;
  // A recognisable seed; finding it unchanged after the draw shows that the sprites did not
  // disturb the shared generator.
  math::RandomState = 0xDEADBEEF;
  sectionCount = 4;
  Draw(self, 0, 0);
  EXPECT_EQ(math::RandomState, 0xDEADBEEFu);
  EXPECT_EQ(Matching("sections"), (std::vector<std::string>{"sections 3F000 3:5"}));
  // The trailing blank keeps the "sections" line out of the match.
  const std::vector<std::string> sections = Matching("section ");
  ASSERT_EQ(sections.size(), 4u);
  EXPECT_EQ(sections[0], "section 3F000 2B000 10 20 28 1000 0 1.5");
  // The comparison below starts after the sprite's x, so it does not fix which section the first
  // sprite uses. Colour B is read lowest byte first: 16, 32, 64, 128.
  const std::vector<std::string> sprites = Matching("sprite");
  ASSERT_EQ(sprites.size(), 4u);
  // at the section's point (i, 1, 2), turning with the tick (0x30 x 64)
  EXPECT_EQ(sprites[0].substr(sprites[0].find(' ', 7)), " 1 2 7 3.5 16,32,64,128 7E77 3072 7");
  sectionCount = 1;
  Draw(self, 0, 0);
  EXPECT_EQ(Count("sprite"), 0);
  EXPECT_EQ(math::RandomState, 0xDEADBEEFu);
}

}  // namespace
}  // namespace world
