/*
 * Checks the trail and trail pair code by calling its routines at their guest addresses and then
 * reading the records they leave in guest memory. The fixture plants the float constants, fakes
 * the random sources and resets the tables, so that handles, serials and draws can be predicted.
 * Tests set up a state through the create calls or by writing fields directly. Those with random
 * results replay the generator in a local state, which makes the order of the draws part of what
 * is checked. The node walks share TrailNodeCounter, which the tests set to zero before calling a
 * walk directly.
 */
#include "title/effects/trails.h"

#include <cmath>
#include <bit>
#include <limits>

#include "host/testing/guest_test.h"
#include "title/effects/test_particles.h"
#include "title/math/random.h"
#include "title/state/frame.h"

namespace effects::trails_test {
namespace {

using guest::Cdecl;
using testing_particles::Step;

// A routine is reached by number, so the compiler cannot check the signature given at a call
// against it; a changed parameter list has to be changed at each call here too. The last two
// constants, kRandAt and kIteratorAt, are not called by the tests but replaced with fakes.
constexpr uint32_t kCreateAt = 0x5EA1D;
constexpr uint32_t kAddPointAt = 0x610A2;
constexpr uint32_t kAddEntryAt = 0x5EB42;
constexpr uint32_t kHasRoomAt = 0x5EBF1;
constexpr uint32_t kReleaseAt = 0x5EC39;
constexpr uint32_t kColourAt = 0x5EAF9;
constexpr uint32_t kUpdateAt = 0x5EC60;
constexpr uint32_t kResetAt = 0x5ED0D;
constexpr uint32_t kCreatePairAt = 0x6121C;
constexpr uint32_t kMovePairAt = 0x5F22E;
constexpr uint32_t kActiveAt = 0x5F1F1;
constexpr uint32_t kPairConstructAt = 0x611DB;
constexpr uint32_t kBuildNodesAt = 0x5ED41;
constexpr uint32_t kAnimateNodesAt = 0x5F0CC;
constexpr uint32_t kBoltAt = 0x5EF2D;
constexpr uint32_t kRandAt = 0x163467;
constexpr uint32_t kIteratorAt = 0x1480A;

// Expected numbers below follow from these: 2.5 seconds * 10 gives a duration of 25, and a point
// value of 1000 is cut to 100 and stored as 100 * 4 = 400. Changing one means changing the
// literals that depend on it.
constexpr float kTicksPerSecond = 10.0f, kValueLimit = 100.0f, kValueFactor = 4.0f, kDrift = 0.25f;
// Pair expiries are absolute game ticks, so the tests state them as offsets from this one.
constexpr int32_t kTick = 500;

using CreateSig = int32_t(uint32_t, int32_t, float, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
using PairSig = uint32_t(float, float, float, float, float, float, int32_t, int32_t, float, float, uint32_t);
using BoltSig = void(uint32_t, float, float, float, float, float, float, float, int32_t);

// Holds the guest set-up and thin wrappers around the calls used most. Wrappers pass fixed
// arguments, and the tests rely on those values in their expectations.
class TrailsTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    // The routines read their float constants from guest memory, so these have to be in place
    // before the first call.
    PlantF32(0x1B4948, kTicksPerSecond);
    PlantF32(0x1B3D70, 1.0f);
    PlantF32(0x1B4944, 2.0f);
    PlantF32(0x1B4990, 0.5f);
    PlantF32(0x1BA42C, kValueLimit);
    PlantF32(0x1B5920, kValueFactor);
    PlantF32(0x1BA418, kDrift);
    testing_particles::InstallRandomFloat(*this, &draws);
    // Returns 5, 8, 11 and so on. The low three bits, which become node timers, are then 5, 0, 3,
    // so each node's timer shows which call it came from.
    Fake<Cdecl, int32_t()>(kRandAt, [this]() { return rands++ * 3 + 5; });
    state::GameTick = kTick;
    // Leaves the trails and pairs free and the serial at 1, which is why the first handle in a
    // test is 0x100: serial 1 in the high byte, slot 0 in the low one.
    Call<Cdecl, void()>(kResetAt);
  }
  // The defaults are picked apart by the expectations: 13 is not a multiple of 4, so the stored
  // width shows truncation, and red is 0x101, so the stored byte shows that the upper bits are
  // dropped.
  int32_t Create(uint32_t a = 3, int32_t b = 13, float seconds = 2.5f, uint32_t flags = 0) {
    return Call<Cdecl, CreateSig>(kCreateAt, a, b, seconds, flags, 0x101u, 2u, 3u, 4u);
  }
  uint8_t HasRoom(int32_t h) { return Call<Cdecl, uint8_t(int32_t)>(kHasRoomAt, h); }
  void AddEntry(int32_t h, float x, float y, float z) {
    Call<Cdecl, void(int32_t, float, float, float)>(kAddEntryAt, h, x, y, z);
  }
  // End points are A = (1, 2, 3) and B = (11, 12, 13), the width is 21 and the amplitude 4. The
  // colour is one packed word with red in its lowest byte.
  uint32_t CreatePair(int32_t depth, float jitter = 0.5f, uint32_t colour = 0x44332211) {
    return Call<Cdecl, PairSig>(kCreatePairAt, 1.0f, 2.0f, 3.0f, 11.0f, 12.0f, 13.0f, 21, depth, 4.0f, jitter, colour);
  }
  // Refers to the record in guest memory itself, so a reference taken before a call shows what the
  // call changed.
  Trail& T(uint32_t slot) { return TrailRecord(slot); }
  // A (r * 2 - 1) * a draw of the generator from state s, and the state after it.
  static float NodeDraw(uint32_t& s, float amplitude) {
    // The state is advanced through the reference, so calls must come in the order in which the
    // code draws. Keep them in separate declarators or statements: as arguments of one function
    // call their order would not be fixed.
    s = Step(s);
    return (float(s >> 16) * testing_particles::kDrawUnit * 2.0f - 1.0f) * amplitude;
  }

