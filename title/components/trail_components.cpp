// Trail components: a trail started between two model nodes of the owner, a ring left where
// the owner stood (or a trail released) when the component ends, and stored trail parameters.

#include "title/components/trail_components.h"

#include "host/runtime/fpu.h"
#include "host/runtime/stand_in.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/entries.h"
#include "title/components/marker_components.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace components {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

namespace {

// Returns the handle of the new trail, which may be 0 when none could be made.
constexpr Entry<0x5EA1D, Cdecl,
                uint32_t(uint32_t kind, uint32_t length, float width, uint32_t c, int32_t red, int32_t green,
                         int32_t blue, int32_t alpha)>
    kTrailCompCreate;

constexpr int kRingTrailEmits = 200;
constexpr uint32_t kSlotModelSource = 35;
constexpr uint32_t kSlotHeadingOf = 3;

// Destroy runs first because it still needs the trail handle in the object; the shared deleting
// destructor then finishes with the table word Destroy has just written.
uint32_t TrailDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  TrailComponent::Destroy(c, self);
  return EarlyComponentDeletingDestructor(c, self, flags, memory::Load32(self));
}
uint32_t TrailSecondNodeStandIn(uint32_t self) { return memory::Ref<TrailComponent>(self).nodeB; }
uint32_t RingTrailDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  RingTrailComponent::Destroy(c, self);
  return EarlyComponentDeletingDestructor(c, self, flags, memory::Load32(self));
}
// Declared ahead because the class object below names this function, while its body needs the
// class object's table.
uint32_t DeferredTrailDeleting(X86Context& c, uint32_t self, uint32_t flags);

const ComponentClass kDeferredTrailClass("DeferredTrailComponent", kDeferredTrailTypeOffset,
                                         {{kDeletingDestructorSlot, &guest::Thunk<&DeferredTrailDeleting, Thiscall>}});

// Has no clean-up step of its own before the shared one, and passes the class's table directly
// instead of reading it from the object.
uint32_t DeferredTrailDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  return EarlyComponentDeletingDestructor(c, self, flags, kDeferredTrailClass.vtable());
}

// The world position of a node of the owner's model.
void OwnerNodePoint(X86Context& c, uint32_t owner, uint32_t node, uint32_t out) {
  // Two chains of slot calls feed the placement: the render part's slot 1 gives the model, and the
  // model source's slot 7 gives the pose.
  const uint32_t part = CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotRender);
  const uint32_t model = CallObjectSlot<uint32_t(uint32_t)>(c, part, 1);
  const uint32_t source = CallObjectSlot<uint32_t(uint32_t)>(c, owner, kSlotModelSource);
  const uint32_t pose = CallObjectSlot<uint32_t(uint32_t)>(c, source, 7);
  // Copied out of guest memory at once, so the heading call that follows cannot change the
  // coordinates used.
  const Vec3f p = memory::Ref<Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotPosition));
  // Keeps the low 16 bits without sign: 0xABCD1234 becomes 0x1234, and 0xC000 stays 49152 and does
  // not turn negative.
  const int32_t heading = int32_t(uint16_t(CallObjectSlot<uint32_t(uint32_t)>(c, owner, kSlotHeadingOf)));
  core::kModelNodePointPlaced(c, model, p.x, p.y, p.z, heading, pose, int32_t(node), out, 0, 1.0f);
}

}  // namespace

