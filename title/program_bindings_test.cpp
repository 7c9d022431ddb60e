// The whole program's bindings: every translated routine, host override, virtual-slot
// binding and owned table, linked together as the program links them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/runtime/dispatch.h"

namespace {

TEST(ProgramBindings, NoTwoRoutinesClaimOneGuestEntry) {
  EXPECT_THAT(dispatch::RegistrationConflicts(), ::testing::IsEmpty());
}

}  // namespace
