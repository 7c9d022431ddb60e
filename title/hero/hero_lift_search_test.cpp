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
    // Slots 3, 5 and 36 are the hero's alone.
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(36), [this](uint32_t self) {
      EXPECT_EQ(self, hero);
      return heroHolder;
    });
    // The heading in the low 16 bits; the rest of the result register is not the heading's.
    Fake<Thiscall, uint32_t(uint32_t)>(FixtureSlot(3), [this](uint32_t self) {
      EXPECT_EQ(self, hero);
      return 0x7B5E2345u;
    });
    Fake<Thiscall, double(uint32_t)>(FixtureSlot(5), [this](uint32_t self) {
      EXPECT_EQ(self, hero);
      return 1.0;
    });
    Fake<Cdecl, bool(int32_t)>(kIsPlayerSlotAiDrivenAt, [this](int32_t i) { return i == aiSlot; });
    Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
      Log("exclude " + Hex(memory::Load32(m)) + " " + Hex(memory::Load32(m + 4)));
    });
    Fake<Cdecl, void()>(0x59128, [this] { Log("restore"); });
    Fake<Cdecl, void(float, float, float, int32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, float, uint32_t)>(
        0xE5AB8, [this](float x, float y, float z, int32_t heading, float len, float width, uint32_t, uint32_t,
                        uint32_t list, uint32_t, float, uint32_t) {
          rayList = list;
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
    Fake<Cdecl, void(uint32_t)>(0x528A8, [this](uint32_t l) { Log(l == rayList ? "release" : "release ?"); });  // the hits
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
    memory::Ref<math::Vec3f>(position) = kHome;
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
  // The search from the hero's own spot (kHome) along a heading off the axes.
  uint32_t Find() {
    calls.clear();
    out = AllocFilled(24);
    return Call<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, uint32_t, uint32_t)>(
        kLiftFindCandidateAt, State(13), kHome.x, kHome.y, kHome.z, 0x2345, out, out + 12);
  }
  // The sphere contact the search gives for an object at p of radius r, searched from kHome: the
  // unit normal from the object to the origin and the point on its surface.
  static std::pair<math::Vec3f, math::Vec3f> SphereContact(const math::Vec3f& p, float r) {
    const double dx = kHome.x - p.x, dy = kHome.y - p.y, dz = kHome.z - p.z;
    const double l = std::sqrt(dx * dx + dy * dy + dz * dz);
    const math::Vec3f b{float(dx / l), float(dy / l), float(dz / l)};
    return {{float(p.x + double(b.x) * r), float(p.y + double(b.y) * r), float(p.z + double(b.z) * r)}, b};
  }
  static constexpr math::Vec3f kHome{12.0f, -7.0f, 10.0f};
  uint32_t objectVtable = 0, holderVtable = 0, partVtable = 0, heroHolder = 0, db = 0, out = 0, rayList = 0;
  int32_t aiSlot = -1;
  std::vector<uint32_t> hits;
  std::map<std::pair<uint32_t, uint32_t>, int32_t> entries;
};

