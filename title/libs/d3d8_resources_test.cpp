/*
 * Checks resource creation, locking, description and release with allocation replaced by the
 * fixture's own. Some calls go through the guest addresses and others straight to the C++
 * functions. Headers are read back from guest memory, where the low 16 bits of the first word are
 * the reference count and offset 4 holds the data address. Frees are only recorded, so a case can
 * compare exactly which addresses were released and in what order.
 */
#include "title/libs/d3d8_resources.h"

#include <gtest/gtest.h>

#include "host/gpu/d3d8.h"
#include "host/gpu/resource.h"
#include "host/testing/guest_test.h"
#include "title/libs/entries.h"

namespace d3d8 {
namespace {

// No device is created; these routines need only the allocation services. They are cleared in
// TearDown because the lambdas point into the fixture.
class D3d8ResourcesTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    d3d::HostServices s;
    s.allocate = [this](uint32_t size, uint32_t align) {
      uint32_t a = Alloc(size, align);
      allocated.push_back(a);
      return a;
    };
    // The block stays readable after a free, since the address is only noted.
    s.free = [this](uint32_t a) { freed.push_back(a); };
    d3d::SetHostServices(s);
  }
  void TearDown() override {
    d3d::SetHostServices({});
    GuestTest::TearDown();
  }
  // Addresses in the order they were handed out and given back.
  std::vector<uint32_t> allocated, freed;
};

TEST_F(D3d8ResourcesTest, BuffersAreCreatedLockedAndFreedAtTheLastRelease) {
  uint32_t vb = Call<guest::Stdcall, uint32_t(uint32_t)>(0x17CCA0, 0xC0000u);
  ASSERT_NE(vb, 0u);
  EXPECT_EQ(gpu::TypeOf(memory::Load32(vb)), gpu::ResourceType::kVertexBuffer);
  uint32_t data = Call<guest::Stdcall, uint32_t(uint32_t, uint32_t)>(0x17CCF0, vb, 0u);
  EXPECT_EQ(data, memory::Load32(vb + 4));
  uint32_t ib = Call<guest::Stdcall, uint32_t(uint32_t)>(0x17CC60, 64u);
  EXPECT_EQ(gpu::TypeOf(memory::Load32(ib)), gpu::ResourceType::kIndexBuffer);
  // The count goes from 1 to 2, the first release brings it back to 1 and frees nothing, and the
  // second reaches 0.
  EXPECT_EQ(AddRefResource(vb), 2u);
  EXPECT_EQ((Call<guest::Stdcall, uint32_t(uint32_t)>(0x17F0B0, vb)), 1u);
  EXPECT_TRUE(freed.empty());
  EXPECT_EQ(ReleaseResource(vb), 0u);
  // The data block goes before the header that holds its address.
  EXPECT_EQ(freed, (std::vector<uint32_t>{data, vb}));
  // A header the title built itself is never freed by us.
  uint32_t own = Alloc(12);
  // A count of 1 and the palette type, without the library-owned flag.
  memory::Store32(own, 0x00030001);
  EXPECT_EQ(ReleaseResource(own), 0u);
  EXPECT_EQ(freed.size(), 2u);
}

TEST_F(D3d8ResourcesTest, TexturesLockDescribeAndGiveTheirLevels) {
  // A level count of 0 asks for the full chain.
  uint32_t t = CreateTextureResource(64, 32, 1, 0, 0, gpu::kFmtA8R8G8B8, kResourceTexture);
  ASSERT_NE(t, 0u);
  auto d = gpu::DecodeResourceHeader(t);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->levels, 7u);  // 64 x 32 down to 1 x 1
  uint32_t locked = Alloc(8);
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(0x17F740, t, 1u, locked, 0u, 0u);
  // Level 1 is 32 x 16, so a row is 128 bytes, and it starts after level 0's 64 * 32 * 4 = 8192
  // bytes.
  EXPECT_EQ(memory::Load32(locked), 32u * 4);
  EXPECT_EQ(memory::Load32(locked + 4), d->data + 64u * 32 * 4);
  // Level 2's whole surface record, over one whose every byte was set.
  uint32_t desc = AllocFilled(28);
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17F6E0, t, 2u, desc);
  const SurfaceDesc level2 = memory::Ref<SurfaceDesc>(desc);
  EXPECT_EQ(level2.format, uint32_t(gpu::kFmtA8R8G8B8));
  EXPECT_EQ(level2.type, kResourceSurface);
  EXPECT_EQ(level2.usage, 0u);
  EXPECT_EQ(level2.size, 16u * 8 * 4);
  EXPECT_EQ(level2.multisample, 0u);
  EXPECT_EQ(level2.width, 16u);
  EXPECT_EQ(level2.height, 8u);
  uint32_t s = GetSurfaceLevel(t, 1);
  EXPECT_EQ(memory::Load32(t) & 0xFFFF, 2u);  // the level holds its texture
  Call<guest::Stdcall, void(uint32_t, uint32_t)>(0x17F800, s, desc);
  // Offset 20 is the description's width: the surface made from level 1 reports 32, not the
  // texture's 64.
  EXPECT_EQ(memory::Load32(desc + 20), 32u);
  EXPECT_EQ(memory::Load32(desc + 0), uint32_t(gpu::kFmtA8R8G8B8));
  // Releasing the surface also gives back its reference on the texture, whose count returns to 1.
  EXPECT_EQ(ReleaseResource(s), 0u);
  EXPECT_EQ(memory::Load32(t) & 0xFFFF, 1u);
  // A linear texture locks rows by rectangle.
  uint32_t lin = CreateTextureResource(320, 240, 1, 1, 0, gpu::kFmtLinA8R8G8B8, kResourceTexture);
  uint32_t rect = Alloc(16);
  // Left 10 and top 2; the other two edges are not needed for the address.
  memory::Store32(rect, 10), memory::Store32(rect + 4, 2);
  LockTextureRect(lin, 0, locked, rect, 0);
  EXPECT_EQ(memory::Load32(locked), 1280u);
  EXPECT_EQ(memory::Load32(locked + 4), memory::Load32(lin + 4) + 2 * 1280 + 40);
  // A format the table does not know yields no resource.
  EXPECT_EQ(CreateTextureResource(64, 64, 1, 1, 0, 0x7F, kResourceTexture), 0u);
}

