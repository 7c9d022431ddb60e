/*
 * Runs the object's methods against planted memory and fake engine routines, and checks what they
 * write and which calls they make. Each fake appends a line to a shared log, so a test usually
 * clears the log, makes one call and compares the lines in order. One fixture builds the object
 * with its base class, animation and component routines faked; a second adds the beam's particles,
 * trail and random draws. Methods are called by guest address, so a test names no member function,
 * only its calling convention and arguments. Several fakes also check that they were handed the
 * object under test, which must therefore be recorded before its constructor runs.
 */
#include "title/world/targeting_animated_object.h"

#include <cmath>
#include <cstdio>

#include "title/components/entries.h"
#include "title/state/frame.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::FakeObject;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

// Holds one object at a time in `building`, which the fakes compare with the object they receive.
// A test that built a second object would change what those checks expect.
class TargetingObjectTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    // Fills this class's method table with 64 entries of the shared fake table. The constructor
    // stores this table's address in the object, so virtual calls made on it need valid entries
    // here.
    for (uint32_t i = 0; i < 64; ++i) PlantU32(kTargetingObjectVtable + 4 * i, memory::Load32(objectTable + 4 * i));
    // With 0.25 a frame, progress is 0.25, 0.5, 0.75 and 1 on the first four frames and 1.25 on
    // the fifth, which is where the beam ends. With the full alpha of 200 below, every step is a
    // whole number: 50, 100, 150, 200.
    PlantF32(0x1B4A48, 0.25f);  // beam rate: four frames
    PlantF32(0x1B59B0, 0.5f);   // bend rate
    PlantF32(0x1B5920, 200.0f); // full alpha
    PlantF32(0x1B49F4, 1.0f);
    PlantF32(0x1B58B4, 0.1f);
    PlantF32(0x1B4B34, 2.0f);
    PlantF32(0x1BE028, 0.5f);
    PlantF32(0x1B49C0, 3.0f);
    PlantF32(0x1B58B0, 4.0f);
    PlantF32(0x1B4A54, 10.0f);
    PlantF32(0x1B3D48, 0.0f);
    PlantF32(0x1BA748, 7.0f);
    PlantF32(0x1C4F60, 9.0f);
    PlantString(0x1C5FAC, "drone");
    // Stands for the base constructor and leaves values that the derived one must build on or
    // change. The high mask starts at 2, so the 0x92 expected after construction means 0x90 was
    // added and the 2 was kept.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0xFEC14, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t w) {
          Log("animated " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(w));
          Game(self).position = {x, y, z};
          Game(self).stateMaskLow = 0x10000;
          Game(self).stateMaskHigh = 2;
          memory::Store8(self + 331, 1);
          memory::Store8(self + 332, 1);
          return self;
        });
    Fake<Thiscall, void(uint32_t)>(0xFED07, [this](uint32_t o) { Log("animated.dtor " + Hex(o)); });
    Fake<Thiscall, void(uint32_t)>(0xFED30, [this](uint32_t o) { Log("animated.update " + Hex(o)); });
    Fake<Thiscall, void(uint32_t)>(0xF869B, [this](uint32_t o) { Log("animated.draw " + Hex(o)); });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xF8637, [this](uint32_t o, uint32_t a, uint32_t f) {
      EXPECT_EQ(o, building);
      Log("play " + Hex(a) + " " + std::to_string(f));
    });
    // Returns a value that depends on the lower bound, so each choice can be followed into the
    // attach call that uses it: range 6 to 13 gives 7, which comes back as the third number of
    // "typedF 6 13 7 2".
    Fake<Cdecl, int32_t(int32_t, int32_t)>(0x22E7E, [this](int32_t lo, int32_t hi) {
      Log("range " + std::to_string(lo) + " " + std::to_string(hi));
      return lo + 1;
    });
    Fake<Cdecl, bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        components::kAttachTypedComponentFAt, [this](uint32_t o, uint32_t a, uint32_t b, uint32_t cc, uint32_t d) {
          EXPECT_EQ(o, building);
          Log("typedF " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(cc) + " " +
              std::to_string(d));
          return true;
        });
    Fake<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(0x3596E, [this](uint32_t o, uint32_t a, uint32_t b,
                                                                                 uint32_t cc) {
      EXPECT_EQ(o, building);
      Log("typedJ " + std::to_string(a) + std::to_string(b) + std::to_string(cc));
      return 1;
    });
    Fake<Cdecl, bool(uint32_t)>(0x337A7, [this](uint32_t o) {
      EXPECT_EQ(o, building);
      Log("marker");
      return true;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A217, [this](uint32_t o, uint32_t v) {
      EXPECT_EQ(o, building);
      Log("short68 " + Hex(v));
    });
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { Log("retire " + Hex(o)); });
    // The suffix appears only for a different receiver, so an expected line without it also proves
    // that the record went to the object under test.
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xDBD5E, [this](uint32_t o, uint32_t r) {
      Log("living " + Hex(r) + (o == building ? "" : " elsewhere"));
    });
    // Only logs and releases nothing, so a deleted object's fields can still be read afterwards.
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("free " + Hex(o)); });
  }
  uint32_t building = 0;  // the object under test
  uint32_t Build() {
    // `building` is set before the constructor is called because the attach fakes compare their
    // object with it during construction.
    const uint32_t self = building = Alloc(kTargetingObjectSize);
    // Covers bytes 336 to 399, all that this class adds to its base. Memory that is already zero
    // would hide a field the constructor forgot, while 0xCD shows it.
    memory::FillGuest(self + 336, 0xCD, 64);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0xFEDE1, self, 0x1C1111,
                                                                                           1.0f, 2.0f, 3.0f, 0x5150)),
              self);
    // The attach fakes create nothing, so the hit points and the drawable part that later calls
    // reach through the object are put in by hand after construction.
    FakeObject& f = TrackObject(self);
    f.hitPoints = MakeMember(hitPointsTable);
    f.part = MakePart();
    return self;
  }
  // Gives a reference into guest memory, not a copy, so assigning through it changes the object
  // that the next call sees.
  TargetingAnimatedObject& T(uint32_t self) { return memory::Ref<TargetingAnimatedObject>(self); }
  // Goes through the handle assignment routine because the field holds the address of a handle
  // record and not the object's own address. Passing 0 as the object empties the handle.
  void Hold(uint32_t self, uint32_t handleOffset, uint32_t object) {
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, self + handleOffset, object);
  }
  // Follows the handle to the object address at +12 of its record. An empty handle is a zero field
  // and must not be followed, so it yields 0.
  uint32_t Target0(uint32_t self) { return memory::Load32(self + 336) ? memory::Load32(memory::Load32(self + 336) + 12) : 0; }
};

