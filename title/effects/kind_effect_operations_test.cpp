/*
 * Runs each kind operation at its address on one fake kind object and checks what it asked of its
 * surroundings. The fixture replaces the spawners, sounds, owner, motion and render calls with
 * recorders, which append to vectors that the tests compare. Random values come from scripted
 * queues consumed from the front, so the number and order of draws inside an operation are part of
 * what is tested. Constants are planted in memory and read back for the expected values. The
 * recorders keep adding across calls, so a test that runs several operations clears the vectors in
 * between or indexes past the earlier entries.
 */
#include "title/effects/kind_effect_operations.h"

#include <cmath>
#include <map>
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

// The argument only has to be unique among these fakes; above 40 it is not an owner slot. Motion
// entries are 40 plus their table index (45 is index 5, 48 is index 8) and render entries are 50
// plus theirs (51 and 53).
constexpr uint32_t OwnerEntry(uint32_t slot) { return ObjectTestEntry(0x60 + slot); }
// Two different values, so that a sprite shows which of the two texture words its operation
// loaded.
constexpr uint32_t kTextureA = 0x7A0000, kTextureB = 0x7B0000;

// The arguments of the damage call in call order. The recorder fills it by aggregate
// initialisation, so the field order has to match the parameter order.
struct DamageCall {
  uint32_t target, attacker;
  float minimum, maximum;
  uint32_t flags, word, amount, stop, last;
};

// Holds the one kind object that the operations run on. Its word at +4 leads to the owner and the
// one at +8 to the record; the owner's slots 34 and 38 lead on to the motion member and the render
// part.
class KindOperationsTest : public EffectObjectFakes {
 protected:
  void SetUp() override {
    EffectObjectFakes::SetUp();
    FakeSpawners();
    FakeSounds();
    FakeObjectSlots();
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4944, 2.0f);
    PlantU32(0x2C2FD8, kTextureA);
    PlantU32(0x2AFAC8, kTextureB);
    // The rotations expected of the spinning sprites are multiples of this 70.
    PlantU32(effect_testing::kGameTickAt, 70);
    // Constants, each distinct so that a wrong one shows.
    const uint32_t constants[] = {0x1B49F4, 0x1B49D8, 0x1B4A68, 0x1B4A0C, 0x1B8490, 0x1B4FD4, 0x1B4DF0, 0x1B49FC,
                                  0x1B4FD0, 0x1B4FD8, 0x1B4FE8, 0x1B58EC, 0x1C4F5C, 0x1C0814, 0x1B58D8, 0x1B4F3C,
                                  0x1B4B34, 0x1B5910, 0x1C4F60, 0x1B4B2C, 0x1B4E0C, 0x1B59A8, 0x1C4F6C, 0x1B49C0,
                                  0x1C4F90, 0x1B49E0, 0x1B5958, 0x1B7B18, 0x1B6168, 0x1B4B3C, 0x1B7AD0, 0x1B4A04,
                                  0x1B4788, 0x1C4F58, 0x1BD078, 0x1B83E4, 0x1B8494, 0x1B7F50, 0x1B3E48, 0x1B4FF8,
                                  0x1C4F68, 0x1C4F64, 0x1BA71C, 0x1BEF34, 0x1B47FC, 0x1B4990};
    // Steps of 1/8 are exact in binary, so sums and products of these values can often be compared
    // with plain equality. The value follows from the position in the list: the first address gets
    // 1.125, the third 1.375. An address inserted in the middle shifts all later ones;
    // expectations read through K follow, but the shrink test still needs its step (now 4.375) to
    // lie between 2 and 10.
    float v = 1.0f;
    for (uint32_t at : constants) PlantF32(at, v += 0.125f);
    PlantF32(0x1B4A24, 0.25f);  // the sprite trail's step

