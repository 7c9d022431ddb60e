// Our own layer of the console's Direct3D 8 library: the device entry points the title
// calls that are not replaced by host overrides. They act on the host device state.

#include <algorithm>
#include "title/libs/entries.h"

#include "host/gpu/d3d8.h"
#include "host/runtime/bind.h"
#include "host/runtime/memory.h"

namespace d3d8 {

void GetScissors(uint32_t count, uint32_t exclusive, uint32_t rects) {
  d3d::GetScissors(count, exclusive, rects);
}
GUEST_ROUTINE(libs::kGetScissorsAt, GetScissors, guest::Stdcall);

// Render state 149, the z bias, has no setter of its own.
void SetZBias(uint32_t value) { d3d::SetRenderState(149, value); }
GUEST_ROUTINE(libs::kSetZBiasAt, SetZBias, guest::Stdcall);

// Selects the program at an instruction slot with the title's sixteen attribute entries
// {stream, offset, type, 0}.
void SelectVertexShaderDirect(uint32_t attributes, uint32_t slot) {
  d3d::SelectVertexShaderDirect(attributes, slot);
}
GUEST_ROUTINE(libs::kSelectVertexShaderDirectAt, SelectVertexShaderDirect, guest::Stdcall);

void SetPixelShaderProgram(uint32_t definition) { d3d::SetPixelShaderProgram(definition); }
GUEST_ROUTINE(libs::kSetPixelShaderProgramAt, SetPixelShaderProgram, guest::Stdcall);

// (first register 0..191, data, count of 32-bit words): four words a register.
void SetVertexConstantsShadowed(uint32_t reg, uint32_t data, uint32_t words) {
  d3d::SetVertexConstants(reg, data, words / 4);
}
GUEST_ROUTINE(0x17D690, SetVertexConstantsShadowed, guest::Stdcall);

void SetVertexData2f(uint32_t reg, float x, float y) { d3d::SetVertexData4f(reg, x, y, 0.0f, 1.0f); }
GUEST_ROUTINE(0x17D0D0, SetVertexData2f, guest::Stdcall);

void SetVertexData4f(uint32_t reg, float x, float y, float z, float w) {
  d3d::SetVertexData4f(reg, x, y, z, w);
}
GUEST_ROUTINE(0x17D110, SetVertexData4f, guest::Stdcall);

// The library checks its own build against the device here; ours has nothing to check.
void DeviceCheckStub() {}
GUEST_ROUTINE(libs::kDeviceCheckStubAt, DeviceCheckStub, guest::Stdcall);

void SetPushBufferSize(uint32_t size, uint32_t kickoff) { d3d::SetPushBufferSize(size, kickoff); }
GUEST_ROUTINE(libs::kSetPushBufferSizeAt, SetPushBufferSize, guest::Stdcall);

// Fills the field status {field, vertical-blank count}.
void GetDisplayFieldStatus(uint32_t status) {
  if (!status) return;
  uint32_t count = d3d::VerticalBlankCount();
  memory::Store32(status + 0, (count & 1) ? 2 : 1);  // odd and even fields alternate
  memory::Store32(status + 4, count);
}
GUEST_ROUTINE(libs::kGetDisplayFieldStatusAt, GetDisplayFieldStatus, guest::Stdcall);

}  // namespace d3d8
