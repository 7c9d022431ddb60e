// Floats followed to every use they have: through the x87 stack's copies and exchanges, through a
// stack word they are saved in across a call and loaded back from, to each step that takes them,
// and each product on to the argument of the call it is handed to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/locators/locator_testing.h"
#include "host/runtime/game_data.h"
#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"

namespace game_data_every_use_test {

using guest::ElementSource;

constexpr uint32_t kCode = 0x07000000, kReadOnly = 0x07100000, kWritable = 0x07200000;
constexpr uint32_t kCodeSize = 0x40000, kDataSize = 0x10000;
guest::ImageLayout Image() { return locator_testing::SyntheticImage(kCode, kCodeSize, kReadOnly, kWritable, kDataSize); }
constexpr uint32_t kBlock = guest::kUnlocatedBlockCount - 3;

// The colour's call (register, then four floats) and another routine of the title's.
constexpr uint32_t kSetColour = kCode + 0x8000, kOther = kCode + 0x8100;

// A colour set from a colour word: blue, green and red times one scale, alpha times the other, the
// four products handed to kSetColour as its arguments 1 to 3 and 4. kOnce loads each scale once and
// takes the colour's three products from copies on the x87 stack, storing them into the argument
// words out of order; kEach reads the scale at each product (fmul dword [scale]), alpha's first.
constexpr uint32_t kOnce = kCode + 0x100, kEach = kCode + 0x200;
constexpr uint32_t kOnceColour = kReadOnly + 0x100, kOnceAlpha = kReadOnly + 0x104, kEachColour = kReadOnly + 0x108,
                   kEachAlpha = kReadOnly + 0x10C;
GUEST_STAND_IN_VALUE(float, kFuOnceColour, kBlock, 0x100, 0.5f);
GUEST_LOCATE(kFuOnceColour, 0, guest::FloatRead(kOnce, 1).InProducts(3).HandedAs(kSetColour, 1, 3).OfDistinct(1));
GUEST_STAND_IN_VALUE(float, kFuOnceAlpha, kBlock, 0x104, 0.5f);
GUEST_LOCATE(kFuOnceAlpha, 0, guest::FloatRead(kOnce, 1).InProducts(1).HandedAs(kSetColour, 4).OfDistinct(1));
GUEST_STAND_IN_VALUE(float, kFuEachColour, kBlock, 0x108, 0.5f);
GUEST_LOCATE(kFuEachColour, 0, guest::FloatRead(kEach, 1).InProducts(3).HandedAs(kSetColour, 1, 3).OfDistinct(1));
GUEST_STAND_IN_VALUE(float, kFuEachAlpha, kBlock, 0x10C, 0.5f);
GUEST_LOCATE(kFuEachAlpha, 0, guest::FloatRead(kEach, 1).InProducts(1).HandedAs(kSetColour, 4).OfDistinct(1));
// The colour's scale asked as handed as arguments 1 and 2 only; and a scale of one product handed among
// the colour's arguments, where each read of the colour's scale makes one: neither is there.
GUEST_STAND_IN_VALUE(float, kFuTwoColours, kBlock, 0x110, 0.5f);
GUEST_LOCATE(kFuTwoColours, 0, guest::FloatRead(kOnce, 1).InProducts(3).HandedAs(kSetColour, 1, 2));
GUEST_STAND_IN_VALUE(float, kFuOneOfTheColours, kBlock, 0x114, 0.5f);
GUEST_LOCATE(kFuOneOfTheColours, 0, guest::FloatRead(kEach, 1).InProducts(1).HandedAs(kSetColour, 1, 3));

// An alpha scale's one product, from a scale loaded and multiplied by the routine's argument, and
// then: handed as argument 4 of kSetColour; as argument 3; as argument 4 of kOther; stored into a
// variable; added to before it is handed; saved in a stack word, loaded back after a call and
// handed as argument 4 of the next one; dropped (fstp st(0)); copied, the copy added to and stored,
// the product itself handed; or handed on one way of a test and dropped on the other. Only the first
// and the sixth are handed as the locator asks.
enum Fate {
  kAsFourth, kAsThird, kToAnother, kIntoAVariable, kTakenFurther, kAcrossACall, kDropped, kCopyTaken, kOnOneWay
};
constexpr uint32_t kFated = kCode + 0x1000;  // the routine of each fate, 0x100 apart
constexpr uint32_t kFatedScale = kReadOnly + 0x200, kVariable = kWritable + 0x10;
GUEST_STAND_IN_VALUE(float, kFuAsFourth, kBlock, 0x200, 0.5f);
GUEST_LOCATE(kFuAsFourth, 0, guest::FloatRead(kFated + 0x100 * kAsFourth, 1).InProducts(1).HandedAs(kSetColour, 4));
GUEST_STAND_IN_VALUE(float, kFuAsThird, kBlock, 0x204, 0.5f);
GUEST_LOCATE(kFuAsThird, 0, guest::FloatRead(kFated + 0x100 * kAsThird, 1).InProducts(1).HandedAs(kSetColour, 4));
GUEST_STAND_IN_VALUE(float, kFuToAnother, kBlock, 0x208, 0.5f);
GUEST_LOCATE(kFuToAnother, 0, guest::FloatRead(kFated + 0x100 * kToAnother, 1).InProducts(1).HandedAs(kSetColour, 4));
GUEST_STAND_IN_VALUE(float, kFuIntoAVariable, kBlock, 0x20C, 0.5f);
GUEST_LOCATE(kFuIntoAVariable, 0, guest::FloatRead(kFated + 0x100 * kIntoAVariable, 1).InProducts(1).HandedAs(kSetColour, 4));
GUEST_STAND_IN_VALUE(float, kFuTakenFurther, kBlock, 0x210, 0.5f);
GUEST_LOCATE(kFuTakenFurther, 0, guest::FloatRead(kFated + 0x100 * kTakenFurther, 1).InProducts(1).HandedAs(kSetColour, 4));
GUEST_STAND_IN_VALUE(float, kFuAcrossACall, kBlock, 0x214, 0.5f);
GUEST_LOCATE(kFuAcrossACall, 0, guest::FloatRead(kFated + 0x100 * kAcrossACall, 1).InProducts(1).HandedAs(kSetColour, 4));
GUEST_STAND_IN_VALUE(float, kFuDropped, kBlock, 0x218, 0.5f);
GUEST_LOCATE(kFuDropped, 0, guest::FloatRead(kFated + 0x100 * kDropped, 1).InProducts(1).HandedAs(kSetColour, 4));
GUEST_STAND_IN_VALUE(float, kFuCopyTaken, kBlock, 0x21C, 0.5f);
GUEST_LOCATE(kFuCopyTaken, 0, guest::FloatRead(kFated + 0x100 * kCopyTaken, 1).InProducts(1).HandedAs(kSetColour, 4));
GUEST_STAND_IN_VALUE(float, kFuOnOneWay, kBlock, 0x220, 0.5f);
GUEST_LOCATE(kFuOnOneWay, 0, guest::FloatRead(kFated + 0x100 * kOnOneWay, 1).InProducts(1).HandedAs(kSetColour, 4));

// A tile's size and an offset loaded once, saved in stack words across a call and loaded back after
// it: the size is first added to a variable, then multiplies a cell's index, and the offset is
// added to that product. kOverwritten writes a number over the size's word before loading it back.
constexpr uint32_t kSpilled = kCode + 0x2000, kOverwritten = kCode + 0x2100;
constexpr uint32_t kSize = kReadOnly + 0x300, kOffset = kReadOnly + 0x304, kLostSize = kReadOnly + 0x308,
                   kLostOffset = kReadOnly + 0x30C;
GUEST_STAND_IN_VALUE(float, kFuSize, kBlock, 0x300, 0.5f);
GUEST_LOCATE(kFuSize, 0, guest::FloatRead(kSpilled, 1).For(guest::kMultiplied).EveryUse().OfDistinct(1));
GUEST_STAND_IN_VALUE(float, kFuOffset, kBlock, 0x304, 0.5f);
GUEST_LOCATE(kFuOffset, 0, guest::FloatRead(kSpilled, 1).For(guest::kAdded).EveryUse().InProducts(0).OfDistinct(1));
// Its first use only: both are first added.
GUEST_STAND_IN_VALUE(float, kFuSizeFirstUse, kBlock, 0x308, 0.5f);
GUEST_LOCATE(kFuSizeFirstUse, 0, guest::FloatRead(kSpilled, 1).For(guest::kMultiplied).OfDistinct(1));
// Every use, but no count of products: both are added.
GUEST_STAND_IN_VALUE(float, kFuEitherAdded, kBlock, 0x30C, 0.5f);
GUEST_LOCATE(kFuEitherAdded, 0, guest::FloatRead(kSpilled, 1).For(guest::kAdded).EveryUse().OfDistinct(1));
GUEST_STAND_IN_VALUE(float, kFuLostSize, kBlock, 0x310, 0.5f);
GUEST_LOCATE(kFuLostSize, 0, guest::FloatRead(kOverwritten, 1).For(guest::kMultiplied).EveryUse().OfDistinct(1));
// A float turned round and added (which subtracts it), beside one stored as it is and then multiplied.
constexpr uint32_t kTurnedAndKept = kCode + 0x2200;
constexpr uint32_t kTurned = kReadOnly + 0x310, kKept = kReadOnly + 0x314;
GUEST_STAND_IN_VALUE(float, kFuTurned, kBlock, 0x314, 0.5f);
GUEST_LOCATE(kFuTurned, 0, guest::FloatRead(kTurnedAndKept, 1).For(guest::kSubtracted).EveryUse().OfDistinct(1));
GUEST_STAND_IN_VALUE(float, kFuKept, kBlock, 0x318, 0.5f);
GUEST_LOCATE(kFuKept, 0, guest::FloatRead(kTurnedAndKept, 1).For(guest::kStored).EveryUse().OfDistinct(1));

// Where a float's results land. A spawn's size and drift: each a whole number (the routine's argument)
// times a factor plus a base, the size handed as the spawn's argument 3, the drift's as its argument
// 9; kSizeFirst works the size out first, kLiftFirst the drift. A record's anchors: an offset taken
// from a field of the record into the first anchor (+12), another into the second (+24). A cone's
// two settings records on the frame, each handed to the cone's call: the first factor's truncated
// product copied (through a register, widened) into the first record's field +6, the second's into
// the second record's field +8 through a register holding the record's address.
constexpr uint32_t kSpawn = kCode + 0x8200, kSizeFirst = kCode + 0x3000, kLiftFirst = kCode + 0x3100,
                   kAnchored = kCode + 0x3200, kCone = kCode + 0x3400, kConeCall = kCode + 0x8300;
struct Landing {
  uint32_t sizeFactor, sizeBase, liftFactor, liftBase;
};
constexpr Landing kSizeFirstAt{kReadOnly + 0x400, kReadOnly + 0x404, kReadOnly + 0x408, kReadOnly + 0x40C};
constexpr Landing kLiftFirstAt{kReadOnly + 0x410, kReadOnly + 0x414, kReadOnly + 0x418, kReadOnly + 0x41C};
constexpr uint32_t kRear = kReadOnly + 0x420, kSide = kReadOnly + 0x424, kConeFirst = kReadOnly + 0x428,
                   kConeSecond = kReadOnly + 0x42C;
GUEST_STAND_IN_VALUE(float, kFuSizeFactor, kBlock, 0x400, 0.5f);
GUEST_LOCATE(kFuSizeFactor, 0, guest::FloatRead(kSizeFirst, 1).For(guest::kMultiplied).CarriedAs(kSpawn, 3).Of(1));
GUEST_STAND_IN_VALUE(float, kFuSizeBase, kBlock, 0x404, 0.5f);
GUEST_LOCATE(kFuSizeBase, 0, guest::FloatRead(kSizeFirst, 1).For(guest::kAdded).CarriedAs(kSpawn, 3).Of(1));
GUEST_STAND_IN_VALUE(float, kFuLiftFactor, kBlock, 0x408, 0.5f);
GUEST_LOCATE(kFuLiftFactor, 0, guest::FloatRead(kSizeFirst, 1).For(guest::kMultiplied).CarriedAs(kSpawn, 9).Of(1));
GUEST_STAND_IN_VALUE(float, kFuLiftBase, kBlock, 0x40C, 0.5f);
GUEST_LOCATE(kFuLiftBase, 0, guest::FloatRead(kSizeFirst, 1).For(guest::kAdded).CarriedAs(kSpawn, 9).Of(1));
GUEST_STAND_IN_VALUE(float, kFuSizeFactorAfter, kBlock, 0x410, 0.5f);
GUEST_LOCATE(kFuSizeFactorAfter, 0, guest::FloatRead(kLiftFirst, 1).For(guest::kMultiplied).CarriedAs(kSpawn, 3).Of(1));
GUEST_STAND_IN_VALUE(float, kFuSizeBaseAfter, kBlock, 0x414, 0.5f);
GUEST_LOCATE(kFuSizeBaseAfter, 0, guest::FloatRead(kLiftFirst, 1).For(guest::kAdded).CarriedAs(kSpawn, 3).Of(1));
GUEST_STAND_IN_VALUE(float, kFuLiftFactorFirst, kBlock, 0x418, 0.5f);
GUEST_LOCATE(kFuLiftFactorFirst, 0, guest::FloatRead(kLiftFirst, 1).For(guest::kMultiplied).CarriedAs(kSpawn, 9).Of(1));
GUEST_STAND_IN_VALUE(float, kFuLiftBaseFirst, kBlock, 0x41C, 0.5f);
GUEST_LOCATE(kFuLiftBaseFirst, 0, guest::FloatRead(kLiftFirst, 1).For(guest::kAdded).CarriedAs(kSpawn, 9).Of(1));
GUEST_STAND_IN_VALUE(float, kFuRear, kBlock, 0x440, 0.5f);
GUEST_LOCATE(kFuRear, 0, guest::FloatRead(kAnchored, 1).For(guest::kSubtracted).CarriedIntoField(12, 16).Of(1));
GUEST_STAND_IN_VALUE(float, kFuSide, kBlock, 0x444, 0.5f);
GUEST_LOCATE(kFuSide, 0, guest::FloatRead(kAnchored, 1).For(guest::kSubtracted).CarriedIntoField(24, 28).Of(1));
GUEST_STAND_IN_VALUE(float, kFuConeFirst, kBlock, 0x460, 0.5f);
GUEST_LOCATE(kFuConeFirst, 0, guest::FloatRead(kCone, 1).CarriedIntoRecord(kConeCall, 0, 6).Of(1));
GUEST_STAND_IN_VALUE(float, kFuConeSecond, kBlock, 0x464, 0.5f);
GUEST_LOCATE(kFuConeSecond, 0, guest::FloatRead(kCone, 1).CarriedIntoRecord(kConeCall, 0, 8).Of(1));
// Where no result lands: an argument the spawn is handed nothing of, a field no anchor lies in, a
// field of the records the factors' products do not fill, a call the records are not handed to.
GUEST_STAND_IN_VALUE(float, kFuNoArgument, kBlock, 0x480, 0.5f);
GUEST_LOCATE(kFuNoArgument, 0, guest::FloatRead(kSizeFirst, 1).CarriedAs(kSpawn, 4));
GUEST_STAND_IN_VALUE(float, kFuNoField, kBlock, 0x484, 0.5f);
GUEST_LOCATE(kFuNoField, 0, guest::FloatRead(kAnchored, 1).CarriedIntoField(40, 44));
GUEST_STAND_IN_VALUE(float, kFuNoRecordField, kBlock, 0x488, 0.5f);
GUEST_LOCATE(kFuNoRecordField, 0, guest::FloatRead(kCone, 1).CarriedIntoRecord(kConeCall, 0, 10));
GUEST_STAND_IN_VALUE(float, kFuNoRecordCall, kBlock, 0x48C, 0.5f);
GUEST_LOCATE(kFuNoRecordCall, 0, guest::FloatRead(kCone, 1).CarriedIntoRecord(kSpawn, 0, 6));

// The same records filled by SSE code: the anchors' offsets subtracted in SSE registers and stored
// by movss; the cone's first product stored as a float into field +4 of the first record, the
// second truncated by cvttss2si and copied into field +8 of the second through a register holding
// its address.
constexpr uint32_t kAnchoredSse = kCode + 0x3600, kConeSse = kCode + 0x3800;
constexpr uint32_t kRearSse = kReadOnly + 0x430, kSideSse = kReadOnly + 0x434, kConeFirstSse = kReadOnly + 0x438,
                   kConeSecondSse = kReadOnly + 0x43C;
GUEST_STAND_IN_VALUE(float, kFuRearSse, kBlock, 0x490, 0.5f);
GUEST_LOCATE(kFuRearSse, 0, guest::FloatRead(kAnchoredSse, 1).For(guest::kSubtracted).CarriedIntoField(12, 16).Of(1));
GUEST_STAND_IN_VALUE(float, kFuSideSse, kBlock, 0x494, 0.5f);
GUEST_LOCATE(kFuSideSse, 0, guest::FloatRead(kAnchoredSse, 1).For(guest::kSubtracted).CarriedIntoField(24, 28).Of(1));
GUEST_STAND_IN_VALUE(float, kFuConeFirstSse, kBlock, 0x498, 0.5f);
GUEST_LOCATE(kFuConeFirstSse, 0, guest::FloatRead(kConeSse, 1).CarriedIntoRecord(kConeCall, 0, 4).Of(1));
GUEST_STAND_IN_VALUE(float, kFuConeSecondSse, kBlock, 0x49C, 0.5f);
GUEST_LOCATE(kFuConeSecondSse, 0, guest::FloatRead(kConeSse, 1).CarriedIntoRecord(kConeCall, 0, 8).Of(1));
GUEST_STAND_IN_VALUE(float, kFuNoRecordFieldSse, kBlock, 0x4A0, 0.5f);
GUEST_LOCATE(kFuNoRecordFieldSse, 0, guest::FloatRead(kConeSse, 1).CarriedIntoRecord(kConeCall, 0, 6));

struct Asm {
  explicit Asm(uint32_t at) : at(at) {}
  uint32_t at;
  std::vector<uint8_t> b;
  Asm& Raw(std::initializer_list<uint8_t> x) {
    b.insert(b.end(), x);
    return *this;
  }
  Asm& Word(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  Asm& Call(uint32_t target) {
    const uint32_t next = at + uint32_t(b.size()) + 5;
    return Raw({0xE8}).Word(target - next);
  }
  Asm& Load(uint32_t a) { return Raw({0xD9, 0x05}).Word(a); }      // fld dword [a]
  Asm& Multiply(uint32_t a) { return Raw({0xD8, 0x0D}).Word(a); }  // fmul dword [a]
  Asm& TimesArgument() { return Raw({0xDA, 0x4C, 0x24, 0x18}); }   // fimul dword [esp + 24]
  Asm& LoadArgument() { return Raw({0xDB, 0x44, 0x24, 0x18}); }    // fild dword [esp + 24]
  Asm& StoreArgument(uint8_t at) { return Raw({0xD9, 0x5C, 0x24, at}); }  // fstp dword [esp + at]
  // mov dword [esp + at], 0.75f for each: the call's other float arguments
  Asm& Fill(std::initializer_list<uint8_t> ats) {
    for (uint8_t at : ats) Raw({0xC7, 0x44, 0x24, at}).Word(0x3F400000);
    return *this;
  }
  // mov dword [esp], 2; call target; add esp, 20; ret
  Asm& SetColour(uint32_t target = kSetColour) {
    return Raw({0xC7, 0x04, 0x24, 0x02, 0x00, 0x00, 0x00}).Call(target).Raw({0x83, 0xC4, 0x14, 0xC3});
  }
};

class GameDataEveryUseTest : public testing_guest::GuestTest {
 protected:
  void Plant(const Asm& a) { PlantBytes(a.at, a.b); }
  static ElementSource Source(uint32_t address) {
    guest::ElementAt at;
    EXPECT_TRUE(guest::FindElement(address, &at));
    return at.source;
  }
  void PlantColourSetters() {
    Asm once(kOnce);
    once.Raw({0x83, 0xEC, 0x14}).Load(kOnceAlpha).Load(kOnceColour);  // sub esp, 20; alpha; colour
    once.Raw({0xD9, 0xC9}).TimesArgument();                           // fxch st(1); alpha * a
    once.Raw({0xD9, 0xC1}).TimesArgument();                           // fld st(1); colour * r
    once.Raw({0xD9, 0xC2}).TimesArgument();                           // fld st(2); colour * g
    once.Raw({0xD9, 0xCB}).TimesArgument();                           // fxch st(3); colour * b
    once.StoreArgument(4).Raw({0xD9, 0xC9}).StoreArgument(16);        // b; fxch st(1); alpha
    once.StoreArgument(12).StoreArgument(8).SetColour();              // r; g
    Plant(once);
    Asm each(kEach);
    each.Raw({0x83, 0xEC, 0x14});
    each.LoadArgument().Multiply(kEachAlpha).StoreArgument(16);
    for (uint8_t at : {12, 8, 4}) each.LoadArgument().Multiply(kEachColour).StoreArgument(at);
    each.SetColour();
    Plant(each);
    PlantF32(kOnceColour, 0.03125f);
    PlantF32(kOnceAlpha, 0.046875f);
    PlantF32(kEachColour, 0.0859375f);
    PlantF32(kEachAlpha, 0.109375f);
  }
};

TEST_F(GameDataEveryUseTest, AColoursScalesAreToldByTheirProductsAndTheArgumentsTheyAreHandedAs) {
  PlantColourSetters();
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kFuOnceColour(), 0.03125f);
  EXPECT_EQ(kFuOnceAlpha(), 0.046875f);
  EXPECT_EQ(kFuEachColour(), 0.0859375f);
  EXPECT_EQ(kFuEachAlpha(), 0.109375f);
  for (uint32_t at : {guest::AddressOf(kFuOnceColour), guest::AddressOf(kFuOnceAlpha), guest::AddressOf(kFuEachColour),
                      guest::AddressOf(kFuEachAlpha)})
    EXPECT_EQ(Source(at), ElementSource::kLocated);
  for (uint32_t at : {guest::AddressOf(kFuTwoColours), guest::AddressOf(kFuOneOfTheColours)}) {
    EXPECT_EQ(memory::LoadF32(at), 0.5f);
    EXPECT_EQ(Source(at), ElementSource::kStandIn);
  }
  EXPECT_THAT(guest::LocatorText(guest::FloatRead(kOnce, 1).InProducts(3).HandedAs(kSetColour, 1, 3)),
              ::testing::HasSubstr("the factor of 3 products, each product handed as argument 1..3 of 07008000"));
}

TEST_F(GameDataEveryUseTest, AProductCountsAsHandedOnlyAsItIsAndAsTheArgumentAsked) {
  struct Case {
    Fate fate;
    uint32_t storage;
    bool found;
  };
  const Case cases[] = {{kAsFourth, guest::AddressOf(kFuAsFourth), true},
                        {kAsThird, guest::AddressOf(kFuAsThird), false},
                        {kToAnother, guest::AddressOf(kFuToAnother), false},
                        {kIntoAVariable, guest::AddressOf(kFuIntoAVariable), false},
                        {kTakenFurther, guest::AddressOf(kFuTakenFurther), false},
                        {kAcrossACall, guest::AddressOf(kFuAcrossACall), true},
                        {kDropped, guest::AddressOf(kFuDropped), false},
                        {kCopyTaken, guest::AddressOf(kFuCopyTaken), false},
                        {kOnOneWay, guest::AddressOf(kFuOnOneWay), false}};
  for (const Case& c : cases) {
    Asm a(kFated + 0x100 * c.fate);
    a.Raw({0x83, 0xEC, 0x14}).Load(kFatedScale + 4 * c.fate).TimesArgument();  // sub esp, 20; scale * argument
    switch (c.fate) {
      case kAsFourth: a.StoreArgument(16).Fill({4, 8, 12}).SetColour(); break;
      case kAsThird: a.StoreArgument(12).Fill({4, 8, 16}).SetColour(); break;
      case kToAnother: a.StoreArgument(16).Fill({4, 8, 12}).SetColour(kOther); break;
      case kIntoAVariable: a.Raw({0xD9, 0x1D}).Word(kVariable).Fill({4, 8, 12, 16}).SetColour(); break;  // fstp [variable]
      case kTakenFurther:  // fadd dword [variable]
        a.Raw({0xD8, 0x05}).Word(kVariable).StoreArgument(16).Fill({4, 8, 12}).SetColour();
        break;
      case kAcrossACall:
        // fstp [esp + 8]; call other; fld [esp + 8]; fstp [esp + 16]; the colour's call
        a.StoreArgument(8).Call(kOther).Raw({0xD9, 0x44, 0x24, 0x08}).StoreArgument(16).Fill({4, 8, 12}).SetColour();
        break;
      case kDropped: a.Raw({0xDD, 0xD8}).Fill({4, 8, 12, 16}).SetColour(); break;  // fstp st(0)
      case kCopyTaken:  // fld st(0); fadd dword [variable]; fstp dword [variable]; the product as argument 4
        a.Raw({0xD9, 0xC0, 0xD8, 0x05}).Word(kVariable).Raw({0xD9, 0x1D}).Word(kVariable);
        a.StoreArgument(16).Fill({4, 8, 12}).SetColour();
        break;
      case kOnOneWay: {  // test eax, eax; je dropped; the product as argument 4; dropped: fstp st(0)
        a.Raw({0x85, 0xC0, 0x74, 0x00});
        const size_t branch = a.b.size() - 1;
        a.StoreArgument(16).Fill({4, 8, 12}).SetColour();
        a.b[branch] = uint8_t(a.b.size() - (branch + 1));
        a.Raw({0xDD, 0xD8}).Fill({4, 8, 12, 16}).SetColour();
        break;
      }
    }
    Plant(a);
    PlantF32(kFatedScale + 4 * c.fate, 0.0078125f * float(c.fate + 3));
  }
  guest::ResolveGameData(Image(), {});
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.fate));
    EXPECT_EQ(memory::LoadF32(c.storage), c.found ? 0.0078125f * float(c.fate + 3) : 0.5f);
    EXPECT_EQ(Source(c.storage), c.found ? ElementSource::kLocated : ElementSource::kStandIn);
  }
}

