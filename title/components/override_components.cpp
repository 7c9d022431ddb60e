// Owner-override components: the script hook that takes over the owner's high state bits and
// model hook, and the timed appearance component that records scale, property and render word;
// both put their owner back when they end.

#include "title/components/override_components.h"

#include "host/runtime/fpu.h"
#include "title/components/attach.h"
#include "title/components/burst_effect_components.h"
#include "title/components/component_classes.h"
#include "title/components/effect_support.h"
#include "title/components/entries.h"
#include "title/components/marker_components.h"
#include "title/components/slot_calls.h"
#include "title/core/game_object.h"
#include "title/core/progress.h"
#include "title/math/matrix.h"
#include "title/math/vector.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace components {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

namespace {

constexpr Entry<0x40A70, Cdecl,
                void(float x, float y, float z, float size, uint32_t a, uint32_t b, uint32_t cc, float value)>
    kTypedMSpawnEffectBurst;
constexpr Entry<kTypedComponentMFadeStepAt, Thiscall, void(uint32_t self)> kTypedMFadeStep;

// Bits 1 to 4 of the state mask's high word, the part that the script hook owns while attached.
// The other bits of that word belong to the owner and are passed through.
constexpr uint32_t kOverrideHighBits = 0x1E;
constexpr uint32_t kTypedMDefeated = 0x800000;
constexpr int32_t kTypedMParticleSteps = 10;
constexpr int32_t kTypedMPasses = 30;
constexpr int32_t kTypedMClosingSteps = 30;
constexpr uint32_t kTypedMHeroKind = 6;
constexpr int32_t kTypedMHeroEndState = 12;
constexpr uint32_t kTypedMPlayerSlotBytes = 184;
constexpr uint32_t kTypedMPlayerSlotHero = 0x6C;
constexpr uint32_t kTypedMHeroStateOffset = 1872;  // the hero's current state number
constexpr uint32_t kTypedMRestartPose = 18;
constexpr uint32_t kOverrideSlotModel = 35;
constexpr uint32_t kOverrideSlotHookHolder = 10;

// Resolves the owner through the handle in the base record, so that record has to be constructed
// first. Reapply asks again after calls into the owner in place of keeping the address.
uint32_t OverrideOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
}
// The object that holds the owner model's hook (owner slot 35, then slot 10).
uint32_t HookHolder(X86Context& c, uint32_t owner) {
  const uint32_t model = CallObjectSlot<uint32_t(uint32_t)>(c, owner, kOverrideSlotModel);
  return CallObjectSlot<uint32_t(uint32_t)>(c, model, kOverrideSlotHookHolder);
}

// Tears down the class's own state first, then leaves the base part and the flags to the shared
// routine; the other order would have Destroy read a record already torn down.
uint32_t ScriptHookDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  ScriptHookComponent::Destroy(c, self);
  return EarlyComponentDeletingDestructor(c, self, flags, ScriptHookComponentVtable());
}
uint32_t TypedMDeleting(X86Context& c, uint32_t self, uint32_t flags) {
  TypedComponentM::Destroy(c, self);
  return EarlyComponentDeletingDestructor(c, self, flags, TypedComponentMVtable());
}

const ComponentClass kScriptHookClass("ScriptHookComponent", kScriptHookTypeOffset,
                                      LocatedTypeRecord{kScriptHookComponentType},
                                      {{kDeletingDestructorSlot, &guest::Thunk<&ScriptHookDeleting, Thiscall>}});

const ComponentTypeRecord kTypedComponentMCompanion("TypedComponentMCompanion", kTypedComponentMCompanionTypeOffset);

}  // namespace

uint32_t TypedComponentMCompanionType() { return kTypedComponentMCompanion.typeId(); }

// The component list runs slot 1 each step with its step record, which the update does not read.
uint8_t TypedComponentMStep(X86Context& c, uint32_t self, uint32_t) {
  return TypedComponentM::Update(c, self) ? 1 : 0;
}
GUEST_VIRTUAL(kTypedComponentMVtable, kComponentStepSlot, TypedComponentMStep, Thiscall);
GUEST_VIRTUAL(kTypedComponentMVtable, kDeletingDestructorSlot, TypedMDeleting, Thiscall);

uint32_t ScriptHookComponentVtable() { return kScriptHookClass.vtable(); }
uint32_t TypedComponentMVtable() { return kTypedComponentMVtable; }

