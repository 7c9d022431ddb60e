/*
 * Runs the refill pickup's constructor, deleting destructor, update, draw and collect routines at
 * their guest addresses and compares what they do with expected logs. Fixtures plant the strings,
 * tables and constants these routines read from guest memory and put logging fakes in place of the
 * routines they call. Construct builds a pickup from a name through the fake text database, and
 * the tests then place it, clear the shared `calls` log, run one routine and compare the entries
 * in order. Since the log is shared, it has to be cleared between set-up and the call under test.
 * The update and collect fixtures extend the first one, so their SetUp must run its SetUp before
 * adding fakes.
 */
#include "title/world/refill_pickup.h"

#include <cmath>
#include <cstddef>

#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/world/test_pickups.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::PickupTest;

constexpr uint32_t kRefillKeyAt[3] = {0x1C4C10, 0x1C4B4C, 0x1C4B44};
constexpr uint32_t kRefillTemplateAt[3] = {0x3E100, 0x3E200, 0x3E300};  // the table's words at 0x1E58D4

// Shared base for the tests here: it supplies the planted image data, the pack lookup fake and the
// Construct helper, while the derived fixtures add the fakes for one routine each.
class RefillPickupTest : public PickupTest {
 protected:
  // The planted strings stand at the addresses the constructor reads, so the short keys `hp`, `en`
  // and `mix` decide how test names are matched. The suffixes differ between pack, first item and
  // second item, which makes a mixed-up format visible in the logged lookup.
  void SetUp() override {
    PickupTest::SetUp();
    PlantTable(kPickupObjectVtable);
    PlantTable(kRefillPickupVtable);
    PlantString(0x1C4C10, "hp");
    PlantString(0x1C4B4C, "en");
    PlantString(0x1C4B44, "mix");
    // The table is indexed by kind: entry 0 at 0x1E58D4 belongs to `hp`, entry 1 four bytes on to
    // `en`, and entry 2 to `mix`.
    for (int k = 0; k < 3; ++k) PlantU32(0x1E58D4 + 4 * k, kRefillTemplateAt[k]);
    FakeTextDatabase();
    Key(0x1B4CC8, "objects");
    Key(0x1B4CD8, "pack");
    Key(0x1C1B48, "model");
    Key(0x1C1B40, "second");
    PlantString(0x1B47CC, "%s.pk");
    PlantString(0x1C4B38, "%s_a");
    PlantString(0x1C4B2C, "%s_b");
    // The result encodes the lengths of both names, so a stored word can be checked without a real
    // pack. For the name `xhp`, the pack `boxxhp.pk` has 9 characters and the item `mxhp_a` has 6,
    // which gives 0x1000 + 0x900 + 6 = 0x1906.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      const std::string p = memory::ReadGuestCString(pack, 200), i = memory::ReadGuestCString(item, 200);
      Log("find " + p + " " + i + " " + std::to_string(load));
      return uint32_t(0x1000 + p.size() * 0x100 + i.size());
    });
  }

  // Builds a pickup whose three definition cells derive from its name: `xhp` gets pack `boxxhp`,
  // model `mxhp` and second `sxhp`. On return the log holds the constructor's own calls, which
  // some tests examine, so the others clear it first.
  uint32_t Construct(const std::string& name) {
    const uint32_t self = Alloc(kRefillPickupSize);
    // Filling with 0xCD gives each byte a known nonzero value, so a field the constructor fails to
    // write cannot pass as 0 or as kRefillNoKind.
    memory::FillGuest(self, 0xCD, kRefillPickupSize);
    TrackObject(self).radius = 1.0f;
    const uint32_t text = AllocString(name);
    SetCell(0x1B4CC8, text, 0x1B4CD8, "box" + name);
    SetCell(0x1B4CC8, text, 0x1C1B48, "m" + name);
    SetCell(0x1B4CC8, text, 0x1C1B40, "s" + name);
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float)>(0xE5C26, self, text, 3.0f, -4.0f,
                                                                                 10.0f)),
              self);
    // The callee removes its own stack arguments under Thiscall, so the stack pointer must be back
    // at its starting value after the call.
    EXPECT_EQ(c.esp, kStackTop);
    return self;
  }
  // Gives a reference into guest memory, so a test can both read what a routine wrote and plant a
  // field before the next call.
  RefillPickup& P(uint32_t self) { return memory::Ref<RefillPickup>(self); }
};

