/*
 * Turns the guest streams of a draw into one packed host vertex buffer, and its primitive type
 * into a host topology with indices where needed. The two size functions drive the layout: guest
 * sizes place and copy the source elements, host sizes space the output. ConvertVertices builds
 * the buffer, and GatherIndexedVertices can then reorder its result by index. ExpandPrimitive
 * works on vertex numbers alone and needs no vertex data. Nothing here keeps state between calls.
 */
#include "host/gpu/vertex.h"

#include <algorithm>
#include <cstring>

namespace gpu {

// DXGI has no three-component 8-bit or 16-bit formats like these, so 0x31, 0x34 and 0x35 take the
// four-component format, and a code of their own tells them from 0x41, 0x44 and 0x45. An unknown
// type gives size 0, which ConvertVertices takes as a sign to skip the element.
ElementFormat VertexElementSize(uint32_t type) {
  switch (type) {
    case 0x11: return {kHostR16Snorm, 0, 2};
    case 0x21: return {kHostR16G16Snorm, 0, 4};
    case 0x31: return {kHostR16G16B16A16Snorm, 1, 8};
    case 0x41: return {kHostR16G16B16A16Snorm, 0, 8};
    case 0x12: return {kHostR32Float, 0, 4};
    case 0x22: return {kHostR32G32Float, 0, 8};
    case 0x32: return {kHostR32G32B32Float, 0, 12};
    case 0x42: return {kHostR32G32B32A32Float, 0, 16};
    case 0x40: return {kHostB8G8R8A8Unorm, 0, 4};
    case 0x14: return {kHostR8Unorm, 0, 1};
    case 0x24: return {kHostR8G8Unorm, 0, 2};
    case 0x34: return {kHostR8G8B8A8Unorm, 1, 4};
    case 0x44: return {kHostR8G8B8A8Unorm, 0, 4};
    case 0x15: return {kHostR16Sint, 2, 2};
    case 0x25: return {kHostR16G16Sint, 2, 4};
    case 0x35: return {kHostR16G16B16A16Sint, 3, 8};
    case 0x45: return {kHostR16G16B16A16Sint, 2, 8};
    case 0x16: return {kHostR32Uint, 4, 4};
    case 0x72: return {kHostR32G32B32Float, 5, 12};
    default: return {};
  }
}

// Differs from the host size just for the three widened types: 0x31 fills 6 bytes in the guest
// vertex but 8 in the host's.
uint32_t GuestElementSize(uint32_t type) {
  switch (type) {
    case 0x31: return 6;
    case 0x34: return 3;
    case 0x35: return 6;
    default: return VertexElementSize(type).size;
  }
}

std::array<VertexInputRegister, kVertexInputCount> InputsFromVertexFormat(uint32_t handle) {
  std::array<VertexInputRegister, kVertexInputCount> r{};
  uint32_t offset = 0;
  // Each call places its element right after the one before, so the order of the calls below is
  // the guest vertex layout. Handle 0x142 puts the position at 0, diffuse at 12 and coordinate set
  // 0 at 16.
  auto add = [&](int reg, uint32_t type) {
    r[reg] = {0, offset, type};
    offset += GuestElementSize(type);
  };
  uint32_t position = handle & 0xE;
  if (position == 4) {
    add(0, 0x42);  // transformed x, y, z, rhw
  } else if (position != 0) {
    // Position 6 gives one weight (type 0x12), 8 two (0x22), 10 three (0x32) and 12 four (0x42);
    // the min holds 14 at four as well.
    add(0, 0x32);
    // Blend weights follow the position for the skinned formats 6..12.
    if (position >= 6) add(1, 0x12 + 0x10 * std::min<uint32_t>((position - 4) / 2 - 1, 3));
  }
  if (handle & 0x10) add(2, 0x32);
  if (handle & 0x20) add(6, 0x12);
  if (handle & 0x40) add(3, 0x40);
  if (handle & 0x80) add(4, 0x40);
  uint32_t sets = std::min<uint32_t>((handle >> 8) & 15, 4);
  // Indexed by a two-bit field for each set, from bit 16 up: 0 means two floats, 1 three, 2 four
  // and 3 one.
  static constexpr uint32_t kCoordTypes[4] = {0x22, 0x32, 0x42, 0x12};
  for (uint32_t c = 0; c < sets; ++c) add(9 + c, kCoordTypes[(handle >> (16 + 2 * c)) & 3]);
  return r;
}

uint32_t TopologyClass(uint32_t primitive) {
  if (primitive == 1) return 0;
  if (primitive >= 2 && primitive <= 4) return 1;
  return 2;
}

// Works in two passes, because the stride must be known before the buffer can be sized. The first
// picks the usable registers and lays them out; the second copies one element at a time across all
// vertices. Registers 0, 2 and 9 with types 0x35, 0x31 and 0x21 land at offsets 0, 8 and 16,
// giving stride 20 and layout word 0x103.
VertexSetup ConvertVertices(const std::array<VertexInputRegister, kVertexInputCount>& given,
                            uint32_t handle, std::span<const StreamBytes> streams,
                            uint32_t vertexCount, uint32_t primitive) {
  VertexSetup s;
  s.topology_class = TopologyClass(primitive);
  s.pretransformed = (handle & 1) == 0 && (handle & 0xE) == 4;
  s.vertex_count = vertexCount;
  struct Plan {
    int reg;
    uint32_t stream, offset, guestSize, hostSize;
  };
  Plan plans[kVertexInputCount];
  int planCount = 0;
  uint32_t stride = 0;
  for (int i = 0; i < kVertexInputCount; ++i) {
    const VertexInputRegister& in = given[i];
    // The negative test must come before the cast to unsigned on the next line.
    if (in.stream < 0 || in.type == 0 || in.type == 2) continue;
    if (uint32_t(in.stream) >= streams.size() || !streams[in.stream].bound) continue;
    ElementFormat f = VertexElementSize(in.type);
    if (f.size == 0) continue;
    s.input_mask |= uint16_t(1u << i);
    s.layout_word |= uint64_t(f.code & 15) << (4 * i);
    s.elements[i] = {f.host_format, stride};
    plans[planCount++] = {i, uint32_t(in.stream), in.offset, GuestElementSize(in.type), f.size};
    // Rounds up to four bytes, so a one-byte element still takes four and the next one starts
    // aligned.
    stride += (f.size + 3) & ~3u;
  }
  s.stride = stride;
  // The zeros matter: they fill the padding, the fourth component of widened elements and any
  // vertex the stream is too short for.
  s.vertices.assign(size_t(stride) * vertexCount, 0);
  for (int p = 0; p < planCount; ++p) {
    const Plan& plan = plans[p];
    const StreamBytes& st = streams[plan.stream];
    uint32_t to = s.elements[plan.reg].offset;
    for (uint32_t v = 0; v < vertexCount; ++v) {
      // Computed in 64 bits so that a large vertex number times the stride cannot wrap past the
      // bounds check. A stride of 0 reads the same element for each vertex.
      uint64_t from = uint64_t(v) * st.stride + plan.offset;
      // The source offset never falls as v grows, so once one vertex does not fit, no later one
      // can.
      if (from + plan.guestSize > st.bytes.size()) break;  // missing vertices stay zero
      std::memcpy(&s.vertices[size_t(v) * stride + to], &st.bytes[from], plan.guestSize);
    }
  }
  return s;
}

std::vector<uint8_t> GatherIndexedVertices(const VertexSetup& setup, std::span<const uint16_t> indices) {
  const size_t stride = setup.stride;
  std::vector<uint8_t> out(stride * indices.size(), 0);
  for (size_t k = 0; k < indices.size(); ++k) {
    const size_t from = size_t(indices[k]) * stride;
    if (indices[k] < setup.vertex_count && from + stride <= setup.vertices.size())
      std::memcpy(&out[k * stride], &setup.vertices[from], stride);
  }
  return out;
}

// When given is not empty it must hold at least count indices, as neither lambda checks. The list
// cases stay indexed even if too few vertices leave the list empty.
HostPrimitive ExpandPrimitive(uint32_t primitive, uint32_t count, std::span<const uint16_t> given) {
  HostPrimitive p;
  auto at = [&](uint32_t i) -> uint16_t { return given.empty() ? uint16_t(i) : given[i]; };
  auto passThrough = [&](uint32_t topology) {
    p.topology = topology;
    if (!given.empty()) {
      p.indexed = true;
      p.indices.assign(given.begin(), given.begin() + count);
    }
  };
  switch (primitive) {
    case 1: passThrough(1); break;
    case 2: passThrough(2); break;
    case 4: passThrough(3); break;
    case 5: passThrough(4); break;
    case 6: passThrough(5); break;
    case 3:  // line loop: the strip and a closing segment
      p.topology = 2, p.indexed = true;
      for (uint32_t i = 0; i + 1 < count; ++i) p.indices.insert(p.indices.end(), {at(i), at(i + 1)});
      // Two vertices are already joined by the strip, so closing the loop would draw that segment
      // twice.
      if (count > 2) p.indices.insert(p.indices.end(), {at(count - 1), at(0)});
      break;
    case 7:   // triangle fan
    case 10:  // polygon: convex, drawn as a fan
      p.topology = 4, p.indexed = true;
      // Four vertices give 0 1 2 and 0 2 3.
      for (uint32_t i = 1; i + 1 < count; ++i) p.indices.insert(p.indices.end(), {at(0), at(i), at(i + 1)});
      break;
    case 8:  // quad list
      p.topology = 4, p.indexed = true;
      // An incomplete last quad is dropped: 7 vertices give one quad.
      for (uint32_t q = 0; q + 3 < count; q += 4)
        p.indices.insert(p.indices.end(), {at(q), at(q + 1), at(q + 2), at(q), at(q + 2), at(q + 3)});
      break;
    case 9:  // quad strip
      p.topology = 4, p.indexed = true;
      // Vertices come in pairs across the strip, so the outline of a quad runs 0, 1, 3, 2 and each
      // step of two shares an edge with the last. Six vertices give two quads.
      for (uint32_t q = 0; q + 3 < count; q += 2)
        p.indices.insert(p.indices.end(),
                         {at(q), at(q + 1), at(q + 3), at(q), at(q + 3), at(q + 2)});
      break;
    // An unknown type is drawn as a triangle list.
    default: passThrough(4); break;
  }
  return p;
}

}  // namespace gpu