// Relies on the 0xCD fill in Build: a zero read here was written by the constructor.
TEST_F(TargetingObjectTest, ConstructionClearsTheFieldsAndAttachesItsComponents) {
  const uint32_t self = Build();
  EXPECT_EQ(memory::Load32(self), kTargetingObjectVtable);
  EXPECT_EQ(T(self).target, 0u);
  EXPECT_EQ(T(self).heldA, 0u);
  EXPECT_EQ(T(self).heldB, 0u);
  EXPECT_EQ(T(self).state, 0);
  EXPECT_EQ(T(self).running, 0);
  EXPECT_EQ(T(self).commandFlag, 0);
  EXPECT_EQ(T(self).trail, 0);
  EXPECT_EQ(T(self).bendFrames, 0);
  EXPECT_EQ(T(self).destination.z, 0.0f);
  EXPECT_EQ(T(self).base.takesDamage, 0);
  EXPECT_EQ(T(self).base.activateByDistance, 0);
  EXPECT_EQ(Game(self).stateMaskHigh, 0x92u);
  EXPECT_EQ(memory::Load32(memory::Load32(0x452A20) + 12), self);  // in the global list
  // Fixes the order as well as the arguments: the base constructor comes first, all four random
  // choices are made before the first component is attached, and the state mask is stored last
  // with its final value.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "animated 1C1111 1 2 3 5150", "range 0 5", "range 6 13", "range 14 22", "range 23 30",
                       "typedF 0 5 1 2", "typedF 6 13 7 2", "typedF 14 22 15 2", "typedF 23 31 24 2", "typedJ 111",
                       "marker", "short68 2", "mask " + Hex(self) + " 10000 92"}));
}