uint32_t TrailComponent::Construct(X86Context& cx, uint32_t self, uint32_t owner, uint32_t nodeA, uint32_t nodeB,
                                   uint32_t span, uint32_t kind, uint32_t length, float width, uint32_t red,
                                   uint32_t green, uint32_t blue, uint32_t alpha, float c, float pointWidth) {
  // The base comes first: it sets up the owner handle that is resolved further down, and this
  // class's table is written only after it.
  kRegisteredObjectConstruct(cx, self, owner);
  TrailComponent& t = memory::Ref<TrailComponent>(self);
  t.nodeA = nodeA;
  t.nodeB = nodeB;
  t.span = span;
  t.c = c;
  t.spare = 0;
  t.base.vtable = kTrailComponentVtable;
  // The handle is stored unchecked. If it is 0, the component is still built and the first point
  // below is still submitted with handle 0.
  t.trail = kTrailCompCreate(cx, kind, length, width, 2, int32_t(red), int32_t(green), int32_t(blue), int32_t(alpha));
  // The node points are written by a guest routine, so their buffers need guest addresses; the
  // frame gives them back when it goes out of scope.
  guest::StackFrame frame(cx);
  const uint32_t a = frame.Alloc(sizeof(Vec3f)), b = frame.Alloc(sizeof(Vec3f));
  const uint32_t target = core::kObjectHandleGet(cx, self + offsetof(RegisteredObject, owner));
  OwnerNodePoint(cx, target, nodeA, a);
  OwnerNodePoint(cx, target, nodeB, b);
  const Vec3f pa = memory::Ref<Vec3f>(a), pb = memory::Ref<Vec3f>(b);
  // The trail begins with one segment across the two nodes as they are now. The point width is
  // used here and not kept in the component.
  kAddTrailPoint(cx, memory::Ref<TrailComponent>(self).trail, pa.x, pa.y, pa.z, pb.x, pb.y, pb.z, pointWidth);
  return self;
}
GUEST_ROUTINE(0x2D7DB, TrailComponent::Construct, Thiscall);
// The trail's node query is its slot 21. Slot 22 is asked by a power that ends when the trail it
// laid between two nodes is still attached: it deletes the trail whose slot 22 answers the
// second of those nodes, so the stand-in there answers the second node number.
GUEST_VIRTUAL(kTrailComponentVtable, kDeletingDestructorSlot, TrailDeleting, Thiscall);
GUEST_VIRTUAL(kTrailComponentVtable, 21, TrailComponent::GetNodeA, Thiscall);
GUEST_STAND_IN_VIRTUAL(kTrailComponentVtable, 22, TrailSecondNodeStandIn, Thiscall);

// Puts this class's table back before the release, as a C++ destructor does, and releases whatever
// handle is held without testing it for 0.
void TrailComponent::Destroy(X86Context& cx, uint32_t self) {
  memory::Store32(self, kTrailComponentVtable);
  kReleaseTrail(cx, memory::Ref<TrailComponent>(self).trail);
}

uint32_t TrailComponent::GetNodeA(uint32_t self) { return memory::Ref<TrailComponent>(self).nodeA; }

// The mode chosen at attachment decides the ending: 2 may release the trail, 1 emits the ring, and
// other values do nothing beyond resetting the table.
void RingTrailComponent::Destroy(X86Context& cx, uint32_t self) {
  RingTrailComponent& r = memory::Ref<RingTrailComponent>(self);
  r.base.vtable = kRingTrailComponentVtable;
  if (r.mode == 2) {
    // A trail without room is left unreleased here.
    if (kTrailHasRoom(cx, r.trail)) kReleaseTrail(cx, r.trail);
  } else if (r.mode == 1) {
    guest::StackFrame frame(cx);
    // One direction buffer serves all the passes; each pass overwrites it before emitting.
    const uint32_t dir = frame.Alloc(sizeof(Vec3f));
    const double k = kRingTrailSpeed();
    for (int pass = 0; pass < kRingTrailEmits; ++pass) {
      // The low half of the draw is folded into 0 to 0xFFFD: 0x1234 stays, 0xFFFE becomes 0 and
      // 0xFFFF becomes 1.
      int32_t a = int32_t(math::kRandomNext(cx) & 0xFFFF);
      if (a >= 0xFFFE) a -= 0xFFFE;
      // Cosine and sine are scaled in double and rounded by fpu::Round before narrowing to float.
      // The zero z keeps the ring flat.
      memory::Ref<Vec3f>(dir) = {float(fpu::Round(cx, math::kCosAngle16(cx, a) * k)),
                                 float(fpu::Round(cx, math::kSinAngle16(cx, a) * k)), 0.0f};
      // The position is passed as the address of the component's own start field, so the emissions
      // must happen before the component's memory is freed.
      script::kEmit(cx, kRingTrailTemplate, self + offsetof(RingTrailComponent, start), dir, 0.0f);
    }
  }
}

// Adds a new component on each call, so one owner can carry several trails at once.
bool AttachTrailComponent(X86Context& c, uint32_t owner, uint32_t nodeA, uint32_t nodeB, uint32_t span,
                          uint32_t kind, uint32_t length, float width, uint32_t red, uint32_t green, uint32_t blue,
                          uint32_t alpha, float cValue, float pointWidth) {
  return AttachAlwaysAdds(c, owner, sizeof(TrailComponent), [&](uint32_t at) {
    return TrailComponent::Construct(c, at, owner, nodeA, nodeB, span, kind, length, width, red, green, blue, alpha,
                                     cValue, pointWidth);
  });
}
GUEST_ROUTINE(kAttachTrailComponentAt, AttachTrailComponent, Cdecl);

