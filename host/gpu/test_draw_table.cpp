#include "host/gpu/test_draw_table.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "host/gpu/draw_constants.h"
#include "host/gpu/draw_shader_args.h"
#include "host/shaders/test_encoding.h"

namespace gpu::testing {
namespace {

constexpr uint32_t kMethodColorMask = 0x358;
constexpr uint32_t kAllChannels = 0x01010101;
constexpr uint32_t kFvfXyz = 0x2, kFvfDiffuse = 0x40, kFvfOneSet = 0x100, kSet0Float4 = 2u << 16;

uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

uint8_t Channel(uint32_t argb, int shift) { return uint8_t(argb >> shift); }

// Per channel: a function of the two colours' channels in 0..1, rounded to a byte.
uint32_t Combine(uint32_t a, uint32_t b, const std::function<float(float, float, int)>& f) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    float v = f(Channel(a, shift) / 255.0f, Channel(b, shift) / 255.0f, shift);
    v = std::fmin(std::fmax(v, 0.0f), 1.0f);
    out |= uint32_t(std::lround(v * 255.0f)) << shift;
  }
  return out;
}

// Across the target from the left edge's colour to the right edge's, at pixel centres.
uint32_t AcrossX(uint32_t left, uint32_t right, uint32_t x) {
  float t = (float(x) + 0.5f) / float(kTableWidth);
  return Combine(left, right, [t](float l, float r, int) { return l + (r - l) * t; });
}

template <class V>
void SetVertices(DrawTableRow& row, const std::vector<V>& v) {
  row.stride = sizeof(V);
  row.vertex_count = uint32_t(v.size());
  row.vertices.resize(sizeof(V) * v.size());
  std::memcpy(row.vertices.data(), v.data(), row.vertices.size());
}

// A fixed-function quad over the whole target (positions are clip space: the title sets no
// transforms), colours left and right, four texture coordinates a vertex.
struct FixedVertex {
  float x, y, z;
  uint32_t color;
  float u, v, r, q;
};
std::vector<FixedVertex> FixedQuad(uint32_t left, uint32_t right, float z, float uScale = 1, float vScale = 1,
                                   float rLeft = 0, float rRight = 0) {
  return {{-1, 1, z, left, 0, 0, rLeft, 1},
          {1, 1, z, right, uScale, 0, rRight, 1},
          {-1, -1, z, left, 0, vScale, rLeft, 1},
          {1, -1, z, right, uScale, vScale, rRight, 1}};
}

DrawTableRow FixedRow(std::string name) {
  DrawTableRow row;
  row.name = std::move(name);
  row.state.vertex_shader_handle = kFvfXyz | kFvfDiffuse | kFvfOneSet | kSet0Float4;
  row.state.SetRegister(kMethodColorMask, kAllChannels);
  row.samples = {{4, 4}, {20, 16}, {44, 16}, {60, 28}};
  return row;
}

void Stage0(StateBlock& s, uint32_t colorOp, uint32_t colorArg1, uint32_t colorArg2, uint32_t alphaOp,
            uint32_t alphaArg1, uint32_t alphaArg2) {
  auto& t = s.texture_stages[0];
  t[kTssColorOp] = colorOp, t[kTssColorArg1] = colorArg1, t[kTssColorArg2] = colorArg2;
  t[kTssAlphaOp] = alphaOp, t[kTssAlphaArg1] = alphaArg1, t[kTssAlphaArg2] = alphaArg2;
  t[kTssResultArg] = 1;
  s.texture_stages[1][kTssColorOp] = 1;  // the chain ends after stage 0
}

constexpr uint32_t kOpSelectArg1 = 2, kOpModulate = 4;
constexpr uint32_t kArgDiffuse = 0, kArgTexture = 2;

DrawTableRow ModulatingTexture() {
  DrawTableRow row = FixedRow("fixed function, one stage modulating a texture");
  Stage0(row.state, kOpModulate, kArgTexture, kArgDiffuse, kOpModulate, kArgTexture, kArgDiffuse);
  // 4 x 4, the left two columns one colour, the right two another.
  constexpr uint32_t kLeft = 0xFFFF8000, kRight = 0x8040C0FF;
  TableTexture t;
  t.format = kFmtA8R8G8B8, t.width = 4, t.height = 4;
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) t.texels.push_back(x < 2 ? kLeft : kRight);
  row.texture = t;
  constexpr uint32_t kDiffuseLeft = 0xFF80FF40, kDiffuseRight = 0xC0FFFFFF;
  SetVertices(row, FixedQuad(kDiffuseLeft, kDiffuseRight, 0.5f));
  row.expected = [](uint32_t x, uint32_t) {
    uint32_t texel = (x * 4 / kTableWidth) < 2 ? kLeft : kRight;
    return Combine(texel, AcrossX(kDiffuseLeft, kDiffuseRight, x), [](float a, float b, int) { return a * b; });
  };
  return row;
}