// Compares two commands that take a target. The rising one only records the request for Update to
// carry out, while the sequence one starts the animation itself and puts the object straight into
// state 3.
TEST_F(TargetingObjectTest, CommandsSetTheTargetAndModes) {
  const uint32_t self = Build();
  FakeObject& a = MakeObject();
  // Only the low byte of the flag is kept: 0x1A7 is stored and returned as 0xA7.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xF8887, self, a.address, 0x1A7)), 0xA7u);
  EXPECT_EQ(Target0(self), a.address);
  EXPECT_EQ(T(self).running, 1);
  EXPECT_EQ(T(self).beamMode, 2);
  EXPECT_EQ(T(self).commandFlag, 0xA7);
  // This field and the next three are dirtied so that the zeros checked after the second command
  // show that it resets them. Leftover counts would start the new beam part of the way through.
  T(self).toDestination = 1;
  T(self).stateFrames = T(self).beamFrames = T(self).bendFrames = 9;
  T(self).finished = 1;
  calls.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xF8983, self, a.address, 5)), 5u);
  EXPECT_EQ(calls, (std::vector<std::string>{"play 1C5F9C 3"}));
  EXPECT_EQ(T(self).beamMode, 1);
  EXPECT_EQ(T(self).state, 3);
  EXPECT_EQ(T(self).beamShown, 1);
  EXPECT_EQ(T(self).toDestination, 0);
  EXPECT_EQ(T(self).finished, 0);
  EXPECT_EQ(T(self).stateFrames + T(self).beamFrames + T(self).bendFrames, 0);
}

// Two live held objects are the limit. The fading and destination commands both ask for the count
// first and leave the target and `running` alone when it is 2.
TEST_F(TargetingObjectTest, FadingIsRefusedWhileTwoHeldObjectsLive) {
  const uint32_t self = Build();
  FakeObject& a = MakeObject();
  FakeObject& b = MakeObject();
  FakeObject& t = MakeObject();
  Hold(self, 340, a.address);
  Hold(self, 344, b.address);
  EXPECT_EQ((Call<Thiscall, int32_t(uint32_t)>(0xF88C1, self)), 2);
  const uint32_t point = Alloc(12);
  memory::Ref<math::Vec3f>(point) = {7, 8, 9};
  // On refusal the return value is the live count, 2, and not the flag, which is 1 here. A caller
  // that passes 2 as its flag could not tell the two results apart.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xF893F, self, t.address, 1)), 2u);
  EXPECT_EQ(T(self).target, 0u);
  EXPECT_EQ(T(self).running, 0);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xF89F7, self, point, 1);
  EXPECT_EQ(T(self).toDestination, 1);  // set even when refused
  EXPECT_EQ(T(self).running, 0);
  EXPECT_EQ(T(self).destination.y, 8.0f);
  // a defeated held object is dropped and the command accepted
  Game(b.address).stateMaskLow |= 0x800000;
  // Bit 0x800000 in the low state mask marks an object as defeated. Counting has a side effect: it
  // empties the handle of such an object, so `heldB` is cleared, the count falls from 2 to 1 and
  // the flag 0x33 is returned as acceptance.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint32_t)>(0xF893F, self, t.address, 0x33)), 0x33u);
  EXPECT_EQ(T(self).heldB, 0u);
  EXPECT_NE(T(self).heldA, 0u);
  EXPECT_EQ(Target0(self), t.address);
  EXPECT_EQ(T(self).beamMode, 1);
  EXPECT_EQ(T(self).running, 1);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xF89F7, self, point, 1);
  // The target stays empty until state 3, when the object called up at the destination takes its
  // place.
  EXPECT_EQ(T(self).target, 0u);  // the destination command empties the target
  EXPECT_EQ(T(self).toDestination, 1);
}

TEST_F(TargetingObjectTest, ValueAndFlagsAndDamage) {
  const uint32_t self = Build();
  Call<Thiscall, void(uint32_t, float)>(0xF8848, self, 4.5f);
  EXPECT_EQ(Mem(Obj(self).hitPoints).current, 4.5f);
  EXPECT_EQ((Call<Thiscall, double(uint32_t)>(0xF8862, self)), 4.5);
  // Either of bits 0x80 and 0x400 is enough. The last value, 0xFB7F, is every 16-bit flag except
  // those two, so no other bit can make the answer 1. The sequence moves on by the same two bits.
  for (auto [bits, want] : {std::pair{0x80, 1}, std::pair{0x400, 1}, std::pair{0x37F, 0}, std::pair{0xFB7F, 0}}) {
    T(self).base.flagSummary = uint16_t(bits);
    EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t)>(0xF8871, self)), want) << Hex(bits);
  }
  const uint32_t record = Alloc(36);
  calls.clear();
  // With `takesDamage` at 0 and hit points at 4.5 the record is not even passed on to the base
  // handling.
  Call<Thiscall, void(uint32_t, uint32_t)>(0xF91D7, self, record);  // not damageable, alive
  EXPECT_TRUE(calls.empty());
  T(self).base.takesDamage = 1;
  // The base handler is a fake that takes nothing off, so the hit points are brought to zero by
  // hand. The death check after it then adds the defeated bit: 0x10000 becomes 0x810000.
  Mem(Obj(self).hitPoints).current = 0.0f;
  Call<Thiscall, void(uint32_t, uint32_t)>(0xF91D7, self, record);
  EXPECT_EQ(calls, (std::vector<std::string>{"living " + Hex(record), "mask " + Hex(self) + " 810000 92",
                                             "retire " + Hex(self)}));
  // Damage is off and the hit points are back at 5, so only the defeated bit left from the
  // previous call can lead to the retire call. Retiring can therefore happen more than once for
  // one object.
  T(self).base.takesDamage = 0;
  Mem(Obj(self).hitPoints).current = 5.0f;
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0xF91D7, self, record);  // already defeated: retired again
  EXPECT_EQ(calls, (std::vector<std::string>{"mask " + Hex(self) + " 810000 92", "retire " + Hex(self)}));
}

