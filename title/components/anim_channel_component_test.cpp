/*
 * Checks the component's Update and Reset by calling the guest routines on a component and hero
 * laid out in guest memory. The fixture plants the image constants, fakes the guest functions that
 * Update calls and records the arguments of the angle, turn and animation calls. Each test sets
 * the stick, flags or channel record, makes a call and then compares both memory and the recorded
 * calls, so it also notices calls that should not happen. The planted numbers are binary
 * fractions, which lets results be compared exactly.
 */
#include "title/components/anim_channel_component.h"

#include <vector>

#include "title/components/test_behaviour_owner.h"

namespace components {
namespace {

using namespace behaviour_testing;

constexpr uint32_t kChannelTestResetAt = 0x29B22;
constexpr uint32_t kChannelTestUpdateAt = 0x29BC5;

// One recorded call of the turning routine, its fields in the order of the arguments.
struct ChannelTurn {
  int32_t current, target;
  float rate, limit1, limit2;
};

class AnimChannelTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    PlantF32(0x1B4790, 0.5f);          // K_move
    PlantF32(0x1B59B4, 1.0f / 1024);   // K_turnrate
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B59B0, 0.25f);         // K_fadein
    PlantF32(0x1B59AC, -0.125f);       // K_fadeout
    PlantF32(0x1B47FC, -1.0f);         // K_limit
    memory::Store32(owner + 872, 1);
    memory::Store16(owner + 4, 1000);
    memory::Store8(owner + kHeroChannelCount, 3);
    memory::Store8(owner + kHeroSteeringByte, 1);
    clip = Alloc(16);
    memory::Store32(clip + 4, 10);
    // Six records although the count is 3: channel 5 then has a real record behind it, and a stray
    // write to it would be seen.
    for (uint32_t i = 0; i < 6; ++i) {
      AnimChannelRecord& r = Record(i);
      r = {clip, 0x51, 0.0f, 0.0f, 0x52, 7.0f, 10.0f, 0x53, 0};
    }
    pad = Alloc(56);
    Fake<Cdecl, uint32_t(int32_t)>(0x7ED9F, [this](int32_t player) {
      EXPECT_EQ(player, 1);
      return pad;
    });
    Fake<Cdecl, double(int32_t)>(0x7D9A3, [this](int32_t player) {
      EXPECT_EQ(player, 1);
      return speed;
    });
    // View heading and stick angle are fixed whatever the stick says, so the target is the same in
    // every test; the stick only decides whether the hero moves.
    Fake<Cdecl, uint16_t(int32_t)>(0x57F76, [](int32_t player) {
      EXPECT_EQ(player, 1);
      return uint16_t(0x1000);
    });
    Fake<Cdecl, int32_t(float, float)>(0x38BDE, [this](float x, float y) {
      atan.push_back({x, y, 0});
      return 0x4000;
    });
    // The answer is wider than 16 bits on purpose: the heading must receive only its low half,
    // 0x2345.
    Fake<Cdecl, int32_t(int32_t, int32_t, float, float, float)>(
        0x39034, [this](int32_t current, int32_t target, float rate, float l1, float l2) {
          turns.push_back({current, target, rate, l1, l2});
          return 0x12345;
        });
    list = MakeObject(1, 64);
    // These two answers lead Update from the owner to its component list and from slot 13 of that
    // list to the turn rate 4.0.
    Answers(0, 41, owner, list);
    Answers(1, 13, list, 4.0);
    Fake<Thiscall, uint16_t(uint32_t, float)>(0x7DDC8, [this](uint32_t hero, float rate) {
      EXPECT_EQ(hero, owner);
      animations.push_back(rate);
      log.push_back("animation");
      return uint16_t(0);
    });
    channel = MakeComponent(sizeof(AnimChannelComponent));
    AnimChannelComponent& k = Channel();
    k.channel = 1;
    k.turnFactor = 0.75f;
    k.flags = 0xF1;  // running, the upper bits kept
  }
  AnimChannelRecord& Record(uint32_t i) {
    return memory::Ref<AnimChannelRecord>(owner + kHeroChannelRecords + sizeof(AnimChannelRecord) * i);
  }
  AnimChannelComponent& Channel() { return memory::Ref<AnimChannelComponent>(channel); }
  void Stick(float x, float y) {
    memory::StoreF32(pad + 24, x);
    memory::StoreF32(pad + 28, y);
  }
  // 0x77 fills the record argument, which Update does not use.
  uint8_t Update() { return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(kChannelTestUpdateAt, channel, 0x77u); }

  uint32_t clip = 0, pad = 0, list = 0, channel = 0;
  double speed = 2.0;
  std::vector<Vec3f> atan;
  std::vector<ChannelTurn> turns;
  std::vector<float> animations;
};

// T = 0x4000 + 0xBE3E - 0x1000 = 0xEE3E (-4546); from heading 1000 the turn still to do is
// 5546 x 1/1024, capped at 1.0.
constexpr int32_t kChannelTestTarget = 0xEE3E;

