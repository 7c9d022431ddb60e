// The trail drawing: each frame the trail pairs whose owners stopped moving them are released
// and the others get their bolt rebuilt with a sequence that repeats within a game tick; then
// every trail with three entries or more is projected and drawn as a triangle strip.

#include "title/effects/trail_drawing.h"

#include <cmath>

#include "host/runtime/fpu.h"
#include "title/effects/drawing_entries.h"
#include "title/effects/texture_record.h"
#include "title/effects/trails.h"
#include "title/effects/view_matrices.h"
#include "title/math/constants.h"
#include "title/math/random.h"
#include "title/state/frame.h"
#include "title/libs/entries.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/platform/entries.h"
#include "title/components/entries.h"
#include "title/core/missing_items.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Entry;

// Calls AnimateTrailPairNodes through its guest address, which lets the tests put a fake in its
// place; the bolt entry below reaches BuildTrailPairBolt the same way.
constexpr Entry<0x5F0CC, Cdecl, void(uint32_t pair, float amplitude, int32_t depth)> kRebuildAnimateNodes;
constexpr Entry<0x5EF2D, Cdecl,
                void(uint32_t pair, float ax, float ay, float az, float bx, float by, float bz, float amplitude,
                     int32_t depth)>
    kRebuildBolt;

constexpr guest::ImageConstant<float, 0x1B4E84> kTrailColourFactor;
constexpr guest::ImageConstant<float, 0x1B4E88> kTrailAlphaFactor;
constexpr guest::ImageConstant<float, 0x1B4A34> kTrailStartU;
constexpr guest::ImageConstant<float, 0x1B4798> kTrailScreenLimit;
constexpr guest::ImageConstant<float, 0x1B7B3C> kTrailShortStep;
constexpr guest::ImageConstant<float, 0x1B8A88> kTrailShortLength;
constexpr guest::ImageConstant<float, 0x1B4A6C> kTrailWidthFactor;

// The seed is tick * 553 + slot * 1011, so pairs differ within a tick: slot 5 at tick 900 gets
// 497700 + 5055 = 502755.
constexpr uint32_t kRebuildTickSeed = 553;
constexpr uint32_t kRebuildSlotSeed = 1011;
constexpr int32_t kTrailProgram = 2;
constexpr int32_t kTrailShading = 1;

// Releases by id, not by address, because the release routine checks the handle against its slot;
// an id of 0 is ignored there.
void ReleasePairTrail(X86Context& c, uint32_t trail) {
  if (trail != 0) components::kReleaseTrail(c, memory::Ref<Trail>(trail).id);
}

// The clock goes back to 0 with the ring, so the entries of the next bolt are stamped from 1
// again.
void EmptyTrail(uint32_t trail) {
  if (trail == 0) return;
  Trail& t = memory::Ref<Trail>(trail);
  t.head = t.tail = 0;
  t.clock = 0;
}

// The bolt is the same on every frame of one game tick, and the shared sequence is left as it
// was.
void RebuildTrailPairs(X86Context& c) {
  for (uint32_t k = 0; k < kTrailPairCount; ++k) {
    TrailPair& p = TrailPairRecord(k);
    if (p.inUse == 0) continue;
    // A pair survives the tick that equals its expiry. Moved at tick 900 it expires at 902, is
    // still drawn then and is released at 903.
    if (p.expiry < state::GameTick) {
      ReleasePairTrail(c, p.first);
      ReleasePairTrail(c, TrailPairRecord(k).second);
      TrailPair& q = TrailPairRecord(k);
      q.first = q.second = 0;
      q.inUse = 0;
      continue;
    }
    // Nodes are handed out by this counter in walking order, so the animation and the bolt must
    // each start at 0 to meet the same node for the same segment.
    TrailNodeCounter = 0;
    if (kDrawOverlayState(c) == 0) kRebuildAnimateNodes(c, TrailPairAt(k), p.amplitude, p.depth);
    TrailPair& q = TrailPairRecord(k);
    // Both trails are emptied although the bolt fills just one of them per frame; the other stays
    // empty and is passed over when drawing.
    EmptyTrail(q.first);
    EmptyTrail(q.second);
    // Saved after the animation, so the draws made there do advance the shared sequence; only the
    // bolt's draws are undone.
    const uint32_t saved = math::RandomState;
    math::RandomState = uint32_t(state::GameTick) * kRebuildTickSeed + kRebuildSlotSeed * k;
    TrailNodeCounter = 0;
    kRebuildBolt(c, TrailPairAt(k), q.a.x, q.a.y, q.a.z, q.b.x, q.b.y, q.b.z, 1.0f, q.depth);
    math::RandomState = saved;
  }
}