TEST_F(HeroLiftSearchTest, FirstAcceptableHitAndItsSphereContact) {
  const float x = kHome.x, y = kHome.y;
  const uint32_t high = Object(x + 1, y + 3, 11.5f, 1, "a");   // too high
  const uint32_t low = Object(x + 2, y + 3, 8.75f, 1, "l");    // too low
  const uint32_t plain = Object(x - 2, y + 4, 10.5f, 2, "b");  // no liftable entry
  entries.erase({memory::Load32(plain + 44), 0x1BD2CC});
  const uint32_t two = Object(x - 2, y + 4, 10.5f, 2, "t");    // a liftable entry other than 1
  entries[{memory::Load32(two + 44), 0x1BD2CC}] = 2;
  const uint32_t heavy = Object(x + 3, y + 5, 10, 1, "c");     // needs class 2
  entries[{memory::Load32(heavy + 44), 0x1BD2C4}] = 2;
  const uint32_t held = Object(x + 3, y + 5, 10, 1, "d");      // already held
  PlantU8(held + 1924, 1);
  const uint32_t busy = Object(x + 3, y + 5, 10, 1, "e");      // attachment busy
  PlantU32(busy + 1948, 1);
  const uint32_t unflagged = Object(x + 3, y + 5, 10, 1, "u");  // attachment without bit 0
  PlantU32(unflagged + 1944, 6);
  const uint32_t locked = Object(x + 3, y + 5, 10, 1, "f");    // not free
  PlantU32(locked + 80, 0x7FFFFFFF);
  const math::Vec3f at{x + 3, y + 4, 11};
  const uint32_t good = Object(at.x, at.y, at.z, 2, "g");       // its class is the hero's own
  entries[{memory::Load32(good + 44), 0x1BD2C4}] = 1;
  hits = {high, low, plain, two, heavy, held, busy, unflagged, locked, good};
  EXPECT_EQ(Find(), good);
  EXPECT_EQ(calls, (std::vector<std::string>{"exclude 0 0", "ray 12 -7 10 2345 6 2", "restore", "release"}));
  const auto [a, b] = SphereContact(at, 2);
  const math::Vec3f gotA = memory::Ref<math::Vec3f>(out), gotB = memory::Ref<math::Vec3f>(out + 12);
  EXPECT_FLOAT_EQ(gotB.x, -3.0f / std::sqrt(26.0f));
  EXPECT_FLOAT_EQ(gotB.y, -4.0f / std::sqrt(26.0f));
  EXPECT_FLOAT_EQ(gotB.z, -1.0f / std::sqrt(26.0f));
  EXPECT_FLOAT_EQ(gotA.x, a.x);
  EXPECT_FLOAT_EQ(gotA.y, a.y);
  EXPECT_FLOAT_EQ(gotA.z, a.z);
  // The height test reaches exactly K above and below.
  const uint32_t top = Object(x + 1, y + 1, 11, 1, "p"), bottom = Object(x + 1, y + 1, 9, 1, "q");
  hits = {high, top};
  EXPECT_EQ(Find(), top);
  hits = {low, bottom};
  EXPECT_EQ(Find(), bottom);
  hits = {high, plain, heavy};
  EXPECT_EQ(Find(), 0u);
  EXPECT_EQ(calls.back(), "release");
  // Without output words the candidate is found and nothing is written.
  hits = {good};
  calls.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, float, float, float, int32_t, uint32_t, uint32_t)>(
                kLiftFindCandidateAt, State(13), kHome.x, kHome.y, kHome.z, 0x2345, 0u, 0u)),
            good);
}

TEST_F(HeroLiftSearchTest, ThePartnerSkipsItsNamedObject) {
  const uint32_t crate = Object(15, -3, 10, 1, "CRATE"), other = Object(16, -2, 10, 1, "barrel");
  hits = {crate, other};
  EXPECT_EQ(Find(), crate);
  aiSlot = 1;
  EXPECT_EQ(Find(), other);
  EXPECT_EQ(calls.front(), "exclude 0 4");
}

TEST_F(HeroLiftSearchTest, NothingWhileHoldingOrHovering) {
  hits = {Object(15, -3, 10, 1, "g")};
  PlantU8(heroHolder + 4, 1);
  EXPECT_EQ(Find(), 0u);
  EXPECT_TRUE(calls.empty());
  PlantU8(heroHolder + 4, 0);
  H().hoverMode = 1;
  EXPECT_EQ(Find(), 0u);
  EXPECT_TRUE(calls.empty());
}

