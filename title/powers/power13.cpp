// Power 13 of hero index 2: the hero grabs the object in front of it, pummels it at a chain of
// markers whose times cycle through three values, and lets it go. Without an object the hero
// plays a miss animation and the power ends. The hit counter is shared by every instance.

#include "host/runtime/fpu.h"
#include "host/runtime/globals.h"
#include "title/powers/power_classes.h"
#include "title/powers/power_cues.h"
#include "title/powers/power_steps.h"
#include "title/state/frame.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/animation/entries.h"
#include "title/audio/entries.h"
#include "title/main/entries.h"
#include "title/components/entries.h"
#include "title/effects/entries.h"
#include "title/powers/entries.h"
#include "title/core/missing_items.h"

namespace powers {

using math::Vec3f;

// 0, 1 or 2: which of the three hit times comes next; every construction starts it again.
GUEST_GLOBAL(uint32_t, Power13HitCounter, 0x44D1C0);

namespace {

constexpr guest::Entry<0xE5AB8, guest::Cdecl,
                       void(float x, float y, float z, uint32_t heading, float reachA, float reachB, uint32_t low,
                            uint32_t high, uint32_t list, uint32_t, uint32_t, uint32_t)>
    kP13CastRayAtObjects;
constexpr guest::Entry<0x38BDE, guest::Cdecl, int32_t(float y, float x)> kP13Atan2Angle16;

// The kP13One to kP13GrabTime constants are read from the image on each call, so the tests can
// plant their own values at these addresses.
constexpr guest::ImageConstant<float, 0x1B3D70> kP13One;
constexpr guest::ImageConstant<float, 0x1B4A74> kP13CastWidth;
constexpr guest::ImageConstant<float, 0x1B58D0> kP13Blend;
constexpr guest::ImageConstant<float, 0x1B7F50> kP13CastReach;
constexpr guest::ImageConstant<float, 0x1B83D0> kP13GrabBurstTime;
constexpr guest::ImageConstant<float, 0x1BEA14> kP13GrabTime;
// Kept as a plain address because the hit counter indexes it: time k lies 4 * k bytes further on.
constexpr uint32_t kP13HitTimes = 0x1BEA18;  // three floats
// Each of these is the address of a word that holds the animation name, not the name itself, so
// P13Play loads the word first.
constexpr uint32_t kP13GrabName = 0x1E3FC0, kP13PummelName = 0x1E3FC4, kP13ReleaseName = 0x1E3FC8,
                   kP13MissName = 0x1E3FCC;
constexpr uint32_t kP13GrabSound = 0x1BEA24;
// The object this handle refers to is never grabbed; a cast that finds it first counts as a miss.
constexpr uint32_t kP13GlobalHandle = 0x453A68;
constexpr uint32_t kP13ZeroVector = 0x2AFA3C;
constexpr uint32_t kP13Name = 0x1BEA08, kP13NameB = 0x1BEA60, kP13NameC = 0x1BEA70;
constexpr uint32_t kP13FlagsAt = 860, kP13Flags = 5;
constexpr uint32_t kP13Defeated = 0x800000;  // state bit 23
// Codes sent to the target's AI: 17 when the grab takes hold, 21 when a held target that is not
// defeated is let go.
constexpr int32_t kP13Grabbed = 17, kP13Released = 21;

// Object slots.
constexpr uint32_t kP13SetHeadingSlot = 2, kP13BehaviourSlot = 35, kP13TurnSlot = 47, kP13AiSlot = 6,
                   kP13AiCodeSlot = 5;

Power13Instance& P13(uint32_t self) { return memory::Ref<Power13Instance>(self); }
// Address of the handle embedded in the instance. The handle routines take this address, not the
// object it refers to.
uint32_t P13Handle(uint32_t self) { return self + uint32_t(offsetof(Power13Instance, target)); }
uint32_t P13AnimationOut(uint32_t self) { return self + uint32_t(offsetof(Power13Instance, animation)); }
bool P13NoTarget(X86Context& c, uint32_t self) { return core::kObjectHandleIs(c, P13Handle(self), 0) != 0; }
// Callers rule out an empty handle with P13NoTarget first, since the result is used as an object
// straight away.
uint32_t P13Target(X86Context& c, uint32_t self) { return core::kObjectHandleGet(c, P13Handle(self)); }
// The mask is cut to its low 32 bits before the test, which is enough for bit 23.
bool P13Defeated(X86Context& c, uint32_t object) { return uint32_t(core::kGetStateMask(c, object)) & kP13Defeated; }
void P13End(X86Context& c, uint32_t self) {
  guest::CallAt<guest::Thiscall, void(uint32_t)>(c, PowerObjectSlot(self, kHeroPowerEndSlot), self);
}
// The target's AI hears the code through its behaviour part.
void P13TellAi(X86Context& c, uint32_t target, int32_t code) {
  const uint32_t behaviour = PowerCallSlot(c, target, kP13BehaviourSlot);
  const uint32_t ai = PowerCallSlot(c, behaviour, kP13AiSlot);
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t, int32_t)>(c, PowerObjectSlot(ai, kP13AiCodeSlot), ai, target,
                                                                    code);
}
void P13SetHeading(X86Context& c, uint32_t object, int32_t heading) {
  guest::CallAt<guest::Thiscall, void(uint32_t, int32_t)>(c, PowerObjectSlot(object, kP13SetHeadingSlot), object,
                                                          heading);
}
// Returns the animation's length in ticks and stores the new clip in the animation field. A marker
// belongs to a clip, so a pending one must be cleared before this call overwrites that field, and
// a new one added only after it.
int32_t P13Play(X86Context& c, uint32_t self, uint32_t nameWord, uint32_t flags) {
  const uint32_t name = memory::Load32(nameWord);
  return kPlayOwnerAnimationByName(c, P13(self).base.owner, name, name, 1, kP13Blend(), flags, P13AnimationOut(self));
}
uint32_t P13Player(uint32_t self) { return P13(self).base.owner + kPowerHeroAnimPlayer; }
// The player reports a marker that has fired as 0, hence the comparison. Callers make sure that
// marker is not 0 before asking.
bool P13MarkerFired(X86Context& c, uint32_t self) {
  return animation::kAnimationPlayerTestMarker(c, P13Player(self), P13(self).animation, P13(self).marker, 1) == 0;
}

}  // namespace

