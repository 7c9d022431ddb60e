/*
 * Runs the prop's update through its guest address against fakes that write each call, with its
 * arguments, as a line of text, so a test checks order and values together by comparing the calls
 * list. Random draws come from a queue that each test fills in the order the update consumes them.
 * The tests cover the prop without an encounter, near and far from a view point, then mode 2 up to
 * its change into mode 1, then mode 0 with a low and a higher companion mode, and the spark of
 * mode 1.
 */
#include <cmath>
#include <cstdio>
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

// Numbers as the calls below log them.
std::string N2Num(double v) {
  char b[32];
  // The %g format drops trailing zeros, so 17.0f is logged as 17 and 1.5f as 1.5, which is how the
  // expected lines spell them.
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

class NpcType02PropUpdateTest : public NpcType02Test {
 protected:
  void SetUp() override {
    NpcType02Test::SetUp();
    // The update copies this value as a word, so the frame line shows it as the bits 3F800000.
    PlantF32(0x1B3D70, 1.0f);
    // Used in two places: it scales the animation speed in modes 1 and 2, and it is the second
    // float of each segment, hence the 0.5 in the segment lines.
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B47FC, 0.75f);
    PlantF32(0x1C62F4, 10.0f);
    PlantF32(0x1B589C, 4.0f);
    PlantF32(0x1B49F4, 2.0f);
    // The flash's, the segment's and the entries' values: each its own.
    PlantF32(0x1B80A8, 11.0f), PlantF32(0x1BDC48, 12.0f), PlantF32(0x1B5904, 13.0f), PlantF32(0x1B4E0C, 14.0f);
    PlantF32(0x1B4A0C, 15.0f), PlantF32(0x1B4A6C, 16.0f), PlantF32(0x1B4944, 17.0f), PlantF32(0x1B4788, 18.0f);
    // Eighteen characters and the terminator make up the 19 bytes the update copies, and the
    // letter it replaces, at index 10, is the single 'a' between the underscores.
    PlantString(0x1C876C, "arc_sound_a_long__");
    PlantString(0x1C845C, "arcs");
    prop = MakeObject({}, 384);
    Game(prop).position = {31.0f, -17.0f, 4.0f};
    // This heading should come out again in the display object's setter as 1111.
    SetSlot(prop, 3, Returns(0x1111));
    // Non-zero by default, so the range question and the two-point spark are skipped unless a test
    // sets it to 0.
    P().usesDisplayObject = 1;
    P().unit = 3.0f;
    P().sectionPoint = {1.0f, 2.0f, 3.0f};
    P().propertyValues = {-4.0f, 5.0f, 6.5f};
    Fake<Cdecl, uint8_t(uint32_t, uint32_t)>(0xD0B52, [this](uint32_t o, uint32_t r) {
      Log("frame " + Hex(o) + " " + Hex(memory::Load32(r + 4)));
      return uint8_t(0);
    });
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t r) {
      EXPECT_EQ(o, prop);
      Log("near " + std::to_string(r));
      return near;
    });
    Fake<Cdecl, uint16_t(uint32_t, float, uint32_t, uint32_t, uint32_t)>(
        0x16073, [this](uint32_t p, float s, uint32_t a, uint32_t b, uint32_t d) {
          // The three trailing arguments are joined with OR, so the final 0 in the line proves
          // that all of them were zero.
          Log("animate +" + std::to_string(p - prop) + " " + N2Num(s) + " " + Hex(a | b | d));
          return uint16_t(0);
        });
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, prop);
      // An empty queue yields 99, which fails each chance test in the update: 99 % 150 and 99 %
      // 100 are both 99. A test that queues nothing therefore sees no spark and no sound.
      const int32_t r = randoms.empty() ? 99 : randoms.front();
      if (!randoms.empty()) randoms.pop_front();
      return r;
    });
    Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t size) {
      Log("new " + std::to_string(size));
      // Zero unless a test allocates a block, so a flash normally shows as "new 200" with no flash
      // line after it.
      return flashBlock;
    });
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, float, float, float, float, float, float, float,
                            float, float, float, float, float)>(
        0x402CD, [this](uint32_t n, float x, float y, float z, float a0, float a1, float a2, float a3, float a4, float a5,
                        float a6, float a7, float a8, float a9, float a10, float a11, float a12, float a13) {
          std::string line = "flash " + Hex(n);
          for (float v : {x, y, z, a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13}) line += " " + N2Num(v);
          Log(line);
          return n;
        });
    // A marker for the effect manager that the fakes below compare and never read through.
    Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x6000u; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t, int32_t, float, float, int32_t, int32_t, int32_t, uint32_t)>(
        0x2C04D, [this](uint32_t m, uint32_t a, uint32_t b, int32_t life, int32_t width, float pa, float pb, int32_t blue,
                        int32_t green, int32_t red, uint32_t target) {
          EXPECT_EQ(m, 0x6000u);
          Log("segment " + Point(a) + " " + Point(b) + " " + std::to_string(life) + " " + std::to_string(width) + " " +
              N2Num(pa) + " " + N2Num(pb) + " " + std::to_string(blue) + " " + std::to_string(green) + " " +
              std::to_string(red) + " " + Hex(target));
        });
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t, float, float, float, float, uint32_t)>(
        0xE7DC5, [this](uint32_t m, uint32_t routine, int32_t delay, float v, float x, float y, float z, uint32_t w) {
          EXPECT_EQ(m, 0x6000u);
          Log("entry " + Hex(routine) + " " + std::to_string(delay) + " " + N2Num(v) + " " + N2Num(x) + "," + N2Num(y) +
              "," + N2Num(z) + " " + Hex(w));
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      // The name is read during the call because the update builds it in a stack frame that is
      // released afterwards.
      Log("item " + Hex(pack) + " " + memory::ReadGuestCString(item, 32) + " " + std::to_string(load));
      // This marker turns up in the play line, which shows that the item found is the one played.
      return 0x7700u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t item, uint32_t o, float v) {
      Log("play " + Hex(item) + " " + Hex(o) + " " + N2Num(v));
      return 1;
    });
  }
  // A point of the prop by its offset, any other by its coordinates.
  std::string Point(uint32_t at) const {
    // The prop's two points are logged by offset, so a test can tell that the update passed their
    // addresses; a computed point on the stack has no fixed address and is logged by value.
    if (at == prop + 296 || at == prop + 308) return "+" + std::to_string(at - prop);
    const math::Vec3f v = memory::Ref<math::Vec3f>(at);
    return N2Num(v.x) + "," + N2Num(v.y) + "," + N2Num(v.z);
  }
  NpcType02Prop& P() { return memory::Ref<NpcType02Prop>(prop); }
  void Update() { Call<Thiscall, void(uint32_t)>(0x114824, prop); }

  // The calls of a spark at A: the flash, Segment(A, A), Entry(0, the float at 0x1B4944, A).
  static std::vector<std::string> SparkAtA() {
    // No flash line appears because flashBlock is zero wherever this list is used.
    return {"new 200", "segment +296 +296 15 250 16 0.5 255 100 120 0", "entry EF83F 0 17 1,2,3 0"};
  }

  uint32_t prop = 0, flashBlock = 0;
  bool near = false;
  std::deque<int32_t> randoms;
};

