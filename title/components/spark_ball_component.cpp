// The spark ball component: construction, factory and per-frame operation.

#include "title/components/spark_ball_component.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/component_tables.h"
#include "title/components/entries.h"
#include "title/components/marker_components.h"
#include "title/core/game_object.h"
#include "title/main/frame.h"
#include "title/math/vector.h"

namespace components {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

namespace {

// Each entry ties an image address to the calling convention and signature its calls are made
// with, so editing a parameter list here changes what is put on the stack. The tests fake several
// of these by address, so the two have to change together.
constexpr Entry<0x2C0BC, Thiscall, uint32_t(uint32_t self, uint32_t owner)> kSparkBaseConstruct;
constexpr Entry<0xCE880, Cdecl, uint32_t(uint32_t handle)> kSparkHandleGet;
constexpr Entry<0x5A26A, Thiscall, uint64_t(uint32_t self)> kSparkGetStateMask;
constexpr Entry<0x22EDD, Thiscall, uint32_t(uint32_t object, uint32_t out)> kSparkSideDirection;
constexpr Entry<0x179A0, Thiscall, uint32_t(uint32_t object, uint32_t out)> kSparkDirectionFromAngle16;
constexpr Entry<0xEF112, Cdecl, void(uint32_t position, float unused)> kSparkSpawnPuffEffect;
constexpr Entry<0x7D77F, Cdecl, uint32_t(uint32_t point, float margin)> kSparkIsOutsideViewPlanes;
constexpr Entry<0x3748B, Cdecl, double(int32_t angle)> kSparkCosAngle16;
constexpr Entry<0x22D9F, Cdecl, uint32_t(int32_t percent)> kSparkRandomPercentChance;
constexpr Entry<0x22D2E, Cdecl, uint32_t(uint32_t out)> kSparkRandomUnitVector;
constexpr Entry<0xEED94, Cdecl, uint32_t()> kSparkGetSegmentEffectManager;
// Colour goes in as blue, green, red, the reverse of the usual order.
constexpr Entry<0x2C04D, Thiscall,
                void(uint32_t self, uint32_t a, uint32_t b, int32_t lifetime, int32_t width, float paramA,
                     float paramB, int32_t blue, int32_t green, int32_t red, uint32_t target)>
    kSparkAddSegment;
constexpr Entry<0x60571, Cdecl, void(uint32_t def, uint32_t position, uint32_t velocity, float preAge)> kSparkEmit;

constexpr uint32_t kSparkRenderPartDeadSlot = 7;
constexpr uint32_t kSparkStateDead = 0x800000;

// The object serves twice: its table gives the function's address, and it is then passed as the
// this argument ahead of args.
template <class Sig, class... A>
auto SparkSlot(X86Context& c, uint32_t object, uint32_t slot, A... args) {
  return guest::CallAt<Thiscall, Sig>(c, core::VirtualSlot(object, slot), object, args...);
}

// a + v x k, each component an x87 multiply then add stored to a float.
Vec3f SparkAddScaled(const Vec3f& a, const Vec3f& v, double k) {
  return {float(fpu::Round(a.x + fpu::Round(double(v.x) * k))), float(fpu::Round(a.y + fpu::Round(double(v.y) * k))),
          float(fpu::Round(a.z + fpu::Round(double(v.z) * k)))};
}

uint32_t SparkBallDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  // The table can be named here before it is defined, because the header declares the function
  // that returns its address. The table in turn points back at this destructor.
  return EarlyComponentDeletingDestructor(c, self, flags, SparkBallComponentVtable());
}

COMPONENT_OWNED_TABLE(kSparkBallComponentTable, "SparkBallComponent", (&guest::Thunk<&SparkBallDeleting, Thiscall>),
                      TypeLocatorOf(kSparkBallComponentTypeRecord.kAddress),
                      (&guest::Thunk<&SparkBallComponent::Update, Thiscall>));

}  // namespace

uint32_t SparkBallComponentVtable() { return kSparkBallComponentTable.address(); }

uint32_t SparkBallComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, float radius,
                                       float forwardOffset, float sideOffset, float heightOffset) {
  kSparkBaseConstruct(c, self, owner);
  SparkBallComponent& s = memory::Ref<SparkBallComponent>(self);
  // Stored after the base constructor has run, so that this class's table is what the object ends
  // up with, whatever the base left in that word.
  s.base.vtable = SparkBallComponentVtable();
  s.radius = radius;
  s.forwardOffset = forwardOffset;
  s.sideOffset = sideOffset;
  s.heightOffset = heightOffset;
  return self;
}
GUEST_ROUTINE(kSparkBallConstructAt, SparkBallComponent::Construct, Thiscall);

