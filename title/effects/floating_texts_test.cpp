/*
 * Checks the floating text's constructor, update and draw by calling them at their guest
 * addresses, with the engine routines they use replaced by recording fakes. SetUp leaves the
 * drawing gates open, so a test shuts just the one it is about. Each constructed object takes two
 * values from the randoms script, which a test must fill beforehand. Tests that draw also swap in
 * a vtable whose position slot leads to a fake.
 */
#include "title/effects/floating_texts.h"

#include <string>
#include <vector>

#include "title/effects/test_effect_objects.h"

namespace effects {
namespace {

using effect_testing::EffectObjectFakes;
using effect_testing::ObjectTestEntry;
using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// One recorded text call; wide tells which of the two drawing routines received it.
struct TextDraw {
  int32_t x, y;
  std::string text;
  int32_t depth;
  bool wide;
};

class FloatingTextTest : public EffectObjectFakes {
 protected:
  void SetUp() override {
    EffectObjectFakes::SetUp();
    PlantF32(0x1B7AD0, 2.0f);   // lift
    PlantF32(0x1B4948, 30.0f);  // kind 1 lift
    PlantF32(0x1B4994, 10.0f);  // kind 2 lift
    PlantF32(0x1B3D70, 1.0f);
    // Takes the next scripted value. The list must not be empty here, because front() on an empty
    // vector is undefined; two values per Make are enough.
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t) {
      const int32_t v = randoms.front();
      randoms.erase(randoms.begin());
      return v;
    });
    // Hands out the address of the position inside the object, so Draw reads the coordinates the
    // constructor was given.
    Fake<Thiscall, uint32_t(uint32_t)>(ObjectTestEntry(1), [this](uint32_t o) {
      ++positionCalls;
      return o + 56;
    });
    // Drawing switched on, no overlay, not paused, a view state that draws.
    PlantU32(kFloatingTextEnabledWord, 1);
    // Merely a marker: the fake predicate below checks that this word reaches it and answers with
    // viewHidden, where true means do not draw.
    PlantU32(kFloatingTextViewStateWord, 0x5550);
    Fake<Thiscall, bool(uint32_t)>(0x17665, [this](uint32_t view) {
      EXPECT_EQ(view, 0x5550u);
      return viewHidden;
    });
    PlantU32(0x2AFD5C, 0xF047);
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, int32_t)>(0x3D555, [this](uint32_t font, int32_t style,
                                                                            uint32_t colour, int32_t word) {
      EXPECT_EQ(font, 0xF047u);
      EXPECT_EQ(style, 5);
      EXPECT_EQ(word, -1);
      colours.push_back(colour);
    });
    // Scales x and y by 4 and returns w = 2, a net factor of 2 after the division: the point (10,
    // 20) lands at (20, 40). The input is kept so that a test can check the lift added to z.
    Fake<Cdecl, double(uint32_t, uint32_t, uint32_t)>(0x37190, [this](uint32_t out, uint32_t m, uint32_t in) {
      EXPECT_EQ(m, kFloatingTextViewProjection);
      projected = memory::Ref<Vec3f>(in);
      memory::Ref<Vec3f>(out) = {projected.x * 4, projected.y * 4, 1.0f};
      return 2.0;
    });
    Fake<Cdecl, int32_t()>(0x13FCF9, [] { return 640; });
    // An odd height shows the halving rounds down: 481 >> 1 is 240.
    Fake<Cdecl, int32_t()>(0x13FD02, [] { return 481; });
    Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(0x3D9A4, [this](int32_t x, int32_t y, uint32_t t, int32_t d) {
      draws_.push_back({x, y, memory::ReadGuestCString(t, 64), d, false});
    });
    // Each unit is narrowed to a char, so wide texts in these tests should stay within ASCII.
    Fake<Cdecl, void(int32_t, int32_t, uint32_t, int32_t)>(0x3D6EE, [this](int32_t x, int32_t y, uint32_t t, int32_t d) {
      std::string s;
      for (uint32_t i = 0; memory::Load16(t + 2 * i); ++i) s += char(memory::Load16(t + 2 * i));
      draws_.push_back({x, y, s, d, true});
    });
    Fake<Cdecl, void()>(0x140307, [this] { ++stateCommands; });
  }
  // Reserves two extra bytes for the zero unit that ends the copy.
  uint32_t Wide(const std::u16string& s) {
    const uint32_t at = Alloc(uint32_t(2 * s.size() + 2));
    for (size_t i = 0; i < s.size(); ++i) memory::Store16(at + 2 * uint32_t(i), s[i]);
    return at;
  }
  // The fixed arguments place the object at (10, 20, 30), with valueB 7.5 and valueA 8.5; the
  // distinct values would expose a swap.
  uint32_t Make(uint32_t text, uint32_t flag, int32_t kind, uint32_t wide = 0) {
    const uint32_t self = Alloc(sizeof(FloatingTextObject));
    // Filled with a nonzero pattern so that a field the constructor forgets does not pass for a
    // zero.
    memory::FillGuest(self, 0x6B, sizeof(FloatingTextObject));
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t, float, float, int32_t,
                                        uint32_t)>(0x3EED0, self, 10.0f, 20.0f, 30.0f, text, flag, 7.5f, 8.5f, kind,
                                                   wide)),
              self);
    return self;
  }
  // A live reference into guest memory, through which tests also overwrite fields such as alpha.
  FloatingTextObject& T(uint32_t self) { return memory::Ref<FloatingTextObject>(self); }
  void Update(uint32_t self) { Call<Thiscall, void(uint32_t)>(0x3EFFC, self); }
  void Draw(uint32_t self) { Call<Thiscall, void(uint32_t)>(0x3F03A, self); }

  std::vector<int32_t> randoms;
  std::vector<uint32_t> colours;
  std::vector<TextDraw> draws_;
  Vec3f projected{};
  bool viewHidden = false;
  int positionCalls = 0, stateCommands = 0;
};