// The other tests store npc at 0x453A38 and this one does not, so the update ends before it looks
// at the mode.
TEST_F(NpcType02PropUpdateTest, WithoutAnEncounterOnlyTheFrameRecordRuns) {
  Update();
  EXPECT_EQ(calls, std::vector<std::string>{"frame " + Hex(prop) + " 3F800000"});
  // A two-point prop away from every view point does no more.
  P().usesDisplayObject = 0;
  calls.clear();
  Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"frame " + Hex(prop) + " 3F800000", "near 600"}));
  // Near one it also animates and may spark between its two points: a flash (no memory for it
  // here), the segment A to B, an entry at each point, and the arc sound drawn from three.
  near = true;
  // The draws of a case are, in order, the spark, the sound and the letter. {4, 10, 2} passes 4 <
  // 5 and 10 <= 49, then 2 picks 'c'. {154, 149, 3} sits on both limits, as 154 % 150 is 4 and 149
  // % 100 is 49, and 3 % 3 is 0, which keeps 'a'.
  struct Case {
    std::deque<int32_t> randoms;
    std::vector<std::string> after;
  } cases[] = {
      {{4, 10, 2},
       {"new 200", "segment +296 +308 15 250 16 0.5 255 100 120 0", "entry EF83F 0 17 1,2,3 0",
        "entry EF83F 0 17 -4,5,6.5 0", "item 1C845C arc_sound_c_long__ 1", "play 7700 " + Hex(prop) + " 1"}},
      {{154, 149, 3},
       {"new 200", "segment +296 +308 15 250 16 0.5 255 100 120 0", "entry EF83F 0 17 1,2,3 0",
        "entry EF83F 0 17 -4,5,6.5 0", "item 1C845C arc_sound_a_long__ 1", "play 7700 " + Hex(prop) + " 1"}},
      {{4, 50}, {"new 200", "segment +296 +308 15 250 16 0.5 255 100 120 0", "entry EF83F 0 17 1,2,3 0",
                 "entry EF83F 0 17 -4,5,6.5 0"}},  // 50: no sound
      {{5}, {}},                                   // 5: no spark
  };
  for (const Case& k : cases) {
    // Copied because the fake removes draws from the fixture's queue; the case keeps its own list
    // for the failure message.
    randoms = k.randoms;
    calls.clear();
    Update();
    std::vector<std::string> want = {"frame " + Hex(prop) + " 3F800000", "near 600", "animate +320 1 0"};
    want.insert(want.end(), k.after.begin(), k.after.end());
    EXPECT_EQ(calls, want) << k.randoms.front();
  }
  // With memory the flash is an effect object at A with the fourteen values.
  flashBlock = Alloc(200);
  randoms = {4, 50};
  calls.clear();
  Update();
  ASSERT_GE(calls.size(), 5u);
  // Index 4 follows the frame, near, animate and new lines. The 11 appears three times because the
  // update passes that one value as the first, ninth and tenth of the fourteen.
  EXPECT_EQ(calls[4], "flash " + Hex(flashBlock) + " 1 2 3 11 12 13 14 0 0 0 0 11 11 1 15 0 0");
  EXPECT_EQ(calls[5], "segment +296 +308 15 250 16 0.5 255 100 120 0");
}

