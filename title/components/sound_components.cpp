// The sound-holding components: construction, attach functions, destruction and the segment
// damage component's update.
#include "title/components/sound_components.h"

#include "host/runtime/fpu.h"
#include "host/runtime/game_data.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/entries.h"
#include "title/components/segment_effects.h"
#include "host/runtime/trap.h"
#include "title/core/game_object.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"
#include "title/main/entries.h"
#include "title/components/stand_in_templates.h"
#include "title/core/missing_items.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Thiscall;
using math::Vec3f;

// The loop sounds' pack and items and the update's constants stand in for the image's data.
GUEST_STAND_IN_TEXT(kSoundComponentPack, 14, 0xA0A40, "Components");
GUEST_STAND_IN_TEXT(kLoopSoundItem, 14, 0xA0A60, "LoopSound");
GUEST_STAND_IN_TEXT(kDamageLoopSoundItem, 14, 0xA0A80, "DamageLoop");
// Found in the image: the pack and item each class's constructor hands FindPackItem. A get-or-add
// attach routine looks for the class's component, allocates one, constructs it and adds it: the
// constructor is the third of its four calls of the title's code.
constexpr guest::Locator InGetOrAddConstructor(uint32_t attach, guest::Locator l) {
  l.routine = attach;
  return l.ThroughCall(3, 4);
}
// The last number picks the argument of the call: 0 is the pack and 1 is the item. The pack is
// looked up only through the loop sound's constructor, and both classes use it.
GUEST_LOCATE(kSoundComponentPack, 0,
             InGetOrAddConstructor(kAttachLoopSoundComponentAt, guest::CallArgument(0, 0x53968, 1, 0).Of(1)));
GUEST_LOCATE(kLoopSoundItem, 0,
             InGetOrAddConstructor(kAttachLoopSoundComponentAt, guest::CallArgument(0, 0x53968, 1, 1).Of(1)));
GUEST_LOCATE(kDamageLoopSoundItem, 0,
             InGetOrAddConstructor(kAttachSegmentDamageComponentAt, guest::CallArgument(0, 0x53968, 1, 1).Of(1)));
GUEST_STAND_IN_VALUE(float, kDamageSegmentParamA, 14, 0xA0AA0, 1.0f);
GUEST_STAND_IN_VALUE(float, kDamageSegmentParamB, 14, 0xA0AA4, 1.0f);
GUEST_STAND_IN_VALUE(float, kDamageSparkSide, 14, 0xA0AA8, 1.0f);
GUEST_STAND_IN_VALUE(float, kDamageSparkLift, 14, 0xA0AAC, 1.0f);
GUEST_STAND_IN_VALUE(float, kDamageSparkEcho, 14, 0xA0AB0, 0.5f);
GUEST_STAND_IN_VALUE(float, kDamageThreshold, 14, 0xA0AB4, 0.0f);
GUEST_STAND_IN_VALUE(float, kDamageAmountFactor, 14, 0xA0AB8, 1.0f);
GUEST_STAND_IN_TEMPLATES(kDamageSparkTemplate, 14, 0xA0AC0, 1);
GUEST_STAND_IN_TEMPLATES(kDamageEchoTemplate, 14, 0xA0B20, 1);

constexpr guest::Global<uint32_t, 0x2AFD58> kSoundComponentsGameTick;
constexpr uint32_t kSectionTries = 5;
constexpr uint32_t kSegmentDamageKind = 0x40;
// The plain kind 0x40 with bit 0x4000000 added.
constexpr uint32_t kSegmentDamageMarkKind = 0x4000040;

double SRnd(const X86Context& c, double v) { return fpu::Round(c, v); }

uint32_t Slot(X86Context& c, uint32_t object, uint32_t slot) {
  return guest::CallAt<Thiscall, uint32_t(uint32_t)>(c, core::VirtualSlot(object, slot), object);
}

// The owner is kept as a handle in the base, so it is resolved again on each call instead of being
// stored as an address.
uint32_t OwnerOf(X86Context& c, uint32_t component) {
  return core::kObjectHandleGet(c, component + offsetof(RegisteredObject, owner));
}

