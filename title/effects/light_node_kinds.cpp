/*
 * Runs two kinds of effect that keep a light node inside their own kind object, at a fixed offset.
 * Both starts go through one helper that sets the node up at the effect's position. After that the
 * first kind only needs its finish, which emits a column of particles and unlinks the node, while
 * the second emits sparks on each update and then moves the node to the new position.
 */
#include "title/effects/light_node_kinds.h"

#include "title/effects/kind_fx_calls.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/components/entries.h"

namespace effects {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using kindfx::K;
using kindfx::Vec3f;

constexpr Entry<0x75087, Thiscall,
                void(uint32_t node, float x, float y, float z, float radius, float value, int32_t red, int32_t green,
                     int32_t blue, uint32_t unread, uint32_t type)>
    kNodeRefresh;

constexpr uint32_t kColumnParticle = 0x450AE0, kTipSpark = 0x451E20, kCirclingSpark = 0x451E78;

// Position is a guest address and is read here. Both starts share the value 1.0 and type 0, and
// differ in radius, colour and the unread word.
void Light(X86Context& c, uint32_t self, uint32_t position, float radius, int32_t red, int32_t green, int32_t blue,
           uint32_t unread) {
  const Vec3f p = kindfx::Load(position);
  kNodeRefresh(c, self + kLightNode, p.x, p.y, p.z, radius, 1.0f, red, green, blue, unread, 0);
}

}  // namespace

void NodeLightAStart(X86Context& c, uint32_t self, uint32_t position, uint32_t, uint32_t) {
  Light(c, self, position, K<0x1B7AD0>(), 140, 140, 200, 35);
}
GUEST_ROUTINE(0xEA557, NodeLightAStart, Thiscall);

void NodeLightBStart(X86Context& c, uint32_t self, uint32_t position, uint32_t, uint32_t) {
  Light(c, self, position, K<0x1B49C8>(), 0, 212, 0, 128);
}
GUEST_ROUTINE(0xEDDF3, NodeLightBStart, Thiscall);

// Ten rings of 20 along D, each further along and wider, all with one velocity; then the
// light leaves the grid.
void NodeLightAFinish(X86Context& c, uint32_t self, uint32_t position, uint32_t direction) {
  // Normalising makes the distances and the speed below independent of the direction's length: (0,
  // 0, 6) acts as (0, 0, 1).
  const Vec3f n = kindfx::NormalisedAt(c, direction), p0 = kindfx::Load(position);
  const Vec3f u = kindfx::Scale(c, n, K<0x1B58B0>());
  // s is the half-width of the random offset and e the distance along n, so the first ring is
  // centred on the start position.
  double s = 1.0, e = 0.0;
  for (int32_t ring = 0; ring < 10; ++ring) {
    for (int32_t i = 0; i < 20; ++i) {
      // The draw order decides the axis: the first value goes to z, the second to x, the third to
      // y. Draws of 0.25, -0.5 and 0.75 give the offset (-0.5, 0.75, 0.25).
      const float a = float(components::kRandomFloatInRange(c, float(-s), float(s)));
      const float b = float(components::kRandomFloatInRange(c, float(-s), float(s)));
      const float cc = float(components::kRandomFloatInRange(c, float(-s), float(s)));
      const Vec3f p = kindfx::Add(c, kindfx::Add(c, p0, kindfx::Scale(c, n, e)), {b, cc, a});
      kindfx::Emit(c, kColumnParticle, p, u);
    }
    e = kindfx::Rnd(c, e + K<0x1B4788>());
    s = kindfx::Rnd(c, s + K<0x1B4FD4>());
  }
  core::kUnlinkListNode(c, self + kLightNode);
}
GUEST_ROUTINE(0xEA592, NodeLightAFinish, Thiscall);

void NodeLightBUpdate(X86Context& c, uint32_t self, uint32_t position, uint32_t direction) {
  const Vec3f n = kindfx::NormalisedAt(c, direction), p0 = kindfx::Load(position);
  // The comparison is signed, so a negative level gives no circling sparks.
  if (int32_t(memory::Load32(self + kLightNodeLevel)) > kCirclingLevel) {
    guest::StackFrame frame(c);
    const uint32_t m = frame.Alloc(48);
    math::kSetFromDirection(c, m, p0.x, p0.y, p0.z, n.x, n.y, n.z, 1.0f);
    auto local = frame.New<Vec3f>();
    auto l = frame.New<Vec3f>();
    // Unsigned arithmetic lets the product wrap at high tick counts without undefined behaviour.
    // Tick 3 gives a turn of 2400.
    const int32_t turn = int32_t(kindfx::GameTick() * uint32_t(kCirclingTurnPerTick));
    // Four passes, at 0, 0x3FFF, 0x7FFE and 0xBFFD; the next step, 0xFFFC, is past the limit.
    for (int32_t base = 0; base <= 0xFFFB; base += 0x3FFF) {
      const int32_t a = int32_t(uint32_t(base) + uint32_t(turn));
      const double si = math::kSinAngle16(c, a);
      const double co = math::kCosAngle16(c, a);
      const double r = K<0x1B4994>();
      *local = {kindfx::RndF(c, co * r), 0.0f, kindfx::RndF(c, si * r)};
      math::kTransformVector(c, l.address, m, local.address);
      // The velocity is the offset negated, so each spark heads back towards the centre.
      kindfx::Emit(c, kCirclingSpark, kindfx::Add(c, p0, *l), {-l->x, -l->y, -l->z});
    }
  }
  const Vec3f tip = kindfx::Add(c, p0, kindfx::Scale(c, n, K<0x1B4FD4>()));
  for (int32_t i = 0; i < 5; ++i) kindfx::EmitStill(c, kTipSpark, kindfx::Add(c, tip, kindfx::Dir(c, K<0x1B49FC>())));
  // The new centre must be stored before the grid move, which refiles the node by it.
  memory::Ref<Vec3f>(self + kLightNodeCentre) = p0;
  core::kCellGridMove(c, self + kLightNode);
}
GUEST_ROUTINE(0xEDE2D, NodeLightBUpdate, Thiscall);

}  // namespace effects
