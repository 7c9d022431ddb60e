// Floats read by the SSE units, told apart as those of the x87 unit are: by what the code does with
// them (each use), what with (each partner), their sign (an exclusive or with a sign mask), through
// the stack words they are saved in across a call (by either unit), through conversions to the other
// width and back, into a call's argument words, as a call's answer in XMM0 compared, with a selector
// held at a value, and leaving out the constants only SSE code reads. Each table's cases differ in
// their bytes only; each routine reads a decoy first, in code order, used otherwise than its locator
// asks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/locators/locator_testing.h"
#include "host/runtime/game_data.h"
#include "host/runtime/memory.h"

namespace sse_reading_test {

using guest::ElementSource;
using locator_testing::Code;
using ::testing::HasSubstr;
namespace sse = locator_testing::sse;
using sse::kDouble;
using sse::kPacked;
using sse::kSingle;

constexpr uint32_t kCode = 0x08000000, kReadOnly = 0x08100000, kWritable = 0x08200000;
constexpr uint32_t kCodeSize = 0x40000, kDataSize = 0x10000;
guest::ImageLayout Image() { return locator_testing::SyntheticImage(kCode, kCodeSize, kReadOnly, kWritable, kDataSize); }
constexpr uint32_t kBlock = guest::kUnlocatedBlockCount - 4;

// The routines of a table, 0x100 apart; the target each reads and its decoy; the variables of the
// writable data they take the floats with; the callees they call.
constexpr uint32_t Routine(uint32_t table, uint32_t k) { return kCode + 0x1000 * (table + 1) + 0x100 * k; }
constexpr uint32_t Target(uint32_t table, uint32_t k) { return kReadOnly + 0x200 * table + 8 * k; }
constexpr uint32_t Decoy(uint32_t table, uint32_t k) { return Target(table, k) + 4; }
constexpr uint32_t kVariables = kWritable + 0x100, kWhole = kWritable + 0x200;
constexpr uint32_t kCallee = kCode + 0x30000, kPlain = kCode + 0x30100, kWritesXmm1 = kCode + 0x30400;
// A sign mask (the sign bit of each of four floats, as clang keeps it), the same of one float (as GCC
// keeps it), sixteen bytes that are no sign mask, a one, a minus nought, a double one.
constexpr uint32_t kMask = kReadOnly + 0x3000, kMaskOfOne = kReadOnly + 0x3010, kNoMask = kReadOnly + 0x3020,
                   kOne = kReadOnly + 0x3030, kMinusNought = kReadOnly + 0x3034, kDoubleOne = kReadOnly + 0x3038;

float TargetValue(uint32_t table, uint32_t k) { return 1.5f + 0.25f * float(k) + 3.0f * float(table); }
float DecoyValue(uint32_t table, uint32_t k) { return 50.0f + float(k) + 20.0f * float(table); }

// What a case's locator finds: the target, the decoy, or nothing (its stand-in stays).
enum Finds { kTheTarget, kTheDecoy, kNothing };
struct Case {
  const char* what;
  uint32_t storage;  // the stand-in its locator gives
  std::function<void(Code& c, uint32_t at, uint32_t target, uint32_t decoy)> code;  // without its ret
  Finds finds = kTheTarget;
};

class SseReadingTest : public locator_testing::LocatorTest {
 protected:
  // Plants each case's routine (its code, then ret) and floats, and the callees, variables and masks.
  void PlantTable(uint32_t table, const std::vector<Case>& cases) {
    for (uint32_t k = 0; k < cases.size(); ++k) {
      Code c;
      cases[k].code(c, Routine(table, k), Target(table, k), Decoy(table, k));
      c.Ret();
      ASSERT_LE(c.bytes.size(), 0x100u) << cases[k].what;
      PlantBytes(Routine(table, k), c.bytes);
      PlantF32(Target(table, k), TargetValue(table, k));
      PlantF32(Decoy(table, k), DecoyValue(table, k));
    }
    PlantBytes(kCallee, Code().Ret().bytes);
    PlantBytes(kPlain, Code().Ret().bytes);
    for (uint32_t k = 0; k < 4; ++k) {
      PlantF32(kVariables + 4 * k, 9.0f + float(k));
      PlantU32(kMask + 4 * k, 0x80000000u);
      PlantU32(kNoMask + 4 * k, 0x00400000u);
    }
    PlantU32(kMaskOfOne, 0x80000000u);
    PlantU32(kWhole, 7);
  }
  // The table planted and the game data resolved: every case's stand-in holds what its locator finds.
  void ExpectEachFound(uint32_t table, const std::vector<Case>& cases) {
    PlantTable(table, cases);
    guest::ResolveGameData(Image(), {});
    const std::string log = ::testing::PrintToString(LogLines());
    for (uint32_t k = 0; k < cases.size(); ++k) {
      SCOPED_TRACE(cases[k].what);
      const float v = memory::LoadF32(cases[k].storage);
      switch (cases[k].finds) {
        case kTheTarget: EXPECT_EQ(v, TargetValue(table, k)) << log; break;
        case kTheDecoy: EXPECT_EQ(v, DecoyValue(table, k)) << log; break;
        case kNothing:
          EXPECT_EQ(v, 1.0f) << log;
          EXPECT_EQ(Source(cases[k].storage), ElementSource::kStandIn);
          break;
      }
    }
  }
};

// ---- Each use: added, subtracted either way, multiplied, divided either way, compared (comiss,
// ucomiss, cmpss, minss, maxss), stored into a record, handed to a call; a float word copied.
constexpr uint32_t kUses = 0;
GUEST_STAND_IN_VALUE(float, kSuAdded, kBlock, 0x000, 1.0f);
GUEST_LOCATE(kSuAdded, 0, guest::FloatRead(Routine(kUses, 0), 1).For(guest::kAdded).Of(1));
GUEST_STAND_IN_VALUE(float, kSuAddedFromMemory, kBlock, 0x004, 1.0f);
GUEST_LOCATE(kSuAddedFromMemory, 0, guest::FloatRead(Routine(kUses, 1), 1).For(guest::kAdded).Of(1));
GUEST_STAND_IN_VALUE(float, kSuSubtracted, kBlock, 0x008, 1.0f);
GUEST_LOCATE(kSuSubtracted, 0, guest::FloatRead(Routine(kUses, 2), 1).For(guest::kSubtracted).Of(1));
GUEST_STAND_IN_VALUE(float, kSuSubtractedFrom, kBlock, 0x00C, 1.0f);
GUEST_LOCATE(kSuSubtractedFrom, 0, guest::FloatRead(Routine(kUses, 3), 1).For(guest::kSubtracted).Of(1));
GUEST_STAND_IN_VALUE(float, kSuMultiplied, kBlock, 0x010, 1.0f);
GUEST_LOCATE(kSuMultiplied, 0, guest::FloatRead(Routine(kUses, 4), 1).For(guest::kMultiplied).Of(1));
GUEST_STAND_IN_VALUE(float, kSuDividedBy, kBlock, 0x014, 1.0f);
GUEST_LOCATE(kSuDividedBy, 0, guest::FloatRead(Routine(kUses, 5), 1).For(guest::kDivided).Of(1));
GUEST_STAND_IN_VALUE(float, kSuDivided, kBlock, 0x018, 1.0f);
GUEST_LOCATE(kSuDivided, 0, guest::FloatRead(Routine(kUses, 6), 1).For(guest::kDivided).Of(1));
GUEST_STAND_IN_VALUE(float, kSuComparedInMemory, kBlock, 0x01C, 1.0f);
GUEST_LOCATE(kSuComparedInMemory, 0, guest::FloatRead(Routine(kUses, 7), 1).For(guest::kCompared).Of(1));
GUEST_STAND_IN_VALUE(float, kSuComparedUnordered, kBlock, 0x020, 1.0f);
GUEST_LOCATE(kSuComparedUnordered, 0, guest::FloatRead(Routine(kUses, 8), 1).For(guest::kCompared).Of(1));
GUEST_STAND_IN_VALUE(float, kSuComparedIntoAMask, kBlock, 0x024, 1.0f);
GUEST_LOCATE(kSuComparedIntoAMask, 0, guest::FloatRead(Routine(kUses, 9), 1).For(guest::kCompared).Of(1));
GUEST_STAND_IN_VALUE(float, kSuMinimum, kBlock, 0x028, 1.0f);
GUEST_LOCATE(kSuMinimum, 0, guest::FloatRead(Routine(kUses, 10), 1).For(guest::kCompared).Of(1));
GUEST_STAND_IN_VALUE(float, kSuMaximum, kBlock, 0x02C, 1.0f);
GUEST_LOCATE(kSuMaximum, 0, guest::FloatRead(Routine(kUses, 11), 1).For(guest::kCompared).Of(1));
GUEST_STAND_IN_VALUE(float, kSuStored, kBlock, 0x030, 1.0f);
GUEST_LOCATE(kSuStored, 0, guest::FloatRead(Routine(kUses, 12), 1).For(guest::kStored).IntoField(0x10).Of(1));
GUEST_STAND_IN_VALUE(float, kSuHanded, kBlock, 0x034, 1.0f);
GUEST_LOCATE(kSuHanded, 0, guest::FloatRead(Routine(kUses, 13), 1).For(guest::kHanded).Of(1));
GUEST_STAND_IN_VALUE(float, kSuWordCopied, kBlock, 0x038, 1.0f);
GUEST_LOCATE(kSuWordCopied, 0, guest::WordRead(Routine(kUses, 14), 1).For(guest::kStored).Of(1));

TEST_F(SseReadingTest, EachUseOfAFloatInAnSseRegisterIsTold) {
  using namespace sse;
  const auto added = [](Code& c, uint32_t decoy) { c.Sse(kSingle, kAdd, 0, decoy); };
  const auto multiplied = [](Code& c, uint32_t decoy) { c.Sse(kSingle, kMultiply, 0, decoy); };
  const std::vector<Case> cases = {
      {"added, from a register", guest::AddressOf(kSuAdded),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) { multiplied(c, d); c.Sse(kSingle, kLoad, 1, t).SseXmm(kSingle, kAdd, 0, 1); }},
      {"added, as the memory operand", guest::AddressOf(kSuAddedFromMemory),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) { multiplied(c, d); c.Sse(kSingle, kAdd, 0, t); }},
      {"subtracted", guest::AddressOf(kSuSubtracted),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) { added(c, d); c.Sse(kSingle, kSubtract, 0, t); }},
      {"subtracted from", guest::AddressOf(kSuSubtractedFrom),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) { added(c, d); c.Sse(kSingle, kLoad, 1, t).SseXmm(kSingle, kSubtract, 1, 0); }},
      {"multiplied", guest::AddressOf(kSuMultiplied),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) { added(c, d); c.Sse(kSingle, kLoad, 2, t).SseXmm(kSingle, kMultiply, 0, 2); }},
      {"divided by", guest::AddressOf(kSuDividedBy),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) { multiplied(c, d); c.Sse(kSingle, kDivide, 0, t); }},
      {"divided", guest::AddressOf(kSuDivided),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) { multiplied(c, d); c.Sse(kSingle, kLoad, 3, t).SseXmm(kSingle, kDivide, 3, 0); }},
      {"compared (comiss) as the memory operand", guest::AddressOf(kSuComparedInMemory),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) { added(c, d); c.Sse(kPacked, kCompare, 0, t); }},
      {"compared (ucomiss) from a register", guest::AddressOf(kSuComparedUnordered),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) { added(c, d); c.Sse(kSingle, kLoad, 1, t).SseXmm(kPacked, kUnorderedCompare, 1, 0); }},
      {"compared into a mask (cmpss)", guest::AddressOf(kSuComparedIntoAMask),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) { added(c, d); c.Sse(kSingle, kLoad, 1, t).SseXmm(kSingle, 0xC2, 1, 0).Raw({0x01}); }},
      {"the lower one kept (minss)", guest::AddressOf(kSuMinimum),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) { added(c, d); c.Sse(kSingle, kMinimum, 0, t); }},
      {"the higher one kept (maxss)", guest::AddressOf(kSuMaximum),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) { added(c, d); c.Sse(kSingle, kLoad, 4, t).SseXmm(kSingle, kMaximum, 0, 4); }},
      {"stored into a record's field", guest::AddressOf(kSuStored),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         added(c, d);
         c.Raw({0x8B, 0x44, 0x24, 0x04}).Sse(kSingle, kLoad, 5, t).Raw({0xF3, 0x0F, 0x11, 0x68, 0x10});  // movss [eax+0x10], xmm5
       }},
      {"handed to a call in its argument word", guest::AddressOf(kSuHanded),
       [&](Code& c, uint32_t at, uint32_t t, uint32_t d) {
         added(c, d);
         c.Raw({0x83, 0xEC, 0x04}).Sse(kSingle, kLoad, 0, t).SseStack(kSingle, kStore, 0, 0).CallTo(at, kCallee);
         c.Raw({0x83, 0xC4, 0x04});
       }},
      {"a float word copied through an SSE register", guest::AddressOf(kSuWordCopied),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         added(c, d);
         c.Sse(kSingle, kLoad, 5, t).Raw({0xF3, 0x0F, 0x11, 0x2D}).Word(kVariables);  // movss [variable], xmm5
       }},
  };
  ExpectEachFound(kUses, cases);
}

