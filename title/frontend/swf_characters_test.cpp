#include "title/frontend/swf_characters.h"

#include <vector>

#include "title/frontend/entries.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Thiscall;

class SwfCharactersTest : public swf_testing::SwfTest {
 protected:
  void SetUp() override {
    SwfTest::SetUp();
    PlantF32(kSwfUnit.kAddress, 1.0f);
    list = Alloc(sizeof(SwfDisplayList));
  }
  uint32_t Character(uint16_t id) {
    const uint32_t ch = Alloc(sizeof(SwfCharacter));
    return Call<Thiscall, uint32_t(uint32_t, int32_t, uint16_t)>(kSwfCharacterConstructAt, ch, kSwfShape, id);
  }
  void Place(uint32_t ch, uint16_t depth, uint32_t matrix, uint32_t cxform, uint16_t clip = 0) {
    Call<Thiscall, void(uint32_t, uint32_t, uint16_t, uint32_t, uint32_t, int32_t, uint16_t)>(
        kSwfDisplayListPlaceAt, list, ch, depth, matrix, cxform, 0, clip);
  }
  // (depth, character) of every entry in order.
  std::vector<std::pair<int, uint32_t>> Entries() {
    std::vector<std::pair<int, uint32_t>> out;
    for (uint32_t e = memory::Ref<SwfDisplayList>(list).head; e != 0; e = memory::Ref<SwfDisplayEntry>(e).next)
      out.push_back({memory::Ref<SwfDisplayEntry>(e).depth, memory::Ref<SwfDisplayEntry>(e).character});
    return out;
  }
  uint32_t list = 0;
};

TEST_F(SwfCharactersTest, PlacingKeepsOneEntryADepthInOrder) {
  const uint32_t a = Character(1), b = Character(2), c2 = Character(3);
  Place(a, 5, 0x100, 0x200);
  Place(b, 2, 0x110, 0x210);
  Place(c2, 5, 0x120, 0x220);
  using E = std::vector<std::pair<int, uint32_t>>;
  EXPECT_EQ(Entries(), (E{{2, b}, {5, c2}}));
  EXPECT_EQ(poolFreed.size(), 1u);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint16_t)>(kSwfDisplayListRemoveAt, list, 0, 2)), b);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t, uint16_t)>(kSwfDisplayListRemoveAt, list, 0, 9)), 0u);
  EXPECT_EQ(Entries(), (E{{5, c2}}));
}

TEST_F(SwfCharactersTest, AMoveTakesWhatItLacksFromTheEntryAtItsDepth) {
  const uint32_t a = Character(1);
  Place(a, 4, 0x100, 0x200, 9);
  Place(0, 4, 0x180, 0);
  const SwfDisplayEntry& e = memory::Ref<SwfDisplayEntry>(memory::Ref<SwfDisplayList>(list).head);
  EXPECT_EQ(e.character, a);
  EXPECT_EQ(e.matrix, 0x180u);
  EXPECT_EQ(e.colorTransform, 0x200u);
  EXPECT_EQ(e.clipDepth, 9);
  EXPECT_EQ(e.next, 0u);
  // A move at an empty depth changes nothing.
  Place(0, 7, 0x190, 0);
  EXPECT_EQ(Entries().size(), 1u);
  EXPECT_EQ(poolFreed.size(), 2u);
}

TEST_F(SwfCharactersTest, ColorTransformClampsEveryChannel) {
  const uint32_t t = Alloc(sizeof(SwfColorTransform));
  memory::Ref<SwfColorTransform>(t) = {2.0f, 1.0f, 0.5f, 2.0f, 100.0f, -20.0f, 3.5f, -400.0f, 0, {}};
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint8_t)>(kSwfColorTransformApplyRedAt, t, 100)), 255);   // 300
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint8_t)>(kSwfColorTransformApplyGreenAt, t, 10)), 0);    // -10
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint8_t)>(kSwfColorTransformApplyBlueAt, t, 21)), 14);    // 13.999
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint8_t)>(kSwfColorTransformApplyAlphaAt, t, 150)), 0);   // -100
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint32_t)>(kSwfColorTransformApplyAt, t, 0xC8100A15u)), 0x0084000Eu);  // 0, 132, 0, 14
  memory::Ref<SwfColorTransform>(t).scaleAdds = 1;
  memory::Ref<SwfColorTransform>(t).addRed = 0.5f;  // 0.5 x 256
  EXPECT_EQ((Call<Thiscall, uint8_t(uint32_t, uint8_t)>(kSwfColorTransformApplyRedAt, t, 0)), 128);
}

TEST_F(SwfCharactersTest, MultiplyMayWriteOverAnOperand) {
  const uint32_t p = Alloc(sizeof(SwfMatrix)), q = Alloc(sizeof(SwfMatrix)), r = Alloc(sizeof(SwfMatrix));
  const SwfMatrix mp = {2.0f, 1.0f, 3.0f, 4.0f, 5.0f, 6.0f}, mq = {1.0f, 2.0f, 0.5f, 1.5f, 10.0f, 20.0f};
  memory::Ref<SwfMatrix>(p) = mp;
  memory::Ref<SwfMatrix>(q) = mq;
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfMatrixMultiplyAt, p, r, q);
  // a = 2*1 + 3*2, b = 1*1 + 4*2, c = 2*0.5 + 3*1.5, d = 1*0.5 + 4*1.5, tx = 2*10 + 3*20 + 5, ty = 10 + 80 + 6.
  const SwfMatrix expect = {8.0f, 9.0f, 5.5f, 6.5f, 85.0f, 96.0f};
  EXPECT_EQ(memcmp(&memory::Ref<SwfMatrix>(r), &expect, sizeof expect), 0);
  Call<Thiscall, void(uint32_t, uint32_t, uint32_t)>(kSwfMatrixMultiplyAt, p, p, q);
  EXPECT_EQ(memcmp(&memory::Ref<SwfMatrix>(p), &expect, sizeof expect), 0);
}

TEST_F(SwfCharactersTest, CharacterListFindsTheNewestDefinition) {
  const uint32_t movie = Alloc(sizeof(SwfMovie));
  const uint32_t older = Character(4), newer = Character(4), other = Character(5);
  for (uint32_t ch : {older, other, newer}) Call<Thiscall, void(uint32_t, uint32_t)>(kSwfAddCharacterAt, movie, ch);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfFindCharacterAt, movie, 4)), newer);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfFindCharacterAt, movie, 5)), other);
  EXPECT_EQ((Call<Thiscall, uint32_t(uint32_t, uint16_t)>(kSwfFindCharacterAt, movie, 6)), 0u);
}

}  // namespace
}  // namespace frontend
