/*
 * Draws skinned models through a Direct3D 8 state cache and lays their shadows on the frame.
 * CreateModelBuffers turns a record's block offsets into GPU buffers, which the draws need, and
 * ReleaseModelBuffers drops them again. DrawModel leaves its combined matrix and pose in globals,
 * and DrawShadowPass reads both, so the shadow follows whatever those globals hold at that moment.
 * The shadow pass also needs the surface and texture that InitModelShadowResources makes. Draw
 * calls set device states on entry and put back fixed values, not the caller's, on the way out.
 */
#include "title/core/missing_items.h"
#include "title/core/model_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/runtime/bind.h"
#include "title/core/automap.h"
#include "title/core/conversions.h"
#include "title/core/lighting.h"
#include "title/core/models.h"
#include "title/math/vector.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;
using math::Vec3f;

// System library: the drawing mutex.
// Other families and subsystems.
constexpr Entry<0x11343, Cdecl, float(uint32_t a, uint32_t b)> kVec3Distance;
constexpr Entry<0x50DE2, Cdecl, void(uint32_t out)> kGetLightDirection;
// DrawShadowPass reads the result as four entries of three bytes: two signed direction bytes, then
// an unsigned strength.
constexpr Entry<0x51A0F, Cdecl, uint32_t(float, float, float, uint32_t entries)> kLightDirectionBytes;

// A texture record's words: its flags, the texture it was prepared with (or, when its data
// holds pointers, that data), the texture decoded for it, its palette.
constexpr uint32_t kRecordFlags = 4, kRecordTexture = 8, kRecordDecoded = 12, kRecordPalette = 16;
// Tested against the 16-bit word at kRecordFlags; when set, the usable texture is the decoded one,
// not the word at offset 8.
constexpr uint16_t kRecordHoldsData = 0x0100;

void State(X86Context& c, uint32_t state, uint32_t value) { kSetRenderStateCached(c, state, value); }

// The wrapper takes a guest address, so the value is spread over four floats in a temporary
// 16-byte aligned guest frame.
void PixelConstant0(X86Context& c, float v) {
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(16, 16);
  const float f[4] = {v, v, v, v};
  memory::CopyToGuest(at, f, 16);
  kSetPixelShaderConstantWrapper(c, 0, at, 1);
}

// Registers are signed and may be negative; count is in vectors of four floats, so 2 means 32
// bytes read from values.
void VertexConstants(X86Context& c, int32_t reg, const float* values, uint32_t count) {
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(16 * count, 16);
  memory::CopyToGuest(at, values, 16 * count);
  kSetVertexConstants(c, reg, at, count);
}

uint32_t IndexData(uint32_t indexBuffer) { return memory::Load32(indexBuffer + 4); }
// The low 30 bits of a word are a part's first index and bit 30 asks for the constant colour. Word
// n, after the last part, gives the end of the list.
uint32_t IndexWord(uint32_t list, int32_t i) { return memory::Load32(list + 4 * uint32_t(i)); }

// Uploads the matrices of one pass's matrix slots: four constants per slot from -86, each the
// slot's bone carried through the combined matrix. The product takes the 4x4 matrix first and
// the bone's 4x3 second.
void UploadSlotMatrices(X86Context& c, uint32_t model, int pass, uint32_t pose, uint32_t combined, bool shadow) {
  guest::StackFrame frame(c);
  // 48 bytes hold the bone's 4x3 float matrix and 64 bytes the 4x4 product.
  const uint32_t m = frame.Alloc(48, 16), b = frame.Alloc(64, 16);
  const uint32_t table = model + (pass ? offsetof(ModelRecord, slots2) : offsetof(ModelRecord, slots1));
  for (int32_t s = 0; s < 64; ++s) {
    const uint8_t byte = memory::Load8(table + uint32_t(s));
    // 0xFF marks a slot without a bone; its registers keep whatever was uploaded before.
    if (byte == 0xFF) continue;
    kGetBoneMatrix(c, pose, byte, m);
    if (shadow)
      kBuildScreenMatrixAt140464(c, b, combined, m);
    else
      kBuildScreenMatrixAt140F89(c, b, combined, m);
    // Slot 0 fills registers -86 to -83 and slot 2 fills -78 to -75.
    kSetVertexConstants(c, -86 + 4 * s, b, 4);
  }
}