    // The owner: position, heading, radius, scale, motion member and render part.
    owner = MakeObject({100.0f, 200.0f, 300.0f});
    // Slots without a fake below stay zero, so the table leads nowhere for a slot the operations
    // were not expected to call.
    std::vector<uint32_t> slots(40, 0);
    for (uint32_t s : {1u, 2u, 3u, 4u, 14u, 15u, 34u, 38u}) slots[s] = OwnerEntry(s);
    const uint32_t table = Alloc(160);
    for (uint32_t i = 0; i < 40; ++i) memory::Store32(table + 4 * i, slots[i]);
    memory::Store32(owner, table);
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerEntry(1), [](uint32_t o) { return o + 56; });
    Fake<Thiscall, void(uint32_t, int32_t)>(OwnerEntry(2), [this](uint32_t, int32_t h) { ownerCalls.push_back("heading " + std::to_string(h)); });
    // The upper half is filled on purpose. The heading is a 16-bit value, and a turn of 1500 is
    // expected to give 0x1000 + 1500 = 5596, which holds only if the upper half is dropped.
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerEntry(3), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return 0xFFFF1000u;
    });
    Fake<Thiscall, void(uint32_t, float)>(OwnerEntry(4), [this](uint32_t, float r) { ownerCalls.push_back("radius " + std::to_string(r)); });
    // Does not insist on the owner, unlike slots 3 and 15, because debris objects borrow this
    // table and are scaled through the same entry. The object is stored so that a test can count
    // them.
    Fake<Thiscall, void(uint32_t, float)>(OwnerEntry(14), [this](uint32_t o, float s) {
      ownerCalls.push_back("scale " + std::to_string(s));
      scaledObjects.push_back(o);
    });
    // Reads ownerScale at the time of the call, so a test can change the scale between two
    // operations.
    Fake<Thiscall, double(uint32_t)>(OwnerEntry(15), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return ownerScale;
    });
    motion = Alloc(32);
    memory::Store32(motion, MakeVtable({0, 0, 0, 0, 0, OwnerEntry(45), 0, 0, OwnerEntry(48)}));
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerEntry(34), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return motion;
    });
    // The vector has length 5, so its direction is (0, 0.6, 0.8), the factors that the deflection
    // test expects.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(OwnerEntry(45), [](uint32_t, uint32_t out) {
      memory::Ref<Vec3f>(out) = {0.0f, 3.0f, 4.0f};
      return out;
    });
    Fake<Thiscall, void(uint32_t, float)>(OwnerEntry(48), [this](uint32_t, float l) { ownerCalls.push_back("limit " + std::to_string(l)); });
    render = Alloc(32);
    memory::Store32(render, MakeVtable({0, OwnerEntry(51), 0, OwnerEntry(53)}));
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerEntry(38), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return render;
    });
    // The two render calls form a chain: entry 3 returns 0x3300, which comes back as the argument
    // of entry 1 (13056 in decimal), and the 0x1100 returned there is what gets attached to the
    // target.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(OwnerEntry(53), [this](uint32_t, uint32_t a) {
      ownerCalls.push_back("render 3 " + std::to_string(a));
      return 0x3300u;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(OwnerEntry(51), [this](uint32_t, uint32_t a) {
      ownerCalls.push_back("render 1 " + std::to_string(a));
      return 0x1100u;
    });

    // The frame of a direction: the x axis along it (enough for the rotating spray).
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
        0x38CF2, [this](uint32_t m, float, float, float, float dx, float dy, float dz, float scale) {
          frameDirection = {dx, dy, dz};
          EXPECT_EQ(scale, 1.0f);
          return m;
        });
    // A fixed permutation whatever matrix is passed: (1, 2, 3) becomes (3, 1, 2), so the length is
    // kept. The input is copied first, so the output may be the same address as the input.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x372FB, [](uint32_t out, uint32_t, uint32_t v) {
      const Vec3f in = memory::Ref<Vec3f>(v);
      memory::Ref<Vec3f>(out) = {in.z, in.x, in.y};
      return out;
    });

    // 96 bytes also hold the 84-byte ground-burst class, whose light at +20 overlays the variant
    // word and the class float; a test uses the object in one of the two ways.
    kind = Alloc(96);
    record = Alloc(20);
    memory::StoreF32(record + 8, 35.0f);
    memory::Store32(kind + 4, owner);
    memory::Store32(kind + 8, record);
    memory::StoreF32(kind + kKindClassFloat, 9.5f);
    // The odd return value lets a test see that a hit hands back the result of the damage call
    // unchanged.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t target, uint32_t attacker, float lo, float hi, uint32_t flags, uint32_t word,
                        uint32_t amount, uint32_t stop, uint32_t last) {
          damage.push_back({target, attacker, lo, hi, flags, word, amount, stop, last});
          return 0x5EED1u;
        });
  }
  float K(uint32_t at) { return memory::LoadF32(at); }
  // Calls a step, frame or impact operation, which take a point and a direction. The default
  // direction has length 2, so a missing normalisation shows: scaled by K the z velocity has to be
  // K, not 2 * K.
  void Two(uint32_t at, const Vec3f& p = {1, 2, 3}, const Vec3f& d = {0, 0, 2}) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(at, kind, At(p), At(d));
  }
  // Start operations take one more stack argument. Under thiscall the callee pops its arguments,
  // so calling one through Two would leave the stack unbalanced.
  void Start(uint32_t at, const Vec3f& p = {1, 2, 3}, const Vec3f& d = {0, 0, 2}) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(at, kind, At(p), At(d), 0xDE1A7u);
  }
  // The arguments are distinct markers, so a swapped pair shows in the recorded call. The last one
  // is no allocated byte, which is why the deflecting hit, which writes through it, is called
  // directly with real memory.
  uint32_t Hit(uint32_t at, uint32_t target) {
    return Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(at, kind, 0xA77u, target,
                                                                                      0xA30u, 0x570u);
  }
  // Gives every 16-bit draw the same value, with a stock large enough that the caller need not
  // know how many draws an operation makes.
  void Steady16(uint32_t v) {
    script16.clear();
    script16.insert(script16.end(), 5000, v);
  }

  uint32_t owner = 0, motion = 0, render = 0, kind = 0, record = 0;
  double ownerScale = 2.0;
  Vec3f frameDirection{};
  // Calls on the owner, its motion and its render part as text in the order made. Floats go
  // through std::to_string and have six decimals, so 9.5 reads "radius 9.500000".
  std::vector<std::string> ownerCalls;
  std::vector<uint32_t> scaledObjects;
  std::vector<DamageCall> damage;
};

// What one operation is expected to produce: the emissions per template address, and the number of
// calls to each of the other spawners.
struct Member {
  uint32_t at;
  bool start;
  std::map<uint32_t, size_t> emitted;
  size_t points, scaled, sprites, bursts;
};

// Runs the operations once each under the same draws. A 16-bit draw of 50 fails the 25% chance and
// the debris chance and picks the second shard template. An object draw of 0.5 maps to 0, so a
// sphere sample is the zero vector and is accepted at the first try. The counts in the table hold
// for these draws only.
TEST_F(KindOperationsTest, MembersEmitTheirTemplatesAndCallTheirSpawners) {
  const Member members[] = {
      {0xE7EE3, true, {}, 3, 0, 0, 0},
      {0xE7F71, false, {{0x44FDD0, 3}}, 0, 0, 0, 0},
      {0xE8057, false, {}, 0, 0, 4, 0},
      {0xE816D, false, {}, 3, 0, 0, 0},
      {0xE81B0, false, {}, 1, 0, 0, 0},
      {0xE824C, false, {{0x44FE80, 10}, {0x44FED8, 5}}, 0, 0, 0, 0},
      {0xE83BD, false, {}, 1, 0, 0, 0},
      {0xE8483, false, {}, 1, 0, 0, 0},
      {0xE8509, false, {{0x44FF30, 2}, {0x44FF88, 2}}, 0, 0, 0, 0},
      {0xE86BE, false, {}, 0, 0, 1, 0},
      {0xE870C, false, {}, 1, 0, 0, 0},
      {0xE8ED3, false, {}, 0, 0, 1, 0},
      {0xE8F21, true, {}, 0, 2, 0, 0},
      {0xE8FCA, false, {{0x450350, 4}, {0x4503A8, 1}}, 0, 0, 0, 0},
      {0xE90D7, false, {{0x450400, 20 + 88}}, 0, 0, 0, 0},
      {0xE92C4, true, {}, 0, 2, 0, 0},
      {0xE936D, false, {{0x4504B0, 4}}, 0, 0, 0, 0},
      {0xE9418, false, {}, 0, 0, 0, 1},
      {0xE9479, true, {}, 2, 0, 0, 0},
      {0xE94FB, false, {{0x450560, 8}}, 0, 0, 0, 0},  // chance draws of 50 fail
      {0xE9607, false, {}, 0, 0, 1, 0},
      {0xE96BF, false, {{0x4501F0, 20}, {0x2C1E48, 5}, {0x450248, 8}}, 0, 0, 0, 0},
      {0xE8BA5, false, {{0x4501F0, 44}, {0x2C1E48, 11}, {0x450248, 17}}, 0, 0, 0, 0},
      {0xE99DD, false, {{0x450610, 5}, {0x450668, 5}}, 0, 0, 0, 0},
      {0xE9BD5, false, {{0x450718, 10}}, 0, 0, 0, 0},  // c = 50: the second template
      {0xE9E65, false, {{0x450770, 4}}, 0, 0, 0, 0},
      {0xEA08D, false, {}, 0, 0, 0, 0},  // the owner's scale 2 is below the shrink step
      {0xEA17B, false, {{0x450878, 6}, {0x4508D0, 6}, {0x450980, 20}}, 0, 0, 0, 0},
      {0xEA30E, false, {{0x450928, 50}}, 0, 0, 0, 0},
  };
  // The impact at 0xE8BA5 unlinks its light through this call, so it needs an answer here even
  // though this test does not look at it.
  Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [](uint32_t n) { return n; });
  for (const Member& m : members) {
    SCOPED_TRACE(m.at);
    emissions.clear();
    points.clear();
    scaled.clear();
    sprites.clear();
    bursts.clear();
    // Refilled for each operation because the one before has used up part of both queues.
    Steady16(50);
    objectFloats.assign(500, 0.5);
    if (m.start)
      Start(m.at);
    else
      Two(m.at);
    std::map<uint32_t, size_t> counts;
    for (const effect_testing::Emission& e : emissions) ++counts[e.def];
    // Whole maps are compared, so an emission from a template missing in the row fails as well.
    EXPECT_EQ(counts, m.emitted);
    EXPECT_EQ(points.size(), m.points);
    EXPECT_EQ(scaled.size(), m.scaled);
    EXPECT_EQ(sprites.size(), m.sprites);
    EXPECT_EQ(bursts.size(), m.bursts);
  }
}

