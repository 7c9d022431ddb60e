/*
 * Calls the collectible pickup's routines at their guest addresses and checks what they write to
 * guest memory and which calls they make, in order. The base fixture plants the constants and
 * strings the routines read and swaps their callees for fakes, many of which append a line to the
 * shared log, calls. The fixtures for update, collection and drop build on it: their SetUp runs
 * the base one first, then adds fakes whose results a test steers through fields. A test sets
 * those fields and the object's state, makes the call, and compares log, memory and stack pointer
 * with worked-out values.
 */
#include "title/world/collectible_pickup.h"

#include <cmath>
#include <cstddef>

#include "title/math/random.h"
#include "title/state/frame.h"
#include "title/world/test_pickups.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::PickupTest;

// Indexed by kind and read in step with kCollectibleKeyText: entry k is the address where the key
// of kind k is planted, so both arrays must keep the same order.
constexpr uint32_t kCollectibleKeyAt[6] = {0x1C30B8, 0x1C30B0, 0x1C30A4, 0x1C30A0, 0x1C3098, 0x1C3090};
// A key may sit anywhere in a name and need not be a whole word: "jad" is found in "jade" and
// "viol" in "aviolb".
const char* const kCollectibleKeyText[6] = {"ruby", "amb", "viol", "jad", "sky", "gold"};
constexpr uint32_t kCollectibleSparkleAt[6] = {0x44F7A0, 0x44F7F8, 0x44F8A8, 0x44F6F0, 0x44F748, 0x44F850};
// One row of expected colour output. The constructor test picks rows by position, so rows 0 to 5
// must stay in kind order and the 0xFF row must stay at index 8.
struct CollectibleColourCase {
  int32_t kind;
  uint32_t r, g, b, a;
};
// The kinds' colours and alphas; any other kind is white and keeps the alpha word.
constexpr CollectibleColourCase kCollectibleColours[] = {
    {0, 236, 29, 0, 44},   {1, 163, 58, 14, 53}, {2, 128, 0, 218, 44},         {3, 0, 220, 30, 44},
    {4, 0, 83, 243, 54},   {5, 178, 128, 0, 28}, {6, 255, 255, 255, 0x5A5A5A5A}, {-1, 255, 255, 255, 0x5A5A5A5A},
    {0xFF, 255, 255, 255, 0x5A5A5A5A}};

// Fixture shared by all the tests here. On its own it covers colour, construction, destruction and
// drawing; the derived fixtures reuse its planted memory and its Construct helper.
class CollectiblePickupTest : public PickupTest {
 protected:
  void SetUp() override {
    PickupTest::SetUp();
    PlantTable(kPickupObjectVtable);
    PlantTable(kCollectiblePickupVtable);
    for (int k = 0; k < 6; ++k) PlantString(kCollectibleKeyAt[k], kCollectibleKeyText[k]);
    // The six floats differ from one another, so a routine that read the wrong address would show
    // a wrong number. The light lift, for example, turns a pickup height of 40 into a light height
    // of 46.5.
    PlantF32(0x1B4948, 96.0f);   // light radius
    PlantF32(0x1B4B2C, 3.0f);    // sparkle orbit
    PlantF32(0x1B3D48, 0.75f);   // sparkle rise
    PlantF32(0x1B4E0C, 6.5f);    // light lift
    PlantF32(0x1B4A58, 11.0f);   // sprite depth
    PlantF32(0x1C30C0, 13.0f);   // sprite size
    PlantU32(0x2AFAC8, 0x7E57);  // sprite word
    // Logs the whole argument list on one line, so a test can check the order and the values of
    // the arguments with a single string. The node is returned, as the signature has a result.
    Fake<Thiscall, uint32_t(uint32_t, float, float, float, float, float, int16_t, int16_t, int16_t, uint32_t, uint8_t)>(
        0x1C964, [this](uint32_t n, float x, float y, float z, float r, float v, int16_t a, int16_t b, int16_t cc,
                        uint32_t u, uint8_t kind) {
          Log("grid.set " + Hex(n) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(r) + " " + Num(v) + " " +
              std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(cc) + " " + Hex(u) + " " +
              std::to_string(kind));
          return n;
        });
    // The constructor's value comes from this bit: it ends up in valueLess1, so 0 means a value of
    // 1 and 1 means a value of 2.
    Fake<Cdecl, uint32_t()>(0x46C23, [this] { return randomBit; });
    Fake<Thiscall, void(uint32_t)>(0x50E21, [this](uint32_t n) { Log("unlink " + Hex(n)); });
    // The position is read out of the node at the moment of the call, so the log shows the new
    // place only if the caller stored it in the node beforehand.
    Fake<Cdecl, void(uint32_t)>(0x519A1, [this](uint32_t n) {
      const auto& g = memory::Ref<mainloop::GridNode>(n);
      Log("grid.move " + Hex(n) + " " + Num(g.x) + " " + Num(g.y) + " " + Num(g.z));
    });
  }