// ---- Each partner: a whole number converted (from a register, from memory), a float at a fixed
// address, a result, an argument (loaded, or taken as the memory operand), and a result on one of the
// ways into a join (a compiler's multiplication of either side's float, after the choice).
constexpr uint32_t kPartners = 1;
GUEST_STAND_IN_VALUE(float, kSpWhole, kBlock, 0x100, 1.0f);
GUEST_LOCATE(kSpWhole, 0, guest::FloatRead(Routine(kPartners, 0), 1).For(guest::kMultiplied).By(guest::kByWholeNumber).Of(1));
GUEST_STAND_IN_VALUE(float, kSpWholeInMemory, kBlock, 0x104, 1.0f);
GUEST_LOCATE(kSpWholeInMemory, 0,
             guest::FloatRead(Routine(kPartners, 1), 1).For(guest::kMultiplied).By(guest::kByWholeNumber).Of(1));
GUEST_STAND_IN_VALUE(float, kSpFixed, kBlock, 0x108, 1.0f);
GUEST_LOCATE(kSpFixed, 0, guest::FloatRead(Routine(kPartners, 2), 1).For(guest::kMultiplied).By(guest::kByFixedWord).Of(1));
GUEST_STAND_IN_VALUE(float, kSpResult, kBlock, 0x10C, 1.0f);
GUEST_LOCATE(kSpResult, 0, guest::FloatRead(Routine(kPartners, 3), 1).For(guest::kMultiplied).By(guest::kByResult).Of(1));
GUEST_STAND_IN_VALUE(float, kSpArgument, kBlock, 0x110, 1.0f);
GUEST_LOCATE(kSpArgument, 0, guest::FloatRead(Routine(kPartners, 4), 1).For(guest::kMultiplied).By(guest::kByArgument).Of(1));
GUEST_STAND_IN_VALUE(float, kSpArgumentInMemory, kBlock, 0x114, 1.0f);
GUEST_LOCATE(kSpArgumentInMemory, 0,
             guest::FloatRead(Routine(kPartners, 5), 1).For(guest::kMultiplied).By(guest::kByArgument).Of(1));
