// Particle system set-up and per-frame drawing: creating the vertex buffer and registering
// the callbacks once per device, then each frame the trails, sprites, particles of the global
// bins and of every group, the lines and the screen-copy quads, in that order.

#include "title/effects/particle_drawing.h"

#include <algorithm>

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "title/effects/drawing_entries.h"
#include "title/effects/particle_emission.h"
#include "title/effects/particle_templates.h"
#include "title/effects/sprite_lists.h"
#include "title/effects/texture_record.h"
#include "title/effects/view_matrices.h"
#include "title/libs/d3d8_resources.h"
#include "title/libs/entries.h"
#include "title/math/constants.h"
#include "title/platform/entries.h"
#include "title/platform/platform_words.h"
#include "title/state/frame.h"
#include "title/state/session.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/main/entries.h"
#include "title/effects/entries.h"
#include "title/core/missing_items.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;
using guest::Thiscall;

// These routines are reached by guest address, so a call goes to whatever is bound there.
constexpr Entry<0x5E488, Cdecl, void()> kSetupClearParticleGroupIds;
constexpr Entry<0x5F4B4, Cdecl, void()> kParticleDrawTrails;
constexpr Entry<0x60C67, Cdecl, void()> kParticleDrawSpriteList;
constexpr Entry<0x5F2D1, Cdecl, void()> kParticleDrawLineList;

constexpr guest::ImageConstant<float, 0x1B4E78> kProjectionA;
constexpr guest::ImageConstant<float, 0x1B4E7C> kProjectionB;
constexpr guest::ImageConstant<float, 0x1B4B34> kProjectionC;
constexpr guest::ImageConstant<float, 0x1B4E80> kProjectionD;
constexpr guest::ImageConstant<float, 0x1B495C> kParticleClockFactor;
constexpr guest::ImageConstant<float, 0x1BA430> kParticleRegisterY;
constexpr guest::ImageConstant<float, 0x1BA428> kQuadRegisterX;

constexpr int32_t kUpdateOrder = 15;
constexpr int32_t kDrawingOrder = 65;
constexpr uint32_t kEveryStep = 2;
constexpr uint32_t kEveryFrame = 1;
constexpr uint32_t kLockNoWait = 0x30;
constexpr int32_t kParticleProgram = 6;
constexpr int32_t kQuadProgram = 9;
constexpr int32_t kParticleShading = 2;
constexpr int32_t kStreakShading = 5;
constexpr int32_t kQuadShading = 7;
constexpr int32_t kPlainShading = 1;
constexpr int32_t kRecordLimit = 0xBFFF;      // a batch that would pass this restarts the buffer
// Both limits count 16-byte records. With 0xBFFF for points and lines, rounding an odd fill up to
// an even one cannot carry it past 0xC000.
constexpr int32_t kQuadRecordLimit = 0xC000;
constexpr uint32_t kRecordBytes = 16;

// What one (texture, kind) run draws with.
struct Batch {
  // A batch's pending records lie in the vertex buffer directly after ParticleBufferFill. Pending
  // and limit count 16-byte records and not vertices, which matters for quads, whose vertices take
  // two records each.
  uint32_t primitive;
  uint32_t stride;
  int32_t limit;
  int32_t pending = 0;
};

// The word is the guest address of a texture record, stored by InitParticleSystem; callers
// dereference it, so that routine has to run before any drawing.
uint32_t TextureWord(int32_t t) { return memory::Load32(kParticleTextures + 4 * uint32_t(t)); }

// Draws the pending records but moves neither the fill nor the pending count; the callers do that,
// CopyBin by restarting at 0 and FinishBatch by stepping past what was drawn. Quads turn records
// into 32-byte vertices and drop an incomplete quad: fill 16 with 20 pending starts at vertex 8
// and draws 8 vertices. Lines drop an odd last vertex.
void DrawPending(X86Context& c, const Batch& b) {
  d3d8::kSetStreamSource(c, 0, ParticleVertexBuffer, b.stride);
  const int32_t fill = ParticleBufferFill;
  if (b.primitive == kPrimitiveQuads)
    d3d8::kDrawVertices(c, kPrimitiveQuads, uint32_t(fill / 2), uint32_t((b.pending / 8) * 4));
  else if (b.primitive == kPrimitiveLines)
    d3d8::kDrawVertices(c, kPrimitiveLines, uint32_t(fill), uint32_t(b.pending & ~1));
  else
    d3d8::kDrawVertices(c, b.primitive, uint32_t(fill), uint32_t(b.pending));
}