bool SparkBallComponent::Update(X86Context& c, uint32_t self) {
  const SparkBallComponent& s = memory::Ref<SparkBallComponent>(self);
  // The owner is kept as a handle, and the lookup takes the address of the handle field, not its
  // value.
  const uint32_t owner = kSparkHandleGet(c, self + uint32_t(offsetof(RegisteredObject, owner)));
  guest::StackFrame frame(c);
  const uint32_t p = frame.New<Vec3f>();
  const uint32_t dir = frame.New<Vec3f>();
  Vec3f& P = memory::Ref<Vec3f>(p);
  // The slot answers with an address. The position is copied into the frame so that the offsets
  // added below move only the copy and not the owner.
  P = memory::Ref<Vec3f>(SparkSlot<uint32_t(uint32_t)>(c, owner, core::kSlotPosition));
  P.z = float(fpu::Round(double(P.z) + s.heightOffset));
  kSparkSideDirection(c, owner, dir);
  // The one direction buffer serves both offsets, so each direction has to be added before the
  // next call overwrites it. From (10, 20, 30) with height 4, side 3 along (0, -1, 0) and forward
  // 2 along (1, 0, 0), P goes to (10, 20, 34), (10, 17, 34) and (12, 17, 34).
  P = SparkAddScaled(P, memory::Ref<Vec3f>(dir), s.sideOffset);
  kSparkDirectionFromAngle16(c, owner, dir);
  P = SparkAddScaled(P, memory::Ref<Vec3f>(dir), s.forwardOffset);

  // The mask is 64 bits wide; the cast keeps the low half, which holds the dead bit.
  bool dead = (uint32_t(kSparkGetStateMask(c, owner)) & kSparkStateDead) != 0;
  if (!dead) {
    const uint32_t part = SparkSlot<uint32_t(uint32_t)>(c, owner, core::kSlotRender);
    // The render part is asked only when the state bit is clear, and only an answer of exactly 1
    // counts as dead.
    dead = SparkSlot<uint32_t(uint32_t)>(c, part, kSparkRenderPartDeadSlot) == 1;
  }
  // Tested ahead of the view check, so a ball that is out of view still ends with its owner.
  if (dead) {
    kSparkSpawnPuffEffect(c, p, 0.0f);
    // From here s refers to a deleted component, so nothing may be read through it; the false
    // result reports that it is gone.
    DeleteComponent(c, self);
    return false;
  }
  if (kSparkIsOutsideViewPlanes(c, p, kSparkViewMargin())) return true;

  // The pulse: an Angle16 of the tick, repeating every 65536 / 750 ticks.
  const int32_t a = int32_t(uint16_t(uint32_t(mainloop::GameTick) * 750u));
  // The swing is in proportion to the radius. With radius 2, a pulse factor of 0.2 and a cosine of
  // 0.5 it is 0.2, which makes r 2.2; over a whole cycle r runs between 1.6 and 2.4.
  const double pulse = fpu::Round(fpu::Round(double(s.radius) * kSparkPulse()) * kSparkCosAngle16(c, a));
  const double r = fpu::Round(double(s.radius) + pulse);

  if (kSparkRandomPercentChance(c, 20)) {
    kSparkRandomUnitVector(c, dir);
    Vec3f& d = memory::Ref<Vec3f>(dir);
    // Scaled in place so that one random direction gives both ends of the band, P + d and P - d: a
    // diameter of the sphere, 2r long.
    d = {float(fpu::Round(d.x * r)), float(fpu::Round(d.y * r)), float(fpu::Round(d.z * r))};
    const uint32_t a0 = frame.New<Vec3f>();
    const uint32_t b0 = frame.New<Vec3f>();
    memory::Ref<Vec3f>(a0) = SparkAddScaled(P, d, 1.0);
    memory::Ref<Vec3f>(b0) = SparkAddScaled(P, d, -1.0);
    kSparkAddSegment(c, kSparkGetSegmentEffectManager(c), a0, b0, 30, 50, kSparkBandA(), kSparkBandB(), 255, 100, 120,
                     0u);
  }

  // Truncated, not rounded to nearest: r 2.2 at density 4 gives 8.8 and so 8 sparks. A radius of 0
  // gives none.
  const int32_t n = fpu::Truncate(fpu::Round(r * kSparkDensity()));
  const uint32_t point = frame.New<Vec3f>();
  for (int32_t i = 0; i < n; ++i) {
    kSparkRandomUnitVector(c, dir);
    memory::Ref<Vec3f>(point) = SparkAddScaled(P, memory::Ref<Vec3f>(dir), r);
    kSparkEmit(c, kSparkTemplate, point, kSparkEmitVector, 0.0f);
  }
  return true;
}
GUEST_ROUTINE(kSparkBallUpdateAt, SparkBallComponent::Update, Thiscall);

bool AttachSparkBallComponent(X86Context& c, uint32_t owner, float radius, float forwardOffset, float sideOffset,
                              float heightOffset) {
  // The lambda builds the component in the memory handed to it. An owner that already has one gets
  // no second: nothing is allocated and the result is false.
  return AttachGetOrAdd(c, owner, kSparkBallComponentType, sizeof(SparkBallComponent), [&](uint32_t at) {
    return SparkBallComponent::Construct(c, at, owner, radius, forwardOffset, sideOffset, heightOffset);
  });
}
GUEST_ROUTINE(kAttachSparkBallComponentAt, AttachSparkBallComponent, Cdecl);

}  // namespace components