// A buffer of the Direct3D library, made however many evictions it takes.
uint32_t CreateWithRetry(X86Context& c, bool index, uint32_t bytes) {
  // There is no limit on attempts: each failure evicts one texture before the next try, and the
  // caller never sees a zero buffer.
  for (;;) {
    const uint32_t buffer = index ? d3d8::kCreateIndexBuffer(c, bytes) : d3d8::kCreateVertexBuffer(c, bytes);
    if (buffer != 0 && kReturnsOne(c) != 0) return buffer;
    kEvictOneTexture(c);
  }
}

}  // namespace

// The fade of the current draw level, 0..1.
float ModelDrawFade() { return std::clamp((kFadeBase() - float(int32_t(ModelDrawLevel))) * kFadeStep(), 0.0f, 1.0f); }

// Walks the parts of both passes and joins neighbouring selected parts into single strip draws. A
// set mask bit means the part is drawn. The result is 0 on every path.
uint32_t DrawModel(X86Context& c, uint32_t model, uint32_t texture, float x, float y, float z, uint32_t unused,
                   uint32_t world, uint32_t pose, uint32_t maskLow, uint32_t maskHigh) {
  const ModelRecord& rec = Model(model);
  // A record without an index block leaves before any global or device state is touched.
  if (rec.indexBlock == 0) return 0;
  math::kMultiply43By44(c, kCurrentModelMatrix, world, kSceneCameraMatrix);
  const int32_t level = ModelDrawLevel;
  // With a base of 64 and a step of 1/64, level 16 gives a fade of (64 - 16) / 64 = 0.75.
  const float fade = ModelDrawFade();
  CurrentModelPose = pose;
  PixelConstant0(c, fade);
  kApplyPointLights(c, 0, x, y, z);

  const uint32_t flagWord = ModelDrawFlagWord;
  const uint8_t flags = ModelDrawFlags, flags2 = ModelDrawFlags2;
  if (flagWord != 0 || level != 0) {
    if (flags & 0x01) State(c, kRsDepthWrite, 0);
    if (flags & 0x08) State(c, kRsColourWrite, 0);
    if (flags & 0x04) {
      // The scissor call takes the rectangle's words from the highest address down.
      guest::StackFrame frame(c);
      const uint32_t rect = frame.Alloc(16);
      for (uint32_t k = 0; k < 4; ++k) memory::Store32(rect + 4 * k, memory::Load32(kModelScissorRect + 12 - 4 * k));
      d3d8::kSetScissors(c, 1, 0, rect);
    }
    // At level 0 this adds the source, weighted by its alpha, to the frame, because the
    // destination factor is one.
    if (flags2 & 0x01) {
      State(c, kRsAlphaBlend, 1);
      State(c, kRsSrcBlend, kBlendSrcAlpha);
      if (level == 0)
        State(c, kRsDestBlend, 1);
      else
        State(c, kRsAlphaTest, 0);
      State(c, kRsBlendOp, kBlendAdd);
    } else if (level != 0) {
      // A non-zero level without that flag blends the model over the frame, with the alpha test
      // off so that faded pixels are not rejected.
      State(c, kRsAlphaBlend, 1);
      State(c, kRsSrcBlend, kBlendSrcAlpha);
      State(c, kRsDestBlend, kBlendInvSrcAlpha);
      State(c, kRsBlendOp, kBlendAdd);
      State(c, kRsAlphaTest, 0);
    }
    if (flags & 0x10) State(c, kRsFillMode, kFillLine);
  }

  // Models with shells have vertices of 38 bytes instead of 32; a wrong stride would misread every
  // vertex after the first.
  d3d8::kSetStreamSource(c, 0, rec.vertexBlock, (rec.flags & kModelShells) ? 38 : 32);
  d3d8::kSetIndices(c, rec.indexBlock, 0);
  kAnimationPlayerGetPose(c, pose);
  // Shells come before the body because they clear texture 0 and switch the vertex program, both
  // of which are set for the body further down. They rely on the stream and indices bound just
  // above.
  if ((rec.flags & kModelShells) && ShellPassCount > 0) DrawModelShells(c, 0, model, 1, ShellRecords, ShellPassCount);

  const bool translucent = (rec.flags & kModelTranslucent) != 0;
  bool alphaTexture = false;
  if (texture) {
    // The texture is a texture record: the device is given the texture and palette the record
    // holds (the one it was prepared with, or the one decoded for it), never the record itself,
    // whose first words are its size and flags and not a resource's.
    const uint32_t held = (memory::Load16(texture + kRecordFlags) & kRecordHoldsData) ? kRecordDecoded : kRecordTexture;
    kSetTextureCached(c, 0, memory::Load32(texture + held), memory::Load32(texture + kRecordPalette));
    // Byte 5 is the upper half of the flags halfword, so this tests its bit 0x8000.
    alphaTexture = (memory::Load8(texture + 5) & 0x80) != 0;
  }
  if (rec.flags & kModelSecondStage) {
    if (const uint32_t t = kGetPlatformWord467110(c)) {
      kSetTextureCached(c, 1, t, 0);
      kSetShaderStateIfChanged(c, 3);
    }
  }
  kSetVertexProgramCached(c, 0);

  auto common = [&] {
    State(c, kRsAlphaBlend, 1);
    // A texture with alpha leaves the depth-write state alone; the other blended cases stop
    // writing depth.
    if (!alphaTexture) State(c, kRsDepthWrite, 0);
    // At any other level the test was already turned off above and has to stay off.
    if (level == 0) State(c, kRsAlphaTest, 1);
    State(c, kRsAlphaFunc, 16);
  };
  // This choice wins over the additive flag: its inverse-alpha destination factor replaces the
  // factor of one set earlier.
  if (translucent || alphaTexture) {
    State(c, kRsSrcBlend, kBlendSrcAlpha);
    State(c, kRsDestBlend, kBlendInvSrcAlpha);
    State(c, kRsBlendOp, kBlendAdd);
    common();
  } else if (flags2 & 0x01) {
    common();
  } else {
    State(c, kRsAlphaFunc, 64);
  }

  const int32_t n = rec.partCount;
  const uint32_t indices = IndexData(rec.indexBlock);
  for (int pass = 0; pass < 2; ++pass) {
    const uint32_t list = IndexList(model, pass);
    // A strip needs three indices to form a triangle, so a second list spanning just two is
    // skipped, along with its matrix uploads.
    if (pass == 1 && (IndexWord(list, n) & 0x3FFFFFFF) - (IndexWord(list, 0) & 0x3FFFFFFF) == 2) continue;
    // Both passes use the same registers, so one pass must finish drawing before the other's
    // matrices go in.
    UploadSlotMatrices(c, model, pass, pose, kCurrentModelMatrix, false);
    uint64_t sel = (uint64_t(maskHigh) << 32) | maskLow;
    // Clearing bit n makes the step at i == n act as an unselected part, which flushes the last
    // run.
    if (n >= 0 && n < 64) sel &= ~(uint64_t(1) << n);
    // pending is the first index of the run being gathered. With four parts and mask 1011 binary,
    // parts 0 and 1 are drawn together at i = 2, pending moves to part 3, and part 3 is drawn at i
    // = 4.
    uint32_t pending = IndexWord(list, 0) & 0x3FFFFFFF;
    // The colour choice comes from the part that opens a run and holds for all parts joined to it.
    bool constantColour = (IndexWord(list, 0) & 0x40000000) != 0;
    for (int32_t i = 0; i <= n; ++i) {
      if (!(sel & 1)) {
        const uint32_t start = IndexWord(list, i) & 0x3FFFFFFF;
        // Two unselected parts in a row leave an empty run, which is not drawn.
        if (pending != start) {
          if (constantColour)
            PixelConstant0(c, fade);
          else
            kSetShaderStateIfChanged(c, 1);
          if (flagWord != 0) PixelConstant0(c, fade);
          // Indices are 16 bits wide: a run from 10 to 40 draws 30 indices starting 20 bytes into
          // the data.
          d3d8::kDrawIndexedVertices(c, 6, start - pending, indices + 2 * pending);
        }
        pending = IndexWord(list, i + 1) & 0x3FFFFFFF;
        constantColour = (IndexWord(list, i + 1) & 0x40000000) != 0;
      }
      // The signed shift copies bit 63 downwards instead of bringing in zeros.
      sel = uint64_t(int64_t(sel) >> 1);
    }
  }

  // These resets run whether or not the flags above changed anything, so the next draw starts from
  // known values.
  State(c, kRsAlphaBlend, 0);
  State(c, kRsAlphaTest, 1);
  State(c, kRsDepthWrite, 1);
  State(c, kRsAlphaFunc, 1);
  State(c, kRsColourWrite, 0x01010101);
  State(c, kRsSrcBlend, 1);
  State(c, kRsDestBlend, 0);
  State(c, kRsBlendOp, kBlendAdd);
  State(c, kRsFillMode, kFillSolid);
  kSetShaderStateIfChanged(c, 1);
  PixelConstant0(c, 1.0f);
  if (flags & 0x04) kResetScissor(c);
  return 0;
}
GUEST_ROUTINE(0x5779D, DrawModel, Cdecl);

