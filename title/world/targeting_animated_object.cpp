// The targeting animated object: construction, its command methods, the beam, the damage of
// nearby objects of its definition, the sequence of animations and the calling up of an
// object at the destination.

#include "title/world/targeting_animated_object.h"

#include "host/runtime/fpu.h"
#include "title/components/entries.h"
#include "title/libs/entries.h"
#include "title/state/frame.h"
#include "title/world/world_calls.h"
#include "title/world/world_object.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/camera/entries.h"
#include "title/script/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/effects/entries.h"
#include "title/world/entries.h"

namespace world {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

constexpr Entry<0xF869B, Thiscall, void(uint32_t self)> kTargetingAnimatedDraw;
constexpr Entry<0x3596E, Cdecl, uint8_t(uint32_t object, uint32_t a, uint32_t b, uint32_t c)> kTargetingAttachTypedJ;

constexpr guest::ImageConstant<float, 0x1B4A48> kTargetingBeamRate;
constexpr guest::ImageConstant<float, 0x1B59B0> kTargetingBendRate;
constexpr guest::ImageConstant<float, 0x1B5920> kTargetingAlphaFull;
constexpr guest::ImageConstant<float, 0x1B49F4> kTargetingLift;
constexpr guest::ImageConstant<float, 0x1B58B4> kTargetingColumnStep;
constexpr guest::ImageConstant<float, 0x1B4B34> kTargetingColumnSpread;
constexpr guest::ImageConstant<float, 0x1BE028> kTargetingStartHeight;
constexpr guest::ImageConstant<float, 0x1B49C0> kTargetingTrailValue;
constexpr guest::ImageConstant<float, 0x1B58B0> kTargetingBend;
constexpr guest::ImageConstant<float, 0x1B4A54> kTargetingDamageReach;
constexpr guest::ImageConstant<float, 0x1B3D48> kTargetingFacingSplit;
constexpr guest::ImageConstant<float, 0x1BA748> kTargetingDamage;  // also the second sprite's size
constexpr guest::ImageConstant<float, 0x1C4F60> kTargetingSpriteSize;
constexpr guest::ImageConstant<float, 0x1B8490> kTargetingHeldA;
constexpr guest::ImageConstant<float, 0x1B5904> kTargetingHeldB;
constexpr guest::ImageConstant<float, 0x1B47A4> kTargetingHeldC;

constexpr uint32_t kTargetingList = 0x452A20;
constexpr uint32_t kTargetingColumnTemplate = 0x452A28, kTargetingBeamTemplate = 0x452A80;
constexpr uint32_t kTargetingNoVelocity = 0x2AFA3C;
constexpr uint32_t kTargetingSpriteWord = 0x2C2FD8;
constexpr uint32_t kTargetingHeldName = 0x1C5FAC;  // the called-up objects and the ones it hurts
constexpr uint32_t kTargetingRaise = 0x1C73C0, kTargetingTurnOn = 0x1C73B4, kTargetingBeam = 0x1C5F9C,
                   kTargetingTurnOff = 0x1C7374, kTargetingLower = 0x1C7368, kTargetingRest = 0x1C7358;
constexpr uint32_t kTargetingSoundPack = 0x1C7394, kTargetingBeamOnSound = 0x1C73A0, kTargetingBeamSound = 0x1C7380;
// High word 0x28 is side bit 8 together with 0x20; the pair is pushed as one 64-bit exclusion mask
// around the damage query.
constexpr uint32_t kTargetingExcludeLow = 0x00800200, kTargetingExcludeHigh = 0x00000028;
constexpr int32_t kTargetingQueryCapacity = 32;
constexpr uint32_t kTargetingDefeated = 0x800000;
constexpr uint32_t kTargetingHidden = 0x80;
constexpr uint32_t kTargetingPartSlot = 12, kTargetingSetA = 8, kTargetingSetB = 14, kTargetingSetTurn = 6;

TargetingAnimatedObject& Target(uint32_t self) { return memory::Ref<TargetingAnimatedObject>(self); }

double TgR(const X86Context& c, double v) { return fpu::Round(c, v); }
math::Vec3f TgAdd(const X86Context& c, const math::Vec3f& a, const math::Vec3f& b) {
  return {float(TgR(c, double(a.x) + b.x)), float(TgR(c, double(a.y) + b.y)), float(TgR(c, double(a.z) + b.z))};
}
math::Vec3f TgSub(const X86Context& c, const math::Vec3f& a, const math::Vec3f& b) {
  return {float(TgR(c, double(a.x) - b.x)), float(TgR(c, double(a.y) - b.y)), float(TgR(c, double(a.z) - b.z))};
}
math::Vec3f TgScale(const X86Context& c, const math::Vec3f& a, double k) {
  return {float(TgR(c, a.x * k)), float(TgR(c, a.y * k)), float(TgR(c, a.z * k))};
}
// The vector normalised through the title's routine (a copy: the vector itself is kept).
math::Vec3f TgNormal(X86Context& c, const math::Vec3f& v) {
  guest::StackFrame frame(c);
  // The routine works on guest addresses, so the vector goes into scratch stack memory, is
  // normalised in place there and is copied out before the frame ends.
  auto a = frame.New<math::Vec3f>();
  memory::Ref<math::Vec3f>(a.address) = v;
  math::kVec3fNormalize(c, a.address, a.address);
  return memory::Ref<math::Vec3f>(a.address);
}

// Changes the high state word and writes the low one back as read. Clearing comes after setting,
// so a bit given in both arguments ends up clear.
void TgSetHigh(X86Context& c, uint32_t self, uint32_t set, uint32_t clear) {
  const uint64_t mask = core::kGetStateMask(c, self);
  core::kSetStateMask(c, self, uint32_t(mask), (uint32_t(mask >> 32) | set) & ~clear);
}

// The object called up at the destination on the first beam frame.
void TgCallUp(X86Context& c, uint32_t self) {
  // Creates the object, prepares it, and makes it both the beam's target and one of the two held
  // objects. Update calls this before the beam is advanced, because the beam ends at once when
  // there is no target.
  const math::Vec3f d = Target(self).destination;
  const uint32_t held = kWorldInvokeEventHook(c, kTargetingHeldName, d.x, d.y, d.z, 0, 0);
  // With no object made, the target keeps its earlier value. After an accepted SetDestination that
  // is 0, and the beam then finishes in the same update.
  if (held == 0) return;
  const uint64_t mask = core::kGetStateMask(c, held);
  core::kSetStateMask(c, held, uint32_t(mask) | 0x800, uint32_t(mask >> 32));
  auto part = [&] { return WorldMember(c, WorldMember(c, held, kSlotMemberE), kTargetingPartSlot); };
  WorldSlot<void(uint32_t, float)>(c, part(), kTargetingSetA, kTargetingHeldA());
  WorldSlot<void(uint32_t, float)>(c, part(), kTargetingSetB, kTargetingHeldB());
  // The same setter as two calls earlier: kTargetingHeldA goes in before the kTargetingSetB call,
  // and kTargetingHeldC is the value passed last.
  WorldSlot<void(uint32_t, float)>(c, part(), kTargetingSetA, kTargetingHeldC());
  WorldSlot<void(uint32_t, int32_t)>(c, part(), kTargetingSetTurn, 0xFFFE);
  math::kObjectHandleSet(c, self + offsetof(TargetingAnimatedObject, target), held);
  WorldSlot<void(uint32_t, float)>(c, held, 14, 0.0f);
  components::kAttachTypedComponentC(c, held, 0, 1.0f, 15, 0);
  core::GameObject& g = memory::Ref<core::GameObject>(held);
  // Keeps the two lowest bits, sets 0x40 and clears the rest: 0xFF becomes 0x43.
  g.flags70 = uint8_t((g.flags70 & 3) | 0x40);
  // The first empty handle takes the object. With both in use it is still the target, but
  // CountLiveHeldObjects will not see it.
  if (Target(self).heldA == 0)
    math::kObjectHandleSet(c, self + offsetof(TargetingAnimatedObject, heldA), held);
  else if (Target(self).heldB == 0)
    math::kObjectHandleSet(c, self + offsetof(TargetingAnimatedObject, heldB), held);
  components::kGetSegmentEffectManager(c);
  const uint32_t effect = core::kOperatorNew(c, 104);
  if (effect != 0) components::kPositionedObjectConstruct(c, effect, self + offsetof(TargetingAnimatedObject, destination), 6);
}

}  // namespace