// Returns the time at the current count and then steps the count: 0, 1, 2 and back to 0. A count
// of 3 or more gives 0.0 and goes on rising, so 7 becomes 8; only a count of 2 wraps.
float Power13NextHitTime() {
  const uint32_t k = Power13HitCounter;
  const float t = k < 3 ? memory::LoadF32(kP13HitTimes + 4 * k) : 0.0f;
  Power13HitCounter = k + 1 == 3 ? 0 : k + 1;
  return t;
}
GUEST_ROUTINE(0xA85BF, Power13NextHitTime, guest::Cdecl);

uint32_t Power13Construct(X86Context& c, uint32_t self) {
  kPowerDescriptorConstruct(c, self, 13, 2, kP13Name, kP13NameB, kP13NameC);
  memory::Store32(self, kPower13Vtable);
  // Clears the five bytes at offsets 860 to 864, after the base constructor has run.
  for (uint32_t k = 0; k < kP13Flags; ++k) memory::Store8(self + kP13FlagsAt + k, 0);
  return self;
}
GUEST_ROUTINE(0xA8A91, Power13Construct, guest::Thiscall);

// Returns 0 when the owner's variant byte is set, before anything is allocated, and also when the
// allocation fails. The last two arguments change places on the way: a is the point the cast
// starts from and b is the heading.
uint32_t Power13CreateInstance(X86Context& c, uint32_t self, int32_t level, uint32_t owner, uint32_t a, uint32_t b) {
  if (memory::Load8(owner + kPowerHeroVariant)) return 0;
  const uint32_t at = core::kOperatorNew(c, uint32_t(sizeof(Power13Instance)));
  if (!at) return 0;
  return Power13Instance::Construct(c, at, b, a, level, owner, self);
}
GUEST_ROUTINE(0xA8CB9, Power13CreateInstance, guest::Thiscall);

// Casts a ray from the point along the heading and settles at once whether this is a grab or a
// miss. Both start in state 0; what tells them apart later is whether the target handle is empty.
uint32_t Power13Instance::Construct(X86Context& c, uint32_t self, uint32_t heading, uint32_t point, int32_t level,
                                    uint32_t owner, uint32_t descriptor) {
  kPowerInstanceConstruct(c, self, level, owner, descriptor, 1);
  P13(self).base.vtable = kPower13InstanceVtable;
  P13(self).state = 0;
  P13(self).deadline = 0;
  P13(self).marker = 0;
  // The handle must be initialised before either branch below sets it.
  math::kObjectHandleInit(c, P13Handle(self));
  P13(self).animation = 0;
  // Restarts the cycle for this power's first hit. The counter is global, so building another
  // instance also restarts it for one that is still pummelling.
  Power13HitCounter = 0;
  P13(self).held = 0;
  guest::StackFrame frame(c);
  const uint32_t hits = frame.Alloc(4);
  const Vec3f a = memory::Ref<Vec3f>(point);
  kP13CastRayAtObjects(c, a.x, a.y, a.z, heading, kP13CastReach(), kP13CastWidth(), 0, 16, hits, 0, 0, 1);
  const uint32_t node = memory::Load32(hits);
  // Only the first node of the hit list counts; its object is at offset 12. If that object is
  // unsuitable, later nodes are not tried. An empty list gives a null node, which must not be
  // read.
  const uint32_t first = node ? memory::Load32(node + 12) : 0;
  if (node && !effects::kObjectHandleRefersTo(c, first, kP13GlobalHandle)) {
    math::kObjectHandleSet(c, P13Handle(self), first);
    const int32_t length = P13Play(c, self, kP13GrabName, 0x802);
    // The end of the animation in game ticks: started at tick 2000 with a length of 40, it is over
    // at 2040.
    P13(self).deadline = uint32_t(state::GameTick) + uint32_t(length);
    P13(self).marker = animation::kAnimationClipAddMarker(c, P13(self).animation, kP13GrabTime(), 3);
  } else {
    math::kObjectHandleSet(c, P13Handle(self), 0);
    const int32_t length = P13Play(c, self, kP13MissName, 0x802);
    P13(self).deadline = uint32_t(state::GameTick) + uint32_t(length);
  }
  // The list's links are released on both paths, and only after the first object has been read and
  // stored in the handle.
  math::kReleaseLinks(c, hits);
  return self;
}
GUEST_ROUTINE(0xA8AD6, Power13Instance::Construct, guest::Thiscall);

