/*
 * Runs the prop's guest routines by address against logging stubs and compares the recorded calls,
 * fields and state masks with expected ones. The fixture plants constants and method tables in
 * guest memory, and its Construct builds a prop, checks the construction log and clears it, so
 * each test starts from a prop with 10 of 10 points. Stubs compare the addresses they receive with
 * the fixture's self, which must therefore be set before a routine runs. Hits and steps change one
 * object, so rows in a case table depend on the rows before them.
 */
#include "title/world/damageable_prop.h"

#include "title/world/object_frame.h"
#include "title/world/test_world.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldTest;

class DamageablePropTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    FakeStateMask();
    // The hit cases sit on both sides of this value: 4.0 must not count as strong and 4.5 must.
    PlantF32(0x1B3D48, 4.0f);   // strong-hit threshold
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4A94, 50.0f);  // least activation radius
    // The class's table: the fixture's slots with the prop's own accessors.
    for (uint32_t i = 0; i < 64; ++i) PlantU32(kDamageablePropVtable + 4 * i, memory::Load32(objectTable + 4 * i));
    // These slots hold the guest addresses of the prop's own accessors, so a lookup through the
    // table reaches the real routines. They must be planted after the copy loop, which would
    // otherwise overwrite them.
    PlantU32(kDamageablePropVtable + 4 * 38, 0xD7276);
    PlantU32(kDamageablePropVtable + 4 * 40, 0xD727D);
    // The value pair at +432: +4 current, +8 maximum; slot 5 the planted flags. The owned list
    // is at +444, the holder at +88: each stub checks it is asked of the prop's own.
    PlantU32(kValuePairVtable + 4 * 5, Stub<Thiscall, uint64_t(uint32_t)>([this](uint32_t v) {
      EXPECT_EQ(v, self + 432);
      return valueFlags;
    }));
    PlantU32(kValuePairVtable + 4 * 7, Stub<Thiscall, double(uint32_t)>([](uint32_t v) { return memory::LoadF32(v + 8); }));
    PlantU32(kValuePairVtable + 4 * 9, Stub<Thiscall, double(uint32_t)>([](uint32_t v) { return memory::LoadF32(v + 4); }));
    // The setter logs, so a hit that must not touch the points can be told from one that stores
    // the same value again.
    PlantU32(kValuePairVtable + 4 * 10, Stub<Thiscall, void(uint32_t, float)>([this](uint32_t v, float f) {
      EXPECT_EQ(v, self + 432);
      memory::StoreF32(v + 4, f);
      Log("points " + Num(f));
    }));
    // A position in this list is a slot number: six zeros put the draw at 6, the step at 7 and the
    // hit at 8.
    ownedTable = MakeVtable({0, 0, 0, 0, 0, 0, Stub<Thiscall, void(uint32_t)>([this](uint32_t l) {
                               EXPECT_EQ(l, self + 444);
                               Log("owned.draw");
                             }),
                             Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t l, uint32_t s) {
                               EXPECT_EQ(l, self + 444);
                               // Word 0 of the step record is the object and the word at +24 holds
                               // the activation flags.
                               Log("owned.step " + Hex(memory::Load32(s)) + " " + Hex(memory::Load32(s + 24)));
                             }),
                             Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t l, uint32_t r) {
                               EXPECT_EQ(l, self + 444);
                               Log("owned.hit " + Num(memory::LoadF32(r + 8)));
                             })});
    holderTable = MakeVtable({0, Stub<Thiscall, void(uint32_t, uint32_t)>([this](uint32_t h, uint32_t s) {
                                EXPECT_EQ(h, self + 88);
                                const MotionStep& m = memory::Ref<MotionStep>(s);
                                // The three displacement numbers are joined without spaces, so no
                                // displacement reads as 000 in the expected text.
                                Log("holder.step " + Hex(m.object) + " " + Num(m.scale) + " " + Num(m.displacement.x) +
                                    Num(m.displacement.y) + Num(m.displacement.z) + " " + std::to_string(m.turn) + " " +
                                    Hex(m.flags));
                              })});
    Fake<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(
        0x5D65A, [this](uint32_t self, uint32_t name, float x, float y, float z, uint32_t props) {
          Log("base " + Hex(name) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(props));
          Game(self).position = {x, y, z};
          // Bits set in both halves beforehand show whether later changes keep them: adding 0x1000
          // must give 0x11000 with the high half still 2.
          Game(self).stateMaskLow = 0x10000;
          Game(self).stateMaskHigh = 2;
          return self;
        });
    Fake<Thiscall, uint32_t(uint32_t)>(0x10849B, [this](uint32_t m) {
      // A member's first word is its table pointer. Without this store it would keep the 0xCD
      // fill, and the first slot call on the holder would go through a garbage address.
      memory::Store32(m, holderTable);
      Log("ctor.holder " + Hex(m));
      return m;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x1084DF, [this](uint32_t m) {
      AdoptPart(m);
      Log("ctor.part " + Hex(m));
      return m;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(0x108702, [this](uint32_t m) {
      memory::Store32(m, ownedTable);
      Log("ctor.owned " + Hex(m));
      return m;
    });
    for (auto [at, what] : {std::pair{0x1050EAu, "dtor.holder"}, {0x10513Au, "dtor.part"}, {0x10871Cu, "dtor.owned"},
                            {0x5D7EAu, "dtor.base"}})
      Fake<Thiscall, void(uint32_t)>(at, [this, what = std::string(what)](uint32_t m) { Log(what + " " + Hex(m)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0x5A217, [this](uint32_t o, uint32_t v) {
      Log("short68 " + Hex(o) + " " + std::to_string(v));
    });
    Fake<Cdecl, void(uint32_t)>(0xCF9B2, [this](uint32_t o) {
      Log("definition " + Hex(o));
      // Current (+436) and maximum (+440) both become 10, the amount the hit cases count down
      // from.
      memory::StoreF32(o + 436, 10.0f);
      memory::StoreF32(o + 440, 10.0f);
    });
    Fake<Cdecl, void(uint32_t)>(0x5A8F1, [this](uint32_t o) { Log("list40 " + Hex(o)); });
    Fake<Cdecl, void(uint32_t)>(0x558D4, [this](uint32_t o) { Log("free " + Hex(o)); });
  }
  uint32_t Construct() {
    self = Alloc(kDamageablePropSize);
    // The fill makes a field that construction forgets to set show up as 0xCD bytes instead of a
    // harmless zero.
    memory::FillGuest(self, 0xCD, kDamageablePropSize);
    TrackObject(self).memberE = MakeMember(memberETable);
    const uint32_t name = AllocString("Urn");
    // The extra parentheses keep the commas of the template argument list from splitting the
    // macro's arguments.
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, float, float, float, uint32_t)>(0xD71E7, self, name, 1.0f,
                                                                                             2.0f, 3.0f, 0x600D0u)),
              self);
    // The order matters as much as the content: the definition fills in the hit points, so it has
    // to come after the members are built.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "base " + Hex(name) + " 1 2 3 600D0", "ctor.holder " + Hex(self + 88),
                         "ctor.part " + Hex(self + 384), "ctor.owned " + Hex(self + 444),
                         "mask " + Hex(self) + " 11000 2", "short68 " + Hex(self) + " 2", "definition " + Hex(self), "list40 " + Hex(self)}));
    calls.clear();
    return self;
  }
  // Only the amount at +8 is filled in. A Thiscall routine removes its own stack arguments, so the
  // check on esp catches a wrong pop count.
  void Hit(float amount) {
    const uint32_t record = Alloc(20);
    memory::StoreF32(record + 8, amount);
    Call<Thiscall, void(uint32_t, uint32_t)>(0xD72D9, self, record);
    EXPECT_EQ(c.esp, kStackTop);
  }
  float Current() { return memory::LoadF32(self + 436); }
  uint32_t self = 0, ownedTable = 0, holderTable = 0;
  uint64_t valueFlags = 0;
};

