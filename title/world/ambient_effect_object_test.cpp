/*
 * Runs the constructor, the property read and the update step through their guest addresses, with
 * the routines they call replaced by fakes. The fakes either return planted values or write a line
 * to a call log, and the tests compare that log and the object's memory with results worked out by
 * hand. Random draws come from a queue, so each test depends on the exact order in which the code
 * draws. The fakes accept only the object constructed last, so a test must update an object before
 * it builds another.
 */
#include "title/world/ambient_effect_object.h"

#include <deque>
#include <map>
#include <strings.h>

#include "title/world/small_world_routines.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Stdcall;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

class AmbientEffectObjectTest : public WorldTest {
 protected:
  // Keyed by the same key addresses the code passes. A key that isn't planted reads as 0.
  std::map<uint32_t, int32_t> props;
  // Used from the front, one per draw. Once it is empty each draw is 0.5, which makes a centred
  // spread exactly 0.
  std::deque<double> floats;
  int32_t nextRandom = 0x1234;
  // The object the fakes expect as their first argument, set by Construct before the guest call.
  uint32_t building = 0;

  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    FakeAngles();
    // This one half is what centres the draws. The other constants are small round numbers that
    // keep the expected positions easy to work out.
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1B49F8, 10.0f);
    PlantF32(0x1B8498, 8.0f);
    PlantF32(0x1B5904, 30.0f);
    PlantF32(0x1B58D8, 100.0f);
    PlantF32(0x1B4A54, 6.0f);
    PlantF32(0x1B4FD4, 0.25f);
    // The game tick stays at 1000, so every expected time below is 1000 plus a duration.
    PlantU32(0x2AFD58, 1000);
    PlantString(0x1C2E58, "ambient");
    PlantString(0x1B4824, "ambient_b");
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t o, uint32_t name, float x, float y, float z, uint32_t list) {
          EXPECT_EQ(o, building);
          EXPECT_EQ(x, 1.0f);
          EXPECT_EQ(y, 2.0f);
          EXPECT_EQ(z, 3.0f);
          EXPECT_EQ(list, 0x600D0u);
          // The constructor reads the name back from the base object to decide enabled, so the
          // fake has to store it.
          Game(o).name = name;
          // A bit outside the ones the constructor adds, to show that existing state is kept.
          Game(o).stateMaskLow = 0x10000;
          Game(o).stateMaskHigh = 2;
          return o;
        });
    Fake<Thiscall, int32_t(uint32_t, uint32_t, int32_t)>(0x59FA5, [this](uint32_t o, uint32_t key, int32_t n) {
      EXPECT_EQ(o, building);
      EXPECT_EQ(n, 0);
      auto it = props.find(key);
      return it == props.end() ? 0 : it->second;
    });
    // The object's own generator: the floats planted, then 0.5; the integers count up.
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      EXPECT_EQ(o, building);
      if (floats.empty()) return 0.5;
      const double v = floats.front();
      floats.pop_front();
      return v;
    });
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, building);
      return nextRandom++;
    });
    Fake<Thiscall, void(uint32_t)>(0x601B3, [this](uint32_t d) { Log("init " + Hex(d)); });
    using U = uint32_t;
    // Bytes are logged in hex and the three floats in decimal, which is why the expected lines mix
    // the two.
    Fake<Cdecl, void(U, U, U, U, U, U, U, U, U, float, float, float, U, U, U, U)>(
        0x60126, [this](U d, U b0, U b1, U b2, U b3, U b4, U b5, U b6, U b7, float w0, float w1, float w2, U c0, U c1,
                        U c2, U last) {
          Log("reinit " + Hex(d) + " " + Hex(b0) + " " + Hex(b1) + " " + Hex(b2) + " " + Hex(b3) + " " + Hex(b4) + " " +
              Hex(b5) + " " + Hex(b6) + " " + Hex(b7) + " " + Num(w0) + " " + Num(w1) + " " + Num(w2) + " " + Hex(c0) +
              " " + Hex(c1) + " " + Hex(c2) + " " + Hex(last));
        });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t d, uint32_t p, uint32_t v, float a) {
      // Copies both vectors during the call, because Update reuses the same two stack slots for
      // every particle.
      const math::Vec3f at = memory::Ref<math::Vec3f>(p), vel = memory::Ref<math::Vec3f>(v);
      Log("emit " + Hex(d) + " " + Num(at.x) + " " + Num(at.y) + " " + Num(at.z) + " " + Num(vel.x) + " " + Num(vel.y) +
          " " + Num(vel.z) + " " + Num(a));
    });
    // Only logs, so the snapshot area keeps whatever the constructor itself put there.
    Fake<Cdecl, void(uint32_t)>(0x50D36, [this](uint32_t r) { Log("snapshot " + Hex(r)); });
    Fake<Stdcall, void(uint32_t, uint32_t, int32_t, uint32_t)>(0x1480A, [this](uint32_t f, uint32_t s, int32_t n, uint32_t k) {
      Log("vector " + Hex(f) + " " + Hex(s) + " " + std::to_string(n) + " " + Hex(k));
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) { Log("list10 " + Hex(o)); });
    Fake<Cdecl, int32_t(uint32_t, uint32_t)>(0x164A87, [](uint32_t a, uint32_t b) {
      return int32_t(strcasecmp(memory::ReadGuestCString(a, 64).c_str(), memory::ReadGuestCString(b, 64).c_str()));
    });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x528C4, [this](uint32_t a, uint32_t b, uint32_t v) {
      Log("link " + Hex(a) + " " + Hex(b) + " " + Hex(v));
      return 1u;
    });
    // The floor is at 7 everywhere. The logged x and y show which point was asked about.
    Fake<Cdecl, double(uint32_t, float, float)>(0x753A0, [this](uint32_t l, float x, float y) {
      Log("floor " + Hex(l) + " " + Num(x) + " " + Num(y));
      return 7.0;
    });
  }
  uint32_t Construct(const std::string& name) {
    const uint32_t self = building = Alloc(kAmbientEffectSize);
    // Fills the block with a non-zero pattern, so a field the constructor fails to set doesn't
    // pass for a zero.
    memory::FillGuest(self, 0xCD, kAmbientEffectSize);
    Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0xD8FFC, self, AllocString(name), 1.0f,
                                                                                 2.0f, 3.0f, 0x600D0u);
    // The stack pointer must be back at its start, which shows that the callee removed its own
    // stack arguments.
    EXPECT_EQ(c.esp, kStackTop);
    return self;
  }
  AmbientEffectObject& A(uint32_t o) { return memory::Ref<AmbientEffectObject>(o); }
};