TEST_F(GameDataEveryUseTest, EveryUseCountsTurnedRoundStoredAndAfterASaveAcrossACall) {
  // sub esp, 12; fld [size]; fstp [esp + 4]; fld [offset]; fstp [esp + 8]; call other
  // fld [esp + 4]; fadd [variable]; fstp [variable + 4]          (size + variable)
  // fild [esp + 16]; fmul [esp + 4]; fadd [esp + 8]; fstp [variable + 8]   (index * size + offset)
  // add esp, 12; ret
  for (const auto& [at, size, offset, overwrite] :
       {std::tuple{kSpilled, kSize, kOffset, false}, std::tuple{kOverwritten, kLostSize, kLostOffset, true}}) {
    Asm a(at);
    a.Raw({0x83, 0xEC, 0x0C}).Load(size).Raw({0xD9, 0x5C, 0x24, 0x04}).Load(offset).Raw({0xD9, 0x5C, 0x24, 0x08});
    a.Call(kOther);
    if (overwrite) a.Raw({0xC7, 0x44, 0x24, 0x04, 0x00, 0x00, 0x80, 0x3F});  // mov dword [esp + 4], 1.0f
    a.Raw({0xD9, 0x44, 0x24, 0x04, 0xD8, 0x05}).Word(kVariable).Raw({0xD9, 0x1D}).Word(kVariable + 4);
    a.Raw({0xDB, 0x44, 0x24, 0x10, 0xD8, 0x4C, 0x24, 0x04, 0xD8, 0x44, 0x24, 0x08, 0xD9, 0x1D}).Word(kVariable + 8);
    a.Raw({0x83, 0xC4, 0x0C, 0xC3});
    Plant(a);
  }
  // fld [turned]; fchs; fadd [variable]; fstp [variable + 4]
  // fld [kept]; fst [variable + 8]; fmul [variable]; fstp [variable + 12]; ret
  Asm others(kTurnedAndKept);
  others.Load(kTurned).Raw({0xD9, 0xE0, 0xD8, 0x05}).Word(kVariable).Raw({0xD9, 0x1D}).Word(kVariable + 4);
  others.Load(kKept).Raw({0xD9, 0x15}).Word(kVariable + 8).Multiply(kVariable).Raw({0xD9, 0x1D}).Word(kVariable + 12);
  Plant(others.Raw({0xC3}));
  PlantF32(kTurned, 2.5f);
  PlantF32(kKept, 3.75f);
  PlantF32(kSize, 24.0f);
  PlantF32(kOffset, 23.25f);
  PlantF32(kLostSize, 40.0f);
  PlantF32(kLostOffset, 39.5f);
  guest::ResolveGameData(Image(), {});
  EXPECT_EQ(kFuSize(), 24.0f);
  EXPECT_EQ(Source(guest::AddressOf(kFuSize)), ElementSource::kLocated);
  EXPECT_EQ(kFuOffset(), 23.25f);
  EXPECT_EQ(Source(guest::AddressOf(kFuOffset)), ElementSource::kLocated);
  EXPECT_EQ(kFuTurned(), 2.5f);
  EXPECT_EQ(Source(guest::AddressOf(kFuTurned)), ElementSource::kLocated);
  EXPECT_EQ(kFuKept(), 3.75f);
  EXPECT_EQ(Source(guest::AddressOf(kFuKept)), ElementSource::kLocated);
  for (uint32_t storage : {guest::AddressOf(kFuSizeFirstUse), guest::AddressOf(kFuEitherAdded), guest::AddressOf(kFuLostSize)}) {
    EXPECT_EQ(memory::LoadF32(storage), 0.5f);
    EXPECT_EQ(Source(storage), ElementSource::kStandIn);
  }
}

