/*
 * These tests run guest drawing routines by address and check the device calls they make. A
 * fixture replaces the device, matrix and light calls with fakes that append one text line per
 * logged call to a shared log, so a test builds a small model, calls a routine and compares the
 * log, often between two marker lines. Argument values that a log line can't carry go to side
 * stores such as the bone translations and the constant registers. Drawing also reads global state
 * (level, flags, shell records, shadow queue), which a test sets before the call. Tests that draw
 * more than once clear the log in between, because the helpers search it from the start.
 */
#include "title/core/model_drawing.h"

#include <algorithm>
#include <array>

#include "host/testing/guest_test.h"
#include "title/core/automap.h"
#include "title/core/models.h"
#include "title/core/test_models.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using testing_models::ModelBuilder;

// Guest addresses of the routines under test, handed to Call. The addresses given to Fake further
// down are those of the functions these routines call in turn.
constexpr uint32_t kDrawModelAt = 0x5779D;
constexpr uint32_t kShellsAt = 0x5664F;
constexpr uint32_t kLitAt = 0x57D0C;
constexpr uint32_t kPrepareAt = 0x57760;
constexpr uint32_t kShadowPassAt = 0x56C02;
constexpr uint32_t kCreateBuffersAt = 0x5647C;
constexpr uint32_t kReleaseBuffersAt = 0x565FA;
constexpr uint32_t kInitShadowAt = 0x56420;
constexpr uint32_t kViewWordAt = 0x57F76;
constexpr uint32_t kViewActiveAt = 0x57F86;

using ModelDrawSig = uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);

// Builds a log line from a name and its arguments in decimal, separated by spaces. Taking int64_t
// lets signed and unsigned 32-bit values print unchanged: register -86 gives "-86", while a wait
// of 0xFFFFFFFF gives "4294967295".
std::string Str(const char* name, std::initializer_list<int64_t> args) {
  std::string s = name;
  for (int64_t a : args) s += " " + std::to_string(a);
  return s;
}