// Draws the whole first-pass list once per record, ignoring the part mask. It binds neither stream
// nor indices, so the caller must have done so with the shell stride.
void DrawModelShells(X86Context& c, uint32_t unused1, uint32_t model, uint32_t unused2, uint32_t records,
                     int32_t count) {
  const ModelRecord& rec = Model(model);
  if (!(rec.flags & kModelShells) || rec.indexBlock == 0) return;
  kSetTextureCached(c, 0, 0, 0);
  State(c, kRsDepthWrite, 0);
  State(c, kRsAlphaBlend, 1);
  State(c, kRsSrcBlend, kBlendSrcAlpha);
  State(c, kRsDestBlend, 1);
  State(c, kRsBlendOp, kBlendAdd);
  kSetVertexProgramCached(c, 1);
  kSetShaderStateIfChanged(c, 5);
  const uint32_t list = IndexList(model, 0);
  const int32_t n = rec.partCount;
  const uint32_t first = IndexWord(list, 0) & 0x3FFFFFFF, end = IndexWord(list, n) & 0x3FFFFFFF;
  const float kc = kShellColour(), ka = kShellAlpha(), kw = kShellWidth();
  for (int32_t i = 0; i < count; ++i) {
    // A record is 8 bytes: four colour bytes, then a float width.
    const uint32_t r = records + 8 * uint32_t(i);
    float colour[4] = {memory::Load8(r) * kc, memory::Load8(r + 1) * kc, memory::Load8(r + 2) * kc,
                       memory::Load8(r + 3) * ka};
    VertexConstants(c, 90, colour, 1);
    // Only the first component of register 91 is the width; the other three still carry the scaled
    // bytes 1 to 3 of the colour.
    colour[0] = memory::LoadF32(r + 4) * kw;
    VertexConstants(c, 91, colour, 1);
    // DrawModel's walk of the parts with every part selected: the whole list is one run,
    // drawn after the constant colour or the plain shader that its first word asks for.
    if (end != first) {
      if (IndexWord(list, 0) & 0x40000000)
        PixelConstant0(c, ModelDrawFade());
      else
        kSetShaderStateIfChanged(c, 1);
      if (ModelDrawFlagWord != 0) PixelConstant0(c, ModelDrawFade());
      d3d8::kDrawIndexedVertices(c, 6, end - first, IndexData(rec.indexBlock) + 2 * first);
    }
  }
  // The blend factors left here are source alpha and its inverse, unlike the one and zero that
  // DrawModel ends with.
  State(c, kRsAlphaBlend, 0);
  State(c, kRsDepthWrite, 1);
  State(c, kRsSrcBlend, kBlendSrcAlpha);
  State(c, kRsDestBlend, kBlendInvSrcAlpha);
  State(c, kRsBlendOp, kBlendAdd);
  kSetShaderStateIfChanged(c, 1);
}
GUEST_ROUTINE(0x5664F, DrawModelShells, Cdecl);

