/*
 * Calls each component update at its guest address and checks what it does to an owner whose slots
 * are fakes. The fakes check which object they are called on, return values a test can steer, and
 * write to vectors and to a shared log that proves the order of calls. Constants are planted with
 * values for which the expected floats are exact, so results are compared for equality.
 * BeamLinkTest and OwnerResetTest extend the common fixture with the fakes their longer sequences
 * need.
 */
#include "title/components/timed_burst_reset.h"

#include <algorithm>
#include <string>
#include <vector>

#include "title/components/beam_chain_component.h"
#include "title/components/model_sample_components.h"
#include "title/components/state_bit_components.h"
#include "title/components/test_behaviour_owner.h"

namespace components {
namespace {

using namespace behaviour_testing;

// These must match the addresses given to GUEST_ROUTINE, since the tests reach the code only
// through them.
constexpr uint32_t kPointBurstTestUpdateAt = 0x2B651;
constexpr uint32_t kAxisBurstTestUpdateAt = 0x2A7AD;
constexpr uint32_t kBeamLinkTestUpdateBeamAt = 0x2A8F9;
constexpr uint32_t kListPauseTestUpdateAt = 0x2A9EB;
constexpr uint32_t kListRateTestUpdateAt = 0x2A6C6;
constexpr uint32_t kStateBitTimerTestUpdateAt = 0x2BBE0;
constexpr uint32_t kOwnerResetTestUpdateAt = 0x2B834;

class TimedBurstTest : public BehaviourTest {
 protected:
  // The updates leave their last parameter unnamed, so the 0x3C passed as the record has no effect
  // on them.
  uint8_t Update(uint32_t at, uint32_t component) {
    return Call<Thiscall, uint8_t(uint32_t, uint32_t)>(at, component, 0x3Cu);
  }
  // The owner's component list (object 7), whose slot 12 records the rates it is given.
  void FakeList() {
    list = MakeObject(7, 64);
    // The expectation inside makes a call on a wrong object fail at the call itself, not only in
    // the final result.
    Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlot(41), [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      return list;
    });
    Fake<Thiscall, void(uint32_t, float)>(SlotOf(7, 12), [this](uint32_t l, float rate) {
      EXPECT_EQ(l, list);
      rates.push_back(rate);
      log.push_back("rate");
    });
  }
  uint32_t list = 0;
  std::vector<float> rates;
};

// The position is held by value because the update reuses one stack vector for all particles of a
// point; a stored address would show only later contents.
struct BurstEmission {
  uint32_t def;
  Vec3f at;
  uint32_t velocity;
};

TEST_F(TimedBurstTest, PointBurstsAreFourParticlesAroundEachOfTwoPoints) {
  // With a range of 1/256 and a minimum of 2, draws that are multiples of 256 give whole
  // distances.
  PlantF32(0x1B59A4, 1.0f / 256);
  PlantF32(0x1B4944, 2.0f);
  const uint32_t presence = MakeObject(1, 16);
  // Captured by reference below, so changing it later changes the answer of the fake already
  // installed.
  bool present = true;
  Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlot(36), [&](uint32_t o) {
    EXPECT_EQ(o, owner);
    return presence;
  });
  Fake<Thiscall, bool(uint32_t)>(SlotOf(1, 6), [&](uint32_t o) {
    EXPECT_EQ(o, presence);
    return present;
  });
  std::vector<int32_t> selectors;
  Fake<Cdecl, uint32_t(uint32_t, uint32_t, int32_t)>(0x5A379, [&](uint32_t out, uint32_t o, int32_t selector) {
    EXPECT_EQ(o, owner);
    selectors.push_back(selector);
    // The x of 0 or 100 shows later which of the two points a particle belongs to.
    memory::Ref<Vec3f>(out) = {100.0f * float(selector), 5.0f, 6.0f};
    return out;
  });
  uint32_t draw = 0;
  // The high half 0xABCD must not reach the distance: only the low 16 bits, 256, 512 and so on,
  // may count.
  Fake<Cdecl, uint32_t()>(0xE7AED, [&] { return 0xABCD0000u | (256u * ++draw); });
  // Each unit vector drawn is the next of distinct ones.
  int units = 0;
  // The vectors need not have length one for this check; they only have to differ, so that a
  // particle paired with the wrong vector shows up. Their fractions are exact in binary.
  auto unit = [](int n) { return Vec3f{0.5f + 0.125f * float(n), -0.25f - 0.0625f * float(n), 0.125f * float(n)}; };
  Fake<Cdecl, uint32_t(uint32_t)>(0x22D2E, [&](uint32_t out) {
    memory::Ref<Vec3f>(out) = unit(units++);
    return out;
  });
  std::vector<BurstEmission> emissions;
  Fake<Cdecl, void(uint32_t, uint32_t, uint32_t, float)>(0x60571, [&](uint32_t def, uint32_t p, uint32_t v, float age) {
    EXPECT_EQ(age, 0.0f);
    emissions.push_back({def, memory::Ref<Vec3f>(p), v});
  });
  // Twelve bytes are enough, since this component uses only the common head of the record with the
  // owner's handle.
  const uint32_t burst = MakeComponent(12);
  EXPECT_EQ(Update(kPointBurstTestUpdateAt, burst), 1);
  EXPECT_EQ(selectors, (std::vector<int32_t>{0, 1}));
  ASSERT_EQ(emissions.size(), 8u);
  for (uint32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // d = draw x 1/256 + 2 with draws 256, 512, ...: 3, 4, 5, 6, then 7, 8, 9, 10, along each
    // particle's own unit vector from its point.
    const float d = float(i + 3);
    const Vec3f u = unit(int(i));
    // The index runs over both points, but four is even, so the alternation starts with the even
    // definition at each point.
    EXPECT_EQ(emissions[i].def, (i & 1) ? 0x2AF1A0u : 0x2AF1F8u);
    // Particles 0 to 3 belong to the first point and 4 to 7 to the second. Particle 5 has u.x =
    // 0.5 + 0.625 = 1.125 and d = 8, so its x is 100 + 9 = 109.
    EXPECT_EQ(emissions[i].at.x, 100.0f * float(i / 4) + u.x * d);
    EXPECT_EQ(emissions[i].at.y, 5.0f + u.y * d);
    EXPECT_EQ(emissions[i].at.z, 6.0f + u.z * d);
    EXPECT_EQ(emissions[i].velocity, 0x2AFA3Cu);
  }
  // With the presence gone, the next update must emit nothing and end with the delete.
  present = false;
  emissions.clear();
  EXPECT_EQ(Update(kPointBurstTestUpdateAt, burst), 0);
  EXPECT_TRUE(emissions.empty());
  EXPECT_TRUE(DeletedLast());
}

