/*
 * Tests the spinning object by calling its routines at their guest addresses while fakes stand in
 * for the engine routines around it. Each fake appends a line to a shared call log, and the tests
 * compare that log and the object's fields with expected values. The base fixture plants the
 * constants and builds an object; a second fixture arms it and adds the motion tables and event
 * fakes that React needs. Because order matters in the log, most checks clear it just before the
 * call under test.
 */
#include "title/world/spinning_object.h"

#include <cmath>

#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::FakeObject;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

// Holds the planted constants and the fakes shared by all tests here. Build has to run before S,
// Step or a direct call, since it creates the object they work on.
class SpinningObjectTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    // Copies 64 slots of the shared fake table to the address the constructor installs, so virtual
    // calls on the built object land in the fakes.
    for (uint32_t i = 0; i < 64; ++i) PlantU32(kSpinningObjectVtable + 4 * i, memory::Load32(objectTable + 4 * i));
    // The values are small and exact in binary, so sums and logged numbers can be compared without
    // a tolerance. Speed 3 less 1 per step meets the rest speed 0 exactly.
    PlantF32(0x1C6568, 12.0f);  // first stored height
    PlantF32(0x1B4798, 3.0f);   // first speed
    PlantF32(0x1B58D8, 1.0f);   // deceleration
    PlantF32(0x1B3D48, 0.0f);   // rest speed
    PlantF32(0x1B4E80, -2.0f);  // landed speed
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B49F4, 4.0f);
    PlantF32(0x1B4A24, 0.25f);
    PlantF32(0x1B4950, 0.5f);
    PlantF32(0x1B5904, 9.0f);
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0xDA58E, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("world " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          Game(self).position = {x, y, z};
          // Bit 0x400 is set here so that the constructor has something to clear; 0x10000 and the
          // high half are there as bits to be kept.
          Game(self).stateMaskLow = 0x10400;
          Game(self).stateMaskHigh = 2;
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(0xD9E96, [this](uint32_t o) { Log("world.dtor " + Hex(o)); });
    Fake<Thiscall, void(uint32_t)>(0xDB4D8, [this](uint32_t o) { Log("world.update " + Hex(o)); });
    Fake<Thiscall, void(uint32_t)>(0xDABA7, [this](uint32_t o) { Log("world.draw " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("free " + Hex(o)); });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13CB4, [this](uint32_t r, uint32_t o) {
      Log("record " + Hex(o));
      // Zeroing the record makes the mark at +16 read 0 unless the code under test writes it. The
      // address is kept for the destructor fake and the log.
      memory::FillGuest(r, 0, 36);
      record = r;
      return r;
    });
    Fake<Thiscall, void(uint32_t)>(0x13CF1, [this](uint32_t r) {
      // Checks that the record destroyed is the one built last.
      EXPECT_EQ(r, record);
      Log("record.dtor");
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xDBD5E, [this](uint32_t o, uint32_t r) {
      // Prints the word record for the object's own record and an address for one passed in from
      // outside, so the log tells the two sources apart.
      Log("living " + Hex(o) + " " + (r == record ? "record" : Hex(r)) + " " + Num(memory::LoadF32(r + 8)) + " " +
          Hex(memory::Load32(r + 16)));
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5C83C, [this](uint32_t o, uint32_t d, uint32_t ignore, uint32_t narrow, uint32_t contact, uint32_t quiet) {
          // One check for four arguments: the OR is zero only if each of them is zero.
          EXPECT_EQ(ignore | narrow | contact | quiet, 0u);
          const math::Vec3f v = memory::Ref<math::Vec3f>(d);
          Log("move " + Hex(o) + " " + Num(v.x) + " " + Num(v.y) + " " + Num(v.z));
        });
  }
  uint32_t Build() {
    const uint32_t self = Alloc(kSpinningObjectSize);
    // Fills the 40 bytes behind the base, offsets 248 to 287, with 0xCD, so a field the
    // constructor fails to write shows up as garbage instead of a lucky zero.
    memory::FillGuest(self + 248, 0xCD, 40);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0xFB3D6, self, 0x1C0101,
                                                                                           1.0f, 2.0f, 3.0f, 0x77)),
              self);
    // Members are attached after construction. The maximum of 10 is what turns into 14 in the
    // expected hit amounts.
    FakeObject& f = TrackObject(self);
    f.hitPoints = MakeMember(hitPointsTable);
    Mem(f.hitPoints).maximum = 10.0f;
    f.part = MakePart();
    return self;
  }
  SpinningObject& S(uint32_t self) { return memory::Ref<SpinningObject>(self); }
  void Step(uint32_t self) { Call<Thiscall, void(uint32_t)>(0x1011F9, self); }
  uint32_t record = 0;
};