TEST_F(FloatingTextTest, ConstructorStoresTheTextsOffsetsAndLife) {
  // The high halves must be ignored: the offsets come out as 75 % 60 - 30 = -15 and 59 - 30 = 29.
  randoms = {0x70000 + 75, int32_t(0xFFFF0000u) + 59};  // low 16 bits: 75 and 65535 + 59 - 65536
  const uint32_t self = Make(AllocString("123"), 0x101, 0);
  const FloatingTextObject& t = T(self);
  EXPECT_EQ(t.base.vtable, kFloatingTextVtable);
  EXPECT_EQ(names, std::vector<uint32_t>{0});
  EXPECT_EQ(t.base.position.x, 10.0f);
  EXPECT_EQ(t.base.position.y, 20.0f);
  EXPECT_EQ(t.base.position.z, 30.0f);
  EXPECT_EQ(memory::ReadGuestCString(self + 88, 16), "123");
  EXPECT_EQ(t.wideText[0], 0);
  EXPECT_EQ(t.noNarrowText, 0u);
  // 0x101 is cut to its low byte.
  EXPECT_EQ(t.flag, 1u);  // a byte argument
  EXPECT_EQ(t.valueB, 7.5f);
  EXPECT_EQ(t.valueA, 8.5f);
  EXPECT_EQ(t.kind, 0);
  EXPECT_EQ(t.offsetX, 75 % 60 - 30);
  EXPECT_EQ(t.offsetY, 59 % 60 - 30);
  EXPECT_EQ(t.base.drawRadius, 240);
  // The new bits must be added to those already set, so 0x10000 and the high word have to survive.
  EXPECT_EQ(t.base.stateMaskLow, 0x10000u | 0x4800200u);
  EXPECT_EQ(t.base.stateMaskHigh, 0x2Au);
  EXPECT_EQ(t.alpha, 128);
  EXPECT_EQ(t.life, 30);
  EXPECT_EQ(entered, std::vector<uint32_t>{self});
}

