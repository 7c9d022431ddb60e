/*
 * Drives the arc link object through its guest addresses, with the engine routines around it
 * replaced by fakes that write a line into a shared call log. The fixture lays out a fixed scene,
 * this object at the origin and the linked one 20 units along x, so that expected positions and
 * distances can be worked out by hand. Each test then sets the object's fields directly, runs one
 * routine and compares the log, which checks the order of calls as well as their arguments.
 * Helpers add heroes and sessions to the player slots for the tests that need them.
 */
#include "title/world/arc_link_object.h"

#include <cmath>
#include <memory>

#include "title/world/test_level_hazards.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using test_hazards::HazardTest;
using test_hazards::HzHex;
using test_hazards::HzNum;

class ArcLinkObjectTest : public HazardTest {
 protected:
  // Plants the tuning values before any test runs, since the code reads them from guest memory.
  // The push distance becomes 4 and the hurt distance 9, both squared, so a hero is pushed within
  // 2 units of the arc and hurt within 3.
  void SetUp() override {
    HazardTest::SetUp();
    const std::vector<std::pair<uint32_t, float>> constants = {
        {0x1B47FC, -1.0f}, {0x1B49DC, 2.0f},  {0x1B49F4, 3.0f},  {0x1BEF34, 4.0f},  {0x1B4990, 0.5f},
        {0x1C76CC, 9.0f},  {0x1B4A68, 6.0f},  {0x1B4A04, 0.25f}, {0x1B4A0C, 0.125f}};
    for (const auto& [a, v] : constants) PlantF32(a, v);
    FakeSounds();
    FakeBase();
    FakeEmit();
    FakeRandomDirection();
    render = Alloc(48);
    // Every stub of this object and its members checks it is asked of its own.
    memory::Store32(render, Table({{10, Stub<void(uint32_t, uint32_t)>([this](uint32_t r, uint32_t v) {
                                      EXPECT_EQ(r, render);
                                      Log("colour a " + HzHex(v));
                                    })},
                                   {12, Stub<void(uint32_t, uint32_t)>([this](uint32_t r, uint32_t v) {
                                      EXPECT_EQ(r, render);
                                      Log("colour b " + HzHex(v));
                                    })}}));
    // Slot 38 hands out the render part, and the 176 bytes are the full size of the object.
    self = MakeObject(176, {0.0f, 0.0f, 0.0f}, {{38, Stub<uint32_t(uint32_t)>([this](uint32_t o) {
                                                   EXPECT_EQ(o, self);
                                                   return render;
                                                 })}});
    linked = MakeObject(96, {20.0f, 0.0f, 0.0f});
    // Model points: this object's n at (0, n, 1); the linked object's n at (20, n, 1).
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [this](uint32_t out, uint32_t o, int32_t n) {
      Log("node " + std::string(o == self ? "self " : o == linked ? "linked " : "other ") + std::to_string(n));
      memory::Ref<math::Vec3f>(out) = {o == linked ? 20.0f : 0.0f, float(n), 1.0f};
      return out;
    });
    // Swaps 0 with 1 and 3 with 4 and leaves 2 alone. A routine that skipped the mapping would ask
    // for the wrong linked points, while the hero pass still gets a level arc along y = 2.
    Fake<Thiscall, int32_t(uint32_t, int32_t)>(0xFD445, [this](uint32_t o, int32_t n) {
      EXPECT_EQ(o, self);
      return n == 0 ? 1 : n == 2 ? 2 : n == 3 ? 4 : n == 4 ? 3 : 0;
    });
    // Any nonzero handle resolves to the linked object, so a test may store whatever value it
    // likes. An empty handle yields a fixed address that is not the linked object.
    Fake<Cdecl, uint32_t(uint32_t)>(0xCE880, [this](uint32_t h) { return memory::Load32(h) ? linked : 0x44F340u; });
    Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [this](uint32_t o, int32_t r) {
      EXPECT_EQ(o, self);
      Log("activation " + std::to_string(r));
      return active;
    });
    // The side direction the sparks are measured against in Update.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22EDD, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, self);
      memory::Ref<math::Vec3f>(out) = {0.0f, -1.0f, 0.0f};
      return out;
    });
    // The input is copied before the output is written, because the code under test passes the
    // same address for both.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      const math::Vec3f a = memory::Ref<math::Vec3f>(v);
      const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
      memory::Ref<math::Vec3f>(out) = {a.x / n, a.y / n, a.z / n};
      return out;
    });
    Fake<Thiscall, double(uint32_t)>(0x22C54, [](uint32_t v) {
      const math::Vec3f a = memory::Ref<math::Vec3f>(v);
      return std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
    });
    // The last four arguments are logged as one sum. They are unsigned and expected to be zero, so
    // the line ends in 0.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t k, uint32_t u, uint32_t o1, uint32_t o2,
                        uint32_t i) {
          EXPECT_EQ(a, self);
          Log("damage " + HzHex(t) + " " + HzNum(lo) + " " + HzNum(hi) + " " + HzHex(k) + " " +
              std::to_string(u + o1 + o2 + i));
          return 1u;
        });
  }
  ArcLinkObject& A() { return memory::Ref<ArcLinkObject>(self); }
  void Update() { Call<Thiscall, void(uint32_t)>(0x101FF5, self); }
  // Puts a hero into a player slot with the three members the pass asks for. Slots lie 184 bytes
  // apart: the index is the leading word, the hero sits at 0x6C and the session at 0x70. low
  // becomes the low half of the state mask, which is how a test marks a hero to be passed over.
  uint32_t Hero(int slot, math::Vec3f at, uint32_t index, uint32_t low = 0) {
    const uint32_t list = Alloc(16), value = Alloc(16), part = Alloc(16);
    memory::Store32(list, Table({{12, Stub<void(uint32_t, float)>([this, slot, list](uint32_t l, float v) {
                                   EXPECT_EQ(l, list);
                                   Log("hero " + std::to_string(slot) + " factor " + HzNum(v));
                                 })}}));
    // With the planted damage factor of 0.125, a maximum of 80 makes the expected damage 10. Each
    // query leaves a line, so the log shows how often it was asked.
    memory::Store32(value, Table({{7, Stub<double(uint32_t)>([this, value](uint32_t v) {
                                    EXPECT_EQ(v, value);
                                    Log("maximum");
                                    return 80.0;
                                  })}}));
    memory::Store32(part, Table({{12, Stub<void(uint32_t, uint32_t)>([this, slot, part](uint32_t p, uint32_t v) {
                                   EXPECT_EQ(p, part);
                                   Log("hero " + std::to_string(slot) + " tint " + HzHex(v));
                                 })}}));
    // The member stubs have to exist before the object they belong to, so they hold a pointer to a
    // cell that receives the hero's address once it is made. The heroes vector owns the cells and
    // keeps them alive as long as the stubs can be called.
    uint32_t* hero = new uint32_t(0);
    heroes.emplace_back(hero);
    const auto member = [this, hero](uint32_t m) {
      return Stub<uint32_t(uint32_t)>([hero, m](uint32_t o) {
        EXPECT_EQ(o, *hero);
        return m;
      });
    };
    const uint32_t h = *hero = MakeObject(96, at, {{38, member(part)}, {40, member(value)}, {41, member(list)}});
    memory::Ref<core::GameObject>(h).stateMaskLow = low;
    const uint32_t s = 0x44A820 + 184 * uint32_t(slot);
    memory::Store32(s, index);
    memory::Store32(s + 0x6C, h);
    return h;
  }
  // Gives a slot a session that answers slot 14 with on and logs the vector and factor it receives
  // through slot 12.
  uint32_t Session(int slot, uint8_t on) {
    const uint32_t o = Alloc(16);
    memory::Store32(o, Table({{14, Stub<uint8_t(uint32_t)>([on, o](uint32_t s) {
                                 EXPECT_EQ(s, o);
                                 return on;
                               })},
                              {12, Stub<void(uint32_t, uint32_t, float)>([this, o](uint32_t s, uint32_t p, float k) {
                                 EXPECT_EQ(s, o);
                                 const math::Vec3f v = memory::Ref<math::Vec3f>(p);
                                 Log("push " + HzNum(v.x) + "," + HzNum(v.y) + "," + HzNum(v.z) + " " + HzNum(k));
                               })}}));
    memory::Store32(0x44A820 + 184 * uint32_t(slot) + 0x70, o);
    return o;
  }

  uint32_t self = 0, linked = 0, render = 0;
  // What the activation fake answers; a test clears it to play an object out of range.
  bool active = true;
  std::vector<std::unique_ptr<uint32_t>> heroes;  // each hero's address, for its slots' checks
};

