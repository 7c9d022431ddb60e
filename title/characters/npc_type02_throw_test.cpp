/*
 * Steps the throw routine frame by frame against a fixed schedule and checks what it emits,
 * creates, carries and throws. The fixture replaces the guest's geometry, random and effect
 * routines with constant answers, so positions and speeds can be worked out by hand. Particle
 * emissions are counted in a map, trail entries and minions are kept in vectors, and other events
 * go to the shared calls list. Frame sets the global tick to the frame number, which makes the
 * effects that depend on the tick predictable as well.
 */
#include <map>
#include <string>
#include <vector>

#include "title/characters/npc_type02.h"
#include "title/characters/test_npc_type02.h"
#include "title/state/frame.h"

namespace characters {
namespace {

using characters_testing::Hex;
using characters_testing::NpcType02Test;
using guest::Cdecl;
using guest::Thiscall;

// Node n sits at (10 n, 0, 100); the heading points along x; the random points are (1, 1, 1).
class NpcType02ThrowTest : public NpcType02Test {
 protected:
  void SetUp() override {
    NpcType02Test::SetUp();
    // Round values keep the results traceable: a hand at z 100 is lowered by 30 to 70, and a throw
    // has speed 10 + 0.5 x 2 = 11. The 4.0 serves twice, as the flash's forward offset and as the
    // value passed to the minion's slot 4.
    PlantF32(0x1B49E0, 30.0f);
    PlantF32(0x1B4B34, 2.0f);
    PlantF32(0x1B4FE4, 3.0f);
    PlantF32(0x1B58B0, 77.0f);
    PlantF32(0x1B49F4, 4.0f);
    PlantF32(0x1B5918, 0.5f);
    PlantF32(0x1B589C, 10.0f);
    PlantF32(0x1B4A58, 2.0f);
    PlantF32(0x1B4FD4, 6.0f);
    const int32_t frames[5] = {12, 23, 98, 114, 55};
    // The constructor does not run here, so the schedule it would store is planted by hand.
    for (int i = 0; i < 5; ++i) N().eventFrame[i] = frames[i];
    // These objects form the chain NpcType02NodePoint walks: slot 35 then 7 leads to the skeleton,
    // whose slot 10 gives the pose, and slot 38 then 1 gives the model. The distinct answers let
    // the node routine's lambda check each one.
    const uint32_t skeleton = MakeObject({{10, Returns(0x5150)}});
    SetSlot(npc, 35, Returns(MakeObject({{7, Returns(skeleton)}})));
    SetSlot(npc, 38, Returns(MakeObject({{1, Returns(0x6160)}})));
    SetSlot(npc, 15, Stub<Thiscall, double(uint32_t)>([this](uint32_t self) {
      EXPECT_EQ(self, npc);
      return 2.0;
    }));
    // Heading 0 makes a minion's heading exactly the added quarter turn, 0x4000.
    SetSlot(npc, 3, Returns(0));
    Fake<Cdecl, void(uint32_t, float, float, float, int32_t, uint32_t, int32_t, uint32_t, uint32_t, float)>(
        0x56A71, [](uint32_t model, float, float, float, int32_t, uint32_t pose, int32_t node, uint32_t out, uint32_t, float scale) {
          EXPECT_EQ(model, 0x6160u);
          EXPECT_EQ(pose, 0x5150u);
          EXPECT_EQ(scale, 2.0f);
          // The result depends on the node alone, so x tells the hands apart: 10 for node 1 and 0
          // for node 0.
          memory::Ref<math::Vec3f>(out) = {10.0f * float(node), 0.0f, 100.0f};
        });
    // Sine 0 and cosine 1 are returned for any angle, so the sideways direction is (0, -1, 0). The
    // angles are recorded because these fixed answers would hide a wrong one.
    Fake<Cdecl, double(int32_t)>(0x37520, [this](int32_t a) {
      sinAngles.push_back(a);
      return 0.0;
    });
    Fake<Cdecl, double(int32_t)>(0x3748B, [this](int32_t a) {
      cosAngles.push_back(a);
      return 1.0;
    });
    // The vectors that reach this routine already have length one, so copying the 12 bytes is
    // enough.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x1732C, [](uint32_t v, uint32_t r) {
      memory::MoveInGuest(r, v, 12);
      return r;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x179A0, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, npc);
      memory::Ref<math::Vec3f>(out) = {1.0f, 0.0f, 0.0f};
      return out;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x5A119, [this](uint32_t o, uint32_t out) {
      EXPECT_EQ(o, npc);
      // With k = 3 each random vector becomes (3, 3, 3). Equal vectors let the fifty emissions of
      // a template at one hand fall under a single map key.
      memory::Ref<math::Vec3f>(out) = {1.0f, 1.0f, 1.0f};
      return out;
    });
    Fake<Thiscall, double(uint32_t)>(0x5A07F, [this](uint32_t o) {
      EXPECT_EQ(o, npc);
      return 0.5;
    });
    Fake<Cdecl, uint32_t()>(0xEED94, [] { return 0x6000u; });
    Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [this](uint32_t def, uint32_t p, uint32_t v, float) {
      const math::Vec3f& a = memory::Ref<math::Vec3f>(p);
      const math::Vec3f& b = memory::Ref<math::Vec3f>(v);
      // The key holds template, point and vector, and the value counts repeats, so particles are
      // checked by number and not by order.
      emits[Hex(def) + " " + std::to_string(int(a.x)) + "," + std::to_string(int(a.y)) + "," + std::to_string(int(a.z)) + " " +
            std::to_string(int(b.x)) + "," + std::to_string(int(b.y)) + "," + std::to_string(int(b.z))] += 1;
    });
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x2C04D, [this](uint32_t, uint32_t a, uint32_t b, uint32_t n, uint32_t w, float, float, uint32_t, uint32_t, uint32_t, uint32_t) {
          const math::Vec3f& va = memory::Ref<math::Vec3f>(a);
          const math::Vec3f& vb = memory::Ref<math::Vec3f>(b);
          Log("segment " + std::to_string(int(va.x)) + "," + std::to_string(int(va.z)) + " " + std::to_string(int(vb.x)) + "," +
              std::to_string(int(vb.z)) + " " + std::to_string(n) + " " + std::to_string(w));
        });
    Fake<Cdecl, uint32_t(uint32_t, float, float, float, uint32_t, float)>(
        0x59653, [this](uint32_t type, float x, float, float z, uint32_t heading, float) {
          Log("spawn " + Hex(type) + " " + std::to_string(int(x)) + "," + std::to_string(int(z)) + " " + Hex(heading));
          // The switch lets a test have creation fail by returning 0 while the rest of the throw
          // goes on.
          return makeMinions ? Minion() : 0u;
        });
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t, float, float, float, float, uint32_t)>(
        0xE7DC5, [this](uint32_t m, uint32_t routine, int32_t delay, float v, float x, float y, float z, uint32_t o) {
          EXPECT_EQ(m, 0x6000u);
          EXPECT_EQ(routine, 0x11079Fu);
          // The size is read before the entry is appended, so every throw must queue its delays as
          // 0 to 59 in order; the second throw starts again from 0.
          EXPECT_EQ(delay, int32_t(entries.size() % 60));
          EXPECT_EQ(v, 1.0f);
          EXPECT_EQ(x + y, 0.0f);
          EXPECT_EQ(z, 6.0f);
          entries.push_back(o);
        });
  }
  // Builds a minion with just the slots the throw uses, and logs or counts what arrives there. Its
  // address is kept in creation order, so in the first form index 0 is node 1's minion and index 1
  // is node 0's.
  uint32_t Minion() {
    const uint32_t health = MakeObject({});
    SetSlot(health, 8, Stub<Thiscall, void(uint32_t, float)>([this, health](uint32_t self, float v) {
      EXPECT_EQ(self, health);
      Log("minion health max " + std::to_string(v));
    }));
    SetSlot(health, 7, Stub<Thiscall, double(uint32_t)>([health](uint32_t self) {
      EXPECT_EQ(self, health);
      // Answers 77 whatever was set, the same number as the planted maximum, so the health logged
      // by slot 10 should be 77 too.
      return 77.0;
    }));
    SetSlot(health, 10, Stub<Thiscall, void(uint32_t, float)>([this, health](uint32_t self, float v) {
      EXPECT_EQ(self, health);
      Log("minion health " + std::to_string(v));
    }));
    const uint32_t behaviour = MakeObject({});
    const uint32_t motion = MakeObject({});
    const uint32_t m = MakeObject({{40, Returns(health)}, {35, Returns(MakeObject({{6, Returns(behaviour)}}))}, {34, Returns(motion)}}, 400);
    SetSlot(behaviour, 6, Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this, m](uint32_t, uint32_t o, uint32_t f) {
      EXPECT_EQ(o, m);
      Log("minion behaviour " + Hex(f));
    }));
    SetSlot(motion, 4, Stub<Thiscall, void(uint32_t, uint32_t, uint32_t)>([this](uint32_t, uint32_t o, uint32_t v) {
      const math::Vec3f& d = memory::Ref<math::Vec3f>(v);
      Log("throw " + Hex(o) + " " + std::to_string(d.x) + "," + std::to_string(d.y) + "," + std::to_string(d.z));
    }));
    SetSlot(m, 4, Stub<Thiscall, void(uint32_t, float)>([this, m](uint32_t self, float v) {
      EXPECT_EQ(self, m);
      Log("minion 4 " + std::to_string(v));
    }));
    // Carrying is counted per minion instead of logged, and each carried point must have the
    // lowered z of 70.
    SetSlot(m, 0, Stub<Thiscall, void(uint32_t, uint32_t)>([this, m](uint32_t, uint32_t p) {
      carried[m] += 1;
      EXPECT_EQ(memory::LoadF32(p + 8), 70.0f);
    }));
    minions.push_back(m);
    return m;
  }
  void Frame(int32_t f, uint8_t enter = 1) {
    // Tick and frame number advance together, so the segments added on every fifth tick can be
    // counted from the frames.
    state::GameTick = f;
    Call<Thiscall, void(uint32_t, int32_t, uint32_t)>(0x1128E3, npc, f, enter);
  }
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    // rfind with position 0 matches only at the start of a line, so this counts lines that begin
    // with the prefix.
    for (const auto& l : calls) n += l.rfind(prefix, 0) == 0;
    return n;
  }

  bool makeMinions = true;
  std::map<std::string, int> emits;
  std::vector<uint32_t> entries;
  std::vector<uint32_t> minions;
  std::map<uint32_t, int> carried;
  std::vector<int32_t> cosAngles, sinAngles;
  // Every sine here is taken of the angle its cosine is.
  void TearDown() override {
    // The recorded angles must match in value and order. The check sits in TearDown, so it covers
    // each test of this fixture.
    EXPECT_EQ(sinAngles, cosAngles);
    NpcType02Test::TearDown();
  }
};

