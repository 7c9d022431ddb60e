/*
 * Runs the node effects through their guest addresses, with fakes in place of many of the guest
 * routines they call. The base fixture plants short key texts at the addresses the code reads and
 * supplies properties as "key=value" strings hung on the owner, so a test sets up an effect by
 * listing properties and then attaching or constructing it. Two derived fixtures build one
 * component directly: one records what the particle update hands to the stream, the other the
 * sizes the glow draws. The fakes write into shared vectors, so expectations depend on the order
 * of calls within a test.
 */
#include "title/components/node_effect_components.h"

#include <string>
#include <vector>

#include "title/components/test_components.h"
#include "title/math/random.h"
#include "title/math/vector.h"
#include "title/state/frame.h"

namespace components {
namespace {

using component_testing::ComponentFixture;
using component_testing::ComponentTestEntry;
using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// The base key of the particle table's field k (0 = the switch at 0x1C2914, then 4 bytes
// apart downwards) and of the glow's keys: short texts planted at their addresses.
std::string ParticleKey(uint32_t k) { return "p" + std::to_string(k); }

class NodeEffectTest : public ComponentFixture {
 protected:
  void SetUp() override {
    ComponentFixture::SetUp();
    PlantString(0x1C2864, "fx%d");
    PlantString(0x1C2880, "gl%d");
    PlantString(0x1C2878, "gx%d");
    PlantString(0x1B4820, "_%d");
    // Covers the switch, 30 parameters, two flags and the node. The longest text, "p33", fills its
    // 4-byte slot exactly with the terminator, so longer names would run into a neighbouring key.
    for (uint32_t k = 0; k < 34; ++k) PlantString(0x1C2914 - 4 * k, ParticleKey(k));
    // The two classes' tables: a newcomer accepts every sibling; slot 20 is the class's own.
    const uint32_t accepts = ComponentTestEntry(40);
    // Answering 1 lets any number of components sit on one owner, which the tests with several
    // sets need.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(accepts, [](uint32_t self, uint32_t sibling) {
      EXPECT_NE(self, sibling) << "the list's add asks the newcomer about the others";
      return 1u;
    });
    PlantU32(kNodeParticleVtable + 4 * kAcceptsSiblingSlot, accepts);
    // The destructor slots hold the real guest addresses, so deleting a component through its
    // table runs the code under test.
    PlantU32(kNodeParticleVtable + 4 * kDeletingDestructorSlot, 0xD5F33);
    PlantU32(kNodeGlowVtable + 4 * kAcceptsSiblingSlot, accepts);
    PlantU32(kNodeGlowVtable + 4 * kDeletingDestructorSlot, 0xD661C);
    const std::pair<uint32_t, const char*> glow[] = {
        {0x1C2854, "gq"}, {0x1C284C, "g1"}, {0x1C2844, "g2"}, {0x1C2840, "g3"}, {0x1C283C, "g4"}, {0x1C2838, "g5"},
        {0x1C2834, "g6"}, {0x1C2830, "g7"}, {0x1C282C, "g8"}, {0x1C2824, "gs"}, {0x1C2820, "h1"}, {0x1C281C, "h2"},
        {0x1C2818, "h3"}, {0x1C2814, "h4"}, {0x1C2810, "h5"}, {0x1C280C, "h6"}, {0x1C2808, "h7"}, {0x1C2804, "gn"}};
    for (auto [at, text] : glow) PlantString(at, text);
    Fake<Thiscall, void(uint32_t)>(0x601B3, [this](uint32_t def) { calls.push_back("init " + std::to_string(def)); });
    // Keeps the sixteen arguments as text in one list, so that a single comparison checks their
    // order as well as their values.
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float,
                     float, float, uint32_t, uint32_t, uint32_t, float)>(
        0x60126, [this](uint32_t def, uint32_t a, uint32_t b, uint32_t cc, uint32_t d, uint32_t e, uint32_t f,
                        uint32_t g, uint32_t h, float i, float j, float k, uint32_t l, uint32_t m, uint32_t n, float o) {
          reinit = {std::to_string(def), std::to_string(a), std::to_string(b), std::to_string(cc), std::to_string(d),
                    std::to_string(e),   std::to_string(f), std::to_string(g), std::to_string(h), std::to_string(int(i)),
                    std::to_string(int(j)), std::to_string(int(k)), std::to_string(l), std::to_string(m),
                    std::to_string(n),   std::to_string(o)};
        });
    // Builds the state mask from two words of the owner: +80 is the low half and +84 the high
    // half. Storing 1 at +84 therefore sets bit 32.
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) {
      return (uint64_t(memory::Load32(o + 84)) << 32) | memory::Load32(o + 80);
    });
    Fake<Cdecl, void(uint32_t)>(0x5A8F1, [this](uint32_t o) { calls.push_back("list40 " + std::to_string(o)); });
    // Room for 80 string pointers; Property appends to it without checking, so a test must stay
    // within that number.
    properties = Alloc(4 * 80);
    memory::Store32(owner + 48, properties);
  }
  // Appends one entry, so Property("fx0", 1) adds the text "fx0=1". Earlier entries stay in place,
  // and the lookup takes the first match for a key.
  void Property(const std::string& key, int32_t value) {
    memory::Store32(properties + 4 * count++, AllocString(key + "=" + std::to_string(value)));
  }
  // count is the next free slot; setting it to 0 makes Property write from the start of the table
  // again.
  uint32_t properties = 0, count = 0;
  std::vector<std::string> calls, reinit;
};