// Each object links into the next of the four heads; a fifth is logged and left out.
TEST_F(AmbientEffectObjectTest, RegistersIntoFourHeadsAndRefusesAFifth) {
  // The head is chosen from this count, so it has to start at 0 for the first link to land in the
  // first head.
  AmbientEffectCount = 0;
  uint32_t objects[5];
  for (uint32_t i = 0; i < 5; ++i) objects[i] = Construct("ambient");
  // The heads lie four bytes apart, and object + 32 is the address of the base object's referrers
  // field.
  EXPECT_EQ(Matching("link "), (std::vector<std::string>{
                                   "link 44F6D8 " + Hex(objects[0] + 32) + " " + Hex(objects[0]),
                                   "link 44F6DC " + Hex(objects[1] + 32) + " " + Hex(objects[1]),
                                   "link 44F6E0 " + Hex(objects[2] + 32) + " " + Hex(objects[2]),
                                   "link 44F6E4 " + Hex(objects[3] + 32) + " " + Hex(objects[3])}));
  EXPECT_EQ(AmbientEffectCount.Get(), 4u);
  EXPECT_TRUE(LogContains("left unregistered"));
}

TEST_F(AmbientEffectObjectTest, ConstructorBuildsTimersWindAndEnabledFromName) {
  // Leaves three places for the four objects built here. The last one is refused, yet its fields
  // and the global wind are still set, because registration is the constructor's final step.
  AmbientEffectCount = 1;
  // An on time of 40, a wind angle wider than 16 bits and a normal time of 9, which is odd so that
  // the halving has to round down.
  props = {{0x1C2D78, 40}, {0x1C2D64, 0x12345}, {0x1C2D50, 9}};
  // Records: x, y draws per record; then the event draw, then the wind draw.
  for (int i = 0; i < 6; ++i) floats.insert(floats.end(), {0.75, 0.125});
  floats.push_back(0.5);   // event: 1000 + 9/2 + (int)(0.5 x 9) = 1008
  floats.push_back(0.25);  // wind: 1000 + 40 + (int)((0.25 - 0.5) x 40) = 1030
  nextRandom = 250;        // record k's time 1000 + 120 + (250 + k) mod 120
  const uint32_t o = Construct("AMBIENT");
  EXPECT_EQ(calls.front(), "vector " + Hex(o + 88) + " 10 6 9376B");
  EXPECT_EQ(Matching("init "), (std::vector<std::string>{"init " + Hex(o + 320), "init " + Hex(o + 512)}));
  // 0x10000 from the base constructor combined with the added 0xA00200.
  EXPECT_EQ(Game(o).stateMaskLow, 0xA10200u);
  for (uint32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(A(o).records[k].offset.x, 0.5f) << k;
    EXPECT_EQ(A(o).records[k].offset.y, -0.75f) << k;
    EXPECT_EQ(A(o).records[k].offset.z, 0.0f) << k;
    EXPECT_EQ(A(o).records[k].time, 1130u + k) << k;
  }
  // The faked save writes nothing, so this zero comes from the constructor's own clearing loop.
  EXPECT_EQ(memory::Load32(o + 184), 0u);
  EXPECT_EQ(A(o).eventEnd, 1008u);
  EXPECT_EQ(A(o).windSwitch, 1030u);
  // The global keeps the low 16 bits of 0x12345.
  EXPECT_EQ(memory::Load16(0x44F620), 0x2345u);
  EXPECT_EQ(memory::Load8(0x44F622), 1u);
  EXPECT_EQ(A(o).enabled, 1u);
  EXPECT_EQ(A(Construct("Ambient_B")).enabled, 1u);
  EXPECT_EQ(A(Construct("ambient2")).enabled, 0u);
  props.clear();
  // Planted so that the zero expected below must have been written by the next construction, which
  // has no on time.
  memory::Store16(0x44F620, 0x7777);
  const uint32_t still = Construct("ambient");
  EXPECT_EQ(memory::Load16(0x44F620), 0u);
  EXPECT_EQ(memory::Load8(0x44F622), 0u);
  EXPECT_EQ(A(still).windSwitch, 0u);
}

