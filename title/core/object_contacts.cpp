/*
 * Decides whether two guest objects touch, by a height check plus a flat circle or rectangle test,
 * and resolves the touch by pushing one of them or by recording a height to stand on. The wrappers
 * near the end pair one overlap test with one response and hand a push vector from the first to
 * the second in guest stack memory. Responses answer 0 for no effect, 2 for a push and 6 for
 * support. Positions, radii and moves go through the objects' virtual slots, while heights and
 * state masks are read straight from the object. A last routine derives an object's extents from
 * its model's bounds.
 */
#include <algorithm>

#include "host/runtime/fpu.h"
#include "title/core/game_object.h"
#include "title/core/object_system.h"
#include "title/math/constants.h"
#include "title/math/contacts.h"
#include "title/math/entries.h"
#include "title/core/entries.h"

namespace core {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

// These addresses are the ones that ObjectRectsOverlap, ApplyObjectContact and ApplySupportContact
// are registered under below. The wrappers call through the entries rather than the C++ functions,
// so address and signature must stay in step with the registrations.
constexpr Entry<0x5BFC0, Cdecl, uint8_t(uint32_t a, uint32_t b, uint32_t out)> kContactsRectsOverlap;
constexpr Entry<0x5C291, Cdecl,
                uint32_t(uint32_t a, uint32_t b, uint32_t v, uint32_t support, uint32_t stand)>
    kContactsApply;
constexpr Entry<0x5C539, Cdecl,
                uint32_t(uint32_t a, uint32_t b, uint32_t v, uint32_t support, uint32_t stand)>
    kContactsApplySupport;

GameObject& Body(uint32_t o) { return memory::Ref<GameObject>(o); }

// The slot returns a guest address and the vector is copied out of it, so a position taken before
// a move keeps its old value.
math::Vec3f Where(X86Context& c, uint32_t o) {
  return memory::Ref<math::Vec3f>(guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, VirtualSlot(o, kSlotPosition), o));
}
float Reach(X86Context& c, uint32_t o) {
  return float(guest::CallAt<Thiscall, double(uint32_t)>(c, VirtualSlot(o, kSlotRadius), o));
}
// The position is passed as a guest address, which is why callers build it in a stack frame first.
void MoveTo(X86Context& c, uint32_t o, uint32_t position) {
  guest::CallAt<Thiscall, void(uint32_t, uint32_t)>(c, VirtualSlot(o, kSlotMoveTo), o, position);
}

// No vertical overlap: a's base above b's top, or b's base above a's top, by more than M.
bool VerticallyApart(X86Context& c, uint32_t a, uint32_t b) {
  const double m = kOverlapMargin();
  const double az = Where(c, a).z, bz = Where(c, b).z;
  // Strict, so touching the margin still counts as overlap: with b spanning 0 to 50 and a margin
  // of 4, a base at 54 overlaps and one at 54.5 does not. The sum is rounded after each addition;
  // merging the steps could change results at the boundary.
  if (az > fpu::Round(c, fpu::Round(c, bz + Body(b).objectHeight) + m)) return true;
  return fpu::Round(c, bz - m) > fpu::Round(c, az + Body(a).objectHeight);
}

void BuildCircle(X86Context& c, uint32_t o, uint32_t at) {
  const math::Vec3f p = Where(c, o);
  memory::Ref<math::Circle2D>(at) = {p.x, p.y, Reach(c, o)};
}
// The caller supplies guest memory for both the rectangle and its centre. The half sizes are
// passed as an address inside the object itself, not as a copy.
void BuildRect(X86Context& c, uint32_t o, uint32_t at, uint32_t centre) {
  const math::Vec3f p = Where(c, o);
  memory::StoreF32(centre, p.x);
  memory::StoreF32(centre + 4, p.y);
  kOrientedRectConstruct(c, at, centre, Reach(c, o), o + offsetof(GameObject, rectHalfSize), Body(o).rectAngle);
}