// Draws the shadow model displaced against the light direction by a distance d that grows with the
// gap between a3 and a4.
void DrawModelLit(X86Context& c, float a1, float a2, float a3, float a4, float a5, uint32_t a6) {
  guest::StackFrame frame(c);
  auto r = frame.New<Vec3f>();
  kGetLightDirection(c, r);
  // With a3 = 5, a4 = 2 and both K1 and K2 at 0, d is 3; a light x of 0.5 then moves the model by
  // -1.5 in x.
  const float d = (a3 - a4) + (1.0f - r->z) * kLitK1() + kLitK2();
  // Beyond this distance nothing is drawn, and the draw settings have not been touched yet.
  if (d > kLitK3()) return;
  const uint32_t m = frame.Alloc(48, 16);
  math::kSetTranslation(c, m, a1 - r->x * d, a2 - r->y * d, a4 + 1.0f);
  math::kMatrix33Scale(c, m, d * kLitK4() * kLitK5() + a5 * kLitK6());
  const uint32_t clip = frame.Alloc(8);
  for (uint32_t k = 0; k < 3; ++k)
    memory::Store16(clip + 2 * k, uint16_t(TruncOrIndefinite(memory::LoadF32(kModelDrawParams + 8 + 4 * k))));
  memory::Store16(clip + 6, 0);
  kCopyDrawColourOffsets(c, clip);
  kResetDrawColourState(c);
  // DrawModel reads bit 0 as depth writes off, so it has to be set before the call below.
  ModelDrawFlags = ModelDrawFlags | 0x01;
  const int32_t scaled = TruncOrIndefinite(a4 * kLitK7());
  // Only the low byte counts, taken as signed: -20 gives level 44, and 200 becomes -56 and gives
  // level 8. A failed conversion gives 64.
  kSetModelDrawLevel(c, scaled == INT32_MIN ? 64 : 64 + int8_t(scaled & 0xFF));
  // The full masks select every part, and the pose is passed as 0.
  DrawModel(c, ShadowModelItem, ShadowTextureItem, a1, a2, a3, 0, m, 0, 0xFFFFFFFF, 0xFFFFFFFF);
  kLoadDrawSettings(c);
  kResetModelDrawState(c);
}
GUEST_ROUTINE(0x57D0C, DrawModelLit, Cdecl);

