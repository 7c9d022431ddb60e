// Burst spawners: a flat ring or a ring and a sphere of particles thrown at a point, with a
// positioned effect object left there, and the two entry points that choose point and burst.

#include "title/components/bursts.h"

#include "host/runtime/fpu.h"
#include "title/components/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace components {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

namespace {

// Throws particles by turning random draws into velocities and handing them, with a shared start
// point, to script::kEmit. The two entry points at the end work out that point in a guest stack
// frame and pass it to BurstByMode, which picks ring or sphere. Both bursts draw three axis signs
// once, before their loops, and then one angle per ring pass, so the order of draws decides the
// pattern. Points and directions live in guest memory because the callees take addresses.
constexpr uint32_t kPositionedObjectSize = 104;
constexpr int kRingPasses = 150;
constexpr int kSpherePasses = 50;

// Drawn once per burst, so a sign mirrors the whole ring on its axis; the sphere burst leaves z
// unused.
struct BurstSigns {
  double x, y, z;
};

// Odd draws give +1, even ones -1.
BurstSigns DrawBurstSigns(X86Context& c) {
  auto sign = [&]() { return (math::kRandomNext(c) & 1) ? 1.0 : -1.0; };
  const double x = sign();
  const double y = sign();
  return {x, y, sign()};
}

int32_t DrawBurstAngle(X86Context& c) {
  int32_t a = int32_t(math::kRandomNext(c) & 0xFFFF);
  // Folds the two top values back so that angles stay within 0 to 0xFFFD: 0xFFFE becomes 0 and
  // 0xFFFF becomes 1.
  if (a >= 0xFFFE) a -= 0xFFFE;
  return a;
}

// The positioned object that marks the burst; the burst runs without it when storage is short.
void LeaveBurstMarker(X86Context& c, uint32_t point, int32_t mode) {
  kGetSegmentEffectManager(c);
  if (const uint32_t at = core::kOperatorNew(c, kPositionedObjectSize)) kPositionedObjectConstruct(c, at, point, mode);
}

void BurstByMode(X86Context& c, uint32_t point, int32_t mode) {
  // Modes 1 and 3 double as the ring style; 0 and 2 are one sphere burst at two scales. Another
  // mode draws no random number and leaves no marker.
  switch (mode) {
    case 0: SpawnSphereBurst(c, point, kSphereBurstModeScale()); break;
    case 1: SpawnRingBurst(c, point, 1); break;
    case 2: SpawnSphereBurst(c, point, 1.0f); break;
    case 3: SpawnRingBurst(c, point, 3); break;
    default: break;
  }
}

}  // namespace

void SpawnRingBurst(X86Context& c, uint32_t point, int32_t style) {
  const BurstSigns s = DrawBurstSigns(c);
  uint32_t first, second;
  int32_t mode;
  // The style is tested after the signs are drawn, so an unknown style still advances the
  // generator by three draws before it returns. The marker's mode is not the style: 1 leaves 3,
  // and 3 leaves 2.
  if (style == 1) {
    first = kRingStyle1TemplateA, second = kRingStyle1TemplateB, mode = 3;
  } else if (style == 3) {
    first = kRingStyle3TemplateA, second = kRingStyle3TemplateB, mode = 2;
  } else {
    return;
  }
  LeaveBurstMarker(c, point, mode);
  guest::StackFrame frame(c);
  const uint32_t dir = frame.Alloc(sizeof(Vec3f));
  for (int pass = 0; pass < kRingPasses; ++pass) {
    const int32_t a = DrawBurstAngle(c);
    const double cs = math::kCosAngle16(c, a), sn = math::kSinAngle16(c, a);
    // Rounding follows each product in turn; merging the products could change the last bits. The
    // z part does not depend on the angle, so the whole ring rises or falls together.
    memory::Ref<Vec3f>(dir) = {float(fpu::Round(c, fpu::Round(c, cs * kRingBurstSpeed()) * s.x)),
                               float(fpu::Round(c, fpu::Round(c, sn * kRingBurstSpeed()) * s.y)),
                               float(fpu::Round(c, double(kRingBurstRise()) * s.z))};
    script::kEmit(c, first, point, dir, 0.0f);
    script::kEmit(c, second, point, dir, 0.0f);
  }
}
GUEST_ROUTINE(kSpawnRingBurstAt, SpawnRingBurst, Cdecl);