// x, y and z are already divided by w; w itself is kept for vertices that pass it on, and j = 1 /
// w scales a ribbon's width with distance.
struct Projected {
  double x, y, z, w, j;
};

// Subtracts the view vector, transforms and divides by w. With view (1, 2, 3) and w = 2, the entry
// (21, 2, 3) becomes (20, 0, 0) and ends as x = 10, y = 0, z = 0.
Projected Project(X86Context& c, const TrailEntry& e, const math::Vec3f& view) {
  guest::StackFrame frame(c);
  const uint32_t in = frame.Alloc(12), out = frame.Alloc(12);
  memory::Ref<math::Vec3f>(in) = {float(fpu::Round(c, double(e.x) - view.x)),
                                  float(fpu::Round(c, double(e.y) - view.y)),
                                  float(fpu::Round(c, double(e.z) - view.z))};
  const double w = math::kTransformPoint44(c, out, kViewProjMatrix, in);
  const math::Vec3f p = memory::Ref<math::Vec3f>(out);
  const double j = fpu::Round(c, double(math::kOne()) / w);
  return {fpu::Round(c, p.x * j), fpu::Round(c, p.y * j), fpu::Round(c, p.z * j), w, j};
}

void DrawTrail(X86Context& c, uint32_t slot, const math::Vec3f& view, double us, double vs) {
  const Trail& t = TrailRecord(slot);
  const double f = kTrailColourFactor();
  const float red = float(fpu::Round(c, t.colour[0] * f)), green = float(fpu::Round(c, t.colour[1] * f));
  const float blue = float(fpu::Round(c, t.colour[2] * f));
  d3d8::kSetVertexData4f(c, 2, red, green, blue, float(fpu::Round(c, t.colour[3] * f)));
  // The mask makes the count right when the head has wrapped below the tail. The colour above is
  // set even for trails too short to draw.
  const uint32_t n = (uint32_t(t.head) - t.tail) & kTrailRingMask;
  if (n < 3) return;
  d3d8::kBegin(c, kPrimitiveStrip);
  double u = kTrailStartU();
  // The row is read as a signed byte, so 0xFF would index the float just before the table.
  const int32_t row = int8_t(t.drawA);
  const uint32_t rowAt = kTrailRowTable + uint32_t(4 * row);
  const float vA = float(fpu::Round(c, double(memory::LoadF32(rowAt)) * vs));
  // The lower edge stops one texel before the next row. Rows starting at 3 and 5 in a texture 32
  // high give 3/32 and 4/32.
  const float vB = float(fpu::Round(c, fpu::Round(c, double(memory::LoadF32(rowAt + 4)) - math::kOne()) * vs));
  const double g = kTrailAlphaFactor();
  const uint32_t firstDrawn = (t.tail + 1u) & kTrailRingMask;
  double alpha = fpu::Round(c, double(t.ring[firstDrawn].tick) * g);
  // The tail entry gets no vertex; it only supplies the previous point for the first step, which
  // is why n entries give n - 1 turns of the loop.
  const Projected tail = Project(c, t.ring[t.tail], view);
  double px = tail.x, py = tail.y;
  for (uint32_t k = 0; k + 1 < n; ++k) {
    const Trail& r = TrailRecord(slot);
    const TrailEntry& e = r.ring[(firstDrawn + k) & kTrailRingMask];
    const Projected q = Project(c, e, view);
    // Entries written in twos already hold both edges of the strip, so each one becomes a single
    // vertex with its real w.
    if (r.flags & kTrailAgedInTwos) {
      d3d8::kSetVertexData4f(c, 2, red, green, blue, float(alpha));
      d3d8::kSetVertexData2f(c, 1, float(u), (k & 1) ? vB : vA);
      d3d8::kSetVertexData4f(c, 0, float(q.x), float(q.y), float(q.z), float(q.w));
      // u moves after the second vertex of a pair, so both edges share it. Alpha is taken from
      // even entries, where AddTrailPoint stored its value instead of a clock, and takes effect
      // from the next vertex.
      if (k & 1)
        u = fpu::Round(c, u - fpu::Round(c, double(r.inverseDuration) * us));
      else
        alpha = fpu::Round(c, double(e.tick) * g);
    } else {
      const double limit = kTrailScreenLimit();
      // An entry outside the limit in x or y gets no vertices, but u and the previous point still
      // move on below.
      if (std::fabs(q.x) < limit && std::fabs(q.y) < limit) {
        const double dx = fpu::Round(c, q.x - px), dy = fpu::Round(c, q.y - py);
        const double lengthSquared = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy));
        // A fixed length replaces a tiny one, so two entries at the same place cannot cause a
        // division by zero.
        const double length =
            lengthSquared < kTrailShortStep() ? double(kTrailShortLength()) : std::sqrt(lengthSquared);
        const double s = fpu::Round(
            c, fpu::Round(c, fpu::Round(c, double(r.drawB) / length) * q.j) * double(kTrailWidthFactor()));
        // The offset is the step turned by a right angle. For a step of (10, 0), drawB 8, j 0.5
        // and factor 0.25, s is 0.1, so the vertices lie 1 above and 1 below the point.
        const double ox = fpu::Round(c, dy * s), oy = fpu::Round(c, dx * s);
        d3d8::kSetVertexData2f(c, 1, float(u), vA);
        // w is written as 1 because the coordinates were divided already.
        d3d8::kSetVertexData4f(c, 0, float(fpu::Round(c, q.x - ox)), float(fpu::Round(c, q.y + oy)), float(q.z), 1.0f);
        d3d8::kSetVertexData2f(c, 1, float(u), vB);
        d3d8::kSetVertexData4f(c, 0, float(fpu::Round(c, q.x + ox)), float(fpu::Round(c, q.y - oy)), float(q.z), 1.0f);
      }
      u = fpu::Round(c, u - r.inverseDuration);
    }
    px = q.x, py = q.y;
  }
  d3d8::kEnd(c);
}

}  // namespace

