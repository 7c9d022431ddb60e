/*
 * Calls the world object's routines by guest address, with the engine around them faked, and
 * checks the fields they leave, the calls they log and the record they save. Table cells, sizes
 * and part setup are planted first, then Construct runs and W reads the object back, so anything
 * planted later is not seen by that construction. Tests that count calls over several
 * constructions clear the log in between. The parts fixture adds a seeded generator and its own
 * working of the part choice, so the kept mask can be compared bit for bit.
 */
#include "title/world/world_object.h"

#include <bit>

#include "title/math/random.h"
#include "title/world/test_world_object.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using world_testing::Hex;
using world_testing::WorldObjectTest;

// The whole construction for a definition that exists, in order.
TEST_F(WorldObjectTest, ConstructsInOrder) {
  Row(0x1C32D0, "1");
  Row(0x1C32C4, "4");
  Row(0x1C32B4, "1");
  SetCell(0x1BE8DC, name, 0x1BD310, "1");
  partSetup.model = 0x7700000;
  partSetup.group = 0x55;
  const uint32_t props = AllocString("x");
  const uint32_t self = Construct(props);
  const std::string o = Hex(self);
  // The whole log is compared, so an extra, missing or moved call fails. The low mask word gains
  // 0x800, 0x1000 and 0x200000 in turn, and the last is taken out again after componentJ, which
  // therefore sees 0x80211C00.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "base " + Hex(name) + " 1.5 -2 3 " + Hex(props), "ctor.part +60", "ctor.attachment +90",
                       "ctor.motion +9C", "ctor.owned +B4", "list80 " + o, "points.current " + o + " 45",
                       "points.max " + o + " 45", "definition " + o, "mask " + o + " 80010400 3", "short68 " + o + " 8",
                       "part.group " + o + " 0", "hasGroup 7700000 3",
                       "mask " + o + " 80010C00 3", "mask " + o + " 80011C00 3", "mask " + o + " 80211C00 3",
                       "componentJ " + o + " 111 80211C00", "mask " + o + " 80011C00 3"}));
  const WorldObject& w = W(self);
  EXPECT_EQ(w.base.vtable, kWorldObjectVtable);
  EXPECT_EQ(w.partsMaskLow | w.partsMaskHigh, 0u);
  EXPECT_EQ(w.stageCount, 2);
  EXPECT_EQ(w.stage, 0);
  // 45 points over 2 stages give 22 a stage; the odd point is dropped.
  EXPECT_EQ(w.stagePoints, 22);
  EXPECT_EQ(w.stagePointsLeft, 22);
  EXPECT_EQ(w.placement.x, 1.5f);
  EXPECT_EQ(w.placement.y, -2.0f);
  EXPECT_EQ(w.placement.z, 3.0f);
  EXPECT_EQ(w.hitPoints.vtable, kValuePairVtable);
  EXPECT_EQ(w.selfHits, 0);
  EXPECT_EQ(w.burstStrength, 4);
  EXPECT_EQ(w.replacementSpawned | w.layerBroken | w.destroyed | w.large | w.hasBreakableLayer, 0);
  EXPECT_EQ(w.replaceOnStage, 1);
  EXPECT_EQ(w.attachCounter, 0);
  EXPECT_EQ(w.lastSprayTick, 0);
  EXPECT_EQ(w.strikeFlag, 1);
  EXPECT_EQ(w.definitionFlag, 1);
  // The byte must still read 0xCD, so a constructor that cleared the whole object would fail here.
  EXPECT_EQ(w.unused242[0], 0xCD);
  EXPECT_EQ(Mem(AttachmentAt(self)).attachmentFlags, 4u);
  EXPECT_EQ(Mem(MotionAt(self)).motionFlags, 2u);
}

// An unknown definition: state bit 0x2000, no burst, no early replacement, no flag.
TEST_F(WorldObjectTest, UnknownDefinitionKeepsTheDefaults) {
  const uint32_t self = Construct();
  EXPECT_EQ(W(self).base.stateMaskLow & 0x2000, 0x2000u);
  EXPECT_EQ(W(self).base.stateMaskHigh & 1, 1u);
  EXPECT_EQ(W(self).burstStrength, 0);
  EXPECT_EQ(W(self).replaceOnStage, 0);
  EXPECT_EQ(W(self).definitionFlag, 0);
  EXPECT_EQ(W(self).base.stateMaskLow & 0x1000, 0u);
  EXPECT_EQ(Count("pack"), 0);
}

