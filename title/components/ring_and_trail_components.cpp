// The follow trail and the particle ring components.
#include "title/components/ring_and_trail_components.h"

#include "host/runtime/fpu.h"
#include "host/runtime/game_data.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/entries.h"
#include "title/components/kind_support.h"
#include "title/components/pack_model.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace components {
namespace {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;
using math::Vec3f;

// The ring's first radius, radius step and height step: image words that the game objects,
// the view and the math constants declare.
constexpr guest::ImageConstant<float, 0x1B4FD4> kRingFirstRadius;
constexpr guest::ImageConstant<float, 0x1B49FC> kRingRadiusStep;
constexpr guest::ImageConstant<float, 0x1B4788> kRingHeightStep;
// The components' tick-to-seconds factor is the pack model objects' one.
constexpr auto kTickToTime = kPackTickToTime;
// The closing sound's pack and item stand in for the image's names.
GUEST_STAND_IN_TEXT(kRingClosingPack, 14, 0xA20A0, "Components");
// Found in the image: the closing sound's pack ParticleRingComponent's destructor hands FindPackItem.
GUEST_LOCATE(kRingClosingPack, 0, guest::InVirtual(kParticleRingComponentVtable, kDeletingDestructorSlot, guest::CallArgument(0, 0x53968, 1, 0).Of(1)));
GUEST_STAND_IN_TEXT(kRingClosingItem, 14, 0xA20C0, "RingEnd");
// Found in the image: the closing sound ParticleRingComponent's destructor hands FindPackItem.
GUEST_LOCATE(kRingClosingItem, 0, guest::InVirtual(kParticleRingComponentVtable, kDeletingDestructorSlot, guest::CallArgument(0, 0x53968, 1, 1).Of(1)));

constexpr guest::Global<uint32_t, 0x2AFD58> kRingGameTick;
constexpr uint32_t kTrailFlags = 2;

// The first two arguments receive the component's trailKind and trailLength. The returned handle
// goes into the component's trail field.
constexpr Entry<0x5EA1D, Cdecl,
                uint32_t(uint32_t a, uint32_t b, float width, uint32_t flags, int32_t red, int32_t green, int32_t blue,
                         int32_t alpha)>
    kTrailCreate;
// Takes the component alone, so the trail to extend has to be in its trail field before the call.
constexpr Entry<kFollowTrailAppendPointAt, Thiscall, void(uint32_t self)> kTrailAppendPoint;

uint32_t FollowTrailDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);
uint32_t ParticleRingDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags);

// Builds a trail from the look stored in the component, so kind, length, width and colour must be
// set first. It neither stores the new handle nor touches the old one; both callers assign the
// result to trail.
uint32_t NewTrail(X86Context& c, uint32_t self) {
  Ptr<FollowTrailComponent> k = self;
  return kTrailCreate(c, k->trailKind, k->trailLength, k->trailWidth, kTrailFlags, k->red, k->green, k->blue,
                      k->alpha);
}

// Bit 0 of flags asks for the memory to be freed as well. The returned self is then no more than
// an address and must not be read through.
uint32_t FollowTrailDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  memory::Store32(self, kFollowTrailComponentVtable);
  kReleaseTrail(c, Ptr<FollowTrailComponent>(self)->trail);
  kRegisteredObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

// Ends the held sound and plays the closing one at the owner. This also runs for a ring that was
// built but refused by its owner, so a failed attach can still be heard.
uint32_t ParticleRingDeletingDestructor(X86Context& c, uint32_t self, uint32_t flags) {
  Ptr<ParticleRingComponent> k = self;
  memory::Store32(self, kParticleRingComponentVtable);
  script::kStopSound(c, k->sound);
  // The owner handle lives in the base object, so it is resolved before kRegisteredObjectDestroy
  // tears the base down.
  const uint32_t owner = core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
  KindPlaySound(c, kRingClosingPack, kRingClosingItem, owner);
  // Undoes the handle set up in Construct; it has to happen while the component's memory still
  // exists.
  math::kReleaseLinks(c, self + offsetof(ParticleRingComponent, target));
  kRegisteredObjectDestroy(c, self);
  if (flags & 1) core::kOperatorDelete(c, self);
  return self;
}

}  // namespace

GUEST_VIRTUAL(kFollowTrailComponentVtable, kDeletingDestructorSlot, FollowTrailDeletingDestructor, guest::Thiscall);
GUEST_VIRTUAL(kParticleRingComponentVtable, kDeletingDestructorSlot, ParticleRingDeletingDestructor, guest::Thiscall);

// Stores the look first, then creates the trail from it, then appends points. Moving NewTrail
// above the field stores would create a trail from unset values.
uint32_t FollowTrailComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t tag,
                                         uint32_t trailKind, uint32_t trailLength, float trailWidth, int32_t red,
                                         int32_t green, int32_t blue, int32_t alpha, float sideWidth,
                                         float pointWeight) {
  kRegisteredObjectConstruct(c, self, owner);
  Ptr<FollowTrailComponent> k = self;
  k->base.vtable = kFollowTrailComponentVtable;
  k->flags = uint8_t(k->flags | 1);
  k->elapsed = 0.0f;
  k->tag = tag;
  k->trailKind = trailKind;
  k->trailLength = trailLength;
  k->trailWidth = trailWidth;
  k->red = red;
  k->green = green;
  k->blue = blue;
  k->alpha = alpha;
  k->sideWidth = sideWidth;
  k->pointWeight = pointWeight;
  k->trail = NewTrail(c, self);
  // A first trail starts with two appends, while one that replaces a full trail gets three in
  // AddPoint.
  kTrailAppendPoint(c, self);
  kTrailAppendPoint(c, self);
  return self;
}
GUEST_ROUTINE(kFollowTrailComponentConstructAt, FollowTrailComponent::Construct, guest::Thiscall);

