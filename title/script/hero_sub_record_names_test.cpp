#include "title/script/hero_sub_record_names.h"

#include <cctype>
#include <string>

#include "host/testing/guest_test.h"
#include "title/script/test_text_fakes.h"

namespace script {
namespace {

using guest::Cdecl;

class HeroSubRecordNamesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    fakes.Install(*this);
  }
  int32_t Find(int32_t hero, const std::string& name) {
    return Call<Cdecl, int32_t(int32_t, uint32_t)>(kFindHeroSubRecordIndexAt, hero, AllocString(name));
  }
  std::string Name(int32_t hero, int32_t index) {
    return memory::ReadGuestCString(Call<Cdecl, uint32_t(int32_t, int32_t)>(kGetHeroSubRecordNameAt, hero, index), 16);
  }
  testing_text::TextFakes fakes;
};

TEST_F(HeroSubRecordNamesTest, NamesFindTheirIndexWithoutRegardToCase) {
  const std::string fifth = Name(12, 4);
  std::string upper = fifth;
  for (char& ch : upper) ch = char(std::toupper(ch));
  EXPECT_EQ(Find(12, upper), 4);
  EXPECT_EQ(Find(12, Name(12, 8)), 8);
  // The first name and a name of none both give 0; the first name tells them apart.
  EXPECT_EQ(Find(12, Name(12, 0)), 0);
  EXPECT_EQ(Find(12, "no such power"), 0);
  EXPECT_NE(Name(12, 0), "no such power");
  // Another hero's row is another set of names.
  EXPECT_NE(Name(3, 4), fifth);
}

}  // namespace
}  // namespace script