// A float's results are followed through every further arithmetic step to where they land: the
// argument of a call, a record's field, the field of a record of the frame handed to a call (truncated
// to a whole number and copied through registers on the way), whatever the order of the reads and
// whichever unit computes them.
TEST_F(GameDataEveryUseTest, AFloatIsToldByWhereItsResultsLand) {
  // sub esp, 40; fild [esp + 44]; fmul [factor]; fadd [base]; fstp [esp + 12 or 36], for each of
  // the two in the routine's order; the spawn's other arguments; call spawn; add esp, 40; ret
  for (const auto& [at, where, sizeFirst] :
       {std::tuple{kSizeFirst, kSizeFirstAt, true}, std::tuple{kLiftFirst, kLiftFirstAt, false}}) {
    Asm a(at);
    a.Raw({0x83, 0xEC, 0x28});
    auto part = [&](uint32_t factor, uint32_t base, uint8_t argument) {
      a.Raw({0xDB, 0x44, 0x24, 0x2C}).Multiply(factor).Raw({0xD8, 0x05}).Word(base).StoreArgument(argument);
    };
    if (sizeFirst) part(where.sizeFactor, where.sizeBase, 12), part(where.liftFactor, where.liftBase, 36);
    else part(where.liftFactor, where.liftBase, 36), part(where.sizeFactor, where.sizeBase, 12);
    Plant(a.Fill({0, 4, 8, 16, 20, 24, 28, 32}).Call(kSpawn).Raw({0x83, 0xC4, 0x28, 0xC3}));
  }
  // mov esi, [esp + 4]; fld [esi]; fsub [rear]; fstp [esi + 12]; fld [esi + 4]; fsub [side]; fstp [esi + 24]; ret
  Asm anchors(kAnchored);
  anchors.Raw({0x8B, 0x74, 0x24, 0x04, 0xD9, 0x06, 0xD8, 0x25}).Word(kRear).Raw({0xD9, 0x5E, 0x0C});
  anchors.Raw({0xD9, 0x46, 0x04, 0xD8, 0x25}).Word(kSide).Raw({0xD9, 0x5E, 0x18, 0xC3});
  Plant(anchors);
  // sub esp, 48; fld [esp + 52]; fld st(0); fmul [first]; fistp [esp + 8]; fmul [second]; fistp [esp + 12]
  // mov eax, [esp + 8]; cwde; mov ecx, [esp + 12]; mov [esp + 22], ax (the first record, at esp + 16, +6)
  // lea edi, [esp + 28]; mov [edi + 8], cx (the second record, +8)
  // lea edx, [esp + 16]; push edx; call cone; add esp, 4; push edi; call cone; add esp, 52; ret
  Asm cone(kCone);
  cone.Raw({0x83, 0xEC, 0x30, 0xD9, 0x44, 0x24, 0x34, 0xD9, 0xC0}).Multiply(kConeFirst).Raw({0xDB, 0x5C, 0x24, 0x08});
  cone.Multiply(kConeSecond).Raw({0xDB, 0x5C, 0x24, 0x0C});
  cone.Raw({0x8B, 0x44, 0x24, 0x08, 0x98, 0x8B, 0x4C, 0x24, 0x0C, 0x66, 0x89, 0x44, 0x24, 0x16});
  cone.Raw({0x8D, 0x7C, 0x24, 0x1C, 0x66, 0x89, 0x4F, 0x08});
  cone.Raw({0x8D, 0x54, 0x24, 0x10, 0x52}).Call(kConeCall).Raw({0x83, 0xC4, 0x04, 0x57}).Call(kConeCall);
  Plant(cone.Raw({0x83, 0xC4, 0x34, 0xC3}));
  // mov esi, [esp + 4]; movss xmm0, [esi]; subss xmm0, [rear]; movss [esi + 12], xmm0
  // movss xmm1, [esi + 4]; subss xmm1, [side]; movss [esi + 24], xmm1; ret
  Asm anchorsSse(kAnchoredSse);
  anchorsSse.Raw({0x8B, 0x74, 0x24, 0x04, 0xF3, 0x0F, 0x10, 0x06, 0xF3, 0x0F, 0x5C, 0x05}).Word(kRearSse);
  anchorsSse.Raw({0xF3, 0x0F, 0x11, 0x46, 0x0C, 0xF3, 0x0F, 0x10, 0x4E, 0x04, 0xF3, 0x0F, 0x5C, 0x0D}).Word(kSideSse);
  Plant(anchorsSse.Raw({0xF3, 0x0F, 0x11, 0x4E, 0x18, 0xC3}));
  // sub esp, 48; movss xmm0, [esp + 52]; movaps xmm1, xmm0; mulss xmm1, [first]; movss [esp + 20], xmm1
  // mulss xmm0, [second]; cvttss2si ecx, xmm0; lea edi, [esp + 28]; mov [edi + 8], cx
  // lea edx, [esp + 16]; push edx; call cone; add esp, 4; push edi; call cone; add esp, 52; ret
  Asm coneSse(kConeSse);
  coneSse.Raw({0x83, 0xEC, 0x30, 0xF3, 0x0F, 0x10, 0x44, 0x24, 0x34, 0x0F, 0x28, 0xC8, 0xF3, 0x0F, 0x59, 0x0D});
  coneSse.Word(kConeFirstSse).Raw({0xF3, 0x0F, 0x11, 0x4C, 0x24, 0x14, 0xF3, 0x0F, 0x59, 0x05}).Word(kConeSecondSse);
  coneSse.Raw({0xF3, 0x0F, 0x2C, 0xC8, 0x8D, 0x7C, 0x24, 0x1C, 0x66, 0x89, 0x4F, 0x08});
  coneSse.Raw({0x8D, 0x54, 0x24, 0x10, 0x52}).Call(kConeCall).Raw({0x83, 0xC4, 0x04, 0x57}).Call(kConeCall);
  Plant(coneSse.Raw({0x83, 0xC4, 0x34, 0xC3}));
  Plant(Asm(kSpawn).Raw({0xC3}));
  Plant(Asm(kConeCall).Raw({0xC3}));
  const std::pair<uint32_t, float> floats[] = {
      {kSizeFirstAt.sizeFactor, 0.125f}, {kSizeFirstAt.sizeBase, 1.5f},  {kSizeFirstAt.liftFactor, 0.25f},
      {kSizeFirstAt.liftBase, 2.75f},    {kLiftFirstAt.sizeFactor, 0.375f}, {kLiftFirstAt.sizeBase, 3.25f},
      {kLiftFirstAt.liftFactor, 0.625f}, {kLiftFirstAt.liftBase, 4.5f},  {kRear, 40.5f},
      {kSide, 30.25f},                   {kConeFirst, 8.5f},             {kConeSecond, 4.25f},
      {kRearSse, 14.5f},                 {kSideSse, 12.75f},             {kConeFirstSse, 6.5f},
      {kConeSecondSse, 3.75f}};
  for (const auto& [at, v] : floats) PlantF32(at, v);
  guest::ResolveGameData(Image(), {});
  const uint32_t found[] = {guest::AddressOf(kFuSizeFactor),      guest::AddressOf(kFuSizeBase),
                            guest::AddressOf(kFuLiftFactor),      guest::AddressOf(kFuLiftBase),
                            guest::AddressOf(kFuSizeFactorAfter), guest::AddressOf(kFuSizeBaseAfter),
                            guest::AddressOf(kFuLiftFactorFirst), guest::AddressOf(kFuLiftBaseFirst),
                            guest::AddressOf(kFuRear),            guest::AddressOf(kFuSide),
                            guest::AddressOf(kFuConeFirst),       guest::AddressOf(kFuConeSecond),
                            guest::AddressOf(kFuRearSse),         guest::AddressOf(kFuSideSse),
                            guest::AddressOf(kFuConeFirstSse),    guest::AddressOf(kFuConeSecondSse)};
  for (size_t k = 0; k < std::size(found); ++k) {
    EXPECT_EQ(memory::LoadF32(found[k]), floats[k].second) << k;
    EXPECT_EQ(Source(found[k]), ElementSource::kLocated) << k;
  }
  for (uint32_t storage : {guest::AddressOf(kFuNoArgument), guest::AddressOf(kFuNoField),
                           guest::AddressOf(kFuNoRecordField), guest::AddressOf(kFuNoRecordCall),
                           guest::AddressOf(kFuNoRecordFieldSse)}) {
    EXPECT_EQ(memory::LoadF32(storage), 0.5f) << std::hex << storage;
    EXPECT_EQ(Source(storage), ElementSource::kStandIn) << std::hex << storage;
  }
  EXPECT_THAT(guest::LocatorText(guest::FloatRead(kCone, 1).CarriedIntoRecord(kConeCall, 0, 6)),
              ::testing::HasSubstr("a result of it stored into field +6 of the record of its frame it hands 07008300 "
                                   "as argument 0"));
}

}  // namespace game_data_every_use_test