// Fixture that records what a draw does in call order. The fakes capture `this`, so they write
// into the fixture's own log and side stores.
class ModelDrawingTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    testing_models::InstallMath(*this);
    // Makes a two-argument logger. The name is captured as a pointer, so it must be a string that
    // outlives the fake, such as a literal.
    auto rec = [this](const char* name) {
      return [this, name](uint32_t a, uint32_t b) { log.push_back(Str(name, {a, b})); };
    };
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x1409DE, rec("rs"));
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140CAB, [this](uint32_t s, uint32_t t, uint32_t p) {
      log.push_back(Str("texture", {s, t, p}));
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140C2B, [this](uint32_t s, uint32_t t, uint32_t v) {
      log.push_back(Str("stage", {s, t, v}));
    });
    Fake<Cdecl, void(uint32_t)>(0x1407A4, [this](uint32_t p) { log.push_back(Str("program", {p})); });
    Fake<Cdecl, void(uint32_t)>(0x14082E, [this](uint32_t m) { log.push_back(Str("shader", {m})); });
    // The four floats are copied during the call, so a later reuse of the guest buffer can't
    // change them. Only the first register of an upload is kept: a 4-register bone matrix logs a
    // count of 4 but stores just its first row under r.
    Fake<Cdecl, void(int32_t, uint32_t, uint32_t)>(0x140860, [this](int32_t r, uint32_t d, uint32_t n) {
      log.push_back(Str("vconst", {r, n}));
      vconsts[r] = {memory::LoadF32(d), memory::LoadF32(d + 4), memory::LoadF32(d + 8), memory::LoadF32(d + 12)};
    });
    // Logs the first float with std::to_string, which prints six decimals. That is why
    // expectations read "pconst 0 0.750000" and not 0.75.
    Fake<Cdecl, void(int32_t, uint32_t, uint32_t)>(0x140890, [this](int32_t r, uint32_t d, uint32_t) {
      log.push_back(Str("pconst", {r}) + " " + std::to_string(memory::LoadF32(d)));
    });
    // These two answer with fixed values and leave no log line, so the exact call sequences below
    // don't mention them.
    Fake<Cdecl, uint32_t()>(0x140060, []() { return 0u; });
    Fake<Cdecl, uint32_t()>(0x140460, []() { return 1u; });
    // The product of the 4x4 matrix (first) and the bone's 4x3 matrix (second): the test's bone
    // matrices are identities moved by 100 units a bone along x (test_models.h).
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140F89, [this](uint32_t, uint32_t m44, uint32_t m43) {
      log.push_back(Str("screen", {m44}));
      // Byte 36 is float 9 of the 4x3 matrix, the x of its translation. With 100 units a bone,
      // bone 2 records 200, which tells a test which bone was multiplied.
      boneTranslations.push_back(memory::LoadF32(m43 + 36));
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0x140464, [this](uint32_t, uint32_t m44, uint32_t m43) {
      log.push_back(Str("product", {m44}));
      boneTranslations.push_back(memory::LoadF32(m43 + 36));
    });
    Fake<Cdecl, void()>(0x140F44, [this]() { log.push_back("reset scissor"); });
    // Logs the first and the fourth word of the rectangle, enough to see in what order the corners
    // are passed on.
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17E960, [this](uint32_t n, uint32_t e, uint32_t r) {
      log.push_back(Str("scissors", {n, e, memory::Load32(r), memory::Load32(r + 12)}));
    });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17D6D0, [this](uint32_t s, uint32_t b, uint32_t st) {
      log.push_back(Str("stream", {s, b, st}));
    });
    Fake<Stdcall, void(uint32_t, uint32_t)>(0x17E780, [this](uint32_t b, uint32_t base) { log.push_back(Str("indices", {b, base})); });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17CE70, [this](uint32_t p, uint32_t n, uint32_t at) {
      log.push_back(Str("draw", {p, n, at}));
    });
    Fake<Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17CDD0, [this](uint32_t p, uint32_t f, uint32_t n) {
      log.push_back(Str("points", {p, f, n}));
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x381EE, [this](uint32_t out, uint32_t a, uint32_t b) {
      log.push_back(Str("combine", {out, a, b}));
      return out;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x1696B, [this](uint32_t p) {
      log.push_back(Str("touch", {p}));
      return 0u;
    });
    // Logs only x, cut to a whole number. Draw passes 5.0 as x, so "lights 5" can serve as a fixed
    // marker line for Between.
    Fake<Cdecl, void(uint32_t, float, float, float)>(0x51C95, [this](uint32_t, float x, float, float) {
      log.push_back(Str("lights", {int64_t(x)}));
    });
  }
  // Builds a drawable model whose vertex and index blocks are stand-alone handles and not offsets
  // into the model. The index handle must be writable guest memory, because the address of the
  // index data is stored at its +4; the draw calls add their byte offsets to that address.
  uint32_t BuildModel(const ModelBuilder& b, uint32_t indexBuffer = 0x7000) {
    uint32_t m = testing_models::BuildModel(Alloc(4096), b);
    Model(m).vertexBlock = 0x6000;
    Model(m).indexBlock = indexBuffer;
    memory::Store32(indexBuffer + 4, kIndexData);
    return m;
  }
  // Draws at (5, 6, 7) with pose 0x900 and a fresh 48-byte world matrix. The 64-bit part mask is
  // split into low and high words, as the guest routine takes them; bit i selects part i.
  uint32_t Draw(uint32_t model, uint64_t mask, uint32_t texture = 0) {
    uint32_t world = Alloc(48);
    return Call<Cdecl, ModelDrawSig>(kDrawModelAt, model, texture, 5.0f, 6.0f, 7.0f, 0u, world, 0x900u, uint32_t(mask),
                                uint32_t(mask >> 32));
  }
  // Keeps the lines that start with the prefix, in log order. rfind with position 0 can match only
  // at the start, so "draw" doesn't pick up a line that merely contains it.
  std::vector<std::string> Matching(const std::string& prefix) const {
    std::vector<std::string> r;
    for (const std::string& s : log)
      if (s.rfind(prefix, 0) == 0) r.push_back(s);
    return r;
  }
  bool Has(const std::string& s) const { return std::find(log.begin(), log.end(), s) != log.end(); }
  // Entries between two log lines (exclusive).
  std::vector<std::string> Between(const std::string& from, const std::string& to) const {
    // The search for `to` begins at `from`, so earlier copies of `to` are ignored. A missing
    // `from` gives an empty result, and a missing `to` gives everything up to the end of the log.
    auto a = std::find(log.begin(), log.end(), from), b = std::find(a, log.end(), to);
    return a == log.end() ? std::vector<std::string>{} : std::vector<std::string>(a + 1, b);
  }

  static constexpr uint32_t kIndexData = 0x07F00000;  // the index data's address, never read
  std::vector<std::string> log;
  std::vector<float> boneTranslations;
  // The first four floats uploaded at each register, keyed by register number, which can be
  // negative. A later upload to the same register replaces the earlier one.
  std::map<int32_t, std::array<float, 4>> vconsts;
};