TEST_F(KindOperationsTest, PointsAndScaledSpraysTakeTheirSizesTemplatesAndVelocities) {
  Start(0xE7EE3);
  ASSERT_EQ(points.size(), 3u);
  for (const effect_testing::PointsCall& p : points) {
    EXPECT_EQ(p.at.z, 3.0f);
    EXPECT_EQ(p.size, K(0x1B49D8));
    EXPECT_EQ(p.count, 12);
    EXPECT_EQ(p.steps, 26);
    EXPECT_EQ(p.def, 0x44FDD0u);
    EXPECT_EQ(p.velocity.z, K(0x1B49F4));  // D^ * K
  }
  // The variant 0x10001 ends in a low half of 1 and still gets the sizes of the other variants:
  // the whole word is compared with 1.
  struct Case {
    uint32_t at;
    uint32_t variant;
    uint32_t sizeAt;
    int32_t count, steps;
    uint32_t def;
    float vz;  // 0 for no velocity
  } cases[] = {
      {0xE81B0, 1, 0x1B49D8, 12, 20, 0x44FE28, 0},
      {0xE81B0, 0, 0x1B4DF0, 8, 14, 0x44FE28, 0},
      {0xE81B0, 2, 0x1B4DF0, 8, 14, 0x44FE28, 0},
      {0xE81B0, 0x10001, 0x1B4DF0, 8, 14, 0x44FE28, 0},
      {0xE83BD, 1, 0x1B4FD0, 15, 30, 0x44FE28, 0},
      {0xE83BD, 0, 0x1B49D8, 12, 26, 0x44FE28, 0},
      {0xE8483, 0, 0x1B4FD8, 12, 20, 0x44FF30, 0},
      {0xE870C, 0, 0x1B4FD0, 15, 30, 0x44FF30, 0},
      {0xE816D, 0, 0x1B49D8, 12, 26, 0x44FDD0, 0},
  };
  PlantF32(effect_testing::kNoVelocityAt + 8, 0.0f);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.at * 10 + k.variant);
    points.clear();
    // The last row leaves the variant at 0, and the calls after the loop run with that.
    memory::Store32(kind + kKindVariantWord, k.variant);
    Two(k.at);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points[0].size, K(k.sizeAt));
    EXPECT_EQ(points[0].count, k.count);
    EXPECT_EQ(points[0].steps, k.steps);
    EXPECT_EQ(points[0].def, k.def);
  }
  points.clear();
  Two(0xE81B0);
  EXPECT_EQ(points[0].velocity.z, K(0x1B4FD4));
  // The list is not cleared before this call. Entry 0 is the spray of 0xE81B0 above, so the two
  // sprays of this start are entries 1 and 2.
  Start(0xE9479);
  EXPECT_EQ(points[1].velocity.z, 1.0f);  // not scaled
  EXPECT_EQ(points[1].size, K(0x1B4944));
  EXPECT_EQ(points[1].def, 0x450560u);
  EXPECT_EQ(points[2].def, 0x4505B8u);
  EXPECT_EQ(points[2].steps, 50);

  // Only the first of the two sprays moves along the direction; the second is expected without
  // velocity.
  Start(0xE92C4);
  ASSERT_EQ(scaled.size(), 2u);
  EXPECT_EQ(scaled[0].size, K(0x1C0814));
  EXPECT_EQ(scaled[0].def, 0x450458u);
  EXPECT_EQ(scaled[0].velocity.z, K(0x1B4FD4));
  EXPECT_EQ(scaled[1].size, 1.0f);
  EXPECT_EQ(scaled[1].velocity.z, 0.0f);
}

// With the direction (0, 4, 0) normalised and a step of 2, the line has ten points at y = 2, 4, up
// to 20. The first template is emitted at all ten and the second also at points 5 to 9, which
// makes 15 emissions.
TEST_F(KindOperationsTest, VariantOtherThanOneDrawsALine) {
  for (uint32_t variant : {0u, 2u, 0xFFu}) {
    emissions.clear();
    memory::Store32(kind + kKindVariantWord, variant);
    Two(0xE824C, {1, 2, 3}, {0, 4, 0});
    ASSERT_EQ(emissions.size(), 15u);
    const float k = K(0x1B4944);
    // One counter per template, so each has to be emitted in order of growing distance, however
    // the two are interleaved.
    int first = 0, second = 0;
    for (const effect_testing::Emission& e : emissions) {
      // Recovers the point number from the position: y = 12 gives (12 - 2) / 2 = 5. Rounding
      // absorbs float error here, and the next check compares the exact position.
      const int i = int(std::lround((e.at.y - 2.0f) / k));
      EXPECT_FLOAT_EQ(e.at.y, 2.0f + k * float(i));
      if (e.def == 0x44FE80) {
        EXPECT_EQ(i, first++);
      } else {
        EXPECT_EQ(e.def, 0x44FED8u);
        EXPECT_EQ(i, 5 + second++);
      }
    }
    EXPECT_TRUE(ownerCalls.empty());
  }
  emissions.clear();
  // Variant 1 takes the other path: it passes the class float to the owner as its radius and emits
  // a different template three times.
  memory::Store32(kind + kKindVariantWord, 1);
  Two(0xE824C);
  EXPECT_EQ(ownerCalls, std::vector<std::string>{"radius 9.500000"});
  EXPECT_EQ(Count(0x44FE28), 3u);
}

