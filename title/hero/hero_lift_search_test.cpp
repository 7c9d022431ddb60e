#include "title/hero/hero_lift_search.h"

#include <cctype>
#include <map>

#include "title/hero/test_hero_state_fixture.h"

namespace hero {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class HeroLiftSearchTest : public HeroStateFixture {
 protected:
  void SetUp() override {
    HeroStateFixture::SetUp();
    H().player = 1;
    H().liftClass = 1;
    std::vector<uint32_t> heroSlots(42, 0);
    for (uint32_t k : {0u, 1u, 2u, 34u, 41u}) heroSlots[k] = memory::Load32(heroVtable + 4 * k);
    heroSlots[3] = FixtureSlot(3);
    heroSlots[5] = FixtureSlot(5);
    heroSlots[36] = FixtureSlot(36);
    PlantU32(hero, FixtureTable(heroSlots));
    objectVtable = FixtureTable({0, FixtureSlot(701), 0, 0, 0, FixtureSlot(705), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, FixtureSlot(736),
                                 FixtureSlot(737)});
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(701), [](uint32_t o) { return o + 1900; });
    Fake<Thiscall, double(uint32_t)>(FixtureSlot(705), [](uint32_t o) { return memory::LoadF32(o + 1912); });
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(736), [](uint32_t o) { return o + 1920; });
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(737), [](uint32_t o) { return o + 1940; });
    holderVtable = FixtureTable({0, 0, 0, 0, 0, 0, FixtureSlot(806)});
    partVtable = FixtureTable({0, 0, FixtureSlot(902), 0, 0, 0, 0, 0, 0, FixtureSlot(909)});
    Fake<Thiscall, uint8_t(uint32_t)>(FixtureSlot(806), [](uint32_t h) { return memory::Load8(h + 4); });
    // The attachment part's flags (slot 2) and busy test (slot 9) answer bytes, as the attachment
    // member's own routines do: the rest of the result register keeps what it held.
    Fake<Thiscall, uint8_t(uint32_t)>(FixtureSlot(902), [](uint32_t p) { return memory::Load8(p + 4); });
    Fake<Thiscall, uint8_t(uint32_t)>(FixtureSlot(909), [](uint32_t p) { return memory::Load8(p + 8); });
    heroHolder = Alloc(8);
    PlantU32(heroHolder, holderVtable);
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(36), [this](uint32_t) { return heroHolder; });
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(3), [](uint32_t) { return 0x4000u; });
    Fake<Thiscall, double(uint32_t)>(FixtureSlot(5), [](uint32_t) { return 1.0; });
    Fake<Cdecl, bool(int32_t)>(kIsPlayerSlotAiDrivenAt, [this](int32_t i) { return i == aiSlot; });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      Log("exclude " + Hex(memory::Load32(m)) + " " + Hex(memory::Load32(m + 4)));
    });
    Fake<Cdecl, void()>(0x59128, [this] { Log("restore"); });
    Fake<Cdecl, void(float, float, float, int32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(
        0xE5AB8, [this](float x, float y, float z, int32_t heading, float len, float width, uint32_t, uint32_t,
                        uint32_t list, uint32_t, float, uint32_t) {
          Log("ray " + F(x) + " " + F(y) + " " + F(z) + " " + Hex(uint32_t(heading) & 0xFFFF) + " " + F(len) + " " +
              F(width));
          uint32_t link = list;
          for (uint32_t o : hits) {
            const uint32_t node = Alloc(16);
            memory::Store32(link, node);
            memory::Store32(node + 12, o);
            link = node;
          }
        });
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t) { Log("release"); });
    Fake<Cdecl, uint32_t()>(0x1C90F, [this] { return db; });
    db = Alloc(8);
    PlantU32(db, FixtureTable(std::vector<uint32_t>(16, FixtureSlot(815))));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x6FC67, [](uint32_t r, uint32_t key) {
      memory::Store32(r, key);
      memory::Store32(r + 4, 0);
      return r;
    });
    Fake<Thiscall, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        FixtureSlot(815), [this](uint32_t, uint32_t r1, uint32_t r2, uint32_t r3) {
          EXPECT_EQ(memory::Load32(r1), 0x1B4CC8u);
          return uint8_t(entries.count({memory::Load32(r2), memory::Load32(r3)}));
        });
    Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x45381, [this](uint32_t k1, uint32_t, uint32_t name, uint32_t, uint32_t column, uint32_t) {
          EXPECT_EQ(k1, 0x1B4CC8u);
          auto it = entries.find({name, column});
          return it == entries.end() ? -1 : it->second;
        });
    Fake<Thiscall, uint64_t(uint32_t)>(0x5A26A, [](uint32_t o) {
      return (uint64_t(memory::Load32(o + 84)) << 32) | memory::Load32(o + 80);
    });
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x164A87, [](uint32_t a, uint32_t b) {
      std::string x = memory::ReadGuestCString(a, 64), y = memory::ReadGuestCString(b, 64);
      for (auto& ch : x) ch = char(std::tolower(ch));
      for (auto& ch : y) ch = char(std::tolower(ch));
      return x == y ? 0 : 1;
    });
    Fake<Cdecl, double(uint32_t)>(0x112FF, [](uint32_t v) {
      math::Vec3f& p = memory::Ref<math::Vec3f>(v);
      const double l = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
      p = {float(p.x / l), float(p.y / l), float(p.z / l)};
      return l;
    });
    PlantF32(0x1B83D4, 6.0f);
    PlantF32(0x1B478C, 2.0f);
    PlantF32(0x1B4FEC, 1.0f);
    PlantF32(0x1B7F50, 5.0f);
    PlantString(0x1BD2B4, "Crate");
    memory::Ref<math::Vec3f>(position) = {0.0f, 0.0f, 10.0f};
  }
  // A free, liftable object at (x, y, z) with the given radius and name.
  uint32_t Object(float x, float y, float z, float radius, const std::string& name) {
    const uint32_t o = Alloc(2048);
    PlantU32(o, objectVtable);
    memory::Ref<math::Vec3f>(o + 1900) = {x, y, z};
    PlantF32(o + 1912, radius);
    PlantU32(o + 1920, holderVtable);
    PlantU32(o + 1940, partVtable);
    PlantU32(o + 1944, 1);
    PlantU32(o + 80, 0x80000000);
    const uint32_t text = AllocString(name);
    PlantU32(o + 44, text);
    entries[{text, 0x1BD2CC}] = 1;
    return o;
  }
  uint32_t Find() {
    calls.clear();
    out = Alloc(24);
    return Call<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, uint32_t, uint32_t)>(
        kLiftFindCandidateAt, State(13), 0.0f, 0.0f, 10.0f, 0x4000, out, out + 12);
  }
  uint32_t objectVtable = 0, holderVtable = 0, partVtable = 0, heroHolder = 0, db = 0, out = 0;
  int32_t aiSlot = -1;
  std::vector<uint32_t> hits;
  std::map<std::pair<uint32_t, uint32_t>, int32_t> entries;
};