// Copies the live vertices of one bin into the buffer, page by page, drawing what is pending
// and restarting the buffer when the next page would not fit.
void CopyBin(X86Context& c, uint32_t table, uint32_t binIndex, Batch& b) {
  const ParticleBin bin = memory::Ref<ParticleBin>(table + binIndex * uint32_t(sizeof(ParticleBin)));
  if (bin.firstPage == 0) return;
  uint32_t page = bin.firstPage;
  // The walk is bounded by the number of pages that exist, so a chain that never reaches the last
  // page still ends.
  for (uint32_t walked = 0; walked < kParticlePageCount; ++walked) {
    const bool last = page == bin.lastPage;
    // Only the first page begins at the read index and only the last one stops at the write count.
    // If they are the same page, both apply: read 3 and write 10 copy seven vertices. The clamps
    // keep the copy inside the page whatever the bin holds.
    const int32_t start = page == bin.firstPage ? std::clamp<int32_t>(bin.readIndex, 0, kPageVertexCount) : 0;
    const int32_t end = last ? std::clamp<int32_t>(bin.writeCount, 0, kPageVertexCount) : kPageVertexCount;
    const int32_t range = end - start;
    if (range > 0) {
      // At fill 48896 with 200 pending, a range of 100 would reach 49196, past 0xBFFF (49151), so
      // the 200 are drawn and copying restarts at record 0. Drawing has to come first, because the
      // restart gives up the position of the pending records. A page always fits after a restart.
      if (ParticleBufferFill + b.pending + range > b.limit) {
        if (b.pending > 0) DrawPending(c, b);
        ParticleBufferFill = 0;
        b.pending = 0;
      }
      const uint32_t flags = kDrawOverlayState(c) == 0 ? kLockNoWait : 0;
      const uint32_t data = d3d8::kLockVertexBuffer(c, ParticleVertexBuffer, flags);
      // The destination follows both the drawn and the pending records. With fill 10 and 4
      // pending, the copy starts at byte 224.
      libs::kMemcpy(c, data + uint32_t(ParticleBufferFill + b.pending) * kRecordBytes,
                    PageVertices(page) + uint32_t(start) * kRecordBytes, uint32_t(range) * kRecordBytes);
      b.pending += range;
    }
    if (last) return;
    page = NextPage(page);
  }
}

// Moves the fill past the records just drawn, so the next batch does not overwrite data a draw
// call was given. An empty batch changes nothing and issues no draw.
void FinishBatch(X86Context& c, const Batch& b) {
  if (b.pending <= 0) return;
  DrawPending(c, b);
  ParticleBufferFill = ParticleBufferFill + b.pending;
}

// The projection the particle vertex program takes, from half the display width.
void BuildParticleProjection(X86Context& c, uint32_t out) {
  // The same half width serves for both axes, so a display 640 wide passes 320 twice and the
  // height plays no part.
  const float half = float(fpu::Round(c, double(core::kGetDisplayWidth(c)) * math::kHalf()));
  platform::kBuildProjectionMatrix(c, out, half, half, kProjectionA(), kProjectionB(), kProjectionC(), kProjectionD());
}

uint32_t GroupTransform(uint32_t slot) { return GroupAt(slot) + offsetof(ParticleGroup, transform); }

// Only stores four floats in guest memory. Nothing reaches the vertex program until the caller
// passes the address to one of the routines that set constants, so the same scratch vector can be
// filled again after each such call.
void UploadVector(X86Context& c, uint32_t at, float x, float y, float z, float w) {
  memory::StoreF32(at, x);
  memory::StoreF32(at + 4, y);
  memory::StoreF32(at + 8, z);
  memory::StoreF32(at + 12, w);
}