  // Builds a pickup at (3, -4, z) in a block filled with 0xCD, so a field the constructor leaves
  // alone still reads 0xCD afterwards. The radius is set after the fill, which would otherwise
  // overwrite it. The address is also kept in built, which the random draw fake of the collection
  // tests compares against.
  uint32_t Construct(const std::string& text, float z = 10.0f) {
    const uint32_t self = built = Alloc(kCollectiblePickupSize);
    memory::FillGuest(self, 0xCD, kCollectiblePickupSize);
    TrackObject(self).radius = 1.0f;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float)>(0xD9746, self, AllocString(text),
                                                                                 3.0f, -4.0f, z)),
              self);
    return self;
  }
  CollectiblePickup& P(uint32_t self) { return memory::Ref<CollectiblePickup>(self); }

  uint32_t randomBit = 1, built = 0;
};

// The block is never constructed: the kind is the one field written before each call, and the
// colour has to follow from it.
TEST_F(CollectiblePickupTest, ColourWritesTheKindsColourAndAlpha) {
  const uint32_t self = Alloc(kCollectiblePickupSize);
  const uint32_t out = Alloc(16);
  for (const CollectibleColourCase& k : kCollectibleColours) {
    SCOPED_TRACE(k.kind);
    P(self).kind = k.kind;
    // Refilled for every case so that an untouched output word reads 0x5A5A5A5A. That is the alpha
    // the table expects for kinds 6, -1 and 0xFF, whose colour words are written as 255 while the
    // alpha is left alone.
    memory::FillGuest(out, 0x5A, 16);
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0xD9679, self, out, out + 4, out + 8,
                                                                           out + 12);
    // The callee pops its own stack arguments under this calling convention, so a wrong argument
    // count would leave the guest stack pointer away from kStackTop.
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(memory::Load32(out), k.r);
    EXPECT_EQ(memory::Load32(out + 4), k.g);
    EXPECT_EQ(memory::Load32(out + 8), k.b);
    EXPECT_EQ(memory::Load32(out + 12), k.a);
  }
}

// The first key of the six in key order gives the kind; without one the kind stays outside
// 0..5 and the light is white.
TEST_F(CollectiblePickupTest, ConstructorTakesTheKindFromTheNameAndColoursTheLight) {
  // The two names holding two keys prove that key order beats text order: "jade-amb" gives 1
  // because amb is tried before jad, and "gold ruby" gives 0 although gold comes first in the
  // text.
  struct Case {
    std::string name;
    int32_t kind;
  } cases[] = {{"xruby", 0}, {"ambx", 1}, {"aviolb", 2}, {"jade", 3}, {"sky!", 4}, {"gold", 5},
               {"jade-amb", 1}, {"gold ruby", 0}, {"plain", kCollectibleNoKind}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The jade case alone runs with the bit at 0, so both possible starting values are covered by
    // the loop.
    randomBit = k.kind == 3 ? 0 : 1;
    calls.clear();
    const uint32_t self = Construct(k.name);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(memory::Load32(self), kCollectiblePickupVtable);
    EXPECT_EQ(P(self).kind, k.kind);
    EXPECT_EQ(P(self).valueLess1, int32_t(randomBit));
    // Still the fill byte: the constructor does not write this field, so code that reads it cannot
    // count on a known value before collection clears it.
    EXPECT_EQ(P(self).collectedByte, 0xCD);
    EXPECT_EQ(P(self).spin, 0);
    EXPECT_EQ(P(self).pickup.inFlight, 1);
    EXPECT_EQ(P(self).pickup.delay, 53);
    EXPECT_EQ(P(self).pickup.speed, 2.0f);
    // A name without a key has kind 0xFF, which is no valid index, so it is mapped to row 8, the
    // white one.
    const CollectibleColourCase& colour = kCollectibleColours[k.kind == kCollectibleNoKind ? 8 : k.kind];
    const mainloop::GridNode& n = P(self).light;
    // Both colour triples of the node receive the same red, green and blue, narrowed to 16 bits.
    // The alpha of the row is not part of this check.
    for (int i = 0; i < 3; ++i) {
      const uint32_t want = i == 0 ? colour.r : i == 1 ? colour.g : colour.b;
      EXPECT_EQ(n.first[i], int16_t(want));
      EXPECT_EQ(n.second[i], int16_t(want));
    }
    // Comparing the whole list also proves the light is set up once. The node lies at +180 of the
    // pickup, its position is the one given to the constructor, and 96 is the planted radius.
    EXPECT_EQ(Matching("grid.set"),
              (std::vector<std::string>{"grid.set " + Hex(self + 180) + " 3 -4 10 96 0 255 255 32 FFFFFFF0 0"}));
  }
}