// Step 1 of both responses: a support when either object has a standable top.
enum class Support { kNone, kRejected, kSupported, kNotCandidate };
// The order of checks matters: both height rejections come before the stand flag, so a request to
// stand cannot override them. With b spanning 0 to 50 and a step height of 20, a base at 31 is 19
// below the top and gains support, while at 30 it does so only if stand is set.
Support TrySupport(X86Context& c, uint32_t a, uint32_t b, uint32_t support, bool pushCondition, bool stand) {
  if (!((Body(a).stateMaskLow | Body(b).stateMaskLow) & 0x400)) return Support::kNotCandidate;
  const double az = Where(c, a).z, bz = Where(c, b).z;
  const double k2 = kSupportStepHeight();
  // Rejects a when its top does not reach at least kThree above b's base, meaning a is essentially
  // underneath b.
  if (fpu::Round(c, bz + double(math::kThree())) > fpu::Round(c, az + Body(a).objectHeight)) return Support::kRejected;
  const double top = fpu::Round(c, bz + Body(b).objectHeight);
  if (fpu::Round(c, az - k2) > top) return Support::kRejected;
  if ((pushCondition && fpu::Round(c, top - az) < k2) || stand) {
    // Keeps the highest top found so far, so the caller must initialise the value; a support of 60
    // survives a new top of 50.
    memory::StoreF32(support, std::max(memory::LoadF32(support), float(top)));
    return Support::kSupported;
  }
  return Support::kNone;
}

// The sweep receives q by address and its return value is ignored, so a goes wherever q ends up.
// The result is 2 even if a could not travel the whole way.
uint32_t PushA(X86Context& c, uint32_t a, uint32_t v) {
  guest::StackFrame frame(c);
  const uint32_t q = frame.Alloc(12);
  memory::Ref<math::Vec3f>(q) = Where(c, a);
  kSweepTestObjects(c, q, memory::LoadF32(v), memory::LoadF32(v + 4), 0.0f, Reach(c, a), 1, 0, 0);
  MoveTo(c, a, q);
  return 2;
}

// Runs an overlap test into a zeroed push vector on the wrapper's own stack and, on overlap,
// the response.
template <class Overlap, class Respond>
uint32_t Wrapped(X86Context& c, Overlap overlap, Respond respond) {
  // The frame must outlive both callbacks, because the response reads the vector that the overlap
  // test wrote.
  guest::StackFrame frame(c);
  const uint32_t v = frame.Alloc(8);
  if (!overlap(v)) return 0;
  return respond(v);
}

}  // namespace

// Here a is treated as the circle and b as the rectangle, whatever their masks say; callers choose
// the argument order. When the pair is vertically apart, out is left untouched.
uint8_t ObjectShapesOverlap(X86Context& c, uint32_t a, uint32_t b, uint32_t out) {
  if (VerticallyApart(c, a, b)) return 0;
  guest::StackFrame frame(c);
  const uint32_t rect = frame.Alloc(sizeof(math::OrientedRect)), centre = frame.Alloc(8);
  const uint32_t circle = frame.Alloc(sizeof(math::Circle2D));
  BuildRect(c, b, rect, centre);
  BuildCircle(c, a, circle);
  return math::kCircleRectPushOut(c, circle, rect, out) ? 1 : 0;
}
GUEST_ROUTINE(0x5C0E7, ObjectShapesOverlap, Cdecl);

uint8_t ObjectRectsOverlap(X86Context& c, uint32_t a, uint32_t b, uint32_t out) {
  if (VerticallyApart(c, a, b)) return 0;
  guest::StackFrame frame(c);
  const uint32_t rectB = frame.Alloc(sizeof(math::OrientedRect)), rectA = frame.Alloc(sizeof(math::OrientedRect));
  // One centre buffer serves both rectangles, so it holds a's position once the second build has
  // begun.
  const uint32_t centre = frame.Alloc(8);
  BuildRect(c, b, rectB, centre);
  BuildRect(c, a, rectA, centre);
  return math::kRectRectTest(c, rectA, rectB, out) ? 1 : 0;
}
GUEST_ROUTINE(0x5BFC0, ObjectRectsOverlap, Cdecl);

