#include "title/core/guest_text.h"

#include "host/testing/guest_test.h"

namespace core {
namespace {

class GuestTextTest : public testing_guest::GuestTest {};

TEST_F(GuestTextTest, ComparisonsAreUnsignedAndCaseFoldingIsAsciiOnly) {
  uint32_t a = AllocString("abc"), b = AllocString("abd"), hi = AllocString("ab\xE9"), up = AllocString("ABC");
  EXPECT_EQ(GuestStrcmp(a, b), -1);
  EXPECT_EQ(GuestStrcmp(hi, a), 1);  // 0xE9 sorts above 'c'
  EXPECT_EQ(GuestStrcmp(a, a), 0);
  EXPECT_EQ(GuestStricmp(a, up), 0);
  EXPECT_EQ(GuestStrncmp(a, b, 2), 0);
  EXPECT_EQ(GuestStrcmpHost(a, "abc"), 0);
  EXPECT_EQ(GuestStrcmpHost(a, "ab"), 1);
  EXPECT_EQ(ToLower(0xC9), 0xC9);
}

TEST_F(GuestTextTest, NumbersAsTheCRuntimeReadsThem) {
  EXPECT_EQ(GuestAtoi(AllocString("  -42xyz")), -42);
  EXPECT_EQ(GuestAtoi(AllocString("x1")), 0);
  EXPECT_EQ(GuestAtof(AllocString("2.5e1")), 25.0);
  EXPECT_EQ(GuestAtof(AllocString("")), 0.0);
}

TEST_F(GuestTextTest, FormattingTakesTheTitlesStackWords) {
  uint32_t name = AllocString("door");
  auto [lo, hi] = DoubleWords(1.5);
  const uint32_t words[] = {name, 0xFFFFFFFF, 255, lo, hi, 'Q'};
  EXPECT_EQ(FormatGuest(AllocString("d:\\%s_%d_%04X_%.2f_%c%%"), words), "d:\\door_-1_00FF_1.50_Q%");
  EXPECT_EQ(FormatGuest(AllocString("%s"), {0u}), "(null)");
  // A huge width is cut at the buffer's bound instead of overflowing anything.
  const uint32_t one[] = {7};
  EXPECT_EQ(FormatGuest(AllocString("%99999d"), one).size(), kMaxGuestText - 1);
}

TEST_F(GuestTextTest, ScanningStoresFloatsAndIntegersThroughGuestAddresses) {
  uint32_t out = Alloc(12);
  EXPECT_EQ(ScanGuest(AllocString(" 1.5, -2"), AllocString("%f,%d"), {out, out + 4}), 2);
  EXPECT_EQ(memory::LoadF32(out), 1.5f);
  EXPECT_EQ(int32_t(memory::Load32(out + 4)), -2);
  EXPECT_EQ(ScanGuest(AllocString("x"), AllocString("%f"), {out + 8}), 0);
  EXPECT_EQ(memory::Load32(out + 8), 0u);
}

TEST(CoreRegistrations, EveryCoreRoutineHasAnEntryOfItsOwn) {
  EXPECT_THAT(dispatch::RegistrationConflicts(), testing::IsEmpty());
  EXPECT_STREQ(dispatch::FunctionName(0x557C8), "MemAlloc");
  EXPECT_STREQ(dispatch::FunctionName(0x59077), "HeroCharacter::Clone");
}

}  // namespace
}  // namespace core
