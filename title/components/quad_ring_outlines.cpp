/*
 * Traces two particle outlines by calling script::kEmit at points stepped along the lines between
 * an owner's nodes. Both draws do nothing while state::OverlayState is non-zero. The quad draw has
 * two stages that share the component's memory: a call with activeFlag set fills the
 * QuadOutlineCorners record and clears the flag, and calls after that trace the stored corners
 * without asking for the nodes. The ring draw keeps nothing between calls and reads the nodes
 * afresh each time.
 */
#include "title/components/quad_ring_outlines.h"

#include <cstddef>
#include <limits>

#include "host/runtime/fpu.h"
#include "title/components/slot_calls.h"
#include "title/components/state_marker_components.h"
#include "title/core/game_object.h"
#include "title/state/session.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/components/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

constexpr Entry<0x22D9F, Cdecl, bool(int32_t percent)> kOutlinePercentChance;

// These are addresses of words that hold hero pointers, so HeroDistance loads them on each draw
// and sees a changed or cleared hero at once.
constexpr uint32_t kOutlineHeroes[2] = {0x44A88C, 0x44A944};  // the two PlayerSlots' heroes
constexpr int32_t kOutlineExtraChance = 20;
constexpr guest::ImageConstant<float, 0x1B4A04> kQuadEdge1Push;
constexpr guest::ImageConstant<float, 0x1B4A24> kQuadEdge2Push;
constexpr guest::ImageConstant<float, 0x1B49F4> kQuadCornerSpeed;
constexpr guest::ImageConstant<float, 0x1B4A38> kQuadAgeFar;
constexpr guest::ImageConstant<float, 0x1B59D0> kQuadRangeFar;
constexpr guest::ImageConstant<float, 0x1B4990> kQuadAgeMiddle;
constexpr guest::ImageConstant<float, 0x1B478C> kQuadRangeMiddle;
constexpr guest::ImageConstant<float, 0x1B47B0> kQuadAgeNear;
constexpr guest::ImageConstant<float, 0x1B4948> kQuadRangeNear;
// Shares its address with kQuadEdge2Push: one image value is both the push along edge2 and this
// start age.
constexpr guest::ImageConstant<float, 0x1B4A24> kQuadAgeNearest;
constexpr guest::ImageConstant<float, 0x1B4A20> kQuadStep;
constexpr int32_t kQuadFirstPassSteps = 21;
constexpr int32_t kQuadSecondPassSteps = 20;
constexpr guest::ImageConstant<float, 0x1B5794> kRingAwayScale;
constexpr guest::ImageConstant<float, 0x1B5790> kRingSecondScale;
constexpr guest::ImageConstant<float, 0x1B49C0> kRingStep;
constexpr int32_t kRingNodes = 8;
constexpr int32_t kRingSegmentSteps = 5;

// The record overlays the component's own words, so what is written through this reference lasts
// from one draw to the next.
QuadOutlineCorners& QuadCornersOf(uint32_t self) {
  return memory::Ref<QuadOutlineCorners>(self + offsetof(TypedComponentK, kWords));
}

// Works in double, passes the result through fpu::Round, then narrows to float. Folding two of
// these calls into one expression would skip a rounding and could change the low bits.
float OutlineSub(X86Context& c, float a, float b) { return float(fpu::Round(c, double(a) - b)); }
float OutlineAdd(X86Context& c, float a, float b) { return float(fpu::Round(c, double(a) + b)); }
float OutlineMul(X86Context& c, float a, float k) { return float(fpu::Round(c, double(a) * k)); }
Vec3f OutlineSub(X86Context& c, const Vec3f& a, const Vec3f& b) { return {OutlineSub(c, a.x, b.x), OutlineSub(c, a.y, b.y), OutlineSub(c, a.z, b.z)}; }
Vec3f OutlineAdd(X86Context& c, const Vec3f& a, const Vec3f& b) { return {OutlineAdd(c, a.x, b.x), OutlineAdd(c, a.y, b.y), OutlineAdd(c, a.z, b.z)}; }
Vec3f OutlineMul(X86Context& c, const Vec3f& a, float k) { return {OutlineMul(c, a.x, k), OutlineMul(c, a.y, k), OutlineMul(c, a.z, k)}; }

uint32_t OutlineOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
}

// The distance in x, y from the owner to a player's hero; a player without a hero is beyond
// every threshold.
double HeroDistance(X86Context& c, uint32_t owner, uint32_t heroWord) {
  const uint32_t hero = memory::Load32(heroWord);
  // Returning here also keeps the position call from being made on a zero object.
  if (hero == 0) return std::numeric_limits<double>::infinity();
  const uint32_t a = CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotPosition);
  const uint32_t b = CallObjectSlot<uint32_t(uint32_t)>(c, hero, core::kSlotPosition);
  return core::kDistance2D(c, a, b);
}