TEST_F(AnimChannelTest, AStickAtRestKeepsTheHeadingAndHoldsTheWeight) {
  struct Case {
    float weight, weightAfter;
  };
  const Case cases[] = {{1.5f, 1.0f}, {1.0f, 1.0f}, {0.75f, 0.75f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.weight);
    Stick(0.0f, 0.0f);
    Record(1).weight = k.weight;
    // Starts positive, so the -0.125 below must have been written by this update.
    Record(1).rate = 0.5f;
    animations.clear();
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Record(1).weight, k.weightAfter);
    EXPECT_EQ(Record(1).rate, -0.125f);
    EXPECT_EQ(Record(1).playhead, 10.0f);
    EXPECT_EQ(memory::Load16(owner + 4), 1000);
    EXPECT_TRUE(turns.empty());
    EXPECT_TRUE(atan.empty());
    EXPECT_EQ(animations, std::vector<float>{1.0f});
  }
  // A stick pushed less than K_move over the move speed counts as at rest.
  Stick(0.0f, 0.25f);
  // 0.25 times the speed 2.0 is exactly K_move, and the stick has to exceed it. The empty atan
  // list shows that the moving branch was not entered.
  EXPECT_EQ(Update(), 1);
  EXPECT_TRUE(atan.empty());
  // The push is capped at the move speed: at 0.4, even a stick of 2 stays below K_move.
  speed = 0.4;
  // 2 x 0.4 is 0.8, capped to 0.4, which is below 0.5.
  Stick(0.0f, 2.0f);
  EXPECT_EQ(Update(), 1);
  EXPECT_TRUE(atan.empty());
  EXPECT_EQ(Record(1).rate, -0.125f);
  // At rest with a channel past the owner's count, no record is touched.
  speed = 2.0;
  Stick(0.0f, 0.0f);
  Channel().channel = 5;
  for (uint32_t i = 0; i < 6; ++i) Record(i).weight = 1.5f, Record(i).rate = 0.5f;
  EXPECT_EQ(Update(), 1);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(Record(i).weight, 1.5f) << i;
    EXPECT_EQ(Record(i).rate, 0.5f) << i;
  }
}

TEST_F(AnimChannelTest, APushedStickAdvancesTheChannelByTheTurnStillToDo) {
  struct Case {
    const char* name;
    float playhead, weight, rate;
    float playheadAfter, weightAfter, rateAfter;
  };
  // The turn left is capped at 1.0, so each playhead moves one frame after wrapping at 10: 10 goes
  // to 0 and then 1, while 25 goes to 15, 5 and then 6. The weight -1 is raised to 0 before fading
  // in.
  const Case cases[] = {
      {"a playhead at the frame count wraps first", 10.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.25f},
      {"twice past it wraps twice", 25.0f, -1.0f, 0.5f, 6.0f, 0.0f, 0.25f},
      {"below it only advances", 9.5f, 0.5f, -0.5f, 10.5f, 0.5f, 0.25f},
      {"a rising weight keeps its rate", 3.0f, 0.5f, 0.0625f, 4.0f, 0.5f, 0.0625f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Stick(0.0f, 1.0f);
    Record(1).playhead = k.playhead;
    Record(1).weight = k.weight;
    Record(1).rate = k.rate;
    atan.clear();
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Record(1).playhead, k.playheadAfter);
    EXPECT_EQ(Record(1).weight, k.weightAfter);
    EXPECT_EQ(Record(1).rate, k.rateAfter);
    ASSERT_EQ(atan.size(), 1u);
    EXPECT_EQ(atan[0].x, 0.0f);
    EXPECT_EQ(atan[0].y, 1.0f);
    EXPECT_TRUE(turns.empty());  // channel 1 of 3, no turning flag
    // The neighbours start at the frame count, so even a wrap without an advance would change
    // them.
    EXPECT_EQ(Record(0).playhead, 10.0f);
    EXPECT_EQ(Record(2).playhead, 10.0f);
  }
}

TEST_F(AnimChannelTest, LittleTurnLeftFadesTheChannelOut) {
  // Heading and target are both read as -4546, so the turn left is 0. That is not above K_move,
  // and the weight is held although the stick is pushed.
  memory::Store16(owner + 4, uint16_t(kChannelTestTarget));  // already facing the stick
  Stick(0.0f, 1.0f);
  Record(1).weight = 1.25f;
  EXPECT_EQ(Update(), 1);
  EXPECT_EQ(Record(1).weight, 1.0f);
  EXPECT_EQ(Record(1).rate, -0.125f);
  EXPECT_EQ(Record(1).playhead, 10.0f);
}