TEST_F(KindOperationsTest, SpriteTrailShrinksBackAlongTheMotion) {
  Two(0xE8057);
  ASSERT_EQ(sprites.size(), 4u);  // f = 0, 0.25, 0.5, 0.75
  const float v = K(0x1B4A68);
  // At f = 0.5 the sprite sits at z = 3 - 1.375 * 0.5 = 2.3125 with size 1.625 * 0.5 = 0.8125. The
  // bias keeps the full 1.375 for each sprite.
  for (size_t i = 0; i < 4; ++i) {
    const float f = 0.25f * float(i);
    EXPECT_FLOAT_EQ(sprites[i].at.z, 3.0f - v * f);
    EXPECT_FLOAT_EQ(sprites[i].size, K(0x1B8490) * (1.0f - f));
    EXPECT_EQ(sprites[i].bias, v);
    EXPECT_EQ(sprites[i].red, 0);
    EXPECT_EQ(sprites[i].green, 50);
    EXPECT_EQ(sprites[i].blue, 100);
    EXPECT_EQ(sprites[i].alpha, 20);
    EXPECT_EQ(sprites[i].texture, kTextureA);
    EXPECT_EQ(sprites[i].flags, 6);
  }
  // With a step of 1 or more the loop ends after its first pass, so the full-size sprite at f = 0
  // is still drawn.
  for (float step : {1.0f, 3.0f}) {
    sprites.clear();
    PlantF32(0x1B4A24, step);
    Two(0xE8057);
    EXPECT_EQ(sprites.size(), 1u);
  }
}

// The rotation is the tick times a speed, kept to 16 bits: 70 * 1000 = 70000 wraps to 4464, while
// 70 * 250 = 17500 fits as it is.
TEST_F(KindOperationsTest, SpinningSpritesTurnWithTheClock) {
  struct Case {
    uint32_t at;
    uint32_t sizeAt, texture;
    int32_t red, green, blue, alpha, rotation;
    float z;
  } cases[] = {
      {0xE86BE, 0x1B58EC, kTextureB, 200, 20, 20, 14, (70 * 1000) & 0xFFFF, 3.0f},
      {0xE8ED3, 0x1C4F5C, kTextureA, 176, 40, 20, 24, 70 * 250, 3.0f},
      {0xE9607, 0x1C4F60, kTextureB, 176, 100, 50, 24, 70 * 250, 3.0f - 0.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.at);
    sprites.clear();
    Two(k.at, {1, 2, 3}, {0, 2, 0});
    ASSERT_EQ(sprites.size(), 1u);
    const effect_testing::SpriteCall& s = sprites[0];
    EXPECT_EQ(s.size, K(k.sizeAt));
    EXPECT_EQ(s.texture, k.texture);
    EXPECT_EQ(s.red, k.red);
    EXPECT_EQ(s.green, k.green);
    EXPECT_EQ(s.blue, k.blue);
    EXPECT_EQ(s.alpha, k.alpha);
    EXPECT_EQ(s.rotation, k.rotation);
    EXPECT_EQ(s.flags, 7);
  }
  // The list still holds the sprite of the last row. Its direction (0, 2, 0) is normalised before
  // use, so y is 2 - 1.375 = 0.625.
  EXPECT_EQ(sprites[0].at.y, 2.0f - K(0x1B4A68));  // behind along D^
  EXPECT_EQ(sprites[0].bias, K(0x1B4A68));
}

// A full turn is 65536 units, so steps of 1500 give 44 angles, the last being 43 * 1500 = 64500.
// Each angle costs one sine and one cosine and yields two emissions, hence 88 of both, after 20
// emissions in random directions.
TEST_F(KindOperationsTest, CrossedRingsTurnIn1500Steps) {
  Two(0xE90D7);
  ASSERT_EQ(Count(0x450400), 20u + 88u);
  ASSERT_EQ(angles.size(), 88u);
  for (size_t i = 0; i < 44; ++i) {
    EXPECT_EQ(angles[2 * i], int32_t(1500 * i));  // sine first
    EXPECT_EQ(angles[2 * i + 1], int32_t(1500 * i));
  }
  EXPECT_EQ(angles.back(), 64500);
  // The pair at 1500: velocities K * (c, s, s) and K * (c, -s, s).
  const double a = 1500 * 3.14159265358979 / 32768;
  const float k = K(0x1B4F3C);
  // Emissions 0 to 19 are the random ones and 20 and 21 the pair at angle 0, so the pair at 1500
  // is 22 and 23.
  EXPECT_FLOAT_EQ(emissions[22].velocity.x, float(k * std::cos(a)));
  EXPECT_FLOAT_EQ(emissions[22].velocity.y, float(k * std::sin(a)));
  EXPECT_FLOAT_EQ(emissions[23].velocity.y, -float(k * std::sin(a)));
  EXPECT_FLOAT_EQ(emissions[23].velocity.z, float(k * std::sin(a)));
  // Both emissions of a pair start at one sampled position, which is why 44 sphere draws serve 88
  // emissions.
  EXPECT_EQ(emissions[22].at.x, emissions[23].at.x);
  EXPECT_EQ(sphereDraws, 44);
  EXPECT_EQ(directionDraws, 20);
}