// Adds what the beam needs on top of the parent fixture. Directions, trail handles and random
// draws are all fixed, so the positions can be worked out by hand.
class TargetingBeamTest : public TargetingObjectTest {
 protected:
  void SetUp() override {
    TargetingObjectTest::SetUp();
    Fake<Cdecl, uint32_t(uint32_t)>(0xF7922, [](uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {0.0f, 0.0f, 0.0f};
      return out;
    });
    // Normalises the vector in place and also copies it out, so the caller's own vector changes
    // too. A zero vector is left as it is, which avoids dividing by zero.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t out) {
      math::Vec3f& a = memory::Ref<math::Vec3f>(v);
      const float n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
      if (n > 0) a = {a.x / n, a.y / n, a.z / n};
      memory::Ref<math::Vec3f>(out) = a;
      return out;
    });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v,
                                                                          float) {
      const math::Vec3f& a = memory::Ref<math::Vec3f>(p);
      Log("emit " + Hex(def) + " " + Num(a.x) + " " + Num(a.y) + " " + Num(a.z));
    });
    // The facing is fixed at +x whatever the object's angles are. This is why the beam starts one
    // unit further along x, and why "behind" means a smaller x in the damage test.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [](uint32_t, uint32_t out) {
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    // Only 77, the handle returned by the trail fake below, counts as live. The constructor leaves
    // the trail at 0, so "point 77" in the log shows that a trail was made and its handle kept.
    Fake<Cdecl, uint8_t(int32_t)>(0x5EBF1, [](int32_t t) { return uint8_t(t == 77); });
    Fake<Cdecl, int32_t(uint32_t, int32_t, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x5EA1D, [this](uint32_t a, int32_t b, float s, uint32_t f, uint32_t r, uint32_t g, uint32_t bl, uint32_t al) {
          Log("trail " + std::to_string(a) + " " + std::to_string(b) + " " + Num(s) + " " + std::to_string(f) + " " +
              std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(bl) + " " + std::to_string(al));
          return 77;
        });
    Fake<Cdecl, void(int32_t, float, float, float, float, float, float, float)>(
        0x610A2, [this](int32_t t, float a, float b, float cc, float d, float e, float f, float v) {
          Log("point " + std::to_string(t) + " " + Num(a) + " " + Num(b) + " " + Num(cc) + " " + Num(d) + " " + Num(e) +
              " " + Num(f) + " " + Num(v));
        });
    // The object's own draws: 1/16, 2/16, ... 10/16 in turn.
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      EXPECT_EQ(o, building);
      return Drawn(draws++);
    });
  }
  // Sixteenths are exact in binary, so the draws add no rounding of their own. They repeat after
  // ten: index 0 gives 0.0625, index 9 gives 0.625 and index 10 gives 0.0625 again.
  static double Drawn(uint32_t i) { return double(i % 10 + 1) / 16.0; }
  uint32_t draws = 0;
};

