/*
 * Checks the shared world-object routines by calling them through their entry addresses, with the
 * routines they call in turn replaced by fakes. Fakes that stand for an effect append a line with
 * their arguments to the inherited `calls` log, and the tests compare that log, return values and
 * guest memory with what is expected. SetUp plants the constants and installs the fakes for the
 * damage and spark tests, while the deletion tests add their own for the destructors and the free.
 * A test clears `calls` before a step it wants to check alone.
 */
#include "title/world/world_class_routines.h"

#include <cmath>
#include <deque>

#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::FakeObject;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

class WorldClassRoutinesTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    // The planted numbers keep the expected results round: the radius of 10 turns the direction
    // (0, 0.6, 0.8) into offsets of 6 and 8, and a height of 4 times 0.5 lifts by 2.
    PlantF32(0x1B49DC, 0.5f);
    PlantF32(0x1B7B10, 10.0f);
    PlantF32(0x1B47FC, -1.0f);
    PlantF32(0x1B6168, 7.0f);
    PlantF32(0x1B4990, 0.25f);
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      Log("draw " + Hex(o));
      // An empty queue yields 0, so a test queues just the draws it cares about. 0 also passes the
      // one-in-ten chance, so a test that wants no segment must queue a draw.
      const int32_t r = draws.empty() ? 0 : draws.front();
      if (!draws.empty()) draws.pop_front();
      return r;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [](uint32_t, uint32_t out) {
      // The point has length 5, so the logged positions come out wrong unless the direction is
      // normalised before use.
      memory::Ref<math::Vec3f>(out) = {0.0f, 3.0f, 4.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& a = memory::Ref<math::Vec3f>(v);
      const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
      a = {a.x / n, a.y / n, a.z / n};
      // The result is stored in the input as well as in `out`; the spark code passes one address
      // for both.
      memory::Ref<math::Vec3f>(out) = a;
      return out;
    });
    Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x6A6A0u; });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, int32_t, int32_t, float, float, int32_t, int32_t, int32_t,
                        uint32_t)>(0x2C04D, [this](uint32_t m, uint32_t a, uint32_t b, int32_t life, int32_t width,
                                                   float pa, float pb, int32_t bl, int32_t gr, int32_t rd, uint32_t t) {
      const math::Vec3f& p = memory::Ref<math::Vec3f>(a);
      const math::Vec3f& q = memory::Ref<math::Vec3f>(b);
      Log("segment " + Hex(m) + " " + Num(p.x) + " " + Num(p.y) + " " + Num(p.z) + " " + Num(q.x) + " " + Num(q.y) +
          " " + Num(q.z) + " " + std::to_string(life) + " " + std::to_string(width) + " " + Num(pa) + " " + Num(pb) +
          " " + std::to_string(bl) + " " + std::to_string(gr) + " " + std::to_string(rd) + " " + Hex(t));
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                          float age) {
      const math::Vec3f& a = memory::Ref<math::Vec3f>(p);
      Log("emit " + Hex(def) + " " + Num(a.x) + " " + Num(a.y) + " " + Num(a.z) + " " + Hex(v) + " " + Num(age));
    });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
    Fake<Thiscall, void(uint32_t, float, float, float, int32_t)>(
        0x94184, [this](uint32_t s, float x, float y, float z, int32_t v) {
          Log("direction " + Hex(s) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + std::to_string(v));
        });
  }
  void Step(uint32_t self, uint32_t record) { Call<Thiscall, void(uint32_t, uint32_t)>(0xFE303, self, record); }
  std::deque<int32_t> draws;
};

TEST_F(WorldClassRoutinesTest, ModelPointForEachSlot) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 0}, {2, 2}, {3, 4}, {4, 3}, {5, 0}, {-1, 0}, {INT32_MIN, 0}};
  for (auto [slot, point] : cases) {
    // The self value points at nothing set up here, because the routine does not use it.
    EXPECT_EQ((Call<Thiscall, int32_t(uint32_t, int32_t)>(0xFD445, 0xCCCCCCCC, slot)), point) << slot;
  }
}

