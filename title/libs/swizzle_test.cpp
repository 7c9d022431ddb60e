#include "title/libs/swizzle.h"

#include <gtest/gtest.h>

#include "host/gpu/resource.h"
#include "host/testing/guest_test.h"

namespace swizzle {
namespace {

class SwizzleLibTest : public testing_guest::GuestTest {};

TEST_F(SwizzleLibTest, SwizzleRectPlacesRowsInMortonOrder) {
  // A 3 x 2 source rectangle (pitch 8) into a 4 x 4 one-byte texture at (1, 2).
  uint32_t src = Alloc(16), dst = Alloc(16), rect = Alloc(16), point = Alloc(8);
  for (int i = 0; i < 16; ++i) memory::Store8(src + i, uint8_t(0x10 + i));
  int32_t r[4] = {0, 0, 3, 2};
  memory::CopyToGuest(rect, r, 16);
  memory::Store32(point, 1), memory::Store32(point + 4, 2);
  const uint32_t esp = c.esp;
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x18FDE2, src, 8u, rect, dst, 4u, 4u, point, 1u);
  EXPECT_EQ(c.esp, esp);
  gpu::Swizzler s(4, 4);
  EXPECT_EQ(memory::Load8(dst + s.Offset(1, 2)), 0x10);
  EXPECT_EQ(memory::Load8(dst + s.Offset(3, 2)), 0x12);
  EXPECT_EQ(memory::Load8(dst + s.Offset(1, 3)), 0x18);
  EXPECT_EQ(memory::Load8(dst + s.Offset(0, 0)), 0);
  // Texels that fall outside the destination are dropped, not written past it.
  memory::Store32(point, 3);
  SwizzleRect(src, 8, rect, dst, 4, 4, point, 1);
  EXPECT_EQ(memory::Load8(dst + 16), 0);
}

TEST_F(SwizzleLibTest, SetTextureHeaderDescribesCallerMemory) {
  uint32_t header = Alloc(20);
  // An 8-bit linear plane of 100 x 60 with pitch 128, as the movie planes are built.
  uint32_t size = SetTextureHeader(100, 60, 1, 0, 19, 0, header, 0x00400000, 128);
  EXPECT_EQ(size, 128u * 60);
  auto d = gpu::DecodeResourceHeader(header);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->data, 0x00400000u);
  EXPECT_EQ(d->width, 100u);
  EXPECT_EQ(d->height, 60u);
  EXPECT_EQ(d->pitch, 128u);
  EXPECT_TRUE(d->linear);
  EXPECT_EQ(memory::Load32(header) & 0xFFFF, 1u);
}

}  // namespace
}  // namespace swizzle