// Saves the owner's high bits and current hook before replacing either, so that Destroy has the
// found values to put back. The unnamed argument is not used.
uint32_t ScriptHookComponent::Construct(X86Context& c, uint32_t self, uint32_t owner, uint32_t, uint32_t stateBits,
                                        uint32_t value, uint32_t countSource) {
  kRegisteredObjectConstruct(c, self, owner);
  ScriptHookComponent& h = memory::Ref<ScriptHookComponent>(self);
  h.value = value;
  h.savedLowBits = 0;
  h.savedHighBits = 0;
  h.base.vtable = ScriptHookComponentVtable();
  kScriptRefWithWordConstruct(c, self + offsetof(ScriptHookComponent, savedHook));
  // A null countSource means the default of 128; otherwise the count is read once, here.
  h.count = countSource ? memory::Load32(countSource) : 128;
  const uint32_t target = OverrideOwner(c, self);
  const uint64_t mask = core::kGetStateMask(c, target);
  const uint32_t high = uint32_t(mask >> 32);
  // Traced with a high word of 0x106 and stateBits of 0xFF: 0x06 is saved, and the word written is
  // 0x1E | 0x100 = 0x11E. The low word goes back as it was read.
  h.savedHighBits = high & kOverrideHighBits;
  core::kSetStateMask(c, target, uint32_t(mask), (stateBits & kOverrideHighBits) | (high & ~kOverrideHighBits));
  // Slot 4 gives the hook in place now. It is copied before slot 3 below installs the new one, or
  // the saved hook would be the component's own callback.
  const uint32_t current = CallObjectSlot<uint32_t(uint32_t)>(c, HookHolder(c, target), 4);
  kScriptRefWithWordAssign(c, self + offsetof(ScriptHookComponent, savedHook), current);
  guest::StackFrame frame(c);
  // A temporary on the guest stack carries the callback word. It is released by hand once slot 3
  // has returned, so the holder cannot rely on this address later.
  const uint32_t hook = frame.Alloc(sizeof(ScriptRefWithWord));
  kScriptRefWithWordConstruct(c, hook);
  memory::Ref<ScriptRefWithWord>(hook).word = kScriptHookCallbackAt;
  CallObjectSlot<void(uint32_t, uint32_t)>(c, HookHolder(c, target), 3, hook);
  script::kScriptRefDtor(c, hook);
  return self;
}

// Undoes Construct in the owner, then releases the saved hook. The owner must still be reachable
// through the handle, as its mask and model are used without a null test.
void ScriptHookComponent::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, ScriptHookComponentVtable());
  const ScriptHookComponent& h = memory::Ref<ScriptHookComponent>(self);
  const uint32_t target = OverrideOwner(c, self);
  const uint64_t mask = core::kGetStateMask(c, target);
  // Only bits 1 to 4 are put back, so changes made to the other bits meanwhile survive: a current
  // high word of 0x101E with 0x06 saved gives 0x1006.
  core::kSetStateMask(c, target, uint32_t(mask) | h.savedLowBits,
                        h.savedHighBits | (uint32_t(mask >> 32) & ~kOverrideHighBits));
  CallObjectSlot<void(uint32_t, uint32_t)>(c, HookHolder(c, target), 3, self + offsetof(ScriptHookComponent, savedHook));
  script::kScriptRefDtor(c, self + offsetof(ScriptHookComponent, savedHook));
}

// An owner that already carries a ScriptHookComponent keeps it unchanged and the result is false,
// so a second caller's bits and value are dropped.
bool AttachScriptHookComponent(X86Context& c, uint32_t owner, uint32_t extraArg, uint32_t stateBits, uint32_t value,
                               uint32_t countSource) {
  return AttachGetOrAdd(c, owner, kScriptHookComponentType, sizeof(ScriptHookComponent), [&](uint32_t at) {
    return ScriptHookComponent::Construct(c, at, owner, extraArg, stateBits, value, countSource);
  });
}
GUEST_ROUTINE(kAttachScriptHookComponentAt, AttachScriptHookComponent, Cdecl);

// Only reads the owner: the render word, scale and radius are kept here for Reapply and Destroy.
// The caller adds the component to the owner itself.
uint32_t TypedComponentM::Construct(X86Context& c, uint32_t self, uint32_t owner, int32_t duration, float size) {
  kRegisteredObjectConstruct(c, self, owner);
  TypedComponentM& m = memory::Ref<TypedComponentM>(self);
  m.base.vtable = TypedComponentMVtable();
  m.counter = m.duration = duration;
  m.ended = m.spare = 0;
  kScriptRefWithWordConstruct(c, self + offsetof(TypedComponentM, hook));
  const uint32_t target = OverrideOwner(c, self);
  const uint32_t part = CallObjectSlot<uint32_t(uint32_t)>(c, target, core::kSlotRender);
  m.savedRenderWord = CallObjectSlot<uint32_t(uint32_t)>(c, part, 7);
  m.savedScale = float(CallObjectSlot<double(uint32_t)>(c, target, core::kSlotScale));
  m.savedProperty = float(CallObjectSlot<double(uint32_t)>(c, target, core::kSlotRadius));
  // A size at or below the minimum becomes the minimum, as does NaN, for which the comparison is
  // false. Reapply divides by this factor, so a positive minimum also keeps a zero size out of
  // that division.
  m.sizeFactor = size > kTypedComponentMMinimumSize() ? size : kTypedComponentMMinimumSize();
  return self;
}
GUEST_ROUTINE(kTypedComponentMConstructAt, TypedComponentM::Construct, Thiscall);