TEST_F(CollectiblePickupTest, DestructorsUnlinkTheLightAndFreeOnBitZero) {
  const uint32_t self = Construct("jade");
  // The same block is torn down twice. That works because flag 0 runs the destructors without
  // freeing, and the fakes behind them just log.
  for (uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags);
    // Overwrites the table pointer with a junk value, so finding the base class's table afterwards
    // proves that the teardown stored it.
    memory::Store32(self, 0x1234);
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD98B8, self, flags)), self);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(memory::Load32(self), kPickupObjectVtable);
    // The order matters: the light leaves the grid first, while the pickup is still whole, then
    // the part at +96 and the base object are destroyed. The block is freed last, and only when
    // bit 0 of the flags is set.
    std::vector<std::string> want{"unlink " + Hex(self + 180), "dtor.part " + Hex(self + 96), "dtor.base " + Hex(self)};
    if (flags) want.push_back("free " + Hex(self));
    EXPECT_EQ(calls, want);
  }
}

// Fixture for the per-frame update. It records where sparkles are emitted as numbers and the rest
// of each emission as text, because positions need a float comparison and the other values must
// match exactly.
class CollectibleUpdateTest : public CollectiblePickupTest {
 protected:
  void SetUp() override {
    CollectiblePickupTest::SetUp();
    active = false;  // the base update stops after its activation test
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(
        0x60571, [this](uint32_t def, uint32_t at, uint32_t velocity, float age) {
          const math::Vec3f p = memory::Ref<math::Vec3f>(at), v = memory::Ref<math::Vec3f>(velocity);
          emitted.push_back(p);
          Log("emit " + Hex(def) + " " + Num(v.x) + " " + Num(v.y) + " " + Num(v.z) + " " + Num(age));
        });
    // Gives a fixed vector with a negative y. Multiplied by zero it becomes "0 -0 0", the sign of
    // y surviving, which is the velocity the emission lines are expected to carry.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [this](uint32_t o, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {0.5f, -0.25f, 0.125f};
      Log("sphere " + Hex(o));
      return out;
    });
  }
  std::vector<math::Vec3f> emitted;
};

