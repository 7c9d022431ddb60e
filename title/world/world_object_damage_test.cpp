/*
 * Runs the hit, stage, break, strike, replacement and sound routines through their guest addresses
 * against a fake world object. The fixture replaces the routines they call with fakes that append
 * a line to a shared call log, so a test can check which effects ran, with which values and in
 * which order. Tests set the object's fields, call one routine and compare fields and log; those
 * with several cases clear the log between them. The strike tests reuse the same fixture and look
 * for the self hit that a strike sends.
 */
#include "title/world/world_object_damage.h"

#include "title/world/test_world_object.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;
using world_testing::Hex;
using world_testing::Num;
using world_testing::WorldObjectTest;

class WorldObjectDamageTest : public WorldObjectTest {
 protected:
  void SetUp() override {
    WorldObjectTest::SetUp();
    FakeDynamicCast();
    Key(0x1B4CC8, "objects");
    Key(0x1C1BB4, "sound");
    Key(0x1BD2CC, "strike");
    Key(0x1C32F8, "%s_%d");
    Key(0x1B47DC, "common");
    // With these values an amount of 2 pushes pieces with 3, and an object of radius 2 gets a ring
    // of radius 6.
    PlantF32(0x1B4788, 0.5f);
    PlantF32(0x1C3308, 2.0f);
    PlantF32(0x1B4794, 10.0f);
    PlantF32(0x1B49FC, 3.0f);
    PlantF32(0x1B3E48, 4.0f);
    PlantF32(0x1B49C8, 20.0f);
    PlantF32(0x1B4FB4, 0.5f);
    self = MakeFakeWorldObject();
    Place(self, 1, 2, 3);
    // The hitter needs a name because the strike comparison looks up its strike value by name.
    hitter = MakeObject(96, AllocString("Hammer")).address;
    // Current and maximum differ, so a logged hit of 45 can only have come from the maximum.
    Mem(Obj(self).hitPoints).current = 40;
    Mem(Obj(self).hitPoints).maximum = 45;
    Fake<Cdecl, double(uint32_t)>(0x46C4E, [this](uint32_t o) {
      Log("factor " + Hex(o));
      return factor;
    });
    // From here on the particle, spray, scatter, layer and edge routines are fakes, while the hit
    // handler and the stage step run for real.
    Fake<Thiscall, void(uint32_t)>(0xDA05C, [this](uint32_t o) { Log("particles " + Hex(o)); });
    // Each routine of the object's own is asked of the object under test.
    Fake<Thiscall, void(uint32_t, float, uint32_t)>(0xDAC7D, [this](uint32_t o, float a, uint32_t h) {
      EXPECT_EQ(o, self);
      Log("spray " + Num(a) + " " + Hex(h));
    });
    Fake<Thiscall, void(uint32_t, float, uint32_t)>(0xDAEED, [this](uint32_t o, float a, uint32_t h) {
      EXPECT_EQ(o, self);
      Log("scatter " + Num(a) + " " + Hex(h));
    });
    Fake<Cdecl, void(uint32_t)>(0xCE506, [this](uint32_t o) { Log("drop " + Hex(o)); });
    Fake<Thiscall, void(uint32_t, uint32_t)>(0xDB1A7, [this](uint32_t o, uint32_t f) {
      EXPECT_EQ(o, self);
      Log("layer " + std::to_string(f));
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xDA24A, [this](uint32_t s, uint32_t o, uint32_t out) {
      EXPECT_EQ(s, self);
      Log("edge " + Hex(o));
      // The stage step reads this point back after the call, so the fake has to fill it in.
      memory::Ref<Vec3f>(out) = {7, 8, 9};
    });
    Fake<Cdecl, void(float, float, float, float, uint32_t, uint32_t, uint32_t, float)>(
        0x40A70, [this](float x, float y, float z, float s, uint32_t a, uint32_t b, uint32_t cc, float v) {
          Log("burst " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(s) + " " + std::to_string(a + b + cc) + " " +
              Num(v));
        });
    Fake<Cdecl, void(float, float, float, int16_t, float, int16_t, uint8_t, int32_t)>(
        0x3C4EE, [this](float x, float y, float z, int16_t a, float r, int16_t k, uint8_t m, int32_t s) {
          Log("ring " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(uint16_t(a)) + " " + Num(r) + " " +
              std::to_string(k) + " " + std::to_string(m) + " " + std::to_string(s));
        });
    // The default of 0.25 is below the planted limit of 0.5, so last-stage pieces are not capped.
    Fake<Cdecl, double()>(0x22EB4, [this] { return detail; });
    // The object's generator: 0x1234, 0x2345, ... one value a draw.
    Fake<Thiscall, int32_t(uint32_t)>(0x5A06A, [this](uint32_t o) {
      EXPECT_EQ(o, self);
      return 0x1234 + 0x1111 * draws++;
    });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, int32_t, uint32_t)>(
        0x59653, [this](uint32_t n, float x, float y, float z, int32_t h, uint32_t props) {
          Log("spawn " + memory::ReadGuestCString(n, 40) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Hex(uint32_t(h)) +
              " " + Hex(props));
          return 0u;
        });
    Fake<Cdecl, uint32_t(uint32_t, uint32_t, uint32_t)>(0x53968, [this](uint32_t pack, uint32_t item, uint32_t load) {
      Log("item " + memory::ReadGuestCString(pack, 40) + " " + memory::ReadGuestCString(item, 200) + " " +
          std::to_string(load));
      return 0x9990000u;
    });
    Fake<Cdecl, int32_t(uint32_t, float, float, float, float)>(0x6C759, [this](uint32_t s, float x, float y, float z, float v) {
      Log("sound " + Hex(s) + " " + Num(x) + " " + Num(y) + " " + Num(z) + " " + Num(v));
      return 0;
    });
  }
  // A hit record from the hitter with the amount, through slot 29's handler.
  uint32_t Hit(float amount, uint32_t from) {
    // The source handle sits at +4 and the strength at +8. The record is returned so that a test
    // can read the strength the handler wrote back; the esp check shows that the call left the
    // guest stack balanced.
    const uint32_t record = Alloc(40);
    Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0x13CB4, record, self);
    Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, record + 4, from);
    memory::StoreF32(record + 8, amount);
    Call<Thiscall, void(uint32_t, uint32_t)>(0xDBD5E, self, record);
    EXPECT_EQ(c.esp, kStackTop);
    return record;
  }
  uint32_t self = 0, hitter = 0;
  double factor = 1.0, detail = 0.25;
  int32_t draws = 0;
};