TEST_F(ArcLinkObjectTest, Constructs) {
  // Fills everything behind the group part with a pattern, so a field that Construct leaves alone
  // can be told from one it sets to zero.
  memory::FillGuest(self + 152, 0x6B, 24);
  Fake<Thiscall, uint32_t(uint32_t)>(0x13C80, [this](uint32_t h) {
    Log(h == self + 160 ? "handle init" : "handle elsewhere");
    memory::Store32(h, 0);
    return h;
  });
  PlantString(0x1C7610, "link");
  const uint32_t position = Alloc(12);
  memory::Ref<math::Vec3f>(position) = {1.0f, 2.0f, 3.0f};
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
                0x101D84, self, 0x4E4E, 0x1234, position, Properties({"link=gate"}))),
            self);
  EXPECT_EQ(memory::Load32(self), 0x1C761Cu);
  EXPECT_EQ(A().enabled, 1);
  EXPECT_EQ(A().loopHandle, -1);
  EXPECT_EQ(A().loopItem, 0u);
  EXPECT_EQ(A().unused172, 0x6B6B6B6Bu);
  EXPECT_EQ(memory::ReadGuestCString(A().linkName, 8), "gate");
  // The comparison stops after the position; the rest of that line is not checked.
  EXPECT_EQ(calls[0].substr(0, 17), "group 4E4E 1,2,3 ");
  // Checks order as well as content: the handle is set up before the state mask changes, and the
  // pack is loaded last. The mask line shows just the two added bits, one in each half.
  EXPECT_EQ((std::vector<std::string>(calls.begin() + 1, calls.end())),
            (std::vector<std::string>{"handle init", "mask " + HzHex(self) + " 2000 20", "list 10 " + HzHex(self),
                                      "load pack 1C6AF4"}));
}