TEST_F(KindOperationsTest, GroundBurstStartSoundSpraysAndLight) {
  std::vector<float> refresh;
  // The node has to be the light embedded in the kind object. The other arguments are flattened
  // into one float list so that a single comparison covers them.
  Fake<Thiscall, void(uint32_t, float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t)>(
      0x75087, [&](uint32_t node, float x, float y, float z, float radius, float value, int32_t r, int32_t g,
                   int32_t b, int32_t unused, uint32_t type) {
        EXPECT_EQ(node, kind + 20);
        refresh = {x, y, z, radius, value, float(r), float(g), float(b), float(unused), float(type)};
      });
  // The item is picked by the draw modulo 3. The draws 3, 4 and 5 give items 0, 1 and 2, and an
  // index taken without the remainder would run past the list.
  const uint32_t items[3] = {0x1C4F48, 0x1C4F38, 0x1C4F28};
  for (uint32_t r : {3u, 4u, 5u}) {
    sounds.clear();
    lookups.clear();
    points.clear();
    memory::Store8(kind + 80, 1);
    script16 = {r};
    Start(0xE8747);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(lookups[0], (std::pair<uint32_t, uint32_t>{0x1C4F18, items[r % 3]}));
    EXPECT_EQ(sounds[0].at.z, 3.0f);
    EXPECT_EQ(sounds[0].volume, 1.0f);
  }
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].def, 0x44FFE0u);
  EXPECT_EQ(points[1].def, 0x450038u);
  EXPECT_EQ(points[1].count, 12);
  EXPECT_EQ(points[1].steps, 40);
  EXPECT_EQ(points[1].size, K(0x1B4DF0));
  EXPECT_EQ(points[1].velocity.z, K(0x1B4DF0));
  EXPECT_EQ(refresh, (std::vector<float>{1, 2, 3, K(0x1B4B3C), 1.0f, 176, 40, 20, 35, 0}));
  sounds.clear();
  // With the byte cleared the start makes no sound and also takes no draw, so the sequence seen by
  // later draws does not shift. The counter is reset because the rounds above have drawn.
  memory::Store8(kind + 80, 0);
  draws = 0;
  Start(0xE8747);
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(draws, 0);
}

TEST_F(KindOperationsTest, GroundBurstStepKeepsItsLightOnTheFloor) {
  PlantU32(0x2AFD54, 0x6B0000);
  // The floor lookup gets the effect's x and y and a radius. Its -7 is far from the effect's own z
  // of 3, so a light placed by the effect's height would show.
  Fake<Cdecl, double(uint32_t, float, float, float, float)>(0x7571A, [this](uint32_t level, float x, float, float z,
                                                                           float radius) {
    EXPECT_EQ(level, 0x6B0000u);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(z, 3.0f);
    EXPECT_EQ(radius, K(0x1B7AD0));
    return -7.0;
  });
  std::vector<uint32_t> moved;
  Fake<Cdecl, void(uint32_t)>(0x519A1, [&](uint32_t n) { moved.push_back(n); });
  // r16 mod 100 of 0..4 takes the other radius.
  struct Case {
    uint32_t r16;
    bool alternative;
  } cases[] = {{0, true}, {4, true}, {5, false}, {99, false}, {104, true}, {105, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.r16);
    emissions.clear();
    directions.clear();
    // With the sampled directions fixed to the x axis, the distance from the centre can be read
    // straight from x.
    for (int i = 0; i < 6; ++i) directions.push_back({1.0f, 0.0f, 0.0f});
    Steady16(k.r16);
    Two(0xE887D, {1, 2, 3}, {0, 0, 2});
    ASSERT_EQ(emissions.size(), 9u);
    // For a draw of 5 the radius is 2, so the first emission starts at x = 1 + 2 = 3 and moves at
    // -2 * 5 = -10. For a draw of 4 the radius is 1.75, giving 2.75 and -8.75.
    const float r = K(k.alternative ? 0x1B4FD4 : 0x1B49FC);
    EXPECT_EQ(emissions[0].at.x, 1.0f + r);
    EXPECT_EQ(emissions[0].velocity.x, -r * K(0x1B4A04));  // back towards the centre
    EXPECT_EQ(emissions[1].at.z, 3.0f - K(0x1B4FD4));     // then moved back by D^ * K
    EXPECT_EQ(emissions[1].velocity.x, emissions[0].velocity.x);
    EXPECT_EQ(emissions[2].at.x, 1.0f + K(0x1B4788));
    // The third emission starts at its own distance but keeps the velocity worked out from the
    // first one's radius.
    EXPECT_EQ(emissions[2].velocity.x, emissions[0].velocity.x);
  }
  // Reading through the struct ties the operation's writes to the layout asserted in the header.
  // The light takes x and y from the effect and its z from the floor: -7 + 2.375 = -4.625.
  const GroundBurstKind& g = memory::Ref<GroundBurstKind>(kind);
  EXPECT_EQ(g.light.x, 1.0f);
  EXPECT_EQ(g.light.y, 2.0f);
  EXPECT_EQ(g.light.z, -7.0f + K(0x1B4FE8));
  EXPECT_EQ(moved.back(), kind + 20);
  EXPECT_EQ(Defs(), (std::vector<uint32_t>{0x44FFE0, 0x450090, 0x450038, 0x44FFE0, 0x450090, 0x450038, 0x44FFE0,
                                           0x450090, 0x450038}));
  emissions.clear();
  // A byte of 2 selects the second palette as well, so the test is for non-zero and not for 1.
  memory::Store8(kind + 80, 2);
  Two(0xE887D);
  const std::vector<uint32_t> defs = Defs();
  EXPECT_EQ(std::vector<uint32_t>(defs.begin(), defs.begin() + 3),
            (std::vector<uint32_t>{0x4500E8, 0x450198, 0x450140}));
}