// Sets 0 and 3 only: one component each, the particle before the glow, the glow by its
// fallback key too.
TEST_F(NodeEffectTest, AttachesTheSetsThatArePresent) {
  Property("fx0", 1);
  Property("gl0", 1);
  Property("fx3", 2);
  Property("gx3", 5);
  // Present but 0, so set 1 must not get a glow.
  Property("gl1", 0);
  Call<Cdecl, void(uint32_t)>(0xD6736, owner);
  // The stack pointer is back at its start, so the nested frames used for building keys have all
  // been released.
  EXPECT_EQ(c.esp, kStackTop);
  // The sizes show the order of building: particle then glow for set 0, and the same for set 3.
  EXPECT_EQ(allocated, (std::vector<uint32_t>{184, 136, 184, 136}));
  const std::vector<uint32_t> attached = Attached(owner);  // newest first
  ASSERT_EQ(attached.size(), 4u);
  EXPECT_EQ(memory::Load32(attached[3]), kNodeParticleVtable);
  EXPECT_EQ(memory::Load8(attached[3] + 12), 0);
  EXPECT_EQ(memory::Load32(attached[2]), kNodeGlowVtable);
  EXPECT_EQ(memory::Load32(attached[0]), kNodeGlowVtable);
  // The newest component is the glow of set 3, attached through the second key format alone.
  EXPECT_EQ(memory::Load8(attached[0] + 12), 3);
  EXPECT_TRUE((Call<Cdecl, bool(uint32_t, int32_t)>(0xD5ECA, owner, 3)));
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, int32_t)>(0xD5ECA, owner, 1)));
  EXPECT_FALSE((Call<Cdecl, bool(uint32_t, int32_t)>(0xD5E8B, owner, 2)));
  EXPECT_TRUE((Call<Cdecl, bool(uint32_t, int32_t)>(0xD5E8B, owner, 3)));
}

// Every parameter from its key with the set's suffix, truncated to its width; the emitter
// template re-initialised from them.
TEST_F(NodeEffectTest, ParticleReadsItsParameters) {
  // Values 1000, 1007, 1014 and so on exceed a byte and differ from entry to entry, so both a
  // wrong width and a shifted key would show up.
  for (uint32_t k = 0; k < 31; ++k) Property(ParticleKey(k) + "_2", int32_t(1000 + 7 * k));
  // A second entry for the same key: the lookup must return the earlier 1203 and not this 5.
  Property(ParticleKey(29) + "_2", 5);
  Property(ParticleKey(31) + "_2", 1);   // flag bit 0
  Property(ParticleKey(33) + "_2", 255);  // the node
  memory::Store32(owner + 84, 1);  // bit 32: the owner joins list state 0x40
  ASSERT_TRUE((Call<Cdecl, bool(uint32_t, int32_t)>(0xD66E3, owner, 2)));
  const uint32_t comp = Attached(owner)[0];
  const NodeParticleComponent& p = memory::Ref<NodeParticleComponent>(comp);
  EXPECT_EQ(p.base.vtable, kNodeParticleVtable);
  EXPECT_EQ(p.index, 2);
  // Entry 1 is 1007, stored as 239; entry 4 is 1028, stored as 4.
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(p.emitter[i], uint8_t(1000 + 7 * (i + 1)));
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(p.emitterShorts[i], int16_t(1000 + 7 * (i + 9)));
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(p.emitterBytes[i], uint8_t(1000 + 7 * (i + 12)));
  for (uint32_t i = 0; i < 13; ++i) EXPECT_EQ(p.stream[i], int16_t(1000 + 7 * (i + 16)));
  EXPECT_EQ(p.emitFrames, 1000 + 7 * 29);  // the first of the two entries
  EXPECT_EQ(p.pauseFrames, 1000 + 7 * 30);
  EXPECT_EQ(p.node, -1);
  EXPECT_EQ(p.flags & 3, 1);
  EXPECT_EQ(p.frames, 0);
  EXPECT_EQ(p.nextChange, 0);
  // The floats are entries 9..11 and the last bytes are 60, 67 and 74 from entries 12..14. Entry
  // 15, which would be 81, must not appear.
  EXPECT_EQ(reinit, (std::vector<std::string>{std::to_string(comp + 88), "239", "246", "253", "4", "11", "18", "25",
                                              "32", "1063", "1070", "1077", "60", "67", "74", "0.000000"}));
  // The drawable is initialised before the owner enters its list.
  EXPECT_EQ(calls, (std::vector<std::string>{"init " + std::to_string(comp + 88), "list40 " + std::to_string(owner)}));
}