TEST_F(ArcLinkObjectTest, DrawsTheArcToTheLinkedObject) {
  // The object's random floats: 0.75 for r1, 0.375 for r2, in turn.
  int draws = 0;
  Fake<Thiscall, double(uint32_t)>(0x5A07F, [this, &draws](uint32_t o) {
    EXPECT_EQ(o, self);
    return draws++ % 2 == 0 ? 0.75 : 0.375;
  });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
    EXPECT_EQ(o, self);
    memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
    return out;
  });
  Fake<Thiscall, void(uint32_t)>(0xD9277, [this](uint32_t o) {
    EXPECT_EQ(o, self);
    Log("prepare");
  });
  std::vector<std::string> lines;
  Fake<Cdecl, void(float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                   uint32_t, uint32_t, uint32_t)>(
      0x5E834, [&](float ax, float ay, float az, float bx, float by, float bz, uint32_t r1, uint32_t g1, uint32_t b1,
                   uint32_t a1, uint32_t r2, uint32_t g2, uint32_t b2, uint32_t a2, uint32_t v) {
        lines.push_back(HzNum(ax) + "," + HzNum(ay) + "," + HzNum(az) + " " + HzNum(bx) + "," + HzNum(by) + "," +
                        HzNum(bz) + " " + std::to_string(r1) + std::to_string(g1) + std::to_string(b1) +
                        std::to_string(a1) + " " + std::to_string(r2) + std::to_string(g2) + std::to_string(b2) +
                        std::to_string(a2) + " " + std::to_string(v));
      });
  A().enabled = 1;
  Call<Thiscall, void(uint32_t)>(0x101E11, self);
  // Enabled but not linked: the colour is set and the object prepared, with no line queued.
  EXPECT_EQ(calls, (std::vector<std::string>{"colour a 3200", "prepare"}));
  EXPECT_TRUE(lines.empty());
  // Not a real object address; the handle fake only looks at whether the value is zero.
  A().linked = 0x5151;
  Call<Thiscall, void(uint32_t)>(0x101E11, self);
  // Five points with 25 lines each, and two random floats per line make the 250 draws below.
  ASSERT_EQ(lines.size(), 125u);
  // r1 = 1.5, r2 = -0.25: w = normalise(1.5 - 1, 0, -0.25) x 2; point 0 pairs with the linked point 1.
  EXPECT_EQ(draws, 250);
  // 0.3125 is 0.5 squared plus 0.25 squared. That puts wx near 1.789 and wz near -0.894, so the
  // line runs from about (1.789, 0, 0.106) to (21.789, 1, 0.106), shifted alike at both ends.
  const float n = std::sqrt(0.3125f), wx = 0.5f / n * 2.0f, wz = -0.25f / n * 2.0f;
  EXPECT_EQ(lines[0], HzNum(wx) + ",0," + HzNum(1.0f + wz) + " " + HzNum(20.0f + wx) + ",1," + HzNum(1.0f + wz) +
                          " 02550128 02550128 0");
  // One lookup for 25 lines: the end points are fetched per point, not per line.
  EXPECT_EQ(Count("node linked 1"), 1);
  EXPECT_EQ(Count("node linked 3"), 1);  // for point 4
  // The handle is still set, so it is the switch alone that suppresses the colour and the lines.
  A().enabled = 0;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0x101E11, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"prepare"}));
}