TEST_F(SpinningObjectTest, ConstructionAndSpinThatWrapsBefore0xFFFE) {
  const uint32_t self = Build();
  EXPECT_EQ(memory::Load32(self), kSpinningObjectVtable);
  EXPECT_EQ(S(self).armed, 0);
  EXPECT_EQ(S(self).moving, 1);
  EXPECT_EQ(S(self).launched, 0);
  EXPECT_EQ(S(self).storedHeight, 12.0f);
  EXPECT_EQ(S(self).speed, 3.0f);
  EXPECT_EQ(S(self).reacted, 0u);
  EXPECT_EQ(S(self).words268[2], 0u);
  EXPECT_EQ(S(self).updates, 0);
  // Still the fill pattern: the constructor does not touch this word.
  EXPECT_EQ(S(self).word284, 0xCDCDCDCDu);
  EXPECT_EQ(Game(self).stateMaskLow, 0x10000u);
  EXPECT_TRUE(Called("world 1C0101 1 2 3 77"));
  S(self).armed = 1;
  int32_t want = 0;
  // 100 updates cover two resets, at the 44th and the 88th.
  for (int i = 0; i < 100; ++i) {
    Step(self);
    want += 1500;
    if (want >= 0xFFFE) want = 0;
    ASSERT_EQ(S(self).spin, want) << i;
  }
  S(self).spin = 0xFFFE - 1501;  // 65533 - 1 + 1500 = 0xFFFD stays
  Step(self);
  // The start value is 64033, so one step gives 65533, just under the limit of 65534.
  EXPECT_EQ(S(self).spin, 0xFFFD);
  Step(self);
  // The next step would give 67033, which is over the limit, and the spin restarts at 0 with no
  // remainder.
  EXPECT_EQ(S(self).spin, 0);
}

TEST_F(SpinningObjectTest, UnarmedExpiresFrom180AndIgnoresHits) {
  const uint32_t self = Build();
  // One update short of the lifetime: the counter stands at 179 and nothing may have happened yet.
  for (int i = 0; i < 179; ++i) Step(self);
  EXPECT_EQ(Count("living "), 0);
  Step(self);
  // maximum 10 + 4, dealt to itself through a record built for it
  EXPECT_EQ(Matching("living "), (std::vector<std::string>{"living " + Hex(self) + " record 14 0"}));
  Step(self);
  // The counter keeps growing, so update 181 sends a second record.
  EXPECT_EQ(Count("living "), 2);
  const uint32_t hit = Alloc(36);
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0xFB72B, self, hit);
  // An unarmed object drops the hit without calling anything.
  EXPECT_TRUE(calls.empty());
  S(self).armed = 1;
  Step(self);
  // The counter is at 182 here, yet an armed object does not expire.
  EXPECT_EQ(Count("living "), 0);
  Call<Thiscall, void(uint32_t, uint32_t)>(0xFB72B, self, hit);
  // The amount passes through as the 0 it held, and only the mark at +16 has been written. The log
  // shows the address because this is not the object's own record.
  EXPECT_EQ(Matching("living "), (std::vector<std::string>{"living " + Hex(self) + " " + Hex(hit) + " 0 10000000"}));
}