TEST_F(WorldObjectDamageTest, PointsAreTruncatedWithinAStage) {
  W(self).stagePointsLeft = 4;
  factor = 1.5;
  const uint32_t record = Hit(2.6f, hitter);
  EXPECT_EQ(memory::LoadF32(record + 8), float(2.6f * 1.5));
  EXPECT_EQ(W(self).stagePointsLeft, 1);  // 3.9 takes 3
  EXPECT_EQ(W(self).stage, 0);
  EXPECT_EQ(Mem(Obj(self).hitPoints).current, float(40.0 - float(2.6f * 1.5)));
  const std::string h = Hex(hitter);
  EXPECT_EQ(calls, (std::vector<std::string>{"particles " + Hex(self), "factor " + h,
                                             "owned.hit " + Hex(self) + " " + Hex(record) + " 3.9",
                                             "hitPoints.current " + Hex(self) + " " + Num(40.0f - 3.9f), "spray 3.9 " + h,
                                             "scatter 3.9 " + h}));
}

// More than three stages' worth on two stages: destroyed once, never past the count.
// A hit that empties the stage exactly passes to the next stage with a full one.
TEST_F(WorldObjectDamageTest, EmptyingAStageExactlyAdvances) {
  W(self).stagePointsLeft = 4;
  // Differs from the 4 points left, so the 7 expected below proves a refill: 4 - 4 = 0, then 0 +
  // 7.
  W(self).stagePoints = 7;
  factor = 1.0;
  Hit(4.0f, hitter);
  EXPECT_EQ(W(self).stage, 1);
  EXPECT_EQ(W(self).stagePointsLeft, 7);
  EXPECT_EQ(W(self).destroyed, 0);
}