TEST_F(HeroLiftSearchTest, FirstAcceptableHitAndItsSphereContact) {
  const uint32_t high = Object(0, 3, 11.5f, 1, "a");        // too high
  const uint32_t plain = Object(0, 4, 10.5f, 2, "b");       // no liftable entry
  entries.erase({memory::Load32(plain + 44), 0x1BD2CC});
  const uint32_t heavy = Object(0, 5, 10, 1, "c");          // needs class 2
  entries[{memory::Load32(heavy + 44), 0x1BD2C4}] = 2;
  const uint32_t held = Object(0, 5, 10, 1, "d");           // already held
  PlantU8(held + 1924, 1);
  const uint32_t busy = Object(0, 5, 10, 1, "e");           // attachment busy
  PlantU32(busy + 1948, 1);
  const uint32_t locked = Object(0, 5, 10, 1, "f");         // not free
  PlantU32(locked + 80, 0);
  const uint32_t good = Object(0, 4, 11, 2, "g");
  entries[{memory::Load32(good + 44), 0x1BD2C4}] = 1;
  hits = {high, plain, heavy, held, busy, locked, good};
  EXPECT_EQ(Find(), good);
  EXPECT_EQ(calls, (std::vector<std::string>{"exclude 0 0", "ray 0 0 10 4000 6 2", "restore", "release"}));
  // The normal from the object to the origin, the point on its surface.
  const math::Vec3f b = memory::Ref<math::Vec3f>(out + 12), a = memory::Ref<math::Vec3f>(out);
  EXPECT_FLOAT_EQ(b.y, -4.0f / std::sqrt(17.0f));
  EXPECT_FLOAT_EQ(b.z, -1.0f / std::sqrt(17.0f));
  EXPECT_FLOAT_EQ(a.y, 4.0f - 8.0f / std::sqrt(17.0f));
  EXPECT_FLOAT_EQ(a.z, 11.0f - 2.0f / std::sqrt(17.0f));
  hits = {high, plain, heavy};
  EXPECT_EQ(Find(), 0u);
}

