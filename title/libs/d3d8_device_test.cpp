#include "title/libs/d3d8_device.h"

#include <gtest/gtest.h>

#include "host/gpu/d3d8.h"
#include "host/kernel/allocators.h"
#include "host/testing/guest_test.h"
#include "title/libs/entries.h"

namespace d3d8 {
namespace {

class D3d8DeviceTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    d3d::HostServices s;
    s.clock = [this] { return now; };
    s.sleep = [](double) {};
    d3d::SetHostServices(s);
    uint32_t params = Alloc(64), word = Alloc(4);
    d3d::CreateDevice(0, 1, 0, 0x40, params, word);
  }
  void TearDown() override {
    d3d::DestroyDevice();
    d3d::SetHostServices({});
    memory::ResetAllocatorsForTests();
    GuestTest::TearDown();
  }
  double now = 0;
};

TEST_F(D3d8DeviceTest, ImmediateAttributesThroughTheLibraryEntries) {
  d3d::Begin(8);
  const uint32_t esp = c.esp;
  Call<guest::Stdcall, void(uint32_t, float, float, float, float)>(0x17D110, 2u, 1.0f, 0.5f, 0.25f, 1.0f);
  Call<guest::Stdcall, void(uint32_t, float, float)>(0x17D0D0, 0u, 3.0f, 4.0f);
  EXPECT_EQ(c.esp, esp);
  d3d::Device* d = d3d::CurrentDevice();
  ASSERT_EQ(d->immediate.size(), 64u);
  EXPECT_EQ(d->immediate[0], 3.0f);
  EXPECT_EQ(d->immediate[2], 0.0f);  // SetVertexData2f fills z = 0, w = 1
  EXPECT_EQ(d->immediate[3], 1.0f);
  EXPECT_EQ(d->immediate[2 * 4 + 1], 0.5f);
  d3d::End();
}

TEST_F(D3d8DeviceTest, ShadowedConstantsZBiasAndFieldStatus) {
  uint32_t data = Alloc(64);
  for (int i = 0; i < 16; ++i) memory::StoreF32(data + 4 * i, float(i));
  // Two registers (eight words) at 190; a third would not fit.
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17D690, 190u, data, 12u);
  d3d::Device* d = d3d::CurrentDevice();
  EXPECT_EQ(d->state.vertex_constants[191][3], 7.0f);
  SetZBias(0x10);
  EXPECT_EQ(memory::Load32(d3d::kRenderStateTable + 4 * 149), 0x10u);
  const uint32_t esp = c.esp;
  Call<guest::Stdcall, void()>(libs::kDeviceCheckStubAt);  // the device creation's first library call
  EXPECT_EQ(c.esp, esp);
  SetPushBufferSize(0x100000, 0x8000);
  EXPECT_EQ(d->push_buffer_size, 0x100000u);
  now = 2.0;
  uint32_t status = Alloc(8);
  GetDisplayFieldStatus(status);
  EXPECT_EQ(memory::Load32(status + 4), 120u);  // 60 vertical blanks a second
}

}  // namespace
}  // namespace d3d8