GUEST_STAND_IN_VALUE(float, kSpResultOnOneWay, kBlock, 0x118, 1.0f);
GUEST_LOCATE(kSpResultOnOneWay, 0,
             guest::FloatRead(Routine(kPartners, 6), 1).For(guest::kMultiplied).By(guest::kByResult).Of(1));

TEST_F(SseReadingTest, EachPartnerOfAFloatInAnSseRegisterIsTold) {
  using namespace sse;
  // The decoys: multiplied by a float at a fixed address, or by a whole number.
  const auto byFixed = [](Code& c, uint32_t decoy) { c.Sse(kSingle, kLoad, 1, kVariables).Sse(kSingle, kMultiply, 1, decoy); };
  const auto byWhole = [](Code& c, uint32_t decoy) { c.SseXmm(kSingle, kFromWhole, 0, 0).Sse(kSingle, kMultiply, 0, decoy); };
  const std::vector<Case> cases = {
      {"a whole number converted", guest::AddressOf(kSpWhole),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) { byFixed(c, d); c.SseXmm(kSingle, kFromWhole, 0, 0).Sse(kSingle, kMultiply, 0, t); }},
      {"a whole number of memory converted", guest::AddressOf(kSpWholeInMemory),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         byFixed(c, d);
         c.Sse(kSingle, kFromWhole, 0, kWhole).Sse(kSingle, kLoad, 2, t).SseXmm(kSingle, kMultiply, 2, 0);
       }},
      {"a float at a fixed address", guest::AddressOf(kSpFixed),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) { byWhole(c, d); c.Sse(kSingle, kLoad, 1, kVariables + 4).Sse(kSingle, kMultiply, 1, t); }},
      {"a result", guest::AddressOf(kSpResult),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         byWhole(c, d);
         c.Sse(kSingle, kLoad, 1, kVariables).Sse(kSingle, kAdd, 1, kVariables + 4).Sse(kSingle, kMultiply, 1, t);
       }},
      {"the routine's argument, loaded", guest::AddressOf(kSpArgument),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) { byWhole(c, d); c.SseStack(kSingle, kLoad, 1, 4).Sse(kSingle, kMultiply, 1, t); }},
      {"the routine's argument, as the memory operand", guest::AddressOf(kSpArgumentInMemory),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) { byWhole(c, d); c.Sse(kSingle, kLoad, 1, t).SseStack(kSingle, kMultiply, 1, 8); }},
      {"a result on one way into a join, a record's field on the other", guest::AddressOf(kSpResultOnOneWay),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         byWhole(c, d);
         c.Raw({0x8B, 0x44, 0x24, 0x04, 0x85, 0xC0, 0x74, 0x12});  // mov eax, [esp+4]; test eax, eax; je other
         c.Sse(kSingle, kLoad, 1, kVariables).Sse(kSingle, kAdd, 1, kVariables + 4).Raw({0xEB, 0x05});  // jmp join
         c.Raw({0xF3, 0x0F, 0x10, 0x48, 0x08});                         // other: movss xmm1, [eax+8]
         c.Sse(kSingle, kLoad, 2, t).SseXmm(kSingle, kMultiply, 2, 1);  // join:
       }},
  };
  ExpectEachFound(kPartners, cases);
}