// The first of the three keys in key order gives the kind and its particle template; a name
// with none keeps the kind outside 0..2 and no template.
TEST_F(RefillPickupTest, ConstructorTakesTheKindAndTheSecondModel) {
  // The last names hold two keys and fix the precedence: `en-hp` is kind 0 although `en` stands
  // first in the text, and `mixen` is kind 1 although it starts with `mix`. Key order decides, not
  // position in the name.
  struct Case {
    std::string name;
    int8_t kind;
  } cases[] = {{"xhp", 0}, {"en1", 1}, {"amix", 2}, {"en-hp", 0}, {"mixen", 1}, {"plain", kRefillNoKind}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t self = Construct(k.name);
    EXPECT_EQ(memory::Load32(self), kRefillPickupVtable);
    EXPECT_EQ(P(self).kind, k.kind);
    EXPECT_EQ(P(self).particles, k.kind >= 0 ? kRefillTemplateAt[k.kind] : 0u);
    // For `en1` this gives `boxen1.pk`, `men1_a` and `sen1_b`. The log must show the first item
    // before the second, both from the same pack and both with a load argument of 1.
    const std::string pack = "box" + k.name + ".pk", a = "m" + k.name + "_a", b = "s" + k.name + "_b";
    EXPECT_EQ(Matching("find"), (std::vector<std::string>{"find " + pack + " " + a + " 1", "find " + pack + " " + b + " 1"}));
    EXPECT_EQ(P(self).secondModel, 0x1000 + pack.size() * 0x100 + a.size());
    EXPECT_EQ(P(self).secondWord, 0x1000 + pack.size() * 0x100 + b.size());
    EXPECT_EQ(P(self).pickup.inFlight, 0);  // the factory launches it, not the constructor
  }
}

// A definition text too long for a 128-byte name is refused, never cut into another name.
TEST_F(RefillPickupTest, ConstructorRefusesNamesThatDoNotFit) {
  // The name has 2 + 118 = 120 characters; `box` and `.pk` add 6, so 126 characters and a
  // terminator fill 127 of the 128 bytes.
  const std::string name = "hp" + std::string(118, 'q');  // the pack name is 126 bytes: fits
  const uint32_t self = Construct(name);
  EXPECT_EQ(Count("find"), 2);
  // Here the name has 123 characters, so the pack name comes to 3 + 123 + 3 = 129. The item names
  // would be 126 long and fit, but both lookups need the pack name, so neither takes place and
  // both words stay 0.
  const std::string longer = "hp" + std::string(121, 'q');  // the pack name is 128 bytes: too long
  // Construct clears the log, so the count that follows covers the second pickup alone.
  const uint32_t other = Construct(longer);
  EXPECT_EQ(Count("find"), 0);
  EXPECT_EQ(P(other).secondModel, 0u);
  EXPECT_EQ(P(other).secondWord, 0u);
  EXPECT_NE(P(self).secondModel, 0u);
}

TEST_F(RefillPickupTest, DeletingDestructorRunsTheBaseAndFreesOnBitZero) {
  const uint32_t self = Construct("hp");
  // One object serves both passes, with the freeing pass last. The free is a logged fake, so the
  // object's first word can still be read afterwards.
  for (uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags);
    // Overwriting the table pointer proves that the destructor itself stores the base table;
    // otherwise a value left by an earlier pass could satisfy the check.
    memory::Store32(self, 0x1234);
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xE63A2, self, flags)), self);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(memory::Load32(self), kPickupObjectVtable);
    // The part at offset 96 is torn down before the base, and the free comes last because both
    // destructors still use the object's memory. The call returns the object's address in both
    // passes, even when it has been freed.
    std::vector<std::string> want{"dtor.part " + Hex(self + 96), "dtor.base " + Hex(self)};
    if (flags) want.push_back("free " + Hex(self));
    EXPECT_EQ(calls, want);
  }
}