TEST_F(AnimChannelTest, TheHeroTurnsForTheLastOrAMissingChannelOrWithTheFlag) {
  struct Case {
    int32_t channel;
    uint8_t flags;
    bool turns;
  };
  // With a count of 3, channel 2 is the last and 5 is missing; both turn the hero with only the
  // running bit set. Channel 1 needs bit 2 as well, which is 0x05.
  const Case cases[] = {{1, 0x01, false}, {1, 0x05, true}, {2, 0x01, true}, {5, 0x01, true}, {0, 0x01, false}};
  for (const Case& k : cases) {
    // Channel and flags packed into one number to name the case: channel 1 with flags 0x05 shows
    // as 21.
    SCOPED_TRACE(k.channel * 16 + k.flags);
    Channel().channel = k.channel;
    Channel().flags = k.flags;
    memory::Store16(owner + 4, 1000);
    Stick(0.0f, 1.0f);
    for (uint32_t i = 0; i < 6; ++i) Record(i).playhead = 4.0f;
    turns.clear();
    EXPECT_EQ(Update(), 1);
    if (k.turns) {
      ASSERT_EQ(turns.size(), 1u);
      EXPECT_EQ(turns[0].current, 1000);
      // The target is handed over as an unsigned 16-bit angle, not as the signed -4546 used to
      // measure the turn left.
      EXPECT_EQ(turns[0].target, kChannelTestTarget);
      EXPECT_EQ(turns[0].rate, 3.0f);  // 0.75 x the list's 4.0
      EXPECT_EQ(turns[0].limit1, -1.0f);
      EXPECT_EQ(turns[0].limit2, -1.0f);
      EXPECT_EQ(memory::Load16(owner + 4), 0x2345);
    } else {
      EXPECT_TRUE(turns.empty());
      EXPECT_EQ(memory::Load16(owner + 4), 1000);
    }
    // A channel beyond the count touches no record.
    for (uint32_t i = 0; i < 6; ++i)
      EXPECT_EQ(Record(i).playhead, int32_t(i) == k.channel && k.channel < 3 ? 5.0f : 4.0f) << i;
  }
}

TEST_F(AnimChannelTest, AStoppedComponentDeletesItselfAndDoesNothingElse) {
  // 0xF2 is what a full reset leaves: reset done set, running clear. The stick is pushed so that
  // any further work would reach the animation call.
  Channel().flags = 0xF2;
  Stick(0.0f, 1.0f);
  EXPECT_EQ(Update(), 0);
  EXPECT_TRUE(DeletedLast());
  EXPECT_EQ(deletes[0].first, channel);
  EXPECT_EQ(deletes[0].second, 1u);
  EXPECT_TRUE(animations.empty());
}

TEST_F(AnimChannelTest, AResetRewindsTheChannelOnceAndStopsTheComponent) {
  struct Case {
    const char* name;
    uint8_t flags;
    // Used as a yes or no: any nonzero value stores the owner's address as the handle at + 8, zero
    // leaves the handle empty.
    uint32_t handle;
    bool clip;
    uint8_t flagsAfter, steeringAfter;
    bool rewound;
  };
  // The steering byte is set to 1 before each case. It stays 1 where Reset takes its early exit,
  // and goes to 0 even without a clip, because only the record depends on the clip.
  const Case cases[] = {
      {"a running component rewinds", 0xF1, 1, true, 0xF2, 0, true},
      {"a second reset only clears bit 0", 0xF3, 1, true, 0xF2, 1, false},
      {"an empty owner handle only clears bit 0", 0xF1, 0, true, 0xF0, 1, false},
      {"no clip leaves the record but frees the hero", 0xF1, 1, false, 0xF2, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Channel().flags = k.flags;
    memory::Store32(channel + 8, k.handle ? owner : 0);
    memory::Store8(owner + kHeroSteeringByte, 1);
    AnimChannelRecord& r = Record(1);
    // Every field that Reset may clear starts nonzero, and the playhead starts away from the
    // clip's 10 frames, so both a write and its absence can be told apart.
    r = {k.clip ? clip : 0, 0x51, 0.5f, 0.25f, 0x52, 7.0f, 3.0f, 0x53, 0x54};
    Call<Thiscall, void(uint32_t)>(kChannelTestResetAt, channel);
    EXPECT_EQ(Channel().flags, k.flagsAfter);
    EXPECT_EQ(memory::Load8(owner + kHeroSteeringByte), k.steeringAfter);
    if (k.rewound) {
      EXPECT_EQ(r.weight, 0.0f);
      EXPECT_EQ(r.float20, 0.0f);
      EXPECT_EQ(r.rate, 0.0f);
      EXPECT_EQ(r.word28, 0);
      EXPECT_EQ(r.playhead, 10.0f);
    } else {
      EXPECT_EQ(r.weight, 0.5f);
      EXPECT_EQ(r.float20, 7.0f);
      EXPECT_EQ(r.rate, 0.25f);
      EXPECT_EQ(r.word28, 0x53);
      EXPECT_EQ(r.playhead, 3.0f);
    }
    // These two words belong to no case: Reset leaves them alone even when it rewinds the channel.
    EXPECT_EQ(r.word4, 0x51u);
    EXPECT_EQ(r.word16, 0x52u);
  }
}

}  // namespace
}  // namespace components
