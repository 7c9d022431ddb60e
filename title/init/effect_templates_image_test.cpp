// With the player's image at hand (HVN_TITLE_IMAGE names its default.xbe), every template
// whose values are read from its initialiser's code must be read and land in the bucket its
// lifetime class, kind and draw group give. Without it there is nothing to read.

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/shell/boot.h"
#include "host/shell/xbe.h"
#include "host/testing/guest_test.h"
#include "title/effects/particle_templates.h"
#include "title/init/effect_templates.h"
#include "title/init/test_effect_template_rows.h"

namespace init::effect_templates_image_test {
namespace {

class EffectTemplatesImageTest : public testing_guest::GuestTest {};

TEST_F(EffectTemplatesImageTest, EveryReadTemplateIsReadFromThePlayersImage) {
  const char* path = std::getenv("HVN_TITLE_IMAGE");
  if (!path || !*path) GTEST_SKIP() << "HVN_TITLE_IMAGE names no image of the title";
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << path;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string error;
  const std::optional<boot::XbeImage> image = boot::ParseXbe(std::move(bytes), &error);
  ASSERT_TRUE(image) << error;
  ASSERT_TRUE(boot::MapImage(*image));
  for (const auto& t : effect_template_rows::kListedTemplates) {
    const EffectTemplateRow* row = FindEffectTemplateRow(t.initialiser);
    ASSERT_NE(row, nullptr);
    if (row->form != TemplateForm::kDecoded) continue;
    SCOPED_TRACE(::testing::Message() << std::hex << t.target);
    const DecodedTemplateCall d = DecodeTemplateCall(t.initialiser);
    EXPECT_TRUE(d.recognised) << "+" << d.stopOffset << " byte " << int(d.stopByte);
    Call<guest::Cdecl, void()>(t.initialiser);
    const uint32_t bucket = uint32_t(std::clamp(t.group, 0, 9) * 16 + std::clamp(t.kind, 0, 3) * 4 +
                                     std::clamp(t.lifetimeClass, 0, 3));
    EXPECT_EQ(memory::Ref<effects::DrawableDef>(t.target).binIndex, bucket);
  }
  EXPECT_FALSE(LogContains("keeps its default"));
}

}  // namespace
}  // namespace init::effect_templates_image_test
