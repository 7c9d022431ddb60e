// TrailCompanion: construction of its rows, their per-run sinking and wrapping with the face
// particles, and deletion.

#include "title/world/trail_companion.h"

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/world/level_hazard_calls.h"
#include "title/world/listed_world_object.h"
#include "title/world/world_calls.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Thiscall;

constexpr uint32_t kTrailFaceTemplate = 0x452BE8;
constexpr uint32_t kTrailColour = 0xFF7864FF;

// The constants are read from the guest image, so row count, spacing and sink rate follow the data
// planted there.
constexpr guest::ImageConstant<float, 0x1BE2E0> kTrailRowsPerHeight;
constexpr guest::ImageConstant<float, 0x1B4990> kTrailRowsFactor;
constexpr guest::ImageConstant<float, 0x1B49F4> kTrailBelowBase;
constexpr guest::ImageConstant<float, 0x1B9CA8> kTrailSinkA;
constexpr guest::ImageConstant<float, 0x1B479C> kTrailSinkB;
constexpr guest::ImageConstant<float, 0x1B59B0> kTrailParticlesA;
constexpr guest::ImageConstant<float, 0x1B4944> kTrailParticlesB;

TrailCompanion& Trail(uint32_t self) { return memory::Ref<TrailCompanion>(self); }
const ListedWorldObject& TrailOwner(uint32_t owner) { return memory::Ref<ListedWorldObject>(owner); }

// height x a x b in single precision, in that order, truncated toward zero.
int32_t TrailCount(float height, float a, float b) { return WorldTruncate32(double((height * a) * b)); }

}  // namespace

// Rows start at the owner's top and go down in equal steps over the height plus kTrailBelowBase.
// With a base at 30, height 10, 2.5 below and 5 rows, the step is 2.5 and the rows stand at 40,
// 37.5, 35, 32.5 and 30.
uint32_t TrailCompanion::Construct(X86Context& c, uint32_t self, uint32_t owner) {
  TrailCompanion& t = Trail(self);
  t.owner = owner;
  t.vtable = kTrailCompanionVtable;
  int32_t n = TrailCount(TrailOwner(owner).base.objectHeight, kTrailRowsPerHeight(), kTrailRowsFactor());
  // The arrays hold 24 rows, so this cap keeps the loops inside them. Zero or a negative count is
  // stored as it is, and the loops then do nothing.
  if (n >= 25) n = kTrailCompanionRows;
  t.count = n;
  const float top = WorldPosition(c, owner).z;
  const float d = TrailOwner(owner).base.objectHeight;
  // Copied as a raw word, so the bits stay the same whatever type they represent.
  t.extent = memory::Load32(owner + 24);
  const float e = (d + kTrailBelowBase()) / float(n);
  // Entries from n on are not written; Update stops at count and does not read them.
  if (n > 0) {
    t.handles[0] = 0;
    t.heights[0] = top + d;
    for (int32_t i = 1; i < n; ++i) {
      t.handles[i] = 0;
      t.heights[i] = t.heights[i - 1] - e;
    }
  }
  return self;
}
GUEST_ROUTINE(0xFF300, TrailCompanion::Construct, Thiscall);

// Only bit 0 of flags decides whether the block is freed. The address is returned in both cases
// and must not be used after a free.
uint32_t TrailCompanion::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Trail(self).vtable = kTrailCompanionBaseVtable;
  if ((flags & 1) != 0) core::kMemFreeUncounted(c, self);
  return self;
}
GUEST_ROUTINE(0xFF396, TrailCompanion::DeletingDestructor, Thiscall);

void TrailCompanion::Update(X86Context& c, uint32_t self) {
  // Intermediate results are rounded one by one, so regrouping an expression could change the last
  // bits of a height.
  const auto R = [&](double v) { return fpu::Round(c, v); };
  TrailCompanion& t = Trail(self);
  const uint32_t o = t.owner;
  if (TrailOwner(o).mode == 2) return;
  math::Vec3f p1 = WorldPosition(c, o), p2 = WorldPosition(c, o);
  // The callees write to and read from guest addresses, so the vectors they share with this
  // routine need guest stack space.
  guest::StackFrame frame(c);
  const uint32_t sAt = frame.Alloc(12), p = frame.Alloc(12);
  const double w = TrailOwner(o).base.rectHalfSize[0];
  components::kSideDirectionFromAngle16(c, o, sAt);
  const math::Vec3f s = LevelVec(sAt);
  // p1 and p2 are the two ends of a row, half a width to either side of the owner. Their z is
  // replaced for each row below.
  p1 = {float(R(p1.x + R(s.x * w))), float(R(p1.y + R(s.y * w))), float(R(p1.z + R(s.z * w)))};
  const double w2 = TrailOwner(o).base.rectHalfSize[0];
  components::kSideDirectionFromAngle16(c, o, sAt);
  const math::Vec3f s2 = LevelVec(sAt);
  p2 = {float(R(p2.x - R(s2.x * w2))), float(R(p2.y - R(s2.y * w2))), float(R(p2.z - R(s2.z * w2)))};
  const double step = R(R(double(kTrailSinkA()) * TrailOwner(o).base.objectHeight) * kTrailSinkB());
  for (int32_t i = 0; i < t.count; ++i) {
    const float h = t.heights[i];
    p1.z = h;
    p2.z = h;
    // An inactive handle is replaced by a new pair, so a row whose pair has ended gets another on
    // the next run.
    if (components::kIsTrailPairActive(c, t.handles[i]))
      components::kMoveTrailPair(c, t.handles[i], p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, 200, 250);
    else
      t.handles[i] = components::kCreateTrailPair(c, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, 250, 4, 0.0f, 0.0f, kTrailColour);
    // Sinking comes after drawing, so the new height shows on the next run.
    t.heights[i] = float(R(h - step));
    const double floor = R(double(WorldPosition(c, o).z) - kTrailBelowBase());
    // The comparison is strict: a row exactly at the floor stays. A wrapped row goes to the exact
    // top and its overshoot is dropped.
    if (floor > double(t.heights[i]))
      t.heights[i] = float(R(double(WorldPosition(c, o).z) + TrailOwner(o).base.objectHeight));
  }
  // This count is separate from the rows, so a low owner without rows can still emit particles.
  const int32_t k = TrailCount(TrailOwner(o).base.objectHeight, kTrailParticlesA(), kTrailParticlesB());
  for (int32_t i = 0; i < k; ++i) {
    math::Vec3f q = WorldPosition(c, o);
    const float r = camera::kRandomFloat(c);
    q.z = float(R(q.z + R(double(r) * TrailOwner(o).base.objectHeight)));
    const float extent = TrailOwner(o).base.rectHalfSize[0];
    const double u = components::kRandomFloatInRange(c, -extent, extent);
    components::kSideDirectionFromAngle16(c, o, sAt);
    const math::Vec3f s3 = LevelVec(sAt);
    LevelStoreVec(p, {float(R(q.x + R(s3.x * u))), float(R(q.y + R(s3.y * u))), float(R(q.z + R(s3.z * u)))});
    script::kEmit(c, kTrailFaceTemplate, p, kLevelNoVelocity, 0.0f);
  }
}
GUEST_ROUTINE(0xF9A0D, TrailCompanion::Update, Thiscall);

}  // namespace world