TEST_F(NodeEffectTest, ParticleFlagsAndTheSwitch) {
  // The switch is set for set 1 only, so the component attached for set 0 finds none and keeps its
  // constructed defaults.
  Property(ParticleKey(0) + "_1", 3);
  ASSERT_TRUE((Call<Cdecl, bool(uint32_t, int32_t)>(0xD66E3, owner, 0)));
  const NodeParticleComponent& off = memory::Ref<NodeParticleComponent>(Attached(owner)[0]);
  EXPECT_EQ(off.node, -1);
  EXPECT_TRUE(reinit.empty()) << "without its switch nothing is read";
  // Renames the last three keys, so the flags and the node are shown to come from these fixed
  // addresses.
  PlantString(0x1C2898, "fa");
  PlantString(0x1C2894, "fb");
  PlantString(0x1C2890, "nd");
  // Any nonzero value sets the flag, so 4 counts the same as 1. The other flag's key stays absent.
  Property("fb_1", 4);
  Property("nd_1", 6);
  ASSERT_TRUE((Call<Cdecl, bool(uint32_t, int32_t)>(0xD66E3, owner, 1)));
  const NodeParticleComponent& on = memory::Ref<NodeParticleComponent>(Attached(owner)[0]);
  EXPECT_EQ(on.flags, kFillByte | 2);  // bit 1 from its key, OR-ed into what the block held
  EXPECT_EQ(on.node, 6);
  EXPECT_FALSE(reinit.empty());
}

