/*
 * Checks that the title's profile is already filled when the tests run, which a static initialiser
 * does, and that a guest path to the executable leads to the image name.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/shell/boot.h"
#include "host/shell/title_profile.h"

namespace {

TEST(TitleProfileTest, HalvernRelaunchesItselfByItsImageName) {
  const shell::TitleProfile& p = shell::Profile();
  EXPECT_EQ(p.displayTitle, "Halvern");
  EXPECT_EQ(p.settingsFile, "settings.toml");
  EXPECT_EQ(p.splashName, "splash");
  EXPECT_FALSE(p.noGameMessage.empty());
  // The native options menu restarts the program as the image "Halvern".
  EXPECT_EQ(boot::FindRecompiledImage("\\Device\\CdRom0\\default.xbe"), "Halvern");
  // Only the names are compared; each entry also points to its settings member.
  std::vector<std::string> keys;
  for (const shell::SettingsKey& k : p.settingsKeys) keys.push_back(k.name);
  EXPECT_THAT(keys, testing::ElementsAre("language", "button_layout"));
}

}  // namespace