void PrepareModel(X86Context& c, uint32_t model, float p2, float scale, float p4, uint32_t p5, uint32_t maskLow,
                  uint32_t maskHigh, uint32_t word, uint32_t p9) {
  // The pass takes no scale argument and reads the shadow scale from globals, so the scale and the
  // queue entry must both be in place before it runs.
  kSetModelShadowScale(c, scale);
  kQueueModelShadow(c, model, word, maskLow, maskHigh);
  DrawShadowPass(c, p2, p4, p5, p9);
}
GUEST_ROUTINE(0x57760, PrepareModel, Cdecl);

// Works in two stages: it renders the queued models' points into the shadow texture, one band per
// light entry, then subtracts each used band from the frame as a quad around the light object's
// position.
void DrawShadowPass(X86Context& c, float p2, float p4, uint32_t lightObject, uint32_t flag) {
  if (ShadowQueueCount == 0) return;
  // Both surfaces come back with a reference, which is released once they have been set again.
  const uint32_t savedTarget = d3d8::kGetRenderTarget(c), savedDepth = d3d8::kGetDepthStencilSurface(c);
  d3d8::kSetRenderTarget(c, ShadowSurface, 0);
  kSetVertexProgramCached(c, 4);
  kSetShaderStateIfChanged(c, 2);
  // The cached item is constructed on first use only; later passes find the flag set.
  if (ShadowCachedItemReady == 0) {
    kLazyResourceConstruct(c, kShadowCachedItem, kShadowPackName, kShadowPassItemName);
    ShadowCachedItemReady = 1;
  }
  const uint32_t textureWord = memory::Load32(GetExpectedCachedPackItem(c, "shadows", "picture", kShadowCachedItem) + 8);
  const uint32_t paletteWord = memory::Load32(GetExpectedCachedPackItem(c, "shadows", "picture", kShadowCachedItem) + 16);
  kSetTextureCached(c, 3, textureWord, paletteWord);
  const float grey = kShadowGrey();
  d3d8::kSetVertexData4f(c, 2, grey, grey, grey, 1.0f);
  // One-to-one addition onto a target cleared to zero lets overlapping points build up a darker
  // shadow.
  State(c, kRsAlphaBlend, 1);
  State(c, kRsSrcBlend, 1);
  State(c, kRsDestBlend, 1);
  State(c, kRsBlendOp, kBlendAdd);
  State(c, kRsPointSprites, 1);
  State(c, kRsPointScale, 1);
  d3d8::kClear(c, 0, 0, 240, 0, 1.0f, 0);
  // ShadowScale is a divisor, so it must be non-zero here; doubling it halves the projected size.
  const float projection[4] = {1.0f / ShadowScale * kShadowProjection(), 0, 0, 0};
  VertexConstants(c, -91, projection, 1);

  guest::StackFrame frame(c);
  const uint32_t entries = frame.Alloc(12);
  const Vec3f centre = memory::Ref<Vec3f>(lightObject + 36);
  kLightDirectionBytes(c, centre.x, centre.y, centre.z, entries);
  bool drawn[4];
  uint8_t strongest = 0;
  for (uint32_t i = 0; i < 4; ++i) strongest = std::max(strongest, memory::Load8(entries + 3 * i + 2));
  for (uint32_t i = 0; i < 4; ++i) {
    const uint8_t strength = memory::Load8(entries + 3 * i + 2);
    // With strengths 0, 40, 90, 90, a set flag keeps entries 2 and 3, ties included, while a clear
    // flag keeps 1, 2 and 3. If all are 0 and the flag is set, all four match the strongest.
    drawn[i] = (flag & 0xFF) ? strength == strongest : strength >= 1;
  }

  // The x and y columns of three rows of three floats; the z column is dropped because the shadow
  // is flat. The position at offset 36 follows as the fourth row.
  const float a[6] = {memory::LoadF32(lightObject + 0),  memory::LoadF32(lightObject + 4),
                      memory::LoadF32(lightObject + 12), memory::LoadF32(lightObject + 16),
                      memory::LoadF32(lightObject + 24), memory::LoadF32(lightObject + 28)};
  const uint32_t matrix = frame.Alloc(64, 16);
  for (int32_t q = 0; q < ShadowQueueCount; ++q) {
    const ShadowQueueEntry e = memory::Ref<ShadowQueueEntry>(kShadowQueue + 16 * uint32_t(q));
    const uint64_t mask = (uint64_t(e.maskHigh) << 32) | e.maskLow;
    const ModelSection& s = memory::Ref<ModelSection>(SectionHeader(e.model));
    d3d8::kSetStreamSource(c, 0, s.buffer, 10);
    const uint16_t lists[2] = {Model(e.model).runList1, Model(e.model).runList2};
    const int32_t counts[2] = {s.part1, s.part2};
    // Run starts count from their own pass's first point, while the buffer holds both passes back
    // to back. The cursor is where the current pass begins.
    uint32_t cursor = 0;
    for (int pass = 0; pass < 2; ++pass) {
      if (counts[pass] <= 0) continue;
      UploadSlotMatrices(c, e.model, pass, CurrentModelPose, kCurrentModelMatrix, true);
      if (lists[pass] == 0) {
        // Without a run list the pass draws nothing, but its points still occupy the buffer and
        // must be stepped over.
        cursor += uint32_t(counts[pass]);
        continue;
      }
      const uint32_t list = UnitAddress(e.model, lists[pass]);
      const uint32_t runs = memory::Load8(list);
      for (uint32_t j = 0; j < runs; ++j) {
        const uint32_t run = list + 1 + 4 * j;
        const uint8_t slot = memory::Load8(run);
        const int32_t first = memory::Load16(run + 2);
        // A run ends where the next begins, and the last ends at the pass's count: starts 0, 12
        // and 30 with 50 points give lengths 12, 18 and 20.
        const int32_t next = j + 1 < runs ? int32_t(memory::Load16(run + 6)) : counts[pass];
        const int32_t length = next - first;
        // Slot 0xFF is drawn whatever the mask says; for other slots the & 63 keeps the shift
        // within the 64-bit mask.
        const bool wanted = slot == 0xFF || ((mask >> (slot & 63)) & 1) != 0;
        if (wanted && length > 0) {
          for (uint32_t i = 0; i < 4; ++i) {
            if (!drawn[i]) continue;
            const float k = kShadowDirection(), offset = kShadowOffset();
            // The bytes are signed, and the negated scale turns the direction round.
            const float lx = float(int8_t(memory::Load8(entries + 3 * i))) * -k;
            const float ly = float(int8_t(memory::Load8(entries + 3 * i + 1))) * -k;
            // The last row places the band: with a base of 64 and a step of 128, entry 2 is
            // centred at x = 320, y = 64.
            const float rows[16] = {a[0], a[1], 0, 0, a[2], a[3], 0, 0, a[4] + lx * offset, a[5] + ly * offset, 0, 0,
                                    kShadowBandBase() + float(i) * kShadowBandStep(), kShadowBandBase(),
                                    kShadowBandDepth(), 1.0f};
            memory::CopyToGuest(matrix, rows, 64);
            math::kMatrix44Scale3x3(c, matrix, ShadowScaleInverse * kShadowAxisScale());
            kSetVertexConstants(c, -95, matrix, 4);
            d3d8::kDrawVertices(c, 1, cursor + uint32_t(first), uint32_t(length));
          }
        }
      }
      cursor += uint32_t(counts[pass]);
    }
  }

  // The old target must be back before the composite, which samples the texture the points were
  // just drawn into.
  d3d8::kSetRenderTarget(c, savedTarget, savedDepth);
  d3d8::kReleaseResource(c, savedTarget);
  d3d8::kReleaseResource(c, savedDepth);
  kResetScissor(c);

  State(c, kRsPointSprites, 0);
  kSetVertexProgramCached(c, 5);
  kSetShaderStateIfChanged(c, kShadowCompositeShaderMode());
  kSetTextureCached(c, 0, ShadowTexture, 0);
  State(c, kRsAlphaBlend, 1);
  State(c, kRsSrcBlend, 1);
  State(c, kRsDestBlend, 1);
  // Reverse subtraction with both factors at one takes the shadow's value away from the frame's.
  State(c, kRsBlendOp, kBlendReverseSubtract);
  State(c, kRsDepthWrite, 0);
  const float distance = kVec3Distance(c, lightObject + 36, kCameraPosition);
  const float fadeState = kShadowFadeA() * (kShadowFadeB() / distance);
  uint32_t fadeBits;
  // The state takes a 32-bit word, so the float's bit pattern is passed unchanged: 1.0 goes in as
  // 0x3F800000. Twice the distance gives half the value.
  std::memcpy(&fadeBits, &fadeState, 4);
  State(c, kRsShadowState78, fadeBits);
  State(c, kRsShadowState81, 1);
  // Clamping keeps samples at the texture's outer edges from picking up the opposite side.
  kSetTextureStageStateCached(c, 0, kStageAddressU, kAddressClamp);
  kSetTextureStageStateCached(c, 0, kStageAddressV, kAddressClamp);
  const float size = ShadowSize;
  // drawn has four elements, so the band count must not exceed four.
  for (uint32_t i = 0; i < kShadowBands(); ++i) {
    if (!drawn[i]) continue;
    // The translation changes the matrix in place, so each band starts from a fresh copy of the
    // camera matrix.
    memory::CopyToGuest(matrix, memory::GuestBase + kSceneCameraMatrix, 64);
    math::kMatrix44TranslateLocal(c, matrix, centre.x, centre.y, centre.z);
    kSetVertexConstants(c, kShadowQuadRegister(), matrix, 4);
    d3d8::kBegin(c, 8);
    d3d8::kSetVertexData4f(c, 2, grey, grey, grey, 1.0f);
    // With four bands, band 1 covers u from 0.25 to 0.5.
    const float u0 = float(i) / kShadowBands(), u1 = float(i + 1) / kShadowBands();
    const float corners[4][4] = {{u0, 0, -size, -size}, {u1, 0, size, -size}, {u1, 1, size, size}, {u0, 1, -size, size}};
    for (const auto& v : corners) {
      d3d8::kSetVertexData2f(c, 1, v[0], v[1]);
      d3d8::kSetVertexData4f(c, 0, v[2], v[3], p2, 1.0f);
    }
    d3d8::kEnd(c);
  }
  kSetTextureStageStateCached(c, 0, kStageAddressU, kAddressWrap);
  kSetTextureStageStateCached(c, 0, kStageAddressV, kAddressWrap);
  State(c, kRsShadowState81, 0);
  State(c, kRsDepthWrite, 1);
  State(c, kRsAlphaBlend, 0);
  State(c, kRsSrcBlend, kBlendSrcAlpha);
  State(c, kRsDestBlend, kBlendInvSrcAlpha);
  State(c, kRsBlendOp, kBlendAdd);
}
GUEST_ROUTINE(0x56C02, DrawShadowPass, Cdecl);