// Runs the base construction first and then replaces the vtable, since the base must be in place
// before its fields are overridden here. The object starts idle: state 0, not running, taking no
// damage and with the hidden bit set. It returns self, as a guest constructor does.
uint32_t TargetingAnimatedObject::Construct(X86Context& c, uint32_t self, uint32_t name, float x, float y, float z,
                                            uint32_t word5) {
  kConstructFromDefinition(c, self, name, x, y, z, word5);
  memory::Store32(self, kTargetingObjectVtable);
  math::kInitFrom(c, self + offsetof(TargetingAnimatedObject, target), 0);
  math::kObjectHandleInit(c, self + offsetof(TargetingAnimatedObject, heldA));
  math::kObjectHandleInit(c, self + offsetof(TargetingAnimatedObject, heldB));
  TargetingAnimatedObject& t = Target(self);
  t.stateFrames = 0;
  t.state = 0;
  t.beamStart = {0, 0, 0};
  t.destination = {0, 0, 0};
  core::kLinkPair(c, kTargetingList, self + offsetof(core::GameObject, referrers), self);
  Target(self).base.takesDamage = 0;
  // Clears five consecutive bytes starting at running, so the order and size of the fields there
  // must not change without changing this count.
  memory::FillGuest(self + offsetof(TargetingAnimatedObject, running), 0, 5);
  Target(self).trail = 0;
  Target(self).beamFrames = 0;
  Target(self).bendFrames = 0;
  // Four draws, made before the first attach, pick one index from each of four neighbouring
  // ranges. The last draw is bounded by 30, while the range passed for it below runs to 31.
  const int32_t r0 = components::kRandomIntInRange(c, 0, 5);
  const int32_t r1 = components::kRandomIntInRange(c, 6, 13);
  const int32_t r2 = components::kRandomIntInRange(c, 14, 22);
  const int32_t r3 = components::kRandomIntInRange(c, 23, 30);
  components::kAttachTypedComponentF(c, self, 0, 5, uint32_t(r0), 2);
  components::kAttachTypedComponentF(c, self, 6, 13, uint32_t(r1), 2);
  components::kAttachTypedComponentF(c, self, 14, 22, uint32_t(r2), 2);
  components::kAttachTypedComponentF(c, self, 23, 31, uint32_t(r3), 2);
  kTargetingAttachTypedJ(c, self, 1, 1, 1);
  components::kAttachMarkerComponent(c, self);
  core::kSetIndexedShort68(c, self, 2);
  Target(self).base.activateByDistance = 0;
  // 0x90 is kTargetingHidden plus 0x10. The hidden bit stays until a command with its flag set
  // reaches state 1 in Update.
  TgSetHigh(c, self, 0x90, 0);
  return self;
}
GUEST_ROUTINE(0xFEDE1, TargetingAnimatedObject::Construct, Thiscall);