// ---- Turned round: an exclusive or with a sign mask in memory, loaded into a register (sixteen
// bytes, or one float's, which is no float read of the routine's), and with sixteen bytes that are no
// sign mask or with the register itself (no turning round: the value is gone).
constexpr uint32_t kTurned = 2;
GUEST_STAND_IN_VALUE(float, kStMaskInMemory, kBlock, 0x200, 1.0f);
GUEST_LOCATE(kStMaskInMemory, 0, guest::FloatRead(Routine(kTurned, 0), 1).For(guest::kSubtracted).TurnedRound().Of(1));
GUEST_STAND_IN_VALUE(float, kStMaskInARegister, kBlock, 0x204, 1.0f);
GUEST_LOCATE(kStMaskInARegister, 0, guest::FloatRead(Routine(kTurned, 1), 1).For(guest::kSubtracted).TurnedRound().Of(1));
GUEST_STAND_IN_VALUE(float, kStMaskOfOneFloat, kBlock, 0x208, 1.0f);
GUEST_LOCATE(kStMaskOfOneFloat, 0, guest::FloatRead(Routine(kTurned, 2), 1).For(guest::kSubtracted).TurnedRound().Of(1));
GUEST_STAND_IN_VALUE(float, kStNoMask, kBlock, 0x20C, 1.0f);
GUEST_LOCATE(kStNoMask, 0, guest::FloatRead(Routine(kTurned, 3), 1).For(guest::kAdded | guest::kSubtracted).Of(1));
GUEST_STAND_IN_VALUE(float, kStCleared, kBlock, 0x210, 1.0f);
GUEST_LOCATE(kStCleared, 0, guest::FloatRead(Routine(kTurned, 4), 1).For(guest::kAdded | guest::kSubtracted).Of(1));
// The decoy, subtracted as it is; and the mask of one float is no read of the routine's (a minus
// nought, in the range of the floats counted, were it one).
GUEST_STAND_IN_VALUE(float, kStNotTurned, kBlock, 0x214, 1.0f);
GUEST_LOCATE(kStNotTurned, 0, guest::FloatRead(Routine(kTurned, 0), 1).For(guest::kSubtracted).NotTurned().Of(1));
GUEST_STAND_IN_VALUE(float, kStReadsBesideTheMask, kBlock, 0x218, 1.0f);
GUEST_LOCATE(kStReadsBesideTheMask, 0, guest::FloatRead(Routine(kTurned, 2), 1).Among(-1.0, 20.0).Of(1));

TEST_F(SseReadingTest, AFloatTurnedRoundByAnExclusiveOrWithASignMaskIsTold) {
  using namespace sse;
  const auto subtracted = [](Code& c, uint32_t decoy) { c.Sse(kSingle, kLoad, 2, decoy).SseXmm(kSingle, kSubtract, 0, 2); };
  const std::vector<Case> cases = {
      {"a sign mask in memory", guest::AddressOf(kStMaskInMemory),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         subtracted(c, d);
         c.Sse(kSingle, kLoad, 1, t).Sse(kPacked, kExclusiveOr, 1, kMask).SseXmm(kSingle, kAdd, 0, 1);
       }},
      {"a sign mask loaded into a register", guest::AddressOf(kStMaskInARegister),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         subtracted(c, d);
         c.Sse(kPacked, kAlignedMove, 3, kMask).Sse(kSingle, kLoad, 1, t).SseXmm(kPacked, kExclusiveOr, 3, 1);
         c.SseXmm(kSingle, kAdd, 0, 3);
       }},
      {"one float's sign mask loaded into a register", guest::AddressOf(kStMaskOfOneFloat),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         subtracted(c, d);
         c.Sse(kSingle, kLoad, 3, kMaskOfOne).Sse(kSingle, kLoad, 1, t).SseXmm(kPacked, kExclusiveOr, 1, 3);
         c.SseXmm(kSingle, kAdd, 0, 1);
       }},
      {"sixteen bytes that are no sign mask", guest::AddressOf(kStNoMask),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         subtracted(c, d);
         c.Sse(kSingle, kLoad, 1, t).Sse(kPacked, kExclusiveOr, 1, kNoMask).SseXmm(kSingle, kAdd, 0, 1);
       },
       kTheDecoy},
      {"the register itself, which clears it", guest::AddressOf(kStCleared),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         subtracted(c, d);
         c.Sse(kSingle, kLoad, 1, t).SseXmm(kPacked, kExclusiveOr, 1, 1).SseXmm(kSingle, kAdd, 0, 1);
       },
       kTheDecoy},
  };
  ExpectEachFound(kTurned, cases);
  EXPECT_EQ(kStNotTurned(), DecoyValue(kTurned, 0));
  EXPECT_EQ(kStReadsBesideTheMask(), TargetValue(kTurned, 2));
}

// ---- Kept across a call in a stack word, saved and loaded back by either unit, or in an SSE register
// the callee never writes; not in one it writes, nor in a word written over before it is loaded back.
constexpr uint32_t kKept = 3;
GUEST_STAND_IN_VALUE(float, kSkBothSse, kBlock, 0x300, 1.0f);
GUEST_LOCATE(kSkBothSse, 0, guest::FloatRead(Routine(kKept, 0), 1).For(guest::kMultiplied).Of(1));
GUEST_STAND_IN_VALUE(float, kSkLoadedByTheX87Unit, kBlock, 0x304, 1.0f);
GUEST_LOCATE(kSkLoadedByTheX87Unit, 0, guest::FloatRead(Routine(kKept, 1), 1).For(guest::kMultiplied).Of(1));
GUEST_STAND_IN_VALUE(float, kSkSavedByTheX87Unit, kBlock, 0x308, 1.0f);
GUEST_LOCATE(kSkSavedByTheX87Unit, 0, guest::FloatRead(Routine(kKept, 2), 1).For(guest::kMultiplied).Of(1));
GUEST_STAND_IN_VALUE(float, kSkInARegister, kBlock, 0x30C, 1.0f);
GUEST_LOCATE(kSkInARegister, 0, guest::FloatRead(Routine(kKept, 3), 1).For(guest::kMultiplied).Of(1));
GUEST_STAND_IN_VALUE(float, kSkWrittenOver, kBlock, 0x310, 1.0f);
GUEST_LOCATE(kSkWrittenOver, 0, guest::FloatRead(Routine(kKept, 4), 1).For(guest::kMultiplied).Of(1));
GUEST_STAND_IN_VALUE(float, kSkInARegisterWritten, kBlock, 0x314, 1.0f);
GUEST_LOCATE(kSkInARegisterWritten, 0, guest::FloatRead(Routine(kKept, 5), 1).For(guest::kMultiplied).Of(1));