// The burst column's low byte as a signed byte, clamped to 0..5; an absent column (-1) gives 0.
TEST_F(WorldObjectTest, BurstStrengthIsClamped) {
  // 200 is 0xC8, which is -56 as a signed byte and clamps to 0, while 261 is 0x105, whose low byte
  // is 5.
  for (auto [text, want] : {std::pair{"200", 0}, {"5", 5}, {"6", 5}, {"0", 0}, {"-7", 0}, {"261", 5}}) {
    Row(0x1C32C4, text);
    EXPECT_EQ(W(Construct()).burstStrength, want) << text;
  }
  // Another column stays filled, so only the burst column is absent in this construction.
  cells.clear();
  Row(0x1C32D0, "1");
  EXPECT_EQ(W(Construct()).burstStrength, 0);
}

// The placement property: above 3 gives 3, 0 leaves list state 0x80, negative is kept and
// sets no 0x4000000; nothing is read while the status byte is set.
TEST_F(WorldObjectTest, SelfHitsFromThePlacement) {
  Key(0x1BAEB4, "hits");
  // list10 is expected for every nonzero count that was read, the state bit only from 2 upwards: 1
  // and -2 give the call without the bit.
  struct Case {
    const char* value;
    uint8_t status;
    int8_t want;
    bool list10, bit;
  } cases[] = {{"hits=7", 0, 3, true, true}, {"hits=2", 0, 2, true, true}, {"hits=1", 0, 1, true, false},
               {"hits=0", 0, 0, false, false}, {"hits=-2", 0, -2, true, false}, {"hits=2", 1, 0, false, false}};
  for (const Case& k : cases) {
    calls.clear();
    statusFlag = k.status;
    const uint32_t entry = AllocString(k.value);
    const uint32_t list = Alloc(8);
    memory::Store32(list, entry);
    const uint32_t self = Construct(list);
    EXPECT_EQ(W(self).selfHits, k.want) << k.value;
    EXPECT_EQ(Count("list10"), k.list10 ? 1 : 0) << k.value;
    EXPECT_EQ((W(self).base.stateMaskLow & 0x4000000) != 0, k.bit) << k.value;
  }
}

// flags70 changes only in bit 0 (0xFD, then 0xFC) while the cell goes from 1 to 2, and the tested
// state moves from 0x1000 to 0x400. The size limits are strict: exactly 100 high with radius 50 is
// not yet large.
TEST_F(WorldObjectTest, LockedListAndSizeBits) {
  flags70 = 0xFD;
  SetCell(0x1BE8DC, name, 0x1BD310, "1");
  baseHeight = 100.5f;
  baseRadius = 50.5f;
  uint32_t self = Construct();
  EXPECT_EQ(W(self).base.stateMaskLow & 0x1400, 0x1000u);
  EXPECT_EQ(W(self).definitionFlag, 0);
  EXPECT_EQ(W(self).large, 1);
  flags70 = 0xFC;
  SetCell(0x1BE8DC, name, 0x1BD310, "2");
  baseHeight = 100.0f;
  baseRadius = 50.0f;
  self = Construct();
  EXPECT_EQ(W(self).base.stateMaskLow & 0x1400, 0x400u);
  EXPECT_EQ(W(self).large, 0);
}

// The replacement's name leads to a row of a second table, whose cell plus "_r" is the pack to
// load. A name too long for that is logged and no pack is requested, rather than a shortened name
// being tried.
TEST_F(WorldObjectTest, ReplacementPackIsLoadedAndALongNameRefused) {
  Row(0x1C3294, "Rubble");
  SetCell(0x1C3278, AllocString("Rubble"), 0x1C3288, "stones");
  Construct();
  EXPECT_EQ(Matching("pack"), std::vector<std::string>{"pack stones_r"});
  calls.clear();
  SetCell(0x1C3278, AllocString("Rubble"), 0x1C3288, std::string(30, 's'));  // 32 with the suffix
  Construct();
  EXPECT_EQ(Count("pack"), 0);
  EXPECT_TRUE(LogContains("does not fit"));
}