// Value v (stored as v - 1) shows v + 1 sparkles on their orbits; the light follows the first.
TEST_F(CollectibleUpdateTest, SparklesOrbitAndTheLightFollowsTheFirst) {
  // The stored values 0 to 3 cover two to five sparkles. The "plain" case has no kind and
  // therefore expects none to be emitted.
  struct Case {
    std::string name;
    int32_t valueLess1;
    uint32_t sparkle;  // 0: none emitted
  } cases[] = {{"ruby", 0, 0x44F7A0}, {"amb", 3, 0x44F7F8}, {"viol", 1, 0x44F8A8},
               {"jade", 2, 0x44F6F0}, {"sky", 0, 0x44F748},  {"gold", 1, 0x44F850}, {"plain", 2, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t self = Construct(k.name);
    Place(self, 20.0f, 30.0f, 40.0f);
    // Heading and spin start just below the 16-bit limit to show that both wrap. Each advances by
    // 300 (0x12C): 0xFF00 becomes 0x1002C and is kept as 0x2C, and 0xFFF0 becomes 0x1011C and is
    // kept as 0x011C.
    TrackObject(self).heading = 0xFF00;
    P(self).spin = 0xFFF0;
    P(self).valueLess1 = k.valueLess1;
    state::GameTick = 7;
    emitted.clear();
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xD940B, self);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(Matching("setHeading"), (std::vector<std::string>{"setHeading " + Hex(self) + " 2C"}));
    EXPECT_EQ(P(self).spin, 0x011C);
    const int n = k.valueLess1 + 2;
    // Counted outside the kind check on purpose: a pickup without a kind still takes one vector
    // per sparkle, here four for "plain", even though nothing is emitted.
    EXPECT_EQ(Count("sphere " + Hex(self)), n);
    if (k.sparkle == 0) {
      EXPECT_EQ(Count("emit"), 0);
    } else {
      ASSERT_EQ(emitted.size(), size_t(n));
      EXPECT_EQ(Matching("emit"), std::vector<std::string>(n, "emit " + Hex(k.sparkle) + " 0 -0 0 0"));
    }
    const double turn = 6.283185307179586 / 65536.0;
    for (int i = 0; i < int(emitted.size()); ++i) {
      SCOPED_TRACE(i);
      // With the tick at 7, the first sparkle uses the tick itself and the others subtract it from
      // a phase of their own, so they circle the opposite way. The unsigned wrap does no harm,
      // since only the low 16 bits of the product are used as an angle.
      const uint32_t t = i == 0 ? 7u : uint32_t(-9362 * i) - 7u;
      // For the first sparkle the angle is 7 * 1500 = 10500 of 65536, about 57.7 degrees, and the
      // bob is 7 * 580 = 4060, about 22.3 degrees.
      const double a = double(uint16_t(t * 1500u)) * turn, bob = double(uint16_t(t * 580u)) * turn;
      EXPECT_FLOAT_EQ(emitted[i].x, float(20.0 + std::cos(a) * 3.0));
      // The orbit radius 3 and the rise 0.75 are the planted constants. Even sparkles circle in x
      // and y with a small bob in z; odd ones swap the two, circling in x and z with the bob in y.
      const double wide = std::sin(a) * 3.0, low = std::sin(bob) * 0.75;
      EXPECT_FLOAT_EQ(emitted[i].y, float(30.0 + (i % 2 ? low : wide)));
      EXPECT_FLOAT_EQ(emitted[i].z, float(40.0 + (i % 2 ? wide : low)));
    }
    // The light takes x and y from the first sparkle, roughly 21.604 and 32.535, but not its bob:
    // z is the pickup's 40 plus the lift of 6.5. It moves even when the kind emits nothing.
    const double a0 = double(uint16_t(7u * 1500u)) * 6.283185307179586 / 65536.0;
    EXPECT_EQ(Matching("grid.move"),
              (std::vector<std::string>{"grid.move " + Hex(self + 180) + " " + Num(float(20.0 + std::cos(a0) * 3.0)) +
                                        " " + Num(float(30.0 + std::sin(a0) * 3.0)) + " 46.5"}));
  }
}

TEST_F(CollectiblePickupTest, DrawSpinsTheModelAndQueuesTheGlow) {
  const uint32_t self = Construct("viol");
  Place(self, 5.0f, 6.0f, 7.0f);
  TrackObject(self).heading = 0x1234;
  TrackObject(self).scale = 2.5f;
  // The model and the draw word come from the object's part, so one has to be attached before
  // drawing. Both values are arbitrary marks to look for in the log.
  const uint32_t part = MakePart();
  TrackObject(self).part = part;
  Part(part).model = 0xA0DE1;
  Part(part).drawWord = 0xD0D0;
  P(self).spin = 0x0456;
  // Holds the matrix address seen by the first call. The later fakes log 1 when they are handed
  // that same address, which keeps a changing stack address out of the expected text.
  uint32_t matrix = 0;
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, float)>(
      0x3762E, [&](uint32_t m, float x, float y, float z, int32_t angle, float scale) {
        matrix = m;
        Log("rotz " + Num(x) + " " + Num(y) + " " + Num(z) + " " + std::to_string(angle) + " " + Num(scale));
        return m;
      });
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [&](uint32_t m, int32_t axis, int32_t angle) {
    Log("rotate " + std::to_string(m == matrix) + " " + std::to_string(axis) + " " + Hex(uint32_t(angle)));
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t model, uint32_t second, float x, float y, float z, uint32_t mode, uint32_t m,
                   uint32_t pose, uint32_t low, uint32_t high) {
        Log("draw " + Hex(model) + " " + Hex(second) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(mode) +
            " " + std::to_string(m == matrix) + " " + Hex(pose) + " " + Hex(low) + " " + Hex(high));
        return 0u;
      });
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
      0x606D9, [this](float x, float y, float z, float depth, float size, int32_t r, int32_t g, int32_t b, int32_t a,
                      uint32_t texture, int32_t rotation, int32_t mode) {
        Log("sprite " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(depth) + " " + Num(size) + " " +
            std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(a) + " " +
            Hex(texture) + " " + std::to_string(rotation) + " " + std::to_string(mode));
      });
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xD98D4, self);
  EXPECT_EQ(c.esp, kStackTop);
  // The heading 0x1234 turns about axis 2 and then the spin 0x456 about axis 0, after the matrix
  // was set up with angle 0 and scale 2.5. The model is drawn before the glow, which takes the
  // violet row's colour and alpha.
  EXPECT_EQ(calls, (std::vector<std::string>{"rotz 5 6 7 0 2.5", "rotate 1 2 1234", "rotate 1 0 456",
                                             "draw A0DE1 D0D0 5 6 7 1 1 0 FFFFFFFF FFFFFFFF",
                                             "sprite 5 6 7 11 13 128 0 218 44 7E57 0 2"}));
}