TEST_F(TimedBurstTest, AxisBurstDrivesItsEmitterOnTheFirstUpdateAndLivesFiftyUpdates) {
  // The lift is added to z only: the owner's 3 becomes the expected 3.5.
  PlantF32(0x1B5928, 0.5f);
  PlantF32(0x1B3D70, 1.0f);
  PlantF32(0x1B47FC, -1.0f);
  FakePosition(0, {1.0f, 2.0f, 3.0f});
  const uint32_t emitter = MakeObject(1, 16);
  std::vector<std::pair<Vec3f, Vec3f>> calls;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(SlotOf(1, 2), [&](uint32_t self, uint32_t p, uint32_t d) {
    EXPECT_EQ(self, emitter);
    // Point and direction are read during the call, because they lie in the update's stack frame.
    calls.push_back({memory::Ref<Vec3f>(p), memory::Ref<Vec3f>(d)});
    log.push_back("emit");
  });
  // The test sets no count, so it relies on MakeComponent giving a zeroed record; otherwise the
  // first update would not emit.
  const uint32_t burst = MakeComponent(sizeof(KindObjectComponent));
  memory::Ref<KindObjectComponent>(burst).kindObject = emitter;
  EXPECT_EQ(Update(kAxisBurstTestUpdateAt, burst), 1);
  ASSERT_EQ(calls.size(), 12u);
  const Vec3f dirs[4] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  for (uint32_t i = 0; i < 12; ++i) {
    EXPECT_EQ(calls[i].first.x, 1.0f);
    EXPECT_EQ(calls[i].first.z, 3.5f);
    // The four directions repeat in the same order in each of the three rounds.
    EXPECT_EQ(calls[i].second.x, dirs[i % 4].x) << i;
    EXPECT_EQ(calls[i].second.y, dirs[i % 4].y) << i;
  }
  // The position is asked anew for each call.
  EXPECT_EQ(std::count(log.begin(), log.end(), "position"), 12);
  // The first update was made above, so this loop covers the second to the fiftieth; none of them
  // may emit or delete.
  for (int n = 2; n <= 50; ++n) EXPECT_EQ(Update(kAxisBurstTestUpdateAt, burst), 1) << n;
  EXPECT_EQ(calls.size(), 12u);
  EXPECT_TRUE(deletes.empty());
  EXPECT_EQ(Update(kAxisBurstTestUpdateAt, burst), 0);
  // The count goes up before it is tested, so the deleting update leaves 51 in the record.
  EXPECT_EQ(memory::Ref<KindObjectComponent>(burst).value, 51u);
  EXPECT_TRUE(DeletedLast());
}