// Runs the beam in its three modes with a single object and then works through the geometry of one
// frame.
TEST_F(TargetingBeamTest, BeamFadesTheTargetAndFinishes) {
  const uint32_t self = Build();
  FakeObject& t = MakeObject();
  Place(t.address, 11, 2, 3);
  t.height = 2.0f;
  t.radius = 1.0f;
  Obj(self).height = 4.0f;
  Hold(self, 336, t.address);
  // Alpha on frame n is n x 0.25 x 200 when rising and (1 - n x 0.25) x 200 when falling, so frame
  // 1 gives 50 or 150. Any other mode holds it at 0 but takes just as long.
  for (auto [mode, alphas] : {std::pair{2, std::vector<uint32_t>{50, 100, 150, 200}},
                              std::pair{1, std::vector<uint32_t>{150, 100, 50, 0}},
                              std::pair{0, std::vector<uint32_t>{0, 0, 0, 0}}}) {
    T(self).beamMode = uint16_t(mode);
    // Only `finished` needs clearing between modes, because the call that ends a beam also sets
    // `beamFrames` back to 0.
    T(self).finished = 0;
    for (uint32_t a : alphas) {
      calls.clear();
      Call<Thiscall, void(uint32_t)>(0xF8A21, self);
      // The alpha sits in the top byte of the colour and the other three bytes are zero: 50 is
      // 0x32, which gives 0x32000000.
      EXPECT_EQ(Matching("part.colourA "), (std::vector<std::string>{"part.colourA " + Hex(t.address) + " " + Hex(a << 24)}))
          << mode;
      EXPECT_EQ(Count("emit 452A28 "), 50);
      EXPECT_EQ(Count("emit 452A80 "), 10);
    }
    // The fourth frame has progress of exactly 1 and does not finish the beam; progress has to go
    // past 1. This lets the target be drawn at its final alpha before the end.
    EXPECT_EQ(T(self).finished, 0);
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xF8A21, self);  // m = 1.25: finished, the frame still runs
    EXPECT_EQ(T(self).finished, 1);
    EXPECT_EQ(T(self).beamFrames, 0);
    // The finishing frame sets no colour, so the target keeps the alpha of the frame before it.
    EXPECT_EQ(Count("part.colourA "), 0);
    EXPECT_EQ(Count("point 77 "), 1);
  }
  // the column: from 3 + 2 + 1 = 6 down by 0.6 per particle, no spread
  calls.clear();
  // The draw counter has run on through fifteen frames. Starting it again at 0 lets the ten beam
  // particles below be matched with Drawn(0) to Drawn(9).
  draws = 0;
  Call<Thiscall, void(uint32_t)>(0xF8A21, self);
  const auto column = Matching("emit 452A28 ");
  EXPECT_EQ(column.front(), "emit 452A28 11 2 6");
  EXPECT_EQ(column[1], "emit 452A28 11 2 5.4");
  // beam start (1, 2, 3 + 0.5 x 4) pushed 1 along the facing; the target (11, 2, 3) raised by
  // m x 2 + 3 (m = 0.25): D = (10, 0, 1.5), bend (0, -4, 0) x (1 - 2 x 0.5) = 0; the end one unit
  // of the radius past the target along D: (1, 2, 5) + D + D / |D|
  EXPECT_EQ(Matching("point "), (std::vector<std::string>{"point 77 2 2 5 11.9889 2 6.64834 3"}));
  // the beam's ten particles: the start (2, 2, 5) + (D + D / |D|) x each draw in turn
  const std::vector<std::string> beam = Matching("emit 452A80 ");
  // Stops the test here if the count is wrong, since the loop below indexes ten entries.
  ASSERT_EQ(beam.size(), 10u);
  // The length is about 10.112, so `gx` is about 10.989 and `gz` about 1.648. The first particle,
  // with a draw of 0.0625, lies near x = 2.687 and z = 5.103.
  const double length = std::sqrt(10.0 * 10.0 + 1.5 * 1.5), gx = 10.0 + 10.0 / length, gz = 1.5 + 1.5 / length;
  for (uint32_t i = 0; i < 10; ++i) {
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(beam[i].c_str(), "emit 452A80 %f %f %f", &x, &y, &z), 3) << beam[i];
    // The coordinates are read back from printed text with limited digits, so they are compared
    // within a tolerance and not for equality.
    EXPECT_NEAR(x, 2.0 + gx * Drawn(i), 1e-4) << i;
    EXPECT_NEAR(y, 2.0, 1e-6) << i;
    EXPECT_NEAR(z, 5.0 + gz * Drawn(i), 1e-4) << i;
  }
  // with an empty target: finished at once
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, self + 336, 0u);
  // Both values are set away from what is expected, so the checks show that the empty-target path
  // writes them and does not merely return.
  T(self).finished = 0;
  T(self).beamFrames = 3;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xF8A21, self);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(T(self).finished, 1);
  EXPECT_EQ(T(self).beamFrames, 0);
}

