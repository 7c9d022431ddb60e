// Shader generation on a cache miss and the cache hash, with typical keys.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "host/shaders/declarations.h"
#include "host/shaders/edge_fix.h"
#include "host/shaders/fixed_vertex.h"
#include "host/shaders/hash.h"
#include "host/shaders/keys.h"
#include "host/shaders/pixel_shader.h"
#include "host/shaders/test_encoding.h"
#include "host/shaders/vertex_program.h"

namespace {

using gpu::testing::kConstant;
using gpu::testing::kInput;
using gpu::testing::kTemporary;
using gpu::testing::VpInstruction;

class TitleHooks : public gpu::ShaderHooks {
 public:
  std::string ConstantDeclaration() const override { return "    float4 hvn_point;\n"; }
};

struct InstallTitleHooks {
  InstallTitleHooks() { gpu::SetCurrentShaderHooks(std::make_shared<TitleHooks>()); }
} installTitleHooks;

// A skinned, lit model program: position by four dot products, a normal by three, two
// lights with reciprocal square roots, a texture coordinate and fog: 24 instructions.
std::vector<uint32_t> TypicalProgram() {
  std::vector<uint32_t> words;
  auto add = [&](VpInstruction in) {
    for (uint32_t w : in.Encode()) words.push_back(w);
  };
  for (uint32_t row = 0; row < 4; ++row) {
    VpInstruction dp4;
    dp4.mac = 7;
    dp4.a = {kInput};
    dp4.input = 0;
    dp4.b = {kConstant};
    dp4.constant = 96 + row;
    dp4.temporary = 12;
    dp4.mac_mask = 8 >> row;
    add(dp4);
  }
  for (uint32_t row = 0; row < 3; ++row) {
    VpInstruction dp3;
    dp3.mac = 5;
    dp3.a = {kInput};
    dp3.input = 2;
    dp3.b = {kConstant};
    dp3.constant = 100 + row;
    dp3.temporary = 1;
    dp3.mac_mask = 8 >> row;
    add(dp3);
  }
  for (uint32_t light = 0; light < 2; ++light) {
    VpInstruction sub;
    sub.mac = 3;
    sub.a = {kConstant, 0, true};
    sub.constant = 110 + light;
    sub.c = {kTemporary, 12};
    sub.temporary = 2;
    sub.mac_mask = 14;
    add(sub);
    VpInstruction len;
    len.mac = 5;
    len.a = {kTemporary, 2};
    len.b = {kTemporary, 2};
    len.temporary = 2;
    len.mac_mask = 1;
    add(len);
    VpInstruction rsq;
    rsq.ilu = 4;
    rsq.c = {kTemporary, 2, false, {3, 3, 3, 3}};
    rsq.temporary = 3;
    rsq.ilu_mask = 8;
    add(rsq);
    VpInstruction scale;
    scale.mac = 2;
    scale.a = {kTemporary, 2};
    scale.b = {kTemporary, 3, false, {0, 0, 0, 0}};
    scale.temporary = 2;
    scale.mac_mask = 14;
    add(scale);
    VpInstruction ndotl;
    ndotl.mac = 5;
    ndotl.a = {kTemporary, 1};
    ndotl.b = {kTemporary, 2};
    ndotl.temporary = 4;
    ndotl.mac_mask = 8;
    ndotl.ilu = 7;
    ndotl.c = {kTemporary, 4};
    ndotl.ilu_mask = 15;
    add(ndotl);
    VpInstruction colour;
    colour.mac = 4;
    colour.a = {kTemporary, 1, false, {1, 1, 1, 1}};
    colour.b = {kConstant};
    colour.constant = 112 + light;
    colour.c = {kTemporary, 5};
    colour.temporary = 5;
    colour.mac_mask = 15;
    add(colour);
  }
  VpInstruction diffuse;
  diffuse.mac = 2;
  diffuse.a = {kTemporary, 5};
  diffuse.b = {kInput};
  diffuse.input = 3;
  diffuse.output_register = true;
  diffuse.output_address = 3;
  diffuse.output_mask = 15;
  add(diffuse);
  VpInstruction texcoord;
  texcoord.mac = 1;
  texcoord.a = {kInput};
  texcoord.input = 9;
  texcoord.output_register = true;
  texcoord.output_address = 9;
  texcoord.output_mask = 12;
  add(texcoord);
  VpInstruction fog;
  fog.mac = 1;
  fog.a = {kTemporary, 12, false, {2, 2, 2, 2}};
  fog.output_register = true;
  fog.output_address = 5;
  fog.output_mask = 1;
  fog.final = true;
  add(fog);
  return words;
}

void VertexProgramText(benchmark::State& state) {
  std::vector<uint32_t> program = TypicalProgram();
  for (auto _ : state) benchmark::DoNotOptimize(gpu::GenerateVertexProgramHlsl(program, 0x020D, 0x400));
}
BENCHMARK(VertexProgramText);

void VertexProgramTextWithEdgeFix(benchmark::State& state) {
  std::vector<uint32_t> program = TypicalProgram();
  for (auto _ : state) {
    std::string text = gpu::GenerateVertexProgramHlsl(program, 0x020D, 0x400);
    benchmark::DoNotOptimize(gpu::AddUnstretchEdgeFix(text));
  }
}
BENCHMARK(VertexProgramTextWithEdgeFix);

void FixedVertexText(benchmark::State& state) {
  gpu::FixedVertexKey key{};
  key.lighting = gpu::kLightingOn | gpu::kLightingSpecular | gpu::kLightingNormalize;
  key.light_types = 3 | 1 << 2;
  key.texcoords[0] = 0 | 2 << 12;
  key.texcoords[1] = 1 | 3 << 4 | 3 << 8 | 2 << 12;
  for (auto _ : state) benchmark::DoNotOptimize(gpu::GenerateFixedVertexHlsl(0x061D, false, 0, key));
}
BENCHMARK(FixedVertexText);

gpu::PixelShaderKey ZeroKey() {
  gpu::PixelShaderKey key;
  std::memset(static_cast<void*>(&key), 0, sizeof key);
  return key;
}

void FixedPixelText(benchmark::State& state) {
  gpu::PixelShaderKey key = ZeroKey();
  key.stages[0] = {4, 2, 0, 0, 4, 2, 0, 0, 1};
  key.stages[1] = {13, 2, 1, 0, 2, 1, 0, 0, 1};
  key.textures[0] = {1, 0, 0, 0};
  key.textures[1] = {1, 0, 0, 0};
  key.alpha_kill = 1;
  for (auto _ : state) benchmark::DoNotOptimize(gpu::GeneratePixelHlsl(key));
}
BENCHMARK(FixedPixelText);

void CombinerPixelText(benchmark::State& state) {
  gpu::PixelShaderKey key = ZeroKey();
  key.programmable = 1;
  key.combiner_count = 2;
  key.texture_modes = 1 | 1 << 5;
  key.rgb_inputs[0] = 0x08040000 | 0x09 << 8 | 0x01;
  key.rgb_outputs[0] = 0xC00;
  key.alpha_inputs[0] = 0x18142000;
  key.alpha_outputs[0] = 0xC00;
  key.rgb_inputs[1] = 0x0C020000 | 0x0D << 8 | 0x20;
  key.rgb_outputs[1] = 0xC00 | 0x8000;
  key.final_inputs_abcd = 0x13000C00 | 0x0E;
  key.final_inputs_efg = 0x1C << 8;
  key.textures[0] = {1, 0, 0, 0};
  key.textures[1] = {3, 0, 0, 0};
  key.edge_fix = 1;
  for (auto _ : state) benchmark::DoNotOptimize(gpu::GeneratePixelHlsl(key));
}
BENCHMARK(CombinerPixelText);

// The expansion of a point list's vertex text, once the text is there.
void PointExpansionText(benchmark::State& state) {
  const std::string text = gpu::GenerateVertexProgramHlsl(TypicalProgram(), 0x020D, 0x400);
  for (auto _ : state) benchmark::DoNotOptimize(gpu::AddPointExpansion(text));
}
BENCHMARK(PointExpansionText);

// Per draw: both keys built from the state and hashed.
void BuildAndHashKeys(benchmark::State& state) {
  gpu::StateBlock block;
  block.render_states[gpu::kRsLighting] = 1;
  block.light_enable = 3;
  block.lights[0].type = 3;
  block.lights[1].type = 1;
  block.texture_stages[0][gpu::kTssColorOp] = 4;
  block.texture_stages[1][gpu::kTssColorOp] = 1;
  block.vertex_shader_handle = 0x152;
  gpu::StageTextureRecords textures{};
  textures[0] = {1, 0, 0, 0};
  for (auto _ : state) {
    gpu::PixelShaderKey pixel = gpu::BuildPixelShaderKey(block, textures);
    gpu::FixedVertexKey vertex = gpu::BuildFixedVertexKey(block);
    benchmark::DoNotOptimize(gpu::PixelShaderCacheKey(pixel));
    benchmark::DoNotOptimize(
        gpu::FixedVertexShaderKey(block.vertex_shader_handle, 0x20D, 0, false, false, vertex));
  }
}
BENCHMARK(BuildAndHashKeys);

constexpr size_t kMiB = 1 << 20;

std::vector<uint8_t> Filled(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 131 + 7);
  return b;
}

void HashKeyOneMiB(benchmark::State& state) {
  std::vector<uint8_t> data = Filled(kMiB);
  for (auto _ : state) benchmark::DoNotOptimize(gpu::HashKey(data.data(), data.size(), gpu::KeySeed));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMiB));
}
BENCHMARK(HashKeyOneMiB);

// The yardstick for the hash: copying the same buffer.
void MemcpyOneMiB(benchmark::State& state) {
  std::vector<uint8_t> data = Filled(kMiB), copy(kMiB);
  for (auto _ : state) {
    std::memcpy(copy.data(), data.data(), kMiB);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMiB));
}
BENCHMARK(MemcpyOneMiB);

}  // namespace