TEST_F(D3d8ResourcesTest, PalettesRegisterAndContiguousMemory) {
  uint32_t p = Call<guest::Stdcall, uint32_t(uint32_t)>(0x17CD40, 0u);
  ASSERT_NE(p, 0u);
  // The mask picks the type bits, and the value is the palette type.
  EXPECT_EQ(memory::Load32(p) & 0x00070000u, 0x00030000u);
  EXPECT_EQ((Call<guest::Stdcall, uint32_t(uint32_t, uint32_t)>(0x17CDA0, p, 0u)), memory::Load32(p + 4));
  uint32_t header = Alloc(12);
  // The header starts with the offset 3072 and ends with the address 0x80100C00.
  memory::Store32(header + 4, 1024 * 3);
  Call<guest::Stdcall, void(uint32_t, uint32_t)>(0x17F190, header, 0x80100000u);
  EXPECT_EQ(memory::Load32(header + 4), 0x80100000u + 3072);
  // The alignment of 0 passed here is raised to a page.
  uint32_t block = Call<guest::Stdcall, uint32_t(uint32_t, uint32_t)>(0x17F840, 409600u, 0u);
  EXPECT_NE(block, 0u);
  EXPECT_EQ(block % 4096, 0u);
  FreeContiguousMemory(block);
  EXPECT_EQ(freed.back(), block);
}

// A surface locks as level 0 of its own header: the pitch and the address of the rectangle's
// first texel; no surface, nothing written.
TEST_F(D3d8ResourcesTest, SurfacesLockThroughTheLibraryEntry) {
  // A linear 64-texel row of 4 bytes each gives the pitch of 256 used below.
  const uint32_t t = CreateTextureResource(64, 32, 1, 1, 0, gpu::kFmtLinA8R8G8B8, kResourceTexture);
  ASSERT_NE(t, 0u);
  const uint32_t s = GetSurfaceLevel(t, 0);
  ASSERT_NE(s, 0u);
  const uint32_t locked = AllocFilled(8, 0x5A), rect = Alloc(16);
  memory::Store32(rect, 6), memory::Store32(rect + 4, 3);
  const uint32_t esp = c.esp;
  // The flags value has no effect on the result.
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(libs::kLockSurfaceRectAt, s, locked, rect, 0xA0u);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::Load32(locked), 64u * 4);
  // Row 3 and column 6 lie 768 + 24 = 792 bytes into the data, which the surface shares with its
  // texture.
  EXPECT_EQ(memory::Load32(locked + 4), memory::Load32(t + 4) + 3 * 256 + 6 * 4);
  // Without a rectangle the lock gives the start of the level.
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(libs::kLockSurfaceRectAt, s, locked, 0u, 0u);
  EXPECT_EQ(memory::Load32(locked + 4), memory::Load32(t + 4));
  const uint32_t untouched = AllocFilled(8, 0x5A);
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t, uint32_t)>(libs::kLockSurfaceRectAt, 0u, untouched, rect, 0u);
  EXPECT_EQ(memory::Load32(untouched), 0x5A5A5A5Au);
  EXPECT_EQ(c.esp, esp);
}

}  // namespace
}  // namespace d3d8
