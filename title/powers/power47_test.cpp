/*
 * Drives power 47 through its life against a faked game: construction, start, hold, release and
 * destruction, with searches, crushing and orbiting in between. Each test builds an instance with
 * the fixture, calls routines by guest address or steps Update, then compares the instance's
 * fields and the fixture's recorded calls with exact values. Those records pile up until cleared,
 * so tests empty them before the step they measure. The orbit angle, its guard and the hold
 * extension lie outside the instance, so tests that depend on them set or check them directly.
 */
#include <cstdint>
#include <vector>

#include "title/powers/test_power47.h"

namespace powers {
namespace {

using guest::Thiscall;
using math::Vec3f;
using power47_testing::Power47Fixture;

// Reaches the methods through their guest addresses instead of as C++ calls, so the binding of
// each address and its calling convention are exercised too.
class Power47Test : public Power47Fixture {
 protected:
  // Handles are four bytes each from offset 392, and 32 of them end at 520, inside the 536 bytes
  // allocated.
  uint32_t Slot(uint32_t p, int32_t i) { return memory::Load32(p + 392 + 4 * uint32_t(i)); }
  void TakeObjects(uint32_t p) { Call<Thiscall, void(uint32_t)>(0xBC459, p); }
  void Release(uint32_t p) { Call<Thiscall, void(uint32_t)>(0xBC69B, p); }
  void Crush(uint32_t p) { Call<Thiscall, void(uint32_t)>(0xBD0B6, p); }
  void Orbit(uint32_t p) { Call<Thiscall, void(uint32_t)>(0xBCE17, p); }
  // A bool answer is good only in the low byte of the returned word, so the upper bytes are masked
  // off.
  bool CanTake(uint32_t p, uint32_t o) { return (Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xBC3A0, p, o) & 0xFF) != 0; }
  // Takes the given objects into the first slots with a box search.
  void TakeAll(uint32_t p, const std::vector<uint32_t>& objects) {
    // The list feeds the faked box search. It is emptied afterwards so that a later search, such
    // as the one a crush makes, finds nothing unless the test asks for it.
    nearby = objects;
    TakeObjects(p);
    nearby.clear();
  }
};

TEST_F(Power47Test, TheDescriptorAndTheConstructorFollowTheLevelTable) {
  Call<Thiscall, uint32_t(uint32_t)>(0xBBD3F, descriptor);
  EXPECT_EQ(Descriptor(descriptor).id, 47u);
  EXPECT_EQ(Descriptor(descriptor).heroIndex, 4);
  EXPECT_EQ(Descriptor(descriptor).vtable, kPower47Vtable);
  EXPECT_EQ(std::vector<uint8_t>(Descriptor(descriptor).flags, Descriptor(descriptor).flags + 6),
            (std::vector<uint8_t>{1, 0, 1, 0, 0, 0}));

  // The four unsigned columns are addresses of image floats, read with F when compared; the signed
  // ones are plain numbers.
  struct Row {
    int32_t level;
    uint32_t box, radius, speed, pull;
    int32_t first, end, lifetime;
  };
  // Levels outside 1..5 take the nearest row, so no per-level field is left unwritten.
  for (const Row& r : {Row{1, 0x1B4A58, 0x1B58B0, 0x1B4ACC, 0x1B4A54, 12, 24, 10},
                       Row{2, 0x1B4948, 0x1B6168, 0x1B4ACC, 0x1C042C, 13, 26, 15},
                       Row{3, 0x1B7B10, 0x1B4A6C, 0x1B4ACC, 0x1C0430, 14, 28, 25},
                       Row{4, 0x1B49C8, 0x1B4F38, 0x1B4990, 0x1B6E8C, 15, 30, 35},
                       Row{5, 0x1B58D8, 0x1B4A58, 0x1B4990, 0x1BA970, 16, 32, 45},
                       Row{0, 0x1B4A58, 0x1B58B0, 0x1B4ACC, 0x1B4A54, 12, 24, 10},
                       Row{7, 0x1B58D8, 0x1B4A58, 0x1B4990, 0x1BA970, 16, 32, 45}}) {
    // Cleared per row so that exactly the four set-ups of one construction remain. Entry 2 is T3,
    // and its value 4 is the only one that follows the level.
    reinits.clear();
    const uint32_t p = Create(r.level);
    ASSERT_NE(p, 0u);
    EXPECT_EQ(allocated.back(), 536u);
    EXPECT_EQ(P(p).boxHalfWidth, F(r.box)) << r.level;
    EXPECT_EQ(P(p).orbitRadius, F(r.radius)) << r.level;
    EXPECT_EQ(P(p).orbitSpeed, F(r.speed)) << r.level;
    EXPECT_EQ(P(p).pullSpeed, F(r.pull)) << r.level;
    EXPECT_EQ(P(p).firstRingEnd, r.first) << r.level;
    EXPECT_EQ(P(p).secondRingEnd, r.end) << r.level;
    ASSERT_EQ(reinits.size(), 4u);
    EXPECT_EQ(reinits[2][0], float(0x44E308));
    EXPECT_EQ(reinits[2][4], float(r.lifetime)) << r.level;
  }

  iterators.clear();
  animations.clear();
  sounds.clear();
  memory::Store8(hero + 978, 1);
  const uint32_t p = Create(3);
  const Power47Instance& q = P(p);
  EXPECT_EQ(q.base.vtable, kPower47InstanceVtable);
  EXPECT_EQ(q.base.level, 3);
  EXPECT_EQ(q.base.owner, hero);
  EXPECT_EQ(q.heldSound, -1);
  EXPECT_EQ(q.searched, 0);
  EXPECT_EQ(q.phase, 0);
  EXPECT_EQ(q.updates, 0);
  EXPECT_EQ(q.frames, 4);
  EXPECT_EQ(q.charge, 1.0f);
  EXPECT_EQ(q.spinA, 8);
  EXPECT_EQ(q.spinB, 8);
  EXPECT_EQ(q.ringStart, 2.0f);
  EXPECT_EQ(q.sizeLimit, 6.0f);
  EXPECT_EQ(q.ringRise, 0.5f);
  EXPECT_EQ(q.ringGrowth, 0.25f);
  EXPECT_EQ(q.sparkleZ, 0.5f);
  EXPECT_EQ(q.word92, 45);
  EXPECT_EQ(q.word96, 0);
  EXPECT_EQ(q.ringScale, 1.5f);
  EXPECT_EQ(variants, (std::vector<std::vector<uint32_t>>{{hero, 10}}));
  // The handle array is built by one call: start address, element size 4, count 32 and the routine
  // run for each element. The destructor test expects its counterpart.
  EXPECT_EQ(iterators, (std::vector<std::vector<uint32_t>>{{p + 392, 4, 32, 0x13C80}}));
  EXPECT_EQ(animations, (std::vector<std::vector<uint32_t>>{{0x5A0, 0, 0x802}}));
  EXPECT_EQ(sounds, (std::vector<uint32_t>{0x5D0 + 0x100000}));
  EXPECT_TRUE(held.empty());

  // A failed allocation must come back as 0, not as a half-built instance.
  failAllocations = true;
  EXPECT_EQ(Create(3), 0u);
}

TEST_F(Power47Test, TheStartPhaseWaitsForItsAnimationThenBeginsTheHold) {
  for (const int32_t level : {3, 4}) {
    trailPairs.clear();
    held.clear();
    sounds.clear();
    const uint32_t p = Create(level);
    // The constructor set 4 frames, and the phase ends when updates goes past that number: four
    // updates still wait and the fifth switches, setting the counter back to 0.
    for (int32_t i = 0; i < 4; ++i) Update(p);
    EXPECT_EQ(P(p).phase, 0);
    EXPECT_EQ(P(p).updates, 4);
    EXPECT_EQ(sounds.size(), 1u);
    Update(p);
    EXPECT_EQ(P(p).phase, 1);
    EXPECT_EQ(P(p).updates, 0);
    EXPECT_EQ(P(p).frames, 30);
    EXPECT_EQ(P(p).base.kind, 0);
    EXPECT_EQ(animations.back(), (std::vector<uint32_t>{0x5B0, 1, 0x803}));
    EXPECT_EQ(sounds.back(), 0x5E0u + 0x100000);
    EXPECT_EQ(P(p).heldSound, 77);
    EXPECT_EQ(held, (std::vector<int32_t>{77}));
    if (level == 3) {
      EXPECT_TRUE(trailPairs.empty());
      // Below level 4 the trail slots are not written: they keep what the allocation held.
      constexpr uint32_t kFillWord = kFillByte * 0x01010101u;
      // The fill byte repeated over a word shows that the slots were left alone, which a zero
      // could not tell from a deliberate clear.
      EXPECT_EQ((std::vector<uint32_t>{P(p).trails[0], P(p).trails[1], P(p).trails[2]}),
                (std::vector<uint32_t>{kFillWord, kFillWord, kFillWord}));
    } else {
      // Level 4 already fills all three slots.
      ASSERT_EQ(trailPairs.size(), 3u);
      for (const auto& t : trailPairs)
        EXPECT_EQ(t, (std::vector<float>{0, 0, 0, 0, 0, 0, 150, 16, 0.75f, 0.5f, float(0xFF7864)}));
      EXPECT_EQ(P(p).trails[0], 0x101u);
      EXPECT_EQ(P(p).trails[2], 0x103u);
    }
  }

  // A refused sound is still held, and nothing is stopped later.
  soundHandle = -1;
  held.clear();
  const uint32_t p = Create(3);
  for (int32_t i = 0; i < 5; ++i) Update(p);
  EXPECT_EQ(held, (std::vector<int32_t>{-1}));
  // The hold ends here with heldSound at -1, so the release must not pass that value on as a sound
  // to stop.
  otherPower = 1;
  Update(p);
  EXPECT_EQ(P(p).phase, 2);
  EXPECT_TRUE(stopped.empty());

  // A start animation that was not found ends the start phase on its first update.
  frames[0x5A0] = -1;
  // With a length of -1 the counter is past the end straight away, so the phase cannot hang on a
  // missing animation.
  const uint32_t q = Create(3);
  Update(q);
  EXPECT_EQ(P(q).phase, 1);
}

TEST_F(Power47Test, HoldingTheInputLengthensTheHoldBy180AndChargesTheVortex) {
  SetStat(0x934CC, 30.0f);  // H = 30 x 2 = 60 ticks
  Hold(true);
  const uint32_t p = Holding();
  std::vector<float> charges;
  int32_t updates = 0;
  // The limit of 1000 makes a hold that never ends fail the test instead of hanging it.
  while (P(p).phase == 1 && updates < 1000) {
    // By now the charge sits at its cap of 2.0, where growth would not show. Putting it back to
    // 1.0 makes the next step visible: 1.25 if it still grows, 1.0 if not.
    if (updates == 193) P(p).charge = 1.0f;  // the charge still grows at update 194 ...
    if (updates == 194) {
      EXPECT_EQ(P(p).charge, 1.25f);
      P(p).charge = 1.0f;  // ... but not at 195, 45 before the end
    }
    if (updates == 195) EXPECT_EQ(P(p).charge, 1.0f);
    Update(p);
    ++updates;
    if (updates <= 5) charges.push_back(P(p).charge);
  }
  // 60 ticks from the stat plus the 180 that the held input adds.
  EXPECT_EQ(updates, 240);
  EXPECT_EQ(charges, (std::vector<float>{1.25f, 1.5f, 1.75f, 2.0f, 2.0f}));

  // The release began on the last update.
  EXPECT_EQ(P(p).phase, 2);
  EXPECT_EQ(P(p).updates, 0);
  EXPECT_EQ(P(p).frames, 10);
  EXPECT_EQ(animations.back(), (std::vector<uint32_t>{0x5C0, 1, 0x802}));
  EXPECT_EQ(P(p).spinA, 8);
  EXPECT_EQ(P(p).spinB, 8);
  EXPECT_EQ(P(p).charge, 1.0f);
  EXPECT_EQ(P(p).base.kind, 7);
  // The extension is shared by all uses, so it has to be cleared on release or the next hold would
  // start with this one's extra time.
  EXPECT_EQ(Power47HoldExtension, 0);
  EXPECT_EQ(sounds.back(), 0x5F0u + 0x100000);
  EXPECT_EQ(stopped, (std::vector<int32_t>{77}));
  EXPECT_EQ(P(p).heldSound, -1);
}

TEST_F(Power47Test, WithoutTheInputTheHoldLastsItsTimeAndTheChargeFallsBack) {
  SetStat(0x934CC, 30.0f);
  Hold(false);
  const uint32_t p = Holding();
  // Starts above the floor so that the fall can be seen: 0.125 an update, stopping at 1.0.
  P(p).charge = 1.5f;
  std::vector<float> charges;
  int32_t updates = 0;
  while (P(p).phase == 1 && updates < 1000) {
    Update(p);
    ++updates;
    if (updates <= 5) charges.push_back(P(p).charge);
  }
  EXPECT_EQ(updates, 60);
  EXPECT_EQ(charges, (std::vector<float>{1.375f, 1.25f, 1.125f, 1.0f, 1.0f}));
}

TEST_F(Power47Test, StartingAnotherPowerEndsTheHoldOnThatUpdate) {
  SetStat(0x934CC, 30.0f);
  // The input is held and the 60 ticks have barely begun, so the other power is the only thing
  // that can end this hold on its third update.
  Hold(true);
  const uint32_t p = Holding();
  Update(p);
  Update(p);
  EXPECT_EQ(P(p).phase, 1);
  otherPower = 1;
  Update(p);
  EXPECT_EQ(P(p).phase, 2);
  EXPECT_EQ(Power47HoldExtension, 0);
  EXPECT_EQ(animations.back(), (std::vector<uint32_t>{0x5C0, 1, 0x802}));
}

TEST_F(Power47Test, TheReleaseCrushesThroughItsFirstHalfThenGivesTheMasksBackAndEnds) {
  const uint32_t p = Holding();
  const uint32_t a = Takable(11.0f, 27.0f, 34.0f, 0x41, 0x1001);
  TakeAll(p, {a});
  otherPower = 1;
  Update(p);
  ASSERT_EQ(P(p).phase, 2);
  moves.clear();
  setMasks.clear();
  std::vector<int32_t> orbitingAt;
  // The faked orbit shows up as new moves. With 10 frames the work is done while twice the update
  // number is below 10, so 4 is the last and 5 is already out.
  for (int32_t u = 1; u <= 10; ++u) {
    const size_t before = moves.size();
    Update(p);
    if (moves.size() > before) orbitingAt.push_back(u);
  }
  EXPECT_EQ(orbitingAt, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_TRUE(endCalls.empty());
  // The tenth update is still part of the release; the eleventh goes past the 10 frames, returns
  // the masks, empties the slots and ends the power.
  Update(p);
  EXPECT_EQ(endCalls, (std::vector<uint32_t>{p}));
  EXPECT_EQ(P(p).updates, 0);
  EXPECT_EQ(P(p).frames, 0);
  EXPECT_EQ(setMasks.back(), (std::vector<uint32_t>{a, 0x41, 0x1001}));
  EXPECT_EQ(Slot(p, 0), 0u);

  // A release animation that was not found ends the power on the release's first update.
  frames[0x5C0] = -1;
  const uint32_t q = Holding();
  Update(q);
  Update(q);
  ASSERT_EQ(P(q).phase, 2);
  Update(q);
  EXPECT_EQ(endCalls.back(), q);
}

TEST_F(Power47Test, OnlyObjectsThatPassEveryTestCanBeTaken) {
  const uint32_t p = Create(3);
  EXPECT_FALSE(CanTake(p, 0));
  EXPECT_TRUE(CanTake(p, Takable(1, 2, 3)));
  struct Case {
    const char* what;
    uint32_t offset, value;
    bool takes;
  };
  // Each case overwrites one field of an otherwise takable object. The state words keep their
  // usual 0x40 and 0x1000, so the added bit alone decides the outcome.
  for (const Case& k : {Case{"low 0x800000", power_testing::kObjStateLow, 0x800040, false},
                        Case{"low 0x100", power_testing::kObjStateLow, 0x140, false},
                        Case{"high 8", power_testing::kObjStateHigh, 0x1008, false},
                        Case{"high 4", power_testing::kObjStateHigh, 0x1004, false},
                        Case{"high 2", power_testing::kObjStateHigh, 0x1002, true},
                        Case{"state 1", power47_testing::kP47ObjState, 1, true},
                        Case{"state 2", power47_testing::kP47ObjState, 2, false},
                        Case{"state -1", power47_testing::kP47ObjState, 0xFFFFFFFF, true},
                        Case{"flags 2", power47_testing::kP47ObjFlags, 0x2, false},
                        Case{"other flags", power47_testing::kP47ObjFlags, 0xFD, true},
                        Case{"size at the limit", power_testing::kObjRadius, 0x40C00000, true},     // 6.0
                        Case{"size above it", power_testing::kObjRadius, 0x40D00000, false}}) {  // 6.5
    const uint32_t o = Takable(1, 2, 3);
    memory::Store32(o + k.offset, k.value);
    EXPECT_EQ(CanTake(p, o), k.takes) << k.what;
  }
  // Attached: only the low byte of the attachment's answer counts.
  for (const auto& [answer, takes] : std::vector<std::pair<uint32_t, bool>>{{1, false}, {0x100, true}}) {
    const uint32_t o = Takable(1, 2, 3);
    memory::Store32(memory::Load32(o + power47_testing::kP47ObjAttachment) + 4, answer);
    EXPECT_EQ(CanTake(p, o), takes) << answer;
  }
  // A component of the excluded type rules it out; another type does not.
  const uint32_t blocked = Takable(1, 2, 3), other = Takable(1, 2, 3);
  const uint32_t comp = Alloc(8), comp2 = Alloc(8);
  memory::Store32(comp, 0x7A01);
  memory::Store32(comp2, 0x7A02);
  // The faked type lookup goes by a component's first word, which is why plain numbers can stand
  // in for vtables here.
  typeOfVtable[0x7A01] = 0x1DD8E8;
  typeOfVtable[0x7A02] = 0x1DD8EC;
  Attached(blocked).push_back(comp);
  Attached(other).push_back(comp2);
  findTypes.clear();
  EXPECT_FALSE(CanTake(p, blocked));
  EXPECT_TRUE(CanTake(p, other));
  EXPECT_EQ(findTypes, (std::vector<uint32_t>{0x1DD8E8, 0x1DD8E8}));
}

TEST_F(Power47Test, TheBoxSearchTakesWhatItCanAndKeepsEveryHandle) {
  const uint32_t p = Create(3);
  // A marker in every entry shows which saved masks the search writes: the refused object's entry
  // must still hold it afterwards.
  for (int32_t i = 0; i < 32; ++i) P(p).saved[i] = {0xEEEEEEEE, 0xEEEEEEEE};
  const uint32_t a = Takable(1, 2, 3, 0x41, 0x1001), refused = Takable(1, 2, 3, 0x42, 0x1008);
  const uint32_t small = Takable(1, 2, 3, 0x43, 0x1003), large = Takable(1, 2, 3, 0x44, 0x1000);
  // Being above the limit here does not stop the object from being taken. It only keeps its
  // character from being refreshed and from having byte 196 cleared, unlike the small one.
  memory::StoreF32(large + 8, 7.0f);  // above the size limit 6.0
  const uint32_t smallCast = Alloc(256), largeCast = Alloc(256);
  memory::Store8(smallCast + 196, 1);
  memory::Store8(largeCast + 196, 1);
  characters = {{small, smallCast}, {large, largeCast}};
  // The search must leave these two words as it found them, so they get values that are easy to
  // recognise.
  memory::Store32(0x3189B0, 0xAB);
  memory::Store32(0x3189B4, 0xCD);
  TakeAll(p, {a, refused, small, large});

  // Level 3's half width 16 about the hero at (10, 20, 30); the top reaches 16 x 2 above it.
  EXPECT_EQ(boxes, (std::vector<std::vector<float>>{
                       {-6.0f, 4.0f, 14.0f, 26.0f, 36.0f, 62.0f, 32.0f, float(0x904300), float(0x20)}}));
  EXPECT_EQ(memory::Load32(0x3189B0), 0xABu);
  EXPECT_EQ(memory::Load32(0x3189B4), 0xCDu);
  // Handles are stored in search order, refused ones included, so a filled slot does not mean the
  // object was taken. Code that walks the slots has to test each object again.
  EXPECT_EQ((std::vector<uint32_t>{Slot(p, 0), Slot(p, 1), Slot(p, 2), Slot(p, 3), Slot(p, 4)}),
            (std::vector<uint32_t>{a, refused, small, large, 0}));
  EXPECT_EQ(P(p).saved[0].low, 0x41u);
  EXPECT_EQ(P(p).saved[0].high, 0x1001u);
  EXPECT_EQ(P(p).saved[1].low, 0xEEEEEEEEu);
  EXPECT_EQ(P(p).saved[2].low, 0x43u);
  EXPECT_EQ(P(p).saved[3].high, 0x1000u);
  // Taking sets 0x1A00 in the low mask, as 0x41 becoming 0x1A41 shows, and leaves the high one as
  // it was. The originals are in saved for the release.
  EXPECT_EQ(setMasks, (std::vector<std::vector<uint32_t>>{
                          {a, 0x1A41, 0x1001}, {small, 0x1A43, 0x1003}, {large, 0x1A44, 0x1000}}));
  EXPECT_EQ(flagCalls, (std::vector<std::vector<uint32_t>>{{'+', FlagObject(a), a, 8},
                                                           {'+', FlagObject(small), small, 8},
                                                           {'+', FlagObject(large), large, 8}}));
  EXPECT_EQ(casts, (std::vector<uint32_t>{a, small, large}));
  EXPECT_EQ(refreshed, (std::vector<std::vector<uint32_t>>{{smallCast, 1}}));
  EXPECT_EQ(memory::Load8(smallCast + 196), 0);
  EXPECT_EQ(memory::Load8(largeCast + 196), 1);
  EXPECT_EQ(P(p).searched, 1);

  // An empty box still marks the search done; slots beyond the new list keep their handles.
  const uint32_t q = Create(3);
  TakeAll(q, {});
  EXPECT_EQ(P(q).searched, 1);
  EXPECT_EQ(Slot(q, 0), 0u);
  // The new result overwrites from slot 0 and stops at its own length: slot 0 now has the refused
  // object while slot 2 still has the small one.
  TakeAll(p, {refused});
  EXPECT_EQ(Slot(p, 0), refused);
  EXPECT_EQ(Slot(p, 2), small);
}

TEST_F(Power47Test, ADestroyedObjectsGapTakesTheLastHeldObjectWithItsOwnMask) {
  const uint32_t p = Create(3);
  const uint32_t a = Takable(1, 2, 3, 0x41, 0x1001), b = Takable(1, 2, 3, 0x42, 0x1002),
                 c3 = Takable(1, 2, 3, 0x43, 0x1003), d = Takable(1, 2, 3, 0x44, 0x1040);
  TakeAll(p, {a, b, c3, d});
  // b and d are destroyed: their handles empty.
  memory::Store32(p + 392 + 4, 0);
  memory::Store32(p + 392 + 12, 0);
  // Phase 3 is none of start, hold or release, so the update does no work beyond closing gaps.
  P(p).phase = 3;  // an update that only compacts
  Update(p);
  EXPECT_EQ((std::vector<uint32_t>{Slot(p, 0), Slot(p, 1), Slot(p, 2), Slot(p, 3)}),
            (std::vector<uint32_t>{a, c3, 0, 0}));
  // The saved mask has to move with its handle; otherwise the release would give c3 the mask that
  // belonged to b.
  EXPECT_EQ(P(p).saved[1].low, 0x43u);
  EXPECT_EQ(P(p).saved[1].high, 0x1003u);

  setMasks.clear();
  flagCalls.clear();
  Release(p);
  EXPECT_EQ(setMasks, (std::vector<std::vector<uint32_t>>{{a, 0x41, 0x1001}, {c3, 0x43, 0x1003}}));
  EXPECT_EQ(flagCalls, (std::vector<std::vector<uint32_t>>{{'-', FlagObject(a), a, 8}, {'-', FlagObject(c3), c3, 8}}));
  EXPECT_EQ(Slot(p, 0), 0u);
  EXPECT_EQ(Slot(p, 1), 0u);

  // Gaps in the middle: the last held object fills the first gap only.
  const uint32_t q = Create(3);
  const uint32_t e = Takable(1, 2, 3, 0x45, 0x1010), f = Takable(1, 2, 3, 0x46, 0x1020),
                 g = Takable(1, 2, 3, 0x47, 0x1040);
  TakeAll(q, {e, Takable(1, 2, 3), f, Takable(1, 2, 3), g});
  memory::Store32(q + 392 + 4, 0);
  memory::Store32(q + 392 + 12, 0);
  P(q).phase = 3;
  Update(q);
  // g moves from slot 4 into slot 1. After that f in slot 2 is the last one held, so the gap at 3
  // has nothing behind it and f stays put.
  EXPECT_EQ((std::vector<uint32_t>{Slot(q, 0), Slot(q, 1), Slot(q, 2), Slot(q, 3), Slot(q, 4)}),
            (std::vector<uint32_t>{e, g, f, 0, 0}));
  EXPECT_EQ(P(q).saved[1].low, 0x47u);
  EXPECT_EQ(P(q).saved[1].high, 0x1040u);
  EXPECT_EQ(P(q).saved[2].low, 0x46u);

  // Before the first search nothing is compacted.
  const uint32_t r = Create(3);
  memory::Store32(r + 392 + 8, a);
  P(r).phase = 3;
  Update(r);
  // searched is still 0 here, so the lone handle in slot 2 is not moved down to slot 0.
  EXPECT_EQ(Slot(r, 2), a);
}

TEST_F(Power47Test, EveryTwentyTicksTheHeldObjectsAreCrushedAndTheBoxSearchedAgain) {
  const uint32_t p = Create(3);
  SetStat(0x9338C, 0.5f);
  const uint32_t light = Takable(1, 2, 3, 0x41, 0x1000), heavy = Takable(1, 2, 3, 0x42, 0x1002);
  TakeAll(p, {light, heavy});
  struct Case {
    int32_t tick;
    float charge;
    bool crushes;
    float a, b;
  };
  // A = 8 x 0.0625 x 3 = 1.5, B = A x 1.5; both times the charge capped at 1.5.
  for (const Case& k : {Case{2020, 1.0f, true, 1.5f, 2.25f}, Case{2040, 2.0f, true, 2.25f, 3.375f},
                        Case{2030, 1.0f, false, 0, 0}, Case{2041, 1.0f, false, 0, 0}}) {
    state::GameTick = k.tick;
    P(p).charge = k.charge;
    damage.clear();
    boxes.clear();
    setMasks.clear();
    moves.clear();
    nearby = {light, heavy};
    Crush(p);
    // Orbiting goes on at every tick, whether or not the objects are crushed.
    EXPECT_EQ(moves.size(), 2u) << k.tick;
    if (!k.crushes) {
      EXPECT_TRUE(damage.empty());
      EXPECT_TRUE(boxes.empty());
      continue;
    }
    ASSERT_EQ(damage.size(), 2u);
    EXPECT_EQ(damage[0].target, light);
    EXPECT_EQ(damage[0].attacker, hero);
    EXPECT_EQ(damage[0].minimum, k.a);
    EXPECT_EQ(damage[0].maximum, k.b);
    EXPECT_EQ(damage[0].kind, 0x40000020u);
    EXPECT_EQ(damage[0].knock, 0u);
    EXPECT_EQ(damage[1].target, heavy);
    // The heavy object has bit 2 in its high mask: its damage is scaled by the 0.5 stat, and its
    // kind lacks the 0x40000000 bit that the light one's has.
    EXPECT_EQ(damage[1].minimum, k.a * 0.5f);
    EXPECT_EQ(damage[1].maximum, k.b * 0.5f);
    EXPECT_EQ(damage[1].kind, 32u);
    // Each gets its own mask back before the blow; the new search takes them again.
    ASSERT_GE(setMasks.size(), 2u);
    EXPECT_EQ(setMasks[0], (std::vector<uint32_t>{light, 0x41, 0x1000}));
    EXPECT_EQ(setMasks[1], (std::vector<uint32_t>{heavy, 0x42, 0x1002}));
    EXPECT_EQ(boxes.size(), 1u);
  }
  EXPECT_EQ(statLevels.back(), 3);
}

TEST_F(Power47Test, TheOrbitPullsEachObjectTowardsItsPointOnTheSharedCircle) {
  const uint32_t p = Create(3);
  P(p).base.random = 0x12345678;
  // The angle outlives an instance, so the guard is cleared to make the first call draw a start
  // angle whatever ran before.
  Power47OrbitAngleGuard = 0;
  Orbit(p);
  const uint32_t state = 0x12345678u * 1664525u + 1013904223u;
  EXPECT_EQ(P(p).base.random, state);
  // The step: speed 13 x 100 x the charge 1.0.
  EXPECT_EQ(Power47OrbitAngle, int32_t((state >> 16) % 0xFFFE) + 1300);
  EXPECT_EQ(Power47OrbitAngleGuard & 1, 1u);
  Orbit(p);  // no second draw
  EXPECT_EQ(P(p).base.random, state);
  EXPECT_EQ(Power47OrbitAngle, int32_t((state >> 16) % 0xFFFE) + 2600);

  // Reaching 0xFFFF wraps to 0.
  Power47OrbitAngle = 0xFFFF - 1300;
  Orbit(p);
  EXPECT_EQ(Power47OrbitAngle, 0);
  Power47OrbitAngle = 0xFFFE - 1300;
  Orbit(p);
  EXPECT_EQ(Power47OrbitAngle, 0xFFFE);

  // Seed 0x1000 + angle 0x3000 = a quarter turn: the goal lies at the hero + (0, 17, 17 x 0.25).
  const uint32_t light = Takable(10.0f, 27.0f, 34.25f), heavy = Takable(10.0f, 27.0f, 34.25f, 0x40, 0x1002);
  for (const uint32_t o : {light, heavy}) {
    memory::Store32(o + 52, 0x1000);
    memory::Store32(o + power_testing::kObjHeading, 0x100);
  }
  TakeAll(p, {light, heavy});
  // The angle advances before it is used, so one step is taken off here. The objects then see
  // 0x3000, and with their own 0x1000 the sum is 0x4000.
  Power47OrbitAngle = 0x3000 - 1300;
  moves.clear();
  cosines.clear();
  Orbit(p);
  EXPECT_EQ(cosines, (std::vector<int32_t>{0x4000, 0x4000}));
  ASSERT_EQ(moves.size(), 2u);
  // The pull 18 along (0, 1, 0); half of it for the light object, which its motion member gets too.
  EXPECT_EQ(moves[0].a, light);
  // With the hero at (10, 20, 30) the goal is (10, 37, 34.25). The objects are at (10, 27, 34.25),
  // level with it, so the pull has no x or z part.
  EXPECT_EQ(moves[0].v.x, 0.0f);
  EXPECT_EQ(moves[0].v.y, 9.0f);
  EXPECT_EQ(moves[0].v.z, 0.0f);
  EXPECT_EQ(moves[1].a, heavy);
  EXPECT_EQ(moves[1].v.y, 18.0f);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].a, memory::Load32(light + power47_testing::kP47ObjMotion));
  EXPECT_EQ(pushes[0].b, light);
  EXPECT_EQ(pushes[0].v.y, 9.0f);
  EXPECT_EQ(turns, (std::vector<std::vector<uint32_t>>{{light, 0x100 + 2056}, {heavy, 0x100 + 2056}}));