// A box-shaped candidate (0x2000, a radius of at least the float at 0x1B7F50) takes the contact
// that the probe from the origin to its centre meets on its rectangle, when that contact lies
// within the slack of the rectangle's point at +68; else it is no candidate.
TEST_F(HeroLiftSearchTest, ABoxTakesItsSolvedContactWithinTheSlack) {
  PlantF32(0x1B7B10, 0.5f);
  const uint32_t box = Object(17, -4, 10.5f, 6, "g");
  PlantU32(box + 80, 0x80002000);
  PlantU16(box + 4, 0x1357);
  PlantF32(box + 24, 1.5f), PlantF32(box + 28, 2.5f);
  hits = {box};
  uint32_t rect = 0;
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
      0x2BE1A, [&](uint32_t r, uint32_t centre, float radius, uint32_t halves, uint32_t angle) {
        rect = r;
        Log("rect " + F(memory::LoadF32(centre)) + " " + F(memory::LoadF32(centre + 4)) + " " + F(radius) + " " +
            F(memory::LoadF32(halves)) + " " + F(memory::LoadF32(halves + 4)) + " " + Hex(angle & 0xFFFF));
        memory::StoreF32(r + 68, 30.0f), memory::StoreF32(r + 72, 40.0f);
        return r;
      });
  uint8_t solved = 1;
  Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x39D1C, [&](uint32_t probe, uint32_t r, uint32_t t, uint32_t normal, uint32_t point) {
        EXPECT_EQ(r, rect);
        // Three output words of the caller's own, none of them another's.
        EXPECT_NE(t, 0u);
        EXPECT_NE(t, normal);
        EXPECT_NE(t, point);
        EXPECT_NE(normal, point);
        Log("solve " + F(memory::LoadF32(probe)) + " " + F(memory::LoadF32(probe + 4)) + " " +
            F(memory::LoadF32(probe + 8)) + " " + F(memory::LoadF32(probe + 12)));
        memory::StoreF32(point, 14.5f), memory::StoreF32(point + 4, -5.25f);
        memory::StoreF32(normal, -3.0f), memory::StoreF32(normal + 4, 4.0f);
        return solved;
      });
  double distance = 0.25;
  Fake<Cdecl, double(uint32_t, uint32_t)>(0x3A554, [&](uint32_t p, uint32_t q) {
    EXPECT_EQ(q, rect + 68);
    Log("distance " + F(memory::LoadF32(p)) + " " + F(memory::LoadF32(p + 4)) + " " + F(memory::LoadF32(q)) + " " +
        F(memory::LoadF32(q + 4)));
    return distance;
  });
  EXPECT_EQ(Find(), box);
  EXPECT_EQ(calls, (std::vector<std::string>{"exclude 0 0", "ray 12 -7 10 2345 6 2", "restore", "rect 17 -4 6 1.5 2.5 1357",
                                             "solve 12 -7 5 3", "distance 14.5 -5.25 30 40", "release"}));
  EXPECT_EQ(memory::Ref<math::Vec3f>(out).x, 14.5f);
  EXPECT_EQ(memory::Ref<math::Vec3f>(out).y, -5.25f);
  EXPECT_EQ(memory::Ref<math::Vec3f>(out).z, 10.5f);  // the object's height
  EXPECT_FLOAT_EQ(memory::Ref<math::Vec3f>(out + 12).x, -0.6f);
  EXPECT_FLOAT_EQ(memory::Ref<math::Vec3f>(out + 12).y, 0.8f);
  EXPECT_EQ(memory::Ref<math::Vec3f>(out + 12).z, 0.0f);
  distance = 0.5;  // not below the slack
  EXPECT_EQ(Find(), 0u);
  EXPECT_EQ(calls.back(), "release");
  distance = 0.25;
  solved = 0;
  EXPECT_EQ(Find(), 0u);
  EXPECT_FALSE(CalledPrefix("distance"));
  // Below the box radius the sphere contact holds, whatever the mask says.
  PlantF32(box + 1912, 4.5f);
  EXPECT_EQ(Find(), box);
  EXPECT_FALSE(CalledPrefix("rect"));
}

