// The platform stand-ins: no screen copy, no save found, no launch; each says once that it ran.
#include <cstdint>

#include "gtest/gtest.h"
#include "host/testing/stand_in_testing.h"
#include "title/platform/entries.h"

namespace platform {
namespace {

using guest::Cdecl;

class PlatformStandInsTest : public testing_guest::StandInTest {};

TEST_F(PlatformStandInsTest, NoScreenCopyNoSaveAndNoLaunch) {
  for (int twice = 0; twice < 2; ++twice) {
    EXPECT_EQ((Call<Cdecl, uint32_t()>(0x1424ED)), 0u);
    EXPECT_EQ((Call<Cdecl, uint8_t()>(kFindSaveOnDevicesAt)), 0);
    Call<Cdecl, void(uint32_t, int32_t)>(kLaunchTitleAt, 0x6400u, 3);
  }
  for (const char* name : {"QuadScreenCopy", "FindSaveOnDevices", "LaunchTitle"})
    EXPECT_EQ(StandInLines(name), 1u) << name;
}

}  // namespace
}  // namespace platform