TEST_F(WorldClassRoutinesTest, HighStateFilterCases) {
  FakeObject& o = MakeObject();
  FakeObject& parent = MakeObject();
  const uint32_t handle = o.attachment + 4;
  struct Case {
    uint32_t high;
    bool isHeld, hangs, linked;
    uint32_t parentHigh;
    uint8_t want;
  } cases[] = {{0x50, true, false, false, 2, 1},   {0x50, false, false, false, 2, 0}, {0x10, true, false, false, 2, 0},
               {0x00, false, true, true, 0x12, 1}, {0x02, false, false, true, 0x12, 1}, {0x02, false, true, false, 2, 1},
               {0x02, false, true, true, 0x12, 0}, {0x02, false, true, true, 0x2, 1}};
  for (const Case& k : cases) {
    Game(o.address).stateMaskHigh = k.high;
    // 0x99990 is a nonzero held character that differs from the object, so the comparison itself
    // is tested and not just the zero check.
    PlantU32(0x453A3C, k.isHeld ? o.address : 0x99990);
    Mem(o.attachment).hangs = k.hangs;
    // Clears the link of the previous case, so that a case with `linked` false runs with an empty
    // handle.
    memory::Store32(handle, 0);
    if (k.linked) Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, handle, parent.address);
    Game(parent.address).stateMaskHigh = k.parentHigh;
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0xFE263, 0xCCCCCCCC, o.address)), k.want) << Hex(k.high);
  }
  Game(o.address).stateMaskHigh = 0x50;
  PlantU32(0x453A3C, 0);  // no held character: never the object
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint32_t)>(0xFE263, 0xCCCCCCCC, o.address)), 0);
}

TEST_F(WorldClassRoutinesTest, ValuePairDamageLosesValueAndRecordsTheDirection) {
  const uint32_t self = Alloc(128);
  const uint32_t values = self + 96;
  AdoptMember(values, hitPointsTable);
  FakeObject& owner = MakeObject();
  FakeObject& source = MakeObject();
  Place(source.address, 1, 2, 3);
  source.height = 4.0f;
  // 0x5100 is a marker: it is passed on to the faked hit-mark routine, which just logs it.
  Mem(owner.components).componentsByType[0x1DD714] = 0x5100;
  const uint32_t record = Alloc(36);
  const uint32_t holder = Alloc(8);
  // The record's first word leads to the holder, whose +4 later takes the source's handle; the
  // damage of 2 sits at +8.
  memory::Store32(record, holder);
  memory::StoreF32(record + 8, 2.0f);
  Mem(values).current = 5.0f;
  // no owner: only the value
  Step(self, record);
  EXPECT_EQ(Mem(values).current, 3.0f);
  EXPECT_EQ(Count("retire "), 0);
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, self + 88, owner.address);
  // no source in the record's object
  calls.clear();
  // Takes the value from 3 to 1 while the handle at `holder` + 4 is still zero.
  Step(self, record);
  EXPECT_EQ(Count("direction "), 0);
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, holder + 4, source.address);
  Game(source.address).stateMaskLow = ~0x40000000u;  // every bit but the one that keeps the point
  calls.clear();
  Step(self, record);  // 1 - 2: retired
  EXPECT_EQ(Mem(values).current, -1.0f);
  EXPECT_TRUE(Called("retire " + Hex(self)));
  EXPECT_TRUE(Called("direction 5100 1 2 5 20"));  // raised by 4 x 0.5
  Game(source.address).stateMaskLow = 0x40000000;
  calls.clear();
  // The value is already below zero, yet the mark is still made, now at the source's own z of 3.
  Step(self, record);
  EXPECT_TRUE(Called("direction 5100 1 2 3 20"));
  Mem(owner.components).componentsByType.clear();
  calls.clear();
  Step(self, record);
  EXPECT_EQ(Count("direction "), 0);
}