void SpawnSphereBurst(X86Context& c, uint32_t point, float scale) {
  const double radius = fpu::Round(c, double(kSphereBurstRadius()) * scale);
  const BurstSigns s = DrawBurstSigns(c);
  guest::StackFrame frame(c);
  const uint32_t dir = frame.Alloc(sizeof(Vec3f)), unit = frame.Alloc(sizeof(Vec3f));
  for (int pass = 0; pass < kRingPasses; ++pass) {
    const int32_t a = DrawBurstAngle(c);
    const double cs = math::kCosAngle16(c, a), sn = math::kSinAngle16(c, a);
    memory::Ref<Vec3f>(dir) = {float(fpu::Round(c, cs * s.x)), float(fpu::Round(c, sn * s.y)), 0.0f};
    // Normalising first gives the ring particles the speed radius whatever length the cosine and
    // sine pair has.
    math::kVec3fNormalize(c, dir, unit);
    Vec3f& u = memory::Ref<Vec3f>(unit);
    // The right side is built in full before the assignment, so u can be both source and target.
    u = {float(fpu::Round(c, u.x * radius)), float(fpu::Round(c, u.y * radius)), float(fpu::Round(c, u.z * radius))};
    script::kEmit(c, kSphereRingTemplate, point, unit, 0.0f);
  }
  for (int pass = 0; pass < kSpherePasses; ++pass) {
    // Template A takes the random point itself as its velocity, untouched by scale; template B
    // takes the same direction stretched to radius.
    kRandomPointInUnitSphere(c, dir);
    script::kEmit(c, kSphereTemplateA, point, dir, 0.0f);
    math::kVec3fNormalize(c, dir, unit);
    Vec3f& u = memory::Ref<Vec3f>(unit);
    u = {float(fpu::Round(c, u.x * radius)), float(fpu::Round(c, u.y * radius)), float(fpu::Round(c, u.z * radius))};
    script::kEmit(c, kSphereTemplateB, point, unit, 0.0f);
  }
  LeaveBurstMarker(c, point, 4);
}
GUEST_ROUTINE(0x2DF41, SpawnSphereBurst, Cdecl);

void SpawnBurstAtObject(X86Context& c, uint32_t object, int32_t node, int32_t mode, uint32_t other) {
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(sizeof(Vec3f));
  core::kGetNodePoint(c, point, object, node);
  if (other) {
    const uint32_t at = guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(other, core::kSlotPosition),
                                                                    other);
    const Vec3f o = memory::Ref<Vec3f>(at);
    Vec3f& p = memory::Ref<Vec3f>(point);
    const double pull = kBurstPullToOther();
    // Moves x and y by a share of the gap and leaves z at the node's height. With a share of 0.5,
    // x of 5 and 15 meet at 10.
    p.x = float(fpu::Round(c, p.x + fpu::Round(c, fpu::Round(c, double(o.x) - p.x) * pull)));
    p.y = float(fpu::Round(c, p.y + fpu::Round(c, fpu::Round(c, double(o.y) - p.y) * pull)));
  }
  BurstByMode(c, point, mode);
}
GUEST_ROUTINE(0x2E1A2, SpawnBurstAtObject, Cdecl);

void SpawnBurstByMode(X86Context& c, uint32_t object, uint32_t a, uint32_t b, int32_t mode) {
  guest::StackFrame frame(c);
  const uint32_t point = frame.Alloc(sizeof(Vec3f));
  kPointInFrontOfObject(c, point, object, a, b);
  // The point belongs to this frame, so the burst has to finish before the frame is released.
  BurstByMode(c, point, mode);
}
GUEST_ROUTINE(0x2E276, SpawnBurstByMode, Cdecl);

}  // namespace components