TEST_F(KindOperationsTest, GroundBurstImpactBlastsAndUnlinks) {
  std::vector<uint32_t> unlinked;
  Fake<Cdecl, uint32_t(uint32_t)>(0x50E28, [&](uint32_t n) {
    unlinked.push_back(n);
    return n;
  });
  // A ball sample of length 0.5 separates the two uses: the position takes it as drawn, 1 + 0.5 *
  // K, while the velocity is normalised first and gets the full K.
  balls = {{0.5f, 0.0f, 0.0f}};
  script16 = {64};
  objectFloats.assign(500, 0.5);
  Two(0xE8BA5);
  EXPECT_EQ(unlinked, std::vector<uint32_t>{kind + 20});
  const effect_testing::Emission& shell = emissions[0];
  EXPECT_EQ(shell.def, 0x4501F0u);
  EXPECT_EQ(shell.at.x, 1.0f + 0.5f * K(0x1C4F58));
  EXPECT_EQ(shell.velocity.x, K(0x1BD078));      // normalised then scaled
  EXPECT_FLOAT_EQ(shell.preAge, 64 * K(0x1B83E4));  // the draw after the two vectors
  EXPECT_EQ(ballDraws, 44);
  // Object draws: puffs t, oball (3), the rise, oball (3); smoke oball (3), s, oball (3).
  EXPECT_EQ(objectDraws, 11 * 8 + 17 * 7);
  // Emissions come in blocks: 44 shells at 0 to 43, 11 puffs at 44 to 54, then 17 smokes from 55.
  const effect_testing::Emission& puff = emissions[44];
  EXPECT_EQ(puff.def, 0x2C1E48u);
  EXPECT_EQ(puff.at.z, 3.0f + 0.5f * K(0x1B3E48) + K(0x1B7F50));
  // A puff's and a smoke's velocity leave the ball downward and are turned up; x and y stay.
  emissions.clear();
  objectFloats.assign(500, 0.5);
  // A puff takes 8 object draws: one, three for its position, one for the rise and three for its
  // velocity, so draws 5 to 7 are the first puff's velocity. A draw v maps to 2v - 1, so 0.75
  // becomes 0.5 and 0.25 becomes -0.5.
  objectFloats[5] = 0.75, objectFloats[7] = 0.25;    // the first puff's velocity: (0.5, 0, -0.5)
  // The 11 puffs use draws 0 to 87. The first smoke takes three for its position and one for its
  // speed, which leaves 92 to 94 for its velocity.
  objectFloats[92] = 0.25, objectFloats[94] = 0.125;  // the first smoke's: (-0.5, 0, -0.75)
  balls = {{0.5f, 0.0f, 0.0f}};
  Two(0xE8BA5);
  ASSERT_EQ(emissions.size(), 44u + 11 + 17);
  // These velocities are not normalised as the shells' are: a component of 0.5 stays 0.5. The
  // smoke's speed comes from its own draw of 0.5: 0.5 * 1.375 + 6 = 6.6875.
  const float pv = K(0x1B8494), sv = float(0.5 * K(0x1B4A68) + K(0x1B4FF8));
  EXPECT_FLOAT_EQ(emissions[44].velocity.x, 0.5f * pv);
  EXPECT_EQ(emissions[44].velocity.y, 0.0f);
  EXPECT_FLOAT_EQ(emissions[44].velocity.z, 0.5f * pv);
  EXPECT_EQ(emissions[55].def, 0x450248u);
  EXPECT_FLOAT_EQ(emissions[55].velocity.x, -0.5f * sv);
  EXPECT_EQ(emissions[55].velocity.y, 0.0f);
  EXPECT_FLOAT_EQ(emissions[55].velocity.z, 0.75f * sv);
  unlinked.clear();
  emissions.clear();
  // This impact uses the same templates in smaller numbers but has no light, so nothing may be
  // unlinked.
  Two(0xE96BF);
  EXPECT_TRUE(unlinked.empty());
  EXPECT_EQ(Count(0x4501F0), 20u);
}

TEST_F(KindOperationsTest, HitsApplyTheRecordsDamageWithTheirFlags) {
  const uint32_t target = MakeObject({0, 0, 0});
  struct Case {
    uint32_t at;
    uint32_t flags;
  } cases[] = {{0xE9443, 0x04000000}, {0xE840A, 0}, {0xE926C, 0x40000000}};
  std::vector<float> segment;
  // The recorded arguments are not cleared between rows; after the loop they are those of the last
  // hit that made this call.
  Fake<Cdecl, void(uint32_t, float, int32_t, float, int32_t, int32_t, int32_t)>(
      0x33278, [&](uint32_t o, float a, int32_t b, float cc, int32_t d, int32_t e, int32_t f) {
        EXPECT_EQ(o, target);
        segment = {a, float(b), cc, float(d), float(e), float(f)};
      });
  for (const Case& k : cases) {
    SCOPED_TRACE(k.at);
    damage.clear();
    EXPECT_EQ(Hit(k.at, target), 0x5EED1u);
    ASSERT_EQ(damage.size(), 1u);
    const DamageCall& d = damage[0];
    EXPECT_EQ(d.target, target);
    EXPECT_EQ(d.attacker, 0xA77u);
    // The record's single value 35 is passed as both minimum and maximum, so the damage has no
    // spread.
    EXPECT_EQ(d.minimum, 35.0f);
    EXPECT_EQ(d.maximum, 35.0f);
    EXPECT_EQ(d.flags, k.flags);
    EXPECT_EQ(d.word, 0u);
    EXPECT_EQ(d.amount, 0xA30u);
    EXPECT_EQ(d.stop, 0x570u);
    EXPECT_EQ(d.last, 0u);
  }
  EXPECT_EQ(segment, (std::vector<float>{0.0f, 60, 0.0f, 255, 100, 120}));
}

TEST_F(KindOperationsTest, MarkedHeroTakesTheMarkedFlagOnTheVariant) {
  const uint32_t target = MakeObject({0, 0, 0});
  uint32_t cast = 0;
  // The answer is controlled by the test: the target itself when the cast succeeds, null when it
  // does not, which needs no type data in the target.
  Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
      0x162571, [&](uint32_t o, int32_t offset, uint32_t from, uint32_t to, uint32_t check) {
        EXPECT_EQ(o, target);
        EXPECT_EQ(offset, 0);
        EXPECT_EQ(from, 0x1DCEC4u);
        EXPECT_EQ(to, 0x1DD738u);
        EXPECT_EQ(check, 0u);
        return cast;
      });
  // The first row meets all conditions: variant 1, the state bit, a successful cast and the mark.
  // Each other row breaks one of them, the variant once with 0 and once with 2, and the flags fall
  // back to 0.
  struct Case {
    uint32_t variant, bits;
    bool hero;
    uint8_t marked;
    uint32_t flags;
  } cases[] = {{1, 0x100000, true, 1, 0x40000000}, {0, 0x100000, true, 1, 0}, {2, 0x100000, true, 1, 0},
               {1, 0, true, 1, 0},                 {1, 0x100000, false, 1, 0}, {1, 0x100000, true, 0, 0}};
  for (const Case& k : cases) {
    memory::Store32(kind + kKindVariantWord, k.variant);
    memory::Ref<core::GameObject>(target).stateMaskLow = k.bits;
    memory::Store8(target + 978, k.marked);
    cast = k.hero ? target : 0;
    damage.clear();
    Hit(0xE840A, target);
    EXPECT_EQ(damage.at(0).flags, k.flags);
  }
}