TEST_F(ModelDrawingTest, PartsDrawAsMergedStripsInBothPasses) {
  ModelBuilder b;
  // Each list holds one more entry than there are parts: part i covers the indices from entry i up
  // to entry i + 1. Three parts of 10 indices come from the first list and three of 12 from the
  // second.
  b.list1 = {0, 10, 20, 30};
  b.list2 = {100, 112, 124, 136};
  uint32_t m = BuildModel(b);
  EXPECT_EQ(Draw(m, 0b101), 0u);
  // Parts 0 and 2 don't touch, so each list gives two draws. An index takes 2 bytes: part 2 of the
  // first list starts at index 20, byte 40, and that of the second at index 124, byte 248.
  EXPECT_EQ(Matching("draw"), (std::vector<std::string>{
                                  Str("draw", {6, 10, kIndexData}), Str("draw", {6, 10, kIndexData + 40}),
                                  Str("draw", {6, 12, kIndexData + 200}), Str("draw", {6, 12, kIndexData + 248})}));
  log.clear();
  Draw(m, ~0ull);
  // With all parts selected the neighbouring ranges join into one draw per list: 30 - 0 = 30
  // indices at byte 0, and 136 - 100 = 36 indices at byte 200.
  EXPECT_EQ(Matching("draw"),
            (std::vector<std::string>{Str("draw", {6, 30, kIndexData}), Str("draw", {6, 36, kIndexData + 200})}));
  log.clear();
  Draw(m, 0);
  EXPECT_TRUE(Matching("draw").empty());
  // The states are still set and put back, in the whole order: the combined matrix first, the
  // fade, the lights at the point, the buffers and the pose, the program, the opaque blend, then
  // the restore.
  ASSERT_FALSE(log.empty());
  // Only the start of this line is compared, because its arguments include addresses that were
  // allocated for this run.
  EXPECT_EQ(log.front().rfind("combine ", 0), 0u) << log.front();
  EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()),
            (std::vector<std::string>{"pconst 0 1.000000", Str("lights", {5}), Str("stream", {0, 0x6000, 32}),
                                      Str("indices", {0x7000, 0}), Str("touch", {0x900}), "program 0", "rs 61 64",
                                      "rs 59 0", "rs 60 1", "rs 64 1", "rs 61 1", "rs 67 16843009", "rs 62 1", "rs 63 0",
                                      "rs 74 32774", "rs 139 6914", "shader 1", "pconst 0 1.000000"}));
}

TEST_F(ModelDrawingTest, ASecondListOfTwoIndicesIsNotDrawn) {
  ModelBuilder b;
  b.list1 = {0, 10, 20, 30};
  // The entries run from 40 to 42, two indices in all, too few for a triangle strip to hold a
  // triangle. The second pass is therefore expected to issue no draw.
  b.list2 = {40, 41, 41, 42};
  uint32_t m = BuildModel(b);
  Model(m).slots1[0] = 2;
  Model(m).slots1[5] = 7;
  // A bone given only to the second list. It would show up as a translation of 300, so the
  // expected {200, 700} also proves that the skipped pass uploads no bones.
  Model(m).slots2[1] = 3;
  Draw(m, ~0ull);
  EXPECT_EQ(Matching("draw").size(), 1u);
  // A bone matrix takes four registers and slot s starts at -86 + 4 * s: slot 0 at -86, slot 5 at
  // -66.
  EXPECT_EQ(Matching("vconst"), (std::vector<std::string>{Str("vconst", {-86, 4}), Str("vconst", {-66, 4})}));
  EXPECT_EQ(Matching("screen").front(), Str("screen", {kCurrentModelMatrix}));
  EXPECT_EQ(boneTranslations, (std::vector<float>{200.0f, 700.0f})) << "the bones of slots 0 and 5, second";
  EXPECT_EQ(CurrentModelPose.Get(), 0x900u);
  EXPECT_TRUE(Has(Str("touch", {0x900})));
  EXPECT_TRUE(Has(Str("stream", {0, 0x6000, 32})));
  EXPECT_TRUE(Has(Str("indices", {0x7000, 0})));
}

TEST_F(ModelDrawingTest, WithoutIndexBufferNothingHappens) {
  uint32_t m = BuildModel(ModelBuilder{}, 0x7000);
  // Cleared after building, since the builder writes through the handle. The draw must return 0
  // before it makes any logged call or changes a render state.
  Model(m).indexBlock = 0;
  EXPECT_EQ(Draw(m, ~0ull), 0u);
  EXPECT_TRUE(log.empty());
}

