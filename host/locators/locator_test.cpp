// How the names list shows a locator: the routine or the slot it is read from, and the calls it follows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/locators/locator_testing.h"

namespace locator_test {

TEST(LocatorText, ALocatorInAVirtualSlotNamesTheSlotAndTheTable) {
  for (const auto& [locator, text] : std::vector<std::pair<guest::Locator, const char*>>{
           {guest::CallArgument(0x4003000, 0x4003800, 2, 1).Of(3),
            "argument 1 of call 2 of 04003800 in routine 04003000 (of 3)"},
           {guest::InVirtual(0x4005000, 7, guest::CallArgument(0, 0x4003800, 2, 1)),
            "argument 1 of call 2 of 04003800 in the routine in slot 7 of table 04005000"},
           {guest::InVirtual(0x4005000, 7, guest::CallArgumentWord(0, 0x4003800, 1, 3)),
            "the word of argument 3 of call 1 of 04003800 in the routine in slot 7 of table 04005000"},
           {guest::InVirtual(0x4005000, 5, guest::PushedAddress(0, 4)),
            "pushed address 4 of the routine in slot 5 of table 04005000"},
           {guest::PushedAddress(0x4006000, 2).ThroughCall(3).ThroughCall(1, 4),
            "pushed address 2 of the target of call 1 (of 4) of the target of call 3 of routine 04006000"},
           {guest::InTable(0x4007000, 2, 12, 8, guest::CallArgument(0, guest::kAnyTitleRoutine, 2, 0)).ThroughCall(1),
            "argument 0 of call 2 of a routine of the title in the target of call 1 of the routine in entry 2 of "
            "table 04007000 (12 bytes each, at +8)"}}) {
    EXPECT_EQ(guest::LocatorText(locator), text);
  }
}

}  // namespace locator_test
