// NpcType02's small free routines: the registry of the props it finds, a random point in the
// unit sphere from the global generator, the burst that ends a thrown minion and the effect burst
// of the timed entries.

#include "host/runtime/fpu.h"
#include "title/characters/npc_type02.h"
#include "title/characters/npc_type02_calls.h"
#include "title/libs/entries.h"
#include "title/math/random.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"

namespace characters {
namespace {

inline constexpr guest::Entry<0x40A70, guest::Cdecl,
                              void(float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t cc,
                                   float value)>
    kN2SpawnEffectBurst;
inline constexpr guest::Entry<0x3C4EE, guest::Cdecl,
                              void(float x, float y, float z, uint32_t angle, float size, uint32_t a, uint32_t b,
                                   uint32_t cc)>
    kN2PointOnCircle;

// Two halves of a global exclusion mask for object queries. Whoever changes them has to put the
// old values back.
constexpr uint32_t kN2QueryExcludeLow = 0x3189B0;
constexpr uint32_t kN2QueryExcludeHigh = 0x3189B4;
constexpr uint32_t kN2FloorPatches = 0x2AFD54;
constexpr uint32_t kN2BurstPoints = 0x453BD8;
constexpr uint32_t kN2CallbackPoints = 0x453D90;
constexpr uint32_t kN2ZeroVector = 0x2AFA3C;
constexpr int32_t kN2BurstListSize = 24;

// Advances the shared generator and returns its upper 16 bits. The unsigned product wraps modulo
// 2^32, which the sequence relies on, and each call shifts the sequence for other users of
// RandomState.
uint32_t N2NextGlobalRandom() {
  const uint32_t s = math::RandomState.Get() * 1664525u + 1013904223u;
  math::RandomState = s;
  return s >> 16;
}
int32_t N2GlobalPercent() { return int32_t(uint16_t(N2NextGlobalRandom() % 100)); }

}  // namespace

// Keeps the last four props in a ring. The index is wrapped before use, not after the increment,
// so it rests at 4 after the fourth prop and the fifth one replaces the first.
void NpcType02RememberProp(X86Context& c, uint32_t object) {
  if (NpcType02PropSlotIndex.Get() >= 4) NpcType02PropSlotIndex = 0;
  math::kObjectHandleSet(c, N2PropHandle(uint32_t(NpcType02PropSlotIndex.Get())), object);
  NpcType02PropSlotIndex = NpcType02PropSlotIndex.Get() + 1;
}
GUEST_ROUTINE(0x110B43, NpcType02RememberProp, guest::Cdecl);

// Draws points in a cube and rejects those outside the sphere, which keeps the spread even. Each
// try takes three random floats, so the number of draws varies from call to call.
uint32_t RandomPointInUnitSphereGlobal(X86Context& c, uint32_t out) {
  const float unit = N1F<0x1B3D70>();
  float v[3];
  for (;;) {
    for (float& k : v) k = float(fpu::Round(c, fpu::Round(c, double(camera::kRandomFloat(c)) * N1F<0x1B4944>()) - unit));
    double s = fpu::Round(c, double(v[0]) * v[0]);
    s = fpu::Round(c, s + fpu::Round(c, double(v[1]) * v[1]));
    s = fpu::Round(c, s + fpu::Round(c, double(v[2]) * v[2]));
    // The squared length is enough, since a radius of 1 squared is still 1; no root is needed.
    if (!(s > unit)) break;
  }
  memory::Ref<math::Vec3f>(out) = {v[0], v[1], v[2]};
  return out;
}
GUEST_ROUTINE(0x10FA35, RandomPointInUnitSphereGlobal, guest::Cdecl);

// Shows the effects, damages what stands in a box around the minion, lowers the owner's count and
// retires the minion. Retiring comes last because the damage calls name the minion as their source
// and its name is read for the comparison.
uint32_t NpcType02MinionBurst(X86Context& c, uint32_t minion) {
  const math::Vec3f p = memory::Ref<math::Vec3f>(CharMember(c, minion, kCharSlotPosition));
  const float unit = N1F<0x1B3D70>();
  // The random draws are taken in a set order, first this size, then k, then the sphere point;
  // swapping them changes which value goes where.
  const float r = float(fpu::Round(c, fpu::Round(c, double(camera::kRandomFloat(c)) + unit) * N1F<0x1B4DF0>()));
  const float k = float(fpu::Round(c, fpu::Round(c, double(camera::kRandomFloat(c)) * N1F<0x1B4944>()) + N1F<0x1B4990>()));
  {
    guest::StackFrame frame(c);
    auto v = frame.New<math::Vec3f>();
    RandomPointInUnitSphereGlobal(c, v.address);
    const double s = N1F<0x1B4B2C>();
    const float cx = float(fpu::Round(c, p.x + fpu::Round(c, v->x * s)));
    const float cy = float(fpu::Round(c, p.y + fpu::Round(c, v->y * s)));
    const float cz = float(fpu::Round(c, p.z + fpu::Round(c, v->z * s)));
    components::kSpawnEffectPoints(c, cx, cy, cz, r, 10, 30, kN2BurstPoints, 0.0f, 0.0f, k);
  }
  kN2SpawnEffectBurst(c, p.x, p.y, p.z, N1F<0x1B49FC>(), 0, 0, 0, 0.0f);
  // 0 to 19 out of 0 to 99 is one burst in five. The angle below is drawn only then, so the
  // generator advances once or twice.
  if (N2GlobalPercent() <= 19) {
    const double floor = core::kFloorHeightAt(c, memory::Load32(kN2FloorPatches), p.x, p.y, p.z, N1F<0x1B4FD4>());
    const uint32_t a = N2NextGlobalRandom();
    kN2PointOnCircle(c, p.x, p.y, float(floor), a, N1F<0x1B83D4>(), 0, 0, 0);
  }
  // Saved before this routine's own mask is written and restored straight after the query, so the
  // damage calls below already run with the old mask.
  const uint32_t savedLow = memory::Load32(kN2QueryExcludeLow);
  const uint32_t savedHigh = memory::Load32(kN2QueryExcludeHigh);
  memory::Store32(kN2QueryExcludeLow, 0x804300);
  memory::Store32(kN2QueryExcludeHigh, 0);
  guest::StackFrame frame(c);
  const uint32_t list = frame.Alloc(4 * kN2BurstListSize);
  // Half the edge of the box, which reaches this far from the minion on each axis.
  const float h = float(fpu::Round(c, double(N1F<0x1B3D70>()) * N1F<0x1B7AFC>()));
  core::kQueryObjectsInBox(c, float(fpu::Round(c, double(p.x) - h)), float(fpu::Round(c, double(p.y) - h)),
                       float(fpu::Round(c, double(p.z) - h)), float(fpu::Round(c, double(p.x) + h)),
                       float(fpu::Round(c, double(p.y) + h)), float(fpu::Round(c, double(p.z) + h)), list,
                       kN2BurstListSize);
  memory::Store32(kN2QueryExcludeLow, savedLow);
  memory::Store32(kN2QueryExcludeHigh, savedHigh);
  for (int32_t i = 0; i < kN2BurstListSize; ++i) {
    const uint32_t o = memory::Load32(list + 4 * uint32_t(i));
    // The first empty entry ends the list; a full list ends at 24.
    if (o == 0) break;
    if ((uint32_t(core::kGetStateMask(c, o)) & 0x200) != 0) continue;
    // N2Instance() takes its own amount without a name check.
    if (o == N2Instance()) {
      const float amount = N1F<0x1B4A94>();
      // Only objects with a different name are hurt, ignoring case. Those that share the minion's
      // name are spared, and so is the minion itself if the query returns it.
      mainloop::kApplyDamage(c, o, minion, amount, amount, 0, 0, 0, 0, 0);
    } else if (crt::kStricmp(c, memory::Load32(minion + 44), memory::Load32(o + 44)) != 0) {
      const float amount = N1F<0x1B478C>();
      mainloop::kApplyDamage(c, o, minion, amount, amount, 0x10000, 0, 0, 0, 0);
    }
  }
  // With no instance there is no count to lower.
  if (N2Instance() != 0) N2(N2Instance()).spawnedCount -= 1;
  core::kGameObjectRetire(c, minion);
  return 0;
}
GUEST_ROUTINE(0x1107D0, NpcType02MinionBurst, guest::Cdecl);

// Spawns the points at the position each time and, in 30 of 100 cases, a second burst at a random
// offset from it. The position is copied first, so later calls cannot change it midway.
void NpcType02EffectBurst(X86Context& c, uint32_t position, float size) {
  const math::Vec3f p = memory::Ref<math::Vec3f>(position);
  const math::Vec3f& z = memory::Ref<math::Vec3f>(kN2ZeroVector);
  components::kSpawnEffectPoints(c, p.x, p.y, p.z, size, 25, 25, kN2CallbackPoints, z.x, z.y, z.z);
  // The early return also skips the sphere draws, so random floats are used only when the second
  // burst follows.
  if (N2GlobalPercent() > 29) return;
  guest::StackFrame frame(c);
  auto v = frame.New<math::Vec3f>();
  RandomPointInUnitSphereGlobal(c, v.address);
  const double s = N1F<0x1B4FE8>();
  kN2SpawnEffectBurst(c, float(fpu::Round(c, p.x + fpu::Round(c, v->x * s))),
                      float(fpu::Round(c, p.y + fpu::Round(c, v->y * s))),
                      float(fpu::Round(c, p.z + fpu::Round(c, v->z * s))), N1F<0x1B4788>(), 0, 0, 0, 0.0f);
}
GUEST_ROUTINE(0x110B6E, NpcType02EffectBurst, guest::Cdecl);

}  // namespace characters