// Answers only yes or no: a push vector from the rectangle tests goes to shared scratch memory,
// not to the caller. The circle answer stands when neither object is a rectangle and is
// overwritten otherwise.
uint32_t TestObjectContactFull(X86Context& c, uint32_t a, uint32_t b) {
  const uint32_t la = Body(a).stateMaskLow, lb = Body(b).stateMaskLow;
  if ((la | lb) & kMaskNotIndexed) return 0;
  uint32_t r = 0;
  {
    guest::StackFrame frame(c);
    const uint32_t ca = frame.Alloc(12), cb = frame.Alloc(12);
    BuildCircle(c, a, ca);
    BuildCircle(c, b, cb);
    if (math::kDistanceTest2D(c, ca, cb, 0) && !VerticallyApart(c, a, b)) r = 1;
  }
  const bool ra = la & kMaskRectangle, rb = lb & kMaskRectangle;
  if (ra && rb)
    r = kContactsRectsOverlap(c, a, b, kContactScratch);
  else if (ra)
    r = kObjectShapesOverlap(c, b, a, kContactScratch);
  else if (rb)
    r = kObjectShapesOverlap(c, a, b, kContactScratch);
  return r;
}
GUEST_ROUTINE(0x5D4D4, TestObjectContactFull, Cdecl);

double ObjectGapDistance(X86Context& c, uint32_t a, uint32_t b) {
  guest::StackFrame frame(c);
  const uint32_t d = frame.Alloc(12);
  const math::Vec3f pa = Where(c, a), pb = Where(c, b);
  memory::Ref<math::Vec3f>(d) = {pa.x - pb.x, pa.y - pb.y, pa.z - pb.z};
  const double length = kVec3fLength(c, d);
  // Spheres' gap in three dimensions: centres 50 apart with radii of 10 each give 30. Overlapping
  // objects would come out negative and are clamped to 0.
  const double g = fpu::Round(c, length - fpu::Round(c, double(Reach(c, b)) + Reach(c, a)));
  return g >= 0 ? g : 0.0;
}
GUEST_ROUTINE(0x5C205, ObjectGapDistance, Cdecl);

// Tries support first, and pushes only if the pair is no support candidate or the support check
// came out undecided. The vector v is the displacement for a; b, when it is the one to give way,
// moves the opposite way, scaled by kPushScale.
uint32_t ApplyObjectContact(X86Context& c, uint32_t a, uint32_t b, uint32_t v, uint32_t support, uint32_t stand) {
  const float vx = memory::LoadF32(v), vy = memory::LoadF32(v + 4);
  // Compares the squared length, so kContactEps is a squared distance as well.
  const bool moving = fpu::Round(c, fpu::Round(c, double(vx) * vx) + fpu::Round(c, double(vy) * vy)) > double(math::kContactEps());
  switch (TrySupport(c, a, b, support, moving, stand != 0)) {
    case Support::kRejected: return 0;
    case Support::kSupported: return 6;
    default: break;
  }
  const uint32_t la = Body(a).stateMaskLow;
  // b gives way only with bit 1 set in its high mask and 0x1000 clear in its low mask; otherwise a
  // takes the push.
  const bool pushable = (Body(b).stateMaskHigh & 1) && !(Body(b).stateMaskLow & 0x1000);
  if (!pushable) return PushA(c, a, v);
  // With 0x800 set, a does not displace b. It steps aside itself, unless 0x1000 also keeps it in
  // place, and then nothing moves.
  if (la & 0x800) {
    if (la & 0x1000) return 0;
    return PushA(c, a, v);
  }
  guest::StackFrame frame(c);
  const uint32_t p0 = frame.Alloc(12), step = frame.Alloc(12), p1 = frame.Alloc(12);
  // Saved before the move, since it is both the place to return b to and the base for the floor
  // comparison below.
  memory::Ref<math::Vec3f>(p0) = Where(c, b);
  const double p = kPushScale();
  // A v of (10, 0) with a scale of 0.5 moves b by (-5, 0).
  memory::Ref<math::Vec3f>(step) = {float(fpu::Round(c, -double(vx) * p)), float(fpu::Round(c, -double(vy) * p)), 0.0f};
  const uint32_t r = kMoveWithCollision(c, b, step, 0, 0, 0, 0);
  // Read again after the move, which may have changed the mask; with this bit set, b is not
  // repositioned any further.
  if (Body(b).stateMaskHigh & 0x100) return 2;
  const math::Vec3f moved = Where(c, b);
  const float radius = Reach(c, b);
  const double h = kFloorHeightAtSimple(c, memory::Load32(kCurrentLevel), moved.x, moved.y, moved.z, radius);
  // The rise is measured from b's starting height, not its height after the move. With a limit of
  // 2, a floor 1.5 higher is accepted, while 2.5 puts b back and pushes a instead.
  if ((r & 3) || fpu::Round(c, h - memory::Ref<math::Vec3f>(p0).z) > double(math::kTwo())) {
    MoveTo(c, b, p0);
    return PushA(c, a, v);
  }
  memory::Ref<math::Vec3f>(p1) = {moved.x, moved.y, float(h)};
  MoveTo(c, b, p1);
  return 2;
}
GUEST_ROUTINE(0x5C291, ApplyObjectContact, Cdecl);