// The corner offsets from the camera's right and up axes, and the screen-copy lookup scale.
bool SetUpQuads(X86Context& c, uint32_t view) {
  // Without a screen copy to read from there is nothing to set up: no constant or state is
  // touched, and the caller draws nothing.
  const uint32_t screen = platform::kQuadScreenCopy(c);
  if (screen == 0) return false;
  // The routines called below take guest addresses, so their vectors and the surface description
  // live on the guest stack and not in host variables.
  guest::StackFrame frame(c);
  const uint32_t right = frame.Alloc(12), up = frame.Alloc(12), result = frame.Alloc(12);
  const uint32_t corner = frame.Alloc(16);
  const uint32_t desc = frame.Alloc(sizeof(d3d8::SurfaceDesc));
  // The view is stored as rows of three floats, so offsets 0, 12 and 24 pick out its first column
  // and 4, 16 and 28 its second.
  memory::Ref<math::Vec3f>(right) = {memory::LoadF32(view), memory::LoadF32(view + 12), memory::LoadF32(view + 24)};
  memory::Ref<math::Vec3f>(up) = {memory::LoadF32(view + 4), memory::LoadF32(view + 16),
                                  memory::LoadF32(view + 28)};
  math::kVec3fNormalize(c, right, result);
  math::kVec3fNormalize(c, up, result);
  const math::Vec3f r = memory::Ref<math::Vec3f>(right), u = memory::Ref<math::Vec3f>(up);
  // The corners go round the quad: left top, right top, right bottom, left bottom. With right (1,
  // 0, 0) and up (0, 1, 0), constant slots 2 to 5 receive (-1, 1, 0), (1, 1, 0), (1, -1, 0) and
  // (-1, -1, 0).
  const float signs[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
  for (int i = 0; i < 4; ++i) {
    const float sr = signs[i][0], su = signs[i][1];
    UploadVector(c, corner, float(fpu::Round(c, double(sr * r.x) + su * u.x)),
                 float(fpu::Round(c, double(sr * r.y) + su * u.y)), float(fpu::Round(c, double(sr * r.z) + su * u.z)),
                 0.0f);
    platform::kSetVertexConstantsBySlot(c, 2 + i, corner, 1);
  }
  UploadVector(c, corner, kQuadRegisterX(), 0.0f, 0.0f, 1.0f);
  platform::kSetVertexConstantsBySlot(c, 6, corner, 1);

  d3d8::kGetSurfaceDesc(c, PlatformSurfaceWord, desc);
  const uint32_t wa = memory::Ref<d3d8::SurfaceDesc>(desc).width, ha = memory::Ref<d3d8::SurfaceDesc>(desc).height;
  // The same description is filled again here, so the first surface's width and height have to be
  // read before this call.
  d3d8::kGetLevelDesc(c, screen, 0, desc);
  const uint32_t wb = memory::Ref<d3d8::SurfaceDesc>(desc).width, hb = memory::Ref<d3d8::SurfaceDesc>(desc).height;
  const platform::DisplayInfoRecord& info = *platform::TheDisplayInfo;
  // Whole-number division: a surface 1280 wide on a display 640 wide gives 2, and any remainder is
  // lost.
  const uint32_t qx = runtime::DivideUnsigned(c, wa, uint32_t(core::kGetDisplayWidth(c)));
  const uint32_t qy = runtime::DivideUnsigned(c, ha, uint32_t(core::kGetDisplayHeight(c)));
  // The steps for x and y run in different orders and each is rounded on its own, so regrouping
  // them can change the last bits. For example, a quotient of 2, a factor of 1, a copy 640 wide
  // and a surface 1280 wide give x = 1.
  double x = fpu::Round(c, double(qx) / double(info.xFactor));
  x = fpu::Round(c, fpu::Round(c, x * wb) / double(wa));
  double y = fpu::Round(c, double(hb) / double(ha));
  y = fpu::Round(c, fpu::Round(c, y * double(qy)) / double(info.yFactor));
  UploadVector(c, corner, float(x), float(y), 0.0f, 1.0f);
  platform::kSetVertexConstantsBySlot(c, 7, corner, 1);

  // These states stay in force for the later DrawQuadBins calls of the frame, which set none
  // themselves. DrawQuadParticles puts them back at its end, so a state added here needs its
  // counterpart there.
  core::kSetRenderStateCached(c, kStatePointSprite, 0);
  core::kSetRenderStateCached(c, kStatePointScale, 0);
  core::kSetRenderStateCached(c, kStateZWrite, 0);
  core::kSetRenderStateCached(c, kStateAlphaBlend, 1);
  core::kSetRenderStateCached(c, kStateAlphaTest, 0);
  core::kSetRenderStateCached(c, kStateSourceBlend, kBlendSourceAlpha);
  core::kSetRenderStateCached(c, kStateDestinationBlend, kBlendInverseSourceAlpha);
  core::kSetRenderStateCached(c, kStateBlendOperation, kBlendAdd);
  core::kSetRenderStateCached(c, kStateQuadOption, 1);
  core::kSetTextureStageStateCached(c, 0, 0, 1);
  core::kSetTextureStageStateCached(c, 0, 1, 1);
  const TextureRecord& held = memory::Ref<TextureRecord>(platform::PlatformFontB);
  core::kSetTextureCached(c, 0, held.data, held.palette);
  core::kSetTextureStageStateCached(c, 2, 0, 3);
  core::kSetTextureStageStateCached(c, 2, 1, 3);
  core::kSetTextureStageStateCached(c, 2, 4, 2);
  core::kSetTextureStageStateCached(c, 2, 3, 2);
  core::kSetTextureStageStateCached(c, 2, 5, 0);
  core::kSetTextureCached(c, 2, screen, 0);
  core::kSetVertexProgramCached(c, kQuadProgram);
  core::kSetShaderStateIfChanged(c, kQuadShading);
  return true;
}

}  // namespace