// Fixture for the random choice of breakable parts. Choose runs the real constructor and Expected
// works out the same mask separately; they agree only if both draw the same numbers in the same
// order.
class WorldObjectPartsTest : public WorldObjectTest {
 protected:
  // The parts kept for a range on a model whose breakable group holds `parts`, with the
  // generator at `seed`: the routine's steps worked through here.
  static uint64_t Expected(uint64_t parts, int32_t lo, int32_t hi, uint32_t seed) {
    // Bit numbers of the parts in ascending order. The draws index this list, so its order decides
    // which part goes.
    std::vector<int32_t> list;
    for (int32_t i = 0; i < 64; ++i)
      if (parts >> i & 1) list.push_back(i);
    const int32_t n = int32_t(list.size());
    // With 5 parts, 7..9 becomes 5..5 and 3..9 becomes 3..5.
    if (lo < 0) lo = 0;
    if (hi > n) hi = n;
    if (lo > n) lo = n;
    // The state is captured by reference and carries on from draw to draw. Only its upper 16 bits
    // are returned, so the signed cast below cannot turn negative.
    auto draw = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 16; };
    int32_t keep = lo;
    // The upper end is exclusive: 3..5 keeps 3 or 4. Equal ends must skip the draw, both to avoid
    // dividing by zero and to leave the generator where it was.
    if (hi != lo) keep = lo + int32_t(draw()) % (hi - lo);
    // Removes n - keep parts. The last entry fills the gap, which changes what later draws hit:
    // from {1, 4, 7, 40, 63}, index 1 clears bit 4 and leaves {1, 63, 7, 40}. The 64-bit shift is
    // needed for parts above 31.
    for (int32_t r = n - keep; r > 0; --r) {
      const uint32_t at = draw() % uint32_t(list.size());
      parts &= ~(1ull << list[at]);
      list[at] = list.back();
      list.pop_back();
    }
    return parts;
  }
  // Builds an object whose only table cell is the range and returns its two mask words as one. The
  // log is cleared just before construction, so callers can count that construction's calls alone,
  // and the object's address stays in last.
  uint64_t Choose(uint64_t parts, const std::string& range, uint32_t seed = 0x2468ACE1) {
    cells.clear();
    Row(0x1C329C, range);
    hasLayer = true;
    partSetup.model = 0x7700000;
    partSetup.group = 0x10;
    partSetup.groupMasks = {{8, parts}};
    // Must be set before Construct, because the constructor takes its draws from this state.
    math::RandomState = seed;
    calls.clear();
    const uint32_t self = Construct();
    last = self;
    EXPECT_EQ(Part(PartAt(self)).group, 0u) << "the group word is given back before the constructor's own";
    return (uint64_t(W(self).partsMaskHigh) << 32) | W(self).partsMaskLow;
  }
  uint32_t last = 0;
};

TEST_F(WorldObjectPartsTest, RangesKeepTheirCounts) {
  // Parts in both mask words, including the top bit, so a 32-bit shift or a lost high word shows
  // up.
  const uint64_t five = (1ull << 1) | (1ull << 4) | (1ull << 7) | (1ull << 40) | (1ull << 63);
  // R1,2 on a single part clamps to 1..1 and keeps it. R-3,1 clamps to 0..1, and with the upper
  // end exclusive that can only keep 0.
  struct Case {
    uint64_t parts;
    const char* range;
    int kept;
  } cases[] = {{five, "R2,2", 2}, {five, "R7,9", 5}, {1ull << 9, "R1,2", 1}, {five, "R-3,1", 0}};
  for (const Case& k : cases) {
    const uint64_t got = Choose(k.parts, k.range);
    EXPECT_EQ(std::popcount(got), k.kept) << k.range;
    EXPECT_EQ(got & ~k.parts, 0u);
  }
  // The 9 clamps to 5, so 3 or 4 parts stay, whatever the seed, and never all 5.
  for (uint32_t seed : {1u, 2u, 3u, 0x2468ACE1u}) {
    const uint64_t got = Choose(five, "R3,9", seed);
    EXPECT_EQ(got, Expected(five, 3, 9, seed));
    EXPECT_TRUE(std::popcount(got) == 3 || std::popcount(got) == 4);
  }
  EXPECT_EQ(Choose(five, "R2,4", 77), Expected(five, 2, 4, 77));
  // Both ends clamped to the count keep everything without a draw.
  EXPECT_EQ(Choose(five, "R7,9", 0x1357), five);
  // An unchanged state proves that no number was drawn.
  EXPECT_EQ(uint32_t(math::RandomState), 0x1357u);
}

