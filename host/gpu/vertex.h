#pragma once
// CPU vertex conversion: guest vertex streams in the console's element types become one
// interleaved host vertex buffer whose elements the host input assembler reads natively,
// with the conversion code that tells the generated vertex shader how to widen each one.
// Primitive types the host has no topology for (quads, fans, loops, polygons) become
// index lists.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/gpu/state.h"

namespace gpu {

// Host formats (DXGI_FORMAT numbers), so portable code can name them.
enum HostFormat : uint32_t {
  kHostUnknown = 0,
  kHostR32G32B32A32Float = 2,
  kHostR32G32B32Float = 6,
  kHostR16G16B16A16Snorm = 13,
  kHostR16G16B16A16Sint = 14,
  kHostR32G32Float = 16,
  kHostR8G8B8A8Unorm = 28,
  kHostR16G16Snorm = 37,
  kHostR16G16Sint = 38,
  kHostR32Float = 41,
  kHostR32Uint = 42,
  kHostR8G8Unorm = 49,
  kHostR16Snorm = 58,
  kHostR16Sint = 59,
  kHostR8Unorm = 61,
  kHostB8G8R8A8Unorm = 87,
};

struct ElementFormat {
  uint32_t host_format = 0;  // HostFormat
  uint32_t code = 0;         // conversion code read by the generated vertex shader
  uint32_t size = 0;         // bytes of the host element
};

// Guest element type to host format, conversion code and host byte size.
ElementFormat VertexElementSize(uint32_t type);
// Bytes one element of a guest type takes in a guest vertex (0 for unknown types).
uint32_t GuestElementSize(uint32_t type);

// The input registers a fixed-function vertex format describes: position 0, blend weights
// 1, normal 2, diffuse 3, specular 4, point size 6, coordinate set c at 9 + c, all on
// stream 0 in the format's order.
std::array<VertexInputRegister, kVertexInputCount> InputsFromVertexFormat(uint32_t handle);

// The vertices of one stream for one draw, copied out of guest memory at record time:
// vertex i of the draw starts at bytes[i * stride].
struct StreamBytes {
  std::span<const uint8_t> bytes;
  uint32_t stride = 0;
  bool bound = false;
};

struct HostElement {
  uint32_t host_format = 0;
  uint32_t offset = 0;  // in the host vertex
};

struct VertexSetup {
  uint16_t input_mask = 0;
  uint64_t layout_word = 0;
  bool pretransformed = false;
  uint32_t topology_class = 2;  // 0 points, 1 lines, 2 triangles
  uint32_t stride = 0;          // host vertex size in bytes
  uint32_t vertex_count = 0;
  std::array<HostElement, kVertexInputCount> elements{};
  std::vector<uint8_t> vertices;
};

// Topology class of a guest primitive type: 1 point list; 2, 3, 4 lines; the rest triangles.
uint32_t TopologyClass(uint32_t primitive);

// Builds the host vertex buffer of a draw. inputs are the vertex shader's registers (or
// those of the vertex format when handle bit 0 is clear); streams has up to 16 entries.
VertexSetup ConvertVertices(const std::array<VertexInputRegister, kVertexInputCount>& inputs,
                            uint32_t handle, std::span<const StreamBytes> streams,
                            uint32_t vertexCount, uint32_t primitive);

// The host vertices of an indexed draw, one for each index in order; an index past the
// draw's vertices gives a vertex of zeros.
std::vector<uint8_t> GatherIndexedVertices(const VertexSetup& setup, std::span<const uint16_t> indices);

// A draw's host primitive: topology (D3D_PRIMITIVE_TOPOLOGY numbers: 1 points, 2 line list,
// 3 line strip, 4 triangle list, 5 triangle strip) and, when the guest type needs one, the
// index list over the draw's vertices (or over the given indices).
struct HostPrimitive {
  uint32_t topology = 4;
  bool indexed = false;
  std::vector<uint16_t> indices;
};
// Rewrites a draw of count vertices (indices, when not empty, select them) for the host.
HostPrimitive ExpandPrimitive(uint32_t primitive, uint32_t count, std::span<const uint16_t> indices);

}  // namespace gpu