TEST_F(SpinningObjectTest, LaunchDeceleratesToRestThenLands) {
  const uint32_t self = Build();
  // Set by hand, so that Update can be tested without going through React.
  S(self).launched = 1;
  Step(self);
  Step(self);
  // The speed is lowered before the move, so the first move is 2 and not 3.
  EXPECT_EQ(Matching("move "), (std::vector<std::string>{"move " + Hex(self) + " 0 0 2", "move " + Hex(self) + " 0 0 1"}));
  EXPECT_EQ(S(self).moving, 1);
  Step(self);  // 0: rest
  EXPECT_EQ(S(self).moving, 0);
  // The object is at rest but still counts as launched until the next update.
  EXPECT_EQ(S(self).launched, 1);
  Step(self);
  EXPECT_EQ(S(self).speed, -2.0f);
  EXPECT_EQ(S(self).launched, 0);
  // The third step moved by 0 and the landing step did not move, hence three moves over four
  // updates.
  EXPECT_EQ(Count("move "), 3);
}

// Adds what React needs: an armed object, a motion member with a vector getter and setter, record
// slots on the embedded members, and another object to strike.
class SpinningReactTest : public SpinningObjectTest {
 protected:
  void SetUp() override {
    SpinningObjectTest::SetUp();
    self = Build();
    S(self).armed = 1;
    motion = Alloc(16);
    // Slot 4 sets and slot 5 gets. The getter returns 1, 2, 6 on each call, so scaling z by 0.5
    // logs 1 2 3 every time and does not build up between reactions.
    memory::Store32(motion, SlotTable({{4, Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>(
                                               [this](uint32_t m, uint32_t owner, uint32_t v) {
                                                 EXPECT_EQ(m, motion);
                                                 Log("setVector " + Hex(owner) + " " + Num(memory::LoadF32(v)) + " " +
                                                     Num(memory::LoadF32(v + 4)) + " " +
                                                     Num(memory::LoadF32(v + 8)));
                                               })},
                                           {5, Stub<Thiscall, uint32_t(uint32_t, uint32_t)>([this](uint32_t m,
                                                                                                   uint32_t out) {
                                              EXPECT_EQ(m, motion);
                                              memory::Ref<math::Vec3f>(out) = {1.0f, 2.0f, 6.0f};
                                              return out;
                                            })}}));
    Obj(self).motion = motion;
    // The reference record reaches MemberB (+156) and MemberD (+144), each asked of itself.
    memory::Store32(self + 156, SlotTable({{3, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t r) {
                                              EXPECT_EQ(m, self + 156);
                                              Log("motion.record " + Hex(memory::Load32(r + 4)));
                                            })}}));
    // Both tables are written after Build, as construction could otherwise overwrite them.
    memory::Store32(self + 144, SlotTable({{1, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t m, uint32_t r) {
                                              EXPECT_EQ(m, self + 144);
                                              Log("holder.record " + Hex(memory::Load32(r + 4)));
                                            })}}));
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0xD7450, [this](uint32_t r, uint32_t sender, uint32_t code, uint32_t o) {
          Log("ref " + Hex(sender) + " " + Hex(code) + " " + Hex(o));
          memory::FillGuest(r, 0, 20);
          // Sender at +0 and code at +4; the two record fakes read the code back from +4 to show
          // which event reached them.
          memory::Store32(r, sender);
          memory::Store32(r + 4, code);
          return r;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t k, uint32_t extra, uint32_t amountOut,
                        uint32_t resultOut, uint32_t impulse) {
          // Again an OR stands for four separate zero checks.
          EXPECT_EQ(extra | amountOut | resultOut | impulse, 0u) << "no further flags, no outputs, no impulse";
          Log("strike " + Hex(t) + " " + Hex(a) + " " + Num(lo) + " " + Num(hi) + " " + Hex(k));
          return 0u;
        });
    other = MakeObject().address;
    // Drops what Build and the setup logged.
    calls.clear();
  }
  void React(uint32_t flags) {
    // Each reaction starts with an empty log, so an expected list covers that one call; object
    // state carries over between calls.
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0x1033C6, self, flags, other)), self);
  }
  uint32_t self = 0, motion = 0, other = 0;
};

TEST_F(SpinningReactTest, UnarmedIgnoresEveryReaction) {
  S(self).armed = 0;
  // Flags 6 would scale, hit and strike on an armed object, so an empty log shows that the armed
  // check comes first.
  React(6);
  EXPECT_TRUE(calls.empty());
  // An ignored event does not count as the first reaction.
  EXPECT_EQ(S(self).reacted, 0u);
}

