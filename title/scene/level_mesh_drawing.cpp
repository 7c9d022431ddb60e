/*
 * Walks the level's tree from the root box, drops what lies outside the view, and either draws the
 * meshes that remain or, when LevelDrawMode is 0, only asks for their textures to be decoded.
 * DrawMeshRecord sends each mesh to the routine for its kind or sets up and draws it as an indexed
 * strip. Blended and ripple meshes are put on a shared list during the walk, and
 * DrawDeferredMeshes draws and empties that list, so it has to run after DrawLevel.
 * LevelTexturesReady starts at 1 in each walk and falls to 0 when a texture is found wanting.
 */
#include "title/scene/level_mesh_drawing.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "host/shell/log.h"
#include "title/core/lighting.h"
#include "title/core/object_system.h"
#include "title/scene/floor_patches.h"
#include "title/scene/level_geometry.h"
#include "title/scene/level_tree.h"
#include "title/state/frame.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/platform/entries.h"
#include "title/libs/entries.h"

namespace scene {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Stdcall;

constexpr Entry<0x4617F, Cdecl, uint32_t()> kMeshDrawOverlayState;
constexpr Entry<0x73459, Cdecl, uint32_t(uint32_t record, uint32_t item)> kMeshDrawQueueTextureDecode;
constexpr Entry<0x79E63, guest::Conv<0, guest::Reg::Eax>, void(uint32_t mesh, uint32_t level)> kMeshDrawRippleSurface;
constexpr Entry<0x7765F, guest::Regs<guest::Reg::Ecx>, void(uint32_t mesh)> kMeshDrawMeshModel;
// This address and the next are the ones DrawLevelEmitter and DrawLevelLight are bound to.
constexpr Entry<0x78A5D, Cdecl, void(uint32_t mesh)> kMeshDrawLevelEmitter;
constexpr Entry<0x78B9F, Cdecl, void(uint32_t mesh)> kMeshDrawLevelLight;

constexpr guest::ImageConstant<float, 0x1BBD54> kLevelBoxMin;   // the root box's x and y
constexpr guest::ImageConstant<float, 0x1B8A88> kLevelBoxMax;
constexpr guest::ImageConstant<float, 0x1B58D4> kLevelBoxBottom;
constexpr guest::ImageConstant<float, 0x1BBD8C> kLevelBoxTop;
constexpr guest::ImageConstant<float, 0x1BBDA4> kEnvironmentScale;
constexpr guest::ImageConstant<float, 0x1B4990> kEnvironmentW;
constexpr guest::ImageConstant<float, 0x1B47F8> kEnvironmentBias;

// The texture cache's tables and the words of other parts the drawing reads.
constexpr uint32_t kMeshItemSlotMap = 0x440F78;
// A texture is found in two steps: the item's byte in the slot map gives a slot, and the slot's
// 32-bit word here gives the block's base address.
constexpr uint32_t kMeshStreamSlotBlocks = 0x440F30;
constexpr guest::Global<uint8_t, 0x443F84> kMeshDecodeHold;
constexpr uint32_t kScaledViewProj = 0x446728;
constexpr guest::Global<uint32_t, 0x18C8F4> kMeshIndexData;
constexpr guest::Global<int32_t, 0x1DE298> kDrawBudget;
constexpr guest::Global<int32_t, 0x2AFCD8> kDrawBudgetCursor;
constexpr guest::Global<int32_t, 0x2AFCF4> kDrawBudgetStart;

constexpr uint32_t kTriangleStrip = 6;
constexpr uint32_t kLevelVertexProgram = 3;
constexpr uint32_t kLevelVertexStride = 16;
constexpr uint32_t kCompressedTexture = 0x1;  // byte +5 of a texture record
constexpr int32_t kAmbientBlended = 128;

// A part of the tree still to be visited. The mask holds the frustum tests its box still needs: 0
// means outside, kCullInside means that nothing below needs testing. The box is stored in pairs,
// so an axis has its minimum at 2 * axis and its maximum one after.
struct Frame {
  uint32_t node, mask;
  float box[6];  // minX, maxX, minY, maxY, minZ, maxZ
};

// The budget less what is used, where the distance from start to cursor counts in units of eight:
// a budget of 1000 with the cursor 800 past the start leaves 900. The result can be negative.
int32_t DrawBudgetRoom() {
  const int32_t used = int32_t(uint32_t(kDrawBudgetCursor.Get()) - uint32_t(kDrawBudgetStart.Get())) >> 3;
  return int32_t(uint32_t(kDrawBudget.Get()) - uint32_t(used));
}

// The texture of a mesh: its item's slot block plus the record's offset; 0 when the item is
// not loaded (slot -1).
uint32_t MeshTexture(const MeshRecord& r, bool& loaded) {
  const int8_t slot = memory::Load<int8_t>(kMeshItemSlotMap + uint32_t(int32_t(r.itemId)));
  loaded = slot != -1;
  return loaded ? memory::Load32(kMeshStreamSlotBlocks + 4u * uint32_t(int32_t(slot))) + r.word32 : 0;
}

// Asks for a decode only for plain meshes whose compressed texture has no decoded data yet (word
// +12 is 0). Unlike the drawing, it leaves LevelTexturesReady alone when the item is not loaded.
void Prefetch(X86Context& c, const MeshRecord& r) {
  if ((r.flags & kMeshNotPlain) || r.itemId == 0) return;
  bool loaded;
  const uint32_t t = MeshTexture(r, loaded);
  if (!loaded || t == 0) return;
  if ((memory::Load8(t + 5) & kCompressedTexture) && memory::Load32(t + 12) == 0) {
    LevelTexturesReady = 0;
    kMeshDrawQueueTextureDecode(c, t, uint32_t(int32_t(r.itemId)));
  }
}

// The values sit in host memory and the setter takes a guest address, so they are copied to an
// aligned block on the guest stack first. One register is four floats, 16 bytes.
void Constants(X86Context& c, int32_t reg, const float* values, uint32_t count) {
  guest::StackFrame frame(c);
  const uint32_t at = frame.Alloc(16 * count, 16);
  memory::CopyToGuest(at, values, 16 * count);
  core::kSetVertexConstants(c, reg, at, count);
}

// Registers 1..4: the texture coordinate rows from the scaled view-projection, turned by the
// mesh's rotation (or chosen and negated by its axis bits), then its last two rows.
void TextureRows(X86Context& c, const MeshRecord& r) {
  const float* s = &memory::Ref<float>(kScaledViewProj);
  float rows[16];
  const float* r0 = s;
  const float* r1 = s + 4;
  if (!(r.flags & kMeshPlanar)) {
    // The record holds the rotation's cosine and sine as scaled integers. Mirroring negates only
    // the second row.
    const float p = float(r.texCos) * kFloorRotationScale(), q = float(r.texSin) * kFloorRotationScale();
    for (int k = 0; k < 4; ++k) {
      rows[k] = p * r0[k] + q * r1[k];
      const float v = p * r1[k] - q * r0[k];
      rows[4 + k] = (r.flags & kMeshMirrored) ? -v : v;
    }
  } else {
    // For a planar mesh texCos holds bits, not a cosine: 4 swaps the rows, then 1 negates the
    // first result and 2 the second. Bits 5 give -r1 and r0.
    const uint16_t bits = uint16_t(r.texCos);
    const float* a = (bits & 4) ? r1 : r0;
    const float* b = (bits & 4) ? r0 : r1;
    for (int k = 0; k < 4; ++k) {
      rows[k] = (bits & 1) ? -a[k] : a[k];
      rows[4 + k] = (bits & 2) ? -b[k] : b[k];
    }
  }
  for (int k = 0; k < 8; ++k) rows[8 + k] = s[8 + k];
  Constants(c, 1, rows, 4);
}

// Registers 16..18: the environment texture's rows from the view matrix.
void EnvironmentRows(X86Context& c, const MeshRecord& r) {
  const float* v = &memory::Ref<float>(core::kSceneViewMatrix);
  const float k = kEnvironmentScale(), w = kEnvironmentW();
  float r16[4], r17[4];
  if (!(r.flags & kMeshPlanar)) {
    // The view matrix is read as rows of three, so every third element makes up one column. The
    // mesh's own rotation is not applied here.
    const float a[4] = {v[0] * k, v[3] * k, v[6] * k, w}, b[4] = {v[1] * k, v[4] * k, v[7] * k, w};
    std::copy(a, a + 4, r16), std::copy(b, b + 4, r17);
  } else {
    const uint16_t bits = uint16_t(r.texCos);
    const float* a = (bits & 4) ? v + 3 : v;
    const float* b = (bits & 4) ? v : v + 3;
    const float sa = (bits & 1) ? -1.0f : 1.0f, sb = (bits & 2) ? -1.0f : 1.0f;
    // The same bits as in TextureRows, but here they swap and negate the first two terms within
    // each row. Bits 5 make the first row -v[3], v[0], v[6], each times k, then w.
    const float x[4] = {sa * a[0] * k, sb * b[0] * k, v[6] * k, w}, y[4] = {sa * a[1] * k, sb * b[1] * k, v[7] * k, w};
    std::copy(x, x + 4, r16), std::copy(y, y + 4, r17);
  }
  const float r18[4] = {kEnvironmentBias(), 0.0f, 0.0f, 0.0f};
  Constants(c, 16, r16, 1);
  Constants(c, 17, r17, 1);
  Constants(c, 18, r18, 1);
}

void States(X86Context& c, std::initializer_list<std::pair<uint32_t, uint32_t>> states) {
  for (auto [state, value] : states) core::kSetRenderStateCached(c, state, value);
}

}  // namespace