// Copies vertices, indices and shadow points out of the loaded model into buffers, and returns the
// index block's original offset rounded up to 64, so 1000 gives 1024.
uint32_t CreateModelBuffers(X86Context& c, uint32_t unused, uint32_t model) {
  // The wait has no timeout, and the mutex is held across all allocation and the byte counter's
  // updates until the single exit below.
  xapi::kWaitForSingleObject(c, DrawMutexHandle, 0xFFFFFFFF);
  ModelRecord& rec = Model(model);
  if (rec.buffersMade <= 0) rec.buffersMade = 1;
  // Kept now because the field is overwritten with an address, then with a buffer, while the
  // return value needs the offset.
  const uint32_t indexOffset = rec.indexBlock;
  const uint32_t vertexBlock = model + rec.vertexBlock, indexBlock = model + indexOffset;
  rec.vertexBlock = vertexBlock;
  rec.indexBlock = indexBlock;
  if (const uint32_t bytes = memory::Load32(vertexBlock)) {
    const int32_t n = rec.partCount;
    // Both passes share one index buffer, so the end word of the second list gives the total
    // count.
    const uint32_t count = IndexWord(IndexList(model, 1), n) & 0x3FFFFFFF;
    ModelBufferBytes = ModelBufferBytes + bytes + 2 * count;
    const uint32_t vb = CreateWithRetry(c, false, bytes);
    // The block's first word is its byte size; the vertices start after it.
    memory::MoveInGuest(d3d8::kLockVertexBuffer(c, vb, 0), vertexBlock + 4, bytes);
    Model(model).vertexBlock = vb;
    const uint32_t ib = CreateWithRetry(c, true, 2 * count);
    memory::MoveInGuest(IndexData(ib), indexBlock, 2 * count);
    Model(model).indexBlock = ib;
  }
  if (Model(model).section != 0) {
    const uint32_t header = SectionHeader(model);
    const ModelSection s = memory::Ref<ModelSection>(header);
    // Points of both passes go into one buffer at 10 bytes each, the stride DrawShadowPass uses.
    const uint32_t points = uint32_t(s.part1 + s.part2);
    if (points != 0) {
      ModelBufferBytes = ModelBufferBytes + 10 * points;
      const uint32_t buffer = CreateWithRetry(c, false, 10 * points);
      memory::MoveInGuest(d3d8::kLockVertexBuffer(c, buffer, 0), header + 12, 10 * points);
      memory::Ref<ModelSection>(header).buffer = buffer;
    }
  }
  xapi::kReleaseMutex(c, DrawMutexHandle);
  return (indexOffset + 63) & ~63u;
}
GUEST_ROUTINE(0x5647C, CreateModelBuffers, Cdecl);

