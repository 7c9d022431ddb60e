// The routines of the heroes' powers that name the image's particle templates are bound at the
// entries the templates' users are listed by, each with its own routine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "host/runtime/dispatch.h"

namespace powers {
namespace {

TEST(PowerTemplateUsers, EachRoutineThatNamesATemplateIsBoundAtItsImageEntry) {
  EXPECT_THAT(dispatch::RegistrationConflicts(), testing::IsEmpty());
  struct Row {
    uint32_t entry;
    const char* routine;
  };
  static constexpr Row kRows[] = {
      {0xC6EE1, "Power75Instance::Spray"},          {0xC7446, "Power72Instance::Spray"},
      {0xC7F5B, "Power72Instance::Update"},         {0xC8D38, "Power78Instance::EmitAt"},
      {0xC9A15, "Power77Instance::EmitTrail"},      {0xCA67F, "Power77Instance::UpdateBlast"},
      {0xCA8BD, "Power77Instance::Update"},         {0xCB79A, "Power76Instance::EmitStepVisuals"},
      {0xCCB2B, "Power79Instance::EmitCharge"},     {0xCD27C, "Power79Instance::ReleaseStep"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.routine);
    ASSERT_NE(dispatch::FindTranslated(row.entry), nullptr);
    EXPECT_STREQ(dispatch::FunctionName(row.entry), row.routine);
  }
}

}  // namespace
}  // namespace powers