TEST_F(SpinningReactTest, RisingBelowTheStoredHeightScalesTheMotion) {
  React(4);  // z 3 below 12: the height is refreshed (first reaction)
  EXPECT_EQ(calls, (std::vector<std::string>{"setVector " + Hex(self) + " 1 2 3"}));
  EXPECT_EQ(S(self).storedHeight, 3.0f);
  EXPECT_EQ(S(self).reacted, 1u);
  // The stored level is now 3, so z 5 is above it and takes the early return of the launch.
  Game(self).position.z = 5.0f;  // above 3: launched, nothing more
  React(4);
  EXPECT_EQ(S(self).launched, 1);
  EXPECT_EQ(S(self).storedHeight, 3.0f);
  Game(self).position.z = 2.0f;  // below, launched: no refresh any more
  React(4);
  // Neither refresh condition holds: the object is launched and has already reacted. The level
  // stays at 3 although z is 2.
  EXPECT_EQ(S(self).storedHeight, 3.0f);
}

TEST_F(SpinningReactTest, FlagsFiveDoNotDefeatFlagsSixAfterTheLaunchDoAndStrike) {
  // Bit 4 is set along with bit 1, so the vector is scaled but no hit follows.
  React(5);
  EXPECT_EQ(calls, (std::vector<std::string>{"setVector " + Hex(self) + " 1 2 3"}));
  // Without bit 4 the vector is left alone, and the object hits itself for 10 + 4 = 14. No strike
  // is logged, as bit 2 is clear.
  React(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"ref " + Hex(self) + " 1 " + Hex(other), "motion.record 1",
                                             "holder.record 1", "record " + Hex(self), "hit " + Hex(self) + " 14",
                                             "record.dtor"}));
  S(self).launched = 1;
  // With launched already set, being above the level no longer returns early, so bit 2 is acted
  // on.
  Game(self).position.z = 50.0f;  // above the stored height, already launched: goes on
  React(6);
  EXPECT_EQ(calls, (std::vector<std::string>{"setVector " + Hex(self) + " 1 2 3", "ref " + Hex(self) + " 6 " + Hex(other),
                                             "motion.record 6", "holder.record 6", "record " + Hex(self),
                                             "hit " + Hex(self) + " 14",
                                             "strike " + Hex(other) + " " + Hex(self) + " 9 9 10000000", "record.dtor"}));
  // A z of 50 has not replaced the level set by the first reaction.
  EXPECT_EQ(S(self).storedHeight, 3.0f);
}