TEST_F(KindOperationsTest, GuardingHeroFacingTheEffectDeflectsIt) {
  const uint32_t target = MakeObject({0, 0, 0});
  // The fake returns this by reference, so later rows can change it. 59 is the largest value that
  // still deflects; 60 no longer does.
  int32_t facing = 59;
  Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x10E966, [&](uint32_t o, uint32_t p) {
    EXPECT_EQ(o, target);
    EXPECT_EQ(memory::Ref<Vec3f>(p).x, 100.0f);
    return facing;
  });
  Vec3f impact{}, at{};
  // The deflection calls the kind's own impact through entry 4 of its table. With a recorder
  // there, only the arguments matter and no real impact runs.
  memory::Store32(kind, MakeVtable({0, 0, 0, 0, OwnerEntry(70)}));
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(OwnerEntry(70), [&](uint32_t self, uint32_t p, uint32_t v) {
    EXPECT_EQ(self, kind);
    at = memory::Ref<Vec3f>(p);
    impact = memory::Ref<Vec3f>(v);
  });
  uint32_t attached = 0;
  Fake<Cdecl, bool(uint32_t, uint32_t, float, float)>(0x353D3, [&](uint32_t t, uint32_t value, float b, float cc) {
    EXPECT_EQ(t, target);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(cc, 0.0f);
    attached = value;
    return true;
  });
  memory::Ref<core::GameObject>(target).stateMaskLow = 0x100000;
  memory::Store32(target + 1872, 15);
  const uint32_t stop = Alloc(4);
  memory::Store8(stop, 0);
  // A deflected hit returns 0, sets the stop byte and never reaches the damage call.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xE9F6A, kind, 0xA77u, target,
                                                                                         0xA30u, stop)),
            0u);
  EXPECT_TRUE(damage.empty());
  EXPECT_EQ(memory::Load8(stop), 1);
  EXPECT_EQ(at.y, 200.0f);  // the owner's position
  const float m = K(0x1B47FC);
  // The motion (0, 3, 4) is normalised, scaled, and only then lowered in z: y = 0.6 * 6.625 =
  // 3.975 and z = 0.8 * 6.625 - 6.75 = -1.45.
  EXPECT_FLOAT_EQ(impact.y, 0.6f * m);
  EXPECT_FLOAT_EQ(impact.z, 0.8f * m - K(0x1B4990));
  EXPECT_EQ(attached, 0u);

  // Not facing it (60), not guarding (word 14) or not flagged: the component, then the hit.
  struct Case {
    int32_t facing;
    uint32_t word, bits;
  } cases[] = {{60, 15, 0x100000}, {0, 14, 0x100000}, {0, 15, 0}};
  for (const Case& k : cases) {
    facing = k.facing;
    memory::Store32(target + 1872, k.word);
    memory::Ref<core::GameObject>(target).stateMaskLow = k.bits;
    damage.clear();
    ownerCalls.clear();
    EXPECT_EQ(Hit(0xE9F6A, target), 0x5EED1u);
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].flags, 0u);
    EXPECT_EQ(attached, 0x1100u);
    EXPECT_EQ(ownerCalls, (std::vector<std::string>{"render 3 300", "render 1 13056"}));
  }
}

TEST_F(KindOperationsTest, ShardsChooseOneTemplateAndSometimesThrowDebris) {
  std::vector<std::vector<float>> built;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, float, float, float, int32_t, uint32_t)>(
      0xE6E4B, [&](uint32_t self, uint32_t creator, float x, float y, float z, float dx, float dy, float dz,
                   int32_t number, uint32_t name) {
        EXPECT_EQ(creator, owner);
        EXPECT_EQ(number, 24);
        EXPECT_EQ(name, 0x1C4F70u);
        built.push_back({x, y, z, dx, dy, dz});
        // Gives the new object the owner's table, so that the scale call made on it right after
        // reaches the recorder at slot 14.
        memory::Store32(self, memory::Load32(owner));
        return self;
      });
  bool fail = false;
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [&](uint32_t size) {
    EXPECT_EQ(size, 208u);
    return fail ? 0u : AllocFilled(size);
  });
  // A first draw below 20 picks the first template. Debris needs a second draw whose remainder by
  // 100 is below 3, so 2 and 102 pass and 3 fails. The third sets the number: 4 gives four and 5
  // gives none, as a remainder by 5 does.
  struct Case {
    uint32_t c, chance, n;
    uint32_t def;
    size_t debris;
  } cases[] = {{19, 3, 4, 0x4506C0, 0}, {20, 2, 4, 0x450718, 4}, {0, 0, 5, 0x4506C0, 0}, {99, 102, 3, 0x450718, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.c);
    emissions.clear();
    built.clear();
    scaledObjects.clear();
    script16 = {k.c, k.chance, k.n, 1000, 2000, 3000, 4000};
    Two(0xE9BD5, {1, 2, 3}, {0, 0, 5});
    EXPECT_EQ(Count(k.def), 10u);
    EXPECT_EQ(built.size(), k.debris);
    EXPECT_EQ(scaledObjects.size(), k.debris);
  }
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(built[0][2], 3.0f);
  // (D^ * K + sphere) normalised, times K.
  EXPECT_NEAR(std::sqrt(built[0][3] * built[0][3] + built[0][4] * built[0][4] + built[0][5] * built[0][5]),
              K(0x1B59A8), 1e-5);
  EXPECT_GT(built[0][5], built[0][3]);
  // Each piece of debris takes one draw for its scale. The last row makes three pieces, so the
  // last scale comes from 3000: 3000 * 3.875 + 4 = 11629.
  EXPECT_EQ(ownerCalls.back(), "scale " + std::to_string(3000 * K(0x1C4F6C) + K(0x1B49C0)));
  // Without memory nothing is built or scaled, and the scale draws still happen.
  fail = true;
  built.clear();
  scaledObjects.clear();
  // Three draws settle the template, the chance and the number, then one goes to each of the two
  // pieces that could not be allocated. Exactly 77 is left, so a failed allocation does not shift
  // later draws.
  script16 = {0, 0, 2, 1000, 2000, 77};
  Two(0xE9BD5);
  EXPECT_TRUE(built.empty());
  EXPECT_TRUE(scaledObjects.empty());
  EXPECT_EQ(script16, std::deque<uint32_t>{77});
}