  // GoogleTest builds a new fixture for each test, so both counts start at 0 every time.
  int draws = 0, rands = 0;
};

TEST_F(TrailsTest, CreatingATrailStoresItsValuesAndHandsOutHandles) {
  // The fill makes a field that creation fails to write stand out; only the id is put back to 0,
  // since that marks the slot as free.
  memory::FillGuest(TrailAt(0), 0xEE, sizeof(Trail));
  T(0).id = 0;
  EXPECT_EQ(Create(), 0x100);
  const Trail& t = T(0);
  EXPECT_EQ(t.duration, 25);
  EXPECT_FLOAT_EQ(t.inverseDuration, 1.0f / 25.0f);
  EXPECT_EQ(t.drawB, 3);  // 13 / 4
  EXPECT_EQ(t.drawA, 3);
  EXPECT_EQ(t.flags, 0);
  EXPECT_EQ(t.colour[0], 1);
  EXPECT_EQ(t.colour[3], 4);
  EXPECT_EQ(t.head, 0);
  EXPECT_EQ(t.tail, 0);
  EXPECT_EQ(t.clock, 0);
  // 0.35 * 10 is 3.5 and is cut to 3. The handle is serial 2 above slot 1.
  EXPECT_EQ(Create(1, 400, 0.35f, 0x12), 0x201);
  EXPECT_EQ(T(1).duration, 3);
  EXPECT_EQ(T(1).drawB, 100);
  EXPECT_EQ(T(1).flags, 0x12);
  // Slots are handed out in ascending order and the serial runs one ahead of them, so slot 63 gets
  // 64 << 8 | 63 = 0x403F.
  for (uint32_t s = 2; s < kTrailCount; ++s) EXPECT_EQ(Create(), int32_t(s | (s + 1) << 8));
  EXPECT_EQ(Create(), 0);  // a 65th
}

TEST_F(TrailsTest, HandlesWrapToNegativeValuesThatStillValidate) {
  // The serial is 0x180, whose low byte 0x80 sets the top bit of the 16-bit id; the handle
  // returned is that id sign-extended.
  TrailSerial = 0x80 + 256;  // only the low byte reaches the handle
  const int32_t h = Create();
  EXPECT_EQ(h, int32_t(0xFFFF8000));
  EXPECT_EQ(HasRoom(h), 1);
  EXPECT_EQ(HasRoom(0x8000), 1);  // compared as sign-extended 16-bit values
  EXPECT_EQ(HasRoom(0x7F00), 0);
}

TEST_F(TrailsTest, AddingNeedsTwoFreeEntriesBeyondTheHead) {
  struct Case {
    uint8_t head, tail;
    bool room;
  };
  // There is room when neither head + 1 nor head + 2, wrapped at 128, meets the tail. With the
  // tail at 0, a head of 125 reaches 126 and 127 and passes, while 126 reaches 127 and 0 and
  // fails. Equal head and tail mean an empty ring, not a full one.
  const Case cases[] = {{125, 0, true}, {126, 0, false}, {127, 0, false}, {0, 0, true},
                        {5, 7, false},  {5, 8, true},    {127, 2, true},  {6, 7, false}};
  const int32_t h = Create();
  for (const Case& k : cases) {
    T(0).head = k.head;
    T(0).tail = k.tail;
    T(0).clock = 41;
    // Marks the entry at the head, so that a refused add can be shown to have written nothing
    // there.
    memory::FillGuest(TrailAt(0) + 8 * k.head, 0x77, 8);
    EXPECT_EQ(HasRoom(h), k.room ? 1 : 0) << int(k.head) << "/" << int(k.tail);
    // Covers truncation toward zero for both signs, and a z beyond 16 bits that keeps only its low
    // word: 70000 becomes 4464.
    AddEntry(h, 12.9f, -7.5f, 70000.0f);
    if (k.room) {
      EXPECT_EQ(T(0).head, (k.head + 1) & 127);
      const TrailEntry& e = T(0).ring[k.head];
      EXPECT_EQ(e.x, 12);
      EXPECT_EQ(e.y, -7);
      EXPECT_EQ(e.z, int16_t(70000 - 65536));
      EXPECT_EQ(e.tick, 42);
    } else {
      EXPECT_EQ(T(0).head, k.head);
      EXPECT_EQ(T(0).ring[k.head].tick, 0x7777);
    }
  }
  // Stale handles, and slots beyond the table (whatever lies where a 65th trail's id would),
  // do nothing.
  EXPECT_EQ(HasRoom(h + 0x100), 0);
  // Handle 0x140 has slot byte 64, one past the last trail. A matching id is planted there so that
  // a slot range check, not an id mismatch, has to refuse it.
  memory::Store16(TrailAt(64) + offsetof(Trail, id), 0x140);
  EXPECT_EQ(HasRoom(0x140), 0);
  AddEntry(h + 0x100, 1, 2, 3);
  // The last case left the head at 6 without room, and the stale add did not move it.
  EXPECT_EQ(T(0).head, 6);
}

TEST_F(TrailsTest, APointTakesTwoEntriesTheSecondWithItsValue) {
  struct Case {
    float value;
    int16_t word;
  };
  // The value is limited to 0..100, multiplied by 4 and truncated, so 0.3 becomes 1.2 and is
  // stored as 1. NaN ends up as 0, like a negative value.
  const Case cases[] = {{10.0f, 40},
                        {-3.0f, 0},
                        {std::numeric_limits<float>::quiet_NaN(), 0},
                        {1000.0f, 400},
                        {100.0f, 400},
                        {0.3f, 1}};
  const int32_t h = Create();
  T(0).clock = 6;
  for (size_t i = 0; i < std::size(cases); ++i) {
    Call<Cdecl, void(int32_t, float, float, float, float, float, float, float)>(kAddPointAt, h, 1.5f, 2.5f, 3.5f, -4.5f,
                                                                               5.5f, 6.5f, cases[i].value);
    const TrailEntry& first = T(0).ring[2 * i];
    const TrailEntry& second = T(0).ring[2 * i + 1];
    EXPECT_EQ(first.x, 1);
    EXPECT_EQ(first.z, 3);
    EXPECT_EQ(first.tick, 7);
    EXPECT_EQ(second.x, -4);
    EXPECT_EQ(second.z, 6);
    // In the second entry the tick word carries the scaled value, not a time.
    EXPECT_EQ(second.tick, cases[i].word) << cases[i].value;
  }
  EXPECT_EQ(T(0).head, 2 * std::size(cases));
  // A full ring takes no point.
  T(0).head = 126;
  // One entry short of the room needed: head + 2 wraps onto the tail.
  T(0).tail = 0;
  Call<Cdecl, void(int32_t, float, float, float, float, float, float, float)>(kAddPointAt, h, 1, 2, 3, 4, 5, 6, 7);
  EXPECT_EQ(T(0).head, 126);
}

TEST_F(TrailsTest, TheUpdateAgesPointsAndFreesEmptyTrails) {
  // Writes a live trail straight into a slot, with the head just past the given ticks. The clock
  // is the value before the update, which adds 1 before it ages points unless a flag stops it.
  auto make = [&](uint32_t slot, uint8_t flags, int16_t duration, int16_t clock, std::vector<int16_t> ticks) {
    Trail& t = T(slot);
    t.id = int16_t(0x100 | slot);
    t.flags = flags;
    t.duration = duration;
    t.clock = clock;
    t.tail = 0;
    t.head = uint8_t(ticks.size());
    for (size_t i = 0; i < ticks.size(); ++i) t.ring[i].tick = ticks[i];
  };
  make(0, 0, 3, 5, {3, 4, 6});            // clock 6: the first point is 3 old and goes
  make(1, kTrailClockHeld, 3, 5, {3, 4});  // the clock stays at 5: nothing goes
  make(2, kTrailFrozen, 1, 5, {0, 0});     // frozen: not aged
  // The clock becomes 4. Ages 3 and 2 both reach the duration of 2, so the tail moves by two
  // entries twice, meets the head at 4 and the trail is freed.
  make(3, kTrailAgedInTwos, 2, 3, {1, 1, 2, 2});  // in twos; empty afterwards
  make(4, 0, 5, 0, {});                    // no point at its first update
  // Two steps of two would carry the tail to 4, past the head at 3, and the ring would then look
  // almost full instead of empty.
  make(5, kTrailAgedInTwos, 1, 9, {0, 0, 0});     // an odd count still stops at the head
  make(6, 0, 2, 1, {1});                   // 2 - 1 < 2: kept
  Call<Cdecl, void()>(kUpdateAt);
  EXPECT_EQ(T(0).clock, 6);
  EXPECT_EQ(T(0).tail, 1);
  EXPECT_NE(T(0).id, 0);
  EXPECT_EQ(T(1).clock, 5);
  EXPECT_EQ(T(1).tail, 0);
  EXPECT_EQ(T(2).clock, 5);
  EXPECT_EQ(T(2).tail, 0);
  EXPECT_NE(T(2).id, 0);
  EXPECT_EQ(T(3).tail, 4);
  EXPECT_EQ(T(3).id, 0);
  EXPECT_EQ(T(4).id, 0);
  EXPECT_EQ(T(5).tail, 3);
  EXPECT_EQ(T(5).id, 0);
  EXPECT_EQ(T(6).tail, 0);
  EXPECT_NE(T(6).id, 0);
}

TEST_F(TrailsTest, ReleaseAndColourActOnValidHandlesOnly) {
  const int32_t h = Create();
  Call<Cdecl, void(int32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kColourAt, h + 0x100, 9, 9, 9, 9);
  EXPECT_EQ(T(0).colour[0], 1);
  Call<Cdecl, void(int32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(kColourAt, h, 0x1AA, 0xBB, 0xCC, 0xDD);
  EXPECT_EQ(T(0).colour[0], 0xAA);
  EXPECT_EQ(T(0).colour[3], 0xDD);
  Call<Cdecl, void(int32_t)>(kReleaseAt, h + 0x100);
  EXPECT_EQ(T(0).id, h);
  Call<Cdecl, void(int32_t)>(kReleaseAt, h);
  EXPECT_EQ(T(0).id, 0);
}

TEST_F(TrailsTest, ResettingFreesEveryTrailAndPair) {
  Create();
  // Slot 39 is the last pair, so the reset has to reach the end of the table. Its depth survives,
  // because freeing a pair does not clear the whole record.
  TrailPairRecord(39).inUse = 1;
  TrailPairRecord(39).depth = 4;
  TrailSerial = 77;
  Call<Cdecl, void()>(kResetAt);
  EXPECT_EQ(T(0).id, 0);
  EXPECT_EQ(TrailSerial.Get(), 1u);
  EXPECT_EQ(TrailPairRecord(39).inUse, 0);
  EXPECT_EQ(TrailPairRecord(39).depth, 4);
}

TEST_F(TrailsTest, APairOwnsTwoFrozenTrailsAndATreeOfNodes) {
  memory::FillGuest(TrailPairAt(0), 0x5C, sizeof(TrailPair));
  TrailPairRecord(0).inUse = 0;
  // A depth of 9 is cut to the limit of 5. A full tree of that depth has 2^6 - 1 = 63 nodes, which
  // just fits the 64 in the record.
  const uint32_t h = CreatePair(9);
  EXPECT_EQ(h, 0x300u);  // the two trails took serials 1 and 2
  EXPECT_EQ(TrailSerial.Get(), 4u);
  const TrailPair& p = TrailPairRecord(0);
  EXPECT_EQ(p.depth, 5);
  EXPECT_EQ(TrailNodeCounter.Get(), 63);
  // Six draws for each node, three for the offset and three for the drift, plus one rand for its
  // timer.
  EXPECT_EQ(draws, 6 * 63);
  EXPECT_EQ(rands, 63);
  EXPECT_EQ(p.first, TrailAt(0));
  EXPECT_EQ(p.second, TrailAt(1));
  EXPECT_EQ(p.expiry, kTick + 10);
  EXPECT_EQ(p.byte1838, 0);
  EXPECT_EQ(p.amplitude, 4.0f);
  EXPECT_EQ(p.jitter, 0.5f);
  EXPECT_EQ(p.b.z, 13.0f);
  for (uint32_t s : {0u, 1u}) {
    // Includes kTrailFrozen, so the trail update neither ages nor frees these trails; their
    // lifetime is left to the pair.
    EXPECT_EQ(T(s).flags, 5);
    EXPECT_EQ(T(s).duration, 10);
    EXPECT_EQ(T(s).drawA, 0);
    EXPECT_EQ(T(s).drawB, 5);  // 21 / 4
    EXPECT_EQ(T(s).colour[0], 0x11);
    EXPECT_EQ(T(s).colour[1], 0x22);
    EXPECT_EQ(T(s).colour[2], 0x33);
    EXPECT_EQ(T(s).colour[3], 0x44);
    // One entry is already in each trail: A opens the first and B the second.
    EXPECT_EQ(T(s).head, 1);
  }
  EXPECT_EQ(T(0).ring[0].x, 1);
  EXPECT_EQ(T(1).ring[0].z, 13);
  // A depth below 0 builds the one node of depth 0.
  EXPECT_EQ(CreatePair(-1), 0x601u);
  EXPECT_EQ(TrailPairRecord(1).depth, 0);
  EXPECT_EQ(TrailNodeCounter.Get(), 1);
}

TEST_F(TrailsTest, APairThatCannotHaveBothTrailsIsRefused) {
  // Leaves a single free slot, 63, so the first trail of the pair succeeds and the second fails.
  for (uint32_t s = 0; s < kTrailCount - 1; ++s) Create();
  EXPECT_EQ(CreatePair(2), 0u);
  EXPECT_EQ(T(63).id, 0);  // the one trail it got is released again
  EXPECT_EQ(TrailPairRecord(0).inUse, 0);
  EXPECT_EQ(TrailPairRecord(0).first, 0u);
  Create();
  EXPECT_EQ(CreatePair(2), 0u);
  EXPECT_EQ(TrailPairRecord(0).inUse, 0);
  // Frees the trails again, so that the next refusal can come only from the full pair table.
  Call<Cdecl, void()>(kResetAt);
  for (uint32_t s = 0; s < kTrailPairCount; ++s) TrailPairRecord(s).inUse = 1;
  EXPECT_EQ(CreatePair(2), 0u);  // a 41st pair
}

// Node k: offset = (r * 2 - 1) * a for x, y, z; drift = ((r * 2 - 1) * a - offset) * D; timer
// = rand AND 7. Depth 1 numbers a node of amplitude a, then two of a / 2.
TEST_F(TrailsTest, NodesAreBuiltInTheWalksOrderWithHalvedAmplitudes) {
  const uint32_t pair = TrailPairAt(2);
  const uint32_t seed = 0x2468ACE1;
  math::RandomState = seed;
  // The walk numbers its nodes by counting this up, so a value left from an earlier walk would
  // shift the nodes it writes.
  TrailNodeCounter = 0;
  Call<Cdecl, void(uint32_t, float, int32_t)>(kBuildNodesAt, pair, 4.0f, 1);
  EXPECT_EQ(TrailNodeCounter.Get(), 3);
  uint32_t s = seed;
  // The parent comes before its two children, and each level down halves the amplitude.
  const float amplitudes[3] = {4.0f, 2.0f, 2.0f};
  for (int n = 0; n < 3; ++n) {
    const TrailNode& node = TrailPairRecord(2).nodes[n];
    const float a = amplitudes[n];
    const float ox = NodeDraw(s, a), oy = NodeDraw(s, a), oz = NodeDraw(s, a);
    EXPECT_FLOAT_EQ(node.offset.x, ox) << n;
    EXPECT_FLOAT_EQ(node.offset.y, oy) << n;
    EXPECT_FLOAT_EQ(node.offset.z, oz) << n;
    EXPECT_FLOAT_EQ(node.drift.x, (NodeDraw(s, a) - ox) * kDrift) << n;
    EXPECT_FLOAT_EQ(node.drift.y, (NodeDraw(s, a) - oy) * kDrift) << n;
    EXPECT_FLOAT_EQ(node.drift.z, (NodeDraw(s, a) - oz) * kDrift) << n;
    EXPECT_EQ(node.timer, (n * 3 + 5) & 7) << n;
  }
  EXPECT_EQ(math::RandomState.Get(), s);
}

TEST_F(TrailsTest, AnimatingMovesNodesAndRedrawsTheDriftOfExpiredTimers) {
  TrailPair& p = TrailPairRecord(3);
  // The timer is already 0, so this one step both moves the node and picks a new drift.
  p.nodes[0] = {{1, 2, 3}, {0.5f, -0.25f, 2}, 0};
  const uint32_t seed = 0x11223344;
  math::RandomState = seed;
  TrailNodeCounter = 0;
  Call<Cdecl, void(uint32_t, float, int32_t)>(kAnimateNodesAt, TrailPairAt(3), 8.0f, 0);
  uint32_t s = seed;
  // The drift is measured from the offset after the move, 1 + 0.5 = 1.5 for x, not from the one
  // before it. At a factor of 0.25, four steps of this drift would carry the node to the drawn
  // target.
  const float dx = (NodeDraw(s, 8.0f) - 1.5f) * kDrift, dy = (NodeDraw(s, 8.0f) - 1.75f) * kDrift;
  const float dz = (NodeDraw(s, 8.0f) - 5.0f) * kDrift;
  s = Step(s);
  const TrailNode& node = TrailPairRecord(3).nodes[0];
  EXPECT_EQ(node.offset.x, 1.5f);
  EXPECT_EQ(node.offset.y, 1.75f);
  EXPECT_EQ(node.offset.z, 5.0f);
  EXPECT_FLOAT_EQ(node.drift.x, dx);
  EXPECT_FLOAT_EQ(node.drift.y, dy);
  EXPECT_FLOAT_EQ(node.drift.z, dz);
  // Unlike building, which takes the timer from rand, animating takes it from a fourth step of the
  // generator, using bits 21 to 23 of the state.
  EXPECT_EQ(node.timer, int32_t((s >> 21) & 7));
  EXPECT_EQ(math::RandomState.Get(), s);

  // A timer still running only counts down.
  TrailPairRecord(3).nodes[0].timer = 2;
  draws = 0;
  TrailNodeCounter = 0;
  Call<Cdecl, void(uint32_t, float, int32_t)>(kAnimateNodesAt, TrailPairAt(3), 8.0f, 0);
  EXPECT_EQ(TrailPairRecord(3).nodes[0].timer, 1);
  EXPECT_EQ(draws, 0);
  // The node still moves while its timer runs; only the choice of a new drift waits.
  EXPECT_EQ(TrailPairRecord(3).nodes[0].offset.x, 1.5f + dx);
}

// With no jitter and no node offsets the points are the plain midpoints, from A to B.
TEST_F(TrailsTest, TheBoltAddsItsPointsInOrderToTheTrailTheFrameCounterPicks) {
  const int32_t first = Create(), second = Create();
  T(0).head = T(0).tail = T(1).head = T(1).tail = 0;
  TrailPair& p = TrailPairRecord(4);
  p.first = TrailAt(0);
  p.second = TrailAt(1);
  p.jitter = 0.0f;
  for (TrailNode& n : p.nodes) n = {};
  // An even frame counter picks the second trail and an odd one the first, so the other trail
  // keeps the bolt built the frame before.
  state::FrameCounter = 6;
  TrailNodeCounter = 0;
  Call<Cdecl, BoltSig>(kBoltAt, TrailPairAt(4), 0.0f, 0.0f, 0.0f, 8.0f, 16.0f, 32.0f, 1.0f, 1);
  EXPECT_EQ(TrailNodeCounter.Get(), 3);
  EXPECT_EQ(T(0).head, 0);
  ASSERT_EQ(T(1).head, 3);
  // The middle of (0, 0, 0) and (8, 16, 32) is (4, 8, 16), and the halves give (2, 4, 8) and (6,
  // 12, 24). The near half is written before the middle and the far half after it, which keeps the
  // polyline in order. The end points themselves are not added here.
  const int16_t want[3][4] = {{2, 4, 8, 1}, {4, 8, 16, 2}, {6, 12, 24, 3}};
  for (int i = 0; i < 3; ++i) {
    const TrailEntry& e = T(1).ring[i];
    EXPECT_EQ(e.x, want[i][0]) << i;
    EXPECT_EQ(e.y, want[i][1]) << i;
    EXPECT_EQ(e.z, want[i][2]) << i;
    EXPECT_EQ(e.tick, want[i][3]) << i;
  }
  // The clock moves on by one for each point added, so the points carry ticks 1, 2 and 3 although
  // they were built in one call.
  EXPECT_EQ(T(1).clock, 3);
  (void)first, (void)second;

  // Jitter: three draws per point, landing in z, y and x, times the jitter factor and the
  // amplitude; the node's offset is added too.
  state::FrameCounter = 7;
  // With amplitude 4 the jitter on each axis stays within 0.5 * 4 = 2 units, small beside the node
  // offsets of 100, 200 and 300, so a swapped axis would show.
  p.jitter = 0.5f;
  p.nodes[0].offset = {100, 200, 300};
  const uint32_t seed = 0xABCDEF01;
  math::RandomState = seed;
  TrailNodeCounter = 0;
  Call<Cdecl, BoltSig>(kBoltAt, TrailPairAt(4), 0.0f, 0.0f, 0.0f, 8.0f, 16.0f, 32.0f, 4.0f, 0);
  uint32_t s = seed;
  const float jz = NodeDraw(s, 1.0f) * 0.5f * 4.0f, jy = NodeDraw(s, 1.0f) * 0.5f * 4.0f;
  const float jx = NodeDraw(s, 1.0f) * 0.5f * 4.0f;
  ASSERT_EQ(T(0).head, 1);
  EXPECT_EQ(T(0).ring[0].x, int16_t(std::trunc(4.0f + jx + 100)));
  EXPECT_EQ(T(0).ring[0].y, int16_t(std::trunc(8.0f + jy + 200)));
  EXPECT_EQ(T(0).ring[0].z, int16_t(std::trunc(16.0f + jz + 300)));
}

TEST_F(TrailsTest, MovingAPairKeepsItAliveAndSetsItsTrails) {
  const uint32_t h = CreatePair(1);
  state::GameTick = kTick + 7;
  Call<Cdecl, void(uint32_t, float, float, float, float, float, float, uint32_t, int32_t)>(kMovePairAt, h, 5, 6, 7, 8,
                                                                                          9, 10, 0x1FF, 30);
  const TrailPair& p = TrailPairRecord(0);
  EXPECT_EQ(p.a.x, 5.0f);
  EXPECT_EQ(p.b.z, 10.0f);
  // A move sets the expiry to the current tick plus 2, here 507 + 2 = 509, which is earlier than
  // the 510 set at creation. A pair therefore has to be moved again within two ticks to last.
  EXPECT_EQ(p.expiry, kTick + 9);
  EXPECT_EQ(T(0).colour[3], 0xFF);
  EXPECT_EQ(T(1).colour[3], 0xFF);
  EXPECT_EQ(T(0).drawB, 7);
  Call<Cdecl, void(uint32_t, float, float, float, float, float, float, uint32_t, int32_t)>(kMovePairAt, h, 5, 6, 7, 8,
                                                                                          9, 10, 0x10, -1);
  EXPECT_EQ(T(1).drawB, 7);  // a negative value keeps it
  EXPECT_EQ(T(1).colour[3], 0x10);
  // The slot is right but the serial is not, so the call must leave the pair alone.
  Call<Cdecl, void(uint32_t, float, float, float, float, float, float, uint32_t, int32_t)>(kMovePairAt, h + 0x100, 1,
                                                                                          1, 1, 1, 1, 1, 0, 0);
  EXPECT_EQ(p.a.x, 5.0f);
  // A pair out of use, or short of either trail, is not moved.
  TrailPair& q = TrailPairRecord(0);
  const uint32_t first = q.first, second = q.second;
  // Takes away one condition at a time: in use, then the first trail, then the second. The other
  // two hold in each round, so each check is tested alone.
  for (int k = 0; k < 3; ++k) {
    q.inUse = k == 0 ? 0 : 1;
    q.first = k == 1 ? 0 : first;
    q.second = k == 2 ? 0 : second;
    Call<Cdecl, void(uint32_t, float, float, float, float, float, float, uint32_t, int32_t)>(kMovePairAt, h, 1, 2, 3,
                                                                                            4, 5, 6, 0x20, 44);
    EXPECT_EQ(q.a.x, 5.0f) << k;
    EXPECT_EQ(q.b.z, 10.0f) << k;
    EXPECT_EQ(q.expiry, kTick + 9) << k;
    EXPECT_EQ(T(0).colour[3], 0x10) << k;
    EXPECT_EQ(T(1).drawB, 7) << k;
  }
}

TEST_F(TrailsTest, APairIsActiveWhileInUseWithBothTrails) {
  const uint32_t h = CreatePair(1);
  auto active = [&](uint32_t handle) { return Call<Cdecl, uint8_t(uint32_t)>(kActiveAt, handle); };
  EXPECT_EQ(active(h), 1);
  EXPECT_EQ(active(h + 0x100), 0);
  // 0 is what a refused CreateTrailPair returns, so callers can pass it on without a check of
  // their own.
  EXPECT_EQ(active(0), 0);
  TrailPair& p = TrailPairRecord(0);
  p.inUse = 0;
  EXPECT_EQ(active(h), 1);  // the word at +1836 still holds the depth byte
  p.depth = 0;
  EXPECT_EQ(active(h), 0);
  p.inUse = 1;
  p.second = 0;
  EXPECT_EQ(active(h), 0);
}

TEST_F(TrailsTest, ConstructingAPairZeroesItsNodesAndEndPoints) {
  struct Iteration {
    uint32_t first, size, constructor;
    int32_t count;
  } seen{};
  // Stands in for the routine that runs a constructor over an array. It records its arguments and
  // constructs nothing, so the test checks what is asked for: 64 elements of 28 bytes from the
  // start of the record.
  Fake<guest::Stdcall, void(uint32_t, uint32_t, int32_t, uint32_t)>(
      kIteratorAt, [&](uint32_t first, uint32_t size, int32_t count, uint32_t constructor) {
        seen = {first, size, constructor, count};
      });
  const uint32_t pair = AllocFilled(sizeof(TrailPair));
  memory::FillGuest(pair, 0x66, sizeof(TrailPair));
  // The thiscall convention passes the object in ecx.
  c.ecx = pair;
  EXPECT_EQ((Call<guest::Thiscall, uint32_t(uint32_t)>(kPairConstructAt, pair)), pair);
  EXPECT_EQ(seen.first, pair);
  EXPECT_EQ(seen.size, 28u);
  EXPECT_EQ(seen.count, 64);
  EXPECT_EQ(seen.constructor, 0x64ADDu);
  const TrailPair& p = memory::Ref<TrailPair>(pair);
  // The 24 bytes are the two end points, three floats each, compared as raw words so that a
  // negative zero would not pass.
  for (uint32_t at = 0; at < 24; at += 4) EXPECT_EQ(memory::Load32(pair + offsetof(TrailPair, a) + at), 0u) << at;
  // The amplitude still holds the fill, so the constructor leaves it for pair creation to set. The
  // pattern is an ordinary number, not a NaN, so comparing it for equality works.
  EXPECT_EQ(p.amplitude, std::bit_cast<float>(0x66666666u));
}

}  // namespace
}  // namespace effects::trails_test