// Prepares everything the two registered callbacks rely on. The vertex buffer is created and
// zeroed only while its word is 0, so a second call keeps the existing buffer, whereas slots,
// counts, clock, trails and groups start afresh on each call.
void InitParticleSystem(X86Context& c) {
  if (ParticleVertexBuffer == 0) {
    platform::kGetRenderDevice(c);
    ParticleVertexBuffer = d3d8::kCreateVertexBuffer(c, kParticleBufferBytes);
    const uint32_t data = d3d8::kLockVertexBuffer(c, ParticleVertexBuffer, 0);
    libs::kMemset(c, data, 0, kParticleBufferBytes);
  }
  // Every slot is freed before the built-in template acquires one, and that happens before the
  // reset. The reset releases the slots above 0 but leaves slot 0 with its template.
  for (int32_t slot = 0; slot < kParameterSlotCount; ++slot) memory::Store32(SlotInUseAt(slot), uint32_t(kSlotFree));
  SpriteCount = 0;
  LineCount = 0;
  ParticleClock = 0;
  kAcquireParameterSlot(c, kBuiltInTemplate);
  mainloop::kResetParticleSystem(c);
  kResetTrails(c);
  kSetupClearParticleGroupIds(c);
  for (int32_t t = 0; t < kParticleTextureCount; ++t)
    memory::Store32(kParticleTextures + 4 * uint32_t(t),
                    core::FindExpectedPicture(c, "effects", kParticlePackName, kParticleTextureNames[t]));
  core::kRegisterFrameCallback(c, kUpdateParticleSystemAt, kUpdateOrder, kParticleUpdateName, kEveryStep);
  core::kRegisterFrameCallback(c, kDrawParticleListsCallbackAt, kDrawingOrder, kParticleDrawingName, kEveryFrame);
}
GUEST_ROUTINE(0x61DEC, InitParticleSystem, Cdecl);

// The frame callback takes no argument, so the view matrix is supplied here.
void DrawParticleListsCallback(X86Context& c) { DrawParticleLists(c, kViewMatrix); }
GUEST_ROUTINE(0x61D3E, DrawParticleListsCallback, Cdecl);

