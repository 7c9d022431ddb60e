/*
 * Calls the PowerObject routines by their image addresses, with fakes in place of the guest
 * functions they use, and checks lifetime, drawing, construction and destruction. SetUp plants the
 * constants and tables and installs fakes that log into steps, moves, retired and animated, which
 * the tests read back. A test starts from a bare object made by MakePowerObject or goes through
 * the whole construction with Spawn. Both leave the address in object, which many fakes compare
 * with the address they are given. A test that needs more detail installs its own fake over the
 * default one.
 */
#include "title/powers/power_object.h"

#include <string>
#include <vector>

#include "title/powers/test_power_objects.h"
#include "title/state/frame.h"

namespace powers {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using power_testing::PowerObjectsFixture;
using power_testing::PowerTestEntry;

class PowerObjectTest : public PowerObjectsFixture {
 protected:
  void SetUp() override {
    PowerObjectsFixture::SetUp();
    // Not 0, because a keepAlive of 0 means not drawn yet and a drawing at tick 0 would look the
    // same.
    state::GameTick = 100;
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B47FC, -1.0f);
    // Simple values keep the expected results easy to trace: an angle of 6 times 1000 gives a
    // heading of 6000.
    PlantF32(0x1B4984, 6.0f);
    PlantF32(0x1B7B44, 1000.0f);
    PlantF32(0x1B4E84, 2.0f);
    PlantF32(0x1B4E10, 1.5f);
    // The object's table: 0 set position, 1 position, 15 scale, 38 render part.
    PlantU32(kPowerObjectVtable + 4 * 0, PowerTestEntry(80));
    // Table entries are four bytes each, so slot 38 lies 152 bytes into the table.
    PlantU32(kPowerObjectVtable + 4 * 1, PowerTestEntry(81));
    PlantU32(kPowerObjectVtable + 4 * 15, PowerTestEntry(82));
    PlantU32(kPowerObjectVtable + 4 * 38, PowerTestEntry(83));
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(80), [this](uint32_t o, uint32_t at) {
      moves.push_back(memory::Ref<Vec3f>(at));
      // Writing the position back lets the position slot below return the moved place, so repeated
      // updates add up.
      memory::Ref<Vec3f>(o + 56) = memory::Ref<Vec3f>(at);
    });
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(81), [](uint32_t o) { return o + 56; });
    Fake<Thiscall, float(uint32_t)>(PowerTestEntry(82), [this](uint32_t o) {
      EXPECT_EQ(o, object);
      return 2.5f;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(83), [](uint32_t o) { return o + 96; });
    // The render part: 1 model, 2 set model, 3 second value, 4 set second item, 5 sections.
    partTable = MakeVtable({0, PowerTestEntry(84), PowerTestEntry(85), PowerTestEntry(86), PowerTestEntry(87),
                            PowerTestEntry(88)});
    // Each asked of the object's render part (+96).
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(84), [this](uint32_t r) {
      EXPECT_EQ(r, object + 96);
      return 0x7101u;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(85), [this](uint32_t r, uint32_t i) {
      EXPECT_EQ(r, object + 96);
      steps.push_back("model " + std::to_string(i));
    });
    Fake<Thiscall, uint32_t(uint32_t)>(PowerTestEntry(86), [this](uint32_t r) {
      EXPECT_EQ(r, object + 96);
      return 0x7202u;
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(PowerTestEntry(87), [this](uint32_t r, uint32_t i) {
      EXPECT_EQ(r, object + 96);
      steps.push_back("second " + std::to_string(i));
    });
    // The halves differ, so passing them to the draw call in the wrong order would show.
    Fake<Thiscall, uint64_t(uint32_t)>(PowerTestEntry(88), [this](uint32_t r) {
      EXPECT_EQ(r, object + 96);
      return 0x0000000300000004ull;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          // Must be set here, while Spawn is still running: the render part's setters and later
          // fakes compare against it before Spawn returns.
          object = self;  // the object being built
          steps.push_back("base " + std::to_string(name) + " " + std::to_string(props));
          // Only the position is written. The table is left alone, so the vtable check in the
          // spawn test proves Construct's own store.
          memory::Ref<Vec3f>(self + 56) = {x, y, z};
          return self;
        });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [this](uint32_t self) {
      // Construct calls the setters through this table straight afterwards, so the fake has to put
      // it in the part's first word.
      memory::Store32(self, partTable);
      return self;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x14886, [](uint32_t self) { return self; });
    Fake<Cdecl, void(uint32_t)>(0x1438A, [this](uint32_t p) { steps.push_back("clear " + std::to_string(p)); });
    // One fake answers the model, picture and animation lookups. The formula shows which pack and
    // item were asked for: pack 0x33 with item 0x31 gives 0x361.
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [](uint32_t pack, uint32_t item, uint32_t load) {
      EXPECT_EQ(load, 1u);
      return pack * 16 + item;
    });
    Fake<Thiscall, void(uint32_t, float)>(0x2FEF6, [this](uint32_t o, float v) {
      EXPECT_EQ(o, object);
      param = v;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t lo, uint32_t hi) {
      EXPECT_EQ(o, object);
      steps.push_back("mask " + std::to_string(lo) + " " + std::to_string(hi));
    });
    Fake<Cdecl, void(uint32_t, uint32_t)>(0x5D390, [this](uint32_t o, uint32_t m) {
      EXPECT_EQ(o, object);
      steps.push_back("bounds " + std::to_string(m));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A186, [this](uint32_t o, uint32_t h) {
      EXPECT_EQ(o, object);
      heading = int32_t(h);
    });
    Fake<Cdecl, void(uint32_t)>(0x5A845, [this](uint32_t o) {
      EXPECT_EQ(o, object);
      steps.push_back("list 10");
    });
    // Only logs the address; the object's memory stays usable after it is retired.
    Fake<Cdecl, void(uint32_t)>(0x5AA98, [this](uint32_t o) { retired.push_back(o); });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0x169AA, [this](uint32_t p, uint32_t at, uint32_t,
                                                                            uint32_t) {
      animated.push_back(p);
      // The animation must be given the address from the position slot, not a copy of the
      // position.
      EXPECT_EQ(at, object + 56);
    });
    // The drawing callees do nothing by default, so the lifetime test can call Draw; the drawing
    // test replaces them to look at the arguments.
    Fake<Cdecl, void(uint32_t)>(0x5131D, [](uint32_t) {});
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
        0x38CF2, [](uint32_t m, float, float, float, float, float, float, float) { return m; });
    Fake<Cdecl, void(int32_t)>(0x56B65, [](int32_t) {});
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, int32_t, int32_t)>(
        0x5779D, [](uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, int32_t, int32_t) {
          return 0u;
        });
    Fake<Cdecl, uint32_t()>(0x55F14, [] { return 0u; });
    Fake<Cdecl, void()>(0x51491, [] {});
  }
  // Skips Construct and sets just the table, position, render part table, displacement and
  // keepAlive. Colours and drawLevel are left for a test to set.
  uint32_t MakePowerObject(int32_t keepAlive) {
    object = Alloc(208);
    memory::Store32(object, kPowerObjectVtable);
    memory::Ref<Vec3f>(object + 56) = {10.0f, 20.0f, 30.0f};
    memory::Store32(object + 96, partTable);
    memory::Ref<PowerObject>(object).displacement = {1.0f, -2.0f, 0.5f};
    memory::Ref<PowerObject>(object).keepAlive = keepAlive;
    return object;
  }
  void Update() { Call<Thiscall, void(uint32_t)>(0x9BCFA, object); }
  // The fixed arguments all differ, so two that changed places would show up in a lookup result or
  // a field. On failure object becomes 0.
  uint32_t Spawn(Vec3f at, Vec3f d, uint32_t altPack) {
    const uint32_t p = Alloc(12), v = Alloc(12);
    memory::Ref<Vec3f>(p) = at;
    memory::Ref<Vec3f>(v) = d;
    object = Call<Cdecl, uint32_t(uint32_t, uint32_t, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                  uint32_t)>(0x9CAAD, p, v, 0.75f, 0x31, 0x32, 0x33, 0x34, altPack, 0x44332211);
    return object;
  }

  // Fakes read object when they are called, so it has to name the object under test by then.
  uint32_t object = 0, partTable = 0;
  float param = 0.0f;
  int32_t heading = 0;
  std::vector<std::string> steps;
  std::vector<uint32_t> retired, animated;
  std::vector<Vec3f> moves;
};