TEST_F(FloatingTextTest, TextsAreCutToTheirFields) {
  // Two objects are made here, at two draws each.
  randoms = {0, 0, 0, 0};
  const uint32_t self = Make(AllocString("1234567890ABC"), 0, 0, Wide(u"abcdefghijklmnopqrstuvwxyz"));
  // Nine characters and a terminator fill the ten-byte field.
  EXPECT_EQ(memory::ReadGuestCString(self + 88, 16), "123456789");
  EXPECT_EQ(memory::Load16(self + 98 + 2 * 16), 0);
  // The sixteenth letter is the last one kept, right before the terminator at index 16.
  EXPECT_EQ(memory::Load16(self + 98 + 2 * 15), 'p');
  const uint32_t none = Make(0, 0, 0);
  EXPECT_EQ(T(none).noNarrowText, 1u);
  EXPECT_EQ(T(none).wideText[0], 0);  // drawn as an empty text, never an unset one
}

TEST_F(FloatingTextTest, KindDecidesTheLife) {
  struct Case {
    // Kinds above 2 or below 0 are stored as 0 and live kind * 60 - 120 updates: 3 gives 60, 5
    // gives 180 and -1 gives -180.
    int32_t kind, storedKind, life;
  } cases[] = {{0, 0, 30}, {1, 1, 180}, {2, 2, 180}, {3, 0, 60}, {5, 0, 180}, {-1, 0, -180}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    randoms = {0, 0};
    const uint32_t self = Make(AllocString("9"), 0, k.kind);
    EXPECT_EQ(T(self).kind, k.storedKind);
    EXPECT_EQ(T(self).life, k.life);
  }
}

TEST_F(FloatingTextTest, FadesOverItsLastThirtyUpdates) {
  randoms = {0, 0, 0, 0};
  // Kind 0 starts with a life of 30, so its very first update already fades.
  const uint32_t short_ = Make(AllocString("5"), 0, 0);
  std::vector<int16_t> alphas;
  for (int i = 0; i < 30; ++i) {
    Update(short_);
    alphas.push_back(T(short_).alpha);
    // Retirement must come on the thirtieth update, i = 29, and no earlier.
    EXPECT_EQ(retired.empty(), i < 29);
  }
  EXPECT_EQ(alphas[0], 125);
  EXPECT_EQ(alphas[1], 122);
  EXPECT_EQ(alphas[29], 38);
  EXPECT_EQ(retired, std::vector<uint32_t>{short_});

  const uint32_t long_ = Make(AllocString("5"), 0, 1);
  // A life of 180 leaves 150 updates at full alpha; the next one finds life at 30 and starts the
  // fade.
  for (int i = 0; i < 150; ++i) Update(long_);
  EXPECT_EQ(T(long_).alpha, 128);
  Update(long_);
  EXPECT_EQ(T(long_).alpha, 125);
  // Forces the floor: 2 - 3 must give 0, not -1.
  T(long_).alpha = 2;
  Update(long_);
  EXPECT_EQ(T(long_).alpha, 0);
  // These bring the total to 179 updates and life to 1, so the single retirement counted is still
  // the short text's. The 180th update adds the second.
  for (int i = 0; i < 27; ++i) Update(long_);
  EXPECT_EQ(retired.size(), 1u);
  Update(long_);
  EXPECT_EQ(retired.size(), 2u);
}

TEST_F(FloatingTextTest, DrawColoursProjectsAndQueues) {
  struct Case {
    int32_t kind;
    uint32_t flag;
    uint32_t colour;
    int32_t offsetX;
    // The z handed to the projection: 30 plus the common lift of 2, plus 30 for kind 1 or 10 for
    // an unflagged kind 2.
    float z;
  } cases[] = {
      {1, 0, 0x602060, 5, 62.0f},  {1, 1, 0x602060, 5, 62.0f},  {2, 0, 0x406E40, 5, 42.0f},
      {2, 1, 0x008080, -29, 32.0f}, {0, 0, 0x323C3C, -29, 32.0f}, {0, 1, 0x008080, -29, 32.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind * 10 + int32_t(k.flag));
    // The draws 1 and 7 give offsets of -29 and -23; where the table expects 5, Draw has replaced
    // the horizontal one.
    randoms = {1, 7};
    const uint32_t self = Make(AllocString("42"), k.flag, k.kind);
    // Replaces the vtable word with that of a test object, so that Draw's virtual position call
    // reaches the fake.
    memory::Store32(self, memory::Load32(MakeObject({})));
    // Differs from the initial 128, which proves that the colour's top byte is read from the
    // object.
    T(self).alpha = 100;
    colours.clear();
    draws_.clear();
    positionCalls = 0;
    Draw(self);
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours[0], k.colour | 100u << 24);
    EXPECT_EQ(positionCalls, 3);
    EXPECT_EQ(projected.z, k.z);
    ASSERT_EQ(draws_.size(), 1u);
    // x: 10 * 4 / 2 + offset + 320; y: 20 * 4 / 2 - 23 + 240.
    EXPECT_EQ(draws_[0].x, 20 + k.offsetX + 320);
    EXPECT_EQ(draws_[0].y, 40 - 23 + 240);
    EXPECT_EQ(draws_[0].text, "42");
    EXPECT_EQ(draws_[0].depth, 10000);
    EXPECT_FALSE(draws_[0].wide);
  }
  // One command for each of the six draws.
  EXPECT_EQ(stateCommands, 6);
}

