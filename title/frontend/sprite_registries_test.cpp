#include "title/frontend/sprite_registries.h"

#include <vector>

#include "title/frontend/entries.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Cdecl;
using guest::Thiscall;

class SpriteRegistriesTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    PlantF32(kSwfUnit.kAddress, 1.0f);
    instance = Alloc(sizeof(SwfSpriteInstance));
    Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfSpriteInstanceConstructAt, instance, 3);
  }
  uint32_t Command(int32_t kind) {
    const uint32_t cmd = Alloc(sizeof(SwfFrameCommand));
    return Call<Thiscall, uint32_t(uint32_t, int32_t)>(kSwfFrameCommandConstructAt, cmd, kind);
  }
  std::vector<uint32_t> FrameCommands(uint32_t frame) {
    std::vector<uint32_t> out;
    for (uint32_t at = memory::Ref<SwfFrame>(memory::Ref<SwfSpriteInstance>(instance).frames + 8 * frame).firstCommand;
         at != 0; at = memory::Ref<SwfFrameCommand>(at).next)
      out.push_back(at);
    return out;
  }
  uint32_t instance = 0;
};

TEST_F(SpriteRegistriesTest, DisplayCommandsGoBeforeTheFramesActions) {
  const uint32_t p1 = Command(kSwfPlaceObject), act = Command(kSwfActions), p2 = Command(kSwfPlaceObject2);
  for (uint32_t cmd : {p1, act, p2}) Call<Thiscall, void(uint32_t, uint32_t)>(kSwfAddFrameCommandAt, instance, cmd);
  EXPECT_EQ(FrameCommands(0), (std::vector<uint32_t>{p1, p2, act}));
  Call<Thiscall, void(uint32_t, uint16_t)>(kSwfSetLoadingFrameAt, instance, 1);
  const uint32_t a2 = Command(kSwfActions), p3 = Command(kSwfRemoveObject2);
  for (uint32_t cmd : {a2, p3}) Call<Thiscall, void(uint32_t, uint32_t)>(kSwfAddFrameCommandAt, instance, cmd);
  EXPECT_EQ(FrameCommands(1), (std::vector<uint32_t>{a2, p3}));
  // A frame past the table drops its command.
  Call<Thiscall, void(uint32_t, uint16_t)>(kSwfSetLoadingFrameAt, instance, 3);
  const uint32_t late = Command(kSwfPlaceObject);
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfAddFrameCommandAt, instance, late);
  EXPECT_EQ(freed.back(), late);
}

TEST_F(SpriteRegistriesTest, FrameLabelsAndAdvance) {
  Call<Thiscall, void(uint32_t, uint16_t)>(kSwfSetLoadingFrameAt, instance, 2);
  Call<Thiscall, void(uint32_t, uint32_t)>(kSwfSetFrameLabelAt, instance, AllocString("Options"));
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t, uint32_t)>(kSwfFindFrameLabelAt, instance, AllocString("options"))), 2);
  EXPECT_EQ((Call<Thiscall, uint16_t(uint32_t, uint32_t)>(kSwfFindFrameLabelAt, instance, AllocString("exit"))), 0xFFFF);
  SwfSpriteInstance& s = memory::Ref<SwfSpriteInstance>(instance);
  s.nextFrame = 2;
  Call<Thiscall, void(uint32_t)>(kSwfAdvanceFrameAt, instance);
  EXPECT_EQ(s.currentFrame, 2);
  EXPECT_EQ(s.nextFrame, 3);
  Call<Thiscall, void(uint32_t)>(kSwfAdvanceFrameAt, instance);
  EXPECT_EQ(s.currentFrame, 0);
  EXPECT_EQ(s.nextFrame, 1);
}

TEST_F(SpriteRegistriesTest, ParseIntListRepeatsTheLastItem) {
  const uint32_t values = Alloc(16);
  memory::FillGuest(values, 0xAB, 16);
  const uint32_t text = AllocString("5, 7");
  Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(kParseIntListAt, values, 3, text);
  EXPECT_EQ(memory::Load32(values), 5u);
  EXPECT_EQ(memory::Load32(values + 4), 7u);
  EXPECT_EQ(memory::Load32(values + 8), 7u);
  EXPECT_EQ(memory::Load32(values + 12), 0xABABABABu);
  EXPECT_EQ(Text(text), "5, 7");
}

TEST_F(SpriteRegistriesTest, ParseNameListCutsLongItemsToTheirSlot) {
  const uint32_t slots = Alloc(96);
  memory::FillGuest(slots, 0xCD, 96);
  const std::string longName(40, 'q');
  Call<Cdecl, void(uint32_t, int32_t, uint32_t)>(kParseNameListAt, slots, 2, AllocString("ab," + longName));
  EXPECT_EQ(Text(slots), "ab");
  EXPECT_EQ(Text(slots + 32), std::string(31, 'q'));
  EXPECT_EQ(memory::Load8(slots + 64), 0xCD);
}

TEST_F(SpriteRegistriesTest, SetVariableStoresTheMissingTextForNoValue) {
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint8_t)>(kSwfSetVariableAt, instance, AllocString("name"),
                                                                AllocString("Ada"), 0);
  const uint32_t node = memory::Ref<SwfSpriteInstance>(instance).variables;
  EXPECT_EQ(Text(memory::Ref<SwfVariableNode>(node).value), "Ada");
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t, uint8_t)>(kSwfSetVariableAt, instance, AllocString("NAME"), 0, 0);
  // The stand-in for the missing-value text is empty, which a variable holds as null.
  EXPECT_EQ(memory::Ref<SwfVariableNode>(node).value, 0u);
  EXPECT_EQ(memory::Ref<SwfVariableNode>(node).next, 0u);
}

}  // namespace
}  // namespace frontend