// A target still held when the power ends from outside is let go.
void Power13Instance::Destroy(X86Context& c, uint32_t self) {
  P13(self).base.vtable = kPower13InstanceVtable;
  // The held flag keeps this from repeating a release that UpdateRelease has already sent. The
  // handle is checked as well, because the target is about to be used.
  if (P13(self).held && !P13NoTarget(c, self)) {
    const uint32_t target = P13Target(c, self);
    if (!P13Defeated(c, target)) P13TellAi(c, target, kP13Released);
    P13(self).held = 0;
  }
  // The instance's own handle is unlinked before the base part is destroyed.
  math::kReleaseLinks(c, P13Handle(self));
  kPowerInstanceDestruct(c, self);
}
GUEST_ROUTINE(0xA8C14, Power13Instance::Destroy, guest::Thiscall);

// Bit 0 of flags decides whether the memory is freed too. The returned address is then only a
// value and must not be read through.
uint32_t Power13Instance::DeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Destroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}
GUEST_ROUTINE(0xA8CF4, Power13Instance::DeletingDestructor, guest::Thiscall);

// The state only moves forward, from 0 to 1 to 2, and other values do nothing. The four extra
// arguments are unused.
void Power13Instance::Update(X86Context& c, uint32_t self, uint32_t, uint32_t, uint32_t, uint32_t) {
  switch (P13(self).state) {
    case 0: UpdateGrab(c, self); break;
    case 1: UpdatePummel(c, self); break;
    case 2: UpdateRelease(c, self); break;
    default: break;
  }
}
GUEST_ROUTINE(0xA8C95, Power13Instance::Update, guest::Thiscall);

// Handles the grab animation. Until the grab marker fires the hero is turned towards the target;
// then the two are made to face each other, and a second marker times the burst. Reaching the
// deadline ends a miss, or starts the pummel when there is a target.
void Power13Instance::UpdateGrab(X86Context& c, uint32_t self) {
  const uint32_t owner = P13(self).base.owner;
  if (uint32_t(state::GameTick) >= P13(self).deadline) {
    if (P13NoTarget(c, self)) {
      P13End(c, self);
      return;
    }
    // A marker still set here has not fired. It is cleared while the animation field still names
    // the grab clip, and the sound plays only in this case.
    if (P13(self).marker) {
      animation::kAnimationClipClearMarker(c, P13(self).animation, P13(self).marker);
      const Vec3f at = PowerObjectPosition(c, owner);
      const uint32_t pack = PowerOwnerPack(owner);
      audio::kPlaySoundAtAt6C759(c, core::FindExpectedSample(c, "powers", pack, kP13GrabSound), at.x, at.y, at.z, 1.0f);
    }
    const int32_t length = P13Play(c, self, kP13PummelName, 0x803);
    // The pummel runs for twice the length of its animation: 40 ticks from tick 2040 gives a
    // deadline of 2120.
    P13(self).deadline = uint32_t(state::GameTick) + 2u * uint32_t(length);
    const float t = Power13NextHitTime();
    P13(self).marker = animation::kAnimationClipAddMarker(c, P13(self).animation, t, 3);
    P13(self).state = 1;
  }
  // After the change to state 1 the call carries on here with the new pummel marker.
  if (P13NoTarget(c, self) || P13(self).marker == 0) return;
  const uint32_t target = P13Target(c, self);
  if (P13(self).held) {
    if (P13MarkerFired(c, self)) {
      // Zeroing the marker makes later calls return early, so the burst appears once.
      P13(self).marker = 0;
      components::kSpawnBurstAtObject(c, owner, 7, 1, target);
    }
    return;
  }
  if (P13MarkerFired(c, self)) {
    guest::StackFrame frame(c);
    auto d = frame.New<Vec3f>();
    auto copy = frame.New<Vec3f>();
    const Vec3f o = PowerObjectPosition(c, owner), t = PowerObjectPosition(c, target);
    *d = {o.x - t.x, o.y - t.y, o.z - t.z};
    // The vector is normalised in place, and d is what is read back; copy only receives the second
    // result. It points from target to owner, so the target's heading uses it as it is and the
    // owner's uses it negated.
    math::kVec3fNormalize(c, d.address, copy.address);
    const Vec3f n = *d;
    P13SetHeading(c, target, kP13Atan2Angle16(c, n.y, n.x));
    P13TellAi(c, target, kP13Grabbed);
    P13SetHeading(c, owner, kP13Atan2Angle16(c, -n.y, -n.x));
    P13(self).marker = animation::kAnimationClipAddMarker(c, P13(self).animation, kP13GrabBurstTime(), 3);
    // From the next call on, held sends the marker test to the burst branch and stops the hero
    // from being turned.
    P13(self).held = 1;
  }
  const Vec3f at = PowerObjectPosition(c, target);
  guest::CallAt<guest::Thiscall, void(uint32_t, uint32_t, float, float, float)>(
      c, PowerObjectSlot(owner, kP13TurnSlot), owner, 0, at.x, at.y, at.z);
}
GUEST_ROUTINE(0xA8605, Power13Instance::UpdateGrab, guest::Thiscall);