TEST_F(SseReadingTest, AFloatSavedInAStackWordAcrossACallIsFollowedByEitherUnit) {
  using namespace sse;
  // sub esp, 12; the decoy added; the target saved at [esp+8] (or kept in XMM1) across a call.
  const auto saved = [](Code& c, uint32_t at, uint32_t t, uint32_t d, bool x87) {
    c.Raw({0x83, 0xEC, 0x0C}).Sse(kSingle, kAdd, 0, d);
    if (x87) c.LoadFloat(t).Raw({0xD9, 0x5C, 0x24, 0x08});  // fld [target]; fstp dword [esp+8]
    else c.Sse(kSingle, kLoad, 1, t).SseStack(kSingle, kStore, 1, 8);
    c.CallTo(at, kPlain);
  };
  const std::vector<Case> cases = {
      {"saved and loaded back by SSE steps", guest::AddressOf(kSkBothSse),
       [&](Code& c, uint32_t at, uint32_t t, uint32_t d) {
         saved(c, at, t, d, false);
         c.SseStack(kSingle, kLoad, 2, 8).SseXmm(kSingle, kMultiply, 2, 0).Raw({0x83, 0xC4, 0x0C});
       }},
      {"saved by an SSE step, loaded back onto the x87 stack", guest::AddressOf(kSkLoadedByTheX87Unit),
       [&](Code& c, uint32_t at, uint32_t t, uint32_t d) {
         saved(c, at, t, d, false);
         c.Raw({0xD9, 0x44, 0x24, 0x08}).MultiplyFloat(kVariables).Raw({0xD9, 0x1D}).Word(kVariables + 4);
         c.Raw({0x83, 0xC4, 0x0C});
       }},
      {"saved by the x87 unit, taken by an SSE step from the word", guest::AddressOf(kSkSavedByTheX87Unit),
       [&](Code& c, uint32_t at, uint32_t t, uint32_t d) {
         saved(c, at, t, d, true);
         c.SseStack(kSingle, kMultiply, 0, 8).Raw({0x83, 0xC4, 0x0C});
       }},
      {"kept in an SSE register across a call of a routine that writes none", guest::AddressOf(kSkInARegister),
       [&](Code& c, uint32_t at, uint32_t t, uint32_t d) {
         c.Sse(kSingle, kAdd, 0, d).Sse(kSingle, kLoad, 1, t).CallTo(at, kPlain).SseXmm(kSingle, kMultiply, 0, 1);
       }},
      {"its word written over before it is loaded back", guest::AddressOf(kSkWrittenOver),
       [&](Code& c, uint32_t at, uint32_t t, uint32_t d) {
         saved(c, at, t, d, false);
         c.Raw({0xC7, 0x44, 0x24, 0x08, 0x00, 0x00, 0x00, 0x00});  // mov dword [esp+8], 0
         c.SseStack(kSingle, kLoad, 2, 8).SseXmm(kSingle, kMultiply, 2, 0).Raw({0x83, 0xC4, 0x0C});
       },
       kNothing},
      {"in an SSE register across a call of a routine that writes it", guest::AddressOf(kSkInARegisterWritten),
       [&](Code& c, uint32_t at, uint32_t t, uint32_t d) {
         c.Sse(kSingle, kAdd, 0, d).Sse(kSingle, kLoad, 1, t).CallTo(at, kWritesXmm1).SseXmm(kSingle, kMultiply, 0, 1);
       },
       kNothing},
  };
  PlantBytes(kWritesXmm1, Code().SseXmm(kSingle, kFromWhole, 1, 0).Ret().bytes);  // cvtsi2ss xmm1, eax
  ExpectEachFound(kKept, cases);
}

// ---- Conversions: to double and back, or taken as a double (the same value, on the x87 stack too
// from a word of the stack); not into a root, a whole number or a register a whole number is
// converted into (which writes the value over, not takes it: a copy of it is still the value).
constexpr uint32_t kConverted = 4;
GUEST_STAND_IN_VALUE(float, kScThereAndBack, kBlock, 0x400, 1.0f);
GUEST_LOCATE(kScThereAndBack, 0, guest::FloatRead(Routine(kConverted, 0), 1).For(guest::kMultiplied).Of(1));
GUEST_STAND_IN_VALUE(float, kScAsADouble, kBlock, 0x404, 1.0f);
GUEST_LOCATE(kScAsADouble, 0, guest::FloatRead(Routine(kConverted, 1), 1).For(guest::kMultiplied).Of(1));
GUEST_STAND_IN_VALUE(float, kScDoubleOnTheX87Stack, kBlock, 0x408, 1.0f);
GUEST_LOCATE(kScDoubleOnTheX87Stack, 0, guest::FloatRead(Routine(kConverted, 2), 1).For(guest::kMultiplied).Of(1));
GUEST_STAND_IN_VALUE(float, kScRoot, kBlock, 0x40C, 1.0f);
GUEST_LOCATE(kScRoot, 0, guest::FloatRead(Routine(kConverted, 3), 1).For(guest::kMultiplied).Of(1));
GUEST_STAND_IN_VALUE(float, kScTruncated, kBlock, 0x410, 1.0f);
GUEST_LOCATE(kScTruncated, 0, guest::FloatRead(Routine(kConverted, 4), 1).For(guest::kMultiplied).Of(1));
GUEST_STAND_IN_VALUE(float, kScWrittenOver, kBlock, 0x414, 1.0f);
GUEST_LOCATE(kScWrittenOver, 0, guest::FloatRead(Routine(kConverted, 5), 1).For(guest::kMultiplied).Of(1));
GUEST_STAND_IN_VALUE(float, kScCopyKept, kBlock, 0x418, 1.0f);
GUEST_LOCATE(kScCopyKept, 0, guest::FloatRead(Routine(kConverted, 6), 1).For(guest::kMultiplied).Of(1));

TEST_F(SseReadingTest, AConversionKeepsTheFloatOnlyWhereItIsTheSameValue) {
  using namespace sse;
  const auto added = [](Code& c, uint32_t decoy) { c.Sse(kSingle, kAdd, 0, decoy); };
  const std::vector<Case> cases = {
      {"to double and back", guest::AddressOf(kScThereAndBack),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         added(c, d);
         c.Sse(kSingle, kWidth, 1, t).SseXmm(kDouble, kWidth, 1, 1).SseXmm(kSingle, kMultiply, 0, 1);
       }},
      {"multiplied as a double", guest::AddressOf(kScAsADouble),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         added(c, d);
         c.Sse(kSingle, kLoad, 1, t).SseXmm(kSingle, kWidth, 1, 1).SseXmm(kDouble, kMultiply, 0, 1);
       }},
      {"as a double stored and loaded onto the x87 stack", guest::AddressOf(kScDoubleOnTheX87Stack),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         added(c, d);
         c.Raw({0x83, 0xEC, 0x08}).Sse(kSingle, kWidth, 1, t).SseStack(kDouble, kStore, 1, 0);
         c.Raw({0xDD, 0x04, 0x24}).MultiplyFloat(kVariables).Raw({0xD9, 0x1D}).Word(kVariables + 4);  // fld qword [esp]
         c.Raw({0x83, 0xC4, 0x08});
       }},
      {"into a root", guest::AddressOf(kScRoot),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         added(c, d);
         c.Sse(kSingle, kLoad, 1, t).SseXmm(kSingle, kRoot, 1, 1).SseXmm(kSingle, kMultiply, 0, 1);
       },
       kNothing},
      {"into a whole number and back", guest::AddressOf(kScTruncated),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         added(c, d);
         c.Sse(kSingle, kLoad, 1, t).SseXmm(kSingle, kTruncate, 0, 1).SseXmm(kSingle, kFromWhole, 2, 0);
         c.SseXmm(kSingle, kMultiply, 0, 2);
       },
       kNothing},
      {"its register written over by a whole number converted", guest::AddressOf(kScWrittenOver),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         added(c, d);
         c.Sse(kSingle, kLoad, 1, t).SseXmm(kSingle, kFromWhole, 1, 1).SseXmm(kSingle, kMultiply, 0, 1);
       },
       kNothing},
      {"its register written over by a whole number converted, its copy multiplied", guest::AddressOf(kScCopyKept),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         added(c, d);
         c.Sse(kSingle, kLoad, 1, t).SseXmm(kPacked, kAlignedMove, 2, 1).SseXmm(kSingle, kFromWhole, 1, 1);
         c.SseXmm(kSingle, kMultiply, 3, 2);
       }},
  };
  ExpectEachFound(kConverted, cases);
}

