#pragma once
// Model drawing on top of the title's Direct3D 8 library: a model record's GPU buffers,
// the draw with up to 64 bone matrices per pass as indexed strips under a 64-bit part
// mask, the shell passes, and the blob shadows of queued models rendered into a
// 512 x 128 texture that is then subtracted from the frame.

#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/game_data.h"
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
GUEST_DATA(kCurrentModelMatrix, 0x316838, 64);  // 4x4
// The current view object, a word of the game-session code.
GUEST_GLOBAL(uint32_t, CurrentViewObject, 0x2C2FA4);
GUEST_GLOBAL(uint32_t, ShadowModelItem, 0x3165E8);
GUEST_GLOBAL(uint32_t, ShadowTextureItem, 0x3165EC);
// Globals of the model drawing with no known place.
GUEST_UNLOCATED_GLOBAL(uint32_t, CurrentModelPose, 8, 0x1800, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, ModelBufferBytes, 8, 0x1804, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, ShadowTexture, 8, 0x1808, 0);
GUEST_UNLOCATED_GLOBAL(uint32_t, ShadowSurface, 8, 0x180C, 0);
GUEST_UNLOCATED_DATA(kShadowCachedItem, 8, 0x1810, 16);  // a CachedPackItem record
GUEST_UNLOCATED_GLOBAL(uint8_t, ShadowCachedItemReady, 8, 0x1820, 0);
inline constexpr uint32_t kCameraPosition = 0x44668C;

// Constants and texts of the title's data. They are not known here; these stand in for the
// image's: a fade over 64 steps, unit scales for the shell and shadow factors.
GUEST_STAND_IN_VALUE(float, kFadeBase, 8, 0x1840, 64.0f);             // K_fade
GUEST_STAND_IN_VALUE(float, kFadeStep, 8, 0x1844, 1.0f / 64);         // K_step
// Found in the image: DrawModel's fade, the level subtracted from the one and the difference
// multiplied by the other, read in either order.
GUEST_LOCATE(kFadeBase, 0, guest::FloatRead(0x5779D, 1).For(guest::kSubtracted).Of(1).Within(-1.0e6, 1.0e6));
GUEST_LOCATE(kFadeStep, 0, guest::FloatRead(0x5779D, 1).For(guest::kMultiplied).Of(1).Within(-1.0e6, 1.0e6));
GUEST_STAND_IN_VALUE(float, kShellColour, 8, 0x1848, 1.0f);           // K_colour
GUEST_STAND_IN_VALUE(float, kShellAlpha, 8, 0x184C, 1.0f);            // K_alpha
GUEST_STAND_IN_VALUE(float, kShellWidth, 8, 0x1850, 1.0f);            // K_width
GUEST_STAND_IN_VALUE(float, kShadowGrey, 8, 0x1854, 1.0f);            // register 2 of the shadow pass
GUEST_STAND_IN_VALUE(float, kShadowProjection, 8, 0x1858, 1.0f);      // register -91's K
GUEST_STAND_IN_VALUE(float, kShadowDirection, 8, 0x185C, 1.0f);       // the direction bytes' scale
// The shadow pass's light matrix puts a point into its band of the 512 x 128 shadow texture: band
// i's middle at (K + i K', K), in texels (four bands of 128 x 128), and the point's offset scaled
// by the shadow's inverse scale and the axis scale, so that half a band (64 texels) spans the
// composite's quad of half size ShadowSize (the shadow scale times the size factor).
GUEST_STAND_IN_VALUE(float, kShadowBandBase, 8, 0x1860, 64.0f);       // K
GUEST_STAND_IN_VALUE(float, kShadowBandStep, 8, 0x1864, 128.0f);      // K'
GUEST_STAND_IN_VALUE(float, kShadowBandDepth, 8, 0x1868, 0.0f);       // K''
GUEST_STAND_IN_VALUE(float, kShadowAxisScale, 8, 0x186C, 8.0f);       // 64 over the size factor
GUEST_STAND_IN_VALUE(float, kShadowFadeA, 8, 0x1870, 1.0f);           // K_a of state 78
GUEST_STAND_IN_VALUE(float, kShadowFadeB, 8, 0x1874, 1.0f);           // K_b
GUEST_STAND_IN_VALUE(float, kShadowOffset, 8, 0x1878, 1.0f);          // C
// Found in the image: DrawShadowPass's ten float constants, each by what the pass does with it,
// however a compiler orders the reads or keeps them in its frame for the loops: the grey of its
// points (the colour it hands SetVertexData4f for register 2 as read from the image, where the
// quads' own calls for that register take it as the code keeps it), the projection's scale (the one it
// multiplies beside the number of register -91), the direction bytes' scale (multiplied by a byte
// the code converts, and turned round), the band's step (multiplied by the entry's number, not
// turned), the band's place (the one it adds), its depth (kept as it is in the light matrix, beside
// the grey and the band's place, which a compiler may read again to keep it there), the axis scale (multiplied by the inverse scale, a float at a fixed address), the
// fade's two (the one it divides, and the one it multiplies beside the distance's call), and the
// offset (the other it multiplies by a result, apart from register -91's and the fade's).
GUEST_LOCATE(kShadowGrey, 0, guest::CallArgumentWord(0x56C02, 0x17D110, 1, 1).Handed(2).DataArgumentOnly().Within(0.0, 1.0e3));
GUEST_LOCATE(kShadowProjection, 0,
             guest::FloatRead(0x56C02, 1).For(guest::kMultiplied).BesideNumber(uint32_t(-91)).Of(1).Within(-1.0e6, 1.0e6));