// Adds fakes for the particle routines and planted constants, so the log shows which value reached
// which argument.
class RefillUpdateTest : public RefillPickupTest {
 protected:
  void SetUp() override {
    RefillPickupTest::SetUp();
    active = false;  // the base update stops after its activation test
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(
        0x60571, [this](uint32_t def, uint32_t at, uint32_t velocity, float age) {
          const math::Vec3f p = memory::Ref<math::Vec3f>(at), v = memory::Ref<math::Vec3f>(velocity);
          Log("emit " + Hex(def) + " " + Num(p.x) + " " + Num(p.y) + " " + Num(p.z) + " " + Num(v.x) + " " +
              Num(v.y) + " " + Num(v.z) + " " + Num(age));
        });
    // Draws alternate between two fixed vectors by the parity of sphereDraws. An update takes two
    // draws per particle, so the pairs stay aligned as long as the counter is even when the update
    // starts.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [this](uint32_t o, uint32_t out) {
      const bool first = sphereDraws++ % 2 == 0;
      memory::Ref<math::Vec3f>(out) = first ? math::Vec3f{0.5f, -0.25f, 0.125f} : math::Vec3f{-0.5f, 0.75f, 0.25f};
      Log("sphere " + Hex(o));
      return out;
    });
    using U = uint32_t;
    // The eight colour values are logged in hexadecimal, the three floats through Num, and life,
    // kind and texture in decimal, so `80 4B 0 82` in an expected line means hexadecimal numbers.
    Fake<Cdecl, void(U, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float, float, float,
                     int32_t, int32_t, int32_t, U)>(
        0x60126, [this](U def, int32_t r0, int32_t g0, int32_t b0, int32_t a0, int32_t r1, int32_t g1, int32_t b1,
                        int32_t a1, float s0, float s1, float gr, int32_t life, int32_t kind, int32_t tex, U exp) {
          std::string s = "reinit " + Hex(def);
          for (int32_t v : {r0, g0, b0, a0, r1, g1, b1, a1}) s += " " + Hex(uint32_t(v));
          s += " " + Num(s0) + " " + Num(s1) + " " + Num(gr);
          for (int32_t v : {life, kind, tex}) s += " " + std::to_string(v);
          Log(s + " " + Hex(exp));
        });
    PlantF32(0x1B4E0C, 4.0f);  // spread
    // The values are all different, so a constant read from the wrong address changes the expected
    // text. The 2.5 at 0x1C4C2C appears in the first two reinit lines because both templates use
    // it.
    PlantF32(0x1C4C28, 1.5f);
    PlantF32(0x1C4C2C, 2.5f);
    PlantF32(0x1C4C30, 3.5f);
    PlantF32(0x1C4C24, 4.5f);
    PlantF32(0x1BD070, 5.5f);
    PlantF32(0x1C4C18, 6.5f);
    PlantF32(0x1C4C1C, 7.5f);
    PlantF32(0x1C4C20, 8.5f);
  }
  // Counts draws across updates; a test that depends on the first vector coming first resets it to
  // 0.
  int sphereDraws = 0;
};

