// Ground rings: flat quads laid on the world's surface, kept in 32-byte integer entries in
// blocks of a 30 x 30 cell grid over the level, some of them growing to their full size.
#include <cstddef>
#include <cstdint>

#include "host/runtime/bind.h"
#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/math/constants.h"
#include "title/math/matrix.h"
#include "title/math/vector.h"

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

void ResetRingTables();
uint32_t AddRing(X86Context& c, uint32_t position, uint32_t axis1, uint32_t axis2, int16_t stage);
uint32_t AdvanceRingStage(uint32_t entry);
void AddRingAtAngle(X86Context& c, float x, float y, float z, int16_t angle, float scale, int16_t stage, uint8_t mode,
                    int32_t size);
uint32_t AddSurfaceRing(X86Context& c, uint32_t position, uint32_t normal, float size, int16_t angle, int16_t stage);

namespace {

using guest::Cdecl;
using guest::Entry;
using math::Vec3f;

constexpr Entry<0x51A55, Cdecl, uint32_t(float x, float y, float z)> kRingLightColourAt;
constexpr Entry<0x3748B, Cdecl, double(int32_t angle)> kRingCos;
constexpr Entry<0x37520, Cdecl, double(int32_t angle)> kRingSin;
constexpr Entry<0x1732C, guest::Thiscall, uint32_t(uint32_t self, uint32_t result)> kRingNormalize;
constexpr Entry<0x372FB, Cdecl, uint32_t(uint32_t out, uint32_t m, uint32_t v)> kRingTransformVector;

constexpr uint32_t kRingBlockBytes = 1024;
constexpr uint32_t kRingBlockMark = 0x14000040;
constexpr uint32_t kRingsPerBlock = 31;

int16_t RingWord(float v) { return int16_t(uint32_t(math::TruncateSingle(v))); }

// Cell of a ground coordinate, or -1 outside the grid.
int32_t RingCell(float v) {
  const int32_t cell = (math::TruncateSingle(v) + 7680) >> 9;
  return cell >= 0 && cell < 30 ? cell : -1;
}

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
  const uint32_t colour = kRingLightColourAt(c, p.x, p.y, p.z);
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
  const float cs = float(kRingCos(c, angle)), sn = float(kRingSin(c, angle));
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
    kRingNormalize(c, v.address, out.address);
    const Vec3f w = *v;
    const Vec3f x = {w.y * n.z - n.y * w.z, w.z * n.x - n.z * w.x, w.x * n.y - w.y * n.x};
    *basis = math::Matrix33{{{x.x, x.y, x.z}, {w.x, w.y, w.z}, {n.x, n.y, n.z}}};
  }
  const float cs = size * float(kRingCos(c, angle)), sn = size * float(kRingSin(c, angle));
  *v = {-(cs + sn), cs - sn, 0.0f};
  kRingTransformVector(c, a.address, basis.address, v.address);
  *v = {cs - sn, cs + sn, 0.0f};
  kRingTransformVector(c, b.address, basis.address, v.address);
  return AddRing(c, position, a.address, b.address, stage);
}
GUEST_ROUTINE(0x3D26A, AddSurfaceRing, guest::Cdecl);

}  // namespace mainloop