TEST_F(ArcLinkObjectTest, SetEnabled) {
  A().enabled = 1;
  A().loopHandle = 0x31;
  A().loopItem = 0x99;
  Hero(0, {0, 0, 0}, 0);
  // Slot 1 is left without a hero, so the round with two players has to step over an empty slot.
  memory::Store32(0x44A820 + 184 + 0x6C, 0);
  // With a count of 0 the hero in slot 0 keeps its factor, which shows that the player count
  // bounds the loop and not the slots in use.
  for (int32_t count : {0, 2}) {
    PlantU32(0x1E0010, uint32_t(count));
    calls.clear();
    // The previous round left -1 here, and the stop line needs a handle to name. 0x31 is logged in
    // decimal as 49.
    A().loopHandle = 0x31;
    Call<Thiscall, void(uint32_t, uint32_t)>(0xFD39A, self, 0);
    std::vector<std::string> want;
    if (count) want.push_back("hero 0 factor 1");
    for (const char* s : {"stop 49", "find item 1C6AF4 1C6B04 1", "play 76B04 0,0,0 1"}) want.push_back(s);
    EXPECT_EQ(calls, want);
    EXPECT_EQ(A().enabled, 0);
    EXPECT_EQ(A().loopHandle, -1);
    EXPECT_EQ(A().loopItem, 0u);
  }
  calls.clear();
  // Any nonzero flag counts as on, and the empty log shows that enabling calls nothing.
  Call<Thiscall, void(uint32_t, uint32_t)>(0xFD39A, self, 3);
  EXPECT_EQ(A().enabled, 1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ArcLinkObjectTest, UpdateLinksByNameAndSprays) {
  A().enabled = 1;
  A().linkName = AllocString("gate");
  // Zero stands for a failed search; the test changes it later to let the name be found.
  uint32_t found = 0;
  Fake<Cdecl, uint32_t(uint32_t)>(0x5946D, [&](uint32_t n) {
    Log("find " + memory::ReadGuestCString(n, 8));
    return found;
  });
  // Stores the object's address as the handle, so a later update sees the link as filled.
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xD0246, [this](uint32_t h, uint32_t t) {
    Log("handle set " + HzHex(t));
    memory::Store32(h, t);
  });
  directions = {{1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}};
  // 7 is not a multiple of 15, which keeps the hero pass out of this test.
  PlantU32(0x2AFD58, 7);
  Update();
  // No object of that name: the handle stays empty, the sound still starts.
  EXPECT_EQ(Matching("find"), (std::vector<std::string>{"find gate", "find item 1C6AF4 1C76D0 1"}));
  EXPECT_EQ(Matching("hold"), (std::vector<std::string>{"hold 80"}));
  // Five points, each with one point particle and ten sparks.
  EXPECT_EQ(Count("emit"), 55);
  EXPECT_EQ(Count("emit 453530"), 5);
  // Sparks away from the side (0, -1, 0): (3, 0, 0) stays, (0, -3, 0) is turned round.
  EXPECT_EQ(Matching("emit 453588")[0], "emit 453588 0,0,1 3,0,0 0");
  // The minus signs on the zeros come from negating the whole vector. The spark before it has a
  // product of exactly 0 with the side and is therefore left as it was.
  EXPECT_EQ(Matching("emit 453588")[1], "emit 453588 0,0,1 -0,3,-0 0");
  // The handle stayed empty after the failed search, so this update asks for the name again and
  // fills it.
  found = linked;
  calls.clear();
  Update();
  EXPECT_EQ(Count("find gate"), 1);
  EXPECT_EQ(Count("find item"), 0);  // already looked up
  EXPECT_EQ(A().linked, linked);
  calls.clear();
  Update();
  // With the link filled, neither the object nor the sample is looked up any more.
  EXPECT_EQ(Count("find"), 0);
  // Disabled or inactive: only the activation.
  for (int k = 0; k < 2; ++k) {
    // The first round is disabled but in range, the second enabled but out of range; each
    // condition has to stop the update by itself.
    A().enabled = k;
    active = k == 0;
    calls.clear();
    Update();
    EXPECT_EQ(calls, (std::vector<std::string>{"activation 600"}));
  }
}

