// NpcType02's beam elements: a bar travelling out from an origin and widening, and a radial
// wall of six stacked trails turning around it; each hurts each player's hero at most once a pass.

#include <emmintrin.h>

#include "host/runtime/fpu.h"
#include "title/characters/npc_type02.h"
#include "title/characters/npc_type02_calls.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/camera/entries.h"
#include "title/platform/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"

namespace characters {
namespace {

constexpr uint32_t kN2WallSparks = 0x453E98;

NpcType02Beam& N2Beam(uint32_t self) { return memory::Ref<NpcType02Beam>(self); }
// Each step is rounded on its own before it is narrowed to float, so regrouping a sum or product
// can change its last bits.
float N2Sum(X86Context& c, double a, double b) { return float(fpu::Round(c, a + b)); }
float N2Product(X86Context& c, double a, double b) { return float(fpu::Round(c, a * b)); }

// How far along the line from P through Q the hero's circle lies; 0 when the line misses it.
float N2HitDistance(X86Context& c, uint32_t hero, const math::Vec3f& p, const math::Vec3f& q) {
  // The math routines take guest addresses, so their inputs are built in a guest stack frame. The
  // ray is P's x and y followed by a unit direction, the circle is the hero's x, y and the radius
  // from slot 5. Height plays no part here; the callers test it themselves.
  guest::StackFrame frame(c);
  const uint32_t n = frame.Alloc(8), ray = frame.Alloc(16), circle = frame.Alloc(12), t = frame.Alloc(4);
  memory::StoreF32(n, N2Sum(c, q.x, -double(p.x)));
  memory::StoreF32(n + 4, N2Sum(c, q.y, -double(p.y)));
  math::kVec2fNormalize(c, n, n);
  memory::StoreF32(ray, p.x);
  memory::StoreF32(ray + 4, p.y);
  memory::StoreF32(ray + 8, memory::LoadF32(n));
  memory::StoreF32(ray + 12, memory::LoadF32(n + 4));
  const math::Vec3f h = memory::Ref<math::Vec3f>(CharMember(c, hero, kCharSlotPosition));
  memory::StoreF32(circle, h.x);
  memory::StoreF32(circle + 4, h.y);
  memory::StoreF32(circle + 8, float(CharSlot<double(uint32_t)>(c, hero, 5)));
  // Cleared first, so that t reads 0 unless the circle test writes a distance.
  memory::StoreF32(t, 0.0f);
  math::kSegmentCircleTest(c, ray, circle, t);
  return memory::LoadF32(t);
}

// Requests the reaction state, attaches the segment damage and then applies damage between lo and
// hi. The damage is dealt in the name of N2Instance(), not of the beam.
void N2Hurt(X86Context& c, uint32_t hero, float lo, float hi, int32_t reaction) {
  components::kRequestState(c, hero, reaction);
  kN1AttachSegmentDamage(c, hero, 0.0f, 60, 0.0f, 255, 100, 120);
  mainloop::kApplyDamage(c, hero, N2Instance(), lo, hi, 0, 0, 0, 0, 0);
}

}  // namespace

// Runs in two stages. While countdown is not yet negative the bar only widens and count stands
// still; after that count rises by one a call and progress carries the bar outward. With steps of
// 0.25 and a half-width of 8, countdown 2 gives width 0.5 and half-width 4.
void NpcType02Beam::UpdateBar(X86Context& c, uint32_t self) {
  NpcType02Beam& b = N2Beam(self);
  b.countdown -= 1;
  if (b.countdown < 0) b.count += 1;
  b.progress = float(fpu::Round(c, double(b.count) / double(b.total)));
  const double u = N1F<0x1B3D70>();
  b.width = N2Sum(c, u, -fpu::Round(c, double(b.countdown) * N1F<0x1B58B4>()));
  float m = N2Product(c, b.width, N1F<0x1B4A54>());
  // countdown goes on falling below zero and width goes on growing, so the half-width has to be
  // capped: at -1 the width is 1.25, which would give 10 where the cap is 8.
  if (m > N1F<0x1B4A54>()) m = N1F<0x1B4A54>();
  const float e = N2Sum(c, u, fpu::Round(c, double(b.progress) * N1F<0x1B956C>()));
  guest::StackFrame frame(c);
  auto t = frame.New<math::Vec3f>();
  *t = {N2Sum(c, b.origin.x, fpu::Round(c, double(b.direction.x) * e)),
        N2Sum(c, b.origin.y, fpu::Round(c, double(b.direction.y) * e)),
        N2Sum(c, b.origin.z, fpu::Round(c, double(b.direction.z) * e))};
  t->z = N2Sum(c, t->z, N1F<0x1B49F4>());
  // The bar lies across its path: its ends are the front point plus and minus the half-width along
  // side.
  const math::Vec3f p1 = {N2Sum(c, t->x, fpu::Round(c, double(b.side.x) * m)),
                          N2Sum(c, t->y, fpu::Round(c, double(b.side.y) * m)),
                          N2Sum(c, t->z, fpu::Round(c, double(b.side.z) * m))};
  const math::Vec3f p2 = {N2Sum(c, t->x, -fpu::Round(c, double(b.side.x) * m)),
                          N2Sum(c, t->y, -fpu::Round(c, double(b.side.y) * m)),
                          N2Sum(c, t->z, -fpu::Round(c, double(b.side.z) * m))};
  // The trail is made on the first update and its handle kept; later updates only move it.
  if (N2Beam(self).trails[0] == 0) {
    N2Beam(self).trails[0] = components::kCreateTrailPair(c, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, 100, 8, 0.0f, 0.0f, 0xFF7864C8);
  }
  components::kMoveTrailPair(c, N2Beam(self).trails[0], p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, 255, 750);
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t hero = PlayerHero(i);
    // A player without a hero is left out.
    if (hero == 0) continue;
    const float hit = N2HitDistance(c, hero, p1, p2);
    // Applies to AI-driven slots. The flag is set only after the session's slot 14 gives a nonzero
    // answer, so a refusal is tried again on the next update.
    if (N2Beam(self).crossed[i] == 0 && platform::kIsPlayerSlotAiDriven(c, int32_t(i)) != 0) {
      const double d = math::kDotOfDifference(c, t.address, self + 12, CharMember(c, hero, kCharSlotPosition));
      // Only a hero level with the front or less than the limit ahead of it counts; one already
      // passed gives a negative value.
      if (d >= 0.0 && d < N1F<0x1B5928>()) {
        const uint32_t session = PlayerSession(i);
        if (CharSlot<uint32_t(uint32_t)>(c, session, 14) != 0) {
          CharSlot<void(uint32_t, uint32_t)>(c, session, 8, 0u);
          N2Beam(self).crossed[i] = 1;
        }
      }
    }
    const float heroZ = memory::Ref<math::Vec3f>(CharMember(c, hero, kCharSlotPosition)).z;
    // damaged is never cleared in this method, so a bar hurts each hero once at most. A hero at or
    // above the bar's height plus the margin is passed over.
    if (hit > N1F<0x1B3D48>() && N2Beam(self).damaged[i] == 0 && fpu::Round(c, double(t->z) + N1F<0x1B4FD4>()) > heroZ) {
      N2Beam(self).damaged[i] = 1;
      N2Hurt(c, hero, N1F<0x1C83C4>(), N1F<0x1C83C8>(), 2);
    }
  }
}
GUEST_ROUTINE(0x10FC22, NpcType02Beam::UpdateBar, guest::Thiscall);