// The deferral comes before the choice by kind, so a ripple surface or a blended model reaches its
// own routine only from DrawDeferredMeshes. The tests for missing textures come before any
// constant is set, so a mesh that is skipped leaves the device state as it was.
void DrawMeshRecord(X86Context& c, uint32_t mesh, uint32_t level, uint32_t secondFrustum) {
  MeshRecord& r = Mesh(mesh);
  if (DrawingDeferredMeshes == 0 && (r.flags & (kMeshBlended | kMeshRipple))) {
    const int32_t count = DeferredMeshCount;
    // When the list is full the mesh is left out for this frame.
    if (count < kDeferredMeshCapacity) {
      memory::Ref<DeferredMesh>(kDeferredMeshes + sizeof(DeferredMesh) * uint32_t(count)) = {level, mesh, secondFrustum};
      DeferredMeshCount = count + 1;
    }
    return;
  }
  if (r.flags & kMeshRipple) return kMeshDrawRippleSurface(c, mesh, level);
  if (r.flags & kMeshPlacedModel) return kMeshDrawMeshModel(c, mesh);
  // Behind an overlay emitters and lights stand still and fall through as plain meshes.
  if ((r.flags & kMeshEmitter) && kMeshDrawOverlayState(c) == 0) return kMeshDrawLevelEmitter(c, mesh);
  if ((r.flags & kMeshLight) && kMeshDrawOverlayState(c) == 0) return kMeshDrawLevelLight(c, mesh);
  if (kMeshDecodeHold != 0 || r.itemId == 0) return;
  bool loaded;
  const uint32_t t = MeshTexture(r, loaded);
  if (!loaded) {
    LevelTexturesReady = 0;
    return;
  }
  // The texture is loaded but not decoded: the decode is queued and the mesh waits for a later
  // frame.
  if (memory::Load32(t + 12) == 0) {
    kMeshDrawQueueTextureDecode(c, t, uint32_t(int32_t(r.itemId)));
    LevelTexturesReady = 0;
    return;
  }
  TextureRows(c, r);
  if (r.flags & kMeshEnvironment) EnvironmentRows(c, r);
  // The position goes in as the record's raw integers, without the scale to world units.
  const float origin[4] = {float(r.x), float(r.y), float(r.z), 0.0f};
  Constants(c, 0, origin, 1);
  core::kSetTextureCached(c, 0, memory::Load32(t + 12), memory::Load32(t + 16));
  memory::Store32(t + 20, uint32_t(state::FrameCounter.Get()));
  if (r.flags & kMeshAmbientOnce) {
    // The flag is spent on this draw, which uses flat light 0; later draws take one of the other
    // two branches.
    r.flags &= uint16_t(~kMeshAmbientOnce);
    core::kSetFlatLightConstants(c, 0, 0);
  } else if (r.flags & kMeshBlended) {
    core::kSetFlatLightConstants(c, 0, kAmbientBlended);
  } else {
    core::kApplyBoxLights(c, 0, mesh);
  }
  const MeshBlock& b = memory::Ref<MeshBlock>(r.content);
  core::kSetVertexProgramCached(c, kLevelVertexProgram);
  platform::kGetRenderDevice(c);
  d3d8::kSetStreamSource(c, 0, b.vertices, kLevelVertexStride);
  platform::kGetRenderDevice(c);
  d3d8::kSetIndices(c, b.indices, 0);
  // The order of these tests decides for a mesh with several flags: blended wins over environment,
  // and environment over alpha tested.
  if (r.flags & kMeshBlended) {
    core::kSetShaderStateIfChanged(c, 0);
    States(c, {{60, 0}, {64, 0}, {59, 1}, {62, 0x303}, {63, 0x302}, {74, 0x8006}});
  } else if (r.flags & kMeshEnvironment) {
    if (const uint32_t p = core::kGetPlatformWord467110(c)) {
      core::kSetTextureCached(c, 1, memory::Load32(p + 8), memory::Load32(p + 16));
      core::kSetShaderStateIfChanged(c, 4);
      States(c, {{60, 0}});
    }
  } else if (r.flags & kMeshAlphaTested) {
    core::kSetShaderStateIfChanged(c, 1);
    States(c, {{61, 64}, {60, 1}, {58, 0x201}});
  } else {
    core::kSetShaderStateIfChanged(c, 0);
    States(c, {{60, 0}, {61, 64}});
  }
  platform::kGetRenderDevice(c);
  d3d8::kDrawIndexedVertices(c, kTriangleStrip, uint32_t(b.indexCount), kMeshIndexData);
  // Runs after every branch, so that the next mesh does not inherit these five states, the second
  // texture or the shader state.
  States(c, {{61, 1}, {60, 0}, {59, 0}, {58, 0x204}, {64, 1}});
  core::kSetTextureCached(c, 1, 0, 0);
  core::kSetShaderStateIfChanged(c, 1);
}
GUEST_ROUTINE(0x7A3D8, DrawMeshRecord, guest::Conv<guest::kCalleePops, guest::Reg::Eax, guest::Reg::Edx>);