TEST_F(ArcLinkObjectTest, OneHeroPassPerFifteenthTick) {
  A().enabled = 1;
  A().linked = linked;
  A().loopItem = 0x99;
  // x = 5 lies within the arc's 20 units, so the hero is inside the band. Its offset of 98 is far
  // beyond the hurt distance, which makes the restored factor a visible sign that the pass ran.
  Hero(0, {5.0f, 100.0f, 0.0f}, 0);  // far off the arc: factor 1.0
  // 14 and 16 sit on either side of a hit, and -15 leaves a remainder of 0 as well, so a negative
  // tick triggers the pass too.
  for (int32_t tick : {14, 15, 16, 30, -15, 45}) {
    PlantU32(0x2AFD58, uint32_t(tick));
    calls.clear();
    Update();
    EXPECT_EQ(Count("node linked"), tick % 15 == 0 ? 1 : 0) << tick;
    EXPECT_EQ(Count("hero 0 factor 1"), tick % 15 == 0 ? 1 : 0) << tick;
  }
  // No link: no pass.
  A().linked = 0;
  // The tick is still 45, so the pass is due and only the empty handle holds it back. Clearing the
  // name keeps Update from searching for a link.
  A().linkName = 0;
  calls.clear();
  Update();
  EXPECT_EQ(Count("node linked"), 0);
  EXPECT_EQ(Count("hero"), 0);
}