class BeamLinkTest : public TimedBurstTest {
 protected:
  void SetUp() override {
    TimedBurstTest::SetUp();
    PlantF32(0x1B479C, 0.03125f);
    link = MakeComponent(sizeof(BeamChainComponent));
    beam = Alloc(128);
    // Eleven links are filled, one more than the beam may use. The tests expect these same values
    // back as objects, for example 0x100200 for the third.
    for (uint32_t i = 0; i < 11; ++i) memory::Ref<BeamChainComponent>(link).chain[i] = 0x100000 + 0x100 * i;
    Fake<Cdecl, void(uint32_t, int32_t, int32_t, uint32_t, int32_t, float)>(
        0x5A40F, [this](uint32_t object, int32_t a, int32_t b, uint32_t out, int32_t count, float lift) {
          EXPECT_EQ(a, 4);
          EXPECT_EQ(b, 5);
          EXPECT_EQ(count, 16);
          EXPECT_EQ(lift, 0.0f);
          sampled.push_back(object);
          // Each point tells where it came from: x is the object shifted right by 8, so 0x100200
          // gives 0x1002, and y is the index of the point within its object.
          for (int32_t k = 0; k < count; ++k)
            memory::Ref<Vec3f>(out + 12 * uint32_t(k)) = {float(object >> 8), float(k), 0.0f};
        });
    Fake<Thiscall, void(uint32_t, int32_t, uint32_t, int32_t)>(
        0x6490E, [this](uint32_t self, int32_t reps, uint32_t points, int32_t count) {
          EXPECT_EQ(self, beam);
          polylines.push_back({reps, points, count});
          // The closing call passes a null address with a count of 0, so points may be read only
          // when there are some. They are copied now because the frame holding them ends with the
          // update.
          if (count > 0) {
            firstPoint = memory::Ref<Vec3f>(points);
            lastPoint = memory::Ref<Vec3f>(points + 12 * uint32_t(count - 1));
          }
          log.push_back("polyline");
        });
    Fake<Thiscall, void(uint32_t, uint32_t, float)>(0x67B52, [this](uint32_t self, uint32_t matrix, float dt) {
      EXPECT_EQ(self, beam);
      // The update hands over its matrix unwritten, and this pins down that the beam then sees
      // twelve zero words.
      for (uint32_t w = 0; w < 12; ++w) EXPECT_EQ(memory::Load32(matrix + 4 * w), 0u);
      EXPECT_EQ(dt, 0.03125f);
      log.push_back("beam update");
    });
  }
  // Sets the beam and the count for one run and empties the records first, so that each run can be
  // judged alone. The links stay as SetUp filled them.
  void Run(uint32_t withBeam, int32_t n) {
    memory::Ref<BeamChainComponent>(link).beam = withBeam;
    memory::Ref<BeamChainComponent>(link).count = n;
    sampled.clear();
    polylines.clear();
    log.clear();
    Call<Thiscall, void(uint32_t)>(kBeamLinkTestUpdateBeamAt, link);
  }
  struct Polyline {
    int32_t reps;
    uint32_t points;
    int32_t count;
  };
  uint32_t link = 0, beam = 0;
  std::vector<uint32_t> sampled;
  std::vector<Polyline> polylines;
  Vec3f firstPoint{}, lastPoint{};
};

