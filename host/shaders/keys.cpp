/*
 * Reduces the guest state block to small fixed-layout keys and turns those keys into 64-bit cache
 * keys. The two builders zero a key struct and then copy in selected state, masked or normalised
 * so that states differing only in ignored bits give equal bytes. The hash functions then read
 * those bytes whole, or chain several parts by passing each result on as the next seed. Order
 * within a chain is therefore part of the key. Apart from the program hash, which is stored in the
 * vertex shader object, nothing here keeps state between calls.
 */
#include "host/shaders/keys.h"

#include <cstring>

namespace gpu {
namespace {

// The offset counts bytes while count is in words: kRgbOutputs with count 8 reads bytes 180 to 211
// and stops just before the combiner count at 212.
void CopyDefinitionWords(const PixelShader& shader, int offset, uint32_t* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = shader.DefinitionWord(offset + 4 * i);
}

// The mode a stage keeps once the bound texture is known: sampling modes follow the
// texture actually bound, and a stage without one keeps only the modes that read none.
uint32_t AdjustTextureMode(uint32_t mode, const StageTextureRecord& texture) {
  if (texture.kind != kTextureNone) {
    // The mode number itself is dropped here, only the texture decides: mode 3 over a
    // two-dimensional depth texture gives 2, over a colour one 1. Volume and depth textures share
    // mode 2, and the texture records in the key keep them apart.
    if (mode >= 1 && mode <= 3) {
      if (texture.kind == kTextureVolume) return 2;
      if (texture.kind == kTextureCube) return 3;
      return texture.depth_class != 0 ? 2 : 1;
    }
    if (mode == 13 || mode == 14) return texture.kind == kTextureCube ? 14 : 13;
    return mode;
  }
  return (mode == 4 || mode == 5 || mode == 10 || mode == 17) ? mode : 0;
}

StageRecord ReadStage(const StateBlock& state, int stage) {
  auto word = [&](int s) { return state.StageState(stage, s); };
  return StageRecord{word(kTssColorOp),  word(kTssColorArg1), word(kTssColorArg2),
                     word(kTssColorArg0), word(kTssAlphaOp),  word(kTssAlphaArg1),
                     word(kTssAlphaArg2), word(kTssAlphaArg0), word(kTssResultArg)};
}

// Components of coordinate set c as the vertex format or declaration gives them, 1..4.
uint32_t CoordinateComponents(const StateBlock& state, int set) {
  uint32_t handle = state.vertex_shader_handle;
  if ((handle & 1) != 0 && state.vertex_shader) {
    uint32_t type = state.vertex_shader->inputs[9 + set].type;
    // Tested before the shift, because the high digit alone would make 0x16 one component.
    if (type == 0x16 || type >= 0x50) return 3;
    uint32_t count = type >> 4;
    if (count > 4) count = 4;
    return count == 0 ? 2 : count;
  }
  static constexpr uint32_t kBySizeCode[4] = {2, 3, 4, 1};
  // Each set has a two-bit size code from bit 16 up. Handle 0x00E40000 holds code 1 for set 1, so
  // 3 components, and code 3 for set 3, so 1.
  return kBySizeCode[(handle >> (16 + 2 * set)) & 3];
}

template <class T>
uint64_t HashWord(T word, uint64_t seed) {
  uint8_t bytes[sizeof(T)];
  // Shifting the bytes out low first makes the result independent of the host's byte order.
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = uint8_t(uint64_t(word) >> (8 * i));
  return HashKey(bytes, sizeof bytes, seed);
}

}  // namespace

PixelShaderKey BuildPixelShaderKey(const StateBlock& state, const StageTextureRecords& textures) {
  PixelShaderKey key;
  // The key is hashed as raw bytes, so each field a path leaves alone must hold a fixed value.
  // Without this, equal states could give different keys.
  std::memset(static_cast<void*>(&key), 0, sizeof key);
  std::memcpy(key.textures, textures.data(), sizeof key.textures);

  for (int s = 0; s < kTextureStageCount; ++s)
    if (state.StageState(s, kTssAlphaKill) == 4) key.alpha_kill |= 1u << s;
  key.flat = state.Register(kMethodShadeModel) == kShadeModelFlat ? 1 : 0;
  key.two_sided = state.RenderState(kRsTwoSidedLighting) != 0 ? 1 : 0;

  if (const PixelShader* shader = state.pixel_shader.get()) {
    key.programmable = 1;
    key.combiner_count = shader->DefinitionWord(definition::kCombinerCount);
    CopyDefinitionWords(*shader, definition::kRgbInputs, key.rgb_inputs, 8);
    CopyDefinitionWords(*shader, definition::kRgbOutputs, key.rgb_outputs, 8);
    CopyDefinitionWords(*shader, definition::kAlphaInputs, key.alpha_inputs, 8);
    CopyDefinitionWords(*shader, definition::kAlphaOutputs, key.alpha_outputs, 8);
    key.final_inputs_abcd = shader->DefinitionWord(definition::kFinalInputsAbcd);
    key.final_inputs_efg = shader->DefinitionWord(definition::kFinalInputsEfg);
    key.dot_mapping = shader->DefinitionWord(definition::kDotMapping);
    key.input_texture = shader->DefinitionWord(definition::kInputTexture);
    key.compare_mode = shader->DefinitionWord(definition::kCompareMode);
    // The modes come from the render state, not from the definition, at five bits per stage. Mode
    // 2 on stage 1 over a two-dimensional colour texture becomes 1 and is stored as 0x20.
    uint32_t modes = state.RenderState(kRsTextureModes);
    for (int s = 0; s < kTextureStageCount; ++s)
      key.texture_modes |= AdjustTextureMode((modes >> (5 * s)) & 31, textures[s]) << (5 * s);
    return key;
  }

  // Fixed function: the first stage whose colour operation is 0 or 1 ends the chain.
  bool program = state.RunsVertexProgram();
  for (int s = 0; s < kTextureStageCount; ++s) {
    // Looking at the previous stage means the ending stage is itself copied. Colour operations 2,
    // 4, 0, 2 fill stages 0 to 2 and leave stage 3 zero.
    if (s > 0 && key.stages[s - 1].color_op < 2) break;
    key.stages[s] = ReadStage(state, s);
    if (program || (state.StageState(s, kTssTextureTransform) & 0x100) != 0)
      key.projective |= 1u << s;
  }
  return key;
}

FixedVertexKey BuildFixedVertexKey(const StateBlock& state) {
  FixedVertexKey key;
  std::memset(static_cast<void*>(&key), 0, sizeof key);
  // With lighting off both words stay 0, so changes to lights or material sources don't multiply
  // the shaders.
  if (state.RenderState(kRsLighting) != 0) {
    uint32_t lighting = kLightingOn;
    if (state.RenderState(kRsSpecularEnable) != 0) lighting |= kLightingSpecular;
    if (state.RenderState(kRsLocalViewer) != 0) lighting |= kLightingLocalViewer;
    if (state.RenderState(kRsNormalizeNormals) != 0) lighting |= kLightingNormalize;
    if (state.RenderState(kRsColorVertex) != 0) {
      lighting |= (state.RenderState(kRsDiffuseSource) & 3) << 8;
      lighting |= (state.RenderState(kRsSpecularSource) & 3) << 10;
      lighting |= (state.RenderState(kRsAmbientSource) & 3) << 12;
      lighting |= (state.RenderState(kRsEmissiveSource) & 3) << 14;
    }
    key.lighting = lighting;
    // Two type bits per light, and none for a disabled one: type 2 on enabled light 3 adds 0x80.
    for (int i = 0; i < kLightCount; ++i)
      if ((state.light_enable >> i) & 1) key.light_types |= (state.lights[i].type & 3) << (2 * i);
  }
  for (int s = 0; s < kTextureStageCount; ++s) {
    uint32_t index = state.StageState(s, kTssTexCoordIndex);
    uint32_t transform = state.StageState(s, kTssTextureTransform);
    uint32_t set = index & 3;
    // Set in bits 0-1, index bits 16-18 in 4-6, the low transform bits in 8-10, the projection bit
    // in 11, components from 12. Index 0x00030002 and transform 0x103 with 4 components give
    // 0x4B32.
    uint32_t word = set;
    word |= ((index >> 16) & 7) << 4;
    word |= (transform & 7) << 8;
    word |= ((transform >> 8) & 1) << 11;
    word |= CoordinateComponents(state, int(set)) << 12;
    key.texcoords[s] = word;
  }
  return key;
}

uint64_t VertexProgramHash(VertexShader& shader) {
  // Zero means not computed yet, which is why the low bit is forced on below. Program words
  // changed after the first call don't alter the stored hash.
  if (shader.program_hash == 0) {
    // The words as bytes: little-endian in memory on every host we build for.
    shader.program_hash =
        HashKey(shader.program.data(), shader.program.size() * sizeof(uint32_t), KeySeed) | 1;
  }
  return shader.program_hash;
}

VertexShaderKey VertexProgramShaderKey(uint64_t program_hash, uint16_t input_mask, uint64_t layout_word,
                                bool edge_fix) {
  uint64_t h = HashWord(layout_word, program_hash ^ input_mask);
  // Applied after the last hash here, but before it in the fixed-function chain; the two are not
  // interchangeable.
  return edge_fix ? h ^ 0xC3C30000u : h;
}

VertexShaderKey FixedVertexShaderKey(uint32_t vertex_shader_handle, uint16_t input_mask,
                              uint64_t layout_word, bool pretransformed, bool edge_fix,
                              const FixedVertexKey& key) {
  // Bit 16 lies above the 16-bit mask, so it never collides with an input bit.
  uint64_t h1 = HashWord(vertex_shader_handle, uint64_t(input_mask) | 0x10000);
  uint64_t s = HashWord(layout_word, h1);
  if (pretransformed) s ^= 0x5A5A;
  if (edge_fix) s ^= 0xC3C30000u;
  return HashKey(&key, sizeof key, s);
}

VertexShaderKey PointExpansionShaderKey(VertexShaderKey key) {
  static constexpr char kPoints[] = "point expansion";
  // The terminating zero is left out, so 15 bytes are hashed.
  return HashKey(kPoints, sizeof kPoints - 1, key);
}

uint64_t PixelShaderCacheKey(const PixelShaderKey& key) {
  return HashKey(&key, sizeof key, KeySeed);
}

uint64_t CompiledShaderKey(std::string_view profile, std::string_view entry, std::string_view text) {
  uint64_t h = HashKey(profile.data(), profile.size(), KeySeed);
  h = HashKey(entry.data(), entry.size(), h);
  return HashKey(text.data(), text.size(), h);
}

uint64_t TextureCacheKey(uint64_t data_fingerprint, uint32_t change_count,
                         std::optional<std::span<const uint8_t>> palette, uint64_t salt) {
  uint64_t key = data_fingerprint ^ change_count;
  if (palette) {
    uint8_t entries[1024] = {};
    // Bytes past 1024 are ignored, and a shorter palette hashes like one padded with zeros. A
    // present but empty palette still mixes in the hash of the zero buffer, unlike an absent one.
    size_t size = palette->size() < sizeof entries ? palette->size() : sizeof entries;
    // The size check matters because an empty span may hold a null pointer, which memcpy must not
    // be given.
    if (size > 0) std::memcpy(entries, palette->data(), size);
    key ^= HashKey(entries, sizeof entries, KeySeed);
  }
  return key ^ salt;
}

}  // namespace gpu
