// The tint component's build-up: repeated refreshes add to a build-up value that decays while
// the component waits; once it reaches the threshold the component fades its owner's colour
// toward a fixed colour and back, throws particles from the owner's model and ends with its
// steps. Also the factory of the timed appearance component.

#include "title/components/build_up_components.h"

#include <bit>

#include "host/runtime/fpu.h"
#include "host/runtime/trap.h"
#include "title/components/attach.h"
#include "title/components/component_classes.h"
#include "title/components/debris_burst.h"
#include "title/components/effect_support.h"
#include "title/components/entries.h"
#include "title/components/kind_holder_component.h"
#include "title/components/override_components.h"
#include "title/components/particle_fountain.h"
#include "title/components/slot_calls.h"
#include "title/components/tint_component.h"
#include "title/core/game_object.h"
#include "title/libs/entries.h"
#include "title/math/matrix.h"
#include "title/math/entries.h"
#include "title/core/entries.h"
#include "title/script/entries.h"

namespace components {

using guest::Cdecl;
using guest::Entry;
using guest::Thiscall;

namespace {

// Called only once the component is on its owner's list; see AttachTypedComponentM.
constexpr Entry<kTypedComponentMStartAt, Thiscall, void(uint32_t self)> kBuildUpTypedMStart;
constexpr guest::Global<uint32_t, 0x2AFD58> kBuildUpGameTick;

// This mask and the next apply to the upper half of the 64-bit state mask, after a shift right by
// 32. Those for 0x800000 and 0x200000 apply to the lower half.
constexpr uint32_t kBuildUpNoEntryHigh = 0x40;    // bit 38
constexpr uint32_t kBuildUpFactorHigh = 0x10;     // bit 36
constexpr uint32_t kBuildUpDefeated = 0x800000;
constexpr uint32_t kBuildUpNoParticles = 0x200000;
constexpr uint32_t kBuildUpAiFlag = 8;
constexpr int32_t kBuildUpBurstLimit = 25;
constexpr int32_t kBuildUpPoseHeading = -0x4000;

uint32_t BuildUpOwner(X86Context& c, uint32_t self) {
  return core::kObjectHandleGet(c, self + offsetof(RegisteredObject, owner));
}
uint32_t BuildUpSlot(X86Context& c, uint32_t object, uint32_t slot) {
  return CallObjectSlot<uint32_t(uint32_t)>(c, object, slot);
}

// The one-time reaction: the owner's AI flag 8, its attachment flags with bit 0 raised, and
// the companion burst.
void BuildUpReact(X86Context& c, uint32_t owner) {
  // The holder is two calls away: the owner gives its animation member, whose slot 6 gives the
  // object that takes the flag.
  const uint32_t holder = BuildUpSlot(c, BuildUpSlot(c, owner, core::kSlotAnimation), 6);
  CallObjectSlot<void(uint32_t, uint32_t, uint32_t)>(c, holder, 6, owner, kBuildUpAiFlag);
  const uint32_t first = BuildUpSlot(c, owner, core::kSlotAttachment);
  const uint32_t second = BuildUpSlot(c, owner, core::kSlotAttachment);
  // The present flags are read and only bit 0 is added, so the others survive: 4 becomes 5.
  CallObjectSlot<void(uint32_t, uint32_t)>(c, second, 3, BuildUpSlot(c, first, 2) | 1u);
  kAttachTypedComponentG(c, owner, kBurstLevel());
}

// Sets the current colour for one active step. While more than kBuildUpFadeWindow steps remain it
// goes from the start colour to the target, paced by auxWord; after that it goes back, paced by
// the steps remaining. With a rate of 1/15, a channel starting at 17 with target 60 and auxWord 3
// gets the factor 0.2 and 17 + 43 * 0.2 = 25.6, stored as 25.
void BuildUpFadeColour(const X86Context& c, TypedComponentL& t) {
  if (t.remaining > kBuildUpFadeWindow) {
    double g = fpu::Round(c, double(int32_t(t.auxWord)) * double(kBuildUpFadeRate()));
    // Without the clamp the colour would run past the target once auxWord exceeds the reciprocal
    // of the rate.
    if (g > 1.0) g = 1.0;
    for (int i = 0; i < 4; ++i) {
      // The channels are stored unsigned; the difference to the target may be negative, so it is
      // taken in signed integers.
      const int32_t start = int32_t(t.startColour[i]);
      const double step = fpu::Round(c, double(kBuildUpTarget[i] - start) * g);
      t.currentColour[i] = uint32_t(fpu::Truncate(fpu::Round(c, double(start) + step)));
    }
    // Advanced after use, so a count of 0 yields the start colour itself. It stands still during
    // the fade back, and goes on from there if a refresh lifts the remaining steps above the
    // window again.
    t.auxWord += 1;
  } else {
    // The factor is 0 with 15 steps remaining, which still shows the target, 1/3 with 10 at a rate
    // of 1/15, and reaches the start colour as the steps run out.
    double g = fpu::Round(c, double(kBuildUpFadeWindow - t.remaining) * double(kBuildUpFadeRate()));
    if (g > 1.0) g = 1.0;
    for (int i = 0; i < 4; ++i) {
      const double step = fpu::Round(c, double(int32_t(t.startColour[i]) - kBuildUpTarget[i]) * g);
      t.currentColour[i] = uint32_t(fpu::Truncate(fpu::Round(c, step + double(kBuildUpTarget[i]))));
    }
  }
}

// The owner's world matrix: its own, or the one its parent gives for the attachment.
void BuildUpWorldMatrix(X86Context& c, uint32_t owner, uint32_t matrix) {
  const uint32_t attachment = BuildUpSlot(c, owner, core::kSlotAttachment);
  const uint32_t handle = BuildUpSlot(c, attachment, 5);
  // Slot 5 gives the address of a handle, not an object. A zero word there means no parent, and
  // the handle must not be resolved.
  if (memory::Load32(handle) == 0) {
    kGetAttachedWorldMatrix(c, owner, matrix);
    return;
  }
  const uint32_t parent = core::kObjectHandleGet(c, handle);
  const uint32_t source = BuildUpSlot(c, parent, 36);
  CallObjectSlot<void(uint32_t, uint32_t)>(c, source, 11, matrix);
}

void BuildUpThrowParticles(X86Context& c, uint32_t owner) {
  const uint32_t model = BuildUpSlot(c, BuildUpSlot(c, owner, core::kSlotRender), 1);
  const int32_t n = core::kModelSectionEnd(c, model);
  // Besides having nothing to draw from, a model without sections would make n a divisor of 0
  // below. The state bit is the one Update raises when a defeated owner bursts.
  if (n < 1 || (uint32_t(core::kGetStateMask(c, owner)) & kBuildUpNoParticles)) return;
  // The routines called below take guest addresses, so the matrix and the vectors have to live on
  // the guest stack.
  guest::StackFrame frame(c);
  auto world = frame.New<math::Matrix43>();
  BuildUpWorldMatrix(c, owner, world.address);
  for (int k = 0; k < 2; ++k) {
    // The low 16 bits are never negative as a signed value, so the index falls in 0 to n - 1:
    // 0x10023 with 10 sections gives 35 % 10 = 5.
    const int32_t idx = runtime::RemainderSigned(c, int32_t(math::kRandomNext(c) & 0xFFFF), n);
    auto p = frame.New<math::Vec3f>();
    auto work = frame.New<uint32_t>();
    const float s = float(CallObjectSlot<double(uint32_t)>(c, owner, core::kSlotScale));
    const uint32_t source = BuildUpSlot(c, BuildUpSlot(c, owner, core::kSlotAnimation), 7);
    const math::Vec3f zero = memory::Ref<math::Vec3f>(kSharedZeroVectorAt);
    const uint32_t pose = CallObjectSlot<uint32_t(uint32_t, float, float, float, int32_t)>(
        c, source, 10, zero.x, zero.y, zero.z, kBuildUpPoseHeading);
    core::kModelSectionPointPlaced(c, model, pose, zero.x, zero.y, zero.z, kBuildUpPoseHeading, idx, p.address, work.address,
                         0, s);
    // The point is transformed in place: source and destination are the same address.
    math::kTransformPoint(c, p.address, world.address, p.address);
    auto direction = frame.New<math::Vec3f>();
    kRandomUnitVector(c, direction.address);
    script::kEmit(c, kBuildUpPulseDef, p.address, direction.address, 0.0f);
  }
}

}  // namespace

// Returns true only when a new component was attached. An owner that already has one gets a
// refresh and the result is false, just as for an owner that is refused.
bool AttachTypedComponentL(X86Context& c, uint32_t owner, float f, int32_t steps, uint32_t v) {
  if ((core::kGetStateMask(c, owner) >> 32) & kBuildUpNoEntryHigh) return false;
  const uint32_t name = memory::Ref<core::GameObject>(owner).name;
  // Decided before the search for an existing component, so the forced step count holds for
  // refreshes too. The names lie 16 bytes apart.
  if (crt::kStricmp(c, name, kBuildUpForcedNames) == 0 || crt::kStricmp(c, name, kBuildUpForcedNames + 16) == 0)
    steps = kBuildUpForcedSteps;
  if (const uint32_t found = FindComponent(c, owner, kTypedComponentLType)) {
    const uint32_t l = crt::kDynamicCast(c, found, 0, RegisteredObjectTypeId(), kTypedComponentLType, 0);
    if (l) TypedComponentL::Refresh(c, l, steps);
    return false;
  }
  return AttachAlwaysAdds(c, owner, sizeof(TypedComponentL), [&](uint32_t at) {
    return TypedComponentL::Construct(c, at, owner, std::bit_cast<uint32_t>(f), steps, int32_t(v));
  });
}
GUEST_ROUTINE(kAttachTypedComponentLAt, AttachTypedComponentL, Cdecl);

// Restarts the steps in either mode but leaves total alone, and while waiting adds 2 to the
// build-up. With threshold 10 and a build-up of 1, five refreshes without decay give 3, 5, 7, 9
// and 11: at 5 the half-way companion is attached, at 11 the component becomes active.
void TypedComponentL::Refresh(X86Context& c, uint32_t self, int32_t steps) {
  TypedComponentL& t = memory::Ref<TypedComponentL>(self);
  t.remaining = steps;
  if (t.mode == 1) return;
  t.buildUp += 2;
  const uint32_t owner = BuildUpOwner(c, self);
  const bool factorBit = (core::kGetStateMask(c, owner) >> 32) & kBuildUpFactorHigh;
  const float first = factorBit ? kFountainFadeIn() : kBuildUpTitleScaleB();
  const float second = factorBit ? 0.0f : kFountainFadeIn();
  const int32_t buildUp = int32_t(memory::Ref<TypedComponentL>(self).buildUp);
  const int32_t threshold = memory::Ref<TypedComponentL>(self).threshold;
  if (buildUp < threshold) {
    const int32_t half = threshold / 2;  // a constant divisor: the guest shifts, nothing traps
    // Tested for equality, so the refreshes between half and the full threshold do not attach it
    // again.
    if (buildUp == half) kAttachTypedComponentC(c, owner, std::bit_cast<uint32_t>(1.0f), first, uint32_t(half), 1);
    return;
  }
  // Takes up where the half-way call left off: that one passed 1.0 and first, this one passes
  // first and second.
  kAttachTypedComponentC(c, owner, std::bit_cast<uint32_t>(first), second, 30, 1);
  if (const uint32_t found = FindComponent(c, owner, kKindHolderComponentType))
    if (const uint32_t holder =
            crt::kDynamicCast(c, found, 0, RegisteredObjectTypeId(), kKindHolderComponentType, 0))
      DeleteComponent(c, holder);
  // From here on Refresh returns early, so the companions are not attached again while the
  // component is active.
  memory::Ref<TypedComponentL>(self).mode = 1;
}
GUEST_ROUTINE(kTypedComponentLRefreshAt, TypedComponentL::Refresh, Thiscall);

// Waiting, it only lets the build-up decay; active, it does one step of the effect. The result is
// 0 only when decay removes the component; a run that ends still returns 1.
uint8_t TypedComponentL::Update(X86Context& c, uint32_t self, uint32_t) {
  TypedComponentL& t = memory::Ref<TypedComponentL>(self);
  if (t.mode == 0) {
    // The shared game tick sets the pace, not the component's age, so the first decay may come on
    // the very next tick.
    if (kBuildUpGameTick.Get() % kBuildUpDecayPeriod == 0) {
      t.buildUp -= 1;
      // buildUp is unsigned, so going below 0 wraps and only the signed view shows it. A build-up
      // of exactly 0 lasts until the next decay.
      if (int32_t(t.buildUp) < 0) {
        DeleteComponent(c, self);
        return 0;
      }
    }
    return 1;
  }
  const uint32_t owner = BuildUpOwner(c, self);
  // A refresh changes remaining but not total, so this is not the number of steps done: with total
  // 40, a refresh to 25 puts the difference at 15 at once.
  if (t.total - t.remaining == kBuildUpReactionStep) BuildUpReact(c, owner);
  BuildUpFadeColour(c, memory::Ref<TypedComponentL>(self));
  BuildUpThrowParticles(c, owner);
  const bool defeated =
      (uint32_t(core::kGetStateMask(c, owner)) & kBuildUpDefeated) ||
      CallObjectSlot<double(uint32_t)>(c, BuildUpSlot(c, owner, 40), 9) < 0.0;
  if (defeated && double(kBuildUpTitleScaleB()) > kGetByteSettingFraction(c)) {
    kAttachBurstEffectComponent(c, owner, kBuildUpBurstLimit);
    const uint64_t mask = core::kGetStateMask(c, owner);
    // Both halves are written together, so the upper one is handed back as it was read.
    core::kSetStateMask(c, owner, uint32_t(mask) | kBuildUpNoParticles, uint32_t(mask >> 32));
    // Lowering bit 0 makes the check at the end delete the component in this same step, whatever
    // steps remain.
    memory::Ref<TypedComponentL>(self).tintFlags &= uint8_t(~1u);
  }
  TypedComponentL& after = memory::Ref<TypedComponentL>(self);
  after.remaining -= 1;
  // The step that starts with 0 remaining still runs in full: starting from 2, the count goes 1,
  // 0, -1 and the third update deletes.
  if (after.remaining < 0 || !(after.tintFlags & 1)) DeleteComponent(c, self);
  return 1;
}
GUEST_ROUTINE(kTypedComponentLUpdateAt, TypedComponentL::Update, Thiscall);

bool AttachTypedComponentM(X86Context& c, uint32_t owner, float a, float b) {
  const uint64_t mask = core::kGetStateMask(c, owner);
  if ((uint32_t(mask) & kBuildUpDefeated) || ((mask >> 32) & kBuildUpNoEntryHigh)) return false;
  if (FindComponent(c, owner, kTypedComponentMType)) return false;
  // The holder is removed before the allocation, so it is gone even when the attach then fails.
  if (const uint32_t holder = FindComponent(c, owner, kKindHolderComponentType))
    DeleteComponent(c, holder);
  const uint32_t at = core::kOperatorNew(c, sizeof(TypedComponentM));
  if (!at) return false;
  // The constructor takes whole steps: the first value is converted as the C runtime does.
  const uint32_t m = TypedComponentM::Construct(c, at, owner, fpu::Truncate(double(a)), b);
  // Tagging the owner and starting the component wait until it has really been added.
  if (!AddOrDelete(c, owner, m)) return false;
  kAttachIntValueComponent(c, owner, 2);
  kBuildUpTypedMStart(c, m);
  return true;
}
GUEST_ROUTINE(kAttachTypedComponentMAt, AttachTypedComponentM, Cdecl);

}  // namespace components