void ReleaseModelBuffers(X86Context& c, uint32_t model) {
  // Unbinds stream 0 first, so the device is not still using a vertex buffer that is about to be
  // released.
  d3d8::kSetStreamSource(c, 0, 0, 0);
  ModelRecord& rec = Model(model);
  if (rec.vertexBlock != 0) {
    d3d8::kReleaseResource(c, rec.vertexBlock);
    d3d8::kReleaseResource(c, Model(model).indexBlock);
    // Zeroed fields make a second call skip the release, and a zero index block makes DrawModel
    // return early.
    Model(model).vertexBlock = 0;
    Model(model).indexBlock = 0;
  }
  if (Model(model).section != 0) {
    d3d8::kReleaseResource(c, memory::Ref<ModelSection>(SectionHeader(model)).buffer);
    Model(model).section = 0;
  }
}
GUEST_ROUTINE(0x565FA, ReleaseModelBuffers, Cdecl);

void InitModelShadowResources(X86Context& c) {
  // 512 x 128 gives four square bands of 128 texels side by side, one per light entry.
  const uint32_t texture = kCreateRenderTexture(c, ShadowTexture.kAddress, 512, 128, 6, 1);
  ShadowTexture = texture;
  // The points are rendered through this surface, while the composite samples the texture itself.
  ShadowSurface = d3d8::kGetSurfaceLevel(c, texture, 0);
  ShadowModelItem = FindExpectedModel(c, "shadows", kShadowPackName, kShadowModelItemName);
  ShadowTextureItem = FindExpectedPicture(c, "shadows", kShadowPackName, kShadowTextureItemName);
}
GUEST_ROUTINE(0x56420, InitModelShadowResources, Cdecl);

// The view accessors: the current view object, handed on to the view code's own routines
// (GetWord100 and IsStateNot123Or7, methods on the object in ecx).
constexpr guest::EntryAddress<0x1756B, guest::Raw, void(X86Context& c)> kGetWord100At;
constexpr guest::EntryAddress<0x17665, guest::Raw, void(X86Context& c)> kIsStateNot123Or7At;

// Loads the object into ecx and jumps instead of calling, so the target sees the caller's stack as
// it stands and returns straight to that caller.
void GetViewWord100(X86Context& c) {
  c.ecx = CurrentViewObject;
  dispatch::JumpIndirect(c, kGetWord100At);
}
GUEST_ROUTINE(0x57F76, GetViewWord100, guest::Raw);

// The same kind of jump, so whatever the target leaves in the registers reaches the caller
// unchanged.
void IsViewStateActive(X86Context& c) {
  c.ecx = CurrentViewObject;
  dispatch::JumpIndirect(c, kIsStateNot123Or7At);
}
GUEST_ROUTINE(0x57F86, IsViewStateActive, guest::Raw);

}  // namespace core
