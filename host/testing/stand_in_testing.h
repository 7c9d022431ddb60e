#pragma once
// The fixture of the stand-ins' tests: every stand-in logs again in each test, and the log lines
// that name one are counted.

#include <algorithm>
#include <string>

#include "host/runtime/stand_in.h"
#include "host/testing/guest_test.h"

namespace testing_guest {

class StandInTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    guest::ForgetStandInsReached();
  }
  // The log lines that say the named stand-in ran.
  size_t StandInLines(const std::string& name) const {
    const std::string key = "title: " + name + " (";
    const auto lines = LogLines();
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&key](const std::string& l) { return l.find(key) != std::string::npos; }));
  }
};

}  // namespace testing_guest