// Emit(T, P, Q) and Emit(T, R, S), both again on a 20 percent chance.
void EmitEdgePair(X86Context& c, uint32_t def, uint32_t p, uint32_t q, uint32_t r, uint32_t s, float age) {
  script::kEmit(c, def, p, q, age);
  script::kEmit(c, def, r, s, age);
  // One roll decides for both points, so a step gives either two emissions or four, and the two
  // opposite edges are doubled together.
  if (kOutlinePercentChance(c, kOutlineExtraChance)) {
    script::kEmit(c, def, p, q, age);
    script::kEmit(c, def, r, s, age);
  }
}

}  // namespace

void NodeQuadOutlineComponentDraw(X86Context& c, uint32_t self) {
  // Leaving before the capture keeps activeFlag set and startValue untouched, so the corners are
  // taken on the first draw after the overlay goes.
  if (state::OverlayState != 0) return;
  const uint32_t owner = OutlineOwner(c, self);
  if (memory::Ref<TypedComponentK>(self).activeFlag) {
    const uint32_t corners = self + offsetof(TypedComponentK, kWords);
    // Node i fills first[i] and second[i], 12 bytes per Vec3f: node 2 writes at +68 and +116 of
    // the component.
    for (int32_t i = 0; i < 4; ++i)
      kGetNodeWorldPoints(c, owner, i, corners + offsetof(QuadOutlineCorners, first) + 12 * uint32_t(i),
                         corners + offsetof(QuadOutlineCorners, second) + 12 * uint32_t(i));
    QuadOutlineCorners& q = QuadCornersOf(self);
    q.edge1 = OutlineSub(c, q.first[1], q.first[0]);
    // Nodes 0 and 1 span edge1, and nodes 2 and 3 lie across edge2 from them. The passes below
    // reuse edge1 from A2 and edge2 from A0, so those lines head for A3 and A2 only if the nodes
    // form a parallelogram.
    q.edge2 = OutlineSub(c, q.first[3], q.first[1]);
    const Vec3f u = OutlineMul(c, q.edge1, kQuadEdge1Push());
    const Vec3f w = OutlineMul(c, q.edge2, kQuadEdge2Push());
    const float a = kQuadCornerSpeed();
    // The signs push each corner outwards along both edges. With edges (16,0,0) and (0,8,0),
    // pushes 0.5 and 0.25 and speed 2, node 3's second point (3,1,2) becomes (6,2,4) + (8,0,0) +
    // (0,2,0) = (14,4,4).
    q.second[0] = OutlineSub(c, OutlineSub(c, OutlineMul(c, q.second[0], a), u), w);
    q.second[1] = OutlineSub(c, OutlineAdd(c, OutlineMul(c, q.second[1], a), u), w);
    q.second[2] = OutlineAdd(c, OutlineSub(c, OutlineMul(c, q.second[2], a), u), w);
    q.second[3] = OutlineAdd(c, OutlineAdd(c, OutlineMul(c, q.second[3], a), u), w);
    // Without this the corners would be captured again on each draw and the outline would follow
    // the owner.
    memory::Ref<TypedComponentK>(self).activeFlag = 0;
  }

  // The later test that holds wins: the nearer the hero, the older the particles start.
  const double d0 = HeroDistance(c, owner, kOutlineHeroes[0]);
  const double d1 = HeroDistance(c, owner, kOutlineHeroes[1]);
  float age = kQuadAgeFar();
  // Relies on the ranges shrinking from test to test, and a distance equal to a range counts as
  // inside. With ranges 100, 50 and 10, distances 50.5 and 99 pass only this test, while 10 and
  // 500 pass all three.
  if (d0 <= kQuadRangeFar() || d1 <= kQuadRangeFar()) age = kQuadAgeMiddle();
  if (d0 <= kQuadRangeMiddle() || d1 <= kQuadRangeMiddle()) age = kQuadAgeNear();
  if (d0 <= kQuadRangeNear() || d1 <= kQuadRangeNear()) age = kQuadAgeNearest();
  memory::Ref<TypedComponentK>(self).startValue = age;

  const float l = kQuadStep();
  const QuadOutlineCorners q = QuadCornersOf(self);
  // kEmit takes addresses, so the moving points live in a guest stack frame and are updated in
  // place between emissions.
  guest::StackFrame frame(c);
  auto p = frame.New<Vec3f>();
  auto v = frame.New<Vec3f>();
  auto r = frame.New<Vec3f>();
  auto s = frame.New<Vec3f>();

  // Along E1 from A0 and from A2, emitting before each step.
  const Vec3f e1 = OutlineMul(c, q.edge1, l);
  // Velocity is blended along the edge in step with position. From -8 at A0 to 10 at A1 with a
  // step of 1/16, each step adds 1.125.
  const Vec3f pv1 = OutlineMul(c, OutlineSub(c, q.second[1], q.second[0]), l);
  const Vec3f sv1 = OutlineMul(c, OutlineSub(c, q.second[3], q.second[2]), l);
  *p = q.first[0];
  *v = q.second[0];
  *r = q.first[2];
  *s = q.second[2];
  // The 21 emissions cover steps 0 to 20. With a step of 1/16 the last lies 20/16 along the edge,
  // past its far corner.
  for (int32_t k = 0; k < kQuadFirstPassSteps; ++k) {
    EmitEdgePair(c, kQuadOutlineDef, p.address, v.address, r.address, s.address, age);
    *p = OutlineAdd(c, *p, e1);
    *v = OutlineAdd(c, *v, pv1);
    *r = OutlineAdd(c, *r, e1);
    *s = OutlineAdd(c, *s, sv1);
  }

  // Along E2 from A0 and from A1, stepping before each emission.
  const Vec3f e2 = OutlineMul(c, q.edge2, l);
  const Vec3f pv2 = OutlineMul(c, OutlineSub(c, q.second[2], q.second[0]), l);
  const Vec3f sv2 = OutlineMul(c, OutlineSub(c, q.second[3], q.second[1]), l);
  *p = q.first[0];
  *v = q.second[0];
  *r = q.first[1];
  *s = q.second[1];
  // Stepping first avoids emitting at A0 again, where the first pass began. Together the passes
  // make 41 pairs, or 82 emissions before any doubles.
  for (int32_t k = 0; k < kQuadSecondPassSteps; ++k) {
    *p = OutlineAdd(c, *p, e2);
    *v = OutlineAdd(c, *v, pv2);
    *r = OutlineAdd(c, *r, e2);
    *s = OutlineAdd(c, *s, sv2);
    EmitEdgePair(c, kQuadOutlineDef, p.address, v.address, r.address, s.address, age);
  }
}
GUEST_ROUTINE(0x2AB7C, NodeQuadOutlineComponentDraw, Thiscall);

