#pragma once
// Device entry points of our Direct3D 8 library layer that act on the host device state.

#include <cstdint>

namespace d3d8 {

void GetScissors(uint32_t count, uint32_t exclusive, uint32_t rects);
void SetZBias(uint32_t value);
void SelectVertexShaderDirect(uint32_t attributes, uint32_t slot);
void SetPixelShaderProgram(uint32_t definition);
void SetVertexConstantsShadowed(uint32_t reg, uint32_t data, uint32_t words);
void SetVertexData2f(uint32_t reg, float x, float y);
void SetVertexData4f(uint32_t reg, float x, float y, float z, float w);
void DeviceCheckStub();
void SetPushBufferSize(uint32_t size, uint32_t kickoff);
void GetDisplayFieldStatus(uint32_t status);

}  // namespace d3d8