// Every negative first word is a split node here. The frame stack has room for 17 and an
// axis is 0, 1 or 2; a tree that asks for more loses those subtrees (logged once).
void DrawLevel(X86Context& c, uint32_t level) {
  // Set before the null test, so having no level counts as ready.
  LevelTexturesReady = 1;
  if (level == 0) return;
  guest::StackFrame frame(c);
  const uint32_t zero = frame.Alloc(12), box = frame.Alloc(24);
  if (kMeshDrawOverlayState(c) == 0) {
    // The first entry whose byte +4 is 0 ends the list. Behind an overlay the animations stand
    // still.
    for (int32_t k = 0; k < kLevelAnimationCount && memory::Load8(LevelAnimationAt(k) + 4) != 0; ++k)
      animation::kAnimationPlayerUpdate(c, LevelAnimationAt(k), 1.0f, zero, 0, 0);
  }
  static bool reported = false;
  auto refuse = [](const char* what) {
    if (!reported) log::Print(log::kError, "game: level tree %s; that part is not drawn", what);
    reported = true;
  };
  std::array<Frame, kLevelDrawStackDepth> stack;
  int32_t depth = 0;
  auto push = [&](const Frame& f) {
    if (depth == kLevelDrawStackDepth)
      refuse("deeper than the drawing's stack");
    else
      stack[size_t(depth++)] = f;
  };
  // Leaves the tested box in guest memory, where the second frustum test below reads it.
  auto cull = [&](const float* b, uint32_t mask) {
    memory::CopyToGuest(box, b, 24);
    return core::kCullBoxAgainstFrustum(c, box, mask);
  };
  const float lo = kLevelBoxMin(), hi = kLevelBoxMax();
  push({Level(level).treeRoot, kCullTestAll, {lo, hi, lo, hi, kLevelBoxBottom(), kLevelBoxTop()}});
  const bool drawing = LevelDrawMode != 0;
  while (depth > 0) {
    // A copy is needed, because the first push writes to the place just freed.
    Frame f = stack[size_t(--depth)];
    // In a leaf this word is the number of meshes, and their 16-bit indices follow: a count of 3
    // has them at +2, +4 and +6.
    const int16_t first = memory::Load<int16_t>(f.node);
    if (first >= 0) {
      for (int32_t i = 0; i < first; ++i) {
        const uint32_t mesh = MeshAt(level, memory::Load16(f.node + 2 + 2u * uint32_t(i)));
        const MeshRecord& r = Mesh(mesh);
        uint32_t flag = 0;
        if (f.mask != kCullInside) {
          const float b[6] = {r.minX, r.maxX, r.minY, r.maxY, r.minZ, r.maxZ};
          const uint32_t m = cull(b, f.mask);
          if (m == 0) continue;
          // Works on the box and the remaining mask from the cull just above, so the two calls
          // must stay together. A mesh under a node that is fully inside skips both and keeps flag
          // 0.
          if (core::kMarkBoxInsideSecondFrustum(c, box, m) != kCullInside) flag = 1;
        }
        if (!drawing) {
          Prefetch(c, r);
        } else if (DrawBudgetRoom() < kLevelDrawBudgetFloor) {
          return;  // out of room for this frame: the rest of the walk is dropped
        } else {
          DrawMeshRecord(c, mesh, level, flag);
        }
      }
      continue;
    }
    const uint32_t axis = uint16_t(first) & kTreeAxisBits;
    if (axis > 2) {
      refuse("splits an axis other than x, y or z");
      continue;
    }
    const uint32_t child1 = f.node + kTreeFirstChild, child2 = TreeSecondChild(f.node);
    // Nothing below a node that is fully inside is tested again, so the boxes can stay empty.
    if (f.mask == kCullInside) {
      push({child1, kCullInside, {}});
      push({child2, kCullInside, {}});
      continue;
    }
    // The node carries its own z range, which replaces the inherited one for both children.
    f.box[4] = TreeSplitValue(f.node + 10);
    f.box[5] = TreeSplitValue(f.node + 14);
    Frame one{child1, 0, {}}, two{child2, 0, {}};
    std::copy(f.box, f.box + 6, one.box);
    std::copy(f.box, f.box + 6, two.box);
    // The children have separate limits, so they may overlap or leave a gap. For axis 1 the first
    // child's maximum y goes to box[3] and the second child's minimum y to box[2].
    one.box[2 * axis + 1] = TreeSplitValue(f.node + 2);
    two.box[2 * axis] = TreeSplitValue(f.node + 6);
    one.mask = cull(one.box, f.mask);
    two.mask = cull(two.box, f.mask);
    // The second child is pushed last and so is walked first. A split takes one entry off and puts
    // back two at most, so the stack grows by no more than one for each level of the tree.
    if (one.mask != 0) push(one);
    if (two.mask != 0) push(two);
  }
  core::ModelClipFlag = 0;
}
GUEST_ROUTINE(0x7ABD5, DrawLevel, Cdecl);

void DrawDeferredMeshes(X86Context& c) {
  // While this is set DrawMeshRecord draws blended and ripple meshes instead of listing them
  // again.
  DrawingDeferredMeshes = 1;
  for (int32_t i = 0; i < DeferredMeshCount && i < kDeferredMeshCapacity; ++i) {
    const DeferredMesh d = memory::Ref<DeferredMesh>(kDeferredMeshes + sizeof(DeferredMesh) * uint32_t(i));
    DrawMeshRecord(c, d.mesh, d.level, d.flag);
  }
  // Emptied even if some meshes were skipped for want of a texture; the next walk lists them again
  // if they are in view.
  DeferredMeshCount = 0;
  DrawingDeferredMeshes = 0;
  core::ModelClipFlag = 0;
}
GUEST_ROUTINE(0x7AB88, DrawDeferredMeshes, Cdecl);

}  // namespace scene
