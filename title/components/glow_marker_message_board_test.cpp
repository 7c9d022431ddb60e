/*
 * Calls the glow marker's draw and the message board's update and draw at their image addresses,
 * with every routine they reach replaced by a fake that checks or records its arguments. Each
 * fixture's SetUp plants the image constants first, then the fakes, then builds one component
 * whose fields hold chosen numbers. A test changes a few fields or planted words, makes the call,
 * and compares the recorded sprites, texts and colours as well as the fields left in the
 * component. The shared log holds the order of the calls, so it has to be cleared before each pass
 * of a loop.
 */
#include "title/components/glow_marker_message_board.h"

#include <cmath>
#include <string>
#include <vector>

#include "title/components/data_holder_components.h"
#include "title/components/spark_ball.h"
#include "title/components/test_behaviour_owner.h"

namespace components {
namespace {

using namespace behaviour_testing;

constexpr uint32_t kGlowTestDrawAt = 0x26404;
constexpr uint32_t kBoardTestUpdateAt = 0x26346;
constexpr uint32_t kBoardTestDrawAt = 0x26264;
constexpr uint32_t kBoardTestHeroWord = 0x44A88C;
constexpr uint32_t kBoardTestGameTick = 0x2AFD58;

struct GlowSprite {
  float x, y, z, depth, size;
  int32_t r, g, b, alpha;
  uint32_t sprite;
  int32_t rotation, mode;
};

// The marker is laid out as a SparkBallComponent, so the fixture fills the spark ball's offset
// fields. The fakes for the side and forward directions write through the out address and also
// return it, which lets the draw read the vector either way.
class GlowMarkerTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    PlantF32(0x1B4FF8, 0.25f);
    PlantF32(0x1B5908, 3.5f);
    PlantF32(0x1B590C, 10.0f);
    PlantU32(0x2C2FD8, 0xABCD1234);
    FakePosition(0, {10.0f, 20.0f, 30.0f});
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [this](uint32_t object, uint32_t out) {
      EXPECT_EQ(object, owner);
      log.push_back("side");
      memory::Ref<Vec3f>(out) = {0.5f, -1.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t object, uint32_t out) {
      EXPECT_EQ(object, owner);
      log.push_back("forward");
      memory::Ref<Vec3f>(out) = {2.0f, 0.25f, 0.0f};
      return out;
    });
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t angle) {
      angles.push_back(angle);
      return cosine;
    });
    Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
        0x606D9, [this](float x, float y, float z, float depth, float size, int32_t r, int32_t g, int32_t b, int32_t a,
                        uint32_t sprite, int32_t rotation, int32_t mode) {
          sprites.push_back({x, y, z, depth, size, r, g, b, a, sprite, rotation, mode});
        });
    glow = MakeComponent(sizeof(SparkBallComponent));
    SparkBallComponent& s = memory::Ref<SparkBallComponent>(glow);
    // The radius is set to 99 while the expected sprite size is 3.5, the planted constant. A draw
    // that took its size from the field would show up at once.
    s.radius = 99.0f;
    s.forwardOffset = 8.0f;
    s.sideOffset = 4.0f;
    s.heightOffset = 1.5f;
  }
  uint32_t glow = 0;
  // What the faked cosine answers, whatever the angle. The pulse can therefore be set per case,
  // while the angle that was asked for is checked separately through the angles list.
  double cosine = 0.5;
  std::vector<int32_t> angles;
  std::vector<GlowSprite> sprites;
};