void NodeRingOutlineComponentDraw(X86Context& c, uint32_t self) {
  if (state::OverlayState != 0) return;
  // The unsigned cast sends negative indices to the fallback as well: -1 becomes 0xFFFFFFFF and
  // fails the test below. Index 2 gives 0x2AF6C8 + 176 = 0x2AF778.
  const uint32_t colour = uint32_t(memory::Ref<DefinitionModeComponent>(self).definitionMode);
  const uint32_t def = colour < 4 ? kRingOutlineColourDefs + 88 * colour : kRingOutlineOtherDef;
  guest::StackFrame frame(c);
  auto a = frame.New<Vec3f>();
  auto b = frame.New<Vec3f>();
  auto o = frame.New<Vec3f>();
  auto n = frame.New<Vec3f>();
  // Receives the second points of the opposite and next nodes, which are not used; only the
  // current node's second point enters the velocity.
  auto scratch = frame.New<Vec3f>();
  auto velocity = frame.New<Vec3f>();
  auto p = frame.New<Vec3f>();
  for (int32_t node = 0; node < kRingNodes; ++node) {
    kGetNodeWorldPoints(c, OutlineOwner(c, self), node, a.address, b.address);
    // The remainders wrap the ring: node 7 takes node 3 as its opposite and node 0 as its next,
    // which closes the outline.
    kGetNodeWorldPoints(c, OutlineOwner(c, self), (node + 4) % kRingNodes, o.address, scratch.address);
    kGetNodeWorldPoints(c, OutlineOwner(c, self), (node + 1) % kRingNodes, n.address, scratch.address);
    *velocity = OutlineAdd(c, OutlineMul(c, OutlineSub(c, *a, *o), kRingAwayScale()), OutlineMul(c, *b, kRingSecondScale()));
    // The node's own emission has no extra roll. Its velocity is reused unchanged for the whole
    // segment, unlike the blended velocities of the quad.
    script::kEmit(c, def, a.address, velocity.address, 0.0f);
    const Vec3f d = OutlineMul(c, OutlineSub(c, *n, *a), kRingStep());
    *p = *a;
    // The last step falls at five times kRingStep of the way to the next node. Each step rolls for
    // itself, so a draw makes between 48 and 88 emissions.
    for (int32_t k = 0; k < kRingSegmentSteps; ++k) {
      *p = OutlineAdd(c, *p, d);
      script::kEmit(c, def, p.address, velocity.address, 0.0f);
      if (kOutlinePercentChance(c, kOutlineExtraChance)) script::kEmit(c, def, p.address, velocity.address, 0.0f);
    }
  }
}
GUEST_ROUTINE(0x2B37C, NodeRingOutlineComponentDraw, Thiscall);

}  // namespace components