// Follows keepAlive through its whole course, from -1 to 0 to a tick, and checks which updates
// still move and animate.
TEST_F(PowerObjectTest, LivesOnlyWhileDrawn) {
  // Never drawn: the first update starts it, the second retires it.
  MakePowerObject(-1);
  Update();
  EXPECT_TRUE(retired.empty());
  // The start of 10, 20, 30 plus the displacement 1, -2, 0.5 gives 11, 18, 30.5.
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].x, 11.0f);
  EXPECT_EQ(moves[0].y, 18.0f);
  EXPECT_EQ(moves[0].z, 30.5f);
  state::GameTick = state::GameTick + 1;
  Update();
  EXPECT_EQ(retired, std::vector<uint32_t>{object});
  // Still one move: the update that retires the object returns before moving it.
  EXPECT_EQ(moves.size(), 1u);

  // Last drawn at T: alive at T + 1 and T + 2, retired at T + 3.
  retired.clear();
  MakePowerObject(-1);
  Update();
  Call<Thiscall, void(uint32_t)>(0x9BB90, object);
  // The tick is 101 here, so the object lives through 102 and 103 and is retired at 104.
  const int32_t t = state::GameTick;
  for (int32_t step : {1, 2}) {
    state::GameTick = t + step;
    Update();
    EXPECT_TRUE(retired.empty()) << step;
  }
  state::GameTick = t + 3;
  Update();
  EXPECT_EQ(retired, std::vector<uint32_t>{object});
  // One from the first object and three from the second; the two updates that retired an object
  // animated nothing.
  EXPECT_EQ(animated.size(), 4u);
}