TEST_F(AmbientEffectObjectTest, ReadPropertiesFillsFieldsAndReinitsBothTemplates) {
  const uint32_t keys1[] = {0x1C2910, 0x1C290C, 0x1C2908, 0x1C2904, 0x1C2900, 0x1C28FC, 0x1C28F8, 0x1C28F4,
                            0x1C28F0, 0x1C28EC, 0x1C28E8, 0x1C28E4, 0x1C28E0, 0x1C28DC};
  const uint32_t keys2[] = {0x1C2E04, 0x1C2E00, 0x1C2DFC, 0x1C2DF8, 0x1C2DF4, 0x1C2DF0, 0x1C2DEC, 0x1C2DE8,
                            0x1C2DE4, 0x1C2DE0, 0x1C2DDC, 0x1C2DD8, 0x1C2DD4, 0x1C2DD0};
  for (int i = 0; i < 14; ++i) {
    props[keys1[i]] = 0x101 + i;       // bytes keep the low 8 bits
    props[keys2[i]] = 0x20 + i;
  }
  // Replaces the first 16-bit value with a negative one, to check that the sign survives storage
  // and the conversion to float.
  props[0x1C28F0] = -3;
  // The first and last motion keys of each emitter are enough to catch a shifted or reversed
  // order.
  props[0x1C2E50] = 11;
  props[0x1C2E08] = 12;
  props[0x1C2DC8] = 21;
  props[0x1C2D80] = 22;
  props[0x1C2D6C] = 33;
  props[0x1C2D5C] = 77;
  props[0x1C2D58] = 44;
  props[0x1C2D48] = 55;
  props[0x1C2D44] = 61;
  props[0x1C2D14] = 69;
  // The name matches neither accepted one: the properties are read whether or not the object is
  // enabled.
  const uint32_t o = Construct("x");
  // 0x101 to 0x108 shrink to 1 to 8 as bytes, while 0x10A and 0x10B stay whole as 266 and 267.
  EXPECT_EQ(Matching("reinit "),
            (std::vector<std::string>{"reinit " + Hex(o + 320) + " 1 2 3 4 5 6 7 8 -3 266 267 C D E 0",
                                      "reinit " + Hex(o + 512) + " 20 21 22 23 24 25 26 27 40 41 42 2B 2C 2D 0"}));
  EXPECT_EQ(A(o).motion1.count, 11);
  EXPECT_EQ(A(o).motion1.wind, 12);
  EXPECT_EQ(A(o).motion2.count, 21);
  EXPECT_EQ(A(o).motion2.wind, 22);
  EXPECT_EQ(A(o).windOff, 33);
  EXPECT_EQ(A(o).levelFlag, 1u);
  EXPECT_EQ(A(o).eventTime, 44);
  EXPECT_EQ(A(o).eventAngle, 55);
  EXPECT_EQ(A(o).unused[0], 61);
  EXPECT_EQ(A(o).unused[8], 69);
}