TEST_F(ArcLinkObjectTest, HeroesAcrossTheArc) {
  A().enabled = 1;
  A().linked = linked;
  A().loopItem = 0x99;
  // Tick 0 divides by 15, so each update in this test runs the pass.
  PlantU32(0x2AFD58, 0);
  // The arc runs from (0, 2) to (20, 2): L = 20, D = (1, 0, 0); w is the squared offset in y.
  struct Case {
    math::Vec3f at;
    uint32_t index;
    std::vector<std::string> want;
  };
  // Offsets of 2 and 2.5 give w = 4 and 6.25, both under 9. Index 0 gets the slow factor, the tint
  // and 80 x 0.125 = 10 damage; index 1 gets the fixed 6. Outside the band a hero gets nothing at
  // all, not even the factor.
  const std::vector<Case> cases = {
      {{-20.0f, 4.0f, 0.0f}, 1, {"damage HERO 6 6 80 0"}},  // behind, at -L: inside the band
      {{20.0f, 4.0f, 0.0f}, 1, {"damage HERO 6 6 80 0"}},   // at +L
      {{-20.5f, 2.0f, 0.0f}, 1, {}},
      {{20.5f, 2.0f, 0.0f}, 1, {}},
      {{10.0f, 5.0f, 0.0f}, 1, {}},                         // w = 9 is not below 9
      {{10.0f, 5.0f, 0.0f}, 0, {"hero 0 factor 1"}},
      {{10.0f, 4.5f, 0.0f}, 0, {"hero 0 factor 0.25", "hero 0 tint 80003200", "maximum", "maximum",
                                "damage HERO 10 10 80 0"}},
      {{10.0f, 4.5f, 0.0f}, 1, {"damage HERO 6 6 80 0"}},
  };
  for (const Case& k : cases) {
    // Each case replaces the hero in slot 0, and the log is cleared afterwards so that only the
    // update counts.
    const uint32_t h = Hero(0, k.at, k.index);
    calls.clear();
    Update();
    std::vector<std::string> got;
    for (const auto& s : calls)
      if (s.rfind("hero", 0) == 0 || s.rfind("damage", 0) == 0 || s == "maximum") got.push_back(s);
    std::vector<std::string> want = k.want;
    // The hero's address is known only once it has been made, so the expected lines carry a
    // placeholder that is filled in here.
    for (auto& s : want)
      if (s.find("HERO") != std::string::npos) s.replace(s.find("HERO"), 4, HzHex(h));
    EXPECT_EQ(got, want) << k.at.x << "," << k.at.y << " " << k.index;
  }
  // A dead hero is passed over; an active session within the push distance gets the push instead.
  Hero(0, {10.0f, 3.0f, 0.0f}, 1, 0x800000);
  calls.clear();
  Update();
  EXPECT_EQ(Count("damage"), 0);
  // The same spot without the bit. w = 1 is below both limits, so the single push with no damage
  // shows which test comes first.
  Hero(0, {10.0f, 3.0f, 0.0f}, 1);
  Session(0, 1);
  calls.clear();
  Update();
  // The hero is at y = 3 and the arc at y = 2, which leaves (0, 1) as the offset. The -0 comes
  // from negating a zero product.
  EXPECT_EQ(Matching("push"), (std::vector<std::string>{"push 0,1,-0 0.5"}));
  EXPECT_EQ(Count("damage"), 0);
}

TEST_F(ArcLinkObjectTest, HeroPassIsNoEntry) {
  // Fetched by its address from the dispatch table, the way a guest jump would reach it.
  EXPECT_GUEST_TRAP(dispatch::FindFunction(0x1021B9)(c), "continuation");
}

TEST_F(ArcLinkObjectTest, DeletingDestructor) {
  Fake<Cdecl, uint32_t(uint32_t)>(0x528A8, [this](uint32_t h) {
    Log(h == self + 160 ? "release handle" : "release elsewhere");
    return 0u;
  });
  // Logs the base destructor, so its place between the release and the delete can be checked.
  Fake<Thiscall, void(uint32_t)>(0x108795, [this](uint32_t o) { Log(o == self ? "~group" : "~group other"); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log(o == self ? "delete" : "delete other"); });
  A().loopHandle = 0x31;
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x103545, self, 1)), self);
  EXPECT_EQ(calls, (std::vector<std::string>{"release handle", "~group", "delete"}));
  calls.clear();
  // With bit 0 clear the object is torn down but its memory is kept, so the delete line is absent.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x103545, self, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"release handle", "~group"}));
}

}  // namespace
}  // namespace world