TEST_F(PowerObjectTest, DrawsFacingAgainstTheDisplacement) {
  // Starts at 0, so the 345 found at the end can only come from Draw.
  MakePowerObject(0);
  memory::Store32(object + 88, 0x40332211);  // colours 0x11, 0x22, 0x33; level 0x40
  std::vector<uint16_t> offsets;
  Fake<Cdecl, void(uint32_t)>(0x5131D, [&](uint32_t at) {
    for (uint32_t i = 0; i < 4; ++i) offsets.push_back(memory::Load16(at + 2 * i));
  });
  uint32_t matrix = 0;
  Fake<Cdecl, uint32_t(uint32_t, float, float, float, float, float, float, float)>(
      0x38CF2, [&](uint32_t m, float px, float py, float pz, float dx, float dy, float dz, float s) {
        matrix = m;
        // The matrix memory must already be cleared when it is handed over.
        EXPECT_EQ(memory::LoadF32(m), 0.0f);
        EXPECT_EQ((std::vector<float>{px, py, pz, dx, dy, dz, s}),
                  (std::vector<float>{10.0f, 20.0f, 30.0f, -1.0f, 2.0f, -0.5f, 2.5f}));
        return m;
      });
  std::vector<int32_t> levels;
  Fake<Cdecl, void(int32_t)>(0x56B65, [&](int32_t l) { levels.push_back(l); });
  std::vector<uint32_t> drawn;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t, uint32_t, uint32_t, int32_t, int32_t)>(
      0x5779D, [&](uint32_t model, uint32_t second, float x, float y, float z, uint32_t mode, uint32_t m,
                   uint32_t player, int32_t lo, int32_t hi) {
        // The position is whole numbers, so turning it into integers loses nothing and one vector
        // can hold every argument.
        drawn = {model, second, uint32_t(x), uint32_t(y), uint32_t(z), mode, m, player, uint32_t(lo), uint32_t(hi)};
        steps.push_back("draw");
        return 0u;
      });
  Fake<Cdecl, uint32_t()>(0x55F14, [&] {
    steps.push_back("reset");
    return 0u;
  });
  Fake<Cdecl, void()>(0x51491, [&] { steps.push_back("settings"); });
  state::GameTick = 345;
  Call<Thiscall, void(uint32_t)>(0x9BB90, object);
  EXPECT_EQ(offsets, (std::vector<uint16_t>{0x11, 0x22, 0x33, 0}));
  EXPECT_EQ(levels, std::vector<int32_t>{-64});  // 0x40 * 2.0 * 1.5 = 192, taken as a signed byte
  // The same matrix address must reach both the direction call and the draw call, and the sections
  // arrive as 4, then 3.
  EXPECT_EQ(drawn, (std::vector<uint32_t>{0x7101, 0x7202, 10, 20, 30, 0, matrix, object + 144, 4, 3}));
  // The reset and the settings must come after the draw call.
  EXPECT_EQ(steps, (std::vector<std::string>{"draw", "reset", "settings"}));
  EXPECT_EQ(memory::Ref<PowerObject>(object).keepAlive, 345);
}