// Fixture for collection. Its fakes cover the whole chain from the hero cast to the HUD message,
// and the fields at the end choose the result at each branch.
class CollectibleCollectTest : public CollectiblePickupTest {
 protected:
  void SetUp() override {
    CollectiblePickupTest::SetUp();
    PlantString(0x1B4C80, "%s:%d");           // entry format
    PlantString(0x1C3180, "msg_");            // second key head
    PlantString(0x1C30E0, "fallback");        // fallback first key
    // Tails of the two message keys, by kind. For jade the first key ends in "_j1", and the second
    // is the planted head "msg_" plus "J2".
    const char* first[6] = {"_r1", "_a1", "_v1", "_j1", "_s1", "_g1"};
    const uint32_t firstAt[6] = {0x1C30FC, 0x1C3114, 0x1C3130, 0x1C3148, 0x1C315C, 0x1C3170};
    const char* second[6] = {"R2", "A2", "V2", "J2", "S2", "G2"};
    const uint32_t secondAt[6] = {0x1C30F0, 0x1C3104, 0x1C3120, 0x1C313C, 0x1C3150, 0x1C3164};
    for (int k = 0; k < 6; ++k) PlantString(firstAt[k], first[k]), PlantString(secondAt[k], second[k]);
    // The first key's tail for a pickup without a kind. Such a pickup has no second tail of its
    // own and shares "J2" with kind 3.
    PlantString(0x1C3178, "_x1");
    PlantF32(0x1B4FD4, 0.625f);  // message time
    PlantF32(0x1B3D70, 1.0f);
    // The block must reach past the player slot, a 32-bit word at +872, so 900 bytes are enough.
    hero = MakeObject(900).address;
    memory::Store32(hero + 872, 1);
    // Succeeds for one pair alone, the hero object and the hero's type record, so a cast to a
    // wrong type is refused as well as a wrong toucher.
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t zero, uint32_t from, uint32_t to, uint32_t last) {
          Log("cast " + Hex(o) + " " + std::to_string(zero) + " " + Hex(from) + " " + Hex(to) + " " + Hex(last));
          return to == 0x1DD738 && o == hero ? o : 0u;
        });
    Fake<Cdecl, int32_t()>(0x509B3, [this] { return sum; });
    Fake<Cdecl, uint8_t(uint32_t)>(0x50852, [this](uint32_t t) {
      Log("add " + memory::ReadGuestCString(t, 64));
      return uint8_t(addOk);
    });
    Fake<Cdecl, void(int32_t, int32_t)>(0x7DADC, [this](int32_t p, int32_t code) {
      Log("voice " + std::to_string(p) + " " + std::to_string(code));
    });
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0x2FD4B, [this](uint32_t o, uint32_t s) {
      Log("attach " + Hex(o) + " " + Hex(s));
      return true;
    });
    // Adds 0x10000000 to the item's address, so a logged sound such as 101B4C9C shows both which
    // item was asked for and that it went through this lookup.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
      return pack == 0x1B47DC && load == 1 ? item + 0x10000000 : 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t s, float x, float y, float z, float v) {
          Log("soundAt " + Hex(s) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(v));
          return 0;
        });
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, built);  // one draw a collection, of the pickup's own generator
      return next;
    });
    // Remembers the buffer it wrote to, so the keyed fake can check that the very same text buffer
    // is passed on.
    Fake<Cdecl, void(uint32_t, uint32_t, float)>(0x3A7DC, [this](uint32_t out, uint32_t format, float v) {
      Log("wide " + Hex(format) + " " + Num(v));
      memory::Store32(out, 0x00570057);
      wide = out;
    });
    keyed = Alloc(16);
    // The call is expected through slot 5 of the table, so five empty slots come before it.
    memory::Store32(keyed, MakeVtable({0, 0, 0, 0, 0, Stub<Thiscall, void(uint32_t, int32_t, uint32_t)>(
                                                          [this](uint32_t, int32_t zero, uint32_t w) {
                                                            Log("keyed " + std::to_string(zero) + " " +
                                                                std::to_string(w == wide));
                                                          })}));
    Fake<Cdecl, uint32_t()>(0x113CA, [this] { return keyed; });
    // Returns 0 for the one key a case declares missing and the key itself otherwise, which makes
    // the collector switch to the fallback key on demand.
    Fake<Cdecl, uint32_t(uint32_t)>(0x72D08, [this](uint32_t key) {
      return memory::ReadGuestCString(key, 64) == missingKey ? 0u : key;
    });
    Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x3E6A0u; });
    Fake<Thiscall, void(uint32_t, int32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
        0xEEDBD, [this](uint32_t m, int32_t delay, uint32_t a, uint32_t b, int32_t kind, uint32_t extra) {
          Log("secondary " + Hex(m) + " " + std::to_string(delay) + " " + Hex(a) + " " + Hex(b) + " " +
              std::to_string(kind) + " " + Hex(extra));
        });
    element = Alloc(16);
    // Only slot 18 is filled. The others hold 0, so a call through a wrong slot cannot pass for
    // the text call.
    std::vector<uint32_t> slots(19, 0);
    slots[18] = Stub<Thiscall, void(uint32_t, uint32_t)>(
        [this](uint32_t e, uint32_t k2) {
          Log("element.text " + std::to_string(e == element) + " " + memory::ReadGuestCString(k2, 64));
        });
    const uint32_t table = Alloc(4 * 19);
    for (uint32_t i = 0; i < 19; ++i) memory::Store32(table + 4 * i, slots[i]);
    memory::Store32(element, table);
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x506A5, [this](uint32_t k1, int32_t style) {
      Log("element " + memory::ReadGuestCString(k1, 64) + " " + std::to_string(style));
      return element;
    });
    Fake<Thiscall, int32_t(uint32_t, int32_t)>(0x4CF41, [this](uint32_t e, int32_t frames) {
      Log("fade " + std::to_string(e == element) + " " + std::to_string(frames));
      return 0;
    });
    Fake<Thiscall, void(uint32_t, float)>(0x4CF94, [this](uint32_t e, float v) {
      Log("param " + std::to_string(e == element) + " " + Num(v));
    });
  }
  uint8_t Collect(uint32_t self, uint32_t toucher) {
    calls.clear();
    const uint8_t r = Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0xD99F6, self, toucher);
    EXPECT_EQ(c.esp, kStackTop);
    return r;
  }
  std::string Cast(uint32_t o) { return "cast " + Hex(o) + " 0 1DCEC4 1DD738 0"; }

  uint32_t hero = 0, keyed = 0, wide = 0, element = 0;
  // A sum of 34 still lets a pickup in and 35 does not. The draw 130 leaves 30 after division by
  // 100, just too high for the extra voice line.
  int32_t sum = 34, next = 130;
  bool addOk = true;
  std::string missingKey;
};