TEST_F(DamageablePropTest, ConstructorBuildsMembersAndHitPoints) {
  Construct();
  EXPECT_EQ(memory::Load32(self), kDamageablePropVtable);
  EXPECT_EQ(memory::Load32(self + 432), kValuePairVtable);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD7276, self)), self + 384);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD727D, self)), self + 432);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xD7284, self)), self + 444);
  for (uint32_t flags : {0u, 1u}) {
    calls.clear();
    // A junk table pointer shows that the destructor puts the prop's own table back before tearing
    // down.
    memory::Store32(self, 0x1234);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD825E, self, flags)), self);
    EXPECT_EQ(memory::Load32(self), kDamageablePropVtable);
    // Members go in the reverse of their construction order, and the base goes last. Both passes
    // can use one object because the destructors and the free are fakes that leave the memory in
    // place.
    std::vector<std::string> want = {"dtor.owned " + Hex(self + 444), "dtor.part " + Hex(self + 384),
                                     "dtor.holder " + Hex(self + 88), "dtor.base " + Hex(self)};
    if (flags) want.push_back("free " + Hex(self));
    EXPECT_EQ(calls, want);
  }
}

// A hit above the threshold that leaves points sets the strong-hit bit; one at the threshold
// sets nothing; the hit that reaches 0 (exactly or below) sets the used-up group whatever
// its size; later hits reach only the owned objects.
TEST_F(DamageablePropTest, HitsMarkTheStateMask) {
  Construct();
  // Hits add up on one prop: 10 - 4 = 6, 6 - 4.5 = 1.5, 1.5 - 1.5 = 0. Mask bits add up too, so
  // the last row still holds 0x400000 from the second: 0x411000 | 0x2800200 = 0x2C11200.
  struct Case {
    float amount, left;
    uint32_t low;
  } cases[] = {{4.0f, 6.0f, 0x11000}, {4.5f, 1.5f, 0x411000}, {1.5f, 0.0f, 0x2C11200}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.amount);
    calls.clear();
    Hit(k.amount);
    EXPECT_EQ(Current(), k.left);
    EXPECT_EQ(Game(self).stateMaskLow, k.low);
    // The owned objects must hear of the hit before the points or the mask change.
    EXPECT_EQ(calls[0], "owned.hit " + Num(k.amount));
  }
  // With the points at 0, neither a points entry nor a mask entry may follow the owned objects'
  // entry.
  calls.clear();
  Hit(9.0f);
  EXPECT_EQ(calls, (std::vector<std::string>{"owned.hit 9"}));
  EXPECT_EQ(Current(), 0.0f);
}