TEST_F(ModelDrawingTest, TheConditionalStatesFollowTheLevelAndTheFlags) {
  uint32_t m = BuildModel(ModelBuilder{});
  Draw(m, ~0ull);
  auto before = Between("lights 5", Str("stream", {0, 0x6000, 32}));
  EXPECT_TRUE(before.empty());  // level 0 without flags: nothing
  EXPECT_TRUE(Has("pconst 0 1.000000"));  // fade (64 - 0) / 64

  log.clear();
  ModelDrawLevel = 16;
  Draw(m, ~0ull);
  // A level of 16 switches on blending states that level 0 leaves alone, and lowers the fade
  // constant to (64 - 16) / 64 = 0.75.
  EXPECT_EQ(Between("lights 5", Str("stream", {0, 0x6000, 32})),
            (std::vector<std::string>{"rs 59 1", "rs 62 770", "rs 63 771", "rs 74 32774", "rs 60 0"}));
  EXPECT_TRUE(Has("pconst 0 0.750000"));

  log.clear();
  ModelDrawLevel = 0;
  ModelDrawFlags = 0x1 | 0x4 | 0x8 | 0x10;
  ModelDrawFlags2 = 1;
  // The four words become 10, 11, 12 and 13. The expected scissor line shows 13 first and 10 last,
  // so the rectangle reaches the device with its outer words exchanged, not as a plain copy.
  for (uint32_t k = 0; k < 4; ++k) memory::Store32(kModelScissorRect + 4 * k, 10 + k);
  Draw(m, ~0ull);
  EXPECT_EQ(Between("lights 5", Str("stream", {0, 0x6000, 32})),
            (std::vector<std::string>{"rs 64 0", "rs 67 0", Str("scissors", {1, 0, 13, 10}), "rs 59 1", "rs 62 770",
                                      "rs 63 1", "rs 74 32774", "rs 139 6913"}));
  // The scissor outlives the draw on the device, so the reset has to come after everything else,
  // including the restored states.
  EXPECT_EQ(log.back(), "reset scissor");
}

TEST_F(ModelDrawingTest, DepthWritesStayOnOnlyForAlphaTextures) {
  ModelBuilder b;
  b.flags = kModelTranslucent;
  uint32_t m = BuildModel(b);
  // One used slot is enough to make the draw multiply a bone matrix. That logs the "screen" line
  // which closes the ranges compared below.
  Model(m).slots1[0] = 1;
  // A prepared texture record: its texture (+8) and palette (+16) are what stage 0 is given.
  uint32_t texture = Alloc(64);
  memory::Store16(texture + 4, 0x8000);
  memory::Store32(texture + 8, 0x5A10);
  memory::Store32(texture + 12, 0x5A20);
  memory::Store32(texture + 16, 0x5A30);
  Draw(m, ~0ull, texture);
  EXPECT_EQ(Between("program 0", "screen " + std::to_string(kCurrentModelMatrix)),
            (std::vector<std::string>{"rs 62 770", "rs 63 771", "rs 74 32774", "rs 59 1", "rs 60 1", "rs 61 16"}));
  EXPECT_TRUE(Has(Str("texture", {0, 0x5A10, 0x5A30})));
  EXPECT_FALSE(Has(Str("texture", {0, texture, 0}))) << "the record itself is no texture";
  // A record whose data holds pointers (a decoded one) gives its decoded texture.
  log.clear();
  // Bit 0 of the byte at +5 is now set, which moves the choice from the texture at +8 to the one
  // at +12. The palette at +16 stays the same.
  memory::Store16(texture + 4, 0x8100);
  Draw(m, ~0ull, texture);
  EXPECT_TRUE(Has(Str("texture", {0, 0x5A20, 0x5A30})));
  log.clear();
  // Clears the whole upper byte of the word at +4, and with it the 0x8000 bit. The expected states
  // then gain "rs 64 0", which turns depth writes off for this draw.
  memory::Store8(texture + 5, 0);
  Draw(m, ~0ull, texture);
  EXPECT_EQ(Between("program 0", "screen " + std::to_string(kCurrentModelMatrix)),
            (std::vector<std::string>{"rs 62 770", "rs 63 771", "rs 74 32774", "rs 59 1", "rs 64 0", "rs 60 1",
                                      "rs 61 16"}));
}

TEST_F(ModelDrawingTest, ShellPassesBeforeTheModel) {
  ModelBuilder b;
  b.flags = kModelShells;
  b.list1 = {4, 10, 20, 30};
  uint32_t m = BuildModel(b);
  uint32_t records = Alloc(16);
  // One 8-byte shell record: four bytes followed by a float. Stored little-endian, 0x40302010
  // reads as the bytes 16, 32, 48 and 64, which arrive as floats in register 90.
  memory::Store32(records, 0x40302010);
  memory::StoreF32(records + 4, 2.5f);
  ShellRecords = records;
  ShellPassCount = 1;
  // An empty part mask keeps the model itself from drawing, so the single draw in the log belongs
  // to the shell pass.
  Draw(m, 0);
  EXPECT_TRUE(Has(Str("stream", {0, 0x6000, 38})));
  EXPECT_EQ(vconsts[90], (std::array<float, 4>{16, 32, 48, 64}));
  // Register 91 carries the record's float in its first component; the other three still hold the
  // values sent to register 90.
  EXPECT_EQ(vconsts[91], (std::array<float, 4>{2.5f, 32, 48, 64}));
  // The first part starts at index 4, so the joined draw has 30 - 4 = 26 indices and begins at
  // byte 8.
  EXPECT_EQ(Matching("draw"), (std::vector<std::string>{Str("draw", {6, 26, kIndexData + 8})}));
  EXPECT_TRUE(Has("program 1"));
  EXPECT_TRUE(Has("shader 5"));
}