// Vertex alpha from 0x40 on the left to 0xC0 on the right; the test passes alpha above 0x80.
DrawTableRow AlphaTest(bool on) {
  DrawTableRow row = FixedRow(on ? "alpha test on, greater than 0x80" : "alpha test off");
  Stage0(row.state, kOpSelectArg1, kArgDiffuse, 0, kOpSelectArg1, kArgDiffuse, 0);
  row.state.SetRegister(kMethodAlphaTestEnable, on ? 1 : 0);
  row.state.SetRegister(kMethodAlphaFunc, 0x204);
  row.state.SetRegister(kMethodAlphaRef, 0x80);
  constexpr uint32_t kLeft = 0x4020C040, kRight = 0xC020C040;
  SetVertices(row, FixedQuad(kLeft, kRight, 0.5f));
  row.samples = {{4, 4}, {24, 16}, {40, 16}, {60, 28}};
  row.expected = [on](uint32_t x, uint32_t) {
    uint32_t c = AcrossX(kLeft, kRight, x);
    return on && (c >> 24) <= 0x80 ? kTableClear : c;
  };
  return row;
}

// Linear fog from 0 to 1 in depth; the quad at depth 0.25 keeps three quarters of its colour.
DrawTableRow Fog() {
  DrawTableRow row = FixedRow("linear fog");
  Stage0(row.state, kOpSelectArg1, kArgDiffuse, 0, kOpSelectArg1, kArgDiffuse, 0);
  row.state.render_states[kRsFogEnable] = 1;
  row.state.render_states[kRsFogTableMode] = 3;
  row.state.render_states[kRsFogStart] = FloatBits(0.0f);
  row.state.render_states[kRsFogEnd] = FloatBits(1.0f);
  constexpr uint32_t kFogColor = 0xFF2040FF, kColor = 0xFFFF8000;
  row.state.render_states[kRsFogColor] = kFogColor;
  SetVertices(row, FixedQuad(kColor, kColor, 0.25f));
  row.expected = [](uint32_t, uint32_t) {
    return Combine(kColor, kFogColor, [](float c, float f, int shift) { return shift == 24 ? c : f + (c - f) * 0.75f; });
  };
  return row;
}

// A depth surface cleared to half depth, sampled by stage 0 with depth compare: the
// reference goes from a quarter of the range on the left to three quarters on the right,
// so the left half passes (1) and the right half fails (0); the stage modulates the
// diffuse colour by the result.
DrawTableRow DepthCompare() {
  DrawTableRow row = FixedRow("depth-compare stage");
  Stage0(row.state, kOpModulate, kArgTexture, kArgDiffuse, kOpSelectArg1, kArgDiffuse, 0);
  TableTexture t;
  t.format = kFmtLinD24S8, t.width = kTableWidth, t.height = kTableHeight;
  t.depth_clear = 0.5f;
  row.texture = t;
  constexpr uint32_t kColor = 0xFF40C0FF;
  constexpr float kMax = 16777215.0f;
  // A linear surface is addressed in texels.
  SetVertices(row, FixedQuad(kColor, kColor, 0.5f, float(kTableWidth), float(kTableHeight), 0.25f * kMax,
                             0.75f * kMax));
  row.samples = {{4, 4}, {20, 16}, {44, 16}, {60, 28}};
  row.expected = [](uint32_t x, uint32_t) { return x < kTableWidth / 2 ? kColor : (kColor & 0xFF000000u); };
  return row;
}