TEST_F(SpinningObjectTest, ArmedDrawTurnsTheModelAndDrawsTheNodeLine) {
  const uint32_t self = Build();
  // Matrices are named as they appear: W the attached one, T and R the two identities, M the
  // product; each routine must be handed the one its step names.
  std::map<uint32_t, std::string> names;
  // Returns the label already given to an address, or gives it the fresh one. A matrix passed in
  // the wrong place then appears under the wrong letter.
  const auto name = [&names](uint32_t m, const char* fresh) {
    auto it = names.find(m);
    return it != names.end() ? it->second : (names[m] = fresh);
  };
  // Checks all 48 bytes of a matrix. A nonzero byte makes the fakes add unset to the log line,
  // which breaks the comparison.
  const auto zeroed = [](uint32_t m) {
    for (uint32_t k = 0; k < 48; ++k)
      if (memory::Load8(m + k) != 0) return false;
    return true;
  };
  Fake<Cdecl, void(uint32_t, uint32_t)>(0xCFB57, [&, this](uint32_t o, uint32_t m) {
    Log("attached " + Hex(o) + " " + name(m, "W") + (zeroed(m) ? "" : " unset"));
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x36D00, [&, this](uint32_t m) {
    // With only W known this is T; the following identity is R. The size is read before the new
    // label is added.
    Log("identity " + name(m, names.size() == 1 ? "T" : "R") + (zeroed(m) ? "" : " unset"));
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, float, float, float)>(0x36E94, [&, this](uint32_t m, float x, float y, float z) {
    Log("translate " + name(m, "?") + " " + Num(x) + " " + Num(y) + " " + Num(z));
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, int32_t, int32_t)>(0x3836A, [&, this](uint32_t m, int32_t mode, int32_t a) {
    Log("rotate " + name(m, "?") + " " + std::to_string(mode) + " " + Hex(uint32_t(a)));
    return m;
  });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x382AE, [&, this](uint32_t o, uint32_t a, uint32_t b) {
    // Must be read before name registers the output. The second multiply reuses M, so the zero
    // check applies to the first one only.
    const bool fresh = names.count(o) == 0;
    Log("multiply " + name(o, "M") + (fresh && !zeroed(o) ? " unset" : "") + " " + name(a, "?") + " " + name(b, "?"));
    return o;
  });
  Fake<Cdecl, void(uint32_t, uint32_t, int32_t, uint32_t, uint32_t)>(
      0x569E5, [&, this](uint32_t model, uint32_t pose, int32_t node, uint32_t out, uint32_t dir) {
        EXPECT_EQ(model, PartOf(self).model);
        EXPECT_EQ(pose, 0u);
        EXPECT_NE(dir, 0u);
        EXPECT_NE(dir, out);
        // Node 0 gives x 0 and node 1 gives x 1, so the line has length 1 along x.
        memory::Ref<math::Vec3f>(out) = {float(node), 0.0f, 0.0f};
      });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x37252, [&](uint32_t out, uint32_t m, uint32_t p) {
    EXPECT_EQ(out, p) << "in place";
    EXPECT_EQ(name(m, "?"), "M");
    math::Vec3f v = memory::Ref<math::Vec3f>(p);
    // Adding 10 to x shows that the points went through the transform: the line now runs from 10
    // to 11, at the z of 4 added beforehand.
    memory::Ref<math::Vec3f>(out) = {v.x + 10, v.y, v.z};
    return out;
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t w,
                                                                         float f) {
    const math::Vec3f& a = memory::Ref<math::Vec3f>(p);
    Log("emit " + Hex(def) + " " + Num(a.x) + " " + Num(a.y) + " " + Num(a.z) + " " + Hex(w) + " " + Num(f));
  });
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0xD04C8, [&, this](uint32_t o, uint32_t m, uint32_t a,
                                                                             uint32_t b) {
    Log("render " + Hex(o) + " " + name(m, "?") + " " + std::to_string(a) + " " + std::to_string(b));
  });
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFB47C, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"world.draw " + Hex(self)}));
  S(self).armed = 1;
  // More than 16 bits, so the expected angle of 2345 shows the masking. A height of 6 with a lift
  // of 0.5 gives the translation of 3.
  S(self).spin = 0x12345;
  Obj(self).height = 6.0f;
  PartOf(self).colourA = 0xAABBCCDD;
  // The two sides of the tint limit: 149 leaves the colour alone, 150 changes it.
  for (int32_t updates : {149, 150}) {
    S(self).updates = updates;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xFB47C, self);
    // The next draw allocates its matrices afresh, so old labels must not carry over.
    names.clear();
    std::vector<std::string> want = {"attached " + Hex(self) + " W", "identity T", "translate T 0 0 3", "identity R",
                                     "rotate R 1 2345", "multiply M R T", "multiply M M W",
                                     "emit 453428 10 0 4 2AFA3C 0", "emit 453428 10.25 0 4 2AFA3C 0",
                                     "emit 453428 10.5 0 4 2AFA3C 0", "emit 453428 10.75 0 4 2AFA3C 0"};
    if (updates == 150) want.push_back("part.colourA " + Hex(self) + " BBCC64");
    want.push_back("render " + Hex(self) + " M 1 1");
    EXPECT_EQ(calls, want);
  }
  // The same object serves for both flags because the fakes for teardown and freeing only log.
  for (uint32_t flags : {0u, 1u}) {
    calls.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10118C, self, flags)), self);
    std::vector<std::string> want = {"world.dtor " + Hex(self)};
    if (flags) want.push_back("free " + Hex(self));
    EXPECT_EQ(calls, want);
  }
}

}  // namespace
}  // namespace world