// Both constructors come through here and differ only in the item; they store the returned sound
// number, which the destructor later needs to stop the loop.
int32_t StartHeldLoop(X86Context& c, uint32_t owner, uint32_t item) {
  const int32_t sound = script::kPlaySound(c, core::FindExpectedSample(c, "components", kSoundComponentPack, item), owner, 1.0f);
  return sound;
}

// Declared ahead because the class tables below name these two functions, while their bodies need
// the tables' addresses.
uint32_t LoopSoundDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
uint32_t SegmentDamageDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);

const ComponentClass kLoopSoundClass("LoopSoundComponent", kLoopSoundTypeOffset,
                                     LocatedTypeRecord{kLoopSoundComponentTypeId},
                                     {{kDeletingDestructorSlot, &guest::Thunk<&LoopSoundDeletingDestructor, Thiscall>}});
// Unlike the loop sound's table, this one also replaces the step slot, which is how Update comes
// to run.
const ComponentClass kSegmentDamageClass(
    "SegmentDamageComponent", kSegmentDamageTypeOffset, LocatedTypeRecord{kSegmentDamageComponentType},
    {{kComponentStepSlot, &guest::Thunk<&SegmentDamageComponent::Update, Thiscall>},
     {kDeletingDestructorSlot, &guest::Thunk<&SegmentDamageDeletingDestructor, Thiscall>}});

// Both classes: the table, the sound stopped, the handle released, then the base. The two
// classes keep their handle and sound at different places.
void DestroySoundComponent(X86Context& c, uint32_t self, uint32_t table, uint32_t handle, uint32_t sound) {
  // The offsets are counted from self, so one body serves both layouts. The sound number and the
  // handle must be used before the base is destroyed, which therefore comes last.
  memory::Store32(self, table);
  script::kStopSound(c, int32_t(memory::Load32(self + sound)));
  math::kReleaseLinks(c, self + handle);
  kRegisteredObjectDestroy(c, self);
}

uint32_t LoopSoundDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  DestroySoundComponent(c, self, kLoopSoundClass.vtable(), offsetof(LoopSoundComponent, target),
                        offsetof(LoopSoundComponent, sound));
  // Bit 0 of the flags asks for the memory to be freed as well; without it the object is only torn
  // down. The returned address is just a number once the block is freed.
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

uint32_t SegmentDamageDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  DestroySoundComponent(c, self, kSegmentDamageClass.vtable(), offsetof(SegmentDamageComponent, source),
                        offsetof(SegmentDamageComponent, sound));
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

// A random eligible section, or -1 after five refused draws.
int32_t PickSection(X86Context& c, uint32_t model, int32_t end) {
  // The section bits must have been built for this model and end must not be 0, as it is the
  // divisor. A draw of 17 with end 5 tries section 2. The limit on tries keeps a model with few or
  // no eligible sections from holding up the update.
  for (uint32_t tries = 0; tries < kSectionTries; ++tries) {
    const int32_t n = runtime::RemainderSigned(c, int32_t(math::kRandomNext(c)), end);
    if (core::kTestModelSectionBit(c, model, uint32_t(n))) return n;
  }
  return -1;
}

Vec3f SectionPoint(X86Context& c, uint32_t owner, uint32_t model, int32_t n) {
  guest::StackFrame frame(c);
  // The point is written to guest memory in this frame and returned by value, since the frame's
  // space is given up on return.
  auto out = frame.New<Vec3f>();
  const uint32_t pose = Slot(c, owner, core::kSlotAnimation);
  // Copied out at once, so the calls that follow cannot change the position in use.
  const Vec3f p = memory::Ref<Vec3f>(Slot(c, owner, core::kSlotPosition));
  // The low 16 bits are read as a signed number: 0xC000 becomes -16384.
  const int32_t heading = int16_t(Slot(c, owner, core::kSlotHeading));
  const float scale = float(guest::CallAt<Thiscall, double(uint32_t)>(c, core::VirtualSlot(owner, core::kSlotScale), owner));
  core::kModelSectionPointPlaced(c, model, pose, p.x, p.y, p.z, heading, n, out.address, 0, 0, scale);
  return *out;
}

}  // namespace