// A negative count is a start delay: it rises by one a call and nothing is drawn, moved or hit
// until it reaches 0.
void NpcType02Beam::UpdateWall(X86Context& c, uint32_t self) {
  NpcType02Beam& b = N2Beam(self);
  b.count += 1;
  if (b.count < 0) return;
  b.progress = float(fpu::Round(c, double(b.count) / double(b.total)));
  const int32_t p = _mm_cvttsd_si32(_mm_set_sd(fpu::Round(c, double(b.progress) * N1F<0x1BA3A8>())));
  // For a wall countdown is the start angle and is not counted down; the sweep is added to it.
  const int32_t a = p + b.countdown;
  const double sn = math::kSinAngle16(c, a);
  const double cs = math::kCosAngle16(c, a);
  // Brightens by 10 a call up to 200 while the sweep is at most 5460, dims by 5 down to 0 from
  // 60074 on, and holds its level in between.
  if (p <= 0x1554) {
    N2Beam(self).intensity = N2Beam(self).intensity + 10 > 200 ? 200 : N2Beam(self).intensity + 10;
  } else if (uint32_t(p) >= 0xEAAA) {
    N2Beam(self).intensity = N2Beam(self).intensity - 5 < 0 ? 0 : N2Beam(self).intensity - 5;
  }
  NpcType02Beam& w = N2Beam(self);
  const double r1 = N1F<0x1B4A68>(), r2 = N1F<0x1C82FC>();
  const float z = N2Sum(c, w.origin.z, N1F<0x1B4FE8>());
  // For a wall direction and side hold the two end points, not directions as in a bar, and are
  // rewritten on each update.
  w.direction = {N2Sum(c, w.origin.x, fpu::Round(c, cs * r1)), N2Sum(c, w.origin.y, fpu::Round(c, sn * r1)), z};
  w.side = {N2Sum(c, w.origin.x, fpu::Round(c, cs * r2)), N2Sum(c, w.origin.y, fpu::Round(c, sn * r2)), z};
  const math::Vec3f pa = w.direction, pb = w.side;
  // Trails are made only in the update where count becomes 1; slots that already hold a handle
  // keep it.
  if (w.count == 1) {
    for (int k = 0; k < 6; ++k) {
      if (N2Beam(self).trails[k] != 0) continue;
      N2Beam(self).trails[k] = components::kCreateTrailPair(c, pa.x, pa.y, pa.z, pb.x, pb.y, pb.z, 500, 8, 0.0f, 0.0f, 0x7864C8);
    }
  }
  // One wave value serves all layers. Each layer builds on the one below, so the wave adds up and
  // the top layer moves six times as far as a single step.
  const double wave = math::kCosAngle16(c, 350 * state::GameTick.Get() + N2Beam(self).countdown);
  float layer[6];
  layer[0] = float(fpu::Round(c, fpu::Round(c, pa.z + wave) + N1F<0x1B4FF8>()));
  for (int k = 1; k < 6; ++k) layer[k] = float(fpu::Round(c, fpu::Round(c, layer[k - 1] + wave) + N1F<0x1B49F4>()));
  for (int k = 0; k < 6; ++k) {
    components::kMoveTrailPair(c, N2Beam(self).trails[k], pa.x, pa.y, layer[k], pb.x, pb.y, layer[k], N2Beam(self).intensity, 500);
  }
  const double spark = N1F<0x1B4FF8>();
  // Sparks start past the first end point, further out along the same angle.
  const float ex = N2Sum(c, pa.x, fpu::Round(c, cs * spark)), ey = N2Sum(c, pa.y, fpu::Round(c, sn * spark));
  guest::StackFrame frame(c);
  auto at = frame.New<math::Vec3f>();
  for (int k = 0; k < 6; ++k) {
    *at = {ex, ey, N2Sum(c, layer[k], fpu::Round(c, double(camera::kRandomFloat(c)) * N1F<0x1B4FE8>()))};
    script::kEmit(c, kN2WallSparks, at.address, kNpcZeroVector, 0.0f);
  }
  // Too dim to hurt. The damaged flags are left alone here as well, so they outlast a dim spell.
  if (N2Beam(self).intensity < 16) return;
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t hero = PlayerHero(i);
    // A player without a hero is left out.
    if (hero == 0) continue;
    const float hit = N2HitDistance(c, hero, pa, pb);
    const float heroZ = memory::Ref<math::Vec3f>(CharMember(c, hero, kCharSlotPosition)).z;
    // The top layer must be higher than the hero's position plus a margin, so a hero high enough
    // clears the wall.
    if (hit > N1F<0x1B3D48>() && N2Beam(self).damaged[i] == 0 &&
        layer[5] > fpu::Round(c, double(heroZ) + N1F<0x1B3E48>())) {
      N2Beam(self).damaged[i] = 1;
      N2Hurt(c, hero, N1F<0x1C83C8>(), N1F<0x1C83C8>(), memory::Load8(hero + 978) == 0 ? 2 : 3);
    } else if (hit == N1F<0x1B3D48>()) {
      // Only a missed line rearms the wall for this hero. One who is still on the line but above
      // the wall keeps the flag.
      N2Beam(self).damaged[i] = 0;
    }
  }
}
GUEST_ROUTINE(0x10FFFE, NpcType02Beam::UpdateWall, guest::Thiscall);

}  // namespace characters