// Puts this type's vtable back for the teardown, releases the three handles in the reverse order
// of Construct, and leaves the base for last, because the handles lie inside the object the base
// destroys.
void TargetingAnimatedObject::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, kTargetingObjectVtable);
  math::kReleaseLinks(c, self + offsetof(TargetingAnimatedObject, heldB));
  math::kReleaseLinks(c, self + offsetof(TargetingAnimatedObject, heldA));
  math::kReleaseLinks(c, self + offsetof(TargetingAnimatedObject, target));
  kAnimatedObjectDestroy(c, self);
}
GUEST_ROUTINE(0xFEF5B, TargetingAnimatedObject::Destroy, Thiscall);

// Bit 0 of flags decides whether the memory is freed as well. The returned address is then just a
// number and must not be read through.
uint32_t TargetingAnimatedObject::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0x10318C, TargetingAnimatedObject::DeletingDestructor, Thiscall);

// The value lives in the hit point member and not in this object, so SetValue and GetValue both go
// through that member, and ReceiveDamage sees whatever was set here.
void TargetingAnimatedObject::SetValue(X86Context& c, uint32_t self, float value) {
  WorldSlot<void(uint32_t, float)>(c, WorldMember(c, self, kSlotHitPoints), kValueSetCurrent, value);
}
GUEST_ROUTINE(0xF8848, TargetingAnimatedObject::SetValue, Thiscall);