uint32_t LoopSoundComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t value, uint32_t target) {
  kRegisteredObjectConstruct(c, self, owner);
  Ptr<LoopSoundComponent> k = self;
  k->base.vtable = kLoopSoundClass.vtable();
  k->counter = 0;
  k->value = value;
  // Both ticks start equal, at the moment of construction.
  k->startTick = k->lastTick = kSoundComponentsGameTick.Get();
  math::kObjectHandleInit(c, self + offsetof(LoopSoundComponent, target));
  // -1 marks that no sound is held yet; the real number replaces it once the loop has been
  // started.
  k->sound = -1;
  // The handle has to be initialised before it is set, as the block is fresh memory.
  math::kObjectHandleSet(c, self + offsetof(LoopSoundComponent, target), target);
  k->sound = StartHeldLoop(c, owner, kLoopSoundItem);
  script::kHoldSound(c, k->sound);
  return self;
}
GUEST_ROUTINE(kLoopSoundComponentConstructAt, LoopSoundComponent::Construct, guest::Thiscall);

uint32_t SegmentDamageComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, float damage,
                                           int32_t duration, uint32_t source, int32_t blue, int32_t green,
                                           int32_t red) {
  kRegisteredObjectConstruct(c, self, owner);
  Ptr<SegmentDamageComponent> k = self;
  k->base.vtable = kSegmentDamageClass.vtable();
  // The duration is counted in updates, and Update lowers it by one each time.
  k->counter = duration;
  k->damage = damage;
  k->startTick = kSoundComponentsGameTick.Get();
  // The colour comes blue first; the attach function and AddSegment keep the same order, so a
  // change to one must be made in all of them.
  k->blue = blue;
  k->green = green;
  k->red = red;
  math::kObjectHandleInit(c, self + offsetof(SegmentDamageComponent, source));
  k->sound = -1;
  k->stateWords[3] = k->stateWords[5] = k->stateWords[7] = 0;
  math::kObjectHandleSet(c, self + offsetof(SegmentDamageComponent, source), source);
  k->sound = StartHeldLoop(c, owner, kDamageLoopSoundItem);
  script::kHoldSound(c, k->sound);
  return self;
}
GUEST_ROUTINE(kSegmentDamageComponentConstructAt, SegmentDamageComponent::Construct, guest::Thiscall);

bool AttachLoopSoundComponent(X86Context& c, uint32_t owner, uint32_t value, uint32_t target) {
  // The constructor runs only for a newly allocated block. An owner that already has this
  // component keeps it with its old value and target.
  return AttachGetOrAdd(c, owner, kLoopSoundComponentTypeId, sizeof(LoopSoundComponent), [&](uint32_t at) {
    return LoopSoundComponent::Construct(c, at, owner, value, target);
  });
}
GUEST_ROUTINE(kAttachLoopSoundComponentAt, AttachLoopSoundComponent, guest::Cdecl);

bool AttachSegmentDamageComponent(X86Context& c, uint32_t owner, float damage, int32_t duration, uint32_t source,
                                  int32_t blue, int32_t green, int32_t red) {
  // Attaching again while the component lives does not renew its damage, duration, source or
  // colour.
  return AttachGetOrAdd(c, owner, kSegmentDamageComponentType, sizeof(SegmentDamageComponent),
                        [&](uint32_t at) {
                          return SegmentDamageComponent::Construct(c, at, owner, damage, duration, source, blue,
                                                                   green, red);
                        });
}
GUEST_ROUTINE(kAttachSegmentDamageComponentAt, AttachSegmentDamageComponent, guest::Cdecl);