TEST_F(WorldObjectDamageTest, AHeavyHitDestroysInOneCall) {
  // The stage starts with 10 points and refills by 10: 10 - 35 = -25, then -15 after the first
  // stage. The second stage ends the loop before another refill, which is why -15 remains.
  Hit(35, hitter);
  EXPECT_EQ(W(self).stage, 2);
  EXPECT_EQ(W(self).destroyed, 1);
  EXPECT_EQ(Count("drop"), 1);
  EXPECT_EQ(Game(self).stateMaskLow & 0xA00210, 0xA00210u);
  // The destroyed bits and 0x10 are written in two steps, and the high word 2 passes through both
  // unchanged.
  EXPECT_EQ(Matching("mask"), (std::vector<std::string>{"mask " + Hex(self) + " A10200 2", "mask " + Hex(self) + " A10210 2"}));
  EXPECT_EQ(W(self).stagePointsLeft, -15);
  EXPECT_EQ(Part(PartAt(self)).group, 4u);  // doubled at each of the two stages
}

// Hits on an object in state 0x800000 or held by its attachment do nothing at all.
TEST_F(WorldObjectDamageTest, IgnoredHits) {
  Game(self).stateMaskLow |= 0x800000;
  Hit(5, hitter);
  EXPECT_TRUE(calls.empty());
  // Cleared so that the attachment alone is what stops the second hit.
  Game(self).stateMaskLow &= ~0x800000u;
  Mem(AttachmentAt(self)).attached = true;
  Hit(5, hitter);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(W(self).stagePointsLeft, 10);
}

// Hanging on a parent: the hit ends when the parent handle is empty or names the hitter;
// the object's own hits always go through.
TEST_F(WorldObjectDamageTest, AHangingObjectIgnoresItsParentAndEmptyHandles) {
  Mem(AttachmentAt(self)).hangs = true;
  Hit(1, hitter);
  EXPECT_EQ(Count("owned.hit"), 0);
  // The particles come before the parent test, so even this refused hit emits them.
  EXPECT_EQ(Count("particles"), 1);
  const uint32_t parent = MakeObject().address;
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, AttachmentAt(self) + 4, parent);
  calls.clear();
  Hit(1, parent);
  EXPECT_EQ(Count("owned.hit"), 0);
  Hit(1, hitter);
  EXPECT_EQ(Count("owned.hit"), 1);
  // With the handle empty again the hitter would be refused, as in the first hit; the object's own
  // hit still arrives.
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, AttachmentAt(self) + 4, 0);
  Hit(1, self);
  EXPECT_EQ(Count("owned.hit"), 2);
}

TEST_F(WorldObjectDamageTest, StagesDoubleTheGroupWordAndMayReplaceEarly) {
  for (auto [before, after] : {std::pair{0u, 1u}, {4u, 8u}}) {
    W(self).stage = 0;
    // Reset on each pass, because a replacement already marked as spawned would hide a wrong early
    // spawn.
    W(self).replacementSpawned = 0;
    Part(PartAt(self)).group = before;
    Call<Thiscall, void(uint32_t, float, uint32_t)>(0xDB7D8, self, 2.0f, hitter);
    EXPECT_EQ(Part(PartAt(self)).group, after);
    EXPECT_EQ(W(self).stage, 1);
  }
  EXPECT_EQ(Count("spawn"), 0);
  SetCell(0x1BD304, name, 0x1C3294, "Rubble");
  W(self).stage = 0;
  // The same stage step now brings the replacement, although the object is not destroyed. The
  // heading is 0, so 4000 (hex) is the bare offset added to it.
  W(self).replaceOnStage = 1;
  calls.clear();
  Call<Thiscall, void(uint32_t, float, uint32_t)>(0xDB7D8, self, 2.0f, hitter);
  EXPECT_EQ(Matching("spawn"), std::vector<std::string>{"spawn Rubble 0 0 0 4000 0"});
  EXPECT_EQ(Count("ring"), 0);
  W(self).stage = 2;  // at the count: nothing happens
  calls.clear();
  Call<Thiscall, void(uint32_t, float, uint32_t)>(0xDB7D8, self, 2.0f, hitter);
  EXPECT_TRUE(calls.empty());
}