// The candidates differ from one another in position or name, and a hit needs both the right name
// and a place behind the facing.
TEST_F(TargetingBeamTest, DamagesNamedObjectsBehindItsFacingEvery120Ticks) {
  const uint32_t self = Build();
  FakeObject& ahead = MakeObject(96, AllocString("DRONE"));
  FakeObject& behind = MakeObject(96, AllocString("drone"));
  FakeObject& other = MakeObject(96, AllocString("rock"));
  // The object carries the searched name itself and is in the result list, yet no damage line for
  // it is expected.
  Game(self).name = AllocString("drone");
  Place(ahead.address, 5, 0, 0);
  Place(behind.address, -5, 0, 0);
  Place(other.address, -5, 0, 0);
  // The second entry for `behind` comes after a zero, and only one damage line is expected, so
  // entries past the zero are not acted on.
  std::vector<uint32_t> found = {self, ahead.address, behind.address, other.address, 0, behind.address};
  Fake<Cdecl, void(uint32_t)>(0x590FF, [this](uint32_t m) {
    Log("push " + Hex(memory::Load32(m)) + " " + Hex(memory::Load32(m + 4)));
  });
  Fake<Cdecl, void()>(0x59128, [this] { Log("pop"); });
  Fake<Cdecl, uint32_t(float, float, float, float, float, float, uint32_t, int32_t)>(
      0x5AC73, [this, found](float a, float b, float cc, float d, float e, float f, uint32_t out, int32_t n) {
        Log("query " + Num(a) + " " + Num(b) + " " + Num(cc) + " " + Num(d) + " " + Num(e) + " " + Num(f) + " " +
            std::to_string(n));
        for (size_t i = 0; i < found.size(); ++i) memory::Store32(out + 4 * uint32_t(i), found[i]);
        // Returns 0 although six slots were written, so the hit below shows that the caller goes
        // by the slots and not by this result.
        return 0u;
      });
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x48E4A, [this](uint32_t t, uint32_t a, float lo, float hi, uint32_t k, uint32_t extra, uint32_t amountOut,
                      uint32_t resultOut, uint32_t impulse) {
        EXPECT_EQ(extra | amountOut | resultOut | impulse, 0u) << "no further flags, no outputs, no impulse";
        Log("damage " + Hex(t) + " " + Hex(a) + " " + Num(lo) + " " + Num(hi) + " " + std::to_string(k));
        return 0u;
      });
  state::GameTick = 121;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xF8FA4, self);
  EXPECT_TRUE(calls.empty());
  // 240 is 2 x 120, so the pass runs; 121 is not a multiple and returned before making any call.
  state::GameTick = 240;
  Call<Thiscall, void(uint32_t)>(0xF8FA4, self);  // facing +x: objects with a smaller x
  // The box is the object's position (1, 2, 3) minus and plus the planted 10, which gives -9 -8 -7
  // and 11 12 13. Both ends of the damage range are the planted 7.
  EXPECT_EQ(calls, (std::vector<std::string>{"push 800200 28", "query -9 -8 -7 11 12 13 32", "pop",
                                             "damage " + Hex(behind.address) + " " + Hex(self) + " 7 7 32"}));
}