// Runs the shell routine directly, so that the states set just before a part's draw can be
// compared case by case. Bit 30 of the first list word must be masked off before the word is used
// as an index: 4 and 0x40000004 both have to draw 26 indices from byte 8.
TEST_F(ModelDrawingTest, ShellDrawsWalkThePartsAsTheModelDoes) {
  struct Case {
    uint32_t word0;  // the first word of index list 1; bit 30: constant colour
    uint8_t flags;
    int32_t level;
    std::vector<std::string> beforeDraw;
  } cases[] = {
      {4, 0, 0, {"shader 1"}},
      {0x40000004, 0, 0, {"pconst 0 1.000000"}},
      {4, 0x10, 0, {"shader 1", "pconst 0 1.000000"}},
      {0x40000004, 0, 16, {"pconst 0 0.750000"}},  // (64 - 16) / 64
  };
  for (const Case& k : cases) {
    ModelBuilder b;
    b.flags = kModelShells;
    b.list1 = {k.word0, 10, 20, 30};
    uint32_t m = BuildModel(b);
    uint32_t records = Alloc(8);
    log.clear();
    ModelDrawFlags = k.flags;
    ModelDrawLevel = k.level;
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, int32_t)>(kShellsAt, 0u, m, 1u, records, 1);
    // Starts at the upload of register 91, the last step of a shell's setup, so only what is set
    // for the part itself remains.
    EXPECT_EQ(Between(Str("vconst", {91, 1}), Str("draw", {6, 26, kIndexData + 8})), k.beforeDraw) << k.word0;
    EXPECT_TRUE(Has(Str("draw", {6, 26, kIndexData + 8})));
  }
}

TEST_F(ModelDrawingTest, LitShadowsAreSkippedWhenTooFarAndLevelledOtherwise) {
  // Gives a normal that points straight up, so the distance d in the cases below is simply z -
  // floor.
  Fake<Cdecl, void(uint32_t)>(0x50DE2, [](uint32_t out) { memory::Ref<math::Vec3f>(out) = {0, 0, 1}; });
  Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x3769C, [](uint32_t out, float x, float y, float z) {
    testing_models::M43 m = testing_models::Identity43();
    m[9] = x;
    m[10] = y;
    m[11] = z;
    testing_models::Store43(out, m);
    return out;
  });
  std::vector<int16_t> clip;
  Fake<Cdecl, void(uint32_t)>(0x50C0B, [&](uint32_t r) {
    // The rectangle must be read inside the fake, while the caller's buffer still holds it.
    for (int k = 0; k < 4; ++k) clip.push_back(int16_t(memory::Load16(r + 2 * k)));
  });
  Fake<Cdecl, void()>(0x50C3A, []() {});
  int loads = 0;
  Fake<Cdecl, void()>(0x51491, [&]() { ++loads; });
  auto lit = [&](float z, float floor) {
    Call<Cdecl, void(float, float, float, float, float, uint32_t)>(kLitAt, 1.0f, 2.0f, z, floor, 1.0f, 0u);
  };
  lit(50.0f, 0.0f);  // d = 50 > 10: nothing
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(ModelDrawFlags.Get(), 0);

  uint32_t shadow = BuildModel(ModelBuilder{});
  ShadowModelItem = shadow;
  // Values with fractions on both sides of zero: the clip rectangle expects 3 and -2, so the
  // conversion cuts towards zero and doesn't round down.
  memory::StoreF32(kModelDrawParams + 8, 3.7f);
  memory::StoreF32(kModelDrawParams + 12, -2.2f);
  int32_t levelSeen = -1;
  // Replaces the fixture's "combine" fake. The level is back at 0 once the routine returns, so it
  // has to be sampled during the draw, and this is the first call a draw makes.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x381EE, [&](uint32_t out, uint32_t, uint32_t) {
    levelSeen = ModelDrawLevel;
    return out;
  });
  lit(70.0f, 64.0f);  // d = 6; the level's low byte 0x40: 64 + 64 = 128, kept at 127
  EXPECT_EQ(levelSeen, 127);
  EXPECT_EQ(clip, (std::vector<int16_t>{3, -2, 0, 0}));
  // The call counted here runs once per shadow that is drawn; the rejected case ended before it.
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(ModelDrawLevel.Get(), 0);  // reset afterwards
  EXPECT_EQ(ModelDrawFlags.Get(), 0);
}