// ---- Handed to a call through its argument words: stored there from an SSE register, a copy of
// one, a local loaded back; not a float the code works out. A product handed so, and a value used
// first one way and then another, for EveryUse.
constexpr uint32_t kHanded = 5;
GUEST_STAND_IN_VALUE(float, kShStored, kBlock, 0x500, 1.0f);
GUEST_LOCATE(kShStored, 0, guest::CallArgumentWord(Routine(kHanded, 0), kCallee, 1, 1));
GUEST_STAND_IN_VALUE(float, kShCopied, kBlock, 0x504, 1.0f);
GUEST_LOCATE(kShCopied, 0, guest::CallArgumentWord(Routine(kHanded, 1), kCallee, 1, 1));
GUEST_STAND_IN_VALUE(float, kShFromALocal, kBlock, 0x508, 1.0f);
GUEST_LOCATE(kShFromALocal, 0, guest::CallArgumentWord(Routine(kHanded, 2), kCallee, 1, 1));
GUEST_STAND_IN_VALUE(float, kShWorkedOut, kBlock, 0x50C, 1.0f);
GUEST_LOCATE(kShWorkedOut, 0, guest::CallArgumentWord(Routine(kHanded, 3), kCallee, 1, 1));
GUEST_STAND_IN_VALUE(float, kShProduct, kBlock, 0x510, 1.0f);
GUEST_LOCATE(kShProduct, 0, guest::FloatRead(Routine(kHanded, 4), 1).InProducts(1).HandedAs(kCallee, 1).Of(1));
GUEST_STAND_IN_VALUE(float, kShAtAnyUse, kBlock, 0x514, 1.0f);
GUEST_LOCATE(kShAtAnyUse, 0, guest::FloatRead(Routine(kHanded, 5), 1).For(guest::kAdded).EveryUse().Of(1));
GUEST_STAND_IN_VALUE(float, kShAtTheFirstUse, kBlock, 0x518, 1.0f);
GUEST_LOCATE(kShAtTheFirstUse, 0, guest::FloatRead(Routine(kHanded, 5), 1).For(guest::kAdded).Of(1));

TEST_F(SseReadingTest, AFloatStoredIntoACallsArgumentWordsIsThatArgument) {
  using namespace sse;
  // sub esp, 0x18; the decoy stored into a variable; ...; mov dword [esp], text; call; add esp, 0x18.
  const auto call = [](Code& c, uint32_t at, uint32_t d, const std::function<void()>& argument) {
    c.Raw({0x83, 0xEC, 0x18}).Sse(kSingle, kLoad, 4, d).Raw({0xF3, 0x0F, 0x11, 0x25}).Word(kVariables + 8);
    argument();
    c.Raw({0xC7, 0x04, 0x24}).Word(kReadOnly + 0x3100).CallTo(at, kCallee).Raw({0x83, 0xC4, 0x18});
  };
  const std::vector<Case> cases = {
      {"stored from the register it was loaded into", guest::AddressOf(kShStored),
       [&](Code& c, uint32_t at, uint32_t t, uint32_t d) {
         call(c, at, d, [&] { c.Sse(kSingle, kLoad, 0, t).SseStack(kSingle, kStore, 0, 4); });
       }},
      {"stored from a copy", guest::AddressOf(kShCopied),
       [&](Code& c, uint32_t at, uint32_t t, uint32_t d) {
         call(c, at, d, [&] { c.Sse(kSingle, kLoad, 2, t).SseXmm(kPacked, kAlignedMove, 5, 2).SseStack(kSingle, kStore, 5, 4); });
       }},
      {"stored from a local loaded back", guest::AddressOf(kShFromALocal),
       [&](Code& c, uint32_t at, uint32_t t, uint32_t d) {
         call(c, at, d, [&] {
           c.Sse(kSingle, kLoad, 0, t).SseStack(kSingle, kStore, 0, 0x10).SseXmm(kSingle, kFromWhole, 0, 0);
           c.SseStack(kSingle, kLoad, 1, 0x10).SseStack(kSingle, kStore, 1, 4);
         });
       }},
      {"a product stored", guest::AddressOf(kShWorkedOut),
       [&](Code& c, uint32_t at, uint32_t t, uint32_t d) {
         call(c, at, d, [&] { c.Sse(kSingle, kLoad, 0, t).Sse(kSingle, kMultiply, 0, kVariables).SseStack(kSingle, kStore, 0, 4); });
       },
       kNothing},
      {"its product handed", guest::AddressOf(kShProduct),
       [&](Code& c, uint32_t at, uint32_t t, uint32_t d) {
         c.Sse(kSingle, kLoad, 3, d).Sse(kSingle, kMultiply, 3, kVariables).Raw({0xF3, 0x0F, 0x11, 0x1D}).Word(kVariables + 8);
         call(c, at, kVariables, [&] { c.Sse(kSingle, kLoad, 0, t).Sse(kSingle, kMultiply, 0, kVariables).SseStack(kSingle, kStore, 0, 4); });
       }},
      {"multiplied, then added", guest::AddressOf(kShAtAnyUse),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         c.Sse(kSingle, kMultiply, 0, d).Sse(kSingle, kLoad, 1, t).SseXmm(kSingle, kMultiply, 0, 1).SseXmm(kSingle, kAdd, 2, 1);
       }},
  };
  ExpectEachFound(kHanded, cases);
  EXPECT_THAT(NoteOf("kShWorkedOut"), HasSubstr("argument 1 of call 1 of 08030000 in routine 08006300 is not read from "
                                                "the image's data"));
  // Its first use is the product's: only at any use is it added.
  EXPECT_EQ(kShAtTheFirstUse(), 1.0f);
  EXPECT_EQ(Source(guest::AddressOf(kShAtTheFirstUse)), ElementSource::kStandIn);
}