void DrawParticleLists(X86Context& c, uint32_t view) {
  // Both display switches must be on; otherwise nothing is drawn and no render state changes.
  if (state::DisplaySwitchB == 0 || state::DisplaySwitchA == 0) return;
  kParticleDrawTrails(c);
  kDrawOverlayState(c);
  kParticleDrawSpriteList(c);
  // Bit 0 records that the lazy resource has been constructed. It is set before the call, so the
  // construction happens once and not on every frame.
  if (!(ParticleDrawingFlags & 1)) {
    ParticleDrawingFlags = uint8_t(ParticleDrawingFlags | 1);
    core::kLazyResourceConstruct(c, kParticleLazyResource, kParticlePackName, kParticleTextureNames[0]);
  }
  core::kSetRenderStateCached(c, kStatePointSprite, 1);
  core::kSetRenderStateCached(c, kStatePointScale, 1);
  core::kSetRenderStateCached(c, kStateZWrite, 0);
  core::kSetRenderStateCached(c, kStateAlphaBlend, 1);
  guest::StackFrame frame(c);
  const uint32_t projection = frame.Alloc(64), m = frame.Alloc(64), g = frame.Alloc(48);
  const uint32_t clock = frame.Alloc(16);
  BuildParticleProjection(c, projection);
  // Particles of the global bins have no transform of their own, so view times projection is
  // enough. It has to be uploaded before they are drawn, as each group below replaces the same
  // four constants.
  math::kMultiply43By44(c, m, view, projection);
  core::kSetVertexConstants(c, 1, m, 4);
  UploadVector(c, clock, float(fpu::Round(c, double(ParticleClock.Get()) * kParticleClockFactor())),
               kParticleRegisterY(), float(platform::kGetScaledScreenHeight(c)), 0.0f);
  core::kSetVertexConstants(c, 5, clock, 1);
  // The parameter slots go up as 64 constants, registers 10 to 73. Bins of different templates can
  // then share a draw without an upload for each template.
  core::kSetVertexConstants(c, 10, kParameterSlots, 64);
  core::kSetVertexProgramCached(c, kParticleProgram);
  core::kSetShaderStateIfChanged(c, kParticleShading);
  d3d8::kSetVertexData2f(c, 3, math::kTwo(), 0.0f);
  d3d8::kSetVertexData4f(c, 2, 0.0f, 0.0f, 1.0f, 1.0f);
  DrawParticleBins(c, kGlobalParticleBins);
  for (uint32_t slot = 0; slot < kParticleGroupCount; ++slot) {
    // An id of 0 means the group does not exist, and its transform is not used.
    if (Group(slot).id == 0) continue;
    math::kMatrix43Multiply(c, g, GroupTransform(slot), view);
    math::kMultiply43By44(c, m, g, projection);
    core::kSetVertexConstants(c, 1, m, 4);
    DrawParticleBins(c, GroupAt(slot));
  }
  // The point and blend states are put back and texture stage 3 is cleared before the sprites and
  // lines, which would otherwise be drawn with the particles' settings.
  core::kSetRenderStateCached(c, kStatePointSprite, 0);
  core::kSetRenderStateCached(c, kStateAlphaBlend, 0);
  core::kSetRenderStateCached(c, kStateZWrite, 1);
  core::kSetTextureCached(c, 3, 0, 0);
  core::kSetRenderStateCached(c, kStateAlphaBlend, 0);
  core::kSetShaderStateIfChanged(c, kPlainShading);
  kParticleDrawSpriteList(c);
  kParticleDrawLineList(c);
  DrawQuadParticles(c, view);
}
GUEST_ROUTINE(0x61673, DrawParticleLists, Cdecl);