// Walks one command from state 0 round to state 0, one Update at a time. States that wait for an
// animation move on only when its flags are set.
TEST_F(TargetingObjectTest, SequenceRunsThroughItsStates) {
  const uint32_t self = Build();
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, float)>(0x6CBC6, [this, self](uint32_t p, uint32_t n, uint32_t o,
                                                                                 float v) {
    Log("sound " + Hex(p) + " " + Hex(n) + (o == self ? " self " : " other ") + Num(v));
    return 1;
  });
  // The sequence's own steps, in order (the beam's particles and trail are the beam tests').
  const auto steps = [this] {
    std::vector<std::string> out;
    for (const std::string& k : calls)
      if (k.rfind("play", 0) == 0 || k.rfind("sound", 0) == 0 || k.rfind("mask", 0) == 0 ||
          k.rfind("animated", 0) == 0)
        out.push_back(k);
    return out;
  };
  const std::string o = Hex(self);
  // Not a multiple of 120, so the pass that damages nearby objects stays out of these logs.
  state::GameTick = 1;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFEF93, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"animated.update " + Hex(self)}));  // not running
  T(self).running = 1;
  T(self).commandFlag = 1;
  // The base update is a fake that only logs, so the animation flags it would have refreshed are
  // set by hand before each Update.
  auto step = [&](uint16_t flags) {
    T(self).base.flagSummary = flags;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xFEF93, self);
  };
  step(0);
  EXPECT_EQ(steps(), (std::vector<std::string>{"animated.update " + o, "play 1C73C0 6"}));
  EXPECT_EQ(T(self).state, 1);
  step(0);
  EXPECT_EQ(T(self).state, 1);
  // State 2 is the point where the object can be hurt: damage is switched on and bit 0x80 leaves
  // the high mask, 0x92 becoming 0x12. Leaving state 3 undoes both.
  step(0x80);
  EXPECT_EQ(T(self).state, 2);
  EXPECT_EQ(T(self).base.takesDamage, 1);
  EXPECT_EQ(Game(self).stateMaskHigh, 0x12u);
  T(self).finished = 1;  // a stop request before state 3 waits
  // One Update can pass through more than one state. It enters state 3 with its animation and
  // sound, then finds `finished` set and winds down in the same call, so the log holds both sets
  // of steps.
  step(0x400);
  EXPECT_EQ(T(self).state, 4);  // entered 3, then the stop request takes it on
  EXPECT_EQ(steps(), (std::vector<std::string>{"animated.update " + o, "play 1C5F9C 3", "sound 1C7394 1C73A0 self 1",
                                               "mask " + o + " 10000 92", "play 1C7374 6", "mask " + o + " 10000 92"}));
  EXPECT_EQ(T(self).beamShown, 0);
  EXPECT_EQ(T(self).base.takesDamage, 0);
  EXPECT_EQ(Game(self).stateMaskHigh, 0x92u);
  step(0);
  EXPECT_EQ(T(self).state, 4);
  step(0x80);
  EXPECT_EQ(T(self).state, 5);
  step(0x80);
  EXPECT_EQ(steps(), (std::vector<std::string>{"animated.update " + o, "play 1C7358 3"}));
  // The last step also clears `running` and `finished`. A `finished` left at 1 would end the next
  // beam as soon as it reached state 3.
  EXPECT_EQ(T(self).state, 0);
  EXPECT_EQ(T(self).running, 0);
  EXPECT_EQ(T(self).finished, 0);
}

// Starts directly in state 3 with `stateFrames` still 0 from construction, which makes the next
// Update the first frame of that state.
TEST_F(TargetingBeamTest, StateThreeCallsUpAnObjectOnItsFirstFrame) {
  const uint32_t self = Build();
  Fake<Cdecl, int32_t(uint32_t, uint32_t, uint32_t, float)>(0x6CBC6, [this, self](uint32_t p, uint32_t n, uint32_t o,
                                                                                 float v) {
    Log("sound " + Hex(p) + " " + Hex(n) + (o == self ? " self " : " other ") + Num(v));
    return 1;
  });
  FakeObject& first = MakeObject();
  FakeObject& held = MakeObject();
  // All bits start set so that the cleared ones show: 0xFF becomes 0x43, which means 0xBC was
  // removed.
  Game(held.address).flags70 = 0xFF;
  // Occupies the first holding place, so the new object has to go into `heldB`.
  Hold(self, 340, first.address);
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
      0x59653, [this, &held](uint32_t name, float x, float y, float z, int32_t h, uint32_t p) {
        Log("hook " + memory::ReadGuestCString(name, 16) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " +
            std::to_string(h) + " " + Hex(p));
        return held.address;
      });
  Fake<Cdecl, bool(uint32_t, uint32_t, float, uint32_t, uint32_t)>(
      0x339CB, [this, &held](uint32_t o, uint32_t a, float v, uint32_t b, uint32_t k) {
        EXPECT_EQ(o, held.address);
        Log("typedC " + Hex(a) + " " + Num(v) + " " + std::to_string(b) + " " + std::to_string(k));
        return true;
      });
  Fake<Cdecl, uint32_t()>(0xEED94, [this] {
    Log("manager");
    return 1u;
  });
  Fake<Cdecl, uint32_t(uint32_t)>(0x558BA, [this](uint32_t n) { return AllocFilled(n); });
  Fake<Thiscall, uint32_t(uint32_t, uint32_t, int32_t)>(0xEEC81, [this](uint32_t e, uint32_t p, int32_t k) {
    Log("effect " + Hex(p) + " " + std::to_string(k));
    return e;
  });
  // Three different values, so the expected log shows which constant goes into which parameter
  // call.
  PlantF32(0x1B8490, 1.5f);
  PlantF32(0x1B5904, 2.5f);
  PlantF32(0x1B47A4, 3.5f);
  T(self).running = 1;
  T(self).state = 3;
  T(self).toDestination = 1;
  T(self).destination = {4, 5, 6};
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xFEF93, self);
  EXPECT_EQ(Game(held.address).stateMaskLow & 0x800, 0x800u);
  // The call-up in its order, then the frame's sound (the beam's particles are the beam tests').
  std::vector<std::string> callUp;
  for (const std::string& k : calls)
    if (k.rfind("emit", 0) != 0 && k.rfind("trail", 0) != 0 && k.rfind("point", 0) != 0 &&
        k.rfind("part.", 0) != 0 && k.rfind("animated", 0) != 0)
      callUp.push_back(k);
  // The effect is given the address of the object's own `destination` field (+388), not a copy of
  // the point. The frame's sound comes after the whole call-up.
  EXPECT_EQ(callUp, (std::vector<std::string>{
                        "hook drone 4 5 6 0 0", "mask " + Hex(held.address) + " 10800 2", "params.8 1.5",
                        "params.14 2.5", "params.8 3.5", "params.6 65534", "slot14 " + Hex(held.address) + " 0",
                        "typedC 0 1 15 0", "manager", "effect " + Hex(self + 388) + " 6",
                        "sound 1C7394 1C7380 self 1"}));
  EXPECT_EQ(Game(held.address).flags70, 0x43);
  // The new object becomes the target before the beam runs, so it already gets its particles on
  // the frame it is called up.
  EXPECT_EQ(Target0(self), held.address);
  EXPECT_EQ(memory::Load32(T(self).heldB + 12), held.address);
  EXPECT_EQ(Count("emit 452A28 "), 50);  // the beam runs on the new target
  EXPECT_EQ(T(self).stateFrames, 1);
  calls.clear();
  // `stateFrames` is now 1, so a second frame in state 3 must not call up another object.
  Call<Thiscall, void(uint32_t)>(0xFEF93, self);
  EXPECT_EQ(Count("hook "), 0);
}