// The first draw becomes the velocity after scaling by zero, which is why its negative y is logged
// as -0. The second, times the spread of 4, offsets the position: 20 - 2 = 18, 30 + 3 = 33 and 40
// + 1 = 41.
TEST_F(RefillUpdateTest, SpinsReinitialisesOnceAndShedsParticles) {
  const uint32_t self = Construct("mix");
  Place(self, 20.0f, 30.0f, 40.0f);
  // 0xF800 lies just below the 16-bit limit, so one spin step passes it and setHeading must
  // receive the small wrapped value, not one above 0xFFFF.
  TrackObject(self).heading = 0xF800;
  // This byte is global, not part of the pickup, so the set-up is shared by the refill pickups.
  // Nonzero means it is still due, and the update clears it; 3 shows that the test is for nonzero
  // and not for 1.
  PlantU8(0x1E58E0, 3);
  state::GameTick = 8;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xE5D68, self);
  EXPECT_EQ(c.esp, kStackTop);
  EXPECT_EQ(memory::Load8(0x1E58E0), 0);
  // The order matters: the templates are set up before the first emit, so the first particle
  // already uses them. The three templates lie 0x58 bytes apart.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "activation " + Hex(self) + " 600", "setHeading " + Hex(self) + " 160",
                       "reinit 44FC68 80 4B 0 82 46 0 0 6 1.5 2.5 3.5 2 1 6 0",
                       "reinit 44FCC0 0 52 80 6E B 1F 80 6 4.5 2.5 5.5 2 1 6 0",
                       "reinit 44FD18 AA 3B F7 6D 29 2 66 6 6.5 7.5 8.5 2 1 6 0", "sphere " + Hex(self),
                       "sphere " + Hex(self), "emit 3E300 18 33 41 0 -0 0 0"}));
  // The set-up happens once.
  calls.clear();
  // 12 is again a multiple of 4, so a particle is due and the second update differs from the first
  // in the set-up alone.
  state::GameTick = 12;
  Call<Thiscall, void(uint32_t)>(0xE5D68, self);
  EXPECT_EQ(Count("reinit"), 0);
  EXPECT_EQ(Count("emit 3E300"), 1);
}

// Known kinds shed on every fourth tick, offset by the spread; others on every tick, at the
// centre, and with no template emit nothing.
TEST_F(RefillUpdateTest, ParticlesFollowTheTickAndTheKind) {
  // Tick -4 shows that negative multiples of 4 count too, and tick 6 that being even is not
  // enough. For a known kind the tick is tested before the sphere is sampled, so a skipped tick
  // makes no draws. A name without a key makes both draws on ticks 7 and 0 and still emits
  // nothing.
  struct Case {
    std::string name;
    int32_t tick;
    std::string emitted;  // empty: no particle
    int draws;
  } cases[] = {{"hp", 8, "emit 3E100 18 33 41 0 -0 0 0", 2}, {"hp", 9, "", 0},
               {"en", -4, "emit 3E200 18 33 41 0 -0 0 0", 2}, {"en", 6, "", 0},
               {"plain", 7, "", 2}, {"plain", 0, "", 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name + " " + std::to_string(k.tick));
    const uint32_t self = Construct(k.name);
    Place(self, 20.0f, 30.0f, 40.0f);
    state::GameTick = k.tick;
    // Restarts the vector pair so that each case can expect the same position, 18 33 41.
    sphereDraws = 0;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xE5D68, self);
    EXPECT_EQ(Count("sphere " + Hex(self)), k.draws);
    EXPECT_EQ(Matching("emit"), k.emitted.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.emitted});
  }
}