// Support without any movement: the vector is ignored and the pair is treated as if a real push
// existed. Rejected, undecided and non-candidate pairs all give 0.
uint32_t ApplySupportContact(X86Context& c, uint32_t a, uint32_t b, uint32_t, uint32_t support, uint32_t stand) {
  return TrySupport(c, a, b, support, true, stand != 0) == Support::kSupported ? 6 : 0;
}
GUEST_ROUTINE(0x5C539, ApplySupportContact, Cdecl);

uint32_t ContactCirclesPush(X86Context& c, uint32_t a, uint32_t b, uint32_t support) {
  return Wrapped(c, [&](uint32_t v) { return kObjectBoundsOverlap(c, a, b, v) != 0; },
                 [&](uint32_t v) { return kContactsApply(c, a, b, v, support, 0); });
}
GUEST_ROUTINE(0x5C5F7, ContactCirclesPush, Cdecl);

// Circle a against rectangle b, and the one pushing wrapper that forwards the caller's stand flag;
// the others pass 0.
uint32_t TestObjectContact(X86Context& c, uint32_t a, uint32_t b, uint32_t support, uint32_t stand) {
  return Wrapped(c, [&](uint32_t v) { return kObjectShapesOverlap(c, a, b, v) != 0; },
                 [&](uint32_t v) { return kContactsApply(c, a, b, v, support, stand); });
}
GUEST_ROUTINE(0x5C63C, TestObjectContact, Cdecl);

uint32_t ContactRectOfOtherSwapped(X86Context& c, uint32_t a, uint32_t b, uint32_t support) {
  return Wrapped(c, [&](uint32_t v) { return kObjectShapesOverlap(c, b, a, v) != 0; },
                 [&](uint32_t v) {
                   // The test ran with b as the circle, so its vector pushes b. Negating it gives
                   // the displacement for a that the response expects.
                   memory::StoreF32(v, -memory::LoadF32(v));
                   memory::StoreF32(v + 4, -memory::LoadF32(v + 4));
                   return kContactsApply(c, a, b, v, support, 0);
                 });
}
GUEST_ROUTINE(0x5C682, ContactRectOfOtherSwapped, Cdecl);

uint32_t ContactRectsPush(X86Context& c, uint32_t a, uint32_t b, uint32_t support) {
  return Wrapped(c, [&](uint32_t v) { return kContactsRectsOverlap(c, a, b, v) != 0; },
                 [&](uint32_t v) { return kContactsApply(c, a, b, v, support, 0); });
}
GUEST_ROUTINE(0x5C6E2, ContactRectsPush, Cdecl);

uint32_t SupportCircles(X86Context& c, uint32_t a, uint32_t b, uint32_t support) {
  return Wrapped(c, [&](uint32_t v) { return kObjectBoundsOverlap(c, a, b, v) != 0; },
                 [&](uint32_t v) { return kContactsApplySupport(c, a, b, v, support, 0); });
}
GUEST_ROUTINE(0x5C727, SupportCircles, Cdecl);