// A vertex program (position and colour moved to the outputs) and one register combiner
// stage: r0 = v0 * c0, through a final combiner that picks r0.
DrawTableRow ProgramWithCombiners() {
  DrawTableRow row;
  row.name = "vertex program with register combiners";
  row.state.SetRegister(kMethodColorMask, kAllChannels);
  auto shader = std::make_shared<VertexShader>();
  VpInstruction position, color;
  position.mac = 1, position.a.select = kInput, position.input = 0;
  position.output_register = true, position.output_address = 0, position.output_mask = 15;
  color = position;
  color.input = 3, color.output_address = 3, color.final = true;
  shader->program = Program({position, color});
  for (auto& in : shader->inputs) in = {-1, 0, 0};
  shader->inputs[0] = {0, 0, 0x42};   // x, y, z, w in console pixels
  shader->inputs[3] = {0, 16, 0x40};  // colour
  row.state.vertex_shader = shader;
  row.state.vertex_shader_handle = 1;
  auto ps = std::make_shared<PixelShader>();
  auto word = [&](int offset, uint32_t v) { std::memcpy(&ps->definition[offset], &v, 4); };
  constexpr uint32_t kV0 = 4, kC0 = 1, kR0 = 12, kAlpha = 0x10, kInvert = 1u << 5;
  word(definition::kCombinerCount, 1);
  word(definition::kRgbInputs, kV0 << 24 | kC0 << 16);
  word(definition::kRgbOutputs, kR0 << 4);
  word(definition::kAlphaInputs, (kV0 | kAlpha) << 24 | kInvert << 16);  // v0.a * (1 - 0)
  word(definition::kAlphaOutputs, kR0 << 4);
  word(definition::kFinalInputsAbcd, kInvert << 24 | kR0 << 16);  // lerp(0, r0, 1 - 0) + 0
  word(definition::kFinalInputsEfg, (kR0 | kAlpha) << 8);          // alpha: r0.a
  row.state.pixel_shader = ps;
  constexpr uint32_t kFactor = 0xFF80C040;
  row.state.SetRegister(kMethodCombinerFactor0, kFactor);
  struct V {
    float x, y, z, w;
    uint32_t color;
  };
  constexpr uint32_t kLeft = 0xFFFFFFFF, kRight = 0x80FF8040;
  constexpr float w = kTableWidth, h = kTableHeight;
  SetVertices(row, std::vector<V>{{0, 0, 0, 1, kLeft}, {w, 0, 0, 1, kRight}, {0, h, 0, 1, kLeft},
                                  {w, h, 0, 1, kRight}});
  row.samples = {{4, 4}, {20, 16}, {44, 16}, {60, 28}};
  row.expected = [](uint32_t x, uint32_t) {
    return Combine(AcrossX(kLeft, kRight, x), kFactor,
                   [](float v, float c, int shift) { return shift == 24 ? v : v * c; });
  };
  return row;
}

}  // namespace

bool TableTexture::IsDepth() const { return FormatTable(format).depth; }

std::vector<DrawTableRow> DrawTableRows() {
  return {ModulatingTexture(), AlphaTest(true), AlphaTest(false), Fog(), DepthCompare(), ProgramWithCombiners()};
}

TextureDesc TableTextureDesc(const TableTexture& texture, uint32_t data) {
  TextureDesc d;
  d.data = data, d.format = texture.format, d.width = texture.width, d.height = texture.height;
  d.linear = FormatTable(texture.format).linear;
  d.pitch = texture.width * 4;
  return d;
}

DrawArgs TableDrawArgs(const DrawTableRow& row, const std::optional<TextureDesc>& texture) {
  DrawArgs a;
  a.state = &row.state;
  a.primitive = row.primitive;
  a.vertex_count = row.vertex_count;
  a.streams[0] = {{row.vertices.data(), row.vertices.size()}, row.stride, true};
  a.textures[0] = texture;
  return a;
}

std::pair<std::string, std::string> TableTexts(const DrawTableRow& row) {
  std::optional<TextureDesc> texture;
  if (row.texture) texture = TableTextureDesc(*row.texture, 0x10000);
  DrawArgs a = TableDrawArgs(row, texture);
  VertexSetup setup = PrepareDrawVertices(a);
  StageTextureRecords records{};
  if (texture) records[0] = TextureRecord(*texture);
  DrawShaderArgs args = BuildDrawShaderArgs(row.state, setup, records, DrawUsesEdgeFix(a, setup));
  return {DrawVertexText(args), DrawPixelText(args)};
}

bool WriteBytecodeFile(const std::filesystem::path& file, const BytecodeByKey& shaders) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (const auto& [key, bytes] : shaders) {
    uint32_t size = uint32_t(bytes.size());
    out.write(reinterpret_cast<const char*>(&key), sizeof key);
    out.write(reinterpret_cast<const char*>(&size), sizeof size);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(size));
  }
  return bool(out);
}

bool ReadBytecodeFile(const std::filesystem::path& file, BytecodeByKey& shaders) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  for (;;) {
    uint64_t key = 0;
    uint32_t size = 0;
    if (!in.read(reinterpret_cast<char*>(&key), sizeof key)) return in.eof();
    if (!in.read(reinterpret_cast<char*>(&size), sizeof size) || size > (16u << 20)) return false;
    std::vector<uint8_t> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
    shaders[key] = std::move(bytes);
  }
}

}  // namespace gpu::testing
