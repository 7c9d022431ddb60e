/*
 * Drives the context stack through its guest entries and inspects the records, the current-context
 * address and the mask cache directly. The fixture builds matrices and colour terms as rising runs
 * from a base, so each expected value shows which word it came from.
 */
#include "title/frontend/draw_context.h"

#include "gtest/gtest.h"
#include "host/runtime/memory.h"
#include "title/frontend/entries.h"
#include "title/frontend/swf_testing.h"

namespace frontend {
namespace {

using guest::Cdecl;

class DrawContextTest : public swf_testing::SwfTest {
 protected:
  uint32_t Matrix(float base) {
    const uint32_t m = Alloc(sizeof(SwfMatrix));
    memory::Ref<SwfMatrix>(m) = SwfMatrix{base, base + 1, base + 2, base + 3, base + 4, base + 5};
    return m;
  }
  uint32_t Terms(float base) {
    const uint32_t t = Alloc(sizeof(SwfColorTransform));
    for (uint32_t i = 0; i < 8; ++i) memory::Ref<float>(t + 4 * i) = base + float(i);
    // A marker outside the eight terms, which shows whether a copy runs on into the flag.
    memory::Ref<SwfColorTransform>(t).scaleAdds = 0x5A;
    return t;
  }
  // The literal 68 pins the record size the guest layout uses, independently of sizeof.
  SwfDrawContext& At(uint32_t i) { return memory::Ref<SwfDrawContext>(SwfDisplayRecords + i * 68); }
  uint8_t Push(uint32_t list, uint32_t entry, uint32_t m, uint32_t t) {
    return Call<Cdecl, uint8_t(uint32_t, uint32_t, uint32_t, uint32_t)>(kSwfDrawContextPushAt, list, entry, m, t);
  }
  // The first argument is ignored by Pop, so an arbitrary value is passed.
  void Pop(uint32_t m, uint32_t t) { Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kSwfDrawContextPopAt, 0x77u, m, t); }
  void Reset(uint32_t list, uint32_t m, uint32_t t) {
    Call<Cdecl, void(uint32_t, uint32_t, uint32_t)>(kSwfDrawContextResetAt, list, m, t);
  }
  // Plants values that differ from the dropped state, so a cache that was not cleared shows up.
  void PlantCache() {
    SwfMaskContext = 0x4321;
    SwfMaskDepth = 9;
  }
  void ExpectCacheDropped() {
    EXPECT_EQ(SwfMaskContext, 0u);
    EXPECT_EQ(SwfMaskDepth, -1);
  }
};

// Dirties the first and last records beforehand, so a loop that stops one short would fail.
TEST_F(DrawContextTest, InitGivesEveryRecordIdentity) {
  At(0).matrix.a = 7.0f;
  At(127).colorTransform.addAlpha = 3.0f;
  At(127).matrix.ty = 5.0f;
  Call<Cdecl, void()>(kSwfDrawContextInitAt);
  for (uint32_t i : {0u, 127u}) {
    EXPECT_EQ(At(i).matrix.a, 1.0f);
    EXPECT_EQ(At(i).matrix.d, 1.0f);
    EXPECT_EQ(At(i).matrix.ty, 0.0f);
    EXPECT_EQ(At(i).colorTransform.mulAlpha, 1.0f);
    EXPECT_EQ(At(i).colorTransform.addAlpha, 0.0f);
  }
}

TEST_F(DrawContextTest, ResetPushAndPopMoveThroughTheRecords) {
  At(1).matrix.tx = 66.0f;  // kept when a push gives no matrix
  At(1).colorTransform.scaleAdds = 0x33;
  PlantCache();
  Reset(0x6100, Matrix(10), Terms(20));
  ExpectCacheDropped();
  EXPECT_EQ(SwfCurrentContext, SwfDisplayRecords);
  EXPECT_EQ(At(0).displayList, 0x6100u);
  EXPECT_EQ(At(0).entry, 0u);
  EXPECT_EQ(At(0).matrix.ty, 15.0f);
  EXPECT_EQ(At(0).colorTransform.addAlpha, 27.0f);
  PlantCache();
  // The zero matrix must leave the 66 planted in record 1, while the terms 40 to 47 are copied in.
  EXPECT_EQ(Push(0x6200, 0x6300, 0, Terms(40)), 1);
  ExpectCacheDropped();
  EXPECT_EQ(SwfCurrentContext, SwfDisplayRecords + 68);
  EXPECT_EQ(At(0).entry, 0x6300u);
  EXPECT_EQ(At(1).displayList, 0x6200u);
  EXPECT_EQ(At(1).matrix.tx, 66.0f);
  EXPECT_EQ(At(1).colorTransform.mulRed, 40.0f);
  EXPECT_EQ(At(1).colorTransform.addAlpha, 47.0f);
  EXPECT_EQ(At(1).colorTransform.scaleAdds, 0x33);  // only the eight terms are copied
  const uint32_t m = Matrix(0), t = Terms(0);
  PlantCache();
  Pop(m, t);
  ExpectCacheDropped();
  EXPECT_EQ(SwfCurrentContext, SwfDisplayRecords);
  EXPECT_EQ(memory::Ref<SwfMatrix>(m).a, 10.0f);
  EXPECT_EQ(memory::Ref<SwfMatrix>(m).ty, 15.0f);
  // Pop returns record 0's terms, not those of the record being left: 20 in the first word and 20
  // + 7 = 27 in the eighth, at byte 28.
  EXPECT_EQ(memory::Ref<float>(t), 20.0f);
  EXPECT_EQ(memory::Ref<float>(t + 28), 27.0f);
  EXPECT_EQ(memory::Ref<SwfColorTransform>(t).scaleAdds, 0x5A);
}

TEST_F(DrawContextTest, PushRefusesPastTheLastRecord) {
  Reset(0x6100, 0, 0);
  // Reset uses record 0, so 127 pushes fill the remaining records.
  for (uint32_t i = 1; i < 128; ++i) ASSERT_EQ(Push(0x6000 + i, 0x7000 + i, 0, 0), 1) << i;
  EXPECT_EQ(SwfCurrentContext, SwfDisplayRecords + 127 * 68);
  PlantCache();
  EXPECT_EQ(Push(0x6999, 0x7999, Matrix(1), Terms(1)), 0);
  EXPECT_EQ(SwfCurrentContext, SwfDisplayRecords + 127 * 68);
  // A refused Push must not store its entry, 0x7999, in the last record.
  EXPECT_EQ(At(127).entry, 0u);
  EXPECT_EQ(SwfMaskContext, 0x4321u);  // nothing changed
  // The word just past the array must be untouched too.
  EXPECT_EQ(memory::Load32(SwfDisplayRecords + 128 * 68), 0u);
}

}  // namespace
}  // namespace frontend