// ---- A call's answer compared: in XMM0 as such, copied into another register and compared with a
// register holding the float, on the x87 stack stored and loaded into an SSE register, in XMM0
// stored and loaded onto the x87 stack; not once written over. Each routine calls the one whose
// answer it compares first and another after it, whose answer it multiplies or stores.
constexpr uint32_t kAnswered = 6;
constexpr uint32_t kCompared = kCode + 0x30200, kOtherAnswer = kCode + 0x30300;
constexpr uint32_t kComparedFloat = kReadOnly + 0x3200, kOtherFloat = kReadOnly + 0x3204, kIdle = kReadOnly + 0x3208;
GUEST_STAND_IN_VALUE(float, kSaInXmm0, kBlock, 0x600, 1.0f);
GUEST_LOCATE(kSaInXmm0, 0, guest::FloatRead(Routine(kAnswered, 0), 1).ThroughCallWhoseAnswerIsCompared());
GUEST_STAND_IN_VALUE(float, kSaCopied, kBlock, 0x604, 1.0f);
GUEST_LOCATE(kSaCopied, 0, guest::FloatRead(Routine(kAnswered, 1), 1).ThroughCallWhoseAnswerIsCompared());
GUEST_STAND_IN_VALUE(float, kSaFromTheX87Stack, kBlock, 0x608, 1.0f);
GUEST_LOCATE(kSaFromTheX87Stack, 0, guest::FloatRead(Routine(kAnswered, 2), 1).ThroughCallWhoseAnswerIsCompared());
GUEST_STAND_IN_VALUE(float, kSaOntoTheX87Stack, kBlock, 0x60C, 1.0f);
GUEST_LOCATE(kSaOntoTheX87Stack, 0, guest::FloatRead(Routine(kAnswered, 3), 1).ThroughCallWhoseAnswerIsCompared());
GUEST_STAND_IN_VALUE(float, kSaWrittenOver, kBlock, 0x610, 1.0f);
GUEST_LOCATE(kSaWrittenOver, 0, guest::FloatRead(Routine(kAnswered, 4), 1).ThroughCallWhoseAnswerIsCompared());

TEST_F(SseReadingTest, ACallWhoseAnswerInXmm0IsComparedIsTheOneReadIn) {
  using namespace sse;
  // The other call, its answer (in XMM0 and on the x87 stack) multiplied and stored.
  const auto other = [](Code& c, uint32_t at) {
    c.CallTo(at, kOtherAnswer).Sse(kSingle, kMultiply, 0, kVariables).Raw({0xD9, 0x1D}).Word(kVariables + 4);
  };
  const std::vector<Case> cases = {
      {"compared in XMM0", guest::AddressOf(kSaInXmm0),
       [&](Code& c, uint32_t at, uint32_t, uint32_t) { c.CallTo(at, kCompared).Sse(kPacked, kCompare, 0, kIdle); other(c, at); }},
      {"copied, and compared with a register holding the float", guest::AddressOf(kSaCopied),
       [&](Code& c, uint32_t at, uint32_t, uint32_t) {
         other(c, at);
         c.CallTo(at, kCompared).SseXmm(kPacked, kAlignedMove, 3, 0).Sse(kSingle, kLoad, 1, kIdle);
         c.SseXmm(kPacked, kUnorderedCompare, 1, 3);
       }},
      {"on the x87 stack, stored and loaded into an SSE register", guest::AddressOf(kSaFromTheX87Stack),
       [&](Code& c, uint32_t at, uint32_t, uint32_t) {
         c.Raw({0x83, 0xEC, 0x04}).CallTo(at, kCompared).Raw({0xD9, 0x1C, 0x24});  // fstp dword [esp]
         c.SseStack(kSingle, kLoad, 2, 0).Sse(kPacked, kCompare, 2, kIdle).Raw({0x83, 0xC4, 0x04});
         other(c, at);
       }},
      {"in XMM0, stored and loaded onto the x87 stack", guest::AddressOf(kSaOntoTheX87Stack),
       [&](Code& c, uint32_t at, uint32_t, uint32_t) {
         c.Raw({0x83, 0xEC, 0x04}).CallTo(at, kCompared).SseStack(kSingle, kStore, 0, 0);
         c.Raw({0xD9, 0x04, 0x24, 0xD8, 0x1D}).Word(kIdle).Raw({0xDF, 0xE0, 0x83, 0xC4, 0x04});  // fld [esp]; fcomp [idle]
         other(c, at);
       }},
      {"written over before the compare", guest::AddressOf(kSaWrittenOver),
       [&](Code& c, uint32_t at, uint32_t, uint32_t) {
         c.CallTo(at, kCompared).Sse(kSingle, kLoad, 0, kVariables).Sse(kPacked, kCompare, 0, kIdle);
         other(c, at);
       },
       kNothing},
  };
  PlantTable(kAnswered, cases);
  // Each callee leaves its answer in XMM0 and on the x87 stack.
  for (const auto& [routine, at] : {std::pair{kCompared, kComparedFloat}, {kOtherAnswer, kOtherFloat}}) {
    Code c;
    c.Sse(kSingle, kLoad, 0, at).LoadFloat(at).Ret();
    PlantBytes(routine, c.bytes);
  }
  PlantF32(kComparedFloat, 2.75f);
  PlantF32(kOtherFloat, 6.25f);
  PlantF32(kIdle, 0.375f);
  guest::ResolveGameData(Image(), {});
  const std::string log = ::testing::PrintToString(LogLines());
  for (uint32_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].what);
    EXPECT_EQ(memory::LoadF32(cases[k].storage), cases[k].finds == kNothing ? 1.0f : 2.75f) << log;
  }
  EXPECT_THAT(NoteOf("kSaWrittenOver"), HasSubstr("routine 08007400 compares the answers of 0 routines it calls with a "
                                                  "float of the image, not 1"));
}