GUEST_LOCATE(kShadowDirection, 0,
             guest::FloatRead(0x56C02, 1).For(guest::kMultiplied).By(guest::kByWholeNumber).TurnedRound().Of(1).Within(-1.0e6, 1.0e6));
GUEST_LOCATE(kShadowBandStep, 0,
             guest::FloatRead(0x56C02, 1).For(guest::kMultiplied).By(guest::kByWholeNumber).NotTurned().Of(1).Within(-1.0e6, 1.0e6));
GUEST_LOCATE(kShadowBandBase, 0, guest::FloatRead(0x56C02, 1).For(guest::kAdded).Of(1).Within(-1.0e6, 1.0e6));
GUEST_LOCATE(kShadowBandDepth, 0,
             guest::FloatRead(0x56C02, 1).For(guest::kStored | guest::kHanded).OtherThan(guest::AddressOf(kShadowGrey))
                 .OtherThan(guest::AddressOf(kShadowBandBase)).Of(1).Within(-1.0e6, 1.0e6));
GUEST_LOCATE(kShadowAxisScale, 0,
             guest::FloatRead(0x56C02, 1).For(guest::kMultiplied).By(guest::kByFixedWord).Of(1).Within(-1.0e6, 1.0e6));
GUEST_LOCATE(kShadowFadeB, 0, guest::FloatRead(0x56C02, 1).For(guest::kDivided).Of(1).Within(-1.0e9, 1.0e9));
GUEST_LOCATE(kShadowFadeA, 0, guest::FloatRead(0x56C02, 1).For(guest::kMultiplied).Beside(0x11343).Of(1).Within(-1.0e9, 1.0e9));
GUEST_LOCATE(kShadowOffset, 0,
             guest::FloatRead(0x56C02, 1).For(guest::kMultiplied).By(guest::kByResult).ApartFromNumber(uint32_t(-91))
                 .OtherThan(guest::AddressOf(kShadowFadeA)).Of(1).Within(-1.0e6, 1.0e6));