TEST_F(GlowMarkerTest, TheSpriteStandsAtTheOffsetsAndPulsesWithTheTick) {
  struct Case {
    // The angle is the tick times 750 and the rotation the tick times 50. The alpha is 96 less the
    // cosine times the planted 10, with the product cut towards zero: 0.99 gives 9.9, so 9 is
    // taken off.
    int32_t tick;
    double cosine;
    int32_t angle, alpha, rotation;
  };
  const Case cases[] = {
      {100, 0.5, 9464, 91, 5000},          // 75000 wraps to 9464; 96 - 5
      {50, -0.75, -28036, 103, 2500},      // 37500 as a signed 16-bit angle; 96 + 7 (truncated)
      {1400, 0.99, 1424, 87, 4464},        // 1050000 & 0xFFFF; 70000 & 0xFFFF; 96 - 9
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tick);
    PlantU32(kBoardTestGameTick, uint32_t(k.tick));
    cosine = k.cosine;
    angles.clear();
    sprites.clear();
    log.clear();
    Call<Thiscall, void(uint32_t)>(kGlowTestDrawAt, glow);
    ASSERT_EQ(sprites.size(), 1u);
    const GlowSprite& s = sprites[0];
    // (10, 20, 30 + 1.5) + (0.5, -1, 0) x 4 + (2, 0.25, 0) x 8.
    EXPECT_EQ(s.x, 28.0f);
    EXPECT_EQ(s.y, 18.0f);
    // The height offset goes straight onto z. Both direction fakes return a z of 0, so the scaled
    // side and forward offsets add nothing here.
    EXPECT_EQ(s.z, 31.5f);
    EXPECT_EQ(s.depth, 0.25f);
    EXPECT_EQ(s.size, 3.5f);
    EXPECT_EQ(s.r, 50);
    EXPECT_EQ(s.g, 128);
    EXPECT_EQ(s.b, 200);
    EXPECT_EQ(s.alpha, k.alpha);
    EXPECT_EQ(s.sprite, 0xABCD1234u);
    // Only the low 16 bits are compared, so a draw may pass the rotation wrapped or whole: 70000
    // and 4464 both pass for tick 1400.
    EXPECT_EQ(s.rotation & 0xFFFF, k.rotation);
    EXPECT_EQ(s.mode, 7);
    EXPECT_EQ(angles, std::vector<int32_t>{k.angle});
    // The exact list also proves that each of the three vectors is fetched once per draw.
    EXPECT_EQ(log, (std::vector<std::string>{"position", "side", "forward"}));
  }
}

// The board is laid out as a NameSetComponent: point is its place, names the ten texts, count the
// hold count, flag the active byte, stateA the text's index and stateB its frame. The hero stands
// at an offset of (3, 4, 4) from it.
class MessageBoardTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    PlantF32(0x1B4948, 6.0f);
    PlantF32(0x1B479C, 0.25f);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B5904, 128.0f);
    PlantU32(0x2C3008, 0x5151);
    hero = MakeObject(1, 0x400);
    PlantU32(kBoardTestHeroWord, hero);
    // The player number that the update must hand to the pad lookup, whose fake expects 1.
    memory::Store32(hero + 0x368, 1);
    FakePosition(1, {103.0f, 204.0f, 9.0f});
    pad = Alloc(56);
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [this](int32_t player) {
      EXPECT_EQ(player, 1);
      log.push_back("pad");
      return pad;
    });
    // Measures x and y only, so the hero is 5 away although z differs by 4. The whole vector is
    // recorded, which lets a test check the z that was passed in.
    Fake<Thiscall, double(uint32_t)>(0x49D83, [this](uint32_t v) {
      const Vec3f d = memory::Ref<Vec3f>(v);
      norms.push_back(d);
      return std::sqrt(double(d.x) * d.x + double(d.y) * d.y);
    });
    Fake<Cdecl, int32_t()>(0x13FCF9, [] { return 641; });
    Fake<Cdecl, int32_t()>(0x13FD02, [] { return 481; });
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, int32_t)>(
        0x3D555, [this](uint32_t font, int32_t layer, uint32_t colour, int32_t flag) {
          EXPECT_EQ(font, 0x5151u);
          EXPECT_EQ(layer, 6);
          EXPECT_EQ(flag, -1);
          colours.push_back(colour);
          log.push_back("style");
        });
    Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(0x3D9A4, [this](int32_t x, int32_t y, uint32_t text,
                                                                          int32_t count) {
      texts.push_back({x, y, text, count});
      log.push_back("text");
    });
    Fake<Cdecl, void()>(0x140307, [this] { log.push_back("state"); });
    board = MakeComponent(sizeof(NameSetComponent));
    NameSetComponent& n = Board();
    n.point = {100.0f, 200.0f, 5.0f};
    // Ten slots of 256 bytes each. Text 3 carries percent signs so that a draw which treated it as
    // a format string would change it.
    for (uint32_t i = 0; i < 10; ++i) {
      const std::string text = "text " + std::to_string(i) + (i == 3 ? " 100% %s %d" : "");
      memory::WriteGuestCString(board + offsetof(NameSetComponent, names) + 256 * i, text, 256);
    }
  }
  NameSetComponent& Board() { return memory::Ref<NameSetComponent>(board); }
  // The second argument is a filler pattern that no expectation refers to.
  bool Update() { return Call<Thiscall, bool(uint32_t, uint32_t)>(kBoardTestUpdateAt, board, 0x5A5A5A5Au); }
  void Draw() { Call<Thiscall, void(uint32_t)>(kBoardTestDrawAt, board); }

  struct DrawnText {
    int32_t x, y;
    uint32_t text;
    int32_t count;
  };
  uint32_t hero = 0, pad = 0, board = 0;
  std::vector<Vec3f> norms;
  std::vector<uint32_t> colours;
  std::vector<DrawnText> texts;
};