TEST_F(DamageablePropTest, BigHitToZeroAndFlaggedPoints) {
  Construct();
  Hit(25.0f);  // far above the threshold, but nothing left: used up, not a strong hit
  // The points are not clamped at zero: 10 - 25 is stored as -15.
  EXPECT_EQ(Current(), -15.0f);
  EXPECT_EQ(Game(self).stateMaskLow, 0x2811200u);
  // Construct compares the whole log with its expected list, so entries left by the first hit
  // would make it fail.
  calls.clear();
  Construct();
  // Only bit 32 is set here, and the hit must leave both the points and the mask as they were.
  valueFlags = 0x100000000ull;
  Hit(25.0f);
  EXPECT_EQ(Current(), 10.0f);
  EXPECT_EQ(Game(self).stateMaskLow, 0x11000u);
  valueFlags = 0xFFFFFFFEFFFFFFFFull;  // every bit but 32
  Hit(25.0f);
  EXPECT_EQ(Current(), -15.0f);
}

// The fraction of the maximum is saved, not the points: read back after the maximum changed
// it gives the same fraction of the new maximum.
TEST_F(DamageablePropTest, SavedStateKeepsTheFraction) {
  Construct();
  Part(self + 384).group = 0x28;
  memory::StoreF32(self + 436, 2.5f);
  const uint32_t buffer = Alloc(8);
  // Both saved words must be written, since the 0xEE fill matches neither expected value.
  memory::FillGuest(buffer, 0xEE, 8);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD738C, self, buffer)), 8u);
  EXPECT_EQ(memory::Load32(buffer), 0x28u);
  EXPECT_EQ(memory::LoadF32(buffer + 4), 0.25f);
  // Group, maximum and current points all change after the save. Reading must bring back group
  // 0x28 and set 0.25 * 40 = 10, whatever the points were.
  Part(self + 384).group = 1;
  memory::StoreF32(self + 440, 40.0f);
  memory::StoreF32(self + 436, 33.0f);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD73EC, self, buffer)), 8u);
  EXPECT_EQ(Part(self + 384).group, 0x28u);
  EXPECT_EQ(Current(), 10.0f);
}