// The pairs are rebuilt before anything is drawn, since that is what fills their trails for this
// frame. The render states are then set once and shared by all strips.
void DrawTrails(X86Context& c) {
  RebuildTrailPairs(c);
  core::kSetRenderStateCached(c, kStateAlphaTest, 0);
  core::kSetRenderStateCached(c, kStateAlphaBlend, 1);
  core::kSetRenderStateCached(c, kStateSourceBlend, kBlendSourceAlpha);
  core::kSetRenderStateCached(c, kStateDestinationBlend, kBlendInverseSourceAlpha);
  core::kSetRenderStateCached(c, kStateBlendOperation, kBlendAdd);
  // Depth writes are off so that blended strips do not hide what is drawn behind them later.
  core::kSetRenderStateCached(c, kStateZWrite, 0);
  core::kSetTextureStageStateCached(c, 0, 0, 1);
  core::kSetTextureStageStateCached(c, 0, 1, 1);
  core::kSetVertexProgramCached(c, kTrailProgram);
  core::kSetShaderStateIfChanged(c, kTrailShading);
  const uint32_t texture = core::GetExpectedCachedPackItem(c, "effects", "picture", kTrailTextureItem);
  const TextureRecord& r = memory::Ref<TextureRecord>(texture);
  const double us = kDrawTexelScale(c, r.width);
  // The row table counts texels, so v is scaled by the height rounded up to a power of two.
  const double vs = fpu::Round(c, double(math::kOne()) / double(platform::kNextPowerOfTwo(c, memory::Ref<TextureRecord>(texture).height)));
  core::kSetTextureCached(c, 0, memory::Ref<TextureRecord>(texture).data, memory::Ref<TextureRecord>(texture).palette);
  const math::Vec3f view = ViewDirection();
  for (uint32_t slot = 0; slot < kTrailCount; ++slot) {
    const Trail& t = TrailRecord(slot);
    if (t.id == 0 || t.tail == t.head) continue;
    DrawTrail(c, slot, view, us, vs);
  }
}
GUEST_ROUTINE(0x5F4B4, DrawTrails, Cdecl);

}  // namespace effects