TEST_F(KindOperationsTest, RisingPuffsPushNearbyPlayers) {
  std::vector<std::pair<uint32_t, Vec3f>> pushes;
  std::vector<float> strengths;
  const uint32_t sessionTable = MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, OwnerEntry(80)});
  Fake<Thiscall, void(uint32_t, uint32_t, float)>(OwnerEntry(80), [&](uint32_t s, uint32_t d, float strength) {
    pushes.push_back({s, memory::Ref<Vec3f>(d)});
    strengths.push_back(strength);
  });
  std::vector<int32_t> active = {1, 1};
  Fake<Cdecl, bool(int32_t)>(0x7ED0F, [&](int32_t i) { return uint32_t(active[size_t(i)]); });
  // 6.25 is 2.5 squared and exact in binary, so a hero 2.5 away lies precisely on the limit and
  // shows that the comparison is strict.
  PlantF32(0x1BEF34, 6.25f);                                            // the reach, squared
  const uint32_t heroA = MakeObject({1.0f + 1.0f, 2.0f + 1.0f, 50.0f});  // 2 away (squared): pushed
  const uint32_t heroB = MakeObject({1.0f, 2.0f + 2.5f, 3.0f});          // exactly at the reach: not pushed
  // Player records lie 184 bytes apart, with the hero at +0x6C and the session, which receives the
  // push, at +0x70.
  for (uint32_t i = 0; i < 2; ++i) {
    PlantU32(0x44A820 + 184 * i + 0x6C, i == 0 ? heroA : heroB);
    const uint32_t session = Alloc(16);
    memory::Store32(session, sessionTable);
    PlantU32(0x44A820 + 184 * i + 0x70, session);
  }
  // A count of zero or below visits no player. In the last row player 0 is inactive and player 1
  // is on the limit, so nobody is pushed. The puffs are emitted in each case.
  struct Case {
    int32_t count;
    std::vector<int32_t> active;
    size_t pushed;
  } cases[] = {{0, {1, 1}, 0}, {-1, {1, 1}, 0}, {1, {1, 1}, 1}, {2, {1, 1}, 1}, {2, {0, 1}, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.count);
    PlantU32(0x1E0010, uint32_t(k.count));
    active = k.active;
    pushes.clear();
    emissions.clear();
    Two(0xE99DD);
    EXPECT_EQ(pushes.size(), k.pushed);
    EXPECT_EQ(emissions.size(), 10u);
  }
  PlantU32(0x1E0010, 1);
  active = {1, 1};
  pushes.clear();
  Two(0xE99DD);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].first, memory::Load32(0x44A820 + 0x70));
  // The push is the plain difference from effect to hero, (1, 1, 47), not normalised; the strength
  // travels as a separate argument.
  EXPECT_EQ(pushes[0].second.x, 1.0f);
  EXPECT_EQ(pushes[0].second.z, 47.0f);  // the height difference is kept, not tested
  EXPECT_EQ(strengths[0], K(0x1B49C0));
  // Player 1 (hero B) at exactly the reach is left alone, player 0 pushed.
  PlantU32(0x1E0010, 2);
  pushes.clear();
  Two(0xE99DD);
  EXPECT_EQ(pushes.size(), 1u);
}

TEST_F(KindOperationsTest, OwnerTurnsShrinksAndSlows) {
  Start(0xE9E46);
  EXPECT_EQ(ownerCalls, std::vector<std::string>{"limit " + std::to_string(K(0x1C4F90))});
  ownerCalls.clear();
  Two(0xE9E65);
  EXPECT_EQ(ownerCalls, std::vector<std::string>{"heading " + std::to_string(0x1000 + 1500)});
  EXPECT_EQ(emissions.size(), 4u);

  // A scale of 2 is below the shrink step 4.375, so the owner goes straight to 0 without turning,
  // slowing or emitting. A scale of 10 slows, turns and then shrinks to 5.625, in that order.
  struct Case {
    double scale;
    std::vector<std::string> calls;
    size_t emitted;
  } cases[] = {
      {2.0, {}, 0},
      {10.0, {}, 2},
  };
  const float t = float(10.0 - K(0x1B5958));
  cases[0].calls = {"scale " + std::to_string(0.0f)};
  cases[1].calls = {"limit " + std::to_string(K(0x1B7B18)), "heading " + std::to_string(0x1000 + 1500),
                    "scale " + std::to_string(t)};
  for (const Case& k : cases) {
    ownerScale = k.scale;
    ownerCalls.clear();
    emissions.clear();
    Two(0xEA08D);
    EXPECT_EQ(ownerCalls, k.calls);
    EXPECT_EQ(Count(0x450820), k.emitted);
  }
}

TEST_F(KindOperationsTest, ChanceSecondTemplatesFollowTheDraw) {
  // A fresh r16 per pass: 24 passes the 25% test, 25 does not.
  script16 = {24, 25, 124, 99, 0, 50, 74, 1};
  Two(0xE94FB);
  EXPECT_EQ(Count(0x450560), 8u);
  EXPECT_EQ(Count(0x4505B8), 4u);  // 24, 124, 0 and 1
  emissions.clear();
  script16.clear();
  // The draws alternate between failing and passing, so exactly 25 of 50 passes succeed only if
  // each pass takes one draw.
  for (int i = 0; i < 50; ++i) script16.push_back(i % 2 ? 24 : 25);
  Two(0xEA30E);
  EXPECT_EQ(Count(0x450928), 50u);
  EXPECT_EQ(Count(0x450980), 25u);
}

// Object draws v map to 2v - 1. The first three give (1, 1, 1) with squared length 3, which is
// rejected, and all three components are drawn again: (-0.5, 0, 0.5) has 0.5 and is kept. That
// makes six object draws, and the 16-bit generator stays untouched.
TEST_F(KindOperationsTest, RandomInUnitSphereDrawsFromTheObjectSeed) {
  objectFloats = {1.0, 1.0, 1.0, 0.25, 0.5, 0.75};  // (1, 1, 1) is outside
  const uint32_t out = New<Vec3f>().address;
  EXPECT_EQ((Call<Cdecl, uint32_t(uint32_t)>(0xE7C95, out)), out);
  EXPECT_EQ(objectDraws, 6);
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(memory::Ref<Vec3f>(out).x, -0.5f);
  EXPECT_EQ(memory::Ref<Vec3f>(out).z, 0.5f);
}

}  // namespace
}  // namespace effects
