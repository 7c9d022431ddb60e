#include "host/gpu/vertex.h"

#include <gtest/gtest.h>

#include <cstring>

namespace gpu {
namespace {

TEST(VertexElementSizeTest, ConversionCodes) {
  struct Case {
    uint32_t type, code;
  } cases[] = {
      {0x15, 2}, {0x25, 2}, {0x45, 2}, {0x35, 3}, {0x16, 4}, {0x31, 1}, {0x34, 1}, {0x72, 5},
      {0x11, 0}, {0x12, 0}, {0x14, 0}, {0x21, 0}, {0x22, 0}, {0x24, 0}, {0x32, 0}, {0x40, 0},
      {0x41, 0}, {0x42, 0}, {0x44, 0},
  };
  for (const Case& c : cases) {
    ElementFormat f = VertexElementSize(c.type);
    EXPECT_EQ(f.code, c.code) << std::hex << c.type;
    EXPECT_NE(f.host_format, 0u) << std::hex << c.type;
    EXPECT_GT(f.size, 0u) << std::hex << c.type;
  }
  for (uint32_t outside : {0x00u, 0x02u, 0x10u, 0x73u, 0xFFu}) {
    ElementFormat f = VertexElementSize(outside);
    EXPECT_EQ(f.host_format, 0u);
    EXPECT_EQ(f.code, 0u);
    EXPECT_EQ(f.size, 0u);
  }
}

TEST(ConvertVerticesTest, MaskLayoutWordAndWidenedElements) {
  std::array<VertexInputRegister, kVertexInputCount> in{};
  for (auto& r : in) r.stream = -1;
  in[0] = {0, 0, 0x35};    // SHORT3, code 3
  in[2] = {0, 6, 0x31};    // NORMSHORT3, code 1
  in[9] = {0, 12, 0x21};   // NORMSHORT2, code 0
  in[3] = {1, 0, 0x40};    // colour on an unbound stream: left out
  in[4] = {0, 0, 0x02};    // type 2 is no input
  std::vector<uint8_t> v(2 * 16, 0);
  int16_t p[3] = {1, -2, 3};
  std::memcpy(&v[16], p, 6);
  StreamBytes streams[2] = {{v, 16, true}, {{}, 0, false}};
  VertexSetup s = ConvertVertices(in, 1, streams, 2, 5);
  EXPECT_EQ(s.input_mask, (1u << 0) | (1u << 2) | (1u << 9));
  EXPECT_EQ(s.layout_word, uint64_t(3) << 0 | uint64_t(1) << 8);
  EXPECT_FALSE(s.pretransformed);
  EXPECT_EQ(s.topology_class, 2u);
  // SHORT3 widens to four shorts with the fourth zero.
  EXPECT_EQ(s.stride, 8u + 8u + 4u);
  int16_t q[4];
  std::memcpy(q, &s.vertices[s.stride + s.elements[0].offset], 8);
  EXPECT_EQ(q[0], 1);
  EXPECT_EQ(q[1], -2);
  EXPECT_EQ(q[2], 3);
  EXPECT_EQ(q[3], 0);
}

// An indexed point list is drawn a point an instance, so its vertices are gathered in the
// order of its indices: repeats kept, and an index past the draw's vertices a vertex of zeros.
TEST(GatherIndexedVerticesTest, OneVertexForEachIndexInOrder) {
  VertexSetup s;
  s.stride = 8;
  s.vertex_count = 3;
  for (uint8_t v = 0; v < 3; ++v)
    for (uint8_t b = 0; b < 8; ++b) s.vertices.push_back(uint8_t(0x10 * (v + 1) + b + 1));
  const uint16_t indices[] = {2, 0, 3, 2, 0xFFFF};
  const std::vector<uint8_t> out = GatherIndexedVertices(s, indices);
  ASSERT_EQ(out.size(), 5u * 8);
  const int from[] = {2, 0, -1, 2, -1};
  for (size_t k = 0; k < 5; ++k)
    for (size_t b = 0; b < 8; ++b)
      EXPECT_EQ(out[8 * k + b], from[k] < 0 ? 0 : s.vertices[8 * size_t(from[k]) + b]) << k << " " << b;
  EXPECT_TRUE(GatherIndexedVertices(s, {}).empty());
}

TEST(ConvertVerticesTest, PretransformedFlagAndTopologyClass) {
  StreamBytes stream[1] = {{{}, 0, true}};
  // Vertex format: transformed position (bits 1..3 = 4) and a diffuse colour.
  uint32_t handle = 0x4 | 0x40;
  VertexSetup s = ConvertVertices(InputsFromVertexFormat(handle), handle, stream, 0, 1);
  EXPECT_TRUE(s.pretransformed);
  EXPECT_EQ(s.topology_class, 0u);
  EXPECT_EQ(s.input_mask, (1u << 0) | (1u << 3));
  EXPECT_EQ(ConvertVertices(InputsFromVertexFormat(0x2), 0x2, stream, 0, 2).topology_class, 1u);
  // A created vertex shader handle (bit 0) is never pretransformed.
  EXPECT_FALSE(ConvertVertices(InputsFromVertexFormat(0x4), 0x5, stream, 0, 5).pretransformed);
}

TEST(ConvertVerticesTest, ShortStreamLeavesMissingVerticesZero) {
  std::array<VertexInputRegister, kVertexInputCount> in{};
  for (auto& r : in) r.stream = -1;
  in[0] = {0, 0, 0x12};
  std::vector<uint8_t> v(4, 0xAB);
  StreamBytes streams[1] = {{v, 4, true}};
  VertexSetup s = ConvertVertices(in, 1, streams, 3, 5);
  ASSERT_EQ(s.vertices.size(), 12u);
  EXPECT_EQ(s.vertices[0], 0xAB);
  EXPECT_EQ(s.vertices[4], 0);
  EXPECT_EQ(s.vertices[8], 0);
}

TEST(ExpandPrimitiveTest, QuadsFansAndLoopsBecomeLists) {
  HostPrimitive q = ExpandPrimitive(8, 8, {});
  EXPECT_EQ(q.topology, 4u);
  EXPECT_EQ(q.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
  HostPrimitive f = ExpandPrimitive(7, 4, {});
  EXPECT_EQ(f.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
  HostPrimitive l = ExpandPrimitive(3, 3, {});
  EXPECT_EQ(l.topology, 2u);
  EXPECT_EQ(l.indices, (std::vector<uint16_t>{0, 1, 1, 2, 2, 0}));
  uint16_t given[4] = {9, 8, 7, 6};
  HostPrimitive strip = ExpandPrimitive(6, 4, given);
  EXPECT_EQ(strip.topology, 5u);
  EXPECT_EQ(strip.indices, (std::vector<uint16_t>{9, 8, 7, 6}));
  HostPrimitive list = ExpandPrimitive(5, 3, {});
  EXPECT_FALSE(list.indexed);
}

// Every guest primitive type: its topology class and the host topology it is drawn with. Points,
// line lists, line strips, triangle lists and strips pass through (indexed only when given
// indices); loops become line lists, fans, quads and polygons triangle lists.
TEST(ExpandPrimitiveTest, EachGuestTypeHasItsHostTopology) {
  struct Case {
    uint32_t primitive, topologyClass, topology;
    bool indexedWithout;
  } cases[] = {{1, 0, 1, false}, {2, 1, 2, false}, {3, 1, 2, true},  {4, 1, 3, false}, {5, 2, 4, false},
               {6, 2, 5, false}, {7, 2, 4, true},  {8, 2, 4, true},  {9, 2, 4, true},  {10, 2, 4, true}};
  const uint16_t given[8] = {7, 6, 5, 4, 3, 2, 1, 0};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.primitive);
    EXPECT_EQ(TopologyClass(k.primitive), k.topologyClass);
    const HostPrimitive plain = ExpandPrimitive(k.primitive, 8, {});
    EXPECT_EQ(plain.topology, k.topology);
    EXPECT_EQ(plain.indexed, k.indexedWithout);
    const HostPrimitive indexed = ExpandPrimitive(k.primitive, 8, given);
    EXPECT_EQ(indexed.topology, k.topology);
    EXPECT_TRUE(indexed.indexed);
    if (!k.indexedWithout) {
      EXPECT_EQ(indexed.indices, std::vector<uint16_t>(given, given + 8));
    }
  }
}

}  // namespace
}  // namespace gpu

namespace gpu {
namespace {

TEST(ConvertVerticesTest, StrideZeroFeedsEveryVertexTheSameValue) {
  std::array<VertexInputRegister, kVertexInputCount> in{};
  for (auto& r : in) r.stream = -1;
  in[3] = {15, 48, 0x42};
  std::array<std::array<float, 4>, 16> constants{};
  constants[3] = {0.25f, 0.5f, 0.75f, 1.0f};
  std::array<StreamBytes, kVertexInputCount> streams{};
  streams[15] = {{reinterpret_cast<const uint8_t*>(constants.data()), sizeof constants}, 0, true};
  VertexSetup s = ConvertVertices(in, 1, streams, 3, 5);
  ASSERT_EQ(s.input_mask, 1u << 3);
  float f[4];
  std::memcpy(f, &s.vertices[2 * s.stride], 16);
  EXPECT_EQ(f[1], 0.5f);
}

}  // namespace
}  // namespace gpu
