// NpcType11's choice of hero, its way round the arena's centre by the corner waypoints and its
// turning towards a direction.

#include <cmath>

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "title/characters/character_routines.h"
#include "title/characters/npc_type11_calls.h"
#include "title/core/lighting.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/world/entries.h"
#include "title/members/entries.h"

namespace characters {

// For a below 1 the remainder of -a is taken from b: -1 with 8 gives 7. For -8 that step gives 8,
// and the last remainder folds it to 0. Unsigned arithmetic keeps the negation defined for the
// lowest integer. b must be positive for a result from 0 to b - 1.
int32_t PositiveModulo(X86Context& c, int32_t a, int32_t b) {
  if (a < 1) a = int32_t(uint32_t(b) - uint32_t(runtime::RemainderSigned(c, int32_t(0u - uint32_t(a)), b)));
  return runtime::RemainderSigned(c, a, b);
}
GUEST_ROUTINE(kPositiveModuloAt, PositiveModulo, guest::Cdecl);

// The octants run clockwise round the centre; octant 0 lies towards +y on the -x side.
int32_t NpcType11Octant(float dx, float dy) {
  // Equal lengths count as steep, so the diagonal (3, 3) falls in octant 1 and not 2.
  const bool steep = !(std::fabs(dy) < std::fabs(dx));
  if (dx >= 0.0f) {
    if (dy >= 0.0f) return steep ? 1 : 2;
    return steep ? 4 : 3;
  }
  if (dy < 0.0f) return steep ? 5 : 6;
  return steep ? 0 : 7;
}

namespace {

// Two neighbouring octants share each corner, so stepping one octant may or may not change the
// waypoint.
math::Vec3f N11Waypoint(int32_t octant) {
  switch (octant) {
    case 0: case 7: return {kNpc11WaypointXa(), kNpc11WaypointYb(), 0.0f};
    case 1: case 2: return {kNpc11WaypointXc(), kNpc11WaypointYb(), 0.0f};
    case 3: case 4: return {kNpc11WaypointXc(), kNpc11WaypointYd(), 0.0f};
    default: return {kNpc11WaypointXa(), kNpc11WaypointYd(), 0.0f};
  }
}

bool N11HeroOut(X86Context& c, uint32_t hero) {
  // A missing hero counts as out, where the game would read through a null pointer.
  return hero == 0 || (uint32_t(core::kGetStateMask(c, hero)) & kStateOut) != 0;
}

}  // namespace

// Chooses the hero first, then decides whether the goal is that hero or a corner on the way round
// the centre.
void NpcType11::SteerTowardsTarget(X86Context& c, uint32_t self) {
  const uint32_t goal = N11At(self, &NpcType11::moveGoal);
  const uint32_t handle = N11At(self, &NpcType11::target);
  // The goal receives the target held before the new choice, so a change of hero reaches the goal
  // object one call later.
  members::kSetTargetObject(c, goal, core::kObjectHandleGet(c, handle));
  double d[2];
  for (int32_t p = 0; p < 2; ++p)
    d[p] = N11HeroOut(c, PlayerHero(uint32_t(p))) ? double(kNpc11MissingHeroDistance())
                                                   : world::kDistanceToPlayerHero(c, self, p);
  const uint32_t h0 = PlayerHero(0), h1 = PlayerHero(1);
  uint32_t chosen;
  if (h0 != 0 && memory::Load8(h0 + kN11HeroVariantByte) != 0) chosen = h0;
  else if (h1 != 0 && memory::Load8(h1 + kN11HeroVariantByte) != 0) chosen = h1;
  else if (d[1] <= d[0]) chosen = h1;
  else chosen = h0;
  math::kObjectHandleSet(c, handle, chosen);

  uint32_t t = N11HandleObject(c, handle);
  if (t == 0) return;
  // With both heroes out the distances tie and hero 1 is chosen; this check then empties the
  // handle again.
  if ((uint32_t(core::kGetStateMask(c, t)) & kStateOut) != 0) {
    math::kObjectHandleSet(c, handle, 0);
    t = N11HandleObject(c, handle);
    if (t == 0) return;
  }
  const math::Vec3f T = N11Position(c, t);
  const math::Vec3f P = N11Position(c, self);
  const float cy = kNpc11CentreY();
  const float py = float(fpu::Round(c, double(P.y) - cy));
  // Outside the zone the goal set above stands. The edge itself still counts as inside.
  if (std::fabs(P.x) > kNpc11ZoneX() || std::fabs(py) > kNpc11ZoneY()) return;

  const int32_t o = NpcType11Octant(P.x, py);
  const int32_t tt = NpcType11Octant(T.x, float(fpu::Round(c, double(T.y) - cy)));
  // Points the step across to the next corner: octant 2 steps to 3 and octant 1 to 0, while a step
  // of -s stays with the same corner.
  const int32_t s = (o & 1) ? -1 : 1;
  auto oct = [&](int32_t k) { return PositiveModulo(c, o + k, 8); };
  bool near = false;
  // The squared distance is compared directly, so the radius constant is a squared one as well.
  for (int32_t k = 0; k < 8 && !near; ++k) {
    const math::Vec3f w = N11Waypoint(k);
    const double dx = fpu::Round(c, double(P.x) - w.x), dy = fpu::Round(c, double(P.y) - w.y);
    near = fpu::Round(c, fpu::Round(c, dx * dx) + fpu::Round(c, dy * dy)) < kNpc11WaypointRadius();
  }
  int32_t way;
  if (near) {
    if (tt == o || tt == oct(s) || tt == oct(-s) || tt == oct(-2 * s)) return;
    // Standing at a corner, the NPC is sent on to the next one: from octant 1 to a target in
    // octant 5, s is -1 and the way is octant 3.
    way = (tt == oct(2 * s) || tt == oct(3 * s)) ? oct(s) : oct(-2 * s);
  } else {
    if (tt == o || tt == oct(s) || tt == oct(-s)) return;
    // Away from the corners, a target on the far side sends the NPC to its own corner first:
    // octant 2 to 6 gives octant 2.
    way = (tt == oct(2 * s) || tt == oct(3 * s)) ? oct(s) : o;
  }
  members::kSetTargetObject(c, goal, 0);
  guest::StackFrame frame(c);
  auto point = frame.New<math::Vec3f>();
  *point = N11Waypoint(way);
  members::kSetTargetPoint(c, goal, point.address);
}
GUEST_ROUTINE(kNpcType11SteerTowardsTargetAt, NpcType11::SteerTowardsTarget, guest::Thiscall);

// The vertical component is accepted but unused, since only the heading in the ground plane
// changes.
void NpcType11::TurnTowardsDirection(X86Context& c, uint32_t self, float dx, float dy, float, float rate) {
  const int32_t angle = kCharAtan2Angle16(c, dy, dx);
  const int32_t heading = math::kTurnTowardsAngle16(c, N11Heading(c, self), angle, rate, -1.0f, -1.0f);
  CharSlot<void(uint32_t, int32_t)>(c, self, kCharSlotSetHeading, heading);
}
GUEST_ROUTINE(kNpcType11TurnTowardsDirectionAt, NpcType11::TurnTowardsDirection, guest::Thiscall);

}  // namespace characters