// The pickup's own model comes from its render part and is drawn without the heading; the second
// model is turned by the heading about axis 2 and then by 0x609 about axis 0. The glow follows
// both models, after the settings call.
TEST_F(RefillPickupTest, DrawDrawsBothModelsAndTheKindsGlow) {
  PlantF32(0x1B4A58, 11.0f);
  PlantF32(0x1C4C34, 13.0f);
  PlantU32(0x2AFAC8, 0x7E57);
  // Remembers the matrix of the latest rotz call, so that the rotate and draw fakes can log 1 when
  // they are handed that same matrix.
  uint32_t matrix = 0;
  Fake<Cdecl, void(uint32_t)>(0x50C0B, [&](uint32_t v) {
    Log("clip " + std::to_string(memory::Load16(v)) + " " + std::to_string(memory::Load16(v + 2)) + " " +
        std::to_string(memory::Load16(v + 4)) + " " + std::to_string(memory::Load16(v + 6)));
  });
  // Logs whether the 48 bytes of the matrix were zero on entry, then stores a word in it. A later
  // call on the same storage therefore logs 0, which is why the two expected rotz lines end in 1
  // and 0.
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, float)>(
      0x3762E, [&](uint32_t m, float x, float y, float z, int32_t a, float s) {
        bool zero = true;
        for (uint32_t i = 0; i < 48; i += 4) zero = zero && memory::Load32(m + i) == 0;
        matrix = m;
        memory::Store32(m, 0x600D);
        Log("rotz " + Num(x) + " " + Num(y) + " " + Num(z) + " " + std::to_string(a) + " " + Num(s) + " " +
            std::to_string(zero));
        return m;
      });
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [&](uint32_t m, int32_t axis, int32_t a) {
    Log("rotate " + std::to_string(m == matrix) + " " + std::to_string(axis) + " " + Hex(uint32_t(a)));
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5779D, [&](uint32_t model, uint32_t second, float x, float y, float z, uint32_t mode, uint32_t m,
                   uint32_t pose, uint32_t low, uint32_t high) {
        Log("draw " + Hex(model) + " " + Hex(second) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(mode) +
            " " + std::to_string(m == matrix) + " " + Hex(pose) + " " + Hex(low) + " " + Hex(high));
        return 0u;
      });
  Fake<Cdecl, void()>(0x51491, [this] { Log("settings"); });
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
      0x606D9, [this](float x, float y, float z, float depth, float size, int32_t r, int32_t g, int32_t b, int32_t a,
                      uint32_t texture, int32_t rotation, int32_t mode) {
        Log("sprite " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(depth) + " " + Num(size) + " " +
            std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(a) + " " +
            Hex(texture) + " " + std::to_string(rotation) + " " + std::to_string(mode));
      });
  // The known kinds share an alpha of 40 and differ in colour. A name without a key still gets
  // both models and the sprite, with all four values at 255.
  struct Case {
    std::string name, colour;
  } cases[] = {{"hp", "216 68 0 40"}, {"en", "255 144 184 40"}, {"mix", "136 53 184 40"}, {"plain", "255 255 255 255"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t self = Construct(k.name);
    Place(self, 5.0f, 6.0f, 7.0f);
    TrackObject(self).scale = 2.5f;
    TrackObject(self).heading = 0x1234;
    const uint32_t part = MakePart();
    TrackObject(self).part = part;
    Part(part).model = 0xA0DE1;
    Part(part).drawWord = 0xD0D0;
    // Replaces the words the constructor stored, so the second draw line shows values that can
    // come from these two fields alone.
    P(self).secondModel = 0x5EC0;
    P(self).secondWord = 0x5EC1;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xE5F80, self);
    EXPECT_EQ(c.esp, kStackTop);
    EXPECT_EQ(calls, (std::vector<std::string>{"clip 100 100 100 0", "rotz 5 6 7 0 2.5 1",
                                               "draw A0DE1 D0D0 5 6 7 1 1 0 FFFFFFFF FFFFFFFF",
                                               "rotz 5 6 7 0 2.5 0", "rotate 1 2 1234", "rotate 1 0 609",
                                               "draw 5EC0 5EC1 5 6 7 1 1 0 FFFFFFFF FFFFFFFF", "settings",
                                               "sprite 5 6 7 11 13 " + k.colour + " 7E57 0 2"}));
  }
}