// A toucher that is not a hero, and a full collection, are refused; nothing is counted.
TEST_F(CollectibleCollectTest, RefusesNonHeroesAndAFullCollection) {
  const uint32_t self = Construct("jade");
  const uint32_t other = MakeObject().address;
  // A non-zero start value for the collected counter, so that both an increment and a reset would
  // be noticed after the refusals.
  PlantU32(0x44F6E8, 5);
  P(self).collectedByte = 0xCD;
  EXPECT_EQ(Collect(self, other), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{Cast(other)}));
  sum = 35;
  EXPECT_EQ(Collect(self, hero), 0);
  // A full collection is announced to the hero's player, here 1, with voice code 12, whereas a
  // toucher that is no hero is turned away silently after the cast.
  EXPECT_EQ(calls, (std::vector<std::string>{Cast(hero), "voice 1 12"}));
  EXPECT_EQ(memory::Load32(0x44F6E8), 5u);
  EXPECT_EQ(P(self).collectedByte, 0xCD);
}

TEST_F(CollectibleCollectTest, CollectsAndShowsTheKindsMessage) {
  // Each row varies several branches at once. The style is 2 for player 1 and 1 for players 0 and
  // 2, and the entry shows the stored value plus one: jade with 2 stored gives "jade:3".
  struct Case {
    std::string name;
    int32_t player, valueLess1, next;
    uint32_t countBefore;
    bool addOk;
    std::string missing, k1, k2, entry;
    int32_t style;
  } cases[] = {
      {"jade", 1, 2, 129, 0, true, "", "bst_j1", "msg_J2", "jade:3", 2},
      {"xruby", 0, 0, 130, 4, true, "", "bst_r1", "msg_R2", "xruby:1", 1},
      {"amb", 2, 3, 31, 7, false, "bst_a1", "fallback", "msg_A2", "amb:4", 1},
      {"viol", 1, 1, 0, 1, true, "", "bst_v1", "msg_V2", "viol:2", 2},
      {"sky", 0, 0, 1, 2, true, "", "bst_s1", "msg_S2", "sky:1", 1},
      {"gold", 0, 1, 2, 2, true, "", "bst_g1", "msg_G2", "gold:2", 1},
      {"plain", 0, 0, 99, 2, true, "", "bst_x1", "msg_J2", "plain:1", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t self = Construct(k.name);
    Place(self, 8.0f, 9.0f, 10.0f);
    memory::Store32(hero + 872, uint32_t(k.player));
    P(self).valueLess1 = k.valueLess1;
    P(self).collectedByte = 0xCD;
    PlantU32(0x44F6E8, k.countBefore);
    next = k.next;
    addOk = k.addOk;
    missingKey = k.missing;
    EXPECT_EQ(Collect(self, hero), 1);
    EXPECT_EQ(memory::Load32(0x44F6E8), k.countBefore + 1);
    EXPECT_EQ(P(self).collectedByte, 0);
    const std::string p = std::to_string(k.player);
    std::vector<std::string> want{Cast(hero), "add " + k.entry};
    // A failed add does not undo the collection. The amb case hears voice 12, yet the counter goes
    // from 7 to 8, the byte is cleared and the result is 1.
    if (!k.addOk) want.push_back("voice " + p + " 12");
    want.push_back("attach " + Hex(hero) + " " + Hex(self));
    want.push_back("soundAt 101B4C9C 8 9 10 1");
    // The limit is strict: 129 leaves 29 and speaks, 130 leaves 30 and stays quiet.
    if (k.next % 100 < 30) want.push_back("voice " + p + " 13");
    want.push_back("wide 1B4820 " + std::to_string(k.valueLess1 + 1));
    want.push_back("keyed 0 1");
    // The secondary message belongs to the first pickup counted, so it appears when the counter
    // was 0 before the call, as in the jade case.
    if (k.countBefore == 0) want.push_back("secondary 3E6A0 30 1C30C4 1C30D4 0 FFFFFFFF");
    want.push_back("element " + k.k1 + " " + std::to_string(k.style));
    want.push_back("fade 1 50");
    want.push_back("param 1 0.625");
    want.push_back("element.text 1 " + k.k2);
    EXPECT_EQ(calls, want);
  }
}

// Fixture for drops. The item is a bare block, not a constructed pickup, because the hook fake
// returns whatever address the test puts in built.
class CollectibleDropTest : public CollectiblePickupTest {
 protected:
  void SetUp() override {
    CollectiblePickupTest::SetUp();
    FakeTextDatabase();
    Key(0x1B4EC8, "drops");
    Key(0x2C44D9, "level");
    Key(0x1C31A8, "count");
    source = MakeObject(256).address;
    // A mark at the offset where a pickup keeps valueLess1. If the spawn wrote a value through an
    // object that failed the cast, this word would change.
    memory::Store32(source + 168, 0x600DF00D);
    Place(source, 1.5f, 2.5f, 3.5f);
    item = Alloc(kCollectiblePickupSize);
    memory::FillGuest(item, 0xCD, kCollectiblePickupSize);
    Fake<Thiscall, int32_t(uint32_t, uint32_t, int32_t)>(0x59FA5, [this](uint32_t o, uint32_t key, int32_t d) {
      Log("property " + Hex(o) + " " + Hex(key) + " " + std::to_string(d));
      return bonus;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, uint32_t)>(
        0x59653, [this](uint32_t type, float x, float y, float z, uint32_t a, uint32_t b) {
          Log("hook " + Hex(type) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(a) + " " + Hex(b));
          return built;
        });
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t zero, uint32_t from, uint32_t to, uint32_t last) {
          Log("cast " + Hex(o) + " " + std::to_string(zero) + " " + Hex(from) + " " + Hex(to) + " " + Hex(last));
          return o == item ? o : 0u;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t i, uint32_t load) {
      return pack == 0x1B47DC && load == 1 ? i + 0x10000000 : 0u;
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, float)>(0x6C5E6, [this](uint32_t s, uint32_t e, float v) {
      Log("sound " + Hex(s) + " " + Hex(e) + " " + Num(v));
      return 0;
    });
  }
  uint32_t Spawn(int32_t kind, uint32_t from) {
    calls.clear();
    const uint32_t r = Call<Cdecl, uint32_t(int32_t, uint32_t)>(0xD9CD0, kind, from);
    EXPECT_EQ(c.esp, kStackTop);
    return r;
  }
  // This built is the hook's answer and hides the base fixture's field of the same name.
  uint32_t source = 0, item = 0, built = 0;
  int32_t bonus = 0;
};

// The value: 1 + a draw in 1..n-1 when the table gives n > 1, plus the source's bonus, kept
// in 1..4; no draw when n is 1 or the cell is missing.
TEST_F(CollectibleDropTest, ValueDrawsFromTheTableAndAddsTheBonus) {
  // The bonus is added before the limits apply: cell "4" with state 0 gives 3, so a bonus of 3
  // makes 6, held at 4, while a bonus of -5 on cell "3" is held at 1. Cell "1" skips the draw and
  // gives 1 + 2 = 3.
  struct Case {
    const char* cell;  // nullptr: no cell
    int32_t bonus;
    uint32_t state;
    int32_t value;
    bool draws;
  } cases[] = {
      {nullptr, 0, 0x12345678, 1, false}, {"1", 2, 0x12345678, 3, false}, {"4", 3, 0, 4, true},
      {"4", 0, 0, 3, true},
      {"2", 0, 0x12345678, 1, true},      {"3", -5, 0x2, 1, true},          {"9", 1, 0x7, 2, true}, {"5", 0, 0x12345678, 4, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (k.cell ? k.cell : "none") << " " << k.bonus << " " << k.state);
    if (k.cell) SetCell(0x1B4EC8, 0x2C44D9, 0x1C31A8, k.cell);
    else cells.clear();
    bonus = k.bonus;
    built = item;
    math::RandomState = k.state;
    memory::FillGuest(item, 0xCD, kCollectiblePickupSize);
    EXPECT_EQ(Spawn(1, source), item);
    // One step of the generator, modulo 2^32; from state 0 it yields 1013904223. Comparing the
    // state proves that a drawing case draws once and the others leave the generator untouched.
    const uint32_t stepped = k.state * 1664525u + 1013904223u;
    EXPECT_EQ(uint32_t(math::RandomState), k.draws ? stepped : k.state);
    EXPECT_EQ(P(item).valueLess1, k.value - 1);
    EXPECT_EQ(Matching("property"), (std::vector<std::string>{"property " + Hex(source) + " 1C319C 0"}));
  }
}

TEST_F(CollectibleDropTest, KindPicksTheTypeNameAndTheItemSoundsItsDrop) {
  // Kinds outside 0 to 5 do not fail: 6 and -1 both fall back to the type name of kind 1.
  const std::pair<int32_t, uint32_t> cases[] = {{0, 0x1B4C74}, {1, 0x1B4C64}, {2, 0x1B4C38}, {3, 0x1B4C28},
                                                {4, 0x1B4C4C}, {5, 0x1B4C58}, {6, 0x1B4C64}, {-1, 0x1B4C64}};
  for (const auto& [kind, type] : cases) {
    SCOPED_TRACE(kind);
    built = item;
    EXPECT_EQ(Spawn(kind, source), item);
    EXPECT_EQ(Matching("hook"), (std::vector<std::string>{"hook " + Hex(type) + " 1.5 2.5 3.5 0 0"}));
    EXPECT_EQ(Matching("cast"), (std::vector<std::string>{"cast " + Hex(item) + " 0 1DCEC4 1E5448 0"}));
    EXPECT_EQ(Matching("sound"), (std::vector<std::string>{"sound 101C3188 " + Hex(item) + " 1"}));
  }
}

// Without a source nothing happens; when the hook builds no collectible the answer is 0 and
// nothing is written through it.
TEST_F(CollectibleDropTest, NoSourceOrAFailedCastGivesZero) {
  // The cell would allow a draw, so the unchanged generator state shows that a null source returns
  // before the table is used.
  SetCell(0x1B4EC8, 0x2C44D9, 0x1C31A8, "4");
  math::RandomState = 0x55;
  EXPECT_EQ(Spawn(2, 0), 0u);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(uint32_t(math::RandomState), 0x55u);
  // Two ways to fail: the hook returns nothing, or it returns an object that is no collectible.
  // The cast is made in both cases, with 0 as its argument in the first.
  for (uint32_t other : {0u, source}) {
    SCOPED_TRACE(other);
    built = other;
    EXPECT_EQ(Spawn(2, source), 0u);
    EXPECT_EQ(Count("cast " + Hex(other)), 1);
    EXPECT_EQ(Game(source).position.x, 1.5f);
    EXPECT_EQ(memory::Load32(source + 168), 0x600DF00Du);
  }
}

}  // namespace
}  // namespace world