// The first word becomes the span and the other two the nodes: 9, 4, 6 gives span 9 between nodes
// 4 and 6. The kind is fixed at 3.
bool AttachTrailComponentMode3(X86Context& c, uint32_t owner, uint32_t x1, uint32_t x2, uint32_t x3,
                               uint32_t length, float width, uint32_t red, uint32_t green, uint32_t blue,
                               uint32_t alpha, float cValue, float pointWidth) {
  return AttachTrailComponent(c, owner, x2, x3, x1, 3, length, width, red, green, blue, alpha, cValue, pointWidth);
}
GUEST_ROUTINE(0x33914, AttachTrailComponentMode3, Cdecl);

// Uses the same argument order as the mode-3 form, with a length of 1000, an even grey of 128 and
// an alpha of 8.
bool AttachFixedTrailComponent(X86Context& c, uint32_t owner, uint32_t x1, uint32_t x2, uint32_t x3) {
  return AttachTrailComponent(c, owner, x2, x3, x1, 3, 1000, kFixedTrailWidth(), 128, 128, 128, 8, kFixedTrailC(),
                              kFixedTrailPointWidth());
}
GUEST_ROUTINE(kAttachFixedTrailComponentAt, AttachFixedTrailComponent, Cdecl);

// An owner holds at most one ring trail through this call: while one is attached, a further call
// adds nothing and returns false.
bool AttachRingTrailComponent(X86Context& c, uint32_t owner, int32_t mode) {
  return AttachGetOrAdd(c, owner, kRingTrailComponentType, sizeof(RingTrailComponent), [&](uint32_t at) {
    kRegisteredObjectConstruct(c, at, owner);
    RingTrailComponent& r = memory::Ref<RingTrailComponent>(at);
    r.base.vtable = kRingTrailComponentVtable;
    r.mode = mode;
    r.start = r.point = {0.0f, 0.0f, 0.0f};
    r.count = 24;
    const uint32_t target = core::kObjectHandleGet(c, at + offsetof(RegisteredObject, owner));
    const Vec3f p = memory::Ref<Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, target, core::kSlotPosition));
    // Taken once at attachment, so the ring later appears where the owner stood then, even if it
    // has moved since.
    r.start = p;
    r.point = p;
    const double height = CallObjectSlot<double(uint32_t)>(c, target, core::kSlotHeight);
    // Rounded to float before the mode-2 lowering, which then starts from the stored value. With z
    // = 3, height 2 and a lowering of 0.5, mode 2 ends at 4.5 and other modes at 5.
    r.point.z = float(fpu::Round(c, r.point.z + height));
    if (mode == 2) r.point.z = float(fpu::Round(c, double(r.point.z) - kRingTrailLowering()));
    // Starts with no trail; the handle that mode 2 examines at its end has to be stored by other
    // code in the meantime.
    r.trail = 0;
    r.done = 0;
    return at;
  });
}
GUEST_ROUTINE(kAttachRingTrailComponentAt, AttachRingTrailComponent, Cdecl);
GUEST_VIRTUAL(kRingTrailComponentVtable, kDeletingDestructorSlot, RingTrailDeleting, Thiscall);

uint32_t DeferredTrailComponentType() { return kDeferredTrailClass.typeId(); }

// Only stores its arguments and starts no trail. The words pass through uninterpreted, and each
// call adds another component.
bool AttachDeferredTrailComponent(X86Context& c, uint32_t owner, uint32_t a2, uint32_t a3, uint32_t a4, uint32_t a5,
                                  uint32_t a6, uint32_t a7, uint32_t a8, uint32_t a9, uint32_t a10, uint32_t a11,
                                  uint32_t a12, uint32_t a13) {
  return AttachAlwaysAdds(c, owner, sizeof(DeferredTrailComponent), [&](uint32_t at) {
    kRegisteredObjectConstruct(c, at, owner);
    DeferredTrailComponent& d = memory::Ref<DeferredTrailComponent>(at);
    d.base.vtable = kDeferredTrailClass.vtable();
    d.a2 = a2;
    d.a3 = a3, d.a4 = a4, d.a5 = a5;
    d.a7 = a7, d.a8 = a8, d.a9 = a9;
    d.a10 = a10, d.a11 = a11, d.a12 = a12, d.a13 = a13;
    d.trail = 0;
    // Stored out of sequence because this word sits last in the object, after the trail handle.
    d.a6 = a6;
    return at;
  });
}
GUEST_ROUTINE(kAttachDeferredTrailComponentAt, AttachDeferredTrailComponent, Cdecl);

}  // namespace components