// The projected point is divided by w and its x and y truncated toward zero before the offsets
// and the half display are added.
TEST_F(FloatingTextTest, ProjectedCoordinatesAreTruncatedTowardZero) {
  struct Case {
    float x, y;   // the projection's output before the division by w = 4
    int32_t sx, sy;
  } cases[] = {
      {-31.0f, 14.0f, -7, 3},  // -7.75 and 3.5
      {11.0f, -2.0f, 2, 0},    // 2.75 and -0.5
      {-2.0f, -27.0f, 0, -6},  // -0.5 and -6.75
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    // Takes the place of the fixture's projection and is installed anew for each case. Dividing by
    // 4 is exact in binary, so the expected values depend on truncation alone.
    Fake<Cdecl, double(uint32_t, uint32_t, uint32_t)>(0x37190, [&](uint32_t out, uint32_t, uint32_t) {
      memory::Ref<Vec3f>(out) = {k.x, k.y, 2.0f};
      return 4.0;
    });
    randoms = {1, 7};
    const uint32_t self = Make(AllocString("7"), 0, 0);
    memory::Store32(self, memory::Load32(MakeObject({})));
    draws_.clear();
    Draw(self);
    ASSERT_EQ(draws_.size(), 1u);
    EXPECT_EQ(draws_[0].x, k.sx - 29 + 320);
    EXPECT_EQ(draws_[0].y, k.sy - 23 + 240);
  }
}

TEST_F(FloatingTextTest, WideTextIsDrawnWithoutANarrowOne) {
  randoms = {0, 0};
  // A zero narrow text sets noNarrowText, which sends Draw to the wide routine.
  const uint32_t self = Make(0, 0, 0, Wide(u"Hi"));
  memory::Store32(self, memory::Load32(MakeObject({})));
  Draw(self);
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_TRUE(draws_[0].wide);
  EXPECT_EQ(draws_[0].text, "Hi");
}

TEST_F(FloatingTextTest, NothingIsDrawnWhileAGateIsShut) {
  randoms = {0, 0};
  const uint32_t self = Make(AllocString("1"), 0, 0);
  memory::Store32(self, memory::Load32(MakeObject({})));
  struct Gate {
    uint32_t enabled, overlay;
    uint8_t pause;
    bool hidden;
  } gates[] = {{0, 0, 0, false}, {1, 3, 0, false}, {1, 0, 1, false}, {1, 0, 0, true}};
  // Each row shuts a single gate and leaves the others open, so each one is shown to be enough by
  // itself.
  for (const Gate& g : gates) {
    PlantU32(kFloatingTextEnabledWord, g.enabled);
    PlantU32(kFloatingTextOverlayWord, g.overlay);
    PlantU8(kFloatingTextPauseByte, g.pause);
    viewHidden = g.hidden;
    Draw(self);
  }
  EXPECT_TRUE(draws_.empty());
  // A shut gate must also skip the state command that follows the text.
  EXPECT_EQ(stateCommands, 0);
  Update(self);
  EXPECT_EQ(T(self).alpha, 125);  // it keeps fading
}

}  // namespace
}  // namespace effects