TEST_F(ModelDrawingTest, BuffersAreMadeFromTheRecordWithRetries) {
  ModelBuilder b;
  b.list2 = {0, 4, 8, 12};
  b.points.resize(3);
  uint32_t m = BuildModel(b);
  const uint32_t vertexOffset = 2048, indexOffset = 2500;
  // Before the buffers exist, the two block fields hold byte offsets inside the model. The create
  // routine replaces them with buffer handles, as checked below, so the same field has two
  // meanings depending on `buffersMade`.
  Model(m).vertexBlock = vertexOffset;
  Model(m).indexBlock = indexOffset;
  Model(m).buffersMade = -3;
  // A vertex block starts with its size in bytes, here 8, and the vertex data follows at +4.
  memory::Store32(m + vertexOffset, 8);
  memory::Store32(m + vertexOffset + 4, 0x11223344);
  // Byte 22 is index 11, the last of the 12 indices that list 2 ends at. Finding it in the new
  // buffer proves the copy reaches the end.
  memory::Store16(m + indexOffset + 22, 0x5566);
  ModelBufferBytes = 0;
  // The first two allocations fail, and each failure is expected to trigger one eviction before
  // the next try.
  int failures = 2, evictions = 0;
  uint32_t vbData = Alloc(64), ibData = Alloc(64), pointsData = Alloc(64);
  uint32_t vb = Alloc(16), ib = Alloc(16), pb = Alloc(16);
  memory::Store32(ib + 4, ibData);
  // The same allocator serves the vertex buffer and then the section's point buffer, so handles
  // are given out in that order.
  std::vector<uint32_t> made = {vb, pb};
  Fake<Stdcall, uint32_t(uint32_t)>(0x17CCA0, [&](uint32_t bytes) {
    if (failures > 0) {
      --failures;
      return 0u;
    }
    log.push_back(Str("vb", {bytes}));
    uint32_t r = made.front();
    made.erase(made.begin());
    return r;
  });
  Fake<Stdcall, uint32_t(uint32_t)>(0x17CC60, [&](uint32_t bytes) {
    log.push_back(Str("ib", {bytes}));
    return ib;
  });
  Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x17CCF0, [&](uint32_t buffer, uint32_t) {
    return buffer == vb ? vbData : pointsData;
  });
  Fake<Cdecl, void()>(0x735F0, [&]() { ++evictions; });
  std::vector<std::string> mutex;
  DrawMutexHandle = 0x4D;
  Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(0x1566AF, [&](uint32_t handle, uint32_t ms) {
    mutex.push_back(Str("wait", {handle, ms}));
    return 0u;
  });
  Fake<Stdcall, uint32_t(uint32_t)>(0x156579, [&](uint32_t handle) {
    mutex.push_back(Str("release", {handle}));
    return 1u;
  });
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t, uint32_t)>(kCreateBuffersAt, 0u, m)), 2560u);
  EXPECT_EQ(evictions, 2);
  // One wait and one release although the allocation was tried again twice: the mutex is held
  // across the retries and not taken for each of them.
  EXPECT_EQ(mutex, (std::vector<std::string>{Str("wait", {0x4D, 0xFFFFFFFF}), Str("release", {0x4D})}));
  EXPECT_EQ(Model(m).buffersMade, 1);
  EXPECT_EQ(Model(m).vertexBlock, vb);
  EXPECT_EQ(Model(m).indexBlock, ib);
  EXPECT_EQ(memory::Load32(vbData), 0x11223344u);  // the bytes after the size word
  EXPECT_EQ(memory::Load16(ibData + 22), 0x5566);
  EXPECT_EQ(memory::Ref<ModelSection>(SectionHeader(m)).buffer, pb);
  // The running total is 8 vertex bytes, 12 indices of 2 bytes and 3 points of 10 bytes, 62 in
  // all.
  EXPECT_EQ(ModelBufferBytes.Get(), 8u + 2 * 12 + 30);
  EXPECT_EQ(Matching("ib"), (std::vector<std::string>{"ib 24"}));

  std::vector<uint32_t> released;
  Fake<Stdcall, uint32_t(uint32_t)>(0x17F0B0, [&](uint32_t r) {
    released.push_back(r);
    return 0u;
  });
  Call<Cdecl, void(uint32_t)>(kReleaseBuffersAt, m);
  EXPECT_EQ(released, (std::vector<uint32_t>{vb, ib, pb}));
  EXPECT_EQ(Model(m).vertexBlock, 0u);
  EXPECT_EQ(Model(m).section, 0);
  // Stream 0 is unbound as part of the release, so the device no longer refers to the vertex
  // buffer that has gone.
  EXPECT_TRUE(Has(Str("stream", {0, 0, 0})));
}