// Makes one batch for each texture and kind, with all lifetime classes merged into it, because
// lifetime does not affect the render state. Only kinds 0 to 2 are drawn here; kind 3, the quads,
// goes through DrawQuadBins.
void DrawParticleBins(X86Context& c, uint32_t table) {
  for (int32_t t = 0; t < kParticleTextureCount; ++t) {
    const TextureRecord& texture = memory::Ref<TextureRecord>(TextureWord(t));
    core::kSetTextureCached(c, 3, texture.data, texture.palette);
    for (int32_t k = 0; k < 3; ++k) {
      const bool streak = k == 2;
      core::kSetRenderStateCached(c, kStatePointSprite, streak ? 0 : 1);
      core::kSetShaderStateIfChanged(c, streak ? kStreakShading : kParticleShading);
      core::kSetRenderStateCached(c, kStateSourceBlend, kBlendSourceAlpha);
      // Kind 0 covers what lies behind it according to its alpha, while kinds 1 and 2 add their
      // light to it.
      core::kSetRenderStateCached(c, kStateDestinationBlend, k == 0 ? kBlendInverseSourceAlpha : kBlendOne);
      core::kSetRenderStateCached(c, kStateBlendOperation, kBlendAdd);
      // Each run starts on an even record: a fill of 7 becomes 8 and one record is left unused.
      if (ParticleBufferFill & 1) ParticleBufferFill = ParticleBufferFill + 1;
      Batch b{streak ? kPrimitiveLines : kPrimitivePoints, kRecordBytes, kRecordLimit};
      for (int32_t lc = 0; lc < kLifetimeClassCount; ++lc) CopyBin(c, table, BinIndexOf(t, k, lc), b);
      FinishBatch(c, b);
    }
  }
}
GUEST_ROUTINE(0x613E3, DrawParticleBins, Cdecl);

// The global quads are drawn with whatever transform was uploaded last in the frame.
void DrawQuadParticles(X86Context& c, uint32_t view) {
  guest::StackFrame frame(c);
  const uint32_t projection = frame.Alloc(64), m = frame.Alloc(64), g = frame.Alloc(48);
  BuildParticleProjection(c, projection);
  // The global bins go first, so on the frame's first pass the quad corners are taken from the
  // camera's own view and not from a group's combined matrix.
  DrawQuadBins(c, kGlobalParticleBins, view);
  for (uint32_t slot = 0; slot < kParticleGroupCount; ++slot) {
    if (Group(slot).id == 0) continue;
    math::kMatrix43Multiply(c, g, GroupTransform(slot), view);
    math::kMultiply43By44(c, m, g, projection);
    core::kSetVertexConstants(c, 1, m, 4);
    // The group's transform is already in the uploaded constants. The matrix passed here matters
    // only if this call has to set up the quads.
    DrawQuadBins(c, GroupAt(slot), g);
  }
  // Undoes the quad states and releases the textures of stages 0 and 2, so whatever is drawn next
  // does not inherit them. This runs even if there were no quads.
  core::kSetRenderStateCached(c, kStatePointSprite, 0);
  core::kSetRenderStateCached(c, kStatePointScale, 0);
  core::kSetRenderStateCached(c, kStateZWrite, 1);
  core::kSetRenderStateCached(c, kStateAlphaBlend, 0);
  core::kSetRenderStateCached(c, kStateQuadOption, 0);
  core::kSetTextureStageStateCached(c, 0, 0, 1);
  core::kSetTextureStageStateCached(c, 0, 1, 1);
  core::kSetTextureStageStateCached(c, 2, 0, 1);
  core::kSetTextureStageStateCached(c, 2, 1, 1);
  core::kSetTextureCached(c, 0, 0, 0);
  core::kSetTextureCached(c, 2, 0, 0);
  core::kSetShaderStateIfChanged(c, kPlainShading);
}
GUEST_ROUTINE(0x5E8A7, DrawQuadParticles, Cdecl);

// The first call of a frame sets the quads' constants and states; later calls draw with them.
void DrawQuadBins(X86Context& c, uint32_t table, uint32_t view) {
  // The corners depend only on the view, so they are set once per frame, and the frame counter
  // tells whether that has been done.
  if (state::FrameCounter != QuadCornerFrame) {
    QuadCornerFrame = state::FrameCounter;
    if (!SetUpQuads(c, view)) return;
  }
  for (int32_t t = 0; t < kParticleTextureCount; ++t) {
    // A quad vertex is two records long, so the stride is 32 bytes, while the limit and the
    // pending count stay in 16-byte records.
    Batch b{kPrimitiveQuads, 2 * kRecordBytes, kQuadRecordLimit};
    for (int32_t lc = 0; lc < kLifetimeClassCount; ++lc) CopyBin(c, table, BinIndexOf(t, 3, lc), b);
    FinishBatch(c, b);
  }
}
GUEST_ROUTINE(0x60760, DrawQuadBins, Cdecl);

}  // namespace effects