uint32_t SupportCircleRect(X86Context& c, uint32_t a, uint32_t b, uint32_t support, uint32_t stand) {
  return Wrapped(c, [&](uint32_t v) { return kObjectShapesOverlap(c, a, b, v) != 0; },
                 [&](uint32_t v) { return kContactsApplySupport(c, a, b, v, support, stand); });
}
GUEST_ROUTINE(0x5C76C, SupportCircleRect, Cdecl);

// Swapped like the pushing variant, but the vector needs no negation because the support response
// never reads it.
uint32_t SupportRectCircle(X86Context& c, uint32_t a, uint32_t b, uint32_t support) {
  return Wrapped(c, [&](uint32_t v) { return kObjectShapesOverlap(c, b, a, v) != 0; },
                 [&](uint32_t v) { return kContactsApplySupport(c, a, b, v, support, 0); });
}
GUEST_ROUTINE(0x5C7B2, SupportRectCircle, Cdecl);

uint32_t SupportRects(X86Context& c, uint32_t a, uint32_t b, uint32_t support) {
  return Wrapped(c, [&](uint32_t v) { return kContactsRectsOverlap(c, a, b, v) != 0; },
                 [&](uint32_t v) { return kContactsApplySupport(c, a, b, v, support, 0); });
}
GUEST_ROUTINE(0x5C7F7, SupportRects, Cdecl);

void SetExtentsFromModel(X86Context& c, uint32_t object, uint32_t model) {
  const uint32_t setRadius = VirtualSlot(object, kSlotSetRadius);
  GameObject& g = Body(object);
  // Without a model the collision extents become zero, while both draw extents become 1.
  if (model == 0) {
    guest::CallAt<Thiscall, void(uint32_t, float)>(c, setRadius, object, 0.0f);
    g.rectHalfSize[0] = g.rectHalfSize[1] = 0;
    g.objectHeight = 0;
    g.drawRadius = 1;
    g.drawHeight = 1;
    return;
  }
  guest::StackFrame frame(c);
  const uint32_t bounds = frame.Alloc(24), low = frame.Alloc(12), high = frame.Alloc(12);
  kComputeModelBounds(c, model, 0xFFFFFFFF, 0xFFFFFFFF, bounds, bounds + 4, bounds + 8, bounds + 12,
                              bounds + 16, bounds + 20);
  // The bounds arrive as six integers, the low corner first and then the high one, and are
  // converted to floats for the distance call.
  int32_t v[6];
  for (uint32_t i = 0; i < 6; ++i) v[i] = int32_t(memory::Load32(bounds + 4 * i));
  memory::Ref<math::Vec3f>(low) = {float(v[0]), float(v[1]), float(v[2])};
  memory::Ref<math::Vec3f>(high) = {float(v[3]), float(v[4]), float(v[5])};
  const double half = math::kHalf();
  // The radius is half the diagonal between the corners, so the circle encloses the footprint: 6
  // by 8 gives a radius of 5 and half sizes of 3 and 4.
  guest::CallAt<Thiscall, void(uint32_t, float)>(c, setRadius, object,
                                                 float(fpu::Round(c, half * kDistance2D(c, low, high))));
  g.rectHalfSize[0] = float(fpu::Round(c, double(v[3] - v[0]) * half));
  g.rectHalfSize[1] = float(fpu::Round(c, double(v[4] - v[1]) * half));
  g.objectHeight = float(v[5] - v[2]);
  // Truncation plus one keeps the value above the real height, so 50.0 gives 51. Just the low 8
  // bits are stored, so a height of 255 wraps to 0.
  g.drawHeight = uint8_t(fpu::Truncate(g.objectHeight) + 1);
  // Depends on objectHeight set above and reads word8 after the radius slot has run, so keep this
  // order.
  g.drawRadius = uint8_t(fpu::Truncate(std::max(g.word8, g.objectHeight)));
}
GUEST_ROUTINE(0x5D390, SetExtentsFromModel, Cdecl);

}  // namespace core