TEST_F(ModelDrawingTest, TheShadowPassDrawsQueuedSectionRunsPerLightEntry) {
  Call<Cdecl, void(float, float, uint32_t, uint32_t)>(kShadowPassAt, 0.0f, 0.0f, Alloc(64), 0u);
  EXPECT_TRUE(log.empty());  // an empty queue

  ModelBuilder b;
  b.points.resize(10);
  b.part1Points = 6;
  // A run is a slot and its first point, and it lasts until the next run or the end of its part.
  // With 6 points in part 1, slot 1 owns points 0 to 3 and slot 2 owns 4 and 5. Part 2's run
  // counts from 0 again, so it covers points 6 to 9 of the buffer.
  b.runs1 = {{1, 0}, {2, 4}};
  b.runs2 = {{0xFF, 0}};
  uint32_t m = BuildModel(b);
  memory::Ref<ModelSection>(SectionHeader(m)).buffer = 0x4400;
  ShadowQueueCount = 1;
  // Mask bit 1 selects slot 1 and leaves out slot 2. The run marked 0xFF has no slot and is drawn
  // whatever the mask says.
  memory::Ref<ShadowQueueEntry>(kShadowQueue) = {1u << 1, 0, 0, m};  // only slot 1's runs
  ShadowScale = 2.0f;
  ShadowSurface = 0x3300;
  // Handles of the current colour and depth surfaces. Fetching them takes a reference, so the pass
  // has to set both back and then release both.
  Fake<Stdcall, uint32_t()>(0x17E2D0, []() { return 0x1111u; });
  Fake<Stdcall, uint32_t()>(0x17E2F0, []() { return 0x2222u; });
  Fake<Stdcall, void(uint32_t, uint32_t)>(0x17E000, [this](uint32_t t, uint32_t d) { log.push_back(Str("target", {t, d})); });
  std::vector<uint32_t> released;
  Fake<Stdcall, uint32_t(uint32_t)>(0x17F0B0, [&](uint32_t r) {
    released.push_back(r);
    return 0u;
  });
  Fake<Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(
      0x17F240, [this](uint32_t n, uint32_t, uint32_t flags, uint32_t, float, uint32_t) {
        log.push_back(Str("clear", {n, flags}));
      });
  uint32_t item = Alloc(32);
  memory::Store32(item + 8, 0xAA);
  memory::Store32(item + 16, 0xBB);
  // Kept outside the loop over the flags, so the comparison still holds when a later pass uses the
  // record built by an earlier one.
  uint32_t lazy = 0;
  Fake<guest::Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x52D38, [&](uint32_t self, uint32_t, uint32_t) {
    lazy = self;
    return self;
  });
  // The item is fetched through the record built for it.
  Fake<guest::Thiscall, uint32_t(uint32_t)>(0x539FA, [&](uint32_t r) {
    EXPECT_EQ(r, lazy);
    EXPECT_NE(r, 0u);
    return item;
  });
  // Entries 1 and 3 have strength; the flag asks for the strongest only.
  std::vector<std::array<float, 3>> lit;
  Fake<Cdecl, uint32_t(float, float, float, uint32_t)>(0x51A0F, [&](float x, float y, float z, uint32_t e) {
    lit.push_back({x, y, z});
    // Three entries of four bytes, with the strength in the last byte: 5, 0 and 24. The second is
    // skipped for having none, and the third is the one drawn when only the strongest is asked
    // for.
    const uint8_t bytes[12] = {0, 0, 0, 5, 6, 2, 0, 0, 0, 7, 8, 24};
    memory::CopyToGuest(e, bytes, 12);
    return 3u;
  });
  Fake<Cdecl, uint32_t(uint32_t, float)>(0x36F2B, [](uint32_t m44, float) { return m44; });
  Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x36FB2, [](uint32_t m44, float, float, float) { return m44; });
  std::vector<std::pair<uint32_t, uint32_t>> measured;
  Fake<Cdecl, float(uint32_t, uint32_t)>(0x11343, [&](uint32_t a, uint32_t b) {
    measured.push_back({a, b});
    return 10.0f;
  });
  int quads = 0;
  Fake<Stdcall, void(uint32_t)>(0x17D170, [&](uint32_t p) {
    EXPECT_EQ(p, 8u);
    ++quads;
  });
  Fake<Stdcall, void()>(0x17D1B0, []() {});
  Fake<Stdcall, void(uint32_t, float, float)>(0x17D0D0, [](uint32_t, float, float) {});
  Fake<Stdcall, void(uint32_t, float, float, float, float)>(0x17D110, [](uint32_t, float, float, float, float) {});
  uint32_t lightObject = Alloc(64);
  memory::Ref<math::Vec3f>(lightObject + 36) = {31.0f, -42.0f, 53.0f};
  // The same queue is drawn twice: flag 0 draws both entries that have strength, flag 1 only the
  // strongest. The records are cleared each time so the counts belong to one pass.
  for (uint32_t flag : {0u, 1u}) {
    log.clear();
    released.clear();
    lit.clear();
    measured.clear();
    quads = 0;
    Call<Cdecl, void(float, float, uint32_t, uint32_t)>(kShadowPassAt, 0.5f, 0.0f, lightObject, flag);
    // The shadow surface is bound without a depth surface; the earlier pair comes back at the end
    // of the pass.
    EXPECT_EQ(log.front(), Str("target", {0x3300, 0}));
    EXPECT_TRUE(Has(Str("texture", {3, 0xAA, 0xBB})));
    EXPECT_TRUE(Has(Str("clear", {0, 240})));
    // Run (slot 1, points 0..3) and run (no slot, points 6..9) for each drawn entry.
    const std::vector<std::string> expected =
        flag ? std::vector<std::string>{"points 1 0 4", "points 1 6 4"}
             : std::vector<std::string>{"points 1 0 4", "points 1 0 4", "points 1 6 4", "points 1 6 4"};
    EXPECT_EQ(Matching("points"), expected);
    EXPECT_TRUE(Has(Str("stream", {0, 0x4400, 10})));
    EXPECT_TRUE(Has(Str("target", {0x1111, 0x2222})));
    EXPECT_EQ(released, (std::vector<uint32_t>{0x1111, 0x2222}));
    EXPECT_EQ(quads, flag ? 1 : 2);
    // The lights are asked at the light-query object's position, and the composite measures from
    // there to the camera.
    EXPECT_EQ(lit, (std::vector<std::array<float, 3>>{{31.0f, -42.0f, 53.0f}}));
    EXPECT_EQ(measured, (std::vector<std::pair<uint32_t, uint32_t>>{{lightObject + 36, kCameraPosition}}));
    EXPECT_TRUE(Has("rs 74 32779"));
    EXPECT_EQ(log.back(), "rs 74 32774");
    // Address u and v of stage 0 (stage states 0 and 1): clamped for the quads, wrapped after.
    const std::vector<std::string> stages = {Str("stage", {0, 0, 3}), Str("stage", {0, 1, 3}),
                                             Str("stage", {0, 0, 1}), Str("stage", {0, 1, 1})};
    EXPECT_EQ(Matching("stage"), stages);
  }
  EXPECT_EQ(vconsts[-91][0], 0.5f);
  EXPECT_EQ(ShadowCachedItemReady.Get(), 1);

  // PrepareModel resets the queue, queues one model and draws its shadow.
  log.clear();
  // The slot mask passed here is 0, so slot 1's run disappears and only the run without a slot
  // remains, drawn once for each of the two light entries.
  Call<Cdecl, void(uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kPrepareAt, m, 0.5f, 16.0f, 0.0f, lightObject, 0u, 0u, 9u, 0u);
  // The queue still held the entry from above. A count of 1 and not 2 shows that it was emptied
  // before this model was added.
  EXPECT_EQ(ShadowQueueCount.Get(), 1);
  EXPECT_EQ(ShadowScale.Get(), 16.0f * kShadowScaleFactor());  // above 1.0: kept
  EXPECT_EQ(Matching("points"), (std::vector<std::string>{"points 1 6 4", "points 1 6 4"}));
}