// 0..0 touches nothing; a model without parts in the group keeps the mask 0 and restores the
// group word; a range without a comma keeps exactly its number.
TEST_F(WorldObjectPartsTest, EmptyRangesAndModels) {
  Choose(0x1F, "R0,0");
  EXPECT_EQ(Count("part.group"), 1);  // only the constructor's own
  EXPECT_EQ(Choose(0, "R1,3"), 0u);
  const std::string o = Hex(last);
  // Group 8, the key of groupMasks in Choose, is selected between two calls with 0, so it must not
  // stay in the group word even when no parts are found.
  EXPECT_EQ(Matching("part.group"),
            (std::vector<std::string>{"part.group " + o + " 0", "part.group " + o + " 8", "part.group " + o + " 0"}));
  // Without a comma both ends are 3, so the count takes no draw and only the five removals do.
  EXPECT_EQ(std::popcount(Choose(0xFF, "R3")), 3);
  EXPECT_EQ(Choose(0xFF, "R0"), 0u);
}

// Calls the parser directly. Leading and trailing letters are skipped, and one number alone fills
// both ends.
TEST_F(WorldObjectPartsTest, RangeTextParsing) {
  const uint32_t out = Alloc(8);
  struct Case {
    std::string text;
    int32_t lo, hi;
  } cases[] = {{"R3,9", 3, 9}, {"x12,4y", 12, 4}, {"R7", 7, 7}, {"", 0, 0}, {std::string(127, '5'), 0, 0}};
  for (const Case& k : cases) {
    // Neither end may keep this filler, so a result of 0 has to be written and not just left over.
    memory::Store32(out, 0xEEEE);
    memory::Store32(out + 4, 0xEEEE);
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0xDA513, AllocString(k.text), out, out + 4);
    // 127 digits are far beyond an int, so no exact value is expected, only that both ends agree.
    if (k.text.size() == 127) {  // fits: read as the C runtime reads it, and no comma
      EXPECT_EQ(memory::Load32(out), memory::Load32(out + 4));
      EXPECT_FALSE(LogContains("part range"));
      continue;
    }
    EXPECT_EQ(int32_t(memory::Load32(out)), k.lo) << k.text;
    EXPECT_EQ(int32_t(memory::Load32(out + 4)), k.hi) << k.text;
  }
  memory::Store32(out, 0xEEEE);
  // 133 characters are too many: both ends become 0, the readable 1 included, and the refusal is
  // logged.
  Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(0xDA513, AllocString("R1," + std::string(130, '2')), out, out + 4);
  EXPECT_EQ(memory::Load32(out), 0u);
  EXPECT_EQ(memory::Load32(out + 4), 0u);
  EXPECT_TRUE(LogContains("part range"));
}

// The record keeps the mask (bit 31 of the low word too), the stage, the points and the flags.
TEST_F(WorldObjectPartsTest, StateRecordRoundTrips) {
  const uint32_t self = Construct();
  WorldObject& w = W(self);
  w.replacementSpawned = 1;
  w.layerBroken = 0;
  w.stage = 1;
  w.stagePointsLeft = -3;
  w.partsMaskLow = 0x80000005;
  w.partsMaskHigh = 0x40000000;
  Part(PartAt(self)).group = 0x20;
  const uint32_t buffer = Alloc(24);
  // The record is 20 bytes, so the last of the 24 filled ones show whether the save writes past
  // its end.
  memory::FillGuest(buffer, 0x77, 24);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD9EDE, self, buffer)), 20u);
  const WorldObjectState& s = memory::Ref<WorldObjectState>(buffer);
  EXPECT_EQ(s.replacementSpawned, 1);
  EXPECT_EQ(s.layerBroken, 0);
  EXPECT_EQ(s.zero, 0);
  EXPECT_EQ(s.stage, 1);
  EXPECT_EQ(s.stagePointsLeft, -3);
  EXPECT_EQ(s.groupWord, 0x20u);
  EXPECT_EQ(s.partsMaskHigh, 0x40000000u);
  EXPECT_EQ(s.partsMaskLow, 0x80000005u);
  EXPECT_EQ(memory::Load32(buffer + 20), 0x77777777u);

  // A fresh object, so the values checked below can only have come from the record.
  const uint32_t other = Construct();
  // Byte 1 is the layerBroken flag; any nonzero value must load as 1, not as 9.
  memory::Store8(buffer + 1, 9);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xD9F53, other, buffer)), 20u);
  EXPECT_EQ(W(other).replacementSpawned, 1);
  EXPECT_EQ(W(other).layerBroken, 1);
  EXPECT_EQ(W(other).stage, 1);
  EXPECT_EQ(W(other).stagePointsLeft, -3);
  EXPECT_EQ(Part(PartAt(other)).group, 0x20u);
  // Bit 31 of the low word is set, so joining the words through a signed value would fill the high
  // word with ones.
  EXPECT_EQ(W(other).partsMaskLow, 0x80000005u);
  EXPECT_EQ(W(other).partsMaskHigh, 0x40000000u);
}