// The last stage: burst, ring (radius clamped), layer, replacement, sound, then the pieces.
TEST_F(WorldObjectDamageTest, LastStageBurstsRingsAndBreaks) {
  SetCell(0x1B4CC8, name, 0x1C1BB4, "crash");
  Obj(self).surface = 3;
  Part(PartAt(self)).floorHeight = -0.5f;
  W(self).burstStrength = 4;
  W(self).placement = {11, 12, 13};
  // Three times the radius, held between 4 and 20: 1 gives 3 and is raised to 4, 2 gives 6, 6.5
  // gives 19.5, and 7 gives 21 and is cut to 20.
  struct Case {
    float radius, ring;
  } cases[] = {{1, 4}, {2, 6}, {6.5f, 19.5f}, {7, 20}};
  for (const Case& k : cases) {
    calls.clear();
    // One step short of the count of 2, so a single call reaches the last stage.
    W(self).stage = 1;
    Part(PartAt(self)).group = 1;
    Obj(self).radius = k.radius;
    // Restarts the generator, so the ring's angle is 1234 (hex) in each case.
    draws = 0;
    Call<Thiscall, void(uint32_t, float, uint32_t)>(0xDB7D8, self, 2.0f, hitter);
    // Burst, ring and sound use the current position 1 2 3 and not the placement, but the ring
    // takes its height from the render part's floor, -0.5.
    EXPECT_EQ(calls, (std::vector<std::string>{"part.group " + Hex(self) + " 2", "edge " + Hex(hitter), "burst 1 2 3 4 0 0",
                                               "ring 1 2 -0.5 1234 " + Num(k.ring) + " 15 0 0", "layer 0",
                                               "item common crash_3 1", "sound 9990000 1 2 3 1"}))
        << k.radius;
  }
  W(self).burstStrength = 0;
  W(self).stage = 1;
  calls.clear();
  Call<Thiscall, void(uint32_t, float, uint32_t)>(0xDB7D8, self, 2.0f, hitter);
  EXPECT_EQ(Count("burst"), 0);
}

TEST_F(WorldObjectDamageTest, BreakSendsASelfHitUntilTheLastStage) {
  W(self).stagePointsLeft = 7;
  Call<Thiscall, void(uint32_t, uint8_t)>(0xDB750, self, 0);
  // Slot 29 of the fake object logs the hit and does not run the handler, so the stage stays at 0
  // and the test moves it on by hand.
  EXPECT_EQ(calls, std::vector<std::string>{"hit " + Hex(self) + " 7"});
  W(self).stage = 1;
  calls.clear();
  Call<Thiscall, void(uint32_t, uint8_t)>(0xDB750, self, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"layer 1", "particles " + Hex(self)}));
  calls.clear();
  Call<Thiscall, void(uint32_t, uint32_t)>(0xDB7C1, self, 5u);
  EXPECT_EQ(calls, (std::vector<std::string>{"layer 5", "particles " + Hex(self)}));
}

TEST_F(WorldObjectDamageTest, ReplacementSpawnsOnceAtThePlacement) {
  SetCell(0x1BD304, name, 0x1C3294, "Rubble");
  W(self).placement = {11, 12, 13};
  // Large enough that adding 0x4000 passes 16 bits: the expected 13000 shows that the sum is not
  // wrapped.
  Obj(self).heading = 0xF000;
  for (int i = 0; i < 2; ++i) Call<Thiscall, void(uint32_t)>(0xDB3A2, self);
  EXPECT_EQ(Matching("spawn"), std::vector<std::string>{"spawn Rubble 11 12 13 13000 0"});
  EXPECT_EQ(W(self).replacementSpawned, 1);
}

// No base name, a self-hit count, or a name too long: no sound.
TEST_F(WorldObjectDamageTest, BreakSoundNeedsItsName) {
  Call<Thiscall, void(uint32_t)>(0xDB443, self);
  EXPECT_TRUE(calls.empty());
  SetCell(0x1B4CC8, name, 0x1C1BB4, "crash");
  // A negative surface checks that the number is formatted as signed, giving crash_-2.
  Obj(self).surface = -2;
  W(self).selfHits = 1;
  Call<Thiscall, void(uint32_t)>(0xDB443, self);
  EXPECT_TRUE(calls.empty());
  W(self).selfHits = 0;
  Call<Thiscall, void(uint32_t)>(0xDB443, self);
  EXPECT_EQ(calls, (std::vector<std::string>{"item common crash_-2 1", "sound 9990000 1 2 3 1"}));
  calls.clear();
  // These 128 characters leave no room for the terminator, so the name is refused and logged.
  SetCell(0x1B4CC8, name, 0x1C1BB4, std::string(125, 'c'));  // 125 + "_-2" = 128
  Call<Thiscall, void(uint32_t)>(0xDB443, self);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(LogContains("break sound"));
}