// The step record: this object, scale 1, no displacement, and the activation flags only on
// the step where the active bit changes; the radius is the controller's, at least 50.
TEST_F(DamageablePropTest, UpdateReportsActivationChanges) {
  Construct();
  float range = 80.0f;
  params = MakeMember(MakeVtable({0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  Stub<Thiscall, double(uint32_t)>([&](uint32_t p) {
                                    EXPECT_EQ(p, params);
                                    return range;
                                  })}));
  bool next = true;
  // Stands in for the routine that flips the active bit 0x10. The flags come from comparing that
  // bit before and after, so the fake has to change the mask as well as answer.
  Fake<Cdecl, bool(uint32_t, int32_t)>(0x5A9D8, [&](uint32_t o, int32_t r) {
    Log("activation " + std::to_string(r));
    if (next) Game(o).stateMaskLow |= 0x10;
    else Game(o).stateMaskLow &= ~0x10u;
    return next;
  });
  Fake<Cdecl, void(uint32_t)>(0xD0ADB, [this](uint32_t o) { Log("dim " + Hex(o)); });
  const std::string s = Hex(self);
  // Each row starts from the active bit the row before it left: the second stays active and
  // reports 0, the third drops out and reports 2. The radius reaches the call as an integer, so
  // 80.5 arrives as 80, and 20 is raised to 50.
  struct Step {
    bool active;
    float range;
    std::string radius, flags;
  } steps[] = {{true, 80.5f, "80", "1"}, {true, 20.0f, "50", "0"}, {false, 50.0f, "50", "2"}, {false, 51.0f, "51", "0"},
               {true, 50.0f, "50", "1"}};
  for (const Step& k : steps) {
    next = k.active;
    range = k.range;
    calls.clear();
    Call<Thiscall, void(uint32_t)>(0xD827A, self);
    // Owned objects and holder must see the same flags, and the colours are dimmed only after both
    // have had the step.
    EXPECT_EQ(calls, (std::vector<std::string>{"activation " + k.radius, "owned.step " + s + " " + k.flags,
                                               "holder.step " + s + " 1 000 0 " + k.flags, "dim " + s}));
  }
}

TEST_F(DamageablePropTest, DrawFeedsOwnedObjectsThenTheRenderPart) {
  Construct();
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, uint32_t)>(0xD04C8, [this](uint32_t o, uint32_t m, uint32_t d, uint32_t s) {
    Log("render " + Hex(o) + " " + Hex(m) + " " + Hex(d) + " " + Hex(s));
  });
  Call<Thiscall, void(uint32_t)>(0xD72BA, self);
  // The last three arguments of the render call are fixed at 0, 1 and 1.
  EXPECT_EQ(calls, (std::vector<std::string>{"owned.draw", "render " + Hex(self) + " 0 1 1"}));
}

}  // namespace
}  // namespace world