TEST_F(WorldClassRoutinesTest, ArcSparksDrawFirstAndSometimesAddASegment) {
  FakeObject& o = MakeObject();
  Place(o.address, 100, 200, 300);
  PlantU32(0x2C44EC, 1);
  Call<Thiscall, void(uint32_t)>(0xFF742, o.address);
  // The empty log shows that not even the first draw was made.
  EXPECT_TRUE(calls.empty());
  PlantU32(0x2C44EC, 0);
  draws = {0x10000 + 110};  // 110 % 100 = 10: no segment
  Call<Thiscall, void(uint32_t)>(0xFF742, o.address);
  EXPECT_EQ(calls.front(), "draw " + Hex(o.address));
  EXPECT_EQ(Count("segment "), 0);
  // The fake direction is fixed, so all twenty sparks share one point: 200 + 6 and 300 + 8.
  EXPECT_EQ(Count("emit 452FB0 100 206 308 2AFA3C 0"), 20);
  for (auto [second, life] : {std::pair{14, 44}, std::pair{15, 30}, std::pair{0, 30}}) {
    // 0x20009 tests the 16-bit mask too: masked it is 9 and passes, while unmasked 131081 would
    // leave 81.
    draws = {0x20009, second};  // 9: a segment
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xFF742, o.address);
    EXPECT_EQ(Matching("segment "), (std::vector<std::string>{"segment 6A6A0 100 206 308 100 194 292 " +
                                                              std::to_string(life) + " 100 7 0.25 255 100 120 0"}));
    EXPECT_EQ(Count("emit "), 20);
  }
}

TEST_F(WorldClassRoutinesTest, DispenserDeletesThroughEitherBase) {
  Fake<Thiscall, void(uint32_t)>(0xFDF7B, [this](uint32_t o) { Log("dispenser.dtor " + Hex(o)); });
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("free " + Hex(o)); });
  const uint32_t self = Alloc(720);
  for (uint32_t flags : {0u, 1u}) {
    calls.clear();
    // Enters through the second base; the log and the return value must name the start of the
    // object, not +248.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xFE6C7, self + 248, flags)), self);
    std::vector<std::string> want = {"dispenser.dtor " + Hex(self)};
    if (flags) want.push_back("free " + Hex(self));
    EXPECT_EQ(calls, want);
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x102CE3, self, flags)), self);
    EXPECT_EQ(calls, want);
  }
}

TEST_F(WorldClassRoutinesTest, DeletingDestructorsOfTheOtherClasses) {
  for (auto [at, name] : {std::pair{0xFE6A6u, "carrier"}, std::pair{0xFE8B7u, "child"}, std::pair{0x102E72u, "grid"},
                          std::pair{0x105094u, "holder"}, std::pair{0x108795u, "group"}, std::pair{0x10513Au, "part"},
                          std::pair{0x5D7EAu, "base"}}) {
    // A structured binding cannot be captured by a lambda before C++20, so the name is copied to a
    // string that the lambda then owns.
    const std::string label = name;
    Fake<Thiscall, void(uint32_t)>(at, [this, label](uint32_t o) { Log(label + " " + Hex(o)); });
  }
  Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("free " + Hex(o)); });
  const uint32_t self = Alloc(400);
  const struct {
    uint32_t at;
    std::vector<std::string> steps;
  } cases[] = {{0xFE6EE, {"base " + Hex(self)}},
               {0x102F5A, {"carrier " + Hex(self)}},
               {0x102FCA, {"child " + Hex(self)}},
               {0x103570, {"grid " + Hex(self)}},
               {0x10243D, {"holder " + Hex(self + 152), "group " + Hex(self)}},
               {0x1027D1, {"part " + Hex(self + 120), "base " + Hex(self)}}};
  for (const auto& k : cases) {
    // 3 has bit 0 and another bit set, which shows that the free tests the bit and does not
    // compare the flags with 1.
    for (uint32_t flags : {0u, 3u}) {
      // Marks the first word, to show below that among these classes just the area emitter writes
      // its vtable there; the faked base destructor leaves it in place.
      memory::Store32(self, 0x5A5A5A5A);
      calls.clear();
      EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(k.at, self, flags)), self);
      std::vector<std::string> want = k.steps;
      if (flags & 1) want.push_back("free " + Hex(self));
      EXPECT_EQ(calls, want) << Hex(k.at);
      EXPECT_EQ(memory::Load32(self), k.at == 0xFE6EE ? 0x1C6F7Cu : 0x5A5A5A5Au) << Hex(k.at);
    }
  }
}

}  // namespace
}  // namespace world