TEST_F(HeroLiftSearchTest, ReachableOnlyWhenTheTrialMoveGetsThere) {
  // The hero at kHome, radius 1.25; the candidate about 5 away across both axes and a little
  // higher, radius 1: the spot S is its contact moved by the hero's radius along the normal, at
  // the contact's height, about 2.8 from the hero.
  constexpr double r = 1.25;
  Fake<Thiscall, double(uint32_t)>(FixtureSlot(5), [this](uint32_t self) {
    EXPECT_EQ(self, hero);
    return r;
  });
  const math::Vec3f at{15.0f, -3.0f, 10.5f};
  hits = {Object(at.x, at.y, at.z, 1, "g")};
  const auto [a, b] = SphereContact(at, 1);
  const math::Vec3f spot{float(a.x + double(b.x) * r), float(a.y + double(b.y) * r), a.z};
  const double away = std::hypot(double(float(spot.x - kHome.x)), double(float(spot.y - kHome.y)));
  ASSERT_NEAR(away, 2.8, 0.05);
  PlantF32(0x1B4788, 3.0f);
  PlantF32(0x1B4948, 2.0f);
  PlantF32(0x1B49E0, 0.5f);
  Fake<Thiscall, double(uint32_t)>(0x49D83, [](uint32_t v) {
    return std::hypot(double(memory::LoadF32(v)), double(memory::LoadF32(v + 4)));
  });
  math::Vec3f landed = spot;
  std::vector<math::Vec3f> trials;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x5C83C, [&](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t contact, uint32_t quiet) {
        EXPECT_EQ(o, hero);
        EXPECT_EQ(ignore, 0u);
        EXPECT_EQ(narrow, 0u);
        EXPECT_EQ(contact, 0u);
        EXPECT_EQ(quiet, 1u);
        trials.push_back(memory::Ref<math::Vec3f>(d));
        memory::Ref<math::Vec3f>(position) = landed;
        return 0u;
      });
  auto reach = [&] {
    calls.clear();
    trials.clear();
    memory::Ref<math::Vec3f>(position) = kHome;
    return Call<Thiscall, uint32_t(uint32_t)>(kLiftFindReachableAt, State(13));
  };
  EXPECT_EQ(reach(), hits[0]);
  EXPECT_EQ(calls.at(1), "ray 12 -7 10 2345 6 2");  // from the hero's spot along its heading
  ASSERT_EQ(trials.size(), 1u);
  EXPECT_FLOAT_EQ(trials[0].x, 2 * (spot.x - kHome.x));
  EXPECT_FLOAT_EQ(trials[0].y, 2 * (spot.y - kHome.y));
  EXPECT_FLOAT_EQ(trials[0].z, 2 * (spot.z - kHome.z));
  EXPECT_EQ(calls.back(), "place 12 -7 10");  // back where it stood
  struct Case {
    math::Vec3f off;
    bool there;
  } cases[] = {
      {{1.0f, 0.0f, 0.5f}, true},    // exactly 1.0 off and 0.5 up: still there
      {{0.0f, -1.0f, -0.5f}, true},
      {{1.0f, 0.01f, 0.0f}, false},
      {{0.0f, 0.0f, 0.625f}, false},
      {{0.0f, 0.0f, -0.625f}, false},
  };
  for (const Case& k : cases) {
    landed = {spot.x + k.off.x, spot.y + k.off.y, spot.z + k.off.z};
    EXPECT_EQ(reach(), k.there ? hits[0] : 0u) << k.off.x << " " << k.off.y << " " << k.off.z;
    EXPECT_EQ(calls.back(), "place 12 -7 10");
  }
  // A reach (r x the float) just short of the spot's distance is no reach; just beyond it is.
  landed = spot;
  PlantF32(0x1B4788, float(away / r * 0.9999));
  EXPECT_EQ(reach(), 0u);
  EXPECT_TRUE(trials.empty());
  PlantF32(0x1B4788, float(away / r * 1.0001));
  EXPECT_EQ(reach(), hits[0]);
  PlantF32(0x1B4788, 3.0f);
  H().noCandidates = 1;
  EXPECT_EQ(reach(), 0u);
  EXPECT_TRUE(trials.empty());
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