TEST_F(NodeEffectTest, GlowReadsClampedSizesAndItsSprite) {
  struct Case {
    // Values just outside, exactly on and just inside the 0..300 range.
    int32_t lo, hi, wantLo, wantHi;
  } cases[] = {{-5, 301, 0, 300}, {0, 300, 0, 300}, {1, 299, 1, 299}};
  for (const Case& k : cases) {
    // Starts the property table afresh for each case. Otherwise the first case's entries would be
    // found first and hide the later ones.
    count = 0;
    memory::FillGuest(properties, 0, 4 * 80);
    // The first colour, 0xFFF1, does not fit a signed 16-bit field and is expected back as -15;
    // node 255 is expected back as -1.
    for (auto [key, v] : {std::pair{"gq_0", 1}, {"g1_0", k.lo}, {"g2_0", k.hi}, {"g3_0", 2}, {"g4_0", 40},
                          {"g5_0", 0xFFF1}, {"g6_0", 2}, {"g7_0", 3}, {"g8_0", 4}, {"gs_0", 1}, {"h1_0", -1},
                          {"h2_0", 20}, {"h3_0", 30}, {"h4_0", 40}, {"h5_0", 50}, {"h6_0", 3}, {"h7_0", 70},
                          {"gn_0", 255}})
      Property(key, v);
    ASSERT_TRUE((Call<Cdecl, bool(uint32_t, int32_t)>(0xD6690, owner, 0)));
    // Each case attaches one more glow to the same owner, and the newest comes first.
    const NodeGlowComponent& g = memory::Ref<NodeGlowComponent>(Attached(owner)[0]);
    EXPECT_EQ(g.minimum, k.wantLo);
    EXPECT_EQ(g.maximum, k.wantHi);
    EXPECT_EQ(g.quadEnabled, 1);
    EXPECT_EQ(g.spriteEnabled, 1);
    EXPECT_EQ(g.waveform, 2);
    EXPECT_EQ(g.period, 40);
    EXPECT_EQ(g.quadColour[0], int16_t(0xFFF1));
    EXPECT_EQ(g.quadColour[3], 4);
    EXPECT_EQ(g.spriteColour[0], -1);
    EXPECT_EQ(g.spriteColour[3], 40);
    EXPECT_EQ(g.spriteSize, 50);
    EXPECT_EQ(g.flickerShift, 3);
    EXPECT_EQ(g.spriteExtra, 70);
    EXPECT_EQ(g.node, -1);
    EXPECT_EQ(g.nextChange, 0);
    EXPECT_EQ(g.direction, 0);
  }
  // Neither part enabled: only the node is read (its default 0).
  count = 0;
  memory::FillGuest(properties, 0, 4 * 80);
  ASSERT_TRUE((Call<Cdecl, bool(uint32_t, int32_t)>(0xD6690, owner, 1)));
  const NodeGlowComponent& g = memory::Ref<NodeGlowComponent>(Attached(owner)[0]);
  EXPECT_EQ(g.quadEnabled | g.spriteEnabled, 0);
  // The node is 0 and not the constructed -1, because its key is read even with both parts off.
  EXPECT_EQ(g.node, 0);
}

// Builds one particle component outside the owner's list and records what each update asks of the
// angle, node and stream routines.
class NodeEffectUpdateTest : public NodeEffectTest {
 protected:
  void SetUp() override {
    NodeEffectTest::SetUp();
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t r) {
      calls.push_back("activate " + std::to_string(o) + " " + std::to_string(r));
      return true;
    });
    // Gives a fixed position and whatever direction the test has set, so a test can switch between
    // a directed and an undirected node.
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t, uint32_t)>(0xCFC81, [this](uint32_t o, int32_t node, uint32_t p,
                                                                             uint32_t d) {
      EXPECT_EQ(o, owner);
      nodes.push_back(node);
      memory::Ref<Vec3f>(p) = {1, 2, 3};
      memory::Ref<Vec3f>(d) = direction;
    });
    Fake<Cdecl, int64_t(float, float)>(0x38BDE, [this](float y, float x) {
      atans.push_back({y, x});
      // The first call ever made returns the turn, 0x100, and later ones the heading, 0x2000.
      // atans is not cleared between updates, so this suits a single directed update per test.
      return int64_t(atans.size() == 1 ? 0x100 : 0x2000);
    });
    Fake<Cdecl, void(float, float, float, uint32_t, uint32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x618EF, [this](float x, float y, float z, uint32_t def, uint32_t block, int32_t frames, int32_t angle,
                        uint32_t a, uint32_t b, uint32_t cc) {
          // Reads the angle at block + 32 during the call, the only moment at which the temporary
          // turn can be seen.
          streams.push_back({x, y, z, float(def - block), float(frames), float(angle), float(int16_t(memory::Load16(block + 32))),
                             float(a + b + cc)});
        });
    Property(ParticleKey(0), 1);
    Property(ParticleKey(33), 4);  // the node
    comp = Alloc(184);
    // Fills the two words with a pattern first, so the zeros checked below must come from the
    // constructor.
    memory::Store32(comp + 72, 0x5A5A5A5A);
    memory::Store8(comp + 76, 0x5A);
    // Index 0xFF selects keys without a suffix, which is why the properties above are named
    // plainly.
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xD6638, comp, owner, 0xFFu);
    // The stream's own words start at zero.
    EXPECT_EQ(memory::Load32(comp + 72), 0u);
    EXPECT_EQ(memory::Load8(comp + 76), 0u);
    // The angle's own key is absent and would read as 0; a nonzero start makes both the turn and
    // its restoration visible.
    memory::Ref<NodeParticleComponent>(comp).stream[7] = 0x300;
  }
  uint32_t comp = 0;
  Vec3f direction{0, 0, 0};
  std::vector<int32_t> nodes;
  std::vector<std::pair<float, float>> atans;
  std::vector<std::vector<float>> streams;
};