// The component list hands every component the frame's step record; this one does not read it.
uint8_t SegmentDamageComponent::Update(X86Context& c, uint32_t self, uint32_t) {
  const uint32_t owner = OwnerOf(c, self);
  const uint32_t render = Slot(c, owner, core::kSlotRender);
  const uint32_t model = Slot(c, render, 1);
  const int32_t end = core::kModelSectionEnd(c, model);
  // Without sections there is nothing to pick, and end would be a zero divisor. This return comes
  // before the countdown, so such an update uses up none of the duration.
  if (end == 0) return 1;
  // PickSection tests these bits, so they must be built before the two draws.
  core::kBuildModelSectionBits(c, model, 0xFFFFFFFFu, 0xFFFFFFFFu);
  const int32_t a = PickSection(c, model, end);
  // The second draw is independent of the first and may pick the same section, in which case both
  // ends of the segment lie at one point.
  const int32_t b = PickSection(c, model, end);
  Ptr<SegmentDamageComponent> k = self;
  // If either draw failed, the segment, the sparks and the damage are all skipped for this update,
  // but the countdown below still runs.
  if (a >= 0 && b >= 0) {
    // AddSegment and the emitter take guest addresses, so the vectors live in a guest stack frame.
    guest::StackFrame frame(c);
    auto pointA = frame.New<Vec3f>();
    auto pointB = frame.New<Vec3f>();
    *pointA = SectionPoint(c, owner, model, a);
    *pointB = SectionPoint(c, owner, model, b);
    SegmentEffectManager::AddSegment(c, GetSegmentEffectManager(c), pointA.address, pointB.address, 1, 200,
                                     kDamageSegmentParamA(), kDamageSegmentParamB(), k->blue, k->green, k->red,
                                     owner);
    auto v = frame.New<Vec3f>();
    auto at = frame.New<Vec3f>();
    kRandomPointInUnitSphere(c, v.address);
    const double side = kDamageSparkSide();
    v->x = float(SRnd(c, double(v->x) * side));
    v->y = float(SRnd(c, double(v->y) * side));
    // The lift is added to z alone and after the scaling: with a side factor of 2 and a lift of 1,
    // a z of 0.5 becomes 2.
    v->z = float(SRnd(c, SRnd(c, double(v->z) * side) + kDamageSparkLift()));
    // The scaled vector does double duty: added to the owner's position it gives the spark's
    // place, and it is also passed to the emitter by itself.
    const Vec3f p = memory::Ref<Vec3f>(Slot(c, owner, core::kSlotPosition));
    *at = {float(SRnd(c, double(p.x) + v->x)), float(SRnd(c, double(p.y) + v->y)), float(SRnd(c, double(p.z) + v->z))};
    script::kEmit(c, kDamageSparkTemplate, at.address, v.address, 0.0f);
    // Draws that are multiples of 10 add a second spark at the same place, with the vector scaled
    // once more.
    if (runtime::RemainderSigned(c, int32_t(math::kRandomNext(c)), 10) == 0) {
      const double echo = kDamageSparkEcho();
      *v = {float(SRnd(c, double(v->x) * echo)), float(SRnd(c, double(v->y) * echo)), float(SRnd(c, double(v->z) * echo))};
      script::kEmit(c, kDamageEchoTemplate, at.address, v.address, 0.0f);
    }
    const int32_t tick = int32_t(kSoundComponentsGameTick.Get());
    if (core::kGetStateMask(c, owner) & 0x800000u) {
      // This state ends the component early: the countdown below finds 0 and deletes it in this
      // same update, with no damage dealt.
      k->counter = 0;
    } else if (runtime::RemainderSigned(c, tick, 15) == 0) {
      // Subtracted as unsigned, so the distance stays right when the tick wraps: from 0xFFFFFFF6
      // to 5 is 15.
      const int32_t since = int32_t(uint32_t(tick) - k->startTick);
      // Reached only on ticks divisible by 15, so both conditions must meet. A start at tick 30
      // gives the marked kind at 150 and 270; a start at 31 gives 119 at tick 150, and so the
      // plain kind.
      const uint32_t kind =
          runtime::RemainderSigned(c, since, 120) == 0 ? kSegmentDamageMarkKind : kSegmentDamageKind;
      if (k->damage > kDamageThreshold()) {
        const float amount = float(SRnd(c, double(k->damage) * kDamageAmountFactor()));
        // The source is resolved from its handle at the moment of the hit, not remembered from the
        // attach.
        const uint32_t attacker = core::kObjectHandleGet(c, self + offsetof(SegmentDamageComponent, source));
        mainloop::kApplyDamage(c, owner, attacker, amount, amount, kind, 0, 0, 0, 0);
      }
    }
  }
  const int32_t before = k->counter;
  k->counter = before - 1;
  // Testing the value from before the decrement makes a duration of 3 last three updates, with the
  // deletion in the third; 0 or less ends at the first. The deletion comes last because k refers
  // into the component.
  if (before <= 1) DeleteComponent(c, self);
  return 1;
}

}  // namespace components
