/*
 * Checks the key builders field by field and the hash chains against the same HashKey calls
 * written out by hand. Builder tests set up a fresh state block, often filling ignored bits or
 * fields with nonzero values so that anything leaking into the key shows. Chain tests pin the
 * order of the parts, the seeds, the byte counts and the place where each flag is mixed in. A
 * deliberate change to a key's layout or chain therefore has to be made here as well.
 */
#include "host/shaders/keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace gpu {
namespace {

// A pixel-shader definition whose byte i holds i, so a copied word names its offset.
std::shared_ptr<PixelShader> NumberedDefinition() {
  auto shader = std::make_shared<PixelShader>();
  for (int i = 0; i < kPixelShaderDefinitionSize; ++i) shader->definition[i] = uint8_t(i);
  return shader;
}

// Builds the word low byte first, as DefinitionWord is expected to read it: WordAt(224) is
// 0xE3E2E1E0. The bytes are not masked, so offset + 3 must stay at or below 255.
uint32_t WordAt(int offset) {
  return uint32_t(offset) | uint32_t(offset + 1) << 8 | uint32_t(offset + 2) << 16 | uint32_t(offset + 3) << 24;
}

StageTextureRecords Textures(StageTextureRecord r0 = {}, StageTextureRecord r1 = {},
                             StageTextureRecord r2 = {}, StageTextureRecord r3 = {}) {
  return {r0, r1, r2, r3};
}

TEST(PixelShaderKey, CopiesTheDefinitionFields) {
  StateBlock state;
  state.pixel_shader = NumberedDefinition();
  PixelShaderKey key = BuildPixelShaderKey(state, Textures());
  EXPECT_EQ(key.programmable, 1u);
  EXPECT_EQ(key.combiner_count, WordAt(212));
  for (int s = 0; s < 8; ++s) {
    EXPECT_EQ(key.rgb_inputs[s], WordAt(136 + 4 * s));
    EXPECT_EQ(key.rgb_outputs[s], WordAt(180 + 4 * s));
    EXPECT_EQ(key.alpha_inputs[s], WordAt(0 + 4 * s));
    EXPECT_EQ(key.alpha_outputs[s], WordAt(104 + 4 * s));
  }
  EXPECT_EQ(key.final_inputs_abcd, WordAt(32));
  EXPECT_EQ(key.final_inputs_efg, WordAt(36));
  EXPECT_EQ(key.dot_mapping, WordAt(220));
  EXPECT_EQ(key.input_texture, WordAt(224));
  EXPECT_EQ(key.compare_mode, WordAt(168));
  // Stage records and projective stay zero with a pixel shader.
  for (const StageRecord& stage : key.stages) EXPECT_EQ(stage.color_op, 0u);
  EXPECT_EQ(key.projective, 0u);
  EXPECT_EQ(key.edge_fix, 0u);
}

TEST(PixelShaderKey, ConstantsAndTheDefinitionsOwnModesAreNotPartOfIt) {
  StateBlock state;
  state.pixel_shader = NumberedDefinition();
  PixelShaderKey a = BuildPixelShaderKey(state, Textures());
  // These are the first and last bytes of the four ranges the key skips: 40-103, 172-179, 216-219
  // and 228-239. The edges would catch a copy that runs one word too far, such as a ninth RGB
  // input word. The state shares the definition, so the second build sees the flipped bytes.
  for (int offset : {40, 103, 172, 179, 216, 219, 228, 239}) state.pixel_shader->definition[offset] ^= 0xFF;
  PixelShaderKey b = BuildPixelShaderKey(state, Textures());
  // The whole struct is compared because the cache key hashes all of its bytes.
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

// The texture's values are kind, linear, depth class and flags, in that order; stored is the
// expected mode before it is shifted to its stage.
struct KeyModeCase {
  uint32_t mode;
  StageTextureRecord texture;
  uint32_t stored;
};

TEST(PixelShaderKey, TextureModesFollowTheBoundTexture) {
  // Mode 9 appears twice on purpose: it passes through unchanged over a texture but becomes 0
  // without one, while 4, 5, 10 and 17 survive without one.
  const KeyModeCase cases[] = {
      {2, {1, 0, 0, 0}, 1},  {2, {1, 0, 1, 0}, 2},  {2, {1, 0, 2, 0}, 2},  {1, {2, 0, 0, 0}, 2},
      {3, {2, 0, 0, 0}, 2},  {1, {3, 0, 0, 0}, 3},  {2, {3, 0, 1, 0}, 3},  {3, {1, 0, 0, 0}, 1},
      {13, {3, 0, 0, 0}, 14}, {14, {1, 0, 0, 0}, 13}, {14, {2, 0, 0, 0}, 13}, {9, {1, 0, 0, 0}, 9},
      {31, {1, 0, 0, 0}, 31}, {3, {0, 0, 0, 0}, 0},  {1, {0, 0, 2, 0}, 0},  {17, {0, 0, 0, 0}, 17},
      {4, {0, 0, 0, 0}, 4},  {5, {0, 0, 0, 0}, 5},  {10, {0, 0, 0, 0}, 10}, {9, {0, 0, 0, 0}, 0},
      {13, {0, 0, 0, 0}, 0},
  };
  for (const KeyModeCase& c : cases) {
    for (int stage = 0; stage < 4; ++stage) {
      StateBlock state;
      state.pixel_shader = std::make_shared<PixelShader>();
      // The other stages hold mode 31 over no texture, which becomes 0.
      state.render_states[kRsTextureModes] = (0x1FFFFFu & ~(31u << (5 * stage))) | c.mode << (5 * stage);
      StageTextureRecords textures{};
      textures[stage] = c.texture;
      PixelShaderKey key = BuildPixelShaderKey(state, textures);
      // Comparing the full word also proves that the other three stages were cleared.
      EXPECT_EQ(key.texture_modes, c.stored << (5 * stage))
          << "mode " << c.mode << " kind " << int(c.texture.kind) << " depth " << int(c.texture.depth_class)
          << " stage " << stage;
    }
  }
}

TEST(PixelShaderKey, FixedFunctionCopiesTheStageChain) {
  StateBlock state;
  // Each word holds 100 times its stage plus its own index, so a copied value tells where it came
  // from. In the state argument 0 precedes argument 1 (13 before 14), while the record puts it
  // after argument 2, and the checks below pin that reordering.
  for (int s = 0; s < 4; ++s)
    for (int w = kTssColorOp; w <= kTssResultArg; ++w) state.texture_stages[s][w] = uint32_t(100 * s + w);
  state.texture_stages[0][kTssColorOp] = 1;
  // Set to show that the fixed-function path ignores this render state.
  state.render_states[kRsTextureModes] = 0x1FFFFFF;
  PixelShaderKey key = BuildPixelShaderKey(state, Textures({1, 0, 0, 0}));
  EXPECT_EQ(key.programmable, 0u);
  EXPECT_EQ(key.texture_modes, 0u);
  EXPECT_EQ(key.combiner_count, 0u);
  // Stage 0 only: its colour operation 1 ends the chain.
  EXPECT_EQ(key.stages[0].color_op, 1u);
  EXPECT_EQ(key.stages[0].color_arg1, 14u);
  EXPECT_EQ(key.stages[0].color_arg2, 15u);
  EXPECT_EQ(key.stages[0].color_arg0, 13u);
  EXPECT_EQ(key.stages[0].alpha_op, 16u);
  EXPECT_EQ(key.stages[0].alpha_arg1, 18u);
  EXPECT_EQ(key.stages[0].alpha_arg2, 19u);
  EXPECT_EQ(key.stages[0].alpha_arg0, 17u);
  EXPECT_EQ(key.stages[0].result_arg, 20u);
  EXPECT_EQ(key.stages[1].color_op, 0u);
  EXPECT_EQ(key.stages[1].result_arg, 0u);

  // Operations 2 and up continue it; the first stage below 2 is copied and ends it.
  state.texture_stages[0][kTssColorOp] = 2;
  state.texture_stages[1][kTssColorOp] = 4;
  state.texture_stages[2][kTssColorOp] = 0;
  key = BuildPixelShaderKey(state, Textures());
  EXPECT_EQ(key.stages[1].color_op, 4u);
  EXPECT_EQ(key.stages[2].color_op, 0u);
  // 216 is stage 2's word 16, so the ending stage is copied in full and not just its operation.
  // Stage 3 would show 316 if the chain ran on.
  EXPECT_EQ(key.stages[2].alpha_op, 216u);
  EXPECT_EQ(key.stages[3].alpha_op, 0u);
}

TEST(PixelShaderKey, ProjectiveStages) {
  StateBlock state;
  // Operation 2 on all four stages keeps the chain from ending early, since only copied stages can
  // get a projective bit.
  for (int s = 0; s < 4; ++s) state.texture_stages[s][kTssColorOp] = 2;
  // 0x102 has bit 8 set and 0x3 does not, so only stage 1 is projective.
  state.texture_stages[1][kTssTextureTransform] = 0x102;
  state.texture_stages[3][kTssTextureTransform] = 0x3;
  EXPECT_EQ(BuildPixelShaderKey(state, Textures()).projective, 0x2u);

  // A vertex program divides every copied stage.
  state.vertex_shader_handle = 1;
  state.vertex_shader = std::make_shared<VertexShader>();
  EXPECT_EQ(BuildPixelShaderKey(state, Textures()).projective, 0x2u);  // no program words yet
  state.vertex_shader->program = {0, 0, 0, 1};
  EXPECT_EQ(BuildPixelShaderKey(state, Textures()).projective, 0xFu);
  // Stage 2 now ends the chain but is still copied, so bits 0 to 2 remain and bit 3 goes.
  state.texture_stages[2][kTssColorOp] = 1;
  EXPECT_EQ(BuildPixelShaderKey(state, Textures()).projective, 0x7u);
}

TEST(PixelShaderKey, KillFlatTwoSidedAndTextures) {
  StateBlock state;
  state.texture_stages[1][kTssAlphaKill] = 4;
  state.texture_stages[3][kTssAlphaKill] = 4;
  // Only the exact value 4 turns the kill on; 5 shares its bit 2 and would pass a bit test.
  state.texture_stages[2][kTssAlphaKill] = 5;
  state.SetRegister(kMethodShadeModel, kShadeModelFlat);
  // Any nonzero value is stored as 1, so 7 and 1 must not give two different keys.
  state.render_states[kRsTwoSidedLighting] = 7;
  PixelShaderKey key = BuildPixelShaderKey(state, Textures({3, 1, 2, 4}, {}, {1, 0, 0, 0}));
  EXPECT_EQ(key.alpha_kill, 0xAu);
  EXPECT_EQ(key.flat, 1u);
  EXPECT_EQ(key.two_sided, 1u);
  EXPECT_EQ(key.textures[0].kind, 3);
  EXPECT_EQ(key.textures[0].linear, 1);
  EXPECT_EQ(key.textures[0].depth_class, 2);
  EXPECT_EQ(key.textures[0].flags, 4);
  EXPECT_EQ(key.textures[2].kind, 1);

  state.SetRegister(kMethodShadeModel, 0x1D01);
  state.render_states[kRsTwoSidedLighting] = 0;
  key = BuildPixelShaderKey(state, Textures());
  EXPECT_EQ(key.flat, 0u);
  EXPECT_EQ(key.two_sided, 0u);
}

TEST(FixedVertexKey, LightingOffIgnoresTheLightingWords) {
  StateBlock state;
  // Each of these would set bits in the lighting word if it were read while kRsLighting is 0.
  for (int rs : {kRsSpecularEnable, kRsLocalViewer, kRsColorVertex, kRsSpecularSource, kRsDiffuseSource,
                 kRsAmbientSource, kRsEmissiveSource, kRsNormalizeNormals})
    state.render_states[rs] = 3;
  state.light_enable = 0xFF;
  for (Light& light : state.lights) light.type = kLightSpot;
  FixedVertexKey key = BuildFixedVertexKey(state);
  EXPECT_EQ(key.lighting, 0u);
  EXPECT_EQ(key.light_types, 0u);
}

TEST(FixedVertexKey, LightingWord) {
  StateBlock state;
  state.render_states[kRsLighting] = 1;
  EXPECT_EQ(BuildFixedVertexKey(state).lighting, 0x1u);
  // The switches hold 1, 2 and 3 to show that any nonzero value sets just the one flag bit.
  state.render_states[kRsSpecularEnable] = 1;
  state.render_states[kRsLocalViewer] = 2;
  state.render_states[kRsNormalizeNormals] = 3;
  state.render_states[kRsSpecularSource] = 6;  // & 3 = 2
  state.render_states[kRsDiffuseSource] = 1;
  state.render_states[kRsAmbientSource] = 3;
  state.render_states[kRsEmissiveSource] = 2;
  // The sources count only when vertex colours feed the material.
  EXPECT_EQ(BuildFixedVertexKey(state).lighting, 0xFu);
  state.render_states[kRsColorVertex] = 1;
  // The sources sit in the order diffuse, specular, ambient, emissive, which makes the whole word
  // 0xB90F.
  EXPECT_EQ(BuildFixedVertexKey(state).lighting, 0xFu | 1u << 8 | 2u << 10 | 3u << 12 | 2u << 14);
}

TEST(FixedVertexKey, OnlyEnabledLightsHaveTypes) {
  StateBlock state;
  state.render_states[kRsLighting] = 1;
  // Disabled lights 1 and 3 have type 2, which would set bits 3 and 7 if they leaked in. Type 7 on
  // light 4 checks that a type is cut to two bits and doesn't spill into light 5.
  const uint32_t types[8] = {1, 2, 3, 2, 7, 1, 0, 3};
  for (int i = 0; i < 8; ++i) state.lights[i].type = types[i];
  state.light_enable = 0b10110101;
  // Lights 0, 2, 4, 5 and 7: types 1, 3, 7 & 3, 1, 3.
  EXPECT_EQ(BuildFixedVertexKey(state).light_types, 1u | 3u << 4 | 3u << 8 | 1u << 10 | 3u << 14);
}

TEST(FixedVertexKey, TexcoordWords) {
  StateBlock state;
  state.texture_stages[0][kTssTexCoordIndex] = 0x00030002;  // set 2, generation 3
  state.texture_stages[0][kTssTextureTransform] = 0x103;    // 3 outputs, projected
  // All bits outside the two fields are set, so a missing mask would show up in the word.
  state.texture_stages[1][kTssTexCoordIndex] = 0xFFF8FFFF;  // set 3, generation 0
  state.texture_stages[1][kTssTextureTransform] = 0xFEFF;   // 7 outputs, not projected
  // Vertex format: set 0 code 0 (2), set 1 code 1 (3), set 2 code 2 (4), set 3 code 3 (1).
  state.vertex_shader_handle = 0x00E40000 | 0x4;
  FixedVertexKey key = BuildFixedVertexKey(state);
  // The sum is 0x4B32 here and 0x1703 for stage 1.
  EXPECT_EQ(key.texcoords[0], 2u | 3u << 4 | 3u << 8 | 1u << 11 | 4u << 12);
  EXPECT_EQ(key.texcoords[1], 3u | 0u << 4 | 7u << 8 | 0u << 11 | 1u << 12);
  EXPECT_EQ(key.texcoords[2], 0u | 2u << 12);
  EXPECT_EQ(key.texcoords[3], 0u | 2u << 12);
  // Words 2..5 are filled with lighting off too, and the lighting words stay 0.
  EXPECT_EQ(key.lighting, 0u);
}

TEST(FixedVertexKey, ComponentsFromTheDeclaration) {
  struct Case {
    uint32_t type, components;
  };
  // 0x16 and everything from 0x50 up give 3 whatever their high digit, a high digit of 0 gives 2,
  // and the rest give the digit itself. The low digit has no effect otherwise, as 0x42 and 0x44
  // show.
  const Case cases[] = {{0x12, 1}, {0x22, 2}, {0x32, 3}, {0x42, 4}, {0x16, 3}, {0x50, 3},
                        {0x72, 3}, {0x02, 2}, {0x00, 2}, {0x44, 4}, {0x11, 1}};
  for (const Case& c : cases) {
    StateBlock state;
    state.vertex_shader_handle = 0x00FF0001;  // the format bits do not count for a declaration
    state.vertex_shader = std::make_shared<VertexShader>();
    // Stage 2 reads coordinate set 1, so the type belongs in input 10: the set picks the input,
    // not the stage number.
    state.vertex_shader->inputs[9 + 1].type = c.type;
    state.texture_stages[2][kTssTexCoordIndex] = 1;
    // The component count is the topmost field, so the shift alone isolates it.
    EXPECT_EQ(BuildFixedVertexKey(state).texcoords[2] >> 12, c.components) << std::hex << c.type;
  }
}

TEST(KeyChains, VertexProgram) {
  VertexShader shader;
  shader.program = {1, 2, 3, 4, 5, 6, 7, 8};
  // Eight words are 32 bytes; the forced low bit is part of the expected hash.
  uint64_t p = HashKey(shader.program.data(), 32, KeySeed) | 1;
  EXPECT_EQ(VertexProgramHash(shader), p);
  EXPECT_EQ(shader.program_hash, p);
  shader.program[0] = 99;  // kept: the words never change after creation
  EXPECT_EQ(VertexProgramHash(shader), p);

  uint64_t layout = 0x0000000000504321ull;
  uint8_t bytes[8];
  std::memcpy(bytes, &layout, 8);
  // The input mask only changes the seed, while the layout word is the data being hashed.
  uint64_t h = HashKey(bytes, 8, p ^ 0x1A3Fu);
  EXPECT_EQ(VertexProgramShaderKey(p, 0x1A3F, layout, false), h);
  EXPECT_EQ(VertexProgramShaderKey(p, 0x1A3F, layout, true), h ^ 0xC3C30000u);
}

TEST(KeyChains, FixedFunctionVertex) {
  FixedVertexKey key{};
  key.lighting = 0x1F;
  key.texcoords[1] = 0x2001;
  uint32_t handle = 0x00250152;
  uint64_t layout = 0x4000000001ull;
  // The seed is the mask 0x000D with bit 16 added.
  uint64_t h1 = HashKey(&handle, 4, 0x1000Du | 0x10000u);
  uint64_t h2 = HashKey(&layout, 8, h1);
  EXPECT_EQ(FixedVertexShaderKey(handle, 0x000D, layout, false, false, key), HashKey(&key, 24, h2));
  // The flags change the seed of the last hash, not its result, so all four combinations are
  // checked against that place in the chain.
  EXPECT_EQ(FixedVertexShaderKey(handle, 0x000D, layout, true, false, key), HashKey(&key, 24, h2 ^ 0x5A5A));
  EXPECT_EQ(FixedVertexShaderKey(handle, 0x000D, layout, true, true, key),
            HashKey(&key, 24, h2 ^ 0x5A5A ^ 0xC3C30000u));
  EXPECT_EQ(FixedVertexShaderKey(handle, 0x000D, layout, false, true, key), HashKey(&key, 24, h2 ^ 0xC3C30000u));
}

TEST(KeyChains, PixelShaderBlobAndTexture) {
  StateBlock state;
  PixelShaderKey key = BuildPixelShaderKey(state, Textures({1, 0, 0, 0}));
  // The builder leaves this 0, so it has to be set before hashing to count in the cache key.
  key.edge_fix = 1;
  EXPECT_EQ(PixelShaderCacheKey(key), HashKey(&key, 340, KeySeed));

  // The lengths 6, 4 and 9 leave out the terminating zeros.
  uint64_t h = HashKey("ps_5_0", 6, KeySeed);
  h = HashKey("main", 4, h);
  EXPECT_EQ(CompiledShaderKey("ps_5_0", "main", "float4 x;"), HashKey("float4 x;", 9, h));

  // Without a palette nothing is hashed: the parts are just XORed, giving 0x100001233.
  EXPECT_EQ(TextureCacheKey(0x1234, 7, std::nullopt, 0x100000000ull), 0x1234u ^ 7u ^ 0x100000000ull);
  uint8_t palette[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The remaining 1016 bytes are zero, matching the padding that the 8-byte palette gets.
  uint8_t padded[1024] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(TextureCacheKey(0x1234, 7, std::span<const uint8_t>(palette), 0),
            0x1234u ^ 7u ^ HashKey(padded, 1024, KeySeed));
}

}  // namespace
}  // namespace gpu
