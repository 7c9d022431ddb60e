/*
 * Checks the device entry points against a real host device whose clock the test controls. Some
 * calls go through the guest addresses with Call, which exercises the binding and the stdcall
 * argument passing, and others call the C++ functions directly. Effects are then read from
 * d3d::CurrentDevice() or from guest memory. Where c.esp is compared, an unchanged value means the
 * callee removed its own arguments, as stdcall requires.
 */
#include "title/libs/d3d8_device.h"

#include <gtest/gtest.h>

#include "host/gpu/d3d8.h"
#include "host/kernel/allocators.h"
#include "host/testing/guest_test.h"
#include "title/libs/entries.h"

namespace d3d8 {
namespace {

// Host services are installed before the device is created and cleared after it is destroyed, so
// the device never outlives the clock it was given. Clearing them also drops the lambda that
// points into this fixture.
class D3d8DeviceTest : public testing_guest::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    d3d::HostServices s;
    // Reads the member at every call, so a case moves time just by assigning to now.
    s.clock = [this] { return now; };
    // Returns at once, so nothing waits in real time.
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
  // Host time in seconds.
  double now = 0;
};

// Register 2 is set before register 0, and both must land in the same vertex: 16 registers of 4
// floats, 64 in all. Register r's component k sits at r * 4 + k, so index 9 is register 2's y.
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

// Twelve words make three registers from 190 on, but the last register is 191. The data word at
// index i holds i, so register 191's fourth component is word 4 + 3 = 7.
TEST_F(D3d8DeviceTest, ShadowedConstantsZBiasAndFieldStatus) {
  uint32_t data = Alloc(64);
  for (int i = 0; i < 16; ++i) memory::StoreF32(data + 4 * i, float(i));
  // Two registers (eight words) at 190; a third would not fit.
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(0x17D690, 190u, data, 12u);
  d3d::Device* d = d3d::CurrentDevice();
  EXPECT_EQ(d->state.vertex_constants[191][3], 7.0f);
  SetZBias(0x10);
  // The render states lie in guest memory as one 32-bit word each, indexed by state number.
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

// The scissor state reads back as it was set; the selection of a resident program and of a
// pixel-shader definition reach the device through the library's entries.
TEST_F(D3d8DeviceTest, ScissorsShadersAndPixelProgramsThroughTheLibraryEntries) {
  const uint32_t rects = Alloc(32);
  const int32_t edges[8] = {3, 5, 300, 200, 7, 11, 13, 17};
  for (uint32_t i = 0; i < 8; ++i) memory::Store32(rects + 4 * i, uint32_t(edges[i]));
  d3d::SetScissors(2, 1, rects);
  // count and exclusive are addresses the routine writes to. The output has 8 bytes more than two
  // rectangles need, so an overrun would damage the 0x5A fill at offset 32.
  const uint32_t count = Alloc(4), exclusive = Alloc(4), out = AllocFilled(40, 0x5A);
  const uint32_t esp = c.esp;
  Call<guest::Stdcall, void(uint32_t, uint32_t, uint32_t)>(libs::kGetScissorsAt, count, exclusive, out);
  EXPECT_EQ(c.esp, esp);
  EXPECT_EQ(memory::Load32(count), 2u);
  EXPECT_EQ(memory::Load32(exclusive), 1u);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(int32_t(memory::Load32(out + 4 * i)), edges[i]) << i;
  EXPECT_EQ(memory::Load32(out + 32), 0x5A5A5A5Au);

  d3d::Device* d = d3d::CurrentDevice();
  // An instruction is four words, so slot 5 starts at word 20. The bit set in its last word ends
  // the program, which is why the selected program is 4 words long.
  d->program_memory[5 * 4 + 3] = 1;  // a one-instruction program at slot 5
  const uint32_t attributes = Alloc(16 * 16);
  // Fills entry 2 of sixteen, 16 bytes apiece: stream 1, offset 12, type 0x42.
  memory::Store32(attributes + 16 * 2, 1), memory::Store32(attributes + 16 * 2 + 4, 12), memory::Store32(attributes + 16 * 2 + 8, 0x42);
  Call<guest::Stdcall, void(uint32_t, uint32_t)>(libs::kSelectVertexShaderDirectAt, attributes, 5u);
  EXPECT_EQ(c.esp, esp);
  // The handle carries the slot above its low byte: slot 5 gives 0x501.
  EXPECT_EQ(d->state.vertex_shader_handle, (5u << 8) | 1);
  ASSERT_TRUE(d->state.vertex_shader);
  EXPECT_EQ(d->state.vertex_shader->program.size(), 4u);
  EXPECT_EQ(d->state.vertex_shader->inputs[2].offset, 12u);
  EXPECT_EQ(d->state.vertex_shader->inputs[2].stream, 1);

  const uint32_t definition = Alloc(512);
  for (uint32_t i = 0; i < 512; i += 4) memory::Store32(definition + i, 0x100 + i);
  Call<guest::Stdcall, void(uint32_t)>(libs::kSetPixelShaderProgramAt, definition);
  EXPECT_EQ(c.esp, esp);
  ASSERT_TRUE(d->state.pixel_shader);
  EXPECT_EQ(d->state.pixel_shader->handle, definition);
  // A definition address of 0 deselects the pixel shader.
  Call<guest::Stdcall, void(uint32_t)>(libs::kSetPixelShaderProgramAt, 0u);
  EXPECT_FALSE(d->state.pixel_shader);
}

}  // namespace
}  // namespace d3d8