class WorldObjectStrikeTest : public WorldObjectDamageTest {
 protected:
  void Strike(uint32_t flags, uint32_t other) {
    Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0xDB5E5, self, flags, other);
    EXPECT_EQ(c.esp, kStackTop);
  }
  // A strike breaks the object by a self hit of the maximum, 45, so that log line stands for the
  // break.
  bool Broke() { return Called("hit " + Hex(self) + " 45"); }
};

// Without bit 1 a strike always breaks with a full hit, unless the attachment refuses.
TEST_F(WorldObjectStrikeTest, WithoutBitOneAlwaysBreaks) {
  W(self).strikeFlag = 0;
  // The fake motion member leaves the result at 0, so hanging is what lets the strike go on; the
  // second half clears it and nothing breaks.
  Mem(AttachmentAt(self)).hangs = true;
  Strike(0x5, hitter);
  EXPECT_TRUE(Broke());
  const std::vector<std::string> strikes = Matching("motion.strike");
  ASSERT_EQ(strikes.size(), 1u);
  // The record lived on the guest stack and its address is known only from the log. Its fields are
  // read after the call has returned, so no further guest call may come between.
  const uint32_t record = std::stoul(strikes[0].substr(strikes[0].rfind(' ') + 1), nullptr, 16);
  EXPECT_EQ(strikes[0], "motion.strike " + Hex(self) + " " + Hex(record));
  EXPECT_TRUE(Called("attachment.strike " + Hex(self) + " " + Hex(record)));
  EXPECT_EQ(memory::Ref<RefRecord>(record).byte16, 0);
  EXPECT_EQ(memory::Ref<RefRecord>(record).flags, 5u);
  EXPECT_EQ(memory::Load32(hitter + 32), 0u) << "the striker handle is released";
  calls.clear();
  Mem(AttachmentAt(self)).hangs = false;
  Strike(0x5, hitter);
  EXPECT_FALSE(Broke());
  EXPECT_EQ(memory::Load32(hitter + 32), 0u);
}

// With bit 1: a striker without bit 0 of its high word breaks it; else the strike check.
TEST_F(WorldObjectStrikeTest, WithBitOneTheStrikeCheckDecides) {
  Mem(AttachmentAt(self)).hangs = true;
  const uint32_t other = hitter;
  // A high word of 2 has bit 0 clear, which breaks the object at once. The 3 set below has it,
  // leaving the decision to the comparison.
  Game(other).stateMaskHigh = 2;
  Strike(2, other);
  EXPECT_TRUE(Broke());
  Game(other).stateMaskHigh = 3;
  // A stronger striker breaks it whatever the strike values. At equal strength it breaks if its
  // own value is nonzero and the other's is missing or 0; a weaker striker does not break it even
  // then.
  struct Case {
    int32_t mine, theirs;
    const char* ownValue;
    const char* otherValue;
    bool breaks;
  } cases[] = {{1, 2, nullptr, nullptr, true},  {2, 2, "1", nullptr, true}, {2, 2, "1", "0", true},
               {2, 2, "1", "4", false},         {2, 2, "0", nullptr, false}, {3, 2, "1", nullptr, false}};
  for (const Case& k : cases) {
    cells.clear();
    calls.clear();
    Obj(self).strength = k.mine;
    Obj(other).strength = k.theirs;
    if (k.ownValue) SetCell(0x1B4CC8, name, 0x1BD2CC, k.ownValue);
    if (k.otherValue) SetCell(0x1B4CC8, Game(other).name, 0x1BD2CC, k.otherValue);
    Strike(2, other);
    EXPECT_EQ(Broke(), k.breaks) << k.mine << " " << (k.ownValue ? k.ownValue : "-");
  }
  calls.clear();
  // With bit 1 set and no other object there is nothing to compare, so the strike does not break
  // it.
  Strike(2, 0);
  EXPECT_FALSE(Broke());
}

}  // namespace
}  // namespace world