// Adds a hero object, a stand-alone message element and the fakes that Collect reaches for sound,
// voice and text.
class RefillCollectTest : public RefillPickupTest {
 protected:
  void SetUp() override {
    RefillPickupTest::SetUp();
    PlantString(0x1C4CAC, "12345678");  // nine bytes with its terminator
    PlantString(0x1C4C5C, "k_hp");
    PlantString(0x1C4C50, "+H");
    PlantString(0x1C4C74, "k_en");
    PlantString(0x1C4C68, "+E");
    PlantString(0x1C4CA0, "k_mix");
    PlantString(0x1C4C94, "+M");
    PlantU32(0x1C4C38, 0x41A1);
    PlantU32(0x1C4C48, 0x41B2);
    PlantF32(0x1B4FD4, 0.625f);
    // The object must be larger than 876 bytes because the tests store a 4-byte player number at
    // offset 872.
    hero = MakeObject(900).address;
    // Succeeds for the hero when the target type is 0x1DD738 and gives 0 otherwise, which is how
    // Collect is made to see a touching object that is not a hero.
    Fake<Cdecl, uint32_t(uint32_t, int32_t, uint32_t, uint32_t, uint32_t)>(
        0x162571, [this](uint32_t o, int32_t zero, uint32_t from, uint32_t to, uint32_t last) {
          Log("cast " + Hex(o) + " " + std::to_string(zero) + " " + Hex(from) + " " + Hex(to) + " " + Hex(last));
          return to == 0x1DD738 && o == hero ? o : 0u;
        });
    Fake<Cdecl, bool(uint32_t, uint32_t)>(0x342E5, [this](uint32_t o, uint32_t kind) {
      Log("kind " + Hex(o) + " " + Hex(kind));
      return true;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(
        0x6C759, [this](uint32_t s, float x, float y, float z, float v) {
          Log("soundAt " + Hex(s) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(v));
          return 0;
        });
    Fake<Cdecl, void(int32_t, int32_t)>(0x7DADC, [this](int32_t p, int32_t code) {
      Log("voice " + std::to_string(p) + " " + std::to_string(code));
    });
    Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x3E6A0u; });
    Fake<Thiscall, void(uint32_t, int32_t, uint32_t, uint32_t, int32_t, uint32_t)>(
        0xEEDBD, [this](uint32_t m, int32_t delay, uint32_t a, uint32_t b, int32_t kind, uint32_t extra) {
          Log("secondary " + Hex(m) + " " + std::to_string(delay) + " " + Hex(a) + " " + Hex(b) + " " +
              std::to_string(kind) + " " + Hex(extra));
        });
    element = Alloc(16);
    std::vector<uint32_t> slots(19, 0);
    // Zero bytes are logged as dots across all 32 bytes, so the comparison covers the padding
    // after the text and not just the string. The key in the element fake is logged the same way
    // over 16 bytes.
    slots[18] = Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t, uint32_t t) {
      std::string bytes;
      for (uint32_t i = 0; i < 32; ++i) bytes += char(memory::Load8(t + i) ? memory::Load8(t + i) : '.');
      Log("element.text " + bytes);
    });
    // Collect reaches the text setter through entry 18 of this table. The other entries stay 0, so
    // a call through a wrong slot does not reach a logging stub.
    const uint32_t table = Alloc(4 * 19);
    for (uint32_t i = 0; i < 19; ++i) memory::Store32(table + 4 * i, slots[i]);
    memory::Store32(element, table);
    Fake<Cdecl, uint32_t(uint32_t, int32_t)>(0x506A5, [this](uint32_t key, int32_t style) {
      std::string bytes;
      for (uint32_t i = 0; i < 16; ++i) bytes += char(memory::Load8(key + i) ? memory::Load8(key + i) : '.');
      Log("element " + bytes + " " + std::to_string(style));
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
    const uint8_t r = Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0xE6166, self, toucher);
    EXPECT_EQ(c.esp, kStackTop);
    return r;
  }
  // PlayerSlot `s`: health, its maximum, energy and its maximum, all distinct.
  void FillSlot(uint32_t s) {
    // Slots are 184 bytes apart. Player 0 gets health 11 of 90 and energy 22 of 70; player 1 gets
    // 12 of 91 and 23 of 71, so a value taken from the wrong slot or field shows.
    const uint32_t slot = state::kPlayerSlots + 184 * s;
    PlantF32(slot + 0x0C, 11.0f + s);
    PlantF32(slot + 0x10, 90.0f + s);
    PlantF32(slot + 0x44, 22.0f + s);
    PlantF32(slot + 0x48, 70.0f + s);
  }
  uint32_t hero = 0, element = 0;
};