TEST_F(BeamLinkTest, TheBeamRunsOnceThroughSixteenPointsOfEachLinkAndLetsGoOfThem) {
  Run(beam, 3);
  // Only the first three of the eleven links are sampled, in the order of the chain.
  EXPECT_EQ(sampled, (std::vector<uint32_t>{0x100000, 0x100100, 0x100200}));
  ASSERT_EQ(polylines.size(), 2u);
  EXPECT_EQ(polylines[0].reps, 5);
  // Three objects of 16 points each make 48.
  EXPECT_EQ(polylines[0].count, 48);
  EXPECT_EQ(firstPoint.x, float(0x1000));
  EXPECT_EQ(lastPoint.x, float(0x1002));
  // The last of 16 points has index 15, so the whole block of the third object reached the beam.
  EXPECT_EQ(lastPoint.y, 15.0f);
  EXPECT_EQ(polylines[1].reps, 0);
  // The second call takes the stack points away from the beam again.
  EXPECT_EQ(polylines[1].points, 0u);
  EXPECT_EQ(polylines[1].count, 0);
  // The beam update has to fall between the two polylines: before the first it has no points,
  // after the second it has lost them.
  EXPECT_EQ(log, (std::vector<std::string>{"polyline", "beam update", "polyline"}));
}

TEST_F(BeamLinkTest, NoBeamOrNoLinksDoNothingAndTenLinksFillTheArray) {
  // A missing beam and an empty chain are tried separately, since either alone must stop the
  // update.
  Run(0, 3);
  EXPECT_TRUE(log.empty());
  Run(beam, 0);
  EXPECT_TRUE(log.empty());
  Run(beam, 10);
  EXPECT_EQ(sampled.size(), 10u);
  EXPECT_EQ(polylines[0].count, 160);
  // A count past ten can only be a damaged record: the beam takes the first ten.
  Run(beam, 12);
  EXPECT_EQ(sampled.size(), 10u);
  EXPECT_EQ(polylines[0].count, 160);
}