TEST_F(NpcType02ThrowTest, TheFirstFormChargesGrabsFlashesCarriesAndThrowsBothMinions) {
  N().state = 9;
  // Starting from 1 shows that the throw adds to the count: two more minions make 3.
  N().spawnedCount = 1;
  for (int32_t f = 1; f <= 11; ++f) Frame(f);
  EXPECT_EQ(calls, std::vector<std::string>{"script " + Hex(npc) + " 1C86D0"});
  EXPECT_TRUE(emits.empty());
  Frame(12);
  // Node 1 moved back along (0, -1, 0) by 2, node 0 forward by 2; fifty of each template at each.
  EXPECT_EQ(emits, (std::map<std::string, int>{{"453AD0 10,2,100 3,3,3", 50}, {"453B28 10,2,100 3,3,3", 50},
                                               {"453AD0 0,-2,100 3,3,3", 50}, {"453B28 0,-2,100 3,3,3", 50}}));
  calls.clear();
  Frame(23);
  ASSERT_FALSE(calls.empty());
  // Node 1's minion must come first, at x 10 and the lowered z of 70.
  EXPECT_EQ(calls[0], "spawn 1BD31C 10,70 4000");
  EXPECT_EQ(Count("spawn 1BD31C 0,70 4000"), 1u);
  EXPECT_EQ(Count("minion health max 77.000000"), 2u);
  EXPECT_EQ(Count("minion health 77.000000"), 2u);
  EXPECT_EQ(Count("minion 4 4.000000"), 2u);
  EXPECT_EQ(Count("minion behaviour 40"), 2u);
  EXPECT_EQ(N().spawnedCount, 3);
  ASSERT_EQ(minions.size(), 2u);
  EXPECT_EQ(Game(minions[0]).stateMaskLow & 0x800, 0x800u);
  EXPECT_TRUE(carried.empty());  // not on the grab frame itself
  calls.clear();
  for (int32_t f = 24; f <= 97; ++f) Frame(f);
  // 74 carried frames, ticks 24..97: 15 multiples of 5 for each minion.
  EXPECT_EQ(carried[minions[0]], 74);
  EXPECT_EQ(Count("segment 10,70 10,70 5 75"), 15u);
  EXPECT_EQ(Count("segment 0,70 0,70 5 75"), 15u);
  // The sum accepts the first flash segment with or without the forward shift. The next check
  // requires the shifted ends, 14 and 4, for the second segment.
  EXPECT_EQ(Count("segment 10,100 0,100 10 150") + Count("segment 14,100 4,100 10 150"), 1u);  // the flash at 55
  EXPECT_TRUE(Logged("segment 14,100 4,100 25 150"));
  EXPECT_TRUE(entries.empty());
  calls.clear();
  Frame(98);
  // On frame 98 the first minion is thrown and no longer moved, while the second is carried once
  // more, which makes 75.
  EXPECT_EQ(carried[minions[0]], 74);
  EXPECT_EQ(carried[minions[1]], 75);
  // (1, 0, 0.5) x (10 + 0.5 x 2)
  EXPECT_TRUE(Logged("throw " + Hex(minions[0]) + " 11.000000,0.000000,5.500000"));
  // Sixty entries, all naming the first minion: the second one's trail must not start yet.
  EXPECT_EQ(entries, std::vector<uint32_t>(60, minions[0]));
  for (int32_t f = 99; f <= 113; ++f) Frame(f);
  // The second minion is moved on 15 more frames, 99 to 113, so 75 becomes 90.
  EXPECT_EQ(carried[minions[1]], 90);
  EXPECT_EQ(N().state, 9);
  Frame(114);
  EXPECT_TRUE(Logged("throw " + Hex(minions[1]) + " 11.000000,0.000000,5.500000"));
  EXPECT_EQ(entries.size(), 120u);
  EXPECT_EQ(N().state, 1);
  EXPECT_EQ(N().previousState, 9);
  EXPECT_EQ(N().stateTimer, 0);
}