TEST_F(HeroLiftSearchTest, ThePartnerSkipsItsNamedObject) {
  const uint32_t crate = Object(0, 4, 10, 1, "CRATE"), other = Object(0, 5, 10, 1, "barrel");
  hits = {crate, other};
  EXPECT_EQ(Find(), crate);
  aiSlot = 1;
  EXPECT_EQ(Find(), other);
  EXPECT_EQ(calls.front(), "exclude 0 4");
}

TEST_F(HeroLiftSearchTest, NothingWhileHoldingOrHovering) {
  hits = {Object(0, 4, 10, 1, "g")};
  PlantU8(heroHolder + 4, 1);
  EXPECT_EQ(Find(), 0u);
  EXPECT_TRUE(calls.empty());
  PlantU8(heroHolder + 4, 0);
  H().hoverMode = 1;
  EXPECT_EQ(Find(), 0u);
  EXPECT_TRUE(calls.empty());
}

TEST_F(HeroLiftSearchTest, ReachableOnlyWhenTheTrialMoveGetsThere) {
  // Candidate at (0, 3, 10), radius 1: contact (0, 2, 10), normal (0, -1, 0); the spot is (0, 1, 10).
  hits = {Object(0, 3, 10, 1, "g")};
  PlantF32(0x1B4788, 1.5f);
  PlantF32(0x1B4948, 2.0f);
  PlantF32(0x1B49E0, 0.5f);
  Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
    return std::hypot(double(memory::LoadF32(v)), double(memory::LoadF32(v + 4)));
  });
  math::Vec3f landed{0.0f, 1.0f, 10.0f};
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5C83C, [&](uint32_t o, uint32_t d, uint32_t, uint32_t, uint32_t, uint32_t quiet) {
        EXPECT_EQ(o, hero);
        EXPECT_EQ(quiet, 1u);
        Log("trial " + F(memory::LoadF32(d)) + " " + F(memory::LoadF32(d + 4)));
        memory::Ref<math::Vec3f>(position) = landed;
        return 0u;
      });
  auto reach = [&] {
    calls.clear();
    memory::Ref<math::Vec3f>(position) = {0.0f, 0.0f, 10.0f};
    return Call<Thiscall, uint32_t(uint32_t)>(kLiftFindReachableAt, State(13));
  };
  EXPECT_EQ(reach(), hits[0]);
  EXPECT_TRUE(Called("trial 0 2"));
  EXPECT_TRUE(Called("place 0 0 10"));
  landed = {1.0f, 1.0f, 10.5f};  // exactly 1.0 off and 0.5 up: still there
  EXPECT_EQ(reach(), hits[0]);
  landed = {1.0f, 1.01f, 10.0f};
  EXPECT_EQ(reach(), 0u);
  EXPECT_TRUE(Called("place 0 0 10"));
  landed = {0.0f, 1.0f, 10.6f};
  EXPECT_EQ(reach(), 0u);
  // Too far from the spot: no trial; flagged: nothing at all.
  PlantF32(0x1B4788, 0.5f);
  EXPECT_EQ(reach(), 0u);
  EXPECT_FALSE(CalledPrefix("trial"));
  // The spot lies 1.0 from the hero: a reach of 1.0 x r is not below it.
  landed = {0.0f, 1.0f, 10.0f};
  PlantF32(0x1B4788, 1.0f);
  EXPECT_EQ(reach(), 0u);
  EXPECT_FALSE(CalledPrefix("trial"));
  PlantF32(0x1B4788, 1.0001f);
  EXPECT_EQ(reach(), hits[0]);
  PlantF32(0x1B4788, 1.5f);
  H().noCandidates = 1;
  EXPECT_EQ(reach(), 0u);
}

TEST_F(HeroLiftSearchTest, SmallStateRoutines) {
  PlantU8(State(13) + 16, 3);
  Run(kLiftEnterAt, 13);
  EXPECT_EQ(memory::Load8(State(13) + 16), 0);
  for (int32_t s = 0; s <= 18; ++s) {
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, int32_t)>(kLiftAllowsAt, State(13), s) & 0xFF), s == 2 ? 0u : 1u);
  }
  const uint32_t o = Alloc(256);
  const uint8_t cases[][3] = {{1, 0, 1}, {1, 1, 0}, {0, 0, 0}, {0, 1, 0}};
  for (const auto& k : cases) {
    PlantU8(o + 227, k[0]);
    PlantU8(o + 228, k[1]);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(kLiftableReleaseReadyAt, o) & 0xFF), k[2]);
  }
}

}  // namespace
}  // namespace hero