// Deals one hit each time the marker fires and sets the next marker on the same clip. It goes over
// to the release when time is up, or when the target is gone or defeated.
void Power13Instance::UpdatePummel(X86Context& c, uint32_t self) {
  const uint32_t owner = P13(self).base.owner;
  // The empty handle is tested before the defeated state, which needs a real object.
  if (uint32_t(state::GameTick) >= P13(self).deadline || P13NoTarget(c, self) ||
      P13Defeated(c, P13Target(c, self))) {
    if (P13(self).marker) {
      animation::kAnimationClipClearMarker(c, P13(self).animation, P13(self).marker);
      P13(self).marker = 0;
    }
    const int32_t length = P13Play(c, self, kP13ReleaseName, 0x802);
    P13(self).state = 2;
    P13(self).deadline = uint32_t(state::GameTick) + uint32_t(length);
    return;
  }
  if (!P13(self).marker || !P13MarkerFired(c, self)) return;
  // Fetched before the hit because both the burst below and the next marker depend on it.
  const float t = Power13NextHitTime();
  if (!P13NoTarget(c, self)) {
    const uint32_t target = P13Target(c, self);
    const uint32_t name = P13(self).base.descriptor + kHeroPowerKeyName;
    const double s = kScaledValue(c, self);
    const int32_t level = mainloop::kEffectivePowerLevel(c, P13(self).base.level);
    // The upper damage bound is the scaled value times one plus the table value: 8 and 0.5 give 8
    // * 1.5 = 12, with 8 as the lower bound. Sum and product are each rounded in turn.
    const double amount = fpu::Round(
        c, s * fpu::Round(c, kP13One() + kStatTableGetNamed06(c, P13(self).base.descriptor + kHeroPowerStatTable, level)));
    const uint32_t kind = mainloop::kRollHeroPowerChance(c, owner, name) ? 0x121u : 0x21u;
    mainloop::kTryHeroPowerProc(c, target, owner, name);
    mainloop::kApplyDamage(c, target, owner, float(s), float(amount), kind, 0, 0, 0, kP13ZeroVector);
    // The time just fetched is that of the next hit, so equality with the first entry marks the
    // third hit of a cycle: hits one and two use burst 1, hit three uses burst 0.
    components::kSpawnBurstAtObject(c, owner, t == memory::LoadF32(kP13HitTimes) ? 0 : 1, 0, 0);
  }
  P13(self).marker = animation::kAnimationClipAddMarker(c, P13(self).animation, t, 3);
}
GUEST_ROUTINE(0xA886D, Power13Instance::UpdatePummel, guest::Thiscall);

// Lets the target go on the first call and clears held, so the AI hears the code once, while the
// power itself lasts until the release animation is over.
void Power13Instance::UpdateRelease(X86Context& c, uint32_t self) {
  if (!P13NoTarget(c, self) && P13(self).held) {
    const uint32_t target = P13Target(c, self);
    if (!P13Defeated(c, target)) P13TellAi(c, target, kP13Released);
    P13(self).held = 0;
  }
  if (uint32_t(state::GameTick) >= P13(self).deadline) P13End(c, self);
}
GUEST_ROUTINE(0xA8A16, Power13Instance::UpdateRelease, guest::Thiscall);

}  // namespace powers