// With a direction the block's angle is turned by atan(y, z) for the call only; the stream's
// angle is atan(y, x).
TEST_F(NodeEffectUpdateTest, ParticleEmitsAlongTheNodeDirection) {
  direction = {5, 6, 7};
  memory::Store32(owner + 84, 1);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD568E, comp)), 1u);
  EXPECT_EQ(nodes, std::vector<int32_t>{4});
  // The direction (5, 6, 7) is asked for as (y, z) = (6, 7) for the turn first and then as (y, x)
  // = (6, 5) for the heading.
  EXPECT_EQ(atans, (std::vector<std::pair<float, float>>{{6, 7}, {6, 5}}));
  ASSERT_EQ(streams.size(), 1u);
  // After the position come 88 - 16 = 72 for the distance from block to drawable, frame 1, the
  // heading, and the turned angle 0x300 - 0x100 = 0x200.
  EXPECT_EQ(streams[0], (std::vector<float>{1, 2, 3, 72, 1, 0x2000, 0x200, 0}));
  EXPECT_EQ(memory::Ref<NodeParticleComponent>(comp).stream[7], 0x300);
  EXPECT_EQ(calls.back(), "activate " + std::to_string(owner) + " 600");
  direction = {0, 0, 0};
  memory::Store32(owner + 84, 0);
  calls.clear();
  Call<Thiscall, uint32_t(uint32_t)>(0xD568E, comp);
  // Frame 2 with no direction: heading 0 and the stored angle as it was, which also shows that the
  // earlier turn left nothing behind.
  EXPECT_EQ(streams[1], (std::vector<float>{1, 2, 3, 72, 2, 0, 0x300, 0}));
  // With bit 32 cleared there is no activation check by distance.
  EXPECT_TRUE(calls.empty());
}

// Builds one glow outside the owner's list, sets its fields directly and records the size of each
// quad record drawn.
class NodeGlowDrawTest : public NodeEffectTest {
 protected:
  void SetUp() override {
    NodeEffectTest::SetUp();
    PlantF32(0x1B4954, 1.0f / 65536);
    // The limit and the size it leads to differ, so a plain clamp to 250 would fail the limit
    // test.
    PlantF32(0x1B4794, 250.0f);
    PlantF32(0x1C2800, 240.0f);
    PlantF32(0x1B5214, 4.0f);
    PlantU32(0x2C2FD8, 0x77);
    Fake<Cdecl, void(uint32_t, int32_t, uint32_t)>(0xCFBF0, [](uint32_t, int32_t, uint32_t out) {
      memory::Ref<Vec3f>(out) = {4, 5, 6};
    });
    Fake<Thiscall, void(uint32_t, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x75087, [this](uint32_t rec, float x, float y, float z, float size, float value, uint32_t a, uint32_t b,
                        uint32_t cc, uint32_t d, uint32_t kind) {
          EXPECT_EQ(rec, glow + 16);
          EXPECT_EQ(x + y + z, 15.0f);
          EXPECT_EQ(value, 0.0f);
          EXPECT_EQ(kind, 0u);
          colours = {a, b, cc, d};
          sizes.push_back(size);
          // Stores the size where the record keeps its radius. The next draw starts from that
          // value, so without this line the holding and ramping waveforms could not be followed
          // over several ticks.
          memory::StoreF32(rec + 28, size);
        });
    glow = Alloc(136);
    memory::Store32(glow + 76, 0x5A5A5A5A);
    memory::Store32(glow + 80, 0x5A5A5A5A);
    // No properties are planted, so both parts come out disabled and each test switches on what it
    // needs.
    Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xD65C9, glow, owner, 0xFFu);
    // The change time and the ramp's direction start at zero.
    EXPECT_EQ(memory::Load32(glow + 76), 0u);
    EXPECT_EQ(memory::Load32(glow + 80), 0u);
    G().quadEnabled = 1;
    // A range of 40 over 4 ticks gives the ramp a step of 10 per draw.
    G().minimum = 10;
    G().maximum = 50;
    G().period = 4;
    // A negative colour shows the conversion to unsigned 16 bits: -2 arrives as 0xFFFE.
    G().quadColour[0] = -2;
    G().quadColour[3] = 9;
  }
  NodeGlowComponent& G() { return memory::Ref<NodeGlowComponent>(glow); }
  void DrawAt(int32_t tick) {
    state::GameTick = tick;
    Call<Thiscall, void(uint32_t)>(0xD5863, glow);
  }
  uint32_t glow = 0;
  std::vector<float> sizes;
  std::vector<uint32_t> colours;
};