TEST_F(ModelDrawingTest, ShadowResourcesAndTheViewAccessors) {
  std::vector<uint32_t> args;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x140561, [&](uint32_t, uint32_t w, uint32_t h, uint32_t f, uint32_t one) {
        args = {w, h, f, one};
        return 0x5500u;
      });
  // Returns the texture handle plus 1, so 0x5501 in the surface global proves that the surface was
  // taken from the new texture.
  Fake<Stdcall, uint32_t(uint32_t, uint32_t)>(kGetSurfaceLevelAt, [](uint32_t t, uint32_t level) {
    EXPECT_EQ(level, 0u);
    return t + 1;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t) {
    EXPECT_EQ(pack, kShadowPackName);
    return item == kShadowModelItemName ? 0x61u : 0x62u;
  });
  Call<Cdecl, void()>(kInitShadowAt);
  EXPECT_EQ(args, (std::vector<uint32_t>{512, 128, 6, 1}));
  EXPECT_EQ(ShadowTexture.Get(), 0x5500u);
  EXPECT_EQ(ShadowSurface.Get(), 0x5501u);
  EXPECT_EQ(ShadowModelItem.Get(), 0x61u);
  EXPECT_EQ(ShadowTextureItem.Get(), 0x62u);

  // Both accessors must load their object from this global. The fakes give 42 and true only for
  // 0x7777, so a wrong pointer shows at once.
  memory::Store32(0x2C2FA4, 0x7777);
  Fake<guest::Thiscall, uint16_t(uint32_t)>(0x1756B, [](uint32_t self) { return uint16_t(self == 0x7777 ? 42 : 0); });
  Fake<guest::Thiscall, bool(uint32_t)>(0x17665, [](uint32_t self) { return self == 0x7777; });
  EXPECT_EQ((Call<Cdecl, uint16_t()>(kViewWordAt)), 42);
  EXPECT_TRUE((Call<Cdecl, bool()>(kViewActiveAt)));
  // After calls of several conventions the guest stack pointer must be back at its start; a
  // routine that removed the wrong number of argument bytes would leave it shifted.
  EXPECT_EQ(c.esp, kStackTop);
}

}  // namespace
}  // namespace core