// The component's update; the list's step record is not read.
uint8_t FollowTrailComponent::AddPoint(X86Context& c, uint32_t self, uint32_t) {
  // Adds one point while the trail has room, otherwise switches to a fresh trail with the same
  // look. Both paths return 0.
  Ptr<FollowTrailComponent> k = self;
  if (kTrailHasRoom(c, k->trail)) {
    kTrailAppendPoint(c, self);
    return 0;
  }
  // The full trail is left to expire with the trail system; only the new one is ours.
  k->trail = NewTrail(c, self);
  kTrailAppendPoint(c, self);
  kTrailAppendPoint(c, self);
  kTrailAppendPoint(c, self);
  return 0;
}
GUEST_ROUTINE(0x319D5, FollowTrailComponent::AddPoint, guest::Thiscall);

bool AttachFollowTrailComponent(X86Context& c, uint32_t owner, uint32_t tag, uint32_t trailKind, uint32_t trailLength,
                                float trailWidth, int32_t red, int32_t green, int32_t blue, int32_t alpha,
                                float sideWidth, float pointWeight) {
  // The lambda runs when a new component is needed. An owner that already has a trail keeps it
  // with its first colours, and the call returns false.
  return AttachGetOrAddUnchecked(c, owner, ImageClassType(kFollowTrailComponentVtable), sizeof(FollowTrailComponent),
                                 [&](uint32_t at) {
                                   return FollowTrailComponent::Construct(c, at, owner, tag, trailKind, trailLength,
                                                                          trailWidth, red, green, blue, alpha,
                                                                          sideWidth, pointWeight);
                                 });
}
GUEST_ROUTINE(kAttachFollowTrailComponentAt, AttachFollowTrailComponent, guest::Cdecl);

// Takes over the sound handle: from here on the destructor stops it. The duration counts game
// ticks.
uint32_t ParticleRingComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t target,
                                          int32_t duration, uint32_t param3, float rate, uint32_t effectA,
                                          uint32_t effectB, uint32_t effectC, int32_t sound) {
  kRegisteredObjectConstruct(c, self, owner);
  Ptr<ParticleRingComponent> k = self;
  k->base.vtable = kParticleRingComponentVtable;
  k->flags = uint8_t(k->flags | 1);
  // Radius, height and angle are overwritten by the layout loop below; the rest of the particle
  // keeps these starting values.
  for (RingParticle& p : k->particles) p = {1.0f, 0.0f, 0, 0};
  ParticleGroupRef::Construct(c, self + offsetof(ParticleRingComponent, group));
  math::kObjectHandleInit(c, self + offsetof(ParticleRingComponent, target));
  // The sum is unsigned, so it wraps with the tick counter. At tick 1000 a duration of 100 gives
  // 1100.
  k->endTick = uint32_t(duration) + kRingGameTick.Get();
  k->param3 = param3;
  // Scales the rate by the tick-to-seconds factor, turning an amount per second into one per tick.
  // With a factor of 0.125, a rate of 1.0 is stored as 0.125.
  k->rate = float(fpu::Round(c, double(rate) * kTickToTime()));
  k->sound = sound;
  k->effectA = effectA;
  k->effectB = effectB;
  k->effectC = effectC;
  // Radius and height are running sums, rounded after each step. Replacing them with a
  // multiplication by the pair index could change the last bits.
  double r = kRingFirstRadius(), h = 0.0;
  for (uint32_t pair = 0; pair < 30; ++pair) {
    // Two neighbouring particles share a radius and height: pair 3 fills indexes 6 and 7.
    for (uint32_t i = 2 * pair; i < 2 * pair + 2; ++i) {
      k->particles[i].radius = float(r);
      k->particles[i].height = float(h);
      // One random draw per particle, in index order, keeping the low 16 bits. Adding or
      // reordering draws shifts what later users of the generator receive.
      k->particles[i].angle = uint16_t(math::kRandomNext(c));
    }
    r = fpu::Round(c, r + kRingRadiusStep());
    h = fpu::Round(c, h + kRingHeightStep());
  }
  math::kObjectHandleSet(c, self + offsetof(ParticleRingComponent, target), target);
  return self;
}
GUEST_ROUTINE(kParticleRingComponentConstructAt, ParticleRingComponent::Construct, guest::Thiscall);

bool AttachParticleRingComponent(X86Context& c, uint32_t owner, uint32_t target, int32_t duration, uint32_t param3,
                                 float rate, uint32_t effectA, uint32_t effectB, uint32_t effectC, int32_t sound) {
  // Tests bit 38 of the 64-bit state, which is 0x40 in its high word. Both refusals come before
  // anything is built, so the sound stays with the caller.
  if (KindHasState(c, owner, uint64_t(0x40) << 32)) return false;
  if (KindCallSlot(c, owner, 19) & (0x02 | 0x08 | 0x10)) return false;
  // Once the ring is built it owns the sound. If the owner then refuses it, its destructor stops
  // that sound and the caller must not count on it still playing.
  return AttachGetOrAdd(c, owner, kParticleRingComponentType, sizeof(ParticleRingComponent),
                        [&](uint32_t at) {
                          return ParticleRingComponent::Construct(c, at, owner, target, duration, param3, rate,
                                                                  effectA, effectB, effectC, sound);
                        });
}
GUEST_ROUTINE(kAttachParticleRingComponentAt, AttachParticleRingComponent, guest::Cdecl);

}  // namespace components