TEST_F(NodeGlowDrawTest, FixedAndBlinkingSizes) {
  G().waveform = 0;
  DrawAt(1);
  EXPECT_EQ(sizes.back(), 10.0f);
  EXPECT_EQ(colours, (std::vector<uint32_t>{0xFFFE, 0, 0, 9}));
  G().waveform = 3;
  for (int32_t t : {2, 3, 6, 7, 11}) DrawAt(t);
  // 2 > 0: change (10 -> 50) until 6; 6: not after 6; 7: back to 10, next at 11; 11: unchanged.
  EXPECT_EQ(sizes, (std::vector<float>{10, 50, 50, 50, 10, 10}));
  // A waveform number outside 0..3 keeps the last size, even though tick 20 is past the next
  // change.
  G().waveform = 9;
  DrawAt(20);
  EXPECT_EQ(sizes.back(), 10.0f);
}

// Random hold: min + r * (max - min) * K with r the generator's next high word.
TEST_F(NodeGlowDrawTest, RandomHold) {
  G().waveform = 1;
  math::RandomState = 0;  // next state 0x3C6EF35F: r = 0x3C6E
  DrawAt(1);
  // 0x3C6E is 15470, so the size is 10 + 15470 * 40 / 65536, about 19.44.
  EXPECT_FLOAT_EQ(sizes.back(), float(10 + 0x3C6E * 40 / 65536.0));
  EXPECT_EQ(uint32_t(math::RandomState), 0x3C6EF35Fu);
  // The change at tick 1 set the next one to 5, and 5 is not after 5: the size holds and the
  // generator must not advance.
  DrawAt(5);
  EXPECT_EQ(sizes[1], sizes[0]);
  EXPECT_EQ(uint32_t(math::RandomState), 0x3C6EF35Fu);
}

// The ramp: at each change the direction turns and the size jumps to the side it came from;
// every frame it moves by (max - min) * direction / period. Period 0 only alternates.
TEST_F(NodeGlowDrawTest, RampAndItsPeriodZero) {
  G().waveform = 2;
  for (int32_t t : {1, 2, 3, 4, 5, 6}) DrawAt(t);
  // 1: old direction 0 (not -1): max 50, direction 0 -> step 0; 5: direction 0 again.
  EXPECT_EQ(sizes, (std::vector<float>{50, 50, 50, 50, 50, 50}));
  sizes.clear();
  // Starts the ramp with a real direction, and resetting the change time makes the first draw turn
  // it.
  G().direction = 1;
  G().nextChange = 0;
  for (int32_t t : {1, 2, 3, 4, 5, 6}) DrawAt(t);
  // 1: 1 -> -1, size 50, then -10 (next change after 5); 2..5: -10 each; 6: -1 -> 1, size 10, +10.
  EXPECT_EQ(sizes, (std::vector<float>{40, 30, 20, 10, 0, 20}));
  sizes.clear();
  // With period 0 each new tick is due for a change, while the second draw at tick 2 is not later
  // than the stored time and repeats its size.
  G().period = 0;
  G().nextChange = 0;
  G().direction = 1;
  for (int32_t t : {1, 2, 2, 3}) DrawAt(t);
  EXPECT_EQ(sizes, (std::vector<float>{50, 10, 10, 50}));
}

TEST_F(NodeGlowDrawTest, SizeLimits) {
  G().waveform = 3;
  G().minimum = 0;
  G().maximum = 300;
  // Neither the minimum nor the maximum, so the first blink must go to the minimum.
  G().record.radius = 5;
  DrawAt(1);  // 5 differs from 0: 0
  DrawAt(10);  // 300 reaches the limit: the limit's size
  // A waveform without a case passes the stored -3 straight to the lower bound, which makes it 0.
  G().record.radius = -3;
  G().waveform = 7;
  DrawAt(20);
  EXPECT_EQ(sizes, (std::vector<float>{0, 240, 0}));
}

