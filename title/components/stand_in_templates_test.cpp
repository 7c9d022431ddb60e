#include "title/components/stand_in_templates.h"

#include <gtest/gtest.h>

#include "host/runtime/memory.h"
#include "host/testing/guest_test.h"
#include "title/components/effect_routines.h"
#include "title/components/override_components.h"
#include "title/components/spark_ball.h"

namespace components {
namespace {

class StandInTemplatesTest : public testing_guest::GuestTest {};

// Each template that stands in is written as a built one: no parameter slot held, its block's
// owner itself, nothing live; the members of a run each own their own block.
TEST_F(StandInTemplatesTest, EachStandsInBuiltFreeAndItsOwnOwner) {
  struct Case {
    uint32_t first, count;
  };
  for (const Case& k : {Case{kRingTemplate, 1}, Case{kEffectSparkTemplate, 1}, Case{kSparkTemplate, 1},
                        Case{kTypedComponentMTemplates, 5}}) {
    for (uint32_t i = 0; i < k.count; ++i) {
      const uint32_t def = k.first + i * kStandInTemplateBytes;
      SCOPED_TRACE(def);
      EXPECT_EQ(int32_t(memory::Load32(def + kStandInTemplateSlotOffset)), -1);
      EXPECT_EQ(memory::Load32(def + 8), 0u);  // no live vertex
      EXPECT_EQ(memory::Load32(def + kStandInTemplateOwnerOffset), def);
    }
  }
  // Written anew with the rest of the unlocated data, whatever a run left there.
  memory::Store32(kRingTemplate + kStandInTemplateSlotOffset, 0);
  memory::Store32(kRingTemplate + kStandInTemplateOwnerOffset, 0);
  guest::WriteUnlocatedData();
  EXPECT_EQ(int32_t(memory::Load32(kRingTemplate + kStandInTemplateSlotOffset)), -1);
  EXPECT_EQ(memory::Load32(kRingTemplate + kStandInTemplateOwnerOffset), kRingTemplate);
}

}  // namespace
}  // namespace components