void TypedComponentM::Destroy(X86Context& c, uint32_t self) {
  memory::Store32(self, TypedComponentMVtable());
  const TypedComponentM& m = memory::Ref<TypedComponentM>(self);
  const uint32_t target = OverrideOwner(c, self);
  CallObjectSlot<void(uint32_t, float)>(c, target, 14, m.savedScale);
  CallObjectSlot<void(uint32_t, float)>(c, target, 4, m.savedProperty);
  if (const uint32_t companion = FindComponent(c, target, TypedComponentMCompanionType()))
    DeleteComponent(c, companion);
  script::kScriptRefDtor(c, self + offsetof(TypedComponentM, hook));
}

namespace {

// k runs from 0 to 4: 0 and 1 serve the opening particles, 2 to 4 the closing burst. Template 2
// lies 2 * 0x58 = 0xB0 bytes past the base.
uint32_t TypedMTemplate(uint32_t k) { return kTypedComponentMTemplates + k * kTypedComponentMTemplateBytes; }

// True when the global mode is on and a player of hero kind 6 is defeated or in state 12.
bool TypedMHeroEnded(X86Context& c) {
  if (GlobalModeByte.Get() == 0) return false;
  for (int32_t i = 0; i < state::PlayerCount.Get(); ++i) {
    const uint32_t slot = state::kPlayerSlots + kTypedMPlayerSlotBytes * uint32_t(i);
    const uint32_t hero = memory::Load32(slot + kTypedMPlayerSlotHero);
    if (hero == 0 || memory::Load32(slot) != kTypedMHeroKind) continue;
    if ((uint32_t(core::kGetStateMask(c, hero)) & kTypedMDefeated) ||
        int32_t(memory::Load32(hero + kTypedMHeroStateOffset)) == kTypedMHeroEndState)
      return true;
  }
  return false;
}

// The opening particles: 30 passes from a point above the owner that wanders a random step
// each pass; the first template on even passes along a drooping random direction, the second
// on every pass.
void TypedMParticles(X86Context& c, uint32_t owner) {
  math::Vec3f point = memory::Ref<math::Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotPosition));
  point.z = float(fpu::Round(c, point.z + CallObjectSlot<double(uint32_t)>(c, owner, core::kSlotHeight)));
  const double directionScale = kTypedComponentMDirectionScale(), stepScale = kTypedComponentMStepScale();
  for (int32_t pass = 0; pass < kTypedMPasses; ++pass) {
    // The draws have a fixed order in each pass: the direction, the drop, then the step.
    // Reordering them would give other particles for the same random sequence.
    const math::Vec3f a = DrawRandomVector<0x22C99>(c);
    // Only the low 16 bits of the draw count: a draw of 0x70100 gives 0x100 = 256, and with a
    // scale of 1/65536 and a base of 0.25 the drop is 0.25390625.
    const double drop =
        fpu::Round(c, fpu::Round(c, double(math::kRandomNext(c) & 0xFFFF) * kTypedComponentMDropScale()) +
                   kTypedComponentMDropBase());
    const math::Vec3f direction = {float(fpu::Round(c, a.x * directionScale)), float(fpu::Round(c, a.y * directionScale)),
                                   float(fpu::Round(c, fpu::Round(c, a.z * directionScale) - drop))};
    const math::Vec3f b = DrawRandomVector<0x22C99>(c);
    // The point moves before it is used, so even the first particle is one random step away from
    // the raised position. Each product is rounded before the sum, and regrouping could change the
    // last bits.
    point = {float(fpu::Round(c, point.x + fpu::Round(c, b.x * stepScale))),
             float(fpu::Round(c, point.y + fpu::Round(c, b.y * stepScale))),
             float(fpu::Round(c, point.z + fpu::Round(c, b.z * stepScale)))};
    if (pass % 2 == 0) EmitParticle(c, TypedMTemplate(0), point, direction);
    EmitParticle(c, TypedMTemplate(1), point, memory::Ref<math::Vec3f>(kSharedZeroVectorAt));
  }
}

}  // namespace