// The sprite's size flickers: (f << shift) + base, f from the short table at this * 0x19660D
// + tick * 16 + 0x7EFE41.
TEST_F(NodeGlowDrawTest, FlickeringSprite) {
  G().quadEnabled = 0;
  G().spriteEnabled = 1;
  G().spriteColour[0] = -1;
  G().spriteColour[1] = 20;
  // Sprite colours are passed on as they are: 300 is not cut to a byte and -1 keeps its sign.
  G().spriteColour[2] = 300;
  G().spriteColour[3] = 7;
  G().spriteSize = 5;
  G().flickerShift = 33;
  G().spriteExtra = 12;
  int32_t seen = 0;
  Fake<Cdecl, double(int32_t)>(0x37DB8, [&](int32_t p) {
    seen = p;
    return 2.75;
  });
  std::vector<float> sprite;
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
      0x606D9, [&](float x, float y, float z, float d, float s, int32_t r, int32_t g, int32_t b, int32_t a, uint32_t t,
                   int32_t rot, int32_t mode) {
        sprite = {x, y, z, d, s, float(r), float(g), float(b), float(a), float(t), float(rot), float(mode)};
      });
  DrawAt(3);
  // Tick 3 contributes 3 * 16 = 48 to the phase, and the glow's own address the rest besides the
  // constant.
  EXPECT_EQ(uint32_t(seen), glow * 0x19660Du + 48u + 0x7EFE41u);
  // f = trunc(2.75 * 4) = 11; shift 33 & 31 = 1: 22 + 5.
  EXPECT_EQ(sprite, (std::vector<float>{4, 5, 6, 12, 27, -1, 20, 300, 7, 0x77, 0, 2}));
  // With the quad part off, no quad record is initialised.
  EXPECT_TRUE(sizes.empty());
}

TEST_F(NodeEffectTest, GlowLeavesWithItsOwnerAndDestructorsUnlink) {
  // Attached without any glow property, which is enough here: update and destruction do not depend
  // on either part being enabled.
  ASSERT_TRUE((Call<Cdecl, bool(uint32_t, int32_t)>(0xD6690, owner, 0)));
  const uint32_t glow = Attached(owner)[0];
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD5A9A, glow)), 1u);
  // Sets the removing bit in the low state word, so the next update must delete the glow.
  memory::Store32(owner + 80, 0x800000);
  std::vector<std::string> unlinked;
  Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [&](uint32_t n) {
    unlinked.push_back("list " + std::to_string(n));
    return n;
  });
  Fake<Thiscall, uint32_t(uint32_t)>(0x50E21, [&](uint32_t n) {
    unlinked.push_back("node " + std::to_string(n));
    return n;
  });
  std::vector<uint32_t> baseSaw;  // the table word the base destructor finds
  // Notes the table word and then runs the real base destructor, so that the component still
  // leaves its owner's list.
  Fake<Thiscall, void(uint32_t)>(0x2C0F3, [&](uint32_t self) {
    baseSaw.push_back(memory::Load32(self));
    RegisteredObject::Destroy(c, self);
  });
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD5A9A, glow)), 0u);
  EXPECT_TRUE(Attached(owner).empty());
  // Removal by the update goes through to freeing the memory, exactly once.
  EXPECT_EQ(freed, std::vector<uint32_t>{glow});
  EXPECT_EQ(unlinked, (std::vector<std::string>{"list " + std::to_string(glow + 16), "node " + std::to_string(glow + 16)}));
  EXPECT_EQ(baseSaw, std::vector<uint32_t>{kNodeGlowVtable});
  const uint32_t loose = Alloc(136);
  // A foreign table word on a block that was never attached: the destructor has to write its own
  // table before the base destructor looks.
  memory::Store32(loose, 0x1234);
  Call<Thiscall, void(uint32_t)>(0xD583F, loose);
  EXPECT_EQ(baseSaw.back(), kNodeGlowVtable);
  EXPECT_EQ(unlinked.back(), "node " + std::to_string(loose + 16));

  Property(ParticleKey(0), 0);
  ASSERT_TRUE((Call<Cdecl, bool(uint32_t, int32_t)>(0xD66E3, owner, 0)));
  const uint32_t particle = Attached(owner)[0];
  memory::Store32(particle, 0x1234);
  freed.clear();
  // With flags 0 the component is destroyed and leaves the owner's list, but its memory is not
  // freed and its address is still returned.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD5F33, particle, 0u)), particle);
  EXPECT_EQ(baseSaw.back(), kNodeParticleVtable);
  EXPECT_TRUE(freed.empty());
  EXPECT_TRUE(Attached(owner).empty());
}

}  // namespace
}  // namespace components