TEST_F(NpcType02PropUpdateTest, ModeTwoRunsUntilTheDisplayObjectsTrackEndsThenBecomesModeOne) {
  memory::Store32(0x453A38, npc);
  // Has no bearing on mode 2, since the companion is read in mode 0 alone.
  N().companion = 0;
  // The size has to cover byte 330, the highest offset the update writes in the display object.
  const uint32_t display = MakeObject({}, 336);
  SetSlot(display, 2, Stub<Thiscall, void(uint32_t, int32_t)>([this, display](uint32_t self, int32_t h) {
    EXPECT_EQ(self, display);
    Log("display heading " + Hex(uint32_t(h)));
  }));
  const uint32_t item = Alloc(8);
  // The end value the float at 316 is compared with: 29 is short of it, and 30 reaches it because
  // equality is enough.
  memory::Store32(item + 4, 30);
  memory::Store32(display + 292, item);
  memory::StoreF32(display + 316, 29.0f);
  P().displayObject = display;
  P().mode = 2;
  Update();
  EXPECT_TRUE(Logged("display heading 1111"));
  // The prop's unit of 3 times the planted 0.5.
  EXPECT_TRUE(Logged("animate +320 1.5 0"));
  EXPECT_TRUE(Logged("item 1C8480 " + memory::ReadGuestCString(0x1C874C, 32) + " 1"));  // the mode-two sound, once the bit is set
  EXPECT_EQ(Game(display).stateMaskLow & 0x200, 0x200u);
  // The first update set the bit and played the sound, then returned before the mode could change.
  EXPECT_EQ(P().mode, 2);
  memory::StoreF32(display + 316, 30.0f);
  Update();
  EXPECT_EQ(P().mode, 1);
  EXPECT_EQ(memory::Load8(display + 330), 1u);
  // Without a display object mode 2 turns into 1 at once.
  P().displayObject = 0;
  // The float at 316 no longer matters here, because the wait is skipped along with the display
  // object.
  P().mode = 2;
  Update();
  EXPECT_EQ(P().mode, 1);
}