  // Two uses turn the same angle, each by its own step (the second charged: 13 x 100 x 1.5).
  const uint32_t q = Create(3);
  // The orbit caps the charge at 1.5, so 2.0 gives a step of 1950, not 2600.
  P(q).charge = 2.0f;
  Power47OrbitAngle = 100;
  Orbit(p);
  Orbit(q);
  EXPECT_EQ(Power47OrbitAngle, 100 + 1300 + 1950);
}

TEST_F(Power47Test, TheReleaseGivesMasksBackAndStrikesOrProcsEachObject) {
  const uint32_t p = Create(3);
  const uint32_t light = Takable(1, 2, 3, 0x41, 0x1000), heavy = Takable(1, 2, 3, 0x42, 0x1002),
                 later = Takable(1, 2, 3, 0x43, 0x1000);
  TakeAll(p, {light, heavy, later});
  // The later object became untakable while held: it keeps its handle and its changed mask.
  memory::Store32(later + power_testing::kObjStateHigh, 0x1008);
  setMasks.clear();
  Release(p);
  EXPECT_EQ(setMasks, (std::vector<std::vector<uint32_t>>{{light, 0x41, 0x1000}, {heavy, 0x42, 0x1002}}));
  // Bit 2 of the high mask decides between the two outcomes: the heavy object is struck for a
  // fixed 7 and gets no proc, the light one gets the proc and no damage.
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0].target, heavy);
  EXPECT_EQ(damage[0].minimum, 7.0f);
  EXPECT_EQ(damage[0].maximum, 7.0f);
  EXPECT_EQ(damage[0].kind, 0x40000020u);
  EXPECT_EQ(procs, (std::vector<std::vector<uint32_t>>{{light, hero, descriptor + 260}}));
  EXPECT_EQ((std::vector<uint32_t>{Slot(p, 0), Slot(p, 1), Slot(p, 2)}), (std::vector<uint32_t>{0, 0, later}));
}