double TargetingAnimatedObject::GetValue(X86Context& c, uint32_t self) {
  return WorldSlot<double(uint32_t)>(c, WorldMember(c, self, kSlotHitPoints), kValueCurrent);
}
GUEST_ROUTINE(0xF8862, TargetingAnimatedObject::GetValue, Thiscall);

// True when either 0x400 or 0x80 is set in the summary. Update waits for this before it leaves
// states 1, 2, 4 and 5.
uint8_t TargetingAnimatedObject::IsAnimationFlagged(uint32_t self) {
  return (Target(self).base.flagSummary & 0x480) != 0 ? 1 : 0;
}
GUEST_ROUTINE(0xF8871, TargetingAnimatedObject::IsAnimationFlagged, Thiscall);

// Records a command without touching state: an idle object begins at state 0 on its next update,
// and one already running carries on from where it is with the new target. Mode 2 makes the
// target's alpha rise. The held objects are not counted here, so the command is not refused.
uint32_t TargetingAnimatedObject::SetTargetRising(X86Context& c, uint32_t self, uint32_t object, uint32_t flag) {
  math::kObjectHandleSet(c, self + offsetof(TargetingAnimatedObject, target), object);
  TargetingAnimatedObject& t = Target(self);
  t.running = 1;
  t.beamMode = 2;
  t.toDestination = 0;
  t.commandFlag = uint8_t(flag);
  // Returns the low byte, the same part that commandFlag keeps: 0x101 gives 1.
  return flag & 0xFF;
}
GUEST_ROUTINE(0xF8887, TargetingAnimatedObject::SetTargetRising, Thiscall);

// Counts and tidies in one pass: a handle whose object has the defeated bit is emptied, which
// frees its place for the next call-up. Calling it therefore changes the object.
int32_t TargetingAnimatedObject::CountLiveHeldObjects(X86Context& c, uint32_t self) {
  int32_t n = 0;
  for (uint32_t handle : {self + uint32_t(offsetof(TargetingAnimatedObject, heldA)),
                          self + uint32_t(offsetof(TargetingAnimatedObject, heldB))}) {
    // The stored handle is tested first so that the state mask is not asked for an empty one.
    if (memory::Load32(handle) != 0 &&
        (uint32_t(core::kGetStateMask(c, core::kObjectHandleGet(c, handle))) & kTargetingDefeated) == 0) {
      ++n;
    } else {
      math::kObjectHandleSet(c, handle, 0);
    }
  }
  return n;
}
GUEST_ROUTINE(0xF88C1, TargetingAnimatedObject::CountLiveHeldObjects, Thiscall);

// Like SetTargetRising but with the alpha falling, and refused while two held objects are live. A
// refusal changes no command fields and returns the count, 2, which a caller can't tell from a
// flag byte of 2.
uint32_t TargetingAnimatedObject::SetTargetFading(X86Context& c, uint32_t self, uint32_t object, uint32_t flag) {
  const int32_t n = CountLiveHeldObjects(c, self);
  if (n > 1) return uint32_t(n);
  math::kObjectHandleSet(c, self + offsetof(TargetingAnimatedObject, target), object);
  TargetingAnimatedObject& t = Target(self);
  t.running = 1;
  t.toDestination = 0;
  t.beamMode = 1;
  t.commandFlag = uint8_t(flag);
  return flag & 0xFF;
}
GUEST_ROUTINE(0xF893F, TargetingAnimatedObject::SetTargetFading, Thiscall);

