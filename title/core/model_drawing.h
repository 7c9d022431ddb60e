#pragma once
// Model drawing on top of the title's Direct3D 8 library: a model record's GPU buffers,
// the draw with up to 64 bone matrices per pass as indexed strips under a 64-bit part
// mask, the shell passes, and the blob shadows of queued models rendered into a
// 512 x 128 texture that is then subtracted from the frame.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/globals.h"
#include "title/libs/entries.h"

namespace core {

// Render-state numbers and values the model code passes to the state cache.
enum RenderState : uint32_t {
  kRsAlphaBlend = 59,
  kRsAlphaTest = 60,
  kRsAlphaFunc = 61,
  kRsSrcBlend = 62,
  kRsDestBlend = 63,
  kRsDepthWrite = 64,
  kRsColourWrite = 67,
  kRsBlendOp = 74,
  kRsShadowState78 = 78,
  kRsShadowState81 = 81,
  kRsPointSprites = 118,
  kRsPointScale = 119,
  kRsFillMode = 139,
};
inline constexpr uint32_t kBlendSrcAlpha = 0x302;
inline constexpr uint32_t kBlendInvSrcAlpha = 0x303;
inline constexpr uint32_t kBlendAdd = 0x8006;
inline constexpr uint32_t kBlendReverseSubtract = 0x800B;
inline constexpr uint32_t kFillLine = 0x1B01;
inline constexpr uint32_t kFillSolid = 0x1B02;

// Globals of the model drawing.
inline constexpr uint32_t kCurrentModelMatrix = 0x316838;  // 4x4
inline constexpr guest::Global<uint32_t, 0x31661C> CurrentModelPose;
inline constexpr guest::Global<uint32_t, 0x316618> ModelBufferBytes;
inline constexpr guest::Global<uint32_t, 0x3165E8> ShadowModelItem;
inline constexpr guest::Global<uint32_t, 0x3165EC> ShadowTextureItem;
inline constexpr guest::Global<uint32_t, 0x3165F4> ShadowTexture;
inline constexpr guest::Global<uint32_t, 0x3165F8> ShadowSurface;
inline constexpr uint32_t kShadowCachedItem = 0x316878;  // a CachedPackItem record
inline constexpr guest::Global<uint8_t, 0x316888> ShadowCachedItemReady;
inline constexpr uint32_t kCameraPosition = 0x44668C;

// Constants and texts of the title's data (placeholders: not located in the image yet).
inline constexpr guest::ImageConstant<float, 0x1D0800> kFadeBase;     // K_fade
inline constexpr guest::ImageConstant<float, 0x1D0804> kFadeStep;     // K_step
inline constexpr guest::ImageConstant<float, 0x1D0808> kShellColour;  // K_colour
inline constexpr guest::ImageConstant<float, 0x1D080C> kShellAlpha;   // K_alpha
inline constexpr guest::ImageConstant<float, 0x1D0810> kShellWidth;   // K_width
inline constexpr guest::ImageConstant<float, 0x1D0814> kShadowGrey;   // register 2 of the shadow pass
inline constexpr guest::ImageConstant<float, 0x1D0818> kShadowProjection;  // register -91's K
inline constexpr guest::ImageConstant<float, 0x1D081C> kShadowDirection;   // the direction bytes' scale
inline constexpr guest::ImageConstant<float, 0x1D0838> kShadowOffset;      // C
inline constexpr guest::ImageConstant<float, 0x1D0820> kShadowBandBase;    // K
inline constexpr guest::ImageConstant<float, 0x1D0824> kShadowBandStep;    // K'
inline constexpr guest::ImageConstant<float, 0x1D0828> kShadowBandDepth;   // K''
inline constexpr guest::ImageConstant<float, 0x1D082C> kShadowAxisScale;
inline constexpr guest::ImageConstant<float, 0x1D0830> kShadowFadeA;       // K_a of state 78
inline constexpr guest::ImageConstant<float, 0x1D0834> kShadowFadeB;       // K_b
inline constexpr guest::ImageConstant<float, 0x1D0840> kLitK1;
inline constexpr guest::ImageConstant<float, 0x1D0844> kLitK2;
inline constexpr guest::ImageConstant<float, 0x1D0848> kLitK3;
inline constexpr guest::ImageConstant<float, 0x1D084C> kLitK4;
inline constexpr guest::ImageConstant<float, 0x1D0850> kLitK5;
inline constexpr guest::ImageConstant<float, 0x1D0854> kLitK6;
inline constexpr guest::ImageConstant<float, 0x1D0858> kLitK7;
inline constexpr uint32_t kShadowPackName = 0x1D0860;
inline constexpr uint32_t kShadowPassItemName = 0x1D0870;
inline constexpr uint32_t kShadowModelItemName = 0x1D0880;
inline constexpr uint32_t kShadowTextureItemName = 0x1D0890;

// Choices the title's data makes for the composite of the shadow pass: the pixel-shader
// mode, the register of the quad's matrix, the texture's bands (one per light entry) and
// the two texture-stage settings (both coordinates clamped while the shadow is laid).
inline constexpr uint32_t kShadowCompositeShaderMode = 4;
inline constexpr int32_t kShadowQuadRegister = -95;
inline constexpr uint32_t kShadowBands = 4;
inline constexpr uint32_t kStageAddressU = 13, kStageAddressV = 14, kAddressClamp = 3, kAddressWrap = 1;

// The Direct3D library routines the buffers are made with (stdcall).
inline constexpr uint32_t kGetSurfaceLevelAt = libs::kGetSurfaceLevelAt;

uint32_t DrawModel(X86Context& c, uint32_t model, uint32_t texture, float x, float y, float z, uint32_t unused,
                   uint32_t world, uint32_t pose, uint32_t maskLow, uint32_t maskHigh);
void DrawModelShells(X86Context& c, uint32_t unused1, uint32_t model, uint32_t unused2, uint32_t records,
                     int32_t count);
void DrawModelLit(X86Context& c, float a1, float a2, float a3, float a4, float a5, uint32_t a6);
void PrepareModel(X86Context& c, uint32_t model, float p2, float scale, float p4, uint32_t p5, uint32_t maskLow,
                  uint32_t maskHigh, uint32_t word, uint32_t p9);
void DrawShadowPass(X86Context& c, float p2, float p4, uint32_t lightObject, uint32_t flag);
uint32_t CreateModelBuffers(X86Context& c, uint32_t unused, uint32_t model);
void ReleaseModelBuffers(X86Context& c, uint32_t model);
void InitModelShadowResources(X86Context& c);

}  // namespace core