TEST_F(TargetingObjectTest, DrawAndDeletion) {
  const uint32_t self = Build();
  Fake<Cdecl, void(float, float, float, float, float, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t)>(
      0x606D9, [this](float x, float y, float z, float d, float s, int32_t r, int32_t g, int32_t b, int32_t a,
                      uint32_t t, int32_t, int32_t) {
        Log("sprite " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(d) + " " + Num(s) + " " + std::to_string(r) +
            " " + std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(a) + " " + Hex(t));
      });
  PlantU32(0x2C2FD8, 0x5E7);
  T(self).beamStart = {1, 2, 3};
  // The sprites need `beamShown` set and `finished` clear. The base drawing comes first in every
  // case, whether or not they follow.
  for (auto [shown, finished, sprites] : {std::tuple{1, 0, 2}, std::tuple{1, 1, 0}, std::tuple{0, 0, 0}}) {
    T(self).beamShown = uint8_t(shown);
    T(self).finished = uint8_t(finished);
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xF9132, self);
    EXPECT_EQ(calls.front(), "animated.draw " + Hex(self));
    EXPECT_EQ(Count("sprite "), sprites);
  }
  T(self).beamShown = 1;
  T(self).finished = 0;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xF9132, self);
  // Two sprites share the beam's start point: the larger one, size 9, with alpha 32, then the
  // smaller one, size 7, with alpha 64. The value planted above is the last word of both.
  EXPECT_EQ(Matching("sprite "), (std::vector<std::string>{"sprite 1 2 3 1 9 150 50 200 32 5E7",
                                                           "sprite 1 2 3 1 7 150 50 200 64 5E7"}));
  FakeObject& a = MakeObject();
  Hold(self, 336, a.address);
  // Two handles refer to the same object while `heldA` stays empty, so destruction has to cope
  // with a shared object and an empty handle together.
  Hold(self, 344, a.address);
  calls.clear();
  // Flag 1 asks for the memory to be freed after destruction. The object's address is still
  // returned, but outside this test it no longer points to a live object.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x10318C, self, 1)), self);
  EXPECT_EQ(T(self).target, 0u);
  EXPECT_EQ(T(self).heldB, 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"animated.dtor " + Hex(self), "free " + Hex(self)}));
}

}  // namespace
}  // namespace world