// Enters the beam state directly, without the raise and turn-on animations. State 1 is skipped as
// well, so commandFlag is stored but does not turn on damage or clear the hidden bit on this path.
// The counters are reset because a sequence already under way may be cut short here.
uint32_t TargetingAnimatedObject::StartTargetSequence(X86Context& c, uint32_t self, uint32_t object, uint32_t flag) {
  math::kObjectHandleSet(c, self + offsetof(TargetingAnimatedObject, target), object);
  Target(self).running = 1;
  Target(self).beamMode = 1;
  Target(self).stateFrames = 0;
  Target(self).beamFrames = 0;
  Target(self).bendFrames = 0;
  Target(self).finished = 0;
  kPlayAnimation(c, self, kTargetingBeam, 3);
  TargetingAnimatedObject& t = Target(self);
  t.toDestination = 0;
  t.state = 3;
  t.beamShown = 1;
  t.commandFlag = uint8_t(flag);
  return flag & 0xFF;
}
GUEST_ROUTINE(0xF8983, TargetingAnimatedObject::StartTargetSequence, Thiscall);

void TargetingAnimatedObject::SetDestination(X86Context& c, uint32_t self, uint32_t point, uint32_t flag) {
  Target(self).destination = memory::Ref<math::Vec3f>(point);
  // Passes no target, because the object is to be called up on the first beam frame. This must
  // come before the line below, since an accepted command clears toDestination.
  SetTargetFading(c, self, 0, flag);
  Target(self).toDestination = 1;  // even when the command was refused
}
GUEST_ROUTINE(0xF89F7, TargetingAnimatedObject::SetDestination, Thiscall);