// ---- With a selector held at a value: a float loaded and loaded over on the other way (as GCC
// chooses), and one taken through a register a conditional move chose (as clang does); a float taken
// through a register that holds its address.
constexpr uint32_t kSelected = 7;
GUEST_STAND_IN_VALUE(float, kSsLoadedOverWhenSet, kBlock, 0x700, 1.0f);
GUEST_LOCATE(kSsLoadedOverWhenSet, 0, guest::FloatRead(Routine(kSelected, 0), 1).WhenArgument(0, 1).NotWhen(0).Of(1));
GUEST_STAND_IN_VALUE(float, kSsLoadedOverWhenClear, kBlock, 0x704, 1.0f);
GUEST_LOCATE(kSsLoadedOverWhenClear, 0, guest::FloatRead(Routine(kSelected, 0), 1).WhenArgument(0, 0).NotWhen(1).Of(1));
GUEST_STAND_IN_VALUE(float, kSsChosenAddressWhenSet, kBlock, 0x708, 1.0f);
GUEST_LOCATE(kSsChosenAddressWhenSet, 0, guest::FloatRead(Routine(kSelected, 1), 1).WhenArgument(0, 1).NotWhen(0).Of(1));
GUEST_STAND_IN_VALUE(float, kSsThroughARegister, kBlock, 0x70C, 1.0f);
GUEST_LOCATE(kSsThroughARegister, 0, guest::FloatRead(Routine(kSelected, 2), 1).OrLoadedThroughARegister().Of(1));

TEST_F(SseReadingTest, AFloatAnSseStepTakesIsReadWithASelectorHeldAtAValue) {
  using namespace sse;
  const std::vector<Case> cases = {
      {"loaded over when the argument is set", guest::AddressOf(kSsLoadedOverWhenSet),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         c.Sse(kSingle, kLoad, 1, d).Raw({0x83, 0x7C, 0x24, 0x04, 0x00, 0x74, 0x08});  // cmp dword [esp+4], 0; je +8
         c.Sse(kSingle, kLoad, 1, t).SseXmm(kSingle, kMultiply, 0, 1);
       }},
      {"chosen by a conditional move of its address", guest::AddressOf(kSsChosenAddressWhenSet),
       [&](Code& c, uint32_t, uint32_t t, uint32_t d) {
         c.Raw({0xB8}).Word(t).Raw({0xB9}).Word(d);                         // mov eax, target; mov ecx, decoy
         c.Raw({0x83, 0x7C, 0x24, 0x04, 0x00, 0x0F, 0x45, 0xC8});            // cmp dword [esp+4], 0; cmovne ecx, eax
         c.Raw({0xF3, 0x0F, 0x59, 0x01});                                    // mulss xmm0, [ecx]
       }},
      {"through a register holding its address", guest::AddressOf(kSsThroughARegister),
       [&](Code& c, uint32_t, uint32_t t, uint32_t) { c.Raw({0xB9}).Word(t).Raw({0xF3, 0x0F, 0x59, 0x01}); }},
  };
  ExpectEachFound(kSelected, cases);
  EXPECT_EQ(kSsLoadedOverWhenClear(), DecoyValue(kSelected, 0));
}

// ---- The constants only SSE code reads: a one (the x87 unit loads it with fld1) is no read of
// the routine's, in either width; a one the x87 unit reads, and a minus nought an SSE step compares
// with, are.
constexpr uint32_t kConstants = 8;
constexpr uint32_t kDoubleTarget = kReadOnly + 0x3300;
GUEST_STAND_IN_VALUE(float, kScOneBeside, kBlock, 0x800, 1.0f);
GUEST_LOCATE(kScOneBeside, 0, guest::FloatRead(Routine(kConstants, 0), 1).Of(1));
GUEST_STAND_IN_VALUE(float, kScOneOfTheX87Unit, kBlock, 0x804, 1.0f);
GUEST_LOCATE(kScOneOfTheX87Unit, 0, guest::FloatRead(Routine(kConstants, 1), 1).For(guest::kMultiplied).Of(1));
GUEST_STAND_IN_VALUE(float, kScMinusNoughtCompared, kBlock, 0x808, 1.0f);
GUEST_LOCATE(kScMinusNoughtCompared, 0, guest::FloatRead(Routine(kConstants, 2), 1).For(guest::kMultiplied).Of(1));
// The one and the minus nought themselves, each the routine's float read of its role.
GUEST_STAND_IN_VALUE(float, kScTheX87One, kBlock, 0x818, 2.0f);
GUEST_LOCATE(kScTheX87One, 0, guest::FloatRead(Routine(kConstants, 1), 1).For(guest::kStored).Of(1));
GUEST_STAND_IN_VALUE(float, kScTheMinusNought, kBlock, 0x81C, 2.0f);
GUEST_LOCATE(kScTheMinusNought, 0, guest::FloatRead(Routine(kConstants, 2), 1).For(guest::kCompared).Of(1));
GUEST_STAND_IN_VALUE(double, kScDoubleBeside, kBlock, 0x810, 1.0);
GUEST_LOCATE(kScDoubleBeside, 0, guest::DoubleRead(Routine(kConstants, 3), 1).Of(1));

TEST_F(SseReadingTest, TheConstantsOnlySseCodeReadsAreNoReadsOfTheRoutines) {
  using namespace sse;
  const std::vector<Case> cases = {
      {"a one an SSE step reads", guest::AddressOf(kScOneBeside),
       [&](Code& c, uint32_t, uint32_t t, uint32_t) {
         c.Sse(kSingle, kLoad, 1, kOne).Sse(kSingle, kDivide, 1, kVariables).Sse(kSingle, kMultiply, 1, t);
       }},
      {"a one the x87 unit reads", guest::AddressOf(kScOneOfTheX87Unit),
       [&](Code& c, uint32_t, uint32_t t, uint32_t) {
         c.LoadFloat(kOne).Raw({0xD9, 0x1D}).Word(kVariables).Sse(kSingle, kMultiply, 0, t);
       }},
      {"a minus nought an SSE step compares with", guest::AddressOf(kScMinusNoughtCompared),
       [&](Code& c, uint32_t, uint32_t t, uint32_t) { c.Sse(kPacked, kCompare, 0, kMinusNought).Sse(kSingle, kMultiply, 0, t); }},
  };
  Code doubles;
  doubles.Sse(kDouble, kLoad, 1, kDoubleOne).Sse(kDouble, kMultiply, 1, kDoubleTarget).Ret();
  PlantBytes(Routine(kConstants, 3), doubles.bytes);
  PlantF32(kOne, 1.0f);
  PlantU32(kMinusNought, 0x80000000u);
  memory::StoreF64(kDoubleOne, 1.0);
  memory::StoreF64(kDoubleTarget, 5.125);
  ExpectEachFound(kConstants, cases);
  EXPECT_EQ(kScDoubleBeside(), 5.125) << ::testing::PrintToString(LogLines());
  EXPECT_EQ(kScTheX87One(), 1.0f);
  EXPECT_EQ(Source(guest::AddressOf(kScTheMinusNought)), ElementSource::kLocated);
  EXPECT_TRUE(kScTheMinusNought() == 0.0f && std::signbit(kScTheMinusNought()));
}

}  // namespace sse_reading_test