// After a failed cast the routine must stop at once: it returns 0, logs nothing more and leaves
// the pickup counter at 5.
TEST_F(RefillCollectTest, RefusesATouchingObjectThatIsNotAHero) {
  const uint32_t self = Construct("hp");
  const uint32_t other = MakeObject(900).address;
  PlantU32(0x44FC60, 5);
  EXPECT_EQ(Collect(self, other), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"cast " + Hex(other) + " 0 1DCEC4 1DD738 0"}));
  EXPECT_EQ(memory::Load32(0x44FC60), 5u);
}

// The refill sets a value to the slot's maximum: `hp` for player 1 raises health from 12 to 91 and
// leaves energy at 23. `plain` refills nothing and plays no pickup sound, yet it is collected,
// counted and announced with the bare prefix. The message style is the player number plus 1.
TEST_F(RefillCollectTest, RefillsTheKindAndShowsItsMessage) {
  struct Case {
    std::string name;
    uint32_t player, countBefore;
    float health, energy;  // of the player's slot afterwards
    std::string sound, key, text;
    int32_t style;
  } cases[] = {
      {"hp", 1, 0, 91.0f, 23.0f, "101B593C", "k_hp", "12345678+H", 2},
      {"en", 0, 4, 11.0f, 70.0f, "101BD19C", "k_en", "12345678+E", 1},
      {"mix", 1, 1, 91.0f, 71.0f, "101C4C80", "k_mix", "12345678+M", 2},
      {"plain", 0, 2, 11.0f, 22.0f, "", "", "12345678", 1},
  };
  // Replaces the lookup of the base fixture: an item of the pack text at 0x1B47DC becomes its own
  // address plus 0x10000000, so 0x1B593C is logged as 101B593C and the sound names need not be
  // planted. Lookups in other packs give 0.
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
    return pack == 0x1B47DC && load == 1 ? item + 0x10000000 : 0u;
  });
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t self = Construct(k.name);
    Place(self, 8.0f, 9.0f, 10.0f);
    memory::Store32(hero + 872, k.player);
    FillSlot(0);
    FillSlot(1);
    PlantU32(0x44FC60, k.countBefore);
    EXPECT_EQ(Collect(self, hero), 1);
    EXPECT_EQ(memory::Load32(0x44FC60), k.countBefore + 1);
    const uint32_t slot = state::kPlayerSlots + 184 * k.player;
    EXPECT_EQ(memory::LoadF32(slot + 0x0C), k.health);
    EXPECT_EQ(memory::LoadF32(slot + 0x44), k.energy);
    const uint32_t otherSlot = state::kPlayerSlots + 184 * (1 - k.player);
    // The other player's slot must keep its planted values: for player 1 this expects 12 - 1 = 11
    // and 23 - 1 = 22, which are slot 0's health and energy.
    EXPECT_EQ(memory::LoadF32(otherSlot + 0x0C), 12.0f - k.player);
    EXPECT_EQ(memory::LoadF32(otherSlot + 0x44), 23.0f - k.player);
    const std::string p = std::to_string(k.player);
    std::vector<std::string> want{"cast " + Hex(hero) + " 0 1DCEC4 1DD738 0",
                                  "kind " + Hex(hero) + " " + Hex(uint32_t(int32_t(P(self).kind)))};
    if (!k.sound.empty()) want.push_back("soundAt " + k.sound + " 8 9 10 1");
    want.push_back("voice " + p + " 14");
    // The secondary message depends on the counter before this pickup, so it appears when the
    // count goes from 0 to 1 and not for later pickups.
    if (k.countBefore == 0) want.push_back("secondary 3E6A0 30 41A1 41B2 0 FFFFFFFF");
    // The message element is fetched first, then gets its fade and parameter, and receives its
    // text last.
    want.push_back("element " + k.key + std::string(16 - k.key.size(), '.') + " " + std::to_string(k.style));
    want.push_back("fade 1 50");
    want.push_back("param 1 0.625");
    want.push_back("element.text " + k.text + std::string(32 - k.text.size(), '.'));
    EXPECT_EQ(calls, want);
  }
}

}  // namespace
}  // namespace world