GUEST_STAND_IN_VALUE(float, kLitK1, 8, 0x1880, 0.0f);
GUEST_STAND_IN_VALUE(float, kLitK2, 8, 0x1884, 0.0f);
GUEST_STAND_IN_VALUE(float, kLitK3, 8, 0x1888, 10.0f);
GUEST_STAND_IN_VALUE(float, kLitK4, 8, 0x188C, 1.0f);
GUEST_STAND_IN_VALUE(float, kLitK5, 8, 0x1890, 1.0f);
GUEST_STAND_IN_VALUE(float, kLitK6, 8, 0x1894, 0.0f);
GUEST_STAND_IN_VALUE(float, kLitK7, 8, 0x1898, 1.0f);
GUEST_STAND_IN_TEXT(kShadowPackName, 8, 0x18A0, "shadow.pak");
GUEST_VALUE_RULE(kShadowPackName, guest::LengthWithin(0, 15, "a pack's name fits the 16-byte name of its entry in the pack table"));
// Found in the image: what InitModelShadowResources hands FindPackItem.
GUEST_LOCATE(kShadowPackName, 0, guest::CallArgument(0x56420, 0x53968, 1, 0).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kShadowPassItemName, 8, 0x18B0, "shadow");
// Found in the image: what DrawShadowPass hands LazyResource::LazyResource.
GUEST_LOCATE(kShadowPassItemName, 0, guest::CallArgument(0x56C02, 0x52D38, 1, 1).Of(1));
GUEST_STAND_IN_TEXT(kShadowModelItemName, 8, 0x18C0, "shadow.mdl");
// Found in the image: what InitModelShadowResources hands FindPackItem.
GUEST_LOCATE(kShadowModelItemName, 0, guest::CallArgument(0x56420, 0x53968, 1, 1).InTheOrderTheyRun().Of(2));
GUEST_STAND_IN_TEXT(kShadowTextureItemName, 8, 0x18D0, "shadow.tex");
// Found in the image: what InitModelShadowResources hands FindPackItem.
GUEST_LOCATE(kShadowTextureItemName, 0, guest::CallArgument(0x56420, 0x53968, 2, 1).InTheOrderTheyRun().Of(2));

// Choices the title's data makes for the composite of the shadow pass, which are not known
// here: the pixel-shader mode, the register of the quad's matrix and the texture's bands
// (one per light entry). These stand in for the image's values.
GUEST_STAND_IN_VALUE(uint32_t, kShadowCompositeShaderMode, 8, 0x18E0, 4);
GUEST_STAND_IN_VALUE(int32_t, kShadowQuadRegister, 8, 0x18E4, -95);
GUEST_STAND_IN_VALUE(uint32_t, kShadowBands, 8, 0x18E8, 4);
// Found in the image: the composite's shader mode, DrawShadowPass's second call of
// SetShaderStateIfChanged (its first sets the points' mode 2), and the quads' register, handed to
// SetVertexConstants beside the quad's Begin.
GUEST_UNREACHED(kShadowBands, 0, "DrawShadowPass (00056C02)",
                "only the pass reads the count: its composite runs over the four light entries the pass queried "
                "and lays each quad's u across the entry's band, which a compiler folds into the loop's compare or "
                "the quads' coordinates (or unrolls the loop) as it does the pass's other loops over the same "
                "entries, so no instruction of its own tells it from them");
GUEST_LOCATE(kShadowCompositeShaderMode, 0, guest::CallArgumentNumber(0x56C02, 0x14082E, 2, 0).InTheOrderTheyRun().Of(2).Within(0.0, 255.0));
GUEST_LOCATE(kShadowQuadRegister, 0, guest::CallArgumentNumber(0x56C02, 0x140860, 1, 0).Beside(0x17D170).Within(-96.0, 95.0));
// The two texture-stage settings of the composite: this library's stage states 0 and 1 are
// the address modes of u and v; both clamp while the shadow is laid and wrap again after.
inline constexpr uint32_t kStageAddressU = 0, kStageAddressV = 1, kAddressClamp = 3, kAddressWrap = 1;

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