// With secondForm set, only node 0 takes part: one charge, one minion in handleB and no flash.
TEST_F(NpcType02ThrowTest, TheSecondFormMakesOneMinionAndThrowsItAtTheLastFrame) {
  N().secondForm = 1;
  // Moves the one throw to frame 105, which shows that the routine reads its schedule from the
  // object.
  N().eventFrame[3] = 105;
  N().behaviourSet = 3;
  // The last argument is 0, so the state must stay as it was after the throw.
  for (int32_t f = 1; f <= 110; ++f) Frame(f, 0);
  EXPECT_EQ(emits, (std::map<std::string, int>{{"453AD0 0,-2,100 3,3,3", 50}, {"453B28 0,-2,100 3,3,3", 50}}));
  EXPECT_EQ(Count("spawn"), 1u);
  ASSERT_EQ(minions.size(), 1u);
  EXPECT_EQ(N().spawnedCount, 1);
  // Frames 24 to 104 make 81, because the carry stops on the frame before the throw.
  EXPECT_EQ(carried[minions[0]], 81);
  EXPECT_EQ(Count("segment 14"), 0u);  // no flash
  EXPECT_EQ(Count("throw"), 1u);
  EXPECT_EQ(entries.size(), 60u);
  EXPECT_EQ(N().state, 0);  // no change without the flag
}

// With creation returning 0, nothing may be called on a minion, yet both are counted, both trails
// of 60 are queued and the state still changes at the end.
TEST_F(NpcType02ThrowTest, AMissingMinionIsSkippedButCountedAndItsTrailQueued) {
  makeMinions = false;
  N().state = 9;
  for (int32_t f = 1; f <= 114; ++f) Frame(f);
  EXPECT_EQ(N().spawnedCount, 2);
  EXPECT_EQ(Count("minion"), 0u);
  EXPECT_EQ(Count("throw"), 0u);
  EXPECT_EQ(entries.size(), 120u);
  EXPECT_EQ(N().state, 1);
}

// The routine is called directly by the address the throw puts in the queue, with only the point
// as argument.
TEST_F(NpcType02ThrowTest, TheTrailPuffEmitsACopyAtThePoint) {
  const uint32_t p = Alloc(12);
  memory::Ref<math::Vec3f>(p) = {7.0f, 8.0f, 9.0f};
  PlantF32(0x2AFA3C, 0.0f);
  Call<Cdecl, void(uint32_t)>(0x11079F, p);
  EXPECT_EQ(emits, (std::map<std::string, int>{{"453B80 7,8,9 0,0,0", 1}}));
}

}  // namespace
}  // namespace characters
