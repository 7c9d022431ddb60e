// Ground rings: flat quads laid on the world's surface, kept in 32-byte integer entries in
// blocks of a 30 x 30 cell grid over the level, some of them growing to their full size.
#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/core/lighting.h"
#include "title/main/entries.h"
#include "title/math/constants.h"
#include "title/math/matrix.h"
#include "title/math/vector.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/core/missing_items.h"

namespace mainloop {

struct RingGrowthSlot {
  uint8_t mode;
  uint8_t pad[3];
  uint32_t axis;
  int32_t angle;
  float radius;
  float fullRadius;
};
static_assert(sizeof(RingGrowthSlot) == 20 && offsetof(RingGrowthSlot, radius) == 12);

GUEST_DATA(kRingCells, 0x2AFF18, 30 * 30 * 4);
GUEST_DATA(kRingPool, 0x2B0D30, 64 * 1024);
GUEST_GLOBAL(uint32_t, RingFreeHead, 0x2B0D28);
GUEST_DATA(kRingGrowth, 0x2C0D30, 16 * 20);
GUEST_GLOBAL(int32_t, RingCount, 0x2C0E70);
GUEST_GLOBAL(uint32_t, RingFadingBlock, 0x2C0E74);
// The drawing's texture-coordinate table (one uMin, vMin, uMax, vMax row per stage), its
// texture's cached pack item, its once-flags (bit 0 the item record built, bit 1 the table)
// and the switch that shows the rings at all.
inline constexpr int32_t kRingStages = 24;
GUEST_DATA(kRingCoordinates, 0x2C0E78, kRingStages * 16);
GUEST_DATA(kRingTextureRecord, 0x2C0FF8, 16);
GUEST_GLOBAL(uint8_t, RingDrawOnce, 0x2C1008);
GUEST_GLOBAL(uint8_t, RingsShown, 0x1DE2D5);

void ResetRingTables();
uint32_t AddRing(X86Context& c, uint32_t position, uint32_t axis1, uint32_t axis2, int16_t stage);
uint32_t AdvanceRingStage(uint32_t entry);
void AddRingAtAngle(X86Context& c, float x, float y, float z, int16_t angle, float scale, int16_t stage, uint8_t mode,
                    int32_t size);
uint32_t AddSurfaceRing(X86Context& c, uint32_t position, uint32_t normal, float size, int16_t angle, int16_t stage);
void DrawRings(X86Context& c);

namespace {

using guest::Cdecl;
using math::Vec3f;

// Image floats of the drawing, some of them declared with other families that read them.
constexpr guest::ImageConstant<float, 0x1B4A20> kRingGrowFast;
constexpr guest::ImageConstant<float, 0x1B49C0> kRingGrowSlow;
constexpr guest::ImageConstant<float, 0x1B7F50> kRingCullMargin;
constexpr guest::ImageConstant<float, 0x1B7F00> kRingCullHeight;
constexpr guest::ImageConstant<float, 0x1B4E84> kRingColourScale;
constexpr guest::ImageConstant<float, 0x1B4958> kRingAlphaScale;
constexpr guest::ImageConstant<float, 0x1B4A0C> kRingCornerScale;

constexpr uint32_t kRingPrimitiveQuads = 8;
constexpr uint32_t kRingViewRegister = 97;
constexpr uint32_t kRingVertexProgramNumber = 5;
constexpr uint32_t kRingInsideMask = 0x803F;
// The texture-stage states the rings set with their texture: both coordinates wrap.
constexpr uint32_t kRingStageAddressU = 0, kRingStageAddressV = 1, kRingStageWrap = 1;

constexpr uint32_t kRingBlockBytes = 1024;
constexpr uint32_t kRingBlockMark = 0x14000040;
constexpr uint32_t kRingsPerBlock = 31;

int16_t RingWord(float v) { return int16_t(uint32_t(math::TruncateSingle(v))); }

// Cell of a ground coordinate, or -1 outside the grid.
int32_t RingCell(float v) {
  const int32_t cell = (math::TruncateSingle(v) + 7680) >> 9;
  return cell >= 0 && cell < 30 ? cell : -1;
}

// The grid's ground coordinate of a cell edge.
int32_t RingCellEdge(int32_t cell) { return cell * 512 - 7680; }

}  // namespace

void ResetRingTables() {
  memory::FillGuest(kRingPool, 0, 64 * kRingBlockBytes);
  RingCount = 0;
  RingFreeHead = kRingPool;
  for (uint32_t i = 0; i < 64; ++i) {
    const uint32_t block = kRingPool + i * kRingBlockBytes;
    memory::Store32(block + 1008, i + 1 < 64 ? block + kRingBlockBytes : 0);
  }
  memory::FillGuest(kRingCells, 0, 30 * 30 * 4);
  for (uint32_t i = 0; i < 64; ++i) memory::Store32(kRingPool + i * kRingBlockBytes + 1004, kRingBlockMark);
  RingFadingBlock = 0;
}
GUEST_ROUTINE(0x3C278, ResetRingTables, guest::Cdecl);

uint32_t AddRing(X86Context& c, uint32_t position, uint32_t axis1, uint32_t axis2, int16_t stage) {
  const Vec3f p = memory::Ref<Vec3f>(position);
  const int32_t cx = RingCell(p.x), cy = RingCell(p.y);
  if (cx < 0 || cy < 0) return 0;
  const uint32_t cell = kRingCells + 4 * uint32_t(cx + 30 * cy);
  uint32_t block = memory::Load32(cell);
  if (block == 0) {
    block = RingFreeHead;
    if (block == 0) return 0;
    RingFreeHead = memory::Load32(block + 1008);
    memory::Store32(block + 1008, 0);
    memory::Store32(cell, block);
  }
  const uint32_t count = memory::Load32(block + 1016);
  if (count >= kRingsPerBlock) return 0;
  const uint32_t entry = block + 32 * count;
  const uint32_t colour = core::kLightColourAt(c, p.x, p.y, p.z);
  const float k = math::kFour();
  const Vec3f u = memory::Ref<Vec3f>(axis1), v = memory::Ref<Vec3f>(axis2);
  const int16_t words[16] = {int16_t(colour & 0xFF), int16_t((colour >> 8) & 0xFF), int16_t((colour >> 16) & 0xFF),
                             128, RingWord(p.x * k), RingWord(p.y * k), RingWord((p.z + math::kThree()) * k), 0,
                             RingWord(u.x * k), RingWord(u.y * k), RingWord(u.z * k), stage,
                             RingWord(v.x * k), RingWord(v.y * k), RingWord(v.z * k), 1};
  for (uint32_t i = 0; i < 16; ++i) memory::Store16(entry + 2 * i, uint16_t(words[i]));
  memory::Store32(block + 1016, count + 1);
  memory::Store32(block + 1020, memory::Load32(block + 1020) + uint32_t(int32_t(words[7])));
  if (p.z < float(int16_t(memory::Load16(block + 1012)))) memory::Store16(block + 1012, uint16_t(RingWord(p.z)));
  if (p.z > float(int16_t(memory::Load16(block + 1014)))) memory::Store16(block + 1014, uint16_t(RingWord(p.z)));
  RingCount = RingCount + 1;
  return entry;
}
GUEST_ROUTINE(0x3C30C, AddRing, guest::Cdecl);

uint32_t AdvanceRingStage(uint32_t entry) {
  if (entry == 0) return 0;
  const int16_t stage = int16_t(memory::Load16(entry + 22));
  if (stage > 22) return 0;
  memory::Store16(entry + 22, uint16_t(stage + 1));
  return 1;
}
GUEST_ROUTINE(0x3C2EC, AdvanceRingStage, guest::Cdecl);

void AddRingAtAngle(X86Context& c, float x, float y, float z, int16_t angle, float scale, int16_t stage, uint8_t mode,
                    int32_t size) {
  guest::StackFrame frame(c);
  auto position = frame.New<Vec3f>(), axis1 = frame.New<Vec3f>(), axis2 = frame.New<Vec3f>();
  const float r = scale * float(size);
  const float cs = float(math::kCosAngle16(c, angle)), sn = float(math::kSinAngle16(c, angle));
  *position = {x, y, z};
  *axis1 = {scale * cs, scale * sn, r};
  *axis2 = {-(scale * sn), scale * cs, r};
  const uint32_t entry = AddRing(c, position.address, axis1.address, axis2.address, stage);
  if (entry == 0 || mode == 0) return;
  for (uint32_t i = 0; i < 16; ++i) {
    RingGrowthSlot& slot = memory::Ref<RingGrowthSlot>(kRingGrowth + 20 * i);
    if (slot.axis != 0) continue;
    slot.mode = mode;
    slot.axis = entry + 16;
    slot.angle = angle;
    slot.radius = 0.0f;
    slot.fullRadius = scale;
    return;
  }
}
GUEST_ROUTINE(0x3C4EE, AddRingAtAngle, guest::Cdecl);

uint32_t AddSurfaceRing(X86Context& c, uint32_t position, uint32_t normal, float size, int16_t angle, int16_t stage) {
  guest::StackFrame frame(c);
  auto basis = frame.New<math::Matrix33>();
  auto v = frame.New<Vec3f>(), out = frame.New<Vec3f>(), a = frame.New<Vec3f>(), b = frame.New<Vec3f>();
  const Vec3f n = memory::Ref<Vec3f>(normal);
  const float one = math::kOne(), minusOne = math::kMinusOne();
  if (n.y * n.y + n.z * n.z < math::kTinyThreshold()) {
    *basis = math::Matrix33{{{0, 0, minusOne}, {0, minusOne, 0}, {one, 0, 0}}};
  } else {
    *v = {0.0f, n.z, -n.y};
    math::kVec3fNormalize(c, v.address, out.address);
    const Vec3f w = *v;
    const Vec3f x = {w.y * n.z - n.y * w.z, w.z * n.x - n.z * w.x, w.x * n.y - w.y * n.x};
    *basis = math::Matrix33{{{x.x, x.y, x.z}, {w.x, w.y, w.z}, {n.x, n.y, n.z}}};
  }
  const float cs = size * float(math::kCosAngle16(c, angle)), sn = size * float(math::kSinAngle16(c, angle));
  *v = {-(cs + sn), cs - sn, 0.0f};
  math::kTransformVector(c, a.address, basis.address, v.address);
  *v = {cs - sn, cs + sn, 0.0f};
  math::kTransformVector(c, b.address, basis.address, v.address);
  return AddRing(c, position, a.address, b.address, stage);
}
GUEST_ROUTINE(0x3D26A, AddSurfaceRing, guest::Cdecl);

namespace {

struct RingRect {
  uint32_t mask;
  int32_t c0, r0, c1, r1;
};

// Growing rings widen their first axis towards the full radius; a slot frees itself once there.
void GrowRings(X86Context& c) {
  using fpu::Round;
  const double k = math::kFour();
  for (uint32_t i = 0; i < 16; ++i) {
    RingGrowthSlot& slot = memory::Ref<RingGrowthSlot>(kRingGrowth + 20 * i);
    if (slot.axis == 0) continue;
    const double step = slot.mode == 2 ? kRingGrowFast() : kRingGrowSlow();
    slot.radius = float(Round(c, double(slot.radius) + step));
    const double cs = math::kCosAngle16(c, slot.angle);
    memory::Store16(slot.axis, uint16_t(fpu::Truncate(Round(c, Round(c, cs * slot.radius) * k))));
    const double sn = math::kSinAngle16(c, slot.angle);
    memory::Store16(slot.axis + 2, uint16_t(fpu::Truncate(Round(c, Round(c, sn * slot.radius) * k))));
    if (slot.radius >= slot.fullRadius) slot.axis = 0;
  }
}

void BuildRingCoordinates(const X86Context& c) {
  using fpu::Round;
  const int32_t columns = kRingAtlasColumns(), rows = kRingAtlasRows();
  const double du = Round(c, 1.0 / columns), dv = Round(c, 1.0 / rows);
  for (int32_t stage = 0; stage < kRingStages; ++stage) {
    const double u = Round(c, double(stage % columns) * du), v = Round(c, double(stage / columns) * dv);
    const float row[4] = {float(u), float(v), float(Round(c, u + du)), float(Round(c, v + dv))};
    memory::CopyToGuest(kRingCoordinates + 16 * uint32_t(stage), row, 16);
  }
}

// A quad per entry: the corners P + U, P + V, P - U, P - V of its words, scaled back to world units.
void DrawRingBlock(X86Context& c, uint32_t block) {
  using fpu::Round;
  const double k = kRingColourScale(), ka = kRingAlphaScale(), s = kRingCornerScale();
  d3d8::kBegin(c, kRingPrimitiveQuads);
  const uint32_t count = memory::Load32(block + 1016);
  for (uint32_t i = 0; i < count && i < kRingsPerBlock; ++i) {
    const uint32_t entry = block + 32 * i;
    int32_t w[16];
    for (uint32_t j = 0; j < 16; ++j) w[j] = int16_t(memory::Load16(entry + 2 * j));
    d3d8::kSetVertexData4f(c, 2, float(Round(c, w[0] * k)), float(Round(c, w[1] * k)), float(Round(c, w[2] * k)),
                  float(Round(c, w[3] * ka)));
    // Stages past the table would read the globals around it: they take its nearest row.
    const int32_t stage = w[11] < 0 ? 0 : w[11] >= kRingStages ? kRingStages - 1 : w[11];
    float uv[4];
    memory::CopyFromGuest(uv, kRingCoordinates + 16 * uint32_t(stage), 16);
    const int32_t corners[4][3] = {{w[4] + w[8], w[5] + w[9], w[6] + w[10]},
                                   {w[4] + w[12], w[5] + w[13], w[6] + w[14]},
                                   {w[4] - w[8], w[5] - w[9], w[6] - w[10]},
                                   {w[4] - w[12], w[5] - w[13], w[6] - w[14]}};
    const float coords[4][2] = {{uv[0], uv[1]}, {uv[2], uv[1]}, {uv[2], uv[3]}, {uv[0], uv[3]}};
    for (int corner = 0; corner < 4; ++corner) {
      d3d8::kSetVertexData2f(c, 1, coords[corner][0], coords[corner][1]);
      d3d8::kSetVertexData4f(c, 0, float(Round(c, corners[corner][0] * s)), float(Round(c, corners[corner][1] * s)),
                    float(Round(c, corners[corner][2] * s)), 1.0f);
    }
  }
  d3d8::kEnd(c);
}

// The cull box of a rectangle of cells, its ground extent widened by the margin, in the box test's
// layout: each axis's minimum and maximum side by side (x, then y, then z).
uint32_t CullRingRect(X86Context& c, uint32_t box, const RingRect& r, float zMin, float zMax) {
  using fpu::Round;
  const double margin = kRingCullMargin();
  const float values[6] = {float(Round(c, RingCellEdge(r.c0) - margin)), float(Round(c, RingCellEdge(r.c1 + 1) + margin)),
                           float(Round(c, RingCellEdge(r.r0) - margin)), float(Round(c, RingCellEdge(r.r1 + 1) + margin)),
                           zMin, zMax};
  memory::CopyToGuest(box, values, sizeof values);
  return core::kCullBoxAgainstFrustum(c, box, r.mask);
}

}  // namespace

void DrawRings(X86Context& c) {
  if (RingsShown == 0 || RingCount == 0) return;
  if (core::kGetOverlayState(c) == 0) GrowRings(c);
  core::kSetRenderStateCached(c, 64, 0);
  core::kSetRenderStateCached(c, 59, 1);
  core::kSetRenderStateCached(c, 62, 0x302);
  core::kSetRenderStateCached(c, 63, 0x303);
  core::kSetRenderStateCached(c, 74, 0x8006);
  core::kSetRenderStateCached(c, 149, 0x10);
  core::kSetVertexProgramCached(c, kRingVertexProgramNumber);
  core::kSetShaderStateIfChanged(c, 1);
  d3d8::kSetVertexShaderConstant4(c, kRingViewRegister, core::kSceneCameraMatrix);
  if (!(RingDrawOnce & 1)) {
    RingDrawOnce = RingDrawOnce | 1;
    core::kLazyResourceConstruct(c, kRingTextureRecord, kRingTexturePack, kRingTextureName);
  }
  // The texture is set on every draw: other drawing changes stage 0 between frames.
  const uint32_t texture = memory::Load32(core::GetExpectedCachedPackItem(c, "rings", "picture", kRingTextureRecord) + 8);
  const uint32_t palette = memory::Load32(core::GetExpectedCachedPackItem(c, "rings", "picture", kRingTextureRecord) + 16);
  core::kSetTextureCached(c, 0, texture, palette);
  core::kSetTextureStageStateCached(c, 0, kRingStageAddressU, kRingStageWrap);
  core::kSetTextureStageStateCached(c, 0, kRingStageAddressV, kRingStageWrap);
  if (!(RingDrawOnce & 2)) {
    RingDrawOnce = RingDrawOnce | 2;
    BuildRingCoordinates(c);
  }

  guest::StackFrame frame(c);
  const uint32_t box = frame.Alloc(24);
  const float height = kRingCullHeight();
  // Depth first: five levels of splits leave at most three siblings each on the stack.
  RingRect stack[32];
  int n = 0;
  stack[n++] = {0x8000, 0, 0, 29, 29};
  while (n > 0) {
    RingRect r = stack[--n];
    if (r.c0 == r.c1 && r.r0 == r.r1) {
      const uint32_t block = memory::Load32(kRingCells + 4 * uint32_t(r.c0 + 30 * r.r0));
      if (block == 0) continue;
      if (r.mask != kRingInsideMask &&
          CullRingRect(c, box, r, float(int16_t(memory::Load16(block + 1012))),
                       float(int16_t(memory::Load16(block + 1014)))) == 0)
        continue;
      DrawRingBlock(c, block);
      continue;
    }
    if (r.mask != kRingInsideMask) {
      r.mask = CullRingRect(c, box, r, -height, height);
      if (r.mask == 0) continue;
    }
    const int32_t cm = (r.c0 + r.c1) / 2, rm = (r.r0 + r.r1) / 2;
    const RingRect quarters[4] = {{r.mask, r.c0, r.r0, cm, rm},
                                  {r.mask, cm + 1, r.r0, r.c1, rm},
                                  {r.mask, r.c0, rm + 1, cm, r.r1},
                                  {r.mask, cm + 1, rm + 1, r.c1, r.r1}};
    for (const RingRect& q : quarters)
      if (q.c0 <= q.c1 && q.r0 <= q.r1) stack[n++] = q;
  }

  core::kSetRenderStateCached(c, 59, 0);
  core::kSetRenderStateCached(c, 64, 1);
  core::kSetRenderStateCached(c, 149, 0);
}
GUEST_ROUTINE(0x3C5D2, DrawRings, guest::Cdecl);

}  // namespace mainloop