TEST_F(Power47Test, TheDestructorStopsTheSoundAndReleasesTheHeldObjects) {
  const uint32_t p = Holding();
  const uint32_t a = Takable(1, 2, 3, 0x41, 0x1001);
  TakeAll(p, {a});
  iterators.clear();
  setMasks.clear();
  // The second argument says whether to free the memory: 0 only tears the instance down, 1 frees
  // it as well.
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xBD09A, p, 0);
  EXPECT_EQ(stopped, (std::vector<int32_t>{77}));
  // Setting the handle to -1 is what keeps the second destruction below from stopping the same
  // sound again.
  EXPECT_EQ(P(p).heldSound, -1);
  EXPECT_EQ(setMasks, (std::vector<std::vector<uint32_t>>{{a, 0x41, 0x1001}}));
  EXPECT_EQ(iterators, (std::vector<std::vector<uint32_t>>{{p + 392, 4, 32, 0x13CAC}}));
  EXPECT_EQ(baseDestroyed, (std::vector<uint32_t>{p}));
  EXPECT_EQ(P(p).base.vtable, kPower47InstanceVtable);
  EXPECT_TRUE(freed.empty());
  Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xBD09A, p, 1);
  EXPECT_EQ(stopped.size(), 1u);
  EXPECT_EQ(freed, (std::vector<uint32_t>{p}));
}

}  // namespace
}  // namespace powers