// Advances the beam by one frame: the target's alpha, the falling column of particles around it,
// the bent beam and its trail. It sets finished when there is no target or when its time has run
// out, and Update acts on that afterwards in the same call.
void TargetingAnimatedObject::UpdateTargetBeam(X86Context& c, uint32_t self) {
  if (Target(self).target == 0) {
    Target(self).beamFrames = 0;
    Target(self).bendFrames = 0;
    Target(self).finished = 1;
    return;
  }
  Target(self).beamFrames += 1;
  Target(self).bendFrames += 1;
  // m is the progress of the whole beam and k that of one bend cycle. Both are taken before the
  // counters are reset, so the rest of the frame still uses the old values.
  const double m = TgR(c, double(Target(self).beamFrames) * kTargetingBeamRate());
  const double k = TgR(c, double(Target(self).bendFrames) * kTargetingBendRate());
  const uint32_t handle = self + offsetof(TargetingAnimatedObject, target);
  // Running out does not return: the column and trail are still drawn once more with m just above
  // 1, while the alpha is left as the previous frame set it.
  if (m > 1.0) {
    Target(self).beamFrames = 0;
    Target(self).bendFrames = 0;
    Target(self).finished = 1;
  } else {
    const double full = kTargetingAlphaFull();
    int32_t a = 0;
    // At m = 0.25, mode 2 gives a quarter of the full value and mode 1 three quarters. Any other
    // mode leaves 0.
    if (Target(self).beamMode == 2) a = WorldTruncate32(TgR(c, m * full));
    else if (Target(self).beamMode == 1) a = WorldTruncate32(TgR(c, full - TgR(c, m * full)));
    const uint32_t part = WorldMember(c, core::kObjectHandleGet(c, handle), kSlotRenderPart);
    // The alpha goes into the top byte, and the 24 bits below it are zero.
    WorldSlot<void(uint32_t, uint32_t)>(c, part, kPartSetColourA, uint32_t(a) << 24);
  }

  guest::StackFrame frame(c);
  auto s = frame.New<math::Vec3f>();
  auto d = frame.New<math::Vec3f>();
  auto r = frame.New<math::Vec3f>();
  auto point = frame.New<math::Vec3f>();
  {
    const uint32_t target = core::kObjectHandleGet(c, handle);
    math::Vec3f& sv = memory::Ref<math::Vec3f>(s.address);
    sv = WorldPosition(c, target);
    const double height = WorldSlot<double(uint32_t)>(c, target, kSlotHeight);
    // Starts above the target's top. The step is a share of this absolute height, z included, so
    // the spacing depends on where the target stands and not just on its size.
    double h = TgR(c, TgR(c, sv.z + height) + kTargetingLift());
    const double step = TgR(c, h * kTargetingColumnStep());
    const double g = kTargetingColumnSpread();
    for (int i = 0; i < 50; ++i) {
      // Only z is set anew in each pass. The random offsets in x and y add up from point to point,
      // so the column wanders as it goes down.
      sv.z = float(h);
      h = TgR(c, h - step);
      kRandomDirection(c, r.address);
      sv = TgAdd(c, sv, TgScale(c, memory::Ref<math::Vec3f>(r.address), g));
      // Each particle's direction points from its own scattered place back to the target's
      // position, and is scaled to the length g.
      const math::Vec3f toward = TgSub(c, WorldPosition(c, core::kObjectHandleGet(c, handle)), sv);
      memory::Ref<math::Vec3f>(d.address) = TgScale(c, TgNormal(c, toward), g);
      script::kEmit(c, kTargetingColumnTemplate, s.address, d.address, 0.0f);
    }
  }
  // Restarts the bend cycle independently of the beam, so one beam can swing several times if its
  // rate is the higher one.
  if (k > 1.0) Target(self).bendFrames = 0;

  math::Vec3f p0 = WorldPosition(c, self);
  p0.z = float(TgR(c, TgR(c, kTargetingStartHeight() * WorldSlot<double(uint32_t)>(c, self, kSlotHeight)) + p0.z));
  const uint32_t target = core::kObjectHandleGet(c, handle);
  math::Vec3f t = WorldPosition(c, target);
  // The aim point climbs with m, from the target's base at 0 to its full height at 1, plus a fixed
  // offset.
  t.z = float(TgR(c, TgR(c, TgR(c, m * WorldSlot<double(uint32_t)>(c, target, kSlotHeight)) + t.z) +
                         kTargetingTrailValue()));
  const math::Vec3f dv = TgSub(c, t, p0);
  // Swapping x and y and negating one gives a horizontal vector at right angles to the beam: (3,
  // 4) becomes (4, -3), or (0.8, -0.6) once normalised, and is then scaled to the bend size.
  const math::Vec3f bend = TgScale(c, TgNormal(c, {dv.y, -dv.x, 0.0f}), kTargetingBend());
  // The factor runs from 1 at k = 0 through 0 at k = 0.5 to -1 at k = 1, which swings the end of
  // the beam from one side to the other.
  const math::Vec3f dBent = TgAdd(c, dv, TgScale(c, bend, TgR(c, 1.0 - TgR(c, 2.0 * k))));
  const math::Vec3f n = TgNormal(c, dBent);
  const double reach = WorldSlot<double(uint32_t)>(c, core::kObjectHandleGet(c, handle), kSlotRadius);
  // Carries the end on by the target's radius, along the bent direction.
  const math::Vec3f e = TgAdd(c, TgAdd(c, p0, dBent), TgScale(c, n, reach));
  camera::kDirectionFromAngle16(c, self, r.address);
  // The visible start is moved forward along the object's facing. It is kept in the object because
  // Draw places its sprites there.
  Target(self).beamStart = TgAdd(c, p0, TgScale(c, memory::Ref<math::Vec3f>(r.address), kTargetingLift()));
  // A trail without room is replaced here, so that the point added at the end goes to one that can
  // take it.
  if (!components::kTrailHasRoom(c, Target(self).trail))
    Target(self).trail = effects::kCreateTrail(c, 3, 1000, kTargetingTrailValue(), 2, 150, 50, 200, 8);
  // One unit longer than the bent beam; the random factor below scatters the particles along it
  // from beamStart.
  const math::Vec3f gv = TgAdd(c, dBent, n);
  for (int i = 0; i < 10; ++i) {
    const double rr = core::kNextRandomFloat(c, self);
    memory::Ref<math::Vec3f>(point.address) = TgAdd(c, Target(self).beamStart, TgScale(c, gv, rr));
    script::kEmit(c, kTargetingBeamTemplate, point.address, kTargetingNoVelocity, 0.0f);
  }
  const math::Vec3f start = Target(self).beamStart;
  components::kAddTrailPoint(c, Target(self).trail, start.x, start.y, start.z, e.x, e.y, e.z, kTargetingTrailValue());
}
GUEST_ROUTINE(0xF8A21, TargetingAnimatedObject::UpdateTargetBeam, Thiscall);