// The routine returns the group word it found, which lets a caller put it back. An empty mask
// selects group 8; a mask with a bit in either word selects those parts instead.
TEST_F(WorldObjectPartsTest, ApplyPartsMaskSelectsTheChosenPartsOrTheGroup) {
  const uint32_t self = Construct();
  Part(PartAt(self)).group = 0x20;
  calls.clear();
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xDA4C9, self)), 0x20u);
  EXPECT_EQ(calls, std::vector<std::string>{"part.group " + Hex(self) + " 8"});
  W(self).partsMaskHigh = 0x1;
  calls.clear();
  // The group is now 8 from the call before, so 8 is what comes back.
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(0xDA4C9, self)), 8u);
  EXPECT_EQ(calls, std::vector<std::string>{"part.select " + Hex(self) + " 1:0"});
}

TEST_F(WorldObjectTest, AccessorsAndDestruction) {
  const uint32_t self = Construct();
  // In hex the offsets are 9C, 90, 60, D4 and B4; all but D4 are where the constructor built its
  // members.
  const std::pair<uint32_t, uint32_t> members[] = {{0xD9E88, 156}, {0xD9ED0, 144}, {0xCD614, 96}, {0xD9E8F, 212},
                                                   {0xD9ED7, 180}};
  for (auto [entry, offset] : members) EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t)>(entry, self)), self + offset);
  std::vector<uint32_t> freed;
  Fake<Cdecl, void(uint32_t)>(0x558D4, [&](uint32_t at) { freed.push_back(at); });
  // Bit 0 of the flags asks for the memory to be freed. Both passes destroy the members, in the
  // reverse of their construction order, but only the second frees.
  for (uint32_t flags : {0u, 1u}) {
    calls.clear();
    // A wrong table pointer shows that destruction puts the object's own one back first.
    memory::Store32(self, 0x1234);
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xDAA8F, self, flags)), self);
    EXPECT_EQ(memory::Load32(self), kWorldObjectVtable);
    EXPECT_EQ(calls, (std::vector<std::string>{"dtor.owned " + Hex(self + 180), "dtor.motion " + Hex(self + 156),
                                               "dtor.attachment " + Hex(self + 144), "dtor.part " + Hex(self + 96),
                                               "dtor.base " + Hex(self)}));
  }
  EXPECT_EQ(freed, std::vector<uint32_t>{self});
}

// Attached (slot 9, or else slot 8) and the parent's and the other's sides meet in 0x1E.
TEST_F(WorldObjectTest, SharesParentStateBits) {
  const uint32_t self = Construct();
  const uint32_t parent = MakeObject().address, other = MakeObject().address;
  Call<Cdecl, void(uint32_t, uint32_t)>(0xD0246, AttachmentAt(self) + 4, parent);
  // Bit 0 lies outside 0x1E, so sharing only that bit does not count; of the bits that do, the
  // parent has just 0x8. 0x16 misses it and 0x1E contains it.
  Game(parent).stateMaskHigh = 0x8 | 0x1;
  struct Case {
    bool attached, hangs;
    uint32_t otherHigh;
    uint32_t want;
  } cases[] = {{true, false, 0x8, 1}, {false, true, 0x8, 1}, {false, false, 0x8, 0}, {true, false, 0x1, 0},
               {true, false, 0x16, 0}, {true, true, 0x1E, 1}};
  for (const Case& k : cases) {
    Mem(AttachmentAt(self)).attached = k.attached;
    Mem(AttachmentAt(self)).hangs = k.hangs;
    Game(other).stateMaskHigh = k.otherHigh;
    EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(0xDA004, self, other)), k.want);
  }
}

}  // namespace
}  // namespace world