TEST_F(TimedBurstTest, ListPauseTimerHoldsTheListAtZeroAndCountsUnlessTheViewIsInStateFour) {
  FakeList();
  const uint32_t view = Alloc(64);
  // The update reads the view's address from this global word on each run.
  PlantU32(0x2C2FA4, view);
  uint32_t viewState = 2;
  Fake<Thiscall, uint32_t(uint32_t)>(0x104CF5, [&](uint32_t self) {
    EXPECT_EQ(self, view);
    return viewState;
  });
  const uint32_t timer = MakeComponent(sizeof(ModelPointSampleComponent));
  // A count of 1 shows both edges: reaching 0 does not delete, going below 0 does.
  memory::Ref<ModelPointSampleComponent>(timer).sampleC = 1;
  EXPECT_EQ(Update(kListPauseTestUpdateAt, timer), 1);
  EXPECT_EQ(memory::Ref<ModelPointSampleComponent>(timer).sampleC, 0u);
  viewState = 4;
  // In state 4 the count stays at 0, so the component neither counts nor ends, yet the rate is
  // still set.
  EXPECT_EQ(Update(kListPauseTestUpdateAt, timer), 1);
  EXPECT_EQ(memory::Ref<ModelPointSampleComponent>(timer).sampleC, 0u);
  EXPECT_TRUE(deletes.empty());
  viewState = 3;
  EXPECT_EQ(Update(kListPauseTestUpdateAt, timer), 1);  // 1 also on the update that deletes
  EXPECT_TRUE(DeletedLast());
  // One zero for each of the three updates, including the one in state 4 and the one that deletes.
  EXPECT_EQ(rates, (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

TEST_F(TimedBurstTest, ListRateSlowsTheListOnlyForBit35WithoutAnOwnerMode) {
  FakeList();
  PlantF32(0x1B4990, 0.5f);
  const uint32_t vitals = MakeObject(1, 16);
  uint64_t word = 0;
  Fake<Thiscall, uint32_t(uint32_t)>(OwnerSlot(40), [&](uint32_t o) {
    EXPECT_EQ(o, owner);
    return vitals;
  });
  Fake<Thiscall, uint64_t(uint32_t)>(SlotOf(1, 5), [&](uint32_t v) {
    EXPECT_EQ(v, vitals);
    return word;
  });
  struct Case {
    uint64_t word;
    uint32_t mode;
    float rate;
  };
  // The second word has every bit except 35, so no other bit may slow the list. The third has the
  // bit but also an owner mode of 2. The fourth has bit 3 of the low word, which would pass if the
  // two halves were mixed up.
  const Case cases[] = {{uint64_t(1) << 35, 0, 0.5f},  {0xFFFFFFF7FFFFFFFFull, 0, 1.0f},
                        {uint64_t(1) << 35, 2, 1.0f},  {uint64_t(1) << 3, 0, 1.0f}};
  const uint32_t component = MakeComponent(12);
  for (const Case& k : cases) {
    word = k.word;
    memory::Store32(owner + 0x750, k.mode);
    // Emptied for each case, so the comparison also proves that the rate is set exactly once per
    // update.
    rates.clear();
    EXPECT_EQ(Update(kListRateTestUpdateAt, component), 1);
    EXPECT_EQ(rates, std::vector<float>{k.rate});
  }
}

TEST_F(TimedBurstTest, StateBitTimerEndsAfterItsCountClearingBit200000) {
  std::vector<std::pair<uint32_t, uint32_t>> masks;
  Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [&](uint32_t o, uint32_t low, uint32_t high) {
    EXPECT_EQ(o, owner);
    masks.push_back({low, high});
    log.push_back("mask");
  });
  struct Case {
    int32_t remaining;
    int lived;
  };
  // Zero and a negative count must end on the first update; 3 must live through three and end on
  // the fourth.
  for (const Case& k : {Case{0, 0}, Case{3, 3}, Case{-2, 0}}) {
    SCOPED_TRACE(k.remaining);
    // The other bits, 0x31 in the low word and 0x44 in the high one, have to come through the
    // clearing unchanged.
    SetMask(owner, 0x00200031, 0x44);
    const uint32_t timer = MakeComponent(16);
    memory::Store32(timer + kStateBitTimerRemaining, uint32_t(k.remaining));
    deletes.clear();
    masks.clear();
    log.clear();
    int lived = 0;
    // The limit of ten makes a timer that never ends fail the test instead of hanging it.
    while (deletes.empty() && lived < 10)
      if (Update(kStateBitTimerTestUpdateAt, timer)) ++lived;
    EXPECT_EQ(lived, k.lived);
    EXPECT_EQ(masks, (std::vector<std::pair<uint32_t, uint32_t>>{{0x00000031, 0x44}}));
    // The bit is cleared before the component is deleted.
    EXPECT_EQ(log, (std::vector<std::string>{"mask", "delete"}));
  }
  // A dead owner ends it without touching the bit.
  SetMask(owner, 0x00A00000);
  // The mask 0x00A00000 holds both 0x800000 and 0x200000. The count of 5 makes sure that the dead
  // bit, not a finished count, ends the timer.
  const uint32_t timer = MakeComponent(16);
  memory::Store32(timer + kStateBitTimerRemaining, 5);
  masks.clear();
  EXPECT_EQ(Update(kStateBitTimerTestUpdateAt, timer), 0);
  EXPECT_TRUE(masks.empty());
}

// The owner's members, each a test object whose slot 0 logs its clearing: object 1 is the model
// node object; 2 its slot-6 member and 3 its slot-7 member (also the owner's 36 and 37), both
// cleared with the owner; 4 and 5 its slot-9 and slot-10 members, whose slot-5 members are 7;
// 6 its slot-11 and slot-12 members and the owner's 34, 39, 40, 41; 7 the render part.
class OwnerResetTest : public TimedBurstTest {
 protected:
  void SetUp() override {
    TimedBurstTest::SetUp();
    // With the owner as object 0, Member can wire the owner's slots and those of the test objects
    // alike.
    object[0] = owner;
    for (uint32_t o = 1; o <= 7; ++o) object[o] = MakeObject(o, 32);
    flagsRecord = Alloc(16);
    // The flag is up by default, so a test has to lower it to see the waiting case.
    memory::Store8(flagsRecord + 6, 0x80);
    Member(0, 35, 1);
    Member(1, 6, 2);
    Member(1, 7, 3);
    Member(1, 9, 4);
    Member(1, 10, 5);
    Member(1, 11, 6);
    Member(1, 12, 6);
    Member(4, 5, 7);
    Member(5, 5, 7);
    // Object 7 is also reached as the render part, so its slots 7 and 8 must read and restore the
    // model word, while its slot 0 is one of the clearings.
    Member(0, 38, 7);
    Member(0, 36, 3);
    Member(0, 37, 3);
    for (uint32_t slot : {34u, 39u, 40u, 41u}) Member(0, slot, 6);
    // Every slot below is asked of its own object.
    Fake<Thiscall, uint32_t(uint32_t)>(SlotOf(3, 10), [this](uint32_t self) {
      EXPECT_EQ(self, object[3]);
      return flagsRecord;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(SlotOf(2, 8), [this](uint32_t self) {
      EXPECT_EQ(self, object[2]);
      return stateFlags;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(SlotOf(7, 7), [this](uint32_t self) {
      EXPECT_EQ(self, object[7]);
      // An arbitrary recognisable word; the log shows it in decimal as 195948557.
      return 0x0BADF00Du;
    });
    Fake<Thiscall, uint16_t(uint32_t)>(OwnerSlot(3), [this](uint32_t self) {
      EXPECT_EQ(self, owner);
      return uint16_t(0x4321);
    });
    refA = Alloc(12);
    refB = Alloc(12);
    Fake<Thiscall, uint32_t(uint32_t)>(SlotOf(4, 4), [this](uint32_t self) {
      EXPECT_EQ(self, object[4]);
      return refA;
    });
    Fake<Thiscall, uint32_t(uint32_t)>(SlotOf(5, 4), [this](uint32_t self) {
      EXPECT_EQ(self, object[5]);
      return refB;
    });
    // Copies nothing and only notes both addresses, so the tests can follow each copy from its
    // source to its setter and its destruction.
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22B5C, [this](uint32_t self, uint32_t source) {
      copies.push_back({self, source});
      log.push_back("copy");
      return self;
    });
    Fake<Thiscall, uint32_t(uint32_t, uint32_t)>(0x22BBD, [this](uint32_t self, uint32_t flags) {
      // The copies lie in the update's stack frame, and it must destroy them with flags 0.
      EXPECT_EQ(flags, 0u);
      destroyed.push_back(self);
      log.push_back("destroy");
      return self;
    });
    // The clearing calls: slot 0 of every member, with or without the owner.
    Fake<Thiscall, void(uint32_t)>(OwnerSlot(21), [this](uint32_t self) {
      EXPECT_EQ(self, owner);
      log.push_back("owner 21");
    });
    // The object number is captured by value, because the fakes are called long after the loop
    // variable is gone.
    for (uint32_t o : {1u, 4u, 5u, 6u, 7u})
      Fake<Thiscall, void(uint32_t)>(SlotOf(o, 0), [this, o](uint32_t self) {
        EXPECT_EQ(self, object[o]);
        log.push_back("clear " + std::to_string(o));
      });
    for (uint32_t o : {2u, 3u}) {
      Fake<Thiscall, void(uint32_t, uint32_t)>(SlotOf(o, 0), [this, o](uint32_t self, uint32_t who) {
        EXPECT_EQ(self, object[o]);
        // Writes down whether the owner was passed, so a clearing with a wrong argument changes
        // the log and fails the comparison.
        log.push_back("clear " + std::to_string(o) + (who == owner ? " owner" : " nothing"));
      });
    }
    Fake<Cdecl, void(uint32_t)>(0xCF9B2, [this](uint32_t o) {
      EXPECT_EQ(o, owner);
      log.push_back("definition");
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(SlotOf(7, 8), [this](uint32_t self, uint32_t word) {
      EXPECT_EQ(self, object[7]);
      log.push_back("model word " + std::to_string(word));
    });
    Fake<Thiscall, void(uint32_t, uint32_t)>(OwnerSlot(2), [this](uint32_t self, uint32_t heading) {
      EXPECT_EQ(self, owner);
      log.push_back("heading " + std::to_string(heading));
    });
    Fake<Thiscall, void(uint32_t, uint32_t, int32_t)>(SlotOf(2, 5), [this](uint32_t self, uint32_t who, int32_t state) {
      EXPECT_EQ(self, object[2]);
      EXPECT_EQ(who, owner);
      log.push_back("state " + std::to_string(state));
    });
    for (uint32_t o : {4u, 5u}) {
      Fake<Thiscall, void(uint32_t, uint32_t)>(SlotOf(o, 3), [this, o](uint32_t self, uint32_t ref) {
        EXPECT_EQ(self, object[o]);
        // The first copy must go to object 4 and the second to object 5. If no copy was made, at()
        // throws instead of reading past the vector.
        EXPECT_EQ(ref, copies.at(o - 4).self);
        log.push_back("script " + std::to_string(o));
      });
    }
    Fake<Thiscall, void(uint32_t, uint32_t, uint32_t)>(0x5D91F, [this](uint32_t o, uint32_t low, uint32_t high) {
      EXPECT_EQ(o, owner);
      log.push_back("mask " + std::to_string(low) + " " + std::to_string(high));
    });
    reset = MakeComponent(12);
  }
  // Makes one object's slot answer with another object. The target is looked up at the time of the
  // call, and the expectation names slot and source when the slot is asked of the wrong object.
  void Member(uint32_t from, uint32_t slot, uint32_t to) {
    Fake<Thiscall, uint32_t(uint32_t)>(SlotOf(from, slot), [this, from, slot, to](uint32_t self) {
      EXPECT_EQ(self, object[from]) << "slot " << slot << " of object " << from;
      return object[to];
    });
  }
  // The whole reset: the two copies, the clearing in order, the definition, the restores with the
  // state given back and the mask's words, then the delete and the copies destroyed.
  static std::vector<std::string> ResetLog(int32_t state, uint32_t maskLow, uint32_t maskHigh) {
    // The numbers are decimal: 195948557 is 0x0BADF00D and 17185 is 0x4321. The "clear 7" after
    // "clear 4" and after "clear 5" is the inner member of each script holder; the later one is
    // the owner's slot 38.
    return {"copy", "copy",
            "owner 21", "clear 6", "clear 1", "clear 2 owner", "clear 6", "clear 6", "clear 4", "clear 7", "clear 5",
            "clear 7", "clear 3 owner", "clear 3 owner", "clear 7", "clear 6", "clear 6", "clear 6",
            "definition",
            "model word 195948557", "heading 17185", "state " + std::to_string(state), "script 4", "script 5",
            "mask " + std::to_string(maskLow) + " " + std::to_string(maskHigh),
            "delete", "destroy", "destroy"};
  }
  struct Copy {
    uint32_t self, source;
  };
  uint32_t object[8] = {}, flagsRecord = 0, refA = 0, refB = 0, reset = 0;
  // Bit 2 is set, so state 22 is given back unless a test changes this.
  uint32_t stateFlags = 0x4;
  std::vector<Copy> copies;
  std::vector<uint32_t> destroyed;
};

TEST_F(OwnerResetTest, NothingHappensUntilTheAnimationRaisesItsFlag) {
  // 0x7F sets every bit of the byte except 0x80, so no other bit may start the reset.
  memory::Store8(flagsRecord + 6, 0x7F);
  EXPECT_EQ(Update(kOwnerResetTestUpdateAt, reset), 1);
  EXPECT_TRUE(log.empty());
}

TEST_F(OwnerResetTest, TheOwnerIsSavedClearedReadAgainAndPutBack) {
  // With all 64 bits set, the result shows exactly which survive: 0x80000000 in the low word and
  // 0x1E, which is 30, in the high one.
  SetMask(owner, 0xFFFFFFFF, 0xFFFFFFFF);
  EXPECT_EQ(Update(kOwnerResetTestUpdateAt, reset), 0);
  EXPECT_EQ(log, ResetLog(22, 0x80000000, 30));
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].source, refA);
  EXPECT_EQ(copies[1].source, refB);
  // The second copy is destroyed before the first.
  EXPECT_EQ(destroyed, (std::vector<uint32_t>{copies[1].self, copies[0].self}));
}

TEST_F(OwnerResetTest, TheSavedStateFlagChoosesTheStateGivenBack) {
  // 0xFB has every bit of the low byte except 4, so only that bit can decide between 22 and 21.
  stateFlags = 0xFB;
  // 0x13 and 0x1E share 0x12, so 18 comes back and bit 0 is lost. The low word starts at 0 and
  // still becomes 0x80000000, because it is set and not kept.
  SetMask(owner, 0, 0x00000013);
  Update(kOwnerResetTestUpdateAt, reset);
  EXPECT_EQ(log, ResetLog(21, 0x80000000, 18));
}

}  // namespace
}  // namespace components