TEST_F(PowerObjectTest, SpawnBuildsTheObjectFromItsPack) {
  ASSERT_NE(Spawn({1.0f, 2.0f, 3.0f}, {2.0f, -1.0f, 4.0f}, 0), 0u);
  const PowerObject& o = memory::Ref<PowerObject>(object);
  // A single request of the object's full size; the two vectors Spawn allocates for its arguments
  // are not in this list.
  EXPECT_EQ(allocated, std::vector<uint32_t>{208});
  EXPECT_EQ(o.vtable, kPowerObjectVtable);
  EXPECT_EQ(memory::Ref<Vec3f>(object + 56).z, 3.0f);
  EXPECT_EQ(o.colour[0], 0x11);
  EXPECT_EQ(o.colour[2], 0x33);
  EXPECT_EQ(o.drawLevel, 0x44);
  EXPECT_EQ(o.displacement.z, 4.0f);
  // No update has run yet, so the starting mark is still there.
  EXPECT_EQ(o.keepAlive, -1);
  EXPECT_EQ(o.animationName, 0x31u);
  EXPECT_EQ(o.animationItem, 0x33u * 16 + 0x31);
  EXPECT_EQ(o.playerRateA, 1.0f);
  EXPECT_EQ(o.playerRateB, 1.0f);
  EXPECT_EQ(o.playerFlags, 0x1A05);
  EXPECT_EQ(o.player[2], 1);
  EXPECT_EQ(param, 0.75f);
  const uint32_t model = 0x33 * 16 + 0x32, second = 0x33 * 16 + 0x34;  // no alternative pack: the pack
  // Checks the order as well as the values: the base comes first, the player is cleared after both
  // items are set, and the list is entered last. The 512 is the state bit 0x200.
  EXPECT_EQ(steps, (std::vector<std::string>{"base " + std::to_string(kPowerObjectName) + " 0",
                                             "model " + std::to_string(model), "second " + std::to_string(second),
                                             "clear " + std::to_string(object + 144), "mask 512 0",
                                             "bounds " + std::to_string(model), "list 10"}));
  // x clamped to 1: acos 0; y negative: the full turn less it.
  EXPECT_EQ(heading, 6000);

  // Emptied so that index 2 is again the second item, after the base and the model. This time the
  // alternative pack is given, so the lookup uses 0x35 instead of 0x33.
  steps.clear();
  Spawn({1.0f, 2.0f, 3.0f}, {-3.0f, 0.0f, 0.0f}, 0x35);
  EXPECT_EQ(steps[2], "second " + std::to_string(0x35 * 16 + 0x34));
  EXPECT_EQ(heading, 3141);  // x clamped to -1: acos is pi
}

TEST_F(PowerObjectTest, NothingIsSpawnedWhileSuppressedOrOutOfMemory) {
  PlantU8(kPowerObjectsSuppressed, 1);
  EXPECT_EQ(Spawn({1.0f, 2.0f, 3.0f}, {1.0f, 0.0f, 0.0f}, 0), 0u);
  // Nothing was even requested, so the suppression byte is tested before allocating.
  EXPECT_TRUE(allocated.empty());
  // Cleared again so the next spawn gets as far as the failing allocation.
  PlantU8(kPowerObjectsSuppressed, 0);
  failAllocations = true;
  EXPECT_EQ(Spawn({1.0f, 2.0f, 3.0f}, {1.0f, 0.0f, 0.0f}, 0), 0u);
  // No base constructor ran in either case, so a failed allocation never reaches Construct.
  EXPECT_TRUE(steps.empty());
}

TEST_F(PowerObjectTest, DestructionTakesDownTheMembersThenTheBase) {
  MakePowerObject(0);
  // Each fake logs the address it gets, which shows both the order and that every part is reached
  // at its own offset.
  Fake<Thiscall, void(uint32_t)>(0x146F7, [this](uint32_t p) { steps.push_back("reset " + std::to_string(p)); });
  Fake<Thiscall, void(uint32_t)>(0x10513A, [this](uint32_t p) { steps.push_back("member " + std::to_string(p)); });
  Fake<Thiscall, void(uint32_t)>(0x5D7EA, [this](uint32_t p) { steps.push_back("base " + std::to_string(p)); });
  // The same object can be destroyed twice because these fakes only log and leave its memory
  // alone.
  for (uint32_t flags : {0u, 1u}) {
    steps.clear();
    freed.clear();
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x9CA91, object, flags)), object);
    EXPECT_EQ(steps, (std::vector<std::string>{"reset " + std::to_string(object + 144),
                                               "member " + std::to_string(object + 96),
                                               "base " + std::to_string(object)}));
    // The memory is released only when bit 0 is set, though the address is returned both times.
    EXPECT_EQ(freed, flags ? std::vector<uint32_t>{object} : std::vector<uint32_t>{});
  }
}

}  // namespace
}  // namespace powers
