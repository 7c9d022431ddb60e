#pragma once
// The emulated graphics state that the Direct3D 8 layer fills and the back end reads on
// every draw, and the translated shader programs it points at.
//
// Render-state and texture-stage words are kept by the title's Direct3D 8 state numbers;
// register-image words by NV2A method (the method's byte offset, method & 0x1FFC). The
// shader keys and generators read only the words named below; the graphics layer owns the
// rest of the block.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace gpu {

// Render-state words: the title's library numbers them 0..165; the block keeps room above.
inline constexpr int kRenderStateCount = 256;
inline constexpr int kTextureStageCount = 4;
inline constexpr int kTextureStageStateCount = 32;
// The register image covers methods 0..0x1FFC of the graphics object, one word per method.
inline constexpr int kRegisterImageWords = 0x2000 / 4;
inline constexpr int kVertexConstantCount = 192;
inline constexpr int kLightCount = 8;
inline constexpr int kVertexInputCount = 16;
inline constexpr int kPixelShaderDefinitionSize = 240;

// Render-state words the shader keys, the generators and the draw constants read.
enum RenderState : int {
  kRsFogTableMode = 93,
  kRsFogStart = 94,
  kRsFogEnd = 95,
  kRsFogDensity = 96,
  kRsLighting = 102,
  kRsSpecularEnable = 103,
  kRsLocalViewer = 104,
  kRsColorVertex = 105,        // vertex colours feed the material
  kRsSpecularSource = 110,
  kRsDiffuseSource = 111,
  kRsAmbientSource = 112,
  kRsEmissiveSource = 113,
  kRsAmbient = 115,
  kRsPointSizeMin = 117,
  kRsPointSpriteEnable = 118,
  kRsPointSizeMax = 123,
  kRsTextureModes = 136,       // 5 bits a stage
  kRsFogColor = 138,
  kRsTwoSidedLighting = 141,
  kRsNormalizeNormals = 142,
  kRsEdgeFixOff = 143,         // non-zero switches the edge fix off
  kRsTextureFactor = 148,
  kRsSecondCompareFunction = 156,
};

// Texture-stage words of one stage.
enum TextureStageState : int {
  kTssAlphaKill = 11,          // 4 = discard pixels whose texture alpha is 0
  kTssColorOp = 12,
  kTssColorArg0 = 13,
  kTssColorArg1 = 14,
  kTssColorArg2 = 15,
  kTssAlphaOp = 16,
  kTssAlphaArg0 = 17,
  kTssAlphaArg1 = 18,
  kTssAlphaArg2 = 19,
  kTssResultArg = 20,
  kTssTextureTransform = 21,   // output count in bits 0..2, projected in bit 8
  kTssBumpEnvMat00 = 22,
  kTssBumpEnvMat01 = 23,
  kTssBumpEnvMat11 = 24,
  kTssBumpEnvMat10 = 25,
  kTssBumpEnvLScale = 26,
  kTssBumpEnvLOffset = 27,
  kTssTexCoordIndex = 28,      // coordinate set in bits 0..1, generation mode in bits 16..18
};

// NV2A methods whose register-image words the shaders depend on.
inline constexpr uint32_t kMethodAlphaTestEnable = 0x300;
inline constexpr uint32_t kMethodAlphaRef = 0x340;
inline constexpr uint32_t kMethodShadeModel = 0x37C;
inline constexpr uint32_t kShadeModelFlat = 0x1D00;
inline constexpr uint32_t kMethodCombinerFactor0 = 0x0A60;  // + 4s for combiner stage s
inline constexpr uint32_t kMethodCombinerFactor1 = 0x0A80;  // + 4s for combiner stage s
inline constexpr uint32_t kMethodFinalFactor0 = 0x1E20;
inline constexpr uint32_t kMethodFinalFactor1 = 0x1E24;

enum LightType : uint32_t { kLightPoint = 1, kLightSpot = 2, kLightDirectional = 3 };

struct Color4 {
  float r = 0, g = 0, b = 0, a = 0;
};
struct Vector3 {
  float x = 0, y = 0, z = 0;
};

// One of the eight fixed-function lights, as the title's library describes it.
struct Light {
  uint32_t type = 0;
  Color4 diffuse, specular, ambient;
  Vector3 position, direction;
  float range = 0;
  float falloff = 0;
  float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
  float theta = 0;  // inner cone angle
  float phi = 0;    // outer cone angle
};

struct Material {
  Color4 diffuse, ambient, specular, emissive;
  float power = 0;
};

// Where a vertex-program input register comes from.
struct VertexInputRegister {
  int32_t stream = -1;  // negative: unused
  uint32_t offset = 0;
  uint32_t type = 0;    // guest element type
};

// A created vertex shader: the program words (four a instruction) and its inputs. The
// program words do not change after creation.
struct VertexShader {
  std::vector<uint32_t> program;
  // HashKey of the program words with KeySeed, OR 1; 0 until the back end first needs it.
  uint64_t program_hash = 0;
  std::array<VertexInputRegister, kVertexInputCount> inputs{};
};

// A pixel shader as the title set it: its handle and the guest definition record.
struct PixelShader {
  uint32_t handle = 0;
  std::array<uint8_t, kPixelShaderDefinitionSize> definition{};

  // The little-endian word at a byte offset of the definition.
  uint32_t DefinitionWord(int offset) const {
    return uint32_t(definition[offset]) | uint32_t(definition[offset + 1]) << 8 |
           uint32_t(definition[offset + 2]) << 16 | uint32_t(definition[offset + 3]) << 24;
  }
};

struct StateBlock {
  std::array<uint32_t, kRenderStateCount> render_states{};
  std::array<std::array<uint32_t, kTextureStageStateCount>, kTextureStageCount> texture_stages{};
  std::array<uint32_t, kRegisterImageWords> register_image{};
  // Guest addresses of the texture resource headers bound to stages 0..3 (0 = none).
  std::array<uint32_t, kTextureStageCount> textures{};
  // Bit 0 set: a created vertex shader; otherwise a vertex-format word (bits 1..3 the
  // position type, bits 16 + 2c..17 + 2c the size code of coordinate set c).
  uint32_t vertex_shader_handle = 0;
  std::shared_ptr<VertexShader> vertex_shader;
  std::shared_ptr<PixelShader> pixel_shader;
  std::array<std::array<float, 4>, kVertexConstantCount> vertex_constants{};
  uint32_t light_enable = 0;  // bit i = light i
  std::array<Light, kLightCount> lights{};
  Material material;

  uint32_t RenderState(int state) const { return render_states[state]; }
  uint32_t StageState(int stage, int state) const { return texture_stages[stage][state]; }
  uint32_t Register(uint32_t method) const { return register_image[(method & 0x1FFC) / 4]; }
  void SetRegister(uint32_t method, uint32_t value) { register_image[(method & 0x1FFC) / 4] = value; }

  // Whether the draw runs a vertex program rather than the fixed-function pipeline.
  bool RunsVertexProgram() const {
    return (vertex_shader_handle & 1) != 0 && vertex_shader && !vertex_shader->program.empty();
  }
};

}  // namespace gpu