// Returns false only on the first path. The path that fades to its end deletes the component and
// still returns true, so true does not tell a caller that self is alive.
bool TypedComponentM::Update(X86Context& c, uint32_t self) {
  if (TypedMHeroEnded(c)) {
    Reapply(c, self);
    DeleteComponent(c, self);
    return false;
  }
  TypedComponentM& m = memory::Ref<TypedComponentM>(self);
  // The count before this step's decrement decides, so that the particles run ten steps.
  const int32_t before = m.counter;
  // Traced for a duration of 100: before runs 100, 99 and so on, and the test below holds from 100
  // down to 91, which is ten steps. A duration of 5 gives a bound of -5, so all five steps emit.
  m.counter = before - 1;
  if (before > m.duration - kTypedMParticleSteps) TypedMParticles(c, OverrideOwner(c, self));
  if (!m.ended && (m.counter <= 0 || (uint32_t(core::kGetStateMask(c, OverrideOwner(c, self))) & kTypedMDefeated))) {
    const math::Vec3f p =
        memory::Ref<math::Vec3f>(CallObjectSlot<uint32_t(uint32_t)>(c, OverrideOwner(c, self), core::kSlotPosition));
    kTypedMSpawnEffectBurst(c, p.x, p.y, p.z, kTypedComponentMBurstSize(), TypedMTemplate(2), TypedMTemplate(3),
                            TypedMTemplate(4), 0.0f);
    m.ended = 1;
    // The counter now serves the closing phase. Thirty further steps bring it from 30 to 0, and
    // the fade also runs in this step, which makes 31 fades.
    m.counter = kTypedMClosingSteps;
    Reapply(c, self);
  }
  if (m.ended) {
    kTypedMFadeStep(c, self);
    if (m.counter < 1) DeleteComponent(c, self);
  }
  return true;
}
GUEST_ROUTINE(kTypedComponentMUpdateAt, TypedComponentM::Update, Thiscall);

void TypedComponentM::Reapply(X86Context& c, uint32_t self) {
  // Read at entry, before the resets and the definition reload, so the pose restart below rests on
  // the state the owner came in with.
  const bool defeated = uint32_t(core::kGetStateMask(c, OverrideOwner(c, self))) & kTypedMDefeated;
  uint32_t owner = OverrideOwner(c, self);
  CallObjectSlot<void(uint32_t)>(c, CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotRender), 0);
  kCallObjectHooks(c, OverrideOwner(c, self));
  owner = OverrideOwner(c, self);
  CallObjectSlot<void(uint32_t)>(c, CallObjectSlot<uint32_t(uint32_t)>(c, owner, 39), 0);
  // The owner's own definition, by its definition name.
  owner = OverrideOwner(c, self);
  const uint32_t key = memory::Ref<core::GameObject>(owner).name;
  kReadDefinitionProperties(c, owner, key);
  kReadDefinitionControllerParams(c, OverrideOwner(c, self), key);
  kLoadDefinitionResources(c, OverrideOwner(c, self), key);
  owner = OverrideOwner(c, self);
  const TypedComponentM& m = memory::Ref<TypedComponentM>(self);
  // Written after the definition has been loaded again, so the recorded word is the one that
  // stands.
  CallObjectSlot<void(uint32_t, uint32_t)>(c, CallObjectSlot<uint32_t(uint32_t)>(c, owner, core::kSlotRender), 8,
                                           m.savedRenderWord);
  if (defeated) {
    guest::StackFrame frame(c);
    auto transform = frame.New<math::Matrix43>();
    transform->m[0][0] = transform->m[1][1] = transform->m[2][2] = 1.0f;
    const uint32_t model = CallObjectSlot<uint32_t(uint32_t)>(c, OverrideOwner(c, self), kOverrideSlotModel);
    const uint32_t poser = CallObjectSlot<uint32_t(uint32_t)>(c, model, 6);
    CallObjectSlot<void(uint32_t, uint32_t, uint32_t)>(c, poser, 1, kTypedMRestartPose, transform.address);
  }
  // The motion values: the current one written back, the full one divided by the size factor.
  auto values = [&] { return CallObjectSlot<uint32_t(uint32_t)>(c, OverrideOwner(c, self), 40); };
  // Both values are read before either is written. With a current value of 5, a full value of 6
  // and a size factor of 2, 5 is written back and the full value becomes 3.
  const double current = CallObjectSlot<double(uint32_t)>(c, values(), 9);
  const double full = CallObjectSlot<double(uint32_t)>(c, values(), 7);
  const double inverse = fpu::Round(c, 1.0 / m.sizeFactor);
  CallObjectSlot<void(uint32_t, float)>(c, values(), 10, float(current));
  CallObjectSlot<void(uint32_t, float)>(c, values(), 8, float(fpu::Round(c, full * inverse)));
  const uint32_t model = CallObjectSlot<uint32_t(uint32_t)>(c, OverrideOwner(c, self), kOverrideSlotModel);
  CallObjectSlot<void(uint32_t, uint32_t)>(c, CallObjectSlot<uint32_t(uint32_t)>(c, model, 8), 3,
                                           self + offsetof(TypedComponentM, hook));
}
GUEST_ROUTINE(kTypedComponentMReapplyAt, TypedComponentM::Reapply, Thiscall);

}  // namespace components