// One particle of each emitter, worked by hand: view (100, 200, 50), axis (0, 0, 2) -> centre
// (100, 200, 60).
TEST_F(AmbientEffectObjectTest, UpdateEmitsAroundTheViewer) {
  props = {{0x1C2E50, 1}, {0x1C2E48, 10}, {0x1C2E3C, 4}, {0x1C2E34, 0x10000}, {0x1C2E28, 0},
           {0x1C2E20, 0},  {0x1C2E14, 0},  {0x1C2E08, 3},  {0x1C2D64, 0},     {0x1C2DC8, 1},
           {0x1C2DC0, 2},  {0x1C2DB4, 0},  {0x1C2DAC, 0},  {0x1C2DA0, 0},     {0x1C2D98, 0x30000}};
  const uint32_t o = Construct("ambient");
  // Later than tick 1000, so the wind timer doesn't expire during this update.
  A(o).windSwitch = 5000;
  memory::Ref<math::Vec3f>(0x44668C) = {100.0f, 200.0f, 50.0f};
  memory::StoreF32(0x4466C0, 0.0f);
  memory::StoreF32(0x4466CC, 0.0f);
  memory::StoreF32(0x4466D8, 2.0f);
  Fake<Cdecl, double(int32_t)>(0x37520, [](int32_t a) { return std::sin(double(uint16_t(a)) * 6.283185307179586 / 65536.0); });
  // Set after construction, which uses up six integers for the record times. 205 % 200 leaves 5.
  nextRandom = 205;  // lift 5
  // emitter 1: p, q, angle A, angle B, speed; emitter 2: p, q, A, B, speed
  floats = {0.75, 0.25, 0.5, 0.5, 1.0, 1.0, 0.0, 0.5, 0.5, 0.5};
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xD8945, o);
  // Emitter 1: offset (q x 8, p x 8, 30 + 5 - 100) = (-4, 4, -65); angles keep their low 16
  // bits (0, 0): direction (1, 0, 0) at speed 10 + 0.5 x 4 = 12; wind 3 along angle 0 adds 3.
  // Emitter 2: p = 1, q = 0: offset (-6, 6, 0); floor 7 + 0.25; direction (1, 0, 0) at speed 2.
  const auto emits = Matching("emit ");
  ASSERT_EQ(emits.size(), 2u);
  // x is 100 - 4, y is 200 + 4 and z is 60 - 65. The velocity is 12 plus 3 of wind.
  EXPECT_EQ(emits[0], "emit " + Hex(o + 320) + " 96 204 -5 15 0 0 0");
  // The draws 1.0 and 0.0 become 1 and -1, and times 6 they move y up to 206 and x down to 94.
  // This emitter has no wind property, so its velocity is the plain speed of 2.
  EXPECT_EQ(emits[1], "emit " + Hex(o + 512) + " 94 206 7.25 2 0 0 0");
  EXPECT_EQ(Matching("floor "), (std::vector<std::string>{"floor " + Hex(memory::Load32(0x2AFD54)) + " 94 206"}));
  EXPECT_EQ(memory::Load8(0x1DEFF8), 1u);
}