TEST_F(NpcType02PropUpdateTest, ModeZeroArcsTowardsTheEncounterWhileTheCompanionIsLow) {
  memory::Store32(0x453A38, npc);
  Game(npc).position = {37.0f, -9.0f, 4.0f};  // (6, 8, 0) from the prop
  const uint32_t emitter = Alloc(152);
  // The arcs below rely on the word at emitter + 136 starting below 2; the test raises it to 2
  // later.
  N().companion = emitter;
  std::vector<math::Vec3f> normalised;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [&](uint32_t v, uint32_t r) {
    const math::Vec3f d = memory::Ref<math::Vec3f>(v);
    // Recorded before the result is written, because the update passes the same address for input
    // and output.
    normalised.push_back(d);
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    memory::Ref<math::Vec3f>(v) = {d.x / n, d.y / n, d.z / n};
    memory::MoveInGuest(r, v, 12);
    return r;
  });
  Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
    EXPECT_EQ(o, prop);
    // Multiplied by the planted 4 this gives a rise of 2.
    return 0.5;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [this](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, prop);
    // Scaled by the planted 2 this becomes 2,-1,0.5, the velocity in the emit lines.
    memory::Ref<math::Vec3f>(out) = {1.0f, -0.5f, 0.25f};
    return out;
  });
  std::vector<std::string> emits;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float w) {
    emits.push_back(Hex(def) + " " + Point(p) + " " + Point(v) + " " + N2Num(w));
  });
  randoms = {5};
  Update();  // 5 > 4: nothing
  EXPECT_TRUE(emits.empty());
  EXPECT_EQ(calls, (std::vector<std::string>{"frame " + Hex(prop) + " 3F800000", "animate +320 3 0"}));
  // 104 % 100 is 4, which just passes; 3 % 5 gives the first entry a delay of 3; 200 % 150 is 50,
  // so no sound plays.
  randoms = {104, 3, 200};
  calls.clear();
  Update();
  // The arc's end: the prop's position and 10 towards the encounter, raised by 4 x 0.5.
  EXPECT_EQ(calls, (std::vector<std::string>{"frame " + Hex(prop) + " 3F800000", "animate +320 3 0", "new 200",
                                             "entry EF83F 3 17 1,2,3 0", "entry EF83F 0 18 1,2,3 0",
                                             "segment +296 37,-9,6 15 250 16 0.5 255 100 120 0"}));
  // The offset (6, 8, 0) has length 10, so its direction is (0.6, 0.8, 0). Ten times that with the
  // rise of 2 is (6, 8, 2), and added to the prop's (31, -17, 4) it gives the 37,-9,6 of the
  // segment and the emits.
  ASSERT_EQ(normalised.size(), 1u);
  EXPECT_EQ(normalised[0].x, 6.0f);
  EXPECT_EQ(normalised[0].y, 8.0f);
  EXPECT_EQ(normalised[0].z, 0.0f);
  // The list was still empty before this update, so the count of 25 is that of a single arc.
  EXPECT_EQ(emits, std::vector<std::string>(25, "453FB0 37,-9,6 2,-1,0.5 0"));
  // The arc sound on a draw of at most 4 in 150.
  randoms = {4, 0, 154, 1};
  calls.clear();
  Update();
  // The sound can be the last line because the particles that follow it are logged in emits, not
  // in calls.
  EXPECT_EQ(calls.back(), "play 7700 " + Hex(prop) + " 1");
  EXPECT_TRUE(Logged("item 1C845C arc_sound_b_long__ 1"));
  // Mode 2 or above: an occasional spark on the spot.
  memory::Store32(emitter + 136, 2);
  // 154 % 150 is 4 and sparks, while 154 % 100 is 54 and would have failed the low mode's test, so
  // the draw also tells the two branches apart.
  randoms = {154};
  calls.clear();
  Update();
  std::vector<std::string> want = {"frame " + Hex(prop) + " 3F800000", "animate +320 3 0"};
  for (const std::string& l : SparkAtA()) want.push_back(l);
  EXPECT_EQ(calls, want);
  // Modes 1 and 2 spark the same way before their animation.
  P().mode = 1;
  randoms = {4};
  calls.clear();
  Update();
  // The spark lines precede the animate line here, whereas mode 0 animates first.
  want = {"frame " + Hex(prop) + " 3F800000"};
  for (const std::string& l : SparkAtA()) want.push_back(l);
  want.push_back("animate +320 1.5 0");
  EXPECT_EQ(calls, want);
}

}  // namespace
}  // namespace characters