TEST_F(MessageBoardTest, TheHoldCountFollowsTheButtonsOnlyNearAnInactiveBoard) {
  struct Case {
    const char* name;
    uint32_t buttons;
    float radius;  // the distance is 5
    // The byte planted in flag before the update. An active board still measures the distance
    // once, but leaves the count as it was.
    uint8_t active;
    int16_t before, after;
    uint8_t activeAfter;
  };
  const Case cases[] = {
      {"bit 0 counts", 0x1, 6.0f, 0, 7, 8, 0},
      {"bit 0 with others counts", 0xF, 6.0f, 0, 7, 8, 0},
      {"0x2 alone clears", 0x2, 6.0f, 0, 7, 0, 0},
      {"0x4 alone clears", 0x4, 6.0f, 0, 7, 0, 0},
      {"0x8 alone clears", 0x8, 6.0f, 0, 7, 0, 0},
      {"no button keeps", 0x0, 6.0f, 0, 7, 7, 0},
      {"another bit keeps", 0x30, 6.0f, 0, 7, 7, 0},
      {"at the radius is outside", 0x2, 5.0f, 0, 7, 7, 0},
      {"an active board neither counts nor clears", 0x2, 6.0f, 1, 7, 7, 1},
      {"the 99th update switches it on", 0x1, 6.0f, 0, 98, 99, 1},
      {"the 98th does not", 0x1, 6.0f, 0, 97, 98, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Replaces the radius from SetUp. The comparison is strict: a radius of 5 at a distance of 5
    // counts as outside, so even a clearing button leaves 7 in place.
    PlantF32(0x1B4948, k.radius);
    memory::Store32(pad + 0x10, k.buttons);
    // The field is unsigned 16-bit and is cast on the way in and out, so the cases can be written
    // as signed numbers.
    Board().count = uint16_t(k.before);
    Board().flag = k.active;
    norms.clear();
    EXPECT_TRUE(Update());
    EXPECT_EQ(int16_t(Board().count), k.after);
    EXPECT_EQ(Board().flag, k.activeAfter);
    ASSERT_EQ(norms.size(), 1u);
    EXPECT_EQ(norms[0].x, 3.0f);
    EXPECT_EQ(norms[0].y, 4.0f);
    EXPECT_EQ(norms[0].z, 4.0f);
  }
}

TEST_F(MessageBoardTest, NoHeroOrADefeatedHeroAnswersZero) {
  memory::Store32(pad + 0x10, 0x1);
  Board().count = 5;
  // The mask is tried while the hero word is still set, and only then is the word zeroed. Each
  // early exit is thus reached by its own cause.
  SetMask(hero, 0x800000);
  EXPECT_FALSE(Update());
  PlantU32(kBoardTestHeroWord, 0);
  EXPECT_FALSE(Update());
  EXPECT_EQ(Board().count, 5);
  // An empty log shows that the pad was not asked for in either case.
  EXPECT_TRUE(log.empty());
}

// Frames 0 to 239 use alpha 200. From 240 the alpha is 128 x (1 - 0.25 x (frame - 240)), so 242
// gives 64 and 244 gives 0. At 245 the next text is taken within the same draw, at alpha 0, and
// the stored frame becomes 1.
TEST_F(MessageBoardTest, EachTextShowsThenFadesAndTheNextStartsAtAlphaZero) {
  struct Case {
    int32_t index, frame;
    int32_t alpha, drawn, indexAfter, frameAfter;
    uint8_t activeAfter;
  };
  const Case cases[] = {
      {3, 0, 200, 3, 3, 1, 1},     {3, 239, 200, 3, 3, 240, 1}, {3, 240, 128, 3, 3, 241, 1},
      {3, 242, 64, 3, 3, 243, 1},  {3, 244, 0, 3, 3, 245, 1},   {3, 245, 0, 4, 4, 1, 1},
      {9, 245, 0, 0, 0, 1, 0},
  };
  for (const Case& k : cases) {
    // Joins index and frame into one readable number: text 3 at frame 240 is traced as 3240.
    SCOPED_TRACE(k.index * 1000 + k.frame);
    Board().flag = 1;
    Board().count = 77;
    Board().stateA = uint32_t(k.index);
    Board().stateB = uint32_t(k.frame);
    colours.clear();
    texts.clear();
    log.clear();
    Draw();
    ASSERT_EQ(colours.size(), 1u);
    // The alpha fills the top byte and the other three stay fixed, so 200 gives 0xC8C86464.
    EXPECT_EQ(colours[0], uint32_t(k.alpha) << 24 | 0xC86464u);
    ASSERT_EQ(texts.size(), 1u);
    // The text is passed as its address inside the component, not as a copy, so the address alone
    // tells which slot was drawn.
    EXPECT_EQ(texts[0].text, board + offsetof(NameSetComponent, names) + 256 * uint32_t(k.drawn));
    EXPECT_EQ(int32_t(Board().stateA), k.indexAfter);
    EXPECT_EQ(int32_t(Board().stateB), k.frameAfter);
    EXPECT_EQ(Board().flag, k.activeAfter);
    // The hold count survives until the last text has ended. Text 9 at frame 245 wraps to text 0,
    // clears the flag and zeroes the count, yet that draw still emits its style and text.
    EXPECT_EQ(Board().count, k.activeAfter ? 77 : 0);
    EXPECT_EQ(log, (std::vector<std::string>{"style", "text", "state"}));
  }
}

TEST_F(MessageBoardTest, ATextIsDrawnAsItIsCentredOnTheScreen) {
  Board().flag = 1;
  Board().stateA = 3;
  // Frame 10 lies well inside the steady stretch, so the draw neither fades nor moves on to text
  // 4.
  Board().stateB = 10;
  Draw();
  ASSERT_EQ(texts.size(), 1u);
  const std::string shown = memory::ReadGuestCString(texts[0].text, 256);
  EXPECT_EQ(shown, "text 3 100% %s %d");
  // The count is the text's length with the percent signs taken literally.
  EXPECT_EQ(texts[0].count, 17);
  EXPECT_EQ(texts[0].x, 320 - 8);  // 641 / 2 - 17 / 2
  EXPECT_EQ(texts[0].y, 240);      // 481 / 2
  // An inactive board draws nothing.
  Board().flag = 0;
  log.clear();
  Draw();
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace components