TEST_F(AmbientEffectObjectTest, DisabledObjectDoesNothing) {
  // Particles, an on time and a level flag are all configured, so any work done by the update
  // would show.
  props = {{0x1C2E50, 3}, {0x1C2D78, 10}, {0x1C2D5C, 1}};
  const uint32_t o = Construct("other");
  // Arbitrary marks rather than 0 or 1, so a write of either value would be noticed.
  memory::Store8(0x1DEFF8, 0x5A);
  memory::Store8(0x2AFCDD, 0x40);
  // Long past at tick 1000, so an enabled object would have switched its wind.
  A(o).windSwitch = 1;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xD8945, o);
  EXPECT_TRUE(Matching("emit ").empty());
  EXPECT_EQ(A(o).windSwitch, 1u);
  EXPECT_EQ(memory::Load8(0x1DEFF8), 0x5Au);
  EXPECT_EQ(memory::Load8(0x2AFCDD), 0x40u);
}

// The wind switch on expiry for each setting, the level flag bit and the event phases.
TEST_F(AmbientEffectObjectTest, WindSwitchLevelFlagAndEventPhases) {
  struct Case {
    int32_t on, off;
    uint8_t wasOn, nowOn;
    uint32_t next;
  } cases[] = {{40, 0, 0, 1, 1040}, {40, 0, 1, 1, 1040}, {40, 20, 1, 0, 1020}, {0, 20, 0, 0, 999}, {0, 0, 1, 1, 999}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.on * 100 + k.off);
    props = {{0x1C2D78, k.on}, {0x1C2D6C, k.off}, {0x1C2D64, 0x2222}, {0x1C2D5C, 1}};
    const uint32_t o = Construct("ambient");
    A(o).windSwitch = 999;
    memory::Store8(0x44F622, k.wasOn);
    // Differs from the configured 0x2222, so the check below can tell whether the angle was
    // written. Turning off leaves it alone.
    memory::Store16(0x44F620, 0x1111);
    memory::Store8(0x2AFCDD, 0x40);
    // A middle draw adds no spread, so the next switch is exactly 1000 plus the on or off time.
    floats = {0.5};
    Call<Thiscall, void(uint32_t)>(0xD8945, o);
    EXPECT_EQ(memory::Load8(0x44F622), k.nowOn);
    EXPECT_EQ(A(o).windSwitch, k.next);
    EXPECT_EQ(memory::Load16(0x44F620), (k.on != 0 && k.nowOn) ? 0x2222u : 0x1111u);
    EXPECT_EQ(memory::Load8(0x2AFCDD), 0x41u);
  }
  // An event time without a normal time: the object can enter the event phase but has no way back.
  props = {{0x1C2D58, 30}, {0x1C2D50, 0}};
  const uint32_t o = Construct("ambient");
  A(o).eventEnd = 999;
  floats = {0.5};
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xD8945, o);
  // The snapshot is the last logged call, since the new end time needs only a random draw, which
  // isn't logged.
  EXPECT_EQ(calls.back(), "snapshot " + Hex(o + 184));
  EXPECT_EQ(A(o).eventPhase, 1u);
  EXPECT_EQ(A(o).eventEnd, 1000u + 15u + 15u);
  // Expires the timer again, this time with the event phase already running.
  A(o).eventEnd = 999;
  calls.clear();
  Call<Thiscall, void(uint32_t)>(0xD8945, o);  // normal time 0: stays in the event phase
  EXPECT_EQ(A(o).eventPhase, 1u);
  EXPECT_EQ(A(o).eventEnd, 999u);
  // A second snapshot would overwrite the settings saved on entry.
  EXPECT_TRUE(Matching("snapshot").empty());
}

}  // namespace
}  // namespace world
