#pragma once
// Shader keys: compact descriptions of exactly the state that changes a generated text,
// built from the state block on every draw, and the chains that turn them (and the other
// cached things) into 64-bit cache keys.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "host/gpu/state.h"
#include "host/shaders/hash.h"

namespace gpu {

// What is bound to one texture stage, as the back end describes it for the shaders.
struct StageTextureRecord {
  uint8_t kind = 0;         // 0 none, 1 two-dimensional, 2 volume, 3 cube
  uint8_t linear = 0;       // 1: linear layout, addressed with texel coordinates
  uint8_t depth_class = 0;  // 0 colour; 1 24-bit depth, 2 16-bit depth (depth compare)
  uint8_t flags = 0;        // kSpreadSampling, other bits 0
};
static_assert(sizeof(StageTextureRecord) == 4);

inline constexpr uint8_t kTextureNone = 0;
inline constexpr uint8_t kTexture2D = 1;
inline constexpr uint8_t kTextureVolume = 2;
inline constexpr uint8_t kTextureCube = 3;
inline constexpr uint8_t kSpreadSampling = 4;

using StageTextureRecords = std::array<StageTextureRecord, kTextureStageCount>;

// One fixed-function texture stage; the third arguments come after the first two.
struct StageRecord {
  uint32_t color_op, color_arg1, color_arg2, color_arg0;
  uint32_t alpha_op, alpha_arg1, alpha_arg2, alpha_arg0;
  uint32_t result_arg;
};
static_assert(sizeof(StageRecord) == 36);

// The pixel shader's key: zero-filled, then hashed whole (340 bytes).
struct PixelShaderKey {
  uint32_t programmable;
  uint32_t combiner_count;
  uint32_t rgb_inputs[8];
  uint32_t rgb_outputs[8];
  uint32_t alpha_inputs[8];
  uint32_t alpha_outputs[8];
  uint32_t final_inputs_abcd;
  uint32_t final_inputs_efg;
  uint32_t texture_modes;
  uint32_t dot_mapping;
  uint32_t input_texture;
  uint32_t compare_mode;
  StageRecord stages[kTextureStageCount];
  StageTextureRecord textures[kTextureStageCount];
  uint32_t alpha_kill;
  uint32_t flat;
  uint32_t two_sided;
  uint32_t projective;
  uint32_t edge_fix;
};
static_assert(sizeof(PixelShaderKey) == 340);
static_assert(offsetof(PixelShaderKey, texture_modes) == 144);
static_assert(offsetof(PixelShaderKey, stages) == 160);
static_assert(offsetof(PixelShaderKey, textures) == 304);
static_assert(offsetof(PixelShaderKey, edge_fix) == 336);

// The fixed-function vertex shader's key: six words, zero-filled, hashed whole.
struct FixedVertexKey {
  uint32_t lighting;
  uint32_t light_types;
  uint32_t texcoords[kTextureStageCount];
};
static_assert(sizeof(FixedVertexKey) == 24);

// Bits of FixedVertexKey::lighting.
inline constexpr uint32_t kLightingOn = 1u << 0;
inline constexpr uint32_t kLightingSpecular = 1u << 1;
inline constexpr uint32_t kLightingLocalViewer = 1u << 2;
inline constexpr uint32_t kLightingNormalize = 1u << 3;

// Bytes of the guest pixel-shader definition that the key copies.
namespace definition {
inline constexpr int kAlphaInputs = 0;
inline constexpr int kFinalInputsAbcd = 32;
inline constexpr int kFinalInputsEfg = 36;
inline constexpr int kAlphaOutputs = 104;
inline constexpr int kRgbInputs = 136;
inline constexpr int kCompareMode = 168;
inline constexpr int kRgbOutputs = 180;
inline constexpr int kCombinerCount = 212;
inline constexpr int kDotMapping = 220;
inline constexpr int kInputTexture = 224;
}  // namespace definition

// Fills a pixel key from the state and the four bound-texture records; edge_fix stays 0.
PixelShaderKey BuildPixelShaderKey(const StateBlock& state, const StageTextureRecords& textures);
// Fills the fixed-function vertex key (also reads the current vertex shader's inputs).
FixedVertexKey BuildFixedVertexKey(const StateBlock& state);

// Key chains. Each part is one HashKey call seeded with the previous result.

// The vertex-shader cache key, chained from the vertex program or the fixed key.
using VertexShaderKey = uint64_t;

// The program hash of a vertex shader, computed on first use and kept (never 0).
uint64_t VertexProgramHash(VertexShader& shader);
// Vertex-shader cache key of a draw that runs a vertex program.
VertexShaderKey VertexProgramShaderKey(uint64_t program_hash, uint16_t input_mask, uint64_t layout_word,
                                bool edge_fix);
// Vertex-shader cache key of a fixed-function draw; the handle word itself is hashed, so
// two vertex formats with equal fixed keys still get different shaders.
VertexShaderKey FixedVertexShaderKey(uint32_t vertex_shader_handle, uint16_t input_mask,
                              uint64_t layout_word, bool pretransformed, bool edge_fix,
                              const FixedVertexKey& key);
// The key of a vertex shader with the point expansion, from the key of the same shader
// without it.
VertexShaderKey PointExpansionShaderKey(VertexShaderKey key);
// Pixel-shader cache key (edge_fix filled in by the caller).
uint64_t PixelShaderCacheKey(const PixelShaderKey& key);
// Compiled-blob cache key of a shader text.
uint64_t CompiledShaderKey(std::string_view profile, std::string_view entry, std::string_view text);
// Texture cache key: the fingerprint of the data, the change count, the palette of a
// palettized texture (its entries in a zero-filled 1024-byte buffer) and the extension's salt.
uint64_t TextureCacheKey(uint64_t data_fingerprint, uint32_t change_count,
                         std::optional<std::span<const uint8_t>> palette, uint64_t salt);

}  // namespace gpu