void TargetingAnimatedObject::DamageNearbyNamed(X86Context& c, uint32_t self) {
  // Works on one tick in 120. The tick is shared, so objects of this type that are updated in the
  // same tick all query together.
  if (int32_t(state::GameTick) % 120 != 0) return;
  guest::StackFrame frame(c);
  const uint32_t mask = frame.Alloc(8);
  const uint32_t found = frame.Alloc(4 * kTargetingQueryCapacity);
  memory::Store32(mask, kTargetingExcludeLow);
  memory::Store32(mask + 4, kTargetingExcludeHigh);
  // The push must be matched by the pop right after the query, or these exclusions would stay in
  // force for later queries.
  core::kPushQueryExcludeMask(c, mask);
  const double h = kTargetingDamageReach();
  const math::Vec3f lo = WorldPosition(c, self);
  const math::Vec3f hi = WorldPosition(c, self);
  core::kQueryObjectsInBox(c, float(TgR(c, lo.x - h)), float(TgR(c, lo.y - h)), float(TgR(c, lo.z - h)),
                              float(TgR(c, hi.x + h)), float(TgR(c, hi.y + h)), float(TgR(c, hi.z + h)), found,
                              kTargetingQueryCapacity);
  core::kPopQueryExcludeMask(c);
  for (int32_t i = 0; i < kTargetingQueryCapacity; ++i) {
    const uint32_t b = memory::Load32(found + 4 * uint32_t(i));
    if (b == 0) break;
    if (b == self) continue;
    // Objects are chosen by name without regard to case, using the same name that TgCallUp
    // creates, so called-up objects nearby are hurt too.
    if (crt::kStricmp(c, memory::Ref<core::GameObject>(b).name, kTargetingHeldName) != 0) continue;
    guest::StackFrame inner(c);
    auto f = inner.New<math::Vec3f>();
    camera::kDirectionFromAngle16(c, self, f.address);
    const float mine = WorldPosition(c, self).x;
    const float theirs = WorldPosition(c, b).x;
    // Compares along x alone. With the facing's x above the split, an object at 10 hurts one at 7
    // and not one at 13; otherwise it is the reverse. Equal x hurts neither way.
    const bool hurt = memory::Ref<math::Vec3f>(f.address).x > kTargetingFacingSplit() ? mine > theirs : theirs > mine;
    if (hurt) mainloop::kApplyDamage(c, b, self, kTargetingDamage(), kTargetingDamage(), 32, 0, 0, 0, 0);
  }
}
GUEST_ROUTINE(0xF8FA4, TargetingAnimatedObject::DamageNearbyNamed, Thiscall);

void TargetingAnimatedObject::Draw(X86Context& c, uint32_t self) {
  kTargetingAnimatedDraw(c, self);
  // The sprites need a beam that is shown and not finished. Both sit at beamStart and differ in
  // size and in the argument 32 against 64.
  if (Target(self).beamShown == 0 || Target(self).finished != 0) return;
  const uint32_t word = memory::Load32(kTargetingSpriteWord);
  math::Vec3f p = Target(self).beamStart;
  audio::kQueueSprite(c, p.x, p.y, p.z, kTargetingLift(), kTargetingSpriteSize(), 150, 50, 200, 32, word, 0, 0);
  p = Target(self).beamStart;
  audio::kQueueSprite(c, p.x, p.y, p.z, kTargetingLift(), kTargetingDamage(), 150, 50, 200, 64, word, 0, 0);
}
GUEST_ROUTINE(0xF9132, TargetingAnimatedObject::Draw, Thiscall);

// Passes the record to the base step only while takesDamage is set, but checks for defeat either
// way, so an object whose value was set to 0 through SetValue is retired on the next call even
// when it takes no damage.
void TargetingAnimatedObject::ReceiveDamage(X86Context& c, uint32_t self, uint32_t record) {
  if (Target(self).base.takesDamage) kLivingObjectStep(c, self, record);
  // Read after the step above, so that any state bits the step changes are included and not
  // overwritten below.
  const uint64_t mask = core::kGetStateMask(c, self);
  if ((uint32_t(mask) & kTargetingDefeated) != 0 || GetValue(c, self) <= 0.0) {
    core::kSetStateMask(c, self, uint32_t(mask) | kTargetingDefeated, uint32_t(mask >> 32));
    core::kGameObjectRetire(c, self);
  }
}
GUEST_ROUTINE(0xF91D7, TargetingAnimatedObject::ReceiveDamage, Thiscall);

// Runs the base update and the periodic damage even when idle, then steps the sequence: raise,
// turn on, beam, turn off, lower, rest. The switch handles states 0 to 3 and the chain after it
// states 3 to 5, so a beam that finishes in the switch moves to state 4 in the same update.
void TargetingAnimatedObject::Update(X86Context& c, uint32_t self) {
  kAnimatedObjectUpdate(c, self);
  DamageNearbyNamed(c, self);
  if (Target(self).running == 0) return;
  switch (Target(self).state) {
    case 0:
      kPlayAnimation(c, self, kTargetingRaise, 6);
      Target(self).state = 1;
      break;
    case 1:
      if (IsAnimationFlagged(self)) {
        kPlayAnimation(c, self, kTargetingTurnOn, 6);
        Target(self).state = 2;
        // A command with its flag set makes the object vulnerable and clears the hidden bit from
        // here until the beam ends.
        if (Target(self).commandFlag) {
          Target(self).base.takesDamage = 1;
          TgSetHigh(c, self, 0, kTargetingHidden);
        }
      }
      break;
    case 2:
      if (IsAnimationFlagged(self)) {
        kPlayAnimation(c, self, kTargetingBeam, 3);
        Target(self).state = 3;
        Target(self).beamShown = 1;
        audio::kPlaySoundByName(c, kTargetingSoundPack, kTargetingBeamOnSound, self, 1.0f);
      }
      break;
    case 3: {
      // The old count is 0 on the first beam frame alone, which limits the call-up to one per
      // sequence.
      const int32_t old = Target(self).stateFrames;
      Target(self).stateFrames = old + 1;
      if (old == 0 && Target(self).toDestination) TgCallUp(c, self);
      audio::kPlaySoundByName(c, kTargetingSoundPack, kTargetingBeamSound, self, 1.0f);
      UpdateTargetBeam(c, self);
      break;
    }
    default:
      break;
  }
  // Ends the beam and takes back what state 1 granted. The else below keeps state 4 from being
  // examined until the next update, after the turn-off animation has been started.
  if (Target(self).finished && Target(self).state == 3) {
    TgSetHigh(c, self, kTargetingHidden, 0);
    kPlayAnimation(c, self, kTargetingTurnOff, 6);
    Target(self).beamShown = 0;
    Target(self).state = 4;
    Target(self).base.takesDamage = 0;
    TgSetHigh(c, self, kTargetingHidden, 0);
  } else if (Target(self).state == 4) {
    if (IsAnimationFlagged(self)) {
      kPlayAnimation(c, self, kTargetingLower, 6);
      Target(self).state = 5;
    }
  } else if (Target(self).state == 5) {
    if (IsAnimationFlagged(self)) {
      kPlayAnimation(c, self, kTargetingRest, 3);
      // These resets make the next command start afresh: a zero stateFrames allows another
      // call-up, and a finished flag left set would end the next beam after one frame. The beam
      // counters were already cleared when finished was set.
      Target(self).stateFrames = 0;
      Target(self).state = 0;
      Target(self).finished = 0;
      Target(self).running = 0;
      math::kObjectHandleSet(c, self + offsetof(TargetingAnimatedObject, target), 0);
    }
  }
}
GUEST_ROUTINE(0xFEF93, TargetingAnimatedObject::Update, Thiscall);

}  // namespace world
